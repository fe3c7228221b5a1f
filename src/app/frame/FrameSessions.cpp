/*
 * Puts a chosen session back into the video sources and leaves it paused at frame 0. LoadSession
 * validates the index, closes what is in the way and branches on the session mode; both branches
 * open their videos through LoadSessionVideos, which hands over to OpenSessionVideo and, in
 * photometry mode, to LoadPhotometryVideo. LoadSessionVideos takes the session from the list's
 * current one, not from a parameter, so that one has to be set before LoadSession runs. The
 * input-event reader is the state kept between calls: loading a session fills it, and
 * ReadInputEventStates answers from it frame by frame.
 */
#include "app/frame/FrameSessions.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/StoreNames.h"
#include "platform/CLocale.h"
#include "settings/SettingRecord.h"

namespace brennot::frame {

using platform::formatC;

namespace {

constexpr const char* kProgram = "Brennot";

/// A flag of the experiment list raised for a scope.
struct RaisedFlag {
    // The old value is read in the initialiser list, ahead of the setter call in the body. The
    // destructor puts that value back instead of false, so a flag that was already up stays up
    // when an inner scope ends.
    RaisedFlag(HZN_ExperimentList& l, bool (HZN_ExperimentList::*get)() const, void (HZN_ExperimentList::*set)(bool))
        : list(l), setter(set), before((l.*get)())
    {
        (list.*setter)(true);
    }
    ~RaisedFlag() { (list.*setter)(before); }
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;
    HZN_ExperimentList& list;
    void (HZN_ExperimentList::*setter)(bool);
    const bool before;
};

}  // namespace

// Works on plain facts and touches no engine, so the caller can gather them under each engine's
// lock and compare afterwards. An empty `others` leaves just the frame-size test at the end.
std::optional<VideoRefusal> CompareOpenedVideo(const OpenedVideo& video, const std::vector<OpenedVideo>& others,
                                               bool review, int frameWidth, int frameHeight)
{
    // This loop finishes before any rate or size is compared, so a mix of recorded and plain files
    // in a late source outranks a rate difference in an early one.
    for (const OpenedVideo& o : others) {
        if (o.recordedData == video.recordedData) continue;
        // The file without recorded data is the one named in the message, whichever of the two was
        // opened last.
        const OpenedVideo& plain = video.recordedData ? o : video;
        if (review)
            return VideoRefusal{formatC("C815 Cannot load video file for %s. File \"%s\" seems to be corrupted.",
                                        plain.sourceName.c_str(), plain.file.c_str())};
        return VideoRefusal{
            formatC("C815 Cannot open %s-generated video file together with non-%s video.", kProgram, kProgram)};
    }
    for (const OpenedVideo& o : others) {
        // Rates are compared in thousandths: 29.97 and 29.9702 both round to 29970 and match,
        // while 29.97 and 30 give 29970 and 30000 and are refused. A rate below 1 on either side
        // skips the test.
        if (video.rate >= 1 && o.rate >= 1 && std::lround(video.rate * 1000) != std::lround(o.rate * 1000))
            return VideoRefusal{
                "C956 Video files opened have different frame rate. Record, Play, Pause and Stop will be disabled."};
        if (video.width != o.width || video.height != o.height)
            return VideoRefusal{
                "C974 Video files opened have different frame resolution. Record, Play, Pause and "
                "Stop will be disabled."};
    }
    // The false marks this refusal as not logged; the box is still shown and the video still
    // closed.
    if (video.width != frameWidth || video.height != frameHeight) return VideoRefusal{kSessionResolutionText, false};
    return std::nullopt;
}

// Sources 0 to 3 carry their type name in photometry mode; otherwise the zero-based index is shown
// one-based, so source 0 reads "Source 1".
std::string FrameSessions::SourceName(int source) const
{
    if (core_.photometryMode && source >= 0 && source <= 3) return SourceTypeName(source);
    return formatC("Source %d", source + 1);
}

// Gives an empty string when no experiment is current; the loaders below look up their files
// relative to this folder.
std::string FrameSessions::Folder() const
{
    const HZN_ExperimentList& list = app_.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    return e ? ExperimentPaths(list.Root(), e->name).folder.string() : std::string();
}

void FrameSessions::SetReviewFlags(bool on)
{
    for (int i = 0; i < FrameCore::kSourceCount; ++i)
        if (SourceChannel* slot = app_.channels.Slot(i); slot && slot->Engine())
            slot->Engine()->Source().SetViewSessionsAsRecorded(on);
}

void FrameSessions::PauseAtStart()
{
    // The session stands at its first frame, paused.
    FramePlayback& playback = core_.Playback();
    if (playback.IsPlaying()) playback.OnFilePause();
    playback.SeekPlaybackFrame(0);
    if (ports_.IsPaneOpen(kPaneVideoEdit)) ports_.RefreshPane(kPaneVideoEdit);
}

// An index out of range, no current experiment or a video configuration other than files returns
// without changing anything. The private loaders rely on these checks and dereference the
// experiment and session directly.
void FrameSessions::LoadSession(int session)
{
    HZN_ExperimentList& list = app_.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size())) return;
    if (core_.SourceModes().VideoConfiguration() != kVideoConfigFiles) return;
    const HZN_Trial& s = *e->sessions[static_cast<std::size_t>(session)];
    const int count = app_.channels.SourceCount();
    // Viewing as recorded, and photometry in either mode, start from closed sources. Analysis
    // without photometry closes just the sources this session names, so videos on other sources
    // stay open and take part in the compatibility check.
    if (core_.photometryMode || list.IsViewSessionsMode()) {
        for (int i = 0; i < FrameCore::kSourceCount; ++i) core_.Playback().CloseVideoFileOfSource(i);
        CloseInputEventFile();
    } else if (list.IsAnalyzeSessionDataMode()) {
        if (s.sourceIndex < count) core_.Playback().CloseVideoFileOfSource(s.sourceIndex);
        for (std::int32_t p : s.photometrySources)
            if (p >= 0 && p < count) core_.Playback().CloseVideoFileOfSource(p);
    }
    // The engines show what was recorded in the two review modes (an
    // experiment chosen at start-up enters its mode without telling them).
    if (list.IsReviewMode()) SetReviewFlags(true);
    // With neither mode set nothing is loaded, and only the single-track pane is refreshed.
    if (list.IsViewSessionsMode())
        LoadSessionAsRecorded(session);
    else if (list.IsAnalyzeSessionDataMode())
        LoadSessionForAnalysis(session);
    if (ports_.IsPaneOpen(kPaneSingleTrack)) ports_.RefreshPane(kPaneSingleTrack);
}

