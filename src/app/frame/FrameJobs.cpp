/*
 * Runs background work on the current experiment's sessions: scene rewrites through the overlay
 * job runner, and CSV exports on a thread of its own. Both starts go through the same steps:
 * refuse while a scene job runs, reserve the job with PrepareJob, announce it to the window, then
 * launch the worker, and take the announcement back if no thread can be made. Progress and end
 * reports come in through OnJobProgress, which also handles those of the analysis. The end
 * handlers finish the worker first, then release the reservation with FinishJob and refresh the
 * panes, so a successful PrepareJob needs its FinishJob before the next job.
 */
#include "app/frame/FrameJobs.h"

#include <mutex>
#include <system_error>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/OverlayJobRunner.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/CsvExports.h"
#include "experiments/SessionResults.h"

namespace brennot::frame {

OverlayJobRunner& FrameJobs::Runner() { return runner_; }

bool FrameJobs::IsJobRunning() const { return runner_.IsRunning(); }

// Only sources in the behavior role with an engine are rebuilt; StartOverlayJob calls this before
// its worker starts.
void FrameJobs::RebuildSourceArenas()
{
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        if (!slot || !slot->Engine() || slot->GetSourceRole() != kRoleBehavior) continue;
        slot->Engine()->Arena().RebuildWorkingArena();
    }
}

// `kind` must lie between kSaveAllScenes and kUpdateCalibrationHeads, both included. PrepareJob is
// asked last of the checks, since from then on a way out has to call FinishJob. Of the refusals, a
// running job and a failed thread start are told to the user here; the others just return false.
bool FrameJobs::StartOverlayJob(int kind, int zone, int shape)
{
    HZN_ExperimentList& list = app_.experiments;
    if (kind < kSaveAllScenes || kind > kUpdateCalibrationHeads) return false;
    // Nothing to rewrite without an experiment, nor while its settings load
    // (the load itself decides what the sessions mean).
    if (!list.CurrentExperiment() || list.IsLoadingSettings()) return false;
    if (RefuseWhileJobRuns()) return false;
    // Only experiments whose version keeps session scenes.
    if (!list.PrepareJob(StoreJob::kSceneUpdate)) return false;
    ports_.JobStarted();
    ports_.ShowProgress(0);
    RebuildSourceArenas();
    std::string error;
    // The numbers are captured by value because this call returns while the job still runs. The
    // list is captured by reference and must outlive the worker.
    const OverlayJobRunner::StartResult started = runner_.Run(
        [&list, kind, zone, shape] { list.RunSceneJob(kind, zone, shape); }, &error);
    if (started == OverlayJobRunner::StartResult::kStarted) {
        // What the job writes into the sessions stays as it is until it ends.
        RefreshSourceWindows();
        return true;
    }
    // No thread: the job is reported and the program goes on as before it.
    list.FinishJob(StoreJob::kSceneUpdate);
    ports_.EndProgress();
    ports_.JobEnded();
    core_.LogBoth("C271", "Background job could not be started: %s", error.c_str());
    ports_.ShowMessage(
        "The sessions of the experiment could not be updated, since no background job could be started (" + error +
        ").");
    return false;
}

// True means the caller has to give up; the log line and the message are already out. It asks
// about the scene job only, so StartSessionExport tests for a running export itself.
bool FrameJobs::RefuseWhileJobRuns()
{
    if (!runner_.IsRunning()) return false;
    // The running job rewrites the same session files: another edit's job
    // would race it over the same temporary files.
    core_.LogBoth("C272", "Sessions of the experiment not updated: another background job is running");
    ports_.ShowMessage(
        "The sessions of the experiment are still being updated. Please repeat the change when the update has "
        "finished.");
    return true;
}

void FrameJobs::RefreshSourceWindows()
{
    for (int pane : kSourcePanes) ports_.RefreshPane(pane);
}

// The running test makes an end report without a scene job harmless. The runner is finished before
// the list's job is, so the list is not released while the worker still has it.
void FrameJobs::OnOverlayJobEnded()
{
    if (!runner_.IsRunning()) return;
    runner_.Finish();
    app_.experiments.FinishJob(StoreJob::kSceneUpdate);
    ports_.JobEnded();
    RefreshSourceWindows();
    // The sessions' rows show their rewritten scenes' marks, the groups their zones.
    if (ports_.IsPaneOpen(kPaneSessions)) ports_.RefreshPane(kPaneSessions);
    if (ports_.IsPaneOpen(kPaneGroupTrack)) ports_.RefreshPane(kPaneGroupTrack);
}

FrameJobs::FrameJobs(FrameCore& core, AppContext& app, FramePorts& ports) : core_(core), app_(app), ports_(ports) {}

// Clearing `running` asks the export to stop early, and the join waits until it has. Both matter:
// the worker writes through pointers into this object, and destroying a std::thread that is still
// joinable ends the program.
FrameJobs::~FrameJobs()
{
    if (exportJob_) exportJob_->running = false;
    if (exportThread_.joinable()) exportThread_.join();
}

