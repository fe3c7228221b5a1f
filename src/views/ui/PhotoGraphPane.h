#pragma once
// The docking pane of one photometry graph: the plot widget over its
// PhotoGraph, and the "PhotoTools" toolbar with the x-range commands, Reset
// Y Range and the "Auto Y Scale:" check box.

#include <QAction>
#include <QCheckBox>
#include <QPointer>

#include <memory>

#include "views/PhotoGraph.h"
#include "views/ui/PlotWidget.h"
#include "zorvui/ui/ZorvPane.h"

namespace brennot::views {

class PhotoGraphPane : public zorvui::ZorvPane {
    Q_OBJECT
public:
    /// `paneId` one of kPhotoGraphPanes; the graph registers in `table`
    /// while its window exists.
    PhotoGraphPane(int paneId, PhotoGraphLinks links, std::shared_ptr<PhotoGraphTable> table);
    ~PhotoGraphPane() override;

    QString GetPaneTitle() const override;
    QSize GetDefaultSize() const override { return {440, 300}; }
    QWidget* CreateClientWindow(QWidget* parent) override;
    bool HandleCommand(int id) override;
    bool UpdateCommand(int id, CommandState& state) override;

    PhotoGraph& Graph() { return *graph_; }
    PlotWidget* Plot() const { return plot_; }
    QCheckBox* AutoYCheck() const { return autoY_; }
    /// Sets the check box when it differs (the visualisation window's item changed).
    void SetAutoYScaleCheck(bool on);
    /// The toolbar's commands shown and enabled by the graph's state.
    void RefreshToolbar();

private:
    const PhotoGraphPaneInfo info_;
    std::unique_ptr<PhotoGraph> graph_;
    std::shared_ptr<PhotoGraphTable> table_;
    QPointer<PlotWidget> plot_;
    QPointer<QCheckBox> autoY_;
    QPointer<QAction> increase_, decrease_, resetY_;
};

}  // namespace brennot::views
