/*
 * Drives the 3D calibration of the camera rig from the user interface and carries its outcome to
 * the reconstruction and the settings record. Start3DCalibration saves and switches off what would
 * disturb the pictures, then starts a timer after a pause. On each tick OnCalibrationTimer reads
 * the request flags in the rig's shared state and asks the engines for the matching captures; a
 * stop request leads to End3DCalibration, which puts tracking and display back. The rig posts its
 * result as a message, and OnCalibrationDone acts on it. MakeRig has to run first: without a rig
 * most methods do nothing.
 */
#include "app/frame/FrameCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/calib3d.hpp>
#include <mutex>
#include <string>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/Engine3DServices.h"
#include "engine/channel/EngineContext.h"
#include "app/frame/FrameMessages.h"
#include "app/frame/FrameReconstruction.h"
#include "engine/sources/SourceChannel.h"

namespace brennot::frame {

namespace {

/// A camera's letter: "A" for source 0, "B" for source 1, ...
std::string CameraLetter(int source) { return threed::CameraLetter(source); }

using RigCapture = EngineCalibration::RigCapture;
using threed::RigEventSet;

}  // namespace

// Builds the rig once; later calls return at once. The services are complete before the rig takes
// them over, and the engines learn of the rig only when it exists.
void FrameCalibration::MakeRig()
{
    if (rig_) return;
    threed::CameraRig::Services services;
    EngineContext& engines = app_.engine;
    // The adapter lives for this one call, under WithEngine, so draw must not keep a reference to
    // it. A source without an engine is not drawn at all.
    services.withEngine = [&engines](int source, const std::function<void(Engine3DServices&)>& draw) {
        engines.WithEngine(source, [&](ChannelEngine* e) {
            if (!e) return;
            ChannelEngine3DServices engine3D(*e);
            draw(engine3D);
        });
    };
    platform::MessagePoster* poster = &app_.messages;
    // Posted rather than handled here, so the end of a calibration is dealt with by the message
    // loop, whichever thread reports it.
    services.done = [poster](int result) { poster->Post(kMsgCalibrationDone, static_cast<std::uint64_t>(result), 0); };
    // The rig keeps a pointer to this object for its sounds, so it must not outlive it; the
    // destructor sees to that.
    services.sounds = this;
    rig_ = std::make_unique<threed::CameraRig>(std::move(services));
    // rig_ owns the object; rig is the plain pointer that the other methods test and use.
    rig = rig_.get();
    app_.engine.SetRigFrameSink(rig_.get());
    // A rig whose threads did not start calibrates nothing; the program goes on.
    if (!rig_->ThreadError().empty()) core_.LogBoth("C219", "%s", rig_->ThreadError().c_str());
}

// The order matters: first the engines lose the sink, then deliveries under way run out, and only
// then is the rig destroyed. Destroying it earlier could leave an engine writing into a freed rig.
FrameCalibration::~FrameCalibration()
{
    if (!rig_) return;
    app_.engine.SetRigFrameSink(nullptr);
    // A delivery in progress ends under its engine's lock.
    for (int i = 0; i < FrameCore::kSourceCount; ++i)
        app_.engine.WithEngine(i, [](ChannelEngine* e) {
            // Nothing is done under the lock: getting it proves that whoever held it has finished.
            if (e) std::lock_guard<ChannelEngine> guard(*e);
        });
    rig = nullptr;
    rig_.reset();
}

// The player is looked up at each call, so it may be missing, and the calibration then runs
// without sound.
void FrameCalibration::Play(threed::CalibrationSound sound)
{
    if (threed::CalibrationSounds* s = app_.calibrationSounds.get()) s->Play(sound);
}

threed::RigCamerasInUse FrameCalibration::CamerasInUse() const
{
    threed::RigCamerasInUse cameras;
    const SourceChannels& ch = app_.channels;
    // Sources beyond the rig's camera limit are left out, which also keeps the index inside inUse.
    cameras.sourceSlots = std::min(ch.SourceCount(), threed::kRigCameras);
    for (int i = 0; i < cameras.sourceSlots; ++i) cameras.inUse[static_cast<std::size_t>(i)] = ch.IsSourceEnabled(i);
    return cameras;
}

void FrameCalibration::ResetRig()
{
    // A running calibration works with the model's options, so they are not reset under it.
    if (!rig || rig->IsCalibrating()) return;
    rig->SetRigDefaults();
    ApplyRigToReconstruction();
}

// Hands over the model with the cameras in use at this moment; without a rig or a calibrated model
// the reconstruction is marked uncalibrated instead, so that it does not go on with old camera
// data.
void FrameCalibration::ApplyRigToReconstruction()
{
    FrameReconstruction& reconstruction3D = core_.Reconstruction3D();
    if (!rig || !rig->Model().calibrated) {
        reconstruction3D.SetCalibrated(false);
        return;
    }
    const threed::RigCamerasInUse cameras = CamerasInUse();
    reconstruction3D.ApplyCalibration(rig->Model(), cameras.inUse);
}

void FrameCalibration::SetRigStatus(const std::string& text)
{
    // Written only when it changes: the item is not redrawn for nothing.
    if (ports_.RigStatus() != text) ports_.SetRigStatus(text);
}

// Takes the engine's lock itself. A source with no slot or no engine is passed over without
// notice.
void FrameCalibration::RequestRigCapture(int source, EngineCalibration::RigCapture kind)
{
    SourceChannel* slot = app_.channels.Slot(source);
    if (!slot || !slot->Engine()) return;
    std::lock_guard<ChannelEngine> guard(*slot->Engine());
    slot->Engine()->Calibration().RequestRigCapture(kind);
}

// The step is called without the engine's lock; one that needs it takes it, as the step in
// Start3DCalibration does.
void FrameCalibration::ForEachCameraInUse(const std::function<void(int source, ChannelEngine& engine)>& step)
{
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        if (!slot || !slot->Engine() || !app_.channels.IsCameraEnabled(i)) continue;
        step(i, *slot->Engine());
    }
}

