/*
 * Checks the rules behind the tracker's properties as plain functions: flags and numbers go in,
 * and a visibility plan, an edit state, a colour, a text or an id comes out. No engine or widget
 * is created and the tests share no state, so they can run in any order. The rules with several
 * inputs are written as tables, where a row gives the inputs by position and the result expected
 * of them.
 */
#include <gtest/gtest.h>

#include <set>

#include "properties/TrackerItemIds.h"
#include "properties/TrackerRules.h"
#include "properties/TrackerVisibility.h"
#include "settings/SettingRecord.h"

namespace brennot::properties {
namespace {

TEST(TrackerVisibility, EachModeShowsItsCategoriesAndItems)
{
    const auto cat = [](std::uint32_t k) { return TrackerCategoryId(k); };
    // Marker and LED numbers in these names count from 1 and the arguments from 0, so marker 7 is
    // passed as 6 and LED 3 as 2.
    const zorvui::PropItemId mrk7Threshold = MarkerItemId(6, 912), mrk7Hsv = MarkerItemId(6, 914),
                             mrk1Tolerance = MarkerItemId(0, 918),
                             led3Average = TrackerId(kTrkVisualizations, 2, settings::setting::kLedInAverage.item),
                             motion = TrackerId(kTrkContour, 0, settings::setting::kMotionMeasure.item),
                             defaults = TrackerId(kTrkMarkerProperties, 0, 901),
                             bodyTrack = TrackerId(kTrkVisualizations, 0, 1002);
    // 1 shown, 0 hidden, -1 left as it was.
    struct Case {
        int mode;
        bool common;
        // Lists only the ids worth checking for that mode; the plan may hold others.
        std::vector<std::pair<zorvui::PropItemId, int>> expect;
        const char* caption;
    };
    // Modes 3 and 4 share a caption but swap items: 3 shows the defaults and the threshold, 4 the
    // HSV item and the tolerance. The common flag hides the motion item in mode 1 and the HSV item
    // in mode 4, but not the tolerance. In mode 0 the threshold is absent from the plan, which is
    // not the same as hidden.
    const Case cases[] = {
        {0, false, {{cat(1), 1}, {cat(2), 0}, {cat(4), 0}, {cat(9), 0}, {cat(10), 0}, {mrk7Threshold, -1}}, ""},
        {1,
         false,
         {{cat(1), 0}, {cat(2), 1}, {cat(3), 0}, {cat(5), 0}, {motion, 1}, {bodyTrack, 1}, {led3Average, 0}},
         "Whole Body Visualizations"},
        {1, true, {{cat(2), 1}, {motion, 0}}, "Whole Body Visualizations"},
        {2,
         false,
         {{cat(3), 1}, {cat(4), 1}, {cat(5), 1}, {cat(6), 0}, {cat(9), 0}, {led3Average, 1}, {bodyTrack, 0}},
         "LED Visualizations"},
        {3,
         false,
         {{cat(7), 1},
          {cat(8), 1},
          {cat(9), 1},
          {cat(5), 0},
          {defaults, 1},
          {mrk7Threshold, 1},
          {mrk7Hsv, 0},
          {mrk1Tolerance, 0},
          {led3Average, 0}},
         "Marker Visualizations"},
        {4, false, {{defaults, 0}, {mrk7Threshold, 0}, {mrk7Hsv, 1}, {mrk1Tolerance, 1}}, "Marker Visualizations"},
        {4, true, {{mrk7Hsv, 0}, {mrk1Tolerance, 1}}, "Marker Visualizations"},
    };
    for (const Case& c : cases) {
        // The last three inputs stay fixed, so differences between the rows come from the mode and
        // the common flag alone.
        const TrackerVisibilityPlan plan = PlanTrackerVisibility({c.mode, c.common, false, true, true});
        for (const auto& [id, shown] : c.expect)
            EXPECT_EQ(PlannedVisibility(plan, id), shown)
                << "mode " << c.mode << " common " << c.common << " id 0x" << std::hex << id;
        EXPECT_EQ(plan.visualizationsCaption, c.caption);
    }
}

TEST(TrackerVisibility, ZonesAndTheWholeTrackDecideTheirItems)
{
    const zorvui::PropItemId colorByZone = TrackerId(kTrkVisualizations, 0, settings::setting::kStaticZoneColor.item),
                             pointsToShow = TrackerId(kTrkVisualizations, 0,
                                                      settings::setting::kTrackPointsToShow.item);
    // The mode stays at 2 and the common flag off, so the last three flags alone decide. Both
    // items show with the third and fifth set, and both hide once the fourth replaces the third.
    TrackerVisibilityPlan plan = PlanTrackerVisibility({2, false, true, false, true});
    EXPECT_EQ(PlannedVisibility(plan, colorByZone), 1);
    EXPECT_EQ(PlannedVisibility(plan, pointsToShow), 1);
    plan = PlanTrackerVisibility({2, false, false, true, true});
    EXPECT_EQ(PlannedVisibility(plan, colorByZone), 0);
    EXPECT_EQ(PlannedVisibility(plan, pointsToShow), 0);
    EXPECT_EQ(PlannedVisibility(PlanTrackerVisibility({2, false, false, false, false}), pointsToShow), 0);
}

TEST(TrackerEditState, FollowsLocksRecordingsSessionsAndTheSessionMode)
{
    using S = TrackerEditState;
    struct Case {
        TrackerEditInputs in;
        S expect;
    };
    // Either of the first two flags locks, even with the fourth set. Without the third flag the
    // state is editable. With it, the fourth or the sixth leads to the sessions state, and the
    // fifth alone gives review.
    const Case cases[] = {
        {{true, false, false, true, false, false}, S::kLocked},
        {{false, true, false, true, false, false}, S::kLocked},
        {{false, false, false, false, true, false}, S::kEditable},
        {{false, false, true, true, true, false}, S::kSessions},
        {{false, false, true, false, true, false}, S::kReview},
        {{false, false, true, false, false, true}, S::kSessions},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseTrackerEditState(c.in), c.expect);
}

TEST(TrackerRules, ContourTreatmentShowsItsSliderWithItsCaption)
{
    struct Case {
        int t;
        bool show806, show807;
        const char* caption;
    };
    const Case cases[] = {{0, false, false, nullptr},
                          {1, true, false, "\t     Close Contour"},
                          {2, false, true, nullptr},
                          {3, true, false, "\t     Advanced Filter"}};
    for (const Case& c : cases) {
        const auto v = TreatmentViewOf(c.t);
        // An assertion, because the optional is dereferenced on the next lines.
        ASSERT_TRUE(v);
        EXPECT_EQ(v->show806, c.show806);
        EXPECT_EQ(v->show807, c.show807);
        // A std::string must not be built from a null pointer, so null is turned into an empty
        // text first. A null caption and an empty one therefore count as equal here.
        EXPECT_EQ(v->caption806 ? std::string(v->caption806) : "", c.caption ? std::string(c.caption) : "");
    }
    // The treatments run from 0 to 3; a number on either side gives no view instead of a default
    // one.
    EXPECT_FALSE(TreatmentViewOf(4));
    EXPECT_FALSE(TreatmentViewOf(-1));
}

TEST(TrackerRules, PureAndDefaultColours)
{
    EXPECT_EQ(PureLedColor(0), (Rgb{255, 0, 0}));
    EXPECT_EQ(PureLedColor(2), (Rgb{0, 0, 255}));
    const Rgb firstFive[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}, {255, 255, 0}};
    for (int m = 0; m < 5; ++m) EXPECT_EQ(DefaultMarkerColor(m), firstFive[m]);
    // Markers 6-12 get distinct colours of their own.
    std::set<std::tuple<int, int, int>> seen;
    for (int m = 0; m < 12; ++m) {
        const Rgb c = DefaultMarkerColor(m);
        // The set drops repeats, so twelve entries after twelve inserts show that no two markers
        // share a colour.
        seen.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_EQ(DefaultMarkerColor(5), (Rgb{0, 255, 255}));
}

TEST(TrackerRules, AnEventGuardComesBeforeADynamicZoneGuard)
{
    // The third flag is set in the first four calls, yet C935 and C936 win as soon as the second
    // is set. The first flag only picks the message within each pair. Comparing four characters
    // leaves the wording free to change.
    EXPECT_EQ(UntickRefusal(true, true, true).substr(0, 4), "C935");
    EXPECT_EQ(UntickRefusal(false, true, true).substr(0, 4), "C936");
    EXPECT_EQ(UntickRefusal(true, false, true).substr(0, 4), "C810");
    EXPECT_EQ(UntickRefusal(false, false, true).substr(0, 4), "C809");
    EXPECT_EQ(UntickRefusal(false, false, false), "");
}

TEST(TrackerRules, WithThreeSendersOnlyTheirButtonsStayEnabled)
{
    std::array<bool, 12> sending{};
    sending[1] = sending[4] = true;
    // Two senders are below the limit, so no button is disabled yet.
    auto enabled = MarkerSendButtonsEnabled(sending);
    for (bool e : enabled) EXPECT_TRUE(e);
    sending[11] = true;
    enabled = MarkerSendButtonsEnabled(sending);
    // The third sender reaches the limit. The nine idle buttons go off, while the three senders
    // keep theirs.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(enabled[i], i == 1 || i == 4 || i == 11) << i;
}

TEST(TrackerRules, HsvIntersectionTextListsSelectedIntersectingMarkers)
{
    std::array<bool, 12> selected{};
    selected[1] = selected[2] = selected[6] = true;  // markers 2, 3 and 7
    // Marker 9 intersects marker 2 but is not selected, so it has to be missing from marker 2's
    // text.
    selected[8] = false;
    // Marker 2 intersects 3, 7 and the unselected 9; 3 and 7 only 2.
    auto intersect = [](int a, int b) {
        // Symmetric, so the result does not depend on which marker the rule passes first.
        auto pair = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
        return pair(1, 2) || pair(1, 6) || pair(1, 8);
    };
    // Indices count from 0 and the text from 1: index 1 is marker 2, and its partners 2 and 6 are
    // written as #3 and #7.
    EXPECT_EQ(HsvIntersectionText(1, selected, intersect), "#3, #7");
    EXPECT_EQ(HsvIntersectionText(2, selected, intersect), "#2");
    EXPECT_EQ(HsvIntersectionText(0, selected, intersect), "");
}

TEST(TrackerRules, PaneIdsGiveTheirSourceAndUnknownIdsNone)
{
    EXPECT_EQ(TrackerPaneSource(901), 0);
    // The ids are not one run: 901 is source 0, while 916 and 921 are the source plus 914.
    EXPECT_EQ(TrackerPaneSource(916), 2);
    EXPECT_EQ(TrackerPaneSource(921), 7);
    EXPECT_FALSE(TrackerPaneSource(903));
    EXPECT_EQ(TrackerPaneTitle(2, false), "Tracking 3");
    EXPECT_EQ(TrackerPaneTitle(0, true), "Tracking");
    // The index 3 lands at bit 20 and the item number 906 fills the low bits; the leading 7 comes
    // from the group.
    EXPECT_EQ(TrackerId(kTrkMarkerColors, 3, 906), 0x70300000u | 906u);
}

TEST(TrackerRules, SizesKeepTheMinimumBelowTheMaximum)
{
    // The flag tells which side is kept. With true the minimum 300 stays and lifts the maximum
    // from 200 to 300; with false the maximum 200 stays and pulls the minimum down. Equal sizes
    // are allowed, and a pair already in order is unchanged.
    EXPECT_EQ(KeepMinBelowMax(300, 200, true).maximum, 300);
    EXPECT_EQ(KeepMinBelowMax(300, 200, false).minimum, 200);
    EXPECT_EQ(KeepMinBelowMax(10, 200, true).maximum, 200);
}

}  // namespace
}  // namespace brennot::properties
