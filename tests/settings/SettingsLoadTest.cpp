// A refused settings input changes nothing: each damaged file or record set
// is loaded into a set-up that differs from the one it was saved from, and
// the whole state of the engines and the program's records is compared.

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/video/StructSet.h"
#include "platform/BinaryIO.h"
#include "settings/BinarySettingsFormat.h"
#include "settings/BinarySettingsReader.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingsFileCheck.h"
#include "settings/SettingsFixture.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/StructSetSettingsReader.h"
#include "settings/TextSettingsLoader.h"
#include "settings/TextSettingsWriter.h"
#include "support/TempDir.h"

namespace brennot::settings::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Both set-ups of a test are built from this list, so a file never differs from its target in
// roles. The two entries stand for sources 0 and 1; State and the gate check at the end loop to a
// fixed 2 and must follow if the list changes.
const std::vector<int> kFixtureRoles{kRoleBehavior, kRolePhotometry};

/// The fixture with some values changed, so that anything a load applies shows.
struct Loaded {
    Loaded() : s(kFixtureRoles)
    {
        // The fixture is filled first and then changed, since filling it afterwards could put the
        // fixture's values back and leave nothing for a load to change.
        FillFixture(s);
        // The lock ends with the constructor, so it is already released when a test calls State,
        // which locks the engines itself.
        std::lock_guard<ChannelEngine> lock(s.engine(0));
        s.engine(0).Tracking().BodySettings().SetBodyThreshold(99);
        s.engine(0).Source().SetFrameRate(25);
        s.engine(0).Source().SetSpeedAveragingInterval(2.5);
    }
    SettingsSetup s;
};

/// Everything a settings load can change.
std::string State(SettingsSetup& s)
{
    // The result is a fingerprint to compare, not to parse: the settings as both writers save
    // them, then values read straight from the engines and the program's context. The tests
    // compare it with EXPECT_TRUE and ==, so a mismatch reports which case failed without printing
    // the binary bytes.
    std::ostringstream o;
    o << BuildTextSettings(s.ctx());
    const Bytes binary = BuildBinarySettings(s.ctx());
    // Written with an explicit length because the binary settings contain zero bytes, at which
    // streaming a char pointer would stop.
    o.write(reinterpret_cast<const char*>(binary.data()), static_cast<std::streamsize>(binary.size()));
    for (int i = 0; i < 2; ++i) {
        ChannelEngine& e = s.engine(i);
        std::lock_guard<ChannelEngine> lock(e);
        // The last value is 1 when the source has an arena and 0 when it has none, so an arena
        // created or dropped by a refused load shows as well.
        o << '\n'
          << e.Events().GetEventCount() << ' ' << e.Events().GetZoneSeqCount() << ' '
          << (e.Arena().Access().Get() != nullptr);
    }
    // These values belong to the program as a whole and not to one engine, so they are read once,
    // after the loop has released the engine locks.
    const HZN_EventGlobal& events = s.context.events.settings;
    o << ' ' << events.computeWhenArmed << events.interruptWhenLost << events.interruptDelay << ' ' << s.box.FrameRate()
      << ' ' << s.context.playbackSpeed.load();
    return o.str();
}

// Overwrites four bytes in place, low byte first, so the length and the offsets of all other
// records stay valid: 5000 (0x1388) becomes 88 13 00 00. The bytes are taken by value, which lets
// many damaged copies be made from one good file.
Bytes WithWord(Bytes bytes, std::size_t at, std::int32_t v)
{
    // The value is made unsigned before it is shifted, so a negative one gives its two's
    // complement bytes: -2 becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    return bytes;
}

/// Offset of the payload of the first record of `type`.
std::size_t PayloadOf(const Bytes& bytes, std::uint16_t type)
{
    // The entries are searched for the lowest position instead of taking the first match, so the
    // result does not depend on the order in which the index keeps them. A type that is not found
    // fails the test with its number.
    SettingsRecordIndex index;
    EXPECT_TRUE(index.Scan(bytes));
    std::size_t best = std::string::npos;
    for (const auto& e : index.Entries())
        if (e.type == type && e.position < best) best = e.position;
    EXPECT_NE(best, std::string::npos) << type;
    return best;
}

