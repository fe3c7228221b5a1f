// A one-hour session (108,000 frames at 30 per second) exported as
// coordinates from its track file, and through the Extractor from its
// recorded video: the time of one whole export each, setup left out.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <filesystem>

#include "engine/recorder/DataFile.h"
#include "engine/video/AviWriter.h"
#include "experiments/CsvExports.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/RecordingExports.h"
#include "experiments/SessionResults.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

// Builds an hour of synthetic data in a temporary folder, then times its export to CSV, writing to
// the same output path in each iteration. One benchmark writes a track file, registers it as a
// session in an experiment list and exports it through CsvExports. The other writes an AVI whose
// frames carry value records, opens it again as a RecordingFile and hands the extract items built
// from it to ExportTrackCsv(). In both, the writer has to be closed before the data is read back.
constexpr int kHourFrames = 108000;

// Fixed answers in place of live sources. The 30.0 frame rate and kLed agree with the row times
// and the LED objects that BM_HourOfCoordinates() writes to its track.
class HourSources : public ExperimentSources {
public:
    int SourceCount() const override { return 8; }
    double FrameRate(int) const override { return 30.0; }
    brennot::TrackingType TrackingType(int) const override { return brennot::TrackingType::kLed; }
    void SetSkipEventEvaluation(int, bool) override {}
    bool HasSourceViews(int) const override { return true; }
};

void BM_HourOfCoordinates(benchmark::State& state)
{
    test::TempDir root{"brennot-bench"};
    HourSources sources;
    HZN_ExperimentList list{&sources};
    auto e = std::make_unique<HZN_Experiment>();
    e->name = "Hour";
    // Has to come before AddExperiment(), which takes ownership and leaves e null.
    CreateExperimentFolder(root.path(), *e, nullptr);
    list.SetRoot(root.path());
    list.AddExperiment(std::move(e));
    list.SelectExperiment(0);
    HZN_Trial s;
    s.identifier = 1;
    s.sessionNumber = 0;
    s.SetDefaultFileNames(false);
    DataFile f;
    // The "Hour" folder repeats the experiment's name set above, so the two change together. Two
    // of the three LEDs are on, hence the four floats in each row.
    f.OpenTrack(root.path() / "Hour" / s.trackFile, RecordedObjects::Leds({true, true, false}));
    for (int i = 0; i < kHourFrames; ++i) {
        const float a = static_cast<float>(i) * 0.01f;
        // Two x, y pairs: the first point swings between x 220 and 420, the second between y 200
        // and 300. Row 0 is (320, 240) and (330, 300).
        const float xy[4] = {320.0f + 100.0f * std::sin(a), 240.0f, 330.0f, 250.0f + 50.0f * std::cos(a)};
        f.WriteRow(i, i / 30.0, xy);
    }
    f.Close();
    list.AddRecordedSession(s, nullptr);
    CsvExports exports(list);
    for (auto _ : state) {
        StoreJobControl job;
        exports.ExportSessionTrackCsv(0, root.path() / "Session1_1_Coords.csv", job);
    }
    // Makes the reported item rate one of frames: two exports count as 216,000 items.
    state.SetItemsProcessed(state.iterations() * kHourFrames);
}
BENCHMARK(BM_HourOfCoordinates)->Unit(benchmark::kMillisecond);

void BM_HourThroughTheExtractor(benchmark::State& state)
{
    test::TempDir root{"brennot-bench"};
    const std::filesystem::path video = root.path() / "Session1.avi";
    DynValuesHeader h;
    h.AddTime();
    h.AddFrameNumber();
    h.AddPoints(2);
    h.AddEvent2header(dynid::kEventZone);
    h.AddEvent2header(dynid::kEventThreshold);
    // The fields are declared before the buffers are made, and the record size is read only after
    // that.
    h.MakeBuffers4DynValues();
    StructSetWriter set;
    set.Add(StructSetRecordBuilder(1101).I32(4, 0).I32(28, 2));
    set.Add(StructSetRecordBuilder(1107).I32(4, 0).Text(8, "Zone", 50).I32(64, 0));
    set.Add(StructSetRecordBuilder(1107).I32(4, 1).Text(8, "Speed", 50).I32(64, 2));
    {
        video::AviWriter writer;
        writer.Open(video, video::AviWriterSettings::ForRecording(32, 32, 30.0, 4), set.Block(), h.WriteHeader(),
                    static_cast<std::uint32_t>(h.FrameRecordSize()));
        // One grey picture of 32 * 32 * 2 = 2,048 bytes serves all frames; only the record
        // changes. Its size is the one given to Open().
        std::vector<std::uint8_t> uyvy(32 * 32 * 2, 128), record(h.FrameRecordSize());
        for (int n = 0; n < kHourFrames; ++n) {
            h.SetTime(n / 30.0);
            // Frame numbers start at 1 but times at 0, so n = 30 is frame 31 at 1.0 s.
            h.SetFrameNumber(n + 1);
            h.SetPoint(10.0f + static_cast<float>(n % 20), 20.0f, 0);
            h.SetPoint(12.0f, 8.0f + static_cast<float>(n % 7), 1);
            // The zone flag is set on every third frame and the speed flag on every second, so the
            // export meets all four combinations: both at n = 0, neither at 1, speed alone at 2,
            // zone alone at 3.
            h.SetEvent2004(0, n % 3 == 0, 0.5f);
            h.SetEvent2005(0, n % 2 == 0, 2.5f, 1.0f);
            // Copies the values set above into the record, so it has to follow the setters and
            // precede WriteFrame().
            h.StoreFrameValues(record);
            writer.WriteFrame(uyvy, record);
        }
        writer.Close();
    }
    RecordingFile file;
    if (!file.Open(video)) {
        state.SkipWithError("the recording cannot be read");
        return;
    }
    // Built once, outside the loop, so the time is that of ExportTrackCsv() and its job object
    // alone.
    const std::vector<ExtractItem> items = BuildExtractItems(file.Settings(), file.Values(), TrackingType::kLed, 0);
    const std::atomic<int> precision{2};
    for (auto _ : state) {
        RecordingExportJob job;
        ExportTrackCsv(file, items, {}, RecordingAge::kNew, precision, root.path() / "Session1Dat.csv", job);
    }
    state.SetItemsProcessed(state.iterations() * kHourFrames);
}
BENCHMARK(BM_HourThroughTheExtractor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brennot
