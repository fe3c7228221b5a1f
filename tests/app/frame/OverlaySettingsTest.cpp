// The main frame and the current experiment's settings file: the load that
// ties the record index to it, single changes rewritten in place as the
// experiment list allows, and event values read back from it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "platform/FileOps.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/TextSettingsWriter.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class Ports : public FramePorts {
public:
    std::vector<std::string> messages;
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
};

/// A running frame with one experiment whose master overlay holds the
/// sources' settings as a binary settings file (read-only, as kept).
struct Fixture {
    Fixture() : app(Options(dir)), core(app, ports)
    {
        core.Construct();
        core.FirstActivation();
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Maze";
        e->number = 0;
        EXPECT_TRUE(CreateExperimentFolder(dir.path(), *e, nullptr));
        app.experiments.SetRoot(dir.path());
        app.experiments.AddExperiment(std::move(e));
        EXPECT_TRUE(app.experiments.SelectExperiment(0));
        app.experiments.SetCurrentOverlay(0);
        app.channels.Slot(0)->SetSourceRole(kRoleBehavior);
        app.channels.Slot(0)->SetSourceKind(kInputFile);
        {
            ChannelEngine& e0 = engine();
            std::lock_guard<ChannelEngine> lock(e0);
            auto ev = e0.Events().AddTrackEvent().Get();
            ev->target = 6;  // on a fibre
            ev->zoneIndex = 1;
        }
        file = core.SettingsFiles().ExperimentSettingsFile();
        settings::SettingsRecordIndex scratch;
        EXPECT_TRUE(settings::WriteBinarySettingsFile(file, core.Settings(), scratch));
        EXPECT_TRUE(platform::markReadOnly(file));
    }
    ~Fixture() { core.Teardown(); }
    static AppOptions Options(const test::TempDir& d)
    {
        AppOptions o;
        o.configFolder = d.path() / "config";
        return o;
    }
    ChannelEngine& engine() { return *app.channels.Slot(0)->Engine(); }
    void SetThreshold(int v)
    {
        std::lock_guard<ChannelEngine> lock(engine());
        engine().Tracking().BodySettings().SetBodyThreshold(v);
    }

    test::TempDir dir{"brennot-overlay"};
    AppContext app;
    Ports ports;
    FrameCore core;
    std::filesystem::path file;
};

