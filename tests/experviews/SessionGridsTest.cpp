// The sessions grid and the sessions view without windows: the duration
// text, the rows a fill and a new recording give, the Analyze box's
// inclusion check against the overlay in use, the refusals while an
// analysis runs, the pop-up menu, values typed into a row and written in
// place, and the command rules, over a temporary recording folder.

#include <gtest/gtest.h>

#include <fstream>

#include "experiments/ExperimentEdits.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/StoreFixtures.h"
#include "experviews/TrialsView.h"
#include "support/TempDir.h"

namespace brennot::experviews {
namespace {

namespace fs = std::filesystem;

TEST(SessionDuration, WholeSecondsInTwoDigitParts)
{
    const std::pair<double, const char*> cases[] = {
        {7265, "02:01:05"},    {40000, "11:06:40"}, {59.9, "00:00:59"}, {36000, "10:00:00"},
        {360000, "100:00:00"}, {0, "00:00:00"},     {-1, "N/A"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(DurationText(seconds), text) << seconds;
}

struct FakeHost : TrialsViewHost {
    HZN_ExperimentList& List() override { return list; }
    bool SourceTracks() const override { return tracks; }
    bool JobRunning() const override { return job; }
    int VideoConfiguration() const override { return config; }
    bool PhotometryMode() const override { return photometry; }
    bool IsArmed() const override { return armed; }
    bool AllCamerasStarted() const override { return false; }
    bool AllSourcesRecording() const override { return recording; }
    void LoadSession(int session) override { loaded.push_back(session); }
    void LoadSessionVideos() override { ++videos; }
    void ShowSingleTrackView() override {}
    void SaveInclusion() override { ++saves; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::optional<std::string> EditComment(const std::string&) override { return comment; }

    HZN_ExperimentList list;
    bool tracks = true, job = false, armed = false, recording = false, photometry = false;
    int config = 2, videos = 0, saves = 0;
    std::vector<int> loaded;
    std::vector<std::string> messages;
    std::optional<std::string> comment;
};

/// An experiment "Maze" of `v` on disk with three sessions (two with track
/// files of 90 and 40000 frames, the third without), its overlays 0 and 1,
/// made current with overlay `overlay`.
struct SessionsRig {
    explicit SessionsRig(DatabaseVersion v, int overlay = 0)
    {
        auto e = test::TypicalExperiment("Maze", v);
        e->templates.types.insert(e->templates.types.begin() + 2, kDescrFloat);
        e->templates.values.push_back(test::Descr(kDescrFloat, "Weight", ""));
        for (int n : {0, 1}) {
            auto o = std::make_unique<HZN_Overlay>();
            o->SetNumber(n);
            e->overlays.push_back(std::move(o));
        }
        EXPECT_TRUE(CreateExperimentFolder(dir.path(), *e, nullptr));
        const ExperimentPaths paths(dir.path(), "Maze");
        for (int k = 0; k < 3; ++k) {
            auto s = test::TypicalSession(k, 0, 10 + k, "ctrl");
            s->variables.types.insert(s->variables.types.begin() + 2, kDescrFloat);
            s->variables.values.push_back(test::Descr(kDescrFloat, "Weight", "", k == 1 ? 12345.678 : 3.14159));
            s->sceneFile = "Session" + std::to_string(k) + ".bnsc";
            s->calibrationFile = "Session" + std::to_string(k) + ".bncb";
            s->included = false;
            e->sessions.push_back(std::move(s));
            EXPECT_TRUE(AppendSessionRecord(paths, *e, *e->sessions.back(), nullptr));
        }
        test::WriteTrackFile(paths.folder / e->sessions[0]->trackFile, 90);
        test::WriteTrackFile(paths.folder / e->sessions[1]->trackFile, 40000);
        host.list.SetRoot(dir.path());
        host.list.AddExperiment(std::move(e));
        host.list.SetCurrentExperiment(0);
        host.list.SetCurrentOverlay(overlay);
        view.InitialUpdate(900);
    }
    HZN_Experiment& Experiment() { return *host.list.CurrentExperiment(); }
    fs::path Folder() { return dir.path() / "Maze"; }
    void Touch(const fs::path& p)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    zorvui::GridModel& Model() { return view.Grid().Model(); }

    test::TempDir dir{"brennot-sessions-view"};
    FakeHost host;
    TrialsView view{host};
};

TEST(SessionsGrid, RowsOfARefillAndOfANewRecording)
{
    SessionsRig rig({4, 1, 6});
    zorvui::GridModel& m = rig.Model();
    ASSERT_EQ(m.GetNumberRows(), 3);
    EXPECT_EQ(m.QuickGetText(0, -1), "Animal");
    EXPECT_EQ(m.QuickGetText(2, -1), "Weight");
    EXPECT_EQ(m.QuickGetText(-1, -1), "Session/Src");
    EXPECT_EQ(m.QuickGetText(-2, 1), "1");
    EXPECT_EQ(m.QuickGetText(-1, 1), "0Ph/1Beh");
    EXPECT_EQ(m.QuickGetText(0, 1), "11");
    EXPECT_EQ(m.QuickGetText(1, 1), "ctrl");
    // A refill keeps floats to six characters without losing their magnitude.
    EXPECT_EQ(m.QuickGetText(2, 0), "3.14");
    EXPECT_EQ(m.QuickGetText(2, 1), "12345");
    EXPECT_EQ(m.QuickGetText(3, 1), "");  // comments stay out of a refill
    EXPECT_EQ(m.QuickGetText(kColDate, 0), "12.30.2026");
    EXPECT_EQ(m.QuickGetText(kColTime, 2), "09:30:02");
    EXPECT_EQ(m.QuickGetText(kColDuration, 1), DurationText(39999 / 30.0));
    EXPECT_EQ(m.QuickGetText(kColDuration, 2), "N/A");
    EXPECT_EQ(m.Resolved(kColAnalyze, 0).Type(), zorvui::kCellCheckBox);
    EXPECT_EQ(m.QuickGetText(kColAnalyze, 2), "N/A");
    EXPECT_EQ(rig.host.list.GetCurrentSession(), 0);
    EXPECT_GT(m.GetColWidth(0), 0);
    EXPECT_EQ(m.GetColWidth(5), 0);
    EXPECT_EQ(m.GetColWidth(kColAnalyze), 60);

    // The row a recording appends shows the whole float and the comment.
    rig.view.Grid().AddSessionRow(rig.Experiment(), 1);
    EXPECT_EQ(m.QuickGetText(2, 1), "12345.68");
    EXPECT_EQ(m.QuickGetText(3, 1), "ok");

    // Without tracking the box gives way to "No track".
    rig.host.tracks = false;
    rig.view.RefreshSessionList();
    EXPECT_EQ(m.QuickGetText(kColAnalyze, 0), "No track");
    EXPECT_EQ(m.Resolved(kColAnalyze, 0).Type(), zorvui::kCellNormal);

    // No experiment: no rows, no current session, every session command off.
    rig.host.list.SetCurrentExperiment(-1);
    rig.view.RefreshSessionList();
    EXPECT_EQ(m.GetNumberRows(), 0);
    EXPECT_EQ(rig.host.list.GetCurrentSession(), -1);
    CommandUiState s;
    for (int id : {kCmdSessionComment, kCmdSingleTrackView}) {
        ASSERT_TRUE(rig.view.UpdateCommand(id, s));
        EXPECT_FALSE(s.enabled) << id;
    }
}

// Ticking "Analyze" checks the files the analysis would read: those of the
// overlay in use from 4.1.2 (calibration too), the scene in the experiment
// folder for 4.1.1, nothing for 4.1.0.
TEST(SessionsGrid, InclusionCheckByVersionAgainstTheOverlayInUse)
{
    struct Case {
        DatabaseVersion version;
        int overlay;
        std::vector<std::string> files;  // relative to the experiment folder
        bool included;
        const char* message;
    };
    const Case cases[] = {
        {{4, 1, 2}, 1, {"Overlays/1/Session0.bnsc", "Overlays/1/Session0.bncb"}, true, nullptr},
        {{4, 1, 2}, 1, {"Overlays/0/Session0.bnsc", "Overlays/0/Session0.bncb"}, false, kSceneMissingText},
        {{4, 1, 2}, 0, {"Overlays/0/Session0.bnsc"}, false, kCalibrationMissingText},
        {{4, 1, 1}, 0, {"Session0.bnsc"}, true, nullptr},
        {{4, 1, 1}, 0, {"Overlays/0/Session0.bnsc"}, false, kSceneMissingText},
        {{4, 1, 0}, 0, {}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.ToString() + " " + std::to_string(c.files.size()));
        SessionsRig rig(c.version, c.overlay);
        for (const std::string& f : c.files) rig.Touch(rig.Folder() / f);
        rig.view.Grid().Press(kColAnalyze, 0);
        EXPECT_EQ(rig.Experiment().sessions[0]->included, c.included);
        EXPECT_EQ(rig.Model().QuickGetText(kColAnalyze, 0), c.included ? "1" : "0");
        EXPECT_EQ(rig.host.messages.size(), c.message ? 1u : 0u);
        if (c.message && !rig.host.messages.empty()) {
            EXPECT_EQ(rig.host.messages[0], c.message);
        }
        // A changed inclusion is saved; the click also chooses the session.
        const bool checked = c.version != DatabaseVersion{4, 1, 0};
        EXPECT_EQ(rig.host.saves, checked ? 1 : 0);
        EXPECT_EQ(rig.host.loaded, std::vector<int>{0});
    }
}

TEST(SessionsGrid, NoInclusionChangeWhileAnAnalysisRunsOrTheBoxesAreLocked)
{
    SessionsRig rig({4, 1, 6});
    rig.Touch(rig.Folder() / "Overlays/0/Session0.bnsc");
    rig.Touch(rig.Folder() / "Overlays/0/Session0.bncb");
    UGTrialsGrid& grid = rig.view.Grid();
    rig.host.job = true;
    grid.Press(kColAnalyze, 0);
    EXPECT_FALSE(rig.Experiment().sessions[0]->included);
    EXPECT_FALSE(grid.MenuItemEnabled(kMenuIncludeAll));
    EXPECT_FALSE(grid.MenuItemEnabled(kMenuExcludeAll));
    rig.Experiment().sessions[1]->included = true;
    grid.OnMenuCommand(0, 0, 0, kMenuExcludeAll);
    EXPECT_TRUE(rig.Experiment().sessions[1]->included);
    rig.host.job = false;
    // Locked boxes are drawn greyed and take no press.
    const auto greyed = [&](int row) {
        return (grid.Fetch(kColAnalyze, row).style.value_or(0) & zorvui::kStyleCheckDisabled) != 0;
    };
    EXPECT_FALSE(greyed(0));
    rig.view.DisableAnalyzeCheckBoxes();
    EXPECT_TRUE(greyed(0));
    EXPECT_TRUE(greyed(1));
    grid.Press(kColAnalyze, 0);
    EXPECT_FALSE(rig.Experiment().sessions[0]->included);
    EXPECT_EQ(rig.host.saves, 0);
    rig.view.EnableAnalyzeCheckBoxes();
    EXPECT_FALSE(greyed(0));
    grid.Press(kColAnalyze, 0);
    EXPECT_TRUE(rig.Experiment().sessions[0]->included);

    // The menu marks every session, and the change is saved.
    ASSERT_TRUE(grid.MenuItemEnabled(kMenuExcludeAll));
    grid.OnMenuCommand(0, 0, 0, kMenuExcludeAll);
    for (const auto& s : rig.Experiment().sessions) EXPECT_FALSE(s->included);
    EXPECT_EQ(rig.Model().QuickGetText(kColAnalyze, 1), "0");
    grid.OnMenuCommand(0, 0, 0, kMenuIncludeAll);
    for (const auto& s : rig.Experiment().sessions) EXPECT_TRUE(s->included);
    EXPECT_EQ(rig.host.saves, 3);
    rig.host.tracks = false;
    EXPECT_FALSE(grid.MenuItemEnabled(kMenuIncludeAll));
}

TEST(SessionsGrid, ChoosingRowsAndTypingValuesIntoTheFile)
{
    SessionsRig rig({4, 1, 6});
    UGTrialsGrid& grid = rig.view.Grid();
    grid.Press(1, 2);
    int key = 0x01000013;  // up
    grid.OnKeyDown(key);
    EXPECT_EQ(rig.host.loaded, (std::vector<int>{2, 1}));
    EXPECT_EQ(rig.host.list.GetCurrentSession(), 1);

    // Keystrokes as the values dialog filters them; the finished text is
    // written into the session's record.
    EXPECT_FALSE(grid.EditKey(0, 1, "12", 'x'));
    EXPECT_TRUE(grid.EditKey(2, 1, "12", '.'));
    EXPECT_FALSE(grid.EditKey(2, 1, "12.", '.'));
    ASSERT_TRUE(grid.BeginEdit(1, 1));
    EXPECT_FALSE(grid.BeginEdit(kColDate, 1));
    EXPECT_TRUE(grid.EndEdit(1, 1, "  treated  ", false));
    EXPECT_EQ(rig.Experiment().sessions[1]->variables.values[1]->GetTextValue(), "treated");
    EXPECT_TRUE(grid.EndEdit(0, 1, "42", false));
    const ExperimentPaths paths(rig.dir.path(), "Maze");
    std::ifstream in(paths.experiment, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, EncodeExperimentFile(rig.Experiment(), nullptr));

    // The comment command writes the comment; a write that cannot be made
    // is said and the value in memory stays what the file holds.
    rig.host.comment = "limped";
    ASSERT_TRUE(rig.view.HandleCommand(kCmdSessionComment));
    EXPECT_EQ(rig.Experiment().sessions[1]->variables.comments[0]->GetTextValue(), "limped");
    fs::remove(paths.index);
    EXPECT_FALSE(grid.EndEdit(0, 1, "43", false));
    EXPECT_EQ(rig.Experiment().sessions[1]->variables.values[0]->GetIntValue(), 42);
    EXPECT_EQ(rig.host.messages.size(), 1u);
}

// The export commands are shown outside the camera configuration; the
// photometry ones only in photometry mode for experiments of 4.1.4 or
// later, and a hidden one does nothing when it is routed.
TEST(SessionsGrid, ExportCommandsAreShownByConfigurationModeAndVersion)
{
    struct Case {
        DatabaseVersion version;
        int config;
        bool photometry;
        bool exportsShown;
        bool photometryShown;
    };
    const Case cases[] = {
        {{4, 1, 4}, 2, true, true, true},   {{4, 1, 6}, 0, true, true, true},  {{4, 1, 4}, 1, true, false, false},
        {{4, 1, 4}, 2, false, true, false}, {{4, 1, 3}, 2, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config * 10 + c.photometry);
        SessionsRig rig(c.version);
        rig.host.config = c.config;
        rig.host.photometry = c.photometry;
        rig.host.list.SetCurrentSession(0);
        for (int id :
             {kCmdExportCoordinates, kCmdExportEvents, kCmdExportPhotometry, kCmdExportPhotometryPerWavelength}) {
            CommandUiState state;
            ASSERT_TRUE(rig.view.UpdateCommand(id, state));
            const bool photometry = id == kCmdExportPhotometry || id == kCmdExportPhotometryPerWavelength;
            EXPECT_EQ(state.visible, photometry ? c.photometryShown : c.exportsShown) << id;
        }
        rig.host.list.SetSessionMode(1);
        ASSERT_TRUE(rig.view.HandleCommand(kCmdExportPhotometry));
        EXPECT_EQ(rig.host.messages.size(), c.photometryShown ? 1u : 0u);
    }
}

}  // namespace
}  // namespace brennot::experviews
