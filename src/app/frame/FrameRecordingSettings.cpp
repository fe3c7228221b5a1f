// The video files of the file sources, opened and closed, and what follows
// an open: the settings a recording of this program carries restored from
// its video, the frame size, the file data mode and the player's position.

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "app/frame/FrameCore.h"
#include "app/frame/FrameReconstruction.h"
#include "app/frame/AppContext.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/SourceChannel.h"
#include "settings/SettingRecord.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/StructSetSettingsReader.h"

namespace brennot::frame {

namespace {
constexpr const char* kUnreadableFileText =
    "Cannot read selected file. Please contact Vantor support at support@vantor.com";
}  // namespace

bool FramePlayback::OpenFileOnSource(int source, const std::string& path)
{
    SourceChannel* slot = app_.channels.Slot(source);
    ChannelEngine* engine = slot ? slot->Engine() : nullptr;
    if (!engine || path.empty()) return false;
    // Every source recording from its file stops before a file changes.
    if (app_.control.AreAllSourcesRecording()) app_.control.MarkStop();
    // The frame size and rate the experiment's sessions were recorded at,
    // taken before the file can change them.
    const int width = core_.Views().FrameWidth(), height = core_.Views().FrameHeight();
    int rate = 0;
    // The background the contour tracker uses, and the frame size it was
    // made at, before the file can change either.
    bool background = false;
    int backgroundWidth = 0, backgroundHeight = 0;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        background = settings::GetSetting(settings::setting::kUseBackground, *engine) != 0 &&
                     engine->Background().Ready();
        backgroundWidth = engine->GetFrameWidth();
        backgroundHeight = engine->GetFrameHeight();
    }
    // The playback clock keeps still while the file changes under it, and
    // ticks again afterwards when it ticked before.
    struct TimerHold {
        FramePlayback& p;
        const bool running = p.Clock().Running();
        ~TimerHold()
        {
            if (running) p.StartPlaybackTimer();
        }
    } timerHold{*this};
    StopPlaybackTimer();
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        rate = engine->Source().GetFrameRate();
        engine->Files().SetFilePlayState(kPlayStopped);
        engine->Files().SetVideoFileName(path);
    }
    slot->SetSourceKind(kInputFile);
    const std::string closed = "File " + path + " closed for View " + std::to_string(source + 1);
    const auto refuse = [&](const std::string& box, const char* code, const std::string& line) {
        engine->Files().CloseVideoFile();
        // Whatever the source showed before leaves its view, as with a close.
        if (app_.compositor) {
            app_.compositor->ClearViewExceptArena(source);
            app_.compositor->RenderViews(true);
        }
        if (ports_.IsPaneOpen(kPaneVideoEdit)) ports_.EnableVideoEditControls(AnyOpenFileWithoutRecordedData());
        ports_.ShowMessage(box);
        core_.LogBoth(code, "%s", line.c_str());
        return false;
    };
    // The reader refuses a path that names no readable video.
    if (!slot->OpenFileSource()) return refuse(kUnreadableFileText, "C109", closed);
    int fileWidth = 0, fileHeight = 0, fileRate = 0;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        fileWidth = engine->GetFrameWidth();
        fileHeight = engine->GetFrameHeight();
        fileRate = static_cast<int>(std::lround(engine->Files().GetFileFrameRate()));
    }
    // The experiment's checks, before the file's frame size is taken.
    const HZN_Experiment* e = app_.experiments.CurrentExperiment();
    if (e && e->HasSessions()) {
        if (fileWidth != width || fileHeight != height) {
            const std::string text =
                "Cannot load this video file, since its frame parameters don't match frame size "
                "for the selected experiment.";
            return refuse("C802 " + text, "C802", closed + ". " + text);
        }
        if (fileRate != rate) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "Cannot load this video file, since its frame rate (%d fps) doesn't match frame rate for "
                          "the selected experiment (%d fps).",
                          fileRate, rate);
            return refuse(std::string("C803 ") + text, "C803", closed + ". " + text);
        }
    } else if (e && background && app_.control.GetTrackingMode() == TrackingType::kBody &&
               (fileWidth != backgroundWidth || fileHeight != backgroundHeight)) {
        return refuse(
            "Cannot load this video file. The Master overlay of this experiment has background image defined, and "
            "its frame parameters don't match frame size for this video file.",
            "C109", closed);
    }
    if (core_.photometryMode && slot->IsPhotometrySource() && (fileWidth != 640 || fileHeight != 480)) {
        char text[260];
        std::snprintf(text, sizeof text,
                      "C814 Only resolution 640x480 is supported in Brennot with Photometry option. This file has "
                      "resolution %dx%d and thus cannot be opened in as Photometry Video.",
                      fileWidth, fileHeight);
        return refuse(text, "C109", closed);
    }
    // Each recording of the photometry system goes to the source that
    // recorded its wavelength, before anything of it is applied.
    if (core_.photometryMode) {
        std::string refusal;
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            const bool set = engine->Files().LoadFileSettingsSet();
            core_.Experiments().CheckVideoFileSource(source, set ? engine->Files().GetFileSettingsSet().Get() : nullptr,
                                                     refusal);
        }
        if (!refusal.empty()) return refuse(refusal, "C109", closed);
    }
    // A file source not given a role yet tracks the animal in its video
    // (a recording's settings may give it another).
    if (!core_.photometryMode && slot->GetSourceRole() == kRolePlain) slot->SetSourceRole(kRoleBehavior);
    // The files stand at their first frame afterwards.
    if (!OnFileSourceOpened(source)) return false;
    // The stored 3D frames were of the files open before: the view leaves them.
    ports_.Leave3DFrames();
    {
        threed::CMetr3D& metr = core_.Reconstruction3D().Metr();
        std::lock_guard<platform::RecursiveLock> l(metr.Lock());
        metr.Reset();
    }
    ports_.Rebuild3DScene();
    core_.LogBoth("C108", "File %s opened for View %d", path.c_str(), source + 1);
    if (ports_.IsPaneOpen(kPaneVideoEdit)) ports_.RefreshPane(kPaneVideoEdit);
    return true;
}

