#pragma once
// The table of all video sources and the questions asked about all of them.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/channel/EngineContext.h"
#include "platform/BinaryIO.h"

namespace brennot {

class ChannelEngine;
class SourceChannel;

/// Video configurations (HZN_VIDEO_SRC_CONFIG): live cameras or video files;
/// any other value means no sources are active.
enum VideoSourceConfig : int { kVideoConfigNone = 0, kVideoConfigCameras = 1, kVideoConfigFiles = 2 };

/// Capture gates: a set gate keeps the source's camera callback from
/// filling its record and its capture thread from calling the engine.
enum CaptureGate : int {
    kGateSettings = 0,
    kGateReset = 1,
    kGateReconfigure = 2,
    kGateShutdown = 3,
    kGateModeSwitch = 4,  ///< the source's input is being switched
};
inline constexpr int kCaptureGateCount = 5;

/// Display name of a source type: 0 "Behavioral Source", 1 "465nm Source",
/// 2 "560nm Source", 3 "410nm Source", otherwise empty.
std::string SourceTypeName(int type);

/// Writes a list of video configurations: the element count, then each
/// element, as 4-byte integers.
void WriteVideoSourceConfigList(platform::ByteWriter& out, const std::vector<int>& configs);
/// Reads such a list; false (and the list unchanged) when it is truncated.
bool ReadVideoSourceConfigList(platform::ByteReader& in, std::vector<int>* configs);

/// The up to eight sources with the settings they share: how many there
/// are, cameras or files, which slots are enabled in each configuration,
/// the capture gates, the capture time-out and the playback frame number.
///
/// Threading: the slots are created and destroyed on the user-interface
/// thread while no frame thread runs (see FrameHandOff). Flags, counts,
/// gates, the time-out and the playback frame number are atomics written by
/// one party and read by the frame threads without a lock. The queries read
/// single engine values without the engine lock.
class SourceChannels {
public:
    static constexpr int kSlots = kMaxSources;
    static constexpr int kInitialCameraWaitMs = 5000;

    /// Gives the context the video reader as its file factory when it has none.
    explicit SourceChannels(EngineContext& context);
    /// Destroys every source (the frame threads must have stopped).
    ~SourceChannels();
    SourceChannels(const SourceChannels&) = delete;
    SourceChannels& operator=(const SourceChannels&) = delete;

    EngineContext& Context() { return context_; }

    /// Creates and initialises the source of slot `index`; null when it
    /// cannot be initialised (an existing source is kept).
    SourceChannel* CreateSource(int index, int frameWidth, int frameHeight);
    void DestroySource(int index);
    void DestroyAll();
    SourceChannel* Slot(int index) const;

    // Shared settings.
    void SetSourceCount(int count);
    int SourceCount() const { return sourceCount_.load(); }
    void SetVideoConfiguration(int config) { videoConfig_ = config; }
    int VideoConfiguration() const { return videoConfig_.load(); }
    void SetCameraEnabled(int index, bool enabled);
    void SetFileEnabled(int index, bool enabled);
    bool IsCameraEnabled(int index) const;
    bool IsFileEnabled(int index) const;
    int EnabledCameraCount() const { return enabledCameraCount_.load(); }
    int EnabledFileCount() const { return enabledFileCount_.load(); }
    void SetCameraLimit(int limit) { cameraLimit_ = limit; }
    int CameraLimit() const { return cameraLimit_.load(); }
    /// First and last active source; also tells the engines which source
    /// closes each processing cycle.
    void SetActiveSources(int first, int last);
    int FirstActiveSource() const { return firstActive_.load(); }
    int LastActiveSource() const { return lastActive_.load(); }
    /// Time-out of the capture threads (milliseconds).
    int CameraWaitTimeoutMs() const { return cameraWaitMs_.load(); }
    /// min(24000 / fps, 3000) ms, the rate clamped to at least 1.
    void SetCameraWaitTimeoutForRate(int fps);
    void SetPlaybackFrameNumber(int frame) { playbackFrame_ = frame; }
    int PlaybackFrameNumber() const { return playbackFrame_.load(); }

