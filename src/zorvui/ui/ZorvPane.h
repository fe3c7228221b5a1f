#pragma once
// The base of every docking pane: a QDockWidget around a small inner
// QMainWindow that carries the pane's own toolbar (when it has one) and
// hosts one client widget. Derived panes give the title, the sizes, the
// client widget and what they do with pane events; the main frame
// (ZorvMainFrame) owns the panes in its pane table.

#include <QDockWidget>
#include <QPointer>
#include <QSize>
#include <QString>

#include <map>
#include <memory>
#include <string>

class QAction;
class QMainWindow;
class QToolBar;

namespace brennot::zorvui {

class ZorvPane;

/// Pane events the base library sends: a theme change, and a pane shown
/// again while already attached (take the focus).
inline constexpr int kPaneEventThemeChanged = 10;
inline constexpr int kPaneEventShownAgain = 19;

/// Key/value exchange of a layout section (loading or saving).
class LayoutExchange {
public:
    explicit LayoutExchange(bool loading) : loading_(loading) {}
    bool IsLoading() const { return loading_; }
    /// Loads the value stored under `key` into `value` (the default when
    /// missing), or stores `value`.
    void ExchangeInt(const std::string& key, int& value, int defaultValue);
    void ExchangeBool(const std::string& key, bool& value, bool defaultValue);
    void ExchangeString(const std::string& key, std::string& value, const std::string& defaultValue);
    std::map<std::string, std::string>& Values() { return values_; }

private:
    bool loading_;
    std::map<std::string, std::string> values_;
};

/// A pane's saved options: its toolbar's visibility, position (0 top,
/// 1 bottom, 2 left, 3 right; above 3 means top), text below icons and large
/// icons.
class PaneOptions {
public:
    virtual ~PaneOptions() = default;
    virtual void Exchange(LayoutExchange& ex);

    bool showToolbar = false;
    int toolbarPosition = 0;
    bool textBelowIcons = false;
    bool largeIcons = false;
};

class ZorvPane : public QDockWidget {
    Q_OBJECT
public:
    explicit ZorvPane(int paneId);
    ~ZorvPane() override;

    int PaneId() const { return paneId_; }
    int DockingId() const { return dockingId_; }
    void SetDockingId(int id) { dockingId_ = id; }

    virtual QString GetPaneTitle() const = 0;
    virtual QSize GetMinSize() const { return {30, 30}; }
    virtual QSize GetMaxSize() const { return {32000, 32000}; }
    virtual QSize GetDefaultSize() const { return {400, 400}; }
    /// Told of another pane's event (NotifyPanes).
    virtual void OnPaneEvent(ZorvPane* sender, int code, int value);
    /// Makes the hosted widget (null: an empty pane).
    virtual QWidget* CreateClientWindow(QWidget* parent);
    /// A command routed to the pane (its own, then its hosted widget's);
    /// true when handled. The update query says whether the pane knows the
    /// command and sets its state.
    virtual bool HandleCommand(int id);
    struct CommandState {
        bool visible = true;
        bool enabled = true;
        bool checked = false;
    };
    virtual bool UpdateCommand(int id, CommandState& state);

    /// The toolbar to build when the window is made (call in the constructor).
    void SetToolbar(int resourceId, const QString& title);
    int ToolbarResource() const { return toolbarResource_; }
    QToolBar* Toolbar() const { return toolbar_; }
    /// Adds an action (with its command ID) to the pane's toolbar; null
    /// when the pane has no toolbar.
    QAction* AddToolbarCommand(int id, const QString& text);
    void AddToolbarSeparator();
    /// The toolbar's commands shown and enabled as the pane's update query
    /// says (the frame's command update runs it for every pane).
    void UpdateToolbarCommands();

    /// Builds the inner window, the toolbar and the hosted widget once.
    void EnsureWindow();
    QWidget* HostedWidget() const { return hosted_; }
    void SetHostedWidget(QWidget* widget) { hosted_ = widget; }

    void SetOptions(std::unique_ptr<PaneOptions> options) { options_ = std::move(options); }
    PaneOptions* Options() const { return options_.get(); }
    /// Saves the toolbar state into the options and exchanges them; loading
    /// applies them.
    void ExchangeOptions(LayoutExchange& ex);
    void ApplyOptions();

    void SetToolbarPosition(int position);
    void ToggleToolbar();
    bool IsToolbarVisible() const;
    bool GetLargeIcons() const;
    bool GetTextBelowIcons() const;
    void SetLargeIcons(bool on);
    void SetTextBelowIcons(bool on);

signals:
    void CommandTriggered(int id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    /// Sends a key on to the hosted widget; false when it is not sent.
    bool ForwardKey(QKeyEvent* event);

    const int paneId_;
    int dockingId_ = -1;
    int toolbarResource_ = 0;
    QString toolbarTitle_;
    QMainWindow* inner_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QPointer<QWidget> hosted_;
    std::unique_ptr<PaneOptions> options_;
    bool windowMade_ = false;
    bool forwardingKey_ = false;
};

/// A titled pane with no content yet (its class comes with a later part of
/// the program); it keeps its place in layouts.
class PlaceholderPane : public ZorvPane {
    Q_OBJECT
public:
    PlaceholderPane(int paneId, QString title) : ZorvPane(paneId), title_(std::move(title)) {}
    QString GetPaneTitle() const override { return title_; }
    QWidget* CreateClientWindow(QWidget* parent) override;

private:
    QString title_;
};

}  // namespace brennot::zorvui
