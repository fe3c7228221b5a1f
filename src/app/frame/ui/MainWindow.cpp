/*
 * Implements the main window: it creates the menus, toolbars, dockable panes and status bar, and
 * gives the core its messages, dialogs, timers and redraws. A command passes through
 * HandleFrameCommand, which offers it to the core's parts in turn before the base frame. In the
 * other direction Snapshot copies the program's state into a FrameState, from which the rules
 * decide what each command shows. Start must run before the first activation, and Activate then
 * opens the sources, docks the panes and builds the status bar. Code that replaces panes calls
 * RefreshVideoViews afterwards, so that the new video views are registered and attached. Closing
 * may take two attempts, because the core can hold it back while recordings stop.
 */
#include "app/frame/ui/MainWindow.h"

#include "app/frame/FrameOverlayPort.h"
#include "experiments/ui/OverlayManagerDialog.h"

#include "app/frame/Equipment.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/RecordingForms.h"
#include "app/frame/ui/RecordingDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSettings>
#include <QDialog>
#include <QBoxLayout>
#include <QComboBox>
#include <QPainter>
#include <QToolBar>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QResizeEvent>
#include <QElapsedTimer>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>

#include <cmath>
#include <filesystem>

#include "BrennotVersion.h"
#include "properties/TrackerItemIds.h"
#include "properties/ui/PropPaneComb.h"
#include "properties/ui/PropPaneEventStat.h"
#include "properties/ui/PropPaneScene.h"
#include "properties/ui/PropPaneRig.h"
#include "properties/ui/PropPaneTracker.h"
#include "app/frame/ui/AboutDialog.h"
#include "app/frame/ui/CommandIcons.h"
#include "app/frame/ui/StatusPanes.h"
#include "views/ui/PhotoGraphPane.h"
#include "threed/ui/GLPane.h"
#include "app/frame/FrameReconstruction.h"
#include "app/frame/ui/PhotoVisualPane.h"
#include "app/frame/CommandBars.h"
#include "app/frame/DefaultLayouts.h"
#include "app/frame/CrashHandler.h"
#include "app/frame/PaneIds.h"
#include "app/frame/StatusBarModel.h"
#include "app/frame/StartupChecks.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "zorvui/AppPaths.h"
#include "zorvui/ui/CustomizeSheet.h"
#include "zorvui/ui/MessagesPane.h"
#include "zorvui/ui/QueuedCall.h"
#include "app/frame/ui/ExperimentsPane.h"
#include "experiments/ui/RecordingExportDialogs.h"
#include "app/frame/ui/AnalysisPanes.h"
#include "app/frame/ui/TrackViewPanes.h"
#include "app/frame/ui/SessionsPane.h"
#include "app/frame/ui/PlayerPane.h"
#include "app/frame/ui/PropertyPanes.h"

namespace brennot::frame {

using zorvui::ZorvPane;

namespace {

/// The frame state in an INI file (QSettings), written when flushed.
class IniFrameStateStore : public FrameStateStore {
public:
    // IniFormat ties the settings to the given file; without it Qt would use the platform's native
    // settings format.
    explicit IniFrameStateStore(const std::filesystem::path& file)
        : settings_(QString::fromStdString(file.string()), QSettings::IniFormat)
    {
    }
    // A missing key gives nullopt, so a caller can tell it from a key stored with an empty string.
    std::optional<std::string> Value(const std::string& key) const override
    {
        const QVariant v = settings_.value(QString::fromStdString(key));
        if (!v.isValid()) return std::nullopt;
        return v.toString().toStdString();
    }
    void SetValue(const std::string& key, const std::string& value) override
    {
        settings_.setValue(QString::fromStdString(key), QString::fromStdString(value));
    }
    // SetValue may leave a change in memory for a while. sync writes it out, and status then tells
    // whether the file could be accessed and parsed, so false means the state may not be on disk.
    bool Flush() override
    {
        settings_.sync();
        return settings_.status() == QSettings::NoError;
    }

private:
    QSettings settings_;
};

}  // namespace

// The hosts are made in the body because they take core_, which itself is given this window while
// it is still being constructed. The registry has the window as its Qt parent, so Qt deletes it
// with the window.
MainWindow::MainWindow(AppContext& app) : app_(app), core_(app, *this), registry_(new views::VideoViewRegistry(this))
{
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    trackerHost_ = std::make_unique<FrameTrackerHost>(app_, core_, *this, *registry_);
    rigHost_ = std::make_unique<FrameRigHost>(app_, core_, *this);
    sceneHost_ = std::make_unique<FrameSceneHost>(app_, core_, *this, *registry_, core_.SceneDesign());
    core_.SceneDesign().SetEditor(sceneHost_.get());  // the scene windows hear of the views' edits
    combHost_ = std::make_unique<FrameCombHost>(app_, core_, *this);
    SetLayoutNames(app_.configFolder, LayoutBaseName());
    // Without a configuration folder stateStore_ stays null and no INI file is opened.
    if (!app_.configFolder.empty())
        stateStore_ = std::make_unique<IniFrameStateStore>(app_.configFolder /
                                                           (app_.options.programName + "_frame.ini"));
    // The dialogs sit behind replaceable function members, so another function can answer in their
    // place. chooseFile returns an empty string when the user cancels, which the layout command
    // takes as nothing to do.
    showMessage = [this](const QString& text) { ShowMessage(text.toStdString()); };
    chooseFile = [this](bool save, const QString& filter) {
        return save ? QFileDialog::getSaveFileName(this, QString(), QString(), filter)
                    : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    // Engines post from their threads; the queue wakes the event loop, which
    // hands the messages to the core.
    app_.messages.SetWakeUp([this] { zorvui::QueueCall(this, [this] { core_.DeliverMessages(); }); });
    // SIGINT and SIGTERM close the window as Exit does.
    if (ShutdownRequestFd() >= 0) {
        auto* notifier = new QSocketNotifier(ShutdownRequestFd(), QSocketNotifier::Read, this);
        // The notifier says only that the descriptor is readable. The window closes when
        // TakeShutdownRequest confirms a request, and a wake-up without one has no effect.
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            if (TakeShutdownRequest()) RequestClose();
        });
    }
    // So does a window that another client destroyed (Qt gets no close
    // event then): the program ends as Exit does, with no window left
    // behind holding the single instance.
    windowWatch_ = std::make_unique<NativeWindowWatch>(this, [this] { RequestClose(); });
    logo_ = new QLabel(tr("Vantor, Inc."), this);
    logo_->setStyleSheet(QStringLiteral("color: rgb(54, 95, 145); font-weight: bold;"));
    statusBar()->addPermanentWidget(logo_);
    // The menus come first because BuildMenus creates the action of every command.
    // BuildCommandBars looks those actions up with FindCommand and skips an item whose action it
    // can't find, so the other order would leave the bars without buttons.
    BuildMenus();
    BuildCommandBars();
    experimentDialogs_ = std::make_unique<ExperimentDialogs>(app_, this);
    experimentDialogs_->chooseSettingsFile = [this] {
        return ChooseFile(false, "Settings Files (*.bnst *.txt);;All Files (*)", std::string());
    };
    // The port is made for this one question and ends with it, so nothing may keep a reference to
    // it after SettingsFit returns.
    experimentDialogs_->overlayFits = [this](const std::filesystem::path& settings) {
        FrameOverlayPort port(core_, *this);
        return port.SettingsFit(settings);
    };
    // With message boxes turned off the answer is no, so an unattended run neither waits for a
    // user nor carries out what the question asked about.
    askYesNo = [this](const std::string& question) {
        if (!messageBoxes_) return false;
        return QMessageBox::question(this, QString::fromLatin1(kProgramTitle), QString::fromStdString(question)) ==
               QMessageBox::Yes;
    };
    // A combo's choice reaches the source modes; a refused one shows the
    // current item again.
    comboSelected = [this](int id, int index) {
        FrameSourceModes& modes = core_.SourceModes();
        if (id == kComboVideoSource) modes.ChooseVideoConfiguration(index);
        if (id == kComboSessionMode) modes.ChooseSessionMode(index);
        // Makes the cached snapshot stale. UpdateFrameCommand takes a new one when more than 50 ms
        // have passed since snapshotAt_; the clock is never below 0, so with -1000 the difference
        // is at least 1000 and the next update reads fresh state.
        snapshotAt_ = -1000;
        UpdateCommands();
        UpdateCombos();
    };
    // Four times a second the combos are compared with the state behind them, so they also follow
    // changes that no command announced.
    auto* comboTimer = new QTimer(this);
    connect(comboTimer, &QTimer::timeout, this, &MainWindow::UpdateCombos);
    comboTimer->start(250);
}

// Brings both combos in line with the state, writing only what differs. The setCurrentIndex calls
// here don't come back as a user's choice, because the combos are connected through activated,
// which Qt emits for user interaction only.
void MainWindow::UpdateCombos()
{
    // The timer already runs from the constructor, but core_.Construct is called in Start. Until
    // then the combos stay disabled, as BuildCommandBars left them.
    if (!started_) return;
    const FrameSourceModes& modes = core_.SourceModes();
    const FrameState s = Snapshot();
    if (QComboBox* video = Combo(kComboVideoSource)) {
        const std::vector<std::string> items = ComboItems(kComboVideoSource, modes.AvailableConfigurations());
        // The counts are compared first, so the loop below indexes items only when both lists have
        // the same length. An unchanged list is left alone, which keeps an open drop-down from
        // being emptied every 250 ms.
        bool same = video->count() == static_cast<int>(items.size());
        for (int i = 0; same && i < video->count(); ++i)
            same = video->itemText(i).toStdString() == items[static_cast<std::size_t>(i)];
        if (!same) {
            video->clear();
            for (const std::string& text : items) video->addItem(QString::fromStdString(text));
        }
        // Refilling the combo loses its selection, so the index is set again from the source
        // modes. A negative configuration index leaves the selection as it is.
        if (modes.ConfigurationIndex() >= 0 && video->currentIndex() != modes.ConfigurationIndex())
            video->setCurrentIndex(modes.ConfigurationIndex());
        // The configuration can't be changed while the sources are armed, calibrating, exporting
        // or waiting for a start. startPending covers both the common start delay and the delay of
        // a single source.
        video->setEnabled(s.sourcesCreated && !s.armed && TermN(s) && !s.rigCalibrating && !s.startPending &&
                          !s.extracting);
        // A toolbar shows or hides an embedded widget through the action that holds it, so the
        // action is searched for. Its visibility equals shrunk_ exactly when it is wrong: visible
        // while shrunk, or hidden while not shrunk. In the other two cases nothing is touched.
        if (auto* bar = qobject_cast<QToolBar*>(video->parentWidget()))
            for (QAction* a : bar->actions())
                if (bar->widgetForAction(a) == video && a->isVisible() == shrunk_) a->setVisible(!shrunk_);
    }
    if (QComboBox* sessions = Combo(kComboSessionMode)) {
        const HZN_ExperimentList& list = app_.experiments;
        // A selected experiment shows its own session mode, otherwise the default mode is shown. A
        // mode outside the combo's items leaves the selection unchanged.
        const int mode = s.experimentSelected ? list.GetSessionMode() : list.GetDefaultSessionMode();
        if (mode >= 0 && mode < sessions->count() && sessions->currentIndex() != mode) sessions->setCurrentIndex(mode);
        sessions->setEnabled(SessionModeChoiceEnabled(s));
    }
}

// Runs the step once from the event loop, never inside this call, even with a delay of 0. A
// negative delay counts as 0. Because the window is the timer's context object, a step still
// waiting when the window is destroyed is dropped.
void MainWindow::SingleShot(int delayMs, std::function<void()> step)
{
    QTimer::singleShot(std::max(0, delayMs), this, std::move(step));
}