// Changes the first match and no other. Callers pass the old value together with its line's
// comment, which ties a bare number such as 40 to the version line. The whole old number has to be
// given, since a match may also begin inside a longer one: "0" and its comment would match the end
// of "10" too.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SettingsLoad, ARefusedBinaryFileChangesNothing)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    const Bytes good = BuildBinarySettings(a.ctx());
    // The offsets are taken from the undamaged file. They hold for every case below, because each
    // case either overwrites a word in place or cuts bytes off the end.
    const std::size_t arena = PayloadOf(good, 10022), zone = PayloadOf(good, 10076), leds = PayloadOf(good, 10016),
                      event = PayloadOf(good, 10107), file = PayloadOf(good, 10008);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each case has a single kind of damage. Where the file is cut, the records before the cut are
    // still whole, so a loader that applied records while reading them would be caught by the
    // comparison of states. The version is the word at byte 35 of the file, counted from its start
    // and not from a record's payload.
    const std::vector<Case> cases{
        {"arena with 5000 shapes", WithWord(good, arena + 60, 5000)},
        {"arena with a negative zone count", WithWord(good, arena + 64, -2)},
        {"zone with 5000 shapes", WithWord(good, zone + 68, 5000)},
        {"LED list count out of range", WithWord(good, leds + 4, 40)},
        {"event record cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(event + 100))},
        {"file settings record cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(file + 3))},
        {"truncated file", Bytes(good.begin(), good.end() - 7)},
        {"wrong version", WithWord(good, 35, 20)},
    };
    for (const Case& c : cases) {
        // A fresh set-up for each case keeps a change leaked by one case from being taken as the
        // starting state of the next.
        Loaded b;
        const std::string before = State(b.s);
        const BinaryLoadResult r = LoadBinarySettings(c.bytes, b.s.ctx());
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.message.empty()) << c.what;
        EXPECT_TRUE(State(b.s) == before) << c.what;
        // Nor does a check of the same file pass it.
        BinaryLoadOptions check;
        // With checkOnly the file must be judged as strictly as in a real load; otherwise a caller
        // could be told that a file is good and then have it refused.
        check.checkOnly = true;
        EXPECT_FALSE(LoadBinarySettings(c.bytes, b.s.ctx(), nullptr, check).ok) << c.what;
    }
}

TEST(SettingsLoad, ARefusedTextFileChangesNothing)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    const std::string good = BuildTextSettings(a.ctx());
    struct Case {
        const char* what;
        std::string text;
    };
    // The text cases rely on the writer's comments to find the values. For the truncated file, the
    // text ends right after the value of the EV1.2 condition, before its tab. Were that comment
    // missing, find would give npos and substr the whole text; the load would then succeed and the
    // case would fail.
    const std::vector<Case> cases{
        {"arena with 5000 shapes", Replace(good, "1\t//Num shapes in arena", "5000\t//Num shapes in arena")},
        {"LED count out of range", Replace(good, "3\t//Max num LED", "99999\t//Max num LED")},
        {"sequence with a negative length",
         Replace(good, "2\t//Seq SQ1.1 number of zones", "-2\t//Seq SQ1.1 number of zones")},
        {"truncated file", good.substr(0, good.find("\t//Event EV1.2 condition"))},
        {"wrong version", Replace(good, "40\t//Version number", "20\t//Version number")},
    };
    for (const Case& c : cases) {
        Loaded b;
        const std::string before = State(b.s);
        const TextLoadResult r = LoadTextSettings(c.text, b.s.ctx());
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.message.empty()) << c.what;
        EXPECT_TRUE(State(b.s) == before) << c.what;
    }
}

