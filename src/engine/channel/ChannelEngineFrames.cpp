// Frame entry points and the frame paths of the channel engine.

#include <algorithm>
#include <cstring>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/Engine3DServices.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/frames/FileFrameReader.h"

namespace brennot {

namespace {

std::int64_t CounterDelta(std::uint32_t counter, std::uint32_t start)
{
    // Camera counters are 32-bit and may wrap.
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(counter - start));
}

}  // namespace

EngineFrameStats ChannelEngine::FrameStats() const
{
    EngineFrameStats s;
    s.cameraFramesProcessed = statCameraProcessed_.load();
    s.cameraFramesDropped = statCameraDropped_.load();
    s.fileFramesProcessed = statFileProcessed_.load();
    s.framesDrawn = statDrawn_.load();
    s.slowRefreshes = statSlow_.load();
    s.framesPresented = display_.PresentedFrames();
    s.trackingSteps = statTrackingSteps_.load();
    s.repeatedCameraCounters = statRepeatedCounters_.load();
    s.lastCameraCounter = statLastCounter_.load();
    s.lastFileFrame = statLastFileFrame_.load();
    return s;
}

// ---- Live frames -------------------------------------------------------------

void ChannelEngine::OnCameraFrame(std::uint8_t* image, std::size_t imageBytes, std::uint32_t frameCounter,
                                  const CameraTimeStamp& timeStamp, std::uint32_t gpioPinState)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    const int w = source_.Values().cameraRawWidth > 0
                      ? source_.Values().cameraRawWidth
                      : (source_.Values().cameraWidth > 0 ? source_.Values().cameraWidth : width_);
    const int h = source_.Values().cameraRawHeight > 0
                      ? source_.Values().cameraRawHeight
                      : (source_.Values().cameraHeight > 0 ? source_.Values().cameraHeight : height_);
    if (imageBytes < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                         static_cast<std::size_t>(CameraRawBytesPerPixel())) {
        statCameraDropped_.fetch_add(1);
        return;
    }
    cameraImageBytes_ = imageBytes;
    OnCameraFrame(image, frameCounter, timeStamp, gpioPinState);
    cameraImageBytes_ = 0;
}

void ChannelEngine::OnCameraFrame(std::uint8_t* image, std::uint32_t frameCounter, const CameraTimeStamp& timeStamp,
                                  std::uint32_t gpioPinState)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    // The camera's clock; a camera that stamps nothing counts in frames.
    if (timeStamp.seconds != 0 || timeStamp.microSeconds != 0)
        cameraStampSeconds_ = static_cast<double>(timeStamp.seconds) + timeStamp.microSeconds * 1e-6;
    else
        cameraStampSeconds_ = static_cast<double>(frameCounter) /
                              static_cast<double>(std::max(source_.Values().trackingFps, 1));
    if (shutDown_ || image == nullptr || workingFrame_.empty()) {
        statCameraDropped_.fetch_add(1);
        return;
    }
    switch (source_.Values().processingMode) {
    case ProcessingMode::kBasic:
    case ProcessingMode::kStandard:
    case ProcessingMode::kCamera: ProcessCameraFrame(image, frameCounter, gpioPinState); break;
    default: statCameraDropped_.fetch_add(1); break;
    }
}

