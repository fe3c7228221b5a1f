#pragma once
// Names and shared records of the files a recording leaves beside its video.
//
// Every output path is the recording folder joined with a checked base name:
// a name may not hold a path separator, "..", a NUL or be empty, so a name
// that arrives from outside (a remote recording system, a settings file)
// can never steer a file outside the recording folder.
//
// Threading: plain values; no shared state.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brennot {

/// True for a plain file name: not empty, no '/', no '\\', no "..", no NUL,
/// not "." and at most 255 bytes.
bool isSafeRecordingName(std::string_view name);

/// The longest name the recording system may give a recording's files.
inline constexpr std::size_t kMaxServerFileNameLength = 200;

/// Why a name the recording system sent cannot name a recording's files,
/// empty when it can. One rule for the link that receives the name and the
/// naming that builds the final names from it (its base, up to the last
/// ".", with a camera number and an extension): not empty, at most
/// kMaxServerFileNameLength bytes, no folder separator, no "..", no leading
/// dot or blank, printable ASCII without the characters a file name cannot
/// carry elsewhere (<>:"|?*).
std::string serverFileNameRefusal(std::string_view name);

/// folder / name when the name is safe, else nothing.
std::optional<std::filesystem::path> recordingPath(const std::filesystem::path& folder, std::string_view name);

/// The coordinates file's name: the track file name with its last three
/// characters replaced by "PVT" (a name shorter than 3 gets "PVT" appended).
std::string coordinatesFileName(std::string_view trackName);

/// What the recording's data files describe about the tracked objects
/// (the 24-byte track header of a behaviour source's binary data file).
struct RecordedObjects {
    enum Kind : std::int32_t { kNone = 0, kLeds = 1, kMarkers = 2, kBody = 3 };
    std::int32_t kind = kNone;
    std::int32_t activeCount = 0;           ///< number of set flags
    bool motionMeasure = false;             ///< body only
    std::array<std::uint8_t, 12> active{};  ///< per LED (first 3) or marker; body uses the first

    static constexpr std::size_t kRecordBytes = 24;
    static RecordedObjects None() { return {}; }
    static RecordedObjects Body(bool motion);
    /// LEDs (up to 3) or markers (up to 12) from their selected flags.
    static RecordedObjects Leds(const std::array<bool, 3>& selected);
    static RecordedObjects Markers(const std::array<bool, 12>& selected);
    /// 32-bit values per frame record: x, y per object, plus the motion measure.
    int ValuesPerFrame() const { return 2 * activeCount + (motionMeasure ? 1 : 0); }
    bool operator==(const RecordedObjects&) const = default;
};

/// One shape of a photometry fibre zone in the binary data file.
struct DataFileShape {
    enum Type : std::uint16_t { kCircle = 10025, kEllipse = 10026, kRectangle = 10027, kPolygon = 10028 };
    std::uint16_t type = kCircle;
    std::int32_t combine = 3;  ///< 0 difference, 1 intersection, 2 exclusive or, 3 union
    /// Circle, ellipse, rectangle: centre x, y, first size, second size, angle.
    /// Polygon: only geometry[0], the angle.
    std::array<float, 5> geometry{};
    std::vector<std::array<float, 2>> points;  ///< polygon outline
    bool operator==(const DataFileShape&) const = default;
};

/// One fibre (zone of the photometry arena) in the binary data file header.
struct DataFileFiber {
    std::int32_t channel = 0;      ///< source index of the writer
    std::int32_t zoneIndex = 0;    ///< position in the arena's zone list
    std::int32_t fiberNumber = 0;  ///< 0-based
    std::string name;              ///< at most 51 characters are stored
    std::int32_t zoneValue = 10;
    std::array<std::uint8_t, 3> lineRgb{};  ///< stored blue, green, red
    std::array<std::uint8_t, 3> fillRgb{};  ///< stored blue, green, red
    std::array<std::uint8_t, 4> flags{1, 0, 0, 0};
    std::array<double, 3> windows{};  ///< F0 averaging, F0 minimum, denoising (seconds)
    std::vector<DataFileShape> shapes;
    bool operator==(const DataFileFiber&) const = default;
};

/// One input event described in the input-event data file header.
struct InputEventInfo {
    std::int32_t index = 0;
    std::int32_t eventNumber = 0;
    std::string name;  ///< at most 51 characters are stored
    std::int32_t inputLine = 0;
    std::array<std::uint8_t, 3> rgb{};
    bool operator==(const InputEventInfo&) const = default;
};

}  // namespace brennot
