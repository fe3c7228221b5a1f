// Every item of the Global Config window and of a camera source's window,
// set through its grid in the assembled program, comes back after a restart
// into the grid, into the engines and into the drawn layers.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/PropertyPanes.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "properties/GlobalConfigWindow.h"
#include "properties/SourceWindow.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsRecordIndex.h"
#include "support/AssembledProgram.h"
#include "support/QtWait.h"
#include "support/TempDir.h"
#include "views/LayerCompositor.h"

namespace brennot::frame {
namespace {

using namespace properties;

/// The program on `folder` with the colour camera (its white balance shows)
/// behind the simulated trigger box.
struct Started {
    // Runs the program's whole start, so constructing a second Started on the same folder is the
    // restart. The check is a non-fatal one because gtest's ASSERT macros cannot be used in a
    // constructor: a failed start is recorded and the test body still goes on.
    explicit Started(const std::filesystem::path& folder)
        : program(test::UserOptions(folder), [](AppContext& a) {
              a.simulatedCameras.AddCamera({"Firefly MV FMVU-03MTC", FrameCore::kSimulatedCameraSerial, 30});
          })
    {
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
    }
    // Finds the property grid a user would work in, making the pane's window first if needed.
    // Gives null when the pane is not found under its type or has no window. The model belongs to
    // that window, so the pointer is good only while this program lives.
    PropGridModel* Grid(bool global)
    {
        MainWindow& w = program.Window();
        // What the rows call source 1 has index 0, here among the panes and below among the
        // channel slots.
        const int id = global ? kPaneGlobalConfig : kSourcePanes[0];
        w.BringPaneForward(id);
        if (global) {
            auto* pane = dynamic_cast<GlobalConfigPane*>(w.FindPane(id));
            if (!pane) return nullptr;
            pane->EnsureWindow();
            return pane->Window() ? &pane->Window()->Grid() : nullptr;
        }
        auto* pane = dynamic_cast<SourcePane*>(w.FindPane(id));
        if (!pane) return nullptr;
        pane->EnsureWindow();
        return pane->Window() ? &pane->Window()->Grid() : nullptr;
    }
    // Neither accessor checks for null: slot 0 must have an engine and a camera, which the
    // plugged-in camera is there to provide.
    ChannelEngine& Engine() { return *program.App().channels.Slot(0)->Engine(); }
    CameraDevice& Camera() { return *program.App().channels.Slot(0)->Camera(); }