TEST(SettingsLoad, ARefusedRecordSetChangesNothingAndSaysSo)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    Bytes good = BuildRecordingSettingsSet(a.ctx(), 0);
    StructSet whole;
    whole.ReadAll(good);
    // A set whose reading stopped early would list too few records, and the sizes added up below
    // would not reach the real end.
    ASSERT_FALSE(whole.StoppedEarly());
    // The last record's end, then a marker sensitivity list longer than the trackers keep.
    std::size_t end = 0;
    // Records lie end to end, so their sizes add up to the offset just behind the last one.
    // Cutting the block there removes any filler, and the added record starts exactly where a
    // reader looks for the next.
    for (std::size_t i = 0; i < whole.size(); ++i) end += whole.At(i).Size();
    Bytes records(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(end));
    Bytes tooMany = records;
    StructSetWriter extra;
    const Bytes sensitivity(40, 1);
    // Builds a well-formed record with 40 entries, so what has to be refused is the count and not
    // the record's layout.
    ASSERT_TRUE(extra.AddVariable(1043, 40, {sensitivity}));
    const Bytes e = extra.Block();
    tooMany.insert(tooMany.end(), e.begin(), e.end());
    // Keeps the block's length even after the added record, with one zero byte as filler if
    // needed.
    if (tooMany.size() % 2) tooMany.push_back(0);
    struct Case {
        const char* what;
        Bytes block;
    };
    // The unknown id is written over the first four bytes of the third record, whose offset is the
    // size of the first two. Those two stay readable, and still nothing of them may be applied.
    const std::vector<Case> cases{
        {"cut inside a record", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(end / 2 + 1))},
        {"an unknown id inside", WithWord(good, whole.At(0).Size() + whole.At(1).Size(), 4242)},
        {"a count out of range", tooMany},
    };
    for (const Case& c : cases) {
        Loaded b;
        const std::string before = State(b.s);
        const RecordingSettingsResult r = ApplyRecordingSettings(b.s.ctx(), 0, c.block);
        EXPECT_EQ(r.result, StructSetApplyResult::kDamaged) << c.what;
        EXPECT_FALSE(r.message.empty()) << c.what;
        EXPECT_TRUE(State(b.s) == before) << c.what;
    }
}

TEST(SettingsLoad, AStoredTrackingTypeIsTakenOnlyWhenTheProgramKnowsIt)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    const std::string text = BuildTextSettings(a.ctx());
    const Bytes binary = BuildBinarySettings(a.ctx());
    const Bytes block = BuildRecordingSettingsSet(a.ctx(), 0);
    // The common record of a recording's set: its tracking type at byte 20.
    StructSet set;
    set.ReadAll(block);
    std::size_t common = 0;
    // Adds up the sizes of the records in front of the one with id 1000, which gives the offset of
    // that record's start. The 20 added to it later is therefore counted from the start of the
    // record.
    for (std::size_t i = 0; i < set.size() && set.At(i).Id() != 1000; ++i) common += set.At(i).Size();
    ASSERT_LT(common, block.size());
    struct Case {
        std::int32_t stored;
        bool known;
    };
    // The values 4 and 5 lie on either side of the upper limit and -1 lies just below the lower
    // one; 1000 stands for a value far outside.
    const Case cases[] = {{0, true}, {1, true},   {2, true},  {3, true},
                          {4, true}, {-1, false}, {5, false}, {1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string named = "tracking type " + std::to_string(c.stored);
        const std::string textFile = Replace(text, "0\t//Tracking mode",
                                             std::to_string(c.stored) + "\t//Tracking mode");
        // The tracking type is 16 bytes behind the version word at byte 35, so at byte 51 of the
        // file.
        const Bytes binaryFile = WithWord(binary, 35 + 16, c.stored);
        const Bytes recordSet = WithWord(block, common + 20, c.stored);
        // All four calls below use this one set-up. For a refused value the state is compared
        // once, after the last of them, so a change made by any of the four would show.
        Loaded b;
        const std::string before = State(b.s);

        const TextLoadResult t = LoadTextSettings(textFile, b.s.ctx());
        const BinaryLoadResult bin = LoadBinarySettings(binaryFile, b.s.ctx());
        BinaryLoadOptions checkOnly;
        checkOnly.checkOnly = true;
        const BinaryLoadResult check = LoadBinarySettings(binaryFile, b.s.ctx(), nullptr, checkOnly);
        const RecordingSettingsResult rec = ApplyRecordingSettings(b.s.ctx(), 0, recordSet);
        if (c.known) {
            // The optional is dereferenced in this branch alone, where the table says that the
            // value is known; for an unknown value there is no type to read.
            const TrackingType type = *TrackingTypeFromStored(c.stored);
            EXPECT_TRUE(t.ok) << t.message;
            EXPECT_EQ(t.trackingType, type);
            EXPECT_TRUE(bin.ok) << bin.message;
            EXPECT_EQ(bin.trackingType, type);
            EXPECT_EQ(check.trackingType, type);
            EXPECT_EQ(rec.result, StructSetApplyResult::kApplied) << rec.message;
            EXPECT_EQ(rec.trackingType, type);
            continue;
        }
        // Refused, saying which value, and nothing of the file applied.
        EXPECT_FALSE(t.ok);
        EXPECT_NE(t.message.find(named), std::string::npos) << t.message;
        EXPECT_FALSE(bin.ok);
        EXPECT_NE(bin.message.find(named), std::string::npos) << bin.message;
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(rec.result, StructSetApplyResult::kDamaged);
        // This has to stop the test, because front() on an empty list is undefined. A record set
        // names the refused value in its first note, whereas the two file loaders name it in their
        // message.
        ASSERT_FALSE(rec.notes.empty());
        EXPECT_NE(rec.notes.front().find(named), std::string::npos) << rec.notes.front();
        EXPECT_TRUE(State(b.s) == before);
    }
}

