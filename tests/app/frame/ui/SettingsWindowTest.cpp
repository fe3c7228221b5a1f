// The settings commands of the main window as a user meets them: Load
// Settings and Save Settings As through the file dialog, a refused or failed
// load, and a restart that brings back the experiment in use.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include "app/frame/FrameCalibration.h"
#include "app/frame/FrameReconstruction.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "properties/PropWndRig.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/CameraBackend.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/ui/OverlayManagerDialog.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/TextSettingsWriter.h"
#include "support/AssembledProgram.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "threed/Settings3DRules.h"

namespace brennot::frame {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are on disk, so comparisons are byte for byte. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Settings live under the given folder, so two contexts built from the same folder see each
// other's files; the restart test relies on this.
AppOptions Options(const test::TempDir& dir)
{
    AppOptions o;
    o.configFolder = dir.path();
    return o;
}

/// A started window over file sources shaped like the settings fixtures: a
/// behaviour source and a photometry source.
struct SettingsWindow {
    SettingsWindow() : program(Options(dir), {}, QSize())
    {
        // A fatal assertion cannot be used in a constructor, so a program that failed to assemble
        // is reported here and the test body still runs.
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
        app.channels.SetSourceCount(2);
        app.channels.Slot(0)->SetSourceRole(kRoleBehavior);
        app.channels.Slot(1)->SetSourceRole(kRolePhotometry);
        // The outside equipment has a data sender to the peer the fixtures
        // name (a file never names a new peer on its own).
        app.settingsRecords.sender.exists = true;
        app.settingsRecords.sender.peer = "rtbox";
        // Takes the place of the file dialog. The path is read from `chosen` when the command asks
        // for it, not when the hook is set, so one hook serves both loading and saving. It holds
        // `this`, so the struct must stay where it was built.
        window.chooseSettingsFile = [this](bool, const std::string&, const std::string&) { return chosen; };
        window.askYesNo = [](const std::string&) { return true; };
    }
    // Goes through the command route as the menu does. The path has to be set first, because the
    // dialog hook reads it while the command runs.
    void Load(const fs::path& file)
    {
        chosen = file.string();
        window.RouteCommand(32775);
    }
    void SaveAs(const fs::path& file)
    {
        chosen = file.string();
        window.RouteCommand(32774);
    }
    // The set-up in its text form serves as a snapshot: two of them are equal when everything the
    // text settings carry is equal, so a test can show "nothing changed" with one comparison.
    std::string SetUp() { return settings::BuildTextSettings(window.Core().Settings()); }
    // Gates go up while settings are being applied, to hold frames back. After a load, finished or
    // failed, this must be false again for every source.
    bool AnyGateUp() const
    {
        for (int i = 0; i < FrameCore::kSourceCount; ++i)
            if (app.channels.AnyGateSet(i)) return true;
        return false;
    }