bool FrameCalibration::Start3DCalibration(const std::filesystem::path& target)
{
    threed::CameraRig* r = rig;
    // calibrationStarting_ refuses a second start during the pause below, even if the rig has
    // stopped calibrating meanwhile.
    if (!r || calibrationStarting_ || r->IsCalibrating()) return false;
    if (!r->StartCalibration(CamerasInUse(), target)) {
        // A thread error explains the failure better than the camera message, so it comes first.
        ports_.ShowMessage(!r->ThreadError().empty() ? r->ThreadError()
                                                     : std::string("No camera is in use for the 3D calibration."));
        return false;
    }
    core_.LogBoth("C202", "3D calibration started");
    ports_.Rig3DWindowBusy(true);
    // Kept for End3DCalibration, which sets it again; kNone means there is nothing to set again.
    savedTrackingMode_ = app_.control.GetTrackingMode();
    if (savedTrackingMode_ != TrackingType::kNone) app_.control.SetTrackingMode(TrackingType::kNone);
    const bool view3D = ports_.IsPaneOpen(kPane3DView);
    ForEachCameraInUse([&](int source, ChannelEngine& e) {
        std::lock_guard<ChannelEngine> guard(e);
        if (view3D) {
            e.Tracking().ResetBodyTracking();
            e.Display().ClearOverlay(false);
        }
        // The file name and time code would hide the calibration board.
        savedFileName_[static_cast<std::size_t>(source)] = e.Display().IsFileNameVisible();
        savedTimecode_[static_cast<std::size_t>(source)] = e.Display().IsShowTimecode();
        e.Display().SetShowFileName(false);
        e.Display().SetShowTimecode(false);
    });
    if (view3D) {
        for (int i = 0; i < FrameCore::kSourceCount; ++i) ports_.Clear3DCell(i);
        ports_.RefreshVideoViews();
    }
    // The cameras settle before the steps begin: a pause of 2 s on the
    // window's loop, not a sleep that would freeze it.
    calibrationStarting_ = true;
    ports_.SingleShot(2000, [this] {
        calibrationStarting_ = false;
        // The calibration may have ended during the pause; starting the timer then would leave it
        // ticking for nothing.
        if (!rig || !rig->IsCalibrating()) return;
        // The option is in seconds, the timer in milliseconds: 5 gives 5000.
        ports_.StartFrameTimer(kCalibrationTimer, rig->Model().options.referenceSnapshotDelay * 1000);
    });
    return true;
}

