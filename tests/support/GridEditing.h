#pragma once
// Editing a grid cell in its window as a user does: an editor left open is
// cancelled, the cell's editor opened, its whole text replaced (as a paste
// does) and Return pressed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include "support/QtWait.h"
#include "zorvui/ui/GridView.h"

namespace brennot::test {

inline QLineEdit* OpenGridEditor(zorvui::GridView& view)
{
    for (QLineEdit* e : view.findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

/// False when no editor opened (the grid refused the edit).
inline bool EditGridCell(zorvui::GridView& view, int col, int row, const QString& text)
{
    if (QLineEdit* open = OpenGridEditor(view)) {
        QTest::keyClick(open, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    view.Grid().GoTo(col, row);
    view.EditCurrentCell();
    QLineEdit* editor = nullptr;
    if (!WaitUntil([&] { return (editor = OpenGridEditor(view)) != nullptr; }, 2000)) return false;
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

}  // namespace brennot::test
