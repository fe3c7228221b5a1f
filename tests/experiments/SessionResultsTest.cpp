/*
 * Checks the figures computed from recorded tracks and the files made from them. ResultsFixture
 * writes small tracks at one record per second, so that times, lengths and speeds can be worked
 * out by hand, and adds them as sessions to an experiment on disk. SessionResults replays those
 * sessions for each analysis element, groups them and writes tables, while CsvExports writes
 * tracks, speeds and photometry row by row. A StoreJobControl passed to both carries the progress
 * messages and the flag that stops a job. The last tests cover the quoting of CSV fields, the
 * order of the analysis elements and their parameters file.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "experiments/AnalysisFiles.h"
#include "experiments/CsvExports.h"
#include "experiments/CsvText.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/StoreFixtures.h"
#include "platform/CLocale.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

namespace fs = std::filesystem;
using test::FakeSources;

// Body tracks of the given points (x, y) at one record per second.
void WriteBodyTrack(const fs::path& path, const std::vector<std::array<float, 2>>& points, bool motion = false)
{
    DataFile f;
    // The motion flag sets the columns of the file, so each row below carries a third value
    // exactly when it is set.
    ASSERT_TRUE(f.OpenTrack(path, RecordedObjects::Body(motion)));
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::vector<float> v = {points[i][0], points[i][1]};
        // Record 2 gets 0.5, the value the track export test expects in its last row.
        if (motion) v.push_back(0.25f * static_cast<float>(i));
        f.WriteRow(static_cast<std::int32_t>(i), static_cast<double>(i), v);
    }
    ASSERT_TRUE(f.Close());
}

// An experiment whose sessions carry a float variable "Dose"; the source's
// scene has one rectangular zone around (300, 240).
struct ResultsFixture {
    test::TempDir root;
    FakeSources sources{2};
    HZN_ExperimentList list{&sources};
    // Starts out with one element for the whole arena, so the zone added in the constructor
    // becomes the second: r[0] is the session, r[1] the zone.
    AnalysisElements elements;
    std::unique_ptr<ExperimentPaths> paths;

    ResultsFixture()
    {
        auto arena = std::make_unique<HZN_Arena>(0, "Arena");
        auto zone = std::make_unique<HZN_BasicZOI>(0);
        // The two 50s are half sizes: the zone spans x 250 to 350 and y 190 to 290.
        zone->AddShape(std::make_unique<HZN_RectangleShape>(0, 300, 240, 50, 50, 0, 3, 0, 2));
        zone->RebuildRegion();
        zone->threshold = 0;  // every frame inside counts
        arena->AddZone(std::move(zone));
        sources.arenas[0] = std::move(arena);
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Results";
        e->templates.Add(test::Descr(kDescrFloat, "Dose", ""));
        e->templates.Add(test::Descr(kDescrText, "Note", ""));
        EXPECT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
        // Has to come before e is moved into the list, which leaves it null.
        paths = std::make_unique<ExperimentPaths>(root.path(), e->name);
        list.SetRoot(root.path());
        list.AddExperiment(std::move(e));
        list.SelectExperiment(0);
        elements.AddZoneElement(0, "Centre");
    }
    void Add(int n, float dose, const std::string& note, const std::vector<std::array<float, 2>>& track)
    {
        HZN_Trial s;
        s.identifier = n;
        s.sessionNumber = n;
        // Fills in trackFile, which is used a few lines down to place the track where the session
        // will look for it.
        s.SetDefaultFileNames(false);
        s.variables.Add(test::Descr(kDescrFloat, "Dose", "", dose));
        s.variables.Add(test::Descr(kDescrText, "Note", note));
        WriteBodyTrack(paths->folder / s.trackFile, track);
        std::string error;
        ASSERT_TRUE(list.AddRecordedSession(s, &error)) << error;
    }
};

TEST(SessionResults, MeanAndDeviationOfTheStatisticsTables)
{
    double mean = 0, sd = 0;
    // The squared distances from 7/3 add up to 4.6667. Divided by n - 1 = 2 that is 2.3333, whose
    // root is 1.527525.
    MeanAndDeviation({1, 2, 4}, mean, sd);
    EXPECT_NEAR(mean, 2.333333, 1e-6);
    EXPECT_NEAR(sd, 1.527525, 1e-6);
    MeanAndDeviation({5}, mean, sd);
    // One value would divide by zero, so the deviation is set to 0. sd still held 1.527525 from
    // the call before, which shows that it is written and not just left alone.
    EXPECT_EQ(sd, 0.0);
}

TEST(SessionResults, ReplayGivesTimesLengthsEntriesAndLatency)
{
    ResultsFixture f;
    // In the zone at records 1, 2 and 4.
    f.Add(1, 2.5f, "a", {{100, 240}, {300, 240}, {300, 240}, {100, 240}, {300, 240}});
    std::vector<SessionResult> r;
    SessionResults results(f.list, f.elements);
    ASSERT_TRUE(results.ReplaySession(*f.list.Experiment(0)->sessions[0], r));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_DOUBLE_EQ(r[0].value0, 4.0);    // duration
    EXPECT_DOUBLE_EQ(r[0].value1, 600.0);  // track length
    EXPECT_DOUBLE_EQ(r[0].value2, 150.0);
    EXPECT_DOUBLE_EQ(r[1].value0, 3.0);  // time in the zone
    EXPECT_DOUBLE_EQ(r[1].value1, 400.0);
    EXPECT_DOUBLE_EQ(r[1].value2, 400.0 / 3.0);
    EXPECT_EQ(r[1].value3, 2);           // entries
    EXPECT_DOUBLE_EQ(r[1].value4, 1.0);  // latency

    // Calibrated in centimetres at 0.1 cm per pixel: 600 px are 0.6 m.
    f.sources.calibrations[0].useCalibration = true;
    f.sources.calibrations[0].singleBar = {0, 0, 100, 0};
    f.sources.calibrations[0].singleLength = 10.0;
    // Saved to the session before the replay, so that the session and its source agree on the
    // scale.
    ASSERT_TRUE(f.list.SaveSessionCalibration(0));
    ASSERT_TRUE(results.ReplaySession(*f.list.Experiment(0)->sessions[0], r));
    EXPECT_NEAR(r[0].value1, 0.6, 1e-12);

    // An interval ending beyond the recording ends at its last record.
    f.sources.fps = 1.0;  // the fixture's tracks hold one record per second
    f.list.SetWholeSession(false);
    // The recording ends at 4 s, so the interval runs from 1 s to 4 s and lasts 3 s, not 99 s.
    f.list.SetAnalysisInterval(1.0, 100.0);
    ASSERT_TRUE(results.ReplaySession(*f.list.Experiment(0)->sessions[0], r));
    EXPECT_DOUBLE_EQ(r[0].value0, 3.0);
}

// Zones A (x 250-350), B (450-550) and C (50-150) on the line y = 240, each
// confirmed after one frame inside at one frame per second; the sequence A-B.
TEST(SessionResults, SequencesCountCompletedRunsAndTakeBackFailedAttempts)
{
    ResultsFixture f;
    f.sources.fps = 1.0;
    HZN_Arena& arena = *f.sources.arenas[0];
    // The order matters: the fixture's zone is A at index 0, B becomes 1 and C 2, and the sequence
    // {0, 1} refers to these indices.
    for (float centre : {500.0f, 100.0f}) {
        auto zone = std::make_unique<HZN_BasicZOI>(0);
        zone->AddShape(std::make_unique<HZN_RectangleShape>(0, centre, 240, 50, 50, 0, 3, 0, 2));
        zone->RebuildRegion();
        arena.AddZone(std::move(zone));
    }
    // Replaces the fixture's threshold of 0, so a visit is confirmed one frame after it begins but
    // still counts from its first frame.
    for (int z = 0; z < 3; ++z) arena.Zone(z)->threshold = 1;
    f.sources.sequences = {{0, 1}};
    f.elements.AddSequenceElement(0, "A to B");
    // 0 s outside; A entered at 1 s and confirmed at 2 s; B confirmed at 5 s
    // (one run); A again at 7-8 s, then 2 s in C, which ends that attempt;
    // A again at 11-12 s, when the session ends mid-attempt.
    std::vector<std::array<float, 2>> track;
    for (float x : {200, 300, 300, 400, 500, 500, 600, 300, 300, 100, 100, 300, 300}) track.push_back({x, 240});
    f.Add(1, 2.5f, "a", track);
    std::vector<SessionResult> r;
    SessionResults results(f.list, f.elements);
    ASSERT_TRUE(results.ReplaySession(*f.list.Experiment(0)->sessions[0], r));
    ASSERT_EQ(r.size(), 3u);
    // Zone A: three confirmed visits of two frames each, 100 + 300 + 200 px walked in.
    EXPECT_DOUBLE_EQ(r[1].value0, 6.0);
    EXPECT_DOUBLE_EQ(r[1].value1, 600.0);
    EXPECT_EQ(r[1].value3, 3);
    EXPECT_DOUBLE_EQ(r[1].value4, 2.0);
    // The sequence: only the run from 1 s to 5 s (300 px) stays.
    EXPECT_DOUBLE_EQ(r[2].value0, 5.0);
    EXPECT_DOUBLE_EQ(r[2].value1, 300.0);
    EXPECT_DOUBLE_EQ(r[2].value2, 60.0);
    EXPECT_EQ(r[2].value3, 1);
    EXPECT_DOUBLE_EQ(r[2].value4, 5.0);

    // A sequence the source does not have, and a session that never
    // completes one, give zeros with the whole session as latency.
    f.sources.sequences.clear();
    // The element still points at sequence 0, which is now gone, so the replay must cope with an
    // index beyond the source's list.
    ASSERT_TRUE(results.ReplaySession(*f.list.Experiment(0)->sessions[0], r));
    EXPECT_DOUBLE_EQ(r[2].value0, 0.0);
    EXPECT_EQ(r[2].value3, 0);
    EXPECT_DOUBLE_EQ(r[2].value4, 12.0);
}

TEST(SessionResults, GroupsStatisticsAndTablesLoadAsCsv)
{
    ResultsFixture f;
    // Total track lengths 1, 2 and 4 in the group "2.50"; one more group.
    f.Add(1, 2.5f, "plain", {{100, 240}, {101, 240}});
    // A dose of 2.499 has the same text as 2.5 at two decimals, so the session joins the group
    // "2.50", while its own Dose column still shows 2.499.
    f.Add(2, 2.499f, "with, comma", {{100, 240}, {102, 240}});
    f.Add(3, 2.5f, "=SUM(A1)", {{100, 240}, {104, 240}});
    f.Add(4, 3.0f, "x", {{300, 240}, {300, 240}});
    f.list.Experiment(0)->sessions[3]->included = true;

    SessionResults results(f.list, f.elements);
    // Groups by the first variable, Dose; further down, -1 groups by none.
    results.BuildGroups(0);
    ASSERT_EQ(results.Groups().size(), 2u);
    EXPECT_EQ(results.Groups()[0].name, "2.50");
    EXPECT_EQ(results.Groups()[0].sessions, (std::vector<int>{0, 1, 2}));
    StoreJobControl job;
    ASSERT_TRUE(results.ComputeAll(job));
    // Summaries are indexed by element, then by parameter: [0][1] is the track length over the
    // whole arena, and [1][2] below is the average speed in the first zone.
    const ParameterSummary& length = results.Groups()[0].summaries[0][1];
    EXPECT_NEAR(length.mean, 2.333333, 1e-6);
    EXPECT_NEAR(length.sd, 1.527525, 1e-6);
    EXPECT_EQ(length.n, 3);
    EXPECT_EQ(length.name, "Total Track Length (pix) for CG");
    EXPECT_EQ(results.Groups()[1].summaries[1][2].name, "Average Speed for 'Centre' Zone (pix/s) for CG");
    EXPECT_EQ(results.Groups()[1].summaries[1][0].mean, 1.0);  // the whole second in the zone

    const fs::path out = f.root / "out";
    fs::create_directories(out);
    ASSERT_TRUE(results.WriteGroupResultsTable(out / "groups.csv"));
    ASSERT_TRUE(results.WriteGroupStatisticsFile(out / "stats.csv"));
    const std::string groups = test::readFileText(out / "groups.csv");
    EXPECT_EQ(groups.substr(0, groups.find("\r\n")),
              "Group,Session,Dose,Note,Duration (s),Total Track Length (pix) for CG,Average Speed (pix/s) for CG,"
              "Time in 'Centre' Zone (s) for CG,Track Length for 'Centre' Zone (pix) for CG,"
              "Average Speed for 'Centre' Zone (pix/s) for CG,Number of Entries to 'Centre' Zone for CG,"
              "Latency to First Entry to 'Centre' Zone (s) for CG");
    // The session added with number 2 appears as Session3_Cam1: the names in the tables are one
    // higher than sessionNumber.
    EXPECT_NE(groups.find("2.50,Session3_Cam1,2.499,\"with, comma\",1.000,2.000,2.000,"), std::string::npos);
    // A note that begins like a formula gets an apostrophe in front, so a spreadsheet shows it as
    // text.
    EXPECT_NE(groups.find(",'=SUM(A1),"), std::string::npos);
    const std::string stats = test::readFileText(out / "stats.csv");
    EXPECT_EQ(stats.substr(0, stats.find("\r\n") + 2), "Parameter,Group,Mean,SD, N\r\n");
    EXPECT_NE(stats.find("Total Track Length (pix) for CG,2.50,2.333,1.528,3\r\n"), std::string::npos);

    results.BuildGroups(-1);
    ASSERT_TRUE(results.ComputeAll(job));
    ASSERT_TRUE(results.WriteResultsTable(out / "sessions.csv"));
    // rfind with position 0 only looks at the very start, so this asks whether the table begins
    // with "Trials,".
    EXPECT_EQ(test::readFileText(out / "sessions.csv").rfind("Trials,", 0), 0u);

    // The exports of the same sessions.
    CsvExports exports(f.list);
    ASSERT_TRUE(exports.ExportSessionTrackCsv(0, out / "track.csv", job));
    // Stored record 0 becomes frame 1. The height of 240 looks the same turned or not, as it is
    // half of 480; the turning is tested in TrackRowsMarkMissingPointsAndTurnYUp.
    EXPECT_EQ(test::readFileText(out / "track.csv"),
              "Frame,Time,X,Y\r\n1,0.00000,100.000,240.000\r\n2,1.00000,101.000,240.000\r\n");
    ASSERT_TRUE(exports.ExportSpeedTableCsv(out / "speed.csv", job));
    // Two records make one step, so there is a single row: 1, 2, 4 and 0 px in one second, with
    // one column for each session.
    EXPECT_EQ(test::readFileText(out / "speed.csv"),
              "Frame,time,Session2_Cam1,Session3_Cam1,Session4_Cam1,Session5_Cam1\r\n1,1.00000,1.00000,2.00000,4.00000,"
              "0.00000\r\n");

    // Comes last because a skip leaves the test at once; by then all checks that need no Python
    // have been made.
    if (std::system("/usr/bin/python3 -c 'import pandas' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-pandas is not installed";
    // The line break is needed: Python does not accept a for loop after a semicolon on the
    // import's line.
    const std::string check = "/usr/bin/python3 -c 'import sys, pandas\nfor f in sys.argv[1:]: pandas.read_csv(f)' ";
    for (const char* file : {"groups.csv", "stats.csv", "sessions.csv", "track.csv", "speed.csv"})
        EXPECT_EQ(std::system((check + (out / file).string()).c_str()), 0) << file;
}

// A grouped session whose track can no longer be replayed (here removed
// after grouping) is left out of the group's mean, deviation and N.
TEST(SessionResults, StatisticsCountOnlyTheReplayedSessions)
{
    ResultsFixture f;
    f.Add(1, 1.0f, "a", {{100, 240}, {101, 240}});
    f.Add(2, 1.0f, "b", {{100, 240}, {103, 240}});
    f.Add(3, 1.0f, "c", {{100, 240}, {110, 240}});
    SessionResults results(f.list, f.elements);
    results.BuildGroups(0);
    ASSERT_EQ(results.Groups().size(), 1u);
    ASSERT_EQ(results.Groups()[0].sessions.size(), 3u);
    // Removed only after grouping, so the group still lists three sessions when the computation
    // starts.
    fs::remove(f.paths->folder / f.list.Experiment(0)->sessions[2]->trackFile);
    StoreJobControl job;
    ASSERT_TRUE(results.ComputeAll(job));
    // The session left out is named.
    zorvui::ZorvLog& log = *zorvui::ZorvLog::Instance();
    EXPECT_EQ(log.GetRecordCode(log.Newest()), "C402");
    EXPECT_NE(log.GetRecordMessage(log.Newest()).find("Session4_Cam1"), std::string::npos);
    const ParameterSummary& length = results.Groups()[0].summaries[0][1];
    // The lengths 1 and 3 give a mean of 2 and a deviation of root 2. With the missing session
    // counted as 0 px the mean would be 1.33.
    EXPECT_EQ(length.n, 2);
    EXPECT_NEAR(length.mean, 2.0, 1e-9);
    EXPECT_NEAR(length.sd, 1.414214, 1e-6);
}

// The results and export jobs post their progress as done << 32 | total,
// which the status bar turns into its percentage.
TEST(SessionResults, JobsPostTheirProgressForTheStatusBar)
{
    ResultsFixture f;
    for (int n = 1; n <= 4; ++n) f.Add(n, 1.0f, "a", {{100, 240}, {101, 240}, {102, 240}});
    platform::MessageQueue queue;
    StoreJobControl job;
    job.notify = &queue;
    // Takes all messages out of the queue and returns the progress pairs of one kind, picked by
    // wParam; the others are dropped. It can therefore be asked once for each run.
    auto steps = [&queue](std::uint64_t wParam) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const platform::PostedMessage& m : queue.TakeAll()) {
            EXPECT_EQ(m.message, kExportJobMessage);
            if (m.wParam != wParam) continue;
            // Progress 2 of 4 arrives as 8589934596: shifted right by 32 it gives 2, and the cast
            // to 32 bits keeps the 4.
            const auto payload = static_cast<std::uint64_t>(m.lParam);
            out.emplace_back(static_cast<std::uint32_t>(payload >> 32), static_cast<std::uint32_t>(payload));
        }
        return out;
    };
    using Steps = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    SessionResults results(f.list, f.elements);
    results.BuildGroups(-1);
    ASSERT_TRUE(results.ComputeAll(job));
    EXPECT_EQ(steps(0), (Steps{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    // A second run counts from the start again, as does an export after it.
    ASSERT_TRUE(results.ComputeAll(job));
    EXPECT_EQ(steps(2), (Steps{{4, 4}}));
    CsvExports exports(f.list);
    ASSERT_TRUE(exports.ExportSessionTrackCsv(0, f.root / "t.csv", job));
    // An export counts rows rather than sessions: the track has three records, so the total is 3.
    EXPECT_EQ(steps(3), (Steps{{1, 3}, {2, 3}, {3, 3}}));
}

TEST(CsvExports, TrackRowsMarkMissingPointsAndTurnYUp)
{
    ResultsFixture f;
    HZN_Trial s;
    s.identifier = 1;
    s.sessionNumber = 1;
    s.SetDefaultFileNames(false);
    // The stored y grows downwards from the top of a 480 px picture, so 480 becomes 0 and 40
    // becomes 440. The x of -1 marks a missing point, while an x of 0 is a real one.
    WriteBodyTrack(f.paths->folder / s.trackFile, {{0, 480}, {-1, 20}, {10, 40}}, /*motion=*/true);
    ASSERT_TRUE(f.list.AddRecordedSession(s, nullptr));
    StoreJobControl job;
    CsvExports exports(f.list);
    ASSERT_TRUE(exports.ExportSessionTrackCsv(0, f.root / "t.csv", job));
    // The missing point blanks its whole row, the motion value of 0.25 included, but keeps its
    // frame and time.
    EXPECT_EQ(test::readFileText(f.root / "t.csv"),
              "Frame,Time,X,Y,MotionMeasure\r\n"
              "1,0.00000,0.000,0.000,0.000\r\n"
              "2,1.00000,-10000,-10000,-10000\r\n"
              "3,2.00000,10.000,440.000,0.500\r\n");
    // Cancelled before the first row: the header alone.
    job.running = false;
    // A cancelled export returns false, yet the file exists with its header.
    EXPECT_FALSE(exports.ExportSessionTrackCsv(0, f.root / "c.csv", job));
    EXPECT_EQ(test::readFileText(f.root / "c.csv"), "Frame,Time,X,Y,MotionMeasure\r\n");
}

