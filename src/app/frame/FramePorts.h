#pragma once
// What the main frame's core and its concerns ask of the window: boxes,
// dialogs, the panes and views, the window's timers.
//
// Threading: user-interface thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/frame/FrameState.h"
#include "recording/control/RecordingPorts.h"

namespace brennot::frame {

class SessionValuesForm;
class StartStopForm;
class EquipmentForm;

/// One row of the event-statistics grid as its view decodes it: the source
/// (-1 for a global combination), the item within its list and its kind
/// (0 tracking event, 1 global combination, 3 source combination).
struct StatisticsRowItem {
    int source = -1;
    int item = -1;
    int kind = 0;
};

/// What the core asks of its window.
class FramePorts {
public:
    virtual ~FramePorts() = default;
    /// A warning box with the program's title as caption.
    virtual void ShowMessage(const std::string& text) = 0;
    /// The same box with its own caption.
    virtual void ShowCaptionedMessage(const std::string& text, const std::string& /*caption*/) { ShowMessage(text); }
    /// Closes the window (a deferred close completes).
    virtual void CloseWindow() = 0;
    /// Size and refresh rate of the desktop the window is on.
    virtual int DesktopWidth() const = 0;
    virtual int DesktopHeight() const = 0;
    virtual int DisplayFrequency() const = 0;
    /// The video views should show their sources again (after the sources
    /// were created or the display changed).
    virtual void RefreshVideoViews() = 0;

    // Views the messages reach (each does nothing while its view is not open).
    virtual void RefreshEventStatistics() {}
    virtual void EventStatisticsNotice(int /*kind*/, std::int64_t /*lParam*/, std::uint64_t /*wParam*/) {}
    /// The event-statistics view decodes a row of its grid; nothing while
    /// the view is not open or the row is not one of its rows.
    virtual std::optional<StatisticsRowItem> DecodeStatisticsRow(std::int64_t /*row*/) { return std::nullopt; }
    /// The view clears one row's statistics, or all of them.
    virtual void ClearStatistics(const StatisticsRowItem& /*item*/) {}
    virtual void ClearAllStatistics() {}
    virtual void ShowProgress(int /*percent*/) {}
    virtual void EndProgress() {}
    /// The recording's progress pane shows `percent` (it is shown and hidden
    /// with the recording panes).
    virtual void SetRecordingProgress(int /*percent*/) {}
    virtual void ClosePane(int /*paneId*/) {}
    /// Whether pane `paneId` exists with its window.
    virtual bool IsPaneOpen(int /*paneId*/) const { return false; }
    /// Brings pane `paneId` forward, making it when missing.
    virtual void BringPaneForward(int /*paneId*/) {}
    /// The pane's window shows its data again (nothing when it is not open).
    virtual void RefreshPane(int /*paneId*/) {}
    /// Selects item `item` (an event, a combination) in the pane's window.
    virtual void SelectPaneItem(int /*paneId*/, int /*item*/) {}
    virtual void PlaybackPosition(int /*frame*/) {}
    virtual void PhotometryUpdate(int /*source*/, int /*kind*/) {}
    /// The source's photometry graph views reset their ranges and redraw.
    virtual void ResetPhotometryGraphs(int /*source*/) {}
    /// A session was loaded into the source: its open photometry graph
    /// views take the source's y limits and auto-y (with `rebuild` also
    /// their series and x range afresh).
    virtual void PreparePhotometryGraphs(int /*source*/, bool /*rebuild*/) {}
    /// The source's tracking properties show its background as ready.
    virtual void BackgroundReady(int /*source*/) {}
    /// The open tracker windows show the tracking mode and their sources'
    /// values again (a mode switch, settings loaded, the defaults restored).
    virtual void RefreshTrackerWindows() {}
    /// Recording locks the tracker window of `source` (-1: every one), or
    /// lets it choose what may be edited again.
    virtual void LockTrackerWindows(int /*source*/, bool /*locked*/) {}
    /// A background job started: the progress pane shows 0 and the controls
    /// that would change what the job reads (the session-mode combo) wait.
    virtual void JobStarted() {}
    /// A background job ended: its progress and its busy state go.
    virtual void JobEnded() {}
    /// The experiment save ended: the Scene and Source windows take input
    /// again, the video views redraw, the status bar shows its usual panes.
    virtual void SaveEnded() {}
    /// The 3D calibration ended (`success` or not): the 3D property window
    /// and the Source windows take input again.
    virtual void CalibrationEnded(bool /*success*/) {}
    /// A recording export's progress or end (message 1037), for its dialog.
    virtual void RecordingExportNotice(std::uint64_t /*wParam*/) {}
    /// The 3D view rebuilds its scene from the data.
    virtual void Redraw3D() {}
    /// The open 3D view leaves its stored frames (before a load or an
    /// offline reconstruction replaces them), or takes them again: its axes
    /// and trajectories rebuilt from the reconstruction.
    virtual void Leave3DFrames() {}
    /// The open 3D view shows stored frame `index` when there is one.
    virtual void Show3DFrame(int /*index*/) {}
    virtual void Rebuild3DScene() {}
    /// A Yes/No question with the program's title (No when unanswered).
    virtual bool AskYesNo(const std::string& /*question*/) { return false; }
    /// A file dialog: `filter` in Qt's form, `proposed` the file it starts
    /// on; the chosen path, empty when cancelled. A save dialog does not ask
    /// about an existing file itself.
    virtual std::string ChooseFile(bool /*save*/, const std::string& /*filter*/, const std::string& /*proposed*/)
    {
        return {};
    }
    /// Every open video view forgets its edit selection (last source first).
    virtual void ForgetEditSelections() {}
    /// The text of a status-bar pane.
    virtual void SetStatusText(int /*paneId*/, const std::string& /*text*/) {}
    /// The open Video Edit view enables its controls after file playback
    /// changed: only its play button (`playOnly`, while a file without this
    /// program's recorded data is open) or all its player controls.
    virtual void EnableVideoEditControls(bool /*playOnly*/) {}
    /// Where the frame state is kept across runs; null: nowhere (every
    /// start-up takes the defaults).
    virtual FrameStateStore* StateStore() { return nullptr; }
    /// The panes are replaced by the default arrangement of the sources in use.
    virtual void RebuildDefaultLayout() {}
    /// Runs `step` once on the window's loop after `delayMs`.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): the window's override keeps the step for its timer
    virtual void SingleShot(int /*delayMs*/, std::function<void()> step) { step(); }
    /// The status item of the camera rig's property window.
    virtual std::string RigStatus() const { return {}; }
    virtual void SetRigStatus(const std::string& /*text*/) {}
    /// The rig's property window takes no input while the calibration runs.
    virtual void Rig3DWindowBusy(bool /*busy*/) {}
    /// The source's cell of the 3D view window is cleared.
    virtual void Clear3DCell(int /*source*/) {}
    /// Selects an item of a toolbar combo box without acting on it.
    virtual void SelectCombo(int /*comboId*/, int /*item*/) {}

