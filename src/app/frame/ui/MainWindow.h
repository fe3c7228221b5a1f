#pragma once
// The program's main window: the base frame with the pane factory and the
// default layouts, a thin shell over FrameCore, which holds the state and
// the handlers. Posted engine messages are delivered on Qt's event loop.

#include <QPointer>

#include <functional>
#include <optional>
#include <map>
#include <memory>

#include "app/frame/AppContext.h"
#include "app/frame/CommandTable.h"
#include "app/frame/DefaultLayouts.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameSceneDesign.h"
#include "app/frame/ui/ExperimentDialogs.h"
#include "app/frame/ui/FrameCombHost.h"
#include "app/frame/ui/FrameSceneHost.h"
#include "app/frame/ui/FrameRigHost.h"
#include "app/frame/ui/FrameTrackerHost.h"
#include "app/frame/ui/WindowEnd.h"
#include "views/PhotoGraph.h"
#include "views/ui/VideoView.h"
#include "zorvui/UserTools.h"
#include "zorvui/ui/ZorvMainFrame.h"

class QCloseEvent;
class QComboBox;
class QDialog;
class QTimer;
class QLabel;
class QMenu;
class QToolBar;

namespace brennot::threed {
class GLView;
}  // namespace brennot::threed

namespace brennot {
class OverlayManagerDialog;
class RecordingExportDialog;
struct EventExportInputs;
struct RecordingExportHost;
}  // namespace brennot

namespace brennot::frame {

/// What the group track view takes when a grouping variable is picked.
/// What the analysis chart and report views do when they are shown.
class AnalysisViewTarget {
public:
    virtual ~AnalysisViewTarget() = default;
    /// Clears and refills the view from the experiment list.
    virtual void Rebuild() = 0;
};

class GroupTrackTarget {
public:
    virtual ~GroupTrackTarget() = default;
    virtual void SetFrameGeometry(int bufferBytes, int width, int height) = 0;
    virtual void ResetDrawing() = 0;
};

class MainWindow : public zorvui::ZorvMainFrame, public FramePorts {
    Q_OBJECT
public:
    explicit MainWindow(AppContext& app);
    ~MainWindow() override;

    /// Construction steps, window placement from the layout file; then the
    /// window can be shown with ShowFrame(). The first activation follows
    /// when the window is first shown.
    void Start();
    /// The first activation now (also done on the first show).
    void Activate();
    /// A close from outside (SIGINT, SIGTERM, the window destroyed by
    /// another client): an open modal dialog or box ends first, as its Cancel
    /// does, then the window closes as Exit does, on the main loop and not
    /// beneath the dialog, whose caller still needs the frame.
    void RequestClose();

    FrameCore& Core() { return core_; }
    views::VideoViewRegistry& Views() { return *registry_; }
    views::VideoSources VideoSourceLinks();

