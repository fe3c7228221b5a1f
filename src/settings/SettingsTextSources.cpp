// Source and device sections of the text settings file: coordinates sent to
// the recording system, file brightness and contrast, sync pulses, camera
// properties, the real-time output's peer and the photometry display.

#include <algorithm>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/SourceChannel.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "platform/CLocale.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsTextReader.h"

namespace brennot::settings {

using platform::formatC;

bool SettingsTextReader::ReadSourceSection(int id)
{
    ChannelEngine* e = Target();
    switch (id) {
    case section::kRetiredWordInts: Skip(3); return true;
    case section::kRetiredCamera: Skip(15); return true;
    case section::kExperimentCommon: {
        const int mode = Int();
        const bool single = Flag();
        if (checkOnly_) return true;
        // A send mode the files cannot hold is passed over.
        const int count = std::min(fileSourceCount_, ctx_.SourceCount());
        if (mode >= setting::kCoordsSendMode.minimum && mode <= setting::kCoordsSendMode.maximum)
            SetSettingOnEverySource(setting::kCoordsSendMode, ctx_, mode, count);
        SetSettingOnEverySource(setting::kSingleAnimal, ctx_, single ? 1 : 0, count);
        return true;
    }
    case section::kFileSettings: {
        Skip(1);
        const float brightness = Float();
        const float contrast = Float();
        if (e) {
            SetDecimalSetting(setting::kFileBrightness, *e, brightness);
            SetDecimalSetting(setting::kFileContrast, *e, contrast);
        }
        return true;
    }
    case section::kSyncOutputs: {
        Skip(1);
        const int n = Int();
        Skip(1);
        if (e) {
            SetSetting(setting::kSyncPulseInterval, *e, n);
        }
        return true;
    }
    case section::kExtSender: ReadExtSender(); return true;
    case section::kCameraFireflyColor:
    case section::kCameraFireflyMono:
    case section::kCameraGrasshopper: ReadCamera(id); return true;
    case section::kPhotoVisualiz: ReadPhotoVisualiz(); return true;
    default: return false;
    }
}

void SettingsTextReader::ReadCamera(int id)
{
    CameraSettingsRecord c;
    c.frameRate = Int();
    Skip(2);  // frame width and height have no effect
    SetCameraSetting(setting::kCameraGain, c, Int());
    SetCameraSetting(setting::kCameraAutoBrightness, c, Flag() ? 1 : 0);
    SetCameraSetting(setting::kCameraBrightness, c, Int());
    if (id == section::kCameraFireflyColor) {
        SetCameraSetting(setting::kCameraWhiteRed, c, Int());
        SetCameraSetting(setting::kCameraWhiteBlue, c, Int());
    }
    SetCameraSetting(setting::kCameraShutter, c, Float());
    ChannelEngine* e = Target();
    SourceRecords* r = TargetRecords();
    if (!e || !damage_.empty()) return;
    SourceChannel* slot = ctx_.Slot(currentSource_);
    CameraDevice* cam = slot->Camera();
    const bool model = cam && cam->HasConnection() &&
                       ((id == section::kCameraFireflyColor && cam->IsFireflyMvColor()) ||
                        (id == section::kCameraFireflyMono && cam->IsFireflyMvMono()) ||
                        (id == section::kCameraGrasshopper && cam->IsGrasshopper3()));
    if (!model) {
        r->camera = c;
        // Kept for a camera of this model connected later.
        slot->SetCameraSettings(c);
        return;
    }
    // The camera takes the source's rate through the set path, which calls
    // the camera outside the engine lock.
    const int rate = e->Source().GetCameraFrameRate();
    if (rate > 0) {
        if (slot->GetInputKind() == kInputCamera)
            SetSetting(setting::kCameraFrameRate, *slot, rate);
        else
            cam->StopCapture();
    }
    // The running camera takes the properties now, each in its own range,
    // in the order the camera is programmed (the file's frame rate line is
    // not used: the source keeps its own rate).
    for (const SettingRecord* s : {&setting::kCameraGain, &setting::kCameraAutoBrightness, &setting::kCameraBrightness,
                                   &setting::kCameraWhiteRed, &setting::kCameraWhiteBlue, &setting::kCameraShutter})
        if (CameraSettingInSection(*s, id)) SetCameraSetting(*s, *cam, GetCameraSetting(*s, c));
}

void SettingsTextReader::ReadExtSender()
{
    const int kind = Int();
    // The peer's name fills its line up to the comment: it may hold spaces.
    std::string peer = Name();
    const std::size_t b = peer.find_first_not_of(" \r");
    const std::size_t e = peer.find_last_not_of(" \r");
    peer = b == std::string::npos ? std::string() : peer.substr(b, e - b + 1);
    if (checkOnly_ || !damage_.empty()) return;
    ExtSenderRecord& s = ctx_.records.sender;
    // Only a chosen equipment is written: the record chooses it again.
    s.exists = true;
    if (kind == -1 || kind == 0) s.kind = kind;
    if (peer.empty() || peer == "NoName") return;
    if (peer == s.peer) {
        s.RejectPendingPeer();
        return;
    }
    // No peer named yet (a fresh start): the file's is the name shown. Only
    // the user's choice of the equipment or of a name connects to it.
    if (s.peer.empty()) {
        s.peer = peer;
        s.RejectPendingPeer();
        return;
    }
    // A file never redirects the real-time output on its own: the new peer
    // waits for the user's confirmation.
    s.pendingPeer = peer;
    s.peerChangePending = true;
    Note(formatC("the settings name the real-time output peer \"%s\"; it is used once confirmed", peer.c_str()));
}

void SettingsTextReader::ReadPhotoVisualiz()
{
    Skip(1);
    const bool heatMaps = Flag();
    const int heatSource = Int();
    const bool baseline = Flag();
    const float brightness = Float();
    const float contrast = Float();
    const bool autoRaw = Flag();
    const float rawLow = Float(), rawHigh = Float();
    const bool autoComputed = Flag();
    const float computedLow = Float(), computedHigh = Float();
    ChannelEngine* e = Target();
    if (!e || !damage_.empty()) return;
    using namespace setting;
    SetSetting(kPhotoShowHeatMaps, *e, heatMaps ? 1 : 0);
    SetSettingFromFile(kPhotoHeatMapSource, *e, heatSource);
    SetSetting(kPhotoShowBaselines, *e, baseline ? 1 : 0);
    SetDecimalSetting(kPhotoBrightness, *e, brightness);
    SetDecimalSetting(kPhotoContrast, *e, contrast);
    SetSetting(kPhotoRawAutoY, *e, autoRaw ? 1 : 0);
    SetDecimalSetting(kPhotoRawMin, *e, rawLow);
    SetDecimalSetting(kPhotoRawMax, *e, rawHigh);
    SetSetting(kPhotoComputedAutoY, *e, autoComputed ? 1 : 0);
    SetDecimalSetting(kPhotoComputedMin, *e, computedLow);
    SetDecimalSetting(kPhotoComputedMax, *e, computedHigh);
}

}  // namespace brennot::settings