// The text is kept as well as shown, so it isn't lost when no rig window is open.
void MainWindow::SetRigStatus(const std::string& text)
{
    rigStatus_ = text;
    if (properties::PropWndRig* w = RigWindow()) w->ShowStatus(text);
}

void MainWindow::Rig3DWindowBusy(bool busy)
{
    properties::PropWndRig* w = RigWindow();
    if (!w) return;
    if (busy) {
        w->LockItems(false);
        w->UpdateCalibrationItems();
    } else {
        w->CalibrationEnded();
    }
}

// The argument has no influence: the rig window is told and the video views are attached again
// whatever its value.
void MainWindow::CalibrationEnded(bool)
{
    if (properties::PropWndRig* w = RigWindow()) w->CalibrationEnded();
    RefreshVideoViews();
}

// Does nothing before the first activation, since Activate creates the default layout itself. The
// new video panes start unregistered, hence the refresh at the end.
void MainWindow::RebuildDefaultLayout()
{
    if (!core_.Activated()) return;
    RemoveAllPanes();
    CreateDefaultLayout();
    RefreshVideoViews();
}

// Takes the window apart from the outside in. The present hook goes first so that the render
// thread stops calling into the registry, and the panes go while the hosts they were made with
// still exist. After a completed close, closeEvent has already called Teardown, so this is its
// second call.
MainWindow::~MainWindow()
{
    if (app_.compositor) app_.compositor->SetPresentHook({});
    core_.Teardown();
    // The scene host goes before the core that tells it of edits.
    core_.SceneDesign().SetEditor(nullptr);
    // Engines post messages from their own threads, so the wake-up that captures this window is
    // taken off before the window is gone.
    app_.messages.SetWakeUp({});
    RemoveAllPanes();
}

// Walks the command table once, creating an action per command and placing it in a menu by its
// group. The id decides where a group alone isn't enough. What depends on the current mode is left
// to the aboutToShow handlers, which run each time a menu opens.
void MainWindow::BuildMenus()
{
    // Menu 128: every command of the table in its menu, the menus in their
    // stored order; the handlers of the base frame keep their actions.
    std::array<QMenu*, 7> top{};
    for (std::size_t i = 0; i < top.size(); ++i) {
        top[i] = menuBar()->addMenu(tr(TopMenuCaptions()[i].c_str()));
        WatchMenu(top[i]);
    }
    QMenu* file = top[0];
    QMenu* view = top[1];
    QMenu* dvr = top[2];
    QMenu* tracker = top[3];
    trackerMenu_ = tracker;
    QMenu* tools = top[4];
    QMenu* window = top[5];
    QMenu* help = top[6];
    auto popup = [this](QMenu* parent, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        WatchMenu(m);
        return m;
    };
    // View: the eight source popups, the three LED sources, the behavioural
    // source (source 1's views), then the global panes. DVR: the per-source
    // popups before the commands of all sources.
    std::array<QMenu*, 8> sourceMenus{}, dvrMenus{};
    // These popups are made before the loop over the commands, so they stand above the entries
    // that the loop appends to the same menus.
    for (int n = 0; n < 8; ++n) sourceMenus[static_cast<std::size_t>(n)] = popup(view, tr("Source &%1").arg(n + 1));
    std::array<QMenu*, 3> ledMenus{};
    static const char* kLedTitles[] = {"Source 465nm", "Source 410nm", "Source 560nm"};
    for (std::size_t n = 0; n < ledMenus.size(); ++n) ledMenus[n] = popup(view, tr(kLedTitles[n]));
    QMenu* behavioural = popup(view, tr("&Behavioral Source"));
    for (int n = 0; n < 8; ++n) dvrMenus[static_cast<std::size_t>(n)] = popup(dvr, tr("Source &%1").arg(n + 1));
    dvr->addSeparator();
    QMenu* duplicate = nullptr;
    QMenu* themes = nullptr;
    QMenu* layouts = nullptr;
    for (const CommandEntry& c : Commands()) {
        // The action is created before its menu is known. A command with no menu target still
        // needs one, because the toolbars use the same action.
        QAction* action = Command(c.id, tr(c.text));
        QMenu* target = nullptr;
        switch (c.menu) {
        case MenuGroup::kFile:  // the source buttons are on the toolbar only
            target = ((c.id >= 33033 && c.id <= 33048) || (c.id >= 33403 && c.id <= 33460)) ? nullptr : file;
            break;
        // A DVR command with a source index goes into that source's popup; a negative index marks
        // a command for all sources, which goes straight into the menu.
        case MenuGroup::kDvr: target = c.source >= 0 ? dvrMenus[static_cast<std::size_t>(c.source)] : dvr; break;
        case MenuGroup::kTracker: target = tracker; break;
        case MenuGroup::kView: target = view; break;
        case MenuGroup::kViewSource:
            if (c.id >= 33462 && c.id <= 33490) {
                // The id ranges pick the popup: 33462 to 33471 give index 0, 33472 to 33481 index
                // 1, 33482 to 33490 index 2. For example, 33475 fails the first test, passes the
                // second and lands under "Source 410nm".
                target = ledMenus[c.id >= 33482 ? 2 : c.id >= 33472 ? 1 : 0];
            } else {
                target = sourceMenus[static_cast<std::size_t>(c.source)];
                // The same action sits in two menus here, so its text, check mark and enabled
                // state are shared between source 1's popup and this one.
                if (c.source == 0) behavioural->addAction(action);
            }
            break;
        case MenuGroup::kTools:
            if (c.id == 33016) {
                target = tools;
            } else {
                // This popup, like the layout and theme popups below, is created when the first
                // command for it turns up. The table's order therefore decides where it stands in
                // its parent menu.
                if (!duplicate) duplicate = popup(tools, tr("Duplicate All Settings from"));
                target = duplicate;
            }
            break;
        case MenuGroup::kWindow:
            // The themes and bar options, then the layouts, each a popup.
            if (c.id == 46004) {
                target = window;
            } else if ((c.id >= 46011 && c.id <= 46015) || c.id == 46065 || c.id == 46066) {
                if (!layouts) layouts = popup(window, tr("&Layout"));
                target = layouts;
            } else {
                if (!themes) themes = popup(window, tr("&Theme"));
                target = themes;
            }
            break;
        case MenuGroup::kHelp: target = help; break;
        }
        if (!target) continue;
        const std::string caption = MenuCaption(c.id, c.text);
        if (caption != c.text) action->setText(tr(caption.c_str()));
        // A QAction shows a check mark only when it is checkable. That applies to commands that
        // open a pane, choose a tracking mode or switch one of the base frame's options; a new
        // command of that sort has to be covered by this condition.
        if (c.paneId != 0 || TrackingModeOfCommand(c.id) != TrackingType::kNone || c.id == 46005 || c.id == 46067 ||
            (c.id >= 46009 && c.id <= 46010) || c.id == 46062)
            action->setCheckable(true);
        target->addAction(action);
        // insertSeparator places the line before an action that is already in the menu, so it has
        // to follow addAction.
        if (c.id == 57665) file->insertSeparator(action);
    }
    if (QAction* exit = FindCommand(57665)) addAction(exit);
    connect(tools, &QMenu::aboutToShow, this, [this, tools] { ExpandTools(tools); });
    // A popup shows while the filter lets it and any of its commands shows.
    auto anyShown = [](QMenu* sub) {
        for (QAction* item : sub->actions())
            if (item->isVisible() && !item->isSeparator()) return true;
        return false;
    };
    // The position in this list is the index given to ViewPopupShown: 0 to 7 are the numbered
    // sources, 8 to 10 the LED sources and 11 the behavioural source. Changing the order changes
    // which rule applies to which popup.
    std::vector<QMenu*> viewPopups(sourceMenus.begin(), sourceMenus.end());
    viewPopups.insert(viewPopups.end(), ledMenus.begin(), ledMenus.end());
    viewPopups.push_back(behavioural);
    viewMenu_ = view;
    connect(view, &QMenu::aboutToShow, this, [this, viewPopups, anyShown] {
        for (std::size_t i = 0; i < viewPopups.size(); ++i)
            viewPopups[i]->menuAction()->setVisible(ViewPopupShown(static_cast<int>(i), core_.photometryMode) &&
                                                    anyShown(viewPopups[i]));
        FilterViewMenu();
    });
    std::vector<QMenu*> dvrPopups(dvrMenus.begin(), dvrMenus.end());
    connect(dvr, &QMenu::aboutToShow, this, [this, dvrPopups, anyShown] {
        for (std::size_t i = 0; i < dvrPopups.size(); ++i)
            dvrPopups[i]->menuAction()->setVisible(
                DvrSourcePopupShown(static_cast<int>(i), core_.SourceModes().VideoConfiguration(),
                                    app_.channels.SourceCount(), core_.photometryMode) &&
                anyShown(dvrPopups[i]));
    });
    UpdateCommands();
}

// Every global entry is removed, then the permitted ones are added back in table order. Adding
// just the missing ones would put them at the end, since addAction appends. The source popups
// aren't touched and so stay above the entries.
void MainWindow::FilterViewMenu()
{
    // The global entries the filter leaves out are taken off the menu, not
    // hidden: their toolbar buttons and keys keep working.
    if (!viewMenu_) return;
    std::vector<QAction*> globals;
    for (const CommandEntry& c : Commands())
        if (c.menu == MenuGroup::kView) globals.push_back(FindCommand(c.id));
    for (QAction* a : globals) viewMenu_->removeAction(a);
    for (QAction* a : globals)
        if (ViewGlobalEntryShown(a->data().toInt(), core_.photometryMode)) viewMenu_->addAction(a);
}

