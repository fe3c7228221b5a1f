/*
 * Runs the 3D rig calibration of the frame core against a fake window that records timers, delayed
 * steps and status texts but never fires them. The tests set the rig's stage flags or start a
 * calibration, call the timer handler or the delayed step by hand, and read the results back from
 * the ports, the engines and the rig. The last two tests follow LED colours and selections from
 * the engines into a fake reconstruction. Display and LED settings of an engine are touched under
 * that engine's lock.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>
#include <mutex>
#include <string>
#include <vector>

#include "app/frame/CameraRig.h"
#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameRecordingControl.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SourceChannel.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

using RigCapture = EngineCalibration::RigCapture;

// Stands in for the window. Time does not pass by itself here: a timer is only noted, so a test
// has to make the tick by calling OnCalibrationTimer.
struct RigPorts : FramePorts {
    std::vector<std::string> messages;
    std::map<int, int> timers;  // running timers and their periods
    // Delay in milliseconds and the step to run after it. A step stays here until a test calls it.
    std::vector<std::pair<int, std::function<void()>>> pending;
    std::string status;
    // Counts every write, even of the same text, which the status string alone could not show.
    int statusWrites = 0;
    // All calls in order, so that a test can check the whole sequence and not just the last state.
    std::vector<bool> busy;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    // Starting a running timer again replaces its period, and killing it removes the entry, so a
    // count of 0 means stopped.
    void StartFrameTimer(int id, int period) override { timers[id] = period; }
    void KillFrameTimer(int id) override { timers.erase(id); }
    void SingleShot(int delay, std::function<void()> step) override { pending.emplace_back(delay, std::move(step)); }
    std::string RigStatus() const override { return status; }
    void SetRigStatus(const std::string& text) override
    {
        status = text;
        ++statusWrites;
    }
    void Rig3DWindowBusy(bool b) override { busy.push_back(b); }
};

// Keeps the last value given for each key. The first flag is dropped, so LED and marker selections
// would share a key; the tests that use this look at LEDs only.
struct FakeReconstruction : ReconstructionPort {
    std::map<int, std::pair<std::uint32_t, std::uint32_t>> colours;
    std::map<std::pair<int, int>, bool> selected;
    void SetItemColours(bool, int item, std::uint32_t c, std::uint32_t t) override { colours[item] = {c, t}; }
    void SetItemSelected(bool, int source, int item, bool on) override { selected[{source, item}] = on; }
    void RefreshSelections() override {}
};

/// Cameras on sources 0 and 2 (source 1's switched off) and the frame's
/// rig, whose frames the engines keep (no step runs): the tests raise its
/// stage flags themselves.
struct CalibrationRig {
    CalibrationRig() : app(Options(dir)), core(app, ports)
    {
        // The cameras are on the simulated bus before the core is constructed and activated.
        for (int i = 0; i < 3; ++i) app.simulatedCameras.AddCamera({std::string(kFireflyMvMono), 300 + i, 30});
        core.Construct();
        core.FirstActivation();
        core.SourceModes().ToggleCameraSource(1);
        app.engine.SetRigFrameSink(nullptr);
    }
    // Static, because it runs in the initialiser list while app is not built yet; it needs only
    // the finished folder.
    static AppOptions Options(const test::TempDir& d)
    {
        AppOptions o;
        o.configFolder = d.path();
        o.simulatedTriggerBox = true;
        return o;
    }
    ChannelEngine& Engine(int s) { return *app.channels.Slot(s)->Engine(); }
    /// Which sources have request `kind` (taken, so the next step starts clean).
    std::vector<int> Requested(RigCapture kind)
    {
        std::vector<int> sources;
        for (int s = 0; s < FrameCore::kSourceCount; ++s)
            if (Engine(s).Calibration().TakeRigCapture(kind)) sources.push_back(s);
        return sources;
    }
    // The order of these members matters, as they are built from top to bottom: the options of app
    // need the folder, core needs app and ports, and rig is reached through core. They are
    // destroyed in reverse, so core goes before what it refers to.
    test::TempDir dir{"brennot-calibration"};
    AppContext app;
    RigPorts ports;
    FrameCore core;
    threed::CameraRig& rig = *core.Calibration().rig;
};

TEST(Calibration, EachTickServesTheStepTheRigAsksFor)
{
    CalibrationRig r;
    ASSERT_TRUE(r.app.channels.IsCameraEnabled(0) && !r.app.channels.IsCameraEnabled(1) &&
                r.app.channels.IsCameraEnabled(2));
    // A reference to the live state, so the flags set below are the ones the timer handler reads.
    threed::RigState& s = r.rig.State();
    struct Step {
        const char* name;
        std::function<void()> raise;
        std::string status;
        RigCapture request;
        std::vector<int> sources;
    };
    // The steps build on each other and cannot be reordered: the state carries over, so a step
    // switches off the stage before it and may rely on values set earlier. The reference pair, for
    // instance, runs in the multiRefStage set by the step before.
    const Step steps[] = {
        {"reference",
         [&] { s.referenceStage = s.referenceSnapshotRequested = true; },
         "R00",
         RigCapture::kReferenceRestart,
         {0, 2}},
        {"main reference",
         [&] {
             s.referenceStage = false;
             s.multiRefStage = s.firstPairRequested = true;
         },
         "Main reference",
         RigCapture::kMainReference,
         {0, 2}},
        {"reference pair",
         [&] {
             s.pairSnapshotRequested = true;
             s.pairFirst = 0;
             // Sources are named by letter, 0 as A and 2 as C, which gives "AR - CR".
             s.pairSecond = 2;
         },
         "AR - CR",
         RigCapture::kReferencePair,
         {0, 2}},
        {"first snapshot",
         [&] {
             s.multiRefStage = false;
             s.cameraStage = s.cameraSnapshotRequested = true;
             s.currentCamera = 0;
             // The trial is counted from 0 but shown from 1, hence "A01". Only the current camera
             // is asked for a frame.
             s.trialCount = 0;
         },
         "A01",
         RigCapture::kCameraPosition,
         {0}},
        {"pairwise",
         [&] {
             s.cameraStage = false;
             s.pairwiseStage = s.pairwiseSnapshotRequested = true;
             // Trial 4 shows as 05 and snapshot count 1 as (02). The pair is still 0 and 2 from
             // the reference pair step, which gives "A05 - C05 (02)".
             s.trialCount = 4;
             s.pairwiseSnapshotCount = 1;
         },
         "A05 - C05 (02)",
         RigCapture::kPairPosition,
         {0, 2}},
    };
    s.calibrating = true;
    for (const Step& step : steps) {
        step.raise();
        r.core.Calibration().OnCalibrationTimer();
        EXPECT_EQ(r.ports.status, step.status) << step.name;
        EXPECT_EQ(r.Requested(step.request), step.sources) << step.name;
    }
    // The first snapshot of the first camera: the camera snapshot delay.
    EXPECT_EQ(r.ports.timers.at(kCalibrationTimer), 3000);
    // Every request served was cleared; an unchanged text is not written again.
    EXPECT_FALSE(s.pairwiseSnapshotRequested || s.cameraSnapshotRequested || s.pairSnapshotRequested);
    const int writes = r.ports.statusWrites;
    r.core.Calibration().OnCalibrationTimer();
    EXPECT_EQ(r.ports.statusWrites, writes);
    // The end: the next tick gives the sources back.
    s.calibrating = false;
    // The stop is carried out by the next tick, not by the flag itself: that tick clears the flag,
    // kills the timer and reports the window as no longer busy.
    s.stopRequested = true;
    r.core.Calibration().OnCalibrationTimer();
    EXPECT_FALSE(s.stopRequested.load());
    EXPECT_EQ(r.ports.timers.count(kCalibrationTimer), 0u);
    // There is no leading true, because this test raised the flags itself and never called
    // Start3DCalibration.
    EXPECT_EQ(r.ports.busy, (std::vector<bool>{false}));
}

TEST(Calibration, StartHoldsTrackingAndTheOverlayTextsUntilStopWithoutBlockingTheWindow)
{
    CalibrationRig r;
    r.app.control.SetTrackingMode(TrackingType::kBody);
    {
        std::lock_guard<ChannelEngine> guard(r.Engine(2));
        r.Engine(2).Display().SetShowFileName(true);
        r.Engine(2).Display().SetShowTimecode(true);
    }
    // In seconds: it comes back below as the timer period of 5000 ms.
    r.rig.Model().options.referenceSnapshotDelay = 5;
    // A recognisable value, so that a model that was reset and not restored would differ from the
    // copy taken below.
    r.rig.Model().cameras[0].cameraMatrix[0] = 777.0;
    r.rig.Model().calibrated = true;
    const threed::RigModel before = r.rig.Model();
    ASSERT_TRUE(r.core.Calibration().Start3DCalibration(r.dir / "rig.qcf"));
    EXPECT_EQ(r.app.log.GetRecordCode(r.app.log.Newest()), "C202");
    // Tracking is off while the calibration runs; the kBody mode set above must come back at the
    // end.
    EXPECT_EQ(r.app.control.GetTrackingMode(), TrackingType::kNone);
    EXPECT_TRUE(r.core.Calibration().IsRigCalibrationRunning());
    // One entry for each of eight cameras, true only for the enabled sources 0 and 2.
    EXPECT_EQ(r.rig.CamerasAtStart(), (std::array<bool, 8>{true, false, true, false, false, false, false, false}));
    EXPECT_TRUE(r.rig.State().referenceSnapshotRequested.load());
    {
        std::lock_guard<ChannelEngine> guard(r.Engine(2));
        EXPECT_FALSE(r.Engine(2).Display().IsFileNameVisible());
        EXPECT_FALSE(r.Engine(2).Display().IsShowTimecode());
    }
    // The 2 s pause is the window loop's: Start returned at once, and the
    // steps begin when it has passed.
    EXPECT_EQ(r.ports.timers.count(kCalibrationTimer), 0u);
    // Must hold before the first entry is used in the next lines.
    ASSERT_EQ(r.ports.pending.size(), 1u);
    EXPECT_EQ(r.ports.pending[0].first, 2000);
    // Plays the end of the pause. Only this step starts the calibration timer.
    r.ports.pending[0].second();
    EXPECT_EQ(r.ports.timers.at(kCalibrationTimer), 5000);

    // Stopped: the window editable, the rig and everything else as before,
    // and the chosen file never written.
    r.core.Calibration().End3DCalibration();
    EXPECT_EQ(r.ports.busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.ports.timers.count(kCalibrationTimer), 0u);
    EXPECT_FALSE(r.core.Calibration().IsRigCalibrationRunning());
    // Compares the whole model with the copy made before the start, including the changed matrix
    // and the calibrated flag.
    EXPECT_TRUE(r.rig.Model() == before);
    EXPECT_FALSE(std::filesystem::exists(r.dir / "rig.qcf"));
    EXPECT_EQ(r.app.control.GetTrackingMode(), TrackingType::kBody);
    // Declared after r, so the lock is released before the rig is torn down.
    std::lock_guard<ChannelEngine> guard(r.Engine(2));
    EXPECT_TRUE(r.Engine(2).Display().IsFileNameVisible());
    EXPECT_TRUE(r.Engine(2).Display().IsShowTimecode());
}

TEST(Calibration, MarkerColoursComeFromSourceZeroAndSelectionsFromEachSource)
{
    CalibrationRig r;
    FakeReconstruction rec;
    r.core.Calibration().reconstruction = &rec;
    r.app.control.SetTrackingMode(TrackingType::kBody);
    // With body tracking the call passes nothing on, neither colours nor selections.
    r.core.Calibration().CopyMarkerColorsTo3D(0);
    EXPECT_TRUE(rec.colours.empty() && rec.selected.empty());

    r.app.control.SetTrackingMode(TrackingType::kLed);
    {
        std::lock_guard<ChannelEngine> guard(r.Engine(0));
        // The three bytes are packed with red highest: 0x12, 0x34, 0x56 becomes 0x123456, and the
        // track colour 1, 2, 3 becomes 0x010203.
        r.Engine(0).Display().SetLedCentGravColor(1, 0x12, 0x34, 0x56);
        r.Engine(0).Display().SetLedTrackColor(1, 1, 2, 3);
    }
    {
        std::lock_guard<ChannelEngine> guard(r.Engine(2));
        r.Engine(2).Tracking().LedSettings().SetLedSelected(2, true);
    }
    r.core.Calibration().CopyMarkerColorsTo3D(2);
    EXPECT_TRUE(rec.colours.empty());
    // All three LEDs are reported, the ones not selected too.
    EXPECT_EQ(rec.selected.size(), 3u);
    EXPECT_TRUE(rec.selected.at({2, 2}));
    r.core.Calibration().CopyMarkerColorsTo3D(0);
    ASSERT_EQ(rec.colours.size(), 3u);
    EXPECT_EQ(rec.colours.at(1), std::make_pair(0x123456u, 0x010203u));
}

// A recording tracked by LEDs starts with each behaviour source's LED
// choice in the reconstruction and no marker chosen; tracked otherwise it
// leaves the reconstruction's choices alone.
TEST(Calibration, ARecordingTrackedByLedsGivesTheReconstructionEachSourcesLeds)
{
    // Keeps the LED flag in the key, so LED 1 and marker 1 of the same source stay separate
    // entries.
    struct Choices : ReconstructionPort {
        std::map<std::tuple<bool, int, int>, bool> selected;
        void SetItemColours(bool, int, std::uint32_t, std::uint32_t) override {}
        void SetItemSelected(bool leds, int source, int item, bool on) override { selected[{leds, source, item}] = on; }
        void RefreshSelections() override {}
    } rec;
    CalibrationRig r;
    r.core.Calibration().reconstruction = &rec;
    {
        std::lock_guard<ChannelEngine> guard(r.Engine(2));
        r.Engine(2).Tracking().LedSettings().SetLedSelected(0, false);
        r.Engine(2).Tracking().LedSettings().SetLedSelected(1, true);
    }
    // A marker choice from before the recording. It must survive a recording with body tracking
    // and be cleared by one with LED tracking.
    rec.selected[{false, 2, 5}] = true;
    r.app.control.SetTrackingMode(TrackingType::kBody);
    r.core.Recording().BeginRecording();
    // Still just the entry planted above: the body recording made no call.
    EXPECT_EQ(rec.selected.size(), 1u);

    r.app.control.SetTrackingMode(TrackingType::kLed);
    r.core.Recording().BeginRecording();
    EXPECT_FALSE(rec.selected.at({false, 2, 5}));
    // Never set by the test, so this entry exists only because the recording start wrote false for
    // it; at() would throw if it were missing.
    EXPECT_FALSE(rec.selected.at({false, 0, 11}));
    EXPECT_FALSE(rec.selected.at({true, 2, 0}));
    EXPECT_TRUE(rec.selected.at({true, 2, 1}));
    // The LED items end at 2, so there must be no entry for item 3, not even a false one.
    EXPECT_FALSE(rec.selected.count({true, 2, 3}));
}

}  // namespace
}  // namespace brennot::frame
