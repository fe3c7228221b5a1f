#pragma once
// The docking panes of the combination-events windows: a source's pane
// (1020-1027) and the program's "Global Combo" pane (915), each with its
// grid and the add and delete commands. A pane makes its window when its
// client is made and enters it in the table of open windows; its
// destruction takes it out again.

#include <memory>

#include "properties/PropWndComb.h"
#include "properties/ui/PropPaneScene.h"

namespace brennot::properties {

class PropPaneComb : public ScenePaneBase {
    Q_OBJECT
public:
    /// `source` -1 makes the global pane.
    PropPaneComb(int paneId, int source, SceneHost& scene, CombHost& host, CombWindowTable& windows,
                 bool photometryMode, bool photometrySource, bool textBelowIcons);
    ~PropPaneComb() override;

    QString GetPaneTitle() const override;
    QSize GetDefaultSize() const override { return {250, 500}; }
    QWidget* CreateClientWindow(QWidget* parent) override;
    PropWndComb* Window() const { return window_.get(); }

private:
    properties::CommandState StateOf(int command) const override;
    void Run(int command) override;
    void DeleteKey() override;
    std::string CommandTextOf(int command) const override { return CombCommandText(command); }

    CombHost& combHost_;
    CombWindowTable& windows_;
    std::string title_;
    std::unique_ptr<PropWndComb> window_;
};

}  // namespace brennot::properties
