/*
 * Exercises the storage of experiments on disk by creating them under temporary roots, appending
 * session records, and then either loading the folder into a fresh list or comparing raw bytes.
 * The writing side goes through CreateExperimentFolder and AppendSessionRecord, and the reading
 * side through LoadFromFolder or ReadExperiment, so most expectations are about what survives that
 * trip. Files must exist before a load, because the loaded list is a snapshot that later disk
 * edits reach only through another load. Tests that expect a log message first note the newest
 * entry, since the log is one instance shared by the whole process. The last tests work on the
 * list and the descriptors in memory and need no folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "experiments/ExperimentFiles.h"
#include "experiments/StoreNames.h"
#include "platform/FileOps.h"
#include "support/TempDir.h"
#include "experiments/StoreFixtures.h"

namespace brennot {
namespace {

using test::FakeSources;
using test::TempDir;
namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const fs::path& p)
{
    std::vector<std::uint8_t> b;
    ReadWholeFile(p, b, nullptr);
    return b;
}

// Reads through the product's own ByteReader, so the offsets used in the tests are plain byte
// positions from the start of the file.
std::int32_t I32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    platform::ByteReader r(b);
    r.Seek(at);
    return r.I32();
}

// Leaves a single byte, replacing earlier content, which is enough where a test depends only on
// the file being present.
void Touch(const fs::path& p) { test::writeFileText(p, "x"); }

// Records a session the way a recording leaves it: its track file in the
// experiment folder, its scene and calibration files in the master overlay,
// then its record appended to the experiment's files.
void RecordSession(const ExperimentPaths& paths, HZN_Experiment& e, std::unique_ptr<HZN_Trial> s, int frames)
{
    test::WriteTrackFile(paths.folder / s->trackFile, frames);
    Touch(paths.OverlayFolder(0) / s->sceneFile);
    Touch(paths.OverlayFolder(0) / s->calibrationFile);
    std::string error;
    // A failed assertion returns from this helper only and the calling test runs on. The session
    // is then not added to e, so memory keeps matching what reached the disk.
    ASSERT_TRUE(AppendSessionRecord(paths, e, *s, &error)) << error;
    // The session moves in last because the append above still reads it through s.
    e.sessions.push_back(std::move(s));
}

TEST(ExperimentStore, CreatedExperimentWithRecordedSessionsReadsBackEqual)
{
    TempDir root;
    FakeSources sources(4);
    auto e = test::TypicalExperiment("Open field", DatabaseVersion::Newest());
    std::string error;
    ASSERT_TRUE(CreateExperimentFolder(root.path(), *e, &error)) << error;
    const ExperimentPaths paths(root.path(), e->name);
    RecordSession(paths, *e, test::TypicalSession(1, 0, 11, "control"), 90);
    RecordSession(paths, *e, test::TypicalSession(2, 0, 12, "treated"), 45);

    // A new list shares nothing with e, so equality below can come only from the files.
    HZN_ExperimentList list(&sources);
    list.LoadFromFolder(root.path());
    ASSERT_EQ(list.ExperimentCount(), 1);
    const HZN_Experiment& back = *list.Experiment(0);
    EXPECT_TRUE(back.SameContents(*e));
    EXPECT_EQ(back.storedSessionCount, 2);
    EXPECT_EQ(back.lastSessionNumber, 2);
    ASSERT_EQ(back.overlays.size(), 1u);
    EXPECT_EQ(back.overlays[0]->GetName(), "Master");
    EXPECT_EQ(back.overlays[0]->GetDescription(), "Overlay for recording");
    for (const auto& s : back.sessions) EXPECT_TRUE(s->included);
    // Duration counts the intervals between frames: 90 frames have 89 of them, and at 30 per
    // second that is about 2.97 seconds.
    EXPECT_DOUBLE_EQ(back.ReadSessionDuration(0, paths.folder), 89 / 30.0);
    // The shorter of the two recordings, 90 and 45 frames, decides.
    EXPECT_EQ(back.GetMinimumFrameCount(paths.folder, 4), 45);

    // Files read-only between saves; the folders stay open for new files.
    for (const fs::path& p : {paths.experiment, paths.index, paths.overlays}) EXPECT_TRUE(platform::isReadOnly(p));
    for (const fs::path& d : {paths.folder, paths.OverlayFolder(0), paths.Results()}) {
        EXPECT_TRUE(fs::is_directory(d));
        // Creating a file proves that the folder accepts new entries, which its permission bits
        // alone would not show for every user.
        Touch(d / "new-file");
        EXPECT_TRUE(fs::exists(d / "new-file")) << d;
    }
    // Nothing left behind by the saves.
    for (const auto& entry : fs::recursive_directory_iterator(paths.folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// Golden bytes of the three experiment files, plus the offsets other code
// patches in place.
TEST(ExperimentStore, ExperimentFilesMatchTheirGoldenBytes)
{
    auto e = test::TypicalExperiment("Golden", DatabaseVersion::Newest());
    auto s = test::TypicalSession(3, 1, 42, "A");
    // A source of -1 stands for no source, so the golden record covers both used and unused
    // entries.
    s->photometrySources = {2, -1, 3};
    s->SetDefaultFileNames(true);
    e->sessions.push_back(std::move(s));
    auto master = std::make_unique<HZN_Overlay>();
    master->SetNumber(0);
    master->SetName("Master");
    master->SetDescription("Overlay for recording");
    e->overlays.push_back(std::move(master));

    // Encoding the experiment also fills the index with the position of each record, so it has to
    // run before the index is encoded.
    std::vector<SessionIndexEntry> index;
    const auto xf = EncodeExperimentFile(*e, &index);
    const auto ix = EncodeSessionIndex(index);
    const auto ov = EncodeOverlayList(*e);

    // Header: 4.1.6, number 7, month/day/year order, session count at 22.
    EXPECT_EQ(xf[0], 4);
    EXPECT_EQ(xf[1], 1);
    // Sixteen-bit values are stored low byte first, so the patch number is byte 2 plus byte 3
    // shifted up by eight.
    EXPECT_EQ(xf[2] | xf[3] << 8, 6);
    EXPECT_EQ(I32At(xf, 4), 7);
    EXPECT_EQ(xf[8], 12);   // month
    EXPECT_EQ(xf[10], 31);  // day
    EXPECT_EQ(xf[12] | xf[13] << 8, 2026);
    // The count follows 4 version bytes, the 4-byte number and seven 16-bit time fields: 4 + 4 +
    // 14 = 22. It has a fixed place, so it can be patched without encoding the file again.
    EXPECT_EQ(I32At(xf, kSessionCountOffset), 1);
    // The descriptor count comes straight after the session count, and the descriptors themselves
    // start at byte 30.
    EXPECT_EQ(I32At(xf, 26), 4);
    // The 40-character name fills its field with no terminating zero.
    const std::size_t third = 30 + (44 + 4) + (44 + 4);
    // The first two descriptors take 48 bytes each, a 40-byte name, a 4-byte type and a 4-byte
    // value, so the third starts at 30 + 48 + 48 = 126. A reader must stop at the field width
    // here, as no zero ends the name.
    EXPECT_EQ(std::string(xf.begin() + third, xf.begin() + third + 40), std::string(40, 'N'));
    // Index: one entry at the record's position; the 4.1.6 record has every field.
    ASSERT_EQ(ix.size(), 4u + kIndexEntryBytes);
    // An index entry begins with the session's identifier, which is separate from the session
    // number 3 in the record.
    EXPECT_EQ(I32At(ix, 4), 103);
    const auto position = static_cast<std::size_t>(index[0].position);
    // The record is the last thing in the file, so its length is the file size less its position.
    // The sum is 708 bytes: number, status, source, three photometry sources, the time, eleven
    // file names of 40 bytes, and the integer, text and comment variables.
    EXPECT_EQ(xf.size() - position, 4 + 2 + 2 + 12 + 14 + 11 * 40 + 4 + 30 + 200u);
    EXPECT_EQ(ov.size(), 4u + kOverlayEntryBytes);

    // Holds a reference to the bytes, not a copy, so the encoded vectors above must outlive the
    // loop.
    struct Golden {
        const char* file;
        const std::vector<std::uint8_t>& bytes;
    };
    for (const Golden& g : {Golden{"golden.bnxf", xf}, Golden{"golden.bnif", ix}, Golden{"golden.bnov", ov}}) {
        const fs::path path = fs::path(BRENNOT_TEST_DATA_DIR) / "experiments" / g.file;
        // With this variable set, the expected file is rewritten before it is compared. Such a run
        // adopts the current encoding as the new reference, so it belongs only to a deliberate
        // change of format.
        if (std::getenv("BRENNOT_WRITE_GOLDEN")) {
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(g.bytes.data()), static_cast<std::streamsize>(g.bytes.size()));
        }
        EXPECT_EQ(Bytes(path), g.bytes) << g.file;
    }
}

// Experiments of the older layouts, written field by field as those
// versions stored their session records.
struct OlderLayout {
    DatabaseVersion version;
    // The flags alone decide which optional fields are written, while the version only fills the
    // header, so the two must agree in each table row. The photometryAll fields extend the
    // photometry465 ones and directly follow them.
    bool scene, calibration, photometry465, photometryAll, display;
};

// Builds the file with raw writes instead of the encoder, so the reader is tested against a layout
// spelled out here. The record's offset goes out through recordAt, because the index file needs
// it.
std::vector<std::uint8_t> OlderExperimentFile(const OlderLayout& l, std::int64_t* recordAt)
{
    platform::ByteWriter w;
    w.U8(l.version.major);
    w.U8(l.version.minor);
    w.U16(l.version.patch);
    w.I32(3);
    // Distinct values in consecutive fields make a swapped or shifted read show up.
    for (int i = 0; i < 7; ++i) w.U16(static_cast<std::uint16_t>(i + 1));
    w.I32(1);  // sessions
    w.I32(1);  // one integer descriptor
    WriteTextField(w, "Cage", 40);
    w.I32(0);
    w.I32(17);
    w.I32(1);  // one text template
    WriteTextField(w, "Group", 40);
    // A template has a name and a type but no value. The value belongs to each session and closes
    // its record, here as "treated".
    w.I32(2);
    *recordAt = static_cast<std::int64_t>(w.size());
    // The record starts at byte 126 in every layout: 30 bytes up to the descriptors, 48 for the
    // one descriptor, 4 for the template count and 44 for the template. The optional fields all
    // come later.
    w.I32(5);  // session number
    w.I16(1);  // live
    w.U16(1);  // source
    if (l.photometry465) w.I32(2);
    // These two sources come right after the 465 one, giving 2, 3, -1 when all are present.
    if (l.photometryAll) {
        w.I32(3);
        w.I32(-1);
    }
    for (int i = 0; i < 7; ++i) w.U16(static_cast<std::uint16_t>(10 + i));
    WriteTextField(w, "Session5.AVI", 40);
    WriteTextField(w, "Session5.bntk", 40);
    if (l.photometry465) {
        WriteTextField(w, "", 40);
        WriteTextField(w, "Session5_465nm.bnpt", 40);
    }
    // The four names are two pairs that follow the 465 pair, so i == 1 is the second name of the
    // second wavelength, which is read back as photometryFiles[1][1].
    if (l.photometryAll)
        for (int i = 0; i < 4; ++i) WriteTextField(w, i == 1 ? "Session5_410nm.bnpt" : "", 40);
    if (l.scene) WriteTextField(w, "Session5.bnsc", 40);
    if (l.calibration) WriteTextField(w, "Session5.bncb", 40);
    if (l.display) WriteTextField(w, "Session5.bndi", 40);
    WriteTextField(w, "treated", 30);
    return w.Take();
}

TEST(ExperimentStore, ReadsTheSessionRecordsOfEveryOlderLayout)
{
    // Each row adds fields to the one before: none at 4.0.0, the scene at 4.1.1, the calibration
    // at 4.1.3, and photometry and display at 4.1.6.
    const OlderLayout layouts[] = {
        {{4, 0, 0}, false, false, false, false, false},
        {{4, 1, 1}, true, false, false, false, false},
        {{4, 1, 3}, true, true, false, false, false},
        {{4, 1, 6}, true, true, true, true, true},
    };
    for (const OlderLayout& l : layouts) {
        SCOPED_TRACE(l.version.ToString());
        TempDir dir;
        FakeSources sources(4);
        std::int64_t at = 0;
        const auto xf = OlderExperimentFile(l, &at);
        test::writeFileText(dir / "x.bnxf", std::string(xf.begin(), xf.end()));
        // Identifier 9 appears only in the index, while the record says session number 5. Reading
        // back both values shows that each comes from its own file.
        const SessionIndexEntry entry{9, at};
        const auto ix = EncodeSessionIndex({&entry, 1});
        test::writeFileText(dir / "x.bnif", std::string(ix.begin(), ix.end()));
        // The video and photometry files are not created, yet the session must still count as
        // included below.
        Touch(dir / "Session5.bntk");
        fs::create_directories(dir / "Overlays" / "0");
        // For 4.1.1 the scene file lies in the experiment folder itself, and for the other layouts
        // in the master overlay's folder.
        Touch((l.version == DatabaseVersion{4, 1, 1} ? dir.path() : dir / "Overlays" / "0") / "Session5.bnsc");
        Touch(dir / "Overlays" / "0" / "Session5.bncb");

        HZN_ExperimentList list(&sources);
        std::string error;
        ASSERT_TRUE(list.ReadExperiment(dir.path(), "x", dir / "x.bnxf", dir / "x.bnif", {}, &error)) << error;
        const HZN_Experiment& e = *list.Experiment(0);
        EXPECT_EQ(e.version, l.version);
        EXPECT_EQ(e.descriptors.values[0]->GetIntValue(), 17);
        ASSERT_EQ(e.sessions.size(), 1u);
        const HZN_Trial& s = *e.sessions[0];
        EXPECT_EQ(s.identifier, 9);
        EXPECT_EQ(s.sessionNumber, 5);
        EXPECT_EQ(s.sourceIndex, 1);
        // The file stores month, day, year, while SessionTime takes the year first. The stored 10,
        // 11, 12 therefore come back as 12, 10, 11, followed by the remaining fields in order.
        EXPECT_EQ(s.recordingTime, (SessionTime{12, 10, 11, 13, 14, 15, 16}));
        EXPECT_EQ(s.trackFile, "Session5.bntk");
        // A field that the layout lacks must come back as an empty name, or as -1 for a source,
        // and must not shift the fields after it.
        EXPECT_EQ(s.sceneFile, l.scene ? "Session5.bnsc" : "");
        EXPECT_EQ(s.calibrationFile, l.calibration ? "Session5.bncb" : "");
        EXPECT_EQ(s.displayFile, l.display ? "Session5.bndi" : "");
        EXPECT_EQ(s.photometrySources,
                  (l.photometryAll ? std::array<std::int32_t, 3>{2, 3, -1} : std::array<std::int32_t, 3>{-1, -1, -1}));
        EXPECT_EQ(s.photometryFiles[1][1], l.photometryAll ? "Session5_410nm.bnpt" : "");
        ASSERT_EQ(s.variables.values.size(), 1u);
        EXPECT_EQ(s.variables.values[0]->GetTextValue(), "treated");
        EXPECT_TRUE(s.included);

        // Written back in the same layout, the record is the same bytes.
        std::vector<SessionIndexEntry> again;
        // The encoder is given nothing but e, so identical bytes mean that it takes the layout
        // from the version that was read.
        EXPECT_EQ(EncodeExperimentFile(e, &again), xf);
    }
}

TEST(ExperimentStore, RefusesNamesThatAreNotOnePlainPathComponent)
{
    // The name with an embedded zero is built with its length, 5, because a plain conversion would
    // stop at "nul" and test an acceptable name. The run of 41 letters is one over the limit
    // passed below. Names ending in a dot or a space are refused, although a leading dot is
    // accepted in the next list.
    const std::string hostile[] = {"",           ".",
                                   "..",         "../x",
                                   "a/b",        "a\\b",
                                   "/etc",       "tab\there",
                                   "line\nfeed", std::string("nul\0x", 5),
                                   "del\x7f",    std::string(41, 'a'),
                                   "...",        "name.",
                                   "name ",      " "};
    for (const std::string& name : hostile) EXPECT_FALSE(IsSafePathComponent(name, 40)) << name;
    for (const std::string& name :
         {std::string("Open field"), std::string("x.y"), std::string(40, 'a'), std::string(".x"), std::string("Été")})
        EXPECT_TRUE(IsSafePathComponent(name, 40)) << name;

    TempDir root;
    // Joined to root/db, "../escape" would land at root/escape, which is why that path is checked
    // afterwards.
    for (const char* name : {"../escape", "a/b", ".."}) {
        HZN_Experiment e;
        e.name = name;
        EXPECT_FALSE(CreateExperimentFolder(root / "db", e, nullptr)) << name;
    }
    EXPECT_FALSE(fs::exists(root / "escape"));
    // The refusal must come before any folder is made, so even the database folder is absent.
    EXPECT_FALSE(fs::exists(root / "db"));

    // A received experiment whose session names its files outside the folder.
    FakeSources sources(4);
    auto e = test::TypicalExperiment("Received", DatabaseVersion::Newest());
    ASSERT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
    const ExperimentPaths paths(root.path(), e->name);
    // The target exists, so the session cannot be left out merely because its track file is
    // missing.
    Touch(root / "outside.bntk");
    auto s = test::TypicalSession(1, 0, 1, "g");
    s->trackFile = "../outside.bntk";
    s->photometryFiles[0][1] = "../../x.bnpt";
    // The append takes these names as they are, so the checks under test are those made on
    // reading.
    ASSERT_TRUE(AppendSessionRecord(paths, *e, *s, nullptr));
    const int before = zorvui::ZorvLog::Instance()->Newest();
    HZN_ExperimentList list(&sources);
    list.LoadFromFolder(root.path());
    ASSERT_EQ(list.ExperimentCount(), 1);
    const HZN_Trial& back = *list.Experiment(0)->sessions[0];
    // The session stays in the list but is not included, and its two outside names are emptied so
    // that later code cannot open them.
    EXPECT_FALSE(back.included);
    EXPECT_EQ(back.trackFile, "");
    EXPECT_EQ(back.photometryFiles[0][1], "");
    EXPECT_TRUE(test::LoggedSince(before, "C401"));
}

TEST(ExperimentStore, SourcesBeyondTheConfigurationAreNotUsed)
{
    TempDir root;
    FakeSources sources(4);
    auto e = test::TypicalExperiment("Sources", DatabaseVersion::Newest());
    ASSERT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
    const ExperimentPaths paths(root.path(), e->name);
    // With four sources the valid indexes are 0 to 3, so this session uses the last valid one for
    // recording.
    auto inRange = test::TypicalSession(1, 3, 1, "g");
    inRange->photometrySources = {4, 3, 8};  // 4 is the source count itself
    RecordSession(paths, *e, std::move(inRange), 3);
    RecordSession(paths, *e, test::TypicalSession(2, 8, 1, "g"), 3);

    HZN_ExperimentList list(&sources);
    list.LoadFromFolder(root.path());
    const HZN_Experiment& back = *list.Experiment(0);
    // Photometry sources are judged one by one: 4 and 8 become -1 while 3 is kept, and the session
    // remains usable. A recording source out of range excludes the whole session instead.
    EXPECT_EQ(back.sessions[0]->photometrySources, (std::array<std::int32_t, 3>{-1, 3, -1}));
    EXPECT_TRUE(back.sessions[0]->included);
    EXPECT_FALSE(back.sessions[1]->included);  // recorded by source 8 of 4
}

constexpr DatabaseVersion kV412{4, 1, 2};

TEST(ExperimentStore, VersionPredicatesCompareWholeVersions)
{
    struct Case {
        DatabaseVersion v;
        bool atLeast412, atLeast416, hasMinor, upTo414;
    };
    // The rows sit around each boundary and include versions where comparing single parts goes
    // wrong. 4.0.5 has a patch above 4 but is older than 4.1.4, and 5.0.0 has a minor of 0 but is
    // newer than 4.1.6. HasMinorVersion is false for 3.9.9 although its minor is 9.
    const Case cases[] = {
        {{4, 0, 0}, false, false, false, true},
        {{4, 0, 5}, false, false, false, true},  // earlier than 4.1.4 as a whole
        {{4, 1, 2}, true, false, true, true},
        {{4, 1, 4}, true, false, true, true},
        {{4, 1, 5}, true, false, true, false},
        {{4, 1, 6}, true, true, true, false},
        {{4, 2, 0}, true, true, true, false},
        {{5, 0, 0}, true, true, false, false},
        {{3, 9, 9}, false, false, false, true},
    };
    for (const Case& c : cases) {
        HZN_Experiment e;
        e.version = c.v;
        SCOPED_TRACE(c.v.ToString());
        EXPECT_EQ(e.IsVersionAtLeast4_1_2(), c.atLeast412);
        // No version lies between 4.1.2 and 4.1.3, so this answer is the 4.1.2 one with 4.1.2
        // itself taken out and needs no column of its own.
        EXPECT_EQ(e.IsVersionAtLeast4_1_3(), c.atLeast412 && (c.v != kV412));
        EXPECT_EQ(e.IsVersionAtLeast4_1_6(), c.atLeast416);
        EXPECT_EQ(e.HasMinorVersion(), c.hasMinor);
        EXPECT_EQ(e.IsVersionUpTo4_1_4(), c.upTo414);
    }
}

TEST(ExperimentStore, ScanTakesTheLayoutByItsFilesAndSortsByNumber)
{
    TempDir root;
    FakeSources sources(4);
    // The numbers run against the order of the names, so sorting by name would give a different
    // result.
    std::vector<std::int32_t> numbers = {5, 3};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        auto e = test::TypicalExperiment("exp" + std::to_string(i), DatabaseVersion::Newest());
        e->number = numbers[i];
        ASSERT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
    }
    // exp0 also holds a settings file of the earlier layout: read without overlays.
    Touch(root / "exp0" / "exp0.bnst");
    // Neither this folder nor the stray file may add to the count of two expected below.
    fs::create_directories(root / "not an experiment");
    Touch(root / "stray file");

    // exp1: three sessions, the middle one deleted (status 0).
    const ExperimentPaths p1(root.path(), "exp1");
    HZN_ExperimentList list(&sources);
    list.LoadFromFolder(root.path());
    ASSERT_EQ(list.ExperimentCount(), 2);
    // This refers into the list, so it is used only until the reload below replaces the contents.
    HZN_Experiment& e1 = *list.Experiment(0);
    for (int n = 1; n <= 3; ++n) RecordSession(p1, e1, test::TypicalSession(n, 0, n, "g"), 2);
    {
        // Saves leave the experiment file read-only, so it must be opened up before it is
        // overwritten.
        platform::markWritable(p1.experiment);
        std::vector<std::uint8_t> xf = Bytes(p1.experiment);
        // The append has noted where each record starts. Skipping the 4-byte session number
        // reaches the 16-bit status, and both of its bytes are cleared.
        const auto at = static_cast<std::size_t>(e1.sessions[1]->recordPosition) + 4;
        xf[at] = 0;
        xf[at + 1] = 0;
        test::writeFileText(p1.experiment, std::string(xf.begin(), xf.end()));
    }

    list.LoadFromFolder(root.path());
    ASSERT_EQ(list.ExperimentCount(), 2);
    EXPECT_EQ(list.Experiment(0)->name, "exp1");
    EXPECT_EQ(list.Experiment(1)->name, "exp0");
    // The creation gave exp0 a master overlay too, but the settings file in its top folder makes
    // the scan treat it as the earlier layout.
    EXPECT_TRUE(list.Experiment(1)->overlays.empty());
    EXPECT_EQ(list.Experiment(0)->overlays.size(), 1u);
    const auto& sessions = list.Experiment(0)->sessions;
    // Session 2 is skipped on loading while its bytes stay in the file, so the record after it
    // must still be found at its own position.
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0]->sessionNumber, 1);
    EXPECT_EQ(sessions[1]->sessionNumber, 3);
    EXPECT_EQ(sessions[1]->variables.values[0]->GetIntValue(), 3);
    // The next number is one above the highest in use, 5 + 1 = 6, and not one above the count,
    // which would give 3.
    EXPECT_EQ(list.NextExperimentNumber(), 6);
}

TEST(ExperimentStore, DamagedExperimentFilesAreLeftOutWithAMessage)
{
    TempDir root;
    FakeSources sources(4);
    auto e = test::TypicalExperiment("Damaged", DatabaseVersion::Newest());
    ASSERT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
    const ExperimentPaths paths(root.path(), e->name);
    RecordSession(paths, *e, test::TypicalSession(1, 0, 1, "g"), 2);
    const auto xf = Bytes(paths.experiment);
    platform::markWritable(paths.experiment);
    // Every cut of the experiment file either reads or is refused; none crashes.
    for (std::size_t n = 0; n < xf.size(); n += 7) {
        test::writeFileText(paths.experiment, std::string(xf.begin(), xf.begin() + static_cast<long>(n)));
        HZN_ExperimentList list(&sources);
        std::string error;
        const bool read = list.ReadExperiment(paths.folder, e->name, paths.experiment, paths.index, {}, &error);
        EXPECT_FALSE(read) << n;
        EXPECT_FALSE(error.empty());
    }
    // A huge descriptor count is refused before it sizes anything.
    std::vector<std::uint8_t> huge = xf;
    // Bytes 26 to 29 hold the descriptor count, low byte first, so it becomes 0x7FFFFFFF, the
    // largest positive 32-bit value. The file keeps its full length, which leaves the count as the
    // only thing wrong.
    huge[26] = huge[27] = huge[28] = 0xFF;
    huge[29] = 0x7F;
    test::writeFileText(paths.experiment, std::string(huge.begin(), huge.end()));
    const int before = zorvui::ZorvLog::Instance()->Newest();
    HZN_ExperimentList list(&sources);
    list.LoadFromFolder(root.path());
    // Loading a folder does not stop at a damaged experiment: it leaves that one out and puts the
    // reason in the log.
    EXPECT_EQ(list.ExperimentCount(), 0);
    EXPECT_TRUE(test::LoggedSince(before, "C402"));
}

TEST(ExperimentStore, AnExperimentFolderLinkingOutsideTheDatabaseIsNotUsed)
{
    TempDir root, elsewhere;
    FakeSources sources(4);
    auto e = test::TypicalExperiment("Received", DatabaseVersion::Newest());
    ASSERT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
    const ExperimentPaths paths(root.path(), e->name);
    RecordSession(paths, *e, test::TypicalSession(1, 0, 1, "g"), 2);
    auto kept = test::TypicalExperiment("Kept", DatabaseVersion::Newest());
    ASSERT_TRUE(CreateExperimentFolder(root.path(), *kept, nullptr));
    // Its master overlay moved out and linked back in, as a copied folder may hold it.
    const fs::path outside = elsewhere.path() / "overlay";
    // The session's scene and calibration files move along and stay reachable through the link, so
    // nothing is missing when the experiment is refused.
    fs::rename(paths.OverlayFolder(0), outside);
    fs::create_directory_symlink(outside, paths.OverlayFolder(0));
    // A link that stays inside the database is fine.
    fs::create_directory_symlink(root.path() / "Kept" / "Results", root.path() / "Kept" / "Results again");

    const int before = zorvui::ZorvLog::Instance()->Newest();
    HZN_ExperimentList list(&sources);
    list.LoadFromFolder(root.path());
    // One outward link rules out the whole experiment, not just that overlay.
    ASSERT_EQ(list.ExperimentCount(), 1);
    EXPECT_EQ(list.Experiment(0)->name, "Kept");
    EXPECT_TRUE(test::LoggedSince(before, "C406"));
    EXPECT_TRUE(StaysInsideRoot(root.path(), root.path() / "Kept"));
    fs::path link;
    EXPECT_FALSE(StaysInsideRoot(root.path(), paths.folder, &link));
    // The path reported is that of the link inside the database, not of the folder it leads to, so
    // a message can name what has to be removed.
    EXPECT_EQ(link, paths.OverlayFolder(0));
}

TEST(ExperimentStore, CrashedTrackFileIsReadByItsSizeAndLogged)
{
    TempDir root;
    FakeSources sources(4);
    auto e = test::TypicalExperiment("Crash", DatabaseVersion::Newest());
    ASSERT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
    const ExperimentPaths paths(root.path(), e->name);
    RecordSession(paths, *e, test::TypicalSession(1, 0, 1, "g"), 60);
    // Replaces the 60-frame file just recorded, so a result based on the earlier length would
    // differ from the expected 31.
    test::WriteTrackFile(paths.folder / e->sessions[0]->trackFile, 31, /*crashed=*/true);
    // Confirms the premise: the frame count at byte 4 is still zero, so the length can come only
    // from the file size.
    ASSERT_EQ(I32At(Bytes(paths.folder / e->sessions[0]->trackFile), 4), 0);

    const int before = zorvui::ZorvLog::Instance()->Newest();
    // The 31 frames found by size have 30 intervals, which makes exactly one second.
    EXPECT_DOUBLE_EQ(e->ReadSessionDuration(0, paths.folder), 30 / 30.0);
    EXPECT_EQ(e->GetMinimumFrameCount(paths.folder, 4), 31);
    EXPECT_TRUE(test::LoggedSince(before, "C403"));
}

