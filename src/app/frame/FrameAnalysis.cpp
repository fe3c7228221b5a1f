/*
 * Keeps the element list in step with design edits and runs the analysis as one background job.
 * Start copies and names the elements, builds the results object and lends it to the worker;
 * OnRunEnded takes it back. Two flags divide the work: job_.running asks the worker to go on,
 * while running_ says that its end has not been handled yet and keeps the results from being
 * replaced or dropped. PrepareJob in Start is matched by FinishJob, either in OnRunEnded or at
 * once when no thread starts.
 */
#include "app/frame/FrameAnalysis.h"

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameJobs.h"
#include "app/frame/FramePorts.h"
#include "app/frame/FrameSettingsFiles.h"
#include "app/frame/PaneIds.h"
#include "engine/design/HZN_Arena.h"
#include "platform/CLocale.h"

namespace brennot::frame {

FrameAnalysis::FrameAnalysis(FrameCore& core, AppContext& app, FramePorts& ports)
    : core_(core), app_(app), ports_(ports)
{
}

FrameAnalysis::~FrameAnalysis()
{
    // A run still going when the program ends: its worker returns first.
    job_.running = false;
    // The worker holds plain pointers to results_ and job_, which are destroyed right after this
    // body.
    if (running_) core_.Jobs().Runner().Finish();
}

AnalysisElements& FrameAnalysis::Elements() { return app_.settingsRecords.analysisElements; }
const AnalysisElements& FrameAnalysis::Elements() const { return app_.settingsRecords.analysisElements; }

std::string FrameAnalysis::ZoneName(int zone) const
{
    ExperimentSources* sources = app_.experiments.Sources();
    std::string name;
    // The search ends at the first non-empty name, so a zone left unnamed in source 0 can take its
    // name from source 1.
    for (int s = 0; sources && s < sources->SourceCount() && name.empty(); ++s)
        sources->WithArena(s, [&](HZN_Arena* arena, int, int) {
            if (arena && zone >= 0 && zone < arena->ZoneCount()) name = arena->Zone(zone)->name;
        });
    return name;
}

// An element already listed, a negative index or an empty list ends this before anything is saved.
void FrameAnalysis::ElementAdded(int kind, int index)
{
    AnalysisElements& list = Elements();
    if (index < 0 || list.elements.empty()) return;
    if (kind == kElementZone && !list.HasZoneElement(index))
        list.AddZoneElement(index);
    else if (kind == kElementSequence && !list.HasSequenceElement(index))
        list.AddSequenceElement(index);
    else
        return;
    // The object choice is every element's.
    const AnalysisElement& global = list.elements.front();
    // The first element holds the choice for the whole list; passing it on gives the new element
    // the same object as the others.
    list.SetObject(global.averaged, global.led, global.marker);
    core_.SettingsFiles().SaveAnalysisParameters();
    if (ports_.IsPaneOpen(kPaneAnalysisParameters)) ports_.RefreshPane(kPaneAnalysisParameters);
}

void FrameAnalysis::ElementRemoved(int kind, int index)
{
    AnalysisElements& list = Elements();
    if (kind == kElementZone && list.HasZoneElement(index))
        list.RemoveZoneElement(index);
    else if (kind == kElementSequence && list.HasSequenceElement(index))
        list.RemoveSequenceElement(index);
    else
        return;
    core_.SettingsFiles().SaveAnalysisParameters();
    if (ports_.IsPaneOpen(kPaneAnalysisParameters)) ports_.RefreshPane(kPaneAnalysisParameters);
}

// Source 0's tracking type decides which choice counts: with LEDs, not averaged and led at -1, the
// text is returned, whatever marker holds. Start does not ask this itself, so a caller has to ask
// first.
std::string FrameAnalysis::StartRefusal() const
{
    const AnalysisElements& list = Elements();
    if (list.elements.empty()) return {};
    const AnalysisElement& global = list.elements.front();
    const ExperimentSources* sources = app_.experiments.Sources();
    const TrackingType mode = sources ? sources->TrackingType(0) : TrackingType::kNone;
    const bool leds = mode == TrackingType::kLed;
    const bool markers = mode == TrackingType::kMarkers || mode == TrackingType::kExtendedMarkers;
    if (!global.averaged && ((leds && global.led < 0) || (markers && global.marker < 0)))
        return "Cannot start computations, since the object is not selected";
    return {};
}

bool FrameAnalysis::Start()
{
    HZN_ExperimentList& list = app_.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e || e->sessions.empty() || running_) return false;
    if (core_.Jobs().Runner().IsRunning() || core_.Jobs().IsSessionExportRunning()) {
        ports_.ShowMessage("The analysis cannot start while another background job is running.");
        return false;
    }
    // The run computes what the list holds now, with the zones' names.
    runElements_ = Elements();
    int sequence = 0;
    for (AnalysisElement& el : runElements_.elements) {
        if (el.type == kElementZone) el.name = ZoneName(el.index);
        // Numbered by place among the sequence elements, not by index: those with indexes 4 and 7
        // become #1 and #2.
        if (el.type == kElementSequence) el.name = platform::formatC("Sequence #%d", ++sequence);
    }
    results_ = std::make_unique<SessionResults>(list, runElements_);
    results_->BuildGroups(e->groupingVariable);
    // From here Results() gives null, even if the job is refused below, until a run completes.
    finished_ = false;
    if (!list.PrepareJob(StoreJob::kGroupExport)) return false;
    job_.notify = &app_.messages;
    // Raised before Run, since a lowered flag tells the worker to stop.
    job_.running = true;
    job_.progress = 0;
    job_.total = 0;
    running_ = true;
    ports_.JobStarted();
    ports_.ShowProgress(0);
    std::string error;
    // Plain pointers suffice: results_ is replaced or reset only while running_ is false.
    SessionResults* results = results_.get();
    StoreJobControl* job = &job_;
    const OverlayJobRunner::StartResult started = core_.Jobs().Runner().Run(
        [results, job] { results->ComputeAll(*job); }, &error);
    if (started == OverlayJobRunner::StartResult::kStarted) return true;
    // No thread: said, and the program goes on as before the run.
    running_ = false;
    job_.running = false;
    list.FinishJob(StoreJob::kGroupExport);
    ports_.EndProgress();
    ports_.JobEnded();
    core_.LogBoth("C271", "Background job could not be started: %s", error.c_str());
    ports_.ShowMessage("The analysis could not be started, since no background job could be started (" + error + ").");
    return false;
}

void FrameAnalysis::Stop()
{
    // The flags stay until the worker's end report: it may still be in a
    // session, reading its files.
    if (running_) job_.running = false;
}

void FrameAnalysis::ClearResults()
{
    // The worker may still be writing into the results.
    if (running_) return;
    results_.reset();
    finished_ = false;
}

bool FrameAnalysis::OnRunEnded(bool complete)
{
    // An end notice with no run going changes nothing.
    if (!running_) return false;
    // Joined first, so that the worker is out of the results and the experiment list before the
    // job is marked finished.
    core_.Jobs().Runner().Finish();
    running_ = false;
    // A stopped run leaves false here: its partial results stay in memory but Results() does not
    // hand them out.
    finished_ = complete;
    app_.experiments.FinishJob(StoreJob::kGroupExport);
    return true;
}

}  // namespace brennot::frame
