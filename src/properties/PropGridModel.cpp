/*
 * Keeps a tree of property rows and turns user input into value changes, with drawing left to an
 * observer. The grid owns the top rows and each row owns its children, so a row pointer lasts only
 * until that row is removed. Input enters through the User methods, which look the row up by id,
 * check that it may change and pass the new value to the row. The row stores it, tells the
 * observer to redraw and then runs the notify callback. That callback may rebuild the grid, so
 * code that goes on afterwards must find its row again by id.
 */
#include "properties/PropGridModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brennot::properties {

namespace {

// A slider position is an index into this table. The entries must stay in rising order, because
// PositionFromValue searches for the pair that encloses a value.
constexpr double kFloatTable[15] = {0.05, 0.06, 0.07, 0.08, 0.09, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
// Indexed by position like the table above. Entry 0 is not read from here: TableEntry supplies it,
// since it depends on the shutter kind.
constexpr double kShutterTable[23] = {0.032, 0.1, 0.2, 0.3, 0.5, 1,    2,    3,    5,    10,    20,   30,
                                      50,    100, 200, 300, 500, 1000, 2000, 3000, 5000, 10000, 20000};
// The one slider that shows TrackerStepDisplay of its value instead of the value. FormatValue and
// TypedSliderValue both test for it and must stay each other's inverse.
constexpr PropItemId kTrackerStepItem = 1537;

// The format must take exactly one double. Output longer than 63 characters is cut, not overrun.
std::string Printf(const char* format, double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// A logarithmic limit: a zero (or negative) limit counts as 1.
double LogLimit(double x) { return x > 0 ? std::log(x) : 0.0; }

// Drops the fraction towards zero, so 3.9 gives 3 and -3.9 gives -3. NaN and infinity give 0.
int Truncate(double x)
{
    if (!std::isfinite(x)) {
        return 0;
    }
    // Converting a double outside the range of int is undefined behaviour, so the value is bounded
    // before the cast.
    x = std::clamp(x, -2.0e9, 2.0e9);
    return static_cast<int>(x);
}

}  // namespace

// Spreads the values 1 to 20 evenly on a logarithmic scale from 0.001 to 0.1 and shows the result
// in thousandths. Value 1 gives 1, value 20 gives 100, and value 10 gives 0.001 * 100^(9/19),
// about 0.00886, shown as 9.
int TrackerStepDisplay(double value)
{
    const double lo = std::log(0.001);
    const double step = std::exp(lo + (value - 1) * std::log(0.1 / 0.001) / 19);
    return static_cast<int>(std::lround(1000 * step));
}

// Refuses empty text, brackets, points and a minus sign anywhere but in front. The text is cut to
// maxLength first, so a forbidden character beyond the limit does no harm: "ab.c" with a limit of
// 2 becomes "ab" and passes. A maxLength of 0 means no limit.
bool ValidateTextEdit(std::string& text, int maxLength)
{
    if (text.empty()) {
        return false;
    }
    if (maxLength > 0 && static_cast<int>(text.size()) > maxLength) {
        text.resize(static_cast<std::size_t>(maxLength));
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == ')' || c == '.' || (c == '-' && i != 0)) {
            return false;
        }
    }
    return true;
}

// Accepts digits with at most one point and a leading minus, then rewrites the text as the number
// that will be kept. With 2 decimals and a range of 0 to 2, "2.347" is rounded to 2.35, clamped to
// 2 and returned as "2.00". An out-of-range number is therefore corrected, not refused. The text
// may already have been shortened when false is returned.
bool ValidateNumberEdit(std::string& text, int maxLength, int decimals, double minimum, double maximum)
{
    if (text.empty()) {
        return false;
    }
    if (maxLength > 0 && static_cast<int>(text.size()) > maxLength) {
        text.resize(static_cast<std::size_t>(maxLength));
    }
    int points = 0;
    bool digit = false;
    std::size_t pointAt = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.') {
            if (++points > 1) {
                return false;
            }
            pointAt = i;
        } else if (c != '-' || i != 0) {
            return false;
        }
    }
    if (!digit) {  // "-" or "." alone is no number
        return false;
    }
    double value = std::strtod(text.c_str(), nullptr);
    const double scale = std::pow(10.0, decimals);
    // Rounding matters only from the second digit after the point on, as at least one decimal is
    // always printed.
    if (pointAt != std::string::npos && text.size() - pointAt - 1 >= 2) {
        value = std::round(value * scale) / scale;
    }
    // std::clamp needs minimum <= maximum, so callers must pass the limits in order.
    value = std::clamp(value, minimum, maximum);
    const char* formats[] = {"%.1f", "%.2f", "%.3f", "%.4f", "%.5f"};
    text = Printf(formats[std::clamp(decimals, 1, 5) - 1], value);
    return true;
}

// ---------------------------------------------------------------------------
// PropItem

PropItem::PropItem(PropGridModel* grid, PropItem* parent, PropKind kind, PropItemId id, std::string caption)
    : grid_(grid), parent_(parent), kind_(kind), id_(id), caption_(std::move(caption))
{
}

