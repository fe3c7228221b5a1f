#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/channel/CameraFrameConversion.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"

namespace brennot {
namespace {

/// Colour of the sensor site (x, y) in a pattern: 0 blue, 1 green, 2 red.
int SiteColour(int pattern, int x, int y)
{
    static const int sites[5][4] = {{1, 1, 1, 1}, {2, 1, 1, 0}, {1, 2, 0, 1}, {1, 0, 2, 1}, {0, 1, 1, 2}};
    return sites[pattern][(y & 1) * 2 + (x & 1)];
}

TEST(CameraFrameConversionTest, DemosaicsEveryPatternToItsColour)
{
    constexpr int w = 32, h = 16;
    const std::uint8_t bgr[3] = {30, 120, 210};
    for (int pattern : {kRawRGGB, kRawGRBG, kRawGBRG, kRawBGGR}) {
        SCOPED_TRACE(pattern);
        std::vector<std::uint8_t> raw(w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) raw[y * w + x] = bgr[SiteColour(pattern, x, y)];
        std::vector<std::uint8_t> out(w * h * 4, 0xEE);
        ASSERT_TRUE(
            DemosaicToWorkingFrame({raw.data(), w, h, w, raw.size()}, pattern, {out.data(), w, h, w * 4, out.size()}));
        // A uniform scene comes out uniform away from the borders.
        for (int y = 2; y < h - 2; ++y)
            for (int x = 2; x < w - 2; ++x) {
                const std::uint8_t* p = &out[(y * w + x) * 4];
                ASSERT_NEAR(p[0], bgr[0], 2) << x << "," << y;
                ASSERT_NEAR(p[1], bgr[1], 2) << x << "," << y;
                ASSERT_NEAR(p[2], bgr[2], 2) << x << "," << y;
                ASSERT_EQ(p[3], 0);
            }
    }
    std::vector<std::uint8_t> raw(w * h), out(w * h * 4);
    EXPECT_FALSE(
        DemosaicToWorkingFrame({raw.data(), w, h, w, raw.size()}, kRawGray, {out.data(), w, h, w * 4, out.size()}));
}

TEST(CameraFrameConversionTest, ExpandsGreyWithRowTailsAndStrides)
{
    // 40 pixels: two 16-byte steps and a tail of 8; rows padded on both sides.
    constexpr int w = 40, h = 3, inStep = 48, outStep = 176;
    std::vector<std::uint8_t> gray(inStep * h);
    for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = static_cast<std::uint8_t>(i * 7 + 1);
    std::vector<std::uint8_t> out(outStep * h, 0xEE);
    ASSERT_TRUE(
        ExpandGrayToWorkingFrame({gray.data(), w, h, inStep, gray.size()}, {out.data(), w, h, outStep, out.size()}));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t g = gray[y * inStep + x];
            const std::uint8_t* p = &out[y * outStep + 4 * x];
            ASSERT_EQ(p[0], g);
            ASSERT_EQ(p[1], g);
            ASSERT_EQ(p[2], g);
            ASSERT_EQ(p[3], 0);
        }
        for (int b = w * 4; b < outStep; ++b) ASSERT_EQ(out[y * outStep + b], 0xEE) << "row padding written";
    }
    // Planes that do not hold their size are refused (the last row needs no
    // padding).
    const std::size_t inNeeded = inStep * (h - 1) + w, outNeeded = outStep * (h - 1) + 4 * w;
    EXPECT_TRUE(
        ExpandGrayToWorkingFrame({gray.data(), w, h, inStep, inNeeded}, {out.data(), w, h, outStep, outNeeded}));
    EXPECT_FALSE(
        ExpandGrayToWorkingFrame({gray.data(), w, h, inStep, inNeeded - 1}, {out.data(), w, h, outStep, out.size()}));
    EXPECT_FALSE(
        ExpandGrayToWorkingFrame({gray.data(), w, h, inStep, gray.size()}, {out.data(), w, h, outStep, outNeeded - 1}));
    EXPECT_FALSE(
        ExpandGrayToWorkingFrame({gray.data(), w, h, 39, gray.size()}, {out.data(), w, h, outStep, out.size()}));
}

