#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "zorvui/ui/ListCtrlEx.h"

namespace brennot::zorvui {
namespace {

struct ListRig {
    ListRig()
    {
        list.Rows().SetColumns({"Name", "Sessions"});
        for (int i = 0; i < 4; ++i)
            list.Rows().AddRow(
                {{QStringLiteral("Exp %1").arg(i), QString::number(i)}, static_cast<quintptr>(100 + i), i == 2});
        list.resize(300, 200);
        list.show();
    }
    QStringList Names()
    {
        QStringList out;
        for (int r = 0; r < list.RowCount(); ++r) out << list.Rows().RowAt(r).cells[0];
        return out;
    }
    ListCtrlEx list;
};

TEST(ListCtrlEx, DeleteAndSelectKeepASensibleCurrentRow)
{
    ListRig rig;
    ListCtrlEx& list = rig.list;
    // Out of range and refused by the filter: nothing changes.
    EXPECT_FALSE(list.DeleteRow(4, true));
    EXPECT_FALSE(list.DeleteRow(-1, true));
    EXPECT_FALSE(list.DeleteRow(1, true, [](quintptr object) { return object != 101; }));
    EXPECT_EQ(list.RowCount(), 4);
    // A deleted row's place goes to the next one.
    EXPECT_TRUE(list.DeleteRow(1, true));
    EXPECT_EQ(rig.Names(), (QStringList{"Exp 0", "Exp 2", "Exp 3"}));
    EXPECT_EQ(list.SelectedRow(), 1);
    // Deleting the last row selects the new last row.
    EXPECT_TRUE(list.DeleteRow(2, true));
    EXPECT_EQ(list.SelectedRow(), 1);
    EXPECT_TRUE(list.DeleteRow(0, false));
    // Selection: ignored out of range, moved into the list with clamp.
    list.SelectRow(0, false);
    list.SelectRow(7, false);
    EXPECT_EQ(list.SelectedRow(), 0);
    list.Rows().AddRow({{"Exp 9", "9"}, 109, false});
    list.SelectRow(7, true);
    EXPECT_EQ(list.SelectedRow(), 1);
    list.SelectRow(-3, true);
    EXPECT_EQ(list.SelectedRow(), 0);
}

TEST(ListCtrlEx, GreyRowsHeaderClicksAndTheDragImage)
{
    ListRig rig;
    ListCtrlEx& list = rig.list;
    const QModelIndex grey = list.Rows().index(2, 1);
    EXPECT_EQ(grey.data(Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0x80, 0x80));
    EXPECT_FALSE(list.Rows().index(1, 0).data(Qt::ForegroundRole).isValid());
    // A header click leaves the order alone.
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(list.horizontalHeader()->sectionPosition(1) + 5, 5));
    EXPECT_EQ(rig.Names(), (QStringList{"Exp 0", "Exp 1", "Exp 2", "Exp 3"}));
    // No selection, no image; two selected rows give one image as wide as the list.
    EXPECT_TRUE(list.DragImage().isNull());
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.SelectRow(1, false);
    list.selectionModel()->select(list.Rows().index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QPixmap image = list.DragImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), list.viewport()->width());
    EXPECT_EQ(image.height(), list.rowHeight(1) + list.rowHeight(2));
}

}  // namespace
}  // namespace brennot::zorvui
