// The tracker window's settings: the whole-body, LED and marker trackers' values, the track's drawing and each object's
// colours.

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

// A record is plain data plus two captureless lambdas, and constinit makes the compiler reject it
// unless it can be built at compile time, so no start-up order matters between records. The
// designators must stay in the member order of SettingRecord, and members left out take its
// defaults. A const at namespace scope is local to its source unless an earlier declaration makes
// it extern. Here the range 0 to 255 fills the single byte at offset 36 exactly; a wider range
// would need a wider field.
constinit const SettingRecord kBodyThreshold{
    .name = "body threshold",
    .window = SettingWindow::kTracker,
    .item = 804,
    .caption = "Threshold",
    .description =
        "With \"ShowContours\" selected, adjust the threshold so that the object countours correspond "
        "with the image of the tracked object as closely as possible. Camera brightness and contrast may "
        "also require adjustment.",
    .page = 5,
    .minimum = 0,
    .maximum = 255,
    .defaultValue = 128,
    .textKey = "//Body threshold",
    .text = {{{section::kBody, 1}, {section::kBodyOld, 1}, {section::kBodyOldest, 1}}},
    .binaryRecord = 10072,
    .binaryOffset = 36,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().BodySettings().GetBodyThreshold(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().BodySettings().SetBodyThreshold(v); },
};

// The text entry moves between layouts: 4 in the two newer body sections but 3 in kBodyOldest,
// because that section has no contour treatment entry and everything after the threshold sits one
// place earlier. In record 10072 the value is the second of four single bytes: threshold 36, this
// one 37, motion measure 38 and use background 39.
constinit const SettingRecord kBodyCloseContour{
    .name = "body close contour level",
    .window = SettingWindow::kTracker,
    .item = 806,
    .caption = "     Close Contour",
    .description = "Adjusts as desired to merge segmented images of an animal's body into a single image.",
    .page = 1,
    .minimum = 0,
    .maximum = 10,
    .defaultValue = 0,
    .textKey = "//Close contour level",
    .text = {{{section::kBody, 4}, {section::kBodyOld, 4}, {section::kBodyOldest, 3}}},
    .binaryRecord = 10072,
    .binaryOffset = 37,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().BodySettings().GetBodyCloseContourLevel(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().BodySettings().SetBodyCloseContourLevel(v); },
};

// The detail filter comes before the close contour level in the text (3 against 4, or 2 against 3
// in the oldest section), although the window items run the other way round. No byte width is
// given, so the default of SettingRecord applies; the neighbouring fields in record 10072 start at
// 8 and 16, which leaves four bytes for this one.
constinit const SettingRecord kBodyDetailFilter{
    .name = "body detail filter",
    .window = SettingWindow::kTracker,
    .item = 807,
    .caption = "     Detail Filter",
    .description =
        "Adjusts the fineness of detail removed from the animal body. Also helps to remove parasite objects.",
    .page = 1,
    .minimum = 0,
    .maximum = 10,
    .defaultValue = 0,
    .textKey = "//Detail filter",
    .text = {{{section::kBody, 3}, {section::kBodyOld, 3}, {section::kBodyOldest, 2}}},
    .binaryRecord = 10072,
    .binaryOffset = 12,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().BodySettings().GetBodyDetailFilter(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().BodySettings().SetBodyDetailFilter(v); },
};

// The minimum is 1, so a size of zero is outside the range. The value can reach 10000 and so does
// not fit one byte; it starts at offset 16, and the largest area follows at 20. This is the last
// entry the three body sections share before kBody alone adds the largest area at 6, which is why
// later entries differ by section.
constinit const SettingRecord kBodyMinArea{
    .name = "body minimum area",
    .window = SettingWindow::kTracker,
    .item = 808,
    .caption = "Min Object Size",
    .description =
        "Select the smallest allowable size - in pixels - for trackable objects. Spurious tracking "
        "results are reduced because smaller objects are then ignored by tracking logic.",
    .page = 100,
    .minimum = 1,
    .maximum = 10000,
    .defaultValue = 5,
    .textKey = "//Body min area",
    .text = {{{section::kBody, 5}, {section::kBodyOld, 5}, {section::kBodyOldest, 4}}},
    .binaryRecord = 10072,
    .binaryOffset = 16,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().BodySettings().GetBodyMinArea(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().BodySettings().SetBodyMinArea(v); },
};

// ---- Whole-body tracker rows with side effects in the tracker window ----

namespace {
// Used twice by the record below: as the text of the choice with value 0 and as the row's own
// description. The two belong together because 0 is also the default, so a change of default needs
// the row's description changed with it.
constexpr const char* kDarkOnBright =
    "Selects relative color of the tracked object vs. background. Currently it is set for tracking a dark target "
    "object on a bright background.";
// Used only as the text of the choice with value 1. It says what is currently set, so it is true
// only while that choice is the selected one.
constexpr const char* kBrightOnDark =
    "Selects relative color of the tracked object vs. background. Currently it is set for tracking a bright target "
    "object on a dark background.";
}  // namespace

// Each choice carries its own description as a fourth member, and the nullptr before it just fills
// the third member so that the text lands in the right place. The stored value is the choice's
// second member, not its caption. The range 0 to 1 has to match the choice values, so a third
// choice needs the maximum raised as well. The value is entry 0 in every body section and the
// first field, offset 4, of record 10072.
constinit const SettingRecord kObjectVsBackground{
    .name = "object vs. background",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kChoice,
    .item = 802,
    .caption = "Object vs. Background",
    .description = kDarkOnBright,
    .choices = {{{"Dark on Bright", 0, nullptr, kDarkOnBright}, {"Bright on Dark", 1, nullptr, kBrightOnDark}}},
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Object background type",
    .text = {{{section::kBody, 0}, {section::kBodyOld, 0}, {section::kBodyOldest, 0}}},
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10072,
    .binaryOffset = 4,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().BodySettings().GetObjectVsBackground(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().BodySettings().SetObjectVsBackground(v); },
};

// The engine keeps a bool and the record an int, so the getter gives exactly 0 or 1 while the
// setter takes any non-zero value as on. The entry is 8, 7 or 6 by section: kBodyOld lacks the
// largest area, and kBodyOldest lacks that and the contour treatment too. It is the last of the
// four single bytes of record 10072, at offset 39.
constinit const SettingRecord kUseBackground{
    .name = "use background",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 803,
    .caption = "Use Background",
    .description =
        "When selected, a previously saved background image is subtracted from each frame.  Define and "
        "use a background image when parts of the arena have color similar to the target.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Use background",
    .text = {{{section::kBody, 8}, {section::kBodyOld, 7}, {section::kBodyOldest, 6}}},
    .binaryRecord = 10072,
    .binaryOffset = 39,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().BodySettings().IsUseBackground() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Tracking().BodySettings().SetUseBackground(v != 0); },
};

// The text places name only two sections, since in kBodyOldest the entry after the threshold is
// already the detail filter; adding that section here would read the filter level as a treatment.
// Values 1 and 2 name the procedures whose levels are held by the close contour and detail filter
// records. A new choice needs the maximum of 3 raised too.
constinit const SettingRecord kContourTreatment{
    .name = "contour treatment",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kChoice,
    .item = 805,
    .caption = "Contour Treatment",
    .description = "Select contour treatment procedure",
    .choices = {{{"None", 0}, {"Close Contour", 1}, {"Detail Filter", 2}, {"Advanced Filter", 3}}},
    .minimum = 0,
    .maximum = 3,
    .defaultValue = 0,
    .textKey = "//Cont treatment",
    .text = {{{section::kBody, 2}, {section::kBodyOld, 2}}},
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10072,
    .binaryOffset = 8,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().BodySettings().GetBodyContourTreatment(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().BodySettings().SetBodyContourTreatment(v); },
};

