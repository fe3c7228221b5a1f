// The declared settings, walked record by record: each one's item in its
// window, its lines in the text file, its word in the binary file and its
// copy by Duplicate All Settings agree with the record and carry the value
// there and back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame/DesignCopier.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SimulatedCameraBackend.h"
#include "engine/sources/SourceChannel.h"
#include "engine/video/StructSet.h"
#include "platform/BinaryIO.h"
#include "properties/GlobalConfigWindow.h"
#include "properties/PhotoVisualWindow.h"
#include "properties/PropWndTracker.h"
#include "properties/SettingItems.h"
#include "properties/SourceWindow.h"
#include "settings/BinarySettingsReader.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsFixture.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsTextDump.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/TextSettingsLoader.h"
#include "settings/TextSettingsWriter.h"
#include "support/CameraSources.h"

namespace brennot::frame {
namespace {

using settings::SettingRecord;
using settings::SettingWindow;
using settings::test::SettingsSetup;

const std::vector<int> kRoles{kRoleBehavior, kRoleBehavior};

/// The sources of a record's walk: photometry sources for the photometry
/// visualisation's records (only their sections and records carry them).
std::vector<int> RolesOf(const SettingRecord& s)
{
    if (s.window == SettingWindow::kPhotoVisual) return {kRolePhotometry, kRolePhotometry};
    return kRoles;
}

/// Two sources (behaviour ones unless told) and the camera rig, whose 3D
/// sections the files carry only while it exists.
struct RecordSetup : SettingsSetup {
    explicit RecordSetup(const std::vector<int>& roles = kRoles) : SettingsSetup(roles)
    {
        records.threeD.rigExists = true;
    }
};

/// The photometry visualisation window of source 0: its change saves the
/// source's record 10104.
properties::PhotoVisualPorts PhotoPorts(SettingsSetup& setup, std::vector<std::pair<int, int>>& saved)
{
    properties::PhotoVisualPorts p;
    p.engine = [&setup] { return &setup.engine(0); };
    p.saveRecord = [&saved] { saved.push_back({10104, 0}); };
    return p;
}

/// The values Global Config's lists of offered values offer (the cameras' frame rates).
const std::vector<int> kOffered{15, 30};

/// A value of the record's range that no fresh engine holds (of a list,
/// one it offers).
int OtherValue(const SettingRecord& s)
{
    if (s.itemKind == settings::SettingItemKind::kOfferedChoice)
        return *std::find_if(kOffered.begin(), kOffered.end(), [&](int v) { return v != s.defaultValue; });
    if (s.itemKind == settings::SettingItemKind::kChoice) {
        const auto last = std::find_if(s.choices.rbegin(), s.choices.rend(), [](const auto& c) { return c.caption; });
        if (last->value != s.defaultValue) return last->value;
        return s.choices[0].value;
    }
    return s.defaultValue == s.maximum ? s.maximum - 1 : s.maximum;
}

/// The objects walked: the only one, or the first and the last of an
/// indexed setting (a wrong stride shows at the last).
std::vector<int> ObjectsOf(const SettingRecord& s)
{
    return s.count > 0 ? std::vector<int>{0, s.count - 1} : std::vector<int>{0};
}

struct TrackerHostFake : properties::TrackerHost {
    explicit TrackerHostFake(SettingsSetup& s) : setup(s) {}
    ChannelEngine* Engine(int source) override { return source < 2 ? &setup.engine(source) : nullptr; }
    bool SourceSupportsTracking(int source) const override { return source < 2; }
    bool IsLiveCamera(int) const override { return false; }
    int TrackingMode() const override { return 1; }
    bool CommonSettings() const override { return false; }
    properties::TrackerEditInputs EditInputs(int) const override { return {}; }
    void SaveRecord(int type, int source, int) override { saved.push_back({type, source}); }
    void SaveExperimentSettings() override {}
    void Log(const char*, const std::string&) override {}
    void Warn(const std::string&) override {}
    std::optional<properties::Rgb> ChooseColor(properties::Rgb) override
    {
        if (!chosen) return {};
        return properties::Rgb{(*chosen)[0], (*chosen)[1], (*chosen)[2]};
    }
    /// An LED's or marker's colour is picked from the video: what the dialog gives.
    std::optional<properties::Rgb> PickColorFromVideo(int, properties::Rgb initial,
                                                      std::function<void(properties::Rgb)>) override
    {
        return ChooseColor(initial);
    }
    void ShowBackgroundImage(int) override {}
    properties::PropWndTracker* TrackerWindow(int) override { return nullptr; }

    SettingsSetup& setup;
    std::vector<std::pair<int, int>> saved;
    std::optional<settings::SettingRgb> chosen;  ///< what the colour dialog gives
};

struct GlobalPortsFake : properties::GlobalConfigPorts {
    explicit GlobalPortsFake(SettingsSetup& s) : setup(s) {}
    settings::SettingsContext Settings() override { return setup.ctx(); }
    bool Ready() const override { return true; }
    bool PhotometryMode() const override { return false; }
    bool CameraConfiguration() const override { return true; }
    void SaveRecord(std::uint16_t type, int view, int) override { saved.push_back({type, view}); }
    void SaveMpegQualityRecord() override { saved.push_back({0, -1}); }
    void LogBoth(const char*, const std::string&) override {}
    void Beep() override {}
    void Warn(const std::string&) override {}
    bool OlderRecordingSystem() const override { return false; }
    bool ExperimentHasSessions() const override { return false; }
    std::string ChooseFolder(const std::string&, const std::string&) override { return {}; }
    std::string RecordingFolder() const override { return {}; }
    void SetRecordingFolder(const std::string&) override {}
    std::vector<int> CameraFrameRates() override { return kOffered; }
    void CameraFrameRateApplied() override {}
    std::vector<std::pair<int, int>> FrameSizes() override { return {{640, 480}}; }
    void ApplyFrameResolution(int, int) override {}
    void SetLayerTransparency(int, float) override {}
    void RefreshRecordingControls() override {}
    std::vector<int> ProcessingThreadOptions() const override { return {1}; }
    int ProcessingThreadsAtNextStart() const override { return 1; }
    void SetProcessingThreadsAtNextStart(int) override {}
    bool SenderConnected() override { return false; }
    int ConnectSender(const std::string&) override { return 0; }
    void DisconnectSender() override {}

    SettingsSetup& setup;
    std::vector<std::pair<int, int>> saved;
};

struct SourcePortsFake : properties::SourceWindowPorts {
    explicit SourcePortsFake(SettingsSetup& s) : context([&s] { return s.ctx(); }) {}
    explicit SourcePortsFake(std::function<settings::SettingsContext()> c) : context(std::move(c)) {}
    settings::SettingsContext Settings() override { return context(); }
    bool Ready() const override { return true; }
    bool PhotometryMode() const override { return photometry; }
    bool CameraConfiguration() const override { return true; }
    void SaveRecord(std::uint16_t type, int view, int sub) override
    {
        saved.push_back({type, view});
        subs.push_back(sub);
    }
    void SaveMpegQualityRecord() override {}
    void LogBoth(const char*, const std::string&) override {}
    void Beep() override {}
    void Warn(const std::string&) override {}
    bool BoxOpen() const override { return false; }
    bool IsLedOn(int) const override { return false; }
    void SetLedOn(int, bool) override {}
    void SetBoxSyncOutput(int) override {}
    bool ExperimentSelected() const override { return false; }
    bool ReviewMode() const override { return false; }
    bool OldFormatExperiment() const override { return false; }
    std::string ChooseVideoFile(const std::string&) override { return {}; }
    bool OpenFile(int, const std::string&) override { return false; }
    void CloseFile(int) override {}
    bool ChooseColor(std::array<std::uint8_t, 3>& rgb) override
    {
        if (!chosen) return false;
        rgb = *chosen;
        return true;
    }
    bool IsSourceEditLocked(int) const override { return false; }
    void RestartCameraCapture(int) override {}
    void RefreshSourceWindow(int) override {}
    bool StartBarAdjustment(int, int) override { return false; }
    void StopBarAdjustment(int) override {}

