/*
 * Runs the main window: it keeps a table of dockable panes, sends commands to them, and stores the
 * arrangement as XML. A command goes to the active pane first and then to the frame, and a timer
 * refreshes the actions' state in the same order. Loading parses the document before touching the
 * window, recreates the panes, and then lets Qt place them by object name. Loading only records
 * the theme, the title-bar setting and the window placement, so ShowFrame has to follow for them
 * to take effect. Pane pointers are shared between the table, the active pane and the context-menu
 * pane, and removing a pane must update all three.
 */
#include "zorvui/ui/ZorvMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/FileOps.h"
#include "zorvui/ui/CustomizeSheet.h"

namespace brennot::zorvui {

namespace {

// One "Section" element in memory. The panes keep document order, which is the order
// LoadLayoutDocument recreates them in.
struct Section {
    std::string name;
    std::map<std::string, std::string> values;
    std::vector<std::pair<int, int>> panes;  // docking ID, pane ID
};

/// Reads a layout document; false unless its root is "Settings".
bool ParseLayout(const std::string& xml, std::vector<Section>& sections)
{
    // Unknown elements are skipped at both levels, so a document with extra content still loads.
    // On failure the sections read so far stay in the output vector, so callers must look at the
    // result first.
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Settings")) return false;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Section")) {
            reader.skipCurrentElement();
            continue;
        }
        Section s;
        s.name = reader.attributes().value("name").toString().toStdString();
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Value")) {
                // The key is copied before the text is read, because readElementText moves the
                // reader on to the end tag and the attributes are gone by then. A key that occurs
                // twice in a section keeps its last value.
                const std::string key = reader.attributes().value("key").toString().toStdString();
                s.values[key] = reader.readElementText().toStdString();
            } else if (reader.name() == QLatin1String("Pane")) {
                bool ok1 = false, ok2 = false;
                const int docking = reader.attributes().value("dockingId").toInt(&ok1);
                const int paneId = reader.attributes().value("paneId").toInt(&ok2);
                // An entry whose IDs are not both integers is dropped without failing the
                // document.
                if (ok1 && ok2) s.panes.emplace_back(docking, paneId);
                reader.skipCurrentElement();
            } else {
                reader.skipCurrentElement();
            }
        }
        sections.push_back(std::move(s));
    }
    // Malformed XML merely ends the loops above, so this check is what tells a broken document
    // from a finished one.
    return !reader.hasError();
}

