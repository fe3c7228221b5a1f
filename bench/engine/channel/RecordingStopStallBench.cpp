// Eight 640 x 480 body-tracked sources fed at 60 fps on eight frame threads,
// four of them recording; then the four recordings stop. Reported: the
// longest time a frame thread spent on one frame (engine lock wait and the
// frame's work) in the second before the stop (after half a second of
// warm-up, whose first frames set up the buffers) and from the stop to the
// end, against the frame period. A stop must cost a frame thread less than one
// frame period: the files are flushed and closed by the recorders' writer
// threads, never on the frame path.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EightBodySources.h"
#include "engine/frames/CameraTimeStamp.h"
#include "platform/FileOps.h"
#include "platform/Volume.h"

namespace brennot {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSources = EightBodySources::kSources;
constexpr int kRecording = 4;
constexpr int kFps = 60;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The rig adds to the shared engines what recording needs: a fixed answer to volume queries, so
// that the real disk's state does not enter the run, and a folder named by process id, so that two
// runs at once do not mix files.
struct StallRig : EightBodySources {
    StallRig() : EightBodySources([](ChannelEngine& e) { e.Source().SetFrameRate(kFps); })
    {
        platform::setVolumeQueryHookForTesting([](const std::filesystem::path&) {
            return std::optional<platform::VolumeInfo>(platform::VolumeInfo{1ull << 40, false, "ext4"});
        });
        folder = std::filesystem::temp_directory_path() / ("brennot-stall-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~StallRig()
    {
        // The engines belong to the base, whose members outlive this body, so they are destroyed
        // here by hand: their recorders must be gone before the files are made writable and the
        // folder is removed.
        for (auto& e : engines) e.reset();
        std::error_code ec;
        for (auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            platform::markWritable(entry.path());
        std::filesystem::remove_all(folder, ec);
        platform::setVolumeQueryHookForTesting({});
    }

    // The round goes into the names (source 2 in round 0 writes S2R0.AVI), so a repeated round
    // does not reuse a file. The first failure returns false and leaves the sources before it
    // recording; the caller then gives up and the rig's destructor ends them.
    bool StartRecordings(int round)
    {
        for (int i = 0; i < kRecording; ++i) {
            ChannelEngine& e = *engines[i];
            std::lock_guard<ChannelEngine> guard(e);
            const std::string base = "S" + std::to_string(i) + "R" + std::to_string(round);
            e.Recording().SetRecordingFolder(folder);
            if (!e.Recording().SetOutputFileNames(base + ".AVI", base + ".bntk", "")) return false;
            e.Recording().SetSettingsRecordSet({10, 0, 0, 0});
            if (e.Recording().StartRecordingNow() != kPrepareReady) return false;
        }
        return true;
    }

    std::filesystem::path folder;
};

void BM_EightSourcesFourRecordingStop(benchmark::State& state)
{
    StallRig rig;
    const auto period = std::chrono::microseconds(1'000'000 / kFps);
    double before = 0.0, after = 0.0, framesLate = 0.0;
    int round = 0;
    for (auto _ : state) {
        if (!rig.StartRecordings(round++)) {
            state.SkipWithError("the recordings could not be started");
            return;
        }
        std::atomic<bool> measuring{false}, stopAsked{false}, done{false};
        // Each frame thread writes just its own element, so no lock is needed; the totals are read
        // only after the join.
        std::array<double, kSources> worstBefore{}, worstAfter{};
        std::array<int, kSources> late{};
        std::vector<std::thread> threads;
        for (int s = 0; s < kSources; ++s) {
            threads.emplace_back([&, s] {
                ChannelEngine& e = *rig.engines[s];
                const auto start = Clock::now();
                for (std::uint32_t n = 0; !done.load(); ++n) {
                    // Due times count from the start, not from the previous frame, so a slow frame
                    // does not shift the schedule: after a stall the sleep returns at once until
                    // the thread has caught up.
                    std::this_thread::sleep_until(start + (n + 1) * period);
                    // Read before the lock is taken, so a frame counts to the phase in which it
                    // began, and the clock below includes the wait for the engine.
                    const bool afterStop = stopAsked.load();
                    const auto t0 = Clock::now();
                    {
                        std::lock_guard<ChannelEngine> guard(e);
                        e.OnCameraFrame(rig.Image(s, n), n, CameraTimeStamp{}, 0);
                    }
                    if (!measuring.load()) continue;
                    const double ms = Ms(Clock::now() - t0);
                    double& worst = afterStop ? worstAfter[s] : worstBefore[s];
                    worst = std::max(worst, ms);
                    // Late means finished after the next frame was due: frame 0 is due at 16.666
                    // ms and late past 33.332 ms. A quick frame can be late too, when it starts
                    // behind after a stall.
                    if (Clock::now() > start + (n + 2) * period) ++late[s];
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        measuring = true;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // Set before the first stop, so that frames begun while the four engines are being stopped
        // already count as after it.
        stopAsked = true;
        for (int i = 0; i < kRecording; ++i) {
            std::lock_guard<ChannelEngine> guard(*rig.engines[i]);
            rig.engines[i]->Recording().StopRecording();
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        done = true;
        // The threads hold references to this iteration's locals, so they must end before those go
        // out of scope. Only then are the writers waited for, which keeps that wait out of the
        // measured frames.
        for (auto& t : threads) t.join();
        for (int i = 0; i < kRecording; ++i) {
            ChannelRecorder* r = rig.engines[i]->Recording().Recorder();
            if (r) r->WaitUntilWriterIdle(20000);
        }
        before = std::max(before, *std::max_element(worstBefore.begin(), worstBefore.end()));
        after = std::max(after, *std::max_element(worstAfter.begin(), worstAfter.end()));
        for (int n : late) framesLate += n;
    }
    state.counters["frame_period_ms"] = 1000.0 / kFps;
    state.counters["longest_frame_before_stop_ms"] = before;
    state.counters["longest_frame_from_stop_ms"] = after;
    state.counters["frames_late"] = framesLate;
}
BENCHMARK(BM_EightSourcesFourRecordingStop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace brennot
