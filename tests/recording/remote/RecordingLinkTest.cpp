/*
 * Runs a RecordingServerChannel on a real local socket against RecordingSystemSimulator, which
 * plays the peer inside the test or, in the last test, as a process of its own. What the peer
 * sends takes two paths: commands go to the handler set on the channel, while names and time zeros
 * are queued as blocks for TakeBlocks and wake the frame through its message queue. Event words
 * travel the other way with 64-bit stamps. Delivery is asynchronous, so the tests wait for a
 * result with a time limit before they check it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/channel/outputs/EventWordSender.h"
#include "platform/Processes.h"
#include "platform/PostedMessages.h"
#include "recording/remote/RecordingLink.h"
#include "recording/remote/RecordingServerChannel.h"
#include "recording/remote/RecordingSystemSimulator.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace brennot::recording {
namespace {

using namespace std::chrono_literals;

// Waits (at most 60 s) for `done`, polling.
template <typename F>
bool WaitFor(F done)
{
    return brennot::test::WaitUntil(done, 60s);
}

class RecordingLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a
        // channel that did not open.
        std::string error;
        ASSERT_TRUE(channel.Open(dir / "link.sock", &error)) << error;
    }

    bool ConnectPeer(RecordingSystemSimulator& sim)
    {
        // Both sides are waited for. The simulator's Connect can succeed before the channel has
        // decided on the peer, and even for a peer it then refuses.
        return sim.Connect(channel.SocketPath()) && WaitFor([&] { return channel.IsPeerConnected(); });
    }

    std::vector<ServerBlock> WaitForBlocks(std::size_t n)
    {
        // TakeBlocks hands over what has arrived since the last call, so the blocks are gathered
        // over several polls. On a timeout fewer than n come back; callers assert the size before
        // they index.
        std::vector<ServerBlock> got;
        WaitFor([&] {
            for (ServerBlock& b : channel.TakeBlocks()) got.push_back(std::move(b));
            return got.size() >= n;
        });
        return got;
    }

    // The order matters: the channel holds a pointer to the frame queue and has its socket in this
    // folder, so it is declared last and destroyed first.
    test::TempDir dir{"reclink"};
    platform::MessageQueue frame;
    RecordingServerChannel channel{&frame};
};

TEST_F(RecordingLinkTest, BlocksNoticesAndCommandsOfTheRecordingSystemReachTheFrameAndTheEngines)
{
    std::vector<RemoteCommand> commands;
    std::mutex m;
    // The lock lets the handler append from another thread while the wait further down reads the
    // vector.
    channel.SetCommandHandler([&](RemoteCommand c) {
        std::lock_guard g(m);
        commands.push_back(c);
    });
    RecordingSystemSimulator sim;
    ASSERT_TRUE(ConnectPeer(sim));
    // 4294967296 is 2^32, the first value that does not fit 32 bits; with its upper half lost it
    // would arrive as 0.
    EXPECT_TRUE(sim.SendTimeZero(4294967296ull));
    EXPECT_TRUE(sim.SendFileName("rat12.avi"));
    EXPECT_TRUE(sim.SendFileNameNotice("rat13.avi"));
    EXPECT_TRUE(sim.SendTimeZeroNotice(0xFF00000001ull));
    EXPECT_TRUE(sim.Start());
    EXPECT_TRUE(sim.Pause());
    EXPECT_TRUE(sim.Stop());

    const std::vector<ServerBlock> blocks = WaitForBlocks(4);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].kind, ServerBlock::Kind::kTimeZero);
    EXPECT_EQ(blocks[0].timeZero, 4294967296ull);
    EXPECT_EQ(blocks[1].kind, ServerBlock::Kind::kFileName);
    EXPECT_EQ(blocks[1].name, "rat12.avi");
    EXPECT_EQ(blocks[2].kind, ServerBlock::Kind::kFileNameNotice);
    EXPECT_EQ(blocks[2].name, "rat13.avi");
    EXPECT_EQ(blocks[3].kind, ServerBlock::Kind::kTimeZeroNotice);
    EXPECT_EQ(blocks[3].timeZero, 0xFF00000001ull);
    // Commands do not come through the block queue, so four received blocks say nothing about them
    // and they need a wait of their own.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard g(m);
        return commands.size() == 3;
    }));
    EXPECT_EQ(commands,
              (std::vector<RemoteCommand>{RemoteCommand::kStart, RemoteCommand::kPause, RemoteCommand::kStop}));
    // The frame was woken by the copied-data message and the two notices.
    std::vector<std::uint32_t> ids;
    for (const auto& p : frame.TakeAll()) ids.push_back(p.message);
    // Only the presence of each wake-up message is checked; how many there are and in which order
    // is left open.
    EXPECT_NE(std::find(ids.begin(), ids.end(), link_message::kBlocks), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), link_message::kFileNameNotice), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), link_message::kTimeZeroNotice), ids.end());
}

TEST_F(RecordingLinkTest, EventWordsReachTheRecordingSystemWithTheirStampsAndCarry)
{
    RecordingSystemSimulator sim;
    ASSERT_TRUE(ConnectPeer(sim));
    EventWordSender sender;
    sender.SetClient(&channel);
    // The base is the last 32-bit value, so the next stamp has to carry into the upper half. The
    // second word has the same offset 0 as the first but is expected one higher, at 0x100000000:
    // equal stamps are moved apart. The third is again base plus its own offset, not shifted by
    // that step.
    sender.SetBaseTimestamp(0xFFFFFFFFull);
    sender.SendWord(0xA, 0);
    sender.SendWord(0xB, 0);
    sender.SendWord(0xC, 40000);
    sender.EndOfFrame();
    ASSERT_TRUE(sim.WaitForWords(3, 60s));
    const std::vector<ReceivedWord> want = {{0xA, 0xFFFFFFFFull}, {0xB, 0x100000000ull}, {0xC, 0xFFFFFFFFull + 40000}};
    EXPECT_EQ(sim.Words(), want);

    channel.Close();  // the program's end closes the client
    ASSERT_TRUE(sim.WaitForDisconnect(60s));
    EXPECT_FALSE(channel.SendTimestampedUserEventWord(1, 2, 3));
}

TEST_F(RecordingLinkTest, APeerOfAnotherUserIsRefusedAndNothingItSendsArrives)
{
    // Stands in for the lookup of the peer's user id, so that a connection from the same account
    // counts as another user's.
    channel.SetPeerUidSourceForTesting([](int) { return std::optional<uid_t>(geteuid() + 1); });
    RecordingSystemSimulator sim;
    ASSERT_TRUE(sim.Connect(channel.SocketPath()));
    // The result is not checked, because the refusal may end the connection before or after this
    // send.
    sim.SendFileName("../../etc/passwd");
    ASSERT_TRUE(sim.WaitForDisconnect(60s));
    EXPECT_EQ(channel.PeersRefused(), 1u);
    EXPECT_FALSE(channel.IsPeerConnected());
    std::vector<LinkNote> notes;
    ASSERT_TRUE(WaitFor([&] {
        for (LinkNote& n : channel.TakeNotes()) notes.push_back(std::move(n));
        return !notes.empty();
    }));
    EXPECT_EQ(notes[0].code, linklog::kPeerRefused);
    EXPECT_TRUE(channel.TakeBlocks().empty());

    // This user's peer is taken.
    channel.SetPeerUidSourceForTesting({});
    // The empty function set above brings the real lookup back. The refusal must not have stopped
    // the channel from taking further peers.
    RecordingSystemSimulator own;
    EXPECT_TRUE(ConnectPeer(own));
}

TEST_F(RecordingLinkTest, AMessageOfAnUnknownKindOrSizeEndsTheConnection)
{
    for (const std::vector<std::uint8_t>& bad :
         {std::vector<std::uint8_t>{'?'}, std::vector<std::uint8_t>{'=', 1, 2}, std::vector<std::uint8_t>{'W', 1}}) {
        RecordingSystemSimulator sim;
        ASSERT_TRUE(ConnectPeer(sim));
        EXPECT_TRUE(sim.SendRaw(bad));
        EXPECT_TRUE(sim.WaitForDisconnect(60s));
        // Without this wait the next round's ConnectPeer could still see the old peer as connected
        // and return too early.
        EXPECT_TRUE(WaitFor([&] { return !channel.IsPeerConnected(); }));
    }
    EXPECT_TRUE(channel.TakeBlocks().empty());
}

TEST(RecordingLinkBlocksTest, BlocksAreReadWithinTheirSize)
{
    // A name that fills the block has no terminating zero, so reading has to end at the block
    // size.
    std::vector<std::uint8_t> full(link::kNameBlockSize, 'x');
    EXPECT_EQ(link::NameFromBlock(full.data(), full.size()), std::string(link::kNameBlockSize, 'x'));
    // The lowest byte comes first: the 1 at index 4 counts 1 x 2^32 = 4294967296. Four bytes are
    // too few for a time zero and give no value.
    const std::uint8_t zero[32] = {0, 0, 0, 0, 1};
    EXPECT_EQ(link::TimeZeroFromBlock(zero, sizeof(zero)), 4294967296ull);
    EXPECT_EQ(link::TimeZeroFromBlock(zero, 4), std::nullopt);
    const auto block = link::TimeZeroBlock(0x12345678ABull);
    EXPECT_EQ(link::TimeZeroFromBlock(block.data(), block.size()), 0x12345678ABull);
}

TEST(RecordingLinkBlocksTest, TheSocketGoesIntoAFolderOfThisUserOnly)
{
    test::TempDir dir("reclink");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);  // anybody may write
    platform::MessageQueue frame;
    RecordingServerChannel channel(&frame);
    std::string error;
    EXPECT_FALSE(channel.Open(dir / "link.sock", &error));
    const std::filesystem::path own = dir / "own";
    // The folder "own" is not there yet. Open creates it, with rights for its owner alone.
    ASSERT_TRUE(channel.Open(own / "link.sock", &error)) << error;
    EXPECT_EQ(std::filesystem::status(own).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    channel.Stop();
    EXPECT_FALSE(std::filesystem::exists(own / "link.sock"));
}

}  // namespace
}  // namespace brennot::recording

namespace brennot::recording {
namespace {

// The tool beside the program's build: the test output folder is
// <build>/test-output/remote.
std::filesystem::path ToolPath()
{
    // Two steps up lead from <build>/test-output/remote to <build>. A slash at the end of the
    // macro's value would use up one of them.
    return std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR).parent_path().parent_path() / "src" / "ZorvControl.exe";
}

TEST_F(RecordingLinkTest, TheSimulatorRunsAsTheRecordingSystemsOwnProcess)
{
    ASSERT_TRUE(std::filesystem::exists(ToolPath())) << ToolPath();
    std::atomic<int> starts{0};
    channel.SetCommandHandler([&](RemoteCommand c) {
        if (c == RemoteCommand::kStart) starts.fetch_add(1);
    });
    const std::string command = ToolPath().string() + " --socket " + channel.SocketPath().string() +
                                " time-zero 5 start words 2";
    FILE* tool = ::popen(command.c_str(), "r");
    ASSERT_NE(tool, nullptr);
    // The tool is still running here, since it waits for two words that are sent only below; that
    // is why the process check can find it.
    ASSERT_TRUE(WaitFor([&] { return starts.load() == 1; }));
    EXPECT_TRUE(platform::IsProcessRunning("ZorvControl.exe"));
    const std::vector<ServerBlock> blocks = WaitForBlocks(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].timeZero, 5u);
    // The stamp is passed as its lower and upper 32 bits: (0xFFFFFFFF, 0) is 4294967295 and (0, 1)
    // is 4294967296, as the tool prints them.
    EXPECT_TRUE(channel.SendTimestampedUserEventWord(0x4001, 0xFFFFFFFFu, 0));
    EXPECT_TRUE(channel.SendTimestampedUserEventWord(0x4402, 0, 1));
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof(buf), tool)) out += buf;
    // The read loop ends when the tool closes its output; pclose then waits for its exit and
    // returns its status.
    EXPECT_EQ(::pclose(tool), 0);
    EXPECT_EQ(out, "4001 4294967295\n4402 4294967296\n");
}

}  // namespace
}  // namespace brennot::recording