    // Owns the running program, so the end of a Started's scope is what shuts it down.
    test::AssembledProgram program;
};

// How an item is operated and read back. A new kind needs a case in both Set and Shown, and
// Expected takes every kind but kText as a number.
enum class Kind { kCheck, kEnum, kSlider, kText };

// One item with the value it is given in the first run and the two checks made in the second: what
// the grid shows and what `applied` finds. `applied` runs only after the restart, so for a row
// with `restored` it tests the reloaded value, not the chosen one: the AVI row is switched off,
// yet its check wants AVI recording on.
struct Row {
    PropItemId id;
    bool global;  ///< the Global Config window, else source 1's window
    Kind kind;
    // Rows of kind kText leave it at 0, and nothing reads it there.
    int value;         ///< check state, enum value or slider position
    // Must be written just as the grid prints it, since it is compared as a string: "42.50" would
    // not match "42.5".
    std::string text;  ///< kText
    /// The value where it works: the engines, the camera, the program's
    /// records and the compositor's layers.
    std::function<bool(Started&)> applied;
    /// What the item shows after the restart when the settings file keeps
    /// no value of its own for it (-1: the value set).
    int restored = -1;
};

// Calls `f` with source 1's engine locked. The result is taken before the guard lets go, so `f`
// should return a plain value and not a reference into the engine.
template <typename F>
bool Locked(Started& s, F&& f)
{
    std::lock_guard<ChannelEngine> lock(s.Engine());
    return f(s.Engine());
}

// The table both runs walk, in the same order. The order matters when setting: a row that shows
// only in a certain state of another must come after the row that brings that state about, or
// before the one that ends it.
const std::vector<Row>& Rows()
{
    // Built once, at the first call. The checks capture nothing and get the program as an
    // argument, which lets one table serve two programs in turn. Rows that leave out the last
    // value keep `restored` at -1.
    static const std::vector<Row> rows{
        // Global Config.
        {settings::setting::kCameraFrameRate.item,
         true,
         Kind::kEnum,
         15,
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Source().GetCameraFrameRate() == 15; }); }},
        // The recording rate is kept by no record: a load sets it to the
        // camera's rate (15 fps, option 2).
        {kGlobalRecordingRate,
         true,
         Kind::kEnum,
         4,
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Recording().GetRecordingRate() == 15; }); },
         2},
        {settings::setting::kMpeg4Quality.item,
         true,
         Kind::kSlider,
         7,
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Recording().GetMpeg4Quality() == 7; }); }},
        {settings::setting::kSceneTransparency.item,
         true,
         Kind::kSlider,
         3,
         {},
         [](Started& s) {
             // Without a compositor the row fails instead of crashing. Slider position 3 stands
             // for 0.3, and the tolerance of 0.01 is far below one step of 0.1, so a neighbouring
             // position cannot pass.
             return s.program.App().compositor &&
                    std::abs(s.program.App().compositor->ArenaTransparency() - 0.3f) < 0.01f;
         }},
        {settings::setting::kTrajectoryTransparency.item,
         true,
         Kind::kSlider,
         6,
         {},
         [](Started& s) {
             return s.program.App().compositor &&
                    std::abs(s.program.App().compositor->TrajectoryTransparency() - 0.6f) < 0.01f;
         }},
        {settings::setting::kObjectTransparency.item,
         true,
         Kind::kSlider,
         8,
         {},
         [](Started& s) {
             // The object row is checked through the contour layer's value: position 8 has to
             // arrive there as 0.8.
             return s.program.App().compositor &&
                    std::abs(s.program.App().compositor->ContourTransparency() - 0.8f) < 0.01f;
         }},
        {settings::setting::kSpeedAveraging.item,
         true,
         Kind::kSlider,
         20,
         {},
         [](Started& s) {
             // Here too a step is a tenth: position 20 is an interval of 2.0.
             return Locked(
                 s, [](ChannelEngine& e) { return std::abs(e.Source().GetSpeedAveragingInterval() - 2.0) < 0.01; });
         }},
        {settings::setting::kComputeEventsWhenArmed.item,
         true,
         Kind::kCheck,
         1,
         {},
         [](Started& s) { return s.program.App().channels.Context().events.settings.computeWhenArmed.load(); }},
        // The delay first: it shows while the interrupt is on (as it starts).
        {settings::setting::kInterruptWait.item,
         true,
         Kind::kSlider,
         12,
         {},
         [](Started& s) { return s.program.App().channels.Context().events.settings.interruptDelay == 12.0; }},
        {settings::setting::kInterruptEventsWhenLost.item,
         true,
         Kind::kCheck,
         0,
         {},
         [](Started& s) { return !s.program.App().channels.Context().events.settings.interruptWhenLost; }},
        {kGlobalEquipment,
         true,
         Kind::kEnum,
         2,
         {},
         [](Started& s) { return s.program.App().settingsRecords.sender.kind >= 0; }},
        {kGlobalNetBiosName, true, Kind::kText, 0, "RIGPC",
         [](Started& s) { return s.program.App().settingsRecords.sender.peer == "RIGPC"; }},
        // Source 1: its camera.
        {settings::setting::kCameraShutter.item,
         false,
         Kind::kSlider,
         6,
         {},
         [](Started& s) {
             // Compares the camera with the value its own row shows, not with a constant, so this
             // proves only that the two agree. That the slider is back at position 6 is proved by
             // the grid check made just before.
             return std::abs(s.Camera().GetShutter() -
                             s.Grid(false)->Find(settings::setting::kCameraShutter.item)->GetFloatValue()) < 0.05;
         }},
        {settings::setting::kCameraGain.item,
         false,
         Kind::kSlider,
         9,
         {},
         [](Started& s) { return s.Camera().GetGain() == 9; }},
        // The camera starts with automatic brightness: switched off, its
        // brightness shows and takes a value.
        {settings::setting::kCameraAutoBrightness.item,
         false,
         Kind::kCheck,
         0,
         {},
         [](Started& s) { return !s.Camera().IsAutoBrightness(); }},
        {settings::setting::kCameraBrightness.item,
         false,
         Kind::kSlider,
         20,
         {},
         [](Started& s) { return s.Camera().GetBrightness() == 20; }},
        {settings::setting::kCameraWhiteRed.item,
         false,
         Kind::kSlider,
         500,
         {},
         [](Started& s) { return s.Camera().GetWhiteBalanceRed() == 500; }},
        {settings::setting::kCameraWhiteBlue.item,
         false,
         Kind::kSlider,
         600,
         {},
         [](Started& s) { return s.Camera().GetWhiteBalanceBlue() == 600; }},
        // Its recording outputs.
        // The binary file's output record holds neither: a load records
        // AVI and no DVT file whatever was chosen.
        {settings::setting::kRecordAviFile.item,
         false,
         Kind::kCheck,
         0,
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Source().IsRecordAviFile(); }); },
         1},
        {settings::setting::kRecordDvtFile.item,
         false,
         Kind::kCheck,
         1,
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return !e.Source().IsRecordDvtFile(); }); },
         0},
        {settings::setting::kRecordTrackingCoords.item,
         false,
         Kind::kCheck,
         1,
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Recording().IsRecordTrackingCoords(); }); }},
        {settings::setting::kCoordsFileType.item,
         false,
         Kind::kEnum,
         1,
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Recording().GetCoordsFileType() == 1; }); }},
        {settings::setting::kFileNameShown.item,
         false,
         Kind::kCheck,
         1,
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Display().IsFileNameVisible(); }); }},
        {settings::setting::kFileNameCorner.item,
         false,
         Kind::kEnum,
         3,  // "Lower Right"
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Display().GetFileNameLocation() == 3; }); }},
        {settings::setting::kTimecodeShown.item,
         false,
         Kind::kCheck,
         1,
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Display().IsShowTimecode(); }); }},
        {settings::setting::kTimecodeCorner.item,
         false,
         Kind::kEnum,
         4,  // "Lower Left"
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Display().GetTimecodeLocation() == 4; }); }},
        {settings::setting::kTimecodeFormat.item,
         false,
         Kind::kEnum,
         2,  // "HH:MM:SS.SSS"
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Display().GetTimecodeFormat() == 2; }); }},
        {settings::setting::kShowFrameNumber.item,
         false,
         Kind::kCheck,
         1,
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Display().IsShowFrameNumber(); }); }},
        // Its sync outputs.
        {settings::setting::kSyncPulseInterval.item,
         false,
         Kind::kSlider,
         4,
         {},
         [](Started& s) {
             // This slider's position is the interval itself: 4 means 4, with no scaling.
             return Locked(s, [](ChannelEngine& e) { return e.Display().GetSyncPulseInterval() == 4; });
         }},
        {settings::setting::kSyncTagShown.item,
         false,
         Kind::kCheck,
         1,
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Display().IsShowNthFrameTag(); }); }},
        {settings::setting::kSyncTagCorner.item,
         false,
         Kind::kEnum,
         2,  // "Upper Right"
         {},
         [](Started& s) {
             return Locked(s, [](ChannelEngine& e) { return e.Display().GetNthFrameTagLocation() == 2; });
         }},
        // Its calibration.
        {settings::setting::kUseCalibration.item,
         false,
         Kind::kCheck,
         1,
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Calibration().IsUseCalibration(); }); }},
        {settings::setting::kCalibType.item,
         false,
         Kind::kEnum,
         1,  // "Two-Bar"
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Calibration().GetCalibType() == 1; }); }},
        {settings::setting::kCalibHorzBarLength.item, false, Kind::kText, 0, "42.50",
         [](Started& s) {
             return Locked(
                 s, [](ChannelEngine& e) { return std::abs(e.Calibration().GetCalibNumHorizUnits() - 42.5) < 0.01; });
         }},
        {settings::setting::kCalibVertBarLength.item, false, Kind::kText, 0, "31.25",
         [](Started& s) {
             return Locked(
                 s, [](ChannelEngine& e) { return std::abs(e.Calibration().GetCalibNumVertUnits() - 31.25) < 0.01; });
         }},
        {settings::setting::kCalibBarLength.item, false, Kind::kText, 0, "55.00",
         [](Started& s) {
             // This length is set while type 1 is chosen, after the horizontal and vertical ones,
             // and all three must come back side by side.
             return Locked(s,
                           [](ChannelEngine& e) { return std::abs(e.Calibration().GetCalibNumUnits() - 55.0) < 0.01; });
         }},
        {settings::setting::kCalibUnits.item,
         false,
         Kind::kEnum,
         1,  // "in."
         {},
         [](Started& s) { return Locked(s, [](ChannelEngine& e) { return e.Calibration().GetCalibUnits() == 1; }); }},
    };
    return rows;
}

