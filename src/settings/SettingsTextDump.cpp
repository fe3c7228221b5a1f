#include "settings/SettingsTextDump.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <sstream>
#include <vector>

#include "engine/video/StructSet.h"
#include "platform/FileOps.h"
#include "settings/StructSetSections.h"

namespace brennot::settings {

namespace {

/// A section of the dump: its record id, its title and the comments of its
/// value lines in order (lines beyond the list keep no comment).
struct DumpSection {
    int id;
    const char* title;
    std::vector<const char*> values;
};

// The texts stand as the dump has always written them.
const std::vector<DumpSection>& Sections()
{
    static const std::vector<DumpSection> kSections{
        {1000,
         "//Common settings",
         {"//Version number", "//Number of sources", "//Camera framerate", "// File play speed", "//Tracking mode",
          "//Independent 3D"}},
        {1001, "//Video compression common settings", {"//Compression", "//MJPEG quality", "//MPEG quality"}},
        {1093, "//Video compression common settings", {"//MPEG quality"}},
        {1003, "//Experiment common settings", {"//Sending coords to ZVR", "//Single or multiple animals"}},
        {1080, "//Rec Folder", {"//Path String Length", "//Data Path"}},
        {1082,
         "//Start and Stop Conditions",
         {"//Start recording after time period", "//Stop recording after time period", "//Hours"}},
        {1085,
         "//Start and Stop Conditions",
         {"//Start recording when Rec button pressed", "//Start recording after time period",
          "//Start recording at the input", "//Stop recording when Stop Rec button pressed",
          "//Stop recording after time period", "//Stop recording at the input", "//Hours", "//Minutes", "//Seconds"}},
        {1004,
         "//View info",
         {"//View num", "//Src type", "//Num arenas", "//Arena transpar", "//Num zone sequences",
          "//Num tracking events"}},
        {1101,
         "//View info",
         {"//View num", "//Src type", "//Camera framerate", "//Num arenas", "//Arena transpar", "//Num zone sequences",
          "//Num tracking events"}},
        {1079,
         "//PGR FireFly color camera",
         {"//Framerate", "//Frame width", "//Frame height", "//Gain", "//Auto brightness", "//Brightness",
          "//White balance red value", "//White balance blue value", "//Shutter"}},
        {1008, "//File settings", {"//File name", "//Brightness", "//Contrast"}},
        {1009,
         "//DVR settings",
         {"//Output Avi", "//Output Dvt", "//Timecode visible", "//Frame number visible", "//Timecode location",
          "//Timecode format", "//Timecode color", "//Filename visible", "//Filename location", "//Filename color"}},
        {1041,
         "//Sync digital outputs",
         {"//Output sync pulse", "//N frames between sync output pulses", "//Output record level"}},
        {1010, "//Calib settings", {"//Use calib", "//Calib units", "//Calib type", "//Calib bars color"}},
        {1011, "//One-bar calib", {"//Bar ends", "//Num units"}},
        {1012,
         "//Two-bar calib (horiz and vert)",
         {"//Horiz bar ends", "//Num horiz units", "//Vert bar ends", "//Num vert units"}},
        {1072,
         "//Whole body tracker",
         {"//Object background type", "//Body threshold", "//Cont treatment", "//Detail filter",
          "//Close contour level", "//Body min area", "//Body max area", "//Motion measure", "//Use background",
          "//Body track color", "//Body cent. grav. color", "//Body contour color", "//Body fill contour color"}},
        {1034,
         "//MMF data for for whole body tracking",
         {"//Send body cent. grav. to MMF", "//Send motion measure to MMF"}},
        {1073, "//LED tracker - general settings", {"//Max num LED", "//Use auto colors LED"}},
        {1016, "//LED tracker - single LED settings", {"//Max num LED"}},
        {1032, "//MMF data for for LED tracking", {"//Max num LED"}},
        {1063, "//LED Connection %d", {}},
        {1088,
         "//Marker tracker - general settings",
         {"//Max num markers", "//Use auto colors Markers", "//Detail filter level Markers"}},
        {1018, "//Marker tracker - single marker settings", {"//Max num markers"}},
        {1065, "//Marker tracker - single marker advanced tracking settings", {"//Max num markers"}},
        {1043, "//Marker tracker - single marker sensitivity settings", {"//Max num markers"}},
        {1033, "//MMF data for for marker tracking", {"//Max num markers"}},
        {1062, "//Marker Connection %d", {}},
        {1100,
         "//Tracking visualiz",
         {"//Show track", " //Show whole track", "//Track points to show", "//Show LED and marker connections",
          "//Show cent. grav.", "//Cent. grav. shape", "//Cent. grav. size", "//Show average cent. grav.",
          "//Color of averaged cent. grav.", "//Show tracking wnd", "//Color of tracking wnd", "//Show contour",
          "//Fill contour", "//Fill all contours", "//Color to fill all found contours", "//Contour transpar",
          "//Track transpar"}},
        {1020, "//LED for averaged cent. grav.", {"//Max num LED"}},
        {1021, "//Markers for averaged cent. grav.", {"//Max num markers"}},
        {1022,
         "//Arena",
         {"//Arena index", "//Arena name", "//Arena outline", "//Arena fill", "//Arena outline color",
          "//Arena fill color", "//Arena grouped", "//Num shapes in arena", "//Num zones in arena"}},
        {1025, "//Circle shape", {"//for arena", "//Operation"}},
        {1026, "//Ellipse shape", {"//for arena", "//Operation"}},
        {1027, "//Rect shape", {"//for arena", "//Operation"}},
        {1028, "//Freehand shape", {"//for arena", "//Operation", "//Angle"}},
        {1029, "//Points in freehand shape", {"//Num point in freehand shape"}},
        {1076, "//Zone", {}},
        {1077, "//Zone", {}},
        {1030, "//Zone sequence", {}},
        {1107, "//Tracking event", {}},
        {1097, "//Event combination", {}},
        {1098, "//Event combination", {}},
        {1086, "//Input Event", {}},
        {1037, "//Speed window size common settings", {"//Speed window size"}},
        {1039, "//Frame size size common settings", {"//Frame W", "//Frame H"}},
        {1044,
         "//3D settings",
         {"//Board width", "//Board height", "//Square size", "//N calib frames",
          "//Time delay between calibration frames", "//Time delay after reference frame",
          "//Measure reference frame quality", "//Vertical reference", "//Do advanced calib"}},
        {1047,
         "//3D reconstruct settings",
         {"//use advanced calib", "//Record 3D reconstruction online", "//Connect 3D points", "//2D Data source",
          "//Reconstruction threshold", "//Reconstruction precise threshold"}},
        {1075, "//Common settings for events", {"// Compute events when armed for remote recording"}},
        {1092, "//Common settings for events", {"// Compute events when armed for remote recording"}},
    };
    return kSections;
}

/// The value lines of the records the text settings file has no layout
/// for: the common values, the recording folder, the arena and its shapes, read field
/// by field as the record set stores them. Nothing for other records.
std::optional<std::vector<std::string>> OwnValueLines(const StructSetRecord& r)
{
    auto number = [](long long v) { return std::to_string(v); };
    switch (r.Id()) {
    case 1000:
        if (r.Size() < 25) return std::nullopt;
        return std::vector<std::string>{number(r.I32(4)),  number(r.I32(8)),  number(r.I32(12)),
                                        number(r.I32(16)), number(r.I32(20)), number(r.U8(24))};
    case 1080: {
        // The path up to its terminating NUL, within the bytes it came with.
        const std::span<const std::uint8_t> bytes = r.Piece(0);
        std::string path;
        for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0; ++i) path.push_back(static_cast<char>(bytes[i]));
        const int length = path.empty() ? 0 : static_cast<int>(path.size()) + 1;
        return std::vector<std::string>{number(length), path.empty() ? std::string("NA") : path};
    }
    case 1022: {
        if (r.Size() < 76) return std::nullopt;
        auto colour = [&r](std::size_t at) {
            return std::to_string(r.U8(at)) + '\t' + std::to_string(r.U8(at + 1)) + '\t' + std::to_string(r.U8(at + 2));
        };
        return std::vector<std::string>{
            number(r.I32(4)), std::string(r.Text(8, 50)), number(r.U8(58)),  number(r.U8(59)), colour(60),
            colour(63),       number(r.U8(66)),           number(r.I32(68)), number(r.I32(72))};
    }
    case 1025:
    case 1026:
    case 1027: {
        // Circle, ellipse, rectangle: whose shape, its operation, then the
        // five coordinates on one line.
        if (r.Size() < 32) return std::nullopt;
        char coords[160];
        std::snprintf(coords, sizeof coords, "%f\t%f\t%f\t%f\t%f", r.F32(12), r.F32(16), r.F32(20), r.F32(24),
                      r.F32(28));
        return std::vector<std::string>{number(r.U8(4)), number(r.I32(8)), coords};
    }
    case 1028: {
        if (r.Size() < 16) return std::nullopt;
        char angle[64];
        std::snprintf(angle, sizeof angle, "%f", r.F32(12));
        return std::vector<std::string>{number(r.U8(4)), number(r.I32(8)), angle};
    }
    case 1029: {
        // The points as stored, within the bytes they came with.
        const std::span<const std::uint8_t> bytes = r.Piece(0);
        const std::size_t n = r.Count() > 0
                                  ? std::min<std::size_t>(static_cast<std::size_t>(r.Count()), bytes.size() / 8)
                                  : 0;
        std::vector<std::string> lines{number(static_cast<long long>(n))};
        for (std::size_t i = 0; i < n; ++i) {
            float xy[2];
            for (int k = 0; k < 2; ++k) {
                std::uint32_t u = 0;
                for (int b = 0; b < 4; ++b)
                    u |= static_cast<std::uint32_t>(bytes[i * 8 + static_cast<std::size_t>(4 * k + b)]) << (8 * b);
                std::memcpy(&xy[k], &u, 4);
            }
            char point[96];
            std::snprintf(point, sizeof point, "%f\t%f", xy[0], xy[1]);
            lines.emplace_back(point);
        }
        return lines;
    }
    default: return std::nullopt;
    }
}

std::string Title(const DumpSection& s, int n)
{
    std::string t = s.title;
    if (const auto at = t.find("%d"); at != std::string::npos) t.replace(at, 2, std::to_string(n + 1));
    return t;
}

}  // namespace

