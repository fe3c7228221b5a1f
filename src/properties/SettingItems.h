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

/// The value a declared setting's item shows (a check box: 0 or 1), and the
/// item showing `value`.
int SettingValueOf(const PropItem& item, const settings::SettingRecord& setting);
void ShowSettingValue(PropItem& item, const settings::SettingRecord& setting, int value);

}  // namespace brennot::properties
