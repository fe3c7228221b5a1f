/*
 * Checks that FileExists accepts folders as well as files, while DirectoryExists turns down a
 * plain file, a missing name and an empty path.
 */
#include "platform/FileHelpers.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

using namespace brennot::platform;

TEST(FileHelpers, FilesAndFolders)
{
    brennot::test::TempDir dir;
    brennot::test::writeFileText(dir / "f.txt", "x");
    EXPECT_TRUE(FileExists(dir / "f.txt"));
    EXPECT_TRUE(FileExists(dir.path()));
    EXPECT_FALSE(DirectoryExists(dir / "f.txt"));
    EXPECT_TRUE(DirectoryExists(dir.path()));
    EXPECT_FALSE(FileExists(dir / "missing"));
    EXPECT_FALSE(DirectoryExists(""));
}
