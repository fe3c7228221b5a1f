#pragma once
// Sources for controller tests: each slot's state is set by the test, and
// every request the controller makes is recorded.

#include <string>
#include <vector>

#include "recording/control/AllSourcesControl.h"

namespace brennot::recording::test {

class FakeSources : public SourceAccess {
public:
    std::vector<State> states = std::vector<State>(8);
    int config = 1;
    std::vector<std::string> calls;
    /// Stop leaves a source writing, as an engine does until its next frame
    /// (the test then ends the writing itself).
    bool stopAtNextFrame = false;

    /// Slot i exists, is in use and enabled as a camera (or file) source.
    State& Use(int i, bool camera = true)
    {
        State& s = states[static_cast<std::size_t>(i)];
        s.exists = s.inUse = s.enabled = true;
        s.camera = camera;
        return s;
    }

    int SourceCount() const override { return static_cast<int>(states.size()); }
    int VideoConfiguration() const override { return config; }
    State StateOf(int index) const override { return states[static_cast<std::size_t>(index)]; }
    void BeginRecording(int i, std::int64_t mark) override { Call("begin", i, mark); }
    void Stop(int i, std::int64_t mark) override
    {
        Call("stop", i, mark);
        if (!stopAtNextFrame) states[static_cast<std::size_t>(i)].writing = false;
    }
    void Pause(int i, std::int64_t mark) override { Call("pause", i, mark); }
    void Resume(int i, std::int64_t mark) override { Call("resume", i, mark); }
    void SetArmed(int i, bool armed) override { Call(armed ? "arm" : "disarm", i, 0); }
    void SetTrackingMode(int i, TrackingType mode) override { Call("mode", i, StoredValue(mode)); }
    void DiscardPrepared(int i) override { Call("discard", i, 0); }

private:
    void Call(const char* what, int i, long long v)
    {
        calls.push_back(std::string(what) + " " + std::to_string(i) + " " + std::to_string(v));
    }
};

}  // namespace brennot::recording::test
