// Global Config's and the program's own settings: compression, the event options, the speed averaging, the layers'
// transparencies, the camera frame rate, the recording's conditions and folder, and the 3D reconstruction.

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

// Describes program-level settings as constant-initialised records, in which one entry ties a
// setting's range and default to its place in the text file, its place in the binary file and the
// functions that reach the live value. File-wide entries go through a ChannelEngine or
// SourceChannel, program ones through the SettingsContext, whose records member several of them
// share. The recording conditions form a group of their own: their reads and writes take the
// events lock, and a write also re-arms the engines. Line numbers and byte offsets are file
// format, so moving one changes how saved files are read. Where a record lists several text
// places, the same setting sits at a different line in some of those sections.
constinit const SettingRecord kMpeg4Quality{
    .name = "MPEG-4 quality",
    .window = SettingWindow::kGlobalConfig,
    .item = 763,
    .caption = "MPEG4 Quality",
    .description =
        "Adjusts the image quality in the recorded MPEG AVI file between 1 and 10 (bitrate/500000). "
        "Experiment to find the lowest setting that is acceptable for your application.",
    .page = 1,
    .minimum = 1,
    .maximum = 10,
    .defaultValue = 4,
    .textKey = "//MPEG quality",
    .text = {{{section::kCompression, 0}, {section::kCommonOld, 2}}},
    .binaryRecord = 10095,
    .binaryOffset = 0,
    .scope = SettingScope::kFileWide,
    .get = [](const ChannelEngine& e) { return e.Recording().GetMpeg4Quality(); },
    .set = [](ChannelEngine& e, int v) { e.Recording().SetMpeg4Quality(v); },
};

constinit const SettingRecord kCoordsSendMode{
    .name = "coordinates send mode",
    .minimum = 0,
    .maximum = 3,
    .defaultValue = 1,
    .textKey = "//Sending coords to ZVR",
    .text = {{{section::kExperimentCommon, 0}}},
    .binaryRecord = 10003,
    .binaryOffset = 0,
    .scope = SettingScope::kFileWide,
    .get = [](const ChannelEngine& e) { return e.Source().GetCoordsSendMode(); },
    .set = [](ChannelEngine& e, int v) { e.Source().SetCoordsSendMode(v); },
};

// The stored number is the flag, not the position in the list: "Single" comes first but stores 1,
// and "Multiple" comes second and stores 0. Reordering the choices is harmless to files, while
// renumbering them would reverse the meaning of saved settings.
constinit const SettingRecord kSingleAnimal{
    .name = "single animal",
    .window = SettingWindow::kGlobalConfig,
    .itemKind = SettingItemKind::kChoice,
    .item = 770,
    .caption = "Animals in Area",
    .description = "Choose if LEDs or markers are located on a single animal or different animals.",
    .choices = {{{"Single", 1}, {"Multiple", 0}}},
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 1,
    .textKey = "//Single or multiple animals",
    .text = {{{section::kExperimentCommon, 1}}},
    .binaryRecord = 10003,
    .binaryOffset = 4,
    .scope = SettingScope::kFileWide,
    .get = [](const ChannelEngine& e) { return e.Tracking().LedSettings().IsLedSingleAnimal() ? 1 : 0; },
    .set =
        [](ChannelEngine& e, int v) {
            // One choice in the window covers LEDs and markers alike, so any nonzero value turns
            // both flags on and 0 turns both off.
            e.Tracking().LedSettings().SetLedSingleAnimal(v != 0);
            // The getter asks the LED settings only, so this second write is what keeps the
            // markers in step. Without it the setting would read back as changed while marker
            // tracking still held its former value.
            e.Tracking().MarkerSettings().SetMarkerSingleAnimal(v != 0);
        },
};

