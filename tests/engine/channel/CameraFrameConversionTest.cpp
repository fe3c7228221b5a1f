/*
 * Checks how raw camera images become the engine's 4-byte working frame (B, G, R and a zero byte)
 * and what the recorder receives. The first tests call the conversion functions directly with
 * hand-made planes, each given as pointer, width, height, row step and byte count, and compare
 * every pixel with a formula or with OpenCV. The later ones feed images through LiveEngine, a
 * ChannelEngine set up as a live camera, and read its working buffer. The recording tests add a
 * sink that keeps frames in memory or look at the recorder's buffer. Hooks that replace the volume
 * query and the sink are global, so the tests that set them also clear them.
 */
#include <gtest/gtest.h>

#include <opencv2/core/parallel/parallel_backend.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/channel/source/CameraFrameConversion.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/source/WholeFrameConversions.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/recorder/ChannelRecorderVideoSink.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/video/RecordingFrameKernels.h"
#include "platform/PostedMessages.h"
#include "platform/Volume.h"
#include "support/StubVideoSink.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

/// Colour of the sensor site (x, y) in a pattern: 0 blue, 1 green, 2 red.
int SiteColour(int pattern, int x, int y)
{
    // The pattern constant picks the row directly, so its value must match the order here: after
    // the all-green row come RGGB, GRBG, GBRG and BGGR. Within a row the index is 2 * (y odd) + (x
    // odd); for RGGB, site (1, 1) has index 3 and is blue.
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
        // Filled with 0xEE so that a fourth byte left unwritten fails the check for 0.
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
    // Grey has no colour sites to interpolate, so it is refused as a pattern here.
    EXPECT_FALSE(
        DemosaicToWorkingFrame({raw.data(), w, h, w, raw.size()}, kRawGray, {out.data(), w, h, w * 4, out.size()}));
}

// A recording source's copy for its recorder is taken while the rows are
// demosaicked: the working frame's B, G, R, row by row into its two parts;
// every pixel's fourth byte 0, the row tails and padded rows too.
TEST(CameraFrameConversionTest, DemosaicsWithTheRecordersCopyOfEachRow)
{
    // An odd width, and rows of 148 pixel bytes plus 12 of padding. Seven rows split 4 and 3
    // between the two parts of the copy, so the parts differ in size.
    constexpr int w = 37, h = 7, step = w * 4 + 12, upperRows = 4;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 37 + i / 5);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(step) * h, 0xEE), plain(out);
    // Five bytes more than the rows need; the last of them must still be 0xCD at the end, or the
    // copy ran past its part.
    std::vector<std::uint8_t> upper(w * 3 * upperRows + 5, 0xCD), lower(w * 3 * (h - upperRows) + 5, 0xCD);
    const BgrRows copy{upper.data(), lower.data(), upperRows, static_cast<std::size_t>(w) * 3};
    ASSERT_TRUE(DemosaicToWorkingFrame({raw.data(), w, h, w, raw.size()}, kRawGRBG,
                                       {out.data(), w, h, step, out.size()}, copy));
    ASSERT_TRUE(
        DemosaicToWorkingFrame({raw.data(), w, h, w, raw.size()}, kRawGRBG, {plain.data(), w, h, step, plain.size()}));
    // Taking the copy must not change the working frame. The whole buffers are compared, padding
    // included.
    EXPECT_EQ(out, plain);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &out[static_cast<std::size_t>(y) * step + 4 * x];
            // Rows 0 to 3 lie in the upper part and rows 4 to 6 in the lower one, so this also
            // checks the switch between them.
            const std::uint8_t* c = copy.Row(y) + 3 * x;
            ASSERT_EQ(p[3], 0) << x << "," << y;
            ASSERT_TRUE(c[0] == p[0] && c[1] == p[1] && c[2] == p[2]) << x << "," << y;
        }
    EXPECT_EQ(upper.back(), 0xCD);
    EXPECT_EQ(lower.back(), 0xCD);
}

// Repeatable noise from a linear congruential generator with a fixed seed. The top byte is used
// because the low bits of such a generator repeat after short periods. With noise, a wrong
// neighbour at a band seam changes the result, which an even image would hide.
std::vector<std::uint8_t> NoisyRaw(int w, int h)
{
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(w) * h);
    std::uint32_t v = 12345;
    for (auto& b : raw) b = static_cast<std::uint8_t>((v = v * 1664525u + 1013904223u) >> 24);
    return raw;
}

