/*
 * Queries the real file system under a temporary directory, checks which file system names carry
 * the 4 GiB file limit, and swaps the query for a hook and back.
 */
#include "platform/Volume.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

using namespace brennot::platform;

TEST(Volume, RealQueryGivesFreeSpaceAndAFileSystemName)
{
    brennot::test::TempDir dir;
    std::string error;
    auto info = queryVolume(dir.path(), &error);
    ASSERT_TRUE(info) << error;
    EXPECT_GT(info->freeBytes, 0u);
    EXPECT_FALSE(info->fileSystem.empty());

    EXPECT_FALSE(queryVolume(dir / "missing", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST(Volume, FatFamilyHasTheFileLimitAndTheHookReplacesTheQuery)
{
    EXPECT_TRUE(fileSystemHasFourGigabyteLimit("vfat"));
    EXPECT_TRUE(fileSystemHasFourGigabyteLimit("msdos"));
    EXPECT_FALSE(fileSystemHasFourGigabyteLimit("exfat"));
    EXPECT_FALSE(fileSystemHasFourGigabyteLimit("ext4"));

    setVolumeQueryHookForTesting([](const std::filesystem::path&) {
        return std::optional<VolumeInfo>(VolumeInfo{1234, true, "vfat"});
    });
    // The path need not exist, as the hook answers.
    auto info = queryVolume("/anything");
    // Cleared before the ASSERT, which returns on failure and would leave the hook set for later
    // tests.
    setVolumeQueryHookForTesting({});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->freeBytes, 1234u);
    EXPECT_TRUE(info->fourGigabyteFileLimit);
    EXPECT_TRUE(queryVolume("/"));
}