// This is the one record here that sets copiedToTrackingSources besides the ordinary tracking
// copy. Its entry is 7, 6 or 5 by section, always directly before use background. Byte 38 of
// record 10072 holds the flag. Whether the measure is also sent on is a separate value, kept by
// the next record.
constinit const SettingRecord kMotionMeasure{
    .name = "motion measure",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kCheckButton,
    .item = 810,
    .caption = "Motion Measure",
    .description =
        "When selected, a measure of frame-to-frame dissimilarity is written to the Ruvo and the DVT file "
        "for each video frame.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Motion measure",
    .text = {{{section::kBody, 7}, {section::kBodyOld, 6}, {section::kBodyOldest, 5}}},
    .binaryRecord = 10072,
    .binaryOffset = 38,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .copiedToTrackingSources = true,
    .get = [](const ChannelEngine& e) { return e.Tracking().BodySettings().IsMotionMeasureOn() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Tracking().BodySettings().SetMotionMeasure(v != 0); },
};

// With no window, item or caption this record only takes part in storing the value, and it names
// no copy group. The value is read from Outputs() but written through the body tracker's settings,
// so a change to either path has to keep the other in step. It shares the kBodyOutputs section and
// record 10034 with the body's send flag: entry 0 and byte 4 there, entry 1 and byte 5 here.
constinit const SettingRecord kSendMotionMeasure{
    .name = "send motion measure",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Send motion measure to MMF",
    .text = {{{section::kBodyOutputs, 1}}},
    .binaryRecord = 10034,
    .binaryOffset = 5,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .get = [](const ChannelEngine& e) { return e.Outputs().IsSendMotionMeasure() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Tracking().BodySettings().SetSendMotionMeasure(v != 0); },
};

// One row stands for the thresholds of all LEDs. The setter writes v to every one of them and the
// getter reads only index 0, which speaks for the rest as long as they are changed together. The
// entry is 5 in the current section and 4 in the old one, because the old one has no largest area
// before it.
constinit const SettingRecord kLedThreshold{
    .name = "LED threshold",
    .window = SettingWindow::kTracker,
    .item = 856,
    .caption = "Threshold",
    .description = "Threshold for brightness.",
    .page = 5,
    .minimum = 0,
    .maximum = 255,
    .defaultValue = 130,
    .textKey = "//LED threshold",
    .text = {{{section::kLedGeneral, 5}, {section::kLedGeneralOld, 4}}},
    .binaryRecord = 10073,
    .binaryOffset = 16,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().LedSettings().GetLedThreshold(0); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().LedSettings().SetAllLedThresholds(v); },
};

// Both sections hold this at entry 3, since the added largest area comes after it and so does not
// move it. The top of the range is 300, far below the 10000 of the whole-body row. In record 10073
// it starts at offset 8, between the LED count at 4 and the largest area at 12.
constinit const SettingRecord kLedMinArea{
    .name = "LED minimum area",
    .window = SettingWindow::kTracker,
    .item = 852,
    .caption = "Min Object Size",
    .description =
        "Select the smallest allowable size - in pixels - for trackable objects. Spurious tracking "
        "results are reduced because smaller objects are then ignored by tracking logic.",
    .page = 10,
    .minimum = 1,
    .maximum = 300,
    .defaultValue = 5,
    .textKey = "//LED min area",
    .text = {{{section::kLedGeneral, 3}, {section::kLedGeneralOld, 3}}},
    .binaryRecord = 10073,
    .binaryOffset = 8,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().LedSettings().GetLedMinObjectSize(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().LedSettings().SetLedMinObjectSize(v); },
};

// Only kLedGeneral has this entry; in kLedGeneralOld entry 4 is the threshold, so listing the old
// section here would take a brightness for an area. The default equals the maximum, 10000, so the
// limit starts as wide as the row allows. The range starts at 2, one above the smallest value of
// the minimum size row.
constinit const SettingRecord kLedMaxArea{
    .name = "LED maximum area",
    .window = SettingWindow::kTracker,
    .item = 853,
    .caption = "Max Object Size",
    .description =
        "Select the biggest allowable size - in pixels - for trackable objects. Spurious tracking "
        "results are reduced because bigger objects are then ignored by tracking logic.",
    .page = 100,
    .minimum = 2,
    .maximum = 10000,
    .defaultValue = 10000,
    .textKey = "//LED max area",
    .text = {{{section::kLedGeneral, 4}}},
    .binaryRecord = 10073,
    .binaryOffset = 12,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().LedSettings().GetLedMaxObjectSize(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().LedSettings().SetLedMaxObjectSize(v); },
};

// For LEDs the filter is just on or off, one byte at offset 18 after the threshold at 16 and the
// pure colours flag at 17. The markers' row with the same caption holds a level from 0 to 30
// instead, so the two cannot share code that assumes a flag.
constinit const SettingRecord kLedFilterDetails{
    .name = "LED filter details",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 855,
    .caption = "Filter Details",
    .description =
        "Adjusts the fineness of detail removed from the tracked objects. Also helps to remove parasite objects.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Use detail filter LED",
    .text = {{{section::kLedGeneral, 2}, {section::kLedGeneralOld, 2}}},
    .binaryRecord = 10073,
    .binaryOffset = 18,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().LedSettings().GetLedFilterDetails() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Tracking().LedSettings().SetLedFilterDetails(v != 0); },
};

// The number of LEDs is fixed when the program is built: the getter ignores the engine and there
// is no setter, so a count in a file cannot change it. Inside this namespace the plain name
// kLedCount means this record, which is why the constant is always written settings::kLedCount.
// The count is entry 0 of all five sections listed, which is why the values of single LEDs start
// at entry 1.
constinit const SettingRecord kLedCount{
    .name = "LED count",
    .minimum = 0,
    .maximum = settings::kLedCount,
    .defaultValue = settings::kLedCount,
    .textKey = "//Max num LED",
    .text = {{{section::kLedGeneral, 0},
              {section::kLedGeneralOld, 0},
              {section::kLedSingle, 0},
              {section::kLedOutputs, 0},
              {section::kLedAvgCentGrav, 0}}},
    .binaryRecord = 10073,
    .binaryOffset = 4,
    .scope = SettingScope::kSource,
    .get = [](const ChannelEngine&) { return settings::kLedCount; },
};

// Entry 16 exists only in the current kDrawing section, after the last entry the older layouts
// have, so no older place is given. In record 10102 it is the last of a run of single-byte flags,
// offsets 36 to 46, which the records below share out between them. A new flag must not reuse any
// offset in that run.
constinit const SettingRecord kStaticZoneColor{
    .name = "static zone color",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 1007,
    .caption = "Static Zone Color",
    .description = "When checked, the whole track is drawn in the color of the static zone each of its points lies in.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Color track by zone",
    .text = {{{section::kDrawing, 16}}},
    .binaryRecord = 10102,
    .binaryOffset = 46,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().IsStaticZoneColor() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetStaticZoneColor(v != 0); },
};

// The name and caption speak of joining points, and the setter calls SetConnectPoints, while the
// key in the text says "Show track". The key belongs to the saved text, so it should not be
// reworded to match the caption. The points themselves are switched by a separate record, at byte
// 38.
constinit const SettingRecord kConnectTrackPoints{
    .name = "connect track points",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 1001,
    .caption = "Connect Track Points",
    .description = "When checked, the points of the track are joined by lines.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Show track",
    .text = {{{section::kDrawing, 0}, {section::kDrawingOld1095, 0}, {section::kDrawingOld1091, 0}}},
    .binaryRecord = 10102,
    .binaryOffset = 36,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().IsConnectPoints() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetConnectPoints(v != 0); },
};