    std::function<settings::SettingsContext()> context;
    bool photometry = false;
    std::vector<std::pair<int, int>> saved;
    std::vector<int> subs;                              ///< each saved record's sub
    std::optional<std::array<std::uint8_t, 3>> chosen;  ///< what the colour dialog gives
};

/// The engines whose value the file carries and a load gives.
std::vector<int> SourcesOf(const SettingRecord& s)
{
    return s.scope != settings::SettingScope::kSource ? std::vector<int>{0, 1} : std::vector<int>{0};
}

bool ProgramOwn(const SettingRecord& s) { return s.scope == settings::SettingScope::kProgram; }

/// Something sets the record's value (else it is a fixed value the files carry).
bool Settable(const SettingRecord& s) { return s.set || s.setAt || s.setProgram || s.setChannel; }

/// The value source `k` holds (the program's own for a setting of the program).
int ValueOf(SettingsSetup& setup, const SettingRecord& s, int k, int index)
{
    return ProgramOwn(s) ? GetSetting(s, setup.ctx()) : GetSetting(s, setup.engine(k), index);
}

void SetOn(SettingsSetup& setup, const SettingRecord& s, int k, int index, int value)
{
    if (ProgramOwn(s))
        SetSetting(s, setup.ctx(), value);
    else if (s.setChannel)
        SetSetting(s, *setup.channels.Slot(k), value);
    else
        SetSetting(s, setup.engine(k), index, value);
}

void SetEverywhere(SettingsSetup& setup, const SettingRecord& s, int index, int value)
{
    for (int k : SourcesOf(s)) SetOn(setup, s, k, index, value);
}

/// The value lines of every section `id` of a text settings file.
std::vector<std::vector<std::string>> SectionLines(const std::string& text, int id)
{
    std::vector<std::vector<std::string>> found;
    std::istringstream in(text);
    std::string line;
    const std::string head = "HZN_" + std::to_string(id) + "\t";
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("HZN_", 0) == 0) {
            inside = line.rfind(head, 0) == 0;
            if (inside) found.emplace_back();
            continue;
        }
        // A value line may begin with a space (the readers skip it).
        if (inside) found.back().push_back(line.substr(std::min(line.find_first_not_of(' '), line.size())));
    }
    return found;
}

TEST(SettingRecord, EveryRecordIsCompleteAndAFreshEngineHoldsItsDefault)
{
    RecordSetup setup;
    for (const SettingRecord* s : settings::AllSettings()) {
        SCOPED_TRACE(s->name);
        ASSERT_TRUE(s->get || s->getAt || s->getProgram);
        EXPECT_EQ(ProgramOwn(*s), s->getProgram != nullptr);
        ASSERT_NE(s->textKey, nullptr);
        EXPECT_LE(s->minimum, s->defaultValue);
        EXPECT_LE(s->defaultValue, s->maximum);
        for (int i = 0; i < SettingObjects(*s); ++i) EXPECT_EQ(ValueOf(setup, *s, 1, i), s->defaultValue) << i;
        EXPECT_EQ(s->count > 0, s->getAt != nullptr);
        EXPECT_GT(s->text[0].section, 0);
        if (s->binaryOffset < 0) {
            EXPECT_GE(s->binaryFixed, s->minimum);  // what a binary load sets
            EXPECT_LE(s->binaryFixed, s->maximum);
        }
    }
    // Each window item is one record's, of every kind.
    std::vector<const SettingRecord*> all;
    for (auto list : {settings::AllSettings(), settings::AllDecimalSettings(), settings::AllColourSettings()})
        all.insert(all.end(), list.begin(), list.end());
    for (const SettingRecord* s : all) {
        if (s->window == SettingWindow::kNone) continue;
        SCOPED_TRACE(s->name);
        EXPECT_NE(s->caption, nullptr);
        for (const SettingRecord* other : all)
            EXPECT_FALSE(other != s && other->window == s->window && other->item == s->item) << other->name;
    }
}

TEST(SettingRecord, TheSetPathKeepsTheRecordsRange)
{
    RecordSetup setup;
    for (const SettingRecord* s : settings::AllSettings()) {
        SCOPED_TRACE(s->name);
        if (!Settable(*s)) {
            SetSetting(*s, setup.engine(0), s->maximum + 1);  // a fixed value: nothing sets it
            EXPECT_EQ(GetSetting(*s, setup.engine(0)), s->defaultValue);
            continue;
        }
        for (int i : ObjectsOf(*s)) {
            SetOn(setup, *s, 0, i, s->maximum + 1);
            EXPECT_EQ(ValueOf(setup, *s, 0, i), s->maximum) << i;
            SetOn(setup, *s, 0, i, s->minimum - 1);
            EXPECT_EQ(ValueOf(setup, *s, 0, i), s->minimum) << i;
        }
    }
}