// The first section of that name wins. The result points into the vector and holds only while the
// vector is left unchanged.
const Section* FindSection(const std::vector<Section>& sections, const std::string& name)
{
    for (const Section& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

// Writes the form ParseLayout reads back. The map makes the values come out sorted by key, so
// equal settings give equal text.
void WriteSection(QXmlStreamWriter& w, const std::string& name, const std::map<std::string, std::string>& values,
                  const std::vector<std::pair<int, int>>& panes = {})
{
    w.writeStartElement("Section");
    w.writeAttribute("name", QString::fromStdString(name));
    for (auto [docking, paneId] : panes) {
        w.writeStartElement("Pane");
        w.writeAttribute("dockingId", QString::number(docking));
        w.writeAttribute("paneId", QString::number(paneId));
        w.writeEndElement();
    }
    for (const auto& [key, value] : values) {
        w.writeStartElement("Value");
        w.writeAttribute("key", QString::fromStdString(key));
        w.writeCharacters(QString::fromStdString(value));
        w.writeEndElement();
    }
    w.writeEndElement();
}

// Reads the bytes unchanged, leaving the encoding to the XML reader. An empty file counts as read
// and gives an empty string, which ParseLayout then refuses for want of a root element.
bool ReadFile(const std::filesystem::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return !in.bad();
}

// Any direction other than right, top or bottom falls back to the left area.
Qt::DockWidgetArea AreaOf(int direction)
{
    switch (direction) {
    case kDockRight: return Qt::RightDockWidgetArea;
    case kDockTop: return Qt::TopDockWidgetArea;
    case kDockBottom: return Qt::BottomDockWidgetArea;
    default: return Qt::LeftDockWidgetArea;
    }
}

}  // namespace

// Registers the frame's own commands up front, because the pane context menu and the lines below
// use FindCommand without testing for null.
ZorvMainFrame::ZorvMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setDockNestingEnabled(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    updateTimer_ = new QTimer(this);
    // State shown outside a watched menu, such as a checked toolbar button, can lag behind by up
    // to half a second.
    updateTimer_->setInterval(500);
    connect(updateTimer_, &QTimer::timeout, this, &ZorvMainFrame::UpdateCommands);
    updateTimer_->start();
    for (auto [id, text] :
         std::initializer_list<std::pair<int, const char*>>{{kCmdThemeBlue, "&Vantor Blue"},
                                                            {kCmdThemeBlueVista, "Vantor &Blue Vista"},
                                                            {kCmdThemeIcyGray, "&Icy Gray"},
                                                            {kCmdTextBelowIcons, "&Text Below Toolbar Icons"},
                                                            {kCmdHideTitleBars, "&Hide Window Title Bars"},
                                                            {kCmdResetLayout, "Reset to Default Layout"},
                                                            {kCmdApplyLayout1, "Apply Layout 1"},
                                                            {kCmdApplyLayout2, "Apply Layout 2"},
                                                            {kCmdLoadLayoutFromFile, "Load Layout From File..."},
                                                            {kCmdSaveLayoutToFile, "Save Layout to File..."},
                                                            {kCmdSaveAsLayout1, "Save As Layout 1"},
                                                            {kCmdSaveAsLayout2, "Save As Layout 2"},
                                                            {kCmdCustomize, "&Customize..."},
                                                            {kCmdCustomizePane, "Customize..."},
                                                            {kCmdToggleToolbar, "Toggle Toolbar"},
                                                            {kCmdFloatAndCenter, "Float and Center"},
                                                            {kCmdDockTop, "Top"},
                                                            {kCmdDockBottom, "Bottom"},
                                                            {kCmdDockLeft, "Left"},
                                                            {kCmdDockRight, "Right"}}) {
        Command(id, QString::fromLatin1(text));
    }
    FindCommand(kCmdHideTitleBars)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // Adding the action to the window itself lets its shortcut work even when no menu or toolbar
    // holds the action.
    addAction(FindCommand(kCmdHideTitleBars));
}

ZorvMainFrame::~ZorvMainFrame()
{
    // The panes are children of the window and are deleted by QWidget's
    // destructor, after this object's members are gone: cut their links to
    // this frame first, so no pane signal (destroyed, visibility) reaches the
    // destroyed table.
    for (const Entry& e : panes_)
        if (e.pane) QObject::disconnect(e.pane, nullptr, this, nullptr);
    panes_.clear();
}

// Has to run before anything is saved or loaded by slot. With base "app" and suffix "2" the files
// are app2_gui.xml for the layout kept on closing, and app2_gui1.xml and app2_gui2.xml for the two
// user slots.
void ZorvMainFrame::SetLayoutNames(const std::filesystem::path& folder, const std::string& base,
                                   const std::string& suffix)
{
    guiLayoutPath_ = folder / (base + suffix + "_gui.xml");
    layout1Path_ = folder / (base + suffix + "_gui1.xml");
    layout2Path_ = folder / (base + suffix + "_gui2.xml");
}

// ---- Pane table ----------------------------------------------------------------------

void ZorvMainFrame::EnterPane(ZorvPane* pane, int dockingId)
{
    // Enters a pane in the table and wires it up, but does not dock it; AddPane and
    // LoadLayoutDocument do that in their own ways. It must run once per pane, since each call
    // adds an entry and a further set of connections.
    pane->SetDockingId(dockingId);
    pane->setParent(this);
    pane->EnsureWindow();
    // saveState and restoreState identify dock widgets by object name, so the name is built from
    // the docking ID that the layout file stores. Changing this pattern would stop saved
    // arrangements from finding their panes.
    pane->setObjectName(QStringLiteral("ZorvPane_%1").arg(dockingId));
    pane->setWindowTitle(pane->GetPaneTitle());
    // The pane is stored twice: as a guarded pointer that becomes null when the pane dies, and as
    // a plain address used purely for comparison.
    panes_.push_back({dockingId, pane, pane});
    ApplyTitleBar(pane);
    // A pane deleted by anyone else leaves the table with it (a widget sends
    // destroyed before its guarded pointers are cleared, so the entry is
    // found by the object's address, never dereferenced).
    connect(pane, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(panes_, [gone](const Entry& e) { return e.pane.isNull() || e.identity == gone; });
    });
    // A command from the pane's own controls is offered to that pane first, even when another pane
    // is active. If it declines, the command takes the normal route through the active pane and
    // the frame.
    connect(pane, &ZorvPane::CommandTriggered, this, [this, pane](int id) {
        if (!pane->HandleCommand(id)) RouteCommand(id);
    });
    // A pane that becomes visible while its window is inactive does not take over as the active
    // pane, and hiding a pane leaves the active one as it is.
    connect(pane, &QDockWidget::visibilityChanged, this, [this, pane](bool visible) {
        if (visible && pane->isActiveWindow()) activePane_ = pane;
    });
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pane, &QWidget::customContextMenuRequested, this, [this, pane](const QPoint& at) {
        // Set before UpdateCommands, which reads it to enable the docking entries and to check the
        // toolbar entry. It stays set after the menu closes, so the same commands keep acting on
        // this pane until another one is right-clicked or this one is removed.
        contextPane_ = pane;
        QMenu menu(this);
        menu.addAction(FindCommand(kCmdToggleToolbar));
        menu.addAction(FindCommand(kCmdHideTitleBars));
        menu.addAction(FindCommand(kCmdFloatAndCenter));
        QMenu* dock = menu.addMenu(tr("Dock To"));
        for (int id : {kCmdDockTop, kCmdDockBottom, kCmdDockLeft, kCmdDockRight}) dock->addAction(FindCommand(id));
        UpdateCommands();
        menu.exec(pane->mapToGlobal(at));
    });
}

// With a neighbour the pane shares the neighbour's area and splits it; without one, or when a pane
// is named as its own neighbour, the direction picks a whole area of the window.
void ZorvMainFrame::DockPane(ZorvPane* pane, int direction, ZorvPane* neighbour)
{
    const QSize size = pane->GetDefaultSize();
    if (neighbour && neighbour != pane) {
        const Qt::Orientation o = (direction == kDockTop || direction == kDockBottom) ? Qt::Vertical : Qt::Horizontal;
        // The pane has to be in the neighbour's area before the split. splitDockWidget puts its
        // second argument to the right of or below the first, so for left and top the new pane is
        // passed first and the neighbour second.
        addDockWidget(dockWidgetArea(neighbour), pane);
        if (direction == kDockLeft || direction == kDockTop)
            splitDockWidget(pane, neighbour, o);
        else
            splitDockWidget(neighbour, pane, o);
    } else {
        addDockWidget(AreaOf(direction), pane);
    }
    // Just the extent across the split is requested: the height for top and bottom, the width for
    // left and right. The layout decides the other one.
    resizeDocks({pane}, {direction == kDockTop || direction == kDockBottom ? size.height() : size.width()},
                direction == kDockTop || direction == kDockBottom ? Qt::Vertical : Qt::Horizontal);
    pane->show();
}

// Docking IDs start one above the base. If the counter stands at 4, the next pane gets the base
// plus 5, so the counter must never fall behind an ID already in the table.
ZorvPane* ZorvMainFrame::AddPane(ZorvPane* pane, int direction, ZorvPane* neighbour)
{
    if (!pane) return nullptr;
    ++counter_;
    EnterPane(pane, kFirstDockingIdBase + counter_);
    DockPane(pane, direction, neighbour);
    return pane;
}