// Builds the bars from the toolbar table. Buttons share the actions made by BuildMenus, so one
// update of an action serves both menu and button; combos are kept by command id for Combo to
// find.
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
                // activated fires for a user's choice but not for setCurrentIndex. comboSelected
                // is assigned later in the constructor than this connection, so it is looked up at
                // the time of the choice and tested first.
                connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, id](int index) {
                    if (comboSelected) comboSelected(id, index);
                });
                combo->setEnabled(false);  // until the update below
                // The action returned by addWidget stands for the combo in the bar, and showing or
                // hiding has to go through it.
                QAction* holder = bar->addWidget(combo);
                // The file-data combo shows only when its mode is chosen.
                if (id == kComboFileData) holder->setVisible(false);
                combos_[id] = combo;
                continue;
            }
            QAction* action = FindCommand(item.commandId);
            if (!action) continue;
            // A picture of what the command does; its text stays the tooltip.
            const IconRef icon = IconFor(item.commandId);
            if (icon.bitmap != 0) {
                action->setIcon(CommandIcon(IconLookOf(item.commandId)));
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

// Sets the item as a program would, so comboSelected isn't called and the source modes don't hear
// of it. An unknown combo or an index outside its items gives false.
bool MainWindow::SelectComboItem(int id, int index)
{
    QComboBox* combo = Combo(id);
    if (!combo || index < 0 || index >= combo->count()) return false;
    combo->setCurrentIndex(index);
    return true;
}

// A pane can be docked before its inner window exists, so both are required here.
// IsTrackEventsPaneShown below is weaker: it is satisfied with the pane alone.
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

// Brings an already open view forward and resets it. Unlike PresentTrackView it doesn't create a
// missing pane but returns false.
bool MainWindow::ShowGroupVariableView()
{
    ZorvPane* pane = FindPane(kPaneGroupTrack);
    if (!pane || !pane->HostedWidget()) return false;
    PresentPane(pane);
    return ResetGroupTrackView();
}

// Gives the view the current frame size before its drawing is cleared. The result is true whenever
// the pane has a widget, even one that isn't a GroupTrackTarget and is merely repainted.
bool MainWindow::ResetGroupTrackView()
{
    ZorvPane* pane = FindPane(kPaneGroupTrack);
    if (!pane || !pane->HostedWidget()) return false;
    const int w = core_.Views().FrameWidth(), h = core_.Views().FrameHeight();
    if (auto* target = dynamic_cast<GroupTrackTarget*>(pane->HostedWidget())) {
        // The first argument is four times the number of pixels: a frame of 640 by 480 gives
        // 1,228,800.
        target->SetFrameGeometry(w * h * 4, w, h);
        target->ResetDrawing();
    }
    pane->HostedWidget()->update();
    return true;
}

// Shows an analysis result and rebuilds it from the current elements. It returns false without a
// current experiment or with no elements. A pane without a window is created if need be, presented
// and logged, even when activate is false; activate decides only whether a pane that is already
// open comes to the front.
bool MainWindow::ShowAnalysisPane(int paneId, const char* code, const char* text, bool activate)
{
    // A set analysisElementCount replaces the count from the analysis, and with it the test of
    // whether there is anything to show.
    const int elements = analysisElementCount ? analysisElementCount()
                                              : static_cast<int>(core_.Analysis().Elements().elements.size());
    if (!core_.Experiments().HasCurrentExperiment() || elements < 1) return false;
    ZorvPane* pane = FindPane(paneId);
    if (!pane || !pane->HostedWidget()) {
        if (!pane) {
            pane = MakePane(paneId);
            if (!pane) return false;
            AddPane(pane, zorvui::kDockRight, nullptr);
        }
        PresentPane(pane);
        core_.LogBoth(code, "%s", text);
    } else if (activate) {
        PresentPane(pane);
    }
    // A newly docked pane may have no hosted widget yet, and the cast below would then find
    // nothing to rebuild.
    pane->EnsureWindow();
    if (auto* target = dynamic_cast<AnalysisViewTarget*>(pane->HostedWidget())) target->Rebuild();
    return true;
}

// The analysis panes and track views have their own ways of opening, with conditions or a reset.
// Other pane ids are passed on as command ids, since a pane and the command that opens it share
// one number.
void MainWindow::BringPaneForward(int paneId)
{
    if (paneId == kPaneReport)
        ShowAnalysisReport(true);
    else if (paneId == kPaneAnalysisChart)
        ShowAnalysisChart(true);
    else if (paneId == kPaneSingleTrack || paneId == kPaneGroupTrack)
        PresentTrackView(paneId);
    else
        PresentPaneCommand(paneId);
}

// Creates the pane when it is missing, then refreshes it. RefreshPane merely resets these two
// views and doesn't present them, so the calls can't go round in a circle.
bool MainWindow::PresentTrackView(int paneId)
{
    ZorvPane* pane = FindPane(paneId);
    if (!pane) {
        pane = MakePane(paneId);
        if (!pane) return false;
        AddPane(pane, zorvui::kDockRight, nullptr);
    }
    PresentPane(pane);
    RefreshPane(paneId);
    return true;
}

void MainWindow::EnableVideoEditControls(bool)
{
    // The player reads which of its controls take input from the files.
    RefreshPane(kPaneVideoEdit);
}

// A position that arrives while the player pane is closed is dropped.
void MainWindow::PlaybackPosition(int frame)
{
    if (auto* player = dynamic_cast<PlayerPane*>(FindPane(kPaneVideoEdit)); player && player->Player())
        player->Player()->ShowFrame(frame);
}

void MainWindow::RedrawArena(int source)
{
    if (views::VideoView* v = registry_->View(source)) v->RedrawArena();
}

void MainWindow::ArenaShapeDeleted(int source, int zone, int remaining)
{
    if (views::VideoView* v = registry_->View(source)) v->Editor().ShapeDeleted(zone, remaining);
}

void MainWindow::ZoneShapeEdited(int source, int zone)
{
    if (properties::PropWndEvents* w = sceneHost_->EventsWindow(source)) w->ResetEventsOfZone(zone);
}

void MainWindow::RefreshTrackerWindows()
{
    trackerHost_->RefreshWindows();
    sceneHost_->RefreshWindows();
    combHost_->RebuildWindows();
    if (properties::EventStatView* v = combHost_->Statistics()) v->RebuildTable();
}

void MainWindow::RefreshEventStatistics() { combHost_->RequestStatisticsRefresh(); }

void MainWindow::EventStatisticsNotice(int kind, std::int64_t lParam, std::uint64_t wParam)
{
    // 1031 (kind 7) and the sequences completed at an exit (kind 8): the
    // event of source lParam with index wParam ended.
    properties::EventStatView* v = combHost_->Statistics();
    if (v && (kind == 7 || kind == 8)) v->OnEventEnded(static_cast<int>(lParam), static_cast<int>(wParam));
}

// Translates a table row into source, item and kind for ClearStatistics. Without a statistics
// window, or for a row that has no info, the result is nullopt.
std::optional<StatisticsRowItem> MainWindow::DecodeStatisticsRow(std::int64_t row)
{
    properties::EventStatView* v = combHost_->Statistics();
    const std::optional<properties::EventStatRow> info = v ? v->GetRowInfo(static_cast<int>(row)) : std::nullopt;
    if (!info) return std::nullopt;
    return StatisticsRowItem{info->source, info->index, info->kind};
}

void MainWindow::ClearStatistics(const StatisticsRowItem& item)
{
    if (properties::EventStatView* v = combHost_->Statistics())
        v->ResetEventStatistics(item.source, item.item, item.kind);
}

void MainWindow::ClearAllStatistics()
{
    if (properties::EventStatView* v = combHost_->Statistics()) v->ResetAllStatistics();
}

// A negative source means all sources. With source 2 the loop below rebuilds the windows of index
// 2 alone, with -1 those of every index. The rig window belongs to no single source, so it follows
// the lock in either case.
void MainWindow::LockTrackerWindows(int source, bool locked)
{
    trackerHost_->LockWindows(source, locked);
    // A recording or an arming makes the calibration items read-only, its
    // Start and Next buttons too.
    if (properties::PropWndRig* w = RigWindow()) {
        // Unlocking is skipped while a rig calibration runs, because enabling every item would
        // undo the state the calibration gave them.
        if (locked)
            w->LockItems(true);
        else if (!core_.Calibration().IsRigCalibrationRunning())
            w->EnableAllItems();
    }
    for (int s = 0; s < FrameCore::kSourceCount; ++s) {
        if (source >= 0 && s != source) continue;
        if (properties::PropWndScene* w = sceneHost_->SceneWindows().At(s)) w->RebuildGrid();
        if (properties::PropWndZoneSeq* w = sceneHost_->SequenceWindows().At(s)) w->RebuildGrid();
        if (properties::PropWndEvents* w = sceneHost_->EventWindows().At(s)) w->RebuildGrid();
    }
    combHost_->RebuildWindows();  // read-only while recording
}

// Just events and combination panes have items to select; for other ids this does no more than
// make sure the window exists.
void MainWindow::SelectPaneItem(int paneId, int item)
{
    // A pane just brought forward may not have made its window yet.
    if (ZorvPane* pane = FindPane(paneId)) pane->EnsureWindow();
    if (const std::optional<int> events = properties::EventsPaneSource(paneId))
        if (properties::PropWndEvents* w = sceneHost_->EventWindows().At(*events)) w->SelectEvent(item);
    if (const std::optional<int> comb = properties::CombPaneSource(paneId))
        if (properties::PropWndComb* w = combHost_->Windows().At(*comb)) w->SelectCombination(item);
}

// Finds the right refresh by the pane's class or by its id. For a closed pane the casts yield null
// and the chain moves on, mostly ending without effect. The report and the chart are the
// exception: with an experiment and at least one element, refreshing them opens a closed pane.
void MainWindow::RefreshPane(int paneId)
{
    if (paneId == kPane3DProperties) {
        // Built again: new settings may bring other connections.
        if (properties::PropWndRig* w = RigWindow()) w->RebuildGrid();
        return;
    }
    if (auto* global = dynamic_cast<GlobalConfigPane*>(FindPane(paneId)))
        global->OnPaneEvent(nullptr, kPaneNotifyRefresh, 0);
    else if (auto* source = dynamic_cast<SourcePane*>(FindPane(paneId)))
        source->Refresh();
    else if (auto* visual = dynamic_cast<PhotoVisualPane*>(FindPane(paneId)))
        visual->OnPaneEvent(nullptr, kPaneNotifyRefresh, 0);
    else if (const std::optional<int> scene = properties::ScenePaneSource(paneId)) {
        if (properties::PropWndScene* w = sceneHost_->SceneWindows().At(*scene)) {
            w->RebuildGrid();
            w->RefreshObjectChoices();
        }
    } else if (const std::optional<int> sequence = properties::SequencePaneSource(paneId)) {
        if (properties::PropWndZoneSeq* w = sceneHost_->SequenceWindows().At(*sequence)) w->RebuildGrid();
    } else if (const std::optional<int> events = properties::EventsPaneSource(paneId)) {
        if (properties::PropWndEvents* w = sceneHost_->EventWindows().At(*events)) {
            // A tracking-mode switch also takes the targets the new mode lacks away.
            if (app_.experiments.IsSwitchingTrackingMode())
                w->UpdateForTrackingMode();
            else
                w->RebuildGrid();
        }
    } else if (const std::optional<int> comb = properties::CombPaneSource(paneId)) {
        if (properties::PropWndComb* w = combHost_->Windows().At(*comb)) w->RebuildGrid();
    } else if (paneId == kPaneEventStatistics) {
        if (properties::EventStatView* v = combHost_->Statistics()) v->RebuildTable();
    } else if (const std::optional<int> tracking = properties::TrackerPaneSource(paneId)) {
        // The connection blocks as the engine has them, then every value.
        if (properties::PropWndTracker* w = trackerHost_->Windows().At(*tracking)) {
            w->AddConnectionItems();
            w->UpdateTrackerProperties();
        }
    } else if (auto* player = dynamic_cast<PlayerPane*>(FindPane(paneId)); player && player->Player())
        player->Player()->UpdateControls();
    else if (auto* experiments = dynamic_cast<ExperimentsPane*>(FindPane(paneId)))
        experiments->Refresh();
    else if (auto* sessions = dynamic_cast<SessionsPane*>(FindPane(paneId)))
        sessions->Refresh();
    else if (auto* analysis = dynamic_cast<AnalysisParametersPane*>(FindPane(paneId))) {
        if (AnalysisParametersWindow* w = analysis->Window()) {
            w->RebuildGrid();
            w->OnRunFinished();
        }
    } else if (paneId == kPaneReport)
        ShowAnalysisReport(false);
    else if (paneId == kPaneAnalysisChart)
        ShowAnalysisChart(false);
    else if (paneId == kPaneGroupTrack)
        ResetGroupTrackView();
    else if (paneId == kPaneSingleTrack) {
        if (ZorvPane* pane = FindPane(paneId))
            if (auto* view = dynamic_cast<SingleTrackView*>(pane->HostedWidget())) view->Reset();
    }
}

bool MainWindow::ShowAnalysisChart(bool activate)
{
    return ShowAnalysisPane(kPaneAnalysisChart, "C228", "Group track view presented", activate);
}

bool MainWindow::ShowAnalysisReport(bool activate)
{
    return ShowAnalysisPane(kPaneReport, "C241", "Analysis report view presented", activate);
}

namespace {

// The icon name is the command's file name without folder and extension: "/usr/bin/editor" looks
// for "editor" in the theme. An empty command gives a null icon.
QIcon ToolIcon(const zorvui::ToolRec& tool)
{
    const std::string name = std::filesystem::path(tool.command).stem().string();
    return name.empty() ? QIcon() : QIcon::fromTheme(QString::fromStdString(name));
}

}  // namespace

// Runs each time the Tools menu opens. It reads the tool list again if the stored text has
// changed, then replaces the items of the previous run with new ones.
void MainWindow::ExpandTools(QMenu* menu)
{
    // The user's tools follow the fixed commands, one item each.
    const std::string stored = ToolsString() + "\n" + UnconfirmedToolsString();
    // After each run the list of tools and the list of menu items are both empty or both filled.
    // When they differ, tools_ no longer matches the menu, and it is read again even if the text
    // is the same.
    if (toolsText_ != stored || toolActions_.empty() != tools_.empty()) {
        toolsText_ = stored;
        zorvui::ToolsFromString(ToolsString(), tools_);
        zorvui::MarkUnconfirmedTools(tools_, UnconfirmedToolsString());
        // A program's icon is the desktop theme's icon of its name.
        zorvui::RebuildToolIcons(tools_, [](const zorvui::ToolRec& t) { return !ToolIcon(t).isNull(); });
    }
    // The old items carry positions in the old list, so they are deleted rather than reused; an
    // item left over could start a different tool.
    for (QAction* a : toolActions_) {
        menu->removeAction(a);
        delete a;
    }
    toolActions_.clear();
    if (tools_.empty()) return;
    toolActions_.push_back(menu->addSeparator());
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        QAction* a = menu->addAction(QString::fromStdString(tools_[i].title));
        if (tools_[i].iconId != 0) a->setIcon(ToolIcon(tools_[i]));
        // The item keeps an index and not a pointer, because tools_ may be filled again. RunTool
        // checks the index before using it.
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
    // The tool starts in its initial directory when it names one.
    auto launch = [folder = tools_[index].directory](const std::string& command, const std::vector<std::string>& args) {
        return zorvui::LaunchProgram(command, args, folder);
    };
    // The flag is read before the launch because LaunchTool can change it when the user agrees. A
    // confirmation is stored only when the flag went from unset to set during this call, so an
    // already confirmed tool isn't stored again.
    const bool asked = !tools_[index].trusted;
    const std::string failure = zorvui::LaunchTool(tools_[index], std::string(), false, confirm, launch);
    if (asked && tools_[index].trusted) ConfirmTool(tools_[index]);
    if (!failure.empty()) ShowMessage(failure);
}

// Copies everything the command rules look at into one plain value. The rules then work on a
// consistent set and need no access to the core, so a rule that depends on something new needs a
// field filled here.
FrameState MainWindow::Snapshot() const
{
    FrameState s;
    s.videoConfig = core_.SourceModes().VideoConfiguration();
    s.sourceCount = app_.channels.SourceCount();
    s.cameraCount = app_.cameras.GetCameraCount();
    s.photometryMode = core_.photometryMode;
    const recording::AllSourcesControl& c = app_.control;
    s.armed = c.IsArmed();
    s.anyCameraStarted = c.IsAnyCameraStarted();
    // This flag holds for the camera configuration (1) only. The same question without that
    // condition is stored further down as allCamerasPrepared, so the two can differ.
    s.allCamerasStarted = c.AreAllCamerasStarted() && s.videoConfig == 1;
    s.anySourceRecording = c.IsAnySourceRecording();
    s.allSourcesRecording = c.AreAllSourcesRecording();
    s.experimentSelected = core_.Experiments().HasCurrentExperiment();
    s.experimentHasSessions = app_.experiments.CurrentExperimentHasSessions();
    // "A session mode" is one other than View Sessions As Recorded (0).
    s.sessionMode = app_.experiments.GetSessionMode() != 0;
    s.analyzeSessionData = app_.experiments.IsAnalyzeSessionDataMode();
    s.reviewMode = app_.experiments.IsReviewMode();
    s.experimentCameraCount = app_.experiments.GetCameraCount();
    for (std::size_t i = 0; i < s.experimentCameraCounters.size(); ++i)
        s.experimentCameraCounters[i] = app_.experiments.CameraCounters()[i];
    s.trackingMode = c.GetTrackingMode();
    s.monochromeCameras = app_.cameras.GetThirdMember() > 0;
    s.sourcesCreated = !app_.channels.NoSourceCreated();
    s.shrunk = shrunk_;
    const FrameRecordingControl& recording = core_.Recording();
    const recording::RecordingController& rc = recording.Controller();
    s.startKind = app_.engine.events.schedule.startKind;
    s.recordingAll = rc.IsRecordingAll();
    s.startDelayAll = rc.IsStartDelayAllRunning();
    s.objectAbsentFlag = c.objectAbsent;
    s.allObjectsAbsent = c.AreAllObjectsAbsent();
    s.allPaused = c.AreAllPaused();
    s.signalLost = c.clockLost || c.videoLost;
    s.experimentListBusy = app_.experiments.IsBusy();
    s.jobRunning = core_.Jobs().IsJobRunning();
    s.extracting = exportDialog_ && exportDialog_->IsExporting();
    s.filesPlayOrRecord = core_.SourceModes().FilesPlayOrRecord();
    s.equipmentBlocksArm = !EquipmentAllowsArm(core_.SourceModes().EquipmentFlags());
    s.remoteControl = recording.RemoteControl();
    s.allCamerasPrepared = c.AreAllCamerasStarted();
    s.allFilesOpen = app_.channels.AllFileSourcesOpen();
    // Begins with the delay for all sources and is joined in the loop by each source's own delay:
    // if only one source is waiting, startPending is still true.
    s.startPending = s.startDelayAll;
    s.rigCalibrating = core_.Calibration().IsRigCalibrationRunning();
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        FrameState::Source& src = s.sources[static_cast<std::size_t>(i)];
        SourceChannel* slot = app_.channels.Slot(i);
        src.engine = slot && slot->Engine();
        // An input kind of -1 marks a slot that isn't used. A source can be in use without having
        // an engine, so the two flags are kept apart.
        src.inUse = slot && slot->GetInputKind() != -1;
        src.photometry = slot && slot->IsPhotometrySource();
        src.startPending = rc.IsStartDelayRunning(i);
        s.startPending = s.startPending || src.startPending;
        if (src.engine) {
            ChannelEngine& e = *slot->Engine();
            src.prepared = e.Recording().IsRecorderPrepared();
            src.writing = e.Recording().IsRecorderWriting();
            src.paused = e.Recording().IsRecorderPaused();
            src.recordingAllowed = e.GetRecordingAllowedState() != 0;
            // The three file flags build on one another: recorded data and retracking can be true
            // only for an open file. filePlayState belongs to the whole frame, and the last file
            // source reached in the loop sets it.
            if (slot->GetInputKind() == kInputFile) {
                s.filePlayState = e.Files().GetFilePlayState();
                src.fileOpen = app_.channels.IsFileEnabled(i) && e.Files().IsFileOpen();
                src.recordedData = src.fileOpen && e.Files().HasRecordedFileData();
                src.retrack = src.fileOpen && e.Files().IsRetrackMode();
            }
        }
    }
    for (ZorvPane* pane : Panes()) s.openPanes.insert(pane->PaneId());
    return s;
}

