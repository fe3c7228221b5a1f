/*
 * Builds the calibration rows of the property grid, copies the rig's options into them and carries
 * the user's edits back to the rig. Edits arrive through one grid callback, are offered to the
 * settings category first and are then dispatched by item code. The refreshes raise updating_ so
 * that their own writes are not taken for edits, and built_ keeps refreshes and locking away from
 * a grid that has no rows. After a rebuild the values are filled in before the visibility is
 * worked out. File choices, warnings and the calibration run itself go through the host.
 */
#include "properties/PropWndRig.h"

#include <cstdio>

#include "threed/CameraRig.h"

namespace brennot::properties {

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;

// Used for headings and for rows that only display something. Code can still write their text, and
// locking and unlocking leave them alone, apart from the type label.
void MakeLabel(PropItem& item) { item.SetReadOnly(true); }

void MakeSlider(PropItem& item, int minimum, int maximum)
{
    item.SetSliderRange(minimum, maximum);
    item.SetPageSize(1);
    item.SetIntegerDisplay(true);
}

// Makes a colour check box item look like a button: the check box is hidden and the swatch carries
// the label. A click arrives as a value change, so the handlers for Start and Next Pair act on the
// item code alone and read no value.
void MakeCommandButton(PropItem& item, const char* label)
{
    item.SetShowCheckBox(false);
    item.SetSwatchIndent(true);
    item.SetSwatchText(label);
    item.SetColor(220, 233, 255);
}

void MakeFileButton(PropItem& item, const char* icon, const char* tooltip)
{
    item.SetIconSize(15, 11);
    item.SetButtonCount(1);
    item.SetButtonIcon(1, icon);
    item.SetButtonTooltip(1, tooltip);
    item.EnableButton(1, true);
}

void AddSwitchOptions(PropItem& item)
{
    // The rig stores only a flag: entry 1 becomes true in pairwiseSwitchByTrials or
    // multiRefSwitchByTrials, and another entry becomes false. Renumbering the options here means
    // changing UpdateCalibrationItems and both switch cases of OnItemValueChanged as well.
    item.AddOption("By Trials Number", 1);
    item.AddOption("By User", 2);
}

}  // namespace

PropWndRig::PropWndRig(RigWindowHost& host) : host_(host)
{
    // The captured pointer stays valid because grid_ is a member and the class cannot be copied.
    // The host is held by reference and has to outlive the window.
    grid_.SetNotify([this](int code, PropItemId id) { OnGridNotify(code, id); });
}

void PropWndRig::Create() { RebuildGrid(); }

// Discards the rows and builds them again from the rig. Without a rig the grid stays empty and
// built_ stays false, so the three calls at the end return at once.
void PropWndRig::RebuildGrid()
{
    updating_ = true;
    grid_.BeginUpdate();
    grid_.Clear();
    built_ = false;
    if (host_.Rig()) {
        BuildCalibrationItems();
        BuildSettingsItems();
        built_ = true;
    }
    grid_.EndUpdate();
    updating_ = false;
    // The two refreshes run after the batch is closed because each opens its own batch and sets
    // updating_ itself.
    UpdateCalibrationItems();
    UpdateSettingsItems();
    ApplyVideoConfiguration();
}

// Serves both the reference frame and the camera calibration, which differ only in item codes and
// descriptions. The trials slider and the Next button are both created here;
// ApplyTypeAndSwitchVisibility later picks the one to show.
void PropWndRig::AddPairSwitching(PropItem& parent, PairSwitchingItems items, const char* switchText,
                                  const char* trialsText)
{
    PropItem& mode = grid_.AddEnum(&parent, RigItemId(0, items.switchMode), "Switch to Next Pair", 2);
    mode.SetDescription(switchText);
    AddSwitchOptions(mode);
    PropItem& trials = grid_.AddSlider(&parent, RigItemId(0, items.maxTrials), "   Max N Trials", 1, 20, false);
    trials.SetDescription(trialsText);
    MakeSlider(trials, 1, 20);
    PropItem& button = grid_.AddColorCheckBox(&parent, RigItemId(0, items.nextPair), "   Next Pair");
    button.SetDescription("Switch to the next pair of video cameras if possible");
    MakeCommandButton(button, "Next");
}

