/*
 * Turns a declared setting record into a row of a property grid and moves values between the two.
 * The record's item kind decides which row is made, and the same kind decides later which getter
 * or setter of the row is used, so a row must be read and shown with the record it was built from.
 * Whole-number settings and decimal settings have separate pairs of functions for this.
 */
#include "properties/SettingItems.h"

#include <algorithm>
#include <cmath>

namespace brennot::properties {

namespace {
// The three kinds whose value is a check state. Reading and showing both rely on this test, so a
// new kind with a check box has to be added here as well as in AddSettingItem.
bool IsCheck(const settings::SettingRecord& setting)
{
    using settings::SettingItemKind;
    return setting.itemKind == SettingItemKind::kCheckBox || setting.itemKind == SettingItemKind::kColorCheck ||
           setting.itemKind == SettingItemKind::kCheckButton;
}
}  // namespace

PropItem& AddSettingSlider(PropGridModel& grid, PropItem* parent, PropItemId id, const settings::SettingRecord& setting,
                           int index)
{
    // A camera's slider starts at the window's range until the camera gives its own.
    const bool camera = setting.camera.get != nullptr;
    // A record with a camera getter takes its limits from the camera part; the plain minimum and
    // maximum are then not used for the slider.
    const int lo = camera ? setting.camera.sliderMinimum : setting.minimum;
    const int hi = camera ? setting.camera.sliderMaximum : setting.maximum;
    PropItem& slider = grid.AddSlider(parent, id, SettingCaption(setting, index), lo, hi, false);
    slider.SetSliderRange(lo, hi);
    slider.SetPageSize(setting.page);
    if (setting.description) slider.SetDescription(SettingDescription(setting, index));
    return slider;
}

// The kinds are tested in turn and each branch returns its finished row. A kind that no branch
// names ends up as a list, so a new kind needs its branch before the last statement.
PropItem& AddSettingItem(PropGridModel& grid, PropItem* parent, PropItemId id, const settings::SettingRecord& setting,
                         int index)
{
    using settings::SettingItemKind;
    if (setting.itemKind == SettingItemKind::kSlider) return AddSettingSlider(grid, parent, id, setting, index);
    if (setting.itemKind == SettingItemKind::kShutterTable || setting.itemKind == SettingItemKind::kTenths) {
        const settings::SettingDecimal& d = setting.decimal;
        PropItem& slider = setting.itemKind == SettingItemKind::kShutterTable
                               ? grid.AddShutterSlider(parent, id, SettingCaption(setting, index), 0)
                               : grid.AddDecimalSlider(parent, id, SettingCaption(setting, index), d.minimum,
                                                       d.sliderMaximum);
        // The slider counts tenths from zero, whatever the minimum is: a range of 0.5 to 10 gives
        // (10 - 0.5) * 10 = 95 steps. Rounding keeps a product such as 94.999 from losing the last
        // step.
        if (setting.itemKind == SettingItemKind::kTenths)
            slider.SetSliderRange(0, static_cast<int>(std::lround((d.sliderMaximum - d.minimum) * 10)));
        if (setting.description) slider.SetDescription(SettingDescription(setting, index));
        return slider;
    }
    if (setting.itemKind == SettingItemKind::kDecimal) {
        const settings::SettingDecimal& d = setting.decimal;
        PropItem& slider = grid.AddSlider(parent, id, SettingCaption(setting, index), d.minimum, d.sliderMaximum,
                                          false);
        // Slider positions are the value times the steps per unit, so the minimum keeps its sign:
        // -1 to 1 with 100 steps per unit gives positions -100 to 100.
        slider.SetSliderRange(static_cast<int>(std::lround(d.minimum * d.stepsPerUnit)),
                              static_cast<int>(std::lround(d.sliderMaximum * d.stepsPerUnit)));
        slider.SetPageSize(setting.page);
        slider.SetIntegerDisplay(false);
        slider.SetTwoDecimalDisplay(d.shownDecimals == 2);
        if (setting.description) slider.SetDescription(SettingDescription(setting, index));
        return slider;
    }
    if (setting.itemKind == SettingItemKind::kDecimalField) {
        const settings::SettingDecimal& d = setting.decimal;
        PropItem& field = grid.AddEditFloat(parent, id, SettingCaption(setting, index), d.fieldMinimum, d.sliderMaximum,
                                            d.fieldWidth, d.shownDecimals);
        if (setting.description) field.SetDescription(SettingDescription(setting, index));
        return field;
    }
    if (setting.itemKind == SettingItemKind::kColour) {
        PropItem& swatch = grid.AddColorCheckBox(parent, id, SettingCaption(setting, index));
        // The row type is the one with a check box; hiding the box leaves a swatch alone.
        swatch.SetShowCheckBox(false);
        if (setting.description) swatch.SetDescription(SettingDescription(setting, index));
        return swatch;
    }
    PropItem& item = setting.itemKind == SettingItemKind::kCheckBox
                         ? grid.AddCheckBox(parent, id, SettingCaption(setting, index))
                     : setting.itemKind == SettingItemKind::kColorCheck
                         ? grid.AddColorCheckBox(parent, id, SettingCaption(setting, index))
                     : setting.itemKind == SettingItemKind::kCheckButton
                         ? grid.AddColorCheckButton(parent, id, SettingCaption(setting, index))
                         : grid.AddEnum(parent, id, SettingCaption(setting, index), setting.defaultValue);
    if (setting.itemKind == SettingItemKind::kCheckButton) item.SetShowSwatch(false);
    // Choices without a caption are left out of the list, though their values may still occur in
    // the setting.
    for (const settings::SettingChoice& choice : setting.choices)
        if (choice.caption) item.AddOption(choice.caption, choice.value);
    if (setting.description) item.SetDescription(SettingDescription(setting, index));
    return item;
}

// Example: a slider at 2.7 gives 2 when truncated and 3 when rounded. Truncation goes towards
// zero, so -2.7 gives -2.
int SettingValueOf(const PropItem& item, const settings::SettingRecord& setting, SliderValue slider)
{
    if (IsCheck(setting)) return item.GetCheck() ? 1 : 0;
    if (setting.itemKind == settings::SettingItemKind::kChoice ||
        setting.itemKind == settings::SettingItemKind::kOfferedChoice)
        return item.GetEnum();
    if (setting.itemKind == settings::SettingItemKind::kColour) return 0;  // a colour alone has no value
    const double value = item.GetFloatValue();
    return static_cast<int>(slider == SliderValue::kRounded ? std::lround(value) : value);
}

// Whole numbers are held to the record's minimum and maximum before a slider shows them, while
// list values are passed on as they are. A colour row is left untouched, since its colour is set
// separately.
void ShowSettingValue(PropItem& item, const settings::SettingRecord& setting, int value)
{
    if (IsCheck(setting))
        item.SetCheck(value != 0);
    else if (setting.itemKind == settings::SettingItemKind::kColour)
        return;
    else if (setting.itemKind == settings::SettingItemKind::kChoice) {
        item.SetEnum(value);
        // The description follows the chosen value. A value without a text of its own leaves the
        // previous description standing.
        if (const char* description = SettingValueDescription(setting, value)) item.SetDescription(description);
    } else if (setting.itemKind == settings::SettingItemKind::kOfferedChoice)
        item.SetEnum(value);
    else
        item.SetFloatValue(std::clamp(value, setting.minimum, setting.maximum));
}

// A number field holds its value as a double and a slider as its float value, so reading the wrong
// one would miss what the user entered. ShowDecimalSettingValue makes the same choice.
double DecimalSettingValueOf(const PropItem& item, const settings::SettingRecord& setting)
{
    return setting.itemKind == settings::SettingItemKind::kDecimalField ? item.GetDouble() : item.GetFloatValue();
}

void ShowDecimalSettingValue(PropItem& item, const settings::SettingRecord& setting, double value)
{
    if (setting.itemKind == settings::SettingItemKind::kDecimalField)
        item.SetDouble(value);
    else
        item.SetFloatValue(value);
}

}  // namespace brennot::properties
