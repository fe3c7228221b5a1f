#include "settings/SettingsTextDump.h"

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
            const std::optional<std::string> text = record ? RecordToText(*record) : std::nullopt;
            if (!text) continue;
            const std::vector<TextSection> sections = SplitTextSections(*text);
            if (sections.empty()) continue;
            out << "HZN_" << s.id << '\t' << Title(s, n) << '\n';
            const std::vector<std::string>& lines = sections.front().lines;
            // The comments name the values of the section's usual form; a
            // shape's coordinates and a freehand shape's points stand alone
            // after them, and a record of another form keeps its values bare.
            const bool shape = s.id >= 1025 && s.id <= 1029;
            const bool named = shape ? lines.size() >= s.values.size() : lines.size() == s.values.size();
            for (std::size_t k = 0; k < lines.size(); ++k) {
                if (named && k < s.values.size())
                    out << lines[k] << '\t' << s.values[k] << '\n';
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
