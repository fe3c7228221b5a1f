#pragma once
// The background jobs of the experiment list that the main frame starts: the
// overlay jobs that rewrite the current experiment's session files after an
// edit changed what the recorded sessions mean, one at a time, on a worker
// thread, with their progress in the status bar.
//
// Threading: user-interface thread only.

#include "app/frame/OverlayJobRunner.h"
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>

namespace brennot {
struct StoreJobControl;
}

namespace brennot::frame {

class AppContext;
class FrameCore;
class FramePorts;

class FrameJobs {
public:
    FrameJobs(FrameCore& core, AppContext& app, FramePorts& ports);

    /// After an edit that changes what the current experiment's recorded
    /// sessions mean: rewrites every session file for it on a worker thread
    /// (`kind` a SceneJob, `zone` and `shape` the edit's indices, -1 unused),
    /// with the progress in the status bar. Nothing without an experiment
    /// whose version keeps session scenes, or while its settings load; a
    /// job asked for while another runs is refused and said, as is one whose
    /// thread cannot be started. True when the job started.
    bool StartOverlayJob(int kind, int zone = -1, int shape = -1);
    bool IsJobRunning() const;
    /// While a job rewrites the session files, a change that would need
    /// another is refused before anything of it is made: said, and true.
    bool RefuseWhileJobRuns();
    /// Every behaviour source rebuilds its working arena.
    void RebuildSourceArenas();
    /// The worker of the jobs (tests give it a refusing system).
    OverlayJobRunner& Runner();
    void OnJobProgress(bool save, std::uint64_t kind, std::int64_t payload);

    /// The exports of the current session the Sessions pane starts, and the
    /// speed table of the analysed sessions the analysis pane starts.
    enum class SessionExport { kCoordinates, kPhotometry, kPhotometryPerWavelength, kSpeedTable };
    /// Writes the export to `path` (the base name of the per-wavelength
    /// files) on a worker thread, with its progress in the status bar and
    /// the session commands and Analyze boxes held until it ends; false
    /// (said) while another job runs or without a thread. A speed table
    /// that could not be written is said at the end.
    bool StartSessionExport(SessionExport kind, const std::filesystem::path& path);
    bool IsSessionExportRunning() const { return exportThread_.joinable(); }

private:
    void OnOverlayJobEnded();
    /// The Source windows take their items' states again (a job started or ended).
    void RefreshSourceWindows();

    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
    /// The worker of the jobs.
    OverlayJobRunner runner_;
    /// A session export's worker and its job.
    void EndSessionExport();
    std::unique_ptr<StoreJobControl> exportJob_;
    std::thread exportThread_;
    SessionExport exportKind_ = SessionExport::kCoordinates;
    /// Set by the worker before it returns, read after it was joined.
    bool exportWritten_ = false;

public:
    ~FrameJobs();
};

}  // namespace brennot::frame
