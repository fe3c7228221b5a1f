/*
 * Stored text pairs go through RestoreFrameState, and the tests check the typed frame state that
 * comes out: numbers held in range, flags counted, folders made usable. The first tests call that
 * function directly on an in-memory store, with a Limits value describing the machine. The last
 * one starts whole frames through FrameRun, which share one store, so a value saved by the first
 * frame must travel as text into the second. That order matters: the first frame has to save and
 * be gone before the next one reads.
 */
#include <gtest/gtest.h>

#include "engine/channel/ChannelEngine.h"
#include "app/frame/AppContext.h"
#include "engine/sources/SourceChannel.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/frame/FrameCore.h"
#include "app/frame/FrameState.h"
#include "engine/sources/SourceChannel.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

namespace fs = std::filesystem;
namespace key = frame_state_key;

// The defaults describe a machine with eight processors, no cameras found and photometry off, so a
// test names just the limits it is about. The default data folder is created below home, which is
// why callers pass a temporary folder.
FrameStateLimits Limits(const fs::path& home, int processors = 8, int camerasFound = 0, bool photometry = false)
{
    FrameStateLimits l;
    l.processors = processors;
    l.camerasFound = camerasFound;
    l.photometryMode = photometry;
    l.home = home;
    return l;
}

// The thread cases pin a ceiling of 6 and of the processor count, whichever is lower: "3" on two
// processors gives 2, and an absent value gives 4 on four processors but 6 on thirty-two. Text
// that is no usable count, such as "0" or "12abc", ends where an absent value does.
TEST(FrameState, RestoreRulesTurnAnyStoredTextIntoAUsableValue)
{
    test::TempDir home("brennot-state");
    struct Case {
        const char* key;
        const char* stored;  // null: absent
        int processors;
        bool photometry;
        // Reads one member of the restored state as an int, so that counts, modes and yes/no
        // members fit the same table.
        std::function<int(const PersistentFrameState&)> item;
        int expected;
    };
    auto threads = [](const PersistentFrameState& s) { return s.imageThreads; };
    auto config = [](const PersistentFrameState& s) { return s.videoConfig; };
    auto mode = [](const PersistentFrameState& s) { return s.defaultSessionMode; };
    auto cameras = [](const PersistentFrameState& s) { return s.newExperimentCameras; };
    const std::vector<Case> cases = {
        {key::kImageThreads, "64", 8, false, threads, 6},
        {key::kImageThreads, "8", 8, false, threads, 6},
        {key::kImageThreads, "3", 8, false, threads, 3},
        {key::kImageThreads, "3", 2, false, threads, 2},
        {key::kImageThreads, nullptr, 4, false, threads, 4},
        {key::kImageThreads, nullptr, 32, false, threads, 6},
        {key::kImageThreads, "0", 8, false, threads, 6},
        {key::kImageThreads, "12abc", 8, false, threads, 6},
        {key::kVideoConfig, nullptr, 8, false, config, kVideoConfigNone},  // the default "File" is none
        {key::kVideoConfig, "Cameras", 8, false, config, kVideoConfigCameras},
        {key::kVideoConfig, "Files", 8, false, config, kVideoConfigFiles},
        {key::kVideoConfig, "No Video Config", 8, false, config, kVideoConfigNone},
        {key::kSessionMode, "7", 8, false, mode, 0},
        {key::kSessionMode, "-1", 8, false, mode, 0},
        {key::kSessionMode, "2", 8, false, mode, 2},
        {key::kSessionMode, nullptr, 8, false, mode, 1},
        {key::kNewExperimentCameras, "4", 8, true, cameras, 1},
        {key::kNewExperimentCameras, "4", 8, false, cameras, 4},
        {key::kNewExperimentCameras, "0", 8, false, cameras, 1},
        {key::kShrunk, "Shrinked", 8, false, [](const PersistentFrameState& s) { return int(s.shrunk); }, 1},
        {key::kShrunk, "Normal", 8, false, [](const PersistentFrameState& s) { return int(s.shrunk); }, 0},
        {key::kShrunkIcons, "Small", 8, false,
         [](const PersistentFrameState& s) { return int(s.largeIconsWhileShrunk); }, 0},
        {key::kShrunkIcons, nullptr, 8, false,
         [](const PersistentFrameState& s) { return int(s.largeIconsWhileShrunk); }, 1},
        {key::kSessionComment, "5", 8, false, [](const PersistentFrameState& s) { return int(s.sessionCommentDialog); },
         1},
        {key::kOfferConversion, nullptr, 8, false, [](const PersistentFrameState& s) { return int(s.offerConversion); },
         1},
        {key::kOfferConversion, "0", 8, false, [](const PersistentFrameState& s) { return int(s.offerConversion); }, 0},
    };
    for (const Case& c : cases) {
        MemoryFrameStateStore store;
        // An absent value is tested by leaving the key out of the store, which is not the same as
        // storing an empty text.
        if (c.stored) store.SetValue(c.key, c.stored);
        const PersistentFrameState s = RestoreFrameState(store, Limits(home.path(), c.processors, 0, c.photometry));
        EXPECT_EQ(c.item(s), c.expected) << c.key << " = " << (c.stored ? c.stored : "(absent)") << ", " << c.processors
                                         << " processors";
    }
    // The equipment is a text and does not fit the int table, so its default is checked apart, on
    // a store with no keys.
    MemoryFrameStateStore empty;
    EXPECT_EQ(RestoreFrameState(empty, Limits(home.path())).equipment, "Vantor Ruvo");
}