// Works out the visibility, enabling, check mark and texts of one command from the cached
// snapshot. Ids missing from the command table are left to the base frame.
bool MainWindow::UpdateFrameCommand(int id, ZorvPane::CommandState& state)
{
    if (!FindCommandEntry(id)) return ZorvMainFrame::UpdateFrameCommand(id, state);
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    // An update asks for many commands in a row, and taking a snapshot for each would repeat the
    // same reading. One taken at 1000 ms serves up to 1050 ms, and the call at 1051 ms takes a new
    // one. Code that changes the state sets snapshotAt_ back to avoid that wait.
    if (clock.elapsed() - snapshotAt_ > 50) {
        snapshot_ = Snapshot();
        snapshotAt_ = clock.elapsed();
    }
    const FrameState& s = snapshot_;
    const CommandUi ui = UpdateCommand(id, s);
    const CommandEntry* entry = FindCommandEntry(id);
    state.visible = ui.visible;
    state.enabled = ui.enabled;
    // The base frame's check marks (themes, options) stay its own.
    ZorvPane::CommandState base;
    if (ZorvMainFrame::UpdateFrameCommand(id, base))
        state.checked = base.checked;
    else
        state.checked = ui.checked;
    if (QAction* a = FindCommand(id)) {
        // A relabelled view (photometry events, the behavioural video) gets
        // its own caption back once the relabel no longer applies.
        const QString caption = ui.text                                 ? QString::fromStdString(*ui.text)
                                : entry->menu == MenuGroup::kViewSource ? tr(MenuCaption(id, entry->text).c_str())
                                                                        : a->text();
        if (a->text() != caption) a->setText(caption);
        // The status tip is the second line of the prompt: "Open\nOpens a file" gives "Opens a
        // file". A prompt of one line gives an empty tip.
        const QString tip = ui.prompt ? QString::fromStdString(*ui.prompt).section(QLatin1Char('\n'), 1, 1) : QString();
        if ((ui.prompt || entry->menu == MenuGroup::kViewSource) && a->statusTip() != tip) a->setStatusTip(tip);
    }
    return true;
}

std::vector<zorvui::CommandCategory> MainWindow::CustomizeCategories()
{
    // The View menu is filtered first, so that the categories are built from its present entries
    // and not from those of an earlier mode.
    FilterViewMenu();
    std::vector<zorvui::CommandCategory> categories = ZorvMainFrame::CustomizeCategories();
    if (!core_.photometryMode) return categories;
    // In photometry mode a source's category loses its combination events,
    // and a photometry source's also its zone sequences and tracking.
    for (zorvui::CommandCategory& c : categories) {
        // The mnemonic mark is removed before comparing: "Source &3" becomes "Source 3", which
        // matches n = 3 and uses index 2 of the pane tables.
        const QString name = QString(c.name).remove(QLatin1Char('&'));
        for (int n = 1; n <= FrameCore::kSourceCount; ++n) {
            if (name != QStringLiteral("Source %1").arg(n)) continue;
            const auto i = static_cast<std::size_t>(n - 1);
            std::vector<int> drop{kCombinationEventPanes[i]};
            if (app_.channels.IsPhotometrySourceAt(n - 1)) {
                drop.push_back(kZoneSequencePanes[i]);
                drop.push_back(kTrackingPanes[i]);
            }
            c.commands.removeIf(
                [&drop](QAction* a) { return std::find(drop.begin(), drop.end(), a->data().toInt()) != drop.end(); });
        }
    }
    return categories;
}

// Opens or brings forward the pane a command stands for. The result tells whether the command was
// recognised and not whether a pane appeared: if the pane can't be made it is still true, and
// HandleFrameCommand looks no further.
bool MainWindow::PresentPaneCommand(int commandId)
{
    const std::optional<PresentationLine> line = PresentationFor(commandId, Snapshot());
    if (!line) return false;
    ZorvPane* pane = FindPane(line->paneId);
    if (!pane) {
        pane = MakePane(line->paneId);
        if (!pane) return true;
        AddPane(pane, zorvui::kDockRight, nullptr);
        // A video pane created here doesn't pass through RefreshVideoViews, so its view is
        // registered and attached on the spot; otherwise compositions wouldn't reach it.
        if (auto* video = qobject_cast<views::VideoPane*>(pane); video && video->View()) {
            registry_->SetView(video->Source(), video->View());
            video->View()->Attach();
        }
    }
    PresentPane(pane);
    // An empty code marks a presentation that isn't logged.
    if (*line->code) {
        app_.log.SetLocation(line->location, __LINE__, 0);
        app_.log.WriteCoded(line->code, "%s", line->logText.c_str());
        app_.captureLog.LogCoded(line->code, "%s", line->captureText.c_str());
    }
    return true;
}

