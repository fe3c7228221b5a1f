#include "settings/SettingRecord.h"

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "settings/SettingsRecords.h"
#include "settings/SettingsSections.h"

namespace brennot::settings {

int GetSetting(const SettingRecord& setting, const ChannelEngine& engine) { return setting.get(engine); }

void SetSetting(const SettingRecord& setting, ChannelEngine& engine, int value)
{
    if (setting.set) setting.set(engine, std::clamp(value, setting.minimum, setting.maximum));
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
    .get = [](const ChannelEngine& e) { return e.Tracking().GetBodyThreshold(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().SetBodyThreshold(v); },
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
    .get = [](const ChannelEngine& e) { return e.Tracking().GetBodyCloseContourLevel(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().SetBodyCloseContourLevel(v); },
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
    .get = [](const ChannelEngine& e) { return e.Tracking().GetBodyDetailFilter(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().SetBodyDetailFilter(v); },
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
    .get = [](const ChannelEngine& e) { return e.Tracking().GetBodyMinArea(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().SetBodyMinArea(v); },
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
    .get = [](const ChannelEngine& e) { return e.Tracking().GetLedThreshold(0); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().SetAllLedThresholds(v); },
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
    .get = [](const ChannelEngine& e) { return e.Tracking().GetLedMinObjectSize(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().SetLedMinObjectSize(v); },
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
    .get = [](const ChannelEngine& e) { return e.Tracking().GetLedMaxObjectSize(); },
    .set = [](ChannelEngine& e, int v) { e.Tracking().SetLedMaxObjectSize(v); },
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
    .get = [](const ChannelEngine& e) { return e.Tracking().GetLedFilterDetails() ? 1 : 0; },
    .set = [](ChannelEngine& e, int v) { e.Tracking().SetLedFilterDetails(v != 0); },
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
    .get = [](const ChannelEngine& e) { return e.Display().GetSyncPulseInterval(); },
    .set = [](ChannelEngine& e, int v) { e.Display().SetSyncPulseEveryNthFrame(v); },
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

}  // namespace setting

std::span<const SettingRecord* const> AllSettings()
{
    static const SettingRecord* const kAll[] = {
        &setting::kBodyThreshold,     &setting::kBodyCloseContour, &setting::kBodyDetailFilter,
        &setting::kBodyMinArea,       &setting::kLedThreshold,     &setting::kLedMinArea,
        &setting::kLedMaxArea,        &setting::kLedFilterDetails, &setting::kLedCount,
        &setting::kSyncPulseInterval, &setting::kMpeg4Quality,     &setting::kStaticZoneColor,
    };
    return kAll;
}

}  // namespace brennot::settings
