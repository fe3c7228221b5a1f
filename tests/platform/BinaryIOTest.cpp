/*
 * Writes fields with a ByteWriter and reads them back with a ByteReader, checking the byte layout
 * as well as how reads fail. The buffer reaches the reader through data() or Take(). Fields have
 * to be read in the order and width they were written, because the buffer holds nothing that tells
 * them apart. A failed read, skip or seek turns Ok() false, so a caller may read several fields
 * and check once.
 */
#include "platform/BinaryIO.h"

#include <gtest/gtest.h>

using brennot::platform::ByteReader;
using brennot::platform::ByteWriter;

TEST(BinaryIO, FieldsAreLittleEndianAndRoundTrip)
{
    ByteWriter w;
    w.U8(0x01);
    w.U16(0x0302);
    w.U32(0x07060504);
    w.I32(-2);
    w.F32(1.5f);
    w.F64(-0.25);
    w.Fourcc("RIFF");
    w.FixedString("abc", 6);
    w.FixedString("toolongtext", 4);
    w.U64(0x1122334455667788ull);
    const auto& d = w.data();
    ASSERT_EQ(d.size(), 1u + 2 + 4 + 4 + 4 + 8 + 4 + 6 + 4 + 8);
    // The U16 fills bytes 1 and 2, the U32 bytes 3 to 6 and the I32 bytes 7 to 10, where -2 is FE
    // FF FF FF.
    EXPECT_EQ(d[1], 0x02);
    EXPECT_EQ(d[2], 0x03);
    EXPECT_EQ(d[3], 0x04);
    EXPECT_EQ(d[7], 0xFE);
    EXPECT_EQ(d[10], 0xFF);

    ByteReader r(d);
    EXPECT_EQ(r.U8(), 0x01);
    EXPECT_EQ(r.U16(), 0x0302);
    EXPECT_EQ(r.U32(), 0x07060504u);
    EXPECT_EQ(r.I32(), -2);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_EQ(r.F64(), -0.25);
    EXPECT_EQ(r.Fourcc(), "RIFF");
    EXPECT_EQ(r.FixedString(6), "abc");
    EXPECT_EQ(r.FixedString(4), "too");  // cut so that the NUL fits
    EXPECT_EQ(r.U64(), 0x1122334455667788ull);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(BinaryIO, TruncatedBufferFailsEveryReadAfterwardWithoutReadingPastTheEnd)
{
    ByteWriter w;
    w.U32(7);
    w.U16(9);
    auto bytes = w.Take();
    bytes.pop_back();  // the u16 is cut in half
    ByteReader r(bytes);
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.U16(), 0u);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Position(), 4u);  // nothing consumed by the failed read
    EXPECT_EQ(r.U8(), 0u);        // sticky failure, even though one byte is left
    EXPECT_EQ(r.Fourcc(), "");
    EXPECT_EQ(r.FixedString(1), "");
    std::uint8_t out[4] = {1, 2, 3, 4};
    EXPECT_FALSE(r.Bytes(out, 1));
    EXPECT_EQ(out[0], 1);
    EXPECT_TRUE(r.View(1).empty());
}

TEST(BinaryIO, CountsFromAFileAreCheckedAgainstWhatIsLeft)
{
    std::vector<std::uint8_t> data(4 + 3 * 8);
    ByteWriter w;
    w.U32(0xFFFFFFFFu);  // a damaged count
    ByteReader r(w.data());
    const auto count = r.U32();
    EXPECT_FALSE(r.Fits(count, 8));
    EXPECT_TRUE(r.Fits(0, 8));

    ByteReader r2(data);
    r2.Skip(4);
    // Of 28 bytes 4 are skipped, which leaves 24: exactly three items of 8.
    EXPECT_TRUE(r2.Fits(3, 8));
    EXPECT_FALSE(r2.Fits(4, 8));
    EXPECT_FALSE(r2.Fits(UINT64_MAX, 2));  // no overflow in count * size
    EXPECT_FALSE(r2.Seek(data.size() + 1));
    EXPECT_FALSE(r2.Ok());
}

TEST(BinaryIO, PatchAndSkip)
{
    ByteWriter w;
    w.U32(0);
    w.Zeros(3);
    w.PatchU32(0, 0xAABBCCDD);
    ByteReader r(w.data());
    EXPECT_TRUE(r.Skip(1));
    // The patched value lies in memory as DD CC BB AA, so the byte after the skipped one is CC.
    EXPECT_EQ(r.U8(), 0xCC);
    EXPECT_FALSE(r.Skip(10));
    EXPECT_FALSE(r.Ok());
}
