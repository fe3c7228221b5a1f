// The values the source slot and the controller set in a channel engine.

#include "engine/channel/source/EngineSource.h"

#include <algorithm>
#include <cmath>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"
#include "engine/tracking/HZN_TrackingFunctionPhoto.h"

namespace brennot {

// ---- The source ------------------------------------------------------------------

void EngineSource::SetProcessingMode(ProcessingMode mode)
{
    auto guard = Guard();
    const bool entering = mode != processingMode_;
    processingMode_ = mode;
    if (entering && IsFullPath(mode)) engine_.Tracking().BodyTracker().motionEnabled = true;
}

ProcessingMode EngineSource::GetProcessingMode() const
{
    auto guard = Guard();
    return processingMode_;
}

void EngineSource::SetCameraSubMode(int mode)
{
    auto guard = Guard();
    cameraSubMode_ = mode;
}

int EngineSource::GetCameraSubMode() const
{
    auto guard = Guard();
    return cameraSubMode_;
}

int EngineSource::GetProcessingSubMode() const { return GetCameraSubMode(); }

void EngineSource::SetSourceKind(int kind)
{
    auto guard = Guard();
    sourceKind_ = kind;
    if (kind != kInputCamera) engine_.Outputs().UpdateFramePacketItems();
}

int EngineSource::GetSourceKind() const
{
    auto guard = Guard();
    return sourceKind_;
}

bool EngineSource::IsViewSessionsAsRecorded() const
{
    auto guard = Guard();
    return viewSessionsAsRecorded_;
}

void EngineSource::SetViewSessionsAsRecorded(bool on)
{
    auto guard = Guard();
    viewSessionsAsRecorded_ = on;
}

// ---- The camera ----------------------------------------------------------------------

void EngineSource::SetCameraModel(int code)
{
    auto guard = Guard();
    cameraModel_ = code;
}

int EngineSource::GetCameraModel() const
{
    auto guard = Guard();
    return cameraModel_;
}

void EngineSource::SetCameraFrameSize(int width, int height)
{
    auto guard = Guard();
    cameraWidth_ = width;
    cameraHeight_ = height;
}

void EngineSource::SetCameraRawSize(int width, int height)
{
    auto guard = Guard();
    cameraRawWidth_ = width;
    cameraRawHeight_ = height;
}

void EngineSource::SetCameraRawPattern(int pattern)
{
    auto guard = Guard();
    cameraRawPattern_ = pattern;
}

// ---- Tracking type, rates and clocks ----------------------------------------------------

void EngineSource::SetTrackingType(TrackingType type)
{
    auto guard = Guard();
    trackingType_ = type;
    engine_.Tracking().SetExtendedMarkerMode(type == TrackingType::kExtendedMarkers);
}

TrackingType EngineSource::GetTrackingType() const
{
    auto guard = Guard();
    return trackingType_;
}

void EngineSource::ApplyTrackingMode(TrackingType mode)
{
    auto guard = Guard();
    EngineTracking& tracking = engine_.Tracking();
    SetTrackingType(mode);
    tracking.ResetTrackingState();
    switch (mode) {
    case TrackingType::kBody: tracking.ApplyTrackingAreaToBody(); break;
    case TrackingType::kLed:
        // Moving the LEDs into the area forgets their vectors.
        tracking.ApplyTrackingAreaToLeds();
        tracking.UpdateLedColorVectors();
        break;
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers: tracking.ApplyTrackingAreaToMarkers(); break;
    default: break;
    }
    engine_.Display().PresentOverlayNow();
}

void EngineSource::SetFrameRate(int fps)
{
    auto guard = Guard();
    ChannelEngine& e = engine_;
    fps = std::max(fps, 1);
    e.recordedFrameIndex_ = 0;
    captureFps_ = fps;
    trackingFps_ = fps;
    SetSpeedAveragingInterval(speedIntervalAsked_);
    e.Photometry().Tracker().ApplyFrameRate(static_cast<double>(fps));
    if (ChannelRecorder* recorder = e.Recording().Recorder()) {
        // The recorder's nominal rate and its rate measurements follow the new rate.
        recorder->SetNominalFrameRate(fps);
        recorder->ResetFrameRateMeasurement();
    }
    if (e.GetChannelIndex() == 0) {
        if (context_.firstEnabledCameraSourceIndex.load() == 0) context_.programClock = 0;
        context_.programClockFlag = false;
        context_.programClockFlagPair = 0;
    }
}

void EngineSource::SetTrackingFrameRate(int fps)
{
    auto guard = Guard();
    trackingFps_ = std::max(fps, 1);
    SetSpeedAveragingInterval(speedIntervalAsked_);
    engine_.Photometry().Tracker().ApplyFrameRate(static_cast<double>(trackingFps_));
}

int EngineSource::GetFrameRate() const
{
    auto guard = Guard();
    return trackingFps_;
}

int EngineSource::GetCameraFrameRate() const
{
    auto guard = Guard();
    return captureFps_;
}

void EngineSource::SetSpeedAveragingInterval(double seconds)
{
    auto guard = Guard();
    const double period = 1.0 / static_cast<double>(std::max(trackingFps_, 1));
    // The interval in use is at least one frame period; a later rate change
    // starts again from the interval asked for, so that 0 stays one period.
    speedIntervalAsked_ = seconds;
    speedIntervalSeconds_ = std::max(seconds, period);
    // The allowance keeps 0.1 s at 30 fps at 3 frames, not 4.
    speedWindowFrames_ = std::max(2, static_cast<int>(std::ceil(speedIntervalSeconds_ / period - 1e-9)));
    if (HZN_OneRat* rat = engine_.GetAnimal()) {
        rat->SetSpeedWindow(speedWindowFrames_);
        rat->SetFramePeriod(period);
    }
}

double EngineSource::GetSpeedAveragingInterval() const
{
    auto guard = Guard();
    return speedIntervalSeconds_;
}

int EngineSource::GetSpeedWindowFrames() const
{
    auto guard = Guard();
    return speedWindowFrames_;
}

void EngineSource::SetFirstFramePending()
{
    auto guard = Guard();
    ChannelEngine& e = engine_;
    firstFramePending_ = true;
    e.drawClock_.RequestReset();
    e.slowClock_.RequestReset();
    e.photometryTickBase_ = -1;
}

bool EngineSource::IsFirstFramePending() const
{
    auto guard = Guard();
    return firstFramePending_;
}

void EngineSource::SetElapsedTime(double seconds)
{
    auto guard = Guard();
    engine_.currentFrameTime_ = seconds;
}

// ---- Views ---------------------------------------------------------------------------------

void EngineSource::SetVideoViewOpen(bool open)
{
    auto guard = Guard();
    videoViewOpen_ = open;
}

bool EngineSource::IsVideoViewOpen() const
{
    auto guard = Guard();
    return videoViewOpen_;
}

void EngineSource::SetViewWindow(ViewCompositor* window)
{
    viewWindow_.store(window);
    viewWindowGiven_.store(true);
}

ViewCompositor* EngineSource::ViewWindow() const
{
    return viewWindowGiven_.load() ? viewWindow_.load() : context_.RenderWindow();
}

bool EngineSource::TakeViewResetFlag()
{
    auto guard = Guard();
    const bool flag = viewReset_;
    viewReset_ = false;
    return flag;
}

void EngineSource::SetViewReset()
{
    auto guard = Guard();
    viewReset_ = true;
}

// ---- What a recording writes and sends ----------------------------------------------------

void EngineSource::SetStartArmedByInput(bool armed)
{
    auto guard = Guard();
    startArmedByInput_ = armed;
}

bool EngineSource::IsRecordAviFile() const
{
    auto guard = Guard();
    return recordAviFile_;
}

bool EngineSource::IsRecordDvtFile() const
{
    auto guard = Guard();
    return recordDvtFile_;
}

void EngineSource::SetRecordAviFile(bool on)
{
    auto guard = Guard();
    recordAviFile_ = on;
}

void EngineSource::SetRecordDvtFile(bool on)
{
    auto guard = Guard();
    recordDvtFile_ = on;
}

void EngineSource::SetCoordsSendMode(int mode)
{
    auto guard = Guard();
    coordsSendMode_ = mode;
}

int EngineSource::GetCoordsSendMode() const
{
    auto guard = Guard();
    return coordsSendMode_;
}

}  // namespace brennot
