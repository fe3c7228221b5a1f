/*
 * Works the property grid's widget with real clicks, keys and slider moves and reads the outcome
 * from the model behind it. The model holds the items and reports changes through one callback
 * with a code and an item id; the widget is built on the model and follows later calls such as
 * Select or SetReadOnly. A test therefore adds its items first, sets the callback if it needs one,
 * and then shows the widget. Editor commits are queued, so events must be processed before their
 * result is read.
 */
#include "properties/ui/PropGridWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace brennot::properties;

namespace {

QString ScreenshotPath(const char* name)
{
    // The output folder macro has to be a string literal, since it is joined to the rest at
    // compile time.
    const QString dir = QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots");
    QDir().mkpath(dir);
    return dir + "/" + name;
}

struct Fixture : ::testing::Test {
    PropGridModel grid;
    // Code and item id of each notification in order of arrival, without the selection changes.
    std::vector<std::pair<int, PropItemId>> calls;
    // Declared last, so the widget is destroyed before the model it was built on.
    std::unique_ptr<PropGridWidget> widget;

    void Show()
    {
        // Built here and not in the set-up, so that a test can fill the model first. The wait
        // matters because clicks and cell rectangles need a window that is laid out.
        widget = std::make_unique<PropGridWidget>(grid);
        widget->resize(420, 520);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }
    QWidget* Viewport() const { return widget->Tree()->viewport(); }
    void Click(PropItemId id, int dx)
    {
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the tree. The offset counts from the left edge of the value cell.
        const QRect r = widget->ValueRect(id);
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(r.left() + dx, r.center().y()));
    }
    // The open line editor of the grid.
    QLineEdit* Editor() const
    {
        for (QLineEdit* e : widget->findChildren<QLineEdit*>()) {
            // Only a visible editor counts, as a closed one may still be among the children.
            // Callers must check for null.
            if (e->isVisible()) {
                return e;
            }
        }
        return nullptr;
    }
    void Record()
    {
        grid.SetNotify([this](int code, PropItemId id) {
            // A click also selects its row; leaving that code out keeps the counts down to real
            // changes.
            if (code != kNotifySelectionChanged) calls.emplace_back(code, id);
        });
    }
};

}  // namespace

// One grid with every kind of item, as a user sees it.
TEST_F(Fixture, EveryKindPaintsAndIsScreenshot)
{
    PropItem& cat = grid.AddCategory(1, "Items");
    cat.SetColors(kCategoryCaptionRgb, kCategoryValueRgb);
    grid.AddPlain(&cat, 2, "Plain", "read-only text").SetDescription("A plain item.");
    grid.AddCheckBox(&cat, 3, "Check box").SetCheck(true);
    PropItem& colour = grid.AddColorCheckBox(&cat, 4, "Colour");
    colour.SetColor(200, 40, 40);
    colour.SetSwatchText("Red");
    PropItem& send = grid.AddColorCheckButton(&cat, 5, "Colour + button");
    send.SetColor(40, 160, 40);
    send.SetButtonPresent(true);
    send.SetButtonVisible(true);
    PropItem& three = grid.AddThreeButton(&cat, 6, "Buttons");
    three.SetButtonText(1, "A");
    three.SetButtonText(2, "B");
    three.SetButtonText(3, "C");
    PropItem& e = grid.AddEnum(&cat, 7, "Enumeration", 1);
    e.AddOption("First", 1);
    e.AddOption("Second", 2);
    grid.AddEditText(&cat, 8, "Text", 15, "name");
    grid.AddEditFloat(&cat, 9, "Number", 0, 10, 5, 1).SetDouble(2.5);
    grid.AddSlider(&cat, 10, "Slider", 0, 100, false).SetFloatValue(40);
    grid.AddFloatSlider(&cat, 11, "Float slider").SetValue(0.3);
    grid.AddShutterSlider(&cat, 12, "Shutter", 0).SetValue(10);
    grid.AddDecimalSlider(&cat, 13, "Decimal slider", 10, 20).SetValue(12.5);
    grid.AddPlain(&cat, 14, "Highlighted", "yellow").SetHighlighted(true);
    grid.AddPlain(&cat, 15, "Hidden", "not shown").SetHidden(true);
    grid.AddSlider(&cat, 16, "\t     Indented", 0, 10, false);
    Show();
    // A hidden item has no row, so its rectangle is invalid.
    EXPECT_FALSE(widget->ValueRect(15).isValid());
    // A caption's tab is not drawn: the name shows after its blanks, not as "...".
    const QAbstractItemModel* model = widget->Tree()->model();
    EXPECT_EQ(model
                  ->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("     Indented"), 1,
                          Qt::MatchExactly | Qt::MatchRecursive)
                  .size(),
              1);
    // Selecting a slider row opens its in-place slider, and selecting the plain row closes it. The
    // description follows the selection and is empty for an item that has none.
    grid.Select(10);
    ASSERT_NE(widget->InplaceSlider(), nullptr);
    EXPECT_EQ(widget->DescriptionText(), "");
    grid.Select(2);
    EXPECT_EQ(widget->InplaceSlider(), nullptr);
    EXPECT_EQ(widget->DescriptionText(), "A plain item.");
    // Left selected so that the screenshot includes an open slider.
    grid.Select(12);
    QApplication::processEvents();
    const QImage shot = widget->grab().toImage();
    EXPECT_TRUE(shot.save(ScreenshotPath("propgrid-items.png")));
    // The highlighted value cell is pale yellow.
    const QRect h = widget->ValueRect(14);
    // The grab covers the whole widget while the rectangle is relative to the viewport, so the
    // point is mapped. Four pixels in from the right edge keeps it off the text.
    const QPoint inTree = widget->Tree()->viewport()->mapTo(widget.get(), QPoint(h.right() - 4, h.center().y()));
    // The mask drops the alpha byte, leaving a plain RGB value to compare.
    EXPECT_EQ(shot.pixel(inTree) & 0xFFFFFF, kHighlightRgb);
}

