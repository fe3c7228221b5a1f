// Loading a settings file into every source from the main frame: the file
// told by its first bytes, checked against the running set-up, applied with
// the frames held back, whole or not at all (also when applying fails
// half-way), then scaled to open video files of another size, the
// background images beside it loaded, and what follows said in the log.

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <mutex>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/FramePlayback.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "platform/CLocale.h"
#include "settings/BinarySettingsReader.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingRecord.h"
#include "settings/TextSettingsLoader.h"
#include "settings/TextSettingsWriter.h"

namespace brennot::frame {

namespace {

using platform::formatC;

/// The largest settings file read (either encoding).
constexpr std::size_t kMaxSettingsFileBytes = 64u << 20;

/// Holds back the frame hand-over of every source for a scope.
class CaptureHeld {
public:
    explicit CaptureHeld(FrameCore& core) : core_(core) { core_.SourceModes().StopCameraCapture(); }
    ~CaptureHeld() { core_.SourceModes().StartCameraCapture(); }
    CaptureHeld(const CaptureHeld&) = delete;
    CaptureHeld& operator=(const CaptureHeld&) = delete;

private:
    FrameCore& core_;
};

/// What a load brought, whichever reader ran.
struct LoadOutcome {
    bool ok = false;
    std::string message;
    std::vector<std::string> notes;
    TrackingType trackingType = TrackingType::kNone;
    int sources = 0;
    int storedWidth = 640;
    int storedHeight = 480;
};

/// The head of a text settings file: 0 usable, 1 an unknown first line,
/// 2 not the common section or a version before 30.
int TextSettingsHead(std::string_view text)
{
    auto line = [&text]() {
        const std::size_t end = text.find('\n');
        std::string l(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        return l;
    };
    const std::string first = line();
    if (first.size() > 49) return 1;
    // Three words: "//Wendrik Vorsk Settings" or "//Dorvena Application Settings".
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < first.size()) {
        const std::size_t b = first.find_first_not_of(" \t", at);
        if (b == std::string::npos) break;
        const std::size_t e = first.find_first_of(" \t", b);
        words.push_back(first.substr(b, e == std::string::npos ? std::string::npos : e - b));
        at = e == std::string::npos ? first.size() : e;
    }
    const bool known = words.size() >= 3 &&
                       ((words[0] == "//Wendrik" && words[1] == "Vorsk" && words[2] == "Settings") ||
                        (words[0] == "//Dorvena" && words[1] == "Application" && words[2] == "Settings"));
    if (!known) return 1;
    const std::string tag = line(), version = line();
    if (tag.size() < 8 || tag.compare(0, 4, "HZN_") != 0 || std::atoi(tag.c_str() + 4) != 1000) return 2;
    return std::atoi(version.c_str()) >= 30 ? 0 : 2;
}

}  // namespace

std::filesystem::path BackgroundFileName(const std::filesystem::path& settingsFile, int source)
{
    // The settings path without its extension (".bnst", five characters),
    // then the source number from 1.
    std::string base = settingsFile.string();
    base.resize(base.size() >= 5 ? base.size() - 5 : 0);
    return base + std::to_string(source + 1) + ".bnbg";
}

int FrameSettingsFiles::LoadBackgroundImages(const std::filesystem::path& settingsFile, int sources, bool logEach)
{
    int loaded = 0;
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        ChannelEngine* e = slot ? slot->Engine() : nullptr;
        if (!e) continue;
        const std::filesystem::path file = BackgroundFileName(settingsFile, i);
        std::error_code ec;
        bool ok = false;
        if (i < sources && !settingsFile.empty() && std::filesystem::exists(file, ec))
            ok = e->Background().LoadBackgroundFile(file.string());
        if (ok && logEach) core_.LogBoth("C115", "Background image loaded from \"%s\"", file.string().c_str());
        std::lock_guard<ChannelEngine> guard(*e);
        if (ok) {
            ++loaded;
            // Tracking starts over against the new background.
            if (e->Source().IsVideoViewOpen()) e->Tracking().ResetTracking();
        } else if (i < sources) {
            // No background to track against.
            e->Background().SetBackgroundReady(false);
            settings::SetSetting(settings::setting::kUseBackground, *e, 0);
        }
    }
    return loaded;
}