constinit const SettingRecord kComputeEventsWhenArmed{
    .name = "compute events when armed",
    .window = SettingWindow::kGlobalConfig,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 772,
    .caption = "Compute when Armed",
    .description =
        "If checked, events will be computed and digital outputs sent when Wendrik is armed but not recording yet.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "// Compute events when armed for remote recording",
    .text = {{{section::kCommonEvents, 0}, {section::kComputeEventsArmedOld, 0}}},
    .binaryRecord = 10075,
    .binaryOffset = 0,
    .binaryBytes = 1,
    .scope = SettingScope::kProgram,
    .getProgram = [](const SettingsContext& c) { return c.ComputeEventsWhenArmed() ? 1 : 0; },
    .setProgram = [](const SettingsContext& c, int v) { c.SetComputeEventsWhenArmed(v != 0); },
};

// On by default, unlike the option to compute when armed. No byte count is given here, in contrast
// to that one-byte flag, and the delay that belongs to this option follows in the same record at
// offset 4.
constinit const SettingRecord kInterruptEventsWhenLost{
    .name = "interrupt events when lost",
    .window = SettingWindow::kGlobalConfig,
    .itemKind = SettingItemKind::kCheckBox,
    .item = 773,
    .caption = "Interrupt when object disappears",
    .description = "If checked, events will be interrupted if tracked object cannot be found.",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 1,
    .textKey = "//Interrupt events if object disappears",
    .text = {{{section::kCommonEvents, 1}}},
    .binaryRecord = 10094,
    .binaryOffset = 0,
    .scope = SettingScope::kProgram,
    .getProgram = [](const SettingsContext& c) { return c.InterruptEventsWhenLost() ? 1 : 0; },
    .setProgram = [](const SettingsContext& c, int v) { c.SetInterruptEventsWhenLost(v != 0); },
};

// Whole seconds from 1 to 30. Zero is outside the range, so "never interrupt" is expressed by the
// flag before it and not by a delay. Neither accessor looks at that flag, so the delay keeps its
// value while interruption is switched off.
constinit const SettingRecord kInterruptWait{
    .name = "interrupt delay",
    .window = SettingWindow::kGlobalConfig,
    .item = 774,
    .caption = "     Interrupt Delay (s)",
    .description =
        "With \"Interrupt when object disappears\" selected, the Interrupt Delay defines waiting time before events "
        "will be interrupted after tracking stops finding the object.",
    .page = 1,
    .minimum = 1,
    .maximum = 30,
    .defaultValue = 5,
    .textKey = "//Max wait time before interrupting",
    .text = {{{section::kCommonEvents, 2}}},
    .binaryRecord = 10094,
    .binaryOffset = 4,
    .scope = SettingScope::kProgram,
    .getProgram = [](const SettingsContext& c) { return c.InterruptWaitSeconds(); },
    .setProgram = [](const SettingsContext& c, int v) { c.SetInterruptWaitSeconds(v); },
};

// The slider stops at 10.0 s but the setting itself may reach 60.0 s, so a file's 25 s is accepted
// although the slider cannot be dragged there. With ten steps to the second the slider has 100
// steps from end to end. A file's 75 s is passed over and leaves the current interval, in contrast
// to the transparencies, which are clamped.
constinit const SettingRecord kSpeedAveraging{
    .name = "speed averaging",
    .window = SettingWindow::kGlobalConfig,
    .itemKind = SettingItemKind::kDecimal,
    .item = 769,
    .caption = "Speed Averaging Interval (s)",
    .description =
        "Size of sliding time window (in seconds) to average speed values. Instant speed values are "
        "used if the intervalue value is 0.",
    .page = 10,
    .textKey = "//Speed window size",
    .text = {{{section::kSpeedWindow, 0}}},
    .binaryRecord = 10037,
    .binaryOffset = 0,
    .binaryBytes = 8,
    .scope = SettingScope::kFileWide,
    .copy = SettingCopy::kSource,
    // Two decimals, so that the one frame period the engines use for 0 shows
    // as itself (0.03 s at 30 fps), not as 0.0 or 0.1.
    .decimal = {.minimum = 0.0,
                .maximum = 60.0,
                .defaultValue = 0.0,
                .sliderMaximum = 10.0,
                .stepsPerUnit = 10,
                .shownDecimals = 2,
                .textDecimals = -1,
                .fileOutOfRangePassedOver = true,
                .get = [](const ChannelEngine& e) { return e.Source().GetSpeedAveragingInterval(); },
                .set = [](ChannelEngine& e, double v) { e.Source().SetSpeedAveragingInterval(v); }},
};

