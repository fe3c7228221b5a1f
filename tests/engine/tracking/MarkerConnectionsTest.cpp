#include <gtest/gtest.h>

#include <limits>

#include "engine/tracking/CMrkConnect.h"

using namespace brennot;

TEST(MarkerConnections, IdsFollowTheLastEntryAndColoursKeepThreeForms)
{
    CMrkConnect list;
    list.AddConnection();
    EXPECT_EQ(list.GetId(0), 0);
    list.AddConnection();
    list.AddConnection();
    list.RemoveConnection(2);
    list.AddConnection();  // one more than the current last entry's id
    EXPECT_EQ(list.GetId(2), 2);
    list.RemoveConnection(0);
    EXPECT_EQ(list.GetId(0), 1);  // later entries move down, ids stay

    // A file may give the last entry the largest id: the next one takes the
    // smallest id no entry has rather than overflowing.
    list.SetId(1, std::numeric_limits<int>::max());
    list.AddConnection();
    EXPECT_EQ(list.GetId(2), 0);

    std::uint8_t r = 0, g = 0, b = 0;
    list.GetColor(0, r, g, b);
    EXPECT_EQ(g, 255);  // new entries are green
    list.SetColor(0, 255, 128, 0);
    EXPECT_FLOAT_EQ(list.GetRedF(0), 1.0f);
    EXPECT_NEAR(list.GetGreenF(0), 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(list.GetBlueF(0), 0.0f);
    EXPECT_EQ(list.Entry(0)->scalar, cv::Scalar(0, 128, 255, 0));

    // Positions out of range change nothing and read as no entry.
    list.SetFirstMarker(9, 3);
    EXPECT_EQ(list.GetFirstMarker(9), -1);
    EXPECT_FALSE(list.IsValidConnection(9, 12));
}

TEST(MarkerConnections, IndicesNoObjectHasAreNotDrawableAndCanBeCleared)
{
    CMrkConnect list;
    for (auto [first, second] : {std::pair{0, 2}, std::pair{0, 3}, std::pair{-1, 1}, std::pair{-4, 11}}) {
        list.AddConnection();
        list.SetFirstMarker(list.GetCount() - 1, first);
        list.SetSecondMarker(list.GetCount() - 1, second);
    }
    EXPECT_TRUE(list.IsValidConnection(0, 3));
    EXPECT_FALSE(list.IsValidConnection(1, 3));  // LED 3 does not exist
    EXPECT_TRUE(list.IsValidConnection(1, 12));
    EXPECT_FALSE(list.IsValidConnection(2, 12));  // one end is none
    EXPECT_EQ(list.ClearInvalidIndices(3), 3);    // 3, 11 and -4 become none
    EXPECT_EQ(list.GetSecondMarker(1), -1);
    EXPECT_EQ(list.GetFirstMarker(2), -1);
    EXPECT_EQ(list.GetFirstMarker(3), -1);
}
