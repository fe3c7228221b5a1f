#pragma once
// The property grid of every settings window, without Qt: a tree of items
// (categories and rows) with their state, the value <-> slider position <->
// text maps of the slider kinds, the validation of typed text and one
// synchronous notification to the window that owns the grid.
//
// Usage (a window's builder and its one handler):
//
//   PropGridModel grid;
//   grid.SetNotify([this](int code, PropItemId id) { OnGridNotify(code, id); });
//   PropItem& cat = grid.AddCategory(750, "Recording");
//   PropItem& rate = grid.AddSlider(&cat, 751, "Frame rate", 1, 30, false);
//   rate.SetDescription("Frames per second.");
//   ...
//   void OnGridNotify(int code, PropItemId id) {
//       if (code != kNotifyValueChanged || updating_) return;
//       PropItem* item = grid.Find(id);      // look the item up every time
//       if (item == nullptr) return;
//       switch (id) { case 751: ApplyRate(item->GetFloatValue()); break; }
//   }
//
// Rules:
//   - code 2 (kNotifySelectionChanged) comes when the selection moves to an
//     item (a click on a row, Select), not when it is cleared;
//   - code 3 (kNotifyValueChanged) comes for user edits and for program
//     changes alike (SetCheck, the slider setters, SetValue...), so windows
//     keep an "updating" flag while they refill; code 4 (kNotifyTextEdited)
//     comes per keystroke in a text edit (EditText() holds the text, which the
//     handler may rewrite with SetEditText).
//   - the handler may add, remove, hide or refill items, including the one
//     notified: the grid keeps no item pointer across a notification. Windows
//     keep ids, never PropItem pointers, from one notification to the next.
//   - the User* calls are what the widget does for the mouse and keys; tests
//     drive a grid headless through them.
//   - BeginUpdate/EndUpdate batch a refill: the widget rebuilds once at the end.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zorvui/PropItemId.h"

namespace brennot::properties {

using zorvui::PropItemId;

constexpr int kNotifySelectionChanged = 2;
constexpr int kNotifyValueChanged = 3;
constexpr int kNotifyTextEdited = 4;

// Background of a highlighted value cell (pale yellow), as 0xRRGGBB.
constexpr std::uint32_t kHighlightRgb = 0xFFFFB6;
// Category colours of the settings windows (caption, value), 0xRRGGBB.
constexpr std::uint32_t kCategoryCaptionRgb = 0xEEFFEE;
constexpr std::uint32_t kCategoryValueRgb = 0xDDFFDD;

enum class PropKind {
    kCategory,
    kPlain,  // read-only text, the base of the others
    kCheckBox,
    kColorCheckBox,     // check box with a colour swatch
    kColorCheckButton,  // colour check box with a toggle ("send") button
    kThreeButton,       // a row of one to three push buttons
    kEnum,
    kEditText,
    kEditFloat,
    kSlider,         // linear or logarithmic
    kFloatSlider,    // 15 values 0.05 .. 1.0
    kShutterSlider,  // 23 shutter times
    kDecimalSlider,  // minimum + position / 10
};

struct PropRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class PropGridModel;

class PropItem {
public:
    PropItem(const PropItem&) = delete;
    PropItem& operator=(const PropItem&) = delete;

    PropKind Kind() const { return kind_; }
    PropItemId Id() const { return id_; }
    PropItem* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<PropItem>>& Children() const { return children_; }
    bool IsSlider() const;
    bool HasCheckBox() const;  // a check square is drawn

    // Common state. Setters repaint the item; none of them notifies.
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    const std::string& Description() const { return description_; }
    void SetDescription(std::string text);
    const std::string& ValueText() const { return valueText_; }
    void SetValueText(std::string text);  // no notification
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // Enabled = not read-only; also the buttons of the button kinds. On colour
    // check boxes it makes the check box active again.
    void SetEnabled(bool enabled);
    bool IsHidden() const { return hidden_; }
    void SetHidden(bool hidden);
    bool IsHighlighted() const { return highlight_; }
    void SetHighlighted(bool on);
    bool IsExpanded() const { return expanded_; }
    void SetExpanded(bool expanded);
    // Optional colours (0xRRGGBB) of the caption cell, the value cell, the text.
    std::optional<std::uint32_t> CaptionBackground() const { return captionBg_; }
    std::optional<std::uint32_t> ValueBackground() const { return valueBg_; }
    std::optional<std::uint32_t> TextColor() const { return textColor_; }
    void SetColors(std::optional<std::uint32_t> captionBg, std::optional<std::uint32_t> valueBg,
                   std::optional<std::uint32_t> text = std::nullopt);
    // Runs after the kind's own check of committed text; false refuses it,
    // and it may rewrite the text.
    void SetValidator(std::function<bool(std::string&)> validator) { validator_ = std::move(validator); }