// The layer transparencies: Global Config's sliders step by tenths; the text
// lines keep two decimals; the binary records keep floats. A file's value out
// of 0-1 is clamped.
constinit const SettingRecord kSceneTransparency{
    .name = "scene transparency",
    .window = SettingWindow::kGlobalConfig,
    .itemKind = SettingItemKind::kDecimal,
    .item = 765,
    .caption = "Scenes",
    .description = "Change transparency of all layers with arenas and zones of interest",
    .page = 1,
    .textKey = "//Arena transpar",
    .text = {{{section::kViewInfo, 4}, {section::kViewInfoOld, 3}}},
    .binaryRecord = 10103,
    .binaryOffset = 16,
    .binaryBytes = 4,
    .scope = SettingScope::kProgram,
    .copy = SettingCopy::kTracking,  // each engine's copy, with the display settings
    .decimal = {
        .minimum = 0.0,
        .maximum = 1.0,
        .defaultValue = 0.5,
        .sliderMaximum = 1.0,
        .stepsPerUnit = 10,
        .shownDecimals = 1,
        .textDecimals = 2,
        .eachSource = true,
        // Each engine's view settings keep the value for its arena's
        // and zones' fill.
        .get = [](const ChannelEngine& e) { return static_cast<double>(e.Display().GetSceneTransparency()); },
        .set = [](ChannelEngine& e, double v) { e.Display().SetSceneTransparency(static_cast<float>(v)); },
        .getProgram = [](const SettingsContext& c) { return static_cast<double>(c.records.sceneTransparency); },
        .setProgram = [](const SettingsContext& c, double v) { c.records.sceneTransparency = static_cast<float>(v); }},
};

// Unlike the scene transparency, this has no engine accessors: the one copy is in the context's
// records. It is kept as a float and handed out as a double, so 0.3 comes back as roughly
// 0.30000001; compare with a tolerance, not for equality. The two text decimals hide that
// difference in the file.
constinit const SettingRecord kTrajectoryTransparency{
    .name = "trajectory transparency",
    .window = SettingWindow::kGlobalConfig,
    .itemKind = SettingItemKind::kDecimal,
    .item = 766,
    .caption = "Trajectory",
    .description = "Change transparency of the trajectory layers",
    .page = 1,
    .textKey = "//Track transpar",
    .text = {{{section::kDrawing, 18}, {section::kDrawingOld1095, 17}, {section::kDrawingOld1091, 22}}},
    .binaryRecord = 10102,
    .binaryOffset = 32,
    .binaryBytes = 4,
    .scope = SettingScope::kProgram,
    .decimal = {
        .minimum = 0.0,
        .maximum = 1.0,
        .defaultValue = 0.5,
        .sliderMaximum = 1.0,
        .stepsPerUnit = 10,
        .shownDecimals = 1,
        .textDecimals = 2,
        .eachSource = true,
        .getProgram = [](const SettingsContext& c) { return static_cast<double>(c.records.trackTransparency); },
        .setProgram = [](const SettingsContext& c, double v) { c.records.trackTransparency = static_cast<float>(v); }},
};

constinit const SettingRecord kObjectTransparency{
    .name = "object transparency",
    .window = SettingWindow::kGlobalConfig,
    .itemKind = SettingItemKind::kDecimal,
    .item = 767,
    .caption = "Objects",
    .description = "Adjust transparency of all object layers (center of gravity, tracking window, contour and body)",
    .page = 1,
    .textKey = "//Contour transpar",
    .text = {{{section::kDrawing, 17}, {section::kDrawingOld1095, 16}, {section::kDrawingOld1091, 21}}},
    .binaryRecord = 10102,
    .binaryOffset = 28,
    .binaryBytes = 4,
    .scope = SettingScope::kProgram,
    .decimal = {
        .minimum = 0.0,
        .maximum = 1.0,
        .defaultValue = 0.5,
        .sliderMaximum = 1.0,
        .stepsPerUnit = 10,
        .shownDecimals = 1,
        .textDecimals = 2,
        .eachSource = true,
        .getProgram = [](const SettingsContext& c) { return static_cast<double>(c.records.contourTransparency); },
        .setProgram = [](const SettingsContext& c,
                         double v) { c.records.contourTransparency = static_cast<float>(v); }},
};