TEST(SettingRecord, TheWindowShowsAndSetsEachRecord)
{
    for (const SettingRecord* s : settings::AllSettings()) {
        for (int i : ObjectsOf(*s)) {
            if (s->window == SettingWindow::kNone) continue;
            SCOPED_TRACE(std::string(s->name) + " " + std::to_string(i));
            RecordSetup setup(RolesOf(*s));
            const int value = OtherValue(*s);
            for (int k : {0, 1}) SetOn(setup, *s, k, i, s->minimum);
            properties::PropItem* item = nullptr;
            std::function<void()> refill;
            std::vector<std::pair<int, int>>* saved = nullptr;
            TrackerHostFake trackerHost(setup);
            std::unique_ptr<properties::PropWndTracker> tracker;
            GlobalPortsFake ports(setup);
            std::unique_ptr<properties::GlobalConfigWindow> global;
            SourcePortsFake sourcePorts(setup);
            std::unique_ptr<properties::SourceWindow> source;
            std::vector<std::pair<int, int>> photoSaved;
            std::unique_ptr<properties::PhotoVisualWindow> photo;
            properties::PropGridModel* grid = nullptr;
            if (s->window == SettingWindow::kTracker) {
                setup.engine(0).Background().SetBackgroundReady(true);  // the background is used only when taken
                tracker = std::make_unique<properties::PropWndTracker>(0, trackerHost);
                tracker->Create();
                item = tracker->SettingItem(*s, i);
                refill = [&] { tracker->UpdateTrackerProperties(); };
                saved = &trackerHost.saved;
                grid = &tracker->Grid();
            } else if (s->window == SettingWindow::kGlobalConfig) {
                global = std::make_unique<properties::GlobalConfigWindow>(ports);
                global->Create(1);
                item = global->Grid().Find(s->item);
                refill = [&] { global->Update(); };
                saved = &ports.saved;
                grid = &global->Grid();
            } else if (s->window == SettingWindow::kSource) {
                setup.channels.Slot(0)->SetSourceKind(kInputCamera);  // the sync outputs are a camera's
                setup.engine(0).Display().SetShowTimecode(true);      // the frame number is the time code's
                SetSetting(settings::setting::kRecordTrackingCoords, setup.engine(0), 1);  // the file type shows
                source = std::make_unique<properties::SourceWindow>(sourcePorts, 0);
                source->BuildCategories();
                item = source->Grid().Find(s->item);
                refill = [&] { source->UpdateSourceProperties(); };
                saved = &sourcePorts.saved;
                grid = &source->Grid();
            } else if (s->window == SettingWindow::kPhotoVisual) {
                photo = std::make_unique<properties::PhotoVisualWindow>(0, PhotoPorts(setup, photoSaved));
                photo->BuildGrid();
                item = photo->Grid().Find(s->item);
                refill = [&] { photo->Update(); };
                saved = &photoSaved;
                grid = &photo->Grid();
            }
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->Caption(), settings::SettingCaption(*s, i));
            const bool check = s->itemKind == settings::SettingItemKind::kCheckBox ||
                               s->itemKind == settings::SettingItemKind::kColorCheck ||
                               s->itemKind == settings::SettingItemKind::kCheckButton;
            const bool choice = s->itemKind == settings::SettingItemKind::kChoice ||
                                s->itemKind == settings::SettingItemKind::kOfferedChoice;
            if (!check && !choice) {
                EXPECT_EQ(item->SliderMin(), s->minimum);
                EXPECT_EQ(item->SliderMax(), s->maximum);
            }

            // The refill shows the engine's value and saves nothing.
            SetOn(setup, *s, 0, i, s->defaultValue);
            refill();
            EXPECT_EQ(properties::SettingValueOf(*item, *s), s->defaultValue);
            EXPECT_TRUE(saved->empty());

            // The user's change reaches the engines and is saved.
            if (check)
                grid->UserPress(item->Id(), 5, 5, properties::PropRect{0, 0, 200, 16});  // on its box
            else if (choice)
                grid->UserChooseEnum(item->Id(), value);
            else
                grid->UserMoveSlider(item->Id(), value);
            for (int k : SourcesOf(*s)) EXPECT_EQ(ValueOf(setup, *s, k, i), value) << "source " << k;
            if (s->count > 0) {
                EXPECT_EQ(GetSetting(*s, setup.engine(0), s->count - 1 - i), s->defaultValue);  // its own only
            }
            EXPECT_FALSE(saved->empty());
            if (s->window != SettingWindow::kGlobalConfig) {
                EXPECT_NE(std::find(saved->begin(), saved->end(), std::make_pair(static_cast<int>(s->binaryRecord), 0)),
                          saved->end());
            }
            if (s->binaryEachSource.binaryRecord != 0) {
                for (int k : SourcesOf(*s)) {
                    const auto each = std::make_pair(static_cast<int>(s->binaryEachSource.binaryRecord), k);
                    EXPECT_NE(std::find(saved->begin(), saved->end(), each), saved->end()) << "source " << k;
                }
            }
            if (s->window == SettingWindow::kTracker) {
                // Not common: the other source keeps its own, unless every tracking source shares it.
                EXPECT_EQ(GetSetting(*s, setup.engine(1), i), s->copiedToTrackingSources ? value : s->minimum);
            }
            if (s->plainCheck.item != 0) {
                // The flag's plain check box shows it, and sets it with its other item following.
                properties::PropItem* plain = tracker->PlainCheckItem(*s);
                ASSERT_NE(plain, nullptr);
                EXPECT_EQ(plain->Caption(), s->plainCheck.caption);
                EXPECT_EQ(plain->GetCheck(), value != 0);
                saved->clear();
                grid->UserPress(plain->Id(), 5, 5, properties::PropRect{0, 0, 200, 16});
                EXPECT_EQ(GetSetting(*s, setup.engine(0)), value == 0 ? 1 : 0);
                EXPECT_EQ(properties::SettingValueOf(*item, *s), value == 0 ? 1 : 0);
                EXPECT_NE(std::find(saved->begin(), saved->end(), std::make_pair(static_cast<int>(s->binaryRecord), 0)),
                          saved->end());
                SetOn(setup, *s, 0, i, value);
                refill();
                EXPECT_EQ(plain->GetCheck(), value != 0);
            }
        }
    }
}

TEST(SettingRecord, TheTextFileCarriesEachRecordUnderItsKey)
{
    for (const SettingRecord* s : settings::AllSettings()) {
        for (int i : ObjectsOf(*s)) {
            SCOPED_TRACE(std::string(s->name) + " " + std::to_string(i));
            RecordSetup a(RolesOf(*s));
            const int value = Settable(*s) ? OtherValue(*s) : s->defaultValue;
            SetEverywhere(a, *s, i, value);
            const std::string text = BuildTextSettings(a.ctx());
            const std::string key = s->count > 0 || s->textKeyNamesView ? settings::SettingTextKey(*s, i)
                                                                        : settings::SettingValueKey(*s, value);
            const std::string line = std::to_string(value) + "\t" + key;
            int places = 0;
            for (const settings::SettingTextPlace& place : s->text) {
                if (place.section == 0 || place.line < 0) continue;  // no place, or the colour's only
                // The first such section is the first source's.
                const auto sections = SectionLines(text, place.section);
                if (sections.empty()) continue;
                const int at = place.line + i * s->textStride;
                ASSERT_GT(static_cast<int>(sections[0].size()), at) << place.section;
                EXPECT_EQ(sections[0][static_cast<std::size_t>(at)], line) << place.section;
                ++places;
            }
            EXPECT_GT(places, 0) << "no section of the record was written";

            RecordSetup b(RolesOf(*s));
            const settings::TextLoadResult r = settings::LoadTextSettings(text, b.ctx());
            ASSERT_TRUE(r.ok) << r.message;
            for (int k : SourcesOf(*s)) EXPECT_EQ(ValueOf(b, *s, k, i), value) << "source " << k;

            if (s->fileOutOfRangePassedOver) {
                // A value beyond the range is passed over, at every place: the engine keeps its own.
                std::string bad = text;
                const std::string over = std::to_string(s->maximum + 1) + "\t" + s->textKey;
                for (std::size_t at = bad.find(line); at != std::string::npos; at = bad.find(line, at + over.size()))
                    bad.replace(at, line.size(), over);
                RecordSetup c(RolesOf(*s));
                ASSERT_TRUE(settings::LoadTextSettings(bad, c.ctx()).ok);
                for (int k : SourcesOf(*s)) EXPECT_EQ(ValueOf(c, *s, k, i), s->defaultValue) << "source " << k;
            }

            if (!Settable(*s)) {
                // A count beyond the record's range is refused by name.
                std::string bad = text;
                const std::string over = std::to_string(s->maximum + 1) + "\t" + s->textKey;
                bad.replace(bad.find(line), line.size(), over);
                RecordSetup c(RolesOf(*s));
                const settings::TextLoadResult refused = settings::LoadTextSettings(bad, c.ctx());
                EXPECT_FALSE(refused.ok);
                EXPECT_NE(refused.message.find(s->name), std::string::npos) << refused.message;
            }
        }
    }
}

TEST(SettingRecord, TheBinaryFileCarriesEachRecordAtItsOffset)
{
    for (const SettingRecord* s : settings::AllSettings()) {
        for (int i : ObjectsOf(*s)) {
            SCOPED_TRACE(std::string(s->name) + " " + std::to_string(i));
            RecordSetup a(RolesOf(*s));
            const int value = Settable(*s) ? OtherValue(*s) : s->defaultValue;
            SetEverywhere(a, *s, i, value);
            const int view = s->scope != settings::SettingScope::kSource ? -1 : 0;
            const std::vector<std::uint8_t> payload = settings::BinarySettingsWriter(a.ctx()).Payload(s->binaryRecord,
                                                                                                      view, -1, -1);
            const auto expectAt = [&](const std::vector<std::uint8_t>& bytes, int offset) {
                ASSERT_GE(bytes.size(), static_cast<std::size_t>(offset + s->binaryBytes));
                platform::ByteReader r(std::span<const std::uint8_t>(bytes).subspan(static_cast<std::size_t>(offset)));
                EXPECT_EQ(s->binaryBytes == 1 ? r.U8() : s->binaryBytes == 2 ? r.I16() : r.I32(), value);
            };
            if (s->binaryOffset >= 0) expectAt(payload, s->binaryOffset + i * s->binaryStride);
            if (s->binaryEachSource.binaryRecord != 0) {
                for (int k : SourcesOf(*s)) {
                    SCOPED_TRACE("source " + std::to_string(k));
                    expectAt(
                        settings::BinarySettingsWriter(a.ctx()).Payload(s->binaryEachSource.binaryRecord, k, -1, -1),
                        s->binaryEachSource.binaryOffset);
                }
            }

            // The bytes taken first: a new setup resets the track-drawing settings, which every engine of
            // a source index shares.
            const std::vector<std::uint8_t> bytes = settings::BuildBinarySettings(a.ctx());
            RecordSetup b(RolesOf(*s));
            const settings::BinaryLoadResult loaded = settings::LoadBinarySettings(bytes, b.ctx());
            ASSERT_TRUE(loaded.ok) << loaded.message;
            const int loadedValue = s->binaryOffset >= 0 ? value : s->binaryFixed;  // a value the record lacks
            for (int k : SourcesOf(*s)) EXPECT_EQ(ValueOf(b, *s, k, i), loadedValue) << "source " << k;
        }
    }
}