// The frame is demosaicked in bands: every pixel as OpenCV's demosaic of the
// whole frame gives, at the band seams, at the frame's borders and for sizes
// whose last band is one, two or more rows.
TEST(CameraFrameConversionTest, DemosaicsInBandsAsTheWholeFrame)
{
    struct Size {
        int w, h;
    };
    // Wide, odd and very small sizes; 6 x 2 is a single cell high, so every row is a border row.
    for (const Size size : {Size{1280, 203}, Size{1920, 97}, Size{2001, 66}, Size{20000, 9}, Size{13, 3}, Size{6, 2}}) {
        const int w = size.w, h = size.h;
        const std::vector<std::uint8_t> raw = NoisyRaw(w, h);
        for (int pattern : {kRawRGGB, kRawBGGR}) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << " pattern " << pattern);
            // OpenCV names a Bayer pattern after the second and third pixels of its second row, so
            // a sensor starting RGGB is its BayerBG.
            const int code = pattern == kRawRGGB ? cv::COLOR_BayerBG2BGRA : cv::COLOR_BayerRG2BGRA;
            cv::Mat whole;
            // cv::Mat takes no const pointer; the cast is harmless because cvtColor only reads its
            // source and writes to a separate matrix.
            cv::cvtColor(cv::Mat(h, w, CV_8UC1, const_cast<std::uint8_t*>(raw.data())), whole, code);
            std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4, 0xEE);
            ASSERT_TRUE(DemosaicToWorkingFrame({raw.data(), w, h, static_cast<std::size_t>(w), raw.size()}, pattern,
                                               {out.data(), w, h, static_cast<std::size_t>(w) * 4, out.size()}));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t* p = &out[(static_cast<std::size_t>(y) * w + x) * 4];
                    const cv::Vec4b q = whole.at<cv::Vec4b>(y, x);
                    // The fourth byte is compared with 0 and not with OpenCV's, which sets alpha
                    // to 255.
                    ASSERT_TRUE(p[0] == q[0] && p[1] == q[1] && p[2] == q[2] && p[3] == 0) << x << "," << y;
                }
        }
    }
}

// OpenCV's workers are not woken for a camera's frame: every camera already
// converts on its own thread.
TEST(CameraFrameConversionTest, DemosaicsOnTheCallingThread)
{
    // Stands in for OpenCV's thread pool: it counts the calls and runs the whole range on the
    // calling thread, so the results stay correct.
    struct CountingBackend : cv::parallel::ParallelForAPI {
        int calls = 0;
        void parallel_for(int tasks, FN_parallel_for_body_cb_t body, void* data) override
        {
            ++calls;
            body(0, tasks, data);
        }
        int getThreadNum() const override { return 0; }
        int getNumThreads() const override { return 4; }
        int setNumThreads(int) override { return 4; }
        const char* getName() const override { return "counting"; }
    };
    auto backend = std::make_shared<CountingBackend>();
    cv::parallel::setParallelForBackend(backend);
    // More than one thread is needed, since with a single one OpenCV runs its loops directly and
    // the backend would never be asked.
    cv::setNumThreads(4);
    constexpr int w = 1280, h = 1024;
    const std::vector<std::uint8_t> raw = NoisyRaw(w, h);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    ASSERT_TRUE(
        DemosaicToWorkingFrame({raw.data(), w, h, w, raw.size()}, kRawGRBG, {out.data(), w, h, w * 4, out.size()}));
    EXPECT_EQ(backend->calls, 0);
    // The counting backend sees OpenCV's other parallel work.
    cv::Mat big(h, w, CV_8UC4, out.data()), half;
    // The control for the zero above: without it, a backend that was never in use would pass the
    // test as well.
    cv::resize(big, half, cv::Size(w / 2, h / 2));
    EXPECT_GT(backend->calls, 0);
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
        // Unlike the pixels, the 16 bytes after each output row belong to the caller and must keep
        // their fill.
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
    // A row step of 39 is shorter than the 40 pixel row, so it is refused however large the buffer
    // is.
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
    // Both directions shrink, by 2/3 across and by 4/5 down, so mixing up the two sizes would move
    // the edge.
    ASSERT_TRUE(ResizeGray({raw.data(), rw, rh, rw, raw.size()}, out.data(), w, h, out.size()));
    for (int y = 0; y < h; y += 37) {
        // 20 pixels to either side of the edge, clear of the columns that interpolation blends.
        EXPECT_EQ(out[y * w + 300], 10) << y;
        EXPECT_EQ(out[y * w + 340], 200) << y;
    }
    EXPECT_FALSE(ResizeGray({raw.data(), rw, rh, rw, raw.size() - 1}, out.data(), w, h, out.size()));
    EXPECT_FALSE(ResizeGray({raw.data(), rw, rh, rw, raw.size()}, out.data(), w, h, out.size() - 1));
}

