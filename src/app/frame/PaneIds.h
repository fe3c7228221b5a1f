#pragma once
// The pane IDs of the main frame's panes and the titles of those whose
// window classes come with later parts of the program.

#include <array>
#include <string>

namespace brennot::frame {

enum PaneId : int {
    kPaneEventStatistics = 913,
    kPaneGlobalConfig = 914,
    kPaneGlobalCombo = 915,
    kPaneExperiments = 1010,
    kPaneSessions = 1011,
    kPaneSingleTrack = 1012,
    kPaneGroupTrack = 1013,
    kPaneAnalysisChart = 1014,
    kPaneInputEvents = 1015,
    kPaneAnalysisParameters = 1016,
    kPaneReport = 1017,
    kPaneWizard = 32823,
    kPane3DProperties = 33242,
    kPane3DView = 33244,
    kPaneBehaviourDefinitions = 33249,
    kPaneVideoEdit = 33253,
    kPaneBehaviourOccurrences = 33260,
    kPaneMessages = 46063,
};

/// Per-source pane tables, index = source 0 to 7.
using SourcePaneIds = std::array<int, 8>;
inline constexpr SourcePaneIds kSourcePanes{907, 908, 934, 935, 936, 937, 938, 939};
inline constexpr SourcePaneIds kTrackingPanes{901, 902, 916, 917, 918, 919, 920, 921};
inline constexpr SourcePaneIds kScenePanes{905, 906, 928, 929, 930, 931, 932, 933};
inline constexpr SourcePaneIds kVideoPanes{903, 904, 922, 923, 924, 925, 926, 927};
inline constexpr SourcePaneIds kTrackingEventPanes{909, 910, 940, 941, 942, 943, 944, 945};
inline constexpr SourcePaneIds kZoneSequencePanes{911, 912, 1003, 1004, 1005, 1006, 1007, 1008};
inline constexpr SourcePaneIds kCombinationEventPanes{1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027};
inline constexpr SourcePaneIds kPhotometryVisualPanes{1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057};

/// The kinds of pane the factory makes.
enum class PaneKind { kUnknown, kMessages, kVideo, kOther };

struct PaneDescription {
    PaneKind kind = PaneKind::kUnknown;
    int source = -1;    // for per-source panes
    std::string title;  // for panes whose class comes later
};

/// What the factory makes for a pane ID: the fixed IDs first, then the
/// per-source tables in the order Source, Tracking, Video, Scene, Tracking
/// Events, Combination Events, Zone Sequences, Photometry Visualizations.
/// Unknown for an ID found nowhere (the layout naming it is obsolete).
PaneDescription DescribePane(int paneId);

}  // namespace brennot::frame