bool PropItem::IsSlider() const
{
    return kind_ == PropKind::kSlider || kind_ == PropKind::kFloatSlider || kind_ == PropKind::kShutterSlider ||
           kind_ == PropKind::kDecimalSlider;
}

// Decides which rows UserCommitText accepts. Sliders count because a number may be typed over
// their text; a plain row counts only when plainEdit_ is set.
bool PropItem::IsTextEditable() const
{
    return kind_ == PropKind::kEditText || kind_ == PropKind::kEditFloat || (kind_ == PropKind::kPlain && plainEdit_) ||
           IsSlider();
}

// The two colour kinds have a check box only while showCheckBox_ is set, so double click and space
// do nothing on them without it.
bool PropItem::HasCheckBox() const
{
    return kind_ == PropKind::kCheckBox ||
           ((kind_ == PropKind::kColorCheckBox || kind_ == PropKind::kColorCheckButton) && showCheckBox_);
}

// Runs the grid's callback, which may remove this very item. Call it last and touch no member
// afterwards.
void PropItem::Notify(int code) { grid_->Notify(code, id_); }
// Only asks the observer to redraw this row; the notify callback does not run. Setters that end
// here can thus be used without setting off a value change.
void PropItem::Changed() { grid_->ItemChanged(id_); }

void PropItem::SetCaption(std::string caption)
{
    caption_ = std::move(caption);
    Changed();
}
void PropItem::SetDescription(std::string text)
{
    description_ = std::move(text);
    Changed();
}
void PropItem::SetValueText(std::string text)
{
    valueText_ = std::move(text);
    Changed();
}
void PropItem::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    Changed();
}
// Works through the read-only flag, plus the separate button flags that the click handlers test.
void PropItem::SetEnabled(bool enabled)
{
    readOnly_ = !enabled;
    // The check box stays active even when the item is disabled; it is readOnly_ that blocks the
    // toggle then.
    if (kind_ == PropKind::kColorCheckBox || kind_ == PropKind::kColorCheckButton) {
        checkActive_ = true;
    }
    // UserClickSendButton looks at buttonEnabled_ and not at readOnly_, so the button has to be
    // switched off here as well.
    if (kind_ == PropKind::kColorCheckButton) {
        buttonEnabled_ = enabled;
    }
    // Overwrites what EnableButton set for single buttons; a caller that wants one of them off
    // must say so again after enabling the item.
    if (kind_ == PropKind::kThreeButton) {
        for (Button& b : buttons_) {
            b.enabled = enabled;
        }
    }
    Changed();
}
void PropItem::SetHidden(bool hidden)
{
    // Hiding or showing changes the grid's structure, which costs more than a row redraw, so a
    // call that changes nothing stops here.
    if (hidden_ == hidden) {
        return;
    }
    hidden_ = hidden;
    // A hidden row may not stay selected. The selection is dropped directly, without a selection
    // notification.
    if (hidden && grid_->selected_ == id_) {
        grid_->selected_ = 0;
    }
    grid_->StructureChanged();
}
void PropItem::SetHighlighted(bool on)
{
    highlight_ = on;
    Changed();
}
void PropItem::SetExpanded(bool expanded)
{
    expanded_ = expanded;
    Changed();
}
void PropItem::SetColors(std::optional<std::uint32_t> captionBg, std::optional<std::uint32_t> valueBg,
                         std::optional<std::uint32_t> text)
{
    captionBg_ = captionBg;
    valueBg_ = valueBg;
    textColor_ = text;
    Changed();
}

// Clears both click flags before notifying, so that the handler can tell a toggled check box from
// a click on the swatch or the button. It notifies even when the state stays the same and also
// when the program calls it, so code that loads settings must expect its own handler to run.
void PropItem::SetCheck(bool checked)
{
    checked_ = checked;
    colorClicked_ = false;
    buttonClicked_ = false;
    Changed();
    Notify(kNotifyValueChanged);
}
void PropItem::SetCheckBoxActive(bool active)
{
    checkActive_ = active;
    Changed();
}

void PropItem::SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    red_ = red;
    green_ = green;
    blue_ = blue;
    Changed();
}
void PropItem::SetSwatchActive(bool active)
{
    swatchActive_ = active;
    Changed();
}
void PropItem::SetShowCheckBox(bool show)
{
    showCheckBox_ = show;
    Changed();
}
void PropItem::SetSwatchIndent(bool indent)
{
    swatchIndent_ = indent;
    Changed();
}
// The check-button kind needs both flags, the check-box kind only showSwatch_; other kinds have no
// swatch.
bool PropItem::IsSwatchShown() const
{
    if (kind_ == PropKind::kColorCheckButton) {
        return swatchShown_ && showSwatch_;
    }
    return kind_ == PropKind::kColorCheckBox && showSwatch_;
}
void PropItem::SetShowSwatch(bool show)
{
    showSwatch_ = show;
    Changed();
}
void PropItem::SetSwatchText(std::string text)
{
    swatchText_ = std::move(text);
    Changed();
}
// Leaves 17 pixels for a check box, or 22 for a bare indent, and is at most 50 wide. In a cell
// from x 100 to 200 with a check box the swatch spans 117 to 167; in one ending at 150 it stops at
// 147. UserPress tests clicks against the same rectangle, so drawing and hits agree.
PropRect PropItem::SwatchRect(const PropRect& cell) const
{
    PropRect r = cell;
    r.left += showCheckBox_ ? 17 : (swatchIndent_ ? 22 : 2);
    r.top += 2;
    r.bottom -= 2;
    r.right = std::min(cell.right - 3, r.left + 50);
    return r;
}