// Creates the rows whatever the configuration is and leaves values and visibility to the calls
// that follow in RebuildGrid. The camera side rows are the exception: they exist only for cameras
// in use, so a change of cameras needs a rebuild and not just a refresh.
void PropWndRig::BuildCalibrationItems()
{
    PropItem& cat = grid_.AddCategory(RigItemId(0, kRigCategory), "3D Calibration");
    cat.SetDescription("3D calibration");
    PropItem& type = grid_.AddEnum(&cat, RigItemId(0, kRigType), "Type", 1);
    type.SetDescription("Type of 3D calibration (single-reference or multi-reference)");
    type.AddOption("Single-Ref", 1);
    type.AddOption("Multi-Ref (use Side A only)", 2);
    PropItem& typeLabel = grid_.AddPlain(&cat, RigItemId(0, kRigTypeLabel), "Type");
    typeLabel.SetDescription("Type of 3D calibration");
    MakeLabel(typeLabel);
    PropItem& gridInUse = grid_.AddEnum(&cat, RigItemId(0, kRigGrid), "Grid in Use", 5);
    gridInUse.SetDescription("Number of squares and pattern size in 3D calibration grid)");
    // Options count from 1 and grid types from 0, so type 0 is option 1. UpdateCalibrationItems
    // adds the 1 again and the kRigGrid case subtracts it.
    for (int i = 0; i < threed::kGridTypes; ++i) gridInUse.AddOption(threed::GridTypeText(i), i + 1);
    grid_.AddCheckBox(&cat, RigItemId(0, kRigQualityPrompts), "Quality Prompts")
        .SetDescription("If checked quality prompts and results will be shown for each camera.");
    PropItem& load = grid_.AddThreeButton(&cat, RigItemId(0, kRigLoad), "Load from QCF File");
    load.SetDescription("Load 3D calibration from QCF file");
    MakeFileButton(load, "document-open", "Load 3D calibration from QCF file");
    PropItem& save = grid_.AddThreeButton(&cat, RigItemId(0, kRigSave), "Save to QCF File");
    save.SetDescription("Save 3D calibration to QCF file");
    MakeFileButton(save, "document-save", "Save 3D calibration to QCF file");
    PropItem& start = grid_.AddColorCheckBox(&cat, RigItemId(0, kRigStart), "Start");
    start.SetDescription("Start 3D calibration procedure from video cameras");
    MakeCommandButton(start, "Start");
    PropItem& status = grid_.AddPlain(&cat, RigItemId(0, kRigStatus), "Status");
    status.SetDescription("Current 3D calibration status");
    MakeLabel(status);
    status.SetColors(std::nullopt, kRed, kBlack);

    PropItem& reference = grid_.AddPlain(&cat, RigItemId(0, kRigReference), "Reference Frame");
    reference.SetDescription("Reference frame properties");
    MakeLabel(reference);
    reference.SetExpanded(true);
    PropItem& refDelay = grid_.AddSlider(&reference, RigItemId(0, kRigReferenceDelay), "Snapshot Delay, s", 1, 30,
                                         false);
    refDelay.SetDescription("Time delay between reference frame and set of single cameras calibration steps");
    MakeSlider(refDelay, 1, 30);
    AddPairSwitching(reference, {kRigReferenceSwitch, kRigReferenceMaxTrials, kRigReferenceNext},
                     "Switching between pairs of cameras at multi-reference calibration)",
                     "Number of reference trials for each pair of cameras, unless successful or user selects the next "
                     "pair");
    grid_.AddCheckBox(&reference, RigItemId(0, kRigGridVertical), "Grid is Vertical")
        .SetDescription("Check to adjust axes during reconstruction - if reference frame was oriented vertically.");

    PropItem& camera = grid_.AddPlain(&cat, RigItemId(0, kRigCameraCalibration), "Camera Calibration");
    camera.SetDescription("Camera calibration");
    MakeLabel(camera);
    camera.SetExpanded(true);
    PropItem& camDelay = grid_.AddSlider(&camera, RigItemId(0, kRigCameraDelay), "Snapshot Delay, s", 1, 30, false);
    camDelay.SetDescription("Time delay between sequential grid positions (s)");
    MakeSlider(camDelay, 1, 30);
    PropItem& snapshots = grid_.AddSlider(&camera, RigItemId(0, kRigSnapshots), "Snapshots Required", 3, 25, false);
    snapshots.SetDescription("Number of snapshots required for calibration of each camera");
    MakeSlider(snapshots, 3, 25);
    grid_.AddCheckBox(&camera, RigItemId(0, kRigPairwise), "Pairwise Calibration")
        .SetDescription("If checked pairwise calibration of cameras will be taken.");
    AddPairSwitching(camera, {kRigPairwiseSwitch, kRigPairwiseMaxTrials, kRigPairwiseNext},
                     "Switching between pairs of cameras at pairwise calibration)",
                     "Number of trials for each pair of cameras, unless successful or user selects the next pair");

    PropItem& sides = grid_.AddPlain(&cat, RigItemId(0, kRigSides), "Camera is on the");
    sides.SetDescription("3D reconstruction settings");
    MakeLabel(sides);
    sides.SetExpanded(true);
    const threed::RigCamerasInUse cameras = host_.CamerasInUse();
    // Both limits are needed: sourceSlots comes from the host, while the rig's own arrays are
    // indexed only up to kRigCameras.
    for (int slot = 0; slot < cameras.sourceSlots && slot < threed::kRigCameras; ++slot) {
        // An unused slot gets no row, but the others keep their numbers. With slots 0 and 2 in use
        // the rows read "Camera 1" and "Camera 3", and their ids still carry 0 and 2.
        if (!cameras.inUse[static_cast<std::size_t>(slot)]) continue;
        char caption[32];
        std::snprintf(caption, sizeof caption, "Camera %d", slot + 1);
        PropItem& side = grid_.AddEnum(&sides, RigItemId(slot, kRigCameraSide), caption, 1);
        side.SetDescription("Sets where the camera is located relative to the plane of the calibration board)");
        side.AddOption("Side A", 1);
        side.AddOption("Side B", 2);
    }
    cat.SetExpanded(true);
}

