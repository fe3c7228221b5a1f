#include "recording/control/RemoteRecordingControl.h"

#include <cstdio>
#include <system_error>

#include "platform/FileOps.h"
#include "recording/control/RecordingController.h"

namespace brennot::recording {

namespace {

constexpr int kConfigCameras = 1;

std::string Format(const char* format, const std::string& a)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, a.c_str());
    return text;
}

std::string Format(const char* format, const std::string& a, const std::string& b)
{
    char text[2048];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return (a / "").lexically_normal() == (b / "").lexically_normal();
}

bool Exists(const std::filesystem::path& p)
{
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

}  // namespace

RemoteRecordingControl::RemoteRecordingControl(AllSourcesControl& control, RecordingWindowPort& window,
                                               RecordingEnginePort& engines, RecordingNamingPort& naming,
                                               RemoteControlPort& remote, RecordingLines& lines)
    : control_(control), window_(window), engines_(engines), naming_(naming), remote_(remote), lines_(lines)
{
}

bool RemoteRecordingControl::AllCamerasPrepared() const
{
    bool any = false;
    for (int i = 0; i < engines_.SourceCount(); ++i) {
        if (!engines_.IsEnabled(i)) continue;
        any = true;
        if (!engines_.IsRecorderReady(i)) return false;
    }
    return any;
}

void RemoteRecordingControl::Arm()
{
    if (!armed_ && ArmRefusedWhileEditing(window_)) return;
    // None of the local start conditions (input lines, trigger box,
    // experiment, original overlay) applies here.
    ArmRemoteControl();
}

void RemoteRecordingControl::DiscardAll()
{
    for (int i = 0; i < engines_.SourceCount(); ++i)
        if (engines_.IsEnabled(i)) engines_.DiscardPrepared(i);
}

void RemoteRecordingControl::ArmRemoteControl()
{
    const int first = FirstSourceInUse();
    if (first >= 0 && !remote_.RecordingFolderExists(first)) {
        window_.ShowBox("C900 Recording folder doesn't exist. Please choose another folder.", title);
        return;
    }
    if (first < 0) {
        CheckRecordingSync();
        return;
    }
    if (!engines_.HasEnoughDiskSpace(first)) {
        lines_.LogSourceMessage(-1, "C162", "Can not start recording \"%s\" due to low disk space.");
        window_.ShowBox("C162 Can not start recording due to low disk space.", title);
        CheckRecordingSync();
        return;
    }
    if (armed_ && AllCamerasPrepared()) {
        Disarm();
    } else {
        // An Arm after a preparation that failed arms again: what the failed
        // one left is thrown away first, so no orphaned numbered file stays.
        if (armed_) DiscardAll();
        armed_ = true;
        control_.SetArmedFlagOnly(true);
        for (int i = 0; i < engines_.SourceCount(); ++i) remote_.SetEngineArmed(i, engines_.IsEnabled(i));
        // Numbered temporary names; no session is made.
        const bool several = EnabledCount() > 1;
        naming_.PrepareRecordingFiles(several ? -1 : first);
        for (int i = 0; i < engines_.SourceCount(); ++i)
            if (engines_.IsEnabled(i) && !engines_.IsRecorderReady(i)) engines_.PrepareRecorder(i);
        awaitingClose_.fill(true);
        engines_.ResetAllEvents();
        window_.ResetEventStatistics();
        window_.SetStatusPanes(RecordingController::RecordingStartedPanes(window_.CompactStatusBar()));
        window_.UpdateStatusWidth(true);
        window_.LockSettingsWindows();
        window_.Log("C135", "Armed for remote control - DVR control by Vantor Selvo system is now enabled");
    }
    window_.PrepareViewsForRecording(-1);
    CheckRecordingSync();
}

void RemoteRecordingControl::Disarm()
{
    armed_ = false;
    control_.SetArmedFlagOnly(false);
    for (int i = 0; i < engines_.SourceCount(); ++i) remote_.SetEngineArmed(i, false);
    DiscardAll();
    awaitingClose_.fill(false);
    window_.SetStatusPanes(RecordingController::IdlePanes(window_.CompactStatusBar(), false));
    window_.UpdateStatusWidth(false);
    window_.UnlockSettingsWindows();
    window_.Log("C136", "Remote control disabled - DVR control by Vantor Selvo system is now disabled");
}

