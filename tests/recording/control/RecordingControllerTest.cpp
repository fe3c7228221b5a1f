// The recording controller over fake sources: what each command, step and
// recorder report asks of the engines, the naming and the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FakeSources.h"
#include "recording/control/RecordingController.h"
#include "support/TempDir.h"

namespace brennot::recording {
namespace {

// Stands in for the window and keeps what the controller says as plain text in order of arrival.
// Boxes and log lines are held apart because a refusal may be shown, logged or both, and the tests
// check each way on its own. `experiment` and `overlay` are the two answers that the controller's
// arming checks ask for.
struct FakeWindow : RecordingWindowPort {
    std::vector<std::string> boxes, lines, timers;
    int unlocks = 0;
    std::vector<int> graphsReset;
    void UnlockSettingsWindows() override { ++unlocks; }
    void ResetPhotometryGraphs(int source) override { graphsReset.push_back(source); }
    bool experiment = true;
    int overlay = 0;
    void ShowBox(const std::string& text, const std::string& = {}) override { boxes.push_back(text); }
    void Log(const char* code, const std::string& text) override { lines.push_back(std::string(code) + " " + text); }
    // No timer runs here. A test reads the text, such as "start 105 1000" for timer 105 every 1000
    // ms, and calls OnCountdownTick itself.
    void StartTimer(int id, int ms) override
    {
        timers.push_back("start " + std::to_string(id) + " " + std::to_string(ms));
    }
    void KillTimer(int id) override { timers.push_back("kill " + std::to_string(id)); }
    bool HasExperiment() const override { return experiment; }
    int CurrentOverlay() const override { return overlay; }
    // Searching backwards from position 0 can match at the start alone, so this is a starts-with
    // test. A short prefix such as "C141" therefore covers each line of that code, which makes
    // EXPECT_FALSE strict; but a prefix also matches a longer text that goes on after it.
    bool Logged(const std::string& prefix) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

/// Engines whose recorders prepare, start and stop at once; the recorder
/// states live in the FakeSources the controller's aggregates read.
struct FakeEngines : RecordingEnginePort {
    // Holds a reference to the same sources the control reads, so a start requested here is at
    // once visible to the control's queries. The sources must outlive the engines.
    explicit FakeEngines(test::FakeSources& s) : sources(s) {}
    test::FakeSources& sources;
    std::filesystem::path folder;
    std::vector<std::string> calls;
    bool boxOpen = true;
    bool diskRoom = true;
    bool preparable = true;
    std::vector<int> inputLines{3};
    // Kept apart from State::engineArmed, and arming leaves no entry in `calls`; tests read this
    // array instead.
    std::array<bool, 8> armed{};
    std::array<bool, 8> closing{};
    std::array<bool, 8> photometry{};
    bool retracking = false;

    SourceAccess::State& S(int i) { return sources.states[static_cast<std::size_t>(i)]; }
    const SourceAccess::State& S(int i) const { return sources.states[static_cast<std::size_t>(i)]; }
    void Call(const std::string& what, int i) { calls.push_back(what + " " + std::to_string(i)); }

