/*
 * Checks the queries that SourceChannels answers about its eight slots, and the reset, window and
 * serialization code around them. The fixture turns a row of bit masks into real channels with
 * synthetic files, and each test then reads the answers back or changes one thing and asks again.
 * The largest test pairs scenario and expectation rows by index. The window test builds its own
 * channels with two counting compositors, to see which one the engine copies into. The last two
 * tests need no channels at all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/CountingCompositor.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/sources/SyntheticFileReader.h"
#include "platform/PostedMessages.h"

namespace brennot {
namespace {

/// One arrangement of the eight slots. Masks are per slot (bit i = slot i).
struct Scenario {
    const char* name;
    int config;
    // A slot missing from this mask stays empty, and its bit in the open mask then has no effect;
    // its enabled flags are still set.
    unsigned created;
    unsigned cameraEnabled;
    unsigned fileEnabled;
    unsigned open;
    int frameCount;  // of every open file
    unsigned atEnd;  // open files whose position is the frame count
    int position;    // position of the other open files
    // Compared with both position and length: at playback frame 4, a file at position 4 is in step
    // and one at position 3 is not.
    int playbackFrame;
    int sourceCount;
};

// The rows are filled by position, so the order of these fields must match the columns of the
// table. Neighbouring fields share a type, and a swapped pair would compile without complaint.
struct Expected {
    bool allOpen, allAtPlayback, allEnded, someEnded, anyAtEnd, anyOpen, anyAtPlayback, anyBeyond, noneOpen;
    // Slot indexes, with -1 where no slot qualifies; the last two fields are a number of sources
    // and a number of frames.
    int firstOpen, lastOpen, findOpen, firstCamera, firstFile, firstEnabled, lastCamera, lastFile, enabledCount,
        maxCount;
};

// Owns the channels under test, which exist only after a test has called Arrange.
class QueriesTest : public ::testing::Test {
protected:
    // Builds the slots from scratch for one scenario, so it can be called repeatedly within a
    // test. It returns void because the ASSERT macros need that; a fatal failure inside ends only
    // this function, and the calling test goes on.
    void Arrange(const Scenario& s)
    {
        // The new object is built before the old one is destroyed, so on a repeated call two sets
        // of channels share the context for a moment.
        channels = std::make_unique<SourceChannels>(context);
        channels->SetSourceCount(s.sourceCount);
        channels->SetVideoConfiguration(s.config);
        for (int i = 0; i < 8; ++i) {
            const unsigned bit = 1u << i;
            channels->SetCameraEnabled(i, (s.cameraEnabled & bit) != 0);
            channels->SetFileEnabled(i, (s.fileEnabled & bit) != 0);
            // Comes after the enabled flags, so that empty slots get theirs too.
            if (!(s.created & bit)) continue;
            SourceChannel* source = channels->CreateSource(i, 32, 24);
            ASSERT_NE(source, nullptr);
            if (s.open & bit) {
                SyntheticFileReader::Options o;
                o.width = 32;
                o.height = 24;
                o.frameCount = s.frameCount;
                ChannelEngine& e = *source->Engine();
                e.Files().SetVideoFileName("file" + std::to_string(i) + ".avi");
                ASSERT_TRUE(e.Files().OpenVideoFile(std::make_unique<SyntheticFileReader>(o)));
                // The end position equals the frame count: with 10 frames that is 10, one past the
                // last frame index of 9.
                e.Files().SetFilePosition((s.atEnd & bit) ? s.frameCount : s.position);
            }
        }
        // The counts are recomputed on request, as the main frame does.
        channels->CountEnabledFileSources();
        // The camera count is taken with the camera configuration in force, and then the
        // scenario's own configuration is put back. The table shows the counts are kept apart:
        // with file configuration 2, camera mask 0x03 and no file enabled, the enabled count is 0,
        // not 2.
        const int config = channels->VideoConfiguration();
        channels->SetVideoConfiguration(kVideoConfigCameras);
        channels->CountEnabledSources();
        channels->SetVideoConfiguration(config);
        channels->SetPlaybackFrameNumber(s.playbackFrame);
    }

    // Declared before the channels that are built on it, so it is destroyed after them.
    EngineContext context;
    std::unique_ptr<SourceChannels> channels;
};

// Some rules are visible only by comparing rows. With no files enabled in configuration 2,
// AllFileSourcesOpen is false, yet the "at playback" and "ended" queries are true for want of a
// counterexample. SomeFileSourcesEnded means some but not all: it is false once both files have
// ended.
TEST_F(QueriesTest, AllSourceQueriesFollowTheirTruthTables)
{
    // In the last row the files sit in slots 0, 1, 6 and 7 (0xC3) while the source count is 4. The
    // last open index is therefore 1 and the enabled count 2, but the last file index is still 7,
    // as that query does not stop at the source count.
    const Scenario scenarios[] = {
        // name                       config created camEn fileEn open  count atEnd pos  play srcCount
        {"no configuration", 0, 0x0F, 0x03, 0x0C, 0x00, 10, 0x00, 0, 0, 8},
        {"files, none enabled", 2, 0x0F, 0x03, 0x00, 0x00, 10, 0x00, 0, 0, 8},
        {"cameras, files enabled", 1, 0x0F, 0x03, 0x0C, 0x00, 10, 0x00, 0, 0, 8},
        {"files, two open in step", 2, 0x0F, 0x00, 0x0C, 0x0C, 10, 0x00, 4, 4, 8},
        {"files, one enabled closed", 2, 0x0F, 0x00, 0x0E, 0x0C, 10, 0x00, 4, 4, 8},
        {"files, one behind", 2, 0x0F, 0x00, 0x0C, 0x0C, 10, 0x00, 3, 4, 8},
        {"files, one ended", 2, 0x0F, 0x00, 0x0C, 0x0C, 10, 0x08, 7, 7, 8},
        {"files, both ended", 2, 0x0F, 0x00, 0x0C, 0x0C, 10, 0x0C, 7, 10, 8},
        {"files beyond source count", 2, 0xFF, 0x00, 0xC3, 0xC3, 10, 0x00, 2, 2, 4},
    };
    // The "beyond" column follows the file's length, not its position: files of 10 frames at
    // position 3 are beyond playback frame 4, but at playback frame 10 they no longer are.
    const Expected expected[] = {
        // allOpen atPlay ended some  atEnd  anyOpen anyAtP beyond noneOpen | fOpen lOpen find fCam fFile fEn lCam lFile
        // enCnt max
        {true, true, true, false, false, false, false, false, true, -1, -1, -1, 0, 2, -1, 1, 3, 0, 0},
        {false, true, true, false, false, false, false, false, true, -1, -1, -1, 0, -1, -1, 1, -1, 0, 0},
        {true, true, true, false, false, false, false, false, true, -1, -1, -1, 0, 2, 0, 1, 3, 2, 0},
        {true, true, false, false, false, true, true, true, false, 2, 3, 2, -1, 2, 2, -1, 3, 2, 10},
        // A closed source has "reached" its frame count of 0, so it counts as ended.
        {false, false, false, true, false, true, true, true, false, 2, 3, 2, -1, 1, 1, -1, 3, 3, 10},
        {true, false, false, false, false, true, false, true, false, 2, 3, 2, -1, 2, 2, -1, 3, 2, 10},
        {true, false, false, true, true, true, true, true, false, 2, 3, 2, -1, 2, 2, -1, 3, 2, 10},
        {true, true, true, false, true, true, true, false, false, 2, 3, 2, -1, 2, 2, -1, 3, 2, 10},
        {true, true, false, false, false, true, true, true, false, 0, 1, 0, -1, 0, 0, -1, 7, 2, 10},
    };
    // The loop reads both tables with one index, so a row added to only one of them must not
    // compile.
    static_assert(std::size(scenarios) == std::size(expected));
    for (std::size_t n = 0; n < std::size(scenarios); ++n) {
        SCOPED_TRACE(scenarios[n].name);
        Arrange(scenarios[n]);
        const Expected& x = expected[n];
        const SourceChannels& c = *channels;
        EXPECT_EQ(c.AllFileSourcesOpen(), x.allOpen);
        EXPECT_EQ(c.AllFileSourcesAtPlaybackFrame(), x.allAtPlayback);
        EXPECT_EQ(c.AllFileSourcesEnded(), x.allEnded);
        EXPECT_EQ(c.SomeFileSourcesEnded(), x.someEnded);
        EXPECT_EQ(c.AnyFileSourceAtEnd(), x.anyAtEnd);
        EXPECT_EQ(c.AnyFileSourceOpen(), x.anyOpen);
        EXPECT_EQ(c.AnyFileSourceAtPlaybackFrame(), x.anyAtPlayback);
        EXPECT_EQ(c.AnyFileSourceBeyondPlaybackFrame(), x.anyBeyond);
        EXPECT_EQ(c.NoFileSourceOpen(), x.noneOpen);
        EXPECT_EQ(c.FirstOpenFileSourceIndex(), x.firstOpen);
        EXPECT_EQ(c.LastOpenFileSourceIndex(), x.lastOpen);
        EXPECT_EQ(c.FindOpenFileSource(), x.findOpen);
        EXPECT_EQ(c.FirstCameraSourceIndex(), x.firstCamera);
        EXPECT_EQ(c.FirstFileSourceIndex(), x.firstFile);
        EXPECT_EQ(c.FirstEnabledSourceIndex(), x.firstEnabled);
        EXPECT_EQ(c.LastCameraSourceIndex(), x.lastCamera);
        EXPECT_EQ(c.LastFileSourceIndex(), x.lastFile);
        EXPECT_EQ(c.EnabledSourceCount(), x.enabledCount);
        EXPECT_EQ(c.MaxFileFrameCount(), x.maxCount);
        EXPECT_EQ(c.FirstLoadedFileSourceIndex(), x.firstOpen);
        // A double negative for equality: the synthetic files carry no recorded data, so the query
        // is true exactly when a file is open.
        EXPECT_FALSE(c.AnyFileSourceWithoutRecordedData() != (x.firstOpen >= 0));
        EXPECT_FALSE(c.NoSourceCreated());
    }
}

TEST_F(QueriesTest, EnabledFollowsTheConfiguration)
{
    // Cameras are enabled in slots 0 and 2 (0x05) and files in slots 1 and 3 (0x0A), so every one
    // of the four slots changes its answer between configurations 1 and 2.
    Arrange({"", 1, 0x0F, 0x05, 0x0A, 0x00, 10, 0, 0, 0, 8});
    struct Case {
        int config;
        bool enabled[4];
    };
    // An empty initializer leaves all four flags false: configurations 0 and 7 enable nothing,
    // whatever the masks say.
    const Case cases[] = {{1, {true, false, true, false}}, {2, {false, true, false, true}}, {0, {}}, {7, {}}};
    for (const Case& c : cases) {
        channels->SetVideoConfiguration(c.config);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(channels->IsSourceEnabled(i), c.enabled[i]) << c.config << " slot " << i;
        // The indexes just outside 0 to 7 are answered with false.
        EXPECT_FALSE(channels->IsSourceEnabled(-1));
        EXPECT_FALSE(channels->IsSourceEnabled(8));
    }
    channels->SetVideoConfiguration(0);
    // Arrange had counted two enabled cameras; the recount under configuration 0 brings the stored
    // number down to 0.
    EXPECT_EQ(channels->CountEnabledSources(), 0);
    EXPECT_EQ(channels->EnabledSourceCount(), 0);
    EXPECT_EQ(channels->FirstEnabledSourceIndex(), -1);
}

TEST_F(QueriesTest, RolesPhotometryAndStartDeferral)
{
    Arrange({"", 1, 0x0F, 0x0F, 0x00, 0x00, 10, 0, 0, 0, 8});
    EXPECT_FALSE(channels->AllPhotometryChannelsPresent());
    // Slots 1 to 3 together make the photometry set complete; slot 0 keeps the behavior role and
    // is the one that supports tracking.
    for (int i = 1; i <= 3; ++i) channels->Slot(i)->SetSourceRole(kRolePhotometry);
    channels->Slot(0)->SetSourceRole(kRoleBehavior);
    EXPECT_TRUE(channels->AllPhotometryChannelsPresent());
    EXPECT_EQ(channels->PhotometrySourceCount(), 3);
    EXPECT_TRUE(channels->IsPhotometrySourceAt(2));
    EXPECT_TRUE(channels->IsBehaviorSourceAt(0));
    EXPECT_TRUE(channels->SourceSupportsTracking(0));
    EXPECT_FALSE(channels->SourceSupportsTracking(1));
    EXPECT_FALSE(channels->IsPhotometryRoleAt(6));  // empty slot
    EXPECT_TRUE(channels->NoBehaviorRecorderBusy());
    EXPECT_TRUE(channels->AllEnabledSourcesStartDeferred());
    // One enabled source that is not deferred is enough to turn the "all" query false.
    channels->Slot(2)->SetStartDeferred(false);
    EXPECT_FALSE(channels->AllEnabledSourcesStartDeferred());
    EXPECT_TRUE(channels->AnySourceRecordsFiles());  // AVI recording is on by default
    EXPECT_FALSE(channels->AnySourceHasEvents());
    EXPECT_TRUE(channels->AllFileSourcesStopped());
    // Slot 1 has no open file and the file mask is 0, so the play state alone decides the answer.
    channels->Slot(1)->Engine()->Files().SetFilePlayState(kPlayPlaying);
    EXPECT_FALSE(channels->AllFileSourcesStopped());
    EXPECT_FALSE(channels->IsRetrackingFiles());
}

TEST_F(QueriesTest, GatesTimeOutAndSlots)
{
    Arrange({"", 1, 0x01, 0x01, 0x00, 0x00, 10, 0, 0, 0, 8});
    EXPECT_EQ(channels->CameraWaitTimeoutMs(), 5000);
    struct Case {
        int fps;
        int ms;
    };
    // The time-out is the time of 24 frames, capped at 3000 ms: 24000 / 10 = 2400 and 24000 / 60 =
    // 400, while 24000 / 5 = 4800 is cut to 3000. Rates of zero or below get the cap as well.
    for (const Case& c : {Case{10, 2400}, Case{5, 3000}, Case{30, 800}, Case{60, 400}, Case{0, 3000}, Case{-4, 3000}}) {
        channels->SetCameraWaitTimeoutForRate(c.fps);
        EXPECT_EQ(channels->CameraWaitTimeoutMs(), c.ms) << c.fps;
    }
    EXPECT_FALSE(channels->AnyGateSet(0));
    // A settings gate counts for AnyGateSet but not as a capture shutdown.
    channels->SetGate(kGateSettings, 0, true);
    EXPECT_TRUE(channels->AnyGateSet(0));
    EXPECT_FALSE(channels->AnyCaptureShutdownGate());
    channels->ShutDownCaptureGates();
    EXPECT_TRUE(channels->AnyCaptureShutdownGate());
    // Only slot 0 has a source here, so the shutdown gates are set for empty slots too.
    EXPECT_TRUE(channels->IsGateSet(kGateShutdown, 7));
    channels->DestroyAll();
    EXPECT_TRUE(channels->NoSourceCreated());
}

TEST_F(QueriesTest, ResetRestoresOutputAndLabelDefaults)
{
    // Two file slots, of which only slot 0 has its file open, at position 6, so the return to
    // position 0 can be seen at the end.
    Arrange({"", 2, 0x03, 0x00, 0x03, 0x01, 10, 0, 6, 0, 8});
    for (int i = 0; i < 2; ++i) {
        SourceChannel& s = *channels->Slot(i);
        s.SetSourceKind(kInputFile);
        ChannelEngine& e = *s.Engine();
        {
            // Each value set in this block differs from its default, so a setting that Reset left
            // alone would fail its check below. The block releases the lock before Reset is
            // called.
            std::lock_guard<ChannelEngine> guard(e);
            e.Display().SetShowTimecode(true);
            e.Display().SetTimecodeColor(9, 9, 9);
            e.Source().SetRecordDvtFile(true);
            e.Source().SetRecordAviFile(false);
            e.Recording().SetMpeg4Quality(9);
        }
        // The role is set before Reset because the default bit rate depends on it: 8,000,000 for
        // photometry and 2,000,000 for slot 1's behavioral neighbour.
        if (i == 1) s.SetSourceRole(kRolePhotometry);
        s.Reset(nullptr);
        EXPECT_FALSE(e.Display().IsShowTimecode());
        std::uint8_t r = 0, g = 0, b = 0;
        e.Display().GetTimecodeColor(r, g, b);
        EXPECT_EQ(g, 255);
        EXPECT_LE(r, 1);  // colours never store a 0 component
        EXPECT_TRUE(e.Source().IsRecordAviFile());
        EXPECT_FALSE(e.Source().IsRecordDvtFile());
        EXPECT_EQ(e.Recording().GetMpeg4Quality(), 4);
        EXPECT_EQ(e.Recording().GetRecordingBitRate(), i == 1 ? 8'000'000 : 2'000'000);
    }
    // A file source goes back to its first frame.
    EXPECT_EQ(channels->Slot(0)->Engine()->Files().GetFilePosition(), 0);
}

// Follows the view window through its life: the context's render window first, then the source's
// own view, then none, then a view that is not ready. Copy counts on both compositors show where
// each drawing call went.
TEST(SourceWindowsTest, TheViewsWindowIsTheOneTheEngineCopiesInto)
{
    EngineContext context;
    platform::MessageQueue mainWindow;
    CountingCompositor program, view;
    program.RegisterView(0);
    view.RegisterView(0);
    context.SetRenderWindow(&program);
    SourceChannels channels(context);
    SourceChannel* source = channels.CreateSource(0, 32, 24);
    ASSERT_NE(source, nullptr);
    ChannelEngine& engine = *source->Engine();
    EXPECT_FALSE(source->HasWindows());
    EXPECT_EQ(engine.Source().ViewWindow(), &program);            // until the views hand theirs over
    const bool wholeTrack = engine.Display().IsShowWholeTrack();  // a per-channel record other tests share

    source->SetWindows(&mainWindow, &view);
    EXPECT_TRUE(source->HasWindows());
    EXPECT_EQ(engine.Source().ViewWindow(), &view);
    {
        std::lock_guard<ChannelEngine> guard(engine);
        // Different marks in the two track buffers, so the last byte copied tells which buffer
        // RedrawTrack used: 7 for the whole track, 9 for the partial one.
        engine.GetTrackOverlay()->WholeTrackBuffer()[0] = 7;
        engine.GetTrackOverlay()->PartialTrackBuffer()[0] = 9;
        engine.Display().SetShowWholeTrack(true);
    }
    engine.Display().PresentOverlay();
    engine.Display().RedrawTrack();
    EXPECT_EQ(view.Stats(0).contourCopies, 1);
    EXPECT_EQ(view.Stats(0).lastTrajectoryByte, 7);  // the "Track Portion": whole
    {
        engine.Display().SetShowWholeTrack(false);
    }
    engine.Display().RedrawTrack();
    EXPECT_EQ(view.Stats(0).lastTrajectoryByte, 9);
    EXPECT_EQ(view.Stats(0).videoCopies, 0);  // neither copies the frame
    EXPECT_EQ(program.Stats(0).contourCopies + program.Stats(0).trajectoryCopies, 0);

    // A main window alone is not enough; without a view the source counts as having no windows.
    source->SetWindows(&mainWindow, nullptr);
    EXPECT_FALSE(source->HasWindows());
    source->ClearWindows();
    // Clearing leaves no window at all rather than falling back to the context's render window, so
    // the next two calls copy nothing to either compositor.
    EXPECT_EQ(engine.Source().ViewWindow(), nullptr);
    engine.Display().PresentOverlay();
    engine.Display().RedrawTrack();
    EXPECT_EQ(view.Stats(0).contourCopies, 1);
    EXPECT_EQ(program.Stats(0).contourCopies + program.Stats(0).trajectoryCopies, 0);
    view.SetReady(false);
    source->SetWindows(&mainWindow, &view);
    engine.Display().RedrawTrack();  // a window that is not ready gets nothing
    // The two copies are those of the earlier RedrawTrack calls, made while the view was attached
    // and ready.
    EXPECT_EQ(view.Stats(0).trajectoryCopies, 2);
    // The program compositor is a local that is destroyed before the context, so the context must
    // let go of it here.
    context.SetRenderWindow(nullptr);
    engine.Display().SetShowWholeTrack(wholeTrack);
}

// Types 4 and -1 are the first values past either end of the named range.
TEST(SourceTypeNameTest, NamesTheFourTypes)
{
    EXPECT_EQ(SourceTypeName(0), "Behavioral Source");
    EXPECT_EQ(SourceTypeName(1), "465nm Source");
    EXPECT_EQ(SourceTypeName(2), "560nm Source");
    EXPECT_EQ(SourceTypeName(3), "410nm Source");
    EXPECT_EQ(SourceTypeName(4), "");
    EXPECT_EQ(SourceTypeName(-1), "");
}

TEST(VideoSourceConfigListTest, RoundTripsAndRefusesTruncatedLists)
{
    platform::ByteWriter out;
    WriteVideoSourceConfigList(out, {1, 2, 2});
    const std::vector<std::uint8_t> bytes = out.Take();
    // A four-byte count followed by three four-byte entries: 4 + 3 * 4 = 16.
    ASSERT_EQ(bytes.size(), 16u);
    std::vector<int> back;
    platform::ByteReader in(bytes);
    ASSERT_TRUE(ReadVideoSourceConfigList(in, &back));
    EXPECT_EQ(back, (std::vector<int>{1, 2, 2}));

    // Without its last two bytes the list still announces three entries, but the third is
    // incomplete. The read must fail and leave the caller's vector as it was, not half filled.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 2);
    platform::ByteReader shortIn(cut);
    std::vector<int> untouched{9};
    EXPECT_FALSE(ReadVideoSourceConfigList(shortIn, &untouched));
    EXPECT_EQ(untouched, std::vector<int>{9});

    platform::ByteWriter huge;
    // Announces 2,147,483,647 entries with no bytes behind them, so the count has to be refused
    // against what the input really holds.
    huge.I32(0x7FFFFFFF);
    const std::vector<std::uint8_t> hugeBytes = huge.Take();
    platform::ByteReader hugeIn(hugeBytes);
    EXPECT_FALSE(ReadVideoSourceConfigList(hugeIn, &untouched));
}

}  // namespace
}  // namespace brennot
