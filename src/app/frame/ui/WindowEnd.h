#pragma once
// What ends a window besides its own close: the display server destroying
// it behind Qt's back, and the close request of SIGINT and SIGTERM while a
// start-up box waits for its OK.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

namespace brennot::frame {

/// Runs `gone` (queued, once) when the display server destroyed the native
/// window of `widget` for another client (XDestroyWindow, as `xdotool
/// windowclose` does). Qt gets no close event then, and without this the
/// process would live on with no window, holding the single-instance lock.
/// Watches while it lives; does nothing on platforms other than X11.
class NativeWindowWatch : public QObject, public QAbstractNativeEventFilter {
public:
    NativeWindowWatch(QWidget* widget, std::function<void()> gone);
    ~NativeWindowWatch() override;
    NativeWindowWatch(const NativeWindowWatch&) = delete;
    NativeWindowWatch& operator=(const NativeWindowWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> widget_;
    std::function<void()> gone_;
    bool fired_ = false;
};

/// A warning box of the start-up (another instance runs, the processor
/// lacks what the program needs) with the title as caption. Besides its OK,
/// SIGINT, SIGTERM and the destruction of its window end it.
void ShowStartupRefusal(const std::string& title, const std::string& text);

}  // namespace brennot::frame
