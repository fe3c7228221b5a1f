/*
 * Shows the sessions grid in a dockable pane and joins the view's logic to the main window.
 * Commands and menu picks go from the pane to the view, which calls back through the host for the
 * experiment list, jobs, playback, dialogs and exports. The view and its widgets exist only once
 * CreateClientWindow has run, so the entry points check for them first. Resizing and refreshing
 * both end in the same layout step, which fits the grid's columns to the space available.
 */
#include "app/frame/ui/SessionsPane.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolBar>

#include <filesystem>
#include <mutex>

#include "app/frame/CommandBars.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/CommandIcons.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/ui/CommentDialog.h"
#include "experiments/ui/RecordingExportDialogs.h"

namespace brennot::frame {

using experviews::TrialsView;

namespace {

// A plain container that reports its size changes through a callback, so the pane can lay out the
// grid without an event filter.
class SessionsClient : public QWidget {
public:
    SessionsClient(QWidget* parent, std::function<void()> layOut) : QWidget(parent), layOut_(std::move(layOut))
    {
        setObjectName(QStringLiteral("TrialsView"));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Called after the base handler; by then the widget already has its new size, which the
        // layout reads.
        if (layOut_) layOut_();
    }

private:
    std::function<void()> layOut_;
};

}  // namespace

// ---- The frame side of the view --------------------------------------------------

class SessionsPane::Host : public experviews::TrialsViewHost {
public:
    Host(MainWindow& main, SessionsPane& pane) : main_(main), pane_(pane) {}