    // Check boxes (all three check kinds).
    bool GetCheck() const { return checked_; }
    void SetCheck(bool checked);  // notifies
    bool IsToggledByMouse() const { return toggledByMouse_; }
    bool IsCheckBoxActive() const { return checkActive_; }
    void SetCheckBoxActive(bool active);

    // Colour check boxes.
    void SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    std::uint8_t GetRed() const { return red_; }
    std::uint8_t GetGreen() const { return green_; }
    std::uint8_t GetBlue() const { return blue_; }
    bool IsColorClicked() const { return colorClicked_; }
    void SetColorClicked(bool clicked) { colorClicked_ = clicked; }
    bool IsSwatchActive() const { return swatchActive_; }
    void SetSwatchActive(bool active);
    bool IsCheckBoxShown() const { return showCheckBox_; }
    void SetShowCheckBox(bool show);
    void SetSwatchIndent(bool indent);
    bool IsSwatchShown() const;  // the swatch is drawn
    void SetShowSwatch(bool show);
    const std::string& SwatchText() const { return swatchText_; }
    void SetSwatchText(std::string text);
    // The swatch rectangle for a value cell (remembered for hit tests).
    PropRect SwatchRect(const PropRect& cell) const;

    // Colour check box with a button.
    void SetSwatchShown(bool shown);
    bool IsButtonPresent() const { return buttonPresent_; }
    void SetButtonPresent(bool present);
    bool IsButtonVisible() const { return buttonVisible_; }
    void SetButtonVisible(bool visible);
    void SetButtonIconSize(int width, int height);
    void SetButtonIcon(std::string icon);
    const std::string& ButtonIcon() const { return buttonIcon_; }
    void SetButtonPushed(bool pushed);
    // False while the widget has not created the button (never shown).
    bool IsButtonPushed() const { return buttonCreated_ && buttonPushed_; }
    bool IsButtonClicked() const { return buttonClicked_; }
    void EnableSendButton(bool enabled);
    bool IsSendButtonEnabled() const { return buttonEnabled_; }
    void SetSendButtonTooltip(std::string text);
    const std::string& SendButtonTooltip() const { return buttonTooltip_; }
    PropRect SendButtonRect(const PropRect& cell) const;
    void MarkButtonCreated() { buttonCreated_ = true; }

    // Three-button box (buttons numbered 1..3; other numbers are ignored).
    int ButtonCount() const { return buttonCount_; }
    void SetButtonCount(int count);
    void SetWideButtons(bool wide);
    void SetButtonText(int i, std::string text);
    void SetButtonTooltip(int i, std::string text);
    void SetButtonIcon(int i, std::string icon);
    void SetIconSize(int width, int height);
    void EnableButton(int i, bool enabled);
    const std::string& ButtonText(int i) const;
    const std::string& ButtonTooltip(int i) const;
    const std::string& ButtonIconName(int i) const;
    bool IsButtonEnabled(int i) const;
    int GetPressedButton() const { return pressedButton_; }  // -1 before any press
    // The rectangles of the buttons for a value cell, index 0 = button 1.
    std::vector<PropRect> ButtonRects(const PropRect& cell) const;

    // Enumeration: options (text, value), the selected value.
    void AddOption(std::string text, int value);
    void ClearOptions();
    const std::vector<std::pair<std::string, int>>& Options() const { return options_; }
    int GetEnum() const { return enumValue_; }
    void SetEnum(int value);  // no notification, like a refill

