/*
 * Chooses the file names of the next recording and hands them to the recorders through port_.
 * Under remote control the files get numbered names in the data folder; otherwise they become
 * sessions in the experiment folder. The naming methods first settle a name, asking the user where
 * needed, and then set it in the recorder. A session number taken this way counts as given until
 * AddSessionsForRecording keeps it or GiveUpPreparedSession returns it. ApplyServerFileName sets
 * final names received from the recording server.
 */
#include "recording/control/RecordingNaming.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/recorder/RecordingFiles.h"
#include "recording/control/RecordingController.h"

namespace brennot::recording {

namespace {

constexpr int kConfigCameras = 1;
constexpr int kConfigFiles = 2;

// Text beyond 511 characters is cut. The arguments go on to a C variadic function, so a
// std::string must be passed as c_str().
std::string Printf(const char* format, auto... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

constexpr const char* kNumberExhausted =
    "Can not start recording. File number cannot exceed 999. Delete or rename video (*.AVI and *.DVT) files in the "
    "recording folder and try again.";

/// Two file names that name one file where names are not case-sensitive.
bool SameFileName(const std::string& a, const std::string& b)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for non-ASCII letters.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool EndsWithAvi(const std::string& s)
{
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".AVI";
}

}  // namespace

// Logs at each call and keeps no note of it, unlike the method of the same name in RecordingLines,
// which stays silent once the start was told.
void NamingPort::LogStartedByRecordingSystem(int source)
{
    Log("C137", Printf(kStartedByRecordingSystem, RecordingName(source).c_str()));
}

std::string DatePrefix(const LocalTime& t) { return Printf("%04d%02d%02d", t.year, t.month, t.day); }

std::string StripExtension(const std::string& name)
{
    // Only the last extension goes: "a.b.avi" gives "a.b", and a name without a dot comes back
    // whole.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The dot stays because just three characters are replaced: "Session6_Beh.AVI" with "DVT" gives
// "Session6_Beh.DVT". A name shorter than three characters gives the extension alone.
std::string ReplaceLast3(const std::string& name, const char* ext)
{
    return (name.size() >= 3 ? name.substr(0, name.size() - 3) : std::string()) + ext;
}

// Gives the common stem for files that belong to the whole recording. With several cameras the
// camera suffix is cut too: "/data/rat001_2.AVI" gives "/data/rat001". An underscore left of the
// last slash belongs to a folder name and must not be cut at.
std::string ExtraFileBase(const std::string& videoPath, bool severalCameras)
{
    std::string stem = EndsWithAvi(videoPath) ? videoPath.substr(0, videoPath.size() - 4) : videoPath;
    if (!severalCameras) return stem;
    const std::size_t slash = stem.find_last_of('/');
    const std::size_t underscore = stem.rfind('_');
    if (underscore == std::string::npos || (slash != std::string::npos && underscore < slash)) return stem;
    return stem.substr(0, underscore);
}

NamingStep ChooseNamingStep(bool remote, int config, int sourcesInUse, int source, bool photometryLayout,
                            bool singlePhotometryFile)
{
    // An unknown configuration or no source in use yields kNone, which PrepareRecordingFiles
    // answers with false before it touches the list of sources.
    if ((config != kConfigCameras && config != kConfigFiles) || sourcesInUse <= 0) return NamingStep::kNone;
    if (remote) {
        if (config == kConfigCameras)
            return sourcesInUse == 1 ? NamingStep::kCameraRecording : NamingStep::kCameraRecordings;
        return sourcesInUse == 1 ? NamingStep::kFileRecording : NamingStep::kFileRecordings;
    }
    // With one source in use the requested source plays no part: the session is named for the one
    // in use.
    if (sourcesInUse == 1) {
        if (config == kConfigFiles && singlePhotometryFile) return NamingStep::kOnlyPhotometryRefused;
        return NamingStep::kSession;
    }
    // Only cameras can start a session singly. For file sources a given source does not narrow the
    // step: configuration 2 with three files and source 1 still names the session of all sources.
    if (config == kConfigCameras && source >= 0) return NamingStep::kSessionForSource;
    return photometryLayout ? NamingStep::kPhotometrySession : NamingStep::kSessionAllSources;
}

std::vector<int> RecordingNamer::Enabled() const
{
    std::vector<int> out;
    for (int i = 0; i < port_.SourceCount(); ++i)
        if (port_.IsEnabled(i)) out.push_back(i);
    return out;
}

bool RecordingNamer::PrepareRecordingOutput(int source)
{
    const std::vector<int> used = Enabled();
    if (used.empty()) return false;
    const bool single = used.size() == 1;
    switch (port_.VideoConfiguration()) {
    case kConfigCameras:
        return single ? NameCameraRecording(used.front(), false)
                      : NameCameraRecordings(false, port_.ThreeDDataFileWanted());
    // A source asked for by the caller takes precedence over the first enabled one; -1 means no
    // particular source.
    case kConfigFiles: return single ? NameFileRecording(source >= 0 ? source : used.front()) : NameFileRecordings();
    default: return false;
    }
}

bool RecordingNamer::PrepareRecordingFiles(int source)
{
    if (remoteControl) return PrepareRecordingOutput(source);
    const std::vector<int> used = Enabled();
    const int config = port_.VideoConfiguration();
    const bool single = used.size() == 1;
    const NamingStep step = ChooseNamingStep(remoteControl, config, static_cast<int>(used.size()), source,
                                             port_.IsPhotometryLayout(),
                                             single && port_.IsPhotometrySource(used.empty() ? 0 : used.front()));
    switch (step) {
    case NamingStep::kNone: return false;
    case NamingStep::kCameraRecording: return NameCameraRecording(used.front(), false);
    case NamingStep::kCameraRecordings: return NameCameraRecordings(false, port_.ThreeDDataFileWanted());
    case NamingStep::kFileRecording: return NameFileRecording(source >= 0 ? source : used.front());
    case NamingStep::kFileRecordings: return NameFileRecordings();
    case NamingStep::kSession: return NameSession(used.front());
    case NamingStep::kSessionForSource: return NameSessionForSource(source);
    case NamingStep::kSessionAllSources: return NameSessionAllSources();
    case NamingStep::kPhotometrySession: return NamePhotometrySession();
    case NamingStep::kOnlyPhotometryRefused:
        port_.ShowBox(
            "Cannnot record session with only photometry video present. Please load behavioral video as well.");
        return false;
    }
    return false;
}

// Clearing the count makes the number final: a later GiveUpPreparedSession still drops prepared
// sessions but no longer steps the index back.
void RecordingNamer::AddSessionsForRecording(int source)
{
    port_.AddSessions(source);
    // The number now belongs to a session of the experiment.
    sessionsGiven_ = 0;
}

// One step back is enough for any number of sources, since a naming run advances the index once
// for all of them. If naming moved it from 4 to 5, giving up restores 4; a second call finds the
// count at 0 and leaves the index alone.
void RecordingNamer::GiveUpPreparedSession(int source)
{
    port_.DropSessions(source);
    if (sessionsGiven_ <= 0) return;
    port_.SetLastSessionIndex(port_.LastSessionIndex() - 1);
    sessionsGiven_ = 0;
}

// ---- Numbered recordings of cameras ------------------------------------------------------------

bool RecordingNamer::AskNames(int source, RecordingFileNames& names)
{
    // The dialog asks for one name and the partner file follows by its extension. AVI takes
    // precedence when a source records both; a source that records neither keeps the proposed
    // names without a dialog. False means that the user cancelled.
    if (port_.RecordsAvi(source)) {
        const std::optional<std::string> chosen = port_.AskFileName(names.folder, names.video, true);
        if (!chosen) return false;
        names.video = *chosen;
        names.dvt = ReplaceLast3(*chosen, "DVT");
    } else if (port_.RecordsDvt(source)) {
        const std::optional<std::string> chosen = port_.AskFileName(names.folder, names.dvt, false);
        if (!chosen) return false;
        names.dvt = *chosen;
        names.video = ReplaceLast3(*chosen, "AVI");
    }
    return true;
}

// Works in two passes: names are settled for the cameras first, then set in the recorders. A
// camera that gets no name is skipped while the others go on, but the result is then false. With
// `several`, source 1 and number 3 give the date followed by "003_2"; otherwise the suffix is left
// out.
bool RecordingNamer::NameCameras(const std::vector<int>& cameras, bool several, bool udpHeader, bool threeD,
                                 bool allStep)
{
    const LocalTime now = port_.Now();
    const std::string date = DatePrefix(now);
    const std::filesystem::path folder = port_.DataFolder();
    const bool armed = port_.IsArmed();
    bool allNamed = true;
    std::string firstVideoPath;
    std::vector<std::pair<int, RecordingFileNames>> named;
    for (int source : cameras) {
        const int c = source + 1;
        RecordingFileNames names;
        names.folder = folder;
        bool found = false;
        // Each camera looks for its own lowest number from 1 to 999. A number counts as taken when
        // either the AVI or the DVT exists, so neither kind of file can meet an older one.
        for (int n = 1; n <= 999 && !found; ++n) {
            const std::string base = several ? Printf("%s%03d_%d", date.c_str(), n, c)
                                             : Printf("%s%03d", date.c_str(), n);
            names.video = base + ".AVI";
            names.dvt = base + ".DVT";
            found = !port_.Exists(folder / names.video) && !port_.Exists(folder / names.dvt);
        }
        if (!found) {
            port_.Log("C968", kNumberExhausted);
            port_.ShowBox(std::string("C968 ") + kNumberExhausted);
            allNamed = false;
            continue;
        }
        // While armed no dialog is opened and the proposed names stand.
        if (!armed && !AskNames(source, names)) {
            allNamed = false;
            continue;
        }
        // The first camera that got a name lends its stem to the files shared by the recording,
        // the UDP header and the 3D data.
        if (firstVideoPath.empty()) firstVideoPath = (folder / names.video).string();
        named.emplace_back(source, names);
    }
    const std::string base = firstVideoPath.empty() ? std::string() : ExtraFileBase(firstVideoPath, several);
    // The header name stays empty while armed or when no camera could be named.
    const std::string header = udpHeader && !armed && !base.empty() ? base + "_UDPHeader.txt" : std::string();
    for (auto& [source, names] : named)
        if (!port_.SetRecorderNames(source, names)) allNamed = false;
    // The step for all cameras sets the shared file names only after complete success. The steps
    // for one camera set the header name even when naming failed, and then it may be empty.
    if (allStep) {
        if (!allNamed) return false;
        if (udpHeader) port_.SetUdpHeaderFileName(header);
        if (threeD && !base.empty()) port_.SetThreeDDataFileName(base + ".DV3");
        return true;
    }
    if (udpHeader) port_.SetUdpHeaderFileName(header);
    return allNamed && !named.empty();
}

bool RecordingNamer::NameCameraRecording(int source, bool udpHeader)
{
    return NameCameras({source}, false, udpHeader, false, false);
}

bool RecordingNamer::NameCameraRecordings(bool udpHeader, bool threeD)
{
    return NameCameras(Enabled(), true, udpHeader, threeD, true);
}

bool RecordingNamer::NameOneCameraRecording(int source, bool udpHeader)
{
    // Refused while armed. The camera keeps its number suffix although it is named alone, because
    // `several` is passed as true.
    if (port_.IsArmed()) return false;
    return NameCameras({source}, true, udpHeader, false, false);
}

// ---- File sources --------------------------------------------------------------------------

bool RecordingNamer::NameFileRecording(int source)
{
    if (!port_.IsFileOpen(source)) return false;
    const std::filesystem::path folder = port_.DataFolder();
    const std::string base = port_.VideoBaseName(source);
    RecordingFileNames names;
    names.folder = folder;
    // The part number has no upper limit; two digits are only the least width, so "-99" is
    // followed by "-100".
    for (int p = 1;; ++p) {
        names.video = base + Printf("-%02d.AVI", p);
        names.dvt = base + Printf("-%02d.DVT", p);
        if (!port_.Exists(folder / names.video) && !port_.Exists(folder / names.dvt)) break;
    }
    if (!AskNames(source, names)) {
        // After a cancelled dialog the recorder is given empty names, so the proposed ones never
        // reach it.
        port_.SetRecorderNames(source, RecordingFileNames{});
        return false;
    }
    return port_.SetRecorderNames(source, names);
}

bool RecordingNamer::NameFileRecordings()
{
    const std::vector<int> used = Enabled();
    // All files must be open before the first name is worked out; one closed file refuses the
    // whole step with nothing set.
    for (int s : used)
        if (!port_.IsFileOpen(s)) return false;
    const std::filesystem::path folder = port_.DataFolder();
    // Videos of the same name from different folders: the later source's
    // copy carries its file number, so that no two recorders share a file.
    std::vector<std::string> bases;
    // If sources 0 and 2 both play a video called "mouse", their bases become "mouse" and
    // "mouse_3".
    for (int s : used) {
        std::string base = port_.VideoBaseName(s);
        if (std::any_of(bases.begin(), bases.end(), [&](const std::string& b) { return SameFileName(b, base); }))
            base += Printf("_%d", s + 1);
        bases.push_back(base);
    }
    // All files share one part number, so a recording's files can be matched by it. If "a-01" is
    // free but "b-01.DVT" exists, both sources move on to "-02".
    int p = 1;
    for (bool taken = true; taken;) {
        taken = false;
        for (const std::string& base : bases) {
            if (port_.Exists(folder / (base + Printf("-%02d.AVI", p))) ||
                port_.Exists(folder / (base + Printf("-%02d.DVT", p))))
                taken = true;
        }
        if (taken) ++p;
    }
    bool all = true;
    std::vector<std::pair<int, RecordingFileNames>> chosen;
    for (std::size_t i = 0; i < used.size(); ++i) {
        const int s = used[i];
        RecordingFileNames names;
        names.folder = folder;
        names.video = bases[i] + Printf("-%02d.AVI", p);
        names.dvt = bases[i] + Printf("-%02d.DVT", p);
        if (!AskNames(s, names)) {
            // Cancelling one dialog does not end the step: the remaining files are still asked for
            // and named, but the result is false.
            port_.SetRecorderNames(s, RecordingFileNames{});
            all = false;
            continue;
        }
        chosen.emplace_back(s, names);
    }
    // Names typed alike in the dialogs are refused before anything is written.
    for (std::size_t i = 0; i < chosen.size(); ++i)
        for (std::size_t j = i + 1; j < chosen.size(); ++j) {
            const RecordingFileNames& a = chosen[i].second;
            const RecordingFileNames& b = chosen[j].second;
            // Compared crosswise as well, because a typed name may carry either extension and one
            // source's video could equal another's DVT.
            const char* same = SameFileName(a.video, b.video) || SameFileName(a.video, b.dvt) ? b.video.c_str()
                               : SameFileName(a.dvt, b.dvt) || SameFileName(a.dvt, b.video)   ? b.dvt.c_str()
                                                                                              : nullptr;
            if (!same) continue;
            const std::string text = Printf(
                "File %d and file %d would both record into %s. Please give each file its own name.",
                chosen[i].first + 1, chosen[j].first + 1, same);
            port_.Log("", text);
            port_.ShowBox(text);
            // Clears the sources in use, not just the clashing pair, so that no recorder keeps a
            // name from the refused set.
            for (int s : used) port_.SetRecorderNames(s, RecordingFileNames{});
            return false;
        }
    // The call stands left of && so that a refusal by one recorder does not keep the later ones
    // from getting their names.
    for (const auto& [s, names] : chosen) all = port_.SetRecorderNames(s, names) && all;
    return all;
}

// ---- Sessions ------------------------------------------------------------------------------

std::optional<bool> RecordingNamer::AskValues(int sessionNumber, int number, bool single)
{
    // The result has three states: no value means there was nothing to ask and naming goes on,
    // true means the values were entered, and false means the user cancelled and the caller must
    // stop.
    const bool files = port_.VideoConfiguration() == kConfigFiles;
    const char* kind = files ? "File" : "Camera";
    std::string title;
    if (port_.HasDescriptors())
        title = Printf("Enter Variable Values for Session %d from %s %d", sessionNumber, kind, number);
    else if (port_.SessionCommentOption())
        title = single ? Printf("Enter Comment for Session %d from %s %d", sessionNumber, kind, number)
                       : Printf("Enter Variable Values for Session %d from %s %d", sessionNumber, kind, number);
    else
        return std::nullopt;
    // An input start waits while the dialog is open, and only then: a
    // cancelled dialog leaves nothing that would hold the next start back.
    dialogOpen_ = true;
    const bool ok = port_.AskSessionValues(title);
    dialogOpen_ = false;
    return ok;
}

// Names one session for the given sources, which share its number. `single` leaves out the source
// suffix: session 6 of source 1 is "Session6" when single and "Session6_2" otherwise.
bool RecordingNamer::NameSessions(const std::vector<int>& sources, bool single)
{
    if (!port_.HasExperiment() || sources.empty()) return false;
    const LocalTime now = port_.Now();
    const std::filesystem::path folder = port_.ExperimentFolder();
    const int k = port_.LastSessionIndex();
    // The index counts from 0 and session numbers from 1. With a last index of 4, the last session
    // is 5, the new one is 6, and index 5 is stored at the end.
    const int n = k + 2;
    for (int source : sources) {
        const int c = source + 1;
        const std::string base = single ? Printf("Session%d", n) : Printf("Session%d_%d", n, c);
        SessionPlan plan;
        plan.source = source;
        plan.sessionNumber = n;
        plan.created = now;
        plan.video = base + ".AVI";
        plan.track = base + ".bntk";
        plan.scene = base + ".bnsc";
        plan.calibration = base + ".bncb";
        // The input events belong to the session as a whole, so only the first camera's plan
        // carries the file and its name has no source suffix.
        if (source == port_.FirstCameraSource() && port_.IsTriggerBoxOpen() && port_.InputEventCount() > 0)
            plan.inputEvent = Printf("Session%d.bndi", n);
        const std::optional<bool> asked = AskValues(n, c, single);
        // Leaving here keeps the index as it was, so the next attempt gets the same session
        // number.
        if (asked && !*asked) return false;
        plan.valuesFromDialog = asked.has_value();
        port_.SetSession(source, plan);
        RecordingFileNames names;
        names.folder = folder;
        names.video = plan.video;
        names.dvt = base + ".DVT";
        names.data = plan.track;
        names.inputEvent = plan.inputEvent;
        names.owner = port_.FirstCameraSource();
        if (!port_.SetRecorderNames(source, names)) return false;
    }
    // Advanced only after the last source was named; moving this into the loop would use up one
    // number per source.
    port_.SetLastSessionIndex(k + 1);
    sessionsGiven_ = 1;
    return true;
}

bool RecordingNamer::NameSession(int source) { return NameSessions({source}, true); }

bool RecordingNamer::NameSessionForSource(int source) { return NameSessions({source}, false); }

bool RecordingNamer::NameSessionAllSources() { return NameSessions(Enabled(), false); }

bool RecordingNamer::NamePhotometrySession()
{
    if (!port_.HasExperiment() || !port_.IsPhotometryLayout()) return false;
    const LocalTime now = port_.Now();
    const std::filesystem::path folder = port_.ExperimentFolder();
    const int k = port_.LastSessionIndex();
    const int n = k + 2;
    SessionPlan plan;
    plan.source = 0;
    plan.sessionNumber = n;
    plan.created = now;
    // Source 0 supplies the behaviour video. When it is not enabled, the session holds the three
    // photometry recordings alone.
    const bool behaviour = port_.IsEnabled(0);
    if (behaviour) {
        plan.video = Printf("Session%d_Beh.AVI", n);
        plan.track = Printf("Session%d.bntk", n);
        if (port_.IsTriggerBoxOpen() && port_.InputEventCount() > 0) plan.inputEvent = Printf("Session%d.bndi", n);
    }
    // Wavelength order of the record (465, 410, 560 nm) and their sources.
    static const char* const kNm[3] = {"465nm", "410nm", "560nm"};
    // Must stay in step with kNm, as both are indexed by w: for session 6, w = 1 gives
    // "Session6_410nm.AVI" to the recorder of source 3.
    static const int kSource[3] = {1, 3, 2};
    for (int w = 0; w < 3; ++w) {
        plan.photometryVideo[w] = Printf("Session%d_%s.AVI", n, kNm[w]);
        plan.photometryFile[w] = Printf("Session%d_%s.bnpt", n, kNm[w]);
        plan.photometrySources[w] = kSource[w];
    }
    plan.scene = Printf("Session%d.bnsc", n);
    plan.calibration = Printf("Session%d.bncb", n);
    // One dialog serves the whole session, and it comes before the plan and the names are set, so
    // cancelling leaves both untouched.
    const std::optional<bool> asked = AskValues(n, 1, true);
    if (asked && !*asked) return false;
    plan.valuesFromDialog = asked.has_value();
    // The single plan is filed under source 0 even when that source is not enabled; the photometry
    // sources are listed inside it.
    port_.SetSession(0, plan);
    bool ok = true;
    if (behaviour) {
        RecordingFileNames names;
        names.folder = folder;
        names.video = plan.video;
        names.dvt = ReplaceLast3(plan.video, "DVT");
        names.data = plan.track;
        names.inputEvent = plan.inputEvent;
        names.owner = 0;
        ok = port_.SetRecorderNames(0, names);
    }
    for (int w = 0; w < 3; ++w) {
        RecordingFileNames names;
        names.folder = folder;
        names.video = plan.photometryVideo[w];
        names.dvt = ReplaceLast3(plan.photometryVideo[w], "DVT");
        names.data = plan.photometryFile[w];
        ok = port_.SetRecorderNames(kSource[w], names) && ok;
    }
    // A recorder that refused its names leaves the index unchanged, though the remaining recorders
    // were still given theirs.
    if (!ok) return false;
    port_.SetLastSessionIndex(k + 1);
    sessionsGiven_ = 1;
    return true;
}

// ---- The recording server's names ----------------------------------------------------------

void RecordingNamer::DiskSpaceLine()
{
    port_.Log("C134", FormatDiskSpace(port_.FreeSpace()) + " of disk space remaining");
}

// Gives the cameras their final names from the one the server sent. For "run.avi" with sources 0
// and 2 in use these are "run_1.AVI" and "run_3.AVI", with "run.DV3" for shared 3D data; a camera
// alone gets "run.AVI".
bool RecordingNamer::ApplyServerFileName(const std::string& name, bool report)
{
    if (port_.VideoConfiguration() != kConfigCameras) return false;
    const std::vector<int> cameras = Enabled();
    if (cameras.empty()) return false;
    const std::string base = StripExtension(name);
    const bool several = cameras.size() > 1;
    // The name comes from outside: the link's rule for a plain file name,
    // which leaves room for every suffix the files get.
    if (!serverFileNameRefusal(name).empty()) {
        const std::string text =
            "The file name received from the recording server is not a plain file name; the "
            "recording keeps its own names.";
        port_.Log("", text);
        port_.ShowBox(text);
        return false;
    }
    const std::filesystem::path folder = port_.DataFolder();
    // A start the recorders' reports told already is not told again.
    bool untold = false;
    // Worked out before the naming loop, because that loop itself reports the starts. One camera
    // whose start is still untold is enough to keep the disk space line.
    for (int source : cameras) untold = untold || !port_.StartToldByRecordingSystem(source);
    report = report && untold;
    if (several && report) DiskSpaceLine();
    for (int source : cameras) {
        RecordingFileNames names;
        names.folder = folder;
        names.video = several ? Printf("%s_%d.AVI", base.c_str(), source + 1) : base + ".AVI";
        names.dvt = several ? Printf("%s_%d.DVT", base.c_str(), source + 1) : base + ".DVT";
        port_.SetFinalNames(source, names);
        if (!several && report) DiskSpaceLine();
        // Called whatever `report` says; that flag governs only the disk space line.
        port_.LogStartedByRecordingSystem(source);
    }
    if (several && port_.ThreeDDataFileWanted()) port_.SetThreeDFinalFileName(folder / (base + ".DV3"));
    return true;
}

}  // namespace brennot::recording
