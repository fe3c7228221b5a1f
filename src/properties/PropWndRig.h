#pragma once
// The 3D property window without its widget: the "3D Calibration" category
// of the camera rig's options and commands (type, grid, quality prompts,
// load and save of a calibration file, Start and Stop, the status, the
// reference frame's and the camera calibration's options, the side of the
// board each camera is on), what each item shows of the rig and what a
// change does, the items' visibility by video configuration, calibration
// type and pair switches, and their locking while a calibration or a
// recording runs. The "3D Settings" category (items 1524-1545: the
// reconstruction, its drawing and the marker connections) follows the
// calibration category in the same grid (BuildSettingsItems and
// UpdateSettingsItems are its place).
//
// The window keeps no option of its own: every value is the rig's, read
// at each refresh and written at each change.
//
// Threading: user-interface thread only. A calibration's threads change
// only the rig's stage flags and, at its end, the model the window reads
// after the frame hears of the end.

#include <string>

#include "properties/PropGridModel.h"
#include "properties/RigWindowHost.h"
#include "threed/RigModel.h"

namespace brennot::properties {

/// The item codes (an item's id is the camera slot << 16 | its code).
enum RigItem : std::uint32_t {
    kRigCategory = 1500,
    kRigType = 1501,
    kRigTypeLabel = 1502,
    kRigGrid = 1503,
    kRigQualityPrompts = 1504,
    kRigLoad = 1505,
    kRigSave = 1506,
    kRigStart = 1507,
    kRigStatus = 1508,
    kRigReference = 1509,
    kRigReferenceDelay = 1510,
    kRigGridVertical = 1511,
    kRigReferenceSwitch = 1512,
    kRigReferenceMaxTrials = 1513,
    kRigReferenceNext = 1514,
    kRigCameraCalibration = 1515,
    kRigCameraDelay = 1516,
    kRigSnapshots = 1517,
    kRigPairwise = 1518,
    kRigPairwiseSwitch = 1519,
    kRigPairwiseMaxTrials = 1520,
    kRigPairwiseNext = 1521,
    kRigSides = 1522,
    kRigCameraSide = 1523,
    kRig3DCategory = 1524,
    kRig3DReconstruction = 1525,
    kRig3DSource = 1526,
    kRig3DUsePairwise = 1528,
    kRig3DTolerance = 1529,
    kRig3DPairwiseTolerance = 1530,
    kRig3DStart = 1531,
    kRig3DLoad = 1532,
    kRig3DRecord = 1533,
    kRig3DStatus = 1534,
    kRig3DVisualizations = 1535,
    kRig3DTrajectory = 1536,
    kRig3DPointRadius = 1537,
    kRig3DConnectionWidth = 1538,
    kRig3DConnections = 1539,
    kRig3DConnect = 1540,
    kRig3DAddRemove = 1541,
    kRig3DConnectionName = 1542,
    kRig3DConnectionColor = 1543,
    kRig3DConnectionFirst = 1544,
    kRig3DConnectionSecond = 1545,
};
constexpr PropItemId RigItemId(int slot, std::uint32_t code)
{
    return zorvui::IndexCode(static_cast<std::uint32_t>(slot), code);
}

/// The message box caption of the window.
inline constexpr char kRigWindowCaption[] = "Wendrik Vorsk";

class PropWndRig {
public:
    explicit PropWndRig(RigWindowHost& host);
    PropWndRig(const PropWndRig&) = delete;
    PropWndRig& operator=(const PropWndRig&) = delete;

    PropGridModel& Grid() { return grid_; }
    const PropGridModel& Grid() const { return grid_; }

    /// Builds the categories and fills them (nothing without a rig).
    void Create();
    /// The grid built again (the cameras in use changed).
    void RebuildGrid();
    /// Every item from the rig, then the visibility of the configuration.
    void UpdateCalibrationItems();
    void ApplyVideoConfiguration();
    /// Read-only while a calibration runs (`all` false: Start/Stop, both
    /// Next Pair buttons and Quality Prompts stay) or a recording does
    /// (`all` true: Start/Stop and the Next buttons too).
    void LockItems(bool all);
    void EnableAllItems();
    /// The step text the frame writes while calibrating (the status row).
    void ShowStatus(const std::string& text);
    /// The calibration ended (or was stopped): the items editable, the
    /// values refreshed.
    void CalibrationEnded();

private:
    void OnGridNotify(int code, PropItemId id);
    void OnItemValueChanged(PropItemId id);
    void BuildCalibrationItems();
    /// A calibration stage's pair switching: the switch mode, the trials
    /// before the next pair, and the Next Pair button.
    struct PairSwitchingItems {
        std::uint32_t switchMode, maxTrials, nextPair;
    };
    void AddPairSwitching(PropItem& parent, PairSwitchingItems items, const char* switchText, const char* trialsText);
    // The "3D Settings" category (after the calibration category): its
    // items, their refresh from the reconstruction, the drawing settings and
    // the rig, their visibility by video configuration, their locking, and
    // the commands and connection edits.
    void BuildSettingsItems();
    void UpdateSettingsItems();
    void ApplySettingsVisibility();
    void ApplyPairwiseVisibility();
    void LockSettingsItems();
    void EnableSettingsItems();
    /// True when the change was one of the "3D Settings" items.
    bool OnSettingsValueChanged(PropItemId id);
    void AddConnectionItems(int k);
    void AddConnection();
    void RemoveSelectedConnection();
    void RenameConnection(int k);
    void OnGridSelection(PropItemId id);
    void ApplyTypeAndSwitchVisibility();
    void SetStatusRow(bool calibrated);
    void DiscardCalibration();
    void StartOrStop();
    void LoadCalibration();
    void SaveCalibration();
    void OnCameraSide(int slot);
    PropItem* Item(std::uint32_t code, int slot = 0) const { return grid_.Find(RigItemId(slot, code)); }
    void Show(std::uint32_t code, bool shown);

    RigWindowHost& host_;
    PropGridModel grid_;
    bool updating_ = false;
    bool built_ = false;
    int selectedConnection_ = -1;
};

}  // namespace brennot::properties
