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

int GetSetting(const SettingRecord& setting, const ChannelEngine& engine, int index)
{
    if (setting.getAt) return setting.getAt(engine, index);
    return setting.get ? setting.get(engine) : setting.defaultValue;  // a colour alone has no value
}

void SetSetting(const SettingRecord& setting, ChannelEngine& engine, int value)
{
    SetSetting(setting, engine, 0, value);
}

void SetSetting(const SettingRecord& setting, ChannelEngine& engine, int index, int value)
{
    const int clamped = std::clamp(value, setting.minimum, setting.maximum);
    if (setting.setAt)
        setting.setAt(engine, index, clamped);
    else if (setting.set)
        setting.set(engine, clamped);
}

void SetSetting(const SettingRecord& setting, SourceChannel& channel, int value)
{
    if (setting.setChannel)
        setting.setChannel(channel, std::clamp(value, setting.minimum, setting.maximum));
    else if (ChannelEngine* e = channel.Engine())
        SetSetting(setting, *e, value);
}

namespace {
bool PassedOverFromFile(const SettingRecord& setting, int value)
{
    return setting.fileOutOfRangePassedOver && (value < setting.minimum || value > setting.maximum);
}
}  // namespace

void SetSettingFromFile(const SettingRecord& setting, ChannelEngine& engine, int value)
{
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
    for (const SettingChoice& c : setting.choices)
        if (c.caption && c.value == value) return &c;
    return nullptr;
}
}  // namespace

const char* SettingValueKey(const SettingRecord& setting, int value)
{
    const SettingChoice* c = ChoiceOf(setting, value);
    return c && c->textKey ? c->textKey : setting.textKey;
}

const char* SettingValueDescription(const SettingRecord& setting, int value)
{
    const SettingChoice* c = ChoiceOf(setting, value);
    return c && c->description ? c->description : setting.description;
}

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
    if (!PassedOverFromFile(setting, value)) SetSetting(setting, context, value);
}

