/*
 * Turns the text values of a key-value store into the frame's persistent state and writes that
 * state back under the same keys. Restoring reads each value through a small helper that supplies
 * a fallback, then fits it to the limits of the running machine, so the result can differ from
 * what was stored. Saving uses the words and digits that restoring recognises, and the two must
 * change together. A store held in memory offers the same reading and writing by name.
 */
#include "app/frame/FrameState.h"

#include <algorithm>
#include <charconv>

#include "engine/sources/SourceChannels.h"

namespace brennot::frame {

namespace fs = std::filesystem;
namespace key = frame_state_key;

namespace {

/// The whole text as an integer, nothing when it is not one.
std::optional<int> ParseInt(const std::optional<std::string>& text)
{
    // Only blanks are trimmed. "12a" fails because parsing stops before the end, and a number too
    // large for int fails through the error code, so neither yields a partial value.
    if (!text) return std::nullopt;
    const char* first = text->data();
    const char* last = first + text->size();
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    int value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

int IntOr(const FrameStateStore& store, const char* name, int fallback)
{
    // A missing value and an unreadable one both give the fallback.
    return ParseInt(store.Value(name)).value_or(fallback);
}

std::string TextOr(const FrameStateStore& store, const char* name, const std::string& fallback)
{
    // The fallback stands in only for a missing value; a stored empty text is returned as it is.
    return store.Value(name).value_or(fallback);
}

}  // namespace

int ImageKernelThreads(int cores) { return std::clamp(cores, 1, 6); }

fs::path DefaultDataFolder(const fs::path& home)
{
    // Without a home folder the path is relative to the working directory.
    fs::path folder = (home.empty() ? fs::path(".") : home) / "VantorData";
    std::error_code ec;
    // The error code keeps a failed creation from throwing; the path is returned either way.
    fs::create_directories(folder, ec);
    // The folder ends in a separator: file names are appended to it.
    return folder / "";
}

fs::path RestoredFolder(const std::string& stored, const fs::path& home)
{
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no directory and leads to the
    // default folder.
    if (!stored.empty() && fs::is_directory(stored, ec)) {
        fs::path folder(stored);
        // A path that already ends in a separator has no file name and stays unchanged, so no
        // second separator is added.
        return folder.has_filename() ? folder / "" : folder;
    }
    return DefaultDataFolder(home);
}

// Character i stands for slot i, and anything but '0' means in use. Slots beyond the limit or the
// text stay off: "1011" with limit 2 sets slot 0 only and returns 1.
int RestoreInUseFlags(const std::string& stored, int limit, std::array<bool, 8>& flags)
{
    flags.fill(false);
    const int slots = std::clamp(limit, 0, static_cast<int>(flags.size()));
    int count = 0;
    for (int i = 0; i < slots && i < static_cast<int>(stored.size()); ++i) {
        flags[static_cast<std::size_t>(i)] = stored[static_cast<std::size_t>(i)] != '0';
        if (flags[static_cast<std::size_t>(i)]) ++count;
    }
    return count;
}

std::string InUseText(const std::array<bool, 8>& flags)
{
    // One character is written per slot, so slots 0 and 2 give "10100000".
    std::string text;
    for (bool f : flags) text += f ? '1' : '0';
    return text;
}

PersistentFrameState RestoreFrameState(const FrameStateStore& store, const FrameStateLimits& limits)
{
    PersistentFrameState s;
    // The fallback "File" matches neither word below, so a store without this value yields no
    // configuration rather than files.
    const std::string config = TextOr(store, key::kVideoConfig, "File");
    s.videoConfig = config == "Cameras" ? kVideoConfigCameras
                    : config == "Files" ? kVideoConfigFiles
                                        : kVideoConfigNone;

    // At or above the processor count (the default too) the loops take at
    // most six threads; a smaller count is the user's and stays. A count
    // below one is no count.
    const int processors = std::max(1, limits.processors);
    int threads = IntOr(store, key::kImageThreads, processors);
    // With 8 processors a stored 4 stays, while 0, 8 or a missing value becomes 6.
    if (threads < 1 || threads >= processors) threads = ImageKernelThreads(processors);
    s.imageThreads = threads;

    // The cameras in use are limited by the cameras found; the count is the
    // number of slots in use.
    int cameraLimit = limits.sourceCount;
    // A count of zero cameras found sets no limit, so the stored flags then survive up to the
    // source count.
    if (limits.camerasFound > 0) cameraLimit = std::min(cameraLimit, limits.camerasFound);
    s.camerasInUseCount = RestoreInUseFlags(TextOr(store, key::kCamerasInUse, ""), cameraLimit, s.camerasInUse);
    s.filesInUseCount = RestoreInUseFlags(TextOr(store, key::kFilesInUse, ""), limits.sourceCount, s.filesInUse);

    s.equipment = TextOr(store, key::kEquipment, "Vantor Ruvo");
    s.dataFolder = RestoredFolder(TextOr(store, key::kDataFolder, ""), limits.home);
    s.videoFileFolder = RestoredFolder(TextOr(store, key::kVideoFileFolder, ""), limits.home);
    s.shrunk = TextOr(store, key::kShrunk, "Normal") == "Shrinked";
    s.largeIconsWhileShrunk = TextOr(store, key::kShrunkIcons, "Large") == "Large";

    int cameras = IntOr(store, key::kNewExperimentCameras, 1);
    // The inner maximum keeps the upper bound at least 1, since std::clamp requires bounds in
    // order.
    cameras = std::clamp(cameras, 1, std::max(1, limits.sourceCount));
    if (limits.photometryMode) cameras = 1;
    s.newExperimentCameras = cameras;

    s.sessionCommentDialog = IntOr(store, key::kSessionComment, 0) != 0;
    const int mode = IntOr(store, key::kSessionMode, 1);
    // A missing or unreadable mode becomes 1 through the fallback, but a readable number other
    // than 1 or 2 becomes 0.
    s.defaultSessionMode = mode == 1 || mode == 2 ? mode : 0;
    s.offerConversion = IntOr(store, key::kOfferConversion, 1) != 0;
    s.currentExperiment = TextOr(store, key::kCurrentExperiment, "");
    s.currentOverlay = std::max(0, IntOr(store, key::kCurrentOverlay, 0));
    return s;
}

bool SaveFrameState(const PersistentFrameState& s, FrameStateStore& store)
{
    // The third text is neither of the words that restoring looks for, so it reads back as no
    // configuration.
    const char* config = s.videoConfig == kVideoConfigCameras ? "Cameras"
                         : s.videoConfig == kVideoConfigFiles ? "Files"
                                                              : "No Video Config";
    store.SetValue(key::kVideoConfig, config);
    store.SetValue(key::kImageThreads, std::to_string(s.imageThreads));
    store.SetValue(key::kCamerasInUse, InUseText(s.camerasInUse));
    store.SetValue(key::kFilesInUse, InUseText(s.filesInUse));
    store.SetValue(key::kEquipment, s.equipment);
    store.SetValue(key::kDataFolder, s.dataFolder.string());
    store.SetValue(key::kVideoFileFolder, s.videoFileFolder.string());
    store.SetValue(key::kShrunk, s.shrunk ? "Shrinked" : "Normal");
    store.SetValue(key::kShrunkIcons, s.largeIconsWhileShrunk ? "Large" : "Small");
    store.SetValue(key::kNewExperimentCameras, std::to_string(s.newExperimentCameras));
    store.SetValue(key::kSessionComment, s.sessionCommentDialog ? "1" : "0");
    const int mode = s.defaultSessionMode == 1 || s.defaultSessionMode == 2 ? s.defaultSessionMode : 0;
    store.SetValue(key::kSessionMode, std::to_string(mode));
    store.SetValue(key::kOfferConversion, s.offerConversion ? "1" : "0");
    store.SetValue(key::kCurrentExperiment, s.currentExperiment);
    store.SetValue(key::kCurrentOverlay, std::to_string(std::max(0, s.currentOverlay)));
    // The result is that of the flush alone.
    return store.Flush();
}

std::optional<std::string> MemoryFrameStateStore::Value(const std::string& name) const
{
    for (const auto& [k, v] : values_)
        if (k == name) return v;
    return std::nullopt;
}

void MemoryFrameStateStore::SetValue(const std::string& name, const std::string& value)
{
    // Replacing an existing entry keeps each name unique, which lets the lookup stop at its first
    // match.
    for (auto& [k, v] : values_)
        if (k == name) {
            v = value;
            return;
        }
    values_.emplace_back(name, value);
}

}  // namespace brennot::frame
