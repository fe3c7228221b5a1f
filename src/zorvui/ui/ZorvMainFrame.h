#pragma once
// The base of the program's main window: a QMainWindow with the table of
// every docking pane (ZorvPane), docking IDs 100 + counter, XML layout files
// (command bars, docking layout, GUI options, pane options, window
// placement), three themes, the layout commands and the command router:
// QActions carry the numeric command ID; a command goes to the active pane
// (and its hosted widget) first, then to the frame; update rules run before
// a menu shows and on a timer.

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zorvui/CustomizePages.h"
#include "zorvui/FrameLayout.h"
#include "zorvui/ui/ZorvPane.h"

class QAction;
class QMenu;
class QTimer;

namespace brennot::zorvui {

/// Command IDs of the base frame.
enum BaseCommand : int {
    kCmdThemeIcyGray = 46009,
    kCmdThemeBlue = 46010,
    kCmdThemeBlueVista = 46062,
    kCmdTextBelowIcons = 46005,
    kCmdHideTitleBars = 46067,
    kCmdResetLayout = 46011,
    kCmdSaveLayoutToFile = 46012,
    kCmdLoadLayoutFromFile = 46013,
    kCmdApplyLayout1 = 46014,
    kCmdApplyLayout2 = 46015,
    kCmdSaveAsLayout1 = 46065,
    kCmdSaveAsLayout2 = 46066,
    kCmdCustomize = 46004,
    kCmdCustomizePane = 35001,
    kCmdToggleToolbar = 46091,
    kCmdFloatAndCenter = 46099,
    kCmdDockTop = 46100,
    kCmdDockBottom = 46101,
    kCmdDockLeft = 46102,
    kCmdDockRight = 46103,
};

/// Docking directions: 0 left, 1 right, 2 top, 3 bottom.
enum DockDirection : int { kDockLeft = 0, kDockRight = 1, kDockTop = 2, kDockBottom = 3 };

/// The stored window placement (show command 1 normal, 2 minimised,
/// 3 maximised; the normal rectangle as left, top, right, bottom).
struct WindowPlacement {
    int flags = 0;
    int showCmd = 1;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool loaded = false;
};

class CustomizeSheet;
struct CommandCategory;

class ZorvMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit ZorvMainFrame(QWidget* parent = nullptr);
    ~ZorvMainFrame() override;

    // Layout files: <folder>/<base><suffix>_gui.xml, _gui1.xml, _gui2.xml.
    void SetLayoutNames(const std::filesystem::path& folder, const std::string& base, const std::string& suffix = {});
    const std::filesystem::path& GuiLayoutPath() const { return guiLayoutPath_; }
    std::filesystem::path LayoutPath(int which) const { return which == 0 ? layout1Path_ : layout2Path_; }

    // Pane table.
    ZorvPane* AddPane(ZorvPane* pane, int direction, ZorvPane* neighbour = nullptr);
    /// The pane joins the neighbour's tab group.
    void AttachPane(ZorvPane* pane, ZorvPane* neighbour);
    ZorvPane* FindPane(int paneId) const;
    ZorvPane* PaneByDockingId(int dockingId) const;
    void PresentPane(ZorvPane* pane);
    void ClosePane(ZorvPane* pane);
    void RemoveAllPanes();
    void NotifyPanes(int code, ZorvPane* sender, int value);
    ZorvPane* GetActivePane();
    void SetActivePane(ZorvPane* pane) { activePane_ = pane; }
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    int PaneCounter() const { return counter_; }
    /// The panes in table order.
    std::vector<ZorvPane*> Panes() const;
    /// The centred rectangle of a pane, in frame client co-ordinates.
    FrameRect GetCenteredRect(const ZorvPane* pane) const;

    // Layouts.
    std::string SaveLayout();
    /// False when a pane of the layout cannot be made (the layout is obsolete).
    bool LoadLayout(const std::string& xml);
    bool LoadLayoutFile(const std::filesystem::path& path);
    /// Everything of a layout file but its panes and the window placement:
    /// the command bars and keys, the GUI options and tools, the frame's data
    /// and the options of the panes in the table. False when the file is
    /// missing, or obsolete when it is there but cannot be read as a layout.
    bool LoadLayoutSettings(const std::filesystem::path& path);
    bool ApplyLayoutFile(const std::filesystem::path& path);
    bool ApplyLayout(int which);
    bool IsLayoutSaved(int which) const;
    bool SaveLayoutFile(const std::filesystem::path& path);
    void LoadWindowPlacement(const std::filesystem::path& path);
    /// Shows the window with the stored placement when one was loaded.
    void ShowFrame();
    /// Moves the shown window to the stored placement (the last layout
    /// file's) when one was loaded: its rectangle, or maximised.
    void PlaceWindow();
    bool IsLayoutObsolete() const { return layoutObsolete_; }
    bool IsLayoutLoaded() const { return layoutLoaded_; }
    void SetSaveLayoutOnDestroy(bool on) { saveLayoutOnDestroy_ = on; }
    /// Saves the GUI layout (when set) and removes the panes; the derived
    /// frame calls it when the window closes.
    void SaveAndRemovePanes();
    const WindowPlacement& StoredPlacement() const { return placement_; }

