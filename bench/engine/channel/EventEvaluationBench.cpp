// The per-frame cost of the event evaluation: eight sources, each with 20
// tracking events (zones present and absent, speeds, zone sequences) and 5
// combinations, alone and inside the live body-tracking frame path.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EightBodySources.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_BasicZOI.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_WholeBody.h"

namespace brennot {
namespace {

// Builds eight engines with the same arena and zones, then times them on one thread, taking each
// engine's lock in turn. One benchmark writes a made-up body position into each animal and calls
// only the event evaluation. The other feeds synthetic images through the full camera path, once
// with zones alone and once with the events too. Rigs are built before the timed loops, so set-up
// is not measured.
constexpr int kSources = EightBodySources::kSources;
constexpr int kWidth = EightBodySources::kWidth;
constexpr int kHeight = EightBodySources::kHeight;
constexpr int kUnion = 3;

// Runs under the engine's lock, which the base rig takes after Init and before it calls this.
void AddDesign(ChannelEngine& e, bool withEvents)
{
    e.Arena().CreateArena();
    e.Arena().AddArenaRectangle(kWidth / 2.0f, kHeight / 2.0f, kWidth / 2.0f - 2, kHeight / 2.0f - 2, 0.0f, kUnion);
    // Zone centres lie 125 pixels apart, at x = 70, 195, 320, 445 and 570, all at mid-height.
    for (int z = 0; z < 5; ++z) {
        e.Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(e.GetChannelIndex()));
        e.Arena().AddZoneRectangle(z, 70.0f + 125.0f * z, kHeight / 2.0f, 50.0f, 120.0f, 0.0f, kUnion);
    }
    e.Arena().ArenaChanged();
    // The arena and zones stay in both variants, so the two runs differ only by the events and
    // combinations.
    if (!withEvents) return;
    auto s = e.Events().AddZoneSequence();
    s->zones = {0, 1, 2, 3};
    for (int k = 0; k < 20; ++k) {
        auto t = e.Events().AddTrackEvent();
        t->outputLine = k % 12;
        // Since 4 and 5 share no factor, each zone gets one present and one absent event: k = 0,
        // 4, 8, 12, 16 gives zones 0, 4, 3, 2, 1.
        switch (k % 4) {
        case 0: t->zoneIndex = k % 5; break;
        case 1:
            t->zoneIndex = k % 5;
            t->condition = kConditionAbsent;
            break;
        case 2:
            t->target = kTargetSpeed;
            t->condition = kConditionAbove;
            t->value = 20.0;
            break;
        default:
            t->target = kTargetSequence;
            t->zoneIndex = 0;
            break;
        }
    }
    for (int k = 0; k < 5; ++k) {
        auto c = e.Events().Combinations().AddComboEvent();
        c->operation = k % 4;
        c->operand1 = e.Events().GetEvent(k).Get();
        // The first four pair event k with k + 5; the last takes combination 0, added in the first
        // pass, so one combination depends on another. The cast gives both branches a common
        // pointer type.
        c->operand2 = k == 4 ? static_cast<HZN_TrackEventBasic*>(e.Events().Combinations().GetCombEvent(0).Get())
                             : e.Events().GetEvent(k + 5).Get();
    }
}

struct Rig : EightBodySources {
    explicit Rig(bool withEvents) : EightBodySources([withEvents](ChannelEngine& e) { AddDesign(e, withEvents); }) {}
};

// The evaluation alone: the animal walks through the zones.
void BM_EightSourcesEvaluateEvents(benchmark::State& state)
{
    Rig rig(true);
    std::uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        // Moves one pixel a frame from 20 to 619, then jumps back to 20 when frame reaches a
        // multiple of 600.
        const float x = 20.0f + static_cast<float>(frame % 600);
        for (auto& e : rig.engines) {
            std::lock_guard<ChannelEngine> guard(*e);
            HZN_WholeBody& body = e->GetAnimal()->body;
            // The body is lost on every 50th frame, so evaluation also meets a missing animal.
            body.found = frame % 50 != 0;
            body.full.x = x;
            body.full.y = kHeight / 2.0f;
            body.UpdateSpeed();
            e->Events().Evaluation().EvaluateEventsAt(static_cast<double>(frame) / 30.0);
        }
    }
    // One item is one frame of one source, so the item rate is the total over all eight.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSources);
}
BENCHMARK(BM_EightSourcesEvaluateEvents)->Unit(benchmark::kMicrosecond);

// The live body-tracking path of eight sources, without (0) and with (1) the events.
void BM_EightSourcesBodyPath(benchmark::State& state)
{
    Rig rig(state.range(0) != 0);
    std::uint32_t counter = 0;
    for (auto _ : state) {
        ++counter;
        for (int i = 0; i < kSources; ++i) {
            ChannelEngine& e = *rig.engines[i];
            std::lock_guard<ChannelEngine> guard(e);
            e.OnCameraFrame(rig.Image(i, counter), counter, CameraTimeStamp{}, 0);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSources);
}
BENCHMARK(BM_EightSourcesBodyPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brennot
