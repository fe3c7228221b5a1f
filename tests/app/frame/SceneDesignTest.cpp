// The frame's side of scene editing: which sources a new or deleted shape
// reaches, the refusals of the deletions, Copy Zone and Copy Fiber.

#include <gtest/gtest.h>

#include <array>
#include <mutex>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/FrameSceneDesign.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/design/HZN_Arena.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/sources/SourceChannel.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

class Ports : public FramePorts {
public:
    std::vector<std::string> messages;
    /// The views told of deletions: source, zone (-1 the arena), shapes left.
    std::vector<std::array<int, 3>> deletions;
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void ArenaShapeDeleted(int source, int zone, int remaining) override
    {
        deletions.push_back({source, zone, remaining});
    }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
};

/// Three behaviour file sources of a running frame, each with an arena.
struct Fixture {
    Fixture() : app(Options(dir)), core(app, ports)
    {
        core.Construct();
        core.FirstActivation();
        app.channels.SetVideoConfiguration(2);
        for (int i = 0; i < 3; ++i) {
            SourceChannel* slot = app.channels.Slot(i);
            slot->SetSourceRole(kRoleBehavior);
            slot->SetSourceKind(kInputFile);
            app.channels.SetFileEnabled(i, true);
            std::lock_guard<ChannelEngine> lock(Engine(i));
            Engine(i).Arena().CreateArena();
        }
    }
    ~Fixture() { core.Teardown(); }
    static AppOptions Options(const test::TempDir& d)
    {
        AppOptions o;
        o.configFolder = d.path() / "config";
        return o;
    }
    ChannelEngine& Engine(int i) { return *app.channels.Slot(i)->Engine(); }
    HZN_Arena& Arena(int i) { return *Engine(i).Arena().Access().Get(); }
    /// Circles at the given x positions on the arena (zone -1) or a zone of source i.
    void Circles(int i, std::initializer_list<float> xs, int zone = -1)
    {
        std::lock_guard<ChannelEngine> lock(Engine(i));
        for (float x : xs)
            zone < 0 ? Engine(i).Arena().AddArenaCircle(x, 200, 20, 20, 0, 3)
                     : Engine(i).Arena().AddZoneCircle(zone, x, 200, 20, 20, 0, 3);
        Engine(i).Arena().ArenaChanged();
    }
    std::vector<float> Xs(int i, int zone = -1)
    {
        std::lock_guard<ChannelEngine> lock(Engine(i));
        std::vector<float> xs;
        const HZN_BasicZOI* owner = zone < 0 ? &Arena(i) : Arena(i).Zone(zone);
        for (const auto& s : owner->shapes) xs.push_back(s->centerX);
        return xs;
    }

    test::TempDir dir{"brennot-scene-design"};
    AppContext app;
    Ports ports;
    FrameCore core;
    FrameSceneDesign& scene = core.SceneDesign();
};

TEST(SceneDesign, ANewShapeGoesToSourcesWithFewerShapes)
{
    Fixture f;
    f.Circles(0, {100, 150});
    f.Circles(1, {100});
    f.Circles(2, {300, 350, 400});
    views::EditEffects fx;
    fx.propagate = views::NewShapeChange{-1, 1};
    f.scene.OnEdit(0, fx);
    EXPECT_EQ(f.Xs(1), (std::vector<float>{100, 150}));
    EXPECT_EQ(f.Xs(2), (std::vector<float>{300, 350, 400}));  // it had more
}

struct ReadoutEditor : views::NoArenaEditor {
    std::vector<std::string> readouts;
    void Readout(int, const std::string& text) override { readouts.push_back(text); }
};

