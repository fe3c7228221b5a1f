// The main frame's settings as a whole: factory defaults (which forget the
// experiment and write nothing into it), the selection of an experiment with
// its refusals, and the writers of the current overlay's records.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <fstream>
#include <stdexcept>
#include <iterator>
#include <mutex>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/design/HZN_Arena.h"
#include "engine/sources/SourceChannel.h"
#include "engine/video/AviWriter.h"
#include "experiments/ExperimentFiles.h"
#include "platform/FileOps.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingsRecordIndex.h"
#include "settings/TextSettingsWriter.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Takes the whole file as raw bytes, so two calls can be compared byte for byte. A file that
// cannot be opened gives an empty result, not an error.
Bytes ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the file's old content. The stream is a temporary that closes at the end of the
// statement, so the bytes are on file before the caller's next line opens the same path. The
// folder must already exist, and the outcome of the write is not reported.
void WriteBytes(const fs::path& p, const Bytes& b)
{
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Stands in for the window side of the frame: message boxes and status texts are kept in order, so
// a test can check both their words and their number. Tests clear the lists just before the step
// they watch, since setting up may add entries of its own.
class Ports : public FramePorts {
public:
    std::vector<std::string> messages;
    std::vector<std::string> statuses;  // the message pane's texts
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void SetStatusText(int pane, const std::string& t) override
    {
        // Texts for the other panes are dropped; otherwise a comparison with the complete list of
        // statuses would also depend on whatever else the status bar shows.
        if (pane == kStatusPaneMessage) statuses.push_back(t);
    }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
};

/// A running frame (live simulated camera, or no video) and experiments made
/// in its data folder.
struct Rig {
    // Brings the frame up in start-up order, construction and then first activation. The
    // experiment root is then set to the temporary folder, which must be the one AddExperiment
    // creates its folders in, or the paths the frame works out would miss them.
    explicit Rig(bool camera) : app(Options(dir, camera)), core(app, ports)
    {
        core.Construct();
        core.FirstActivation();
        app.experiments.SetRoot(dir.path());
    }
    // Teardown runs in the destructor's body, while core, ports, app and the folder all still
    // exist. The members go only afterwards, in reverse order of declaration, with the folder
    // last.
    ~Rig() { core.Teardown(); }
    static AppOptions Options(const test::TempDir& d, bool camera)
    {
        AppOptions o;
        o.configFolder = d.path() / "config";
        o.simulatedCamera = camera;
        o.simulatedTriggerBox = camera;  // a camera runs triggered by the box
        return o;
    }
    // Gives the engine by reference without a null check, so `i` must be a slot that has one.
    // Callers lock the engine themselves around reads and changes of its arena, tracking and frame
    // size.
    ChannelEngine& Engine(int i = 0) { return *app.channels.Slot(i)->Engine(); }
    /// An experiment whose master overlay holds `settings` (nothing written
    /// when empty); `photometry` gives it one session with these fields.
    int AddExperiment(const std::string& name, DatabaseVersion version, const Bytes& settings,
                      std::optional<std::array<std::int32_t, 3>> photometry = std::nullopt)
    {
        auto e = std::make_unique<HZN_Experiment>();
        e->name = name;
        e->version = version;
        e->number = app.experiments.NextExperimentNumber();
        EXPECT_TRUE(CreateExperimentFolder(dir.path(), *e, nullptr));
        if (photometry) {
            auto s = std::make_unique<HZN_Trial>();
            s->sessionNumber = 1;
            // The three fields are stored as given. The tests use 1 for a field that was recorded
            // and -1 for one that was not, so {-1, -1, -1} is a session without photometry data.
            s->photometrySources = *photometry;
            e->sessions.push_back(std::move(s));
        }
        const ExperimentPaths paths(dir.path(), name);
        // From 4.1.2 on, the master settings lie in the folder of overlay 0 under the experiment's
        // name; older versions keep them in one settings file of the experiment. With "Maze" at
        // the newest version the file is Maze.bnst in overlay 0's folder, while a 4.1.1 experiment
        // gets paths.settings.
        const fs::path file = version >= DatabaseVersion{4, 1, 2} ? paths.OverlayFolder(0) / (name + ".bnst")
                                                                  : paths.settings;
        if (!settings.empty()) WriteBytes(file, settings);
        app.experiments.AddExperiment(std::move(e));
        // The experiment has been moved into the list, so `e` is empty by now and the index is
        // looked up by name. The first match wins, which is why a test must give its experiments
        // different names. The result is -1 if the name is not listed.
        for (int i = 0; i < app.experiments.ExperimentCount(); ++i)
            if (app.experiments.Experiment(i)->name == name) return i;
        return -1;
    }
    // Builds the present set-up as binary settings in memory, without touching a file. Tests use
    // it as a snapshot: two equal results mean that nothing the settings hold has changed.
    Bytes Settings() { return settings::BuildBinarySettings(core.Settings()); }
    // Goes through the frame's message handler, so the refusals and their message boxes are part
    // of what is tested. An index of -1 selects no experiment.
    void Select(int index) { core.OnMessage({kMsgSelectExperiment, 0, index}); }

    // The order of these members matters, as they are built from top to bottom: app takes its
    // config folder from dir, and core is built on app and ports.
    test::TempDir dir{"brennot-frame-settings"};
    AppContext app;
    Ports ports;
    FrameCore core;
};

/// The payload offset of the first record of `type`.
std::size_t PayloadOf(const Bytes& bytes, std::uint16_t type)
{
    settings::SettingsRecordIndex index;
    EXPECT_TRUE(index.Scan(bytes));
    // The search takes the lowest position and so does not depend on the order of the index
    // entries. If the type is absent the result stays npos, and WithWord then throws at its first
    // at() instead of changing some other byte.
    std::size_t best = std::string::npos;
    for (const auto& e : index.Entries())
        if (e.type == type && e.position < best) best = e.position;
    return best;
}

// Overwrites four bytes at `at` with `v`, lowest byte first: 752 is 0x2F0 and is stored as F0 02
// 00 00. The bytes come in by value, so the caller's copy stays intact and can serve for several
// variants. A position outside the data throws.
Bytes WithWord(Bytes bytes, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    return bytes;
}

TEST(FrameFactoryDefaults, ForgetTheExperimentWriteNothingAndLiveCamerasTrackAgain)
{
    Rig rig(true);
    const int maze = rig.AddExperiment("Maze", DatabaseVersion::Newest(), rig.Settings());
    rig.Select(maze);
    // A failed selection would make the rest of the test meaningless, so it stops here and shows
    // the frame's last message as the reason.
    ASSERT_EQ(rig.app.experiments.GetCurrentExperiment(), maze)
        << (rig.ports.messages.empty() ? "" : rig.ports.messages.back());
    const fs::path file = rig.core.SettingsFiles().ExperimentSettingsFile();
    const Bytes kept = ReadBytes(file);
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        // The threshold is changed in memory only and now differs from the file. If restoring the
        // defaults saved the set-up first, the file would no longer equal `kept`; if it skipped
        // the tracking settings, 91 would still be there at the end.
        rig.Engine().Tracking().BodySettings().SetBodyThreshold(91);
    }

    EXPECT_TRUE(rig.core.SettingsFiles().RestoreFactorySettings());
    EXPECT_EQ(rig.app.experiments.CurrentExperiment(), nullptr);
    EXPECT_EQ(rig.app.experiments.GetCurrentOverlay(), -1);
    EXPECT_FALSE(rig.app.experiments.IsUpdatingProperties());
    EXPECT_EQ(ReadBytes(file), kept);
    EXPECT_TRUE(rig.core.SettingsFiles().CurrentSettingsPath().empty());
    // The next edit has no experiment to go into.
    EXPECT_EQ(rig.core.SettingsFiles().SaveSettingsRecord(10072, 0), settings::RecordSaveResult::kNotWritten);
    EXPECT_EQ(ReadBytes(file), kept);
    // The camera tracks its contour in an arena over the frame, as at start-up.
    EXPECT_EQ(rig.app.control.GetTrackingMode(), TrackingType::kBody);
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        ASSERT_NE(rig.Engine().Arena().Access().Get(), nullptr);
        EXPECT_EQ(rig.Engine().Arena().Access()->ShapeCount(), 1);
        EXPECT_NE(rig.Engine().Tracking().BodySettings().GetBodyThreshold(), 91);
    }
    // A gate left set would keep its source dropping frames after the restore, so the gates of all
    // sources must be clear again.
    for (int i = 0; i < FrameCore::kSourceCount; ++i) EXPECT_FALSE(rig.app.channels.AnyGateSet(i)) << i;
}