// The text value the program keeps (the recording folder) follows its length
// line in the text file and the record set, an empty one as its own text;
// the readers pass it over and read the sections after it.
TEST(SettingRecord, TheRecordingFolderFollowsItsLengthAndTheReadersPassItOver)
{
    const SettingRecord& s = settings::setting::kRecordingFolder;
    const settings::SettingTextPlace& place = s.text[0];
    for (const std::string path : {"/data/lab", ""}) {
        SCOPED_TRACE(path);
        RecordSetup a;
        a.records.dataPath = path;
        SetSetting(settings::setting::kStopSeconds, a.ctx(), 7);
        const std::string length = std::to_string(path.empty() ? 0 : path.size() + 1);
        const std::string shown = path.empty() ? std::string(s.textValue.empty) : path;
        const auto sections = SectionLines(BuildTextSettings(a.ctx()), place.section);
        ASSERT_EQ(sections.size(), 1u);
        ASSERT_GT(sections[0].size(), static_cast<std::size_t>(place.line));
        EXPECT_EQ(sections[0][static_cast<std::size_t>(place.line - 1)], length + "\t" + s.textValue.lengthKey);
        EXPECT_EQ(sections[0][static_cast<std::size_t>(place.line)], shown + "\t" + s.textKey);

        StructSet set;
        set.ReadAll(settings::BuildRecordingSettingsSet(a.ctx(), 0));
        const std::string dump = settings::BuildSettingsDump(set);
        EXPECT_NE(dump.find(length + "\t" + s.textValue.lengthKey + "\r\n" + shown + "\t" + s.textKey + "\r\n"),
                  std::string::npos);

        RecordSetup b;
        ASSERT_TRUE(settings::LoadTextSettings(BuildTextSettings(a.ctx()), b.ctx()).ok);
        EXPECT_EQ(GetTextSetting(s, b.ctx()), "");
        EXPECT_EQ(GetSetting(settings::setting::kStopSeconds, b.ctx()), 7);  // the next section
    }
}

TEST(SettingRecord, DuplicateAllSettingsCopiesTheRecordsItMarks)
{
    for (const SettingRecord* s : settings::AllSettings()) {
        SCOPED_TRACE(s->name);
        RecordSetup setup;
        if (!s->set && !s->setAt) continue;  // a fixed value, or the program's own: one for every source
        for (int i : ObjectsOf(*s)) {
            SetSetting(*s, setup.engine(0), i, OtherValue(*s));
            SetSetting(*s, setup.engine(1), i, s->minimum);
        }
        DesignCopier copier([&](int k) { return k < 2 ? &setup.engine(k) : nullptr; });
        copier.CopyTrackingSettings(1, 0);
        copier.CopySourceSettings(1, 0, true);
        const bool copied = s->copy != settings::SettingCopy::kNone;
        for (int i : ObjectsOf(*s))
            EXPECT_EQ(GetSetting(*s, setup.engine(1), i), copied ? OtherValue(*s) : s->minimum) << i;
    }
}

/// How near a decimal value kept as a float is to the value set: within a
/// millionth of it (of 1 for a smaller one).
double Near(double value) { return 1e-6 * std::max(1.0, std::abs(value)); }

/// A decimal record's value, as the program keeps it and as each engine
/// that keeps a copy holds it.
void ExpectDecimalHeld(SettingsSetup& setup, const SettingRecord& s, double value)
{
    if (s.decimal.getProgram) {
        EXPECT_NEAR(GetDecimalSetting(s, setup.ctx()), value, Near(value)) << "the program's";
    }
    if (s.decimal.get) {
        for (int k : {0, 1}) EXPECT_NEAR(GetDecimalSetting(s, setup.engine(k)), value, Near(value)) << "source " << k;
    }
}

/// The photometry view's y limits: the other limit each one is kept below
/// (a minimum) or above.
struct PhotoLimit {
    const SettingRecord* limit;
    const SettingRecord* other;
    bool minimum;
};
const PhotoLimit kPhotoLimits[] = {
    {&settings::setting::kPhotoRawMin, &settings::setting::kPhotoRawMax, true},
    {&settings::setting::kPhotoRawMax, &settings::setting::kPhotoRawMin, false},
    {&settings::setting::kPhotoComputedMin, &settings::setting::kPhotoComputedMax, true},
    {&settings::setting::kPhotoComputedMax, &settings::setting::kPhotoComputedMin, false},
};
const PhotoLimit* PhotoLimitOf(const SettingRecord& s)
{
    for (const PhotoLimit& l : kPhotoLimits)
        if (l.limit == &s) return &l;
    return nullptr;
}

std::string DecimalText(const settings::SettingDecimal& d, double value)
{
    char shown[64];
    if (d.textDecimals < 0)
        std::snprintf(shown, sizeof shown, "%f", value);
    else
        std::snprintf(shown, sizeof shown, "%.*f", d.textDecimals, value);
    return shown;
}

/// The window that shows a decimal record (Global Config, or the Source
/// window or the photometry visualisation window of source 0): its item,
/// its refill and the records it saved.
struct DecimalWindow {
    DecimalWindow(SettingsSetup& setup, const SettingRecord& s) : globalPorts(setup), sourcePorts(setup)
    {
        if (s.window == SettingWindow::kPhotoVisual) {
            // The y limits can be typed with the automatic y axes off.
            SetSetting(settings::setting::kPhotoRawAutoY, setup.engine(0), 0);
            SetSetting(settings::setting::kPhotoComputedAutoY, setup.engine(0), 0);
            photo = std::make_unique<properties::PhotoVisualWindow>(0, PhotoPorts(setup, photoSaved));
            photo->BuildGrid();
            grid = &photo->Grid();
            saved = &photoSaved;
        } else if (s.window == SettingWindow::kGlobalConfig) {
            global = std::make_unique<properties::GlobalConfigWindow>(globalPorts);
            global->Create(1);
            grid = &global->Grid();
            saved = &globalPorts.saved;
        } else {
            setup.channels.Slot(0)->SetSourceKind(kInputFile);  // the file rows are a file's
            source = std::make_unique<properties::SourceWindow>(sourcePorts, 0);
            source->BuildCategories();
            grid = &source->Grid();
            saved = &sourcePorts.saved;
        }
        item = grid->Find(s.item);
    }
    void Refill()
    {
        if (global)
            global->Update();
        else if (photo)
            photo->Update();
        else
            source->UpdateSourceProperties();
    }

    GlobalPortsFake globalPorts;
    std::vector<std::pair<int, int>> photoSaved;
    std::unique_ptr<properties::PhotoVisualWindow> photo;
    SourcePortsFake sourcePorts;
    std::unique_ptr<properties::GlobalConfigWindow> global;
    std::unique_ptr<properties::SourceWindow> source;
    properties::PropGridModel* grid = nullptr;
    std::vector<std::pair<int, int>>* saved = nullptr;
    properties::PropItem* item = nullptr;
};