TEST(SceneDesign, TheEditorHearsTheSizeOfTheShapeBeingEdited)
{
    Fixture f;
    ReadoutEditor editor;
    f.scene.SetEditor(&editor);
    f.Circles(0, {100});
    views::EditEffects fx;
    fx.readout = true;
    fx.readoutShape = 0;
    f.scene.OnEdit(0, fx);
    {
        std::lock_guard<ChannelEngine> lock(f.Engine(0));
        f.Engine(0).Calibration().SetUseCalibration(true);
        f.Engine(0).Calibration().SetCalibUnits(1);
    }
    f.scene.OnEdit(0, fx);
    ASSERT_EQ(editor.readouts.size(), 2u);
    EXPECT_EQ(editor.readouts[0], "D = 40 pixel");
    EXPECT_EQ(editor.readouts[1].substr(0, 4), "D = ");
    EXPECT_NE(editor.readouts[1].find(" in"), std::string::npos);
}

TEST(SceneDesign, ADeletionReachesOnlyTheSourcesWhoseSceneWasTheSame)
{
    Fixture f;
    f.Circles(0, {100, 150, 200});
    f.Circles(1, {100, 150, 200});
    f.Circles(2, {100, 150});  // edited on its own: fewer shapes
    ASSERT_TRUE(f.scene.OnViewCommand(0, 32906, -1, 1));
    EXPECT_EQ(f.Xs(0), (std::vector<float>{100, 200}));
    EXPECT_EQ(f.Xs(1), (std::vector<float>{100, 200}));
    EXPECT_EQ(f.Xs(2), (std::vector<float>{100, 150}));
    EXPECT_EQ(f.app.log.GetRecordCode(f.app.log.Newest()), "C174");
    // The views of the sources it reached hear what is left; source 2's is left alone.
    EXPECT_EQ(f.ports.deletions, (std::vector<std::array<int, 3>>{{0, -1, 2}, {1, -1, 2}}));

    // Zones: the same rule, and a zone an event needs keeps its last shape.
    for (int i = 0; i < 3; ++i) {
        std::lock_guard<ChannelEngine> lock(f.Engine(i));
        f.Arena(i).AddZone(std::make_unique<HZN_BasicZOI>(i));
    }
    f.Circles(0, {300}, 0);
    f.Circles(1, {300}, 0);
    {
        std::lock_guard<ChannelEngine> lock(f.Engine(0));
        auto e = f.Engine(0).Events().AddTrackEvent().Get();
        e->target = kTargetZone;
        e->zoneIndex = 0;
    }
    EXPECT_FALSE(f.scene.DeleteZoneShape(0, 0, 0));
    ASSERT_EQ(f.ports.messages.size(), 1u);
    EXPECT_EQ(f.ports.messages[0].substr(0, 4), "C924");
    EXPECT_FALSE(f.scene.DeleteAllZoneShapes(0, 0));
    EXPECT_EQ(f.ports.messages.back().substr(0, 4), "C922");
    EXPECT_EQ(f.Xs(0, 0).size(), 1u);

    // Deleting a shape on source 1 now reaches source 0 (same zone) but the event keeps it there.
    EXPECT_TRUE(f.scene.DeleteZoneShape(1, 0, 0));
    EXPECT_TRUE(f.Xs(1, 0).empty());
    EXPECT_EQ(f.Xs(0, 0).size(), 1u);

    EXPECT_TRUE(f.scene.DeleteAllArenaShapes(1));
    EXPECT_TRUE(f.Xs(1).empty());
    EXPECT_EQ(f.Xs(0).size(), 0u);  // source 0 held the same two circles
    EXPECT_EQ(f.Xs(2).size(), 2u);
}

