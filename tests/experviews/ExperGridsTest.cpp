// The experiment grids and the experiments view without windows: the switch
// check, the keystroke filters, the grid's reactions (clicks, renames typed
// and pasted, descriptor edits written in place), the fill from the list
// and the commands' update rules, over a temporary recording folder.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experviews/ExperDialogs.h"
#include "experviews/ExperView.h"
#include "support/TempDir.h"

namespace brennot::experviews {
namespace {

namespace fs = std::filesystem;

// Each case gives the state, whether the switch is allowed and whether the armed text is said.
// Being armed is the one refusal expected to give that text; waiting, analysing and recording
// refuse without it.
TEST(CanSwitchExperiment, RefusesWhileArmedWaitingAnalysingOrRecording)
{
    struct Case {
        SwitchState state;
        bool allowed;
        bool warned;
    };
    SwitchState armed, waiting, analysing, recording, startedAndWaiting, startedIdle;
    armed.armed = true;
    waiting.anySourceWaitingToStart = true;
    analysing.analysisRunning = true;
    recording.anySourceRecording = true;
    // recordingStarted by itself does not block a switch, as startedIdle shows. Together with
    // waitingToStart it does.
    startedAndWaiting.recordingStarted = startedAndWaiting.waitingToStart = true;
    startedIdle.recordingStarted = true;
    const Case cases[] = {{{}, true, false},         {armed, false, true},      {waiting, false, false},
                          {analysing, false, false}, {recording, false, false}, {startedAndWaiting, false, false},
                          {startedIdle, true, false}};
    for (const Case& c : cases) {
        std::string said;
        EXPECT_EQ(CanSwitchExperiment(c.state, [&said](const std::string& t) { said = t; }), c.allowed);
        EXPECT_EQ(said == kArmedNoSwitch, c.warned);
    }
}

// Both filters get the text already in the cell and the next character, and say whether that
// character may be added. At 40 characters a name refuses 'b' but still takes 8, the backspace, so
// that a full name can be shortened.
TEST(EditFilters, ExperimentNamesAndDescriptorValues)
{
    const std::string forty(40, 'a');
    EXPECT_FALSE(ExperimentNameKeyAllowed("Maze", '?'));
    EXPECT_FALSE(ExperimentNameKeyAllowed("Maze", '/'));
    EXPECT_TRUE(ExperimentNameKeyAllowed("Maze", ' '));
    EXPECT_TRUE(ExperimentNameKeyAllowed(forty, '.'));
    EXPECT_TRUE(ExperimentNameKeyAllowed(forty, 8));
    EXPECT_FALSE(ExperimentNameKeyAllowed(forty, 'b'));
    EXPECT_FALSE(ExperimentNameKeyAllowed(forty, 127));

    // The tag selects the rule for the cell: 0 a name, 1 a whole number, 2 a decimal number, 3 a
    // text, 4 a comment. The two flags are the answers expected for the same key in the two grids,
    // which differ for whole numbers and comments.
    struct Case {
        std::uint32_t tag;
        std::string text;
        int ch;
        bool info, dialog;  // the experiment's grid, the new-experiment dialog's
    };
    // In the experiment's grid a whole number stops at 10 digits and a comment at 200 characters,
    // limits the dialog does not apply here. In both, "12.5" refuses a second point, "123.45" is
    // full at six characters but takes a backspace, and a text takes its 30th character but not a
    // 31st.
    const Case cases[] = {
        {1, "12", '3', true, true},
        {1, "12", 'x', false, true},
        {1, "123456789", '0', true, true},
        {1, "1234567890", '1', false, true},
        {2, "12", '.', true, true},
        {2, "12.", '5', true, true},
        {2, "12.5", '.', false, false},
        {2, "123.45", '6', false, false},
        {2, "123.45", 8, true, true},
        {3, std::string(29, 't'), 'u', true, true},
        {3, std::string(30, 't'), 'u', false, false},
        {4, std::string(200, 'c'), 'd', false, true},
        {0, forty, 'n', false, false},
        {0, forty, 127, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescriptorKeyAllowed(c.tag, c.text, c.ch, true), c.info) << c.tag << " " << c.text << c.ch;
        EXPECT_EQ(DescriptorKeyAllowed(c.tag, c.text, c.ch, false), c.dialog) << c.tag << " " << c.text << c.ch;
    }
}

// 1234.5678 shows as "1234.5": the text is cut, since rounding would give 1234.6. 1234567 has
// seven digits before the point, so a cut to six would show a different number, and it is kept
// whole.
TEST(FloatCellText, CutsToSixCharactersOnlyWhenTheWholeNumberFits)
{
    EXPECT_EQ(FloatCellText(2.5f), "2.50");
    EXPECT_EQ(FloatCellText(1234.5678f), "1234.5");
    EXPECT_EQ(FloatCellText(123456.0f), "123456");
    EXPECT_EQ(FloatCellText(1234567.0f), "1234567");
}

/// The program's side of the view: a list over a temporary folder, the
/// posted selections, the boxes said and the answers given.
struct FakeHost : ExperViewHost {
    // SwitchNow and IsArmed read the same state, so a test that sets state.armed changes both
    // answers at once.
    explicit FakeHost(const fs::path& root) { list.SetRoot(root); }
    HZN_ExperimentList& List() override { return list; }
    SwitchState SwitchNow() const override { return state; }
    // The request is recorded and not carried out, so after a click the current experiment is the
    // same as before. Tests switch with ViewRig::MakeCurrent instead.
    void PostSelectExperiment(int index) override { posted.push_back(index); }
    int VideoConfiguration() const override { return config; }
    int SourceCount() const override { return 4; }
    bool SourcesReady() const override { return true; }
    bool IsArmed() const override { return state.armed; }
    bool AllSourcesRecording() const override { return false; }
    bool IsBusy() const override { return busy; }
    void CloseVideoFiles() override { ++closes; }
    void ShowMessage(const std::string& text) override { said.push_back(text); }
    bool AskYesNo(const std::string&) override { return yes; }
    HZN_Experiment* NewExperiment() override { return nullptr; }
    void RestoreFactorySettings() override { ++factory; }
    void ChangeRecordingFolder() override {}
    void ShowOverlayManager() override {}
    bool ConvertCurrentExperiment(std::string*) override { return true; }
    std::optional<std::string> EditComment(const std::string&) override { return comment; }
    void EditOptions() override {}
    std::string RecordingFolder() const override { return list.Root().string(); }

