#include "app/frame/FrameCalibration.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"

namespace brennot::frame {

void RigStepFlags::ClearAll()
{
    for (std::atomic<bool>* f :
         {&referenceLabelReset, &mainReference, &firstReferenceDue, &referencePairDue, &cameraPosition, &positionDue,
          &cameraPair, &pairPositionDue, &finish, &end, &interruption, &firstPositionShown})
        f->store(false);
}

namespace {

/// A camera's letter: "A" for source 0, "B" for source 1, ...
std::string CameraLetter(int source) { return std::string(1, static_cast<char>('A' + (source < 0 ? 0 : source))); }

using RigCapture = EngineCalibration::RigCapture;

}  // namespace

void FrameCalibration::SetRigStatus(const std::string& text)
{
    // Written only when it changes: the item is not redrawn for nothing.
    if (ports_.RigStatus() != text) ports_.SetRigStatus(text);
}

void FrameCalibration::RequestRigCapture(int source, EngineCalibration::RigCapture kind)
{
    SourceChannel* slot = app_.channels.Slot(source);
    if (!slot || !slot->Engine()) return;
    if (kind == RigCapture::kFinish) {
        slot->Engine()->Calibration().RequestRigCapture(kind);
        return;
    }
    std::lock_guard<ChannelEngine> guard(*slot->Engine());
    slot->Engine()->Calibration().RequestRigCapture(kind);
}

void FrameCalibration::ForEachCameraInUse(const std::function<void(int source, ChannelEngine& engine)>& step)
{
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        if (!slot || !slot->Engine() || !app_.channels.IsCameraEnabled(i)) continue;
        step(i, *slot->Engine());
    }
}

void FrameCalibration::Start3DCalibration()
{
    CameraRigPort* r = rig;
    if (!r || calibrationStarting_) return;
    core_.LogBoth("C202", "3D calibration started");
    ports_.Rig3DWindowBusy(true);
    const TrackingType mode = app_.control.GetTrackingMode();
    if (mode != TrackingType::kNone) {
        r->RememberTrackingMode(mode);
        app_.control.SetTrackingMode(TrackingType::kNone);
    } else {
        r->RememberTrackingMode(TrackingType::kNone);
    }
    const bool view3D = ports_.IsPaneOpen(kPane3DView);
    ForEachCameraInUse([&](int source, ChannelEngine& e) {
        std::lock_guard<ChannelEngine> guard(e);
        if (view3D) {
            e.Tracking().ResetBodyTracking();
            e.Display().ClearOverlay(false);
        }
        // The file name and time code would hide the calibration board.
        r->RememberOverlayText(source, e.Display().IsFileNameVisible(), e.Display().IsShowTimecode());
        e.Display().SetShowFileName(false);
        e.Display().SetShowTimecode(false);
    });
    if (view3D) {
        for (int i = 0; i < FrameCore::kSourceCount; ++i) ports_.Clear3DCell(i);
        ports_.RefreshVideoViews();
    }
    r->BeginCalibration();
    // The rig's threads take their first frames before the steps begin: a
    // pause of 2 s on the window's loop, not a sleep that would freeze it.
    calibrationStarting_ = true;
    ports_.SingleShot(2000, [this] {
        calibrationStarting_ = false;
        if (!rig) return;
        ports_.StartFrameTimer(kCalibrationTimer, rig->ReferenceSnapshotDelay() * 1000);
        rig->SetRunning(true);
    });
}

void FrameCalibration::End3DCalibration()
{
    CameraRigPort* r = rig;
    if (!r) return;
    ports_.KillFrameTimer(kCalibrationTimer);
    r->ClearCalibrationState();
    r->Steps().ClearAll();
    r->SetRunning(false);
    ports_.Rig3DWindowBusy(false);
    if (const TrackingType mode = r->RememberedTrackingMode(); mode != TrackingType::kNone)
        app_.control.SetTrackingMode(mode);
    ForEachCameraInUse([&](int source, ChannelEngine& e) {
        e.Tracking().ResetBodyTracking();
        e.Display().ClearOverlay(false);
        if (ports_.IsPaneOpen(kVideoPanes[static_cast<std::size_t>(source)])) {
            e.Arena().ArenaChanged();
            ports_.Clear3DCell(source);
        }
    });
    ports_.RefreshVideoViews();
    ForEachCameraInUse([&](int source, ChannelEngine& e) {
        std::lock_guard<ChannelEngine> guard(e);
        e.Display().SetShowFileName(r->RememberedFileName(source));
        e.Display().SetShowTimecode(r->RememberedTimeCode(source));
    });
    ports_.RefreshVideoViews();
    r->RearmSyncEvents();
}

void FrameCalibration::ServeFinishStep()
{
    CameraRigPort& r = *rig;
    r.Steps().finish.store(false);
    const int first = app_.channels.FirstCameraSourceIndex();
    if (!r.PairwiseCalibration() || r.HasCameraOfAnotherPairGroup())
        ForEachCameraInUse([&](int source, ChannelEngine& e) {
            if (ports_.IsPaneOpen(kVideoPanes[static_cast<std::size_t>(source)])) e.Arena().ArenaChanged();
        });
    if (first >= 0) RequestRigCapture(first, RigCapture::kFinish);
}

