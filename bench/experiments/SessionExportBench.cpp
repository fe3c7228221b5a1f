// The per-frame speed table over every session of an experiment and the
// group results: each session's track and scene are opened once, so the
// cost grows with the frames, not with frames times file opens.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "engine/recorder/DataFile.h"
#include "experiments/CsvExports.h"
#include "experiments/ExperimentFiles.h"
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
};

struct BenchExperiment {
    test::TempDir root{"brennot-bench"};
    BenchSources sources;
    HZN_ExperimentList list{&sources};
    AnalysisElements elements;

    BenchExperiment(int sessions, int frames)
    {
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Bench";
        CreateExperimentFolder(root.path(), *e, nullptr);
        list.SetRoot(root.path());
        list.AddExperiment(std::move(e));
        list.SelectExperiment(0);
        elements.AddZoneElement(0, "Zone");
        for (int n = 1; n <= sessions; ++n) {
            HZN_Trial s;
            s.identifier = n;
            s.sessionNumber = n;
            s.SetDefaultFileNames(false);
            DataFile f;
            f.OpenTrack(root.path() / "Bench" / s.trackFile, RecordedObjects::Body(false));
            for (int i = 0; i < frames; ++i) {
                const float xy[2] = {320.0f + 100.0f * static_cast<float>(std::sin(i * 0.01)), 240.0f};
                f.WriteRow(i, i / 30.0, xy);
            }
            f.Close();
            list.AddRecordedSession(s, nullptr);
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

}  // namespace
}  // namespace brennot