// Each refusal is said once and leaves the experiment that was current as it
// was, also when that experiment would itself be refused now.
TEST(FrameSelectExperiment, RefusalsKeepThePreviousExperimentWithoutCheckingItAgain)
{
    Rig rig(true);
    const Bytes good = rig.Settings();
    // Only the first word of the record is changed, which holds the width. The height stays 480,
    // hence the 752x480 in the expected message against the cameras' 640x480.
    const Bytes wide = WithWord(good, PayloadOf(good, 10039), 752);
    std::string text = settings::BuildTextSettings(rig.core.Settings());
    const std::size_t at = text.find("HZN_1039");
    ASSERT_NE(at, std::string::npos);
    // Cuts the frame size section out of the text, from its own header up to the next "HZN_"
    // header. If no header followed, the count would be huge and erase would stop at the end of
    // the text.
    text.erase(at, text.find("HZN_", at + 1) - at);
    const Bytes noSize(text.begin(), text.end());
    const int a = rig.AddExperiment("A", DatabaseVersion::Newest(), good);
    const int b = rig.AddExperiment("B", DatabaseVersion::Newest(), good);
    const int wideIndex = rig.AddExperiment("Wide", DatabaseVersion::Newest(), wide);
    // The version has to be below 4.1.2 here: the settings are text, and AddExperiment then puts
    // them where experiments of that age keep them.
    const int noSizeIndex = rig.AddExperiment("NoSize", DatabaseVersion{4, 1, 1}, noSize);
    const int missing = rig.AddExperiment("Missing", DatabaseVersion::Newest(), {});
    // The two photometry cases fail for different reasons. This one has a recorded field but an
    // older database version; the next has the newest version but no recorded field at all.
    const int oldPhoto = rig.AddExperiment("OldPhoto", DatabaseVersion{4, 1, 4}, good, {{{1, -1, -1}}});
    const int noPhoto = rig.AddExperiment("NoPhoto", DatabaseVersion::Newest(), good, {{{-1, -1, -1}}});

    struct Case {
        const char* what;
        int index;
        bool photometry;
        const char* message;  // nothing: accepted
    };
    // The accepted case has to come first. It makes A current, and the later rows check that A and
    // its overlay 0 are still current after the refusal.
    const std::vector<Case> cases{
        {"accepted", a, false, ""},
        {"another frame size", wideIndex, false,
         "Cannot load this experiment, since it has been created with a different frame resolution (752x480) than "
         "current camera(s) (640x480)."},
        {"no frame size", noSizeIndex, false,
         "Cannot load this experiment, since it doesn't contain information about frame resolution."},
        {"settings file missing", missing, false, "Cannot apply Master overlay, since some of its files are missing"},
        {"obsolete photometry", oldPhoto, true,
         "Cannot select this experiment, since it contains photometry data created using obsolete Tressil."},
        {"no photometry data", noPhoto, true,
         "Cannot select this experiment. This software can only load experiments containing both photometry and "
         "behavioral data created by Morvane ver 1.0.0."},
    };
    for (const Case& c : cases) {
        rig.ports.messages.clear();
        // Photometry mode is on only during the selection itself, so one row's mode cannot carry
        // over into the next row or into the checks after the loop.
        rig.core.photometryMode = c.photometry;
        rig.Select(c.index);
        rig.core.photometryMode = false;
        if (*c.message) {
            ASSERT_EQ(rig.ports.messages.size(), 1u) << c.what;
            EXPECT_EQ(rig.ports.messages[0], c.message) << c.what;
            EXPECT_EQ(rig.app.experiments.GetCurrentExperiment(), a) << c.what;
            EXPECT_EQ(rig.app.experiments.GetCurrentOverlay(), 0) << c.what;
        } else {
            // The streamed text is evaluated only when the expectation fails, so messages[0] is
            // not read while the list is empty.
            EXPECT_TRUE(rig.ports.messages.empty()) << c.what << ": " << rig.ports.messages[0];
            EXPECT_EQ(rig.app.experiments.GetCurrentExperiment(), c.index) << c.what;
        }
    }

    // The current experiment would now be refused itself: a refusal keeps it
    // all the same, once, without trying it again.
    fs::remove(rig.core.SettingsFiles().ExperimentSettingsFile());
    rig.ports.messages.clear();
    rig.Select(wideIndex);
    // With A's file gone, trying A again would bring up a second message about missing files. A
    // single message shows that only the wanted experiment was checked.
    EXPECT_EQ(rig.ports.messages.size(), 1u);
    EXPECT_EQ(rig.app.experiments.GetCurrentExperiment(), a);
    // Another good experiment is taken; none at all with -1.
    rig.ports.messages.clear();
    rig.Select(b);
    EXPECT_TRUE(rig.ports.messages.empty());
    EXPECT_EQ(rig.app.experiments.GetCurrentExperiment(), b);
    rig.Select(-1);
    EXPECT_EQ(rig.app.experiments.CurrentExperiment(), nullptr);
}

