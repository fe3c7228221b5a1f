// The recording concern of the channel engine: the recorder's life, the
// trigger-gated and remote recording control, the layout of the per-frame
// data record, the per-frame hand-off of frame, data record and rows to the
// recorder, and the recording and output settings.

#include "engine/channel/recording/EngineRecording.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/display/FrameOverlay.h"
#include "engine/channel/source/WholeFrameConversions.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"
#include "platform/PerfCounter.h"

namespace brennot {

namespace {

/// Message 1028 (remote recording requests forwarded to the main window).
constexpr std::uint32_t kRemoteRequestMessage = engine_message::kRemoteRequest;
using engine_message::kRemotePause;
using engine_message::kRemoteStart;
using engine_message::kRemoteStop;

}  // namespace

namespace {
/// Frame rates above this are no camera's or file's (file rates are capped there too).
constexpr int kMaxRecordingRate = 1000;
/// The frames left out between recorded frames when a source of `sourceFps`
/// records at `rate`: one frame is kept of every sourceFps / rate.
int FramesSkippedAt(int sourceFps, int rate) { return std::max(std::max(sourceFps, 1) / std::max(rate, 1) - 1, 0); }
/// The objects a recording of this tracking type holds: the trackers' own
/// choice of LEDs and markers, and the body with the motion measure when
/// the body tracker measures it.
RecordedObjects RecordedObjectsOf(TrackingType trackingType, const HZN_OneRat* animal, bool motionMeasure)
{
    // Without an animal the LED and marker arrays stay all false, so those tracking types then
    // declare a recording with nothing selected. A tracking type that has no case of its own
    // records no objects at all.
    switch (trackingType) {
    case TrackingType::kBody: return RecordedObjects::Body(motionMeasure);
    case TrackingType::kLed: {
        std::array<bool, HZN_OneRat::kLedCount> leds{};
        if (animal)
            for (std::size_t i = 0; i < leds.size(); ++i) leds[i] = animal->leds[i].selected;
        return RecordedObjects::Leds(leds);
    }
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers: {
        std::array<bool, HZN_OneRat::kMarkerCount> markers{};
        if (animal)
            for (std::size_t i = 0; i < markers.size(); ++i) markers[i] = animal->markers[i].selected;
        return RecordedObjects::Markers(markers);
    }
    default: return RecordedObjects::None();
    }
}

}  // namespace

// Bits per second for a quality step of 500,000: quality 4 gives 2,000,000, quality 10 and above
// give the cap of 5,000,000, and zero or a negative quality counts as 1, which gives 500,000.
int recordingBitRateForQuality(int quality) { return std::min(std::max(quality, 1) * 500'000, 5'000'000); }

// ---- life -----------------------------------------------------------------------

void EngineRecording::CreateRecorder()
{
    auto guard = Guard();
    // A second call keeps the recorder there is; it neither uses up a pending sink nor resets the
    // calibration.
    if (rec_.recorder) return;
    // The engine may have no frame size yet, so each side is at least 16 here;
    // ApplyRecordingSettings hands on the real size before a recording. The pending sink goes in
    // with the constructor, so SetRecorderSinkForTesting has to be called before this.
    rec_.recorder = std::make_unique<ChannelRecorder>(engine_.GetChannelIndex(), std::max(engine_.GetFrameWidth(), 16),
                                                      std::max(engine_.GetFrameHeight(), 16),
                                                      std::move(pendingRecorderSink_));
    rec_.recorder->SetWindow(context_.MainWindow());
    rec_.recorder->SetBitRate(rec_.bitRate);
    rec_.recorder->SetSpaceSettings(rec_.space);
    engine_.Calibration().ResetCalibration();
}

void EngineRecording::DestroyRecorder()
{
    // The pointer is moved out under the lock and destroyed after it is released. Other threads
    // see no recorder from then on, and they can take the engine lock while the destructor waits
    // for its writer thread.
    std::unique_ptr<ChannelRecorder> r;
    {
        auto guard = Guard();
        r = std::move(rec_.recorder);
    }
    // The recorder's destructor closes an open video on its writer thread;
    // it takes no engine lock.
    r.reset();
}

void EngineRecording::WaitForRecorderRoom()
{
    // Nothing is waited for under the engine lock: a caller holding it goes
    // on, and its frame is dropped if the ring is still full.
    if (lock_.HeldByCurrentThread()) return;
    ChannelRecorder* recorder = nullptr;
    ChannelRecorder::RoomWait wait;
    {
        // The lock keeps the recorder until the wait is registered with it;
        // its destructor then ends the wait and waits for it to leave.
        auto guard = Guard();
        if (!rec_.recorder) return;
        wait = rec_.recorder->ReserveRoomWait();
        recorder = rec_.recorder.get();
    }
    // The raw pointer may be used without the lock only because the reserved wait holds the
    // destructor back; a wait that tests false is not entered.
    if (wait) recorder->WaitForRoom(wait);
}

void EngineRecording::SetRecorderSinkForTesting(std::unique_ptr<RecorderVideoSink> sink)
{
    // The sink is only stored here: it reaches the next recorder CreateRecorder makes, not one
    // that already exists.
    auto guard = Guard();
    pendingRecorderSink_ = std::move(sink);
}

// No lock is taken here. The caller must hold the engine lock for as long as it uses the pointer,
// since DestroyRecorder can take the recorder away on another thread.
ChannelRecorder* EngineRecording::Recorder() { return rec_.recorder.get(); }
const ChannelRecorder* EngineRecording::Recorder() const { return rec_.recorder.get(); }

bool EngineRecording::Writing() const
{
    auto guard = Guard();
    return rec_.recorder && rec_.recorder->IsWriting();
}

bool EngineRecording::PreparedOrWriting() const
{
    // Both states are read under one lock, so a recorder that goes from prepared to writing in
    // between is not missed.
    auto guard = Guard();
    return rec_.recorder && (rec_.recorder->IsPrepared() || rec_.recorder->IsWriting());
}

bool EngineRecording::InProgress() const
{
    // True from the request for a recording until the video is no longer written, so it also
    // covers a stop that was asked but not yet carried out. The methods that copy a frame for the
    // recorder do nothing while this is false.
    auto guard = Guard();
    return rec_.recorder && (rec_.recorder->IsRequested() || rec_.recorder->IsWriting());
}

bool EngineRecording::IsRecorderWriting() const
{
    // The lock is taken again inside Writing(), which works because it is recursive; the other
    // public queries that call a helper rely on the same.
    auto guard = Guard();
    return Writing();
}

bool EngineRecording::IsRecorderPreparedOrWriting() const
{
    auto guard = Guard();
    return PreparedOrWriting();
}

bool EngineRecording::IsRecorderPrepared() const
{
    auto guard = Guard();
    return rec_.recorder && rec_.recorder->IsPrepared();
}

bool EngineRecording::IsRecorderClosing() const
{
    auto guard = Guard();
    return rec_.recorder && rec_.recorder->IsClosingVideo();
}

bool EngineRecording::IsRecorderPaused() const
{
    auto guard = Guard();
    return rec_.recorder && rec_.recorder->IsPaused();
}

bool EngineRecording::IsRecordingInProgress() const
{
    auto guard = Guard();
    return InProgress();
}

// ---- the data record layout --------------------------------------------------------

void EngineRecording::BuildDataRecordLayout()
{
    // Declares the fields of one frame's record. FillDataRecord later addresses the events by
    // their position within their kind, so both methods must walk the same lists in the same order
    // and map the target kinds alike; a kind added to one switch needs its case in the other.
    auto guard = Guard();
    engine_.Events().Record().FillEventStates();  // the layout follows the event lists
    engine_.Events().Record().FillInputStates();
    DynValuesHeader& h = rec_.layout;
    h.Clear();
    h.AddTime();
    h.AddFrameNumber();
    // One point per recorded object, in the order the trackers hand them on.
    const RecordedObjects objects = RecordedObjectsOf(engine_.Source().Values().trackingType, engine_.GetAnimal().Get(),
                                                      engine_.Tracking().GetBodyTracker()->motionEnabled);
    // Every active object gets a point, found or not, so the record keeps one size for the whole
    // recording; FillDataRecord fills the gaps.
    h.AddPoints(objects.activeCount);
    if (objects.motionMeasure) h.AddMotionMeasure();
    // The strobe bit of the Nth-frame pulse is stored as the record's input state.
    if (IsFullPath(engine_.Source().Values().processingMode) && engine_.Source().GetSourceRole() == kRoleBehavior &&
        engine_.Display().GetSyncPulseInterval() > 0)
        h.AddInputState();
    // Two pairs of target kinds share a record type: 0 and 1 are both stored as zone events, 3 and
    // 4 both as angle events.
    for (const auto& e : rec_.values.trackEvents) {
        switch (e.targetKind) {
        case 0:
        case 1: h.AddEvent2header(dynid::kEventZone); break;
        case 2: h.AddEvent2header(dynid::kEventThreshold); break;
        case 3:
        case 4: h.AddEvent2header(dynid::kEventAngle); break;
        case 5: h.AddEvent2header(dynid::kEventKind5); break;
        default: break;  // photometry events belong to photometry sources
        }
    }
    // The number of entries is fixed by the lists' sizes at this moment, while FillDataRecord goes
    // by their sizes at each frame. A list that changes its length therefore needs a new layout.
    for (std::size_t i = 0; i < rec_.values.zoneSequenceStates.size(); ++i) h.AddEvent2header(dynid::kZoneSequence);
    for (std::size_t i = 0; i < rec_.values.globalCombinationStates.size(); ++i)
        h.AddEvent2header(dynid::kGlobalCombination);
    for (std::size_t i = 0; i < rec_.values.inputStates.size(); ++i) h.AddEvent2header(dynid::kInputEvent);
    // Comes after the last declaration, because the zeroed record below is sized from the finished
    // layout.
    h.MakeBuffers4DynValues();
    rec_.record.assign(h.FrameRecordSize(), 0);
    // Spares RecorderWriteFrameData a rebuild on each frame. The methods that prepare or discard a
    // recording clear the flag when the layout may be stale.
    rec_.layoutBuilt = true;
}

void EngineRecording::BuildPhotometryDataRecordLayout()
{
    // A photometry record has time, frame number and events, but no points, motion measure or
    // input state; FillDataRecord asks the layout for those counts and leaves the parts out. Of
    // the track events only target kind 6 is declared, the one kind the behaviour layout does not
    // declare.
    auto guard = Guard();
    engine_.Events().Record().FillEventStates();  // the layout follows the event lists
    engine_.Events().Record().FillInputStates();
    DynValuesHeader& h = rec_.layout;
    h.Clear();
    h.AddTime();
    h.AddFrameNumber();
    for (const auto& e : rec_.values.trackEvents)
        if (e.targetKind == 6) h.AddEvent2header(dynid::kPhotometryEvent);
    for (std::size_t i = 0; i < rec_.values.zoneSequenceStates.size(); ++i) h.AddEvent2header(dynid::kZoneSequence);
    for (std::size_t i = 0; i < rec_.values.globalCombinationStates.size(); ++i)
        h.AddEvent2header(dynid::kGlobalCombination);
    h.MakeBuffers4DynValues();
    rec_.record.assign(h.FrameRecordSize(), 0);
    rec_.layoutBuilt = true;
}

platform::ScopedAccess<const DynValuesHeader> EngineRecording::GetDataRecordLayout() const
{
    // The access holds the engine lock while it lives, so no other thread can rebuild the layout
    // under the reader. Keep it short, as the frame path needs the same lock.
    return platform::ScopedAccess<const DynValuesHeader>(lock_, [this] { return &rec_.layout; });
}

void EngineRecording::FillDataRecord()
{
    // The caller holds the lock so that layout, values and record belong to one frame. The time
    // must already have been set by RecorderFrameBookkeeping, and the event states filled; the
    // fields are set in the layout first and only the last call writes them into the record's
    // bytes.
    BRENNOT_ASSERT_HELD(lock_);
    DynValuesHeader& h = rec_.layout;
    const RecordingFrameValues& v = rec_.values;
    h.SetTime(rec_.timeStamp);
    h.SetFrameNumber(static_cast<std::int32_t>(engine_.GetRecordedFrameIndex()));
    // With a frame height of 480 a point at image row 100 is stored with y 380. An object that was
    // not found, or for which the trackers gave no point, is stored as (0, 0), whereas the rows of
    // SendResultRow mark it with -1, -1.
    for (int i = 0; i < h.PointCount(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (k < v.points.size() && v.points[k].found) {
            // The record measures y upward.
            h.SetPoint(v.points[k].x, static_cast<float>(engine_.GetFrameHeight()) - v.points[k].y, i);
        } else {
            h.SetPoint(0.0f, 0.0f, i);
        }
    }
    // The record holds the motion measure as a whole number, rounded to the nearest with halves
    // away from zero: 2.5 becomes 3. SendResultRow passes on the unrounded value.
    if (h.MotionCount() > 0) h.SetMotionMeasure(static_cast<std::int32_t>(std::lround(v.motionMeasure)));
    if (h.InputStateCount() > 0) h.SetInputState(engine_.IsPulseFrame() ? 1 : 0);
    // One running index for each record type. Track events of the target kinds 0, 2, 1 become zone
    // event 0, threshold event 0 and zone event 1, which is the order the layout declared them in.
    int n2004 = 0, n2005 = 0, n2006 = 0, n2008 = 0, n2009 = 0;
    for (const auto& e : v.trackEvents) {
        switch (e.targetKind) {
        case 0:
        case 1: h.SetEvent2004(n2004++, e.active, e.value); break;
        case 2: h.SetEvent2005(n2005++, e.active, e.parameter, e.value); break;
        case 3:
        case 4: h.SetEvent2006(n2006++, e.active, e.parameter, e.value); break;
        case 5: h.SetEvent2008(n2008++, e.active, e.value); break;
        case 6: h.SetEvent2009(n2009++, e.active, e.value); break;
        default: break;
        }
    }
    for (std::size_t i = 0; i < v.zoneSequenceStates.size(); ++i)
        h.SetEvent2010(static_cast<int>(i), v.zoneSequenceStates[i]);
    for (std::size_t i = 0; i < v.globalCombinationStates.size(); ++i)
        h.SetEvent2007(static_cast<int>(i), v.globalCombinationStates[i]);
    for (std::size_t i = 0; i < v.inputStates.size(); ++i) h.SetEvent2011(static_cast<int>(i), v.inputStates[i]);
    // Has to stay last: a field set after this call would miss the frame's record.
    h.StoreFrameValues(rec_.record);
}

// ---- recording control ----------------------------------------------------------------

void EngineRecording::ApplyRecordingSettings()
{
    // Hands all settings of a recording to the recorder. The recorder is used without a null test,
    // so each caller tests for it first, and the lock is held throughout so that the settings
    // belong together.
    BRENNOT_ASSERT_HELD(lock_);
    ChannelRecorder& r = *rec_.recorder;
    r.SetWindow(context_.MainWindow());
    r.SetFrameSize(engine_.GetFrameWidth(), engine_.GetFrameHeight());
    r.SetProcessingMode(engine_.Source().Values().processingMode);
    // A source without a role records as a behaviour source.
    r.SetSourceRole(engine_.Source().GetSourceRole() == kRolePhotometry ? kRolePhotometry : kRoleBehavior);
    r.SetRecordAviFile(engine_.Source().Values().recordAviFile);
    r.SetRecordDvtFile(engine_.Source().Values().recordDvtFile);
    r.SetRecordTrackingCoords(rec_.recordTrackingCoords);
    r.SetCoordsFileType(rec_.coordsFileType);
    r.SetBitRate(rec_.bitRate);
    // A played file is recorded at its own rate, whatever rate it is tracked at.
    const int fps = std::max(engine_.Files().IsFileOpen() ? static_cast<int>(engine_.Files().FrameRate())
                                                          : engine_.Source().Values().trackingFps,
                             1);
    // Below that rate one frame of every framesSkipped + 1 is recorded, and
    // the video says the rate its frames were kept at.
    rec_.framesSkipped = FramesSkippedAt(fps, rec_.recordingRate);
    // The division is a whole-number one, so the rate kept can differ from the rate asked. A
    // source of 30 at a recording rate of 10 skips 2 frames and gives a video of 10 frames per
    // second; a source of 25 at 10 skips 1 and gives 12.5, which is the rate the video must state
    // to play at the right speed.
    r.SetEncoderFrameRate(static_cast<double>(fps) / static_cast<double>(rec_.framesSkipped + 1));
    // The nominal rate stays that of the source, before frames are left out.
    r.SetNominalFrameRate(fps);
    r.SetRecordingRate(rec_.recordingRate);
    r.SetFramesSkipped(rec_.framesSkipped);
    r.SetSpaceSettings(rec_.space);
    r.SetRecordingFolder(rec_.folder);
    r.SetVideoFileName(rec_.videoName);
    r.SetDataFileName(rec_.dataName);
    r.SetTrackFileName(rec_.trackName);
    r.SetInputEventFileName(rec_.inputEventName);
    r.SetInputEvents(rec_.inputEvents);
    r.SetPhotometryFibers(rec_.fibers);
    // The recorder's object list, by which SendResultRow counts its columns, and the points of the
    // data record layout are both read from the trackers under this one lock, so rows and records
    // describe the same objects.
    UpdateRecordedObjects();
    // Every preparation declares its own layout: the tracking type or the
    // recorded objects may have changed since the last recording.
    if (engine_.Source().GetSourceRole() == kRolePhotometry)
        BuildPhotometryDataRecordLayout();
    else
        BuildDataRecordLayout();
    // Must follow the layout's building, since both the header bytes and the record size are read
    // from it. The settings block is the one set last by SetSettingsRecordSet or
    // CommitSettingsMemoryFile.
    r.SetRecordingBlocks(rec_.settingsBlock, rec_.layout.WriteHeader(),
                         static_cast<std::uint32_t>(rec_.layout.FrameRecordSize()));
}

int EngineRecording::PrepareRecordingFiles()
{
    auto guard = Guard();
    // A missing recorder is answered with the same code as a missing file name, here as in
    // StartRecordingAt and RearmRecording.
    if (!rec_.recorder) return kPrepareNoFileName;
    // A start armed earlier is dropped by a new preparation, so a caller that wants the trigger to
    // start this recording arms it after this call.
    rec_.startArmedOnTrigger = false;
    rec_.layoutBuilt = false;
    rec_.standalone = false;
    ApplyRecordingSettings();
    return rec_.recorder->PrepareRecording();
}

int EngineRecording::StartRecordingAt(std::int64_t mark)
{
    auto guard = Guard();
    if (!rec_.recorder) return kPrepareNoFileName;
    // The mark is stored before the recorder is asked to start, so it is the new one even when the
    // start returns an error.
    rec_.startMark = mark;
    rec_.standalone = false;
    // A prepared recorder keeps what it was prepared with: names, folder or layout changed since
    // then do not reach it. Only the setters that also call the recorder, such as the one for the
    // bit rate, still have an effect.
    if (!rec_.recorder->IsPrepared()) {
        rec_.layoutBuilt = false;
        ApplyRecordingSettings();
    }
    return rec_.recorder->StartRecording();
}

// The counter is read before StartRecordingAt waits for the engine lock, so the mark is the time
// of the request and not of the moment the lock became free.
int EngineRecording::StartRecordingNow() { return StartRecordingAt(platform::perfCounter()); }

void EngineRecording::PauseRecordingAt(std::int64_t mark)
{
    auto guard = Guard();
    if (!rec_.recorder) return;
    // The mark is kept only in gated mode, where the stop is conditional; the pause itself goes to
    // the recorder in either mode.
    if (rec_.recorder->IsConditionalStop()) rec_.pauseMark = mark;
    rec_.recorder->Pause();
}

void EngineRecording::PauseRecording() { PauseRecordingAt(platform::perfCounter()); }

void EngineRecording::ResumeRecording()
{
    // Same steps as ResumeRecordingAt, but with the mark read here, once the lock is held.
    auto guard = Guard();
    if (!rec_.recorder) return;
    if (rec_.recorder->IsConditionalStop()) rec_.resumeMark = platform::perfCounter();
    rec_.recorder->Resume();
}

void EngineRecording::StopRecording()
{
    // Only withdraws the request; the recorder may still be writing on return. The frame path then
    // finds a recorder that writes without a request, arms the stop in gated mode, and calls
    // StopWriting at the end of RecorderWriteFrameData.
    auto guard = Guard();
    if (!rec_.recorder) return;
    // In gated mode a start that still waits for its trigger is disarmed too, or the next trigger
    // would begin a recording after the stop.
    if (rec_.recorder->IsConditionalStop()) {
        rec_.stopMark = platform::perfCounter();
        rec_.startArmedOnTrigger = false;
    }
    rec_.recorder->ClearRequest();
    // The next digital-input start notice must find the latch open.
    if (engine_.Source().Values().processingMode == ProcessingMode::kCamera ||
        engine_.Source().Values().processingMode == ProcessingMode::kStandard)
        context_.recording.startLatch = false;
}

int EngineRecording::RearmRecording()
{
    // The settings are handed over anew, so names or rates changed since the last recording count
    // for the next one. Unlike PrepareRecordingFiles this leaves an armed trigger start as it is.
    auto guard = Guard();
    if (!rec_.recorder) return kPrepareNoFileName;
    rec_.standalone = false;
    ApplyRecordingSettings();
    return rec_.recorder->RearmAfterRecording();
}

void EngineRecording::DropPreparedRecording()
{
    auto guard = Guard();
    if (rec_.recorder) rec_.recorder->DropPreparation();
}

std::vector<std::filesystem::path> EngineRecording::DiscardRecording()
{
    auto guard = Guard();
    // Both flags are cleared even without a recorder, so neither an armed start nor an old layout
    // survives into the next recording. The paths returned are the recorder's answer; without one
    // the list is empty.
    rec_.startArmedOnTrigger = false;
    rec_.layoutBuilt = false;
    if (!rec_.recorder) return {};
    return rec_.recorder->Discard();
}

void EngineRecording::ResumeRecordingAt(std::int64_t mark)
{
    auto guard = Guard();
    if (!rec_.recorder) return;
    if (rec_.recorder->IsConditionalStop()) rec_.resumeMark = mark;
    rec_.recorder->Resume();
}

void EngineRecording::SetStartArmedOnTrigger(bool armed)
{
    auto guard = Guard();
    // The arming serves one start: CheckRecordingTrigger, CheckFileRecordingTrigger and
    // CheckRecordingRequest clear it when they act on it.
    rec_.startArmedOnTrigger = armed;
}

bool EngineRecording::IsStartArmedOnTrigger() const
{
    auto guard = Guard();
    return rec_.startArmedOnTrigger;
}

bool EngineRecording::CheckRecordingTrigger(std::uint32_t frameFlags)
{
    // Reads one frame's flags and returns true when the caller is to start the recorder, which
    // this method does not do itself. A stop is not carried out here either, only armed in the
    // recorder.
    auto guard = Guard();
    if (!rec_.recorder) return false;
    ChannelRecorder& r = *rec_.recorder;
    const bool trigger = (frameFlags & kGpioTriggerBit) != 0;
    // While a start is armed nothing else is looked at. The first frame with the trigger bit uses
    // the arming up, so a line that stays high on the following frames does not answer true again.
    if (rec_.startArmedOnTrigger) {
        if (!r.IsWriting() && trigger) {
            rec_.startArmedOnTrigger = false;
            return true;
        }
        return false;
    }
    if (!r.IsWriting()) return false;
    // Traced over frames: a pause sets the wait, the resume after it sets fired, and once the
    // request is withdrawn the next frame clears both and arms the stop without a trigger. Without
    // a pause beforehand, a withdrawn request waits for a frame with the trigger bit.
    if (r.IsRequested()) {
        if (r.IsPaused())
            r.SetTriggerWait(true);  // a pause was seen
        else if (r.IsTriggerWait())
            r.SetTriggerFired(true);  // and the resume after it
    } else if (r.IsTriggerWait()) {
        // Wait and fired are cleared with the arming, so the next recording does not begin with
        // the marks of this one.
        r.SetTriggerWait(false);
        r.SetTriggerFired(false);
        r.SetStopArmed(true);
    } else if (trigger) {
        r.SetStopArmed(true);
    }
    return false;
}

bool EngineRecording::CheckFileRecordingTrigger(double frameTime, int frameIndex)
{
    // The file counterpart of CheckRecordingTrigger: it needs no trigger bit, and it starts the
    // recorder itself. It acts only while a file is played for recording and the stop is
    // conditional.
    auto guard = Guard();
    if (!rec_.recorder || engine_.Files().GetFilePlayState() != kPlayRecordingFromFile ||
        !rec_.recorder->IsConditionalStop())
        return false;
    ChannelRecorder& r = *rec_.recorder;
    if (rec_.startArmedOnTrigger && !r.IsWriting()) {
        rec_.startArmedOnTrigger = false;
        // Tracking state, clock and recorder are set in turn under one lock, so the recording
        // begins at this frame with the time offset 0 that StartRecorder sets.
        engine_.Tracking().ResetTrackingState();
        // A negative index is raised to 0 before the cast; as an unsigned 32-bit number -1 would
        // become 4,294,967,295.
        engine_.StartRecordingClockAt(static_cast<std::uint32_t>(std::max(frameIndex, 0)), frameTime);
        StartRecorder(0);
        return true;
    }
    ArmGatedStopWhenAsked(r);
    return false;
}

void EngineRecording::ArmGatedStopWhenAsked(ChannelRecorder& r)
{
    // Takes no lock of its own; the callers hold it. The pause and resume marks are kept as in
    // CheckRecordingTrigger, but the stop branch asks for no trigger.
    if (!r.IsWriting()) return;
    if (r.IsRequested()) {
        if (r.IsPaused())
            r.SetTriggerWait(true);
        else if (r.IsTriggerWait())
            r.SetTriggerFired(true);
    } else {
        // A stop was asked. With no trigger line to wait for, the gated stop
        // is armed at once; otherwise the recording never ends.
        r.SetTriggerWait(false);
        r.SetTriggerFired(false);
        r.SetStopArmed(true);
    }
}

bool EngineRecording::CheckRecordingRequest()
{
    // Called by the path that gets no trigger flags. True means the caller is to start the
    // recorder; remote stop and pause commands are carried out right here.
    auto guard = Guard();
    if (!rec_.recorder) return false;
    ChannelRecorder& r = *rec_.recorder;
    // Commands that wait in the engine go to the main window first, unless an input is set to arm
    // the start.
    if (!engine_.Source().Values().startArmedByInput) ForwardIdleRemoteRequests();
    if (r.IsConditionalStop()) {
        // Gated mode: an armed start fires when not writing, without the
        // trigger bit; a stop asked while writing arms the gated stop at once,
        // as on the file path, since this path has no trigger line to wait for.
        if (rec_.startArmedOnTrigger && !r.IsWriting()) {
            rec_.startArmedOnTrigger = false;
            return true;
        }
        ArmGatedStopWhenAsked(r);
        return false;
    }
    // The pause is passed back as it was, so a running recording can still be paused remotely
    // while start and stop commands are dropped.
    if (rec_.remoteRequestsDropped) r.SetRemoteRequests(false, false, r.RemotePauseRequested());
    if (r.IsWriting()) {
        // A stop goes before a pause that came with it. The three requests are cleared together
        // before acting, so one command is not carried out again on the next frame.
        if (r.RemoteStopRequested()) {
            r.SetRemoteRequests(false, false, false);
            r.ClearRequest();
            engine_.Tracking().ResetTrackingState();
        } else if (r.RemotePauseRequested()) {
            r.SetRemoteRequests(false, false, false);
            // The pause command toggles: sent to a paused recording, it resumes it.
            if (r.IsPaused())
                r.Resume();
            else
                r.Pause();
        }
        return false;
    }
    // A start request that finds the recorder unprepared is not cleared here; it can still take
    // effect once a preparation has been made.
    if (r.IsPrepared() && r.RemoteStartRequested()) {
        r.SetRemoteRequests(false, false, false);
        return true;
    }
    return false;
}

void EngineRecording::RequestRemoteRecording(bool start, bool stop, bool pause)
{
    auto guard = Guard();
    if (rec_.remoteControlDisabled) return;  // no recording system to take commands from
    // Requests add up until one of the forwarding or applying methods takes them. A false argument
    // does not withdraw an earlier request, and two starts before the next pickup count as one.
    rec_.remoteStartRequest = rec_.remoteStartRequest || start;
    rec_.remoteStopRequest = rec_.remoteStopRequest || stop;
    rec_.remotePauseRequest = rec_.remotePauseRequest || pause;
}

void EngineRecording::SetRemoteControlDisabled(bool disabled)
{
    auto guard = Guard();
    SetRemoteControlDisabledLocked(disabled);
}

void EngineRecording::SetEquipmentFlags(std::uint32_t flags)
{
    auto guard = Guard();
    rec_.equipmentFlags = flags;
    // The bit of value 2 switches remote control off: flags 2, 3 and 6 disable it, 1 and 4 enable
    // it. The other bits are only stored.
    SetRemoteControlDisabledLocked((flags & 2u) != 0);
}

void EngineRecording::SetRemoteControlDisabledLocked(bool disabled)
{
    BRENNOT_ASSERT_HELD(lock_);
    rec_.remoteControlDisabled = disabled;
    // Enabling changes the flag alone; commands dropped while it was off are not restored.
    if (!disabled) return;
    // Remote control ends: the commands it left are dropped, not carried
    // out (or reported as discarded) when it comes back.
    rec_.remoteStartRequest = rec_.remoteStopRequest = rec_.remotePauseRequest = false;
    if (rec_.recorder) rec_.recorder->SetRemoteRequests(false, false, false);
}

std::uint32_t EngineRecording::EquipmentFlags() const
{
    auto guard = Guard();
    return rec_.equipmentFlags;
}

void EngineRecording::SetRemoteRequestsDropped(bool dropped)
{
    auto guard = Guard();
    // The flag is read when requests are picked up, not when they arrive: CheckRecordingRequest
    // still lets a pause through, while ApplyRemoteRequests and ForwardIdleRemoteRequests discard
    // all three.
    rec_.remoteRequestsDropped = dropped;
}

void EngineRecording::ForwardRemoteRequests()
{
    auto guard = Guard();
    // Without a recorder the requests stay pending and can be forwarded by a later call; with
    // remote control disabled none are left to forward.
    if (rec_.remoteControlDisabled || !rec_.recorder) return;
    ChannelRecorder& r = *rec_.recorder;
    if (rec_.remoteStartRequest) {
        rec_.remoteStartRequest = false;
        r.SetRemoteRequests(true, false, false);
        context_.Post(kRemoteRequestMessage, kRemoteStart, 0);
    }
    if (rec_.remoteStopRequest) {
        rec_.remoteStopRequest = false;
        r.SetRemoteRequests(false, true, false);
        context_.Post(kRemoteRequestMessage, kRemoteStop, 0);
    }
    if (rec_.remotePauseRequest) {
        rec_.remotePauseRequest = false;
        r.SetRemoteRequests(false, false, true);
        context_.Post(kRemoteRequestMessage, kRemotePause, 0);
    }
}

bool EngineRecording::IsStandalone() const
{
    auto guard = Guard();
    return rec_.standalone;
}

void EngineRecording::SetTimeZero(std::uint64_t ticks)
{
    auto guard = Guard();
    rec_.timeZero = ticks;
    // Lets a time zero of 0 be told from one that was never received, which the value alone cannot
    // show.
    rec_.timeZeroReceived = true;
}

std::uint64_t EngineRecording::TimeZero() const
{
    auto guard = Guard();
    return rec_.timeZero;
}

bool EngineRecording::TimeZeroReceived() const
{
    auto guard = Guard();
    return rec_.timeZeroReceived;
}

void EngineRecording::ApplyRemoteRequests()
{
    // Carries out the pending commands in one of two ways. With the outputs not armed they are
    // posted to the main window, which decides for all channels; with them armed this channel's
    // recorder is started, stopped or paused directly.
    auto guard = Guard();
    if (rec_.remoteControlDisabled) return;
    const bool start = rec_.remoteStartRequest, stop = rec_.remoteStopRequest, pause = rec_.remotePauseRequest;
    if (!start && !stop && !pause) return;
    // Taken before any of the returns below, so a command that cannot be carried out now is gone
    // and does not take effect at some later frame.
    rec_.remoteStartRequest = rec_.remoteStopRequest = rec_.remotePauseRequest = false;
    if (rec_.remoteRequestsDropped) return;
    if (!engine_.Outputs().Armed()) {
        // Only the first enabled camera channel posts, so a command given to several channels
        // reaches the main window once; the others have already let go of theirs.
        if (engine_.GetChannelIndex() != context_.firstEnabledCameraSourceIndex.load()) return;
        if (start) context_.Post(kRemoteRequestMessage, kRemoteStart, 0);
        if (pause) context_.Post(kRemoteRequestMessage, kRemotePause, 0);
        if (stop) context_.Post(kRemoteRequestMessage, kRemoteStop, 0);
        return;
    }
    if (!rec_.recorder) return;
    ChannelRecorder& r = *rec_.recorder;
    if (r.IsWriting()) {
        // While writing, a stop wins over a pause given with it, and a start is ignored.
        if (stop) {
            StopRecording();
            engine_.Tracking().ResetTrackingState();
        } else if (pause) {
            if (r.IsPaused())
                ResumeRecording();
            else
                PauseRecording();
        }
        return;
    }
    // A start is dropped when a stop came with it or when nothing is prepared.
    if (start && r.IsPrepared() && !stop) {
        StartRecordingNow();
        // Has to follow StartRecordingNow, which clears the flag. It marks a recording started
        // here without the main window; the next preparation, start or rearming clears it.
        rec_.standalone = true;
    }
}

void EngineRecording::ForwardIdleRemoteRequests()
{
    auto guard = Guard();
    if (rec_.remoteControlDisabled) return;
    if (rec_.remoteRequestsDropped) {
        // Discarded even when there is no main window, so the commands cannot pile up while they
        // are unwanted.
        rec_.remoteStartRequest = rec_.remoteStopRequest = rec_.remotePauseRequest = false;
        return;
    }
    if (context_.MainWindow() == nullptr) return;  // stays pending
    // The two tests exclude each other, so at most one message goes out per call. A start and a
    // stop that are pending together both stay pending, and a pause is not forwarded from here.
    if (rec_.remoteStopRequest && !rec_.remoteStartRequest) {
        rec_.remoteStopRequest = false;
        context_.Post(kRemoteRequestMessage, kRemoteStop, 0);
    }
    if (rec_.remoteStartRequest && !rec_.remoteStopRequest) {
        rec_.remoteStartRequest = false;
        context_.Post(kRemoteRequestMessage, kRemoteStart, 0);
    }
}

void EngineRecording::StartRecorder(std::uint32_t frameCounter)
{
    // The start used on the frame path. Unlike StartRecordingAt it sets no start mark and leaves
    // the standalone flag alone; an unprepared recorder is given its settings first in both.
    auto guard = Guard();
    (void)frameCounter;
    if (!rec_.recorder) return;
    if (!rec_.recorder->IsPrepared()) {
        rec_.layoutBuilt = false;
        ApplyRecordingSettings();
    }
    rec_.recorder->StartRecording();
    rec_.timeStamp = 0.0;  // time offset 0 at the start frame
}

// ---- per frame ---------------------------------------------------------------------------

void EngineRecording::RecorderFrameBookkeeping(double timeSeconds, std::int64_t recordedFrameIndex)
{
    auto guard = Guard();
    if (!rec_.recorder) return;
    // FillDataRecord and RecorderLabelState read this time, so the call has to come before
    // RecorderWriteFrameData in each frame. Without a recorder the old time stays.
    rec_.timeStamp = timeSeconds;
    if (engine_.Source().Values().sourceKind == kInputFile)
        rec_.recorder->MarkFileFrame(timeSeconds, recordedFrameIndex);
    else
        rec_.recorder->MarkCameraFrame(timeSeconds, recordedFrameIndex);
}

void EngineRecording::RecorderPendingRequests()
{
    auto guard = Guard();
    if (!rec_.recorder) return;
    rec_.recorder->UpdateWriting();
}

void EngineRecording::ConvertToRecorderFrame()
{
    // The working frame's B, G, R (the x byte is not packed) copied for the
    // recorder, whose writer packs it; what is drawn over it is packed here
    // (PrepareRecorderArea).
    auto guard = Guard();
    if (!InProgress()) return;
    // Set before the returns below: if this frame cannot be converted, UnpackedFrameFits must not
    // take the grey or colour copy of an earlier frame for it.
    frameKind_ = RecorderFrameKind::kPacked;
    const int w = engine_.GetFrameWidth(), h = engine_.GetFrameHeight();
    // A packed pixel takes two bytes, so a frame of 640 by 480 needs 614,400. A smaller buffer is
    // left alone instead of being filled in part.
    if (engine_.RecorderBuffer()->size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2) return;
    const std::uint8_t* in = engine_.WorkingBuffer()->data();
    if (in == nullptr || engine_.RecorderBuffer()->data() == nullptr) return;
    // The working frame's rows may be longer than their pixels, so its rows are found by this
    // step, while the recorder's rows follow each other without a gap.
    const auto step = static_cast<std::size_t>(engine_.GetFrameGeometry()->workingStep);
    if (w < 2 || h < 2) {
        // No pair of rows for the writer: packed here.
        for (int y = 0; y < h; ++y)
            PackBgrxRowToUyvy(
                in + static_cast<std::size_t>(y) * step,
                engine_.RecorderBuffer()->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 2, w);
        return;
    }
    // Cannot come back empty here: the same lock is still held, and the conditions
    // ColourRecorderRows checks have just been met.
    const BgrRows rows = ColourRecorderRows();
    for (int y = 0; y < h; ++y) CopyBgrxRowAsBgr(in + static_cast<std::size_t>(y) * step, rows.Row(y), w);
    // The copy counts as this frame's image only once all rows are in it.
    TakeColourRecorderRows();
}

BgrRows EngineRecording::ColourRecorderRows()
{
    // Lends the rows of the colour copy to whoever fills them. Rows that come back empty must not
    // be written to; after filling them the caller has to call TakeColourRecorderRows, or the
    // frame is recorded from whatever image was set before.
    auto guard = Guard();
    const int w = engine_.GetFrameWidth(), h = engine_.GetFrameHeight();
    if (!InProgress() || w < 2 || h < 2 ||
        engine_.RecorderBuffer()->size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2 ||
        engine_.RecorderBuffer()->data() == nullptr)
        return {};
    // The image is split over two buffers: the first ColourUpperRows(h) rows go to the upper one,
    // the rest to the lower one, with three bytes per pixel and no gap between rows.
    const std::size_t bytes = RecorderFrameRing::SlotBytes(w, h);
    // Checked on each frame because CommitFrame may have exchanged these buffers for others. They
    // only grow, so a smaller frame uses the front part.
    if (colourUpper_.size() < bytes) colourUpper_.resize(bytes);
    if (colourLower_.size() < bytes) colourLower_.resize(bytes);
    return {colourUpper_.data(), colourLower_.data(), RecorderFrameRing::ColourUpperRows(h),
            static_cast<std::size_t>(w) * 3};
}

void EngineRecording::TakeColourRecorderRows()
{
    auto guard = Guard();
    // One empty span for each row: nothing has been drawn over the new image yet. The spans serve
    // the colour copy as well as the grey one.
    greySpans_.assign(static_cast<std::size_t>(std::max(engine_.GetFrameHeight(), 0)), {0, 0});
    frameKind_ = RecorderFrameKind::kColour;
    // Marks the image as new. Left true, it would keep PrepareRecorderArea from packing and tell
    // the recorder that it already has this frame.
    colourTaken_ = false;
}

void EngineRecording::CopyPackedRecorderFrame(const std::uint8_t* packed, std::size_t bytes)
{
    // Same guards as ConvertToRecorderFrame.
    auto guard = Guard();
    if (!InProgress()) return;
    frameKind_ = RecorderFrameKind::kPacked;
    const std::size_t frameBytes = static_cast<std::size_t>(engine_.GetFrameWidth()) *
                                   static_cast<std::size_t>(engine_.GetFrameHeight()) * 2;
    // Too few bytes copy nothing, so the buffer does not end up half old and half new. Bytes
    // beyond one frame are ignored.
    if (bytes < frameBytes || engine_.RecorderBuffer()->size() < frameBytes ||
        engine_.RecorderBuffer()->data() == nullptr)
        return;
    std::memcpy(engine_.RecorderBuffer()->data(), packed, frameBytes);
}

bool EngineRecording::UnpackedFrameFits() const
{
    // Tells whether the unpacked image belongs to a frame of the present size, which may have
    // changed since it was copied. After a change from 480 to 720 rows the 480 spans no longer
    // match and the packed buffer is used whole. A packed frame answers false at once. Callers
    // hold the engine lock.
    const int w = std::max(engine_.GetFrameWidth(), 0), h = std::max(engine_.GetFrameHeight(), 0);
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const bool image = frameKind_ == RecorderFrameKind::kGrey
                           ? greyImage_.size() >= pixels
                           : frameKind_ == RecorderFrameKind::kColour &&
                                 colourUpper_.size() >= RecorderFrameRing::SlotBytes(w, h) &&
                                 colourLower_.size() >= RecorderFrameRing::SlotBytes(w, h);
    return image && greySpans_.size() == static_cast<std::size_t>(h) && engine_.RecorderBuffer()->size() >= pixels * 2;
}

void EngineRecording::PackRecorderPixels(int y, int x, int count)
{
    // Packs pixels of one row from the unpacked copy into the same place of the packed buffer.
    // UYVY stores one U and one V for two pixels, so x and count must be even. In a frame 640
    // wide, row 2 and column 10 lie at byte (2 * 640 + 10) * 2 = 2580.
    const auto width = static_cast<std::size_t>(engine_.GetFrameWidth());
    std::uint8_t* packed = engine_.RecorderBuffer()->data() + (static_cast<std::size_t>(y) * width + x) * 2;
    if (frameKind_ == RecorderFrameKind::kGrey) {
        PackGreyRowToUyvy(greyImage_.data() + static_cast<std::size_t>(y) * width + x, packed, count);
        return;
    }
    // Row upperRows is row 0 of the lower buffer, as ColourRecorderRows laid it out.
    const int upperRows = RecorderFrameRing::ColourUpperRows(engine_.GetFrameHeight());
    const std::uint8_t* row = y < upperRows ? colourUpper_.data() + static_cast<std::size_t>(y) * width * 3
                                            : colourLower_.data() + static_cast<std::size_t>(y - upperRows) * width * 3;
    PackBgrRowToUyvy(row + static_cast<std::size_t>(x) * 3, packed, count);
}

void EngineRecording::TakeGreyRecorderFrame(const std::uint8_t* grey, std::size_t step)
{
    auto guard = Guard();
    if (!InProgress()) return;
    const int w = engine_.GetFrameWidth(), h = engine_.GetFrameHeight();
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // When the grey image is missing, its rows are shorter than the frame or the packed buffer is
    // too small, the working frame's colours are tried instead; that method sets the frame kind
    // itself.
    if (grey == nullptr || w < 2 || h < 1 || step < static_cast<std::size_t>(w) ||
        engine_.RecorderBuffer()->size() < pixels * 2) {
        ConvertToRecorderFrame();
        return;
    }
    if (greyImage_.size() < pixels) greyImage_.Allocate(pixels);
    // Copied row by row because the source's step may exceed the width; the copy holds exactly w
    // bytes for each row, which PackRecorderPixels counts on.
    for (int y = 0; y < h; ++y)
        std::memcpy(greyImage_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                    grey + static_cast<std::size_t>(y) * step, static_cast<std::size_t>(w));
    greySpans_.assign(static_cast<std::size_t>(h), {0, 0});
    frameKind_ = RecorderFrameKind::kGrey;
}

bool EngineRecording::TakeGreyFileRecorderFrame(const GreyFrame& grey)
{
    auto guard = Guard();
    // Any false return leaves the frame kind and the copies untouched, so the caller can still
    // hand the frame on in another way.
    if (!InProgress() || !grey || grey.step < engine_.GetFrameWidth()) return false;
    const GreyFrame::Colours& colours = *grey.colours;
    // Each of the 256 entries takes four bytes, so entry 10 has its colours at 40, 41 and 42. One
    // entry whose three colours differ refuses the frame, even if no pixel uses it, since a grey
    // image could not hold that colour.
    for (std::size_t v = 0; v < 256; ++v) {
        if (colours[4 * v] != colours[4 * v + 1] || colours[4 * v] != colours[4 * v + 2]) return false;
    }
    const int w = engine_.GetFrameWidth(), h = engine_.GetFrameHeight();
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (w < 2 || h < 1 || engine_.RecorderBuffer()->size() < pixels * 2) return false;
    if (greyImage_.size() < pixels) greyImage_.Allocate(pixels);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* luma = grey.values + static_cast<std::size_t>(y) * static_cast<std::size_t>(grey.step);
        std::uint8_t* out = greyImage_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        // Stores the entry's brightness, not its index: a pixel of value 10 whose entry is 16, 16,
        // 16 is recorded as 16.
        for (int x = 0; x < w; ++x) out[x] = colours[4 * std::size_t{luma[x]}];
    }
    greySpans_.assign(static_cast<std::size_t>(h), {0, 0});
    frameKind_ = RecorderFrameKind::kGrey;
    return true;
}

void EngineRecording::PrepareRecorderAreaHook(void* recording, int x, int y, int width, int height)
{
    // A plain function for callers that carry only a void pointer; the pointer must be that of the
    // EngineRecording itself, since the cast checks nothing.
    static_cast<EngineRecording*>(recording)->PrepareRecorderArea(x, y, width, height);
}

void EngineRecording::PrepareRecorderArea(int x, int y, int width, int height)
{
    // Has to be called before something is drawn into the area of the packed buffer: it puts the
    // image's own pixels there, so that a partly covered row still shows the picture between the
    // strokes. Each row keeps one span of packed pixels, which RecorderWriteFrameData sends along
    // as a patch.
    auto guard = Guard();
    // Nothing to do for a frame that is packed whole. Once the recorder has taken the colour copy,
    // its pixels are no longer here to pack from.
    if (!UnpackedFrameFits() || colourTaken_) return;
    const int w = engine_.GetFrameWidth() - engine_.GetFrameWidth() % 2;
    // Whole pairs, inside the frame.
    const int x0 = std::max(x, 0) & ~1;
    // An area from x 5 with width 4 becomes 4 to 10: the start goes down to an even column and the
    // end, 9, up to one. In a frame of odd width the last column stays outside any area.
    const int x1 = std::min(x + width + (x + width) % 2, w);
    const int y0 = std::max(y, 0);
    const int y1 = std::min(y + height, static_cast<int>(greySpans_.size()));
    if (x1 <= x0) return;
    for (int row = y0; row < y1; ++row) {
        auto& span = greySpans_[static_cast<std::size_t>(row)];
        // Pack what the row's span does not hold yet; the span grows to
        // cover both.
        const auto pack = [&](int from, int to) {
            if (to > from) PackRecorderPixels(row, from, to - from);
        };
        if (span.second <= span.first) {
            pack(x0, x1);
            span = {x0, x1};
            continue;
        }
        // Only pixels outside the old span are packed, or drawing already done there would be
        // wiped. With a span of 10 to 20, an area of 30 to 40 packs 20 to 40, the gap included,
        // and the span becomes 10 to 40; an area of 4 to 12 packs 4 to 10. The old ends are needed
        // twice, so the span is changed last.
        pack(std::min(x0, span.first), span.first);
        pack(span.second, std::max(x1, span.second));
        span = {std::min(x0, span.first), std::max(x1, span.second)};
    }
}

void EngineRecording::RecorderWriteFrameData()
{
    // The last recorder step of a frame: it expects the time, the frame's values and the image
    // with its drawing to be in place, and hands all of them on under one lock.
    auto guard = Guard();
    if (!rec_.recorder) return;
    ChannelRecorder& r = *rec_.recorder;
    if (r.RecordThisFrame()) {
        // Refilled for this very frame, so that the record and the rows below hold its events and
        // inputs and not those of the frame before.
        engine_.Events().Record().FillEventStates();
        engine_.Events().Record().FillInputStates();
        if (!rec_.layoutBuilt) BuildDataRecordLayout();
        FillDataRecord();
        const std::size_t pixels = static_cast<std::size_t>(engine_.GetFrameWidth()) *
                                   static_cast<std::size_t>(engine_.GetFrameHeight());
        if (UnpackedFrameFits()) {
            // The grey image or the colour copy, and the rows drawn over it.
            patchRows_.clear();
            patchBytes_.clear();
            const std::uint8_t* packed = engine_.RecorderBuffer()->data();
            for (std::size_t row = 0; row < greySpans_.size(); ++row) {
                const auto [x0, x1] = greySpans_[row];
                if (x1 <= x0) continue;
                // The patches' bytes follow each other without separators; each entry's own
                // columns say how many are its share. A span of 4 to 10 takes 6 * 2 = 12 bytes.
                patchRows_.push_back({static_cast<int>(row), x0, x1});
                const std::uint8_t* from = packed + (row * static_cast<std::size_t>(engine_.GetFrameWidth()) +
                                                     static_cast<std::size_t>(x0)) *
                                                        2;
                patchBytes_.insert(patchBytes_.end(), from, from + static_cast<std::size_t>(x1 - x0) * 2);
            }
            if (frameKind_ == RecorderFrameKind::kGrey) {
                r.CommitFrame(GreyRecorderFrame{{greyImage_.data(), pixels}, patchRows_, patchBytes_}, rec_.record);
            } else {
                // The copy goes to the recorder (other buffers come back):
                // once taken, a second hand-off of this frame has the
                // recorder repeat the frame it took.
                colourTaken_ = r.CommitFrame(
                    ColourRecorderFrame{colourUpper_, colourLower_, patchRows_, patchBytes_, colourTaken_},
                    rec_.record);
            }
        } else {
            // The packed frame already contains what was drawn, so it needs no patches. Its length
            // is limited to the buffer's size so that nothing beyond it is read.
            r.CommitFrame({engine_.RecorderBuffer()->data(), std::min(pixels * 2, engine_.RecorderBuffer()->size())},
                          rec_.record);
        }
        // Rows are written only for frames the recorder takes, which keeps them in step with the
        // data records.
        SendResultRow();
    }
    // Outside the branch on purpose of order: it is reached on skipped frames too, and after a
    // recorded frame has been committed, so a stop does not cost that frame.
    r.StopWriting();
}

void EngineRecording::SendResultRow()
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!rec_.recorder) return;
    ChannelRecorder& r = *rec_.recorder;
    // The rows of the track and data files.
    // The binary data file keeps image rows (y down, as the experiment
    // store reads them); the coordinates file measures y upward, as the
    // data record does.
    const RecordingFrameValues& v = rec_.values;
    auto addRowValues = [&](bool yUp) {
        // Each row starts from an empty list, or the values of the previous row would stand in
        // front of it.
        r.ClearFloatValues();
        if (engine_.Source().GetSourceRole() == kRolePhotometry) {
            // All values of the first fibre, then those of the next; the direction of y has no
            // meaning for them.
            for (const auto& f : v.fiberValues)
                for (float x : f) r.AddFloatValue(x);
            return;
        }
        // The columns follow the objects declared at preparation and not the points at hand, so a
        // lost object still fills its two columns with -1 and the ones after it do not shift.
        const int n = r.GetRecordedObjects().activeCount;
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const bool found = k < v.points.size() && v.points[k].found;
            if (!found) {
                r.AddFloatValue(-1.0f);
                r.AddFloatValue(-1.0f);
                continue;
            }
            r.AddFloatValue(v.points[k].x);
            r.AddFloatValue(yUp ? static_cast<float>(engine_.GetFrameHeight()) - v.points[k].y : v.points[k].y);
        }
        if (r.GetRecordedObjects().motionMeasure) r.AddFloatValue(v.motionMeasure);
    };
    // On the full path the two files differ in y, so the row is gathered twice: with a height of
    // 480 a point at row 100 is written as 100 in the binary file and as 380 in the coordinates
    // file.
    if (IsFullPath(engine_.Source().Values().processingMode)) {
        addRowValues(false);
        r.WriteBinaryRow();
        if (rec_.recordTrackingCoords) {
            addRowValues(true);
            r.WriteCoordinatesRow();
        }
    } else {
        addRowValues(true);
        r.WriteTextRow();
        // No second gathering is needed, since both rows measure y upward. Off the full path only
        // coordinates type 1 gets this row.
        if (rec_.recordTrackingCoords && rec_.coordsFileType == 1) r.WriteCoordinatesRow();
    }
    // Needs both the events declared for the recording and states filled for this frame; if either
    // list is empty no input row is written.
    if (!rec_.inputEvents.empty() && !v.inputStates.empty()) {
        for (std::uint8_t s : v.inputStates) r.AddInputEventState(s);
        r.WriteInputEventRow();
    }
}

