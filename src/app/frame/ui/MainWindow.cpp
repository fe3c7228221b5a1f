#include "app/frame/ui/MainWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>

#include "app/frame/CrashHandler.h"
#include "app/frame/PaneIds.h"
#include "app/frame/StartupChecks.h"
#include "engine/sources/SourceChannel.h"
#include "zorvui/ui/MessagesPane.h"

namespace brennot::frame {

using zorvui::ZorvPane;

MainWindow::MainWindow(AppContext& app)
    : app_(app), core_(app, *this), registry_(new views::VideoViewRegistry(this))
{
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    SetLayoutNames(app_.configFolder, app_.options.programName);
    showMessage = [this](const QString& text) { ShowMessage(text.toStdString()); };
    chooseFile = [this](bool save, const QString& filter) {
        return save ? QFileDialog::getSaveFileName(this, QString(), QString(), filter)
                    : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    // Engines post from their threads; the queue wakes the event loop, which
    // hands the messages to the core.
    app_.messages.setWakeUp([this] {
        QMetaObject::invokeMethod(this, [this] { core_.DeliverMessages(); }, Qt::QueuedConnection);
    });
    // SIGINT and SIGTERM close the window as Exit does.
    if (ShutdownRequestFd() >= 0) {
        auto* notifier = new QSocketNotifier(ShutdownRequestFd(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            if (TakeShutdownRequest()) close();
        });
    }
    auto* logo = new QLabel(tr("Vantor, Inc."), this);
    logo->setStyleSheet(QStringLiteral("color: rgb(54, 95, 145); font-weight: bold;"));
    statusBar()->addPermanentWidget(logo);
    BuildMenus();
}

MainWindow::~MainWindow()
{
    if (app_.compositor) app_.compositor->SetPresentHook({});
    core_.Teardown();
    app_.messages.setWakeUp({});
    RemoveAllPanes();
}

void MainWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* exit = Command(57665, tr("E&xit"));
    file->addAction(exit);
    connect(exit, &QAction::triggered, this, &QWidget::close);
    QMenu* view = menuBar()->addMenu(tr("&View"));
    WatchMenu(view);
    QMenu* layout = view->addMenu(tr("Layout"));
    WatchMenu(layout);
    for (int id : {zorvui::kCmdApplyLayout1, zorvui::kCmdApplyLayout2, zorvui::kCmdSaveAsLayout1,
                   zorvui::kCmdSaveAsLayout2, zorvui::kCmdResetLayout, zorvui::kCmdLoadLayoutFromFile,
                   zorvui::kCmdSaveLayoutToFile})
        layout->addAction(FindCommand(id));
    QMenu* themes = view->addMenu(tr("Themes"));
    WatchMenu(themes);
    for (int id : {zorvui::kCmdThemeBlue, zorvui::kCmdThemeBlueVista, zorvui::kCmdThemeIcyGray}) {
        FindCommand(id)->setCheckable(true);
        themes->addAction(FindCommand(id));
    }
    view->addAction(FindCommand(zorvui::kCmdTextBelowIcons));
    view->addAction(FindCommand(zorvui::kCmdHideTitleBars));
    FindCommand(zorvui::kCmdTextBelowIcons)->setCheckable(true);
    FindCommand(zorvui::kCmdHideTitleBars)->setCheckable(true);
}

void MainWindow::Start()
{
    if (started_) return;
    started_ = true;
    core_.Construct();
    if (app_.compositor) {
        views::VideoViewRegistry* registry = registry_;
        app_.compositor->SetPresentHook([registry](int view) { registry->Present(view); });
    }
    LoadWindowPlacement(GuiLayoutPath());
    if (!StoredPlacement().loaded) {
        // First run: most of the desktop.
        const QScreen* s = QGuiApplication::primaryScreen();
        const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1280, 900);
        const QSize size(std::max(800, area.width() * 9 / 10), std::max(600, area.height() * 9 / 10));
        setGeometry(QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                          size));
    }
    std::error_code ec;
    core_.ReportLayout(std::filesystem::exists(GuiLayoutPath(), ec), false);
}

void MainWindow::showEvent(QShowEvent* event)
{
    ZorvMainFrame::showEvent(event);
    if (started_ && !core_.Activated()) QTimer::singleShot(0, this, &MainWindow::Activate);
}

void MainWindow::Activate()
{
    if (!started_) Start();
    if (core_.Activated()) return;
    std::error_code ec;
    const bool layoutExists = std::filesystem::exists(GuiLayoutPath(), ec);
    // The sources first, then the layout whose video panes show them.
    core_.FirstActivation();
    LoadLayoutFile(GuiLayoutPath());
    core_.ReportLayout(layoutExists, IsLayoutObsolete());
    ApplyTheme(Theme());
    SetTitleBarsHidden(TitleBarsHidden());
    RefreshVideoViews();
}

views::VideoSources MainWindow::VideoSourceLinks()
{
    AppContext* app = &app_;
    views::VideoSources links;
    links.compositor = [app] { return app->compositor.get(); };
    links.engine = [app](int source) -> ChannelEngine* {
        SourceChannel* slot = app->channels.Slot(source);
        return slot ? slot->Engine() : nullptr;
    };
    return links;
}