// The photometry sources follow what the sessions recorded: each of the
// three fields (465, 410, 560 nm) sets its own source (1, 3, 2) on or off.
TEST(FrameSelectExperiment, PhotometrySourcesFollowTheSessionsFields)
{
    Rig rig(false);
    struct Case {
        std::array<std::int32_t, 3> fields;
        std::array<bool, 3> on;  // sources 1, 2, 3
    };
    // The fields come in the order 465, 410, 560 nm but the sources in the order 1, 2, 3, so the
    // last two columns cross over. {1, 1, -1} has 465 and 410 recorded: sources 1 and 3 are on and
    // source 2 is off, giving {true, false, true}.
    const std::vector<Case> cases{
        {{1, 1, 1}, {true, true, true}},   {{1, 1, -1}, {true, false, true}},   {{1, -1, 1}, {true, true, false}},
        {{-1, 1, 1}, {false, true, true}}, {{-1, -1, 1}, {false, true, false}}, {{-1, 1, -1}, {false, false, true}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every source on before, so that each one the pattern lacks goes off.
        for (int s = 1; s <= 3; ++s) rig.app.channels.SetCameraEnabled(s, s % 2 == 1);
        // The counter gives the names P0 to P5, as AddExperiment finds its index by name. No
        // settings file is written, because the check under test goes by the sessions alone.
        const int index = rig.AddExperiment("P" + std::to_string(n++), DatabaseVersion::Newest(), {}, c.fields);
        bool changed = false;
        ASSERT_TRUE(rig.core.Experiments().CheckExperimentSources(index, changed));
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(rig.app.channels.IsCameraEnabled(s), c.on[static_cast<std::size_t>(s - 1)])
                << "fields " << c.fields[0] << c.fields[1] << c.fields[2] << " source " << s;
    }
}

TEST(FrameOverlayRecords, AZoneShapeIsRewrittenInPlaceAndNothingWhileWindowsRefill)
{
    Rig rig(false);
    rig.app.channels.Slot(0)->SetSourceRole(kRoleBehavior);
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        rig.Engine().Arena().CreateArena();
        rig.Engine().Arena().AddArenaRectangle(320, 240, 300, 220, 0, 3);
        rig.Engine().Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(0));
        rig.Engine().Arena().AddZoneRectangle(0, 100, 100, 40, 40, 0, 3);
    }
    // Called after the lock has been released and before the settings are built for the
    // experiment, so the file already contains the arena, the zone and its shape. A rewrite in
    // place needs those records to be there.
    rig.Engine().Arena().ArenaChanged();
    const int maze = rig.AddExperiment("Maze", DatabaseVersion::Newest(), rig.Settings());
    rig.Select(maze);
    ASSERT_EQ(rig.app.experiments.GetCurrentExperiment(), maze);
    const fs::path file = rig.core.SettingsFiles().ExperimentSettingsFile();
    // The index holds the positions of the records in one file. A rewrite in place depends on it,
    // so it must describe this experiment's file before the writers are tried.
    ASSERT_TRUE(rig.app.settingsIndex.Describes(file));
    const Bytes before = ReadBytes(file);
    // Moves the zone's shape in the engine only; the file keeps the old position until a writer is
    // called.
    auto moveZone = [&](float x) {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        rig.Engine().Arena().Access()->zones[0]->shapes[0]->centerX = x;
    };

    // While any window is being refilled, nothing is written.
    struct Guard {
        const char* what;
        std::function<void(bool)> set;
    };
    HZN_ExperimentList& list = rig.app.experiments;
    // The property refresh has no on/off setter but lasts as long as a PropertiesUpdate object
    // lives. Emplacing the object starts the refresh and resetting it ends it, which lets this
    // guard fit the same bool function as the others.
    std::optional<HZN_ExperimentList::PropertiesUpdate> refreshing;
    const std::vector<Guard> guards{
        {"loading settings", [&](bool on) { list.SetLoadingSettings(on); }},
        {"switching the tracking mode", [&](bool on) { list.SetSwitchingTrackingMode(on); }},
        {"refreshing the property windows", [&](bool on) { on ? (void)refreshing.emplace(list) : refreshing.reset(); }},
        {"copying a scene", [&](bool on) { list.SetSceneCopyFlag(on); }},
        {"rebuilding the layout", [&](bool on) { rig.core.SettingsFiles().rebuildingLayout = on; }},
        {"no experiment", [&](bool on) { list.SetCurrentExperiment(on ? -1 : maze); }},
    };
    // The shape must already differ from the file, 140 against 100, when the guards are tried.
    // Otherwise a forbidden write could put back the same bytes and go unnoticed.
    moveZone(140);
    for (const Guard& g : guards) {
        g.set(true);
        EXPECT_FALSE(rig.core.SettingsFiles().SaveZoneShapeRecord(0, 0, true)) << g.what;
        // The guard is lifted before the next one is set, so a refusal is owed to that one state
        // alone. For the last row this also makes Maze current again, which the allowed save below
        // needs.
        g.set(false);
        EXPECT_EQ(ReadBytes(file), before) << g.what;
    }

    // Allowed: the shape and its zone are rewritten where they lie.
    EXPECT_TRUE(rig.core.SettingsFiles().SaveZoneShapeRecord(0, 0, true));
    const Bytes after = ReadBytes(file);
    // Equal size shows that no record was added, dropped or moved. The file differs from before
    // and yet equals a fresh build of the settings, so the rewritten records are the only ones
    // that were out of date.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    EXPECT_TRUE(platform::isReadOnly(file));
    EXPECT_EQ(after, rig.Settings());
    // An arena edit: its records, in place too.
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        rig.Engine().Arena().Access()->name = "Open field";
    }
    EXPECT_TRUE(rig.core.SettingsFiles().SaveArenaRecords()) << rig.app.log.GetRecordMessage(rig.app.log.Newest());
    EXPECT_EQ(ReadBytes(file), rig.Settings());
    // The saved file is read-only by its mode bits (as root too, where a
    // write would pass anyway); its folder stays writable for the next save.
    const fs::perms mode = fs::status(file).permissions();
    EXPECT_EQ(mode & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write), fs::perms::none);
    EXPECT_NE(mode & fs::perms::owner_read, fs::perms::none);
    EXPECT_NE(fs::status(file.parent_path()).permissions() & fs::perms::owner_write, fs::perms::none);
}

