#include "app/frame/ui/MainWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QPainter>
#include <QToolBar>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QProgressBar>
#include <QResizeEvent>
#include <QElapsedTimer>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>

#include "BrennotVersion.h"
#include "app/frame/ui/AboutDialog.h"
#include "app/frame/CommandBars.h"
#include "app/frame/CrashHandler.h"
#include "app/frame/PaneIds.h"
#include "app/frame/StatusBarModel.h"
#include "app/frame/StartupChecks.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "zorvui/AppPaths.h"
#include "zorvui/ui/MessagesPane.h"

namespace brennot::frame {

using zorvui::ZorvPane;

MainWindow::MainWindow(AppContext& app) : app_(app), core_(app, *this), registry_(new views::VideoViewRegistry(this))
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
        QMetaObject::invokeMethod(
            this, [this] { core_.DeliverMessages(); }, Qt::QueuedConnection);
    });
    // SIGINT and SIGTERM close the window as Exit does.
    if (ShutdownRequestFd() >= 0) {
        auto* notifier = new QSocketNotifier(ShutdownRequestFd(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            if (TakeShutdownRequest()) close();
        });
    }
    logo_ = new QLabel(tr("Vantor, Inc."), this);
    logo_->setStyleSheet(QStringLiteral("color: rgb(54, 95, 145); font-weight: bold;"));
    statusBar()->addPermanentWidget(logo_);
    BuildMenus();
    BuildCommandBars();
    experimentDialogs_ = std::make_unique<ExperimentDialogs>(app_, this);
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
    // Menu 128: every command of the table, in its menu; the handlers of the
    // base frame keep their actions.
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QMenu* dvr = menuBar()->addMenu(tr("&DVR"));
    QMenu* tracker = menuBar()->addMenu(tr("&Tracker"));
    QMenu* view = menuBar()->addMenu(tr("&View"));
    QMenu* tools = menuBar()->addMenu(tr("T&ools"));
    QMenu* window = menuBar()->addMenu(tr("&Window"));
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    std::array<QMenu*, 8> sourceMenus{};
    std::array<QMenu*, 3> ledMenus{};
    static const char* kLedTitles[] = {"Source 465nm", "Source 410nm", "Source 560nm"};
    QMenu* duplicate = nullptr;
    for (QMenu* m : {file, dvr, tracker, view, tools, window, help}) WatchMenu(m);
    for (const CommandEntry& c : Commands()) {
        QAction* action = Command(c.id, tr(c.text));
        QMenu* target = nullptr;
        switch (c.menu) {
        case MenuGroup::File:  // the source buttons are on the toolbar only
            target = ((c.id >= 33033 && c.id <= 33048) || (c.id >= 33403 && c.id <= 33460)) ? nullptr : file;
            break;
        case MenuGroup::Dvr: target = c.source >= 0 ? nullptr : dvr; break;
        case MenuGroup::Tracker: target = tracker; break;
        case MenuGroup::View: target = view; break;
        case MenuGroup::ViewSource:
            if (c.id >= 33462 && c.id <= 33490) {
                const int led = c.id >= 33482 ? 2 : c.id >= 33472 ? 1 : 0;
                if (!ledMenus[led]) {
                    ledMenus[led] = view->addMenu(tr(kLedTitles[led]));
                    WatchMenu(ledMenus[led]);
                }
                target = ledMenus[led];
            } else {
                if (!sourceMenus[c.source]) {
                    sourceMenus[c.source] = view->addMenu(tr("Source %1").arg(c.source + 1));
                    WatchMenu(sourceMenus[c.source]);
                }
                target = sourceMenus[c.source];
            }
            break;
        case MenuGroup::Tools:
            if (c.id == 33016) {
                target = tools;
            } else {
                if (!duplicate) {
                    duplicate = tools->addMenu(tr("Duplicate All Settings from"));
                    WatchMenu(duplicate);
                }
                target = duplicate;
            }
            break;
        case MenuGroup::Window: target = window; break;
        case MenuGroup::Help: target = help; break;
        }
        if (!target) continue;
        if (c.paneId != 0 || c.id == 46005 || c.id == 46067 || (c.id >= 46009 && c.id <= 46010) || c.id == 46062)
            action->setCheckable(true);
        target->addAction(action);
        if (c.id == 57665) file->insertSeparator(action);
    }
    if (QAction* exit = FindCommand(57665)) addAction(exit);
    // A submenu shows while any of its commands does (the LED sources' only
    // in photometry mode).
    connect(tools, &QMenu::aboutToShow, this, [this, tools] { ExpandTools(tools); });
    std::vector<QMenu*> leds(ledMenus.begin(), ledMenus.end());
    connect(view, &QMenu::aboutToShow, this, [this, view, leds] {
        for (QAction* a : view->actions()) {
            QMenu* sub = a->menu();
            if (!sub) continue;
            bool any = false;
            for (QAction* item : sub->actions()) any |= item->isVisible();
            if (std::find(leds.begin(), leds.end(), sub) != leds.end()) any = any && core_.photometryMode;
            a->setVisible(any);
        }
    });
    UpdateCommands();
}