// A decimal record: its window's slider steps over its window range, or its
// number field keeps its own range (a value typed beyond it is its end), and the change
// is saved (each source's record, for a value the sources' records repeat);
// the value goes through the text line (with the record's decimals) and the
// binary value to the program and both engines; a file's value out of the
// range is passed over or clamped, as the record says; Duplicate All Settings
// copies an engine's value when the record marks it.
TEST(SettingRecord, EachDecimalRecordGoesThroughTheWindowAndBothFiles)
{
    for (const SettingRecord* s : settings::AllDecimalSettings()) {
        if (s->decimal.getProgramAt) continue;  // a value of each object: walked below
        SCOPED_TRACE(s->name);
        const settings::SettingDecimal& d = s->decimal;
        ASSERT_NE(s->window, SettingWindow::kTracker);
        ASSERT_TRUE(d.getProgram || d.get);
        // A source's own window (the Source window, a photometry view's): the other source keeps its own.
        const bool ownSource = s->window == SettingWindow::kSource || s->window == SettingWindow::kPhotoVisual;
        const bool field = s->itemKind == settings::SettingItemKind::kDecimalField;
        const double value = d.sliderMaximum / 2 + 1.0 / d.stepsPerUnit;  // not the default, on a step
        RecordSetup setup(RolesOf(*s));
        if (s->window != SettingWindow::kNone) {  // a value no window shows has its files alone
            DecimalWindow window(setup, *s);
            properties::PropItem* item = window.item;
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->Caption(), s->caption);
            if (field) {
                EXPECT_EQ(item->Minimum(), d.fieldMinimum);
                EXPECT_EQ(item->Maximum(), d.sliderMaximum);
            } else {
                EXPECT_EQ(item->SliderMax(), static_cast<int>(std::lround(d.sliderMaximum * d.stepsPerUnit)));
            }
            SetDecimalSettingOnEverySource(*s, setup.ctx(), value);
            window.Refill();
            EXPECT_NEAR(properties::DecimalSettingValueOf(*item, *s), value, Near(value));
            EXPECT_TRUE(window.saved->empty());
            double changed = 1.0 / d.stepsPerUnit;
            if (field) {
                // The field keeps its own range, narrower than the file's: a
                // value typed below it is its lower end (a y maximum, kept above
                // its minimum, is tried beyond the upper end), with a y limit's
                // other limit at the far end.
                const PhotoLimit* limit = PhotoLimitOf(*s);
                if (limit)
                    SetDecimalSetting(*limit->other, setup.engine(0),
                                      limit->minimum ? d.sliderMaximum : d.fieldMinimum);
                const bool top = limit && !limit->minimum;
                const double typed = top ? d.sliderMaximum + 1 : limit ? d.fieldMinimum - 1 : d.fieldMinimum / 2;
                ASSERT_TRUE(window.grid->UserCommitText(s->item, DecimalText(d, typed)));
                const double end = top ? d.sliderMaximum : d.fieldMinimum;
                EXPECT_NEAR(GetDecimalSetting(*s, setup.engine(0)), end, Near(end));
                changed = d.fieldMinimum + 1.5;
                ASSERT_TRUE(window.grid->UserCommitText(s->item, DecimalText(d, changed)));
            } else {
                window.grid->UserMoveSlider(s->item, 1);
            }
            if (ownSource) {
                EXPECT_NEAR(GetDecimalSetting(*s, setup.engine(0)), changed, Near(changed));
                EXPECT_NEAR(GetDecimalSetting(*s, setup.engine(1)), value, Near(value))
                    << "the other source keeps its own";
            } else {
                ExpectDecimalHeld(setup, *s, changed);
            }
            for (int view : ownSource      ? std::vector<int>{0}
                            : d.eachSource ? std::vector<int>{0, 1}
                                           : std::vector<int>{-1})
                EXPECT_NE(std::find(window.saved->begin(), window.saved->end(),
                                    std::make_pair(static_cast<int>(s->binaryRecord), view)),
                          window.saved->end())
                    << view;
        }
        const bool eachSource = d.eachSource || s->scope == settings::SettingScope::kSource;
        SetDecimalSettingOnEverySource(*s, setup.ctx(), value);
        const std::string text = BuildTextSettings(setup.ctx());
        // The line of the value as an engine holds it (a float's nearest), under
        // source k's key (the same for every source, unless it names the view).
        const double held = d.get ? GetDecimalSetting(*s, setup.engine(0)) : value;
        const auto lineOf = [&](double v, int k) {
            return DecimalText(d, v) + "\t" + (s->textKeyNamesView ? settings::SettingTextKey(*s, k) : s->textKey);
        };
        const std::string line = lineOf(held, 0);
        // The bytes taken before a new setup resets the photometry views, which every engine of a source
        // index shares.
        const std::vector<std::uint8_t> bytes = settings::BuildBinarySettings(setup.ctx());
        const auto sections = SectionLines(text, s->text[0].section);
        ASSERT_FALSE(sections.empty());
        ASSERT_GT(sections[0].size(), static_cast<std::size_t>(s->text[0].line));
        EXPECT_EQ(sections[0][static_cast<std::size_t>(s->text[0].line)], line);
        RecordSetup fromText(RolesOf(*s));
        ASSERT_TRUE(settings::LoadTextSettings(text, fromText.ctx()).ok);
        ExpectDecimalHeld(fromText, *s, value);

        const std::vector<std::uint8_t> payload =
            settings::BinarySettingsWriter(setup.ctx()).Payload(s->binaryRecord, eachSource ? 0 : -1, -1, -1);
        ASSERT_GE(payload.size(), static_cast<std::size_t>(s->binaryOffset + s->binaryBytes));
        platform::ByteReader r(
            std::span<const std::uint8_t>(payload).subspan(static_cast<std::size_t>(s->binaryOffset)));
        const double stored = s->binaryBytes == 1 ? r.U8() / 10.0 : s->binaryBytes == 4 ? r.F32() : r.F64();
        EXPECT_NEAR(stored, value, Near(value));
        RecordSetup fromBinary(RolesOf(*s));
        ASSERT_TRUE(settings::LoadBinarySettings(bytes, fromBinary.ctx()).ok);
        ExpectDecimalHeld(fromBinary, *s, value);

        // Every source's line beyond the range.
        std::string bad = text;
        for (int k : {0, 1}) {
            const std::string kept = lineOf(held, k);
            const std::string over = lineOf(d.maximum + 1, k);
            for (std::size_t at = bad.find(kept); at != std::string::npos; at = bad.find(kept, at + over.size()))
                bad.replace(at, kept.size(), over);
        }
        RecordSetup beyond(RolesOf(*s));
        const double before = GetDecimalSetting(*s, beyond.ctx());
        if (d.getProgram) ExpectDecimalHeld(beyond, *s, d.defaultValue);  // what a fresh program holds
        ASSERT_TRUE(settings::LoadTextSettings(bad, beyond.ctx()).ok);
        ExpectDecimalHeld(beyond, *s, d.fileOutOfRangePassedOver ? before : d.maximum);

        if (!d.set) {
            EXPECT_EQ(s->copy, settings::SettingCopy::kNone) << "the program's own: one for every source";
            continue;
        }
        RecordSetup copied(RolesOf(*s));
        SetDecimalSetting(*s, copied.engine(0), value);
        SetDecimalSetting(*s, copied.engine(1), d.sliderMaximum);
        DesignCopier copier([&](int k) { return k < 2 ? &copied.engine(k) : nullptr; });
        if (s->copy == settings::SettingCopy::kSourceFile) {
            // Only onto a source with a video file, in file configuration.
            copier.CopySourceSettings(1, 0, true);
            EXPECT_NEAR(GetDecimalSetting(*s, copied.engine(1)), d.sliderMaximum, 1e-6);
            copied.engine(1).Files().SetVideoFileName("video.avi");
            copier.CopySourceSettings(1, 0, false);
            EXPECT_NEAR(GetDecimalSetting(*s, copied.engine(1)), d.sliderMaximum, 1e-6);
        }
        copier.CopySourceSettings(1, 0, true);
        copier.CopyTrackingSettings(1, 0);
        const double copiedValue = s->copy != settings::SettingCopy::kNone ? value : d.sliderMaximum;
        EXPECT_NEAR(GetDecimalSetting(*s, copied.engine(1)), copiedValue, Near(copiedValue));
    }
}