// Undoes Start3DCalibration. The timer is stopped before the rig, so no further tick asks for
// captures, and tracking returns before the views are cleared and redrawn.
void FrameCalibration::End3DCalibration()
{
    threed::CameraRig* r = rig;
    if (!r) return;
    calibrationStarting_ = false;
    ports_.KillFrameTimer(kCalibrationTimer);
    r->StopCalibration();
    ports_.Rig3DWindowBusy(false);
    if (savedTrackingMode_ != TrackingType::kNone) app_.control.SetTrackingMode(savedTrackingMode_);
    // Back to kNone, so that a second call does not force an old mode on the user.
    savedTrackingMode_ = TrackingType::kNone;
    ForEachCameraInUse([&](int source, ChannelEngine& e) {
        e.Tracking().ResetBodyTracking();
        e.Display().ClearOverlay(false);
        if (ports_.IsPaneOpen(kVideoPanes[static_cast<std::size_t>(source)])) {
            e.Arena().ArenaChanged();
            ports_.Clear3DCell(source);
        }
    });
    // Gives each camera the file name and time code settings that Start3DCalibration saved under
    // its source index.
    ForEachCameraInUse([&](int source, ChannelEngine& e) {
        std::lock_guard<ChannelEngine> guard(e);
        e.Display().SetShowFileName(savedFileName_[static_cast<std::size_t>(source)]);
        e.Display().SetShowTimecode(savedTimecode_[static_cast<std::size_t>(source)]);
    });
    ports_.RefreshVideoViews();
}