void FrameSettingsFiles::StoreBackgroundImages(const std::filesystem::path& settingsFile)
{
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        ChannelEngine* e = slot ? slot->Engine() : nullptr;
        if (!e) continue;
        if (!e->Background().IsBackgroundReady()) continue;
        std::string error;
        if (!e->Background().SaveBackgroundFile(BackgroundFileName(settingsFile, i).string(), &error))
            core_.LogBoth("C270", "Background of source %d could not be saved: %s", i + 1, error.c_str());
    }
}

bool FrameSettingsFiles::RescaleLoadedSettings(int storedWidth, int storedHeight)
{
    if (storedWidth <= 0 || storedHeight <= 0) return false;
    SourceChannels& ch = app_.channels;
    bool rescaled = false;
    // Live cameras take the stored frame size when the first enabled camera
    // (or, with none enabled, the frame) has another; a whole settings file
    // or overlay (the loading flag) brings it to file sources that have no
    // video open. Open video files keep theirs, and so does a camera that
    // cannot take the stored size: the settings are scaled to them.
    if (core_.SourceModes().VideoConfiguration() == kVideoConfigCameras) {
        int width = core_.Views().FrameWidth(), height = core_.Views().FrameHeight();
        for (int i = 0; i < FrameCore::kSourceCount; ++i) {
            ChannelEngine* e = ch.IsCameraEnabled(i) && ch.Slot(i) ? ch.Slot(i)->Engine() : nullptr;
            if (!e) continue;
            std::lock_guard<ChannelEngine> guard(*e);
            width = e->GetFrameWidth();
            height = e->GetFrameHeight();
            break;
        }
        if (width != storedWidth || height != storedHeight)
            core_.Views().ChangeFrameResolution(-1, storedWidth, storedHeight);
    }
    const bool takeStoredSize = core_.SourceModes().VideoConfiguration() == kVideoConfigFiles &&
                                app_.experiments.IsLoadingSettings() && ch.FindOpenFileSource() < 0;
    if (takeStoredSize) {
        if (storedWidth != core_.Views().FrameWidth() || storedHeight != core_.Views().FrameHeight())
            core_.Views().ChangeFrameResolution(-1, storedWidth, storedHeight);
        return false;
    }
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        SourceChannel* slot = ch.Slot(i);
        ChannelEngine* e = slot ? slot->Engine() : nullptr;
        if (!e) continue;
        int width = 0, height = 0;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            width = e->GetFrameWidth();
            height = e->GetFrameHeight();
        }
        if (width == storedWidth && height == storedHeight) continue;
        e->Arena().ScaleGeometry(width, height, storedWidth, storedHeight);
        rescaled = true;
    }
    if (rescaled && (core_.SourceModes().VideoConfiguration() == kVideoConfigCameras || ch.FindOpenFileSource() >= 0)) {
        core_.LogBoth(
            "C112",
            "Loaded settings were created for a different resolution. Arena, zones and calibration (if present) "
            "are properly resized");
        ports_.ShowMessage(
            "C112 Loaded settings were created for a different resolution. Arena, zones and calibration (if "
            "present) are properly resized.");
    }
    return rescaled;
}