TEST(SceneDesign, CopyZoneNamesTheCopyAndHandsItToSourcesWithFewerZones)
{
    Fixture f;
    for (int i = 0; i < 2; ++i) {
        std::lock_guard<ChannelEngine> lock(f.Engine(i));
        HZN_BasicZOI* z = f.Arena(i).AddZone(std::make_unique<HZN_BasicZOI>(i));
        z->name = "Zone 1";
        z->outlineColor = ZoneColor{0, 0, 0, 7};
    }
    EXPECT_FALSE(f.scene.CopyZoneInView(0, 0));
    EXPECT_EQ(f.ports.messages.back(), "C231 Cannot copy zone Zone 1, since its boundary is not defined in View 1.");
    f.Circles(0, {100, 160}, 0);
    f.Circles(1, {100}, 0);
    ASSERT_TRUE(f.scene.CopyZoneInView(0, 0));
    std::lock_guard<ChannelEngine> lock(f.Engine(0));
    ASSERT_EQ(f.Arena(0).ZoneCount(), 2);
    const HZN_BasicZOI& copy = *f.Arena(0).Zone(1);
    EXPECT_EQ(copy.number, 1);
    EXPECT_EQ(copy.name, "Zone 1.2");
    EXPECT_EQ(copy.shortName, "ZS1.2");
    EXPECT_EQ(copy.outlineColor, (ZoneColor{0, 0, 1, 255}));  // black as red 1 (blue, green, red, alpha)
    EXPECT_TRUE(copy.grouped);                                // two shapes: the region shows
    // Moved to the frame's centre: the pair spanned 80..180, now centred at 320.
    EXPECT_NEAR((copy.boundsLeft + copy.boundsRight) / 2, 320, 2);
    EXPECT_EQ(f.app.log.GetRecordCode(f.app.log.Newest()), "C225");
    std::lock_guard<ChannelEngine> lock1(f.Engine(1));
    ASSERT_EQ(f.Arena(1).ZoneCount(), 2);
    EXPECT_EQ(f.Arena(1).Zone(1)->name, "Zone 2.2");
    EXPECT_EQ(f.Arena(1).Zone(1)->ShapeCount(), 2);
    std::lock_guard<ChannelEngine> lock2(f.Engine(2));
    ASSERT_EQ(f.Arena(2).ZoneCount(), 1);  // fewer zones: it takes the copy too
    EXPECT_EQ(f.Arena(2).Zone(0)->name, "Zone 3.2");
}

// The copy is centred in its source's frame, which need not be the frame
// size the program holds (a file of another size on that source).
TEST(SceneDesign, CopyZoneCentresTheCopyInItsSourcesFrame)
{
    Fixture f;
    ASSERT_TRUE(f.Engine(1).ChangeFrameSize(320, 240, false));
    ASSERT_NE(f.core.Views().FrameWidth(), 320);
    {
        std::lock_guard<ChannelEngine> lock(f.Engine(1));
        f.Arena(1).AddZone(std::make_unique<HZN_BasicZOI>(1));
    }
    f.Circles(1, {60}, 0);
    ASSERT_TRUE(f.scene.CopyZoneInView(1, 0));
    std::lock_guard<ChannelEngine> lock(f.Engine(1));
    ASSERT_EQ(f.Arena(1).ZoneCount(), 2);
    const HZN_BasicZOI& copy = *f.Arena(1).Zone(1);
    EXPECT_NEAR((copy.boundsLeft + copy.boundsRight) / 2, 160, 2);
    EXPECT_NEAR((copy.boundsTop + copy.boundsBottom) / 2, 120, 2);
}