TEST(SettingsLoad, AShapeAppendedToAZoneInPlaceIsLoadedIntoThatZone)
{
    brennot::test::TempDir dir;
    const std::filesystem::path file = dir.path() / "settings.bnst";
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    SettingsRecordIndex index;
    // Writing the file also fills the index, which the update below uses to find its way in that
    // same file.
    ASSERT_TRUE(WriteBinarySettingsFile(file, a.ctx(), index));
    // A second shape of the first of three zones: the in-place writer adds
    // its record at the end of the file, after the other zones.
    {
        // The braces release the engine before the settings are written again from it.
        std::lock_guard<ChannelEngine> lock(a.engine(0));
        ASSERT_NE(a.engine(0).Arena().AddZoneCircle(0, 150, 150, 20, 20, 0, 3), nullptr);
    }
    // The closing 1 is the zero-based number of the added shape: zone 0 had one shape, number 0,
    // and now has two.
    ASSERT_TRUE(UpdateBinarySettingsRecord(file, a.ctx(), index, 10025, 0, 0, 1));

    Loaded b;
    const BinaryLoadResult r = LoadBinarySettingsFile(file, b.s.ctx());
    ASSERT_TRUE(r.ok) << r.message;
    std::lock_guard<ChannelEngine> lock(b.s.engine(0));
    const auto arena = b.s.engine(0).Arena().Access();
    ASSERT_TRUE(arena);
    ASSERT_EQ(arena->ZoneCount(), 3);
    EXPECT_EQ(arena->Zone(0)->ShapeCount(), 2);
    // The added record follows the last zone in the file. A loader that gave each shape to the
    // zone it had read most recently would leave zone 0 with one shape and zone 2 with two.
    EXPECT_EQ(arena->Zone(2)->ShapeCount(), 1);
    EXPECT_TRUE(arena->Zone(0)->ContainsPoint(150, 150));  // its region holds both circles
    EXPECT_TRUE(arena->Zone(0)->ContainsPoint(100, 100));
    EXPECT_FALSE(arena->Zone(2)->ContainsPoint(150, 150));
}