    HZN_ExperimentList list;
    SwitchState state;
    int config = 1;
    bool busy = false, yes = true;
    int closes = 0, factory = 0;
    std::vector<int> posted;
    std::vector<std::string> said;
    std::optional<std::string> comment;
};

// The value is used for whole and decimal numbers only. A text descriptor gets the fixed "C57" and
// a comment just its name. The casts rely on Create returning the class that belongs to the kind.
std::unique_ptr<HZN_BasicDescr> Descr(std::int32_t kind, const std::string& name, double value = 0)
{
    auto d = HZN_BasicDescr::Create(kind);
    d->SetName(name);
    if (kind == kDescrInt) static_cast<HZN_IntDescr&>(*d).SetValue(static_cast<std::int32_t>(value));
    if (kind == kDescrFloat) static_cast<HZN_FloatDescr&>(*d).SetValue(static_cast<float>(value));
    if (kind == kDescrText) static_cast<HZN_StringDescr&>(*d).SetValue("C57");
    return d;
}

/// Two experiments on disk ("Maze" with descriptors and a comment, "Field"),
/// the view filled, nothing current.
struct ViewRig {
    // The folders must be on disk before the list loads them, and the list loaded before the view
    // first fills its grids. The members are declared in the order they need each other: the host
    // takes the folder's path, the view takes the host.
    ViewRig()
    {
        for (const char* name : {"Maze", "Field"}) {
            auto e = std::make_unique<HZN_Experiment>();
            e->name = name;
            // The numbers put "Maze" in row 0 and "Field" in row 1, the reverse of their
            // alphabetical order. The tests count on these rows.
            e->number = name[0] == 'M' ? 0 : 1;
            // The grid shows this as "12.31.2026" and "09:05:07"; the fourth value, 4, appears in
            // neither cell.
            e->creationTime = {2026, 12, 31, 4, 9, 5, 7};
            if (name[0] == 'M') {
                e->descriptors.Add(Descr(kDescrInt, "Animals", 12));
                e->descriptors.Add(Descr(kDescrFloat, "Dose", 1234.5678));
                e->descriptors.Add(Descr(kDescrText, "Strain"));
                e->descriptors.Add(Descr(kDescrComment, "Experiment Comment 1"));
            }
            EXPECT_TRUE(CreateExperimentFolder(dir.path(), *e, nullptr));
        }
        host.list.LoadFromFolder(dir.path());
        view.InitialUpdate();
    }
    // Column 1 of the configuration grid holds the values: row 0 the recording folder, row 1 the
    // current experiment, row 2 its overlay. The last two read "N/A" while no experiment is
    // current.
    std::string Config(int row) { return view.ConfigGrid().Model().QuickGetText(1, row); }
    zorvui::GridModel& Rows() { return view.ExperimentGrid().Model(); }
    // Goes straight to the list, past the posted request a click would make. Refresh is needed
    // because the grids were filled while nothing was current.
    void MakeCurrent(int i)
    {
        ASSERT_TRUE(host.list.SelectExperiment(i));
        host.list.SetCurrentOverlay(0);
        view.Refresh();
    }

