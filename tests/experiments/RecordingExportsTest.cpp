/*
 * Checks the track CSV, DVT and event exports of recordings by comparing what they write with
 * literal rows. Two frame sources feed them: LedRecording writes a real AVI in SetUp and reopens
 * it, while StateFrames makes its frames up in memory from a list of states. LedLayout,
 * LedSettings and FillFrame have to agree with one another, because the expected rows follow from
 * FillFrame's formulas. A RecordingExportJob accompanies the file exports: clearing its running
 * flag stops an export early, and its notify queue receives the progress and end messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/video/AviWriter.h"
#include "experiments/RecordingExports.h"
#include "platform/PostedMessages.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p)
{
    // Binary mode keeps the \r\n row ends as they were written, so comparisons with the text also
    // cover the line endings.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The file loads in pandas without options (where pandas is installed):
/// as many fields in every row as in the header.
void ExpectPandasLoads(const fs::path& csv)
{
    if (std::system("/usr/bin/python3 -c 'import pandas' 2>/dev/null") != 0) return;
    EXPECT_EQ(
        std::system(("/usr/bin/python3 -c 'import sys, pandas; pandas.read_csv(sys.argv[1])' " + csv.string()).c_str()),
        0)
        << csv;
}

/// The values of a recording of two LEDs with a zone event, a speed event
/// and an experiment-wide combination, as the recorder lays them out.
DynValuesHeader LedLayout()
{
    DynValuesHeader h;
    h.AddTime();
    h.AddFrameNumber();
    h.AddPoints(2);
    h.AddEvent2header(dynid::kEventZone);
    h.AddEvent2header(dynid::kEventThreshold);
    h.AddEvent2header(dynid::kGlobalCombination);
    // Comes after the last Add call, once the layout is complete; the Set calls of FillFrame then
    // store their values in it.
    h.MakeBuffers4DynValues();
    return h;
}

// Settings that go with LedLayout. The two 1107 records hold an index at offset 4 and a name at
// offset 8; indexes 0 and 1 match EV1.1 and EV1.2 in the item labels. The 1098 record supplies the
// name shown in EC1 "Both".
std::vector<std::uint8_t> LedSettings()
{
    StructSetWriter w;
    w.Add(StructSetRecordBuilder(1101).I32(4, 0).I32(28, 2));
    w.Add(StructSetRecordBuilder(1107).I32(4, 0).Text(8, "Left \"arm\"", 50).I32(64, 0));
    w.Add(StructSetRecordBuilder(1107).I32(4, 1).Text(8, "Run, fast", 50).I32(64, 2));
    w.Add(StructSetRecordBuilder(1098).I32(4, 0).Text(8, "Both", 50));
    return w.Block();
}

/// Frame n: LED 1 at (10 + n, 20.125), LED 2 lost, the zone active on odd
/// frames with a growing value (0 while inactive), the speed 2.5 n, the combination on frame 2.
void FillFrame(DynValuesHeader& h, int n)
{
    h.SetTime(n / 30.0);
    h.SetFrameNumber(n + 1);
    h.SetPoint(10.0f + n, 20.125f, 0);
    h.SetPoint(0.0f, 0.0f, 1);
    // The state decides whether the value counts: frame 2 passes 0.5 * 2 = 1.0 with state 0, and
    // its CSV row reads 0,0.00. Frame 3 passes 1.5 with state 1 and reads 1,1.50.
    h.SetEvent2004(0, n % 2 == 1, 0.5f * n);
    // The speed is passed before the track length, but the CSV writes them the other way round: n
    // = 1 passes 2.5 and 1.25 and yields 1,1.25,2.50.
    h.SetEvent2005(0, n > 0, 2.5f * n, 1.25f * n);
    h.SetEvent2007(0, n == 2 ? 1 : 0);
}

// Gives each test its own recording of kFrames frames, already open for reading in file_. Members
// are destroyed in reverse order of declaration, so file_ goes before dir_, the directory its
// recording lies in.
class LedRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = dir_.path() / "Session1.avi";
        DynValuesHeader h = LedLayout();
        video::AviWriter writer;
        // The value header and the record size are fixed at opening, so the records written below
        // must come from the same DynValuesHeader. If an ASSERT fails in SetUp, GoogleTest does
        // not run the test body.
        ASSERT_EQ(writer.Open(path_, video::AviWriterSettings::ForRecording(64, 48, 30.0, 4), LedSettings(),
                              h.WriteHeader(), static_cast<std::uint32_t>(h.FrameRecordSize())),
                  video::AviWriteStatus::kOk);
        // UYVY takes two bytes per pixel, so a 64 x 48 frame is 6144 bytes. The uniform picture
        // has no influence on the expected rows; these come from the record alone.
        std::vector<std::uint8_t> uyvy(64 * 48 * 2, 128), record(h.FrameRecordSize());
        for (int n = 0; n < kFrames; ++n) {
            FillFrame(h, n);
            h.StoreFrameValues(record);
            ASSERT_EQ(writer.WriteFrame(uyvy, record), video::AviWriteStatus::kOk);
        }
        ASSERT_EQ(writer.Close(), video::AviWriteStatus::kOk);
        std::string error;
        ASSERT_TRUE(file_.Open(path_, &error)) << error;
    }
    static constexpr int kFrames = 4;
    test::TempDir dir_;
    fs::path path_;
    RecordingFile file_;
};

TEST_F(LedRecording, OffersItsPointsEventsAndCombination)
{
    const auto items = BuildExtractItems(file_.Settings(), file_.Values(), TrackingType::kLed, 0);
    std::vector<std::string> labels;
    for (const auto& it : items) labels.push_back(it.label);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Timestamp", "Frame Number", "LED 1 Coords", "LED 2 Coords",
                                        "EV1.1, Zone Event", "EV1.2, Speed Event", "EC1 \"Both\", Event Comb"}));
    // The combination is experiment-wide, so its item carries -1 in place of a source index.
    EXPECT_EQ(items.back().source, -1);
    EXPECT_EQ(file_.Version()[0], 4);
    EXPECT_EQ(AgeOfRecording(file_.Version()), RecordingAge::kNew);
}

TEST_F(LedRecording, TrackCsvHoldsEveryItemPerFrame)
{
    const auto items = BuildExtractItems(file_.Settings(), file_.Values(), TrackingType::kLed, 0);
    RecordingExportJob job;
    std::atomic<int> precision{2};
    const fs::path out = dir_.path() / "Session1Dat.csv";
    ASSERT_TRUE(ExportTrackCsv(file_, items, {}, RecordingAge::kNew, precision, out, job));
    // Times keep six decimals whatever the precision; coordinates and event values follow it.
    // 20.125 is exact in binary and its tie goes up to 20.13, where rounding half to even would
    // give 20.12. The lost LED 2 still fills its two fields with 0.00, so the rows keep the width
    // of the header.
    EXPECT_EQ(ReadText(out),
              "#,Timestamp,Frame_Number,X1.1_pix,Y1.1_pix,X2.1_pix,Y2.1_pix,EV1.1,EV1.1_Track_Length_pix,"
              "EV1.2,EV1.2_Track_Length_pix,EV1.2_Speed_pix/s,EC1\r\n"
              "1,0.000000,1,10.00,20.13,0.00,0.00,0,0.00,0,0.00,0.00,0\r\n"
              "2,0.033333,2,11.00,20.13,0.00,0.00,1,0.50,1,1.25,2.50,0\r\n"
              "3,0.066667,3,12.00,20.13,0.00,0.00,0,0.00,1,2.50,5.00,1\r\n"
              "4,0.100000,4,13.00,20.13,0.00,0.00,1,1.50,1,3.75,7.50,0\r\n");
    ExpectPandasLoads(out);

    // In inches, with three decimals: the points and the event values scaled.
    const ExportScale inches{true, 1, 0.5};
    std::vector<ExtractItem> some = {items[3], items[5]};
    precision = 3;
    ASSERT_TRUE(ExportTrackCsv(file_, some, inches, RecordingAge::kNew, precision, out, job));
    const std::string text = ReadText(out);
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "#,X2.1_inches,Y2.1_inches,EV1.2,EV1.2_Track_Length_inches,EV1.2_Speed_inches/s");
    // Row 4 is n = 3: the track length is 1.25 * 3 * 0.5 = 1.875 and the speed 2.5 * 3 * 0.5 =
    // 3.750. The # column is written although the selection holds just two items.
    EXPECT_NE(text.find("\r\n4,0.000,0.000,1,1.875,3.750\r\n"), std::string::npos) << text;
}

TEST_F(LedRecording, DvtRowsScaleToTheFrameWidth)
{
    RecordingExportJob job;
    const fs::path out = dir_.path() / "Session1Dat.dvt";
    ASSERT_TRUE(ExportDvt(file_, TrackingType::kLed, 64, out, job));
    // c = 1023 / 63: 10 -> 162, 20.125 -> 326.
    EXPECT_EQ(ReadText(out),
              "1,0.000000,162,326,0,0\r\n2,0.033333,178,326,0,0\r\n3,0.066667,194,326,0,0\r\n"
              "4,0.100000,211,326,0,0\r\n");
}

// The factor 1023 / 639 is slightly too small once stored as a float, so 639 times it falls just
// short of 1023 and is cut to 1022. Computing it in double precision could change this last column
// to 1023. For y, 479 * 1.60094 = 766.85 gives 766.
TEST(DvtRow, SinglePrecisionFactorOfA640PixelFrame)
{
    DynValuesHeader h;
    h.AddTime();
    h.AddFrameNumber();
    h.AddPoints(1);
    h.AddMotionMeasure();
    h.MakeBuffers4DynValues();
    h.SetTime(1.5);
    h.SetPoint(639.0f, 479.0f, 0);
    h.SetMotionMeasure(77);
    std::string row;
    // The row number is the index passed plus one, 6 giving 7; the header's frame number is not
    // set here. For body tracking the motion measure ends the row.
    AppendDvtRow(row, 6, h, TrackingType::kBody, 640);
    EXPECT_EQ(row, "7,1.500000,1022,766,77\r\n");
}

TEST(DvtName, LastThreeCharactersOrAnAppendedExtension)
{
    // The last three characters are replaced without looking for a dot, so "results" loses "lts"
    // and becomes "resudvt". Names shorter than three characters, the empty one included, get
    // ".dvt" appended.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/Session1Dat.csv", "/data/Session1Dat.dvt"}, {"results", "resudvt"}, {"ab", "ab.dvt"}, {"", ".dvt"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(DvtNameOf(in), out) << in;
}

// The age of a recording decides which stored values the calibration factor still has to be
// applied to. The states are written for all ages.
TEST(EventCalibration, ByTheRecordingsVersion)
{
    DynValuesHeader h = LedLayout();
    FillFrame(h, 3);  // zone value 1.5, speed 7.5, speed value 3.75
    const std::vector<ExtractItem> items = {{kExtractZoneEvent, 0, 0, 0, "", "", false},
                                            {kExtractSpeedEvent, 0, 1, 0, "", "", false}};
    const ExportScale cm{true, 0, 2.0};
    struct Case {
        std::array<std::int32_t, 4> version;
        RecordingAge age;
        const char* row;
    };
    const Case cases[] = {
        {{4, 0, 0, 0}, RecordingAge::kNew, "1,1,3.00,1,7.50,15.00"},
        {{3, 1, 0, 4}, RecordingAge::kNew, "1,1,3.00,1,7.50,15.00"},
        {{3, 1, 0, 2}, RecordingAge::kOldSpeedInPixels, "1,1,1.50,1,3.75,15.00"},
        {{3, 0, 0, 1}, RecordingAge::kOld, "1,1,1.50,1,3.75,7.50"},
        // Of another version only the states can be given; the row keeps
        // the header's number of fields.
        {{2, 9, 0, 0}, RecordingAge::kUnknown, "1,1,,1,,"},
        {{3, -1, 0, 5}, RecordingAge::kUnknown, "1,1,,1,,"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AgeOfRecording(c.version), c.age) << c.row;
        std::string row;
        AppendTrackCsvRow(row, 0, items, h, cm, AgeOfRecording(c.version), 2);
        EXPECT_EQ(row, std::string(c.row) + "\r\n");
    }
    // Without calibration every version writes the values as stored.
    std::string row;
    // A default ExportScale means no calibration, so even an unknown age leaves no field empty.
    AppendTrackCsvRow(row, 0, items, h, {}, RecordingAge::kUnknown, 2);
    EXPECT_EQ(row, "1,1,1.50,1,3.75,7.50\r\n");
}

// ---- the event export ----

/// A recording whose frames hold the states given, one zone event each.
class StateFrames : public RecordedFrames {
public:
    explicit StateFrames(std::vector<int> states, bool nth = false) : states_(std::move(states))
    {
        h_.AddTime();
        h_.AddFrameNumber();
        if (nth) h_.AddInputState();
        h_.AddEvent2header(dynid::kEventZone);
        h_.MakeBuffers4DynValues();
    }
    int FrameCount() const override { return static_cast<int>(states_.size()); }
    // Overwrites the one shared DynValuesHeader, so what Values() returns describes the last frame
    // loaded. Frames are 0.5 s apart, and k must lie below FrameCount(), since it indexes states_
    // directly.
    bool Load(int k) override
    {
        h_.SetTime(0.5 * k);
        h_.SetFrameNumber(k);
        // The input state exists only if the constructor was given nth; it is 1 on odd frames.
        if (h_.InputStateCount() > 0) h_.SetInputState(k % 2 ? 1 : 0);
        h_.SetEvent2004(0, states_[static_cast<std::size_t>(k)] != 0, 0.25f * k);
        // The flag is cleared while frame k is being loaded, yet the load still succeeds. The
        // exporter therefore writes this frame before it ends, and a stop at k leaves k + 1 rows.
        if (stopAt_ == k && job_) job_->running = false;
        return true;
    }
    const DynValuesHeader& Values() const override { return h_; }
    // Keeps a pointer to the job, which must outlive the export. Without this call stopAt_ stays
    // -1, which matches no frame.
    void StopAt(int k, RecordingExportJob& job)
    {
        stopAt_ = k;
        job_ = &job;
    }

private:
    std::vector<int> states_;
    DynValuesHeader h_;
    int stopAt_ = -1;
    RecordingExportJob* job_ = nullptr;
};

std::vector<std::uint8_t> EventSettings()
{
    StructSetWriter w;
    // The comma in the name makes quoting necessary: unquoted, "Open, arm" would split into two
    // CSV fields.
    w.Add(StructSetRecordBuilder(1107).I32(4, 0).Text(8, "Open, arm", 50).I32(64, 0));
    w.Add(StructSetRecordBuilder(1086).I32(4, 0).Text(8, "Door", 50));
    return w.Block();
}

// Bundles made-up frames with matching settings as source 0. sources points at the frames and set
// members of this same object, so a copy would still refer to the original's; the tests build the
// fixture in place.
struct EventFixture {
    explicit EventFixture(std::vector<int> states, bool nth = false) : frames(std::move(states), nth)
    {
        set.ReadAll(EventSettings());
        sources.frames[0] = &frames;
        sources.settings[0] = &set;
    }
    StateFrames frames;
    StructSet set;
    EventSources sources;
};

TEST(EventExport, ListsTheRecordedEventsOfTheBehaviourSourceAlone)
{
    EventFixture f({0, 1}, true);
    // A photometry index without its recording is not read.
    f.sources.source[1] = 1;
    const auto items = BuildEventItems(f.sources);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, kEventNthFrame);
    EXPECT_EQ(items[1].label, "\"Open, arm\"");
    EXPECT_EQ(items[1].kind, kEventZone);
    EXPECT_EQ(items[2].kind, kEventInput);
    // The Nth frame item alone yields no intervals; one zone event beside it is enough to make
    // them applicable.
    EXPECT_FALSE(IntervalsApplicable({items[0]}));
    EXPECT_TRUE(IntervalsApplicable({items[0], items[1]}));
}

TEST(EventExport, DataPerFrameQuotesTheNames)
{
    test::TempDir dir;
    EventFixture f({0, 1, 1}, true);
    const auto items = BuildEventItems(f.sources);
    RecordingExportJob job;
    const fs::path out = dir.path() / "Session1_1_EventData.csv";
    // The columns follow the order of the items passed, not that of BuildEventItems: the zone
    // comes first here although it is items[1].
    ASSERT_TRUE(ExportEventData(f.sources, {items[1], items[0]}, {}, RecordingAge::kNew, out, job));
    // Values have three decimals, and the track length is 0.25 * k while the zone is active, so
    // frame 2 gives 0.500. The first row is numbered 0, as the frame number set by StateFrames,
    // whereas the track CSV starts at 1.
    EXPECT_EQ(ReadText(out),
              "#,Timestamp,\"Open, arm\",\"Track Length (pix) for Open, arm\",\"Nth Frame\"\r\n"
              "0,0.000000,0,0.000,0\r\n1,0.500000,1,0.250,1\r\n2,1.000000,1,0.500,0\r\n");
    ExpectPandasLoads(out);
}

TEST(EventExport, IntervalsFromFirstToLastActiveFrame)
{
    const char* header = "Event,\"Start Time (s)\",\"End Time (s)\"\r\n";
    struct Case {
        std::vector<int> states;
        int stopAt;
        const char* lines;
    };
    // Times are 0.5 * k, and an interval ends at its last active frame, not at the first inactive
    // one. States 1, 0, 1, 1, 0 thus give 0 to 0 for the single frame 0, and 1.0 to 1.5 for frames
    // 2 and 3. Without an active frame the header stands alone.
    const Case cases[] = {
        {{1, 1, 1, 1}, -1, "\"Open, arm\",0.000000,1.500000\r\n"},
        {{0, 0, 0, 1}, -1, "\"Open, arm\",1.500000,1.500000\r\n"},
        {{1, 0, 1, 1, 0}, -1, "\"Open, arm\",0.000000,0.000000\r\n\"Open, arm\",1.000000,1.500000\r\n"},
        {{0, 0, 0}, -1, ""},
        // Stopped inside an interval: it is closed at its last active frame.
        {{0, 1, 1, 1, 1}, 2, "\"Open, arm\",0.500000,1.000000\r\n"},
    };
    test::TempDir dir;
    const fs::path out = dir.path() / "Session1_1_EventIntervals.csv";
    for (const Case& c : cases) {
        EventFixture f(c.states);
        RecordingExportJob job;
        if (c.stopAt >= 0) f.frames.StopAt(c.stopAt, job);
        // The fixture is built without nth, so items[0] is the zone event here, not the Nth frame
        // item.
        const auto items = BuildEventItems(f.sources);
        ASSERT_TRUE(ExportEventIntervals(f.sources, {items[0]}, out, job));
        EXPECT_EQ(ReadText(out), std::string(header) + c.lines);
        ExpectPandasLoads(out);
    }
}

TEST(EventExport, StopKeepsTheRowsWrittenAndPostsTheEnd)
{
    test::TempDir dir;
    EventFixture f(std::vector<int>(500, 1));
    platform::MessageQueue queue;
    RecordingExportJob job;
    job.notify = &queue;
    f.frames.StopAt(249, job);
    const auto items = BuildEventItems(f.sources);
    const fs::path out = dir.path() / "data.csv";
    ASSERT_TRUE(ExportEventData(f.sources, items, {}, RecordingAge::kNew, out, job));
    const std::string text = ReadText(out);
    // One header line plus frames 0 to 249: the frame during which the stop came is included.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 250);
    std::vector<std::uint64_t> posted;
    for (const platform::PostedMessage& m : queue.TakeAll()) posted.push_back(m.wParam);
    // Progress is posted at 100 and 200 rows; the 250 rows end before a third. The end message is
    // posted after a stop as well.
    EXPECT_EQ(posted, (std::vector<std::uint64_t>{kEventDataProgress, kEventDataProgress, kEventExportEnded}));
}

TEST(RecordingExport, TheExtractorPostsProgressEveryHundredRowsAndKeepsTheRowsOfAStop)
{
    struct Case {
        int frames;
        int stopAt;
        int rows;
        std::vector<std::uint64_t> posted;
    };
    // 99 rows stay below the first progress message and 100 just reach it. A stop at frame 149
    // leaves 150 rows, hence one progress message before the end.
    const Case cases[] = {
        {99, -1, 99, {kExtractEnded}},
        {100, -1, 100, {kExtractProgress, kExtractEnded}},
        {500, 149, 150, {kExtractProgress, kExtractEnded}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        StateFrames frames(std::vector<int>(static_cast<std::size_t>(c.frames), 1));
        platform::MessageQueue queue;
        RecordingExportJob job;
        job.notify = &queue;
        if (c.stopAt >= 0) frames.StopAt(c.stopAt, job);
        const std::vector<ExtractItem> items = {{kExtractTime, 0, 0, 0, "", "", false}};
        const std::atomic<int> precision{2};
        const fs::path out = dir.path() / "data.csv";
        ASSERT_TRUE(ExportTrackCsv(frames, items, {}, RecordingAge::kNew, precision, out, job));
        const std::string text = ReadText(out);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + c.rows) << c.frames;
        std::vector<std::uint64_t> posted;
        for (const platform::PostedMessage& m : queue.TakeAll()) posted.push_back(m.wParam);
        EXPECT_EQ(posted, c.posted) << c.frames;
    }
}

TEST(RecordingExport, AFileThatCannotBeWrittenIsNamedAndNothingIsLeft)
{
    test::TempDir dir;
    EventFixture f({1, 1});
    RecordingExportJob job;
    std::string error;
    // The directory "missing" is never created, so opening the output has to fail. The export
    // reports this through its return value and puts the path into the error text.
    const fs::path out = dir.path() / "missing" / "data.csv";
    EXPECT_FALSE(ExportEventData(f.sources, BuildEventItems(f.sources), {}, RecordingAge::kNew, out, job, &error));
    EXPECT_NE(error.find(out.string()), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace brennot