    // FramePorts.
    void ShowMessage(const std::string& text) override;
    void ShowCaptionedMessage(const std::string& text, const std::string& caption) override;
    void ResetPhotometryGraphs(int source) override;
    void PreparePhotometryGraphs(int source, bool rebuild) override;
    void ClosePane(int paneId) override;
    void ShowProgress(int percent) override;
    void SetRecordingProgress(int percent) override;
    void EndProgress() override;
    void JobStarted() override;
    void JobEnded() override;
    /// A status pane by its ID (null when not built).
    QWidget* StatusPane(int id) const;
    void CloseWindow() override;
    int DesktopWidth() const override;
    int DesktopHeight() const override;
    int DisplayFrequency() const override;
    void RefreshVideoViews() override;
    void SetStatusText(int paneId, const std::string& text) override;
    void ForgetEditSelections() override;
    bool IsPaneOpen(int paneId) const override { return FindPane(paneId) != nullptr; }
    void SelectPaneItem(int paneId, int item) override;
    // The event statistics table (each does nothing while its pane is not open).
    void RefreshEventStatistics() override;
    void EventStatisticsNotice(int kind, std::int64_t lParam, std::uint64_t wParam) override;
    std::optional<StatisticsRowItem> DecodeStatisticsRow(std::int64_t row) override;
    void ClearStatistics(const StatisticsRowItem& item) override;
    void ClearAllStatistics() override;
    void BringPaneForward(int paneId) override;
    void RefreshPane(int paneId) override;
    void Redraw3D() override;
    void Leave3DFrames() override;
    void Show3DFrame(int index) override;
    void Rebuild3DScene() override;
    /// The 3D view while its pane's window is open, else null.
    threed::GLView* View3D() const;
    /// The player shows the files' frame.
    void PlaybackPosition(int frame) override;
    void EnableVideoEditControls(bool playOnly) override;
    /// The source's photometry graphs take the engine's notice (WM_USER + 23).
    void PhotometryUpdate(int source, int kind) override;
    /// The open photometry graphs by kind.
    views::PhotoGraphTable& PhotoGraphs() { return *photoGraphs_; }
    void BackgroundReady(int source) override { trackerHost_->BackgroundReady(source); }
    void RefreshTrackerWindows() override;
    void LockTrackerWindows(int source, bool locked) override;
    bool IsArenaBeingEdited(int source) const override { return sceneHost_->IsDrawing(source); }
    void RedrawArena(int source) override;
    void ArenaShapeDeleted(int source, int zone, int remaining) override;
    void ZoneShapeEdited(int source, int zone) override;
    /// What the tracker windows are given, and the table of the open ones.
    FrameTrackerHost& TrackerHost() { return *trackerHost_; }
    FrameSceneHost& SceneHost() { return *sceneHost_; }
    FrameCombHost& CombHost() { return *combHost_; }
    bool AskYesNo(const std::string& question) override { return askYesNo && askYesNo(question); }
    /// The frame state's INI file beside the layout files.
    FrameStateStore* StateStore() override { return stateStore_.get(); }
    void RebuildDefaultLayout() override;
    void SingleShot(int delayMs, std::function<void()> step) override;
    std::string RigStatus() const override { return rigStatus_; }
    void SetRigStatus(const std::string& text) override;
    void Rig3DWindowBusy(bool busy) override;
    void CalibrationEnded(bool success) override;
    /// The open 3D property window, null when none.
    properties::PropWndRig* RigWindow() const { return rigHost_->Window(); }
    void SelectCombo(int comboId, int item) override { SelectComboItem(comboId, item); }
    /// The toolbar combos shown, enabled and selected as the state stands.
    void UpdateCombos();
    std::string ChooseFile(bool save, const std::string& filter, const std::string& proposed) override;
    /// The file-dialog port of the settings commands (tests answer it).
    std::function<std::string(bool save, const std::string& filter, const std::string& proposed)> chooseSettingsFile;

    /// The state the update rules read, from the core and the sources.
    FrameState Snapshot() const;
    /// A View command: the pane to the front (made when missing), its line
    /// in both logs. False for any other command.
    bool PresentPaneCommand(int commandId);

    /// The toolbars by their resource ID (134 "File", 156 "Tracker", 337
    /// "DVR"); null when not built.
    QToolBar* Toolbar(int resourceId) const;
    /// A toolbar combo box by its command ID (32992, 33014, 33353).
    QComboBox* Combo(int id) const;
    /// Selects an item of a combo box without reporting a change; false when
    /// the combo or the item does not exist.
    bool SelectComboItem(int id, int index);
    /// Called when the user picks an item of a combo box (ID, item index).
    std::function<void(int, int)> comboSelected;

    /// Whether a view can be called into: its pane is in the pane table and
    /// its window exists. Views are made and destroyed on this thread.
    bool IsSingleTrackViewOpen() const;
    bool IsTrialsViewOpen() const;
    /// The track-events window of a source (index 0-7).
    bool IsTrackEventsWndOpen(int source) const;
    /// The events pane of a source is in the pane table.
    bool IsTrackEventsPaneShown(int source) const;
    /// The group track view (pane 1013) to the front with source 0's frame
    /// geometry, its drawing reset; false when the view does not exist.
    bool ShowGroupVariableView();
    /// The group track view laid out again with source 0's frame geometry
    /// and drawn anew at its next paint, where it is; false without it.
    bool ResetGroupTrackView();
    /// The single (1012) or group (1013) track view made where it is
    /// missing, brought to the front and drawn anew at its next paint.
    bool PresentTrackView(int paneId);

