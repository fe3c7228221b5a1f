/*
 * Commands and questions all sources at once through the SourceAccess it points to. A command
 * loops over the sources in use, while a query takes a fresh State of each source and combines
 * them, so no source state is cached here; only the time marks, the tracking mode and the armed
 * flag are stored. EngineSourceAccess, further down, fills a State from the source's channel and
 * engine and passes the commands on to them. It holds the engine lock while it reads the engine,
 * so an answer is a snapshot that may be old by the time it is used.
 */
#include "recording/control/AllSourcesControl.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/recorder/ChannelRecorder.h"
#include "platform/PerfCounter.h"

namespace brennot::recording {

AllSourcesControl::AllSourcesControl(SourceAccess& sources, std::function<std::int64_t()> clock)
    : sources_(&sources), clock_(std::move(clock))
{
    // Without a clock from the caller the performance counter supplies the marks.
    if (!clock_) clock_ = [] { return platform::perfCounter(); };
}

bool AllSourcesControl::Enabled(const SourceAccess::State& s) const { return s.exists && s.enabled; }

// Asks each state afresh and calls f after that query has returned. With EngineSourceAccess the
// engine lock is released by then, which matters because the recording operations take it
// themselves.
template <typename F>
void AllSourcesControl::ForEachInUse(F f)
{
    for (int i = 0; i < sources_->SourceCount(); ++i)
        if (sources_->StateOf(i).inUse) f(i);
}

// The clock is read once, before the loop, so that sources told one after the other share one
// mark. With three sources in use all three receive the same beginMark_, however long each call
// takes. The other three marks work the same way.
void AllSourcesControl::MarkRecordingBegin()
{
    beginMark_ = clock_();
    ForEachInUse([this](int i) { sources_->BeginRecording(i, beginMark_); });
}

void AllSourcesControl::MarkStop()
{
    stopMark_ = clock_();
    ForEachInUse([this](int i) { sources_->Stop(i, stopMark_); });
}

void AllSourcesControl::MarkPause()
{
    pauseMark_ = clock_();
    ForEachInUse([this](int i) { sources_->Pause(i, pauseMark_); });
}

void AllSourcesControl::MarkResume()
{
    resumeMark_ = clock_();
    ForEachInUse([this](int i) { sources_->Resume(i, resumeMark_); });
}

// The mode is kept even when no source takes it; only sources in use with the behaviour flag are
// told.
void AllSourcesControl::SetTrackingMode(TrackingType mode)
{
    trackingMode_ = mode;
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (s.inUse && s.behaviour) sources_->SetTrackingMode(i, mode);
    }
}

void AllSourcesControl::SetArmedState(bool armed)
{
    armed_ = armed;
    ForEachInUse([this, armed](int i) { sources_->SetArmed(i, armed); });
}

bool AllSourcesControl::IsAnySourceRecording() const
{
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (Enabled(s) && s.writing) return true;
    }
    return false;
}

bool AllSourcesControl::AreAllSourcesRecording() const
{
    // With nothing configured nothing records: false, so a close is never
    // deferred for recordings that do not exist.
    int enabled = 0;
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (!Enabled(s)) continue;
        ++enabled;
        if (!s.writing) return false;
    }
    return enabled > 0;
}

// Source k is left out, so its own recorder does not count while it closes. An index that matches
// no source, such as -1, turns this into a question about every enabled source.
bool AllSourcesControl::IsNoOtherSourceRecording(int k) const
{
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        if (i == k) continue;
        const SourceAccess::State s = sources_->StateOf(i);
        if (Enabled(s) && s.writing) return false;
    }
    return true;
}

bool AllSourcesControl::IsSourceWriting(int k) const
{
    if (k < 0 || k >= sources_->SourceCount()) return false;
    const SourceAccess::State s = sources_->StateOf(k);
    return Enabled(s) && s.writing;
}