OverlayRecorderState EngineRecording::RecorderLabelState() const
{
    auto guard = Guard();
    OverlayRecorderState state;
    // This text stays until a recording is prepared or running and has a video name.
    state.currentFileName = "filename";
    if (!rec_.recorder) return state;
    const ChannelRecorder& r = *rec_.recorder;
    state.writing = r.IsWriting();
    state.paused = r.IsPaused();
    state.hasWrittenFrame = r.GetFramesRecorded() > 0;
    state.currentTimeSeconds = rec_.timeStamp;
    if ((r.IsPrepared() || state.writing) && !rec_.videoName.empty()) state.currentFileName = rec_.videoName;
    return state;
}

bool EngineRecording::RecorderContinueFlag() const
{
    auto guard = Guard();
    return rec_.continueFlag;
}

void EngineRecording::ClearRecorderContinueFlag()
{
    auto guard = Guard();
    rec_.continueFlag = false;
}

void EngineRecording::SetRecorderContinueFlag(bool on)
{
    auto guard = Guard();
    rec_.continueFlag = on;
}

double EngineRecording::TimeStamp() const
{
    auto guard = Guard();
    return rec_.timeStamp;
}

// ---- the recording folder's volume ---------------------------------------------------------

void EngineRecording::UseCurrentFolder()
{
    // A recorder that is not preparing a recording measures the folder and
    // the space rules set now; a prepared or running one keeps its own.
    BRENNOT_ASSERT_HELD(lock_);
    // False also stands for a missing recorder, which is used just below; the callers therefore
    // return first when there is none.
    if (PreparedOrWriting()) return;
    rec_.recorder->SetRecordingFolder(rec_.folder);
    rec_.recorder->SetSpaceSettings(rec_.space);
}

