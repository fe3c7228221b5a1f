#include "app/frame/DefaultLayouts.h"

#include <algorithm>

#include "app/frame/PaneIds.h"

namespace brennot::frame {

namespace {

constexpr int kLeft = 0, kRight = 1, kBottom = 3;
/// Height shares (percent of the column) of the panes docked below a video.
constexpr int kPlayerShare = 20;
constexpr int kBehaviourDefinitionsShare = 20;
constexpr int kGraphShare = 50;

std::size_t At(int source) { return static_cast<std::size_t>(source); }

class Plan {
public:
    bool Has(int pane) const
    {
        return std::any_of(steps_.begin(), steps_.end(), [pane](const LayoutStep& s) { return s.paneId == pane; });
    }
    /// Docked at a side, or beside a pane already placed; below one with
    /// `share` percent of their column's height.
    void Dock(int pane, int direction, int beside = 0, int share = 0)
    {
        if (Has(pane)) return;
        const int neighbour = Has(beside) ? beside : 0;
        steps_.push_back({pane, direction, neighbour, 0, false, neighbour && direction == kBottom ? share : 0});
    }
    /// Tabbed with a pane already placed (docked at the right without one).
    void Tab(int pane, int with)
    {
        if (Has(pane)) return;
        if (Has(with))
            steps_.push_back({pane, kRight, 0, with, false, 0});
        else
            steps_.push_back({pane, kRight, 0, 0, false, 0});
    }
    void Front(int pane)
    {
        for (LayoutStep& s : steps_)
            if (s.paneId == pane) s.front = true;
    }
    std::vector<LayoutStep> Take() { return std::move(steps_); }

private:
    std::vector<LayoutStep> steps_;
};

/// Experiments at the left with Global Config, Input Events and Global
/// Combo in its tab group.
void GlobalGroup(Plan& p)
{
    p.Dock(kPaneExperiments, kLeft);
    for (int id : {kPaneGlobalConfig, kPaneInputEvents, kPaneGlobalCombo}) p.Tab(id, kPaneExperiments);
}

/// The tab group of the event statistics: the per-source event panes, the
/// 3D properties and the analysis views. (The statistics pane is docked
/// below the settings before either gets tabs: a tabbed pane that is split
/// leaves its tab group.)
void StatisticsGroup(Plan& p, const std::vector<int>& eventPanes)
{
    for (int id : eventPanes) p.Tab(id, kPaneEventStatistics);
    for (int id : {kPane3DProperties, kPaneGroupTrack, kPaneAnalysisChart, kPaneReport, kPaneAnalysisParameters})
        p.Tab(id, kPaneEventStatistics);
}

/// Sessions and messages share the bottom strip; the messages in front.
void BottomGroup(Plan& p)
{
    p.Dock(kPaneMessages, kBottom);
    p.Tab(kPaneSessions, kPaneMessages);
}

std::vector<LayoutStep> EmptyPlan()
{
    Plan p;
    p.Dock(kPaneExperiments, kLeft);
    p.Tab(kPaneGlobalConfig, kPaneExperiments);
    p.Dock(kPaneMessages, kBottom);
    p.Front(kPaneExperiments);
    return p.Take();
}

/// One source: the experiment group at the left, the video in the middle,
/// the source's settings at the right above its events and the analysis
/// views; the file configuration adds the behaviour and video editors.
std::vector<LayoutStep> OneSourcePlan(int i, bool files)
{
    Plan p;
    GlobalGroup(p);
    if (files) p.Dock(kPaneBehaviourOccurrences, kBottom, kPaneExperiments);
    const int video = kVideoPanes[At(i)], source = kSourcePanes[At(i)];
    p.Dock(video, kRight);
    p.Dock(source, kRight, video);
    p.Dock(kPaneEventStatistics, kBottom, source);
    p.Tab(kTrackingPanes[At(i)], source);
    p.Tab(kScenePanes[At(i)], source);
    StatisticsGroup(p, {kZoneSequencePanes[At(i)], kTrackingEventPanes[At(i)], kCombinationEventPanes[At(i)]});
    if (files) {
        // The video keeps most of the height: the player needs only a strip
        // for its slider, buttons and counter.
        p.Dock(kPaneVideoEdit, kBottom, video, kPlayerShare);
        p.Dock(kPaneBehaviourDefinitions, kBottom, kPaneVideoEdit, kBehaviourDefinitionsShare);
    }
    BottomGroup(p);
    for (int id : {int{kPaneExperiments}, source, int{kPaneEventStatistics}, int{kPaneMessages}}) p.Front(id);
    return p.Take();
}

/// Several sources: their videos side by side in the middle, every
/// source's settings in one tab group at the right and its events in the
/// statistics group below; photometry adds each LED source's visualisation
/// to the settings group and its two graphs below its video. The LED
/// sources are not tracked: they have no Tracking or Zone Sequences panes.
std::vector<LayoutStep> SeveralSourcesPlan(const LayoutRequest& r, bool photometry)
{
    Plan p;
    GlobalGroup(p);
    std::vector<int> sources;
    for (int i = 0; i < 8; ++i)
        if (r.inUse[At(i)]) sources.push_back(i);
    auto led = [&](int i) { return photometry && r.photometrySource[At(i)]; };
    int previousVideo = 0;
    for (int i : sources) {
        const int video = kVideoPanes[At(i)];
        p.Dock(video, kRight, previousVideo);
        previousVideo = video;
    }
    const int first = kSourcePanes[At(sources.front())];
    p.Dock(first, kRight, previousVideo);
    p.Dock(kPaneEventStatistics, kBottom, first);
    // The row of videos and the settings first, then each LED source's
    // graphs below its own video: a pane docked beside a video with a graph
    // below it would split that column and leave the graph under both, or
    // squeezed under the videos to its right.
    for (int i : sources) {
        if (!led(i)) continue;
        if (const auto graphs = PhotometryGraphPanes(i)) {
            p.Dock(graphs->first, kBottom, kVideoPanes[At(i)], kGraphShare);
            p.Tab(graphs->second, graphs->first);
        }
    }
    std::vector<int> events;
    for (int i : sources) {
        p.Tab(kSourcePanes[At(i)], first);
        if (!led(i)) p.Tab(kTrackingPanes[At(i)], first);
        p.Tab(kScenePanes[At(i)], first);
        if (led(i)) p.Tab(kPhotometryVisualPanes[At(i)], first);
        if (!led(i)) events.push_back(kZoneSequencePanes[At(i)]);
        events.push_back(kTrackingEventPanes[At(i)]);
        events.push_back(kCombinationEventPanes[At(i)]);
    }
    StatisticsGroup(p, events);
    BottomGroup(p);
    for (int id : {int{kPaneExperiments}, first, int{kPaneEventStatistics}, int{kPaneMessages}}) p.Front(id);
    return p.Take();
}

}  // namespace

std::optional<std::pair<int, int>> PhotometryGraphPanes(int source)
{
    switch (source) {
    case 1: return std::pair{1040, 1041};
    case 3: return std::pair{1042, 1043};
    case 2: return std::pair{1044, 1045};
    default: return std::nullopt;
    }
}

std::vector<LayoutColumn> LayoutColumns(const std::vector<LayoutStep>& plan)
{
    std::vector<LayoutColumn> columns;
    auto columnOf = [&columns](int pane) -> LayoutColumn* {
        for (LayoutColumn& c : columns)
            if (std::find(c.panes.begin(), c.panes.end(), pane) != c.panes.end()) return &c;
        return nullptr;
    };
    for (const LayoutStep& s : plan) {
        if (s.heightShare <= 0 || s.direction != kBottom || !s.besidePane) continue;
        LayoutColumn* column = columnOf(s.besidePane);
        if (!column) {
            columns.push_back({{s.besidePane}, {100}});
            column = &columns.back();
        }
        column->panes.push_back(s.paneId);
        column->weights.push_back(s.heightShare);
        column->weights.front() -= s.heightShare;
    }
    // A top pane keeps a part even when the shares below it add up to all.
    for (LayoutColumn& c : columns) c.weights.front() = std::max(c.weights.front(), 10);
    return columns;
}

LayoutKind ChooseDefaultLayout(const LayoutRequest& r)
{
    // Without a configuration the frame still shows the experiment group and
    // the messages, so the user can choose one.
    if (r.videoConfig != 1 && r.videoConfig != 2) return LayoutKind::kEmpty;
    const auto n = std::count(r.inUse.begin(), r.inUse.end(), true);
    if (n <= 0) return LayoutKind::kEmpty;
    if (n == 1) return LayoutKind::kOneSource;
    return r.photometryMode ? LayoutKind::kPhotometry : LayoutKind::kSeveralSources;
}

std::vector<LayoutStep> DefaultLayoutPlan(const LayoutRequest& r)
{
    switch (ChooseDefaultLayout(r)) {
    case LayoutKind::kEmpty: return EmptyPlan();
    case LayoutKind::kOneSource: {
        const int i = static_cast<int>(std::find(r.inUse.begin(), r.inUse.end(), true) - r.inUse.begin());
        return OneSourcePlan(i, r.videoConfig == 2);
    }
    case LayoutKind::kSeveralSources: return SeveralSourcesPlan(r, false);
    case LayoutKind::kPhotometry: return SeveralSourcesPlan(r, true);
    }
    return {};
}

}  // namespace brennot::frame
