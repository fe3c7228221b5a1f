// The text dump of the settings a recording carries.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/video/StructSet.h"
#include "settings/SettingsFixture.h"
#include "settings/SettingsTextDump.h"
#include "settings/StructSetSettingsBuilder.h"
#include "support/TempDir.h"

namespace brennot::settings::test {
namespace {

std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The record set the program hands a recording of the fixture's behaviour
// source, dumped: each section with its title and its values' comments.
TEST(SettingsTextDump, ARecordingsSettingsAreDumpedAsTheGoldenFile)
{
    SettingsSetup s({kRoleBehavior, kRolePhotometry});
    FillFixture(s);
    const std::vector<std::uint8_t> block = BuildRecordingSettingsSet(s.ctx(), 0);
    StructSet set;
    set.ReadAll(block);
    ASSERT_FALSE(set.StoppedEarly());
    const std::string dump = BuildSettingsDump(set);
    const auto golden = std::filesystem::path(BRENNOT_TEST_DATA_DIR) / "settings" / "fixture_dump.txt";
    if (std::getenv("BRENNOT_WRITE_GOLDEN")) std::ofstream(golden, std::ios::binary) << dump;
    EXPECT_EQ(dump, ReadFile(golden));

    // A record set without records writes the header alone.
    StructSet empty;
    EXPECT_EQ(BuildSettingsDump(empty), "//Dorvena Application Settings\n");
    brennot::test::TempDir dir("brennot-dump");
    ASSERT_TRUE(WriteSettingsDumpFile(dir / "dump.txt", set));
    EXPECT_EQ(ReadFile(dir / "dump.txt"), dump);
}

}  // namespace
}  // namespace brennot::settings::test