// Global Config's camera rows.

constinit const SettingRecord kCameraFrameRate{
    .name = "camera frame rate",
    .window = SettingWindow::kGlobalConfig,
    .itemKind = SettingItemKind::kOfferedChoice,
    .item = 751,
    .caption = "Frame Rate, fps",
    .description = "Set camera frame rate.",
    .minimum = 1,
    .maximum = kMaxSettingsFrameRate,
    .defaultValue = 30,
    .textKey = "//Camera framerate",
    .text = {{{section::kCommon, 2}, {section::kViewInfo, 2}}},
    // A rate of 0 (an older file's) or beyond the range leaves the rates as they are.
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10000,
    .binaryOffset = 8,
    .binaryEachSource = {.binaryRecord = 10103, .binaryOffset = 8},
    .scope = SettingScope::kFileWide,
    .get = [](const ChannelEngine& e) { return e.Source().GetCameraFrameRate(); },
    .setChannel = [](SourceChannel& c, int v) { c.ApplyFrameRateSetting(v); },
};
// ---- The recording's start and stop conditions ----------------------------

namespace {
/// A value of the program's start and stop conditions, read under their lock.
template <std::int32_t RecordingStartStop::*Field>
int ConditionValue(const SettingsContext& c)
{
    // Lock and schedule are taken from the same ProgramEvents object. The field is chosen at
    // compile time through the member pointer, which gives each condition record its own plain
    // function for the getProgram slot. The return value is copied before the guard lets go of the
    // lock, so the caller gets a number and no reference to shared state.
    ProgramEvents& events = c.sources.Context().events;
    std::lock_guard<platform::RecursiveLock> guard(events.Lock());
    return events.schedule.*Field;
}

/// The set path's end: the value stored under the lock with the totals
/// recomputed, then the engines re-armed with the conditions.
template <std::int32_t RecordingStartStop::*Field>
void SetConditionValue(const SettingsContext& c, int v)
{
    // Writes v as it comes; the limits stand in the records' minimum and maximum, so a direct
    // caller has to keep to them. One call changes one field and arms the result at once: setting
    // hours, minutes and seconds to 0, 1 and 30 therefore arms three successive schedules, the
    // last of them the complete one.
    EngineContext& engines = c.sources.Context();
    RecordingStartStop armed;
    {
        // The inner block ends the guard before the engines are armed, so Arm does not run with
        // the events lock held and whatever it locks itself is not nested inside this one.
        std::lock_guard<platform::RecursiveLock> guard(engines.events.Lock());
        // Storing the field and recomputing the totals under one hold of the lock means that a
        // reader who takes the same lock cannot see a new field beside old totals.
        engines.events.schedule.*Field = v;
        // Has to follow the store, or the totals would come from the previous value. It runs for
        // every field, including the condition kinds and input events, so the one template serves
        // them all.
        engines.events.schedule.UpdateSeconds();
        // The whole schedule is copied, not just the changed field, and only after the totals are
        // up to date. What gets armed is thus one consistent state, even if another thread edits
        // the schedule once the lock is released.
        armed = engines.events.schedule;
    }
    // Uses the local copy, so no shared field is read outside the lock. Leaving this call out
    // would change the stored schedule without passing the new conditions on to the engines.
    engines.recording.Arm(armed);
}

// Serves the start and the stop condition alike, so its three numbers must agree with the choice
// values in both records.
constexpr const char* kConditionDescription = "0 by the button, 1 after a time, 2 at an input event";
}  // namespace

