#pragma once
// The ordering an OpenMP parallel region gives, told to the thread checker.
//
// The OpenMP run time is not built for ThreadSanitizer, so the checker sees
// neither the hand-over into a region (everything the starting thread did
// before it happens before every iteration) nor the join at its end (every
// iteration happens before what follows the region), and reports the
// region's reads and writes of the caller's data as races with the run
// time's worker threads. Each region that touches the caller's data marks
// both edges:
//
//     BRENNOT_PARALLEL_REGION void Run(...)
//     {
//         auto work = [&](int i) { ... };
//         platform::ParallelRegionOrder order;
//         #pragma omp parallel for
//         for (int i = 0; i < n; ++i) {
//             const platform::ParallelRegionOrder::Iteration iteration(order);
//             work(i);
//         }
//         order.Joined();
//     }
//
// The function that runs the region is itself left uninstrumented
// (BRENNOT_PARALLEL_REGION): the compiler writes the region's hand-over
// block just before the run time starts the team, after any mark could be
// made, and the run time's threads read it first thing. Its work therefore
// goes into a lambda or function it calls, which the checker does watch.
//
// Only what OpenMP itself guarantees is told: two regions run at once by two
// of our threads still race on whatever they share. In builds without the
// checker every member is empty.
//
// Threading: Enter and Leave are called on the region's threads, the
// constructor and Joined on the thread that runs the region.

#if defined(__SANITIZE_THREAD__)
#define BRENNOT_THREAD_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BRENNOT_THREAD_CHECKER 1
#endif
#endif

#ifdef BRENNOT_THREAD_CHECKER
#include <sanitizer/tsan_interface.h>
#define BRENNOT_PARALLEL_REGION __attribute__((no_sanitize_thread))
#else
#define BRENNOT_PARALLEL_REGION
#endif

namespace brennot::platform {

class ParallelRegionOrder {
public:
#ifdef BRENNOT_THREAD_CHECKER
    ParallelRegionOrder() { __tsan_release(&fork_); }
    /// At the start of every iteration.
    void Enter() { __tsan_acquire(&fork_); }
    /// At the end of every iteration.
    void Leave() { __tsan_release(&join_); }
    /// Right after the region, on the thread that ran it.
    void Joined() { __tsan_acquire(&join_); }

private:
    char fork_ = 0;
    char join_ = 0;
#else
    void Enter() {}
    void Leave() {}
    void Joined() {}
#endif

public:
    /// Enter on construction, Leave on destruction (so that a `continue`
    /// still leaves).
    class Iteration {
    public:
        explicit Iteration(ParallelRegionOrder& order) : order_(order) { order_.Enter(); }
        ~Iteration() { order_.Leave(); }
        Iteration(const Iteration&) = delete;
        Iteration& operator=(const Iteration&) = delete;

    private:
        ParallelRegionOrder& order_;
    };
};

}  // namespace brennot::platform
