/*
 * Checks how a dynamic-values layout is built, written, decoded and used to store and load one
 * frame's record. A header block is a run of id and count pairs, and a record holds the matching
 * items back to back. Writers add items, call MakeBuffers4DynValues, set values and then copy the
 * record out. Readers take the layout from DecodeDynHeader, make the buffers in the same way and
 * load a record, so both sides must arrive at the same offsets. The later tests feed in wrong,
 * repeated, cut or oversized headers and pin what is kept and what is reported.
 */
#include "engine/video/DynValuesHeader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/BinaryIO.h"

using brennot::DynValuesHeader;
namespace dynid = brennot::dynid;

namespace {

// Builds the expected header bytes by hand, independently of WriteHeader, and also the broken
// headers given to the decoder. A pair takes two 32-bit values, so three pairs give 24 bytes.
std::vector<std::uint8_t> entries(std::initializer_list<std::pair<int, int>> list)
{
    brennot::platform::ByteWriter w;
    for (auto [id, n] : list) {
        w.I32(id);
        w.I32(n);
    }
    return w.Take();
}

// Whole-body tracking with motion measure, two kind-0 events and one angle event.
DynValuesHeader bodyLayout()
{
    DynValuesHeader h;
    h.AddTime();
    h.AddFrameNumber();
    h.AddPoints(1);
    h.AddMotionMeasure();
    h.AddEvent2header(dynid::kEventZone);
    h.AddEvent2header(dynid::kEventZone);
    h.AddEvent2header(dynid::kEventAngle);
    // The buffers are made after the last Add call, because the record size and the item offsets
    // depend on the complete set of items.
    h.MakeBuffers4DynValues();
    return h;
}

}  // namespace

TEST(DynValuesHeader, BodyLayoutHeaderAndRecordSize)
{
    DynValuesHeader h = bodyLayout();
    // 16 for the time, 8 for the frame number, 12 for the point, 8 for the motion measure, 12 for
    // each of the two 2004 events and 16 for the 2006 event make 84. The header has seven entries
    // of 8 bytes, which is 56.
    EXPECT_EQ(h.FrameRecordSize(), 84u);
    EXPECT_EQ(h.HeaderSize(), 56u);
    // The two 2004 events stay separate entries with a count of 1; they are not merged into one
    // entry with a count of 2.
    EXPECT_EQ(h.WriteHeader(), entries({{2000, 1}, {2001, 1}, {2002, 1}, {3000, 1}, {2004, 1}, {2004, 1}, {2006, 1}}));
    EXPECT_TRUE(h.Errors().empty());
}

TEST(DynValuesHeader, NoPointsWritesNoPointEntry)
{
    DynValuesHeader h;
    h.AddTime();
    h.AddFrameNumber();
    // A count of zero must leave out the 2002 entry altogether, and the record then goes straight
    // from the frame number to the event.
    h.AddPoints(0);
    h.AddEvent2header(dynid::kInputEvent);
    h.MakeBuffers4DynValues();
    EXPECT_EQ(h.WriteHeader(), entries({{2000, 1}, {2001, 1}, {2011, 1}}));
    EXPECT_EQ(h.FrameRecordSize(), 16u + 8u + 8u);
}

TEST(DynValuesHeader, ItemSizesByIdTable)
{
    struct Case {
        int id;
        std::size_t size;
    };
    // The sizes include the 4-byte id in front of the item, so a point is 4 + 4 + 4 = 12. The last
    // two cases lie just outside the 2000 to 2011 ids and give 0, which marks an id without a
    // size.
    for (Case c : {Case{2000, 16}, Case{2001, 8}, Case{2002, 12}, Case{2003, 16}, Case{2004, 12}, Case{2005, 16},
                   Case{2006, 16}, Case{2007, 12}, Case{2008, 12}, Case{2009, 12}, Case{2010, 12}, Case{2011, 8},
                   Case{3000, 8}, Case{3001, 8}, Case{1999, 0}, Case{2012, 0}}) {
        EXPECT_EQ(DynValuesHeader::ItemSize(c.id), c.size) << c.id;
    }
}

