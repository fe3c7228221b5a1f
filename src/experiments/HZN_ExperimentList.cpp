/*
 * Keeps the list of experiments, the current selection and the state shared by the jobs that work
 * on it. The selection is held as indices, and lookups pass through Experiment(), which turns a
 * bad index into null, so most queries start by testing for a current experiment. SelectExperiment
 * sets experiment, session and overlay together. The analysis interval is kept in seconds and
 * becomes frames only when GetAnalysisFrameRange is asked. PrepareJob and FinishJob bracket a job
 * and switch event evaluation in the sources off and on again.
 */
#include "experiments/HZN_ExperimentList.h"

#include "platform/NextNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brennot {

AnalysisTime AnalysisTime::FromSeconds(double s)
{
    AnalysisTime t;
    // Written as a negated test so that NaN also becomes 0, which keeps the integer cast below
    // defined. As an example, 3725.5 gives 1 h, 2 min, 5 s, while totalSeconds keeps the fraction.
    if (!(s > 0.0)) s = 0.0;
    t.totalSeconds = s;
    const auto whole = static_cast<std::int64_t>(s);
    t.hours = static_cast<std::int32_t>(whole / 3600);
    t.minutes = static_cast<std::int32_t>((whole / 60) % 60);
    t.seconds = static_cast<std::int32_t>(whole % 60);
    return t;
}

HZN_ExperimentList::HZN_ExperimentList(ExperimentSources* sources) : sources_(sources)
{
    // The same one-minute end that ResetAnalysisInterval gives an experiment without sessions.
    analysisEnd_ = AnalysisTime::FromSeconds(60.0);
}

HZN_ExperimentList::~HZN_ExperimentList() { ClearExperiments(); }

int HZN_ExperimentList::SourceCount() const
{
    if (!sources_) return kStoreSources;
    // The clamp keeps loops up to this count inside cameraCounters_, which has kStoreSources
    // entries.
    return std::clamp(sources_->SourceCount(), 0, kStoreSources);
}

HZN_Experiment* HZN_ExperimentList::Experiment(int i) const
{
    if (i < 0 || i >= ExperimentCount()) return nullptr;
    return experiments[static_cast<std::size_t>(i)].get();
}

std::filesystem::path HZN_ExperimentList::ExperimentFolder(int i) const
{
    const HZN_Experiment* e = Experiment(i);
    return e ? root_ / e->name : std::filesystem::path();
}

// The experiment must not be null, since sorting reads its number. Sorting moves only the
// unique_ptrs, so the returned pointer stays valid, but positions in the list may change.
HZN_Experiment* HZN_ExperimentList::AddExperiment(std::unique_ptr<HZN_Experiment> e)
{
    HZN_Experiment* raw = e.get();
    experiments.push_back(std::move(e));
    SortByNumber();
    return raw;
}

void HZN_ExperimentList::ClearExperiments()
{
    // The indices are reset before anything is destroyed, so CurrentExperiment() is already null
    // while the experiments go.
    currentExperiment_ = -1;
    currentOverlay_ = -1;
    currentSession_ = -1;
    while (!experiments.empty()) experiments.pop_back();
}

void HZN_ExperimentList::SortByNumber()
{
    // Stable: equal numbers keep their order.
    std::stable_sort(experiments.begin(), experiments.end(),
                     [](const auto& a, const auto& b) { return a->number < b->number; });
}

std::int32_t HZN_ExperimentList::NextExperimentNumber() const
{
    return NextNumber(experiments, [](const HZN_Experiment& e) { return e.number; });
}

bool HZN_ExperimentList::SelectExperiment(int i, std::string* refusal)
{
    HZN_Experiment* e = Experiment(i);
    if (!e) return false;
    // The refusal comes before any assignment, so the previous selection, opened mark and session
    // mode survive it.
    if (e->IsObsoletePhotometry()) {
        if (refusal)
            *refusal =
                "Cannot select this experiment, since it contains photometry data created using obsolete "
                "Vantor One-wavelelngth photometry system.";
        return false;
    }
    currentExperiment_ = i;
    // The first session and overlay become current, or -1 where there are none; an index left from
    // the previous experiment could point past the new lists.
    currentSession_ = e->sessions.empty() ? -1 : 0;
    currentOverlay_ = e->overlays.empty() ? -1 : 0;
    e->opened = true;
    sessionMode_ = defaultSessionMode_;
    return true;
}

