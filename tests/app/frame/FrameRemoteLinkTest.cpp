#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/Equipment.h"
#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameRecordingControl.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "recording/remote/RecordingSystemSimulator.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace brennot::frame {
namespace {

using namespace std::chrono_literals;

class QuietPorts : public FramePorts {
public:
    std::vector<std::string> boxes;
    void ShowMessage(const std::string& t) override { boxes.push_back(t); }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
};

AppOptions LinkOptions(const test::TempDir& dir)
{
    AppOptions o;
    o.configFolder = dir.path();
    o.simulatedCamera = true;
    o.simulatedTriggerBox = true;  // a camera runs triggered by the box
    o.recordingLinkSocket = dir / "run" / "link.sock";
    return o;
}

struct LinkRig {
    LinkRig() : app(LinkOptions(dir)), core(app, ports)
    {
        core.Construct();
        core.FirstActivation();
    }
    /// Delivers the frame's messages until the log's newest line has `code`
    /// (at most 60 s); the line's text, or "" on time-out.
    std::string WaitForCode(const std::string& code)
    {
        std::string text;
        test::WaitUntil(
            [&] {
                core.DeliverMessages();
                for (int i = seen + 1; i <= app.log.Newest(); ++i) {
                    seen = i;
                    if (app.log.GetRecordCode(i) == code) {
                        text = app.log.GetRecordMessage(i);
                        return true;
                    }
                }
                return false;
            },
            60s);
        return text;
    }
    test::TempDir dir{"brennot-link"};
    AppContext app;
    QuietPorts ports;
    FrameCore core;
    int seen = 0;
};

TEST(FrameRemoteLink, TimeZeroAndAFileNameFromTheRecordingSystemAreTakenAndLogged)
{
    LinkRig rig;
    ASSERT_TRUE(rig.app.recordingLink.IsListening()) << rig.app.recordingLinkError;
    rig.seen = rig.app.log.Newest();
    recording::RecordingSystemSimulator sim;
    ASSERT_TRUE(sim.Connect(rig.app.options.recordingLinkSocket));
    ASSERT_EQ(rig.WaitForCode("C511"), "Recording system connected");
    sim.SendTimeZero(4294967296ull);
    EXPECT_EQ(rig.WaitForCode("C185"), "Recording time zero 4294967296 received from Vantor Server");
    EXPECT_EQ(rig.app.eventWords.BaseTimestamp(), 4294967296ull);
    EXPECT_EQ(rig.app.channels.Slot(0)->Engine()->Recording().TimeZero(), 4294967296ull);
    sim.SendFileName("rat12.avi");
    EXPECT_EQ(rig.WaitForCode("C186"),
              "File name rat12.avi received from Vantor Server to rename temp files at the end of recording");
    EXPECT_EQ(rig.core.Recording().RemoteLink().serverFileName, "rat12.avi");
    EXPECT_TRUE(rig.core.Recording().RemoteLink().renamePending[0]);
    sim.SendTimeZeroNotice(7);  // the notice reports the time zero in effect
    EXPECT_EQ(rig.WaitForCode("C187"), "Recording time zero 4294967296 received from Pelmar Server");
}

TEST(FrameRemoteLink, HostileNamesAreRefusedAndChangeNothing)
{
    LinkRig rig;
    recording::RecordingSystemSimulator sim;
    ASSERT_TRUE(sim.Connect(rig.app.options.recordingLinkSocket));
    ASSERT_FALSE(rig.WaitForCode("C511").empty());
    sim.SendFileName("good.avi");
    ASSERT_FALSE(rig.WaitForCode("C186").empty());
    for (const std::string& name :
         {std::string("../up.avi"), std::string("a/b.avi"), std::string("/etc/x.avi"), std::string(".."),
          std::string(""), std::string(300, 'n'), std::string("back\\slash.avi"), std::string("tab\t.avi")}) {
        SCOPED_TRACE(name);
        sim.SendFileName(name);
        EXPECT_NE(rig.WaitForCode("C515").find("refused"), std::string::npos);
        EXPECT_EQ(rig.core.Recording().RemoteLink().serverFileName, "good.avi");
        EXPECT_TRUE(rig.core.Recording().RemoteLink().renamePending[0]);  // still good.avi's
    }
}

TEST(FrameRemoteLink, ARemoteStartWhileNotArmedIsReportedByTheFirstCamera)
{
    LinkRig rig;
    recording::RecordingSystemSimulator sim;
    ASSERT_TRUE(sim.Connect(rig.app.options.recordingLinkSocket));
    ASSERT_FALSE(rig.WaitForCode("C511").empty());
    sim.Start();
    EXPECT_EQ(rig.WaitForCode("C127"), "Remote start received and discarded");
    sim.Stop();
    EXPECT_EQ(rig.WaitForCode("C128"), "Remote stop received and discarded");
    EXPECT_FALSE(rig.app.channels.Slot(0)->Engine()->Recording().IsRecorderWriting());
}

// In the basic mode the frame takes the recording system's requests from the
// recorder: a pause reaches it (and, not armed, is reported as discarded)
// like a start or a stop.
TEST(FrameRemoteLink, TheBasicModeTakesARemotePauseLikeAStartOrAStop)
{
    LinkRig rig;
    ChannelEngine& engine = *rig.app.channels.Slot(0)->Engine();
    engine.Source().SetProcessingMode(ProcessingMode::kBasic);
    recording::RecordingSystemSimulator sim;
    ASSERT_TRUE(sim.Connect(rig.app.options.recordingLinkSocket));
    ASSERT_FALSE(rig.WaitForCode("C511").empty());
    sim.Pause();
    EXPECT_EQ(rig.WaitForCode("C129"), "Remote pause received and discarded");
    sim.Start();
    EXPECT_EQ(rig.WaitForCode("C127"), "Remote start received and discarded");
    EXPECT_FALSE(engine.Recording().IsRecorderWriting());
}

// Commands the recording system sends while the equipment choice has turned
// remote control off are dropped: none of them is reported (or shown) once
// remote control is back.
TEST(FrameRemoteLink, CommandsWhileRemoteControlIsOffAreDropped)
{
    LinkRig rig;
    rig.seen = rig.app.log.Newest();
    recording::RecordingSystemSimulator sim;
    ASSERT_TRUE(sim.Connect(rig.app.options.recordingLinkSocket));
    ASSERT_FALSE(rig.WaitForCode("C511").empty());
    rig.core.SourceModes().ApplyExternalEquipment(kEquipmentChoices[4]);
    ASSERT_NE(rig.core.SourceModes().EquipmentFlags() & 2u, 0u);
    sim.Start();
    sim.Pause();
    sim.SendTimeZero(5);  // the link takes the commands before this block
    ASSERT_FALSE(rig.WaitForCode("C185").empty());
    rig.core.SourceModes().ApplyExternalEquipment(kEquipmentChoices[0]);
    const int back = rig.seen;
    // The commands go through the link and the frame's queue in order: once
    // a Stop sent now is answered, the dropped ones have had their turn.
    sim.Stop();
    EXPECT_EQ(rig.WaitForCode("C128"), "Remote stop received and discarded");
    for (int i = back + 1; i < rig.seen; ++i)
        EXPECT_TRUE(rig.app.log.GetRecordCode(i) != "C127" && rig.app.log.GetRecordCode(i) != "C129")
            << rig.app.log.GetRecordMessage(i);
    sim.Start();
    EXPECT_EQ(rig.WaitForCode("C127"), "Remote start received and discarded");
}

}  // namespace
}  // namespace brennot::frame
