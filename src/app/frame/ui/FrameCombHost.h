#pragma once
// What the main window gives the combination windows and the statistics
// table: the open combination windows, the statistics view while its pane
// is open, the sources in use and their engines, and the frame's messages
// 1033-1035. The results messages of every source are joined into about
// 30 table refreshes a second.

#include <QElapsedTimer>
#include <QTimer>

#include "properties/PropWndComb.h"
#include "properties/PropWndEventStat.h"

namespace brennot::frame {

class AppContext;
class FrameCore;
class MainWindow;

class FrameCombHost : public QObject, public properties::CombHost, public properties::EventStatHost {
    Q_OBJECT
public:
    FrameCombHost(AppContext& app, FrameCore& core, MainWindow& window);
    ~FrameCombHost() override;

    properties::CombWindowTable& Windows() { return windows_; }
    /// The statistics view while its pane's window is open, else null.
    properties::EventStatView* Statistics() const { return statistics_; }
    void SetStatistics(properties::EventStatView* view);
    /// Message 1030: a results pass of the table, at most one per interval.
    void RequestStatisticsRefresh();
    /// Every open combination window shows its combinations again.
    void RebuildWindows();

    // CombHost.
    properties::PropWndComb* CombWindow(int source) override;
    void StatisticsRowAdded(int source, int index, int kind) override;
    void StatisticsRowRemoved(int source, int index, int kind) override;
    void StatisticsRowChanged(int source, int index, int kind, bool reset) override;

    // EventStatHost.
    ChannelEngine* Engine(int source) override;
    EngineContext* SharedContext() override;
    std::vector<int> SourcesInUse() override;
    bool PhotometryMode() const override;
    int TrackingMode() const override;
    void PostRowMessage(int message, int row) override;

private:
    void RunStatisticsRefresh();

    AppContext& app_;
    FrameCore& core_;
    MainWindow& window_;
    properties::CombWindowTable windows_;
    properties::EventStatView* statistics_ = nullptr;
    properties::RefreshCoalescer coalescer_;
    QElapsedTimer clock_;
    QTimer timer_;
};

}  // namespace brennot::frame
