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
// Frames whose samples wait to be added to the sums together: the sums are
// then read and written once for them rather than once a frame.
constexpr int kGatheredFrames = 8;
static_assert(kNoiseWindowFrames % kGatheredFrames == 0, "a window ends with its frames added");
std::size_t Bytes(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
}  // namespace

void ChannelEngine::AllocateNoiseBuffers()
{
    std::lock_guard<ChannelEngine> guard(*this);
    noiseEntries_ = Bytes(frame_.workingFrameBytes) / 16;
    // Every fourth pixel of every fifth row, as many as the entries hold
    // (three bytes a pixel); four accumulators a sampled pixel (see
    // ImageNoiseKernels.h).
    const std::size_t columns = (static_cast<std::size_t>(std::max(width_, 0)) + kSampleColumnStep - 1) /
                                kSampleColumnStep;
    const std::size_t rows = (static_cast<std::size_t>(std::max(height_, 0)) + kSampleRowStep - 1) / kSampleRowStep;
    noiseSamples_ = std::min(noiseEntries_ / 3, columns * rows);
    noiseSums_.assign(4 * noiseSamples_, 0);
    noiseSquares_.assign(4 * noiseSamples_, 0);
    noiseGathered_.assign(4 * noiseSamples_ * kGatheredFrames, 0);
    noiseBytes_ = noiseSums_.size() * sizeof(std::uint16_t) + noiseSquares_.size() * sizeof(std::uint32_t) +
                  noiseGathered_.size();
    noiseWindowCount_ = 0;
    noiseGatheredFrames_ = 0;
}

void ChannelEngine::MeasureImageNoise()
{
    if (startArmedByInput_ || IsRecorderWriting()) return;
    if (workingFrame_.empty() || noiseEntries_ == 0) return;
    const std::uint8_t* frame = workingFrame_.data();
    const int columns = (width_ + kSampleColumnStep - 1) / kSampleColumnStep;
    // Every fourth pixel of every fifth row, in row order.
    const std::size_t frameBytes = 4 * noiseSamples_;
    std::uint8_t* gathered = noiseGathered_.data() + static_cast<std::size_t>(noiseGatheredFrames_) * frameBytes;
    std::size_t sample = 0;
    for (int y = 0; y < height_ && sample < noiseSamples_; y += kSampleRowStep) {
        const std::uint8_t* row = frame + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.workingStep);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(columns), noiseSamples_ - sample);
        GatherNoiseSamples(row, static_cast<int>(n), gathered + 4 * sample);
        sample += n;
    }
    if (++noiseGatheredFrames_ == kGatheredFrames) {
        FoldNoiseSamples(noiseGathered_.data(), frameBytes, noiseGatheredFrames_, noiseSamples_, noiseSums_.data(),
                         noiseSquares_.data());
        noiseGatheredFrames_ = 0;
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
    for (std::size_t s = 0; s < noiseSamples_; ++s)
        for (std::size_t c = 0; c < 3; ++c)
            add(static_cast<float>(noiseSums_[4 * s + c]), static_cast<float>(noiseSquares_[4 * s + c]));
    // Adding the root of 0 changes nothing when it is 0.
    if (roots.at(0) != 0.0f)
        for (std::size_t i = 3 * noiseSamples_; i < noiseEntries_; ++i) add(0.0f, 0.0f);
    imageNoise_ = static_cast<float>(total / static_cast<double>(noiseEntries_));
    RestartNoiseWindow();
}

void ChannelEngine::RestartNoiseWindow()
{
    std::fill(noiseSums_.begin(), noiseSums_.end(), std::uint16_t{0});
    std::fill(noiseSquares_.begin(), noiseSquares_.end(), 0u);
    noiseWindowCount_ = 0;
    noiseGatheredFrames_ = 0;
}

}  // namespace brennot