std::string BuildSettingsDump(const StructSet& set)
{
    std::ostringstream out;
    out << "//Dorvena Application Settings\n";
    for (const DumpSection& s : Sections()) {
        for (int n = 0; n < set.GetRecordCount(s.id); ++n) {
            const StructSetRecord* record = set.GetRecord(s.id, n);
            if (!record) continue;
            std::vector<std::string> lines;
            if (std::optional<std::vector<std::string>> own = OwnValueLines(*record)) {
                lines = std::move(*own);
            } else {
                const std::optional<std::string> text = RecordToText(*record);
                if (!text) continue;
                std::vector<TextSection> sections = SplitTextSections(*text);
                if (sections.empty()) continue;
                lines = std::move(sections.front().lines);
            }
            out << "HZN_" << s.id << '\t' << Title(s, n) << '\n';
            // The comments name the values of the section's usual form; a
            // shape's coordinates and a freehand shape's points stand alone
            // after them, and a record of another form keeps its values bare.
            const bool shape = s.id >= 1025 && s.id <= 1029;
            const bool named = shape ? lines.size() >= s.values.size() : lines.size() == s.values.size();
            for (std::size_t k = 0; k < lines.size(); ++k) {
                if (named && k < s.values.size())
                    out << lines[k] << '\t' << (shape && k == 0 && lines[0] == "1" ? "//for zone" : s.values[k])
                        << '\n';
                else
                    out << lines[k] << '\n';
            }
        }
    }
    return out.str();
}

bool WriteSettingsDumpFile(const std::filesystem::path& path, const StructSet& set, std::string* error)
{
    return platform::replaceFileContents(path, BuildSettingsDump(set), error);
}

}  // namespace brennot::settings
