/*
 * Drives the customize sheet and the report dialog through their controls and checks what reaches
 * the main frame. Routing the customize command hands the sheet to the runCustomizeSheet hook, so
 * a test works on it inside a lambda and ends with reject. Options and keys act on the frame while
 * the sheet is open; the tool list is taken over on close. Text from SaveLayout then carries
 * options and keys to a second frame.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "zorvui/AppPaths.h"
#include "zorvui/ui/CustomizeSheet.h"
#include "zorvui/ui/ZorvMainFrame.h"

namespace brennot::zorvui {
namespace {

/// A frame with a small menu bar and one toolbar.
class SheetFrame : public ZorvMainFrame {
public:
    SheetFrame()
    {
        QMenu* file = menuBar()->addMenu("&File");
        // Open is registered here first, since the toolbar below fetches it with FindCommand(1).
        file->addAction(Command(1, "&Open"));
        QMenu* sub = file->addMenu("Source &1");
        sub->addAction(Command(2, "Video"));
        QMenu* window = menuBar()->addMenu("&Window");
        window->addAction(FindCommand(kCmdCustomize));
        auto* bar = new QToolBar("File", this);
        // A test finds the toolbar by this object name, and Qt tells toolbars apart by it when it
        // saves a window's state.
        bar->setObjectName("File");
        bar->addAction(FindCommand(1));
        addToolBar(bar);
    }
};

TEST(CustomizeSheet, PagesCategoriesAndOptionsThatActAtOnce)
{
    SheetFrame frame;
    frame.SetBarOptions({true, true, true, false});
    bool ran = false;
    frame.runCustomizeSheet = [&](CustomizeSheet& sheet) {
        // Checked after the command: if the sheet did not open, the expectations in this lambda
        // would be skipped without a failure.
        ran = true;
        QStringList pages;
        for (int i = 0; i < sheet.Pages()->count(); ++i) pages << sheet.Pages()->tabText(i);
        EXPECT_EQ(pages, (QStringList{"Commands", "Keyboard", "Run Menu", "Options"}));
        // The submenu is a category beside its parent menu, and the & marks are dropped from the
        // names.
        EXPECT_EQ(sheet.CategoryNames(),
                  (QStringList{"File", "Source 1", "Window", "All Commands", "Built-in Menus", "New Menu"}));
        EXPECT_EQ(sheet.CategoryCommands("New Menu"), QStringList{"New Menu"});
        // Menus always in full: the delay option is off until that is unticked.
        QCheckBox* always = sheet.OptionBox(46078);
        QCheckBox* delay = sheet.OptionBox(46079);
        ASSERT_TRUE(always && delay);
        EXPECT_FALSE(delay->isEnabled());
        // The click runs the sheet's handler at once, so the other box and the frame's options
        // have changed by the next lines.
        always->click();
        EXPECT_TRUE(delay->isEnabled());
        EXPECT_FALSE(frame.BarOptions().alwaysShowFullMenus);
        sheet.OptionBox(46081)->click();  // small icons at once
        EXPECT_EQ(frame.findChild<QToolBar*>("File")->iconSize(), QSize(16, 16));
        // Answering No to the reset question resets nothing.
        int resets = 0;
        // Both the question and the reset are replaced, so the count shows whether a No still got
        // through to the reset.
        sheet.resetUsage = [&resets] { ++resets; };
        sheet.askYesNo = [](const QString& q) {
            EXPECT_EQ(q, kResetUsageQuestion);
            return false;
        };
        sheet.findChild<QPushButton*>("Option46080")->click();
        EXPECT_EQ(resets, 0);
        sheet.reject();
    };
    frame.RouteCommand(kCmdCustomize);
    EXPECT_TRUE(ran);
    // The options go with the layout.
    const std::string xml = frame.SaveLayout();
    // The options are not set on this frame; the layout has to bring them.
    SheetFrame again;
    ASSERT_TRUE(again.LoadLayout(xml));
    EXPECT_EQ(again.BarOptions(), frame.BarOptions());
    EXPECT_FALSE(again.BarOptions().largeIcons);
}

TEST(CustomizeSheet, RunMenuPageEditsTheToolsAndCommitsThemOnClose)
{
    SheetFrame frame;
    frame.SetToolsString("2 : (A,,a,) (B,x y,b,/tmp) ");
    frame.runCustomizeSheet = [](CustomizeSheet& sheet) {
        std::vector<QString> warnings;
        sheet.showMessage = [&warnings](const QString& m) { warnings.push_back(m); };
        // A failing ASSERT returns from the lambda, not from the test.
        ASSERT_EQ(sheet.ToolList()->count(), 2);
        EXPECT_EQ(sheet.CommandEdit()->text(), "a");
        // Changing the row loads that tool into the edits, so B must be current before its
        // arguments are read.
        sheet.ToolList()->setCurrentRow(1);
        EXPECT_EQ(sheet.ArgumentsEdit()->text(), "x y");
        // A comma is refused and the tool keeps its arguments.
        sheet.ArgumentsEdit()->setFocus();
        // Puts the caret behind the text without selecting it, so the key press would make "x y,".
        sheet.ArgumentsEdit()->end(false);
        QTest::keyClick(sheet.ArgumentsEdit(), Qt::Key_Comma);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], kToolFieldsMessage);
        EXPECT_EQ(sheet.ArgumentsEdit()->text(), "x y");
        // The macro goes in at the caret.
        sheet.ArgumentsEdit()->setCursorPosition(0);
        sheet.InsertMacro("%1");
        EXPECT_EQ(sheet.ArgumentsEdit()->text(), "%1x y");
        sheet.NewTool("Bad (name)");
        EXPECT_EQ(warnings.back(), kToolNameMessage);
        // The new tool becomes current: its edits are enabled and blank, and the typing below goes
        // into it.
        sheet.NewTool("Viewer");
        EXPECT_EQ(sheet.ToolList()->count(), 3);
        EXPECT_TRUE(sheet.CommandEdit()->isEnabled());
        EXPECT_TRUE(sheet.CommandEdit()->text().isEmpty());
        QTest::keyClicks(sheet.CommandEdit(), "eog");
        sheet.ToolList()->setCurrentRow(0);
        // Deletes A, the first row. The command typed for Viewer must survive the change of row
        // just before.
        sheet.DeleteTool();
        sheet.reject();
    };
    frame.RouteCommand(kCmdCustomize);
    // The hook has run by the time RouteCommand returns, and closing with reject still commits: B
    // has its edited arguments, Viewer has eog, and the count is 2.
    EXPECT_EQ(frame.ToolsString(), "2 : (B,%1x y,b,/tmp) (Viewer,,eog,) ");
    // Without user tools the sheet has no "Run Menu" page.
    frame.SetUserToolsEnabled(false);
    frame.runCustomizeSheet = [](CustomizeSheet& sheet) {
        for (int i = 0; i < sheet.Pages()->count(); ++i) EXPECT_NE(sheet.Pages()->tabText(i), "Run Menu");
        sheet.reject();
    };
    frame.RouteCommand(kCmdCustomize);
}

TEST(CustomizeSheet, KeyboardPageMovesKeysBetweenCommandsAndTheLayoutKeepsThem)
{
    SheetFrame frame;
    // Set before the sheet opens, so Ctrl+O counts as the built-in key of Open.
    frame.FindCommand(1)->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    frame.runCustomizeSheet = [&frame](CustomizeSheet& sheet) {
        // Ctrl+O goes from Open to Video, which also gets F5.
        sheet.SelectKeyCommand(2);
        EXPECT_EQ(sheet.KeyOwnerText("Ctrl+O"), "Assigned to: Open");
        sheet.AssignKey("Ctrl+O");
        sheet.AssignKey("F5");
        EXPECT_TRUE(frame.FindCommand(1)->shortcuts().isEmpty());
        EXPECT_EQ(frame.FindCommand(2)->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+O"), QKeySequence("F5")}));
        sheet.RemoveKey("Ctrl+O");
        EXPECT_EQ(frame.FindCommand(2)->shortcuts(), QList<QKeySequence>{QKeySequence("F5")});
        // The title-bar key of the base frame moves to Open.
        sheet.SelectKeyCommand(1);
        sheet.AssignKey("Ctrl+T");
        EXPECT_TRUE(frame.FindCommand(kCmdHideTitleBars)->shortcuts().isEmpty());
        sheet.reject();
    };
    frame.RouteCommand(kCmdCustomize);
    const std::string xml = frame.SaveLayout();
    // A fresh frame takes the keys from the layout; Reset All gives the
    // built-in ones back.
    SheetFrame again;
    // The built-in key has to be there before the layout is loaded: the layout replaces it with
    // Ctrl+T, and resetting later restores Ctrl+O.
    again.FindCommand(1)->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    ASSERT_TRUE(again.LoadLayout(xml));
    EXPECT_EQ(again.FindCommand(1)->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+T")});
    EXPECT_EQ(again.FindCommand(2)->shortcuts(), QList<QKeySequence>{QKeySequence("F5")});
    EXPECT_TRUE(again.FindCommand(kCmdHideTitleBars)->shortcuts().isEmpty());
    again.runCustomizeSheet = [](CustomizeSheet& sheet) {
        // Besides restoring Open, this gives Ctrl+T back to the title-bar command and takes F5
        // from Video, which has no built-in key.
        sheet.ResetAllKeys();
        sheet.reject();
    };
    again.RouteCommand(kCmdCustomize);
    EXPECT_EQ(again.FindCommand(1)->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+O")});
    EXPECT_TRUE(again.FindCommand(2)->shortcuts().isEmpty());
    EXPECT_EQ(again.FindCommand(kCmdHideTitleBars)->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+T")});
    // A layout with no keys of its own leaves the built-in ones.
    SheetFrame plain;
    ASSERT_TRUE(plain.LoadLayout(plain.SaveLayout()));
    EXPECT_EQ(plain.FindCommand(kCmdHideTitleBars)->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+T")});
}

TEST(SystemReportDialog, OpensOnTheFirstChoiceAndHidesTheMail)
{
    SystemReportDialog dialog;
    EXPECT_EQ(dialog.Choice(), ReportChoice::kShow);
    std::vector<std::string> ran;
    std::vector<std::string> messages;
    // With an empty program name start is not called, and the message uses general words in place
    // of the name.
    dialog.command = {"", {}, {}, false};  // no program configured
    dialog.ports.start = [&ran](const std::string& p, const std::vector<std::string>&, const std::string&) {
        ran.push_back(p);
        return true;
    };
    dialog.ports.message = [&messages](const std::string& t, bool) { messages.push_back(t); };
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(messages,
              std::vector<std::string>{"Cannot generate the report: unable to find the system report program."});
    EXPECT_FALSE(dialog.isVisible());  // closed as with OK
    // The macro must be a string literal, as it is joined to the file name at compile time.
    // Grabbing also renders a hidden dialog.
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/system_report.png")));
}

TEST(SystemReportDialog, TheProgramItRunsIsInstalled)
{
    // scripts/bootstrap installs it; the README names it.
    if (std::getenv("BRENNOT_SYSTEM_REPORT")) GTEST_SKIP() << "a site's own report program is set";
    // A newly made dialog already holds its command, so the lookup can be checked without running
    // a report.
    const SystemReportDialog dialog;
    EXPECT_EQ(dialog.command.program, "hardinfo");
    EXPECT_FALSE(FindProgram(dialog.command.program).empty());
}

}  // namespace
}  // namespace brennot::zorvui