TEST(DynValuesHeader, RecordBytesAtTheirOffsets)
{
    DynValuesHeader h = bodyLayout();
    h.SetTime(12.5);
    h.SetFrameNumber(77);
    h.SetPoint(10.0f, 470.0f, 0);
    // Wider than 16 bits on purpose: the record must hold the whole value, although
    // GetMotionMeasure returns only its low half.
    h.SetMotionMeasure(0x12345);
    h.SetEvent2004(0, true, 3.0f);
    h.SetEvent2004(1, false, 9.0f);
    // The angle is passed in radians and stored in degrees, so half of pi is expected back as 90.
    h.SetEvent2006(0, true, 3.1415927f / 2.0f, 4.5f);

    std::vector<std::uint8_t> slot(h.FrameRecordSize());
    h.StoreFrameValues(slot);
    brennot::platform::ByteReader r(slot);
    EXPECT_EQ(r.I32(), 2000);
    // Four zero bytes follow the time's id, which puts the double at offset 8 and makes the item
    // 16 bytes long.
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_DOUBLE_EQ(r.F64(), 12.5);
    EXPECT_EQ(r.I32(), 2001);
    EXPECT_EQ(r.I32(), 77);
    EXPECT_EQ(r.I32(), 2002);
    EXPECT_FLOAT_EQ(r.F32(), 10.0f);
    EXPECT_FLOAT_EQ(r.F32(), 470.0f);
    EXPECT_EQ(r.I32(), 3000);
    EXPECT_EQ(r.I32(), 0x12345);
    EXPECT_EQ(r.I32(), 2004);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_FLOAT_EQ(r.F32(), 3.0f);
    // Inactive: value stored as 0.
    EXPECT_EQ(r.I32(), 2004);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_FLOAT_EQ(r.F32(), 0.0f);
    EXPECT_EQ(r.I32(), 2006);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_NEAR(r.F32(), 90.0f, 1e-4f);
    EXPECT_FLOAT_EQ(r.F32(), 4.5f);
    EXPECT_TRUE(r.Ok());
    // Nothing may be left over: the fields read above must account for all 84 bytes.
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(DynValuesHeader, DecodeRoundTripReadsValuesBack)
{
    DynValuesHeader writer;
    writer.AddTime();
    writer.AddFrameNumber();
    writer.AddPoints(3);
    writer.AddInputState();
    // Ids 2010 and 2011 appear twice, so the setters and getters below have to count their index
    // within one id and not over the whole event list.
    for (int id : {2004, 2005, 2006, 2008, 2010, 2010, 2007, 2011, 2011}) writer.AddEvent2header(id);
    writer.MakeBuffers4DynValues();
    writer.SetTime(1.25);
    writer.SetFrameNumber(41);
    writer.SetPoint(1.0f, 2.0f, 0);
    writer.SetPoint(0.0f, 0.0f, 1);
    writer.SetPoint(5.5f, 6.5f, 2);
    writer.SetInputState(7);
    writer.SetEvent2004(0, true, 2.0f);
    writer.SetEvent2005(0, true, 15.0f, 16.0f);
    // An inactive angle event keeps its angle but loses its second value: 1 radian reads back as
    // about 57.3 degrees, while 8 becomes 0.
    writer.SetEvent2006(0, false, 1.0f, 8.0f);
    writer.SetEvent2008(0, true, 0.5f);
    // Only the second 2010 event is set; the first must read back as state 0, which shows that the
    // index reaches the right item.
    writer.SetEvent2010(1, 1);
    writer.SetEvent2007(0, 1);
    writer.SetEvent2011(1, 1);
    std::vector<std::uint8_t> rec(writer.FrameRecordSize());
    writer.StoreFrameValues(rec);

    DynValuesHeader reader;
    ASSERT_TRUE(reader.DecodeDynHeader(writer.WriteHeader()));
    ASSERT_TRUE(reader.MakeBuffers4DynValues());
    ASSERT_EQ(reader.FrameRecordSize(), writer.FrameRecordSize());
    reader.LoadFrameValues(rec);
    EXPECT_EQ(reader.FrameRecord(), rec);
    EXPECT_DOUBLE_EQ(reader.GetTimestamp(), 1.25);
    EXPECT_EQ(reader.GetFrameNumber(), 41);
    EXPECT_EQ(reader.PointCount(), 3);
    EXPECT_FLOAT_EQ(reader.GetPoint(2).x, 5.5f);
    EXPECT_FLOAT_EQ(reader.GetPoint(2).y, 6.5f);
    EXPECT_EQ(reader.GetInputState(), 1);  // read back as 0 or 1
    EXPECT_EQ(reader.EventCount(), 9);
    EXPECT_EQ(reader.EventCount(2010), 2);
    auto e5 = reader.GetEventItem(2005, 0);
    ASSERT_TRUE(e5);
    EXPECT_EQ(e5->state, 1);
    EXPECT_FLOAT_EQ(e5->first, 15.0f);
    EXPECT_FLOAT_EQ(e5->second, 16.0f);
    auto e6 = reader.GetEventItem(2006, 0);
    ASSERT_TRUE(e6);
    EXPECT_EQ(e6->state, 0);
    EXPECT_NEAR(e6->first, 57.29578f, 1e-3f);
    EXPECT_FLOAT_EQ(e6->second, 0.0f);
    EXPECT_EQ(reader.GetEventItem(2010, 0)->state, 0);
    EXPECT_EQ(reader.GetEventItem(2010, 1)->state, 1);
    EXPECT_EQ(reader.GetEventItem(2011, 1)->state, 1);
    // An index past the last event of an id, or an id that is not in the layout, gives an empty
    // result.
    EXPECT_FALSE(reader.GetEventItem(2011, 2));
    EXPECT_FALSE(reader.GetEventItem(2009, 0));
}

TEST(DynValuesHeader, MotionMeasureReadsLow16Bits)
{
    DynValuesHeader h;
    h.AddMotionMeasure();
    h.MakeBuffers4DynValues();
    h.SetMotionMeasure(0x7ABCD);
    EXPECT_EQ(h.GetMotionMeasure(), 0xABCD);
}

TEST(DynValuesHeader, WrongIdsAreReportedAndSkipped)
{
    DynValuesHeader h;
    EXPECT_FALSE(h.AddEvent2header(3000));
    ASSERT_EQ(h.Errors().size(), 1u);
    EXPECT_EQ(h.Errors()[0], "Wrong Event Id in AddEvent2header : Id = 3000!");
    EXPECT_EQ(h.FrameRecordSize(), 0u);

    // A non-event id among the event entries: reported, decoding goes on.
    DynValuesHeader d;
    // The return value reports that something was wrong, not that the layout is unusable: both
    // valid events around the bad entry are kept, and 2007 moves up to index 1.
    EXPECT_FALSE(d.DecodeDynHeader(entries({{2000, 1}, {2004, 1}, {2001, 1}, {2007, 1}})));
    ASSERT_EQ(d.Errors().size(), 1u);
    EXPECT_EQ(d.Errors()[0], "Wrong Event Id in DecodeDynHeader : Id = 2001!");
    d.MakeBuffers4DynValues();
    EXPECT_EQ(d.EventCount(), 2);
    EXPECT_EQ(d.EventIdAt(1), 2007);
    EXPECT_EQ(d.FrameRecordSize(), 16u + 12u + 12u);
}

TEST(DynValuesHeader, DamagedHeadersAreRefusedOrBounded)
{
    DynValuesHeader d;
    // The same object is decoded into again and again here, so each call has to start from a fresh
    // layout.
    EXPECT_FALSE(d.DecodeDynHeader(entries({{2000, 1}, {2002, -3}})));
    // At 12 bytes a point this count would overflow a 32-bit size, so it has to be refused before
    // it is used to size a record.
    EXPECT_FALSE(d.DecodeDynHeader(entries({{2002, 0x7FFFFFFF}})));
    // Nine bytes are not a whole number of 8-byte entries.
    std::vector<std::uint8_t> odd = entries({{2000, 1}});
    odd.push_back(0);
    EXPECT_FALSE(d.DecodeDynHeader(odd));
    // Unknown fixed ids are stepped over.
    EXPECT_TRUE(d.DecodeDynHeader(entries({{2000, 1}, {1234, 5}, {2001, 1}})));
    d.MakeBuffers4DynValues();
    // Only the time and the frame number count, 16 + 8; entry 1234 adds nothing, whatever its
    // count.
    EXPECT_EQ(d.FrameRecordSize(), 24u);
    // Empty block: empty layout.
    EXPECT_TRUE(d.DecodeDynHeader({}));
    EXPECT_EQ(d.FrameRecordSize(), 0u);

    // A stored record shorter than the layout is copied only as far as it goes.
    DynValuesHeader h = bodyLayout();
    std::vector<std::uint8_t> shortRec(10, 0xEE);
    h.LoadFrameValues(shortRec);
    EXPECT_EQ(h.FrameRecord().size(), 84u);
    EXPECT_EQ(h.FrameRecord()[9], 0xEE);
    EXPECT_EQ(h.FrameRecord()[10], 0u);
}

TEST(DynValuesHeader, RepeatedOrMisplacedFixedEntriesKeepTheDecodedSizeEqualToThePlaybackLayout)
{
    // A decoded size that differs from the one MakeBuffers4DynValues computes
    // would make playback read every value from the wrong place.
    struct Case {
        std::vector<std::uint8_t> block;
        std::size_t size;
    };
    // A repeated fixed entry counts once, and one that comes after its place in the order is
    // dropped. In the third block the time follows the frame number, so only 8 + 12 = 20 remain;
    // in the fourth the points follow the motion measure, which leaves 16 + 8 = 24.
    const Case cases[] = {
        {entries({{2000, 1}, {2000, 1}, {2001, 1}}), 24},
        {entries({{2000, 1}, {2001, 1}, {2001, 1}, {2004, 1}}), 36},
        {entries({{2001, 1}, {2000, 1}, {2002, 1}}), 20},
        {entries({{2000, 1}, {3000, 1}, {2002, 2}}), 24},
    };
    for (const Case& c : cases) {
        DynValuesHeader d;
        EXPECT_FALSE(d.DecodeDynHeader(c.block));
        // Taken before the buffers are made, since the call below computes the size anew and the
        // two must agree.
        const std::size_t decoded = d.FrameRecordSize();
        EXPECT_EQ(decoded, c.size);
        d.MakeBuffers4DynValues();
        EXPECT_EQ(d.FrameRecordSize(), decoded);
        EXPECT_EQ(d.Errors().size(), 1u);
    }
}

TEST(DynValuesHeader, AHugeDamagedHeaderIsRefusedAndItsMessagesAreBounded)
{
    DynValuesHeader d;
    // Far larger than any header a record of the maximum size can have.
    std::vector<std::uint8_t> huge(DynValuesHeader::kMaxHeaderSize + 8, 0);
    EXPECT_FALSE(d.DecodeDynHeader(huge));
    EXPECT_EQ(d.Errors().size(), 1u);
    EXPECT_EQ(d.FrameRecordSize(), 0u);

    // 100,000 wrong ids among the events: a few messages and a count of the rest.
    brennot::platform::ByteWriter w;
    w.I32(2004);
    w.I32(1);
    for (int i = 0; i < 100000; ++i) {
        w.I32(77);
        w.I32(1);
    }
    EXPECT_FALSE(d.DecodeDynHeader(w.Take()));
    // The message of the previous decode is gone, and one summary line follows the individual
    // messages. With 100,000 wrong ids and 99,984 in the summary, 16 are listed one by one.
    ASSERT_EQ(d.Errors().size(), DynValuesHeader::kMaxErrors + 1);
    EXPECT_EQ(d.Errors().front(), "Wrong Event Id in DecodeDynHeader : Id = 77!");
    EXPECT_EQ(d.Errors().back(), "99984 more wrong ids in DecodeDynHeader!");
    EXPECT_EQ(d.EventCount(), 1);
}

TEST(DynValuesHeader, LayoutFollowsHeaderOrderWhateverTheAddOrder)
{
    // Events added before the fixed items still decode to the same places.
    DynValuesHeader h;
    // The event is added first but must be stored last, at offset 24 behind the 16-byte time and
    // the 8-byte frame number, because the decoder expects the fixed items in front.
    h.AddEvent2header(2011);
    h.AddTime();
    h.AddFrameNumber();
    h.MakeBuffers4DynValues();
    h.SetTime(3.0);
    h.SetEvent2011(0, 1);
    std::vector<std::uint8_t> rec(h.FrameRecordSize());
    h.StoreFrameValues(rec);
    DynValuesHeader d;
    ASSERT_TRUE(d.DecodeDynHeader(h.WriteHeader()));
    d.MakeBuffers4DynValues();
    d.LoadFrameValues(rec);
    EXPECT_DOUBLE_EQ(d.GetTimestamp(), 3.0);
    EXPECT_EQ(d.GetEventItem(2011, 0)->state, 1);
}
