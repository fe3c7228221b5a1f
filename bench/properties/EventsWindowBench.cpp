// A source's events window rebuilt at its limit: 100 tracking events of 33
// items each (the rebuild after every add, delete and settings load).

#include <benchmark/benchmark.h>

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "properties/PropWndEvents.h"
#include "support/SceneHostFake.h"

namespace {

using namespace brennot;
using namespace brennot::properties;

void RebuildHundredEvents(benchmark::State& state)
{
    // One tracking source and nothing else of the program.
    properties::test::SceneHostFake host(1);
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(0));
        for (int k = 0; k < kMaxEvents; ++k) host.Engine(0)->Events().AddTrackEvent();
    }
    PropWndEvents window(0, host);
    window.RebuildGrid();
    window.Grid().Select(EventItem(50, kEvCategory));
    for (auto _ : state) {
        window.RebuildGrid();
        benchmark::DoNotOptimize(window.Grid().TopItems().size());
    }
    state.SetItemsProcessed(state.iterations() * kMaxEvents * 33);
}
BENCHMARK(RebuildHundredEvents)->Unit(benchmark::kMillisecond);

}  // namespace
