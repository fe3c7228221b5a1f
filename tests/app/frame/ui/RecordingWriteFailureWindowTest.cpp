// A recording from the main window whose first camera's video can no longer
// be written (a full or removed drive): the window says so and nothing goes
// on looking as if it recorded.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QToolBar>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/frame/FrameRecordingControl.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/recorder/ChannelRecorderVideoSink.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "support/RecordingVolume.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

constexpr int kDvrToolbar = 337;
constexpr int kFramesBeforeFailure = 10;

bool WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QTest::qWait(10);
    }
    return true;
}

/// The program's writer that reports a failed write from its tenth frame
/// on, as when the drive fills up or goes away.
class DriveGoneSink : public RecorderVideoSink {
public:
    video::AviWriteStatus Open(const std::filesystem::path& path, const video::AviWriterSettings& settings,
                               std::span<const std::uint8_t> settingsBlock, std::span<const std::uint8_t> headerBlock,
                               std::uint32_t dataRecordSize) override
    {
        return inner_->Open(path, settings, settingsBlock, headerBlock, dataRecordSize);
    }
    video::AviWriteStatus WriteFrame(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> record) override
    {
        if (frames_ >= kFramesBeforeFailure) return video::AviWriteStatus::WriteError;
        const video::AviWriteStatus s = inner_->WriteFrame(frame, record);
        if (s == video::AviWriteStatus::Ok) ++frames_;
        return s;
    }
    video::AviWriteStatus Close() override { return inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    std::uint64_t MovieDataSize() const override { return inner_->MovieDataSize(); }
    std::string LastError() const override { return "write failed"; }

private:
    std::unique_ptr<RecorderVideoSink> inner_ = makeAviWriterSink();
    int frames_ = 0;
};

/// The first camera's recorder gets the failing writer, for the fixture's life.
struct FailingFirstCamera {
    FailingFirstCamera()
    {
        setRecorderSinkHookForTesting([](int channel) -> std::unique_ptr<RecorderVideoSink> {
            if (channel == 0) return std::make_unique<DriveGoneSink>();
            return nullptr;
        });
    }
    ~FailingFirstCamera() { setRecorderSinkHookForTesting({}); }
};

struct FailingRecordingWindow {
    FailingRecordingWindow() : app(Options(dir)), window((AddCameras(app), app))
    {
        window.SetMessageBoxesShown(false);
        window.Start();
        window.resize(1400, 900);
        window.ShowFrame();
        window.Activate();
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Maze";
        e->number = 0;
        EXPECT_TRUE(CreateExperimentFolder(dir.path() / "data", *e, nullptr));
        app.experiments.SetRoot(dir.path() / "data");
        app.experiments.AddExperiment(std::move(e));
        EXPECT_TRUE(app.experiments.SelectExperiment(0));
        app.experiments.SetCurrentOverlay(0);
        window.UpdateCommands();
    }
    ~FailingRecordingWindow() { window.close(); }
    static AppOptions Options(const test::TempDir& d)
    {
        AppOptions o;
        o.configFolder = d.path();
        o.simulatedTriggerBox = true;
        return o;
    }
    static void AddCameras(AppContext& app)
    {
        for (int i = 0; i < 2; ++i) app.simulatedCameras.AddCamera({std::string(kFireflyMvMono), 7400 + i, 30});
    }
    /// Log records of this test whose code is `code` (or, for the box
    /// texts, which are logged uncoded, whose text starts with `text`).
    int Count(const std::string& code, const std::string& text = {}) const
    {
        int n = 0;
        for (int i = first + 1; i <= app.log.Newest(); ++i)
            n += (code.empty() || app.log.GetRecordCode(i) == code) && app.log.GetRecordMessage(i).rfind(text, 0) == 0;
        return n;
    }
    void PressDvr(int id)
    {
        QTest::qWait(60);  // the rules read a fresh snapshot
        window.UpdateCommands();
        QToolBar* bar = window.Toolbar(kDvrToolbar);
        ASSERT_NE(bar, nullptr);
        for (QAction* a : bar->actions())
            if (a->data().toInt() == id) {
                ASSERT_TRUE(a->isVisible() && a->isEnabled()) << id;
                a->trigger();
                return;
            }
        FAIL() << "no button " << id;
    }
    bool Writing(int source) { return app.channels.Slot(source)->Engine()->Recording().IsRecorderWriting(); }

    test::TempDir dir{"brennot-write-failure-window"};
    test::RoomyRecordingVolume volume;
    FailingFirstCamera failing;
    int first = zorvui::ZorvLog::Instance()->Newest();
    AppContext app;
    MainWindow window;
};

TEST(RecordingWriteFailureWindow, AFailedWriteStopsTheRecordingTellsTheUserAndKeepsTheSession)
{
    FailingRecordingWindow w;
    ASSERT_EQ(w.window.Core().VideoConfiguration(), kVideoConfigCameras);
    w.PressDvr(32813);  // Record
    ASSERT_TRUE(WaitFor([&] { return w.Count("C141") == 2; }));

    // Camera 1's writer fails: the user reads what happened, to which
    // recording, and what to do; both cameras stop and nothing records.
    ASSERT_TRUE(WaitFor([&] { return w.Count("C153") == 1; }));
    EXPECT_EQ(w.Count("C153", "Recording \"Session1_1\" stopped since its video file could not be written"), 1);
    EXPECT_EQ(w.Count("", "C153 Recording \"Session1_1\" stopped"), 1);
    ASSERT_TRUE(WaitFor([&] { return !w.Writing(0) && !w.Writing(1) && !w.app.control.IsAnyRecordingActive(); }));
    recording::RecordingController& controller = w.window.Core().Recording().Controller();
    EXPECT_FALSE(controller.IsRecordingAll());
    EXPECT_FALSE(controller.IsArmed());

    // The frames written before stay, in closed files, with their session.
    const std::filesystem::path folder = w.dir.path() / "data" / "Maze";
    for (const char* name : {"Session1_1.AVI", "Session1_2.AVI"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_GT(std::filesystem::file_size(folder / "Session1_1.AVI"), 0u);
    ASSERT_NE(w.app.experiments.CurrentExperiment(), nullptr);
    EXPECT_EQ(w.app.experiments.CurrentExperiment()->sessions.size(), 2u);

    // Record is offered again at once; the drive still fails, and the
    // user is told again.
    w.PressDvr(32813);
    EXPECT_TRUE(WaitFor([&] { return w.Count("C141") == 4; }));
    EXPECT_TRUE(WaitFor([&] { return w.Count("C153") == 2; }));
    EXPECT_TRUE(WaitFor([&] { return !w.Writing(0) && !w.Writing(1) && !w.app.control.IsAnyRecordingActive(); }));
}

}  // namespace
}  // namespace brennot::frame
