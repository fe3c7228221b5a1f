// Settings changes in the running program that must not damage or drop
// what an experiment holds: a new recording folder, the values its sessions
// were recorded with, a job rewriting the sessions' files, the outside
// equipment after a restart, an overlay's analysis parameters, the source
// a photometry video goes to, and the photometry sources' video quality.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeView>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/frame/FrameOverlayPort.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/OverlayJobRunner.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/PropertyPanes.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "engine/video/AviWriter.h"
#include "engine/video/DynValuesHeader.h"
#include "experiments/AnalysisFiles.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/SessionCalibration.h"
#include "experiments/StoreFixtures.h"
#include "platform/FileOps.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingRecord.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/TextSettingsWriter.h"
#include "support/AssembledProgram.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

namespace fs = std::filesystem;
using namespace properties;

std::vector<std::uint8_t> Bytes(const fs::path& p)
{
    std::vector<std::uint8_t> b;
    ReadWholeFile(p, b, nullptr);
    return b;
}

/// The program with the simulated camera and box (`cameras`), else with
/// file sources; `plug` adds cameras.
struct Rig {
    explicit Rig(const fs::path& config, bool cameras = true, std::function<void(AppContext&)> plug = {})
        : program(Options(config, cameras), std::move(plug), {1200, 800})
    {
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
    }
    static AppOptions Options(const fs::path& config, bool cameras)
    {
        AppOptions o;
        o.configFolder = config;
        o.simulatedCamera = cameras;
        o.simulatedTriggerBox = cameras;
        return o;
    }
    /// Experiment `name` under `root` with the program's settings in its
    /// master overlay (read-only, as a new one has them) and `sessions`
    /// sessions of source 0; added to the list, not selected.
    fs::path AddExperiment(const fs::path& root, const std::string& name, int sessions = 0)
    {
        auto e = std::make_unique<HZN_Experiment>();
        e->name = name;
        e->number = 0;
        EXPECT_TRUE(CreateExperimentFolder(root, *e, nullptr));
        for (int n = 1; n <= sessions; ++n) e->sessions.push_back(test::TypicalSession(n, 0, n, "g"));
        const fs::path file = ExperimentPaths(root, name).OverlayFolder(0) / (name + ".bnst");
        settings::SettingsRecordIndex scratch;
        EXPECT_TRUE(settings::WriteBinarySettingsFile(file, window.Core().Settings(), scratch));
        EXPECT_TRUE(platform::markReadOnly(file));
        app.experiments.SetRoot(root);
        app.experiments.AddExperiment(std::move(e));
        return file;
    }
    /// The pane's window made and shown whole, floating.
    template <typename Pane>
    Pane& Shown(int paneId)
    {
        window.BringPaneForward(paneId);
        auto* pane = dynamic_cast<Pane*>(window.FindPane(paneId));
        EXPECT_NE(pane, nullptr) << paneId;
        pane->EnsureWindow();
        pane->setFloating(true);
        pane->resize(420, 1400);
        pane->show();
        QApplication::processEvents();
        return *pane;
    }
    GlobalConfigPane& Global() { return Shown<GlobalConfigPane>(kPaneGlobalConfig); }
    SourcePane& Source(int s) { return Shown<SourcePane>(kSourcePanes[static_cast<std::size_t>(s)]); }
    ChannelEngine& Engine(int s) { return *app.channels.Slot(s)->Engine(); }

    test::AssembledProgram program;
    AppContext& app = program.App();
    MainWindow& window = program.Window();
};

/// A user's click `dx` pixels into the value cell of row `id`.
void ClickValue(PropGridWidget& widget, PropItemId id, int dx)
{
    QTreeView* tree = widget.Tree();
    const QRect cell = widget.ValueRect(id);
    ASSERT_TRUE(cell.isValid()) << id;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + dx, cell.center().y()));
    QApplication::processEvents();
}