/// A plain video (no recorded data of this program) of `width` x 480.
void WriteVideo(const fs::path& path, int width)
{
    video::AviWriter writer;
    // A fatal assertion in a helper leaves only the helper, so the caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_EQ(writer.Open(path, video::AviWriterSettings::ForRecording(width, 480, 25.0, 4), {}, {}, 0),
              video::AviWriteStatus::kOk);
    // UYVY takes two bytes per pixel, so a frame of 752 x 480 has 721,920 bytes. The picture is
    // the same everywhere, as only its size matters.
    std::vector<std::uint8_t> uyvy(static_cast<std::size_t>(width) * 480 * 2, 128);
    for (int n = 0; n < 3; ++n) ASSERT_EQ(writer.WriteFrame(uyvy, {}), video::AviWriteStatus::kOk);
    ASSERT_EQ(writer.Close(), video::AviWriteStatus::kOk);
}

// Looks at no more than the last 1000 log records: with the newest at 1500 it starts at 501.
// Callers compare the count before and after a step, so lines logged earlier do not matter.
int CountCode(const AppContext& app, const char* code)
{
    int n = 0;
    const int newest = app.log.Newest();
    for (int i = std::max(0, newest - 999); i <= newest; ++i) n += app.log.GetRecordCode(i) == code ? 1 : 0;
    return n;
}

