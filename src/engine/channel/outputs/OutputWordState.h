#pragma once
// The program-wide state of the per-frame outputs to the recording system
// (coordinate words with their tags) and of the real-time frame packet.

#include <array>
#include <atomic>
#include <cstdint>

namespace brennot {

/// Set by the first source's engine and the program's output set-up, read
/// by every engine's frame thread. All values are atomics.
struct OutputWordState {
    /// Coordinate words the first source sends per frame (ChannelEngine::UpdateEventWordCount).
    std::atomic<int> coordinateWordsPerFrame{0};
    /// Coordinate values the first source sends per frame (ChannelEngine::CountSentValues).
    std::atomic<int> coordinateValueCount{0};
    /// No source is armed (set by the all-sources arming).
    std::atomic<bool> notArmed{true};
    /// Items (4-byte values after the frame number) the real-time frame
    /// packet carries: the sum of what each camera source's frame path last
    /// produced (ChannelEngine::UpdateFramePacketItems). No packet without any.
    std::atomic<int> framePacketItems{0};
    std::array<std::atomic<int>, 8> framePacketItemsBySource{};
    /// File playback position: ticks of 1/20 s and whole seconds, and the
    /// time they make (ChannelEngine::UpdateGlobalFileTime).
    std::atomic<std::uint32_t> playbackTicks{0};
    std::atomic<std::uint32_t> playbackSeconds{0};
    std::atomic<double> fileTime{0.0};

    /// One playback tick (the playback clock's thread only): twenty make a second.
    void AdvancePlaybackTick()
    {
        const std::uint32_t ticks = playbackTicks.load() + 1;
        if (ticks >= 20) {
            playbackTicks = 0;
            playbackSeconds.fetch_add(1);
        } else {
            playbackTicks = ticks;
        }
    }
    void ResetPlaybackCounters()
    {
        playbackTicks = 0;
        playbackSeconds = 0;
    }
};

}  // namespace brennot
