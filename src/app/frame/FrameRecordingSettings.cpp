// The settings a recording carries: handed to the recorders as recording
// starts, restored from a recorded video when it is opened.

#include <mutex>
#include <string>
#include <vector>

#include "app/frame/FrameCore.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/SourceChannel.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/StructSetSettingsReader.h"

namespace brennot::frame {

void FrameCore::BeginRecording()
{
    const settings::SettingsContext ctx = Settings();
    for (int s = 0; s < ctx.SourceCount(); ++s)
        if (ctx.IsSourceInUse(s)) settings::HandSettingsSetToRecorder(ctx, s);
    app_.control.MarkRecordingBegin();
}

bool FrameCore::RestoreRecordingSettings(int source, std::span<const std::uint8_t> block)
{
    settings::RecordingSettingsOptions options;
    options.experimentOpen = experimentSelected;
    options.filesWithExperiment = experimentSelected && videoConfig_ == kVideoConfigFiles;
    // Every source tracks as the recording did before the source's own
    // settings arrive (tracking by contour, LEDs or markers decides what
    // they mean); a recording that names no tracking type leaves tracking off.
    options.prepareSource = [this](int trackingType) {
        const bool known = trackingType >= kTrackingBody && trackingType <= kTrackingExtendedMarkers;
        app_.control.SetTrackingMode(known ? trackingType : 0);
    };
    const settings::RecordingSettingsResult r = settings::ApplyRecordingSettings(Settings(), source, block, options);
    for (const std::string& note : r.notes) LogBoth("C229", "Recording settings: %s", note.c_str());
    for (const settings::CodedNote& line : r.coded) LogBoth(line.code.c_str(), "%s", line.text.c_str());
    if (r.result != settings::StructSetApplyResult::Applied) {
        ports_.ShowMessage(r.message);
        return false;
    }
    return true;
}

bool FrameCore::OpenFileOnSource(int source, const std::string& path)
{
    SourceChannel* slot = app_.channels.Slot(source);
    ChannelEngine* engine = slot ? slot->Engine() : nullptr;
    if (!engine || path.empty()) return false;
    slot->SetSourceKind(kInputFile);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->SetFilePlayState(kPlayStopped);
        engine->SetVideoFileName(path);
    }
    // The reader refuses a path that names no readable video.
    if (!slot->OpenFileSource()) return false;
    // A file source not given a role yet tracks the animal in its video
    // (a recording's settings may give it another).
    if (!photometryMode && slot->GetSourceRole() == kRolePlain) slot->SetSourceRole(kRoleBehavior);
    return OnFileSourceOpened(source);
}

bool FrameCore::CloseVideoFileOfSource(int source)
{
    SourceChannel* slot = app_.channels.Slot(source);
    ChannelEngine* engine = slot ? slot->Engine() : nullptr;
    if (!engine || slot->GetInputKind() != kInputFile) return false;
    // A recording of every source (from their files) is stopped before one
    // of the files goes.
    if (app_.control.AreAllSourcesRecording()) app_.control.MarkStop();
    std::string name;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        name = engine->GetVideoFileName();
        // A closed file brings no next frame to carry out a stop at: this
        // source's recording ends now, and its files are closed.
        if (engine->Recording().IsRecorderWriting()) {
            engine->Recording().StopRecording();
            if (ChannelRecorder* recorder = engine->Recording().Recorder()) recorder->StopWriting();
        }
        engine->CloseVideoFile();
    }
    LogBoth("C109", "File %s closed for View %d", name.c_str(), source + 1);
    // The closed file's picture, track and overlays leave its view; the
    // source's arena, which the engine keeps, stays. The file thread draws
    // nothing more for a closed file, so nothing puts them back.
    if (app_.compositor) {
        app_.compositor->ClearViewExceptArena(source);
        app_.compositor->RenderViews(true);
    }
    if (ports_.IsPaneOpen(kPaneVideoEdit)) ports_.EnableVideoEditControls(AnyOpenFileWithoutRecordedData());
    return true;
}

bool FrameCore::AnyOpenFileWithoutRecordedData()
{
    for (int i = 0; i < kSourceCount; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        ChannelEngine* engine = slot ? slot->Engine() : nullptr;
        if (!engine || slot->GetInputKind() != kInputFile) continue;
        std::lock_guard<ChannelEngine> guard(*engine);
        if (engine->IsFileOpen() && !engine->HasRecordedFileData()) return true;
    }
    return false;
}

bool FrameCore::OnFileSourceOpened(int source)
{
    SourceChannel* slot = app_.channels.Slot(source);
    ChannelEngine* engine = slot ? slot->Engine() : nullptr;
    if (!engine) return false;
    bool recorded = false;
    std::vector<std::uint8_t> block;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        if (!engine->IsFileOpen()) return false;
        engine->SetFilePlayState(kPlayStopped);
        recorded = engine->HasRecordedFileData();
        if (recorded && engine->LoadFileSettingsSet()) block = engine->GetFileSettingsBytes();
    }
    bool kept = true;
    if (recorded) {
        // A recording without its settings holds no source number either: it
        // is refused like one of another source.
        if (RestoreRecordingSettings(source, block)) {
            std::lock_guard<ChannelEngine> guard(*engine);
            engine->LoadDynValuesHeader();
        } else {
            CloseVideoFileOfSource(source);
            kept = false;
        }
    }
    if (kept) {
        // The file's LED and marker colours are the reconstruction's too.
        CopyMarkerColorsTo3D(source);
        int width = 0, height = 0;
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            // The file's own rate is the source's rate and its recording's,
            // whatever rate the restored settings name.
            const int rate = static_cast<int>(engine->GetFileFrameRate());
            engine->SetFrameRate(rate);
            engine->Recording().SetRecordingRate(rate);
            width = engine->GetFrameWidth();
            height = engine->GetFrameHeight();
            if (width == frameWidth_ && height == frameHeight_) engine->SetupFrameBuffers(false);
        }
        if (width != frameWidth_ || height != frameHeight_) ChangeFrameResolution(source, width, height);
    }

    // The file data mode of every file source follows the file just opened:
    // what it carries, whether or not its settings could be restored here.
    if (videoConfig_ != kVideoConfigCameras) {
        // File playback stops with the change.
        for (int i = 0; i < kSourceCount; ++i) {
            SourceChannel* s = app_.channels.Slot(i);
            if (!s || !s->Engine()) continue;
            std::lock_guard<ChannelEngine> guard(*s->Engine());
            if (s->Engine()->IsFileOpen()) s->Engine()->SetFilePlayState(kPlayStopped);
        }
        if (recorded)
            modes_->SwitchToDataFromAvi();
        else
            modes_->SwitchToRetrackAvi();
    }
    // The files stand stopped, showing their first frames.
    if (kept) playback_->OnFileOpened();
    return kept;
}

}  // namespace brennot::frame
