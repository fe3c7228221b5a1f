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
    // Compared before the assignment below, since afterwards the old mode is gone and a repeated
    // call could not be told from a real change. Going from one full-path mode to another also
    // counts as entering.
    const bool entering = mode != values_.processingMode;
    values_.processingMode = mode;
    if (entering && IsFullPath(mode)) engine_.Tracking().EnableBodyMotion();
}

ProcessingMode EngineSource::GetProcessingMode() const
{
    auto guard = Guard();
    return values_.processingMode;
}

void EngineSource::SetCameraSubMode(int mode)
{
    auto guard = Guard();
    values_.cameraSubMode = mode;
}

int EngineSource::GetCameraSubMode() const
{
    auto guard = Guard();
    return values_.cameraSubMode;
}

// The sub-mode has a single home in cameraSubMode; this is a second name for it and takes the lock
// inside GetCameraSubMode.
int EngineSource::GetProcessingSubMode() const { return GetCameraSubMode(); }

void EngineSource::SetSourceKind(int kind)
{
    auto guard = Guard();
    values_.sourceKind = kind;
    // Runs after the new kind is stored and with the lock still held, so the packet is updated
    // against the kind just set. It runs on each call with a non-camera kind, even if the kind did
    // not change.
    if (kind != kInputCamera) engine_.Outputs().UpdateFramePacketItems();
}

int EngineSource::GetSourceKind() const
{
    auto guard = Guard();
    return values_.sourceKind;
}

bool EngineSource::IsViewSessionsAsRecorded() const
{
    auto guard = Guard();
    return values_.viewSessionsAsRecorded;
}

void EngineSource::SetViewSessionsAsRecorded(bool on)
{
    auto guard = Guard();
    values_.viewSessionsAsRecorded = on;
}

// ---- The camera ----------------------------------------------------------------------

void EngineSource::SetCameraModel(int code)
{
    auto guard = Guard();
    values_.cameraModel = code;
}

int EngineSource::GetCameraModel() const
{
    auto guard = Guard();
    return values_.cameraModel;
}

// Width and height change under one hold of the lock, so a copy taken through Values() cannot pair
// a new width with an old height.
void EngineSource::SetCameraFrameSize(int width, int height)
{
    auto guard = Guard();
    values_.cameraWidth = width;
    values_.cameraHeight = height;
}

void EngineSource::SetCameraRawSize(int width, int height)
{
    auto guard = Guard();
    values_.cameraRawWidth = width;
    values_.cameraRawHeight = height;
}

void EngineSource::SetCameraRawPattern(int pattern)
{
    auto guard = Guard();
    values_.cameraRawPattern = pattern;
}

// ---- Tracking type, rates and clocks ----------------------------------------------------

void EngineSource::SetTrackingType(TrackingType type)
{
    auto guard = Guard();
    values_.trackingType = type;
    // Written for every type, not just the extended one, so that changing to another type also
    // switches the extended mode off.
    engine_.Tracking().MarkerSettings().SetExtendedMarkerMode(type == TrackingType::kExtendedMarkers);
}

TrackingType EngineSource::GetTrackingType() const
{
    auto guard = Guard();
    return values_.trackingType;
}

void EngineSource::ApplyTrackingMode(TrackingType mode)
{
    auto guard = Guard();
    EngineTracking& tracking = engine_.Tracking();
    // Takes the engine lock a second time on this thread, which works only because the lock is
    // recursive. The type is set and the old state dropped before the area is handed to the new
    // tracker's objects.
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
    // Other types have no objects to place, but their tracking state has still been reset and the
    // overlay is still redrawn.
    default: break;
    }
    engine_.Display().PresentOverlayNow();
}

void EngineSource::SetFrameRate(int fps)
{
    auto guard = Guard();
    ChannelEngine& e = engine_;
    // A rate of 0 or less becomes 1, which keeps the frame period 1 / fps finite and positive.
    fps = std::max(fps, 1);
    e.ResetRecordedFrameIndex();
    values_.captureFps = fps;
    values_.trackingFps = fps;
    // Must follow the assignment of trackingFps, from which the frame period is derived. Passing
    // the interval asked for, not the one in use, lets the window shrink again after a low rate
    // had stretched it.
    SetSpeedAveragingInterval(speedIntervalAsked_);
    e.Photometry().Tracker()->ApplyFrameRate(static_cast<double>(fps));
    if (ChannelRecorder* recorder = e.Recording().Recorder()) {
        // The recorder's nominal rate and its rate measurements follow the new rate.
        recorder->SetNominalFrameRate(fps);
        recorder->ResetFrameRateMeasurement();
    }
    // The program clock is shared through the context, so only channel 0 touches it. The clock
    // itself restarts only if source 0 is the first enabled camera; the two flags are cleared
    // either way.
    if (e.GetChannelIndex() == 0) {
        if (context_.firstEnabledCameraSourceIndex.load() == 0) context_.programClock = 0;
        context_.programClockFlag = false;
        context_.programClockFlagPair = 0;
    }
}