// One live frame, top to bottom, in the order of FRAME_PATH.md ("One frame
// through the engine"). The basic mode leaves out the trigger box, the remote
// requests, the slow refresh and the result slot; a photometry source in the
// standard mode measures its fibres in place of the freeze, the background
// and tracking.
void ChannelEngine::ProcessCameraFrame(std::uint8_t* image, std::uint32_t frameCounter, std::uint32_t flags)
{
    BRENNOT_ASSERT_HELD(lock_);
    const bool basic = source_.Values().processingMode == ProcessingMode::kBasic;
    const bool photometry = source_.Values().processingMode == ProcessingMode::kStandard &&
                            source_.GetSourceRole() == kRolePhotometry;

    // 1. The frame's clock.
    NoteCameraFrame(frameCounter);
    // Sources 1 and 3 share one camera whose frames alternate between them.
    if (photometry && (channelIndex_ == 1 || channelIndex_ == 3))
        frameCounter = (frameCounter - (frameCounter & 1u)) / 2u;
    if (!basic && !photometry) frameStrobeBit_ = (flags & kGpioStrobeBit) != 0;
    StartCameraFrameClock(frameCounter, !basic);

    // 2. The box's inputs, the recording conditions and the recording's start.
    if (!basic) {
        const bool pollsBox = photometry ||
                              (source_.Values().processingMode == ProcessingMode::kCamera &&
                               channelIndex_ == context_.firstEnabledCameraSourceIndex.load()) ||
                              (source_.Values().processingMode == ProcessingMode::kStandard && channelIndex_ == 0);
        if (pollsBox) PollTriggerBoxInputs();
        CheckRecordingConditions();
        if (!photometry) recording_.ApplyRemoteRequests();
    }
    if (basic ? recording_.CheckRecordingRequest() : recording_.CheckRecordingTrigger(flags)) {
        tracking_.ResetTrackingState();
        events_.ResetEventsForRecording();
        StartRecordingAtThisFrame(frameCounter);
        if (basic) recordingStartStamp_ = cameraStampSeconds_;
        recording_.StartRecorder(0);
        if (photometry)
            PostToMain(engine_message::kPhotometryGraph, engine_message::kPhotometryRecordingStarted, channelIndex_);
    }

    // 3. Whether this frame is drawn.
    UpdateDrawDecision();
    HideEmbeddedInformation(image);
    if (!basic) UpdateSlowDrawDecision();

    // 4. The recorder's bookkeeping of the frame. The basic mode measures its
    // rate and stores its times in seconds since the start frame by the
    // camera's clock, the counter being the frame number; the other modes
    // count frames from the start frame on.
    auto frameBookkeeping = [&] {
        recordedFrameIndex_ = CounterDelta(frameCounter, recordingStartCounter_) + (basic ? 0 : 1);
        recording_.RecorderFrameBookkeeping(
            basic ? cameraStampSeconds_ - recordingStartStamp_ : currentFrameTime_ - recordingStartTime_,
            recordedFrameIndex_);
    };

    // 5. The image: converted into the working frame (or the frozen frame
    // shown instead), then the background learned or the photometry frame
    // extracted.
    if (display_.IsFrozen() && !photometry) {
        if (!ShowFrozenFrame(image)) {
            PresentIfDrawn();
            frameBookkeeping();
            return;
        }
    } else if (!photometry && CameraFrameMayStayGrey()) {
        // The image is the camera's only while this call lasts.
        static const GreyFrame::Colours kGreys = [] {
            GreyFrame::Colours c{};
            for (std::size_t v = 0; v < 256; ++v)
                for (std::size_t k = 0; k < 3; ++k) c[4 * v + k] = static_cast<std::uint8_t>(v);
            return c;
        }();
        cameraGreyFrame_ = GreyFrame{image, CameraRawBytesPerPixel() * width_, &kGreys};
    } else {
        ConvertCameraFrame(image);
    }
    struct ForgetGreyImage {
        GreyFrame& frame;
        ~ForgetGreyImage() { frame = {}; }
    } forgetGreyImage{cameraGreyFrame_};
    if (!photometry) DeliverRigCaptures();
    if (photometry) {
        photometry_.ExtractGrey();
    } else if (background_.Learning()) {
        background_.LearnBackgroundFrame();
        if (!basic) PostToMain(engine_message::kBackgroundFrameUsed, 0, channelIndex_);
    }
    frameBookkeeping();
    if (drawFrame_) {
        MeasureImageNoise();
        if (photometry && source_.Values().videoViewOpen) {
            photometry_.ApplyPhotometryBrightness();
            photometry_.ApplyPhotometryContrast();
        }
    }

    // 6. Tracking (the fibres' measure on a photometry source), the frame
    // packet and the result slot.
    if (photometry) {
        RunPhotometryStep();
    } else {
        RunTrackingStep();
        outputs_.UpdateFramePacketItems();
        if (!basic) outputs_.WriteResultSlot(frameCounter);
    }
    if (!basic) SignalResultReadyIfLast();

    // 7. The frame shown, the photometry graphs told, the recording verdict.
    PresentIfDrawn();
    if (photometry) PostPhotometryGraphTick();
    UpdateRecordingAllowed(source_.Values().captureFps);
}