void RemoteRecordingControl::EndArmed()
{
    armed_ = false;
    control_.SetArmedFlagOnly(false);
    for (int i = 0; i < engines_.SourceCount(); ++i) remote_.SetEngineArmed(i, false);
    awaitingClose_.fill(false);
}

void RemoteRecordingControl::CheckRecordingSync()
{
    for (int i = 0; i < engines_.SourceCount(); ++i) {
        if (!engines_.IsEnabled(i) || !remote_.IsStandalone(i) || !engines_.IsRecorderWriting(i)) continue;
        window_.Log("C898", "Ruvo and Wendrik out of synch.");
        window_.ShowBox(
            "C898 Ruvo and Wendrik out of synch. DVR has probably been stopped prematurely.\nMake sure Ruvo is "
            "powered on and all cable connections are secure. Press stop\nfunction on Ruvo to resynch. Please "
            "contact Vantor if problem persists..",
            title);
        return;
    }
}

void RemoteRecordingControl::OnRecorderStarted(int source)
{
    // The final name may have told this start already, with its disk line.
    if (armed_ && !lines_.IsStartTold(source) && !remote_.ControlProgramRunning() && remote_.IsStandalone(source)) {
        window_.Log("C134", Format("%s of disk space remaining", FormatDiskSpace(engines_.FreeSpace(source))));
        lines_.LogStartedByRecordingSystem(source);
    }
    window_.SetStatusPanes(RecordingController::RecordingStartedPanes(window_.CompactStatusBar()));
    window_.UpdateStatusWidth(armed_);
    window_.Redraw();
}

void RemoteRecordingControl::OnRecorderClosed(int source)
{
    lines_.RecordingClosed(source);
    const bool compact = window_.CompactStatusBar();
    RecordingPanes panes = RecordingController::IdlePanes(compact, armed_);
    panes.status = !compact && !armed_;
    window_.SetStatusPanes(panes);
    if (compact) window_.UpdateStatusWidth(armed_);
    if (armed_) {
        window_.UpdateStatusWidth(true);
        if (control_.clockLost || control_.videoLost) {
            DiscardAll();
            armed_ = false;
            control_.SetArmedFlagOnly(false);
        }
        // The recording system stopped it (the program's own stops say
        // "locally").
        lines_.LogRecordingStopped(source, "C140",
                                   "Recording \"%s\" stopped by Vantor Selvo system (%d dropped frame(s), %d MQU)");
    }
    if (!armed_) {
        window_.Redraw();
        return;
    }
    RenameTemporaryFiles(source);
    renamePending_[static_cast<std::size_t>(source)] = false;
    remote_.ClearFinalNames(source);
    awaitingClose_[static_cast<std::size_t>(source)] = false;
    if (engines_.VideoConfiguration() == kConfigCameras) PrepareNext(source);
    window_.Redraw();
}

void RemoteRecordingControl::PrepareNext(int source)
{
    if (EnabledCount() > 1) {
        // The others have not closed yet: the next recording of all of them
        // is prepared once, after the last one.
        for (int i = 0; i < engines_.SourceCount(); ++i)
            if (engines_.IsEnabled(i) && awaitingClose_[static_cast<std::size_t>(i)]) return;
        naming_.PrepareRecordingFiles(-1);
        for (int i = 0; i < engines_.SourceCount(); ++i) {
            if (!engines_.IsEnabled(i)) continue;
            engines_.PrepareRecorder(i);
            awaitingClose_[static_cast<std::size_t>(i)] = true;
        }
        return;
    }
    naming_.PrepareRecordingFiles(source);
    engines_.PrepareRecorder(source);
    awaitingClose_[static_cast<std::size_t>(source)] = true;
}