TEST(CsvExports, PhotometryFilesAreNamedByTheirWavelength)
{
    ResultsFixture f;
    HZN_Trial s;
    s.identifier = 1;
    s.sessionNumber = 1;
    s.photometrySources = {1, 0, 1};  // 465 and 560 nm on source 1, 410 nm on source 0
    s.SetDefaultFileNames(false);
    WriteBodyTrack(f.paths->folder / s.trackFile, {{1, 1}});
    const float base[3] = {465.0f, 410.0f, 560.0f};
    for (int w = 0; w < kWavelengthCount; ++w) {
        DataFileFiber fibre;
        fibre.name = "F";
        const DataFileFiber fibres[1] = {fibre};
        DataFile file;
        ASSERT_TRUE(file.OpenPhotometry(f.paths->folder / s.photometryFiles[w][1], fibres));
        for (int i = 0; i < 2; ++i) {
            // One fibre takes three values per record. 0.1234567 is there for the rounding: five
            // decimals make it 0.12346.
            const float v[3] = {base[w] + i, 0.1234567f, 1.0f};
            file.WriteRow(i, i * 0.05, v);
        }
        ASSERT_TRUE(file.Close());
    }
    ASSERT_TRUE(f.list.AddRecordedSession(s, nullptr));
    StoreJobControl job;
    CsvExports exports(f.list);
    // With true the path is only a prefix, and each wavelength gets its own file, such as
    // p_465nm.csv; with false it names the one file that holds them all.
    ASSERT_TRUE(exports.ExportSessionPhotometryCsv(0, true, f.root / "p", job));
    for (int w = 0; w < kWavelengthCount; ++w) {
        const std::string text = test::readFileText(f.root / (std::string("p_") + WavelengthName(w) + "nm.csv"));
        EXPECT_EQ(text.substr(0, text.find("\r\n")), "Frame,timestamp,RawF_F1, F0_F1, R_F1");
        EXPECT_NE(text.find(platform::formatC("1,0.00000,%.5f,0.12346,1.00000\r\n", base[w])), std::string::npos) << w;
    }
    ASSERT_TRUE(exports.ExportSessionPhotometryCsv(0, false, f.root / "all.csv", job));
    const std::string all = test::readFileText(f.root / "all.csv");
    EXPECT_EQ(all.substr(0, all.find("\r\n")),
              "Frame,timestamp,RawF_465_F1, F0_465_F1, R_465_F1,RawF_410_F1, F0_410_F1, R_410_F1,"
              "RawF_560_F1, F0_560_F1, R_560_F1");
    // The second record of each file is one above its base, so 466, 411 and 561 have to share a
    // row, in the order of the headings.
    EXPECT_NE(all.find("2,0.05000,466.00000,0.12346,1.00000,411.00000,0.12346,1.00000,561.00000,"), std::string::npos);
    if (std::system("/usr/bin/python3 -c 'import pandas' 2>/dev/null") == 0) {
        EXPECT_EQ(std::system(("/usr/bin/python3 -c 'import sys, pandas; pandas.read_csv(sys.argv[1])' " +
                               (f.root / "all.csv").string())
                                  .c_str()),
                  0);
    }
}