    test::TempDir dir{"brennot-experview"};
    FakeHost host{dir.path()};
    ExperView view{host};
};

TEST(ExperView, FillsTheGridsAndMarksTheCurrentExperiment)
{
    ViewRig r;
    ASSERT_EQ(r.Rows().GetNumberRows(), 2);
    EXPECT_EQ(r.Rows().QuickGetText(0, 0), "Maze");
    EXPECT_EQ(r.Rows().QuickGetText(1, 0), "0");
    EXPECT_EQ(r.Rows().QuickGetText(2, 0), "12.31.2026");
    EXPECT_EQ(r.Rows().QuickGetText(3, 0), "09:05:07");
    EXPECT_EQ(r.Config(0), r.dir.path().string());
    EXPECT_EQ(r.Config(1), "N/A");
    EXPECT_EQ(r.Config(2), "N/A");
    // No current experiment: no arrow, no descriptors, delete and comment off.
    EXPECT_EQ(r.view.ExperimentGrid().Fetch(-1, 0).Type(), zorvui::kCellNormal);
    EXPECT_EQ(r.view.DescriptorGrid().Model().GetNumberRows(), 0);
    CommandUiState s;
    ASSERT_TRUE(r.view.UpdateCommand(kCmdDeleteExperiment, s));
    EXPECT_FALSE(s.enabled);
    ASSERT_TRUE(r.view.UpdateCommand(kCmdExperimentComment, s));
    EXPECT_FALSE(s.enabled);

    r.MakeCurrent(0);
    EXPECT_EQ(r.Config(1), "Maze");
    EXPECT_EQ(r.view.ConfigGrid().Fetch(1, 1).textColor, kTextRed);
    EXPECT_EQ(r.Config(2), "Master");
    EXPECT_EQ(r.view.ExperimentGrid().Fetch(0, 0).textColor, kTextRed);
    EXPECT_EQ(r.view.ExperimentGrid().Fetch(0, 1).textColor, kTextBlack);
    // Column -1 is the side heading. Its arrow marks the current experiment's row, in addition to
    // the red name.
    EXPECT_EQ(r.view.ExperimentGrid().Fetch(-1, 0).Type(), zorvui::kCellArrow);
    zorvui::GridModel& d = r.view.DescriptorGrid().Model();
    ASSERT_EQ(d.GetNumberRows(), 3);  // the comment is not a descriptor row
    EXPECT_EQ(d.QuickGetText(1, 0), "12");
    EXPECT_EQ(d.QuickGetText(1, 1), "1234.5");
    EXPECT_EQ(d.QuickGetText(2, 2), "Text");
    // The cell's parameter is the tag that the key filter cases use: 2 for "Dose", a decimal
    // number.
    EXPECT_EQ(d.FindCell(1, 1)->Param(), 2u);
    // The state is cleared before it is used again, so that a flag set for the previous command
    // cannot pass for this one's answer.
    s = {};
    r.view.UpdateCommand(kCmdExperimentComment, s);
    EXPECT_TRUE(s.enabled);
    // Being busy turns these commands off although an experiment is current, which was enough to
    // enable the comment command just above.
    r.host.busy = true;  // an export job
    for (int id :
         {kCmdAddExperiment, kCmdDeleteExperiment, kCmdRecordingFolder, kCmdExperimentOptions, kCmdExperimentComment}) {
        s = {};
        r.view.UpdateCommand(id, s);
        EXPECT_FALSE(s.enabled) << id;
    }
    s = {};
    r.view.UpdateCommand(kCmdRestoreOriginalOverlay, s);
    EXPECT_FALSE(s.visible);
    r.view.UpdateCommand(kCmdConvertExperiment, s);
    EXPECT_FALSE(s.visible);  // 4.1.6
}

TEST(ExperView, OverlayAndConvertButtonsFollowTheConfigurationAndTheVersion)
{
    ViewRig r;
    r.MakeCurrent(0);
    // A reference into the list, so the version changes below are seen by the next UpdateCommand
    // without a refresh.
    HZN_Experiment& e = *r.host.list.Experiment(0);
    auto state = [&](int id) {
        CommandUiState s;
        EXPECT_TRUE(r.view.UpdateCommand(id, s));
        return std::pair(s.visible, s.enabled);
    };
    EXPECT_FALSE(state(kCmdOverlays).first);  // cameras: hidden
    r.host.config = 2;
    EXPECT_EQ(state(kCmdOverlays), std::pair(true, true));
    // The versions sit on either side of a limit. At 4.1.2 the overlay button is shown but off and
    // the convert button appears; at 4.1.3 the convert button is hidden again.
    e.version = {4, 1, 2};
    EXPECT_EQ(state(kCmdOverlays), std::pair(true, false));
    EXPECT_TRUE(state(kCmdConvertExperiment).first);
    e.version = {4, 1, 3};
    EXPECT_FALSE(state(kCmdConvertExperiment).first);
    // The overlay command outside "Analyze Session Data" only says so.
    r.host.list.SetSessionMode(kAddNewSessions);
    r.view.HandleCommand(kCmdOverlays);
    ASSERT_EQ(r.host.said.size(), 1u);
    EXPECT_NE(r.host.said[0].find("\"Analyze Session Data\" mode only"), std::string::npos);
}

TEST(UGExperGrid, AClickOnAnotherRowAsksTheFrameUnlessArmed)
{
    ViewRig r;
    r.MakeCurrent(0);
    UGExperGrid& g = r.view.ExperimentGrid();
    // The arguments are column, then row. Row 0 is current, so neither the press nor the release
    // asks for a switch.
    g.Press(1, 0);  // the current one
    g.Release(1, 0);
    EXPECT_TRUE(r.host.posted.empty());
    g.Press(2, 1);
    EXPECT_EQ(r.host.posted, std::vector<int>{1});
    // The side heading asks twice, on press and on release. With the one request from the cell
    // press before, that makes three.
    g.Press(-1, 1);  // the side heading on press and release
    g.Release(-1, 1);
    EXPECT_EQ(r.host.posted.size(), 3u);

    r.host.posted.clear();
    r.host.state.armed = true;
    g.Press(0, 1);
    EXPECT_TRUE(r.host.posted.empty());
    EXPECT_EQ(r.host.said, std::vector<std::string>{kArmedNoSwitch});
    bool editStarted = false;
    // Replaces the model's callback to see whether the double click gets as far as asking for an
    // edit. While armed it must not; once disarmed, the same double click starts one.
    g.Model().editRequested = [&editStarted] { editStarted = true; };
    g.DoubleClick(0, 0);
    EXPECT_FALSE(editStarted);
    EXPECT_FALSE(g.IsEditing());
    r.host.state.armed = false;
    g.DoubleClick(0, 0);
    EXPECT_TRUE(editStarted);
    EXPECT_TRUE(g.IsEditing());
    // Only the current experiment's name may be edited.
    EXPECT_FALSE(g.BeginEdit(0, 1));
    // The refused edit on row 1 has left the grid's current row at 0, the current experiment.
    // Column 1 is refused even on that row.
    EXPECT_EQ(g.Model().GetCurrentRow(), 0);
    EXPECT_FALSE(g.BeginEdit(1, 0));
    EXPECT_TRUE(g.BeginEdit(0, 0));
}

TEST(UGExperGrid, RenameTypedOrPastedGoesThroughTheWholeTextCheck)
{
    ViewRig r;
    r.MakeCurrent(0);
    UGExperGrid& g = r.view.ExperimentGrid();
    g.DoubleClick(0, 0);
    // Typed: the filter drops a question mark. Pasted: the text arrives whole.
    EXPECT_FALSE(g.EditKey(0, 0, "Maze", '?'));
    // The key filter does not see pasted text, so EndEdit has to check the whole name: a path
    // upwards, a slash, a control character and a final dot, which Windows drops from folder
    // names. The escape \x01 ends before the z because z is no hex digit; a letter from a to f
    // there would be read as part of it.
    for (const std::string pasted : {"../Elsewhere", "Ma/ze", "Ma\x01ze", "Maze."}) {
        // Emptied for each name, so that the size of 1 below means exactly one message per
        // refusal.
        r.host.said.clear();
        EXPECT_FALSE(g.EndEdit(0, 0, pasted, false)) << pasted;
        EXPECT_EQ(r.host.said.size(), 1u);
        EXPECT_EQ(r.host.list.Experiment(0)->name, "Maze");
    }
    // The name "../Elsewhere" joined to the recording folder would land beside that folder, so the
    // check looks in its parent.
    EXPECT_FALSE(fs::exists(r.dir.path().parent_path() / "Elsewhere"));
    r.host.said.clear();
    EXPECT_FALSE(g.EndEdit(0, 0, "   ", false));  // blanks trimmed: blank
    EXPECT_EQ(r.host.said, std::vector<std::string>{"Experiment name cannot be blank"});

    // Outer blanks are trimmed and the inner one stays. The rename reaches the disk as well: both
    // the folder and the file inside it take the new name, and the configuration grid follows.
    ASSERT_TRUE(g.EndEdit(0, 0, "  T Maze ", false));
    EXPECT_EQ(r.host.list.Experiment(0)->name, "T Maze");
    EXPECT_TRUE(fs::exists(r.dir / "T Maze" / "T Maze.bnxf"));
    EXPECT_EQ(r.Config(1), "T Maze");
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(r.host.closes, 0);  // the camera configuration keeps its files
}

TEST(UGExperInfoGrid, EditsAreWrittenIntoTheExperimentFile)
{
    ViewRig r;
    r.MakeCurrent(0);
    UGExperInfoGrid& g = r.view.DescriptorGrid();
    EXPECT_FALSE(g.EditKey(1, 0, "12", 'x'));
    // A name is refused when another descriptor has it, but entering a row's own name unchanged is
    // accepted.
    EXPECT_FALSE(g.EndEdit(0, 1, "Animals", false));  // another descriptor's name
    EXPECT_TRUE(g.EndEdit(0, 1, "Dose", false));      // its own
    ASSERT_TRUE(g.EndEdit(0, 1, "Dose mg", false));
    ASSERT_TRUE(g.EndEdit(1, 0, "15", false));
    ASSERT_TRUE(g.EndEdit(1, 2, "BALB/c", false));
    r.host.comment = "dim light";
    r.view.HandleCommand(kCmdExperimentComment);

    // A second list reads the folder again, so the checks below see what was written to disk and
    // not the objects the grid edited in memory.
    HZN_ExperimentList reread;
    reread.LoadFromFolder(r.dir.path());
    const HZN_Experiment* e = reread.Experiment(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->descriptors.values[1]->GetName(), "Dose mg");
    EXPECT_EQ(e->descriptors.values[0]->GetIntValue(), 15);
    EXPECT_EQ(e->descriptors.values[2]->GetTextValue(), "BALB/c");
    // Comments are kept apart from the values, which is why this is comments[0] and the three grid
    // rows match values[0] to values[2].
    EXPECT_EQ(e->descriptors.comments[0]->GetTextValue(), "dim light");
}

TEST(ExperView, DeleteRemovesTheFolderAndLeavesNoExperimentCurrent)
{
    ViewRig r;
    r.MakeCurrent(1);
    // Answering no leaves the folder in place. The count of 1 at the end covers both commands, so
    // the factory settings are restored only for the deletion that went ahead.
    r.host.yes = false;
    r.view.HandleCommand(kCmdDeleteExperiment);
    EXPECT_TRUE(fs::exists(r.dir / "Field"));
    r.host.yes = true;
    r.view.HandleCommand(kCmdDeleteExperiment);
    EXPECT_FALSE(fs::exists(r.dir / "Field"));
    EXPECT_EQ(r.host.list.ExperimentCount(), 1);
    EXPECT_EQ(r.host.list.GetCurrentExperiment(), -1);
    EXPECT_EQ(r.Rows().GetNumberRows(), 1);
    EXPECT_EQ(r.Config(1), "N/A");
    EXPECT_EQ(r.host.factory, 1);
}

TEST(UGExperDescriptGrid, AddedRowsAndTheDuplicateNameRefusal)
{
    struct Dialog : ExperDescriptGridHost {
        void SelectDescriptorRow(int row) override { selected = row; }
        // Leaves out the row being edited, so that a descriptor can keep its own name: "Note" is
        // free for row 1 but "Animals", held by row 0, is taken.
        bool DescriptorNameTaken(int row, const std::string& name) const override
        {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (static_cast<int>(i) != row && names[i] == name) return true;
            return false;
        }
        void RenameDescriptor(int row, const std::string& name) override
        {
            names.at(static_cast<std::size_t>(row)) = name;
        }
        void SetDescriptorValue(const std::string& text, int) override { value = text; }
        void ShowMessage(const std::string& text) override { said = text; }
        int selected = -1;
        // These names must match the rows added below, in the same order, because the grid asks
        // about names by row number.
        std::vector<std::string> names{"Animals", "Note"};
        std::string value, said;
    } dialog;
    UGExperDescriptGrid g(dialog);
    g.Create();
    g.AddDescriptorRow(*Descr(kDescrInt, "Animals", 3));
    auto note = HZN_BasicDescr::Create(kDescrComment);
    note->SetName("Note");
    g.AddDescriptorRow(*note);
    // Adding a row also selects it, so after two additions the host was last told row 1.
    EXPECT_EQ(dialog.selected, 1);
    EXPECT_EQ(g.Model().QuickGetText(1, 0), "3");
    EXPECT_EQ(g.Model().QuickGetText(1, 1), "");  // a comment shows its name only
    EXPECT_EQ(g.Model().QuickGetText(2, 1), "");
    EXPECT_TRUE(g.EditKey(1, 0, "3", 'x'));  // the dialog parses what it gets
    EXPECT_FALSE(g.EndEdit(0, 1, "Animals", false));
    // After the refusal the cell still shows the old name.
    EXPECT_EQ(g.Model().QuickGetText(0, 1), "Note");
    EXPECT_EQ(dialog.said, "Descriptor with such name already exists. Please pick up a different name");
    EXPECT_TRUE(g.EndEdit(0, 1, "Note", false));
    EXPECT_FALSE(g.BeginEdit(2, 0));
}

}  // namespace
}  // namespace brennot::experviews

