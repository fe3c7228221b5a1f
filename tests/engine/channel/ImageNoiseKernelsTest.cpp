#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/channel/ImageNoiseKernels.h"

namespace brennot {
namespace {

// The fast form against the plain one over a full window of random rows, for
// sample counts around the four-pixel step. Each row ends right after its
// last sampled pixel, so a read past it shows under the address sanitiser.
TEST(ImageNoiseKernelsTest, TheFastFormMatchesThePlainOneForEveryCount)
{
    std::uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    for (const int samples : {0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 160, 161}) {
        const std::size_t bytes = samples == 0 ? 0 : static_cast<std::size_t>(16 * (samples - 1) + 4);
        std::vector<std::uint16_t> sums(4 * static_cast<std::size_t>(samples)), plainSums(sums.size());
        std::vector<std::uint32_t> squares(sums.size()), plainSquares(sums.size());
        for (int frame = 0; frame < 32; ++frame) {
            auto row = std::make_unique<std::uint8_t[]>(bytes);
            for (std::size_t i = 0; i < bytes; ++i) row[i] = frame == 0 ? 255 : next();
            AccumulateNoiseSamples(row.get(), samples, sums.data(), squares.data());
            AccumulateNoiseSamplesPlain(row.get(), samples, plainSums.data(), plainSquares.data());
        }
        EXPECT_EQ(sums, plainSums) << samples << " samples";
        EXPECT_EQ(squares, plainSquares) << samples << " samples";
        if (samples > 0) {
            EXPECT_GE(squares[0], 255u * 255u) << samples << " samples";
        }
    }
}

}  // namespace
}  // namespace brennot