void FrameCalibration::OnCalibrationTimer()
{
    CameraRigPort* r = rig;
    if (!r) return;
    RigStepFlags& f = r->Steps();
    SourceChannels& ch = app_.channels;
    char text[96];  // room for the longest status the formats below can write, whatever the numbers
    const auto firstPositionShown = [&] {
        if (r->PositionsTaken() == 0 && f.firstPositionShown.exchange(false)) {
            for (int i = 0; i < FrameCore::kSourceCount; ++i) ports_.Clear3DCell(i);
            ports_.RefreshVideoViews();
        }
    };
    if (!r->IsCalibrating()) {
        if (f.finish.load()) {
            ServeFinishStep();
        } else if (f.end.exchange(false)) {
            ForEachCameraInUse([&](int source, ChannelEngine& e) {
                if (ports_.IsPaneOpen(kVideoPanes[static_cast<std::size_t>(source)])) e.Arena().ArenaChanged();
            });
            End3DCalibration();
        } else if (f.interruption.exchange(false)) {
            r->AbandonCalibration();
            if (ports_.IsPaneOpen(kPane3DProperties)) ports_.RefreshPane(kPane3DProperties);
            End3DCalibration();
            core_.LogBoth("C205", "3D calibration interrupted and not ready");
        }
        return;
    }
    if (f.referenceLabelReset.exchange(false)) {
        SetRigStatus("R00");
        ForEachCameraInUse(
            [&](int source, ChannelEngine&) { RequestRigCapture(source, RigCapture::kReferenceRestart); });
    }
    if (f.mainReference.load()) {
        if (f.firstReferenceDue.exchange(false)) {
            SetRigStatus("Main reference");
            r->ArmReadyEvents(3);
            ForEachCameraInUse(
                [&](int source, ChannelEngine&) { RequestRigCapture(source, RigCapture::kMainReference); });
        } else if (f.referencePairDue.exchange(false)) {
            std::snprintf(text, sizeof text, "%sR - %sR", CameraLetter(r->PairFirst()).c_str(),
                          CameraLetter(r->PairSecond()).c_str());
            SetRigStatus(text);
            firstPositionShown();
            r->ArmReadyEvents(2);
            RequestRigCapture(r->PairFirst(), RigCapture::kReferencePair);
            RequestRigCapture(r->PairSecond(), RigCapture::kReferencePair);
        }
        return;
    }
    if (f.cameraPosition.load()) {
        if (f.positionDue.exchange(false)) {
            const int camera = r->CalibratedCamera();
            if (camera == ch.FirstCameraSourceIndex() && r->PositionsTaken() == 0) {
                ports_.KillFrameTimer(kCalibrationTimer);
                ports_.StartFrameTimer(kCalibrationTimer, r->CameraSnapshotDelay() * 1000);
            }
            std::snprintf(text, sizeof text, "%s%02d", CameraLetter(camera).c_str(), r->PositionsTaken() + 1);
            SetRigStatus(text);
            if (r->PositionsTaken() == 0) f.firstPositionShown.store(false);
            if (ch.IsCameraEnabled(camera)) RequestRigCapture(camera, RigCapture::kCameraPosition);
        }
        return;
    }
    if (f.cameraPair.load()) {
        if (f.pairPositionDue.exchange(false)) {
            const int n = r->PositionsTaken() + 1;
            std::snprintf(text, sizeof text, "%s%02d - %s%02d (%02d)", CameraLetter(r->PairFirst()).c_str(), n,
                          CameraLetter(r->PairSecond()).c_str(), n, r->PairIndex() + 1);
            SetRigStatus(text);
            firstPositionShown();
            r->ArmReadyEvents(1);
            RequestRigCapture(r->PairFirst(), RigCapture::kPairPosition);
            RequestRigCapture(r->PairSecond(), RigCapture::kPairPosition);
        }
        return;
    }
    if (f.finish.load()) ServeFinishStep();
}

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
        rec->SetItemSelected(leds, source, i, leds ? e.Tracking().IsLedSelected(i) : e.Tracking().IsMarkerSelected(i));
}

FrameCalibration::FrameCalibration(FrameCore& core, AppContext& app, FramePorts& ports)
    : core_(core), app_(app), ports_(ports)
{
}

void FrameCalibration::OnCalibrationDone(std::uint64_t result)
{
    settings::CameraRigRecord& rig = app_.settingsRecords.threeD.rig;
    if (result == 1) {
        rig.calibrated = true;
        if (rig.pairwiseCalibration && rig.pairwiseTrialsUsed > 0) rig.pairwiseCalibrated = true;
        core_.LogBoth("C203", "3D calibration finished successfully");
        ports_.CalibrationEnded(true);
    } else if (result == 2) {
        app_.log.SetLocation("mainfrm", __LINE__, 0);
        app_.log.WriteCoded("C218", "3D calibration failed: there are cameras without reference frame");
        app_.captureLog.LogCoded("C218", "3D calibration falied: there are cameras without reference frame");
        ports_.ShowMessage("C218 3D calibration failed: there are cameras without reference frame");
        ports_.CalibrationEnded(false);
    }
}

void FrameCalibration::PushLedSelectionTo3D()
{
    if (!reconstruction) return;
    for (int s = 0; s < FrameCore::kSourceCount; ++s) {
        SourceChannel* slot = app_.channels.Slot(s);
        if (!slot || !slot->Engine() || !app_.channels.IsBehaviorSourceAt(s)) continue;
        bool selected[3] = {};
        {
            ChannelEngine& e = *slot->Engine();
            std::lock_guard<ChannelEngine> guard(e);
            for (int led = 0; led < 3; ++led) selected[led] = e.Tracking().IsLedSelected(led);
        }
        for (int marker = 0; marker < 12; ++marker) reconstruction->SetItemSelected(false, s, marker, false);
        for (int led = 0; led < 3; ++led) reconstruction->SetItemSelected(true, s, led, selected[led]);
    }
}

}  // namespace brennot::frame
