#pragma once
// The photometry graphs of the three photometry sources, two per source:
// the raw signal with its baselines and the normalised signal (F - F0)/F0.
// A PhotoGraph owns one PlotModel and feeds it from its source's engine:
// live samples when the main frame relays the engine's photometry notice,
// or the stored per-frame values of a recording while files play. Signal
// and baseline series i belong to zone (fibre) i of the source's arena,
// level line i to tracking event i, input series j to input event j.
//
// Threading: user-interface thread. The engine lock of the source is taken
// before the plot's series lock, never after it.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "views/PlotModel.h"

namespace brennot {
class ChannelEngine;
class EngineContext;
}  // namespace brennot

namespace brennot::views {

/// The six graph panes: id, title, graph kind (even raw, odd normalised),
/// source (1 465 nm, 2 560 nm, 3 410 nm).
struct PhotoGraphPaneInfo {
    int paneId;
    const char* title;
    int kind;
    int source;
};
inline constexpr std::array<PhotoGraphPaneInfo, 6> kPhotoGraphPanes{{
    {1040, "Raw and Baseline 465nm", 0, 1},
    {1041, "(F - F0)/F0 465nm", 1, 1},
    {1042, "Raw and Baseline 410nm", 2, 3},
    {1043, "(F - F0)/F0 410nm", 3, 3},
    {1044, "Raw and Baseline 560nm", 4, 2},
    {1045, "(F - F0)/F0 560nm", 5, 2},
}};
/// Null for an id that is no graph pane.
const PhotoGraphPaneInfo* FindPhotoGraphPane(int paneId);
/// The raw (0, 2, 4) and normalised (1, 3, 5) graph kinds of a source; -1
/// for a source without graphs.
int RawGraphKindOf(int source);
int NormalisedGraphKindOf(int source);
inline bool IsRawGraphKind(int kind) { return kind == 0 || kind == 2 || kind == 4; }

/// The graph toolbar's commands and its check box.
inline constexpr int kCmdIncreaseXRange = 33400;
inline constexpr int kCmdDecreaseXRange = 33401;
inline constexpr int kCmdResetYRange = 33402;
inline constexpr int kPhotoToolbar = 33399;
inline constexpr int kAutoYCheckBox = 137;

/// What a graph needs of the program.
struct PhotoGraphLinks {
    /// The source's engine (null when the source does not exist).
    std::function<ChannelEngine*(int source)> engine;
    /// The engines' shared context (input events, trigger box); may be null.
    EngineContext* context = nullptr;
    /// 1 cameras, 2 files.
    std::function<int()> videoConfig;
    /// A recorded session of the source is loaded for playback.
    std::function<bool(int source)> sessionLoaded;
    /// The states of the input events (list order) that the loaded
    /// session's input-event file holds for a frame; empty without them.
    std::function<std::vector<std::uint8_t>(int frame)> recordedInputStates;
    /// A message box (the recording's data file could not be read).
    std::function<void(const std::string&)> showMessage;
    /// The auto-y setting of a graph was changed from its check box (the
    /// source's visualisation window shows it).
    std::function<void(int source, bool raw, bool on)> autoYChanged;
};

class PhotoGraph {
public:
    PhotoGraph(int kind, int source, PhotoGraphLinks links);

    PlotModel& Plot() { return plot_; }
    const PlotModel& Plot() const { return plot_; }
    int Kind() const { return kind_; }
    int Source() const { return source_; }
    bool IsRawGraph() const { return IsRawGraphKind(kind_); }
    bool IsNormalisedGraph() const { return !IsRawGraph(); }
    bool IsAutoYScale() const { return plot_.IsAutoY(); }

    /// Builds the graph once: auto-y and the preset limits from the source's
    /// settings, the x window at the engine's time, the series of the zones,
    /// events and input events, and with files the recorded window.
    void CreateGraph();
    void AddZoneSeries();
    void AddZoneSeriesAt(int i);
    int AddEventSeries();
    void AddEventSeriesAt(int i);
    int AddInputEventSeries();