// Value 1 relies on the hours, minutes and seconds that follow, and value 2 on the input event. An
// unknown kind in a file, such as 3, is passed over; clamping it to 2 would turn it into a wait
// for an input event.
constinit const SettingRecord kStartCondition{
    .name = "recording start condition",
    .itemKind = SettingItemKind::kChoice,
    .description = kConditionDescription,
    .choices = {{{"Immediately after REC button pressed", 0, "//Start recording afterec button is pressed"},
                 {"After", 1, "//Start recording after time period"},
                 {"Input Event", 2, "//Start recording at the input"}}},
    .minimum = 0,
    .maximum = 2,
    .defaultValue = 0,
    .textKey = "//Start condition",
    .text = {{{section::kConditions, 0}, {section::kConditionsOld, 0}}},
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10085,
    .binaryOffset = 0,
    .scope = SettingScope::kProgram,
    .getProgram = ConditionValue<&RecordingStartStop::startKind>,
    .setProgram = SetConditionValue<&RecordingStartStop::startKind>,
};

// The hours run to 99 and not 23 because this is a length of time, not a time of day. The longest
// delay is 99 h 59 min 59 s, which is 356400 + 3540 + 59 = 359999 seconds and fits easily in 32
// bits.
constinit const SettingRecord kStartHours{
    .name = "recording start hours",
    .minimum = 0,
    .maximum = 99,
    .defaultValue = 0,
    .textKey = "//Hours",
    .text = {{{section::kConditions, 1}, {section::kConditionsOld, 1}}},
    .binaryRecord = 10085,
    .binaryOffset = 4,
    .scope = SettingScope::kProgram,
    .getProgram = ConditionValue<&RecordingStartStop::startHours>,
    .setProgram = SetConditionValue<&RecordingStartStop::startHours>,
};

constinit const SettingRecord kStartMinutes{
    .name = "recording start minutes",
    .minimum = 0,
    .maximum = 59,
    .defaultValue = 0,
    .textKey = "//Minutes",
    .text = {{{section::kConditions, 2}, {section::kConditionsOld, 2}}},
    .binaryRecord = 10085,
    .binaryOffset = 8,
    .scope = SettingScope::kProgram,
    .getProgram = ConditionValue<&RecordingStartStop::startMinutes>,
    .setProgram = SetConditionValue<&RecordingStartStop::startMinutes>,
};

// With all defaults the period comes to 0 h 0 min 30 s. It has no effect until the start condition
// is 1, since the default condition is the button.
constinit const SettingRecord kStartSeconds{
    .name = "recording start seconds",
    .minimum = 0,
    .maximum = 59,
    .defaultValue = 30,
    .textKey = "//Seconds",
    .text = {{{section::kConditions, 3}, {section::kConditionsOld, 3}}},
    .binaryRecord = 10085,
    .binaryOffset = 12,
    .scope = SettingScope::kProgram,
    .getProgram = ConditionValue<&RecordingStartStop::startSeconds>,
    .setProgram = SetConditionValue<&RecordingStartStop::startSeconds>,
};

// Valid indices are 0 to 999 for the 1000 events, so the default of -1 can never match one. The
// older conditions section has no place listed for this value, which is why the stop lines after
// it are numbered one lower there.
constinit const SettingRecord kStartInput{
    .name = "recording start input event",
    .minimum = -1,
    .maximum = 999,  // a file holds at most 1000 input events
    .defaultValue = -1,
    .textKey = "//Start Input",
    .text = {{{section::kConditions, 4}}},
    .binaryRecord = 10085,
    .binaryOffset = 16,
    .scope = SettingScope::kProgram,
    .getProgram = ConditionValue<&RecordingStartStop::startInputEvent>,
    .setProgram = SetConditionValue<&RecordingStartStop::startInputEvent>,
};

constinit const SettingRecord kStopCondition{
    .name = "recording stop condition",
    .itemKind = SettingItemKind::kChoice,
    .description = kConditionDescription,
    .choices = {{{"When STOP REC button pressed", 0, "//Stop recording after Stop Rec button is pressed"},
                 {"After", 1, "//Stop recording after time period"},
                 {"Input Event", 2, "//Stop recording at the input"}}},
    .minimum = 0,
    .maximum = 2,
    .defaultValue = 0,
    .textKey = "//Stop condition",
    .text = {{{section::kConditions, 5}, {section::kConditionsOld, 4}}},
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10085,
    .binaryOffset = 20,
    .scope = SettingScope::kProgram,
    .getProgram = ConditionValue<&RecordingStartStop::stopKind>,
    .setProgram = SetConditionValue<&RecordingStartStop::stopKind>,
};