// A save of the whole file names the current overlay in the status bar and
// says so (C116); a failed save says nothing of it.
TEST(FrameOverlayRecords, ASavedOverlayIsNamedInTheStatusBarAndTheLog)
{
    Rig rig(false);
    const int maze = rig.AddExperiment("Maze", DatabaseVersion::Newest(), rig.Settings());
    rig.Select(maze);
    ASSERT_EQ(rig.app.experiments.GetCurrentOverlay(), 0);
    const std::string name = rig.app.experiments.CurrentExperiment()->overlays[0]->GetName();
    ASSERT_FALSE(name.empty());
    // Selecting the experiment may have put texts of its own into the status bar. They are dropped
    // so that the comparison below sees only what the save writes.
    rig.ports.statuses.clear();
    const int before = CountCode(rig.app, "C116");
    ASSERT_TRUE(rig.core.SettingsFiles().SaveExperimentSettings());
    EXPECT_EQ(rig.ports.statuses, std::vector<std::string>{"Current Overlay: " + name});
    EXPECT_EQ(CountCode(rig.app, "C116"), before + 1);
    EXPECT_EQ(rig.app.log.GetRecordMessage(rig.app.log.Newest()), "Overlay \"" + name + "\" has been saved");

    // Removes the overlay's whole folder and not just the file, so the save has no place to write
    // to and has to fail.
    fs::remove_all(rig.core.SettingsFiles().ExperimentSettingsFile().parent_path());
    rig.ports.statuses.clear();
    EXPECT_FALSE(rig.core.SettingsFiles().SaveExperimentSettings());
    EXPECT_TRUE(rig.ports.statuses.empty());
    EXPECT_EQ(CountCode(rig.app, "C116"), before + 1);
}

// Settings made at 640 x 480 loaded over an open video of 752 x 480 (not as
// an overlay): the design is scaled to the video, said once.
TEST(FrameSettingsLoad, SettingsOfAnotherSizeAreScaledToTheOpenVideoWithOneC112)
{
    Rig rig(false);
    SourceChannel& slot = *rig.app.channels.Slot(0);
    slot.SetSourceRole(kRoleBehavior);
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        rig.Engine().Arena().CreateArena();
        rig.Engine().Arena().AddArenaRectangle(320, 240, 300, 200, 0, 3);
        rig.Engine().Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(0));
        rig.Engine().Arena().AddZoneRectangle(0, 160, 120, 40, 40, 0, 3);
    }
    rig.Engine().Arena().ArenaChanged();
    const fs::path file = rig.dir.path() / "small.bnst";
    std::string error;
    ASSERT_TRUE(settings::WriteTextSettingsFile(file, rig.core.Settings(), &error)) << error;
    const fs::path video = rig.dir.path() / "wide.avi";
    ASSERT_NO_FATAL_FAILURE(WriteVideo(video, 752));
    ASSERT_TRUE(rig.core.Playback().OpenFileOnSource(0, video.string()));
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        // Makes sure that the video really changed the frame width before the load; without that
        // there would be nothing to scale.
        ASSERT_EQ(rig.Engine().GetFrameWidth(), 752);
    }
    rig.ports.messages.clear();
    const int before = CountCode(rig.app, "C112");

    ASSERT_TRUE(rig.core.SettingsFiles().LoadSettingsAndRefresh(file)) << rig.ports.messages.back();
    EXPECT_EQ(CountCode(rig.app, "C112"), before + 1);
    ASSERT_EQ(rig.ports.messages.size(), 1u);
    // rfind with position 0 tests whether the message begins with this text; what follows it is
    // left open.
    EXPECT_EQ(rig.ports.messages[0].rfind("C112 Loaded settings were created for a different resolution.", 0), 0u);
    std::lock_guard<ChannelEngine> lock(rig.Engine());
    const HZN_Shape& zone = *rig.Engine().Arena().Access()->zones[0]->shapes[0];
    // The two axes are scaled separately. Across, 160 * 752 / 640 gives 188; down, both sizes are
    // 480 high, so 120 stays as it is.
    EXPECT_FLOAT_EQ(zone.centerX, 160.0f * 752 / 640);
    EXPECT_FLOAT_EQ(zone.centerY, 120.0f);
    EXPECT_EQ(rig.core.SettingsFiles().CurrentSettingsPath(), file);
}

// With live cameras the settings bring their frame size: the cameras switch
// to it and the design stays as stored, with no C112.
TEST(FrameSettingsLoad, LiveCamerasTakeTheStoredFrameSize)
{
    Rig rig(true);
    ASSERT_EQ(rig.core.SourceModes().VideoConfiguration(), kVideoConfigCameras);
    rig.core.Views().ChangeFrameResolution(-1, 320, 240);
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        ASSERT_EQ(rig.Engine().GetFrameWidth(), 320);
        // A live camera starts with an arena over its frame, so that one is deleted before the
        // test draws its own. The rectangle at (160, 120) is then shape 0, which the checks at the
        // end read.
        rig.Engine().Arena().DeleteArena();
        rig.Engine().Arena().CreateArena();
        rig.Engine().Arena().AddArenaRectangle(160, 120, 100, 80, 0, 3);
    }
    rig.Engine().Arena().ArenaChanged();
    const fs::path file = rig.dir.path() / "small.bnst";
    std::string error;
    ASSERT_TRUE(settings::WriteTextSettingsFile(file, rig.core.Settings(), &error)) << error;
    // The cameras go back to 640 x 480 after the file was written at 320 x 240, so the load has a
    // real change to make. Had the design been scaled up instead, the centre would be at 320 and
    // the half width would be 200.
    rig.core.Views().ChangeFrameResolution(-1, 640, 480);
    rig.ports.messages.clear();
    const int before = CountCode(rig.app, "C112");

    ASSERT_TRUE(rig.core.SettingsFiles().LoadSettingsAndRefresh(file));
    EXPECT_EQ(CountCode(rig.app, "C112"), before);
    EXPECT_TRUE(rig.ports.messages.empty()) << rig.ports.messages.front();
    EXPECT_EQ(rig.core.Views().FrameWidth(), 320);
    EXPECT_EQ(rig.core.Views().FrameHeight(), 240);
    // This lock lasts to the end of the test. It is declared after the rig and is therefore
    // released before the rig's destructor tears the frame down.
    std::lock_guard<ChannelEngine> lock(rig.Engine());
    EXPECT_EQ(rig.Engine().GetFrameWidth(), 320);
    EXPECT_EQ(rig.Engine().GetFrameHeight(), 240);
    const HZN_Shape& shape = *rig.Engine().Arena().Access()->shapes[0];
    EXPECT_FLOAT_EQ(shape.centerX, 160.0f);
    EXPECT_FLOAT_EQ(shape.halfWidth, 100.0f);
}

