// The image noise measure of the channel engine.

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/ImageNoiseKernels.h"

namespace brennot {

namespace {
constexpr int kNoiseWindowFrames = 32;
constexpr int kSampleColumnStep = 4;
constexpr int kSampleRowStep = 5;
std::size_t Bytes(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
}  // namespace

void ChannelEngine::AllocateNoiseBuffers()
{
    std::lock_guard<ChannelEngine> guard(*this);
    noiseEntries_ = Bytes(frame_.workingFrameBytes) / 16;
    // Every fourth pixel of every fifth row, as many as the entries hold:
    // its B, G and R bytes are three entries, gathered for every frame of a
    // window (see ImageNoiseKernels.h).
    const std::size_t columns = (static_cast<std::size_t>(std::max(width_, 0)) + kSampleColumnStep - 1) /
                                kSampleColumnStep;
    const std::size_t rows = (static_cast<std::size_t>(std::max(height_, 0)) + kSampleRowStep - 1) / kSampleRowStep;
    noiseSamples_ = std::min(noiseEntries_ / 3, columns * rows);
    noiseGathered_.assign(3 * noiseSamples_ * kNoiseWindowFrames, 0);
    noiseWindowCount_ = 0;
}

void ChannelEngine::MeasureImageNoise()
{
    if (source_.startArmedByInput_ || recording_.Writing()) return;
    if (workingFrame_.empty() || noiseEntries_ == 0) return;
    // Every fourth pixel of every fifth row, in row order.
    const std::size_t columns = static_cast<std::size_t>((width_ + kSampleColumnStep - 1) / kSampleColumnStep);
    const std::size_t frameBytes = 3 * noiseSamples_;
    GatherNoiseSamples(workingFrame_.data(), kSampleRowStep * static_cast<std::size_t>(frame_.workingStep), columns,
                       noiseSamples_, noiseGathered_.data() + static_cast<std::size_t>(noiseWindowCount_) * frameBytes);
    if (++noiseWindowCount_ < kNoiseWindowFrames) return;

    // The mean deviation over the entries, the unsampled ones counting as
    // constant pixels.
    const SquareRootTable& roots = SquareRootTable::Instance();
    const double total = SumOfNoiseDeviations(noiseGathered_.data(), frameBytes, kNoiseWindowFrames, frameBytes,
                                              noiseEntries_ - frameBytes,
                                              NoiseRoots{roots.Values(), SquareRootTable::kEntries});
    imageNoise_ = static_cast<float>(total / static_cast<double>(noiseEntries_));
    RestartNoiseWindow();
}

void ChannelEngine::RestartNoiseWindow() { noiseWindowCount_ = 0; }

}  // namespace brennot
