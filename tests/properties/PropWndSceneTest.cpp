/*
 * Runs the scene and zone sequence windows of one source against real channel engines that a fake
 * host holds. A command goes in through a window; the tests then read the grid, the engines of
 * this source and of the one that mirrors it, and the host's records of warnings, saves, logs and
 * holds. Zones and events that a test puts into an engine directly are written under that engine's
 * lock, in a block that ends before the window is used again. The window does not see such edits
 * until its grid is rebuilt or refreshed. Zone, shape and step limits are reached this way, by
 * filling the engine first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "properties/PropWndScene.h"
#include "properties/PropWndZoneSeq.h"
#include "properties/SceneZones.h"
#include "support/SceneHostFake.h"
#include "views/ArenaEditController.h"

namespace brennot::properties {
namespace {

/// The scene host's fake with the windows and video views of this test's
/// sources, the copier's zone copy and the sources whose names changed.
struct FakeHost : test::SceneHostFake {
    // Two sources by default, so that the mirroring from one to the other can be seen; tests that
    // do not need it ask for one, and the photometry tests for four.
    explicit FakeHost(int sources = 2) : SceneHostFake(sources) {}
    void NamesChanged(int s) override { renamed.push_back(s); }
    std::optional<Rgb> ChooseColor(Rgb) override { return chosen; }
    // Null for a source without an entry in views, which is how the tests without a video view
    // run. The map keeps its elements in place, so a pointer given out stays good when other views
    // are added.
    views::ArenaEditController* ViewEditor(int s) override
    {
        const auto it = views.find(s);
        return it == views.end() ? nullptr : &it->second;
    }
    // The zone's kind is read under the source's lock, and that lock is given up before the target
    // is touched, so this function does not hold both. The zone must exist in the source.
    bool CopyZone(int target, int source, int zone) override
    {
        // As the frame's copier does it: the zone's kind and colours.
        bool dynamic = false;
        {
            std::lock_guard<ChannelEngine> guard(*Engine(source));
            dynamic = Engine(source)->Arena().Access()->Zone(zone)->kind == kZoneDynamic;
        }
        // Nothing but the kind is passed on. The shapes are not, so the tests draw a circle on
        // both sources before they add the next zone. A negative index from the add means that the
        // copy failed.
        return (dynamic ? AddDynamicZoneTo(*Engine(target), target) : AddStaticZoneTo(*Engine(target), target)) >= 0;
    }
    // Null for an index out of range and also for a source whose window has not been made:
    // Scene(3) alone leaves slots 0 to 2 empty.
    PropWndScene* SceneWindow(int s) override
    {
        return s >= 0 && s < static_cast<int>(scenes.size()) ? scenes[static_cast<std::size_t>(s)].get() : nullptr;
    }
    PropWndZoneSeq* SequenceWindow(int s) override
    {
        return s >= 0 && s < static_cast<int>(sequences.size()) ? sequences[static_cast<std::size_t>(s)].get()
                                                                : nullptr;
    }

    // Makes a new window for the source and destroys the one it had, so a reference from an
    // earlier call for the same source must not be used again. Windows of other sources stay where
    // they are even when the vector grows. The window is in its slot before the grid is built, so
    // the host can already find it.
    PropWndScene& Scene(int s)
    {
        scenes.resize(std::max<std::size_t>(scenes.size(), static_cast<std::size_t>(s) + 1));
        scenes[static_cast<std::size_t>(s)] = std::make_unique<PropWndScene>(s, *this);
        scenes[static_cast<std::size_t>(s)]->RebuildGrid();
        return *scenes[static_cast<std::size_t>(s)];
    }
    // Replaces the source's sequence window in the same way as Scene() does for scenes.
    PropWndZoneSeq& Sequences(int s)
    {
        sequences.resize(std::max<std::size_t>(sequences.size(), static_cast<std::size_t>(s) + 1));
        sequences[static_cast<std::size_t>(s)] = std::make_unique<PropWndZoneSeq>(s, *this);
        sequences[static_cast<std::size_t>(s)]->RebuildGrid();
        return *sequences[static_cast<std::size_t>(s)];
    }
    // Gives -1 without an arena and 0 for an arena that has no zones; the tests rely on the
    // difference.
    int Zones(int s)
    {
        std::lock_guard<ChannelEngine> guard(*Engine(s));
        const auto a = Engine(s)->Arena().Access();
        return a ? a->ZoneCount() : -1;
    }
    // A negative zone draws on the arena itself, otherwise the zone's index is meant. The radius
    // serves both axes, so the size text shows twice its value: 12 gives "D = 24 pixel".
    void Circle(int s, int zone, float x = 100, float y = 100, float r = 20)
    {
        std::lock_guard<ChannelEngine> guard(*Engine(s));
        if (zone < 0)
            Engine(s)->Arena().AddArenaCircle(x, y, r, r, 0, 3);
        else
            Engine(s)->Arena().AddZoneCircle(zone, x, y, r, r, 0, 3);
        Engine(s)->Arena().ArenaChanged();
    }

    std::vector<std::unique_ptr<PropWndScene>> scenes;
    std::vector<std::unique_ptr<PropWndZoneSeq>> sequences;
    std::map<int, views::ArenaEditController> views;
    std::vector<int> renamed;  ///< the sources whose zone or sequence names changed
    std::optional<Rgb> chosen;
};

// Works for both kinds of window. A missing item is reported with its id in hexadecimal and gives
// an empty text, so the rest of the test still runs.
template <typename Window>
std::string ValueOf(Window& w, zorvui::PropItemId id)
{
    const PropItem* item = w.Grid().Find(id);
    EXPECT_NE(item, nullptr) << std::hex << id;
    return item ? item->ValueText() : std::string();
}

TEST(SceneRules, SizeTextsInPixelsCentimetresAndInches)
{
    const SceneCalibration none;
    // The two scales are for width and height and may differ. A circle of 40 pixels is 20 cm by
    // one and 10 cm by the other, and the mean, 15.0, is shown. A box uses each scale on its own
    // side: 30 x 12 pixels give 15.0 x 3.0.
    SceneCalibration cm{true, false, 0.5, 0.25};
    SceneCalibration in{true, true, 0.1, 0.2};
    SceneCalibration broken{true, false, 0.0, 0.5};  // no scale: uncalibrated
    // Kind 0 is shown as a diameter and the others as width by height. The width of -17 checks
    // that the sign is dropped.
    struct Case {
        int kind;
        double w, h;
        const SceneCalibration* cal;
        const char* text;
    } cases[] = {
        {0, 40, 40, &none, "D = 40 pixel"}, {2, 30, 12, &none, "30 x 12 pixel"},  {3, -17, 9, &none, "17 x 9 pixel"},
        {0, 40, 40, &cm, "D = 15.0 cm"},    {2, 30, 12, &cm, "15.0 x 3.0 cm"},    {0, 40, 40, &in, "D = 6.0 in."},
        {1, 30, 10, &in, "3.0 x 2.0 in."},  {0, 40, 40, &broken, "D = 40 pixel"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShapeSizeText(c.kind, c.w, c.h, *c.cal), c.text) << c.text;
    // Without a calibration the slider works in whole pixels, so 50.4 is rounded to 50.
    const RadiusSlider px = RadiusSliderOf(50.4, none);
    EXPECT_EQ(px.caption, "Radius (pixel)");
    EXPECT_EQ(px.position, 50);
    const RadiusSlider u = RadiusSliderOf(50, cm);  // mean 0.375 units per pixel
    EXPECT_EQ(u.caption, "Radius (cm)");
    EXPECT_EQ(u.positionMin, 38);
    EXPECT_EQ(u.positionMax, 750);
    // 50 pixels times the mean scale of 0.375. RadiusPixelsOf below goes back the same way, and
    // with the unusable scale it returns the value unchanged.
    EXPECT_DOUBLE_EQ(u.value, 18.75);
    EXPECT_DOUBLE_EQ(RadiusPixelsOf(18.75, cm), 50.0);
    EXPECT_DOUBLE_EQ(RadiusPixelsOf(18.75, broken), 18.75);
    // Sources are numbered from one in the titles, so index 2 gives "Scenes 3". The second
    // argument leaves the number out, and a photometry source shows its wavelength instead.
    EXPECT_EQ(ScenePaneTitle(0, true, false), "Scenes");
    EXPECT_EQ(ScenePaneTitle(2, false, false), "Scenes 3");
    EXPECT_EQ(ScenePaneTitle(3, true, true), "Fibers 410nm");
    EXPECT_EQ(SequencePaneTitle(1, false), "Sequences 2");
    // Black cannot be drawn: it is stored as red 1, as every scene colour is.
    const ZoneColor black = ToZoneColor({0, 0, 0});
    EXPECT_EQ(black.red, 1);
    EXPECT_EQ(black.blue, 0);
    const ZoneColor teal = ToZoneColor({0, 128, 255});
    EXPECT_EQ(teal.blue, 255);
    // Red stays 0 when another channel has a value; only full black is lifted.
    EXPECT_EQ(teal.red, 0);
}

TEST(PropWndScene, AnArenaWithTwoZonesShowsItsShapesAndSizes)
{
    FakeHost host(1);
    PropWndScene& w = host.Scene(0);
    EXPECT_TRUE(w.Grid().TopItems().empty());  // no arena: an empty grid
    host.inputs.sceneEditAllowed = true;
    w.RunCommand(kCmdAddArena);
    ASSERT_EQ(host.Zones(0), 0);
    host.Circle(0, -1, 200, 200, 50);
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(0));
        // The rectangle is given by its centre and half sizes: 40 and 25 are shown as "80 x 50
        // pixel".
        host.Engine(0)->Arena().AddArenaRectangle(300, 200, 40, 25, 0, 3);
    }
    ASSERT_TRUE(w.AddStaticZone());
    // The first zone needs its boundary before the second one can be added.
    host.Circle(0, 0, 150, 150, 10);
    ASSERT_TRUE(w.AddStaticZone());
    host.Circle(0, 1, 250, 150, 12);
    // The circles and the rectangle were put into the engine directly, so the sizes appear only
    // after a rebuild.
    w.RebuildGrid();
    EXPECT_EQ(ValueOf(w, ArenaItem(kSfArenaShapes)), "2");
    EXPECT_EQ(w.Grid().Find(ArenaItem(kSfArenaShapes, 2))->Caption(), "2: Rectangle");
    EXPECT_EQ(ValueOf(w, ArenaItem(kSfArenaShapes, 1)), "D = 100 pixel");
    EXPECT_EQ(ValueOf(w, ArenaItem(kSfArenaShapes, 2)), "80 x 50 pixel");
    EXPECT_EQ(ValueOf(w, ArenaItem(kSfArenaZoneCount)), "2");
    // Zone items are addressed from zero and shapes within them from one. The caption counts both
    // source and zone from one, so index 1 on source 0 is ZS1.2.
    EXPECT_EQ(w.Grid().Find(ZoneItem(1, kSfCategory))->Caption(), "Zone ZS1.2");
    EXPECT_EQ(ValueOf(w, ZoneItem(1, kSfName)), "Zone 1.2");
    EXPECT_EQ(ValueOf(w, ZoneItem(1, kSfZoneShapes, 1)), "D = 24 pixel");
    EXPECT_EQ(w.Grid().Find(ZoneItem(1, kSfZoneShapes, 1))->Description(), "Shape 1 of Zone ZS1.2");
}

TEST(PropWndScene, AddingZonesRefusesAtTheLimitsAndMirrorsOnTheOtherSource)
{
    FakeHost host(2);
    PropWndScene& w = host.Scene(0);
    w.AddArena();
    EXPECT_EQ(host.Zones(1), 0);  // the other tracking source got one too
    EXPECT_EQ(host.arenaSaves, 1);
    ASSERT_TRUE(w.AddStaticZone());
    EXPECT_EQ(host.Zones(1), 1);
    EXPECT_EQ(host.zoneSaves, 1);
    EXPECT_EQ(host.jobs.back(), std::make_pair(2, -1));
    // The new zone has no boundary yet.
    EXPECT_FALSE(w.AddStaticZone());
    EXPECT_EQ(host.warnings.back(), "C917 Can not add new zone: the boundary of the last added zone is not defined.");
    // The refused add has left the count as it was.
    EXPECT_EQ(host.Zones(0), 1);
    host.Circle(0, 0);
    host.Circle(1, 0);
    // Fills the engine directly up to the limit. Zones() takes the lock itself, so the block
    // inside gives it up before the condition is tested again.
    while (host.Zones(0) < kMaxZones) {
        {
            std::lock_guard<ChannelEngine> guard(*host.Engine(0));
            auto a = host.Engine(0)->Arena().Access();
            a->AddZone(std::make_unique<HZN_BasicZOI>(0));
            // Each zone gets a boundary, so the refusal below is about the number of zones and not
            // about an undefined last zone.
            a->Zone(a->ZoneCount() - 1)->AddShape(a->Zone(0)->Shape(0)->Clone());
        }
    }
    EXPECT_FALSE(w.AddStaticZone());
    EXPECT_EQ(host.warnings.back(), "C916 Can not add new zone: number of zones of interest can not exceed 100.");
    EXPECT_FALSE(w.StateOf(kCmdAddStaticZone).enabled);
    // Every hold has been released, after the refused adds as well as after the good ones.
    EXPECT_EQ(host.holds, 0);
}

TEST(PropWndScene, DynamicZonesNeedATrackedObjectAndFollowTheChosenLed)
{
    FakeHost host(1);
    PropWndScene& w = host.Scene(0);
    w.AddArena();
    EXPECT_FALSE(w.AddDynamicZone());
    EXPECT_EQ(host.warnings.back().substr(0, 4), "C926");
    // The mode alone is not enough: the refusal changes from C926 to C927, and goes away once an
    // LED is ticked.
    host.mode = 2;
    EXPECT_FALSE(w.AddDynamicZone());
    EXPECT_EQ(host.warnings.back(), "C927 Can not add event since no LEDs selected.");
    host.Engine(0)->Tracking().LedSettings().SetLedSelected(1, true);
    ASSERT_TRUE(w.AddDynamicZone());
    PropItem* objects = w.Grid().Find(ZoneItem(0, kSfObjects));
    ASSERT_NE(objects, nullptr);
    w.RefreshObjectChoices();
    ASSERT_EQ(objects->Options().size(), 2u);
    EXPECT_EQ(objects->Options()[1].first, "LED 2");
    EXPECT_EQ(objects->TextColor(), std::optional<std::uint32_t>(0xFF0000));  // follows nothing yet
    // The entry is a place in the list, not the LED's number. With only LED 2 ticked, entry 2 is
    // LED 2, stored as index 1.
    w.Grid().UserChooseEnum(objects->Id(), 2);
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(0));
        EXPECT_EQ(static_cast<HZN_DynamicZOI*>(host.Engine(0)->Arena().Access()->Zone(0))->ledIndex, 1);
    }
    // An event on the zone with LED 2 keeps the LED.
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(0));
        auto e = host.Engine(0)->Events().AddTrackEvent().Get();
        e->target = kTargetZone;
        e->zoneIndex = 0;
        e->activeLed = 0;
    }
    // With both LEDs ticked the list holds the entry for none, then LED 1, then LED 2. The same
    // LED 2 has therefore moved from entry 2 to entry 3.
    host.Engine(0)->Tracking().LedSettings().SetLedSelected(0, true);
    w.RefreshObjectChoices();
    w.Grid().UserChooseEnum(ZoneItem(0, kSfObjects), 2);  // "LED 1", which the zone's event uses
    EXPECT_EQ(host.warnings.back().substr(0, 4), "C971");
    EXPECT_EQ(w.Grid().Find(ZoneItem(0, kSfObjects))->GetEnum(), 3);  // still "LED 2"
    // The LED unticked in the tracker: the zone follows nothing, saved and logged.
    host.Engine(0)->Tracking().LedSettings().SetLedSelected(1, false);
    // Emptied so that the single save counted below is the one made by the refresh itself, without
    // any choice by the user.
    host.saves.clear();
    w.RefreshObjectChoices();
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(0));
        EXPECT_EQ(static_cast<HZN_DynamicZOI*>(host.Engine(0)->Arena().Access()->Zone(0))->ledIndex, -1);
    }
    ASSERT_EQ(host.saves.size(), 1u);
    EXPECT_EQ(host.saves[0].type, kRecordDynamicZone);
    EXPECT_EQ(host.logs.back().substr(0, 4), "C973");
}

TEST(PropWndScene, ZoneNamesAreUniqueAcrossBehaviourSourcesAndOutlineIsSaved)
{
    FakeHost host(2);
    PropWndScene& w = host.Scene(0);
    w.AddArena();
    ASSERT_TRUE(w.AddStaticZone());
    host.Circle(0, 0);
    host.Circle(1, 0);
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(1));
        // Renamed directly in the other engine, so the window has to look there when it checks the
        // name and cannot rely on its own grid.
        host.Engine(1)->Arena().Access()->Zone(0)->name = "Start";
    }
    ASSERT_TRUE(w.Grid().UserCommitText(ZoneItem(0, kSfName), "Start"));  // source 2's zone
    EXPECT_EQ(host.warnings.back(), "Zone name must be unique.");
    // The commit itself succeeded, since the text was a valid entry; the window then turned the
    // name down and put the old one back.
    EXPECT_EQ(ValueOf(w, ZoneItem(0, kSfName)), "Zone 1.1");
    EXPECT_TRUE(host.renamed.empty());
    host.saves.clear();
    ASSERT_TRUE(w.Grid().UserCommitText(ZoneItem(0, kSfName), "Goal"));
    ASSERT_EQ(host.saves.size(), 1u);
    EXPECT_EQ(host.renamed, std::vector<int>{0});  // the statistics rows follow
    host.saves.clear();
    w.Grid().Find(ZoneItem(0, kSfOutline))->SetCheck(false);
    ASSERT_EQ(host.saves.size(), 1u);
    EXPECT_EQ(host.saves[0].type, kRecordStaticZone);
    w.Grid().Find(ZoneItem(0, kSfHidden))->SetCheck(true);
    // The second save comes on top of the outline's: each of the two check boxes saves once.
    EXPECT_EQ(host.saves.size(), 2u);
}

TEST(PropWndScene, ANameTypedPastFiftyCharactersBeepsAndIsCut)
{
    FakeHost host(1);
    PropWndScene& w = host.Scene(0);
    w.AddArena();
    ASSERT_TRUE(w.AddStaticZone());
    const std::string fifty(50, 'n');
    for (const zorvui::PropItemId id : {ArenaItem(kSfName), ZoneItem(0, kSfName)}) {
        // Set back for each item, because the arena's name and the zone's name are checked with
        // the same counter.
        host.beeps = 0;
        // Exactly fifty characters pass without a beep, so the limit itself is allowed and the
        // fifty-first character is the first one refused.
        w.Grid().UserTypeText(id, fifty);
        EXPECT_EQ(host.beeps, 0) << std::hex << id;
        w.Grid().UserTypeText(id, fifty + "x");
        EXPECT_EQ(host.beeps, 1) << std::hex << id;
        EXPECT_EQ(w.Grid().Find(id)->EditText(), fifty) << std::hex << id;
    }
}

TEST(PropWndScene, FibresTakeTheFirstFreeNumberAndTheirDefaultCircles)
{
    int x = 0, y = 0;
    // The corners of a square with sides of 108 round (350, 240), from the upper right clockwise
    // with y growing downwards: 404 - 296 and 294 - 186 are both 108.
    const int expected[4][2] = {{404, 186}, {404, 294}, {296, 294}, {296, 186}};
    for (int k = 0; k < 4; ++k) {
        DefaultFiberCentre(k, 640, 480, ReservedBandHeight(480), x, y);
        EXPECT_EQ(x, expected[k][0]) << k;
        EXPECT_EQ(y, expected[k][1]) << k;
    }
    FakeHost host(4);
    // Set before the window is made, so that its grid is built for fibres and not for an arena.
    host.photometry = true;
    PropWndScene& w = host.Scene(1);
    ASSERT_TRUE(w.AddFiber());
    ASSERT_TRUE(w.AddFiber());
    ASSERT_TRUE(w.AddFiber());
    {
        // Fibres 1, 2, 3 stay with numbers 0 and 2 only.
        std::lock_guard<ChannelEngine> guard(*host.Engine(1));
        host.Engine(1)->Arena().Access()->DeleteZone(1);
    }
    host.Scene(1);
    // Scene(1) has just replaced the window, and w went with it; from here on the new one is used.
    PropWndScene& again = *host.SceneWindow(1);
    ASSERT_TRUE(again.AddFiber());
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(1));
        // The new fibre takes the free number 1 and also stands second in the list, between
        // numbers 0 and 2, so the index and the number agree again.
        const HZN_BasicZOI* second = host.Engine(1)->Arena().Access()->Zone(1);
        EXPECT_EQ(second->number, 1);
        EXPECT_EQ(second->name, "Fiber 2");
    }
    EXPECT_EQ(again.Grid().TopItems()[0]->Caption(), "Fibers for 465nm Source");
    EXPECT_EQ(again.Grid().TopItems()[0]->Children()[1]->Caption(), "Fiber F2");
    ASSERT_TRUE(again.AddFiber());
    EXPECT_FALSE(again.AddFiber());
    EXPECT_EQ(host.warnings.back(), "C916 Can not add new fiber: number of fibers can not exceed 4.");
    EXPECT_EQ(ValueOf(again, ZoneItem(0, kSfAveraging)).size(), 4u);  // "%.2f"
    // A fibre's colour reaches the same fibre of the other photometry source with as many fibres.
    PropWndScene& other = host.Scene(3);
    ASSERT_EQ(host.Zones(3), 4);
    PropItem* outline = again.Grid().Find(ZoneItem(2, kSfOutline));
    const std::uint8_t red = outline->GetRed(), green = outline->GetGreen(), blue = outline->GetBlue();
    // Ticking the outline sends the colour along, though the colour itself was not changed. The
    // values were read before, to compare them with the other engine.
    outline->SetCheck(true);
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(3));
        const ZoneColor c = host.Engine(3)->Arena().Access()->Zone(2)->outlineColor;
        EXPECT_EQ(c.red, red);
        EXPECT_EQ(c.green, green);
        EXPECT_EQ(c.blue, blue);
    }
    // The other source's open window shows the colour without a rebuild by the test.
    EXPECT_EQ(other.Grid().Find(ZoneItem(2, kSfOutline))->GetGreen(), green);
    // No to "OK to delete all fibers?" changes nothing.
    again.Grid().Select(ArenaItem(kSfSceneCategory));
    const int saves = host.experimentSaves;
    EXPECT_FALSE(again.DeleteSelected());
    EXPECT_EQ(host.questions.back(), "OK to delete all fibers?");
    EXPECT_EQ(host.Zones(1), 4);
    // Declining must not leave a save behind either, so the count is compared with the one taken
    // before the question.
    EXPECT_EQ(host.experimentSaves, saves);
    host.answer = true;
    EXPECT_TRUE(again.DeleteSelected());
    EXPECT_EQ(host.Zones(1), 0);
    EXPECT_EQ(host.holds, 0);
}

TEST(PropWndScene, ShapeCommandsToggleAndStopAtTheLimit)
{
    FakeHost host(1);
    // Drawing is done by the source's video view, so this test needs an editor there, and it has
    // to exist before the commands run.
    host.views.emplace(0, views::ArenaEditController{});
    PropWndScene& w = host.Scene(0);
    EXPECT_FALSE(w.StateOf(kCmdDrawCircle).enabled);
    w.AddArena();
    views::ArenaEditController& view = host.views.at(0);
    // Adding the arena also makes it the target of the next shape drawn.
    EXPECT_TRUE(view.State().arenaTarget);
    w.RunCommand(kCmdDrawCircle);
    EXPECT_EQ(view.State().mode, 1);
    EXPECT_TRUE(w.StateOf(kCmdDrawCircle).checked);
    w.RunCommand(kCmdDrawEllipse);
    EXPECT_EQ(view.State().mode, 3);
    // The same command again ends the drawing, so the mode goes back to 0. Choosing another shape,
    // as before, changes over directly.
    w.RunCommand(kCmdDrawEllipse);
    EXPECT_EQ(view.State().mode, 0);
    // Combining needs a shape to combine with.
    for (int c : {kCmdUnion, kCmdIntersect, kCmdSubtract, kCmdXor}) {
        EXPECT_FALSE(w.StateOf(c).enabled);
        EXPECT_FALSE(w.StateOf(c).checked);
    }
    ASSERT_TRUE(w.AddStaticZone());
    // Drawn straight into the zone up to the limit; the view is then pointed at the zone, since
    // the shape commands go by the view's target.
    for (int k = 0; k < views::kMaxShapesPerOwner; ++k) host.Circle(0, 0, 100, 100, 5);
    view.SetZoneTarget(0);
    // Union is the operation chosen at the start, but it is shown as checked only once the target
    // has a shape to combine with.
    EXPECT_TRUE(w.StateOf(kCmdUnion).checked);
    w.RunCommand(kCmdXor);
    EXPECT_EQ(view.State().combineOperation, 2);
    w.RunCommand(kCmdDrawCircle);
    EXPECT_EQ(host.warnings.back(), "C919 The number of shapes in zone can not exceed 100.");
    w.RunCommand(kCmdDrawRectangle);
    EXPECT_EQ(host.warnings.back(), "C919 The number of shapes zone can not exceed 100.");
    // Neither refused command has switched drawing on.
    EXPECT_EQ(view.State().mode, 0);
}

TEST(PropWndScene, EnableTables)
{
    FakeHost host(4);
    host.views.emplace(0, views::ArenaEditController{});
    PropWndScene& w = host.Scene(0);
    const auto enabled = [&](PropWndScene& win, int c) { return win.StateOf(c).enabled; };
    EXPECT_TRUE(enabled(w, kCmdAddArena));
    EXPECT_FALSE(enabled(w, kCmdAddStaticZone));
    EXPECT_FALSE(enabled(w, kCmdDeleteScene));
    w.AddArena();
    EXPECT_FALSE(enabled(w, kCmdAddArena));
    EXPECT_TRUE(enabled(w, kCmdAddStaticZone));
    EXPECT_TRUE(enabled(w, kCmdDeleteScene));  // the arena's category is selected
    EXPECT_TRUE(enabled(w, kCmdDrawPolygon));
    host.inputs.armed = true;
    EXPECT_FALSE(enabled(w, kCmdAddStaticZone));
    // Back to the defaults, so that each condition is tried alone and not together with the one
    // before it.
    host.inputs = {};
    host.inputs.sceneEditAllowed = false;
    EXPECT_FALSE(enabled(w, kCmdDrawPolygon));
    host.inputs = {};
    // A photometry source: fibres only, with their own tooltips.
    host.photometry = true;
    // The photometry flag is set before this window is made; w is not used after it.
    PropWndScene& f = host.Scene(2);
    EXPECT_FALSE(f.StateOf(kCmdAddArena).shown);
    EXPECT_FALSE(f.StateOf(kCmdDrawCircle).shown);
    EXPECT_FALSE(f.StateOf(kCmdUnion).shown);
    EXPECT_EQ(f.StateOf(kCmdAddStaticZone).tooltip, "\nAdd Fiber\nAdd Fiber");
    EXPECT_EQ(f.StateOf(kCmdDeleteScene).tooltip, "\nDelete Fiber\nDelete Fiber");
    host.inputs.filesInReviewMode = true;
    f.AddFiber();
    EXPECT_FALSE(enabled(f, kCmdAddStaticZone));
}

TEST(PropWndScene, DeletingTheArenaKeepsZonesInUseAndReleasesTheHold)
{
    FakeHost host(2);
    PropWndScene& w = host.Scene(0);
    w.AddArena();
    ASSERT_TRUE(w.AddStaticZone());
    host.Circle(0, 0);
    host.Circle(1, 0);
    ASSERT_TRUE(w.AddStaticZone());
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(0));
        auto e = host.Engine(0)->Events().AddTrackEvent().Get();
        e->target = kTargetZone;
        // Ties the first zone to a tracking event; the second stays unused, so one deletion has to
        // treat the two differently.
        e->zoneIndex = 0;
    }
    w.Grid().Select(ZoneItem(0, kSfCategory));
    EXPECT_FALSE(w.DeleteSelected());
    EXPECT_EQ(host.warnings.back().substr(0, 4), "C921");
    // The scene's own category stands for the arena with all its zones, so this deletion tries
    // everything at once.
    w.Grid().Select(ArenaItem(kSfSceneCategory));
    const int saves = host.experimentSaves;
    EXPECT_FALSE(w.DeleteSelected());
    EXPECT_EQ(host.warnings.back(),
              "Can't delete some zones, since they are used for generation of tracking event(s). "
              "Modify the event(s) first.");
    // The result is false although the unused second zone is gone: the count fell from 2 to 1. The
    // other source has no such event and loses its whole arena, hence -1.
    EXPECT_EQ(host.Zones(0), 1);  // the used zone stays, with its arena
    EXPECT_EQ(host.Zones(1), -1);
    EXPECT_EQ(host.experimentSaves, saves);
    EXPECT_EQ(host.holds, 0);
    // A later edit is saved.
    host.saves.clear();
    // A hold left over from the partly refused deletion would keep this edit from being saved.
    w.Grid().Find(ZoneItem(0, kSfGroup))->SetCheck(true);
    EXPECT_EQ(host.saves.size(), 1u);
}

// ---- Zone sequences ---------------------------------------------------------------------------

struct SequenceFixture : ::testing::Test {
    // Three zones on both sources, each drawn before the next is added because an undefined last
    // zone blocks the add. The records are emptied at the end, so a test counts only what it
    // caused itself.
    void SetUp() override
    {
        PropWndScene& w = host.Scene(0);
        w.AddArena();
        for (int z = 0; z < 3; ++z) {
            ASSERT_TRUE(w.AddStaticZone());
            host.Circle(0, z);
            host.Circle(1, z);
        }
        host.experimentSaves = 0;
        host.saves.clear();
    }
    // The step counts from zero here and from one in the item's id. Entry 1 is the choice of no
    // zone, so zone 2 is entry 4, the one that reads "ZS1.3".
    void Step(PropWndZoneSeq& w, int sequence, int step, int zone)
    {
        w.Grid().UserChooseEnum(SequenceItem(sequence, kSqStep, static_cast<unsigned>(step + 1)), zone + 2);
    }
    FakeHost host{2};
};

TEST_F(SequenceFixture, AddingSequencesAndStepsRefusesAndMirrorsOnce)
{
    PropWndZoneSeq& w = host.Sequences(0);
    ASSERT_TRUE(w.AddSequence());
    EXPECT_EQ(host.Engine(1)->Events().GetZoneSeqCount(), 1);
    // Saved once, for both sources, when both have it.
    ASSERT_EQ(host.saves.size(), 4u);
    // Four records are two for each source: the sequence, then the number of sequences.
    EXPECT_EQ(host.saves[0].type, kRecordSequence);
    EXPECT_EQ(host.saves[1].type, kRecordSequenceCount);
    EXPECT_FALSE(w.AddSequence());
    EXPECT_EQ(host.warnings.back(),
              "C948 Can't add new sequence since the previously added sequence contains no zones.");
    EXPECT_FALSE(w.StateOf(kCmdAddSequence).enabled);
    ASSERT_TRUE(w.AddStep());
    EXPECT_EQ(host.Engine(1)->Events().Params().GetZoneSeqZoneCount(0), 1);
    // A step without a zone is marked by its text colour. While it is there, both another step
    // (C952) and another sequence (C949) are refused.
    PropItem* step = w.Grid().Find(SequenceItem(0, kSqStep, 1));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->TextColor(), std::optional<std::uint32_t>(0xFF0000));
    // The steps list the arena's zones without any video view.
    ASSERT_EQ(step->Options().size(), 4u);
    EXPECT_EQ(step->Options()[3].first, "ZS1.3 \"Zone 1.3\"");
    EXPECT_FALSE(w.AddStep());
    EXPECT_EQ(host.warnings.back().substr(0, 4), "C952");
    EXPECT_FALSE(w.AddSequence());
    EXPECT_EQ(host.warnings.back().substr(0, 4), "C949");
    Step(w, 0, 0, 2);
    // The choice reaches both engines, and with it the mark on the step goes away.
    EXPECT_EQ(host.Engine(0)->Events().Params().GetZoneSeqZone(0, 0), 2);
    EXPECT_EQ(host.Engine(1)->Events().Params().GetZoneSeqZone(0, 0), 2);
    EXPECT_EQ(w.Grid().Find(SequenceItem(0, kSqStep, 1))->TextColor(), std::nullopt);
    EXPECT_TRUE(w.StateOf(kCmdAddSequence).enabled);
    EXPECT_EQ(host.holds, 0);
}

// A sequence's name: another source's sequence name is refused and the old
// name shown again; a new name is saved and reaches the statistics.
TEST_F(SequenceFixture, SequenceNamesAreUniqueAcrossBehaviourSources)
{
    PropWndZoneSeq& w = host.Sequences(0);
    ASSERT_TRUE(w.AddSequence());
    // Reads the name under the engine's lock and returns a copy, which can be used after the lock
    // is gone.
    auto nameOf = [&](int source) {
        std::lock_guard<ChannelEngine> guard(*host.Engine(source));
        return host.Engine(source)->Events().GetZoneSeq(0)->name;
    };
    const std::string first = nameOf(0);
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(1));
        host.Engine(1)->Events().GetZoneSeq(0)->name = "Loop";
    }
    host.saves.clear();
    EXPECT_FALSE(w.Grid().UserCommitText(SequenceItem(0, kSqName), ""));  // the editor takes no blank name
    // The commit returns true, unlike the blank one before it: the editor takes the text, and the
    // window then refuses it and shows the old name.
    ASSERT_TRUE(w.Grid().UserCommitText(SequenceItem(0, kSqName), "Loop"));
    EXPECT_EQ(host.warnings.back(), "Sequence name must be unique.");
    EXPECT_EQ(ValueOf(w, SequenceItem(0, kSqName)), first);
    EXPECT_TRUE(host.saves.empty());
    EXPECT_TRUE(host.renamed.empty());
    ASSERT_TRUE(w.Grid().UserCommitText(SequenceItem(0, kSqName), "Tour"));
    EXPECT_EQ(nameOf(0), "Tour");
    // One record, while adding a sequence gave four: a rename is saved for this source alone.
    ASSERT_EQ(host.saves.size(), 1u);
    EXPECT_EQ(host.saves[0].type, kRecordSequence);
    EXPECT_EQ(host.renamed, std::vector<int>{0});
    // A name typed past fifty characters beeps and is cut, as the zones' are.
    host.beeps = 0;
    w.Grid().UserTypeText(SequenceItem(0, kSqName), std::string(51, 's'));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(w.Grid().Find(SequenceItem(0, kSqName))->EditText(), std::string(50, 's'));
}

TEST_F(SequenceFixture, TheLimitsAndAnArenaWithoutZones)
{
    PropWndZoneSeq& w = host.Sequences(0);
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(0));
        // Each sequence gets a step with a zone, so the refusal is about the number of sequences
        // and not about an empty last one.
        for (int i = 0; i < kMaxSequences; ++i) host.Engine(0)->Events().AddZoneSequence()->zones = {0};
    }
    // The window has not seen the sequences added directly to the engine, and the selection below
    // needs their items.
    w.RebuildGrid();
    EXPECT_FALSE(w.AddSequence());
    EXPECT_EQ(host.warnings.back(), "C950 The number of sequences can not exceed 100.");
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(0));
        host.Engine(0)->Events().GetZoneSeq(0)->zones.assign(kMaxSequenceSteps, 1);
    }
    w.Grid().Select(SequenceItem(0, kSqCategory));
    EXPECT_FALSE(w.AddStep());
    EXPECT_EQ(host.warnings.back(), "C953 Sequence can not contain more than 100 zones.");
    // A second host without the fixture's zones: an arena and one sequence, but nothing a step
    // could refer to.
    FakeHost bare(1);
    {
        std::lock_guard<ChannelEngine> guard(*bare.Engine(0));
        bare.Engine(0)->Arena().CreateArena();
        bare.Engine(0)->Events().AddZoneSequence();
    }
    PropWndZoneSeq& b = bare.Sequences(0);
    b.Grid().Select(SequenceItem(0, kSqCategory));
    EXPECT_FALSE(b.AddStep());
    EXPECT_EQ(bare.warnings.back(), "C954 Can not add new zone to the current sequence since no zones are defined.");
}

TEST_F(SequenceFixture, DeletingTheSecondOfThreeRenumbersItemsAndLowersReferences)
{
    PropWndZoneSeq& w = host.Sequences(0);
    for (int s = 0; s < 3; ++s) {
        ASSERT_TRUE(w.AddSequence());
        ASSERT_TRUE(w.AddStep());
        // Sequence s visits zone s alone, so after the deletion the zone tells which sequence is
        // now at an index.
        Step(w, s, 0, s);
    }
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(0));
        auto e = host.Engine(0)->Events().AddTrackEvent().Get();
        e->target = kTargetSequence;
        // The first event watches the third sequence and the second event the one about to be
        // deleted. The first must be renumbered, the second must block the deletion.
        e->zoneIndex = 2;
        auto on1 = host.Engine(0)->Events().AddTrackEvent().Get();
        on1->target = kTargetSequence;
        on1->zoneIndex = 1;
    }
    w.Grid().Select(SequenceItem(1, kSqCategory));
    EXPECT_FALSE(w.DeleteSequence());
    EXPECT_EQ(host.warnings.back().substr(0, 4), "C951");
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(0));
        // Pointing the event at a zone frees the sequence; its index of 1 now means a zone.
        host.Engine(0)->Events().GetEvent(1)->target = kTargetZone;
    }
    w.Grid().Select(SequenceItem(1, kSqCategory));
    ASSERT_TRUE(w.DeleteSequence());
    EXPECT_EQ(host.Engine(0)->Events().GetZoneSeqCount(), 2);
    EXPECT_EQ(host.Engine(1)->Events().GetZoneSeqCount(), 2);
    EXPECT_EQ(host.Engine(0)->Events().Params().GetEventZone(0), 1);  // sequence 3 is the second now
    EXPECT_EQ(w.Grid().Find(SequenceItem(2, kSqCategory)), nullptr);
    // The caption keeps the sequence's own number, 3, although it now stands at index 1, and its
    // step still visits zone 2.
    EXPECT_EQ(w.Grid().Find(SequenceItem(1, kSqCategory))->Caption(), "Sequence SQ1.3");
    EXPECT_EQ(host.Engine(0)->Events().Params().GetZoneSeqZone(1, 0), 2);
    EXPECT_EQ(host.experimentSaves, 1);
    // Deleting a step, then all steps through the "Zones" item.
    w.Grid().Select(SequenceItem(0, kSqStep, 1));
    ASSERT_TRUE(w.DeleteStep());
    // Removing the step is mirrored like adding it: the other engine's first sequence is empty as
    // well.
    EXPECT_EQ(host.Engine(1)->Events().Params().GetZoneSeqZoneCount(0), 0);
    EXPECT_EQ(host.holds, 0);
}

}  // namespace
}  // namespace brennot::properties
