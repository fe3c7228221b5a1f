// The overlay jobs the main frame starts after a scene edit: every session
// file of the current overlay rewritten on a worker thread with the
// progress shown, one job at a time, and a thread that cannot be started
// reported without harm.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/OverlayJobRunner.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "app/frame/PaneIds.h"
#include "experiments/StoreFixtures.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace brennot::frame {
namespace {

namespace fs = std::filesystem;

// Tests the overlay job by running a whole frame core against a recording set of ports and
// comparing the scene files on disk before and after an edit. A fixture builds an experiment with
// recorded sessions in a temporary folder; each test then swaps the function that starts the
// worker thread, adds a zone to the live arena and asks for a job. One starter holds the worker
// until the test lets it go, another throws in place of a thread. A job that did start counts as
// ended only once the test's own thread delivers the posted messages.
class Ports : public FramePorts {
public:
    std::vector<std::string> messages;
    // Percents in the order they arrive. Three sessions give 0, 33, 66, 100: 100/3 and 200/3 with
    // the fraction dropped.
    std::vector<int> progress;
    int started = 0, ended = 0, progressEnded = 0;
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    void ShowProgress(int percent) override { progress.push_back(percent); }
    void EndProgress() override { ++progressEnded; }
    void JobStarted() override { ++started; }
    void JobEnded() override { ++ended; }
    bool IsPaneOpen(int pane) const override { return pane == kPaneSessions; }
    // The comparison adds 1 for the sessions pane and 0 for another pane, so only sessions
    // refreshes are counted.
    void RefreshPane(int pane) override { sessionsRefreshed += pane == kPaneSessions; }
    int sessionsRefreshed = 0;
};

std::vector<std::uint8_t> Bytes(const fs::path& p)
{
    std::vector<std::uint8_t> b;
    ReadWholeFile(p, b, nullptr);
    return b;
}

/// A running frame whose current experiment has three sessions of source 0
/// recorded over a one-zone scene.
struct Fixture {
    Fixture() : app(Options(dir)), core(app, ports)
    {
        core.Construct();
        core.FirstActivation();
        app.channels.Slot(0)->SetSourceRole(kRoleBehavior);
        {
            ChannelEngine& e = Engine();
            // The engine itself is the lockable object. It is held for the arena edit and released
            // at the end of this block, before ArenaChanged is called.
            std::lock_guard<ChannelEngine> lock(e);
            e.Arena().CreateArena();
            e.Arena().AddArenaRectangle(320, 240, 300, 220, 0, 3);
            e.Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(0));
            e.Arena().AddZoneRectangle(0, 100, 100, 40, 40, 0, 3);
        }
        Engine().Arena().ArenaChanged();
        auto ex = test::TypicalExperiment("Maze", DatabaseVersion::Newest());
        auto master = std::make_unique<HZN_Overlay>();
        master->SetNumber(0);
        master->SetName("Master");
        ex->overlays.push_back(std::move(master));
        EXPECT_TRUE(CreateExperimentFolder(dir.path(), *ex, nullptr));
        // The name has to be read before ex is moved into the experiment list below.
        paths = std::make_unique<ExperimentPaths>(dir.path(), ex->name);
        app.experiments.SetRoot(dir.path());
        app.experiments.AddExperiment(std::move(ex));
        EXPECT_TRUE(app.experiments.SelectExperiment(0));
        app.experiments.SetCurrentOverlay(0);
        for (int n = 1; n <= 3; ++n) {
            auto s = test::TypicalSession(n, 0, n, "g");
            // The track file is put in place before the session that names it is added.
            test::WriteTrackFile(paths->folder / s->trackFile, 10);
            std::string error;
            EXPECT_TRUE(app.experiments.AddRecordedSession(*s, &error)) << error;
        }
        // Drops what the set-up posted, so a test starts with an empty queue.
        app.messages.TakeAll();
    }
    // Runs while all members still exist; they are destroyed only after this body.
    ~Fixture() { core.Teardown(); }
    static AppOptions Options(const test::TempDir& d)
    {
        AppOptions o;
        o.configFolder = d.path() / "config";
        return o;
    }
    ChannelEngine& Engine() { return *app.channels.Slot(0)->Engine(); }
    fs::path Scene(int n) const { return paths->OverlayFolder(0) / ("Session" + std::to_string(n) + ".bnsc"); }
    /// A second zone in the source's arena (what the edit does).
    void AddZone()
    {
        {
            std::lock_guard<ChannelEngine> lock(Engine());
            Engine().Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(0));
            // Index 1 is the zone added just above; the constructor's zone has index 0.
            Engine().Arena().AddZoneRectangle(1, 400, 300, 30, 30, 0, 3);
        }
        Engine().Arena().ArenaChanged();
    }
    /// Delivers the posted messages until the job's end was taken.
    bool WaitForEnd()
    {
        return test::WaitUntil(
            [&] {
                // Delivery comes before the check, so an end posted since the last poll is seen in
                // this one. After 60 seconds without it the wait gives up and returns false.
                core.DeliverMessages();
                return !core.Jobs().IsJobRunning();
            },
            std::chrono::seconds(60));
    }

    // The order of these members matters: app is built from the path of dir, and core from app and
    // ports. Destruction runs in reverse, so the folder goes after everything that uses it.
    test::TempDir dir{"brennot-jobs"};
    AppContext app;
    Ports ports;
    FrameCore core;
    std::unique_ptr<ExperimentPaths> paths;
};