void PropItem::SetSwatchShown(bool shown)
{
    swatchShown_ = shown;
    Changed();
}
void PropItem::SetButtonPresent(bool present)
{
    buttonPresent_ = present;
    Changed();
}
void PropItem::SetButtonVisible(bool visible)
{
    buttonVisible_ = visible;
    Changed();
}
void PropItem::SetButtonIconSize(int width, int height)
{
    iconWidth_ = width;
    iconHeight_ = height;
    Changed();
}
void PropItem::SetButtonIcon(std::string icon)
{
    buttonIcon_ = std::move(icon);
    Changed();
}
void PropItem::SetButtonPushed(bool pushed)
{
    buttonPushed_ = pushed;
    Changed();
}
void PropItem::EnableSendButton(bool enabled)
{
    buttonEnabled_ = enabled;
    Changed();
}
void PropItem::SetSendButtonTooltip(std::string text)
{
    buttonTooltip_ = std::move(text);
    Changed();
}
// Sits 5 pixels right of a visible swatch, else at the cell's left edge. With the swatch at 117 to
// 167 the button spans 172 to 189.
PropRect PropItem::SendButtonRect(const PropRect& cell) const
{
    PropRect r;
    r.left = IsSwatchShown() ? SwatchRect(cell).right + 5 : cell.left + 2;
    r.right = r.left + 17;
    r.top = cell.top + 2;
    r.bottom = cell.bottom - 2;
    return r;
}

void PropItem::SetButtonCount(int count)
{
    // The three slots of buttons_ bound the count, and UserClickButton relies on it when it checks
    // a button number.
    buttonCount_ = std::clamp(count, 1, 3);
    Changed();
}
void PropItem::SetWideButtons(bool wide)
{
    wideButtons_ = wide;
    Changed();
}
void PropItem::SetButtonText(int i, std::string text)
{
    // Buttons are numbered from 1 here and in the other button methods; a number outside 1 to 3 is
    // ignored.
    if (i >= 1 && i <= 3) {
        buttons_[i - 1].text = std::move(text);
        Changed();
    }
}
void PropItem::SetButtonTooltip(int i, std::string text)
{
    if (i >= 1 && i <= 3) {
        buttons_[i - 1].tooltip = std::move(text);
        Changed();
    }
}
void PropItem::SetButtonIcon(int i, std::string icon)
{
    if (i >= 1 && i <= 3) {
        buttons_[i - 1].icon = std::move(icon);
        Changed();
    }
}
void PropItem::SetIconSize(int width, int height)
{
    iconWidth_ = width;
    iconHeight_ = height;
    Changed();
}
void PropItem::EnableButton(int i, bool enabled)
{
    if (i >= 1 && i <= 3) {
        buttons_[i - 1].enabled = enabled;
        Changed();
    }
}
const std::string& PropItem::ButtonText(int i) const
{
    // The function returns a reference, so a number out of range needs a string that outlives the
    // call.
    static const std::string kNone;
    return i >= 1 && i <= 3 ? buttons_[i - 1].text : kNone;
}
const std::string& PropItem::ButtonTooltip(int i) const
{
    static const std::string kNone;
    return i >= 1 && i <= 3 ? buttons_[i - 1].tooltip : kNone;
}
const std::string& PropItem::ButtonIconName(int i) const
{
    static const std::string kNone;
    return i >= 1 && i <= 3 ? buttons_[i - 1].icon : kNone;
}
bool PropItem::IsButtonEnabled(int i) const { return i >= 1 && i <= 3 && buttons_[i - 1].enabled; }
// Two or three buttons are packed against the right edge with gaps of 4. For three narrow ones in
// a cell ending at x 200, left starts at 200 - 23 * 3 + 4 = 135, giving 135 to 154, 158 to 177 and
// 181 to 200. A single button stands half its width in from the edge: 200 - 28 = 172, so 172 to
// 191.
std::vector<PropRect> PropItem::ButtonRects(const PropRect& cell) const
{
    const int width = wideButtons_ ? 52 : 19;
    int left = buttonCount_ >= 2 ? cell.right - (wideButtons_ ? 56 : 23) * buttonCount_ + 4
                                 : cell.right - width * 3 / 2;
    std::vector<PropRect> rects;
    for (int i = 0; i < buttonCount_; ++i) {
        rects.push_back(PropRect{left, cell.top + 1, left + width, cell.bottom - 1});
        left += width + 4;
    }
    return rects;
}

void PropItem::AddOption(std::string text, int value)
{
    options_.emplace_back(std::move(text), value);
    // The value may have been set before its option existed, as AddEnum does with the initial one.
    // Setting it again makes the text appear once the matching option arrives.
    SetEnum(enumValue_);
}
// The chosen value is kept, so filling the list again brings its text back.
void PropItem::ClearOptions()
{
    options_.clear();
    valueText_.clear();
    Changed();
}
// Shows the text of the option with this value; when several share it, the last one wins. A value
// without an option is still stored and shows empty text. No notification is sent: UserChooseEnum
// adds that.
void PropItem::SetEnum(int value)
{
    enumValue_ = value;
    valueText_.clear();
    for (const auto& [text, v] : options_) {
        if (v == value) {
            valueText_ = text;
        }
    }
    Changed();
}