// The choices are listed with value 1 first and 0 second, so the position in the list is not the
// value: picking the first line gives 1, whole track. Code that stores a list index would turn the
// meaning round. With 0 the number of points drawn comes from the record for points to show.
constinit const SettingRecord kShowWholeTrack{
    .name = "show whole track",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kChoice,
    .item = 1005,
    .caption = "Track Portion",
    .description = "Draw the whole track, or only its last points.",
    .choices = {{{"Whole Track", 1}, {"Partial Track", 0}}},
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 1,
    .textKey = "//Show whole track",
    .text = {{{section::kDrawing, 1}, {section::kDrawingOld1095, 1}, {section::kDrawingOld1091, 1}}},
    .binaryRecord = 10102,
    .binaryOffset = 37,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().IsShowWholeTrack() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetShowWholeTrack(v != 0); },
};

// Independent of the lines that join the points: this flag is entry 3 and byte 38, the lines' flag
// entry 0 and byte 36, so either can be on without the other. Any non-zero value passed to the
// setter turns it on.
constinit const SettingRecord kShowTrackPoints{
    .name = "show track points",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 1004,
    .caption = "Show Track Points",
    .description = "When checked, the points of the track are drawn.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Show points of track",
    .text = {{{section::kDrawing, 3}, {section::kDrawingOld1095, 3}, {section::kDrawingOld1091, 3}}},
    .binaryRecord = 10102,
    .binaryOffset = 38,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().IsShowTrackPoints() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetShowTrackPoints(v != 0); },
};

// The limits come from HZN_VisualizStruct, so the row follows that type when its limits change.
// The default of 60 is written out here and has to stay between them. The number matters when the
// track portion is partial. It is the first field of record 10102, four bytes at offset 4,
// followed by the mark's shape at 8 and its size at 12.
constinit const SettingRecord kTrackPointsToShow{
    .name = "track points to show",
    .window = SettingWindow::kTracker,
    .item = 1006,
    .caption = "Points to Show",
    .description = "Number of the last track points drawn.",
    .page = 10,
    .minimum = HZN_VisualizStruct::kMinPointsToShow,
    .maximum = HZN_VisualizStruct::kMaxPointsToShow,
    .defaultValue = 60,
    .textKey = "//Number of track points to show when part of trajectory",
    .text = {{{section::kDrawing, 2}, {section::kDrawingOld1095, 2}, {section::kDrawingOld1091, 2}}},
    .binaryRecord = 10102,
    .binaryOffset = 4,
    .binaryBytes = 4,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().GetTrackPointsToShow(); },
    .set = [](ChannelEngine& e, int v) { e.Display().SetTrackPointsToShow(v); },
};

// Here the choice values do equal their positions, 0 to 4. The number itself is what goes into the
// files, so a new shape should be added at the end with the maximum raised; putting one in the
// middle would change the meaning of saved values. Four bytes are kept for it although one would
// hold the range.
constinit const SettingRecord kCentGravShape{
    .name = "centre of gravity shape",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kChoice,
    .item = 1017,
    .caption = "Cent.Grav. Shape",
    .description = "Shape of the center of gravity mark.",
    .choices = {{{"Cross-hair", 0}, {"Circle", 1}, {"Filled Circle", 2}, {"Square", 3}, {"Filled Square", 4}}},
    .minimum = 0,
    .maximum = 4,
    .defaultValue = 0,
    .textKey = "//Cent. grav. shape",
    .text = {{{section::kDrawing, 6}, {section::kDrawingOld1095, 6}, {section::kDrawingOld1091, 6}}},
    .binaryRecord = 10102,
    .binaryOffset = 8,
    .binaryBytes = 4,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().GetCentGravShape(); },
    .set = [](ChannelEngine& e, int v) { e.Display().SetCentGravShape(v); },
};

// The minimum is 1, so the mark cannot be given a size of zero; hiding it is the job of the show
// flag. The field ends at byte 15 of record 10102, and the three-byte colours of the averaged
// centre of gravity, the tracking window and the fill of all objects follow at 16, 19 and 22.
constinit const SettingRecord kCentGravSize{
    .name = "centre of gravity size",
    .window = SettingWindow::kTracker,
    .item = 1018,
    .caption = "Cent.Grav. Size",
    .description = "Size of the center of gravity mark in pixels.",
    .page = 1,
    .minimum = 1,
    .maximum = 50,
    .defaultValue = 10,
    .textKey = "//Cent. grav. size",
    .text = {{{section::kDrawing, 7}, {section::kDrawingOld1095, 7}, {section::kDrawingOld1091, 7}}},
    .binaryRecord = 10102,
    .binaryOffset = 12,
    .binaryBytes = 4,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().GetCentGravSize(); },
    .set = [](ChannelEngine& e, int v) { e.Display().SetCentGravSize(v); },
};

// A level from 0 to 30, where the LEDs have only a flag. The three sections listed hold it at
// entry 2, after the default colours flag at 1. The kMarkerGeneralOldest section, which that flag
// also lists, is left out here. In record 10092 the flag is at offset 8 and this level at 12.
constinit const SettingRecord kMarkerFilterDetails{
    .name = "marker filter details",
    .window = SettingWindow::kTracker,
    .item = 905,
    .caption = "Filter Details",
    .description =
        "Adjusts the fineness of detail removed from the tracked objects. Also helps to remove parasite objects.",
    .page = 1,
    .minimum = 0,
    .maximum = 30,
    .defaultValue = 0,
    .textKey = "//Detail filter level Markers",
    .text = {{{section::kMarkerGeneral, 2}, {section::kMarkerGeneralOld, 2}, {section::kMarkerGeneralOld1074, 2}}},
    .binaryRecord = 10092,
    .binaryOffset = 12,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().MarkerSettings().GetMarkersDetailFilter(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().MarkerSettings().SetMarkerFilterDetails(v); },
};

// The markers' values. In the binary records the five colour blocks (three
// bytes for each marker) and the selection come before the thresholds; the
// hues are int16 and every other HSV block is followed by twelve spare bytes.
constexpr int kMarkers = 12;

// One record serves all twelve markers through getAt and setAt, with an index from 0 to 11. In
// kMarkerSingle the count comes first, then twelve active flags (1 to 12) and twelve target
// colours (13 to 24), so the thresholds start at 25; index 3 is entry 28. In record 10018 they
// start at 200, directly after the flags at 188 to 199, so index 3 is byte 203. The key is split
// in two because the marker's number goes between the parts.
constinit const SettingRecord kMarkerThreshold{
    .name = "marker threshold",
    .window = SettingWindow::kTracker,
    .item = 912,
    .caption = "Mrk %d Threshold",
    .description = "Threshold for brightness.",
    .page = 5,
    .minimum = 0,
    .maximum = 255,
    .defaultValue = 230,
    .textKey = "//Marker ",
    .text = {{{section::kMarkerSingle, 25}}},
    .binaryRecord = 10018,
    .binaryOffset = 200,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = kMarkers,
    .textStride = 1,
    .textKeyTail = " threshold",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e, int i) { return e.Tracking().MarkerSettings().GetMarkerThreshold(i); },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().MarkerSettings().SetMarkerThreshold(i, v); },
};

// The text keeps six entries for each marker together, in the order H, DH, S, DS, V, DV, hence the
// stride of 6: index 0 has its hue at entry 1, index 1 at 7, index 11 at 67. The binary record
// keeps each quantity as its own block instead. A hue reaches 360, too much for a byte, so it
// takes two: index 11 is at 8 + 22 = 30, and the block ends where the hue tolerances start, at 32.
constinit const SettingRecord kMarkerHue{
    .name = "marker hue",
    .window = SettingWindow::kTracker,
    .item = 915,
    .caption = "Mrk %d H",
    .description = "Threshold for hue in degrees.",
    .page = 5,
    .minimum = 0,
    .maximum = 360,
    .defaultValue = 0,
    .textKey = "//Marker ",
    .text = {{{section::kMarkerColorRanges, 1}}},
    .binaryRecord = 10065,
    .binaryOffset = 8,
    .binaryBytes = 2,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = kMarkers,
    .textStride = 6,
    .textKeyTail = " H threshold",
    .binaryStride = 2,
    .getAt = [](const ChannelEngine& e, int i) { return e.Tracking().MarkerSettings().GetMarkerHue(i); },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().MarkerSettings().SetMarkerHue(i, v); },
};

