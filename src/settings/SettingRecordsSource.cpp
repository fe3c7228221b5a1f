// The Source window's settings: the recording outputs and labels, the calibration, a video file's tone and the camera's
// rows.

#include "settings/SettingRecord.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "engine/events/RecordingStartStop.h"
#include "engine/frames/TrackingType.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/sources/CameraDevice.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "platform/CLocale.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsRecords.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsTextReader.h"

namespace brennot::settings::setting {

// Ties one window control to its places in the text and binary settings files and to the engine
// calls that read and write it; the records below follow the same pattern. Engine settings go
// through ChannelEngine, camera settings through CameraDevice or a kept CameraSettingsRecord. The
// accessors are lambdas without captures, so a record holds no state and constinit can build it at
// compile time. Designated initialisers must follow the member order of SettingRecord, and a
// member left out takes its default. Here the value is a divisor of the frame count: 3 means a
// pulse on one frame in three, while 0 turns pulses off.
constinit const SettingRecord kSyncPulseInterval{
    .name = "sync pulse interval",
    .window = SettingWindow::kSource,
    .item = 651,
    .caption = "Pulse every Nth Frame",
    .description =
        "Output sync clock pulses will be sent out every Nth frame (during recording):  0 - no sync "
        "pulses; 1 - sync pulse coming out every frame, 2 - every second frame, etc.",
    .page = 1,
    .minimum = 0,
    .maximum = 10,
    .defaultValue = 0,
    .textKey = "//N frames between sync output pulses",
    .text = {{{section::kSyncOutputs, 1}}},
    .binaryRecord = 10041,
    .binaryOffset = 4,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .copiedToTrackingSources = true,
    .get = [](const ChannelEngine& e) { return e.Display().GetSyncPulseInterval(); },
    .set = [](ChannelEngine& e, int v) { e.Display().SetSyncPulseEveryNthFrame(v); },
};

// The recorded video's labels and files (each source's DVR settings).
constinit const SettingRecord kRecordTrackingCoords{
    .name = "tracking coordinates file",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 604,
    .caption = "Tracking Coords",
    .description =
        "If selected a PVT (pixel values) or DVT (nornalized pixel values) files containing tracking data in "
        "text format will be saved while recording.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Output DVT or PVT for BRQ",
    .text = {{{section::kDvr, 2}}},
    .binaryRecord = 10111,
    .binaryOffset = 19,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copiedToTrackingSources = true,
    .get = [](const ChannelEngine& e) { return e.Recording().IsRecordTrackingCoords() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Recording().SetRecordTrackingCoords(v != 0); },
};

constinit const SettingRecord kShowFrameNumber{
    .name = "frame number shown",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 613,
    .caption = "Frame Number",
    .description = "If selected, current frame number is displayed together with the timecode.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Frame number visible",
    .text = {{{section::kDvr, 5}, {section::kDvrOld, 3}, {section::kDvrOldest, 3}}},
    .binaryRecord = 10111,
    .binaryOffset = 24,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .copiedToTrackingSources = true,
    .get = [](const ChannelEngine& e) { return e.Display().IsShowFrameNumber() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetShowFrameNumber(v != 0); },
};

// The Source window's recording outputs (each source's DVR settings). The
// binary output record holds neither file flag: a binary load records the
// AVI file and no DVT file.
constinit const SettingRecord kRecordAviFile{
    .name = "AVI file recorded",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 602,
    .caption = "AVI File",
    .description = "If selected an AVI file containing video data will be recorded.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 1,
    .textKey = "//Output Avi",
    .text = {{{section::kDvr, 0}, {section::kDvrOld, 0}, {section::kDvrOldest, 0}}},
    .binaryRecord = 10111,
    .binaryOffset = -1,
    .binaryFixed = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .get = [](const ChannelEngine& e) { return e.Source().IsRecordAviFile() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Source().SetRecordAviFile(v != 0); },
};

// The older forms' flag is not read: their form tells whether the DVT file is recorded.
constinit const SettingRecord kRecordDvtFile{
    .name = "DVT file recorded",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 603,
    .caption = "DVT File",
    .description = "If selected a DVT file containing tracking data will be recorded.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Output Dvt",
    .text = {{{section::kDvr, 1}}},
    .binaryRecord = 10111,
    .binaryOffset = -1,
    .binaryFixed = 0,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .get = [](const ChannelEngine& e) { return e.Source().IsRecordDvtFile() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Source().SetRecordDvtFile(v != 0); },
};

constinit const SettingRecord kCoordsFileType{
    .name = "tracking coordinates file type",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kChoice,
    .item = 605,
    .caption = "File Type",
    .description =
        "If selected a PVT file containing pixel values of tracking coordinates in text format will be "
        "saved while recording.",
    .choices = {{{"PVT File", 0, "//Output Pvt",
                  "If selected a PVT file containing pixel values of tracking coordinates in text format will be "
                  "saved while recording."},
                 {"DVT File", 1, "//Output Dvt",
                  "If selected a DVT file containing normalized values of tracking coordinates in text format will be "
                  "saved while recording."}}},
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Output file type",
    .text = {{{section::kDvr, 3}}},
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10111,
    .binaryOffset = 20,
    .scope = SettingScope::kSource,
    .copiedToTrackingSources = true,
    .get = [](const ChannelEngine& e) { return e.Recording().GetCoordsFileType(); },
    .set = [](ChannelEngine& e, int v) { e.Recording().SetCoordsFileType(v); },
};

// The labels of the recorded video: their corners (1 upper left, 2 upper
// right, 3 lower right, 4 lower left, as the engine gives them) and the time
// code's format.
constexpr decltype(SettingRecord::choices) kCorners{
    {{"Upper Left", 1}, {"Upper Right", 2}, {"Lower Right", 3}, {"Lower Left", 4}}};

// Corners count from 1, so 0 is no valid value and the range 1 to 4 has to stay in step with the
// entries of kCorners. The number passes between file, window and engine without conversion: a 3
// on the text line is Lower Right in the list and 3 in SetTimecodeLocation. Unlike the time code's
// format and its shown flag, this record does not set copiedToTrackingSources.
constinit const SettingRecord kTimecodeCorner{
    .name = "time code corner",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kChoice,
    .item = 611,
    .caption = "Location",
    .description = "Choose a location for the timecode display within the video window.",
    .choices = kCorners,
    .minimum = 1,
    .maximum = 4,
    .defaultValue = 1,
    .textKey = "//Timecode location",
    .text = {{{section::kDvr, 6}, {section::kDvrOld, 4}, {section::kDvrOldest, 4}}},
    .binaryRecord = 10111,
    .binaryOffset = 8,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .get = [](const ChannelEngine& e) { return e.Display().GetTimecodeLocation(); },
    .set = [](ChannelEngine& e, int v) { e.Display().SetTimecodeLocation(v); },
};

// Choice values start at 1, as the corners do, so a list index must not be used in place of the
// value: index 0 is value 1. By the patterns in the captions, 75.5 seconds reads as 75.500000 in
// format 1 and as 00:01:15.500 in format 2. In record 10111 the format lies at 12, between the
// corner at 8 and the colour at 16.
constinit const SettingRecord kTimecodeFormat{
    .name = "time code format",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kChoice,
    .item = 612,
    .caption = "Format",
    .description = "Choose timecode display format.",
    .choices = {{{"SSSSS.SSSSSS", 1}, {"HH:MM:SS.SSS", 2}}},
    .minimum = 1,
    .maximum = 2,
    .defaultValue = 1,
    .textKey = "//Timecode format",
    .text = {{{section::kDvr, 7}, {section::kDvrOld, 5}, {section::kDvrOldest, 5}}},
    .binaryRecord = 10111,
    .binaryOffset = 12,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .copiedToTrackingSources = true,
    .get = [](const ChannelEngine& e) { return e.Display().GetTimecodeFormat(); },
    .set = [](ChannelEngine& e, int v) { e.Display().SetTimecodeFormat(v); },
};

// Holds only the position; whether the name is drawn, and in which colour, is kFileNameShown's
// part. The text lines run shown, corner, colour (9, 10, 11 in the current form and 7, 8, 9 in
// both older ones), so moving one of them means moving the others too. All three label corners
// default to 1, and no record compares its corner with another's: two labels can be given the same
// corner.
constinit const SettingRecord kFileNameCorner{
    .name = "file name corner",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kChoice,
    .item = 608,
    .caption = "Location",
    .description = "Choose a location for the filename display within the video window.",
    .choices = kCorners,
    .minimum = 1,
    .maximum = 4,
    .defaultValue = 1,
    .textKey = "//Filename location",
    .text = {{{section::kDvr, 10}, {section::kDvrOld, 8}, {section::kDvrOldest, 8}}},
    .binaryRecord = 10111,
    .binaryOffset = 28,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .get = [](const ChannelEngine& e) { return e.Display().GetFileNameLocation(); },
    .set = [](ChannelEngine& e, int v) { e.Display().SetFileNameLocation(v); },
};

constinit const SettingRecord kSyncTagCorner{
    .name = "Nth frame tag corner",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kChoice,
    .item = 653,
    .caption = "Location",
    .description = "Choose a location for the Nth frame tag display within the video window.",
    .choices = kCorners,
    .minimum = 1,
    .maximum = 4,
    .defaultValue = 1,
    .textKey = "//Nth frame location",
    .text = {{{section::kDvr, 13}, {section::kDvrOld, 11}}},
    .binaryRecord = 10111,
    .binaryOffset = 36,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .get = [](const ChannelEngine& e) { return e.Display().GetNthFrameTagLocation(); },
    .set = [](ChannelEngine& e, int v) { e.Display().SetNthFrameTagLocation(v); },
};

// The labels shown, each in its colour (a zero byte of a colour is kept as 1).
constinit const SettingRecord kTimecodeShown{
    .name = "time code shown",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kColorCheck,
    .item = 610,
    .caption = "In Video",
    .description =
        "If selected, elapsed time - since the last recording started - is displayed in a corner of the video "
        "using the color selected.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Timecode visible",
    .text = {{{section::kDvr, 4, 8}, {section::kDvrOld, 2, 6}, {section::kDvrOldest, 2, 6}}},
    .binaryRecord = 10111,
    .binaryOffset = 4,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .copiedToTrackingSources = true,
    .get = [](const ChannelEngine& e) { return e.Display().IsShowTimecode() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetShowTimecode(v != 0); },
    .colour = {.textKey = "//Timecode color",
               .binaryOffset = 16,
               .defaultValue = {1, 255, 1},
               .get =
                   [](const ChannelEngine& e) {
                       // The engine getter hands the colour back through its three arguments
                       // instead of returning it, so a local is needed to collect the bytes. The
                       // braces zero it first, which keeps its content defined whatever the call
                       // writes.
                       SettingRgb c{};
                       // The index order is red, green, blue, the same as in the setter and the
                       // default: {1, 255, 1} is green. Swapping two indices on one side only
                       // would change the colour on each pass from engine to file and back.
                       e.Display().GetTimecodeColor(c[0], c[1], c[2]);
                       return c;
                   },
               .set = [](ChannelEngine& e, SettingRgb c) { e.Display().SetTimecodeColor(c[0], c[1], c[2]); }},
};

constinit const SettingRecord kFileNameShown{
    .name = "file name shown",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kColorCheck,
    .item = 607,
    .caption = "In Video",
    .description = "If selected, AVI file name is displayed in a corner of the video using the color selected.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Filename visible",
    .text = {{{section::kDvr, 9, 11}, {section::kDvrOld, 7, 9}, {section::kDvrOldest, 7, 9}}},
    .binaryRecord = 10111,
    .binaryOffset = 25,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .copiedToTrackingSources = true,
    .get = [](const ChannelEngine& e) { return e.Display().IsFileNameVisible() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetShowFileName(v != 0); },
    .colour = {.textKey = "//Filename color",
               .binaryOffset = 32,
               .defaultValue = {1, 255, 1},
               .get =
                   [](const ChannelEngine& e) {
                       SettingRgb c{};
                       // Reads the file name's own colour; each label keeps its colour separately
                       // in the engine, so this accessor must stay paired with SetFileNameColor
                       // below and not with the time code's calls.
                       e.Display().GetFileNameColor(c[0], c[1], c[2]);
                       return c;
                   },
               .set = [](ChannelEngine& e, SettingRgb c) { e.Display().SetFileNameColor(c[0], c[1], c[2]); }},
};

// Built like the other two label records, but with a red default, {255, 1, 1}, where theirs is
// green, and without a place in the oldest DVR form. The file name's three colour bytes fill 32 to
// 34 of record 10111 and this flag comes next at 35, so one byte more for that colour would
// overwrite it. The tag's own colour starts at 40, after the corner at 36.
constinit const SettingRecord kSyncTagShown{
    .name = "Nth frame tag shown",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kColorCheck,
    .item = 652,
    .caption = "In Video",
    .description =
        "If selected, Nth frame tag is displayed for every Nth frame in a corner of the video using the "
        "color selected.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Nth frame visible",
    .text = {{{section::kDvr, 12, 14}, {section::kDvrOld, 10, 12}}},
    .binaryRecord = 10111,
    .binaryOffset = 35,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .copiedToTrackingSources = true,
    .get = [](const ChannelEngine& e) { return e.Display().IsShowNthFrameTag() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetShowNthFrameTag(v != 0); },
    .colour = {.textKey = "//Nth frame color",
               .binaryOffset = 40,
               .defaultValue = {255, 1, 1},
               .get =
                   [](const ChannelEngine& e) {
                       // Starts at zero and is filled by the getter through its arguments, as with
                       // the other labels' colours. A default of 1 instead of 0 in the dim
                       // channels agrees with the engine's habit of keeping a zero byte as 1, so
                       // the default reads back unchanged.
                       SettingRgb c{};
                       e.Display().GetNthFrameTagColor(c[0], c[1], c[2]);
                       return c;
                   },
               .set = [](ChannelEngine& e, SettingRgb c) { e.Display().SetNthFrameTagColor(c[0], c[1], c[2]); }},
};

// The calibration of a behaviour source. Its use and its units are every
// behaviour source's: a change in one Source window is set on each.
constinit const SettingRecord kUseCalibration{
    .name = "calibration used",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 701,
    .caption = "Use Calibration",
    .description = "If selected current calibration factors will be used.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Use calib",
    .text = {{{section::kCalib, 0}}},
    .binaryRecord = 10010,
    .binaryOffset = 15,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .copiedToTrackingSources = true,
    .get = [](const ChannelEngine& e) { return e.Calibration().IsUseCalibration() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Calibration().SetUseCalibration(v != 0); },
};

// A change of units converts the bar lengths the engine holds.
constinit const SettingRecord kCalibUnits{
    .name = "calibration units",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kChoice,
    .item = 702,
    .caption = "Units",
    .description = "Choose calibration units (centimeters or inches).",
    .choices = {{{"cm", 0}, {"in.", 1}}},
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Calib units",
    .text = {{{section::kCalib, 1}}},
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10010,
    .binaryOffset = 4,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .copiedToTrackingSources = true,
    .get = [](const ChannelEngine& e) { return e.Calibration().GetCalibUnits(); },
    .set = [](ChannelEngine& e, int v) { e.Calibration().SetCalibUnits(v); },
};

// The window offers one bar (0) and two bars (1); a file's type 2 is kept.
constinit const SettingRecord kCalibType{
    .name = "calibration type",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kChoice,
    .item = 703,
    .caption = "Type",
    .description = "Choose calibration type (number of calibration bars).",
    .choices = {{{"One-Bar", 0}, {"Two-Bar", 1}}},
    .minimum = 0,
    .maximum = 2,
    .defaultValue = 0,
    .textKey = "//Calib type",
    .text = {{{section::kCalib, 2}}},
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10010,
    .binaryOffset = 8,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .get = [](const ChannelEngine& e) { return e.Calibration().GetCalibType(); },
    .set = [](ChannelEngine& e, int v) { e.Calibration().SetCalibType(v); },
};

// The Source window's rows (its calibration bars, a video file's
// brightness and contrast).
//
// The calibration bars: their colour, and their actual
// lengths in the calibration's units. The number fields take 1 to 1000; the
// engine and the files keep what a change of units makes of them (1000
// inches are 2540 cm). Each length's setter recomputes the factors.
constinit const SettingRecord kCalibBarColour{
    .name = "calibration bar colour",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kColour,
    .item = 704,
    .caption = "Color",
    .description = "Color for the reference bar(s).",
    .text = {{{section::kCalib, -1, 3}}},
    .binaryRecord = 10010,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .colour = {.textKey = "//Calib bars color",
               .binaryOffset = 12,
               .defaultValue = {0, 255, 0},
               .get = [](const ChannelEngine& e) { return e.Calibration().GetCalibBarsColor(); },
               .set = [](ChannelEngine& e, SettingRgb c) { e.Calibration().SetCalibBarColor(c[0], c[1], c[2]); }},
};

namespace {
// Shared limits for the three bar lengths, without accessors, which BarLength adds. The stored
// range is wider than what the number field takes, because a change of units can carry a valid
// entry past the field's ends: 1000 inches become 2540 cm, and 1 cm becomes about 0.39 inches,
// below the field's minimum of 1 but above the stored minimum of 0. Narrowing the range to 1 to
// 1000 would lose such lengths. With two decimals the longest value, 2540.00, takes exactly the
// seven characters of fieldWidth.
constexpr SettingDecimal kBarLength{
    .minimum = 0.0,
    .maximum = 2540.0,
    .defaultValue = 100.0,
    .sliderMaximum = 1000.0,
    .fieldMinimum = 1.0,
    .fieldWidth = 7,
    .shownDecimals = 2,
    .textDecimals = 2,
};

// Makes a bar's complete decimal part from the shared limits and that bar's own accessors, so a
// change to kBarLength reaches all three bars at once. The parameters are plain function pointers:
// a lambda converts to one only while it captures nothing. The function has to stay constexpr,
// since the constinit records call it in their initialisers and would not compile if it needed run
// time.
constexpr SettingDecimal BarLength(double (*get)(const ChannelEngine&), void (*set)(ChannelEngine&, double))
{
    // Works on a copy, as kBarLength is constant and is the starting point for each bar; only the
    // two accessors differ between the results.
    SettingDecimal d = kBarLength;
    d.get = get;
    d.set = set;
    return d;
}
}  // namespace

// The length is in whichever unit kCalibUnits holds, so the order of setting matters. A change of
// units converts the lengths the engine already has: with the engine at cm, setting 10 and then
// switching to inches leaves 10 / 2.54, about 3.94, while switching first and then setting 10
// leaves 10 inches. Units therefore go before lengths when both are applied. The range comes from
// the decimal part, not from the integer minimum and maximum, and binary record 10011 holds the
// value in 8 bytes from offset 16.
constinit const SettingRecord kCalibBarLength{
    .name = "calibration bar length",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kDecimalField,
    .item = 708,
    .caption = "Actual (cm)",
    .description = "Adjusts actual size of the reference bar in selected units (centimeters or inches).",
    .textKey = "//Num units",
    .text = {{{section::kCalibOneBar, 1}}},
    .binaryRecord = 10011,
    .binaryOffset = 16,
    .binaryBytes = 8,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .decimal = BarLength([](const ChannelEngine& e) { return e.Calibration().GetCalibNumUnits(); },
                         [](ChannelEngine& e, double v) { e.Calibration().SetCalibBarLength(v); }),
};

// The two-bar calibration has its own text section and binary record, apart from the single bar's,
// so a file can hold the lengths of both types side by side and a change of kCalibType need not
// overwrite either. The value takes the 8 bytes from 32 to 39 of record 10012, directly before the
// vertical length; a different width here would run into it. As with the single bar, units have to
// be set before this length.
constinit const SettingRecord kCalibHorzBarLength{
    .name = "calibration horizontal bar length",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kDecimalField,
    .item = 712,
    .caption = "Actual (cm)",
    .description = "Adjusts actual length of the horizontal reference bar in selected units (centimeters or inches).",
    .textKey = "//Num horiz units",
    .text = {{{section::kCalibTwoBars, 1}}},
    .binaryRecord = 10012,
    .binaryOffset = 32,
    .binaryBytes = 8,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .decimal = BarLength([](const ChannelEngine& e) { return e.Calibration().GetCalibNumHorizUnits(); },
                         [](ChannelEngine& e, double v) { e.Calibration().SetCalibHorzBarLength(v); }),
};

constinit const SettingRecord kCalibVertBarLength{
    .name = "calibration vertical bar length",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kDecimalField,
    .item = 716,
    .caption = "Actual (cm)",
    .description = "Adjusts actual length of the vertical reference bar in selected units (centimeters or inches).",
    .textKey = "//Num vert units",
    .text = {{{section::kCalibTwoBars, 3}}},
    .binaryRecord = 10012,
    .binaryOffset = 40,
    .binaryBytes = 8,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSource,
    .decimal = BarLength([](const ChannelEngine& e) { return e.Calibration().GetCalibNumVertUnits(); },
                         [](ChannelEngine& e, double v) { e.Calibration().SetCalibVertBarLength(v); }),
};

// A video file's brightness and contrast: the Source window's sliders step
// by tenths from 0.1 to 5.0 (the tone tables' rows), the text lines keep two
// decimals and record 10008 keeps tenths in a byte each. A file's value out
// of the range is clamped. Duplicate All Settings copies them onto a source
// that has a video file.
constinit const SettingRecord kFileBrightness{
    .name = "file brightness",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kDecimal,
    .item = 533,
    .caption = "Brightness",
    .description = "Adjusts brightness of the frames in file.",
    .page = 1,
    .textKey = "//Brightness",
    .text = {{{section::kFileSettings, 1}}},
    .binaryRecord = 10008,
    .binaryOffset = 4,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSourceFile,
    .decimal = {.minimum = 0.1,
                .maximum = 5.0,
                .defaultValue = 1.0,
                .sliderMaximum = 5.0,
                .stepsPerUnit = 10,
                .shownDecimals = 1,
                .textDecimals = 2,
                .get = [](const ChannelEngine& e) { return static_cast<double>(e.Files().GetFileBrightness()); },
                .set = [](ChannelEngine& e, double v) { e.Files().SetFileBrightness(static_cast<float>(v)); }},
};

constinit const SettingRecord kFileContrast{
    .name = "file contrast",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kDecimal,
    .item = 534,
    .caption = "Contrast",
    .description = "Adjusts contrast of the frames in file.",
    .page = 1,
    .textKey = "//Contrast",
    .text = {{{section::kFileSettings, 2}}},
    .binaryRecord = 10008,
    .binaryOffset = 5,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kSourceFile,
    .decimal = {.minimum = 0.1,
                .maximum = 5.0,
                .defaultValue = 1.0,
                .sliderMaximum = 5.0,
                .stepsPerUnit = 10,
                .shownDecimals = 1,
                .textDecimals = 2,
                .get = [](const ChannelEngine& e) { return static_cast<double>(e.Files().GetFileContrast()); },
                .set = [](ChannelEngine& e, double v) { e.Files().SetFileContrast(static_cast<float>(v)); }},
};
// End of the Source window's rows.

// The Source window's camera rows. A camera's properties may be raw register
// values or absolute ones, so a file may hold any 12-bit value; the sliders
// start at the ranges the window shows before a camera gives its own.
constexpr int kCameraRegisterMaximum = 4095;
constexpr std::array<SettingTextPlace, 6> kEveryCameraSection(int line, int colourLine)
{
    // The colour section comes first although its line is the second argument, so a swapped call
    // would still compile and read the wrong lines. The order of sections is also that of the
    // binary lists in the camera records: 10079 colour, 10081 mono, 10108 Grasshopper.
    return {{{section::kCameraFireflyColor, colourLine},
             {section::kCameraFireflyMono, line},
             {section::kCameraGrasshopper, line}}};
}

// Camera records leave out the engine accessors and binaryRecord and use the camera part instead.
// There get and set act on the device, while getKept and setKept act on a CameraSettingsRecord, so
// a value can be handled without touching a device. Values travel as double, and the cast to int
// drops any fraction: 7.9 sets a gain of 7. The slider starts at 0 to 12, but a file value up to
// 4095 is within the record's range; 4096 is not. Gain lies at offset 16 in each of the three
// binary records.
constinit const SettingRecord kCameraGain{
    .name = "camera gain",
    .window = SettingWindow::kSource,
    .item = 514,
    .caption = "Gain",
    .description = "Adjusts camera gain from 0 up to 12.",
    .page = 1,
    .minimum = 0,
    .maximum = kCameraRegisterMaximum,
    .defaultValue = 0,
    .textKey = "//Gain",
    .text = kEveryCameraSection(3, 3),
    .binaryBytes = 4,
    .camera = {.get = [](CameraDevice& c) { return static_cast<double>(c.GetGain()); },
               .set = [](CameraDevice& c, double v) { c.SetGain(static_cast<int>(v)); },
               .minimum = [](CameraDevice& c) { return static_cast<double>(c.GetGainMin()); },
               .maximum = [](CameraDevice& c) { return static_cast<double>(c.GetGainMax()); },
               .getKept = [](const CameraSettingsRecord& k) { return static_cast<double>(k.gain); },
               .setKept = [](CameraSettingsRecord& k, double v) { k.gain = static_cast<int>(v); },
               .sliderMinimum = 0,
               .sliderMaximum = 12,
               .rangeDescription = "Adjusts camera gain from %d up to %d.",
               .binary = {{{10079, 16}, {10081, 16}, {10108, 16}}},
               .copiedToAllCameras = true},
};

// A flag carried as a double like the other camera values: 1.0 or 0.0 going out, and anything but
// 0 counts as on coming in. No minimum or maximum call is given, since the range of a check box
// does not depend on the camera. The binary offset differs by camera: record 10079 has two 4-byte
// white balance values that the others lack, so the flag at 28 in those moves to 28 + 8 = 36.
constinit const SettingRecord kCameraAutoBrightness{
    .name = "camera auto brightness",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 515,
    .caption = "Auto Brightness",
    .description =
        "If selected, brightness is automatically adjusted by the camera, and the manual brightness "
        "control is disabled.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Auto brightness",
    .text = kEveryCameraSection(4, 4),
    .binaryBytes = 1,
    .camera = {.get = [](CameraDevice& c) { return c.IsAutoBrightness() ? 1.0 : 0.0; },
               .set = [](CameraDevice& c, double v) { c.SetAutoBrightness(v != 0); },
               .getKept = [](const CameraSettingsRecord& k) { return k.autoBrightness ? 1.0 : 0.0; },
               .setKept = [](CameraSettingsRecord& k, double v) { k.autoBrightness = v != 0; },
               .sliderMaximum = 1,
               .binary = {{{10079, 36}, {10081, 28}, {10108, 28}}}},
};

// The key "//Brightness" is also that of kFileBrightness; the section tells the two apart, so
// neither may be looked up by key alone. Brightness takes the 4 bytes at 20, right after the gain
// at 16, and comes before the white balance, which is why its offset and its text line are the
// same for all three cameras. The slider's 0 to 255 is only a starting range: the minimum and
// maximum calls give the device's own, and the two %d of rangeDescription stand for its ends.
constinit const SettingRecord kCameraBrightness{
    .name = "camera brightness",
    .window = SettingWindow::kSource,
    .item = 516,
    .caption = "Brightness",
    .description = "Adjusts camera brightness from 1 up to 255.",
    .page = 5,
    .minimum = 0,
    .maximum = kCameraRegisterMaximum,
    .defaultValue = 0,
    .textKey = "//Brightness",
    .text = kEveryCameraSection(5, 5),
    .binaryBytes = 4,
    .camera = {.get = [](CameraDevice& c) { return static_cast<double>(c.GetBrightness()); },
               .set = [](CameraDevice& c, double v) { c.SetBrightness(static_cast<int>(v)); },
               .minimum = [](CameraDevice& c) { return static_cast<double>(c.GetBrightnessMin()); },
               .maximum = [](CameraDevice& c) { return static_cast<double>(c.GetBrightnessMax()); },
               .getKept = [](const CameraSettingsRecord& k) { return static_cast<double>(k.brightness); },
               .setKept = [](CameraSettingsRecord& k, double v) { k.brightness = static_cast<int>(v); },
               .sliderMinimum = 0,
               .sliderMaximum = 255,
               .rangeDescription = "Adjusts camera brightness from %d up to %d.",
               .binary = {{{10079, 20}, {10081, 20}, {10108, 20}}}},
};

constinit const SettingRecord kCameraWhiteRed{
    .name = "camera white balance red",
    .window = SettingWindow::kSource,
    .item = 517,
    .caption = "W.B.(Red)",
    .description = "Adjusts camera white balance red value from 0 up to 1023.",
    .page = 10,
    .minimum = 0,
    .maximum = kCameraRegisterMaximum,
    .defaultValue = 0,
    .textKey = "//White balance red value",
    .text = {{{section::kCameraFireflyColor, 6}}},
    .binaryBytes = 4,
    .camera = {.get = [](CameraDevice& c) { return static_cast<double>(c.GetWhiteBalanceRed()); },
               .set = [](CameraDevice& c, double v) { c.SetWhiteBalanceRed(static_cast<int>(v)); },
               .minimum = [](CameraDevice& c) { return static_cast<double>(c.GetWhiteBalanceMin()); },
               .maximum = [](CameraDevice& c) { return static_cast<double>(c.GetWhiteBalanceMax()); },
               .getKept = [](const CameraSettingsRecord& k) { return static_cast<double>(k.whiteBalanceRed); },
               .setKept = [](CameraSettingsRecord& k, double v) { k.whiteBalanceRed = static_cast<int>(v); },
               .sliderMinimum = 0,
               .sliderMaximum = 1023,
               .rangeDescription = "Adjusts camera white balance red value from %d up to %d.",
               .binary = {{{10079, 24}}}},
};

constinit const SettingRecord kCameraWhiteBlue{
    .name = "camera white balance blue",
    .window = SettingWindow::kSource,
    .item = 518,
    .caption = "W.B. (Blue)",
    .description = "Adjusts camera white balance blue value from 0 up to 1023.",
    .page = 10,
    .minimum = 0,
    .maximum = kCameraRegisterMaximum,
    .defaultValue = 0,
    .textKey = "//White balance blue value",
    .text = {{{section::kCameraFireflyColor, 7}}},
    .binaryBytes = 4,
    .camera = {.get = [](CameraDevice& c) { return static_cast<double>(c.GetWhiteBalanceBlue()); },
               .set = [](CameraDevice& c, double v) { c.SetWhiteBalanceBlue(static_cast<int>(v)); },
               .minimum = [](CameraDevice& c) { return static_cast<double>(c.GetWhiteBalanceMin()); },
               .maximum = [](CameraDevice& c) { return static_cast<double>(c.GetWhiteBalanceMax()); },
               .getKept = [](const CameraSettingsRecord& k) { return static_cast<double>(k.whiteBalanceBlue); },
               .setKept = [](CameraSettingsRecord& k, double v) { k.whiteBalanceBlue = static_cast<int>(v); },
               .sliderMinimum = 0,
               .sliderMaximum = 1023,
               .rangeDescription = "Adjusts camera white balance blue value from %d up to %d.",
               .binary = {{{10079, 28}}}},
};

// The shutter in milliseconds: a file may hold up to the slider table's
// longest time; the camera's own range is its shortest and its limit.
constinit const SettingRecord kCameraShutter{
    .name = "camera shutter",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kShutterTable,
    .item = 513,
    .caption = "Shutter (ms)",
    .description = "Adjusts camera shutter speed (milliseconds).",
    .textKey = "//Shutter",
    .text = kEveryCameraSection(6, 8),
    .binaryBytes = 4,
    .decimal = {.minimum = 0.0, .maximum = 20000.0, .defaultValue = 0.0, .sliderMaximum = 20000.0, .textDecimals = 3},
    .camera = {.get = [](CameraDevice& c) { return static_cast<double>(c.GetShutter()); },
               .set = [](CameraDevice& c, double v) { c.SetShutter(static_cast<float>(v)); },
               .minimum = [](CameraDevice& c) { return static_cast<double>(c.GetShutterMin()); },
               .maximum = [](CameraDevice& c) { return static_cast<double>(c.GetShutterLimit()); },
               .getKept = [](const CameraSettingsRecord& k) { return static_cast<double>(k.shutterMs); },
               .setKept = [](CameraSettingsRecord& k, double v) { k.shutterMs = static_cast<float>(v); },
               .rangeDescription = "Adjusts camera shutter speed from %.3f up to %.0f milliseconds.",
               .binary = {{{10079, 32}, {10081, 24}, {10108, 24}}},
               .copiedToAllCameras = true},
};

// The 560 nm device's shutter: the same camera value in tenths of a
// millisecond between the device's own ends; the files keep it on the
// photometry camera's shutter line.
constinit const SettingRecord kDeviceShutter{
    .name = "photometry device shutter",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kTenths,
    .item = 521,
    .caption = "Shutter (ms)",
    .description = "Adjusts shutter speed from 15.9 up to 33.1 milliseconds.",
    .textKey = "//Shutter",
    .text = {{{section::kCameraGrasshopper, 6}}},
    .binaryBytes = 4,
    .decimal = {.minimum = 15.9, .maximum = 33.1, .defaultValue = 15.9, .sliderMaximum = 33.1, .textDecimals = 3},
    .camera = {.get = [](CameraDevice& c) { return static_cast<double>(c.GetShutter()); },
               .set = [](CameraDevice& c, double v) { c.SetShutter(static_cast<float>(v)); },
               .getKept = [](const CameraSettingsRecord& k) { return static_cast<double>(k.shutterMs); },
               .setKept = [](CameraSettingsRecord& k, double v) { k.shutterMs = static_cast<float>(v); },
               .binary = {{{10108, 24}}}},
};

// End of the Source window's camera rows.

}  // namespace brennot::settings::setting
