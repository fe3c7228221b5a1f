// Loading settings files whose zones hold many shapes or long freehand
// outlines: every region is built once, after its shapes are read, so a
// file within the readers' limits loads in well under a second, and one
// beyond them (a self-crossing outline of 100,000 points) is refused at once.

#include <benchmark/benchmark.h>

#include <cmath>
#include <mutex>

#include "settings/BinarySettingsReader.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingsFixture.h"
#include "settings/TextSettingsLoader.h"
#include "settings/TextSettingsWriter.h"
#include "engine/design/HZN_FreehandShape.h"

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
    auto a = e.Arena().CreateArena();
    for (int i = 0; i < circles; ++i)
        e.Arena().AddArenaCircle(10.0f + 15.0f * static_cast<float>(i % 40), 10.0f + 15.0f * static_cast<float>(i / 40),
                                 6, 6, 0, 3);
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

/// The text of a settings file whose arena is one freehand shape of
/// `points` points going twice round a ring with a zigzag radius, so that
/// its edges cross each other all the way round.
std::string SelfCrossingArenaText(int points)
{
    SettingsSetup s({brennot::kRoleBehavior});
    {
        ChannelEngine& e = s.engine(0);
        std::lock_guard<ChannelEngine> lock(e);
        e.Arena().CreateArena();
        auto* f = static_cast<brennot::HZN_FreehandShape*>(e.Arena().AddArenaFreehand(0, 3));
        for (int i = 0; i < points; ++i) {
            const double t = 4.0 * 3.14159265358979 * i / points;
            const double r = (i % 2 ? 190.0 : 200.0) + 3.0 * (i / (points / 2));
            f->AddPoint(static_cast<float>(320 + r * std::cos(t)), static_cast<float>(240 + 0.75 * r * std::sin(t)));
        }
        f->NormalizePoints();
        f->Rebuild();
    }
    return BuildTextSettings(s.ctx());
}

/// The load of such a file: one the readers take (up to their point
/// limit) is loaded, a longer one refused; either way well under 2 s.
void BM_TextSelfCrossingArena(benchmark::State& state)
{
    const std::string text = SelfCrossingArenaText(static_cast<int>(state.range(0)));
    SettingsSetup into({brennot::kRoleBehavior});
    for (auto _ : state) benchmark::DoNotOptimize(LoadTextSettings(text, into.ctx()).ok);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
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
BENCHMARK(BM_TextFreehandZone)->Arg(brennot::kMaxFreehandPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryFreehandZone)->Arg(brennot::kMaxFreehandPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSelfCrossingArena)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
