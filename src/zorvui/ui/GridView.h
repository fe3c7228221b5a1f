#pragma once
// The window of a grid (GridCtrl): a QTableView over a model that shows the
// grid's cells as the fetch reaction gives them (the side-heading columns
// and top-heading rows are the table's first columns and rows), and a
// delegate that draws colours, alignment, borders and the cell types and
// runs in-place edits through the grid's reactions: edit start, each typed
// character, and the edit's end with its whole text (typed or pasted).
// Mouse presses, releases and double clicks go to the grid as they come.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "zorvui/GridModel.h"

namespace brennot::zorvui {

class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    GridTableModel(GridCtrl& grid, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// The grid's column and row of a table index, and back.
    int GridCol(int column) const { return column - grid_.Model().SideHeadingCols(); }
    int GridRow(int row) const { return row - grid_.Model().TopHeadingRows(); }
    QModelIndex IndexOf(int col, int row) const;
    GridCtrl& Grid() const { return grid_; }
    /// Everything shown again (the grid changed); the view keeps its
    /// scrolled place while the table keeps its size.
    void Reset();

private:
    GridCtrl& grid_;
    /// The size the view was last given.
    int shownRows_, shownCols_;
};

class GridView : public QTableView {
    Q_OBJECT
public:
    /// Runs the grid's set-up when it has not run.
    explicit GridView(GridCtrl& grid, QWidget* parent = nullptr);
    ~GridView() override;
    GridCtrl& Grid() const { return grid_; }
    GridTableModel* TableModel() const { return model_; }
    /// The table's widths, spans and heights from the grid.
    void ApplyShape();
    /// The in-place edit of the grid's current cell.
    void EditCurrentCell();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    GridCtrl& grid_;
    GridTableModel* model_;
};

/// Converts a COLORREF.
QColor ToQColor(ColorRef c);

}  // namespace brennot::zorvui