// Stacks the pane as a tab on the neighbour. Both should already be in the frame, as nothing is
// entered in the table here.
void ZorvMainFrame::AttachPane(ZorvPane* pane, ZorvPane* neighbour)
{
    if (!pane || !neighbour || pane == neighbour) return;
    tabifyDockWidget(neighbour, pane);
}

// Looks up by the ID that names the kind of pane, and returns the first match in table order.
// PaneByDockingId looks up by the ID of the place in the layout instead.
ZorvPane* ZorvMainFrame::FindPane(int paneId) const
{
    for (const Entry& e : panes_)
        if (e.pane && e.pane->PaneId() == paneId) return e.pane;
    return nullptr;
}

ZorvPane* ZorvMainFrame::PaneByDockingId(int dockingId) const
{
    for (const Entry& e : panes_)
        if (e.pane && e.dockingId == dockingId) return e.pane;
    return nullptr;
}

// Returns a copy of the list, so a caller's loop is not disturbed when the table itself changes.
std::vector<ZorvPane*> ZorvMainFrame::Panes() const
{
    std::vector<ZorvPane*> out;
    for (const Entry& e : panes_)
        if (e.pane) out.push_back(e.pane);
    return out;
}

// The rectangle is relative to the frame's own top-left corner. Callers map it to the screen
// before they place a floating pane with it. Without a pane a size of 400 by 400 is assumed.
FrameRect ZorvMainFrame::GetCenteredRect(const ZorvPane* pane) const
{
    const QSize s = pane ? pane->GetDefaultSize() : QSize(400, 400);
    return CenteredRect(s.width(), s.height(), width(), height());
}

// Brings a pane to the front whatever state it is in: unknown panes are added on the left, closed
// ones come back floating, and visible ones are told they were asked for again.
void ZorvMainFrame::PresentPane(ZorvPane* pane)
{
    if (!pane) return;
    if (pane->DockingId() < 0 || !PaneByDockingId(pane->DockingId())) {
        AddPane(pane, kDockLeft, nullptr);
    } else if (pane->isVisible()) {
        // With no sender, NotifyPanes reaches all panes including this one. The direct call then
        // tells this pane a second time, now with itself as sender and its pane ID as the value.
        NotifyPanes(kPaneEventShownAgain, nullptr, 0);
        pane->OnPaneEvent(pane, kPaneEventShownAgain, pane->PaneId());
    }
    // A pane just added above has already been shown by DockPane, so it stays docked. One that was
    // floating when it was hidden keeps its old position.
    if (pane->isHidden() && !pane->isFloating()) {
        // A closed pane comes back floated in the middle of the frame.
        const FrameRect r = GetCenteredRect(pane);
        pane->setFloating(true);
        const QPoint topLeft = mapToGlobal(QPoint(r.left, r.top));
        pane->setGeometry(topLeft.x(), topLeft.y(), r.right - r.left, r.bottom - r.top);
    }
    pane->show();
    pane->raise();
    if (pane->HostedWidget()) pane->HostedWidget()->setFocus();
    activePane_ = pane;
}

// Deletes the pane, so the caller's pointer is dead afterwards. A pane that is not in the table is
// ignored and not deleted.
void ZorvMainFrame::ClosePane(ZorvPane* pane)
{
    auto it = std::find_if(panes_.begin(), panes_.end(), [pane](const Entry& e) { return e.pane == pane; });
    if (it == panes_.end()) return;
    // The entry and the two remembered pointers go before the deletion, so nothing that runs while
    // the pane is being destroyed can find it through the frame.
    panes_.erase(it);
    if (activePane_ == pane) activePane_ = nullptr;
    if (contextPane_ == pane) contextPane_ = nullptr;
    removeDockWidget(pane);
    delete pane;
}

void ZorvMainFrame::RemoveAllPanes()
{
    std::vector<Entry> all;
    // Swapping the table out first lets the destroyed handler edit an empty panes_ while this loop
    // walks its own list. The null test below covers a pane that went away together with an
    // earlier one.
    all.swap(panes_);
    activePane_ = nullptr;
    contextPane_ = nullptr;
    for (const Entry& e : all) {
        if (!e.pane) continue;
        removeDockWidget(e.pane);
        delete e.pane.data();
    }
    // With no panes left, docking IDs start over, so a rebuilt default layout gets the same IDs
    // and object names each time it adds its panes in the same order.
    counter_ = 0;
}

// Tells the panes other than the sender; a null sender means the frame itself is speaking and
// leaves nobody out. The loop runs over a copy, so a pane opened by a handler neither upsets it
// nor receives the current event.
void ZorvMainFrame::NotifyPanes(int code, ZorvPane* sender, int value)
{
    for (ZorvPane* pane : Panes())
        if (pane != sender) pane->OnPaneEvent(sender, code, value);
}

ZorvPane* ZorvMainFrame::GetActivePane()
{
    // A remembered pane is returned without looking at the focus. The search below runs while none
    // is remembered and stores what it finds.
    if (activePane_) return activePane_;
    QWidget* focus = QApplication::focusWidget();
    for (const Entry& e : panes_)
        if (e.pane && e.pane->isVisible() && focus && e.pane->isAncestorOf(focus)) return activePane_ = e.pane;
    return nullptr;
}

// Knows no panes. Null makes LoadLayoutDocument give up on a layout that lists a pane not yet in
// the table.
ZorvPane* ZorvMainFrame::CreatePaneById(int, int) { return nullptr; }

// ---- Layouts -------------------------------------------------------------------------