/// The value of a double at `offset` of a binary record's payload.
double DoubleAt(const std::vector<std::uint8_t>& payload, int offset)
{
    EXPECT_GE(payload.size(), static_cast<std::size_t>(offset + 8));
    if (payload.size() < static_cast<std::size_t>(offset + 8)) return 0.0;
    platform::ByteReader r(std::span<const std::uint8_t>(payload).subspan(static_cast<std::size_t>(offset)));
    return r.F64();
}

// A decimal value of each object that the program keeps (the photometry
// LEDs' currents, which the trigger box holds): object i's row in the Source
// window of its photometry source (a video file's row) has the object's
// limit as its top, a change below the limit is kept and its record saved,
// the limit itself is not taken; object i's line is in its own text section
// and its value in its own binary record, and a load takes a value below the
// limit and passes over one at it with a note.
TEST(SettingRecord, EachObjectsDecimalRecordGoesThroughTheWindowAndBothFiles)
{
    const std::vector<int> photometry{kRoleBehavior, kRolePhotometry, kRolePhotometry, kRolePhotometry};
    const double limits[] = {100.0, 60.0, 80.5};
    const double held = 10.0;
    const auto setUp = [&](SettingsSetup& setup) {
        for (int k = 0; k < 3; ++k) setup.box.SetPhotoLed(k, {"LED", held, limits[k], false});
    };
    for (const SettingRecord* s : settings::AllDecimalSettings()) {
        if (!s->decimal.getProgramAt) continue;
        ASSERT_EQ(s->count, 3);
        for (int i : ObjectsOf(*s)) {
            SCOPED_TRACE(settings::SettingCaption(*s, i) + " " + s->name);
            const double limit = limits[i];
            SettingsSetup setup(photometry);
            setUp(setup);
            int source = 0;
            while (properties::LedOfPhotometrySource(source) != i) ++source;
            SourcePortsFake ports(setup);
            ports.photometry = true;
            properties::SourceWindow window(ports, source);
            window.BuildCategories();
            properties::PropItem* item = window.Grid().Find(s->fileItem);
            ASSERT_NE(item, nullptr);
            char caption[64];
            std::snprintf(caption, sizeof caption, s->caption, properties::WavelengthOfPhotometrySource(source));
            EXPECT_EQ(item->Caption(), caption);
            EXPECT_EQ(item->Minimum(), s->decimal.minimum);
            EXPECT_EQ(item->Maximum(), limit);
            window.UpdateSourceProperties();
            EXPECT_DOUBLE_EQ(properties::DecimalSettingValueOf(*item, *s), held);
            EXPECT_TRUE(ports.saved.empty());

            // A typed value below the limit is kept (files: the box keeps it) and the object's record saved.
            ASSERT_TRUE(window.Grid().UserCommitText(s->fileItem, "45.5"));
            for (int k = 0; k < 3; ++k)
                EXPECT_DOUBLE_EQ(GetDecimalSetting(*s, setup.ctx(), k), k == i ? 45.5 : held) << k;
            ASSERT_EQ(ports.saved.size(), 1u);
            EXPECT_EQ(ports.saved[0], std::make_pair(static_cast<int>(s->binaryRecord), -1));
            EXPECT_EQ(ports.subs[0], i);
            // The limit, and beyond it (the field's top is the limit): the row shows the value held.
            char limitText[16];
            std::snprintf(limitText, sizeof limitText, "%.1f", limit);
            for (const std::string& typed : {std::string(limitText), std::string("999")}) {
                ASSERT_TRUE(window.Grid().UserCommitText(s->fileItem, typed));
                EXPECT_DOUBLE_EQ(GetDecimalSetting(*s, setup.ctx(), i), 45.5) << typed;
                EXPECT_DOUBLE_EQ(item->GetDouble(), 45.5) << typed;
                EXPECT_EQ(ports.saved.size(), 1u) << typed;
            }

            // The files carry the box's values with live cameras and the box open.
            setup.channels.SetVideoConfiguration(kVideoConfigCameras);
            setup.box.SetOpen(true);
            const std::string text = BuildTextSettings(setup.ctx());
            const auto sections = SectionLines(text, s->text[0].section);
            ASSERT_EQ(sections.size(), 3u);
            const std::string line = "45.5\t" + settings::SettingTextKey(*s, i);
            ASSERT_GT(sections[i].size(), static_cast<std::size_t>(s->text[0].line));
            EXPECT_EQ(sections[i][static_cast<std::size_t>(s->text[0].line)], line);
            const std::vector<std::uint8_t> payload =
                settings::BinarySettingsWriter(setup.ctx()).Payload(s->binaryRecord, -1, i, -1);
            EXPECT_DOUBLE_EQ(DoubleAt(payload, s->binaryOffset), 45.5);
            for (const bool fromText : {true, false}) {
                SCOPED_TRACE(fromText ? "text" : "binary");
                SettingsSetup loaded(photometry);
                setUp(loaded);
                loaded.channels.SetVideoConfiguration(kVideoConfigCameras);
                loaded.box.SetOpen(true);
                ASSERT_TRUE(
                    fromText
                        ? settings::LoadTextSettings(text, loaded.ctx()).ok
                        : settings::LoadBinarySettings(settings::BuildBinarySettings(setup.ctx()), loaded.ctx()).ok);
                for (int k = 0; k < 3; ++k)
                    EXPECT_DOUBLE_EQ(GetDecimalSetting(*s, loaded.ctx(), k), k == i ? 45.5 : held) << k;
            }
            // A file's value at the limit is passed over, with a note.
            char atLimit[64];
            std::snprintf(atLimit, sizeof atLimit, "%.1f\t%s", limit, settings::SettingTextKey(*s, i).c_str());
            std::string bad = text;
            bad.replace(bad.find(line), line.size(), atLimit);
            SettingsSetup beyond(photometry);
            setUp(beyond);
            beyond.channels.SetVideoConfiguration(kVideoConfigCameras);
            beyond.box.SetOpen(true);
            const settings::TextLoadResult r = settings::LoadTextSettings(bad, beyond.ctx());
            ASSERT_TRUE(r.ok) << r.message;
            EXPECT_DOUBLE_EQ(GetDecimalSetting(*s, beyond.ctx(), i), held);
            EXPECT_EQ(std::count_if(r.notes.begin(), r.notes.end(),
                                    [](const std::string& n) { return n.find(" is outside ") != std::string::npos; }),
                      1);
        }
    }
}

