// The image noise measure of the channel engine.

#include <algorithm>
#include <cmath>

#include "engine/channel/ChannelEngine.h"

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
    float* sums = noiseSums_.data();
    float* squares = noiseSquares_.data();
    const int columns = (width_ + kSampleColumnStep - 1) / kSampleColumnStep;
    std::size_t entry = 0;
    for (int y = 0; y < height_ && entry + 3 <= noiseEntries_; y += kSampleRowStep) {
        const std::uint8_t* row = frame + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.workingStep);
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(columns),
                                                             (noiseEntries_ - entry) / 3));
        float* s = sums + entry;
        float* q = squares + entry;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* p = row + static_cast<std::size_t>(4 * kSampleColumnStep) * static_cast<std::size_t>(i);
            for (int c = 0; c < 3; ++c) {
                const float v = p[c];
                s[3 * i + c] += v;
                q[3 * i + c] += v * v;
            }
        }
        entry += 3 * static_cast<std::size_t>(n);
    }
    if (++noiseWindowCount_ < kNoiseWindowFrames) return;

    const float scale = 1.0f / kNoiseWindowFrames;
    const SquareRootTable& roots = SquareRootTable::Instance();
    double total = 0.0;
    for (std::size_t i = 0; i < noiseEntries_; ++i) {
        const float mean = noiseSums_[i] * scale;
        const float variance = noiseSquares_[i] * scale - mean * mean;
        // Rounding can make a constant pixel's variance slightly negative.
        total += roots.at(variance > 0.0f ? static_cast<int>(variance) : 0);
        noiseSums_[i] = 0.0f;
        noiseSquares_[i] = 0.0f;
    }
    imageNoise_ = static_cast<float>(total / static_cast<double>(noiseEntries_));
    noiseWindowCount_ = 0;
}

}  // namespace brennot
