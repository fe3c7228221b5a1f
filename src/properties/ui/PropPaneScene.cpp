/*
 * Hosts the property grids of a source's scene, zone sequences and tracking events in docking
 * panes with command toolbars. The shared base builds toolbar and widget, and turns commands and
 * the Delete key into calls of StateOf, Run and DeleteKey, which each derived pane passes on to
 * its own window. That window exists only once CreateClientWindow has run, so the forwarding
 * methods test for it. An empty tooltip in a command's state means that the command belongs to
 * another pane, and the base then declines it.
 */
#include "properties/ui/PropPaneScene.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include "properties/PropWndComb.h"

namespace brennot::properties {

namespace {

/// The 24 x 24 picture of a scene, sequence, event or combination command,
/// drawn as shapes.
QIcon SceneCommandIcon(int command)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 60, 140), fill(120, 170, 240);
    p.setPen(QPen(ink, 1.6));
    // Draws with the painter's current pen, so the text takes the colour set before the call.
    const auto letter = [&](const QString& text) {
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(12);
        p.setFont(font);
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, text);
    };
    // The circles span x 2 to 15 and 9 to 22, so they overlap between 9 and 15. Operation 2 takes
    // the default branch: the union less the intersection, which fills both outer parts and leaves
    // the middle empty. The outlines come after the fill, so both circles stay visible whole
    // whatever is kept.
    const auto pair = [&](int op) {
        // Two overlapping circles, the part the operation keeps filled.
        QPainterPath a, b;
        a.addEllipse(QRectF(2, 5, 13, 13));
        b.addEllipse(QRectF(9, 5, 13, 13));
        QPainterPath kept;
        switch (op) {
        case 3: kept = a.united(b); break;
        case 1: kept = a.intersected(b); break;
        case 0: kept = a.subtracted(b); break;
        default: kept = a.united(b).subtracted(a.intersected(b)); break;
        }
        p.fillPath(kept, fill);
        p.drawPath(a);
        p.drawPath(b);
    };
    switch (command) {
    case kCmdAddArena:
        p.drawRoundedRect(QRectF(2, 2, 20, 20), 4, 4);
        letter(QStringLiteral("A"));
        break;
    case kCmdAddStaticZone:
        p.setBrush(fill);
        p.drawRect(QRectF(3, 3, 18, 18));
        letter(QStringLiteral("+"));
        break;
    case kCmdAddDynamicZone:
        p.setBrush(fill);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        letter(QStringLiteral("D"));
        break;
    case kCmdDeleteScene:
    case kCmdDeleteSequence:
    case kCmdDeleteSequenceStep:
    case kCmdDeleteEvent:
    case kCmdDeleteComb:
    case kCmdDeleteGlobalComb:
        // All the delete commands share one red cross; the wider pen replaces the blue one for it.
        p.setPen(QPen(QColor(190, 30, 30), 2.5));
        p.drawLine(6, 6, 18, 18);
        p.drawLine(18, 6, 6, 18);
        break;
    case kCmdDrawCircle: p.drawEllipse(QRectF(3, 3, 18, 18)); break;
    case kCmdDrawEllipse: p.drawEllipse(QRectF(2, 6, 20, 12)); break;
    case kCmdDrawRectangle: p.drawRect(QRectF(3, 5, 18, 14)); break;
    case kCmdDrawPolygon: {
        const QPointF points[] = {{4, 18}, {8, 4}, {20, 8}, {17, 20}};
        p.drawPolygon(points, 4);
        break;
    }
    case kCmdUnion: pair(3); break;
    case kCmdIntersect: pair(1); break;
    case kCmdSubtract: pair(0); break;
    case kCmdXor: pair(2); break;
    case kCmdAddSequence: letter(QStringLiteral("S+")); break;
    case kCmdAddSequenceStep: letter(QStringLiteral("Z+")); break;
    case kCmdAddEvent: letter(QStringLiteral("E+")); break;
    case kCmdAddComb:
    case kCmdAddGlobalComb: letter(QStringLiteral("C+")); break;
    // A command without a picture gets a fully transparent icon.
    default: break;
    }
    return QIcon(pixmap);
}

/// "\nTooltip\nCaption" -> its two parts.
void SplitCommandText(const std::string& text, QString& tooltip, QString& caption)
{
    // The leading line break makes the first part empty: "\nAdd zone\nZone" splits into "", "Add
    // zone" and "Zone". With "\nAdd zone" alone the caption repeats the tooltip, and a text
    // without a line break leaves both empty.
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char('\n'));
    tooltip = parts.size() > 1 ? parts[1] : QString();
    caption = parts.size() > 2 ? parts[2] : tooltip;
}

}  // namespace

// ---- The shared pane ---------------------------------------------------------------------

ScenePaneBase::ScenePaneBase(int paneId, int source, SceneHost& host, bool textBelowIcons)
    : ZorvPane(paneId), source_(source), host_(host), textBelowIcons_(textBelowIcons)
{
}

