/*
 * Sets up source slots in a FakeSources, builds an AllSourcesControl over them and checks what it
 * answers and what it asks of each source. The control reads the slots anew at each query, so a
 * test may change a slot or the configuration after building it. Requests come back as text in
 * `calls`, which fixes their order as well as their arguments. Marks come from a clock function
 * passed in by the test, so their values are known beforehand. The configuration numbers 0, 1 and
 * 2 stand for nothing, cameras and files.
 */
#include <gtest/gtest.h>

#include "FakeSources.h"
#include "recording/control/AllSourcesControl.h"

namespace brennot::recording {
namespace {

using test::FakeSources;

TEST(AllSourcesControl, RecordingQueriesOverTheEnabledSources)
{
    struct Case {
        const char* name;
        int config;
        // The position in the vector is the slot: {false, true} leaves slot 0 idle and slot 1
        // writing, so a source other than 0 records.
        std::vector<bool> writing;  // one per enabled source
        bool any, all, noOtherThan0;
    };
    const Case cases[] = {
        {"nothing configured", 0, {}, false, false, true},  {"cameras, none enabled", 1, {}, false, false, true},
        {"files, none enabled", 2, {}, false, false, true}, {"one of two writes", 1, {true, false}, true, false, true},
        {"both write", 1, {true, true}, true, true, false}, {"second writes", 2, {false, true}, true, false, false},
    };
    for (const Case& c : cases) {
        FakeSources sources;
        sources.config = c.config;
        for (std::size_t i = 0; i < c.writing.size(); ++i) sources.Use(static_cast<int>(i)).writing = c.writing[i];
        AllSourcesControl control(sources, [] { return 7; });
        EXPECT_EQ(control.IsAnySourceRecording(), c.any) << c.name;
        // With no source enabled the answer is false: an empty set does not count as all
        // recording.
        EXPECT_EQ(control.AreAllSourcesRecording(), c.all) << c.name;
        EXPECT_EQ(control.IsNoOtherSourceRecording(0), c.noOtherThan0) << c.name;
    }
}

TEST(AllSourcesControl, ARecordingInProgressIsAnyWritingPreparedOrArmedSource)
{
    struct Case {
        bool writing, prepared, engineArmed, controllerArmed, active;
    };
    const Case cases[] = {{false, false, false, false, false},
                          {true, false, false, false, true},
                          {false, true, false, false, true},
                          {false, false, true, false, true},
                          {false, false, false, true, true}};
    for (const Case& c : cases) {
        FakeSources sources;
        // Slot 0 stays idle, so one flag on slot 1 must be enough to make the whole answer true.
        sources.Use(0);
        FakeSources::State& s = sources.Use(1);
        s.writing = c.writing;
        s.prepared = c.prepared;
        s.engineArmed = c.engineArmed;
        AllSourcesControl control(sources);
        control.SetArmedFlagOnly(c.controllerArmed);
        EXPECT_EQ(control.IsAnyRecordingActive(), c.active)
            << c.writing << c.prepared << c.engineArmed << c.controllerArmed;
    }
}

TEST(AllSourcesControl, MarksAndModesReachTheSourcesInUse)
{
    FakeSources sources;
    sources.Use(0);
    sources.Use(2).behaviour = false;  // a photometry source keeps its tracker
    // Each mark reads the clock once and hands that value to both sources: 100 for the begin, 101
    // for the stop.
    std::int64_t now = 100;
    AllSourcesControl control(sources, [&now] { return now++; });
    control.MarkRecordingBegin();
    control.MarkStop();
    control.SetTrackingMode(TrackingType::kBody);
    control.SetArmedState(true);
    EXPECT_EQ(control.RecordingBeginMark(), 100);
    EXPECT_EQ(control.StopMark(), 101);
    // Slot 1 is not in use and gets no request. Slot 2 gets the marks and the arming but no mode.
    EXPECT_EQ(sources.calls, (std::vector<std::string>{"begin 0 100", "begin 2 100", "stop 0 101", "stop 2 101",
                                                       "mode 0 1", "arm 0 0", "arm 2 0"}));
    EXPECT_TRUE(control.IsArmed());
    EXPECT_FALSE(control.IsMarkersTracking());
    control.SetTrackingMode(TrackingType::kExtendedMarkers);
    EXPECT_TRUE(control.IsMarkersTracking());
}

TEST(AllSourcesControl, Aggregates)
{
    FakeSources sources;
    sources.config = 2;
    FakeSources::State& a = sources.Use(0, false);
    a.writing = true;
    a.statusFirst = 4;
    a.statusSecond = 10;
    a.byteCount = 1000;
    FakeSources::State& b = sources.Use(1, false);
    b.writing = true;
    b.statusFirst = 9;
    b.statusSecond = 30;
    b.byteCount = 500;
    b.freeSpace = 7;
    // Its 1 would be the minimum if idle sources counted; the writing ones give min(10, 30) = 10.
    sources.Use(2, false).statusSecond = 1;  // not writing: not counted
    AllSourcesControl control(sources);
    EXPECT_EQ(control.GetMinimumStatus(), 10);  // the minimum itself, not divided by the count
    EXPECT_EQ(control.GetMaximumStatus(), 9);
    EXPECT_EQ(control.GetByteSum(), 1500);
    EXPECT_EQ(control.GetFreeSpace(), 0);  // the first writing source's
    FakeSources none;
    AllSourcesControl idle(none);
    EXPECT_EQ(idle.GetMinimumStatus(), 0);
    EXPECT_EQ(idle.GetMaximumStatus(), 0);
}

TEST(AllSourcesControl, CamerasStarted)
{
    FakeSources sources;
    AllSourcesControl control(sources);
    EXPECT_FALSE(control.AreAllCamerasStarted());  // no camera
    sources.Use(0).prepared = true;
    sources.Use(1);
    EXPECT_FALSE(control.AreAllCamerasStarted());
    EXPECT_TRUE(control.IsAnyCameraStarted());
    // One camera prepared is enough for "any", while "all" turns true with this second one.
    sources.states[1].prepared = true;
    EXPECT_TRUE(control.AreAllCamerasStarted());
    // Both slots are still prepared: the configuration alone turns the answer to false for files
    // and to true for nothing configured.
    sources.config = 2;
    EXPECT_FALSE(control.AreAllCamerasStarted());
    sources.config = 0;
    EXPECT_TRUE(control.AreAllCamerasStarted());
}

}  // namespace
}  // namespace brennot::recording
