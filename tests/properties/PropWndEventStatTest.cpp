/*
 * Tests the statistics table that shows one row per tracking event, source combination and global
 * combination. Each test fills real engines, builds an EventStatView over them, then writes result
 * fields straight into the engine objects in place of a tracking run. OnResultsReady() carries
 * those values into cell texts and background colours, which the tests read back through the grid,
 * while RefreshDefinitions() does the same for names, conditions and units. The last test checks
 * the timer logic that limits how often such refreshes run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/design/HZN_Arena.h"
#include "engine/events/HZN_EventComb.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/channel/outputs/SimulatedTriggerBox.h"
#include "properties/PropWndEventStat.h"

namespace brennot::properties {
namespace {

/// Real engines sharing one context, and the messages the table posted.
struct FakeHost : EventStatHost {
    // Initialisation is checked with EXPECT because gtest's fatal ASSERT macros return from the
    // function and cannot be used in a constructor.
    explicit FakeHost(int sources = 2)
    {
        for (int k = 0; k < sources; ++k) {
            engines.push_back(std::make_unique<ChannelEngine>(context));
            EXPECT_TRUE(engines.back()->Init(k, 640, 480));
        }
    }
    ChannelEngine* Engine(int s) override
    {
        // A source number outside the range, such as the -1 of global combinations, gives null.
        return s >= 0 && s < static_cast<int>(engines.size()) ? engines[static_cast<std::size_t>(s)].get() : nullptr;
    }
    EngineContext* SharedContext() override { return &context; }
    std::vector<int> SourcesInUse() override
    {
        std::vector<int> out;
        for (int s = 0; s < static_cast<int>(engines.size()); ++s) out.push_back(s);
        return out;
    }
    bool PhotometryMode() const override { return false; }
    int TrackingMode() const override { return mode; }
    // Messages are recorded instead of being posted, so a test can compare them in order right
    // after the call.
    void PostRowMessage(int message, int row) override { posted.emplace_back(message, row); }

    HZN_TrackEvent& Event(int s, int i)
    {
        // The guard ends on return, so the reference is used without the lock. That holds here
        // because the tests run on one thread.
        std::lock_guard<ChannelEngine> guard(*Engine(s));
        return *Engine(s)->Events().GetEvent(i);
    }
    HZN_EventComb& Comb(int s, int i)
    {
        std::lock_guard<ChannelEngine> guard(*Engine(s));
        return *Engine(s)->Events().Combinations().GetCombEvent(i);
    }
    void Add(int s, int events, int combs)
    {
        // Events and combinations are added under a single hold of the engine's lock.
        std::lock_guard<ChannelEngine> guard(*Engine(s));
        for (int k = 0; k < events; ++k) Engine(s)->Events().AddTrackEvent();
        for (int k = 0; k < combs; ++k) Engine(s)->Events().Combinations().AddComboEvent();
    }
    void AddGlobals(int n)
    {
        std::lock_guard<platform::RecursiveLock> lock(context.events.Lock());
        for (int k = 0; k < n; ++k) context.events.AddGlobalComboEvent();
    }
    void Calibrate(int s, int units)
    {
        // The bar spans 100 pixels and is set to length 10, so a speed of 50 pixels a second
        // becomes 5 units a second.
        ChannelEngine& e = *Engine(s);
        e.Calibration().SetCalibBar(0, 0, 100, 0);
        e.Calibration().SetCalibBarLength(10.0);  // 0.1 units a pixel
        e.Calibration().SetCalibrated(true);
        e.Calibration().SetCalibUnits(units);
        e.Calibration().SetUseCalibration(true);
    }

    // Declared before the engines, which are built on it, so that it is destroyed after them.
    EngineContext context;
    std::vector<std::unique_ptr<ChannelEngine>> engines;
    int mode = 1;
    std::vector<std::pair<int, int>> posted;
};

// Negative positions address the headings: column -1 holds the row labels, rows -2 and -1 the two
// heading lines.
std::string Text(EventStatView& v, int col, int row) { return v.Grid().Model().QuickGetText(col, row); }

// Rows are grouped as tracking events by source, then source combinations by source, then global
// ones. Within a group they keep the order of arrival, not of index: source 1's event 1 came
// before its event 0 and stays above it.
TEST(EventStatistics, RowsKeepTheirOrderThroughMixedInsertsAndRenumberOnRemoval)
{
    FakeHost host;
    host.Add(0, 2, 2);
    host.Add(1, 2, 1);
    host.AddGlobals(2);
    EventStatView v(host);
    // Inserted in mixed order: a global, combinations of source 1 and 0,
    // tracking events of source 1 and 0.
    const EventStatRow inserts[] = {{1, -1, 0}, {3, 1, 0}, {0, 1, 1}, {3, 0, 1}, {0, 0, 0},
                                    {1, -1, 1}, {0, 1, 0}, {3, 0, 0}, {0, 0, 1}};
    // The struct holds kind, source, index, while the call takes source, index, kind.
    for (const EventStatRow& r : inserts) v.AddEventRow(r.source, r.index, r.kind);
    const std::vector<EventStatRow> order{{0, 0, 0}, {0, 0, 1}, {0, 1, 1},  {0, 1, 0}, {3, 0, 1},
                                          {3, 0, 0}, {3, 1, 0}, {1, -1, 0}, {1, -1, 1}};
    EXPECT_EQ(v.Rows(), order);
    // Labels count from one, so source 1, index 1 reads "EV2.2".
    EXPECT_EQ(Text(v, -1, 2), "EV2.2");
    EXPECT_EQ(Text(v, kStatType, 6), "Src 2 Comb");
    EXPECT_EQ(Text(v, kStatName, 8), "Comb. 2");

    // A combination into an empty table is row 0.
    FakeHost empty(1);
    empty.Add(0, 0, 1);
    EventStatView e(empty);
    e.AddEventRow(0, 0, kEventKindSourceCombination);
    // With no tracking rows above it, the first combination must land on row 0.
    EXPECT_EQ(e.RowOf(kEventKindSourceCombination, 0, 0), 0);

    // Removing EV1.1: the later event of source 0 is now index 0, and the
    // cells moved up with their rows.
    v.RemoveEventRow(0, 0, kEventKindTrack);
    EXPECT_EQ(v.Rows().front(), (EventStatRow{0, 0, 0}));
    // The row record is renumbered to index 0, but the cell keeps the label it had as index 1.
    // This tells that the cells moved with their rows.
    EXPECT_EQ(Text(v, -1, 0), "EV1.2");
    EXPECT_EQ(v.Grid().Model().GetNumberRows(), 8);
    // A row that does not exist is ignored, so the count stays at eight.
    v.RemoveEventRow(5, 5, kEventKindTrack);  // no row: nothing
    EXPECT_EQ(v.Rows().size(), 8u);
    EXPECT_FALSE(v.GetRowInfo(-1));
    // The first global combination was row 7 and moved up by one.
    EXPECT_EQ(v.GetRowInfo(6), (EventStatRow{1, -1, 0}));
}

TEST(EventStatistics, TextsPerKindAndTheHeadingFollowTheCalibration)
{
    FakeHost host(1);
    host.Add(0, 4, 1);
    {
        // The block ends the arena handle's life before the table is built and reads the zones.
        auto arena = host.Engine(0)->Arena().CreateArena();
        arena->AddZone(std::make_unique<HZN_BasicZOI>(0))->name = "Centre";
    }
    host.Event(0, 0).zoneIndex = 0;
    host.Event(0, 0).condition = kConditionAbsent;
    // The first event keeps its default target, which the table shows as "Zone"; the others each
    // switch to a different target so that each text format appears once.
    host.Event(0, 1).target = kTargetSpeed;
    host.Event(0, 1).value = 50.0;  // pixels a second
    host.Event(0, 1).condition = kConditionBelow;
    host.Event(0, 2).target = kTargetHeadDirection;
    // A tolerance of pi/6 radians is shown as 30.0 degrees.
    host.Event(0, 2).tolerance = 3.1415927410125732 / 6;
    host.Event(0, 2).useAveragedCentroid = true;
    host.Event(0, 3).target = kTargetPhotometry;
    host.Event(0, 3).dataSource = 0;
    host.Event(0, 3).rawThreshold = 1.5;
    host.Comb(0, 0).operation = kCombXor;
    host.AddGlobals(1);
    // Set before the table is built, as the host is asked for the mode through TrackingMode().
    host.mode = 2;
    EventStatView v(host);
    // Events take rows 0 to 3, the combination row 4 and the global one row 5.
    v.RebuildTable();
    struct Case {
        int row;
        const char *type, *object, *condition;
    } cases[] = {
        {0, "Zone", "-", "Absent from \"Centre\""},
        {1, "Speed", "-", "Speed <= 50.0 pixel/s"},
        {2, "Head Dir Obj", "ACG", "Head Dir Obj (\xC2\xB1 30.0\xC2\xB0)"},
        {3, "Photo", "-", ">= 1.5000"},
        {4, "Src 1 Comb", "Mult", "XOR"},
        {5, "Global Comb", "Mult", "AND"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(v, kStatType, c.row), c.type);
        EXPECT_EQ(Text(v, kStatObject, c.row), c.object) << c.type;
        EXPECT_EQ(Text(v, kStatCondition, c.row), c.condition);
    }
    EXPECT_EQ(Text(v, kStatSignal, 0), "-");  // no box open
    EXPECT_EQ(Text(v, kStatLastLength, 0), "0.000");
    EXPECT_EQ(Text(v, kStatLastLength, 3), "-");   // photometry
    // A dash marks a value that the kind of row does not have, as opposed to "0.000" for one that
    // is merely still zero.
    EXPECT_EQ(Text(v, kStatTotalLength, 4), "-");  // combination
    EXPECT_EQ(Text(v, kStatLastLength, -2), "Track Length, pixel");

    struct Unit {
        int units;
        const char *heading, *speed;
    } units[] = {{0, "Track Length, cm", "Speed <= 5.0 cm/s"}, {1, "Track Length, in.", "Speed <= 2.0 in./s"}};
    // The threshold of 50 pixels a second is 5.0 cm/s. In inches it is 5.0 / 2.54 = 1.97, shown as
    // 2.0, so the bar length counts as centimetres in both cases.
    for (const Unit& u : units) {
        host.Calibrate(0, u.units);
        // A change of units or names reaches the existing rows through this call, with no rebuild
        // of the table.
        v.RefreshDefinitions();
        EXPECT_EQ(Text(v, kStatLastLength, -2), u.heading);
        EXPECT_EQ(Text(v, kStatCondition, 1), u.speed);
    }
    // A renamed zone reaches the row on a refresh of the definitions.
    host.Engine(0)->Arena().Access()->Zone(0)->name = "Corner";
    v.RefreshDefinitions();
    EXPECT_EQ(Text(v, kStatCondition, 0), "Absent from \"Corner\"");
}

TEST(EventStatistics, AResultsPassColoursTrueEventsAndCountsThenResetsClear)
{
    FakeHost host(1);
    host.Add(0, 2, 1);
    host.Comb(0, 0).signalType = kSignalLevel;
    EventStatView v(host);
    v.RebuildTable();
    const auto back = [&](int col, int row) { return v.Grid().Fetch(col, row).back; };
    // Taken while no event is true, so the checks below compare with the plain background without
    // naming a colour.
    const std::optional<zorvui::ColorRef> normal = back(kStatCondition, 0);

    // This is the engine's own object, so fields written here are what the next pass reads.
    HZN_TrackEvent& e = host.Event(0, 0);
    e.color = PackEventColor(200, 10, 10);
    e.computeBasic.active = true;
    e.computeBasic.occurrences = 2;
    e.computeBasic.episodeTime = 1.23456;
    e.computeBasic.totalDistance = 40.0;
    host.Comb(0, 0).computeBasic.active = true;
    host.Comb(0, 0).computeBasic.occurrences = 1;
    // Event 1 will be true but has animation off, so its row must stay plain.
    host.Event(0, 1).animate = false;
    host.Event(0, 1).computeBasic.active = true;
    v.OnResultsReady();
    EXPECT_EQ(back(kStatCondition, 0), zorvui::Rgb(200, 10, 10));
    EXPECT_EQ(back(kStatSignal, 0), normal);     // a pulse event's signal cell stays
    EXPECT_EQ(back(kStatCondition, 1), normal);  // not animated
    EXPECT_EQ(back(kStatCondition, 2), static_cast<zorvui::ColorRef>(host.Comb(0, 0).color));
    // A level signal follows the state of its combination, so the signal cell is coloured along
    // with the condition cell.
    EXPECT_EQ(back(kStatSignal, 2), static_cast<zorvui::ColorRef>(host.Comb(0, 0).color));  // level
    EXPECT_EQ(Text(v, kStatCount, 0), "2");
    // Times are rounded to three decimals: 1.23456 becomes "1.235".
    EXPECT_EQ(Text(v, kStatLastTime, 0), "1.235");
    EXPECT_EQ(Text(v, kStatTotalLength, 0), "40.000");
    EXPECT_EQ(Text(v, kStatCount, 2), "1");

    e.computeBasic.active = false;
    v.OnResultsReady();
    EXPECT_EQ(back(kStatCondition, 0), normal);
    // Two passes have run so far; building the table does not count as a refresh.
    EXPECT_EQ(v.RefreshCount(), 2);

    v.ResetAllStatistics();
    EXPECT_EQ(Text(v, kStatCount, 0), "0");
    EXPECT_EQ(Text(v, kStatLastTime, 0), "0.000");
    EXPECT_EQ(Text(v, kStatLastLength, 2), "-");
    // The combination was still true at the last pass, so its colour is taken away by the reset.
    EXPECT_EQ(back(kStatCondition, 2), normal);

    // A combination added elsewhere gets its row on the next pass.
    host.Add(0, 0, 1);
    v.OnResultsReady();
    // Two events and one combination made three rows; the pass finds the new combination and adds
    // the fourth.
    EXPECT_EQ(v.Rows().size(), 4u);
}

// A sequence differs from other events in two ways: its value cell reports progress, and its
// colour stays after the event stops being true, until a reset.
TEST(EventStatistics, ACompletedSequenceShowsNoValueAndKeepsItsStateColourUntilReset)
{
    FakeHost host(1);
    host.Add(0, 1, 0);
    HZN_TrackEvent& e = host.Event(0, 0);
    e.target = kTargetSequence;
    e.color = PackEventColor(10, 200, 10);
    // The animal is found, so the value cell tells the sequence's state.
    host.Engine(0)->Source().SetTrackingType(TrackingType::kBody);
    {
        // The block releases the animal before the table reads the engine.
        auto animal = host.Engine(0)->GetAnimal();
        animal->body.found = true;
        animal->body.full.x = animal->body.full.y = 10.0f;
    }
    EventStatView v(host);
    v.RebuildTable();
    const auto back = [&](int col) { return v.Grid().Fetch(col, 0).back; };
    const std::optional<zorvui::ColorRef> normal = back(kStatCondition);

    // Started: the value cell says so in the event's colour.
    e.compute.inProgress = true;
    v.OnResultsReady();
    EXPECT_EQ(Text(v, kStatValue, 0), "Seq started");
    EXPECT_EQ(back(kStatValue), zorvui::Rgb(10, 200, 10));
    // Completed: the event is true, its value cell plain "-".
    e.compute.inProgress = false;
    e.computeBasic.active = true;
    v.OnResultsReady();
    EXPECT_EQ(back(kStatCondition), zorvui::Rgb(10, 200, 10));
    EXPECT_EQ(Text(v, kStatValue, 0), "-");
    EXPECT_EQ(back(kStatValue), normal);
    // A second pass with unchanged results must not bring a value back.
    v.OnResultsReady();
    EXPECT_EQ(Text(v, kStatValue, 0), "-");
    e.computeBasic.active = false;
    v.OnResultsReady();
    // An ordinary event would be plain again here, as in the test above; a completed sequence
    // keeps its colour.
    EXPECT_EQ(back(kStatCondition), zorvui::Rgb(10, 200, 10));
    v.ResetEventStatistics(0, 0, kEventKindTrack);
    EXPECT_EQ(back(kStatCondition), normal);
}

TEST(EventStatistics, ARefreshRedrawsTheGridOnlyWhenItChangedACell)
{
    FakeHost host(1);
    host.Add(0, 1, 1);
    EventStatView v(host);
    v.RebuildTable();
    int redraws = 0;
    // The callback writes to a local that is destroyed before the view, so it is removed at the
    // end of the test.
    v.Grid().Model().changed = [&] { ++redraws; };
    // The counter is cleared first, so the result is the number of redraws from this one pass.
    const auto pass = [&] {
        redraws = 0;
        v.OnResultsReady();
        return redraws;
    };
    EXPECT_EQ(pass(), 0);  // the cells hold what the engine has
    HZN_TrackEvent& e = host.Event(0, 0);
    e.computeBasic.active = true;
    // Changes within a pass are gathered into a single redraw, however many cells they touch.
    EXPECT_EQ(pass(), 1);  // coloured: one redraw for the pass
    EXPECT_EQ(pass(), 0);
    e.computeBasic.occurrences = 4;
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(Text(v, kStatCount, 0), "4");
    e.computeBasic.active = false;
    EXPECT_EQ(pass(), 1);  // back to the plain background
    EXPECT_EQ(pass(), 0);
    v.Grid().Model().changed = nullptr;
}

// For a pulse output the signal cell follows the box's line, not the event: the line can be on
// while the event is false, and can stay on after the event has ended.
TEST(EventStatistics, APulseLineColoursItsSignalCellWhileTheBoxHasItOn)
{
    SimulatedTriggerBox box;  // outlives the engines, which release their lines
    FakeHost host(1);
    // The box is set before the output lines are assigned and the table is built, so that the
    // signal column can name the outputs.
    host.context.SetTriggerBox(&box);
    host.Add(0, 2, 1);
    host.Event(0, 0).outputLine = 3;
    host.Event(0, 0).color = PackEventColor(200, 10, 10);
    host.Event(0, 1).outputLine = 5;
    host.Event(0, 1).animate = false;
    host.Comb(0, 0).outputLine = 4;
    EventStatView v(host);
    v.RebuildTable();
    const auto back = [&](int col, int row) { return v.Grid().Fetch(col, row).back; };
    const std::optional<zorvui::ColorRef> normal = back(kStatSignal, 0);
    const auto lines = [&](std::initializer_list<int> on, bool start) {
        // The box is driven under its own lock, because it counts the calls made without it and
        // the test ends by checking that count.
        std::lock_guard<platform::RecursiveLock> guard(box.Lock());
        for (int line : on) start ? box.StartDigitalOutput(line) : box.StopDigitalOutput(line);
    };
    EXPECT_EQ(Text(v, kStatSignal, 0), "Digital Output 10 (LT)");

    // No event is true at this point, so a coloured signal cell can come only from the state of
    // its line.
    lines({3, 4, 5}, true);
    v.OnResultsReady();
    EXPECT_EQ(back(kStatSignal, 0), zorvui::Rgb(200, 10, 10));
    EXPECT_EQ(back(kStatCondition, 0), normal);  // the event itself is not true
    EXPECT_EQ(back(kStatSignal, 1), normal);     // not animated
    EXPECT_EQ(back(kStatSignal, 2), static_cast<zorvui::ColorRef>(host.Comb(0, 0).color));

    // The event ends while its pulse still runs: the cell waits for the box.
    host.Event(0, 0).computeBasic.active = true;
    v.OnResultsReady();
    host.Event(0, 0).computeBasic.active = false;
    v.OnResultsReady();
    EXPECT_EQ(back(kStatCondition, 0), normal);
    EXPECT_EQ(back(kStatSignal, 0), zorvui::Rgb(200, 10, 10));
    lines({3}, false);
    v.OnResultsReady();
    EXPECT_EQ(back(kStatSignal, 0), normal);
    EXPECT_EQ(back(kStatSignal, 2), static_cast<zorvui::ColorRef>(host.Comb(0, 0).color));
    // Zero shows that the table, too, held the box's lock whenever it called the box.
    EXPECT_EQ(box.UnlockedCalls(), 0);
}

TEST(EventStatistics, ColumnsFitTheirSampleTextsAndTheNameTakesTheRest)
{
    FakeHost host(1);
    EventStatView v(host);
    // A fixed width per character stands in for real text measurement and keeps the expected
    // widths computable.
    const auto sevenPixels = [](const std::string& t) { return static_cast<int>(t.size()) * 7; };
    // Every column but the name: 61 + 96 + 73 + 145 + 103 + 52 + 45 + 4 x 80.
    constexpr int kOthers = 895;
    struct Case {
        int width, name;
    } cases[] = {
        {1200, 1200 - kOthers},
        {kOthers + 70, 70},  // the rest just holds "Event Name"
        {kOthers + 69, 80},  // narrower: the heading and its margin
        {100, 80},
    };
    const zorvui::GridModel& m = v.Grid().Model();
    // With 895 pixels for the other columns, a width of 965 leaves exactly the 70 that ten
    // characters need. At 964 only 69 remain, so the name falls back to 80 and the table becomes
    // wider than its window.
    for (const Case& c : cases) {
        v.FitColumns(c.width, sevenPixels);
        EXPECT_EQ(m.GetColWidth(kStatName), c.name) << c.width;
    }
    // Eight characters take 56 pixels and the column is 5 wider. The condition column follows the
    // same sum: 20 characters, 140 pixels, 145 in all. Neither shrinks even though the last width
    // tried was 100.
    EXPECT_EQ(m.GetColWidth(-1), 61);               // "EV20.100"
    EXPECT_EQ(m.GetColWidth(kStatCondition), 145);  // Outside Zone "1.100"
    EXPECT_EQ(m.GetColWidth(kStatTotalLength), 80);
}

TEST(EventStatistics, GridPostsTheRowOnDoubleClickAndMenu)
{
    FakeHost host(1);
    host.Add(0, 3, 0);
    EventStatView v(host);
    v.RebuildTable();
    EventStatGrid& g = v.Grid();
    // The heading has two lines, row -2 above row -1.
    EXPECT_EQ(g.Model().QuickGetText(7, -2), "Time, s");
    EXPECT_EQ(g.Model().QuickGetText(8, -1), "Cumulative");
    EXPECT_EQ(g.Model().QuickGetText(-1, -2), "No.");
    g.DoubleClick(kStatTotalLength, 2);
    g.OnMenuStart(0, -1, 2);  // over a heading: not filled
    // A menu opened over a heading has no event to act on, so it stays empty.
    EXPECT_TRUE(g.MenuItems().empty());
    g.OnMenuStart(3, 1, 1);
    ASSERT_EQ(g.MenuItems().size(), 2u);
    EXPECT_EQ(g.MenuItems()[0].second, "Reset Selected Event");
    g.OnMenuCommand(3, 1, 1, kMenuResetSelected);
    g.OnMenuCommand(3, 0, 1, kMenuResetAll);
    // The grid only posts a message with the row; the menu commands are recorded here and carry
    // the row that was clicked.
    EXPECT_EQ(host.posted, (std::vector<std::pair<int, int>>{{1033, 2}, {1034, 1}, {1035, 0}}));
    g.SetCellDecimals(kStatCount, 0, 2);
    // Only the display format changes: the same zero count is now shown with two decimals.
    EXPECT_EQ(g.Model().QuickGetText(kStatCount, 0), "0.00");
}

}  // namespace
}  // namespace brennot::properties

namespace brennot::properties {
namespace {

// Plays the timer by hand: Request() returns how long to wait when a refresh must be scheduled,
// and nothing when one is already pending.
TEST(EventStatistics, FourSourcesAt100FramesASecondGiveAboutThirtyRefreshes)
{
    // Results of four sources at 100 frames a second, each 10 ms apart and
    // 2.5 ms after the previous source's; the refresh runs when its wait is up.
    RefreshCoalescer coalescer;
    int refreshes = 0;
    double due = -1.0;
    // 400 results spaced 2.5 ms apart cover one second.
    for (int k = 0; k < 400; ++k) {
        const double now = k * 0.0025;
        // A due refresh runs before the new result is handed in, so a result arriving at that
        // moment can schedule the next one.
        if (due >= 0.0 && now >= due) {
            // The due time is passed, not the current one, as if the timer had fired exactly on
            // time.
            coalescer.Ran(due);
            ++refreshes;
            due = -1.0;
        }
        // The condition tests whether a wait was returned, not its value, so a wait of 0.0 still
        // schedules a refresh.
        if (const std::optional<double> wait = coalescer.Request(now)) due = now + *wait;
    }
    EXPECT_GE(refreshes, 29);
    EXPECT_LE(refreshes, 31);
    // A lone result after a quiet spell is shown at once.
    RefreshCoalescer idle;
    EXPECT_EQ(idle.Request(5.0), 0.0);
    // The refresh asked for at 5.0 has not been reported as run, so a result 1 ms later joins it
    // and gets no wait of its own.
    EXPECT_FALSE(idle.Request(5.001));
}

}  // namespace
}  // namespace brennot::properties