void ChannelEngine::DeliverRigCaptures()
{
    BRENNOT_ASSERT_HELD(lock_);
    RigFrameSink* sink = context_.RigFrames();
    if (sink == nullptr) return;
    using Kind = EngineCalibration::RigCapture;
    for (Kind kind : {Kind::kReferenceRestart, Kind::kMainReference, Kind::kReferencePair, Kind::kCameraPosition,
                      Kind::kPairPosition}) {
        if (!calibration_.TakeRigCapture(kind)) continue;
        if (cameraGreyFrame_)
            sink->DeliverRigFrame(channelIndex_, kind, cameraGreyFrame_.values, width_, height_,
                                  static_cast<std::size_t>(cameraGreyFrame_.step), 1);
        else if (!workingFrame_.empty())
            sink->DeliverRigFrame(channelIndex_, kind, workingFrame_.data(), width_, height_,
                                  static_cast<std::size_t>(frame_.workingStep), 4);
    }
}

void ChannelEngine::NoteCameraFrame(std::uint32_t frameCounter)
{
    if (statCameraProcessed_.load() > 0 && frameCounter == statLastCounter_.load()) statRepeatedCounters_.fetch_add(1);
    statCameraProcessed_.fetch_add(1);
    statLastCounter_.store(frameCounter);
}

void ChannelEngine::RunTrackingStep()
{
    BRENNOT_ASSERT_HELD(lock_);
    statTrackingSteps_.fetch_add(1);
    if (!tracking_.ProcessTrackingStep()) ProcessNoTrackingFrame();
}

void ChannelEngine::ProcessNoTrackingFrame()
{
    BRENNOT_ASSERT_HELD(lock_);
    display_.ComposeFrameLabels();
    recording_.RecorderPendingRequests();
    recording_.RecorderWriteFrameData();
}

void ChannelEngine::ProcessPhotometryFrame()
{
    BRENNOT_ASSERT_HELD(lock_);
    // A photometry source without an arena does nothing, not even labels.
    if (!arena_.Access()) return;
    display_.ComposeRecordingLabels();
    recording_.RecorderPendingRequests();
    photometry_.MeasureFibres();
    events_.Evaluation().RunEventEvaluation();
    if (drawFrame_) display_.ComposeDisplayLabels();
    recording_.RecorderWriteFrameData();
}

void ChannelEngine::RunPhotometryStep()
{
    BRENNOT_ASSERT_HELD(lock_);
    statTrackingSteps_.fetch_add(1);
    ProcessPhotometryFrame();
}

// The frame clock of a live frame: the first frame after a reset adapts the
// engine to the camera and starts the recording clock (the basic path sets
// only the start counter); the frame time is counter / tracking frame rate.
void ChannelEngine::StartCameraFrameClock(std::uint32_t frameCounter, bool setsStartTime)
{
    const double fps = static_cast<double>(std::max(source_.Values().trackingFps, 1));
    if (source_.TakeFirstFramePending()) {
        AdaptToCameraFrame(true);
        recordingStartCounter_ = frameCounter;
        recordingStartStamp_ = cameraStampSeconds_;
        if (setsStartTime) recordingStartTime_ = static_cast<double>(frameCounter) / fps;
    }
    currentFrameTime_ = static_cast<double>(frameCounter) / fps;
}

