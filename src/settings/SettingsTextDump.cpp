/*
 * Turns a recording's record set into the commented text of a settings file. A fixed table gives
 * the order, the titles and the value comments; the builder walks that table, not the set, and
 * gets a record's lines in up to three steps: sections that make their own comments, records read
 * by byte offset, and last the general record-to-text conversion. Arenas and zones pull the shapes
 * stored after them into their own place in the output. Only the table outlives a call; it is
 * built once and then only read. The text is finished in memory before the file is replaced.
 */
#include "settings/SettingsTextDump.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <sstream>
#include <vector>

#include "engine/video/StructSet.h"
#include "platform/FileOps.h"
#include "settings/SettingRecord.h"
#include "settings/StructSetSections.h"

namespace brennot::settings {

namespace {

/// A section of the dump: its record id, its title and the comments of its
/// value lines in order (lines beyond the list keep no comment). A comment
/// that begins with "+" is the section's title followed by the rest.
struct DumpSection {
    // The id serves twice: it selects the records of the set and is printed after "HZN_" on the
    // section's tag line. A "%d" in the title stands for the record's place among those of the
    // same id, counted from 1.
    int id;
    const char* title;
    // Matched to the value lines by position alone, so the length matters as much as the order:
    // outside the shapes, a list one entry too long or too short leaves the whole section without
    // comments. An empty list is used where the values stay bare or where OwnCommentedSection
    // supplies the comments.
    std::vector<const char*> values;
};

/// The value comments of the older tracking-visualisation sections; the
/// 1055 form has the connections' line.
std::vector<const char*> VisualizComments(bool connections)
{
    // These sixteen entries follow the order of the value lines. The insertion below counts on the
    // first three staying in front.
    std::vector<const char*> c{setting::kConnectTrackPoints.textKey,
                               " //Show whole track",
                               "//Track points to show",
                               setting::kShowCentGrav.textKey,
                               setting::kCentGravShape.textKey,
                               setting::kCentGravSize.textKey,
                               setting::kShowAveragedCentGrav.textKey,
                               setting::kShowAveragedCentGrav.colour.textKey,
                               setting::kShowTrackingWindow.textKey,
                               setting::kShowTrackingWindow.colour.textKey,
                               setting::kShowContour.textKey,
                               setting::kFillContour.textKey,
                               setting::kFillAllObjects.textKey,
                               setting::kFillAllObjects.colour.textKey,
                               setting::kObjectTransparency.textKey,
                               setting::kTrajectoryTransparency.textKey};
    // Position 3 puts the connections' line after the track-point count and before the centre of
    // gravity, which makes seventeen entries. At any other position every comment from there on
    // would name its neighbour's value.
    if (connections) c.insert(c.begin() + 3, setting::kShowConnections.textKey);
    return c;
}

// The texts stand as the dump has always written them.
const std::vector<DumpSection>& Sections()
{
    // The order of the entries is the order of the sections in the dump. Ids that share a title
    // are different forms of one section, each with the comments for its own number of values. The
    // ids 1022 to 1029, 1076 and 1077 must stay in the table, because the builder looks up shapes
    // and zones by id and uses the entry without testing that one was found. As a function-local
    // static the table is built on the first call, and the language makes that first build
    // thread-safe.
    static const std::vector<DumpSection> kSections{
        {1000,
         "//Common settings",
         {"//Version number", "//Number of sources", setting::kCameraFrameRate.textKey, setting::kFilePlaySpeed.textKey,
          setting::kTrackingType.textKey, "//Independent 3D"}},
        {1001,
         "//Video compression common settings",
         {"//Compression", "//MJPEG quality", setting::kMpeg4Quality.textKey}},
        {1093, "//Video compression common settings", {setting::kMpeg4Quality.textKey}},
        {1003, "//Experiment common settings", {setting::kCoordsSendMode.textKey, setting::kSingleAnimal.textKey}},
        {1080, "//Rec Folder", {setting::kRecordingFolder.textValue.lengthKey, setting::kRecordingFolder.textKey}},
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
         {"//View num", "//Src type", "//Num arenas", setting::kSceneTransparency.textKey, "//Num zone sequences",
          "//Num tracking events"}},
        {1101,
         "//View info",
         {"//View num", "//Src type", setting::kCameraFrameRate.textKey, "//Num arenas",
          setting::kSceneTransparency.textKey, "//Num zone sequences", "//Num tracking events"}},
        {1007,
         "//Stingray camera",
         {"//Trig", "//Frame width", "//Frame height", "//Auto gain", "//Gain", "//Auto white balance",
          "//White balance CR", "//White balance CB", "//Auto brightness", "//Brightness", "//Shutter", "//Gamma",
          "//Sharpness", "//Saturation", "//Hue"}},
        {1079,
         "//PGR FireFly color camera",
         {"//Framerate", "//Frame width", "//Frame height", setting::kCameraGain.textKey,
          setting::kCameraAutoBrightness.textKey, setting::kCameraBrightness.textKey, setting::kCameraWhiteRed.textKey,
          setting::kCameraWhiteBlue.textKey, setting::kCameraShutter.textKey}},
        {1081,
         "//PGR FireFly monochrome camera",
         {"//Framerate", "//Frame width", "//Frame height", setting::kCameraGain.textKey,
          setting::kCameraAutoBrightness.textKey, setting::kCameraBrightness.textKey, setting::kCameraShutter.textKey}},
        {1108,
         "//PGR Grasshopper GS3-23S6M monochrome camera",
         {"//Framerate", "//Frame width", "//Frame height", setting::kCameraGain.textKey,
          setting::kCameraAutoBrightness.textKey, setting::kCameraBrightness.textKey, setting::kCameraShutter.textKey}},
        {1008, "//File settings", {"//File name", setting::kFileBrightness.textKey, setting::kFileContrast.textKey}},
        {1009,
         "//DVR settings",
         {setting::kRecordAviFile.textKey, setting::kRecordDvtFile.textKey, setting::kTimecodeShown.textKey,
          setting::kShowFrameNumber.textKey, setting::kTimecodeCorner.textKey, setting::kTimecodeFormat.textKey,
          setting::kTimecodeShown.colour.textKey, setting::kFileNameShown.textKey, setting::kFileNameCorner.textKey,
          setting::kFileNameShown.colour.textKey}},
        {1110,
         "//DVR settings",
         {setting::kRecordAviFile.textKey, setting::kRecordDvtFile.textKey, setting::kRecordTrackingCoords.textKey,
          setting::kCoordsFileType.textKey, setting::kTimecodeShown.textKey, setting::kShowFrameNumber.textKey,
          setting::kTimecodeCorner.textKey, setting::kTimecodeFormat.textKey, setting::kTimecodeShown.colour.textKey,
          setting::kFileNameShown.textKey, setting::kFileNameCorner.textKey, setting::kFileNameShown.colour.textKey,
          setting::kSyncTagShown.textKey, setting::kSyncTagCorner.textKey, setting::kSyncTagShown.colour.textKey}},
        {1041,
         "//Sync digital outputs",
         {"//Output sync pulse", setting::kSyncPulseInterval.textKey, "//Output record level"}},
        {1010,
         "//Calib settings",
         {setting::kUseCalibration.textKey, setting::kCalibUnits.textKey, setting::kCalibType.textKey,
          setting::kCalibBarColour.colour.textKey}},
        {1011, "//One-bar calib", {"//Bar ends", setting::kCalibBarLength.textKey}},
        {1012,
         "//Two-bar calib (horiz and vert)",
         {"//Horiz bar ends", setting::kCalibHorzBarLength.textKey, "//Vert bar ends",
          setting::kCalibVertBarLength.textKey}},
        {1087, "//Jitter Detection", {setting::kJitterDetection.textKey}},
        {1014,
         "//Whole body tracker",
         {setting::kObjectVsBackground.textKey, setting::kBodyThreshold.textKey, setting::kBodyDetailFilter.textKey,
          setting::kBodyCloseContour.textKey, setting::kBodyMinArea.textKey, setting::kMotionMeasure.textKey,
          setting::kUseBackground.textKey, setting::kBodyTrackColour.colour.textKey,
          setting::kShowCentGrav.colour.textKey, setting::kShowContour.colour.textKey,
          setting::kFillContour.colour.textKey}},
        {1045,
         "//Whole body tracker",
         {setting::kObjectVsBackground.textKey, setting::kBodyThreshold.textKey, setting::kContourTreatment.textKey,
          setting::kBodyDetailFilter.textKey, setting::kBodyCloseContour.textKey, setting::kBodyMinArea.textKey,
          setting::kMotionMeasure.textKey, setting::kUseBackground.textKey, setting::kBodyTrackColour.colour.textKey,
          setting::kShowCentGrav.colour.textKey, setting::kShowContour.colour.textKey,
          setting::kFillContour.colour.textKey}},
        {1072,
         "//Whole body tracker",
         {setting::kObjectVsBackground.textKey, setting::kBodyThreshold.textKey, setting::kContourTreatment.textKey,
          setting::kBodyDetailFilter.textKey, setting::kBodyCloseContour.textKey, setting::kBodyMinArea.textKey,
          setting::kBodyMaxArea.textKey, setting::kMotionMeasure.textKey, setting::kUseBackground.textKey,
          setting::kBodyTrackColour.colour.textKey, setting::kShowCentGrav.colour.textKey,
          setting::kShowContour.colour.textKey, setting::kFillContour.colour.textKey}},
        {1034,
         "//MMF data for for whole body tracking",
         {setting::kSendBodyCentGrav.textKey, setting::kSendMotionMeasure.textKey}},
        {1073, "//LED tracker - general settings", {setting::kLedCount.textKey, setting::kLedPureColours.textKey}},
        {1016, "//LED tracker - single LED settings", {setting::kLedCount.textKey}},
        {1032, "//MMF data for for LED tracking", {setting::kLedCount.textKey}},
        {1050, "//LED Connection %d", {"+ LED 1", "+ LED 2", "+ color"}},
        {1053, "//LED Connection %d", {"+ Index", "+ LED 1", "+ LED 2", "+ color"}},
        {1063, "//LED Connection %d", {"+ Index", "+ name", "+ LED 1", "+ LED 2", "+ color"}},
        {1017,
         "//Marker tracker - general settings",
         {"//Max num markers", setting::kMarkerDefaultColours.textKey, "//Use detail filter Markers",
          "//Markers min area"}},
        {1066,
         "//Marker tracker - general settings",
         {"//Max num markers", setting::kMarkerDefaultColours.textKey, setting::kMarkerFilterDetails.textKey,
          "//Markers min area"}},
        {1074,
         "//Marker tracker - general settings",
         {"//Max num markers", setting::kMarkerDefaultColours.textKey, setting::kMarkerFilterDetails.textKey,
          "//Markers min area", "//Markers max area"}},
        {1088,
         "//Marker tracker - general settings",
         {"//Max num markers", setting::kMarkerDefaultColours.textKey, setting::kMarkerFilterDetails.textKey}},
        {1018, "//Marker tracker - single marker settings", {"//Max num markers"}},
        {1065, "//Marker tracker - single marker advanced tracking settings", {"//Max num markers"}},
        {1043, "//Marker tracker - single marker sensitivity settings", {"//Max num markers"}},
        {1089, "//Marker tracker - single marker size settings", {"//Max num markers"}},
        {1033, "//MMF data for for marker tracking", {"//Max num markers"}},
        {1049, "//Marker Connection %d", {"+ Mrk 1", "+ Mrk 2", "+ color"}},
        {1052, "//Marker Connection %d", {"+ Index", "+ Mrk 1", "+ Mrk 2", "+ color"}},
        {1062, "//Marker Connection %d", {"+ Index", "+ name", "+ Mrk 1", "+ Mrk 2", "+ color"}},
        {1038, "//Tracking visualiz", VisualizComments(false)},
        {1055, "//Tracking visualiz", VisualizComments(true)},
        {1019, "//Tracking visualiz", VisualizComments(false)},
        {1100,
         "//Tracking visualiz",
         {setting::kConnectTrackPoints.textKey, " //Show whole track", "//Track points to show",
          setting::kShowConnections.textKey, setting::kShowCentGrav.textKey, setting::kCentGravShape.textKey,
          setting::kCentGravSize.textKey, setting::kShowAveragedCentGrav.textKey,
          setting::kShowAveragedCentGrav.colour.textKey, setting::kShowTrackingWindow.textKey,
          setting::kShowTrackingWindow.colour.textKey, setting::kShowContour.textKey, setting::kFillContour.textKey,
          setting::kFillAllObjects.textKey, setting::kFillAllObjects.colour.textKey,
          setting::kObjectTransparency.textKey, setting::kTrajectoryTransparency.textKey}},
        {1020, "//LED for averaged cent. grav.", {setting::kLedCount.textKey}},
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
        {1023, "//Zone", {}},
        {1024, "//Zone", {}},
        {1076, "//Zone", {}},
        {1077, "//Zone", {}},
        {1102, "//Photo visualiz settings", {}},
        {1030, "//Zone sequence", {}},
        {1031, "//Tracking event", {}},
        {1054, "//Tracking event", {}},
        {1078, "//Tracking event", {}},
        {1083, "//Tracking event", {}},
        {1103, "//Tracking event", {}},
        {1107, "//Tracking event", {}},
        {1035, "//Event combination", {}},
        {1084, "//Event combination", {}},
        {1097, "//Event combination", {}},
        {1098, "//Event combination", {}},
        {1086, "//Input Event", {}},
        {1037, "//Speed window size common settings", {setting::kSpeedAveraging.textKey}},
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
        {1046, "//3D Connection %d", {"+ Mrk 1", "+ Mrk 2", "+ color"}},
        {1051, "//3D Connection %d", {"+ Index", "+ Mrk 1", "+ Mrk 2", "+ color"}},
        {1061, "//3D Connection %d", {"+ Index", "+ Name", "+ Mrk 1", "+ Mrk 2", "+ color"}},
        {1060, "//Ext Data Sender Param", {}},
        {1075, "//Common settings for events", {setting::kComputeEventsWhenArmed.textKey}},
        {1092, "//Common settings for events", {setting::kComputeEventsWhenArmed.textKey}},
    };
    // The reference stays valid for the whole run of the program, so callers may hold on to
    // entries and iterators into the table.
    return kSections;
}

/// The value lines of the records the text settings file has no layout
/// for: the common values, the recording folder, the arena and its shapes, read field
/// by field as the record set stores them. Nothing for other records.
std::optional<std::vector<std::string>> OwnValueLines(const StructSetRecord& r)
{
    // Each case first compares the record's size with the end of its last fixed field. A record
    // that is too short gives nothing here, just like an unknown id, and the caller then tries the
    // general conversion instead of reading past the end.
    auto number = [](long long v) { return std::to_string(v); };
    switch (r.Id()) {
    case 1007: {
        // The retired camera: its fifteen values as ints after the source.
        if (r.Size() < 64) return std::nullopt;
        std::vector<std::string> lines;
        // The fields lie at offsets 4, 8 and so on up to 60 (4 + 4 * 14), four bytes each, so the
        // last one ends at byte 64, the size tested above.
        for (std::size_t k = 0; k < 15; ++k) lines.push_back(number(r.I32(4 + 4 * k)));
        return lines;
    }
    case 1000:
        // The sixth value is a single byte at offset 24, so 25 bytes are enough; asking for 28
        // would turn away a record without padding at its end.
        if (r.Size() < 25) return std::nullopt;
        return std::vector<std::string>{number(r.I32(4)),  number(r.I32(8)),  number(r.I32(12)),
                                        number(r.I32(16)), number(r.I32(20)), number(r.U8(24))};
    case 1004:
    case 1101: {
        // The view: its source, kind, (camera frame rate,) arenas, their
        // transparency and the numbers of sequences and events.
        const bool rate = r.Id() == 1101;
        // The frame rate moves everything behind it by four bytes. With it the last field starts
        // at 16 + 12 = 28 and ends at 32; without it the last field starts at 12 + 12 = 24 and
        // ends at 28.
        if (r.Size() < (rate ? 32u : 28u)) return std::nullopt;
        std::vector<std::string> lines{number(r.I32(4)), number(r.I32(8))};
        std::size_t at = 12;
        // The comma joins both steps under the one condition: the rate is written and the offset
        // moves on from 12 to 16. Split into two statements without braces, the offset would move
        // for 1004 too.
        if (rate) lines.push_back(number(r.I32(at))), at += 4;
        char transparency[32];
        // The number of decimals comes from the setting's own description, not from a figure
        // written here, so the dump follows a change made there.
        std::snprintf(transparency, sizeof transparency, "%.*f", setting::kSceneTransparency.decimal.textDecimals,
                      static_cast<double>(r.F32(at + 4)));
        // Here `at` is the offset of the arena count in both forms, and the transparency, the
        // sequences and the events follow at 4, 8 and 12 bytes from it. The lines keep this order
        // because the comments are matched by position.
        lines.insert(lines.end(), {number(r.I32(at)), transparency, number(r.I32(at + 8)), number(r.I32(at + 12))});
        return lines;
    }
    case 1080: {
        // The path up to its terminating NUL, within the bytes it came with.
        const std::span<const std::uint8_t> bytes = r.Piece(0);
        // The loop stops at the first NUL or at the end of the piece, whichever comes first, so a
        // path stored without a terminator is still read within its bounds.
        std::string path;
        for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0; ++i) path.push_back(static_cast<char>(bytes[i]));
        // The length line is worked out from the path as stored, before an empty path is replaced
        // by the text the setting uses for "empty". The replacement text therefore does not enter
        // into the length.
        return std::vector<std::string>{number(TextSettingLength(path)),
                                        path.empty() ? std::string(setting::kRecordingFolder.textValue.empty) : path};
    }
    case 1022: {
        // The last field is the zone count at offset 72, which ends at 76. The name takes bytes 8
        // to 57, directly before the outline and fill flags at 58 and 59. The shape count at 68 is
        // the same field the builder reads to find out how many shapes belong to the arena.
        if (r.Size() < 76) return std::nullopt;
        // A colour is three single bytes written on one line with tabs between them, so it counts
        // as one value when the comments are matched.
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
        // All five coordinates share one line, which makes three lines against the two comments in
        // the table. The coordinate line is the one left without a comment.
        char coords[160];
        std::snprintf(coords, sizeof coords, "%f\t%f\t%f\t%f\t%f", r.F32(12), r.F32(16), r.F32(20), r.F32(24),
                      r.F32(28));
        return std::vector<std::string>{number(r.U8(4)), number(r.I32(8)), coords};
    }
    case 1028: {
        // Only the owner flag, the operation and the angle are stored here; the outline's points
        // are in a 1029 record of their own.
        if (r.Size() < 16) return std::nullopt;
        char angle[64];
        std::snprintf(angle, sizeof angle, "%f", r.F32(12));
        return std::vector<std::string>{number(r.U8(4)), number(r.I32(8)), angle};
    }
    case 1029: {
        // The points as stored, within the bytes they came with.
        const std::span<const std::uint8_t> bytes = r.Piece(0);
        // The stored count is trusted only as far as the bytes reach: a count of 10 with 40 bytes
        // gives 40 / 8 = 5 points, and a zero or negative count gives none. Testing the sign
        // before the cast matters, since a negative count would become a huge unsigned one.
        const std::size_t n = r.Count() > 0
                                  ? std::min<std::size_t>(static_cast<std::size_t>(r.Count()), bytes.size() / 8)
                                  : 0;
        // The first line gives the limited number, not the stored one, so that it agrees with the
        // number of point lines that follow.
        std::vector<std::string> lines{number(static_cast<long long>(n))};
        for (std::size_t i = 0; i < n; ++i) {
            float xy[2];
            for (int k = 0; k < 2; ++k) {
                std::uint32_t u = 0;
                // The four bytes are put together with the lowest first, whatever the byte order
                // of the machine: 00 00 80 3F becomes 0x3F800000, which as a float is 1.0 and is
                // printed as 1.000000.
                for (int b = 0; b < 4; ++b)
                    u |= static_cast<std::uint32_t>(bytes[i * 8 + static_cast<std::size_t>(4 * k + b)]) << (8 * b);
                // The bits are copied, not converted; an assignment from `u` would give the
                // integer's value as a float.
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

/// A section whose title and comments follow from its values: a zone (named
/// by its short name, made of the source and the zone's index) and the
/// external data sender (its kind names the system).
struct CommentedSection {
    std::string title;
    // Every line brings its own comment, so no count has to match and the table's list for the
    // section is not consulted.
    std::vector<std::pair<std::string, std::string>> lines;  // value, comment
};

// Asked before the table's comments are used, because these comments contain values of the record
// or of the set. `source` counts from 0 and appears in the zone names counted from 1. An empty
// result sends the record on to the other two ways of getting its lines.
std::optional<CommentedSection> OwnCommentedSection(const StructSetRecord& r, int source)
{
    auto number = [](long long v) { return std::to_string(v); };
    auto colour = [&r](std::size_t at) {
        return std::to_string(r.U8(at)) + '\t' + std::to_string(r.U8(at + 1)) + '\t' + std::to_string(r.U8(at + 2));
    };
    switch (r.Id()) {
    case 1023:
    case 1024:
    case 1076:
    case 1077: {
        const bool dynamic = r.Id() == 1024 || r.Id() == 1077;
        // Both forms end with their shape count: at offset 80 in the dynamic form, which needs 84
        // bytes, and at 72 in the other, which needs 76.
        if (r.Size() < (dynamic ? 84u : 76u)) return std::nullopt;
        // For source 0 and a stored index of 2, a dynamic zone is called ZD1.3 and any other
        // ZS1.3. The index is widened before 1 is added, so even the largest 32-bit index does not
        // overflow.
        const std::string shortName = (dynamic ? "ZD" : "ZS") + std::to_string(source + 1) + "." +
                                      std::to_string(static_cast<long long>(r.I32(4)) + 1);
        const std::string p = "//Zone " + shortName;
        CommentedSection c{dynamic ? "Zone " + shortName : p, {}};
        // These six values lie at the same offsets in both forms. From offset 66 on the forms
        // differ, so the rest is added separately.
        c.lines = {{number(r.I32(4)), p + " index"},   {std::string(r.Text(8, 50)), p + " name"},
                   {number(r.U8(58)), p + " outline"}, {number(r.U8(59)), p + " fill"},
                   {colour(60), p + " outline color"}, {colour(63), p + " fill color"}};
        if (dynamic) {
            // The dynamic form has no lines for grouped and hidden; it adds an LED and a marker
            // number instead. Its threshold is at 68 like that of the other form, but its shape
            // count comes two fields later.
            c.lines.insert(c.lines.end(), {{number(r.I32(68)), p + " threshold"},
                                           {number(r.I32(72)), p + " LED num"},
                                           {number(r.I32(76)), p + " Marker num"},
                                           {number(r.I32(80)), "//Num shapes in zone " + shortName}});
        } else {
            c.lines.insert(c.lines.end(), {{number(r.U8(66)), p + " grouped"},
                                           {number(r.U8(67)), p + " hidden"},
                                           {number(r.I32(68)), p + " threshold"},
                                           {number(r.I32(72)), "//Num shapes in zone " + shortName}});
        }
        return c;
    }
    case 1060: {
        const std::optional<std::string> text = RecordToText(r);
        if (!text) return std::nullopt;
        std::vector<TextSection> sections = SplitTextSections(*text);
        // Only a section of exactly two values, the kind and the name, gets these comments. With
        // any other number the record falls through to the general path, where the empty list in
        // the table leaves its lines bare.
        if (sections.empty() || sections.front().lines.size() != 2) return std::nullopt;
        const std::vector<std::string>& v = sections.front().lines;
        // Used only to choose the comment; the value itself is written as the conversion gave it.
        // A kind of -1 means no system, 0 has a name of its own, and every other number gets the
        // general wording.
        const long long kind = std::atoll(v[0].c_str());
        return CommentedSection{
            "//Ext Data Sender Param",
            {{v[0], kind == -1 ? "// No External system" : (kind == 0 ? "// TDT system" : "// External system")},
             {v[1].empty() ? std::string("NoName") : v[1], "// NetBIOS name"}}};
    }
    default: return std::nullopt;
    }
}

/// The source the record set belongs to (its view record), 0 without one.
int SourceOfSet(const StructSet& set)
{
    // The 1101 form is tried first and 1004 only if the set has no usable 1101 record. The source
    // number is at offset 4, so a view shorter than 8 bytes is passed over.
    for (int id : {1101, 1004})
        if (const StructSetRecord* view = set.GetRecord(id, 0); view && view->Size() >= 8) return view->I32(4);
    return 0;
}

// Written out in full, since the text is put together in memory and handed on as it is.
constexpr const char* kLineEnd = "\r\n";
constexpr std::int32_t kArenaRecord = 1022;
constexpr std::int32_t kFreehandRecord = 1028;
constexpr std::int32_t kPointsRecord = 1029;
constexpr std::int32_t kFibreRecord = 1096;
// The first id also marks the place of all zones in the dump: the builder writes every form when
// it reaches this section and skips the other three.
constexpr std::array<std::int32_t, 4> kZoneRecords{1023, 1024, 1076, 1077};

// The range relies on the five shape ids being consecutive. It includes the points record 1029,
// which is not a shape but belongs to one.
bool IsShapeRecord(std::int32_t id) { return id >= 1025 && id <= kPointsRecord; }
bool IsZoneRecord(std::int32_t id)
{
    return std::find(kZoneRecords.begin(), kZoneRecords.end(), id) != kZoneRecords.end();
}

// `n` counts from 0 and the title from 1: "//LED Connection %d" with n = 0 becomes "//LED
// Connection 1". A title without the mark comes back unchanged.
std::string Title(const DumpSection& s, int n)
{
    std::string t = s.title;
    if (const auto at = t.find("%d"); at != std::string::npos) t.replace(at, 2, std::to_string(n + 1));
    return t;
}

}  // namespace

// A record whose id is not in the table does not appear in the dump; the fibre records are the one
// exception, written along with the zones. Shapes are reached only through the arena or zone they
// follow.
std::string BuildSettingsDump(const StructSet& set)
{
    std::ostringstream out;
    out << "//Dorvena Application Settings" << kLineEnd;
    const int source = SourceOfSet(set);
    const std::vector<DumpSection>& sections = Sections();
    // Returns an iterator that the callers use without a test, so it may only be asked for ids the
    // table is known to hold.
    auto sectionOf = [&sections](std::int32_t id) {
        return std::find_if(sections.begin(), sections.end(), [id](const DumpSection& s) { return s.id == id; });
    };
    // One record as its section: the title line, then its value lines.
    auto dump = [&](const DumpSection& s, int n, const StructSetRecord& record) {
        // This has to come first: a zone's general lines would carry neither its short name nor
        // comments. The title is likewise the record's own, not the table's.
        if (std::optional<CommentedSection> own = OwnCommentedSection(record, source)) {
            out << "HZN_" << s.id << '\t' << own->title << kLineEnd;
            for (const auto& [value, comment] : own->lines) out << value << '\t' << comment << kLineEnd;
            return;
        }
        std::vector<std::string> lines;
        if (std::optional<std::vector<std::string>> own = OwnValueLines(record)) {
            lines = std::move(*own);
        } else {
            const std::optional<std::string> text = RecordToText(record);
            // Nothing has been written up to here, so a record that cannot be converted is left
            // out whole and no tag line stands without its values.
            if (!text) return;
            std::vector<TextSection> split = SplitTextSections(*text);
            if (split.empty()) return;
            lines = std::move(split.front().lines);
        }
        const std::string title = Title(s, n);
        out << "HZN_" << s.id << '\t' << title << kLineEnd;
        // The comments name the values of the section's usual form; a
        // shape's coordinates and a freehand shape's points stand alone
        // after them, and a record of another form keeps its values bare.
        const bool shape = IsShapeRecord(s.id);
        // For example, the table has twelve comments for 1045; a record that gives eleven lines is
        // written bare, since nobody could tell which value is absent. A circle gives three lines
        // for two comments, which the looser test for shapes allows.
        const bool named = shape ? lines.size() >= s.values.size() : lines.size() == s.values.size();
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (named && k < s.values.size()) {
                // The title already has its number filled in here, so "+ LED 1" in the first LED
                // connection becomes "//LED Connection 1 LED 1". Adding 1 to the pointer skips the
                // plus sign.
                const std::string comment = s.values[k][0] == '+' ? title + (s.values[k] + 1) : s.values[k];
                out << lines[k] << '\t' << (shape && k == 0 && lines[0] == "1" ? "//for zone" : comment) << kLineEnd;
            } else
                out << lines[k] << kLineEnd;
        }
    };
    // The shapes of an arena or a zone follow it, as many as it announces
    // (a freehand shape with its points), so that a reader gives each shape
    // to the owner read last.
    auto dumpWithShapes = [&](const DumpSection& s, int n, const StructSetRecord& owner, std::size_t countAt) {
        dump(s, n, owner);
        // The owner may have been written by the general path although it is too short for its
        // shape count; reading the count would then run past its end.
        if (owner.Size() < countAt + 4) return;
        const int count = owner.I32(countAt);
        int done = 0;
        // The walk follows the stored order and ends at the first record that is not a shape, even
        // if the owner announced more. An announced count of zero or less writes none.
        for (const StructSetRecord* r = set.GetFollowingRecord(&owner, 1); r && done < count && IsShapeRecord(r->Id());
             r = set.GetFollowingRecord(r, 1)) {
            dump(*sectionOf(r->Id()), 0, *r);
            if (r->Id() == kFreehandRecord) {
                const StructSetRecord* points = set.GetFollowingRecord(r, 1);
                if (points && points->Id() == kPointsRecord) {
                    dump(*sectionOf(kPointsRecord), 0, *points);
                    r = points;
                }
            }
            if (r->Id() != kPointsRecord) ++done;
        }
    };
    for (const DumpSection& s : sections) {
        // Shapes are written with their owner, and the zones of all forms together under 1023.
        // Handling them here as well would write them twice and separate them from their owners.
        if (IsShapeRecord(s.id) || (IsZoneRecord(s.id) && s.id != kZoneRecords.front())) continue;
        if (IsZoneRecord(s.id)) {
            // The zones of every form in the set's order, as the reader numbers them.
            for (std::size_t i = 0; i < set.size(); ++i) {
                const StructSetRecord& z = set.At(i);
                if (!IsZoneRecord(z.Id())) continue;
                const bool dynamic = z.Id() == 1024 || z.Id() == 1077;
                // The offsets are those of the shape count in the two zone forms and must agree
                // with the last field read in OwnCommentedSection.
                dumpWithShapes(*sectionOf(z.Id()), 0, z, dynamic ? 80 : 72);
            }
            // A photometry source's fibres: their time constants on lines
            // of their own after the zones, as the settings file has them.
            for (int n = 0; n < set.GetRecordCount(kFibreRecord); ++n) {
                const StructSetRecord* f = set.GetRecord(kFibreRecord, n);
                // Three 8-byte values start at offset 8, so the last one, at 24, ends at 32. A
                // shorter record is skipped without a line.
                if (!f || f->Size() < 32) continue;
                // The comment counts fibres from 1 while the value line keeps the stored number: a
                // stored 0 is written as 0 with the comment "//Fiber F1 number".
                const std::string p = "//Fiber F" + std::to_string(static_cast<long long>(f->I32(4)) + 1);
                out << f->I32(4) << '\t' << p << " number" << kLineEnd;
                const char* names[] = {" Tau0", " Tau1", " Tau2"};
                for (int k = 0; k < 3; ++k) {
                    char tau[64];
                    std::snprintf(tau, sizeof tau, "%.2f", f->F64(8 + 8 * static_cast<std::size_t>(k)));
                    out << tau << '\t' << p << names[k] << kLineEnd;
                }
            }
            // The zones are complete at this point; going on to the general loop would write the
            // 1023 ones a second time.
            continue;
        }
        // `n` counts the records of this id only, which is what numbers the titles of the
        // connections.
        for (int n = 0; n < set.GetRecordCount(s.id); ++n) {
            const StructSetRecord* record = set.GetRecord(s.id, n);
            if (!record) continue;
            // Arenas take their own path because shapes follow them; 68 is the offset of the
            // arena's shape count, four bytes before its zone count.
            if (s.id == kArenaRecord)
                dumpWithShapes(s, n, *record, 68);
            else
                dump(s, n, *record);
        }
    }
    return out.str();
}

bool WriteSettingsDumpFile(const std::filesystem::path& path, const StructSet& set, std::string* error)
{
    // The text is built before the call is made, so the file is not touched until the whole dump
    // exists. Success and the reason for a failure are passed on unchanged.
    return platform::replaceFileContents(path, BuildSettingsDump(set), error);
}

}  // namespace brennot::settings
