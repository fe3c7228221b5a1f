/*
 * Exercises the text form of the settings: set-ups are written out as text, the text is edited or
 * cut, and it is loaded into other set-ups. A typical test fills one SettingsSetup, takes its text
 * from BuildTextSettings, alters it through Replace and hands it to LoadTextSettings with a Fresh
 * set-up. The outcome is judged from the engine, from the records kept beside it, or by writing
 * the loaded set-up again and comparing the two texts. Drawing settings can outlive a set-up, so
 * several tests call ResetSharedDrawingSettings between writing and loading. Engine and program
 * event state is mostly touched under its own lock, held in short scopes that end before a load or
 * save runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>

#include "engine/channel/events/GlobalEventOps.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "engine/tracking/CMrkConnect.h"
#include "platform/CLocale.h"
#include "settings/BinarySettingsReader.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsFixture.h"
#include "settings/SettingsTextReader.h"
#include "settings/TextSettingsLoader.h"
#include "settings/TextSettingsWriter.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

namespace brennot::settings::test {
namespace {

// Source 0 is the behaviour source and source 1 the photometry source. The tests rely on this
// order: events, sequences and connections are looked up on source 0, fibres on source 1.
const std::vector<int> kFixtureRoles{kRoleBehavior, kRolePhotometry};

// Opens in binary mode so that line ends reach the comparison unchanged. A file that cannot be
// opened gives an empty string, so it shows up as a text mismatch and not as an error of its own.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds and fills a set-up of its own on every call, so the caller gets the text without any
// engine that still holds the fixture's values.
std::string FixtureText()
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    return BuildTextSettings(a.ctx());
}

/// A fresh set-up of the fixture's sources, with the real-time output present.
struct Fresh {
    // The peer is the same one the fixture's file names, so loading that file leaves no pending
    // change of the real-time output. Tests that want such a change set another peer first.
    Fresh() : s(kFixtureRoles)
    {
        s.records.sender.exists = true;
        s.records.sender.peer = "rtbox";
    }
    SettingsSetup s;
};

// Changes the first match and no later one; with a section that occurs for several sources, that
// is the earliest in the file. A search text that is not found fails the test but returns the text
// unchanged, so a fixture whose wording has moved on cannot quietly turn an edited case into an
// unedited one.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(TextSettingsWriter, FixtureSetUpIsWrittenByteExact)
{
    const std::string text = FixtureText();
    const auto golden = std::filesystem::path(BRENNOT_TEST_DATA_DIR) / "settings" / "fixture_setup.bnst";
    // With this variable set the reference file is rewritten from the current output and then
    // compared with itself, so such a run passes whatever the writer produced. The new file has to
    // be looked over before it is kept.
    if (std::getenv("BRENNOT_WRITE_GOLDEN")) {
        std::filesystem::create_directories(golden.parent_path());
        // The stream is a temporary, closed and flushed at the end of this statement; the
        // comparison below therefore reads the complete file.
        std::ofstream(golden, std::ios::binary) << text;
    }
    EXPECT_EQ(text, ReadFile(golden));
}

TEST(TextSettingsWriter, NumbersAreWrittenInTheCLocale)
{
    // The locale has to be in force before the fixture is built and written. The check looks for a
    // comma anywhere in the text, so it also depends on the fixture's names and the line comments
    // having none.
    brennot::test::CommaLocale comma;
    EXPECT_EQ(FixtureText().find(','), std::string::npos);
}

TEST(TextSettingsWriter, SavesThroughReplacementAndReportsFailure)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    brennot::test::TempDir dir("brennot-textsettings");
    const auto path = dir / "a.bnst";
    std::string error;
    ASSERT_TRUE(WriteTextSettingsFile(path, a.ctx(), &error)) << error;
    EXPECT_EQ(ReadFile(path), BuildTextSettings(a.ctx()));
    // The directory "missing" was never made, so the target cannot be created. The failure must
    // come back as false with a text in error, not as an exception.
    EXPECT_FALSE(WriteTextSettingsFile(dir / "missing" / "a.bnst", a.ctx(), &error));
    EXPECT_FALSE(error.empty());
}

TEST(TextSettingsReader, RoundTripIntoAFreshEngineGivesTheSameFile)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    const std::string first = BuildTextSettings(a.ctx());
    // Without this the drawing settings left by the first set-up could still be in place, and the
    // second text could match although the load had not set them.
    ResetSharedDrawingSettings();

    Fresh b;
    const TextLoadResult r = LoadTextSettings(first, b.s.ctx());
    ASSERT_TRUE(r.ok) << r.message;
    // The streamed part of a gtest check is evaluated on failure alone, so front() is not called
    // on an empty list here.
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    // Writing the loaded set-up again covers each value that has a line in the file. The checks
    // after it look at the records directly, where a value could be lost without changing the
    // text.
    EXPECT_EQ(BuildTextSettings(b.s.ctx()), first);

    // The elements kept beside the engine come back field by field: LED and
    // marker connections of events on their own lines, fibres with their
    // time constants, the real-time output peer only as a pending change.
    EXPECT_EQ(b.s.records.sources[0].events, a.records.sources[0].events);
    EXPECT_EQ(b.s.records.sources[0].sequences, a.records.sources[0].sequences);
    EXPECT_EQ(b.s.records.sources[0].combinations, a.records.sources[0].combinations);
    EXPECT_EQ(b.s.records.sources[1].fibres, a.records.sources[1].fibres);
    EXPECT_EQ(b.s.records.globalCombinations, a.records.globalCombinations);
    std::lock_guard<ChannelEngine> hold0(b.s.engine(0));
    std::lock_guard<ChannelEngine> hold1(b.s.engine(1));
    ASSERT_NE(b.s.engine(0).Arena().Access().Get(), nullptr);
    EXPECT_EQ(b.s.engine(0).Arena().Access()->ZoneCount(), 3);
    EXPECT_EQ(b.s.engine(1).Arena().Access()->Zone(1)->shortName, "F2");
}

TEST(TextSettingsReader, TrackerOptionsReachTheTrackersAndAreSavedFromThem)
{
    // A fresh program tracks one animal, and says so.
    {
        SettingsSetup fresh(kFixtureRoles);
        // The newline in front ties the value to the start of its line, so an 11 or a 21 would not
        // count as a match.
        EXPECT_NE(BuildTextSettings(fresh.ctx()).find("\n1\t//Single or multiple animals\n"), std::string::npos);
    }
    const std::string text = FixtureText();
    ResetSharedDrawingSettings();
    Fresh b;
    ASSERT_TRUE(LoadTextSettings(text, b.s.ctx()).ok);
    ChannelEngine& e = b.s.engine(0);
    std::lock_guard<ChannelEngine> lock(e);
    EXPECT_TRUE(e.Tracking().LedSettings().IsLedPureColors());
    EXPECT_TRUE(e.Tracking().LedSettings().GetLedFilterDetails());
    EXPECT_TRUE(e.Tracking().MarkerSettings().IsMarkerDefaultColors());
    EXPECT_EQ(e.Tracking().MarkerSettings().GetMarkersDetailFilter(), 5);
    // The fixture turns the single-animal choice off for both sources, the opposite of the fresh
    // program above, so a default left in place would be noticed on either tracker.
    for (int s = 0; s < 2; ++s) {
        EXPECT_FALSE(b.s.engine(s).Tracking().LedSettings().IsLedSingleAnimal()) << s;
        EXPECT_FALSE(b.s.engine(s).Tracking().MarkerSettings().IsMarkerSingleAnimal()) << s;
    }
    // The trackers work on the loaded selection: LED 2 and marker 5.
    EXPECT_EQ(e.Tracking().LedSettings().GetSelectedLedCount(), 1);
    EXPECT_EQ(e.Tracking().MarkerSettings().GetSelectedMarkerCount(), 1);
}

TEST(TextSettingsFile, OlderThreeDSectionsAndTheSessionList)
{
    // The writer's cases of the older 3D sections, with the rig only.
    SettingsSetup a(kFixtureRoles);
    // Writes one section for source 0 with a writer of its own, so the returned text holds that
    // section and nothing of the rest of the file. A section the writer has nothing to write for
    // gives an empty string.
    auto section = [&a](int id) {
        TextSettingsWriter w(a.ctx());
        w.WriteSettingsSection(id, 0);
        return w.Text();
    };
    // Until a rig exists the calibration section is left out altogether, without even its heading
    // line.
    EXPECT_EQ(section(1070), "");
    a.records.threeD.rigExists = true;
    a.records.threeD.rig.boardWidth = 8;
    a.records.threeD.connectPoints = true;
    // The file counts one more than the record in each board direction: a width of 8 is written as
    // 9. Reading goes the other way, so the 10 and 7 in the text further down become 9 and 6.
    EXPECT_NE(section(1070).find("HZN_1070\t//3D calib settings\n9\t//Board width\n"), std::string::npos);
    EXPECT_NE(section(1047).find("\n1\t//Connect 3D points\n"), std::string::npos);

    // The older calibration section and a session list, read.
    const std::string text = FixtureText() +
                             "HZN_1042\t//3D calib settings\n10\t//w\n7\t//h\n2.5\t//s\n30\t//n\n3\t//d\n6\t//r\n"
                             "1\t//q\n1\t//v\n1\t//a\n1\t//c\n"
                             "HZN_5000\t//Sessions\n2\t//n\n4\t//\n7\t//\n";
    Fresh b;
    b.s.records.threeD.rigExists = true;
    std::vector<int> cleared;
    // The session list reaches the program through this callback. Its first line, 2, is the number
    // of entries and is not passed on, so 4 and 7 arrive.
    b.s.records.clearSessionFlags = [&cleared](const std::vector<int>& numbers) { cleared = numbers; };
    const TextLoadResult r = LoadTextSettings(text, b.s.ctx());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    const CameraRigRecord& rig = b.s.records.threeD.rig;
    EXPECT_EQ(rig.boardWidth, 9);
    EXPECT_EQ(rig.boardHeight, 6);
    EXPECT_FLOAT_EQ(rig.squareSize, 2.5f);
    EXPECT_EQ(rig.calibFrameCount, 30);
    EXPECT_EQ(rig.cameraSnapshotDelay, 3);
    EXPECT_EQ(rig.referenceSnapshotDelay, 6);
    EXPECT_TRUE(rig.measureSnapshotQuality);
    EXPECT_TRUE(rig.verticalReference);
    EXPECT_FALSE(b.s.records.threeD.useAdvancedCalibration);  // the rig is not pairwise calibrated
    EXPECT_TRUE(b.s.records.threeD.connectPoints);
    EXPECT_EQ(cleared, (std::vector<int>{4, 7}));
}

TEST(TextSettingsReader, EventsSequencesCombinationsAndConnectionsLandInTheEngine)
{
    Fresh b;
    ASSERT_TRUE(LoadTextSettings(FixtureText(), b.s.ctx()).ok);
    ChannelEngine& e = b.s.engine(0);
    std::lock_guard<ChannelEngine> lock(e);
    ASSERT_EQ(e.Events().GetEventCount(), 2);
    EXPECT_EQ(e.Events().Params().GetEventName(0), "Fast");
    EXPECT_EQ(e.Events().Params().GetEventShortName(1), "EV1.2");
    EXPECT_EQ(e.Events().Params().GetEventTarget(0), kTargetSpeed);
    EXPECT_EQ(e.Events().Params().GetEventTarget(1), kTargetHeadDirection);
    EXPECT_EQ(e.Events().Params().GetEventCondition(0), kConditionAbsent);
    EXPECT_EQ(e.Events().Params().GetEventTimeThreshold(0), 15);
    // The head field comes back as its stored number. Both fixture events carry the same field
    // values, so what tells them apart is their name, short name, target and the values that go
    // with the target.
    EXPECT_EQ(e.Events().Params().GetEventField(0, EngineEvents::EventField::kMarkerHeadNose), 6);
    EXPECT_FLOAT_EQ(e.Events().Params().GetEventLedHeadCorrection(0), 12.5f);
    EXPECT_EQ(e.Events().Params().GetEventColor(0), PackEventColor(200, 10, 30));
    ASSERT_EQ(e.Events().GetZoneSeqCount(), 1);
    EXPECT_EQ(e.Events().GetZoneSeq(0)->name, "Corner to nest");
    // A sequence refers to its zones by their index in the arena, so the order of the zones in the
    // file has to survive the load as well.
    EXPECT_EQ(e.Events().GetZoneSeq(0)->zones, (std::vector<std::int32_t>{0, 1}));
    // The combination's operands are linked to this source's events, so it evaluates.
    ASSERT_EQ(e.Events().Combinations().GetCombEventCount(), 1);
    const HZN_EventComb& c = *e.Events().Combinations().GetCombEvent(0);
    EXPECT_EQ(c.kind, kEventKindSourceCombination);
    EXPECT_EQ(c.operation, kCombOr);
    // Compares addresses, not contents: an operand that pointed to an equal copy of the event
    // would fail here, and would not follow the live event's state.
    EXPECT_EQ(c.operand1, e.Events().GetEvent(0).Get());
    EXPECT_EQ(c.operand2, e.Events().GetEvent(1).Get());
    ASSERT_EQ(e.Tracking().LedConnections()->GetCount(), 1);
    EXPECT_EQ(e.Tracking().LedConnections()->GetName(0), "Head");
    EXPECT_EQ(e.Tracking().LedConnections()->GetSecondMarker(0), 1);
    ASSERT_EQ(e.Tracking().MarkerConnections()->GetCount(), 1);
    EXPECT_EQ(e.Tracking().MarkerConnections()->GetFirstMarker(0), 2);
}

const std::string kInputEventSection = "HZN_1086\tInput event\n0\t//i\nLever\t//n\n0 0 255\t//c\n1\t//a\n2\t//l\n";

TEST(TextSettingsReader, GlobalCombinationsAndInputEventsLandInTheProgramLists)
{
    SettingsSetup a(kFixtureRoles);
    a.box.SetOpen(true);
    FillProgram(a);
    // The line is set in the record before ApplyElementsToEngines hands the elements on, and the
    // text is built after that. Changing the record later would leave the engine with the old
    // line.
    a.records.globalCombinations.front().outputLine = 3;
    a.records.globalCombinations.front().signalType = kSignalLevel;
    FillBehaviourSource(a, 0);
    FillPhotometrySource(a, 1);
    ApplyElementsToEngines(a.ctx());
    // Input events come in files of older versions only.
    const std::string text = Replace(BuildTextSettings(a.ctx()), "HZN_1030\t", kInputEventSection + "HZN_1030\t");

    Fresh b;
    b.s.box.SetOpen(true);
    // What the program held before is replaced, and its output line freed.
    {
        // The scope gives the program's event lock back before the output is assigned and the file
        // loaded, so neither call runs inside a lock held by the test.
        std::lock_guard<platform::RecursiveLock> lock(b.s.context.events.Lock());
        b.s.context.events.AddGlobalComboEvent();
    }
    ASSERT_TRUE(SetGlobalComboOutput(b.s.context, 0, 7));
    ASSERT_TRUE(LoadTextSettings(text, b.s.ctx()).ok);

    const HZN_EventComb* sourceCombination = nullptr;
    {
        // The engine's lock is released before the program's event lock is taken below, so the two
        // are not held together. The pointer kept from here is used for an address comparison and
        // is not followed.
        std::lock_guard<ChannelEngine> guard(b.s.engine(0));
        sourceCombination = b.s.engine(0).Events().Combinations().GetCombEvent(0).Get();
    }
    ProgramEvents& program = b.s.context.events;
    std::lock_guard<platform::RecursiveLock> lock(program.Lock());
    ASSERT_EQ(program.GlobalComboCount(), 1);
    const HZN_EventComb& g = *program.GlobalCombo(0);
    EXPECT_EQ(g.name, "Any");
    EXPECT_EQ(g.kind, kEventKindGlobalCombination);
    EXPECT_EQ(g.operation, kCombXor);
    // Operand 1 names source 0's combination; source 1 has no event 0.
    EXPECT_EQ(g.operand1, sourceCombination);
    EXPECT_EQ(g.operand2, nullptr);
    // The operand could not be linked, yet the source number it was stored with is kept, so the
    // reference is not lost from the combination.
    EXPECT_EQ(g.operand2Source, 1);
    EXPECT_EQ(g.outputLine, 3);
    EXPECT_EQ(g.signalType, kSignalLevel);
    EXPECT_TRUE(b.s.box.IsOutputInUse(3));
    EXPECT_FALSE(b.s.box.IsOutputInUse(7));
    ASSERT_EQ(program.InputEventCount(), 1);
    EXPECT_EQ(program.InputEvent(0)->name, "Lever");
    EXPECT_EQ(program.InputEvent(0)->inputLine, 2);
    EXPECT_EQ(program.InputEvent(0)->color, PackEventColor(0, 0, 255));
    EXPECT_EQ(b.s.box.UnlockedCalls(), 0);
}

TEST(TextSettingsReader, WithTheBoxClosedNoOutputLineIsClaimed)
{
    SettingsSetup a(kFixtureRoles);
    a.box.SetOpen(true);
    FillProgram(a);
    a.records.globalCombinations.front().outputLine = 3;
    FillBehaviourSource(a, 0);
    FillPhotometrySource(a, 1);
    ApplyElementsToEngines(a.ctx());
    Fresh b;
    b.s.box.SetOpen(false);
    const std::string text = Replace(BuildTextSettings(a.ctx()), "HZN_1030\t", kInputEventSection + "HZN_1030\t");
    ASSERT_TRUE(LoadTextSettings(text, b.s.ctx()).ok);
    std::lock_guard<platform::RecursiveLock> lock(b.s.context.events.Lock());
    EXPECT_EQ(b.s.context.events.GlobalCombo(0)->outputLine, kNoOutputLine);
    EXPECT_EQ(b.s.context.events.InputEvent(0)->inputLine, kNoOutputLine);
    EXPECT_FALSE(b.s.box.IsOutputInUse(3));
}

TEST(TextSettingsReader, ZonesAndSequencesBringTheirAnalysisEventsAndElements)
{
    // Source 0 with one zone, source 1 with two, each with one sequence.
    SettingsSetup a({kRoleBehavior, kRoleBehavior});
    FillZonesAndSequences(a);
    const std::string text = BuildTextSettings(a.ctx());

    SettingsSetup b({kRoleBehavior, kRoleBehavior});
    for (int load = 0; load < 2; ++load) {  // a second load replaces, it does not add
        ASSERT_TRUE(LoadTextSettings(text, b.ctx()).ok);
        for (int i = 0; i < 2; ++i) {
            ChannelEngine& e = b.engine(i);
            std::lock_guard<ChannelEngine> lock(e);
            // One event for each zone plus one for the single sequence: source 0 has 1 + 1 = 2 and
            // source 1 has 2 + 1 = 3, which is i + 2.
            ASSERT_EQ(e.Events().GetAnalEventCount(), i + 2) << "source " << i;
            // Zone events come first, in zone order, so the last zone of source i, zone i, sits at
            // event i. The sequence follows the zones at i + 1: event 1 on source 0 and event 2 on
            // source 1.
            EXPECT_EQ(e.Events().Params().FindAnalZoneEvent(i), i);
            EXPECT_EQ(e.Events().Params().FindAnalSequenceEvent(0), i + 1);
            const HZN_TrackEventAnal& zone = *e.Events().GetAnalEvent(0);
            EXPECT_EQ(zone.target, kTargetZone);
            EXPECT_TRUE(zone.useAveragedCentroid);
            EXPECT_EQ(e.Events().GetAnalEvent(i + 1)->target, kTargetSequence);
        }
        // Source 1's second zone has no counterpart on source 0: no element.
        const auto& elements = b.records.analysisElements.elements;
        // Three elements in the order of their types: type 0, then zone 0, then sequence 0. A
        // second load that added to the list would give six.
        ASSERT_EQ(elements.size(), 3u);
        EXPECT_EQ(elements[0].type, 0);
        EXPECT_EQ(elements[1].type, 1);
        EXPECT_EQ(elements[1].index, 0);
        EXPECT_EQ(elements[2].type, 2);
        EXPECT_EQ(elements[2].index, 0);
    }
}

TEST(TextSettingsWriter, EventSectionsAreWrittenFromTheEngine)
{
    const std::string golden = FixtureText();
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    ChannelEngine& e = a.engine(0);
    {
        // Source 0's elements built anew through the engine only; the records
        // the fixture filled are dropped.
        std::lock_guard<ChannelEngine> lock(e);
        // With the records emptied, the writer can match the reference text by reading the engine
        // and in no other way.
        SourceRecords& r = a.records.sources[0];
        r.events.clear();
        r.sequences.clear();
        r.combinations.clear();
        r.ledConnections.clear();
        r.markerConnections.clear();
        // Combinations are cleared before the track events because they hold plain pointers to
        // them; the other order would leave operands that point to destroyed events for a moment.
        e.Events().CombEventList()->clear();
        e.Events().TrackEventList()->clear();
        e.Events().ZoneSeqList()->clear();
        e.Tracking().LedConnections()->RemoveAll();
        e.Tracking().MarkerConnections()->RemoveAll();

        HZN_ZoneSeq& q = *e.Events().AddZoneSequence();
        q.name = "Corner to nest";
        q.shortName = "SQ1.1";
        q.outlineColor = ZoneColor{10, 200, 10, 255};
        q.fillColor = ZoneColor{100, 250, 100, 255};
        // The arena was not cleared above, so these indices still name the fixture's first two
        // zones.
        q.zones = {0, 1};

        using F = EngineEvents::EventField;
        // Gives both events the values they share; name, target, value, speed threshold and
        // tolerance follow after the loop, where they differ. The short names are EV1.1 and EV1.2,
        // one above the event's number.
        for (int i = 0; i < 2; ++i) {
            e.Events().AddTrackEvent();
            e.Events().Params().SetEventNumber(i, i);
            e.Events().Params().SetEventShortName(i, "EV1." + std::to_string(i + 1));
            e.Events().Params().SetEventColor(i, 200, 10, 30);
            e.Events().Params().SetEventAnimate(i, true);
            e.Events().Params().SetEventCondition(i, kConditionAbsent);
            e.Events().Params().SetEventActiveLed(i, 1);
            e.Events().Params().SetEventActiveMarker(i, 2);
            e.Events().Params().SetEventTimeThreshold(i, 15);
            const std::pair<F, int> fields[] = {
                {F::kLedVectorStart, 0},    {F::kLedVectorEnd, 1},      {F::kMarkerVectorStart, 2},
                {F::kMarkerVectorEnd, 3},   {F::kLedConnection1, 1},    {F::kLedConnection2, 2},
                {F::kMarkerConnection1, 3}, {F::kMarkerConnection2, 4}, {F::kLedHeadMode, 1},
                {F::kLedHeadZone, 1},       {F::kLedHeadLeft, 0},       {F::kLedHeadRight, 1},
                {F::kLedHeadNeck, 2},       {F::kLedHeadNose, -1},      {F::kMarkerHeadMode, 1},
                {F::kMarkerHeadZone, 1},    {F::kMarkerHeadLeft, 3},    {F::kMarkerHeadRight, 4},
                {F::kMarkerHeadNeck, 5},    {F::kMarkerHeadNose, 6}};
            for (const auto& [field, value] : fields) e.Events().Params().SetEventField(i, field, value);
            e.Events().Params().SetEventLedHeadCorrection(i, 12.5f);
            e.Events().Params().SetEventMarkerHeadCorrection(i, 12.5f);
            e.Events().Params().SetEventSignalType(i, kSignalLevel);
            e.Events().Params().SetEventPulseDuration(i, 0.25);
        }
        e.Events().Params().SetEventName(0, "Fast");
        e.Events().Params().SetEventTarget(0, kTargetSpeed);
        e.Events().Params().SetEventValue(0, 12.5);
        e.Events().Params().SetEventSpeedThreshold(0, 12.5);
        e.Events().Params().SetEventTolerance(0, 1.0 * 3.1415927410125732 / 180.0);
        e.Events().Params().SetEventName(1, "Turn");
        e.Events().Params().SetEventTarget(1, kTargetHeadDirection);
        // The engine holds angles in radians while the file holds degrees: 30 degrees go in as
        // about 0.5236 and must be written as 30 again.
        e.Events().Params().SetEventValue(1, 30.0 * 3.1415927410125732 / 180.0);
        e.Events().Params().SetEventSpeedThreshold(1, 0.0);
        e.Events().Params().SetEventTolerance(1, 5.0 * 3.1415927410125732 / 180.0);

        HZN_EventComb& c = *e.Events().Combinations().AddComboEvent();
        c.number = 0;
        c.name = "Fast and turning";
        c.shortName = "EC1.1";
        c.color = PackEventColor(1, 2, 3);
        c.animate = false;
        c.operation = kCombOr;
        // The operands are given by index, source and kind, and no operand pointer is set here.
        // The text must still match, so these three values are what has to be right for a
        // combination to be saved.
        c.operand1Index = 0, c.operand1Source = 0, c.operand1Type = kEventKindTrack;
        c.operand2Index = 1, c.operand2Source = 0, c.operand2Type = kEventKindTrack;
        c.outputLine = kNoOutputLine;
        c.signalType = kSignalPulse;
        c.pulseDuration = 0.5;

        e.Tracking().LedConnections()->AddConnection();
        e.Tracking().LedConnections()->SetName(0, "Head");
        e.Tracking().LedConnections()->SetFirstMarker(0, 0);
        e.Tracking().LedConnections()->SetSecondMarker(0, 1);
        e.Tracking().LedConnections()->SetColor(0, 255, 0, 0);
        e.Tracking().MarkerConnections()->AddConnection();
        e.Tracking().MarkerConnections()->SetName(0, "Back");
        e.Tracking().MarkerConnections()->SetFirstMarker(0, 2);
        e.Tracking().MarkerConnections()->SetSecondMarker(0, 5);
        e.Tracking().MarkerConnections()->SetColor(0, 0, 0, 255);
    }
    // Runs after the scope above has released the engine's lock, and compares the whole file, so
    // the parts that were not rebuilt must be unchanged too.
    EXPECT_EQ(BuildTextSettings(a.ctx()), golden);
}

TEST(TextSettingsReader, CrLfFileReadsLikeTheLfFile)
{
    const std::string lf = FixtureText();
    std::string crlf;
    for (char c : lf) {
        // Puts a carriage return before every newline. One that stayed attached to a name or value
        // would appear in the second text, which is expected with plain newlines.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    Fresh b;
    const TextLoadResult r = LoadTextSettings(crlf, b.s.ctx());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(BuildTextSettings(b.s.ctx()), lf);
}

TEST(TextSettingsReader, AnglesAreKeptToTheWholeDegree)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    a.engine(0).Events().Params().SetEventValue(1, 0.5);      // 28.65 degrees
    a.engine(0).Events().Params().SetEventTolerance(1, 0.0);  // a zero tolerance reads as one degree
    Fresh b;
    ASSERT_TRUE(LoadTextSettings(BuildTextSettings(a.ctx()), b.s.ctx()).ok);
    const TrackingEventRecord& got = b.s.records.sources[0].events[1];
    // Allows half a degree, about 0.0087, which only the nearest whole degree satisfies: 28.65
    // goes to 29, or 0.5061, which is 0.0061 off. Cutting it to 28, or 0.4887, would be 0.0113 off
    // and fail.
    EXPECT_NEAR(got.value, 0.5, 0.5 * 3.1415927 / 180.0);
    // 0.017453 is one degree in radians. The tolerance was stored as zero, so this is the reader's
    // smallest value and not a rounding of the stored one.
    EXPECT_NEAR(got.tolerance, 0.017453, 1e-6);
}

TEST(TextSettingsReader, CheckOnlyLoadingLeavesTheEngineUntouched)
{
    const std::string file = FixtureText();
    Fresh b;
    {
        std::lock_guard<ChannelEngine> lock(b.s.engine(0));
        // Gives the engine a value of its own before the reference text is taken, so that text is
        // not simply that of an untouched set-up.
        b.s.engine(0).Tracking().BodySettings().SetBodyThreshold(99);
    }
    const std::string before = BuildTextSettings(b.s.ctx());
    TextLoadOptions options;
    options.checkOnly = true;
    const TextLoadResult r = LoadTextSettings(file, b.s.ctx(), options);
    ASSERT_TRUE(r.ok) << r.message;
    // A check still reads through both sources and counts them; what it leaves out is putting the
    // values into the engine.
    EXPECT_EQ(r.sourcesRead, 2);
    EXPECT_EQ(BuildTextSettings(b.s.ctx()), before);
    std::lock_guard<ChannelEngine> hold(b.s.engine(0));
    // The fixture's file has an arena for source 0 and the fresh engine has none, so an arena here
    // would mean that the check had applied something.
    EXPECT_EQ(b.s.engine(0).Arena().Access().Get(), nullptr);
}

// The common event options are the program's event settings: a file sets
// what it holds (the older section only the first option) and leaves the
// rest, a negative wait is passed over, and a check-only load changes none.
TEST(TextSettingsReader, CommonEventOptionsSetTheProgramsEventSettings)
{
    const std::string file = FixtureText();  // armed 1, interrupt 0, wait 5
    // The three lines must match the writer's output to the letter, since the cases below find
    // this section by its whole text in order to exchange or remove it.
    const std::string section =
        "HZN_1092\t//Common settings for events\n1\t// Compute events when armed for remote recording\n"
        "0\t//Interrupt events if object disappears\n5\t//Max wait time before interrupting\n";
    // armed, interrupt and delay are the values expected after the load. A fresh program starts
    // with false and true, and the test sets the wait to 3.5, so a row showing one of these tells
    // that the option was left alone.
    struct Case {
        const char* name;
        std::string text;
        bool checkOnly;
        bool armed, interrupt;
        double delay;
    };
    const std::vector<Case> cases{
        {"current section", file, false, true, false, 5.0},
        {"older section",
         Replace(file, section,
                 "HZN_1075\t//Common settings for events\n"
                 "1\t// Compute events when armed for remote recording\n"),
         false, true, true, 3.5},
        {"no section", Replace(file, section, ""), false, false, true, 3.5},
        {"negative wait", Replace(file, "5\t//Max wait", "-2\t//Max wait"), false, true, false, 3.5},
        {"check only", file, true, false, true, 3.5},
    };
    for (const Case& c : cases) {
        Fresh b;
        HZN_EventGlobal& options = b.s.context.events.settings;
        // Files hold whole seconds, so a wait of 3.5 cannot have come from one. It marks the cases
        // in which the load must not touch the wait.
        options.interruptDelay = 3.5;
        TextLoadOptions load;
        load.checkOnly = c.checkOnly;
        const TextLoadResult r = LoadTextSettings(c.text, b.s.ctx(), load);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message;
        EXPECT_EQ(options.computeWhenArmed, c.armed) << c.name;
        EXPECT_EQ(options.interruptWhenLost, c.interrupt) << c.name;
        EXPECT_EQ(options.interruptDelay, c.delay) << c.name;
    }
}

// The files hold the wait in whole seconds.
TEST(TextSettingsWriter, InterruptWaitIsWrittenAsItsWholeSeconds)
{
    // The fraction is cut off and not rounded, so 7.9 gives 7. A negative wait is written as 0,
    // and one too large for an int as the largest int, because converting such a double directly
    // would be undefined.
    const std::vector<std::pair<double, const char*>> cases{
        {7.9, "7\t//Max wait"}, {-1.0, "0\t//Max wait"}, {1e300, "2147483647\t//Max wait"}};
    for (const auto& [delay, line] : cases) {
        SettingsSetup a({kRoleBehavior});
        a.context.events.settings.interruptDelay = delay;
        EXPECT_NE(BuildTextSettings(a.ctx()).find(line), std::string::npos) << delay;
    }
}

// An older file's filter windows (section 1096) reach the fibre's chain and
// are what the next save writes as its time constants.
TEST(TextSettingsReader, OlderFibreWindowsAreKeptByTheNextSave)
{
    // The section names fibre 0 and then three windows, which become Tau0, Tau1 and Tau2 of fibre
    // F1. Fibre F2 is not named in it and has to keep the fixture's 0.75 and 3.00.
    const std::string file = Replace(FixtureText(), "HZN_1102\t",
                                     "HZN_1096\t//Fiber windows\n0\n4.5\n6.5\n8.5\nHZN_1102\t");
    Fresh b;
    ASSERT_TRUE(LoadTextSettings(file, b.s.ctx()).ok);
    {
        std::lock_guard<ChannelEngine> lock(b.s.engine(1));
        EXPECT_EQ(b.s.engine(1).Photometry().GetFiberTau0(0), 4.5f);
    }
    const std::string saved = BuildTextSettings(b.s.ctx());
    for (const char* line : {"4.50\t//Fiber F1 Tau0", "6.50\t//Fiber F1 Tau1", "8.50\t//Fiber F1 Tau2",
                             "0.75\t//Fiber F2 Tau0", "3.00\t//Fiber F2 Tau2"})
        EXPECT_NE(saved.find(line), std::string::npos) << line;
}

TEST(TextSettingsReader, FiveSourceFileLoadsIntoFourSources)
{
    const std::vector<int> five(5, kRoleBehavior), four(4, kRoleBehavior);
    SettingsSetup a5(five), a4(four);
    // Both set-ups are filled by the same helpers and differ in the number of sources, so the
    // four-source text is exactly what the five-source file should leave behind.
    for (SettingsSetup* s : {&a5, &a4}) {
        FillProgram(*s);
        for (int i = 0; i < (s == &a5 ? 5 : 4); ++i) FillBehaviourSource(*s, i);
    }
    const std::string expected = BuildTextSettings(a4.ctx());
    const std::string file = BuildTextSettings(a5.ctx());
    ResetSharedDrawingSettings();

    SettingsSetup b(four);
    // The fixture's Fresh has other roles and cannot be used here, so the real-time output is set
    // by hand in the same way.
    b.records.sender.exists = true;
    b.records.sender.peer = "rtbox";
    const TextLoadResult r = LoadTextSettings(file, b.ctx());
    ASSERT_TRUE(r.ok) << r.message;
    // Counts the sources that were loaded, not the five the file holds. The fifth is left out
    // without making the load fail.
    EXPECT_EQ(r.sourcesRead, 4);
    EXPECT_EQ(BuildTextSettings(b.ctx()), expected);
}

TEST(TextSettingsReader, ValuesOutOfRangeAreWrittenAndDoNotShiftTheFollowingLines)
{
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    {
        std::lock_guard<ChannelEngine> lock(a.engine(0));
        // The writer puts out whatever the engine holds, even a 5 that the reader will not accept.
        // The detail filter of 3 set next must still be read as its own value after that refused
        // line.
        a.engine(0).Tracking().BodySettings().SetBodyContourTreatment(5);
        a.engine(0).Tracking().BodySettings().SetBodyDetailFilter(3);
    }
    a.context.events.schedule.startKind = 4;  // set past the records' set path
    a.context.events.schedule.stopKind = 7;
    a.records.sender.kind = 2;
    const std::string text = BuildTextSettings(a.ctx());
    EXPECT_NE(text.find("5\t//Cont treatment\n"), std::string::npos);

    // Values the engine cannot hold, written by another program: the centre
    // mark shape and the coordinates file type; each line after them still
    // reads as its own.
    const std::string foreign = Replace(Replace(text, "0\t//Cent. grav. shape\n7", "9\t//Cent. grav. shape\n7"),
                                        "0\t//Output Pvt\n0\t//Timecode visible",
                                        "5\t//Output file type\n1\t//Timecode visible");

    Fresh b;
    b.s.context.events.schedule.startKind = 1;
    {
        std::lock_guard<ChannelEngine> lock(b.s.engine(0));
        // The shape, the file type and the start kind above get values that differ from those in
        // the file. Finding them after the load shows that the refused lines left them alone and
        // did not reset them to a default.
        b.s.engine(0).Display().SetCentGravShape(2);
        b.s.engine(0).Recording().SetCoordsFileType(1);
    }
    ASSERT_TRUE(LoadTextSettings(foreign, b.s.ctx()).ok);
    EXPECT_EQ(b.s.engine(0).Display().GetCentGravShape(), 2);  // kept
    // The size is the line right after the refused shape. Reading 7 shows that the bad value was
    // consumed as one line and not skipped in a way that moves the rest.
    EXPECT_EQ(b.s.engine(0).Display().GetCentGravSize(), 7);
    EXPECT_EQ(b.s.engine(0).Recording().GetCoordsFileType(), 1);  // kept
    EXPECT_TRUE(b.s.engine(0).Display().IsShowTimecode());
    EXPECT_EQ(b.s.engine(0).Tracking().BodySettings().GetBodyDetailFilter(), 3);
    EXPECT_NE(b.s.engine(0).Tracking().BodySettings().GetBodyContourTreatment(), 5);
    EXPECT_EQ(GetSetting(setting::kStartCondition, b.s.ctx()), 1);  // kept
    EXPECT_EQ(GetSetting(setting::kStartSeconds, b.s.ctx()), 30);
    EXPECT_EQ(GetSetting(setting::kStopInput, b.s.ctx()), 3);
    // The stored kind 2 comes back as -1. The peer in the file is the one already in use, so no
    // change is pending either.
    EXPECT_EQ(b.s.records.sender.kind, -1);
    EXPECT_FALSE(b.s.records.sender.peerChangePending);
}

TEST(TextSettingsReader, FrameRatesAndSpeedWindowsOutOfRangeArePassedOver)
{
    const std::string good = FixtureText();
    // The frame rate has a line in two places of the file, with the same value and remark. The
    // line after it is part of the search text so that each case alters the intended one.
    const std::vector<std::string> cases{
        Replace(good, "30\t//Camera framerate\n0\t// File play speed",
                "2000000000\t//Camera framerate\n0\t// File play speed"),
        Replace(good, "30\t//Camera framerate\n1\t//Num arenas", "2000000000\t//Camera framerate\n1\t//Num arenas"),
        Replace(good, "0.033333\t//Speed window size", "1e12\t//Speed window size"),
    };
    for (const std::string& text : cases) {
        Fresh b;
        const TextLoadResult r = LoadTextSettings(text, b.s.ctx());
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_FALSE(r.notes.empty());
        EXPECT_EQ(b.s.engine(0).Source().GetFrameRate(), 30);
        // 0.033333 seconds at 30 frames per second is one frame. If the 1e12 seconds were taken
        // over, the window would be far beyond this bound.
        EXPECT_LT(b.s.engine(0).Source().GetSpeedWindowFrames(), 100);
    }
}

TEST(TextSettingsReader, ASettingsFileNeverRedirectsTheRealTimeOutputOnItsOwn)
{
    const std::string file = FixtureText();
    const std::string noName = Replace(file, "rtbox // NetBIOS", "NoName // NetBIOS");
    Fresh b;
    // Differs from the peer in the file, which is what makes the load record a pending change in
    // place of switching the output.
    b.s.records.sender.peer = "lab-pc";
    ASSERT_TRUE(LoadTextSettings(file, b.s.ctx()).ok);
    EXPECT_EQ(b.s.records.sender.peer, "lab-pc");
    EXPECT_TRUE(b.s.records.sender.peerChangePending);
    // Moves the pending name into use and tells whether there was one, so a second call right
    // after it returns false.
    ASSERT_TRUE(b.s.records.sender.ConfirmPendingPeer());
    EXPECT_EQ(b.s.records.sender.peer, "rtbox");
    EXPECT_FALSE(b.s.records.sender.ConfirmPendingPeer());

    // The same peer again, or "NoName", changes nothing.
    ASSERT_TRUE(LoadTextSettings(file, b.s.ctx()).ok);
    EXPECT_FALSE(b.s.records.sender.peerChangePending);
    ASSERT_TRUE(LoadTextSettings(noName, b.s.ctx()).ok);
    EXPECT_EQ(b.s.records.sender.peer, "rtbox");
    EXPECT_FALSE(b.s.records.sender.peerChangePending);

    // A name with a space is read whole, from the text and the binary file.
    b.s.records.sender.peer = "lab room 2";
    const std::string spaced = BuildTextSettings(b.s.ctx());
    const std::vector<std::uint8_t> binary = BuildBinarySettings(b.s.ctx());
    // Each form is loaded into a set-up whose peer is still the default one, so the spaced name
    // must appear as the pending peer. A reader that stopped at the first space would leave "lab".
    for (const bool text : {true, false}) {
        Fresh c;
        ASSERT_TRUE(text ? LoadTextSettings(spaced, c.s.ctx()).ok : LoadBinarySettings(binary, c.s.ctx()).ok);
        EXPECT_EQ(c.s.records.sender.pendingPeer, "lab room 2") << text;
    }
}

TEST(TextSettingsReader, PhotometryLedCurrentMustLieBelowTheBoxsMaximum)
{
    // The LED as the box has it, the current the file keeps, the LED's
    // current after the load, whether the load drove the LED and whether it
    // notes a dropped value. A box without photometry LEDs (0 of at most 0)
    // reads its own 0 silently and drives nothing.
    struct Case {
        double boxCurrent, boxMaximum;
        const char* current;
        double expected;
        bool driven, noted;
    };
    // The current must be at least 0 and below the maximum, so 100.0 of at most 100.0 is refused
    // and the LED stays at 10.0. A stored 0.0 on a box that has LEDs is a real value and is
    // driven. With a maximum of 0.0 a stored 0.0 passes in silence, while 5.0 is noted.
    for (const Case& c : {Case{10.0, 100.0, "50.0", 50.0, true, false}, Case{10.0, 100.0, "-5.0", 10.0, false, true},
                          Case{10.0, 100.0, "100.0", 10.0, false, true}, Case{10.0, 100.0, "0.0", 0.0, true, false},
                          Case{0.0, 0.0, "0.0", 0.0, false, false}, Case{0.0, 0.0, "5.0", 0.0, false, true}}) {
        SettingsSetup a(kFixtureRoles);
        FillFixture(a);
        a.channels.SetVideoConfiguration(kVideoConfigCameras);
        a.box.SetOpen(true);
        a.box.SetPhotoLed(0, {"Blue", c.boxCurrent, c.boxMaximum, true});
        char stored[32];
        // Rebuilds the line as the writer puts it out for the box's present current, such as 10.0,
        // so that Replace can find it. The longest line here takes 20 characters and fits the
        // buffer.
        std::snprintf(stored, sizeof stored, "%.1f\t//LED 1 current", c.boxCurrent);
        const std::string text = Replace(BuildTextSettings(a.ctx()), stored,
                                         std::string(c.current) + "\t//LED 1 current");
        // Loads into the set-up that wrote the file, since the LED and its limits belong to that
        // set-up's box.
        const TextLoadResult r = LoadTextSettings(text, a.ctx());
        ASSERT_TRUE(r.ok) << c.current;
        EXPECT_DOUBLE_EQ(a.ctx().PhotoLed(0).current, c.expected) << c.current;
        // Compares the full list of drives, so a refused value must cause none and an accepted one
        // exactly one. Driving the LED twice with the right current would fail as well.
        EXPECT_EQ(a.box.LedDrives(0), c.driven ? std::vector<double>{c.expected} : std::vector<double>{}) << c.current;
        int notes = 0;
        // Adds one for each note that names the LED's current, so notes about other settings do
        // not disturb the count.
        for (const std::string& note : r.notes) notes += note.find("photometry LED 1 current") != std::string::npos;
        EXPECT_EQ(notes, c.noted ? 1 : 0) << c.current << " of at most " << c.boxMaximum;
    }
}

TEST(TextSettingsReader, OlderSectionsConvertSecondsToFrames)
{
    // A dynamic zone in seconds (older form) at 30 frames per second.
    struct Case {
        const char* seconds;
        int frames;
    };
    const std::string file = FixtureText();
    // Seconds times 30 gives the frames: 20.0 becomes 600 and 0.5 becomes 15. 40.0 would be 1200
    // and is held at 999.
    for (const Case& c : {Case{"40.0", 999}, Case{"20.0", 600}, Case{"0.5", 15}}) {
        Fresh b;
        std::string text = file;
        const std::string zone = std::string(
                                     "HZN_1024\tZone Old\n2\t//i\nOld\t//n\n1\t//o\n0\t//f\n1 2 3\t//c\n"
                                     "0 0 0\t//c\n") +
                                 c.seconds + "\t//t\n0\t//l\n-1\t//m\n0\t//s\n";
        // Goes in before the first section 1030, behind the three zones of source 0, and so
        // becomes that source's fourth zone at index 3. Its stored number 2 gives the short name
        // ZD1.3.
        text = Replace(text, "HZN_1030\t", zone + "HZN_1030\t");
        const TextLoadResult r = LoadTextSettings(text, b.s.ctx());
        ASSERT_TRUE(r.ok) << r.message;
        std::lock_guard<ChannelEngine> hold(b.s.engine(0));
        const auto arena = b.s.engine(0).Arena().Access();
        ASSERT_EQ(arena->ZoneCount(), 4);
        EXPECT_EQ(arena->Zone(3)->threshold, c.frames) << c.seconds;
        EXPECT_EQ(arena->Zone(3)->shortName, "ZD1.3");
        EXPECT_EQ(arena->Zone(3)->fillColor, ZoneColor::FromRgb(1, 0, 0));  // black is stored as 1 0 0
    }
}

TEST(TextSettingsReader, DamagedFilesAreRefusedAndChangeNothing)
{
    // The cases are made from this good text by a single change or cut, so a refusal can be put
    // down to that damage.
    const std::string good = FixtureText();
    const std::string longName(5000, 'x');
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases{
        {"empty", ""},
        {"not a settings file", "hello\n"},
        {"old version", Replace(good, "40\t//Version number", "20\t//Version number")},
        {"first section not common", Replace(good, "HZN_1000\t", "HZN_1093\t")},
        {"cut inside a section", good.substr(0, good.find("//Arena grouped"))},
        {"cut inside freehand points", good.substr(0, good.find("480.000000\t310.000000"))},
        {"cut inside the last section", good.substr(0, good.find("0\t// Group name"))},
        {"huge LED count", Replace(good, "3\t//Max num LED", "99999\t//Max num LED")},
        {"negative marker count", Replace(good, "12\t//Max num markers", "-12\t//Max num markers")},
        {"huge point count",
         Replace(good, "4\t//Num point in freehand shape", "1000000000\t//Num point in freehand shape")},
        {"negative zone count", Replace(good, "3\t//Num zones in arena", "-3\t//Num zones in arena")},
        {"negative view", Replace(good, "1\t//View num", "-1\t//View num")},
        {"negative sequence length",
         Replace(good, "2\t//Seq SQ1.1 number of zones", "-2\t//Seq SQ1.1 number of zones")},
        {"over-long line", Replace(good, "Box\t//Arena name", longName + "\t//Arena name")},
    };
    for (const Case& c : cases) {
        Fresh b;
        // Some of the damage lies far down, in the last section for one case. Comparing the full
        // text before and after shows whether the sections ahead of it had already been applied
        // when it was found.
        const std::string before = BuildTextSettings(b.s.ctx());
        const TextLoadResult r = LoadTextSettings(c.text, b.s.ctx());
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.message.empty()) << c.what;
        EXPECT_EQ(BuildTextSettings(b.s.ctx()), before) << c.what;
    }
}

// A polygon holds at most the points the readers allow: one more, and the
// file is refused with the count named; at the limit it loads whole.
TEST(TextSettingsReader, AFreehandShapeHoldsAtMostTheAllowedPoints)
{
    for (int n : {kMaxFreehandPoints, kMaxFreehandPoints + 1}) {
        Fresh from;
        {
            ChannelEngine& e = from.s.engine(0);
            std::lock_guard<ChannelEngine> lock(e);
            e.Arena().CreateArena();
            auto* f = static_cast<HZN_FreehandShape*>(e.Arena().AddArenaFreehand(0, 3));
            for (int i = 0; i < n; ++i) {
                // Places the points on an ellipse around 320, 240 that stays within x 120 to 520
                // and y 90 to 390, so the shape lies inside a 640 by 480 frame.
                const double t = 2.0 * 3.14159265358979 * i / n;
                f->AddPoint(static_cast<float>(320 + 200 * std::cos(t)), static_cast<float>(240 + 150 * std::sin(t)));
            }
            // The points have to be complete before they are normalised, and the shape is rebuilt
            // from the normalised points.
            f->NormalizePoints();
            f->Rebuild();
        }
        const std::string text = BuildTextSettings(from.s.ctx());
        Fresh into;
        const std::string before = BuildTextSettings(into.s.ctx());
        const TextLoadResult r = LoadTextSettings(text, into.s.ctx());
        if (n > kMaxFreehandPoints) {
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.message.find("freehand point count " + std::to_string(n)), std::string::npos) << r.message;
            EXPECT_EQ(BuildTextSettings(into.s.ctx()), before);
            // The refused load left no arena in this set-up, so the checks below, which read its
            // first shape, must be skipped.
            continue;
        }
        ASSERT_TRUE(r.ok) << r.message;
        std::lock_guard<ChannelEngine> lock(into.s.engine(0));
        const auto arena = into.s.engine(0).Arena().Access();
        ASSERT_TRUE(arena);
        ASSERT_EQ(arena->ShapeCount(), 1);
        // The cast is unchecked; it holds because the file's arena was given one shape and that
        // shape is freehand.
        EXPECT_EQ(static_cast<const HZN_FreehandShape&>(*arena->shapes[0]).PointCount(), n);
    }
}

TEST(TextSettingsReader, UnknownSectionsAndStrayShapesArePassedOverWithANote)
{
    const std::string good = FixtureText();
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases{
        {"unknown section", Replace(good, "HZN_1022\t", "HZN_4242\t//Future\n7\t//x\nHZN_1022\t")},
        {"zone shape before any zone",
         Replace(good, "HZN_1027\t//Rect shape\n0\t//for arena",
                 "HZN_1025\t//Circle shape\n1\t//for zone\n3\t//Operation\n1\t2\t3\t4\t0\nHZN_1027\t//Rect "
                 "shape\n0\t//for arena")},
    };
    for (const Case& c : cases) {
        Fresh b;
        const TextLoadResult r = LoadTextSettings(c.text, b.s.ctx());
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        // One note for the whole section, however many lines it has. A reader that took the
        // skipped lines as sections of their own would give more.
        EXPECT_EQ(r.notes.size(), 1u) << c.what;
        // The passed-over part must leave no trace: writing the loaded set-up again gives the text
        // from before the insertion.
        EXPECT_EQ(BuildTextSettings(b.s.ctx()), good) << c.what;
    }
}

TEST(TextSettingsReader, TrackingSettingsChecks)
{
    const std::string good = FixtureText();  // motion measure on, LED 2 selected
    // Renumbering the heading to 1172 hides the body section from the check while its lines stay
    // in the file. The check must then report it missing, with result 2.
    const std::string noBody = Replace(good, "HZN_1072\t", "HZN_1172\t");
    const std::string body1090 = Replace(good, "HZN_1072\t", "HZN_1090\t");  // the older form the check reads
    // result is 0 when the engine agrees with the file, 1 when it differs and 2 when the body
    // section is absent. The rows of type 1 turn on the motion measure and those of type 2 on LED
    // 2; type 0 gives 0 with both switched off.
    struct Case {
        const std::string* text;
        int type;
        bool motion;
        bool led2;
        int result;
    };
    for (const Case& c :
         {Case{&good, 1, true, false, 0}, Case{&good, 1, false, false, 1}, Case{&noBody, 1, true, false, 2},
          Case{&body1090, 1, true, false, 0}, Case{&body1090, 1, false, false, 1}, Case{&good, 2, true, true, 0},
          Case{&good, 2, true, false, 1}, Case{&good, 0, false, false, 0}}) {
        Fresh b;
        {
            std::lock_guard<ChannelEngine> lock(b.s.engine(0));
            b.s.engine(0).Tracking().BodySettings().SetMotionMeasure(c.motion);
            // LEDs are counted from 0 here, so index 1 is LED 2.
            b.s.engine(0).Tracking().LedSettings().SetLedSelected(1, c.led2);
        }
        SettingsTextReader reader(b.s.ctx());
        TextLineSource in(*c.text);
        // The reader is used directly, so the order matters: its state is cleared, it is set to
        // check only, and ReadHeader takes the opening lines. The check then goes on from the same
        // line source, at the first section after the header.
        reader.Reset();
        reader.SetCheckOnly(true);
        int sources = 0;
        TrackingType type = TrackingType::kNone;
        reader.ReadHeader(in, sources, type);
        EXPECT_EQ(reader.CheckTrackingSettings(in, *TrackingTypeFromStored(c.type)), c.result)
            << c.type << c.motion << c.led2;
    }
}

TEST(TextSettingsReader, FrameSizeChecks)
{
    const std::string good = FixtureText();
    struct Case {
        std::string text;
        FrameSizeCheck check;
        int result;
    };
    // Halving both sides keeps the proportions, so the scaled check accepts 320 by 240, while the
    // exact and the default check refuse it with result 2.
    const std::string half = Replace(Replace(good, "640\t//Frame W", "320\t//Frame W"), "480\t//Frame H",
                                     "240\t//Frame H");
    // Without a readable frame size section even the scaled check fails, with result 1, which sets
    // a missing size apart from a wrong one.
    const std::string none = Replace(good, "HZN_1039\t", "HZN_1139\t");
    const std::vector<Case> cases{
        {good, FrameSizeCheck::kExact, 0},   {half, FrameSizeCheck::kExact, 2},  {half, FrameSizeCheck::kScaled, 0},
        {half, FrameSizeCheck::kDefault, 2}, {none, FrameSizeCheck::kScaled, 1},
    };
    for (const Case& c : cases) {
        Fresh b;
        TextLoadOptions options;
        options.frameSize = c.check;
        options.checkOnly = true;
        const TextLoadResult r = LoadTextSettings(c.text, b.s.ctx(), options);
        EXPECT_EQ(r.frameSizeResult, c.result);
        // A frame size that does not pass also fails the load as a whole, so ok and the result
        // must agree in every case.
        EXPECT_EQ(r.ok, c.result == 0) << r.message;
    }
}

TEST(TextSettingsReader, AnalysisElementSettingsApplyOnlyToTheirOwnElementList)
{
    const std::string good = FixtureText();
    std::vector<AnalysisElementRecord> loaded;
    {
        Fresh b;
        ASSERT_TRUE(LoadTextSettings(good, b.s.ctx()).ok);
        loaded = b.s.records.analysisElements.elements;
    }
    ASSERT_FALSE(loaded.empty());
    const int n = static_cast<int>(loaded.size());
    // The object choice (not averaged, LED 2, no marker), then per element
    // its switches 0 1 0 (1 0); `firstKind` replaces the first element's kind.
    auto section = [&](int count, int firstKind) {
        std::string t = platform::formatC("HZN_5001\t//Analysis\n%d\n0\n2\n-1\n", count);
        for (int i = 0; i < count; ++i) {
            // An entry past the loaded list is given kind 1 and index 0. The section with one
            // entry too many is thus still well formed, and its refusal is due to the count alone.
            const int kind = i == 0 ? firstKind : (i < n ? loaded[static_cast<std::size_t>(i)].type : 1);
            t += platform::formatC("%d\n%d\n", i, kind);
            if (kind != 0) t += platform::formatC("%d\n", i < n ? loaded[static_cast<std::size_t>(i)].index : 0);
            // Kind 0 has three switches and no index line; other kinds have five. A wrong number
            // of lines here would shift the entries that follow.
            t += kind == 0 ? "0\n1\n0\n" : "0\n1\n0\n1\n0\n";
        }
        return t;
    };
    std::vector<AnalysisElementRecord> applied = loaded;
    for (AnalysisElementRecord& a : applied) {
        a.averaged = false;
        a.led = 2;
        a.marker = -1;
        // The file sets the fourth switch on and the fifth off where it has them. For type 0 it
        // stops after the third, so the last two keep the value they had, which is on.
        a.switches = {false, true, false, true, a.type == 0};  // the whole-arena element has three
    }
    // When the first entry is not the whole arena, the common object choice is still taken for the
    // elements but their own switches are left as loaded, and no note is given. A wrong element
    // count differs: nothing is taken, and one note says so.
    std::vector<AnalysisElementRecord> choiceOnly = loaded;
    for (AnalysisElementRecord& a : choiceOnly) {
        a.averaged = false;
        a.led = 2;
        a.marker = -1;
    }
    struct Case {
        const char* what;
        std::string text;
        const std::vector<AnalysisElementRecord>* expected;
        std::size_t notes;
    };
    const std::vector<Case> cases{
        {"one entry per element", good + section(n, 0), &applied, 0},
        {"another element count", good + section(n + 1, 0), &loaded, 1},
        {"a first element that is not the whole arena", good + section(n, 1), &choiceOnly, 0},
    };
    for (const Case& c : cases) {
        Fresh b;
        const TextLoadResult r = LoadTextSettings(c.text, b.s.ctx());
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        EXPECT_EQ(b.s.records.analysisElements.elements, *c.expected) << c.what;
        EXPECT_EQ(r.notes.size(), c.notes) << c.what;
    }
}

// The line builder formats into the file's text in place; each line is what
// printf's "%d\t%s\n" forms gave before, in the C locale whatever the global
// one: a comment (and a text value) ends at its first NUL, as "%s" ended it,
// and a formatted line longer than the builder's stack buffer is kept whole.
TEST(TextSettingsOutput, LinesKeepThePrintfForm)
{
    brennot::test::CommaLocale comma;
    // The length is given because a string made from the literal alone would end at the NUL. 11
    // takes in the text, the NUL inside it and the literal's own end.
    const std::string nul("//Zone a\0b", 11);
    const std::string longName(700, 'n');
    TextSettingsOutput out;
    out.Section(1076, "//Zone z");
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be formed by negating a literal.
    out.Int(-2147483647 - 1, nul);
    // The label joins " name" behind the NUL, so the line ends at "//Zone a" and the suffix does
    // not show. The last argument asks for one decimal; the next call leaves it out and gets six.
    out.Real(1.5, out.Label(nul, " name"), 1);
    out.Real(-0.125, "//r");
    out.Real(1e20, "//big", 3);
    out.Text(std::string("ab\0cd", 5), "//t");
    out.Pair(3, -4, "//p");
    out.Colour(255, 0, 7, out.Label("//LED ", 12, " color"));
    // With an empty remark the tab in front of it is still written, so the line ends in a tab.
    out.Quad(1, 2, 3, 4, "");
    out.Format("%s\n", longName.c_str());
    EXPECT_EQ(out.Text(),
              "HZN_1076\t//Zone z\n-2147483648\t//Zone a\n1.5\t//Zone a\n-0.125000\t//r\n"
              "100000000000000000000.000\t//big\nab\t//t\n3\t-4\t//p\n255\t0\t7\t//LED 12 color\n"
              "1\t2\t3\t4\t\n" +
                  longName + "\n");
}

}  // namespace
}  // namespace brennot::settings::test

namespace brennot::settings::test {
namespace {

// Numbers up to the largest int, as a file may hold them: the names show
// them plus one, and a new event after one numbered one below takes the
// largest.
TEST(TextSettingsReader, ElementsNumberedUpToTheLargestIntegerKeepTheirNames)
{
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
    SettingsSetup a(kFixtureRoles);
    FillFixture(a);
    {
        ChannelEngine& e = a.engine(0);
        std::lock_guard<ChannelEngine> lock(e);
        // The name shows the number plus one, here 2147483648, which is past the int range. The
        // sum therefore has to be formed in a wider type; in 32 bits it would overflow.
        e.Events().GetZoneSeq(0)->number = kLargest;
        e.Events().Combinations().GetCombEvent(0)->number = kLargest;
        // One below the largest, so that exactly one higher number is left for the event added
        // after the load.
        e.Events().GetEvent(1)->number = kLargest - 1;
    }
    Fresh b;
    ASSERT_TRUE(LoadTextSettings(BuildTextSettings(a.ctx()), b.s.ctx()).ok);
    ChannelEngine& e = b.s.engine(0);
    std::lock_guard<ChannelEngine> lock(e);
    EXPECT_EQ(e.Events().GetZoneSeq(0)->shortName, "SQ1.2147483648");
    EXPECT_EQ(e.Events().Combinations().GetCombEvent(0)->shortName, "EC1.2147483648");
    EXPECT_EQ(e.Events().Params().GetEventShortName(1), "EV1.2147483647");
    // The new event takes the highest number in use plus one, and not the count of events: with
    // numbers 0 and 2147483646 present it gets 2147483647.
    const auto added = e.Events().AddTrackEvent();
    ASSERT_TRUE(added.Get());
    EXPECT_EQ(added->number, kLargest);
    EXPECT_EQ(added->shortName, "EV1.2147483648");
}

}  // namespace
}  // namespace brennot::settings::test