namespace {

// The icon of a command: a small tile coloured by its icon set and marked with
// its position in the set.
QIcon CommandIcon(const IconRef& ref, const QString& text)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tile = QColor::fromHsv((ref.bitmap * 47) % 360, 110, 210);
    p.setBrush(tile);
    p.setPen(tile.darker(150));
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    QString mark;
    for (QChar c : text)
        if (c.isLetterOrNumber()) {
            mark += c;
            if (mark.size() == 2) break;
        }
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, mark);
    return QIcon(pm);
}

}  // namespace

void MainWindow::BuildCommandBars()
{
    // The "File", "Tracker" and "DVR" bars in one row at the top, the
    // commands' icons from their icon sets; large icons, no text below.
    for (const ToolbarSpec& desc : Toolbars()) {
        auto* bar = new QToolBar(tr(desc.title), this);
        bar->setObjectName(QString::fromLatin1(desc.title));
        bar->setIconSize(QSize(24, 24));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        addToolBar(Qt::TopToolBarArea, bar);
        toolbars_[desc.resourceId] = bar;
        for (const ToolbarItem& item : desc.items) {
            if (item.separatorBefore) bar->addSeparator();
            if (item.comboWidth) {
                auto* combo = new QComboBox(bar);
                combo->setObjectName(QStringLiteral("combo%1").arg(item.commandId));
                combo->setFixedWidth(item.comboWidth);
                for (const std::string& text : ComboItems(item.commandId)) combo->addItem(QString::fromStdString(text));
                const int id = item.commandId;
                connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, id](int index) {
                    if (comboSelected) comboSelected(id, index);
                });
                QAction* holder = bar->addWidget(combo);
                // The file-data combo shows only when its mode is chosen.
                if (id == kComboFileData) holder->setVisible(false);
                combos_[id] = combo;
                continue;
            }
            QAction* action = FindCommand(item.commandId);
            if (!action) continue;
            const IconRef icon = IconFor(item.commandId);
            if (icon.bitmap != 0) {
                action->setIcon(CommandIcon(icon, action->text()));
                action->setProperty("iconBitmap", icon.bitmap);
                action->setProperty("iconIndex", icon.index);
            }
            bar->addAction(action);
        }
    }
}

QToolBar* MainWindow::Toolbar(int resourceId) const
{
    const auto it = toolbars_.find(resourceId);
    return it == toolbars_.end() ? nullptr : it->second.data();
}

QComboBox* MainWindow::Combo(int id) const
{
    const auto it = combos_.find(id);
    return it == combos_.end() ? nullptr : it->second.data();
}

bool MainWindow::SelectComboItem(int id, int index)
{
    QComboBox* combo = Combo(id);
    if (!combo || index < 0 || index >= combo->count()) return false;
    combo->setCurrentIndex(index);
    return true;
}

bool MainWindow::ViewWindowOpen(int paneId) const
{
    const ZorvPane* pane = FindPane(paneId);
    return pane && pane->HostedWidget();
}

bool MainWindow::IsSingleTrackViewOpen() const { return ViewWindowOpen(kPaneSingleTrack); }

bool MainWindow::IsTrialsViewOpen() const { return ViewWindowOpen(kPaneSessions); }