// The widget is not deleted here but in the derived destructors: their window_ owns the grid that
// the widget refers to, and it is already gone when this destructor runs. A new derived pane must
// do the same.
ScenePaneBase::~ScenePaneBase() = default;

QWidget* ScenePaneBase::MakeClient(QWidget* parent, PropGridModel& grid, const int* commands, int count)
{
    // A pane without a toolbar still gets its widget. The texts come from the virtual
    // CommandTextOf, so a derived pane can supply its own.
    if (QToolBar* bar = Toolbar()) {
        bar->setIconSize(QSize(24, 24));
        for (int i = 0; i < count; ++i) {
            QString tooltip, caption;
            SplitCommandText(CommandTextOf(commands[i]), tooltip, caption);
            QAction* a = AddToolbarCommand(commands[i], caption);
            a->setToolTip(tooltip);
            a->setIcon(SceneCommandIcon(commands[i]));
        }
        SetTextBelowIcons(textBelowIcons_);
    }
    widget_ = new PropGridWidget(grid, parent);
    // Both need the filter: key events go to the tree, which has the focus, while mouse events go
    // to its viewport.
    widget_->Tree()->installEventFilter(this);
    widget_->Tree()->viewport()->installEventFilter(this);
    return widget_;
}

void ScenePaneBase::OnPaneEvent(zorvui::ZorvPane* sender, int code, int value)
{
    ZorvPane::OnPaneEvent(sender, code, value);
    // The pane's own events end here, as do those that arrive before the client is made or after
    // the widget has gone.
    if (sender == this || !widget_) return;
    if (code == zorvui::kPaneEventShownAgain) widget_->setFocus(Qt::OtherFocusReason);
    if (code == zorvui::kPaneEventThemeChanged) widget_->update();
}

bool ScenePaneBase::HandleCommand(int id)
{
    // Asked before the command runs, since running it may change the state.
    const properties::CommandState st = StateOf(id);
    if (st.tooltip.empty()) return false;  // not one of this pane's
    Run(id);
    RefreshToolbar();
    // What was added is selected: its items are brought into sight below
    // it (a short pane shows only the rows above them otherwise), once the
    // grid has been rebuilt for it.
    if (id == kCmdAddArena || id == kCmdAddStaticZone || id == kCmdAddDynamicZone || id == kCmdAddSequence)
        QTimer::singleShot(0, widget_.data(), [grid = widget_] {
            // The lambda holds its own guarded pointer, which turns null if the widget is
            // destroyed before the timer fires. The current index is read only now, as one taken
            // earlier could be stale after a rebuild.
            if (!grid) return;
            const QModelIndex current = grid->Tree()->currentIndex();
            if (current.isValid()) grid->Tree()->scrollTo(current, QAbstractItemView::PositionAtTop);
        });
    return true;
}

bool ScenePaneBase::UpdateCommand(int id, zorvui::ZorvPane::CommandState& state)
{
    const properties::CommandState st = StateOf(id);
    if (st.tooltip.empty()) return false;
    // The caller's state gets visibility, enabling and check mark; the toolbar action is found by
    // the id in its data and gets the check mark and texts directly, because the wording may
    // change with the state.
    state.visible = st.shown;
    state.enabled = st.enabled;
    state.checked = st.checked;
    if (QToolBar* bar = Toolbar())
        for (QAction* a : bar->actions())
            if (a->data().toInt() == id) {
                // Set first, since only a checkable action can show a check mark.
                a->setCheckable(true);
                a->setChecked(st.checked);
                QString tooltip, caption;
                SplitCommandText(st.tooltip, tooltip, caption);
                a->setToolTip(tooltip);
                a->setText(caption);
            }
    return true;
}

void ScenePaneBase::RefreshToolbar() { UpdateToolbarCommands(); }

bool ScenePaneBase::eventFilter(QObject* watched, QEvent* event)
{
    // An in-place editor takes the focus from the tree, which is how typing is told apart. The
    // release is consumed here, after the toolbar has been brought up to date with the deletion.
    if (event->type() == QEvent::KeyRelease && widget_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        widget_->Tree()->hasFocus()) {
        // Not while a name is typed: the key then belongs to the text.
        DeleteKey();
        RefreshToolbar();
        return true;
    }
    // A click or key may have changed the selection, and with it the commands that apply. The
    // event itself goes on.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) RefreshToolbar();
    return ZorvPane::eventFilter(watched, event);
}

// ---- The arena-and-zones pane -----------------------------------------------------------------

PropPaneScene::PropPaneScene(int paneId, int source, SceneHost& host, SourceWindowTable<PropWndScene>& windows,
                             bool photometryMode, bool photometrySource, bool textBelowIcons)
    : ScenePaneBase(paneId, source, host, textBelowIcons),
      windows_(windows),
      title_(ScenePaneTitle(source, photometryMode, photometrySource))
{
    SetToolbar(197, QStringLiteral("Tools"));
}

PropPaneScene::~PropPaneScene()
{
    // window_ is null if the client was never made, and then there is no table entry to take out.
    if (window_) windows_.Clear(source_, window_.get());
    delete widget_.data();  // before the grid it shows
}