bool FrameJobs::StartSessionExport(SessionExport kind, const std::filesystem::path& path)
{
    HZN_ExperimentList& list = app_.experiments;
    const int session = list.GetCurrentSession();
    // The speed table does not depend on a current session, so it is allowed with session -1,
    // where the other exports are refused.
    if (!list.CurrentExperiment() || (session < 0 && kind != SessionExport::kSpeedTable)) return false;
    if (RefuseWhileJobRuns()) return false;
    // The order counts: with an export already running, the test stops before PrepareJob, so
    // nothing is reserved that would have to be given back.
    if (IsSessionExportRunning() || !list.PrepareJob(StoreJob::kSessionExport)) return false;
    exportJob_ = std::make_unique<StoreJobControl>();
    exportJob_->notify = &app_.messages;
    StoreJobControl* job = exportJob_.get();
    exportKind_ = kind;
    exportWritten_ = false;
    // The worker writes its result here through the pointer. A plain bool is enough, because
    // EndSessionExport reads it only after joining the thread.
    bool* written = &exportWritten_;
    ports_.JobStarted();
    ports_.ShowProgress(0);
    try {
        exportThread_ = std::thread([&list, job, kind, session, path, written] {
            CsvExports exports(list);
            if (kind == SessionExport::kCoordinates)
                *written = exports.ExportSessionTrackCsv(session, path, *job);
            else if (kind == SessionExport::kSpeedTable)
                *written = exports.ExportSpeedTableCsv(path, *job);
            else
                *written = exports.ExportSessionPhotometryCsv(session, kind == SessionExport::kPhotometryPerWavelength,
                                                              path, *job);
        });
    } catch (const std::system_error& e) {
        // The std::thread constructor threw, so no worker holds the control and it can be freed at
        // once.
        exportJob_.reset();
        list.FinishJob(StoreJob::kSessionExport);
        ports_.EndProgress();
        ports_.JobEnded();
        core_.LogBoth("C271", "Background job could not be started: %s", e.what());
        ports_.ShowMessage(std::string("The export could not be started (") + e.what() + ").");
        return false;
    }
    return true;
}

// Does nothing when no export thread exists, so it may be called for any end report.
void FrameJobs::EndSessionExport()
{
    if (!exportThread_.joinable()) return;
    exportThread_.join();
    // Has to be read before the control is freed on the next line. A stopped export gets no
    // failure message.
    const bool stopped = exportJob_ && !exportJob_->running;
    exportJob_.reset();
    app_.experiments.FinishJob(StoreJob::kSessionExport);
    if (exportKind_ == SessionExport::kSpeedTable && !exportWritten_ && !stopped)
        ports_.ShowMessage("Cannot open file for writing");
    if (ports_.IsPaneOpen(kPaneSessions)) ports_.RefreshPane(kPaneSessions);
}

void FrameJobs::OnJobProgress(bool save, std::uint64_t kind, std::int64_t payload)
{
    // The payload carries two 32-bit halves, done above total: 0x0000000300000008 is 3 of 8. The
    // shift is made unsigned so that a set top bit is not smeared into the count.
    const auto done = static_cast<std::int64_t>(static_cast<std::uint64_t>(payload) >> 32);
    const auto total = static_cast<std::int64_t>(static_cast<std::uint64_t>(payload) & 0xFFFFFFFFu);
    // The second progress kind is shown only for reports that do not belong to a save.
    if (kind == kJobProgress || (!save && kind == kJobSecondProgress)) {
        ports_.ShowProgress(ProgressPercent(done, total));
        return;
    }
    if (kind != kJobEnded && kind != kJobAnalysisEnded) return;
    if (save) {
        if (kind != kJobEnded) return;
        OnOverlayJobEnded();
        ports_.EndProgress();
        ports_.SaveEnded();
        return;
    }
    if (kind == kJobEnded) EndSessionExport();
    // An analysis run's end report: its worker is done with the sessions.
    core_.Analysis().OnRunEnded(kind == kJobAnalysisEnded);
    ports_.EndProgress();
    ports_.JobEnded();
    if (kind != kJobAnalysisEnded) return;
    // An analysis ended: its parameters take their selection (the one the
    // chart shows), the group view lays its tracks out again, and the
    // report and the chart show the new results.
    if (ports_.IsPaneOpen(kPaneAnalysisParameters)) ports_.RefreshPane(kPaneAnalysisParameters);
    if (ports_.IsPaneOpen(kPaneGroupTrack)) ports_.RefreshPane(kPaneGroupTrack);
    const bool report = ports_.IsPaneOpen(kPaneReport);
    const bool chart = ports_.IsPaneOpen(kPaneAnalysisChart);
    // With both panes open, the report comes forward and the chart is refreshed. With only the
    // report open, both are brought forward, the chart last. With the chart alone or neither open,
    // the report is refreshed and the chart brought forward, differing only in which goes first.
    if (report) {
        ports_.BringPaneForward(kPaneReport);
        if (chart)
            ports_.RefreshPane(kPaneAnalysisChart);
        else
            ports_.BringPaneForward(kPaneAnalysisChart);
    } else if (chart) {
        ports_.BringPaneForward(kPaneAnalysisChart);
        ports_.RefreshPane(kPaneReport);
    } else {
        ports_.RefreshPane(kPaneReport);
        ports_.BringPaneForward(kPaneAnalysisChart);
    }
}

}  // namespace brennot::frame
