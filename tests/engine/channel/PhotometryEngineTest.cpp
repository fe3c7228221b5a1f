/*
 * Runs photometry sources on drawn light spots of known grey level, so that the expected fibre
 * values can be worked out by hand. Camera tests pass grey frames straight to the engine; file
 * tests open a made-up video and ask for frames by index, with or without a data file of stored
 * values beside it. A frame is measured or looked up by the photometry tracker, whose values then
 * go to the recorder, the photometry events and the drawn view. An arena must exist before fibres
 * are added, and frames are fed under the engine lock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_BasicZOI.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/frames/FileFrameReader.h"
#include "engine/recorder/DataFile.h"
#include "engine/tracking/HZN_TrackingFunctionPhoto.h"
#include "platform/PostedMessages.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

constexpr int kW = 320;
constexpr int kH = 240;

// Shared set-up for camera sources. The engines are locals of the tests, so they are gone before
// the context and the message queue they work with.
class PhotometryEngineTest : public ::testing::Test {
protected:
    void SetUp() override { context.SetMainWindow(&messages); }

    std::unique_ptr<ChannelEngine> MakeEngine()
    {
        auto engine = std::make_unique<ChannelEngine>(context);
        // Channel 2 is also the index under which the tests fetch this source's view settings with
        // VisualizPhotoSettings(2).
        EXPECT_TRUE(engine->Init(2, kW, kH));
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(kInputCamera);
        engine->Source().SetProcessingMode(ProcessingMode::kStandard);
        engine->Source().SetSourceRole(kRolePhotometry);
        engine->Source().SetCameraModel(kCameraFireflyMvMono);
        engine->Source().SetCameraFrameSize(kW, kH);
        engine->Source().SetFirstFramePending();
        return engine;
    }

    // Adds one zone and makes it fibre n. As a zone is appended and then shaped by its index, n
    // has to be the number of zones already there: call it with 0, 1, 2 in turn, after
    // CreateArena. The size of 12 keeps the fibre inside the spots of radius 14 drawn around the
    // same centre, so the dark ground does not enter its mean.
    void AddFibre(ChannelEngine& engine, int n, float x, float y)
    {
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(2));
        engine.Arena().AddZoneCircle(n, x, y, 12.0f, 12.0f, 0.0f, 3);
        engine.Photometry().AddPhotometryFiber(n);
        engine.Arena().ArenaChanged();
    }

    // Draws the spots on a ground of 5 and hands the frame over as a camera would. The pixels go
    // into a member, so the memory given to the engine stays valid after the call until the next
    // Feed overwrites it. One byte a pixel makes total() the byte count, 320 * 240 = 76800.
    void Feed(ChannelEngine& engine, std::uint32_t counter, const std::vector<std::pair<cv::Point, int>>& spots)
    {
        cv::Mat image(kH, kW, CV_8UC1, cv::Scalar(5));
        for (const auto& [c, v] : spots) cv::circle(image, c, 14, cv::Scalar(v), cv::FILLED);
        buffer.assign(image.data, image.data + image.total());
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnCameraFrame(buffer.data(), counter, CameraTimeStamp{}, 0);
    }

    EngineContext context;
    platform::MessageQueue messages;
    std::vector<std::uint8_t> buffer;
};

/// A photometry video file: fibre spots on a dark ground, spot k of frame n
/// in colour spots(n)[k] (blue, green, red).
class SpotFile : public FileFrameReader {
public:
    using Colours = std::function<std::vector<cv::Vec3b>(int)>;
    SpotFile(std::vector<cv::Point> centres, Colours colours, int frames, bool recorded)
        : centres_(std::move(centres)), colours_(std::move(colours)), frames_(frames), recorded_(recorded)
    {
    }
    int Width() const override { return kW; }
    int Height() const override { return kH; }
    int FrameCount() const override { return frames_; }
    double FrameRate() const override { return 30.0; }
    // The matrix wraps the caller's memory and takes its row length, so drawing writes straight
    // into the output with no copy. The colour function must return at least one colour for each
    // centre, as the loop runs over the centres.
    bool ReadFrame(int index, std::uint8_t* bgr, std::size_t rowBytes) override
    {
        cv::Mat frame(kH, kW, CV_8UC3, bgr, rowBytes);
        frame.setTo(cv::Scalar(5, 5, 5));
        const std::vector<cv::Vec3b> c = colours_(index);
        for (std::size_t k = 0; k < centres_.size(); ++k)
            cv::circle(frame, centres_[k], 14, cv::Scalar(c[k][0], c[k][1], c[k][2]), cv::FILLED);
        return true;
    }
    bool HasRecordedData() const override { return recorded_; }
    std::optional<RecordedFrameValues> RecordedValues(int index) override
    {
        if (!recorded_) return std::nullopt;
        // Times follow the 30 frames a second of FrameRate and numbers start at 1: index 3 gives
        // 0.1 s and frame number 4.
        RecordedFrameValues v;
        v.frameTime = index / 30.0;
        v.frameNumber = index + 1;
        return v;
    }

private:
    std::vector<cv::Point> centres_;
    Colours colours_;
    int frames_;
    bool recorded_;
};

// Adds file sources to the camera fixture: OpenFile gives a source with two fibres and Show plays
// a single frame by its index.
class PhotometryFileTest : public PhotometryEngineTest {
protected:
    // Role and file name are set before the video is opened, because opening uses both to find the
    // data file of stored values. With the default empty name a test gets a source for measuring,
    // or opens a data file itself. The fibres sit at fixed centres, so a file must draw its spots
    // at (80, 100) and (220, 140) to be measured on them.
    std::unique_ptr<ChannelEngine> OpenFile(std::unique_ptr<SpotFile> file, const std::string& name = {})
    {
        auto engine = std::make_unique<ChannelEngine>(context);
        EXPECT_TRUE(engine->Init(2, kW, kH));
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            engine->Source().SetSourceKind(kInputFile);
            engine->Source().SetProcessingMode(ProcessingMode::kStandard);
            engine->Source().SetSourceRole(kRolePhotometry);
            engine->Files().SetVideoFileName(name);
            EXPECT_TRUE(engine->Files().OpenVideoFile(std::move(file)));
            engine->Arena().CreateArena();
        }
        AddFibre(*engine, 0, 80.0f, 100.0f);
        AddFibre(*engine, 1, 220.0f, 140.0f);
        return engine;
    }
    void Show(ChannelEngine& engine, int frame)
    {
        // The frame to show is taken from the shared playback state, so it is set before
        // OnFileFrame runs. Indexes may jump or go back.
        context.playback.targetFrame = frame;
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnFileFrame();
    }
};

TEST_F(PhotometryEngineTest, FibresAreMeasuredEveryFrameAndHandedToTheRecorder)
{
    auto engine = MakeEngine();
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Arena().CreateArena();
    }
    AddFibre(*engine, 0, 80.0f, 100.0f);
    AddFibre(*engine, 1, 220.0f, 140.0f);
    for (std::uint32_t n = 1; n <= 40; ++n) Feed(*engine, n, {{{80, 100}, 120}, {{220, 140}, 200}});
    std::lock_guard<ChannelEngine> guard(*engine);
    // The access object is kept in a local for as long as the reference below is used; binding the
    // reference to a temporary's result would let the access end at once.
    auto photoAccess = engine->Photometry().GetPhotometryTracker();
    const HZN_TrackingFunctionPhoto& photo = *photoAccess;
    ASSERT_EQ(photo.ChainCount(), 2);
    EXPECT_NEAR(photo.GetRaw(0), 120.0f, 0.5f);
    EXPECT_NEAR(photo.GetRaw(1), 200.0f, 0.5f);
    // With a constant light the baseline F0 settles on the level itself, so the normalised value
    // (F - F0) / F0 is 0.
    EXPECT_NEAR(photo.GetBaseline(1), 200.0f, 0.5f);
    EXPECT_NEAR(photo.GetNormalised(1), 0.0f, 1e-3f);
    auto rvAccess = engine->Recording().RecordingValues();
    const RecordingFrameValues& rv = *rvAccess;
    ASSERT_EQ(rv.fiberValues.size(), 2u);
    EXPECT_FLOAT_EQ(rv.fiberValues[1][0], photo.GetRaw(1));
    EXPECT_FLOAT_EQ(engine->Photometry().GetFiberTau0(0), 0.75f);
    EXPECT_TRUE(engine->Photometry().SetFiberDenoisingWindow(0.5f, 0));
    // A window of 0 is refused and leaves the setting alone, which is why the getter below still
    // gives 0.5.
    EXPECT_FALSE(engine->Photometry().SetFiberDenoisingWindow(0.0f, 0));
    EXPECT_FLOAT_EQ(engine->Photometry().GetFiberTau2(0), 0.5f);
    // The photometry graph is told about the frames.
    bool graph = false;
    // Other messages may be in the queue too, so the loop looks for one of the graph's kind and
    // does not rely on a position or a count.
    for (const auto& m : messages.TakeAll()) graph = graph || m.message == engine_message::kPhotometryGraph;
    EXPECT_TRUE(graph);
}

TEST_F(PhotometryEngineTest, PhotometryEventsFollowTheMeasuredFibres)
{
    auto engine = MakeEngine();
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Arena().CreateArena();
    }
    AddFibre(*engine, 0, 80.0f, 100.0f);
    AddFibre(*engine, 1, 220.0f, 140.0f);
    HZN_TrackEvent* bright;
    HZN_TrackEvent* dim;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        // Both events get the same rule, raw intensity above 150 with no waiting time, and differ
        // only in their fibre. Fibre 0 at 120 stays below the threshold and fibre 1 at 200 passes
        // it.
        for (HZN_TrackEvent** e : {&bright, &dim}) {
            *e = engine->Events().AddTrackEvent().Get();
            (*e)->target = kTargetPhotometry;
            (*e)->condition = kConditionAbove;
            (*e)->dataSource = 0;  // raw intensity
            (*e)->rawThreshold = 150.0;
            (*e)->timeThreshold = 0;
        }
        // For a photometry event the zone index holds the number of the fibre.
        bright->zoneIndex = 1;
        dim->zoneIndex = 0;
    }
    for (std::uint32_t n = 1; n <= 5; ++n) Feed(*engine, n, {{{80, 100}, 120}, {{220, 140}, 200}});
    std::lock_guard<ChannelEngine> guard(*engine);
    EXPECT_TRUE(bright->computeBasic.active);
    EXPECT_NEAR(bright->currentValue, 200.0, 0.5);
    EXPECT_FALSE(dim->computeBasic.active);
    EXPECT_NEAR(dim->currentValue, 120.0, 0.5);

    // Restarting fibre 1 leaves its events without a value, and only those.
    engine->Photometry().RestartPhotometryChain(1);
    // The value changes at the restart itself, with no frame in between: the test holds the lock
    // from the last frame on.
    EXPECT_DOUBLE_EQ(bright->currentValue, -2.0);
    EXPECT_NEAR(dim->currentValue, 120.0, 0.5);
}

// Deleting a fibre's zone takes its chain and its events' fibre with it; the
// later fibres move down, with their chains and their events.
TEST_F(PhotometryEngineTest, DeletingAFibreZoneRenumbersTheFibresOfItsEvents)
{
    auto engine = MakeEngine();
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Arena().CreateArena();
    }
    // Three levels that can be told apart, 100, 120 and 200, so a raw value shows which fibre a
    // chain belongs to after the numbers have moved.
    const cv::Point spots[] = {{60, 100}, {160, 100}, {260, 100}};
    for (int n = 0; n < 3; ++n) AddFibre(*engine, n, static_cast<float>(spots[n].x), static_cast<float>(spots[n].y));
    std::vector<HZN_TrackEvent*> events;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        for (int n = 0; n < 3; ++n) {
            auto e = engine->Events().AddTrackEvent();
            e->target = kTargetPhotometry;
            e->condition = kConditionAbove;
            e->dataSource = 0;
            e->rawThreshold = 150.0;
            e->timeThreshold = 0;
            e->zoneIndex = n;
            events.push_back(e.Get());
        }
    }
    for (std::uint32_t n = 1; n <= 3; ++n) Feed(*engine, n, {{spots[0], 100}, {spots[1], 120}, {spots[2], 200}});
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        // Zone 1 is the middle one. Event 0 keeps fibre 0, event 1 loses its fibre and gets -1,
        // and event 2 goes from fibre 2 to 1 along with its chain.
        ASSERT_TRUE(engine->Events().Zones().DeleteArenaZone(1));
        EXPECT_EQ(engine->Photometry().GetPhotometryTracker()->ChainCount(), 2);
        EXPECT_NEAR(engine->Photometry().GetPhotometryTracker()->GetRaw(1), 200.0f, 0.5f)
            << "the third chain moved down";
        EXPECT_EQ(events[0]->zoneIndex, 0);
        EXPECT_EQ(events[1]->zoneIndex, -1);
        EXPECT_EQ(events[2]->zoneIndex, 1);
    }
    // The middle spot is still drawn although its fibre is gone. Event 2 reading 200 and not 120
    // therefore shows that fibre 1 is now measured at the third spot.
    for (std::uint32_t n = 4; n <= 6; ++n) Feed(*engine, n, {{spots[0], 100}, {spots[1], 120}, {spots[2], 200}});
    std::lock_guard<ChannelEngine> guard(*engine);
    EXPECT_TRUE(events[2]->computeBasic.active);
    EXPECT_NEAR(events[2]->currentValue, 200.0, 0.5);
    // The recorder gets one entry for each remaining fibre, so the list shrinks from three to two.
    EXPECT_EQ(engine->Recording().RecordingValues()->fiberValues.size(), 2u);
}

// A fibre is measured over its zone's bounds (right - left by bottom - top)
// only when all four bounds are above 0; a hidden fibre is measured but not
// drawn.
TEST_F(PhotometryEngineTest, FibresAreMeasuredInsideTheirBoundsAndHiddenOnesAreNotDrawn)
{
    auto engine = MakeEngine();
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Arena().CreateArena();
        engine->Source().SetVideoViewOpen(true);
        // The zones are made first and shaped afterwards by index; the photometry is set up again
        // last, once their bounds and the hidden flag are in place.
        for (int n = 0; n < 3; ++n) engine->Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(2));
        engine->Arena().AddZoneRectangle(0, 80.0f, 120.0f, 20.0f, 20.0f, 0.0f, 3);
        engine->Arena().AddZoneRectangle(1, 10.0f, 120.0f, 10.0f, 10.0f, 0.0f, 3);  // touches the left edge
        engine->Arena().AddZoneRectangle(2, 240.0f, 120.0f, 20.0f, 20.0f, 0.0f, 3);
        engine->Arena().Access()->Zone(2)->hidden = true;
        engine->Arena().ArenaChanged();
        engine->Photometry().ReinitPhotometry();
    }
    const HZN_BasicZOI* zone = nullptr;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        zone = engine->Arena().Access()->Zone(0);
        // These two bounds carry the test: above 0 for the first zone, exactly 0 for the one at
        // the edge. If the rectangles changed so that this no longer held, the checks below would
        // prove nothing.
        ASSERT_GT(zone->boundsLeft, 0);
        ASSERT_EQ(engine->Arena().Access()->Zone(1)->boundsLeft, 0);
    }
    // 100 inside the box, 250 on its right column and bottom row.
    cv::Mat image(kH, kW, CV_8UC1, cv::Scalar(100));
    // The right column and bottom row are not part of the measured area. Were either included, its
    // 250s would lift the mean above the exact 100 expected below. Zone 2 has the same height and
    // centre row, so the bright row tests its lower edge as well.
    image.col(zone->boundsRight).setTo(250);
    image.row(zone->boundsBottom).setTo(250);
    buffer.assign(image.data, image.data + image.total());
    // The view settings are reached by channel index and not through the engine, so they are put
    // back at the end of the test for whoever uses channel 2 next.
    HZN_VisualizPhotoStruct& view = VisualizPhotoSettings(2);
    view.displayKind = 0;  // raw values on a fixed range: drawn from the first frame
    view.autoRawRange = false;
    view.rawLow = 0.0f;
    view.rawHigh = 255.0f;
    std::uint64_t drawn = 0;
    // Not every frame fed has to be drawn, so frames go in until the drawn count moves, twelve at
    // the most; the layer is then that of a drawn frame.
    for (std::uint32_t n = 1; n <= 12 && drawn == 0; ++n) {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(buffer.data(), n, CameraTimeStamp{}, 0);
        drawn = engine->FrameStats().framesDrawn;
    }
    ASSERT_GT(drawn, 0u);
    std::lock_guard<ChannelEngine> guard(*engine);
    auto photoAccess = engine->Photometry().GetPhotometryTracker();
    const HZN_TrackingFunctionPhoto& photo = *photoAccess;
    EXPECT_FLOAT_EQ(photo.GetRaw(0), 100.0f);
    EXPECT_FLOAT_EQ(photo.GetRaw(1), 0.0f) << "not valid: not measured";
    EXPECT_FLOAT_EQ(photo.GetRaw(2), 100.0f) << "hidden, still measured";
    const cv::Mat& layer = engine->GetTrackOverlay()->ContourLayer();
    // Adds up the three colour channels in a 50 by 50 box around the point; anything above 0 means
    // an outline was drawn there.
    auto drawnAround = [&](int x, int y) {
        const cv::Scalar sum = cv::sum(layer(cv::Rect(x - 25, y - 25, 50, 50)));
        return sum[0] + sum[1] + sum[2] > 0.0;
    };
    EXPECT_TRUE(drawnAround(80, 120));
    EXPECT_FALSE(drawnAround(240, 120));
    view.ResetPhotoVisualization();
}

TEST_F(PhotometryEngineTest, TheViewsBrightnessShowsOnTheDrawnFramesAndLeavesTheMeasureAlone)
{
    auto engine = MakeEngine();
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Arena().CreateArena();
        engine->Source().SetVideoViewOpen(true);
    }
    AddFibre(*engine, 0, 80.0f, 100.0f);
    HZN_VisualizPhotoStruct& view = VisualizPhotoSettings(2);
    view.value1 = 0.5f;  // half as bright
    std::uint64_t drawn = 0;
    int drawnSeen = 0;
    for (std::uint32_t n = 1; n <= 12; ++n) {
        Feed(*engine, n, {{{80, 100}, 120}});
        std::lock_guard<ChannelEngine> guard(*engine);
        EXPECT_NEAR(engine->Photometry().GetPhotometryTracker()->GetRaw(0), 120.0f, 0.5f) << n;
        // A rise of the drawn count since the last frame tells that this one was drawn, and only
        // then is the brightness applied to the working frame.
        const bool wasDrawn = engine->FrameStats().framesDrawn > drawn;
        drawn = engine->FrameStats().framesDrawn;
        drawnSeen += wasDrawn ? 1 : 0;
        // The first byte of the pixel at row 100, column 80, in the middle of the spot: 120 * 0.5
        // = 60 on a drawn frame, 120 otherwise. The measure above stays at 120 in both cases.
        EXPECT_EQ(engine->WorkingBuffer()->data()[4 * (100 * kW + 80)], wasDrawn ? 60 : 120) << n;
    }
    // Without this the test would pass even if no frame had been drawn and the brightness never
    // used.
    EXPECT_GT(drawnSeen, 0);
    view.ResetPhotoVisualization();
}

TEST_F(PhotometryEngineTest, WithoutAnArenaNothingIsMeasured)
{
    // CreateArena is left out on purpose, and the frames must still go through: no chains and an
    // empty list for the recorder.
    auto engine = MakeEngine();
    for (std::uint32_t n = 1; n <= 3; ++n) Feed(*engine, n, {{{80, 100}, 120}});
    std::lock_guard<ChannelEngine> guard(*engine);
    EXPECT_EQ(engine->Photometry().GetPhotometryTracker()->ChainCount(), 0);
    EXPECT_TRUE(engine->Recording().RecordingValues()->fiberValues.empty());
}

TEST_F(PhotometryEngineTest, TheFibreWindowsKeepTheirSecondsAtEveryRate)
{
    auto engine = MakeEngine();
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Arena().CreateArena();
    }
    AddFibre(*engine, 0, 80, 100);
    std::lock_guard<ChannelEngine> guard(*engine);
    engine->Photometry().SetFiberF0MinimumWindow(2.0f, 0);
    // Samples of the 0.75 s mean, the F0 window (3 s, then 2 s) and five
    // 0.2 s time constants.
    struct Case {
        bool trackingOnly;
        int fps, mean, baseline, response;
    };
    // Sample counts are rounded up: at 15 frames a second 0.75 * 15 = 11.25 gives 12, and at 30 it
    // is 22.5, so 23. The response takes one sample more than its five time constants, 5 * 0.2 *
    // 60 + 1 = 61.
    const Case cases[] = {{false, 60, 45, 120, 61}, {true, 15, 12, 30, 16}, {false, 30, 23, 60, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        if (c.trackingOnly)
            engine->Source().SetTrackingFrameRate(c.fps);
        else
            engine->Source().SetFrameRate(c.fps);
        // The chain is fetched again after each change of rate, so the test does not depend on the
        // earlier one still being there.
        const PhotometryChain* chain = engine->Photometry().GetPhotometryTracker()->Chain(0);
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(chain->mean.WindowLength(), c.mean);
        EXPECT_EQ(chain->baseline.WindowLength(), c.baseline);
        EXPECT_EQ(chain->response.WindowLength(), c.response);
        // The setting stays in seconds through the changes of rate; only the sample counts are
        // worked out anew, and the window does not fall back to 3 s.
        EXPECT_FLOAT_EQ(engine->Photometry().GetFiberTau1(0), 2.0f);
    }
}

TEST_F(PhotometryFileTest, RecordedValuesAreShownAsRecordedAndTheRangesFollowThem)
{
    // The recording's data file: two fibres, frame n stores F = 100 + n and
    // 200 - n, F0 = 90 and 180, (F - F0) / F0 = n / 100 and -n / 100.
    test::TempDir dir{"brennot-photo-recorded"};
    const auto path = dir / "Session1.bnpt";
    {
        DataFile file;
        std::vector<DataFileFiber> fibres(2);
        fibres[1].zoneIndex = fibres[1].fiberNumber = 1;
        ASSERT_TRUE(file.OpenPhotometry(path, fibres));
        for (int n = 0; n < 8; ++n) {
            const float f = static_cast<float>(n);
            // A row holds three values for each fibre, fibre 0 first: F, F0 and the normalised
            // value. Row 4 is 104, 90, 0.04, 196, 180, -0.04.
            const std::vector<float> values{100 + f, 90, f / 100, 200 - f, 180, -f / 100};
            ASSERT_TRUE(file.WriteRow(n, n / 30.0, values));
        }
        ASSERT_TRUE(file.Close());
    }
    auto engine = OpenFile(std::make_unique<SpotFile>(
        std::vector<cv::Point>{{80, 100}, {220, 140}},
        [](int) {
            // The video's own levels, 50 and 60, lie far from the stored ones, so a measured value
            // could not pass for a recorded one.
            return std::vector<cv::Vec3b>{{50, 50, 50}, {60, 60, 60}};
        },
        8, true));
    std::string error;
    EXPECT_FALSE(engine->Photometry().OpenRecordedPhotometryData(dir / "missing.bnpt", &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(engine->Photometry().OpenRecordedPhotometryData(path));
    engine->Source().SetViewSessionsAsRecorded(true);
    // Out of order, so the ranges have to grow at both ends and the last frame shown is not the
    // last one stored.
    for (int frame : {2, 6, 4}) Show(*engine, frame);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        auto photoAccess = engine->Photometry().GetPhotometryTracker();
        const HZN_TrackingFunctionPhoto& photo = *photoAccess;
        // Frame 4's stored values, not the video's grey levels.
        EXPECT_FLOAT_EQ(photo.GetRaw(0), 104.0f);
        EXPECT_FLOAT_EQ(photo.GetBaseline(1), 180.0f);
        // The stored number is shown as it is; working it out again from 196 and 180 would give
        // about 0.09.
        EXPECT_FLOAT_EQ(photo.GetNormalised(1), -0.04f);
        // The automatic ranges span every value shown.
        EXPECT_FLOAT_EQ(photo.rawMin, 102.0f);
        // Frame 2 gives both raw limits, 100 + 2 and 200 - 2, and frame 6 both normalised ones,
        // 0.06 and -0.06. The baselines 90 and 180 take no part, or the lower raw limit would be
        // 90.
        EXPECT_FLOAT_EQ(photo.rawMax, 198.0f);
        EXPECT_FLOAT_EQ(photo.normMin, -0.06f);
        EXPECT_FLOAT_EQ(photo.normMax, 0.06f);
        // Recorded values count as complete after three shown frames, with no window to fill
        // first.
        EXPECT_TRUE(photo.AllChainsComplete(std::vector<PhotometryFibreRegion>(2)));
        // The photometry graph reads single values.
        float v = 0.0f;
        // The arguments are frame, fibre and value, all counted from 0: frame 7 of fibre 1 stores
        // F = 200 - 7 = 193. The frame does not have to be the one on show.
        EXPECT_TRUE(engine->Photometry().ReadRecordedPhotometryValue(7, 1, 0, v));
        EXPECT_FLOAT_EQ(v, 193.0f);
        EXPECT_TRUE(engine->Photometry().ReadRecordedPhotometryValue(3, 0, 2, v));
        EXPECT_FLOAT_EQ(v, 0.03f);
        EXPECT_FALSE(engine->Photometry().ReadRecordedPhotometryValue(8, 0, 0, v));  // no such frame
        EXPECT_FALSE(engine->Photometry().ReadRecordedPhotometryValue(3, 2, 0, v));  // no such fibre
        EXPECT_FALSE(engine->Photometry().ReadRecordedPhotometryValue(3, 0, 3, v));  // no such value
        EXPECT_FALSE(engine->Photometry().ReadRecordedPhotometryFrame(-1));
    }

    // Tracking the file again measures the video and drops the stored values.
    engine->Source().SetViewSessionsAsRecorded(false);
    Show(*engine, 5);
    std::lock_guard<ChannelEngine> guard(*engine);
    EXPECT_NEAR(engine->Photometry().GetPhotometryTracker()->GetRaw(1), 60.0f, 0.5f);
    EXPECT_FALSE(engine->Photometry().GetPhotometryTracker()->Chain(1)->recorded);
}

/// A recording's photometry data file of two fibres: frame n stores
/// F = base + n and F0 = 90 on fibre 0, F = 200 - n on fibre 1.
void WritePhotometryData(const std::filesystem::path& path, int frames, float base)
{
    DataFile file;
    std::vector<DataFileFiber> fibres(2);
    fibres[1].zoneIndex = fibres[1].fiberNumber = 1;
    // A failing ASSERT leaves only this helper. The test is marked as failed, but its caller goes
    // on.
    ASSERT_TRUE(file.OpenPhotometry(path, fibres));
    for (int n = 0; n < frames; ++n) {
        const float f = static_cast<float>(n);
        const std::vector<float> values{base + f, 90, f / 100, 200 - f, 180, -f / 100};
        ASSERT_TRUE(file.WriteRow(n, n / 30.0, values));
    }
    ASSERT_TRUE(file.Close());
}

TEST_F(PhotometryFileTest, OpeningARecordingOpensItsDataFileAndClosingTheVideoClosesIt)
{
    test::TempDir dir{"brennot-photo-open"};
    const std::string first = (dir / "Session1_465nm.AVI").string();
    const std::string second = (dir / "Session2_465nm.AVI").string();
    // The data file has the video's name with another extension. The bases 100 and 300 make fibre
    // 0 tell which of the two recordings its values come from.
    WritePhotometryData(dir / "Session1_465nm.bnpt", 6, 100.0f);
    WritePhotometryData(dir / "Session2_465nm.bnpt", 6, 300.0f);
    auto spots = [](bool recorded) {
        return std::make_unique<SpotFile>(
            std::vector<cv::Point>{{80, 100}, {220, 140}},
            [](int) {
                return std::vector<cv::Vec3b>{{50, 50, 50}, {60, 60, 60}};
            },
            6, recorded);
    };
    // The name is set before opening, since the data file is looked for beside it. Opening again
    // does not need the earlier video to be closed first.
    auto reopen = [&](ChannelEngine& engine, const std::string& name, bool recorded) {
        engine.Files().SetVideoFileName(name);
        return engine.Files().OpenVideoFile(spots(recorded));
    };
    auto engine = OpenFile(spots(true), first);
    ASSERT_TRUE(engine->Photometry().HasRecordedPhotometryData()) << engine->Photometry().RecordedPhotometryDataError();
    engine->Source().SetViewSessionsAsRecorded(true);
    // Every frame shows its own stored values, in playing order and back.
    for (int frame : {0, 1, 2, 3, 4, 5, 2}) {
        Show(*engine, frame);
        std::lock_guard<ChannelEngine> guard(*engine);
        EXPECT_FLOAT_EQ(engine->Photometry().GetPhotometryTracker()->GetRaw(0), 100.0f + frame) << frame;
        EXPECT_FLOAT_EQ(engine->Photometry().GetPhotometryTracker()->GetRaw(1), 200.0f - frame) << frame;
    }

    // Closing the video closes its data file with it.
    engine->Files().CloseVideoFile();
    EXPECT_FALSE(engine->Photometry().HasRecordedPhotometryData());
    float v = 0.0f;
    // The old values can no longer be read one by one either, so the graph gets nothing from a
    // closed recording.
    EXPECT_FALSE(engine->Photometry().ReadRecordedPhotometryValue(1, 0, 0, v));

    // Another recording brings its own values, not the first one's.
    ASSERT_TRUE(reopen(*engine, second, true));
    ASSERT_TRUE(engine->Photometry().HasRecordedPhotometryData());
    Show(*engine, 3);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        // Frame 3 stores 300 + 3 here; the first recording would have given 103.
        EXPECT_FLOAT_EQ(engine->Photometry().GetPhotometryTracker()->GetRaw(0), 303.0f);
    }

    // Without a data file beside it, or for another program's video, the
    // recording opens with no stored values; the reason is kept.
    const struct {
        std::string name;
        bool recorded;
        // Whether an error text is expected. A recorded video without its data file has one; a
        // video that is not recorded is not expected to have a data file, so even with one lying
        // beside it nothing is opened and no error is kept.
        bool reason;
    } without[] = {{(dir / "Session3_465nm.AVI").string(), true, true}, {first, false, false}};
    for (const auto& c : without) {
        ASSERT_TRUE(reopen(*engine, c.name, c.recorded)) << c.name;
        EXPECT_FALSE(engine->Photometry().HasRecordedPhotometryData()) << c.name;
        EXPECT_EQ(engine->Photometry().RecordedPhotometryDataError().empty(), !c.reason) << c.name;
        EXPECT_FALSE(engine->Photometry().ReadRecordedPhotometryValue(1, 0, 0, v)) << c.name;
    }

    // A behaviour source's recording has no photometry data file.
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        // Name and video are those that brought stored values at the start of the test, so the
        // role alone makes the difference.
        engine->Source().SetSourceRole(kRoleBehavior);
    }
    ASSERT_TRUE(reopen(*engine, first, true));
    EXPECT_FALSE(engine->Photometry().HasRecordedPhotometryData());
}

TEST_F(PhotometryFileTest, FileFramesAreMeasuredOnTheirMeanColourBeforeTheViewsContrast)
{
    // Spots of blue 30, green 60, red 91: the rounded mean is 60.
    auto engine = OpenFile(std::make_unique<SpotFile>(
        std::vector<cv::Point>{{80, 100}, {220, 140}},
        [](int) {
            return std::vector<cv::Vec3b>{{30, 60, 91}, {200, 200, 200}};
        },
        6, false));
    HZN_VisualizPhotoStruct& view = VisualizPhotoSettings(2);
    // A strong contrast setting: had it reached the pixels before the measure, the 60 and 200
    // expected below would not both come out.
    view.value2 = 2.0f;
    for (int frame : {1, 2, 3}) Show(*engine, frame);
    std::lock_guard<ChannelEngine> guard(*engine);
    // (30 + 60 + 91) / 3 = 60.33, rounded to 60. The three channels differ, so taking a single one
    // would give another number.
    EXPECT_FLOAT_EQ(engine->Photometry().GetPhotometryTracker()->GetRaw(0), 60.0f);
    EXPECT_FLOAT_EQ(engine->Photometry().GetPhotometryTracker()->GetRaw(1), 200.0f);
    // The shown frame went through the contrast row, once.
    ToneTables tables;
    tables.Build();
    const ToneTables::Row& contrast = tables.Contrast(ToneTables::RowForSetting(2.0f));
    const std::uint8_t* spot = engine->WorkingBuffer()->data() + 4 * (100 * kW + 80);
    // Byte 0 is blue and byte 2 is red. The expected values come from looking the file's own
    // levels up a single time, so a frame sent through the table twice would in general differ.
    EXPECT_EQ(spot[0], contrast[30]);
    EXPECT_EQ(spot[2], contrast[91]);
    view.ResetPhotoVisualization();
}

TEST_F(PhotometryFileTest, AFileThatIsNoPhotometryDataFileIsRefused)
{
    test::TempDir dir{"brennot-photo-track"};
    const auto path = dir / "Session1.bntk";
    {
        DataFile file;
        // A properly written and closed data file, but of the tracking kind, so the refusal is
        // about its kind and not about a missing or broken file.
        ASSERT_TRUE(file.OpenTrack(path, RecordedObjects{}));
        ASSERT_TRUE(file.Close());
    }
    auto engine = OpenFile(std::make_unique<SpotFile>(
        std::vector<cv::Point>{}, [](int) { return std::vector<cv::Vec3b>{}; }, 4, false));
    std::string error;
    EXPECT_FALSE(engine->Photometry().OpenRecordedPhotometryData(path, &error));
    // The text has to name the reason, since a file that cannot be found is refused with an error
    // too.
    EXPECT_NE(error.find("not a photometry data file"), std::string::npos) << error;
    EXPECT_FALSE(engine->Photometry().HasRecordedPhotometryData());
}

}  // namespace
}  // namespace brennot