// A photometry source with a fibre zone tells its graphs of each frame: every
// frame up to 20 frames a second, faster only on the 50 ms ticks (1: a new
// tick, 0: none).
void ChannelEngine::PostPhotometryGraphTick()
{
    if (!photometry_.HasFibreZone()) return;
    if (source_.Values().trackingFps <= 20) {
        PostToMain(engine_message::kPhotometryGraph, 1, channelIndex_);
        return;
    }
    const long long tick = static_cast<long long>(currentFrameTime_ / 0.05 + 1e-6);
    if (photometryTickBase_ < 0) {
        photometryTickBase_ = 0;
        photometryLastTick_ = tick - 1;
    }
    PostToMain(engine_message::kPhotometryGraph, tick - photometryLastTick_ == 1 ? 1 : 0, channelIndex_);
    photometryLastTick_ = tick;
}

void ChannelEngine::PollTriggerBoxInputs()
{
    TriggerBoxInterface& box = context_.TriggerBox();
    std::lock_guard<platform::RecursiveLock> boxGuard(box.Lock());
    if (box.IsOpen() && box.DigitalInputCount() > 0) box.UpdateWireOuts();
}

void ChannelEngine::CheckRecordingConditions()
{
    RecordingConditions& rc = context_.recording;
    const bool writing = recording_.Writing();
    TriggerBoxInterface& box = context_.TriggerBox();

    auto inputIsHigh = [&](int inputIndex) {
        std::lock_guard<platform::RecursiveLock> boxGuard(box.Lock());
        if (inputIndex < 0 || inputIndex >= box.DigitalInputCount()) return false;
        const int line = box.DigitalInputLine(inputIndex);
        return line >= 0 && box.IsOpen() && box.GetDigitalInputState(line);
    };

    // The stop-time notice is one per recording: the next one may post again.
    if (!writing) stopTimeNoticePosted_ = false;
    if (writing && rc.stopKind.load() == RecordingConditions::kStopByTime) {
        if (rc.stopTimeSeconds.load() < currentFrameTime_ - recordingStartTime_) {
            if (recordingFlag_) {
                if (!rc.stopLatch.exchange(true))
                    PostToMain(recorder_message::kRecorderEvent, recorder_message::kStopTimeReached, channelIndex_);
            } else if (!stopTimeNoticePosted_) {
                stopTimeNoticePosted_ = true;
                PostToMain(recorder_message::kRecorderEvent, recorder_message::kStopTimeReached, channelIndex_);
            }
        }
    }
    if (writing && rc.stopKind.load() == RecordingConditions::kStopByInput && !rc.stopLatch.load() &&
        inputIsHigh(rc.stopInputIndex.load())) {
        if (!rc.stopLatch.exchange(true))
            PostToMain(recorder_message::kRecorderEvent, recorder_message::kStopInputSeen, channelIndex_);
    }
    if (!writing && rc.startKind.load() == RecordingConditions::kStartByInput && source_.Values().startArmedByInput &&
        !rc.startLatch.load() && inputIsHigh(rc.startInputIndex.load())) {
        if (!rc.startLatch.exchange(true))
            PostToMain(recorder_message::kRecorderEvent, recorder_message::kStartInputSeen, channelIndex_);
    }
}

void ChannelEngine::StartRecordingAtThisFrame(std::uint32_t frameCounter)
{
    recordingStartCounter_ = frameCounter;
    recordingStartTime_ = static_cast<double>(frameCounter) /
                          static_cast<double>(std::max(source_.Values().trackingFps, 1));
}

void ChannelEngine::HideEmbeddedInformation(std::uint8_t* image) const
{
    // These cameras write their embedded information into the first pixels;
    // show the pixels of the next row there instead.
    if (source_.Values().cameraModel < kCameraFireflyMvColor ||
        source_.Values().cameraModel > kCameraVirtualGrasshopper3)
        return;
    const int rowBytes = source_.Values().cameraRawWidth > 0 ? source_.Values().cameraRawWidth : width_;
    if (rowBytes < 16) return;
    std::memmove(image, image + rowBytes, 16);
}

