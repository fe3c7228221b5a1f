/*
 * Builds a text map of what can be clicked on screen and writes it to a file whenever SIGUSR1
 * arrives. The signal handler only puts a byte in a pipe; a socket notifier wakes the event loop,
 * which empties the pipe, walks the top-level widgets and replaces the file. One collector gathers
 * the entries window by window, so the order of its calls is the order of the lines.
 * InstallScreenMap has to run on a live application, since both the walk and the notifier belong
 * to Qt.
 */
#include "app/frame/ui/ScreenMap.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "properties/ui/PropGridWidget.h"

namespace brennot::frame {
namespace {

// Read end first, write end second. It sits at file scope because a signal handler gets no context
// argument; -1 means the pipe is not made yet.
int g_mapPipe[2] = {-1, -1};

// Does nothing but async-signal-safe work. Walking widgets allocates memory and could interrupt an
// allocation already under way, so that waits for the event loop.
void MapSignal(int)
{
    // The signal can land between a failed call and the code that reads its errno, so the value is
    // put back.
    const int saved = errno;
    const char byte = 'm';
    // The result can be ignored: if the non-blocking pipe is full, bytes are already waiting and
    // the notifier will fire anyway.
    [[maybe_unused]] const ssize_t n = ::write(g_mapPipe[1], &byte, 1);
    errno = saved;
}

// Popup and Window set top_ before anything is added; Add clips against it and drops every entry
// while it is null.
class Collector {
public:
    std::vector<ScreenMapEntry> entries;

    /// What lies outside the window being mapped is not shown: the main
    /// window keeps the panes behind a tab out there.
    void Add(const char* kind, std::string name, const QWidget* widget, const QRect& local, bool enabled)
    {
        // A thing without a name, such as a button with only an icon, gets no line.
        if (name.empty() || top_ == nullptr) return;
        // Both rectangles are in screen coordinates here. With a window at x 100 and 800 wide, a
        // widget at x 850 and 100 wide is cut to a width of 50.
        const QRect shown = QRect(widget->mapToGlobal(local.topLeft()), local.size())
                                .intersected(QRect(top_->mapToGlobal(QPoint(0, 0)), top_->size()));
        if (shown.isEmpty()) return;
        // Tabs part the fields and line breaks part the entries in the file, so a name may hold
        // neither.
        for (char& c : name)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        entries.push_back({kind, std::move(name), shown.x(), shown.y(), shown.width(), shown.height(), enabled});
    }

    void Popup(QWidget* popup)
    {
        top_ = popup;
        if (auto* menu = qobject_cast<QMenu*>(popup)) {
            for (QAction* a : menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    Add("item", ShownCaption(a->text()), menu, menu->actionGeometry(a), a->isEnabled());
            return;
        }
        // A combo box's list and the like: the rows of its views.
        for (QAbstractItemView* view : popup->findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || view->model() == nullptr) continue;
            // A list view may show a model column other than the first, and the name has to come
            // from the one shown.
            const auto* list = qobject_cast<QListView*>(view);
            const int column = list ? list->modelColumn() : 0;
            const QRect shown = view->viewport()->rect();
            // Runs over the direct rows of the view's root only. Rows scrolled out of sight have
            // an empty intersection with the viewport, which Add drops.
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
                const QModelIndex index = view->model()->index(r, column, view->rootIndex());
                Add("item", index.data().toString().toStdString(), view->viewport(),
                    view->visualRect(index).intersected(shown), (index.flags() & Qt::ItemIsEnabled) != 0);
            }
        }
    }