    /// The analysis chart (pane 1014, C228) and report (pane 1017, C241)
    /// that the experiment views present: nothing without a current
    /// experiment or without an analysis element. A view made now logs its
    /// line; one that exists comes to the front only with `activate`. Each
    /// then has its contents rebuilt. False when nothing was done.
    bool ShowAnalysisChart(bool activate);
    bool ShowAnalysisReport(bool activate);
    /// How many analysis elements there are: the program's list unless
    /// tests tell.
    std::function<int()> analysisElementCount;

    /// The tracking wizard: ends it while its pane is open, else asks and
    /// changes to the wizard layout.
    void WizardCommand();
    /// Shrink and Expand (one toggling command): the shrunk presentation
    /// keeps its own layout file, the normal one is saved while shrunk.
    void ShrinkCommand();
    bool IsShrunk() const { return shrunk_; }
    std::filesystem::path ShrunkLayoutPath() const;
    std::filesystem::path RestoredLayoutPath() const;
    /// The first part of the layout files' names: the program's name, and
    /// "_photometry" after it in the photometry installation. Each
    /// installation keeps its own layouts, as its own program would: the
    /// bars, panes and options one hides or lacks stay out of the other's.
    std::string LayoutBaseName() const;

    /// A Yes/No question with the program's title (tests answer it).
    std::function<bool(const std::string&)> askYesNo;

    /// The overlay manager of the current experiment (command 33363).
    void ShowOverlayManager();
    /// Tests take the open overlay manager here instead of its modal loop.
    std::function<void(OverlayManagerDialog&)> overlayManagerOpened;

    /// File > Extractor: playback stopped, then the Extractor on the file of
    /// the first open file source, when that file holds recorded data.
    void OpenExtractor();
    /// The event export of the current session (the Sessions pane's 33404).
    void OpenEventExport(const EventExportInputs& inputs);
    /// Tests take the open export dialog here instead of its modal loop.
    std::function<void(RecordingExportDialog&)> exportDialogOpened;
    /// Message 1037 for the open export dialog.
    void RecordingExportNotice(std::uint64_t wParam) override;

    /// Message boxes are shown unless tests turn them off.
    void SetMessageBoxesShown(bool shown) { messageBoxes_ = shown; }
    /// The experiment store's dialogs (renamed-folder question, new experiment).
    ExperimentDialogs& GetExperimentDialogs() { return *experimentDialogs_; }

