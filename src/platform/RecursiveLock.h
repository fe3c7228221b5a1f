#pragma once
// The engine lock and the other object locks of the program.
//
// Recursive: the thread that holds it may lock it again (every lock() needs
// its unlock()). Satisfies BasicLockable and Lockable, so it is used with
// std::lock_guard<RecursiveLock> and std::unique_lock<RecursiveLock>.
//
// Lock order, everywhere: the engine registry before an engine lock, an
// engine lock before a recorder lock, an engine lock before the trigger-box
// lock, the rig's first lock before its second. Never take the registry while
// holding an engine lock, nor an engine lock while holding a recorder or
// trigger-box lock; the recorder and the trigger box are not held together
// (the ranks let a recorder lock come first, never the box's).
// The object locks that take another lock under them are ranked after those
// (LockRank below); every other lock of the program is a plain std::mutex
// under which no other lock is taken (a leaf), and its declaration says so.
// A lock built with a LockRank checks this order: taking a ranked lock while
// the same thread holds another ranked lock of a higher rank calls the
// lock-order handler (by default: a message on standard error, then abort
// in builds with assertions). Locks of the same rank may be held together
// (several engine locks); unranked locks are not checked; try_lock() never
// is, since it cannot deadlock.
//
// "Caller holds the lock" contracts are asserted with BRENNOT_ASSERT_HELD
// (below) in builds with assertions.
//
// Threading: every member may be called from any thread.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace brennot::platform {

enum class LockRank : int {
    kNone = 0,             // not checked
    kExperimentList = 5,   // the experiment list (its jobs take engine locks under it)
    kRealTimeSender = 6,   // the real-time UDP sender (takes the registry, the result rings, the program events)
    kPlaybackClock = 7,    // the file playback clock (its tick takes engine locks under it)
    kEngineRegistry = 8,   // the engines by channel index (the render thread holds it around an engine lock)
    kEngine = 10,          // one per source engine
    kRigFirst = 12,        // the camera rig's calibration state, first lock
    kRigSecond = 13,       // and second lock
    kProgramEvents = 15,   // the program-wide event lists (after an engine, before the trigger box)
    kRecorder = 20,        // one per recorder
    kTriggerBox = 25,      // the trigger and photometry box
    kComposition = 30,     // the video views' compositor, one composition at a time (takes its layer locks)
    kEventWords = 40,      // an event-word sender (takes the recording client's peer lock)
    kProgramThreads = 45,  // the engines' program threads, started and stopped (takes the render window lock)
    kTimer = 50,           // a periodic timer's run (takes the run's own state lock)
    kLeaf = 100,           // locks under which no other ranked lock is taken
};

class RecursiveLock {
public:
    explicit RecursiveLock(LockRank rank = LockRank::kNone, const char* name = nullptr) : rank_(rank), name_(name) {}
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    // Taken again by the thread that holds it, only the depth counts (no
    // order check, no second acquisition of the mutex): the frame path
    // re-enters the engine lock in nearly every step, so this stays inline.
    void lock()
    {
        if (HeldByCurrentThread()) {
            ++depth_;
            return;
        }
        LockFirst();
    }
    bool try_lock()
    {
        if (HeldByCurrentThread()) {
            ++depth_;
            return true;
        }
        return TryLockFirst();
    }
    void unlock()
    {
        if (depth_ > 1) {  // an inner unlock of a re-entered lock
            --depth_;
            return;
        }
        UnlockLast();
    }

    /// True when the calling thread holds the lock (for assertions).
    bool HeldByCurrentThread() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
    /// How many times the calling thread holds it (0 when it does not).
    int Depth() const { return HeldByCurrentThread() ? depth_ : 0; }
    LockRank Rank() const { return rank_; }
    const char* Name() const { return name_ ? name_ : "unnamed lock"; }

    /// Replaces what happens on a lock-order violation (tests); the handler
    /// gets the lock being taken and the higher-ranked lock already held.
    /// An empty function restores the default.
    static void SetLockOrderHandler(std::function<void(const RecursiveLock& taking, const RecursiveLock& held)> h);
    /// Replaces what happens when a "caller holds the lock" contract is
    /// broken (tests); the handler gets the lock and the function that
    /// asserted. An empty function restores the default.
    static void SetNotHeldHandler(std::function<void(const RecursiveLock& lock, const char* where)> h);
    /// The check behind BRENNOT_ASSERT_HELD.
    void AssertHeld(const char* where) const;

private:
    void LockFirst();
    bool TryLockFirst();
    void UnlockLast();
    void Enter();
    void CheckOrder() const;

    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // guarded by mutex_
    const LockRank rank_;
    const char* const name_;
};

}  // namespace brennot::platform

/// Asserts, in builds with assertions, that the calling thread holds `lock`:
/// the "caller holds the lock" contracts. By default a broken contract
/// writes a message to standard error and aborts.
#ifndef NDEBUG
#define BRENNOT_ASSERT_HELD(lock) (lock).AssertHeld(__func__)
#else
#define BRENNOT_ASSERT_HELD(lock) ((void)0)
#endif
