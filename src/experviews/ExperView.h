#pragma once
// The experiments view without its window: the configuration facts, the
// experiment list and the current experiment's descriptors in their three
// grids, filled from the experiment list; the view's eight commands with
// their update rules; renames of experiments and descriptors and the
// descriptor values. A selection goes to the main frame as message 1046,
// never made here. The frame implements ExperViewHost; tests fake it.
//
// Threading: user-interface thread.

#include <optional>
#include <string>

#include "experviews/ExperGrids.h"

namespace brennot {

class HZN_Experiment;
class HZN_ExperimentList;

namespace experviews {

/// The view's commands.
enum ExperCommand : int {
    kCmdRecordingFolder = 33364,
    kCmdAddExperiment = 33289,
    kCmdDeleteExperiment = 33290,
    kCmdOverlays = 33363,
    kCmdRestoreOriginalOverlay = 33359,
    kCmdExperimentOptions = 33354,
    kCmdExperimentComment = 1144,
    kCmdConvertExperiment = 33360,
};

struct CommandUiState {
    bool visible = true;
    bool enabled = true;
};

/// What the experiments view needs of the program.
class ExperViewHost {
public:
    virtual ~ExperViewHost() = default;
    virtual HZN_ExperimentList& List() = 0;
    virtual SwitchState SwitchNow() const = 0;
    /// Message 1046 to the main frame.
    virtual void PostSelectExperiment(int index) = 0;
    /// 1 cameras, 2 files.
    virtual int VideoConfiguration() const = 0;
    virtual int SourceCount() const = 0;
    /// The sources, their engines, the controller and the frame exist.
    virtual bool SourcesReady() const = 0;
    virtual bool IsArmed() const = 0;
    virtual bool AllSourcesRecording() const = 0;
    /// An analysis or an export job runs.
    virtual bool IsBusy() const = 0;
    virtual void CloseVideoFiles() = 0;
    /// Application message boxes and the question box.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual bool AskYesNo(const std::string& question) = 0;

    // The commands the frame carries out.
    /// The new-experiment dialog; the experiment made (in the list), or null.
    virtual HZN_Experiment* NewExperiment() = 0;
    virtual void RestoreFactorySettings() = 0;
    /// The folder chooser; the list loaded again from the chosen folder.
    virtual void ChangeRecordingFolder() = 0;
    virtual void ShowOverlayManager() = 0;
    /// Converts the current experiment; false with the reason.
    virtual bool ConvertCurrentExperiment(std::string* error) = 0;
    /// The comment dialog: the text at OK, nothing at Cancel.
    virtual std::optional<std::string> EditComment(const std::string& current) = 0;
    virtual void EditOptions() = 0;
    /// After the current experiment was deleted: the other views, the
    /// analysis and the session mode.
    virtual void ExperimentDeleted() {}
    /// The recording folder the list was read from (shown as is).
    virtual std::string RecordingFolder() const = 0;
};

class ExperView : public ExperGridHost, public ExperInfoGridHost {
public:
    explicit ExperView(ExperViewHost& host);

    UGExperGrid& ExperimentGrid() { return experiments_; }
    UGExperInfoGrid& DescriptorGrid() { return descriptors_; }
    UGExperConfigGrid& ConfigGrid() { return config_; }

    /// The grids set up and filled (the first update).
    void InitialUpdate();
    /// Everything again from the list: rows, the marked experiment, its
    /// descriptors and the configuration facts.
    void Refresh();
    void RefillExperimentGrid();
    void AddExperimentRow(int index);
    void ShowRecordingFolder(const std::string& text);
    void ShowCurrentExperimentName();
    void ShowCurrentOverlay();
    void SelectExperimentRow(int index);
    void ClearExperimentDisplay();
    void ShowSessionModeCaption();
    void UpdateSessionCount();
    void FillDescriptorGrid();
    bool IsEditingExperimentName() const { return experiments_.IsEditing(); }

    // ExperGridHost.
    const HZN_ExperimentList& List() const override;
    bool CanSwitchExperiment() override;
    void PostSelectExperiment(int index) override { host_.PostSelectExperiment(index); }
    bool IsFileConfiguration() const override { return host_.VideoConfiguration() == 2; }
    void CloseVideoFiles() override { host_.CloseVideoFiles(); }
    bool RenameExperiment(int row, const std::string& name) override;
    // ExperInfoGridHost.
    bool RenameDescriptor(int row, const std::string& text) override;
    bool SetDescriptorValue(int row, const std::string& text) override;

    // ---- Commands
    bool HandleCommand(int id);
    /// The update rule; false for a command that is not the view's.
    bool UpdateCommand(int id, CommandUiState& state) const;
    void OnAddExperiment();
    void OnDeleteExperiment();
    void OnConvertExperiment();
    void OnOverlays();
    void OnRecordingFolder();
    void OnRestoreOriginalOverlay();
    void OnEditExperimentComment();

private:
    HZN_Experiment* Current() const;
    /// No current experiment: the opened marks, the current experiment and
    /// session cleared, the descriptor grid emptied, the row marks cleared.
    void ClearSelection();

    ExperViewHost& host_;
    UGExperGrid experiments_{*this};
    UGExperInfoGrid descriptors_{*this};
    UGExperConfigGrid config_;
};

}  // namespace experviews
}  // namespace brennot
