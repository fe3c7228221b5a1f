// The overlays of an experiment on a temporary database root: the list
// file's bytes, adding from another experiment, rename, comment, set
// current and delete.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/OverlayBrowser.h"
#include "experiments/OverlayListFile.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened reads as empty, with no failure reported here.
Bytes Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// next line runs.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

mode_t Mode(const fs::path& p)
{
    // Zeroed first, so a path that cannot be examined gives mode 0. A link is followed, so the
    // mode is that of its target.
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

/// The list file's bytes of (number, name, comment) records.
Bytes ListBytes(const std::vector<std::tuple<int, std::string, std::string>>& records)
{
    // Laid out by hand and not by the product's writer, so a change of format there shows up as a
    // difference. A 4-byte count is followed by 4 + 40 + 200 = 244 bytes for each record, which
    // makes 492 bytes for two overlays.
    Bytes b;
    auto i32 = [&b](std::int32_t v) {
        // Low byte first. The value is made unsigned before shifting so that a negative number
        // gives its plain bit pattern.
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    };
    auto text = [&b](const std::string& s, std::size_t width) {
        // Short text is padded with zeros and long text is cut at the width, so a text that fills
        // its field has no terminator.
        for (std::size_t k = 0; k < width; ++k) b.push_back(k < s.size() ? static_cast<std::uint8_t>(s[k]) : 0);
    };
    i32(static_cast<std::int32_t>(records.size()));
    for (const auto& [n, name, comment] : records) {
        i32(n);
        text(name, 40);
        text(comment, 200);
    }
    return b;
}

struct FakePort : OverlaySettingsPort {
    // Tests set this to false to play settings that do not fit. The two vectors keep the paths in
    // call order, so back() is the latest one applied.
    bool accept = true;
    std::vector<fs::path> checked, applied;
    bool CheckOverlaySettings(const fs::path& s, const fs::path&) override
    {
        checked.push_back(s);
        return accept;
    }
    bool ApplyOverlaySettings(const fs::path& s) override
    {
        applied.push_back(s);
        // Fails for a missing file, so the manager cannot succeed here with settings that were
        // never copied.
        return fs::exists(s);
    }
};

/// "Maze" (current, one session) and "Open Field" with an overlay of its own
/// holding settings, analysis parameters, a background and the session's scene.
struct Root {
    // The order matters: the folders and files come first, then both lists load them, then the
    // current experiment and overlay are chosen. The checks are EXPECT because the ASSERT forms
    // return from the function, which a constructor does not allow.
    Root()
    {
        for (const char* name : {"Maze", "Open Field"}) {
            HZN_Experiment e;
            e.name = name;
            // Experiments are sorted by number, so Maze is at index 0 and Open Field at index 1 in
            // both lists.
            e.number = name[0] == 'M' ? 0 : 1;
            EXPECT_TRUE(CreateExperimentFolder(dir.path(), e, nullptr));
        }
        Write(dir / "Maze" / "Overlays" / "0" / "Maze.bnst", "maze settings");
        const fs::path field = dir / "Open Field" / "Overlays" / "0";
        Write(field / "Open Field.bnst", "field settings");
        Write(field / "Open Field.bnap", "field analysis");
        Write(field / "Open Field2.bnbg", "background");
        Write(field / "Session1.bnsc", "scene");
        list.LoadFromFolder(dir.path());
        browsing.LoadFromFolder(dir.path());
        EXPECT_EQ(list.ExperimentCount(), 2);
        EXPECT_TRUE(list.SelectExperiment(0));
        list.SetCurrentOverlay(0);
        auto s = std::make_unique<HZN_Trial>();
        s->sessionNumber = 1;
        s->identifier = 1;
        s->sceneFile = "Session1.bnsc";
        s->calibrationFile = "Session1.bncb";
        // The session exists only in this list's memory. It is not on disk, and the browsing list
        // knows nothing of it.
        list.CurrentExperiment()->sessions.push_back(std::move(s));
    }
    fs::path Maze() const { return dir / "Maze"; }

    // Members are built in this order and destroyed in reverse. The folder therefore outlives
    // everything that uses it, and the manager, which is given the lists and the port, comes last.
    test::TempDir dir{"brennot-overlays"};
    HZN_ExperimentList list;
    HZN_ExperimentList browsing;
    FakePort port;
    OverlayManager manager{list, browsing, port};
};

TEST(OverlayManager, AddCopiesTheOverlayUnderTheExperimentsNameAndAppendsItsRecord)
{
    Root r;
    // The indexes name the source in the browsing list, here overlay 0 of Open Field, and the
    // target is the current experiment, Maze.
    ASSERT_TRUE(r.manager.Add(1, 0, r.dir.path()));
    EXPECT_EQ(r.port.checked, (std::vector<fs::path>{r.dir / "Open Field" / "Overlays" / "0" / "Open Field.bnst"}));
    const fs::path d = r.Maze() / "Overlays" / "1";
    EXPECT_EQ(Read(d / "Maze.bnst"), Read(r.dir / "Open Field" / "Overlays" / "0" / "Open Field.bnst"));
    EXPECT_TRUE(fs::exists(d / "Maze.bnap"));
    // Only the experiment's name at the front is replaced, so "Open Field2.bnbg" becomes
    // "Maze2.bnbg" while session files keep their names.
    EXPECT_TRUE(fs::exists(d / "Maze2.bnbg"));
    EXPECT_TRUE(fs::exists(d / "Session1.bnsc"));
    EXPECT_TRUE(fs::exists(d / "Maze.bnes"));
    EXPECT_FALSE(fs::exists(d / "Session1.bncb"));  // nothing to copy
    // Files read-only, the folder writable for its owner.
    EXPECT_EQ(Mode(d / "Maze.bnst") & 0222, 0u);
    // The owner needs write permission on the folder to add or delete files in it, even though the
    // files themselves are read-only.
    EXPECT_NE(Mode(d) & 0200, 0u);
    EXPECT_EQ(Read(r.Maze() / "Maze.bnov"),
              ListBytes({{0, "Master", "Overlay for recording"},
                         {1, "Overlay 1", "Created from overlay \"Master\" of Experiment \"Open Field\""}}));
    // The live settings stay the current overlay's; the browsing list sees the new overlay.
    EXPECT_EQ(r.port.applied.back(), r.Maze() / "Overlays" / "0" / "Maze.bnst");
    EXPECT_EQ(r.browsing.Experiment(0)->overlays.size(), 2u);
}

TEST(OverlayManager, AFailedAddLeavesNothingBehind)
{
    Root r;
    r.port.accept = false;
    EXPECT_FALSE(r.manager.Add(1, 0, r.dir.path()));
    EXPECT_FALSE(fs::exists(r.Maze() / "Overlays" / "1"));

    // The list cannot be replaced: the new folder goes again, the list stays.
    r.port.accept = true;
    fs::path list = r.Maze() / "Maze.bnov";
    fs::permissions(list, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(list);
    // A directory with something in it cannot be replaced by a file, whoever runs the test. Taking
    // away write permission would not stop a privileged user.
    fs::create_directories(list / "blocked");
    std::string message;
    EXPECT_FALSE(r.manager.Add(1, 0, r.dir.path(), &message));
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(fs::exists(r.Maze() / "Overlays" / "1"));
    // The overlay must also be absent from memory, or the list would name a folder that no longer
    // exists.
    EXPECT_EQ(r.list.CurrentExperiment()->overlays.size(), 1u);
}

TEST(OverlayManager, RenameAndCommentRefuseBlankDuplicateAndTheMaster)
{
    Root r;
    ASSERT_TRUE(r.manager.Add(1, 0, r.dir.path()));
    // The second overlay becomes number 2 with the name "Overlay 2", which supplies the duplicate
    // name tried below.
    ASSERT_TRUE(r.manager.Add(1, 0, r.dir.path()));
    std::string message;
    EXPECT_FALSE(r.manager.Rename(1, "", &message));
    EXPECT_EQ(message, kOverlayNameBlank);
    EXPECT_FALSE(r.manager.Rename(1, "Overlay 2", &message));
    EXPECT_EQ(message, kOverlayNameTaken);
    EXPECT_FALSE(r.manager.Rename(0, "Main"));
    EXPECT_TRUE(r.manager.Rename(1, "Dim light"));
    EXPECT_TRUE(r.manager.SetComment(2, "second"));
    // The refused renames must leave no trace, so only the two accepted changes appear in the
    // file.
    EXPECT_EQ(Read(r.Maze() / "Maze.bnov"),
              ListBytes({{0, "Master", "Overlay for recording"},
                         {1, "Dim light", "Created from overlay \"Master\" of Experiment \"Open Field\""},
                         {2, "Overlay 2", "second"}}));
    HZN_Experiment reread;
    // Reading into an empty experiment shows that the new name is found from the file alone.
    ASSERT_TRUE(OverlayListFile(r.Maze() / "Maze.bnov").Read(reread));
    EXPECT_EQ(reread.overlays[1]->GetName(), "Dim light");
}

TEST(OverlayManager, SetCurrentAndDeleteKeepTheMasterAndTheNumbering)
{
    Root r;
    ASSERT_TRUE(r.manager.Add(1, 0, r.dir.path()));
    ASSERT_TRUE(r.manager.Add(1, 0, r.dir.path()));
    r.manager.SelectRow(0);
    EXPECT_FALSE(r.manager.CanDelete());
    EXPECT_FALSE(r.manager.Delete());

    r.manager.SelectRow(2);
    ASSERT_TRUE(r.manager.SetCurrent());
    EXPECT_EQ(r.list.GetCurrentOverlay(), 2);
    EXPECT_EQ(r.port.applied.back(), r.Maze() / "Overlays" / "2" / "Maze.bnst");
    // Deleting the overlay in use must also apply the master's settings, or the live settings
    // would belong to a folder that is gone.
    ASSERT_TRUE(r.manager.Delete());  // the current one: the master takes over
    EXPECT_EQ(r.list.GetCurrentOverlay(), 0);
    EXPECT_EQ(r.port.applied.back(), r.Maze() / "Overlays" / "0" / "Maze.bnst");
    EXPECT_FALSE(fs::exists(r.Maze() / "Overlays" / "2"));

    ASSERT_TRUE(r.manager.Add(1, 0, r.dir.path()));  // numbering goes on from the last
    EXPECT_TRUE(fs::exists(r.Maze() / "Overlays" / "2"));
    // Removing number 1 leaves 0 and 2. The next overlay gets 3, one above the highest, so the gap
    // is not filled.
    r.manager.SelectRow(1);
    ASSERT_TRUE(r.manager.Delete());
    ASSERT_TRUE(r.manager.Add(1, 0, r.dir.path()));
    EXPECT_EQ(Read(r.Maze() / "Maze.bnov"),
              ListBytes({{0, "Master", "Overlay for recording"},
                         {2, "Overlay 2", "Created from overlay \"Master\" of Experiment \"Open Field\""},
                         {3, "Overlay 3", "Created from overlay \"Master\" of Experiment \"Open Field\""}}));
}

TEST(OverlayManager, DeleteRemovesALinkInTheOverlayFolderNotWhatItLeadsTo)
{
    Root r;
    ASSERT_TRUE(r.manager.Add(1, 0, r.dir.path()));
    test::TempDir outside("brennot-outside");
    Write(outside / "notes.txt", "kept");
    ::chmod((outside / "notes.txt").c_str(), 0444);
    fs::create_symlink(outside / "notes.txt", r.Maze() / "Overlays" / "1" / "notes.txt");
    r.manager.SelectRow(1);
    ASSERT_TRUE(r.manager.Delete());
    EXPECT_FALSE(fs::exists(r.Maze() / "Overlays" / "1"));
    // Changing permissions follows links, so making the overlay's files writable before removal
    // would alter this mode if the link were not treated separately.
    EXPECT_EQ(Mode(outside / "notes.txt"), 0444u);
    EXPECT_EQ(Read(outside / "notes.txt"), (Bytes{'k', 'e', 'p', 't'}));
}

TEST(OverlayBrowser, HeadingsStandForTheMasterAndOnlyOverlayRowsArePicked)
{
    Root r;
    ASSERT_TRUE(r.manager.Add(1, 0, r.dir.path()));
    // A separate list with no experiments yet, which Browse fills from the folder it is given.
    HZN_ExperimentList browsing;
    OverlayBrowser browser(browsing);
    browser.Browse(r.dir.path());
    EXPECT_EQ(browser.FolderText(), "Current Folder: " + r.dir.path().string());
    std::vector<std::string> names;
    for (const auto& row : browser.Rows()) names.push_back(std::to_string(row.group) + " " + row.name);
    // Heading rows are in group 0 and overlay rows in group 1. The rows count from 0 through both
    // kinds, so 2 is Overlay 1 of Maze, 3 the Open Field heading and 4 its master.
    EXPECT_EQ(names,
              (std::vector<std::string>{"0 \"Maze\"", "1 Master", "1 Overlay 1", "0 \"Open Field\"", "1 Master"}));

    // A heading row chooses its master in the manager's sense, but the picker takes only overlay rows.
    ASSERT_TRUE(browser.ChooseRow(3));
    EXPECT_EQ(browsing.GetCurrentExperiment(), 1);
    EXPECT_EQ(browsing.GetCurrentOverlay(), 0);
    EXPECT_FALSE(browser.Pick(3, nullptr));
    int checks = 0;
    const auto picked = browser.Pick(2, [&](const fs::path& p) {
        ++checks;
        // The loading mark must be up while the check runs, and it is down again at the end of the
        // test, after a refused pick too.
        EXPECT_TRUE(browsing.IsLoadingOverlay());
        return p == r.Maze() / "Overlays" / "1" / "Maze.bnst";
    });
    ASSERT_TRUE(picked);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(picked->settings, r.Maze() / "Overlays" / "1" / "Maze.bnst");
    EXPECT_EQ(picked->analysis, r.Maze() / "Overlays" / "1" / "Maze.bnap");
    EXPECT_EQ(picked->browsedFolder, r.dir.path());
    EXPECT_EQ(picked->experiment, "Maze");
    // A refused file keeps the previous choice.
    EXPECT_FALSE(browser.Pick(4, [](const fs::path&) { return false; }));
    // Row 4 would have chosen experiment 1, overlay 0. The refusal leaves the earlier pick of Maze
    // and overlay 1 in place.
    EXPECT_EQ(browsing.GetCurrentExperiment(), 0);
    EXPECT_EQ(browsing.GetCurrentOverlay(), 1);
    EXPECT_FALSE(browsing.IsLoadingOverlay());
}

}  // namespace
}  // namespace brennot