TEST(CameraFrameConversionTest, PackedColourAndHalfSampling)
{
    // Packed 4:2:2: black and white at the ends of the luma range, colours
    // back within the rounding of the chroma; padded rows give the same.
    {
        constexpr int w = 8, h = 2, step = 24;
        const std::uint8_t colours[4][3] = {{0, 0, 0}, {255, 255, 255}, {200, 30, 60}, {20, 180, 90}};
        std::vector<std::uint8_t> packed(step * h, 0x55);
        for (int y = 0; y < h; ++y)
            for (int pair = 0; pair < 4; ++pair) {
                const std::uint8_t* c = colours[pair];
                const std::uint8_t p[4] = {c[0], c[1], c[2], 0};
                // Both pixels of a pair get the same colour, so sharing one chroma pair between
                // them loses nothing but rounding.
                PackUyvyPair(p, p, &packed[y * step + pair * 4]);
            }
        // Luma sits at the odd bytes of a pair: byte 1 belongs to the black pair and byte 5 to the
        // white one.
        EXPECT_EQ(packed[1], 16);
        EXPECT_EQ(packed[5], 235);
        std::vector<std::uint8_t> out(w * h * 4, 0xEE);
        ASSERT_TRUE(ConvertPackedColourToWorkingFrame({packed.data(), w, h, step, packed.size()},
                                                      {out.data(), w, h, w * 4, out.size()}));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* q = &out[(y * w + x) * 4];
                for (int c = 0; c < 3; ++c) ASSERT_NEAR(q[c], colours[x / 2][c], 3) << x << "," << y << "," << c;
                ASSERT_EQ(q[3], 0);
            }
        // Two pixels share their chroma, so an odd width cannot be unpacked.
        EXPECT_FALSE(ConvertPackedColourToWorkingFrame({packed.data(), 7, h, step, packed.size()},
                                                       {out.data(), 7, h, 28, out.size()}));
        // One byte short: a full row step of 24 plus the last row's 16 bytes makes 40, and 39 are
        // offered.
        EXPECT_FALSE(ConvertPackedColourToWorkingFrame({packed.data(), w, h, step, step + w * 2 - 1},
                                                       {out.data(), w, h, w * 4, out.size()}));
    }
    // Every second pixel of every second row, for 4-byte and grey images.
    {
        constexpr int fw = 10, fh = 6, w = 5, h = 3;
        std::vector<std::uint8_t> full(fw * fh * 4), gray(fw * fh);
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                for (int c = 0; c < 4; ++c) full[(y * fw + x) * 4 + c] = static_cast<std::uint8_t>(x * 20 + y * 3 + c);
                gray[y * fw + x] = static_cast<std::uint8_t>(x * 11 + y * 40);
            }
        std::vector<std::uint8_t> out(w * h * 4, 0xEE), outGray(w * h * 4, 0xEE);
        ASSERT_TRUE(SampleHalfToWorkingFrame({full.data(), fw, fh, fw * 4, full.size()},
                                             {out.data(), w, h, w * 4, out.size()}));
        ASSERT_TRUE(SampleHalfGrayToWorkingFrame({gray.data(), fw, fh, fw, gray.size()},
                                                 {outGray.data(), w, h, w * 4, outGray.size()}));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* q = &out[(y * w + x) * 4];
                const std::uint8_t* g = &outGray[(y * w + x) * 4];
                for (int c = 0; c < 3; ++c) {
                    // Output pixel (3, 1) must be source pixel (6, 2) unchanged, with no averaging
                    // of neighbours: 6 * 20 + 2 * 3 + c = 126 + c.
                    ASSERT_EQ(q[c], full[(2 * y * fw + 2 * x) * 4 + c]) << x << "," << y;
                    ASSERT_EQ(g[c], gray[2 * y * fw + 2 * x]) << x << "," << y;
                }
                // The source's own fourth byte is not 0, so a plain copy of all four bytes would
                // fail here.
                ASSERT_EQ(q[3], 0);
                ASSERT_EQ(g[3], 0);
            }
        // A source smaller than twice the frame is refused.
        EXPECT_FALSE(SampleHalfGrayToWorkingFrame({gray.data(), fw, fh, fw, gray.size()},
                                                  {outGray.data(), w + 1, h, (w + 1) * 4, outGray.size() + 4 * h}));
    }
}