TEST(SceneDesign, CopyFiberTakesTheLowestFreeNumberAndItsQuadrant)
{
    Fixture f;
    {
        std::lock_guard<ChannelEngine> lock(f.Engine(0));
        for (int n : {0, 2, 3}) {
            HZN_BasicZOI* z = f.Arena(0).AddZone(std::make_unique<HZN_BasicZOI>(0));
            z->number = n;
        }
    }
    for (int z = 0; z < 3; ++z) f.Circles(0, {100}, z);
    ASSERT_TRUE(f.scene.CopyFiberInView(0, 0));
    std::lock_guard<ChannelEngine> lock(f.Engine(0));
    ASSERT_EQ(f.Arena(0).ZoneCount(), 4);
    const HZN_BasicZOI& fibre = *f.Arena(0).Zone(1);  // between 0 and 2
    EXPECT_EQ(fibre.number, 1);
    EXPECT_EQ(fibre.name, "Fiber 2");
    EXPECT_EQ(fibre.shortName, "F2");
    const float band = static_cast<float>(FrameSceneDesign::ReservedBandHeight(480));
    // Position 1: right of the centre (350 + 24), above it.
    EXPECT_FLOAT_EQ(fibre.Shape(0)->centerX, 374.0f);
    EXPECT_FLOAT_EQ(fibre.Shape(0)->centerY, band + (480 - 2 * band) / 2 - 24);
    EXPECT_EQ(f.Engine(0).Photometry().GetFiberChainCount() >= 1, true);
    EXPECT_FALSE(f.scene.CopyFiberInView(0, 0));
    EXPECT_EQ(f.ports.messages.back(), "C916 Can not add new fiber: number of fibers can not exceed 4.");
}

// A fibre dragged on the 465 nm source takes the 410 nm source's fibre along;
// when the move ends that fibre's chain starts again too (its events have no
// value until it is ready).
TEST(SceneDesign, AFibreMoveEndsWithThePartnerFibreRestarted)
{
    Fixture f;
    f.core.photometryMode = true;
    f.app.experiments.SetSessionMode(kAddNewSessions);  // fibres may be edited
    for (int i : {1, 3}) {
        SourceChannel* slot = f.app.channels.Slot(i);
        slot->SetSourceRole(kRolePhotometry);
        slot->SetSourceKind(kInputFile);
        f.app.channels.SetFileEnabled(i, true);
        std::lock_guard<ChannelEngine> lock(f.Engine(i));
        f.Engine(i).Files().SetRetrackMode(true);
        if (!f.Engine(i).Arena().Access()) f.Engine(i).Arena().CreateArena();
        f.Arena(i).AddZone(std::make_unique<HZN_BasicZOI>(i));
        f.Engine(i).Arena().AddZoneCircle(0, 200, 200, 20, 20, 0, 3);
        f.Engine(i).Arena().ArenaChanged();
    }
    HZN_TrackEvent* event = nullptr;
    {
        std::lock_guard<ChannelEngine> lock(f.Engine(3));
        event = f.Engine(3).Events().AddTrackEvent().Get();
        event->target = kTargetPhotometry;
        event->zoneIndex = 0;
        event->currentValue = 5.0;
    }
    views::ArenaEditController edit;
    edit.SetZoneTarget(0);
    enum Step { kPress, kMove, kRelease };
    auto step = [&](Step kind, int x, int y) {
        const views::EditContext cx = f.scene.EditContextOf(1);
        views::EditEffects fx;
        {
            std::lock_guard<ChannelEngine> lock(f.Engine(1));
            auto arena = f.Engine(1).Arena().Access();
            fx = kind == kPress  ? edit.Press({x, y}, arena.Get(), cx)
                 : kind == kMove ? edit.Move({x, y}, arena.Get(), cx)
                                 : edit.Release({x, y}, arena.Get(), cx);
        }
        f.scene.OnEdit(1, fx);
    };
    step(kPress, 200, 200);
    step(kMove, 230, 210);
    {
        std::lock_guard<ChannelEngine> lock(f.Engine(3));
        EXPECT_FLOAT_EQ(f.Arena(3).Zone(0)->Shape(0)->centerX, 230.0f);
        EXPECT_EQ(event->currentValue, 5.0);  // still moving
    }
    step(kRelease, 230, 210);
    std::lock_guard<ChannelEngine> lock(f.Engine(3));
    EXPECT_FLOAT_EQ(f.Arena(3).Zone(0)->Shape(0)->centerY, 210.0f);
    EXPECT_EQ(event->currentValue, -2.0);
}

}  // namespace
}  // namespace brennot::frame