    // ---- Recording
    /// The output file name dialog: the accepted name, nullopt when cancelled
    /// or when the overwrite question was answered No.
    virtual std::optional<std::string> AskRecordingFileName(const std::filesystem::path& /*folder*/,
                                                            const std::string& /*proposed*/, bool /*aviMode*/)
    {
        return std::nullopt;
    }
    /// The session values dialog over `form`; false when cancelled.
    virtual bool AskSessionValues(SessionValuesForm& /*form*/) { return false; }
    /// The start/stop conditions dialog over `form`; true on OK.
    virtual bool EditStartStopConditions(StartStopForm& /*form*/) { return false; }
    /// The external equipment dialog over `form`; true on OK.
    virtual bool EditExternalEquipment(EquipmentForm& /*form*/) { return false; }
    /// A window timer of the frame (`id` 100-113) with its period; the frame
    /// core's OnTimer gets its ticks.
    virtual void StartFrameTimer(int /*id*/, int /*milliseconds*/) {}
    virtual void KillFrameTimer(int /*id*/) {}
    /// The status-bar panes of a recording and the recording pane's width.
    virtual void SetRecordingPanes(const recording::RecordingPanes& /*panes*/) {}
    virtual void UpdateRecordingStatusWidth(bool /*armed*/) {}
    /// A shown video view of `source` (-1: of any source) edits its arena.
    virtual bool IsArenaBeingEdited(int /*source*/) const { return false; }
    /// The video view of `source` draws its arena again.
    virtual void RedrawArena(int /*source*/) {}
    /// A shape of the arena (zone -1) or of a zone of `source` went: its
    /// video view's editor hears how many are left there.
    virtual void ArenaShapeDeleted(int /*source*/, int /*zone*/, int /*remaining*/) {}
    /// A zone's shape changed: the events of `source` watching it start over.
    virtual void ZoneShapeEdited(int /*source*/, int /*zone*/) {}
};

}  // namespace brennot::frame
