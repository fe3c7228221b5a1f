// The per-frame speed table over every session of an experiment and the
// group results: each session's track and scene are opened once, so the
// cost grows with the frames, not with frames times file opens. The
// one-hour session (108,000 frames at 30 fps) against 20 zones and two
// sequences is the analysis's target: under 0.5 s a session (release).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "engine/design/HZN_RectangleShape.h"
#include "engine/recorder/DataFile.h"
#include "experiments/CsvExports.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/SceneFiles.h"
#include "experiments/SessionResults.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

class BenchSources : public ExperimentSources {
public:
    int SourceCount() const override { return 8; }
    double FrameRate(int) const override { return 30.0; }
    brennot::TrackingType TrackingType(int) const override { return brennot::TrackingType::kBody; }
    void SetSkipEventEvaluation(int, bool) override {}
    bool HasSourceViews(int) const override { return true; }
    bool WithArena(int, const std::function<void(HZN_Arena*, int, int)>& f) override
    {
        f(arena.get(), 640, 480);
        return arena != nullptr;
    }
    std::vector<std::vector<std::int32_t>> ZoneSequences(int) const override { return sequences; }
    std::unique_ptr<HZN_Arena> arena;
    std::vector<std::vector<std::int32_t>> sequences;
};

/// 20 rectangular zones of 128 x 120 pixels in 5 columns and 4 rows, each
/// entered after 3 frames.
std::unique_ptr<HZN_Arena> TwentyZones()
{
    auto arena = std::make_unique<HZN_Arena>(0, "Arena");
    for (int z = 0; z < 20; ++z) {
        auto zone = std::make_unique<HZN_BasicZOI>(0);
        zone->AddShape(
            std::make_unique<HZN_RectangleShape>(0, 64 + 128 * (z % 5), 60 + 120 * (z / 5), 60, 56, 0, 3, 0, 2));
        zone->RebuildRegion();
        zone->threshold = 3;
        zone->name = "Zone " + std::to_string(z + 1);
        arena->AddZone(std::move(zone));
    }
    return arena;
}

struct BenchExperiment {
    test::TempDir root{"brennot-bench"};
    BenchSources sources;
    HZN_ExperimentList list{&sources};
    AnalysisElements elements;

    BenchExperiment(int sessions, int frames, bool zones = false)
    {
        if (zones) {
            sources.arena = TwentyZones();
            sources.sequences = {{0, 1, 2}, {7, 12}};
        }
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Bench";
        CreateExperimentFolder(root.path(), *e, nullptr);
        list.SetRoot(root.path());
        list.AddExperiment(std::move(e));
        list.SelectExperiment(0);
        if (zones) {
            for (int z = 0; z < 20; ++z) elements.AddZoneElement(z, "Zone " + std::to_string(z + 1));
            elements.AddSequenceElement(0, "Sequence #1");
            elements.AddSequenceElement(1, "Sequence #2");
        } else {
            elements.AddZoneElement(0, "Zone");
        }
        for (int n = 1; n <= sessions; ++n) {
            HZN_Trial s;
            s.identifier = n;
            s.sessionNumber = n;
            s.SetDefaultFileNames(false);
            DataFile f;
            f.OpenTrack(root.path() / "Bench" / s.trackFile, RecordedObjects::Body(false));
            for (int i = 0; i < frames; ++i) {
                // Without zones a swing along one line; with them a walk over the whole arena.
                const float xy[2] = {zones ? 320.0f + 310.0f * static_cast<float>(std::sin(i * 0.0011))
                                           : 320.0f + 100.0f * static_cast<float>(std::sin(i * 0.01)),
                                     zones ? 240.0f + 230.0f * static_cast<float>(std::sin(i * 0.0007 + n)) : 240.0f};
                f.WriteRow(i, i / 30.0, xy);
            }
            f.Close();
            list.AddRecordedSession(s, nullptr);
            // The session's own scene holds the zones its replay measures.
            if (zones) SaveStoreFile(list.SessionFileFolder() / s.sceneFile, EncodeScene(sources.SceneOf(0)), nullptr);
        }
    }
};

void BM_SpeedTable(benchmark::State& state)
{
    const int sessions = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    BenchExperiment b(sessions, frames);
    CsvExports exports(b.list);
    for (auto _ : state) {
        StoreJobControl job;
        exports.ExportSpeedTableCsv(b.root.path() / "speed.csv", job);
    }
    state.SetItemsProcessed(state.iterations() * sessions * (frames - 1));
}
BENCHMARK(BM_SpeedTable)->Args({20, 18000})->Unit(benchmark::kMillisecond);

void BM_GroupResults(benchmark::State& state)
{
    const int sessions = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    BenchExperiment b(sessions, frames);
    SessionResults results(b.list, b.elements);
    for (auto _ : state) {
        results.BuildGroups(-1);
        StoreJobControl job;
        results.ComputeAll(job);
    }
    state.SetItemsProcessed(state.iterations() * sessions * frames);
}
BENCHMARK(BM_GroupResults)->Args({20, 18000})->Unit(benchmark::kMillisecond);

// One session of an hour at 30 fps, replayed against 20 zones and two
// sequences: the time of one session's analysis.
void BM_OneHourSessionWithZonesAndSequences(benchmark::State& state)
{
    BenchExperiment b(1, 108000, true);
    SessionResults results(b.list, b.elements);
    results.BuildGroups(-1);
    for (auto _ : state) {
        StoreJobControl job;
        results.ComputeAll(job);
    }
    state.SetItemsProcessed(state.iterations() * 108000);
    // The zone entries and sequence occurrences counted (the replay did measure).
    double entries = 0.0;
    for (const auto& element : results.Groups().front().results) entries += element.front().value3;
    state.counters["entries"] = entries;
}
BENCHMARK(BM_OneHourSessionWithZonesAndSequences)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brennot
