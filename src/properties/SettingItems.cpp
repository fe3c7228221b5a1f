#include "properties/SettingItems.h"

namespace brennot::properties {

PropItem& AddSettingSlider(PropGridModel& grid, PropItem* parent, PropItemId id, const settings::SettingRecord& setting)
{
    PropItem& slider = grid.AddSlider(parent, id, setting.caption, setting.minimum, setting.maximum, false);
    slider.SetSliderRange(setting.minimum, setting.maximum);
    slider.SetPageSize(setting.page);
    if (setting.description) slider.SetDescription(setting.description);
    return slider;
}

}  // namespace brennot::properties
