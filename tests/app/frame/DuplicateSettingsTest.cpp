// Duplicate All Settings: one source's design onto every other source in use.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/FrameSceneDesign.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/design/HZN_Arena.h"
#include "engine/events/HZN_EventComb.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "engine/sources/SourceChannel.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

// Checks that copying one source's arena, zones, sequences and events replaces the design of the
// other sources in use, with names and references adjusted to each target. Fixture builds the
// application core on a temporary folder, gives four sources an old design and source index 2 the
// one to copy. The tests then call FrameSceneDesign and read the engines back, holding each
// engine's lock while they do. Ports stands in for the window and records the messages and combo
// selections that the tests compare.
class Ports : public FramePorts {
public:
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> combos;
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    void SelectCombo(int id, int item) override { combos.emplace_back(id, item); }
};

/// Four sources in use (cameras or files); source 3 (index 2) holds a design:
/// an arena circle, a black static zone with a circle, a sequence, an event
/// on the zone and two combinations, the first naming the second.
struct Fixture {
    // The flag picks the file or camera configuration for all four slots. The core is constructed
    // and activated before any slot is set up.
    explicit Fixture(bool files) : app(Options(dir)), core(app, ports)
    {
        core.Construct();
        core.FirstActivation();
        app.channels.SetVideoConfiguration(files ? 2 : 1);
        for (int i = 0; i < 4; ++i) {
            SourceChannel* slot = app.channels.Slot(i);
            slot->SetSourceRole(kRoleBehavior);
            slot->SetSourceKind(files ? kInputFile : kInputCamera);
            if (files)
                app.channels.SetFileEnabled(i, true);
            else
                app.channels.SetCameraEnabled(i, true);
            ChannelEngine& e = Engine(i);
            // The engine is itself the lockable object. The guard ends with each pass, so engine 2
            // can be locked again after the loop.
            std::lock_guard<ChannelEngine> lock(e);
            e.Arena().CreateArena();
            e.Arena().AddArenaRectangle(50, 50, 10, 10, 0, 3);  // what the copy replaces
            e.Events().Combinations().AddComboEvent();
        }
        ChannelEngine& e = Engine(2);
        std::lock_guard<ChannelEngine> lock(e);
        // Slot 2 got the rectangle in the loop as well. The copies are expected to hold the circle
        // alone, so this call has to start a fresh arena.
        auto arena = e.Arena().CreateArena();
        e.Arena().AddArenaCircle(320, 240, 100, 100, 0, 3);
        HZN_BasicZOI* zone = arena->AddZone(std::make_unique<HZN_BasicZOI>(2));
        zone->number = 0;
        zone->name = "Zone 3.1";
        // Black with alpha 10; the copies are expected to have alpha 255 as well as the changed
        // red.
        zone->outlineColor = ZoneColor{0, 0, 0, 10};
        e.Arena().AddZoneCircle(0, 300, 200, 20, 20, 0, 3);
        e.Arena().ArenaChanged();
        auto seq = e.Events().AddZoneSequence().Get();
        seq->zones = {0};
        auto ev = e.Events().AddTrackEvent().Get();
        ev->number = 0;
        ev->target = kTargetZone;
        ev->zoneIndex = 0;
        // A line is set here so that the test can see the copy drop it.
        ev->outputLine = 4;
        // Combination 0 was already added in the loop, so only the second is new.
        auto first = e.Events().Combinations().GetCombEvent(0).Get();
        auto second = e.Events().Combinations().AddComboEvent().Get();
        first->number = 0;
        // Operands are given as a kind and an index. The test later checks the operand1 and
        // operand2 pointers that the copy resolves from them.
        first->operand1Type = kEventKindTrack;
        first->operand1Index = 0;
        first->operand2Type = kEventKindSourceCombination;
        first->operand2Index = 1;  // a later combination
        second->number = 1;
        second->operation = kCombNot;
        second->operand1Type = kEventKindTrack;
        second->operand1Index = 0;
    }
    // Teardown runs in the destructor body, while app, ports and the folder still exist.
    ~Fixture() { core.Teardown(); }
    // Static because it runs while the members are still being initialised; it needs only the
    // folder passed in. The configuration stays inside that temporary folder.
    static AppOptions Options(const test::TempDir& d)
    {
        AppOptions o;
        o.configFolder = d.path() / "config";
        return o;
    }
    ChannelEngine& Engine(int i) { return *app.channels.Slot(i)->Engine(); }
    bool Logged(const std::string& code, const std::string& text)
    {
        // Searches at most the newest 1000 records. With Newest() at 40 the start would be -959,
        // so it is raised to 0.
        for (int id = std::max(0, app.log.Newest() - 999); id <= app.log.Newest(); ++id)
            if (app.log.GetRecordCode(id) == code && app.log.GetRecordMessage(id).find(text) != std::string::npos)
                return true;
        return false;
    }

    // Declaration order matters: app takes its options from dir, core takes app and ports, and
    // scene refers into core. Destruction runs the other way, so the folder goes last.
    test::TempDir dir{"brennot-duplicate"};
    AppContext app;
    Ports ports;
    FrameCore core;
    FrameSceneDesign& scene = core.SceneDesign();
};