// Changes an item the way a user does, through the grid's User calls. Whether the change was
// accepted is not reported: the caller finds out by comparing Shown with Expected. The item must
// exist, as a check row looks it up without a null test.
void Set(PropGridModel& grid, const Row& r)
{
    switch (r.kind) {
    case Kind::kCheck:
        // The space key toggles, so it is pressed only when the state differs. A box already at
        // the wanted state would otherwise be switched away from it.
        if (grid.Find(r.id)->GetCheck() != (r.value != 0)) grid.UserSpace(r.id);
        break;
    case Kind::kEnum: grid.UserChooseEnum(r.id, r.value); break;
    case Kind::kSlider: grid.UserMoveSlider(r.id, r.value); break;
    // A refused text is not noticed here; it shows up as a mismatch in the caller's comparison.
    case Kind::kText: grid.UserCommitText(r.id, r.text); break;
    }
}

// Gives every kind as a string, so one comparison serves all rows. A check box yields "1" or "0",
// which is why the value of a check row has to be exactly 0 or 1.
std::string Shown(const PropItem& item, const Row& r)
{
    switch (r.kind) {
    case Kind::kCheck: return item.GetCheck() ? "1" : "0";
    case Kind::kEnum: return std::to_string(item.GetEnum());
    // The position, not the scaled value: the scene row gives "3", not 0.3.
    case Kind::kSlider: return std::to_string(item.Position());
    case Kind::kText: return item.ValueText();
    }
    // Reached by none of the four kinds; it gives the function a result on every path.
    return {};
}