TEST_F(Fixture, CheckBoxTogglesOnlyWithinFifteenPixels)
{
    // Without a parent the item stands at the top level, outside any category.
    grid.AddCheckBox(nullptr, 3, "Check box");
    Record();
    Show();
    Click(3, 16);
    EXPECT_FALSE(grid.Find(3)->GetCheck());
    Click(3, 14);
    EXPECT_TRUE(grid.Find(3)->GetCheck());
    // The space key toggles the selected row, wherever the mouse last clicked.
    QTest::keyClick(widget->Tree(), Qt::Key_Space);
    EXPECT_FALSE(grid.Find(3)->GetCheck());
    // A program change is notified like the user's.
    grid.Find(3)->SetCheck(true);
    // The click at 16 pixels leaves no entry; the click at 14, the key and the program change
    // leave one each. In each pair the first 3 is the code and the second the item id.
    EXPECT_EQ(calls, (std::vector<std::pair<int, PropItemId>>{{3, 3}, {3, 3}, {3, 3}}));
}

// Without an icon theme (as here) the file buttons still show their open
// and save pictures; a name neither has stays without one.
TEST(PropGridIcon, FileRolesHaveAPictureWithoutAnIconTheme)
{
    for (const char* name : {"document-open", "document-save"}) EXPECT_FALSE(PropGridIcon(name).isNull()) << name;
    EXPECT_TRUE(PropGridIcon("").isNull());
    // A theme could supply a picture for an unknown name, so this holds only where none is set.
    if (QIcon::themeName().isEmpty()) {
        EXPECT_TRUE(PropGridIcon("no-such-icon").isNull());
    }
}

TEST_F(Fixture, ThreeButtonBoxReportsMinusOneUntilClicked)
{
    PropItem& b = grid.AddThreeButton(nullptr, 6, "Buttons");
    b.SetButtonCount(2);
    Record();
    Show();
    EXPECT_EQ(b.GetPressedButton(), -1);
    Click(6, 4);  // left of the buttons
    EXPECT_EQ(b.GetPressedButton(), -1);
    const QRect cell = widget->ValueRect(6);
    // QRect::right() is one pixel short of left plus width, so the outer edges are computed from
    // the size.
    const auto rects = b.ButtonRects(
        PropRect{cell.left(), cell.top(), cell.left() + cell.width(), cell.top() + cell.height()});
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(rects[1].left + 5, cell.center().y()));
    // The rectangles count from 0 and the buttons from 1, so rects[1] is button 2.
    EXPECT_EQ(b.GetPressedButton(), 2);
    // The click beside the buttons was not notified.
    EXPECT_EQ(calls.size(), 1u);
}

