#include "engine/channel/display/FrameOverlayKernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace brennot {
namespace {

std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed, bool allowZero = true)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(allowZero ? 0 : 1, 255);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(d(rng));
    return v;
}

// A label with many zero bytes (sparse text) over random video.
std::vector<std::uint8_t> sparseLabel(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, 255);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = (d(rng) % 3 == 0) ? static_cast<std::uint8_t>(d(rng) | 1) : 0;
    return v;
}

// Zero label bytes keep the video, non-zero ones replace it, for whole
// 16-byte blocks and for row tails, in the classic and the clipped forms.
TEST(FrameOverlayKernels, ZeroLabelBytesKeepTheVideo)
{
    for (int rowBytes : {16, 48, 960, 1536, 20, 7}) {
        SCOPED_TRACE(rowBytes);
        const int rows = 5;
        const int frameStride = rowBytes + 64;
        std::vector<std::uint8_t> frame = randomBytes(static_cast<std::size_t>(frameStride) * (rows + 2), 1);
        const std::vector<std::uint8_t> video = frame;
        const std::vector<std::uint8_t> label = sparseLabel(static_cast<std::size_t>(rowBytes) * rows, 2);

        std::uint8_t* dst = frame.data() + frameStride + 8;  // second row, 8 bytes in
        BlitLabelRows(dst, frameStride, label.data(), rowBytes, rowBytes, rows);

        for (int i = 0; i < static_cast<int>(frame.size()); ++i) {
            const int off = i - (frameStride + 8);
            const int r = off >= 0 ? off / frameStride : -1;
            const int c = off >= 0 ? off % frameStride : -1;
            if (r >= 0 && r < rows && c < rowBytes) {
                const std::uint8_t l = label[static_cast<std::size_t>(r) * rowBytes + c];
                ASSERT_EQ(frame[i], l != 0 ? l : video[i]) << "row " << r << " col " << c;
            } else {
                ASSERT_EQ(frame[i], video[i]) << "outside the label at " << i;
            }
        }
    }
}

TEST(FrameOverlayKernels, ClassicBlitAdvancesBySkipBytes)
{
    const int width = 64, height = 4, bpp = 4, labelWidth = 16;
    std::vector<std::uint8_t> frame = randomBytes(width * height * bpp, 3);
    const std::vector<std::uint8_t> video = frame;
    std::vector<std::uint8_t> label(labelWidth * height * bpp, 0);
    for (int r = 0; r < height; ++r) label[r * labelWidth * bpp + 5] = static_cast<std::uint8_t>(200 + r);
    BlitLabel(frame.data(), label.data(), labelWidth * bpp / 16, (width - labelWidth) * bpp, height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width * bpp; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * width * bpp + c;
            ASSERT_EQ(frame[i], c == 5 ? 200 + r : video[i]);
        }
    }
}

// A label bigger than the frame or partly outside it is clipped: nothing is
// written outside the frame (the sanitizers would see it) and the visible
// part lands where it belongs.
TEST(FrameOverlayKernels, PlacedLabelIsClippedToTheFrame)
{
    const int fw = 32, fh = 8;
    for (int bpp : {4, 2}) {
        for (auto [x, y] : {std::pair{-10, -3}, std::pair{20, 5}, std::pair{-40, 0}, std::pair{30, 7}}) {
            SCOPED_TRACE(testing::Message() << "bpp " << bpp << " at " << x << "," << y);
            std::vector<std::uint8_t> frame(fw * fh * bpp, 7);
            const int lw = 24, lh = 6;
            std::vector<std::uint8_t> label(lw * lh * bpp);
            for (std::size_t i = 0; i < label.size(); ++i) label[i] = static_cast<std::uint8_t>(i % 250 + 1);
            FramePlane plane{frame.data(), fw, fh, bpp};
            BlitLabelAt(plane, label.data(), lw, lh, x, y);
            const int ex = bpp == 2 ? (x & ~1) : x;
            for (int r = 0; r < fh; ++r) {
                for (int c = 0; c < fw; ++c) {
                    for (int k = 0; k < bpp; ++k) {
                        const std::uint8_t got = frame[(r * fw + c) * bpp + k];
                        const int lr = r - y, lc = c - ex;
                        if (lr >= 0 && lr < lh && lc >= 0 && lc < lw) {
                            ASSERT_EQ(got, label[(lr * lw + lc) * bpp + k]);
                        } else {
                            ASSERT_EQ(got, 7);
                        }
                    }
                }
            }
        }
    }
}

TEST(FrameOverlayKernels, SwapsExchangeTheRightBytes)
{
    std::vector<std::uint8_t> rgb(16 * 3 * 2);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i);
    SwapRedBlue(rgb.data(), 2);
    for (int p = 0; p < 32; ++p) {
        EXPECT_EQ(rgb[p * 3 + 0], p * 3 + 2);
        EXPECT_EQ(rgb[p * 3 + 1], p * 3 + 1);
        EXPECT_EQ(rgb[p * 3 + 2], p * 3 + 0);
    }
    // Nine blocks: more than one pass of seven, plus leftovers.
    std::vector<std::uint8_t> src(16 * 9), dst(16 * 9 + 16, 0xAA);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 3);
    SwapBytePairs(src.data(), dst.data(), 9);
    for (std::size_t i = 0; i < src.size(); i += 2) {
        EXPECT_EQ(dst[i], src[i + 1]);
        EXPECT_EQ(dst[i + 1], src[i]);
    }
    EXPECT_EQ(dst[16 * 9], 0xAA);  // nothing beyond the blocks
}

TEST(FrameOverlayKernels, LabelYuvKeepsBlankPixelsZero)
{
    // Pixels: blank, blank | white, blank | red(255,1,1), green(1,255,1) | black-ish (1,1,1) x2.
    const std::uint8_t rgb[] = {0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 1, 1, 1, 255, 1, 1, 1, 1, 1, 1, 1};
    std::uint8_t yuyv[16];
    RgbToYuyvLabel(rgb, yuyv, 8);
    // Blank pair: all zero, the video stays.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(yuyv[i], 0);
    // White next to blank: Y 255, Y 0 (video luma kept), neutral chroma.
    EXPECT_EQ(yuyv[4], 255);
    EXPECT_EQ(yuyv[6], 0);
    EXPECT_EQ(yuyv[5], 128);
    EXPECT_EQ(yuyv[7], 128);
    // Red and green: luma by the formula, chroma from their mean.
    EXPECT_EQ(yuyv[8], 77);    // 0.299*255 + 0.587 + 0.114 = 76.9
    EXPECT_EQ(yuyv[10], 150);  // 0.299 + 0.587*255 + 0.114 = 150.1
    // The darkest drawn colour still gives non-zero bytes everywhere.
    for (int i = 12; i < 16; ++i) EXPECT_GE(yuyv[i], 1);
}

TEST(FrameOverlayKernels, SaturatedChromaIsNeverZeroInADrawnPair)
{
    // Cyan gives V = 0.877 * (1 - 178.8) + 128 < 0: stored as 1, so the chroma
    // byte of a drawn pair always replaces the video's.
    const std::uint8_t rgb[] = {1, 255, 255, 1, 255, 255};
    std::uint8_t yuyv[4];
    RgbToYuyvLabel(rgb, yuyv, 2);
    for (std::uint8_t b : yuyv) EXPECT_GE(b, 1);
    EXPECT_EQ(yuyv[3], 1);
}

}  // namespace
}  // namespace brennot
