/*
 * Packs fields into 32-bit item ids and reads them back, checking that oversized values are cut to
 * their bit width and do not spill into their neighbours.
 */
#include "zorvui/PropItemId.h"

#include <gtest/gtest.h>

using namespace brennot::zorvui;

TEST(PropItemId, PackingAndFields)
{
    // The index has 10 bits and the field 4: 1025 & 0x3FF is 1, and 17 & 0xF is 1.
    EXPECT_EQ(SceneItemId(1, 1025, 2, 17), SceneItemId(1, 1, 2, 1));
    PropItemId id = 0;
    PackSceneItemId(id, 0xAB, 0x3FF, 0x155, 0xE);
    EXPECT_EQ(SceneItemIdKind(id), 0xABu);
    EXPECT_EQ(SceneItemIdIndex(id), 0x3FFu);
    EXPECT_EQ(SceneItemIdSub(id), 0x155u);
    EXPECT_EQ(SceneItemIdField(id), 0xEu);

    PackGroupCodeIndex(id, 9, 0x1FF, 0x123456);
    EXPECT_EQ(id, 0x9FF23456u);  // code and index cut to 8 and 20 bits
    EXPECT_EQ(ItemIdGroup(id), 9u);
    EXPECT_EQ(ItemIdCode(id), 0xFFu);
    EXPECT_EQ(ItemIdIndex(id), 0x23456u);

    // Below the group sit 16 bits of row and 12 bits of column.
    PackGroupRowColumn(id, 3, 0x12345, 0x1ABC);
    EXPECT_EQ(ItemIdGroup(id), 3u);
    EXPECT_EQ(ItemIdRow(id), 0x2345u);
    EXPECT_EQ(ItemIdColumn(id), 0xABCu);

    PackIndexCode(id, 7, 0x12345);
    EXPECT_EQ(ItemIdHighWord(id), 7u);
    EXPECT_EQ(ItemIdLowWord(id), 0x2345u);
    static_assert(GroupCodeIndex(1, 2, 3) == 0x10200003u);
}