// Playback is stopped before the videos are replaced, and the graphs are prepared after the opens
// because they depend on which files are really open.
void FrameSessions::LoadSessionAsRecorded(int session)
{
    HZN_ExperimentList& list = app_.experiments;
    core_.Playback().OnFileStop();
    {
        // The inner braces end the flag's life right after the videos are opened, so the input
        // events and graphs below are handled with the flag back at its earlier value.
        const RaisedFlag loading(list, &HZN_ExperimentList::IsLoadingSettings, &HZN_ExperimentList::SetLoadingSettings);
        LoadSessionVideos();
    }
    LoadSessionInputEvents(session, false);
    core_.Recording().LockSettingsWindows();
    // The graphs of each photometry source that took its video.
    const HZN_Experiment* e = list.CurrentExperiment();
    for (std::int32_t src : e->sessions[static_cast<std::size_t>(session)]->photometrySources) {
        SourceChannel* slot = src >= 0 && src < app_.channels.SourceCount() ? app_.channels.Slot(src) : nullptr;
        if (slot && slot->Engine() && slot->Engine()->Files().IsFileOpen()) ports_.PreparePhotometryGraphs(src, true);
    }
    PauseAtStart();
}

// Scene, calibration, background and events are set up first and the videos opened after them. The
// photometry graphs are prepared last, because LoadSessionVideos may reset them.
void FrameSessions::LoadSessionForAnalysis(int session)
{
    HZN_ExperimentList& list = app_.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    const HZN_Trial& s = *e->sessions[static_cast<std::size_t>(session)];
    list.LoadSessionSceneAndCalibration(session);
    LoadSessionBackground(session);
    LoadSessionInputEvents(session, true);
    if (core_.photometryMode) {
        const int count = app_.channels.SourceCount();
        // The 465 nm events from 4.1.4, the 410 and 560 nm ones from 4.1.5;
        // a wavelength without its events has its graphs reset (sources 1, 3, 2).
        const bool have[] = {e->IsVersionAtLeast4_1_4(), e->IsVersionAtLeast4_1_5(), e->IsVersionAtLeast4_1_5()};
        // Indexed by wavelength position, not by source: with a 4.1.4 database position 0 can load
        // its events, while positions 1 and 2 fail the version test and reset graphs 3 and 2.
        const int graphs[] = {1, 3, 2};
        for (int w = 0; w < kWavelengthCount; ++w) {
            const int src = s.photometrySources[static_cast<std::size_t>(w)];
            if (have[w] && src >= 1 && src < count && app_.channels.IsPhotometrySourceAt(src))
                core_.SettingsFiles().LoadPhotometrySessionEvents(session, src);
            else
                ports_.ResetPhotometryGraphs(graphs[w]);
        }
    }
    // The bound protects the two pane tables, which are indexed by the source. The update object
    // lives across both refreshes, so the list counts as refreshing its property views for as long
    // as the panes are being refilled.
    if (e->IsVersionAtLeast4_1_2() && s.sourceIndex < FrameCore::kSourceCount) {
        const HZN_ExperimentList::PropertiesUpdate updating(list);
        ports_.RefreshPane(kSourcePanes[s.sourceIndex]);
        ports_.RefreshPane(kScenePanes[s.sourceIndex]);
    }
    LoadSessionVideos();
    if (core_.photometryMode)
        for (int src = 1; src <= 3; ++src) ports_.PreparePhotometryGraphs(src, false);
    PauseAtStart();
}