// A failure while the file is applied leaves the set-up as it was and no
// source dropping frames; a frame offered meanwhile is held back.
TEST(FrameSettingsLoad, AFailureWhileApplyingChangesNothing)
{
    Rig rig(false);
    const fs::path file = rig.dir.path() / "a.bnst";
    std::string error;
    ASSERT_TRUE(settings::WriteTextSettingsFile(file, rig.core.Settings(), &error)) << error;
    {
        // The added record makes the load reach clearSessionFlags, the call that the test replaces
        // with one that throws.
        std::ofstream(file, std::ios::app) << "HZN_5000\t//Excluded sessions\n1\n4\n";
    }
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        // Set after the file was written, so the set-up and the file differ. The set-up is
        // unchanged afterwards only if the failed load keeps or brings back 77.
        rig.Engine().Tracking().BodySettings().SetBodyThreshold(77);
    }
    const Bytes before = rig.Settings();
    bool heldBack = false;
    rig.app.settingsRecords.clearSessionFlags = [&](const std::vector<int>&) {
        // The flag starts as false outside, so the test also fails if this function is never
        // called. Here it stays true only if all sources have a gate set at this moment, in the
        // middle of applying. The exception then plays the part of the failure.
        heldBack = true;
        for (int i = 0; i < rig.app.channels.SourceCount(); ++i) heldBack = heldBack && rig.app.channels.AnyGateSet(i);
        throw std::runtime_error("disk went away");
    };
    EXPECT_FALSE(rig.core.SettingsFiles().LoadSettingsAndRefresh(file));
    EXPECT_TRUE(heldBack);
    EXPECT_EQ(rig.Settings(), before);
    for (int i = 0; i < FrameCore::kSourceCount; ++i) EXPECT_FALSE(rig.app.channels.AnyGateSet(i)) << i;
    ASSERT_EQ(rig.ports.messages.size(), 1u);
    EXPECT_NE(rig.ports.messages[0].find("disk went away"), std::string::npos);
    EXPECT_TRUE(rig.core.SettingsFiles().CurrentSettingsPath().empty());
}

// A new overlay takes another overlay's tracking and design only, and only
// from a file that passes the checks of every binary settings file.
TEST(FrameSettingsLoad, AnOverlaysTrackingSettingsComeOnlyFromASoundFile)
{
    Rig rig(false);
    rig.app.channels.Slot(0)->SetSourceRole(kRoleBehavior);
    auto set = [&](int threshold, float brightness) {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        rig.Engine().Tracking().BodySettings().SetBodyThreshold(threshold);
        rig.Engine().Files().SetFileBrightness(brightness);
    };
    set(44, 1.5f);
    // The stored settings have threshold 44 and brightness 1.5, the set-up afterwards 10 and 1.0.
    // The two values tell apart what an overlay load takes over and what it leaves alone.
    const Bytes other = rig.Settings();
    const fs::path file = rig.dir.path() / "other.bnst";
    WriteBytes(file, other);
    set(10, 1.0f);
    const Bytes before = rig.Settings();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The cases damage one sound file in three ways: its first word, its version number and its
    // length. A refusal must leave the set-up equal to `before`, give one message and leave no
    // gate set.
    const std::vector<Case> refused{
        {"another header", WithWord(other, 0, 0x656E6F4E)},
        {"version 20", WithWord(other, PayloadOf(other, 10000), 20)},
        {"cut short", Bytes(other.begin(), other.end() - 9)},
    };
    for (const Case& c : refused) {
        WriteBytes(rig.dir.path() / "bad.bnst", c.bytes);
        rig.ports.messages.clear();
        EXPECT_FALSE(rig.core.SettingsFiles().LoadOverlayTrackingSettings(rig.dir.path() / "bad.bnst")) << c.what;
        ASSERT_EQ(rig.ports.messages.size(), 1u) << c.what;
        EXPECT_EQ(rig.ports.messages[0], "Problem loading selected overlay. Some of its files may be damaged.");
        EXPECT_EQ(rig.Settings(), before) << c.what;
        EXPECT_FALSE(rig.app.channels.AnyGateSet(0)) << c.what;
    }
    EXPECT_TRUE(rig.core.SettingsFiles().CurrentSettingsPath().empty());
    ASSERT_TRUE(rig.core.SettingsFiles().LoadOverlayTrackingSettings(file));
    std::lock_guard<ChannelEngine> lock(rig.Engine());
    EXPECT_EQ(rig.Engine().Tracking().BodySettings().GetBodyThreshold(), 44);
    // The threshold came over as 44, but the brightness is still 1.0 and not the file's 1.5,
    // because it belongs to neither tracking nor design.
    EXPECT_FLOAT_EQ(rig.Engine().Files().GetFileBrightness(), 1.0f);
    EXPECT_EQ(rig.core.SettingsFiles().CurrentSettingsPath(), file);
}

