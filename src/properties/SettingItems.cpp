#include "properties/SettingItems.h"

namespace brennot::properties {

PropItem& AddSettingSlider(PropGridModel& grid, PropItem* parent, PropItemId id, const settings::SettingRecord& setting,
                           int index)
{
    PropItem& slider = grid.AddSlider(parent, id, SettingCaption(setting, index), setting.minimum, setting.maximum,
                                      false);
    slider.SetSliderRange(setting.minimum, setting.maximum);
    slider.SetPageSize(setting.page);
    if (setting.description) slider.SetDescription(SettingDescription(setting, index));
    return slider;
}

int SettingValueOf(const PropItem& item, const settings::SettingRecord& setting)
{
    if (setting.itemKind == settings::SettingItemKind::kCheckBox) return item.GetCheck() ? 1 : 0;
    return static_cast<int>(item.GetFloatValue());
}

void ShowSettingValue(PropItem& item, const settings::SettingRecord& setting, int value)
{
    if (setting.itemKind == settings::SettingItemKind::kCheckBox)
        item.SetCheck(value != 0);
    else
        item.SetFloatValue(value);
}

}  // namespace brennot::properties