bool EngineRecording::CheckRecordingVolume()
{
    auto guard = Guard();
    if (!rec_.recorder) return false;
    UseCurrentFolder();
    return rec_.recorder->CheckRecordingVolume();
}

std::uint64_t EngineRecording::GetRecordableSpace()
{
    auto guard = Guard();
    if (!rec_.recorder) return 0;
    ChannelRecorder& r = *rec_.recorder;
    // During a recording the recorder's current figure is asked for and its folder is left alone;
    // otherwise the space is computed afresh before it is read.
    if (r.IsWriting()) return r.GetRecordableBytesNow();
    UseCurrentFolder();
    r.ComputeRecordableSpace();
    return r.GetRecordableBytesAtStart();
}

// ---- recording and output settings -------------------------------------------------------

void EngineRecording::SetRecordingFolder(const std::filesystem::path& folder)
{
    auto guard = Guard();
    // Takes effect at the next preparation, or at the next volume check while no recording is
    // prepared or running.
    rec_.folder = folder;
}

std::filesystem::path EngineRecording::RecordingFolder() const
{
    auto guard = Guard();
    return rec_.folder;
}

bool EngineRecording::SetOutputFileNames(const std::string& videoName, const std::string& dataName,
                                         const std::string& inputEventName)
{
    auto guard = Guard();
    auto check = [](const std::string& n) { return n.empty() || isSafeRecordingName(n); };
    // Each name is judged alone: if only the data name is refused, the video and input names are
    // still taken, the data name becomes empty and the answer is false. An empty name is accepted.
    const bool ok = check(videoName) && check(dataName) && check(inputEventName);
    rec_.videoName = check(videoName) ? videoName : std::string();
    rec_.dataName = check(dataName) ? dataName : std::string();
    rec_.inputEventName = check(inputEventName) ? inputEventName : std::string();
    return ok;
}

