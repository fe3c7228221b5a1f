// A source's events window rebuilt at its limit: 100 tracking events of 33
// items each (the rebuild after every add, delete and settings load).

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "properties/PropWndEvents.h"

namespace {

using namespace brennot;
using namespace brennot::properties;

/// One tracking source and nothing else of the program.
struct OneSource : SceneHost {
    OneSource() { engine->Init(0, 640, 480); }
    ChannelEngine* Engine(int s) override { return s == 0 ? engine.get() : nullptr; }
    bool SourceSupportsTracking(int s) const override { return s == 0; }
    bool IsPhotometrySource(int) const override { return false; }
    bool PhotometryMode() const override { return false; }
    int TrackingMode() const override { return 1; }
    SceneEditInputs EditInputs(int) const override { return {}; }
    void HoldSaves(bool) override {}
    void SaveRecord(int, int, int, int) override {}
    void SaveExperimentSettings() override {}
    void SaveArenaRecords() override {}
    void SaveZoneAdded(bool, bool) override {}
    void StartSceneJob(int, int) override {}
    void Log(const char*, const std::string&) override {}
    void Warn(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
    std::optional<Rgb> ChooseColor(Rgb) override { return std::nullopt; }
    views::ArenaEditController* ViewEditor(int) override { return nullptr; }
    bool DeleteArenaShape(int, int) override { return false; }
    bool DeleteZoneShape(int, int, int) override { return false; }
    bool DeleteAllArenaShapes(int) override { return false; }
    bool DeleteAllZoneShapes(int, int) override { return false; }
    bool CopyZone(int, int, int) override { return false; }
    PropWndScene* SceneWindow(int) override { return nullptr; }
    PropWndZoneSeq* SequenceWindow(int) override { return nullptr; }
    EngineContext* SharedContext() override { return &context; }

    EngineContext context;
    std::unique_ptr<ChannelEngine> engine = std::make_unique<ChannelEngine>(context);
};

void RebuildHundredEvents(benchmark::State& state)
{
    OneSource host;
    {
        std::lock_guard<ChannelEngine> guard(*host.engine);
        for (int k = 0; k < kMaxEvents; ++k) host.engine->Events().AddTrackEvent();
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