// Leaves captureFps alone, so the two rates can differ: SetFrameRate(30) followed by
// SetTrackingFrameRate(10) makes GetFrameRate return 10 and GetCameraFrameRate 30. A later
// SetFrameRate makes them equal again.
void EngineSource::SetTrackingFrameRate(int fps)
{
    auto guard = Guard();
    values_.trackingFps = std::max(fps, 1);
    SetSpeedAveragingInterval(speedIntervalAsked_);
    engine_.Photometry().Tracker()->ApplyFrameRate(static_cast<double>(values_.trackingFps));
}

int EngineSource::GetFrameRate() const
{
    auto guard = Guard();
    return values_.trackingFps;
}

int EngineSource::GetCameraFrameRate() const
{
    auto guard = Guard();
    return values_.captureFps;
}

void EngineSource::SetSpeedAveragingInterval(double seconds)
{
    auto guard = Guard();
    const double period = 1.0 / static_cast<double>(std::max(values_.trackingFps, 1));
    // The interval in use is at least one frame period; a later rate change
    // starts again from the interval asked for, so that 0 stays one period.
    speedIntervalAsked_ = seconds;
    // At 25 fps the period is 0.04 s: 0.1 s asked gives 2.5 periods and a window of 3 frames. 0
    // asked gives an interval of 0.04 s, one period, but the window is still 2 frames, its lower
    // limit.
    values_.speedIntervalSeconds = std::max(seconds, period);
    // The allowance keeps 0.1 s at 30 fps at 3 frames, not 4.
    values_.speedWindowFrames = std::max(2, static_cast<int>(std::ceil(values_.speedIntervalSeconds / period - 1e-9)));
    // The animal gets the window and the period together, as both depend on the rate. Without an
    // animal the results are just kept in values_.
    if (const auto rat = engine_.GetAnimal()) {
        rat->SetSpeedWindow(values_.speedWindowFrames);
        rat->SetFramePeriod(period);
    }
}

double EngineSource::GetSpeedAveragingInterval() const
{
    auto guard = Guard();
    return values_.speedIntervalSeconds;
}

int EngineSource::GetSpeedWindowFrames() const
{
    auto guard = Guard();
    return values_.speedWindowFrames;
}

void EngineSource::SetFirstFramePending()
{
    auto guard = Guard();
    ChannelEngine& e = engine_;
    values_.firstFramePending = true;
    e.RequestFrameClockReset();
}

// Reading and clearing share one hold of the lock, so one mark is handed to one caller only.
// IsFirstFramePending looks without using it up.
bool EngineSource::TakeFirstFramePending()
{
    auto guard = Guard();
    const bool pending = values_.firstFramePending;
    values_.firstFramePending = false;
    return pending;
}

bool EngineSource::IsFirstFramePending() const
{
    auto guard = Guard();
    return values_.firstFramePending;
}

void EngineSource::SetElapsedTime(double seconds)
{
    auto guard = Guard();
    // The time is kept by the engine and not in values_, so a copy from Values() does not carry
    // it.
    engine_.SetCurrentFrameTime(seconds);
}

// ---- Views ---------------------------------------------------------------------------------

void EngineSource::SetVideoViewOpen(bool open)
{
    auto guard = Guard();
    values_.videoViewOpen = open;
}

bool EngineSource::IsVideoViewOpen() const
{
    auto guard = Guard();
    return values_.videoViewOpen;
}

void EngineSource::SetViewWindow(ViewCompositor* window)
{
    // The window is stored before the flag: a reader without the lock that sees the flag set then
    // also sees the window, not the initial null.
    viewWindow_.store(window);
    viewWindowGiven_.store(true);
}

ViewCompositor* EngineSource::ViewWindow() const
{
    // A null window handed over is returned as null; the render window stands in only until the
    // first SetViewWindow call.
    return viewWindowGiven_.load() ? viewWindow_.load() : context_.RenderWindow();
}

bool EngineSource::TakeViewResetFlag()
{
    auto guard = Guard();
    // The flag starts out true, so the first call reports a reset even if SetViewReset was never
    // called. Several requests before a call count as one.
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
    values_.startArmedByInput = armed;
}

bool EngineSource::IsRecordAviFile() const
{
    auto guard = Guard();
    return values_.recordAviFile;
}

bool EngineSource::IsRecordDvtFile() const
{
    auto guard = Guard();
    return values_.recordDvtFile;
}

void EngineSource::SetRecordAviFile(bool on)
{
    auto guard = Guard();
    // Independent of the DVT flag: either, both or neither can be on. Copies already taken through
    // Values() keep the old setting.
    values_.recordAviFile = on;
}

void EngineSource::SetRecordDvtFile(bool on)
{
    auto guard = Guard();
    values_.recordDvtFile = on;
}

void EngineSource::SetCoordsSendMode(int mode)
{
    auto guard = Guard();
    values_.coordsSendMode = mode;
}

int EngineSource::GetCoordsSendMode() const
{
    auto guard = Guard();
    return values_.coordsSendMode;
}

}  // namespace brennot
