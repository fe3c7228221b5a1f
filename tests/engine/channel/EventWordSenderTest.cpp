/*
 * Checks the two senders that stamp event words and the ring that hands frame results from a
 * writer to a reader. EventWordSender gathers words into timed entries and sends them on a flush
 * or at the end of a frame; SingleWordSender sends at once, using its own running counter as the
 * stamp. Both deliver to a recording client, replaced here by a fake that keeps what it receives,
 * or to a callback. The ring tests cover reading order, overrun and the reduced slots of tracking
 * type kNone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/channel/outputs/EventWordSender.h"
#include "engine/channel/outputs/FrameResultRing.h"
#include "engine/channel/recording/RecordingClient.h"

namespace brennot {
namespace {

struct SentWord {
    std::uint16_t word;
    std::uint64_t ticks;
    bool operator==(const SentWord&) const = default;
};

class RecordingClientFake final : public RecordingClient {
public:
    bool SendTimestampedUserEventWord(std::uint16_t word, std::uint32_t low, std::uint8_t high) override
    {
        // The client takes a stamp as 32 low bits and 8 high bits. Joining them again lets the
        // tests compare whole ticks and notice a carry that was lost.
        words.push_back({word, (static_cast<std::uint64_t>(high) << 32) | low});
        return true;
    }
    void Close() override { closed = true; }
    std::vector<SentWord> words;
    bool closed = false;
};

TEST(EventWordSenderTest, WordsOfOneEntryGoOutAtTThenTPlusOneWithTheCarryIntoTheHighBits)
{
    struct Case {
        std::uint64_t base;
        double time;
        std::uint64_t first;
    };
    // Ticks run at 40000 per second, so 0.5 s on a base of 5 gives 5 + 20000 = 20005. The middle
    // case puts the first word on the last 32-bit value, which forces a carry for the second.
    const Case cases[] = {{1000, 0.0, 1000}, {0xFFFFFFFFull, 0.0, 0xFFFFFFFFull}, {5, 0.5, 20005}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        RecordingClientFake client;
        EventWordSender sender;
        sender.SetClient(&client);
        sender.SetBaseTimestamp(c.base);
        sender.SetTime(c.time);
        sender.AddWord(0xA);
        sender.AddWord(0xB);
        sender.NextEntry();
        sender.Flush();
        const std::vector<SentWord> want = {{0xA, c.first}, {0xB, c.first + 1}};
        EXPECT_EQ(client.words, want);
        EXPECT_EQ(sender.QueuedEntries(), 0);
    }
    // The carry: 0xFFFFFFFF then low 0, high 1.
    RecordingClientFake client;
    EventWordSender sender;
    sender.SetClient(&client);
    sender.SetBaseTimestamp(0xFFFFFFFFull);
    // SendWord takes its offset in ticks. Two words with the same offset share an entry, so the
    // second goes out one tick later, at 0x100000000.
    sender.SendWord(1, 0);
    sender.SendWord(2, 0);
    sender.EndOfFrame();
    ASSERT_EQ(client.words.size(), 2u);
    EXPECT_EQ(client.words[1].ticks, 0x100000000ull);
}

TEST(EventWordSenderTest, TheCallbackModeGetsSignedStampsAndTheStartFlags)
{
    std::vector<SentWord> got;
    EventWordSender sender;
    // The callback receives one word per call. A failed ASSERT leaves the lambda but not the test;
    // the word is then absent from the list and the comparison below fails too.
    sender.SetCallback([&](const std::uint16_t* w, const std::int64_t* t, int n) {
        ASSERT_EQ(n, 1);
        got.push_back({*w, static_cast<std::uint64_t>(*t)});
    });
    sender.Restart();
    EXPECT_TRUE(sender.StartFlagsSet());
    sender.SetBaseTimestamp(7);
    // With base 7 the first two words share offset 40000 and get 40007 and 40008. The third opens
    // a new entry, so its stamp is 80007 with no extra tick.
    sender.SendWord(0x4001, 40000);  // one second in
    sender.SendWord(0x4402, 40000);
    sender.SendWord(0x5003, 80000);  // another time: another entry
    sender.EndOfFrame();
    const std::vector<SentWord> want = {{0x4001, 40007}, {0x4402, 40008}, {0x5003, 80007}};
    EXPECT_EQ(got, want);
    // 0.25 s is 10000 ticks, plus the base of 7. LastTimestamp then reports this value although
    // higher stamps were already sent.
    EXPECT_EQ(sender.Timestamp(0.25), 10007u);
    EXPECT_EQ(sender.LastTimestamp(), 10007u);
}

TEST(EventWordSenderTest, AFullQueueIsSentRatherThanOverwritten)
{
    RecordingClientFake client;
    EventWordSender sender;
    sender.SetClient(&client);
    // Five entries more than the queue holds force one flush from within the sender; the rest wait
    // for the explicit Flush. Entry i is stamped with tick i, so a lost, repeated or reordered
    // word shows up at its index.
    const int entries = EventWordSender::kEntryCount + 5;
    for (int i = 0; i < entries; ++i) {
        sender.SetTime(i / 40000.0);
        sender.AddWord(static_cast<std::uint16_t>(i));
        sender.NextEntry();
    }
    EXPECT_EQ(sender.FullQueueFlushes(), 1u);
    sender.Flush();
    ASSERT_EQ(client.words.size(), static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        EXPECT_EQ(client.words[static_cast<std::size_t>(i)].word, i);
        EXPECT_EQ(client.words[static_cast<std::size_t>(i)].ticks, static_cast<std::uint64_t>(i));
    }
    // Nine words in one entry: the ninth is counted, not sent.
    for (int i = 0; i < 9; ++i) sender.AddWord(1);
    // NextEntry was not called, so Flush must also send the entry still being filled. An entry
    // holds eight words, hence entries + 8 in total.
    sender.Flush();
    EXPECT_EQ(sender.WordsDropped(), 1u);
    EXPECT_EQ(client.words.size(), static_cast<std::size_t>(entries + 8));
}

TEST(EventWordSenderTest, WithoutAClientNothingIsSentAndResetForgetsTheQueue)
{
    EventWordSender sender;
    EXPECT_EQ(sender.Mode(), EventWordMode::kNone);
    sender.SendWord(1, 0);
    sender.EndOfFrame();
    EXPECT_EQ(sender.WordsSent(), 0u);

    RecordingClientFake client;
    sender.SetClient(&client);
    // This word is queued for a client that could take it, so an empty list after the Flush shows
    // that Reset discarded it.
    sender.SendWord(1, 0);
    sender.Reset();
    sender.Flush();
    EXPECT_TRUE(client.words.empty());
}

TEST(SingleWordSenderTest, EachWordTakesTheCounterWhichThenRisesWithItsCarry)
{
    RecordingClientFake client;
    SingleWordSender single;
    single.SetCounter(0xFFFFFFFFull);
    single.Send(3);  // mode -1: nothing, the counter stays
    EXPECT_EQ(single.Counter(), 0xFFFFFFFFull);
    single.SetClient(&client);
    single.Send(4);
    single.Send(5);
    const std::vector<SentWord> want = {{4, 0xFFFFFFFFull}, {5, 0x100000000ull}};
    EXPECT_EQ(client.words, want);
    std::int64_t stamp = -1;
    // Switching from client to callback leaves the counter alone: the two words sent before took
    // 0xFFFFFFFF and 0x100000000, so this one gets 0x100000001.
    single.SetCallback([&](const std::uint16_t*, const std::int64_t* t, int) { stamp = *t; });
    single.Send(6);
    EXPECT_EQ(stamp, 0x100000001ll);
    EXPECT_EQ(single.Counter(), 0x100000002ull);
}

TEST(FrameResultRingTest, SlotsAreReadOldestFirstAndAdvanceStopsAtTheWriter)
{
    FrameResultRing ring;
    ring.Reset(TrackingType::kLed, 3, 1);
    ring.Advance();  // nothing unread: nothing changes
    EXPECT_EQ(ring.ReadIndex(), 0);
    EXPECT_EQ(ring.ReadCount(), 0);
    EXPECT_FALSE(ring.HasUnread());
    for (int f = 1; f <= 3; ++f) {
        FrameResult r;
        r.frameNumber = f;
        r.trackingType = TrackingType::kLed;
        r.valid = true;
        r.points = {{1.0f * f, 2.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}};
        ring.Write(r);
    }
    FrameResult out;
    for (int f = 1; f <= 3; ++f) {
        // PeekUnread copies the oldest unread slot without consuming it; the reader moves on only
        // through Advance.
        ASSERT_TRUE(ring.PeekUnread(&out));
        EXPECT_EQ(out.frameNumber, f);
        EXPECT_EQ(out.points[0].x, 1.0f * f);
        ring.Advance();
    }
    EXPECT_FALSE(ring.PeekUnread(&out));
    ring.Advance();
    EXPECT_EQ(ring.ReadCount(), 3);
}

TEST(FrameResultRingTest, AWriterAFullRingAheadDropsTheOldestUnreadSlot)
{
    FrameResultRing ring;
    ring.Reset(TrackingType::kBody, 1, 0);
    // Frames 0 to 4 are overwritten, which gives five overruns and leaves frame 5 as the oldest. A
    // whole ring of kSlotCount slots stays readable, so a full ring must not be mistaken for an
    // empty one.
    for (int f = 0; f < FrameResultRing::kSlotCount + 5; ++f) {
        FrameResult r;
        r.frameNumber = f;
        ring.Write(r);
    }
    EXPECT_EQ(ring.Overruns(), 5u);
    FrameResult out;
    ASSERT_TRUE(ring.PeekUnread(&out));
    EXPECT_EQ(out.frameNumber, 5);
    int unread = 0;
    while (ring.HasUnread()) {
        ring.Advance();
        ++unread;
    }
    EXPECT_EQ(unread, FrameResultRing::kSlotCount);
}

TEST(FrameResultRingTest, TypeZeroSlotsCarryOnlyTheFrameNumber)
{
    FrameResultRing ring;
    ring.Reset(TrackingType::kNone, 1, 2);
    FrameResult r;
    r.frameNumber = 9;
    // Set to true and given a point on purpose: the slot must come back with neither, whatever the
    // writer passed.
    r.valid = true;
    r.points = {{1.0f, 1.0f}};
    ring.Write(r);
    FrameResult out;
    ASSERT_TRUE(ring.PeekUnread(&out));
    EXPECT_EQ(out.frameNumber, 9);
    EXPECT_FALSE(out.valid);
    EXPECT_TRUE(out.points.empty());
}

}  // namespace
}  // namespace brennot
