#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <fstream>
#include <set>
#include <thread>

#include "support/QtWait.h"
#include "support/TempDir.h"
#include "zorvui/ui/MessagesPane.h"
#include "zorvui/UserTools.h"
#include "zorvui/ui/ZorvMainFrame.h"

namespace brennot::zorvui {
namespace {

/// A frame whose factory knows the pane IDs 1 to 9 and the messages pane.
class TestFrame : public ZorvMainFrame {
public:
    int defaultLayouts = 0;
    int toolsEmpty = 0;
    ZorvLog* log = nullptr;
    std::vector<QString> messages;

    TestFrame()
    {
        showMessage = [this](const QString& m) { messages.push_back(m); };
    }

protected:
    ZorvPane* CreatePaneById(int paneId, int) override
    {
        if (paneId == kPaneMessages) return new MessagesPane(false, log);
        if (paneId >= 1 && paneId <= 9) return new PlaceholderPane(paneId, QStringLiteral("Pane %1").arg(paneId));
        return nullptr;
    }
    void CreateDefaultLayout() override
    {
        ++defaultLayouts;
        AddPane(new PlaceholderPane(1, "Pane 1"), kDockLeft);
    }
    void OnToolsListEmpty() override { ++toolsEmpty; }
};

std::string Layout(std::initializer_list<std::pair<int, int>> panes)
{
    std::string xml = "<Settings><Section name=\"DockingPane\">";
    for (auto [docking, paneId] : panes)
        xml += "<Pane dockingId=\"" + std::to_string(docking) + "\" paneId=\"" + std::to_string(paneId) + "\"/>";
    return xml + "</Section></Settings>";
}

TEST(ZorvMainFrame, ToolsFromAPickedLayoutAskUntilConfirmedAcrossRestarts)
{
    test::TempDir dir{"zorv-tools"};
    const auto picked = dir.path() / "shared_gui.xml";
    {
        TestFrame sender;  // a layout file from someone else, saying nothing needs asking
        sender.SetToolsString("2 : (Backup,,rsync,) (Clean,-rf,rm,) ");
        ASSERT_TRUE(sender.SaveLayoutFile(picked));
    }
    TestFrame frame;
    frame.chooseFile = [&picked](bool, const QString&) { return QString::fromStdString(picked.string()); };
    frame.RouteCommand(kCmdLoadLayoutFromFile);
    EXPECT_EQ(frame.ToolsString(), "2 : (Backup,,rsync,) (Clean,-rf,rm,) ");
    EXPECT_EQ(frame.UnconfirmedToolsString(), frame.ToolsString());
    // The program saves its own layout at exit and loads it at the next start.
    TestFrame restarted;
    ASSERT_TRUE(restarted.LoadLayout(frame.SaveLayout()));
    EXPECT_EQ(restarted.UnconfirmedToolsString(), "2 : (Backup,,rsync,) (Clean,-rf,rm,) ");
    std::vector<ToolRec> tools;
    ASSERT_TRUE(ToolsFromString(restarted.ToolsString(), tools));
    MarkUnconfirmedTools(tools, restarted.UnconfirmedToolsString());
    EXPECT_FALSE(tools[0].trusted);
    EXPECT_FALSE(tools[1].trusted);
    // One confirmed: only the other still asks, also after the next restart.
    restarted.ConfirmTool(tools[0]);
    TestFrame again;
    ASSERT_TRUE(again.LoadLayout(restarted.SaveLayout()));
    EXPECT_EQ(again.UnconfirmedToolsString(), "1 : (Clean,-rf,rm,) ");
    MarkUnconfirmedTools(tools, again.UnconfirmedToolsString());
    EXPECT_TRUE(tools[0].trusted);
    EXPECT_FALSE(tools[1].trusted);
    // The program's own layouts are taken as they are.
    restarted.ConfirmTool(tools[1]);
    ASSERT_TRUE(again.LoadLayout(restarted.SaveLayout()));
    EXPECT_EQ(again.UnconfirmedToolsString(), "");
}

TEST(ZorvMainFrame, DockingIdsFollowTheCounterAndLoadedLayouts)
{
    TestFrame frame;
    for (int id : {1, 2, 3}) frame.AddPane(new PlaceholderPane(id, "p"), kDockLeft);
    EXPECT_EQ(frame.FindPane(3)->DockingId(), 103);
    ASSERT_TRUE(frame.LoadLayout(Layout({{101, 1}, {105, 2}, {102, 3}})));
    EXPECT_EQ(frame.PaneCount(), 3);
    EXPECT_EQ(frame.FindPane(2)->DockingId(), 105);
    ZorvPane* next = frame.AddPane(new PlaceholderPane(4, "p"), kDockRight);
    EXPECT_EQ(next->DockingId(), 106);
    // Table order is insertion order.
    std::vector<int> order;
    for (ZorvPane* p : frame.Panes()) order.push_back(p->PaneId());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    frame.RemoveAllPanes();
    EXPECT_EQ(frame.AddPane(new PlaceholderPane(5, "p"), kDockLeft)->DockingId(), 101);
}

TEST(ZorvMainFrame, LayoutFilesFallBackToTheDefaultLayout)
{
    test::TempDir dir{"brennot-layout"};
    struct Case {
        const char* content;  // null: no file
        bool loaded, obsolete;
    };
    const Case cases[] = {
        {nullptr, false, false},     // first run
        {"<Other/>", false, false},  // not a layout
        {"<Settings><Section name=\"DockingPane\"><Pane dockingId=\"101\" paneId=\"2000\"/></Section></Settings>",
         false, true},  // a pane the frame no longer knows
        {"<Settings><Section name=\"DockingPane\"><Pane dockingId=\"101\" paneId=\"7\"/></Section></Settings>", true,
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        TestFrame frame;
        const auto path = dir.path() / ("layout" + std::to_string(n++) + ".xml");
        if (c.content) std::ofstream(path) << c.content;
        EXPECT_EQ(frame.LoadLayoutFile(path), c.loaded) << n;
        EXPECT_EQ(frame.IsLayoutObsolete(), c.obsolete) << n;
        EXPECT_EQ(frame.defaultLayouts, c.loaded ? 0 : 1) << n;
        EXPECT_EQ(frame.toolsEmpty, 1) << n;  // no tools in any of them
        EXPECT_EQ(frame.FindPane(c.loaded ? 7 : 1) != nullptr, true) << n;
    }
}

TEST(ZorvMainFrame, SaveAndApplyLayoutKeepsPanesOptionsAndPlacement)
{
    test::TempDir dir{"brennot-layout"};
    ZorvLog log;
    log.Log("t", 1, 0, "C100", "one");
    TestFrame frame;
    frame.log = &log;
    frame.SetLayoutNames(dir.path(), "brennot");
    frame.resize(900, 700);
    frame.AddPane(new MessagesPane(false, &log), kDockBottom);
    ZorvPane* p2 = frame.AddPane(new PlaceholderPane(2, "Pane 2"), kDockRight);
    frame.AddPane(new PlaceholderPane(3, "Pane 3"), kDockRight, p2);
    frame.ApplyTheme(6);
    frame.show();
    QApplication::processEvents();
    log.SetThreshold(0);
    EXPECT_TRUE(frame.SaveLayoutFile(frame.LayoutPath(0)));
    std::ifstream in(frame.LayoutPath(0));
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* section : {"CommandBars", "DockingPane", "ZorvGUI", "Messages_46063_101", "WindowPlacement"})
        EXPECT_NE(xml.find(std::string("name=\"") + section + "\""), std::string::npos) << section;
    EXPECT_NE(xml.find("key=\"ZorvGUITheme\">6<"), std::string::npos);
    EXPECT_NE(xml.find("key=\"ShowDebugLevel\">0<"), std::string::npos);

    // A different arrangement, then Apply Layout 1 brings the saved one back.
    frame.RemoveAllPanes();
    frame.AddPane(new PlaceholderPane(9, "Pane 9"), kDockLeft);
    frame.ApplyTheme(2);
    log.SetThreshold(1);
    EXPECT_TRUE(frame.ApplyLayout(0));
    std::set<int> ids;
    for (ZorvPane* p : frame.Panes()) ids.insert(p->PaneId());
    EXPECT_EQ(ids, (std::set<int>{kPaneMessages, 2, 3}));
    EXPECT_EQ(frame.Theme(), 6);
    EXPECT_EQ(log.Threshold(), 0);
    EXPECT_EQ(frame.FindPane(3)->DockingId(), 103);
    EXPECT_TRUE(frame.messages.empty());

    // Layout 2 was never saved.
    EXPECT_FALSE(frame.ApplyLayout(1));
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0], "Saved layout does not exist!");
}

