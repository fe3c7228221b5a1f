#pragma once
// The settings windows' items of declared settings (settings/SettingRecord.h).

#include "properties/PropGridModel.h"
#include "settings/SettingRecord.h"

namespace brennot::properties {

/// A declared setting's slider as item `id`: the record's caption, range,
/// page step and description (when it has one); of object `index` for an
/// indexed setting.
PropItem& AddSettingSlider(PropGridModel& grid, PropItem* parent, PropItemId id, const settings::SettingRecord& setting,
                           int index = 0);

/// A declared setting's item as `id` by its kind: the slider above, a check
/// box, the list of its choices (empty for a list of offered values, which
/// its window fills), a decimal slider or number field, or a colour swatch
/// (with or without its check box), with the record's caption and
/// description.
PropItem& AddSettingItem(PropGridModel& grid, PropItem* parent, PropItemId id, const settings::SettingRecord& setting,
                         int index = 0);

/// The value a declared setting's item shows (a check box: 0 or 1; a list:
/// its choice's value), and the
/// item showing `value`.
/// A slider's value between two whole numbers is cut to the lower one (the
/// tracker window), or rounded (Global Config and the Source window).
enum class SliderValue : std::uint8_t { kTruncated, kRounded };
int SettingValueOf(const PropItem& item, const settings::SettingRecord& setting,
                   SliderValue slider = SliderValue::kTruncated);
void ShowSettingValue(PropItem& item, const settings::SettingRecord& setting, int value);
/// The same for a decimal setting's slider or number field.
double DecimalSettingValueOf(const PropItem& item, const settings::SettingRecord& setting);
void ShowDecimalSettingValue(PropItem& item, const settings::SettingRecord& setting, double value);

}  // namespace brennot::properties