TEST(ExperimentList, CamerasAnalysisIntervalAndJobs)
{
    FakeSources sources(4);
    HZN_ExperimentList list(&sources);
    list.SetCameraCount(3);
    EXPECT_EQ(list.CameraCounters(), (std::array<std::int32_t, 8>{1, 1, 1, 0, 0, 0, 0, 0}));

    auto e = test::TypicalExperiment("E", DatabaseVersion::Newest());
    list.AddExperiment(std::move(e));
    ASSERT_TRUE(list.SelectExperiment(0));
    EXPECT_TRUE(list.Experiment(0)->opened);
    list.ResetAnalysisInterval();
    EXPECT_EQ(list.AnalysisEnd().minutes, 1);
    EXPECT_EQ(list.AnalysisEnd().seconds, 0);

    // This session uses source 2, and the next one source 0 with photometry source 1. Together
    // they cover sources 0 to 2, hence three cameras only if photometry is counted.
    list.Experiment(0)->sessions.push_back(test::TypicalSession(1, 2, 1, "g"));
    auto withPhotometry = test::TypicalSession(2, 0, 1, "g");
    withPhotometry->photometrySources = {1, -1, -1};
    list.Experiment(0)->sessions.push_back(std::move(withPhotometry));
    list.CountCamerasOfCurrentExperiment(true);
    EXPECT_EQ(list.GetCameraCount(), 3);
    EXPECT_EQ(list.CameraCounters(), (std::array<std::int32_t, 8>{1, 1, 1, 0, 0, 0, 0, 0}));

    list.SetWholeSession(false);
    list.SetAnalysisInterval(1.5, 10.0);
    // At 30 frames per second 1.5 seconds is frame 45. Ten seconds would be frame 300, which is
    // cut to the 200 frames available.
    EXPECT_EQ(list.GetAnalysisFrameRange(200), (std::pair<std::int32_t, std::int32_t>(45, 200)));

    // An old one-wavelength photometry experiment cannot be selected.
    list.Experiment(0)->version = {4, 1, 4};
    std::string refusal;
    EXPECT_FALSE(list.SelectExperiment(0, &refusal));
    EXPECT_NE(refusal.find("obsolete"), std::string::npos);

    list.Experiment(0)->version = DatabaseVersion::Newest();
    ASSERT_TRUE(list.PrepareJob(StoreJob::kSceneUpdate));
    EXPECT_EQ(list.JobTotal(), 2);
    // No session uses source 3, so the job marks it to be skipped. Finishing the job must clear
    // the mark, or the source would stay skipped afterwards.
    EXPECT_TRUE(sources.skip[3]);
    list.FinishJob(StoreJob::kSceneUpdate);
    EXPECT_FALSE(sources.skip[3]);
    // In the layouts above, 4.1.1 is the first whose records name a scene file, and 4.1.0 is
    // refused for the scene update.
    list.Experiment(0)->version = {4, 1, 0};
    EXPECT_FALSE(list.PrepareJob(StoreJob::kSceneUpdate));
}