    // Themes: 2 "Vantor Blue", 6 "Vantor Blue Vista", any other "Icy Gray" (4).
    void ApplyTheme(int theme);
    int Theme() const { return theme_; }
    bool TitleBarsHidden() const { return hideTitleBars_; }
    /// Hides or shows the title bars of every pane, also of panes added later.
    void SetTitleBarsHidden(bool hidden);
    /// Puts the stored theme and title-bar choice (a loaded layout's) on the
    /// window, so that it agrees with their check marks.
    void ApplyThemeAndTitleBars();
    bool TextBelowIcons() const { return textBelowIcons_; }
    void SetTextBelowIcons(bool on);
    const std::string& ToolsString() const { return tools_; }
    void SetToolsString(const std::string& tools) { tools_ = tools; }
    /// The tools that came with a layout file the user picked (Load Layout
    /// From File) and have not run yet, in storage form: each shows its
    /// command and asks before it first runs. The list goes with the
    /// program's own layouts, so a restart does not make them trusted.
    const std::string& UnconfirmedToolsString() const { return unconfirmedTools_; }
    /// The user agreed to run `tool`: it no longer asks.
    void ConfirmTool(const ToolRec& tool);

    // Command-bar options (the customise sheet's options page), stored in
    // the layout's "CommandBars" section.
    const CommandBarOptions& BarOptions() const { return barOptions_; }
    /// Applies them: large (24 x 24) or small (16 x 16) toolbar icons and
    /// text below icons; the personalised-menu options are only stored.
    void SetBarOptions(const CommandBarOptions& options);
    /// The customise sheet, modal: the commands by menu, the "Run Menu" page
    /// while user tools are enabled, the toolbar options.
    void ShowCustomizeDialog();
    void SetUserToolsEnabled(bool on) { userToolsEnabled_ = on; }
    /// The commands' keys now, and the keys they were built with (the
    /// keyboard page changes the first; the layout keeps the difference).
    KeyboardPageModel::Keys CurrentKeys() const;
    const KeyboardPageModel::Keys& DefaultKeys();
    /// How the sheet is run (tests drive it and close it); the default runs it modally.
    std::function<void(CustomizeSheet&)> runCustomizeSheet;

    // Commands.
    QAction* Command(int id, const QString& text = {});
    QAction* FindCommand(int id) const;
    /// Routes a command: active pane, then the frame. True when handled.
    bool RouteCommand(int id);
    /// Runs every update rule now.
    void UpdateCommands();
    /// Connects a menu so its commands are updated before it shows.
    void WatchMenu(QMenu* menu);
    void SetContextPane(ZorvPane* pane) { contextPane_ = pane; }
    ZorvPane* ContextPane() const { return contextPane_; }

    /// The message-box port (tests capture it).
    std::function<void(const QString&)> showMessage;
    /// The file-dialog port: (save, title, filter) -> chosen path or empty.
    std::function<QString(bool save, const QString& filter)> chooseFile;

protected:
    virtual void CreateDefaultLayout() {}
    virtual ZorvPane* CreatePaneById(int paneId, int dockingId);
    virtual void OnToolsListEmpty() {}
    virtual void OnLoadLayoutData(LayoutExchange&) {}
    virtual void OnSaveLayoutData(LayoutExchange&) {}
    /// The commands page's categories: one per menu and popup of the menu
    /// bar, then "All Commands" and "Built-in Menus".
    virtual std::vector<CommandCategory> CustomizeCategories();
    /// The frame's own commands, after the pane declined.
    virtual bool HandleFrameCommand(int id);
    virtual bool UpdateFrameCommand(int id, ZorvPane::CommandState& state);
    void Message(const QString& text);
    void SetToolsFromPickedFile(bool on) { toolsFromPickedFile_ = on; }

private:
    /// A pane deleted outside ClosePane / RemoveAllPanes clears its pointer
    /// and leaves the table.
    struct Entry {
        int dockingId;
        QPointer<ZorvPane> pane;
        const QObject* identity;
    };
    void EnterPane(ZorvPane* pane, int dockingId);
    void DockPane(ZorvPane* pane, int direction, ZorvPane* neighbour);
    /// Loads a layout document; without `withPanes` the panes in the table
    /// stay and the docking arrangement and placement are left out.
    bool LoadLayoutDocument(const std::string& xml, bool withPanes);
    void ReadPlacementFromWindow();
    void ApplyTitleBar(ZorvPane* pane) const;
    void ApplyStoredPlacement();
    void ExchangeGui(LayoutExchange& ex);
    void ExchangeBarOptions(LayoutExchange& ex);
    void ExchangePlacement(LayoutExchange& ex);
    bool ApplyLayoutCommand(const std::filesystem::path& path);

    std::vector<Entry> panes_;
    int counter_ = 0;
    QPointer<ZorvPane> activePane_;
    QPointer<ZorvPane> contextPane_;
    WindowPlacement placement_;
    int theme_ = 2;
    bool textBelowIcons_ = false;
    CommandBarOptions barOptions_;
    bool userToolsEnabled_ = true;
    bool hideTitleBars_ = false;
    std::string tools_;
    std::string unconfirmedTools_;
    bool toolsFromPickedFile_ = false;  // while a picked layout file loads
    bool layoutObsolete_ = false;
    bool layoutLoaded_ = false;
    bool saveLayoutOnDestroy_ = true;
    std::filesystem::path guiLayoutPath_, layout1Path_, layout2Path_;
    std::map<int, QAction*> commands_;
    KeyboardPageModel::Keys defaultKeys_;
    std::set<int> keysCaptured_;
    QTimer* updateTimer_ = nullptr;
};

}  // namespace brennot::zorvui