bool FrameSettingsFiles::SettingsFileReadable(const std::filesystem::path& path, bool startup, bool load,
                                              std::vector<std::uint8_t>& bytes)
{
    HZN_ExperimentList& list = app_.experiments;
    const bool overlay = list.IsLoadingOverlay();
    const HZN_Experiment* experiment = list.CurrentExperiment();
    // An experiment's overlay from database 4.1.3 on is read as a binary
    // file, and what goes wrong with it is said of the overlay.
    const bool overlayFile = experiment && experiment->IsVersionAtLeast4_1_3() && (overlay || list.IsLoadingSettings());
    const char* missingBox = overlay ? "Cannot apply selected overlay, since some of its files are missing"
                                     : "Cannot apply Master overlay, since some of its files are missing";
    const char* damagedBox =
        overlay ? "Problem loading selected overlay. Some of its files may be damaged."
                : "Problem loading Master overlay of the experiment. Some of its files may be damaged.";
    auto refused = [&](const std::string& why) {
        app_.log.SetLocation("mainfrm", __LINE__, 0);
        app_.log.Write("Settings not loaded from \"%s\": %s", path.string().c_str(), why.c_str());
        return false;
    };
    if (path.empty()) {
        if (overlayFile)
            ports_.ShowMessage(missingBox);
        else
            core_.LogBoth("C965", "No settings file to load. Factory default settings have been applied.");
        return false;
    }
    std::string error;
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !ReadWholeFile(path, bytes, &error, kMaxSettingsFileBytes)) {
        refused(error);
        ports_.ShowMessage("Cannot read the settings file " + path.string() + ": " + error);
        return false;
    }
    if (bytes.empty() && !std::filesystem::exists(path, ec)) {
        // A file that has gone: an overlay is not applied; any other
        // settings give way to the factory defaults. A check only says so.
        if (overlayFile) {
            ports_.ShowMessage(missingBox);
        } else {
            const std::string text =
                startup ? formatC(
                              "Loading last saved settings file \"%s\" failed because the file is missing. Factory "
                              "default settings have been applied.",
                              path.string().c_str())
                        : formatC(
                              "Settings loading failed because file \"%s\" is missing.  Factory default settings "
                              "have been applied.",
                              path.string().c_str());
            const char* code = startup ? "C963" : "C964";
            if (load) core_.LogBoth(code, "%s", text.c_str());
            ports_.ShowMessage(overlay || !load ? "Cannot apply selected overlay, since its settings file \"" +
                                                      path.string() + "\" is missing"
                                                : std::string(code) + " " + text);
        }
        if (load && !overlay) {
            settingsPath_.clear();
            ApplyFactoryDefaults(true);
        }
        return false;
    }
    // A text file of a form or version this program does not read.
    if (!settings::LooksLikeBinarySettings(bytes)) {
        const int head = TextSettingsHead(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (head == 1 && overlayFile) {
            refused("neither a binary nor a text settings file");
            ports_.ShowMessage(damagedBox);
            return false;
        }
        if (head != 0) {
            ports_.ShowMessage(std::string(head == 1 ? "C904" : "C962") +
                               " Current Wendrik does not support this version of settings file. Try to read another "
                               "file.");
            if (startup)
                core_.LogBoth(
                    "C961",
                    "Loading startup settings from \"%s\" failed because this version of settings file is not "
                    "supported by Current version of Wendrik",
                    path.string().c_str());
            else
                core_.LogBoth(
                    "C962",
                    "Loading settings from \"%s\" failed because this version of settings file is not supported "
                    "by Current version of Wendrik",
                    path.string().c_str());
            return false;
        }
    }
    // The whole file is read before anything is taken from it.
    std::string damage;
    if (settings::LooksLikeBinarySettings(bytes)) {
        settings::BinaryLoadOptions check;
        check.checkOnly = true;
        const settings::BinaryLoadResult r = settings::LoadBinarySettings(bytes, core_.Settings(), nullptr, check);
        if (!r.ok) damage = r.message;
    } else {
        settings::TextLoadOptions check;
        check.checkOnly = true;
        const settings::TextLoadResult r = settings::LoadTextSettings(std::string(bytes.begin(), bytes.end()),
                                                                      core_.Settings(), check);
        if (!r.ok) damage = r.message;
    }
    if (!damage.empty()) {
        refused(damage);
        ports_.ShowMessage(overlayFile ? damagedBox : damage);
        return false;
    }
    return true;
}