TEST(CsvExports, PhotometryRowsMatchEachFilesRecordsByFrameNumber)
{
    ResultsFixture f;
    HZN_Trial s;
    s.identifier = 1;
    s.sessionNumber = 1;
    s.photometrySources = {1, 0, 1};
    s.SetDefaultFileNames(false);
    WriteBodyTrack(f.paths->folder / s.trackFile, {{1, 1}});
    // 465 nm holds frames 0-3, 410 nm skips frame 1, 560 nm ends after frame 1.
    const std::vector<int> frames[3] = {{0, 1, 2, 3}, {0, 2, 3}, {0, 1}};
    const float base[3] = {465.0f, 410.0f, 560.0f};
    for (int w = 0; w < kWavelengthCount; ++w) {
        DataFileFiber fibre;
        fibre.name = "F";
        const DataFileFiber fibres[1] = {fibre};
        DataFile file;
        ASSERT_TRUE(file.OpenPhotometry(f.paths->folder / s.photometryFiles[w][1], fibres));
        for (int i : frames[w]) {
            const float v[3] = {base[w] + i, 0.5f, 1.0f};
            file.WriteRow(i, i * 0.05, v);
        }
        ASSERT_TRUE(file.Close());
    }
    ASSERT_TRUE(f.list.AddRecordedSession(s, nullptr));
    StoreJobControl job;
    CsvExports exports(f.list);
    ASSERT_TRUE(exports.ExportSessionPhotometryCsv(0, false, f.root / "all.csv", job));
    const std::string all = test::readFileText(f.root / "all.csv");
    // Matched by position instead of frame number, the 412 of frame 2 would land in the second
    // row. Instead, that row has three empty fields for 410 nm, and the last two rows have them
    // for 560 nm.
    EXPECT_EQ(all.substr(all.find("\r\n") + 2),
              "1,0.00000,465.00000,0.50000,1.00000,410.00000,0.50000,1.00000,560.00000,0.50000,1.00000\r\n"
              "2,0.05000,466.00000,0.50000,1.00000,,,,561.00000,0.50000,1.00000\r\n"
              "3,0.10000,467.00000,0.50000,1.00000,412.00000,0.50000,1.00000,,,\r\n"
              "4,0.15000,468.00000,0.50000,1.00000,413.00000,0.50000,1.00000,,,\r\n");

    ASSERT_TRUE(exports.ExportSessionPhotometryCsv(0, true, f.root / "p", job));
    // The skipped frame still takes a row in its own file, with all five fields empty, frame and
    // time included, so row numbers stay in line between the files.
    EXPECT_EQ(test::readFileText(f.root / "p_410nm.csv"),
              "Frame,timestamp,RawF_F1, F0_F1, R_F1\r\n1,0.00000,410.00000,0.50000,1.00000\r\n,,,,\r\n"
              "3,0.10000,412.00000,0.50000,1.00000\r\n4,0.15000,413.00000,0.50000,1.00000\r\n");

    // Stopped in the first file: the later files keep their header line.
    struct StopAfter : platform::MessagePoster {
        StoreJobControl* job = nullptr;
        int rows = 0;
        void Post(std::uint32_t, std::uint64_t w, std::int64_t) override
        {
            // Only row messages, those with a w of 3, are counted. The export calls Post itself
            // while it writes, so the cleared flag is seen before the third row.
            if (w == 3 && ++rows == 2) job->running = false;
        }
    } stop;
    StoreJobControl stopped;
    // Has to be set before the export starts, because Post writes through this pointer.
    stop.job = &stopped;
    stopped.notify = &stop;
    EXPECT_FALSE(exports.ExportSessionPhotometryCsv(0, true, f.root / "q", stopped));
    const std::string first = test::readFileText(f.root / "q_465nm.csv");
    // Three line ends: the header and the two rows written before the stop.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 3);
    for (const char* later : {"q_410nm.csv", "q_560nm.csv"})
        EXPECT_EQ(test::readFileText(f.root / later), "Frame,timestamp,RawF_F1, F0_F1, R_F1\r\n") << later;
}