// Configuration 2 gives false, and any value other than 1 and 2 gives true because there is no
// camera to wait for. With cameras a prepared recorder is enough: one prepared and one writing
// give true, one that is neither gives false, and so does having no enabled camera.
bool AllSourcesControl::AreAllCamerasStarted() const
{
    if (sources_->VideoConfiguration() == 2) return false;
    if (sources_->VideoConfiguration() != 1) return true;
    int cameras = 0;
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (!Enabled(s) || !s.inUse || !s.camera) continue;
        ++cameras;
        if (!s.prepared && !s.writing) return false;
    }
    return cameras > 0;
}

bool AllSourcesControl::IsAnyCameraStarted() const
{
    if (sources_->VideoConfiguration() != 1) return false;
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (Enabled(s) && s.inUse && s.camera && (s.prepared || s.writing)) return true;
    }
    return false;
}

bool AllSourcesControl::AreAllPaused() const
{
    int n = 0;
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (!s.inUse) continue;
        ++n;
        if (!s.paused) return false;
    }
    return n > 0;
}

bool AllSourcesControl::IsAnyPaused() const
{
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (Enabled(s) && s.paused) return true;
    }
    return false;
}

// Only an enabled camera in configuration 1 or an open file in configuration 2 can make this
// false. With no such source the answer is true.
bool AllSourcesControl::AreAllObjectsAbsent() const
{
    const int config = sources_->VideoConfiguration();
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (!Enabled(s)) continue;
        if (config == 1 && s.camera && !s.objectAbsent) return false;
        if (config == 2 && s.fileOpen && !s.objectAbsent) return false;
    }
    return true;
}

// Slots that are not in use are asked too; an empty slot reports false by default.
bool AllSourcesControl::IsNoEngineArmed() const
{
    for (int i = 0; i < sources_->SourceCount(); ++i)
        if (sources_->StateOf(i).engineArmed) return false;
    return true;
}

bool AllSourcesControl::IsAnyRecordingActive() const
{
    // The controller's own flag is enough, so an armed state counts before any recorder is
    // prepared.
    if (armed_) return true;
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (s.inUse && (s.writing || s.prepared || s.engineArmed)) return true;
    }
    return false;
}

// Gives the figure of the first source in use that writes or is prepared, not a sum over drives. A
// result of 0 can also mean that no source qualified.
double AllSourcesControl::GetFreeSpace() const
{
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (s.inUse && (s.writing || s.prepared)) return s.freeSpace;
    }
    return 0;
}

// The loop ends at the first writing camera, even if an earlier value was larger. Two writing
// files with 3 and 7 give 7, but a file with 7 followed by a camera with 2 gives 2. Without a
// writing source the result is 0.
double AllSourcesControl::GetMaximumStatus() const
{
    double best = 0;
    bool any = false;
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (!s.inUse || !s.writing) continue;
        if (s.camera) return s.statusFirst;  // the first writing camera decides
        best = any ? std::max(best, s.statusFirst) : s.statusFirst;
        any = true;
    }
    return any ? best : 0;
}

// Infinity serves as the mark for no writing source and is turned into 0 at the end. Values of
// 29.5 and 30 give 29.5.
double AllSourcesControl::GetMinimumStatus() const
{
    double smallest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (s.inUse && s.writing) smallest = std::min(smallest, s.statusSecond);
    }
    return smallest == std::numeric_limits<double>::infinity() ? 0 : smallest;
}

double AllSourcesControl::GetByteSum() const
{
    double sum = 0;
    for (int i = 0; i < sources_->SourceCount(); ++i) {
        const SourceAccess::State s = sources_->StateOf(i);
        if (s.inUse) sum += s.byteCount;
    }
    return sum;
}

void AllSourcesControl::DiscardPreparedFiles()
{
    ForEachInUse([this](int i) { sources_->DiscardPrepared(i); });
}

// ---- The program's sources ---------------------------------------------------------------

namespace {

class EngineSourceAccess final : public SourceAccess {
public:
    explicit EngineSourceAccess(SourceChannels& channels) : channels_(channels) {}