    // ---- Feeders (x = the engine's frame time in ms) -----------------------
    /// Caller holds the engine lock for the fibre feeders.
    void AddRawPoints(ChannelEngine& engine, bool repaint);
    void AddBaselinePoints(ChannelEngine& engine, bool repaint);
    void AddNormalisedPoints(ChannelEngine& engine, bool repaint);
    void AddInputPoints(ChannelEngine& engine, bool repaint);
    /// File playback: the x window follows the engine's time (at most the
    /// recording's last stored time), refilled from the recording when it
    /// moves, and the cursor stands at that time.
    void FollowPlayback();
    /// The x window's frames from the recording's data file, taking the
    /// engine lock first, then the series lock.
    void FillFromRecording();

    // ---- Commands ----------------------------------------------------------
    void SetAutoYScale(bool on);
    /// The check box: the setting, the graph and the visualisation window.
    void OnAutoYCheck(bool on);
    void IncreaseXRange();
    void DecreaseXRange();
    void ResetYRangeCommand();
    /// The update rules of the toolbar.
    bool IsXRangeCommandShown() const;
    bool IsDecreaseEnabled() const { return !plot_.IsAtMinimumXRange(); }
    bool IsResetYEnabled() const { return plot_.IsAutoY(); }

    // ---- Forwarders --------------------------------------------------------
    void SetZoneVisible(int i, bool on);
    void SetZoneColour(int i, std::uint32_t colour);
    void SetBaselineVisible(int i, bool on);
    void RemoveZoneSeries(int i);
    void RemoveLevelLine(int i);
    void UpdateLevel(int i);
    void ClearGraph();
    /// A video file is about to open on the source: both axes back to their
    /// defaults, the zone traces hidden, no new data.
    void ResetForNewFile();
    /// Both axes back to their defaults, redrawn (a recording starts).
    void ResetRanges();
    /// The source's LED was switched: the zone traces shown when the arena
    /// has a fibre with a shape, no new data, and with auto-y the y range
    /// taken afresh.
    void OnStimulationSwitched();
    /// A session was loaded into the source: with `rebuild` the series of
    /// the zones, events and input events made afresh and the x range back
    /// at 0 with the source's frame rate; then auto-y and the y limits from
    /// the source's settings, and the zone traces shown when the arena has
    /// a fibre with a shape.
    void PrepareForSession(bool rebuild);
    /// A fibre was removed or its trace shown or hidden: the zone traces
    /// shown when the arena has a fibre with a shape, no new data, and with
    /// auto-y the y range taken afresh for the traces still shown (refilled
    /// from the recording while a session plays).
    void RefitAfterFibreEdit();
    void SetPresetYMin(double v);
    void SetPresetYMax(double v);

    /// The x window [left, left + width] with left = floor(t / width) x width
    /// for a time t in ms; true when it moved (points before it cleared).
    bool AlignXWindow(double t);

private:
    ChannelEngine* Engine() const;
    bool IsFiles() const;
    bool SessionLoaded() const;
    void Repaint();
    void SetPresetsFromSettings();

    PlotModel plot_;
    const int kind_;
    const int source_;
    PhotoGraphLinks links_;
    bool created_ = false;
    std::string shownError_;
};

/// The open graphs by kind, and the main frame's photometry notice (WM_USER
/// + 23) dispatched to them: 0 a live sample, 1 a live sample to repaint,
/// 2 file playback, 3 the engine restarted its time base.
class PhotoGraphTable {
public:
    void Register(PhotoGraph* graph);
    void Unregister(const PhotoGraph* graph);
    PhotoGraph* ByKind(int kind) const;
    /// The source's raw and normalised graphs (null when not open).
    PhotoGraph* RawOf(int source) const { return ByKind(RawGraphKindOf(source)); }
    PhotoGraph* NormalisedOf(int source) const { return ByKind(NormalisedGraphKindOf(source)); }
    void Dispatch(ChannelEngine& engine, int source, int notice);

private:
    std::array<PhotoGraph*, 6> graphs_{};
};

}  // namespace brennot::views