/// A user's click on button `button` (1-3) of three-button row `id`.
void ClickButton(PropGridWidget& widget, PropItemId id, int button)
{
    const QRect cell = widget.ValueRect(id);
    ASSERT_TRUE(cell.isValid()) << id;
    const auto rects = widget.Grid().Find(id)->ButtonRects(
        PropRect{cell.left(), cell.top(), cell.left() + cell.width(), cell.top() + cell.height()});
    const PropRect& b = rects[static_cast<std::size_t>(button - 1)];
    QTest::mouseClick(widget.Tree()->viewport(), Qt::LeftButton, {}, QPoint(b.left + 4, cell.center().y()));
    QApplication::processEvents();
}

// A new recording folder holding an experiment of the current one's name:
// the list is read from it, no experiment stays current, and an edit then
// writes nothing into the other experiment's files.
TEST(SettingsKept, ANewRecordingFolderReloadsTheListAndWritesNothingThere)
{
    test::TempDir dir("brennot-kept-folder");
    Rig rig(dir / "config");
    FrameCore& core = rig.window.Core();
    const fs::path first = dir / "first", second = dir / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    rig.AddExperiment(second, "Maze");
    rig.AddExperiment(second, "Field");
    rig.app.experiments.ClearExperiments();
    core.ChangeRecordingFolder(first);
    const fs::path own = rig.AddExperiment(first, "Maze");
    ASSERT_TRUE(core.Experiments().SelectExperiment(0));
    const fs::path there = ExperimentPaths(second, "Maze").OverlayFolder(0) / "Maze.bnst";
    const auto before = Bytes(there);
    const auto ownBefore = Bytes(own);

    GlobalConfigPane& pane = rig.Global();
    pane.Ports().chooseFolder = [&](const std::string&, const std::string&) { return second.string(); };
    ClickButton(*pane.Widget(), kGlobalRecFolder, 1);
    EXPECT_EQ(rig.app.log.GetRecordCode(rig.app.log.Newest()), "C157");
    EXPECT_EQ(pane.Window()->Grid().Find(kGlobalRecFolder)->ValueText(), second.string() + "/");
    EXPECT_TRUE(fs::equivalent(rig.app.experiments.Root(), second));
    ASSERT_EQ(rig.app.experiments.ExperimentCount(), 2);
    EXPECT_EQ(rig.app.experiments.CurrentExperiment(), nullptr);

    // Edits now reach no experiment's files.
    pane.Window()->Grid().UserMoveSlider(settings::setting::kMpeg4Quality.item, 9);
    pane.Window()->Grid().UserChooseEnum(settings::setting::kSingleAnimal.item, 0);  // multiple
    EXPECT_TRUE(Bytes(there) == before);
    EXPECT_TRUE(Bytes(own) == ownBefore);
}

// The frame rate, frame size and animals rows while the current experiment
// holds sessions: read-only, also after a recording's lock is lifted, and a
// change asked for anyway changes neither the frame nor the master overlay.
TEST(SettingsKept, SessionsLockTheFrameRateSizeAndAnimalsRows)
{
    test::TempDir dir("brennot-kept-bound");
    Rig rig(dir / "config");
    FrameCore& core = rig.window.Core();
    rig.AddExperiment(dir / "data", "Empty");
    const fs::path master = rig.AddExperiment(dir / "data", "Maze", 2);
    GlobalConfigPane& pane = rig.Global();
    PropGridModel& grid = pane.Window()->Grid();
    const PropItemId animals = settings::setting::kSingleAnimal.item;
    const PropItemId bound[] = {settings::setting::kCameraFrameRate.item, kGlobalResolution, animals};

    ASSERT_TRUE(core.Experiments().SelectExperiment(0));
    for (PropItemId id : bound) EXPECT_FALSE(grid.Find(id)->IsReadOnly()) << id;
    ASSERT_TRUE(core.Experiments().SelectExperiment(1));
    for (PropItemId id : bound) EXPECT_TRUE(grid.Find(id)->IsReadOnly()) << id;
    // A recording locks and unlocks the windows: the rows stay read-only,
    // the others are editable again.
    core.Recording().LockSettingsWindows();
    core.Recording().UnlockSettingsWindows();
    for (PropItemId id : bound) EXPECT_TRUE(grid.Find(id)->IsReadOnly()) << id;
    EXPECT_FALSE(grid.Find(kGlobalRecordingRate)->IsReadOnly());

    const int width = core.Views().FrameWidth();
    const int rate = rig.Engine(0).Source().GetCameraFrameRate();
    const auto stored = Bytes(master);
    // Whatever reaches the handler (a value set by the program goes the
    // same way as a user's): the row shows the recorded value again.
    for (PropItemId id : bound) {
        PropItem* row = grid.Find(id);
        const int shown = row->GetEnum();
        row->SetReadOnly(false);
        grid.UserChooseEnum(id, id == kGlobalResolution ? 1 : (id == animals ? 1 - shown : 15));
        EXPECT_EQ(grid.Find(id)->GetEnum(), shown) << id;
        EXPECT_TRUE(grid.Find(id)->IsReadOnly()) << id;
    }
    EXPECT_EQ(core.Views().FrameWidth(), width);
    EXPECT_EQ(rig.Engine(0).Source().GetCameraFrameRate(), rate);
    EXPECT_TRUE(Bytes(master) == stored);
}