void HZN_ExperimentList::ClearOpenedMarks()
{
    for (auto& e : experiments) e->opened = false;
}

void HZN_ExperimentList::MarkExperimentOpened(int n)
{
    if (HZN_Experiment* e = Experiment(n)) e->opened = true;
}

bool HZN_ExperimentList::CurrentExperimentHasSessions() const
{
    const HZN_Experiment* e = CurrentExperiment();
    return e && !e->sessions.empty();
}

int HZN_ExperimentList::CountIncludedSessions() const
{
    const HZN_Experiment* e = CurrentExperiment();
    if (!e) return 0;
    return static_cast<int>(
        std::count_if(e->sessions.begin(), e->sessions.end(), [](const auto& s) { return s->included; }));
}

void HZN_ExperimentList::SetCameraCount(std::int32_t count)
{
    cameraCount_ = count;
    cameraCounters_.fill(0);
    // Only the counters are limited to kStoreSources; the count itself is stored as given. A count
    // of 3 sets counters 0 to 2, and zero or a negative count sets none.
    for (int i = 0; i < std::min<int>(count, kStoreSources); ++i) cameraCounters_[static_cast<std::size_t>(i)] = 1;
}

void HZN_ExperimentList::CountCamerasOfCurrentExperiment(bool withPhotometry)
{
    cameraCount_ = 1;
    cameraCounters_.fill(0);
    const HZN_Experiment* e = CurrentExperiment();
    if (!e || e->sessions.empty()) return;
    int highest = 0;
    for (const auto& s : e->sessions) {
        // The bound protects the counter array. A source index beyond it is not counted here but
        // still raises the highest index, which the final min limits to SourceCount().
        if (s->sourceIndex < kStoreSources) ++cameraCounters_[s->sourceIndex];
        highest = std::max<int>(highest, s->sourceIndex);
        if (withPhotometry)
            for (std::int32_t p : s->photometrySources)
                if (p > 0 && p < kStoreSources) ++cameraCounters_[static_cast<std::size_t>(p)];
    }
    cameraCount_ = std::min(highest + 1, SourceCount());
}

bool HZN_ExperimentList::SourceViewsDifferFromCameras() const
{
    if (!sources_) return false;
    const int n = SourceCount();
    // Compares only whether a counter is nonzero with whether the views are open, so the number of
    // sessions per source does not matter.
    for (int i = 0; i < n; ++i)
        if ((cameraCounters_[static_cast<std::size_t>(i)] != 0) != sources_->HasSourceViews(i)) return true;
    return false;
}

void HZN_ExperimentList::SetAnalysisInterval(double startSeconds, double endSeconds)
{
    analysisStart_ = AnalysisTime::FromSeconds(startSeconds);
    analysisEnd_ = AnalysisTime::FromSeconds(endSeconds);
}

void HZN_ExperimentList::ResetAnalysisInterval()
{
    const HZN_Experiment* e = CurrentExperiment();
    if (!e) return;
    if (e->sessions.empty()) {
        SetAnalysisInterval(0.0, 60.0);
        return;
    }
    // Stays at the first session when none is included.
    int pick = 0;
    for (std::size_t i = 0; i < e->sessions.size(); ++i)
        if (e->sessions[i]->included) {
            pick = static_cast<int>(i);
            break;
        }
    const double duration = e->ReadSessionDuration(pick, ExperimentFolder(currentExperiment_));
    // Whole seconds, as the interval is edited.
    SetAnalysisInterval(0.0, std::floor(std::max(duration, 0.0)));
}

