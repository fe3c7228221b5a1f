#pragma once
// The event words to the recording system, queued in memory.

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/channel/outputs/EventWordSenderInterface.h"

namespace brennot {

/// Keeps the queued words until the sender thread takes them. Restart
/// clears the queue and the counters and, in send mode 1, sets the two
/// start flags. Thread-safe.
class EventWordQueue final : public EventWordSenderInterface {
public:
    struct Word {
        std::uint16_t word = 0;
        std::uint64_t timestamp40kHz = 0;
    };

    void SetSendMode(int mode);
    void Restart() override;
    void SendWord(std::uint16_t word, std::uint64_t timestamp40kHz) override;

    std::vector<Word> TakeAll();
    std::uint64_t WordsSent() const;
    int Restarts() const;
    /// The two start flags of send mode 1 (cleared by the sender thread).
    bool StartFlagsSet() const;

private:
    mutable std::mutex mutex_;  // a leaf lock: nothing else is taken under it
    std::vector<Word> words_;
    std::uint64_t sent_ = 0;
    int restarts_ = 0;
    int mode_ = 1;
    bool startFlags_[2] = {false, false};
};

}  // namespace brennot
