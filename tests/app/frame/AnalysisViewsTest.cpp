/*
 * Checks what the analysis views show and allow by reading back plain data: chart content, grid
 * cells and widths, form results and command states. Groups supplies the chart and the grid with
 * means that depend on the group number, so an expected bar or cell can be traced to its source.
 * The interval form and the toolbar rule are tested on their own inputs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "app/frame/AnalysisParameters.h"
#include "app/frame/AnalysisViews.h"

namespace brennot::frame {
namespace {

// Groups "G0".. with the global element's three summaries (mean 10 + g)
// and one zone element's five.
std::vector<AnalysisGroup> Groups(int n)
{
    std::vector<AnalysisGroup> groups;
    for (int g = 0; g < n; ++g) {
        AnalysisGroup group;
        group.name = "G" + std::to_string(g);
        group.sessions = {g, g + 100};
        // Index 0 is the global element and index 1 the zone. The chart's element number indexes
        // this list, so element 2 does not exist in these groups.
        group.summaries.resize(2);
        // The mean tells group and parameter apart: group 1, parameter 2 has 10 + 1 + 0.2 = 11.2,
        // the "11.200" expected in the grid.
        for (int p = 0; p < 3; ++p)
            group.summaries[0].push_back({10.0 + g + p / 10.0, 0.5, 2, "", "Global " + std::to_string(p)});
        // The zone's mean depends on the group alone, so only the title shows which parameter was
        // taken.
        for (int p = 0; p < 5; ++p)
            group.summaries[1].push_back({1.23456 + g, 0.25, 2, "", "Zone " + std::to_string(p)});
        groups.push_back(group);
    }
    return groups;
}

TEST(AnalysisChart, BarsTitlesAndLegendFollowTheSelectionAndTheGroups)
{
    const std::vector<AnalysisGroup> three = Groups(3);
    // The last two flags choose the x title: true with false gives "Sessions", while both true or
    // both false give "Groups".
    ChartContent c = MakeChartContent(&three, 1, 0, true, true);
    EXPECT_EQ(c.xTitle, "Groups");
    EXPECT_EQ(c.yTitle, "Zone 0");
    ASSERT_EQ(c.bars.size(), 3u);
    EXPECT_EQ(c.bars[2].group, "G2");
    // Group 2 has 1.23456 + 2 = 3.23456.
    EXPECT_DOUBLE_EQ(c.bars[2].value, 3.235);  // rounded to 3 decimals
    EXPECT_TRUE(c.bars[2].filled);

    // Nothing selected, or an element the groups do not hold: no bars filled.
    struct Case {
        int element, parameter;
        const char* yTitle;
    };
    // An index of -1 means no selection and gives "No data". An element past the end of the list
    // gives an empty title instead.
    for (const Case k : {Case{-1, 0, "No data"}, Case{0, -1, "No data"}, Case{2, 0, ""}}) {
        c = MakeChartContent(&three, k.element, k.parameter, true, false);
        EXPECT_EQ(c.xTitle, "Sessions");
        EXPECT_EQ(c.yTitle, k.yTitle) << k.element;
        for (const ChartContent::Bar& b : c.bars) EXPECT_FALSE(b.filled) << k.element;
    }
    EXPECT_EQ(MakeChartContent(nullptr, 0, 0, false, false).yTitle, "No data");
    EXPECT_EQ(MakeChartContent(nullptr, 0, 0, false, false).xTitle, "Groups");

    // The legend: one column below 11 groups, two up to 20, none from 21.
    for (const auto& [n, columns] : {std::pair{10, 1}, {11, 2}, {15, 2}, {20, 2}, {21, 0}, {25, 0}}) {
        const std::vector<AnalysisGroup> g = Groups(n);
        EXPECT_EQ(MakeChartContent(&g, 0, 0, true, true).legendColumns, columns) << n;
    }
}

TEST(ReportGrid, RowsRunElementParameterGroupAndTheColumnsFollowTheGrouping)
{
    ReportGrid grid;
    grid.Create();
    zorvui::GridModel& m = grid.Model();
    AnalysisElements elements;
    // The global element is already there, so the zone becomes elements[1].
    elements.AddZoneElement(0);
    // The global element has three summaries, so the last two switches add no rows although they
    // are on. Parameters 0 and 2 remain.
    elements.elements[0].switches = {true, false, true, true, true};      // no track length
    elements.elements[1].switches = {false, false, false, false, false};  // nothing of the zone
    std::vector<AnalysisGroup> groups = Groups(2);
    // Having no summaries, this group adds no row, and the count stays at 2 parameters x 2 groups
    // = 4.
    groups.push_back(AnalysisGroup{"empty", {}, {}, {}});  // a group without statistics
    grid.Fill(&groups, elements, true, true);
    ASSERT_EQ(m.GetNumberRows(), 4);
    // The group changes fastest: both groups of parameter 0 come before those of parameter 2.
    const char* expected[4][5] = {{"Global 0", "G0", "10.000", "0.500", "2"},
                                  {"Global 0", "G1", "11.000", "0.500", "2"},
                                  {"Global 2", "G0", "10.200", "0.500", "2"},
                                  {"Global 2", "G1", "11.200", "0.500", "2"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(m.QuickGetText(c, r), expected[r][c]) << r << " " << c;
    // Row -1 addresses the column labels.
    EXPECT_EQ(m.QuickGetText(1, -1), "Group");
    EXPECT_EQ(m.QuickGetText(2, -1), "Mean");

    grid.FitColumns(600, 16, true, true);
    EXPECT_EQ(m.GetColWidth(0), 240);
    // The width left after the fixed parts is shared by three columns: 234 / 3 = 78.
    EXPECT_EQ(m.GetColWidth(2), (600 - 10 - 240 - 100 - 16) / 3);
    // Without grouping: "Session" and "Value", three equal columns, no deviation or count.
    grid.Fill(&groups, elements, true, false);
    grid.FitColumns(610, 16, true, false);
    EXPECT_EQ(m.QuickGetText(1, -1), "Session");
    EXPECT_EQ(m.QuickGetText(2, -1), "Value");
    // Here only the margin of 10 is taken off, not the 16 passed in: (610 - 10) / 3 = 200.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.GetColWidth(c), 200) << c;
    EXPECT_EQ(m.GetColWidth(3), 0);
    EXPECT_EQ(m.GetColWidth(4), 0);
    // A null group list must also remove the rows of the fill before.
    grid.Fill(nullptr, elements, false, false);
    EXPECT_EQ(m.GetNumberRows(), 0);
}

TEST(AnalysisInterval, StartMustLieBeforeTheEndOnlyInIntervalModeAndFieldsStopAtTheirLimits)
{
    AnalysisIntervalForm f;
    f.wholeSession = false;
    // Start and end are both 10 s: equal times are refused too, and one second more at the end is
    // enough to pass.
    f.startSeconds = f.endSeconds = 10;
    f.endMinutes = 0;
    EXPECT_EQ(f.Check(),
              "Interval start time exxceeds its end time. Please set valid values for the interval begin and end");
    f.endSeconds = 11;
    EXPECT_EQ(f.Check(), "");
    // The start is now 3610 s against an end of 11 s, which interval mode would refuse.
    f.startHours = 1;
    f.wholeSession = true;  // whole sessions: the times are not checked
    EXPECT_EQ(f.Check(), "");
    // 1 h x 3600 + 10 s; the total is still computed in whole session mode.
    EXPECT_DOUBLE_EQ(f.StartTotal(), 3610.0);
    // A number above the limit becomes the limit, so "75" gives 59. Text that does not start with
    // a digit, or is empty, gives 0.
    for (const auto& [text, limit, value] :
         {std::tuple{"75", 59, 59}, {"7", 59, 7}, {"150", 99, 99}, {"a1", 59, 0}, {"", 99, 0}})
        EXPECT_EQ(AnalysisIntervalForm::FieldValue(text, limit), value) << text;
}

TEST(AnalysisCommands, EnableRulesOfTheToolbar)
{
    // Everything a command may need is present, so a case has to change only the condition it is
    // about.
    AnalysisCommandInputs ready;
    ready.experiment = ready.sessions = ready.descriptors = ready.grouped = ready.results = ready.groups = true;
    ready.elements = true;
    struct Case {
        const char* what;
        int command;
        std::function<void(AnalysisCommandInputs&)> change;
        // The two are independent: a command can be shown but disabled, or hidden while its rule
        // still says enabled, as for the speed table.
        bool visible, enabled;
    };
    const Case cases[] = {
        {"start, cameras", kCmdStartAnalysis, [](auto&) {}, true, true},
        {"start while armed", kCmdStartAnalysis, [](auto& i) { i.armed = true; }, true, false},
        {"start while running is hidden", kCmdStartAnalysis, [](auto& i) { i.running = true; }, false, false},
        {"start, files viewed as recorded", kCmdStartAnalysis, [](auto& i) { i.files = true; }, false, false},
        {"start, files analysed", kCmdStartAnalysis, [](auto& i) { i.files = i.analysingMode = true; }, true, true},
        {"stop only while running", kCmdStopAnalysis, [](auto&) {}, false, false},
        {"stop", kCmdStopAnalysis, [](auto& i) { i.running = true; }, true, true},
        {"chart needs results", kCmdAnalysisChart, [](auto& i) { i.results = false; }, true, false},
        {"table while a job runs", kCmdAnalysisTable, [](auto& i) { i.job = true; }, true, false},
        {"statistics need grouping", kCmdExportStatistics, [](auto& i) { i.grouped = false; }, true, false},
        {"group by needs descriptors", kCmdGroupBy, [](auto& i) { i.descriptors = false; }, true, false},
        {"view groups, files", kCmdViewGroups, [](auto& i) { i.files = true; }, true, true},
        {"speed table hidden", kCmdExportSpeedTable, [](auto&) {}, false, true},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's change from reaching the next.
        AnalysisCommandInputs in = ready;
        c.change(in);
        const AnalysisCommandState s = AnalysisCommandRule(c.command, in);
        EXPECT_EQ(s.visible, c.visible) << c.what;
        EXPECT_EQ(s.enabled, c.enabled) << c.what;
    }
}

}  // namespace
}  // namespace brennot::frame
