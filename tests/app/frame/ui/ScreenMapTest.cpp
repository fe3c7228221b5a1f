// The screen map of the assembled program: what a tool driving it from
// outside clicks, by the names a user reads, where the user sees it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "app/frame/ui/ScreenMap.h"
#include "support/AssembledProgram.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

TEST(ScreenMap, CaptionsAreShownWithoutMnemonicsOrShortcuts)
{
    const struct {
        const char* caption;
        const char* shown;
    } cases[] = {{"&File", "File"}, {"Save\tCtrl+S", "Save"}, {"A && B", "A & B"}, {"Exit&", "Exit&"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(ShownCaption(QString::fromUtf8(c.caption)), c.shown) << c.caption;
}

const ScreenMapEntry* Find(const std::vector<ScreenMapEntry>& map, const std::string& kind, const std::string& name)
{
    for (const ScreenMapEntry& e : map)
        if (e.kind == kind && e.name == name) return &e;
    return nullptr;
}

std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ScreenMap, NamesWhatTheUserSeesWhereItIsAndAnswersTheSignal)
{
    test::TempDir dir;
    test::AssembledProgram program(test::UserOptions(dir.path()));
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    MainWindow& window = program.Window();
    // The tool bars come with the first layout, on the event loop.
    std::vector<ScreenMapEntry> map;
    EXPECT_TRUE(test::WaitUntil([&] {
        map = CollectScreenMap();
        return Find(map, "tool", "Record") != nullptr;
    }));
    const ScreenMapEntry* main = Find(map, "window", "Brennot");
    ASSERT_NE(main, nullptr);
    const QRect screen(main->x, main->y, main->width, main->height);
    for (const ScreenMapEntry& e : map)
        EXPECT_TRUE(screen.contains(QRect(e.x, e.y, e.width, e.height))) << e.kind << " " << e.name;
    // The menu bar by its captions, a docked pane, its property rows and a
    // tool bar command; a pane behind a tab is not on the screen.
    const std::pair<const char*, const char*> shown[] = {
        {"menu", "File"}, {"pane", "Source 1"}, {"tab", "Tracking 1"}, {"row", "Source 1 > Gain"}, {"tool", "Record"}};
    for (const auto& [kind, name] : shown) EXPECT_NE(Find(map, kind, name), nullptr) << kind << " " << name;
    EXPECT_EQ(Find(map, "pane", "Tracking 1"), nullptr);
    const ScreenMapEntry* record = Find(map, "tool", "Record");
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->enabled);  // no experiment yet

    // An open menu's items come first, at the menu's place.
    QMenu* file = window.menuBar()->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    file->popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(test::WaitUntil([&] { return file->isVisible(); }));
    map = CollectScreenMap();
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(map.front().kind, "item");
    const ScreenMapEntry* exit = Find(map, "item", "Exit");
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(QRect(file->mapToGlobal(QPoint(0, 0)), file->size()).contains(QPoint(exit->x, exit->y)));
    file->close();

    // The file is there once the signal is taken, and written anew at each.
    const std::filesystem::path out = dir.path() / "map.txt";
    InstallScreenMap(window, out);
    ASSERT_TRUE(std::filesystem::exists(out));
    EXPECT_NE(ReadText(out).find("menu\tFile\t"), std::string::npos);
    std::filesystem::remove(out);
    std::raise(SIGUSR1);
    ASSERT_TRUE(test::WaitUntil([&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(ReadText(out), ScreenMapText(CollectScreenMap()));
}

}  // namespace
}  // namespace brennot::frame
