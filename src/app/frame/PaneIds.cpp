/*
 * Turns a pane ID into a kind, a source index and a title by linear search through constant
 * tables. Panes that exist once carry a ready title, while per-source panes get theirs from a
 * pattern and their position in an eight-entry table. The first match wins, and an ID that matches
 * nothing yields the default PaneDescription.
 */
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
    // Tested apart from kFixed because a match there is returned as kOther.
    if (paneId == kPaneMessages) return {PaneKind::kMessages, -1, "Messages"};
    for (auto [id, title] : kFixed)
        if (id == paneId) return {PaneKind::kOther, -1, title};
    struct Table {
        const SourcePaneIds* ids;
        const char* title;
        PaneKind kind;
    };
    static const Table kTables[] = {
        {&kSourcePanes, "Source %d", PaneKind::kOther},
        {&kTrackingPanes, "Tracking %d", PaneKind::kOther},
        {&kVideoPanes, "Video %d", PaneKind::kVideo},
        {&kScenePanes, "Scene %d", PaneKind::kOther},
        {&kTrackingEventPanes, "Tracking Events %d", PaneKind::kOther},
        {&kCombinationEventPanes, "Combination Events %d", PaneKind::kOther},
        {&kZoneSequencePanes, "Zone Sequences %d", PaneKind::kOther},
        {&kPhotometryVisualPanes, "Photometry Visualization %d", PaneKind::kOther},
    };
    for (const Table& t : kTables) {
        for (int i = 0; i < 8; ++i) {
            // The position in the table is the source, but titles count from 1: ID 934 is entry 2
            // of kSourcePanes and gives source 2 with "Source 3".
            if ((*t.ids)[static_cast<std::size_t>(i)] != paneId) continue;
            std::string title = t.title;
            // Each pattern in kTables must contain %d, since replace throws std::out_of_range when
            // find returns npos.
            title.replace(title.find("%d"), 2, std::to_string(i + 1));
            return {t.kind, i, title};
        }
    }
    return {};
}

}  // namespace brennot::frame
