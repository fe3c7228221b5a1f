#pragma once
// What the channel engines need of the event-word output to the recording system.

#include <cstdint>

namespace brennot {

/// The queue of event words (with 40 kHz time stamps) to the recording
/// system. Implementations are thread-safe: engines of several sources send.
class EventWordSenderInterface {
public:
    virtual ~EventWordSenderInterface() = default;
    /// Clears the counters; in send mode 1 also sets the two start flags.
    virtual void Restart() = 0;
    /// Queues one word with its time stamp in 40 kHz ticks.
    virtual void SendWord(std::uint16_t word, std::uint64_t timestamp40kHz) = 0;
    /// The engine sent its words of this frame (a queue may send them now).
    virtual void EndOfFrame() {}
};

}  // namespace brennot
