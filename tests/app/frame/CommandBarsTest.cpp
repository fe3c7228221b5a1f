#include <gtest/gtest.h>

#include <set>

#include "app/frame/CommandBars.h"
#include "app/frame/CommandTable.h"

namespace brennot::frame {
namespace {

TEST(CommandBars, ThreeBarsWithTheirCombosAndOnlyKnownCommands)
{
    const auto& bars = Toolbars();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_STREQ(bars[0].title, "File");
    EXPECT_EQ(bars[0].resourceId, 134);
    EXPECT_STREQ(bars[1].title, "Tracker");
    EXPECT_EQ(bars[1].resourceId, 156);
    EXPECT_STREQ(bars[2].title, "DVR");
    EXPECT_EQ(bars[2].resourceId, 337);
    std::set<int> seen;
    std::map<int, std::pair<int, int>> combos;  // id -> bar, width
    for (std::size_t b = 0; b < bars.size(); ++b)
        for (const ToolbarItem& item : bars[b].items) {
            EXPECT_TRUE(seen.insert(item.commandId).second) << item.commandId;
            if (item.comboWidth) {
                combos[item.commandId] = {static_cast<int>(b), item.comboWidth};
            } else {
                // Every button is a command of the table, with an icon.
                EXPECT_NE(FindCommandEntry(item.commandId), nullptr) << item.commandId;
                EXPECT_NE(IconFor(item.commandId).bitmap, 0) << item.commandId;
            }
        }
    const std::map<int, std::pair<int, int>> expected = {
        {kComboVideoSource, {0, 100}}, {kComboSessionMode, {0, 160}}, {kComboFileData, {1, 100}}};
    EXPECT_EQ(combos, expected);
}

TEST(CommandBars, IconsByBitmapAndPosition)
{
    const std::pair<int, IconRef> cases[] = {
        {32992, {282, 0}}, {33040, {282, 8}}, {32830, {282, 30}}, {46063, {271, 20}}, {903, {303, 0}},
        {1008, {318, 4}},  {1027, {318, 6}},  {945, {318, 5}},    {33049, {303, 7}},  // listed with the global views
                                                                                      // too: the per-source set comes
                                                                                      // later
        {33481, {426, 8}}, {33490, {428, 8}}, {32823, {161, 4}},  {33278, {284, 8}},  {33155, {330, 3}},
        {33189, {330, 3}}, {46012, {220, 6}}, {33016, {291, 1}},  {57665, {0, -1}},
    };
    for (const auto& [id, icon] : cases) EXPECT_EQ(IconFor(id), icon) << id;
}

TEST(CommandBars, ComboItems)
{
    EXPECT_EQ(ComboItems(kComboVideoSource), (std::vector<std::string>{"Cameras", "Files"}));
    EXPECT_EQ(ComboItems(kComboVideoSource, {2, 7, 1}), (std::vector<std::string>{"Files", "Cameras"}));
    EXPECT_EQ(ComboItems(kComboFileData), (std::vector<std::string>{"Data from AVI", "Retrack AVI"}));
    EXPECT_EQ(ComboItems(kComboSessionMode).size(), 3u);
    EXPECT_EQ(ComboItems(kComboSessionMode)[2], "Add New Sessions");
    EXPECT_TRUE(ComboItems(4711).empty());
}

}  // namespace
}  // namespace brennot::frame
