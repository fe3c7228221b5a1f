// The background jobs of the experiment list that the main frame starts: the
// overlay jobs that rewrite the current experiment's session files after an
// edit changed what the recorded sessions mean, one at a time, on a worker
// thread, with their progress in the status bar.

#include <mutex>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/OverlayJobRunner.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/SourceChannel.h"

namespace brennot::frame {

OverlayJobRunner& FrameCore::Jobs() { return *jobs_; }

bool FrameCore::IsJobRunning() const { return jobs_->IsRunning(); }

void FrameCore::RebuildSourceArenas()
{
    for (int i = 0; i < kSourceCount; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        if (!slot || !slot->Engine() || slot->GetSourceRole() != kRoleBehavior) continue;
        slot->Engine()->Arena().RebuildWorkingArena();
    }
}

bool FrameCore::StartOverlayJob(int kind, int zone, int shape)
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
    const OverlayJobRunner::StartResult started = jobs_->Run(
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
    LogBoth("C271", "Background job could not be started: %s", error.c_str());
    ports_.ShowMessage(
        "The sessions of the experiment could not be updated, since no background job could be started (" + error +
        ").");
    return false;
}

bool FrameCore::RefuseWhileJobRuns()
{
    if (!jobs_->IsRunning()) return false;
    // The running job rewrites the same session files: another edit's job
    // would race it over the same temporary files.
    LogBoth("C272", "Sessions of the experiment not updated: another background job is running");
    ports_.ShowMessage(
        "The sessions of the experiment are still being updated. Please repeat the change when the update has "
        "finished.");
    return true;
}

void FrameCore::RefreshSourceWindows()
{
    for (int pane : kSourcePanes) ports_.RefreshPane(pane);
}

void FrameCore::OnOverlayJobEnded()
{
    if (!jobs_->IsRunning()) return;
    jobs_->Finish();
    app_.experiments.FinishJob(StoreJob::kSceneUpdate);
    ports_.JobEnded();
    RefreshSourceWindows();
}

}  // namespace brennot::frame