void RemoteRecordingControl::OnRemoteCommandDiscarded(std::uint64_t command)
{
    static const char* const kKinds[] = {"C127 Unexpected remote start", "C129 Unexpected remote pause",
                                         "C128 Unexpected remote stop"};
    // One box at a time: the commands that arrive while it is open are in
    // the log only (the box waits for the user, and more would nest).
    if (command > 2 || discardBoxOpen_) return;
    discardBoxOpen_ = true;
    window_.ShowBox(std::string(kKinds[command]) +
                        " command received and discarded. Wendrik is not in armed mode so no actions are taken when "
                        "receiving remote commands. Please check your experimental setup to ensure that video "
                        "and/or neural data are not lost unexpectedly.",
                    title);
    discardBoxOpen_ = false;
}

void RemoteRecordingControl::SetRenamePending(int source, bool pending)
{
    if (source >= 0 && source < 8) renamePending_[static_cast<std::size_t>(source)] = pending;
}

bool RemoteRecordingControl::RenameOne(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // One rename, never over a file of the final name (an earlier
    // recording's, or anything else in the folder); a file another program
    // holds gets a few more tries, never an endless wait.
    const auto step = std::chrono::milliseconds(100);
    for (std::chrono::milliseconds waited{0};; waited += step) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) return false;
        if (platform::renameFile(from, to, nullptr, false) && !Exists(from)) return true;
        if (waited >= renameBound) return false;
        remote_.Sleep(step);
    }
}

void RemoteRecordingControl::RenameTemporaryFiles(int source)
{
    if (source < 0 || source >= 8 || !renamePending_[static_cast<std::size_t>(source)]) return;
    const RecordingFileNames temp = remote_.TemporaryNames(source);
    const RecordingFileNames final = remote_.FinalNames(source);
    struct File {
        const std::string& from;
        const std::string& to;
        const char *okCode, *failCode, *kind;
    };
    // The 3D data file (one for the cameras; the first close renames it) by
    // its name in the data folder; one elsewhere is never renamed.
    const std::filesystem::path temp3D = remote_.ThreeDTemporaryFile(), final3D = remote_.ThreeDFinalFile();
    std::string from3D, to3D;
    if (!temp3D.empty() && !final3D.empty() && SameFolder(temp3D.parent_path(), temp.folder)) {
        from3D = temp3D.filename().string();
        to3D = SameFolder(final3D.parent_path(), temp.folder) ? final3D.filename().string() : final3D.string();
    }
    const File files[] = {{temp.video, final.video, "C181", "C182", "AVI"},
                          {temp.dvt, final.dvt, "C183", "C184", "DVT"},
                          {from3D, to3D, "C181", "C182", "DV3"}};
    // A recording's files keep one name: when a file of a final name is
    // there already, none of them is renamed (and nothing is replaced).
    bool taken = false;
    for (const File& f : files) {
        std::error_code ec;
        taken = taken || (!f.from.empty() && !f.to.empty() && Exists(temp.folder / f.from) &&
                          std::filesystem::exists(std::filesystem::symlink_status(temp.folder / f.to, ec)));
    }
    for (const File& f : files) {
        if (f.from.empty()) continue;
        const std::filesystem::path from = temp.folder / f.from;
        if (!Exists(from)) continue;
        char okFormat[96], failFormat[96];
        std::snprintf(okFormat, sizeof okFormat, "Temporary %s file \"%%s\" renamed to \"%%s\"", f.kind);
        std::snprintf(failFormat, sizeof failFormat, "Renaming temporary %s file \"%%s\" failed", f.kind);
        // The final name is a plain name in the same data folder.
        const std::filesystem::path to = temp.folder / f.to;
        const bool plain = !f.to.empty() && std::filesystem::path(f.to).filename() == f.to && f.to != "." &&
                           f.to != ".." && (final.folder.empty() || SameFolder(final.folder, temp.folder));
        if (plain && !taken && RenameOne(from, to))
            window_.Log(f.okCode, Format(okFormat, from.string(), to.string()));
        else
            window_.Log(f.failCode, Format(failFormat, from.string()));
    }
}

}  // namespace brennot::recording
