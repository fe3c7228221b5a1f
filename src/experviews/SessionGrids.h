#pragma once
// The sessions grid (UGTrialsGrid) without its window: one row per session
// of the current experiment with its files, its variable values, date,
// time, duration and the "Analyze" box that includes it in the analysis;
// the box's inclusion check, the pop-up menu that includes or excludes
// every session, and the duration text. The grid reports to the sessions
// view by direct calls and never writes the experiment store's files.
//
// Threading: user-interface thread.

#include <cstdint>
#include <string>

#include "zorvui/GridModel.h"

namespace brennot {

class HZN_Experiment;
class HZN_ExperimentList;

namespace experviews {

using zorvui::ColorRef;

inline constexpr ColorRef kSessionDataColor = 0xEEFFEE;
inline constexpr ColorRef kSessionFirstMarkColor = 0xE6E6E6;
inline constexpr ColorRef kSessionSecondMarkColor = 0xD2D2D2;

/// The fixed columns after the variables' (0 .. n-1).
enum SessionColumn : int { kColDate = 20, kColTime = 21, kColDuration = 22, kColAnalyze = 23, kSessionCols = 24 };
/// The cell tags of the fixed cells.
enum SessionCellTag : std::uint32_t {
    kTagFiles = 5,
    kTagDate = 6,
    kTagTime = 7,
    kTagDuration = 8,
    kTagAnalyze = 9,
};
/// The pop-up menu's items.
enum SessionMenuItem : int { kMenuIncludeAll = 4200, kMenuExcludeAll = 4201 };

inline constexpr const char* kSceneMissingText =
    "Cannot include this trial into analysis, since scenes information for this trial is either damaged or cannot "
    "be found.";
inline constexpr const char* kCalibrationMissingText =
    "Cannot include this trial into analysis, since calibration information for this trial is either damaged or "
    "cannot be found.";

/// The variable columns an experiment fills (at most 20).
int VariableColumns(const HZN_Experiment& e);
/// hh:mm:ss of whole seconds, each part two digits at least ("N/A" below 0).
std::string DurationText(double seconds);

/// The per-keystroke filter of session values by cell tag (1 integer: 10
/// digits; 2 float: 6 characters with one point; 3 text: 30 characters; 4
/// comment: `commentLimit`); backspace and delete always pass.
bool SessionValueKeyAllowed(std::uint32_t tag, const std::string& text, int ch, std::size_t commentLimit);

/// What the sessions grid asks of the sessions view.
class TrialsGridHost {
public:
    virtual ~TrialsGridHost() = default;
    virtual HZN_ExperimentList& List() = 0;
    /// Source 0 tracks (its tracking type is not none).
    virtual bool SourceTracks() const = 0;
    /// An analysis or another job that reads the sessions runs: no
    /// inclusion may change meanwhile.
    virtual bool AnalysisRunning() const = 0;
    virtual void OnSessionChosen(int row) = 0;
    virtual void OnAnalyzeChanged() = 0;
    /// False refuses the edit (the cell keeps its text).
    virtual bool OnDescriptorValueEdited(int row, int col, const std::string& text) = 0;
    /// A warning box owned by the grid.
    virtual void Warn(const std::string& text) = 0;
};

class UGTrialsGrid : public zorvui::GridCtrl {
public:
    explicit UGTrialsGrid(TrialsGridHost& host) : host_(host) {}

    void OnSetup() override;
    bool OnCanSizeCol(int col) override { return col != kColAnalyze; }
    void OnClick(int col, int row, bool pressed) override;
    void OnSideHeadingClick(int col, int row, bool pressed) override;
    void OnDoubleClick(int col, int row) override;
    void OnKeyDown(int& key) override;
    void OnCellFetch(int col, int row, zorvui::GridCell& cell) override;
    bool OnEditStart(int col, int row) override;
    bool OnEditKeystroke(int col, int row, const std::string& text, int ch) override;
    bool OnEditFinish(int col, int row, std::string& text, bool cancelled) override;
    bool OnMenuStart(int col, int row, int section) override;
    void OnMenuCommand(int col, int row, int section, int item) override;
    ColorRef OnDefaultBackColor(int) override { return kSessionDataColor; }

    /// Whether a pop-up menu item is enabled now.
    bool MenuItemEnabled(int item) const;

    /// All rows again from the experiment; `folder` holds its track files.
    void FillSessions(const HZN_Experiment& e, const std::string& folder);
    /// Appends the row of the session `source` recorded last.
    void AddSessionRow(const HZN_Experiment& e, int session);
    void ColourSessionRow(const HZN_Experiment& e, int row);
    void ColourAllSessionRows(const HZN_Experiment& e);
    void ClearSessions();
    void SetDuration(int row, double seconds);
    void UpdateDuration(int row, double seconds);
    /// The Analyze boxes locked (drawn disabled, no change taken) or free.
    void SetAnalyzeLocked(bool locked);
    bool AnalyzeLocked() const { return analyzeLocked_; }
    /// The session shown in a row (its tag in column -2), -1 for none.
    int SessionOfRow(int row) const;

private:
    void FillRow(const HZN_Experiment& e, int row, int session, bool appended);
    void SetAnalyzeCell(int row, bool checkBox, bool checked, const char* text);
    /// The click on an Analyze box: the check and the store's flag.
    void ToggleAnalyze(int row);
    void MarkAll(bool included);

    TrialsGridHost& host_;
    bool analyzeLocked_ = false;
};

}  // namespace experviews
}  // namespace brennot