// Saturation is a percentage and fits one byte. The block starts at 56: the hue tolerances take 32
// to 43 and the twelve spare bytes 44 to 55. For index 2 the text entry is 3 + 2 * 6 = 15 and the
// byte 56 + 2 = 58.
constinit const SettingRecord kMarkerSaturation{
    .name = "marker saturation",
    .window = SettingWindow::kTracker,
    .item = 916,
    .caption = "Mrk %d S (%)",
    .description = "Threshold for saturation.",
    .page = 5,
    .minimum = 0,
    .maximum = 100,
    .defaultValue = 0,
    .textKey = "//Marker ",
    .text = {{{section::kMarkerColorRanges, 3}}},
    .binaryRecord = 10065,
    .binaryOffset = 56,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = kMarkers,
    .textStride = 6,
    .textKeyTail = " S threshold",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e, int i) { return e.Tracking().MarkerSettings().GetMarkerSaturation(i); },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().MarkerSettings().SetMarkerSaturation(i, v); },
};

// The value block starts at 104, after the saturation tolerances at 80 to 91 and their spare bytes
// at 92 to 103. In the text it is the fifth of each marker's six entries, so index 1 is at 5 + 6 =
// 11. The stride must stay equal to the number of quantities kept per marker.
constinit const SettingRecord kMarkerValue{
    .name = "marker value",
    .window = SettingWindow::kTracker,
    .item = 917,
    .caption = "Mrk %d V (%)",
    .description = "Threshold for value.",
    .page = 5,
    .minimum = 0,
    .maximum = 100,
    .defaultValue = 0,
    .textKey = "//Marker ",
    .text = {{{section::kMarkerColorRanges, 5}}},
    .binaryRecord = 10065,
    .binaryOffset = 104,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = kMarkers,
    .textStride = 6,
    .textKeyTail = " V threshold",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e, int i) { return e.Tracking().MarkerSettings().GetMarkerValue(i); },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().MarkerSettings().SetMarkerValue(i, v); },
};

// The tolerance stops at 120 and so fits one byte, unlike the hue it goes with. Its block at 32
// follows the hues with no gap, 8 + 12 * 2 = 32, so making the hues wider would run into it. In
// the text it comes directly after its hue: entry 2 for index 0 and 8 for index 1.
constinit const SettingRecord kMarkerHueTolerance{
    .name = "marker hue tolerance",
    .window = SettingWindow::kTracker,
    .item = 918,
    .caption = "Mrk %d, H Tolerance",
    .description = "Range for hue in degrees.",
    .page = 5,
    .minimum = 0,
    .maximum = 120,
    .defaultValue = 20,
    .textKey = "//Marker ",
    .text = {{{section::kMarkerColorRanges, 2}}},
    .binaryRecord = 10065,
    .binaryOffset = 32,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = kMarkers,
    .textStride = 6,
    .textKeyTail = " DH threshold",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e, int i) { return e.Tracking().MarkerSettings().GetMarkerHueTolerance(i); },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().MarkerSettings().SetMarkerHueTolerance(i, v); },
};

// The block starts at 80, which is 56 plus twelve saturations plus twelve spare bytes. The text
// entry is one after the saturation of the same marker, so index 11 is at 4 + 66 = 70. Three
// strided records separate this percentage from the others only by their first entry and offset,
// so those two numbers are what to check when one is copied.
constinit const SettingRecord kMarkerSaturationTolerance{
    .name = "marker saturation tolerance",
    .window = SettingWindow::kTracker,
    .item = 919,
    .caption = "Mrk %d, S Tolerance (%)",
    .description = "Range for saturation.",
    .page = 5,
    .minimum = 0,
    .maximum = 100,
    .defaultValue = 20,
    .textKey = "//Marker ",
    .text = {{{section::kMarkerColorRanges, 4}}},
    .binaryRecord = 10065,
    .binaryOffset = 80,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = kMarkers,
    .textStride = 6,
    .textKeyTail = " DS threshold",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e,
                int i) { return e.Tracking().MarkerSettings().GetMarkerSaturationTolerance(i); },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().MarkerSettings().SetMarkerSaturationTolerance(i, v); },
};

// This is the last quantity in both layouts. For index 11 the text entry is 6 + 66 = 72, the end
// of the section's twelve groups of six, and the byte is 128 + 11 = 139. Adding a marker would
// move or overrun several blocks of record 10065, so kMarkers cannot be raised without setting the
// offsets again.
constinit const SettingRecord kMarkerValueTolerance{
    .name = "marker value tolerance",
    .window = SettingWindow::kTracker,
    .item = 920,
    .caption = "Mrk %d, V Tolerance (%)",
    .description = "Range for value.",
    .page = 5,
    .minimum = 0,
    .maximum = 100,
    .defaultValue = 20,
    .textKey = "//Marker ",
    .text = {{{section::kMarkerColorRanges, 6}}},
    .binaryRecord = 10065,
    .binaryOffset = 128,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = kMarkers,
    .textStride = 6,
    .textKeyTail = " DV threshold",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e, int i) { return e.Tracking().MarkerSettings().GetMarkerValueTolerance(i); },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().MarkerSettings().SetMarkerValueTolerance(i, v); },
};

// In the text each marker's smallest and largest size stand side by side, so the stride is 2 and
// the smallest sizes take the odd entries: 1, 3, up to 23. In record 10093 they form a block of
// their own, twelve values of four bytes from 8 to 55. The caption carries no number; the
// description has the %d for it.
constinit const SettingRecord kMarkerMinSize{
    .name = "marker minimum size",
    .window = SettingWindow::kTracker,
    .item = 923,
    .caption = "Min Size",
    .description =
        "Select the smallest allowable size - in pixels - for trackable object Marker %d. Spurious "
        "tracking results are reduced because smaller objects are then ignored by tracking logic.",
    .page = 10,
    .minimum = 1,
    .maximum = 10000,
    .defaultValue = 5,
    .textKey = "//Marker ",
    .text = {{{section::kMarkerSizes, 1}}},
    .binaryRecord = 10093,
    .binaryOffset = 8,
    .binaryBytes = 4,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = kMarkers,
    .textStride = 2,
    .textKeyTail = " min size",
    .binaryStride = 4,
    .getAt = [](const ChannelEngine& e, int i) { return e.Tracking().MarkerSettings().GetMarkerMinObjectSize(i); },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().MarkerSettings().SetMarkerMinObjectSize(i, v); },
};

// The largest sizes take the even text entries, 2 to 24, between the smallest ones. Their binary
// block starts at 56, directly after the smallest sizes: 8 + 12 * 4 = 56, so index 1 is at 60. The
// default is the top of the range, so a marker starts with the widest limit the row allows.
constinit const SettingRecord kMarkerMaxSize{
    .name = "marker maximum size",
    .window = SettingWindow::kTracker,
    .item = 924,
    .caption = "Max Size",
    .description =
        "Select the biggest allowable size - in pixels - for trackable object Marker %d. Spurious tracking "
        "results are reduced because bigger objects are then ignored by tracking logic.",
    .page = 10,
    .minimum = 2,
    .maximum = 10000,
    .defaultValue = 10000,
    .textKey = "//Marker ",
    .text = {{{section::kMarkerSizes, 2}}},
    .binaryRecord = 10093,
    .binaryOffset = 56,
    .binaryBytes = 4,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = kMarkers,
    .textStride = 2,
    .textKeyTail = " max size",
    .binaryStride = 4,
    .getAt = [](const ChannelEngine& e, int i) { return e.Tracking().MarkerSettings().GetMarkerMaxObjectSize(i); },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().MarkerSettings().SetMarkerMaxObjectSize(i, v); },
};

