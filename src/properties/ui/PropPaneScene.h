#pragma once
// The docking panes of a source's scene windows: the arena-and-zones window
// (its grid and the toolbar of twelve commands) and the zone-sequence
// window (its grid and four commands). A pane makes its window when its
// client is made and enters it in its table of open windows; its
// destruction takes it out again. The toolbars use 24 x 24 icons and follow
// the main frame's "Text Below Toolbar Icons" option; the Delete key,
// released over the grid while no item is being typed in, deletes what is
// selected.

#include <QPointer>

#include <memory>

#include "properties/PropWndEvents.h"
#include "properties/PropWndScene.h"
#include "properties/PropWndZoneSeq.h"
#include "properties/ui/PropGridWidget.h"
#include "zorvui/ui/ZorvPane.h"

namespace brennot::properties {

/// What the two panes share: the grid widget, the toolbar and the Delete key.
class ScenePaneBase : public zorvui::ZorvPane {
    Q_OBJECT
public:
    ScenePaneBase(int paneId, int source, SceneHost& host, bool textBelowIcons);
    ~ScenePaneBase() override;

    QSize GetDefaultSize() const override { return {300, 500}; }
    void OnPaneEvent(zorvui::ZorvPane* sender, int code, int value) override;
    bool HandleCommand(int id) override;
    bool UpdateCommand(int id, zorvui::ZorvPane::CommandState& state) override;

    int Source() const { return source_; }
    PropGridWidget* Widget() const { return widget_; }
    /// The toolbar's commands shown, enabled, checked and explained as the
    /// window's rules say now.
    void RefreshToolbar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Builds the toolbar with `commands` and the widget over `grid`.
    QWidget* MakeClient(QWidget* parent, PropGridModel& grid, const int* commands, int count);
    virtual properties::CommandState StateOf(int command) const = 0;
    virtual void Run(int command) = 0;
    virtual void DeleteKey() = 0;
    /// The toolbar text of one of the pane's commands ("\nTooltip\nCaption").
    virtual std::string CommandTextOf(int command) const { return CommandText(command); }

    const int source_;
    SceneHost& host_;
    bool textBelowIcons_;
    QPointer<PropGridWidget> widget_;
};

class PropPaneScene : public ScenePaneBase {
    Q_OBJECT
public:
    PropPaneScene(int paneId, int source, SceneHost& host, SourceWindowTable<PropWndScene>& windows,
                  bool photometryMode, bool photometrySource, bool textBelowIcons);
    ~PropPaneScene() override;

    QString GetPaneTitle() const override;
    QWidget* CreateClientWindow(QWidget* parent) override;
    /// Null before the client window is made.
    PropWndScene* Window() const { return window_.get(); }

private:
    properties::CommandState StateOf(int command) const override;
    void Run(int command) override;
    void DeleteKey() override;

    SourceWindowTable<PropWndScene>& windows_;
    std::string title_;
    std::unique_ptr<PropWndScene> window_;
};

class PropPaneZoneSeq : public ScenePaneBase {
    Q_OBJECT
public:
    PropPaneZoneSeq(int paneId, int source, SceneHost& host, SourceWindowTable<PropWndZoneSeq>& windows,
                    bool photometryMode, bool textBelowIcons);
    ~PropPaneZoneSeq() override;

    QString GetPaneTitle() const override;
    QWidget* CreateClientWindow(QWidget* parent) override;
    PropWndZoneSeq* Window() const { return window_.get(); }

private:
    properties::CommandState StateOf(int command) const override;
    void Run(int command) override;
    void DeleteKey() override;

    SourceWindowTable<PropWndZoneSeq>& windows_;
    std::string title_;
    std::unique_ptr<PropWndZoneSeq> window_;
};

/// The tracking-events pane of a source: its grid and the add and delete
/// commands.
class PropPaneEvents : public ScenePaneBase {
    Q_OBJECT
public:
    PropPaneEvents(int paneId, int source, SceneHost& host, SourceWindowTable<PropWndEvents>& windows,
                   bool photometryMode, bool photometrySource, bool textBelowIcons);
    ~PropPaneEvents() override;

    QString GetPaneTitle() const override;
    QSize GetDefaultSize() const override { return {250, 500}; }
    QWidget* CreateClientWindow(QWidget* parent) override;
    PropWndEvents* Window() const { return window_.get(); }

private:
    properties::CommandState StateOf(int command) const override;
    void Run(int command) override;
    void DeleteKey() override;

    SourceWindowTable<PropWndEvents>& windows_;
    std::string title_;
    std::unique_ptr<PropWndEvents> window_;
};

}  // namespace brennot::properties
