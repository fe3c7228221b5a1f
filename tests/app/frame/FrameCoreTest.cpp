/*
 * Runs the frame core without a window: a rig builds a fresh application context in a temporary
 * folder, gives the core a ports object that records what a window would have been asked to do,
 * and the tests compare log codes, recorded calls, engine state and file bytes. Tests that need
 * sources call Construct and then FirstActivation, and most end with Teardown. Engines are shared
 * with whatever runs their channels, so the tests mostly touch engine state under a lock_guard on
 * the engine itself. A scripted set of sources can replace the real ones where recording states
 * have to be forced. Smaller tests check start-up conditions, pane IDs and the display records a
 * context owns without building a core.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <mutex>
#include <thread>
#include <vector>

#include "../../recording/control/FakeSources.h"
#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/StartupChecks.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SyntheticFileReader.h"
#include "engine/tracking/HZN_LED.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/video/AviWriter.h"
#include "engine/video/DynValuesHeader.h"
#include "engine/recorder/ChannelRecorder.h"
#include "settings/BinarySettingsReader.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/TextSettingsWriter.h"
#include "support/RecordingVolume.h"
#include "support/TempDir.h"
#include "platform/Processes.h"
#include "support/WaitUntil.h"
#include <algorithm>

namespace brennot::frame {
namespace {

using namespace std::chrono_literals;

// The public fields work in both directions: width, height, hz, chosenFile and answer are what the
// core is told, the others are what it did. Nothing here blocks or opens a window, so a test sets
// its answers first and reads the lists afterwards. The lists are not cleared between steps, so a
// test either clears them itself or expects the running count.
class FakePorts : public FramePorts {
public:
    std::vector<std::string> messages;
    int closes = 0;
    int refreshes = 0;
    int width = 1920, height = 1080, hz = 60;
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void CloseWindow() override { ++closes; }
    int DesktopWidth() const override { return width; }
    int DesktopHeight() const override { return height; }
    int DisplayFrequency() const override { return hz; }
    void RefreshVideoViews() override { ++refreshes; }
    // Keeps just the latest text for an ID, so a test can check what the status bar shows now, but
    // not how often it was written.
    std::map<int, std::string> statusTexts;
    void SetStatusText(int id, const std::string& text) override { statusTexts[id] = text; }
    int selectionsForgotten = 0;
    void ForgetEditSelections() override { ++selectionsForgotten; }
    // The settings dialogs: the next file chosen and the answer to questions.
    std::string chosenFile;
    std::vector<std::string> dialogs;  // "save <filter> <proposed>" or "open ..."
    std::vector<std::string> questions;
    bool answer = false;
    std::string ChooseFile(bool save, const std::string& filter, const std::string& proposed) override
    {
        // The proposed path is recorded even when the dialog is then cancelled. An empty
        // chosenFile plays the cancelled dialog. The same answer is given to each call until the
        // test changes it, so a test that wants a cancel after a choice has to clear the field.
        dialogs.push_back(std::string(save ? "save " : "open ") + filter + " " + proposed);
        return chosenFile;
    }
    bool AskYesNo(const std::string& q) override
    {
        questions.push_back(q);
        return answer;
    }
};

// The index passed as from is exclusive: a test takes Newest() before the action and gets just the
// lines the action added. With from at 10 and the newest line at 12 the result holds the codes of
// 11 and 12; if nothing was logged the loop does not run and the result is empty.
std::vector<std::string> CodesSince(const zorvui::ZorvLog& log, int from)
{
    std::vector<std::string> codes;
    for (int i = from + 1; i <= log.Newest(); ++i) codes.push_back(log.GetRecordCode(i));
    return codes;
}

/// A frame core over a fresh application context in its own folder; the
/// sources are optional (a fake put in before the core is built).
template <typename Ports>
struct CoreRig {
    // The fake sources are bound in the constructor's body, so after the core exists but before a
    // test can call Construct on it. The control keeps using the object it was given, so a test
    // declares its fake before the rig, which makes the rig go first at the end of the test.
    explicit CoreRig(bool simulatedCamera = false, recording::SourceAccess* sources = nullptr)
        : app(OptionsIn(dir, simulatedCamera)), core(app, ports)
    {
        if (sources) app.control.Rebind(*sources);
    }
    static AppOptions OptionsIn(const test::TempDir& folder, bool simulatedCamera)
    {
        AppOptions options;
        options.configFolder = folder.path();
        options.simulatedCamera = simulatedCamera;
        options.simulatedTriggerBox = simulatedCamera;  // a camera runs triggered by the box
        return options;
    }
    // The order of these four members matters. They are initialised from top to bottom: the
    // options need the folder, and the core needs the context and the ports. Destruction runs the
    // other way, so the core goes before what it refers to and the folder goes last. The tests
    // also unpack the rig by position with a structured binding, which follows the same order.
    test::TempDir dir{"brennot-frame"};
    AppContext app;
    Ports ports;
    FrameCore core;
};

TEST(FrameCore, StartUpLinesInOrderAndTheDisplayIsOnlyReported)
{
    CoreRig<FakePorts> rig;
    auto& [dir, app, ports, core] = rig;
    // Taken after the rig is built, so that lines logged while the context was set up do not
    // count. Index before + 1 is then the first line of Construct (C100) and before + 2 the second
    // (C194), which the message checks below rely on.
    const int before = app.log.Newest();
    core.Construct();
    EXPECT_EQ(CodesSince(app.log, before),
              (std::vector<std::string>{"C100", "C194", "C947", "C132", "C101", "C183", "C103"}));
    EXPECT_EQ(app.log.GetRecordMessage(app.log.Newest()), "Current display frequency 60 Hz");
    EXPECT_NE(app.log.GetRecordMessage(before + 1).find("Brennot version "), std::string::npos);
    EXPECT_EQ(app.log.GetRecordMessage(before + 2), "Previous video configuration was \"No Video Config\"");
    // The same lines went to the capture log.
    EXPECT_TRUE(app.captureLog.IsOpen());
    // The numbers follow from the fake desktop of 1920 by 1080: three frames of 640 by 480 in each
    // direction need 1920 by 1440, which is too high, while at reduction 2 they need 960 by 720
    // and fit.
    EXPECT_EQ(core.Views().Grid().gridDimension, 3);
    EXPECT_EQ(core.Views().Grid().reduction, 2);
    // The overlays widen their lines for the reduced views.
    EXPECT_EQ(DisplayReductionFactor(), 2);
    EXPECT_TRUE(app.compositor->IsDeviceReady());
    EXPECT_EQ(app.engine.RenderWindow(), app.compositor.get());
    EXPECT_EQ(app.engine.imageKernelThreadCount.load(), ImageKernelThreads(platform::GetProcessorCoreCount()));
    core.ReportLayout(false, false);
    EXPECT_EQ(app.log.GetRecordCode(app.log.Newest()), "C812");
    core.ReportLayout(true, true);
    EXPECT_EQ(app.log.GetRecordCode(app.log.Newest()), "C811");
    // The combination (true, false) must log nothing. The index is compared instead of the code,
    // because a second C811 would look just like the one already there.
    const int last = app.log.Newest();
    core.ReportLayout(true, false);
    EXPECT_EQ(app.log.Newest(), last);
    core.Teardown();
    EXPECT_EQ(app.log.GetRecordCode(app.log.Newest()), "C225");
}

TEST(FrameCore, ADisplayThatCannotBeSetUpIsSaidAndTheProgramRunsOn)
{
    CoreRig<FakePorts> rig;
    auto& [dir, app, ports, core] = rig;
    // The desktop is emptied before Construct, since that call has to notice it and report it. The
    // test then goes on to FirstActivation to show that a missing display does not keep the
    // sources from being made.
    ports.width = 0;  // nothing to show frames on
    ports.height = 0;
    core.Construct();
    ASSERT_EQ(ports.messages.size(), 1u);
    EXPECT_NE(ports.messages[0].find("runs on without video"), std::string::npos);
    core.FirstActivation();  // the sources still come up
    EXPECT_NE(app.channels.Slot(0), nullptr);
}

TEST(FrameCore, ThreadCountIsTheCoreCountUpToSix)
{
    // The pairs cover both limits: 12 cores are cut to 6 threads, and a core count of 0 still
    // gives 1 thread, so the kernels never end up with none. The cases 1, 4 and 6 pass through
    // unchanged.
    const std::pair<int, int> cases[] = {{1, 1}, {4, 4}, {6, 6}, {12, 6}, {0, 1}};
    for (auto [cores, threads] : cases) EXPECT_EQ(ImageKernelThreads(cores), threads) << cores;
    EXPECT_EQ(VideoConfigName(1), "Cameras");
    EXPECT_EQ(VideoConfigName(2), "Files");
    EXPECT_EQ(VideoConfigName(7), "No Video Config");
}

// OnClose returns true when the window may go at once. Otherwise it tells the sources to stop,
// returns false and leaves the close pending; from then on a kStopFinished message makes the core
// look again, and it asks the ports to close the window once no source is writing or prepared. The
// test plays the recorder by changing the fake's states and sending those messages itself.
TEST(FrameCore, CloseWaitsWhileAnySourceRecordsIsPreparedOrArmed)
{
    recording::test::FakeSources fake;
    CoreRig<FakePorts> rig(false, &fake);
    auto& [dir, app, ports, core] = rig;
    core.Construct();

    // Nothing configured: the close goes through at once.
    EXPECT_TRUE(core.OnClose());

    // One of two sources records: the close waits, the sources are told to stop.
    fake.stopAtNextFrame = true;
    // Source 0 writes while source 1 is merely in use, so one busy source out of two is enough to
    // hold the close.
    fake.Use(0).writing = true;
    fake.Use(1);
    EXPECT_FALSE(core.OnClose());
    EXPECT_TRUE(core.IsClosePending());
    // The stop carries the mark the control holds for this stop, so the expected entry is put
    // together from StopMark() and not from a fixed number.
    EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(), "stop 0 " + std::to_string(app.control.StopMark())),
              fake.calls.end());
    // A file that could not be finished is still logged while the close
    // waits, with no box in the way of the closing.
    const std::size_t boxes = ports.messages.size();
    core.OnMessage({recorder_message::kRecorderEvent, recorder_message::kCloseFailed, 0});
    EXPECT_EQ(app.log.GetRecordCode(app.log.Newest()), "C154");
    EXPECT_EQ(ports.messages.size(), boxes);
    // The writing ended at the next frame; a prepared recording still holds the close.
    fake.states[0].writing = false;
    // Source 1 becomes prepared before source 0 reports its end. The report therefore finds nobody
    // writing but one source still holding files, and closes must stay at 0. Only the second
    // report, sent after prepared is cleared, brings it to 1.
    fake.states[1].prepared = true;
    core.OnMessage({recorder_message::kRecorderEvent, recorder_message::kStopFinished, 0});
    EXPECT_EQ(ports.closes, 0);
    fake.states[1].prepared = false;
    core.OnMessage({recorder_message::kRecorderEvent, recorder_message::kStopFinished, 1});
    EXPECT_EQ(ports.closes, 1);
    EXPECT_TRUE(core.OnClose());
}

TEST(FrameCore, CloseWhileOnlyArmedOrPreparedDisarmsDropsTheFilesAndCloses)
{
    // No recorder reports on a recording that never started: the close
    // cannot wait for one.
    test::RoomyRecordingVolume volume;
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "armed");
        CoreRig<FakePorts> rig(true);
        auto& [dir, app, ports, core] = rig;
        core.Construct();
        core.FirstActivation();
        ChannelEngine& engine = *app.channels.Slot(0)->Engine();
        if (prepared) {
            // The guard lives as long as this branch, so the engine is unlocked again before the
            // control and the core are asked to look at the recordings below.
            std::lock_guard<ChannelEngine> guard(engine);
            engine.Recording().SetRecordingFolder(dir.path());
            ASSERT_TRUE(engine.Recording().SetOutputFileNames("Session1.AVI", "Session1.bntk", ""));
            engine.Recording().SetSettingsRecordSet({10, 0, 0, 0, 30, 0, 0, 0});
            ASSERT_EQ(engine.Recording().PrepareRecordingFiles(), kPrepareReady);
            // The file has to exist here, or its absence after OnClose would prove nothing:
            // preparing creates it on disk before a single frame is written.
            ASSERT_TRUE(std::filesystem::exists(dir.path() / "Session1.AVI"));
        } else {
            app.control.SetArmedState(true);
            ASSERT_TRUE(engine.Recording().IsStartArmedOnTrigger());
        }
        // Both variants must count as an active recording. Otherwise OnClose would return true
        // simply because nothing was going on, and the test would not reach the path that disarms
        // and drops the files.
        ASSERT_TRUE(app.control.IsAnyRecordingActive());
        EXPECT_TRUE(core.OnClose());
        EXPECT_FALSE(core.IsClosePending());
        EXPECT_FALSE(app.control.IsArmed());
        EXPECT_FALSE(engine.Recording().IsStartArmedOnTrigger());
        EXPECT_FALSE(engine.Recording().IsRecorderPrepared());
        // The files prepared for a recording that never came are gone.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "Session1.AVI"));
        core.Teardown();
    }
}

TEST(FrameCore, SimulatedCameraShowsTrackedVideoInSourceOne)
{
    CoreRig<FakePorts> rig(true);
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    EXPECT_EQ(core.SourceModes().VideoConfiguration(), kVideoConfigCameras);
    // No window is there to announce its view, so the test registers view 0 and marks it present
    // itself. The wait further down needs the compositor to have composed more than three times.
    app.compositor->RegisterView(0, true);
    app.compositor->SetViewPresent(0, true);
    core.FirstActivation();
    core.FirstActivation();  // a second activation changes nothing
    EXPECT_EQ(ports.refreshes, 1);
    SourceChannel* slot = app.channels.Slot(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetInputKind(), kInputCamera);
    EXPECT_EQ(app.channels.Slot(1)->GetInputKind(), kInputNone);
    // The frame is the size of the camera's picture.
    ASSERT_NE(slot->Camera(), nullptr);
    EXPECT_EQ(core.Views().FrameWidth(), slot->Camera()->GetImageWidth());
    EXPECT_EQ(core.Views().FrameHeight(), slot->Camera()->GetImageHeight());
    {
        std::lock_guard<ChannelEngine> guard(*slot->Engine());
        EXPECT_EQ(slot->Engine()->GetFrameWidth(), slot->Camera()->GetImageWidth());
        EXPECT_EQ(slot->Engine()->Source().GetTrackingType(), TrackingType::kBody);
        ASSERT_NE(slot->Engine()->Arena().Access().Get(), nullptr);
    }
    // Frames arrive, are tracked and composed.
    const bool found = test::WaitUntil(
        [&] {
            // The lock is taken anew for each poll and released between polls, so the frames being
            // waited for can get into the engine. Holding it across the whole wait would keep them
            // out. The 30 seconds are an upper limit, not a delay: the wait ends as soon as the
            // condition holds.
            std::lock_guard<ChannelEngine> guard(*slot->Engine());
            return slot->Engine()->GetAnimal()->body.found && app.compositor->Compositions() > 3;
        },
        30s);
    EXPECT_TRUE(found);

    // The LED command reaches the engine: its LEDs search the arena's area
    // with their colour vectors.
    core.Experiments().experimentSelected = true;
    core.SourceModes().OnTrackingCommand(TrackingType::kLed);
    {
        std::lock_guard<ChannelEngine> guard(*slot->Engine());
        ChannelEngine& e = *slot->Engine();
        EXPECT_EQ(e.Source().GetTrackingType(), TrackingType::kLed);
        const AreaRect area = e.Tracking().TrackingAreaRect();
        // The right edge has to be a column inside the frame, so for a frame 640 wide it may be
        // 639 at most. The loop then checks that the LEDs took over exactly this area, as left and
        // right must match it.
        ASSERT_LT(area.right, e.GetFrameWidth());
        for (const HZN_LED& led : e.GetAnimal()->leds) {
            EXPECT_EQ(led.full.left, area.left);
            EXPECT_EQ(led.full.right, area.right);
            EXPECT_GE(led.colorVector[0], 0.0f);
        }
    }
    core.Teardown();
}

TEST(FrameCore, FactorySettingsGiveEveryCameraItsDefaults)
{
    CoreRig<FakePorts> rig(true);
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    core.FirstActivation();
    SourceChannel* slot = app.channels.Slot(0);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->HasConnectedCamera());
    ChannelEngine& e = *slot->Engine();
    // The values are first moved away from their defaults: the rate to 60 against 30, the gain to
    // 5 against 0, and both tracker flags to false against true. Without this a restore that did
    // nothing would pass as well, which is also why the rate and the gain are asserted before the
    // restore.
    slot->SetChannelFrameRate(60, true);
    slot->Camera()->SetGain(5);
    {
        std::lock_guard<ChannelEngine> guard(e);
        ASSERT_EQ(e.Source().GetFrameRate(), 60);
        e.Tracking().LedSettings().SetLedPureColors(false);
        e.Tracking().MarkerSettings().SetMarkerSingleAnimal(false);
    }
    ASSERT_EQ(slot->Camera()->GetGain(), 5);

    EXPECT_TRUE(core.SettingsFiles().RestoreFactorySettings());
    EXPECT_EQ(slot->Camera()->GetFrameRate(), 30);
    EXPECT_EQ(slot->Camera()->GetGain(), 0);
    {
        std::lock_guard<ChannelEngine> guard(e);
        EXPECT_EQ(e.Source().GetFrameRate(), 30);
        EXPECT_TRUE(e.Tracking().LedSettings().IsLedPureColors());
        EXPECT_TRUE(e.Tracking().MarkerSettings().IsMarkerSingleAnimal());
    }
    // The restore holds frames back while it works, and a gate left set would keep source 1
    // without frames from then on.
    EXPECT_FALSE(app.channels.AnyGateSet(0));
    core.Teardown();
}

TEST(FrameCore, FrameResolutionChangeResizesEverySourceAndRebuildsTheDisplay)
{
    CoreRig<FakePorts> rig;
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    core.FirstActivation();
    // Kept for comparing identity only. The change of resolution replaces the compositor, so this
    // pointer must not be followed after it.
    const views::LayerCompositor* before = app.compositor.get();
    const int refreshes = ports.refreshes;
    auto engine = [&app](int i) { return app.channels.Slot(i)->Engine(); };
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        std::lock_guard<ChannelEngine> guard(*engine(i));
        // Places 3 and 2 are chosen because a frame narrower than 640 moves them: the timecode
        // goes from 3 to 1 and the file name from 2 to 4. The running flag below is set so that
        // the change can be seen to clear it.
        engine(i)->Display().SetTimecodeLocation(3);
        engine(i)->Display().SetFileNameLocation(2);
        engine(i)->Files().SetFileRunning(true);
    }
    // Source 1's arena and tracking survive every change of size.
    {
        std::lock_guard<ChannelEngine> guard(*engine(0));
        ASSERT_NE(engine(0)->Arena().CreateArena().Get(), nullptr);
        engine(0)->Arena().AddArenaRectangle(320, 240, 300, 220, 0.0f, 3);
        engine(0)->Source().SetTrackingType(TrackingType::kBody);
    }
    // Takes the lock of engine 0 itself, so it is called outside any guard on that engine. It
    // expects exactly one shape, which also catches an arena that was rebuilt twice as well as one
    // that was lost.
    auto designKept = [&] {
        std::lock_guard<ChannelEngine> guard(*engine(0));
        return engine(0)->Arena().Access().Get() != nullptr && engine(0)->Arena().Access()->shapes.size() == 1u &&
               engine(0)->Source().GetTrackingType() == TrackingType::kBody;
    };
    // Sizes the engines cannot take change nothing.
    core.Views().ChangeFrameResolution(-1, 1, 240);
    // Each of the two calls has one usable dimension: width 1 goes with height 240, and height
    // 20000 with width 640. The width and the height therefore both have to be checked, and a
    // refused call must stop before the editing selections are dropped.
    core.Views().ChangeFrameResolution(-1, 640, 20000);
    EXPECT_EQ(core.Views().FrameWidth(), 640);
    EXPECT_EQ(ports.selectionsForgotten, 0);
    // Below 640 wide: the labels move to their alternative places.
    core.Views().ChangeFrameResolution(-1, 320, 240);
    EXPECT_EQ(ports.selectionsForgotten, 1);
    EXPECT_TRUE(designKept());
    // Another line is logged after this one while the display is rebuilt, so the text is found one
    // before the newest. In the later call, which leaves the display alone, the resolution line is
    // itself the newest.
    EXPECT_NE(app.log.GetRecordMessage(app.log.Newest() - 1).find("Frame resolution changed to 320x240"),
              std::string::npos);
    EXPECT_EQ(ports.statusTexts[50157], " 320x240 ");
    EXPECT_EQ(core.Views().FrameWidth(), 320);
    EXPECT_EQ(core.Views().FrameHeight(), 240);
    EXPECT_EQ(DisplayReductionFactor(), 1);  // the grid of 320 x 240 frames fits the desktop
    ASSERT_NE(app.compositor.get(), nullptr);
    EXPECT_NE(app.compositor.get(), before);
    EXPECT_EQ(app.engine.RenderWindow(), app.compositor.get());
    EXPECT_EQ(ports.refreshes, refreshes + 1);
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        std::lock_guard<ChannelEngine> guard(*engine(i));
        EXPECT_EQ(engine(i)->GetFrameWidth(), 320) << i;
        EXPECT_EQ(engine(i)->Display().GetTimecodeLocation(), 1) << i;
        EXPECT_EQ(engine(i)->Display().GetFileNameLocation(), 4) << i;
        EXPECT_FALSE(engine(i)->Files().IsFileRunning()) << i;
        // Put back to 3 so that the next change, to a width of 800, can show that it leaves the
        // place alone. A value still at 1 could not tell the two cases apart.
        engine(i)->Display().SetTimecodeLocation(3);
    }
    // A file's size for one view, wide enough: the labels stay; without a
    // display only the sizes change.
    const views::LayerCompositor* display = app.compositor.get();
    // The view index only shapes the log line, where index 2 reads as View 3; the engines all take
    // the new size, as the loop below checks. With both flags false the compositor object stays
    // the same, the views are not refreshed and the selections are kept.
    core.Views().ChangeFrameResolution(2, 800, 600, false, false);
    EXPECT_EQ(app.log.GetRecordMessage(app.log.Newest()), "Frame resolution for View 3 changed to 800x600");
    EXPECT_EQ(app.compositor.get(), display);
    EXPECT_EQ(ports.refreshes, refreshes + 1);
    EXPECT_EQ(ports.selectionsForgotten, 1);
    EXPECT_TRUE(designKept());
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        std::lock_guard<ChannelEngine> guard(*engine(i));
        EXPECT_EQ(engine(i)->GetFrameWidth(), 800) << i;
        EXPECT_EQ(engine(i)->Display().GetTimecodeLocation(), 3) << i;
    }
    core.Teardown();
}

/// Records, with every mode handed to a source, whether frames were held
/// back and the settings writers told to wait at that moment.
struct SwitchWatch : recording::test::FakeSources {
    // Null until the test fills it in. The rig needs the fake for its own construction, and the
    // context lives inside the rig, so the pointer can only be set after both exist. A mode handed
    // over before that would go through a null pointer.
    AppContext* app = nullptr;
    void SetTrackingMode(int i, TrackingType mode) override
    {
        // The base class runs first because it appends the entry that the next statement extends.
        // The gate and the switching flag are read at this very moment; after the command has
        // returned both are down again and could no longer be observed.
        FakeSources::SetTrackingMode(i, mode);
        calls.back() += std::string(app->channels.AnyGateSet(i) ? " held" : " open") +
                        (app->experiments.IsSwitchingTrackingMode() ? " switching" : "");
    }
};

TEST(FrameCore, TrackingCommandsSwitchStopAndAreRefusedWithoutAnExperiment)
{
    SwitchWatch fake;
    CoreRig<FakePorts> rig(false, &fake);
    auto& [dir, app, ports, core] = rig;
    fake.app = &app;
    core.Construct();
    core.FirstActivation();
    fake.Use(0);
    std::vector<int> records;
    // Collects the type of each settings record the core reports as changed. It must stay empty
    // through the refused commands and receives one entry for each accepted step, which is checked
    // after the loop.
    core.SettingsFiles().settingsRecordChanged = [&records](int type) { records.push_back(type); };

    // No experiment: every command is refused with its own text and changes nothing.
    const std::pair<TrackingType, const char*> refusals[] = {
        {TrackingType::kBody, "Object Contour"},
        {TrackingType::kLed, "LED"},
        {TrackingType::kMarkers, "Color Markers"},
        {TrackingType::kExtendedMarkers, "Extended Color Markers"}};
    // The list is cleared for each mode so that the comparison proves one box per refusal. The
    // empty call list and the empty records afterwards show that a refusal stops before the
    // sources, the frames or the settings are touched.
    for (auto [mode, name] : refusals) {
        ports.messages.clear();
        core.SourceModes().OnTrackingCommand(mode);
        EXPECT_EQ(ports.messages, std::vector<std::string>{std::string("Can not switch to ") + name +
                                                           " mode, since experiment is not selected"});
    }
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(app.control.GetTrackingMode(), TrackingType::kNone);
    EXPECT_FALSE(app.experiments.IsSwitchingTrackingMode());
    EXPECT_TRUE(records.empty());

    // Contour, then LED directly (one started line, no stopped line), then
    // LED again stops it. Each switch holds the frames back and the writers
    // off, and stores the experiment's global record.
    core.Experiments().experimentSelected = true;
    // The mode is the stored number of the command given, and after is the stored mode expected
    // once it is done. A command for the mode already running switches it off: with LED on, {2, 0}
    // leads to mode 0 and C149. A command for another mode switches straight over: {2, 2} comes
    // while mode 1 runs and logs just C148. The steps build on one another and cannot be
    // reordered.
    struct Step {
        int mode;
        int after;
        const char* code;
        const char* text;
    };
    const Step steps[] = {{1, 1, "C145", "Tracking switched to Object Contour mode"},
                          {2, 2, "C148", "Tracking switched to LED mode"},
                          {2, 0, "C149", "LED tracking stopped"},
                          {4, 4, "C217", "Tracking switched to Extended Color Markers mode"},
                          {4, 0, "C216", "Extended Color Markers tracking stopped"}};
    for (const Step& step : steps) {
        fake.calls.clear();
        const int before = app.log.Newest();
        // The conversion result is dereferenced without a check, so the table may hold only
        // numbers that are valid stored modes.
        core.SourceModes().OnTrackingCommand(*TrackingTypeFromStored(step.mode));
        EXPECT_EQ(StoredValue(app.control.GetTrackingMode()), step.after) << step.text;
        // The whole list is compared, so one command must reach source 0 exactly once. For the
        // second step the entry reads "mode 0 2 held switching": source 0 got mode 2 while its
        // gate was set and the switching flag was up.
        EXPECT_EQ(fake.calls, std::vector<std::string>{"mode 0 " + std::to_string(step.after) + " held switching"})
            << step.text;
        EXPECT_EQ(CodesSince(app.log, before), std::vector<std::string>{step.code}) << step.text;
        EXPECT_EQ(app.log.GetRecordMessage(app.log.Newest()), step.text);
        EXPECT_FALSE(app.channels.AnyGateSet(0));
        EXPECT_FALSE(app.experiments.IsSwitchingTrackingMode());
    }
    EXPECT_EQ(records, std::vector<int>(std::size(steps), 10000));
    core.Teardown();
}

// Reads in binary mode so that the bytes arrive unchanged and can be compared with binary settings
// as well as with text. A file that cannot be opened gives an empty string and no error, so
// callers that care about existence check it separately.
std::string FileText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(FrameCore, SaveSettingsWritesTheExperimentsOwnFileOrAsksForOne)
{
    CoreRig<FakePorts> rig;
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    core.FirstActivation();
    // No experiment: the save dialog, and nothing written when it is cancelled.
    ports.chosenFile.clear();
    core.SettingsFiles().SaveSettings();
    ASSERT_EQ(ports.dialogs.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. The rest of the entry holds the filter and the proposed path, which are not of
    // interest here.
    EXPECT_EQ(ports.dialogs[0].rfind("save Settings Files", 0), 0u);

    auto experiment = std::make_unique<HZN_Experiment>();
    experiment->name = "Maze";
    experiment->number = 1;
    app.experiments.SetRoot(dir.path());
    app.experiments.AddExperiment(std::move(experiment));
    app.experiments.SetCurrentExperiment(0);
    app.experiments.SetCurrentOverlay(0);
    const std::filesystem::path own = core.SettingsFiles().ExperimentSettingsFile();
    // The experiment was only added in memory, so the folder its settings file belongs in is made
    // by the test before the save.
    std::filesystem::create_directories(own.parent_path());
    // With one: its own file, without asking.
    ports.dialogs.clear();
    app.settingsRecords.sceneTransparency = 0.25f;
    core.SettingsFiles().SaveSettings();
    EXPECT_TRUE(ports.dialogs.empty());
    const std::string written = FileText(own);
    // Built from the live set-up after the save. Nothing changes in between, so the file must
    // match it byte for byte; for an experiment the binary form is expected, not the text form.
    const std::vector<std::uint8_t> expected = settings::BuildBinarySettings(core.Settings());
    EXPECT_EQ(written, std::string(expected.begin(), expected.end()));
    core.Teardown();
}

/// The arena's and its zones' shapes, one line each.
std::string ShapesOf(ChannelEngine& e)
{
    // Locks the engine itself, so callers must not hold the guard. The lines come in a fixed
    // order, the arena's shapes first and then those of each zone by index, and positions are
    // rounded to one decimal. Two texts can therefore be compared directly, and differences too
    // small to change that decimal do not count.
    std::lock_guard<ChannelEngine> guard(e);
    const auto a = e.Arena().Access();
    if (!a) return "no arena";
    std::string out;
    auto describe = [&out](const char* owner, const HZN_Shape& s) {
        char line[160];
        std::snprintf(line, sizeof line, "%s kind %d op %d at %.1f %.1f size %.1f %.1f points %d\n", owner, s.kind,
                      s.combineOperation, s.centerX, s.centerY, s.halfWidth, s.halfHeight, s.pointCount);
        out += line;
    };
    for (const auto& s : a->shapes) describe("arena", *s);
    for (int z = 0; z < a->ZoneCount(); ++z)
        for (const auto& s : a->Zone(z)->shapes) describe(a->Zone(z)->name.c_str(), *s);
    return out;
}

// Save Settings As and Load Settings give back every tracker option, the
// camera's values and the zones' shapes, in the text file (no experiment)
// and in the binary file (an experiment's).
TEST(FrameCore, SettingsRoundTripGivesTrackerOptionsCameraValuesAndShapesBack)
{
    CoreRig<FakePorts> rig(true);
    auto& [dir, app, ports, core] = rig;
    // Entered before Construct and under the serial number the core uses for its simulated camera.
    // The assertion on the model below proves that source 1 really got this camera.
    app.simulatedCameras.AddCamera({std::string(kFireflyMvColor), FrameCore::kSimulatedCameraSerial, 30});
    core.Construct();
    core.FirstActivation();
    SourceChannel* slot = app.channels.Slot(0);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->Camera(), nullptr);
    ASSERT_TRUE(slot->Camera()->IsFireflyMvColor());
    CameraDevice& cam = *slot->Camera();
    ChannelEngine& e = *slot->Engine();
    // The two single-animal flags are set to the opposite of on, so that flipping on changes all
    // the flags together. The round trip calls this with two sets that differ in each value (5
    // against 1, gain 6 against 1, brightness 12 against 3, and so on); an option missing from the
    // file then shows up as the second set's value.
    auto setOptions = [&](bool on, int level, int gain, int brightness, int red, int blue, float shutter) {
        {
            std::lock_guard<ChannelEngine> guard(e);
            e.Tracking().LedSettings().SetLedPureColors(on);
            e.Tracking().LedSettings().SetLedFilterDetails(on);
            e.Tracking().MarkerSettings().SetMarkerDefaultColors(on);
            e.Tracking().MarkerSettings().SetMarkerFilterDetails(level);
            e.Tracking().LedSettings().SetLedSingleAnimal(!on);
            e.Tracking().MarkerSettings().SetMarkerSingleAnimal(!on);
        }
        cam.SetGain(gain);
        // Automatic brightness goes off before a brightness is set, so that the fixed value is
        // what the camera holds and what the file has to bring back.
        cam.SetAutoBrightness(false);
        cam.SetBrightness(brightness);
        cam.SetWhiteBalance(red, blue);
        cam.SetShutter(shutter);
    };
    {
        std::lock_guard<ChannelEngine> guard(e);
        e.Arena().DeleteArena();
        auto a = e.Arena().CreateArena();
        ASSERT_TRUE(a);
        e.Arena().AddArenaRectangle(320, 240, 300, 220, 0, 3);
        auto zone = std::make_unique<HZN_BasicZOI>(0);
        zone->name = "Nest";
        zone->shortName = "ZS1.1";
        a->AddZone(std::move(zone));
        e.Arena().AddZoneEllipse(0, 200, 150, 40, 25, 0, 3);
        // The cast relies on AddZoneFreehand returning a freehand shape. It is needed because the
        // points are added one at a time through the derived type, and only after the last one are
        // they normalised, the shape rebuilt and the arena told of the change.
        auto* f = static_cast<HZN_FreehandShape*>(e.Arena().AddZoneFreehand(0, 0, 0));
        for (auto [x, y] : {std::pair{400.0f, 300.0f}, {480.0f, 310.0f}, {470.0f, 400.0f}, {405.0f, 390.0f}})
            f->AddPoint(x, y);
        f->NormalizePoints();
        f->Rebuild();
        e.Arena().ArenaChanged();
    }
    const std::string shapes = ShapesOf(e);
    // Three lines are expected: the arena's rectangle, the zone's ellipse and its freehand
    // outline. The assertion keeps the later comparison from succeeding on a design that was never
    // complete.
    ASSERT_EQ(std::count(shapes.begin(), shapes.end(), '\n'), 3) << shapes;

    // Saves one set of values, overwrites them with another, deletes the arena, loads the file and
    // expects the first set back. A failed assertion in here leaves only the lambda, so the test
    // itself goes on with the next format. The second call runs with an experiment selected, which
    // is what turns the saved file into the binary form.
    auto roundTrip = [&](const std::filesystem::path& path, const char* what) {
        setOptions(true, 5, 6, 12, 470, 650, 8.5f);
        ports.chosenFile = path.string();
        core.SettingsFiles().SaveSettingsAs();
        ASSERT_TRUE(std::filesystem::exists(path)) << what;
        setOptions(false, 1, 1, 3, 500, 500, 2.0f);
        {
            std::lock_guard<ChannelEngine> guard(e);
            e.Arena().DeleteArena();
        }
        ASSERT_TRUE(core.SettingsFiles().LoadSettingsAndRefresh(path))
            << what << ": " << ::testing::PrintToString(ports.messages);
        {
            std::lock_guard<ChannelEngine> guard(e);
            EXPECT_TRUE(e.Tracking().LedSettings().IsLedPureColors()) << what;
            EXPECT_TRUE(e.Tracking().LedSettings().GetLedFilterDetails()) << what;
            EXPECT_TRUE(e.Tracking().MarkerSettings().IsMarkerDefaultColors()) << what;
            EXPECT_EQ(e.Tracking().MarkerSettings().GetMarkersDetailFilter(), 5) << what;
            EXPECT_FALSE(e.Tracking().LedSettings().IsLedSingleAnimal()) << what;
            EXPECT_FALSE(e.Tracking().MarkerSettings().IsMarkerSingleAnimal()) << what;
        }
        EXPECT_EQ(cam.GetGain(), 6) << what;
        EXPECT_EQ(cam.GetBrightness(), 12) << what;
        EXPECT_EQ(cam.GetWhiteBalanceRed(), 470) << what;
        EXPECT_EQ(cam.GetWhiteBalanceBlue(), 650) << what;
        EXPECT_NEAR(cam.GetShutter(), 8.5f, 0.01f) << what;
        EXPECT_EQ(ShapesOf(e), shapes) << what;
    };
    roundTrip(dir.path() / "rig.txt", "text");

    auto experiment = std::make_unique<HZN_Experiment>();
    experiment->name = "Maze";
    experiment->number = 1;
    app.experiments.SetRoot(dir.path());
    app.experiments.AddExperiment(std::move(experiment));
    app.experiments.SetCurrentExperiment(0);
    app.experiments.SetCurrentOverlay(0);
    roundTrip(dir.path() / "rig.bnst", "binary");
    // The streamed message is evaluated only when the expectation fails, that is when the list is
    // not empty, so front() is never called on an empty list.
    EXPECT_TRUE(ports.messages.empty()) << ports.messages.front();
    core.Teardown();
}

TEST(FrameCore, SettingsAreSavedAsAndLoadedBackWithTheFramesHeldBack)
{
    CoreRig<FakePorts> rig;
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    core.FirstActivation();
    // The arena transparency stands for the settings.
    float& transparency = app.settingsRecords.sceneTransparency;
    // Transparency is a reference into the live records, so the result of a load shows up without
    // fetching it again. The value 0.25 is the one saved; 0.75 is put in afterwards so that a load
    // has something to undo.
    transparency = 0.25f;

    // Without an experiment: the text settings, ".bnst" added to a bare
    // name. Saving and loading offer the same extensions.
    const std::string filter = "Settings Files (*.bnst *.cst *.txt);;All Files (*)";
    ports.chosenFile = (dir.path() / "rig").string();
    core.SettingsFiles().SaveSettingsAs();
    // Cleared so that the load dialog counts as cancelled: only its filter and its starting folder
    // are of interest here.
    ports.chosenFile.clear();
    core.SettingsFiles().LoadSettings();
    // Nothing loaded yet: both dialogs start in the data folder, not in the
    // folder the program was started from.
    const std::string data = app.experiments.Root().string();
    // If the data folder were empty, both expected strings would end in nothing and a dialog
    // without any starting folder would pass too.
    ASSERT_FALSE(data.empty());
    ASSERT_EQ(ports.dialogs, (std::vector<std::string>{"save " + filter + " " + data, "open " + filter + " " + data}));
    const std::filesystem::path saved = dir.path() / "rig.bnst";
    ASSERT_TRUE(std::filesystem::exists(saved));
    const std::string text = FileText(saved);
    EXPECT_EQ(text, settings::BuildTextSettings(core.Settings()));
    // An existing file is kept unless the user agrees.
    transparency = 0.75f;
    ports.chosenFile = saved.string();
    core.SettingsFiles().SaveSettingsAs();
    // The answer is still the default false, so the question is asked once and the file keeps its
    // old text even though the live setting is 0.75 by now.
    EXPECT_EQ(ports.questions, std::vector<std::string>{"File rig.bnst exists. Overwrite it?"});
    EXPECT_EQ(FileText(saved), text);

    // Loading it brings the setting back; the frames were held meanwhile
    // and flow again after.
    EXPECT_TRUE(core.SettingsFiles().LoadSettingsAndRefresh(saved));
    EXPECT_EQ(settings::BuildTextSettings(core.Settings()), text);
    EXPECT_FLOAT_EQ(transparency, 0.25f);
    EXPECT_FALSE(app.channels.AnyGateSet(0));
    EXPECT_TRUE(ports.messages.empty());
    // A damaged file says why and changes nothing.
    transparency = 0.75f;
    {
        // The stream is a temporary and is closed at the end of this statement, so the text is on
        // disk before the file is loaded.
        std::ofstream(dir.path() / "bad.txt") << "not a settings file\n";
    }
    EXPECT_FALSE(core.SettingsFiles().LoadSettingsAndRefresh(dir.path() / "bad.txt"));
    EXPECT_EQ(ports.messages.size(), 1u);
    EXPECT_FLOAT_EQ(transparency, 0.75f);
    // A missing one says so, and the factory defaults stand in.
    EXPECT_FALSE(core.SettingsFiles().LoadSettingsAndRefresh(dir.path() / "missing.txt"));
    // The two failures end differently. A damaged file leaves the set-up alone and the
    // transparency stays at 0.75, while a missing one puts the defaults in and leaves no current
    // settings path. The message count runs on from the first failure, hence 2.
    EXPECT_EQ(ports.messages.size(), 2u);
    EXPECT_FLOAT_EQ(transparency, settings::ProgramRecords{}.sceneTransparency);
    EXPECT_TRUE(core.SettingsFiles().CurrentSettingsPath().empty());
    EXPECT_FALSE(app.channels.AnyGateSet(0));

    // With an experiment: a binary settings file proposed in the current
    // overlay's folder; its own file is refused while it holds sessions.
    auto experiment = std::make_unique<HZN_Experiment>();
    experiment->name = "Maze";
    experiment->number = 1;
    // One session is enough to protect the experiment's own settings file; the later refusals
    // depend on it.
    experiment->sessions.push_back(std::make_unique<HZN_Trial>());
    app.experiments.SetRoot(dir.path());
    app.experiments.AddExperiment(std::move(experiment));
    app.experiments.SetCurrentExperiment(0);
    app.experiments.SetCurrentOverlay(0);
    const std::filesystem::path own = dir.path() / "Maze" / "Overlays" / "0" / "Maze.bnst";
    EXPECT_EQ(core.SettingsFiles().ExperimentSettingsFile(), own);
    std::filesystem::create_directories(own.parent_path());
    {
        std::ofstream(own) << "kept";
    }
    ports.dialogs.clear();
    ports.messages.clear();
    // The user would agree to overwriting, so only the refusal itself can be what keeps the file's
    // text.
    ports.answer = true;
    ports.chosenFile = own.string();
    core.SettingsFiles().SaveSettingsAs();
    EXPECT_EQ(ports.dialogs, std::vector<std::string>{"save " + filter + " " + own.string()});
    ASSERT_EQ(ports.messages.size(), 1u);
    EXPECT_EQ(ports.messages[0].rfind("This experiment already contains sessions", 0), 0u);
    EXPECT_EQ(FileText(own), "kept");
    // With another overlay in use its own file is proposed, and the master
    // overlay's, which the sessions were recorded with, is still refused.
    app.experiments.SetCurrentOverlay(1);
    // With overlay 1 in use this still names the file of overlay 0, while the dialog below
    // proposes the one of overlay 1. The two paths have to be kept apart: one is the file being
    // protected, the other only a suggestion.
    EXPECT_EQ(core.SettingsFiles().ExperimentSettingsFile(), own);
    ports.dialogs.clear();
    ports.messages.clear();
    core.SettingsFiles().SaveSettingsAs();
    EXPECT_EQ(ports.dialogs, std::vector<std::string>{"save " + filter + " " +
                                                      (dir.path() / "Maze" / "Overlays" / "1" / "Maze.bnst").string()});
    ASSERT_EQ(ports.messages.size(), 1u);
    EXPECT_EQ(ports.messages[0].rfind("This experiment already contains sessions", 0), 0u);
    EXPECT_EQ(FileText(own), "kept");
    app.experiments.SetCurrentOverlay(0);
    transparency = 0.25f;
    // A name other than the protected one goes through although the experiment holds sessions. The
    // content is then checked to be binary, since the extension says nothing here: the text
    // settings saved earlier carried the same one.
    ports.chosenFile = (dir.path() / "copy.bnst").string();
    core.SettingsFiles().SaveSettingsAs();
    transparency = 0.75f;
    const std::string binary = FileText(dir.path() / "copy.bnst");
    EXPECT_TRUE(settings::LooksLikeBinarySettings(
        std::span(reinterpret_cast<const std::uint8_t*>(binary.data()), binary.size())));
    EXPECT_TRUE(core.SettingsFiles().LoadSettingsAndRefresh(dir.path() / "copy.bnst"));
    EXPECT_FLOAT_EQ(transparency, 0.25f);

    // Factory settings: an arena drawn and a tracking mode chosen are gone,
    // the defaults' transparency is back, the experiment's file is untouched.
    ChannelEngine& first = *app.channels.Slot(0)->Engine();
    {
        std::lock_guard<ChannelEngine> guard(first);
        ASSERT_NE(first.Arena().CreateArena().Get(), nullptr);
        first.Arena().AddArenaRectangle(320, 240, 100, 80, 0.0f, 3);
    }
    app.control.SetTrackingMode(TrackingType::kBody);
    const settings::ProgramRecords defaults;
    const float factory = defaults.sceneTransparency;
    EXPECT_TRUE(core.SettingsFiles().RestoreFactorySettings());
    EXPECT_EQ(app.log.GetRecordMessage(app.log.Newest()), "Factory default settings loaded");
    EXPECT_FLOAT_EQ(transparency, factory);
    EXPECT_EQ(app.control.GetTrackingMode(), TrackingType::kNone);
    {
        std::lock_guard<ChannelEngine> guard(first);
        // Both outcomes count as a cleared design, no arena at all or one without shapes. The null
        // test comes first because the second operand looks into the arena.
        EXPECT_TRUE(first.Arena().Access().Get() == nullptr || first.Arena().Access()->shapes.empty());
    }
    EXPECT_FALSE(app.channels.AnyGateSet(0));
    EXPECT_EQ(FileText(own), "kept");
    core.Teardown();
}

TEST(StartupChecks, SecondInstanceIsRefused)
{
    test::TempDir dir{"brennot-lock"};
    SingleInstanceLock first("BrennotTest", dir.path());
    EXPECT_TRUE(first.Acquired());
    {
        // Uses the same name and folder as the lock still held by first, which stays alive for the
        // whole test. The temporary folder keeps this apart from locks taken in other folders.
        SingleInstanceLock second("BrennotTest", dir.path());
        EXPECT_FALSE(second.Acquired());
    }
    EXPECT_EQ(SingleInstanceLock::AlreadyRunningMessage("Brennot"),
              "An instance of Brennot is already running.\nOnly one instance of Brennot can run.");
}

TEST(StartupChecks, ADisplayIsNeededOnlyByThePlatformsThatUseOne)
{
    // The cases spell out how the platform string is read. An empty one accepts either display.
    // Options after a colon do not matter, as in "vnc:size=800x600". In a list split by semicolons
    // one usable entry is enough, so "wayland;xcb" with only an X11 display passes. Named alone,
    // xcb needs the X11 display and wayland needs its own, so "wayland" with ":1" fails.
    struct Case {
        const char* platform;
        const char* x11;
        const char* wayland;
        bool available;
    };
    const Case cases[] = {
        {"", "", "", false},
        {"", ":0", "", true},
        {"", "", "wayland-0", true},
        {"xcb", "", "", false},  // Qt would abort
        {"xcb", ":1", "", true},
        {"wayland", ":1", "", false},
        {"wayland-egl", "", "wayland-0", true},
        {"wayland;xcb", ":1", "", true},  // the fallback has its display
        {"wayland;xcb", "", "", false},
        {"offscreen", "", "", true},
        {"minimal:enable_fonts", "", "", true},
        {"vnc:size=800x600", "", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayAvailable(c.platform, c.x11, c.wayland), c.available)
            << c.platform << " / " << c.x11 << " / " << c.wayland;
}

TEST(StartupChecks, ProcessorNeedsTwoCoresAndTheInstructionSets)
{
    // Two cores are the smallest number accepted, and the five flags are all set. Each failing
    // case copies this and changes one field, so the result names that field alone: 1 for too few
    // cores and 3 for missing SSSE3, with 0 meaning fit. The last check reads the real processor,
    // so the tests need a machine that meets the same conditions.
    ProcessorInfo full{2, true, true, true, true, true};
    EXPECT_EQ(CheckProcessor(full), 0);
    ProcessorInfo one = full;
    one.cores = 1;
    EXPECT_EQ(CheckProcessor(one), 1);
    ProcessorInfo noSsse3 = full;
    noSsse3.ssse3 = false;
    EXPECT_EQ(CheckProcessor(noSsse3), 3);
    // Whatever makes it, this machine's processor runs the program.
    EXPECT_EQ(CheckProcessor(ReadProcessorInfo()), 0);
}

}  // namespace
}  // namespace brennot::frame

#include "app/frame/PaneIds.h"

namespace brennot::frame {
namespace {

TEST(PaneIds, FactoryKnowsEveryTableAndNothingElse)
{
    // Source 8's panes come back with their source; an ID outside every
    // table makes a layout obsolete.
    for (int id : {939, 921, 927, 933, 945, 1008, 1027, 1057}) {
        // The IDs in the list are the entries for source 8 in the different tables. The source in
        // the description counts from 0, hence 7, while the title counts from 1: pane 927 gives
        // source 7 and "Video 8".
        const PaneDescription d = DescribePane(id);
        EXPECT_NE(d.kind, PaneKind::kUnknown) << id;
        EXPECT_EQ(d.source, 7) << id;
    }
    EXPECT_EQ(DescribePane(927).kind, PaneKind::kVideo);
    EXPECT_EQ(DescribePane(927).title, "Video 8");
    EXPECT_EQ(DescribePane(46063).kind, PaneKind::kMessages);
    EXPECT_EQ(DescribePane(1010).title, "Experiments");
    EXPECT_EQ(DescribePane(2000).kind, PaneKind::kUnknown);
    EXPECT_EQ(DescribePane(0).kind, PaneKind::kUnknown);
}

}  // namespace
}  // namespace brennot::frame

namespace brennot::frame {
namespace {

// Writes calls into one list of strings, so a test can compare the order across different ports,
// which separate counters could not show. The refresh of the video views is left out and records
// nothing. Rows and open panes are inputs the test sets before it sends a message.
class RecordingPorts : public FramePorts {
public:
    std::vector<std::string> calls;
    /// The statistics grid's rows while its view is open.
    std::map<std::int64_t, StatisticsRowItem> rows;
    std::set<int> open;
    static std::string N(std::int64_t v) { return std::to_string(v); }
    void ShowMessage(const std::string& t) override { calls.push_back("box " + t); }
    void CloseWindow() override { calls.push_back("close"); }
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    void RefreshEventStatistics() override { calls.push_back("statistics"); }
    void EventStatisticsNotice(int kind, std::int64_t l, std::uint64_t w) override
    {
        // The order changes on the way: a message carries w before l, but the entry shows l first.
        // An ended event sent with 3 and 9 is therefore expected as "notice 7 9 3".
        calls.push_back("notice " + N(kind) + " " + N(l) + " " + N(static_cast<std::int64_t>(w)));
    }
    std::optional<StatisticsRowItem> DecodeStatisticsRow(std::int64_t row) override
    {
        // A row that is not in the map stands for a grid whose view is closed. The empty result
        // lets a test show that choosing or resetting such a row does nothing.
        const auto it = rows.find(row);
        if (it == rows.end()) return std::nullopt;
        return it->second;
    }
    void ClearStatistics(const StatisticsRowItem& i) override
    {
        calls.push_back("clear " + N(i.kind) + " " + N(i.source) + " " + N(i.item));
    }
    void ClearAllStatistics() override { calls.push_back("clear all"); }
    void ShowProgress(int percent) override { calls.push_back("progress " + N(percent)); }
    void EndProgress() override { calls.push_back("end"); }
    void ClosePane(int id) override { calls.push_back("close pane " + N(id)); }
    bool IsPaneOpen(int id) const override { return open.count(id) > 0; }
    void BringPaneForward(int id) override { calls.push_back("present " + N(id)); }
    void RefreshPane(int id) override { calls.push_back("refresh " + N(id)); }
    void SelectPaneItem(int pane, int item) override { calls.push_back("select " + N(pane) + " " + N(item)); }
    void PlaybackPosition(int frame) override { calls.push_back("position " + N(frame)); }
    void PhotometryUpdate(int source, int kind) override { calls.push_back("photometry " + N(source) + " " + N(kind)); }
    void BackgroundReady(int source) override { calls.push_back("background ready " + N(source)); }
    void JobEnded() override { calls.push_back("job ended"); }
    void SaveEnded() override { calls.push_back("save ended"); }
    void CalibrationEnded(bool ok) override { calls.push_back(ok ? "calibration ended" : "calibration failed"); }
    void Redraw3D() override { calls.push_back("redraw 3D"); }
};

// New settings or the factory defaults: the settings windows show them,
// the global ones and each source's (a photometry source's visualisation
// window only for photometry sources); the defaults first clear the old
// design's statistics.
TEST(FrameCore, SettingsWindowsShowNewSettingsAndTheFactoryDefaults)
{
    CoreRig<RecordingPorts> rig(true);
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    core.FirstActivation();
    const std::filesystem::path file = dir.path() / "rig.bnst";
    std::ofstream(file, std::ios::binary) << settings::BuildTextSettings(core.Settings());
    // One or two panes picked from several tables, with different source numbers, and not the full
    // list of what is refreshed. The test asks only that these are among the refreshed panes, so
    // further ones do no harm.
    const std::set<int> wanted{
        kPaneGlobalConfig,     kSourcePanes[0],           kSourcePanes[7],  kScenePanes[1],   kTrackingEventPanes[2],
        kZoneSequencePanes[3], kCombinationEventPanes[4], kPaneGlobalCombo, kPaneInputEvents, kPaneEventStatistics};
    // Picks the pane numbers out of entries such as "refresh 1013", where the first 8 characters
    // are the word and its space. It also empties the call list, so anything else a test wants to
    // find there, like the cleared statistics, must be looked for before this runs. Repeated
    // refreshes of a pane collapse into one.
    auto refreshed = [&ports] {
        std::set<int> panes;
        for (const std::string& c : ports.calls)
            if (c.rfind("refresh ", 0) == 0) panes.insert(std::stoi(c.substr(8)));
        ports.calls.clear();
        return panes;
    };
    for (const bool defaults : {false, true}) {
        ports.calls.clear();
        ASSERT_TRUE(defaults ? core.SettingsFiles().RestoreFactorySettings()
                             : core.SettingsFiles().LoadSettingsAndRefresh(file));
        // The factory defaults clear what the statistics counted of the old design.
        if (defaults) {
            EXPECT_NE(std::find(ports.calls.begin(), ports.calls.end(), "clear all"), ports.calls.end());
        }
        const std::set<int> panes = refreshed();
        for (int pane : wanted) EXPECT_TRUE(panes.count(pane)) << defaults << " " << pane;
        // Source 2 is not a photometry source in this rig, so its visualisation pane must be left
        // out both times.
        EXPECT_FALSE(panes.count(kPhotometryVisualPanes[1])) << defaults;
    }
}

TEST(FrameMessages, SwitchAgainstTheSources)
{
    CoreRig<RecordingPorts> rig(true);
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    core.FirstActivation();
    ASSERT_NE(app.channels.Slot(1)->Engine(), nullptr);
    app.channels.SetPlaybackFrameNumber(42);
    // The grid: a global combination, source 2's event 1, source 3's
    // combination 0, and a row of a kind nothing resets.
    ports.rows = {{4, {-1, 0, kEventKindGlobalCombination}},
                  {5, {1, 1, kEventKindTrack}},
                  {6, {2, 0, kEventKindSourceCombination}},
                  {7, {1, 0, 2}}};
    // Each case is one message and the exact calls it must cause, in order. The field open
    // replaces the set of open panes, and defaultsGate raises the reset gate of source 0 to stand
    // for a return to the defaults in progress. Both default to nothing, so a case names them only
    // when its result depends on them.
    struct Case {
        const char* name;
        platform::PostedMessage message;
        std::vector<std::string> calls;
        std::set<int> open = {};
        bool defaultsGate = false;
    };
    // Some results are computed: ProgressPayload(1, 4) gives 25 percent and (3, 6) gives 50, while
    // a total of 0 gives 0 and does not divide. Row 5 stands for source index 1 and item 1, so
    // resetting it gives "clear 0 1 1". The same row, when chosen, selects its item in pane 910
    // because that pane is open; for row 6 the pane is not open and is only brought forward.
    const Case cases[] = {
        {"background ready", {kMsgBackgroundReady, 1, 0}, {"background ready 1"}},
        {"results ready", {kMsgResultsReady, 0, 0}, {"statistics"}},
        {"results ready while reset to defaults", {kMsgResultsReady, 0, 0}, {}, {}, true},
        {"event ended", {kMsgEventEnded, 3, 9}, {"notice 7 9 3"}},
        {"event ended while reset to defaults", {kMsgEventEnded, 3, 9}, {}, {}, true},
        {"sequence completed, even while reset", {kMsgSequenceCompleted, 5, 11}, {"notice 8 11 5"}, {}, true},
        {"global combination chosen", {kMsgStatisticsRowChosen, 0, 4}, {"present 915", "select 915 0"}},
        {"event chosen", {kMsgStatisticsRowChosen, 0, 5}, {"present 910", "select 910 1"}, {910}},
        {"combination chosen, its pane not made", {kMsgStatisticsRowChosen, 0, 6}, {"present 1022"}},
        {"negative row", {kMsgStatisticsRowChosen, 0, -1}, {}},
        {"row of a closed view", {kMsgStatisticsRowChosen, 0, 99}, {}},
        {"event reset", {kMsgStatisticsRowReset, 0, 5}, {"clear 0 1 1"}},
        {"combination reset", {kMsgStatisticsRowReset, 0, 6}, {"clear 3 2 0"}},
        {"global combination past the list", {kMsgStatisticsRowReset, 0, 4}, {}},
        {"row of a kind nothing resets", {kMsgStatisticsRowReset, 0, 7}, {}},
        {"everything reset", {kMsgStatisticsResetAll, 0, 0}, {"clear all"}},
        {"playback position without Video Edit", {kMsgPlaybackPosition, 0, 0}, {}},
        // 42 frames shown so far: the player shows the 0-based frame 41.
        {"playback position", {kMsgPlaybackPosition, 0, 0}, {"position 41"}, {kPaneVideoEdit}},
        {"job progress with no total", {kMsgJobProgress, kJobProgress, ProgressPayload(5, 0)}, {"progress 0"}},
        {"second job progress", {kMsgJobProgress, kJobSecondProgress, ProgressPayload(1, 4)}, {"progress 25"}},
        {"job ended", {kMsgJobProgress, kJobEnded, 0}, {"end", "job ended"}},
        {"analysis ended, report open",
         {kMsgJobProgress, kJobAnalysisEnded, 0},
         {"end", "job ended", "present 1017", "present 1014"},
         {kPaneReport}},
        {"analysis ended, group view, report and chart open",
         {kMsgJobProgress, kJobAnalysisEnded, 0},
         {"end", "job ended", "refresh 1013", "present 1017", "refresh 1014"},
         {kPaneGroupTrack, kPaneReport, kPaneAnalysisChart}},
        {"analysis ended, chart open",
         {kMsgJobProgress, kJobAnalysisEnded, 0},
         {"end", "job ended", "present 1014", "refresh 1017"},
         {kPaneAnalysisChart}},
        {"analysis ended, neither open",
         {kMsgJobProgress, kJobAnalysisEnded, 0},
         {"end", "job ended", "refresh 1017", "present 1014"}},
        {"save progress", {kMsgSaveProgress, 0, ProgressPayload(3, 6)}, {"progress 50"}},
        {"save ended", {kMsgSaveProgress, 1, 0}, {"end", "save ended"}},
        {"no second progress for saves", {kMsgSaveProgress, 3, ProgressPayload(1, 4)}, {}},
        {"wizard finished", {kMsgWizardFinished, 0, 0}, {"close pane 32823"}},
        {"photometry outside photometry mode", {kMsgSourceDataUpdate, 1, 2}, {}},
        {"3D redraw without the view", {kMsgRedraw3D, 0, 0}, {}},
        {"3D redraw", {kMsgRedraw3D, 0, 0}, {"redraw 3D"}, {kPane3DView}},
        {"board driver error",
         {kMsgBoardDriverError, 1, 0},
         {"box C985 Pending IRQ error in AccesIO board driver. Please stop Wendrik and restart the computer."}},
        {"board driver error out of range", {kMsgBoardDriverError, 7, 0}, {}},
        {"calibration failed",
         {kMsgCalibrationDone, 2, 0},
         {"box C218 3D calibration failed: there are cameras without reference frame", "calibration failed"}},
        {"background computed without an experiment", {kMsgBackgroundComputed, 0, 0}, {}},
        {"experiment not in the list", {kMsgSelectExperiment, 0, 3}, {}},
        {"own recording that cannot be decoded",
         {engine_message::kFileCorrupted, 2, 0},
         {"box Cannot open selected file, since it is corrupted"}},
        {"unknown message", {platform::kUserMessage + 99, 0, 0}, {}},
    };
    // Calls, open panes and the gate are set anew for each case, so no case depends on the one
    // before. The full call list is compared, which means that an unexpected extra call fails as
    // well.
    for (const Case& c : cases) {
        ports.calls.clear();
        ports.open = c.open;
        app.channels.SetGate(kGateReset, 0, c.defaultsGate);
        core.OnMessage(c.message);
        EXPECT_EQ(ports.calls, c.calls) << c.name;
    }
    app.channels.SetGate(kGateReset, 0, false);
    // The table has already sent the message for a failed calibration, so this also shows that a
    // failure does not mark the rig as calibrated. Only the value 1 sent next does.
    EXPECT_FALSE(app.settingsRecords.threeD.rig.calibrated);
    core.OnMessage({kMsgCalibrationDone, 1, 0});
    EXPECT_TRUE(app.settingsRecords.threeD.rig.calibrated);
    EXPECT_FALSE(app.settingsRecords.threeD.rig.pairwiseCalibrated);  // pairwise is off
    EXPECT_EQ(app.log.GetRecordCode(app.log.Newest()), "C203");
    // In photometry mode with an experiment and an overlay the update goes on.
    core.photometryMode = core.Experiments().experimentSelected = core.Experiments().overlaySelected = true;
    ports.calls.clear();
    core.OnMessage({kMsgSourceDataUpdate, 2, 1});
    // The message carries the kind first and the source second, the port takes them the other way
    // round: 2 and 1 arrive as "photometry 1 2".
    EXPECT_EQ(ports.calls, std::vector<std::string>{"photometry 1 2"});
    // The core's own flags are dropped again so that the following check rests on the experiment
    // list alone. There an experiment without an overlay still blocks the update, and setting
    // overlay 0 lets it through.
    core.photometryMode = core.Experiments().experimentSelected = core.Experiments().overlaySelected = false;
    // The experiment list's own selection counts as well; without an
    // overlay nothing changes.
    auto experiment = std::make_unique<HZN_Experiment>();
    experiment->name = "Maze";
    app.experiments.AddExperiment(std::move(experiment));
    app.experiments.SetCurrentExperiment(0);
    core.photometryMode = true;
    ports.calls.clear();
    core.OnMessage({kMsgSourceDataUpdate, 0, 1});
    EXPECT_TRUE(ports.calls.empty());
    app.experiments.SetCurrentOverlay(0);
    core.OnMessage({kMsgSourceDataUpdate, 0, 1});
    EXPECT_EQ(ports.calls, std::vector<std::string>{"photometry 1 0"});
    core.photometryMode = false;
    app.experiments.SetCurrentExperiment(-1);
    // Remote requests: one set of values for sender and handler.
    const std::pair<std::uint64_t, const char*> remote[] = {{engine_message::kRemoteStart, "C127"},
                                                            {engine_message::kRemotePause, "C129"},
                                                            {engine_message::kRemoteStop, "C128"}};
    for (auto [value, code] : remote) {
        core.OnMessage({kMsgRemoteRequest, value, 0});
        EXPECT_EQ(app.log.GetRecordCode(app.log.Newest()), code) << value;
    }
    // A request value that is not one of the three must leave no trace. The index is compared
    // because the newest code would still be the one of the last valid request.
    const int newest = app.log.Newest();
    core.OnMessage({kMsgRemoteRequest, 3, 0});
    EXPECT_EQ(app.log.Newest(), newest);
    core.Teardown();
}

TEST(FrameMessages, ResetsReachTheEnginesAndTheBackgroundGoesIntoTheOverlay)
{
    CoreRig<RecordingPorts> rig(true);
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    core.FirstActivation();
    // Source 2 has no input, so no arriving frame can change the run flags between setting them
    // and checking them.
    ChannelEngine& idle = *app.channels.Slot(1)->Engine();  // no input: nothing runs it
    {
        std::lock_guard<ChannelEngine> guard(idle);
        for (int i = 0; i < 2; ++i) idle.Events().AddTrackEvent()->runFlags[0] = true;
    }
    // Row 5 points at source index 1 and event 1. Event 0 is set to running as well, to prove that
    // a single reset does not spill over to its neighbour; only the message that resets everything
    // clears it.
    ports.rows = {{5, {1, 1, kEventKindTrack}}};
    core.OnMessage({kMsgStatisticsRowReset, 0, 5});
    {
        std::lock_guard<ChannelEngine> guard(idle);
        EXPECT_TRUE(idle.Events().GetEvent(0)->runFlags[0]);  // only the chosen row
        EXPECT_FALSE(idle.Events().GetEvent(1)->runFlags[0]);
    }
    core.OnMessage({kMsgStatisticsResetAll, 0, 0});
    {
        std::lock_guard<ChannelEngine> guard(idle);
        EXPECT_FALSE(idle.Events().GetEvent(0)->runFlags[0]);
    }

    // A computed background is stored with the current overlay.
    auto experiment = std::make_unique<HZN_Experiment>();
    experiment->name = "Maze";
    app.experiments.SetRoot(dir.path());
    app.experiments.AddExperiment(std::move(experiment));
    app.experiments.SetCurrentExperiment(0);
    // The path shows how the file is found: the root, the experiment's name, the overlay's number
    // and then the name with the source counted from 1, so source index 0 in overlay 2 is
    // Maze1.bnbg. The folder is made in advance, so that its absence cannot be the reason why
    // nothing is stored in the first attempt.
    const std::filesystem::path stored = dir.path() / "Maze" / "Overlays" / "2" / "Maze1.bnbg";
    std::filesystem::create_directories(stored.parent_path());
    ChannelEngine& camera = *app.channels.Slot(0)->Engine();
    // Four bytes for each of 640 by 480 pixels make 1,228,800 bytes. The buffer's size is passed
    // along with the dimensions and has to agree with them.
    const std::vector<std::uint8_t> pixels(640 * 480 * 4, 77);
    ASSERT_TRUE(camera.Background().SetBackgroundFromRecord(640, 480, 4, pixels.data(), pixels.size()));
    app.experiments.SetCurrentOverlay(-1);
    core.OnMessage({kMsgBackgroundComputed, 0, 0});
    EXPECT_FALSE(std::filesystem::exists(stored));  // no overlay: nothing stored
    app.experiments.SetCurrentOverlay(2);
    core.OnMessage({kMsgBackgroundComputed, 0, 0});
    EXPECT_TRUE(std::filesystem::exists(stored));
    core.Teardown();
}

TEST(FrameCore, RecordingStartHandsOverTheSettingsAndARefusedRestoreIsShown)
{
    recording::test::FakeSources fake;
    CoreRig<FakePorts> rig(false, &fake);
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    core.FirstActivation();
    fake.Use(0);
    ChannelEngine& first = *app.channels.Slot(0)->Engine();
    // Starts from an empty record set, so the size found after BeginRecording can only come from
    // that call.
    ASSERT_EQ(first.Recording().SettingsRecordSetSize(), 0u);
    core.Recording().BeginRecording();
    EXPECT_GT(first.Recording().SettingsRecordSetSize(), 100u);
    EXPECT_EQ(fake.calls.front(), "begin 0 " + std::to_string(app.control.RecordingBeginMark()));

    // Source 1's recording opened on source 2 is refused and shown; on its
    // own source it is restored.
    const std::vector<std::uint8_t> block = settings::BuildRecordingSettingsSet(core.Settings(), 0);
    // The block was built for source index 0 and carries that origin, so index 1 has to refuse it.
    // The same block is then accepted on index 0 without another message, which shows that the
    // refusal is about the source and not about the content.
    EXPECT_FALSE(core.Recording().RestoreRecordingSettings(1, block));
    ASSERT_EQ(ports.messages.size(), 1u);
    EXPECT_NE(ports.messages[0].find("mathcing number"), std::string::npos);
    EXPECT_TRUE(core.Recording().RestoreRecordingSettings(0, block));
    EXPECT_EQ(ports.messages.size(), 1u);
    core.Teardown();
}

/// A played file that carries a recording's settings and per-frame values.
class RecordedFile : public SyntheticFileReader {
public:
    RecordedFile(std::vector<std::uint8_t> settings, bool recorded, int width = 640)
        : SyntheticFileReader(Options{width, 480, 30, 30.0, recorded}), settings_(std::move(settings))
    {
        // The fields are added before the header is written out, because the block describes just
        // the fields known at that moment.
        header_.AddTime();
        header_.AddFrameNumber();
        dataHeader_ = header_.WriteHeader();
    }
    // Both spans point into members of this object, so they are valid only as long as the reader
    // is. Here the engine takes over the reader when the file is opened.
    std::span<const std::uint8_t> DataHeaderBlock() const override { return dataHeader_; }
    std::span<const std::uint8_t> SettingsBlock() const override { return settings_; }

private:
    DynValuesHeader header_;
    std::vector<std::uint8_t> settings_, dataHeader_;
};

// Covers the outcomes of opening a file. A recording on its own source gets its settings applied;
// a recording from another source, or one without settings, is shown as refused and closed again;
// a foreign file stays open and changes the frame size. The message list is never cleared, so the
// expected counts grow from step to step.
TEST(FrameCore, AnOpenedRecordingBringsItsSettingsOrIsClosedAgain)
{
    CoreRig<FakePorts> rig;
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    core.FirstActivation();
    auto engineOf = [&app](int i) -> ChannelEngine& { return *app.channels.Slot(i)->Engine(); };
    {
        std::lock_guard<ChannelEngine> guard(engineOf(0));
        engineOf(0).Arena().CreateArena();
        engineOf(0).Arena().AddArenaCircle(320, 240, 100, 100, 0, 3);
        engineOf(0).Source().SetTrackingType(TrackingType::kBody);
    }
    // The block is taken while the arena and body tracking are in place. The loop after it wipes
    // both sources, so whatever source 1 shows after opening the file must have come out of the
    // block.
    const std::vector<std::uint8_t> block = settings::BuildRecordingSettingsSet(core.Settings(), 0);
    for (int i : {0, 1}) {
        std::lock_guard<ChannelEngine> guard(engineOf(i));
        engineOf(i).Arena().DeleteArena();
        engineOf(i).Source().SetTrackingType(TrackingType::kNone);
    }
    for (int i : {0, 1}) app.channels.Slot(i)->SetSourceKind(kInputFile);
    // Gives the engine a file name and hands it the reader, but does not inform the core. Each
    // step calls OnFileSourceOpened itself, so the state before and after that call can be told
    // apart.
    auto open = [&](int source, std::unique_ptr<FileFrameReader> file) {
        engineOf(source).Files().SetVideoFileName("Session1.AVI");
        return engineOf(source).Files().OpenVideoFile(std::move(file));
    };

    // On the source that recorded it: its arena and tracking come back, its
    // per-frame values are read and every file source shows them.
    ASSERT_TRUE(open(0, std::make_unique<RecordedFile>(block, true)));
    int before = app.log.Newest();
    EXPECT_TRUE(core.Playback().OnFileSourceOpened(0));
    {
        std::lock_guard<ChannelEngine> guard(engineOf(0));
        EXPECT_TRUE(engineOf(0).Files().IsFileOpen());
        ASSERT_NE(engineOf(0).Arena().Access().Get(), nullptr);
        EXPECT_EQ(engineOf(0).Arena().Access()->ShapeCount(), 1);
        EXPECT_EQ(engineOf(0).Source().GetTrackingType(), TrackingType::kBody);
        EXPECT_NE(engineOf(0).Files().GetFileDynValuesHeader().Get(), nullptr);
        EXPECT_EQ(engineOf(0).Files().GetFilePlayState(), kPlayStopped);
    }
    // A recording that brought its own values is played back from them, so no source is set to
    // track the video again. The foreign file further down turns this on, and it does so for
    // source 1 as well although the file was opened on source 2.
    EXPECT_FALSE(engineOf(1).Files().IsRetrackMode());
    EXPECT_EQ(CodesSince(app.log, before), std::vector<std::string>{"C206"});
    EXPECT_TRUE(ports.messages.empty());

    // On another source: refused, shown, closed again, nothing of it applied.
    ASSERT_TRUE(open(1, std::make_unique<RecordedFile>(block, true)));
    before = app.log.Newest();
    EXPECT_FALSE(core.Playback().OnFileSourceOpened(1));
    ASSERT_EQ(ports.messages.size(), 1u);
    EXPECT_NE(ports.messages[0].find("mathcing number"), std::string::npos);
    EXPECT_FALSE(engineOf(1).Files().IsFileOpen());
    {
        std::lock_guard<ChannelEngine> hold(engineOf(1));
        EXPECT_EQ(engineOf(1).Arena().Access().Get(), nullptr);
    }
    // The refusal logs the closing of the file first and the other line after it. The codes are
    // compared as a list, so the order counts.
    EXPECT_EQ(CodesSince(app.log, before), (std::vector<std::string>{"C109", "C206"}));

    // A recording without its settings cannot say which source it is from.
    ASSERT_TRUE(open(1, std::make_unique<RecordedFile>(std::vector<std::uint8_t>{}, true)));
    EXPECT_FALSE(core.Playback().OnFileSourceOpened(1));
    ASSERT_EQ(ports.messages.size(), 2u);
    EXPECT_EQ(ports.messages[1], "This file doesn't have information on source number.");

    // A foreign file of another size is kept as it is, the display takes its
    // size and every file source tracks its video again.
    ASSERT_TRUE(open(1, std::make_unique<RecordedFile>(std::vector<std::uint8_t>{}, false, 752)));
    before = app.log.Newest();
    EXPECT_TRUE(core.Playback().OnFileSourceOpened(1));
    EXPECT_TRUE(engineOf(1).Files().IsFileOpen());
    EXPECT_EQ(core.Views().FrameWidth(), 752);
    EXPECT_TRUE(engineOf(0).Files().IsRetrackMode());
    EXPECT_EQ(app.log.GetRecordCode(app.log.Newest()), "C207");
    EXPECT_EQ(ports.messages.size(), 2u);
    // No file, nothing to follow.
    EXPECT_FALSE(core.Playback().OnFileSourceOpened(2));
    core.Teardown();
}

// A video file on disk recorded with a source's settings, opened on that
// source: the settings come back through the file's own reader.
TEST(FrameCore, AVideoFileOpenedOnASourceRestoresItsRecordedSettings)
{
    CoreRig<FakePorts> rig;
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    core.FirstActivation();
    ChannelEngine& engine = *app.channels.Slot(0)->Engine();
    {
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Arena().CreateArena();
        engine.Arena().AddArenaCircle(320, 240, 100, 100, 0, 3);
        engine.Arena().AddArenaCircle(100, 100, 20, 20, 0, 3);
    }
    // Taken while the arena holds two circles, after which the arena is deleted. The count of 2 at
    // the end can therefore come only from the file. Two shapes are used so that a default arena
    // with a single one would not pass.
    const std::vector<std::uint8_t> settingsBlock = settings::BuildRecordingSettingsSet(core.Settings(), 0);
    {
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Arena().DeleteArena();
    }
    DynValuesHeader header;
    header.AddTime();
    header.AddFrameNumber();
    // Follows the adding of the fields and comes before any value is stored or the record size is
    // asked for, both of which the writer needs below.
    header.MakeBuffers4DynValues();
    const auto path = dir / "Session1.AVI";
    {
        video::AviWriter writer;
        ASSERT_EQ(writer.Open(path, video::AviWriterSettings::ForRecording(640, 480, 30.0, 4), settingsBlock,
                              header.WriteHeader(), static_cast<std::uint32_t>(header.FrameRecordSize())),
                  video::AviWriteStatus::kOk);
        // The picture format takes two bytes per pixel, so a frame is 640 by 480 by 2, or 614,400
        // bytes. The picture is a plain grey because the test looks only at the settings and the
        // records, not at the image. The record buffer has the size announced to the writer when
        // the file was opened.
        std::vector<std::uint8_t> uyvy(640u * 480u * 2u, 128), record(header.FrameRecordSize());
        for (int n = 0; n < 3; ++n) {
            // Times start at 0 and frame numbers at 1, so the three records hold 0, 1/30 and 2/30
            // seconds with the numbers 1 to 3. Each record is stored from the header's current
            // values, so both are set before it is written.
            header.SetTime(n / 30.0);
            header.SetFrameNumber(n + 1);
            header.StoreFrameValues(record);
            ASSERT_EQ(writer.WriteFrame(uyvy, record), video::AviWriteStatus::kOk);
        }
        ASSERT_EQ(writer.Close(), video::AviWriteStatus::kOk);
    }

    // A file that cannot be read is said and logged as closed again.
    EXPECT_FALSE(core.Playback().OpenFileOnSource(0, (dir / "Missing.AVI").string()));
    ASSERT_EQ(ports.messages.size(), 1u);
    EXPECT_EQ(ports.messages[0].rfind("Cannot read selected file.", 0), 0u);
    EXPECT_EQ(app.log.GetRecordCode(app.log.Newest()), "C109");
    ports.messages.clear();
    ASSERT_TRUE(core.Playback().OpenFileOnSource(0, path.string()));
    EXPECT_EQ(app.log.GetRecordCode(app.log.Newest()), "C108");
    {
        std::lock_guard<ChannelEngine> guard(engine);
        EXPECT_TRUE(engine.Files().IsFileOpen());
        ASSERT_NE(engine.Arena().Access().Get(), nullptr);
        EXPECT_EQ(engine.Arena().Access()->ShapeCount(), 2);
        ASSERT_NE(engine.Files().GetFileDynValuesHeader().Get(), nullptr);
        EXPECT_EQ(engine.Files().GetFileDynValuesHeader()->FrameRecordSize(), header.FrameRecordSize());
        EXPECT_FALSE(engine.Files().IsRetrackMode());
    }
    EXPECT_TRUE(ports.messages.empty());

    // Close Video Files closes it again with its line; a source without an
    // engine is passed over.
    EXPECT_TRUE(core.Playback().CloseVideoFileOfSource(0));
    EXPECT_EQ(app.log.GetRecordCode(app.log.Newest()), "C109");
    EXPECT_EQ(app.log.GetRecordMessage(app.log.Newest()), "File " + path.string() + " closed for View 1");
    EXPECT_FALSE(engine.Files().IsFileOpen());
    // The index one past the last source must be turned down with false and not looked up.
    EXPECT_FALSE(core.Playback().CloseVideoFileOfSource(FrameCore::kSourceCount));
}

struct VideoEditPorts : FakePorts {
    bool videoEditOpen = false;
    std::vector<bool> videoEditPlayOnly;  // each time the view was told
    // Reports Video Edit as the only pane that can be open. The core has to ask for it before it
    // sets the controls, and the list below then shows each time it did and with which value.
    bool IsPaneOpen(int paneId) const override { return paneId == kPaneVideoEdit && videoEditOpen; }
    void EnableVideoEditControls(bool playOnly) override { videoEditPlayOnly.push_back(playOnly); }
};

// Close Video Files on two file sources, both recording: the recording
// stops, the closed file's picture leaves its view and does not come back,
// and the open Video Edit view enables its controls for the files still open.
TEST(FrameCore, AClosedVideoFileLeavesItsViewBlack)
{
    recording::test::FakeSources sources;
    sources.config = kVideoConfigFiles;
    // Both sources are writing, so closing one file has to stop the two recordings, not just the
    // one belonging to that file.
    for (int i : {0, 1}) sources.Use(i, false).writing = true;
    CoreRig<VideoEditPorts> rig(false, &sources);
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    core.FirstActivation();
    ports.videoEditOpen = true;
    views::LayerCompositor& display = *app.compositor;
    display.RenderViews(true);  // the first composition clears every layer
    auto engineOf = [&app](int i) -> ChannelEngine& { return *app.channels.Slot(i)->Engine(); };
    for (int i : {0, 1}) {
        app.channels.Slot(i)->SetSourceKind(kInputFile);
        display.RegisterView(i, true);
        std::lock_guard<ChannelEngine> guard(engineOf(i));
        engineOf(i).Files().SetVideoFileName("Session.AVI");
        ASSERT_TRUE(
            engineOf(i).Files().OpenVideoFile(std::make_unique<SyntheticFileReader>(SyntheticFileReader::Options{})));
        engineOf(i).Source().SetSourceRole(kRoleBehavior);
        engineOf(i).Source().SetVideoViewOpen(true);
        engineOf(i).Files().SetFilePlayState(kPlayStopped);
    }
    app.engine.playback.targetFrame.store(5);
    for (int i : {0, 1}) {
        std::lock_guard<ChannelEngine> guard(engineOf(i));
        engineOf(i).OnFileFrame();  // shows frame 5
    }
    display.RenderViews(false);
    // The source's arena (one pixel of it here) is the engine's, not the file's.
    display.LockArenaCell(0).Pixels()[0] = 0x0000FF00u;
    // Composes once more after the arena pixel was drawn, so that the view now holds the file's
    // picture plus one pixel that does not belong to it. That pixel is how the later checks tell
    // an emptied picture from a view that was wiped as a whole.
    display.RenderViews(true);
    // Pixels of the view that are not black.
    auto lit = [&display](int view) {
        // Counts the pixels of a composed view that are not black. A pixel is four bytes; the
        // first three are combined and the fourth is ignored, so it cannot make a black pixel
        // count as lit.
        std::vector<std::uint8_t> cell;
        EXPECT_TRUE(display.CopyComposedCell(view, cell, nullptr, nullptr));
        int n = 0;
        for (std::size_t i = 0; i < cell.size(); i += 4) n += (cell[i] | cell[i + 1] | cell[i + 2]) != 0;
        return n;
    };
    // More than 1, because the arena pixel alone would already give 1. It takes the file's picture
    // to get beyond that, and the closing below has to bring the count back to exactly 1.
    ASSERT_GT(lit(0), 1);

    ASSERT_TRUE(core.Playback().CloseVideoFileOfSource(0));
    EXPECT_EQ(lit(0), 1);  // only the arena
    EXPECT_GT(lit(1), 0);
    ASSERT_GE(sources.calls.size(), 2u);
    // The last two calls are the stops for source 0 and then source 1. Only the beginning of each
    // entry is compared, since the rest is the stop mark.
    EXPECT_EQ(sources.calls[sources.calls.size() - 2].rfind("stop 0 ", 0), 0u);
    EXPECT_EQ(sources.calls.back().rfind("stop 1 ", 0), 0u);
    // Source 2 still plays a file without recorded data: only its play button.
    EXPECT_EQ(ports.videoEditPlayOnly, std::vector<bool>{true});
    // Redrawing the closed source's overlay shows no picture either.
    engineOf(0).Display().ClearOverlay(true);
    display.RenderViews(false);
    EXPECT_EQ(lit(0), 1);

    // A file refused on source 2 takes the one it showed from its view too.
    ASSERT_GT(lit(1), 0);
    // The file does not exist, but the one shown before is closed on the way, which is why the
    // view turns black. With no file left open, Video Edit is told once more, this time with
    // false.
    EXPECT_FALSE(core.Playback().OpenFileOnSource(1, (dir / "Missing.AVI").string()));
    EXPECT_EQ(lit(1), 0);
    EXPECT_EQ(ports.videoEditPlayOnly, (std::vector<bool>{true, false}));

    // The refused file is closed already: a close does nothing (no second
    // C109), stops nothing and leaves the view black.
    const std::size_t calls = sources.calls.size();
    const int newest = app.log.Newest();
    EXPECT_FALSE(core.Playback().CloseVideoFileOfSource(1));
    EXPECT_EQ(sources.calls.size(), calls);
    EXPECT_EQ(app.log.Newest(), newest);
    EXPECT_EQ(lit(1), 0);
    EXPECT_EQ(ports.videoEditPlayOnly, (std::vector<bool>{true, false}));
    core.Teardown();
}

}  // namespace
}  // namespace brennot::frame

namespace brennot::frame {
namespace {

TEST(AppContext, OwnsTheDisplayRecordsTheEnginesReachWhileItLives)
{
    // The addresses are noted before a context exists. Pointers are compared rather than contents,
    // since the context's own set may hold the same values as the built-in one.
    const VisualizRecords* builtIn = &CurrentVisualizRecords();
    const SquareRootTable* builtInRoots = &SquareRootTable::Instance();
    test::TempDir dir{"brennot-frame"};
    AppOptions options;
    options.configFolder = dir.path();
    {
        AppContext app(options);
        EXPECT_EQ(&CurrentVisualizRecords(), &app.display->visualiz);
        EXPECT_EQ(&SquareRootTable::Instance(), &app.display->squareRoots);
        // The table is indexed by the square: 65025 is 255 times 255, so the entry is 255.
        EXPECT_FLOAT_EQ(SquareRootTable::Instance().At(65025), 255.0f);
        SetDisplayReductionFactor(4);
        VisualizSettings(3).transparency = 0.25f;
        EXPECT_EQ(app.display->visualiz.ReductionFactor(), 4);
        EXPECT_FLOAT_EQ(app.display->visualiz.Visualiz(3).transparency, 0.25f);
    }
    // Gone with its owner: the built-in set again, untouched.
    EXPECT_EQ(&CurrentVisualizRecords(), builtIn);
    EXPECT_EQ(&SquareRootTable::Instance(), builtInRoots);
    // The factor of 4 was written into the context's records and went away with them. Reading 1
    // here shows that the change never reached the built-in set.
    EXPECT_EQ(DisplayReductionFactor(), 1);
}

TEST(FrameCore, LoadSettingsRefusesAFileMadeForAnotherFrameSizeOfAnExperimentWithSessions)
{
    CoreRig<FakePorts> rig;
    auto& [dir, app, ports, core] = rig;
    core.Construct();
    core.FirstActivation();
    auto experiment = std::make_unique<HZN_Experiment>();
    experiment->name = "Maze";
    // The session is what ties the experiment to its frame size: the refusal below is for an
    // experiment that already holds recordings.
    experiment->sessions.push_back(std::make_unique<HZN_Trial>());
    app.experiments.SetRoot(dir.path());
    app.experiments.AddExperiment(std::move(experiment));
    app.experiments.SetCurrentExperiment(0);
    const std::filesystem::path file = dir.path() / "other.bnst";
    std::string text = settings::BuildTextSettings(core.Settings());
    const std::size_t at = text.find("640\t//Frame W");
    ASSERT_NE(at, std::string::npos);
    // Three characters are replaced by four, so everything behind them moves by one. The position
    // of the height is therefore searched for only after this. The tab and the start of the label
    // are part of the search text, so that another 640 or 480 in the file is not hit.
    text.replace(at, 3, "1280");
    text.replace(text.find("480\t//Frame H"), 3, "960");
    std::ofstream(file, std::ios::binary) << text;

    app.settingsRecords.sceneTransparency = 0.75f;
    // Taken after the transparency was set to 0.75, so that it differs from the value in the file.
    // A load that applied even part of the file before refusing it would show in the comparison of
    // the full text.
    const std::string before = settings::BuildTextSettings(core.Settings());
    ports.messages.clear();
    EXPECT_FALSE(core.SettingsFiles().LoadSettingsAndRefresh(file));
    ASSERT_EQ(ports.messages.size(), 1u);
    EXPECT_EQ(ports.messages[0],
              "Cannot use this settings file, since it has been created for a different frame resolution (1280x960) "
              "than currently selected experiment (640x480).");
    EXPECT_EQ(settings::BuildTextSettings(core.Settings()), before);
    EXPECT_FALSE(app.channels.AnyGateSet(0));

    // The experiment's own settings are what the set-up becomes: never refused.
    const std::filesystem::path own = core.SettingsFiles().ExperimentSettingsFile();
    std::filesystem::create_directories(own.parent_path());
    // The very same file that was refused is put in the place of the experiment's own, so the
    // different outcome can only come from the way it is loaded.
    std::filesystem::copy_file(file, own);
    ports.messages.clear();
    EXPECT_TRUE(core.SettingsFiles().LoadExperimentSettings());
    EXPECT_TRUE(ports.messages.empty());
    core.Teardown();
}

}  // namespace
}  // namespace brennot::frame