ZorvPane* MainWindow::MakePane(int paneId)
{
    const PaneDescription d = DescribePane(paneId);
    switch (d.kind) {
    case PaneKind::Messages: return new zorvui::MessagesPane(true);
    case PaneKind::Video: return new views::VideoPane(paneId, VideoSourceLinks());
    case PaneKind::Other: return new zorvui::PlaceholderPane(paneId, QString::fromStdString(d.title));
    default: return nullptr;
    }
}

ZorvPane* MainWindow::CreatePaneById(int paneId, int) { return MakePane(paneId); }

ZorvPane* MainWindow::AddNew(int paneId, int direction, ZorvPane* neighbour)
{
    ZorvPane* existing = FindPane(paneId);
    if (existing) return existing;
    return AddPane(MakePane(paneId), direction, neighbour);
}

void MainWindow::CreateEmptyLayout()
{
    ZorvPane* experiments = AddNew(kPaneExperiments, zorvui::kDockLeft);
    ZorvPane* global = AddNew(kPaneGlobalConfig, zorvui::kDockRight);
    AttachPane(global, experiments);
    AddNew(kPaneMessages, zorvui::kDockBottom);
    experiments->raise();
}

void MainWindow::CreateSourceLayout(int source)
{
    const auto i = static_cast<std::size_t>(source);
    // Left: the experiment group. Middle: the video. Right: the source's
    // settings above its events and the analysis views. Bottom: messages.
    ZorvPane* experiments = AddNew(kPaneExperiments, zorvui::kDockLeft);
    for (int id : {kPaneGlobalConfig, kPaneInputEvents, kPaneGlobalCombo})
        AttachPane(AddNew(id, zorvui::kDockLeft), experiments);
    ZorvPane* video = AddNew(kVideoPanes[i], zorvui::kDockRight);
    ZorvPane* sourcePane = AddNew(kSourcePanes[i], zorvui::kDockRight, video);
    AttachPane(AddNew(kTrackingPanes[i], zorvui::kDockRight), sourcePane);
    AttachPane(AddNew(kScenePanes[i], zorvui::kDockRight), sourcePane);
    ZorvPane* stats = AddNew(kPaneEventStatistics, zorvui::kDockBottom, sourcePane);
    for (int id : {kZoneSequencePanes[i], kTrackingEventPanes[i], kCombinationEventPanes[i], int{kPane3DProperties},
                   int{kPaneGroupTrack}, int{kPaneAnalysisChart}, int{kPaneReport}, int{kPaneAnalysisParameters}})
        AttachPane(AddNew(id, zorvui::kDockRight), stats);
    ZorvPane* messages = AddNew(kPaneMessages, zorvui::kDockBottom);
    AttachPane(AddNew(kPaneSessions, zorvui::kDockBottom), messages);
    // The video and the messages are what a new user sees first.
    for (ZorvPane* front : {experiments, sourcePane, stats, messages}) front->raise();
    resizeDocks({experiments, video, sourcePane}, {240, 760, 300}, Qt::Horizontal);
    resizeDocks({messages}, {180}, Qt::Vertical);
}

void MainWindow::CreateDefaultLayout()
{
    const int config = core_.VideoConfiguration();
    int n = 0, first = -1;
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        const bool used = config == 1 ? app_.channels.IsCameraEnabled(i) : config == 2 && app_.channels.IsFileEnabled(i);
        if (!used) continue;
        if (first < 0) first = i;
        ++n;
    }
    if (n <= 0) {
        CreateEmptyLayout();
        return;
    }
    // One source or several: each source in use gets its group of panes
    // (the several-sources arrangement tabs them per source).
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        const bool used = config == 1 ? app_.channels.IsCameraEnabled(i) : config == 2 && app_.channels.IsFileEnabled(i);
        if (used) CreateSourceLayout(i);
    }
}

void MainWindow::RefreshVideoViews()
{
    for (ZorvPane* pane : Panes()) {
        auto* video = qobject_cast<views::VideoPane*>(pane);
        if (!video || !video->View()) continue;
        registry_->SetView(video->Source(), video->View());
        video->View()->Attach();
    }
}

void MainWindow::ShowMessage(const std::string& text)
{
    app_.log.SetLocation("mainfrm", __LINE__, 0);
    app_.log.Write("%s", text.c_str());
    if (messageBoxes_) QMessageBox::warning(this, QString::fromLatin1(kProgramTitle), QString::fromStdString(text));
}

void MainWindow::CloseWindow()
{
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

int MainWindow::DesktopWidth() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().width() : 0;
}

int MainWindow::DesktopHeight() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().height() : 0;
}

int MainWindow::DisplayFrequency() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? static_cast<int>(s->refreshRate() + 0.5) : 0;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!core_.OnClose()) {
        // Recordings are being stopped; the close completes when they report back.
        statusBar()->showMessage(tr("Stopping the recordings before closing..."));
        event->ignore();
        return;
    }
    if (!closing_) {
        closing_ = true;
        if (app_.compositor) app_.compositor->SetPresentHook({});
        SaveAndRemovePanes();
        core_.Teardown();
    }
    event->accept();
}

}  // namespace brennot::frame
