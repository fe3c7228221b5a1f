/*
 * Prepares analysis results for display as a table and as a bar chart. Both take the finished
 * groups and address a summary by element position and parameter number, checking the bounds first
 * because a group's records need not match the current element list. Null results give an empty
 * table or a chart titled "No data".
 */
#include "app/frame/AnalysisViews.h"

#include <cmath>

#include "platform/CLocale.h"

namespace brennot::frame {

using platform::formatC;
using zorvui::GridCell;

// Scales, rounds halves away from zero and scales back: 2.34567 with 3 decimals goes through 2346
// to 2.346.
double RoundToDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// ---- The results table -----------------------------------------------------------------------

void ReportGrid::OnSetup()
{
    // Six widths serve five headings: the leading 10 belongs to the strip before column 0, and
    // FitColumns subtracts the same 10.
    SetUpColumns({"Parameter", "Group", "Mean", "Std Dev", "N Sessions"}, {10, 240, 100, 100, 100, 100},
                 zorvui::kGridHeadingColor);
    model_.popupMenu = true;
    model_.trimBlanks = true;
    model_.multipleSelection = false;
}

void ReportGrid::OnCellFetch(int col, int row, GridCell& cell) { MarkCurrentRow(col, row, cell); }

// Rebuilds the rows by element, then checked parameter, then group, so the groups of one parameter
// stand together: two checked parameters and three groups give six rows. Redrawing is off until
// all rows are in.
void ReportGrid::Fill(const std::vector<AnalysisGroup>* results, const AnalysisElements& elements, bool experiment,
                      bool grouped)
{
    model_.SetRedraw(false);
    model_.SetNumberRows(0);
    if (experiment) {
        // Row -1 is the heading. Without a grouping a row stands for a single session, hence
        // "Session" and "Value".
        model_.QuickSetText(1, -1, grouped ? "Group" : "Session");
        model_.QuickSetText(2, -1, grouped ? "Mean" : "Value");
    }
    if (results) {
        const std::vector<AnalysisGroup>& groups = *results;
        for (std::size_t k = 0; k < elements.elements.size(); ++k) {
            const AnalysisElement& el = elements.elements[k];
            for (int p = 0; p < el.ParameterCount(); ++p) {
                if (!el.switches[static_cast<std::size_t>(p)]) continue;
                for (const AnalysisGroup& g : groups) {
                    // A group without a record for this parameter gets no row, rather than a row
                    // of zeros.
                    if (k >= g.summaries.size() || static_cast<std::size_t>(p) >= g.summaries[k].size()) continue;
                    const ParameterSummary& s = g.summaries[k][static_cast<std::size_t>(p)];
                    const int row = model_.AppendRow();
                    model_.QuickSetText(0, row, s.name);
                    model_.QuickSetText(1, row, g.name);
                    model_.QuickSetText(2, row, formatC("%.3f", s.mean));
                    model_.QuickSetText(3, row, formatC("%.3f", s.sd));
                    model_.QuickSetText(4, row, formatC("%d", static_cast<int>(g.sessions.size())));
                    for (int c = 0; c <= 4; ++c) {
                        model_.QuickSetAlignment(c, row, zorvui::kAlignLeft);
                        model_.QuickSetBackColor(c, row, zorvui::Rgb(255, 255, 255));
                    }
                }
            }
        }
    }
    model_.SetRedraw(true);
}

// With groups, a width of 800 and a scroll bar of 20 leave 430, so the last three columns get 143
// each. Without groups, the deviation and count columns are folded to width 0. The max keeps a
// narrow window from giving negative widths.
void ReportGrid::FitColumns(int width, int scrollBar, bool experiment, bool grouped)
{
    if (!experiment || grouped) {
        model_.SetColWidth(0, 240);
        model_.SetColWidth(1, 100);
        const int rest = std::max(0, (width - 10 - 240 - 100 - scrollBar) / 3);
        for (int c = 2; c <= 4; ++c) model_.SetColWidth(c, rest);
        return;
    }
    const int third = std::max(0, (width - 10) / 3);
    for (int c = 0; c <= 2; ++c) model_.SetColWidth(c, third);
    model_.SetColWidth(3, 0);
    model_.SetColWidth(4, 0);
}

// ---- The chart -------------------------------------------------------------------------------

ChartContent MakeChartContent(const std::vector<AnalysisGroup>* results, int element, int parameter, bool experiment,
                              bool grouped)
{
    ChartContent c;
    c.xTitle = !experiment || grouped ? "Groups" : "Sessions";
    if (!results) {
        c.yTitle = "No data";
        return c;
    }
    const std::vector<AnalysisGroup>& groups = *results;
    // One unfilled bar per group comes first, so bar i belongs to group i even if its value is
    // missing.
    for (const AnalysisGroup& g : groups) c.bars.push_back({g.name, 0.0, false});
    const std::size_t n = groups.size();
    // Up to 10 groups give one legend column, 11 to 20 give two, and more give 0.
    c.legendColumns = n < 11 ? 1 : n <= 20 ? 2 : 0;
    if (element < 0 || parameter < 0) {
        c.yTitle = "No data";
        return c;
    }
    const auto e = static_cast<std::size_t>(element);
    const auto p = static_cast<std::size_t>(parameter);
    for (std::size_t i = 0; i < n; ++i) {
        const AnalysisGroup& g = groups[i];
        // The first group decides: without its record there is no title to take and the loop ends.
        // A later group without one just keeps its unfilled bar.
        if (e >= g.summaries.size() || p >= g.summaries[e].size()) {
            if (i == 0) break;  // the first group holds no such record: nothing charted
            continue;
        }
        if (i == 0) c.yTitle = g.summaries[e][p].name;
        c.bars[i].value = RoundToDecimals(g.summaries[e][p].mean, 3);
        c.bars[i].filled = true;
    }
    return c;
}

}  // namespace brennot::frame