/// An engine opened as a live camera of the given kind.
struct LiveEngine {
    // Opens the engine at 640 x 480 and then describes the camera to it under the engine lock. Raw
    // size and frame size are given separately because the tests depend on their ratio: equal
    // sizes, exactly twice, or anything else. The Grasshopper3 model gets the photometry role, the
    // others the behaviour role.
    LiveEngine(int model, int rawW, int rawH, int pattern = kRawGray, int frameW = 640, int frameH = 480)
        : width(frameW)
    {
        engine.Init(0, 640, 480);
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Source().SetSourceKind(kInputCamera);
        engine.Source().SetProcessingMode(ProcessingMode::kStandard);
        engine.Source().SetSourceRole(model == kCameraGrasshopper3 ? kRolePhotometry : kRoleBehavior);
        engine.Source().SetCameraModel(model);
        engine.Source().SetCameraFrameSize(frameW, frameH);
        engine.Source().SetCameraRawSize(rawW, rawH);
        engine.Source().SetCameraRawPattern(pattern);
        engine.Source().SetFirstFramePending();
    }
    // Delivers one image as the camera would, taking the engine lock itself, so callers end their
    // own guard first.
    void Feed(std::vector<std::uint8_t>& image, std::uint32_t counter)
    {
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnCameraFrame(image.data(), image.size(), counter, CameraTimeStamp{}, 0);
    }
    // Finds a pixel in the working buffer, whose rows follow each other without padding: at width
    // 640, pixel (3, 2) starts at 2 * 2560 + 12 = 5132. The pointer goes into the engine's buffer,
    // so the pixel is read before another image is fed.
    const std::uint8_t* Pixel(int x, int y)
    {
        return engine.WorkingBuffer()->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4 +
               static_cast<std::size_t>(x) * 4;
    }
    // The row length used by Pixel. It does not follow the engine, so a test that changes the
    // frame size must set it too.
    int width;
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
        // Both directions double, which moves the step from raw row 120 to frame row 240, between
        // the two rows checked below.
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
        // An odd column and row is a red site in this pattern, so blue and green here come from
        // its neighbours.
        const std::uint8_t* p = live.Pixel(321, 241);
        EXPECT_NEAR(p[0], 40, 2);
        EXPECT_NEAR(p[1], 90, 2);
        EXPECT_NEAR(p[2], 160, 2);
    }
}