// The in-place slider exists only while its row is selected and editable;
// the up and down keys are swapped; a move reaches the owner with its text.
TEST_F(Fixture, InplaceSliderOnTheSelectedRow)
{
    grid.AddPlain(nullptr, 21, "Other", "x");
    PropItem& sh = grid.AddShutterSlider(nullptr, 20, "Shutter", 0);
    sh.SetMaxValue(25);
    Record();
    Show();
    EXPECT_EQ(widget->InplaceSlider(), nullptr);
    Click(20, 3);
    PropInplaceSlider* slider = widget->InplaceSlider();
    ASSERT_NE(slider, nullptr);
    // Positions are steps in a table of shutter values, cut off at the maximum: position 11 is 25
    // and position 10 is 20.
    EXPECT_EQ(slider->maximum(), 11);
    const QRect cell = widget->ValueRect(20);
    EXPECT_GT(slider->geometry().left(), cell.left() + 20);  // the text stays visible
    slider->setFocus();
    slider->setValue(11);
    EXPECT_EQ(sh.ValueText(), "25");
    QTest::keyClick(slider, Qt::Key_Up);  // up moves down
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(sh.ValueText(), "20");
    QTest::keyClick(slider, Qt::Key_Down);
    EXPECT_EQ(slider->value(), 11);
    // One notification for the direct move and one for each key.
    EXPECT_EQ(calls.size(), 3u);
    // The row stays selected, so the slider goes away only because the item became read-only.
    sh.SetReadOnly(true);
    EXPECT_EQ(widget->InplaceSlider(), nullptr);
    // Made editable again so that the next check depends on the selection alone.
    sh.SetReadOnly(false);
    Click(21, 3);
    EXPECT_EQ(widget->InplaceSlider(), nullptr);
}

// Every slider kind through its in-place slider: the slider's range, the
// position of the item's value, and the text a move leaves.
TEST(PropGridWidgetSliders, EveryKindMapsThroughItsInplaceSlider)
{
    struct Case {
        const char* what;
        // Returns a reference because the item belongs to the model that created it.
        std::function<PropItem&(PropGridModel&)> make;
        // The slider's range, its position for the initial value, and the position it is then
        // moved to.
        int min, max, startPos, movePos;
        const char* text;
    };
    const Case cases[] = {
        {"linear",
         [](PropGridModel& g) -> PropItem& {
             // Linear over 1000 positions: 25 of 100 sits at 250, and position 500 reads 50.
             auto& i = g.AddSlider(nullptr, 1, "s", 0, 100, false);
             i.SetFloatValue(25);
             return i;
         },
         0, 1000, 250, 500, "50"},
        {"logarithmic",
         [](PropGridModel& g) -> PropItem& {
             // Logarithmic: 10 is one of the three decades from 1 to 1000, so it sits at a third
             // of the way, 333.
             auto& i = g.AddSlider(nullptr, 1, "s", 1, 1000, true);
             i.SetFloatValue(10);
             return i;
         },
         0, 1000, 333, 1000, "1000"},
        {"float table",
         [](PropGridModel& g) -> PropItem& {
             auto& i = g.AddFloatSlider(nullptr, 1, "f");
             i.SetValue(0.065);
             return i;
         },
         0, 14, 2, 9, "0.50"},
        {"shutter to 25",
         [](PropGridModel& g) -> PropItem& {
             auto& i = g.AddShutterSlider(nullptr, 1, "t", 0);
             i.SetMaxValue(25);
             i.SetValue(3);
             return i;
         },
         0, 11, 7, 11, "25"},
        {"decimal 10..20",
         [](PropGridModel& g) -> PropItem& {
             // Positions count tenths from the minimum, so 25 gives 10 + 2.5 = 12.5.
             auto& i = g.AddDecimalSlider(nullptr, 1, "d", 10, 20);
             i.SetValue(10);
             return i;
         },
         0, 1000, 0, 25, "12.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh model for each kind, declared before its widget so that it outlives it.
        PropGridModel grid;
        c.make(grid);
        PropGridWidget widget(grid);
        widget.resize(400, 200);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        grid.Select(1);
        PropInplaceSlider* slider = widget.InplaceSlider();
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->minimum(), c.min);
        EXPECT_EQ(slider->maximum(), c.max);
        EXPECT_EQ(slider->value(), c.startPos);
        slider->setValue(c.movePos);
        EXPECT_EQ(grid.Find(1)->ValueText(), c.text);
    }
}