    // The order of these members matters. The folder is made before the program that reads its
    // path, and the two references are bound after the program exists. Destruction runs backwards,
    // so the program is gone before its folder.
    test::TempDir dir{"brennot-settings-window"};
    test::AssembledProgram program;
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    std::string chosen;
};

const fs::path kData = fs::path(BRENNOT_TEST_DATA_DIR) / "settings";

TEST(SettingsWindow, EitherFixtureLoadedAndSavedAsTextGivesTheTextFixtureBack)
{
    for (const char* fixture : {"fixture_setup.bnst", "fixture_setup_binary.bnst"}) {
        SettingsWindow w;
        // The snapshot from before the load shows that the fixture differs from the set-up at
        // start; without it a fixture equal to the defaults would prove little.
        const std::string before = w.SetUp();
        w.Load(kData / fixture);
        EXPECT_NE(w.SetUp(), before) << fixture;
        EXPECT_EQ(w.window.Core().SettingsFiles().CurrentSettingsPath(), kData / fixture);
        EXPECT_FALSE(w.AnyGateUp()) << fixture;
        const fs::path saved = w.dir.path() / "saved.bnst";
        w.SaveAs(saved);
        // The binary file keeps a video file's brightness in tenths: its
        // 1.25 comes back as 1.30.
        std::string expected = ReadText(kData / "fixture_setup.bnst");
        if (std::string(fixture) == "fixture_setup_binary.bnst") {
            // The label is part of the search, so another 1.25 in the file is not taken for the
            // brightness. In tenths 1.25 is 12.5, kept as 13, hence 1.30. Both texts are four
            // characters long, so nothing after them moves.
            const std::size_t at = expected.find("1.25\t//Brightness");
            ASSERT_NE(at, std::string::npos);
            expected.replace(at, 4, "1.30");
        }
        // Compared inside EXPECT_TRUE, so a mismatch prints the fixture's name and not two whole
        // settings files.
        EXPECT_TRUE(ReadText(saved) == expected) << fixture;
    }
}

/// The 3D settings as the program holds them (the reconstruction's, the 3D
/// drawing record's and the connections).
settings::Reconstruction3DRecord Held3D(SettingsWindow& w)
{
    settings::Reconstruction3DRecord r;
    w.window.Core().Reconstruction3D().StoreSettings(r);
    return r;
}

/// A user's 3D settings and calibration options, none of them the default.
void Change3D(SettingsWindow& w)
{
    FrameCore& core = w.window.Core();
    threed::CMetr3D& m = core.Reconstruction3D().Metr();
    m.pairwise = true;
    m.record = false;
    m.fromDvt = true;
    // 7.5, 0.25 and the 3.0 below have exact binary values, so passing through a narrower floating
    // type does not alter them and the records can be compared with ==.
    m.tolerance = 7.5;
    m.pairwiseTolerance = 0.25;
    // The drawing record is reached through a free function and not through the window, unlike the
    // other values set here. The tests therefore check that a new window starts out different
    // before they load anything.
    HZN_VisualizStruct3D& drawing = VisualizSettings3D();
    drawing.connectMarkers = true;
    drawing.trajectory = false;
    drawing.SetPointSizeLevel(7);
    drawing.connectionWidth = 3.0f;
    // The call names the connection itself and returns its index for the setters. In a list still
    // empty the name is "3D Connection 1", which the test later looks for in the 3D Properties
    // pane.
    const int k = threed::AddNamedConnection(m.Connections());
    m.Connections().SetFirstMarker(k, 2);
    m.Connections().SetSecondMarker(k, 11);
    m.Connections().SetColor(k, 10, 20, 30);
    threed::RigOptions& o = core.Calibration().rig->Model().options;
    o.snapshotsRequired = 14;
    o.cameraSnapshotDelay = 4;
    o.referenceSnapshotDelay = 6;
    o.gridVertical = true;
    o.pairwiseCalibration = false;
    o.qualityPrompts = false;
    o.pairwiseSwitchByTrials = true;
    o.pairwiseMaxTrials = 12;
}

TEST(SettingsWindow, The3DSettingsComeBackFromEitherEncodingAndTheRigOptionsFromARecording)
{
    // This folder belongs to the test and not to a window, because the files written by the first
    // window are read by later ones after the first window and its own folder are gone.
    test::TempDir dir{"brennot-settings-3d"};
    settings::Reconstruction3DRecord changed;
    threed::RigOptions options;
    std::vector<std::uint8_t> recording;
    {
        SettingsWindow w;
        Change3D(w);
        changed = Held3D(w);
        options = w.window.Core().Calibration().rig->Model().options;
        w.SaveAs(dir.path() / "text.bnst");
        // Save Settings As writes the text form, so the binary form of the same set-up is built
        // directly. The recording's set is a third form, kept in memory, and must be built while
        // this window still lives.
        const std::vector<std::uint8_t> binary = settings::BuildBinarySettings(w.window.Core().Settings());
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before a later window opens it.
        std::ofstream(dir.path() / "binary.bnst", std::ios::binary)
            .write(reinterpret_cast<const char*>(binary.data()), static_cast<std::streamsize>(binary.size()));
        recording = settings::BuildRecordingSettingsSet(w.window.Core().Settings(), 0);
    }
    const std::string text = ReadText(dir.path() / "text.bnst");
    EXPECT_NE(text.find("//3D reconstruct settings"), std::string::npos);
    EXPECT_NE(text.find("//3D Connection 1 Mrk 2"), std::string::npos);
    for (const char* file : {"text.bnst", "binary.bnst"}) {
        SettingsWindow w;
        // Were the new window to hold the changed values already, a load that did nothing would
        // pass the comparison below.
        ASSERT_NE(Held3D(w), changed);
        // The open 3D Properties pane shows what the file brings.
        w.program.Press(kPane3DProperties);
        ASSERT_TRUE(test::WaitUntil([&] { return w.window.RigWindow() != nullptr; }, 10000));
        // The row is absent before the load, so finding it afterwards shows that the open pane was
        // refilled from the file.
        EXPECT_EQ(w.window.RigWindow()->Grid().Find(properties::RigItemId(0, properties::kRig3DConnectionName)),
                  nullptr);
        w.Load(dir.path() / file);
        EXPECT_EQ(w.window.Core().SettingsFiles().CurrentSettingsPath(), dir.path() / file);
        EXPECT_EQ(Held3D(w), changed) << file;
        const properties::PropItem* name = w.window.RigWindow()->Grid().Find(
            properties::RigItemId(0, properties::kRig3DConnectionName));
        ASSERT_NE(name, nullptr) << file;
        EXPECT_EQ(name->ValueText(), "3D Connection 1") << file;
        const properties::PropItem* tolerance = w.window.RigWindow()->Grid().Find(
            properties::RigItemId(0, properties::kRig3DTolerance));
        ASSERT_NE(tolerance, nullptr);
        EXPECT_DOUBLE_EQ(tolerance->GetFloatValue(), 7.5) << file;
        // Saved again, the file keeps its 3D sections.
        w.SaveAs(dir.path() / "again.bnst");
        EXPECT_NE(ReadText(dir.path() / "again.bnst").find("//3D Connection 1 Name"), std::string::npos) << file;
    }
    {
        SettingsWindow w;
        // The rig options are compared only here, after a restore from the recording's set. The
        // loop above checks the 3D record alone for the two settings files.
        ASSERT_NE(w.window.Core().Calibration().rig->Model().options, options);
        ASSERT_TRUE(w.window.Core().Recording().RestoreRecordingSettings(0, recording));
        EXPECT_EQ(w.window.Core().Calibration().rig->Model().options, options);
        EXPECT_EQ(Held3D(w), changed);
    }
}

TEST(SettingsWindow, A3DValueOutOfItsRangeKeepsTheOneInForce)
{
    SettingsWindow w;
    const settings::Reconstruction3DRecord held = Held3D(w);
    const fs::path file = w.dir.path() / "bad3d.bnst";
    std::string text = ReadText(kData / "fixture_setup.bnst");
    // Nine values follow the section's title. The four switches are valid and are taken: 1, 0, 1,
    // 0. The other five, 7, -1.0, 0.0, 99 and 0, must leave the values in force, so the expected
    // record differs from the held one in the switches alone.
    text +=
        "HZN_1071\t//3D reconstruct settings\n1\t//use advanced calib\n0\t//Record 3D reconstruction online\n"
        "7\t//2D Data source\n-1.0\t//Reconstruction threshold\n0.0\t//Reconstruction precise threshold\n"
        "1\t//Connect 3D points\n0\t//Show 3D trajectory\n99\t//3D point size\n0\t//3D connections width\n";
    std::ofstream(file, std::ios::binary) << text;
    w.Load(file);
    // One bad value does not refuse the file: the load still counts and the file becomes the
    // current one.
    ASSERT_EQ(w.window.Core().SettingsFiles().CurrentSettingsPath(), file);
    settings::Reconstruction3DRecord expected = held;
    expected.useAdvancedCalibration = true;
    expected.recordOnline = false;
    expected.connectPoints = true;
    expected.showTrajectory = false;
    EXPECT_EQ(Held3D(w), expected);
}

TEST(SettingsWindow, ADamagedFileOrAFailureWhileApplyingChangesNothing)
{
    SettingsWindow w;
    w.Load(kData / "fixture_setup.bnst");
    const std::string loaded = w.SetUp();
    // A copy, not a reference, so it keeps the state after the sound load while the two failing
    // loads run.
    const settings::SettingsRecordIndex index = w.app.settingsIndex;

    // A damaged copy: cut in the middle of its sections.
    const std::string text = ReadText(kData / "fixture_setup.bnst");
    const fs::path damaged = w.dir.path() / "damaged.bnst";
    std::ofstream(damaged, std::ios::binary) << text.substr(0, text.size() / 2) << "HZN_1022\t//Arena\nnot a number\n";
    w.Load(damaged);
    EXPECT_EQ(w.SetUp(), loaded);
    EXPECT_FALSE(w.AnyGateUp());
    EXPECT_EQ(w.window.Core().SettingsFiles().CurrentSettingsPath(), kData / "fixture_setup.bnst");

    // A failure half-way through applying a sound file, with a frame
    // offered meanwhile: the frame is held back, the set-up stays.
    const fs::path failing = w.dir.path() / "failing.bnst";
    // The whole valid text comes first, so much of the set-up has a chance to be applied before
    // the added section leads to the hook that throws.
    std::ofstream(failing, std::ios::binary) << text << "HZN_5000\t//Excluded sessions\n1\n4\n";
    bool heldBack = false;
    // Runs in the middle of applying. It notes whether a gate is up, offers an image to the first
    // source, then fails. `heldBack` starts false, so finding it true also proves that the hook
    // was reached.
    w.app.settingsRecords.clearSessionFlags = [&](const std::vector<int>&) {
        heldBack = w.AnyGateUp();
        w.app.handOff.OnCameraImage(0, CameraImage{});
        throw std::runtime_error("injected");
    };
    // The exception must be caught inside the command; if it escaped, the test would end here.
    w.Load(failing);
    EXPECT_TRUE(heldBack);
    EXPECT_EQ(w.SetUp(), loaded);
    EXPECT_FALSE(w.AnyGateUp());
    EXPECT_EQ(w.window.Core().SettingsFiles().CurrentSettingsPath(), kData / "fixture_setup.bnst");
    // Nor does either change which file single changes are written into.
    EXPECT_EQ(w.app.settingsIndex.Entries().size(), index.Entries().size());
}

// Another experiment's overlay is only checked, by the overlay picker of a
// new experiment and by the overlay manager before it copies the overlay in:
// the set-up, the file single changes are written into and the current
// settings path stay as they were, also when the copy then fails.
TEST(SettingsWindow, ChecksOfAnotherExperimentsOverlayChangeNothing)
{
    SettingsWindow w;
    FrameCore& core = w.window.Core();
    HZN_ExperimentList& list = w.app.experiments;
    // Builds an experiment on disk with one session, sets the first engine's body threshold, and
    // writes the whole set-up as the overlay's file. The experiment is returned without being
    // added to the list, so the caller decides whether it is known there.
    auto make = [&](const std::string& name, int threshold) {
        auto e = std::make_unique<HZN_Experiment>();
        e->name = name;
        e->number = list.NextExperimentNumber();
        auto session = std::make_unique<HZN_Trial>();
        session->sessionNumber = 1;
        e->sessions.push_back(std::move(session));
        EXPECT_TRUE(CreateExperimentFolder(list.Root(), *e, nullptr));
        {
            ChannelEngine& engine = *w.app.channels.Slot(0)->Engine();
            // The engine is itself the lock, and its tracking settings are changed only while it
            // is held. The block ends before the settings are written.
            std::lock_guard<ChannelEngine> lock(engine);
            engine.Tracking().BodySettings().SetBodyThreshold(threshold);
        }
        const fs::path file = ExperimentPaths(list.Root(), name).OverlayFolder(0) / (name + ".bnst");
        // Writing fills an index of the file. A throwaway one is passed so that the program's own
        // index does not come to describe this file.
        settings::SettingsRecordIndex scratch;
        EXPECT_TRUE(settings::WriteBinarySettingsFile(file, core.Settings(), scratch));
        return std::make_pair(std::move(e), file);
    };
    // "Other" is made first and "Maze" last, so the engine ends at 30. If a check were to apply
    // the other overlay, the threshold would turn to 90. "Other" stays out of the list and exists
    // only as a folder.
    auto [other, otherFile] = make("Other", 90);
    auto [maze, mazeFile] = make("Maze", 30);
    list.AddExperiment(std::move(maze));
    ASSERT_TRUE(list.SelectExperiment(0));
    list.SetCurrentOverlay(0);
    // Makes Maze's overlay the set-up in force and the file described by the index, the state that
    // each later check is compared with.
    ASSERT_TRUE(core.SettingsFiles().LoadExperimentSettings());
    ASSERT_TRUE(w.app.settingsIndex.Describes(mazeFile));
    const std::string setUp = w.SetUp();
    const fs::path path = core.SettingsFiles().CurrentSettingsPath();
    auto unchanged = [&](const char* what) {
        EXPECT_EQ(w.SetUp(), setUp) << what;
        EXPECT_TRUE(w.app.settingsIndex.Describes(mazeFile)) << what;
        EXPECT_EQ(core.SettingsFiles().CurrentSettingsPath(), path) << what;
        EXPECT_FALSE(w.AnyGateUp()) << what;
    };

    // The overlay picker: a sound file fits, a damaged one is said.
    EXPECT_TRUE(w.window.GetExperimentDialogs().overlayFits(otherFile));
    unchanged("picker");
    std::string bytes = ReadText(otherFile);
    const fs::path damaged = w.dir.path() / "damaged.bnst";
    // Dropping the last 9 bytes leaves the beginning sound, so the damage shows only towards the
    // end of the file.
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() - 9);
    EXPECT_FALSE(w.window.GetExperimentDialogs().overlayFits(damaged));
    EXPECT_EQ(w.app.log.GetRecordMessage(w.app.log.Newest()),
              "Problem loading selected overlay. Some of its files may be damaged.");
    unchanged("picker, damaged file");