constinit const SettingRecord kStopHours{
    .name = "recording stop hours",
    .minimum = 0,
    .maximum = 99,
    .defaultValue = 0,
    .textKey = "//Hours",
    .text = {{{section::kConditions, 6}, {section::kConditionsOld, 5}}},
    .binaryRecord = 10085,
    .binaryOffset = 24,
    .scope = SettingScope::kProgram,
    .getProgram = ConditionValue<&RecordingStartStop::stopHours>,
    .setProgram = SetConditionValue<&RecordingStartStop::stopHours>,
};

// The default of 1 makes the preset stop period 0 h 1 min 0 s, or 60 seconds. Choosing "After"
// without touching the times therefore gives a period that is not zero.
constinit const SettingRecord kStopMinutes{
    .name = "recording stop minutes",
    .minimum = 0,
    .maximum = 59,
    .defaultValue = 1,
    .textKey = "//Minutes",
    .text = {{{section::kConditions, 7}, {section::kConditionsOld, 6}}},
    .binaryRecord = 10085,
    .binaryOffset = 28,
    .scope = SettingScope::kProgram,
    .getProgram = ConditionValue<&RecordingStartStop::stopMinutes>,
    .setProgram = SetConditionValue<&RecordingStartStop::stopMinutes>,
};

// Defaults to 0, where the start seconds default to 30, because the stop period's preset is
// carried by the minutes. This is the last of the conditions with a line in the older section, at
// 7.
constinit const SettingRecord kStopSeconds{
    .name = "recording stop seconds",
    .minimum = 0,
    .maximum = 59,
    .defaultValue = 0,
    .textKey = "//Seconds",
    .text = {{{section::kConditions, 8}, {section::kConditionsOld, 7}}},
    .binaryRecord = 10085,
    .binaryOffset = 32,
    .scope = SettingScope::kProgram,
    .getProgram = ConditionValue<&RecordingStartStop::stopSeconds>,
    .setProgram = SetConditionValue<&RecordingStartStop::stopSeconds>,
};

constinit const SettingRecord kStopInput{
    .name = "recording stop input event",
    .minimum = -1,
    .maximum = 999,
    .defaultValue = -1,
    .textKey = "//Stop Input",
    .text = {{{section::kConditions, 9}}},
    .binaryRecord = 10085,
    .binaryOffset = 36,
    .scope = SettingScope::kProgram,
    .getProgram = ConditionValue<&RecordingStartStop::stopInputEvent>,
    .setProgram = SetConditionValue<&RecordingStartStop::stopInputEvent>,
};

// This record has a getter and no setter, so it can supply the path but offers no way to store
// one. Text of varying length also needs the separate length key, which the numeric settings do
// without.
constinit const SettingRecord kRecordingFolder{
    .name = "recording folder",
    .itemKind = SettingItemKind::kText,
    .textKey = "//Data Path",
    .text = {{{section::kRecFolder, 1}}},
    .binaryRecord = 1080,  // the record set's record; the binary file has none
    .scope = SettingScope::kProgram,
    .textValue = {.lengthKey = "//Path String Length",
                  .empty = "NA",
                  .getProgram = [](const SettingsContext& c) { return c.records.dataPath; }},
};

// The value is an index into the playback speeds, so the upper limit is the count less one. A
// file's index past the end is passed over and the current speed stays. Access goes through load
// and store on the shared context, so this single value needs no lock, unlike the conditions,
// where several fields must agree.
constinit const SettingRecord kFilePlaySpeed{
    .name = "file play speed",
    .minimum = 0,
    .maximum = kPlaybackSpeedCount - 1,
    .defaultValue = 0,
    .textKey = "// File play speed",
    .text = {{{section::kCommon, 3}}},
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10000,
    .binaryOffset = 12,
    .scope = SettingScope::kProgram,
    .getProgram = [](const SettingsContext& c) { return c.sources.Context().playbackSpeed.load(); },
    .setProgram = [](const SettingsContext& c, int v) { c.sources.Context().playbackSpeed.store(v); },
};