// One tick serves one stage, tested in the order reference, main and pair references, single
// cameras, pairs. Requests are taken with exchange(false), so each leads to one round of captures,
// and a tick without a request waits for the next. Rearm comes before the captures are requested,
// so that a frame delivered at once meets events already armed.
void FrameCalibration::OnCalibrationTimer()
{
    threed::CameraRig* r = rig;
    if (!r) return;
    threed::RigState& s = r->State();
    SourceChannels& ch = app_.channels;
    char text[96];  // room for the longest status the formats below can write, whatever the numbers
    if (!r->IsCalibrating()) {
        // The rig asks for the stop through its state, and the clean-up happens here, on the
        // timer's thread. Taking the flag down makes one request end the calibration once.
        if (s.stopRequested.exchange(false)) End3DCalibration();
        return;
    }
    const auto everyCamera = [&](RigCapture kind) {
        ForEachCameraInUse([&](int source, ChannelEngine&) { RequestRigCapture(source, kind); });
    };
    if (s.referenceStage.load()) {
        if (!s.referenceSnapshotRequested.exchange(false)) return;
        SetRigStatus("R00");
        r->Rearm(RigEventSet::kReference);
        everyCamera(RigCapture::kReferenceRestart);
        return;
    }
    if (s.multiRefStage.load()) {
        // The main reference goes first; a pair request raised at the same time stays up for the
        // next tick.
        if (s.firstPairRequested.exchange(false)) {
            SetRigStatus("Main reference");
            r->Rearm(RigEventSet::kFirstPair);
            everyCamera(RigCapture::kMainReference);
        } else if (s.pairSnapshotRequested.exchange(false)) {
            // With pairFirst 0 and pairSecond 1 this reads "AR - BR".
            std::snprintf(text, sizeof text, "%sR - %sR", CameraLetter(s.pairFirst.load()).c_str(),
                          CameraLetter(s.pairSecond.load()).c_str());
            SetRigStatus(text);
            // The trial count is tested first, so newStep is left untouched once trials have been
            // taken. The 3D cells are therefore cleared once for a new step, not at each snapshot.
            if (s.trialCount.load() == 0 && s.newStep.exchange(false)) {
                for (int i = 0; i < FrameCore::kSourceCount; ++i) ports_.Clear3DCell(i);
                ports_.RefreshVideoViews();
            }
            r->Rearm(RigEventSet::kPair);
            // Only the two cameras of the pair are asked, unlike the reference captures above,
            // which go to all cameras in use.
            RequestRigCapture(s.pairFirst.load(), RigCapture::kReferencePair);
            RequestRigCapture(s.pairSecond.load(), RigCapture::kReferencePair);
        }
        return;
    }
    if (s.cameraStage.load()) {
        if (!s.cameraSnapshotRequested.exchange(false)) return;
        const int camera = s.currentCamera.load();
        const int taken = s.trialCount.load();
        // At the first snapshot of the first camera the timer changes from the reference delay to
        // the camera delay; later snapshots keep that pace.
        if (camera == ch.FirstCameraSourceIndex() && taken == 0) {
            ports_.KillFrameTimer(kCalibrationTimer);
            ports_.StartFrameTimer(kCalibrationTimer, r->Model().options.cameraSnapshotDelay * 1000);
        }
        // Counted from 1 for the user: camera 1 with 4 snapshots taken shows "B05".
        std::snprintf(text, sizeof text, "%s%02d", CameraLetter(camera).c_str(), taken + 1);
        SetRigStatus(text);
        // The first snapshot of a camera ends the new step; later ones leave the flag alone.
        if (taken == 0) s.newStep.store(false);
        r->Rearm(RigEventSet::kReference);
        // A camera switched off in the meantime still gets its status text, but no capture is
        // requested from it.
        if (ch.IsCameraEnabled(camera)) RequestRigCapture(camera, RigCapture::kCameraPosition);
        return;
    }
    // The stage is tested before the exchange, so a request raised outside this stage is not used
    // up.
    if (s.pairwiseStage.load() && s.pairwiseSnapshotRequested.exchange(false)) {
        const int trial = s.trialCount.load() + 1;
        // With cameras 0 and 1, trialCount 2 and 6 snapshots so far, the text is "A03 - B03 (07)".
        std::snprintf(text, sizeof text, "%s%02d - %s%02d (%02d)", CameraLetter(s.pairFirst.load()).c_str(), trial,
                      CameraLetter(s.pairSecond.load()).c_str(), trial, s.pairwiseSnapshotCount.load() + 1);
        SetRigStatus(text);
        if (trial == 1) s.newStep.store(false);
        r->Rearm(RigEventSet::kPairwise);
        RequestRigCapture(s.pairFirst.load(), RigCapture::kPairPosition);
        RequestRigCapture(s.pairSecond.load(), RigCapture::kPairPosition);
    }
}

// Copies either the 3 LEDs or the 12 markers, by the current tracking mode; in other modes nothing
// is copied. It is called per source: the selection goes over each time, the colours with source 0
// only.
void FrameCalibration::CopyMarkerColorsTo3D(int source)
{
    ReconstructionPort* rec = reconstruction;
    SourceChannel* slot = app_.channels.Slot(source);
    if (!rec || !slot || !slot->Engine()) return;
    const TrackingType mode = app_.control.GetTrackingMode();
    const bool leds = mode == TrackingType::kLed;
    const bool markers = IsMarkerTracking(mode);
    if (!leds && !markers) return;
    const int items = leds ? 3 : 12;
    const auto pack = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        // Red ends in the highest of the three bytes: 255, 128, 0 becomes 0xFF8000.
        return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
    };
    ChannelEngine& e = *slot->Engine();
    // The colours are source 0's: copied with its selections only.
    if (source == 0) {
        for (int i = 0; i < items; ++i) {
            std::uint8_t r = 0, g = 0, b = 0, tr = 0, tg = 0, tb = 0;
            if (leds) {
                e.Display().GetLedCentGravColor(i, r, g, b);
                e.Display().GetLedTrackColor(i, tr, tg, tb);
            } else {
                e.Display().GetMarkerCentGravColor(i, r, g, b);
                e.Display().GetMarkerTrackColor(i, tr, tg, tb);
            }
            rec->SetItemColours(leds, i, pack(r, g, b), pack(tr, tg, tb));
        }
    }
    for (int i = 0; i < items; ++i)
        rec->SetItemSelected(
            leds, source, i,
            leds ? e.Tracking().LedSettings().IsLedSelected(i) : e.Tracking().MarkerSettings().IsMarkerSelected(i));
}

