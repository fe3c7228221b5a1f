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

struct RigPorts : FramePorts {
    std::vector<std::string> messages;
    std::map<int, int> timers;  // running timers and their periods
    std::vector<std::pair<int, std::function<void()>>> pending;
    std::string status;
    int statusWrites = 0;
    std::vector<bool> busy;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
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

struct FakeRig : CameraRigPort {
    bool calibrating = true;
    RigStepFlags steps;
    int positions = 0, camera = 0, pairFirst = 0, pairSecond = 2, pairIndex = 0;
    int cameraDelay = 3, referenceDelay = 5;
    std::vector<int> armed;
    bool pairwise = false;
    int abandoned = 0, begun = 0, rearmed = 0, cleared = 0;
    bool running = false;
    TrackingType mode = TrackingType::kNone;
    std::map<int, std::pair<bool, bool>> overlayText;
    bool IsCalibrating() const override { return calibrating; }
    RigStepFlags& Steps() override { return steps; }
    int PositionsTaken() const override { return positions; }
    int CalibratedCamera() const override { return camera; }
    int PairFirst() const override { return pairFirst; }
    int PairSecond() const override { return pairSecond; }
    int PairIndex() const override { return pairIndex; }
    int CameraSnapshotDelay() const override { return cameraDelay; }
    int ReferenceSnapshotDelay() const override { return referenceDelay; }
    void ArmReadyEvents(int set) override { armed.push_back(set); }
    bool PairwiseCalibration() const override { return pairwise; }
    bool HasCameraOfAnotherPairGroup() const override { return false; }
    void AbandonCalibration() override { ++abandoned; }
    void RememberTrackingMode(TrackingType m) override { mode = m; }
    TrackingType RememberedTrackingMode() const override { return mode; }
    void RememberOverlayText(int s, bool f, bool t) override { overlayText[s] = {f, t}; }
    bool RememberedFileName(int s) const override { return overlayText.at(s).first; }
    bool RememberedTimeCode(int s) const override { return overlayText.at(s).second; }
    void BeginCalibration() override { ++begun; }
    void SetRunning(bool r) override { running = r; }
    bool IsRunning() const override { return running; }
    void ClearCalibrationState() override { ++cleared; }
    void RearmSyncEvents() override { ++rearmed; }
};

struct FakeReconstruction : ReconstructionPort {
    std::map<int, std::pair<std::uint32_t, std::uint32_t>> colours;
    std::map<std::pair<int, int>, bool> selected;
    void SetItemColours(bool, int item, std::uint32_t c, std::uint32_t t) override { colours[item] = {c, t}; }
    void SetItemSelected(bool, int source, int item, bool on) override { selected[{source, item}] = on; }
    void RefreshSelections() override {}
};

/// Cameras on sources 0 and 2 (source 1's switched off), the fake rig
/// attached.
struct CalibrationRig {
    CalibrationRig() : app(Options(dir)), core(app, ports)
    {
        for (int i = 0; i < 3; ++i) app.simulatedCameras.AddCamera({std::string(kFireflyMvMono), 300 + i, 30});
        core.Construct();
        core.FirstActivation();
        core.SourceModes().ToggleCameraSource(1);
        core.Calibration().rig = &rig;
    }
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
    test::TempDir dir{"brennot-calibration"};
    AppContext app;
    RigPorts ports;
    FrameCore core;
    FakeRig rig;
};

TEST(Calibration, EachTickServesTheStepTheRigAsksFor)
{
    CalibrationRig r;
    ASSERT_TRUE(r.app.channels.IsCameraEnabled(0) && !r.app.channels.IsCameraEnabled(1) &&
                r.app.channels.IsCameraEnabled(2));
    FakeRig& rig = r.rig;
    struct Step {
        const char* name;
        std::function<void()> raise;
        std::string status;
        RigCapture request;
        std::vector<int> sources;
    };
    const Step steps[] = {
        {"label reset", [&] { rig.steps.referenceLabelReset = true; }, "R00", RigCapture::kReferenceRestart, {0, 2}},
        {"main reference",
         [&] { rig.steps.mainReference = rig.steps.firstReferenceDue = true; },
         "Main reference",
         RigCapture::kMainReference,
         {0, 2}},
        {"reference pair",
         [&] {
             rig.steps.firstReferenceDue = false;
             rig.steps.referencePairDue = true;
         },
         "AR - CR",
         RigCapture::kReferencePair,
         {0, 2}},
        {"first position",
         [&] {
             rig.steps.mainReference = false;
             rig.steps.cameraPosition = rig.steps.positionDue = true;
         },
         "A01",
         RigCapture::kCameraPosition,
         {0}},
        {"pair position",
         [&] {
             rig.steps.cameraPosition = false;
             rig.steps.cameraPair = rig.steps.pairPositionDue = true;
             rig.positions = 4;
             rig.pairIndex = 1;
         },
         "A05 - C05 (02)",
         RigCapture::kPairPosition,
         {0, 2}},
        {"finish",
         [&] {
             rig.steps.cameraPair = false;
             rig.steps.finish = true;
         },
         "A05 - C05 (02)",
         RigCapture::kFinish,
         {0}},
    };
    for (const Step& s : steps) {
        s.raise();
        r.core.Calibration().OnCalibrationTimer();
        EXPECT_EQ(r.ports.status, s.status) << s.name;
        EXPECT_EQ(r.Requested(s.request), s.sources) << s.name;
    }
    EXPECT_EQ(rig.armed, (std::vector<int>{3, 2, 1}));
    // The first position of the first camera: the camera snapshot delay.
    EXPECT_EQ(r.ports.timers.at(kCalibrationTimer), 3000);
    // Every flag served was cleared; an unchanged text is not written again.
    EXPECT_FALSE(rig.steps.finish || rig.steps.pairPositionDue || rig.steps.positionDue);
    const int writes = r.ports.statusWrites;
    r.core.Calibration().OnCalibrationTimer();
    EXPECT_EQ(r.ports.statusWrites, writes);
}

TEST(Calibration, StartHoldsTrackingAndTheOverlayTextsUntilTheEndWithoutBlockingTheWindow)
{
    CalibrationRig r;
    r.app.control.SetTrackingMode(TrackingType::kBody);
    {
        std::lock_guard<ChannelEngine> guard(r.Engine(2));
        r.Engine(2).Display().SetShowFileName(true);
        r.Engine(2).Display().SetShowTimecode(true);
    }
    r.core.Calibration().Start3DCalibration();
    EXPECT_EQ(r.app.log.GetRecordCode(r.app.log.Newest()), "C202");
    EXPECT_EQ(r.app.control.GetTrackingMode(), TrackingType::kNone);
    EXPECT_TRUE(r.core.Calibration().IsRigCalibrationRunning());
    {
        std::lock_guard<ChannelEngine> guard(r.Engine(2));
        EXPECT_FALSE(r.Engine(2).Display().IsFileNameVisible());
        EXPECT_FALSE(r.Engine(2).Display().IsShowTimecode());
    }
    // The 2 s pause is the window loop's: Start returned at once, and the
    // steps begin when it has passed.
    EXPECT_EQ(r.rig.begun, 1);
    EXPECT_EQ(r.ports.timers.count(kCalibrationTimer), 0u);
    ASSERT_EQ(r.ports.pending.size(), 1u);
    EXPECT_EQ(r.ports.pending[0].first, 2000);
    r.ports.pending[0].second();
    EXPECT_EQ(r.ports.timers.at(kCalibrationTimer), 5000);
    EXPECT_TRUE(r.rig.running);

    // Interrupted: C205 once, the window editable, everything as before.
    r.rig.calibrating = false;
    r.rig.steps.interruption = true;
    const int before = r.app.log.Newest();
    r.core.Calibration().OnCalibrationTimer();
    r.core.Calibration().OnCalibrationTimer();
    int c205 = 0;
    for (int i = before + 1; i <= r.app.log.Newest(); ++i) c205 += r.app.log.GetRecordCode(i) == "C205";
    EXPECT_EQ(c205, 1);
    EXPECT_EQ(r.rig.abandoned, 1);
    EXPECT_EQ(r.ports.busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.ports.timers.count(kCalibrationTimer), 0u);
    EXPECT_FALSE(r.core.Calibration().IsRigCalibrationRunning());
    EXPECT_EQ(r.app.control.GetTrackingMode(), TrackingType::kBody);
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
    r.core.Calibration().CopyMarkerColorsTo3D(0);
    EXPECT_TRUE(rec.colours.empty() && rec.selected.empty());

    r.app.control.SetTrackingMode(TrackingType::kLed);
    {
        std::lock_guard<ChannelEngine> guard(r.Engine(0));
        r.Engine(0).Display().SetLedCentGravColor(1, 0x12, 0x34, 0x56);
        r.Engine(0).Display().SetLedTrackColor(1, 1, 2, 3);
    }
    {
        std::lock_guard<ChannelEngine> guard(r.Engine(2));
        r.Engine(2).Tracking().SetLedSelected(2, true);
    }
    r.core.Calibration().CopyMarkerColorsTo3D(2);
    EXPECT_TRUE(rec.colours.empty());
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
        r.Engine(2).Tracking().SetLedSelected(0, false);
        r.Engine(2).Tracking().SetLedSelected(1, true);
    }
    rec.selected[{false, 2, 5}] = true;
    r.app.control.SetTrackingMode(TrackingType::kBody);
    r.core.Recording().BeginRecording();
    EXPECT_EQ(rec.selected.size(), 1u);

    r.app.control.SetTrackingMode(TrackingType::kLed);
    r.core.Recording().BeginRecording();
    EXPECT_FALSE(rec.selected.at({false, 2, 5}));
    EXPECT_FALSE(rec.selected.at({false, 0, 11}));
    EXPECT_FALSE(rec.selected.at({true, 2, 0}));
    EXPECT_TRUE(rec.selected.at({true, 2, 1}));
    EXPECT_FALSE(rec.selected.count({true, 2, 3}));
}

}  // namespace
}  // namespace brennot::frame