TEST(ZorvMainFrame, MinimisedWindowIsStoredNormalAndThemesFallBackToIcyGray)
{
    TestFrame frame;
    frame.resize(640, 480);
    frame.show();
    frame.showMinimized();
    QApplication::processEvents();
    const std::string xml = frame.SaveLayout();
    EXPECT_NE(xml.find("key=\"ZorvWindowPos_showCmd\">1<"), std::string::npos);
    frame.ApplyTheme(5);
    EXPECT_EQ(frame.Theme(), 4);
}

TEST(ZorvMainFrame, CommandsGoToTheActivePaneFirst)
{
    ZorvLog log;
    TestFrame frame;
    auto* pane = new MessagesPane(false, &log);
    frame.AddPane(pane, kDockLeft);
    frame.SetActivePane(pane);
    log.SetThreshold(0);
    EXPECT_TRUE(frame.RouteCommand(kCmdLogShowDebug));
    EXPECT_EQ(log.Threshold(), 1);
    EXPECT_TRUE(frame.RouteCommand(kCmdLogShowDebug));
    EXPECT_EQ(log.Threshold(), 0);
    // A command the pane does not know falls through to the frame.
    EXPECT_TRUE(frame.RouteCommand(kCmdThemeBlue));
    EXPECT_EQ(frame.Theme(), 2);
    EXPECT_FALSE(frame.RouteCommand(12345));
    // Update rules: the theme commands are checked by the current theme.
    frame.UpdateCommands();
    EXPECT_TRUE(frame.FindCommand(kCmdThemeBlue)->isChecked());
    EXPECT_FALSE(frame.FindCommand(kCmdThemeIcyGray)->isChecked());
    EXPECT_FALSE(frame.FindCommand(kCmdFloatAndCenter)->isEnabled());  // no context pane
}