FrameCalibration::FrameCalibration(FrameCore& core, AppContext& app, FramePorts& ports)
    : core_(core), app_(app), ports_(ports)
{
}

// Writes the rig's options and results into the settings record and returns whether that changed
// it. pairwiseTrialsUsed is not touched, and without a rig the record stays as it was.
bool FrameCalibration::SyncSettingsRecord()
{
    if (!rig) return false;
    settings::CameraRigRecord& rec = app_.settingsRecords.threeD.rig;
    const settings::CameraRigRecord before = rec;
    const threed::RigModel& m = rig->Model();
    const threed::RigOptions& o = m.options;
    // 8 inner corners across are stored as 9 squares; TakeSettingsRecord subtracts the 1 again.
    rec.boardWidth = o.gridColumns + 1;
    rec.boardHeight = o.gridRows + 1;
    rec.squareSize = o.squareSize;
    rec.calibFrameCount = o.snapshotsRequired;
    rec.cameraSnapshotDelay = o.cameraSnapshotDelay;
    rec.referenceSnapshotDelay = o.referenceSnapshotDelay;
    rec.measureSnapshotQuality = o.qualityPrompts;
    rec.verticalReference = o.gridVertical;
    rec.pairwiseCalibration = o.pairwiseCalibration;
    rec.useAllTrialsForPairwise = o.pairwiseSwitchByTrials;
    rec.pairwiseTrialCount = o.pairwiseMaxTrials;
    rec.calibrated = m.calibrated;
    rec.pairwiseCalibrated = m.pairwiseCalibrated;
    // Rebuilt from nothing, so a camera no longer in use or without poses drops out. Each entry
    // carries its camera index because the list may have gaps: cameras 0 and 2 give two entries.
    rec.cameras.clear();
    const threed::RigCamerasInUse inUse = CamerasInUse();
    for (int c = 0; c < threed::kRigCameras; ++c) {
        const threed::RigCameraResult& r = m.cameras[static_cast<std::size_t>(c)];
        if (!inUse.inUse[static_cast<std::size_t>(c)] || !r.HasPoses()) continue;
        settings::CameraRigCamera cam;
        cam.camera = c;
        cam.width = core_.Views().FrameWidth();
        cam.height = core_.Views().FrameHeight();
        cam.reprojectionError = r.calibrationError;
        cam.intrinsic = r.cameraMatrix;
        // The first view's pose (the reference) as rotation | translation.
        cv::Matx33d rotation;
        const auto& pose = r.viewPoses.front();
        // The pose's first three numbers are a rotation vector, which Rodrigues turns into a 3 x 3
        // matrix; the last three are the translation.
        cv::Rodrigues(cv::Vec3d(pose[0], pose[1], pose[2]), rotation);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col)
                cam.extrinsic[static_cast<std::size_t>(row) * 4 + static_cast<std::size_t>(col)] = rotation(row, col);
            // Rows of four: row 1 puts its rotation at 4 to 6 and its translation, pose[4], at 7.
            cam.extrinsic[static_cast<std::size_t>(row) * 4 + 3] = pose[3 + static_cast<std::size_t>(row)];
        }
        rec.cameras.push_back(cam);
    }
    return !(rec == before);
}