/// A raw image of one of the camera formats: colour `left` where x < split,
/// `right` from there on.
std::vector<std::uint8_t> SplitImage(int model, int pattern, int w, int h, int split, const std::uint8_t (&left)[3],
                                     const std::uint8_t (&right)[3])
{
    if (model == kCameraPackedColour) {
        std::vector<std::uint8_t> packed(static_cast<std::size_t>(w) * h * 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 2) {
                // A pair takes the colour of its left pixel, so the split should be even;
                // otherwise the pair across it would carry the left colour one pixel too far.
                const std::uint8_t* c = x < split ? left : right;
                const std::uint8_t p[4] = {c[0], c[1], c[2], 0};
                PackUyvyPair(p, p, &packed[(static_cast<std::size_t>(y) * w + x) * 2]);
            }
        return packed;
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            raw[static_cast<std::size_t>(y) * w + x] = (x < split ? left : right)[SiteColour(pattern, x, y)];
    return raw;
}

TEST(CameraFrameConversionTest, ColourFormatsAndSubSampledSizes)
{
    const std::uint8_t a[3] = {40, 90, 160}, b[3] = {170, 60, 30};
    struct Case {
        const char* name;
        int model, pattern, rawW, rawH, frameW, frameH;
        int split;  // in raw pixels
        int tolerance;
    };
    // Packed colour has a wider tolerance than the patterns because it goes through luma and
    // chroma and is rounded both ways.
    const Case cases[] = {
        {"colour Firefly MV at 752 sampled to 376", kCameraFireflyMvColor, kRawRGGB, 752, 480, 376, 240, 376, 2},
        {"colour pattern at 640 sampled to 320", kCameraColourPattern, kRawGBRG, 640, 480, 320, 240, 320, 2},
        {"colour pattern of the frame size", kCameraColourPattern, kRawGRBG, 640, 480, 640, 480, 320, 2},
        {"packed colour at 640 sampled to 320", kCameraPackedColour, kRawGray, 640, 480, 320, 240, 320, 4},
        {"packed colour of the frame size", kCameraPackedColour, kRawGray, 640, 480, 640, 480, 320, 4},
        {"full-size colour pattern resized", kCameraColourPatternFullSize, kRawBGGR, 960, 600, 640, 480, 480, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveEngine live(c.model, c.rawW, c.rawH, c.pattern, c.frameW, c.frameH);
        // Firefly MV pattern as the camera sends it (the engine knows it).
        const int sites = c.model == kCameraFireflyMvColor ? kRawRGGB : c.pattern;
        std::vector<std::uint8_t> raw = SplitImage(c.model, sites, c.rawW, c.rawH, c.split, a, b);
        for (std::uint32_t n = 1; n <= 3; ++n) live.Feed(raw, n);
        ASSERT_EQ(live.engine.GetFrameWidth(), c.frameW);
        ASSERT_EQ(live.engine.GetFrameHeight(), c.frameH);
        // A dropped image would leave an old frame in the buffer, so this separates a rejected
        // image from a wrong conversion.
        EXPECT_EQ(live.engine.FrameStats().cameraFramesDropped, 0u);
        // Away from the split and the borders, in the frame's pixels.
        const int edge = c.split * c.frameW / c.rawW;
        for (int y : {4, c.frameH / 2, c.frameH - 5}) {
            // The 12 pixel margin on both sides of the edge keeps clear of colours mixed by
            // demosaicking or resizing.
            for (int x : {4, edge - 12}) {
                const std::uint8_t* p = live.Pixel(x, y);
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], a[k], c.tolerance) << x << "," << y << "," << k;
                EXPECT_EQ(p[3], 0);
            }
            for (int x : {edge + 12, c.frameW - 5}) {
                const std::uint8_t* p = live.Pixel(x, y);
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], b[k], c.tolerance) << x << "," << y << "," << k;
            }
        }
    }
}

TEST(CameraFrameConversionTest, GreyImagesTwiceTheFrameAreSampled)
{
    // The grey Firefly MV at its full 752 x 480 into a 376 x 240 frame; then
    // a 640 x 480 camera whose frame is made 320 x 240 while it runs (read
    // with the frame's row length, the picture would be sheared).
    auto grey = [](int x, int y) { return static_cast<std::uint8_t>(x * 7 + y * 13); };
    // Each pixel's value depends on its place, so a wrong row length or a shifted sample shows up
    // as a wrong value.
    auto image = [&](int w, int h) {
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) raw[static_cast<std::size_t>(y) * w + x] = grey(x, y);
        return raw;
    };
    auto expectSampled = [&](LiveEngine& live, int w, int h) {
        ASSERT_EQ(live.engine.GetFrameWidth(), w);
        // Row 0 starts with the camera's embedded information, hidden.
        for (int y = 1; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = live.Pixel(x, y);
                ASSERT_EQ(p[0], grey(2 * x, 2 * y)) << x << "," << y;
                ASSERT_EQ(p[2], grey(2 * x, 2 * y)) << x << "," << y;
                ASSERT_EQ(p[3], 0);
            }
    };
    {
        LiveEngine live(kCameraFireflyMvMono, 752, 480, kRawGray, 376, 240);
        std::vector<std::uint8_t> raw = image(752, 480);
        for (std::uint32_t n = 1; n <= 2; ++n) live.Feed(raw, n);
        expectSampled(live, 376, 240);
    }
    {
        LiveEngine live(kCameraFireflyMvMono, 640, 480);
        std::vector<std::uint8_t> raw = image(640, 480);
        live.Feed(raw, 1);
        {
            // The guard ends with this block, before Feed takes the lock for the next image.
            std::lock_guard<ChannelEngine> guard(live.engine);
            ASSERT_TRUE(live.engine.ChangeFrameSize(320, 240, false));
        }
        // Pixel would otherwise go on stepping by 640 pixels a row and read the wrong places.
        live.width = 320;
        raw = image(640, 480);
        live.Feed(raw, 2);
        expectSampled(live, 320, 240);
    }
}