void SetSettingOnEverySource(const SettingRecord& setting, const SettingsContext& context, int value, int sources)
{
    const int count = sources < 0 ? kMaxSources : std::min(sources, kMaxSources);
    for (int s = 0; s < count; ++s) {
        if (ChannelEngine* e = context.Engine(s)) {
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
    if (setting.decimal.getProgram) return setting.decimal.getProgram(context);
    const ChannelEngine* first = context.Engine(0);
    return first ? GetDecimalSetting(setting, *first) : setting.decimal.defaultValue;
}

double SetDecimalSettingOnEverySource(const SettingRecord& setting, const SettingsContext& context, double value,
                                      int sources)
{
    const double clamped = ClampDecimalSetting(setting, value);
    if (setting.decimal.setProgram) setting.decimal.setProgram(context, clamped);
    if (setting.decimal.set) {
        const int count = sources < 0 ? kMaxSources : std::min(sources, kMaxSources);
        for (int s = 0; s < count; ++s)
            if (ChannelEngine* e = context.Engine(s)) setting.decimal.set(*e, clamped);
    }
    return clamped;
}

bool SetDecimalSettingFromFile(const SettingRecord& setting, const SettingsContext& context, double value)
{
    const SettingDecimal& d = setting.decimal;
    if (d.fileOutOfRangePassedOver && !(value >= d.minimum && value <= d.maximum)) return false;  // NaN too
    SetDecimalSettingOnEverySource(setting, context, value);
    return true;
}

SettingRgb GetSettingColour(const SettingRecord& setting, const ChannelEngine& engine, int index)
{
    if (setting.colour.getAt) return setting.colour.getAt(engine, index);
    return setting.colour.get ? setting.colour.get(engine) : setting.colour.defaultValue;
}

void SetSettingColour(const SettingRecord& setting, ChannelEngine& engine, SettingRgb rgb)
{
    SetSettingColour(setting, engine, 0, rgb);
}

void SetSettingColour(const SettingRecord& setting, ChannelEngine& engine, int index, SettingRgb rgb)
{
    if (setting.colour.setAt)
        setting.colour.setAt(engine, index, rgb);
    else if (setting.colour.set)
        setting.colour.set(engine, rgb);
}

std::string SettingColourTextKey(const SettingRecord& setting, int index)
{
    std::string key = setting.colour.textKey ? setting.colour.textKey : "";
    if (setting.count > 0)
        key += std::to_string(index + 1) + (setting.colour.textKeyTail ? setting.colour.textKeyTail : "");
    return key;
}

bool IsDecimalCameraSetting(const SettingRecord& setting)
{
    return setting.itemKind == SettingItemKind::kShutterTable || setting.itemKind == SettingItemKind::kTenths;
}

double ClampCameraSetting(const SettingRecord& setting, double value)
{
    if (IsDecimalCameraSetting(setting)) return ClampDecimalSetting(setting, value);
    if (!(value >= setting.minimum)) return setting.minimum;  // NaN fails the test
    return std::round(std::min(value, static_cast<double>(setting.maximum)));
}

std::array<double, 2> CameraSettingRange(const SettingRecord& setting, CameraDevice& camera, bool slider)
{
    const SettingCamera& c = setting.camera;
    if (c.minimum && c.maximum) {
        const double lo = c.minimum(camera), hi = c.maximum(camera);
        // A camera that cannot be read gives no range of its own.
        if (hi > lo) return {lo, hi};
    }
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
    const std::array<double, 2> range = CameraSettingRange(setting, camera);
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
    return setting.colour.binaryRecord != 0 ? setting.colour.binaryRecord : setting.binaryRecord;
}

int SettingObjects(const SettingRecord& setting) { return setting.count > 0 ? setting.count : 1; }

namespace {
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
    return setting.decimal.limitAt ? setting.decimal.limitAt(context, index) : setting.decimal.maximum;
}

bool DecimalSettingTakes(const SettingRecord& setting, const SettingsContext& context, int index, double value)
{
    return value >= setting.decimal.minimum && value < DecimalSettingLimit(setting, context, index);  // NaN fails
}

bool SetDecimalSetting(const SettingRecord& setting, const SettingsContext& context, int index, double value)
{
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
    if (value == held) return {};
    const int decimals = setting.decimal.shownDecimals;
    return platform::formatC("%s %.*f is outside %g-%.*f", Numbered(setting, setting.name, index).c_str(), decimals,
                             value, setting.decimal.minimum, decimals, DecimalSettingLimit(setting, context, index));
}

namespace setting {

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
constexpr const char* kDarkOnBright =
    "Selects relative color of the tracked object vs. background. Currently it is set for tracking a dark target "
    "object on a bright background.";
constexpr const char* kBrightOnDark =
    "Selects relative color of the tracked object vs. background. Currently it is set for tracking a bright target "
    "object on a dark background.";
}  // namespace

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
                       SettingRgb c{};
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
                       e.Display().GetFileNameColor(c[0], c[1], c[2]);
                       return c;
                   },
               .set = [](ChannelEngine& e, SettingRgb c) { e.Display().SetFileNameColor(c[0], c[1], c[2]); }},
};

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
            e.Tracking().LedSettings().SetLedSingleAnimal(v != 0);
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

constexpr SettingDecimal BarLength(double (*get)(const ChannelEngine&), void (*set)(ChannelEngine&, double))
{
    SettingDecimal d = kBarLength;
    d.get = get;
    d.set = set;
    return d;
}
}  // namespace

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
// End of the Source window's calibration bars.
// The Source window's camera rows. A camera's properties may be raw register
// values or absolute ones, so a file may hold any 12-bit value; the sliders
// start at the ranges the window shows before a camera gives its own.
constexpr int kCameraRegisterMaximum = 4095;
constexpr std::array<SettingTextPlace, 6> kEveryCameraSection(int line, int colourLine)
{
    return {{{section::kCameraFireflyColor, colourLine},
             {section::kCameraFireflyMono, line},
             {section::kCameraGrasshopper, line}}};
}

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

