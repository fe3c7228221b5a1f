/*
 * Reads and writes settings through the function pointers and ranges held in their records, so
 * callers need no code of their own for each setting. A value goes from a window or a file through
 * an optional range test, then a clamp, then the record's setter for an engine, a channel, the
 * program or a camera. A null pointer in a record means that the part does not exist: getters then
 * fall back to a default, zero or empty value, and setters do nothing. The functions keep no
 * state; the lists at the end let other code walk the records by kind.
 */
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

namespace brennot::settings {

// The indexed getter wins when a record has one; otherwise index is ignored. A record with no
// getter reports its default, which is how a fixed count gets its value.
int GetSetting(const SettingRecord& setting, const ChannelEngine& engine, int index)
{
    if (setting.getAt) return setting.getAt(engine, index);
    return setting.get ? setting.get(engine) : setting.defaultValue;  // a colour alone has no value
}

// For an indexed setting this form reaches object 0 alone; the other objects need the overload
// with an index.
void SetSetting(const SettingRecord& setting, ChannelEngine& engine, int value)
{
    SetSetting(setting, engine, 0, value);
}

void SetSetting(const SettingRecord& setting, ChannelEngine& engine, int index, int value)
{
    // The clamp comes before the choice of setter, so both kinds receive a value in range: with a
    // range of 1-10, 14 is handed on as 10. std::clamp requires minimum <= maximum, and a record
    // that leaves both at 0 turns every value into 0.
    const int clamped = std::clamp(value, setting.minimum, setting.maximum);
    if (setting.setAt)
        setting.setAt(engine, index, clamped);
    else if (setting.set)
        setting.set(engine, clamped);
}

void SetSetting(const SettingRecord& setting, SourceChannel& channel, int value)
{
    // The channel's own setter comes first. Any other record goes to the channel's engine with the
    // raw value, since that overload clamps it; a channel with no engine drops the value.
    if (setting.setChannel)
        setting.setChannel(channel, std::clamp(value, setting.minimum, setting.maximum));
    else if (ChannelEngine* e = channel.Engine())
        SetSetting(setting, *e, value);
}

namespace {
// Both ends of the range count as inside. With a range of 0-3 and the flag set, 3 goes on and 4 is
// dropped; without the flag, 4 goes on and the set path makes it 3.
bool PassedOverFromFile(const SettingRecord& setting, int value)
{
    return setting.fileOutOfRangePassedOver && (value < setting.minimum || value > setting.maximum);
}
}  // namespace

void SetSettingFromFile(const SettingRecord& setting, ChannelEngine& engine, int value)
{
    // The test has to see the raw value: after the clamp in SetSetting nothing would be out of
    // range any more.
    if (!PassedOverFromFile(setting, value)) SetSetting(setting, engine, value);
}

void SetSettingFromFile(const SettingRecord& setting, SourceChannel& channel, int value)
{
    if (!PassedOverFromFile(setting, value)) SetSetting(setting, channel, value);
}

namespace {
const SettingChoice* ChoiceOf(const SettingRecord& setting, int value)
{
    if (setting.itemKind != SettingItemKind::kChoice) return nullptr;
    // The array has a fixed size, and its unused entries have a null caption and value 0. Without
    // the caption test a value of 0 could match such an empty entry.
    for (const SettingChoice& c : setting.choices)
        if (c.caption && c.value == value) return &c;
    return nullptr;
}
}  // namespace

const char* SettingValueKey(const SettingRecord& setting, int value)
{
    const SettingChoice* c = ChoiceOf(setting, value);
    // A choice without a key of its own, a value that no choice stands for and a setting that is
    // not a choice all end at the record's key.
    return c && c->textKey ? c->textKey : setting.textKey;
}

const char* SettingValueDescription(const SettingRecord& setting, int value)
{
    const SettingChoice* c = ChoiceOf(setting, value);
    return c && c->description ? c->description : setting.description;
}

// Unlike the engine overload, this one gives 0, not the record's default, when there is no getter.
int GetSetting(const SettingRecord& setting, const SettingsContext& context)
{
    return setting.getProgram ? setting.getProgram(context) : 0;
}

void SetSetting(const SettingRecord& setting, const SettingsContext& context, int value)
{
    if (setting.setProgram) setting.setProgram(context, std::clamp(value, setting.minimum, setting.maximum));
}

void SetSettingFromFile(const SettingRecord& setting, const SettingsContext& context, int value)
{
    // As for the engines, the raw value is tested before SetSetting clamps it.
    if (!PassedOverFromFile(setting, value)) SetSetting(setting, context, value);
}

void SetSettingOnEverySource(const SettingRecord& setting, const SettingsContext& context, int value, int sources)
{
    // A negative count means every slot, and a larger one is cut to kMaxSources, so s stays below
    // that limit. A count of 2 visits slots 0 and 1; 0 visits none.
    const int count = sources < 0 ? kMaxSources : std::min(sources, kMaxSources);
    for (int s = 0; s < count; ++s) {
        // Slots without an engine are skipped, so the loop does not stop at a gap between sources.
        if (ChannelEngine* e = context.Engine(s)) {
            // The slot is looked up only for a record with a channel setter. If it gives no
            // channel, the value falls through to the engine overload, which does something only
            // if the record has an engine setter too.
            if (SourceChannel* channel = setting.setChannel ? context.Slot(s) : nullptr)
                SetSetting(setting, *channel, value);
            else
                SetSetting(setting, *e, value);
        }
    }
}

double GetDecimalSetting(const SettingRecord& setting, const ChannelEngine& engine)
{
    return setting.decimal.get ? setting.decimal.get(engine) : setting.decimal.defaultValue;
}

// Written as a comparison instead of std::clamp, which would let NaN through. With a range of 0 to
// 1, 1.7 gives 1 and both -0.5 and NaN give 0.
double ClampDecimalSetting(const SettingRecord& setting, double value)
{
    const SettingDecimal& d = setting.decimal;
    return value >= d.minimum ? std::min(value, d.maximum) : d.minimum;  // NaN fails the test
}

void SetDecimalSetting(const SettingRecord& setting, ChannelEngine& engine, double value)
{
    if (setting.decimal.set) setting.decimal.set(engine, ClampDecimalSetting(setting, value));
}

double GetDecimalSetting(const SettingRecord& setting, const SettingsContext& context)
{
    // The program's own value comes before the engine copies, so a setting that has both is read
    // from the program.
    if (setting.decimal.getProgram) return setting.decimal.getProgram(context);
    const ChannelEngine* first = context.Engine(0);
    return first ? GetDecimalSetting(setting, *first) : setting.decimal.defaultValue;
}

double SetDecimalSettingOnEverySource(const SettingRecord& setting, const SettingsContext& context, double value,
                                      int sources)
{
    // Clamped once here, so the program and every engine receive the same number. The engine
    // setter is called directly below, without a second clamp.
    const double clamped = ClampDecimalSetting(setting, value);
    // These are two separate tests, not alternatives: a setting kept by the program and copied in
    // each engine needs both writes.
    if (setting.decimal.setProgram) setting.decimal.setProgram(context, clamped);
    if (setting.decimal.set) {
        const int count = sources < 0 ? kMaxSources : std::min(sources, kMaxSources);
        for (int s = 0; s < count; ++s)
            if (ChannelEngine* e = context.Engine(s)) setting.decimal.set(*e, clamped);
    }
    // The clamped value is returned even when the record has no setter or no source is in use, so
    // it does not prove that anything was stored.
    return clamped;
}

bool SetDecimalSettingFromFile(const SettingRecord& setting, const SettingsContext& context, double value)
{
    const SettingDecimal& d = setting.decimal;
    // The test is phrased as "not inside", because NaN fails every comparison and would slip past
    // a test for being outside. Without the flag NaN goes on and becomes the minimum.
    if (d.fileOutOfRangePassedOver && !(value >= d.minimum && value <= d.maximum)) return false;  // NaN too
    SetDecimalSettingOnEverySource(setting, context, value);
    // True means that the value was not passed over; it may still have been clamped on the way.
    return true;
}

SettingRgb GetSettingColour(const SettingRecord& setting, const ChannelEngine& engine, int index)
{
    if (setting.colour.getAt) return setting.colour.getAt(engine, index);
    return setting.colour.get ? setting.colour.get(engine) : setting.colour.defaultValue;
}

// As with whole numbers, an indexed colour set through this form changes object 0 alone.
void SetSettingColour(const SettingRecord& setting, ChannelEngine& engine, SettingRgb rgb)
{
    SetSettingColour(setting, engine, 0, rgb);
}

void SetSettingColour(const SettingRecord& setting, ChannelEngine& engine, int index, SettingRgb rgb)
{
    // Colours have no range to clamp, so the three bytes reach the setter unchanged.
    if (setting.colour.setAt)
        setting.colour.setAt(engine, index, rgb);
    else if (setting.colour.set)
        setting.colour.set(engine, rgb);
}

std::string SettingColourTextKey(const SettingRecord& setting, int index)
{
    std::string key = setting.colour.textKey ? setting.colour.textKey : "";
    // Keys count objects from 1 while index counts from 0: with a key "LED " and a tail " colour",
    // index 1 gives "LED 2 colour". A single colour ignores the index and the tail.
    if (setting.count > 0)
        key += std::to_string(index + 1) + (setting.colour.textKeyTail ? setting.colour.textKeyTail : "");
    return key;
}

// This decides which range the camera functions use and whether they round. A new item kind with
// fractional camera values must be added here, or its values are rounded to whole numbers.
bool IsDecimalCameraSetting(const SettingRecord& setting)
{
    return setting.itemKind == SettingItemKind::kShutterTable || setting.itemKind == SettingItemKind::kTenths;
}

double ClampCameraSetting(const SettingRecord& setting, double value)
{
    if (IsDecimalCameraSetting(setting)) return ClampDecimalSetting(setting, value);
    if (!(value >= setting.minimum)) return setting.minimum;  // NaN fails the test
    // Limited first and rounded after. As the record's limits are whole numbers, the result stays
    // in range: with a maximum of 100, 100.7 gives 100 and 12.6 gives 13.
    return std::round(std::min(value, static_cast<double>(setting.maximum)));
}

std::array<double, 2> CameraSettingRange(const SettingRecord& setting, CameraDevice& camera, bool slider)
{
    const SettingCamera& c = setting.camera;
    // Both ends are needed; a record with only one of the two functions uses its declared range.
    if (c.minimum && c.maximum) {
        const double lo = c.minimum(camera), hi = c.maximum(camera);
        // A camera that cannot be read gives no range of its own.
        if (hi > lo) return {lo, hi};
    }
    // The slider flag matters only from here on, once the camera has given no range. A decimal
    // slider changes just its upper end, while a whole-number one has both ends of its own.
    if (IsDecimalCameraSetting(setting))
        return {setting.decimal.minimum, slider ? setting.decimal.sliderMaximum : setting.decimal.maximum};
    if (slider) return {static_cast<double>(c.sliderMinimum), static_cast<double>(c.sliderMaximum)};
    return {static_cast<double>(setting.minimum), static_cast<double>(setting.maximum)};
}

double GetCameraSetting(const SettingRecord& setting, CameraDevice& camera)
{
    return setting.camera.get ? setting.camera.get(camera) : 0.0;
}

double SetCameraSetting(const SettingRecord& setting, CameraDevice& camera, double value)
{
    // Asked for without the slider flag, so when the camera gives no range the limits are the
    // record's full ones, not the narrower or wider slider's.
    const std::array<double, 2> range = CameraSettingRange(setting, camera);
    // A NaN fails the comparison and takes the lower end, as in ClampDecimalSetting.
    double clamped = value >= range[0] ? std::min(value, range[1]) : range[0];
    if (!IsDecimalCameraSetting(setting)) clamped = std::round(clamped);
    if (setting.camera.set) setting.camera.set(camera, clamped);
    return clamped;
}

double GetCameraSetting(const SettingRecord& setting, const CameraSettingsRecord& kept)
{
    return setting.camera.getKept ? setting.camera.getKept(kept) : 0.0;
}

void SetCameraSetting(const SettingRecord& setting, CameraSettingsRecord& kept, double value)
{
    // No camera is at hand here, so the record's range applies. SetCameraSetting on a device
    // clamps again to that camera's own range when the value is programmed through it.
    if (setting.camera.setKept) setting.camera.setKept(kept, ClampCameraSetting(setting, value));
}

bool CameraSettingInSection(const SettingRecord& setting, int section)
{
    return std::any_of(setting.text.begin(), setting.text.end(),
                       [section](const SettingTextPlace& p) { return p.section == section; });
}

int SettingTextLine(const SettingRecord& setting, int section)
{
    for (const SettingTextPlace& place : setting.text)
        if (place.section != 0 && place.section == section) return place.line;
    return -1;
}

bool HasSettingColour(const SettingRecord& setting)
{
    return setting.itemKind == SettingItemKind::kColorCheck || setting.itemKind == SettingItemKind::kColour;
}

bool HasSettingValue(const SettingRecord& setting) { return setting.itemKind != SettingItemKind::kColour; }

std::uint16_t SettingColourRecord(const SettingRecord& setting)
{
    // Record number 0 stands for "the setting's own record", so it cannot be used as the number of
    // a separate colour record.
    return setting.colour.binaryRecord != 0 ? setting.colour.binaryRecord : setting.binaryRecord;
}

int SettingObjects(const SettingRecord& setting) { return setting.count > 0 ? setting.count : 1; }

namespace {
// Puts the object's number in by plain text replacement, not by formatting, so other percent signs
// in the text stay as they are. Only the first "%d" is replaced: "Marker %d" with index 0 gives
// "Marker 1". A setting without a count keeps its text untouched.
std::string Numbered(const SettingRecord& setting, const char* text, int index)
{
    std::string s = text ? text : "";
    if (const std::size_t at = s.find("%d"); setting.count > 0 && at != std::string::npos)
        s.replace(at, 2, std::to_string(index + 1));
    return s;
}
}  // namespace

std::string SettingCaption(const SettingRecord& setting, int index)
{
    return Numbered(setting, setting.caption, index);
}

std::string SettingDescription(const SettingRecord& setting, int index)
{
    return Numbered(setting, setting.description, index);
}

std::string SettingTextKey(const SettingRecord& setting, int index)
{
    std::string key = setting.textKey ? setting.textKey : "";
    // For these keys index is a source, not an object, so the number is added whatever the count
    // is and no tail follows. A key ending in "View " with index 1 ends in "View 2".
    if (setting.textKeyNamesView) return key + std::to_string(index + 1);
    if (setting.count > 0) key += std::to_string(index + 1) + (setting.textKeyTail ? setting.textKeyTail : "");
    return key;
}

double GetDecimalSetting(const SettingRecord& setting, const SettingsContext& context, int index)
{
    return setting.decimal.getProgramAt ? setting.decimal.getProgramAt(context, index) : setting.decimal.defaultValue;
}

double DecimalSettingLimit(const SettingRecord& setting, const SettingsContext& context, int index)
{
    // Without a limit function the record's maximum takes its place, and DecimalSettingTakes then
    // excludes that maximum as well.
    return setting.decimal.limitAt ? setting.decimal.limitAt(context, index) : setting.decimal.maximum;
}

bool DecimalSettingTakes(const SettingRecord& setting, const SettingsContext& context, int index, double value)
{
    // The lower end is included and the upper one is not: with a minimum of 0 and a limit of 50,
    // 49.9 is taken and 50 is refused. A limit of 0 refuses everything.
    return value >= setting.decimal.minimum && value < DecimalSettingLimit(setting, context, index);  // NaN fails
}

bool SetDecimalSetting(const SettingRecord& setting, const SettingsContext& context, int index, double value)
{
    // There is no clamp on this path: a value is stored exactly as given or not at all, so the
    // object keeps what it held.
    if (!setting.decimal.setProgramAt || !DecimalSettingTakes(setting, context, index, value)) return false;
    setting.decimal.setProgramAt(context, index, value);
    return true;
}

std::string SetDecimalSettingFromFile(const SettingRecord& setting, const SettingsContext& context, int index,
                                      double value)
{
    if (SetDecimalSetting(setting, context, index, value)) return {};
    // Only a value that differs from the one held is worth a note (an
    // object with a limit of 0 holds 0 and takes nothing).
    const double held = GetDecimalSetting(setting, context, index);
    // NaN equals nothing, itself included, so a NaN in a file does get a note.
    if (value == held) return {};
    // An int because each "*" in the format takes one; value and limit share it so that they read
    // alike. A name "Lamp %d" with index 0, one decimal, a value of 60, a minimum of 0 and a limit
    // of 50 gives "Lamp 1 60.0 is outside 0-50.0".
    const int decimals = setting.decimal.shownDecimals;
    return platform::formatC("%s %.*f is outside %g-%.*f", Numbered(setting, setting.name, index).c_str(), decimals,
                             value, setting.decimal.minimum, decimals, DecimalSettingLimit(setting, context, index));
}

namespace {
/// Each value of the start and stop conditions with its record.
struct ConditionField {
    const SettingRecord* record;
    // A pointer to member, so one loop can read or fill whichever field the row names.
    std::int32_t RecordingStartStop::*field;
};
// Reading and setting the conditions both walk this table, so a value added here takes part in
// both, and one left out is neither read nor set.
constexpr ConditionField kConditionFields[] = {
    {&setting::kStartCondition, &RecordingStartStop::startKind},
    {&setting::kStartHours, &RecordingStartStop::startHours},
    {&setting::kStartMinutes, &RecordingStartStop::startMinutes},
    {&setting::kStartSeconds, &RecordingStartStop::startSeconds},
    {&setting::kStartInput, &RecordingStartStop::startInputEvent},
    {&setting::kStopCondition, &RecordingStartStop::stopKind},
    {&setting::kStopHours, &RecordingStartStop::stopHours},
    {&setting::kStopMinutes, &RecordingStartStop::stopMinutes},
    {&setting::kStopSeconds, &RecordingStartStop::stopSeconds},
    {&setting::kStopInput, &RecordingStartStop::stopInputEvent},
};
}  // namespace

RecordingStartStop GetRecordingConditions(const SettingsContext& context)
{
    RecordingStartStop conditions;
    for (const ConditionField& f : kConditionFields) conditions.*f.field = GetSetting(*f.record, context);
    // Must follow the loop, because the totals are worked out from the fields just filled.
    conditions.UpdateSeconds();
    return conditions;
}

void SetRecordingConditions(const SettingsContext& context, const RecordingStartStop& conditions)
{
    // The totals are not passed on; each field goes through SetSetting and is clamped to its own
    // record. With a range of 0-59, minutes of 75 arrive as 59, without a carry into the hours.
    for (const ConditionField& f : kConditionFields) SetSetting(*f.record, context, conditions.*f.field);
}

std::string GetTextSetting(const SettingRecord& setting, const SettingsContext& context)
{
    return setting.textValue.getProgram ? setting.textValue.getProgram(context) : std::string();
}

// The extra one counts the closing NUL, so "Data" gives 5. An empty text gives 0 and not 1, which
// keeps it apart from any text with characters.
int TextSettingLength(const std::string& text) { return text.empty() ? 0 : static_cast<int>(text.size()) + 1; }

std::span<const SettingRecord* const> AllDecimalSettings()
{
    // The array is static because the returned span only points at it. It holds addresses and
    // reads no record, so it does not depend on the order in which records defined elsewhere are
    // initialised.
    static const SettingRecord* const kAll[] = {
        &setting::kSpeedAveraging, &setting::kSceneTransparency, &setting::kTrajectoryTransparency,
        &setting::kObjectTransparency,
        // The Source window's rows.
        &setting::kCalibBarLength, &setting::kCalibHorzBarLength, &setting::kCalibVertBarLength,
        &setting::kFileBrightness, &setting::kFileContrast,
        // The Source window's photometry LED rows.
        &setting::kPhotoLedCurrent,
        // The 3D reconstruction's thresholds.
        &setting::kReconstructionThreshold, &setting::kReconstructionPreciseThreshold,
        // A photometry source's visualisation window.
        &setting::kPhotoBrightness, &setting::kPhotoContrast, &setting::kPhotoRawMin, &setting::kPhotoRawMax,
        &setting::kPhotoComputedMin, &setting::kPhotoComputedMax};
    return kAll;
}

// Holds the colours without a flag. A check box with a colour, such as kTimecodeShown, has a
// whole-number value as well and is listed in AllSettings.
std::span<const SettingRecord* const> AllColourSettings()
{
    static const SettingRecord* const kAll[] = {
        // The Source window's rows.
        &setting::kCalibBarColour,
        // The tracker window's drawing colours.
        &setting::kBodyTrackColour,
        // The tracker window's LED and marker rows.
        &setting::kLedTrackColour,
        &setting::kLedCentGravColour,
        &setting::kLedContourColour,
        &setting::kLedFillColour,
        &setting::kMarkerTrackColour,
        &setting::kMarkerCentGravColour,
        &setting::kMarkerContourColour,
        &setting::kMarkerFillColour,
    };
    return kAll;
}

// Camera settings are listed here whether whole or decimal, and in neither of the other value
// lists. Code that must reach every value has to walk this list too.
std::span<const SettingRecord* const> AllCameraSettings()
{
    static const SettingRecord* const kAll[] = {
        &setting::kCameraGain,     &setting::kCameraAutoBrightness, &setting::kCameraBrightness,
        &setting::kCameraWhiteRed, &setting::kCameraWhiteBlue,      &setting::kCameraShutter,
        &setting::kDeviceShutter,
    };
    return kAll;
}

// A setting missing from its list still works when named directly, but code that walks the lists
// passes it by. A group can be split by kind: kPhotoRawAutoY is here as a flag, while kPhotoRawMin
// and kPhotoRawMax are in the decimal list.
std::span<const SettingRecord* const> AllSettings()
{
    static const SettingRecord* const kAll[] = {
        &setting::kBodyThreshold,
        &setting::kBodyCloseContour,
        &setting::kBodyDetailFilter,
        &setting::kBodyMinArea,
        &setting::kObjectVsBackground,
        &setting::kUseBackground,
        &setting::kContourTreatment,
        &setting::kMotionMeasure,
        &setting::kSendMotionMeasure,
        &setting::kLedThreshold,
        &setting::kLedMinArea,
        &setting::kLedMaxArea,
        &setting::kLedFilterDetails,
        &setting::kLedCount,
        &setting::kSyncPulseInterval,
        &setting::kRecordTrackingCoords,
        &setting::kShowFrameNumber,
        &setting::kRecordAviFile,
        &setting::kRecordDvtFile,
        &setting::kCoordsFileType,
        &setting::kTimecodeCorner,
        &setting::kTimecodeFormat,
        &setting::kFileNameCorner,
        &setting::kSyncTagCorner,
        &setting::kTimecodeShown,
        &setting::kFileNameShown,
        &setting::kSyncTagShown,
        &setting::kUseCalibration,
        &setting::kCalibUnits,
        &setting::kCalibType,
        &setting::kMpeg4Quality,
        &setting::kCoordsSendMode,
        &setting::kSingleAnimal,
        &setting::kComputeEventsWhenArmed,
        &setting::kInterruptEventsWhenLost,
        &setting::kInterruptWait,
        &setting::kStaticZoneColor,
        &setting::kConnectTrackPoints,
        &setting::kShowWholeTrack,
        &setting::kShowTrackPoints,
        &setting::kTrackPointsToShow,
        &setting::kCentGravShape,
        &setting::kCentGravSize,
        &setting::kMarkerFilterDetails,
        &setting::kMarkerThreshold,
        &setting::kMarkerHue,
        &setting::kMarkerSaturation,
        &setting::kMarkerValue,
        &setting::kMarkerHueTolerance,
        &setting::kMarkerSaturationTolerance,
        &setting::kMarkerValueTolerance,
        &setting::kMarkerMinSize,
        &setting::kMarkerMaxSize,
        // Global Config's camera rows.
        &setting::kCameraFrameRate,
        // The tracker window's drawing colours and colour choices.
        &setting::kShowTrackingWindow,
        &setting::kShowCentGrav,
        &setting::kShowAveragedCentGrav,
        &setting::kShowContour,
        &setting::kFillContour,
        &setting::kFillAllObjects,
        &setting::kLedPureColours,
        &setting::kMarkerDefaultColours,
        // The tracker window's objects of the averaged centre of gravity.
        &setting::kLedInAverage,
        &setting::kMarkerInAverage,
        &setting::kShowConnections,
        // The tracker window's LED and marker rows.
        &setting::kLedActive,
        &setting::kMarkerActive,
        &setting::kMarkerSensitivity,
        &setting::kBodyMaxArea,
        &setting::kJitterDetection,
        &setting::kSendBodyCentGrav,
        &setting::kSendLed,
        &setting::kSendMarker,
        // The recording's start and stop conditions.
        &setting::kStartCondition,
        &setting::kStartHours,
        &setting::kStartMinutes,
        &setting::kStartSeconds,
        &setting::kStartInput,
        &setting::kStopCondition,
        &setting::kStopHours,
        &setting::kStopMinutes,
        &setting::kStopSeconds,
        &setting::kStopInput,
        // The common section's values.
        &setting::kFilePlaySpeed,
        &setting::kTrackingType,
        // The 3D reconstruction settings.
        &setting::kAdvanced3DCalibration,
        &setting::kRecord3DOnline,
        &setting::kDataSource2D,
        &setting::kConnect3DPoints,
        &setting::kShow3DTrajectory,
        &setting::k3DPointSize,
        &setting::k3DConnectionWidth,
        // A photometry source's visualisation window.
        &setting::kPhotoShowHeatMaps,
        &setting::kPhotoHeatMapSource,
        &setting::kPhotoShowBaselines,
        &setting::kPhotoRawAutoY,
        &setting::kPhotoComputedAutoY,
    };
    return kAll;
}

}  // namespace brennot::settings