// The tracker window's drawing colours and colour choices. The flags are the
// drawing record's; the whole-body tracker keeps the animal's colours in its
// own section and record.
namespace {
// Turns an EngineDisplay getter with three output references into a function that returns the
// colour as one value. The member pointer is a template argument rather than a parameter, so each
// getter gives a plain function whose address can be stored in a compile-time record without any
// captured state.
template <void (EngineDisplay::*Get)(std::uint8_t&, std::uint8_t&, std::uint8_t&) const>
SettingRgb DisplayColour(const ChannelEngine& e)
{
    // The braces zero the three parts, so the result has a defined value whatever the getter does.
    // The elements are bound directly to std::uint8_t references, so the element type of
    // SettingRgb cannot be changed without changing the getters too.
    SettingRgb c{};
    (e.Display().*Get)(c[0], c[1], c[2]);
    return c;
}
// The counterpart for writing: it spreads the colour over the setter's three arguments, in the
// same order 0, 1, 2 as the getter fills them. The order has to agree in both templates, or a
// value read and written back would come out with its parts exchanged.
template <void (EngineDisplay::*Set)(std::uint8_t, std::uint8_t, std::uint8_t)>
void SetDisplayColour(ChannelEngine& e, SettingRgb c)
{
    (e.Display().*Set)(c[0], c[1], c[2]);
}
}  // namespace

// A row with a colour and no number, so there is no range, getter or setter outside the colour
// part. In each text place the second number is the entry of the value and the third the entry of
// the colour; -1 says the section has no value for this row. The colour takes bytes 24 to 26 of
// record 10072 and is the first of four colours there, at 24, 27, 30 and 33.
constinit const SettingRecord kBodyTrackColour{
    .name = "body track colour",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kColour,
    .item = 1002,
    .caption = "Track Color",
    .description = "Select color to draw the track of the animal.",
    .textKey = "//Body track color",
    .text = {{{section::kBody, -1, 9}, {section::kBodyOld, -1, 8}, {section::kBodyOldest, -1, 7}}},
    .binaryRecord = 10072,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .colour = {.textKey = "//Body track color",
               .binaryOffset = 24,
               .defaultValue = {1, 255, 1},
               .get = DisplayColour<&EngineDisplay::GetBodyTrackColor>,
               .set = SetDisplayColour<&EngineDisplay::SetTrackColor>},
};

// Flag and colour belong to the same section and the same record here, so a place gives both
// entries, 10 and 11, and the colour part names no record of its own. In record 10102 they still
// lie apart: the flag at byte 42, the colour at 19 to 21. The entries are equal in all three
// drawing layouts, because the layouts first differ at entry 12.
constinit const SettingRecord kShowTrackingWindow{
    .name = "show tracking window",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kColorCheck,
    .item = 1011,
    .caption = "Tracking Window",
    .description = "When checked, the tracking window is drawn in the selected color.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 1,
    .textKey = "//Show tracking wnd",
    .text = {{{section::kDrawing, 10, 11}, {section::kDrawingOld1095, 10, 11}, {section::kDrawingOld1091, 10, 11}}},
    .binaryRecord = 10102,
    .binaryOffset = 42,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().IsShowTrackingWindow() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetShowTrackingWindow(v != 0); },
    .colour = {.textKey = "//Color of tracking wnd",
               .binaryOffset = 19,
               .defaultValue = {255, 255, 0},
               .get = DisplayColour<&EngineDisplay::GetTrackingWindowColor>,
               .set = SetDisplayColour<&EngineDisplay::SetTrackingWindowColor>},
};

// The flag and its colour are kept in different places: the flag with the drawing values, the
// colour with the whole body's. So the first three text places give only a value entry, the last
// three give -1 and a colour entry, and the colour part names its own record, 10072, where the
// flag uses 10102. The plain check gives the same flag a second row, item 1013, without a colour,
// for views of several tracked objects.
constinit const SettingRecord kShowCentGrav{
    .name = "show centre of gravity",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kColorCheck,
    .item = 1012,
    .caption = "Center of Gravity",
    .description = "When checked, the center of gravity of the animal is drawn in the selected color.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 1,
    .textKey = "//Show cent. grav.",
    .text = {{{section::kDrawing, 5},
              {section::kDrawingOld1095, 5},
              {section::kDrawingOld1091, 5},
              {section::kBody, -1, 10},
              {section::kBodyOld, -1, 9},
              {section::kBodyOldest, -1, 8}}},
    .binaryRecord = 10102,
    .binaryOffset = 40,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().IsShowCentGrav() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetShowCentGrav(v != 0); },
    .colour = {.textKey = "//Body cent. grav. color",
               .binaryRecord = 10072,
               .binaryOffset = 27,
               .defaultValue = {255, 0, 0},
               .get = DisplayColour<&EngineDisplay::GetBodyCentGravColor>,
               .set = SetDisplayColour<&EngineDisplay::SetBodyCentGravColor>},
    .plainCheck = {.item = 1013,
                   .caption = "Center of Gravity",
                   .description = "When checked, the center of gravity of each tracked object is drawn."},
};

// Flag and colour share the drawing section, entries 8 and 9 in all three layouts, and record
// 10102, bytes 41 and 16 to 18. Which objects count in the average is not decided here but by the
// records for LEDs and markers in the average, one flag for each object.
constinit const SettingRecord kShowAveragedCentGrav{
    .name = "show averaged centre of gravity",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kColorCheck,
    .item = 1014,
    .caption = "Averaged Center of Gravity",
    .description = "When checked, the averaged center of gravity for selected LEDs will be shown.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Show average cent. grav.",
    .text = {{{section::kDrawing, 8, 9}, {section::kDrawingOld1095, 8, 9}, {section::kDrawingOld1091, 8, 9}}},
    .binaryRecord = 10102,
    .binaryOffset = 41,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().IsShowAvgCentGrav() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetShowAvgCentGrav(v != 0); },
    .colour = {.textKey = "//Color of averaged cent. grav.",
               .binaryOffset = 16,
               .defaultValue = {255, 0, 0},
               .get = DisplayColour<&EngineDisplay::GetAveragedCentGravColor>,
               .set = SetDisplayColour<&EngineDisplay::SetAveragedCentGravColor>},
};

// The flag's entry is 12 in the two newer drawing sections but 17 in kDrawingOld1091, where the
// contour flags and the fill of all objects all stand five entries later. The colour comes from
// the body sections at 11, 10 or 9, directly after the centre of gravity colour in each, and from
// bytes 30 to 32 of record 10072. As with the centre of gravity, a plain check shares the flag.
constinit const SettingRecord kShowContour{
    .name = "show contour",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kColorCheck,
    .item = 1020,
    .caption = "Contour",
    .description = "When checked, the contour of the animal is drawn in the selected color.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Show contour",
    .text = {{{section::kDrawing, 12},
              {section::kDrawingOld1095, 12},
              {section::kDrawingOld1091, 17},
              {section::kBody, -1, 11},
              {section::kBodyOld, -1, 10},
              {section::kBodyOldest, -1, 9}}},
    .binaryRecord = 10102,
    .binaryOffset = 43,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().IsShowContour() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetShowContour(v != 0); },
    .colour = {.textKey = "//Body contour color",
               .binaryRecord = 10072,
               .binaryOffset = 30,
               .defaultValue = {255, 1, 1},
               .get = DisplayColour<&EngineDisplay::GetBodyContourColor>,
               .set = SetDisplayColour<&EngineDisplay::SetBodyContourColor>},
    .plainCheck = {.item = 1021,
                   .caption = "Show Contours",
                   .description = "When checked, the contours of the tracked objects are drawn."},
};