void PropWndRig::Show(std::uint32_t code, bool shown)
{
    // A row that was not built is passed over, so callers can list codes without checking which
    // rows exist.
    if (PropItem* item = Item(code)) item->SetHidden(!shown);
}

void PropWndRig::SetStatusRow(bool calibrated)
{
    PropItem* status = Item(kRigStatus);
    if (!status) return;
    status->SetValueText(calibrated ? "Calibrated" : "Uncalibrated");
    status->SetColors(std::nullopt, calibrated ? kGreen : kRed, kBlack);
}

// Changes the text only and keeps the row's colours, which StartOrStop has set to red before a
// run. The message survives a refresh because UpdateCalibrationItems leaves this row alone while
// the rig is calibrating.
void PropWndRig::ShowStatus(const std::string& text)
{
    if (PropItem* status = Item(kRigStatus)) status->SetValueText(text);
}

void PropWndRig::UpdateCalibrationItems()
{
    threed::CameraRig* rig = host_.Rig();
    if (!rig || !built_) return;
    const threed::RigModel& m = rig->Model();
    const threed::RigOptions& o = m.options;
    const bool multi = o.type == threed::CalibrationType::kMultiReference;
    // Without the flag, a setter that notifies would come back through OnItemValueChanged as if
    // the user had made the change. Refreshing the grid row could then discard the very
    // calibration being shown.
    updating_ = true;
    grid_.BeginUpdate();
    if (PropItem* i = Item(kRigType)) i->SetEnum(multi ? 2 : 1);
    if (PropItem* i = Item(kRigTypeLabel)) i->SetValueText(multi ? "Multi-Ref" : "Single-Ref");
    // Another grid than 7 x 4 corners leaves the list as it was.
    if (PropItem* i = Item(kRigGrid); i && o.gridColumns == 7 && o.gridRows == 4)
        i->SetEnum(threed::GridTypeForSquareSize(o.squareSize) + 1);
    if (PropItem* i = Item(kRigQualityPrompts)) i->SetCheck(o.qualityPrompts);
    if (PropItem* i = Item(kRigLoad)) i->SetValueText(rig->CalibrationFileName());
    if (PropItem* i = Item(kRigStart)) i->SetSwatchText(rig->IsCalibrating() ? "Stop" : "Start");
    if (!rig->IsCalibrating()) SetStatusRow(m.calibrated);
    if (PropItem* i = Item(kRigReferenceDelay)) i->SetFloatValue(o.referenceSnapshotDelay);
    if (PropItem* i = Item(kRigGridVertical)) i->SetCheck(o.gridVertical);
    if (PropItem* i = Item(kRigSnapshots)) i->SetFloatValue(o.snapshotsRequired);
    if (PropItem* i = Item(kRigCameraDelay)) i->SetFloatValue(o.cameraSnapshotDelay);
    if (PropItem* i = Item(kRigPairwise)) i->SetCheck(o.pairwiseCalibration);
    if (PropItem* i = Item(kRigPairwiseSwitch)) i->SetEnum(o.pairwiseSwitchByTrials ? 1 : 2);
    if (PropItem* i = Item(kRigPairwiseMaxTrials)) i->SetFloatValue(o.pairwiseMaxTrials);
    for (int slot = 0; slot < threed::kRigCameras; ++slot)
        if (PropItem* i = Item(kRigCameraSide, slot)) i->SetEnum(m.sideB[static_cast<std::size_t>(slot)] ? 2 : 1);
    if (PropItem* i = Item(kRigReferenceSwitch)) i->SetEnum(o.multiRefSwitchByTrials ? 1 : 2);
    if (PropItem* i = Item(kRigReferenceMaxTrials)) i->SetFloatValue(o.multiRefMaxTrials);
    ApplyTypeAndSwitchVisibility();
    grid_.EndUpdate();
    // Cleared outright, not restored, so a caller that holds the guard loses it here.
    // UpdateSettingsItems puts back the value it found.
    updating_ = false;
}