    // Capture gates.
    void SetGate(int gate, int index, bool set);
    bool IsGateSet(int gate, int index) const;
    bool AnyGateSet(int index) const;
    void ShutDownCaptureGates();
    bool AnyCaptureShutdownGate() const;

    // Queries over all sources.
    bool IsSourceEnabled(int index) const;
    bool AllFileSourcesOpen() const;
    bool AllFileSourcesAtPlaybackFrame() const;
    bool AllFileSourcesEnded() const;
    bool SomeFileSourcesEnded() const;
    bool AllFileSourcesStopped() const;
    bool AllEnabledSourcesStartDeferred() const;
    bool AllPhotometryChannelsPresent() const;
    bool NoBehaviorRecorderBusy() const;
    bool AnyFileSourceAtEnd() const;
    bool AnySourceRecordsFiles() const;
    bool AnyFileSourceWithoutRecordedData() const;
    bool AnyFileSourceOpen() const;
    bool AnyFileSourceAtPlaybackFrame() const;
    bool AnyFileSourceBeyondPlaybackFrame() const;
    bool NoFileSourceOpen() const;
    bool NoSourceCreated() const;
    int FirstOpenFileSourceIndex() const;
    int LastOpenFileSourceIndex() const;
    int FindOpenFileSource() const;
    int FirstLoadedFileSourceIndex() const;
    int FirstCameraSourceIndex() const;
    int FirstFileSourceIndex() const;
    int FirstEnabledSourceIndex() const;
    int LastCameraSourceIndex() const;
    int LastFileSourceIndex() const;
    int CountEnabledFileSources();
    int CountEnabledSources();
    int EnabledSourceCount() const;
    int PhotometrySourceCount() const;
    int MaxFileFrameCount() const;
    int FirstSourceEventCount() const;
    bool AnySourceHasEvents() const;
    bool IsRetrackingFiles() const;
    bool IsPhotometrySourceAt(int index) const;
    bool IsBehaviorSourceAt(int index) const;
    bool IsPhotometryRoleAt(int index) const;
    bool SourceSupportsTracking(int index) const;
    /// Whether the recording folder of the first enabled source exists;
    /// `folderOf` gives a source's recording folder.
    bool FirstSourceFolderExists(const std::function<std::string(int)>& folderOf) const;
    /// Camera configuration with cameras: the first camera-enabled slot,
    /// when it is a behaviour source, recounts the coordinates sent to the
    /// recording system.
    void UpdateSentCoordinateCount();
    /// The first enabled source's recorder checks its recording volume;
    /// false when no source is enabled or the volume cannot be queried.
    bool FirstSourceCheckRecordingVolume() const;
    /// The bytes the first enabled source can record (above the reserve and
    /// within a small volume's cap); 0 when no source is enabled. While that
    /// source records, the space it measured last (its start figure stays).
    std::uint64_t FirstSourceRecordableSpace() const;

private:
    ChannelEngine* FirstEnabledEngine() const;
    bool Present(int index) const;
    bool Open(int index) const;
    int CurrentFrame(int index) const;
    int FrameCount(int index) const;
    int RoleAt(int index) const;

    EngineContext& context_;
    std::array<std::unique_ptr<SourceChannel>, kSlots> slots_;
    std::atomic<int> sourceCount_{kSlots};
    std::atomic<int> videoConfig_{kVideoConfigNone};
    std::array<std::atomic<bool>, kSlots> cameraEnabled_{};
    std::array<std::atomic<bool>, kSlots> fileEnabled_{};
    std::atomic<int> enabledCameraCount_{0};
    std::atomic<int> enabledFileCount_{0};
    std::atomic<int> cameraLimit_{0};
    std::atomic<int> firstActive_{-1};
    std::atomic<int> lastActive_{-1};
    std::atomic<int> cameraWaitMs_{kInitialCameraWaitMs};
    std::atomic<int> playbackFrame_{0};
    std::array<std::array<std::atomic<bool>, kSlots>, kCaptureGateCount> gates_{};
};

}  // namespace brennot