// An edit field's number lives only in its text, so it is as precise as the shown decimals, and
// empty text reads as 0.
double PropItem::GetDouble() const { return std::strtod(valueText_.c_str(), nullptr); }
// Writes the text without clamping to the item's range and without notifying.
void PropItem::SetDouble(double value)
{
    const char* formats[] = {"%.1f", "%.2f", "%.3f", "%.4f", "%.5f"};
    SetValueText(Printf(formats[std::clamp(decimals_, 1, 5) - 1], value));
}

// ---- sliders

int PropItem::TableCount() const { return kind_ == PropKind::kShutterSlider ? 23 : 15; }
// The index is not checked; callers keep it between 0 and TableCount() - 1.
double PropItem::TableEntry(int i) const
{
    if (kind_ == PropKind::kShutterSlider) {
        if (i == 0) {
            return shutterKind_ == 1 ? 0.031 : 0.032;
        }
        return kShutterTable[i];
    }
    return kFloatTable[i];
}

void PropItem::SetValueRange(double minimum, double maximum)
{
    // A logarithmic slider keeps its limits as logarithms, like value_. A minimum of 0 is stored
    // as 0, the logarithm of 1, so the range then starts at 1.
    if (kind_ == PropKind::kSlider && log_) {
        min_ = LogLimit(minimum);
        max_ = LogLimit(maximum);
    } else {
        min_ = minimum;
        max_ = maximum;
    }
    Changed();
}
// Positions are the thumb's whole-number steps and are independent of the value range;
// PositionFromValue scales between the two.
void PropItem::SetSliderRange(int minimum, int maximum)
{
    posMin_ = minimum;
    posMax_ = maximum;
    Changed();
}
void PropItem::SetPageSize(int page)
{
    page_ = page;
    Changed();
}
void PropItem::SetIntegerDisplay(bool on)
{
    integerDisplay_ = on;
    // The text is derived from the value, so it must be made again whenever the format changes.
    valueText_ = FormatValue(GetFloatValue());
    Changed();
}
void PropItem::SetTwoDecimalDisplay(bool on)
{
    twoDecimals_ = on;
    valueText_ = FormatValue(GetFloatValue());
    Changed();
}

// The result is not limited to the slider's positions; Position() does that. A linear slider with
// values 0 to 10 over positions 0 to 100 puts 2.5 at 25.
int PropItem::PositionFromValue(double value) const
{
    switch (kind_) {
    case PropKind::kSlider: {
        const double posSpan = posMax_ - posMin_;
        const double valueSpan = max_ - min_;
        // An empty range would divide by zero below.
        if (valueSpan == 0) {
            return 0;
        }
        // No offset by the minimum, on either scale: callers give ranges
        // from zero or positions equal to values.
        return Truncate((log_ ? LogLimit(value) : value) * posSpan / valueSpan);
    }
    case PropKind::kFloatSlider:
    case PropKind::kShutterSlider: {
        const int count = TableCount();
        // Compares with a tolerance, because a value that was computed or read from text may
        // differ from its table entry in the last bits.
        if (std::fabs(value - TableEntry(count - 1)) < 1e-5) {
            return count - 1;
        }
        if (std::fabs(value - TableEntry(0)) < 1e-5) {
            return 0;
        }
        // A value on an entry stands at that entry (the thumb would otherwise
        // sit one step above the value it shows); one between two entries at
        // the upper one.
        for (int i = 1; i + 1 < count; ++i) {
            if (std::fabs(value - TableEntry(i)) < 1e-5) {
                return i;
            }
        }
        // Takes the upper neighbour: 0.25 on the float slider lies between 0.2 at index 6 and 0.3
        // at index 7 and stands at 7.
        for (int i = 0; i + 1 < count; ++i) {
            if (TableEntry(i) <= value && value < TableEntry(i + 1)) {
                return i + 1;
            }
        }
        return 0;
    }
    // Ten positions per unit, counted from the minimum: with a minimum of 1, the value 2.5 stands
    // at 15.
    case PropKind::kDecimalSlider: return Truncate((value - min_) * 10);
    default: return 0;
    }
}

// The way back from a thumb position to a plain value. On a logarithmic slider from 1 to 100 with
// positions 0 to 100, position 50 gives exp(50 * ln 100 / 100), about 10.
double PropItem::ValueFromPosition(int position) const
{
    switch (kind_) {
    case PropKind::kSlider: {
        const double posSpan = posMax_ - posMin_;
        if (posSpan == 0) {
            return log_ ? 1.0 : 0.0;
        }
        const double x = position * (max_ - min_) / posSpan;
        return log_ ? std::exp(x) : x;
    }
    case PropKind::kFloatSlider:
    case PropKind::kShutterSlider:
        // The last position stands for the maximum itself, which need not be a table entry once
        // SetMaxValue has lowered it.
        if (position >= posMax_) {
            return max_;
        }
        return TableEntry(std::clamp(position, 0, TableCount() - 1));
    case PropKind::kDecimalSlider: return min_ + position / 10.0;
    default: return 0;
    }
}