TEST(FrameJobs, AZoneAddedRewritesEverySessionWithProgressAndASecondJobWaits)
{
    Fixture f;
    const auto before = Bytes(f.Scene(1));
    // The first job is held at its start, so that a second edit meets it running.
    std::mutex m;
    std::condition_variable cv;
    // Read and written only under m.
    bool go = false;
    f.core.Jobs().Runner().SetThreadStarter([&](std::function<void()> work) {
        // The work is moved into the thread's own lambda because the starter's parameter is gone
        // once the starter returns. The mutex, condition and flag are the test's locals, taken by
        // reference.
        return std::thread([&, work = std::move(work)] {
            std::unique_lock<std::mutex> lock(m);
            // The predicate also covers a worker that arrives after go was set: it passes without
            // needing a notification.
            cv.wait(lock, [&] { return go; });
            // The job itself runs without the test's mutex.
            lock.unlock();
            work();
        });
    });
    f.AddZone();
    ASSERT_TRUE(f.core.Jobs().StartOverlayJob(kAddZone));
    EXPECT_EQ(f.ports.started, 1);
    EXPECT_TRUE(f.app.experiments.IsJobRunning(StoreJob::kSceneUpdate));
    // Refused while the first worker is still held, with one message and a log record.
    EXPECT_FALSE(f.core.Jobs().StartOverlayJob(kAddZone));
    ASSERT_EQ(f.ports.messages.size(), 1u);
    EXPECT_EQ(f.app.log.GetRecordCode(f.app.log.Newest()), "C272");
    {
        // Setting the flag under the mutex keeps the change from falling between the worker's
        // check and its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(m);
        go = true;
    }
    cv.notify_all();
    ASSERT_TRUE(f.WaitForEnd());
    EXPECT_EQ(f.ports.ended, 1);
    EXPECT_EQ(f.ports.sessionsRefreshed, 1);  // the rows show the new scenes' marks
    EXPECT_FALSE(f.app.experiments.IsJobRunning(StoreJob::kSceneUpdate));
    // Progress from 0 to the whole, one step a session.
    EXPECT_EQ(f.ports.progress, (std::vector<int>{0, 33, 66, 100}));
    const auto after = Bytes(f.Scene(1));
    EXPECT_NE(after, before);
    // The three files match byte for byte, as each holds the same scene and nothing of its own
    // session.
    for (int n = 2; n <= 3; ++n) EXPECT_EQ(Bytes(f.Scene(n)), after) << n;
    // The next edit's job runs again.
    f.core.Jobs().Runner().SetThreadStarter([](std::function<void()> work) { return std::thread(std::move(work)); });
    EXPECT_TRUE(f.core.Jobs().StartOverlayJob(kSaveAllScenes));
    ASSERT_TRUE(f.WaitForEnd());
    EXPECT_FALSE(f.app.experiments.IsJobRunning(StoreJob::kSceneUpdate));
}

TEST(FrameJobs, AThreadThatCannotStartIsReportedAndChangesNothing)
{
    Fixture f;
    const auto before = Bytes(f.Scene(1));
    f.core.Jobs().Runner().SetThreadStarter([](std::function<void()>) -> std::thread {
        // The same exception type and code std::thread throws when the system cannot give it a
        // thread.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    f.AddZone();
    EXPECT_FALSE(f.core.Jobs().StartOverlayJob(kAddZone));
    EXPECT_FALSE(f.core.Jobs().IsJobRunning());
    EXPECT_FALSE(f.app.experiments.IsJobRunning(StoreJob::kSceneUpdate));
    // The end is already reported when the start call returns; no message delivery is needed here.
    EXPECT_EQ(f.ports.ended, 1);
    ASSERT_EQ(f.ports.messages.size(), 1u);
    EXPECT_EQ(f.app.log.GetRecordCode(f.app.log.Newest()), "C271");
    // The new zone is in the arena only; the scene file keeps its old bytes.
    EXPECT_EQ(Bytes(f.Scene(1)), before);
    // Kinds outside the list and a frame without an experiment run nothing.
    EXPECT_FALSE(f.core.Jobs().StartOverlayJob(11));
    f.app.experiments.SetCurrentExperiment(-1);
    EXPECT_FALSE(f.core.Jobs().StartOverlayJob(kAddZone));
    // Still the one message from the failed thread: these two refusals are silent.
    EXPECT_EQ(f.ports.messages.size(), 1u);
}

}  // namespace
}  // namespace brennot::frame
