#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/design/HZN_RectangleShape.h"
#include "engine/events/AnalysisEvaluation.h"

namespace brennot {
namespace {

// One zone (x 250-350, y 190-290) with the given threshold in frames.
std::unique_ptr<HZN_Arena> OneZoneArena(int threshold)
{
    auto arena = std::make_unique<HZN_Arena>(0, "Arena");
    auto zone = std::make_unique<HZN_BasicZOI>(0);
    zone->AddShape(std::make_unique<HZN_RectangleShape>(0, 300, 240, 50, 50, 0, 3, 0, 2));
    zone->RebuildRegion();
    zone->threshold = threshold;
    arena->AddZone(std::move(zone));
    return arena;
}

struct Step {
    float x;  // negative: the object is missing
};

HZN_AnalysisTotals RunZone(const HZN_Arena& arena, const std::vector<Step>& steps, const AnalysisOptions& o)
{
    HZN_TrackEventAnal e;
    e.target = kTargetZone;
    e.zoneIndex = 0;
    StartAnalysisSession(e, arena.ZoneCount());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        AnalysisFrame f;
        f.time = static_cast<double>(i) / o.frameRate;
        f.found = steps[i].x >= 0.0f;
        f.x = steps[i].x;
        f.y = 240.0f;
        EvaluateAnalysisFrame(e, arena, nullptr, f, o);
    }
    FinishAnalysisSession(e);
    return e.totals;
}

TEST(AnalysisEvaluation, ZoneEntriesWaitForTheThreshold)
{
    const auto arena = OneZoneArena(3);
    AnalysisOptions o;
    o.frameRate = 30.0;
    // Four frames inside: the fourth confirms (three intervals held), and
    // the time and length walked before it count.
    HZN_AnalysisTotals t = RunZone(*arena, {{200}, {260}, {270}, {280}, {290}, {200}}, o);
    EXPECT_EQ(t.entries, 1);
    EXPECT_NEAR(t.totalTime, 4.0 / 30.0, 1e-12);
    EXPECT_FLOAT_EQ(static_cast<float>(t.totalLength), 90.0f);
    EXPECT_NEAR(t.firstEntryTime, 4.0 / 30.0, 1e-12);
    // Leaving before the threshold leaves nothing behind.
    t = RunZone(*arena, {{200}, {260}, {270}, {200}, {260}, {200}}, o);
    EXPECT_EQ(t.entries, 0);
    EXPECT_EQ(t.totalTime, 0.0);
    EXPECT_EQ(t.totalLength, 0.0);
    EXPECT_TRUE(t.firstEntryPending);
}

TEST(AnalysisEvaluation, ALostObjectEndsTheVisitAfterTheDelay)
{
    const auto arena = OneZoneArena(0);
    AnalysisOptions o;
    o.frameRate = 1.0;
    o.interruptDelay = 2.0;
    // In at 0 s, lost from 2 s: the visit ends at 3 s, and the return at 4 s
    // is a second entry. x = 0 is the frame's edge and counts as missing.
    HZN_AnalysisTotals t = RunZone(*arena, {{300}, {300}, {-1}, {0}, {300}, {300}}, o);
    EXPECT_EQ(t.entries, 2);
    EXPECT_DOUBLE_EQ(t.totalTime, 3.0);  // 0-1 s, then 3-5 s
    // Without the interrupt the object stays inside while lost.
    o.interruptWhenLost = false;
    t = RunZone(*arena, {{300}, {300}, {-1}, {0}, {300}, {300}}, o);
    EXPECT_EQ(t.entries, 1);
}

TEST(AnalysisEvaluation, ASequenceNeedsEveryZoneInTurn)
{
    // Zones A (250-350) and B (450-550); the sequence A-B at one frame per
    // second with one-frame thresholds.
    auto arena = OneZoneArena(1);
    auto b = std::make_unique<HZN_BasicZOI>(0);
    b->AddShape(std::make_unique<HZN_RectangleShape>(0, 500, 240, 50, 50, 0, 3, 0, 2));
    b->RebuildRegion();
    b->threshold = 1;
    arena->AddZone(std::move(b));
    HZN_ZoneSeq seq;
    seq.zones = {0, 1};
    AnalysisOptions o;
    o.frameRate = 1.0;
    auto run = [&](const std::vector<float>& xs) {
        HZN_TrackEventAnal e;
        e.target = kTargetSequence;
        e.zoneIndex = 0;
        StartAnalysisSession(e, arena->ZoneCount());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            AnalysisFrame f{static_cast<double>(i), true, xs[i], 240.0f};
            EvaluateAnalysisFrame(e, *arena, &seq, f, o);
        }
        FinishAnalysisSession(e);
        return e.totals;
    };
    // B before A counts nothing; A then B counts once, at B's confirmation.
    HZN_AnalysisTotals t = run({500, 500, 400, 300, 300, 400, 500, 500, 600});
    EXPECT_EQ(t.entries, 1);
    EXPECT_DOUBLE_EQ(t.firstEntryTime, 7.0);
    EXPECT_DOUBLE_EQ(t.totalTime, 5.0);  // from entering A (2-3 s) to B's confirmation (7 s)
    EXPECT_DOUBLE_EQ(t.totalLength, 300.0);
    // Visits of A too short to start a run do not add up.
    t = run({200, 300, 400, 300, 400, 500, 500, 600});
    EXPECT_EQ(t.entries, 0);
    EXPECT_DOUBLE_EQ(t.totalTime, 0.0);
    // A confirmed, and the session ends before B: nothing stays.
    t = run({200, 300, 300, 400});
    EXPECT_EQ(t.entries, 0);
    EXPECT_DOUBLE_EQ(t.totalTime, 0.0);
    EXPECT_DOUBLE_EQ(t.totalLength, 0.0);
}

// Leaving the last zone of a sequence after 2.5 frames' time there, with a
// threshold of 3 frames: rounded, as every threshold test counts, the
// visit is long enough and the sequence counts.
TEST(AnalysisEvaluation, ASequencesLastZoneLeftAtItsThresholdCountsInRoundedFrames)
{
    auto arena = OneZoneArena(1);
    auto b = std::make_unique<HZN_BasicZOI>(0);
    b->AddShape(std::make_unique<HZN_RectangleShape>(0, 500, 240, 50, 50, 0, 3, 0, 2));
    b->RebuildRegion();
    b->threshold = 3;
    arena->AddZone(std::move(b));
    HZN_ZoneSeq seq;
    seq.zones = {0, 1};
    AnalysisOptions o;
    o.frameRate = 10.0;
    HZN_TrackEventAnal e;
    e.target = kTargetSequence;
    e.zoneIndex = 0;
    StartAnalysisSession(e, arena->ZoneCount());
    // A confirmed at 0.2 s, B entered at 0.4 s and left at 0.6 s after 0.25 s inside.
    const std::pair<double, float> frames[] = {{0.0, 200}, {0.1, 300},  {0.2, 300}, {0.3, 400},
                                               {0.4, 500}, {0.55, 500}, {0.6, 600}};
    for (const auto& [time, x] : frames) {
        AnalysisFrame f{time, true, x, 240.0f};
        EvaluateAnalysisFrame(e, *arena, &seq, f, o);
    }
    FinishAnalysisSession(e);
    EXPECT_EQ(e.totals.entries, 1);
    EXPECT_DOUBLE_EQ(e.totals.firstEntryTime, 0.6);
}

}  // namespace
}  // namespace brennot