bool EngineRecording::SetTrackFileName(const std::string& name)
{
    auto guard = Guard();
    const bool ok = name.empty() || isSafeRecordingName(name);
    // A refused name also clears the one set before, so a later recording does not quietly use the
    // old name.
    rec_.trackName = ok ? name : std::string();
    return ok;
}

void EngineRecording::SetSettingsRecordSet(std::vector<std::uint8_t> block)
{
    auto guard = Guard();
    // The record set is stored at an even length: an odd set gets one zero
    // byte, which its reader does not take for a record.
    if (block.size() % 2 != 0) block.push_back(0);
    rec_.settingsBlock = std::move(block);
}

SettingsMemoryFile& EngineRecording::CreateSettingsMemoryFile()
{
    auto guard = Guard();
    // Replaces a memory file that was not committed, and its content is lost. The reference
    // returned is good only until the next create, commit or drop.
    settingsMemoryFile_ = std::make_unique<SettingsMemoryFile>();
    return *settingsMemoryFile_;
}

SettingsMemoryFile* EngineRecording::GetSettingsMemoryFile()
{
    auto guard = Guard();
    return settingsMemoryFile_.get();
}

bool EngineRecording::CommitSettingsMemoryFile()
{
    auto guard = Guard();
    if (!settingsMemoryFile_) return false;
    const std::span<const std::uint8_t> bytes = settingsMemoryFile_->Bytes();
    // The bytes are a view into the memory file, so they are copied out before the reset below
    // destroys it.
    SetSettingsRecordSet(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    settingsMemoryFile_.reset();
    return true;
}

void EngineRecording::DropSettingsMemoryFile()
{
    auto guard = Guard();
    settingsMemoryFile_.reset();
}

std::size_t EngineRecording::SettingsRecordSetSize() const
{
    auto guard = Guard();
    return rec_.settingsBlock.size();
}

void EngineRecording::SetRecordingInputEvents(std::vector<InputEventInfo> events)
{
    auto guard = Guard();
    // The recorder gets the list at the next preparation; SendResultRow looks at it on each
    // recorded frame to decide about input rows.
    rec_.inputEvents = std::move(events);
}

void EngineRecording::SetRecordingFibers(std::vector<DataFileFiber> fibers)
{
    auto guard = Guard();
    rec_.fibers = std::move(fibers);
}

void EngineRecording::SetRecorderSpaceSettings(const RecorderSpaceSettings& space)
{
    auto guard = Guard();
    rec_.space = space;
    // Passed on at once, also to a recorder that is prepared or writing, and again at the next
    // preparation.
    if (rec_.recorder) rec_.recorder->SetSpaceSettings(space);
}

platform::ScopedAccess<RecordingFrameValues> EngineRecording::RecordingValues()
{
    // The way the frame's points, fibre values and event states come in. They must be complete
    // before RecorderWriteFrameData, and the engine lock is held while the access lives.
    return platform::ScopedAccess<RecordingFrameValues>(lock_, [this] { return &rec_.values; });
}

bool EngineRecording::IsRecordTrackingCoords() const
{
    auto guard = Guard();
    return rec_.recordTrackingCoords;
}

void EngineRecording::SetRecordTrackingCoords(bool on)
{
    auto guard = Guard();
    rec_.recordTrackingCoords = on;
}

int EngineRecording::GetCoordsFileType() const
{
    auto guard = Guard();
    return rec_.coordsFileType;
}

void EngineRecording::SetCoordsFileType(int type)
{
    auto guard = Guard();
    // Any type other than 1 becomes 0, so 2 or -1 is stored as 0.
    rec_.coordsFileType = type == 1 ? 1 : 0;
}

int EngineRecording::GetMpeg4Quality() const
{
    auto guard = Guard();
    return mpeg4Quality_;
}

void EngineRecording::SetMpeg4Quality(int quality)
{
    auto guard = Guard();
    // The clamped value is what is kept, so a quality of 11 reads back as 10 and gives 5,000,000
    // bits per second. The rate goes to the recorder at once, without a new preparation.
    mpeg4Quality_ = std::clamp(quality, 1, 10);
    rec_.bitRate = recordingBitRateForQuality(mpeg4Quality_);
    if (rec_.recorder) rec_.recorder->SetBitRate(rec_.bitRate);
}

void EngineRecording::ResetCompressionDefaults()
{
    auto guard = Guard();
    mpeg4Quality_ = 4;
    // Equals recordingBitRateForQuality(4), 4 * 500,000; change both constants together.
    rec_.bitRate = 2'000'000;
    if (rec_.recorder) rec_.recorder->SetBitRate(rec_.bitRate);
}

void EngineRecording::SetHighBitRate()
{
    auto guard = Guard();
    // More than any quality setting gives. The quality is left unchanged, so it does not describe
    // the bit rate again until one of the other two setters is called.
    rec_.bitRate = 8'000'000;
    if (rec_.recorder) rec_.recorder->SetBitRate(rec_.bitRate);
}

int EngineRecording::GetRecordingBitRate() const
{
    auto guard = Guard();
    return rec_.bitRate;
}

void EngineRecording::SetRecordingRate(int fps)
{
    auto guard = Guard();
    // The rate is kept as given (the program gives the source's own frame
    // rate, 25 and 60 included): the recorder counts the frames missing
    // between recorded frames by it, so a rate rounded to another one
    // miscounts them. No source records faster than its frames come: a
    // rate above the capture rate would count a missing frame between any
    // two. The frames skipped follow the capture rate.
    const int capture = std::max(engine_.Source().Values().captureFps, 1);
    // With a capture rate of 30, a request for 60 becomes 30 and a request for 0 becomes 1.
    const int rate = std::clamp(fps, 1, std::min(kMaxRecordingRate, capture));
    rec_.recordingRate = rate;
    // A capture rate of 60 recorded at 25 gives 60 / 25 = 2 in whole numbers and so 1 frame
    // skipped. ApplyRecordingSettings works this out again from the open file's rate or the
    // tracking rate, and that result replaces this one.
    rec_.framesSkipped = FramesSkippedAt(capture, rate);
    // The frames a recording leaves out are set when it is prepared: a video
    // keeps the one rate its header gives.
    if (rec_.recorder) rec_.recorder->SetRecordingRate(rate);
}

int EngineRecording::GetRecordingRate() const
{
    auto guard = Guard();
    return rec_.recordingRate;
}

int EngineRecording::GetFramesSkippedBetweenRecorded() const
{
    auto guard = Guard();
    return rec_.framesSkipped;
}

void EngineRecording::SetRecording(bool on)
{
    auto guard = Guard();
    // A flag of its own, not derived from the recorder; whether a video is being written is
    // answered by IsRecorderWriting.
    rec_.recording = on;
}

bool EngineRecording::IsRecording() const
{
    auto guard = Guard();
    return rec_.recording;
}

void EngineRecording::UpdateRecordedObjects()
{
    auto guard = Guard();
    // Taken from the trackers at every preparation: the selection may have
    // changed since the last recording.
    rec_.objects = RecordedObjectsOf(engine_.Source().Values().trackingType, engine_.GetAnimal().Get(),
                                     engine_.Tracking().GetBodyTracker()->motionEnabled);
    // The objects are kept here even without a recorder, so only the hand-over depends on it.
    if (rec_.recorder) rec_.recorder->SetRecordedObjects(rec_.objects);
}

}  // namespace brennot
