/*
 * Checks the bytes of the real-time UDP packets and the work of the sender that puts them on the
 * wire. The packet tests compare built packets with datagrams put together by hand from big-endian
 * words. The sender tests feed synthetic frames into channel engines and read what reaches a
 * loopback socket. A frame goes from Feed into an engine, and the sender, which shares the
 * engines' context, joins the results of its chosen cameras by frame number and queues a packet
 * for each complete set. Started, the sender does this on its own threads; one test calls the two
 * steps itself to keep them in a fixed order.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticScene.h"
#include "recording/udp/FramePacket.h"
#include "recording/udp/RealTimeSender.h"
#include "support/LoopbackReceiver.h"
#include "support/TempDir.h"

namespace brennot::recording {
namespace {

using namespace std::chrono_literals;
using Bytes = test::Datagram;
using test::LoopbackReceiver;

// Shifting takes the bytes from the value and not from memory, so the result is the same on any
// host: 0x01020304 gives 1, 2, 3, 4.
Bytes Be32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}
// Sends the bit pattern of the float as a big-endian word: 12.5f is 0x41480000 and gives 41 48 00
// 00.
Bytes BeFloat(float f)
{
    std::uint32_t v;
    // Copying the bytes keeps the bit pattern; a cast to an integer would convert the number and
    // turn 12.5 into 12.
    std::memcpy(&v, &f, 4);
    return Be32(v);
}
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The layout comes to 11 words: the frame number, 2 coordinates and the motion value of the body,
// 4 marker coordinates, 2 events of the first camera and 1 combination.
PacketLayout TwoCameras()
{
    PacketLayout layout;
    layout.cameras = {{0, TrackingType::kBody, 1, true, 2}, {3, TrackingType::kMarkers, 2, false, 0}};
    layout.combinationCount = 1;
    return layout;
}

TEST(FramePacketTest, APacketCarriesTheLayoutInNetworkByteOrder)
{
    FrameResult body;
    body.valid = true;
    body.points = {{12.5f, 30.0f}};
    body.motionFlag = true;
    body.motionValue = 7;
    body.eventStates = {1, 0};
    FrameResult markers;
    markers.valid = true;
    markers.points = {{1.0f, 2.0f}};  // the second marker is missing: sent as 0
    const Bytes packet = BuildFramePacket(TwoCameras(), 0x01020304, {body, markers}, {true});
    // The fourth byte counts the 4-byte words after the header, the frame number included, so it
    // is 11 here.
    const Bytes want = Cat({{0x55, 0xAA, 0, 11},
                            Be32(0x01020304),
                            BeFloat(12.5f),
                            BeFloat(30.0f),
                            Be32(7),
                            BeFloat(1.0f),
                            BeFloat(2.0f),
                            BeFloat(0.0f),
                            BeFloat(0.0f),
                            Be32(1),
                            Be32(0),
                            {0, 1, 1, 0}});
    EXPECT_EQ(packet, want);
    // 4 header bytes and 11 words of 4 bytes make 48. The layout's own length must agree with what
    // is built.
    EXPECT_EQ(static_cast<int>(packet.size()), TwoCameras().ByteLength());
}

TEST(FramePacketTest, TheThreeDBlockFollowsTheCameraValuesBeforeTheEvents)
{
    PacketLayout layout;
    layout.cameras = {{0, TrackingType::kLed, 1, false, 1}};
    // Each 3D point takes three words, so the count becomes 1 + 2 + 6 + 1 = 10.
    layout.points3D = 2;
    FrameResult led;
    led.valid = true;
    led.points = {{5.0f, 6.0f}};
    led.eventStates = {1};
    // The second point's values are missing: it goes out as not reconstructed.
    const Bytes packet = BuildFramePacket(layout, 9, {led}, {}, {10.0f, 20.0f, 30.0f});
    const Bytes want = Cat({{0x55, 0xAA, 0, 10},
                            Be32(9),
                            BeFloat(5.0f),
                            BeFloat(6.0f),
                            BeFloat(10.0f),
                            BeFloat(20.0f),
                            BeFloat(30.0f),
                            BeFloat(-10000.0f),
                            BeFloat(-10000.0f),
                            BeFloat(-10000.0f),
                            Be32(1)});
    EXPECT_EQ(packet, want);
    // The size in the text is 2 points x 3 coordinates x 4 bytes = 24.
    EXPECT_NE(PacketDescription(layout).find("3D_Coords: 2 points, 24 bytes total, 4 per coordinate\n"),
              std::string::npos);
}

TEST(FramePacketTest, TheDescriptionFileIsWrittenAsTheLayoutIs)
{
    test::TempDir dir("udp");
    // The text names cameras from one, so sources 0 and 3 of the layout appear in it as Cam 1 and
    // Cam 4.
    ASSERT_TRUE(WritePacketDescription(dir / "rat_UDPHeader.txt", TwoCameras(), nullptr));
    EXPECT_EQ(test::readFileText(dir / "rat_UDPHeader.txt"),
              "UDP data header\n"
              "CMD_SEND_DATA Command 4 bytes\n"
              "Frame_N 4 bytes\n"
              "Body_Coords: 8 bytes total, 4 bytes per coordinate\n"
              "Body_MotionMeasure 4 bytes\n"
              "Marker_Coords: 2 Markers, 16 bytes total, 4 per coordinate\n"
              "Cam 1 Events: 2 events, 8 bytes total, 4 per event\n"
              "Cam 4 Events: 0 events, 0 bytes total, 4 per event\n"
              "Combination Events: 1 events, 4 bytes total, 4 per event\n");
}

// The word count travels in a single byte. Cut down to a byte, 257 would read as 1, and a receiver
// would take a long packet for a very short one.
TEST(FramePacketTest, ALayoutOfMoreThan255WordsIsRefusedNotWrapped)
{
    PacketLayout layout;
    for (int s = 0; s < 8; ++s)
        layout.cameras.push_back({s, TrackingType::kMarkers, 12, false, 8});  // 8 x (24 + 8) + 1 = 257
    std::string reason;
    EXPECT_EQ(layout.WordCount(), 257);
    EXPECT_FALSE(layout.Fits(&reason));
    EXPECT_NE(reason.find("255"), std::string::npos);
    // A layout that does not fit gives an empty packet, not a shortened one.
    EXPECT_TRUE(BuildFramePacket(layout, 1, {}, {}).empty());
    layout.cameras.back().eventCount = 6;  // 255: fits
    EXPECT_TRUE(layout.Fits(nullptr));
    // No camera results are passed, yet the count is still 255: the packet's size follows from the
    // layout and not from the results at hand.
    EXPECT_EQ(BuildFramePacket(layout, 1, {}, {})[3], 255);
}

// Holds the engines and the context they share. Members are destroyed in reverse order, so the
// engines go before the context they were built on; keep context declared first.
class RealTimeSenderTest : public ::testing::Test {
protected:
    static constexpr int kW = 64, kH = 48;
    ChannelEngine& MakeCamera(int channel)
    {
        // Each engine sits behind its own pointer, so a reference returned for the first camera
        // stays valid when the vector grows for the second.
        engines.push_back(std::make_unique<ChannelEngine>(context));
        ChannelEngine& e = *engines.back();
        EXPECT_TRUE(e.Init(channel, kW, kH));
        // The engine is itself the lock. It is taken after Init and held while the source is set
        // up.
        std::lock_guard<ChannelEngine> guard(e);
        e.Source().SetSourceKind(kInputCamera);
        e.Source().SetProcessingMode(ProcessingMode::kStandard);
        e.Source().SetSourceRole(kRoleBehavior);
        e.Source().SetCameraModel(kCameraFireflyMvMono);
        e.Source().SetCameraFrameSize(kW, kH);
        e.Source().SetFirstFramePending();
        e.Source().SetTrackingType(TrackingType::kBody);
        return e;
    }
    // Gives one engine one frame, with the counter as its frame number. The image buffer is shared
    // by all cameras of the fixture, so calls must come from one thread, one after the other.
    void Feed(ChannelEngine& e, std::uint32_t counter)
    {
        // 64 x 48 = 3072 bytes, cleared on each call so that nothing of the previous frame shows
        // through the new drawing.
        image.assign(static_cast<std::size_t>(kW) * kH, 0);
        DrawSyntheticGrayFrame(image.data(), kW, kH, kW, counter);
        std::lock_guard<ChannelEngine> guard(e);
        e.OnCameraFrame(image.data(), counter, CameraTimeStamp{}, 0);
    }
    EngineContext context;
    std::vector<std::unique_ptr<ChannelEngine>> engines;
    std::vector<std::uint8_t> image;
};

TEST_F(RealTimeSenderTest, AReceiverOnLoopbackGetsHelloAPacketPerFrameOfBothCamerasAndBye)
{
    LoopbackReceiver receiver;
    ChannelEngine& a = MakeCamera(0);
    ChannelEngine& b = MakeCamera(1);
    RealTimeSender sender(context, nullptr);
    std::string error;
    ASSERT_EQ(sender.Open("127.0.0.1", &error, receiver.Port()), SenderOpen::kConnected) << error;
    EXPECT_EQ(sender.Address(), "127.0.0.1");
    sender.SetCameras({0, 1});
    ASSERT_TRUE(sender.Start());
    // Both cameras get the same number before the next one comes, so each number completes one set
    // and 50 frames give 50 packets.
    for (std::uint32_t f = 1; f <= 50; ++f) {
        Feed(a, f);
        Feed(b, f);
    }
    // One hello and 50 packets are awaited before Stop, so that stopping cannot cut the queue
    // short.
    std::vector<Bytes> got = receiver.Receive(51);
    sender.Stop();
    sender.Close();
    const std::vector<Bytes> bye = receiver.Receive(1);
    // Guards the indexing below, which reads got[0] to got[50].
    ASSERT_EQ(got.size(), 51u);
    EXPECT_EQ(got[0], (Bytes{0x55, 0xAA, 2, 0}));
    for (std::uint32_t f = 1; f <= 50; ++f) {
        const Bytes& p = got[f];
        // Two body cameras with the motion measure and no events: the frame
        // number and 2 x (x, y, motion).
        ASSERT_EQ(p.size(), 4u + 4u * 7u) << f;
        EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), (Bytes{0x55, 0xAA, 0, 7}));
        EXPECT_EQ(Bytes(p.begin() + 4, p.begin() + 8), Be32(f));
    }
    ASSERT_EQ(bye.size(), 1u);
    // The goodbye is read after both Stop and Close, so the test does not depend on which of the
    // two sends it.
    EXPECT_EQ(bye[0], (Bytes{0x55, 0xAA, 3, 0}));
    // Each thread woke for the frames and packets it had, not more (two
    // spare for a time-out and the stop).
    EXPECT_LE(sender.SynDataWakeups(), 50u + 2u);
    // These are upper bounds: a thread that handles several frames in one wake passes too.
    EXPECT_LE(sender.SenderWakeups(), 50u + 2u);
}

// With nowhere to send or no camera in use, neither thread has work: the
// frames the cameras bring wake neither, and over a stretch without work
// each wakes a few times at most (a time-out), never thousands of times.
TEST_F(RealTimeSenderTest, WithNothingToSendNeitherThreadWakesForFramesOrSpins)
{
    struct Case {
        const char* what;
        bool open;
        std::vector<int> cameras;
        bool closeAfterwards;
    };
    const Case cases[] = {
        {"no destination, no camera (the program's start)", false, {}, false},
        {"no destination, a camera in use", false, {0}, false},
        {"a destination, no camera (the file configuration)", true, {}, false},
        {"a destination closed after use", true, {0}, true},
    };
    ChannelEngine& camera = MakeCamera(0);
    // The camera lives through all cases, so the numbers run on from 1 to 80 and no case repeats a
    // frame number of an earlier one.
    std::uint32_t frame = 0;
    for (const Case& c : cases) {
        LoopbackReceiver receiver;
        // A new sender for each case starts its wake counters afresh, which the limits below rely
        // on.
        RealTimeSender sender(context, nullptr);
        if (c.open) {
            ASSERT_EQ(sender.Open("127.0.0.1", nullptr, receiver.Port()), SenderOpen::kConnected);
        }
        sender.SetCameras(c.cameras);
        // Closing before Start means the threads begin with a camera chosen but no destination
        // left.
        if (c.closeAfterwards) sender.Close();
        ASSERT_TRUE(sender.Start());
        for (int i = 0; i < 20; ++i) Feed(camera, ++frame);
        // Wakes that must not come: the stretch is what is tested.
        std::this_thread::sleep_for(200ms);
        EXPECT_LE(sender.SynDataWakeups(), 2u) << c.what;
        EXPECT_LE(sender.SenderWakeups(), 2u) << c.what;
        EXPECT_EQ(sender.PacketsQueued(), 0u) << c.what;
        sender.Stop();
    }
}

TEST_F(RealTimeSenderTest, ACameraThatMissedAFrameDoesNotHoldTheOthersUp)
{
    LoopbackReceiver receiver;
    ChannelEngine& a = MakeCamera(0);
    ChannelEngine& b = MakeCamera(1);
    RealTimeSender sender(context, nullptr);
    ASSERT_EQ(sender.Open("127.0.0.1", nullptr, receiver.Port()), SenderOpen::kConnected);
    // Start is not called here. The test runs the combining and the sending itself, so the result
    // does not depend on thread timing.
    sender.SetCameras({0, 1});
    for (std::uint32_t f : {1u, 2u, 3u}) Feed(a, f);
    for (std::uint32_t f : {2u, 3u}) Feed(b, f);  // frame 1 never came
    // Frame 1 exists for the first camera alone and gives no packet; frames 2 and 3 are complete
    // and give one each.
    EXPECT_EQ(sender.CombineResults(), 2);
    EXPECT_EQ(sender.SendQueued(), 2);
    const std::vector<Bytes> got = receiver.Receive(3);  // hello and the packets of frames 2 and 3
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(Bytes(got[1].begin() + 4, got[1].begin() + 8), Be32(2));
    EXPECT_EQ(Bytes(got[2].begin() + 4, got[2].begin() + 8), Be32(3));
}

// The live reconstruction solves every synchronised frame, also with no
// destination while it records its 3D data file, and its points go into
// the packets sent.
TEST_F(RealTimeSenderTest, TheLiveReconstructionSolvesEachSynchronisedFrame)
{
    struct Fake : LiveReconstruction {
        bool WantsFrames() const override { return true; }
        std::vector<float> SolveFrame(const std::vector<int>& sources, const std::vector<FrameResult>& results) override
        {
            EXPECT_EQ(sources.size(), results.size());
            {
                // The inner block ends the lock before the notification, so the woken test thread
                // does not at once wait for the mutex again.
                std::lock_guard<std::mutex> l(mutex);
                frames.push_back(results.front().frameNumber);
            }
            solved.notify_all();
            // Three values are one point, which is why the layout is expected to report points3D
            // as 1 further down.
            return {1.0f, 2.0f, 3.0f};
        }
        std::mutex mutex;  // a leaf
        std::condition_variable solved;
        std::vector<std::int32_t> frames;
    } fake;
    ChannelEngine& a = MakeCamera(0);
    ChannelEngine& b = MakeCamera(1);
    RealTimeSender sender(context, nullptr);
    sender.SetCameras({0, 1});
    sender.SetLiveReconstruction(&fake);
    ASSERT_TRUE(sender.Start());
    for (std::uint32_t f = 1; f <= 5; ++f) {
        Feed(a, f);
        Feed(b, f);
    }
    {
        std::unique_lock<std::mutex> l(fake.mutex);
        // The predicate covers frames solved before the wait began. After a time-out the test goes
        // on, and the comparison of the frame list reports the failure.
        fake.solved.wait_for(l, 10s, [&] { return fake.frames.size() >= 5; });
    }
    sender.Stop();
    // The list is read without its mutex, which relies on Stop having ended the calls to
    // SolveFrame.
    EXPECT_EQ(fake.frames, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(sender.PacketsQueued(), 0u);  // nowhere to send
    EXPECT_EQ(sender.Layout().points3D, 1);
    // The sender was given a plain pointer to a local object, so it is taken back before the test
    // ends.
    sender.SetLiveReconstruction(nullptr);
}

TEST(RealTimeSenderOpenTest, AHostThatDoesNotResolveIsSaid)
{
    EngineContext context;
    RealTimeSender sender(context, nullptr);
    std::string error;
    // Names under .invalid are reserved and do not resolve, so the test needs no real host.
    EXPECT_EQ(sender.Open("no-such-host.invalid", &error), SenderOpen::kNoHost);
    EXPECT_NE(error.find("no-such-host.invalid"), std::string::npos);
    EXPECT_FALSE(sender.IsOpen());
    EXPECT_EQ(sender.Address(), "0.0.0.0");
}

}  // namespace
}  // namespace brennot::recording
