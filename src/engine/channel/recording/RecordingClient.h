#pragma once
// The recording system's client: where the event words go.

#include <cstdint>

namespace brennot {

/// The program's end of the recording system's client connection. A word
/// carries the 40 kHz time stamp of its event as the low 32 bits and bits
/// 32 to 39. Implementations never block the caller for long (engines send
/// from their frame threads) and are thread-safe.
class RecordingClient {
public:
    virtual ~RecordingClient() = default;
    /// False when the word could not be handed on (no recording system).
    virtual bool SendTimestampedUserEventWord(std::uint16_t word, std::uint32_t timestampLow,
                                              std::uint8_t timestampHigh) = 0;
    /// Ends the connection; later words are not sent.
    virtual void Close() = 0;
};

}  // namespace brennot
