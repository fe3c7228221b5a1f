/*
 * Tests saving, loading and updating the binary settings file, from its byte layout to older
 * record forms and damaged input. Most tests turn one filled setup into bytes, change some of them
 * at offsets found by a scan, load the result into a second setup and compare its values or the
 * bytes it saves. A file is a 29-byte header followed by records, each with a four-byte mark, a
 * two-byte type with the low byte first, and a payload; the 6 in many offsets skips that head. A
 * record index holds payload positions, and in-place updates depend on it still describing the
 * file on disk.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <functional>
#include <sstream>

#include "engine/sources/CameraDevice.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SimulatedCameraBackend.h"
#include "engine/sources/SyntheticFileReader.h"
#include "platform/BinaryIO.h"
#include "platform/FileOps.h"
#include "settings/BinarySettingsFormat.h"
#include "settings/BinarySettingsReader.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingsFixture.h"
#include "settings/TextSettingsLoader.h"
#include "settings/TextSettingsWriter.h"
#include "support/CameraSources.h"
#include "support/TempDir.h"

namespace brennot::settings::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Source 0 records behaviour and source 1 photometry. Tests that address engine 1 or records of
// source 1 rely on this order.
const std::vector<int> kFixtureRoles{kRoleBehavior, kRolePhotometry};

// Reads the whole file without newline translation. A file that cannot be opened gives an empty
// vector, so a comparison with it fails and nothing is thrown.
Bytes ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Builds the setup anew on each call, so two calls also show whether saving gives the same bytes
// twice.
Bytes FixtureBinary()
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    return BuildBinarySettings(a.ctx());
}

// A setup to load into: the same roles as the fixture, but without the fixture's values, so what
// is found after a load came from the file or from a default.
struct Fresh {
    Fresh() : s(kFixtureRoles)
    {
        s.records.sender.exists = true;
        s.records.sender.peer = "rtbox";
    }
    SettingsSetup s;
};

/// Offset of the first record of `type` (its mark), or npos.
std::size_t RecordAt(const Bytes& bytes, std::uint16_t type)
{
    // The index stores where a payload begins, so the head size is taken off to reach the mark.
    // The lowest position is searched for and no order of the entries is assumed. A failed scan
    // and a missing type both give npos, which callers must rule out before using the result as an
    // offset.
    SettingsRecordIndex index;
    if (!index.Scan(bytes)) return std::string::npos;
    const SettingsRecordIndexEntry* best = nullptr;
    for (const auto& e : index.Entries())
        if (e.type == type && (!best || e.position < best->position)) best = &e;
    return best ? best->position - kRecordHeadSize : std::string::npos;
}

TEST(BinarySettingsWriter, FixtureSetUpIsWrittenByteExact)
{
    const Bytes bytes = FixtureBinary();
    ASSERT_GT(bytes.size(), 35u);
    // The string is built up to the first zero byte. The text has 28 characters, so its closing
    // zero is byte 28 and the first record's mark starts at byte 29.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "Brennox Application Settings");
    EXPECT_EQ(bytes[28], 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 29, "HZN_", 4), 0);
    // The type follows the four mark bytes, low byte first: 10000 is 0x2710 and is stored as 10
    // 27.
    EXPECT_EQ(bytes[33] | (bytes[34] << 8), 10000);
    EXPECT_EQ(bytes[35] | (bytes[36] << 8), 420);  // the version is the first payload word

    const auto golden = std::filesystem::path(BRENNOT_TEST_DATA_DIR) / "settings" / "fixture_setup_binary.bnst";
    // With this variable set, the reference file is replaced before it is compared, so the
    // comparison says nothing in that run. Set it just to accept an intended change of the format.
    if (std::getenv("BRENNOT_WRITE_GOLDEN")) {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete when it is read back below.
        std::ofstream(golden, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(bytes, ReadBytes(golden));
    EXPECT_EQ(FixtureBinary(), bytes);  // a second save gives the same bytes
}

TEST(BinarySettingsWriter, EventAnglesStayInRadians)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    {
        // The event is reached through the engine, so the engine's lock is held while it changes.
        std::lock_guard<ChannelEngine> guard(a.engine(0));
        a.engine(0).Events().GetEvent(1)->value = 0.5;
        a.engine(0).Events().GetEvent(1)->tolerance = 0.0;
    }
    const Bytes bytes = BuildBinarySettings(a.ctx());
    // The tolerance is kept for the angle targets only: the speed event
    // (event 1) stores 0 there.
    {
        std::lock_guard<ChannelEngine> guard(a.engine(0));
        // Payload is called directly here, so the engine's events are first copied into the
        // records.
        CaptureSourceElements(a.engine(0), a.records.sources[0]);
    }
    const Bytes speed = BinarySettingsWriter(a.ctx()).Payload(10107, 0, 0, -1);
    ASSERT_EQ(speed.size(), 224u);
    // Bytes 16 to 23 of the 224-byte event payload hold the tolerance as a double.
    EXPECT_EQ(Bytes(speed.begin() + 16, speed.begin() + 24), Bytes(8, 0));
    Fresh b;
    const BinaryLoadResult r = LoadBinarySettings(bytes, b.s.ctx());
    ASSERT_TRUE(r.ok) << r.message;
    // The value must come back as 0.5. A conversion to degrees on either side would give about
    // 28.6 or 0.0087.
    EXPECT_DOUBLE_EQ(b.s.records.sources[0].events[1].value, 0.5);
    // A stored tolerance of 0 is one degree (single-precision pi).
    EXPECT_DOUBLE_EQ(b.s.records.sources[0].events[1].tolerance, 3.1415927410125732 / 180.0);
}

TEST(BinarySettingsFormat, SectionValuesGoWhereTheLayoutPutsThem)
{
    // A zone: its keys where the index reads them, a fixed-width name, bytes and colours.
    SectionPayloadWriter zone(*FindSectionLayout(10076), 1, 2);
    // Values are given in the writer's order, which is not the order of the payload: the last two
    // integers, -5 and 3, land at offset 64, before the colours given earlier.
    zone.Int(7).Text("Centre").Int(1).Int(0).Colour(10, 20, 30).Colour(40, 50, 60).Int(1).Int(0).Int(-5).Int(3);
    ASSERT_TRUE(zone.Ok());
    const Bytes z = zone.Take();
    // The fields end at byte 82 and two zero bytes fill the payload up to a multiple of four.
    ASSERT_EQ(z.size(), 84u);
    platform::ByteReader r(z);
    EXPECT_EQ(r.I32(), 1);
    EXPECT_EQ(r.I32(), 2);
    EXPECT_EQ(r.I32(), 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(z.data() + 12)), "Centre");
    // The name starts at 12 and has a fixed width of 52 bytes, so the next field is at 64 however
    // short the name is.
    r.Seek(64);
    EXPECT_EQ(r.I32(), -5);
    EXPECT_EQ(r.I32(), 3);
    EXPECT_EQ(Bytes(z.begin() + 72, z.end()), (Bytes{10, 20, 30, 40, 50, 60, 1, 0, 1, 0, 0, 0}));

    // Lines of their own text take no value; tenths are rounded and saturate;
    // a line of the source plus one stores the source.
    SectionPayloadWriter file(*FindSectionLayout(10008), 3);
    // 0.7f is slightly below 0.7, so its tenths must be rounded to reach 7; cutting off would give
    // 6. 99.0 would be 990 tenths and stops at 255, the most a byte holds.
    file.Real(0.7f).Real(99.0);
    EXPECT_EQ(file.Take(), (Bytes{3, 0, 0, 0, 7, 255, 0, 0}));
    SectionPayloadWriter photo(*FindSectionLayout(10104), 2);
    photo.Int(3).Int(1).Int(4).Int(0).Real(0.5).Real(1.5).Int(1).Real(0).Real(1).Int(0).Real(0).Real(2);
    const Bytes ph = photo.Take();
    ASSERT_EQ(ph.size(), 48u);
    // The first value given is 3, the source plus one, and the payload holds the source itself, 2.
    EXPECT_EQ(ph[0], 2);

    // Constant words of a record go where the layout keeps them.
    SectionPayloadWriter mpeg(*FindSectionLayout(10001), -1);
    mpeg.Int(7);
    // One value was given, yet the payload has three words: the leading 1 and 0 come from the
    // layout, and the 7 goes to offset 8.
    EXPECT_EQ(mpeg.Take(), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}));
    SectionPayloadWriter sync(*FindSectionLayout(10041), 2);
    sync.Int(5);
    // The source and the value take the first two words; the closing bytes 1, 1, 0, 0 come from
    // the layout.
    EXPECT_EQ(sync.Take(), (Bytes{2, 0, 0, 0, 5, 0, 0, 0, 1, 1, 0, 0}));

    // A value of the wrong kind, one too few or one too many leaves nothing.
    const std::vector<std::pair<const char*, std::function<void(SectionPayloadWriter&)>>> bad{
        {"wrong kind", [](SectionPayloadWriter& p) { p.Int(0).Real(1.0); }},
        {"too few", [](SectionPayloadWriter& p) { p.Real(1.0); }},
        {"too many", [](SectionPayloadWriter& p) { p.Real(1.0).Real(1.0).Real(1.0); }},
    };
    // Record 10008 takes exactly two real values, as written above, and each of the three fills
    // breaks that in one way.
    for (const auto& [what, fill] : bad) {
        SectionPayloadWriter p(*FindSectionLayout(10008), 0);
        fill(p);
        EXPECT_FALSE(p.Ok()) << what;
        // Nothing can be taken after an error, so a half-filled payload cannot end up in a file.
        EXPECT_TRUE(p.Take().empty()) << what;
    }
    // A list record holds no single section.
    SectionPayloadWriter list(SectionLayout{10016, 1016, 0, "i4"}, 0);
    list.Int(1);
    EXPECT_FALSE(list.Ok());
}

TEST(BinarySettingsWriter, CameraRecordsKeepTheirLayout)
{
    // The fixture file holds no camera record (its sources have no camera).
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    // The values differ from one another, so a field written to the wrong offset shows up as a
    // wrong number.
    a.records.sources[0].camera = CameraSettingsRecord{25, 6, true, 40, 11, 12, 8.5f};
    struct Case {
        std::uint16_t type;
        std::size_t size, brightnessAt, shutterAt, autoAt;
    };
    // The three records begin with the same five words and put the brightness at 20. Record 10079
    // then has two more words, 11 and 12, which move its shutter from 24 to 32 and make it 40
    // bytes long instead of 32.
    for (const Case& c : {Case{10079, 40, 20, 32, 36}, Case{10081, 32, 20, 24, 28}, Case{10108, 32, 20, 24, 28}}) {
        const Bytes b = BinarySettingsWriter(a.ctx()).Payload(c.type, 0, -1, -1);
        ASSERT_EQ(b.size(), c.size) << c.type;
        platform::ByteReader r(b);
        EXPECT_EQ(r.I32(), 0) << c.type;
        EXPECT_EQ(r.I32(), 25) << c.type;
        EXPECT_EQ(r.I32(), 640) << c.type;
        EXPECT_EQ(r.I32(), 480) << c.type;
        EXPECT_EQ(r.I32(), 6) << c.type;
        r.Seek(c.brightnessAt);
        EXPECT_EQ(r.I32(), 40) << c.type;
        if (c.type == 10079) {
            EXPECT_EQ(r.I32(), 11);
            // These two words exist in 10079 alone; in the other two records the shutter follows
            // the brightness directly.
            EXPECT_EQ(r.I32(), 12);
        }
        r.Seek(c.shutterAt);
        EXPECT_FLOAT_EQ(r.F32(), 8.5f) << c.type;
        // The rest of the payload from this offset must be the flag and three zero bytes, which
        // also proves that nothing follows it.
        EXPECT_EQ(Bytes(b.begin() + static_cast<std::ptrdiff_t>(c.autoAt), b.end()), (Bytes{1, 0, 0, 0})) << c.type;
    }
}

TEST(SettingsFiles, CameraValuesAreSavedFromTheCameraAndProgramItWhenLoaded)
{
    // A simulated camera stands behind a real source channel, so values can be read back from the
    // device and not just from the records.
    brennot::test::CameraSourceRig<SimulatedCameraBackend> rig;
    rig.bus.AddCamera({std::string(kFireflyMvColor), 7});
    SourceChannel* slot = rig.OpenCameraSourceZero();
    ASSERT_NE(slot, nullptr);
    CameraDevice& cam = *slot->Camera();
    ProgramRecords records;
    const SettingsContext ctx{rig.channels, records};
    // Sets all five values at once. Automatic brightness is switched off before a brightness is
    // set by hand.
    auto set = [&cam](int gain, int brightness, int red, int blue, float shutter) {
        cam.SetGain(gain);
        cam.SetAutoBrightness(false);
        cam.SetBrightness(brightness);
        cam.SetWhiteBalance(red, blue);
        cam.SetShutter(shutter);
    };
    // The argument says which file form was loaded, since the same checks run for both.
    auto expectSet = [&cam](const char* what) {
        EXPECT_EQ(cam.GetGain(), 6) << what;
        EXPECT_EQ(cam.GetBrightness(), 12) << what;
        EXPECT_EQ(cam.GetWhiteBalanceRed(), 470) << what;
        EXPECT_EQ(cam.GetWhiteBalanceBlue(), 650) << what;
        // The shutter is compared within 0.01 and not exactly; the other values are integers.
        EXPECT_NEAR(cam.GetShutter(), 8.5f, 0.01f) << what;
    };
    set(6, 12, 470, 650, 8.5f);
    const std::string text = BuildTextSettings(ctx);
    // The leading newline ties the number to the start of its line, so a 16 could not pass for the
    // 6.
    EXPECT_NE(text.find("\n6\t//Gain\n"), std::string::npos);
    EXPECT_NE(text.find("\n470\t//White balance red value\n"), std::string::npos);
    // Both files are built while the camera holds the first set of values. Afterwards the camera
    // is set to other values before each load, so the expected ones can come back only from the
    // file.
    const Bytes binary = BuildBinarySettings(ctx);

    set(1, 3, 500, 500, 2.0f);
    const TextLoadResult t = LoadTextSettings(text, ctx);
    ASSERT_TRUE(t.ok) << t.message;
    expectSet("text");
    set(1, 3, 500, 500, 2.0f);
    const BinaryLoadResult b = LoadBinarySettings(binary, ctx);
    ASSERT_TRUE(b.ok) << b.message;
    expectSet("binary");
}

// Equal bytes after a second save show that what the writer stores is read back. The separate
// comparisons of the elements name the list that differs when something is lost.
TEST(BinarySettingsReader, RoundTripGivesTheSameFileAndElements)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    const Bytes first = BuildBinarySettings(a.ctx());
    Fresh b;
    const BinaryLoadResult r = LoadBinarySettings(first, b.s.ctx());
    ASSERT_TRUE(r.ok) << r.message;
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    EXPECT_EQ(BuildBinarySettings(b.s.ctx()), first);
    EXPECT_EQ(b.s.records.sources[0].events, a.records.sources[0].events);
    EXPECT_EQ(b.s.records.sources[0].sequences, a.records.sources[0].sequences);
    EXPECT_EQ(b.s.records.sources[0].combinations, a.records.sources[0].combinations);
    // Events, sequences, combinations and LED connections belong to source 0, while the fibres
    // below belong to source 1, the photometry source.
    EXPECT_EQ(b.s.records.sources[0].ledConnections, a.records.sources[0].ledConnections);
    EXPECT_EQ(b.s.records.sources[1].fibres, a.records.sources[1].fibres);
    // The stored operand type (a combination of one source) is kept.
    ASSERT_EQ(b.s.records.globalCombinations.size(), 1u);
    EXPECT_EQ(b.s.records.globalCombinations[0].first.type, 3);

    // A black global combination comes back as the darkest red.
    a.records.globalCombinations[0].color = {};
    // The changed record is applied to the program before the file is built from it.
    ApplyProgramElements(a.ctx());
    Fresh c;
    ASSERT_TRUE(LoadBinarySettings(BuildBinarySettings(a.ctx()), c.s.ctx()).ok);
    EXPECT_EQ(c.s.records.globalCombinations[0].color, (RgbValue{1, 0, 0}));
}

TEST(BinarySettingsReader, BinaryToTextToBinaryKeepsTheBytes)
{
    const Bytes first = FixtureBinary();
    std::string text;
    {
        // The first target is destroyed at the end of this block, so the text is all that carries
        // the settings over to the next one.
        Fresh b;
        ASSERT_TRUE(LoadBinarySettings(first, b.s.ctx()).ok);
        text = BuildTextSettings(b.s.ctx());
    }
    Fresh c;
    const TextLoadResult r = LoadTextSettings(text, c.s.ctx());
    ASSERT_TRUE(r.ok) << r.message;
    // Equal bytes after the detour mean that the text form loses nothing the binary form stores.
    EXPECT_EQ(BuildBinarySettings(c.s.ctx()), first);
}

TEST(BinarySettingsReader, CheckOnlyLoadingLeavesTheEngineUntouched)
{
    const Bytes file = FixtureBinary();
    Fresh b;
    // Saving the target before and after the load is the test for an untouched engine: a change in
    // any stored setting would show as a difference.
    const Bytes before = BuildBinarySettings(b.s.ctx());
    BinaryLoadOptions options;
    options.checkOnly = true;
    const BinaryLoadResult r = LoadBinarySettings(file, b.s.ctx(), nullptr, options);
    ASSERT_TRUE(r.ok) << r.message;
    // The counts are filled in also when checking only, so a caller can look at a file before
    // deciding to load it.
    EXPECT_EQ(r.sourcesRead, 2);
    EXPECT_EQ(r.storedSourceCount, 2);
    EXPECT_EQ(r.frameRate, b.s.engine(0).Source().GetCameraFrameRate());
    EXPECT_EQ(BuildBinarySettings(b.s.ctx()), before);
}

TEST(BinarySettingsReader, FrameSizeChecks)
{
    const Bytes good = FixtureBinary();
    // The offset is that of the record's mark; the width is at payload offset 0 and the height at
    // 4, hence the 6 and 10 below.
    const std::size_t size = RecordAt(good, 10039);
    Bytes half = good;
    for (int i = 0; i < 4; ++i) {
        // Writes the number low byte first: 320 is 0x140 and becomes 40 01 00 00.
        half[size + 6 + i] = static_cast<std::uint8_t>(320u >> (8 * i));
        half[size + 10 + i] = static_cast<std::uint8_t>(240u >> (8 * i));
    }
    struct Case {
        const Bytes* bytes;
        FrameSizeCheck check;
        int result;
    };
    // 320 x 240 is half the program's size in both directions. The scaled check accepts it with 0,
    // while the exact check returns 2. The default check also returns 2, so a caller that sets
    // nothing gets the strict behaviour.
    for (const Case& c : {Case{&good, FrameSizeCheck::kExact, 0}, Case{&half, FrameSizeCheck::kExact, 2},
                          Case{&half, FrameSizeCheck::kScaled, 0}, Case{&half, FrameSizeCheck::kDefault, 2}}) {
        Fresh b;
        BinaryLoadOptions options;
        options.frameSize = c.check;
        options.checkOnly = true;
        const BinaryLoadResult r = LoadBinarySettings(*c.bytes, b.s.ctx(), nullptr, options);
        EXPECT_EQ(r.frameSizeResult, c.result);
        // Any result other than 0 must also fail the load as a whole.
        EXPECT_EQ(r.ok, c.result == 0) << r.message;
    }
}

TEST(BinarySettingsReader, TrackingSettingsChecks)
{
    const Bytes good = FixtureBinary();  // motion measure on, LED 2 selected
    struct Case {
        int mode;
        bool motion;
        bool led2;
        int result;
    };
    // The program's options must agree with the file for the tracking type asked about. Body
    // tracking without the motion measure gives 3, LED tracking without LED 2 gives 1, and mode 0
    // passes with both switched off.
    for (const Case& c : {Case{1, true, false, 0}, Case{1, false, false, 3}, Case{2, true, true, 0},
                          Case{2, true, false, 1}, Case{0, false, false, 0}}) {
        Fresh b;
        {
            std::lock_guard<ChannelEngine> lock(b.s.engine(0));
            b.s.engine(0).Tracking().BodySettings().SetMotionMeasure(c.motion);
            // LEDs are counted from zero here, so index 1 is LED 2.
            b.s.engine(0).Tracking().LedSettings().SetLedSelected(1, c.led2);
        }
        EXPECT_EQ(CheckBinaryTrackingSettings(good, b.s.ctx(), *TrackingTypeFromStored(c.mode)), c.result)
            << c.mode << c.motion << c.led2;
    }
    Fresh b;
    SettingsRecordIndex index;
    ASSERT_TRUE(index.Scan(good));
    Bytes noBody = good;
    // The position is that of the payload, and the type is the two bytes before it, so minus 2 is
    // its low byte: 0x2758 becomes 0x2788.
    noBody[index.Find(10072, 0, -1, -1)->position - 2] = 0x88;  // 10072 becomes 10120, unknown: damaged
    EXPECT_EQ(CheckBinaryTrackingSettings(noBody, b.s.ctx(), TrackingType::kBody), 2);

    // Only the older whole-body record (the current one with four more bytes).
    const std::size_t body = RecordAt(good, 10072);
    // The copy stops after the four mark bytes, so the mark is kept and the new type can be added
    // right behind it.
    Bytes older(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(body + 4));
    older.push_back(10088 & 0xFF);
    older.push_back(10088 >> 8);
    // The 40 payload bytes are taken over and four zero bytes follow, so the older record is 44
    // bytes long. The remainder of the file is then added from the end of the current record.
    older.insert(older.end(), good.begin() + static_cast<std::ptrdiff_t>(body + 6),
                 good.begin() + static_cast<std::ptrdiff_t>(body + 6 + 40));
    older.insert(older.end(), 4, 0);
    older.insert(older.end(), good.begin() + static_cast<std::ptrdiff_t>(body + 6 + 40), good.end());
    for (const bool motion : {true, false}) {
        Fresh f;
        {
            std::lock_guard<ChannelEngine> lock(f.s.engine(0));
            f.s.engine(0).Tracking().BodySettings().SetMotionMeasure(motion);
        }
        // The file holds the motion measure switched on, so the check must find it in the older
        // record: 0 when the engine agrees, 3 when it does not.
        EXPECT_EQ(CheckBinaryTrackingSettings(older, f.s.ctx(), TrackingType::kBody), motion ? 0 : 3);
        EXPECT_TRUE(LoadBinarySettings(older, f.s.ctx()).ok);  // read past, not refused
    }
}

// Works on a copy, so the caller's bytes stay as they are and can be used for the next case. The
// position should be a record boundary, or the scan would meet a mark inside a payload.
Bytes Spliced(Bytes bytes, std::size_t at, const Bytes& insert)
{
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), insert.begin(), insert.end());
    return bytes;
}

// Builds a record with a zero payload: mark, then type with the low byte first. Type 10050 is
// 0x2742 and gives 42 27. A payload size of 0 leaves just the head, for callers that add their own
// bytes.
Bytes Record(std::uint16_t type, std::size_t payload)
{
    Bytes r{'H', 'Z', 'N', '_', static_cast<std::uint8_t>(type & 0xFF), static_cast<std::uint8_t>(type >> 8)};
    r.resize(r.size() + payload, 0);
    return r;
}

// Overwrites four bytes in a copy, low byte first. The conversion to unsigned makes the shift well
// defined for negative numbers: -1 becomes FF FF FF FF. The checked access throws when an offset
// lies past the end.
Bytes WithWord(Bytes bytes, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    return bytes;
}

TEST(BinarySettingsReader, TrackerOptionsReachTheTrackers)
{
    Fresh b;
    ASSERT_TRUE(LoadBinarySettings(FixtureBinary(), b.s.ctx()).ok);
    {
        ChannelEngine& e = b.s.engine(0);
        std::lock_guard<ChannelEngine> lock(e);
        // The values are asked of the trackers' own settings and not of the records, so the test
        // also covers the step that applies them.
        EXPECT_TRUE(e.Tracking().LedSettings().IsLedPureColors());
        EXPECT_TRUE(e.Tracking().LedSettings().GetLedFilterDetails());
        EXPECT_TRUE(e.Tracking().MarkerSettings().IsMarkerDefaultColors());
        EXPECT_EQ(e.Tracking().MarkerSettings().GetMarkersDetailFilter(), 5);
        for (int s = 0; s < 2; ++s) {
            EXPECT_FALSE(b.s.engine(s).Tracking().LedSettings().IsLedSingleAnimal()) << s;
            EXPECT_FALSE(b.s.engine(s).Tracking().MarkerSettings().IsMarkerSingleAnimal()) << s;
        }
    }
    // A fresh program saves one animal (its engines register without an
    // engine lock held).
    SettingsSetup fresh(kFixtureRoles);
    // Byte 4 of the payload is the single-animal flag. The engines of the loaded fixture above
    // have it off, so both states are covered.
    EXPECT_EQ(BinarySettingsWriter(fresh.ctx()).Payload(10003, -1, -1, -1)[4], 1);
}

TEST(BinarySettingsReader, QualityAndFileValuesFollowTheirRules)
{
    const Bytes good = FixtureBinary();
    // Offset of the stored quality word itself, past the six bytes of mark and type.
    const std::size_t quality = RecordAt(good, 10095) + kRecordHeadSize;
    // 29 bytes of header and 6 of record head put the version word at 35.
    constexpr std::size_t kVersionAt = 29 + kRecordHeadSize;
    struct Case {
        const char* what;
        std::int32_t version, quality;
        int behaviourQuality, photometryQuality, photometryBitRate;
        float brightness;  // of source 1, saved as 1.25 (the byte 13)
    };
    // One word holds a quality or, in older files, a bit rate. A 6 is taken as a quality and
    // leaves the photometry source at 10 and 8,000,000; 4,000,000 is taken as a rate and gives
    // quality 8 on both. The version decides how the brightness byte 13 is read: tenths in 420
    // give 1.3, whole numbers in 410 give 13 and stop at 5.0, and 400 gives 1.0.
    const Case cases[] = {
        {"a quality", 420, 6, 6, 10, 8'000'000, 1.3f},
        {"an older file's bit rate", 420, 4'000'000, 8, 8, 4'000'000, 1.3f},
        {"values kept whole (13, beyond the range: its end)", 410, 6, 6, 10, 8'000'000, 5.0f},
        {"an unknown version's values", 400, 6, 6, 10, 8'000'000, 1.0f},
    };
    for (const Case& c : cases) {
        // Both changes overwrite bytes without moving any, so the offsets found in the good file
        // hold for the outer call too.
        const Bytes file = WithWord(WithWord(good, quality, c.quality), kVersionAt, c.version);
        Fresh b;
        const BinaryLoadResult r = LoadBinarySettings(file, b.s.ctx());
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        EXPECT_EQ(b.s.engine(0).Recording().GetMpeg4Quality(), c.behaviourQuality) << c.what;
        EXPECT_EQ(b.s.engine(1).Recording().GetMpeg4Quality(), c.photometryQuality) << c.what;
        EXPECT_EQ(b.s.engine(1).Recording().GetRecordingBitRate(), c.photometryBitRate) << c.what;
        EXPECT_FLOAT_EQ(b.s.engine(0).Files().GetFileBrightness(), c.brightness) << c.what;
    }
    // The quality saved is that of the first source with a file loaded.
    SettingsSetup a(kFixtureRoles);
    a.engine(0).Recording().SetMpeg4Quality(3);
    a.engine(1).Recording().SetMpeg4Quality(7);
    // With no file loaded on any source, the value of source 0 is saved.
    EXPECT_EQ(BinarySettingsWriter(a.ctx()).Payload(10095, -1, -1, -1), (Bytes{3, 0, 0, 0}));
    // Once source 1 has an open file its quality of 7 is saved, although source 0 comes first in
    // order.
    a.channels.SetFileEnabled(1, true);
    a.engine(1).Files().SetVideoFileName("session.avi");
    ASSERT_TRUE(
        a.engine(1).Files().OpenVideoFile(std::make_unique<SyntheticFileReader>(SyntheticFileReader::Options{})));
    EXPECT_EQ(BinarySettingsWriter(a.ctx()).Payload(10095, -1, -1, -1), (Bytes{7, 0, 0, 0}));
}

TEST(BinarySettingsReader, PhotometryLedsOfRecordedSessionsAreRemembered)
{
    // Saved with live cameras and the box open, so the file holds the box's three LEDs.
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    a.channels.SetVideoConfiguration(kVideoConfigCameras);
    a.box.SetOpen(true);
    // The values are name, current, maximum and whether the LED is on. The second current, 150, is
    // within its own maximum of 200 but above the 100 allowed on the box that loads it later. The
    // third current is negative.
    const std::array<TriggerBoxInterface::PhotoLed, 3> saved{TriggerBoxInterface::PhotoLed{"Blue", 25.0, 100.0, true},
                                                             {"Violet", 150.0, 200.0, false},
                                                             {"Green", -5.0, 100.0, true}};
    for (int i = 0; i < 3; ++i) a.box.SetPhotoLed(i, saved[static_cast<std::size_t>(i)]);
    const Bytes file = BuildBinarySettings(a.ctx());
    // The cases below would prove nothing if the file held no LED record.
    ASSERT_NE(RecordAt(file, 10106), std::string::npos);
    // The record is the box's table: LED 1's name at +4, its maximum at +48.
    const Bytes violet = BinarySettingsWriter(a.ctx()).Payload(10106, -1, 1, -1);
    ASSERT_EQ(violet.size(), 64u);
    EXPECT_EQ(std::string(violet.begin() + 4, violet.begin() + 10), "Violet");
    double maximum = 0.0;
    // The double is copied out because a position in a byte vector need not be aligned for one.
    std::memcpy(&maximum, violet.data() + 48, sizeof maximum);
    EXPECT_EQ(maximum, 200.0);
    // Without a photometry source (not in photometry mode) there are none.
    {
        SettingsSetup behaviour({kRoleBehavior});
        // Cameras and an open box are set as above, so the missing photometry source is what
        // leaves the record out.
        behaviour.channels.SetVideoConfiguration(kVideoConfigCameras);
        behaviour.box.SetOpen(true);
        EXPECT_EQ(RecordAt(BuildBinarySettings(behaviour.ctx()), 10106), std::string::npos);
    }

    struct Case {
        const char* what;
        int config;
        bool review;
        std::array<double, 3> current;
        std::array<bool, 3> enabled;
    };
    // The box here allows 100 on every LED: 150 and a negative current are
    // not taken. A remembered LED is not driven.
    for (const Case& c :
         {Case{"files, review", kVideoConfigFiles, true, {25.0, 10.0, 10.0}, {true, false, true}},
          Case{"files, new sessions", kVideoConfigFiles, false, {10.0, 10.0, 10.0}, {false, true, false}},
          Case{"cameras, box closed", kVideoConfigCameras, true, {10.0, 10.0, 10.0}, {false, true, false}}}) {
        Fresh b;
        b.s.channels.SetVideoConfiguration(c.config);
        b.s.box.SetOpen(false);
        // The on and off states are the opposite of the saved ones, so taking over a flag or
        // leaving it alone can be told apart for each LED. A current of 10 stands for not taken
        // over.
        for (int i = 0; i < 3; ++i) b.s.box.SetPhotoLed(i, {"", 10.0, 100.0, i == 1});
        BinaryLoadOptions options;
        options.reviewMode = c.review;
        const BinaryLoadResult r = LoadBinarySettings(file, b.s.ctx(), nullptr, options);
        ASSERT_TRUE(r.ok) << c.what << r.message;
        for (int i = 0; i < 3; ++i) {
            // In the review case 25 is taken, while 150 and -5 leave the 10 in place. The on and
            // off states come from the file for all three LEDs, also where the current was
            // refused.
            EXPECT_DOUBLE_EQ(b.s.ctx().PhotoLed(i).current, c.current[i]) << c.what << " LED " << i;
            EXPECT_EQ(b.s.ctx().PhotoLed(i).enabled, c.enabled[i]) << c.what << " LED " << i;
            // Remembering a value must not switch any light, so no drive may reach the box.
            EXPECT_TRUE(b.s.box.LedDrives(i).empty()) << c.what << " LED " << i;
        }
    }
    // Live cameras with the box open: a current below the box's maximum drives the LED.
    {
        Fresh b;
        b.s.channels.SetVideoConfiguration(kVideoConfigCameras);
        b.s.box.SetOpen(true);
        for (int i = 0; i < 3; ++i) b.s.box.SetPhotoLed(i, {"", 10.0, 100.0, false});
        const BinaryLoadResult r = LoadBinarySettings(file, b.s.ctx());
        ASSERT_TRUE(r.ok) << r.message;
        // Exactly one drive with the saved current is expected; a second one would make the list
        // longer and fail the comparison.
        EXPECT_EQ(b.s.box.LedDrives(0), std::vector<double>{25.0});
        // 150 is above the box's maximum and the third current is below zero, so neither LED is
        // driven.
        EXPECT_TRUE(b.s.box.LedDrives(1).empty());
        EXPECT_TRUE(b.s.box.LedDrives(2).empty());
    }
    // A box without photometry LEDs (0 of at most 0) reads its own 0 silently.
    SettingsSetup z(kFixtureRoles);
    FillFixture(z);
    z.channels.SetVideoConfiguration(kVideoConfigCameras);
    z.box.SetOpen(true);
    const Bytes zero = BuildBinarySettings(z.ctx());
    Fresh b;
    b.s.channels.SetVideoConfiguration(kVideoConfigFiles);
    BinaryLoadOptions options;
    options.reviewMode = true;
    const BinaryLoadResult r = LoadBinarySettings(zero, b.s.ctx(), nullptr, options);
    ASSERT_TRUE(r.ok) << r.message;
    // Other notes would be allowed here; the check is just that none mentions a photometry LED.
    for (const std::string& note : r.notes) EXPECT_EQ(note.find("photometry LED"), std::string::npos) << note;
}

TEST(BinarySettingsReader, TheTriggerBoxTakesTheFilesFrameRate)
{
    const Bytes good = FixtureBinary();
    struct Case {
        std::int32_t rate;
        bool open;
        int boxRate;
    };
    // An open box takes 40 from the file. A closed one is left alone, and 5000 is not passed on
    // although the load itself succeeds.
    for (const Case& c : {Case{40, true, 40}, Case{0, true, 0}, Case{40, false, 0}, Case{5000, true, 0}}) {
        Fresh b;
        b.s.box.SetOpen(c.open);
        // The version record starts at 35, and its third word, 8 bytes further on, is the frame
        // rate.
        const BinaryLoadResult r = LoadBinarySettings(WithWord(good, 35 + 8, c.rate), b.s.ctx());
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(b.s.box.FrameRate(), c.boxRate) << c.rate;
        EXPECT_EQ(b.s.box.UnlockedCalls(), 0);
    }
}

TEST(BinarySettingsReader, DamagedFilesAreRefusedAndChangeNothing)
{
    const Bytes good = FixtureBinary();
    // The offsets are found once in the good file. Each case changes a copy of its own, so the
    // kinds of damage do not add up.
    const std::size_t leds = RecordAt(good, 10016);
    const std::size_t freehand = RecordAt(good, 10028);
    const std::size_t arena = RecordAt(good, 10022);
    ASSERT_NE(leds, std::string::npos);
    ASSERT_NE(freehand, std::string::npos);
    Bytes badMark = good;
    badMark[arena] = 'X';
    Bytes badHeader = good;
    badHeader[0] = 'X';
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The offsets follow the format: 29 ends the header, 35 is the version word, arena + 3 lies
    // inside the four mark bytes and arena + 20 inside a payload. The LED count comes after the
    // source word, so it is at head 6 + 4. The freehand point count is at payload offset 32. A
    // count must be checked before it is used as a length, as the value of a billion shows.
    const std::vector<Case> cases{
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 29)},
        {"wrong header", badHeader},
        {"old version", WithWord(good, 35, 20)},
        {"cut inside a record", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(arena + 20))},
        {"cut inside a record head", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(arena + 3))},
        {"missing mark", badMark},
        {"unknown record type", Spliced(good, arena, Record(10050, 8))},
        {"huge LED count", WithWord(good, leds + 6 + 4, 99)},
        {"negative LED count", WithWord(good, leds + 6 + 4, -1)},
        {"huge point count", WithWord(good, freehand + 6 + 32, 1000000000)},
    };
    for (const Case& c : cases) {
        Fresh b;
        // The state is saved before the load, and the same bytes must come out afterwards. A
        // reader that applied records until it met the damage would fail here.
        const Bytes before = BuildBinarySettings(b.s.ctx());
        const BinaryLoadResult r = LoadBinarySettings(c.bytes, b.s.ctx());
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.message.empty()) << c.what;
        EXPECT_EQ(BuildBinarySettings(b.s.ctx()), before) << c.what;
    }
}

TEST(BinarySettingsReader, KnownRecordsAreReadPastAndForeignSourcesPassedOver)
{
    const Bytes good = FixtureBinary();
    // Records are put in at the mark of an existing one, which is a record boundary.
    const std::size_t arena = RecordAt(good, 10022);
    // The 3D calibration record that the in-place writer may append, and a
    // record of a source that does not exist.
    const Bytes calibration = Spliced(good, arena, Record(10070, 32));
    // Payload offset 0 of this record is its source, set to -4. The load must skip the record and
    // still succeed.
    const Bytes stranger = Spliced(good, arena, WithWord(Record(10087, 8), 6, -4));
    // A retired record is read past and stays out of the index.
    const Bytes retired = Spliced(good, arena, WithWord(Record(10040, 52), 6, 0));
    for (const Bytes* bytes : {&calibration, &stranger, &retired}) {
        Fresh b;
        SettingsRecordIndex index;
        const BinaryLoadResult r = LoadBinarySettings(*bytes, b.s.ctx(), &index);
        ASSERT_TRUE(r.ok) << r.message;
        // The inserted record may leave no trace: the next save gives the same bytes as the file
        // without it.
        EXPECT_EQ(BuildBinarySettings(b.s.ctx()), good);
        EXPECT_EQ(index.Find(10040, 0, -1, -1), nullptr);
    }
}

TEST(BinarySettingsReader, OlderDrawingRecordsAreApplied)
{
    const Bytes good = FixtureBinary();
    // The offset of the current record's mark; its payload is 48 bytes long, so the record ends 54
    // bytes further on.
    const std::size_t drawing = RecordAt(good, 10102);
    // The first form: the current record with its last flag as padding.
    Bytes older(good.begin() + static_cast<std::ptrdiff_t>(drawing),
                good.begin() + static_cast<std::ptrdiff_t>(drawing) + 6 + 48);
    // 10097 is 0x2771, so the type bytes become 71 27 and the payload is taken over as it is.
    older[4] = 10097 & 0xFF;
    older[5] = 10097 >> 8;
    older[6 + 8] = 3;   // centre-of-gravity shape
    older[6 + 12] = 9;  // and size
    // The older record goes right behind the current one. It is read later, and its 3 and 9 must
    // replace the values the current record has just set.
    const Bytes file = Spliced(good, drawing + 6 + 48, older);
    Fresh b;
    const BinaryLoadResult r = LoadBinarySettings(file, b.s.ctx());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(b.s.engine(0).Display().GetCentGravShape(), 3);
    EXPECT_EQ(b.s.engine(0).Display().GetCentGravSize(), 9);
}

/// Piece of a payload: bytes [from, to) of the current record, or (from < 0)
/// `to` zero bytes.
struct Piece {
    // A negative start marks a run of zeros, in which case the second number is a length and not
    // an end: {-1, 4} is four zero bytes.
    int from;
    int to;
};

// Joins the pieces in the order given, so fields can be left out, padded or moved. {0, 76}, {80,
// 88}, {92, 108} drops the words at 76 and 88 and makes 100 bytes out of 108.
Bytes Pieces(const Bytes& payload, const std::vector<Piece>& pieces)
{
    Bytes out;
    for (const Piece& p : pieces) {
        if (p.from < 0)
            out.insert(out.end(), static_cast<std::size_t>(p.to), 0);
        else
            out.insert(out.end(), payload.begin() + p.from, payload.begin() + p.to);
    }
    return out;
}

/// The file with the first record of `current` replaced by an older form of
/// type `older` made of pieces of its payload.
Bytes WithOlderForm(const Bytes& file, std::uint16_t current, std::uint16_t older, const std::vector<Piece>& pieces)
{
    // The file must contain a record of the current type, and both types must have a fixed size in
    // the layout table, since the sizes below come from there.
    const std::size_t at = RecordAt(file, current);
    const std::size_t size = static_cast<std::size_t>(FindRecordLayout(current)->fixedSize);
    const Bytes payload(file.begin() + static_cast<std::ptrdiff_t>(at + 6),
                        file.begin() + static_cast<std::ptrdiff_t>(at + 6 + size));
    Bytes record = Record(older, 0);
    const Bytes body = Pieces(payload, pieces);
    // The pieces must add up to the size the layout table gives for the older type. A slip in a
    // list of pieces shows up here with its type and not later as an unreadable file.
    EXPECT_EQ(body.size(), static_cast<std::size_t>(FindRecordLayout(older)->fixedSize)) << older;
    record.insert(record.end(), body.begin(), body.end());
    // The file is put together from what came before the record, the older form and what came
    // after it. Its length may change, so offsets behind this point no longer hold for the result.
    Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), record.begin(), record.end());
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 6 + size), file.end());
    return out;
}

TEST(BinarySettingsReader, OlderFormsOfARecordLoadLikeTheCurrentOne)
{
    const Bytes good = FixtureBinary();
    struct Case {
        std::uint16_t current;
        std::uint16_t older;
        std::vector<Piece> pieces;
    };
    // Each list names what the older form kept. For events, leaving out bytes 112 to 127 removes
    // the two photometry thresholds, and starting the gap at 104 removes the data source as well.
    const std::vector<Case> cases{
        // Tracking events without their photometry thresholds (10105), and
        // without the data source too (10083).
        {10107, 10105, {{0, 112}, {128, 224}}},
        {10107, 10083, {{0, 104}, {128, 224}}},
        // Combinations without operand types.
        {10100, 10084, {{0, 76}, {80, 88}, {92, 108}}},
        {10101, 10035, {{0, 76}, {80, 88}, {92, 108}}},
        // Recording outputs without the coordinates output (10109, 10110),
        // and without the frame number and the Nth-frame tag (10009, led by
        // a word before the source).
        {10111, 10109, {{0, 19}, {24, 28}, {-1, 1}, {28, 43}, {-1, 1}}},
        {10111, 10110, {{0, 19}, {24, 28}, {-1, 1}, {28, 43}, {-1, 1}}},
        {10111, 10009, {{-1, 4}, {0, 4}, {8, 16}, {28, 32}, {16, 19}, {32, 35}, {4, 5}, {25, 26}}},
        // The photometry view's first part.
        {10104, 10099, {{0, 16}}},
        // Drawing without the track points and the colouring by zone.
        {10102, 10055, {{0, 38}, {-1, 1}, {39, 46}, {-1, 2}}},
    };
    for (const Case& c : cases) {
        const Bytes file = WithOlderForm(good, c.current, c.older, c.pieces);
        Fresh b;
        const BinaryLoadResult r = LoadBinarySettings(file, b.s.ctx());
        ASSERT_TRUE(r.ok) << c.older << ": " << r.message;
        EXPECT_TRUE(r.notes.empty()) << c.older << ": " << r.notes.front();
        // Saving writes the current form whatever was loaded. The bytes can match only if the
        // reader fills the fields an older form lacks with the values the fixture holds there.
        Bytes expected = good;
        // An older combination operand that names a source refers to its
        // tracking event: the fixture's combination of one source becomes one.
        if (c.older == 10035) expected = WithWord(good, RecordAt(good, 10101) + 6 + 76, 0);
        EXPECT_EQ(BuildBinarySettings(b.s.ctx()), expected) << c.older;
    }
}

TEST(BinarySettingsReader, OlderEventFormsPlaceTheirPhotometryThreshold)
{
    Bytes good = FixtureBinary();
    const std::size_t event = RecordAt(good, 10107) + 6;
    // Payload offset 80 is the event's target and 84 its zone.
    good = WithWord(WithWord(good, event + 80, 6), event + 84, 1);  // a photometry event on fibre zone 1
    std::uint8_t threshold[8];
    const double value = 2.5;
    std::memcpy(threshold, &value, 8);
    // The older forms keep the threshold in the event's general value field at offset 8, since the
    // two separate threshold fields do not exist in them.
    std::copy(threshold, threshold + 8, good.begin() + static_cast<std::ptrdiff_t>(event + 8));
    struct Case {
        std::uint16_t older;
        int dataSource;
        double raw;
        double dff;
    };
    // Form 10105 still has the data source, so 2.5 goes to the raw threshold for 0 and to the
    // other one for 1. Form 10083 has none and its threshold goes to the second field.
    for (const Case& c : {Case{10105, 0, 2.5, 0.0}, Case{10105, 1, 0.0, 2.5}, Case{10083, 1, 0.0, 2.5}}) {
        // Offset 104 is cut out when the 10083 form is made, so the value set here reaches the
        // reader through 10105 alone.
        const Bytes current = WithWord(good, event + 104, c.dataSource);
        const Bytes file = c.older == 10105 ? WithOlderForm(current, 10107, 10105, {{0, 112}, {128, 224}})
                                            : WithOlderForm(current, 10107, 10083, {{0, 104}, {128, 224}});
        Fresh b;
        const BinaryLoadResult r = LoadBinarySettings(file, b.s.ctx());
        ASSERT_TRUE(r.ok) << r.message;
        const TrackingEventRecord& ev = b.s.records.sources[0].events.at(0);
        EXPECT_EQ(ev.target, 6);
        EXPECT_EQ(ev.zone, 1);
        EXPECT_DOUBLE_EQ(ev.rawThreshold, c.raw) << c.older << " " << c.dataSource;
        EXPECT_DOUBLE_EQ(ev.dffThreshold, c.dff) << c.older << " " << c.dataSource;
        // Where the form has no data source the record keeps 0, although the threshold went to the
        // second field.
        EXPECT_EQ(ev.dataSource, c.older == 10105 ? c.dataSource : 0);
    }
}

TEST(BinarySettingsReader, ListsLongerThanTheTrackersKeepApplyTheirFirstEntries)
{
    const Bytes good = FixtureBinary();
    struct Case {
        std::uint16_t type;
        int count;
        std::vector<int> arrays;  // element width of each array after the count
    };
    // The widths are bytes per entry in each array. Type 10016 has 3 entries and widths that add
    // up to 16, so its payload is 8 + 48 = 56 bytes.
    for (const Case& c : {Case{10016, 3, {3, 3, 3, 3, 3, 1}}, Case{10018, 12, {3, 3, 3, 3, 3, 1, 1}},
                          Case{10093, 12, {4, 4}}, Case{10043, 12, {1}}}) {
        // The same list with two more entries of 0x77 bytes in every array.
        const std::size_t at = RecordAt(good, c.type);
        // The 8 stands for the source and count words in front of the arrays.
        std::size_t size = 8;
        for (int w : c.arrays) size += static_cast<std::size_t>(w * c.count);
        Bytes record(good.begin() + static_cast<std::ptrdiff_t>(at),
                     good.begin() + static_cast<std::ptrdiff_t>(at + 14));
        // The count is behind the six head bytes and the source word, so it is at offset 10 of the
        // record.
        record = WithWord(record, 10, c.count + 2);
        std::size_t from = at + 14;
        for (int w : c.arrays) {
            // Each array gets its own two extra entries, so every later array starts further back.
            // A reader that stepped by its own count and not by the stored one would take 0x77
            // bytes for real entries.
            record.insert(record.end(), good.begin() + static_cast<std::ptrdiff_t>(from),
                          good.begin() + static_cast<std::ptrdiff_t>(from + w * c.count));
            record.insert(record.end(), static_cast<std::size_t>(2 * w), 0x77);
            from += static_cast<std::size_t>(w * c.count);
        }
        Bytes file(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at));
        file.insert(file.end(), record.begin(), record.end());
        file.insert(file.end(), good.begin() + static_cast<std::ptrdiff_t>(at + 6 + size), good.end());
        Fresh b;
        const BinaryLoadResult r = LoadBinarySettings(file, b.s.ctx());
        ASSERT_TRUE(r.ok) << c.type << ": " << r.message;
        // None of the 0x77 bytes may show up in the next save, and the entries before them must be
        // complete.
        EXPECT_EQ(BuildBinarySettings(b.s.ctx()), good) << c.type;
    }
}

TEST(BinarySettingsReader, OlderMarkerRecordSetsEveryMarkersSize)
{
    const Bytes good = FixtureBinary();
    // The older record is put behind this one, so that its common sizes are read last and replace
    // the sizes of the single markers.
    const std::size_t sizes = RecordAt(good, 10093);  // after the per-marker sizes
    // Marker count, source, default colours, filter level, minimum and maximum size.
    Bytes older = Record(10074, 24);
    older = WithWord(older, 6, 12);
    older = WithWord(older, 6 + 4, 0);
    older[6 + 8] = 1;
    older = WithWord(older, 6 + 12, 2);
    older = WithWord(older, 6 + 16, 9);
    older = WithWord(older, 6 + 20, 500);
    // The current record ends after its head, the source and count words and two arrays with 4
    // bytes per marker, which gives 6 + 8 + 8 x kMarkerCount.
    const Bytes file = Spliced(good, sizes + 6 + 8 + 8 * kMarkerCount, older);
    Fresh b;
    const BinaryLoadResult r = LoadBinarySettings(file, b.s.ctx());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(b.s.engine(0).Tracking().MarkerSettings().IsMarkerDefaultColors());
    EXPECT_EQ(b.s.engine(0).Tracking().MarkerSettings().GetMarkersDetailFilter(), 2);
    for (int i = 0; i < kMarkerCount; ++i) {
        // The older form stores one pair of sizes for all markers, so 9 and 500 must be found on
        // each of them.
        EXPECT_EQ(b.s.engine(0).Tracking().MarkerSettings().GetMarkerMinObjectSize(i), 9) << i;
        EXPECT_EQ(b.s.engine(0).Tracking().MarkerSettings().GetMarkerMaxObjectSize(i), 500) << i;
    }
}

TEST(BinarySettingsIndex, InPlaceChangeRewritesOnlyItsPayload)
{
    brennot::test::TempDir dir("brennot-binsettings");
    const auto path = dir / "overlay.bnst";
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    SettingsRecordIndex index;
    std::string error;
    // Writing the file also fills the index, which the updates below use to find their record.
    ASSERT_TRUE(WriteBinarySettingsFile(path, a.ctx(), index, &error)) << error;
    const Bytes before = ReadBytes(path);

    {
        std::lock_guard<ChannelEngine> lock(a.engine(0));
        a.engine(0).Tracking().BodySettings().SetBodyThreshold(99);
    }
    ASSERT_TRUE(UpdateBinarySettingsRecord(path, a.ctx(), index, 10072, 0, -1, -1, &error)) << error;
    const Bytes after = ReadBytes(path);
    ASSERT_EQ(after.size(), before.size());
    const SettingsRecordIndexEntry* body = index.Find(10072, 0, -1, -1);
    ASSERT_NE(body, nullptr);
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Bytes inside the changed payload are passed over; every other byte must be as it was,
        // heads and neighbouring records included.
        if (i < body->position || i >= body->position + body->size) {
            ASSERT_EQ(after[i], before[i]) << i;
        }
    }
    // The rewritten file must equal a full save of the same state, so an update leaves nothing
    // behind that a later full save would change.
    EXPECT_EQ(after, BuildBinarySettings(a.ctx()));

    // A record the file lacks is appended, then rewritten in place.
    a.records.sources[0].events.push_back(SpeedEvent(0, 2));
    // The new event is added to the records, so it has to be applied to the engines before the
    // update takes its values.
    ApplyElementsToEngines(a.ctx());
    ASSERT_TRUE(UpdateBinarySettingsRecord(path, a.ctx(), index, 10107, 0, 2, -1, &error)) << error;
    const std::size_t grown = ReadBytes(path).size();
    // The file grows by one whole record, 6 bytes of head and 224 of payload.
    EXPECT_EQ(grown, before.size() + 6 + 224);
    a.engine(0).Events().Params().SetEventTimeThreshold(2, 77);
    ASSERT_TRUE(UpdateBinarySettingsRecord(path, a.ctx(), index, 10107, 0, 2, -1, &error)) << error;
    // The size stays the same on the second update, so the index must have learned where the
    // appended record is.
    EXPECT_EQ(ReadBytes(path).size(), grown);
    Fresh b;
    ASSERT_TRUE(LoadBinarySettingsFile(path, b.s.ctx()).ok);
    // The third event is read although its record is at the end of the file and not next to the
    // other two.
    ASSERT_EQ(b.s.records.sources[0].events.size(), 3u);
    EXPECT_EQ(b.s.records.sources[0].events[2].timeThreshold, 77);
    EXPECT_EQ(b.s.engine(0).Tracking().BodySettings().GetBodyThreshold(), 99);
}

TEST(BinarySettingsIndex, AChangeIsNeverWrittenIntoAnotherFile)
{
    brennot::test::TempDir dir("brennot-binsettings");
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    SettingsRecordIndex index;
    ASSERT_TRUE(WriteBinarySettingsFile(dir / "one.bnst", a.ctx(), index));
    SettingsRecordIndex other;
    ASSERT_TRUE(WriteBinarySettingsFile(dir / "two.bnst", a.ctx(), other));
    // One added byte is enough: the index made for this file no longer describes it.
    std::ofstream(dir / "two.bnst", std::ios::binary | std::ios::app) << "x";  // changed by someone else
    const Bytes two = ReadBytes(dir / "two.bnst");
    std::string error;
    // The first call uses the index of the other file, the second the right index with a file that
    // has changed since. Both must fail and leave the bytes alone.
    EXPECT_FALSE(UpdateBinarySettingsRecord(dir / "two.bnst", a.ctx(), index, 10072, 0, -1, -1, &error));
    EXPECT_FALSE(UpdateBinarySettingsRecord(dir / "two.bnst", a.ctx(), other, 10072, 0, -1, -1, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(dir / "two.bnst"), two);

    // A freehand shape whose point count changed is saved in full.
    {
        std::lock_guard<ChannelEngine> lock(a.engine(0));
        // The cast relies on the fixture having a freehand shape as the first shape of zone 1.
        auto* f = static_cast<HZN_FreehandShape*>(a.engine(0).Arena().Access()->Zone(1)->shapes[0].get());
        f->AddPoint(420.0f, 395.0f);
        f->NormalizePoints();
    }
    // One more point makes the payload longer, so it cannot go into the old place. The file must
    // then equal a full save.
    ASSERT_TRUE(UpdateBinarySettingsRecord(dir / "one.bnst", a.ctx(), index, 10028, 0, 1, 0, &error)) << error;
    EXPECT_EQ(ReadBytes(dir / "one.bnst"), BuildBinarySettings(a.ctx()));
}

TEST(BinarySettingsIndex, OlderRecordsOfAnOlderFileAreRewrittenInPlace)
{
    brennot::test::TempDir dir("brennot-binsettings");
    const Bytes good = FixtureBinary();
    struct Case {
        const char* what;
        Bytes file;
        std::uint16_t older;
        int source;
        std::function<void(ChannelEngine&)> change;
        std::function<int(ChannelEngine&)> value;
    };
    auto timecode = [](ChannelEngine& e) { e.Display().SetTimecodeLocation(3); };
    auto timecodeOf = [](ChannelEngine& e) { return e.Display().GetTimecodeLocation(); };
    // Each case holds a file with one record in an older form, the source it belongs to, a change
    // to one setting and a way to read that setting back. Source -1 marks a record that belongs to
    // the whole program.
    const std::vector<Case> cases{
        {"10109", WithOlderForm(good, 10111, 10109, {{0, 19}, {24, 28}, {-1, 1}, {28, 43}, {-1, 1}}), 10109, 0,
         timecode, timecodeOf},
        {"10009",
         WithOlderForm(good, 10111, 10009, {{-1, 4}, {0, 4}, {8, 16}, {28, 32}, {16, 19}, {32, 35}, {4, 5}, {25, 26}}),
         10009, 0, timecode, timecodeOf},
        {"10099", WithOlderForm(good, 10104, 10099, {{0, 16}}), 10099, 1,
         [](ChannelEngine&) { VisualizPhotoSettings(1).displayKind = 0; },
         [](ChannelEngine&) { return VisualizPhotoSettings(1).displayKind; }},
        {"10001", WithOlderForm(good, 10095, 10001, {{-1, 8}, {0, 4}}), 10001, -1,
         [](ChannelEngine& e) { e.Recording().SetMpeg4Quality(3); },
         [](ChannelEngine& e) { return e.Recording().GetMpeg4Quality(); }},
    };
    for (const Case& c : cases) {
        const auto path = dir / (std::string(c.what) + ".bnst");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
        Fresh b;
        SettingsRecordIndex index;
        ASSERT_TRUE(LoadBinarySettingsFile(path, b.s.ctx(), &index).ok) << c.what;
        // A record of the whole program has no engine of its own, so engine 0 is used to change
        // and read its value.
        ChannelEngine& e = b.s.engine(c.source < 0 ? 0 : c.source);
        const int before = c.value(e);
        {
            std::lock_guard<ChannelEngine> lock(e);
            c.change(e);
        }
        const int changed = c.value(e);
        // Without a real change the comparison after loading would pass even if nothing had been
        // written.
        ASSERT_NE(changed, before) << c.what;
        std::string error;
        if (c.older == 10001)
            ASSERT_TRUE(UpdateMpegQualityRecord(path, b.s.ctx(), index, &error)) << error;
        else
            ASSERT_TRUE(UpdateBinarySettingsRecord(path, b.s.ctx(), index, c.older, c.source, -1, -1, &error)) << error;
        // The same size shows that the older record was overwritten in its place and that no
        // current form was appended.
        EXPECT_EQ(ReadBytes(path).size(), c.file.size()) << c.what;
        // The photometry view's settings are shared and do not belong to an engine. Without the
        // reset the changed value could still be in memory and hide a file that lacks it.
        ResetSharedDrawingSettings();
        Fresh d;
        ASSERT_TRUE(LoadBinarySettingsFile(path, d.s.ctx()).ok) << c.what;
        EXPECT_EQ(c.value(d.s.engine(c.source < 0 ? 0 : c.source)), changed) << c.what;
    }
}

TEST(BinarySettingsIndex, PhotometryEventsTakeTheirZoneBackFromTheOverlayFile)
{
    brennot::test::TempDir dir("brennot-binsettings");
    const auto path = dir / "overlay.bnst";
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    ChannelEngine& e = a.engine(0);
    {
        std::lock_guard<ChannelEngine> guard(e);
        // Target 6 makes this a photometry event. Event 0 keeps its target and serves as the
        // counter-example.
        e.Events().GetEvent(1)->target = 6;
        e.Events().GetEvent(1)->zoneIndex = 1;
    }
    SettingsRecordIndex index;
    ASSERT_TRUE(WriteBinarySettingsFile(path, a.ctx(), index));
    {
        std::lock_guard<ChannelEngine> guard(e);
        // The zone is set to 0 in the engine after the file was written with 1, so a 1 found later
        // must come from the file.
        e.Events().GetEvent(1)->zoneIndex = 0;
        e.Events().GetEvent(0)->zoneIndex = 0;
    }
    // The result is the number of events that took a zone from the file, here event 1 alone.
    EXPECT_EQ(LoadOverlayEventValues(path, a.ctx(), index, 0), 1);
    EXPECT_EQ(e.Events().Params().GetEventZone(1), 1);
    EXPECT_EQ(e.Events().Params().GetEventZone(0), 0);  // not a photometry event

    // An older event record in the file comes first.
    Bytes file = ReadBytes(path);
    const SettingsRecordIndexEntry* current = index.Find(10107, 0, 1, -1);
    ASSERT_NE(current, nullptr);
    Bytes older = Record(10105, 0);
    // The older form is 208 bytes long, so as many bytes are taken from the current payload. The
    // zone at offset 84 lies in the part where both forms agree.
    older.insert(older.end(), file.begin() + static_cast<std::ptrdiff_t>(current->position),
                 file.begin() + static_cast<std::ptrdiff_t>(current->position + 208));
    // The appended record gets zone 2 while the current one still says 1, so the result shows
    // which of them is used.
    older = WithWord(older, 6 + 84, 2);
    file.insert(file.end(), older.begin(), older.end());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    EXPECT_EQ(LoadOverlayEventValues(path, a.ctx(), index, 0), 0);  // the index no longer describes the file
    // Scanning alone finds the records; binding to the path is what lets the index count as
    // describing this file again.
    ASSERT_TRUE(index.Scan(file));
    index.BindToFile(path);
    EXPECT_EQ(LoadOverlayEventValues(path, a.ctx(), index, 0), 1);
    EXPECT_EQ(e.Events().Params().GetEventZone(1), 2);
}

TEST(BinarySettingsIndex, ASettingIsWrittenOnlyWhenTheExperimentListAllows)
{
    brennot::test::TempDir dir("brennot-binsettings");
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    struct Case {
        const char* what;
        bool current;
        bool blocked;
        bool wholeText;
        bool otherIndex;  // the index describes another file
        RecordSaveResult result;
    };
    // The flags are checked against the result: no current experiment or a blocked one writes
    // nothing, a matching index allows the in-place change, and an index of another file leads to
    // a full save. The older database also gets a full save, but as text.
    for (const Case& c : {Case{"no experiment", false, false, false, false, RecordSaveResult::kNotWritten},
                          Case{"loading or switching", true, true, false, false, RecordSaveResult::kNotWritten},
                          Case{"in place", true, false, false, false, RecordSaveResult::kUpdated},
                          Case{"index of another file", true, false, false, true, RecordSaveResult::kSavedWhole},
                          Case{"older database", true, false, true, false, RecordSaveResult::kSavedWhole}}) {
        const auto path = dir / (std::string(c.what) + ".bnst");
        SettingsRecordIndex index;
        ASSERT_TRUE(WriteBinarySettingsFile(path, a.ctx(), index));
        if (c.otherIndex) {
            // Writing a second file with the same index makes it describe that one, so it no
            // longer fits the path under test.
            ASSERT_TRUE(WriteBinarySettingsFile(dir / "other.bnst", a.ctx(), index));
        }
        // The file is read-only from here on. A permitted save must still get through, and the
        // mark must be there again afterwards.
        ASSERT_TRUE(platform::markReadOnly(path));
        const Bytes before = ReadBytes(path);
        {
            std::lock_guard<ChannelEngine> lock(a.engine(0));
            a.engine(0).Tracking().BodySettings().SetBodyThreshold(c.current ? 51 : 52);
        }
        OverlaySettingsTarget target{c.current, c.blocked, c.wholeText, path};
        std::string error;
        EXPECT_EQ(SaveSettingsRecord(target, a.ctx(), index, 10072, 0, -1, -1, &error), c.result) << c.what << error;
        const Bytes after = ReadBytes(path);
        if (c.result == RecordSaveResult::kNotWritten) {
            EXPECT_EQ(after, before) << c.what;
        } else if (!c.wholeText) {
            // The in-place change and the full binary save must end in the same bytes, and in both
            // cases the index must describe this path, also when it belonged to another file
            // before.
            EXPECT_EQ(after, BuildBinarySettings(a.ctx())) << c.what;
            EXPECT_TRUE(index.Describes(path)) << c.what;
        } else {
            const std::string text = BuildTextSettings(a.ctx());
            EXPECT_EQ(after, Bytes(text.begin(), text.end())) << c.what;
        }
        EXPECT_TRUE(platform::isReadOnly(path)) << c.what;
        {
            std::lock_guard<ChannelEngine> lock(a.engine(0));
            // Sets a fixed threshold again, so each following case starts from the same value and
            // its change is a real one.
            a.engine(0).Tracking().BodySettings().SetBodyThreshold(37);
        }
    }
}

TEST(BinarySettingsWriter, FailedSaveKeepsTheOldFileAndIndex)
{
    brennot::test::TempDir dir("brennot-binsettings");
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    SettingsRecordIndex index;
    std::string error;
    // The folder does not exist, so the file cannot be created. The call must report that and
    // leave the index without entries, or a later update would trust positions in a file that was
    // not written.
    EXPECT_FALSE(WriteBinarySettingsFile(dir / "missing" / "a.bnst", a.ctx(), index, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(index.size(), 0u);
}

}  // namespace
}  // namespace brennot::settings::test