// Can be read but not set here: there is no setter, so code that goes through the record cannot
// change the tracking type. Bounds, default and getter all pass through StoredValue and so use the
// same numbering. A type numbered above kExtendedMarkers would need the maximum raised with it.
constinit const SettingRecord kTrackingType{
    .name = "tracking type",
    .minimum = StoredValue(TrackingType::kNone),
    .maximum = StoredValue(TrackingType::kExtendedMarkers),
    .defaultValue = StoredValue(TrackingType::kNone),
    .textKey = "//Tracking mode",
    .text = {{{section::kCommon, 4}}},
    .binaryRecord = 10000,
    .binaryOffset = 16,
    .scope = SettingScope::kFileWide,
    .get = [](const ChannelEngine& e) { return StoredValue(e.Source().GetTrackingType()); },
};

// ---- The 3D reconstruction settings ---------------------------------------

constinit const SettingRecord kAdvanced3DCalibration{
    .name = "3D advanced calibration used",
    .itemKind = SettingItemKind::kCheckBox,
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//use advanced calib",
    .text = {{{section::kReconstruct3D, 0}, {section::kReconstruct3DOld, 0}}},
    .binaryRecord = 10071,
    .binaryOffset = 32,
    .binaryBytes = 1,
    .scope = SettingScope::kProgram,
    .getProgram = [](const SettingsContext& c) { return c.records.threeD.useAdvancedCalibration ? 1 : 0; },
    .setProgram = [](const SettingsContext& c, int v) { c.records.threeD.useAdvancedCalibration = v != 0; },
};

// One of five single-byte values packed from offset 32 to 36 of record 10071. Giving any of them
// more bytes would overwrite its neighbour, in this case the 2D data source at 34.
constinit const SettingRecord kRecord3DOnline{
    .name = "3D reconstruction recorded online",
    .itemKind = SettingItemKind::kCheckBox,
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Record 3D reconstruction online",
    .text = {{{section::kReconstruct3D, 1}, {section::kReconstruct3DOld, 1}}},
    .binaryRecord = 10071,
    .binaryOffset = 33,
    .binaryBytes = 1,
    .scope = SettingScope::kProgram,
    .getProgram = [](const SettingsContext& c) { return c.records.threeD.recordOnline ? 1 : 0; },
    .setProgram = [](const SettingsContext& c, int v) { c.records.threeD.recordOnline = v != 0; },
};

// Although it takes only 0 and 1, this is kept as a number and not as a flag, so the setter stores
// v without reducing it to true or false. The range has to be applied beforehand; a file's 2 is
// passed over and the present source remains.
constinit const SettingRecord kDataSource2D{
    .name = "3D reconstruction's 2D data",
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//2D Data source",
    .text = {{{section::kReconstruct3D, 2}, {section::kReconstruct3DOld, 3}}},
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10071,
    .binaryOffset = 34,
    .binaryBytes = 1,
    .scope = SettingScope::kProgram,
    .getProgram = [](const SettingsContext& c) { return c.records.threeD.dataSource2D; },
    .setProgram = [](const SettingsContext& c, int v) { c.records.threeD.dataSource2D = v; },
};

// Its line differs in each of the three sections: 5, 2 and 9. In the older reconstruction section
// it stood ahead of the data source and the two thresholds, and in the current one it comes after
// them, which is why those three are numbered one lower now than there.
constinit const SettingRecord kConnect3DPoints{
    .name = "3D points connected",
    .itemKind = SettingItemKind::kCheckBox,
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Connect 3D points",
    .text = {{{section::kReconstruct3D, 5}, {section::kReconstruct3DOld, 2}, {section::kCalib3D, 9}}},
    .binaryRecord = 10071,
    .binaryOffset = 35,
    .binaryBytes = 1,
    .scope = SettingScope::kProgram,
    .getProgram = [](const SettingsContext& c) { return c.records.threeD.connectPoints ? 1 : 0; },
    .setProgram = [](const SettingsContext& c, int v) { c.records.threeD.connectPoints = v != 0; },
};

