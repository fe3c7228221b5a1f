/*
 * Sends key events to the two small edits and checks the text and colour they end up with.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "zorvui/ui/SmallEdits.h"

namespace brennot::zorvui {
namespace {

TEST(DigitEdit, TakesDigitsAndBackspaceOnly)
{
    DigitEdit edit;
    edit.show();
    QTest::keyClicks(&edit, "a1-2");
    EXPECT_EQ(edit.text(), "12");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "1");
    // The clipboard does not bring other text in; moving still works.
    QApplication::clipboard()->setText("x9");
    // Even the 9 of "x9" stays out: the paste adds nothing, rather than being filtered to its
    // digits.
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "1");
    // Home puts the cursor before the 1, so the 3 lands in front and Delete takes the 1 after it.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClicks(&edit, "3");
    EXPECT_EQ(edit.text(), "31");
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "3");
}

TEST(CommentEdit, KeepsTheLastBackgroundColour)
{
    CommentEdit edit;
    edit.SetBackColor(QColor(238, 255, 238));
    // A second, different colour shows that a later call replaces the earlier one.
    edit.SetBackColor(QColor(255, 255, 200));
    EXPECT_EQ(edit.BackColor(), QColor(255, 255, 200));
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(255, 255, 200));
    QTest::keyClicks(&edit, "one");
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, "two");
    EXPECT_EQ(edit.toPlainText(), "one\ntwo");
}

}  // namespace
}  // namespace brennot::zorvui
