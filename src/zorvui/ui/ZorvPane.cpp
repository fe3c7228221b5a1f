/*
 * Builds a dock pane's contents on first need, keeps its toolbar settings in step with a key/value
 * layout section, and passes commands and keys between the pane and its hosted widget.
 * EnsureWindow creates the toolbar and client widget, then applies the stored options; before that
 * the toolbar setters do nothing. One exchange object serves both directions: its loading flag
 * decides whether each call reads the map or writes to it. On saving, the live toolbar state is
 * copied into the options first; on loading, the options are put back on the toolbar.
 */
#include "zorvui/ui/ZorvPane.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

#include <cstdlib>

namespace brennot::zorvui {

// ---- Exchange ------------------------------------------------------------------------

void LayoutExchange::ExchangeInt(const std::string& key, int& value, int defaultValue)
{
    // Saving ignores the default and replaces a value already held under the key.
    if (!loading_) {
        values_[key] = std::to_string(value);
        return;
    }
    auto it = values_.find(key);
    if (it == values_.end()) {
        value = defaultValue;
        return;
    }
    char* end = nullptr;
    const long v = std::strtol(it->second.c_str(), &end, 10);
    // The number must run to the end of the text: "12" gives 12, while "12px" stops at the p and
    // gives the default. Empty text needs its own test, because there the end pointer is already
    // at the terminator.
    value = (end && *end == '\0' && !it->second.empty()) ? static_cast<int>(v) : defaultValue;
}

void LayoutExchange::ExchangeBool(const std::string& key, bool& value, bool defaultValue)
{
    if (!loading_) {
        values_[key] = value ? "1" : "0";
        return;
    }
    auto it = values_.find(key);
    // The default stands in only for a missing key. A stored text other than these three
    // spellings, such as "yes", loads as false even when the default is true.
    if (it == values_.end())
        value = defaultValue;
    else
        value = it->second == "1" || it->second == "true" || it->second == "TRUE";
}

void LayoutExchange::ExchangeString(const std::string& key, std::string& value, const std::string& defaultValue)
{
    if (!loading_) {
        values_[key] = value;
        return;
    }
    auto it = values_.find(key);
    value = it == values_.end() ? defaultValue : it->second;
}

// The same four calls load and save, so the two directions cannot drift apart. The keys are part
// of the stored layout: after renaming one, layouts saved earlier would load its default.
void PaneOptions::Exchange(LayoutExchange& ex)
{
    ex.ExchangeBool("m_bShowToolbar", showToolbar, false);
    ex.ExchangeInt("m_eToolbarPos", toolbarPosition, 0);
    ex.ExchangeBool("m_bShowTextBelowIcons", textBelowIcons, false);
    ex.ExchangeBool("m_bShowLargeIcons", largeIcons, false);
}

// ---- Pane ----------------------------------------------------------------------------

ZorvPane::ZorvPane(int paneId) : paneId_(paneId) { setAttribute(Qt::WA_DeleteOnClose, false); }

ZorvPane::~ZorvPane() = default;

void ZorvPane::OnPaneEvent(ZorvPane* sender, int code, int)
{
    // Only the pane that was itself shown again takes the focus; the sender test keeps other panes
    // told of the event from taking it.
    if (code == kPaneEventShownAgain && sender == this && hosted_) hosted_->setFocus();
}

QWidget* ZorvPane::CreateClientWindow(QWidget*) { return nullptr; }

bool ZorvPane::HandleCommand(int) { return false; }

bool ZorvPane::UpdateCommand(int, CommandState&) { return false; }

// Only records the choice. It must come before the first EnsureWindow, which reads the resource
// number once; zero there means no toolbar is built.
void ZorvPane::SetToolbar(int resourceId, const QString& title)
{
    toolbarResource_ = resourceId;
    toolbarTitle_ = title;
}

QAction* ZorvPane::AddToolbarCommand(int id, const QString& text)
{
    EnsureWindow();
    if (!toolbar_) return nullptr;
    QAction* action = toolbar_->addAction(text);
    // UpdateToolbarCommands reads the ID back from here to query the command's state.
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { emit CommandTriggered(id); });
    return action;
}

void ZorvPane::AddToolbarSeparator()
{
    EnsureWindow();
    if (toolbar_) toolbar_->addSeparator();
}

void ZorvPane::UpdateToolbarCommands()
{
    if (!toolbar_) return;
    for (QAction* action : toolbar_->actions()) {
        // Separators are actions too, but carry no command ID to query.
        if (action->isSeparator() || !action->data().isValid()) continue;
        CommandState state;
        state.checked = action->isChecked();
        // A command the pane does not know keeps its present visibility and enabled state.
        if (!UpdateCommand(action->data().toInt(), state)) continue;
        action->setVisible(state.visible);
        action->setEnabled(state.enabled);
    }
}

