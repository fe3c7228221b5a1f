// Loading settings files whose zones hold many shapes or long freehand
// outlines: every region is built once, after its shapes are read, so a
// file within the readers' limits loads in well under a second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <mutex>

#include "settings/BinarySettingsReader.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingsFixture.h"
#include "settings/TextSettingsLoader.h"
#include "settings/TextSettingsWriter.h"

namespace {

using brennot::ChannelEngine;
using namespace brennot::settings;
using brennot::settings::test::SettingsSetup;

/// A behaviour source whose arena holds `circles` small circles in a grid,
/// and whose one zone holds a freehand outline of `points` points.
void FillScene(SettingsSetup& s, int circles, int points)
{
    ChannelEngine& e = s.engine(0);
    std::lock_guard<ChannelEngine> lock(e);
    brennot::HZN_Arena* a = e.Arena().CreateArena();
    for (int i = 0; i < circles; ++i)
        e.Arena().AddArenaCircle(10.0f + 15.0f * static_cast<float>(i % 40), 10.0f + 15.0f * static_cast<float>(i / 40), 6, 6,
                         0, 3);
    if (points > 0) {
        auto z = std::make_unique<brennot::HZN_BasicZOI>(0);
        z->name = "Outline";
        a->AddZone(std::move(z));
        auto* f = static_cast<brennot::HZN_FreehandShape*>(e.Arena().AddZoneFreehand(0, 0, 3));
        for (int i = 0; i < points; ++i) {
            const double t = 2.0 * 3.14159265358979 * i / points;
            f->AddPoint(static_cast<float>(320 + 200 * std::cos(t)), static_cast<float>(240 + 150 * std::sin(t)));
        }
        f->NormalizePoints();
        f->Rebuild();
    }
    e.Arena().ArenaChanged();
}

template <bool kBinary>
void LoadScene(benchmark::State& state, int circles, int points)
{
    SettingsSetup from({brennot::kRoleBehavior});
    FillScene(from, circles, points);
    const std::string text = BuildTextSettings(from.ctx());
    const std::vector<std::uint8_t> binary = BuildBinarySettings(from.ctx());
    SettingsSetup into({brennot::kRoleBehavior});
    for (auto _ : state) {
        const bool ok = kBinary ? LoadBinarySettings(binary, into.ctx()).ok : LoadTextSettings(text, into.ctx()).ok;
        if (!ok) state.SkipWithError("the file was refused");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kBinary ? binary.size() : text.size()));
}

void BM_TextArenaCircles(benchmark::State& state) { LoadScene<false>(state, static_cast<int>(state.range(0)), 0); }
void BM_BinaryArenaCircles(benchmark::State& state) { LoadScene<true>(state, static_cast<int>(state.range(0)), 0); }
void BM_TextFreehandZone(benchmark::State& state) { LoadScene<false>(state, 0, static_cast<int>(state.range(0))); }
void BM_BinaryFreehandZone(benchmark::State& state) { LoadScene<true>(state, 0, static_cast<int>(state.range(0))); }

BENCHMARK(BM_TextArenaCircles)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryArenaCircles)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFreehandZone)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryFreehandZone)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
