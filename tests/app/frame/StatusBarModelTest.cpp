#include <gtest/gtest.h>

#include <tuple>

#include "app/frame/StatusBarModel.h"

namespace brennot::frame {
namespace {

TEST(StatusBarModel, PanesInOrderWithTheirFirstTexts)
{
    const auto panes = StatusPanes(752, 480, 8);
    ASSERT_EQ(panes.size(), 14u);
    const int ids[] = {50145, 50146, 50147, 50149, 50150, 0, 50158, 50151, 50159, 50152, 50153, 50154, 50157, 50156};
    for (std::size_t i = 0; i < panes.size(); ++i) EXPECT_EQ(panes[i].id, ids[i]) << i;
    EXPECT_EQ(panes[12].firstText, " 752x480 ");
    EXPECT_EQ(panes[7].firstText, "FDM: ");
    EXPECT_EQ(panes[7].measureText.size(), 5u + 8u * 7u);
    // DVR status, the progress pane and the queue read-out start hidden.
    for (int hidden : {3, 4, 8}) EXPECT_FALSE(panes[static_cast<std::size_t>(hidden)].visible) << hidden;
    EXPECT_TRUE(panes[9].visible);
}

TEST(StatusBarModel, WidthRules)
{
    std::map<int, int> w;
    for (int id : {50145, 50146, 50147, 50149, 50151, 50152, 50153, 50154, 50157, 50156, 50159}) w[id] = 10;
    const std::tuple<bool, bool, bool, int> cases[] = {
        {false, false, false, 1000 - 90 - 53},  // normal, not armed
        {false, true, false, 1000 - 90 - 53},   // normal, armed (DVR status for frame drops)
        {true, true, false, 1000 - 70 - 41},    // shrunk, armed
        {true, false, false, 1000 - 60 - 41},   // shrunk
        {true, false, true, 1000 - 60 - 191},   // shrunk, every source recording
    };
    for (auto [shrunk, armed, all, width] : cases)
        EXPECT_EQ(RecordingStatusWidth(1000, w, shrunk, armed, all), width) << shrunk << armed << all;
    EXPECT_EQ(ProgressPaneWidth(1000, w), 1000 - 100 - 58);
    EXPECT_LT(ProgressPaneWidth(50, w), 0);  // shown with no width
}

TEST(StatusBarModel, PanesThatDoNotFitGiveWayWidestFirst)
{
    // IDs: a long message, two read-outs, a short one.
    const std::map<int, int> wanted{{1, 600}, {2, 150}, {3, 100}, {4, 60}};
    const std::tuple<int, std::map<int, int>> cases[] = {
        {1000, wanted},                                  // all fit
        {910, wanted},                                   // exactly
        {700, {{1, 390}, {2, 150}, {3, 100}, {4, 60}}},  // the long text gives way alone
        {400, {{1, 120}, {2, 120}, {3, 100}, {4, 60}}},  // then the next widest with it
        {100, {{1, 25}, {2, 25}, {3, 25}, {4, 25}}},     // all share what is left
        {-20, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},         // no room at all
    };
    for (const auto& [room, fitted] : cases) {
        EXPECT_EQ(FitPaneWidths(wanted, room), fitted) << room;
        int sum = 0;
        for (const auto& [id, w] : FitPaneWidths(wanted, room)) sum += w;
        EXPECT_LE(sum, std::max(room, 0)) << room;
    }
}

TEST(StatusBarModel, ProgressGeometry)
{
    const std::tuple<int, int, int> cases[] = {{50, 101, 50}, {0, 101, 0}, {100, 101, 101},
                                               {150, 80, 80}, {-5, 80, 0}, {33, 0, 0}};
    for (auto [percent, width, fill] : cases) EXPECT_EQ(ProgressFill(percent, width), fill) << percent << " " << width;
    // The pane (10, 2)-(112, 22): background a pixel in, bar 101 wide.
    const PaneRect pane{10, 2, 112, 22};
    const ProgressPaneGeometry g = ProgressGeometry(pane, 50, true);
    EXPECT_EQ(g.background, (PaneRect{11, 3, 111, 21}));
    EXPECT_EQ(g.bar, (PaneRect{10, 2, 111, 21}));
    EXPECT_EQ(g.filled, (PaneRect{10, 2, 60, 21}));
    EXPECT_FALSE(ProgressGeometry(pane, 50, false).showBar);
    EXPECT_EQ(CentredTextTop(pane, 13), 2 + 3);
}

}  // namespace
}  // namespace brennot::frame