    // The overlay manager's Add, first failing after its check (the new
    // overlay's folder is there already), then succeeding.
    list.SetSessionMode(kAnalyzeSessionData);
    const fs::path blocking = ExperimentPaths(list.Root(), "Maze").OverlayFolder(1);
    fs::create_directories(blocking);
    std::vector<QString> refusals;
    w.window.overlayManagerOpened = [&](OverlayManagerDialog& dialog) {
        dialog.showMessage = [&](const QString& text) { refusals.push_back(text); };
        int row = -1;
        // Stops at the first match, since the loop also ends once `row` is set. The grid shows the
        // name with its quotation marks, so they are part of the text compared.
        for (int r = 0; r < dialog.BrowsingGrid().Model().GetNumberRows() && row < 0; ++r)
            if (dialog.BrowsingGrid().Model().QuickGetText(0, r) == "\"Other\"") row = r;
        // Leaves only this lambda, not the test. A missing row would then be caught by the counts
        // checked after the command.
        ASSERT_GE(row, 0);
        dialog.SelectBrowsing(row);
        dialog.AddSelected();
    };
    ASSERT_TRUE(w.window.RouteCommand(33363));
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(list.CurrentExperiment()->overlays.size(), 1u);
    unchanged("add refused after the check");
    // Removing a folder this way throws if it holds anything, so this also shows that the refused
    // copy left nothing behind in it.
    fs::remove(blocking);
    ASSERT_TRUE(w.window.RouteCommand(33363));
    // The list is not cleared between the two runs, so a count still at 1 means the second Add
    // raised no message.
    EXPECT_EQ(refusals.size(), 1u);
    EXPECT_EQ(list.CurrentExperiment()->overlays.size(), 2u);
    unchanged("added");
}

