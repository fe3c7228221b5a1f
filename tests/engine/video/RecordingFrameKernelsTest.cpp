// The recording frame's kernels against the pixel-pair arithmetic they
// stand in for, over widths that use the wide steps, their tails and both.

#include "engine/video/RecordingFrameKernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace brennot {
namespace {

constexpr int kWidths[] = {2, 6, 8, 14, 16, 18, 30, 32, 34, 62, 640, 752, 1282};

std::vector<std::uint8_t> Random(std::size_t n, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

std::vector<std::uint8_t> PairByPair(const std::vector<std::uint8_t>& bgrx, int width)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * 2);
    for (int x = 0; x + 1 < width; x += 2) PackUyvyPair(&bgrx[4 * x], &bgrx[4 * x + 4], &out[2 * x]);
    return out;
}

TEST(RecordingFrameKernels, RowsPackAsPairByPair)
{
    for (int width : kWidths) {
        SCOPED_TRACE(width);
        // Random colours, and the extremes every channel can take.
        std::vector<std::uint8_t> bgrx = Random(static_cast<std::size_t>(width) * 4, 7u + width);
        for (int x = 0; x < width && x < 8; ++x)
            for (int c = 0; c < 3; ++c) bgrx[4 * x + c] = (x >> c) & 1 ? 255 : 0;
        std::vector<std::uint8_t> packed(static_cast<std::size_t>(width) * 2);
        PackBgrxRowToUyvy(bgrx.data(), packed.data(), width);
        EXPECT_EQ(packed, PairByPair(bgrx, width));

        // Its B, G, R copied (a byte past the row stays as it was) pack to
        // the same bytes.
        std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * 3 + 1, 0xA5);
        CopyBgrxRowAsBgr(bgrx.data(), bgr.data(), width);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(bgr[3 * x + c], bgrx[4 * x + c]) << x;
        EXPECT_EQ(bgr.back(), 0xA5);
        std::vector<std::uint8_t> fromBgr(static_cast<std::size_t>(width) * 2);
        PackBgrRowToUyvy(bgr.data(), fromBgr.data(), width);
        EXPECT_EQ(fromBgr, packed);

        // A grey row packs as its pixels expanded to (g, g, g, 0) do; its
        // luma is those pairs' luma.
        std::vector<std::uint8_t> grey = Random(static_cast<std::size_t>(width), 99u + width);
        grey[0] = 0;
        grey[width - 1] = 255;
        std::vector<std::uint8_t> expanded(static_cast<std::size_t>(width) * 4, 0);
        for (int x = 0; x < width; ++x) expanded[4 * x] = expanded[4 * x + 1] = expanded[4 * x + 2] = grey[x];
        std::vector<std::uint8_t> greyPacked(static_cast<std::size_t>(width) * 2);
        PackGreyRowToUyvy(grey.data(), greyPacked.data(), width);
        EXPECT_EQ(greyPacked, PairByPair(expanded, width));
        std::vector<std::uint8_t> luma(static_cast<std::size_t>(width));
        GreyRowToLuma(grey.data(), luma.data(), width);
        for (int x = 0; x < width; ++x) ASSERT_EQ(luma[x], greyPacked[2 * x + 1]) << x;
    }
}

TEST(RecordingFrameKernels, RowPairsSplitIntoPlanesWithChromaRoundedDown)
{
    for (int width : kWidths) {
        SCOPED_TRACE(width);
        const std::vector<std::uint8_t> upper = Random(static_cast<std::size_t>(width) * 2, 3u + width);
        const std::vector<std::uint8_t> lower = Random(static_cast<std::size_t>(width) * 2, 5u + width);
        std::vector<std::uint8_t> y0(width), y1(width), u(width / 2), v(width / 2);
        UyvyRowPairToYuv420(upper.data(), lower.data(), width, y0.data(), y1.data(), u.data(), v.data());
        for (int p = 0; p < width / 2; ++p) {
            ASSERT_EQ(y0[2 * p], upper[4 * p + 1]);
            ASSERT_EQ(y0[2 * p + 1], upper[4 * p + 3]);
            ASSERT_EQ(y1[2 * p], lower[4 * p + 1]);
            ASSERT_EQ(y1[2 * p + 1], lower[4 * p + 3]);
            ASSERT_EQ(u[p], (upper[4 * p] + lower[4 * p]) >> 1) << p;
            ASSERT_EQ(v[p], (upper[4 * p + 2] + lower[4 * p + 2]) >> 1) << p;
        }
    }
}

}  // namespace
}  // namespace brennot
