#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/channel/ImageNoiseKernels.h"

namespace brennot {
namespace {

// Gathering and adding frames a few at a time, with every form the CPU has,
// against adding each frame one byte at a time, over a full window of random
// rows, for sample counts around the four- and eight-pixel steps and groups
// of frames around the pair step.
// Each row ends right after its last sampled pixel and each gathered frame
// right after its last sample, so a read past either shows under the
// address sanitiser. The first frame is all 255, the largest square.
TEST(ImageNoiseKernelsTest, GatheredFramesAddUpToThePlainSums)
{
    std::uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    for (const NoiseKernel kernel : {NoiseKernel::Plain, NoiseKernel::Sse2, NoiseKernel::Avx2}) {
        if (!NoiseKernelAvailable(kernel)) continue;
        const int form = static_cast<int>(kernel);
        for (const int group : {1, 2, 3, 7, 8}) {
            for (const int samples : {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 15, 160, 161}) {
                const std::size_t bytes = samples == 0 ? 0 : static_cast<std::size_t>(16 * (samples - 1) + 4);
                const std::size_t n = static_cast<std::size_t>(samples);
                std::vector<std::uint16_t> sums(4 * n), plainSums(sums.size());
                std::vector<std::uint32_t> squares(sums.size()), plainSquares(sums.size());
                auto gathered = std::make_unique<std::uint8_t[]>(4 * n * static_cast<std::size_t>(group));
                int waiting = 0;
                for (int frame = 0; frame < 32; ++frame) {
                    auto row = std::make_unique<std::uint8_t[]>(bytes);
                    for (std::size_t i = 0; i < bytes; ++i) row[i] = frame == 0 ? 255 : next();
                    AccumulateNoiseSamplesPlain(row.get(), samples, plainSums.data(), plainSquares.data());
                    GatherNoiseSamples(row.get(), samples, gathered.get() + 4 * n * static_cast<std::size_t>(waiting));
                    if (++waiting == group || frame == 31) {
                        FoldNoiseSamplesWith(kernel, gathered.get(), 4 * n, waiting, n, sums.data(), squares.data());
                        waiting = 0;
                    }
                }
                EXPECT_EQ(sums, plainSums) << samples << " samples, " << group << " frames at a time, form " << form;
                EXPECT_EQ(squares, plainSquares)
                    << samples << " samples, " << group << " frames at a time, form " << form;
                if (samples > 0) {
                    EXPECT_GE(squares[0], 255u * 255u) << samples << " samples";
                }
            }
        }
    }
}

}  // namespace
}  // namespace brennot