// The tracker window's drawing colours and colour choices. The flags are the
// drawing record's; the whole-body tracker keeps the animal's colours in its
// own section and record.
namespace {
template <void (EngineDisplay::*Get)(std::uint8_t&, std::uint8_t&, std::uint8_t&) const>
SettingRgb DisplayColour(const ChannelEngine& e)
{
    SettingRgb c{};
    (e.Display().*Get)(c[0], c[1], c[2]);
    return c;
}
template <void (EngineDisplay::*Set)(std::uint8_t, std::uint8_t, std::uint8_t)>
void SetDisplayColour(ChannelEngine& e, SettingRgb c)
{
    (e.Display().*Set)(c[0], c[1], c[2]);
}
}  // namespace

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
            e.Display().SetFillAllObjects(v != 0);
            e.Display().SetRecordedFillAll(v != 0);
        },
    .colour = {.textKey = "//Color to fill all found contours",
               .binaryOffset = 22,
               .defaultValue = {1, 255, 255},
               .get = DisplayColour<&EngineDisplay::GetFillAllContoursColor>,
               .set = SetDisplayColour<&EngineDisplay::SetFillAllContoursColor>},
};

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
                       SettingRgb c{};
                       e.Tracking().LedSettings().GetLedColor(i, c[0], c[1], c[2]);
                       return c;
                   },
               .setAt = [](ChannelEngine& e, int i,
                           SettingRgb c) { e.Tracking().LedSettings().SetLedColor(i, c[0], c[1], c[2]); }},
};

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
                       SettingRgb c{};
                       e.Tracking().MarkerSettings().GetMarkerColor(i, c[0], c[1], c[2]);
                       return c;
                   },
               .setAt = [](ChannelEngine& e, int i,
                           SettingRgb c) { e.Tracking().MarkerSettings().SetMarkerColor(i, c[0], c[1], c[2]); }},
};

namespace {
template <void (EngineDisplay::*Get)(int, std::uint8_t&, std::uint8_t&, std::uint8_t&) const>
SettingRgb ObjectColour(const ChannelEngine& e, int i)
{
    SettingRgb c{};
    (e.Display().*Get)(i, c[0], c[1], c[2]);
    return c;
}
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
    bool leds;
    int k;
};
constexpr const char* kDrawCaptions[4] = {"Track", "Cent.Grav.", "Contour", "Fill"};
constexpr const char* kDrawKeyTails[4] = {" track color", " cent. grav. color", " contour color",
                                          " contour fill color"};