TEST(SettingsLoad, AMarkOfTypeZeroEndsTheRecords)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    const Bytes good = BuildBinarySettings(a.ctx());
    Bytes ended = good;
    // The length 10 is needed because the text has zeros inside: four letters, two zero bytes for
    // the type, and four bytes of junk. Without it the string would end after "HZN_". The junk
    // must be ignored and not read as a damaged record.
    for (const char c : std::string("HZN_\0\0junk", 10)) ended.push_back(static_cast<std::uint8_t>(c));
    Loaded fromGood, fromEnded;
    ASSERT_TRUE(LoadBinarySettings(good, fromGood.s.ctx()).ok);
    const BinaryLoadResult r = LoadBinarySettings(ended, fromEnded.s.ctx());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(State(fromEnded.s) == State(fromGood.s));

    // A record the file lacks is not appended behind the end mark, where no
    // load would find it: the file is saved whole.
    brennot::test::TempDir dir;
    const std::filesystem::path file = dir.path() / "ended.bnst";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(ended.data()), static_cast<std::streamsize>(ended.size()));
    }
    SettingsRecordIndex index;
    // Loading puts the file's records and its end mark into the index. The shape is added to the
    // set-up afterwards, so the index has no entry for it when the update runs.
    ASSERT_TRUE(LoadBinarySettingsFile(file, a.ctx(), &index).ok);
    EXPECT_TRUE(index.HasEndMark());
    {
        std::lock_guard<ChannelEngine> lock(a.engine(0));
        ASSERT_NE(a.engine(0).Arena().AddZoneCircle(0, 150, 150, 20, 20, 0, 3), nullptr);
    }
    ASSERT_TRUE(UpdateBinarySettingsRecord(file, a.ctx(), index, 10025, 0, 0, 1));
    Loaded b;
    ASSERT_TRUE(LoadBinarySettingsFile(file, b.s.ctx()).ok);
    std::lock_guard<ChannelEngine> lock(b.s.engine(0));
    // A count of 2 shows that the new shape was written where a load reads it; behind the end mark
    // it would have been passed over and the count would be 1.
    EXPECT_EQ(b.s.engine(0).Arena().Access()->Zone(0)->ShapeCount(), 2);
}

