/*
 * Keeps the list's rows in a vector behind a Qt table model and does the row edits, selection and
 * drag start on top of it. Edits of rows and headers are announced to Qt as they happen, so the
 * view and its selection follow them. Callers address rows by position, so a number from AddRow or
 * SelectedRow goes stale once an earlier row is removed.
 */
#include "zorvui/ui/ListCtrlEx.h"

#include <QColor>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace brennot::zorvui {

void ListRowsModel::SetColumns(const QStringList& headers)
{
    // A reset, since the column count may change: the view drops its selection, but rows already
    // added stay and show under the new headers.
    beginResetModel();
    headers_ = headers;
    endResetModel();
}

int ListRowsModel::AddRow(const Row& row)
{
    const int at = static_cast<int>(rows_.size());
    beginInsertRows({}, at, at);
    rows_.push_back(row);
    endInsertRows();
    return at;
}

void ListRowsModel::RemoveRow(int row)
{
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void ListRowsModel::SetGreyed(int row, bool on)
{
    if (row < 0 || row >= rowCount()) return;
    rows_[static_cast<std::size_t>(row)].greyed = on;
    emit dataChanged(index(row, 0), index(row, std::max(columnCount() - 1, 0)));
}

int ListRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : headers_.size(); }

QVariant ListRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& r = rows_[static_cast<std::size_t>(index.row())];
    // A row may hold fewer texts than there are headers: two texts under three headers leave the
    // third cell empty.
    if (role == Qt::DisplayRole) return index.column() < r.cells.size() ? r.cells[index.column()] : QString();
    // fromRgb ignores the alpha byte, which is 0 in kGreyText, so the text comes out opaque.
    if (role == Qt::ForegroundRole && r.greyed) return QColor::fromRgb(ListCtrlEx::kGreyText);
    return {};
}

QVariant ListRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    return {};
}

ListCtrlEx::ListCtrlEx(QWidget* parent) : QTableView(parent)
{
    setModel(&model_);
    // A click on a header does not sort the rows.
    setSortingEnabled(false);
    horizontalHeader()->setSortIndicatorShown(false);
    verticalHeader()->hide();
    setShowGrid(false);
    SetFullRowSelect(true);
    setDragEnabled(true);
}

void ListCtrlEx::SetFullRowSelect(bool on) { setSelectionBehavior(on ? SelectRows : SelectItems); }

bool ListCtrlEx::DeleteRow(int row, bool selectNext, const std::function<bool(quintptr)>& filter)
{
    if (row < 0 || row >= RowCount()) return false;
    // The filter is asked before anything changes, so a rejected row leaves both list and
    // selection as they were.
    if (filter && !filter(model_.RowAt(row).object)) return false;
    model_.RemoveRow(row);
    // After the removal the same number names the following row. Deleting row 4 of 5 leaves rows 0
    // to 3, and the clamp turns 4 into 3.
    if (selectNext) SelectRow(row, true);
    return true;
}

void ListCtrlEx::SelectRow(int row, bool clamp)
{
    // An empty list must leave here: the clamp below would get an upper bound of -1, under its
    // lower bound 0.
    if (RowCount() == 0) return;
    if (row < 0 || row >= RowCount()) {
        if (!clamp) return;
        row = std::clamp(row, 0, RowCount() - 1);
    }
    selectionModel()->setCurrentIndex(model_.index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ListCtrlEx::SelectedRow() const
{
    // selectedRows lists a row only when all its cells are selected, so a few picked cells count
    // as no selection.
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

QPixmap ListCtrlEx::DragImage()
{
    QRegion region;
    const int width = viewport()->width();
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        // The rectangle covers the first column only; it is widened to the viewport, and rows
        // scrolled out of sight drop out at the intersection.
        QRect r = visualRect(index);
        r.setLeft(0);
        r.setRight(width - 1);
        r = r.intersected(viewport()->rect());
        if (!r.isEmpty()) region += r;
    }
    if (region.isEmpty()) return {};
    const QRect bounds = region.boundingRect();
    QPixmap image(bounds.size());
    image.fill(Qt::transparent);
    // The region's top left corner lands at the image's origin. Rows at 40 to 59 and 80 to 99 give
    // an image 60 high, transparent from 20 to 39.
    viewport()->render(&image, QPoint(), region);
    return image;
}

void ListCtrlEx::startDrag(Qt::DropActions actions)
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(model_.mimeData(rows));
    const QPixmap image = DragImage();
    if (!image.isNull()) drag->setPixmap(image);
    drag->exec(actions);
}

}  // namespace brennot::zorvui