bool MainWindow::IsTrackEventsWndOpen(int source) const
{
    if (source < 0 || source >= static_cast<int>(kTrackingEventPanes.size())) return false;
    return ViewWindowOpen(kTrackingEventPanes[static_cast<std::size_t>(source)]);
}

bool MainWindow::IsTrackEventsPaneShown(int source) const
{
    if (source < 0 || source >= static_cast<int>(kTrackingEventPanes.size())) return false;
    return FindPane(kTrackingEventPanes[static_cast<std::size_t>(source)]) != nullptr;
}

bool MainWindow::ShowGroupVariableView()
{
    ZorvPane* pane = FindPane(kPaneGroupTrack);
    if (!pane || !pane->HostedWidget()) return false;
    PresentPane(pane);
    const int w = core_.FrameWidth(), h = core_.FrameHeight();
    if (auto* target = dynamic_cast<GroupTrackTarget*>(pane->HostedWidget())) {
        target->SetFrameGeometry(w * h * 4, w, h);
        target->ResetDrawing();
    }
    pane->HostedWidget()->update();
    return true;
}

void MainWindow::ExpandTools(QMenu* menu)
{
    // The user's tools follow the fixed commands, one item each.
    if (toolsText_ != ToolsString() || toolActions_.empty() != tools_.empty()) {
        toolsText_ = ToolsString();
        zorvui::ToolsFromString(toolsText_, tools_);
        for (zorvui::ToolRec& t : tools_) t.trusted = !ToolsFromPickedFile();
        zorvui::RebuildToolIcons(tools_,
                                 [](const zorvui::ToolRec& t) { return !zorvui::FindProgram(t.command).empty(); });
    }
    for (QAction* a : toolActions_) {
        menu->removeAction(a);
        delete a;
    }
    toolActions_.clear();
    if (tools_.empty()) return;
    toolActions_.push_back(menu->addSeparator());
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        QAction* a = menu->addAction(QString::fromStdString(tools_[i].title));
        connect(a, &QAction::triggered, this, [this, i] { RunTool(i); });
        toolActions_.push_back(a);
    }
}

void MainWindow::RunTool(std::size_t index)
{
    if (index >= tools_.size()) return;
    auto confirm = [this](const std::string& question) {
        if (!messageBoxes_) return false;
        return QMessageBox::question(this, QString::fromLatin1(kProgramTitle), QString::fromStdString(question)) ==
               QMessageBox::Yes;
    };
    auto launch = [](const std::string& command, const std::vector<std::string>& args) {
        return zorvui::LaunchProgram(command, args);
    };
    const std::string failure = zorvui::LaunchTool(tools_[index], std::string(), false, confirm, launch);
    if (!failure.empty()) ShowMessage(failure);
}

FrameState MainWindow::Snapshot() const
{
    FrameState s;
    s.videoConfig = core_.VideoConfiguration();
    s.sourceCount = app_.channels.SourceCount();
    s.cameraCount = app_.cameras.GetCameraCount();
    s.photometryMode = core_.photometryMode;
    const recording::AllSourcesControl& c = app_.control;
    s.armed = c.IsArmed();
    s.anyCameraStarted = c.IsAnyCameraStarted();
    s.allCamerasStarted = c.AreAllCamerasStarted() && s.videoConfig == 1;
    s.anySourceRecording = c.IsAnySourceRecording();
    s.allSourcesRecording = c.AreAllSourcesRecording();
    s.experimentSelected = core_.experimentSelected;
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        FrameState::Source& src = s.sources[static_cast<std::size_t>(i)];
        SourceChannel* slot = app_.channels.Slot(i);
        src.engine = slot && slot->Engine();
        src.inUse = slot && slot->GetInputKind() != -1;
        src.photometry = slot && slot->IsPhotometrySource();
        if (src.engine) {
            ChannelEngine& e = *slot->Engine();
            std::lock_guard<ChannelEngine> guard(e);
            src.prepared = e.IsRecorderPrepared();
            src.writing = e.IsRecorderWriting();
            src.paused = e.IsRecorderPaused();
        }
    }
    for (ZorvPane* pane : Panes()) s.openPanes.insert(pane->PaneId());
    return s;
}

