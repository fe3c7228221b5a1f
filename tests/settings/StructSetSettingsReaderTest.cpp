#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <span>
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "engine/tracking/HZN_TrackingFunctionPhoto.h"
#include "engine/video/StructSet.h"
#include "settings/BinarySettingsReader.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsSections.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/StructSetSections.h"
#include "settings/StructSetSettingsReader.h"
#include "settings/TextSettingsLoader.h"
#include "settings/TextSettingsWriter.h"

namespace brennot::settings::test {
namespace {

struct ViewRecord {
    std::int32_t id;  // 1004 (older, no frame rate) or 1101
    int view;
    int frameRate;
    bool arena;
    float transparency;
};

std::vector<std::uint8_t> SetBlock(const std::vector<ViewRecord>& views)
{
    StructSetWriter w;
    for (const ViewRecord& v : views) {
        StructSetRecordBuilder b(v.id);
        b.I32(4, v.view).I32(8, 0);
        const std::size_t at = v.id == 1101 ? 16 : 12;
        if (v.id == 1101) b.I32(12, v.frameRate);
        b.I32(at, v.arena ? 1 : 0).F32(at + 4, v.transparency).I32(at + 8, 0).I32(at + 12, 0);
        EXPECT_TRUE(w.Add(b));
    }
    return w.Block();
}

/// Source 1 with an arena and one tracking event of its own.
class StructSetApply : public ::testing::Test {
protected:
    void SetUp() override
    {
        ChannelEngine& e = setup.engine(1);
        e.Arena().CreateArena();
        e.Arena().AddArenaCircle(100, 100, 50, 50, 0, 0);
        e.Arena().ArenaChanged();
        std::lock_guard<ChannelEngine> guard(e);
        e.Events().AddTrackEvent();
    }
    StructSetApplyResult Apply(const std::vector<ViewRecord>& views, bool filesWithExperiment = false)
    {
        block = SetBlock(views);
        set.Release();
        set.ReadAll(block);
        reader.Reset();
        return reader.ApplyToSource(setup.ctx(), 1, set, filesWithExperiment);
    }
    bool Untouched()
    {
        ChannelEngine& e = setup.engine(1);
        std::lock_guard<ChannelEngine> hold(e);
        return e.Arena().Access() && e.Arena().Access()->ShapeCount() == 1 && e.Events().GetEventCount() == 1;
    }

