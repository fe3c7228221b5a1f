#pragma once
// The four grids of the experiment side, without their windows: the
// experiment list (UGExperGrid), the current experiment's descriptors
// (UGExperInfoGrid), the descriptors of an experiment being created
// (UGExperDescriptGrid) and three facts about the database
// (UGExperConfigGrid); the check whether the current experiment may change
// (CanSwitchExperiment) and the per-keystroke filters. Grids report to their
// host by direct calls and never write the experiment store themselves.
//
// Threading: user-interface thread.

#include <cstdint>
#include <functional>
#include <string>

#include "zorvui/GridModel.h"

namespace brennot {

class HZN_ExperimentList;
class HZN_BasicDescr;

namespace experviews {

using zorvui::ColorRef;

/// The data colour of the experiment grids (red 255, green 255, blue 240).
inline constexpr ColorRef kExperDataColor = 0xF0FFFF;
inline constexpr ColorRef kConfigValueColor = 0xFAEEE4;
inline constexpr ColorRef kTextBlack = 0x000000;
inline constexpr ColorRef kTextRed = 0x0000FF;

/// What decides whether the current experiment may change.
struct SwitchState {
    bool armed = false;
    bool anySourceWaitingToStart = false;
    bool analysisRunning = false;
    bool recordingStarted = false;
    bool anySourceRecording = false;
    bool waitingToStart = false;
};
inline constexpr const char* kArmedNoSwitch =
    "Cannot switch to another experiment, since the system is in the Armed mode.";
/// Armed: `warn` gets the armed message; the other refusals are silent.
bool CanSwitchExperiment(const SwitchState& s, const std::function<void(const std::string&)>& warn);

/// The experiment-name filter: from 40 characters only backspace and the
/// full stop; below, all but ! # $ % & ' * + / : < = > ? @ \ ` { | }.
bool ExperimentNameKeyAllowed(const std::string& text, int ch);
/// The value filters by cell tag (0 name, 1 integer, 2 float, 3 text,
/// 4 comment); `infoGrid` for the current experiment's grid, else the
/// new-experiment dialog's (which lets any integer or comment key pass).
bool DescriptorKeyAllowed(std::uint32_t tag, const std::string& text, int ch, bool infoGrid);
/// The tag of a descriptor's value cell: its kind + 1.
std::uint32_t ValueTagOf(const HZN_BasicDescr& d);
/// A float value as the descriptor grid shows it: "%.2f", cut to six
/// characters only when its whole-number part still fits (a longer number
/// keeps every digit before the point).
std::string FloatCellText(float value);

/// What the experiment grid asks of its host (the experiments view).
class ExperGridHost {
public:
    virtual ~ExperGridHost() = default;
    virtual const HZN_ExperimentList& List() const = 0;
    virtual bool CanSwitchExperiment() = 0;
    /// Posts message 1046 (select experiment `index`) to the main frame.
    virtual void PostSelectExperiment(int index) = 0;
    /// File configuration: the video files close before a rename.
    virtual bool IsFileConfiguration() const = 0;
    virtual void CloseVideoFiles() = 0;
    /// False keeps the edit open (the name stays as it was).
    virtual bool RenameExperiment(int row, const std::string& name) = 0;
};

class UGExperGrid : public zorvui::GridCtrl {
public:
    explicit UGExperGrid(ExperGridHost& host) : host_(host) {}

    void OnSetup() override;
    void OnClick(int col, int row, bool pressed) override;
    void OnSideHeadingClick(int col, int row, bool pressed) override;
    void OnDoubleClick(int col, int row) override;
    void OnCellFetch(int col, int row, zorvui::GridCell& cell) override;
    bool OnEditStart(int col, int row) override;
    bool OnEditKeystroke(int col, int row, const std::string& text, int ch) override;
    bool OnEditFinish(int col, int row, std::string& text, bool cancelled) override;
    ColorRef OnDefaultBackColor(int) override { return dataColor_; }