TEST(MessagesPane, ListFollowsTheStoreLive)
{
    ZorvLog log;
    for (int i = 0; i < 3; ++i) log.Log("t", 1, 0, "C100", "before %d", i);
    TestFrame frame;
    auto* pane = new MessagesPane(true, &log);
    frame.AddPane(pane, kDockLeft);
    LogTableModel* model = pane->Control()->Model();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 3);
    // A record from another thread arrives through the event loop.
    std::thread([&log] { log.Log("t", 1, 0, "C101", "from a worker"); }).join();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_TRUE(test::WaitUntil([&] { return model->rowCount() == 4; }, 60000));
    EXPECT_EQ(model->data(model->index(3, 2), Qt::DisplayRole).toString(), "from a worker");
    EXPECT_EQ(model->data(model->index(3, 1), Qt::DisplayRole).toString(), "C101");
    // Erase, then one record: exactly that record.
    pane->HandleCommand(kCmdLogErase);
    EXPECT_EQ(model->rowCount(), 0);
    log.Log("t", 1, 0, "C102", "after");
    EXPECT_TRUE(test::WaitUntil([&] { return model->rowCount() == 1; }, 60000));
    EXPECT_EQ(model->data(model->index(0, 2), Qt::DisplayRole).toString(), "after");
}

// A list made anew (a layout rebuilt, the pane opened again) over a store
// that already holds more lines than it shows opens on the newest ones.
TEST(MessagesPane, AListMadeAnewShowsTheNewestLines)
{
    ZorvLog log;
    for (int i = 0; i < 200; ++i) log.Log("t", 1, 0, "C100", "line %d", i);
    LogMessagesCtl list(log, false);
    list.resize(400, 150);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QScrollBar* bar = list.verticalScrollBar();
    ASSERT_TRUE(test::WaitUntil([&] { return bar->maximum() > 0; }));
    EXPECT_TRUE(test::WaitUntil([&] { return bar->value() == bar->maximum(); }, 2000)) << bar->value();
    EXPECT_EQ(list.rowAt(list.viewport()->height() - 2), 199);
}

}  // namespace
}  // namespace brennot::zorvui

namespace brennot::zorvui {
namespace {

TEST(ZorvMainFrame, APaneDeletedElsewhereLeavesTheTableAndTeardownIsClean)
{
    auto frame = std::make_unique<TestFrame>();
    for (int id : {1, 2, 3}) frame->AddPane(new PlaceholderPane(id, QStringLiteral("Pane %1").arg(id)), kDockLeft);
    frame->AttachPane(frame->FindPane(3), frame->FindPane(2));
    frame->SetActivePane(frame->FindPane(2));
    delete frame->FindPane(2);
    EXPECT_EQ(frame->FindPane(2), nullptr);
    EXPECT_EQ(frame->PaneCount(), 2);
    EXPECT_EQ(frame->GetActivePane() == nullptr || frame->GetActivePane()->PaneId() != 2, true);
    // The layout lists only the living panes and reloads.
    const std::string xml = frame->SaveLayout();
    EXPECT_EQ(xml.find("paneId=\"2\""), std::string::npos);
    ASSERT_TRUE(frame->LoadLayout(xml));
    EXPECT_EQ(frame->PaneCount(), 2);
    // A later pane deleted with deleteLater goes the same way.
    frame->FindPane(3)->deleteLater();
    EXPECT_TRUE(test::WaitUntil([&] { return frame->PaneCount() == 1; }));
    // The frame goes with panes still in its table (their signals must not
    // reach the destroyed table).
    frame->show();
    frame.reset();
}

}  // namespace
}  // namespace brennot::zorvui