// The fit checks take bytes for either encoding and tell the two apart themselves, so the text is
// handed over unchanged.
Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(SettingsLoad, AFileMustFitTheExperimentsSessionsAndTheCameras)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);  // LED 2 selected, motion measure on, 640 x 480, tracking mode 0
    const Bytes binary = BuildBinarySettings(a.ctx());
    const std::string text = BuildTextSettings(a.ctx());
    const std::size_t size = PayloadOf(binary, 10039);
    // Makes the same change in both encodings, so one expected result serves for both. In the
    // binary record the width comes first and the height four bytes later.
    auto sized = [&](int w, int h) {
        return std::pair{WithWord(WithWord(binary, size, w), size + 4, h),
                         AsBytes(Replace(Replace(text, "640\t//Frame W", std::to_string(w) + "\t//Frame W"),
                                         "480\t//Frame H", std::to_string(h) + "\t//Frame H"))};
    };
    const auto ledMode = std::pair{WithWord(binary, 35 + 16, 2),
                                   AsBytes(Replace(text, "0\t//Tracking mode", "2\t//Tracking mode"))};
    const auto same = std::pair{binary, AsBytes(text)};
    // Doubling both sides keeps the shape of 640 x 480 (4:3), which the cameras' check accepts;
    // 320 x 480 is 2:3 and is refused. The experiment's check refuses both.
    const auto large = sized(1280, 960), narrow = sized(320, 480);
    const auto otherRate = std::pair{WithWord(binary, 35 + 8, 25),
                                     AsBytes(Replace(text, "30\t//Camera framerate", "25\t//Camera framerate"))};

    struct Case {
        const char* what;
        std::pair<Bytes, Bytes> file;
        int mode;
        // Selects one more LED in the set-up than the file has. In tracking mode 2 this alone
        // turns a fitting file into a refused one.
        bool firstLedSelected;
        const char* experiment;  // the refusal's beginning, or "" when the file fits
        bool cameras;
    };
    const std::vector<Case> cases{
        {"the same set-up", same, 0, false, "", true},
        {"another tracking mode", ledMode, 0, false, "Cannot use this settings file, since its tracking settings",
         true},
        {"the same LEDs", ledMode, 2, false, "", true},
        {"other LEDs", ledMode, 2, true, "Cannot use this settings file, since its tracking settings", true},
        {"twice the frame size", large, 0, false,
         "Cannot use this settings file, since it has been created for a different frame resolution (1280x960) than "
         "currently selected experiment (640x480).",
         true},
        {"half the width only", narrow, 0, false,
         "Cannot use this settings file, since it has been created for a "
         "different frame resolution (320x480)",
         false},
        {"another frame rate", otherRate, 0, false,
         "Cannot use this settings file, since it has been created for a "
         "different framerate",
         true},
    };
    for (const Case& c : cases)
        for (const Bytes* file : {&c.file.first, &c.file.second}) {
            const char* encoding = file == &c.file.first ? " (binary)" : " (text)";
            Loaded b;
            {
                std::lock_guard<ChannelEngine> lock(b.s.engine(0));
                // Loaded leaves this source at 25, but the fixture's file was saved with 30.
                // Without this line the unchanged file would be refused for its rate and the file
                // changed to 25 would fit.
                b.s.engine(0).Source().SetFrameRate(30);
                b.s.engine(0).Tracking().LedSettings().SetLedSelected(0, c.firstLedSelected);
            }
            const std::string before = State(b.s);
            const SettingsFileFit fit = CheckSettingsFitExperiment(*file, b.s.ctx(), *TrackingTypeFromStored(c.mode));
            EXPECT_EQ(fit.fits, std::string(c.experiment).empty()) << c.what << encoding << ": " << fit.message;
            // A search that may match at position 0 alone tests for a beginning. An empty
            // expectation matches every message, so nothing is asked of the message of a file that
            // fits.
            EXPECT_EQ(fit.message.rfind(c.experiment, 0), 0u) << c.what << encoding << ": " << fit.message;
            const SettingsFileFit cameras = CheckSettingsFitCameras(*file, b.s.ctx());
            EXPECT_EQ(cameras.fits, c.cameras) << c.what << encoding << ": " << cameras.message;
            EXPECT_TRUE(State(b.s) == before) << c.what << encoding;
        }
    // A file without its frame size: refused by the cameras' check unless
    // the caller takes such files (a load does).
    Bytes noSize = binary;
    // Removes the whole record of 14 bytes: the six in front of the payload (four letters and a
    // two-byte type) and the two words of the size. The records around it then join without a gap,
    // so the file lacks its size but is not damaged.
    noSize.erase(noSize.begin() + static_cast<std::ptrdiff_t>(size - 6),
                 noSize.begin() + static_cast<std::ptrdiff_t>(size + 8));
    EXPECT_FALSE(CheckSettingsFitCameras(noSize, a.ctx()).fits);
    EXPECT_TRUE(CheckSettingsFitCameras(noSize, a.ctx(), false, true).fits);
    EXPECT_EQ(CheckSettingsFitExperiment(noSize, a.ctx(), TrackingType::kNone).message,
              "Cannot use this settings file, since it doesn't contain information about frame resolution.");
    // A damaged file fits nothing, and says why.
    const SettingsFileFit damaged = CheckSettingsFitCameras(Bytes(binary.begin(), binary.end() - 9), a.ctx());
    EXPECT_FALSE(damaged.fits);
    EXPECT_EQ(damaged.message.rfind("The settings file is damaged", 0), 0u) << damaged.message;
}

// A failure in the middle of applying (here a hook that throws) leaves no
// source with its settings gate up: every frame would be dropped otherwise.
TEST(SettingsLoad, AnExceptionWhileApplyingLeavesNoGateUp)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    // The added section follows a complete, valid file, so the load gets past its checks and into
    // applying, where the hook is called.
    const std::string text = BuildTextSettings(a.ctx()) + "HZN_5000\t//Excluded sessions\n1\n4\n";
    Loaded b;
    b.s.records.clearSessionFlags = [](const std::vector<int>&) { throw std::runtime_error("injected"); };
    EXPECT_THROW(LoadTextSettings(text, b.s.ctx()), std::runtime_error);
    // Both sources are checked, since a gate left up on the second would be missed by looking at
    // the first.
    for (int s = 0; s < 2; ++s) EXPECT_FALSE(b.s.channels.IsGateSet(kGateSettings, s)) << s;
}

}  // namespace
}  // namespace brennot::settings::test