    /// "Name" takes the client width left by the other columns and the scroll bar.
    void FitNameColumn(int width, int scrollBar = 16);
    void ClearRowMarks();
    void MarkRow(int row);
    bool IsEditing() const { return editing_; }
    ColorRef GetHeadingColour() const { return zorvui::kGridHeadingColor; }
    ColorRef GetDataColour() const { return dataColor_; }

private:
    void AskSwitch(int row);
    ExperGridHost& host_;
    ColorRef dataColor_ = kExperDataColor;
    bool editing_ = false;
};

/// What the descriptor grid asks of its host.
class ExperInfoGridHost {
public:
    virtual ~ExperInfoGridHost() = default;
    /// False keeps the edit open.
    virtual bool RenameDescriptor(int row, const std::string& text) = 0;
    virtual bool SetDescriptorValue(int row, const std::string& text) = 0;
};

class UGExperInfoGrid : public zorvui::GridCtrl {
public:
    explicit UGExperInfoGrid(ExperInfoGridHost& host) : host_(host) {}
    void OnSetup() override;
    void OnDoubleClick(int col, int row) override;
    void OnCellFetch(int col, int row, zorvui::GridCell& cell) override { MarkCurrentRow(col, row, cell); }
    bool OnEditStart(int col, int) override { return col == 0 || col == 1; }
    bool OnEditKeystroke(int col, int row, const std::string& text, int ch) override;
    bool OnEditFinish(int col, int row, std::string& text, bool cancelled) override;
    ColorRef OnDefaultBackColor(int) override { return dataColor_; }
    void FitValueColumn(int width, int scrollBar = 16);
    ColorRef GetDataColour() const { return dataColor_; }

private:
    ExperInfoGridHost& host_;
    ColorRef dataColor_ = kExperDataColor;
};

/// What the new-experiment dialog's descriptor grid asks of the dialog.
class ExperDescriptGridHost {
public:
    virtual ~ExperDescriptGridHost() = default;
    virtual void SelectDescriptorRow(int row) = 0;
    /// Whether another descriptor (any row but `row`) has exactly this name.
    virtual bool DescriptorNameTaken(int row, const std::string& name) const = 0;
    virtual void RenameDescriptor(int row, const std::string& name) = 0;
    virtual void SetDescriptorValue(const std::string& text, int row) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

class UGExperDescriptGrid : public zorvui::GridCtrl {
public:
    explicit UGExperDescriptGrid(ExperDescriptGridHost& host) : host_(host) {}
    void OnSetup() override;
    void OnClick(int col, int row, bool pressed) override;
    void OnDoubleClick(int col, int row) override;
    void OnSideHeadingClick(int col, int row, bool pressed) override;
    void OnCellFetch(int col, int row, zorvui::GridCell& cell) override { MarkCurrentRow(col, row, cell); }
    bool OnEditStart(int col, int) override { return col != 2; }
    bool OnEditKeystroke(int col, int row, const std::string& text, int ch) override;
    bool OnEditFinish(int col, int row, std::string& text, bool cancelled) override;
    ColorRef OnDefaultBackColor(int) override { return kExperDataColor; }
    /// Appends the descriptor's row, makes its name cell current and (with
    /// `edit`) starts editing it.
    void AddDescriptorRow(const HZN_BasicDescr& d, bool edit = true);

private:
    ExperDescriptGridHost& host_;
};

class UGExperConfigGrid : public zorvui::GridCtrl {
public:
    enum Row : int { kRecordingFolder = 0, kSessionsIn = 1, kCurrentOverlay = 2 };
    void OnSetup() override;
    ColorRef OnDefaultBackColor(int) override { return kConfigValueColor; }
    void SetValueNormal(int row) { model_.QuickSetTextColor(1, row, kTextBlack); }
    void SetValueAlert(int row) { model_.QuickSetTextColor(1, row, kTextRed); }
};

}  // namespace experviews
}  // namespace brennot
