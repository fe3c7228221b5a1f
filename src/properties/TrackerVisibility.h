#pragma once
// Which categories and items of the tracker window a tracking mode shows:
// the table of the window's modes as data, and the plan it makes for one
// mode. Pure functions; the window applies the plan to its grid.

#include <string>
#include <utility>
#include <vector>

#include "properties/TrackerItemIds.h"

namespace brennot::properties {

struct TrackerVisibilityInputs {
    int mode = 0;  ///< 0 none, 1 contour, 2 LEDs, 3 markers, 4 markers with tolerances
    bool commonSettings = false;
    bool arenaHasZones = false;
    bool wholeTrackShown = true;
    bool hasEngine = true;
};

struct TrackerVisibilityPlan {
    /// Applied in order: the reset first, then the mode's table rows.
    std::vector<std::pair<zorvui::PropItemId, bool /*shown*/>> items;
    /// The caption of "Visualizations" (empty: keep it).
    std::string visualizationsCaption;
    /// The description of item 1014 (empty: keep it).
    std::string averagedCentreDescription;
    /// Item 1011's check box is shown (only in mode 1); unset in mode 0.
    int trackingWindowCheckShown = -1;
};

TrackerVisibilityPlan PlanTrackerVisibility(const TrackerVisibilityInputs& in);

/// Whether `plan` ends with `id` shown (true), hidden (false) or leaves it (-1).
int PlannedVisibility(const TrackerVisibilityPlan& plan, zorvui::PropItemId id);

}  // namespace brennot::properties