    int SourceCount() const override { return 8; }
    int VideoConfiguration() const override { return sources.config; }
    bool IsEnabled(int i) const override { return S(i).exists && S(i).enabled; }
    bool IsBehaviour(int i) const override { return !photometry[static_cast<std::size_t>(i)]; }
    bool IsRetrackingFiles() const override { return retracking; }
    bool HasEnoughDiskSpace(int) override { return diskRoom; }
    // A start clears `prepared` and sets `writing` together, so a recorder stays ready across its
    // start and stops being ready when it is stopped or discarded.
    bool IsRecorderReady(int i) const override { return S(i).prepared || S(i).writing; }
    bool IsRecorderWriting(int i) const override { return S(i).writing; }
    bool IsRecorderPaused(int i) const override { return S(i).paused; }
    bool IsRecorderClosing(int i) const override { return closing[static_cast<std::size_t>(i)]; }
    bool PrepareRecorder(int i) override
    {
        Call("prepare", i);
        S(i).prepared = preparable;
        return preparable;
    }
    // Does the same as PrepareRecorder under another name in `calls`, so that a test can tell the
    // preparation after a recording from the first one.
    bool RearmRecorder(int i) override
    {
        Call("rearm", i);
        S(i).prepared = preparable;
        return preparable;
    }
    void DiscardPrepared(int i) override
    {
        // Discarding a recorder that holds nothing prepared leaves no entry, so tests that compare
        // the whole call list do not depend on such empty requests.
        if (S(i).prepared) Call("discard", i);
        S(i).prepared = false;
    }
    // One entry for all sources, which lets tests count starts. It sets each source in use to
    // writing without asking whether it was prepared; a test of a failed preparation must
    // therefore check that this call did not come.
    void RequestStartAll() override
    {
        calls.push_back("start all");
        for (int i = 0; i < 8; ++i)
            if (S(i).inUse) {
                S(i).prepared = false;
                S(i).writing = true;
            }
    }
    void RequestStart(int i) override
    {
        Call("start", i);
        S(i).prepared = false;
        S(i).writing = true;
    }
    void RequestStop(int i) override
    {
        Call("stop", i);
        S(i).writing = false;
    }
    // Pausing records the request and leaves State::paused as it was; a test that needs a paused
    // source sets the flag itself.
    void RequestPause(int i) override { Call("pause", i); }
    void RequestResume(int i) override { Call("resume", i); }
    void SetDelayedStart(int i, bool on, double) override { Call(on ? "delay on" : "delay off", i); }
    void SetEngineArmed(int i, bool a) override { armed[static_cast<std::size_t>(i)] = a; }
    bool IsEngineArmed(int i) const override { return armed[static_cast<std::size_t>(i)]; }
    // Each source gets its own numbers, so a mixed-up index shows in the text: source 1 gives "1
    // dropped frame(s), 2 MQU", source 0 would give zeros.
    RecordingCounts Counts(int i) const override { return {i, 2 * i}; }
    double FreeSpace(int) override { return 3.5 * 1073741824.0; }
    // Names count from 1 while sources count from 0: "Session1_2" in an expected text is source 1.
    std::string RecordingName(int i) const override { return "Session1_" + std::to_string(i + 1); }
    std::filesystem::path RecordingFolderOf(int) const override { return folder; }
    bool IsTriggerBoxOpen() const override { return boxOpen; }
    void StartBoxPulses(int i) override { Call("pulses on", i); }
    void StopBoxPulses(int i) override { Call("pulses off", i); }
    int InputEventCount() const override { return static_cast<int>(inputLines.size()); }
    // An index outside the list gives -1, the same answer as an event without a line, so the
    // controller meets one value for both cases.
    int InputEventLine(int index) const override
    {
        return index >= 0 && index < InputEventCount() ? inputLines[static_cast<std::size_t>(index)] : -1;
    }
};

// Counts the naming steps. `prepared` counts attempts, also failed ones; afterwards `added` or
// `givenUp` tells whether the prepared session became a recording or was dropped.
struct FakeNaming : RecordingNamingPort {
    int prepared = 0, givenUp = 0, added = 0;
    bool succeeds = true;
    bool dialogOpen = false;
    bool PrepareRecordingFiles(int) override
    {
        ++prepared;
        return succeeds;
    }
    void AddSessionsForRecording(int) override { ++added; }
    void GiveUpPreparedSession(int) override { ++givenUp; }
    bool NamingDialogOpen() const override { return dialogOpen; }
};

/// Two cameras in use, a box with an input line, an experiment, a data folder.
struct Rig {
    // Members are built in the order they are declared, not in the order of this list, so the
    // sources, conditions, window, engines and naming must stay declared above the controller that
    // is given them. The clock function captures `this`, so a Rig must stay where it was built: a
    // copy would go on using the first one's clock. The folder is a real temporary directory
    // because a start checks that it exists.
    Rig()
        : control(sources, [this] { return ++clock; }),
          engines(sources),
          controller(control, conditions, window, engines, naming)
    {
        sources.Use(0);
        sources.Use(1);
        engines.folder = dir.path();
    }
    // Arm is a toggle, so this must be called on a rig that is not armed yet; a second call would
    // disarm it. A failed ASSERT here ends this helper but not the test that called it.
    void ArmForInput()
    {
        conditions.startKind = RecordingStartStop::kAtInputEvent;
        conditions.startInputEvent = 0;
        controller.Arm();
        ASSERT_TRUE(controller.IsArmed());
    }
    brennot::test::TempDir dir{"brennot-controller"};
    test::FakeSources sources;
    std::int64_t clock = 0;
    AllSourcesControl control;
    RecordingStartStop conditions;
    FakeWindow window;
    FakeEngines engines;
    FakeNaming naming;
    RecordingController controller;
};

TEST(RecordingController, ArmPreparesTheFilesAndWaitsForTheInput)
{
    Rig rig;
    rig.ArmForInput();
    EXPECT_EQ(rig.naming.prepared, 1);
    // Prepared ahead of the input, so that the input has nothing left to do but start the
    // recorders.
    EXPECT_TRUE(rig.sources.states[0].prepared && rig.sources.states[1].prepared);
    EXPECT_TRUE(rig.engines.armed[0] && rig.engines.armed[1]);
    EXPECT_TRUE(rig.window.Logged("C224 Waiting to start recording"));
    EXPECT_TRUE(rig.window.boxes.empty());
}

// A second Arm disarms whatever the checks would say now, and the files
// prepared for the start go.
TEST(RecordingController, ArmWhileArmedDisarmsEvenWhenTheBoxIsGoneAndDropsThePreparedFiles)
{
    Rig rig;
    rig.ArmForInput();
    // If the checks ran before the toggle, this would bring up a box and leave the rig armed.
    rig.engines.boxOpen = false;  // unplugged meanwhile
    rig.controller.Arm();
    EXPECT_FALSE(rig.controller.IsArmed());
    EXPECT_TRUE(rig.window.boxes.empty());
    EXPECT_TRUE(rig.window.Logged("C136 Remote control disabled"));
    EXPECT_FALSE(rig.sources.states[0].prepared || rig.sources.states[1].prepared);
    // The session named for the start is given up together with the files, so that its name does
    // not stay taken by a recording that never came.
    EXPECT_EQ(rig.naming.givenUp, 1);
    EXPECT_FALSE(rig.engines.armed[0]);
}

TEST(RecordingController, ArmRefusalsAllShowAndArmNothing)
{
    Rig rig;
    rig.conditions.startKind = RecordingStartStop::kAtInputEvent;
    rig.conditions.startInputEvent = 0;
    // Two reasons at once: the first one must not hide the second, and the box is expected to be
    // named before the experiment.
    rig.engines.boxOpen = false;
    rig.window.experiment = false;
    rig.controller.Arm();
    ASSERT_EQ(rig.window.boxes.size(), 2u);
    EXPECT_NE(rig.window.boxes[0].find("Trigger Box has not been detected"), std::string::npos);
    EXPECT_NE(rig.window.boxes[1].find("experiment has not been selected"), std::string::npos);
    EXPECT_FALSE(rig.controller.IsArmed());

    // The box present but the start event without a line; and another overlay.
    Rig other;
    other.conditions.startKind = RecordingStartStop::kAtInputEvent;
    other.conditions.startInputEvent = 0;
    // The event exists but has no line, which is told with the event's number and not as an absent
    // box.
    other.engines.inputLines = {-1};
    other.controller.Arm();
    ASSERT_EQ(other.window.boxes.size(), 1u);
    EXPECT_NE(other.window.boxes[0].find("digital input event 0, since no digital inputs"), std::string::npos);
    // With the line repaired the overlay is the one obstacle left. The box of the first attempt is
    // still in the list, hence back().
    other.engines.inputLines = {2};
    other.window.overlay = 1;
    other.controller.Arm();
    EXPECT_NE(other.window.boxes.back().find("original overlay"), std::string::npos);
    EXPECT_FALSE(other.controller.IsArmed());
    // Both attempts were refused before the naming began, so no session has to be given up.
    EXPECT_EQ(other.naming.prepared, 0);
}

TEST(RecordingController, FailedPreparationLeavesTheSourcesUnarmed)
{
    Rig rig;
    // The arming checks pass and the recorders fail after them. The "waiting" line C224 must come
    // after the preparation, or the user would be told to wait for a start that cannot happen.
    rig.engines.preparable = false;
    rig.conditions.startKind = RecordingStartStop::kAtInputEvent;
    rig.conditions.startInputEvent = 0;
    rig.controller.Arm();
    EXPECT_FALSE(rig.controller.IsArmed());
    EXPECT_FALSE(rig.controller.FilesPrepared());
    EXPECT_FALSE(rig.window.Logged("C224"));
}

TEST(RecordingController, RecordStartsAllSourcesInTwoPhasesAndLogsThem)
{
    Rig rig;
    rig.controller.Record();
    // Every recorder prepared first, then the starts, then the box's pulses.
    const std::vector<std::string> expected{"prepare 0", "prepare 1", "start all", "pulses on -1"};
    EXPECT_EQ(rig.engines.calls, expected);
    EXPECT_TRUE(rig.controller.IsRecordingAll());
    EXPECT_EQ(rig.naming.added, 1);
    // 3.5 * 1073741824 bytes from the fake engines, divided by 1024 three times, give 3.50 GB.
    EXPECT_TRUE(rig.window.Logged("C134 3.50 GB of disk space remaining"));
    EXPECT_TRUE(rig.window.Logged("C141 Recording \"Session1_1\" started"));
    EXPECT_TRUE(rig.window.Logged("C141 Recording \"Session1_2\" started"));

    rig.controller.Stop();
    EXPECT_FALSE(rig.controller.IsRecordingAll());
    // The numbers are those the fake gives for source 1, so each stop line takes the counts of its
    // own source.
    EXPECT_TRUE(rig.window.Logged("C142 Recording \"Session1_2\" stopped (1 dropped frame(s), 2 MQU)"));
}

// The photometry traces of the cameras start afresh with a recording of
// all sources.
TEST(RecordingController, RecordResetsThePhotometryGraphsOfThePhotometrySources)
{
    Rig rig;
    rig.sources.Use(2);
    // Source 0 remains a behaviour source and also records; its absence from the expected list
    // shows that the reset goes by kind and not by recording.
    rig.engines.photometry[1] = rig.engines.photometry[2] = true;
    rig.controller.Record();
    ASSERT_TRUE(rig.controller.IsRecordingAll());
    EXPECT_EQ(rig.window.graphsReset, (std::vector<int>{1, 2}));
}

// The stop makes the settings windows editable again where a recording
// locked what is otherwise editable: with cameras, and with files that are
// tracked again; files shown with their recorded data keep them read-only.
TEST(RecordingController, TheStopUnlocksTheSettingsWindowsOnlyWithCamerasOrRetrackedFiles)
{
    struct Case {
        int config;
        bool retracking;
        int unlocks;
    };
    for (const Case& c : {Case{1, false, 1}, Case{2, true, 1}, Case{2, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.config) + (c.retracking ? " retracking" : ""));
        Rig rig;
        rig.sources.config = c.config;
        rig.engines.retracking = c.retracking;
        // Nothing was recorded before: the unlocking follows from the configuration and the
        // retracking alone. Configuration 2 appears twice, so that retracking is the one
        // difference between the last two cases.
        rig.controller.StopRecordingAll();
        EXPECT_EQ(rig.window.unlocks, c.unlocks);
    }
}

TEST(RecordingController, StartRefusalsChangeNothing)
{
    {
        SCOPED_TRACE("data folder gone");
        Rig rig;
        // The path is made up but no directory is created there, so it looks like a folder removed
        // while the program runs.
        rig.engines.folder = rig.dir.path() / "deleted";
        rig.controller.Record();
        EXPECT_EQ(rig.window.boxes,
                  std::vector<std::string>{"C911 Recording folder doesn't exist. Please choose another one."});
        EXPECT_FALSE(rig.window.Logged("C141"));
        EXPECT_FALSE(rig.controller.IsRecordingAll());
        EXPECT_FALSE(rig.sources.states[0].writing);
        // The sessions the start named are given up, not made.
        EXPECT_EQ(rig.naming.added, 0);
        EXPECT_EQ(rig.naming.givenUp, 1);
    }
    {
        SCOPED_TRACE("low disk");
        Rig rig;
        rig.engines.diskRoom = false;
        rig.controller.Record();
        // One box speaks for all sources, while the log names each source. The disk is checked
        // before the naming, so no session was prepared and none has to be given up.
        EXPECT_EQ(rig.window.boxes, std::vector<std::string>{"C162 Can not start recording due to low disk space."});
        EXPECT_TRUE(rig.window.Logged("C162 Can not start recording \"Session1_2\" due to low disk space."));
        EXPECT_EQ(rig.naming.prepared, 0);
    }
    {
        SCOPED_TRACE("a recorder that cannot prepare");
        Rig rig;
        rig.engines.preparable = false;
        rig.controller.Record();
        EXPECT_FALSE(rig.controller.IsRecordingAll());
        // The states cannot show this by themselves, because the fake's start would set unprepared
        // sources to writing too. The call list shows that the second phase was not reached.
        EXPECT_EQ(std::count(rig.engines.calls.begin(), rig.engines.calls.end(), "start all"), 0);
        EXPECT_FALSE(rig.window.Logged("C141"));
        EXPECT_EQ(rig.naming.added, 0);
        EXPECT_EQ(rig.naming.givenUp, 1);
    }
    {
        SCOPED_TRACE("start at an input needs Arm");
        Rig rig;
        // With this condition Record does nothing at all, not even a preparation; the start is
        // left to Arm and the input that follows it.
        rig.conditions.startKind = RecordingStartStop::kAtInputEvent;
        rig.controller.Record();
        EXPECT_TRUE(rig.engines.calls.empty());
        EXPECT_EQ(rig.naming.prepared, 0);
    }
}

TEST(RecordingController, CountdownStartsAfterItsTotalAndCancellingClearsTheWait)
{
    Rig rig;
    rig.conditions.startKind = RecordingStartStop::kAfterTime;
    // The total is put together from three fields, so the two others are set to zero to leave
    // exactly 3 seconds.
    rig.conditions.startHours = rig.conditions.startMinutes = 0;
    rig.conditions.startSeconds = 3;
    // Has to follow the changes to the fields: the countdown takes the total that is worked out
    // here.
    rig.conditions.UpdateSeconds();
    rig.controller.Record();
    EXPECT_TRUE(rig.controller.IsStartDelayAllRunning());
    EXPECT_EQ(rig.window.timers, std::vector<std::string>{"start 105 1000"});
    EXPECT_TRUE(rig.window.Logged("C224 Waiting to start recording"));
    // The test plays the timer. Ticks 1 and 2 of the 3 seconds must log no start; the third one
    // starts the recording and kills timer 105.
    rig.controller.OnCountdownTick(kTimerStartDelayAll);
    rig.controller.OnCountdownTick(kTimerStartDelayAll);
    EXPECT_FALSE(rig.window.Logged("C141"));
    rig.controller.OnCountdownTick(kTimerStartDelayAll);
    EXPECT_TRUE(rig.window.Logged("C141 Recording \"Session1_1\" started"));
    EXPECT_FALSE(rig.controller.IsStartDelayAllRunning());
    EXPECT_EQ(rig.window.timers.back(), "kill 105");

    // Cancelling a countdown: off clears the waiting flags and the engines' delayed start.
    Rig other;
    // The countdown of all sources and that of a single source run side by side and are cancelled
    // separately. Source 1 has a timer of its own, 107, so cancelling the first leaves the second
    // in place until its own call.
    other.controller.ArmStartDelayAll(true);
    other.controller.ArmStartDelaySource(1, true);
    other.controller.ArmStartDelayAll(false);
    other.controller.ArmStartDelaySource(1, false);
    EXPECT_FALSE(other.controller.IsStartDelayAllRunning());
    EXPECT_FALSE(other.controller.IsStartDelayRunning(1));
    EXPECT_EQ(other.engines.calls.back(), "delay off 1");
    EXPECT_EQ(other.window.timers.back(), "kill 107");
}

TEST(RecordingController, PerSourceCommandsSayLocallyAndTheAllSourcesPauseDoesNot)
{
    Rig rig;
    rig.controller.RecordSource(1);
    // A single source goes through the same three steps as a start of all, but with its own index
    // in the start and in the pulses; source 0 is not touched.
    EXPECT_EQ(rig.engines.calls, (std::vector<std::string>{"prepare 1", "start 1", "pulses on 1"}));
    // Holds after the start as well, although the fake has cleared the recorder's own `prepared`
    // by then: the controller keeps a mark of its own.
    EXPECT_TRUE(rig.controller.IsSourcePrepared(1));
    rig.controller.PauseSource(1);
    EXPECT_TRUE(rig.window.Logged("C143 Recording \"Session1_2\" paused locally"));
    // The fake's pause changes no state. With the flag set, the same command now means resume.
    rig.sources.states[1].paused = true;
    rig.controller.PauseSource(1);
    EXPECT_TRUE(rig.window.Logged("C144 Recording \"Session1_2\" resumed locally"));

    // Some but not all paused: the all-sources Pause pauses all.
    rig.sources.states[0].writing = true;
    rig.controller.Pause();
    EXPECT_TRUE(rig.window.Logged("C143 Recording \"Session1_1\" paused"));
    EXPECT_TRUE(rig.window.Logged("C143 Recording \"Session1_2\" paused"));
    rig.sources.states[0].paused = true;
    rig.controller.Pause();
    EXPECT_TRUE(rig.window.Logged("C144 Recording \"Session1_1\" resumed"));
    // The check above is a prefix and would also accept "resumed locally", so the local wording
    // has to be ruled out separately.
    EXPECT_FALSE(rig.window.Logged("C144 Recording \"Session1_1\" resumed locally"));
}

TEST(RecordingController, RecorderReportsOfFailureStopAndSay)
{
    struct Case {
        // Each case gives the beginning of the log line and of the box, not the whole text. A null
        // box means that the event is logged without disturbing the user.
        std::int64_t code;
        const char* line;
        const char* box;
    };
    const Case cases[] = {
        {kEventSizeLimit, "C158 Recording \"Session1_2\" stopped since file size on on FAT32", "C158 Can't create"},
        {kEventLowDisk, "C159 Recording \"Session1_2\" stopped due to low disk space (1 dropped frame(s), 2 MQU)",
         "C159 Recording stopped due to low disk space."},
        {kEventDiskUnknown, "C967 Can not start recording since disk information", "C967 Can not start"},
        {kEventNoFileName, "C966 Can not start recording \"Session1_2\" since it has no valid file name",
         "C966 Can not start recording \"Session1_2\" since it has no valid file name."},
        {kEventLowDiskAtStart, "C969 Can not start recording due to low disk space.", "C969 Can not start"},
        {kEventDateChanged, "C167 Date has changed since the last file was recorded.", nullptr},
        {kEventFilesNotCreated, "C156 Can not start recording \"Session1_2\" since its files could not be created",
         "C156 Can not start recording \"Session1_2\" since its files could not be created in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Rig rig;
        // Armed but not started, so nothing is writing when the report comes. What changes is the
        // armed state, checked at the end of each case.
        rig.ArmForInput();
        rig.controller.OnRecorderEvent(c.code, 1);
        EXPECT_TRUE(rig.window.Logged(c.line));
        if (c.box) {
            ASSERT_EQ(rig.window.boxes.size(), 1u);
            EXPECT_EQ(rig.window.boxes[0].rfind(c.box, 0), 0u);
        } else {
            EXPECT_TRUE(rig.window.boxes.empty());
        }
        // The stops that end the recording give the armed state up too.
        const bool finishes = c.code >= kEventLowDisk && c.code <= kEventLowDiskAtStart;
        EXPECT_EQ(rig.controller.IsArmed(), !finishes);
    }
    Rig rig;
    // A code that means nothing to the controller, then a known code from source 9, while the
    // slots run from 0 to 7. Both must be ignored without a line.
    rig.controller.OnRecorderEvent(42, 0);
    rig.controller.OnRecorderEvent(kEventClosed, 9);
    EXPECT_TRUE(rig.window.lines.empty());
}

// A video that can no longer be written ends the recording as low disk
// space does, and the user is told which recording, where, and what to do.
TEST(RecordingController, WriteFailureEndsTheRecordingAndSaysWhichAndWhere)
{
    // The armed run needs its own case: a plain stop keeps the arming and prepares the next
    // recording, whereas a write failure must end both.
    for (const bool armed : {true, false}) {
        SCOPED_TRACE(armed ? "armed, started by the input" : "recorded by hand");
        Rig rig;
        if (armed) {
            rig.ArmForInput();
            rig.controller.OnRecorderEvent(kEventStartInput, 0);
        } else {
            rig.controller.Record();
        }
        ASSERT_TRUE(rig.controller.IsRecordingAll());
        // Drops the begin and arm requests of the start, so that the stops looked for below come
        // from the failure.
        rig.sources.calls.clear();
        rig.controller.OnRecorderEvent(kEventWriteFailed, 1);
        EXPECT_TRUE(
            rig.window.Logged("C153 Recording \"Session1_2\" stopped since its video file could not be "
                              "written (1 dropped frame(s), 2 MQU)"));
        ASSERT_EQ(rig.window.boxes.size(), 1u);
        const std::string& box = rig.window.boxes[0];
        EXPECT_EQ(box.rfind("C153 Recording \"Session1_2\" stopped", 0), 0u);
        EXPECT_NE(box.find(rig.dir.path().string()), std::string::npos);
        EXPECT_NE(box.find("recording drive"), std::string::npos);
        // Nothing records or waits any more: every source was asked to stop.
        EXPECT_FALSE(rig.controller.IsRecordingAll());
        EXPECT_FALSE(rig.controller.IsArmed());
        EXPECT_FALSE(rig.engines.armed[0] || rig.engines.armed[1]);
        // An entry carries the clock's mark after the index, as in "stop 0 5". The mark is left
        // out of the comparison, and the blank closes the index.
        for (const char* stop : {"stop 0 ", "stop 1 "})
            EXPECT_TRUE(std::any_of(rig.sources.calls.begin(), rig.sources.calls.end(), [&](const std::string& c) {
                return c.rfind(stop, 0) == 0;
            })) << stop;
    }
}

// A source recorded on its own stops alone; the other source's own
// recording goes on, and the failed one's later stop report stops nothing.
TEST(RecordingController, WriteFailureOfASourceRecordedAloneStopsOnlyThatSource)
{
    Rig rig;
    rig.controller.RecordSource(0);
    rig.controller.RecordSource(1);
    // Leaves the two starts out, so the list below shows just what the failure brought about.
    rig.engines.calls.clear();
    rig.controller.OnRecorderEvent(kEventWriteFailed, 1);
    EXPECT_EQ(rig.engines.calls, (std::vector<std::string>{"stop 1", "pulses off 1"}));
    EXPECT_TRUE(rig.sources.states[0].writing);
    EXPECT_TRUE(rig.window.Logged("C153 Recording \"Session1_2\" stopped"));
    ASSERT_EQ(rig.window.boxes.size(), 1u);
    // The recorder was stopped by the failure already. This report must neither ask for a second
    // stop nor log C142, which would tell of a normal end after C153.
    rig.controller.OnRecorderEvent(kEventStopTime, 1);
    EXPECT_EQ(rig.engines.calls.size(), 2u);
    EXPECT_FALSE(rig.window.Logged("C142"));
}

// Each recorder file reports a failed close, and every run of drops its
// first drop: both are told once a recording.
TEST(RecordingController, CloseFailuresAndDropsAreToldOnceARecording)
{
    Rig rig;
    rig.controller.Record();
    // Two rounds stand for several files of one recorder and several runs of drops. Without a mark
    // for each source every round would add its own line and box.
    for (int i = 0; i < 2; ++i) {
        rig.controller.OnRecorderEvent(kEventFramesDropped, 0);
        rig.controller.OnRecorderEvent(kEventCloseFailed, 0);
    }
    const auto count = [&](const std::string& prefix) {
        return std::count_if(rig.window.lines.begin(), rig.window.lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("C155 Recording \"Session1_1\" drops frames"), 1);
    EXPECT_EQ(count("C154 Files of recording \"Session1_1\" could not be completed"), 1);
    // The box belongs to the close failure; dropped frames are logged and show none.
    ASSERT_EQ(rig.window.boxes.size(), 1u);
    EXPECT_EQ(rig.window.boxes[0].rfind("C154 Files of recording \"Session1_1\" in " + rig.dir.path().string(), 0), 0u);
    // A close failure stops nothing: the recording goes on.
    EXPECT_TRUE(rig.controller.IsRecordingAll());

    // The next recording of the source is told again; the other source's own.
    rig.controller.OnRecorderEvent(kEventStarted, 0);
    rig.controller.OnRecorderEvent(kEventFramesDropped, 0);
    rig.controller.OnRecorderEvent(kEventFramesDropped, 1);
    rig.controller.OnRecorderEvent(kEventCloseFailed, 0);
    EXPECT_EQ(count("C155 Recording \"Session1_1\""), 2);
    EXPECT_EQ(count("C155 Recording \"Session1_2\""), 1);
    EXPECT_EQ(rig.window.boxes.size(), 2u);

    // While the program closes, the failures are still logged, once, and
    // nothing is shown or stopped.
    Rig closing;
    closing.controller.Record();
    // LogRecorderFailure is the path without boxes and stops. Four codes go in and two lines come
    // out: the repeated close failure is told once, and kEventSessionComplete is no failure and
    // adds nothing.
    for (const std::int64_t code : {kEventWriteFailed, kEventCloseFailed, kEventCloseFailed, kEventSessionComplete})
        closing.controller.LogRecorderFailure(code, 1);
    closing.window.lines.erase(closing.window.lines.begin(), closing.window.lines.begin() + 3);  // C134, C141s
    ASSERT_EQ(closing.window.lines.size(), 2u);
    EXPECT_EQ(closing.window.lines[0].rfind("C153 Recording \"Session1_2\" stopped since", 0), 0u);
    EXPECT_EQ(closing.window.lines[1], "C154 Files of recording \"Session1_2\" could not be completed");
    EXPECT_TRUE(closing.window.boxes.empty());
    // Even the write failure, which ends a recording when it comes through OnRecorderEvent, leaves
    // the controller's state alone on this path.
    EXPECT_TRUE(closing.controller.IsRecordingAll());
}

TEST(RecordingController, StopConditionsStopAllOrTheSource)
{
    {
        SCOPED_TRACE("event 7 while all record");
        Rig rig;
        rig.controller.Record();
        // The report comes from source 1, but the sources were started together, so both have to
        // stop.
        rig.controller.OnRecorderEvent(kEventStopTime, 1);
        EXPECT_FALSE(rig.control.IsAnySourceRecording());
        EXPECT_FALSE(rig.controller.IsRecordingAll());
        // The other engine's report of the same time stops nothing again.
        rig.controller.OnRecorderEvent(kEventStopTime, 0);
        EXPECT_EQ(std::count_if(rig.window.lines.begin(), rig.window.lines.end(),
                                [](const std::string& l) { return l.rfind("C142 ", 0) == 0; }),
                  2);
    }
    {
        SCOPED_TRACE("event 7 while one records");
        Rig rig;
        rig.controller.RecordSource(0);
        rig.controller.RecordSource(1);
        // Both write, yet each was started by RecordSource, so the report stops the one that sent
        // it.
        rig.controller.OnRecorderEvent(kEventStopTime, 1);
        EXPECT_TRUE(rig.sources.states[0].writing);
        EXPECT_FALSE(rig.sources.states[1].writing);
    }
    {
        SCOPED_TRACE("event 8, stop by hand: the posting source");
        Rig rig;
        rig.controller.Record();
        // The stop condition was left as it is by default, by hand. An input stop then concerns
        // the source that posted it, even though all were started together.
        rig.controller.OnRecorderEvent(kEventStopInput, 0);
        EXPECT_FALSE(rig.sources.states[0].writing);
        EXPECT_TRUE(rig.sources.states[1].writing);
    }
    {
        SCOPED_TRACE("event 8, stop at an input with no input events: nothing");
        Rig rig;
        rig.controller.Record();
        rig.conditions.stopKind = RecordingStartStop::kAtInputEvent;
        rig.conditions.stopInputEvent = 0;
        rig.engines.inputLines.clear();
        rig.controller.OnRecorderEvent(kEventStopInput, 0);
        EXPECT_TRUE(rig.sources.states[0].writing && rig.sources.states[1].writing);
        rig.engines.inputLines = {4};
        rig.controller.OnRecorderEvent(kEventStopInput, 0);
        EXPECT_FALSE(rig.control.IsAnySourceRecording());
    }
}

TEST(RecordingController, InputStartIsIgnoredWhileRecordingOrNamingAndStartsOtherwise)
{
    Rig rig;
    rig.ArmForInput();
    // While a name is being chosen the input is dropped and not kept for later: closing the dialog
    // starts nothing, and a new notice is needed.
    rig.naming.dialogOpen = true;
    rig.controller.OnRecorderEvent(kEventStartInput, 0);
    EXPECT_FALSE(rig.control.IsAnySourceRecording());
    rig.naming.dialogOpen = false;
    rig.controller.OnRecorderEvent(kEventStartInput, 0);
    EXPECT_TRUE(rig.control.AreAllSourcesRecording());
    EXPECT_TRUE(rig.window.Logged("C141 Recording \"Session1_1\" started"));
    EXPECT_EQ(rig.naming.added, 1);
    // The other engine's notice of the same input. A second start would add a second session for
    // one recording.
    rig.controller.OnRecorderEvent(kEventStartInput, 1);
    EXPECT_EQ(rig.naming.added, 1);
}

// An input start whose recording cannot start (the data folder went away
// after the arming) says why, adds no session and logs no start; the next
// input, with the folder back, starts the prepared recording.
TEST(RecordingController, AnInputStartThatCannotStartAddsNoSession)
{
    Rig rig;
    rig.ArmForInput();
    const auto folder = rig.engines.folder;
    // Changed after the arming, so the files are prepared and the failure comes at the start
    // itself.
    rig.engines.folder = folder / "deleted";
    rig.controller.OnRecorderEvent(kEventStartInput, 0);
    EXPECT_EQ(rig.window.boxes,
              std::vector<std::string>{"C911 Recording folder doesn't exist. Please choose another one."});
    EXPECT_EQ(rig.naming.added, 0);
    EXPECT_FALSE(rig.window.Logged("C141 Recording \"Session1_1\" started"));
    EXPECT_FALSE(rig.control.IsAnySourceRecording());
    // The arming and the prepared files survive the failed start. That is why the next input works
    // without another Arm, and why one session is added in the end, not two.
    EXPECT_TRUE(rig.controller.IsArmed());
    rig.engines.folder = folder;
    rig.controller.OnRecorderEvent(kEventStartInput, 0);
    EXPECT_TRUE(rig.control.AreAllSourcesRecording());
    EXPECT_EQ(rig.naming.added, 1);
    EXPECT_TRUE(rig.window.Logged("C141 Recording \"Session1_1\" started"));
}

// The start notice of the input may come late or twice (each engine posts
// it; the recorders begin writing only at their next frame): it starts one
// recording per arming, never one after a Disarm, and none between a stop
// and the preparation of the next recording.
TEST(RecordingController, TheInputStartsOneRecordingPerArming)
{
    // Counts the requests and not the writing flags, because the cases below set those flags by
    // hand.
    auto starts = [](const Rig& rig) {
        return std::count(rig.engines.calls.begin(), rig.engines.calls.end(), "start all");
    };
    {
        SCOPED_TRACE("twice before the recorders write");
        Rig rig;
        rig.ArmForInput();
        rig.controller.OnRecorderEvent(kEventStartInput, 0);
        // Puts the recorders back to the moment between request and first frame. The second notice
        // finds no source writing, so the controller must remember by itself that this arming has
        // had its start.
        rig.sources.states[0].writing = rig.sources.states[1].writing = false;  // requested only
        rig.controller.OnRecorderEvent(kEventStartInput, 1);
        EXPECT_EQ(starts(rig), 1);
        EXPECT_EQ(rig.naming.added, 1);
        EXPECT_EQ(std::count_if(rig.window.lines.begin(), rig.window.lines.end(),
                                [](const std::string& l) { return l.rfind("C141 Recording \"Session1_1\"", 0) == 0; }),
                  1);
    }
    {
        SCOPED_TRACE("after a Disarm");
        Rig rig;
        rig.ArmForInput();
        // The second Arm disarms. A notice posted before that can still arrive afterwards and must
        // find nothing to start.
        rig.controller.Arm();
        ASSERT_FALSE(rig.controller.IsArmed());
        rig.controller.OnRecorderEvent(kEventStartInput, 0);
        EXPECT_EQ(starts(rig), 0);
        EXPECT_EQ(rig.naming.added, 0);
        EXPECT_FALSE(rig.control.IsAnySourceRecording());
    }
    {
        SCOPED_TRACE("between the stop and the next preparation");
        Rig rig;
        rig.ArmForInput();
        rig.controller.OnRecorderEvent(kEventStartInput, 0);
        rig.controller.Stop();
        rig.sources.states[0].writing = rig.sources.states[1].writing = false;
        // Both recorders have stopped writing but not finished their files. The rig is still armed
        // and nothing writes, so just the spent start keeps this notice from beginning a
        // recording.
        rig.engines.closing = {true, true};  // neither has reported its close
        rig.controller.OnRecorderEvent(kEventStartInput, 0);
        EXPECT_EQ(starts(rig), 1);
        EXPECT_FALSE(rig.control.IsAnySourceRecording());
        rig.engines.closing = {};
        // With both closed the next recording is prepared, and that preparation allows one more
        // start. The notice from source 1 then brings the total to 2: any engine may post the one
        // that counts.
        rig.controller.OnRecorderEvent(kEventClosed, 0);
        rig.controller.OnRecorderEvent(kEventClosed, 1);
        ASSERT_TRUE(rig.controller.RearmDone());
        rig.controller.OnRecorderEvent(kEventStartInput, 1);  // the prepared one
        EXPECT_EQ(starts(rig), 2);
        EXPECT_EQ(rig.naming.added, 2);
    }
}

// Recorders that close one after another while armed prepare the next
// recording once.
TEST(RecordingController, ClosingsWhileArmedPrepareTheNextRecordingOnce)
{
    Rig rig;
    rig.ArmForInput();
    rig.controller.OnRecorderEvent(kEventStartInput, 0);
    rig.controller.Stop();  // armed: only the stop marks
    ASSERT_TRUE(rig.controller.IsArmed());
    rig.sources.states[0].writing = rig.sources.states[1].writing = false;
    // The arming has already counted one preparation, so the check looks at the difference. Two
    // closes must add 1, not 2.
    const int before = rig.naming.prepared;
    // Neither recorder is marked as closing, so the first report is enough to prepare the next
    // recording. The second one still has to log the stop of its own source.
    rig.controller.OnRecorderEvent(kEventClosed, 0);
    rig.controller.OnRecorderEvent(kEventClosed, 1);
    EXPECT_EQ(rig.naming.prepared, before + 1);
    EXPECT_TRUE(rig.controller.RearmDone());
    EXPECT_TRUE(rig.window.Logged("C142 Recording \"Session1_1\" stopped"));
    EXPECT_TRUE(rig.window.Logged("C142 Recording \"Session1_2\" stopped"));
    EXPECT_TRUE(rig.sources.states[0].prepared && rig.sources.states[1].prepared);
    // The next input start clears the mark for the recording after it.
    rig.controller.OnRecorderEvent(kEventStartInput, 0);
    // If the mark stayed set, the closes after this second recording would take the preparation
    // for done, and a third recording would have no files.
    EXPECT_FALSE(rig.controller.RearmDone());
}

// A recorder still closing its files when the other's close comes is
// prepared for the next recording at its own close, not refused busy.
TEST(RecordingController, TheNextRecordingWaitsForTheLastRecorderToClose)
{
    Rig rig;
    rig.ArmForInput();
    rig.controller.OnRecorderEvent(kEventStartInput, 0);
    rig.controller.Stop();
    rig.sources.states[0].writing = rig.sources.states[1].writing = false;
    // Source 1 is still busy when source 0 reports. Rearming it now would fail, so the first
    // report must make no engine call at all, not even for source 0.
    rig.engines.closing[1] = true;
    rig.engines.calls.clear();
    rig.controller.OnRecorderEvent(kEventClosed, 0);
    EXPECT_FALSE(rig.controller.RearmDone());
    EXPECT_TRUE(rig.engines.calls.empty());
    rig.engines.closing[1] = false;
    rig.controller.OnRecorderEvent(kEventClosed, 1);
    EXPECT_TRUE(rig.controller.RearmDone());
    // The recorder that closed last is rearmed through RearmRecorder, and once only, although two
    // close reports came in.
    EXPECT_EQ(std::count(rig.engines.calls.begin(), rig.engines.calls.end(), "rearm 1"), 1);
    EXPECT_TRUE(rig.controller.IsArmed());
    EXPECT_TRUE(rig.window.Logged("C142 Recording \"Session1_1\" stopped"));
    EXPECT_TRUE(rig.window.Logged("C142 Recording \"Session1_2\" stopped"));
}

// Every engine reports its stop time; a report that comes after the first
// close has prepared the next recording leaves that recorder alone.
TEST(RecordingController, ALateStopTimeReportWhileArmedStopsNothingAgain)
{
    Rig rig;
    rig.ArmForInput();
    rig.controller.OnRecorderEvent(kEventStartInput, 0);
    // Source 0 reports first and stops the recording for both. Source 1 reaches the same time but
    // its report is still on the way.
    rig.controller.OnRecorderEvent(kEventStopTime, 0);
    rig.sources.states[0].writing = rig.sources.states[1].writing = false;
    rig.controller.OnRecorderEvent(kEventClosed, 0);
    ASSERT_TRUE(rig.controller.RearmDone());
    rig.engines.calls.clear();
    // By now source 1 holds the files of the next recording. Stopping it here would end what has
    // not begun, so no "stop 1" may appear.
    rig.controller.OnRecorderEvent(kEventStopTime, 1);
    // The close of the old recording is late as well, but its stop line must not be lost because
    // the preparation is done.
    rig.controller.OnRecorderEvent(kEventClosed, 1);
    EXPECT_EQ(std::count(rig.engines.calls.begin(), rig.engines.calls.end(), "stop 1"), 0);
    EXPECT_TRUE(rig.controller.IsArmed());
    EXPECT_TRUE(rig.window.Logged("C142 Recording \"Session1_2\" stopped"));
}

TEST(RecordingController, ServerBlocksAreReadWithinTheirBytes)
{
    Rig rig;
    // The number is stored with its lowest byte first. A 1 in the fifth byte is worth 2 to the
    // power of 32, or 4294967296, so reading four bytes would give 0.
    const std::uint8_t zero[32] = {0, 0, 0, 0, 1};
    EXPECT_EQ(rig.controller.OnServerBlock('=', zero), 1);
    EXPECT_EQ(rig.controller.TimeZero(), 4294967296ull);
    EXPECT_TRUE(rig.window.Logged("C185 Recording time zero 4294967296 received from Vantor Server"));
    // Five different bytes show the order: 0x78 is the lowest and 0x02 goes above the 32-bit part.
    // The array ends there, so the reader may not expect eight bytes.
    const std::uint8_t low[5] = {0x78, 0x56, 0x34, 0x12, 0x02};
    EXPECT_EQ(ReadTimeZeroBlock(low), 0x212345678ull);
    // A shorter block is read as far as it goes, and is said like any other.
    const std::uint8_t shortBlock[3] = {1, 2, 3};
    rig.controller.OnServerBlock('=', shortBlock);
    EXPECT_EQ(rig.controller.TimeZero(), 0x030201ull);
    EXPECT_TRUE(rig.window.Logged("C185 Recording time zero 197121 received from Vantor Server"));

    // A name without its NUL ends with its block; a long one at its field.
    const std::uint8_t name[4] = {'t', 'r', 'i', 'a'};
    EXPECT_EQ(ReadServerNameBlock(name), "tria");
    std::vector<std::uint8_t> big(400, 'x');
    // 400 characters without a terminator are cut to the 256 of the field.
    EXPECT_EQ(ReadServerNameBlock(big).size(), 256u);
    rig.controller.OnServerBlock('<', name);
    // Both ends of the eight slots are checked: the rename is marked for every source, also for
    // those the rig does not use, so a later use finds it.
    EXPECT_TRUE(rig.controller.IsRenamePending(0) && rig.controller.IsRenamePending(7));
    EXPECT_TRUE(rig.window.Logged("C186 File name tria received from Vantor Server"));
    // A block of an unknown kind returns 1 like the known ones, so the result does not tell
    // whether the block was understood.
    EXPECT_EQ(rig.controller.OnServerBlock('?', name), 1);
}

TEST(RecordingController, DiscardedRemoteCommandsAreLoggedOnly)
{
    Rig rig;
    // Commands 0, 1 and 2 are start, pause and stop; 3 is none of them and must add no line. The
    // codes do not follow the command numbers: pause is C129 and stop is C128.
    for (std::uint64_t w : {0u, 1u, 2u, 3u}) rig.controller.OnRemoteCommandDiscarded(w);
    EXPECT_EQ(rig.window.lines, (std::vector<std::string>{"C127 Remote start received and discarded",
                                                          "C129 Remote pause received and discarded",
                                                          "C128 Remote stop received and discarded"}));
    EXPECT_FALSE(rig.controller.IsArmed());
}

TEST(RecordingController, DiskSpaceIsWrittenInItsUnit)
{
    struct Case {
        double bytes;
        const char* text;
    };
    // The unit is chosen from the bytes before rounding. 1048575 is one byte short of a megabyte,
    // so it stays in KB, and 1023.999 is rounded to 1024.00. GB is the largest unit: 5 * 1024 GB
    // is written as 5120.00 GB. Zero falls into the smallest one, KB.
    for (const Case& c :
         {Case{0, "0.00 KB"}, Case{1048575, "1024.00 KB"}, Case{1048576, "1.00 MB"}, Case{1073741823, "1024.00 MB"},
          Case{1073741824, "1.00 GB"}, Case{5.0 * 1099511627776.0, "5120.00 GB"}})
        EXPECT_EQ(FormatDiskSpace(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace brennot::recording
