/*
 * Checks the table of record sizes, the writer and the reader for blocks of numbered records. A
 * record starts with its 32-bit id; fixed ids have one size, while variable ids carry a count that
 * sets their length. StructSetWriter appends records and returns them as one block, which
 * StructSet reads back and searches by id, by position after another record, or by both. Reading
 * stops at the first record that does not fit, and the records before it stay available.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/video/StructSet.h"

namespace brennot {
namespace {

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t v) { return std::vector<std::uint8_t>(n, v); }

TEST(StructSetTest, RecordSizesFollowTheTable)
{
    struct Case {
        std::int32_t id;
        int size;
    };
    // A size of -1 marks a variable record, whose length needs a count, and 0 marks an id outside
    // the range, as 999 and 1111 are at its two ends.
    const Case cases[] = {{999, 0},    {1000, 28}, {1008, 520}, {1013, 4},   {1016, -1}, {1030, -1},
                          {1054, 164}, {1079, 40}, {1101, 32},  {1107, 220}, {1110, 48}, {1111, 0}};
    for (const Case& c : cases) EXPECT_EQ(StructSet::RecordSize(c.id), c.size) << c.id;
    int variable = 0;
    for (std::int32_t id = StructSet::kFirstId; id <= StructSet::kLastId; ++id) variable += StructSet::IsVariable(id);
    // Guards the table as a whole: an id moved between the fixed and the variable kind changes
    // this total even if it is not among the cases above.
    EXPECT_EQ(variable, 17);
    // Total sizes of the variable layouts.
    EXPECT_EQ(StructSet::VariableSize(1016, 3), 8u + 16u * 3);
    // The 8 bytes are the id and the count, and the rest grows with the count: 12 entries of 17
    // bytes give 212 in all.
    EXPECT_EQ(StructSet::VariableSize(1018, 12), 8u + 17u * 12);
    // Even with a count of 0 this layout has a fixed part, 62 bytes beyond the id and the count.
    EXPECT_EQ(StructSet::VariableSize(1030, 0), 70u);
    EXPECT_EQ(StructSet::VariableSize(1036, 10), 34u);
    EXPECT_EQ(StructSet::VariableSize(1058, 2), 36u);
    EXPECT_EQ(StructSet::VariableSize(1065, 12), 8u + 7u * 12);
    EXPECT_EQ(StructSet::VariableSize(1089, 12), 8u + 8u * 12);
}

TEST(StructSetTest, WritesAndReadsBackInFileOrder)
{
    StructSetWriter w;
    // The first argument of a setter is the byte offset from the start of the record, with the id
    // at offset 0; the reader below uses the same offsets.
    ASSERT_TRUE(w.Add(StructSetRecordBuilder(1101).I32(4, 2).I32(8, 1).I32(12, 60).F32(20, 0.25f)));
    ASSERT_TRUE(w.Add(StructSetRecordBuilder(1013)));
    // A zone with two shapes, the first freehand: 1076, 1028, 1029, 1025.
    ASSERT_TRUE(w.Add(StructSetRecordBuilder(1076).I32(4, 0).Text(8, "Corner", 50).I32(72, 2)));
    ASSERT_TRUE(w.Add(StructSetRecordBuilder(1028)));
    const std::vector<std::uint8_t> points = Bytes(3 * 8, 7);
    ASSERT_TRUE(w.AddVariable(1029, 3, {points}));
    ASSERT_TRUE(w.Add(StructSetRecordBuilder(1025)));
    ASSERT_TRUE(w.Add(StructSetRecordBuilder(1101).I32(4, 5)));
    // A sequence with no zones: exactly 70 bytes.
    const std::vector<std::uint8_t> i4 = Bytes(4, 0), name = Bytes(50, 0), one = Bytes(1, 1), three = Bytes(3, 2);
    const std::size_t before = w.Length();
    // The pieces add up to 4 + 50 + 1 + 1 + 3 + 3 = 62 bytes, and the id and the count bring that
    // to 70. The last piece is empty because the count is 0, but it still has to be passed.
    ASSERT_TRUE(w.AddVariable(1030, 0, {i4, name, one, one, three, three, {}}));
    EXPECT_EQ(w.Length() - before, 70u);
    // Pieces of the wrong size and ids of the wrong kind are refused.
    EXPECT_FALSE(w.AddVariable(1029, 3, {Bytes(23, 0)}));
    EXPECT_FALSE(w.AddVariable(1000, 0, {}));
    EXPECT_FALSE(w.Add(StructSetRecordBuilder(1016)));
    const std::vector<std::uint8_t> odd = Bytes(1, 9);
    ASSERT_TRUE(w.AddVariable(1080, 1, {odd}));  // 9 bytes: the block is odd

    const std::vector<std::uint8_t> block = w.Block();
    ASSERT_EQ(w.Length() % 2, 1u);
    // Block pads an odd length with one zero byte to make it even, while Length keeps the unpadded
    // size.
    ASSERT_EQ(block.size(), w.Length() + 1);
    EXPECT_EQ(block.back(), 0);

    StructSet set;
    EXPECT_EQ(set.ReadAll(block), w.Length());  // the pad byte is not taken for an id
    EXPECT_FALSE(set.StoppedEarly());
    // The refused calls must have left nothing behind: only the nine accepted records are found.
    ASSERT_EQ(set.size(), 9u);
    EXPECT_EQ(set.GetRecordCount(1101), 2);
    EXPECT_EQ(set.GetRecordCount(999), 0);
    EXPECT_EQ(set.GetRecordCount(1111), 0);
    ASSERT_NE(set.GetRecord(1101, 0), nullptr);
    EXPECT_EQ(set.GetRecord(1101, 0)->I32(12), 60);
    EXPECT_FLOAT_EQ(set.GetRecord(1101, 0)->F32(20), 0.25f);
    EXPECT_EQ(set.GetRecord(1101, 1)->I32(4), 5);
    EXPECT_EQ(set.GetRecord(1101, 2), nullptr);
    EXPECT_EQ(set.GetRecord(1013, 0)->Size(), 4u);
    const StructSetRecord* zone = set.GetRecord(1076, 0);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->Text(8, 50), "Corner");
    EXPECT_EQ(set.GetFollowingRecord(zone, 1)->Id(), 1028);
    const StructSetRecord* pts = set.GetFollowingRecord(zone, 2);
    ASSERT_NE(pts, nullptr);
    EXPECT_EQ(pts->Id(), 1029);
    EXPECT_EQ(pts->Count(), 3);
    EXPECT_EQ(pts->Piece(0).size(), 24u);
    EXPECT_EQ(pts->Piece(0)[5], 7);
    EXPECT_EQ(set.GetFollowingRecord(zone, 3)->Id(), 1025);
    EXPECT_EQ(set.GetFollowingRecord(zone, 99), nullptr);
    EXPECT_EQ(set.GetRecord(1030, 0)->Piece(2)[0], 1);
    EXPECT_EQ(set.GetRecord(1080, 0)->Piece(0)[0], 9);
    // The second shape record after the first zone; the zone itself.
    EXPECT_EQ(set.FindRecordAfter(1076, 1, 1025, 1028, 2)->Id(), 1025);
    EXPECT_EQ(set.FindRecordAfter(1076, 1, 1025, 1028, 0), zone);
    EXPECT_EQ(set.FindRecordAfter(1076, 2, 1025, 1028, 1), nullptr);
    EXPECT_EQ(set.FindRecordAfter(1101, 0, 1028, 1028, 1)->Id(), 1028);

    set.Release();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(set.GetRecordCount(1101), 0);
}

TEST(StructSetTest, DamagedBlocksKeepTheRecordsBeforeTheDamage)
{
    StructSetWriter w;
    ASSERT_TRUE(w.Add(StructSetRecordBuilder(1000).I32(4, 30)));
    const std::vector<std::uint8_t> good = w.Block();
    // Puts damaged bytes behind one intact 28-byte record, so each case has the same correct part
    // to recover.
    auto withTail = [&good](std::vector<std::uint8_t> tail) {
        std::vector<std::uint8_t> b = good;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
    };
    // Ids are stored low byte first: E7 03 is 999, E9 03 is the fixed id 1001 and F8 03 is the
    // variable id 1016. The last case has two bytes left, too few for an id but more than the
    // single pad byte a block may end with.
    const Case cases[] = {
        {"id outside the range", withTail({0xE7, 0x03, 0, 0, 1, 2, 3, 4})},
        {"fixed record cut short", withTail({0xE9, 0x03, 0, 0, 1, 2})},
        // A count of two thousand million must not be believed.
        {"count past the block", withTail({0xF8, 0x03, 0, 0, 0x00, 0x94, 0x35, 0x77, 1, 2})},
        {"negative count", withTail({0xF8, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"id alone at the end", withTail({0xF8, 0x03, 0, 0})},
        {"stray bytes", withTail({1, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StructSet set;
        // The result is the number of bytes in complete records, so it stays at 28 however long
        // the damaged tail is.
        EXPECT_EQ(set.ReadAll(c.block), 28u);
        EXPECT_TRUE(set.StoppedEarly());
        ASSERT_EQ(set.size(), 1u);
        EXPECT_EQ(set.GetRecord(1000, 0)->I32(4), 30);
    }
    StructSet empty;
    EXPECT_EQ(empty.ReadAll({}), 0u);
    EXPECT_EQ(empty.size(), 0u);
    // An empty block is a normal end, not damage.
    EXPECT_FALSE(empty.StoppedEarly());
}

}  // namespace
}  // namespace brennot