// A found count of 0 sets no limit here: "01000000" keeps its flag. With two cameras found,
// "11110000" keeps the first two flags, and the count follows the flags that are left, not the
// ones stored.
TEST(FrameState, InUseFlagsComeFromAllEightSlotsLimitedByTheCamerasFound)
{
    test::TempDir home("brennot-state");
    struct Case {
        const char* cameras;
        int found;
        const char* expectedFlags;
        int expectedCount;
    };
    const std::vector<Case> cases = {
        // Only the second slot in use: that camera, counted once (not the
        // first slot's "0" with a count of one).
        {"01000000", 0, "01000000", 1}, {"11110000", 2, "11000000", 2},  // four stored, two found
        {"00001001", 0, "00001001", 2}, {"1", 0, "10000000", 1},         // a short text leaves the rest unused
        {"", 0, "00000000", 0},
    };
    for (const Case& c : cases) {
        MemoryFrameStateStore store;
        store.SetValue(key::kCamerasInUse, c.cameras);
        // The same text goes under both keys, so a camera limit that leaked into the files would
        // show as a difference between the two.
        store.SetValue(key::kFilesInUse, c.cameras);
        const PersistentFrameState s = RestoreFrameState(store, Limits(home.path(), 8, c.found));
        EXPECT_EQ(InUseText(s.camerasInUse), c.expectedFlags) << c.cameras;
        EXPECT_EQ(s.camerasInUseCount, c.expectedCount) << c.cameras;
        // The files are not limited by the cameras.
        std::array<bool, 8> files{};
        // The expected file flags come from RestoreInUseFlags itself, called with 8 where the
        // cameras would have the number found.
        EXPECT_EQ(s.filesInUseCount, RestoreInUseFlags(c.cameras, 8, files)) << c.cameras;
        EXPECT_EQ(InUseText(s.filesInUse), InUseText(files)) << c.cameras;
    }
}

TEST(FrameState, AMissingOrBlankFolderBecomesTheCreatedDefaultFolder)
{
    test::TempDir home("brennot-state");
    const fs::path kept = home.path() / "Lab";
    fs::create_directories(kept);
    MemoryFrameStateStore store;
    // This subfolder is not created, so the stored path names a folder that does not exist, while
    // the kept one does.
    store.SetValue(key::kDataFolder, (home.path() / "Deleted").string());
    store.SetValue(key::kVideoFileFolder, kept.string());
    const PersistentFrameState s = RestoreFrameState(store, Limits(home.path()));
    // Appending "" gives the path a trailing separator. Path comparison sees "a/b" and "a/b/" as
    // different, so these checks also require that restored folders end in one, even when the
    // stored text had none.
    EXPECT_EQ(s.dataFolder, home.path() / "VantorData" / "");
    EXPECT_TRUE(fs::is_directory(s.dataFolder));
    EXPECT_EQ(s.videoFileFolder, kept / "");
    // With no key stored the result is the same default folder as for a missing one.
    MemoryFrameStateStore blank;
    EXPECT_EQ(RestoreFrameState(blank, Limits(home.path())).videoFileFolder, home.path() / "VantorData" / "");
}

/// Ports that keep the frame state in memory across two "runs".
class StatePorts : public FramePorts {
public:
    // Not owned. The store belongs to the test and must outlive the frame; until this is set,
    // StateStore returns null.
    MemoryFrameStateStore* store = nullptr;
    void ShowMessage(const std::string&) override {}
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    FrameStateStore* StateStore() override { return store; }
};

