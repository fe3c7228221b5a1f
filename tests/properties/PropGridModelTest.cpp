/*
 * Tests the property grid's model by playing the user: the User... methods stand for presses,
 * keys, slider moves and typed text, and the item's value, its text and the notifications sent are
 * then compared. Items come from the grid's Add... methods as references to objects the grid owns.
 * Clear() and Remove() end those objects, so code that rebuilds a grid has to look items up again
 * by id. Owners hear of changes through the SetNotify handler, while a PropGridObserver hears of
 * changes to structure and items.
 */
#include "properties/PropGridModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace brennot::properties;

namespace {

// Keeps the notifications in order but drops selection changes, since a press also selects its
// item and would upset the counts. The handler captures this object, so it must live as long as
// the grid can still notify.
struct Recorder {
    std::vector<std::pair<int, PropItemId>> calls;
    void Attach(PropGridModel& grid)
    {
        grid.SetNotify([this](int code, PropItemId id) {
            if (code != kNotifySelectionChanged) calls.emplace_back(code, id);
        });
    }
};

// The cell is 200 wide and 18 high; the presses below use a y of 25 or 28, inside its 20 to 38.
const PropRect kCell{100, 20, 300, 38};

}  // namespace

// One row per slider kind and point: the position of a value, the value of a
// position and the text shown there.
TEST(PropGridSliders, ValuePositionAndTextMaps)
{
    struct Case {
        const char* what;
        // Puts the one item under test into a fresh grid, under id 1 so that the loop can move it
        // by id.
        std::function<PropItem&(PropGridModel&)> make;
        double value;        // value to place
        int position;        // expected position of value
        int movePos;         // position to move to
        double valueAt;      // expected value there
        const char* textAt;  // expected text there
    };
    // Worked rows: "log 1..1000" places 10 at 1000 x ln 10 / ln 1000 = 333. "log 10..1000 quirk"
    // places 100 at 1000 x ln 100 / (ln 1000 - ln 10) = 1000. The decimal slider does subtract its
    // minimum and cuts the fraction: 13.27 in 10..20 is 32.7 of 100, so position 32. In the float
    // table 0.065 lands on position 2, whose entry is 0.07.
    const std::vector<Case> cases = {
        {"linear 0..100 over 0..1000",
         [](PropGridModel& g) -> PropItem& { return g.AddSlider(nullptr, 1, "s", 0, 100, false); }, 25, 250, 500, 50,
         "50"},
        // No offset by the minimum: 10..20 over 0..1000 maps 15 to 1500 (then
        // the trackbar clamps it), position 500 to 5.
        {"linear without offset",
         [](PropGridModel& g) -> PropItem& { return g.AddSlider(nullptr, 1, "s", 10, 20, false); }, 15, 1500, 500, 5,
         "5"},
        // Logarithmic: ln(value) over ln(max) - ln(min), the minimum's log not
        // subtracted; a zero limit counts as 1.
        {"log 1..1000", [](PropGridModel& g) -> PropItem& { return g.AddSlider(nullptr, 1, "s", 1, 1000, true); }, 10,
         333, 1000, 1000, "1000"},
        {"log zero minimum", [](PropGridModel& g) -> PropItem& { return g.AddSlider(nullptr, 1, "s", 0, 100, true); },
         50, 849, 500, 10, "10"},
        {"log 10..1000 quirk",
         [](PropGridModel& g) -> PropItem& { return g.AddSlider(nullptr, 1, "s", 10, 1000, true); }, 100, 1000, 500, 10,
         "10"},
        {"float table 0.065", [](PropGridModel& g) -> PropItem& { return g.AddFloatSlider(nullptr, 1, "f"); }, 0.065, 2,
         2, 0.07, "0.07"},
        {"float table below", [](PropGridModel& g) -> PropItem& { return g.AddFloatSlider(nullptr, 1, "f"); }, 0.01, 0,
         14, 1.0, "1.00"},
        {"float table last", [](PropGridModel& g) -> PropItem& { return g.AddFloatSlider(nullptr, 1, "f"); }, 1.0, 14,
         5, 0.1, "0.10"},
        {"shutter kind 0", [](PropGridModel& g) -> PropItem& { return g.AddShutterSlider(nullptr, 1, "t", 0); }, 0.032,
         0, 0, 0.032, "0.032"},
        {"shutter kind 1", [](PropGridModel& g) -> PropItem& { return g.AddShutterSlider(nullptr, 1, "t", 1); }, 0.031,
         0, 3, 0.3, "0.3"},
        {"shutter on an entry", [](PropGridModel& g) -> PropItem& { return g.AddShutterSlider(nullptr, 1, "t", 0); },
         20, 10, 10, 20, "20"},
        {"float on an entry", [](PropGridModel& g) -> PropItem& { return g.AddFloatSlider(nullptr, 1, "f"); }, 0.07, 2,
         3, 0.08, "0.08"},
        {"shutter middle", [](PropGridModel& g) -> PropItem& { return g.AddShutterSlider(nullptr, 1, "t", 0); }, 7, 9,
         22, 20000, "20000"},
        {"decimal 10..20", [](PropGridModel& g) -> PropItem& { return g.AddDecimalSlider(nullptr, 1, "d", 10, 20); },
         13.27, 32, 25, 12.5, "12.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PropGridModel grid;
        PropItem& item = c.make(grid);
        // Each direction has its own numbers, because the maps need not undo each other: for
        // 10..20, position 500 gives 5, which lies below the minimum.
        EXPECT_EQ(item.PositionFromValue(c.value), c.position);
        grid.UserMoveSlider(1, c.movePos);
        EXPECT_NEAR(item.GetFloatValue(), c.valueAt, 1e-6);
        EXPECT_EQ(item.ValueText(), c.textAt);
    }
}

TEST(PropGridSliders, DisplayFormats)
{
    PropGridModel grid;
    PropItem& lin = grid.AddSlider(nullptr, 1, "s", 0, 10, false);
    // Set once and shown three ways. The last text, 2.35, shows that the shorter formats before it
    // did not round the value held.
    lin.SetFloatValue(2.346);
    EXPECT_EQ(lin.ValueText(), "2");
    lin.SetIntegerDisplay(false);
    EXPECT_EQ(lin.ValueText(), "2.3");
    lin.SetTwoDecimalDisplay(true);
    EXPECT_EQ(lin.ValueText(), "2.35");
    PropItem& log = grid.AddSlider(nullptr, 2, "l", 1, 1000, true);
    log.SetFloatValue(42.4);
    EXPECT_NEAR(log.GetFloatValue(), 42.4, 1e-9);
    // A logarithmic slider holds the natural log, here about 3.747, and GetFloatValue() turns it
    // back.
    EXPECT_NEAR(log.GetRawValue(), std::log(42.4), 1e-12);
    EXPECT_EQ(log.ValueText(), "42");
    PropItem& sh = grid.AddShutterSlider(nullptr, 3, "t", 0);
    for (auto [v, text] : std::vector<std::pair<double, const char*>>{{0.032, "0.032"}, {0.5, "0.5"}, {30, "30"}}) {
        sh.SetValue(v);
        EXPECT_EQ(sh.ValueText(), text);
    }
    // The tracker's step item shows 1000 x the value-th logarithmic step.
    PropItem& step = grid.AddSlider(nullptr, 1537, "step", 1, 20, false);
    // The id 1537 sets this item apart, as the call that adds it is that of a plain slider. The
    // texts fit 100^((v-1)/19): value 10 gives about 8.9, shown as 9.
    step.SetSliderRange(1, 20);
    for (auto [v, text] : std::vector<std::pair<double, const char*>>{{1, "1"}, {20, "100"}, {10, "9"}}) {
        step.SetFloatValue(v);
        EXPECT_EQ(step.ValueText(), text) << v;
    }
}

TEST(PropGridSliders, ShutterMaximumCutsThePositions)
{
    PropGridModel grid;
    PropItem& sh = grid.AddShutterSlider(nullptr, 1, "t", 0);
    // 25 is the table's entry at position 11, so positions 0 to 11 remain.
    sh.SetMaxValue(25);
    EXPECT_EQ(sh.SliderMin(), 0);
    EXPECT_EQ(sh.SliderMax(), 11);
    grid.UserMoveSlider(1, 11);
    EXPECT_EQ(sh.ValueText(), "25");
    EXPECT_DOUBLE_EQ(sh.GetFloatValue(), 25);
    grid.UserMoveSlider(1, 40);  // beyond the range: the last position
    EXPECT_EQ(sh.ValueText(), "25");
    // Above the table's last entry, 20000 at position 22, so the whole table is open again.
    sh.SetMaxValue(50000);
    EXPECT_EQ(sh.SliderMax(), 22);
}

TEST(PropGridEdits, NumberAndTextValidation)
{
    // Used by both loops. The stored text counts for accepted rows only; a refused one must leave
    // the earlier text, "7.00" or "old", in place.
    struct Case {
        const char* typed;
        bool accepted;
        const char* stored;
    };
    // Number edit -5..50, 6 characters, 2 decimals.
    for (const Case& c : std::vector<Case>{{"-1", true, "-1.00"},
                                           {"-9", true, "-5.00"},
                                           {"1-2", false, ""},
                                           {"1.2.3", false, ""},
                                           {"1e5", false, ""},
                                           {"", false, ""},
                                           {"-", false, ""},
                                           {"3.14159", true, "3.14"},
                                           {"1234567", true, "50.00"},
                                           {"2.5", true, "2.50"}}) {
        // A number that is too large or too small is corrected, not refused: "-9" becomes -5.00
        // and "1234567" becomes 50.00. A text that is not a plain decimal number, such as "1e5" or
        // a lone "-", is refused whole.
        SCOPED_TRACE(c.typed);
        PropGridModel grid;
        PropItem& num = grid.AddEditFloat(nullptr, 1, "n", -5, 50, 6, 2);
        num.SetValueText("7.00");
        EXPECT_EQ(grid.UserCommitText(1, c.typed), c.accepted);
        EXPECT_EQ(num.ValueText(), c.accepted ? c.stored : "7.00");
    }
    for (const Case& c : std::vector<Case>{{"Rig-2", false, ""},
                                           {"-rig", true, "-rig"},
                                           {"a.b", false, ""},
                                           {"f(x)", false, ""},
                                           {"", false, ""},
                                           {"ABCDEFGHIJ", true, "ABCDEF"}}) {
        // A hyphen passes as the first character, as in "-rig", but not inside, as in "Rig-2".
        // Text over the length of 6 is cut and still accepted.
        SCOPED_TRACE(c.typed);
        PropGridModel grid;
        PropItem& text = grid.AddEditText(nullptr, 1, "t", 6, "old");
        EXPECT_EQ(grid.UserCommitText(1, c.typed), c.accepted);
        EXPECT_EQ(text.ValueText(), c.accepted ? c.stored : "old");
    }
    // A window's own validator runs after the kind's check and may refuse.
    PropGridModel grid;
    PropItem& t = grid.AddEditText(nullptr, 1, "t", 10, "ok");
    // "bad" is all letters and within the length, so the refusal can come only from this
    // validator.
    t.SetValidator([](std::string& s) { return s != "bad"; });
    EXPECT_FALSE(grid.UserCommitText(1, "bad"));
    EXPECT_EQ(t.ValueText(), "ok");
}

// A number typed over a slider's text is clamped to the item's range, held
// as the item shows it and applied through the value setter, so the owner
// hears of it as of a move of the slider.
TEST(PropGridSliders, TypedNumbersAreClampedAndApplied)
{
    struct Case {
        const char* what;
        std::function<PropItem&(PropGridModel&)> make;
        const char* typed;
        bool accepted;
        double value;      // held afterwards
        const char* text;  // shown afterwards
    };
    auto threshold = [](PropGridModel& g) -> PropItem& {
        PropItem& s = g.AddSlider(nullptr, 1, "threshold", 0, 255, false);
        s.SetSliderRange(0, 255);
        // The value that the refused rows must still hold afterwards.
        s.SetFloatValue(128);
        return s;
    };
    auto tenths = [](PropGridModel& g) -> PropItem& {
        PropItem& s = g.AddSlider(nullptr, 1, "interval", 0, 10, false);
        // 100 positions over 0..10 make steps of 0.1, which matches the one decimal shown.
        s.SetSliderRange(0, 100);
        s.SetIntegerDisplay(false);
        return s;
    };
    auto logarithmic = [](PropGridModel& g) -> PropItem& { return g.AddSlider(nullptr, 1, "log", 1, 1000, true); };
    auto shutter = [](PropGridModel& g) -> PropItem& { return g.AddShutterSlider(nullptr, 1, "shutter", 0); };
    auto decimal = [](PropGridModel& g) -> PropItem& {
        return g.AddDecimalSlider(nullptr, 1, "shutter 560", 15.9, 33.1);
    };
    auto step = [](PropGridModel& g) -> PropItem& {
        PropItem& s = g.AddSlider(nullptr, 1537, "step", 1, 20, false);
        s.SetSliderRange(1, 20);
        return s;
    };
    // Rounding reaches the value held and not only the text: 99.6 is held as 100 and, with one
    // decimal, 2.46 as 2.5. A shutter keeps a 7 that is not in its table, but a 0 is raised to the
    // first entry, 0.032. Typing 10 into the step item leaves value 10, which it shows as 9.
    const std::vector<Case> cases = {
        {"in range", threshold, "200", true, 200, "200"},
        {"above the range", threshold, "300", true, 255, "255"},
        {"below the range", threshold, "-4", true, 0, "0"},
        {"rounded as shown", threshold, "99.6", true, 100, "100"},
        {"no number", threshold, "12a", false, 128, "128"},
        {"empty", threshold, "", false, 128, "128"},
        {"one decimal", tenths, "2.46", true, 2.5, "2.5"},
        {"logarithmic", logarithmic, "5000", true, 1000, "1000"},
        {"shutter off the table", shutter, "7", true, 7, "7"},
        {"shutter below the first entry", shutter, "0", true, 0.032, "0.032"},
        {"decimal slider", decimal, "40", true, 33.1, "33.1"},
        {"step item takes the step shown", step, "11", true, 11, "11"},
        {"step item between two steps", step, "10", true, 10, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PropGridModel grid;
        PropItem& item = c.make(grid);
        Recorder r;
        r.Attach(grid);
        // Uses the item's own id because the step item is not under id 1.
        EXPECT_EQ(grid.UserCommitText(item.Id(), c.typed), c.accepted);
        EXPECT_NEAR(item.GetFloatValue(), c.value, 1e-9);
        EXPECT_EQ(item.ValueText(), c.text);
        // An accepted entry notifies exactly once and a refused one not at all.
        EXPECT_EQ(r.calls.size(), c.accepted ? 1u : 0u);
    }
    // A read-only slider takes nothing.
    PropGridModel grid;
    PropItem& item = threshold(grid);
    item.SetEnabled(false);
    EXPECT_FALSE(grid.UserCommitText(1, "20"));
    EXPECT_EQ(item.GetFloatValue(), 128);
}

TEST(PropGridCheckBoxes, PressTogglesOnlyInTheFirstFifteenPixels)
{
    PropGridModel grid;
    Recorder rec;
    rec.Attach(grid);
    PropItem& box = grid.AddCheckBox(nullptr, 7, "c");
    // Just outside the box zone: the press leaves the check alone and sends no value change.
    grid.UserPress(7, kCell.left + 16, 25, kCell);
    EXPECT_FALSE(box.GetCheck());
    grid.UserPress(7, kCell.left + 14, 25, kCell);
    EXPECT_TRUE(box.GetCheck());
    // Disabled, the box ignores both the mouse and the space key.
    box.SetEnabled(false);
    grid.UserPress(7, kCell.left + 2, 25, kCell);
    grid.UserSpace(7);
    EXPECT_TRUE(box.GetCheck());
    box.SetEnabled(true);
    // Unlike a single press, a double click toggles the box from anywhere in the cell, here 100
    // pixels in.
    grid.UserDoubleClick(7, kCell.left + 100, 25, kCell);
    EXPECT_FALSE(box.GetCheck());
    EXPECT_TRUE(box.IsToggledByMouse());
    EXPECT_EQ(grid.SelectedId(), 7u);
    box.SetCheck(true);  // the program's change is notified like the user's
    // The three are the press at 14 pixels, the double click and SetCheck().
    ASSERT_EQ(rec.calls.size(), 3u);
    for (auto [code, id] : rec.calls) {
        EXPECT_EQ(code, kNotifyValueChanged);
        EXPECT_EQ(id, 7u);
    }
}

TEST(PropGridCheckBoxes, SwatchAndSendButton)
{
    PropGridModel grid;
    Recorder rec;
    rec.Attach(grid);
    PropItem& c = grid.AddColorCheckButton(nullptr, 9, "colour");
    c.SetColor(10, 20, 30);
    const PropRect sw = c.SwatchRect(kCell);
    EXPECT_EQ(sw.left, kCell.left + 17);
    EXPECT_EQ(sw.right, sw.left + 50);
    EXPECT_EQ(sw.top, kCell.top + 2);
    c.SetShowCheckBox(false);
    EXPECT_EQ(c.SwatchRect(kCell).left, kCell.left + 2);
    c.SetSwatchIndent(true);
    EXPECT_EQ(c.SwatchRect(kCell).left, kCell.left + 22);
    // From 22, a 50-pixel swatch would end at 72; in a cell 40 wide it is cut 3 pixels before the
    // right edge.
    EXPECT_EQ(c.SwatchRect(PropRect{0, 0, 40, 18}).right, 37);
    // Back to the first layout, so that sw, measured there, holds for the button and the presses
    // below.
    c.SetShowCheckBox(true);
    c.SetSwatchIndent(false);
    EXPECT_EQ(c.SendButtonRect(kCell).left, sw.right + 5);
    EXPECT_EQ(c.SendButtonRect(kCell).Width(), 17);

    grid.UserPress(9, sw.left + 5, 28, kCell);
    EXPECT_TRUE(c.IsColorClicked());
    EXPECT_FALSE(c.GetCheck());
    grid.UserPress(9, kCell.left + 3, 28, kCell);
    // A press on the check box also clears the mark left by the press on the swatch.
    EXPECT_FALSE(c.IsColorClicked());
    EXPECT_TRUE(c.GetCheck());
    EXPECT_FALSE(c.IsButtonPushed());  // no button shown yet
    c.MarkButtonCreated();
    grid.UserClickSendButton(9);
    EXPECT_TRUE(c.IsButtonPushed());
    EXPECT_TRUE(c.IsButtonClicked());
    // Clearing the check also clears the button's clicked state.
    c.SetCheck(false);
    EXPECT_FALSE(c.IsButtonClicked());
    // The four are the swatch press, the check box press, the button click and SetCheck(false).
    EXPECT_EQ(rec.calls.size(), 4u);
    // Disabling makes the check box active again and disables the button.
    c.SetCheckBoxActive(false);
    c.SetEnabled(false);
    EXPECT_TRUE(c.IsCheckBoxActive());
    EXPECT_FALSE(c.IsSendButtonEnabled());
}

TEST(PropGridButtons, ThreeButtonBox)
{
    PropGridModel grid;
    PropItem& b = grid.AddThreeButton(nullptr, 531, "File");
    EXPECT_EQ(b.GetPressedButton(), -1);
    auto r = b.ButtonRects(kCell);
    ASSERT_EQ(r.size(), 3u);
    // The buttons end at the cell's right edge. Three of 19 pixels with two gaps of 4 take 65, so
    // the first starts at 300 - 65 = 235.
    EXPECT_EQ(r[0].left, kCell.right - 23 * 3 + 4);
    EXPECT_EQ(r[1].left, r[0].right + 4);
    EXPECT_EQ(r[2].right, kCell.right);
    b.SetButtonCount(1);
    b.SetWideButtons(true);
    EXPECT_EQ(b.ButtonRects(kCell)[0].left, kCell.right - 78);
    b.SetButtonCount(2);
    // An index with no button behind it is ignored when set and reads back as empty.
    b.SetButtonText(4, "ignored");
    EXPECT_EQ(b.ButtonText(4), "");
    b.EnableButton(2, false);
    // A click on the disabled button leaves the pressed button at -1.
    grid.UserClickButton(531, 2);
    EXPECT_EQ(b.GetPressedButton(), -1);
    grid.UserClickButton(531, 1);
    EXPECT_EQ(b.GetPressedButton(), 1);
}

// The owner may rebuild the grid inside the notification, deleting the item
// that is being notified; the grid touches no item afterwards.
TEST(PropGridNotify, HandlerMayRebuildTheGrid)
{
    PropGridModel grid;
    int rebuilds = 0;
    // Clear() deletes the items, so references from an earlier build are dead; the ids are the
    // same each time and can still be looked up.
    auto build = [&grid] {
        grid.Clear();
        PropItem& cat = grid.AddCategory(1, "Cat");
        grid.AddCheckBox(&cat, 2, "box");
        grid.AddSlider(&cat, 3, "slider", 0, 100, false);
        grid.AddEditText(&cat, 4, "name", 15);
        grid.AddColorCheckBox(&cat, 5, "colour");
    };
    build();
    grid.SetNotify([&](int code, PropItemId) {
        // The selection notice is not counted but rebuilds the grid as well, so an item may be
        // replaced between being selected and being changed.
        rebuilds += code != kNotifySelectionChanged;
        build();
    });
    grid.UserDoubleClick(2, kCell.left + 3, 25, kCell);
    grid.UserSpace(2);
    grid.UserMoveSlider(3, 10);
    grid.UserTypeText(4, "abc");
    grid.UserCommitText(4, "abc");
    grid.UserPress(5, kCell.left + 20, 25, kCell);
    // Looked up afresh, since the calls above have replaced the item.
    grid.Find(2)->SetCheck(true);
    // One for each of the seven calls since the handler was set.
    EXPECT_EQ(rebuilds, 7);
    ASSERT_NE(grid.Find(3), nullptr);
    // A removed item is gone, selection with it.
    grid.SetNotify(nullptr);
    grid.Select(2);
    // Removing the category takes its children with it, among them the selected box.
    grid.Remove(1);
    EXPECT_EQ(grid.Find(2), nullptr);
    EXPECT_EQ(grid.SelectedId(), 0u);
    grid.UserSpace(2);  // nothing to do, no crash
}

TEST(PropGridNotify, TypingLetsTheHandlerRewriteTheText)
{
    PropGridModel grid;
    grid.AddEditText(nullptr, 777, "name", 0);
    std::vector<int> codes;
    grid.SetNotify([&](int code, PropItemId id) {
        codes.push_back(code);
        PropItem* item = grid.Find(id);
        if (code == kNotifyTextEdited && item->EditText().size() > 3) {
            // Rewriting the text from inside the handler sends no second notification, so this
            // does not recurse; codes ends up with a single entry.
            item->SetEditText(item->EditText().substr(0, 3));
        }
    });
    grid.UserTypeText(777, "abcd");
    EXPECT_EQ(grid.Find(777)->EditText(), "abc");
    EXPECT_EQ(codes, std::vector<int>{kNotifyTextEdited});
}

TEST(PropGridNotify, BatchedUpdatesReachTheObserverOnce)
{
    struct Obs : PropGridObserver {
        int structure = 0, items = 0;
        void GridStructureChanged() override { ++structure; }
        void GridItemChanged(PropItemId) override { ++items; }
    } obs;
    PropGridModel grid;
    // The grid is given a bare pointer; obs is declared first and so outlives it.
    grid.SetObserver(&obs);
    grid.BeginUpdate();
    PropItem& cat = grid.AddCategory(1, "c");
    grid.AddPlain(&cat, 2, "p", "v").SetHidden(true);
    grid.EndUpdate();
    // Both additions and the hiding of the item are folded into a single structure change.
    EXPECT_EQ(obs.structure, 1);
    EXPECT_EQ(obs.items, 0);
    grid.Find(2)->SetCaption("q");
    EXPECT_EQ(obs.items, 1);
}

TEST(PropGridEnum, OptionsAndChoice)
{
    PropGridModel grid;
    int notified = 0;
    grid.SetNotify([&](int, PropItemId) { ++notified; });
    PropItem& e = grid.AddEnum(nullptr, 751, "Rate", 2);
    e.AddOption("30", 1);
    e.AddOption("15", 2);
    // The value 2 was set before the options existed, so the text follows options added later.
    EXPECT_EQ(e.ValueText(), "15");
    // Setting an enum from the program is silent, unlike SetCheck(), which notifies.
    e.SetEnum(1);
    EXPECT_EQ(notified, 0);
    grid.UserChooseEnum(751, 2);
    EXPECT_EQ(e.GetEnum(), 2);
    // This handler counts every code, so the user's choice sends exactly one notification and no
    // separate selection notice.
    EXPECT_EQ(notified, 1);
}