TEST(CsvText, FieldsAreQuotedAndFormulasDisarmed)
{
    // The apostrophe goes on before the quoting, so "+x,y" has it inside the quotes. A plain
    // negative number such as -3.5 is left alone, although it starts with a sign.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=1+2", "'=1+2"},
        {"@cmd", "'@cmd"},
        {"-3.5", "-3.5"},
        {"+x,y", "\"'+x,y\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CsvField(in), out) << in;
}

// Zone elements stay before the sequence elements; a removal moves the
// later elements of its kind down with the zones or sequences.
TEST(AnalysisFiles, ElementsFollowTheZonesAndSequencesAddedAndDeleted)
{
    AnalysisElements list;
    list.AddSequenceElement(0);
    list.AddZoneElement(0);
    list.AddZoneElement(1);
    list.AddSequenceElement(1);
    list.AddZoneElement(2);
    auto shape = [&list] {
        std::vector<std::pair<int, int>> out;
        for (const AnalysisElement& e : list.elements) out.emplace_back(e.type, e.index);
        return out;
    };
    using Shape = std::vector<std::pair<int, int>>;
    EXPECT_EQ(shape(), (Shape{{0, -1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}}));
    EXPECT_EQ(list.FindZoneElementPos(2), 3);
    EXPECT_EQ(list.FindSequenceElementPos(1), 5);
    // Position 3 and not 2, since the element of the whole arena comes first.
    list.elements[3].switches[4] = false;  // zone 2's latency off
    // Zone 2 becomes zone 1 and moves from position 3 to 2, taking its switches along; the former
    // sequence 1 becomes sequence 0.
    list.RemoveZoneElement(1);
    list.RemoveSequenceElement(0);
    list.RemoveZoneElement(7);  // none: nothing
    EXPECT_EQ(shape(), (Shape{{0, -1}, {1, 0}, {1, 1}, {2, 0}}));
    EXPECT_FALSE(list.elements[2].switches[4]);  // the former zone 2 kept its switches
    EXPECT_EQ(list.FindZoneElementPos(2), -1);
}

TEST(AnalysisFiles, ParametersFileRoundTripsAndIsIgnoredForAnotherList)
{
    AnalysisElements list;
    list.AddZoneElement(0, "A");
    list.AddZoneElement(1, "B");
    list.AddSequenceElement(0, "S");
    list.AddZoneElement(2, "C");  // zones stay before sequences
    EXPECT_EQ(list.elements[3].type, kElementZone);
    list.elements[2].switches = {false, true, false, true, false};
    // These two are set on element 0 only, but read back on elements 1 and 4: the file holds one
    // value of each for the whole list.
    list.elements[0].averaged = false;
    list.elements[0].led = 1;
    const auto bytes = EncodeAnalysisParameters(list);
    AnalysisElements three;
    three.AddZoneElement(0);
    three.AddZoneElement(1);
    // Nine values for the start of the file and the whole arena's element, then eight for each of
    // the two zones: 25 values of 4 bytes.
    EXPECT_EQ(EncodeAnalysisParameters(three).size(), 25 * 4u);

    AnalysisElements back;
    for (int z = 0; z < 3; ++z) back.AddZoneElement(z);
    back.AddSequenceElement(0);
    // All switches start on, so any that are off afterwards were turned off by the file.
    for (auto& e : back.elements) e.switches.fill(true);
    ASSERT_TRUE(ApplyAnalysisParameters(bytes, back));
    EXPECT_EQ(back.elements[2].switches, list.elements[2].switches);
    EXPECT_EQ(back.elements[1].led, 1);
    EXPECT_FALSE(back.elements[4].averaged);
    // The file describes five elements and this list has three, so it is refused.
    EXPECT_FALSE(ApplyAnalysisParameters(bytes, three));

    // Entry 1 of an unknown type is passed over; entry 2 still applies.
    platform::ByteWriter w;
    // A known entry has its number, type, index and five switches. Entry 1 stops after its type,
    // so the reader must go on with the very next value.
    for (std::int32_t v : {3, 1, -1, -1, /*0*/ 0, 0, 0, 0, 0, /*1*/ 1, 5, /*2*/ 2, 1, 7, 0, 0, 0, 0, 0}) w.I32(v);
    AnalysisElements target;
    target.AddZoneElement(0);
    target.AddZoneElement(1);
    ASSERT_TRUE(ApplyAnalysisParameters(w.data(), target));
    EXPECT_EQ(target.elements[0].switches[0], false);
    // Still on, as the passed-over entry changed nothing, while entry 2 replaced the index and the
    // switches of its element.
    EXPECT_EQ(target.elements[1].switches[0], true);
    EXPECT_EQ(target.elements[2].index, 7);
    EXPECT_EQ(target.elements[2].switches[0], false);
}

TEST(AnalysisFiles, ExcludedSessionsClearOnlyTheNamedSessions)
{
    HZN_Experiment e;
    for (int n = 1; n <= 6; ++n) {
        auto s = std::make_unique<HZN_Trial>();
        s->identifier = n;
        e.sessions.push_back(std::move(s));
    }
    // These are identifiers, not positions: 2 and 5 clear the second and the fifth session, which
    // sit at indices 1 and 4.
    const std::int32_t ids[] = {2, 5};
    ApplyExcludedSessions(ids, e);
    std::vector<bool> included;
    for (const auto& s : e.sessions) included.push_back(s->included);
    EXPECT_EQ(included, (std::vector<bool>{true, false, true, true, false, true}));
}

}  // namespace
}  // namespace brennot
