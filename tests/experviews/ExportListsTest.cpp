/*
 * Checks the two lists behind an export choice, the items offered and the items chosen from them.
 * Adding copies an item over and marks it taken among those offered, removing clears that mark,
 * and moving reorders the chosen items. Export is possible while something is chosen.
 */
#include <gtest/gtest.h>

#include "experviews/ExportLists.h"

namespace brennot::experviews {
namespace {

std::vector<ExtractItem> Offered()
{
    std::vector<ExtractItem> items;
    for (const char* label : {"Timestamp", "Frame Number", "LED 1 Coords", "LED 2 Coords"}) {
        ExtractItem it;
        it.label = label;
        items.push_back(it);
    }
    return items;
}

std::string Labels(const std::vector<ExtractItem>& items)
{
    std::string out;
    for (const auto& it : items) out += (out.empty() ? "" : "|") + it.label;
    return out;
}

TEST(ExportLists, AnItemIsChosenOnceAndStaysTakenUntilItLeaves)
{
    ExportLists lists;
    lists.SetAvailable(Offered());
    EXPECT_FALSE(lists.CanExport());
    EXPECT_EQ(lists.Add({2}, -1), 1);
    // The same item again, alone or among others, adds nothing of it.
    EXPECT_EQ(lists.Add({2}, -1), 0);
    // Item 2 is already chosen, so two of the three are added, both ahead of it because the
    // position is 0.
    EXPECT_EQ(lists.Add({3, 2, 0}, 0), 2);
    EXPECT_EQ(Labels(lists.Chosen()), "Timestamp|LED 2 Coords|LED 1 Coords");
    EXPECT_TRUE(lists.Available()[2].taken);
    EXPECT_FALSE(lists.Available()[1].taken);
    EXPECT_FALSE(lists.Chosen()[0].taken);

    // These are rows of the chosen list, not of the offered one: 0 is Timestamp and 2 is LED 1
    // Coords.
    lists.Remove({2, 0});
    EXPECT_EQ(Labels(lists.Chosen()), "LED 2 Coords");
    EXPECT_FALSE(lists.Available()[0].taken);
    EXPECT_FALSE(lists.Available()[2].taken);
    EXPECT_TRUE(lists.Available()[3].taken);
    lists.Remove({0});
    EXPECT_FALSE(lists.CanExport());
}

TEST(ExportLists, ChosenRowsMoveToTheDropPosition)
{
    struct Case {
        std::vector<int> rows;
        int at;
        const char* order;
    };
    // The drop position counts rows before the move: row 0 dropped at 3 lands before LED 2 Coords
    // and ends up third. A position of -1 means the end, and moved rows keep their order.
    const Case cases[] = {
        {{0}, 3, "Frame Number|LED 1 Coords|Timestamp|LED 2 Coords"},
        {{3}, 0, "LED 2 Coords|Timestamp|Frame Number|LED 1 Coords"},
        {{0, 2}, -1, "Frame Number|LED 2 Coords|Timestamp|LED 1 Coords"},
        {{1, 2}, 1, "Timestamp|Frame Number|LED 1 Coords|LED 2 Coords"},
    };
    for (const Case& c : cases) {
        ExportLists lists;
        lists.SetAvailable(Offered());
        lists.Add({0, 1, 2, 3}, -1);
        lists.Move(c.rows, c.at);
        EXPECT_EQ(Labels(lists.Chosen()), c.order) << c.at;
    }
}

}  // namespace
}  // namespace brennot::experviews
