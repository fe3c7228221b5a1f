#pragma once
// The "Sessions" pane (1011): the sessions grid of the current experiment
// under the pane's toolbar (trajectory view, session video, comment). The
// view's logic is TrialsView; the frame side of it (the list, the session
// loader, the saved inclusion, the dialogs) is this pane's host over the
// main window. A right click on the grid opens its menu (4200/4201).

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "experviews/TrialsView.h"
#include "zorvui/ui/GridView.h"
#include "zorvui/ui/ZorvPane.h"

class QMenu;

namespace brennot::frame {

class MainWindow;

class SessionsPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    explicit SessionsPane(MainWindow& main);
    ~SessionsPane() override;

    QString GetPaneTitle() const override { return QStringLiteral("Sessions"); }
    QSize GetDefaultSize() const override { return {500, 200}; }
    QWidget* CreateClientWindow(QWidget* parent) override;
    bool HandleCommand(int id) override;
    bool UpdateCommand(int id, CommandState& state) override;

    /// The sessions shown again from the experiment list.
    void Refresh();
    /// Null before the client window is made.
    experviews::TrialsView* View() const { return view_.get(); }
    zorvui::GridView* GridView() const { return gridView_; }
    /// The grid's menu as a right click at a row opens it (shown unless
    /// tests take it here).
    QMenu* MakeGridMenu(QWidget* parent);
    /// Tests answer the comment dialog here.
    std::function<std::optional<std::string>(const std::string& current)> editComment;
    /// Tests answer the save dialog of the session exports here (folder, name).
    std::function<std::string(const std::string& folder, const std::string& name)> chooseResultFile;

private:
    class Host;
    void LayOut();
    MainWindow& main_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<experviews::TrialsView> view_;
    QPointer<QWidget> client_;
    QPointer<zorvui::GridView> gridView_;
};

}  // namespace brennot::frame
