#pragma once
// A call queued from any thread to run on a QObject's own thread, with the
// hand-over told to the thread checker.
//
// Qt hands a queued call over through its posted-event list, which a futex
// guards; Qt is not built for ThreadSanitizer, so the checker never sees
// that the queuing thread's writes (the call object Qt allocates, the
// values the call captured) happen before the receiving thread runs the
// call, and reports them as races. The wrapper marks both ends: the queuing
// thread releases once the call object holds the callable, the receiving
// thread acquires before it reads anything the callable captured (or
// destroys it unrun). Nothing
// else is ordered by it: what the call then touches is checked as usual.
//
//     zorvui::QueueCall(this, [this, source] { Show(source); });
//
// In builds without the checker this is QMetaObject::invokeMethod with
// Qt::QueuedConnection.

#include <QMetaObject>
#include <QObject>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define BRENNOT_QUEUED_CALL_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BRENNOT_QUEUED_CALL_CHECKER 1
#endif
#endif

#ifdef BRENNOT_QUEUED_CALL_CHECKER
#include <sanitizer/tsan_interface.h>
#endif

namespace brennot::zorvui {

namespace detail {

/// The callable as Qt keeps it: every copy or move into Qt's call object
/// releases on its own address, the call acquires there first.
template <typename F>
class CheckedCall {
public:
    explicit CheckedCall(F f) : f_(std::move(f)) { Release(); }
    CheckedCall(CheckedCall&& other) noexcept : f_(std::move(other.f_)) { Release(); }
    CheckedCall(const CheckedCall& other) : f_(other.f_) { Release(); }
    CheckedCall& operator=(const CheckedCall&) = delete;
    CheckedCall& operator=(CheckedCall&&) = delete;
    /// A call dropped with its receiver is destroyed without running.
    ~CheckedCall() { Acquire(); }

    void operator()()
    {
        Acquire();
        f_();
    }

private:
    void Release()
    {
#ifdef BRENNOT_QUEUED_CALL_CHECKER
        __tsan_release(this);
#endif
    }
    void Acquire()
    {
#ifdef BRENNOT_QUEUED_CALL_CHECKER
        __tsan_acquire(this);
#endif
    }

    F f_;
};

}  // namespace detail

/// Queues `f` to run on `receiver`'s thread; dropped if the receiver is
/// destroyed first.
template <typename F>
void QueueCall(QObject* receiver, F f)
{
    QMetaObject::invokeMethod(receiver, detail::CheckedCall<F>(std::move(f)), Qt::QueuedConnection);
}

}  // namespace brennot::zorvui