// With cameras, a pair switching stage shows either its trials slider or its Next button, never
// both. For a multi-reference rig with multiRefSwitchByTrials set, the reference frame shows the
// mode and "Max N Trials", while its Next Pair and the camera sides are hidden. Without cameras
// all seven rows are hidden.
void PropWndRig::ApplyTypeAndSwitchVisibility()
{
    threed::CameraRig* rig = host_.Rig();
    if (!rig) return;
    const threed::RigOptions& o = rig->Model().options;
    const bool cameras = host_.CameraConfiguration();
    const bool multi = o.type == threed::CalibrationType::kMultiReference;
    Show(kRigPairwiseSwitch, cameras);
    Show(kRigPairwiseMaxTrials, cameras && o.pairwiseSwitchByTrials);
    Show(kRigPairwiseNext, cameras && !o.pairwiseSwitchByTrials);
    Show(kRigSides, cameras && !multi);
    Show(kRigReferenceSwitch, cameras && multi);
    Show(kRigReferenceMaxTrials, cameras && multi && o.multiRefSwitchByTrials);
    Show(kRigReferenceNext, cameras && multi && !o.multiRefSwitchByTrials);
}

// Sorts the rows into those shown in either configuration, those that need cameras and those shown
// only without them. Rows that also depend on the type or a switch mode are left to
// ApplyTypeAndSwitchVisibility. A new row has to join one of these lists, or its visibility will
// not follow the configuration.
void PropWndRig::ApplyVideoConfiguration()
{
    if (!host_.Rig() || !built_) return;
    const bool cameras = host_.CameraConfiguration();
    grid_.BeginUpdate();
    for (std::uint32_t code :
         {kRigCategory, kRigLoad, kRigStatus, kRigReference, kRigGridVertical, kRigPairwise, kRigCameraCalibration})
        Show(code, true);
    for (std::uint32_t code :
         {kRigType, kRigGrid, kRigQualityPrompts, kRigStart, kRigReferenceDelay, kRigCameraDelay, kRigSnapshots})
        Show(code, cameras);
    Show(kRigTypeLabel, !cameras);
    Show(kRigSave, !cameras);
    ApplyTypeAndSwitchVisibility();
    ApplySettingsVisibility();
    grid_.EndUpdate();
}

void PropWndRig::LockItems(bool all)
{
    if (!built_) return;
    for (std::uint32_t code : {kRigType, kRigGrid, kRigLoad, kRigSave, kRigReferenceDelay, kRigGridVertical,
                               kRigCameraDelay, kRigSnapshots, kRigPairwise, kRigPairwiseSwitch, kRigPairwiseMaxTrials,
                               kRigReferenceSwitch, kRigReferenceMaxTrials, kRigTypeLabel})
        if (PropItem* i = Item(code)) i->SetReadOnly(true);
    for (int slot = 0; slot < threed::kRigCameras; ++slot)
        if (PropItem* i = Item(kRigCameraSide, slot)) i->SetReadOnly(true);
    // This works in both directions: with `all` false the buttons are made editable, not just
    // skipped, so a running calibration can still be stopped or moved on to the next pair.
    for (std::uint32_t code : {kRigStart, kRigReferenceNext, kRigPairwiseNext})
        if (PropItem* i = Item(code)) i->SetReadOnly(all);
    LockSettingsItems();
}