// Offers the command to one handler after another, and the first that returns true ends the
// search. The order matters where id ranges meet: table and pane commands come before the modes,
// recording and fixed ids, and the base frame gets what remains.
bool MainWindow::HandleFrameCommand(int id)
{
    if (id == zorvui::kCmdTextBelowIcons) {
        // The frame's bars, then the editor panes' own toolbars.
        ZorvMainFrame::HandleFrameCommand(id);
        for (const SourcePaneIds* table : {&kScenePanes, &kZoneSequencePanes})
            for (int paneId : *table)
                if (ZorvPane* pane = FindPane(paneId)) pane->SetTextBelowIcons(TextBelowIcons());
        return true;
    }
    const CommandEntry* entry = FindCommandEntry(id);
    if (entry && !entry->available) return true;  // listed, its handler comes later
    if (PresentPaneCommand(id)) return true;
    if (const TrackingType mode = TrackingModeOfCommand(id); mode != TrackingType::kNone) {
        core_.SourceModes().OnTrackingCommand(mode);
        RefreshPane(kPaneGlobalConfig);  // its rows follow the tracking mode
        snapshotAt_ = -1000;             // the rules see the new mode at once
        UpdateCommands();
        return true;
    }
    if (core_.SourceModes().OnSourceCommand(id)) {
        snapshotAt_ = -1000;
        UpdateCommands();
        UpdateCombos();
        return true;
    }
    if (core_.Recording().HandleCommand(id)) {
        snapshotAt_ = -1000;  // the rules see the new recording state at once
        UpdateCommands();
        return true;
    }
    if (id == 33363) {
        ShowOverlayManager();
        return true;
    }
    // Duplicate All Settings from a camera or a file source.
    if (id >= 33223 && id <= 33230) {
        // The id's distance from the start of its range is the source index: 33223 gives 0 and
        // 33230 gives 7. The file sources below are counted in the same way from 33231.
        core_.SceneDesign().DuplicateSourceSettings(id - 33223);
        return true;
    }
    if (id >= 33231 && id <= 33238) {
        core_.SceneDesign().DuplicateFileSourceSettings(id - 33231);
        return true;
    }
    // All Windows and the per-source Arm commands are hidden and do nothing.
    if ((id >= 33049 && id <= 33056) || id == 33480 || id == 33481 || id == 33490) return true;
    switch (id) {
    // close only asks: closeEvent may still refuse while recordings are being stopped.
    case 57665: close(); return true;
    case kPaneWizard: WizardCommand(); return true;
    case 32773:
    case 33365: core_.SettingsFiles().SaveSettings(); return true;
    case 32774: core_.SettingsFiles().SaveSettingsAs(); return true;
    case 32775: core_.SettingsFiles().LoadSettings(); return true;
    case 32776: core_.SettingsFiles().RestoreFactorySettings(); return true;
    case 32973: OpenExtractor(); return true;
    case 32939: core_.Playback().OnFilePlayback(); return true;
    case 32940: core_.Playback().OnFilePause(); return true;
    case 32941: core_.Playback().OnFileStop(); return true;
    case 32897: ShrinkCommand(); return true;
    case zorvui::kCmdApplyLayout1:
    case zorvui::kCmdApplyLayout2: {
        const int which = id == zorvui::kCmdApplyLayout1 ? 0 : 1;
        if (!IsLayoutSaved(which)) {
            core_.LogBoth("C912", "Saved layout does not exist");
            ShowMessage("C912 Saved layout does not exist!");
            return true;
        }
        ApplyLayoutWithCaptureHeld(LayoutPath(which),
                                   "C913 Unable to load the requested layout! The default layout applied.");
        return true;
    }
    case zorvui::kCmdLoadLayoutFromFile: {
        if (!chooseFile) return true;
        const QString picked = chooseFile(false, tr("XML Layout Files (*.xml);;All Files (*)"));
        if (picked.isEmpty()) return true;
        std::filesystem::path path = picked.toStdString();
        // A name without an extension is completed, so "bench" becomes "bench.xml", while
        // "bench.dat" stays as it is. The existence test below uses the completed name.
        if (!path.has_extension()) path += ".xml";
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            // The program log has kept this line's misspelling.
            app_.log.SetLocation("mainfrm", __LINE__, 0);
            app_.log.WriteCoded("C912", "%s", "Saved layout does n ot exist");
            app_.captureLog.LogCoded("C912", "%s", "Saved layout does not exist");
            ShowMessage("C912 Saved layout does not exist!");
            return true;
        }
        // Tools that come with a picked file ask before they first run.
        SetToolsFromPickedFile(true);
        ApplyLayoutWithCaptureHeld(path, "C913 Unable to load the requested layout!");
        // The mark is taken back after loading, so tools from layouts loaded later in other ways
        // aren't treated as coming from a picked file.
        SetToolsFromPickedFile(false);
        return true;
    }
    case zorvui::kCmdResetLayout:
        // Capture stops before the panes go and starts again after the new views are attached, the
        // same order as in ApplyLayoutWithCaptureHeld.
        core_.SourceModes().StopCameraCapture();
        RemoveAllPanes();
        CreateDefaultLayout();
        RefreshVideoViews();
        core_.SourceModes().StartCameraCapture();
        return true;
    case 33016:
        for (int i = 0; i < FrameCore::kSourceCount; ++i) core_.Playback().CloseVideoFileOfSource(i);
        core_.Sessions().CloseInputEventFile();
        return true;
    case 32891: {
        const std::filesystem::path exe = zorvui::ProgramFile();
        const std::string path = ManualPath(exe.parent_path().string(), core_.photometryMode, kProgramTitle);
        QProcess opener;
        opener.start(QStringLiteral("xdg-open"), {QString::fromStdString(path)});
        // The fallback results fit the opener's own exit codes, where 4 means the action failed
        // and 3 that a needed program wasn't found. ManualOpenMessage thus reads one scale,
        // whether the opener finished, didn't finish within ten seconds or couldn't start.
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
                              QString::fromStdString(zorvui::ProgramFile().parent_path().string() + "/"), this);
            about.exec();
        }
        return true;
    default: return ZorvMainFrame::HandleFrameCommand(id);
    }
}

void MainWindow::ShowOverlayManager()
{
    HZN_Experiment* e = app_.experiments.CurrentExperiment();
    if (!e) return;
    // The dialog refers to the manager and browser, and the manager to the port. Declared in this
    // order they are destroyed in reverse, so none outlives what it uses.
    FrameOverlayPort port(core_, *this);
    OverlayManager manager(app_.experiments, app_.browsingExperiments, port);
    OverlayBrowser browser(app_.browsingExperiments);
    browser.Browse(app_.experiments.Root());
    OverlayManagerDialog dialog(manager, browser, e->name, this);
    // A set overlayManagerOpened takes the place of the modal loop and receives the dialog
    // directly. In every case the browsing list is cleared once the dialog is done.
    if (overlayManagerOpened)
        overlayManagerOpened(dialog);
    else if (messageBoxes_)
        dialog.exec();
    app_.browsingExperiments.ClearExperiments();
}

// Replaces the arrangement with one from a file. The failure is logged and shown, yet the steps
// after it still run, so the views are attached and capture starts again whether or not the file
// could be read.
void MainWindow::ApplyLayoutWithCaptureHeld(const std::filesystem::path& path, const char* failureBox)
{
    // No frame reaches the views while their panes are replaced.
    core_.SourceModes().StopCameraCapture();
    RemoveAllPanes();
    if (!LoadLayoutFile(path)) {  // the default layout stands in
        core_.LogBoth("C913", "Unable to load the requested layout! The default layout applied");
        ShowMessage(failureBox);
    }
    ApplyThemeAndTitleBars();
    RefreshVideoViews();
    update();
    core_.SourceModes().StartCameraCapture();
}

// Works as a toggle: an open wizard is closed without a question and the layout stays. Opening it
// discards the current arrangement, so it needs a yes first; without one nothing changes.
void MainWindow::WizardCommand()
{
    if (FindPane(kPaneWizard)) {
        ClosePane(kPaneWizard);
        core_.LogBoth("C164", "Wizard finished");
        return;
    }
    if (!askYesNo || !askYesNo("This will change current layout to the default wizard layout. Continue?")) return;
    // The wizard layout: the default arrangement with the wizard beside it.
    RemoveAllPanes();
    CreateDefaultLayout();
    AddNew(kPaneWizard, zorvui::kDockLeft);
    RefreshVideoViews();
    update();
    core_.LogBoth("C163", "Wizard opened");
}

// Photometry mode has its own base name, so the two modes don't overwrite each other's layouts:
// "prog" becomes "prog_photometry". It reads the program options because the constructor already
// needs the name.
std::string MainWindow::LayoutBaseName() const
{
    return app_.options.programName + (app_.options.photometryMode ? "_photometry" : "");
}

std::filesystem::path MainWindow::ShrunkLayoutPath() const
{
    // The spelling is part of the file name on disk. Changing it would make shrunk layouts saved
    // earlier impossible to find.
    return GuiLayoutPath().parent_path() / (LayoutBaseName() + "_Shrinked_gui.xml");
}

std::filesystem::path MainWindow::RestoredLayoutPath() const
{
    return GuiLayoutPath().parent_path() / (LayoutBaseName() + "_Restored_gui.xml");
}

void MainWindow::SetShrunkStatusPanes(bool shrunk)
{
    // The logo, frame-drop and frame-size panes make room in the shrunk presentation.
    for (int id : {50145, 50151, 50157})
        if (QWidget* pane = StatusPane(id)) pane->setVisible(!shrunk);
    FitStatusBar();
}

// Used when there is no shrunk layout to load. It closes the global panes and five panes per
// source, then gives the window its small size.
void MainWindow::ShrinkWithoutLayout()
{
    std::vector<int> closing{kPaneGlobalConfig, kPaneEventStatistics, kPaneGlobalCombo, kPaneMessages};
    for (std::size_t i = 0; i < kScenePanes.size(); ++i)
        for (const SourcePaneIds* table :
             {&kScenePanes, &kTrackingEventPanes, &kZoneSequencePanes, &kSourcePanes, &kTrackingPanes})
            closing.push_back((*table)[i]);
    for (int id : closing) ClosePane(id);
    // The docks' sizes without the closed panes, before the window shrinks to them.
    if (layout()) layout()->activate();
    const QRect g = geometry();
    // The bottom right corner stays in place. QRect's right and bottom are the last pixels inside,
    // hence the added 1: a window at 0,0 of 1920 by 1080 has right 1919 and bottom 1079, which
    // gives a new left of 1475 and a new top of 620.
    setGeometry(QRect(g.right() + 1 - 445, g.bottom() + 1 - 460, 445, 460));
}