bool FrameSettingsFiles::CheckSettingsFile(const std::filesystem::path& path, SettingsCheck check)
{
    std::vector<std::uint8_t> bytes;
    if (!SettingsFileReadable(path, false, false, bytes)) return false;
    settings::SettingsFileFit fit;
    if (check == SettingsCheck::kCompatibility)
        fit = CheckSettingsFileFits(path);
    else if (core_.SourceModes().VideoConfiguration() == kVideoConfigCameras)
        fit = settings::CheckSettingsFitCameras(bytes, core_.Settings(), app_.experiments.IsLoadingOverlay());
    if (!fit.fits) {
        app_.log.SetLocation("mainfrm", __LINE__, 0);
        app_.log.Write("Settings of \"%s\" do not fit: %s", path.string().c_str(), fit.message.c_str());
        ports_.ShowMessage(fit.message);
    }
    return fit.fits;
}

bool FrameSettingsFiles::LoadSettingsAndRefresh(const std::filesystem::path& path, bool startup)
{
    HZN_ExperimentList& list = app_.experiments;
    std::vector<std::uint8_t> head;
    if (!SettingsFileReadable(path, startup, true, head)) return false;
    // The file must fit what it is loaded into, before anything changes:
    // an experiment's recorded sessions keep their tracking settings, frame
    // size and rate; live cameras take their own frame size or a scaled one.
    if (const settings::SettingsFileFit fit = CheckSettingsFileFits(path); !fit.fits) {
        app_.log.SetLocation("mainfrm", __LINE__, 0);
        app_.log.Write("Settings not loaded from \"%s\": %s", path.string().c_str(), fit.message.c_str());
        ports_.ShowMessage(fit.message);
        return false;
    }
    // What the set-up is now, to come back to when applying fails half-way.
    // Both encodings: the text one keeps some values more finely, the binary
    // one holds a few the text one lacks.
    const std::vector<std::uint8_t> before = settings::BuildBinarySettings(core_.Settings());
    const std::string beforeText = settings::BuildTextSettings(core_.Settings());
    const TrackingType modeBefore = app_.control.GetTrackingMode();
    // Files playing pause, their clock with them, while their settings change.
    if (core_.Playback().State() == PlaybackClock::kPlaying) core_.Playback().OnFilePause();
    CaptureHeld held(core_);
    LoadOutcome r;
    const bool threeDWritten = core_.Begin3DSettingsRead();
    try {
        if (settings::LooksLikeBinarySettings(head)) {
            settings::BinaryLoadOptions options;
            options.reviewMode = list.IsReviewMode() && core_.SourceModes().VideoConfiguration() == kVideoConfigFiles;
            // The record index then describes the file loaded (single changes
            // are rewritten in place only into that file).
            const settings::BinaryLoadResult b = settings::LoadBinarySettingsFile(path, core_.Settings(),
                                                                                  &app_.settingsIndex, options);
            r = {b.ok, b.message, b.notes, b.trackingType, b.sourcesRead, b.storedWidth, b.storedHeight};
        } else {
            const settings::TextLoadResult t = settings::LoadTextSettingsFile(path, core_.Settings());
            r = {t.ok, t.message, t.notes, t.trackingType, t.sourcesRead, t.storedWidth, t.storedHeight};
        }
        if (r.ok) app_.control.SetTrackingMode(r.trackingType);
        core_.End3DSettingsRead(threeDWritten, r.ok);
    } catch (const std::exception& failure) {
        core_.End3DSettingsRead(threeDWritten, false);
        // Nothing of the file stays: the sources take back what they had.
        try {
            settings::LoadBinarySettings(before, core_.Settings());
            settings::LoadTextSettings(beforeText, core_.Settings());
        } catch (const std::exception&) {
            // The set-up as the failed load left it; said below all the same.
        }
        app_.control.SetTrackingMode(modeBefore);
        app_.log.SetLocation("mainfrm", __LINE__, 0);
        app_.log.Write("Settings not loaded from \"%s\": %s", path.string().c_str(), failure.what());
        ports_.ShowMessage("Cannot load settings from " + path.string() + ": " + failure.what() +
                           ". The settings stay as they were.");
        return false;
    }
    if (!r.ok) {
        // A refused file (damaged, of another version, with values no version
        // wrote) is also logged with its reason; the settings stay as they were.
        core_.LogBoth("C260", "Settings not loaded from \"%s\": %s", path.string().c_str(),
                      r.message.empty() ? "refused" : r.message.c_str());
        ports_.ShowMessage(r.message.empty() ? "Cannot load settings from " + path.string() : r.message);
        return false;
    }
    app_.channels.UpdateSentCoordinateCount();
    for (const std::string& note : r.notes) core_.LogBoth("C229", "%s", note.c_str());
    RescaleLoadedSettings(r.storedWidth, r.storedHeight);
    // Output lines need the box that drives them.
    if (!core_.Settings().IsTriggerBoxOpen()) {
        bool lines = false;
        for (int i = 0; i < FrameCore::kSourceCount && !lines; ++i)
            if (ChannelEngine* e = core_.Settings().Engine(i)) {
                std::lock_guard<ChannelEngine> guard(*e);
                for (int k = 0; k < e->Events().GetEventCount() && !lines; ++k)
                    lines = e->Events().GetEvent(k) && e->Events().GetEvent(k)->outputLine >= 0;
            }
        if (lines)
            core_.LogBoth("C178",
                          "Output lines for the loaded tracking events ignored since no digital output device found");
    }
    settingsPath_ = path;
    if (startup)
        core_.LogBoth("C113", "Startup settings loaded from \"%s\"", path.string().c_str());
    else
        core_.LogBoth("C114", "Settings loaded from \"%s\"", path.string().c_str());
    if (const HZN_Experiment* e = list.CurrentExperiment(); e && list.GetCurrentOverlay() >= 0) {
        const int overlay = list.GetCurrentOverlay();
        if (e->overlays.empty())
            ports_.SetStatusText(kStatusPaneMessage, "No overlays in the currently selected experiment");
        else if (overlay < static_cast<int>(e->overlays.size()))
            ports_.SetStatusText(kStatusPaneMessage,
                                 "Current Overlay: " + e->overlays[static_cast<std::size_t>(overlay)]->GetName());
    }
    LoadBackgroundImages(path, r.sources, !settings::LooksLikeBinarySettings(head));
    ports_.RefreshVideoViews();
    ports_.RefreshTrackerWindows();
    RefreshSettingsWindows();
    return true;
}

bool FrameSettingsFiles::LoadOverlayTrackingSettings(const std::filesystem::path& path)
{
    // The same checks of its head and version as any binary settings file,
    // and the whole file checked before a record is applied.
    settings::BinaryLoadOptions options;
    options.trackingAndDesignOnly = true;
    CaptureHeld held(core_);
    const settings::BinaryLoadResult r = settings::LoadBinarySettingsFile(path, core_.Settings(), nullptr, options);
    if (!r.ok) {
        app_.log.SetLocation("mainfrm", __LINE__, 0);
        app_.log.Write("Overlay settings not loaded from \"%s\": %s", path.string().c_str(), r.message.c_str());
        ports_.ShowMessage("Problem loading selected overlay. Some of its files may be damaged.");
        return false;
    }
    app_.control.SetTrackingMode(r.trackingType);
    app_.channels.UpdateSentCoordinateCount();
    settingsPath_ = path;
    ports_.RefreshVideoViews();
    ports_.RefreshTrackerWindows();
    return true;
}

}  // namespace brennot::frame