// Applies to body tracking alone; in another mode, or without an engine on the session's source,
// the background and its setting stay as they are.
void FrameSessions::LoadSessionBackground(int session)
{
    HZN_ExperimentList& list = app_.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e || app_.control.GetTrackingMode() != TrackingType::kBody) return;
    const HZN_Trial& s = *e->sessions[static_cast<std::size_t>(session)];
    SourceChannel* slot = s.sourceIndex < app_.channels.SourceCount() ? app_.channels.Slot(s.sourceIndex) : nullptr;
    ChannelEngine* engine = slot ? slot->Engine() : nullptr;
    if (!engine || s.sceneFile.size() < 4) return;
    // The background beside the session's scene in the overlay in use.
    const std::filesystem::path folder = list.SessionFileFolder();
    if (folder.empty()) return;
    // Four characters are cut and the dot is kept: "abc.wxyz" becomes "abc." plus "bnbg". The size
    // test above keeps the subtraction from wrapping on a shorter name.
    const std::string name = s.sceneFile.substr(0, s.sceneFile.size() - 4) + "bnbg";
    const std::optional<std::filesystem::path> path = FindStoreFile(folder, name, kNameChars);
    // One lock covers the readiness test, the load and the setting, so the engine's state cannot
    // change between them for others who take the lock.
    std::lock_guard<ChannelEngine> guard(*engine);
    if (!engine->Background().Ready()) return;
    const bool read = path && engine->Background().LoadExperimentBackgroundFile(path->string());
    // A missing or unreadable file turns background use off, so the session is not tracked against
    // a background left from earlier.
    if (!read) settings::SetSetting(settings::setting::kUseBackground, *engine, 0);
}

// The result of the behaviour video is not tested, so in photometry mode the photometry videos are
// tried even when that one failed.
void FrameSessions::LoadSessionVideos()
{
    HZN_ExperimentList& list = app_.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    const int session = list.GetCurrentSession();
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size())) return;
    const HZN_Trial& s = *e->sessions[static_cast<std::size_t>(session)];
    if (list.IsViewSessionsMode())
        OpenSessionVideo(s, session, 0, false);
    else
        OpenSessionVideo(s, session, s.sourceIndex, true);
    // The open is done when the frame's file open returns: nothing to wait for.
    if (!core_.photometryMode) return;
    const std::vector<int> sources = LoadSessionPhotometryVideos(s, session);
    // Graphs are reset for all sources or for none: {1, 3, 2} resets three, while {1, -1, 2}
    // returns here and resets nothing.
    for (int src : sources)
        if (src <= 0) return;
    for (int src : sources) ports_.ResetPhotometryGraphs(src);
}

