// The text dump of the settings a recording carries.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/video/StructSet.h"
#include "settings/SettingsFixture.h"
#include "settings/SettingsTextDump.h"
#include "settings/StructSetSections.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/TextSettingsLoader.h"
#include "support/TempDir.h"

namespace brennot::settings::test {
namespace {

// Read in binary mode so that the dump's \r\n line ends are compared as they are. A file that
// cannot be opened gives an empty string, so a missing golden file shows up as a difference.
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
    // Without this check, a set that broke off early would give a shorter dump, and the golden
    // file could be rewritten from it.
    ASSERT_FALSE(set.StoppedEarly());
    const std::string dump = BuildSettingsDump(set);
    const auto golden = std::filesystem::path(BRENNOT_TEST_DATA_DIR) / "settings" / "fixture_dump.txt";
    // With the variable set, even to an empty value, the golden file is replaced by the current
    // dump. The temporary stream closes at the end of the statement, so the comparison below reads
    // the new file and passes; a run of this kind tests nothing here.
    if (std::getenv("BRENNOT_WRITE_GOLDEN")) std::ofstream(golden, std::ios::binary) << dump;
    EXPECT_EQ(dump, ReadFile(golden));

    // A record set without records writes the header alone.
    StructSet empty;
    EXPECT_EQ(BuildSettingsDump(empty), "//Dorvena Application Settings\r\n");
    brennot::test::TempDir dir("brennot-dump");
    ASSERT_TRUE(WriteSettingsDumpFile(dir / "dump.txt", set));
    EXPECT_EQ(ReadFile(dir / "dump.txt"), dump);
}

// The dump is a settings file: loaded by the text settings reader into
// fresh sources it gives the recording's settings back to the source that
// recorded them (its view section says which), so that source's record set
// dumps the same text again.
TEST(SettingsTextDump, TheDumpLoadsBackAsTheSameSettings)
{
    // Both sources are tried because a recording carries the settings of one source, and the load
    // has to give them back to that one: a dump of source 1 must not end up in source 0.
    for (int source : {0, 1}) {
        SCOPED_TRACE(source);
        SettingsSetup a({kRoleBehavior, kRolePhotometry});
        FillFixture(a);
        StructSet set;
        set.ReadAll(BuildRecordingSettingsSet(a.ctx(), source));
        const std::string dump = BuildSettingsDump(set);
        // Drawing settings are shared between set-ups. If they were left as the first set-up
        // filled them, the second would have them without loading anything. The reset comes after
        // the dump is built, since the dump needs the filled values.
        ResetSharedDrawingSettings();

        SettingsSetup b({kRoleBehavior, kRolePhotometry});
        const TextLoadResult r = LoadTextSettings(dump, b.ctx());
        ASSERT_TRUE(r.ok) << r.message;
        // The streamed part is evaluated when the check fails, so front() is called on a list that
        // has at least one note.
        EXPECT_TRUE(r.notes.empty()) << r.notes.front();
        StructSet reloaded;
        reloaded.ReadAll(BuildRecordingSettingsSet(b.ctx(), source));
        EXPECT_EQ(BuildSettingsDump(reloaded), dump);
        const auto s = static_cast<std::size_t>(source);
        // The program's own records are compared directly as well, so a loss that the dumped text
        // does not show is still found.
        EXPECT_EQ(b.records.sources[s].events, a.records.sources[s].events);
        EXPECT_EQ(b.records.sources[s].combinations, a.records.sources[s].combinations);
        EXPECT_EQ(b.records.sources[s].fibres, a.records.sources[s].fibres);
    }
}

/// The dump's section `id` (its title line and value lines), empty when
/// the dump has none.
std::vector<std::string> DumpedSection(const std::string& dump, int id)
{
    std::vector<std::string> lines;
    std::istringstream in(dump);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // The dump ends its lines with \r\n and getline removes just the \n.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Every title line decides anew whether the following lines belong to the section. The tab
        // after the id makes the match exact: without it, id 101 would also match the title of
        // 1014. Lines before the first title are left out.
        if (line.rfind("HZN_", 0) == 0) inside = line.rfind("HZN_" + std::to_string(id) + "\t", 0) == 0;
        if (inside) lines.push_back(line);
    }
    return lines;
}