// Follows the contour flag by one in every place: entries 13, 13 and 18, byte 44, and the colour
// at 12, 11 or 10 in the body sections. The colour takes bytes 33 to 35 of record 10072, the last
// three before the body threshold at 36, so there is no room to widen it.
constinit const SettingRecord kFillContour{
    .name = "fill contour",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kColorCheck,
    .item = 1022,
    .caption = "Fill Contour",
    .description = "When checked, the contour of the animal is filled with the selected color.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Fill contour",
    .text = {{{section::kDrawing, 13},
              {section::kDrawingOld1095, 13},
              {section::kDrawingOld1091, 18},
              {section::kBody, -1, 12},
              {section::kBodyOld, -1, 11},
              {section::kBodyOldest, -1, 10}}},
    .binaryRecord = 10102,
    .binaryOffset = 44,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().IsFillContour() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetFillContour(v != 0); },
    .colour = {.textKey = "//Body fill contour color",
               .binaryRecord = 10072,
               .binaryOffset = 33,
               .defaultValue = {255, 255, 1},
               .get = DisplayColour<&EngineDisplay::GetBodyFillContourColor>,
               .set = SetDisplayColour<&EngineDisplay::SetBodyFillContourColor>},
    .plainCheck = {.item = 1023,
                   .caption = "Fill Contours",
                   .description = "When checked, the contours of the tracked objects are filled."},
};

// The value kept is the setting a recording reports as well: a change sets
// the drawing and the setting, so a save and a refill show what was ticked.
constinit const SettingRecord kFillAllObjects{
    .name = "fill all objects",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kColorCheck,
    .item = 1024,
    .caption = "Fill All Objects",
    .description = "When checked, every object found is filled with the selected color.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Fill all contours",
    .text = {{{section::kDrawing, 14, 15}, {section::kDrawingOld1095, 14, 15}, {section::kDrawingOld1091, 19, 20}}},
    .binaryRecord = 10102,
    .binaryOffset = 45,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().GetFillAllObjectsSetting() ? 1 : 0; },
    .set =
        [](ChannelEngine& e, int v) {
            // Both calls take the same test, so any non-zero v counts as on for the two of them
            // alike. Leaving one out would keep that side at its former state while the other
            // changes.
            e.Display().SetFillAllObjects(v != 0);
            e.Display().SetRecordedFillAll(v != 0);
        },
    .colour = {.textKey = "//Color to fill all found contours",
               .binaryOffset = 22,
               .defaultValue = {1, 255, 255},
               .get = DisplayColour<&EngineDisplay::GetFillAllContoursColor>,
               .set = SetDisplayColour<&EngineDisplay::SetFillAllContoursColor>},
};

// The flag is on by default, where the matching flag for markers is off. It stands at entry 1 in
// both LED sections, before the entries that moved, so old and new agree. In record 10073 it sits
// between the threshold at byte 16 and the detail filter flag at 18.
constinit const SettingRecord kLedPureColours{
    .name = "LED pure colours",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 851,
    .caption = "Pure Colors",
    .description =
        "When checked, Capture automatically finds LEDs using pure red, green, and/or blue hues. The user "
        "can not select other colors.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 1,
    .textKey = "//Use auto colors LED",
    .text = {{{section::kLedGeneral, 1}, {section::kLedGeneralOld, 1}}},
    .binaryRecord = 10073,
    .binaryOffset = 17,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().LedSettings().IsLedPureColors() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Tracking().LedSettings().SetLedPureColors(v != 0); },
};

// Lists four sections, one more than the markers' detail level does, and the flag is entry 1 in
// each of them. The byte at offset 8 of record 10092 is followed by the detail level at 12, so
// bytes 9 to 11 are claimed by no record here.
constinit const SettingRecord kMarkerDefaultColours{
    .name = "marker default colours",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 901,
    .caption = "Default Colors",
    .description =
        "When checked, Capture automatically finds Markers using default colors. The user can not select "
        "other colors.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Use auto colors Markers",
    .text = {{{section::kMarkerGeneral, 1},
              {section::kMarkerGeneralOld, 1},
              {section::kMarkerGeneralOld1074, 1},
              {section::kMarkerGeneralOldest, 1}}},
    .binaryRecord = 10092,
    .binaryOffset = 8,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().MarkerSettings().IsMarkerDefaultColors() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Tracking().MarkerSettings().SetMarkerDefaultColors(v != 0); },
};

// The tracker window's objects of the averaged centre of gravity.
constinit const SettingRecord kLedInAverage{
    .name = "LED in average",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 1015,
    .caption = "LED %d in Average",
    .description = "When checked, LED %d counts in the averaged center of gravity.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 1,
    .textKey = "//LED ",
    .text = {{{section::kLedAvgCentGrav, 1}}},
    .binaryRecord = 10020,
    .binaryOffset = 8,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = settings::kLedCount,
    .textStride = 1,
    .textKeyTail = " selected for computation of Averaged CG",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e,
                int i) { return e.Tracking().LedSettings().IsLedUsedForAveragedCentGrav(i) ? 1 : 0; },
    .setAt = [](ChannelEngine& e, int i,
                int v) { e.Tracking().LedSettings().SetLedUsedForAveragedCentGrav(i, v != 0); },
};

// Each marker has its own flag, on by default, so every marker counts until it is taken out. Index
// i is text entry 1 + i, 1 to 12, and byte 8 + i of record 10021, 8 to 19. The key begins with a
// small m, unlike the other marker keys; it belongs to the saved text, so it should stay as it is
// spelled.
constinit const SettingRecord kMarkerInAverage{
    .name = "marker in average",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 1016,
    .caption = "Mrk %d in Average",
    .description = "When checked, Marker %d counts in the averaged center of gravity.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 1,
    .textKey = "//marker ",
    .text = {{{section::kMarkerAvgCentGrav, 1}}},
    .binaryRecord = 10021,
    .binaryOffset = 8,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = kMarkers,
    .textStride = 1,
    .textKeyTail = " selected for computation of Averaged CG",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e,
                int i) { return e.Tracking().MarkerSettings().IsMarkerUsedForAveragedCentGrav(i) ? 1 : 0; },
    .setAt = [](ChannelEngine& e, int i,
                int v) { e.Tracking().MarkerSettings().SetMarkerUsedForAveragedCentGrav(i, v != 0); },
};

// This is the only record here that reaches back to kDrawingOld1055, and there the flag is entry 3
// instead of 4. The other drawing records do not list that section, so their entries must not be
// assumed to hold for it. Byte 39 of record 10102 lies between the flags for track points and
// centre of gravity.
constinit const SettingRecord kShowConnections{
    .name = "show connections",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 1010,
    .caption = "Show Connections",
    .description = "When checked, the connections are drawn in the video.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Show LED and marker connections",
    .text = {{{section::kDrawing, 4},
              {section::kDrawingOld1095, 4},
              {section::kDrawingOld1091, 4},
              {section::kDrawingOld1055, 3}}},
    .binaryRecord = 10102,
    .binaryOffset = 39,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Display().IsShowConnections() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Display().SetShowConnections(v != 0); },
};

// The tracker window's LED and marker rows.
// Each LED and marker tracked (its check box) and the colour it is found
// by (its swatch, picked from the video). The records hold the target
// colours first and the flags after the four drawing colours' blocks; the
// text sections the flags first, then the target colours. Whoever sets them
// updates the tracker's colour vectors or tables and its areas after.
constinit const SettingRecord kLedActive{
    .name = "LED active",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kColorCheck,
    .item = 857,
    .caption = "LED %d",
    .description = "Select color of LED %d to track.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//LED ",
    .text = {{{section::kLedSingle, 1, 1 + settings::kLedCount}}},
    .binaryRecord = 10016,
    .binaryOffset = 8 + 3 * settings::kLedCount * 5,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = settings::kLedCount,
    .textStride = 1,
    .textKeyTail = " active",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e, int i) { return e.Tracking().LedSettings().IsLedSelected(i) ? 1 : 0; },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().LedSettings().SetLedSelected(i, v != 0); },
    .colour = {.textKey = "//LED ",
               .binaryOffset = 8,
               .defaultValue = {255, 0, 0},
               .textKeyTail = " target color",
               .binaryStride = 3,
               .getAt =
                   [](const ChannelEngine& e, int i) {
                       // The getter fills three references, so the colour is gathered in a local
                       // and returned whole. The target colours are the first block of record
                       // 10016, three bytes for each LED: index 2 is at 8 + 2 * 3 = 14 to 16. The
                       // flags come after five such blocks, the target colours and the four
                       // drawing colours.
                       SettingRgb c{};
                       e.Tracking().LedSettings().GetLedColor(i, c[0], c[1], c[2]);
                       return c;
                   },
               .setAt = [](ChannelEngine& e, int i,
                           SettingRgb c) { e.Tracking().LedSettings().SetLedColor(i, c[0], c[1], c[2]); }},
};