// The name, the file and, for analysis, the source are checked before anything is opened, so these
// refusals leave the target's present video alone.
bool FrameSessions::OpenSessionVideo(const HZN_Trial& s, int session, int target, bool analysis)
{
    if (s.videoFile.empty()) {
        ports_.ShowMessage(kNoSessionVideoText);
        return false;
    }
    const std::optional<std::filesystem::path> path = FindStoreFile(Folder(), s.videoFile, kNameChars);
    if (!path) {
        ports_.ShowMessage(formatC("File %s not found.", (std::filesystem::path(Folder()) / s.videoFile).c_str()));
        return false;
    }
    if (analysis && (s.sourceIndex >= app_.channels.SourceCount() || !app_.channels.IsFileEnabled(s.sourceIndex))) {
        ports_.ShowMessage(formatC("Video source %d is not active. Please activate it first.", s.sourceIndex + 1));
        return false;
    }
    if (!core_.Playback().OpenFileOnSource(target, path->string())) return false;
    // Only analysis compares the video with the others; a refused one has already been closed by
    // the check. The session index is stored after this point, so a refused file never receives
    // it.
    if (analysis && !CheckOpenedVideoCompatibility(target)) return false;
    if (SourceChannel* slot = app_.channels.Slot(target); slot && slot->Engine())
        slot->Engine()->Files().SetFileTrialIndex(session);
    return true;
}

// The result has one entry per wavelength, in wavelength order. A source of 0 or less is passed
// through unopened, which the caller reads as a failure.
std::vector<int> FrameSessions::LoadSessionPhotometryVideos(const HZN_Trial& s, int session)
{
    std::vector<int> sources;
    for (int w = 0; w < kWavelengthCount; ++w) {
        const int src = s.photometrySources[static_cast<std::size_t>(w)];
        sources.push_back(src > 0 ? LoadPhotometryVideo(w, src, s, session) : src);
    }
    return sources;
}

// Of the two names per wavelength, the first is the video and the second its data file. Without a
// usable video the result is -1; the data file is optional.
int FrameSessions::LoadPhotometryVideo(int wavelength, int source, const HZN_Trial& s, int session)
{
    const auto& names = s.photometryFiles[static_cast<std::size_t>(wavelength)];
    if (names[0].empty()) {
        static constexpr const char* kBySource[] = {"", "465nm", "560nm", "410nm"};
        // The label follows the source when it is 1 to 3, so source 2 reads "560nm" whatever the
        // wavelength position; otherwise the wavelength's own name gets "nm" appended.
        ports_.ShowMessage(std::string(source >= 1 && source <= 3 ? kBySource[source] : WavelengthName(wavelength)) +
                           (source >= 1 && source <= 3 ? "" : "nm") +
                           " photometry video: file name has not been found in the database or the video file has "
                           "not been recorded for selected session.");
        return -1;
    }
    const std::optional<std::filesystem::path> path = FindStoreFile(Folder(), names[0], kNameChars);
    if (!path) {
        ports_.ShowMessage(
            formatC("Photometry file %s not found.", (std::filesystem::path(Folder()) / names[0]).c_str()));
        return -1;
    }
    if (source >= app_.channels.SourceCount() || !app_.channels.IsFileEnabled(source)) {
        ports_.ShowMessage(formatC("Video source %d is not active. Please activate it first.", source + 1));
        return -1;
    }
    if (!core_.Playback().OpenFileOnSource(source, path->string()) || !CheckOpenedVideoCompatibility(source)) return -1;
    // No null test is needed: the compatibility check returns true only after finding a slot and
    // an engine on this source.
    ChannelEngine* engine = app_.channels.Slot(source)->Engine();
    engine->Files().SetFileTrialIndex(session);
    // A data file that is not found is passed over silently and one that fails to open is logged.
    // Either way the video stays open and the source counts as loaded.
    if (const std::optional<std::filesystem::path> data = FindStoreFile(Folder(), names[1], kNameChars)) {
        std::string error;
        if (!engine->Photometry().OpenRecordedPhotometryData(*data, &error))
            core_.LogBoth("C109", "Photometry data %s not opened: %s", data->string().c_str(), error.c_str());
    }
    return source;
}

