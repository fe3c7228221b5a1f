// The grid window's drawing of check-box cells: a box whose cell carries
// the disabled style is drawn greyed, unlike an enabled one in the same state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>

#include "zorvui/ui/GridView.h"

namespace brennot::zorvui {
namespace {

TEST(GridView, DisabledCheckBoxIsDrawnGreyed)
{
    GridCtrl grid;
    GridModel& m = grid.Model();
    m.SetNumberCols(3);
    m.SetNumberRows(1);
    m.SetDefaultRowHeight(20);
    for (int c = 0; c < 3; ++c) {
        m.SetColWidth(c, 40);
        GridCell& cell = m.Cell(c, 0);
        cell.type = kCellCheckBox;
        cell.text = "1";
    }
    m.Cell(1, 0).style = kStyleCheckDisabled;
    GridView view(grid);
    view.resize(200, 80);
    view.ApplyShape();
    view.show();
    QApplication::processEvents();
    const QImage shot = view.viewport()->grab().toImage();
    const auto box = [&](int col) {
        const QRect r = view.visualRect(view.TableModel()->IndexOf(col, 0));
        return shot.copy(QRect(r.left() + 2, r.top() + (r.height() - 13) / 2, 13, 13));
    };
    EXPECT_EQ(box(0), box(2));  // the same box drawn the same
    EXPECT_NE(box(0), box(1));  // the disabled one looks different
}

}  // namespace
}  // namespace brennot::zorvui

namespace brennot::zorvui {
namespace {

// A table refreshed many times a second (the event statistics) is not reset
// for each refresh: a reset puts the view back to its first column.
TEST(GridView, ChangedCellsAreShownAgainWithoutAResetWhileTheSizeStays)
{
    GridCtrl grid;
    GridModel& m = grid.Model();
    m.SetNumberCols(11);
    m.SetNumberRows(3);
    GridView view(grid);
    QSignalSpy resets(view.TableModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(view.TableModel(), &QAbstractItemModel::dataChanged);
    m.QuickSetText(3, 1, "changed");
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(view.TableModel()->data(view.TableModel()->IndexOf(3, 1), Qt::DisplayRole).toString(), "changed");
    m.SetNumberRows(4);  // a new row: the view takes the new size
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(view.TableModel()->rowCount(), 4 + m.TopHeadingRows());
}

}  // namespace
}  // namespace brennot::zorvui
