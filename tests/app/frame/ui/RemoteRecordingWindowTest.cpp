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
#include "recording/remote/RecordingSystemSimulator.h"
#include "support/RecordingWindowRig.h"

namespace brennot::frame {
namespace {

using test::WaitFor;

/// The rig under the recording system's control. (The Arm button's rule
/// wants an experiment, though remote arming itself checks none.)
struct RemoteWindow : test::RecordingWindowRig {
    RemoteWindow() : RecordingWindowRig("brennot-remote-window", 7400, true) {}
    bool Logged(const std::string& start) const { return Count({}, start) > 0; }
    void PressArm() { PressDvr(kArm); }
    recording::RemoteRecordingControl& Remote() { return window.Core().RemoteControl()->Control(); }
    std::filesystem::path Folder() { return window.Core().Recording().DataFolder(); }
};

TEST(RemoteRecordingWindow, TheRecordingSystemStartsStopsAndNamesTheRecordingOfTwoCameras)
{
    RemoteWindow w;
    ASSERT_EQ(w.window.Core().VideoConfiguration(), kVideoConfigCameras);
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
    QTest::qWait(300);  // a few frames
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

}  // namespace
}  // namespace brennot::frame
