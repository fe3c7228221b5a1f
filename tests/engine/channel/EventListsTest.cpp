/*
 * Checks what list changes, name formatting and pixel conversion leave behind. The event tests
 * hold the engine lock while they work on its lists. Combinations and sequence events refer to
 * list entries by index, so a deletion has to unset references to the removed entry and lower
 * those to later entries by one. The conversion test needs no engine and compares bytes.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "engine/channel/EventTestFixture.h"
#include "engine/channel/source/WholeFrameConversions.h"
#include "engine/events/HZN_ZoneSeq.h"

namespace brennot::test {
namespace {

TEST_F(EventEngineTest, DeletingEventsUnsetsOrRenumbersTheirOperandsAndReleasesTheirLines)
{
    std::lock_guard<ChannelEngine> guard(*engine);
    for (int k = 0; k < 3; ++k) engine->Events().AddTrackEvent();
    engine->Events().Params().SetEventOutputLine(1, 4);
    auto local = engine->Events().Combinations().AddComboEvent();
    // Fills in all four parts of an operand by hand. Index and pointer have to name the same
    // entry, and the deletions below must keep it that way.
    auto point = [&](HZN_EventComb& c, int slot, int kind, int index, HZN_TrackEventBasic* object) {
        (slot == 1 ? c.operand1Index : c.operand2Index) = index;
        (slot == 1 ? c.operand1Source : c.operand2Source) = 0;
        (slot == 1 ? c.operand1Type : c.operand2Type) = kind;
        (slot == 1 ? c.operand1 : c.operand2) = object;
    };
    point(*local, 1, kEventKindTrack, 1, engine->Events().GetEvent(1).Get());
    point(*local, 2, kEventKindTrack, 2, engine->Events().GetEvent(2).Get());
    // The global combination is created by the context, not by the channel engine, yet its
    // operands point at the channel's events, so deletions in the channel have to reach it too.
    HZN_EventComb* global;
    {
        std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
        global = context.events.AddGlobalComboEvent();
    }
    point(*global, 1, kEventKindSourceCombination, 0, local.Get());
    point(*global, 2, kEventKindTrack, 2, engine->Events().GetEvent(2).Get());
    auto third = engine->Events().GetEvent(2);

    // Deleting event 1 empties the first operand and moves the second from index 2 to 1. Its
    // pointer stays the same, because that event only changed its place in the list.
    ASSERT_TRUE(engine->Events().DeleteTrackEvent(1));
    EXPECT_EQ(local->operand1, nullptr);
    EXPECT_EQ(local->operand1Index, -1);
    EXPECT_EQ(local->operand2Index, 1);
    EXPECT_EQ(local->operand2, third.Get());
    EXPECT_EQ(global->operand2Index, 1);
    EXPECT_FALSE(box.IsOutputInUse(4));
    EXPECT_FALSE(engine->Events().DeleteTrackEvent(5));

    ASSERT_TRUE(engine->Events().Combinations().DeleteComboEvent(0));
    EXPECT_EQ(global->operand1, nullptr);
    EXPECT_EQ(global->operand1Index, -1);
    engine->Events().DeleteAllTrackEvents();
    EXPECT_EQ(engine->Events().GetEventCount(), 0);
    EXPECT_EQ(global->operand2, nullptr);
}

// For sequence events zoneIndex is the index of a sequence. Deleting sequence 0 moves the event on
// 2 down to 1 and leaves the one on 0 with -1. Steps are removed by position: {0, 1} without step
// 0 is {1}, and position 3 is refused.
TEST_F(EventEngineTest, SequenceDeletionsKeepSequenceEventsOnTheirSequence)
{
    std::lock_guard<ChannelEngine> guard(*engine);
    for (int k = 0; k < 3; ++k) engine->Events().AddZoneSequence()->zones = {0, 1};
    auto onLast = engine->Events().AddTrackEvent();
    onLast->target = kTargetSequence;
    onLast->zoneIndex = 2;
    auto onFirst = engine->Events().AddTrackEvent();
    onFirst->target = kTargetSequence;
    onFirst->zoneIndex = 0;
    ASSERT_TRUE(engine->Events().DeleteZoneSequence(0));
    EXPECT_EQ(onLast->zoneIndex, 1);
    EXPECT_EQ(onFirst->zoneIndex, -1);
    ASSERT_TRUE(engine->Events().RemoveSequenceStep(1, 0));
    EXPECT_EQ(engine->Events().GetZoneSeq(1)->zones, std::vector<std::int32_t>{1});
    EXPECT_FALSE(engine->Events().RemoveSequenceStep(1, 3));
}

TEST_F(EventEngineTest, ShortNamesByModeAndRole)
{
    struct Case {
        int channel;
        ProcessingMode mode;
        int role;
        const char* event;
        const char* comb;
    };
    const Case cases[] = {
        {0, ProcessingMode::kCamera, kRoleBehavior, "EV1.3", "EC1.3"},
        {0, ProcessingMode::kStandard, kRoleBehavior, "Beh.EV3", "Beh.EC3"},
        {0, ProcessingMode::kStandard, kRolePhotometry, "unchanged", "unchanged"},
    };
    for (const Case& c : cases) {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetProcessingMode(c.mode);
        engine->Source().SetSourceRole(c.role);
        // Both strings start with a marker text, because for the photometry role in standard mode
        // the formatters must leave their output alone.
        std::string event = "unchanged", comb = "unchanged";
        engine->Events().FormatEventShortName(3, event);
        engine->Events().Combinations().FormatComboShortName(3, comb);
        EXPECT_EQ(event, c.event);
        EXPECT_EQ(comb, c.comb);
    }
}

TEST(WholeFrameConversionTest, StudioRangeLumaReachesBlackAndWhite)
{
    struct Case {
        std::uint8_t y, cb, cr;
        std::uint8_t b, g, r;
    };
    // Luma 16 to 235 is stretched to 0 to 255: 126 gives (126 - 16) x 255 / 219, about 128. Chroma
    // 128 means no colour, so the first three rows have equal b, g and r.
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0},
        {235, 128, 128, 255, 255, 255},
        {126, 128, 128, 128, 128, 128},
        {81, 90, 240, 0, 0, 255},  // red
    };
    for (const Case& c : cases) {
        const std::uint8_t uyvy[4] = {c.cb, c.y, c.cr, c.y};
        std::uint8_t bgrx[8] = {};
        ConvertUyvyToBgrx(uyvy, bgrx, 2, 1);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(bgrx[4 * k + 0], c.b) << int(c.y);
            EXPECT_EQ(bgrx[4 * k + 1], c.g) << int(c.y);
            EXPECT_EQ(bgrx[4 * k + 2], c.r) << int(c.y);
            EXPECT_EQ(bgrx[4 * k + 3], 0);
        }
    }
    // Three and four bytes per pixel both ways, every pixel of the frame.
    const int w = 37, h = 5;
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3), back(bgr.size());
    for (std::size_t k = 0; k < bgr.size(); ++k) bgr[k] = static_cast<std::uint8_t>(k * 7 + 1);
    // The fill of 0xAA means the fourth byte can only be 0 if the conversion writes it. The odd
    // width of 37 leaves a remainder for code that handles pixels in blocks.
    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(w) * h * 4, 0xAA);
    ConvertBgrToBgrx(bgr.data(), bgrx.data(), w, h);
    for (std::size_t p = 0; p < static_cast<std::size_t>(w) * h; ++p) EXPECT_EQ(bgrx[4 * p + 3], 0);
    ConvertBgrxToBgr(bgrx.data(), back.data(), w, h);
    EXPECT_EQ(back, bgr);
}

}  // namespace
}  // namespace brennot::test