constinit const SettingRecord kShow3DTrajectory{
    .name = "3D trajectory shown",
    .itemKind = SettingItemKind::kCheckBox,
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 0,
    .textKey = "//Show 3D trajectory",
    .text = {{{section::kReconstruct3D, 6}}},
    .binaryRecord = 10071,
    .binaryOffset = 36,
    .binaryBytes = 1,
    .scope = SettingScope::kProgram,
    .getProgram = [](const SettingsContext& c) { return c.records.threeD.showTrajectory ? 1 : 0; },
    .setProgram = [](const SettingsContext& c, int v) { c.records.threeD.showTrajectory = v != 0; },
};

// The binary order is not the order of declaration: point size and connection width are at offsets
// 24 and 28, ahead of the flags at 32. A file's 0 is passed over and does not become 1, so the
// size in use is kept.
constinit const SettingRecord k3DPointSize{
    .name = "3D point size",
    .minimum = 1,
    .maximum = 20,
    .defaultValue = 1,
    .textKey = "//3D point size",
    .text = {{{section::kReconstruct3D, 7}}},
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10071,
    .binaryOffset = 24,
    .scope = SettingScope::kProgram,
    .getProgram = [](const SettingsContext& c) { return c.records.threeD.pointSizeLevel; },
    .setProgram = [](const SettingsContext& c, int v) { c.records.threeD.pointSizeLevel = v; },
};

// A width of 2.7 in the records reads as 2 and is saved as 2, so loading that file again gives
// exactly 2 and the fraction is gone. The setter takes whole numbers only, from 1 to 5.
constinit const SettingRecord k3DConnectionWidth{
    .name = "3D connections width",
    .minimum = 1,
    .maximum = 5,
    .defaultValue = 1,
    .textKey = "//3D connections width",
    .text = {{{section::kReconstruct3D, 8}}},
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10071,
    .binaryOffset = 28,
    .scope = SettingScope::kProgram,
    // The width the drawing keeps is whole: the files carry it so.
    .getProgram =
        [](const SettingsContext& c) { return static_cast<int>(std::floor(c.records.threeD.connectionWidth)); },
    .setProgram = [](const SettingsContext& c, int v) { c.records.threeD.connectionWidth = v; },
};

// The slider covers 0 to 15, while the setting accepts up to 1000, so a file's 200 is kept
// although it lies beyond the slider's end. A file's 1500 is passed over. The value fills eight
// bytes from offset 8, right up to the precise threshold at 16.
constinit const SettingRecord kReconstructionThreshold{
    .name = "reconstruction threshold",
    .itemKind = SettingItemKind::kDecimal,
    .textKey = "//Reconstruction threshold",
    .text = {{{section::kReconstruct3D, 3}, {section::kReconstruct3DOld, 4}}},
    .binaryRecord = 10071,
    .binaryOffset = 8,
    .binaryBytes = 8,
    .scope = SettingScope::kProgram,
    .decimal = {.minimum = 0.0,
                .maximum = 1000.0,
                .defaultValue = 0.0,
                .sliderMaximum = 15.0,
                .fileOutOfRangePassedOver = true,
                .getProgram = [](const SettingsContext& c) { return c.records.threeD.threshold; },
                .setProgram = [](const SettingsContext& c, double v) { c.records.threeD.threshold = v; }},
};

constinit const SettingRecord kReconstructionPreciseThreshold{
    .name = "reconstruction precise threshold",
    .itemKind = SettingItemKind::kDecimal,
    .textKey = "//Reconstruction precise threshold",
    .text = {{{section::kReconstruct3D, 4}, {section::kReconstruct3DOld, 5}}},
    .binaryRecord = 10071,
    .binaryOffset = 16,
    .binaryBytes = 8,
    .scope = SettingScope::kProgram,
    .decimal = {.minimum = 0.0,
                .maximum = 1000.0,
                .defaultValue = 0.0,
                .sliderMaximum = 15.0,
                .fileOutOfRangePassedOver = true,
                .getProgram = [](const SettingsContext& c) { return c.records.threeD.preciseThreshold; },
                .setProgram = [](const SettingsContext& c, double v) { c.records.threeD.preciseThreshold = v; }},
};

}  // namespace brennot::settings::setting
