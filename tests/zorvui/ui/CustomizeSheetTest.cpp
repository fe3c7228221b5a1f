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
        file->addAction(Command(1, "&Open"));
        QMenu* sub = file->addMenu("Source &1");
        sub->addAction(Command(2, "Video"));
        QMenu* window = menuBar()->addMenu("&Window");
        window->addAction(FindCommand(kCmdCustomize));
        auto* bar = new QToolBar("File", this);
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
        ran = true;
        QStringList pages;
        for (int i = 0; i < sheet.Pages()->count(); ++i) pages << sheet.Pages()->tabText(i);
        EXPECT_EQ(pages, (QStringList{"Commands", "Run Menu", "Options"}));
        EXPECT_EQ(sheet.CategoryNames(), (QStringList{"File", "Source 1", "Window", "All Commands", "Built-in Menus"}));
        // Menus always in full: the delay option is off until that is unticked.
        QCheckBox* always = sheet.OptionBox(46078);
        QCheckBox* delay = sheet.OptionBox(46079);
        ASSERT_TRUE(always && delay);
        EXPECT_FALSE(delay->isEnabled());
        always->click();
        EXPECT_TRUE(delay->isEnabled());
        EXPECT_FALSE(frame.BarOptions().alwaysShowFullMenus);
        sheet.OptionBox(46081)->click();  // small icons at once
        EXPECT_EQ(frame.findChild<QToolBar*>("File")->iconSize(), QSize(16, 16));
        // Answering No to the reset question resets nothing.
        int resets = 0;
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
        ASSERT_EQ(sheet.ToolList()->count(), 2);
        EXPECT_EQ(sheet.CommandEdit()->text(), "a");
        sheet.ToolList()->setCurrentRow(1);
        EXPECT_EQ(sheet.ArgumentsEdit()->text(), "x y");
        // A comma is refused and the tool keeps its arguments.
        sheet.ArgumentsEdit()->setFocus();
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
        sheet.NewTool("Viewer");
        EXPECT_EQ(sheet.ToolList()->count(), 3);
        EXPECT_TRUE(sheet.CommandEdit()->isEnabled());
        EXPECT_TRUE(sheet.CommandEdit()->text().isEmpty());
        QTest::keyClicks(sheet.CommandEdit(), "eog");
        sheet.ToolList()->setCurrentRow(0);
        sheet.DeleteTool();
        sheet.reject();
    };
    frame.RouteCommand(kCmdCustomize);
    EXPECT_EQ(frame.ToolsString(), "2 : (B,%1x y,b,/tmp) (Viewer,,eog,) ");
    // Without user tools the sheet has no "Run Menu" page.
    frame.SetUserToolsEnabled(false);
    frame.runCustomizeSheet = [](CustomizeSheet& sheet) {
        for (int i = 0; i < sheet.Pages()->count(); ++i) EXPECT_NE(sheet.Pages()->tabText(i), "Run Menu");
        sheet.reject();
    };
    frame.RouteCommand(kCmdCustomize);
}

TEST(SystemReportDialog, OpensOnTheFirstChoiceAndHidesTheMail)
{
    SystemReportDialog dialog;
    EXPECT_EQ(dialog.Choice(), ReportChoice::Show);
    std::vector<std::string> ran;
    std::vector<std::string> messages;
    dialog.command = {"", {}, {}, false};  // no program configured
    dialog.ports.start = [&ran](const std::string& p, const std::vector<std::string>&, const std::string&) {
        ran.push_back(p);
        return true;
    };
    dialog.ports.message = [&messages](const std::string& t, bool) { messages.push_back(t); };
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(messages, std::vector<std::string>{kSystemReportMissing});
    EXPECT_FALSE(dialog.isVisible());  // closed as with OK
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/system_report.png")));
}

}  // namespace
}  // namespace brennot::zorvui