TEST(DuplicateSettings, CamerasTakeTheDesignRenamedWithItsCombinationsResolved)
{
    Fixture f(false);
    // Source 2's frames were held back before: they stay held.
    f.app.channels.SetGate(kGateReconfigure, 1, true);
    // The argument is a zero-based index, while names and log texts count from one: 2 is "Source
    // 3".
    ASSERT_TRUE(f.scene.DuplicateSourceSettings(2));
    // Index 2 is left out because it is the origin. For t = 3 the expected zone name is "Zone
    // 4.1".
    for (int t : {0, 1, 3}) {
        ChannelEngine& e = f.Engine(t);
        std::lock_guard<ChannelEngine> lock(e);
        const auto arena = e.Arena().Access();
        ASSERT_TRUE(arena) << t;
        ASSERT_EQ(arena->ShapeCount(), 1);
        EXPECT_EQ(arena->Shape(0)->kind, kShapeCircle);
        ASSERT_EQ(arena->ZoneCount(), 1);
        const HZN_BasicZOI& zone = *arena->Zone(0);
        EXPECT_EQ(zone.name, "Zone " + std::to_string(t + 1) + ".1");
        EXPECT_EQ(zone.shortName, "ZS" + std::to_string(t + 1) + ".1");
        EXPECT_EQ(zone.outlineColor, (ZoneColor{0, 0, 1, 255}));  // black arrives as red 1 (blue, green, red, alpha)
        EXPECT_EQ(zone.ShapeCount(), 1);
        ASSERT_EQ(e.Events().GetZoneSeqCount(), 1);
        EXPECT_EQ(e.Events().GetZoneSeq(0)->name, "Sequence " + std::to_string(t + 1) + ".1");
        ASSERT_EQ(e.Events().GetEventCount(), 1);
        EXPECT_EQ(e.Events().GetEvent(0)->name, "Event " + std::to_string(t + 1) + ".1");
        // The index needs no change, since the zone is copied to the same position in the target's
        // arena.
        EXPECT_EQ(e.Events().GetEvent(0)->zoneIndex, 0);
        EXPECT_EQ(e.Events().GetEvent(0)->outputLine, kNoOutputLine);  // no box open
        ASSERT_EQ(e.Events().Combinations().GetCombEventCount(), 2);   // the old one went
        const HZN_EventComb& first = *e.Events().Combinations().GetCombEvent(0);
        EXPECT_EQ(first.name, "Comb " + std::to_string(t + 1) + ".1");
        EXPECT_EQ(first.shortName, "EC" + std::to_string(t + 1) + ".1");
        // Compared by address with the target's own event, so an operand still pointing into the
        // origin's engine would fail.
        EXPECT_EQ(first.operand1, e.Events().GetEvent(0).Get());
        EXPECT_EQ(first.operand2, e.Events().Combinations().GetCombEvent(1).Get());  // named before it was made
        EXPECT_EQ(e.Events().Combinations().GetCombEvent(1)->operand1, e.Events().GetEvent(0).Get());
    }
    {
        std::lock_guard<ChannelEngine> hold(f.Engine(0));
        EXPECT_EQ(f.Engine(0).Arena().Access()->Zone(0)->name, "Zone 1.1");
    }
    EXPECT_TRUE(f.Logged("C234", "Scene parameters for Source 3 have been applied to all available sources"));
    EXPECT_TRUE(f.Logged("C232", "Source 3"));
    EXPECT_TRUE(f.Logged("C238", "Combination events parameters for Source 3"));
    // Gate 0 must end clear although gate 1 stays set: the copy may undo only its own holds, not
    // clear or set them all.
    EXPECT_FALSE(f.app.channels.IsGateSet(kGateReconfigure, 0));
    EXPECT_TRUE(f.app.channels.IsGateSet(kGateReconfigure, 1));
}

TEST(DuplicateSettings, FilesCopyNoCombinationsAndRetrackEverySource)
{
    Fixture f(true);
    ASSERT_TRUE(f.scene.DuplicateFileSourceSettings(2));
    for (int t = 0; t < 4; ++t) {
        ChannelEngine& e = f.Engine(t);
        std::lock_guard<ChannelEngine> lock(e);
        // Checked before the skip below, because the origin is retracked too.
        EXPECT_TRUE(e.Files().IsRetrackMode()) << t;
        if (t == 2) continue;
        // Each target had one combination from the fixture, so zero means that it was removed and
        // neither of the origin's two arrived.
        EXPECT_EQ(e.Events().Combinations().GetCombEventCount(), 0) << t;
        EXPECT_EQ(e.Events().GetEventCount(), 1);
        EXPECT_EQ(e.Arena().Access()->Zone(0)->name, "Zone " + std::to_string(t + 1) + ".1");
    }
    // Comparing the whole list also proves that no other combo was touched, during set-up
    // included.
    EXPECT_EQ(f.ports.combos, (std::vector<std::pair<int, int>>{{33014, 1}}));
}

TEST(DuplicateSettings, OneSourceInUseIsRefused)
{
    Fixture f(false);
    // Only index 0 stays in use, which leaves the copy no target.
    for (int i = 1; i < 4; ++i) f.app.channels.SetCameraEnabled(i, false);
    EXPECT_FALSE(f.scene.DuplicateSourceSettings(0));
    EXPECT_EQ(f.ports.messages, (std::vector<std::string>{"Cannot copy file settings to themselves"}));
    std::lock_guard<ChannelEngine> lock(f.Engine(1));
    // The one shape is the fixture's rectangle, still there after the refusal.
    EXPECT_EQ(f.Engine(1).Arena().Access()->ShapeCount(), 1);  // nothing cleared
}

}  // namespace
}  // namespace brennot::frame
