/*
 * Shows the event statistics table in a docked grid view and keeps its columns as wide as the
 * view. CreateClientWindow makes the view object first, because the widget refers to its grid, and
 * hands it to the opened callback once filled and fitted; the destructor calls the same callback
 * with null. Resizes reach FitColumns through an event filter.
 */
#include "properties/ui/PropPaneEventStat.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QScrollBar>

#include "zorvui/ui/GridView.h"

namespace brennot::properties {

PropPaneEventStat::PropPaneEventStat(EventStatHost& host, std::function<void(EventStatView*)> opened)
    : ZorvPane(kStatisticsPaneId), host_(host), opened_(std::move(opened))
{
}

PropPaneEventStat::~PropPaneEventStat()
{
    if (view_ && opened_) opened_(nullptr);
    // Without the filter, events sent during the widget's destruction no longer reach this
    // half-destroyed pane.
    if (gridView_) gridView_->removeEventFilter(this);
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
        // A click beside the cells gives column 0 and row -1, which the line below turns into
        // section 2.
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
        // The call returns when the menu has closed, so the menu can live on the stack.
        menu.exec(gridView_->viewport()->mapToGlobal(at));
    });
    gridView_->installEventFilter(this);
    fitted_ = gridView_;
    view_->RebuildTable();
    FitColumns();
    if (opened_) opened_(view_.get());
    return gridView_;
}

bool PropPaneEventStat::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: a widget being destroyed still sends events.
    if (event->type() == QEvent::Resize && watched == fitted_) FitColumns();
    return ZorvPane::eventFilter(watched, event);
}

void PropPaneEventStat::FitColumns()
{
    if (!view_ || !gridView_) return;
    // The client width: inside the frame and beside a shown vertical scroll bar.
    int width = gridView_->width() - 2 * gridView_->frameWidth();
    // A 500 wide table with a frame of 1 and a shown bar of 15 leaves 500 - 2 - 15 = 483 for the
    // columns.
    if (gridView_->verticalScrollBar()->isVisible()) width -= gridView_->verticalScrollBar()->width();
    const QFontMetrics metrics(gridView_->font());
    view_->FitColumns(
        width, [&metrics](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); });
}

}  // namespace brennot::properties