    void Window(QWidget* top)
    {
        top_ = top;
        const bool modal = top == QApplication::activeModalWidget();
        Add(modal ? "modal" : "window", top->windowTitle().toStdString(), top, top->rect(), top->isEnabled());
        if (auto* main = qobject_cast<QMainWindow*>(top); main && main->menuWidget() == main->menuBar()) {
            QMenuBar* bar = main->menuBar();
            for (QAction* a : bar->actions())
                if (a->isVisible() && !a->isSeparator())
                    Add("menu", ShownCaption(a->text()), bar, bar->actionGeometry(a), a->isEnabled());
        }
        // findChildren also descends into child dialogs and floating panes. Those are top-level
        // windows with their own turn, so without this test their contents would be listed twice.
        const auto own = [top](const QWidget* w) { return w->window() == top && w->isVisible(); };
        // A floating pane is itself the top-level widget, and findChildren does not return the
        // object it is called on.
        if (auto* dock = qobject_cast<QDockWidget*>(top))
            Add("pane", dock->windowTitle().toStdString(), dock, dock->rect(), dock->isEnabled());
        for (QDockWidget* dock : top->findChildren<QDockWidget*>())
            if (own(dock)) Add("pane", dock->windowTitle().toStdString(), dock, dock->rect(), dock->isEnabled());
        for (QTabBar* bar : top->findChildren<QTabBar*>()) {
            if (!own(bar)) continue;
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i))
                    Add("tab", ShownCaption(bar->tabText(i)), bar, bar->tabRect(i).intersected(bar->rect()),
                        bar->isEnabled() && bar->isTabEnabled(i));
        }
        for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
            if (!own(button)) continue;
            if (auto* tool = qobject_cast<QToolButton*>(button)) {
                // The command's text wins over the button's own, which may differ from it.
                const QString caption = tool->defaultAction() ? tool->defaultAction()->text() : tool->text();
                Add("tool", ShownCaption(caption), tool, tool->rect(), tool->isEnabled());
            } else {
                Add("button", ShownCaption(button->text()), button, button->rect(), button->isEnabled());
            }
        }
        for (QComboBox* combo : top->findChildren<QComboBox*>())
            if (own(combo)) Add("combo", combo->currentText().toStdString(), combo, combo->rect(), combo->isEnabled());
        for (properties::PropGridWidget* grid : top->findChildren<properties::PropGridWidget*>())
            if (own(grid)) Grid(*grid, top);
    }

private:
    const QWidget* top_ = nullptr;

    void Grid(const properties::PropGridWidget& grid, const QWidget* top)
    {
        // The nearest dock above the grid names the pane; a grid outside any dock takes the
        // window's title.
        std::string pane = top->windowTitle().toStdString();
        for (const QWidget* w = &grid; w != nullptr && w != top; w = w->parentWidget())
            if (auto* dock = qobject_cast<const QDockWidget*>(w)) {
                pane = dock->windowTitle().toStdString();
                break;
            }
        for (const auto& item : grid.Grid().TopItems()) Row(grid, pane, *item);
    }

    void Row(const properties::PropGridWidget& grid, const std::string& pane, const properties::PropItem& item)
    {
        const QWidget* viewport = grid.Tree()->viewport();
        const QRect shown = viewport->rect();
        const QRect caption = grid.CaptionRect(item.Id());
        const QRect value = grid.ValueRect(item.Id());
        if (!item.IsHidden() && caption.isValid() && !caption.isEmpty()) {
            const std::string name = pane + " > " + item.Caption();
            const bool editable = !item.IsReadOnly();
            Add("row", name, viewport, caption.united(value).intersected(shown),
                editable || item.Kind() == properties::PropKind::kCategory);
            if (item.Kind() == properties::PropKind::kThreeButton) {
                // PropRect is given an exclusive right and bottom edge, whereas QRect::right() is
                // one less. For left 100 and width 50 this passes 150, not 149.
                const properties::PropRect cell{value.left(), value.top(), value.left() + value.width(),
                                                value.top() + value.height()};
                const auto rects = item.ButtonRects(cell);
                for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
                    const properties::PropRect& r = rects[static_cast<std::size_t>(i)];
                    // Buttons are numbered from 1, the rectangles from 0. A button without text
                    // goes by its tooltip.
                    const std::string& text = item.ButtonText(i + 1);
                    Add("rowbutton", name + " > " + (text.empty() ? item.ButtonTooltip(i + 1) : text), viewport,
                        QRect(r.left, r.top, r.Width(), r.Height()).intersected(shown),
                        editable && item.IsButtonEnabled(i + 1));
                }
            }
        }
        // Children are visited even when this row is hidden or has no rectangle; each decides for
        // itself whether it gets a line.
        for (const auto& child : item.Children()) Row(grid, pane, *child);
    }
};

}  // namespace