void ZorvMainFrame::ExchangeBarOptions(LayoutExchange& ex)
{
    // Beside the toolbars' own entries (named after the bars).
    ex.ExchangeBool("Options.AlwaysShowFullMenus", barOptions_.alwaysShowFullMenus, true);
    ex.ExchangeBool("Options.ShowFullMenusAfterDelay", barOptions_.showFullMenusAfterDelay, true);
    ex.ExchangeBool("Options.LargeIcons", barOptions_.largeIcons, true);
    // Keys the user gave commands: only those differing from the built-in ones.
    if (!ex.IsLoading()) {
        // The changed keys share the map with the options above, and SaveLayout merges them with
        // the toolbar entries into the one "CommandBars" section.
        for (auto& [key, value] : ChangedKeyValues(CurrentKeys(), DefaultKeys())) ex.Values()[key] = value;
        return;
    }
    const KeyboardPageModel::Keys stored = KeysFromValues(ex.Values());
    // DefaultKeys must be called before the loop: it records the shortcuts the actions have now,
    // and the loop is about to replace them.
    const KeyboardPageModel::Keys& defaults = DefaultKeys();
    for (auto& [id, action] : commands_) {
        const auto s = stored.find(id);
        const auto d = defaults.find(id);
        QList<QKeySequence> keys;
        // A stored entry replaces the built-in keys instead of adding to them. If Ctrl+T is built
        // in and Ctrl+H is stored, only Ctrl+H remains. A command found in neither list ends up
        // with no shortcut.
        if (s != stored.end() || d != defaults.end())
            for (const std::string& k : s != stored.end() ? s->second : d->second)
                keys << QKeySequence::fromString(QString::fromStdString(k), QKeySequence::PortableText);
        action->setShortcuts(keys);
    }
}

// Commands without a shortcut get no entry. The portable text form keeps the stored keys
// independent of language and platform.
KeyboardPageModel::Keys ZorvMainFrame::CurrentKeys() const
{
    KeyboardPageModel::Keys keys;
    for (const auto& [id, action] : commands_)
        for (const QKeySequence& k : action->shortcuts())
            keys[id].push_back(k.toString(QKeySequence::PortableText).toStdString());
    return keys;
}

const KeyboardPageModel::Keys& ZorvMainFrame::DefaultKeys()
{
    // A command's built-in keys are those it has when first asked for.
    for (const auto& [id, action] : commands_) {
        // Each command is captured once, even when it has no keys, so shortcuts assigned later are
        // never taken for built-in ones. Commands registered after the first call are picked up by
        // the next.
        if (!keysCaptured_.insert(id).second) continue;
        for (const QKeySequence& k : action->shortcuts())
            defaultKeys_[id].push_back(k.toString(QKeySequence::PortableText).toStdString());
    }
    return defaultKeys_;
}

// Serves both directions: the exchange object decides whether the fields are written out or filled
// in. Filling them in changes nothing on screen; ApplyThemeAndTitleBars and SetBarOptions do that.
void ZorvMainFrame::ExchangeGui(LayoutExchange& ex)
{
    ex.ExchangeInt("ZorvGUITheme", theme_, 6);
    ex.ExchangeBool("TextBelowToolbarIcons", textBelowIcons_, false);
    ex.ExchangeBool("HideTitleBars", hideTitleBars_, false);
    ex.ExchangeString("Tools", tools_, "");
    ex.ExchangeString("UnconfirmedTools", unconfirmedTools_, "");
}

// Takes one tool off the list of those still to be confirmed. Title, arguments, command and
// directory must all be equal, so a tool with a familiar title but another command stays
// unconfirmed.
void ZorvMainFrame::ConfirmTool(const ToolRec& tool)
{
    std::vector<ToolRec> listed;
    ToolsFromString(unconfirmedTools_, listed);
    MarkUnconfirmedTools(listed, unconfirmedTools_);
    for (ToolRec& t : listed)
        if (t.title == tool.title && t.arguments == tool.arguments && t.command == tool.command &&
            t.directory == tool.directory)
            t.trusted = true;
    unconfirmedTools_ = UnconfirmedToolsToString(listed);
}

void ZorvMainFrame::ExchangePlacement(LayoutExchange& ex)
{
    WindowPlacement& p = placement_;
    ex.ExchangeInt("ZorvWindowPos_flags", p.flags, 0);
    ex.ExchangeInt("ZorvWindowPos_showCmd", p.showCmd, 1);
    ex.ExchangeInt("ZorvWindowPos_ptMinPosition_x", p.minX, 0);
    ex.ExchangeInt("ZorvWindowPos_ptMinPosition_y", p.minY, 0);
    ex.ExchangeInt("ZorvWindowPos_ptMaxPosition_x", p.maxX, 0);
    ex.ExchangeInt("ZorvWindowPos_ptMaxPosition_y", p.maxY, 0);
    ex.ExchangeInt("ZorvWindowPos_rcNormalPosition_x", p.left, 0);
    ex.ExchangeInt("ZorvWindowPos_rcNormalPosition_y", p.top, 0);
    ex.ExchangeInt("ZorvWindowPos_rcNormalPosition_x2", p.right, 0);
    ex.ExchangeInt("ZorvWindowPos_rcNormalPosition_y2", p.bottom, 0);
}

// Fills placement_ from the live window. A maximised or minimised window gives its normal
// geometry, so the size to return to is kept. An invalid rectangle leaves the earlier placement
// standing.
void ZorvMainFrame::ReadPlacementFromWindow()
{
    const QRect r = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    if (!r.isValid()) return;
    placement_.left = r.left();
    placement_.top = r.top();
    // The right and bottom edges lie one past the last pixel, unlike QRect::right(). With left 100
    // and width 800 this stores 900, and ApplyStoredPlacement gets 900 - 100 = 800 back.
    placement_.right = r.left() + r.width();
    placement_.bottom = r.top() + r.height();
    // Anything but maximised is stored as normal, so a window minimised at
    // exit comes back normal.
    placement_.showCmd = isMaximized() ? 3 : 1;
    placement_.maxX = -1;
    placement_.maxY = -1;
}

