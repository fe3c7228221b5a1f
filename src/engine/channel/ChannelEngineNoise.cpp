// The image noise measure of the channel engine.

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/source/ImageNoiseKernels.h"

namespace brennot {

namespace {
constexpr int kNoiseWindowFrames = 32;
constexpr int kSampleColumnStep = 4;
constexpr int kSampleRowStep = 5;
// How many sampled rows ahead the gathering fetches: measured on 640 x 480
// colour H.264, two halve the gathering's time, more gain nothing.
constexpr int kFetchRowsAhead = 2;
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
    noiseSlotGrey_.assign(kNoiseWindowFrames, false);
    noiseSlotColours_.resize(kNoiseWindowFrames);
    noiseSlotToBgr_.assign(kNoiseWindowFrames, nullptr);
    // The full window waiting to be worked out takes its place when the
    // next one is full.
    noiseWindowDone_.clear();
    noiseDoneGrey_.clear();
    noiseDoneColours_.clear();
    noiseDoneToBgr_.clear();
    noiseDonePending_ = false;
    noiseWindowCount_ = 0;
}

// Each drawn frame's samples are gathered; the measure itself is worked out
// only when asked for (GetImageNoise), from the last full window.
void ChannelEngine::MeasureImageNoise()
{
    if (source_.Values().startArmedByInput || recording_.Writing()) return;
    if (workingFrame_.empty() || noiseEntries_ == 0) return;
    // Every fourth pixel of every fifth row, in row order.
    const std::size_t columns = static_cast<std::size_t>((width_ + kSampleColumnStep - 1) / kSampleColumnStep);
    const std::size_t frameBytes = 3 * noiseSamples_;
    const auto slot = static_cast<std::size_t>(noiseWindowCount_);
    std::uint8_t* to = noiseGathered_.data() + slot * frameBytes;
    const GreyFrame grey = CurrentGreyFrame();
    noiseSlotGrey_[slot] = static_cast<bool>(grey);
    noiseSlotToBgr_[slot] = nullptr;
    if (grey) {
        GatherGreyNoiseValues(grey.values, kSampleRowStep * static_cast<std::size_t>(grey.step), columns, noiseSamples_,
                              to);
        noiseSlotColours_[slot] = *grey.colours;
    } else {
        // A colour frame the reader holds: its sampled pixels gathered from
        // it unconverted, row by row, and converted when the measure is
        // worked out (the whole frame made when the reader cannot). Another
        // thread decoded the frame, so its rows come from memory: the
        // reader fetches the lines of the row two on meanwhile.
        bool sampled = files_.HoldsColourFrame();
        FileFrameReader::GatheredToBgr toBgr = nullptr;
        for (std::size_t done = 0, row = 0; sampled && done < noiseSamples_; ++row) {
            const std::size_t n = std::min(columns, noiseSamples_ - done);
            const int y = kSampleRowStep * static_cast<int>(row);
            sampled = files_.GatherColourRow(y, n, to + 3 * done, toBgr, y + kFetchRowsAhead * kSampleRowStep);
            done += n;
        }
        if (sampled) noiseSlotToBgr_[slot] = toBgr;
        if (!sampled || toBgr == nullptr) {
            noiseSlotToBgr_[slot] = nullptr;
            files_.EnsureColourFrame();
            GatherNoiseSamples(workingFrame_.data(), kSampleRowStep * static_cast<std::size_t>(frame_.workingStep),
                               columns, noiseSamples_, to);
        }
    }
    if (++noiseWindowCount_ < kNoiseWindowFrames) return;
    std::swap(noiseGathered_, noiseWindowDone_);
    std::swap(noiseSlotGrey_, noiseDoneGrey_);
    std::swap(noiseSlotColours_, noiseDoneColours_);
    std::swap(noiseSlotToBgr_, noiseDoneToBgr_);
    noiseGathered_.resize(noiseWindowDone_.size());
    noiseSlotGrey_.resize(kNoiseWindowFrames);
    noiseSlotColours_.resize(kNoiseWindowFrames);
    noiseSlotToBgr_.resize(kNoiseWindowFrames);
    noiseDonePending_ = true;
    RestartNoiseWindow();
}

float ChannelEngine::GetImageNoise()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!noiseDonePending_) return imageNoise_;
    noiseDonePending_ = false;
    const std::size_t frameBytes = 3 * noiseSamples_;
    for (std::size_t slot = 0; slot < noiseDoneGrey_.size(); ++slot)
        if (noiseDoneGrey_[slot])
            ExpandGreyNoiseValues(noiseDoneColours_[slot].data(), noiseSamples_,
                                  noiseWindowDone_.data() + slot * frameBytes);
    // Gathered colour samples made into B, G, R samples, row by row as they
    // were gathered.
    const std::size_t columns = static_cast<std::size_t>((width_ + kSampleColumnStep - 1) / kSampleColumnStep);
    std::vector<std::uint8_t> row(3 * columns);
    for (std::size_t slot = 0; slot < noiseDoneToBgr_.size(); ++slot) {
        const FileFrameReader::GatheredToBgr toBgr = noiseDoneToBgr_[slot];
        if (toBgr == nullptr) continue;
        std::uint8_t* samples = noiseWindowDone_.data() + slot * frameBytes;
        for (std::size_t done = 0; done < noiseSamples_;) {
            const std::size_t n = std::min(columns, noiseSamples_ - done);
            toBgr(samples + 3 * done, n, row.data());
            std::copy_n(row.data(), 3 * n, samples + 3 * done);
            done += n;
        }
    }
    // The mean deviation over the entries, the unsampled ones counting as
    // constant pixels.
    const SquareRootTable& roots = SquareRootTable::Instance();
    const double total = SumOfNoiseDeviations(noiseWindowDone_.data(), frameBytes, kNoiseWindowFrames, frameBytes,
                                              noiseEntries_ - frameBytes,
                                              NoiseRoots{roots.Values(), SquareRootTable::kEntries});
    imageNoise_ = static_cast<float>(total / static_cast<double>(noiseEntries_));
    return imageNoise_;
}

void ChannelEngine::RestartNoiseWindow()
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    noiseWindowCount_ = 0;
}

}  // namespace brennot
