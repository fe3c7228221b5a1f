// What the experiments view does to an experiment on disk, in a temporary
// recording folder: renames in each version's layout (a failed move undone,
// an unsafe name refused), the delete beside links to outside places, the
// in-place field offsets of both record orders, the checks before an
// in-place write, a half-made folder removed, and a new experiment based on
// a settings file.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "StoreFixtures.h"
#include "experiments/ExperimentEdits.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/NewExperimentForm.h"
#include "experiments/SceneFiles.h"
#include "platform/FileOps.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

/// Every file below `folder`, relative, sorted.
std::vector<std::string> Tree(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        out.push_back(fs::relative(entry.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

/// An experiment "Maze" of `v` laid out as that version keeps it, with two
/// overlays from 4.1.2 on and backgrounds of sources 1 and 3 (2 missing).
std::unique_ptr<HZN_Experiment> LaidOut(const fs::path& root, DatabaseVersion v)
{
    auto e = test::TypicalExperiment("Maze", v);
    const fs::path f = root / "Maze";
    fs::create_directories(f);
    Write(f / "Maze.bnxf", "x");
    Write(f / "Maze.bnif", "i");
    if (!e->IsVersionAtLeast4_1_2()) {
        Write(f / "Maze.bnst", "s");
        Write(f / "Maze1.bnbg", "b1");
        Write(f / "Maze3.bnbg", "b3");
        return e;
    }
    Write(f / "Maze.bnov", "o");
    for (int n : {0, 4}) {
        auto o = std::make_unique<HZN_Overlay>();
        o->SetNumber(n);
        e->overlays.push_back(std::move(o));
        const fs::path d = f / "Overlays" / std::to_string(n);
        fs::create_directories(d);
        Write(d / "Maze.bnst", "s");
        if (e->IsVersionAtLeast4_1_3()) {
            Write(d / "Maze.bnes", "e");
            if (n == 0) Write(d / "Maze.bnap", "a");  // overlay 4 lacks its analysis parameters
        }
    }
    Write(f / "Overlays" / "0" / "Maze1.bnbg", "b1");
    Write(f / "Overlays" / "0" / "Maze3.bnbg", "b3");
    return e;
}

std::vector<std::string> Renamed(std::vector<std::string> tree)
{
    for (std::string& s : tree)
        for (std::size_t at; (at = s.find("Maze")) != std::string::npos;) s.replace(at, 4, "Open Field");
    std::sort(tree.begin(), tree.end());
    return tree;
}

TEST(RenameStoredExperiment, EachLayoutMovesItsFilesAndAFailedMoveIsUndone)
{
    for (const DatabaseVersion v :
         {DatabaseVersion{4, 0, 0}, DatabaseVersion{4, 1, 1}, DatabaseVersion{4, 1, 2}, DatabaseVersion{4, 1, 6}}) {
        SCOPED_TRACE(v.ToString());
        test::TempDir dir("brennot-rename");
        auto e = LaidOut(dir.path(), v);
        const std::vector<std::string> before = Tree(dir / "Maze");

        // The third move fails: everything moved before it goes back.
        int moves = 0;
        std::string message;
        const PathMove failThird = [&moves](const fs::path& from, const fs::path& to) {
            if (++moves == 3) return false;
            fs::rename(from, to);
            return true;
        };
        EXPECT_FALSE(RenameStoredExperiment(dir.path(), *e, "Open Field", 4, &message, failThird));
        EXPECT_EQ(message, (v < DatabaseVersion{4, 1, 2} ? kRenameFailedB : kRenameFailedA));
        EXPECT_EQ(e->name, "Maze");
        EXPECT_FALSE(fs::exists(dir / "Open Field"));
        EXPECT_EQ(Tree(dir / "Maze"), before);

        ASSERT_TRUE(RenameStoredExperiment(dir.path(), *e, "Open Field", 4, &message)) << message;
        EXPECT_EQ(e->name, "Open Field");
        EXPECT_FALSE(fs::exists(dir / "Maze"));
        EXPECT_EQ(Tree(dir / "Open Field"), Renamed(before));
    }
}

TEST(RenameStoredExperiment, RefusesUnsafeNamesAndTakenFoldersWithoutMovingAnything)
{
    test::TempDir dir("brennot-rename");
    fs::create_directories(dir / "inner");
    auto e = LaidOut(dir / "inner", DatabaseVersion{4, 1, 6});
    fs::create_directories(dir / "inner" / "Taken");
    const std::vector<std::string> before = Tree(dir.path());
    // Pasted names the keystroke filter never saw.
    for (const std::string name : {"../Escaped", "a/b", "..", "tab\tname", "Taken"}) {
        std::string message;
        EXPECT_FALSE(RenameStoredExperiment(dir / "inner", *e, name, 4, &message)) << name;
        EXPECT_EQ(message, kRenameFailedA);
    }
    EXPECT_EQ(Tree(dir.path()), before);
    EXPECT_EQ(e->name, "Maze");
    // The same name is no rename; a change of case alone moves the files.
    EXPECT_TRUE(RenameStoredExperiment(dir / "inner", *e, "Maze", 4, nullptr));
    EXPECT_TRUE(RenameStoredExperiment(dir / "inner", *e, "MAZE", 4, nullptr));
    EXPECT_TRUE(fs::exists(dir / "inner" / "MAZE" / "MAZE.bnxf"));
}

TEST(DeleteExperimentFolder, RemovesLinksAsLinksAndLeavesWhatTheyLeadToWhole)
{
    test::TempDir dir("brennot-delete");
    const fs::path outside = dir / "outside";
    fs::create_directories(outside / "deep");
    Write(outside / "deep" / "keep.txt", "precious");
    Write(outside / "locked.txt", "read-only");
    ASSERT_TRUE(platform::markReadOnly(outside / "locked.txt"));
    const fs::path root = dir / "data";
    fs::create_directories(root / "Maze" / "Overlays" / "0");
    Write(root / "Maze" / "Maze.bnxf", "x");
    ASSERT_TRUE(platform::markReadOnly(root / "Maze" / "Maze.bnxf"));
    fs::create_directory_symlink(outside, root / "Maze" / "Overlays" / "0" / "linked");
    fs::create_symlink(outside / "locked.txt", root / "Maze" / "locked.txt");

    std::string error;
    ASSERT_TRUE(DeleteExperimentFolder(root, "Maze", &error)) << error;
    EXPECT_FALSE(fs::exists(root / "Maze"));
    EXPECT_EQ(Tree(outside), (std::vector<std::string>{"deep", "deep/keep.txt", "locked.txt"}));
    EXPECT_TRUE(platform::isReadOnly(outside / "locked.txt"));
    // Neither a link for the experiment folder nor a name that leaves the root.
    fs::create_directory_symlink(outside, root / "Linked");
    EXPECT_FALSE(DeleteExperimentFolder(root, "Linked", &error));
    EXPECT_FALSE(DeleteExperimentFolder(root, "..", &error));
    EXPECT_TRUE(fs::exists(outside / "deep" / "keep.txt"));
}

/// An experiment with records of the given kinds in file order.
std::unique_ptr<HZN_Experiment> WithRecords(DatabaseVersion v, std::vector<std::int32_t> kinds)
{
    auto e = std::make_unique<HZN_Experiment>();
    e->name = "Maze";
    e->version = v;
    e->number = 0;
    int n = 0;
    for (std::int32_t k : kinds) e->descriptors.Add(test::Descr(k, "D" + std::to_string(n++), "t", 3));
    return e;
}

TEST(InPlaceEdits, FieldOffsetsOfBothRecordOrders)
{
    struct Case {
        DatabaseVersion version;
        std::vector<std::int32_t> kinds;
        int descriptor;
        std::int64_t name, value, comment;
    };
    const Case cases[] = {
        // 4.1: descriptors first, comments after them.
        {{4, 1, 6}, {kDescrText, kDescrInt}, 1, 104, 148, -1},
        {{4, 1, 6}, {kDescrInt, kDescrText}, 0, 30, 74, -1},
        {{4, 1, 6}, {kDescrInt, kDescrFloat, kDescrText, kDescrComment}, 2, 126, 170, 244},
        // 4.0.x: the comment between them.
        {{4, 0, 0}, {kDescrInt, kDescrComment, kDescrText}, 1, 322, 366, 122},
    };
    for (const Case& c : cases) {
        const auto e = WithRecords(c.version, c.kinds);
        EXPECT_EQ(DescriptorOffsets::Name(*e, c.descriptor), c.name);
        EXPECT_EQ(DescriptorOffsets::Value(*e, c.descriptor), c.value);
        EXPECT_EQ(DescriptorOffsets::Comment(*e), c.comment);
    }
}

TEST(InPlaceEdits, WriteOneFieldAndRefuseAFileThatNoLongerMatches)
{
    test::TempDir dir("brennot-inplace");
    auto e = WithRecords({4, 1, 6}, {kDescrInt, kDescrText, kDescrComment});
    ASSERT_TRUE(CreateExperimentFolder(dir.path(), *e, nullptr));
    const fs::path file = dir / "Maze" / "Maze.bnxf";
    Bytes expected = Read(file);

    static_cast<HZN_StringDescr&>(*e->descriptors.values[1]).SetValue("C57");
    ASSERT_TRUE(WriteDescriptorValueInPlace(dir.path(), *e, 1, nullptr));
    const std::int64_t at = DescriptorOffsets::Value(*e, 1);
    const Bytes field = {'C', '5', '7', 0, 0};
    std::copy(field.begin(), field.end(), expected.begin() + at);
    for (std::size_t i = 3; i < 30; ++i) expected[static_cast<std::size_t>(at) + i] = 0;
    EXPECT_EQ(Read(file), expected);
    EXPECT_TRUE(platform::isReadOnly(file));
    // The comment and a name the same way, and the file equals a fresh encoding.
    static_cast<HZN_CommentDescr&>(*e->descriptors.comments[0]).SetValue("dim light");
    e->descriptors.values[0]->SetName("Animals");
    ASSERT_TRUE(WriteExperimentCommentInPlace(dir.path(), *e, nullptr));
    ASSERT_TRUE(WriteDescriptorNameInPlace(dir.path(), *e, 0, nullptr));
    EXPECT_EQ(Read(file), EncodeExperimentFile(*e, nullptr));

    // A file whose records differ from the experiment shown, or cut short,
    // is left as it is.
    const auto other = WithRecords({4, 1, 6}, {kDescrText, kDescrInt, kDescrComment});
    std::string error;
    const Bytes now = Read(file);
    EXPECT_FALSE(WriteDescriptorValueInPlace(dir.path(), *other, 0, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Read(file), now);
    platform::markWritable(file);
    fs::resize_file(file, static_cast<std::uintmax_t>(DescriptorOffsets::Comment(*e) + 10));
    EXPECT_FALSE(WriteExperimentCommentInPlace(dir.path(), *e, &error));
    EXPECT_EQ(fs::file_size(file), static_cast<std::uintmax_t>(DescriptorOffsets::Comment(*e) + 10));
}

TEST(CreateExperimentFolder, AFailedWriteLeavesNoHalfMadeFolder)
{
    test::TempDir dir("brennot-create");
    auto e = test::TypicalExperiment("Maze", DatabaseVersion::Newest());
    // Files may hold 16 bytes: the folders are made, the experiment file fails.
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 16;
    void (*old)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    const bool made = CreateExperimentFolder(dir.path(), *e, &error);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old);
    EXPECT_FALSE(made);
    EXPECT_NE(error.find("Maze"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "Maze"));
    // The name is free for the next try.
    EXPECT_TRUE(CreateExperimentFolder(dir.path(), *e, &error)) << error;
}

TEST(NewExperiment, BasedOnASettingsFileTakesItsBytesAndNoAnalysisParameters)
{
    test::TempDir dir("brennot-base2");
    const fs::path root = dir / "data";
    fs::create_directories(root);
    HZN_ExperimentList list;
    list.SetRoot(root);
    Write(dir / "lab.bnst", std::string("BNST\x01\x02\x00\xff settings", 18));
    NewExperimentForm form(root, &list, 4, false, 1);
    form.name = "Maze";
    form.SetBasedOn(NewExperimentForm::kSettingsFile);
    EXPECT_FALSE(form.Accept().empty());  // no file chosen yet
    form.ChooseSettingsFile(dir / "lab.bnst");
    EXPECT_NE(form.BasedOnText().find("lab.bnst"), std::string::npos);
    ASSERT_EQ(form.Accept(), "");
    const NewExperimentResult made = CreateNewExperiment(list, form, [] { return Bytes{'F'}; });
    ASSERT_NE(made.experiment, nullptr) << made.error;
    EXPECT_TRUE(made.notice.empty());
    const fs::path master = root / "Maze" / "Overlays" / "0";
    EXPECT_EQ(Read(master / "Maze.bnst"), Read(dir / "lab.bnst"));
    EXPECT_EQ(Read(master / "Maze.bnes"), EncodeExcludedSessions(*made.experiment));
    EXPECT_FALSE(fs::exists(master / "Maze.bnap"));
    EXPECT_TRUE(platform::isReadOnly(master / "Maze.bnst"));

    // A settings file gone by OK: the notice, and the factory defaults.
    form.name = "Field";
    form.SetBasedOn(NewExperimentForm::kSettingsFile);
    form.ChooseSettingsFile(dir / "gone.bnst");
    ASSERT_EQ(form.Accept(), "");
    const NewExperimentResult fallback = CreateNewExperiment(list, form, [] { return Bytes{'F'}; });
    ASSERT_NE(fallback.experiment, nullptr);
    EXPECT_EQ(fallback.notice.rfind(kOverlayFilesMissing, 0), 0u);
    EXPECT_EQ(Read(root / "Field" / "Overlays" / "0" / "Field.bnst"), Bytes{'F'});
}

// A session's value and comment are written into its record where the store
// writes and reads them, in every record layout: the file afterwards equals
// a fresh encoding, and the store reads the new values back.
TEST(InPlaceEdits, SessionValuesAndCommentInEveryRecordLayout)
{
    const DatabaseVersion versions[] = {{4, 0, 0}, {4, 1, 0}, {4, 1, 1}, {4, 1, 2},
                                        {4, 1, 3}, {4, 1, 4}, {4, 1, 5}, {4, 1, 6}};
    for (const DatabaseVersion& v : versions) {
        SCOPED_TRACE(v.ToString());
        test::TempDir dir("brennot-session-inplace");
        auto e = test::TypicalExperiment("Maze", v);
        // Integer, text, comment: a float after the text too.
        e->templates.types.insert(e->templates.types.begin() + 2, kDescrFloat);
        e->templates.values.push_back(test::Descr(kDescrFloat, "Weight", ""));
        ASSERT_TRUE(CreateExperimentFolder(dir.path(), *e, nullptr));
        const ExperimentPaths paths(dir.path(), "Maze");
        for (int k = 0; k < 2; ++k) {
            auto s = test::TypicalSession(k, 0, 10 + k, "ctrl");
            s->variables.types.insert(s->variables.types.begin() + 2, kDescrFloat);
            s->variables.values.push_back(test::Descr(kDescrFloat, "Weight", "", 20.5));
            ASSERT_TRUE(AppendSessionRecord(paths, *e, *s, nullptr));
            e->sessions.push_back(std::move(s));
        }
        HZN_Trial& second = *e->sessions[1];
        static_cast<HZN_IntDescr&>(*second.variables.values[0]).SetValue(-7);
        static_cast<HZN_StringDescr&>(*second.variables.values[1]).SetValue(std::string(40, 'g'));
        static_cast<HZN_FloatDescr&>(*second.variables.values[2]).SetValue(31.25f);
        static_cast<HZN_CommentDescr&>(*second.variables.comments[0]).SetValue("limped");
        for (int t = 0; t < 4; ++t) ASSERT_TRUE(WriteSessionVariableInPlace(dir.path(), *e, 1, t, nullptr)) << t;
        EXPECT_EQ(Read(paths.experiment), EncodeExperimentFile(*e, nullptr));
        EXPECT_TRUE(platform::isReadOnly(paths.experiment));

        HZN_ExperimentList list;
        ASSERT_TRUE(list.ReadExperiment(paths.folder, "Maze", paths.experiment, paths.index, {}));
        const HZN_Trial& back = *list.Experiment(0)->sessions.at(1);
        EXPECT_EQ(back.variables.values.at(0)->GetIntValue(), -7);
        EXPECT_EQ(back.variables.values.at(1)->GetTextValue(), std::string(30, 'g'));
        EXPECT_EQ(back.variables.values.at(2)->GetFloatValue(), 31.25f);
        EXPECT_EQ(back.variables.comments.at(0)->GetTextValue(), "limped");
        EXPECT_EQ(list.Experiment(0)->sessions.at(0)->variables.values.at(0)->GetIntValue(), 10);
    }
}

// A record the index no longer names at its place, or a file cut short, is
// not written, and the write says why.
TEST(InPlaceEdits, SessionWriteRefusesARecordThatMovedOrAShortFile)
{
    test::TempDir dir("brennot-session-refusal");
    auto e = test::TypicalExperiment("Maze", {4, 1, 6});
    ASSERT_TRUE(CreateExperimentFolder(dir.path(), *e, nullptr));
    const ExperimentPaths paths(dir.path(), "Maze");
    e->sessions.push_back(test::TypicalSession(0, 0, 1, "a"));
    ASSERT_TRUE(AppendSessionRecord(paths, *e, *e->sessions[0], nullptr));
    const Bytes before = Read(paths.experiment);
    std::string error;
    e->sessions[0]->identifier += 1;
    EXPECT_FALSE(WriteSessionVariableInPlace(dir.path(), *e, 0, 0, &error));
    EXPECT_FALSE(error.empty());
    e->sessions[0]->identifier -= 1;
    e->sessions[0]->sessionNumber = 5;
    EXPECT_FALSE(WriteSessionVariableInPlace(dir.path(), *e, 0, 0, &error));
    e->sessions[0]->sessionNumber = 0;
    EXPECT_EQ(Read(paths.experiment), before);
    platform::markWritable(paths.experiment);
    fs::resize_file(paths.experiment, before.size() - 100);
    error.clear();
    EXPECT_FALSE(WriteSessionVariableInPlace(dir.path(), *e, 0, 2, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(fs::file_size(paths.experiment), before.size() - 100);
}

}  // namespace
}  // namespace brennot