// A first start with a camera tracks it by its contour with the embedded
// default design, whose scene layer is drawn at 0.6: Global Config's row
// shows that value and a save writes it, so the design comes back as drawn.
TEST(SettingsKept, TheDefaultDesignsSceneTransparencyIsTheRowsAndTheSavedOne)
{
    test::TempDir dir("brennot-kept-default-scene");
    Rig rig(dir / "config");
    PropGridModel& grid = rig.Global().Window()->Grid();
    const PropItemId scenes = settings::setting::kSceneTransparency.item;
    EXPECT_NEAR(grid.Find(scenes)->GetFloatValue(), 0.6, 1e-6);
    EXPECT_NEAR(rig.Engine(0).Display().GetSceneTransparency(), 0.6, 1e-6);
    EXPECT_NE(settings::BuildTextSettings(rig.window.Core().Settings()).find("0.60\t//Arena transpar"),
              std::string::npos);
}

// While the job that rewrites the sessions' calibration files runs, the
// Source window is read-only and a change that reaches it anyway is refused
// before anything of it is made; the job's end makes it editable again.
TEST(SettingsKept, TheSourceWindowIsReadOnlyWhileAJobRewritesTheSessions)
{
    test::TempDir dir("brennot-kept-job");
    Rig rig(dir / "config", false);
    FrameCore& core = rig.window.Core();
    rig.AddExperiment(dir / "data", "Maze");
    ASSERT_TRUE(core.Experiments().SelectExperiment(0));
    HZN_ExperimentList& list = rig.app.experiments;
    fs::create_directories(list.SessionFileFolder());
    auto session = std::make_unique<HZN_Trial>();
    session->sourceIndex = 0;
    session->sessionNumber = 1;
    session->calibrationFile = "Session1.bncb";
    list.CurrentExperiment()->sessions.push_back(std::move(session));
    const fs::path calibration = list.SessionFileFolder() / "Session1.bncb";

    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    core.Jobs().Runner().SetThreadStarter([&](std::function<void()> work) {
        return std::thread([&, work = std::move(work)] {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return go; });
            lock.unlock();
            work();
        });
    });
    SourcePane& pane = rig.Source(0);
    PropGridModel& grid = pane.Window()->Grid();
    EngineCalibration& engine = rig.Engine(0).Calibration();
    ASSERT_FALSE(engine.IsUseCalibration());
    ClickValue(*pane.Widget(), settings::setting::kUseCalibration.item, 5);
    ASSERT_TRUE(core.Jobs().IsJobRunning());
    EXPECT_TRUE(engine.IsUseCalibration());
    EXPECT_TRUE(grid.Find(settings::setting::kUseCalibration.item)->IsReadOnly());
    EXPECT_TRUE(grid.Find(settings::setting::kCalibUnits.item)->IsReadOnly());

    // The user's click does nothing; a change made by the program is
    // refused and said before it reaches the engines.
    ClickValue(*pane.Widget(), settings::setting::kUseCalibration.item, 5);
    grid.UserChooseEnum(settings::setting::kCalibUnits.item, 1);
    EXPECT_TRUE(engine.IsUseCalibration());
    EXPECT_EQ(engine.GetCalibUnits(), 0);
    const int refusals = rig.program.Logged("C272");
    grid.Find(settings::setting::kUseCalibration.item)->SetCheck(false);
    EXPECT_EQ(rig.program.Logged("C272"), refusals + 1);
    EXPECT_TRUE(engine.IsUseCalibration());
    EXPECT_TRUE(grid.Find(settings::setting::kUseCalibration.item)->GetCheck());

    {
        std::lock_guard<std::mutex> lock(m);
        go = true;
    }
    cv.notify_all();
    ASSERT_TRUE(test::WaitUntil([&] { return !core.Jobs().IsJobRunning(); }, 10000));
    EXPECT_FALSE(grid.Find(settings::setting::kUseCalibration.item)->IsReadOnly());
    std::vector<std::uint8_t> bytes = Bytes(calibration);
    SessionCalibration stored;
    ASSERT_TRUE(SessionCalibration::Decode(bytes, stored));
    EXPECT_TRUE(stored.useCalibration);
    ClickValue(*pane.Widget(), settings::setting::kUseCalibration.item, 5);
    EXPECT_FALSE(engine.IsUseCalibration());
    ASSERT_TRUE(test::WaitUntil([&] { return !core.Jobs().IsJobRunning(); }, 10000));
}

