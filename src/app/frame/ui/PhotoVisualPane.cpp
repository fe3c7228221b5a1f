/*
 * Puts the photometry display settings of one source into a docking pane. The constructor turns
 * the pane id into a source index, and CreateClientWindow builds the settings window over the
 * callbacks from Ports, fills its grid and wraps that grid in a widget. Through those callbacks
 * the window reaches the engine, the graphs and the settings file. A refresh notification makes an
 * existing window update its values.
 */
#include "app/frame/ui/PhotoVisualPane.h"

#include <mutex>

#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/PropertyPanes.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/design/HZN_Arena.h"
#include "engine/sources/SourceChannel.h"
#include "views/ui/PhotoGraphPane.h"

namespace brennot::frame {

PhotoVisualPane::PhotoVisualPane(MainWindow& main, int paneId)
    : ZorvPane(paneId), main_(main), source_(properties::PhotoVisualPaneSource(paneId))
{
}

PhotoVisualPane::~PhotoVisualPane()
{
    // The widget observes the window's grid: it goes first.
    delete widget_;
    widget_ = nullptr;
}

QString PhotoVisualPane::GetPaneTitle() const
{
    const std::string title = properties::PhotoVisualTitle(source_);
    // Sources count from 0, so without a stored title source 0 is shown as "Photometry
    // Visualization 1".
    return title.empty() ? QStringLiteral("Photometry Visualization %1").arg(source_ + 1)
                         : QString::fromStdString(title);
}

properties::PhotoVisualPorts PhotoVisualPane::Ports()
{
    properties::PhotoVisualPorts p;
    const int source = source_;
    MainWindow& main = main_;
    // Looks the engine up on each call instead of keeping a pointer; an empty slot gives null,
    // which the callers test for.
    auto engine = [&main, source]() -> ChannelEngine* {
        SourceChannel* slot = main.Core().App().channels.Slot(source);
        return slot ? slot->Engine() : nullptr;
    };
    p.engine = engine;
    p.renderViews = [&main] { main.RefreshVideoViews(); };
    p.resetAutoRange = [engine](bool raw) {
        if (ChannelEngine* e = engine()) {
            if (raw)
                e->Photometry().ResetPhotometryRawRange();
            else
                e->Photometry().ResetPhotometryNormalizedRange();
        }
    };
    auto graphOf = [&main, source](bool raw) {
        return raw ? main.PhotoGraphs().RawOf(source) : main.PhotoGraphs().NormalisedOf(source);
    };
    p.graphAutoY = [&main, source, graphOf](bool raw, bool on) {
        // The graph and the check box of its pane are set separately, so the box follows even when
        // there is no graph, and the graph follows when its pane is not found.
        if (views::PhotoGraph* g = graphOf(raw)) g->SetAutoYScale(on);
        const int kind = raw ? views::RawGraphKindOf(source) : views::NormalisedGraphKindOf(source);
        for (const views::PhotoGraphPaneInfo& info : views::kPhotoGraphPanes)
            if (info.kind == kind)
                if (auto* pane = qobject_cast<views::PhotoGraphPane*>(main.FindPane(info.paneId)))
                    pane->SetAutoYScaleCheck(on);
    };
    p.graphPreset = [graphOf](bool raw, bool minimum, double value) {
        views::PhotoGraph* g = graphOf(raw);
        if (!g) return;
        if (minimum)
            g->SetPresetYMin(value);
        else
            g->SetPresetYMax(value);
    };
    p.showBaselines = [engine, graphOf](bool on) {
        views::PhotoGraph* g = graphOf(true);
        ChannelEngine* e = engine();
        if (!g || !e) return;
        std::vector<int> shown;
        {
            // The hidden flags are read under the engine's lock, and the graph is called only
            // after its release. With zones 0 to 2 and zone 1 hidden, shown becomes {0, 2}; a null
            // arena leaves it empty.
            std::lock_guard<ChannelEngine> guard(*e);
            const auto arena = e->Arena().Access();
            for (int i = 0; arena && i < arena->ZoneCount(); ++i)
                if (!arena->Zone(i)->hidden) shown.push_back(i);
        }
        for (int i : shown) g->SetBaselineVisible(i, on);
    };
    p.saveRecord = [&main, source] { main.Core().SettingsFiles().SaveSettingsRecord(10104, source); };
    p.warn = [&main](const std::string& text) { main.ShowMessage(text); };
    // Locked while this source is writing or another source is recording.
    p.locked = [&main, source] {
        const recording::AllSourcesControl& c = main.Core().App().control;
        return c.IsSourceWriting(source) || !c.IsNoOtherSourceRecording(source);
    };
    return p;
}

QWidget* PhotoVisualPane::CreateClientWindow(QWidget* parent)
{
    window_ = std::make_unique<properties::PhotoVisualWindow>(source_, Ports());
    window_->BuildGrid();
    window_->Update();
    widget_ = new properties::PropGridWidget(window_->Grid(), parent);
    return widget_;
}

void PhotoVisualPane::OnPaneEvent(zorvui::ZorvPane* sender, int code, int value)
{
    ZorvPane::OnPaneEvent(sender, code, value);
    // Notifications can arrive before the window is made.
    if (window_ && code == kPaneNotifyRefresh) window_->Update();
}

}  // namespace brennot::frame
