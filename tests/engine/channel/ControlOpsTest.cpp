// The engine's control operations: the display's layer clears, freeze
// magnifier, dark/saturated measure and checkerboard feedback and its lock
// rule, the tracker and track resets, the 3D code's view, bar ends, the
// reprocess request and the settings memory file.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/Engine3DServices.h"
#include "engine/channel/CountingCompositor.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/SettingsMemoryFile.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticFileReader.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"

namespace brennot {
namespace {

// The context is declared before the window and so outlives it. TearDown takes the window out of
// the context first, which keeps the context from holding a pointer to a destroyed window.
class ControlOpsTest : public ::testing::Test {
protected:
    std::unique_ptr<ChannelEngine> MakeEngine(int w = 64, int h = 48)
    {
        auto e = std::make_unique<ChannelEngine>(context);
        EXPECT_TRUE(e->Init(0, w, h));
        return e;
    }
    /// A live behaviour source with an open, counted video view.
    void ShowInWindow(ChannelEngine& e)
    {
        // View 0 belongs to channel 0, the channel MakeEngine gives to its engines. The counters
        // read later through Stats(0) are those of this view.
        window.RegisterView(0);
        window.SetReady(true);
        context.SetRenderWindow(&window);
        e.Source().SetVideoViewOpen(true);
    }
    void TearDown() override { context.SetRenderWindow(nullptr); }
    static std::uint8_t* Pixel(ChannelEngine& e, int x, int y)
    {
        // Rows are workingStep bytes apart and pixels four bytes, so (30, 20) starts at 20 *
        // workingStep + 120. The step is taken from the engine because it need not equal the width
        // times four.
        return e.WorkingBuffer()->data() + static_cast<std::size_t>(y) * e.GetFrameGeometry()->workingStep + x * 4;
    }