    int SourceCount() const override { return channels_.SourceCount(); }
    int VideoConfiguration() const override { return channels_.VideoConfiguration(); }

    State StateOf(int index) const override
    {
        State s;
        SourceChannel* slot = channels_.Slot(index);
        // A slot without a channel or engine returns the default State, whose exists, inUse and
        // enabled are false, so the loops above pass it by.
        if (!slot || !slot->Engine()) return s;
        s.exists = true;
        s.inUse = slot->GetInputKind() != kInputNone;
        s.enabled = channels_.IsSourceEnabled(index);
        s.camera = slot->GetInputKind() == kInputCamera;
        s.behaviour = slot->IsBehaviorSource() || slot->GetSourceRole() == kRolePlain;
        ChannelEngine& e = *slot->Engine();
        // One lock spans all reads below, so that the writing, prepared and paused flags belong to
        // the same moment. It is released when the function returns.
        std::lock_guard<ChannelEngine> guard(e);
        s.fileOpen = e.Files().IsFileOpen();
        s.writing = e.Recording().IsRecorderWriting();
        s.prepared = e.Recording().IsRecorderPrepared();
        s.paused = e.Recording().IsRecorderPaused();
        s.engineArmed = e.Recording().IsStartArmedOnTrigger();
        // An engine may have no recorder; the status values and the free space then stay 0.
        if (const ChannelRecorder* r = e.Recording().Recorder()) {
            s.statusFirst = r->GetLargestBacklog();
            s.statusSecond = r->GetMeasuredFrameRate();
            s.freeSpace = static_cast<double>(r->GetRecordableBytesNow());
        }
        return s;
    }

    // The strobe is switched on before the recorder is started, and Stop switches it off after the
    // recorder was told to stop, so it covers the whole recording.
    void BeginRecording(int index, std::int64_t mark) override
    {
        // The strobe marks every exposure while the camera records.
        if (SourceChannel* slot = channels_.Slot(index)) slot->SetRecordingStrobe(true);
        WithEngine(index, [mark](ChannelEngine& e) { e.Recording().StartRecordingAt(mark); });
    }
    // The mark is not passed on here or in Resume; only the begin and the pause hand theirs to the
    // engine.
    void Stop(int index, std::int64_t) override
    {
        WithEngine(index, [](ChannelEngine& e) { e.Recording().StopRecording(); });
        if (SourceChannel* slot = channels_.Slot(index)) slot->SetRecordingStrobe(false);
    }
    void Pause(int index, std::int64_t mark) override
    {
        WithEngine(index, [mark](ChannelEngine& e) { e.Recording().PauseRecordingAt(mark); });
    }
    void Resume(int index, std::int64_t) override
    {
        WithEngine(index, [](ChannelEngine& e) { e.Recording().ResumeRecording(); });
    }
    void SetArmed(int index, bool armed) override
    {
        WithEngine(index, [armed](ChannelEngine& e) { e.Recording().SetStartArmedOnTrigger(armed); });
    }
    void SetTrackingMode(int index, TrackingType mode) override
    {
        WithEngine(index, [mode](ChannelEngine& e) { e.Source().ApplyTrackingMode(mode); });
    }
    void DiscardPrepared(int index) override
    {
        WithEngine(index, [](ChannelEngine& e) { e.Recording().DropPreparedRecording(); });
    }

private:
    /// The recording operations take the engine lock themselves.
    template <typename F>
    void WithEngine(int index, F f)
    {
        // A command to an empty slot does nothing, so callers need not test for one.
        SourceChannel* slot = channels_.Slot(index);
        if (!slot || !slot->Engine()) return;
        f(*slot->Engine());
    }

    SourceChannels& channels_;
};

}  // namespace

// The result keeps a reference to channels, which therefore has to outlive it.
std::unique_ptr<SourceAccess> MakeEngineSourceAccess(SourceChannels& channels)
{
    return std::make_unique<EngineSourceAccess>(channels);
}

}  // namespace brennot::recording