    AppContext& App() const { return main_.Core().App(); }
    HZN_ExperimentList& List() override { return App().experiments; }
    // Looks at source 0 only. A missing channel or engine counts as not tracking.
    bool SourceTracks() const override
    {
        SourceChannel* slot = App().channels.Slot(0);
        return slot && slot->Engine() && slot->Engine()->Source().GetTrackingType() != TrackingType::kNone;
    }
    bool JobRunning() const override
    {
        // Three things count as busy: the list itself, a job of the frame, and each of the list's
        // three export jobs.
        const HZN_ExperimentList& list = App().experiments;
        bool busy = list.IsBusy() || main_.Core().Jobs().IsJobRunning();
        for (StoreJob job : {StoreJob::kSessionExport, StoreJob::kGroupExport, StoreJob::kFrameExport})
            busy = busy || list.IsJobRunning(job);
        return busy;
    }
    int VideoConfiguration() const override { return main_.Core().SourceModes().VideoConfiguration(); }
    bool PhotometryMode() const override { return main_.Core().photometryMode; }
    bool IsArmed() const override { return App().control.IsArmed(); }
    bool AllCamerasStarted() const override { return App().control.AreAllCamerasStarted(); }
    bool AllSourcesRecording() const override { return App().control.AreAllSourcesRecording(); }
    void LoadSession(int session) override { main_.Core().Sessions().LoadSession(session); }
    void LoadSessionVideos() override { main_.Core().Sessions().LoadSessionVideos(); }
    void ShowSingleTrackView() override { main_.BringPaneForward(kPaneSingleTrack); }
    void RegroupSessions() override
    {
        // With the group pane closed nothing is regrouped here.
        if (main_.IsPaneOpen(kPaneGroupTrack)) main_.ShowGroupVariableView();
    }
    void SaveInclusion() override
    {
        // Without a current experiment the exclusions are not saved.
        if (List().CurrentExperiment()) main_.Core().SettingsFiles().SaveExcludedSessions();
    }
    void ShowMessage(const std::string& text) override { main_.ShowMessage(text); }
    std::optional<std::string> EditComment(const std::string& current) override
    {
        // A callback set on the pane takes the place of the dialog. No value means the dialog was
        // not accepted; an empty string is a real answer, namely an empty comment.
        if (pane_.editComment) return pane_.editComment(current);
        CommentDialog dialog(true, current, &main_);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Text();
    }
    int TextWidth(const std::string& text) const override
    {
        // Measured in the grid's own font, because the widths serve its columns. The main window's
        // font stands in while there is no grid widget.
        const QWidget* w = pane_.gridView_ ? static_cast<const QWidget*>(pane_.gridView_) : &main_;
        return QFontMetrics(w->font()).horizontalAdvance(QString::fromStdString(text));
    }
    // ---- the session exports
    bool FilesPlaying() const override
    {
        // Outside the file configuration the answer is no, without a look at the channels.
        // Otherwise one file source in the playing state is enough.
        if (VideoConfiguration() != kVideoConfigFiles) return false;
        for (int i = 0; i < FrameCore::kSourceCount; ++i) {
            SourceChannel* slot = App().channels.Slot(i);
            if (slot && slot->Engine() && slot->GetInputKind() == kInputFile &&
                slot->Engine()->Files().GetFilePlayState() == kPlayPlaying)
                return true;
        }
        return false;
    }
    void StopPlayback() override { main_.Core().Playback().OnFileStop(); }
    bool BehaviourVideoOpen() const override
    {
        SourceChannel* slot = App().channels.Slot(0);
        return slot && slot->Engine() && slot->Engine()->Files().IsFileOpen();
    }
    bool AskYesNo(const std::string& question) override { return main_.AskYesNo(question); }
    std::string ChooseResultFile(const std::string& folder, const std::string& name) override
    {
        if (pane_.chooseResultFile) return pane_.chooseResultFile(folder, name);
        // The suggestion is built from both parts: "/data" and "run1" give "/data/run1.csv".
        std::string path = main_.ChooseFile(true, "Result Files (*.csv)", folder + "/" + name + ".csv");
        // A typed "run2" becomes "run2.csv", while a name that already has an extension is kept.
        // An empty path stays empty, so the caller can still tell that no file was chosen.
        if (!path.empty() && std::filesystem::path(path).extension().empty()) path += ".csv";
        return path;
    }
    void StartSessionExport(experviews::SessionExportKind kind, const std::string& path) override
    {
        using K = experviews::SessionExportKind;
        // Translates the view's kind into the job's; whatever is neither coordinates nor
        // photometry becomes the export per wavelength.
        const FrameJobs::SessionExport job = kind == K::kCoordinates ? FrameJobs::SessionExport::kCoordinates
                                             : kind == K::kPhotometry
                                                 ? FrameJobs::SessionExport::kPhotometry
                                                 : FrameJobs::SessionExport::kPhotometryPerWavelength;
        main_.Core().Jobs().StartSessionExport(job, path);
    }
    void OpenEventExport(const std::array<int, 3>& photometry, const std::string& folder,
                         const std::string& baseName) override
    {
        EventExportInputs inputs;
        // Slot 0 the behaviour source; the photometry slots only in
        // photometry mode, and each only with its recording open.
        inputs.source = {0, -1, -1, -1};
        // Slot n above 0 takes entry n - 1 of the photometry array: with {1, 2, 3} in photometry
        // mode, slot 2 looks at source 2. Outside that mode the slots 1 to 3 get -1 and are
        // skipped.
        for (int slot = 0; slot < 4; ++slot) {
            const int source = slot == 0                     ? 0
                               : main_.Core().photometryMode ? photometry[static_cast<std::size_t>(slot - 1)]
                                                             : -1;
            SourceChannel* channel = source < 0 ? nullptr : App().channels.Slot(source);
            if (!channel || !channel->Engine()) continue;
            ChannelEngine& e = *channel->Engine();
            // Held for the rest of this turn, so the file checks, the video name and the
            // calibration belong to the same state of the engine. It is released before the dialog
            // opens below.
            std::lock_guard<ChannelEngine> guard(e);
            // A slot skipped here keeps its starting values. For slot 0 that means source 0 with
            // no video name, for the others source -1.
            if (!e.Files().IsFileOpen() || !e.Files().HasRecordedFileData()) continue;
            inputs.source[static_cast<std::size_t>(slot)] = source;
            inputs.video[static_cast<std::size_t>(slot)] = e.Files().GetVideoFileName();
            // The scale comes from the behaviour source alone.
            if (slot == 0)
                inputs.scale = {e.Calibration().IsUseCalibration(), e.Calibration().GetCalibUnits(),
                                e.Calibration().GetCalibUnitsPerPixel()};
        }
        inputs.resultsFolder = folder;
        inputs.baseName = baseName;
        main_.OpenEventExport(inputs);
    }