/// A writer that keeps the frames it is given.
class FrameKeepingSink : public test::StubVideoSink {
public:
    explicit FrameKeepingSink(std::vector<std::vector<std::uint8_t>>& frames) : frames_(frames) {}
    video::AviWriteStatus WriteFrame(std::span<const std::uint8_t> frame, std::span<const std::uint8_t>) override
    {
        frames_.emplace_back(frame.begin(), frame.end());
        return video::AviWriteStatus::kOk;
    }

private:
    std::vector<std::vector<std::uint8_t>>& frames_;
};

// A grey camera's frames go to the recorder as grey pixels with only the
// labels packed; the video must be what packing the whole frame gives: the
// same grey image sent packed by a colour camera, labels and all.
TEST(CameraFrameConversionTest, AGreyCameraIsRecordedAsItsPackedFrameWouldBe)
{
    // A fixed answer about the volume keeps the recording independent of the disk of the machine
    // the test runs on.
    platform::setVolumeQueryHookForTesting([](const std::filesystem::path&) {
        return std::optional<platform::VolumeInfo>(platform::VolumeInfo{1ull << 40, false, "ext4"});
    });
    test::TempDir dir{"brennot-grey-recording"};
    std::vector<std::vector<std::uint8_t>> greyFrames, packedFrames;
    // Records the same scene through one camera model and leaves the written frames in the list
    // passed in. An ASSERT that fails in here ends only this lambda, so the checks after both runs
    // still have to test the frame counts.
    auto record = [&](int model, std::vector<std::vector<std::uint8_t>>& frames) {
        // The hook is in place only while the engine is built, so that is when the sink must be
        // taken from it. It captures the list by reference and is cleared before anything else can
        // use it.
        setRecorderSinkHookForTesting([&frames](int) { return std::make_unique<FrameKeepingSink>(frames); });
        // Declared before the engine, so the queue is still there when the engine is destroyed.
        platform::MessageQueue messages;
        LiveEngine live(model, 640, 480);
        setRecorderSinkHookForTesting({});
        live.context.SetMainWindow(&messages);
        {
            std::lock_guard<ChannelEngine> guard(live.engine);
            // Labels in two corners, one over the other's rows.
            live.engine.Display().SetShowTimecode(true);
            live.engine.Display().SetTimecodeLocation(1);
            live.engine.Display().SetTimecodeColor(255, 0, 0);
            live.engine.Display().SetShowFileName(true);
            live.engine.Display().SetFileNameLocation(1);
            live.engine.Display().SetFileNameColor(0, 0, 255);
            // The same names (the file name label shows them), each in a
            // folder of its own.
            const auto folder = dir.path() / std::to_string(model);
            std::filesystem::create_directories(folder);
            live.engine.Recording().SetRecordingFolder(folder);
            ASSERT_TRUE(live.engine.Recording().SetOutputFileNames("Grey.AVI", "Grey.bntk", ""));
            live.engine.Recording().SetSettingsRecordSet({10, 0, 0, 0, 30, 0, 0, 0});
        }
        std::vector<std::uint8_t> grey(640u * 480u);
        for (std::uint32_t n = 1; n <= 5; ++n) {
            DrawSyntheticGrayFrame(grey.data(), 640, 480, 640, n);
            // Scattered bytes from row 10 on (6400 = 10 * 640) break up the smooth drawing, so a
            // misplaced row or pixel changes the frame.
            for (std::size_t i = 6400; i < grey.size(); i += 97) grey[i] = static_cast<std::uint8_t>(i);
            std::vector<std::uint8_t> raw = grey;
            if (model == kCameraPackedColour) {
                // Two bytes per pixel when packed: each grey row of 640 bytes becomes one of 1280.
                raw.resize(grey.size() * 2);
                for (int y = 0; y < 480; ++y) PackGreyRowToUyvy(&grey[y * 640u], &raw[y * 1280u], 640);
            }
            // Frame 1 is shown before recording starts, so the engine already has a picture when
            // the recorder is opened.
            if (n == 2) {
                std::lock_guard<ChannelEngine> guard(live.engine);
                ASSERT_EQ(live.engine.Recording().StartRecordingNow(), kPrepareReady);
            }
            live.Feed(raw, n);
        }
        {
            std::lock_guard<ChannelEngine> guard(live.engine);
            live.engine.Recording().StopRecording();
        }
        std::vector<std::uint8_t> last(model == kCameraPackedColour ? 640u * 480u * 2u : 640u * 480u, 0);
        live.Feed(last, 6);
        // The frames are written apart from the feeding, so the lists may be compared only once
        // the writer is idle.
        ASSERT_TRUE(live.engine.Recording().Recorder()->WaitUntilWriterIdle(20000));
    };
    record(kCameraFireflyMvMono, greyFrames);
    record(kCameraPackedColour, packedFrames);
    platform::setVolumeQueryHookForTesting({});
    // Two empty lists would compare equal, and the label check below reads element 0, so a minimum
    // is required first.
    ASSERT_GE(greyFrames.size(), 3u);
    ASSERT_EQ(greyFrames.size(), packedFrames.size());
    // Compared inside EXPECT_TRUE, so a mismatch reports the frame number and does not print whole
    // frames.
    for (std::size_t i = 0; i < greyFrames.size(); ++i) EXPECT_TRUE(greyFrames[i] == packedFrames[i]) << "frame " << i;
    // The labels are there: the frames are not the bare grey image.
    std::size_t coloured = 0;
    // Past the 640 * 480 luma bytes come the chroma bytes, where 128 means no colour. The image is
    // grey, so any other value comes from the red and blue labels.
    for (std::size_t i = 640u * 480u; i < greyFrames[0].size(); ++i) coloured += greyFrames[0][i] != 128;
    EXPECT_GT(coloured, 10u);
}

