// The settings a recording carries: handed to the recorders as recording
// starts, restored from a recorded video.

#include "app/frame/FrameCore.h"
#include "engine/channel/EngineConstants.h"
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
    const settings::RecordingSettingsResult r = settings::ApplyRecordingSettings(Settings(), source, block, options);
    if (r.result != settings::StructSetApplyResult::Applied) {
        ports_.ShowMessage(r.message);
        return false;
    }
    if (r.trackingType >= recording::kTrackContour && r.trackingType <= recording::kTrackExtendedMarkers)
        app_.control.SetTrackingMode(r.trackingType);
    for (const std::string& note : r.notes) LogBoth("C229", "Recording settings: %s", note.c_str());
    return true;
}

}  // namespace brennot::frame
