#pragma once
// One video source: its engine, its camera and its display name.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "engine/sources/CameraSettingsRecord.h"

namespace brennot {

namespace platform {
class MessagePoster;
}

class CameraBackend;
class CameraDevice;
class CameraList;
class ChannelEngine;
class FrameHandOff;
class ViewCompositor;
class SourceChannels;

/// One of the up to eight video sources. It owns its ChannelEngine and,
/// for a live source, its CameraDevice.
///
/// Threading: every operation runs on the user-interface thread. The input
/// kind is also read by the frame threads (an atomic). Resize and the
/// engine settings are made under the engine lock.
class SourceChannel {
public:
    /// Source slot 1's camera also feeds slot 3 in a photometry rig.
    static constexpr int kVirtualCameraSlot = 3;

    SourceChannel();
    /// Releases the camera, then shuts the engine down. The frame threads
    /// must no longer use this source.
    ~SourceChannel();
    SourceChannel(const SourceChannel&) = delete;
    SourceChannel& operator=(const SourceChannel&) = delete;

    /// Creates and initialises the engine; false when the engine cannot be
    /// made usable.
    bool Init(SourceChannels& owner, int frameWidth, int frameHeight, int index, int displayReduction = 1);

    int GetIndex() const { return index_; }
    ChannelEngine* Engine() const { return engine_.get(); }
    CameraDevice* Camera() const { return camera_.get(); }

    void SetSourceKind(int kind);
    int GetInputKind() const { return inputKind_.load(); }
    void SetSourceRole(int role);
    int GetSourceRole() const;
    bool IsBehaviorSource() const;
    bool IsPhotometrySource() const;

    /// Opens (or re-opens) the source as a live camera and starts its
    /// capture thread and capture. False when the camera cannot be
    /// connected (the source keeps a device without connection).
    bool OpenCamera(CameraBackend& bus, const CameraList& list, FrameHandOff& handOff);
    /// Opens slot 3 as the virtual photometry camera fed by camera 1.
    bool OpenVirtualCamera(const CameraList& list, FrameHandOff& handOff);
    /// Opens the engine's video file (processing mode 7); false when there
    /// is no path or the file cannot be opened.
    bool OpenFileSource();
    /// Back to the default settings. `handOff` (may be null) releases the
    /// barrier of a source not in use.
    void Reset(FrameHandOff* handOff);
    /// A new frame size: the engine rebuilds its frames, keeping its arena,
    /// zones and tracking (scaled with the picture on a camera source when
    /// `scaleDesign` is set). False when the engine refuses the size.
    bool Resize(int frameWidth, int frameHeight, int viewWidth, int viewHeight, bool scaleDesign = false);
    /// After the arena changed: a behaviour source's engine rebuilds its
    /// arena mask and gives its tracker the arena's tracking area.
    void ApplyArenaToTracker();
    /// The source's views were made: stores the main window and the display
    /// window the video view shows, and hands the display window to the
    /// engine. Either may be null.
    void SetWindows(platform::MessagePoster* mainWindow, ViewCompositor* viewWindow);
    /// The views went away: the engine copies into no window any more.
    void ClearWindows();
    bool HasWindows() const { return mainWindow_ != nullptr && viewWindow_ != nullptr; }
    /// A file source sets the engine's rate; a camera source its camera's.
    void ApplyFrameRate(int fps);
    /// The frame rate a settings window or file gives the source: the
    /// engine's rate (a camera's at most its highest), then the camera's
    /// (programmed outside the engine lock), then the recording's.
    void ApplyFrameRateSetting(int fps);
    /// Sets the camera's frame rate (not while recording); for source 0
    /// also the capture time-out. The source that paces the trigger box
    /// (see PacesTriggerBox) programs the box's pulses with the camera's
    /// rate, whether or not it changed.
    void SetChannelFrameRate(int fps, bool applyShutterLimit);
    /// The first camera source (source 0 while none is enabled): the box's
    /// frame triggers run at its camera's rate.
    bool PacesTriggerBox() const;
    void StartCameraCapture(FrameHandOff& handOff);
    void StopCameraCapture();
    /// GPIO pin whose strobe marks every exposure of a recording.
    static constexpr int kRecordingStrobePin = 1;
    /// A behaviour camera's strobe on for a recording, off after it
    /// (capture is stopped and started again around the change). Call
    /// without the engine lock.
    void SetRecordingStrobe(bool on);

    bool HasConnectedCamera() const;
    bool IsVirtualCamera() const;
    bool IsFireflyMvColor() const;
    bool IsFireflyMvMono() const;
    std::string GetName() const { return name_; }
    int GetCameraSerialNumber() const;
    bool IsStartDeferred() const { return startDeferred_; }
    void SetStartDeferred(bool deferred) { startDeferred_ = deferred; }
    int GetViewWidth() const { return viewWidth_; }
    int GetViewHeight() const { return viewHeight_; }
    int GetFrameWidth() const { return frameWidth_; }
    int GetFrameHeight() const { return frameHeight_; }
    void SetCameraSettings(std::optional<CameraSettingsRecord> settings) { cameraSettings_ = settings; }
    int GetSyncPulseInterval() const;
    void SetSyncPulseEveryNthFrame(int n);

private:
    void UpdateViewSize();
    /// The settings readers' camera record, when there is one, with its rate.
    void ApplyCameraSettings(const CameraList& list);
    void PrepareEngineForCamera();
    /// The box's pulses at `fps` when this source paces it and it is open.
    void PaceTriggerBox(int fps);

    SourceChannels* owner_ = nullptr;
    int index_ = 0;
    platform::MessagePoster* mainWindow_ = nullptr;
    ViewCompositor* viewWindow_ = nullptr;
    std::unique_ptr<CameraDevice> camera_;
    std::optional<CameraSettingsRecord> cameraSettings_;
    std::atomic<int> inputKind_{-1};
    int displayReduction_ = 1;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    std::string name_;
    std::unique_ptr<ChannelEngine> engine_;
    bool startDeferred_ = true;
};

}  // namespace brennot