// The experiment in use at the exit, with its overlay's settings, is the
// one in use after the next start.
TEST(SettingsWindow, ARestartBringsBackTheExperimentAndItsOverlay)
{
    test::TempDir dir("brennot-settings-restart");
    {
        // Built by hand and not with SettingsWindow, whose folder would vanish with it. The second
        // start needs the same folder.
        AppContext app(Options(dir));
        MainWindow window(app);
        window.SetMessageBoxesShown(false);
        window.Start();
        window.ShowFrame();
        window.Activate();
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Maze";
        e->number = 0;
        ASSERT_TRUE(CreateExperimentFolder(app.experiments.Root(), *e, nullptr));
        app.experiments.AddExperiment(std::move(e));
        {
            ChannelEngine& engine = *app.channels.Slot(0)->Engine();
            std::lock_guard<ChannelEngine> lock(engine);
            engine.Tracking().BodySettings().SetBodyThreshold(61);
        }
        const ExperimentPaths paths(app.experiments.Root(), "Maze");
        settings::SettingsRecordIndex scratch;
        ASSERT_TRUE(
            settings::WriteBinarySettingsFile(paths.OverlayFolder(0) / "Maze.bnst", window.Core().Settings(), scratch));
        window.Core().OnMessage({kMsgSelectExperiment, 0, 0});
        ASSERT_EQ(app.experiments.GetCurrentExperiment(), 0);
        // Closing is the exit under test. At the end of the block the window is destroyed before
        // the context it refers to.
        window.close();
    }
    AppContext app(Options(dir));
    MainWindow window(app);
    window.SetMessageBoxesShown(false);
    window.Start();
    window.ShowFrame();
    window.Activate();
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(app.experiments.CurrentExperiment(), nullptr);
    EXPECT_EQ(app.experiments.CurrentExperiment()->name, "Maze");
    EXPECT_EQ(app.experiments.GetCurrentOverlay(), 0);
    {
        ChannelEngine& engine = *app.channels.Slot(0)->Engine();
        std::lock_guard<ChannelEngine> lock(engine);
        // Nothing in this second run sets 61, so the value can only have come from what the first
        // run left on disk.
        EXPECT_EQ(engine.Tracking().BodySettings().GetBodyThreshold(), 61);
    }
    window.close();
}

}  // namespace
}  // namespace brennot::frame