TEST(CameraFrameConversionTest, ResizesTheWholePhotometryImage)
{
    // A 960 x 600 image whose right half is bright: resized to 640 x 480 the
    // edge sits at x = 320 in every row (a wrong row length would shear it).
    constexpr int rw = 960, rh = 600, w = 640, h = 480;
    std::vector<std::uint8_t> raw(rw * rh);
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) raw[y * rw + x] = x >= rw / 2 ? 200 : 10;
    std::vector<std::uint8_t> out(w * h);
    ASSERT_TRUE(ResizeGray({raw.data(), rw, rh, rw, raw.size()}, out.data(), w, h, out.size()));
    for (int y = 0; y < h; y += 37) {
        EXPECT_EQ(out[y * w + 300], 10) << y;
        EXPECT_EQ(out[y * w + 340], 200) << y;
    }
    EXPECT_FALSE(ResizeGray({raw.data(), rw, rh, rw, raw.size() - 1}, out.data(), w, h, out.size()));
    EXPECT_FALSE(ResizeGray({raw.data(), rw, rh, rw, raw.size()}, out.data(), w, h, out.size() - 1));
}

/// An engine opened as a live camera of the given kind.
struct LiveEngine {
    LiveEngine(int model, int rawW, int rawH, int pattern = kRawGray)
    {
        engine.Init(0, 640, 480);
        std::lock_guard<ChannelEngine> guard(engine);
        engine.SetSourceKind(kInputCamera);
        engine.SetProcessingMode(kModeStandard);
        engine.SetSourceRole(model == kCameraGrasshopper3 ? kRolePhotometry : kRoleBehavior);
        engine.SetCameraModel(model);
        engine.SetCameraFrameSize(640, 480);
        engine.SetCameraRawSize(rawW, rawH);
        engine.SetCameraRawPattern(pattern);
        engine.SetFirstFramePending();
    }
    void Feed(std::vector<std::uint8_t>& image, std::uint32_t counter)
    {
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnCameraFrame(image.data(), image.size(), counter, CameraTimeStamp{}, 0);
    }
    const std::uint8_t* Pixel(int x, int y)
    {
        return engine.WorkingFrame() + static_cast<std::size_t>(y) * 640 * 4 + static_cast<std::size_t>(x) * 4;
    }
    EngineContext context;
    ChannelEngine engine{context};
};

TEST(CameraFrameConversionTest, TheEngineConvertsEachCameraKind)
{
    // The photometry camera's 960 x 600 image.
    {
        LiveEngine live(kCameraGrasshopper3, 960, 600);
        std::vector<std::uint8_t> raw(960 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 960; ++x) raw[y * 960 + x] = x >= 480 ? 200 : 10;
        for (std::uint32_t n = 1; n <= 3; ++n) live.Feed(raw, n);
        EXPECT_EQ(live.Pixel(300, 100)[0], 10);
        EXPECT_EQ(live.Pixel(340, 400)[1], 200);
    }
    // A grey GenICam camera of another size is resized to the frame.
    {
        LiveEngine live(kCameraGenICam, 320, 240);
        std::vector<std::uint8_t> raw(320 * 240);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) raw[y * 320 + x] = y >= 120 ? 180 : 20;
        for (std::uint32_t n = 1; n <= 3; ++n) live.Feed(raw, n);
        EXPECT_EQ(live.Pixel(100, 200)[2], 20);
        EXPECT_EQ(live.Pixel(500, 300)[0], 180);
    }
    // A colour GenICam camera at the frame size.
    {
        LiveEngine live(kCameraGenICam, 640, 480, kRawBGGR);
        const std::uint8_t bgr[3] = {40, 90, 160};
        std::vector<std::uint8_t> raw(640 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) raw[y * 640 + x] = bgr[SiteColour(kRawBGGR, x, y)];
        for (std::uint32_t n = 1; n <= 3; ++n) live.Feed(raw, n);
        const std::uint8_t* p = live.Pixel(321, 241);
        EXPECT_NEAR(p[0], 40, 2);
        EXPECT_NEAR(p[1], 90, 2);
        EXPECT_NEAR(p[2], 160, 2);
    }
}

TEST(CameraFrameConversionTest, AnImageSmallerThanTheCameraSaidIsNotRead)
{
    // The camera reports 960 x 600 but delivers 960 x 500: the engine drops
    // the image instead of reading past it.
    LiveEngine live(kCameraGrasshopper3, 960, 600);
    std::vector<std::uint8_t> small(960 * 500, 77);
    const std::uint64_t before = live.engine.FrameStats().cameraFramesDropped;
    live.Feed(small, 1);
    EXPECT_EQ(live.engine.FrameStats().cameraFramesDropped, before + 1);
}

}  // namespace
}  // namespace brennot