// The older forms a recording may carry are dumped too, each under its
// section's title with its value lines and their comments.
TEST(SettingsTextDump, OlderSectionsAreDumpedWithTheirTitlesAndComments)
{
    struct Form {
        int id;
        // One string is one line of the text file, so a colour such as "255\t0\t255" counts as a
        // single line.
        std::vector<std::string> lines;  // the section's values, as the text file has them
        const char* title;
        const char* firstComment;  // of the first value line; null: the values stand bare
    };
    const std::vector<Form> forms{
        {1081, {"30", "640", "480", "4", "0", "100", "12.5"}, "//PGR FireFly monochrome camera", "//Framerate"},
        {1108,
         {"60", "640", "480", "2", "1", "90", "8"},
         "//PGR Grasshopper GS3-23S6M monochrome camera",
         "//Framerate"},
        {1014,
         {"1", "40", "2", "3", "50", "1", "0", "1\t2\t3", "4\t5\t6", "7\t8\t9", "10\t11\t12"},
         "//Whole body tracker",
         "//Object background type"},
        {1045,
         {"0", "40", "2", "2", "3", "50", "1", "1", "1\t2\t3", "4\t5\t6", "7\t8\t9", "10\t11\t12"},
         "//Whole body tracker",
         "//Object background type"},
        {1017, {"12", "1", "1", "15"}, "//Marker tracker - general settings", "//Max num markers"},
        {1066, {"12", "0", "2", "15"}, "//Marker tracker - general settings", "//Max num markers"},
        {1049, {"3", "4", "255\t0\t255"}, "//Marker Connection 1", "//Marker Connection 1 Mrk 1"},
        {1050, {"1", "2", "255\t255\t0"}, "//LED Connection 1", "//LED Connection 1 LED 1"},
        {1051, {"0", "1", "2", "1\t2\t3"}, "//3D Connection 1", "//3D Connection 1 Index"},
        {1052, {"5", "2", "6", "0\t128\t255"}, "//Marker Connection 1", "//Marker Connection 1 Index"},
        {1053, {"4", "1", "3", "0\t0\t255"}, "//LED Connection 1", "//LED Connection 1 Index"},
        {1046, {"1", "2", "1\t2\t3"}, "//3D Connection 1", "//3D Connection 1 Mrk 1"},
        {1061, {"0", "Head", "1", "2", "1\t2\t3"}, "//3D Connection 1", "//3D Connection 1 Index"},
        {1038,
         {"1", "0", "25", "1", "2", "6", "1", "1\t1\t1", "0", "2\t2\t2", "1", "0", "1", "3\t3\t3", "0.25", "0.75"},
         "//Tracking visualiz",
         "//Show track"},
        {1055,
         {"1", "1", "25", "1", "1", "2", "6", "1", "1\t1\t1", "0", "2\t2\t2", "1", "0", "1", "3\t3\t3", "0.25", "0.75"},
         "//Tracking visualiz",
         "//Show track"},
        {1019,
         {"1", "0", "25", "1", "2", "6", "1", "1\t1\t1", "0", "2\t2\t2", "1", "0", "1", "3\t3\t3", "0.3", "0.7"},
         "//Tracking visualiz",
         "//Show track"},
        {1031,
         {"2", "Ev", "10\t20\t30", "1", "2", "12.5", "10", "1.5", "1", "0", "1", "2", "1\t2", "3\t4", "-1", "1", "0.5"},
         "//Tracking event",
         nullptr},
        {1054,
         {"2", "Ev", "10\t20\t30", "1", "2", "12.5", "10", "1.5", "1", "0", "1", "2", "1\t2", "3\t4", "0\t1", "1\t2",
          "-1", "1", "0.5"},
         "//Tracking event",
         nullptr},
        {1078,
         {"2", "Ev", "10\t20\t30", "1", "0", "3", "10", "30", "1", "0", "1", "2", "1\t2", "3\t4", "0\t1", "1\t2", "-1",
          "1", "0.5"},
         "//Tracking event",
         nullptr},
        {1083,
         {"2",    "Ev", "10\t20\t30", "1",   "6", "0.25", "10", "30", "1", "0", "1", "2",  "1\t2", "3\t4", "0\t1",
          "1\t2", "1",  "0",          "5.5", "0", "1",    "2",  "-1", "3", "4", "5", "-1", "-1",   "1",    "0.5"},
         "//Tracking event",
         nullptr},
        {1035, {"0", "G", "1\t2\t3", "1", "3", "0", "0", "1", "0", "-1", "1", "0.25"}, "//Event combination", nullptr},
        {1060, {"0", "RIG-PC"}, "//Ext Data Sender Param", "// TDT system"},
    };
    StructSetWriter w;
    // Turns the text values into the record a recording would hold; the dump then has to turn the
    // record back into the same number of lines.
    for (const Form& f : forms) ASSERT_TRUE(AddSectionRecord(TextSection{f.id, f.lines}, w)) << f.id;
    // The retired camera and the older zones, as their records hold them.
    StructSetRecordBuilder camera(1007);
    // Fills 15 words at bytes 4 to 60 with 10 to 24. As each value differs, a field dumped in the
    // wrong place would show at the ends checked below, "10" for Trig and "24" for Hue.
    for (int k = 0; k < 15; ++k) camera.I32(4 + 4 * static_cast<std::size_t>(k), 10 + k);
    w.Add(camera);
    StructSetRecordBuilder view(1101);
    // Stored numbers count from 0 and titles from 1: the 1 here and the zone number 2 below give
    // the "2.3" in the zones' titles.
    view.I32(4, 1);  // source 2
    w.Add(view);
    for (int id : {1023, 1024, 1076, 1077}) {
        StructSetRecordBuilder zone(id);
        const bool dynamic = id == 1024 || id == 1077;
        // The fields up to byte 68 are common to both kinds of zone. The static ones keep their
        // number of shapes at byte 72, where the dynamic ones keep the LED number, followed by the
        // marker number at 76.
        zone.I32(4, 2).Text(8, "Corner", 50).U8(58, 1).U8(60, 255).I32(68, 7);
        if (dynamic)
            zone.I32(72, 1).I32(76, -1).I32(80, 3);
        else
            zone.U8(66, 1).I32(72, 3);
        w.Add(zone);
    }
    StructSet set;
    set.ReadAll(w.Block());
    ASSERT_FALSE(set.StoppedEarly());
    const std::string dump = BuildSettingsDump(set);

    for (const Form& f : forms) {
        SCOPED_TRACE(f.id);
        const std::vector<std::string> section = DumpedSection(dump, f.id);
        // One line more than the values, for the title. It has to stop the test here, since the
        // lines are indexed next.
        ASSERT_EQ(section.size(), f.lines.size() + 1);
        EXPECT_EQ(section[0], "HZN_" + std::to_string(f.id) + "\t" + f.title);
        // The first value line is compared in full, and the other values through their number
        // alone. The forms without a first comment must show the bare value, with no tab behind
        // it.
        EXPECT_EQ(section[1], f.firstComment ? f.lines[0] + "\t" + f.firstComment : f.lines[0]);
    }
    const std::vector<std::string> retired = DumpedSection(dump, 1007);
    ASSERT_EQ(retired.size(), 16u);
    EXPECT_EQ(retired[0], "HZN_1007\t//Stingray camera");
    EXPECT_EQ(retired[1], "10\t//Trig");
    EXPECT_EQ(retired[15], "24\t//Hue");
    EXPECT_EQ(DumpedSection(dump, 1060)[2], "RIG-PC\t// NetBIOS name");
    for (int id : {1023, 1076}) {
        const std::vector<std::string> zone = DumpedSection(dump, id);
        ASSERT_EQ(zone.size(), 11u) << id;
        EXPECT_EQ(zone[0], "HZN_" + std::to_string(id) + "\t//Zone ZS2.3");
        EXPECT_EQ(zone[2], "Corner\t//Zone ZS2.3 name");
        // The record sets one byte of the colour, 255 at byte 60; the two zeros are bytes the
        // builder was not given.
        EXPECT_EQ(zone[5], "255\t0\t0\t//Zone ZS2.3 outline color");
        EXPECT_EQ(zone[9], "7\t//Zone ZS2.3 threshold");
        EXPECT_EQ(zone[10], "3\t//Num shapes in zone ZS2.3");
    }
    for (int id : {1024, 1077}) {
        const std::vector<std::string> zone = DumpedSection(dump, id);
        ASSERT_EQ(zone.size(), 11u) << id;
        EXPECT_EQ(zone[0], "HZN_" + std::to_string(id) + "\tZone ZD2.3");
        // The 1 and the -1 come from bytes 72 and 76. The marker's -1 has to be dumped as it is
        // stored, not raised by one like the numbers in the title.
        EXPECT_EQ(zone[8], "1\t//Zone ZD2.3 LED num");
        EXPECT_EQ(zone[9], "-1\t//Zone ZD2.3 Marker num");
    }
}

}  // namespace
}  // namespace brennot::settings::test
