// The image noise measure of the channel engine.

#include <algorithm>
#include <cmath>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/ImageNoiseKernels.h"

namespace brennot {

namespace {
constexpr int kNoiseWindowFrames = 32;
constexpr int kSampleColumnStep = 4;
constexpr int kSampleRowStep = 5;
}  // namespace

void ChannelEngine::MeasureImageNoise()
{
    if (startArmedByInput_ || IsRecorderWriting()) return;
    if (workingFrame_.empty() || noiseEntries_ == 0) return;
    const std::uint8_t* frame = workingFrame_.data();
    const int columns = (width_ + kSampleColumnStep - 1) / kSampleColumnStep;
    // Every fourth pixel of every fifth row, in row order, as many as the
    // entries hold (three bytes a pixel).
    const std::size_t capacity = noiseEntries_ / 3;
    std::size_t sample = 0;
    for (int y = 0; y < height_ && sample < capacity; y += kSampleRowStep) {
        const std::uint8_t* row = frame + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.workingStep);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(columns), capacity - sample);
        AccumulateNoiseSamples(row, static_cast<int>(n), noiseSums_.data() + 4 * sample,
                               noiseSquares_.data() + 4 * sample);
        sample += n;
    }
    if (++noiseWindowCount_ < kNoiseWindowFrames) return;

    // The mean deviation over the entries, the unsampled ones counting as
    // constant pixels.
    const float scale = 1.0f / kNoiseWindowFrames;
    const SquareRootTable& roots = SquareRootTable::Instance();
    double total = 0.0;
    auto add = [&](float sum, float squares) {
        const float mean = sum * scale;
        const float variance = squares * scale - mean * mean;
        // Rounding can make a constant pixel's variance slightly negative.
        total += roots.at(variance > 0.0f ? static_cast<int>(variance) : 0);
    };
    for (std::size_t s = 0; s < capacity; ++s)
        for (std::size_t c = 0; c < 3; ++c)
            add(static_cast<float>(noiseSums_[4 * s + c]), static_cast<float>(noiseSquares_[4 * s + c]));
    for (std::size_t i = 3 * capacity; i < noiseEntries_; ++i) add(0.0f, 0.0f);
    imageNoise_ = static_cast<float>(total / static_cast<double>(noiseEntries_));
    RestartNoiseWindow();
}

void ChannelEngine::RestartNoiseWindow()
{
    std::fill(noiseSums_.begin(), noiseSums_.end(), std::uint16_t{0});
    std::fill(noiseSquares_.begin(), noiseSquares_.end(), 0u);
    noiseWindowCount_ = 0;
}

}  // namespace brennot