bool MainWindow::UpdateFrameCommand(int id, ZorvPane::CommandState& state)
{
    if (!FindCommandEntry(id)) return ZorvMainFrame::UpdateFrameCommand(id, state);
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    if (clock.elapsed() - snapshotAt_ > 50) {
        snapshot_ = Snapshot();
        snapshotAt_ = clock.elapsed();
    }
    const FrameState& s = snapshot_;
    const CommandUi ui = UpdateCommand(id, s);
    state.visible = ui.visible;
    state.enabled = ui.enabled;
    // The base frame's check marks (themes, options) stay its own.
    ZorvPane::CommandState base;
    if (ZorvMainFrame::UpdateFrameCommand(id, base))
        state.checked = base.checked;
    else
        state.checked = ui.checked;
    if (QAction* a = FindCommand(id)) {
        if (ui.text) a->setText(QString::fromStdString(*ui.text));
        if (ui.prompt) a->setStatusTip(QString::fromStdString(*ui.prompt).section(QLatin1Char('\n'), 1, 1));
    }
    return true;
}

bool MainWindow::PresentPaneCommand(int commandId)
{
    const std::optional<PresentationLine> line = PresentationFor(commandId, Snapshot());
    if (!line) return false;
    ZorvPane* pane = FindPane(line->paneId);
    if (!pane) {
        pane = MakePane(line->paneId);
        if (!pane) return true;
        AddPane(pane, zorvui::kDockRight, nullptr);
        if (auto* video = qobject_cast<views::VideoPane*>(pane); video && video->View()) {
            registry_->SetView(video->Source(), video->View());
            video->View()->Attach();
        }
    }
    PresentPane(pane);
    if (*line->code) {
        app_.log.SetLocation(line->location, __LINE__, 0);
        app_.log.WriteCoded(line->code, "%s", line->logText.c_str());
        app_.captureLog.LogCoded(line->code, "%s", line->captureText.c_str());
    }
    return true;
}

bool MainWindow::HandleFrameCommand(int id)
{
    const CommandEntry* entry = FindCommandEntry(id);
    if (entry && !entry->available) return true;  // listed, its handler comes later
    if (PresentPaneCommand(id)) return true;
    switch (id) {
    case 57665: close(); return true;
    case zorvui::kCmdApplyLayout1:
    case zorvui::kCmdApplyLayout2: {
        const int which = id == zorvui::kCmdApplyLayout1 ? 0 : 1;
        if (!IsLayoutSaved(which)) {
            core_.LogBoth("C912", "Saved layout does not exist");
            ShowMessage("C912 Saved layout does not exist!");
            return true;
        }
        RemoveAllPanes();
        if (!LoadLayoutFile(LayoutPath(which))) {
            core_.LogBoth("C913", "Unable to load the requested layout! The default layout applied");
            ShowMessage("C913 Unable to load the requested layout! The default layout applied.");
        }
        RefreshVideoViews();
        update();
        return true;
    }
    case zorvui::kCmdResetLayout:
        RemoveAllPanes();
        CreateDefaultLayout();
        RefreshVideoViews();
        return true;
    case 33016:
        for (int i = 0; i < FrameCore::kSourceCount; ++i) {
            SourceChannel* slot = app_.channels.Slot(i);
            if (!slot || !slot->Engine() || slot->GetInputKind() != 0) continue;
            std::string name;
            {
                std::lock_guard<ChannelEngine> guard(*slot->Engine());
                name = slot->Engine()->GetVideoFileName();
                slot->Engine()->CloseVideoFile();
            }
            core_.LogBoth("C109", "File %s closed for View %d", name.c_str(), i + 1);
        }
        return true;
    case 32891: {
        const std::filesystem::path exe = zorvui::ProgramFile();
        const std::string path = ManualPath(exe.parent_path().string(), core_.photometryMode, kProgramTitle);
        QProcess opener;
        opener.start(QStringLiteral("xdg-open"), {QString::fromStdString(path)});
        int result = 4;
        if (opener.waitForFinished(10000))
            result = opener.exitCode();
        else if (opener.error() == QProcess::FailedToStart)
            result = 3;
        const std::string message = ManualOpenMessage(result, path);
        if (!message.empty()) ShowMessage(message);
        return true;
    }
    case 57664:
        if (messageBoxes_) {
            AboutDialog about(QString::fromLatin1(__DATE__),
                              QString::fromStdString(zorvui::ProgramFile().parent_path().string()), this);
            about.exec();
        }
        return true;
    default: return ZorvMainFrame::HandleFrameCommand(id);
    }
}