// For twelve markers the flags are text entries 1 to 12 and the target colours 13 to 24. In record
// 10018 the colours take bytes 8 to 43, and the flags start after five blocks of 36 bytes: 8 + 3 *
// 12 * 5 = 188. They end at 199, directly before the thresholds, whose offset of 200 is written
// out by hand and has to be changed together with kMarkers.
constinit const SettingRecord kMarkerActive{
    .name = "marker active",
    .window = SettingWindow::kTracker,
    .itemKind = SettingItemKind::kColorCheck,
    .item = 906,
    .caption = "Marker %d",
    .description = "Select color of Marker %d to track.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Marker ",
    .text = {{{section::kMarkerSingle, 1, 1 + kMarkers}}},
    .binaryRecord = 10018,
    .binaryOffset = 8 + 3 * kMarkers * 5,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = kMarkers,
    .textStride = 1,
    .textKeyTail = " active",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e, int i) { return e.Tracking().MarkerSettings().IsMarkerSelected(i) ? 1 : 0; },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().MarkerSettings().SetMarkerSelected(i, v != 0); },
    .colour = {.textKey = "//Marker ",
               .binaryOffset = 8,
               .defaultValue = {255, 0, 0},
               .textKeyTail = " target color",
               .binaryStride = 3,
               .getAt =
                   [](const ChannelEngine& e, int i) {
                       // Starts from zeroes and lets the getter fill the three parts, as for the
                       // LEDs. The marker with index 11 has its colour at 8 + 33 = 41 to 43 of
                       // record 10018, the end of the target block; the track colours start at 44.
                       SettingRgb c{};
                       e.Tracking().MarkerSettings().GetMarkerColor(i, c[0], c[1], c[2]);
                       return c;
                   },
               .setAt = [](ChannelEngine& e, int i,
                           SettingRgb c) { e.Tracking().MarkerSettings().SetMarkerColor(i, c[0], c[1], c[2]); }},
};

namespace {
// The form of DisplayColour for getters that take an object's index. The index is passed on
// without a check, so the caller has to keep it between 0 and one below the count of the record
// that uses the function.
template <void (EngineDisplay::*Get)(int, std::uint8_t&, std::uint8_t&, std::uint8_t&) const>
SettingRgb ObjectColour(const ChannelEngine& e, int i)
{
    SettingRgb c{};
    (e.Display().*Get)(i, c[0], c[1], c[2]);
    return c;
}
// Passes the index and the three parts on to the setter. The setter given here has to be the
// partner of the getter in the same record; the two are named separately, and their types alone do
// not show a mismatch, since all these setters have the same signature.
template <void (EngineDisplay::*Set)(int, std::uint8_t, std::uint8_t, std::uint8_t)>
void SetObjectColour(ChannelEngine& e, int i, SettingRgb c)
{
    (e.Display().*Set)(i, c[0], c[1], c[2]);
}

/// One of the colours each LED or marker is drawn in (a swatch under the
/// object's visualisations): `k` 0 track, 1 centre of gravity, 2 contour,
/// 3 contour fill. The LED record (10016) and the marker record (10018)
/// hold the target colours first, then these four blocks of three bytes
/// for each object; the text sections hold them after the active flags,
/// the target colours (and the markers' thresholds).
struct DrawColourPlace {
    // Decides everything that differs between the two kinds of object: the count, the key, the
    // section, the record, the first window item and whether a block of thresholds has to be
    // skipped in the text.
    bool leds;
    // Used as an index into the two tables below, so it has to be 0 to 3. It also moves the window
    // item by one, the text by one entry for each object and the binary offset by three bytes for
    // each object, so the four colours must keep this order.
    int k;
};
// Indexed by the colour's number, in the order track, centre of gravity, contour, fill. The
// captions carry no object number; the description passed by each record has the %d.
constexpr const char* kDrawCaptions[4] = {"Track", "Cent.Grav.", "Contour", "Fill"};
// Same order as the captions. Each tail begins with a space because the object's number comes
// directly before it, as in "//LED ", the number, " track color". These strings are part of the
// saved text and are spelled apart from the captions on purpose of matching it, so the two tables
// are edited separately.
constexpr const char* kDrawKeyTails[4] = {" track color", " cent. grav. color", " contour color",
                                          " contour fill color"};

// Builds the whole record from the kind of object and the colour's number, so the eight records
// below cannot disagree in their layout. It is constexpr because they are constinit: an argument
// that is not a constant would stop the build. The record keeps the name and description as
// pointers, so they have to be strings that live as long as the program, such as literals.
constexpr SettingRecord DrawColour(DrawColourPlace p, const char* name, const char* description, SettingRgb first,
                                   SettingRgb (*getAt)(const ChannelEngine&, int),
                                   void (*setAt)(ChannelEngine&, int, SettingRgb))
{
    // The count sets the size of every block. For markers it is 12, so the text blocks start at 1
    // + 12 * (3 + k): 37, 49, 61 and 73. The first lies directly after the thresholds at 25 to 36,
    // and the last ends at 84. For LEDs one block less comes before them, hence 2 + k.
    const int objects = p.leds ? settings::kLedCount : kMarkers;
    // The same key goes into the record and into its colour part, and so does the tail, because
    // these rows have no value beside the colour.
    const char* key = p.leds ? "//LED " : "//Marker ";
    // The LED section: count, flags and target colours, then the blocks; the
    // marker section has the thresholds' block before them.
    const int firstLine = 1 + objects * (p.leds ? 2 + p.k : 3 + p.k);
    // The offset 8 + 3 * objects * (1 + k) skips the target colours with the 1. For markers that
    // gives 44, 80, 116 and 152, and the last block ends at 187, just before the active flags at
    // 188. The items run from 859 for LEDs and 908 for markers, so the markers' four end at 911,
    // next to the threshold row at 912. A fifth colour would collide with both.
    return SettingRecord{
        .name = name,
        .window = SettingWindow::kTracker,
        .itemKind = SettingItemKind::kColour,
        .item = static_cast<std::uint32_t>((p.leds ? 859 : 908) + p.k),
        .caption = kDrawCaptions[p.k],
        .description = description,
        .textKey = key,
        .text = {{{p.leds ? section::kLedSingle : section::kMarkerSingle, -1, firstLine}}},
        .binaryRecord = static_cast<std::uint16_t>(p.leds ? 10016 : 10018),
        .scope = SettingScope::kSource,
        .copy = SettingCopy::kTracking,
        .count = objects,
        .textStride = 1,
        .textKeyTail = kDrawKeyTails[p.k],
        .colour = {.textKey = key,
                   .binaryOffset = 8 + 3 * objects * (1 + p.k),
                   .defaultValue = first,
                   .textKeyTail = kDrawKeyTails[p.k],
                   .binaryStride = 3,
                   .getAt = getAt,
                   .setAt = setAt},
    };
}
}  // namespace

// Colour 0: item 859, the first block after the target colours in record 10016. The aggregate
// {true, 0} selects LEDs and the colour's number; the getter and setter named here must belong to
// that same number, since the builder cannot check it.
constinit const SettingRecord kLedTrackColour = DrawColour(
    {true, 0}, "LED track colour", "Select color to draw track of LED %d.", {255, 1, 1},
    ObjectColour<&EngineDisplay::GetLedTrackColor>, SetObjectColour<&EngineDisplay::SetLedTrackColor>);