    SettingsSetup setup{{0, 0, 0}};
    std::vector<std::uint8_t> block;
    StructSet set;
    StructSetSettingsReader reader;
};

TEST_F(StructSetApply, RefusedSetsLeaveEventsAndArenaIntact)
{
    EXPECT_EQ(Apply({{1101, 2, 25, true, 0.5f}}), StructSetApplyResult::kWrongSource);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(Apply({}), StructSetApplyResult::kNoSourceInformation);
    EXPECT_TRUE(Untouched());
    // The older view record is the one checked when both are present.
    EXPECT_EQ(Apply({{1101, 1, 25, true, 0.5f}, {1004, 2, 0, true, 0.5f}}), StructSetApplyResult::kWrongSource);
    EXPECT_TRUE(Untouched());
    EXPECT_NE(StructSetApplyMessage(StructSetApplyResult::kWrongSource).find("mathcing number"),
              std::string_view::npos);
}

TEST_F(StructSetApply, MatchingSetReplacesTheScene)
{
    ASSERT_EQ(Apply({{1101, 1, 30, true, 0.25f}}), StructSetApplyResult::kApplied);
    ChannelEngine& e = setup.engine(1);
    {
        std::lock_guard<ChannelEngine> hold(e);
        ASSERT_NE(e.Arena().Access().Get(), nullptr);
        EXPECT_EQ(e.Arena().Access()->ShapeCount(), 0);
    }
    EXPECT_EQ(e.Events().GetEventCount(), 0);
    EXPECT_EQ(e.Source().GetFrameRate(), 30);
    EXPECT_FLOAT_EQ(VisualizSettings(5).transparency, 0.25f);

    // Without an arena in the recording the source keeps none; any source's
    // recording opens while files play with an experiment open.
    SetUp();
    ASSERT_EQ(Apply({{1004, 3, 0, false, 0.0f}}, true), StructSetApplyResult::kApplied);
    std::lock_guard<ChannelEngine> hold(e);
    EXPECT_EQ(e.Arena().Access().Get(), nullptr);
}

// The recording's frame rate takes the source's set path: the source and its
// recording take a rate of the range; 0 (not recorded) and one beyond it
// leave the source's own.
TEST_F(StructSetApply, TheRecordedFrameRateIsTheSourcesWithinItsRange)
{
    const struct {
        int recorded, held;
    } cases[] = {{25, 25}, {0, 30}, {setting::kCameraFrameRate.maximum + 1, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        SetSetting(setting::kCameraFrameRate, *setup.channels.Slot(1), 30);
        ASSERT_EQ(Apply({{1101, 1, c.recorded, true, 0.5f}}), StructSetApplyResult::kApplied);
        ChannelEngine& e = setup.engine(1);
        EXPECT_EQ(GetSetting(setting::kCameraFrameRate, e), c.held);
        EXPECT_EQ(e.Recording().GetRecordingRate(), c.held);
    }
}

// The recording's scene transparency is the program's one value (Global
// Config's row and what a save writes) and every source's, clamped once.
TEST_F(StructSetApply, TheSceneTransparencyIsTheProgramsAndEverySources)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float recorded, held;
    } cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {nan, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        SetUp();
        ASSERT_EQ(Apply({{1101, 1, 30, true, c.recorded}}), StructSetApplyResult::kApplied);
        EXPECT_FLOAT_EQ(setup.ctx().records.sceneTransparency, c.held);
        for (int k : {0, 1, 2})
            EXPECT_FLOAT_EQ(GetDecimalSetting(setting::kSceneTransparency, setup.engine(k)), c.held) << k;
        EXPECT_FLOAT_EQ(VisualizSettings(5).transparency, c.held);  // a channel no source uses
        std::lock_guard<ChannelEngine> hold(setup.engine(1));
        EXPECT_FLOAT_EQ(setup.engine(1).Arena().Access()->fillOpacity, c.held);
    }
}

/// The text dump of the source's arena, its shapes among them.
std::string ArenaText(SettingsSetup& setup, int source)
{
    TextSettingsWriter w(setup.ctx());
    w.WriteSettingsSection(section::kArena, source);
    w.WriteArenaShapeSections(source);
    w.WriteArenaZoneSections(source);
    return w.Text();
}

TEST(StructSetRoundTrip, ArenaZonesAndShapesComeBackFromTheRecordSet)
{
    SettingsSetup recorded{{0, 0, 0}};
    ChannelEngine& e = recorded.engine(1);
    e.Arena().CreateArena();
    std::unique_lock<ChannelEngine> hold(e);
    e.Arena().Access()->outlineColor = ZoneColor::FromRgb(10, 20, 30);
    // A freehand first, then a circle: both come back.
    auto* f = static_cast<HZN_FreehandShape*>(e.Arena().AddArenaFreehand(0.0f, 3));
    for (auto [x, y] : {std::pair{100.0f, 100.0f}, {300.0f, 120.0f}, {250.0f, 400.0f}}) f->AddPoint(x, y);
    f->NormalizePoints();
    f->Rebuild();
    e.Arena().AddArenaCircle(320, 240, 80, 80, 0, 0);
    e.Arena().AddArenaRectangle(200, 200, 40, 20, 0.5f, 1);
    HZN_Arena& a = *e.Arena().Access().Get();
    HZN_BasicZOI& zone = *a.AddZone(std::make_unique<HZN_BasicZOI>(1));
    zone.name = "Corner";
    zone.shortName = "ZS2.1";
    zone.threshold = 7;
    zone.hidden = true;
    // A zone whose first shape is freehand and whose second is a circle.
    auto* zf = static_cast<HZN_FreehandShape*>(e.Arena().AddZoneFreehand(0, 0.0f, 3));
    for (auto [x, y] : {std::pair{10.0f, 10.0f}, {60.0f, 12.0f}, {40.0f, 70.0f}}) zf->AddPoint(x, y);
    zf->NormalizePoints();
    zf->Rebuild();
    e.Arena().AddZoneCircle(0, 500, 400, 30, 30, 0, 3);
    zone.RebuildRegion();
    auto dynamic = std::make_unique<HZN_DynamicZOI>(1);
    dynamic->markerIndex = 2;
    HZN_BasicZOI& follow = *a.AddZone(std::move(dynamic));
    follow.name = "Near";
    follow.shortName = "ZD2.2";
    follow.number = 1;
    e.Arena().AddZoneCircle(1, 0, 0, 25, 25, 0, 3);
    follow.RebuildRegion();
    e.Arena().ArenaChanged();
    hold.unlock();
    e.Display().SetSceneTransparency(0.375f);
    const std::vector<std::uint8_t> block = BuildRecordingSettingsSet(recorded.ctx(), 1);
    ASSERT_EQ(block.size() % 2, 0u);
    const std::string expected = ArenaText(recorded, 1);
    ASSERT_NE(expected.find("//Num point in freehand shape"), std::string::npos);
    ASSERT_NE(expected.find("Corner"), std::string::npos);

    SettingsSetup fresh{{0, 0, 0}};
    StructSet set;
    set.ReadAll(block);
    EXPECT_FALSE(set.StoppedEarly());
    StructSetSettingsReader reader;
    ASSERT_EQ(reader.ApplyToSource(fresh.ctx(), 1, set, false), StructSetApplyResult::kApplied);
    {
        std::lock_guard<ChannelEngine> holdFresh(fresh.engine(1));
        ASSERT_NE(fresh.engine(1).Arena().Access().Get(), nullptr);
        EXPECT_EQ(fresh.engine(1).Arena().Access()->ShapeCount(), 3);
        ASSERT_EQ(fresh.engine(1).Arena().Access()->ZoneCount(), 2);
        EXPECT_EQ(fresh.engine(1).Arena().Access()->Zone(0)->ShapeCount(), 2);
        EXPECT_NE(dynamic_cast<HZN_DynamicZOI*>(fresh.engine(1).Arena().Access()->Zone(1)), nullptr);
    }
    EXPECT_EQ(ArenaText(fresh, 1), expected);
    EXPECT_EQ(reader.FrameWidth(), 640);
    EXPECT_EQ(reader.FrameHeight(), 480);

    // The recording of source 1 is refused on source 2.
    EXPECT_EQ(reader.ApplyToSource(fresh.ctx(), 2, set, false), StructSetApplyResult::kWrongSource);
}

TEST(StructSetRoundTrip, ShapeCountPastTheRecordsStopsAtTheSetsEnd)
{
    SettingsSetup setup{{0, 0}};
    StructSetWriter w;
    w.Add(StructSetRecordBuilder(1101).I32(4, 0).I32(16, 1));
    w.Add(StructSetRecordBuilder(1022).I32(68, 1000000));
    w.Add(StructSetRecordBuilder(1025).I32(8, 3).F32(12, 50).F32(16, 50).F32(20, 10).F32(24, 10));
    w.Add(StructSetRecordBuilder(1039).I32(4, 640).I32(8, 480));
    const std::vector<std::uint8_t> block = w.Block();
    StructSet set;
    set.ReadAll(block);
    StructSetSettingsReader reader;
    ASSERT_EQ(reader.ApplyToSource(setup.ctx(), 0, set, false), StructSetApplyResult::kApplied);
    std::lock_guard<ChannelEngine> hold(setup.engine(0));
    ASSERT_NE(setup.engine(0).Arena().Access().Get(), nullptr);
    EXPECT_EQ(setup.engine(0).Arena().Access()->ShapeCount(), 1);
}

// Every section the record set carries fits its record in the size table,
// so none is silently left out of a recording.
TEST(StructSetSections, EveryLayoutFitsItsRecordSize)
{
    for (int id = StructSet::kFirstId; id <= StructSet::kLastId; ++id) {
        if (!HasRecordLayout(id) || StructSet::IsVariable(id)) continue;
        EXPECT_LE(LayoutSize(id), static_cast<std::size_t>(StructSet::RecordSize(id))) << id;
    }
}

// A recording's record set restores its source: every source's set applied
// to a fresh set-up gives back the same settings file.
TEST(StructSetRoundTrip, EachSourcesSetRestoresTheWholeSettingsFile)
{
    const std::vector<int> roles{kRoleBehavior, kRolePhotometry};
    SettingsSetup recorded(roles);
    FillFixture(recorded);
    {
        ChannelEngine& e = recorded.engine(0);
        std::lock_guard<ChannelEngine> lock(e);
        // File brightness and contrast travel as tenths.
        e.Files().SetFileBrightness(1.2f);
        e.Files().SetFileContrast(0.8f);
        e.Source().SetSpeedAveragingInterval(0.75);
        e.Recording().SetMpeg4Quality(7);
    }
    recorded.context.playbackSpeed.store(2);
    recorded.records.inputEvents.push_back(InputEventRecord{0, "Lever", {4, 5, 6}, true, -1});
    ApplyProgramElements(recorded.ctx());
    std::vector<std::vector<std::uint8_t>> blocks;
    for (int s = 0; s < 2; ++s) blocks.push_back(BuildRecordingSettingsSet(recorded.ctx(), s));
    const std::string expected = BuildTextSettings(recorded.ctx());
    ResetSharedDrawingSettings();

    SettingsSetup fresh(roles);
    fresh.records.sender.exists = true;
    fresh.records.sender.peer = "rtbox";
    // Display options of the experiment views are no part of a recording.
    fresh.records.groupBackgroundWhite = recorded.records.groupBackgroundWhite;
    for (int s = 0; s < 2; ++s) {
        RecordingSettingsOptions options;
        options.experimentOpen = true;
        const RecordingSettingsResult r = ApplyRecordingSettings(fresh.ctx(), s, blocks[s], options);
        ASSERT_EQ(r.result, StructSetApplyResult::kApplied) << s;
        EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    }
    EXPECT_EQ(BuildTextSettings(fresh.ctx()), expected);
    EXPECT_EQ(fresh.records.sources[0].events, recorded.records.sources[0].events);
    EXPECT_EQ(fresh.records.sources[1].fibres, recorded.records.sources[1].fibres);
    EXPECT_EQ(fresh.records.inputEvents, recorded.records.inputEvents);
    EXPECT_EQ(fresh.context.playbackSpeed.load(), 2);
    std::lock_guard<ChannelEngine> lock(fresh.engine(0));
    EXPECT_EQ(fresh.engine(0).Events().GetEventCount(), 2);
    EXPECT_EQ(fresh.engine(0).Events().Combinations().GetCombEventCount(), 1);
}

// Sections kept for the first source are absent from the other sources'
// sets; a file source writes no camera record; the file settings name the
// source's video file.
TEST(StructSetBuilder, FirstSourceOnlySectionsAndNoCameraForFiles)
{
    SettingsSetup setup{{kRoleBehavior, kRoleBehavior}};
    setup.engine(0).Files().SetVideoFileName("/data/rat 1.avi");
    for (int s = 0; s < 2; ++s) {
        const std::vector<std::uint8_t> block = BuildRecordingSettingsSet(setup.ctx(), s);
        StructSet set;
        set.ReadAll(block);
        EXPECT_FALSE(set.StoppedEarly());
        for (std::int32_t id : {1032, 1033, 1034}) EXPECT_EQ(set.GetRecordCount(id), s == 0 ? 1 : 0) << id;
        for (std::int32_t id : {1079, 1081, 1108}) EXPECT_EQ(set.GetRecordCount(id), 0);
        for (std::int32_t id : {1000, 1101, 1072, 1016, 1018, 1100, 1039}) EXPECT_EQ(set.GetRecordCount(id), 1) << id;
        EXPECT_EQ(set.At(0).Id(), 1000);
        ASSERT_EQ(set.GetRecordCount(1008), 1);
        EXPECT_EQ(set.GetRecord(1008, 0)->Text(4, 512), s == 0 ? "/data/rat 1.avi" : "");
    }
}

// Zones and sequences bring the same analysis events and elements whichever
// form the settings come in; a repeated load replaces them.
TEST(StructSetRoundTrip, AnalysisEventsAndElementsMatchTheTextLoad)
{
    // Source 0 with one zone, source 1 with two, each with one sequence.
    const std::vector<int> roles{kRoleBehavior, kRoleBehavior};
    SettingsSetup a(roles);
    FillZonesAndSequences(a);
    const std::string text = BuildTextSettings(a.ctx());
    const std::vector<std::uint8_t> binary = BuildBinarySettings(a.ctx());
    std::vector<std::vector<std::uint8_t>> sets;
    for (int s = 0; s < 2; ++s) sets.push_back(BuildRecordingSettingsSet(a.ctx(), s));

    struct Loaded {
        std::vector<std::vector<std::tuple<int, int, bool>>> events;  // per source: target, zone, averaged
        std::vector<AnalysisElementRecord> elements;
    };
    auto take = [](SettingsSetup& b) {
        Loaded l;
        for (int i = 0; i < 2; ++i) {
            ChannelEngine& e = b.engine(i);
            std::lock_guard<ChannelEngine> lock(e);
            l.events.emplace_back();
            for (int k = 0; k < e.Events().GetAnalEventCount(); ++k) {
                const HZN_TrackEventAnal& ev = *e.Events().GetAnalEvent(k);
                l.events.back().emplace_back(ev.target, ev.zoneIndex, ev.useAveragedCentroid);
            }
        }
        l.elements = b.records.analysisElements.elements;
        return l;
    };
    const std::vector<std::tuple<int, int, bool>> source0{{kTargetZone, 0, true}, {kTargetSequence, 0, true}};
    const std::vector<std::tuple<int, int, bool>> source1{
        {kTargetZone, 0, true}, {kTargetZone, 1, true}, {kTargetSequence, 0, true}};
    Loaded expected;
    {
        SettingsSetup b(roles);
        ASSERT_TRUE(LoadTextSettings(text, b.ctx()).ok);
        expected = take(b);
        ASSERT_EQ(expected.events, (std::vector{source0, source1}));
        ASSERT_EQ(expected.elements.size(), 3u);  // source 1's second zone has no element
    }
    for (const char* form : {"binary", "record set"}) {
        SettingsSetup b(roles);
        for (int load = 0; load < 2; ++load) {
            if (form[0] == 'b') {
                const BinaryLoadResult r = LoadBinarySettings(binary, b.ctx());
                ASSERT_TRUE(r.ok) << r.message;
            } else {
                for (int s = 0; s < 2; ++s)
                    ASSERT_EQ(ApplyRecordingSettings(b.ctx(), s, sets[s]).result, StructSetApplyResult::kApplied);
            }
            const Loaded l = take(b);
            EXPECT_EQ(l.events, expected.events) << form << " load " << load;
            EXPECT_EQ(l.elements, expected.elements) << form << " load " << load;
        }
    }
}

// The common event options travel through every form of the settings into
// the program's event settings (the wait as its whole seconds).
/// One set-up's settings written in the three forms the program reads (the
/// record set for `source`), for round trips that must agree whichever form
/// comes back.
struct ThreeForms {
    ThreeForms(SettingsSetup& a, int source)
        : text(BuildTextSettings(a.ctx())),
          binary(BuildBinarySettings(a.ctx())),
          set(BuildRecordingSettingsSet(a.ctx(), source)),
          source(source)
    {
    }
    /// Loads `form` into `b`: empty when it loaded, else why not.
    std::string Load(std::string_view form, SettingsSetup& b) const
    {
        if (form == "text") return LoadTextSettings(text, b.ctx()).ok ? "" : "the text load failed";
        if (form == "binary") {
            const BinaryLoadResult r = LoadBinarySettings(binary, b.ctx());
            return r.ok ? "" : r.message.empty() ? "the binary load failed" : r.message;
        }
        return ApplyRecordingSettings(b.ctx(), source, set).result == StructSetApplyResult::kApplied
                   ? ""
                   : "the record set was refused";
    }
    static constexpr const char* kNames[] = {"text", "binary", "record set"};

