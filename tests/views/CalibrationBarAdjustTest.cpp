#include "views/CalibrationBarAdjust.h"

#include <gtest/gtest.h>

namespace brennot::views {
namespace {

struct Rig {
    CalibrationBarAdjust::Ends bar{100, 100, 200, 100};
    int changes = 0, refusals = 0, ends = 0;
    CalibrationBarAdjust Make(CalibrationBarAdjust::Bar which)
    {
        return CalibrationBarAdjust(which, 640, 480,
                                    {[this] { return bar; }, [this](const CalibrationBarAdjust::Ends& e) { bar = e; },
                                     [this] { ++changes; }, [this] { ++refusals; }, [this] { ++ends; }});
    }
};

TEST(CalibrationBarAdjust, GrabsAnEndOrTheWholeBarAndKeepsItInTheFrame)
{
    Rig r;
    CalibrationBarAdjust a = r.Make(CalibrationBarAdjust::kSingleBar);
    a.Press(104, 97);  // within 4 pixels of the first end
    EXPECT_EQ(a.Grabbed(), CalibrationBarAdjust::kEnd1);
    a.Move(50, 60);
    EXPECT_EQ(r.bar, (CalibrationBarAdjust::Ends{50, 60, 200, 100}));
    a.Release();
    a.Press(150, 100);  // off both ends, within 4 pixels of the segment (50,60)-(200,100)
    EXPECT_EQ(a.Grabbed(), CalibrationBarAdjust::kNone);
    a.Press(125, 80);
    EXPECT_EQ(a.Grabbed(), CalibrationBarAdjust::kWhole);
    a.Move(-500, -500);  // dragged far outside: both ends stay inside
    EXPECT_EQ(r.bar, (CalibrationBarAdjust::Ends{0, 0, 150, 40}));
    a.Release();
    a.Press(300, 300);  // nowhere near
    EXPECT_EQ(a.Grabbed(), CalibrationBarAdjust::kNone);
    a.Move(10, 10);
    EXPECT_EQ(r.changes, 2);
    a.End();
    EXPECT_EQ(r.ends, 1);
}

TEST(CalibrationBarAdjust, HorizontalAndVerticalBarsMoveOnTheirAxisOnly)
{
    Rig r;
    CalibrationBarAdjust h = r.Make(CalibrationBarAdjust::kHorizontalBar);
    h.Press(200, 100);
    h.Move(260, 170);
    EXPECT_EQ(r.bar, (CalibrationBarAdjust::Ends{100, 100, 260, 100}));
    EXPECT_EQ(CalibrationBarAdjust::PixelLength(CalibrationBarAdjust::kHorizontalBar, r.bar), 160);
    r.bar = {100, 100, 100, 300};
    CalibrationBarAdjust v = r.Make(CalibrationBarAdjust::kVerticalBar);
    v.Press(100, 300);
    v.Move(170, 350);
    EXPECT_EQ(r.bar, (CalibrationBarAdjust::Ends{100, 100, 100, 350}));
    EXPECT_EQ(CalibrationBarAdjust::PixelLength(CalibrationBarAdjust::kSingleBar, {0, 0, 3, 4}), 5);
}

// A bar dragged onto its other end would give a zero length: refused, the
// bar keeps its last length and the refusal is told once at the release.
TEST(CalibrationBarAdjust, ABarShorterThanOnePixelIsRefused)
{
    Rig r;
    CalibrationBarAdjust a = r.Make(CalibrationBarAdjust::kSingleBar);
    a.Press(200, 100);
    a.Move(101, 100);
    EXPECT_EQ(r.bar, (CalibrationBarAdjust::Ends{100, 100, 101, 100}));
    a.Move(100, 100);
    a.Move(100, 100);
    EXPECT_EQ(r.bar, (CalibrationBarAdjust::Ends{100, 100, 101, 100}));
    EXPECT_EQ(r.refusals, 0);
    a.Release();
    EXPECT_EQ(r.refusals, 1);
    CalibrationBarAdjust h = r.Make(CalibrationBarAdjust::kHorizontalBar);
    r.bar = {100, 100, 200, 150};
    h.Press(200, 150);
    h.Move(100, 20);  // same x as the other end: zero horizontal length
    EXPECT_EQ(r.bar, (CalibrationBarAdjust::Ends{100, 100, 200, 150}));
}

}  // namespace
}  // namespace brennot::views
