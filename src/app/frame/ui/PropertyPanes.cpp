/*
 * Hosts the global settings window and the settings windows of the sources in docking panes. Each
 * constructor fills its ports with callbacks into the main window and Qt's dialogs;
 * CreateClientWindow then builds the settings window over those ports and a widget over its grid.
 * Refresh notifications update the window, and focus notifications hand the keyboard to the
 * widget. SourcePane also runs the calibration bar adjustment, which it owns while the source's
 * video view uses it as mouse mode.
 */
#include "app/frame/ui/PropertyPanes.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMenu>
#include <QTreeView>

#include "app/frame/FrameRecordingControl.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/FrameSceneHost.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "properties/PropWndEvents.h"
#include "views/PhotoGraph.h"

namespace brennot::frame {

GlobalConfigPane::GlobalConfigPane(MainWindow& main) : ZorvPane(914), main_(main), ports_(main.Core())
{
    ports_.refreshSourceWindow = [this](int s) {
        // The check guards the array index: sources 0 to 7 have a pane here, other values are
        // ignored.
        if (s >= 0 && s < 8) main_.RefreshPane(kSourcePanes[static_cast<std::size_t>(s)]);
    };
    ports_.beep = [] { QApplication::beep(); };
    ports_.warn = [this](const std::string& text) { main_.ShowMessage(text); };
    ports_.chooseFolder = [this](const std::string& title, const std::string& start) {
        // A cancelled dialog gives an empty string.
        return QFileDialog::getExistingDirectory(this, QString::fromStdString(title), QString::fromStdString(start))
            .toStdString();
    };
}

GlobalConfigPane::~GlobalConfigPane()
{
    // The widget observes the window's grid: it goes first.
    delete widget_;
    widget_ = nullptr;
}

QWidget* GlobalConfigPane::CreateClientWindow(QWidget* parent)
{
    window_ = std::make_unique<properties::GlobalConfigWindow>(ports_);
    window_->Create(StoredValue(main_.Core().App().control.GetTrackingMode()));
    // The pane can be opened in the middle of a recording, so the lock is applied at once and does
    // not wait for the next refresh.
    if (main_.Core().App().control.IsAnySourceRecording() || main_.Core().App().control.IsArmed() ||
        main_.Core().Recording().SettingsWindowsLocked())
        window_->DisableForRecording();
    widget_ = new properties::PropGridWidget(window_->Grid(), parent);
    return widget_;
}

void GlobalConfigPane::OnPaneEvent(zorvui::ZorvPane* sender, int code, int value)
{
    ZorvPane::OnPaneEvent(sender, code, value);
    if (!window_) return;
    if (code == kPaneNotifyRefresh) {
        window_->Update();
        const recording::AllSourcesControl& control = main_.Core().App().control;
        // The rows are first set for the tracking mode and then locked or unlocked, so the
        // recording state has the last word.
        window_->UpdateItemsForTrackingMode(StoredValue(control.GetTrackingMode()));
        // Recording or armed: the rows that must not change are locked.
        if (control.IsAnySourceRecording() || control.IsArmed() || main_.Core().Recording().SettingsWindowsLocked())
            window_->DisableForRecording();
        else
            window_->EnableAfterRecording();
    } else if (code == kPaneNotifyFocus && widget_) {
        widget_->setFocus();
    }
}

SourcePane::SourcePane(MainWindow& main, int paneId, int source)
    : ZorvPane(paneId), main_(main), source_(source), ports_(main.Core())
{
    ports_.Common().beep = [] { QApplication::beep(); };
    ports_.Common().warn = [this](const std::string& text) { main_.ShowMessage(text); };
    ports_.chooseFile = [this](const std::string& filter, const std::string& start) {
        return QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(start),
                                            QString::fromStdString(filter))
            .toStdString();
    };
    ports_.chooseColor = [this](std::array<std::uint8_t, 3>& rgb) {
        // The current colour is preselected. Cancelling gives an invalid colour: rgb then stays as
        // it was and the caller gets false.
        const QColor c = QColorDialog::getColor(QColor(rgb[0], rgb[1], rgb[2]), this);
        if (!c.isValid()) return false;
        rgb = {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
               static_cast<std::uint8_t>(c.blue())};
        return true;
    };
    ports_.refreshWindow = [this](int s) {
        if (s >= 0 && s < 8) main_.RefreshPane(kSourcePanes[static_cast<std::size_t>(s)]);
    };
    // The source index passed in is ignored, as the pane works on its own source.
    ports_.startBarAdjustment = [this](int, int bar) { return StartBarAdjustment(bar); };
    ports_.stopBarAdjustment = [this](int) { EndBarAdjustment(); };
    // Runs one PhotoGraph method on the raw and the normalised graph of a source, skipping a graph
    // that does not exist. The callbacks below capture this helper by value because it is local to
    // the constructor.
    const auto eachGraph = [this](int s, void (views::PhotoGraph::*step)()) {
        views::PhotoGraphTable& graphs = main_.PhotoGraphs();
        for (views::PhotoGraph* g : {graphs.RawOf(s), graphs.NormalisedOf(s)})
            if (g) (g->*step)();
    };
    ports_.resetPhotometryGraphs = [eachGraph](int s) { eachGraph(s, &views::PhotoGraph::ResetForNewFile); };
    ports_.stimulationSwitched = [eachGraph](int s) { eachGraph(s, &views::PhotoGraph::OnStimulationSwitched); };
    ports_.calibrationChanged = [this] {
        // Goes through all sources, not just this pane's, and skips those without an events
        // window.
        for (int s = 0; s < FrameCore::kSourceCount; ++s)
            if (properties::PropWndEvents* w = main_.SceneHost().EventsWindow(s)) w->RefreshSpeedUnits();
    };
}

