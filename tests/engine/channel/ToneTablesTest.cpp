/*
 * Checks the brightness and contrast lookup tables, the choice of a table row from a setting, and
 * the shared square root table. The fixture builds fresh tone tables before each of its tests,
 * while the row choice is static and needs none.
 */
#include <gtest/gtest.h>

#include "engine/channel/display/ToneTables.h"

namespace brennot {
namespace {

class ToneTablesTest : public ::testing::Test {
protected:
    void SetUp() override { tables.Build(); }
    ToneTables tables;
};

TEST_F(ToneTablesTest, RowNineOfBothTablesIsTheExactIdentity)
{
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(tables.Brightness(9)[k], k);
        EXPECT_EQ(tables.Contrast(9)[k], k) << "contrast k=" << k;
    }
}

TEST_F(ToneTablesTest, RowsFollowTheirRule)
{
    // Brightness row 50 multiplies by 5.1: 49 -> 249, 50 and above saturate.
    EXPECT_EQ(tables.Brightness(50)[4], 20);
    // The fraction is cut, not rounded: 49 * 5.1 = 249.9 becomes 249.
    EXPECT_EQ(tables.Brightness(50)[49], 249);
    EXPECT_EQ(tables.Brightness(50)[50], 255);
    EXPECT_EQ(tables.Brightness(50)[255], 255);
    // Brightness row 0 is a tenth.
    EXPECT_EQ(tables.Brightness(0)[255], 25);
    EXPECT_EQ(tables.Brightness(0)[9], 0);
    // Contrast row 0 pulls everything towards mid-grey; row 50 spreads it.
    EXPECT_EQ(tables.Contrast(0)[0], 114);
    EXPECT_EQ(tables.Contrast(0)[255], 140);
    EXPECT_EQ(tables.Contrast(50)[0], 0);
    EXPECT_EQ(tables.Contrast(50)[255], 255);
    // Agrees with scaling around 127.5: (128 - 127.5) * 5.1 + 127.5 = 130.05, cut to 130.
    EXPECT_EQ(tables.Contrast(50)[128], 130);
    // No row may ever map a brighter input to a darker output.
    for (int row = 0; row < ToneTables::kRows; ++row)
        for (int k = 1; k < 256; ++k) {
            ASSERT_GE(tables.Brightness(row)[k], tables.Brightness(row)[k - 1]);
            ASSERT_GE(tables.Contrast(row)[k], tables.Contrast(row)[k - 1]);
        }
}

TEST_F(ToneTablesTest, SettingsSelectRows)
{
    struct Case {
        float setting;
        int row;
    };
    // The row is setting * 10 - 1, cut and held within 0 to 50: 2.5 gives 24, 1.05 gives 9.5 and
    // so 9, and 9.0 would give 89 and ends at 50.
    const Case cases[] = {{1.0f, 9}, {0.1f, 0}, {5.1f, 50}, {2.5f, 24}, {0.0f, 0}, {-3.0f, 0}, {9.0f, 50}, {1.05f, 9}};
    for (const Case& c : cases) EXPECT_EQ(ToneTables::RowForSetting(c.setting), c.row) << c.setting;
}

TEST(SquareRootTableTest, CoversTheVarianceRangeAndClampsOutside)
{
    // The top index is 255 * 255 = 65025; indices beyond either end take the value at that end.
    const SquareRootTable& t = SquareRootTable::Instance();
    EXPECT_FLOAT_EQ(t.At(0), 0.0f);
    EXPECT_FLOAT_EQ(t.At(65025), 255.0f);
    EXPECT_FLOAT_EQ(t.At(16), 4.0f);
    EXPECT_FLOAT_EQ(t.At(-5), 0.0f);
    EXPECT_FLOAT_EQ(t.At(70000), 255.0f);
}

}  // namespace
}  // namespace brennot
