#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/channel/ImageNoiseKernels.h"
#include "engine/channel/ToneTables.h"

namespace brennot {
namespace {

std::uint8_t NextByte(std::uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(seed >> 24);
}

// Gathering and adding frames a few at a time, with every form the CPU has,
// against adding each frame one byte at a time, over a full window of random
// rows, for entry counts around the 16- and 32-entry steps and groups of
// frames around the pair step.
// Each row ends right after its last sampled pixel and each gathered frame
// right after its last entry (a group of one frame has nothing after it),
// so a read or write past either shows under the address sanitiser. The
// first frame is all 255, the largest square; the fourth byte of a pixel is
// no entry, so a form that took it would shift every sum after it.
TEST(ImageNoiseKernelsTest, GatheredFramesAddUpToThePlainSums)
{
    std::uint32_t seed = 7;
    for (const video::KernelForm form : video::KernelFormsThatRun()) {
        const char* name = video::KernelFormName(form);
        for (const int group : {1, 2, 3, 7, 8, 16}) {
            for (const int samples : {0, 1, 2, 5, 6, 10, 11, 16, 21, 22, 160, 161}) {
                const std::size_t bytes = samples == 0 ? 0 : static_cast<std::size_t>(16 * (samples - 1) + 4);
                const std::size_t entries = 3 * static_cast<std::size_t>(samples);
                std::vector<std::uint16_t> sums(entries), plainSums(entries);
                std::vector<std::uint32_t> squares(entries), plainSquares(entries);
                auto gathered = std::make_unique<std::uint8_t[]>(entries * static_cast<std::size_t>(group));
                int waiting = 0;
                for (int frame = 0; frame < 32; ++frame) {
                    auto row = std::make_unique<std::uint8_t[]>(bytes);
                    for (std::size_t i = 0; i < bytes; ++i) row[i] = frame == 0 ? 255 : NextByte(seed);
                    AccumulateNoiseSamplesPlain(row.get(), samples, plainSums.data(), plainSquares.data());
                    PrefetchNoiseSamples(row.get(), samples);
                    GatherNoiseSamples(row.get(), samples,
                                       gathered.get() + entries * static_cast<std::size_t>(waiting));
                    if (++waiting == group || frame == 31) {
                        FoldNoiseSamplesWith(form, gathered.get(), entries, waiting, entries, sums.data(),
                                             squares.data());
                        waiting = 0;
                    }
                }
                EXPECT_EQ(sums, plainSums) << samples << " samples, " << group << " frames at a time, " << name;
                EXPECT_EQ(squares, plainSquares) << samples << " samples, " << group << " frames at a time, " << name;
                if (samples > 0) {
                    EXPECT_GE(squares[0], 255u * 255u) << samples << " samples";
                }
            }
        }
    }
}

// The window's deviations added up against adding them one after the other,
// bit for bit: with the square roots the measure reads (whose additions are
// exact), and with tables whose values are not whole-number roots (sums of
// tenths round, so the order matters) or whose root of 0 is not 0 (the
// constant entries count). Random frames give the accumulators; the entry
// counts leave every remainder of the four-way split.
TEST(ImageNoiseKernelsTest, TheDeviationsAddUpAsInOrder)
{
    const SquareRootTable& builtIn = SquareRootTable::Instance();
    std::vector<float> tenths(SquareRootTable::kEntries), shifted(SquareRootTable::kEntries);
    for (int i = 0; i < SquareRootTable::kEntries; ++i) {
        tenths[static_cast<std::size_t>(i)] = 0.1f * static_cast<float>(i % 997);
        shifted[static_cast<std::size_t>(i)] = builtIn.at(i) + 1.0f;
    }
    const NoiseRoots tables[] = {{builtIn.values(), SquareRootTable::kEntries},
                                 {tenths.data(), SquareRootTable::kEntries},
                                 {shifted.data(), SquareRootTable::kEntries}};
    std::uint32_t seed = 99;
    for (const std::size_t entries : {std::size_t{0}, std::size_t{1}, std::size_t{6}, std::size_t{4803},
                                      std::size_t{46080}}) {
        std::vector<std::uint16_t> sums(entries);
        std::vector<std::uint32_t> squares(entries);
        for (std::size_t e = 0; e < entries; ++e) {
            // Every fourth entry constant, the others random.
            const bool flat = e % 4 == 0;
            const unsigned first = NextByte(seed);
            for (int f = 0; f < 32; ++f) {
                const unsigned v = flat ? first : NextByte(seed);
                sums[e] = static_cast<std::uint16_t>(sums[e] + v);
                squares[e] += v * v;
            }
        }
        for (const NoiseRoots& roots : tables) {
            for (const std::size_t constant : {std::size_t{0}, std::size_t{7}}) {
                const double spread =
                    SumOfNoiseDeviations(sums.data(), squares.data(), entries, constant, 32, roots);
                const double inOrder =
                    SumOfNoiseDeviationsInOrder(sums.data(), squares.data(), entries, constant, 32, roots);
                EXPECT_EQ(spread, inOrder) << entries << " entries, " << constant << " constant, table "
                                           << (&roots - tables);
            }
        }
    }
}

}  // namespace
}  // namespace brennot