    // Text and number edits. A plain item can take typed text too, checked
    // by its validator only.
    void SetPlainEdit(bool editable) { plainEdit_ = editable; }
    bool IsTextEditable() const;  // a text or number edit, or a plain item taking text
    int MaxLength() const { return maxLength_; }
    double Minimum() const { return min_; }
    double Maximum() const { return max_; }
    int Decimals() const { return decimals_; }
    double GetDouble() const;      // the number of a number edit
    void SetDouble(double value);  // writes the text, no notification
    // The text as the user types it (notification code 4).
    const std::string& EditText() const { return editText_; }
    void SetEditText(std::string text) { editText_ = std::move(text); }

    // Sliders. Positions run SliderMin()..SliderMax().
    int SliderMin() const { return posMin_; }
    int SliderMax() const { return posMax_; }
    int PageSize() const { return page_; }
    void SetValueRange(double minimum, double maximum);
    void SetSliderRange(int minimum, int maximum);
    void SetPageSize(int page);
    void SetIntegerDisplay(bool on);
    void SetTwoDecimalDisplay(bool on);
    bool IsLogarithmic() const { return log_; }
    // Each value setter stores the value, writes its text and notifies.
    void SetSliderPos(int position);
    void SetFloatValue(double value);  // kSlider
    void SetValue(double value);       // float, shutter and decimal sliders
    void SetMaxValue(double value);    // shutter slider: the last position stands for it
    double GetFloatValue() const;      // the value (kSlider: not its logarithm)
    double ValueMinimum() const;       // the range of the value (kSlider: not logarithms)
    double ValueMaximum() const;
    // The value a number typed over the item's text stands for: clamped to
    // the range and rounded as the item shows it; none when it is no number.
    std::optional<double> TypedSliderValue(std::string text) const;
    double GetRawValue() const { return value_; }  // kSlider: the logarithm when logarithmic
    int Position() const;                          // position of the current value, within the range
    int PositionFromValue(double value) const;
    double ValueFromPosition(int position) const;
    std::string FormatValue(double value) const;

private:
    friend class PropGridModel;
    PropItem(PropGridModel* grid, PropItem* parent, PropKind kind, PropItemId id, std::string caption);
    void Notify(int code);
    void Changed();
    bool ValidateCommit(std::string& text) const;
    void StoreValue(double value);  // value_ and its text
    double TableEntry(int i) const;
    int TableCount() const;

    PropGridModel* grid_;
    PropItem* parent_;
    PropKind kind_;
    PropItemId id_;
    std::vector<std::unique_ptr<PropItem>> children_;
    std::string caption_, description_, valueText_, editText_;
    bool readOnly_ = false, hidden_ = false, highlight_ = false, expanded_ = true, plainEdit_ = false;
    std::optional<std::uint32_t> captionBg_, valueBg_, textColor_;
    std::function<bool(std::string&)> validator_;

    bool checked_ = false, toggledByMouse_ = false, checkActive_ = true;
    std::uint8_t red_ = 0, green_ = 0, blue_ = 0;
    bool swatchActive_ = true, colorClicked_ = false, showCheckBox_ = true, swatchIndent_ = false, showSwatch_ = true;
    std::string swatchText_;
    bool swatchShown_ = true, buttonPresent_ = false, buttonVisible_ = false, buttonPushed_ = false,
         buttonClicked_ = false, buttonEnabled_ = true, buttonCreated_ = false;
    int iconWidth_ = 0, iconHeight_ = 0;
    std::string buttonIcon_, buttonTooltip_;

    int buttonCount_ = 3;
    bool wideButtons_ = false;
    struct Button {
        std::string text, tooltip, icon;
        bool enabled = true;
    };
    Button buttons_[3];
    int pressedButton_ = -1;

    std::vector<std::pair<std::string, int>> options_;
    int enumValue_ = 0;

    int maxLength_ = 0, decimals_ = 1;
    double min_ = 0, max_ = 0;  // number edit limits; slider value range

    int posMin_ = 0, posMax_ = 1000, page_ = 100;
    bool integerDisplay_ = true, twoDecimals_ = false, log_ = false;
    int shutterKind_ = 0;
    double value_ = 0;
};

// The widget that shows a grid; id 0 in GridItemChanged repaints every item.
class PropGridObserver {
public:
    virtual ~PropGridObserver() = default;
    virtual void GridStructureChanged() = 0;          // items added, removed, hidden or shown
    virtual void GridItemChanged(PropItemId id) = 0;  // repaint one item
};

class PropGridModel {
public:
    using NotifyFn = std::function<void(int code, PropItemId id)>;