constexpr SettingRecord DrawColour(DrawColourPlace p, const char* name, const char* description, SettingRgb first,
                                   SettingRgb (*getAt)(const ChannelEngine&, int),
                                   void (*setAt)(ChannelEngine&, int, SettingRgb))
{
    const int objects = p.leds ? settings::kLedCount : kMarkers;
    const char* key = p.leds ? "//LED " : "//Marker ";
    // The LED section: count, flags and target colours, then the blocks; the
    // marker section has the thresholds' block before them.
    const int firstLine = 1 + objects * (p.leds ? 2 + p.k : 3 + p.k);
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

constinit const SettingRecord kLedTrackColour = DrawColour(
    {true, 0}, "LED track colour", "Select color to draw track of LED %d.", {255, 1, 1},
    ObjectColour<&EngineDisplay::GetLedTrackColor>, SetObjectColour<&EngineDisplay::SetLedTrackColor>);
constinit const SettingRecord kLedCentGravColour = DrawColour(
    {true, 1}, "LED centre of gravity colour", "Select color to draw center of gravity of LED %d.", {255, 0, 0},
    ObjectColour<&EngineDisplay::GetLedCentGravColor>, SetObjectColour<&EngineDisplay::SetLedCentGravColor>);
constinit const SettingRecord kLedContourColour = DrawColour(
    {true, 2}, "LED contour colour", "Select color to show contour of LED %d tracked.", {255, 0, 0},
    ObjectColour<&EngineDisplay::GetLedContourColor>, SetObjectColour<&EngineDisplay::SetLedContourColor>);
constinit const SettingRecord kLedFillColour = DrawColour(
    {true, 3}, "LED fill colour", "Select color to fill contour of LED %d tracked.", {255, 128, 128},
    ObjectColour<&EngineDisplay::GetLedFillColor>, SetObjectColour<&EngineDisplay::SetLedFillColor>);
constinit const SettingRecord kMarkerTrackColour = DrawColour(
    {false, 0}, "marker track colour", "Select color to draw track of Marker %d", {255, 1, 1},
    ObjectColour<&EngineDisplay::GetMarkerTrackColor>, SetObjectColour<&EngineDisplay::SetMarkerTrackColor>);
constinit const SettingRecord kMarkerCentGravColour = DrawColour(
    {false, 1}, "marker centre of gravity colour", "Select color to draw center of gravity of Marker %d", {255, 0, 0},
    ObjectColour<&EngineDisplay::GetMarkerCentGravColor>, SetObjectColour<&EngineDisplay::SetMarkerCentGravColor>);
constinit const SettingRecord kMarkerContourColour = DrawColour(
    {false, 2}, "marker contour colour", "Select color to show contour of Marker %d tracked.", {255, 0, 0},
    ObjectColour<&EngineDisplay::GetMarkerContourColor>, SetObjectColour<&EngineDisplay::SetMarkerContourColor>);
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

// ---- The Source window's photometry LED rows ----
// Each LED's current, in mA: a number field of one decimal and at most five
// characters (its caption and description take the LED's wavelength, the
// description its maximum), from 0 to the maximum current the box reads for
// the LED; the maximum itself is not taken, by the window or a load. The box
// holds the current; section 1106 and record 10106 are one for each LED (the
// text line keeps one decimal, the record a double).
constinit const SettingRecord kPhotoLedCurrent{
    .name = "photometry LED %d current",
    .window = SettingWindow::kSource,
    .itemKind = SettingItemKind::kDecimalField,
    .item = 519,
    .caption = "Value for %d nm LED, mA",
    .description = "Amplitude of current for %dnm LED (range: 0 - %.0f mA)",
    .fileItem = 535,
    .textKey = "//LED ",
    .text = {{{section::kPhotoLed, 2}}},
    .binaryRecord = 10106,
    .binaryOffset = 40,
    .binaryBytes = 8,
    .scope = SettingScope::kProgram,
    .count = TriggerBoxInterface::kPhotoLeds,
    .textStride = 0,
    .textKeyTail = " current",
    .binaryStride = 0,
    .decimal = {.minimum = 0.0,
                .fieldMinimum = 0.0,
                .fieldWidth = 5,
                .shownDecimals = 1,
                .textDecimals = 1,
                .getProgramAt = [](const SettingsContext& c, int led) { return c.PhotoLed(led).current; },
                .setProgramAt = [](const SettingsContext& c, int led, double mA) { c.SetLedCurrent(led, mA); },
                .limitAt = [](const SettingsContext& c, int led) { return c.PhotoLed(led).maximum; }},
};
// End of the Source window's photometry LED rows.

// ---- The recording's start and stop conditions ----------------------------

namespace {
/// A value of the program's start and stop conditions, read under their lock.
template <std::int32_t RecordingStartStop::*Field>
int ConditionValue(const SettingsContext& c)
{
    ProgramEvents& events = c.sources.Context().events;
    std::lock_guard<platform::RecursiveLock> guard(events.Lock());
    return events.schedule.*Field;
}

/// The set path's end: the value stored under the lock with the totals
/// recomputed, then the engines re-armed with the conditions.
template <std::int32_t RecordingStartStop::*Field>
void SetConditionValue(const SettingsContext& c, int v)
{
    EngineContext& engines = c.sources.Context();
    RecordingStartStop armed;
    {
        std::lock_guard<platform::RecursiveLock> guard(engines.events.Lock());
        engines.events.schedule.*Field = v;
        engines.events.schedule.UpdateSeconds();
        armed = engines.events.schedule;
    }
    engines.recording.Arm(armed);
}

constexpr const char* kConditionDescription = "0 by the button, 1 after a time, 2 at an input event";
}  // namespace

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

// ---- A photometry source's visualisation window ----
// Each photometry source's own view (its HZN_VisualizPhotoStruct, read and
// written under the engine lock): section 1102 and record 10104 hold them in
// this order after the view's number; each text key ends with the view's
// number. The brightness and contrast step by tenths from 0.1 to 5.0; the
// y limits are the window's number fields (raw 0 to 1000, computed -1 to 99),
// which a file's value is clamped to as well.

template <bool HZN_VisualizPhotoStruct::*Field>
int PhotoFlag(const ChannelEngine& e)
{
    return e.Photometry().GetPhotoView(Field) ? 1 : 0;
}
template <bool HZN_VisualizPhotoStruct::*Field>
void SetPhotoFlag(ChannelEngine& e, int v)
{
    e.Photometry().SetPhotoView(Field, v != 0);
}
template <float HZN_VisualizPhotoStruct::*Field>
double PhotoDecimal(const ChannelEngine& e)
{
    return static_cast<double>(e.Photometry().GetPhotoView(Field));
}
template <float HZN_VisualizPhotoStruct::*Field>
void SetPhotoDecimal(ChannelEngine& e, double v)
{
    e.Photometry().SetPhotoView(Field, static_cast<float>(v));
}

/// A flag of the visualisation window: its check box, its line and its byte.
template <bool HZN_VisualizPhotoStruct::*Field>
constexpr SettingRecord PhotoViewFlag(const char* name, std::uint32_t item, const char* caption,
                                      const char* description, const char* textKey, int line, int offset)
{
    return {.name = name,
            .window = SettingWindow::kPhotoVisual,
            .itemKind = SettingItemKind::kCheckBox,
            .item = item,
            .caption = caption,
            .description = description,
            .minimum = 0,
            .maximum = 1,
            .defaultValue = 1,
            .textKey = textKey,
            .text = {{{section::kPhotoVisualiz, line}}},
            .textKeyNamesView = true,
            .binaryRecord = 10104,
            .binaryOffset = offset,
            .binaryBytes = 1,
            .scope = SettingScope::kSource,
            .get = PhotoFlag<Field>,
            .set = SetPhotoFlag<Field>};
}

/// A y limit of the visualisation window: its number field (`decimals`
/// decimals, six characters), its line and its float.
template <float HZN_VisualizPhotoStruct::*Field>
constexpr SettingRecord PhotoViewLimit(const char* name, std::uint32_t item, const char* caption,
                                       const char* description, const char* textKey, int line, int offset,
                                       double minimum, double maximum, double defaultValue, int decimals)
{
    return {.name = name,
            .window = SettingWindow::kPhotoVisual,
            .itemKind = SettingItemKind::kDecimalField,
            .item = item,
            .caption = caption,
            .description = description,
            .textKey = textKey,
            .text = {{{section::kPhotoVisualiz, line}}},
            .textKeyNamesView = true,
            .binaryRecord = 10104,
            .binaryOffset = offset,
            .binaryBytes = 4,
            .scope = SettingScope::kSource,
            .decimal = {.minimum = minimum,
                        .maximum = maximum,
                        .defaultValue = defaultValue,
                        .sliderMaximum = maximum,
                        .fieldMinimum = minimum,
                        .fieldWidth = 6,
                        .stepsPerUnit = 10,
                        .shownDecimals = decimals,
                        .get = PhotoDecimal<Field>,
                        .set = SetPhotoDecimal<Field>}};
}

/// A coefficient the photometry image is shown with: a slider of tenths.
template <float HZN_VisualizPhotoStruct::*Field>
constexpr SettingRecord PhotoViewTone(const char* name, std::uint32_t item, const char* caption,
                                      const char* description, const char* textKey, int line, int offset)
{
    return {.name = name,
            .window = SettingWindow::kPhotoVisual,
            .itemKind = SettingItemKind::kDecimal,
            .item = item,
            .caption = caption,
            .description = description,
            .page = 1,
            .textKey = textKey,
            .text = {{{section::kPhotoVisualiz, line}}},
            .textKeyNamesView = true,
            .binaryRecord = 10104,
            .binaryOffset = offset,
            .binaryBytes = 4,
            .scope = SettingScope::kSource,
            .decimal = {.minimum = 0.1,
                        .maximum = 5.0,
                        .defaultValue = 1.0,
                        .sliderMaximum = 5.0,
                        .stepsPerUnit = 10,
                        .shownDecimals = 1,
                        .get = PhotoDecimal<Field>,
                        .set = SetPhotoDecimal<Field>}};
}

constinit const SettingRecord kPhotoShowHeatMaps = PhotoViewFlag<&HZN_VisualizPhotoStruct::flag1>(
    "photometry heat maps shown", 13, "Show",
    "If selected, heat maps will be shown for fibers in photometry video view.", "//Show heat maps for View ", 1, 4);

constinit const SettingRecord kPhotoHeatMapSource{
    .name = "photometry heat map source",
    .window = SettingWindow::kPhotoVisual,
    .itemKind = SettingItemKind::kChoice,
    .item = 14,
    .caption = "Data Source",
    .description = "Heat maps can be based on either raw or computed photometry data.",
    .choices = {{{"Raw Data", 0}, {"Computed Data", 1}}},
    .minimum = 0,
    .maximum = 1,
    .defaultValue = 1,
    .textKey = "//Heat maps source for View ",
    .text = {{{section::kPhotoVisualiz, 2}}},
    .textKeyNamesView = true,
    // Another source kind leaves the heat maps' data as it is.
    .fileOutOfRangePassedOver = true,
    .binaryRecord = 10104,
    .binaryOffset = 8,
    .binaryBytes = 4,
    .scope = SettingScope::kSource,
    .get = [](const ChannelEngine& e) { return e.Photometry().GetPhotoView(&HZN_VisualizPhotoStruct::displayKind); },
    .set = [](ChannelEngine& e, int v) { e.Photometry().SetPhotoView(&HZN_VisualizPhotoStruct::displayKind, v); },
};

constinit const SettingRecord kPhotoShowBaselines = PhotoViewFlag<&HZN_VisualizPhotoStruct::flag2>(
    "photometry baselines shown", 18, "Show Baselines",
    "If selected, baselines will be shown in raw data graphs for fibers having \"Otlines and Data\" checked.",
    "//Show baseline for View ", 3, 12);

constinit const SettingRecord kPhotoBrightness = PhotoViewTone<&HZN_VisualizPhotoStruct::value1>(
    "photometry image brightness", 15, "Brightness",
    "Adjusts brightness of the displayed photometry image.\nDoes not affect actual photometry data.",
    "//Photo image brightness coef in View ", 4, 16);
constinit const SettingRecord kPhotoContrast = PhotoViewTone<&HZN_VisualizPhotoStruct::value2>(
    "photometry image contrast", 16, "Contrast",
    "Adjusts contrast of the displayed photometry image.\nDoes not affect actual photometry data.",
    "//Photo image contrast coef in View ", 5, 20);

constinit const SettingRecord kPhotoRawAutoY = PhotoViewFlag<&HZN_VisualizPhotoStruct::autoRawRange>(
    "photometry raw auto y", 20, "Auto Y Scale",
    "If selected, values range of Y axis of of raw photometry data graph and heat maps for fibers will be computed "
    "automatically based on coming raw data values.",
    "//Photo auto Y axis for raw data in View ", 6, 24);

constinit const SettingRecord kPhotoRawMin = PhotoViewLimit<&HZN_VisualizPhotoStruct::rawLow>(
    "photometry raw minimum", 21, "Min Y Value (arb. units)",
    "Minimun value for Y axis of raw photometry data graph and blue color of heat maps for fibers",
    "//Photo min Y axis for raw data in View ", 7, 28, 0, 1000, 0.0, 2);
constinit const SettingRecord kPhotoRawMax = PhotoViewLimit<&HZN_VisualizPhotoStruct::rawHigh>(
    "photometry raw maximum", 22, "Max Y Value (arb. units)",
    "Maximun value for Y axis of raw photometry data graph and red color of heat maps for fibers",
    "//Photo max Y axis for raw data in View ", 8, 32, 0, 1000, 1.0, 2);

constinit const SettingRecord kPhotoComputedAutoY = PhotoViewFlag<&HZN_VisualizPhotoStruct::autoNormalisedRange>(
    "photometry computed auto y", 25, "Auto Y Scale",
    "If selected, values range of Y axis of (F - F0)/F0 graph and heat maps for fibers will be computed "
    "automatically based on computed data values.",
    "//Photo auto Y axis for computed F data in View ", 9, 36);

// Three decimals, as the limits are shown ("0.015", "-0.005").
constinit const SettingRecord kPhotoComputedMin = PhotoViewLimit<&HZN_VisualizPhotoStruct::normalisedLow>(
    "photometry computed minimum", 26, "Min Y Value (arb. units)",
    "Minimun value for Y axis of of (F - F0)/F0 graph and blue color of heat maps for fibers",
    "//Photo min Y axis for computed F data in View ", 10, 40, -1, 99, -0.01, 3);
constinit const SettingRecord kPhotoComputedMax = PhotoViewLimit<&HZN_VisualizPhotoStruct::normalisedHigh>(
    "photometry computed maximum", 27, "Max Y Value (arb. units)",
    "Maximun value for Y axis of of (F - F0)/F0 graph and red color of heat maps for fibers",
    "//Photo max Y axis for raw computed F in View ", 11, 44, -1, 99, 0.01, 3);
// ---- End of the photometry visualisation window ----

}  // namespace setting

namespace {
/// Each value of the start and stop conditions with its record.
struct ConditionField {
    const SettingRecord* record;
    std::int32_t RecordingStartStop::*field;
};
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
    conditions.UpdateSeconds();
    return conditions;
}

void SetRecordingConditions(const SettingsContext& context, const RecordingStartStop& conditions)
{
    for (const ConditionField& f : kConditionFields) SetSetting(*f.record, context, conditions.*f.field);
}

std::string GetTextSetting(const SettingRecord& setting, const SettingsContext& context)
{
    return setting.textValue.getProgram ? setting.textValue.getProgram(context) : std::string();
}

int TextSettingLength(const std::string& text) { return text.empty() ? 0 : static_cast<int>(text.size()) + 1; }

std::span<const SettingRecord* const> AllDecimalSettings()
{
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

std::span<const SettingRecord* const> AllCameraSettings()
{
    static const SettingRecord* const kAll[] = {
        &setting::kCameraGain,     &setting::kCameraAutoBrightness, &setting::kCameraBrightness,
        &setting::kCameraWhiteRed, &setting::kCameraWhiteBlue,      &setting::kCameraShutter,
        &setting::kDeviceShutter,
    };
    return kAll;
}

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