void MainWindow::ClosePane(int paneId)
{
    if (ZorvPane* pane = FindPane(paneId)) ZorvMainFrame::ClosePane(pane);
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
        setGeometry(QRect(
            area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size));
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
    BuildStatusBar();
}

void MainWindow::BuildStatusBar()
{
    if (!statusPanes_.empty()) return;
    // The frame's own row of panes replaces the logo of the base frame.
    if (logo_) {
        statusBar()->removeWidget(logo_);
        delete logo_;
        logo_ = nullptr;
    }
    const bool boxOpen = app_.engine.TriggerBox().IsOpen();
    for (const StatusPaneSpec& desc : StatusPanes(core_.FrameWidth(), core_.FrameHeight(), FrameCore::kSourceCount)) {
        QWidget* widget = nullptr;
        switch (desc.kind) {
        case StatusPaneKind::Bitmap: {
            auto* bitmap = new QLabel(this);
            bitmap->setFixedWidth(26);
            const bool good = desc.id == 50146 ? boxOpen : true;
            bitmap->setStyleSheet(good ? QStringLiteral("background: #3a9a3a; border: 1px solid #205020;")
                                       : QStringLiteral("background: #b03030; border: 1px solid #601818;"));
            bitmap->setToolTip(desc.id == 50146 ? tr("Trigger box") : tr("Clock"));
            widget = bitmap;
            break;
        }
        case StatusPaneKind::Progress: {
            auto* bar = new QProgressBar(this);
            bar->setRange(0, 100);
            bar->setFormat(QStringLiteral("%p %"));
            widget = bar;
            break;
        }
        case StatusPaneKind::Indicator: widget = new QLabel(this); break;
        case StatusPaneKind::Text: {
            auto* label = new QLabel(QString::fromStdString(desc.firstText), this);
            const QString measured = QString::fromStdString(desc.measureText.empty() ? desc.firstText
                                                                                     : desc.measureText);
            if (desc.id != 50158) label->setFixedWidth(label->fontMetrics().horizontalAdvance(measured) + 6);
            if (desc.id == 50145) label->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(54, 95, 145);"));
            widget = label;
            break;
        }
        }
        widget->setObjectName(QStringLiteral("StatusPane_%1").arg(desc.id));
        statusBar()->addPermanentWidget(widget, desc.id == 50158 ? 1 : 0);
        widget->setVisible(desc.visible);
        statusPanes_[desc.id] = widget;
    }
    FitStatusBar();
}

QWidget* MainWindow::StatusPane(int id) const
{
    auto it = statusPanes_.find(id);
    return it == statusPanes_.end() ? nullptr : it->second;
}

void MainWindow::FitStatusBar()
{
    if (statusPanes_.empty()) return;
    std::map<int, int> widths;
    for (const auto& [id, widget] : statusPanes_)
        if (widget->isVisibleTo(this) || !isVisible()) widths[id] = widget->width();
    if (QWidget* progress = StatusPane(50150))
        progress->setFixedWidth(std::max(0, std::min(ProgressPaneWidth(width(), widths), 400)));
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    ZorvMainFrame::resizeEvent(event);
    FitStatusBar();
}

void MainWindow::ShowProgress(int percent)
{
    if (auto* bar = qobject_cast<QProgressBar*>(StatusPane(50150))) {
        bar->setValue(std::clamp(percent, 0, 100));
        bar->show();
    }
}

void MainWindow::EndProgress()
{
    if (QWidget* bar = StatusPane(50150)) bar->hide();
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
        const bool used = config == 1 ? app_.channels.IsCameraEnabled(i)
                                      : config == 2 && app_.channels.IsFileEnabled(i);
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
        const bool used = config == 1 ? app_.channels.IsCameraEnabled(i)
                                      : config == 2 && app_.channels.IsFileEnabled(i);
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
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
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