    // Recording ports: the dialogs, the frame timers and the status panes.
    std::optional<std::string> AskRecordingFileName(const std::filesystem::path& folder, const std::string& proposed,
                                                    bool aviMode) override;
    bool AskSessionValues(SessionValuesForm& form) override;
    bool EditStartStopConditions(StartStopForm& form) override;
    bool EditExternalEquipment(EquipmentForm& form) override;
    void StartFrameTimer(int id, int milliseconds) override;
    void KillFrameTimer(int id) override;
    bool IsFrameTimerRunning(int id) const;
    void SetRecordingPanes(const recording::RecordingPanes& panes) override;
    void UpdateRecordingStatusWidth(bool armed) override;
    /// Runs a recording dialog and tells whether it ended with OK: modally,
    /// unless tests answer it (message boxes off and no answer: Cancel).
    std::function<bool(QDialog&)> runRecordingDialog;

protected:
    void CreateDefaultLayout() override;
    zorvui::ZorvPane* CreatePaneById(int paneId, int dockingId) override;
    bool HandleFrameCommand(int id) override;
    bool UpdateFrameCommand(int id, zorvui::ZorvPane::CommandState& state) override;
    std::vector<zorvui::CommandCategory> CustomizeCategories() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// What the export dialogs ask of the frame.
    RecordingExportHost ExportHost();
    void RunExportDialog(RecordingExportDialog& dialog);
    /// The export dialog open now (message 1037 goes to it).
    RecordingExportDialog* exportDialog_ = nullptr;
    zorvui::ZorvPane* MakePane(int paneId);
    views::PhotoGraphLinks PhotoGraphLinks();
    zorvui::ZorvPane* AddNew(int paneId, int direction, zorvui::ZorvPane* neighbour = nullptr);
    /// What the default arrangement depends on, from the core and the sources.
    LayoutRequest DefaultLayoutRequest() const;
    /// Docks the panes of a plan in order.
    void PlayLayout(const std::vector<LayoutStep>& plan);
    void BuildMenus();
    /// The View menu's global entries by the mode: all in photometry mode,
    /// else only the experiment views (the View toolbar has the others).
    void FilterViewMenu();
    void BuildCommandBars();
    bool ViewWindowOpen(int paneId) const;
    void BuildStatusBar();
    void ExpandTools(QMenu* tools);
    void RunTool(std::size_t index);
    /// Gives every pane of the status bar a width within the bar: the
    /// progress pane the remaining width, the message pane the free width,
    /// and when the texts do not fit, the widest panes give way (their text
    /// is cut, whole in the tooltip).
    void FitStatusBar();
    void HookCompositor();
    /// Closes the panes the shrunk presentation has no room for and moves
    /// the window to 445 x 460, its bottom-right corner kept.
    void ShrinkWithoutLayout();
    bool ShowAnalysisPane(int paneId, const char* code, const char* text, bool activate);
    void SetShrunkStatusPanes(bool shrunk);
    /// Apply Layout and Load Layout From File: the camera frames held back
    /// while the layout file replaces the panes; when it cannot be loaded
    /// the default layout stands (C913 and `failureBox`).
    void ApplyLayoutWithCaptureHeld(const std::filesystem::path& path, const char* failureBox);
    void resizeEvent(QResizeEvent* event) override;

    AppContext& app_;
    FrameCore core_;
    /// One snapshot serves a whole pass of the update rules.
    mutable FrameState snapshot_;
    mutable qint64 snapshotAt_ = -1000;
    views::VideoViewRegistry* registry_;
    /// Shared with the graph panes, which may outlive the window's members.
    std::shared_ptr<views::PhotoGraphTable> photoGraphs_ = std::make_shared<views::PhotoGraphTable>();
    bool messageBoxes_ = true;
    QLabel* logo_ = nullptr;
    std::map<int, QWidget*> statusPanes_;
    /// The width each text pane wants for its text (the message pane's is
    /// measured when fitting); FitStatusBar gives what fits.
    std::map<int, int> paneWants_;
    bool statusArmed_ = false;
    std::map<int, QPointer<QToolBar>> toolbars_;
    std::map<int, QPointer<QComboBox>> combos_;
    std::map<int, QPointer<QTimer>> frameTimers_;
    std::string rigStatus_;
    QPointer<QMenu> trackerMenu_;
    QPointer<QMenu> viewMenu_;
    std::vector<zorvui::ToolRec> tools_;
    std::string toolsText_;
    std::vector<QAction*> toolActions_;
    bool started_ = false;
    bool closing_ = false;
    bool shrunk_ = false;
    /// The large-icons option, put back on Expand.
    bool largeIconsBeforeShrink_ = true;
    std::unique_ptr<ExperimentDialogs> experimentDialogs_;
    std::unique_ptr<FrameTrackerHost> trackerHost_;
    std::unique_ptr<FrameRigHost> rigHost_;
    std::unique_ptr<FrameSceneHost> sceneHost_;
    std::unique_ptr<FrameCombHost> combHost_;
    std::unique_ptr<FrameStateStore> stateStore_;
    /// A window destroyed by another client closes as Exit does.
    std::unique_ptr<NativeWindowWatch> windowWatch_;
};

}  // namespace brennot::frame
