#pragma once
// The default arrangements of the main frame's panes as data: for each
// pane, where it is docked (a side, or beside / tabbed with a pane placed
// before it). The window plays a plan back with its docking calls; tests read
// the plan without a display.

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace brennot::frame {

struct LayoutStep {
    int paneId = 0;
    /// Docking direction: 0 left, 1 right, 2 top, 3 bottom.
    int direction = 1;
    /// Docked beside this pane (0: at the side of the frame).
    int besidePane = 0;
    /// Tabbed with this pane (0: a group of its own).
    int tabWith = 0;
    /// Brought to the front of its tab group when the plan is done.
    bool front = false;
    /// Docked below a pane: the part of their column's height it gets, in
    /// percent (0: its own default height).
    int heightShare = 0;
    friend bool operator==(const LayoutStep&, const LayoutStep&) = default;
};

struct LayoutRequest {
    /// 1 cameras, 2 files, anything else no configuration.
    int videoConfig = 0;
    bool photometryMode = false;
    std::array<bool, 8> inUse{};
    /// Photometry (LED) sources among those in use.
    std::array<bool, 8> photometrySource{};
};

enum class LayoutKind { kEmpty, kOneSource, kSeveralSources, kPhotometry };

/// Which arrangement a configuration gets: no configuration or no source in
/// use the empty layout; one source its own; several the several-sources
/// layout, or the photometry one in photometry mode.
LayoutKind ChooseDefaultLayout(const LayoutRequest& request);

/// The plan of the chosen arrangement. A pane appears once; a step only
/// refers to panes of earlier steps.
std::vector<LayoutStep> DefaultLayoutPlan(const LayoutRequest& request);

/// A pane and the panes docked below it with a height share, top to
/// bottom, and the heights the window gives them as weights: the panes
/// below their shares, the top pane the rest.
struct LayoutColumn {
    std::vector<int> panes;
    std::vector<int> weights;
    friend bool operator==(const LayoutColumn&, const LayoutColumn&) = default;
};
std::vector<LayoutColumn> LayoutColumns(const std::vector<LayoutStep>& plan);

/// The raw-and-baseline and computed graph panes of a photometry source
/// (sources 1, 3 and 2: 1040/1041, 1042/1043, 1044/1045); none for others.
std::optional<std::pair<int, int>> PhotometryGraphPanes(int source);

}  // namespace brennot::frame