// Expects the plain value, never the stored logarithm. TypedSliderValue reads this text back to
// round a typed number, so the formats here also set the precision of typed values.
std::string PropItem::FormatValue(double value) const
{
    switch (kind_) {
    case PropKind::kSlider:
        if (id_ == kTrackerStepItem) {
            return std::to_string(TrackerStepDisplay(value));
        }
        if (log_ || integerDisplay_) {
            return Printf("%.0f", value);
        }
        return Printf(twoDecimals_ ? "%.2f" : "%.1f", value);
    case PropKind::kFloatSlider: return Printf("%.2f", value);
    // Gives each part of the table the digits it needs: "0.032", "0.5" and "20".
    case PropKind::kShutterSlider: return Printf(value < 0.05 ? "%.3f" : (value < 1 ? "%.1f" : "%.0f"), value);
    case PropKind::kDecimalSlider: return Printf("%.1f", value);
    default: return Printf("%g", value);
    }
}

// The common path of the value setters: takes a plain value, stores its logarithm on a logarithmic
// slider and renews the text. It neither clamps nor notifies.
void PropItem::StoreValue(double value)
{
    value_ = (kind_ == PropKind::kSlider && log_) ? LogLimit(value) : value;
    valueText_ = FormatValue(value);
    Changed();
}

// Undoes the logarithm of StoreValue; read the value through this and not from value_ directly.
double PropItem::GetFloatValue() const { return (kind_ == PropKind::kSlider && log_) ? std::exp(value_) : value_; }

// Worked out from the value on each call, so there is no stored position that could drift from it.
int PropItem::Position() const { return std::clamp(PositionFromValue(GetFloatValue()), posMin_, posMax_); }

// The position is taken as given; UserMoveSlider clamps it first.
void PropItem::SetSliderPos(int position)
{
    StoreValue(ValueFromPosition(position));
    Notify(kNotifyValueChanged);
}
void PropItem::SetFloatValue(double value)
{
    StoreValue(value);
    Notify(kNotifyValueChanged);
}
void PropItem::SetValue(double value)
{
    StoreValue(value);
    Notify(kNotifyValueChanged);
}
void PropItem::SetMaxValue(double value)
{
    max_ = value;
    // Shortens the travel of the thumb to fit the new maximum. For 4 the largest entry not above
    // it is 3 at index 7, so posMax_ becomes 8, and ValueFromPosition returns 4 there instead of
    // the table's 5. A maximum below every entry leaves position 0 alone.
    if (kind_ == PropKind::kShutterSlider) {
        const int count = TableCount();
        if (value >= TableEntry(count - 1)) {
            posMax_ = count - 1;
        } else {
            int largest = -1;
            for (int i = 0; i < count; ++i) {
                if (TableEntry(i) <= value) {
                    largest = i;
                }
            }
            posMax_ = largest + 1;
        }
    }
    Changed();
}

double PropItem::ValueMinimum() const
{
    if (kind_ == PropKind::kSlider && log_) {
        return std::exp(min_);
    }
    return kind_ == PropKind::kShutterSlider ? TableEntry(0) : min_;
}

double PropItem::ValueMaximum() const { return (kind_ == PropKind::kSlider && log_) ? std::exp(max_) : max_; }

// Turns typed text into the value the slider will hold, or nothing when it is no number. The text
// is a copy, so the caller's string stays as typed.
std::optional<double> PropItem::TypedSliderValue(std::string text) const
{
    const double lo = ValueMinimum();
    const double hi = ValueMaximum();
    // The characters of a number edit; no range yet, that comes below.
    if (!ValidateNumberEdit(text, 0, 5, -1e9, 1e9)) {
        return std::nullopt;
    }
    const double typed = std::strtod(text.c_str(), nullptr);
    // Tries every whole value in the range. With a range of 1 to 20, typing 9 finds value 10,
    // which shows 9. Typing 10 lies equally far from value 10 and from value 11, which shows 11;
    // the strict comparison keeps the lower.
    if (id_ == kTrackerStepItem) {
        // The item shows a step, not its value: the value whose step is
        // nearest the one typed.
        int best = static_cast<int>(std::ceil(lo));
        for (int v = best; v <= static_cast<int>(std::floor(hi)); ++v) {
            if (std::fabs(TrackerStepDisplay(v) - typed) < std::fabs(TrackerStepDisplay(best) - typed)) {
                best = v;
            }
        }
        return best;
    }
    // Held as shown: rounded to the item's own text.
    const double shown = std::strtod(FormatValue(std::clamp(typed, lo, hi)).c_str(), nullptr);
    // Rounding to the shown text can step over a limit: a maximum of 2.46 shown with one decimal
    // reads back as 2.5, so the value is clamped again.
    return std::clamp(shown, lo, hi);
}

