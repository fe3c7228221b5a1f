// Recording under the recording system's control over fake sources and real
// files: the Arm toggle, the closes that rename and prepare the next
// recording, and the boxes of commands that found the program not armed.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FakeSources.h"
#include "recording/control/RecordingController.h"
#include "recording/control/RemoteRecordingControl.h"
#include "support/TempDir.h"

namespace brennot::recording {
namespace {

struct Window : RecordingWindowPort {
    std::vector<std::string> boxes, lines;
    /// Runs once while the next box is open (a modal box's own event loop
    /// delivers the messages that arrive meanwhile).
    std::function<void()> whileBoxOpen;
    void ShowBox(const std::string& text, const std::string& = {}) override
    {
        boxes.push_back(text);
        if (auto open = std::exchange(whileBoxOpen, nullptr)) open();
    }
    void Log(const char* code, const std::string& text) override { lines.push_back(std::string(code) + " " + text); }
    std::function<void()> endArmed;
    void EndRecordingSystemArmed() override
    {
        if (endArmed) endArmed();
    }
    std::vector<std::string> Codes() const
    {
        std::vector<std::string> c;
        for (const std::string& l : lines) c.push_back(l.substr(0, 4));
        return c;
    }
};

struct Engines : RecordingEnginePort {
    explicit Engines(test::FakeSources& s) : sources(s) {}
    test::FakeSources& sources;
    std::vector<std::string> calls;
    int failing = -1;  // a source whose preparation fails
    SourceAccess::State& S(int i) { return sources.states[static_cast<std::size_t>(i)]; }
    const SourceAccess::State& S(int i) const { return sources.states[static_cast<std::size_t>(i)]; }
    int SourceCount() const override { return 8; }
    int VideoConfiguration() const override { return 1; }
    bool IsEnabled(int i) const override { return S(i).exists && S(i).enabled; }
    bool HasEnoughDiskSpace(int) override { return true; }
    bool IsRecorderReady(int i) const override { return S(i).prepared || S(i).writing; }
    bool IsRecorderWriting(int i) const override { return S(i).writing; }
    bool IsRecorderPaused(int) const override { return false; }
    bool PrepareRecorder(int i) override
    {
        calls.push_back("prepare " + std::to_string(i));
        S(i).prepared = i != failing;
        return S(i).prepared;
    }
    bool RearmRecorder(int i) override { return PrepareRecorder(i); }
    void DiscardPrepared(int i) override
    {
        if (S(i).prepared) calls.push_back("discard " + std::to_string(i));
        S(i).prepared = false;
    }
    void RequestStartAll() override {}
    void RequestStart(int) override {}
    void RequestStop(int) override {}
    void RequestPause(int) override {}
    void RequestResume(int) override {}
    RecordingCounts Counts(int i) const override { return {i, 0}; }
    double FreeSpace(int) override { return 2.0 * 1073741824.0; }
    std::string RecordingName(int i) const override { return "20261227001_" + std::to_string(i + 1); }
    std::filesystem::path RecordingFolderOf(int) const override { return {}; }
};

struct Naming : RecordingNamingPort {
    std::vector<int> prepared;
    std::vector<std::string>* calls = nullptr;
    bool PrepareRecordingFiles(int source) override
    {
        prepared.push_back(source);
        if (calls) calls->push_back("name " + std::to_string(source));
        return true;
    }
};

struct Remote : RemoteControlPort {
    std::filesystem::path folder;
    bool folderExists = true;
    std::array<bool, 8> armed{}, standalone{};
    bool controlProgram = false;
    std::array<RecordingFileNames, 8> temp{}, final{};
    int sleeps = 0;
    bool RecordingFolderExists(int) const override { return folderExists; }
    void SetEngineArmed(int i, bool a) override { armed[static_cast<std::size_t>(i)] = a; }
    bool IsStandalone(int i) const override { return standalone[static_cast<std::size_t>(i)]; }
    bool ControlProgramRunning() const override { return controlProgram; }
    RecordingFileNames TemporaryNames(int i) const override { return temp[static_cast<std::size_t>(i)]; }
    RecordingFileNames FinalNames(int i) const override { return final[static_cast<std::size_t>(i)]; }
    void ClearFinalNames(int i) override { final[static_cast<std::size_t>(i)] = {}; }
    void Sleep(std::chrono::milliseconds) override { ++sleeps; }
    std::filesystem::path temp3D, final3D;
    std::filesystem::path ThreeDTemporaryFile() const override { return temp3D; }
    std::filesystem::path ThreeDFinalFile() const override { return final3D; }
};

/// Two cameras in use; no experiment, no box, no start condition.
struct Rig {
    Rig()
        : control(sources, [this] { return ++clock; }),
          engines(sources),
          lines(window, engines),
          remote_(control, window, engines, naming, remote, lines)
    {
        sources.Use(0);
        sources.Use(1);
        naming.calls = &engines.calls;
        remote.folder = dir.path();
        for (int i = 0; i < 2; ++i) {
            const std::string n = std::to_string(i + 1);
            RecordingFileNames& t = remote.temp[static_cast<std::size_t>(i)];
            t.folder = dir.path();
            t.video = "20261227001_" + n + ".AVI";
            t.dvt = "20261227001_" + n + ".DVT";
            RecordingFileNames& f = remote.final[static_cast<std::size_t>(i)];
            f.folder = dir.path();
            f.video = "rat12_" + n + ".AVI";
            f.dvt = "rat12_" + n + ".DVT";
        }
    }
    void Write(const std::string& name, const std::string& text) { brennot::test::writeFileText(dir / name, text); }
    brennot::test::TempDir dir{"brennot-remote"};
    test::FakeSources sources;
    std::int64_t clock = 0;
    AllSourcesControl control;
    Window window;
    Engines engines;
    Naming naming;
    Remote remote;
    RecordingLines lines;
    RemoteRecordingControl remote_;
};

TEST(RemoteRecordingControl, ArmIsAToggleWithoutTheLocalChecks)
{
    Rig rig;
    rig.remote_.Arm();
    EXPECT_TRUE(rig.remote_.IsArmed());
    EXPECT_TRUE(rig.control.IsArmed());
    EXPECT_TRUE(rig.remote.armed[0] && rig.remote.armed[1]);
    EXPECT_EQ(rig.naming.prepared, std::vector<int>{-1});  // numbered names for both cameras at once
    EXPECT_EQ(rig.window.Codes(), std::vector<std::string>{"C135"});
    EXPECT_TRUE(rig.window.boxes.empty());

    rig.remote_.Arm();  // every camera is prepared: disarm
    EXPECT_FALSE(rig.remote_.IsArmed());
    EXPECT_FALSE(rig.remote.armed[0]);
    EXPECT_EQ(rig.window.lines.back(),
              "C136 Remote control disabled - DVR control by Vantor Selvo system is now disabled");
    EXPECT_FALSE(rig.sources.states[0].prepared || rig.sources.states[1].prepared);

    rig.remote.folderExists = false;
    rig.remote_.Arm();
    EXPECT_FALSE(rig.remote_.IsArmed());
    EXPECT_EQ(rig.window.boxes.back(), "C900 Recording folder doesn't exist. Please choose another folder.");
}

TEST(RemoteRecordingControl, ArmAfterAFailedPreparationDiscardsWhatItLeftBeforeArmingAgain)
{
    Rig rig;
    rig.engines.failing = 1;
    rig.remote_.Arm();
    ASSERT_TRUE(rig.remote_.IsArmed());  // armed, though camera 2 is not prepared
    rig.engines.failing = -1;
    rig.engines.calls.clear();
    rig.remote_.Arm();  // not all prepared: arms again
    EXPECT_TRUE(rig.remote_.IsArmed());
    EXPECT_EQ(rig.engines.calls, (std::vector<std::string>{"discard 0", "name -1", "prepare 0", "prepare 1"}));
}

TEST(RemoteRecordingControl, TheNextRecordingOfTwoCamerasIsPreparedOnceAfterBothClosed)
{
    Rig rig;
    rig.remote_.Arm();
    for (int i = 0; i < 2; ++i) rig.remote_.SetRenamePending(i, true);
    for (int i = 0; i < 2; ++i) {
        rig.sources.states[static_cast<std::size_t>(i)].prepared = false;  // recorded, then closed
        rig.Write("20261227001_" + std::to_string(i + 1) + ".AVI", "video");
        rig.Write("20261227001_" + std::to_string(i + 1) + ".DVT", "data");
    }
    rig.Write("rat12_1.AVI", "an older recording of that name");
    rig.engines.calls.clear();
    rig.window.lines.clear();

    rig.remote_.OnRecorderClosed(0);
    EXPECT_TRUE(rig.engines.calls.empty());  // camera 2 has not closed
    // A file of the final name is there: nothing is renamed over it, and
    // the recording keeps its temporary names, both of them.
    EXPECT_EQ(rig.window.Codes(), (std::vector<std::string>{"C140", "C182", "C184"}));
    EXPECT_EQ(rig.window.lines[0],
              "C140 Recording \"20261227001_1\" stopped by Vantor Selvo system (0 dropped frame(s), 0 MQU)");
    EXPECT_EQ(rig.window.lines[1],
              "C182 Renaming temporary AVI file \"" + (rig.dir / "20261227001_1.AVI").string() + "\" failed");
    EXPECT_EQ(brennot::test::readFileText(rig.dir / "rat12_1.AVI"), "an older recording of that name");
    EXPECT_EQ(brennot::test::readFileText(rig.dir / "20261227001_1.AVI"), "video");
    EXPECT_TRUE(std::filesystem::exists(rig.dir / "20261227001_1.DVT"));
    EXPECT_FALSE(std::filesystem::exists(rig.dir / "rat12_1.DVT"));
    // The final names served this recording only.
    EXPECT_FALSE(rig.remote_.IsRenamePending(0));
    EXPECT_TRUE(rig.remote.final[0].video.empty());

    rig.window.lines.clear();
    rig.remote_.OnRecorderClosed(1);
    EXPECT_EQ(rig.window.Codes(), (std::vector<std::string>{"C140", "C181", "C183"}));
    EXPECT_EQ(rig.window.lines[1], "C181 Temporary AVI file \"" + (rig.dir / "20261227001_2.AVI").string() +
                                       "\" renamed to \"" + (rig.dir / "rat12_2.AVI").string() + "\"");
    EXPECT_EQ(rig.engines.calls, (std::vector<std::string>{"name -1", "prepare 0", "prepare 1"}));
    EXPECT_EQ(brennot::test::readFileText(rig.dir / "rat12_2.AVI"), "video");
    EXPECT_TRUE(std::filesystem::exists(rig.dir / "rat12_2.DVT"));
    EXPECT_TRUE(rig.remote_.IsArmed());
    EXPECT_TRUE(rig.remote_.IsAwaitingClose(0) && rig.remote_.IsAwaitingClose(1));
}

// The cameras' 3D data file goes with the first camera that closes, after
// its video and data files and with the video's codes; a name outside the
// data folder is refused like theirs.
TEST(RemoteRecordingControl, TheThreeDDataFileIsRenamedAtTheFirstClose)
{
    for (const bool outside : {false, true}) {
        Rig rig;
        rig.remote_.Arm();
        for (int i = 0; i < 2; ++i) rig.remote_.SetRenamePending(i, true);
        rig.Write("20261227001.DV3", "3d");
        rig.remote.temp3D = rig.dir / "20261227001.DV3";
        rig.remote.final3D = outside ? rig.dir.path().parent_path() / "rat12.DV3" : rig.dir / "rat12.DV3";
        rig.window.lines.clear();
        rig.remote_.OnRecorderClosed(0);
        const std::string temp = (rig.dir / "20261227001.DV3").string();
        EXPECT_EQ(rig.window.lines.back(), outside ? "C182 Renaming temporary DV3 file \"" + temp + "\" failed"
                                                   : "C181 Temporary DV3 file \"" + temp + "\" renamed to \"" +
                                                         (rig.dir / "rat12.DV3").string() + "\"");
        EXPECT_EQ(std::filesystem::exists(rig.dir / "rat12.DV3"), !outside);
        EXPECT_FALSE(std::filesystem::exists(rig.dir.path().parent_path() / "rat12.DV3"));
        if (outside) continue;
        rig.window.lines.clear();
        rig.remote_.OnRecorderClosed(1);
        for (const std::string& line : rig.window.lines) EXPECT_EQ(line.find("DV3"), std::string::npos) << line;
    }
}

TEST(RemoteRecordingControl, RenamingStaysInTheDataFolderAndNeverReplacesAFile)
{
    Rig rig;
    rig.remote_.Arm();
    rig.remote_.renameBound = std::chrono::milliseconds(300);
    rig.Write("20261227001_1.AVI", "video");
    rig.Write("20261227001_1.DVT", "data");
    // Without a final name nothing is renamed and nothing said.
    rig.remote_.RenameTemporaryFiles(0);
    EXPECT_TRUE(rig.window.Codes() == std::vector<std::string>{"C135"});

    rig.remote_.SetRenamePending(0, true);
    rig.remote.final[0].video = "../outside.AVI";                // never out of the data folder
    std::filesystem::create_directory(rig.dir / "rat12_1.DVT");  // a folder of that name: the rename fails
    brennot::test::writeFileText(rig.dir / "rat12_1.DVT" / "keep", "x");
    rig.remote_.RenameTemporaryFiles(0);
    EXPECT_EQ(rig.window.lines.back(),
              "C184 Renaming temporary DVT file \"" + (rig.dir / "20261227001_1.DVT").string() + "\" failed");
    EXPECT_EQ(rig.window.lines[rig.window.lines.size() - 2],
              "C182 Renaming temporary AVI file \"" + (rig.dir / "20261227001_1.AVI").string() + "\" failed");
    EXPECT_FALSE(std::filesystem::exists(rig.dir.path().parent_path() / "outside.AVI"));
    EXPECT_TRUE(std::filesystem::exists(rig.dir / "20261227001_1.AVI"));
    EXPECT_EQ(brennot::test::readFileText(rig.dir / "rat12_1.DVT" / "keep"), "x");
    EXPECT_EQ(rig.remote.sleeps, 0);  // a name that is taken is refused at once, without a wait
}

TEST(RemoteRecordingControl, StartsOfTheRecordingSystemAndCommandsThatFoundItNotArmed)
{
    Rig rig;
    rig.remote_.OnRemoteCommandDiscarded(0);
    ASSERT_EQ(rig.window.boxes.size(), 1u);
    EXPECT_EQ(rig.window.boxes[0].rfind("C127 Unexpected remote start command received and discarded. Wendrik is not "
                                        "in armed mode",
                                        0),
              0u);
    rig.remote_.OnRemoteCommandDiscarded(3);
    EXPECT_EQ(rig.window.boxes.size(), 1u);
    // Commands that arrive while a box is open are not shown on top of it;
    // once it is closed the next one has its box.
    rig.window.whileBoxOpen = [&] {
        rig.remote_.OnRemoteCommandDiscarded(2);
        rig.remote_.OnRemoteCommandDiscarded(1);
    };
    rig.remote_.OnRemoteCommandDiscarded(0);
    EXPECT_EQ(rig.window.boxes.size(), 2u);
    rig.remote_.OnRemoteCommandDiscarded(2);
    ASSERT_EQ(rig.window.boxes.size(), 3u);
    EXPECT_EQ(rig.window.boxes[2].rfind("C128 Unexpected remote stop command", 0), 0u);

    rig.remote_.Arm();
    rig.window.lines.clear();
    rig.remote.standalone[0] = true;
    rig.remote_.OnRecorderStarted(0);
    EXPECT_EQ(rig.window.lines,
              (std::vector<std::string>{"C134 2.00 GB of disk space remaining",
                                        "C137 Recording \"20261227001_1\" started by Vantor Selvo system"}));
    rig.remote.controlProgram = true;  // the recording system's own program logs it
    rig.remote_.OnRecorderStarted(0);
    EXPECT_EQ(rig.window.lines.size(), 2u);

    // Told once a recording: camera 2's start was told with its final name,
    // camera 1's by its first report.
    rig.remote.controlProgram = false;
    rig.remote.standalone[1] = true;
    rig.lines.LogStartedByRecordingSystem(1);
    rig.remote_.OnRecorderStarted(1);
    rig.remote_.OnRecorderStarted(0);
    EXPECT_EQ(rig.window.Codes(), (std::vector<std::string>{"C134", "C137", "C137"}));
    // Its next recording, after the close, is told again.
    rig.remote_.OnRecorderClosed(0);
    rig.window.lines.clear();
    rig.remote_.OnRecorderStarted(0);
    EXPECT_EQ(rig.window.Codes(), (std::vector<std::string>{"C134", "C137"}));
}

// A recording the recording system started whose video can no longer be
// written: the armed state ends with it, so its next command records
// nothing on that drive, and every camera says it stopped.
TEST(RemoteRecordingControl, AFailedWriteEndsTheArmedStateAndEveryCameraSaysItStopped)
{
    Rig rig;
    RecordingStartStop conditions;
    RecordingController controller(rig.control, conditions, rig.window, rig.engines, rig.naming);
    controller.remoteControl = true;
    rig.window.endArmed = [&] { rig.remote_.EndArmed(); };
    rig.remote_.Arm();
    ASSERT_TRUE(rig.remote_.IsArmed());
    for (int i = 0; i < 2; ++i) rig.sources.states[static_cast<std::size_t>(i)].writing = true;
    rig.window.lines.clear();

    controller.OnRecorderEvent(kEventWriteFailed, 0);
    EXPECT_FALSE(rig.remote_.IsArmed());
    EXPECT_FALSE(controller.IsArmed());
    EXPECT_FALSE(rig.remote.armed[0] || rig.remote.armed[1]);
    EXPECT_EQ(rig.window.Codes(), (std::vector<std::string>{"C153", "C140", "C140"}));
    EXPECT_EQ(rig.window.lines[1],
              "C140 Recording \"20261227001_1\" stopped by Vantor Selvo system(0 dropped frame(s), 0 MQU)");

    // The closes that follow rename nothing and prepare no next recording.
    for (int i = 0; i < 2; ++i) rig.sources.states[static_cast<std::size_t>(i)].writing = false;
    rig.engines.calls.clear();
    rig.remote_.OnRecorderClosed(0);
    rig.remote_.OnRecorderClosed(1);
    EXPECT_TRUE(rig.engines.calls.empty());
    EXPECT_EQ(rig.window.Codes().size(), 3u);
}

// The program's own commands say "locally" while the recording system has
// the control, and only then.
TEST(RemoteRecordingControl, TheProgramsOwnStopsSayLocallyUnderRemoteControl)
{
    for (const bool remote : {false, true}) {
        Rig rig;
        RecordingStartStop conditions;
        RecordingController controller(rig.control, conditions, rig.window, rig.engines, rig.naming);
        controller.remoteControl = remote;
        rig.sources.states[0].writing = true;
        controller.StopSource(0);
        ASSERT_FALSE(rig.window.lines.empty());
        EXPECT_EQ(rig.window.lines.back(), std::string("C142 Recording \"20261227001_1\" stopped") +
                                               (remote ? " locally" : "") + " (0 dropped frame(s), 0 MQU)");
    }
}

}  // namespace
}  // namespace brennot::recording
