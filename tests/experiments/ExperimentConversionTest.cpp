/*
 * Builds small experiments in temporary folders, converts or reloads them, and checks the
 * resulting files as well as the experiment read back from them. The conversion tests load the
 * folder into an HZN_ExperimentList first, because ConvertExperiment works on an entry of that
 * list and is handed the settings converter through Hooks. Results are then read through a second
 * list or compared as Snapshot maps, so that a change made only in memory cannot pass. The
 * interrupted cases either plant leftover files by hand or kill a forked child partway, then
 * expect LoadFromFolder to bring back a usable experiment.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "experiments/ExperimentConversion.h"
#include "experiments/StoreFixtures.h"
#include "platform/FileOps.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

namespace fs = std::filesystem;
using test::FakeSources;

// Maps each regular file's relative path to its full contents, so comparing two snapshots reveals
// added, removed, renamed or altered files whatever order the directory iterator used. Empty
// directories, timestamps and permissions are not part of the comparison.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = test::readFileText(entry.path());
    return files;
}

void Save(const fs::path& p, const std::vector<std::uint8_t>& bytes)
{
    test::writeFileText(p, std::string(bytes.begin(), bytes.end()));
}

// A 4.0.0 experiment as an old installation left it: two sessions, the
// settings file and a background beside the experiment files.
void WriteOldExperiment(const fs::path& root)
{
    HZN_Experiment e;
    e.name = "Old";
    e.version = {4, 0, 0};
    e.number = 2;
    e.descriptors.Add(test::Descr(kDescrInt, "Cage", "", 4));
    e.templates.Add(test::Descr(kDescrText, "Group", ""));
    for (int n = 1; n <= 2; ++n) {
        auto s = std::make_unique<HZN_Trial>();
        s->identifier = n;
        s->sessionNumber = n;
        s->videoFile = "Session" + std::to_string(n) + ".AVI";
        s->trackFile = "Session" + std::to_string(n) + ".bntk";
        s->variables.Add(test::Descr(kDescrText, "Group", n == 1 ? "control" : "treated"));
        e.sessions.push_back(std::move(s));
    }
    const fs::path folder = root / "Old";
    fs::create_directories(folder);
    std::vector<SessionIndexEntry> index;
    // The encoder fills `index` while producing the experiment file, so this call has to come
    // before the index is encoded on the next line.
    Save(folder / "Old.bnxf", EncodeExperimentFile(e, &index));
    Save(folder / "Old.bnif", EncodeSessionIndex(index));
    test::writeFileText(folder / "Old.bnst", "//Dorvena Application Settings\n40\t//version\n");
    test::writeFileText(folder / "Old.bnbg", "background");
    for (int n = 1; n <= 2; ++n) test::WriteTrackFile(folder / ("Session" + std::to_string(n) + ".bntk"), 5);
}

ConversionHooks Hooks()
{
    ConversionHooks hooks;
    hooks.convertSettings = [](const fs::path& text, const fs::path& binary) {
        // With a start position of 0, rfind can match only at index 0, which makes this a prefix
        // test.
        if (test::readFileText(text).rfind("//Dorvena", 0) != 0) return false;
        // The length is explicit because the literal contains a NUL: 28 header characters, the
        // NUL, 6 for "binary" and the closing NUL make 36. Without it the view would end after the
        // header.
        return platform::replaceFileContents(binary, std::string_view("Brennox Application Settings\0binary", 36));
    };
    return hooks;
}

TEST(ExperimentConversion, OldExperimentGainsOverlaysScenesAndBinarySettings)
{
    test::TempDir root;
    WriteOldExperiment(root.path());
    FakeSources sources(2);
    sources.arenas[0] = test::FixtureArena();
    HZN_ExperimentList list(&sources);
    list.LoadFromFolder(root.path());
    ASSERT_EQ(list.ExperimentCount(), 1);
    ASSERT_EQ(list.Experiment(0)->version, (DatabaseVersion{4, 0, 0}));

    bool changed = false;
    std::string error;
    ASSERT_TRUE(ConvertExperiment(list, 0, Hooks(), &changed, &error)) << error;
    EXPECT_TRUE(changed);
    const fs::path folder = root / "Old";
    const fs::path master = folder / "Overlays" / "0";
    for (const char* f : {"Session1.bnsc", "Session2.bnsc", "Session1.bncb", "Session2.bncb", "Old.bnbg", "Old.bnap",
                          "Old.bnes", "Old.bnst.txt"})
        EXPECT_TRUE(fs::exists(master / f)) << f;
    // The old text settings survive under the added .txt suffix, while the plain name now holds
    // the converter's binary output.
    EXPECT_EQ(DetectSettingsFile(master / "Old.bnst"), SettingsFileKind::kBinary);
    EXPECT_EQ(DetectSettingsFile(master / "Old.bnst.txt"), SettingsFileKind::kText);
    EXPECT_FALSE(fs::exists(folder / "Old.bnst"));
    EXPECT_FALSE(fs::exists(folder / "Old.bnbg"));
    // The .tnxf and .tnif files are the temporary copies of the experiment file and its index; a
    // finished conversion must leave neither behind.
    EXPECT_FALSE(fs::exists(folder / "Old.tnxf"));
    EXPECT_FALSE(fs::exists(folder / "Old.tnif"));
    // Expects the scene file to hold exactly the encoding of source 0's arena, the only arena this
    // test sets.
    EXPECT_EQ(test::readFileText(master / "Session1.bnsc"), [&] {
        auto b = EncodeSessionScene(sources.arenas[0].get());
        return std::string(b.begin(), b.end());
    }());

    // What the list holds now is what the folder says.
    HZN_ExperimentList back(&sources);
    back.LoadFromFolder(root.path());
    ASSERT_EQ(back.ExperimentCount(), 1);
    const HZN_Experiment& e = *back.Experiment(0);
    EXPECT_TRUE(e.SameContents(*list.Experiment(0)));
    EXPECT_EQ(e.version, (DatabaseVersion{4, 1, 3}));
    ASSERT_EQ(e.overlays.size(), 1u);
    EXPECT_EQ(e.overlays[0]->GetName(), "Master");
    // The old experiment was written without any comment descriptor, so this one, like the one in
    // each session below, was added by the conversion.
    ASSERT_EQ(e.descriptors.comments.size(), 1u);
    EXPECT_EQ(e.descriptors.comments[0]->GetName(), "Experiment Comment 1");
    EXPECT_EQ(e.descriptors.values[0]->GetIntValue(), 4);
    ASSERT_EQ(e.sessions.size(), 2u);
    for (const auto& s : e.sessions) {
        EXPECT_TRUE(s->included);
        EXPECT_EQ(s->sceneFile, "Session" + std::to_string(s->sessionNumber) + ".bnsc");
        EXPECT_EQ(s->calibrationFile, "Session" + std::to_string(s->sessionNumber) + ".bncb");
        ASSERT_EQ(s->variables.comments.size(), 1u);
    }
    EXPECT_EQ(e.sessions[1]->variables.values[0]->GetTextValue(), "treated");

    // A second run finds nothing to do and changes no byte.
    const auto before = Snapshot(root.path());
    ASSERT_TRUE(ConvertExperiment(back, 0, Hooks(), &changed, &error)) << error;
    // `changed` is still true from the first run, so a false here shows that the second call wrote
    // it.
    EXPECT_FALSE(changed);
    EXPECT_EQ(Snapshot(root.path()), before);
}

TEST(ExperimentConversion, NewestExperimentIsLeftAsItIs)
{
    test::TempDir root;
    FakeSources sources(2);
    auto e = test::TypicalExperiment("New", DatabaseVersion::Newest());
    ASSERT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
    const ExperimentPaths paths(root.path(), "New");
    auto s = test::TypicalSession(1, 0, 1, "g");
    ASSERT_TRUE(AppendSessionRecord(paths, *e, *s, nullptr));
    // The count of 29 keeps the NUL after the 28 header characters; building the string from the
    // bare literal would drop it.
    test::writeFileText(paths.OverlayFolder(0) / "New.bnst", std::string("Brennox Application Settings\0", 29));
    HZN_ExperimentList list(&sources);
    list.LoadFromFolder(root.path());
    // Taken after the load, so the comparison covers only what ConvertExperiment does.
    const auto before = Snapshot(root.path());
    // Starts as true so that the check below fails if the call leaves the flag untouched.
    bool changed = true;
    std::string error;
    ASSERT_TRUE(ConvertExperiment(list, 0, Hooks(), &changed, &error)) << error;
    EXPECT_FALSE(changed);
    EXPECT_EQ(list.Experiment(0)->version, DatabaseVersion::Newest());
    EXPECT_EQ(Snapshot(root.path()), before);
}

TEST(ExperimentConversion, HalfReplacedPairIsFinishedOrUndoneByTheScan)
{
    test::TempDir root;
    FakeSources sources(2);
    auto e = test::TypicalExperiment("Pair", DatabaseVersion::Newest());
    ASSERT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
    const ExperimentPaths paths(root.path(), "Pair");
    const std::string index = test::readFileText(paths.index);

    // Died before either rename: both copies are dropped, the old pair stands.
    test::writeFileText(paths.folder / "Pair.tnxf", "new experiment file");
    // With both temporary files present, neither rename has happened, so the pair on disk still
    // matches and the scan can discard the copies.
    test::writeFileText(paths.folder / "Pair.tnif", "new index");
    HZN_ExperimentList list(&sources);
    list.LoadFromFolder(root.path());
    EXPECT_EQ(list.ExperimentCount(), 1);
    EXPECT_FALSE(fs::exists(paths.folder / "Pair.tnxf"));
    EXPECT_FALSE(fs::exists(paths.folder / "Pair.tnif"));
    EXPECT_EQ(test::readFileText(paths.index), index);

    // Died between the renames: the new index joins the new experiment file.
    const SessionIndexEntry none{};
    // A count of zero encodes an index without entries; `none` only provides a valid pointer. The
    // result differs from the index of a pair that was never touched only if the scan really moves
    // it into place. A lone .tnif stands for an experiment file that was already renamed, since
    // that rename comes first.
    const auto empty = EncodeSessionIndex({&none, 0});
    test::writeFileText(paths.folder / "Pair.tnif", std::string(empty.begin(), empty.end()));
    list.LoadFromFolder(root.path());
    EXPECT_EQ(list.ExperimentCount(), 1);
    EXPECT_FALSE(fs::exists(paths.folder / "Pair.tnif"));
    EXPECT_EQ(test::readFileText(paths.index), std::string(empty.begin(), empty.end()));
}

TEST(ExperimentConversion, KilledConvertingLeavesAReadableExperiment)
{
    // Each pass starts from a fresh old experiment and kills the child one write step later than
    // the pass before. If a full run takes N steps, passes 1 to N are cut short and pass N + 1
    // runs to the end, which stops the loop.
    for (int stopAt = 1;; ++stopAt) {
        test::TempDir root;
        WriteOldExperiment(root.path());
        FakeSources sources(2);
        sources.arenas[0] = test::FixtureArena();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit on both paths, which skips destructors and exit handlers:
        // its copy of `root` must not clean up the folder the parent is about to inspect. The step
        // hook is set after the fork, so it does not affect the parent's own load.
        if (child == 0) {
            int steps = 0;
            platform::setAtomicWriteStepHookForTesting([&](platform::AtomicWriteStep) {
                if (++steps == stopAt) ::_exit(3);
            });
            HZN_ExperimentList list(&sources);
            list.LoadFromFolder(root.path());
            ConvertExperiment(list, 0, Hooks(), nullptr, nullptr);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Exit codes 3 and 0 are both acceptable here, but a child ended by a signal, such as a
        // crash, fails the test.
        ASSERT_TRUE(WIFEXITED(status));
        HZN_ExperimentList back(&sources);
        back.LoadFromFolder(root.path());
        ASSERT_EQ(back.ExperimentCount(), 1) << "stopped at step " << stopAt;
        const HZN_Experiment& e = *back.Experiment(0);
        ASSERT_EQ(e.sessions.size(), 2u) << "stopped at step " << stopAt;
        EXPECT_EQ(e.sessions[1]->variables.values[0]->GetTextValue(), "treated");
        for (const auto& s : e.sessions) EXPECT_TRUE(s->included) << "stopped at step " << stopAt;
        // Code 0 means the hook did not reach `stopAt`. The child ignores ConvertExperiment's
        // result, so the version check is what shows that the conversion succeeded.
        if (WEXITSTATUS(status) == 0) {
            EXPECT_EQ(e.version, (DatabaseVersion{4, 1, 3}));
            break;
        }
        // Bounds the loop: a child still being killed at step 300 fails the test instead of
        // letting it run on.
        ASSERT_LT(stopAt, 300);
    }
}

}  // namespace
}  // namespace brennot
