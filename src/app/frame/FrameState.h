#pragma once
// The main frame's state kept across runs: the video configuration, the
// thread count of the parallel image loops, the sources in use, the
// external equipment choice, the data and video-file folders, the shrunk
// window, the new-experiment camera count, two experiment options and the
// default session mode. Saved when the main window closes, restored once
// while the frame is constructed (after the cameras were enumerated, before
// the trigger box is identified and the sources exist).
//
// The values live in a key/value store (the window keeps it in an INI file
// beside its layout files); the restore rules here make any stored text a
// usable value: a missing, damaged or out-of-range item takes its default.
//
// Threading: user-interface thread only.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brennot::frame {

/// min(cores, 6): the thread count of the parallel image kernels.
int ImageKernelThreads(int cores);

/// Where the frame state is kept: one value text per key.
class FrameStateStore {
public:
    virtual ~FrameStateStore() = default;
    /// The stored text, nothing when the key is absent.
    virtual std::optional<std::string> Value(const std::string& key) const = 0;
    virtual void SetValue(const std::string& key, const std::string& value) = 0;
    /// Writes what was set to its medium; false when that failed.
    virtual bool Flush() { return true; }
};

/// The folder of this program's data under `home`: home/VantorData/,
/// created when it does not exist. The experiments live in it, and the
/// dialog that opens video files starts there until a file was chosen.
std::filesystem::path DefaultDataFolder(const std::filesystem::path& home);

/// A stored folder when it names an existing folder, else the default
/// folder under `home` (created).
std::filesystem::path RestoredFolder(const std::string& stored, const std::filesystem::path& home);

/// The sources in use as stored: eight "0"/"1" characters, one per slot. All
/// eight slots are read (a shorter text leaves the rest unused); a slot past
/// `limit` is not in use. Returns the number of slots in use.
int RestoreInUseFlags(const std::string& stored, int limit, std::array<bool, 8>& flags);
/// The eight "0"/"1" characters of the flags.
std::string InUseText(const std::array<bool, 8>& flags);

struct PersistentFrameState {
    /// kVideoConfigNone, kVideoConfigCameras or kVideoConfigFiles.
    int videoConfig = 0;
    int imageThreads = 1;
    std::array<bool, 8> camerasInUse{};
    std::array<bool, 8> filesInUse{};
    int camerasInUseCount = 0;
    int filesInUseCount = 0;
    /// The external equipment as chosen (the identification applies it).
    std::string equipment = "Vantor Ruvo";
    std::filesystem::path dataFolder;
    std::filesystem::path videoFileFolder;
    bool shrunk = false;
    /// The tool bars' icon size to return to when the window is expanded.
    bool largeIconsWhileShrunk = true;
    int newExperimentCameras = 1;
    /// Ask for a session comment before recording even without session variables.
    bool sessionCommentDialog = false;
    /// 0 view sessions as recorded, 1 analyse session data, 2 add new sessions.
    int defaultSessionMode = 1;
    /// Offer to convert experiments of the older layout when the list is read.
    bool offerConversion = true;
    /// The experiment current at the last exit (its folder name under the
    /// data folder, empty for none) and its current overlay.
    std::string currentExperiment;
    int currentOverlay = 0;
};

/// What the restore rules depend on.
struct FrameStateLimits {
    int processors = 1;
    int sourceCount = 8;
    /// Camera entries found at start-up (above 0 they limit the cameras in use).
    int camerasFound = 0;
    bool photometryMode = false;
    /// The folder the default data folder goes under.
    std::filesystem::path home;
};

/// Reads the items in their order, each absent or unusable one taking its default.
PersistentFrameState RestoreFrameState(const FrameStateStore& store, const FrameStateLimits& limits);
/// Writes every item in the same order and flushes the store.
bool SaveFrameState(const PersistentFrameState& state, FrameStateStore& store);

/// The store's key names, in the order the items are restored and saved.
namespace frame_state_key {
inline constexpr const char* kVideoConfig = "Frame/VideoConfiguration";
inline constexpr const char* kImageThreads = "Frame/ImageThreads";
inline constexpr const char* kCamerasInUse = "Frame/CamerasInUse";
inline constexpr const char* kFilesInUse = "Frame/FilesInUse";
inline constexpr const char* kEquipment = "Frame/ExternalEquipment";
inline constexpr const char* kDataFolder = "Frame/DataFolder";
inline constexpr const char* kVideoFileFolder = "Frame/VideoFileFolder";
inline constexpr const char* kShrunk = "Frame/Window";
inline constexpr const char* kShrunkIcons = "Frame/IconsWhileShrunk";
inline constexpr const char* kNewExperimentCameras = "Frame/NewExperimentCameras";
inline constexpr const char* kSessionComment = "Frame/SessionCommentDialog";
inline constexpr const char* kSessionMode = "Frame/DefaultSessionMode";
inline constexpr const char* kOfferConversion = "Frame/OfferConversion";
inline constexpr const char* kCurrentExperiment = "Frame/CurrentExperiment";
inline constexpr const char* kCurrentOverlay = "Frame/CurrentOverlay";
}  // namespace frame_state_key

/// The frame state in memory (tests, and a program run without a store).
class MemoryFrameStateStore : public FrameStateStore {
public:
    std::optional<std::string> Value(const std::string& key) const override;
    void SetValue(const std::string& key, const std::string& value) override;

private:
    std::vector<std::pair<std::string, std::string>> values_;
};

}  // namespace brennot::frame