void PropWndRig::EnableAllItems()
{
    if (!built_) return;
    for (std::uint32_t code :
         {kRigType, kRigGrid, kRigLoad, kRigSave, kRigReferenceDelay, kRigGridVertical, kRigCameraDelay, kRigSnapshots,
          kRigPairwise, kRigPairwiseSwitch, kRigPairwiseMaxTrials, kRigReferenceSwitch, kRigReferenceMaxTrials,
          kRigStart, kRigReferenceNext, kRigPairwiseNext})
        if (PropItem* i = Item(code)) i->SetReadOnly(false);
    if (PropItem* i = Item(kRigTypeLabel)) i->SetReadOnly(true);  // a label stays one
    for (int slot = 0; slot < threed::kRigCameras; ++slot)
        if (PropItem* i = Item(kRigCameraSide, slot)) i->SetReadOnly(false);
    EnableSettingsItems();
}

void PropWndRig::CalibrationEnded()
{
    // Unlocking comes first because it is the broader step. The refresh of the settings then makes
    // rows such as "Record DV3 File" read-only again if the model left by the run does not allow
    // them.
    EnableAllItems();
    UpdateCalibrationItems();
    UpdateSettingsItems();
}

void PropWndRig::OnGridNotify(int code, PropItemId id)
{
    // Selection changes pass even during a refresh. Only value changes are held back, since they
    // are what writes to the rig.
    if (code == kNotifySelectionChanged) OnGridSelection(id);
    if (code == kNotifyValueChanged && !updating_) OnItemValueChanged(id);
}

// Called when the grid type or a camera's side changes. It returns early on an uncalibrated rig,
// so the host hears of it only when a calibration was really dropped. The model is cleared before
// the host is told, so the host then reads the new state.
void PropWndRig::DiscardCalibration()
{
    threed::CameraRig* rig = host_.Rig();
    if (!rig || !rig->Model().calibrated) return;
    SetStatusRow(false);
    rig->Model().ClearCalibration();
    rig->SetCalibrationFileName({});
    if (PropItem* i = Item(kRigLoad)) i->SetValueText({});
    host_.RigCalibrationChanged();
}

void PropWndRig::OnCameraSide(int slot)
{
    threed::CameraRig* rig = host_.Rig();
    PropItem* item = Item(kRigCameraSide, slot);
    if (!rig || !item || slot < 0 || slot >= threed::kRigCameras) return;
    const int side = item->GetEnum();
    if (side != 1 && side != 2) return;
    rig->Model().sideB[static_cast<std::size_t>(slot)] = side == 2;
    // Pairwise reconstruction is impossible with a camera on side B: the
    // "3D Settings" category follows the sides when it refreshes.
    UpdateSettingsItems();
    DiscardCalibration();
}

void PropWndRig::OnItemValueChanged(PropItemId id)
{
    threed::CameraRig* rig = host_.Rig();
    PropItem* item = grid_.Find(id);
    // When OnSettingsValueChanged returns true the item belonged to the other category and has
    // been dealt with, so nothing below may run for it.
    if (!rig || !item || OnSettingsValueChanged(id)) return;
    // The id of the side row for slot 2 is 2 * 65536 + 1523 = 132595, which splits back into code
    // 1523 and slot 2. The other calibration rows carry slot 0.
    const auto code = zorvui::ItemIdLowWord(id);
    const int slot = static_cast<int>(zorvui::ItemIdHighWord(id));
    threed::RigOptions& o = rig->Model().options;
    // The cast drops the fraction, so 4.9 is stored as 4.
    const auto whole = [&] { return static_cast<int>(item->GetFloatValue()); };
    switch (code) {
    case kRigType:
        if (item->GetEnum() == 1 || item->GetEnum() == 2) {
            o.type = item->GetEnum() == 2 ? threed::CalibrationType::kMultiReference
                                          : threed::CalibrationType::kSingleReference;
            ApplyVideoConfiguration();
            UpdateCalibrationItems();
            UpdateSettingsItems();
            ApplyVideoConfiguration();
        }
        break;
    case kRigGrid:
        rig->Model().SetGridType(item->GetEnum() - 1);
        DiscardCalibration();
        UpdateSettingsItems();  // the tolerance's range follows the square
        break;
    case kRigQualityPrompts: o.qualityPrompts = item->GetCheck(); break;
    case kRigLoad: LoadCalibration(); break;
    case kRigSave: SaveCalibration(); break;
    case kRigStart: StartOrStop(); break;
    case kRigReferenceDelay: o.referenceSnapshotDelay = whole(); break;
    case kRigGridVertical: o.gridVertical = item->GetCheck(); break;
    case kRigReferenceSwitch:
        o.multiRefSwitchByTrials = item->GetEnum() == 1;
        ApplyTypeAndSwitchVisibility();
        break;
    case kRigReferenceMaxTrials: o.multiRefMaxTrials = whole(); break;
    // The click only raises a flag in the rig's state and returns. Nothing in this window waits
    // for the pair to change or clears the flag.
    case kRigReferenceNext: rig->State().multiRefNextPairRequested.store(true); break;
    case kRigCameraDelay: o.cameraSnapshotDelay = whole(); break;
    case kRigSnapshots: o.snapshotsRequired = whole(); break;
    case kRigPairwise: o.pairwiseCalibration = item->GetCheck(); break;
    case kRigPairwiseSwitch:
        o.pairwiseSwitchByTrials = item->GetEnum() == 1;
        ApplyTypeAndSwitchVisibility();
        break;
    case kRigPairwiseMaxTrials: o.pairwiseMaxTrials = whole(); break;
    case kRigPairwiseNext: rig->State().pairwiseNextPairRequested.store(true); break;
    case kRigCameraSide: OnCameraSide(slot); break;
    default: break;
    }
}