void ZorvPane::EnsureWindow()
{
    if (windowMade_) return;
    // Set before anything is built, so a CreateClientWindow that calls back here, for example
    // through AddToolbarCommand, returns at once instead of building a second window. The toolbar
    // already exists by then.
    windowMade_ = true;
    setWindowTitle(GetPaneTitle());
    // The name is fixed here from the docking ID, so SetDockingId has to run first; otherwise it
    // is made from the initial -1.
    setObjectName(QStringLiteral("ZorvPane_%1").arg(dockingId_));
    setMinimumSize(GetMinSize());
    setMaximumSize(GetMaxSize());
    if (toolbarResource_ != 0) {
        // A pane with a toolbar gets its own small frame for it.
        inner_ = new QMainWindow(this);
        // QMainWindow makes itself a top-level window even with a parent; plain widget flags let
        // it sit inside the pane.
        inner_->setWindowFlags(Qt::Widget);
        toolbar_ = new QToolBar(toolbarTitle_, inner_);
        toolbar_->setObjectName(QStringLiteral("PaneToolbar_%1").arg(toolbarResource_));
        inner_->addToolBar(Qt::TopToolBarArea, toolbar_);
        if (QWidget* client = CreateClientWindow(inner_)) {
            hosted_ = client;
            inner_->setCentralWidget(client);
        }
        setWidget(inner_);
    } else if (QWidget* client = CreateClientWindow(this)) {
        hosted_ = client;
        setWidget(client);
    }
    // Options set or loaded before the toolbar existed take effect here.
    ApplyOptions();
}

void ZorvPane::ExchangeOptions(LayoutExchange& ex)
{
    if (!options_) return;
    if (!ex.IsLoading()) {
        options_->showToolbar = IsToolbarVisible();
        // Top is the fallback code, so a toolbar at the bottom saves 1, left 2, right 3, and any
        // other area 0.
        options_->toolbarPosition = 0;
        if (toolbar_ && inner_) {
            switch (inner_->toolBarArea(toolbar_)) {
            case Qt::BottomToolBarArea: options_->toolbarPosition = 1; break;
            case Qt::LeftToolBarArea: options_->toolbarPosition = 2; break;
            case Qt::RightToolBarArea: options_->toolbarPosition = 3; break;
            default: break;
            }
        }
        options_->textBelowIcons = GetTextBelowIcons();
        options_->largeIcons = GetLargeIcons();
    }
    options_->Exchange(ex);
    if (ex.IsLoading()) ApplyOptions();
}

void ZorvPane::ApplyOptions()
{
    if (!options_ || !toolbar_) return;
    SetToolbarPosition(options_->toolbarPosition);
    toolbar_->setVisible(options_->showToolbar);
    SetTextBelowIcons(options_->textBelowIcons);
    SetLargeIcons(options_->largeIcons);
}

void ZorvPane::SetToolbarPosition(int position)
{
    if (!toolbar_ || !inner_) return;
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    switch (position) {
    case 1: area = Qt::BottomToolBarArea; break;
    case 2: area = Qt::LeftToolBarArea; break;
    case 3: area = Qt::RightToolBarArea; break;
    default: break;  // 0 and anything above 3: top
    }
    // Adding a toolbar the window already holds moves it to the new area rather than duplicating
    // it.
    inner_->addToolBar(area, toolbar_);
}

void ZorvPane::ToggleToolbar()
{
    if (toolbar_) toolbar_->setVisible(!toolbar_->isVisible());
}

// Tests the toolbar's own hidden flag, not whether it is on screen, so a toolbar in a closed or
// covered pane still counts as shown when the layout is saved.
bool ZorvPane::IsToolbarVisible() const { return toolbar_ && !toolbar_->isHidden(); }
// The threshold matches SetLargeIcons, which sets either 32 or 16 pixels.
bool ZorvPane::GetLargeIcons() const { return toolbar_ && toolbar_->iconSize().width() >= 32; }
bool ZorvPane::GetTextBelowIcons() const
{
    return toolbar_ && toolbar_->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
}

void ZorvPane::SetLargeIcons(bool on)
{
    if (toolbar_) toolbar_->setIconSize(on ? QSize(32, 32) : QSize(16, 16));
}

void ZorvPane::SetTextBelowIcons(bool on)
{
    if (toolbar_) toolbar_->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

bool ZorvPane::ForwardKey(QKeyEvent* event)
{
    // A key the pane gets goes on to its hosted widget once. A key that comes
    // from the hosted widget (the focus is in it, or it passed the key up as
    // unwanted) is not sent back to it.
    QWidget* focus = QApplication::focusWidget();
    if (!hosted_ || forwardingKey_ || (focus && (focus == hosted_ || hosted_->isAncestorOf(focus)))) return false;
    // If the hosted widget ignores the copy, Qt passes it up to this pane again. The flag makes
    // that nested call return false, so the key goes to QDockWidget instead of looping.
    forwardingKey_ = true;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                   event->nativeModifiers(), event->text(), event->isAutoRepeat(), event->count());
    QApplication::sendEvent(hosted_, &copy);
    forwardingKey_ = false;
    // An unwanted key has already gone on from the hosted widget to the
    // pane's parents; the original stops here.
    event->accept();
    return true;
}

void ZorvPane::keyPressEvent(QKeyEvent* event)
{
    if (!ForwardKey(event)) QDockWidget::keyPressEvent(event);
}

void ZorvPane::keyReleaseEvent(QKeyEvent* event)
{
    if (!ForwardKey(event)) QDockWidget::keyReleaseEvent(event);
}

QWidget* PlaceholderPane::CreateClientWindow(QWidget* parent)
{
    auto* label = new QLabel(title_, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    return label;
}

}  // namespace brennot::zorvui