// Builds the whole document in memory. The section names and the pane IDs written here are what
// LoadLayoutDocument searches for, so the two must change together.
std::string ZorvMainFrame::SaveLayout()
{
    std::string xml;
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement("Settings");
    {
        std::map<std::string, std::string> bars;
        for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (!bar->objectName().isEmpty()) bars[bar->objectName().toStdString()] = bar->isHidden() ? "0" : "1";
        LayoutExchange options(false);
        ExchangeBarOptions(options);
        // insert does not overwrite, so if a toolbar's object name equals an option key, the
        // toolbar's entry is the one kept.
        bars.insert(options.Values().begin(), options.Values().end());
        WriteSection(w, "CommandBars", bars);
    }
    {
        // The ID pairs are stored beside Qt's state because that state merely positions dock
        // widgets by name; the pairs are what allows the panes to be created again. Base64 turns
        // the binary state into text that XML can hold.
        std::vector<std::pair<int, int>> panes;
        for (const Entry& e : panes_)
            if (e.pane) panes.emplace_back(e.dockingId, e.pane->PaneId());
        std::map<std::string, std::string> values{{"State", saveState().toBase64().toStdString()}};
        WriteSection(w, "DockingPane", values, panes);
    }
    {
        LayoutExchange ex(false);
        ExchangeGui(ex);
        WriteSection(w, "ZorvGUI", ex.Values());
    }
    {
        LayoutExchange ex(false);
        OnSaveLayoutData(ex);
        if (!ex.Values().empty()) WriteSection(w, "FrameData", ex.Values());
    }
    for (const Entry& e : panes_) {
        if (!e.pane || !e.pane->Options()) continue;
        LayoutExchange ex(false);
        e.pane->ExchangeOptions(ex);
        WriteSection(w, PaneSectionName(e.pane->GetPaneTitle().toStdString(), e.pane->PaneId(), e.dockingId),
                     ex.Values());
    }
    // A window that is not on screen keeps the placement loaded earlier, so saving before the
    // first show does not replace it with a default geometry.
    if (isVisible()) ReadPlacementFromWindow();
    {
        LayoutExchange ex(false);
        ExchangePlacement(ex);
        WriteSection(w, "WindowPlacement", ex.Values());
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes.toStdString();
}

bool ZorvMainFrame::LoadLayout(const std::string& xml) { return LoadLayoutDocument(xml, true); }

// Takes options from a file while the existing panes stay in place. A missing file and an
// unreadable one both return false, and layoutObsolete_ tells them apart: it is true when the file
// is there.
bool ZorvMainFrame::LoadLayoutSettings(const std::filesystem::path& path)
{
    layoutObsolete_ = false;
    std::error_code ec;
    std::string xml;
    if (std::filesystem::exists(path, ec) && ReadFile(path, xml) && LoadLayoutDocument(xml, false)) return true;
    // A file that is there but is no layout this program reads.
    layoutObsolete_ = std::filesystem::exists(path, ec);
    OnToolsListEmpty();
    return false;
}

// With withPanes the panes are removed and rebuilt and the placement is read; without it toolbars,
// options, tools and pane options are updated in place. Parsing comes first, so a document that
// cannot be read changes nothing.
bool ZorvMainFrame::LoadLayoutDocument(const std::string& xml, bool withPanes)
{
    std::vector<Section> sections;
    if (!ParseLayout(xml, sections)) return false;
    if (withPanes) RemoveAllPanes();
    if (const Section* bars = FindSection(sections, "CommandBars")) {
        for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            auto it = bars->values.find(bar->objectName().toStdString());
            if (it != bars->values.end()) bar->setVisible(it->second != "0");
        }
        LayoutExchange options(true);
        options.Values() = bars->values;
        ExchangeBarOptions(options);
    }
    if (const Section* docking = withPanes ? FindSection(sections, "DockingPane") : nullptr) {
        counter_ = 0;
        for (auto [dockingId, paneId] : docking->panes) {
            // A docking ID that is already taken, for instance listed twice, creates no second
            // pane; it just advances the counter.
            if (PaneByDockingId(dockingId)) {
                ++counter_;
                continue;
            }
            ZorvPane* pane = CreatePaneById(paneId, dockingId);
            // Panes entered so far stay in the table at this point. LoadLayoutFile clears them and
            // builds the default layout instead.
            if (!pane) return false;  // the layout names a pane this program no longer has
            EnterPane(pane, dockingId);
            // The left area is provisional. restoreState below moves the panes by object name, so
            // the loop has to finish first.
            addDockWidget(Qt::LeftDockWidgetArea, pane);
            // The counter follows the highest ID seen: offsets 1 and 4 from the base leave it at 4
            // or more, so the next AddPane cannot hand out an ID in use.
            counter_ = std::max(counter_, dockingId - kFirstDockingIdBase);
        }
        auto state = docking->values.find("State");
        if (state != docking->values.end())
            restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state->second)));
    }
    if (const Section* gui = FindSection(sections, "ZorvGUI")) {
        LayoutExchange ex(true);
        ex.Values() = gui->values;
        ExchangeGui(ex);
        // Whatever a picked file says, none of its tools has been confirmed here.
        if (toolsFromPickedFile_) unconfirmedTools_ = tools_;
        // The text setting is stored in "ZorvGUI", not with the bar options. It must be copied
        // across before SetBarOptions, which ends by applying barOptions_.textBelowIcons and would
        // otherwise put the old value back over the one just loaded.
        barOptions_.textBelowIcons = textBelowIcons_;
        SetBarOptions(barOptions_);
    }
    if (const Section* place = withPanes ? FindSection(sections, "WindowPlacement") : nullptr) {
        LayoutExchange ex(true);
        ex.Values() = place->values;
        ExchangePlacement(ex);
        placement_.loaded = true;
    }
    if (tools_.empty()) OnToolsListEmpty();
    {
        LayoutExchange ex(true);
        if (const Section* data = FindSection(sections, "FrameData")) ex.Values() = data->values;
        // Called even when the section is absent, with no stored values, so the handler must cope
        // with an empty set.
        OnLoadLayoutData(ex);
    }
    for (const Entry& e : panes_) {
        if (!e.pane || !e.pane->Options()) continue;
        LayoutExchange ex(true);
        const std::string title = e.pane->GetPaneTitle().toStdString();
        const Section* s = FindSection(sections, PaneSectionName(title, e.pane->PaneId(), e.dockingId));
        if (!s && !withPanes) {
            // Over panes of its own the frame takes a pane's options from its
            // section under any docking ID (a pane ID names one pane).
            std::string prefix = PaneSectionName(title, e.pane->PaneId(), 0);
            // Dropping the last character removes the docking ID 0 and leaves a prefix to compare
            // with. rfind with position 0 is a starts-with test, and the first matching section
            // wins.
            prefix.pop_back();
            for (const Section& candidate : sections)
                if (candidate.name.rfind(prefix, 0) == 0) {
                    s = &candidate;
                    break;
                }
            if (!s) continue;  // the pane keeps its options
        }
        // When the panes were rebuilt and no section matches, the exchange still runs, with no
        // stored values.
        if (s) ex.Values() = s->values;
        e.pane->ExchangeOptions(ex);
    }
    if (withPanes) layoutLoaded_ = true;
    return true;
}