// The outside equipment chosen and named in Global Config: after the
// program is started again, the rows show them (and nothing connects on
// its own).
TEST(SettingsKept, TheEquipmentAndItsNameComeBackAfterARestart)
{
    test::TempDir dir("brennot-kept-equipment");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    {
        Rig rig(dir / "config");
        rig.window.Core().ChangeRecordingFolder(data);
        rig.AddExperiment(data, "Maze");
        ASSERT_TRUE(rig.window.Core().Experiments().SelectExperiment(0));
        GlobalConfigPane& pane = rig.Global();
        pane.Ports().connectSender = [](const std::string&) { return 0; };
        PropGridModel& grid = pane.Window()->Grid();
        grid.UserChooseEnum(kGlobalEquipment, 2);
        ASSERT_TRUE(grid.UserCommitText(kGlobalNetBiosName, "RIG-2"));
        ASSERT_EQ(rig.app.settingsRecords.sender.peer, "RIG-2");
    }
    Rig rig(dir / "config");
    ASSERT_NE(rig.app.experiments.CurrentExperiment(), nullptr);
    int connections = 0;
    GlobalConfigPane& pane = rig.Global();
    pane.Ports().connectSender = [&](const std::string&) { return ++connections, 0; };
    PropGridModel& grid = pane.Window()->Grid();
    EXPECT_EQ(grid.Find(kGlobalEquipment)->GetEnum(), 2);
    EXPECT_FALSE(grid.Find(kGlobalNetBiosName)->IsHidden());
    EXPECT_EQ(grid.Find(kGlobalNetBiosName)->ValueText(), "RIG-2");
    EXPECT_EQ(connections, 0);
    EXPECT_FALSE(pane.Ports().SenderConnected());
    // "Please Select" is kept as well.
    grid.UserChooseEnum(kGlobalEquipment, 1);
    ASSERT_TRUE(rig.window.Core().SettingsFiles().LoadExperimentSettings());
    EXPECT_EQ(grid.Find(kGlobalEquipment)->GetEnum(), 1);
    EXPECT_TRUE(grid.Find(kGlobalNetBiosName)->IsHidden());
}

