#pragma once
// The contents of the analysis views without their widgets: the results
// table (a grid of the groups' statistics) and what the chart shows (one
// bar per group of the selected parameter's means, its titles and legend).
//
// Threading: user-interface thread only.

#include <string>
#include <vector>

#include "experiments/SessionResults.h"
#include "zorvui/GridModel.h"

namespace brennot::frame {

/// The results table: per element, per switched-on parameter, per group
/// with results, its unit title, group, mean, deviation and sessions.
class ReportGrid : public zorvui::GridCtrl {
public:
    void OnSetup() override;
    void OnCellFetch(int col, int row, zorvui::GridCell& cell) override;
    bool OnCanSizeRow(int) override { return false; }
    /// Rows from the groups (none without results), headings by the grouping.
    void Fill(const std::vector<AnalysisGroup>* groups, const AnalysisElements& elements, bool experiment,
              bool grouped);
    /// Column widths for a view `width` pixels wide.
    void FitColumns(int width, int scrollBar, bool experiment, bool grouped);
};

/// What the chart shows.
struct ChartContent {
    struct Bar {
        std::string group;
        double value = 0.0;
        bool filled = false;  ///< the bar has its point
    };
    std::vector<Bar> bars;  ///< one series per group, in group order
    std::string xTitle;     ///< "Groups" or "Sessions"
    std::string yTitle;     ///< the unit title, or "No data"
    int legendColumns = 1;  ///< 0: no legend
};

/// The chart of (element, parameter) over the groups (none without results).
ChartContent MakeChartContent(const std::vector<AnalysisGroup>* groups, int element, int parameter, bool experiment,
                              bool grouped);

/// A value rounded to `decimals` places (half away from zero).
double RoundToDecimals(double value, int decimals);

}  // namespace brennot::frame