// Switches between the normal and the shrunk presentation. Each direction first saves the layout
// it leaves and then loads the other one, so both keep their own arrangement, place and size.
void MainWindow::ShrinkCommand()
{
    std::error_code ec;
    if (!shrunk_) {
        SaveLayoutFile(RestoredLayoutPath());
        // The shrunk layout keeps the shrunk window's place and size.
        if (std::filesystem::exists(ShrunkLayoutPath(), ec) && LoadLayoutFile(ShrunkLayoutPath()))
            PlaceWindow();
        else
            ShrinkWithoutLayout();
        ApplyThemeAndTitleBars();
        core_.LogBoth("C165", "HZN Vorsk window size reduced by Shrink button");
        shrunk_ = true;
        SetShrunkStatusPanes(true);
        SetStatusText(50158, std::string());
        // The icon size is remembered before it is reduced, since the options hold the small size
        // from then on. Closing the program stores it too, so Expand can restore it in a later
        // run.
        largeIconsBeforeShrink_ = BarOptions().largeIcons;
        zorvui::CommandBarOptions small = BarOptions();
        small.largeIcons = false;
        SetBarOptions(small);
        RefreshVideoViews();
        update();
        // Saved at once, so a shrunk layout exists for the next Shrink even when this one was made
        // without a file.
        SaveLayoutFile(ShrunkLayoutPath());
        return;
    }
    // The layout file is written before anything is replaced; saving after loading the other
    // layout would store the wrong arrangement.
    SaveLayoutFile(ShrunkLayoutPath());
    if (std::filesystem::exists(RestoredLayoutPath(), ec) && LoadLayoutFile(RestoredLayoutPath())) {
        PlaceWindow();  // the window as it was before shrinking
    } else {
        RemoveAllPanes();
        CreateDefaultLayout();
    }
    ApplyThemeAndTitleBars();
    shrunk_ = false;
    zorvui::CommandBarOptions restored = BarOptions();
    restored.largeIcons = largeIconsBeforeShrink_;
    SetBarOptions(restored);
    SetShrunkStatusPanes(false);
    if (const HZN_Experiment* experiment = app_.experiments.CurrentExperiment()) {
        const int overlay = app_.experiments.GetCurrentOverlay();
        // The overlay number is checked against the list before use, so a negative or outdated one
        // leaves the message empty, as Shrink made it.
        if (overlay >= 0 && overlay < static_cast<int>(experiment->overlays.size()))
            SetStatusText(50158,
                          "Current Overlay: " + experiment->overlays[static_cast<std::size_t>(overlay)]->GetName());
    }
    core_.LogBoth("C166", "Capture window size restored by Expand button");
    RefreshVideoViews();
    update();
}

void MainWindow::ClosePane(int paneId)
{
    if (ZorvPane* pane = FindPane(paneId)) ZorvMainFrame::ClosePane(pane);
}

// Prepares the core and the window's place once, before the window is shown; later calls return at
// once. The saved frame state is read after Construct.
void MainWindow::Start()
{
    if (started_) return;
    started_ = true;
    core_.Construct();
    // The layout saved at the last exit is the shrunk one when the window
    // was shrunk then; Expand goes back to the icons of before.
    shrunk_ = core_.frameState.shrunk;
    largeIconsBeforeShrink_ = core_.frameState.largeIconsWhileShrunk;
    HookCompositor();
    LoadWindowPlacement(GuiLayoutPath());
    if (!StoredPlacement().loaded) {
        // First run: most of the desktop.
        const QScreen* s = QGuiApplication::primaryScreen();
        const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1280, 900);
        // On a desktop of 1920 by 1040 this gives 1728 by 936, placed 96 and 52 pixels in from the
        // corner. 800 by 600 is the minimum, so on a small screen the window can take more than
        // nine tenths.
        const QSize size(std::max(800, area.width() * 9 / 10), std::max(600, area.height() * 9 / 10));
        setGeometry(QRect(
            area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size));
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    ZorvMainFrame::showEvent(event);
    // Activation waits for the event loop, so it runs after the show event has been handled. Qt
    // sends a show event each time the window is shown, and the Activated test keeps later ones
    // from starting it again.
    if (started_ && !core_.Activated()) QTimer::singleShot(0, this, &MainWindow::Activate);
}

// Does the first activation in an order where each step needs the one before: the default layout
// depends on which sources are in use, the stored settings apply to existing panes, and the status
// panes must exist before they are given text.
void MainWindow::Activate()
{
    if (!started_) Start();
    if (core_.Activated()) return;
    std::error_code ec;
    // Read before the layout is built and reported after the settings are loaded, when
    // IsLayoutObsolete can tell about the file as well.
    const bool layoutExists = std::filesystem::exists(GuiLayoutPath(), ec);
    // The sources first, then the default arrangement of the sources in use
    // now; the layout file saved at the last exit gives the rest (bars, keys,
    // theme, title bars, tools and the panes' options) and, in Start, the
    // window placement.
    core_.FirstActivation();
    CreateDefaultLayout();
    LoadLayoutSettings(GuiLayoutPath());
    core_.ReportLayout(layoutExists, IsLayoutObsolete());
    FilterViewMenu();
    // In photometry mode with a source in use there is no tracking mode to
    // choose: the Tracker menu and its toolbar go.
    if (core_.photometryMode && app_.channels.EnabledSourceCount() > 0) {
        if (trackerMenu_) trackerMenu_->menuAction()->setVisible(false);
        if (QToolBar* bar = Toolbar(kToolbarTracker)) bar->hide();
    }
    ApplyThemeAndTitleBars();
    RefreshVideoViews();
    // SetStatusText and SetShrunkStatusPanes find nothing to change until the panes exist, and a
    // text set earlier would be lost.
    BuildStatusBar();
    // Missing photometry cameras are said where the dark views are looked at.
    if (const std::string& missing = core_.SourceModes().MissingCamerasNotice(); !missing.empty())
        SetStatusText(50158, missing);
    // A window shrunk at the last exit comes back shrunk.
    if (shrunk_) SetShrunkStatusPanes(true);
    UpdateCombos();
}

