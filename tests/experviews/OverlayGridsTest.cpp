// The overlay grids over a temporary recording folder: rows skip overlays
// whose folder is missing yet still mean the right overlay, the grouped
// rows carry their experiment and overlay in their tags, and the framing
// and marks land on the rows those tags name.

#include <gtest/gtest.h>

#include "zorvui/PropItemId.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/OverlayBrowser.h"
#include "experviews/ExperGrids.h"
#include "experviews/OverlayGrids.h"
#include "support/TempDir.h"

namespace brennot::experviews {
namespace {

namespace fs = std::filesystem;

/// "Maze" (4.1.6) with overlays 0, 1 (folder missing) and 2; "Old" (4.1.2);
/// "Field" (4.1.6) whose only overlay's folder is missing.
struct OverlayRig {
    OverlayRig()
    {
        auto make = [this](const char* name, int number, DatabaseVersion v, const std::vector<const char*>& overlays) {
            HZN_Experiment e;
            e.name = name;
            e.number = number;
            e.version = v;
            for (std::size_t i = 0; i < overlays.size(); ++i) {
                auto o = std::make_unique<HZN_Overlay>();
                o->SetNumber(static_cast<std::int32_t>(i));
                o->SetName(overlays[i]);
                o->SetDescription(std::string(overlays[i]) + " note");
                e.overlays.push_back(std::move(o));
            }
            EXPECT_TRUE(CreateExperimentFolder(dir.path(), e, nullptr));
        };
        make("Maze", 0, DatabaseVersion::Newest(), {"Master", "Bright", "Dim"});
        make("Old", 1, {4, 1, 2}, {"Master"});
        make("Field", 2, DatabaseVersion::Newest(), {"Master"});
        fs::remove_all(dir / "Maze" / "Overlays" / "1");
        fs::remove_all(dir / "Field" / "Overlays" / "0");
        list.LoadFromFolder(dir.path());
    }
    test::TempDir dir{"brennot-overlaygrids"};
    HZN_ExperimentList list;
};

struct Dialog : OverlaysGridHost, ExperOverlaysGridHost {
    void OnOverlaySelected(int overlay) override { selected = overlay; }
    bool RenameOverlay(int overlay, const std::string& name) override
    {
        renamed.emplace_back(overlay, name);
        return name != "Taken";
    }
    bool SetOverlayComment(int overlay, const std::string&) override
    {
        commented = overlay;
        return true;
    }
    void OnExperimentOverlayClicked(int row) override { clicked.push_back(row); }
    int selected = -1, commented = -1;
    std::vector<std::pair<int, std::string>> renamed;
    std::vector<int> clicked;
};

TEST(UGOverlaysGrid, ARowSkippedForAMissingFolderNeverShiftsWhichOverlayARowMeans)
{
    OverlayRig r;
    Dialog d;
    UGOverlaysGrid g(d);
    g.Create();
    g.FillOverlays(r.list.Experiment(0), r.dir.path(), 2);
    ASSERT_EQ(g.Model().GetNumberRows(), 2);  // Master and Dim
    EXPECT_EQ(g.Model().QuickGetText(0, 1), "Dim");
    EXPECT_EQ(g.OverlayOfRow(1), 2);
    EXPECT_EQ(g.Fetch(0, 1).textColor, kOverlayMarkColor);  // the current overlay, by its index
    EXPECT_EQ(g.Fetch(0, 0).textColor, kTextBlack);

    g.Press(1, 1);
    EXPECT_EQ(d.selected, 2);
    EXPECT_FALSE(g.BeginEdit(0, 0));  // the master overlay
    ASSERT_TRUE(g.BeginEdit(0, 1));
    EXPECT_FALSE(g.EndEdit(0, 1, "Taken", false));
    EXPECT_EQ(g.Model().QuickGetText(0, 1), "Dim");
    EXPECT_TRUE(g.EndEdit(0, 1, " Darker ", false));
    EXPECT_EQ(d.renamed.back(), (std::pair<int, std::string>{2, "Darker"}));
    EXPECT_TRUE(g.EndEdit(1, 1, "note", false));
    EXPECT_EQ(d.commented, 2);
    EXPECT_FALSE(g.EditKey(0, 1, std::string(40, 'n'), 'x'));
    EXPECT_TRUE(g.EditKey(1, 1, std::string(199, 'c'), 'x'));
}

TEST(UGExperOverlaysGrid, GroupsTheNewerExperimentsAndTagsEveryRow)
{
    OverlayRig r;
    HZN_ExperimentList browsing;
    OverlayBrowser browser(browsing);
    browser.Browse(r.dir.path());
    Dialog d;
    UGExperOverlaysGrid g(d);
    g.Create();
    g.FillAllOverlays(browser.Rows());
    // Maze's heading, Master, Dim; Field's heading alone (its folder is
    // missing); Old (4.1.2) not at all.
    zorvui::GridModel& m = g.Model();
    ASSERT_EQ(m.GetNumberRows(), 4);
    const std::vector<std::string> names{"\"Maze\"", "Master", "Dim", "\"Field\""};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(m.QuickGetText(0, row), names[static_cast<std::size_t>(row)]);
    const int maze = browser.Rows()[0].experiment, field = browser.Rows()[3].experiment;
    EXPECT_EQ(m.FindCell(0, 0)->Param(), zorvui::GroupRowColumn(0, static_cast<std::uint32_t>(maze), 0));
    EXPECT_EQ(m.FindCell(1, 2)->Param(), zorvui::GroupRowColumn(1, static_cast<std::uint32_t>(maze), 2));
    EXPECT_EQ(m.FindCell(0, 3)->Param(), zorvui::GroupRowColumn(0, static_cast<std::uint32_t>(field), 0));
    EXPECT_EQ(m.Joins().size(), 3u);  // the "Experiments" heading and two experiment rows
    EXPECT_EQ(m.FindCell(0, 0)->border, 1792);
    // The last overlay row of the last experiment with overlays closes its frame.
    EXPECT_EQ(m.FindCell(0, 1)->border, 256);
    EXPECT_EQ(m.FindCell(0, 2)->border, 2304);
    EXPECT_EQ(m.FindCell(1, 2)->border, 3072);
    EXPECT_EQ(m.FindCell(0, 2)->textColor, kOverlayTextColor);

    EXPECT_EQ(g.RowOf(maze, 2), 2);
    g.MarkOverlayRow(maze, 2);
    EXPECT_EQ(g.Fetch(1, 2).textColor, kOverlayMarkColor);
    g.UnmarkOverlayRow(maze, 2);
    EXPECT_EQ(g.Fetch(1, 2).textColor, kTextBlack);
    g.Press(0, 2);
    EXPECT_EQ(d.clicked, std::vector<int>{2});
    // A refill takes the joins of the old rows away first.
    g.FillAllOverlays({});
    EXPECT_EQ(m.GetNumberRows(), 0);
    EXPECT_EQ(m.Joins().size(), 1u);
}

}  // namespace
}  // namespace brennot::experviews