// Colour 1: item 860, one block of three bytes per LED further on than the track colours. The
// default is pure red, where the track's has 1 in the second and third parts.
constinit const SettingRecord kLedCentGravColour = DrawColour(
    {true, 1}, "LED centre of gravity colour", "Select color to draw center of gravity of LED %d.", {255, 0, 0},
    ObjectColour<&EngineDisplay::GetLedCentGravColor>, SetObjectColour<&EngineDisplay::SetLedCentGravColor>);
// Colour 2: item 861. The text entries start at 1 + 4 * settings::kLedCount, after the active
// flags, the target colours and the two blocks for track and centre of gravity.
constinit const SettingRecord kLedContourColour = DrawColour(
    {true, 2}, "LED contour colour", "Select color to show contour of LED %d tracked.", {255, 0, 0},
    ObjectColour<&EngineDisplay::GetLedContourColor>, SetObjectColour<&EngineDisplay::SetLedContourColor>);
// Colour 3, the last block: it ends exactly where the active flags of record 10016 start, at 8 +
// 15 * settings::kLedCount. The default is a lighter red than the contour's, so outline and fill
// can be told apart; the markers' two defaults are equal.
constinit const SettingRecord kLedFillColour = DrawColour(
    {true, 3}, "LED fill colour", "Select color to fill contour of LED %d tracked.", {255, 128, 128},
    ObjectColour<&EngineDisplay::GetLedFillColor>, SetObjectColour<&EngineDisplay::SetLedFillColor>);
// Colour 0 of the markers: item 908, text entries 37 to 48 and bytes 44 to 79 of record 10018. The
// thresholds stand before this block in the text but after all the colours in the binary record,
// so the two layouts cannot be derived from one another by a fixed shift.
constinit const SettingRecord kMarkerTrackColour = DrawColour(
    {false, 0}, "marker track colour", "Select color to draw track of Marker %d", {255, 1, 1},
    ObjectColour<&EngineDisplay::GetMarkerTrackColor>, SetObjectColour<&EngineDisplay::SetMarkerTrackColor>);
// Colour 1 of the markers: item 909, text entries 49 to 60 and bytes 80 to 115. For index 2 that
// is entry 51 and bytes 86 to 88.
constinit const SettingRecord kMarkerCentGravColour = DrawColour(
    {false, 1}, "marker centre of gravity colour", "Select color to draw center of gravity of Marker %d", {255, 0, 0},
    ObjectColour<&EngineDisplay::GetMarkerCentGravColor>, SetObjectColour<&EngineDisplay::SetMarkerCentGravColor>);
// Colour 2 of the markers: item 910, text entries 61 to 72 and bytes 116 to 151. It uses the same
// default as the centre of gravity colour.
constinit const SettingRecord kMarkerContourColour = DrawColour(
    {false, 2}, "marker contour colour", "Select color to show contour of Marker %d tracked.", {255, 0, 0},
    ObjectColour<&EngineDisplay::GetMarkerContourColor>, SetObjectColour<&EngineDisplay::SetMarkerContourColor>);
// Colour 3 of the markers: item 911, text entries 73 to 84 and bytes 152 to 187, the last before
// the active flags.
constinit const SettingRecord kMarkerFillColour = DrawColour(
    {false, 3}, "marker fill colour", "Select color to fill contour of Marker %d tracked.", {255, 0, 0},
    ObjectColour<&EngineDisplay::GetMarkerFillColor>, SetObjectColour<&EngineDisplay::SetMarkerFillColor>);

// Each marker's sensitivity threshold (no window row).
constinit const SettingRecord kMarkerSensitivity{
    .name = "marker sensitivity",
    .minimum = 0,
    .maximum = 255,
    .defaultValue = 255,
    .textKey = "//Marker ",
    .text = {{{section::kMarkerSensitivity, 1}}},
    .binaryRecord = 10043,
    .binaryOffset = 8,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .count = kMarkers,
    .textStride = 1,
    .textKeyTail = " sensitivity threshold",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e, int i) { return e.Tracking().MarkerSettings().GetMarkerSensitivity(i); },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().MarkerSettings().SetMarkerSensitivity(i, v); },
};

// The whole body's largest area and the jitter detection (no window rows).
constinit const SettingRecord kBodyMaxArea{
    .name = "body maximum area",
    .minimum = 0,
    .maximum = 10000000,
    .defaultValue = 100000,
    .textKey = "//Body max area",
    .text = {{{section::kBody, 6}}},
    .binaryRecord = 10072,
    .binaryOffset = 20,
    .scope = SettingScope::kSource,
    .copy = SettingCopy::kTracking,
    .get = [](const ChannelEngine& e) { return e.Tracking().BodySettings().GetBodyMaxArea(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().BodySettings().SetBodyMaxArea(v); },
};

// Both directions go through Outputs(), unlike the send flags below. The record names no window
// row and no copy group, so it is kept for each source without belonging to the tracking copy. It
// is the single value of its section here, entry 0, and one byte at offset 4 of record 10087.
constinit const SettingRecord kJitterDetection{
    .name = "jitter detection",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Use jitter detection",
    .text = {{{section::kJitter, 0}}},
    .binaryRecord = 10087,
    .binaryOffset = 4,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .get = [](const ChannelEngine& e) { return e.Outputs().IsUseJitterDetection() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Outputs().SetUseJitterDetection(v != 0); },
};

// The first source's coordinates sent to the acquisition system: the whole
// body's centre of gravity (the centre of gravity row's send button), each
// LED's and each marker's (their rows' send buttons). Only the first
// source's sections and records hold them.
constinit const SettingRecord kSendBodyCentGrav{
    .name = "send body centre of gravity",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Send body cent. grav. to MMF",
    .text = {{{section::kBodyOutputs, 0}}},
    .binaryRecord = 10034,
    .binaryOffset = 4,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .get = [](const ChannelEngine& e) { return e.Outputs().IsSendCentGravCoords() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Tracking().BodySettings().SetSendCentGravCoords(v != 0); },
};

// Each LED's flag is read from Outputs() but written through the LED settings, the same split as
// for the body's send flag. There is no copy group, in keeping with the values being the first
// source's alone. Entry 0 of the section is the LED count, so index i is entry 1 + i and byte 8 +
// i of record 10032.
constinit const SettingRecord kSendLed{
    .name = "send LED",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//LED ",
    .text = {{{section::kLedOutputs, 1}}},
    .binaryRecord = 10032,
    .binaryOffset = 8,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .count = settings::kLedCount,
    .textStride = 1,
    .textKeyTail = " cent. grav. to MMF",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e, int i) { return e.Outputs().IsLedSendCoords(i) ? 1 : 0; },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().LedSettings().SetLedSendCoords(i, v != 0); },
};

// The markers' version of the record above, with the same split between reading from Outputs() and
// writing through the tracker's settings. The twelve flags are text entries 1 to 12 and bytes 8 to
// 19 of record 10033. The tail equals the LEDs' one, so only the first part of the key and the
// section tell the two apart in the text.
constinit const SettingRecord kSendMarker{
    .name = "send marker",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Marker ",
    .text = {{{section::kMarkerOutputs, 1}}},
    .binaryRecord = 10033,
    .binaryOffset = 8,
    .binaryBytes = 1,
    .scope = SettingScope::kSource,
    .count = kMarkers,
    .textStride = 1,
    .textKeyTail = " cent. grav. to MMF",
    .binaryStride = 1,
    .getAt = [](const ChannelEngine& e, int i) { return e.Outputs().IsMarkerSendCoords(i) ? 1 : 0; },
    .setAt = [](ChannelEngine& e, int i, int v) { e.Tracking().MarkerSettings().SetMarkerSendCoords(i, v != 0); },
};

}  // namespace brennot::settings::setting
