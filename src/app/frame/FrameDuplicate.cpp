// Duplicate All Settings: one source's design copied onto every other
// source in use, for cameras and for files.

#include <array>
#include <cstdio>
#include <mutex>

#include "app/frame/CommandBars.h"
#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/FrameSceneDesign.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/events/GlobalEventOps.h"
#include "engine/sources/SourceChannel.h"
#include "engine/tracking/CMrkConnect.h"

namespace brennot::frame {

namespace {

constexpr const char* kOneSourceText = "Cannot copy file settings to themselves";

// The format must take exactly one int. Text beyond 199 characters is cut off by snprintf rather
// than overrunning the buffer. Callers pass the source index plus one, so source 0 reads as
// "Source 1" in the log.
std::string Printf(const char* format, int n)
{
    char text[200];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

}  // namespace

// In use means having an engine and being enabled in the channel table; both are asked anew on
// each call. The result is in ascending order without `source` itself: with 0, 2 and 5 in use,
// asking for 2 gives {0, 5}.
std::vector<int> FrameSceneDesign::OtherSourcesInUse(int source) const
{
    std::vector<int> others;
    for (int t = 0; t < FrameCore::kSourceCount; ++t)
        if (t != source && Engine(t) && core_.App().channels.IsSourceEnabled(t)) others.push_back(t);
    return others;
}

// Empties every other source that has an engine, enabled or not, so it reaches further than
// OtherSourcesInUse, which picks the targets of the copy. It has to run before CopyDesign, since
// whatever it finds in a target is deleted.
void FrameSceneDesign::ClearDesignOfOtherSources(int source)
{
    AppContext& app = core_.App();
    int combos = 0;
    {
        // The event lock is held just for the count; it is released before the log line and the
        // removal.
        std::lock_guard<platform::RecursiveLock> events(app.engine.events.Lock());
        combos = app.engine.events.GlobalComboCount();
    }
    if (combos > 0) Log("C205", "All combination events are removed when copying settings");
    RemoveAllGlobalComboEvents(app.engine);
    ports_.RefreshPane(kPaneGlobalCombo);
    ports_.ClearAllStatistics();
    for (int t = 0; t < FrameCore::kSourceCount; ++t) {
        // Turning the source's own index into a null engine lets one test skip both the design
        // being copied and the slots without an engine.
        ChannelEngine* e = t == source ? nullptr : Engine(t);
        if (!e) continue;
        {
            // The whole design goes under one hold of the engine's lock, so another thread taking
            // that lock meets the old design or the empty one, not a half-deleted mix. The block
            // ends before the window and compositor calls, which run without the lock.
            std::lock_guard<ChannelEngine> lock(*e);
            e->Arena().DeleteArena();
            e->Tracking().LedConnections()->RemoveAll();
            e->Tracking().MarkerConnections()->RemoveAll();
            e->Events().DeleteAllZoneSequences();
            e->Events().DeleteAllTrackEvents();
            e->Events().Combinations().DeleteAllComboEvents();
            e->Events().DeleteAllAnalysisEvents();
        }
        ports_.ArenaShapeDeleted(t, -1, 0);
        if (views::LayerCompositor* c = app.compositor.get()) {
            // Configuration 2 is the file set-up; there the view loses only its overlays, while
            // otherwise its layers are cleared.
            if (core_.SourceModes().VideoConfiguration() == 2)
                c->ClearViewOverlays(t);
            else
                c->ClearViewLayers(t);
        }
        editor_->Rebuild(t);
        ports_.RedrawArena(t);
        // Its tracker window drops the connection items; its sequence and
        // event windows show their lists empty.
        const auto k = static_cast<std::size_t>(t);
        for (int pane : {kTrackingPanes[k], kZoneSequencePanes[k], kTrackingEventPanes[k], kCombinationEventPanes[k]})
            ports_.RefreshPane(pane);
    }
}

// Brings the windows of the targets up to date after the copy. The views are rendered once at the
// end, when every target has been redrawn and rebuilt, instead of once per source.
void FrameSceneDesign::RefreshOtherSourceWindows(int source)
{
    for (int t : OtherSourcesInUse(source)) {
        const auto k = static_cast<std::size_t>(t);
        // The tracker window takes the connections copied, then the values.
        for (int pane : {kSourcePanes[k], kTrackingPanes[k], kZoneSequencePanes[k], kTrackingEventPanes[k],
                         kCombinationEventPanes[k]})
            ports_.RefreshPane(pane);
        ports_.RedrawArena(t);
        editor_->Rebuild(t);
    }
    ports_.RefreshEventStatistics();
    if (views::LayerCompositor* c = core_.App().compositor.get()) c->RenderViews(true);
}

// Works stage by stage over all targets, not target by target: with source 0 and targets {1, 2},
// both get the source settings before either gets tracking settings, then scenes, sequences and
// tracking events follow. Combination events are not part of it; the camera command copies them
// afterwards.
void FrameSceneDesign::CopyDesign(int source, const std::vector<int>& targets, bool files)
{
    const bool boxOpen = core_.App().triggerBox.IsOpen();
    for (int t : targets) {
        copier_.CopySourceSettings(t, source, files);
        Log("C232", Printf("Source parameters for Source %d have been applied to all available sources", source + 1));
    }
    for (int t : targets) copier_.CopyTrackingSettings(t, source);
    Log("C233", Printf("Tracking parameters for Source %d have been applied to all available sources", source + 1));
    for (int t : targets) copier_.CopyScene(t, source);
    Log("C234", Printf("Scene parameters for Source %d have been applied to all available sources", source + 1));
    for (int t : targets) copier_.CopySequences(t, source);
    Log("C235", Printf("Sequences parameters for Source %d have been applied to all available sources", source + 1));
    for (int t : targets) copier_.CopyTrackEvents(t, source, boxOpen);
    Log("C236",
        Printf("Tracking events parameters for Source %d have been applied to all available sources", source + 1));
}

// The camera variant. Capture is stopped and tracking switched off before the other designs are
// deleted. False means that no other source is in use: the user has been told and nothing was
// changed.
bool FrameSceneDesign::DuplicateSourceSettings(int source)
{
    AppContext& app = core_.App();
    if (OtherSourcesInUse(source).empty()) {
        ports_.ShowMessage(kOneSourceText);
        return false;
    }
    // Only the hand-overs this command holds back are opened again after it.
    std::array<bool, FrameCore::kSourceCount> held{};
    // Read before capture stops, because a gate set later in this command must count as not held.
    // If only source 3 was gated beforehand, its gate stays set at the end and the other seven are
    // cleared.
    for (int i = 0; i < FrameCore::kSourceCount; ++i)
        held[static_cast<std::size_t>(i)] = app.channels.IsGateSet(kGateReconfigure, i);
    core_.SourceModes().StopCameraCapture();
    const TrackingType mode = app.control.GetTrackingMode();
    const bool tracking = mode != TrackingType::kNone;
    if (tracking) app.control.SetTrackingMode(TrackingType::kNone);
    ClearDesignOfOtherSources(source);
    app.control.SetTrackingMode(mode);
    const std::vector<int> targets = OtherSourcesInUse(source);
    CopyDesign(source, targets, false);
    const bool boxOpen = app.triggerBox.IsOpen();
    for (int t : targets) copier_.CopyComboEvents(t, source, boxOpen);
    // Starts in lower case because both logs put the word "Combination" in front of it.
    const std::string text = Printf("events parameters for Source %d have been applied to all available sources",
                                    source + 1);
    app.log.SetLocation("mainfrm", __LINE__, 0);
    app.log.WriteCoded("C238", "Combination %s", text.c_str());
    app.captureLog.LogCoded("C238", "Combination  %s", text.c_str());
    RefreshOtherSourceWindows(source);
    // A mode that was running is left and entered again now that the copied design is in place.
    // Without tracking beforehand the mode simply stays kNone.
    app.control.SetTrackingMode(TrackingType::kNone);
    if (tracking) app.control.SetTrackingMode(mode);
    core_.SettingsFiles().SaveExperimentSettings();
    for (int i = 0; i < FrameCore::kSourceCount; ++i)
        if (!held[static_cast<std::size_t>(i)]) app.channels.SetGate(kGateReconfigure, i, false);
    return true;
}

// The file variant has no capture to stop and no gates to restore, and leaves the tracking mode
// alone. It passes `files` as true, which reaches CopySourceSettings only.
bool FrameSceneDesign::DuplicateFileSourceSettings(int source)
{
    if (OtherSourcesInUse(source).empty()) {
        ports_.ShowMessage(kOneSourceText);
        return false;
    }
    ClearDesignOfOtherSources(source);
    const std::vector<int> targets = OtherSourcesInUse(source);
    CopyDesign(source, targets, true);
    RefreshOtherSourceWindows(source);
    // Retrack mode goes to every source with an engine, including the one copied from.
    for (int i = 0; i < FrameCore::kSourceCount; ++i)
        if (ChannelEngine* e = Engine(i)) {
            e->Files().SetRetrackMode(true);
        }
    ports_.SelectCombo(kComboFileData, 1);
    core_.Recording().UnlockSettingsWindows();
    core_.SettingsFiles().SaveExperimentSettings();
    return true;
}

}  // namespace brennot::frame