bool ChannelEngine::ShowFrozenFrame(const std::uint8_t* cameraImage)
{
    if (display_.TakeFreezeCapture()) {
        // A camera image still needs its conversion; a file frame is already
        // in the working frame and is kept as it was decoded.
        if (cameraImage != nullptr) ConvertCameraFrame(cameraImage);
        display_.KeepFrozenFrame();
        return true;
    }
    display_.ShowFrozenFrame();
    return false;
}

void ChannelEngine::PresentIfDrawn()
{
    // A source without an open view copies nothing and wakes nobody.
    if (!drawFrame_ || !source_.Values().videoViewOpen) return;
    display_.PresentFrame();
    WakeRenderIfCurrent();
}

void ChannelEngine::SignalResultReadyIfLast()
{
    outputs_.SetResultPending();
    if (IsLastEnabledSource()) context_.SignalResultReady();
}

void ChannelEngine::WakeRenderIfCurrent() { context_.WakeRenderFrom(channelIndex_); }

void ChannelEngine::RequestFrameClockReset()
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    drawClock_.RequestReset();
    slowClock_.RequestReset();
    photometryTickBase_ = -1;
}

void ChannelEngine::SetCurrentFrameTime(double seconds)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    currentFrameTime_ = seconds;
}

void ChannelEngine::StartRecordingClockAt(std::uint32_t frameCounter, double frameTime)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    recordingStartCounter_ = frameCounter;
    recordingStartTime_ = frameTime;
}

void ChannelEngine::ResetRecordedFrameIndex()
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    recordedFrameIndex_ = 0;
}

bool ChannelEngine::IsLastEnabledSource() const { return channelIndex_ == context_.lastEnabledSourceIndex.load(); }

void ChannelEngine::PostToMain(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) const
{
    context_.Post(message, wParam, lParam);
}

// ---- Draw decisions and the recording-allowed state ---------------------------

void ChannelEngine::UpdateDrawDecision()
{
    drawFrame_ = drawClock_.Decide(currentFrameTime_, source_.Values().trackingFps);
    if (drawFrame_) statDrawn_.fetch_add(1);
    trackOverlay_->drawingEnabled = drawFrame_;
}

void ChannelEngine::UpdateSlowDrawDecision()
{
    slowRefreshFrame_ = slowClock_.Decide(currentFrameTime_, source_.Values().trackingFps);
    if (slowRefreshFrame_) statSlow_.fetch_add(1);
}

void ChannelEngine::UpdateRecordingAllowed(int limit)
{
    // One verdict per frame serves both questions.
    const bool oversized = source_.Values().trackingType != TrackingType::kNone && tracking_.Oversized();
    const bool acceptable = source_.Values().trackingType != TrackingType::kNone && !oversized &&
                            tracking_.SizeAcceptable();
    if (const auto change = recordingAllowed_.Update(source_.Values().trackingType, oversized, acceptable, limit))
        PostToMain(engine_message::kRecordingAllowed, static_cast<std::uint64_t>(*change), 0);
}

// ---- File frames ---------------------------------------------------------------

void ChannelEngine::OnFileFrame()
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    if (shutDown_ || !files_.IsFileOpen() || !files_.Reader()) return;
    const int count = files_.GetFileFrameCount();
    const int target = context_.playback.targetFrame.load();
    const int end = context_.playback.endFrame.load();
    const int state = files_.GetFilePlayState();

    // A plain source plays nothing through the path; a photometry source
    // only in the standard mode.
    const bool processes = source_.GetSourceRole() == kRoleBehavior ||
                           (source_.Values().processingMode == ProcessingMode::kStandard &&
                            source_.GetSourceRole() == kRolePhotometry);
    auto process = [&](int i, bool shown) {
        if (processes) ProcessFileFrame(i, shown);
    };

    if (state == kPlayPlaying || state == kPlayRecordingFromFile) {
        int position = files_.GetFilePosition();
        if (position >= count || position >= end) {
            SignalResultReadyIfLast();
            PresentIfDrawn();
            return;
        }
        // Frames the playback clock skipped are processed without drawing.
        while (position <= target && position < count && position < end) {
            process(position, position == target);
            ++position;
            files_.SetFilePosition(position);
        }
        return;
    }

    // Stopped or paused: show the chosen frame.
    if (target >= 0 && target < count) {
        process(target, true);
        files_.SetFilePosition(target + 1);
    } else if (target >= count && files_.RecordedData() && count > 0) {
        process(count - 1, true);
        events_.Evaluation().EndRunningSequenceEvents();
    }
}

