// The "3D Settings" category of the 3D property window: the reconstruction's
// options, the 3D drawing settings and the marker connections.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/tracking/HZN_VisualizStruct.h"
#include "properties/PropWndRig.h"
#include "threed/CameraRig.h"
#include "threed/Reconstruction.h"
#include "threed/Settings3DRules.h"

namespace brennot::properties {

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;

// Entry 1 is "N/A" and marker m is entry m + 1, so "Mrk 12" is entry 13. Entry numbers are not
// marker numbers: EntryOfMarker and MarkerOfEntry convert between the row and the connection list.
void AddMarkerOptions(PropItem& item)
{
    item.AddOption("N/A", 1);
    char text[16];
    for (int m = 1; m <= 12; ++m) {
        std::snprintf(text, sizeof text, "Mrk %d", m);
        item.AddOption(text, m + 1);
    }
}

/// The point radius's text: the point size of the level times 1000.
std::string RadiusText(int level) { return std::to_string(std::lround(LogScaleValue(0.001, 0.1, 20, level) * 1000.0)); }

std::string Number(int n)
{
    // Sixteen characters hold any 32-bit int: the longest, "-2147483648", needs 11 and a
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

}  // namespace

// The rows are created even when the host has no reconstruction. In that case UpdateSettingsItems
// and ApplySettingsVisibility return at once, and no connection groups are added.
void PropWndRig::BuildSettingsItems()
{
    PropItem& cat = grid_.AddCategory(RigItemId(0, kRig3DCategory), "3D Settings");
    cat.SetDescription("3D settings");
    PropItem& rec = grid_.AddPlain(&cat, RigItemId(0, kRig3DReconstruction), "3D Reconstruction");
    rec.SetDescription("3D reconstruction settings");
    rec.SetReadOnly(true);
    PropItem& source = grid_.AddEnum(&rec, RigItemId(0, kRig3DSource), "2D Data Source", 1);
    source.SetDescription("Select source of 2-dimensional data for 3D reconstruction.");
    source.AddOption("From AVI Files", 1);
    source.AddOption("From DVT Files", 2);
    grid_.AddCheckBox(&rec, RigItemId(0, kRig3DUsePairwise), "Use Pairwise Calibration")
        .SetDescription("If checked pairwise calibration data will be used in 3D reconstruction procedure.");
    PropItem& tolerance = grid_.AddSlider(&rec, RigItemId(0, kRig3DTolerance), "Tolerance, mm", 1, 15, false);
    tolerance.SetDescription("Adjusts 3D reconstruction tolerance.");
    // These limits are only a starting point: UpdateSettingsItems replaces the upper one, both for
    // the value and for the slider, to suit the size of the grid's squares.
    tolerance.SetSliderRange(1, 15);
    tolerance.SetPageSize(1);
    // Both tolerance rows start hidden, and ApplyPairwiseVisibility later reveals the one that
    // fits the pairwise flag.
    tolerance.SetHidden(true);
    PropItem& pairTolerance = grid_.AddFloatSlider(&rec, RigItemId(0, kRig3DPairwiseTolerance), "Pairwise Tolerance");
    pairTolerance.SetDescription("Adjusts 3D reconstruction tolerance.");
    pairTolerance.SetHidden(true);
    PropItem& start = grid_.AddColorCheckBox(&rec, RigItemId(0, kRig3DStart), "Start");
    start.SetDescription("Starts offline 3D reconstruction procedure");
    start.SetShowCheckBox(false);
    start.SetSwatchIndent(true);
    start.SetSwatchText("Start");
    start.SetColor(220, 233, 255);
    PropItem& load = grid_.AddThreeButton(&rec, RigItemId(0, kRig3DLoad), "Load from DV3 File");
    load.SetDescription("Load 3D reconstruction data from DV3 file");
    load.SetIconSize(15, 11);
    load.SetButtonCount(1);
    load.SetButtonIcon(1, "document-open");
    load.SetButtonTooltip(1, "Load 3D reconstruction data from DV3 file");
    load.EnableButton(1, true);
    grid_.AddCheckBox(&rec, RigItemId(0, kRig3DRecord), "Record DV3 File")
        .SetDescription("If selected a DV3 file containing 3D reconstruction data will be recorded");
    PropItem& status = grid_.AddPlain(&rec, RigItemId(0, kRig3DStatus), "Status");
    status.SetDescription("Current 3D reconstruction status");
    status.SetReadOnly(true);
    status.SetColors(std::nullopt, kRed, kBlack);
    rec.SetExpanded(true);

    PropItem& vis = grid_.AddPlain(&cat, RigItemId(0, kRig3DVisualizations), "3D Visualizations");
    vis.SetDescription("3D visualization settings");
    vis.SetReadOnly(true);
    grid_.AddCheckBox(&vis, RigItemId(0, kRig3DTrajectory), "Trajectory")
        .SetDescription("If selected, 3D trajectory will be displayed in 3D View window during reconstruction.");
    PropItem& radius = grid_.AddSlider(&vis, RigItemId(0, kRig3DPointRadius), "Point Radius (arb. units)", 1, 20,
                                       false);
    radius.SetDescription("Adjusts point radius between 1 and 20 arbitrary units.");
    radius.SetSliderRange(1, 20);
    radius.SetPageSize(1);
    radius.SetIntegerDisplay(true);
    PropItem& width = grid_.AddSlider(&vis, RigItemId(0, kRig3DConnectionWidth), "Connections Width", 1, 5, false);
    width.SetDescription("Adjusts connections width between 1 and 5.");
    width.SetSliderRange(1, 5);
    width.SetPageSize(1);
    width.SetIntegerDisplay(true);
    vis.SetExpanded(true);

    PropItem& connections = grid_.AddPlain(&cat, RigItemId(0, kRig3DConnections), "3D Marker Connections");
    connections.SetDescription("Connections between 3D markers");
    connections.SetReadOnly(true);
    grid_.AddCheckBox(&connections, RigItemId(0, kRig3DConnect), "Connect markers")
        .SetDescription("If checked markers will be connected in the view for 3D reconstruction.");
    PropItem& addRemove = grid_.AddThreeButton(&connections, RigItemId(0, kRig3DAddRemove), "Add/Remove Connection");
    addRemove.SetDescription("Add or remove connection between 3D markers");
    addRemove.SetIconSize(15, 11);
    addRemove.SetButtonCount(2);
    addRemove.SetButtonIcon(1, "add");
    addRemove.SetButtonTooltip(1, "Add new 3D connection");
    addRemove.SetButtonIcon(2, "remove");
    addRemove.SetButtonTooltip(2, "Remove existing 3D connection");
    addRemove.EnableButton(1, true);
    addRemove.EnableButton(2, true);
    connections.SetExpanded(true);
    cat.SetExpanded(true);
    // The groups need their parent row and the Add/Remove row, which both exist by now. A rebuild
    // makes them again from the list, so the list and not the grid is the record of the
    // connections.
    if (threed::CMetr3D* metr = host_.Reconstruction())
        for (int k = 0; k < metr->Connections().GetCount(); ++k) AddConnectionItems(k);
}

// Here k is the position in the list, not the connection's identifier. It fills the part of the id
// where the camera side rows carry their slot, so each row of the group leads back to its
// connection. Nothing is added without a reconstruction or the parent row.
void PropWndRig::AddConnectionItems(int k)
{
    threed::CMetr3D* metr = host_.Reconstruction();
    PropItem* parent = Item(kRig3DConnections);
    if (!metr || !parent) return;
    const CMrkConnect& list = metr->Connections();
    // The text serves as a count: groups are added in rising order, so after positions 0, 1 and 2
    // it reads "3".
    if (PropItem* i = Item(kRig3DAddRemove)) i->SetValueText(Number(k + 1));
    char caption[32];
    // The caption uses the identifier, so it does not change when an earlier connection is
    // removed: the one with identifier 2 still reads "3D Connection 3" after moving to position 1.
    std::snprintf(caption, sizeof caption, "3D Connection %d", list.GetId(k) + 1);
    PropItem& name = grid_.AddPlain(parent, RigItemId(k, kRig3DConnectionName), caption, list.GetName(k));
    name.SetPlainEdit(true);
    name.SetExpanded(true);
    // The colour and marker rows are children of the name row, which is the only row of a group
    // that RemoveSelectedConnection names when it removes one.
    PropItem& colour = grid_.AddColorCheckBox(&name, RigItemId(k, kRig3DConnectionColor), "Color");
    colour.SetDescription("Connection color.");
    colour.SetShowCheckBox(false);
    std::uint8_t r = 0, g = 0, b = 0;
    list.GetColor(k, r, g, b);
    colour.SetColor(r, g, b);
    PropItem& first = grid_.AddEnum(&name, RigItemId(k, kRig3DConnectionFirst), "Marker 1", 1);
    AddMarkerOptions(first);
    first.SetEnum(threed::EntryOfMarker(list.GetFirstMarker(k)));
    PropItem& second = grid_.AddEnum(&name, RigItemId(k, kRig3DConnectionSecond), "Marker 2", 1);
    AddMarkerOptions(second);
    second.SetEnum(threed::EntryOfMarker(list.GetSecondMarker(k)));
}

// Shows one tolerance row and hides the other: with pairwise set, the millimetre slider gives way
// to the pairwise one. The refresh, the visibility pass and the check box's own handler all call
// it, so the rows agree whichever ran last.
void PropWndRig::ApplyPairwiseVisibility()
{
    threed::CMetr3D* metr = host_.Reconstruction();
    if (!metr) return;
    if (PropItem* i = Item(kRig3DTolerance)) i->SetHidden(metr->pairwise);
    if (PropItem* i = Item(kRig3DPairwiseTolerance)) i->SetHidden(!metr->pairwise);
}

void PropWndRig::UpdateSettingsItems()
{
    threed::CameraRig* rig = host_.Rig();
    threed::CMetr3D* metr = host_.Reconstruction();
    if (!rig || !metr || !built_) return;
    const threed::RigModel& m = rig->Model();
    HZN_VisualizStruct3D& drawing = host_.Drawing3D();
    // Saved and restored, so that a caller already holding the guard still holds it after this
    // refresh.
    const bool wasUpdating = updating_;
    updating_ = true;
    grid_.BeginUpdate();
    // A refresh forgets the chosen connection, and Remove does nothing until a connection's name
    // row is selected again.
    selectedConnection_ = -1;
    if (PropItem* i = Item(kRig3DRecord)) {
        i->SetCheck(metr->record);
        // Recording needs a calibrated model. Without one the box is locked but still shows the
        // stored choice.
        i->SetReadOnly(!m.calibrated);
    }
    if (PropItem* i = Item(kRig3DStatus)) {
        i->SetValueText(metr->HasData() ? "Ready" : "Not ready");
        i->SetColors(std::nullopt, metr->HasData() ? kGreen : kRed, kBlack);
    }
    // Only cameras in use count: a side B mark left on an unused slot does not affect the pairwise
    // option.
    bool anySideB = false;
    const threed::RigCamerasInUse cameras = host_.CamerasInUse();
    for (int c = 0; c < threed::kRigCameras; ++c)
        anySideB = anySideB || (cameras.inUse[static_cast<std::size_t>(c)] && m.sideB[static_cast<std::size_t>(c)]);
    const threed::PairwiseItems pairwise = threed::PairwiseItemsFor(metr->pairwise, m.pairwiseCalibrated, anySideB);
    if (PropItem* i = Item(kRig3DUsePairwise)) {
        i->SetCheck(pairwise.checked);
        i->SetReadOnly(!pairwise.editable);
    }
    ApplyPairwiseVisibility();
    // The refresh also writes here. The permitted range follows the square size, and the tolerance
    // fitted to it is stored back before the slider is filled, so that the reconstruction and the
    // row hold the same number. A change of grid type therefore has to be followed by this call.
    const threed::ToleranceRange range = threed::ToleranceRangeFor(m.options.squareSize, metr->tolerance);
    metr->tolerance = range.tolerance;
    if (PropItem* i = Item(kRig3DTolerance)) {
        i->SetValueRange(1, range.maximum);
        i->SetSliderRange(1, range.maximum);
        i->SetFloatValue(metr->tolerance);
    }
    if (PropItem* i = Item(kRig3DPairwiseTolerance)) i->SetValue(metr->pairwiseTolerance);
    if (PropItem* i = Item(kRig3DSource)) i->SetEnum(metr->fromDvt ? 2 : 1);
    if (PropItem* i = Item(kRig3DLoad)) i->SetValueText({});
    if (PropItem* i = Item(kRig3DTrajectory)) i->SetCheck(drawing.trajectory);
    if (PropItem* i = Item(kRig3DPointRadius)) {
        // The row's value is the level the slider moves over, while its text is the matching point
        // size times 1000, rounded: a size of 0.05 reads "50". Both are set so that they stay in
        // step.
        i->SetFloatValue(drawing.GetPointSizeLevel());
        i->SetValueText(RadiusText(drawing.GetPointSizeLevel()));
    }
    if (PropItem* i = Item(kRig3DConnectionWidth)) i->SetFloatValue(std::floor(drawing.connectionWidth));
    if (PropItem* i = Item(kRig3DConnect)) i->SetCheck(drawing.connectMarkers);
    const CMrkConnect& list = metr->Connections();
    // Only colours and markers are refreshed. Names and the number of groups are not, so code that
    // lengthens or shortens the list has to add or remove the rows itself, as AddConnection and
    // RemoveSelectedConnection do.
    for (int k = 0; k < list.GetCount(); ++k) {
        std::uint8_t r = 0, g = 0, b = 0;
        list.GetColor(k, r, g, b);
        if (PropItem* i = Item(kRig3DConnectionColor, k)) i->SetColor(r, g, b);
        if (PropItem* i = Item(kRig3DConnectionFirst, k)) i->SetEnum(threed::EntryOfMarker(list.GetFirstMarker(k)));
        if (PropItem* i = Item(kRig3DConnectionSecond, k)) i->SetEnum(threed::EntryOfMarker(list.GetSecondMarker(k)));
    }
    grid_.EndUpdate();
    updating_ = wasUpdating;
}

void PropWndRig::ApplySettingsVisibility()
{
    if (!host_.Reconstruction() || !built_) return;
    const bool cameras = host_.CameraConfiguration();
    for (std::uint32_t code :
         {kRig3DCategory, kRig3DReconstruction, kRig3DUsePairwise, kRig3DVisualizations, kRig3DTrajectory,
          kRig3DPointRadius, kRig3DConnectionWidth, kRig3DConnections, kRig3DConnect, kRig3DAddRemove})
        Show(code, true);
    // Live reconstruction records its file; the offline one starts, loads
    // and tells its status.
    for (std::uint32_t code : {kRig3DSource, kRig3DStart, kRig3DLoad, kRig3DStatus}) Show(code, !cameras);
    Show(kRig3DRecord, cameras);
    ApplyPairwiseVisibility();
}

void PropWndRig::LockSettingsItems()
{
    // Connection names and colours, the trajectory, the radius and the width are not in this list
    // and keep their state. The data source is even made editable below.
    for (std::uint32_t code : {kRig3DRecord, kRig3DUsePairwise, kRig3DTolerance, kRig3DPairwiseTolerance, kRig3DStart,
                               kRig3DLoad, kRig3DConnect, kRig3DAddRemove})
        if (PropItem* i = Item(code)) i->SetReadOnly(true);
    if (PropItem* i = Item(kRig3DSource)) i->SetReadOnly(false);
    if (threed::CMetr3D* metr = host_.Reconstruction())
        for (int k = 0; k < metr->Connections().GetCount(); ++k)
            for (std::uint32_t code : {kRig3DConnectionFirst, kRig3DConnectionSecond})
                if (PropItem* i = Item(code, k)) i->SetReadOnly(true);
}

void PropWndRig::EnableSettingsItems()
{
    threed::CameraRig* rig = host_.Rig();
    // These two rows are not simply unlocked: they stay read-only without a rig or without the
    // calibration data they depend on. In CalibrationEnded the refresh that follows also weighs
    // the camera sides for the pairwise box.
    if (PropItem* i = Item(kRig3DRecord)) i->SetReadOnly(!rig || !rig->Model().calibrated);
    if (PropItem* i = Item(kRig3DUsePairwise)) i->SetReadOnly(!rig || !rig->Model().pairwiseCalibrated);
    for (std::uint32_t code : {kRig3DTolerance, kRig3DPairwiseTolerance, kRig3DSource, kRig3DStart, kRig3DLoad,
                               kRig3DConnect, kRig3DAddRemove})
        if (PropItem* i = Item(code)) i->SetReadOnly(false);
    if (threed::CMetr3D* metr = host_.Reconstruction())
        for (int k = 0; k < metr->Connections().GetCount(); ++k)
            for (std::uint32_t code : {kRig3DConnectionFirst, kRig3DConnectionSecond})
                if (PropItem* i = Item(code, k)) i->SetReadOnly(false);
}

void PropWndRig::AddConnection()
{
    threed::CMetr3D* metr = host_.Reconstruction();
    if (!metr) return;
    // The list is extended first; the position it returns tells AddConnectionItems which name,
    // colour and markers to read.
    AddConnectionItems(threed::AddNamedConnection(metr->Connections()));
}

void PropWndRig::RemoveSelectedConnection()
{
    threed::CMetr3D* metr = host_.Reconstruction();
    const int k = selectedConnection_;
    // With nothing selected k is -1 and the command ends here, as it does for a position the list
    // no longer has.
    if (!metr || k < 0 || k >= metr->Connections().GetCount()) return;
    CMrkConnect& list = metr->Connections();
    // The groups from k on are made again one place down: the identifiers
    // stay dense, the captions keep their connections' ids.
    updating_ = true;
    grid_.BeginUpdate();
    // The groups are removed while the list still has its old length. With three connections and k
    // = 1, groups 1 and 2 go; after RemoveConnection the count is 2, and the next loop makes group
    // 1 again from what was position 2. Shrinking the list first would leave group 2 behind in the
    // grid.
    for (int i = k; i < list.GetCount(); ++i) grid_.Remove(RigItemId(i, kRig3DConnectionName));
    list.RemoveConnection(k);
    for (int i = k; i < list.GetCount(); ++i) AddConnectionItems(i);
    grid_.EndUpdate();
    updating_ = false;
    // AddConnectionItems writes this text too, but not when the connection at the end of the list
    // was removed, since the loop then adds nothing. Removing the only connection has to show "0".
    if (PropItem* i = Item(kRig3DAddRemove)) i->SetValueText(Number(list.GetCount()));
    // Position k may now belong to the next connection, which a second press of Remove must not
    // take without being selected.
    selectedConnection_ = -1;
}

void PropWndRig::RenameConnection(int k)
{
    threed::CMetr3D* metr = host_.Reconstruction();
    PropItem* item = Item(kRig3DConnectionName, k);
    if (!metr || !item || k < 0 || k >= metr->Connections().GetCount()) return;
    CMrkConnect& list = metr->Connections();
    // The row already holds the typed text, so the old name is copied from the list to be put back
    // if the new one is refused. The list changes only after the check has passed.
    const std::string kept = list.GetName(k);
    const std::string refusal = threed::ConnectionNameRefusal(list, k, item->ValueText());
    if (!refusal.empty()) {
        host_.Warn(refusal);
        item->SetValueText(kept);
        return;
    }
    list.SetName(k, item->ValueText());
}

void PropWndRig::OnGridSelection(PropItemId id)
{
    // Selecting another kind of row does not clear the choice. If pressing Remove selects the
    // Add/Remove row, the connection picked before is still known.
    if (zorvui::ItemIdLowWord(id) == kRig3DConnectionName)
        selectedConnection_ = static_cast<int>(zorvui::ItemIdHighWord(id));
}

bool PropWndRig::OnSettingsValueChanged(PropItemId id)
{
    const auto code = zorvui::ItemIdLowWord(id);
    // The category's codes lie in one range, 1524 to 1545, so 1523, a camera side, returns false
    // and goes on to the calibration switch. Past this point the answer is true even if nothing
    // could be done, which keeps settings items out of that switch. A new settings code has to
    // fall inside the range.
    if (code < kRig3DCategory || code > kRig3DConnectionSecond) return false;
    threed::CMetr3D* metr = host_.Reconstruction();
    PropItem* item = grid_.Find(id);
    if (!metr || !item) return true;
    const int k = static_cast<int>(zorvui::ItemIdHighWord(id));
    HZN_VisualizStruct3D& drawing = host_.Drawing3D();
    switch (code) {
    case kRig3DSource: metr->fromDvt = item->GetEnum() != 1; break;
    case kRig3DUsePairwise:
        metr->pairwise = item->GetCheck();
        ApplyPairwiseVisibility();
        break;
    case kRig3DTolerance: metr->tolerance = item->GetFloatValue(); break;
    case kRig3DPairwiseTolerance: metr->pairwiseTolerance = item->GetFloatValue(); break;
    case kRig3DStart:
        // Both categories are read again once the host returns, because the status row and the
        // locks depend on what the reconstruction and the model then hold.
        host_.StartOfflineReconstruction();
        UpdateCalibrationItems();
        UpdateSettingsItems();
        break;
    case kRig3DLoad:
        host_.LoadReconstructionFile();
        UpdateCalibrationItems();
        UpdateSettingsItems();
        ApplyVideoConfiguration();
        break;
    case kRig3DRecord: metr->record = item->GetCheck(); break;
    case kRig3DTrajectory:
        drawing.trajectory = item->GetCheck();
        host_.Redraw3DView(false);
        break;
    case kRig3DPointRadius:
        drawing.SetPointSizeLevel(static_cast<int>(item->GetFloatValue()));
        item->SetValueText(RadiusText(drawing.GetPointSizeLevel()));
        host_.Redraw3DView(true);
        break;
    case kRig3DConnectionWidth:
        // The inner cast drops the fraction, so 3.7 is stored as 3.0, in line with the floor taken
        // when the slider is filled.
        drawing.connectionWidth = static_cast<float>(static_cast<int>(item->GetFloatValue()));
        host_.Redraw3DView(true);
        break;
    case kRig3DConnect:
        drawing.connectMarkers = item->GetCheck();
        host_.Redraw3DView(false);
        break;
    case kRig3DAddRemove:
        if (item->GetPressedButton() == 1) AddConnection();
        if (item->GetPressedButton() == 2) RemoveSelectedConnection();
        if (drawing.connectMarkers) host_.Redraw3DView(false);
        break;
    case kRig3DConnectionName: RenameConnection(k); break;
    case kRig3DConnectionColor:
        if (item->IsColorClicked() && k < metr->Connections().GetCount()) {
            std::uint8_t r = 0, g = 0, b = 0;
            metr->Connections().GetColor(k, r, g, b);
            // The chooser works on one packed number with red in the high byte. The colour 220,
            // 233, 255 becomes 0xDCE9FF, and shifting that right by 8 and masking gives 0xE9,
            // which is 233 again. The list and the row change only if the chooser returns true.
            std::uint32_t rgb = static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
            if (host_.ChooseColour(rgb)) {
                r = static_cast<std::uint8_t>(rgb >> 16 & 0xFF);
                g = static_cast<std::uint8_t>(rgb >> 8 & 0xFF);
                b = static_cast<std::uint8_t>(rgb & 0xFF);
                metr->Connections().SetColor(k, r, g, b);
                item->SetColor(r, g, b);
            }
            host_.Redraw3DView(false);
        }
        break;
    case kRig3DConnectionFirst:
        if (k < metr->Connections().GetCount())
            metr->Connections().SetFirstMarker(k, threed::MarkerOfEntry(item->GetEnum()));
        break;
    case kRig3DConnectionSecond:
        if (k < metr->Connections().GetCount())
            metr->Connections().SetSecondMarker(k, threed::MarkerOfEntry(item->GetEnum()));
        break;
    default: break;
    }
    return true;
}

}  // namespace brennot::properties
