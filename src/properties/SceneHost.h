#pragma once
// What the scene windows (a source's arena, zones and fibres, and its zone
// sequences) need of the program: the sources and their engines and roles,
// the state that allows editing, the saving of settings records and of the
// whole experiment, the sessions' scene job, the dialogs, the source's video
// view and its editing state, the other sources' scene windows, and the
// hooks of the windows that follow zones and sequences (each does nothing
// while its window is not open). The main frame implements it; tests fake it.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "properties/TrackerRules.h"

namespace brennot {
class ChannelEngine;
class EngineContext;
}  // namespace brennot
namespace brennot::views {
class ArenaEditController;
}

namespace brennot::properties {

class PropWndEvents;
class PropWndScene;
class PropWndZoneSeq;

/// The program's state that decides what the scene windows may change now.
struct SceneEditInputs {
    /// The shared rule of the editor commands: an experiment is current, no
    /// source waits for its start, no other source records, not (video files
    /// and View Sessions As Recorded), no experiment job runs.
    bool sceneEditAllowed = true;
    bool armed = false;
    bool allRecording = false;
    /// The grid's items are read-only (a recording, the sessions viewed).
    bool sourceEditLocked = false;
    /// Video files reviewed in a review session mode (photometry sources
    /// add and delete no fibre then, their time windows stay read-only).
    bool filesInReviewMode = false;
    /// The recorder of the source in slot 0 prepares a recording.
    bool recorderPrepared = false;
    /// The recorder of some source prepares or writes a recording.
    bool anyRecorderBusy = false;
};

class SceneHost {
public:
    virtual ~SceneHost() = default;

    // ---- Sources
    /// The engine of source 0-7; null when the slot or its engine is missing.
    virtual ChannelEngine* Engine(int source) = 0;
    /// The source tracks (a behaviour source): its zones and sequences are
    /// kept in step with every other such source.
    virtual bool SourceSupportsTracking(int source) const = 0;
    /// A photometry source: its zones are fibres.
    virtual bool IsPhotometrySource(int source) const = 0;
    virtual bool PhotometryMode() const = 0;
    /// 0 none, 1 object contour, 2 LEDs, 3 and 4 colour markers.
    virtual int TrackingMode() const = 0;
    virtual SceneEditInputs EditInputs(int source) const = 0;
    /// The other tracking sources with an engine, which a tracking source
    /// keeps in step; none for a source that does not track.
    std::vector<int> TrackingPartners(int source)
    {
        std::vector<int> out;
        if (!SourceSupportsTracking(source)) return out;
        for (int t = 0; t < 8; ++t)
            if (t != source && Engine(t) && SourceSupportsTracking(t)) out.push_back(t);
        return out;
    }
    /// The source, then its tracking partners: the sources a change is saved for.
    std::vector<int> SourceAndTrackingPartners(int source)
    {
        std::vector<int> all{source};
        for (int t : TrackingPartners(source)) all.push_back(t);
        return all;
    }

    // ---- Saving (never called with an engine lock held)
    /// While held (nested), record saves are suppressed: a change made on
    /// several sources is saved once all of them agree.
    virtual void HoldSaves(bool on) = 0;
    virtual void SaveRecord(int type, int source, int sub = -1, int third = -1) = 0;
    virtual void SaveExperimentSettings() = 0;
    /// The arena records of every behaviour source.
    virtual void SaveArenaRecords() = 0;
    /// The newest zone (with its shapes) of every source of the kind.
    virtual void SaveZoneAdded(bool dynamic, bool behavioural) = 0;
    /// The experiment's sessions rewritten for a scene change (a SceneJob).
    virtual void StartSceneJob(int kind, int zone = -1) = 0;
    /// With video files and sessions reviewed, the scene of the session
    /// played is written to its scene file, and the sessions view selects it.
    virtual void SaveReviewedSessionScene() {}
    virtual void Log(const char* code, const std::string& text) = 0;

    // ---- Dialogs
    virtual void Warn(const std::string& text) = 0;
    virtual bool AskYesNo(const std::string& text) = 0;
    virtual std::optional<Rgb> ChooseColor(Rgb initial) = 0;
    virtual void Beep() {}