// The built-in check runs first and may rewrite the text, so the item's own validator sees the
// corrected form, and is not asked at all once the check has failed. Kinds without a built-in
// check depend on the validator alone.
bool PropItem::ValidateCommit(std::string& text) const
{
    bool ok = true;
    if (kind_ == PropKind::kEditText) {
        ok = ValidateTextEdit(text, maxLength_);
    } else if (kind_ == PropKind::kEditFloat) {
        ok = ValidateNumberEdit(text, maxLength_, decimals_, min_, max_);
    }
    return ok && (!validator_ || validator_(text));
}

// ---------------------------------------------------------------------------
// PropGridModel

PropItem& PropGridModel::Add(PropItem* parent, PropKind kind, PropItemId id, std::string caption)
{
    std::unique_ptr<PropItem> item(new PropItem(this, parent, kind, id, std::move(caption)));
    // The reference stays good after the move below, because only the owning pointer moves, not
    // the item it points to.
    PropItem& ref = *item;
    (parent != nullptr ? parent->children_ : top_).push_back(std::move(item));
    StructureChanged();
    return ref;
}

PropItem& PropGridModel::AddCategory(PropItemId id, std::string caption)
{
    PropItem& item = Add(nullptr, PropKind::kCategory, id, std::move(caption));
    // A category holds no value, and read-only keeps the input methods from changing it.
    item.readOnly_ = true;
    return item;
}
PropItem& PropGridModel::AddPlain(PropItem* parent, PropItemId id, std::string caption, std::string value)
{
    PropItem& item = Add(parent, PropKind::kPlain, id, std::move(caption));
    item.valueText_ = std::move(value);
    return item;
}
PropItem& PropGridModel::AddCheckBox(PropItem* parent, PropItemId id, std::string caption)
{
    return Add(parent, PropKind::kCheckBox, id, std::move(caption));
}
PropItem& PropGridModel::AddColorCheckBox(PropItem* parent, PropItemId id, std::string caption)
{
    return Add(parent, PropKind::kColorCheckBox, id, std::move(caption));
}
PropItem& PropGridModel::AddColorCheckButton(PropItem* parent, PropItemId id, std::string caption)
{
    return Add(parent, PropKind::kColorCheckButton, id, std::move(caption));
}
PropItem& PropGridModel::AddThreeButton(PropItem* parent, PropItemId id, std::string caption)
{
    return Add(parent, PropKind::kThreeButton, id, std::move(caption));
}
PropItem& PropGridModel::AddEnum(PropItem* parent, PropItemId id, std::string caption, int initial)
{
    PropItem& item = Add(parent, PropKind::kEnum, id, std::move(caption));
    // Set directly, with the text still empty until AddOption supplies the matching entry.
    item.enumValue_ = initial;
    return item;
}
PropItem& PropGridModel::AddEditText(PropItem* parent, PropItemId id, std::string caption, int maxLength,
                                     std::string value)
{
    PropItem& item = Add(parent, PropKind::kEditText, id, std::move(caption));
    item.maxLength_ = maxLength;
    item.valueText_ = std::move(value);
    return item;
}
PropItem& PropGridModel::AddEditFloat(PropItem* parent, PropItemId id, std::string caption, double minimum,
                                      double maximum, int maxLength, int decimals)
{
    PropItem& item = Add(parent, PropKind::kEditFloat, id, std::move(caption));
    item.min_ = minimum;
    item.max_ = maximum;
    item.maxLength_ = maxLength;
    // Kept between 1 and 5, the decimals for which the number formats exist.
    item.decimals_ = std::clamp(decimals, 1, 5);
    return item;
}
PropItem& PropGridModel::AddSlider(PropItem* parent, PropItemId id, std::string caption, double minimum, double maximum,
                                   bool logarithmic)
{
    PropItem& item = Add(parent, PropKind::kSlider, id, std::move(caption));
    item.log_ = logarithmic;
    item.min_ = logarithmic ? LogLimit(minimum) : minimum;
    item.max_ = logarithmic ? LogLimit(maximum) : maximum;
    // The slider starts at its minimum. The members are written directly, so no notification runs
    // while the grid is being built.
    item.value_ = item.min_;
    item.valueText_ = item.FormatValue(item.GetFloatValue());
    return item;
}
PropItem& PropGridModel::AddFloatSlider(PropItem* parent, PropItemId id, std::string caption)
{
    PropItem& item = Add(parent, PropKind::kFloatSlider, id, std::move(caption));
    // The index of the table's last entry; it has to follow when the table grows.
    item.posMax_ = 14;
    item.page_ = 1;
    item.min_ = 0.05;
    item.max_ = 1.0;
    item.value_ = 0.05;
    item.valueText_ = item.FormatValue(item.value_);
    return item;
}
PropItem& PropGridModel::AddShutterSlider(PropItem* parent, PropItemId id, std::string caption, int kind)
{
    PropItem& item = Add(parent, PropKind::kShutterSlider, id, std::move(caption));
    // Must be set before TableEntry(0) is read below, as the first entry depends on it. A kind
    // other than 1 counts as 0.
    item.shutterKind_ = kind == 1 ? 1 : 0;
    item.posMax_ = 22;
    item.page_ = 1;
    item.min_ = item.TableEntry(0);
    item.max_ = item.TableEntry(22);
    item.value_ = item.min_;
    item.valueText_ = item.FormatValue(item.value_);
    return item;
}
// The positions are not derived from the limits here; SetSliderRange sets them. At ten per unit, a
// range of 1 to 3 takes positions 0 to 20.
PropItem& PropGridModel::AddDecimalSlider(PropItem* parent, PropItemId id, std::string caption, double minimum,
                                          double maximum)
{
    PropItem& item = Add(parent, PropKind::kDecimalSlider, id, std::move(caption));
    item.min_ = minimum;
    item.max_ = maximum;
    item.value_ = minimum;
    item.valueText_ = item.FormatValue(minimum);
    return item;
}

