#pragma once
// Waiting for a condition in a Qt test run by GoogleTest. QtTest's QTRY_*
// macros report to QtTest's own result log, which a GoogleTest run never
// reads, so a condition that never came true passed silently; this returns
// whether it came true, for an EXPECT or ASSERT to check.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

namespace brennot::test {

template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

/// Waits until `widget`'s window, when shown, is on the screen, and handles
/// the events posted so far (its layouts, moves, resizes and repaints): a
/// picture of it then shows what the user sees.
inline bool WaitUntilShown(QWidget& widget, int timeoutMs = 10000)
{
    if (widget.isVisible() && !QTest::qWaitForWindowExposed(widget.window(), timeoutMs)) return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

}  // namespace brennot::test
