/*
 * Checks the pixel-to-unit calibration and the stored background, first as bare arithmetic and
 * then inside a running engine. The calibration tests set bars and real lengths on an
 * HZN_CalibrDirectView and compare the units-per-pixel factors that come out. The engine tests
 * share a fixture with a 64 x 48 engine: a calibration is edited in a copy and then applied to the
 * live one, and a background goes out to a file or a settings record and comes back. Refused input
 * gets as much attention as good input, because what survives a refusal differs between the two
 * background routes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/EngineContext.h"
#include "engine/video/StructSet.h"
#include "platform/BinaryIO.h"
#include "platform/FileOps.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

TEST(HZN_CalibrDirectView, NumbersOfTheDefaultAndTwoBarCalibrations)
{
    HZN_CalibrDirectView c;
    // The default single bar spans the middle half of the width, 160 to 480, so 100 units over 320
    // pixels give the 0.3125 expected below.
    c.Reset(640, 480);
    EXPECT_EQ(c.singleBar.x1, 160);
    EXPECT_EQ(c.singleBar.y1, 240);
    EXPECT_EQ(c.singleBar.x2, 480);
    EXPECT_EQ(c.verticalBar.y1, 120);
    EXPECT_EQ(c.verticalBar.y2, 360);
    EXPECT_DOUBLE_EQ(c.unitsPerPixelX, 0.3125);
    EXPECT_DOUBLE_EQ(c.unitsPerPixelY, 0.3125);

    c.type = HZN_CalibrDirectView::kTwoBars;
    // 200 pixels for 40 units give 0.2 across; the vertical bar keeps its default 240 pixels and
    // 100 units, so the two axes end up with different factors.
    c.horizontalBar = {100, 50, 300, 50};
    c.lengthHorizontal = 40.0;
    ASSERT_TRUE(c.Recompute());
    EXPECT_DOUBLE_EQ(c.unitsPerPixelX, 0.2);
    EXPECT_DOUBLE_EQ(c.unitsPerPixelY, 100.0 / 240.0);

    // The single bar's length is truncated: (0,0)-(3,4) is 5, (0,0)-(1,1) is 1.
    c.type = HZN_CalibrDirectView::kOneBar;
    c.lengthSingle = 10.0;
    ASSERT_TRUE(c.SetSingleBar({0, 0, 3, 4}));
    EXPECT_DOUBLE_EQ(c.unitsPerPixelX, 2.0);
    ASSERT_TRUE(c.SetSingleBar({0, 0, 1, 1}));
    EXPECT_DOUBLE_EQ(c.unitsPerPixelX, 10.0);
}

TEST(HZN_CalibrDirectView, BarsShorterThanAPixelAreRefused)
{
    HZN_CalibrDirectView c;
    c.Reset(640, 480);
    // A refused bar must leave both the stored bar and the factor as they were, which the next two
    // checks confirm.
    EXPECT_FALSE(c.SetSingleBar({5, 5, 5, 5}));
    EXPECT_EQ(c.singleBar.x1, 160);
    EXPECT_DOUBLE_EQ(c.unitsPerPixelX, 0.3125);
    c.type = HZN_CalibrDirectView::kTwoBars;
    // Assigning the type does not touch the factors, so they are recomputed here before x is taken
    // as the value to be kept.
    c.Recompute();
    // Each bar is measured along its own axis only: this one is 80 pixels long but spans 0 in x,
    // and the next one spans 0 in y.
    EXPECT_FALSE(c.SetHorizontalBar({10, 10, 10, 90}));
    EXPECT_FALSE(c.SetVerticalBar({10, 10, 90, 10}));
    const double x = c.unitsPerPixelX;
    // A bar stored directly (as a settings file could) keeps the old factor.
    c.horizontalBar = {7, 0, 7, 0};
    EXPECT_FALSE(c.Recompute());
    EXPECT_DOUBLE_EQ(c.unitsPerPixelX, x);
    EXPECT_TRUE(std::isfinite(c.unitsPerPixelY));
}

TEST(HZN_CalibrDirectView, BarEndsAtTheEndsOfTheIntRangeGiveFiniteFactors)
{
    // Settings files may carry any 32-bit bar end; differences must not overflow.
    HZN_CalibrDirectView c;
    c.Reset(640, 480);
    // Each axis spans 2^32 - 1 pixels, more than an int holds, so the length is expected to stop
    // at INT_MAX.
    ASSERT_TRUE(c.SetSingleBar({INT_MIN, INT_MIN, INT_MAX, INT_MAX}));
    EXPECT_EQ(HZN_CalibrDirectView::SingleBarLength(c.singleBar), INT_MAX);
    EXPECT_GT(c.unitsPerPixelX, 0.0);
    c.type = HZN_CalibrDirectView::kTwoBars;
    // The ends are given in reverse here; the factor must still come out positive.
    ASSERT_TRUE(c.SetHorizontalBar({INT_MAX, 0, INT_MIN, 0}));
    ASSERT_TRUE(c.SetVerticalBar({0, INT_MIN, 0, INT_MAX}));
    EXPECT_EQ(HZN_CalibrDirectView::AxisSpan(INT_MIN, INT_MAX), INT_MAX);
    EXPECT_DOUBLE_EQ(c.unitsPerPixelX, 100.0 / INT_MAX);
    EXPECT_DOUBLE_EQ(c.unitsPerPixelY, 100.0 / INT_MAX);
}

TEST(HZN_CalibrDirectView, ScaleHalvesBarsAndLengths)
{
    HZN_CalibrDirectView c;
    c.Reset(640, 480);
    // The bar shrinks from 320 to 160 pixels while its length becomes about 70.71, so the factor
    // moves from 0.3125 to about 0.4419.
    c.Scale(0.5f, 0.5f);
    EXPECT_EQ(c.singleBar.x1, 80);
    EXPECT_EQ(c.singleBar.x2, 240);
    EXPECT_EQ(c.singleBar.y1, 120);
    EXPECT_NEAR(c.lengthSingle, 100.0 * std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(c.unitsPerPixelX, 100.0 * std::sqrt(0.5) / 160.0, 1e-6);
}

// Gives each test its own engine and temporary folder. A failed ASSERT in SetUp keeps the test
// body from running, so the bodies can use the engine without checking it.
class EngineCalibrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = std::make_unique<ChannelEngine>(context);
        ASSERT_TRUE(engine->Init(6, 64, 48));
    }
    // Declared before the engine, so that it is destroyed after the engine built on it.
    EngineContext context;
    std::unique_ptr<ChannelEngine> engine;
    test::TempDir dir;
};

TEST_F(EngineCalibrationTest, EditedCalibrationIsAppliedToTheLiveOne)
{
    engine->Calibration().LoadCalibrationForEditing();
    {
        auto copy = engine->Calibration().EditingAccess();  // the engine lock is held while it lives
        // A quarter of the 64 pixel width: the copy starts from the default bar of this engine's
        // frame.
        EXPECT_EQ(copy->singleBar.x1, 16);
        copy->useCalibration = true;
        copy->lengthSingle = 64.0;
        // 64 units over 32 pixels; the factor of 2.0 must reach the live calibration only through
        // the apply call after this block.
        ASSERT_TRUE(copy->SetSingleBar({0, 0, 32, 0}));
    }
    engine->Calibration().ApplyEditedCalibration();
    {
        const auto live = engine->Calibration().Access();
        EXPECT_TRUE(live->useCalibration);
        EXPECT_TRUE(live->initialised);
        EXPECT_DOUBLE_EQ(live->unitsPerPixelX, 2.0);
    }
    EXPECT_DOUBLE_EQ(engine->Calibration().GetCalibUnitsPerPixelX(), 2.0);  // the accessors read the live calibration
    // The new size comes first, then the old one: going from 64 x 48 to 32 x 24 moves the bar's
    // end from 32 to 16.
    engine->Arena().ScaleGeometry(32, 24, 64, 48);
    EXPECT_EQ(engine->Calibration().Access()->singleBar.x2, 16);
    engine->Calibration().SetCalibBar(0, 0, 0, 10);
    EXPECT_EQ(engine->Calibration().Access()->singleBar.y2, 10);
    // The arguments are red, green, blue but the stored order is blue first, so element 0 holds
    // the 30.
    engine->Calibration().SetCalibBarColor(10, 20, 30);
    EXPECT_EQ(engine->Calibration().Access()->barColourBgr[0], 30);
}

TEST_F(EngineCalibrationTest, BackgroundFileRoundTripAndRefusals)
{
    // Held for the whole test, because the overlay reference below is used across several saves
    // and loads.
    std::lock_guard<ChannelEngine> guard(*engine);
    const auto overlayAccess = engine->GetTrackOverlay();
    TrackOverlay& overlay = *overlayAccess;
    overlay.trackImages.background.setTo(cv::Scalar(1, 2, 3, 4));
    // Row 2, column 4 is chosen even in both directions, so the same pixel must turn up at row 1,
    // column 2 of the half-size image after loading.
    overlay.trackImages.background.at<cv::Vec4b>(2, 4) = cv::Vec4b(9, 8, 7, 6);
    const std::string path = (dir.path() / "scene.bnbg").string();
    ASSERT_TRUE(engine->Background().SaveBackgroundFile(path));
    EXPECT_TRUE(platform::isReadOnly(path));
    // Two 32-bit sizes and then four bytes per pixel: 8 + 12288 = 12296 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 8u + 64u * 48u * 4u);
    ASSERT_TRUE(engine->Background().SaveBackgroundFile(path));  // a read-only file is replaced

    // Cleared so that the values checked after the load can only have come from the file.
    overlay.trackImages.background.setTo(0);
    std::string error;
    ASSERT_TRUE(engine->Background().LoadBackgroundFile(path, &error)) << error;
    EXPECT_TRUE(engine->Background().IsBackgroundReady());
    EXPECT_EQ(overlay.trackImages.background.at<cv::Vec4b>(2, 4), cv::Vec4b(9, 8, 7, 6));
    EXPECT_EQ(overlay.trackImagesHalf.background.at<cv::Vec4b>(1, 2), cv::Vec4b(9, 8, 7, 6));

    // Another size: refused with a message, the background and ready flag stay.
    engine->Background().SetBackgroundReady(false);
    const std::string other = (dir.path() / "other.bnbg").string();
    {
        platform::ByteWriter w;
        w.I32(752);
        w.I32(480);
        // The pixel data is complete for 752 x 480, so the size in the header is the only ground
        // for refusal.
        w.Zeros(752u * 480u * 4u);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is loaded.
        std::ofstream(other, std::ios::binary)
            .write(reinterpret_cast<const char*>(w.data().data()), static_cast<std::streamsize>(w.data().size()));
    }
    EXPECT_FALSE(engine->Background().LoadBackgroundFile(other, &error));
    EXPECT_NE(error.find("752 x 480"), std::string::npos) << error;
    EXPECT_FALSE(engine->Background().IsBackgroundReady());
    EXPECT_EQ(overlay.trackImages.background.at<cv::Vec4b>(2, 4), cv::Vec4b(9, 8, 7, 6));
    EXPECT_FALSE(engine->Background().LoadExperimentBackgroundFile(other, &error));

    // A right header on a short file is refused too.
    const std::string shortFile = (dir.path() / "short.bnbg").string();
    {
        platform::ByteWriter w;
        w.I32(64);
        w.I32(48);
        // 100 bytes where 12288 are needed.
        w.Zeros(100);
        std::ofstream(shortFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(w.data().data()), static_cast<std::streamsize>(w.data().size()));
    }
    EXPECT_FALSE(engine->Background().LoadBackgroundFile(shortFile, &error));
    EXPECT_FALSE(engine->Background().LoadBackgroundFile((dir.path() / "missing.bnbg").string(), &error));
    EXPECT_EQ(overlay.trackImages.background.at<cv::Vec4b>(2, 4), cv::Vec4b(9, 8, 7, 6));
}

TEST_F(EngineCalibrationTest, BackgroundFromARecordChecksItsShape)
{
    std::vector<std::uint8_t> pixels(64u * 48u * 4u, 77);
    EXPECT_TRUE(engine->Background().SetBackgroundFromRecord(64, 48, 4, pixels.data(), pixels.size()));
    EXPECT_TRUE(engine->Background().IsBackgroundReady());
    // Unlike a refused file, a refused record clears the ready flag, even though a good background
    // was set just before.
    EXPECT_FALSE(engine->Background().SetBackgroundFromRecord(64, 48, 3, pixels.data(), pixels.size()));
    EXPECT_FALSE(engine->Background().IsBackgroundReady());
    // One byte too few for the stated shape; the next call has enough bytes but the wrong width.
    EXPECT_FALSE(engine->Background().SetBackgroundFromRecord(64, 48, 4, pixels.data(), pixels.size() - 1));
    EXPECT_FALSE(engine->Background().SetBackgroundFromRecord(32, 48, 4, pixels.data(), pixels.size()));
}

TEST_F(EngineCalibrationTest, BackgroundTravelsInTheRecordSet)
{
    StructSetWriter out;
    EXPECT_FALSE(engine->Background().AddBackgroundToSettingsSet(out));  // none ready: no record
    EXPECT_EQ(out.RecordCount(), 0);
    std::vector<std::uint8_t> pixels(64u * 48u * 4u);
    // 13 is odd, so the bytes run through all 256 values before repeating and a shifted copy would
    // show.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 13);
    ASSERT_TRUE(engine->Background().SetBackgroundFromRecord(64, 48, 4, pixels.data(), pixels.size()));
    ASSERT_TRUE(engine->Background().AddBackgroundToSettingsSet(out));
    StructSet set;
    set.ReadAll(out.Block());
    ASSERT_EQ(set.GetRecordCount(1036), 1);
    const StructSetRecord& record = *set.GetRecord(1036, 0);
    // The pixels follow a 24-byte header, which holds width, height and bytes per pixel at offsets
    // 8, 12 and 16.
    EXPECT_EQ(record.Size(), 24u + pixels.size());
    EXPECT_EQ(record.I32(8), 64);
    EXPECT_EQ(record.I32(12), 48);
    EXPECT_EQ(record.I32(16), 4);

    // A fresh engine of the same size takes it; one of another size refuses
    // it and keeps no background.
    EngineContext otherContext;
    ChannelEngine fresh(otherContext);
    ASSERT_TRUE(fresh.Init(1, 64, 48));
    ASSERT_TRUE(fresh.Background().SetBackgroundFromRecord(record));
    EXPECT_TRUE(fresh.Background().IsBackgroundReady());
    StructSetWriter again;
    ASSERT_TRUE(fresh.Background().AddBackgroundToSettingsSet(again));
    // Writing the received background out again must give the same block byte for byte, so nothing
    // is lost on the way.
    EXPECT_EQ(again.Block(), out.Block());
    ChannelEngine wider(otherContext);
    ASSERT_TRUE(wider.Init(2, 80, 48));
    std::string error;
    EXPECT_FALSE(wider.Background().SetBackgroundFromRecord(record, &error));
    EXPECT_FALSE(wider.Background().IsBackgroundReady());
    EXPECT_FALSE(error.empty());
    // A record of another type is refused by an engine that accepted the type 1036 record above.
    const StructSetRecord notBackground(1000, std::vector<std::uint8_t>(28, 0));
    EXPECT_FALSE(fresh.Background().SetBackgroundFromRecord(notBackground, &error));
}

}  // namespace
}  // namespace brennot