namespace {
// Searches depth first, parents before their children. Ids should be unique, since only the first
// match is ever found.
PropItem* FindIn(const std::vector<std::unique_ptr<PropItem>>& items, PropItemId id)
{
    for (const auto& item : items) {
        if (item->Id() == id) {
            return item.get();
        }
        if (PropItem* found = FindIn(item->Children(), id)) {
            return found;
        }
    }
    return nullptr;
}
bool Holds(const PropItem& item, PropItemId id)
{
    if (item.Id() == id) {
        return true;
    }
    for (const auto& child : item.Children()) {
        if (Holds(*child, id)) {
            return true;
        }
    }
    return false;
}
}  // namespace

PropItem* PropGridModel::Find(PropItemId id) const { return FindIn(top_, id); }

// Removes the item together with its whole subtree; an unknown id is ignored.
void PropGridModel::Remove(PropItemId id)
{
    PropItem* item = Find(id);
    if (item == nullptr) {
        return;
    }
    // The selection may be on a descendant, which dies too. This has to be checked while the
    // subtree still exists.
    if (selected_ != 0 && Holds(*item, selected_)) {
        selected_ = 0;
    }
    auto& list = item->parent_ != nullptr ? item->parent_->children_ : top_;
    // Hand the item out of the list before it dies, so that nothing reached
    // from its destructor sees a half-removed tree.
    std::unique_ptr<PropItem> doomed;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == item) {
            doomed = std::move(*it);
            list.erase(it);
            break;
        }
    }
    // Destroyed before the observer is told, so that it rebuilds from the final tree.
    doomed.reset();
    StructureChanged();
}

void PropGridModel::Clear()
{
    std::vector<std::unique_ptr<PropItem>> doomed;
    // Empties the tree before the items die, for the same reason as in Remove.
    doomed.swap(top_);
    selected_ = 0;
    doomed.clear();
    StructureChanged();
}

// Only the end of the outermost update reports anything. A structure change is reported once
// however many there were, and otherwise the whole grid is redrawn, since single row changes were
// dropped meanwhile. An end without a matching begin is ignored.
void PropGridModel::EndUpdate()
{
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        if (structureDirty_) {
            // Cleared before the call, so that changes the observer makes itself are recorded
            // afresh.
            structureDirty_ = false;
            if (observer_ != nullptr) {
                observer_->GridStructureChanged();
            }
        } else {
            RedrawGrid();
        }
    }
}

// An id that is 0 or not in the grid clears the selection. The handler hears only of a real change
// to another item, not of a cleared selection, and is called last because it may rebuild the grid.
void PropGridModel::Select(PropItemId id)
{
    const PropItemId old = selected_;
    selected_ = (id != 0 && Find(id) != nullptr) ? id : 0;
    if (old != selected_) {
        ItemChanged(old);
        ItemChanged(selected_);
        if (selected_ != 0) Notify(kNotifySelectionChanged, selected_);
    }
}

void PropGridModel::RedrawGrid()
{
    if (observer_ != nullptr && updateDepth_ == 0) {
        // Id 0 stands for the whole grid, which is why ItemChanged never passes it on.
        observer_->GridItemChanged(0);
    }
}

void PropGridModel::Notify(int code, PropItemId id)
{
    // A copy, so that a handler that replaces the callback keeps running.
    NotifyFn notify = notify_;
    if (notify) {
        notify(code, id);
    }
}

// During an update the change is only noted; EndUpdate reports it.
void PropGridModel::StructureChanged()
{
    if (updateDepth_ > 0) {
        structureDirty_ = true;
    } else if (observer_ != nullptr) {
        observer_->GridStructureChanged();
    }
}

void PropGridModel::ItemChanged(PropItemId id)
{
    if (updateDepth_ == 0 && observer_ != nullptr && id != 0) {
        observer_->GridItemChanged(id);
    }
}

// ---- user input

void PropGridModel::UserPress(PropItemId id, int x, int y, const PropRect& cell)
{
    PropItem* item = Find(id);
    if (item == nullptr) {
        return;
    }
    const bool editable = !item->readOnly_;
    switch (item->kind_) {
    case PropKind::kCheckBox:
        // Only the first 15 pixels of the cell, where the box is, toggle it on a single press; a
        // double click takes the whole cell.
        if (editable && x >= cell.left && x - cell.left < 15) {
            item->SetCheck(!item->checked_);
        }
        return;
    case PropKind::kColorCheckBox:
    case PropKind::kColorCheckButton:
        Select(id);
        // The selection's handler may have rebuilt the grid.
        item = Find(id);
        if (item == nullptr) {
            return;
        }
        // Tested before the check box, and the flag is set before notifying, so the handler knows
        // that a colour was asked for and not a toggle.
        if (editable && item->swatchActive_ && item->IsSwatchShown() && item->SwatchRect(cell).Contains(x, y)) {
            item->colorClicked_ = true;
            item->Notify(kNotifyValueChanged);
            return;
        }
        item->colorClicked_ = false;
        if (item->showCheckBox_ && editable && x >= cell.left && x - cell.left < 15) {
            item->SetCheck(!item->checked_);
        }
        return;
    default: return;
    }
}