// Leaves the window with a usable layout either way: the file's, or the default one when loading
// fails.
bool ZorvMainFrame::LoadLayoutFile(const std::filesystem::path& path)
{
    layoutObsolete_ = false;
    std::string xml;
    std::vector<Section> probe;
    // The trial parse separates two failures. If the text parses but LoadLayout refuses it, a
    // listed pane could not be created and layoutObsolete_ is set; if it cannot be read or parsed,
    // the flag stays false.
    if (ReadFile(path, xml) && ParseLayout(xml, probe)) {
        if (LoadLayout(xml)) return true;
        RemoveAllPanes();
        CreateDefaultLayout();
        OnToolsListEmpty();
        layoutObsolete_ = true;
        return false;
    }
    RemoveAllPanes();
    CreateDefaultLayout();
    OnToolsListEmpty();
    return false;
}

// Does nothing until a placement has been loaded. An empty or inverted rectangle is ignored, so
// the window keeps its present geometry.
void ZorvMainFrame::ApplyStoredPlacement()
{
    if (!placement_.loaded) return;
    const int w = placement_.right - placement_.left;
    const int h = placement_.bottom - placement_.top;
    if (w > 0 && h > 0) setGeometry(placement_.left, placement_.top, w, h);
}

void ZorvMainFrame::PlaceWindow()
{
    if (!placement_.loaded) return;
    if (placement_.showCmd == 3) {
        showMaximized();
        return;
    }
    // The window leaves the maximised or minimised state first, so that the stored geometry
    // applies to its normal state.
    if (isMaximized() || isMinimized()) showNormal();
    ApplyStoredPlacement();
}

void ZorvMainFrame::ShowFrame()
{
    // The normal geometry is set before maximising, so that restoring the window later returns it
    // to the stored size.
    ApplyStoredPlacement();
    if (placement_.loaded && placement_.showCmd == 3)
        showMaximized();
    else
        show();
    ApplyThemeAndTitleBars();
}

bool ZorvMainFrame::ApplyLayoutFile(const std::filesystem::path& path)
{
    const bool ok = LoadLayoutFile(path);
    // The frame is shown after a failed load too, because LoadLayoutFile has then built the
    // default layout.
    ShowFrame();
    return ok;
}

// Slots count from 0, so "Apply Layout 1" is slot 0. An error while checking the path counts as
// not saved.
bool ZorvMainFrame::IsLayoutSaved(int which) const
{
    std::error_code ec;
    return std::filesystem::exists(LayoutPath(which), ec);
}

bool ZorvMainFrame::ApplyLayout(int which) { return ApplyLayoutCommand(LayoutPath(which)); }

bool ZorvMainFrame::ApplyLayoutCommand(const std::filesystem::path& path)
{
    std::error_code ec;
    // Checked before the panes are removed, so a missing file leaves the present layout untouched.
    if (!std::filesystem::exists(path, ec)) {
        Message(tr("Saved layout does not exist!"));
        return false;
    }
    RemoveAllPanes();
    const bool ok = ApplyLayoutFile(path);
    if (!ok) Message(tr("Unable to load the requested layout!"));
    update();
    return ok;
}

bool ZorvMainFrame::SaveLayoutFile(const std::filesystem::path& path)
{
    const std::string xml = SaveLayout();
    return platform::replaceFileContents(path, xml);
}

// Reads the stored placement and nothing else. The window does not move until PlaceWindow or
// ShowFrame is called, and a file that cannot be read leaves the old placement in force.
void ZorvMainFrame::LoadWindowPlacement(const std::filesystem::path& path)
{
    std::string xml;
    std::vector<Section> sections;
    if (!ReadFile(path, xml) || !ParseLayout(xml, sections)) return;
    if (const Section* place = FindSection(sections, "WindowPlacement")) {
        LayoutExchange ex(true);
        ex.Values() = place->values;
        ExchangePlacement(ex);
        placement_.loaded = true;
    }
}

// Saving must come first, since SaveLayout reads the pane table and the live panes that the next
// call deletes. Nothing is written while no layout path has been set.
void ZorvMainFrame::SaveAndRemovePanes()
{
    if (saveLayoutOnDestroy_ && !guiLayoutPath_.empty()) SaveLayoutFile(guiLayoutPath_);
    RemoveAllPanes();
}

// ---- Themes and options --------------------------------------------------------------