// The refill flag nests: an inner scope leaves it raised for the outer one,
// and a scope left by an exception lowers it.
TEST(ExperimentList, PropertiesUpdateScopesNestAndEndOnEveryPath)
{
    FakeSources sources(1);
    HZN_ExperimentList list(&sources);
    {
        // The scope object needs a name: an unnamed temporary would be destroyed at the semicolon
        // and the flag would drop at once.
        const HZN_ExperimentList::PropertiesUpdate outer(list);
        {
            const HZN_ExperimentList::PropertiesUpdate inner(list);
            EXPECT_TRUE(list.IsSettingsUpdateBlocked());
        }
        // A flag simply cleared by the inner scope would already be false here.
        EXPECT_TRUE(list.IsUpdatingProperties());
        EXPECT_THROW(
            {
                const HZN_ExperimentList::PropertiesUpdate failing(list);
                throw std::runtime_error("refill failed");
            },
            std::runtime_error);
        // The exception destroyed the failing scope during unwinding, and that must undo its own
        // raise only, not the outer one.
        EXPECT_TRUE(list.IsUpdatingProperties());
    }
    EXPECT_FALSE(list.IsUpdatingProperties());
    EXPECT_FALSE(list.IsSettingsUpdateBlocked());
}

TEST(ExperimentModel, TextFieldsKeepTheirStoredWidths)
{
    // Each input is longer than its field: a 45-character name is cut to 40, 31 characters of text
    // to 30, and a 250-character comment to 200.
    auto text = test::Descr(kDescrText, std::string(45, 'n'), std::string(31, 't'));
    auto comment = test::Descr(kDescrComment, "c", std::string(250, 'c'));
    EXPECT_EQ(text->GetName().size(), 40u);
    EXPECT_EQ(text->GetTextValue().size(), 30u);
    EXPECT_EQ(comment->GetTextValue().size(), 200u);
    // An unknown type number yields null, so a caller creating descriptors from file data has to
    // test the result.
    EXPECT_EQ(HZN_BasicDescr::Create(4), nullptr);
}

}  // namespace
}  // namespace brennot
