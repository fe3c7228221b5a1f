#include "engine/channel/DisplayParams.h"

#include <gtest/gtest.h>

namespace brennot {
namespace {

TEST(DisplayParams, DefaultsAfterReset)
{
    DisplayParams p;
    p.setShowTimecode(true);
    p.setTimecodeLocation(3);
    p.setTimecodeFormat(2);
    p.setTimecodeColor(10, 20, 30);
    p.setSyncPulseEveryNthFrame(4);
    p.setShowNthFrameTag(true);
    p.resetDefaults();

    EXPECT_FALSE(p.isShowTimecode());
    EXPECT_FALSE(p.isFileNameVisible());
    EXPECT_FALSE(p.isShowNthFrameTag());
    EXPECT_FALSE(p.isShowFrameNumber());
    EXPECT_EQ(p.getTimecodeLocation(), 1);
    EXPECT_EQ(p.getFileNameLocation(), 1);
    EXPECT_EQ(p.getNthFrameTagLocation(), 1);
    EXPECT_EQ(p.getTimecodeFormat(), 1);
    EXPECT_EQ(p.timecode().corner, 0);
    EXPECT_EQ(p.timecodeFormat(), 0);
    EXPECT_EQ(p.getSyncPulseInterval(), 0);
    EXPECT_EQ(p.getTimecodeColor(), (RgbBytes{1, 255, 1}));
    EXPECT_EQ(p.getFileNameColor(), (RgbBytes{1, 255, 1}));
    EXPECT_EQ(p.getNthFrameTagColor(), (RgbBytes{255, 1, 1}));
}

// Corners and the time-code format are exchanged 1-based and stored 0-based;
// out-of-range values (a damaged settings file) are clamped.
TEST(DisplayParams, OneBasedExchangeWithClamps)
{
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
        DisplayParams p;
        p.setTimecodeLocation(c.argument);
        p.setFileNameLocation(c.argument);
        p.setNthFrameTagLocation(c.argument);
        p.setTimecodeFormat(c.argument);
        EXPECT_EQ(p.timecode().corner, c.storedCorner);
        EXPECT_EQ(p.fileName().corner, c.storedCorner);
        EXPECT_EQ(p.nthFrameTag().corner, c.storedCorner);
        EXPECT_EQ(p.timecodeFormat(), c.storedFormat);
        EXPECT_EQ(p.getTimecodeLocation(), c.storedCorner + 1);
        EXPECT_EQ(p.getFileNameLocation(), c.storedCorner + 1);
        EXPECT_EQ(p.getNthFrameTagLocation(), c.storedCorner + 1);
        EXPECT_EQ(p.getTimecodeFormat(), c.storedFormat + 1);
    }
}

TEST(DisplayParams, SetTimecodeLocationThreeIsLowerRight)
{
    DisplayParams p;
    p.setTimecodeLocation(3);
    EXPECT_EQ(p.getTimecodeLocation(), 3);
    EXPECT_EQ(p.timecode().corner, kCornerLowerRight);
}

TEST(DisplayParams, ColourRules)
{
    DisplayParams p;
    p.setFileNameColor(0, 0, 0);
    EXPECT_EQ(p.getFileNameColor(), (RgbBytes{1, 1, 1}));
    EXPECT_EQ(p.fileName().color, (BgraColor{1, 1, 1, 255}));

    // Pure red keeps its red and gets 1 for the zero components, so every byte
    // of a drawn label pixel is non-zero and replaces the video.
    p.setTimecodeColor(255, 0, 0);
    EXPECT_EQ(p.timecode().color, (BgraColor{1, 1, 255, 255}));
    p.setNthFrameTagColor(0, 128, 0);
    EXPECT_EQ(p.getNthFrameTagColor(), (RgbBytes{1, 128, 1}));

    // Centre, contour and fill colours: only black changes, to red 1.
    EXPECT_EQ(notBlackColor(0, 0, 0), (BgraColor{0, 0, 1, 255}));
    EXPECT_EQ(notBlackColor(0, 128, 0), (BgraColor{0, 128, 0, 255}));
    EXPECT_EQ(noZeroComponentColor(0, 128, 0), (BgraColor{1, 128, 1, 255}));
}

TEST(DisplayParams, NegativeCountsAreStoredAsZero)
{
    DisplayParams p;
    p.setSyncPulseEveryNthFrame(-3);
    EXPECT_EQ(p.getSyncPulseInterval(), 0);
    p.setCountdownSeconds(-1);
    EXPECT_EQ(p.getCountdownSeconds(), 0);
}

}  // namespace
}  // namespace brennot
