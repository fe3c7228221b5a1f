#pragma once
// The frame gate of every source a load or a reset works on, held for a
// scope: raised at construction, lowered by the destructor, so that an early
// return or an exception while the settings are applied never leaves a
// source dropping its frames.
//
// Threading: user-interface thread, like the loaders.

#include "engine/sources/SourceChannels.h"

namespace brennot::settings {

class SourceGateHold {
public:
    /// Raises `gate` for sources 0 to count - 1.
    SourceGateHold(SourceChannels& sources, int gate, int count) : SourceGateHold(sources, gate, 0, count) {}
    /// Raises `gate` for sources first to first + count - 1.
    SourceGateHold(SourceChannels& sources, int gate, int first, int count)
        : sources_(sources), gate_(gate), first_(first), count_(count)
    {
        for (int s = first_; s < first_ + count_; ++s) sources_.SetGate(gate_, s, true);
    }
    ~SourceGateHold() { Release(); }
    SourceGateHold(const SourceGateHold&) = delete;
    SourceGateHold& operator=(const SourceGateHold&) = delete;

    /// Lowers the gates now (the destructor then does nothing).
    void Release()
    {
        for (int s = first_; s < first_ + count_; ++s) sources_.SetGate(gate_, s, false);
        count_ = 0;
    }

private:
    SourceChannels& sources_;
    int gate_;
    int first_;
    int count_;
};

}  // namespace brennot::settings