std::pair<std::int32_t, std::int32_t> HZN_ExperimentList::GetAnalysisFrameRange(std::int32_t totalFrames) const
{
    if (wholeSession_) return {0, totalFrames};
    // Source 0 sets the rate for the whole range, with 30 frames per second when no sources are
    // attached.
    const double fps = sources_ ? sources_->FrameRate(0) : 30.0;
    auto frames = [fps](double s) {
        // NaN and negative products give 0, and large ones stop at the 32-bit maximum before the
        // cast, which would otherwise be undefined for values out of range. At 30 frames per
        // second, 10 s to 90 s of a 2000-frame session gives 300 to 2000, since 2700 is cut to the
        // total.
        const double f = s * fps;
        if (!(f > 0.0)) return std::int64_t{0};
        return f >= 2147483647.0 ? std::int64_t{2147483647} : static_cast<std::int64_t>(f);
    };
    const auto first = static_cast<std::int32_t>(
        std::min<std::int64_t>(frames(analysisStart_.totalSeconds), totalFrames));
    const auto end = static_cast<std::int32_t>(std::min<std::int64_t>(frames(analysisEnd_.totalSeconds), totalFrames));
    return {first, end};
}

std::string HZN_ExperimentList::GetTrackPartLabel(bool wholeAnimal, int ledIndex, int markerIndex) const
{
    const TrackingType type = sources_ ? sources_->TrackingType(0) : TrackingType::kBody;
    if (wholeAnimal) {
        if (type == TrackingType::kBody) return "for CG";
        if (type == TrackingType::kLed) return "for Avg LED CG";
        if (IsMarkerTracking(type)) return "for Avg Mrk CG";
        return std::string();
    }
    // The buffer starts empty, so a negative index or another tracking type yields an empty label.
    // LED index 0 reads "for LED 1".
    char buf[32] = "";
    // The indices may come from an analysis file: counted from 1 in 64 bits.
    if (type == TrackingType::kLed && ledIndex >= 0) std::snprintf(buf, sizeof buf, "for LED %lld", ledIndex + 1LL);
    if (IsMarkerTracking(type) && markerIndex >= 0) std::snprintf(buf, sizeof buf, "for Mrk %lld", markerIndex + 1LL);
    return buf;
}

// Only the scene update can be refused, and it returns before any job state changes, so no
// FinishJob is due then. The export jobs are prepared even without a current experiment, with a
// total of 0.
bool HZN_ExperimentList::PrepareJob(StoreJob job)
{
    const HZN_Experiment* e = CurrentExperiment();
    std::int32_t total = 0;
    switch (job) {
    case StoreJob::kSessionExport: total = CountIncludedSessions(); break;
    case StoreJob::kGroupExport:
        total = e ? e->GetMinimumFrameCount(ExperimentFolder(currentExperiment_), SourceCount()) : 0;
        break;
    case StoreJob::kFrameExport:
        // Progress runs over frames of all included sessions, each counted at the shortest length:
        // 3 sessions with a minimum of 1000 frames give 3000.
        total = e ? e->GetMinimumFrameCount(ExperimentFolder(currentExperiment_), SourceCount()) *
                        CountIncludedSessions()
                  : 0;
        break;
    case StoreJob::kSceneUpdate:
        if (!e || !(e->IsVersion4_1_1() || e->IsVersionAtLeast4_1_2())) return false;
        total = static_cast<std::int32_t>(e->sessions.size());
        break;
    }
    jobTotal_ = total;
    jobProgress_ = 0;
    jobRunning_[static_cast<int>(job)] = true;
    if (sources_)
        for (int i = 0; i < SourceCount(); ++i) sources_->SetSkipEventEvaluation(i, true);
    return true;
}

void HZN_ExperimentList::FinishJob(StoreJob job)
{
    jobRunning_[static_cast<int>(job)] = false;
    // Job families can overlap, so event evaluation resumes only when the last running flag has
    // fallen; finishing one job must not switch it on under another.
    if (std::any_of(jobRunning_.begin(), jobRunning_.end(), [](bool b) { return b; })) return;
    if (sources_)
        for (int i = 0; i < SourceCount(); ++i) sources_->SetSkipEventEvaluation(i, false);
}

}  // namespace brennot