TEST(OverlaySettings, AChangeIsWrittenIntoTheLoadedOverlayAsTheListAllows)
{
    Fixture f;
    EXPECT_EQ(f.file, f.dir / "Maze" / "Overlays" / "0" / "Maze.bnst");
    // A file that cannot be written is logged.
    f.app.experiments.SetCurrentOverlay(5);  // no such folder
    EXPECT_EQ(f.core.SettingsFiles().SaveSettingsRecord(10072, 0), settings::RecordSaveResult::kFailed);
    EXPECT_EQ(f.app.log.GetRecordCode(f.app.log.Newest()), "C270");
    f.app.experiments.SetCurrentOverlay(0);

    ASSERT_TRUE(f.core.SettingsFiles().LoadExperimentSettings())
        << (f.ports.messages.empty() ? "" : f.ports.messages.back());
    EXPECT_TRUE(f.app.settingsIndex.Describes(f.file));
    EXPECT_FALSE(f.app.experiments.IsLoadingSettings());
    const Bytes loaded = ReadBytes(f.file);

    // Refreshing the property views, loading or switching: nothing is written.
    f.SetThreshold(52);
    {
        const HZN_ExperimentList::PropertiesUpdate refreshing(f.app.experiments);
        EXPECT_EQ(f.core.SettingsFiles().SaveSettingsRecord(10072, 0), settings::RecordSaveResult::kNotWritten);
    }
    EXPECT_EQ(ReadBytes(f.file), loaded);

    // Allowed: the record is rewritten in place, the file keeps its size and stays read-only.
    EXPECT_EQ(f.core.SettingsFiles().SaveSettingsRecord(10072, 0), settings::RecordSaveResult::kUpdated);
    const Bytes changed = ReadBytes(f.file);
    ASSERT_EQ(changed.size(), loaded.size());
    const settings::SettingsRecordIndexEntry* body = f.app.settingsIndex.Find(10072, 0, -1, -1);
    ASSERT_NE(body, nullptr);
    for (std::size_t i = 0; i < changed.size(); ++i) {
        if (i < body->position || i >= body->position + body->size) {
            ASSERT_EQ(changed[i], loaded[i]) << "byte " << i << " outside the record changed";
        }
    }
    EXPECT_NE(changed, loaded);
    EXPECT_TRUE(platform::isReadOnly(f.file));
    f.app.control.SetTrackingMode(TrackingType::kNone);
    f.SetThreshold(20);
    ASSERT_TRUE(f.core.SettingsFiles().LoadExperimentSettings());
    EXPECT_EQ(f.engine().Tracking().BodySettings().GetBodyThreshold(), 52);

    // A whole save: every record as the set-up has it, the index describing the file.
    f.SetThreshold(53);
    EXPECT_TRUE(f.core.SettingsFiles().SaveExperimentSettings());
    EXPECT_EQ(ReadBytes(f.file), settings::BuildBinarySettings(f.core.Settings()));
    EXPECT_TRUE(f.app.settingsIndex.Describes(f.file));
    EXPECT_TRUE(platform::isReadOnly(f.file));

    // The MPEG quality goes into the record the file holds.
    {
        std::lock_guard<ChannelEngine> lock(f.engine());
        f.engine().Recording().SetMpeg4Quality(4);
    }
    EXPECT_EQ(f.core.SettingsFiles().SaveMpegQualityRecord(), settings::RecordSaveResult::kUpdated);
    EXPECT_EQ(ReadBytes(f.file).size(), loaded.size());

    // A database before 4.1.3 keeps a text settings file, saved whole.
    f.app.experiments.CurrentExperiment()->version = DatabaseVersion{4, 1, 2};
    EXPECT_TRUE(f.core.SettingsFiles().OverlayTarget().wholeTextFile);
    EXPECT_EQ(f.core.SettingsFiles().SaveSettingsRecord(10072, 0), settings::RecordSaveResult::kSavedWhole);
    const Bytes text = ReadBytes(f.file);
    EXPECT_EQ(std::string(text.begin(), text.end()), settings::BuildTextSettings(f.core.Settings()));
    f.SetThreshold(54);
    EXPECT_TRUE(f.core.SettingsFiles().SaveExperimentSettings());
    const Bytes wholeText = ReadBytes(f.file);
    EXPECT_EQ(std::string(wholeText.begin(), wholeText.end()), settings::BuildTextSettings(f.core.Settings()));
    // Before 4.1.2 the file lies beside the experiment's files.
    f.app.experiments.CurrentExperiment()->version = DatabaseVersion{4, 1, 1};
    EXPECT_EQ(f.core.SettingsFiles().ExperimentSettingsFile(), f.dir / "Maze" / "Maze.bnst");

    // No current experiment: nothing.
    f.app.experiments.SetCurrentExperiment(-1);
    EXPECT_EQ(f.core.SettingsFiles().SaveSettingsRecord(10072, 0), settings::RecordSaveResult::kNotWritten);
    EXPECT_FALSE(f.core.SettingsFiles().SaveExperimentSettings());
    EXPECT_FALSE(f.core.SettingsFiles().LoadExperimentSettings());
}

TEST(OverlaySettings, TheTrackingCommandStoresItsModeInTheExperimentsRecord)
{
    Fixture f;
    ASSERT_TRUE(f.core.SettingsFiles().LoadExperimentSettings());
    const Bytes before = ReadBytes(f.file);
    const settings::SettingsRecordIndexEntry* common = f.app.settingsIndex.Find(10000, -1, -1, -1);
    ASSERT_NE(common, nullptr);
    for (int mode : {3, 1}) {
        f.core.SourceModes().OnTrackingCommand(*TrackingTypeFromStored(mode));
        const Bytes after = ReadBytes(f.file);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after[common->position + 16], mode);  // the tracking type of source 1
    }
}

TEST(OverlaySettings, PhotometryEventsTakeTheirFibresBackWithTheListBusy)
{
    Fixture f;
    ASSERT_TRUE(f.core.SettingsFiles().LoadExperimentSettings());
    ChannelEngine& e = f.engine();
    const auto zone = [&] {
        std::lock_guard<ChannelEngine> lock(e);
        return e.Events().Params().GetEventZone(0);
    };
    const auto clear = [&] {
        std::lock_guard<ChannelEngine> lock(e);
        e.Events().Params().SetEventZone(0, 0);
    };
    ASSERT_EQ(e.Events().GetEventCount(), 1);
    clear();
    EXPECT_EQ(f.core.SettingsFiles().LoadOverlayEventValues(0), 1);
    EXPECT_EQ(zone(), 1);
    EXPECT_FALSE(f.app.experiments.IsBusy());
    // A list already busy stays busy.
    f.app.experiments.SetBusy(true);
    clear();
    EXPECT_EQ(f.core.SettingsFiles().LoadOverlayEventValues(0), 1);
    EXPECT_TRUE(f.app.experiments.IsBusy());
    f.app.experiments.SetBusy(false);

    // A session's events: the fibre read back is one the source has no zone
    // for, so the event is left on none.
    f.core.SettingsFiles().LoadPhotometrySessionEvents(-1, 0);
    EXPECT_EQ(zone(), -1);
}

}  // namespace
}  // namespace brennot::frame