void PropWndRig::StartOrStop()
{
    threed::CameraRig* rig = host_.Rig();
    if (!rig) return;
    if (rig->IsCalibrating()) {
        host_.Stop3DCalibration();
        CalibrationEnded();
        return;
    }
    // The chooser is opened in the same mode as for saving, as the path is handed to
    // Start3DCalibration. An empty path ends the command with nothing changed.
    const std::string path = host_.ChooseCalibrationFile(true);
    if (path.empty()) return;
    // The rows already read "Stop" and "Uncalibrated" when the run begins. The refresh after the
    // start reads the rig again and puts "Start" back if it is not calibrating.
    if (PropItem* i = Item(kRigStart)) i->SetSwatchText("Stop");
    SetStatusRow(false);
    host_.Start3DCalibration(path);
    UpdateCalibrationItems();
}

void PropWndRig::LoadCalibration()
{
    threed::CameraRig* rig = host_.Rig();
    // A load replaces the whole model, so it is not allowed while a calibration is working on it.
    if (!rig || rig->IsCalibrating()) return;
    const std::string path = host_.ChooseCalibrationFile(false);
    if (path.empty()) return;
    // Read over the defaults into a model of its own: a refused file leaves
    // the rig and the file shown as they were.
    threed::RigModel fresh;
    const threed::RigCamerasInUse cameras = host_.CamerasInUse();
    const threed::CalibrationLoad load = threed::LoadCalibrationFile(path, fresh, cameras);
    switch (load.outcome) {
    case threed::LoadOutcome::kRefused: host_.Warn(load.message); break;
    case threed::LoadOutcome::kTooFewCameras:
        // Both outcomes that take over the file's data replace the options too, which is why rows
        // and visibility are refreshed below. Only kLoaded keeps the path, so the Load row ends up
        // without a file name here.
        rig->Model() = fresh;
        rig->SetCalibrationFileName({});
        host_.Log("C988",
                  "Cannot apply calibration: Number of cameras in the calibration file is less than number of active "
                  "cameras. Please try different calibration file or deactivate cameras.");
        break;
    case threed::LoadOutcome::kLoaded:
        rig->Model() = fresh;
        rig->SetCalibrationFileName(path);
        if (!load.message.empty()) host_.Warn(load.message);
        break;
    }
    if (load.outcome != threed::LoadOutcome::kRefused) host_.RigCalibrationChanged();
    UpdateCalibrationItems();
    UpdateSettingsItems();
    ApplyVideoConfiguration();
}

void PropWndRig::SaveCalibration()
{
    threed::CameraRig* rig = host_.Rig();
    if (!rig) return;
    // Tested before the chooser opens, so the user is not asked for a path when there is nothing
    // to write.
    if (!rig->Model().calibrated) {
        host_.Warn("System is uncalibrated. No calibration data to save.");
        return;
    }
    const std::string path = host_.ChooseCalibrationFile(true);
    if (path.empty()) return;
    std::string error;
    if (!threed::WriteCalibrationFile(path, threed::EncodeCalibrationFile(rig->Model(), host_.CamerasInUse()), &error))
        host_.Warn("The calibration could not be saved to " + path + ": " + error);
}

}  // namespace brennot::properties
