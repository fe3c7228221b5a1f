/*
 * Checks the setters, the getters and the reset of a DisplayParams without any video or window.
 * Each test builds its own object, writes through the setters and reads the result back two ways:
 * the Get functions return 1-based positions and RGB bytes, while Timecode(), FileName() and
 * NthFrameTag() return the stored 0-based corner and BGRA colour. The free functions that adjust
 * colours are checked beside them.
 */
#include "engine/channel/display/DisplayParams.h"

#include <gtest/gtest.h>

namespace brennot {
namespace {

TEST(DisplayParams, DefaultsAfterReset)
{
    DisplayParams p;
    // Values are moved off their defaults first, so that the reset has something to undo: location
    // 3 must return to 1 and the sync interval 4 to 0.
    p.SetShowTimecode(true);
    p.SetTimecodeLocation(3);
    p.SetTimecodeFormat(2);
    p.SetTimecodeColor(10, 20, 30);
    p.SetSyncPulseEveryNthFrame(4);
    p.SetShowNthFrameTag(true);
    p.ResetDefaults();

    EXPECT_FALSE(p.IsShowTimecode());
    EXPECT_FALSE(p.IsFileNameVisible());
    EXPECT_FALSE(p.IsShowNthFrameTag());
    EXPECT_FALSE(p.IsShowFrameNumber());
    EXPECT_EQ(p.GetTimecodeLocation(), 1);
    EXPECT_EQ(p.GetFileNameLocation(), 1);
    EXPECT_EQ(p.GetNthFrameTagLocation(), 1);
    EXPECT_EQ(p.GetTimecodeFormat(), 1);
    EXPECT_EQ(p.Timecode().corner, 0);
    EXPECT_EQ(p.TimecodeFormat(), 0);
    EXPECT_EQ(p.GetSyncPulseInterval(), 0);
    EXPECT_EQ(p.GetTimecodeColor(), (RgbBytes{1, 255, 1}));
    EXPECT_EQ(p.GetFileNameColor(), (RgbBytes{1, 255, 1}));
    EXPECT_EQ(p.GetNthFrameTagColor(), (RgbBytes{255, 1, 1}));
}

// Corners and the time-code format are exchanged 1-based and stored 0-based;
// out-of-range values (a damaged settings file) are clamped.
TEST(DisplayParams, OneBasedExchangeWithClamps)
{
    // One argument goes to all four setters. There are four corners but only two formats, so 4 is
    // stored as corner 3 and as format 1.
    struct Case {
        int argument;
        int storedCorner;
        int storedFormat;
    };
    const Case cases[] = {
        {1, 0, 0}, {2, 1, 1}, {3, 2, 1}, {4, 3, 1}, {0, 0, 0}, {-7, 0, 0}, {5, 3, 1}, {1000, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // A new object for each row keeps a setter that ignored its argument from passing on the
        // previous row's value.
        DisplayParams p;
        p.SetTimecodeLocation(c.argument);
        p.SetFileNameLocation(c.argument);
        p.SetNthFrameTagLocation(c.argument);
        p.SetTimecodeFormat(c.argument);
        EXPECT_EQ(p.Timecode().corner, c.storedCorner);
        EXPECT_EQ(p.FileName().corner, c.storedCorner);
        EXPECT_EQ(p.NthFrameTag().corner, c.storedCorner);
        EXPECT_EQ(p.TimecodeFormat(), c.storedFormat);
        EXPECT_EQ(p.GetTimecodeLocation(), c.storedCorner + 1);
        EXPECT_EQ(p.GetFileNameLocation(), c.storedCorner + 1);
        EXPECT_EQ(p.GetNthFrameTagLocation(), c.storedCorner + 1);
        EXPECT_EQ(p.GetTimecodeFormat(), c.storedFormat + 1);
    }
}

TEST(DisplayParams, SetTimecodeLocationThreeIsLowerRight)
{
    DisplayParams p;
    p.SetTimecodeLocation(3);
    EXPECT_EQ(p.GetTimecodeLocation(), 3);
    // The 1-based 3 is stored as 2, which has to be the value of kCornerLowerRight.
    EXPECT_EQ(p.Timecode().corner, kCornerLowerRight);
}

TEST(DisplayParams, ColourRules)
{
    DisplayParams p;
    p.SetFileNameColor(0, 0, 0);
    EXPECT_EQ(p.GetFileNameColor(), (RgbBytes{1, 1, 1}));
    EXPECT_EQ(p.FileName().color, (BgraColor{1, 1, 1, 255}));

    // Pure red keeps its red and gets 1 for the zero components, so every byte
    // of a drawn label pixel is non-zero and replaces the video.
    p.SetTimecodeColor(255, 0, 0);
    // The bytes run blue, green, red, alpha, so RGB 255, 0, 0 is stored as 1, 1, 255 with alpha
    // 255.
    EXPECT_EQ(p.Timecode().color, (BgraColor{1, 1, 255, 255}));
    p.SetNthFrameTagColor(0, 128, 0);
    EXPECT_EQ(p.GetNthFrameTagColor(), (RgbBytes{1, 128, 1}));

    // Centre, contour and fill colours: only black changes, to red 1.
    EXPECT_EQ(NotBlackColor(0, 0, 0), (BgraColor{0, 0, 1, 255}));
    EXPECT_EQ(NotBlackColor(0, 128, 0), (BgraColor{0, 128, 0, 255}));
    // The label rule on the same input: both zero components become 1, where NotBlackColor keeps
    // them at 0.
    EXPECT_EQ(NoZeroComponentColor(0, 128, 0), (BgraColor{1, 128, 1, 255}));
}

TEST(DisplayParams, NegativeCountsAreStoredAsZero)
{
    DisplayParams p;
    p.SetSyncPulseEveryNthFrame(-3);
    EXPECT_EQ(p.GetSyncPulseInterval(), 0);
    p.SetCountdownSeconds(-1);
    EXPECT_EQ(p.GetCountdownSeconds(), 0);
}

}  // namespace
}  // namespace brennot
