#include "properties/ui/PropPaneEventStat.h"

#include <QMenu>

#include "zorvui/ui/GridView.h"

namespace brennot::properties {

PropPaneEventStat::PropPaneEventStat(EventStatHost& host, std::function<void(EventStatView*)> opened)
    : ZorvPane(kStatisticsPaneId), host_(host), opened_(std::move(opened))
{
}

PropPaneEventStat::~PropPaneEventStat()
{
    if (view_ && opened_) opened_(nullptr);
    delete gridView_.data();  // before the grid it shows
}

QWidget* PropPaneEventStat::CreateClientWindow(QWidget* parent)
{
    view_ = std::make_unique<EventStatView>(host_);
    gridView_ = new zorvui::GridView(view_->Grid(), parent);
    gridView_->setObjectName(QStringLiteral("c1234"));
    gridView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gridView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = gridView_->indexAt(at);
        zorvui::GridTableModel* model = gridView_->TableModel();
        const int col = index.isValid() ? model->GridCol(index.column()) : 0;
        const int row = index.isValid() ? model->GridRow(index.row()) : -1;
        // 1 data cells, 2 top heading, 3 side heading, 4 corner.
        const int section = row >= 0 ? (col >= 0 ? 1 : 3) : (col >= 0 ? 2 : 4);
        EventStatGrid& grid = view_->Grid();
        if (!grid.OnMenuStart(col, row, section) || grid.MenuItems().empty()) return;
        QMenu menu(gridView_);
        for (const auto& [id, text] : grid.MenuItems())
            connect(menu.addAction(QString::fromStdString(text)), &QAction::triggered, this,
                    [this, col, row, section, id = id] {
                        if (view_) view_->Grid().OnMenuCommand(col, row, section, id);
                    });
        menu.exec(gridView_->viewport()->mapToGlobal(at));
    });
    view_->RebuildTable();
    if (opened_) opened_(view_.get());
    return gridView_;
}

}  // namespace brennot::properties