// The opposite way to SyncSettingsRecord, for options only: the calibrated flags and camera
// results are not read back. Nothing is taken during a calibration, which is using these options.
void FrameCalibration::TakeSettingsRecord()
{
    if (!rig || rig->IsCalibrating()) return;
    const settings::CameraRigRecord& rec = app_.settingsRecords.threeD.rig;
    threed::RigOptions& o = rig->Model().options;
    // Both bounds are allowed; a value outside them leaves the rig's own setting. A board 2
    // squares wide gives 1 inner corner, below 2, and is ignored.
    auto take = [](int value, int low, int high, int& into) {
        if (value >= low && value <= high) into = value;
    };
    // The record keeps the board in squares, the rig in inner corners.
    take(rec.boardWidth - 1, 2, 50, o.gridColumns);
    take(rec.boardHeight - 1, 2, 50, o.gridRows);
    // Both ends are excluded here, so 0 and 1000 leave the old size.
    if (std::isfinite(rec.squareSize) && rec.squareSize > 0.0f && rec.squareSize < 1000.0f)
        o.squareSize = rec.squareSize;
    take(rec.calibFrameCount, 1, 1000, o.snapshotsRequired);
    // Unlike the counts, the delays may be 0.
    take(rec.cameraSnapshotDelay, 0, 3600, o.cameraSnapshotDelay);
    take(rec.referenceSnapshotDelay, 0, 3600, o.referenceSnapshotDelay);
    o.qualityPrompts = rec.measureSnapshotQuality;
    o.gridVertical = rec.verticalReference;
    o.pairwiseCalibration = rec.pairwiseCalibration;
    o.pairwiseSwitchByTrials = rec.useAllTrialsForPairwise;
    take(rec.pairwiseTrialCount, 1, 1000, o.pairwiseMaxTrials);
}

// Results other than 1 and 2 only bring the record up to date.
void FrameCalibration::OnCalibrationDone(std::uint64_t result)
{
    // Comes first because it rewrites both calibrated flags from the model; the success branch
    // then sets them by the result.
    SyncSettingsRecord();
    settings::CameraRigRecord& record = app_.settingsRecords.threeD.rig;
    if (result == 1) {
        record.calibrated = true;
        // The model decides when there is a rig; without one, the record counts as pairwise
        // calibrated if that mode is on and at least one trial was used.
        record.pairwiseCalibrated = rig ? rig->Model().pairwiseCalibrated
                                        : record.pairwiseCalibration && record.pairwiseTrialsUsed > 0;
        if (rig && !rig->Target().empty()) rig->SetCalibrationFileName(rig->Target().string());
        ApplyRigToReconstruction();
        core_.LogBoth("C203", "3D calibration finished successfully");
        // A file that could not be written does not undo the calibration: it is already applied,
        // and the user is told.
        if (rig && !rig->LastFileError().empty())
            ports_.ShowMessage("The calibration file could not be written: " + rig->LastFileError());
        ports_.CalibrationEnded(true);
    } else if (result == 2) {
        app_.log.SetLocation("mainfrm", __LINE__, 0);
        app_.log.WriteCoded("C218", "3D calibration failed: there are cameras without reference frame");
        app_.captureLog.LogCoded("C218", "3D calibration falied: there are cameras without reference frame");
        ports_.ShowMessage("C218 3D calibration failed: there are cameras without reference frame");
        ports_.CalibrationEnded(false);
    }
}

// For behaviour sources only: makes the LEDs the sole selected items in the reconstruction,
// whatever the tracking mode is.
void FrameCalibration::PushLedSelectionTo3D()
{
    if (!reconstruction) return;
    for (int s = 0; s < FrameCore::kSourceCount; ++s) {
        SourceChannel* slot = app_.channels.Slot(s);
        if (!slot || !slot->Engine() || !app_.channels.IsBehaviorSourceAt(s)) continue;
        // Copied out under the engine's lock and passed on after it is released, so the engine is
        // not held while the reconstruction takes the selection.
        bool selected[3] = {};
        {
            ChannelEngine& e = *slot->Engine();
            std::lock_guard<ChannelEngine> guard(e);
            for (int led = 0; led < 3; ++led) selected[led] = e.Tracking().LedSettings().IsLedSelected(led);
        }
        // Markers are deselected first, so none stays selected beside the LEDs.
        for (int marker = 0; marker < 12; ++marker) reconstruction->SetItemSelected(false, s, marker, false);
        for (int led = 0; led < 3; ++led) reconstruction->SetItemSelected(true, s, led, selected[led]);
    }
}

}  // namespace brennot::frame
