#include "app/frame/ui/WindowEnd.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include "app/frame/CrashHandler.h"

namespace brennot::frame {

NativeWindowWatch::NativeWindowWatch(QWidget* widget, std::function<void()> gone)
    : widget_(widget), gone_(std::move(gone))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

NativeWindowWatch::~NativeWindowWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool NativeWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (fired_ || !widget_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    const WId id = widget_->internalWinId();
    if (id == 0 || destroyed->window != static_cast<xcb_window_t>(id)) return false;
    // Qt itself destroys its windows only after the watch is gone: this is
    // another client's doing. The reaction waits until Qt has seen the event.
    fired_ = true;
    QMetaObject::invokeMethod(
        this, [this] { gone_(); }, Qt::QueuedConnection);
    return false;
}

void ShowStartupRefusal(const std::string& title, const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok);
    QSocketNotifier* request = nullptr;
    if (ShutdownRequestFd() >= 0) {
        request = new QSocketNotifier(ShutdownRequestFd(), QSocketNotifier::Read, &box);
        QObject::connect(request, &QSocketNotifier::activated, &box, [&box] {
            if (TakeShutdownRequest()) box.done(QMessageBox::Ok);
        });
    }
    box.winId();  // the native window exists before the watch looks for it
    NativeWindowWatch watch(&box, [&box] { box.done(QMessageBox::Ok); });
    // A request that came before the box was shown ends it at once.
    if (TakeShutdownRequest()) return;
    box.exec();
}

}  // namespace brennot::frame
