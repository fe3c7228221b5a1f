/*
 * Decides which names may become files in the recording folder, and fills in the record of which
 * objects are tracked. recordingPath joins folder and name only once isSafeRecordingName accepts
 * the name. serverFileNameRefusal is stricter, answers with a reason, and puts a name built from
 * the base through that same check. The Body, Leds and Markers builders keep activeCount equal to
 * the number of set flags, which ValuesPerFrame relies on.
 */
#include "engine/recorder/RecordingFiles.h"

#include <algorithm>
#include <cstring>

namespace brennot {

bool isSafeRecordingName(std::string_view name)
{
    if (name.empty() || name.size() > 255) return false;
    if (name == ".") return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // One plain file name: no separators, no control characters (a
        // line break or an escape would end up in the log and the folder).
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

std::string serverFileNameRefusal(std::string_view name)
{
    if (name.empty()) return "the name is empty";
    if (name.size() > kMaxServerFileNameLength) return "the name is too long";
    if (name == "." || name == "..") return "the name is a folder";
    if (name[0] == '.' || name[0] == ' ') return "the name begins with a dot or a blank";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\') return "the name holds a folder separator";
        if (u < 0x20 || u >= 0x7F) return "the name holds a character that is not printable ASCII";
        // strchr also matches the NUL that ends its list, but a NUL in the name was already
        // refused above as a control character.
        if (std::strchr("<>:\"|?*", c) != nullptr) return "the name holds a character file names cannot carry";
    }
    if (name.find("..") != std::string_view::npos) return "the name holds \"..\"";
    // The final names: the base with a camera number and an extension.
    const std::string_view base = name.substr(0, std::min(name.rfind('.'), name.size()));
    // Without a dot, rfind gives npos and min makes the base the whole name. "trial.avi" is tried
    // as "trial_8.AVI"; 200 bytes without a dot give 206, within the 255 allowed.
    if (!isSafeRecordingName(std::string(base) + "_8.AVI")) return "the name gives no plain file name";
    return {};
}

std::optional<std::filesystem::path> recordingPath(const std::filesystem::path& folder, std::string_view name)
{
    // With an empty folder the bare name would resolve against the working directory.
    if (!isSafeRecordingName(name) || folder.empty()) return std::nullopt;
    return folder / std::filesystem::path(std::string(name));
}

std::string coordinatesFileName(std::string_view trackName)
{
    std::string s(trackName);
    if (s.size() >= 3) s.resize(s.size() - 3);
    return s + "PVT";
}

RecordedObjects RecordedObjects::Body(bool motion)
{
    RecordedObjects r;
    r.kind = kBody;
    r.activeCount = 1;
    r.motionMeasure = motion;
    r.active[0] = 1;
    return r;
}

// Flags keep their positions: {true, false, true} sets active[0] and active[2] with activeCount 2,
// so a frame has four values.
RecordedObjects RecordedObjects::Leds(const std::array<bool, 3>& selected)
{
    RecordedObjects r;
    r.kind = kLeds;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        if (selected[i]) {
            r.active[i] = 1;
            ++r.activeCount;
        }
    }
    return r;
}

RecordedObjects RecordedObjects::Markers(const std::array<bool, 12>& selected)
{
    RecordedObjects r;
    r.kind = kMarkers;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        if (selected[i]) {
            r.active[i] = 1;
            ++r.activeCount;
        }
    }
    return r;
}

}  // namespace brennot