TEST(CameraFrameConversionTest, PackedColourOfTheFrameSizeIsRecordedAsTheCameraSentIt)
{
    platform::setVolumeQueryHookForTesting([](const std::filesystem::path&) {
        return std::optional<platform::VolumeInfo>(platform::VolumeInfo{1ull << 40, false, "ext4"});
    });
    test::TempDir dir{"brennot-packed"};
    platform::MessageQueue messages;
    LiveEngine live(kCameraPackedColour, 640, 480);
    live.context.SetMainWindow(&messages);
    live.engine.Recording().SetRecordingFolder(dir.path());
    ASSERT_TRUE(live.engine.Recording().SetOutputFileNames("Packed.AVI", "Packed.bntk", ""));
    live.engine.Recording().SetSettingsRecordSet({10, 0, 0, 0, 30, 0, 0, 0});
    // Bytes no conversion to colour and back would keep.
    std::vector<std::uint8_t> raw(640u * 480u * 2u);
    std::uint32_t seed = 12345;
    for (auto& v : raw) v = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    live.Feed(raw, 1);
    ASSERT_EQ(live.engine.Recording().StartRecordingNow(), kPrepareReady);
    live.Feed(raw, 2);
    // Checked first because the comparison below reads through this pointer.
    ASSERT_NE(live.engine.RecorderBuffer()->data(), nullptr);
    // The rows in the middle carry no label.
    const std::size_t row = 640u * 2u;
    // Rows 200 to 279 must match byte for byte at 1280 bytes a row; even a rounding of one step on
    // the way through colour would fail.
    for (std::size_t y = 200; y < 280; ++y)
        ASSERT_EQ(std::memcmp(live.engine.RecorderBuffer()->data() + y * row, raw.data() + y * row, row), 0) << y;
    live.engine.Recording().StopRecording();
    live.Feed(raw, 3);
    ASSERT_NE(live.engine.Recording().Recorder(), nullptr);
    // The writer must finish while the temporary folder still exists and before the volume hook is
    // cleared.
    EXPECT_TRUE(live.engine.Recording().Recorder()->WaitUntilWriterIdle(20000));
    platform::setVolumeQueryHookForTesting({});
}

TEST(CameraFrameConversionTest, AnImageSmallerThanTheCameraSaidIsNotRead)
{
    // The camera reports 960 x 600 but delivers 960 x 500: the engine drops
    // the image instead of reading past it.
    LiveEngine live(kCameraGrasshopper3, 960, 600);
    // 480000 bytes where the stated raw size needs 576000.
    std::vector<std::uint8_t> small(960 * 500, 77);
    // The count is compared with its value before the feed, so only this image is judged.
    const std::uint64_t before = live.engine.FrameStats().cameraFramesDropped;
    live.Feed(small, 1);
    EXPECT_EQ(live.engine.FrameStats().cameraFramesDropped, before + 1);
}

}  // namespace
}  // namespace brennot
