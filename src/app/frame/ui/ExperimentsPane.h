#pragma once
// The "Experiments" pane (1010): the experiments view's three grids stacked
// (configuration facts, experiment list, descriptors) under the pane's
// toolbar. The view's logic is ExperView; the frame side of it (the list,
// the checks, message 1046, the dialogs) is this pane's host over the main
// window. Refills of the grids reach no handler (the view fills them
// itself; the grids report only the user's clicks and edits).

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "experviews/ExperDialogs.h"
#include "experviews/ExperView.h"
#include "zorvui/ui/GridView.h"
#include "zorvui/ui/ZorvPane.h"

namespace brennot::frame {

class MainWindow;

class ExperimentsPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    explicit ExperimentsPane(MainWindow& main);
    ~ExperimentsPane() override;

    QString GetPaneTitle() const override { return QStringLiteral("Experiments"); }
    QSize GetDefaultSize() const override { return {400, 300}; }
    QWidget* CreateClientWindow(QWidget* parent) override;
    bool HandleCommand(int id) override;
    bool UpdateCommand(int id, CommandState& state) override;

    /// Everything shown again from the experiment list.
    void Refresh();
    /// Null before the client window is made.
    experviews::ExperView* View() const { return view_.get(); }
    zorvui::GridView* ConfigGridView() const { return configView_; }
    zorvui::GridView* ExperimentGridView() const { return experimentView_; }
    zorvui::GridView* DescriptorGridView() const { return descriptorView_; }

    /// Tests answer the comment dialog and the folder chooser here.
    std::function<std::optional<std::string>(const std::string& current)> editComment;
    std::function<std::string()> chooseFolder;
    std::function<bool(experviews::ExperOptionsForm&)> editOptions;

private:
    class Host;
    void LayOut();
    MainWindow& main_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<experviews::ExperView> view_;
    QPointer<QWidget> client_;
    QPointer<zorvui::GridView> configView_, experimentView_, descriptorView_;
};

}  // namespace brennot::frame