QString SourcePane::GetPaneTitle() const
{
    return QString::fromStdString(properties::SourcePaneTitle(source_, main_.Core().photometryMode));
}

bool SourcePane::StartBarAdjustment(int bar)
{
    views::VideoView* view = main_.Views().View(source_);
    ChannelEngine* engine = main_.Core().Settings().Engine(source_);
    // Tested before the running adjustment is ended, so a start that fails leaves that one in
    // place.
    if (!view || !engine) return false;
    EndBarAdjustment();
    using Adjust = views::CalibrationBarAdjust;
    Adjust::Hooks hooks;
    // The hooks keep the bare engine pointer, so the engine must outlive the adjustment.
    hooks.get = [engine, bar] {
        EngineCalibration& c = engine->Calibration();
        // A value that is neither the horizontal nor the vertical bar selects the general one; the
        // setter below must keep the same order of cases.
        return bar == Adjust::kHorizontalBar ? c.GetCalibHorizBarEnds()
               : bar == Adjust::kVerticalBar ? c.GetCalibVertBarEnds()
                                             : c.GetCalibBarEnds();
    };
    hooks.set = [engine, bar](const Adjust::Ends& e) {
        EngineCalibration& c = engine->Calibration();
        if (bar == Adjust::kHorizontalBar)
            c.SetCalibHorzBar(e[0], e[1], e[2], e[3]);
        else if (bar == Adjust::kVerticalBar)
            c.SetCalibVertBar(e[0], e[1], e[2], e[3]);
        else
            c.SetCalibBar(e[0], e[1], e[2], e[3]);
        // Each new position is followed by a recomputation, so the calibration matches the bar
        // during the adjustment too.
        c.RecomputeCalibration();
    };
    hooks.changed = [this] {
        if (window_) window_->OnBarAdjusted();
    };
    hooks.refused = [this] {
        main_.ShowMessage("A calibration bar must be at least 1 pixel long: the bar keeps its last length.");
    };
    hooks.ended = [this] { EndBarAdjustment(); };
    adjust_ = std::make_unique<Adjust>(static_cast<Adjust::Bar>(bar), engine->GetFrameWidth(), engine->GetFrameHeight(),
                                       std::move(hooks));
    // The view gets a plain pointer and adjust_ stays the owner, so the mode must be taken off the
    // view before the object is deleted.
    view->SetMouseMode(adjust_.get());
    view->update();
    return true;
}

void SourcePane::EndBarAdjustment()
{
    // Makes a repeated end harmless, for instance the one at the beginning of each start.
    if (!adjust_) return;
    // The mouse mode is cleared only if it is still this adjustment; a mode set by someone else
    // since then stays.
    if (views::VideoView* view = main_.Views().View(source_); view && view->MouseMode() == adjust_.get()) {
        view->SetMouseMode(nullptr);
        view->RedrawArena();
        view->update();
    }
    // This may run inside the adjustment's own call (its right-button end).
    retired_ = std::move(adjust_);
    // The deletion waits for the event loop, when the calling method has returned. With the pane
    // as context the queued call is dropped if the pane goes first, and retired_ is then freed as
    // a member.
    QMetaObject::invokeMethod(
        this, [this] { retired_.reset(); }, Qt::QueuedConnection);
    // Told last, when adjust_ is already empty and BarAdjustment() returns null.
    if (window_) window_->OnBarAdjustmentEnded();
}

SourcePane::~SourcePane()
{
    // The view can outlive the pane and would otherwise keep a pointer to the deleted adjustment.
    if (views::VideoView* view = main_.Views().View(source_); view && adjust_ && view->MouseMode() == adjust_.get())
        view->SetMouseMode(nullptr);
    // The widget observes the window's grid, and window_ is destroyed only after this body, so the
    // widget goes first.
    delete widget_;
    widget_ = nullptr;
}

QSize SourcePane::GetDefaultSize() const { return main_.Core().photometryMode ? QSize(350, 250) : QSize(350, 300); }

QWidget* SourcePane::CreateClientWindow(QWidget* parent)
{
    window_ = std::make_unique<properties::SourceWindow>(ports_, source_);
    window_->BuildCategories();
    window_->UpdateSourceProperties();
    widget_ = new properties::PropGridWidget(window_->Grid(), parent);
    widget_->Tree()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget_->Tree(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Asked at each click, since the offer depends on the window's present state.
        if (!window_ || !window_->OffersCopySettingsToAllSources()) return;
        QMenu menu;
        QAction* copy = menu.addAction(QStringLiteral("Copy Settings to All Sources"));
        copy->setEnabled(window_->CanCopySettingsToAllSources());
        // The position is in viewport coordinates, as usual for a Qt scroll area. exec runs its
        // own event loop, so window_ is tested again afterwards; a dismissed menu returns null and
        // copies nothing.
        if (menu.exec(widget_->Tree()->viewport()->mapToGlobal(at)) == copy && window_)
            window_->CopySettingsToAllSources();
    });
    return widget_;
}

void SourcePane::Refresh()
{
    if (window_) window_->UpdateSourceProperties();
}

void SourcePane::OnPaneEvent(zorvui::ZorvPane* sender, int code, int value)
{
    ZorvPane::OnPaneEvent(sender, code, value);
    if (code == kPaneNotifyRefresh)
        Refresh();
    else if (code == kPaneNotifyFocus && widget_)
        widget_->setFocus();
}

}  // namespace brennot::frame
