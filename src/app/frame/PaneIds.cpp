#include "app/frame/PaneIds.h"

#include <utility>

namespace brennot::frame {

PaneDescription DescribePane(int paneId)
{
    static const std::pair<int, const char*> kFixed[] = {
        {kPaneEventStatistics, "Event Statistics"},
        {kPaneGlobalConfig, "Global Config"},
        {kPaneGlobalCombo, "Global Combo"},
        {kPaneExperiments, "Experiments"},
        {kPaneSessions, "Sessions"},
        {kPaneSingleTrack, "Single Track View"},
        {kPaneGroupTrack, "Group Track View"},
        {kPaneAnalysisChart, "Analysis Chart"},
        {kPaneInputEvents, "Input Events"},
        {kPaneAnalysisParameters, "Analysis Parameters"},
        {kPaneReport, "Report"},
        {1040, "Raw and Baseline 465nm"},
        {1041, "(F - F0)/F0 465nm"},
        {1042, "Raw and Baseline 410nm"},
        {1043, "(F - F0)/F0 410nm"},
        {1044, "Raw and Baseline 560nm"},
        {1045, "(F - F0)/F0 560nm"},
        {kPaneWizard, "Wizard"},
        {kPane3DProperties, "3D Properties"},
        {kPane3DView, "3D View"},
        {kPaneBehaviourDefinitions, "Behavior Definitions"},
        {kPaneVideoEdit, "Video Edit"},
        {kPaneBehaviourOccurrences, "Behavior Occurrences"},
    };
    if (paneId == kPaneMessages) return {PaneKind::Messages, -1, "Messages"};
    for (auto [id, title] : kFixed)
        if (id == paneId) return {PaneKind::Other, -1, title};
    struct Table {
        const SourcePaneIds* ids;
        const char* title;
        PaneKind kind;
    };
    static const Table kTables[] = {
        {&kSourcePanes, "Source %d", PaneKind::Other},
        {&kTrackingPanes, "Tracking %d", PaneKind::Other},
        {&kVideoPanes, "Video %d", PaneKind::Video},
        {&kScenePanes, "Scene %d", PaneKind::Other},
        {&kTrackingEventPanes, "Tracking Events %d", PaneKind::Other},
        {&kCombinationEventPanes, "Combination Events %d", PaneKind::Other},
        {&kZoneSequencePanes, "Zone Sequences %d", PaneKind::Other},
        {&kPhotometryVisualPanes, "Photometry Visualization %d", PaneKind::Other},
    };
    for (const Table& t : kTables) {
        for (int i = 0; i < 8; ++i) {
            if ((*t.ids)[static_cast<std::size_t>(i)] != paneId) continue;
            std::string title = t.title;
            title.replace(title.find("%d"), 2, std::to_string(i + 1));
            return {t.kind, i, title};
        }
    }
    return {};
}

}  // namespace brennot::frame
