/*
 * Checks the rules behind the 3D settings through plain function calls. The tolerance and offline
 * rules are judged by what they return, while the pairwise rule also writes back through its first
 * argument, so one call affects the next. The connection checks share one list that grows and
 * shrinks as the test runs, and hold only in this order.
 */
#include <gtest/gtest.h>

#include "threed/Settings3DRules.h"

namespace brennot::threed {
namespace {

TEST(Settings3DRules, ToleranceRangeFollowsTheSquareSize)
{
    struct Case {
        double square, tolerance;
        int maximum;
        double kept;
    };
    // The maximum does not simply grow with the square: 100.0 gets 15 although 50.63 gets 40. A
    // tolerance above the maximum is cut to it (60 becomes 40), and one below is kept (5 stays 5).
    const Case cases[] = {
        {101.63, 60, 80, 60}, {50.63, 60, 40, 40}, {24.88, 60, 15, 15},
        {100.0, 60, 15, 15},  {40.0, 20, 15, 15},  {24.88, 5, 15, 5},
    };
    for (const Case& c : cases) {
        const ToleranceRange r = ToleranceRangeFor(c.square, c.tolerance);
        EXPECT_EQ(r.maximum, c.maximum) << c.square;
        EXPECT_DOUBLE_EQ(r.tolerance, c.kept) << c.square;
    }
}

TEST(Settings3DRules, SideBForcesPairwiseOffAndLocksIt)
{
    bool pairwise = true;
    PairwiseItems items = PairwiseItemsFor(pairwise, true, true);
    EXPECT_FALSE(pairwise);
    EXPECT_FALSE(items.checked);
    EXPECT_FALSE(items.editable);
    EXPECT_TRUE(items.toleranceShown);
    EXPECT_FALSE(items.pairwiseToleranceShown);
    // The call above cleared the flag through its reference, so it must be set again before the
    // unlocked case.
    pairwise = true;
    items = PairwiseItemsFor(pairwise, true, false);
    EXPECT_TRUE(items.editable);
    EXPECT_TRUE(items.pairwiseToleranceShown);
    EXPECT_FALSE(items.toleranceShown);
    // Without pairwise results the option stays read-only.
    EXPECT_FALSE(PairwiseItemsFor(pairwise, false, false).editable);
}

TEST(Settings3DRules, OfflineStartGivesTheFirstRefusalInOrder)
{
    EXPECT_STREQ(OfflineRefusalText(CheckOfflineStart(false, false, false)),
                 "Not all active video sources have files opened. Cannot start reconstruction.");
    EXPECT_STREQ(OfflineRefusalText(CheckOfflineStart(true, false, false)),
                 "Calibration data are not available. Cannot start reconstruction.");
    EXPECT_STREQ(OfflineRefusalText(CheckOfflineStart(true, true, false)),
                 "Not all tracking data are available. Cannot start reconstruction.");
    EXPECT_EQ(CheckOfflineStart(true, true, true), OfflineRefusal::kNone);
}

TEST(Settings3DRules, ConnectionsAreNamedByCountAndRenamedUniquely)
{
    CMrkConnect c;
    for (int i = 0; i < 3; ++i) AddNamedConnection(c);
    EXPECT_EQ(c.GetName(2), "3D Connection 3");
    c.RemoveConnection(0);
    // Ids stay; the new name counts connections, so it repeats one.
    EXPECT_EQ(c.GetId(0), 1);
    // Ids 1 and 2 remain, so the new connection is the third by count but takes id 3, not the
    // freed 0.
    const int k = AddNamedConnection(c);
    EXPECT_EQ(c.GetId(k), 3);
    EXPECT_EQ(c.GetName(k), "3D Connection 3");
    EXPECT_EQ(ConnectionNameRefusal(c, 0, "3D Connection 3"), "Connection name must be unique.");
    EXPECT_EQ(ConnectionNameRefusal(c, 0, ""), "Connection name can not be blank.");
    EXPECT_EQ(ConnectionNameRefusal(c, 0, "3D Connection 2"), "");  // its own name
    // Entries run two ahead of markers: entry 1 means no marker (-1), entry 2 is marker 0 and
    // entry 13 is marker 11.
    EXPECT_EQ(MarkerOfEntry(1), -1);
    EXPECT_EQ(MarkerOfEntry(13), 11);
    EXPECT_EQ(EntryOfMarker(-1), 1);
    EXPECT_EQ(EntryOfMarker(0), 2);
}

}  // namespace
}  // namespace brennot::threed
