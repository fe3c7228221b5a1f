// Recording under the recording system's control, from the main window:
// two simulated cameras with the simulated box, real recorders, and the
// simulated recording system over the program's socket.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QToolBar>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/frame/FrameRemoteControl.h"
#include "engine/recorder/ChannelRecorder.h"
#include "recording/remote/RecordingSystemSimulator.h"
#include "support/RecordingWindowRig.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

using test::WaitFor;

/// The rig under the recording system's control. (The Arm button's rule
/// wants an experiment, though remote arming itself checks none.)
struct RemoteWindow : test::RecordingWindowRig {
    RemoteWindow() : RecordingWindowRig("brennot-remote-window", 7400, true) {}
    /// Both cameras' recordings have `frames` frames written.
    bool FramesWritten(std::uint32_t frames)
    {
        for (int i = 0; i < 2; ++i)
            if (Engine(i).Recording().Recorder()->GetVideoFramesWritten() < frames) return false;
        return true;
    }
    bool Logged(const std::string& start) const { return Count({}, start) > 0; }
    void PressArm() { PressDvr(kArm); }
    recording::RemoteRecordingControl& Remote() { return window.Core().RemoteControl()->Control(); }
    std::filesystem::path Folder() { return window.Core().Recording().DataFolder(); }
};

TEST(RemoteRecordingWindow, TheRecordingSystemStartsStopsAndNamesTheRecordingOfTwoCameras)
{
    RemoteWindow w;
    ASSERT_EQ(w.window.Core().SourceModes().VideoConfiguration(), kVideoConfigCameras);
    ASSERT_NE(w.window.Core().RemoteControl(), nullptr);
    recording::RecordingSystemSimulator sim;
    ASSERT_TRUE(sim.Connect(w.app.options.recordingLinkSocket));
    ASSERT_TRUE(WaitFor([&] { return w.Count("C511") == 1; }));

    w.PressArm();
    ASSERT_TRUE(w.Remote().IsArmed());
    EXPECT_EQ(w.Count("C135", "Armed for remote control - DVR control by Vantor Selvo system is now enabled"), 1);
    ASSERT_TRUE(w.Prepared(0) && w.Prepared(1));

    sim.SendTimeZero(4294967296ull);
    ASSERT_TRUE(WaitFor([&] { return w.Count("C185", "Recording time zero 4294967296 received") == 1; }));
    sim.SendFileName("rat12.avi");
    ASSERT_TRUE(WaitFor([&] { return w.Count("C186", "File name rat12.avi received") == 1; }));
    // The final name tells each camera's start by the recording system ...
    EXPECT_EQ(w.Count("C137", "Recording \"20"), 2);

    sim.Start();
    ASSERT_TRUE(WaitFor([&] { return w.Writing(0) && w.Writing(1); }));
    // A few frames.
    ASSERT_TRUE(WaitFor([&] { return w.FramesWritten(5); }));
    // ... and the recorders' start reports do not tell it again.
    EXPECT_EQ(w.Count("C137"), 2);
    EXPECT_EQ(w.Count("C134"), 1);

    sim.Stop();
    // (C183 is also the start-up's power-management line.)
    ASSERT_TRUE(WaitFor([&] { return w.Count("C183", "Temporary DVT file") == 2; }));
    EXPECT_EQ(w.Count("C140"), 2);
    EXPECT_EQ(w.Count("C181", "Temporary AVI file"), 2);
    for (const char* name : {"rat12_1.AVI", "rat12_1.bntk", "rat12_2.AVI", "rat12_2.bntk"})
        EXPECT_TRUE(std::filesystem::exists(w.Folder() / name)) << name;
    // The next recording is ready under new numbered names, armed still.
    ASSERT_TRUE(WaitFor([&] { return w.Prepared(0) && w.Prepared(1); }));
    EXPECT_TRUE(w.Remote().IsArmed());

    w.PressArm();  // every camera prepared: disarm
    EXPECT_FALSE(w.Remote().IsArmed());
    EXPECT_EQ(w.Count("C136", "Remote control disabled - DVR control by Vantor Selvo system is now disabled"), 1);

    sim.Start();  // not armed: discarded, with its box
    ASSERT_TRUE(WaitFor([&] { return w.Count("C127", "Remote start received and discarded") == 1; }));
    EXPECT_TRUE(w.Logged("C127 Unexpected remote start command received and discarded."));
    EXPECT_FALSE(w.Writing(0) || w.Writing(1));
}

// A name from the recording system never renames a recording onto another:
// a name the link refuses leaves nothing pending (the next recording keeps
// its numbered names), and a name whose files are there already renames
// nothing over them.
TEST(RemoteRecordingWindow, NoNameFromTheRecordingSystemRenamesAFileOntoAnother)
{
    RemoteWindow w;
    recording::RecordingSystemSimulator sim;
    ASSERT_TRUE(sim.Connect(w.app.options.recordingLinkSocket));
    ASSERT_TRUE(WaitFor([&] { return w.Count("C511") == 1; }));
    w.PressArm();
    ASSERT_TRUE(w.Remote().IsArmed());
    auto record = [&](int renamed) {
        const int before = w.Count("C140");
        sim.Start();
        EXPECT_TRUE(WaitFor([&] { return w.Writing(0) && w.Writing(1); }));
        // A few frames.
        EXPECT_TRUE(WaitFor([&] { return w.FramesWritten(5); }));
        sim.Stop();
        EXPECT_TRUE(WaitFor([&] { return w.Count("C140") == before + 2; }));
        EXPECT_TRUE(WaitFor([&] { return w.Prepared(0) && w.Prepared(1); }));
        EXPECT_EQ(w.Count("C181", "Temporary AVI file"), renamed);
    };
    sim.SendFileName("rat12.avi");
    ASSERT_TRUE(WaitFor([&] { return w.Count("C186") == 1; }));
    record(2);
    const std::filesystem::path first = w.Folder() / "rat12_1.AVI";
    ASSERT_TRUE(std::filesystem::exists(first));
    const std::string firstBytes = brennot::test::readFileText(first);

    sim.SendFileName("rat..13.avi");
    ASSERT_TRUE(WaitFor([&] { return w.Count("C515") == 1; }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(w.Remote().IsRenamePending(i));
        EXPECT_FALSE(w.window.Core().Recording().RemoteLink().renamePending[static_cast<std::size_t>(i)]);
    }
    record(2);  // kept its numbered names
    EXPECT_FALSE(std::filesystem::exists(w.Folder() / "rat..13_1.AVI"));

    sim.SendFileName("rat12.avi");  // the first recording's name again
    ASSERT_TRUE(WaitFor([&] { return w.Count("C186") == 2; }));
    record(2);
    EXPECT_EQ(w.Count("C182", "Renaming temporary AVI file"), 2);
    EXPECT_EQ(brennot::test::readFileText(first), firstBytes);
    int videos = 0;
    for (const auto& f : std::filesystem::directory_iterator(w.Folder())) videos += f.path().extension() == ".AVI";
    EXPECT_EQ(videos, 8);  // three recordings of two cameras, none lost, and the next one prepared
}

}  // namespace
}  // namespace brennot::frame
