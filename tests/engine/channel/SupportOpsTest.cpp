/*
 * Checks the engine's pixel format conversions, its image resizing and its background copies with
 * small buffers whose results can be worked out in advance. The conversion and resize tests call
 * functions that need no engine object and look at the output bytes, including fill values that
 * reveal writes missed or made in the wrong place. The background test needs an initialised
 * engine: it sets one background, saves it, replaces it and restores it, then reads the pixels
 * back through the track overlay and the bottom-up export.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/source/WholeFrameConversions.h"

namespace brennot {
namespace {

// The expected colour is in blue, green, red order like the output bytes, so pure red reads {0, 0,
// 255}.
struct UyvyCase {
    std::uint8_t y, cb, cr;
    std::array<int, 3> bgr;
};

TEST(SupportOps, UyvyToBgrxIsLimitedRangeBt601)
{
    const UyvyCase cases[] = {
        {16, 128, 128, {0, 0, 0}},         // black
        {235, 128, 128, {255, 255, 255}},  // white reaches 255
        {126, 128, 128, {128, 128, 128}},  // mid grey
        {0, 128, 128, {0, 0, 0}},          // below black clamps
        {255, 128, 128, {255, 255, 255}},  // above white clamps
        {81, 90, 240, {0, 0, 255}},        // BT.601 red
        {145, 54, 34, {0, 255, 0}},        // BT.601 green
        {41, 240, 110, {255, 0, 0}},       // BT.601 blue
    };
    for (const auto& c : cases) {
        // Two pixels of one pair: the second pixel has its own luma.
        const std::uint8_t uyvy[4] = {c.cb, c.y, c.cr, 16};
        std::uint8_t out[8];
        ConvertUyvyToBgrx(uyvy, out, 2, 1);
        // One step of tolerance covers rounding: luma 126 gives (126 - 16) * 255 / 219 = 128.08,
        // expected as 128.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], c.bgr[static_cast<std::size_t>(k)], 1) << int(c.y);
        EXPECT_EQ(out[3], 0);
        // Both pixels share the chroma bytes, so luma 16 makes the second one black only when the
        // chroma is neutral. The coloured cases skip this check.
        if (c.cb == 128 && c.cr == 128) {
            EXPECT_EQ(out[4], 0);
            EXPECT_EQ(out[5], 0);
            EXPECT_EQ(out[6], 0);
        }
    }
}

TEST(SupportOps, WholeFrameConversionsCoverEveryPixel)
{
    // Sizes large enough to run on several strips, with rows that do not
    // split evenly between them.
    for (const auto& [w, h] : {std::pair{3, 1}, std::pair{641, 487}, std::pair{1280, 7}}) {
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        std::vector<std::uint8_t> bgr(n * 3);
        // As 7 is odd, the pattern passes through all 256 byte values before repeating, so swapped
        // channels or slightly shifted pixels show up in the round trip.
        for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<std::uint8_t>(i * 7 + 1);
        // The 0xEE fill makes a skipped pixel visible, because its fourth byte would not be 0.
        std::vector<std::uint8_t> bgrx(n * 4, 0xEE), back(n * 3, 0);
        ConvertBgrToBgrx(bgr.data(), bgrx.data(), w, h);
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(bgrx[i * 4 + 3], 0) << i;
        ConvertBgrxToBgr(bgrx.data(), back.data(), w, h);
        EXPECT_EQ(back, bgr) << w << "x" << h;

        // UYVY packs two pixels into four bytes, so the width must be even. Only the 1280 x 7
        // frame gets here.
        if (w % 2 == 0) {
            std::vector<std::uint8_t> uyvy(n * 2);
            for (std::size_t i = 0; i < n; ++i) {
                uyvy[i * 2] = 128;
                uyvy[i * 2 + 1] = 235;
            }
            // The buffer still holds the earlier conversion's result, so it is filled again to
            // keep old bytes from passing for new ones.
            std::fill(bgrx.begin(), bgrx.end(), 0xEE);
            ConvertUyvyToBgrx(uyvy.data(), bgrx.data(), w, h);
            for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(bgrx[i * 4], 255) << i;
        }
    }
}

TEST(SupportOps, ResizeKeepsColoursAndHonoursRowSteps)
{
    // A left half blue, right half red source, rows padded to 32 bytes.
    constexpr int sw = 8, sh = 4, sstep = 32;
    // Pixels take 8 * 3 = 24 bytes of each 32-byte row. The other 8 keep 0x55, which belongs to
    // neither colour.
    std::vector<std::uint8_t> src(sstep * sh, 0x55);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            std::uint8_t* p = &src[static_cast<std::size_t>(y * sstep + x * 3)];
            p[0] = x < sw / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = x < sw / 2 ? 0 : 255;
        }
    // A target row needs 16 * 3 = 48 bytes, so a step of 52 leaves 4 padding bytes that must keep
    // their 0x77.
    constexpr int dw = 16, dh = 8, dstep = 52;
    std::vector<std::uint8_t> dst(dstep * dh, 0x77);
    ASSERT_TRUE(ChannelEngine::ResizeImage(src.data(), sstep, sw, sh, dst.data(), dstep, dw, dh));
    for (int y = 0; y < dh; ++y) {
        const std::uint8_t* row = &dst[static_cast<std::size_t>(y * dstep)];
        EXPECT_EQ(row[0], 255);  // the border is replicated, not blended with black
        EXPECT_EQ(row[2], 0);
        EXPECT_EQ(row[(dw - 1) * 3 + 2], 255);
        EXPECT_EQ(row[dw * 3], 0x77);  // the padding after the row is left alone
    }
    // A step of 10 cannot hold the 24 bytes of a source row, and a target width of 0 is refused as
    // well.
    EXPECT_FALSE(ChannelEngine::ResizeImage(src.data(), 10, sw, sh, dst.data(), dstep, dw, dh));
    EXPECT_FALSE(ChannelEngine::ResizeImage(src.data(), sstep, sw, sh, dst.data(), dstep, 0, dh));
}

/// A background whose every byte tells its pixel and channel.
std::vector<std::uint8_t> NumberedBackground(int w, int h, int salt)
{
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    // Two different salts below 256 give buffers that differ in every byte, so a restore that
    // misses some pixels cannot go unnoticed.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 13 + salt) & 0xFF);
    return px;
}

TEST(SupportOps, BackgroundCopiesComeBackWholeAndOnlyWhileABackgroundIsReady)
{
    constexpr int kW = 48, kH = 32;
    EngineContext context;
    ChannelEngine engine(context);
    engine.Init(0, kW, kH);
    std::lock_guard<ChannelEngine> guard(engine);
    std::vector<std::uint8_t> bottomUp(kW * kH * 3);
    EXPECT_FALSE(engine.Background().SaveBackgroundImages());  // none ready
    EXPECT_FALSE(engine.Background().RestoreBackgroundImages());
    EXPECT_FALSE(engine.Background().GetBackgroundImageBottomUp(bottomUp.data(), bottomUp.size()));

    const std::vector<std::uint8_t> first = NumberedBackground(kW, kH, 0);
    ASSERT_TRUE(engine.Background().SetBackgroundFromRecord(kW, kH, 4, first.data(), first.size()));
    // A plain cv::Mat copy would share its pixels with the overlay and could change with the next
    // background. The clone keeps the first half-size image for the comparison after the restore.
    const cv::Mat half0 = engine.GetTrackOverlay()->trackImagesHalf.background.clone();
    ASSERT_TRUE(engine.Background().SaveBackgroundImages());
    const std::vector<std::uint8_t> second = NumberedBackground(kW, kH, 99);
    ASSERT_TRUE(engine.Background().SetBackgroundFromRecord(kW, kH, 4, second.data(), second.size()));
    ASSERT_TRUE(engine.Background().RestoreBackgroundImages());
    std::vector<std::uint8_t> now(first.size());
    ASSERT_TRUE(engine.GetTrackOverlay()->trackImages.LoadBackground(now.data()));
    EXPECT_EQ(now, first);
    // countNonZero accepts a single channel only, hence the reshape of both images before
    // comparing.
    EXPECT_EQ(cv::countNonZero(engine.GetTrackOverlay()->trackImagesHalf.background.reshape(1) != half0.reshape(1)), 0);

    // Three bytes per pixel, the bottom row first.
    ASSERT_TRUE(engine.Background().GetBackgroundImageBottomUp(bottomUp.data(), bottomUp.size()));
    // Output row 0 must equal source row 31, and the source's fourth byte is dropped.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(bottomUp[(static_cast<std::size_t>(y) * kW + x) * 3 + c],
                          first[(static_cast<std::size_t>(kH - 1 - y) * kW + x) * 4 + c])
                    << x << "," << y;
    // The export needs 48 * 32 * 3 = 4608 bytes, so 4607 must be refused.
    EXPECT_FALSE(engine.Background().GetBackgroundImageBottomUp(bottomUp.data(), bottomUp.size() - 1));  // too small

    // No background ready: nothing saved or restored, the copy is kept.
    engine.Background().SetBackgroundReady(false);
    EXPECT_FALSE(engine.Background().SaveBackgroundImages());
    EXPECT_FALSE(engine.Background().RestoreBackgroundImages());
    EXPECT_FALSE(engine.Background().GetBackgroundImageBottomUp(bottomUp.data(), bottomUp.size()));
}

}  // namespace
}  // namespace brennot
