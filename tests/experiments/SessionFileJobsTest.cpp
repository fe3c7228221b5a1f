/*
 * Checks that changes to an arena and newly recorded sessions reach an experiment's stored files,
 * and that those files stay readable when the writing process dies midway. The tests share a
 * Fixture holding a recorded experiment in a temporary folder. An edit changes the source's arena
 * first, then a scene job carries the same change into the session files, which are compared with
 * a fresh encoding of the arena. A second experiment list loaded from the folder shows what a
 * later start would find. The kill tests repeat an edit in forked children, each stopped one write
 * step later than the last.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "experiments/ExperimentFiles.h"
#include "experiments/StoreFixtures.h"
#include "platform/FileOps.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

namespace fs = std::filesystem;
using test::FakeSources;

// Drops the result of the read, so a failed read shows only in the comparison the caller makes
// with the returned bytes.
std::vector<std::uint8_t> Bytes(const fs::path& p)
{
    std::vector<std::uint8_t> b;
    ReadWholeFile(p, b, nullptr);
    return b;
}

// An experiment with three sessions recorded by source 0 and two overlays,
// its list and its sources.
struct Fixture {
    test::TempDir root;
    // The list keeps pointers to the sources and the message queue. Both are declared before it,
    // so they are destroyed after it.
    FakeSources sources{2};
    platform::MessageQueue messages;
    HZN_ExperimentList list{&sources};
    std::unique_ptr<ExperimentPaths> paths;

    Fixture()
    {
        sources.arenas[0] = test::FixtureArena();
        sources.calibrations[0].useCalibration = true;
        sources.calibrations[0].singleLength = 50.0;
        auto e = test::TypicalExperiment("Fixture", DatabaseVersion::Newest());
        for (int n = 0; n < 2; ++n) {
            auto o = std::make_unique<HZN_Overlay>();
            o->SetNumber(n);
            o->SetName(n == 0 ? "Master" : "Dim light");
            e->overlays.push_back(std::move(o));
        }
        EXPECT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
        // The name is taken from e here because the move into the list below leaves e null. Record
        // needs paths as well, so it has to exist before the first session.
        paths = std::make_unique<ExperimentPaths>(root.path(), e->name);
        list.SetRoot(root.path());
        list.AddExperiment(std::move(e));
        EXPECT_TRUE(list.SelectExperiment(0));
        list.SetNotificationWindow(&messages);
        for (int n = 1; n <= 3; ++n) Record(n);
        // Throws away whatever the setup posted, so a test that counts messages sees only those of
        // its own job.
        messages.TakeAll();
    }
    HZN_Experiment& Experiment() { return *list.Experiment(0); }
    // The track file is in place before the session is added. The number n is also the value of
    // the session's first variable, which KillAtEveryStep uses to tell that a session read back
    // with its own data.
    void Record(int n)
    {
        auto s = test::TypicalSession(n, 0, n, "g");
        test::WriteTrackFile(paths->folder / s->trackFile, 10);
        std::string error;
        EXPECT_TRUE(list.AddRecordedSession(*s, &error)) << error;
    }
    fs::path Scene(int overlay, int session) const
    {
        return paths->OverlayFolder(overlay) / ("Session" + std::to_string(session) + ".bnsc");
    }
    // Encodes the arena as it stands at the moment of the call, so a result taken before an edit
    // is the old scene and one taken after it the new scene.
    std::vector<std::uint8_t> SourceScene() { return EncodeSessionScene(sources.arenas[0].get()); }
    void AddZone()
    {
        // The arena gets the zone before the job runs: the job is told only the kind of change,
        // not the zone itself.
        auto z = std::make_unique<HZN_BasicZOI>(0);
        z->number = 3;
        z->AddShape(std::make_unique<HZN_RectangleShape>(0, 400, 300, 30, 30, 0, 3, 0, 2));
        sources.arenas[0]->AddZone(std::move(z));
        list.PrepareJob(StoreJob::kSceneUpdate);
        list.RunSceneJob(kAddZone);
    }
    void RemoveShape()
    {
        // The job gets the same indices as the arena's own removal: zone 0, shape 1. With other
        // indices the files would no longer match the arena.
        sources.arenas[0]->zones[0]->RemoveShape(1);
        list.PrepareJob(StoreJob::kSceneUpdate);
        list.RunSceneJob(kRemoveZoneShape, 0, 1);
    }
};

// A finished replacement must leave no .tmp file behind, in the experiment's folder or in any
// folder below it.
void ExpectNoTemporaries(const fs::path& folder)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST(SessionFileJobs, AppendZoneRemoveShapeAndRecordKeepEveryFileInStep)
{
    Fixture f;
    const auto original = f.SourceScene();
    for (int overlay = 0; overlay < 2; ++overlay)
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(Bytes(f.Scene(overlay, n)), original);
    EXPECT_EQ(Bytes(f.paths->OverlayFolder(1) / "Session2.bncb"), f.sources.calibrations[0].Encode());

    // A session whose stored scene no longer fits keeps its file.
    f.Experiment().sessions[2]->sceneMismatch = true;
    f.AddZone();
    const auto withZone = f.SourceScene();
    EXPECT_EQ(Bytes(f.Scene(0, 1)), withZone);
    EXPECT_EQ(Bytes(f.Scene(0, 2)), withZone);
    EXPECT_EQ(Bytes(f.Scene(0, 3)), original);
    EXPECT_EQ(Bytes(f.Scene(1, 1)), original);  // only the current overlay's scenes follow
    auto posted = f.messages.TakeAll();
    ASSERT_EQ(posted.size(), 4u);
    // Both halves of the last value are 3, so the skipped session 3 still counts towards the
    // progress and the job ends at 3 of 3.
    EXPECT_EQ(posted.back(), (platform::PostedMessage{kSceneJobMessage, 1, (std::int64_t{3} << 32) | 3}));
    EXPECT_FALSE(f.list.IsJobRunning(StoreJob::kSceneUpdate));

    f.Experiment().sessions[2]->sceneMismatch = false;
    f.RemoveShape();
    const auto withoutShape = f.SourceScene();
    EXPECT_EQ(Bytes(f.Scene(0, 1)), withoutShape);
    EXPECT_EQ(Bytes(f.Scene(0, 2)), withoutShape);
    // Session 3's file never had the new zone; its zone 0 lost the same shape.
    SceneData third;
    ASSERT_TRUE(DecodeScene(Bytes(f.Scene(0, 3)), third));
    EXPECT_EQ(third.zones.size(), 2u);
    EXPECT_EQ(third.zones[0].shapes.size(), 1u);

    // An index beyond a file's own counts changes no file.
    EXPECT_EQ(f.list.RunSceneJob(kRemoveZoneShape, 0, 5), 0);
    EXPECT_EQ(f.list.RunSceneJob(kRemoveZone, 9), 0);
    EXPECT_EQ(Bytes(f.Scene(0, 1)), withoutShape);

    // Recorded after the edits, so its scene is the edited arena, and it is written for both
    // overlays, unlike the scene jobs above.
    f.Record(4);
    std::vector<SessionIndexEntry> index;
    // Encoding the experiment also fills index, so this line has to come before the index file is
    // compared.
    EXPECT_EQ(Bytes(f.paths->experiment), EncodeExperimentFile(f.Experiment(), &index));
    EXPECT_EQ(Bytes(f.paths->index), EncodeSessionIndex(index));
    for (int overlay = 0; overlay < 2; ++overlay) EXPECT_EQ(Bytes(f.Scene(overlay, 4)), withoutShape);

    for (const auto& entry : fs::recursive_directory_iterator(f.paths->folder)) {
        const auto ext = entry.path().extension();
        if (ext == ".bnxf" || ext == ".bnif" || ext == ".bnov" || ext == ".bnsc" || ext == ".bncb") {
            EXPECT_TRUE(platform::isReadOnly(entry.path())) << entry.path();
        }
    }
    ExpectNoTemporaries(f.paths->folder);

    // A list with nothing in memory has to rebuild the same experiment from the files alone.
    HZN_ExperimentList back(&f.sources);
    back.LoadFromFolder(f.root.path());
    ASSERT_EQ(back.ExperimentCount(), 1);
    EXPECT_TRUE(back.Experiment(0)->SameContents(f.Experiment()));
}

TEST(SessionFileJobs, DynamicZoneCircleIsAppendedWithoutItsCentre)
{
    Fixture f;
    f.sources.arenas[0]->zones[1]->AddShape(std::make_unique<HZN_CircleShape>(0, 50, 60, 9, 9, 0.3f, 1, 0, 2));
    f.list.PrepareJob(StoreJob::kSceneUpdate);
    f.list.RunSceneJob(kAddZoneShape, 1);
    SceneData scene;
    ASSERT_TRUE(DecodeScene(Bytes(f.Scene(0, 1)), scene));
    ASSERT_EQ(scene.zones[1].shapes.size(), 2u);
    // The shape was built at (50, 60) with 0.3 as its next value after the two sizes. The stored
    // geometry keeps only the sizes 9 and 9; the centre and the last value are 0.
    EXPECT_EQ(scene.zones[1].shapes[1].geometry, (std::array<float, 5>{0, 0, 9, 9, 0}));
    EXPECT_EQ(scene.zones[1].shapes[1].operation, 1);
}

TEST(SessionFileJobs, SessionOfAnOlderExperimentIsAppendedInItsOwnLayout)
{
    test::TempDir root;
    FakeSources sources(2);
    sources.arenas[0] = test::FixtureArena();
    HZN_ExperimentList list(&sources);
    auto e = test::TypicalExperiment("Older", {4, 1, 0});
    ASSERT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
    test::writeFileText(root / "Older" / "Older.bnst", "//Dorvena Application Settings\n");
    list.SetRoot(root.path());
    list.AddExperiment(std::move(e));
    ASSERT_TRUE(list.SelectExperiment(0));
    auto s = test::TypicalSession(1, 0, 7, "g");
    // Passed in as -1, the identifier reads back as 0 below.
    s->identifier = -1;
    test::WriteTrackFile(root / "Older" / s->trackFile, 3);
    ASSERT_TRUE(list.AddRecordedSession(*s, nullptr));
    // This layout has no scene file per session, neither in the overlay's folder nor beside the
    // track.
    EXPECT_FALSE(fs::exists(root / "Older" / "Overlays" / "0" / s->sceneFile));
    EXPECT_FALSE(fs::exists(root / "Older" / s->sceneFile));

    HZN_ExperimentList back(&sources);
    back.LoadFromFolder(root.path());
    ASSERT_EQ(back.ExperimentCount(), 1);
    const HZN_Experiment& b = *back.Experiment(0);
    EXPECT_EQ(b.version, (DatabaseVersion{4, 1, 0}));
    ASSERT_EQ(b.sessions.size(), 1u);
    EXPECT_EQ(b.sessions[0]->identifier, 0);
    EXPECT_EQ(b.sessions[0]->recordingTime, s->recordingTime);
    EXPECT_EQ(b.sessions[0]->variables.values[0]->GetIntValue(), 7);
    EXPECT_TRUE(b.sessions[0]->included);
}

TEST(SessionFileJobs, OlderExperimentsHaveNoSessionScenesToUpdate)
{
    Fixture f;
    // Changes the version in memory only; the scene files written by the setup are still on disk,
    // so it is the version that makes the job refuse.
    f.Experiment().version = {4, 1, 0};
    EXPECT_FALSE(f.list.PrepareJob(StoreJob::kSceneUpdate));
    EXPECT_EQ(f.list.RunSceneJob(kAddZone), 0);
    // Even with nothing to do the job posts its last message, with a progress of 0, so a window
    // waiting for the end hears of it.
    EXPECT_EQ(f.messages.TakeAll(), (std::vector<platform::PostedMessage>{{kSceneJobMessage, 1, 0}}));
}

TEST(SessionFileJobs, StoredSceneIsLaidOntoTheSourceUntilTheFirstDifference)
{
    Fixture f;
    HZN_Arena& arena = *f.sources.arenas[0];
    // The stored rectangle of zone 0 moves; the arena gains a shape, so the
    // next stored scene no longer fits.
    arena.zones[0]->shapes[0]->centerX = 222;
    arena.zones[0]->shapes[0]->Rebuild();
    ASSERT_TRUE(f.list.SaveSessionScene(0));
    // Moves the shape away from the stored 222, so that finding 222 again proves the value came
    // from the file.
    arena.zones[0]->shapes[0]->centerX = 111;
    HZN_Trial& s = *f.Experiment().sessions[0];
    EXPECT_TRUE(f.list.ReadSessionScene(f.Scene(0, 1), s));
    EXPECT_EQ(arena.zones[0]->shapes[0]->centerX, 222);
    EXPECT_FALSE(s.sceneMismatch);

    arena.AddShape(std::make_unique<HZN_CircleShape>(0, 10, 10, 5, 5, 0, 3, 0, 2));
    f.list.CheckSessionScenes(true);
    EXPECT_TRUE(s.sceneMismatch);
    EXPECT_FALSE(f.list.ReadSessionScene(f.Scene(0, 1), s));
    EXPECT_FALSE(f.list.ReadSessionScene(f.root / "missing.bnsc", s));
    EXPECT_TRUE(s.sceneMissing);
    // A damaged one is refused, the arena stays, and the log says so.
    {
        const fs::path cut = f.root / "cut.bnsc";
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(f.Scene(0, 1), bytes, nullptr));
        test::writeFileText(cut, std::string(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)));
        // Set back to 111 so that a partly applied file would show: its first half could otherwise
        // put 222 there unnoticed.
        arena.zones[0]->shapes[0]->centerX = 111;
        // Remembers the newest log entry, so that only a C402 logged by the read below counts.
        const int before = zorvui::ZorvLog::Instance()->Newest();
        EXPECT_FALSE(f.list.ReadSessionScene(cut, s));
        EXPECT_EQ(arena.zones[0]->shapes[0]->centerX, 111);
        EXPECT_TRUE(test::LoggedSince(before, "C402"));
    }

    // A calibration file of type 5 keeps the source's type and takes the rest.
    SessionCalibration stored;
    stored.type = 5;
    stored.units = 1;
    stored.verticalLength = 7.5;
    const auto storedBytes = stored.Encode();
    ASSERT_EQ(storedBytes.size(), SessionCalibration::kBytes);
    test::writeFileText(f.root / "c.bncb", std::string(storedBytes.begin(), storedBytes.end()));
    f.sources.calibrations[0].type = 2;
    ASSERT_TRUE(f.list.ReadSessionCalibration(f.root / "c.bncb", s));
    EXPECT_EQ(f.sources.calibrations[0].type, 2);
    EXPECT_EQ(f.sources.calibrations[0].units, 1);
    EXPECT_EQ(f.sources.calibrations[0].verticalLength, 7.5);
}

// Kills a child process at every step of every safe replacement the edit
// makes; whatever step it dies at, the experiment reads back with each
// scene either as it was or as the edit leaves it.
void KillAtEveryStep(const std::function<void(Fixture&)>& edit, int expectedSessionsAfter)
{
    // What the edit makes, done in this process for comparison.
    std::vector<std::uint8_t> after;
    {
        Fixture done;
        edit(done);
        after = done.SourceScene();
    }
    // An edit of 12 write steps, for example, would run 13 times: children 1 to 12 stop early with
    // status 3, and child 13 finishes with status 0 and ends the loop.
    for (int stopAt = 1;; ++stopAt) {
        // Each round starts from a new folder, since the child before it may have left a
        // half-finished edit.
        Fixture f;
        const auto before = f.SourceScene();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int steps = 0;
            // Set in the child and after the fixture is built, so only the steps of the edit are
            // counted and the parent's own writes are never stopped.
            platform::setAtomicWriteStepHookForTesting([&](platform::AtomicWriteStep) {
                // _exit runs no destructors, so the child's copy of the fixture does not delete
                // the folder that the parent is about to read.
                if (++steps == stopAt) ::_exit(3);
            });
            edit(f);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        HZN_ExperimentList back(&f.sources);
        back.LoadFromFolder(f.root.path());
        ASSERT_EQ(back.ExperimentCount(), 1) << "stopped at step " << stopAt;
        const auto& sessions = back.Experiment(0)->sessions;
        // A child stopped while recording may leave three sessions or four, but the three recorded
        // by the fixture must always be there.
        ASSERT_GE(sessions.size(), 3u);
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            const auto bytes = Bytes(f.Scene(0, sessions[i]->sessionNumber));
            if (i < 3) {
                EXPECT_TRUE(bytes == before || bytes == after) << "step " << stopAt << " session " << i;
            }
            EXPECT_EQ(sessions[i]->variables.values[0]->GetIntValue(), sessions[i]->sessionNumber);
        }
        if (WEXITSTATUS(status) == 0) {
            EXPECT_EQ(sessions.size(), static_cast<std::size_t>(expectedSessionsAfter));
            break;
        }
        // Keeps the loop finite: an edit that still has not finished at step 200 fails here.
        ASSERT_LT(stopAt, 200);
    }
}

TEST(SessionFileJobs, KilledAppendingAZoneLeavesAReadableExperiment)
{
    KillAtEveryStep([](Fixture& f) { f.AddZone(); }, 3);
}

TEST(SessionFileJobs, KilledRemovingAShapeLeavesAReadableExperiment)
{
    KillAtEveryStep([](Fixture& f) { f.RemoveShape(); }, 3);
}

TEST(SessionFileJobs, KilledRecordingASessionLeavesAReadableExperiment)
{
    // Recording does not change the arena, so before and after are equal here and the three older
    // scenes must stay as they were at every step.
    KillAtEveryStep([](Fixture& f) { f.Record(4); }, 4);
}

}  // namespace
}  // namespace brennot