// Also false, without a message or a close, when the source has no open file to describe.
bool FrameSessions::CheckOpenedVideoCompatibility(int source)
{
    // Copies the facts under the engine's lock, which is released on return, so no two engines are
    // locked at once here. False leaves a source out: no engine, not a file input, no open file or
    // an empty file name.
    const auto facts = [&](int i, OpenedVideo& v) {
        SourceChannel* slot = app_.channels.Slot(i);
        ChannelEngine* e = slot ? slot->Engine() : nullptr;
        if (!e || slot->GetInputKind() != kInputFile || !e->Files().IsFileOpen()) return false;
        std::lock_guard<ChannelEngine> guard(*e);
        v.sourceName = SourceName(i);
        v.file = e->Files().GetVideoFileName();
        v.recordedData = e->Files().HasRecordedFileData();
        v.rate = e->Files().GetFileFrameRate();
        v.width = e->GetFrameWidth();
        v.height = e->GetFrameHeight();
        return !v.file.empty();
    };
    OpenedVideo video;
    if (!facts(source, video)) return false;
    std::vector<OpenedVideo> others;
    // Ascending order decides which difference is reported when several sources disagree.
    for (int i = 0; i < app_.channels.SourceCount(); ++i) {
        OpenedVideo o;
        if (i != source && app_.channels.IsFileEnabled(i) && facts(i, o)) others.push_back(o);
    }
    const std::optional<VideoRefusal> refusal = CompareOpenedVideo(
        video, others, app_.experiments.IsReviewMode(), core_.Views().FrameWidth(), core_.Views().FrameHeight());
    if (!refusal) return true;
    ports_.ShowCaptionedMessage(refusal->box, kProgram);
    core_.Playback().CloseVideoFileOfSource(source);
    // The name can still be logged after the close because `video` holds its own copy.
    if (refusal->logged)
        core_.LogBoth("C109", "Video file %s closed for %s", video.file.c_str(), video.sourceName.c_str());
    return false;
}

bool FrameSessions::LoadSessionInputEvents(int session, bool createEvents)
{
    const HZN_Experiment* e = app_.experiments.CurrentExperiment();
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size())) return false;
    const HZN_Trial& s = *e->sessions[static_cast<std::size_t>(session)];
    const std::string& name = s.displayFile;  // the input-event file
    if (name.empty()) return false;
    CloseInputEventFile();
    const std::optional<std::filesystem::path> path = FindStoreFile(Folder(), name, kNameChars);
    if (!path) return false;
    // The file is opened into a local reader and moved into the member only on success. The
    // previous file was closed above, so after a failure no file is held, while the program's
    // event list is untouched.
    DataFileReader reader;
    std::string error;
    if (!reader.OpenInputEvents(*path, &error)) {
        // A damaged file leaves the input events as they were.
        ports_.ShowMessage("Cannot read the input events of the session: " + error);
        core_.LogBoth("C109", "Input-event file %s not opened: %s", path->string().c_str(), error.c_str());
        return false;
    }
    inputEvents_ = std::move(reader);
    if (!createEvents) return true;
    ProgramEvents& events = app_.engine.events;
    {
        // Held from the clear to the last added event, so ReadInputEventStates, which takes the
        // same lock, cannot count a half-filled list.
        std::lock_guard<platform::RecursiveLock> guard(events.Lock());
        events.inputEvents.clear();
        const bool box = app_.triggerBox.IsOpen();
        for (const InputEventInfo& info : inputEvents_.InputEvents()) {
            HZN_InputEvent* ev = events.AddInputEvent();
            ev->inputLine = info.inputLine;
            ev->shortName = formatC("IE%d", info.inputLine + 1);
            ev->name = info.name;
            ev->color = info.rgb[0] + info.rgb[1] * 256 + info.rgb[2] * 65536;
            // The output line of an event needs the trigger box.
            if (!box) ev->reserved = -1;
        }
    }
    ports_.RefreshPane(kPaneInputEvents);
    return true;
}

void FrameSessions::CloseInputEventFile() { inputEvents_ = DataFileReader(); }

std::vector<std::uint8_t> FrameSessions::ReadInputEventStates(int frame)
{
    if (frame < 0) return {};
    // The file's own record size, whatever the program's list holds now.
    const std::optional<DataFileRecord> record = inputEvents_.Record(static_cast<std::uint32_t>(frame));
    if (!record) return {};
    ProgramEvents& events = app_.engine.events;
    std::lock_guard<platform::RecursiveLock> guard(events.Lock());
    const std::size_t count = static_cast<std::size_t>(events.InputEventCount());
    if (count == 0) return {};
    std::vector<std::uint8_t> states(count, 0);
    // The shorter side limits the copy: five listed events against three recorded states give
    // those three followed by two zeros, and two listed events against four states take the first
    // two.
    std::copy_n(record->states.begin(), std::min(count, record->states.size()), states.begin());
    return states;
}

void FrameSessions::ResetSessionOutputState() { CloseInputEventFile(); }

}  // namespace brennot::frame