// One file frame, top to bottom, in the order of FRAME_PATH.md ("One frame
// through the engine"); `shown` says whether the playback clock shows it (the
// frames it skipped are processed without drawing). A photometry source in
// the standard mode turns the decoded colours into its photometry frame and
// measures its fibres in place of the background and tracking.
void ChannelEngine::ProcessFileFrame(int i, bool shown)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    const bool photometry = source_.Values().processingMode == ProcessingMode::kStandard &&
                            source_.GetSourceRole() == kRolePhotometry;
    const int count = files_.GetFileFrameCount();
    if (i < 0 || i >= count || !files_.Reader()) return;

    // 1. The frame counted, a recording from the file told of its end, and
    // whether the frame is drawn.
    statFileProcessed_.fetch_add(1);
    statLastFileFrame_.store(i);
    FileEndOfRecordingStep(i);
    drawFrame_ = shown;
    slowRefreshFrame_ = shown;
    if (shown) statDrawn_.fetch_add(1);

    bool newFrame = false;
    if (files_.ExportFlag() == 0) {
        if (i == count - 1 || (photometry && i == 0)) files_.SetRunning(false);

        // 2. The image, decoded when it is not the frame decoded last. The
        // photometry frame is prepared from the decoded colours, then the
        // photometry view's tones go over the shown frame.
        const bool recorded = files_.RecordedData();
        if (photometry) {
            if (i != files_.LastFrame() && files_.ReadFileFrame(i)) {
                photometry_.ColorToGray();
                photometry_.ApplyPhotometryBrightness();
                photometry_.ApplyPhotometryContrast();
            }
        } else {
            const bool read = recorded ? !(i == files_.LastFrame() && !background_.Learning())
                                       : i != files_.DecodedFrame();
            const bool greyWillDo = FileFrameMayStayGrey();
            if (read) files_.ReadFileFrame(i, greyWillDo);
            if (!greyWillDo) files_.EnsureColourFrame();
        }

        // 3. The frame's clock: the values recorded with it (and, replaying
        // as recorded, the positions), else the file's own frame period.
        std::optional<RecordedFrameValues> stored;
        if (recorded) stored = files_.Reader()->RecordedValues(i);
        if (stored) {
            currentFrameTime_ = stored->frameTime;
            fileFrameCounter_ = stored->frameNumber;
            if (!photometry && display_.GetSyncPulseInterval() > 0) frameStrobeBit_ = stored->strobe;
            if (source_.Values().processingMode == ProcessingMode::kBasic ||
                source_.Values().processingMode == ProcessingMode::kCamera ||
                source_.Values().processingMode == ProcessingMode::kStandard)
                recordedFrameIndex_ = stored->frameNumber;
            if (!photometry && files_.ReplayingAsRecorded()) files_.LoadRecordedPositions(*stored);
        } else {
            fileFrameCounter_ = i + 1;
            currentFrameTime_ = static_cast<double>(i) * files_.FramePeriod();
            if (source_.Values().processingMode == ProcessingMode::kBasic) recordedFrameIndex_ = i + 1;
        }
        newFrame = i != files_.LastFrame();

        // 4. The frozen frame shown instead, or the background learned.
        if (display_.IsFrozen() && !ShowFrozenFrame(nullptr)) {
            PresentIfDrawn();
            return;
        }
        if (!photometry && background_.Learning()) {
            background_.LearnBackgroundFrame();
            if (source_.Values().processingMode == ProcessingMode::kCamera ||
                source_.Values().processingMode == ProcessingMode::kStandard)
                PostToMain(engine_message::kBackgroundFrameUsed, 0, channelIndex_);
        }

        // 5. The recording trigger and the recorder's bookkeeping.
        FileFrameRecorderHandOff(i, shown);

        // 6. Tracking (the fibres' measure on a photometry source), or the
        // labels without it. A frame shown again is not recorded again, but a
        // stop asked for meanwhile is carried out: a recording stopped while
        // its file is held on one frame must not stay open with its files.
        if (FileFrameToTrack(i)) {
            files_.SetLastFrame(i);
            if (photometry)
                RunPhotometryStep();
            else
                RunTrackingStep();
            SignalResultReadyIfLast();
        } else if (!photometry && source_.Values().trackingType == TrackingType::kNone) {
            ProcessNoTrackingFrame();
        } else if (ChannelRecorder* recorder = recording_.Recorder()) {
            recorder->StopWriting();
        }
    }

    // 7. The frame shown, then the photometry graphs told of a new frame or
    // the recording verdict.
    PresentIfDrawn();
    if (photometry) {
        if (newFrame && photometry_.HasFibreZone())
            PostToMain(engine_message::kPhotometryGraph, source_.Values().viewSessionsAsRecorded ? 2 : (shown ? 1 : 0),
                       channelIndex_);
    } else {
        UpdateRecordingAllowed(std::max(1, static_cast<int>(files_.FrameRate())));
    }
}