namespace brennot::experviews {
namespace {

TEST(ExperOptionsForm, ShowsTheVersionAndSetsTheModeOnlyWhenOneIsChecked)
{
    ExperOptionsForm none(nullptr, false, 1);
    EXPECT_EQ(none.VersionText(), "Experiment Database Version: N/A, since experiment is not selected");
    EXPECT_EQ(none.ModeAtOk(), 1);
    // Choosing a mode unchecks the one before; otherwise two would be checked and ModeAtOk would
    // return nothing, as it does for the pair set by hand below.
    none.ChooseMode(2);
    EXPECT_EQ(none.ModeAtOk(), 2);
    none.modeChecked = {true, false, true};
    EXPECT_EQ(none.ModeAtOk(), std::nullopt);

    // A newly made experiment carries version 4.1.6, which the text shows without any file being
    // read.
    HZN_Experiment e;
    ExperOptionsForm current(&e, true, 7);  // an unknown mode checks none
    EXPECT_EQ(current.VersionText(), "Experiment Database Version: 4.1.6");
    EXPECT_EQ(current.ModeAtOk(), std::nullopt);
    EXPECT_TRUE(current.alwaysAskComment);
    EXPECT_EQ(CommentTexts(true).title, "Session Comment");
    EXPECT_EQ(CommentTexts(false).label, "Experiment Comment (optional)");
}

}  // namespace
}  // namespace brennot::experviews
