#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/channel/source/ImageNoiseKernels.h"
#include "engine/channel/display/ToneTables.h"

namespace brennot {
namespace {

std::uint8_t NextByte(std::uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(seed >> 24);
}

// The B, G and R bytes of every fourth pixel of the sampled rows, side by
// side, for row lengths that leave every remainder of the 16-sample step
// and rows whose output is or is not 16-byte aligned (the streamed and the
// plain stores). The frame ends right after its last sampled pixel and the
// output right after its last entry, so a read or write past either shows
// under the address sanitiser.
TEST(ImageNoiseKernelsTest, GatheringTakesTheThreeColourBytesOfEveryFourthPixel)
{
    std::uint32_t seed = 3;
    constexpr std::size_t kRowStep = 16 * 170;
    for (const std::size_t perRow : {1, 7, 16, 17, 160}) {
        for (const std::size_t samples : {0, 1, 3, 16, 33, 161, 480}) {
            if (samples > 3 * perRow + 1) continue;
            const std::size_t lastRow = samples == 0 ? 0 : (samples - 1) / perRow;
            const std::size_t lastInRow = samples == 0 ? 0 : (samples - 1) % perRow;
            const std::size_t bytes = samples == 0 ? 0 : lastRow * kRowStep + 16 * lastInRow + 4;
            auto frame = std::make_unique<std::uint8_t[]>(bytes);
            for (std::size_t i = 0; i < bytes; ++i) frame[i] = NextByte(seed);
            auto out = std::make_unique<std::uint8_t[]>(3 * samples);
            GatherNoiseSamples(frame.get(), kRowStep, perRow, samples, out.get());
            for (std::size_t k = 0; k < samples; ++k)
                for (std::size_t c = 0; c < 3; ++c)
                    ASSERT_EQ(out[3 * k + c], frame[(k / perRow) * kRowStep + 16 * (k % perRow) + c])
                        << perRow << " a row, " << samples << " samples, sample " << k << " byte " << c;
        }
    }
}

// The window's deviations with every form the CPU has against adding them
// one after the other, bit for bit, over random gathered frames: with the
// square roots the measure reads (whose additions are exact), and with
// tables whose values are not whole-number roots (billionths beside ones,
// or steps of 2^-23 above 1 beside 3 x 10^9, round in the sums, so the order of the
// additions matters) or whose root of 0 is not 0 (the
// constant entries count). Entry counts sit around the 16-entry step and
// frame counts around the pair step; every fourth entry keeps its byte
// over the window (a variance of 0) and the first frame is all 255 (the
// largest squares). Each frame ends right after its last entry.
TEST(ImageNoiseKernelsTest, TheDeviationsOfAWindowAddUpAsInOrder)
{
    const SquareRootTable& builtIn = SquareRootTable::Instance();
    std::vector<float> tiny(SquareRootTable::kEntries), mixed(SquareRootTable::kEntries),
        shifted(SquareRootTable::kEntries);
    for (int i = 0; i < SquareRootTable::kEntries; ++i) {
        tiny[static_cast<std::size_t>(i)] = i % 2 ? 1.0e-9f * static_cast<float>(i % 1000 + 1) : 1.0f;
        mixed[static_cast<std::size_t>(i)] = i % 2 ? 3.0e9f : 1.0f + static_cast<float>(i % 1000) / 8388608.0f;
        shifted[static_cast<std::size_t>(i)] = builtIn.At(i) + 1.0f;
    }
    const NoiseRoots tables[] = {{builtIn.Values(), SquareRootTable::kEntries},
                                 {tiny.data(), SquareRootTable::kEntries},
                                 {mixed.data(), SquareRootTable::kEntries},
                                 {shifted.data(), SquareRootTable::kEntries}};
    std::uint32_t seed = 99;
    for (const int frames : {1, 2, 7, 32}) {
        for (const std::size_t entries : {0, 1, 15, 16, 17, 33, 4803}) {
            std::vector<std::uint8_t> window(entries * static_cast<std::size_t>(frames));
            for (int f = 0; f < frames; ++f)
                for (std::size_t e = 0; e < entries; ++e)
                    window[static_cast<std::size_t>(f) * entries + e] = f == 0
                                                                            ? 255
                                                                            : (e % 4 == 0 ? window[e] : NextByte(seed));
            for (const NoiseRoots& roots : tables) {
                for (const std::size_t constant : {0, 7}) {
                    const double inOrder = SumOfNoiseDeviationsWith(video::KernelForm::kPlain, window.data(), entries,
                                                                    frames, entries, constant, roots);
                    for (const video::KernelForm form : video::KernelFormsThatRun())
                        EXPECT_EQ(
                            SumOfNoiseDeviationsWith(form, window.data(), entries, frames, entries, constant, roots),
                            inOrder)
                            << frames << " frames, " << entries << " entries, " << constant << " constant, table "
                            << (&roots - tables) << ", " << video::KernelFormName(form);
                }
            }
        }
    }
}

}  // namespace
}  // namespace brennot

namespace brennot {
namespace {

// A grey frame's sampled values, turned into samples through their colours,
// are the samples the gathering of the 4-byte frame of those colours takes:
// row lengths around the 16-value step, the frame ending right after its
// last sampled value.
TEST(ImageNoiseKernelsTest, GreyValuesTurnIntoTheSamplesOfTheirColours)
{
    std::uint32_t seed = 7;
    std::array<std::uint8_t, 1024> colours{};
    for (auto& c : colours) c = NextByte(seed);
    constexpr std::size_t kRowStep = 4 * 170;
    for (const std::size_t perRow : {1, 16, 17, 18, 33, 160}) {
        for (const std::size_t samples : {std::size_t{1}, std::size_t{17}, std::size_t{161}, 3 * perRow}) {
            if (samples > 3 * perRow) continue;
            const std::size_t rows = (samples - 1) / perRow + 1;
            const std::size_t bytes = (rows - 1) * kRowStep + 4 * ((samples - 1) % perRow) + 1;
            auto grey = std::make_unique<std::uint8_t[]>(bytes);
            std::vector<std::uint8_t> colourFrame(4 * ((rows - 1) * kRowStep + 4 * perRow));
            for (std::size_t i = 0; i < bytes; ++i) {
                grey[i] = NextByte(seed);
                std::memcpy(colourFrame.data() + 4 * i, colours.data() + 4 * grey[i], 4);
            }
            std::vector<std::uint8_t> want(3 * samples), got(3 * samples);
            GatherNoiseSamples(colourFrame.data(), 4 * kRowStep, perRow, samples, want.data());
            GatherGreyNoiseValues(grey.get(), kRowStep, perRow, samples, got.data());
            ExpandGreyNoiseValues(colours.data(), samples, got.data());
            ASSERT_EQ(got, want) << perRow << " a row, " << samples << " samples";
        }
    }
}

}  // namespace
}  // namespace brennot
