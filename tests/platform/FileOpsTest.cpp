/*
 * Exercises the write protection, atomic replacement and renaming of files in temporary folders.
 * An AtomicFileWriter collects its writes out of sight, and Commit() puts them in place of the
 * target in one step; without a commit the target keeps its contents. The harder tests fork a
 * child that does the replacing while its writes fail or it is killed. The parent waits for the
 * child to end before it looks at what the file holds.
 */
#include "platform/FileOps.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/TempDir.h"

using namespace brennot::platform;
using brennot::test::readFileText;
using brennot::test::TempDir;
using brennot::test::writeFileText;

namespace {

// Counts the direct entries of the folder, without descending. A result of 1 after a replacement
// means that only the target is there and no temporary was left beside it.
int countEntries(const std::filesystem::path& folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

}  // namespace

TEST(FileOps, ReadOnlyMarkingClearsEveryWriteBit)
{
    TempDir dir;
    const auto f = dir / "rec.avi";
    writeFileText(f, "x");
    ::chmod(f.c_str(), 0666);
    EXPECT_FALSE(isReadOnly(f));
    std::string error;
    ASSERT_TRUE(markReadOnly(f, &error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    // The file was set to 0666 explicitly, since the umask would otherwise decide its mode; taking
    // away the three write bits leaves 0444.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_TRUE(isReadOnly(f));
    ASSERT_TRUE(markWritable(f));
    EXPECT_FALSE(isReadOnly(f));

    EXPECT_FALSE(markReadOnly(dir / "missing", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    // A missing file counts as not read-only, so a false result does not prove that the file
    // exists.
    EXPECT_FALSE(isReadOnly(dir / "missing"));
}

TEST(FileOps, AtomicWriterReplacesOnCommitAndLeavesNoTemporary)
{
    TempDir dir;
    const auto f = dir / "settings.ini";
    writeFileText(f, "old");
    ::chmod(f.c_str(), 0640);
    {
        AtomicFileWriter w(f);
        EXPECT_TRUE(w.Write("new "));
        EXPECT_TRUE(w.WriteFormatted("%s", "contents"));
        EXPECT_EQ(readFileText(f), "old");  // nothing visible before commit
        std::string error;
        ASSERT_TRUE(w.Commit(&error)) << error;
    }
    EXPECT_EQ(readFileText(f), "new contents");
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // permissions survive the replacement
    EXPECT_EQ(countEntries(dir.path()), 1);

    {
        AtomicFileWriter w(f);
        w.Write("abandoned");
    }  // not committed: discarded
    EXPECT_EQ(readFileText(f), "new contents");
    EXPECT_EQ(countEntries(dir.path()), 1);

    const std::uint8_t bytes[] = {0, 1, 2};
    ASSERT_TRUE(replaceFileContents(dir / "fresh.bin", bytes));
    // The length is given because the first byte is NUL: built from the bare literal, the expected
    // string would be empty.
    EXPECT_EQ(readFileText(dir / "fresh.bin"), std::string("\0\1\2", 3));
}

TEST(FileOps, ReplacingALinkReplacesTheFileItPointsTo)
{
    TempDir dir;
    writeFileText(dir / "real.ini", "old");
    std::filesystem::create_symlink(dir / "real.ini", dir / "link.ini");
    ASSERT_TRUE(replaceFileContents(dir / "link.ini", std::string_view("new")));
    // A plain rename over the link's own name would turn the link into a regular file and leave
    // real.ini with the old text.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
    EXPECT_EQ(readFileText(dir / "real.ini"), "new");
}

TEST(FileOps, ReplacementIntoMissingFolderFailsWithMessage)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(replaceFileContents(dir / "no" / "such" / "file.txt", std::string_view("x"), &error));
    EXPECT_NE(error.find("file.txt"), std::string::npos);
}

// A write that fails (here: the file-size limit, standing in for a full disk)
// is reported by Commit(), and the old file survives untouched.
TEST(FileOps, FailedWriteIsReportedAndKeepsTheOldFile)
{
    TempDir dir;
    const auto f = dir / "big.dat";
    writeFileText(f, "precious");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The limit and the ignored signal hold for a whole process, so they are set in a child.
    // Unless SIGXFSZ is ignored, exceeding the limit kills the child before Write() can return
    // false.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The 100000 bytes written below are far beyond these 4096.
        rlimit lim{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        std::string big(100000, 'z');
        AtomicFileWriter w(f);
        const bool wrote = w.Write(big);
        std::string error;
        const bool committed = w.Commit(&error);
        ::_exit(!wrote && !committed && !error.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFileText(f), "precious");
    // The child left through _exit, which runs no destructors, so no temporary may remain even
    // though the writer was never destroyed.
    EXPECT_EQ(countEntries(dir.path()), 1);
}

// A child process replaces the file and is killed at each step of the
// replacement; afterwards the file holds the old or the new contents whole.
TEST(FileOps, KilledAtAnyStepLeavesOldOrNewFile)
{
    // The two texts differ in letter and length, so a mixed or cut file equals neither.
    const std::string oldText(50000, 'o');
    const std::string newText(70000, 'n');
    for (auto stepToDie : {AtomicWriteStep::kTemporaryCreated, AtomicWriteStep::kDataWritten,
                           AtomicWriteStep::kDataSynced, AtomicWriteStep::kRenamed, AtomicWriteStep::kFolderSynced}) {
        for (bool existedBefore : {true, false}) {
            TempDir dir;
            const auto f = dir / "experiment.xml";
            if (existedBefore) writeFileText(f, oldText);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Set after the fork, the hook exists in the child alone. SIGKILL cannot be
                // caught, so the child gets no chance to clean up.
                setAtomicWriteStepHookForTesting([stepToDie](AtomicWriteStep s) {
                    if (s == stepToDie) ::raise(SIGKILL);
                });
                AtomicFileWriter w(f);
                w.Write(newText.substr(0, 1000));
                w.Write(newText.substr(1000));
                w.Commit();
                ::_exit(3);  // never reached: killed at the last step at the latest
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // A child that was never killed exits with 3 and fails here, which also shows that
            // each step is really reported to the hook.
            ASSERT_TRUE(WIFSIGNALED(status)) << "step " << static_cast<int>(stepToDie);
            // The rename is the turning point: a child killed before it leaves the old file, or
            // none if there was none, and one killed from then on leaves the new text. Folder
            // entries are not counted, as a killed child may leave its temporary behind.
            const bool renamed = stepToDie == AtomicWriteStep::kRenamed || stepToDie == AtomicWriteStep::kFolderSynced;
            if (renamed) {
                EXPECT_EQ(readFileText(f), newText);
            } else if (existedBefore) {
                EXPECT_EQ(readFileText(f), oldText);
            } else {
                EXPECT_FALSE(std::filesystem::exists(f));
            }
        }
    }
}

// The same, killed at random moments while replacing over and over.
TEST(FileOps, KilledAtRandomMomentsLeavesAWholeFile)
{
    TempDir dir;
    const auto f = dir / "state.bin";
    const std::string a(200000, 'a'), b(300000, 'b');
    writeFileText(f, a);
    // The delay grows from 500 microseconds in round 0 to 500 + 7 * 1700 = 12400 in round 7. The
    // file is carried over between rounds, so each child starts from whatever the one before left.
    for (int round = 0; round < 8; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no end of its own; only the parent's SIGKILL stops it. It begins with
            // b, because the file first holds a.
            for (int i = 0;; ++i) replaceFileContents(f, std::string_view(i % 2 ? a : b));
        }
        // The child is killed somewhere in its writes, a little later each round.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + round * 1700));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child has been reaped nothing writes to the file any more, so the read below
        // cannot race with a replacement.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string now = readFileText(f);
        EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
}

TEST(FileOps, RenameWithoutOverwriteKeepsAnExistingFile)
{
    TempDir dir;
    writeFileText(dir / "a", "A");
    writeFileText(dir / "b", "B");
    std::string error;
    EXPECT_FALSE(renameFile(dir / "a", dir / "b", &error));
    EXPECT_EQ(readFileText(dir / "b"), "B");
    // This succeeds only if the refused rename left "a" where it was.
    EXPECT_TRUE(renameFile(dir / "a", dir / "c", &error)) << error;
    EXPECT_EQ(readFileText(dir / "c"), "A");
    // The last argument allows overwriting; without it an existing target makes the rename fail,
    // as above.
    EXPECT_TRUE(renameFile(dir / "c", dir / "b", &error, true)) << error;
    EXPECT_EQ(readFileText(dir / "b"), "A");
}
