// What the program costs beyond its work: the program as main() assembles
// it (on the offscreen platform), live on one simulated camera with no
// recording and no real-time destination, and with no source at all (the
// file configuration with no file open). Each thread's processor time is
// read from /proc/self/task over the live stretch and grouped by the
// thread's name; the counters give cores (processor seconds a second).
//
//   capture   the capture threads (the frame's tracking runs on them) and
//             the simulated camera;
//   drawing   the user-interface thread, the render thread and Qt's
//             painting helpers;
//   beyond    every other thread: the target is below 0.05 core live, and
//             next to none with no source. Each of its thread names (a
//             number at its end dropped) has a counter of its own.
//
// The stretch is 10 s, or as long as --benchmark_min_time asks when that is
// shorter (at least 1 s), so that the run as a test stays brief.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame/CommandLine.h"
#include "app/frame/TriggerBoxCheck.h"
#include "app/frame/ui/Program.h"

namespace {

using namespace brennot;

double g_liveSeconds = 10.0;

/// Answers the trigger box's start-up questions as a user would (yes), so
/// that no dialog waits for a click.
class AnsweringBoxCheckUi final : public frame::TriggerBoxCheckUi {
public:
    bool AskYesNo(const std::string&) override { return true; }
    void ShowMessage(Icon, const std::string&) override {}
    bool RunLoading(const std::function<bool()>& load) override { return load(); }
};

struct ThreadTime {
    std::string name;
    double seconds = 0.0;  // user and system time so far
};

/// Every thread of this process now, by its id.
std::map<long, ThreadTime> ReadThreads()
{
    std::map<long, ThreadTime> threads;
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        const long id = std::strtol(entry.path().filename().c_str(), nullptr, 10);
        std::ifstream commFile(entry.path() / "comm");
        std::ifstream statFile(entry.path() / "stat");
        ThreadTime t;
        std::getline(commFile, t.name);
        std::string stat;
        std::getline(statFile, stat);
        // The fields after the name (which may hold spaces) in parentheses:
        // state is field 3, user and system time fields 14 and 15.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        double user = 0, system = 0;
        for (int n = 3; n <= 15 && fields >> field; ++n) {
            if (n == 14) user = std::strtod(field.c_str(), nullptr);
            if (n == 15) system = std::strtod(field.c_str(), nullptr);
        }
        t.seconds = (user + system) / tick;
        threads[id] = t;
    }
    return threads;
}

/// The name without the number at its end ("capture-0", "recorder7").
std::string GroupName(std::string name)
{
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
    if (name.size() > 1 && name.back() == '-') name.pop_back();
    return name;
}

enum class Share { kCapture, kDrawing, kBeyond };

Share ShareOf(long id, const std::string& group)
{
    if (id == static_cast<long>(::getpid()) || group == "brennot-render" || group == "Thread (pooled)")
        return Share::kDrawing;
    if (group == "capture" || group == "sim-camera") return Share::kCapture;
    return Share::kBeyond;
}

/// Runs Qt's loop for `seconds`.
void RunLoop(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000.0), &loop, &QEventLoop::quit);
    loop.exec();
}

/// Runs the loop until `done` or `seconds` have passed.
template <typename Done>
bool RunLoopUntil(Done done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        RunLoop(0.02);
    }
    return true;
}

void MeasureIdleProgram(benchmark::State& state, bool simulatedCamera)
{
    char folderTemplate[] = "/tmp/brennot-idle-bench-XXXXXX";
    if (!::mkdtemp(folderTemplate)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = folderTemplate;
    {
        std::string program = "bench_idle_program", config = "--config",
                    camera = simulatedCamera ? "--simulated-camera" : "--no-simulated-camera";
        std::string configFolder = folder.string();
        char* args[] = {program.data(), config.data(), configFolder.data(), camera.data(), nullptr};
        frame::ProgramSetup setup;
        setup.options = frame::CommandLine::Parse(4, args).options;
        AnsweringBoxCheckUi boxUi;
        setup.boxCheckUi = &boxUi;
        setup.messageBoxesShown = false;
        const std::unique_ptr<frame::Program> assembled = frame::AssembleProgram(std::move(setup));
        if (!assembled) {
            state.SkipWithError("the program was not assembled");
        } else {
            frame::AppContext& app = assembled->App();
            // The first activation, and with the camera its first frames.
            RunLoop(1.0);
            if (simulatedCamera && !RunLoopUntil([&] { return app.handOff.FramesHandedOver(0) >= 10; }, 60.0))
                state.SkipWithError("the simulated camera brings no frame");
            for (auto _ : state) {
                const std::uint64_t framesBefore = app.handOff.FramesHandedOver(0);
                const std::map<long, ThreadTime> before = ReadThreads();
                const auto start = std::chrono::steady_clock::now();
                RunLoop(g_liveSeconds);
                const std::map<long, ThreadTime> after = ReadThreads();
                const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                state.SetIterationTime(wall);

                std::map<std::string, double> beyond;
                double capture = 0, drawing = 0, beyondTotal = 0;
                for (const auto& [id, t] : after) {
                    const auto was = before.find(id);
                    const double used = (t.seconds - (was == before.end() ? 0.0 : was->second.seconds)) / wall;
                    const std::string group = GroupName(t.name);
                    switch (ShareOf(id, group)) {
                    case Share::kCapture: capture += used; break;
                    case Share::kDrawing: drawing += used; break;
                    case Share::kBeyond:
                        beyond[group] += used;
                        beyondTotal += used;
                        break;
                    }
                }
                state.counters["beyond_cores"] = beyondTotal;
                state.counters["capture_cores"] = capture;
                state.counters["drawing_cores"] = drawing;
                for (const auto& [group, used] : beyond) state.counters[group] = used;
                state.counters["camera_fps"] = static_cast<double>(app.handOff.FramesHandedOver(0) - framesBefore) /
                                               wall;
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void BM_IdleProgramLiveCamera(benchmark::State& state) { MeasureIdleProgram(state, true); }
BENCHMARK(BM_IdleProgramLiveCamera)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_IdleProgramNoSource(benchmark::State& state) { MeasureIdleProgram(state, false); }
BENCHMARK(BM_IdleProgramNoSource)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

/// The stretch --benchmark_min_time asks for, when shorter than 10 s.
double LiveSeconds(int argc, char** argv)
{
    const std::string flag = "--benchmark_min_time=";
    double seconds = 10.0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind(flag, 0) == 0) seconds = std::min(seconds, std::strtod(a.c_str() + flag.size(), nullptr));
    }
    return std::max(seconds, 1.0);
}

}  // namespace

int main(int argc, char** argv)
{
    g_liveSeconds = LiveSeconds(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