// Text files of a form this program does not read are refused before
// anything changes, in the words of their own kind.
TEST(FrameSettingsLoad, TextFilesOfAnUnknownFormOrVersionAreRefused)
{
    Rig rig(false);
    const std::string good = settings::BuildTextSettings(rig.core.Settings());
    // Everything after the first line of a good file. Put under another first line it shows that
    // this line alone decides between loading and refusal.
    const std::string body = good.substr(good.find('\n') + 1);
    struct Case {
        const char* what;
        std::string text;
        const char* code;  // nothing: loaded
    };
    const std::vector<Case> cases{
        {"the program's first line", good, ""},
        {"the older program's first line", "//Wendrik Vorsk Settings\n" + body, ""},
        {"a mixed first line", "//Dorvena Vorsk Settings\n" + body, "C904"},
        {"version 29", "//Dorvena Application Settings\nHZN_1000\t//Common settings\n29\t//Version number\n", "C962"},
        {"another first section", "//Dorvena Application Settings\nHZN_1003\t//x\n40\n", "C962"},
    };
    for (const Case& c : cases) {
        const fs::path file = rig.dir.path() / "case.bnst";
        std::ofstream(file, std::ios::binary) << c.text;
        rig.ports.messages.clear();
        const bool loaded = rig.core.SettingsFiles().LoadSettingsAndRefresh(file);
        // An empty code stands for a file that loads, so the expected result is simply whether the
        // code is empty.
        EXPECT_EQ(loaded, !*c.code) << c.what;
        if (!*c.code) continue;
        ASSERT_EQ(rig.ports.messages.size(), 1u) << c.what;
        EXPECT_EQ(rig.ports.messages[0], std::string(c.code) +
                                             " Current Wendrik does not support this version of settings file. Try to "
                                             "read another file.")
            << c.what;
        // The log does not follow the message box here: the mixed first line is shown to the user
        // as C904, yet the newest log record has the code C962, as in the other refusals.
        EXPECT_EQ(rig.app.log.GetRecordCode(rig.app.log.Newest()), "C962") << c.what;
    }
}

// What goes wrong with a settings file is said in the words of the loader
// that reads it, at start-up in the start-up words; an experiment's overlay
// (database 4.1.3 on) is read as a binary file and spoken of as an overlay.
// Only a missing file other than an overlay's gives the factory defaults.
TEST(FrameSettingsLoad, EachLoaderSaysWhatWentWrongInItsOwnWords)
{
    // File says what lies at the path, and As says which load the experiment list reports as under
    // way. The same damage is therefore worded differently: a plain file gets a coded message, an
    // overlay one without a code.
    enum File { kMissing, kEmptyPath, kUnknown, kOldVersion, kGood };
    enum As { kFile, kMaster, kOverlay };
    struct Case {
        const char* what;
        File file;
        As as;
        bool startup;
        std::string box;  // empty: none
        const char* log;  // the last coded line; empty: none new
        bool defaults;
    };
    const std::string m = "the.bnst";
    const std::vector<Case> cases{
        {"missing", kMissing, kFile, false,
         "C964 Settings loading failed because file \"" + m +
             "\" is missing.  Factory default settings have been applied.",
         "C964", true},
        {"missing at start-up", kMissing, kFile, true,
         "C963 Loading last saved settings file \"" + m +
             "\" failed because the file is missing. Factory default settings have been applied.",
         "C963", true},
        {"no file at start-up", kEmptyPath, kFile, true, "", "C965", false},
        {"unknown at start-up", kUnknown, kFile, true,
         "C904 Current Wendrik does not support this version of settings file. Try to read another file.", "C961",
         false},
        {"old at start-up", kOldVersion, kFile, true,
         "C962 Current Wendrik does not support this version of settings file. Try to read another file.", "C961",
         false},
        {"loaded at start-up", kGood, kFile, true, "", "C113", false},
        {"master missing", kMissing, kMaster, false, "Cannot apply Master overlay, since some of its files are missing",
         "", true},
        {"overlay missing", kMissing, kOverlay, false,
         "Cannot apply selected overlay, since some of its files are missing", "", false},
        {"master, no path", kEmptyPath, kMaster, false,
         "Cannot apply Master overlay, since some of its files are missing", "", false},
        {"overlay, no path", kEmptyPath, kOverlay, false,
         "Cannot apply selected overlay, since some of its files are missing", "", false},
        {"master damaged", kUnknown, kMaster, false,
         "Problem loading Master overlay of the experiment. Some of its files may be damaged.", "", false},
        {"overlay of an old version", kOldVersion, kOverlay, false,
         "Problem loading selected overlay. Some of its files may be damaged.", "", false},
    };
    Rig rig(false);
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        rig.Engine().Tracking().BodySettings().SetBodyThreshold(66);
    }
    // Threshold 66 goes into the good file and into the experiment, while each round sets 12
    // before it loads. A load that worked is thus seen as 66 again, and a refused one as 12 kept.
    const Bytes good = rig.Settings();
    const int maze = rig.AddExperiment("Maze", DatabaseVersion::Newest(), good);
    for (const Case& c : cases) {
        // The experiment's settings, then a change of the set-up.
        rig.Select(maze);
        ASSERT_EQ(rig.app.experiments.GetCurrentExperiment(), maze) << c.what;
        {
            std::lock_guard<ChannelEngine> lock(rig.Engine());
            rig.Engine().Tracking().BodySettings().SetBodyThreshold(12);
        }
        const Bytes before = rig.Settings();
        const fs::path file = rig.dir.path() / m;
        const fs::path path = c.file == kEmptyPath ? fs::path() : file;
        fs::remove(file);
        if (c.file == kGood) WriteBytes(file, good);
        if (c.file == kUnknown) std::ofstream(file, std::ios::binary) << "//Dorvena Vorsk Settings\n";
        // The old version has to be written in the form its loader reads: text with version 29 for
        // a plain file, binary with the version word set to 20 for an overlay. A text file would
        // be refused as an overlay for its form, before its version counted.
        if (c.file == kOldVersion)
            c.as == kFile
                ? (void)(std::ofstream(file, std::ios::binary)
                         << "//Dorvena Application Settings\nHZN_1000\t//Common settings\n29\t//Version number\n")
                : WriteBytes(file, WithWord(good, PayloadOf(good, 10000), 20));
        HZN_ExperimentList& list = rig.app.experiments;
        // These two flags are what tells the loader whose file it reads. With both off it is a
        // plain settings file. They are cleared straight after the load, so the checks and the
        // next selection run without them.
        list.SetLoadingSettings(c.as == kMaster);
        list.SetLoadingOverlay(c.as == kOverlay);
        rig.ports.messages.clear();
        const int newest = rig.app.log.Newest();
        const bool loaded = rig.core.SettingsFiles().LoadSettingsAndRefresh(path, c.startup);
        list.SetLoadingSettings(false);
        list.SetLoadingOverlay(false);
        EXPECT_EQ(loaded, c.file == kGood) << c.what;
        std::string box = c.box;
        // The table has only the bare file name, while the message shows the full path, which
        // differs from run to run. Texts that do not mention the file stay as they are.
        if (const std::size_t at = box.find(m); at != std::string::npos) box.replace(at, m.size(), file.string());
        EXPECT_EQ(rig.ports.messages, box.empty() ? std::vector<std::string>{} : std::vector<std::string>{box})
            << c.what;
        std::vector<std::string> codes;
        // Only lines logged since `newest` count, and those without a code are skipped. A row's
        // code may stand anywhere among them, as one load can log several.
        for (int i = newest + 1; i <= rig.app.log.Newest(); ++i)
            if (!rig.app.log.GetRecordCode(i).empty()) codes.push_back(rig.app.log.GetRecordCode(i));
        auto logged = [&](const char* code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
        EXPECT_TRUE(!*c.log || logged(c.log)) << c.what;
        // C107 must appear exactly in the rows that end in the factory defaults. A missing master
        // file is such a row; a master without a path is not.
        EXPECT_EQ(logged("C107"), c.defaults) << c.what;
        // A row that names no code and gets no defaults must leave no coded line at all: the
        // message box is then the only report.
        if (!*c.log && !c.defaults) {
            EXPECT_EQ(codes, std::vector<std::string>{}) << c.what;
        }
        if (c.file == kGood) {
            EXPECT_EQ(rig.Settings(), good) << c.what;
        } else if (c.defaults) {
            EXPECT_EQ(list.CurrentExperiment(), nullptr) << c.what;
            EXPECT_TRUE(rig.core.SettingsFiles().CurrentSettingsPath().empty()) << c.what;
        } else {
            EXPECT_EQ(rig.Settings(), before) << c.what;
            EXPECT_EQ(list.GetCurrentExperiment(), maze) << c.what;
        }
    }
}

