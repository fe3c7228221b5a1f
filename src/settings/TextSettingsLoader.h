#pragma once
// Loading a text settings file into the running sources: the file is read
// whole, its first lines are checked, then a check-only pass reads every
// section without changing anything; only a file that passes is applied.
// A damaged file is refused with a message and the set-up stays as it was.
//
// Threading: user-interface thread (see SettingsTextReader).

#include <filesystem>
#include <string>
#include <vector>

#include "engine/frames/TrackingType.h"
#include "settings/SettingsContext.h"

namespace brennot::settings {

enum class FrameSizeCheck { kNone, kExact, kScaled, kDefault };

struct TextLoadOptions {
    FrameSizeCheck frameSize = FrameSizeCheck::kNone;
    /// Only check the file; nothing is applied.
    bool checkOnly = false;
};

struct TextLoadResult {
    bool ok = false;
    std::string message;             // why the file was refused
    std::vector<std::string> notes;  // what was passed over
    int sourcesRead = 0;
    TrackingType trackingType = TrackingType::kNone;
    int frameSizeResult = 0;  // 0 acceptable, 1 none stored, 2 different
    /// The frame size the file keeps (with a frame-size check).
    int storedWidth = 640;
    int storedHeight = 480;
};

/// Files larger than this are not settings files.
inline constexpr std::size_t kMaxTextSettingsBytes = 16u << 20;

TextLoadResult LoadTextSettings(const std::string& text, const SettingsContext& context,
                                const TextLoadOptions& options = {});
TextLoadResult LoadTextSettingsFile(const std::filesystem::path& path, const SettingsContext& context,
                                    const TextLoadOptions& options = {});

}  // namespace brennot::settings
