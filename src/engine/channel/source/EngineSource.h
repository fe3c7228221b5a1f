#pragma once
// The values the source slot and the controller set in a channel engine:
// processing mode and sub-mode, source role and kind, "View Sessions As
// Recorded", the camera's model, sizes and raw pattern, the tracking type,
// the frame rates and the speed interval, the first-frame flag and the
// elapsed time, the view window and the view flags, the start armed by an
// input, the recording's file kinds and the coordinate send mode.

#include <atomic>

#include "engine/channel/EngineConcern.h"
#include "engine/channel/EngineConstants.h"

namespace brennot {

class ViewCompositor;

/// The values of the source concern that the engine's frame path and the
/// other concerns read (`engine.Source().Values()`, under the engine lock).
struct SourceValues {
    ProcessingMode processingMode = ProcessingMode::kNotConfigured;
    int cameraSubMode = 0;
    int sourceKind = kInputNone;
    bool viewSessionsAsRecorded = false;

    int cameraModel = kCameraNone;
    int cameraWidth = 0;  // the size the camera reports for its frames
    int cameraHeight = 0;
    int cameraRawWidth = 0;  // and that of its raw images when it differs
    int cameraRawHeight = 0;
    int cameraRawPattern = 0;

    TrackingType trackingType = TrackingType::kNone;
    int captureFps = 30;
    int trackingFps = 30;
    double speedIntervalSeconds = 0.0;  // in use: at least one frame period
    int speedWindowFrames = 2;
    bool firstFramePending = true;

    bool videoViewOpen = false;

    bool startArmedByInput = false;
    bool recordAviFile = true;
    bool recordDvtFile = false;
    int coordsSendMode = 1;
};

/// The source concern of a ChannelEngine (`engine.Source()`).
///
/// Threading: the operations take the engine lock themselves, except the
/// source role and the view window, which are atomic and readable without
/// it (the camera callbacks and the render thread read them). The engine's
/// frame path and the other concerns read a copy of the values through
/// Values().
class EngineSource : public EngineConcern {
public:
    EngineSource(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
        : EngineConcern(engine, context, lock)
    {
    }

    // ---- The source ---------------------------------------------------------
    /// Entering mode 6 or 7 switches the body tracker's motion measure on;
    /// setting the same mode again leaves it as it is.
    void SetProcessingMode(ProcessingMode mode);
    ProcessingMode GetProcessingMode() const;
    /// The source's processing sub-mode word, set by its slot as the camera
    /// sub-mode. The engine is its only home: the recorder takes what it
    /// needs from the engine when a recording is prepared, and none of its
    /// steps depends on the sub-mode.
    void SetCameraSubMode(int mode);
    int GetCameraSubMode() const;
    int GetProcessingSubMode() const;
    /// Set and read without the engine lock.
    void SetSourceRole(int role) { sourceRole_.store(role); }
    int GetSourceRole() const { return sourceRole_.load(); }
    /// A source that is no live camera any more leaves the frame packet.
    void SetSourceKind(int kind);
    int GetSourceKind() const;
    /// "View Sessions As Recorded": file sources show what was recorded
    /// instead of tracking again (modes 6 and 7).
    bool IsViewSessionsAsRecorded() const;
    void SetViewSessionsAsRecorded(bool on);

    // ---- The camera ---------------------------------------------------------
    void SetCameraModel(int code);
    int GetCameraModel() const;
    /// The size the camera reports for its frames, used by AdaptToCameraFrame.
    void SetCameraFrameSize(int width, int height);
    /// The size of the camera's raw images when it differs from the frame
    /// (the photometry cameras, a camera run at twice the frame size).
    void SetCameraRawSize(int width, int height);
    /// Colour pattern of a GenICam camera's raw images (a RawPattern code).
    void SetCameraRawPattern(int pattern);

    // ---- Tracking type, rates and clocks ------------------------------------
    void SetTrackingType(TrackingType type);
    TrackingType GetTrackingType() const;
    /// The program's tracking mode reaches a behaviour source: its tracker,
    /// the tracking state started again and the tracker's objects given the
    /// tracking area (LEDs with their colour vectors recomputed).
    void ApplyTrackingMode(TrackingType mode);
    /// Both frame rates; clamped to at least 1 frame per second.
    void SetFrameRate(int fps);
    void SetTrackingFrameRate(int fps);
    int GetFrameRate() const;
    int GetCameraFrameRate() const;
    void SetSpeedAveragingInterval(double seconds);
    double GetSpeedAveragingInterval() const;
    int GetSpeedWindowFrames() const;
    /// Marks the next live frame as the first after an open or restart.
    void SetFirstFramePending();
    bool IsFirstFramePending() const;
    void SetElapsedTime(double seconds);

    // ---- Views --------------------------------------------------------------
    void SetVideoViewOpen(bool open);
    bool IsVideoViewOpen() const;
    /// The display window this source's layers are copied into, handed over
    /// by the source when its views are set (null: none). Until the source
    /// hands one over, the program's render window is used. Both without
    /// the engine lock.
    void SetViewWindow(ViewCompositor* window);
    ViewCompositor* ViewWindow() const;
    /// Read and clear the view-reset flag (render thread).
    bool TakeViewResetFlag();
    void SetViewReset();

    // ---- What a recording starts by, writes and sends -----------------------
    void SetStartArmedByInput(bool armed);
    bool IsRecordAviFile() const;
    bool IsRecordDvtFile() const;
    void SetRecordAviFile(bool on);
    void SetRecordDvtFile(bool on);
    void SetCoordsSendMode(int mode);
    int GetCoordsSendMode() const;

    /// A copy of the source's values, read under the engine lock.
    SourceValues Values() const
    {
        auto guard = Guard();
        return values_;
    }
    /// Whether this live frame is the first after an open or restart; the
    /// mark is used up.
    bool TakeFirstFramePending();

private:
    SourceValues values_;
    std::atomic<int> sourceRole_{kRolePlain};  // read by the camera callbacks without the lock
    double speedIntervalAsked_ = 0.0;
    std::atomic<ViewCompositor*> viewWindow_{nullptr};
    std::atomic<bool> viewWindowGiven_{false};
    bool viewReset_ = true;
};

}  // namespace brennot
