#include "platform/BinaryIO.h"

#include <gtest/gtest.h>

using brennot::platform::ByteReader;
using brennot::platform::ByteWriter;

TEST(BinaryIO, FieldsAreLittleEndianAndRoundTrip)
{
    ByteWriter w;
    w.u8(0x01);
    w.u16(0x0302);
    w.u32(0x07060504);
    w.i32(-2);
    w.f32(1.5f);
    w.f64(-0.25);
    w.fourcc("RIFF");
    w.fixedString("abc", 6);
    w.fixedString("toolongtext", 4);
    w.u64(0x1122334455667788ull);
    const auto& d = w.data();
    ASSERT_EQ(d.size(), 1u + 2 + 4 + 4 + 4 + 8 + 4 + 6 + 4 + 8);
    EXPECT_EQ(d[1], 0x02);
    EXPECT_EQ(d[2], 0x03);
    EXPECT_EQ(d[3], 0x04);
    EXPECT_EQ(d[7], 0xFE);
    EXPECT_EQ(d[10], 0xFF);

    ByteReader r(d);
    EXPECT_EQ(r.u8(), 0x01);
    EXPECT_EQ(r.u16(), 0x0302);
    EXPECT_EQ(r.u32(), 0x07060504u);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.f64(), -0.25);
    EXPECT_EQ(r.fourcc(), "RIFF");
    EXPECT_EQ(r.fixedString(6), "abc");
    EXPECT_EQ(r.fixedString(4), "too");  // cut so that the NUL fits
    EXPECT_EQ(r.u64(), 0x1122334455667788ull);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(BinaryIO, TruncatedBufferFailsEveryReadAfterwardWithoutReadingPastTheEnd)
{
    ByteWriter w;
    w.u32(7);
    w.u16(9);
    auto bytes = w.take();
    bytes.pop_back();  // the u16 is cut in half
    ByteReader r(bytes);
    EXPECT_EQ(r.u32(), 7u);
    EXPECT_EQ(r.u16(), 0u);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.position(), 4u);  // nothing consumed by the failed read
    EXPECT_EQ(r.u8(), 0u);        // sticky failure, even though one byte is left
    EXPECT_EQ(r.fourcc(), "");
    EXPECT_EQ(r.fixedString(1), "");
    std::uint8_t out[4] = {1, 2, 3, 4};
    EXPECT_FALSE(r.bytes(out, 1));
    EXPECT_EQ(out[0], 1);
    EXPECT_TRUE(r.view(1).empty());
}

TEST(BinaryIO, CountsFromAFileAreCheckedAgainstWhatIsLeft)
{
    std::vector<std::uint8_t> data(4 + 3 * 8);
    ByteWriter w;
    w.u32(0xFFFFFFFFu);  // a damaged count
    ByteReader r(w.data());
    const auto count = r.u32();
    EXPECT_FALSE(r.fits(count, 8));
    EXPECT_TRUE(r.fits(0, 8));

    ByteReader r2(data);
    r2.skip(4);
    EXPECT_TRUE(r2.fits(3, 8));
    EXPECT_FALSE(r2.fits(4, 8));
    EXPECT_FALSE(r2.fits(UINT64_MAX, 2));  // no overflow in count * size
    EXPECT_FALSE(r2.seek(data.size() + 1));
    EXPECT_FALSE(r2.ok());
}

TEST(BinaryIO, PatchAndSkip)
{
    ByteWriter w;
    w.u32(0);
    w.zeros(3);
    w.patchU32(0, 0xAABBCCDD);
    ByteReader r(w.data());
    EXPECT_TRUE(r.skip(1));
    EXPECT_EQ(r.u8(), 0xCC);
    EXPECT_FALSE(r.skip(10));
    EXPECT_FALSE(r.ok());
}