// The overlay in use at the last exit has lost its settings file: the restart
// says so of the overlay and goes on with the experiment's master overlay.
TEST(FrameSettingsLoad, ARestartWhoseOverlayFileIsGoneKeepsTheExperimentOnItsMaster)
{
    Rig rig(false);
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        rig.Engine().Tracking().BodySettings().SetBodyThreshold(66);
    }
    const int maze = rig.AddExperiment("Maze", DatabaseVersion::Newest(), rig.Settings());
    // The overlay is added to the list only. No folder or settings file is made for it, which is
    // the state the restart has to cope with.
    auto second = std::make_unique<HZN_Overlay>();
    second->SetNumber(1);
    second->SetName("Overlay 1");
    rig.app.experiments.Experiment(maze)->overlays.push_back(std::move(second));
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        rig.Engine().Tracking().BodySettings().SetBodyThreshold(12);
    }
    // Sets what the frame remembers from the last exit: the experiment by its name and the overlay
    // by its number.
    rig.core.frameState.currentExperiment = "Maze";
    rig.core.frameState.currentOverlay = 1;
    rig.ports.messages.clear();
    rig.core.Experiments().RestoreLastExperiment();
    EXPECT_EQ(rig.ports.messages,
              std::vector<std::string>{"Cannot apply selected overlay, since some of its files are missing"});
    EXPECT_EQ(rig.app.experiments.GetCurrentExperiment(), maze);
    EXPECT_EQ(rig.app.experiments.GetCurrentOverlay(), 0);
    std::lock_guard<ChannelEngine> lock(rig.Engine());
    // The set-up was at 12 before the restart, so 66 can only come from the master's file. This
    // shows that the master was really loaded and not merely made current.
    EXPECT_EQ(rig.Engine().Tracking().BodySettings().GetBodyThreshold(), 66);
}

// The background image of source k beside Exp.bnst is Exp<k+1>.bnbg.
TEST(FrameSettingsLoad, BackgroundFileNamesFollowTheSettingsFile)
{
    // Sources count from 0 but file names from 1, so source 7 gets Exp8. The number goes between
    // the name and the new extension, and the folder is kept.
    EXPECT_EQ(BackgroundFileName("/d/Exp.bnst", 0), fs::path("/d/Exp1.bnbg"));
    EXPECT_EQ(BackgroundFileName("/d/Exp.bnst", 7), fs::path("/d/Exp8.bnbg"));
}

}  // namespace
}  // namespace brennot::frame
