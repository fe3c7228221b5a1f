// The image noise measure of the channel engine.

#include <algorithm>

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
    // Every fourth pixel of every fifth row, as many as the entries hold:
    // its B, G and R bytes are three entries (see ImageNoiseKernels.h).
    const std::size_t columns = (static_cast<std::size_t>(std::max(width_, 0)) + kSampleColumnStep - 1) /
                                kSampleColumnStep;
    const std::size_t rows = (static_cast<std::size_t>(std::max(height_, 0)) + kSampleRowStep - 1) / kSampleRowStep;
    noiseSamples_ = std::min(noiseEntries_ / 3, columns * rows);
    noiseSums_.assign(3 * noiseSamples_, 0);
    noiseSquares_.assign(3 * noiseSamples_, 0);
    noiseGathered_.assign(3 * noiseSamples_ * kGatheredFrames, 0);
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
    const std::size_t step = static_cast<std::size_t>(frame_.workingStep);
    // Every fourth pixel of every fifth row, in row order. The rows come
    // from a frame the conversion has mostly pushed out of the near caches:
    // the next row is asked for while this one is copied.
    const std::size_t frameBytes = 3 * noiseSamples_;
    std::uint8_t* gathered = noiseGathered_.data() + static_cast<std::size_t>(noiseGatheredFrames_) * frameBytes;
    std::size_t sample = 0;
    for (int y = 0; y < height_ && sample < noiseSamples_; y += kSampleRowStep) {
        const std::uint8_t* row = frame + static_cast<std::size_t>(y) * step;
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(columns), noiseSamples_ - sample);
        const std::size_t following = sample + n;
        if (y + kSampleRowStep < height_ && following < noiseSamples_)
            PrefetchNoiseSamples(row + kSampleRowStep * step,
                                 static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(columns),
                                                                        noiseSamples_ - following)));
        GatherNoiseSamples(row, static_cast<int>(n), gathered + 3 * sample);
        sample = following;
    }
    if (++noiseGatheredFrames_ == kGatheredFrames) {
        FoldNoiseSamples(noiseGathered_.data(), frameBytes, noiseGatheredFrames_, frameBytes, noiseSums_.data(),
                         noiseSquares_.data());
        noiseGatheredFrames_ = 0;
    }
    if (++noiseWindowCount_ < kNoiseWindowFrames) return;

    // The mean deviation over the entries, the unsampled ones counting as
    // constant pixels.
    const SquareRootTable& roots = SquareRootTable::Instance();
    const double total = SumOfNoiseDeviations(noiseSums_.data(), noiseSquares_.data(), frameBytes,
                                              noiseEntries_ - frameBytes, kNoiseWindowFrames,
                                              NoiseRoots{roots.values(), SquareRootTable::kEntries});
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