// An overlay made current, by selecting its experiment or in the overlay
// manager, takes the analysis parameters stored beside its settings; the
// next save of them writes them back as they were.
TEST(SettingsKept, TheCurrentOverlayTakesItsAnalysisParameters)
{
    test::TempDir dir("brennot-kept-analysis");
    Rig rig(dir / "config");
    FrameCore& core = rig.window.Core();
    const fs::path settingsFile = rig.AddExperiment(dir / "data", "Maze");
    const fs::path bnap = fs::path(settingsFile).replace_extension(".bnap");
    AnalysisElements stored;
    stored.elements[0].switches = {false, true, false, true, true};
    stored.elements[0].averaged = false;
    stored.elements[0].led = 2;
    ASSERT_TRUE(WriteAnalysisParametersFile(bnap, stored, true));
    const auto bytes = Bytes(bnap);
    const auto taken = [&] {
        const settings::AnalysisElementRecord& r = rig.app.settingsRecords.analysisElements.elements.at(0);
        return r.switches == stored.elements[0].switches && !r.averaged && r.led == 2;
    };

    ASSERT_TRUE(core.Experiments().SelectExperiment(0));
    EXPECT_TRUE(taken());
    ASSERT_TRUE(core.SettingsFiles().SaveAnalysisParameters());
    EXPECT_TRUE(Bytes(bnap) == bytes);

    rig.app.settingsRecords.analysisElements = AnalysisElements{};
    FrameOverlayPort port(core, rig.window);
    ASSERT_TRUE(port.ApplyOverlaySettings(settingsFile));
    EXPECT_TRUE(taken());
}

/// A recording of this program of 640 x 480 frames with the settings of
/// source `source` (none when negative).
void WriteRecording(MainWindow& window, const fs::path& path, int source)
{
    const std::vector<std::uint8_t> block = source >= 0
                                                ? settings::BuildRecordingSettingsSet(window.Core().Settings(), source)
                                                : std::vector<std::uint8_t>{};
    DynValuesHeader header;
    header.AddTime();
    header.AddFrameNumber();
    header.MakeBuffers4DynValues();
    video::AviWriter writer;
    ASSERT_EQ(writer.Open(path, video::AviWriterSettings::ForRecording(640, 480, 30.0, 4), block, header.WriteHeader(),
                          static_cast<std::uint32_t>(header.FrameRecordSize())),
              video::AviWriteStatus::kOk);
    std::vector<std::uint8_t> uyvy(640u * 480u * 2u, 128), record(header.FrameRecordSize());
    for (int n = 0; n < 3; ++n) {
        header.SetTime(n / 30.0);
        header.SetFrameNumber(n + 1);
        header.StoreFrameValues(record);
        ASSERT_EQ(writer.WriteFrame(uyvy, record), video::AviWriteStatus::kOk);
    }
    ASSERT_EQ(writer.Close(), video::AviWriteStatus::kOk);
}

