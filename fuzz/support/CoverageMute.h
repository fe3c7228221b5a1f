#pragma once
// Leaves a piece of a target's own checking out of the coverage libFuzzer
// collects for the input. The fuzzer reads the edge counters after every input
// and does work for each edge hit (its entropic scheduling counts every
// feature of every input); a check that runs the settings writers over the
// whole set-up hits more edges than the reader under test. While a
// CoverageMute lives the counters are kept aside, and its destructor puts
// them back, so what ran in between counts for nothing.
//
// CoverageMute.cpp is built without coverage instrumentation (see
// fuzz/CMakeLists.txt); without counters (the replay build) it does nothing.

namespace brennot::fuzz {

class CoverageMute {
public:
    CoverageMute();
    ~CoverageMute();
    CoverageMute(const CoverageMute&) = delete;
    CoverageMute& operator=(const CoverageMute&) = delete;

    /// True when there are counters to keep aside (an instrumented build).
    static bool Active();
};

}  // namespace brennot::fuzz
