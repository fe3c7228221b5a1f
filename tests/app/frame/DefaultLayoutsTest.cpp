#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/frame/DefaultLayouts.h"
#include "app/frame/PaneIds.h"

namespace brennot::frame {
namespace {

LayoutRequest Request(int config, std::initializer_list<int> inUse, bool photometry = false,
                      std::initializer_list<int> led = {})
{
    LayoutRequest r;
    r.videoConfig = config;
    r.photometryMode = photometry;
    for (int i : inUse) r.inUse[static_cast<std::size_t>(i)] = true;
    for (int i : led) r.photometrySource[static_cast<std::size_t>(i)] = true;
    return r;
}

std::set<int> PanesOf(const std::vector<LayoutStep>& plan)
{
    std::set<int> ids;
    for (const LayoutStep& s : plan) ids.insert(s.paneId);
    return ids;
}

const LayoutStep* StepOf(const std::vector<LayoutStep>& plan, int pane)
{
    for (const LayoutStep& s : plan)
        if (s.paneId == pane) return &s;
    return nullptr;
}

TEST(DefaultLayouts, EveryPlanPlacesKnownPanesOnceAfterTheirNeighbours)
{
    const LayoutRequest requests[] = {
        Request(0, {}),
        Request(1, {}),
        Request(1, {4}),
        Request(2, {0}),
        Request(1, {0, 1, 2, 3, 4, 5, 6, 7}),
        Request(2, {1, 6}),
        Request(1, {0, 1, 2, 3}, true, {1, 2, 3}),
    };
    for (const LayoutRequest& r : requests) {
        std::set<int> placed;
        for (const LayoutStep& s : DefaultLayoutPlan(r)) {
            EXPECT_NE(DescribePane(s.paneId).kind, PaneKind::kUnknown) << s.paneId;
            EXPECT_TRUE(placed.insert(s.paneId).second) << "twice: " << s.paneId;
            EXPECT_TRUE(!s.besidePane || placed.count(s.besidePane)) << s.paneId;
            EXPECT_TRUE(!s.tabWith || placed.count(s.tabWith)) << s.paneId;
        }
        EXPECT_TRUE(placed.count(kPaneMessages));
        EXPECT_TRUE(placed.count(kPaneExperiments));
    }
}

TEST(DefaultLayouts, TheConfigurationChoosesTheArrangement)
{
    const std::pair<LayoutRequest, LayoutKind> cases[] = {
        {Request(0, {0}), LayoutKind::kEmpty},  // no configuration: the experiment group only
        {Request(1, {}), LayoutKind::kEmpty},
        {Request(2, {5}), LayoutKind::kOneSource},
        {Request(1, {0, 2}), LayoutKind::kSeveralSources},
        {Request(1, {0, 2}, true, {2}), LayoutKind::kPhotometry},
    };
    for (const auto& [request, kind] : cases) EXPECT_EQ(ChooseDefaultLayout(request), kind);
    // The empty layout: Experiments with Global Config in its tab group.
    const auto empty = DefaultLayoutPlan(Request(1, {}));
    EXPECT_EQ(PanesOf(empty), (std::set<int>{kPaneExperiments, kPaneGlobalConfig, kPaneMessages}));
    EXPECT_EQ(StepOf(empty, kPaneGlobalConfig)->tabWith, kPaneExperiments);
}

TEST(DefaultLayouts, OneSourceHasItsPanesAndTheFileConfigurationItsEditors)
{
    const auto camera = PanesOf(DefaultLayoutPlan(Request(1, {7})));
    for (int id : {939, 921, 927, 933, 945, 1008, 1027}) EXPECT_TRUE(camera.count(id)) << id;
    for (int id : {907, 903, int{kPaneVideoEdit}, int{kPaneBehaviourDefinitions}, int{kPaneBehaviourOccurrences}})
        EXPECT_FALSE(camera.count(id)) << id;
    for (int id : {kPaneGroupTrack, kPaneAnalysisChart, kPaneReport, kPaneAnalysisParameters, kPane3DProperties,
                   kPaneSessions, kPaneEventStatistics})
        EXPECT_TRUE(camera.count(id)) << id;
    const auto file = PanesOf(DefaultLayoutPlan(Request(2, {0})));
    for (int id : {kPaneVideoEdit, kPaneBehaviourDefinitions, kPaneBehaviourOccurrences})
        EXPECT_TRUE(file.count(id)) << id;
}

TEST(DefaultLayouts, SeveralSourcesShowTheirVideosSideBySide)
{
    const auto plan = DefaultLayoutPlan(Request(1, {0, 3, 5}));
    const auto panes = PanesOf(plan);
    for (int s : {0, 3, 5})
        for (const SourcePaneIds* table : {&kVideoPanes, &kSourcePanes, &kTrackingPanes, &kScenePanes,
                                           &kZoneSequencePanes, &kTrackingEventPanes, &kCombinationEventPanes})
            EXPECT_TRUE(panes.count((*table)[static_cast<std::size_t>(s)])) << s;
    EXPECT_FALSE(panes.count(kVideoPanes[1]));
    EXPECT_FALSE(panes.count(kPhotometryVisualPanes[0]));
    EXPECT_FALSE(panes.count(1040));
    // Each later video is docked beside the one before; the settings share a tab group.
    EXPECT_EQ(StepOf(plan, kVideoPanes[3])->besidePane, kVideoPanes[0]);
    EXPECT_EQ(StepOf(plan, kVideoPanes[5])->besidePane, kVideoPanes[3]);
    EXPECT_EQ(StepOf(plan, kSourcePanes[5])->tabWith, kSourcePanes[0]);
    EXPECT_EQ(StepOf(plan, kTrackingEventPanes[3])->tabWith, kPaneEventStatistics);
}

TEST(DefaultLayouts, PhotometryAddsVisualisationsAndGraphsOfTheLedSources)
{
    // Source 1 is the behaviour source; 2, 3 and 4 the 465, 560 and 410 nm ones.
    const auto plan = DefaultLayoutPlan(Request(1, {0, 1, 2, 3}, true, {1, 2, 3}));
    const auto panes = PanesOf(plan);
    for (int id : {1051, 1052, 1053, 1040, 1041, 1042, 1043, 1044, 1045}) EXPECT_TRUE(panes.count(id)) << id;
    EXPECT_FALSE(panes.count(kPhotometryVisualPanes[0]));
    // The LED sources are not tracked: no Tracking or Zone Sequences panes.
    for (int s : {1, 2, 3}) {
        EXPECT_FALSE(panes.count(kTrackingPanes[static_cast<std::size_t>(s)])) << s;
        EXPECT_FALSE(panes.count(kZoneSequencePanes[static_cast<std::size_t>(s)])) << s;
    }
    EXPECT_TRUE(panes.count(kTrackingPanes[0]));
    // The graphs of a source sit below its video, the computed one tabbed with the raw one.
    EXPECT_EQ(StepOf(plan, 1040)->besidePane, kVideoPanes[1]);
    EXPECT_EQ(StepOf(plan, 1040)->direction, 3);
    EXPECT_EQ(StepOf(plan, 1041)->tabWith, 1040);
    EXPECT_EQ(StepOf(plan, 1044)->besidePane, kVideoPanes[2]);
    // Every pane docked beside a video is placed before any graph: docked
    // beside a video with a graph below it, it would split that column and
    // squeeze the graph or share it.
    std::size_t lastBesideVideo = 0, firstGraph = plan.size();
    for (std::size_t k = 0; k < plan.size(); ++k) {
        if (plan[k].direction != 3 && DescribePane(plan[k].besidePane).kind == PaneKind::kVideo) lastBesideVideo = k;
        if (plan[k].paneId >= 1040 && plan[k].paneId <= 1045) firstGraph = std::min(firstGraph, k);
    }
    EXPECT_LT(lastBesideVideo, firstGraph);
}

TEST(DefaultLayouts, PanesBelowAVideoLeaveItMostOfItsColumn)
{
    // The file configuration's player and behaviour definitions below the video.
    const auto files = LayoutColumns(DefaultLayoutPlan(Request(2, {0})));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].panes, (std::vector<int>{kVideoPanes[0], kPaneVideoEdit, kPaneBehaviourDefinitions}));
    ASSERT_EQ(files[0].weights.size(), 3u);
    EXPECT_GT(files[0].weights[0], files[0].weights[1] + files[0].weights[2]);
    // A camera source's video has the column to itself.
    EXPECT_TRUE(LayoutColumns(DefaultLayoutPlan(Request(1, {0}))).empty());
    // Each LED source's graphs share its video's column; the behaviour
    // video has no graphs.
    const auto photometry = LayoutColumns(DefaultLayoutPlan(Request(1, {0, 1, 2, 3}, true, {1, 2, 3})));
    ASSERT_EQ(photometry.size(), 3u);
    for (const LayoutColumn& c : photometry) {
        ASSERT_EQ(c.panes.size(), 2u);
        EXPECT_NE(c.panes[0], kVideoPanes[0]);
        EXPECT_EQ(DescribePane(c.panes[0]).kind, PaneKind::kVideo);
        EXPECT_GE(c.weights[1], 30) << c.panes[1];
        EXPECT_GE(c.weights[0], c.weights[1]) << c.panes[1];
    }
    // Shares that add up to all still leave the top pane a part.
    const std::vector<LayoutStep> crowded = {{kVideoPanes[0], 1, 0, 0, false, 0},
                                             {kPaneVideoEdit, 3, kVideoPanes[0], 0, false, 70},
                                             {kPaneBehaviourDefinitions, 3, kPaneVideoEdit, 0, false, 60}};
    EXPECT_GT(LayoutColumns(crowded).at(0).weights[0], 0);
}

}  // namespace
}  // namespace brennot::frame