// In the photometry layout a recorded video goes only to the source of its
// wavelength; any other is refused with its message and closed.
TEST(SettingsKept, APhotometryVideoGoesToTheSourceOfItsWavelength)
{
    test::TempDir dir("brennot-kept-wavelength");
    Rig rig(dir / "config", false);
    FrameCore& core = rig.window.Core();
    rig.AddExperiment(dir / "data", "Maze");
    ASSERT_TRUE(core.Experiments().SelectExperiment(0));
    rig.app.experiments.SetSessionMode(kAddNewSessions);
    core.photometryMode = true;
    rig.app.channels.Slot(0)->SetSourceRole(kRoleBehavior);
    for (int s = 1; s <= 3; ++s) rig.app.channels.Slot(s)->SetSourceRole(kRolePhotometry);
    const fs::path plain = dir / "plain.avi";
    WriteRecording(rig.window, plain, -1);
    std::array<fs::path, 4> recorded;
    for (int s = 0; s <= 3; ++s) {
        recorded[static_cast<std::size_t>(s)] = dir / ("source" + std::to_string(s) + ".avi");
        WriteRecording(rig.window, recorded[static_cast<std::size_t>(s)], s);
    }

    struct Case {
        fs::path file;
        int source;
        const char* refusal;  // null: opened
    };
    const char* notRecorded = "Cannot load this video, since it has not been recorded usong Vantor Photometry System.";
    for (const Case& c : {Case{recorded[2], 1, "This video needs to be loaded to 560 nm photometry source."},
                          Case{recorded[1], 3, "This video needs to be loaded to 465 nm photometry source."},
                          Case{recorded[3], 2, "This video needs to be loaded to 410 nm photometry source."},
                          Case{plain, 1, notRecorded}, Case{plain, 0, notRecorded}, Case{recorded[1], 1, nullptr},
                          Case{recorded[0], 0, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.file.filename() << " on source " << c.source);
        SourcePane& pane = rig.Source(c.source);
        pane.Window()->Grid().Find(kSrcFile)->SetExpanded(true);
        QApplication::processEvents();
        pane.Ports().chooseFile = [&](const std::string&, const std::string&) { return c.file.string(); };
        const int before = rig.app.log.Newest();
        ClickButton(*pane.Widget(), kSrcFileName, 1);
        bool said = false;
        for (int i = before + 1; c.refusal && i <= rig.app.log.Newest(); ++i)
            said = said || rig.app.log.GetRecordMessage(i) == c.refusal;
        EXPECT_EQ(said, c.refusal != nullptr);
        EXPECT_EQ(rig.Engine(c.source).Files().IsFileOpen(), c.refusal == nullptr);
        EXPECT_EQ(pane.Window()->Grid().Find(kSrcFileName)->ValueText(), c.refusal ? "" : c.file.string());
        if (!c.refusal) core.Playback().CloseVideoFileOfSource(c.source);
    }
}

// MPEG-4 quality is for behaviour videos: the photometry sources keep
// recording at their top quality.
TEST(SettingsKept, QualityLeavesThePhotometrySourcesAtTheirTopQuality)
{
    test::TempDir dir("brennot-kept-quality");
    Rig rig(dir / "config", true, [](AppContext& a) {
        a.simulatedCameras.AddCamera({"Firefly MV FMVU-03MTM", FrameCore::kSimulatedCameraSerial, 30});
        for (int i = 1; i <= 2; ++i)
            a.simulatedCameras.AddCamera({"Grasshopper3 GS3-U3-23S6M", FrameCore::kSimulatedCameraSerial + i, 30});
    });
    rig.window.Core().photometryMode = true;
    std::vector<int> photometry;
    for (int s = 0; s < FrameCore::kSourceCount; ++s)
        if (rig.app.channels.Slot(s) && rig.app.channels.Slot(s)->Engine() &&
            rig.Engine(s).Source().GetSourceRole() == kRolePhotometry)
            photometry.push_back(s);
    if (photometry.empty()) GTEST_SKIP() << "no photometry camera in use";
    std::vector<int> rates;
    for (int s : photometry) rates.push_back(rig.Engine(s).Recording().GetRecordingBitRate());

    rig.Global().Window()->Grid().UserMoveSlider(settings::setting::kMpeg4Quality.item, 2);
    EXPECT_EQ(rig.Engine(0).Recording().GetRecordingBitRate(), 2 * 500000);
    for (std::size_t i = 0; i < photometry.size(); ++i)
        EXPECT_EQ(rig.Engine(photometry[i]).Recording().GetRecordingBitRate(), rates[i]) << photometry[i];
    // A text settings file of that quality loaded: the same.
    const fs::path text = dir / "quality.txt";
    std::ofstream(text) << settings::BuildTextSettings(rig.window.Core().Settings());
    rig.Engine(0).Recording().SetMpeg4Quality(7);
    ASSERT_TRUE(rig.window.Core().SettingsFiles().LoadSettingsAndRefresh(text));
    EXPECT_EQ(rig.Engine(0).Recording().GetRecordingBitRate(), 2 * 500000);
    for (std::size_t i = 0; i < photometry.size(); ++i)
        EXPECT_EQ(rig.Engine(photometry[i]).Recording().GetRecordingBitRate(), rates[i]) << photometry[i];
}

}  // namespace
}  // namespace brennot::frame