    PropGridModel() = default;
    PropGridModel(const PropGridModel&) = delete;
    PropGridModel& operator=(const PropGridModel&) = delete;

    void SetNotify(NotifyFn notify) { notify_ = std::move(notify); }
    void SetObserver(PropGridObserver* observer) { observer_ = observer; }

    // Builders: parent nullptr adds at the top level. Ids are unique per grid.
    PropItem& AddCategory(PropItemId id, std::string caption);
    PropItem& AddPlain(PropItem* parent, PropItemId id, std::string caption, std::string value = {});
    PropItem& AddCheckBox(PropItem* parent, PropItemId id, std::string caption);
    PropItem& AddColorCheckBox(PropItem* parent, PropItemId id, std::string caption);
    PropItem& AddColorCheckButton(PropItem* parent, PropItemId id, std::string caption);
    PropItem& AddThreeButton(PropItem* parent, PropItemId id, std::string caption);
    PropItem& AddEnum(PropItem* parent, PropItemId id, std::string caption, int initial);
    PropItem& AddEditText(PropItem* parent, PropItemId id, std::string caption, int maxLength, std::string value = {});
    PropItem& AddEditFloat(PropItem* parent, PropItemId id, std::string caption, double minimum, double maximum,
                           int maxLength, int decimals);
    PropItem& AddSlider(PropItem* parent, PropItemId id, std::string caption, double minimum, double maximum,
                        bool logarithmic);
    PropItem& AddFloatSlider(PropItem* parent, PropItemId id, std::string caption);
    PropItem& AddShutterSlider(PropItem* parent, PropItemId id, std::string caption, int kind);
    PropItem& AddDecimalSlider(PropItem* parent, PropItemId id, std::string caption, double minimum, double maximum);

    PropItem* Find(PropItemId id) const;
    const std::vector<std::unique_ptr<PropItem>>& TopItems() const { return top_; }
    void Remove(PropItemId id);  // the item and its children
    void Clear();

    void BeginUpdate() { ++updateDepth_; }
    void EndUpdate();

    PropItemId SelectedId() const { return selected_; }  // 0 = none
    void Select(PropItemId id);
    void ClearSelection() { Select(0); }
    void RedrawGrid();

    // What the widget does for the user. x, y are in the coordinates of the
    // value cell's rectangle; every call looks the item up by id and does
    // nothing when it is gone.
    void UserPress(PropItemId id, int x, int y, const PropRect& cell);
    void UserDoubleClick(PropItemId id, int x, int y, const PropRect& cell);
    void UserSpace(PropItemId id);
    void UserClickButton(PropItemId id, int button);  // 1..3
    void UserClickSendButton(PropItemId id);
    void UserChooseEnum(PropItemId id, int value);
    void UserMoveSlider(PropItemId id, int position);
    void UserTypeText(PropItemId id, const std::string& text);  // code 4
    // Validates and stores typed text; false when refused (the old value stays).
    // A slider item takes a number, clamped to its range, through its value
    // setter.
    bool UserCommitText(PropItemId id, std::string text);

private:
    friend class PropItem;
    PropItem& Add(PropItem* parent, PropKind kind, PropItemId id, std::string caption);
    void Notify(int code, PropItemId id);
    void StructureChanged();
    void ItemChanged(PropItemId id);

    std::vector<std::unique_ptr<PropItem>> top_;
    NotifyFn notify_;
    PropGridObserver* observer_ = nullptr;
    int updateDepth_ = 0;
    bool structureDirty_ = false;
    PropItemId selected_ = 0;
};

// The display of item 1537 (a tracker window's item): step value of 20
// logarithmic steps from 0.001 to 0.1, times 1000, rounded.
int TrackerStepDisplay(double value);

// The text checks of committed typing, by themselves.
bool ValidateTextEdit(std::string& text, int maxLength);
bool ValidateNumberEdit(std::string& text, int maxLength, int decimals, double minimum, double maximum);

}  // namespace brennot::properties
