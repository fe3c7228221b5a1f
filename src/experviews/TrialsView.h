#pragma once
// The sessions view without its window: the current experiment's sessions
// in the sessions grid, the choice of a session (it becomes current and is
// loaded into the sources by the frame), its inclusion in the analysis
// (saved by the frame), the in-place writes of its variable values and its
// comment into the experiment file, the columns' widths and the view's
// commands with their update rules. The frame implements TrialsViewHost;
// tests fake it.
//
// Threading: user-interface thread.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "experviews/ExperView.h"
#include "experviews/SessionGrids.h"

namespace brennot::experviews {

enum TrialsCommand : int {
    kCmdSingleTrackView = 33300,
    kCmdOpenSessionVideo = 33301,
    kCmdSessionComment = 33355,
    kCmdExportCoordinates = 33376,
    kCmdExportPhotometry = 33377,
    kCmdExportEvents = 33404,
    kCmdExportPhotometryPerWavelength = 33461,
};

/// A session export the frame runs on a worker thread.
enum class SessionExportKind { kCoordinates, kPhotometry, kPhotometryPerWavelength };

/// What the sessions view needs of the program.
class TrialsViewHost {
public:
    virtual ~TrialsViewHost() = default;
    virtual HZN_ExperimentList& List() = 0;
    /// Source 0 tracks.
    virtual bool SourceTracks() const = 0;
    /// An analysis, a data extraction or an experiment job runs.
    virtual bool JobRunning() const = 0;
    /// 1 cameras, 2 files.
    virtual int VideoConfiguration() const = 0;
    /// The program runs in photometry mode.
    virtual bool PhotometryMode() const { return false; }
    virtual bool IsArmed() const = 0;
    virtual bool AllCamerasStarted() const = 0;
    virtual bool AllSourcesRecording() const = 0;
    /// The session into the sources as the session mode says.
    virtual void LoadSession(int session) = 0;
    /// The current session's videos alone ("Open session video").
    virtual void LoadSessionVideos() = 0;
    virtual void ShowSingleTrackView() = 0;
    /// The inclusion changed: an open group view regroups and is laid out again.
    virtual void RegroupSessions() {}
    /// The inclusion saved (the excluded-sessions file of the overlay in
    /// use, or the whole settings file of older experiments).
    virtual void SaveInclusion() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    /// The comment dialog: the text at OK, nothing at Cancel.
    virtual std::optional<std::string> EditComment(const std::string& current) = 0;
    // ---- the session exports
    /// File mode while the files play.
    virtual bool FilesPlaying() const { return false; }
    virtual void StopPlayback() {}
    /// Source 0 has a video file open.
    virtual bool BehaviourVideoOpen() const { return false; }
    virtual bool AskYesNo(const std::string& /*question*/) { return false; }
    /// A save dialog for a CSV file in `folder` proposing `name`; empty when
    /// cancelled.
    virtual std::string ChooseResultFile(const std::string& /*folder*/, const std::string& /*name*/) { return {}; }
    /// Starts the export of the current session to `path` (the base name
    /// for one file per wavelength).
    virtual void StartSessionExport(SessionExportKind /*kind*/, const std::string& /*path*/) {}
    /// The event export dialog of the current session: its 465, 560 and
    /// 410 nm sources, the results folder and the base name.
    virtual void OpenEventExport(const std::array<int, 3>& /*photometry*/, const std::string& /*folder*/,
                                 const std::string& /*baseName*/)
    {
    }
    /// The width in pixels of a heading text in the view's font.
    virtual int TextWidth(const std::string& text) const { return static_cast<int>(text.size()) * 7; }
};

class TrialsView : public TrialsGridHost {
public:
    explicit TrialsView(TrialsViewHost& host) : host_(host) {}

    UGTrialsGrid& Grid() { return grid_; }

    /// The grid set up and filled (the view's creation).
    void InitialUpdate(int clientWidth);
    /// All sessions again from the current experiment. The current session
    /// stays current when it is still there, else the first becomes current.
    void RefreshSessionList();
    void RefreshDescriptorColumn(int column);
    void RefreshSessionMarks();
    void RefreshSessionRowMarks(int session);
    void DisableAnalyzeCheckBoxes() { grid_.SetAnalyzeLocked(true); }
    void EnableAnalyzeCheckBoxes() { grid_.SetAnalyzeLocked(false); }
    /// The duration of a session just recorded, read from its track file.
    void UpdateSessionDuration(int session);
    /// The columns' widths for a client `width` wide (the side heading and
    /// the vertical scroll bar taken off the share of the variables).
    void FitColumns(int width, int scrollBar = 16);

    // TrialsGridHost.
    HZN_ExperimentList& List() override { return host_.List(); }
    bool SourceTracks() const override { return host_.SourceTracks(); }
    bool AnalysisRunning() const override { return host_.JobRunning(); }
    void OnSessionChosen(int row) override;
    void OnAnalyzeChanged() override;
    bool OnDescriptorValueEdited(int row, int col, const std::string& text) override;
    void Warn(const std::string& text) override { host_.ShowMessage(text); }

    // ---- Commands
    bool HandleCommand(int id);
    /// The update rule; false for a command that is not the view's.
    bool UpdateCommand(int id, CommandUiState& state) const;
    void OnEditSessionComment();
    void OnExportCoordinates();
    void OnExportEvents();
    /// One file (33377) or one per wavelength (33461).
    void OnExportPhotometry(bool perWavelength);
    /// The experiment's "Results" folder, made when missing (empty without
    /// a current experiment).
    std::string ResultsFolder() const;

private:
    /// The four conditions of the session commands.
    bool SessionCommandsAllowed() const;
    std::string Folder() const;
    int clientWidth_ = 500;
    TrialsViewHost& host_;
    UGTrialsGrid grid_{*this};
};

}  // namespace brennot::experviews
