// The experiment store's access to real engines, and the settings conversion
// it is handed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "app/frame/ChannelExperimentSources.h"
#include "app/frame/SettingsConversionHooks.h"
#include "engine/design/HZN_BasicZOI.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "experiments/ExperimentConversion.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingsFixture.h"

namespace brennot::frame {
namespace {

using settings::test::SettingsSetup;

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::filesystem::path Scratch(const char* name)
{
    const auto dir = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(ChannelExperimentSources, ReadsAndSetsEachSourceUnderItsLock)
{
    SettingsSetup s({kRoleBehavior, kRolePhotometry});
    s.channels.SetSourceCount(3);  // slot 2 holds no source
    ChannelExperimentSources src(s.channels);
    {
        std::lock_guard<ChannelEngine> lock(s.engine(0));
        s.engine(0).Source().SetTrackingType(TrackingType::kLed);
        s.engine(0).Source().SetFrameRate(25);
        s.engine(0).Source().SetVideoViewOpen(true);
    }
    EXPECT_EQ(src.SourceCount(), 3);
    EXPECT_EQ(src.TrackingType(0), TrackingType::kLed);
    EXPECT_DOUBLE_EQ(src.FrameRate(0), 25.0);
    EXPECT_TRUE(src.HasSourceViews(0));
    EXPECT_FALSE(src.HasSourceViews(1));
    EXPECT_FALSE(src.IsPhotometryRole(0));
    EXPECT_TRUE(src.IsPhotometryRole(1));
    src.SetSkipEventEvaluation(1, true);
    EXPECT_TRUE(s.engine(1).Events().Evaluation().IsSkipEventEvaluation());
    EXPECT_EQ(src.FrameHeight(1), 480);
    // The replays measure the source's own sequences with the program's
    // lost-object settings.
    {
        std::lock_guard<ChannelEngine> lock(s.engine(0));
        s.engine(0).Events().AddZoneSequence()->zones = {1, 0, 2};
    }
    EXPECT_EQ(src.ZoneSequences(0), (std::vector<std::vector<std::int32_t>>{{1, 0, 2}}));
    EXPECT_TRUE(src.ZoneSequences(2).empty());
    s.context.events.settings.interruptWhenLost = false;
    s.context.events.settings.interruptDelay = 2.5;
    bool interrupt = true;
    double delay = 0.0;
    src.InterruptSettings(interrupt, delay);
    EXPECT_FALSE(interrupt);
    EXPECT_DOUBLE_EQ(delay, 2.5);

    // A slot without a source (and an index past the table) answers with
    // the store's defaults and is never called into.
    for (int missing : {2, 9, -1}) {
        SessionCalibration c;
        EXPECT_FALSE(src.GetCalibration(missing, c));
        EXPECT_FALSE(src.WithArena(missing, [](HZN_Arena*, int, int) { ADD_FAILURE(); }));
        EXPECT_FALSE(src.IsPhotometryRole(missing));
        EXPECT_FALSE(src.SaveBackground(missing, Scratch("nobg") / "x.bnbg"));
        src.SetSkipEventEvaluation(missing, true);
    }
    // No background learned yet: nothing saved.
    EXPECT_FALSE(src.SaveBackground(0, Scratch("nobg") / "x.bnbg"));
}

TEST(ChannelExperimentSources, CalibrationRoundTripsInBothUnits)
{
    for (int units : {0, 1}) {
        SCOPED_TRACE(units);
        SettingsSetup s({kRoleBehavior});
        ChannelExperimentSources src(s.channels);
        SessionCalibration c;
        c.useCalibration = true;
        c.units = units;
        c.type = 1;
        c.barRgb = {10, 200, 30};
        c.singleBar = {10, 20, 210, 20};
        c.singleLength = 40.0;
        c.horizontalBar = {100, 200, 500, 200};
        c.horizontalLength = 80.0;
        c.verticalBar = {300, 40, 300, 440};
        c.verticalLength = 60.0;
        // Start from the other unit: switching converts lengths already set,
        // so the lengths must be applied after the units.
        s.engine(0).Calibration().SetCalibUnits(1 - units);
        src.SetCalibration(0, c);
        SessionCalibration back;
        ASSERT_TRUE(src.GetCalibration(0, back));
        EXPECT_EQ(back, c);
        EXPECT_NEAR(src.CalibUnitsPerPixel(0), (80.0 / 400 + 60.0 / 400) / 2, 1e-9);
    }
}

TEST(ChannelExperimentSources, ArenaAndFiberLayoutReachTheEngine)
{
    SettingsSetup s({kRolePhotometry});
    ChannelExperimentSources src(s.channels);
    auto arena = std::make_unique<HZN_Arena>(0, "Arena");
    for (int n = 0; n < 2; ++n) {
        auto zone = std::make_unique<HZN_BasicZOI>(0);
        zone->name = "F" + std::to_string(n + 1);
        arena->zones.push_back(std::move(zone));
    }
    src.ApplyFiberLayout(0, std::move(arena), {{2.0, 30.0, 0.5}, {-1.0, 20.0, 0.25}});
    int zones = -1, width = 0;
    ASSERT_TRUE(src.WithArena(0, [&](HZN_Arena* a, int w, int) {
        zones = a ? static_cast<int>(a->zones.size()) : -1;
        width = w;
    }));
    EXPECT_EQ(zones, 2);
    EXPECT_EQ(width, 640);
    ChannelEngine& e = s.engine(0);
    std::lock_guard<ChannelEngine> lock(e);
    EXPECT_FLOAT_EQ(e.Photometry().GetFiberTau0(0), 2.0f);
    EXPECT_FLOAT_EQ(e.Photometry().GetFiberTau1(0), 30.0f);
    EXPECT_FLOAT_EQ(e.Photometry().GetFiberTau2(1), 0.25f);
    EXPECT_GT(e.Photometry().GetFiberTau0(1), 0.0f);  // a window that is not positive keeps the default
}

TEST(SettingsConversionHooks, TextFileBecomesTheBinaryFileOfTheSameSetUp)
{
    const auto dir = Scratch("conversion");
    const auto text = dir / "e.bnst.txt";
    std::filesystem::copy_file(std::filesystem::path(BRENNOT_TEST_DATA_DIR) / "settings" / "fixture_setup.bnst", text);
    SettingsSetup s({kRoleBehavior, kRolePhotometry});
    const settings::SettingsContext ctx = s.ctx();
    std::string error;
    const ConversionHooks hooks = MakeConversionHooks(ctx, &error);
    ASSERT_TRUE(hooks.convertSettings);
    ASSERT_TRUE(hooks.convertSettings(text, dir / "e.bnst")) << error;
    EXPECT_EQ(DetectSettingsFile(dir / "e.bnst"), SettingsFileKind::kBinary);
    // The written file is the binary form of what the text file set up.
    EXPECT_EQ(ReadBytes(dir / "e.bnst"), settings::BuildBinarySettings(ctx));
    EXPECT_EQ(s.engine(0).Tracking().BodySettings().GetBodyThreshold(), 37);

    // A damaged text file changes nothing and writes nothing.
    std::ofstream(dir / "bad.txt") << "//Dorvena Application Settings\nnot a version\n";
    EXPECT_FALSE(hooks.convertSettings(dir / "bad.txt", dir / "bad.bnst"));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.bnst"));
    EXPECT_EQ(s.engine(0).Tracking().BodySettings().GetBodyThreshold(), 37);
}

// A new experiment on factory defaults gets the settings of untouched
// sources shaped like the running ones, whatever the running ones hold.
TEST(SettingsConversionHooks, FactorySettingsAreThoseOfFreshSources)
{
    const std::vector<int> roles{kRoleBehavior, kRolePhotometry};
    // Both made first: a set-up resets the drawing settings every view shares.
    SettingsSetup fresh(roles), running(roles);
    settings::test::FillFixture(running);
    const std::vector<std::uint8_t> before = settings::BuildBinarySettings(running.ctx());
    const std::vector<std::uint8_t> factory = BuildFactorySettings(running.ctx());
    EXPECT_EQ(settings::BuildBinarySettings(running.ctx()), before);
    EXPECT_NE(factory, before);
    EXPECT_EQ(factory, settings::BuildBinarySettings(fresh.ctx()));
}

}  // namespace
}  // namespace brennot::frame