bool FramePlayback::CloseVideoFileOfSource(int source)
{
    SourceChannel* slot = app_.channels.Slot(source);
    ChannelEngine* engine = slot ? slot->Engine() : nullptr;
    if (!engine || slot->GetInputKind() != kInputFile || !engine->Files().IsFileOpen()) return false;
    // A recording of every source (from their files) is stopped before one
    // of the files goes.
    if (app_.control.AreAllSourcesRecording()) app_.control.MarkStop();
    std::string name;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        name = engine->Files().GetVideoFileName();
        // A closed file brings no next frame to carry out a stop at: this
        // source's recording ends now, and its files are closed.
        if (engine->Recording().IsRecorderWriting()) {
            engine->Recording().StopRecording();
            if (ChannelRecorder* recorder = engine->Recording().Recorder()) recorder->StopWriting();
        }
        engine->Files().CloseVideoFile();
    }
    core_.LogBoth("C109", "File %s closed for View %d", name.c_str(), source + 1);
    // The closed file's picture, track and overlays leave its view; the
    // source's arena, which the engine keeps, stays. The file thread draws
    // nothing more for a closed file, so nothing puts them back.
    if (app_.compositor) {
        app_.compositor->ClearViewExceptArena(source);
        app_.compositor->RenderViews(true);
    }
    // Another source that still plays a file draws the views now.
    core_.SourceModes().SettleCurrentSource();
    // The source's window names no file and offers no close.
    ports_.RefreshPane(kSourcePanes[static_cast<std::size_t>(source)]);
    if (ports_.IsPaneOpen(kPaneVideoEdit)) ports_.EnableVideoEditControls(AnyOpenFileWithoutRecordedData());
    return true;
}

bool FramePlayback::AnyOpenFileWithoutRecordedData()
{
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        ChannelEngine* engine = slot ? slot->Engine() : nullptr;
        if (!engine || slot->GetInputKind() != kInputFile) continue;
        if (engine->Files().IsFileOpen() && !engine->Files().HasRecordedFileData()) return true;
    }
    return false;
}