void PropGridModel::UserDoubleClick(PropItemId id, int x, int y, const PropRect& cell)
{
    PropItem* item = Find(id);
    if (item == nullptr || !item->HasCheckBox()) {
        return;
    }
    bool toggles = !item->readOnly_ && cell.Contains(x, y);
    // The colour kinds also need an active check box and an active swatch before a double click
    // toggles them.
    if (item->kind_ != PropKind::kCheckBox) {
        toggles = toggles && item->checkActive_ && item->swatchActive_;
    }
    if (!toggles) {
        item->toggledByMouse_ = false;
        return;
    }
    Select(id);
    item = Find(id);  // the selection's handler may have rebuilt the grid
    if (item == nullptr) {
        return;
    }
    item->SetCheck(!item->checked_);
    // The handler may have removed the item: look it up again.
    if (PropItem* again = Find(id)) {
        again->toggledByMouse_ = true;
    }
}

void PropGridModel::UserSpace(PropItemId id)
{
    PropItem* item = Find(id);
    if (item == nullptr || !item->HasCheckBox() || item->readOnly_) {
        return;
    }
    Select(id);
    item = Find(id);  // the selection's handler may have rebuilt the grid
    if (item == nullptr) {
        return;
    }
    item->SetCheck(!item->checked_);
    if (PropItem* again = Find(id)) {
        again->toggledByMouse_ = true;
    }
}

// The button number counts from 1 and must be among the buttons in use. It is stored before the
// notification, so the handler can read which one was pressed.
void PropGridModel::UserClickButton(PropItemId id, int button)
{
    PropItem* item = Find(id);
    if (item == nullptr || item->kind_ != PropKind::kThreeButton || button < 1 || button > item->buttonCount_ ||
        !item->IsButtonEnabled(button) || item->readOnly_) {
        return;
    }
    item->pressedButton_ = button;
    item->Changed();
    item->Notify(kNotifyValueChanged);
}

// Each click flips the pushed state. The flags are set so that the handler sees a button click and
// not a colour click or a toggle. Read-only is not consulted; buttonEnabled_ alone decides.
void PropGridModel::UserClickSendButton(PropItemId id)
{
    PropItem* item = Find(id);
    if (item == nullptr || item->kind_ != PropKind::kColorCheckButton || !item->buttonEnabled_) {
        return;
    }
    item->buttonPushed_ = !item->buttonPushed_;
    item->buttonClicked_ = true;
    item->colorClicked_ = false;
    item->toggledByMouse_ = false;
    item->Changed();
    item->Notify(kNotifyValueChanged);
}

// The value is not compared with the options, so the caller should pass one that AddOption has
// added.
void PropGridModel::UserChooseEnum(PropItemId id, int value)
{
    PropItem* item = Find(id);
    if (item == nullptr || item->kind_ != PropKind::kEnum || item->readOnly_) {
        return;
    }
    item->SetEnum(value);
    item->Notify(kNotifyValueChanged);
}

void PropGridModel::UserMoveSlider(PropItemId id, int position)
{
    PropItem* item = Find(id);
    if (item == nullptr || !item->IsSlider() || item->readOnly_) {
        return;
    }
    item->SetSliderPos(std::clamp(position, item->posMin_, item->posMax_));
}

// Keeps the unfinished text apart from the shown value, which changes only when UserCommitText
// accepts it.
void PropGridModel::UserTypeText(PropItemId id, const std::string& text)
{
    PropItem* item = Find(id);
    if (item == nullptr) {
        return;
    }
    item->editText_ = text;
    item->Notify(kNotifyTextEdited);
}

// Returns true when the text was applied; on false the shown value is unchanged.
bool PropGridModel::UserCommitText(PropItemId id, std::string text)
{
    PropItem* item = Find(id);
    if (item == nullptr || item->readOnly_ || !item->IsTextEditable()) {
        return false;
    }
    if (item->IsSlider()) {
        // A number typed over a slider's text: clamped to the item's range
        // and applied as the slider would apply it.
        const std::optional<double> value = item->TypedSliderValue(text);
        // The validator gets the text as typed, not the clamped and rounded number.
        if (!value || (item->validator_ && !item->validator_(text))) {
            return false;
        }
        item->editText_ = std::move(text);
        // Notifies, so the item may be gone afterwards and is not touched again.
        item->SetValue(*value);
        return true;
    }
    if (!item->ValidateCommit(text)) {
        return false;
    }
    // Copied here before the next line moves the text away. Both then hold the form that
    // ValidateCommit may have corrected.
    item->editText_ = text;
    item->SetValueText(std::move(text));
    item->Notify(kNotifyValueChanged);
    return true;
}

}  // namespace brennot::properties