    // ---- The source's video view
    /// The editing state of the source's video view; null without a view.
    virtual views::ArenaEditController* ViewEditor(int source) = 0;
    virtual void RedrawView(int /*source*/) {}
    /// The view's deletions of shapes, with their own checks and messages.
    virtual bool DeleteArenaShape(int source, int shape) = 0;
    virtual bool DeleteZoneShape(int source, int zone, int shape) = 0;
    virtual bool DeleteAllArenaShapes(int source) = 0;
    virtual bool DeleteAllZoneShapes(int source, int zone) = 0;
    /// Zone `zone` of `source` appended to `target`'s arena (names of the
    /// target, the source's colours and shapes).
    virtual bool CopyZone(int target, int source, int zone) = 0;

    // ---- Other windows
    virtual PropWndScene* SceneWindow(int source) = 0;
    virtual PropWndZoneSeq* SequenceWindow(int source) = 0;
    /// The zone and sequence choices of the source's tracking-events window.
    virtual void RefreshEventChoices(int /*source*/) {}
    /// The source's open tracking-events window, null when it is not open.
    virtual PropWndEvents* EventsWindow(int /*source*/) { return nullptr; }
    /// What the sources' engines share (the program's combinations, the
    /// checks of names and lines across sources); null without one.
    virtual EngineContext* SharedContext() { return nullptr; }
    /// A zone or sequence of the source was renamed: the event statistics
    /// view shows the new name in the rows of the events that use it.
    virtual void NamesChanged(int /*source*/) {}
    /// The tracker window's "Static Zone Color" item follows whether the
    /// source has zones.
    virtual void ShowStaticZoneColor(int /*source*/, bool /*shown*/) {}
    /// The photometry graphs of the source follow its fibres: a fibre's
    /// series added at its position, removed, or given its colour and shown
    /// or hidden.
    virtual void FiberAdded(int /*source*/, int /*fiber*/) {}
    virtual void FiberRemoved(int /*source*/, int /*fiber*/) {}
    virtual void FiberLook(int /*source*/, int /*fiber*/, Rgb /*colour*/, bool /*shown*/) {}
    /// The photometry graphs of the source follow its photometry events:
    /// event i's threshold line added at its position, removed, or given
    /// the event's threshold, colour and data source again.
    virtual void EventLineAdded(int /*source*/, int /*event*/) {}
    virtual void EventLineRemoved(int /*source*/, int /*event*/) {}
    virtual void EventLineChanged(int /*source*/, int /*event*/) {}
    /// The event-statistics table follows the source's events: a value
    /// changed (event >= 0) or events were added or deleted (-1).
    virtual void EventStatisticsChanged(int /*source*/, int /*event*/) {}
    virtual void RepaintTrackViews() {}
    /// A zone (kind 1) or zone sequence (kind 2) was added to or deleted from
    /// every tracking source: the program's analysis elements follow it.
    virtual void AnalysisElementAdded(int /*kind*/, int /*index*/) {}
    virtual void AnalysisElementRemoved(int /*kind*/, int /*index*/) {}
};

/// The open scene and sequence windows by source (one slot per source): a
/// window fills its slot when it is made and clears it when it goes.
template <typename Window>
class SourceWindowTable {
public:
    Window* At(int source) const
    {
        return source >= 0 && source < static_cast<int>(slots_.size()) ? slots_[static_cast<std::size_t>(source)]
                                                                       : nullptr;
    }
    void Set(int source, Window* window)
    {
        if (source >= 0 && source < static_cast<int>(slots_.size())) slots_[static_cast<std::size_t>(source)] = window;
    }
    /// Clears the slot only while it still holds `window`.
    void Clear(int source, const Window* window)
    {
        if (At(source) == window) Set(source, nullptr);
    }

private:
    std::array<Window*, 8> slots_{};
};

/// The hold of HoldSaves for one change: released on every path.
class SaveHold {
public:
    explicit SaveHold(SceneHost& host) : host_(&host) { host_->HoldSaves(true); }
    ~SaveHold() { Release(); }
    SaveHold(const SaveHold&) = delete;
    SaveHold& operator=(const SaveHold&) = delete;
    void Release()
    {
        if (host_) host_->HoldSaves(false);
        host_ = nullptr;
    }

private:
    SceneHost* host_;
};

}  // namespace brennot::properties