    EngineContext context;
    CountingCompositor window;
};

// countNonZero accepts a single channel, so reshape(1) lays the channels out side by side. A pixel
// with nothing but its fourth byte set then counts as not empty.
bool AllZero(const cv::Mat& m) { return cv::countNonZero(m.reshape(1)) == 0; }

TEST_F(ControlOpsTest, EachClearEmptiesItsOwnLayers)
{
    enum Op { Overlay, Trail, Track };
    const struct {
        Op op;
        // ClearOverlay empties the three layers, ClearTrailLayer just the partial track and
        // ClearTrackLayer just the whole track. The contour layer therefore survives the last two.
        bool whole, partial, contour;  // cleared afterwards
    } cases[] = {{Overlay, true, true, true}, {Trail, false, true, false}, {Track, true, false, false}};
    for (const auto& c : cases) {
        auto e = MakeEngine();
        std::lock_guard<ChannelEngine> lock(*e);
        const auto oAccess = e->GetTrackOverlay();
        TrackOverlay& o = *oAccess;
        ASSERT_TRUE(o.IsAllocated());
        // Every layer starts with a value other than zero, so a layer that reads zero afterwards
        // was emptied by the single operation of this case. A new engine per case keeps the cases
        // apart.
        o.WholeTrackImage().setTo(cv::Scalar::all(9));
        o.PartialTrackImage().setTo(cv::Scalar::all(9));
        o.ContourLayer().setTo(cv::Scalar::all(9));
        if (c.op == Overlay) e->Display().ClearOverlay(false);
        if (c.op == Trail) e->Display().ClearTrailLayer(false);
        if (c.op == Track) e->Display().ClearTrackLayer(false);
        EXPECT_EQ(AllZero(o.WholeTrackImage()), c.whole) << c.op;
        EXPECT_EQ(AllZero(o.PartialTrackImage()), c.partial) << c.op;
        EXPECT_EQ(AllZero(o.ContourLayer()), c.contour) << c.op;
    }
}

TEST_F(ControlOpsTest, ClearsPresentOnlyWhenAskedAndOnlyToAnOpenView)
{
    auto e = MakeEngine();
    e->Display().ClearOverlay(true);  // no view open: nothing goes to the window
    EXPECT_EQ(e->FrameStats().framesPresented, 0u);
    ShowInWindow(*e);
    // The view is open now, so it is the false argument alone that holds the picture back.
    e->Display().ClearTrackLayer(false);
    EXPECT_EQ(e->FrameStats().framesPresented, 0u);
    e->Display().ClearOverlay(true);
    e->Display().ClearTrailLayer(true);
    e->Display().ClearTrackLayer(true);
    EXPECT_EQ(e->FrameStats().framesPresented, 3u);
    // Each of the three clears that asked for it presented one frame, and each of those copied the
    // contour layer to the window once.
    EXPECT_EQ(window.Stats(0).contourCopies, 3);
}

TEST_F(ControlOpsTest, ResetsTouchRunTimeStateOnly)
{
    auto e = MakeEngine();
    std::lock_guard<ChannelEngine> lock(*e);
    e->Source().SetProcessingMode(ProcessingMode::kStandard);
    const auto ratAccess = e->GetAnimal();
    HZN_OneRat& rat = *ratAccess;
    // Mode 7 switched the motion measure on; a user then turned it off.
    e->Tracking().BodySettings().SetMotionMeasure(false);
    // The body and the averaged centre start with the same trail state, so a reset that touched
    // the wrong one of them would show.
    rat.body.trailHead = rat.averagedCentre.trailHead = 5;
    rat.body.trailRestart = rat.averagedCentre.trailRestart = false;
    rat.averagedCentre.found = rat.averagedCentre.foundPrevious = true;
    rat.averagedCentre.show = true;
    rat.averagedCentre.ledUsed = {true, false, false};

    e->Tracking().ResetBodyTrack();
    EXPECT_EQ(rat.body.trailHead, 0);
    EXPECT_TRUE(rat.body.trailRestart);
    EXPECT_EQ(rat.averagedCentre.trailHead, 5);
    // This restarts the averaged trail but leaves the found flags as they are; those are cleared
    // by ResetAveragedCentGrav, which in turn keeps the user's settings.
    e->Tracking().ResetAveragedTrack();
    EXPECT_EQ(rat.averagedCentre.trailHead, 0);
    EXPECT_TRUE(rat.averagedCentre.found);
    e->Tracking().ResetAveragedCentGrav();
    EXPECT_FALSE(rat.averagedCentre.found);
    EXPECT_FALSE(rat.averagedCentre.foundPrevious);
    EXPECT_TRUE(rat.averagedCentre.show);  // settings stay
    EXPECT_EQ(rat.averagedCentre.ledUsed, (std::array<bool, 3>{true, false, false}));

    // Besides asking the tracker to start afresh, this sets the motion measure according to the
    // processing mode. In standard mode it comes back on although it was turned off above; in
    // basic mode, below, it stays off.
    e->Tracking().ResetBodyTracking();
    EXPECT_TRUE(e->Tracking().GetBodyTracker()->reinitialise);
    EXPECT_TRUE(e->Tracking().BodySettings().IsMotionMeasureOn());  // modes 6 and 7 measure motion
    e->Source().SetProcessingMode(ProcessingMode::kBasic);
    e->Tracking().BodySettings().SetMotionMeasure(false);
    e->Tracking().ResetBodyTracking();
    EXPECT_FALSE(e->Tracking().BodySettings().IsMotionMeasureOn());
}

TEST_F(ControlOpsTest, MagnifierEnlargesTheFrozenNeighbourhoodAroundThePoint)
{
    auto e = MakeEngine();
    {
        std::lock_guard<ChannelEngine> lock(*e);
        e->Source().SetSourceKind(kInputCamera);
        e->Source().SetProcessingMode(ProcessingMode::kStandard);
        e->Source().SetSourceRole(kRoleBehavior);
        e->Source().SetCameraModel(kCameraFireflyMvMono);
        e->Source().SetCameraFrameSize(64, 48);
        e->Source().SetFirstFramePending();
    }
    std::vector<std::uint8_t> image(64 * 48);
    // The largest value is 63 * 3 + 47 = 236, so nothing wraps in a byte. A step of one pixel
    // changes the value by 3 in x and by 1 in y, which lets neighbouring source pixels be told
    // apart.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) image[static_cast<std::size_t>(y * 64 + x)] = static_cast<std::uint8_t>(x * 3 + y);
    auto feed = [&](std::uint32_t n) {
        std::lock_guard<ChannelEngine> lock(*e);
        e->OnCameraFrame(image.data(), n, CameraTimeStamp{}, 0);
    };
    feed(1);
    const std::size_t bytes = static_cast<std::size_t>(e->GetFrameBufferSize());
    // A copy is needed because the magnifier draws into the working buffer itself. Later
    // expectations are read from this copy and not from the changed buffer.
    const std::vector<std::uint8_t> frozen(e->WorkingBuffer()->data(), e->WorkingBuffer()->data() + bytes);
    auto src = [&](int x, int y) {
        return frozen[static_cast<std::size_t>(y) * e->GetFrameGeometry()->workingStep + x * 4];
    };

    e->Display().SetFreezeDisplay(true);
    feed(2);  // the kept frame
    e->Display().SetMagnifierPoint(30, 20);
    e->Display().SetMagnifier(true);
    feed(3);
    // Source pixel (30 + i, 20 + j) covers the 11 x 11 block centred on
    // (30 + 11 i, 20 + 11 j); pixels of the block edges and beyond the
    // picture's reach are checked, and the frame clips the picture.
    const struct {
        // The source offset is the distance from the point divided by 11 and rounded. For (63, 47)
        // this is 33 / 11 = 3 and 27 / 11 = 2.45, so source (33, 22); for (0, 0) it is -2.7 and
        // -1.8, so source (27, 18).
        int x, y, sx, sy;
    } cases[] = {{30, 20, 30, 20}, {25, 15, 30, 20}, {35, 25, 30, 20}, {36, 20, 31, 20},
                 {24, 20, 29, 20}, {41, 31, 31, 21}, {63, 47, 33, 22}, {0, 0, 27, 18}};
    for (const auto& c : cases) EXPECT_EQ(Pixel(*e, c.x, c.y)[0], src(c.sx, c.sy)) << c.x << "," << c.y;
    // The fourth byte comes from the source pixel as well; the magnifier copies whole pixels.
    EXPECT_EQ(Pixel(*e, 30, 20)[3],
              frozen[static_cast<std::size_t>(20) * e->GetFrameGeometry()->workingStep + 30 * 4 + 3]);

    // At the frame's corner the neighbourhood is clipped; nothing is written
    // outside the frame (the sanitizers watch), and off again shows the
    // plain frozen frame.
    e->Display().SetMagnifierPoint(63, 47);
    feed(4);
    EXPECT_EQ(Pixel(*e, 63, 47)[0], src(63, 47));
    // One block to the left and up: 63 - 11 = 52 and 47 - 11 = 36, which shows source pixel (62,
    // 46).
    EXPECT_EQ(Pixel(*e, 52, 36)[0], src(62, 46));
    e->Display().SetMagnifier(false);
    feed(5);
    // The whole buffer must match, not just the magnified part. This shows that the kept frame was
    // never drawn on while the magnifier was in use.
    EXPECT_TRUE(std::equal(frozen.begin(), frozen.end(), e->WorkingBuffer()->data()));
}

TEST_F(ControlOpsTest, DarkAndSaturatedFractionsAndFlags)
{
    auto e = MakeEngine(50, 20);  // 1000 pixels
    const int step = e->GetFrameGeometry()->workingStep;
    // The buffer is sized by the row step, but the fractions below are of 50 * 20 = 1000 pixels,
    // so bytes beyond the visible width must not be counted.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(step) * 20, 128);
    auto set = [&](int n, std::uint8_t v) {
        for (int i = 0; i < n; ++i) {
            // The pixels are filled row by row: i = 51 is row 1, column 1.
            std::uint8_t* p = &frame[static_cast<std::size_t>(i / 50) * step + (i % 50) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 0x5A;  // the fourth byte is not part of the colour
        }
    };
    const struct {
        // Both limits must be exceeded, not just reached: 20 of 1000 is exactly 0.02 and not
        // saturated, 21 is; 500 is exactly 0.5 and not dark, 501 is. In the last case white covers
        // 30 of the 600 black pixels, which leaves 570, or 0.57, still dark.
        int white, black;
        bool saturated, dark;
    } cases[] = {{20, 0, false, false},
                 {21, 0, true, false},
                 {0, 500, false, false},
                 {0, 501, false, true},
                 {30, 600, true, true}};
    for (const auto& c : cases) {
        std::fill(frame.begin(), frame.end(), 128);
        set(c.black, 0);
        set(c.white, 0xFF);  // white pixels first, over part of the black ones
        const auto m = e->Display().MeasureDarkAndSaturated(frame.data(), 0.5, 0.02);
        EXPECT_EQ(m.saturated, c.saturated) << c.white << " " << c.black;
        EXPECT_EQ(m.dark, c.dark) << c.white << " " << c.black;
        EXPECT_DOUBLE_EQ(m.saturatedFraction, c.white / 1000.0);
        EXPECT_DOUBLE_EQ(m.darkFraction, std::max(c.black - c.white, 0) / 1000.0);
        // The measure is also kept by the display, so a later reader gets the flags without
        // passing the frame again.
        EXPECT_EQ(e->Display().GetDarkSaturated().saturated, c.saturated);
    }
}

TEST_F(ControlOpsTest, CheckerboardVerdictNamesTheReasonAndMarksTheCorners)
{
    auto e = MakeEngine(320, 240);
    ShowInWindow(*e);
    {
        // The text is yellow and the corner circles are green, so the text can be found by its
        // colour alone even where both share the top rows.
        e->Display().SetTimecodeColor(255, 255, 0);
    }
    const int step = e->GetFrameGeometry()->workingStep;
    auto fill = [&](int whitePercent, int blackPercent) {
        std::uint8_t* f = e->WorkingBuffer()->data();
        std::fill(f, f + static_cast<std::size_t>(step) * 240, 100);
        // Of 76800 pixels, 3 percent are 2304 and 60 percent are 46080. White takes the first
        // pixels and black the ones after it, so here, unlike in the test above, neither covers
        // the other.
        const int total = 320 * 240, white = total * whitePercent / 100, black = total * blackPercent / 100;
        for (int i = 0; i < white + black; ++i) {
            std::uint8_t* p = f + static_cast<std::size_t>(i / 320) * step + (i % 320) * 4;
            p[0] = p[1] = p[2] = i < white ? 0xFF : 0;
        }
    };
    const std::vector<CheckerCorner> two{{40.0f, 40.4f}, {100.6f, 200.0f}};
    const struct {
        // The reasons have an order: too bright, too dark, no corners at all, then some corners
        // but not the full board. A board that was found gives no text, even with half the frame
        // white and half black.
        int white, black;
        bool corners, found;
        const char* text;
    } cases[] = {
        {3, 60, true, false, "Too bright"},  // bright wins over dark
        {0, 60, true, false, "Too dark"},
        {0, 0, false, false, "Wrong or part board"},
        {1, 40, true, false, "Cannot find all corners"},
        {50, 50, true, true, ""},
    };
    for (const auto& c : cases) {
        fill(c.white, c.black);
        const std::vector<CheckerCorner> corners = c.corners ? two : std::vector<CheckerCorner>{};
        // The counter runs on over the cases, so each verdict is checked for exactly one more
        // presented frame.
        const auto before = e->FrameStats().framesPresented;
        EXPECT_EQ(e->Display().DrawCheckerboardVerdict(corners, c.found), c.text);
        EXPECT_EQ(e->FrameStats().framesPresented, before + 1);
        const cv::Mat& layer = e->GetTrackOverlay()->ContourLayer();
        // A corner's circle (radius 4) at x rounded, height - y rounded, green.
        if (c.corners) {
            // Corners have y counted from the bottom while at() takes the row first. Corner (40,
            // 40.4) lies at row 240 - 40.4 = 199.6, rounded to 200, and its ring is met four
            // pixels to the right, at column 44. The second corner's x of 100.6 rounds to 101.
            const cv::Vec4b ring = layer.at<cv::Vec4b>(240 - 40, 40 + 4);
            EXPECT_EQ(ring, cv::Vec4b(0, 255, 0, 0));
            EXPECT_EQ(layer.at<cv::Vec4b>(240 - 40, 40), cv::Vec4b(0, 0, 0, 0));  // not filled
            EXPECT_EQ(layer.at<cv::Vec4b>(240 - 200, 101 + 4), cv::Vec4b(0, 255, 0, 0));
        }
        // The text: the timecode colour in the top rows, nowhere without one.
        const cv::Mat top = layer.rowRange(0, 40);
        std::uint8_t r = 0, g = 0, b = 0;
        e->Display().GetTimecodeColor(r, g, b);
        cv::Mat text;
        // The lower and upper bound are the same, so only exact matches count. The colour is
        // turned to blue, green, red order for the layer, with a fourth byte of 0.
        cv::inRange(top, cv::Scalar(b, g, r, 0), cv::Scalar(b, g, r, 0), text);
        const int textPixels = cv::countNonZero(text);
        EXPECT_EQ(textPixels > 0, *c.text != '\0') << c.text;
    }
    // The verdict clears the layer first: a stale notice goes.
    e->Display().DrawLowAccuracyNotice();
    // No corners and a found board leave nothing to draw, so an empty layer here means that the
    // old notice was removed.
    EXPECT_EQ(e->Display().DrawCheckerboardVerdict({}, true), "");
    EXPECT_TRUE(AllZero(e->GetTrackOverlay()->ContourLayer()));
    e->Display().DrawLowAccuracyNotice();
    EXPECT_FALSE(AllZero(e->GetTrackOverlay()->ContourLayer()));
    const int copies = window.Stats(0).contourCopies;
    e->Display().DrawCheckerboardCorners(two);
    EXPECT_EQ(window.Stats(0).contourCopies, copies + 1);
}

TEST_F(ControlOpsTest, ThreeDServicesGiveTheTrackedKindsConnections)
{
    auto e = MakeEngine();
    ChannelEngine3DServices services(*e);
    // A unique_lock lets the test hold the engine while it changes settings and release it before
    // each call to the services.
    std::unique_lock<ChannelEngine> lock(*e);
    auto ledsAccess = e->Tracking().LedConnections();
    CMrkConnect& leds = *ledsAccess;
    leds.AddConnection();
    leds.SetFirstMarker(0, 0);
    leds.SetSecondMarker(0, 2);
    leds.SetColor(0, 255, 0, 51);
    leds.AddConnection();  // names an LED that does not exist
    // LED 7 is out of range, so this connection must be left out of the result instead of being
    // passed on with a bad index.
    leds.SetFirstMarker(1, 1);
    leds.SetSecondMarker(1, 7);
    e->Tracking().MarkerConnections()->AddConnection();
    e->Tracking().MarkerConnections()->SetFirstMarker(0, 3);
    e->Tracking().MarkerConnections()->SetSecondMarker(0, 11);
    lock.unlock();

    EXPECT_TRUE(services.Connections().empty());  // nothing tracked
    lock.lock();
    e->Source().SetTrackingType(TrackingType::kLed);
    lock.unlock();
    EXPECT_TRUE(services.IsLedTracking());
    EXPECT_FALSE(services.IsMarkerTracking());
    const std::vector<Connection3D> c = services.Connections();
    ASSERT_EQ(c.size(), 1u);
    // Colour bytes become fractions of 255: 255 gives 1.0, 0 gives 0.0 and 51 gives 0.2.
    EXPECT_EQ(c[0], (Connection3D{0, 2, 1.0f, 0.0f, 0.2f}));
    lock.lock();
    // Extended markers count as marker tracking and use the same connection list as plain markers,
    // here the one from marker 3 to marker 11.
    e->Source().SetTrackingType(TrackingType::kExtendedMarkers);
    lock.unlock();
    EXPECT_TRUE(services.IsMarkerTracking());
    ASSERT_EQ(services.Connections().size(), 1u);
    EXPECT_EQ(services.Connections()[0].second, 11);
}

TEST_F(ControlOpsTest, SingleBarEndsAndCameraSubMode)
{
    auto e = MakeEngine();
    std::lock_guard<ChannelEngine> lock(*e);
    e->Calibration().SetCalibHorzBar(1, 2, 30, 4);
    e->Calibration().SetCalibVertBar(5, 6, 7, 40);
    EXPECT_EQ(e->Calibration().GetCalibHorizBarEnd1(), (std::array<int, 2>{1, 2}));
    EXPECT_EQ(e->Calibration().GetCalibHorizBarEnd2(), (std::array<int, 2>{30, 4}));
    EXPECT_EQ(e->Calibration().GetCalibVertBarEnd1(), (std::array<int, 2>{5, 6}));
    // The camera sub mode and the processing sub mode share one value: setting the first is seen
    // through both getters.
    e->Source().SetCameraSubMode(1);
    EXPECT_EQ(e->Source().GetCameraSubMode(), 1);
    EXPECT_EQ(e->Source().GetProcessingSubMode(), 1);
}

TEST_F(ControlOpsTest, TheTrackingAreaMovesEveryObjectAndKeepsItsSizes)
{
    auto e = MakeEngine();
    std::lock_guard<ChannelEngine> lock(*e);
    ASSERT_NE(e->Arena().CreateArena().Get(), nullptr);
    ASSERT_NE(e->Arena().AddArenaRectangle(20.0f, 24.0f, 10.0f, 12.0f, 0.0f, 3), nullptr);
    e->Arena().ArenaChanged();
    const auto ratAccess = e->GetAnimal();
    HZN_OneRat& rat = *ratAccess;
    const AreaRect want = e->Tracking().TrackingAreaRect();
    ASSERT_LT(want.right - want.left, 60);  // the arena's, not the frame's
    // The marker must not have the wanted bounds yet; otherwise the checks after ApplyTrackingArea
    // would pass even if it did nothing. No tracking type is set in this test, so the area has to
    // reach body, LED and marker alike.
    ASSERT_NE(rat.markers[11].full.right, want.right);
    rat.leds[1].full.minSize = 7;
    e->Tracking().ApplyTrackingArea();
    // An initializer list needs one element type, so the body, LED and marker pointers are cast to
    // their common base.
    for (const HZN_TrackObject* o :
         {static_cast<const HZN_TrackObject*>(&rat.body), static_cast<const HZN_TrackObject*>(&rat.leds[1]),
          static_cast<const HZN_TrackObject*>(&rat.markers[11])}) {
        EXPECT_EQ(o->full.left, want.left);
        EXPECT_EQ(o->full.top, want.top);
        EXPECT_EQ(o->full.right, want.right);
        EXPECT_EQ(o->full.bottom, want.bottom);
    }
    EXPECT_EQ(rat.leds[1].full.minSize, 7);
}

TEST_F(ControlOpsTest, ATrackingModeStartsItsTrackerInTheTrackingArea)
{
    struct Case {
        TrackingType mode;
        bool body, leds, markers;
    };
    const Case cases[] = {{TrackingType::kBody, true, false, false},
                          {TrackingType::kLed, false, true, false},
                          {TrackingType::kMarkers, false, false, true},
                          {TrackingType::kExtendedMarkers, false, false, true},
                          {TrackingType::kNone, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(StoredValue(c.mode));
        auto e = MakeEngine();
        ShowInWindow(*e);
        std::lock_guard<ChannelEngine> lock(*e);
        ASSERT_NE(e->Arena().CreateArena().Get(), nullptr);
        ASSERT_NE(e->Arena().AddArenaRectangle(20.0f, 24.0f, 10.0f, 12.0f, 0.0f, 3), nullptr);
        e->Arena().ArenaChanged();
        const AreaRect area = e->Tracking().TrackingAreaRect();
        const auto ratAccess = e->GetAnimal();
        HZN_OneRat& rat = *ratAccess;
        // A colour set without its vector, a trail under way.
        rat.leds[1].targetR = 3;
        rat.leds[1].targetG = 4;
        rat.leds[1].targetB = 0;
        // The value -1 marks a vector that has not been computed. The colour (3, 4, 0) has the
        // length sqrt(9 + 16) = 5, which is expected as the first element once LED tracking
        // starts.
        rat.leds[1].colorVector.fill(-1.0f);
        rat.body.trailHead = 5;
        rat.body.trailRestart = false;
        // The window belongs to the fixture and its counter runs on over the cases, so the count
        // is taken just before the mode changes.
        const int presented = window.Stats(0).contourCopies;

        e->Source().ApplyTrackingMode(c.mode);
        EXPECT_EQ(e->Source().GetTrackingType(), c.mode);
        EXPECT_TRUE(rat.body.trailRestart);
        EXPECT_EQ(window.Stats(0).contourCopies, presented + 1);  // the view shows the cleared track
        // Comparing two truth values checks both directions: the chosen kind must have the area's
        // right edge, and the other kinds must not have been moved to it.
        EXPECT_EQ(rat.body.full.right == area.right, c.body);
        EXPECT_EQ(rat.leds[0].full.right == area.right, c.leds);
        EXPECT_EQ(rat.markers[11].full.right == area.right, c.markers);
        if (c.leds)
            EXPECT_FLOAT_EQ(rat.leds[1].colorVector[0], 5.0f);
        else
            EXPECT_FLOAT_EQ(rat.leds[1].colorVector[0], -1.0f);
    }
}

TEST_F(ControlOpsTest, ReprocessRequestRedoesAPausedRecordedFrameOnly)
{
    for (bool recorded : {false, true}) {
        SCOPED_TRACE(recorded);
        auto e = MakeEngine();
        SyntheticFileReader::Options o;
        o.width = 64;
        o.height = 48;
        o.frameCount = 10;
        o.recordedData = recorded;
        {
            std::lock_guard<ChannelEngine> lock(*e);
            e->Source().SetSourceKind(kInputFile);
            e->Source().SetProcessingMode(ProcessingMode::kStandard);
            e->Source().SetSourceRole(kRoleBehavior);
        }
        auto reader = std::make_unique<SyntheticFileReader>(o);
        // The reader is moved into the engine below. This plain pointer does not own it and serves
        // only to read the call count while the engine lives.
        SyntheticFileReader* raw = reader.get();
        ASSERT_TRUE(e->Files().OpenVideoFile(std::move(reader)));
        // A tick sets the shared playback position to frame 3 each time, so repeated ticks stand
        // for a paused file.
        auto tick = [&] {
            context.playback.targetFrame = 3;
            std::lock_guard<ChannelEngine> lock(*e);
            e->OnFileFrame();
        };
        tick();
        tick();  // the same frame again: not decoded twice
        const int once = raw->ReadCount();
        e->Files().RequestFrameReprocess();
        tick();
        // The request costs one more read for a recorded file. For any other file it has no
        // effect, and the count stays where the second tick left it.
        EXPECT_EQ(raw->ReadCount(), once + (recorded ? 1 : 0));
    }
}

TEST(SettingsMemoryFile, GrowsInSteps)
{
    SettingsMemoryFile f;
    EXPECT_EQ(f.Capacity(), 0u);
    const std::vector<std::uint8_t> a(1500, 7);
    f.Write(a);
    EXPECT_EQ(f.Size(), 1500u);
    // The capacity grows in steps of 1024 bytes: 1500 bytes need two steps, 2048, and the 3003
    // bytes further down need three, 3072.
    EXPECT_EQ(f.Capacity(), 2048u);
    f.Seek(10);
    const std::uint8_t b[3] = {1, 2, 3};
    f.Write(b);
    EXPECT_EQ(f.Size(), 1500u);  // overwritten in place
    EXPECT_EQ(f.Bytes()[11], 2);
    // The position may lie past the end. Writing three bytes at 3000 moves the size to 3003, and
    // the bytes from 1500 to 2999 become the gap.
    f.Seek(3000);
    f.Write(b);
    EXPECT_EQ(f.Size(), 3003u);
    EXPECT_EQ(f.Capacity(), 3072u);
    EXPECT_EQ(f.Bytes()[2000], 0);  // the gap reads as zero
}

TEST_F(ControlOpsTest, SettingsMemoryFileIsHandedOnOnce)
{
    auto e = MakeEngine();
    EXPECT_FALSE(e->Recording().CommitSettingsMemoryFile());
    SettingsMemoryFile& f = e->Recording().CreateSettingsMemoryFile();
    const std::uint8_t b[3] = {1, 2, 3};
    f.Write(b);
    EXPECT_EQ(e->Recording().GetSettingsMemoryFile(), &f);
    EXPECT_TRUE(e->Recording().CommitSettingsMemoryFile());
    // A commit takes the file away from the engine, so the getter gives null and a second commit
    // has nothing to hand on.
    EXPECT_EQ(e->Recording().GetSettingsMemoryFile(), nullptr);
    EXPECT_FALSE(e->Recording().CommitSettingsMemoryFile());
}

TEST_F(ControlOpsTest, ClosingAVideoFileFreesItsSettingsMemoryFileAndSession)
{
    auto e = MakeEngine();
    std::lock_guard<ChannelEngine> lock(*e);
    // With no file open there is nothing to close.
    e->Recording().CreateSettingsMemoryFile();
    e->Files().CloseVideoFile();
    // A close without an open file returns without touching the memory file; it is the open file
    // that ties the two together.
    EXPECT_NE(e->Recording().GetSettingsMemoryFile(), nullptr);
    SyntheticFileReader::Options o;
    o.width = 64;
    o.height = 48;
    o.recordedData = true;
    ASSERT_TRUE(e->Files().OpenVideoFile(std::make_unique<SyntheticFileReader>(o)));
    e->Files().SetFileTrialIndex(4);
    e->Recording().CreateSettingsMemoryFile();
    e->Files().CloseVideoFile();
    EXPECT_EQ(e->Recording().GetSettingsMemoryFile(), nullptr);
    EXPECT_FALSE(e->Recording().CommitSettingsMemoryFile());
    // The trial index 4 belonged to the closed file, and -1 stands for no trial.
    EXPECT_EQ(e->Files().GetFileTrialIndex(), -1);
}

TEST_F(ControlOpsTest, TheDisplayOperationsAndStepsTakeTheEngineLock)
{
    auto e = MakeEngine();
    ShowInWindow(*e);
    EngineDisplay& d = e->Display();
    // An operation takes the engine lock itself: taken under a lock of a
    // higher rank, the order checker sees it.
    platform::RecursiveLock higher{platform::LockRank::kRecorder, "higher"};
    std::vector<std::string> taken;
    platform::RecursiveLock::SetLockOrderHandler(
        [&](const platform::RecursiveLock& taking, const platform::RecursiveLock&) {
            taken.emplace_back(taking.Name());
        });
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"BuildLabelImages", [&] { d.BuildLabelImages(); }},
        {"ClearOverlay", [&] { d.ClearOverlay(true); }},
        {"SetFreezeDisplay", [&] { d.SetFreezeDisplay(false); }},
        {"IsMagnifierOn", [&] { (void)d.IsMagnifierOn(); }},
        {"GetDarkSaturated", [&] { (void)d.GetDarkSaturated(); }},
        {"DrawLowAccuracyNotice", [&] { d.DrawLowAccuracyNotice(); }},
        {"RedrawTrack", [&] { d.RedrawTrack(); }},
        // The frame path's steps take it too.
        {"EnsureLabelImages", [&] { d.EnsureLabelImages(); }},
        {"OverlayAccess", [&] { (void)d.OverlayAccess(); }},
        {"ComposeFrameLabels", [&] { d.ComposeFrameLabels(); }},
        {"ComposeDisplayLabels", [&] { d.ComposeDisplayLabels(); }},
        {"PresentFrame", [&] { d.PresentFrame(); }},
        {"DrawMagnifier", [&] { d.DrawMagnifier(); }},
    };
    for (const auto& [name, call] : operations) {
        taken.clear();
        {
            std::lock_guard<platform::RecursiveLock> guard(higher);
            call();
        }
        ASSERT_FALSE(taken.empty()) << name;
        // The first entry is checked, not just any entry: the engine lock has to come before any
        // other lock that the operation takes out of order.
        EXPECT_EQ(taken.front(), "engine") << name;
    }
    // An empty handler replaces the lambda, which refers to the local list of names.
    platform::RecursiveLock::SetLockOrderHandler({});
}

}  // namespace
}  // namespace brennot