// Typing notifies per keystroke (the owner may cut the text); a refused
// commit keeps the old value.
TEST_F(Fixture, EditsNotifyPerKeystrokeAndValidateOnCommit)
{
    grid.AddEditText(nullptr, 777, "Name", 0, "rig");
    grid.AddEditFloat(nullptr, 9, "Number", 0, 10, 5, 1).SetValueText("2.0");
    grid.SetNotify([this](int code, PropItemId id) {
        if (code == kNotifySelectionChanged) return;
        calls.emplace_back(code, id);
        PropItem* item = grid.Find(id);
        // Cuts at the fifth character. The shortened text no longer meets the condition, so a
        // further notification caused by the cut would end here.
        if (code == kNotifyTextEdited && item->EditText().size() > 4) {
            QApplication::beep();
            item->SetEditText(item->EditText().substr(0, 4));
        }
    });
    Show();
    Click(777, 5);
    auto* edit = Editor();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "abcdef");
    // The cut made inside the notification has to reach the open editor, or the next key would be
    // added to the longer text.
    EXPECT_EQ(edit->text(), "abcd");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();  // the view commits queued
    EXPECT_EQ(grid.Find(777)->ValueText(), "abcd");
    EXPECT_EQ(calls.back(), (std::pair<int, PropItemId>{3, 777}));

    Click(9, 5);
    edit = Editor();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    // Not a number, so the commit is refused and 2.0 stays.
    QTest::keyClicks(edit, "1-2");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();  // the view commits queued
    EXPECT_EQ(grid.Find(9)->ValueText(), "2.0");
    Click(9, 5);
    // Looked up again for each edit, since the earlier editor may be gone by then.
    edit = Editor();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    // A number, but below the minimum of 0, so it is moved to the limit and shown with one decimal
    // instead of being refused.
    QTest::keyClicks(edit, "-1");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();  // the view commits queued
    EXPECT_EQ(grid.Find(9)->ValueText(), "0.0");
}

// A handler that rebuilds the whole grid inside the notification of a click
// or a slider move leaves a working grid (the sanitiser catches a stale item).
TEST_F(Fixture, HandlerRebuildsTheGridInsideTheNotification)
{
    // Clear ends the life of the old items, so references to them must not be kept. The same ids
    // are used again, which lets the grid and the test find the new items.
    auto build = [this] {
        grid.BeginUpdate();
        grid.Clear();
        PropItem& cat = grid.AddCategory(1, "Cat");
        grid.AddCheckBox(&cat, 3, "box");
        grid.AddSlider(&cat, 10, "slider", 0, 100, false);
        grid.EndUpdate();
    };
    build();
    int rebuilds = 0;
    grid.SetNotify([&](int code, PropItemId) {
        if (code == kNotifySelectionChanged) return;  // the row clicked stays selected
        ++rebuilds;
        build();
    });
    Show();
    // Three pixels in is within the check box, so this click toggles it and causes the first
    // rebuild.
    Click(3, 3);
    QApplication::processEvents();
    // Only selects the slider row, which the handler ignores.
    Click(10, 3);
    QApplication::processEvents();
    grid.Select(10);
    ASSERT_NE(widget->InplaceSlider(), nullptr);
    // The second rebuild removes the slider's item while the slider is still reporting its own
    // move.
    widget->InplaceSlider()->setValue(300);
    QApplication::processEvents();
    widget->Flush();
    // One rebuild for the check box and one for the slider; building the items again is not
    // notified, or the handler would call itself.
    EXPECT_EQ(rebuilds, 2);
    EXPECT_TRUE(widget->ValueRect(3).isValid());
    EXPECT_TRUE(widget->ValueRect(10).isValid());
}
