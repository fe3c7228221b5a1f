/*
 * Joins the combination windows and the statistics table to the frame. Row changes made in a
 * combination window are passed to the table while it is open, and the table asks back here for
 * engines, sources in use and modes. Results messages go through a coalescer and a single-shot
 * timer, both on one clock, so that a burst leads to one refresh.
 */
#include "app/frame/ui/FrameCombHost.h"

#include <cmath>
#include <algorithm>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"

namespace brennot::frame {

FrameCombHost::FrameCombHost(AppContext& app, FrameCore& core, MainWindow& window)
    : app_(app), core_(core), window_(window)
{
    clock_.start();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { RunStatisticsRefresh(); });
}

FrameCombHost::~FrameCombHost() = default;

void FrameCombHost::SetStatistics(properties::EventStatView* view)
{
    statistics_ = view;
    if (!view) timer_.stop();
}

void FrameCombHost::RequestStatisticsRefresh()
{
    if (!statistics_) return;
    // No value means there is no new timer to start. A wait is in seconds and the timer takes
    // milliseconds: 0.0333 becomes 33.
    if (const std::optional<double> wait = coalescer_.Request(static_cast<double>(clock_.elapsed()) / 1000.0))
        timer_.start(static_cast<int>(std::lround(*wait * 1000.0)));
}

void FrameCombHost::RunStatisticsRefresh()
{
    // The run is noted even if the view has gone since the request; only the refresh itself needs
    // it.
    coalescer_.Ran(static_cast<double>(clock_.elapsed()) / 1000.0);
    if (statistics_) statistics_->OnResultsReady();
}

void FrameCombHost::RebuildWindows()
{
    // Index -1 is the global combination window, 0 to 7 are those of the sources; missing ones are
    // skipped.
    for (int s = -1; s < 8; ++s)
        if (properties::PropWndComb* w = windows_.At(s)) w->RebuildGrid();
}

properties::PropWndComb* FrameCombHost::CombWindow(int source)
{
    // A negative source selects the global pane, and one beyond the pane table gives -1 and so
    // null. The window is handed out only while its pane is open.
    const int pane = source < 0 ? kPaneGlobalCombo
                     : source < static_cast<int>(kCombinationEventPanes.size())
                         ? kCombinationEventPanes[static_cast<std::size_t>(source)]
                         : -1;
    return pane >= 0 && window_.IsPaneOpen(pane) ? windows_.At(source) : nullptr;
}

void FrameCombHost::StatisticsRowAdded(int source, int index, int kind)
{
    if (!statistics_) return;
    // Rows are only for the sources in use (a global combination always has one).
    const std::vector<int> inUse = SourcesInUse();
    if (source < 0 || std::find(inUse.begin(), inUse.end(), source) != inUse.end())
        statistics_->AddEventRow(source, index, kind);
}

void FrameCombHost::StatisticsRowRemoved(int source, int index, int kind)
{
    // Unlike adding, removal is passed on without asking whether the source is in use.
    if (statistics_) statistics_->RemoveEventRow(source, index, kind);
}

void FrameCombHost::StatisticsRowChanged(int source, int index, int kind, bool reset)
{
    if (!statistics_) return;
    statistics_->RefreshDefinitions();  // the row's name, operation and signal
    if (reset)
        statistics_->ResetEventStatistics(source, index, kind);
    else
        statistics_->ClearEventHighlights(source, index, kind);
}

ChannelEngine* FrameCombHost::Engine(int source)
{
    SourceChannel* slot = app_.channels.Slot(source);
    return slot ? slot->Engine() : nullptr;
}

EngineContext* FrameCombHost::SharedContext() { return &app_.engine; }

std::vector<int> FrameCombHost::SourcesInUse()
{
    // A source counts only if it has an engine and is enabled for the current mode: the file
    // switch in file mode, the camera switch otherwise. The indices come out in ascending order.
    const bool files = core_.SourceModes().VideoConfiguration() == kVideoConfigFiles;
    std::vector<int> out;
    for (int s = 0; s < FrameCore::kSourceCount; ++s)
        if (Engine(s) && (files ? app_.channels.IsFileEnabled(s) : app_.channels.IsCameraEnabled(s))) out.push_back(s);
    return out;
}

bool FrameCombHost::PhotometryMode() const { return core_.photometryMode; }

int FrameCombHost::TrackingMode() const { return StoredValue(app_.control.GetTrackingMode()); }

void FrameCombHost::PostRowMessage(int message, int row)
{
    app_.messages.Post(static_cast<std::uint32_t>(message), 0, row);
}

}  // namespace brennot::frame
