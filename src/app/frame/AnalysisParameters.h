#pragma once
// The "Analysis Parameters" window without its widget: the property grid of
// the object measured, the global parameters and one group per zone and
// zone sequence (their check boxes are the elements' switches), the
// selection that the chart shows, and the toolbar's commands with their
// enable rules. The Qt pane shows the grid and the toolbar and answers the
// dialogs through the host.
//
// Every parameter is always computed: a check box only decides what is
// shown and exported. A change of the measured object runs the analysis
// again.
//
// Threading: user-interface thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "properties/PropGridModel.h"

namespace brennot {
class HZN_ExperimentList;
}

namespace brennot::frame {

class FrameAnalysis;

/// The toolbar's commands, in toolbar order.
enum AnalysisCommand : int {
    kCmdAnalysisInterval = 33342,
    kCmdGroupBy = 33304,
    kCmdStartAnalysis = 33312,
    kCmdStopAnalysis = 33340,
    kCmdViewGroups = 33305,
    kCmdAnalysisChart = 33313,
    kCmdAnalysisTable = 33357,
    kCmdExportResults = 33344,
    kCmdExportStatistics = 33358,
    kCmdExportSpeedTable = 33375,
};
inline constexpr int kAnalysisCommands[] = {
    kCmdAnalysisInterval, kCmdGroupBy,       kCmdStartAnalysis, kCmdStopAnalysis,     kCmdViewGroups,
    kCmdAnalysisChart,    kCmdAnalysisTable, kCmdExportResults, kCmdExportStatistics, kCmdExportSpeedTable};

/// What the enable rules of the commands read.
struct AnalysisCommandInputs {
    bool files = false;          ///< the sources play video files
    bool experiment = false;     ///< an experiment is current
    bool sessions = false;       ///< it has sessions
    bool descriptors = false;    ///< it has session descriptors
    bool grouped = false;        ///< it groups its sessions by a descriptor
    bool running = false;        ///< an analysis runs
    bool results = false;        ///< a run finished since the last start
    bool groups = false;         ///< groups exist
    bool job = false;            ///< another job of the experiment list runs
    bool elements = false;       ///< the element list is not empty
    bool armed = false;          ///< a recording is armed
    bool camerasReady = true;    ///< cameras: not all started or recording, the frame not busy
    bool filesReady = true;      ///< files: not every source records
    bool busy = false;           ///< the main frame is busy
    bool analysingMode = false;  ///< the session mode is not "View Sessions As Recorded"
};

struct AnalysisCommandState {
    bool visible = true;
    bool enabled = false;
};

AnalysisCommandState AnalysisCommandRule(int command, const AnalysisCommandInputs& in);

/// The interval dialog's values: whole sessions, or from start to end.
struct AnalysisIntervalForm {
    bool wholeSession = true;
    int startHours = 0, startMinutes = 0, startSeconds = 0;
    int endHours = 0, endMinutes = 1, endSeconds = 0;
    double StartTotal() const { return startHours * 3600.0 + startMinutes * 60.0 + startSeconds; }
    double EndTotal() const { return endHours * 3600.0 + endMinutes * 60.0 + endSeconds; }
    /// The refusal of OK ("" when accepted): in interval mode the start
    /// must lie before the end.
    std::string Check() const;
    /// A typed field: non-digits read as 0, a number over the limit (99
    /// hours, 59 minutes or seconds) becomes the limit.
    static int FieldValue(const std::string& text, int limit);
};

/// What the window asks of the program (the dialogs, the other views).
class AnalysisParametersHost {
public:
    virtual ~AnalysisParametersHost() = default;
    virtual void Warn(const std::string& text) = 0;
    /// The interval dialog; false on Cancel.
    virtual bool EditInterval(AnalysisIntervalForm& form) = 0;
    /// The grouping dialog with "No Grouping" and `names`; the chosen
    /// descriptor (-1 none), nothing on Cancel.
    virtual std::optional<int> ChooseGrouping(const std::vector<std::string>& names, int current) = 0;
    /// A save-file dialog ("Result Files (*.csv)"); nothing on Cancel.
    virtual std::optional<std::filesystem::path> AskSaveFile(const std::filesystem::path& folder,
                                                             const std::string& proposed,
                                                             const std::string& extension) = 0;
    virtual bool IsChartOpen() const = 0;
    /// The chart shows (element, parameter) of the groups.
    virtual void ChartSelection(int element, int parameter) = 0;
    virtual void ShowChart() = 0;
    virtual void ShowTable() = 0;
    virtual void ShowGroupTrackView() = 0;
    virtual void RefreshGroupTrackView() = 0;
    virtual void SaveAnalysisParameters() = 0;
    /// The speed table written on a worker to `path`.
    virtual void StartSpeedTableExport(const std::filesystem::path& path) = 0;
    /// The tracking mode of source 0 (0 none, 1 body, 2 LEDs, 3 and 4 markers).
    virtual int TrackingMode() const = 0;
    /// The LEDs (tracking mode 2) or markers (3, 4) source 0 tracks, by index.
    virtual std::vector<int> TrackedObjects() const = 0;
    /// The sources play files and the session mode is "View Sessions As Recorded".
    virtual bool ViewingRecordedSessions() const = 0;
};

/// Item ids: group 0 object, 1 global, 2 zone, 3 sequence; code 102 + n parameter n.
inline constexpr int kCodeObject = 100;
inline constexpr int kCodeAvailableObjects = 101;
inline constexpr int kCodeFirstParameter = 102;

class AnalysisParametersWindow {
public:
    AnalysisParametersWindow(FrameAnalysis& analysis, HZN_ExperimentList& list, AnalysisParametersHost& host);
    AnalysisParametersWindow(const AnalysisParametersWindow&) = delete;
    AnalysisParametersWindow& operator=(const AnalysisParametersWindow&) = delete;

    properties::PropGridModel& Grid() { return grid_; }
    void RebuildGrid();
    void OnGridNotify(int code, zorvui::PropItemId id);
    void ResetSelection();
    bool IsSelectionValid() const;
    bool RestoreSelection();
    void RefreshAvailableObjects();
    int SelectedElement() const { return selectedElement_; }
    int SelectedParameter() const { return selectedParameter_; }

    void RunCommand(int command, const AnalysisCommandInputs& in);
    /// Groups prepared, the chart told the selection, the run started.
    void StartAnalysis();
    /// A run's end: a lost or missing selection becomes the session
    /// duration (when computed); a valid one is selected again.
    void OnRunFinished();

private:
    void Export(int command);
    /// A checked parameter becomes the selection; an unchecked one clears it.
    void Select(zorvui::PropItemId id, bool checked);

    FrameAnalysis& analysis_;
    HZN_ExperimentList& list_;
    AnalysisParametersHost& host_;
    properties::PropGridModel grid_;
    bool updating_ = false;
    int selectedElement_ = -1;
    int selectedParameter_ = -1;
    int selectedKind_ = 0;
    int selectedZone_ = -1;
    int selectedSequence_ = -1;
    /// The object index of each "     Available Objects" choice after "N/A".
    std::vector<int> availableObjects_;
};

}  // namespace brennot::frame
