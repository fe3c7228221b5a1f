#pragma once
// What the tracker window needs of the program: the sources and their
// engines, the shared tracking mode and the common-settings mode, the
// saving of settings records, the dialogs, the other sources' tracker
// windows, and the hooks of the windows and subsystems that follow the
// tracker's objects (each does nothing while its window is not open or its
// subsystem is not built). The main frame implements it; tests fake it.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "properties/TrackerRules.h"

namespace brennot {
class ChannelEngine;
}

namespace brennot::properties {

class PropWndTracker;

class TrackerHost {
public:
    virtual ~TrackerHost() = default;

    // ---- Sources
    /// The engine of source 0-7; null when the source slot or its engine is missing.
    virtual ChannelEngine* Engine(int source) = 0;
    /// Tracking settings of this source are shared (false in photometry
    /// mode for the photometry sources).
    virtual bool SourceSupportsTracking(int source) const = 0;
    virtual bool IsLiveCamera(int source) const = 0;

    // ---- Program state
    /// 0 none, 1 object contour, 2 LEDs, 3 and 4 colour markers.
    virtual int TrackingMode() const = 0;
    /// Tracking settings edited for one source apply to every source that
    /// tracks (always on in photometry mode).
    virtual bool CommonSettings() const = 0;
    virtual TrackerEditInputs EditInputs(int source) const = 0;

    // ---- Saving (never called with an engine lock held)
    /// Rewrites one record of the current experiment's settings file.
    virtual void SaveRecord(int type, int source, int sub = -1) = 0;
    virtual void SaveExperimentSettings() = 0;
    virtual void SaveAnalysisParameters() {}
    /// A line in the program's log and the Messages pane.
    virtual void Log(const char* code, const std::string& text) = 0;

    // ---- Dialogs
    /// A warning box with the program's title.
    virtual void Warn(const std::string& text) = 0;
    /// The colour dialog (full, any colour) starting at `initial`; none on Cancel.
    virtual std::optional<Rgb> ChooseColor(Rgb initial) = 0;
    virtual void Beep() {}
    /// Picks a colour from the source's video view; `show` gets each colour
    /// to show on the swatch meanwhile. The kept colour, none when the pick
    /// was cancelled or the source has no video view.
    virtual std::optional<Rgb> PickColorFromVideo(int source, Rgb initial, std::function<void(Rgb)> show) = 0;
    /// Shows the source's background image in a window of its own.
    virtual void ShowBackgroundImage(int source) = 0;

    // ---- Other windows and subsystems
    /// The open tracker window of a source, null when none.
    virtual PropWndTracker* TrackerWindow(int source) = 0;
    /// The object choices of the source's tracking-events and arena windows.
    virtual void RefreshObjectChoices(int /*source*/) {}
    /// The connection choices of the source's tracking-events window.
    virtual void RefreshConnectionChoices(int /*source*/) {}
    /// The analysis-parameters window's object lists.
    virtual void RefillAnalysisObjectChoices() {}
    /// The statistics of a source's tracking event are cleared.
    virtual void ClearEventStatistics(int /*source*/, int /*event*/) {}
    virtual void RepaintGroupTrackView() {}
    // The 3D model: an object's trajectory and point colours, and whether a
    // source's object is selected.
    virtual void Set3DMarkerColor(int /*object*/, Rgb /*color*/) {}
    virtual void Set3DMarkerPointColor(int /*object*/, Rgb /*color*/) {}
    virtual void Set3DConnection(int /*source*/, int /*object*/, bool /*selected*/) {}
};

/// The open tracker windows by source (one slot per source): a window
/// fills its slot when it is made and clears it when it goes.
class TrackerWindowTable {
public:
    PropWndTracker* At(int source) const
    {
        return source >= 0 && source < static_cast<int>(slots_.size()) ? slots_[static_cast<std::size_t>(source)]
                                                                       : nullptr;
    }
    void Set(int source, PropWndTracker* window)
    {
        if (source >= 0 && source < static_cast<int>(slots_.size())) slots_[static_cast<std::size_t>(source)] = window;
    }
    /// Clears the slot only while it still holds `window`.
    void Clear(int source, const PropWndTracker* window)
    {
        if (At(source) == window) Set(source, nullptr);
    }

private:
    std::array<PropWndTracker*, 8> slots_{};
};

}  // namespace brennot::properties