bool FramePlayback::OnFileSourceOpened(int source)
{
    SourceChannel* slot = app_.channels.Slot(source);
    ChannelEngine* engine = slot ? slot->Engine() : nullptr;
    if (!engine) return false;
    bool recorded = false;
    std::vector<std::uint8_t> block;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        if (!engine->Files().IsFileOpen()) return false;
        engine->Files().SetFilePlayState(kPlayStopped);
        recorded = engine->Files().HasRecordedFileData();
        if (recorded && engine->Files().LoadFileSettingsSet()) block = engine->Files().GetFileSettingsBytes();
    }
    bool kept = true;
    if (recorded) {
        // A recording without its settings holds no source number either: it
        // is refused like one of another source.
        if (core_.Recording().RestoreRecordingSettings(source, block)) {
            engine->Files().LoadDynValuesHeader();
            // Global Config shows what the recording brought (its layer
            // transparencies, speed averaging and event options among them).
            ports_.RefreshPane(kPaneGlobalConfig);
        } else {
            CloseVideoFileOfSource(source);
            kept = false;
        }
    }
    if (kept) {
        // The file's LED and marker colours are the reconstruction's too.
        core_.Calibration().CopyMarkerColorsTo3D(source);
        int width = 0, height = 0;
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            // The file's own rate is the source's rate and its recording's,
            // whatever rate the restored settings name.
            const int rate = static_cast<int>(engine->Files().GetFileFrameRate());
            engine->Source().SetFrameRate(rate);
            engine->Recording().SetRecordingRate(rate);
            width = engine->GetFrameWidth();
            height = engine->GetFrameHeight();
            if (width == core_.Views().FrameWidth() && height == core_.Views().FrameHeight())
                engine->SetupFrameBuffers(false);
        }
        if (width != core_.Views().FrameWidth() || height != core_.Views().FrameHeight())
            core_.Views().ChangeFrameResolution(source, width, height);
    }

    // The file data mode of every file source follows the file just opened:
    // what it carries, whether or not its settings could be restored here.
    if (core_.SourceModes().VideoConfiguration() != kVideoConfigCameras) {
        // File playback stops with the change.
        for (int i = 0; i < FrameCore::kSourceCount; ++i) {
            SourceChannel* s = app_.channels.Slot(i);
            if (!s || !s->Engine()) continue;
            if (s->Engine()->Files().IsFileOpen()) s->Engine()->Files().SetFilePlayState(kPlayStopped);
        }
        if (recorded)
            core_.SourceModes().SwitchToDataFromAvi();
        else
            core_.SourceModes().SwitchToRetrackAvi();
    }
    // The files stand stopped, showing their first frames; a file opened
    // while no source plays one makes its source the current one, whose
    // frames draw the views.
    if (kept) {
        core_.SourceModes().SettleCurrentSource();
        OnFileOpened();
    }
    return kept;
}

void FramePlayback::OnPlaybackPosition()
{
    if (!ports_.IsPaneOpen(kPaneVideoEdit)) return;
    // The playback frame number counts the frames shown so far: the player
    // takes the 0-based frame shown.
    int frame = std::max(0, app_.channels.PlaybackFrameNumber() - 1);
    if (app_.channels.AnyFileSourceAtEnd()) {
        // The last frame: of the one file, or where the files end together.
        if (app_.channels.EnabledFileCount() >= 2) {
            // Never past the longest file (no end may be set).
            frame = std::max(0, std::min(app_.engine.playback.endFrame.load(), app_.channels.MaxFileFrameCount() - 1));
        } else if (SourceChannel* slot = app_.channels.Slot(app_.channels.FindOpenFileSource());
                   slot && slot->Engine()) {
            frame = slot->Engine()->Files().GetFileFrameCount() - 1;
        }
    }
    ports_.PlaybackPosition(frame);
}

}  // namespace brennot::frame
