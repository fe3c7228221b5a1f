#pragma once
// The user's mouse drag of a row between the two report lists of an export
// dialog: a click on the row, the press, one move over the target and the
// release, as QTest gives no drag of its own.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "zorvui/ui/ListCtrlEx.h"

namespace brennot::test {

/// Drags row `row` of `from` onto row `to` of `onto` (-1: below the last row).
inline void DragRow(zorvui::ListCtrlEx& from, int row, zorvui::ListCtrlEx& onto, int to = -1)
{
    QWidget* start = from.viewport();
    const QPoint a = from.visualRect(from.model()->index(row, 0)).center();
    QTest::mouseClick(start, Qt::LeftButton, {}, a);
    QTest::mousePress(start, Qt::LeftButton, {}, a);
    QPoint b = to >= 0 ? onto.visualRect(onto.model()->index(to, 0)).center()
                       : QPoint(20, onto.viewport()->height() - 4);
    b = start->mapFromGlobal(onto.viewport()->mapToGlobal(b));
    QMouseEvent move(QEvent::MouseMove, b, start->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(start, &move);
    QTest::mouseRelease(start, Qt::LeftButton, {}, b);
}

}  // namespace brennot::test
