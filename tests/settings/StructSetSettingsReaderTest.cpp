#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "SettingsFixture.h"
#include "engine/video/StructSet.h"
#include "settings/StructSetSettingsReader.h"

namespace brennot::settings::test {
namespace {

struct ViewRecord {
    std::int32_t id;  // 1004 (older, no frame rate) or 1101
    int view;
    int frameRate;
    bool arena;
    float transparency;
};

std::vector<std::uint8_t> SetBlock(const std::vector<ViewRecord>& views)
{
    StructSetWriter w;
    for (const ViewRecord& v : views) {
        StructSetRecordBuilder b(v.id);
        b.I32(4, v.view).I32(8, 0);
        const std::size_t at = v.id == 1101 ? 16 : 12;
        if (v.id == 1101) b.I32(12, v.frameRate);
        b.I32(at, v.arena ? 1 : 0).F32(at + 4, v.transparency).I32(at + 8, 0).I32(at + 12, 0);
        EXPECT_TRUE(w.Add(b));
    }
    return w.Block();
}

/// Source 1 with an arena and one tracking event of its own.
class StructSetApply : public ::testing::Test {
protected:
    void SetUp() override
    {
        ChannelEngine& e = setup.engine(1);
        e.CreateArena();
        e.AddArenaCircle(100, 100, 50, 50, 0, 0);
        e.ArenaChanged();
        e.AddTrackEvent();
    }
    StructSetApplyResult Apply(const std::vector<ViewRecord>& views, bool filesWithExperiment = false)
    {
        block = SetBlock(views);
        set.Release();
        set.ReadAll(block);
        reader.Reset();
        return reader.ApplyToSource(setup.ctx(), 1, set, filesWithExperiment);
    }
    bool Untouched()
    {
        ChannelEngine& e = setup.engine(1);
        return e.GetArena() && e.GetArena()->ShapeCount() == 1 && e.GetEventCount() == 1;
    }

    SettingsSetup setup{{0, 0, 0}};
    std::vector<std::uint8_t> block;
    StructSet set;
    StructSetSettingsReader reader;
};

TEST_F(StructSetApply, RefusedSetsLeaveEventsAndArenaIntact)
{
    EXPECT_EQ(Apply({{1101, 2, 25, true, 0.5f}}), StructSetApplyResult::WrongSource);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(Apply({}), StructSetApplyResult::NoSourceInformation);
    EXPECT_TRUE(Untouched());
    // The older view record is the one checked when both are present.
    EXPECT_EQ(Apply({{1101, 1, 25, true, 0.5f}, {1004, 2, 0, true, 0.5f}}), StructSetApplyResult::WrongSource);
    EXPECT_TRUE(Untouched());
    EXPECT_NE(StructSetApplyMessage(StructSetApplyResult::WrongSource).find("mathcing number"), std::string_view::npos);
}

TEST_F(StructSetApply, MatchingSetReplacesTheScene)
{
    ASSERT_EQ(Apply({{1101, 1, 30, true, 0.25f}}), StructSetApplyResult::Applied);
    ChannelEngine& e = setup.engine(1);
    ASSERT_NE(e.GetArena(), nullptr);
    EXPECT_EQ(e.GetArena()->ShapeCount(), 0);
    EXPECT_EQ(e.GetEventCount(), 0);
    EXPECT_EQ(e.GetFrameRate(), 30);
    EXPECT_FLOAT_EQ(VisualizSettings(5).transparency, 0.25f);

    // Without an arena in the recording the source keeps none; any source's
    // recording opens while files play with an experiment open.
    SetUp();
    ASSERT_EQ(Apply({{1004, 3, 0, false, 0.0f}}, true), StructSetApplyResult::Applied);
    EXPECT_EQ(e.GetArena(), nullptr);
}

}  // namespace
}  // namespace brennot::settings::test
