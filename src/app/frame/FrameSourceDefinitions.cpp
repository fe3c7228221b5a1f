// What the sources are told to track and draw goes before new settings or
// the factory defaults arrive: each source's connections, events,
// combinations, sequences and arena, the global combinations, what the
// views and windows showed of them.

#include <mutex>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/events/GlobalEventOps.h"
#include "engine/sources/SourceChannel.h"
#include "engine/tracking/CMrkConnect.h"
#include "views/LayerCompositor.h"

namespace brennot::frame {

void FrameSettingsFiles::ClearAllSourceDefinitions(int count, bool resetReconstruction)
{
    // The global combinations may point at the sources' events: they go first.
    RemoveAllGlobalComboEvents(app_.engine);
    for (int i = 0; i < count && i < FrameCore::kSourceCount; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        ChannelEngine* e = slot ? slot->Engine() : nullptr;
        if (!e) continue;
        {
            std::lock_guard<ChannelEngine> lock(*e);
            e->Tracking().LedConnections()->RemoveAll();
            e->Tracking().MarkerConnections()->RemoveAll();
            e->Events().DeleteAllTrackEvents();
            e->Events().Combinations().DeleteAllComboEvents();
            e->Events().DeleteAllZoneSequences();
            e->Events().DeleteAllAnalysisEvents();
            e->Arena().DeleteArena();
            // A photometry source always has an arena, for its fibres.
            if (e->Source().GetSourceRole() == kRolePhotometry) e->Arena().CreateArena();
            e->Display().ClearOverlay(false);
        }
        e->Arena().ArenaChanged();
        if (app_.compositor) {
            if (core_.SourceModes().VideoConfiguration() == kVideoConfigCameras)
                app_.compositor->ClearViewLayers(i);
            else
                app_.compositor->ClearViewOverlays(i);
        }
    }
    // The records the next save writes hold none of them either.
    core_.Settings().records.ClearElements();
    if (resetReconstruction && core_.Calibration().reconstruction)
        core_.Calibration().reconstruction->RefreshSelections();
    // The rig's options and calibration go with the sources' definitions.
    core_.Calibration().ResetRig();
    // The windows show what comes next once it is applied (the caller's refresh).
    ports_.ForgetEditSelections();
    ports_.ClearAllStatistics();
}

}  // namespace brennot::frame
