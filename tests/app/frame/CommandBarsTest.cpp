/*
 * Checks the static tables behind the toolbars and menus: which commands sit on which bar, which
 * icon each has, which entries a mode hides and what the combos list. The toolbar tests walk
 * Toolbars() and look up each item in the command and icon tables, so a button added to a bar
 * without a table entry or a picture fails here. The filter tests call plain functions of
 * position, id and mode, with no window and no shared state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/frame/CommandBars.h"
#include "app/frame/CommandTable.h"

namespace brennot::frame {
namespace {

// Bars are compared by index, so their order is part of what is checked, along with title and
// resource id.
TEST(CommandBars, FourBarsWithTheirCombosAndOnlyKnownCommands)
{
    const auto& bars = Toolbars();
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_STREQ(bars[0].title, "File");
    EXPECT_EQ(bars[0].resourceId, 134);
    EXPECT_STREQ(bars[1].title, "Tracker");
    EXPECT_EQ(bars[1].resourceId, 156);
    EXPECT_STREQ(bars[2].title, "DVR");
    EXPECT_EQ(bars[2].resourceId, 337);
    EXPECT_STREQ(bars[3].title, "View");
    EXPECT_EQ(bars[3].resourceId, 323);
    // The View bar carries every global pane the View menu may leave out.
    for (const CommandEntry& c : Commands()) {
        // Skips the entries the View menu shows outside photometry mode; the rest must be found on
        // the View bar, or they could be reached from neither there nor the menu.
        if (c.menu != MenuGroup::kView || ViewGlobalEntryShown(c.id, false)) continue;
        EXPECT_TRUE(std::any_of(bars[3].items.begin(), bars[3].items.end(), [&c](const ToolbarItem& item) {
            return item.commandId == c.id;
        })) << c.id;
    }
    // One set serves all four bars: insert() reports false for an id already seen, so a command
    // placed on two bars fails too.
    std::set<int> seen;
    std::map<int, std::pair<int, int>> combos;  // id -> bar, width
    for (std::size_t b = 0; b < bars.size(); ++b)
        for (const ToolbarItem& item : bars[b].items) {
            EXPECT_TRUE(seen.insert(item.commandId).second) << item.commandId;
            // A nonzero width marks a combo. It is collected for the comparison below and skips
            // the button checks.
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
    // Comparing whole maps catches a missing combo, an extra one, a changed width and a move to
    // another bar.
    EXPECT_EQ(combos, expected);
}

TEST(CommandBars, EveryToolbarButtonHasAPictureOfItsOwn)
{
    std::vector<std::pair<int, IconLook>> looks;
    for (const ToolbarSpec& bar : Toolbars())
        for (const ToolbarItem& item : bar.items) {
            if (item.comboWidth) continue;
            const IconLook look = IconLookOf(item.commandId);
            EXPECT_NE(look.glyph, IconGlyph::kNone) << item.commandId;
            // Each look is compared with those of all earlier buttons, across bars, so every pair
            // is compared once.
            for (const auto& [other, earlier] : looks)
                EXPECT_FALSE(look == earlier) << item.commandId << " looks like " << other;
            // Added after the comparison, or the button would be found equal to itself.
            looks.emplace_back(item.commandId, look);
        }
}

TEST(CommandBars, IconsByBitmapAndPosition)
{
    const std::pair<int, IconRef> cases[] = {
        {32992, {282, 0}},
        {33040, {282, 8}},
        {32830, {282, 30}},
        {46063, {271, 20}},
        {903, {303, 0}},
        {1008, {318, 4}},
        {1027, {318, 6}},
        {945, {318, 5}},
        {33049, {303, 7}},  // listed with the global views
                            // too: the per-source set comes
                            // later
        {33481, {426, 8}},
        {33490, {428, 8}},
        {32823, {161, 4}},
        {33278, {284, 8}},
        {33155, {330, 3}},
        {33189, {330, 3}},
        {46012, {220, 6}},
        {33016, {291, 1}},
        {57665, {0, -1}},
    };
    for (const auto& [id, icon] : cases) EXPECT_EQ(IconFor(id), icon) << id;
    // Each bitmap goes with its second resource.
    const std::pair<int, int> seconds[] = {{282, 281}, {271, 270}, {303, 302}, {312, 310}, {314, 313}, {318, 317},
                                           {424, 423}, {428, 262}, {161, 229}, {330, 327}, {291, 290}, {999, 0}};
    // The last pair, 999, stands for a bitmap without a second resource, which gives 0.
    for (const auto& [bitmap, second] : seconds) EXPECT_EQ(IconSecondResource(bitmap), second) << bitmap;
}

TEST(CommandBars, MenuFilters)
{
    // View: the source popups outside photometry mode, the LED and
    // behavioural ones in it; of the global entries only the experiment
    // views outside photometry mode.
    for (int position = 0; position < 12; ++position) {
        // The two modes split the twelve positions without overlap: 0 to 7 outside photometry
        // mode, 8 to 11 in it.
        EXPECT_EQ(ViewPopupShown(position, false), position < 8) << position;
        EXPECT_EQ(ViewPopupShown(position, true), position >= 8) << position;
    }
    for (const CommandEntry& c : Commands()) {
        if (c.menu != MenuGroup::kView) continue;
        EXPECT_TRUE(ViewGlobalEntryShown(c.id, true)) << c.id;
        EXPECT_EQ(ViewGlobalEntryShown(c.id, false), c.id == 1010 || c.id == 1011 || c.id == 1016) << c.id;
    }
    // DVR source popups: all eight cameras, none in photometry mode, the
    // files within the count, none without a configuration.
    struct Case {
        int config, count;
        bool photometry;
        int shown;
    };
    for (const Case& c :
         {Case{1, 8, false, 8}, Case{1, 8, true, 0}, Case{2, 3, false, 3}, Case{2, 3, true, 3}, Case{0, 8, false, 0}}) {
        int shown = 0;
        // Each true adds 1, so shown is the number of popups over the eight sources. For {2, 3,
        // false} sources 0, 1 and 2 count, giving 3.
        for (int source = 0; source < 8; ++source)
            shown += DvrSourcePopupShown(source, c.config, c.count, c.photometry);
        EXPECT_EQ(shown, c.shown) << c.config << " " << c.count << " " << c.photometry;
    }
}

TEST(CommandBars, ComboItems)
{
    EXPECT_EQ(ComboItems(kComboVideoSource), (std::vector<std::string>{"Cameras", "Files"}));
    // The list picks items by number from 1 and sets their order: 2 gives "Files", 7 is out of
    // range and dropped, 1 gives "Cameras".
    EXPECT_EQ(ComboItems(kComboVideoSource, {2, 7, 1}), (std::vector<std::string>{"Files", "Cameras"}));
    EXPECT_EQ(ComboItems(kComboFileData), (std::vector<std::string>{"Data from AVI", "Retrack AVI"}));
    EXPECT_EQ(ComboItems(kComboSessionMode).size(), 3u);
    EXPECT_EQ(ComboItems(kComboSessionMode)[2], "Add New Sessions");
    // An id that is no combo gives an empty list, not an error.
    EXPECT_TRUE(ComboItems(4711).empty());
}

}  // namespace
}  // namespace brennot::frame
