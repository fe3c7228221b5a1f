// Values the source slot and the controller set in the channel engine.

#include <algorithm>
#include <cmath>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"
#include "engine/tracking/HZN_TrackingFunctionPhoto.h"

namespace brennot {

void ChannelEngine::SetSourceKind(int kind)
{
    std::lock_guard<ChannelEngine> guard(*this);
    sourceKind_ = kind;
    // Runs after the kind is stored, since the item count reads it.
    if (kind != kInputCamera) outputs_.UpdateFramePacketItems();
}

void ChannelEngine::SetProcessingMode(ProcessingMode mode)
{
    std::lock_guard<ChannelEngine> guard(*this);
    // Compared before the mode is overwritten. Setting the same full-path mode again therefore
    // leaves a motion measure that was switched off as it is.
    const bool entering = mode != processingMode_;
    processingMode_ = mode;
    if (entering && IsFullPath(mode)) tracking_.BodyTracker().motionEnabled = true;
}

void ChannelEngine::SetCameraFrameSize(int width, int height)
{
    cameraWidth_ = width;
    cameraHeight_ = height;
}

void ChannelEngine::SetCameraRawSize(int width, int height)
{
    cameraRawWidth_ = width;
    cameraRawHeight_ = height;
}

void ChannelEngine::SetFrameRate(int fps)
{
    std::lock_guard<ChannelEngine> guard(*this);
    // Zero and negative rates become 1, because the rate is divided by further on.
    fps = std::max(fps, 1);
    recordedFrameIndex_ = 0;
    captureFps_ = fps;
    trackingFps_ = fps;
    // Works out the speed window from trackingFps_, so it has to follow the assignment above. It
    // passes the interval asked for, not the one in use, which an earlier rate may have
    // lengthened.
    SetSpeedAveragingInterval(speedIntervalAsked_);
    photometry_.Tracker().ApplyFrameRate(static_cast<double>(fps));
    if (ChannelRecorder* recorder = recording_.Recorder()) {
        // The recorder's nominal rate and its rate measurements follow the new rate.
        recorder->SetNominalFrameRate(fps);
        recorder->ResetFrameRateMeasurement();
    }
    redrawRequest_ = true;
    if (channelIndex_ == 0) {
        // The clock restarts only if channel 0 is also the first camera in use; its flags are
        // cleared in either case.
        if (context_.firstEnabledCameraSourceIndex.load() == 0) context_.programClock = 0;
        context_.programClockFlag = false;
        context_.programClockFlagPair = 0;
    }
}

// Changes the tracking side alone: the capture rate, the recorder and the program clock stay as
// they are, unlike in SetFrameRate.
void ChannelEngine::SetTrackingFrameRate(int fps)
{
    std::lock_guard<ChannelEngine> guard(*this);
    trackingFps_ = std::max(fps, 1);
    SetSpeedAveragingInterval(speedIntervalAsked_);
    photometry_.Tracker().ApplyFrameRate(static_cast<double>(trackingFps_));
}

void ChannelEngine::SetSpeedAveragingInterval(double seconds)
{
    std::lock_guard<ChannelEngine> guard(*this);
    const double period = 1.0 / static_cast<double>(std::max(trackingFps_, 1));
    // The interval in use is at least one frame period; a later rate change
    // starts again from the interval asked for, so that 0 stays one period.
    speedIntervalAsked_ = seconds;
    // An interval of 0 at 30 fps becomes 1/30 s, which is one period, and the window is then
    // raised to its minimum of 2 frames. An interval of 0.25 s is 7.5 periods and gives 8 frames.
    speedIntervalSeconds_ = std::max(seconds, period);
    // The allowance keeps 0.1 s at 30 fps at 3 frames, not 4.
    speedWindowFrames_ = std::max(2, static_cast<int>(std::ceil(speedIntervalSeconds_ / period - 1e-9)));
    // Without an animal the window stays in the members, from which FitAnimalToFrame passes it on
    // later.
    if (rat_) {
        rat_->SetSpeedWindow(speedWindowFrames_);
        rat_->SetFramePeriod(period);
    }
}

void ChannelEngine::SetFirstFramePending()
{
    firstFramePending_ = true;
    drawClock_.RequestReset();
    slowClock_.RequestReset();
    photometryTickBase_ = -1;
}

// The type is set and the old tracking state cleared before the tracking area is applied to the
// new type's objects. The overlay comes last so that it shows the result.
void ChannelEngine::ApplyTrackingMode(TrackingType mode)
{
    std::lock_guard<ChannelEngine> guard(*this);
    SetTrackingType(mode);
    tracking_.ResetTrackingState();
    switch (mode) {
    case TrackingType::kBody: tracking_.ApplyTrackingAreaToBody(); break;
    case TrackingType::kLed:
        // Moving the LEDs into the area forgets their vectors.
        tracking_.ApplyTrackingAreaToLeds();
        tracking_.UpdateLedColorVectors();
        break;
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers: tracking_.ApplyTrackingAreaToMarkers(); break;
    default: break;
    }
    display_.PresentOverlayNow();
}

void ChannelEngine::SetCameraSubMode(int mode)
{
    std::lock_guard<ChannelEngine> guard(*this);
    cameraSubMode_ = mode;
}

void ChannelEngine::SetViewWindow(ViewCompositor* window)
{
    // The window is stored before the flag, so a reader that sees the flag set also finds the
    // window. Once given, even a null window replaces the context's render window in ViewWindow.
    viewWindow_.store(window);
    viewWindowGiven_.store(true);
}

ViewCompositor* ChannelEngine::ViewWindow() const
{
    return viewWindowGiven_.load() ? viewWindow_.load() : context_.RenderWindow();
}

bool ChannelEngine::TakeViewResetFlag()
{
    // Reading the flag also clears it, so one reset request is reported to one caller only.
    const bool flag = viewReset_;
    viewReset_ = false;
    return flag;
}

}  // namespace brennot
