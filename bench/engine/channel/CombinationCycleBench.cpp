// The per-frame cost of a source's combinations when they name themselves
// (as a damaged settings file could make them, before the loader refuses
// such links) and when a deep tree names every combination twice. Each
// combination is computed once per frame: the cost stays linear in the links
// and far below a millisecond a frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"

namespace brennot {
namespace {

struct OneSource {
    OneSource()
    {
        engine = std::make_unique<ChannelEngine>(context);
        engine->Init(0, 640, 480);
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(kInputFile);
        engine->Source().SetProcessingMode(ProcessingMode::kStandard);
        leaf = engine->Events().AddTrackEvent().Get();
    }
    ~OneSource() { engine->Shutdown(); }

    EngineContext context;
    std::unique_ptr<ChannelEngine> engine;
    HZN_TrackEvent* leaf = nullptr;
};

void RunFrames(benchmark::State& state, OneSource& rig)
{
    std::uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        std::lock_guard<ChannelEngine> guard(*rig.engine);
        rig.leaf->computeBasic.active = frame % 7 < 3;
        rig.engine->Events().Evaluation().EvaluateEventsAt(static_cast<double>(frame) / 30.0);
    }
}

// Combinations OR and XOR of themselves and the event, NOT of itself.
void BM_SelfNamingCombinations(benchmark::State& state)
{
    OneSource rig;
    {
        std::lock_guard<ChannelEngine> guard(*rig.engine);
        for (int op : {kCombOr, kCombXor, kCombNot, kCombAnd}) {
            auto c = rig.engine->Events().Combinations().AddComboEvent();
            c->operation = op;
            c->operand1 = c.Get();
            c->operand2 = rig.leaf;
        }
    }
    RunFrames(state, rig);
}
BENCHMARK(BM_SelfNamingCombinations)->Unit(benchmark::kMicrosecond);

// 40 combinations, each naming the one before twice, the first one the
// last (a cycle through the whole chain).
void BM_DeepSharedCombinationChain(benchmark::State& state)
{
    OneSource rig;
    {
        std::lock_guard<ChannelEngine> guard(*rig.engine);
        HZN_TrackEventBasic* below = rig.leaf;
        for (int k = 0; k < 40; ++k) {
            auto c = rig.engine->Events().Combinations().AddComboEvent();
            c->operation = k % 2 ? kCombOr : kCombXor;
            c->operand1 = below;
            c->operand2 = below;
            below = c.Get();
        }
        rig.engine->Events().Combinations().GetCombEvent(0)->operand2 = below;
    }
    RunFrames(state, rig);
}
BENCHMARK(BM_DeepSharedCombinationChain)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brennot