QString PropPaneScene::GetPaneTitle() const { return QString::fromStdString(title_); }

QWidget* PropPaneScene::CreateClientWindow(QWidget* parent)
{
    // The window comes first because it owns the grid that MakeClient hands to the widget. The
    // grid is filled once the widget stands over it, and the toolbar is refreshed last, when the
    // window can answer for its commands.
    window_ = std::make_unique<PropWndScene>(source_, host_);
    windows_.Set(source_, window_.get());
    // The count is taken from the array's size, so a command added to the array reaches the
    // toolbar without a change here.
    QWidget* client = MakeClient(parent, window_->Grid(), kSceneCommands,
                                 static_cast<int>(sizeof kSceneCommands / sizeof kSceneCommands[0]));
    window_->RebuildGrid();
    RefreshToolbar();
    return client;
}

properties::CommandState PropPaneScene::StateOf(int command) const
{
    return window_ ? window_->StateOf(command) : properties::CommandState{};
}

void PropPaneScene::Run(int command)
{
    if (window_) window_->RunCommand(command);
}

void PropPaneScene::DeleteKey()
{
    if (window_) window_->OnDeleteKey();
}

// ---- The zone-sequence pane -----------------------------------------------------------------

PropPaneZoneSeq::PropPaneZoneSeq(int paneId, int source, SceneHost& host, SourceWindowTable<PropWndZoneSeq>& windows,
                                 bool photometryMode, bool textBelowIcons)
    : ScenePaneBase(paneId, source, host, textBelowIcons),
      windows_(windows),
      title_(SequencePaneTitle(source, photometryMode))
{
    // The toolbar carries the pane's own title here, which is why title_ must be set in the
    // initializer list before.
    SetToolbar(32928, QString::fromStdString(title_));
}

PropPaneZoneSeq::~PropPaneZoneSeq()
{
    if (window_) windows_.Clear(source_, window_.get());
    delete widget_.data();
}

QString PropPaneZoneSeq::GetPaneTitle() const { return QString::fromStdString(title_); }

QWidget* PropPaneZoneSeq::CreateClientWindow(QWidget* parent)
{
    // Replacing window_ would destroy the grid under an existing widget, so this is meant to run
    // once per pane.
    window_ = std::make_unique<PropWndZoneSeq>(source_, host_);
    windows_.Set(source_, window_.get());
    QWidget* client = MakeClient(parent, window_->Grid(), kSequenceCommands,
                                 static_cast<int>(sizeof kSequenceCommands / sizeof kSequenceCommands[0]));
    window_->RebuildGrid();
    RefreshToolbar();
    return client;
}

properties::CommandState PropPaneZoneSeq::StateOf(int command) const
{
    // The default state stands in until the client has been made.
    if (!window_) return {};
    return window_->StateOf(command);
}

void PropPaneZoneSeq::Run(int command)
{
    if (window_) window_->RunCommand(command);
}

void PropPaneZoneSeq::DeleteKey()
{
    if (window_) window_->OnDeleteKey();
}

// ---- The tracking-events pane ----------------------------------------------------------------

PropPaneEvents::PropPaneEvents(int paneId, int source, SceneHost& host, SourceWindowTable<PropWndEvents>& windows,
                               bool photometryMode, bool photometrySource, bool textBelowIcons)
    : ScenePaneBase(paneId, source, host, textBelowIcons),
      windows_(windows),
      title_(EventsPaneTitle(source, photometryMode, photometrySource))
{
    SetToolbar(238, QString::fromStdString(title_));
}

PropPaneEvents::~PropPaneEvents()
{
    // Table entry, widget, window: the entry is cleared while its pointer is still valid, then the
    // widget goes, and window_ follows as a member after this body.
    if (window_) windows_.Clear(source_, window_.get());
    delete widget_.data();
}

QString PropPaneEvents::GetPaneTitle() const { return QString::fromStdString(title_); }

QWidget* PropPaneEvents::CreateClientWindow(QWidget* parent)
{
    window_ = std::make_unique<PropWndEvents>(source_, host_);
    // Entered before the grid is filled, so code that looks the window up during RebuildGrid
    // already finds it.
    windows_.Set(source_, window_.get());
    QWidget* client = MakeClient(parent, window_->Grid(), kEventCommands,
                                 static_cast<int>(sizeof kEventCommands / sizeof kEventCommands[0]));
    window_->RebuildGrid();
    RefreshToolbar();
    return client;
}

properties::CommandState PropPaneEvents::StateOf(int command) const
{
    return window_ ? window_->StateOf(command) : properties::CommandState{};
}

void PropPaneEvents::Run(int command)
{
    if (window_) window_->RunCommand(command);
}

void PropPaneEvents::DeleteKey()
{
    // Reached from the base's event filter, which refreshes the toolbar afterwards; nothing needs
    // refreshing here.
    if (window_) window_->OnDeleteKey();
}

}  // namespace brennot::properties
