/*
 * Keeps a per-thread list of the ranked locks held and reports a lock taken against the rank
 * order, or a function called without its lock. LockFirst() checks the order, waits for the mutex
 * and has Enter() record the owner and the list entry, which UnlockLast() takes back. As the list
 * is thread-local, checking it needs no locking. The two report handlers are shared by all threads
 * and guarded by their own mutex.
 */
#include "platform/RecursiveLock.h"

#include <cstdio>
#include <cstdlib>

namespace brennot::platform {

namespace {

// The ranked locks the calling thread holds, in the order taken (one entry
// per first acquisition). A plain array, not a vector: thread-local objects
// with destructors are destroyed before static objects at exit, and a static
// object whose destructor takes a ranked lock would then use freed memory.
// Deeper nesting than this is not tracked (it never happens in practice).
constexpr int kMaxHeldRanked = 64;
thread_local const RecursiveLock* heldRanked[kMaxHeldRanked];
thread_local int heldRankedCount = 0;
thread_local int heldRankedOverflow = 0;

std::mutex& handlerMutex()
{
    // Allocated once and never freed, so that locks used by static destructors at exit still find
    // it; the handlers below are kept likewise.
    static std::mutex* m = new std::mutex;  // a leaf lock: only the handlers are copied under it
    return *m;
}
std::function<void(const RecursiveLock&, const RecursiveLock&)>& handler()
{
    static auto* h = new std::function<void(const RecursiveLock&, const RecursiveLock&)>;
    return *h;
}

std::function<void(const RecursiveLock&, const char*)>& notHeldHandler()
{
    static auto* h = new std::function<void(const RecursiveLock&, const char*)>;
    return *h;
}

void defaultViolation(const RecursiveLock& taking, const RecursiveLock& held)
{
    std::fprintf(stderr, "lock order violated: taking \"%s\" (rank %d) while holding \"%s\" (rank %d)\n", taking.Name(),
                 static_cast<int>(taking.Rank()), held.Name(), static_cast<int>(held.Rank()));
#ifndef NDEBUG
    std::abort();
#endif
}

}  // namespace

void RecursiveLock::SetLockOrderHandler(std::function<void(const RecursiveLock&, const RecursiveLock&)> h)
{
    std::lock_guard<std::mutex> lock(handlerMutex());
    handler() = std::move(h);
}

void RecursiveLock::SetNotHeldHandler(std::function<void(const RecursiveLock&, const char*)> h)
{
    std::lock_guard<std::mutex> lock(handlerMutex());
    notHeldHandler() = std::move(h);
}

// An installed handler may return, and the caller then carries on; without one the process aborts
// in every build, unlike an order violation, which aborts only when NDEBUG is not defined.
void RecursiveLock::AssertHeld(const char* where) const
{
    if (HeldByCurrentThread()) return;
    std::function<void(const RecursiveLock&, const char*)> h;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        h = notHeldHandler();
    }
    if (h) {
        h(*this, where);
        return;
    }
    std::fprintf(stderr, "%s called without holding \"%s\"\n", where ? where : "a function", Name());
    std::abort();
}

void RecursiveLock::CheckOrder() const
{
    if (rank_ == LockRank::kNone || HeldByCurrentThread()) return;
    for (int i = 0; i < heldRankedCount; ++i) {
        const RecursiveLock* held = heldRanked[i];
        // Equal ranks pass: holding rank 2, taking 2 or 3 is fine, while taking 1 is reported.
        // Only the first offending lock is reported.
        if (static_cast<int>(held->rank_) > static_cast<int>(rank_)) {
            std::function<void(const RecursiveLock&, const RecursiveLock&)> h;
            {
                std::lock_guard<std::mutex> lock(handlerMutex());
                h = handler();
            }
            if (h)
                h(*this, *held);
            else
                defaultViolation(*this, *held);
            return;
        }
    }
}

void RecursiveLock::LockFirst()
{
    // Checked before waiting, since a wrong order may deadlock in lock() and would then never be
    // reported.
    CheckOrder();
    mutex_.lock();
    Enter();
}

bool RecursiveLock::TryLockFirst()
{
    // A try never waits, so the order is not checked, but Enter() still records the lock for later
    // checks.
    if (!mutex_.try_lock()) return false;
    Enter();
    return true;
}

void RecursiveLock::Enter()
{
    if (depth_++ == 0) {
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        if (rank_ != LockRank::kNone) {
            if (heldRankedCount < kMaxHeldRanked)
                heldRanked[heldRankedCount++] = this;
            else
                ++heldRankedOverflow;
        }
    }
}

void RecursiveLock::UnlockLast()
{
    if (--depth_ == 0) {
        // Cleared while the mutex is still held; after the unlock it could erase the next owner's
        // id.
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        if (rank_ != LockRank::kNone) {
            bool found = false;
            // Locks may be released in any order: releasing B from A, B, C closes the gap and
            // leaves A, C.
            for (int i = heldRankedCount - 1; i >= 0; --i) {
                if (heldRanked[i] == this) {
                    for (int j = i; j + 1 < heldRankedCount; ++j) heldRanked[j] = heldRanked[j + 1];
                    --heldRankedCount;
                    found = true;
                    break;
                }
            }
            // A lock missing from the list was taken when the list was full, so it was only
            // counted.
            if (!found && heldRankedOverflow > 0) --heldRankedOverflow;
        }
    }
    mutex_.unlock();
}

}  // namespace brennot::platform