void ZorvMainFrame::ApplyTheme(int theme)
{
    // Any value but 2 and 6 becomes 4, so an odd number from a layout file, say 9, gives the same
    // look as 4 and is saved as 4 from then on.
    if (theme != 2 && theme != 6) theme = 4;
    theme_ = theme;
    switch (theme) {
    case 2:
        setStyleSheet(
            QStringLiteral("QMainWindow{background:#dbe6f4;} QDockWidget::title{background:#9ebbe0;"
                           "padding:2px;} QToolBar{background:#c4d7ef;}"));
        break;
    case 6:
        setStyleSheet(
            QStringLiteral("QMainWindow{background:#cfdcee;} QDockWidget::title{background:qlineargradient("
                           "x1:0,y1:0,x2:0,y2:1,stop:0 #e4ecf7,stop:1 #a9c2e4);padding:2px;}"
                           " QToolBar{background:#dfe8f5;}"));
        break;
    default:
        setStyleSheet(
            QStringLiteral("QMainWindow{background:#e8e8e8;} QDockWidget::title{background:#cfcfcf;"
                           "padding:2px;} QToolBar{background:#ececec;}"));
        break;
    }
    // Sent after the style sheet is in place, so panes that react to the event already see the new
    // look.
    NotifyPanes(kPaneEventThemeChanged, nullptr, 0);
}

void ZorvMainFrame::SetTitleBarsHidden(bool hidden)
{
    hideTitleBars_ = hidden;
    for (ZorvPane* pane : Panes()) ApplyTitleBar(pane);
}

void ZorvMainFrame::ApplyTitleBar(ZorvPane* pane) const
{
    // An empty title-bar widget hides a dock widget's title bar.
    if (hideTitleBars_) {
        // A title-bar widget that is already there is kept, so repeated calls do not pile up new
        // ones.
        if (!pane->titleBarWidget()) pane->setTitleBarWidget(new QWidget(pane));
    } else if (QWidget* bar = pane->titleBarWidget()) {
        // Setting null brings the native title bar back but does not delete the old widget, so
        // that is done by hand afterwards.
        pane->setTitleBarWidget(nullptr);
        delete bar;
    }
}

void ZorvMainFrame::ApplyThemeAndTitleBars()
{
    ApplyTheme(theme_);
    SetTitleBarsHidden(hideTitleBars_);
}

// Applies to toolbars that are direct children of the window; toolbars inside the panes are not
// touched.
void ZorvMainFrame::SetBarOptions(const CommandBarOptions& options)
{
    barOptions_ = options;
    const int size = options.largeIcons ? 24 : 16;
    for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->setIconSize(QSize(size, size));
    SetTextBelowIcons(options.textBelowIcons);
}

std::vector<CommandCategory> ZorvMainFrame::CustomizeCategories()
{
    std::vector<CommandCategory> categories;
    CommandCategory builtIn{tr("Built-in Menus"), {}};
    // A menu's own category, then those of its popups; empty ones are left out.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        // An index is kept instead of a reference because the recursive calls append to the vector
        // and may move its elements.
        const auto at = static_cast<std::ptrdiff_t>(categories.size());
        categories.push_back({menu->title(), {}});
        std::vector<QMenu*> popups;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            if (a->menu())
                popups.push_back(a->menu());
            else if (a->data().isValid())
                categories[static_cast<std::size_t>(at)].commands << a;
        }
        // Popups are walked after the menu's own category is filled. If File at index 0 holds
        // nothing but a popup at index 1, File is erased once the walk is done and the popup's
        // category moves to index 0. Indexes held by outer calls are lower and stay valid.
        for (QMenu* popup : popups) walk(popup);
        if (categories[static_cast<std::size_t>(at)].commands.isEmpty()) categories.erase(categories.begin() + at);
    };
    for (QAction* top : menuBar()->actions()) {
        if (!top->menu()) continue;
        builtIn.commands << top;
        walk(top->menu());
    }
    CommandCategory all{tr("All Commands"), {}};
    for (const auto& [id, action] : commands_) all.commands << action;
    categories.push_back(all);
    categories.push_back(builtIn);
    return categories;
}

void ZorvMainFrame::ShowCustomizeDialog()
{
    std::vector<ToolRec> tools;
    ToolsFromString(tools_, tools);
    // A null tools pointer is passed when user tools are switched off. The sheet gets the address
    // of the local vector, which is declared first so that it outlives the sheet.
    CustomizeSheet sheet(CustomizeCategories(), userToolsEnabled_ ? &tools : nullptr, barOptions_, this, DefaultKeys());
    sheet.optionsChanged = [this](const CommandBarOptions& o) { SetBarOptions(o); };
    sheet.toolsCommitted = [this](std::vector<ToolRec> edited) {
        // A tool the user left as it came keeps asking; one edited here is the user's own.
        MarkUnconfirmedTools(edited, unconfirmedTools_);
        tools_ = ToolsToString(edited);
        unconfirmedTools_ = UnconfirmedToolsToString(edited);
    };
    if (runCustomizeSheet)
        runCustomizeSheet(sheet);
    else
        sheet.exec();
}