// What the grid should show right after Set, in the first run.
std::string Expected(const Row& r) { return r.kind == Kind::kText ? r.text : std::to_string(r.value); }
// What the grid should show after the restart. Zero is a real value here, hence the test against
// -1's side: the recording rate is set to "4" and comes back as "2", the DVT box is set to "1" and
// comes back as "0".
std::string Restored(const Row& r) { return r.restored >= 0 ? std::to_string(r.restored) : Expected(r); }

// The first program sets all rows and is shut down, then a second one on the same folder is
// checked. Because checking starts only after the last row was set, a row that spoils an earlier
// one's stored value is caught as well.
TEST(SettingsRoundTrip, EveryGlobalAndSourceItemComesBackAfterARestart)
{
    // Declared outside the inner scope so that the folder outlives the first program and is still
    // there for the second.
    test::TempDir dir("brennot-round-trip");
    {
        Started first(dir.path());
        AppContext& app = first.program.App();
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Maze";
        e->number = 0;
        // Comes before the move below, which leaves `e` empty, and before the settings file, which
        // is written inside this experiment's folder.
        ASSERT_TRUE(CreateExperimentFolder(app.experiments.Root(), *e, nullptr));
        app.experiments.AddExperiment(std::move(e));
        // Needed as an argument by the writer; nothing here reads it afterwards.
        settings::SettingsRecordIndex scratch;
        // Gives the experiment a settings file of its own, holding the program's present settings,
        // before it is selected.
        ASSERT_TRUE(settings::WriteBinarySettingsFile(
            ExperimentPaths(app.experiments.Root(), "Maze").OverlayFolder(0) / "Maze.bnst",
            first.program.Window().Core().Settings(), scratch));
        // Selects by list index through the program's message handling; the line after confirms
        // that it took effect.
        first.program.Window().Core().OnMessage({kMsgSelectExperiment, 0, 0});
        ASSERT_EQ(app.experiments.GetCurrentExperiment(), 0);
        for (const Row& r : Rows()) {
            PropGridModel* grid = first.Grid(r.global);
            ASSERT_NE(grid, nullptr);
            ASSERT_NE(grid->Find(r.id), nullptr) << r.id;
            Set(*grid, r);
            // Tells a value the grid never took from one lost over the restart. It uses Expected,
            // since `restored` applies only once the settings were loaded again.
            EXPECT_EQ(Shown(*grid->Find(r.id), r), Expected(r)) << r.id << " did not take its value";
            // A calibration change has the sessions' files rewritten: the
            // Source window takes the next change once that job has ended.
            ASSERT_TRUE(test::WaitUntil([&] { return !first.program.Window().Core().Jobs().IsJobRunning(); }, 10000));
        }
    }
    // The first program was destroyed at the brace above, so whatever this one shows has come from
    // the folder.
    Started again(dir.path());
    // Nothing in this run selects an experiment: the program has to return to the last one by
    // itself. Stops the test otherwise, as the rows were set with that experiment current.
    ASSERT_NE(again.program.App().experiments.CurrentExperiment(), nullptr);
    for (const Row& r : Rows()) {
        SCOPED_TRACE(r.id);
        PropGridModel* grid = again.Grid(r.global);
        ASSERT_NE(grid, nullptr);
        const PropItem* item = grid->Find(r.id);
        ASSERT_NE(item, nullptr);
        // Both checks are non-fatal, so one run reports every row that fails, and whether the
        // grid, the working value or both are wrong.
        EXPECT_EQ(Shown(*item, r), Restored(r)) << "in the grid";
        EXPECT_TRUE(r.applied(again)) << "in the engines or layers";
    }
}

}  // namespace
}  // namespace brennot::frame