    /// Recording, playing or exporting: the Analyze boxes take no change.
    bool AnalyzeLocked() const
    {
        // Recording is read from a snapshot of the frame, playback and jobs directly; any one of
        // them locks the boxes.
        const FrameState s = main_.Snapshot();
        return s.anySourceRecording || main_.Core().SourceModes().FilesPlayOrRecord() || JobRunning();
    }

private:
    MainWindow& main_;
    SessionsPane& pane_;
};

// ---- The pane ------------------------------------------------------------------------

SessionsPane::SessionsPane(MainWindow& main)
    : ZorvPane(kPaneSessions), main_(main), host_(std::make_unique<Host>(main, *this))
{
    SetToolbar(370, QStringLiteral("Sessions"));
}

// Members go in reverse order of declaration, so the view is destroyed before the host it refers
// to. If a parent has already deleted the client window, the guarded pointer is null and the
// delete does nothing.
SessionsPane::~SessionsPane()
{
    // The grid's window goes before the grid it shows.
    delete client_.data();
}

// The order matters: the grid widget needs the view's grid and the client as its parent, so both
// are made first.
QWidget* SessionsPane::CreateClientWindow(QWidget* parent)
{
    view_ = std::make_unique<TrialsView>(*host_);
    // A resize may arrive before the grid widget exists; LayOut returns early in that case.
    client_ = new SessionsClient(parent, [this] { LayOut(); });
    gridView_ = new zorvui::GridView(view_->Grid(), client_);
    gridView_->setObjectName(QStringLiteral("c1234"));
    gridView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gridView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The view's grid may refuse the menu, and then nothing opens.
        if (!view_->Grid().OnMenuStart(0, 0, 0)) return;
        QMenu* menu = MakeGridMenu(gridView_);
        // Blocks until the menu closes. The menu is a child of the grid widget, so without the
        // deferred delete below each right click would leave one behind until the grid goes.
        menu->exec(gridView_->viewport()->mapToGlobal(at));
        menu->deleteLater();
    });
    // The window has no final size yet, so the columns start from the pane's default width of 500;
    // the first LayOut fits them to the real one.
    view_->InitialUpdate(GetDefaultSize().width());
    struct Tool {
        int id;
        const char* caption;
        const char* tip;
    };
    const Tool tools[] = {
        {experviews::kCmdSingleTrackView, "Trajectory", "View trajectory for one session"},
        {experviews::kCmdOpenSessionVideo, "Video", "Open session video"},
        {experviews::kCmdSessionComment, "Comment", "View or edit session comment"},
        {experviews::kCmdExportCoordinates, "Coordinates", "Export coordinates of the session"},
        {experviews::kCmdExportEvents, "Events", "Export events of the session"},
        {experviews::kCmdExportPhotometry, "Photometry", "Export photometry data of the session to one file"},
        {experviews::kCmdExportPhotometryPerWavelength, "Per Wavelength",
         "Export photometry data of the session to a file per wavelength"},
    };
    for (const Tool& t : tools) {
        // A command that yields no action is passed over, without icon or tip.
        if (QAction* a = AddToolbarCommand(t.id, QString::fromLatin1(t.caption))) {
            a->setIcon(CommandIcon(IconLookOf(t.id)));
            a->setToolTip(QString::fromLatin1(t.tip));
        }
    }
    if (QToolBar* bar = Toolbar()) {
        bar->setIconSize(QSize(24, 24));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    return client_;
}

// Only builds the menu; showing and deleting it is up to the caller. Whether an item is enabled is
// settled here, so a menu should be made anew for each opening.
QMenu* SessionsPane::MakeGridMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const std::pair<int, const char*> items[] = {
        {experviews::kMenuIncludeAll, "Mark All Sessions as Included to Analysis"},
        {experviews::kMenuExcludeAll, "Mark All Sessions as Excluded from Analysis"},
    };
    for (const auto& [id, text] : items) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setData(id);
        a->setEnabled(view_ && view_->Grid().MenuItemEnabled(id));
        // The capture makes a copy by name, since C++17 does not allow a structured binding to be
        // captured directly.
        connect(a, &QAction::triggered, this, [this, id = id] {
            if (view_) view_->Grid().OnMenuCommand(0, 0, 0, id);
        });
    }
    return menu;
}

void SessionsPane::LayOut()
{
    // Both widgets are guarded pointers and may be null before creation or after deletion. The
    // view is made ahead of them, so it needs no check of its own.
    if (!client_ || !gridView_) return;
    gridView_->setGeometry(client_->rect());
    // The frame takes its width on both sides: a client 500 wide with a frame of 1 leaves 498. The
    // scroll bar's size hint is used because a hidden bar has no dependable width.
    view_->FitColumns(client_->width() - 2 * gridView_->frameWidth(),
                      gridView_->verticalScrollBar()->sizeHint().width());
    // Comes last, so the widget takes over the column widths just computed.
    gridView_->ApplyShape();
}

void SessionsPane::Refresh()
{
    if (!view_) return;
    view_->RefreshSessionList();
    // The new list may have changed whether a scroll bar is needed, so the columns are fitted
    // again.
    LayOut();
}

bool SessionsPane::HandleCommand(int id) { return view_ && view_->HandleCommand(id); }

bool SessionsPane::UpdateCommand(int id, CommandState& state)
{
    // Before the client window is made no command is claimed, and the state stays as it came.
    if (!view_) return false;
    // The Analyze boxes follow the recording, the playback and the jobs.
    if (host_->AnalyzeLocked())
        view_->DisableAnalyzeCheckBoxes();
    else
        view_->EnableAnalyzeCheckBoxes();
    // The view has its own state type, so the values are copied in and, only when it knows the
    // command, copied back. For an unknown id the caller's state is left untouched.
    experviews::CommandUiState s{state.visible, state.enabled};
    if (!view_->UpdateCommand(id, s)) return false;
    state.visible = s.visible;
    state.enabled = s.enabled;
    return true;
}

}  // namespace brennot::frame