void ZorvMainFrame::SetTextBelowIcons(bool on)
{
    // The setting is held in two places and this keeps them equal: SaveLayout writes
    // textBelowIcons_, while the customize dialog is handed barOptions_.
    textBelowIcons_ = on;
    barOptions_.textBelowIcons = on;
    for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

// ---- Commands ------------------------------------------------------------------------

QAction* ZorvMainFrame::Command(int id, const QString& text)
{
    // Asking again for a known ID returns the same action, so menus, toolbars and shortcuts share
    // one state. A non-empty text renames it everywhere; an empty one leaves it alone.
    auto it = commands_.find(id);
    if (it != commands_.end()) {
        if (!text.isEmpty()) it->second->setText(text);
        return it->second;
    }
    auto* action = new QAction(text.isEmpty() ? QString::number(id) : text, this);
    // CustomizeCategories lists just those menu entries that carry data, so the ID stored here is
    // what makes a command appear under its menu.
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    commands_[id] = action;
    return action;
}

QAction* ZorvMainFrame::FindCommand(int id) const
{
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

// False means that neither the active pane nor the frame knows the command.
bool ZorvMainFrame::RouteCommand(int id)
{
    if (ZorvPane* pane = GetActivePane(); pane && pane->HandleCommand(id)) return true;
    return HandleFrameCommand(id);
}

void ZorvMainFrame::UpdateCommands()
{
    ZorvPane* pane = GetActivePane();
    for (auto& [id, action] : commands_) {
        ZorvPane::CommandState state;
        // Starts from the present check mark, so an updater that sets nothing but the enabled
        // state does not clear it. Commands nobody knows are left as they are.
        state.checked = action->isChecked();
        bool known = pane && pane->UpdateCommand(id, state);
        if (!known) known = UpdateFrameCommand(id, state);
        if (!known) continue;
        action->setVisible(state.visible);
        action->setEnabled(state.enabled);
        // setChecked has no effect on an action that is not checkable, so this has to come first.
        // An action turns checkable the first time it is reported checked and stays so when it is
        // later unchecked.
        if (action->isCheckable() != state.checked) action->setCheckable(action->isCheckable() || state.checked);
        action->setChecked(state.checked);
    }
    // The panes' own toolbars.
    for (const Entry& e : panes_)
        if (e.pane) e.pane->UpdateToolbarCommands();
}

// Refreshes the commands just before the menu opens, instead of showing what the last timer tick
// left.
void ZorvMainFrame::WatchMenu(QMenu* menu) { connect(menu, &QMenu::aboutToShow, this, &ZorvMainFrame::UpdateCommands); }

// Without a handler installed the text is dropped, so callers must also report failure through
// their return value.
void ZorvMainFrame::Message(const QString& text)
{
    if (showMessage) showMessage(text);
}

// True means the ID belongs to the frame, not that the action succeeded: a cancelled file dialog
// or a missing context pane also returns true.
bool ZorvMainFrame::HandleFrameCommand(int id)
{
    switch (id) {
    case kCmdThemeBlue: ApplyTheme(2); return true;
    case kCmdThemeBlueVista: ApplyTheme(6); return true;
    case kCmdThemeIcyGray: ApplyTheme(4); return true;
    case kCmdTextBelowIcons: SetTextBelowIcons(!textBelowIcons_); return true;
    case kCmdHideTitleBars: SetTitleBarsHidden(!hideTitleBars_); return true;
    case kCmdCustomize:
    case kCmdCustomizePane: ShowCustomizeDialog(); return true;
    case kCmdResetLayout:
        RemoveAllPanes();
        CreateDefaultLayout();
        update();
        return true;
    case kCmdApplyLayout1: ApplyLayout(0); return true;
    case kCmdApplyLayout2: ApplyLayout(1); return true;
    case kCmdSaveAsLayout1: SaveLayoutFile(layout1Path_); return true;
    case kCmdSaveAsLayout2: SaveLayoutFile(layout2Path_); return true;
    case kCmdLoadLayoutFromFile:
        if (chooseFile) {
            const QString path = chooseFile(false, tr("XML Layout Files (*.xml);;All Files (*)"));
            if (!path.isEmpty()) {
                // The flag covers just this one load and makes LoadLayoutDocument list all the
                // file's tools as unconfirmed. It is cleared right after, so that the two layout
                // slots keep the confirmations stored in them.
                toolsFromPickedFile_ = true;
                ApplyLayoutCommand(path.toStdString());
                toolsFromPickedFile_ = false;
            }
        }
        return true;
    case kCmdSaveLayoutToFile:
        if (chooseFile) {
            const QString path = chooseFile(true, tr("XML Layout Files (*.xml);;All Files (*)"));
            if (!path.isEmpty()) SaveLayoutFile(path.toStdString());
        }
        return true;
    case kCmdToggleToolbar:
        if (contextPane_) contextPane_->ToggleToolbar();
        return true;
    case kCmdFloatAndCenter:
        if (contextPane_) {
            const FrameRect r = GetCenteredRect(contextPane_);
            // The pane has to be floating before it is placed, because a docked pane's geometry
            // belongs to the dock layout.
            contextPane_->setFloating(true);
            const QPoint topLeft = mapToGlobal(QPoint(r.left, r.top));
            contextPane_->setGeometry(topLeft.x(), topLeft.y(), r.right - r.left, r.bottom - r.top);
        }
        return true;
    case kCmdDockTop:
    case kCmdDockBottom:
    case kCmdDockLeft:
    case kCmdDockRight:
        if (contextPane_) {
            const int dir = id == kCmdDockTop      ? kDockTop
                            : id == kCmdDockBottom ? kDockBottom
                            : id == kCmdDockLeft   ? kDockLeft
                                                   : kDockRight;
            // Returned to the dock before it is moved to the new area, then shown in case it had
            // been closed.
            contextPane_->setFloating(false);
            addDockWidget(AreaOf(dir), contextPane_);
            contextPane_->show();
        }
        return true;
    default: return false;
    }
}

// Frame commands not listed here return false, so UpdateCommands leaves their actions alone and
// they stay enabled.
bool ZorvMainFrame::UpdateFrameCommand(int id, ZorvPane::CommandState& state)
{
    switch (id) {
    case kCmdThemeBlue: state.checked = theme_ == 2; return true;
    case kCmdThemeBlueVista: state.checked = theme_ == 6; return true;
    case kCmdThemeIcyGray: state.checked = theme_ == 4; return true;
    case kCmdTextBelowIcons: state.checked = textBelowIcons_; return true;
    case kCmdHideTitleBars: state.checked = hideTitleBars_; return true;
    case kCmdToggleToolbar:
        // A pane without a toolbar resource has nothing to toggle, so the entry is greyed for it,
        // as it is when no pane has been right-clicked.
        state.enabled = contextPane_ && contextPane_->ToolbarResource() != 0;
        state.checked = contextPane_ && contextPane_->IsToolbarVisible();
        return true;
    case kCmdFloatAndCenter:
    case kCmdDockTop:
    case kCmdDockBottom:
    case kCmdDockLeft:
    case kCmdDockRight: state.enabled = contextPane_ != nullptr; return true;
    default: return false;
    }
}

}  // namespace brennot::zorvui