// Builds the row of panes from their descriptions, once; a filled map makes a second call return.
// Widths to aim for go into paneWants_, and FitStatusBar divides the real space by them.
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
    for (const StatusPaneSpec& desc :
         StatusPanes(core_.Views().FrameWidth(), core_.Views().FrameHeight(), FrameCore::kSourceCount)) {
        QWidget* widget = nullptr;
        switch (desc.kind) {
        case StatusPaneKind::kBitmap: {
            auto* bitmap = new StatusBitmapPane(this);
            // std::stoi throws for text that isn't a number, so the firstText of a bitmap pane
            // must hold one.
            bitmap->SetBitmap(std::stoi(desc.firstText));
            // The trigger-box lamp: open or not found.
            if (desc.id == 50146) bitmap->SetBitmap(boxOpen ? 415 : 416);
            bitmap->setToolTip(desc.id == 50146 ? tr("Trigger box") : tr("Clock"));
            widget = bitmap;
            break;
        }
        case StatusPaneKind::kProgress: {
            auto* bar = new RecordingProgressPane(this);
            bar->SetText(QString::fromStdString(desc.firstText));
            widget = bar;
            break;
        }
        case StatusPaneKind::kIndicator: widget = new QLabel(this); break;
        case StatusPaneKind::kText: {
            auto* pane = new StatusTextPane(this);
            if (desc.id == 50145) {
                QFont bold = pane->font();
                bold.setWeight(QFont::Bold);
                pane->setFont(bold);
                pane->SetTextColor(QColor(54, 95, 145));
            }
            pane->SetCentred(desc.id != 50149 && desc.id != 50158);
            if (desc.redWhenAlert) pane->SetBackColor(QColor(255, 0, 0));
            // A pane can reserve room for a text other than its first. When measureText is given
            // its width counts, so a later, longer value doesn't have to wait for a new layout.
            const QString measured = QString::fromStdString(desc.measureText.empty() ? desc.firstText
                                                                                     : desc.measureText);
            if (desc.id == 50149)
                paneWants_[desc.id] = 213;
            else if (desc.id != 50158)
                paneWants_[desc.id] = pane->MeasuredWidth(measured);
            else  // the free width is the message pane's, not the bar's empty stretch
                pane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            if (desc.id != 50158) pane->setFixedWidth(paneWants_[desc.id]);
            pane->SetText(QString::fromStdString(desc.firstText));
            widget = pane;
            break;
        }
        }
        widget->setObjectName(QStringLiteral("StatusPane_%1").arg(desc.id));
        // A stretch of 1 against 0 lets pane 50158 alone absorb the space the others leave.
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

// Divides the status bar among the visible panes. It collects the widths they want, subtracts
// widgets of fixed width and the gaps from the room, and lets FitPaneWidths share out the rest. It
// has to run again after a change of text, visibility or window width, and before the panes exist
// it does nothing.
void MainWindow::FitStatusBar()
{
    if (statusPanes_.empty()) return;
    // The row the panes sit in, and the room it has for them: its width less
    // the spacing between its shown widgets.
    QBoxLayout* row = nullptr;
    QWidget* first = statusPanes_.begin()->second;
    // The panes sit in a layout nested inside the status bar, so it is found by looking for the
    // one that contains the first pane. If none does, the width of the bar itself is used.
    for (QBoxLayout* l : statusBar()->findChildren<QBoxLayout*>())
        if (l->indexOf(first) >= 0) row = l;
    int room = statusBar()->width();
    int shown = 0;
    std::map<int, int> wanted;
    std::map<int, int> current;
    QWidget* message = StatusPane(50158);
    for (const auto& [id, widget] : statusPanes_) {
        // isVisibleTo tells whether the pane would show if the window did, so the result is right
        // even while the window is hidden; isVisible would be false for every pane then.
        if (!widget->isVisibleTo(this)) continue;
        current[id] = widget->width();
        if (auto want = paneWants_.find(id); want != paneWants_.end()) wanted[id] = want->second;
    }
    // An empty message asks for no width, which leaves more for the other panes.
    if (auto* pane = qobject_cast<StatusTextPane*>(message); pane && message->isVisibleTo(this))
        wanted[50158] = pane->Text().isEmpty() ? 0 : pane->MeasuredWidth(pane->Text());
    QWidget* progress = StatusPane(50150);
    if (progress && progress->isVisibleTo(this)) {
        std::map<int, int> sizes = current;
        for (const auto& [id, w] : wanted) sizes[id] = w;
        // The progress width follows from the sizes of the other panes, with wanted widths taking
        // precedence over current ones. The result is held between 0 and 400: 620 becomes 400 and
        // -30 becomes 0.
        wanted[50150] = std::max(0, std::min(ProgressPaneWidth(width(), sizes), 400));
    }
    if (row) {
        room = row->geometry().width() > 0 ? row->geometry().width() : room;
        for (int i = 0; i < row->count(); ++i) {
            QLayoutItem* item = row->itemAt(i);
            if (item->widget() == nullptr) {
                room -= item->isEmpty() ? item->sizeHint().width() : 0;  // the row's leading spacing
                continue;
            }
            // A hidden widget takes neither width nor a gap, so it is left out of both sums.
            if (item->widget()->isHidden()) continue;
            ++shown;
            // The indicator and the bitmaps keep their widths.
            bool fitted = false;
            // Panes with a wanted width aren't subtracted here, because FitPaneWidths shares the
            // remaining room among exactly those. Subtracting them as well would count them twice.
            for (const auto& [id, w] : wanted) fitted = fitted || StatusPane(id) == item->widget();
            if (!fitted) room -= item->widget()->width();
        }
        // There is one gap fewer than there are widgets: four shown with a spacing of 6 cost 18
        // pixels. With none shown, or a negative spacing, nothing is taken off.
        room -= std::max(0, shown - 1) * std::max(0, row->spacing());
    }
    const std::map<int, int> widths = FitPaneWidths(wanted, room);
    int used = 0;
    for (const auto& [id, w] : widths) {
        if (id == 50158) continue;
        StatusPane(id)->setFixedWidth(w);
        used += w;
        current[id] = w;
    }
    if (message && widths.count(50158)) {
        // The message pane takes the free width (its stretch) and at least
        // what the frame's width rule gives it, as long as that fits.
        const int rule = std::min(
            RecordingStatusWidth(width(), current, shrunk_, statusArmed_, app_.control.AreAllSourcesRecording()),
            width() / 2);
        // The rule's width is kept between the fitted width and what remains. With a fitted width
        // of 100, room 900 and 600 used, the limits are 100 and 300, so a rule of 500 gives 300
        // and a rule of 50 gives 100. The inner max keeps the upper limit from falling below the
        // lower one, which std::clamp requires.
        message->setMinimumWidth(std::clamp(rule, widths.at(50158), std::max(widths.at(50158), room - used)));
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    ZorvMainFrame::resizeEvent(event);
    FitStatusBar();
}

// The value is set before the pane is shown, so it doesn't appear with the figure of an earlier
// job.
void MainWindow::ShowProgress(int percent)
{
    SetRecordingProgress(percent);
    if (QWidget* bar = StatusPane(50150)) bar->show();
}

// Changes the value without showing a hidden pane. Percentages outside the range are limited, so
// 140 reads as 100 %.
void MainWindow::SetRecordingProgress(int percent)
{
    if (auto* bar = qobject_cast<RecordingProgressPane*>(StatusPane(50150))) {
        bar->SetPercent(std::clamp(percent, 0, 100));
        bar->SetShowProgress(true);
        bar->SetText(QStringLiteral("%1 %").arg(bar->GetPercent()));
        bar->update();
    }
}

void MainWindow::EndProgress()
{
    if (QWidget* bar = StatusPane(50150)) bar->hide();
}

void MainWindow::JobStarted()
{
    // The session mode decides what the job reads: it waits for the job.
    if (QComboBox* modes = Combo(33353)) modes->setEnabled(false);
}

void MainWindow::JobEnded()
{
    // The combo follows its rule again (files may play by now).
    snapshotAt_ = -1000;
    UpdateCombos();
}

// Gives a video pane its access to the core as functions. Compositor and engine are looked up at
// each call, because either may have been replaced or be absent, in which case the result is null.
// The captured pointers belong to this window, so the panes must not outlive it.
views::VideoSources MainWindow::VideoSourceLinks()
{
    AppContext* app = &app_;
    views::VideoSources links;
    links.compositor = [app] { return app->compositor.get(); };
    links.engine = [app](int source) -> ChannelEngine* {
        SourceChannel* slot = app->channels.Slot(source);
        return slot ? slot->Engine() : nullptr;
    };
    links.layerTransparencies = [app] {
        return views::LayerTransparencies{app->settingsRecords.trackTransparency,
                                          app->settingsRecords.contourTransparency};
    };
    FrameSceneDesign* scene = &core_.SceneDesign();
    FrameSceneHost* host = sceneHost_.get();
    links.editContext = [scene, host](int source) {
        host->ViewEditor(source);  // the view's editor tells the scene window of its edits
        return scene->EditContextOf(source);
    };
    links.editApplied = [scene](int source, const views::EditEffects& fx) { scene->OnEdit(source, fx); };
    links.sceneCommand = [scene](int source, int command, int zone, int shape) {
        scene->OnViewCommand(source, command, zone, shape);
    };
    // A negative zone stands for the arena, whose shapes are deleted by another function than
    // those of a zone.
    links.deleteShape = [scene](int source, int zone, int shape) {
        if (zone < 0)
            scene->DeleteArenaShape(source, shape);
        else
            scene->DeleteZoneShape(source, zone, shape);
    };
    return links;
}

views::PhotoGraphLinks MainWindow::PhotoGraphLinks()
{
    views::PhotoGraphLinks links;
    links.engine = [this](int source) -> ChannelEngine* {
        SourceChannel* slot = app_.channels.Slot(source);
        return slot ? slot->Engine() : nullptr;
    };
    links.context = &app_.engine;
    links.videoConfig = [this] { return core_.SourceModes().VideoConfiguration(); };
    links.showMessage = [this](const std::string& text) { ShowMessage(text); };
    links.recordedInputStates = [this](int frame) { return core_.Sessions().ReadInputEventStates(frame); };
    // Carries a change made in the graph back to the check box in the matching settings pane. A
    // source outside 0 to 7 or a closed pane is ignored.
    links.autoYChanged = [this](int source, bool raw, bool on) {
        if (source < 0 || source >= 8) return;
        auto* visual = dynamic_cast<PhotoVisualPane*>(FindPane(properties::kPhotoVisualPaneIds[source]));
        if (!visual || !visual->Window()) return;
        if (raw)
            visual->Window()->SetRawAutoYCheck(on);
        else
            visual->Window()->SetNormalisedAutoYCheck(on);
    };
    return links;
}

void MainWindow::ResetPhotometryGraphs(int source)
{
    views::PhotoGraphTable& graphs = *photoGraphs_;
    for (views::PhotoGraph* g : {graphs.RawOf(source), graphs.NormalisedOf(source)})
        if (g) g->ResetRanges();
}

void MainWindow::PreparePhotometryGraphs(int source, bool rebuild)
{
    views::PhotoGraphTable& graphs = *photoGraphs_;
    for (views::PhotoGraph* g : {graphs.RawOf(source), graphs.NormalisedOf(source)})
        if (g) g->PrepareForSession(rebuild);
}

void MainWindow::PhotometryUpdate(int source, int kind)
{
    SourceChannel* slot = app_.channels.Slot(source);
    if (slot && slot->Engine()) photoGraphs_->Dispatch(*slot->Engine(), source, kind);
}

// Creates the pane for an id without docking it; that is left to the caller, usually through
// AddPane. Ids that belong to a source are tried first, then single ids, then the kind in the
// pane's description. An id of no known kind gives null, so callers have to check.
ZorvPane* MainWindow::MakePane(int paneId)
{
    if (const std::optional<int> source = properties::TrackerPaneSource(paneId))
        return new properties::PropPaneTracker(paneId, *source, *trackerHost_, trackerHost_->Windows(),
                                               core_.photometryMode);
    if (const std::optional<int> source = properties::ScenePaneSource(paneId))
        return new properties::PropPaneScene(paneId, *source, *sceneHost_, sceneHost_->SceneWindows(),
                                             core_.photometryMode, app_.channels.IsPhotometrySourceAt(*source),
                                             TextBelowIcons());
    if (const std::optional<int> source = properties::SequencePaneSource(paneId))
        return new properties::PropPaneZoneSeq(paneId, *source, *sceneHost_, sceneHost_->SequenceWindows(),
                                               core_.photometryMode, TextBelowIcons());
    if (const std::optional<int> source = properties::EventsPaneSource(paneId))
        return new properties::PropPaneEvents(paneId, *source, *sceneHost_, sceneHost_->EventWindows(),
                                              core_.photometryMode, app_.channels.IsPhotometrySourceAt(*source),
                                              TextBelowIcons());
    // The source can be negative for this family, which is why the photometry question is asked
    // only from 0 upwards.
    if (const std::optional<int> source = properties::CombPaneSource(paneId))
        return new properties::PropPaneComb(
            paneId, *source, *sceneHost_, *combHost_, combHost_->Windows(), core_.photometryMode,
            *source >= 0 && app_.channels.IsPhotometrySourceAt(*source), TextBelowIcons());
    if (paneId == kPaneEventStatistics)
        return new properties::PropPaneEventStat(
            *combHost_, [this](properties::EventStatView* view) { combHost_->SetStatistics(view); });
    if (views::FindPhotoGraphPane(paneId)) return new views::PhotoGraphPane(paneId, PhotoGraphLinks(), photoGraphs_);
    if (properties::PhotoVisualPaneSource(paneId) >= 0) return new PhotoVisualPane(*this, paneId);
    const PaneDescription d = DescribePane(paneId);
    switch (d.kind) {
    case PaneKind::kMessages: {
        auto* pane = new zorvui::MessagesPane(true);
        pane->SetMessagePort([this](const QString& text) { ShowMessage(text.toStdString()); });
        return pane;
    }
    case PaneKind::kVideo: return new views::VideoPane(paneId, VideoSourceLinks());
    case PaneKind::kOther:
        if (paneId == kPaneGlobalConfig) return new GlobalConfigPane(*this);
        if (paneId == kPaneVideoEdit) return new PlayerPane(*this);
        if (paneId == kPaneExperiments) return new ExperimentsPane(*this);
        if (paneId == kPaneSessions) return new SessionsPane(*this);
        if (paneId == kPane3DView) {
            // The 3D view is given a function rather than the present mode, so it follows a later
            // change of the video configuration without being created again.
            const FrameSourceModes* modes = &core_.SourceModes();
            return new threed::GLPane(&core_.Reconstruction3D().Metr(), VisualizSettings3D(), [modes] {
                const int config = modes->VideoConfiguration();
                return config == kVideoConfigCameras ? threed::View3DModel::Mode::kCameras
                       : config == kVideoConfigFiles ? threed::View3DModel::Mode::kFiles
                                                     : threed::View3DModel::Mode::kOther;
            });
        }
        if (paneId == kPane3DProperties) return new properties::PropPaneRig(paneId, *rigHost_, rigHost_->Window());
        if (paneId == kPaneAnalysisParameters) return new AnalysisParametersPane(*this);
        if (paneId == kPaneSingleTrack || paneId == kPaneGroupTrack) return new TrackViewPane(*this, paneId);
        if (paneId == kPaneAnalysisChart) return new AnalysisChartPane(*this);
        if (paneId == kPaneReport) return new ReportPane(*this);
        if (paneId == kPaneBehaviourDefinitions || paneId == kPaneBehaviourOccurrences)
            return new BehaviourPane(*this, paneId);
        if (d.source >= 0 && kSourcePanes[static_cast<std::size_t>(d.source)] == paneId)
            return new SourcePane(*this, paneId, d.source);
        // A described pane without a class of its own still opens, as a placeholder with its
        // title.
        return new zorvui::PlaceholderPane(paneId, QString::fromStdString(d.title));
    default: return nullptr;
    }
}

ZorvPane* MainWindow::CreatePaneById(int paneId, int) { return MakePane(paneId); }

// Null while the 3D pane is closed; the functions below then do nothing.
threed::GLView* MainWindow::View3D() const
{
    auto* pane = dynamic_cast<threed::GLPane*>(FindPane(kPane3DView));
    return pane ? pane->View() : nullptr;
}

void MainWindow::Leave3DFrames()
{
    if (threed::GLView* view = View3D()) view->SetTrajectoryListsShown(false);
}

void MainWindow::Show3DFrame(int index)
{
    if (threed::GLView* view = View3D()) view->ShowFrame(index);
}

void MainWindow::Rebuild3DScene()
{
    if (threed::GLView* view = View3D()) view->RebuildScene();
}

void MainWindow::Redraw3D()
{
    if (threed::GLView* view = View3D()) {
        view->SetLivePointsShown(true);
        view->RebuildScene();
    }
}

// A pane that exists already is returned where it is, and direction and neighbour have no effect
// on it. Replaying a plan therefore doesn't produce a second copy.
ZorvPane* MainWindow::AddNew(int paneId, int direction, ZorvPane* neighbour)
{
    ZorvPane* existing = FindPane(paneId);
    if (existing) return existing;
    return AddPane(MakePane(paneId), direction, neighbour);
}

LayoutRequest MainWindow::DefaultLayoutRequest() const
{
    LayoutRequest r;
    r.videoConfig = core_.SourceModes().VideoConfiguration();
    r.photometryMode = core_.photometryMode;
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        // Which sources count depends on the configuration: with 1 the enabled cameras, with 2 the
        // enabled files, otherwise none. A source can be marked as photometry only if it is in
        // use.
        const auto k = static_cast<std::size_t>(i);
        r.inUse[k] = r.videoConfig == 1 ? app_.channels.IsCameraEnabled(i)
                                        : r.videoConfig == 2 && app_.channels.IsFileEnabled(i);
        r.photometrySource[k] = r.inUse[k] && app_.channels.IsPhotometrySourceAt(i);
    }
    return r;
}

// Carries out a layout plan in two stages: first the panes are created, placed and tabbed in the
// plan's order, then their sizes are shared out. A step can refer to a pane beside it or to tab
// with only if that pane exists by then, so the order of the steps matters.
void MainWindow::PlayLayout(const std::vector<LayoutStep>& plan)
{
    std::vector<ZorvPane*> front;
    for (const LayoutStep& step : plan) {
        ZorvPane* pane = AddNew(step.paneId, step.direction, step.besidePane ? FindPane(step.besidePane) : nullptr);
        if (!pane) continue;
        if (step.tabWith) AttachPane(pane, FindPane(step.tabWith));
        if (step.front) front.push_back(pane);
    }
    // Raised after all steps, because a pane tabbed later could otherwise cover one that should be
    // in front.
    for (ZorvPane* pane : front) pane->raise();
    // The videos take the room the experiment group and the settings leave;
    // the messages a strip at the bottom.
    QList<QDockWidget*> columns;
    QList<int> widths;
    if (ZorvPane* experiments = FindPane(kPaneExperiments)) {
        columns << experiments;
        widths << 240;
    }
    // The number of videos is needed before the widths: two videos get 380 each, while four would
    // get 190 and are lifted to the minimum of 240.
    int videos = 0;
    for (const LayoutStep& step : plan) videos += DescribePane(step.paneId).kind == PaneKind::kVideo ? 1 : 0;
    // Only the first source pane of the plan counts as a column. The index is held at 0 or above
    // because the table is read before the source number itself is tested.
    ZorvPane* settings = nullptr;
    for (const LayoutStep& step : plan) {
        const PaneDescription d = DescribePane(step.paneId);
        ZorvPane* pane = FindPane(step.paneId);
        if (!pane) continue;
        if (d.kind == PaneKind::kVideo) {
            columns << pane;
            widths << std::max(240, 760 / std::max(1, videos));
        } else if (!settings && step.paneId == kSourcePanes[static_cast<std::size_t>(std::max(0, d.source))] &&
                   d.source >= 0) {
            settings = pane;
        }
    }
    if (settings) {
        columns << settings;
        widths << 300;
    }
    // Sizes given to resizeDocks are relative to one another, so a single column has nothing to
    // share.
    if (columns.size() > 1) resizeDocks(columns, widths, Qt::Horizontal);
    // Below a video its player or graphs take their shares of its height.
    for (const LayoutColumn& column : LayoutColumns(plan)) {
        QList<QDockWidget*> docks;
        QList<int> weights;
        for (std::size_t k = 0; k < column.panes.size(); ++k)
            if (ZorvPane* pane = FindPane(column.panes[k])) {
                docks << pane;
                weights << column.weights[k];
            }
        if (docks.size() > 1) resizeDocks(docks, weights, Qt::Vertical);
    }
    if (ZorvPane* statistics = FindPane(kPaneEventStatistics); settings && statistics)
        resizeDocks({settings, statistics}, {1, 1}, Qt::Vertical);
    if (ZorvPane* messages = FindPane(kPaneMessages)) resizeDocks({messages}, {180}, Qt::Vertical);
}

void MainWindow::CreateDefaultLayout() { PlayLayout(DefaultLayoutPlan(DefaultLayoutRequest())); }

// The hook runs on the render thread and captures the registry alone. A new compositor starts
// without it, so it has to be set again, which RefreshVideoViews does.
void MainWindow::HookCompositor()
{
    // The render thread's compositions reach the views through the registry
    // (a resolution change brings a new compositor).
    if (!app_.compositor) return;
    views::VideoViewRegistry* registry = registry_;
    app_.compositor->SetPresentHook([registry](int view) { registry->Present(view); });
}

void MainWindow::SetStatusText(int paneId, const std::string& text)
{
    auto* pane = qobject_cast<StatusTextPane*>(StatusPane(paneId));
    if (!pane) return;
    pane->SetText(QString::fromStdString(text));
    // The three excluded panes get their widths elsewhere: 50158 takes the free space, 50149 keeps
    // its fixed 213 and 50150 is calculated in FitStatusBar. For the others the wanted width
    // follows the new text.
    if (paneId != 50158 && paneId != 50149 && paneId != 50150) paneWants_[paneId] = pane->MeasuredWidth(pane->Text());
    FitStatusBar();
}

// Returns the chosen path, or an empty string when the user cancels or no dialog may be shown. A
// set chooseSettingsFile answers first, even with message boxes turned off.
std::string MainWindow::ChooseFile(bool save, const std::string& filter, const std::string& proposed)
{
    if (chooseSettingsFile) return chooseSettingsFile(save, filter, proposed);
    if (!messageBoxes_) return {};
    QFileDialog dialog(this, QString(), QString::fromStdString(proposed), QString::fromStdString(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The settings commands ask about an existing file themselves.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // A folder is where the dialog starts; a file is also the name offered.
    std::error_code ec;
    if (!proposed.empty() && std::filesystem::is_directory(proposed, ec))
        dialog.setDirectory(QString::fromStdString(proposed));
    else if (!proposed.empty())
        dialog.selectFile(QString::fromStdString(proposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

void MainWindow::ForgetEditSelections()
{
    for (int source = FrameCore::kSourceCount - 1; source >= 0; --source)
        if (auto* video = qobject_cast<views::VideoPane*>(FindPane(kVideoPanes[static_cast<std::size_t>(source)])))
            if (video->View()) video->View()->ForgetEditSelection();
}

// ---- Recording ports ------------------------------------------------------------------------

namespace {

// A set answer function takes the dialog's place and decides the result. Otherwise the dialog
// opens only if modal dialogs are allowed; if not, the result is false, as after Cancel.
bool RunDialog(const std::function<bool(QDialog&)>& answer, bool modal, QDialog& dialog)
{
    if (answer) return answer(dialog);
    return modal && dialog.exec() == QDialog::Accepted;
}

}  // namespace

std::optional<std::string> MainWindow::AskRecordingFileName(const std::filesystem::path& folder,
                                                            const std::string& proposed, bool aviMode)
{
    FileNameForm form(folder, proposed, aviMode);
    FileNameDialog dialog(form, this);
    // Closing the dialog with OK isn't enough: the form must also have accepted the name.
    // Otherwise the caller gets nullopt and no name.
    if (!RunDialog(runRecordingDialog, messageBoxes_, dialog) || !form.accepted) return std::nullopt;
    return form.name;
}

bool MainWindow::AskSessionValues(SessionValuesForm& form)
{
    SessionValuesDialog dialog(form, this);
    return RunDialog(runRecordingDialog, messageBoxes_, dialog);
}

bool MainWindow::EditStartStopConditions(StartStopForm& form)
{
    StartStopDialog dialog(form, this);
    return RunDialog(runRecordingDialog, messageBoxes_, dialog);
}

bool MainWindow::EditExternalEquipment(EquipmentForm& form)
{
    EquipmentDialog dialog(form, this);
    return RunDialog(runRecordingDialog, messageBoxes_, dialog);
}

// Keeps one timer per id and creates it at first use, so the connection is made once and later
// starts only set the period. The timer repeats until KillFrameTimer stops it.
void MainWindow::StartFrameTimer(int id, int milliseconds)
{
    QPointer<QTimer>& timer = frameTimers_[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] {
            core_.OnTimer(id);
            snapshotAt_ = -1000;
        });
    }
    // A new countdown starts from a full period.
    timer->start(milliseconds);
}

// The timer is stopped but kept, so the next start with this id uses it again. An unknown id is
// ignored.
void MainWindow::KillFrameTimer(int id)
{
    const auto it = frameTimers_.find(id);
    if (it != frameTimers_.end() && it->second) it->second->stop();
}

bool MainWindow::IsFrameTimerRunning(int id) const
{
    const auto it = frameTimers_.find(id);
    return it != frameTimers_.end() && it->second && it->second->isActive();
}

void MainWindow::SetRecordingPanes(const recording::RecordingPanes& panes)
{
    // The queue gauge goes with a recording, the progress pane too unless the bar is compact.
    if (QWidget* mqu = StatusPane(50159)) mqu->setVisible(panes.recording);
    if (QWidget* progress = StatusPane(50150)) progress->setVisible(panes.progress);
    FitStatusBar();
}

void MainWindow::UpdateRecordingStatusWidth(bool armed)
{
    statusArmed_ = armed;
    FitStatusBar();
}

// Registers and attaches the view of every open video pane, which is needed after any replacement
// of panes. Once closing_ is set the compositor hook isn't put back, since closeEvent has removed
// it for good.
void MainWindow::RefreshVideoViews()
{
    if (!closing_) HookCompositor();
    for (ZorvPane* pane : Panes()) {
        auto* video = qobject_cast<views::VideoPane*>(pane);
        if (!video || !video->View()) continue;
        registry_->SetView(video->Source(), video->View());
        video->View()->Attach();
    }
}

void MainWindow::ShowMessage(const std::string& text) { ShowCaptionedMessage(text, kProgramTitle); }

// The text is logged in every case and shown only if message boxes are allowed, so an unattended
// run still leaves a trace. Passing it through "%s" keeps a percent sign in the text from being
// read as a format.
void MainWindow::ShowCaptionedMessage(const std::string& text, const std::string& caption)
{
    app_.log.SetLocation("mainfrm", __LINE__, 0);
    app_.log.Write("%s", text.c_str());
    if (messageBoxes_) QMessageBox::warning(this, QString::fromStdString(caption), QString::fromStdString(text));
}

// A modal dialog runs its own event loop inside the code that opened it, so the window isn't
// closed beneath it. Each round ends one dialog and tries again after 50 ms: with two nested
// dialogs the third round reaches close.
void MainWindow::RequestClose()
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // Once its loop has returned (and any modal beneath it has ended too).
        QTimer::singleShot(50, this, &MainWindow::RequestClose);
        return;
    }
    close();
}

// The close is queued and happens after the caller has returned, so core code can ask for it
// without being torn down in the middle of its own call.
void MainWindow::CloseWindow()
{
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

// Uses the screen the window is on, or else the primary one. The size excludes areas such as
// taskbars, and without a screen it is 0.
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
    // The rate is rounded to a whole number, so 59.94 Hz gives 60. Without a screen the result is
    // 0, which a caller must not divide by.
    return s ? static_cast<int>(std::lround(s->refreshRate())) : 0;
}

// A close can take two passes. While the core still stops recordings the event is ignored and the
// window stays; a later close that OnClose permits saves the state and takes everything down.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!core_.OnClose()) {
        // Recordings are being stopped; the close completes when they report back.
        statusBar()->showMessage(tr("Stopping the recordings before closing..."));
        event->ignore();
        return;
    }
    // Qt can deliver a further close event to the same window, and the flag keeps saving and
    // teardown from running again with the panes already gone.
    if (!closing_) {
        closing_ = true;
        if (app_.compositor) app_.compositor->SetPresentHook({});
        // The shrunk state goes into frameState before it is saved, because Start reads it back
        // from there. The panes are saved and removed next, while the core they refer to is still
        // up, and Teardown comes last.
        core_.frameState.shrunk = shrunk_;
        core_.frameState.largeIconsWhileShrunk = largeIconsBeforeShrink_;
        core_.SaveFrameState();
        SaveAndRemovePanes();
        core_.Teardown();
    }
    event->accept();
}

}  // namespace brennot::frame