std::string ShownCaption(const QString& caption)
{
    QString shown = caption.section(QLatin1Char('\t'), 0, 0);
    QString out;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Skips the mark and takes the next character as it is, so "&&" gives one "&". A lone "&"
        // at the very end stays.
        if (shown[i] == QLatin1Char('&') && i + 1 < shown.size()) ++i;
        out += shown[i];
    }
    return out.toStdString();
}

std::vector<ScreenMapEntry> CollectScreenMap()
{
    std::vector<QWidget*> popups, others;
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The modal window is left out here because it gets its own place between the popups and
        // the others.
        if (!top->isVisible() || top == modal) continue;
        const Qt::WindowType type = top->windowType();
        if (type == Qt::Popup)
            popups.push_back(top);
        else if (type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SplashScreen)
            others.push_back(top);
    }
    Collector c;
    for (QWidget* popup : popups) c.Popup(popup);
    if (modal && modal->isVisible()) c.Window(modal);
    for (QWidget* top : others) c.Window(top);
    return std::move(c.entries);
}

std::string ScreenMapText(const std::vector<ScreenMapEntry>& entries)
{
    std::string text;
    // Five tabs, four ints of at most 11 characters and the closing zero come to 50 bytes.
    char numbers[64];
    for (const ScreenMapEntry& e : entries) {
        std::snprintf(numbers, sizeof numbers, "\t%d\t%d\t%d\t%d\t", e.x, e.y, e.width, e.height);
        text += e.kind + '\t' + e.name + numbers + (e.enabled ? "enabled\n" : "disabled\n");
    }
    return text;
}

void InstallScreenMap(QWidget& owner, const std::filesystem::path& file)
{
    // The pipe and the handler are made once per process; a later call reuses them.
    if (g_mapPipe[0] < 0) {
        // Non-blocking serves both ends: the handler must not wait on a full pipe, and the
        // draining loop must end on an empty one. Close-on-exec keeps the pipe out of started
        // programs.
        if (::pipe2(g_mapPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            std::fprintf(stderr, "brennot: no screen map (%s)\n", std::strerror(errno));
            return;
        }
        struct sigaction sa {};
        sa.sa_handler = MapSignal;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGUSR1, &sa, nullptr);
    }
    // Holds its own copy of the path, since it runs long after the call has returned. QSaveFile
    // puts the new content in place only at commit, so a failure before that leaves the former
    // map.
    const auto write = [file] {
        const std::string text = ScreenMapText(CollectScreenMap());
        QSaveFile out(QString::fromStdString(file.string()));
        if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
            !out.commit())
            std::fprintf(stderr, "brennot: cannot write the screen map %s: %s\n", file.c_str(),
                         out.errorString().toLocal8Bit().constData());
    };
    auto* notifier = new QSocketNotifier(g_mapPipe[0], QSocketNotifier::Read, &owner);
    QObject::connect(notifier, &QSocketNotifier::activated, &owner, [write] {
        char drain[64];
        // Several signals may have queued up and are answered by one map. Draining comes before
        // the writing, so a signal that arrives during the walk leaves a new byte and brings
        // another map.
        while (::read(g_mapPipe[0], drain, sizeof drain) > 0) {}
        write();
    });
    // The first map says that the signal is taken from now on.
    write();
}

}  // namespace brennot::frame