    std::string text;
    std::vector<std::uint8_t> binary;
    std::vector<std::uint8_t> set;
    int source;
};

TEST(EventOptionsRoundTrip, EveryFormSetsTheProgramsEventSettings)
{
    SettingsSetup a({kRoleBehavior});
    HZN_EventGlobal& written = a.context.events.settings;
    written.computeWhenArmed = true;  // each differs from a fresh set-up's
    written.interruptWhenLost = false;
    written.interruptDelay = 7.75;
    const ThreeForms forms(a, 0);
    const std::string& text = forms.text;
    for (const char* form : ThreeForms::kNames) {
        SettingsSetup b({kRoleBehavior});
        ASSERT_EQ(forms.Load(form, b), "") << form;
        const HZN_EventGlobal& read = b.context.events.settings;
        EXPECT_TRUE(read.computeWhenArmed) << form;
        EXPECT_FALSE(read.interruptWhenLost) << form;
        EXPECT_EQ(read.interruptDelay, 7.0) << form;
        // and out again as they came in
        EXPECT_EQ(BuildTextSettings(b.ctx()).substr(text.rfind("HZN_1092")), text.substr(text.rfind("HZN_1092")))
            << form;
    }
}

// Every zone of a photometry source is a fibre: whichever form the settings
// come in, each fibre gets its signal chain with the stored time constants
// (without a chain the source measures nothing).
TEST(FibresRoundTrip, EveryFormGivesEachFibreItsSignalChain)
{
    const std::vector<int> roles{kRoleBehavior, kRolePhotometry};
    SettingsSetup a(roles);
    FillFixture(a);  // fibres 0.5 1.25 2.0 and 0.75 1.5 3.0
    const ThreeForms forms(a, 1);
    for (const char* form : ThreeForms::kNames) {
        SettingsSetup b(roles);
        for (int load = 0; load < 2; ++load) {  // a reload rebuilds, it does not add
            ASSERT_EQ(forms.Load(form, b), "") << form;
            ChannelEngine& e = b.engine(1);
            std::lock_guard<ChannelEngine> lock(e);
            ASSERT_EQ(e.Arena().Access()->ZoneCount(), 2) << form;
            EXPECT_EQ(e.Photometry().GetFiberTau0(0), 0.5f) << form;
            EXPECT_EQ(e.Photometry().GetFiberTau1(0), 1.25f) << form;
            EXPECT_EQ(e.Photometry().GetFiberTau2(0), 2.0f) << form;
            EXPECT_EQ(e.Photometry().GetFiberTau0(1), 0.75f) << form;
            EXPECT_EQ(e.Photometry().GetFiberTau1(1), 1.5f) << form;
            EXPECT_EQ(e.Photometry().GetFiberTau2(1), 3.0f) << form;
            EXPECT_EQ(e.Photometry().GetFiberTau0(2), HZN_TrackingFunctionPhoto::kDefaultAveraging)
                << form;  // no third chain
        }
    }
}

TEST(SettingsReaders, EveryFormHandsTheJitterFlagToTheEngine)
{
    const std::vector<int> roles{kRoleBehavior};
    for (const bool on : {true, false}) {
        SettingsSetup a(roles);
        {
            std::lock_guard<ChannelEngine> lock(a.engine(0));
            a.engine(0).Outputs().SetUseJitterDetection(on);
        }
        const ThreeForms forms(a, 0);
        for (const char* form : ThreeForms::kNames) {
            SettingsSetup b(roles);
            {
                std::lock_guard<ChannelEngine> lock(b.engine(0));
                b.engine(0).Outputs().SetUseJitterDetection(!on);
            }
            ASSERT_EQ(forms.Load(form, b), "") << form;
            EXPECT_EQ(b.engine(0).Outputs().IsUseJitterDetection(), on) << form;
        }
    }
}

}  // namespace
}  // namespace brennot::settings::test