// One run of the program, from construction to first activation. Members are built in the order
// declared, so the context and the ports exist before the core that is given them, and the core is
// destroyed before either.
struct FrameRun {
    FrameRun(const test::TempDir& dir, MemoryFrameStateStore& store, bool camera)
        : app(Options(dir, camera)), core(app, ports)
    {
        // The core has been given the ports with a null store by now, so the store must be in
        // place before the start-up calls below.
        ports.store = &store;
        core.Construct();
        core.FirstActivation();
    }
    static AppOptions Options(const test::TempDir& dir, bool camera)
    {
        AppOptions o;
        o.configFolder = dir.path();
        o.simulatedCamera = camera;
        o.simulatedTriggerBox = camera;  // a camera runs triggered by the box
        return o;
    }
    AppContext app;
    StatePorts ports;
    FrameCore core;
};

// Each value changed in the first run differs from what an empty store gives, so finding it in the
// second run shows that it came through the store and is not a default.
TEST(FrameState, AClosedFrameComesBackWithItsConfigurationFlagsAndFolders)
{
    test::TempDir dir("brennot-state");
    MemoryFrameStateStore store;
    const fs::path data = dir.path() / "Data" / "";
    // The folder has to exist before the second run, because a stored folder that is missing is
    // replaced by the default one.
    fs::create_directories(data);
    {
        FrameRun first(dir, store, true);
        // The store is still empty, and restoring alone would give kVideoConfigNone; a frame
        // started with a simulated camera stands on the cameras all the same.
        EXPECT_EQ(first.core.SourceModes().VideoConfiguration(), kVideoConfigCameras);
        // Defaults: the data folder under the configuration folder, given to the experiments.
        EXPECT_EQ(first.app.experiments.Root(), dir.path() / "VantorData" / "");
        // Set on the saved state only. The checks on the experiments' root and the recording
        // folders follow in the second run.
        first.core.frameState.dataFolder = data;
        first.core.SourceModes().ApplyExternalEquipment("External equipment controlled by Vorsk");
        EXPECT_EQ(first.app.experiments.GetDefaultSessionMode(), 1);
        first.app.experiments.SetDefaultSessionMode(2);
        first.core.frameState.imageThreads = 1;  // the count chosen for the next start
        // The save is called explicitly and must succeed, since the rest of the test reads what it
        // wrote.
        ASSERT_TRUE(first.core.SaveFrameState());
    }
    EXPECT_EQ(store.Value(key::kVideoConfig), "Cameras");
    // One simulated camera gives one flag, in the first of the eight slots.
    EXPECT_EQ(store.Value(key::kCamerasInUse), "10000000");
    {
        FrameRun second(dir, store, true);
        EXPECT_EQ(second.core.SourceModes().VideoConfiguration(), kVideoConfigCameras);
        EXPECT_TRUE(second.app.channels.IsCameraEnabled(0));
        EXPECT_EQ(second.app.experiments.Root(), data);
        EXPECT_EQ(second.app.browsingExperiments.Root(), data);
        // The one restored folder has to reach the recording part of every source's engine, not
        // just the experiment lists.
        for (int i = 0; i < FrameCore::kSourceCount; ++i)
            EXPECT_EQ(second.app.channels.Slot(i)->Engine()->Recording().RecordingFolder(), data) << i;
        EXPECT_EQ(second.core.frameState.equipment, "External equipment controlled by Vorsk");
        // The engines exist from the first activation on, with the choice's flags.
        EXPECT_EQ(second.core.SourceModes().EquipmentFlags(), 3u);
        EXPECT_EQ(second.app.channels.Slot(7)->Engine()->Recording().EquipmentFlags(), 3u);
        EXPECT_EQ(second.app.experiments.GetDefaultSessionMode(), 2);
        // The thread count saved by the first run takes effect here, at the next start.
        EXPECT_EQ(second.app.engine.imageKernelThreadCount.load(), 1);
    }
    // The files configuration with its files in use.
    store.SetValue(key::kVideoConfig, "Files");
    store.SetValue(key::kFilesInUse, "10100000");
    FrameRun files(dir, store, true);
    EXPECT_EQ(files.core.SourceModes().VideoConfiguration(), kVideoConfigFiles);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(files.app.channels.IsFileEnabled(i), i == 0 || i == 2) << i;
        // From "10100000" slots 0 and 2 become file inputs, and the other six have no input.
        EXPECT_EQ(files.app.channels.Slot(i)->GetInputKind(), i == 0 || i == 2 ? kInputFile : kInputNone) << i;
    }
}

}  // namespace
}  // namespace brennot::frame
