#pragma once
// The analysis of the current experiment's sessions as the main frame runs
// it: the program's analysis element list kept in step with the zones and
// sequences, the run on the jobs' worker thread (one job at a time), its
// progress in the status bar, its end and the results it leaves for the
// table, the chart and the exports.
//
// A run replays every grouped session against its own scene and works on a
// copy of the element list taken at its start, so that an edit of the list
// while it runs changes only what the next run computes. Stop lowers the
// run's flag only: the worker ends after its current session and its end
// report clears the job flags.
//
// Threading: user-interface thread only; the worker reads the copy, the
// experiment list (under its lock) and the run's flag, and reports by
// posted messages.

#include <memory>
#include <string>

#include "experiments/SessionResults.h"

namespace brennot::frame {

class AppContext;
class FrameCore;
class FramePorts;

class FrameAnalysis {
public:
    FrameAnalysis(FrameCore& core, AppContext& app, FramePorts& ports);
    ~FrameAnalysis();
    FrameAnalysis(const FrameAnalysis&) = delete;
    FrameAnalysis& operator=(const FrameAnalysis&) = delete;

    /// The program's one element list.
    AnalysisElements& Elements();
    const AnalysisElements& Elements() const;
    /// A zone (kind 1) or sequence (kind 2) added to or deleted from the
    /// tracking sources: its element added or removed (later indexes move
    /// down), the parameters saved and the parameters pane refilled.
    void ElementAdded(int kind, int index);
    void ElementRemoved(int kind, int index);
    /// The zone's name from the first source whose arena has it, else "".
    std::string ZoneName(int zone) const;

    /// Why Start would refuse now ("" when it would not): no object chosen
    /// while single objects are measured.
    std::string StartRefusal() const;
    /// Groups the current experiment's sessions by its grouping variable and
    /// starts the run on the worker. False (said) when the experiment has
    /// no session, another job runs or no thread can be started.
    bool Start();
    /// The run's flag lowered; the worker stops before its next session.
    void Stop();
    bool IsRunning() const { return running_; }
    /// A run reached its end since the last start.
    bool HasResults() const { return finished_ && results_ != nullptr; }
    /// The last finished run's groups and tables; null without one.
    const SessionResults* Results() const { return HasResults() ? results_.get() : nullptr; }
    /// The elements the last run computed.
    const AnalysisElements& RunElements() const { return runElements_; }
    /// The results forgotten (another experiment became current); nothing
    /// while a run goes.
    void ClearResults();
    /// The run's end notice (1041, wParam 1 stopped, 2 complete): the worker
    /// joined, the job flags cleared. False when no run was going.
    bool OnRunEnded(bool complete);

private:
    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
    AnalysisElements runElements_;
    std::unique_ptr<SessionResults> results_;
    StoreJobControl job_;
    bool running_ = false;
    bool finished_ = false;
};

}  // namespace brennot::frame