// A colour's record (a colour check box's or a colour alone): the swatch's
// dialog sets it on this source (and on the other tracking source, when the
// record copies it there) and the colour's record is saved; the refill shows
// it; the text line at each place's colour line, the three bytes at the
// colour's record and offset and Duplicate All Settings carry it.
TEST(SettingRecord, EachColourCarriesItsColourThroughTheWindowBothFilesAndTheCopier)
{
    const settings::SettingRgb colour{10, 20, 30};
    std::vector<const SettingRecord*> colours(settings::AllColourSettings().begin(),
                                              settings::AllColourSettings().end());
    for (const SettingRecord* s : settings::AllSettings())
        if (s->itemKind == settings::SettingItemKind::kColorCheck) colours.push_back(s);
    for (const SettingRecord* s : colours) {
        for (int i : ObjectsOf(*s)) {
            SCOPED_TRACE(std::string(s->name) + " " + std::to_string(i));
            const bool alone = s->itemKind == settings::SettingItemKind::kColour;
            EXPECT_EQ(alone, !s->get && !s->getAt) << "a colour alone has no flag";
            EXPECT_EQ(s->count > 0, s->colour.getAt != nullptr);
            ASSERT_NE(s->colour.textKey, nullptr);
            RecordSetup setup;
            // The LEDs' colours may be chosen (a fresh engine finds them by pure colours).
            SetSetting(settings::setting::kLedPureColours, setup.engine(0), 0);
            // Each object of an indexed colour has its own default.
            const settings::SettingRgb fresh = GetSettingColour(*s, setup.engine(0), i);
            if (i == 0) {
                EXPECT_EQ(fresh, s->colour.defaultValue);
            }

            setup.channels.Slot(0)->SetSourceKind(kInputCamera);  // the sync outputs are a camera's
            SourcePortsFake ports(setup);
            TrackerHostFake host(setup);
            std::unique_ptr<properties::SourceWindow> source;
            std::unique_ptr<properties::PropWndTracker> tracker;
            properties::PropItem* item = nullptr;
            properties::PropGridModel* grid = nullptr;
            std::function<void()> refill;
            std::function<void(std::optional<settings::SettingRgb>)> choose;
            std::vector<std::pair<int, int>>* saved = nullptr;
            if (s->window == SettingWindow::kTracker) {
                tracker = std::make_unique<properties::PropWndTracker>(0, host);
                tracker->Create();
                item = tracker->SettingItem(*s, i);
                grid = &tracker->Grid();
                refill = [&] { tracker->UpdateTrackerProperties(); };
                choose = [&](std::optional<settings::SettingRgb> c) { host.chosen = c; };
                saved = &host.saved;
            } else {
                source = std::make_unique<properties::SourceWindow>(ports, 0);
                source->BuildCategories();
                item = source->Grid().Find(s->item);
                grid = &source->Grid();
                refill = [&] { source->UpdateSourceProperties(); };
                choose = [&](std::optional<settings::SettingRgb> c) { ports.chosen = c; };
                saved = &ports.saved;
            }
            ASSERT_NE(item, nullptr);
            refill();
            EXPECT_EQ((settings::SettingRgb{item->GetRed(), item->GetGreen(), item->GetBlue()}), fresh);
            const properties::PropRect cell{0, 0, 200, 16};
            const properties::PropRect swatch = item->SwatchRect(cell);
            auto pressSwatch = [&] {
                grid->UserPress(item->Id(), (swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2, cell);
            };
            pressSwatch();  // the dialog cancelled
            EXPECT_EQ(GetSettingColour(*s, setup.engine(0), i), fresh);
            choose(colour);
            pressSwatch();
            for (int k : {0, 1})
                EXPECT_EQ(GetSettingColour(*s, setup.engine(k), i),
                          k == 0 || s->copiedToTrackingSources ? colour : fresh)
                    << "source " << k;
            if (s->count > 0) {
                EXPECT_EQ(GetSettingColour(*s, setup.engine(0), s->count - 1 - i),
                          GetSettingColour(*s, SettingsSetup(kRoles).engine(0), s->count - 1 - i))
                    << "its own only";
            }
            if (!alone) {
                EXPECT_EQ(GetSetting(*s, setup.engine(0), i), s->defaultValue);  // the check stays
            }
            EXPECT_NE(std::find(saved->begin(), saved->end(),
                                std::make_pair(static_cast<int>(settings::SettingColourRecord(*s)), 0)),
                      saved->end());
            SetSettingColour(*s, setup.engine(0), i, fresh);
            refill();
            EXPECT_EQ((settings::SettingRgb{item->GetRed(), item->GetGreen(), item->GetBlue()}), fresh);
            SetSettingColour(*s, setup.engine(0), i, colour);

            const std::string text = BuildTextSettings(setup.ctx());
            const std::string line = "10\t20\t30\t" + settings::SettingColourTextKey(*s, i);
            int places = 0;
            for (const settings::SettingTextPlace& place : s->text) {
                if (place.section == 0 || place.colourLine < 0) continue;
                const auto sections = SectionLines(text, place.section);
                if (sections.empty()) continue;
                const auto at = static_cast<std::size_t>(place.colourLine + i * s->textStride);
                ASSERT_GT(sections[0].size(), at);
                EXPECT_EQ(sections[0][at], line) << place.section;
                ++places;
            }
            EXPECT_GT(places, 0);
            RecordSetup fromText;
            ASSERT_TRUE(settings::LoadTextSettings(text, fromText.ctx()).ok);
            EXPECT_EQ(GetSettingColour(*s, fromText.engine(0), i), colour);

            const std::vector<std::uint8_t> payload =
                settings::BinarySettingsWriter(setup.ctx()).Payload(settings::SettingColourRecord(*s), 0, -1, -1);
            const auto offset = static_cast<std::size_t>(s->colour.binaryOffset + i * s->colour.binaryStride);
            ASSERT_GE(payload.size(), offset + 3);
            EXPECT_EQ((settings::SettingRgb{payload[offset], payload[offset + 1], payload[offset + 2]}), colour);
            const std::vector<std::uint8_t> bytes = settings::BuildBinarySettings(setup.ctx());
            RecordSetup fromBinary;
            ASSERT_TRUE(settings::LoadBinarySettings(bytes, fromBinary.ctx()).ok);
            EXPECT_EQ(GetSettingColour(*s, fromBinary.engine(0), i), colour);

            SetSettingColour(*s, setup.engine(1), i, fresh);
            DesignCopier copier([&](int k) { return k < 2 ? &setup.engine(k) : nullptr; });
            copier.CopyTrackingSettings(1, 0);
            copier.CopySourceSettings(1, 0, true);
            EXPECT_EQ(GetSettingColour(*s, setup.engine(1), i), colour) << "every colour is copied";
        }
    }
}

/// Sources with a simulated camera each, of one model, opened as the
/// program opens them; a camera's values go through their records.
struct CameraSetup {
    CameraSetup(const std::string& model, int count)
        : CameraSetup(std::vector<SimulatedCamera::Description>(static_cast<std::size_t>(count), {model, 0}))
    {
    }
    explicit CameraSetup(std::vector<SimulatedCamera::Description> cameras)
    {
        const int count = static_cast<int>(cameras.size());
        for (int i = 0; i < count; ++i) {
            cameras[static_cast<std::size_t>(i)].serialNumber = 7 + i;
            rig.bus.AddCamera(cameras[static_cast<std::size_t>(i)]);
        }
        opened = rig.SetUpCameras(count);
        for (int i = 0; opened && i < count; ++i)
            opened = rig.channels.Slot(i)->OpenCamera(rig.bus, rig.cameras, rig.handOff);
    }
    CameraDevice& camera(int i) { return *rig.channels.Slot(i)->Camera(); }
    settings::SettingsContext ctx() { return settings::SettingsContext{rig.channels, records}; }

    test::CameraSourceRig<SimulatedCameraBackend> rig;
    settings::ProgramRecords records;
    bool opened = true;
};

std::string ModelOfSection(int section)
{
    if (section == settings::section::kCameraFireflyColor) return std::string(kFireflyMvColor);
    if (section == settings::section::kCameraFireflyMono) return std::string(kFireflyMvMono);
    return std::string(kGrasshopper3);
}

/// A value of the camera's range that it does not hold now: its top (the
/// shutter: the table time at or below its limit), else its bottom.
double OtherCameraValue(const SettingRecord& s, CameraDevice& cam)
{
    const std::array<double, 2> range = settings::CameraSettingRange(s, cam);
    if (s.itemKind == settings::SettingItemKind::kShutterTable) return range[1] >= 10.0 ? 10.0 : range[0];
    if (s.itemKind == settings::SettingItemKind::kTenths) return 20.5;
    const double now = settings::GetCameraSetting(s, cam);
    return now == range[1] ? range[0] : range[1];
}

// Each camera row, on each camera model that has it: the window builds it
// from the record and shows the camera's range and value, the user's change
// reaches the camera and saves the model's record; the text line under the
// record's key at its place and the binary value at the model's offset carry
// the camera's value, and a load programs it back; a file's value beyond the
// record's range is clamped; Copy Settings to All Sources gives the other
// camera the values the records mark.
TEST(SettingRecord, EachCameraRecordGoesThroughTheWindowBothFilesAndTheCopy)
{
    for (const SettingRecord* s : settings::AllCameraSettings()) {
        ASSERT_NE(s->camera.get, nullptr);
        ASSERT_NE(s->camera.getKept, nullptr);
        for (std::size_t place = 0; place < s->text.size() && s->text[place].section != 0; ++place) {
            const int section = s->text[place].section;
            const settings::SettingCameraPlace binary = s->camera.binary[place];
            SCOPED_TRACE(std::string(s->name) + " " + std::to_string(section));
            const bool device = s->itemKind == settings::SettingItemKind::kTenths;  // the 560 nm device's
            const int source = device ? 2 : 0;
            CameraSetup setup(ModelOfSection(section), device ? 3 : 2);
            ASSERT_TRUE(setup.opened);
            CameraDevice& cam = setup.camera(source);
            // The cameras start adjusting their own brightness: the manual one is not sent then.
            settings::SetCameraSetting(settings::setting::kCameraAutoBrightness, cam, 0);
            const bool decimal = settings::IsDecimalCameraSetting(*s);
            const double value = OtherCameraValue(*s, cam);
            const double tolerance = decimal ? 1e-3 : 0.0;

            // The window.
            SourcePortsFake ports([&setup] { return setup.ctx(); });
            if (device) {
                ports.photometry = true;
                setup.rig.channels.Slot(source)->SetSourceRole(kRolePhotometry);
            }
            properties::SourceWindow window(ports, source);
            window.BuildCategories();
            window.UpdateSourceProperties();
            properties::PropItem* item = window.Grid().Find(s->item);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->Caption(), s->caption);
            if (s->itemKind == settings::SettingItemKind::kSlider) {
                const std::array<double, 2> range = settings::CameraSettingRange(*s, cam);
                EXPECT_EQ(item->SliderMin(), range[0]);
                EXPECT_EQ(item->SliderMax(), range[1]);
            }
            const double shown = s->itemKind == settings::SettingItemKind::kCheckBox ? (item->GetCheck() ? 1 : 0)
                                                                                     : item->GetFloatValue();
            EXPECT_NEAR(shown, settings::GetCameraSetting(*s, cam), decimal ? 0.05 : 0.0);
            EXPECT_TRUE(ports.saved.empty());
            if (s->itemKind == settings::SettingItemKind::kCheckBox)
                window.Grid().UserPress(s->item, 5, 5, properties::PropRect{0, 0, 200, 16});
            else if (s->itemKind == settings::SettingItemKind::kShutterTable)
                window.Grid().UserMoveSlider(s->item, value == 10.0 ? 9 : 0);  // the table's 10 ms, or its first
            else if (s->itemKind == settings::SettingItemKind::kTenths)
                window.Grid().UserMoveSlider(s->item, static_cast<int>(std::lround((value - s->decimal.minimum) * 10)));
            else
                window.Grid().UserMoveSlider(s->item, static_cast<int>(value));
            const double set = settings::GetCameraSetting(*s, cam);
            if (s->itemKind == settings::SettingItemKind::kShutterTable && value != 10.0)
                EXPECT_NEAR(set, item->GetFloatValue(), 1e-3);
            else
                EXPECT_NEAR(set, value, decimal ? 0.05 : 0.0);
            EXPECT_EQ(ports.saved, (std::vector<std::pair<int, int>>{{binary.binaryRecord, source}}));

            // The text file.
            const std::string text = BuildTextSettings(setup.ctx());
            const auto sections = SectionLines(text, section);
            ASSERT_FALSE(sections.empty());
            char shownValue[64];
            if (decimal)
                std::snprintf(shownValue, sizeof shownValue, "%.3f", set);
            else
                std::snprintf(shownValue, sizeof shownValue, "%d", static_cast<int>(set));
            const std::string line = std::string(shownValue) + "\t" + s->textKey;
            ASSERT_GT(sections[static_cast<std::size_t>(source)].size(), static_cast<std::size_t>(s->text[place].line));
            EXPECT_EQ(sections[static_cast<std::size_t>(source)][static_cast<std::size_t>(s->text[place].line)], line);
            const std::vector<std::uint8_t> bytes = settings::BuildBinarySettings(setup.ctx());
            const std::vector<std::uint8_t> payload =
                settings::BinarySettingsWriter(setup.ctx()).Payload(binary.binaryRecord, source, -1, -1);

            const double before = decimal ? settings::CameraSettingRange(*s, cam)[0] : set == 0 ? 1 : 0;
            settings::SetCameraSetting(*s, cam, before);
            ASSERT_TRUE(settings::LoadTextSettings(text, setup.ctx()).ok);
            EXPECT_NEAR(settings::GetCameraSetting(*s, cam), set, tolerance) << "from the text file";

            // The binary file.
            ASSERT_GE(payload.size(), static_cast<std::size_t>(binary.binaryOffset + s->binaryBytes));
            platform::ByteReader r(
                std::span<const std::uint8_t>(payload).subspan(static_cast<std::size_t>(binary.binaryOffset)));
            if (decimal)
                EXPECT_FLOAT_EQ(r.F32(), static_cast<float>(set));
            else
                EXPECT_EQ(s->binaryBytes == 1 ? r.U8() : r.I32(), static_cast<int>(set));
            settings::SetCameraSetting(*s, cam, before);
            const settings::BinaryLoadResult loaded = settings::LoadBinarySettings(bytes, setup.ctx());
            ASSERT_TRUE(loaded.ok) << loaded.message;
            EXPECT_NEAR(settings::GetCameraSetting(*s, cam), set, tolerance) << "from the binary file";

            // A file's value beyond the record's range is clamped to it, and
            // the camera takes it in its own range; a source without a camera
            // of the model keeps the record's.
            if (!device) {
                const double most = decimal ? s->decimal.maximum : s->maximum;
                std::string bad = text;
                const std::size_t at = bad.find(line);
                ASSERT_NE(at, std::string::npos);
                bad.replace(at, line.size(), std::to_string(static_cast<int>(most) + 1) + "\t" + s->textKey);
                ASSERT_TRUE(settings::LoadTextSettings(bad, setup.ctx()).ok);
                EXPECT_NEAR(settings::GetCameraSetting(*s, cam), settings::CameraSettingRange(*s, cam)[1], tolerance)
                    << "clamped";
                settings::SetCameraSetting(*s, cam, set);
                RecordSetup noCamera;
                noCamera.channels.Slot(0)->SetSourceKind(kInputCamera);
                ASSERT_TRUE(settings::LoadTextSettings(bad, noCamera.ctx()).ok);
                EXPECT_NEAR(settings::GetCameraSetting(*s, noCamera.records.sources[0].camera), most, tolerance)
                    << "kept";
            }

            // Copy Settings to All Sources.
            CameraDevice& other = setup.camera(1);
            settings::SetCameraSetting(*s, other, before);
            const double otherBefore = settings::GetCameraSetting(*s, other);
            window.CopySettingsToAllSources();
            EXPECT_NEAR(settings::GetCameraSetting(*s, other), s->camera.copiedToAllCameras ? set : otherBefore,
                        tolerance)
                << "copied";
        }
    }
}

// Copy Settings to All Sources gives each other camera the values in its own
// range: a camera of raw register values (gain 16-64) passes its largest gain
// to one of absolute values (0-24 dB) as that camera's largest.
TEST(SettingRecord, ACopiedCameraValueTakesTheOtherCamerasRange)
{
    SimulatedCamera::Description raw{std::string(kFireflyMvMono), 0};
    raw.absoluteValues = false;
    CameraSetup setup({raw, {std::string(kFireflyMvMono), 0}});
    ASSERT_TRUE(setup.opened);
    const SettingRecord& gain = settings::setting::kCameraGain;
    ASSERT_EQ(settings::CameraSettingRange(gain, setup.camera(0)), (std::array<double, 2>{16, 64}));
    ASSERT_EQ(settings::CameraSettingRange(gain, setup.camera(1)), (std::array<double, 2>{0, 24}));
    settings::SetCameraSetting(gain, setup.camera(0), 64);
    SourcePortsFake ports([&setup] { return setup.ctx(); });
    properties::SourceWindow window(ports, 0);
    window.CopySettingsToAllSources();
    EXPECT_EQ(settings::GetCameraSetting(gain, setup.camera(1)), 24);
}

}  // namespace
}  // namespace brennot::frame