bool ChannelEngine::FileFrameMayStayGrey() const
{
    return !(drawFrame_ && source_.Values().videoViewOpen) && !display_.IsFrozen() && !background_.Learning() &&
           !recording_.InProgress() && files_.GetFilePlayState() != kPlayStopped && files_.ExportFlag() == 0 &&
           tracking_.TracksFromGreyFrame();
}

GreyFrame ChannelEngine::CurrentGreyFrame() const
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    return cameraGreyFrame_ ? cameraGreyFrame_ : files_.CurrentGreyFrame();
}

void ChannelEngine::FileEndOfRecordingStep(int i)
{
    if (files_.TakeEndOfFileRecording()) recording_.ClearRecorderContinueFlag();
    if (files_.GetFilePlayState() == kPlayRecordingFromFile && recording_.RecorderContinueFlag() &&
        i == files_.GetFileFrameCount() - 1)
        files_.SetEndOfFileRecording();
}

bool ChannelEngine::LastFileFrameStillToTrack(int i) const
{
    return i == files_.GetFileFrameCount() - 1 && recording_.Writing() && !recording_.RecorderContinueFlag();
}

// Whether file frame i is tracked, the same on both file paths: always while
// retracking without viewing as recorded; else a new frame or a refresh (the
// request is used up), and the last frame again while the recorder still
// writes it.
bool ChannelEngine::FileFrameToTrack(int i)
{
    if (files_.Retrack() && !source_.Values().viewSessionsAsRecorded) return true;
    const bool track = files_.TakeRefreshRequest() || i != files_.LastFrame();
    return track || LastFileFrameStillToTrack(i);
}

// The recording trigger, the recorder's bookkeeping and the noise measure of
// file frame i, the same on both file paths. The frame-number label shows
// the number the recorder is given.
void ChannelEngine::FileFrameRecorderHandOff(int i, bool shown)
{
    recording_.CheckFileRecordingTrigger(currentFrameTime_, i);
    const auto counter = static_cast<std::uint32_t>(fileFrameCounter_);
    if (recording_.PreparedOrWriting()) {
        recordedFrameIndex_ = CounterDelta(counter, recordingStartCounter_);
        recording_.RecorderFrameBookkeeping(currentFrameTime_ - recordingStartTime_, recordedFrameIndex_);
        labelFileFrameNumber_ = static_cast<std::uint32_t>(recordedFrameIndex_);
    } else {
        recording_.RecorderFrameBookkeeping(currentFrameTime_, counter);
        labelFileFrameNumber_ = counter;
    }
    if (shown && !recording_.Writing() && i != files_.LastFrame()) MeasureImageNoise();
}

}  // namespace brennot
