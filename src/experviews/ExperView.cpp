/*
 * Fills the three grids from the experiment list the host owns, and turns grid edits and commands
 * into changes of that list and of the files behind it. Refresh and the Fill and Show methods only
 * copy from the list to the cells, with the list's current experiment index as the shared state
 * they all read. Edits come back from the grids through the host interfaces this class implements.
 * A descriptor or comment edit changes memory first, then the file, and is undone in memory when
 * the write fails. The grids have to be created by InitialUpdate before Refresh does anything.
 */
#include "experviews/ExperView.h"

#include "experiments/ExperimentEdits.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/StoreNames.h"
#include "platform/CLocale.h"

namespace brennot::experviews {

using platform::formatC;
using zorvui::kAlignLeft;
using zorvui::kGridHeadingColor;

ExperView::ExperView(ExperViewHost& host) : host_(host) {}

const HZN_ExperimentList& ExperView::List() const { return host_.List(); }

// Null when the list has no current experiment, so callers test the result before using it. It is
// looked up afresh on each call, because deleting, converting or reloading can change what the
// list holds.
HZN_Experiment* ExperView::Current() const { return host_.List().CurrentExperiment(); }

bool ExperView::CanSwitchExperiment()
{
    // The namespace is written out because the member of the same name hides the free function
    // inside this class. The lambda is what carries the refusal text to the host's message box.
    return experviews::CanSwitchExperiment(host_.SwitchNow(), [this](const std::string& t) { host_.ShowMessage(t); });
}

// ---- Filling ------------------------------------------------------------------------

void ExperView::InitialUpdate()
{
    // The three grids are created before any cell is written, and Refresh tests the experiment
    // grid's created state before it proceeds.
    config_.Create();
    experiments_.Create();
    descriptors_.Create();
    ShowRecordingFolder(host_.RecordingFolder());
    for (int row : {UGExperConfigGrid::kSessionsIn, UGExperConfigGrid::kCurrentOverlay}) {
        config_.Model().QuickSetText(1, row, "N/A");
        config_.SetValueNormal(row);
    }
    RefillExperimentGrid();
    Refresh();
}

// Does nothing before the grids are created. Selecting the row comes after the refill, since a
// refill starts from zero rows and SelectExperimentRow ignores an index with no row.
void ExperView::Refresh()
{
    if (!experiments_.IsCreated()) return;
    // While a name is being edited the rows stay as they are, because rebuilding them would remove
    // the cell under the open editor.
    if (!experiments_.IsEditing()) RefillExperimentGrid();
    ShowRecordingFolder(host_.RecordingFolder());
    const int current = host_.List().GetCurrentExperiment();
    if (Current())
        SelectExperimentRow(current);
    else
        ClearExperimentDisplay();
    ShowCurrentExperimentName();
    ShowSessionModeCaption();
}

void ExperView::RefillExperimentGrid()
{
    // AddExperimentRow only appends, so the old rows go first; otherwise each refill would add the
    // whole list again.
    experiments_.Model().SetNumberRows(0);
    for (int i = 0; i < host_.List().ExperimentCount(); ++i) AddExperimentRow(i);
    ShowCurrentExperimentName();
}

void ExperView::AddExperimentRow(int index)
{
    const HZN_Experiment* e = host_.List().Experiment(index);
    if (!e) return;
    zorvui::GridModel& g = experiments_.Model();
    g.SetRedraw(false);
    const int row = g.AppendRow();
    // Column -1 is the side heading and takes the heading colour; columns 0 to 3 are name, session
    // count, date and time.
    g.QuickSetBackColor(-1, row, experiments_.GetHeadingColour());
    for (int c = 0; c < 4; ++c) {
        g.QuickSetBackColor(c, row, experiments_.GetDataColour());
        g.QuickSetAlignment(c, row, kAlignLeft);
    }
    const SessionTime& t = e->creationTime;
    g.QuickSetText(0, row, e->name);
    // Month comes first and is zero-padded: 7 March 2021 gives "03.07.2021".
    g.QuickSetText(2, row, formatC("%02d.%02d.%04d", t.month, t.day, t.year));
    g.QuickSetText(3, row, formatC("%02d:%02d:%02d", t.hour, t.minute, t.second));
    g.QuickSetText(1, row, formatC("%d", static_cast<int>(e->sessions.size())));
    g.SetRedraw(true);
    g.RedrawAll();
}

void ExperView::ShowRecordingFolder(const std::string& text)
{
    config_.Model().QuickSetText(1, UGExperConfigGrid::kRecordingFolder, text);
}

void ExperView::ShowCurrentExperimentName()
{
    const HZN_Experiment* e = Current();
    zorvui::GridModel& g = config_.Model();
    // With no current experiment both facts fall back to "N/A" in the normal colour, overlay
    // included, so ShowCurrentOverlay is not needed on this path.
    if (!e) {
        for (int row : {UGExperConfigGrid::kSessionsIn, UGExperConfigGrid::kCurrentOverlay}) {
            g.QuickSetText(1, row, "N/A");
            config_.SetValueNormal(row);
        }
        return;
    }
    g.QuickSetText(1, UGExperConfigGrid::kSessionsIn, e->name);
    config_.SetValueAlert(UGExperConfigGrid::kSessionsIn);
    ShowCurrentOverlay();
}

void ExperView::ShowCurrentOverlay()
{
    const HZN_Experiment* e = Current();
    const int overlay = host_.List().GetCurrentOverlay();
    const int row = UGExperConfigGrid::kCurrentOverlay;
    // The index is checked against both ends before it is used: with three overlays, 0 to 2 show a
    // name, while -1 (none chosen) and 3 show "N/A". The version test precedes the look at the
    // overlays, so an older experiment shows "N/A" whatever the index.
    if (e && e->IsVersionAtLeast4_1_2() && overlay >= 0 && overlay < static_cast<int>(e->overlays.size())) {
        config_.Model().QuickSetText(1, row, e->overlays[static_cast<std::size_t>(overlay)]->GetName());
        config_.SetValueAlert(row);
    } else {
        config_.Model().QuickSetText(1, row, "N/A");
        config_.SetValueNormal(row);
    }
}

// `index` picks the row to mark, but the descriptors filled in are those of the list's current
// experiment. The list therefore has to have `index` as current before this is called, as Refresh
// ensures by passing the list's own index.
void ExperView::SelectExperimentRow(int index)
{
    zorvui::GridModel& g = experiments_.Model();
    if (index < 0 || index >= g.GetNumberRows()) return;
    g.SetCurrentCell(0, index);
    g.SelectRange(0, index, 3, index);
    experiments_.MarkRow(index);
    FillDescriptorGrid();
}

// Clears the display only; the list keeps its state. ClearSelection is the one that also resets
// the list's indexes.
void ExperView::ClearExperimentDisplay()
{
    descriptors_.Model().SetNumberRows(0);
    experiments_.ClearRowMarks();
    config_.Model().QuickSetText(1, UGExperConfigGrid::kSessionsIn, "N/A");
    config_.SetValueNormal(UGExperConfigGrid::kSessionsIn);
}

// Rewrites the caption in column 0, not the value beside it. Outside the file configuration the
// caption from the grid's setup stays.
void ExperView::ShowSessionModeCaption()
{
    if (host_.VideoConfiguration() != 2) return;
    config_.Model().QuickSetText(0, UGExperConfigGrid::kSessionsIn,
                                 host_.List().IsReviewMode() ? "Showing Sessions in" : "Adding Sessions to");
}

void ExperView::UpdateSessionCount()
{
    const HZN_Experiment* e = Current();
    if (!e) return;
    // The current experiment's list index serves directly as the grid row, and column 1 is the
    // session count that AddExperimentRow writes.
    experiments_.Model().QuickSetText(1, host_.List().GetCurrentExperiment(),
                                      formatC("%d", static_cast<int>(e->sessions.size())));
}

void ExperView::FillDescriptorGrid()
{
    const HZN_Experiment* e = Current();
    // Leaves before redraw is switched off, so no early return can leave the grid frozen.
    if (!e) return;
    zorvui::GridModel& g = descriptors_.Model();
    g.SetRedraw(false);
    const DescriptorList& values = e->descriptors.values;
    g.SetNumberRows(static_cast<int>(values.size()));
    for (int row = 0; row < static_cast<int>(values.size()); ++row) {
        const HZN_BasicDescr& d = *values[static_cast<std::size_t>(row)];
        // Each cell is reset before it is filled, so that a row reused from another experiment
        // keeps no old text, alignment or tag.
        g.Cell(-1, row) = zorvui::GridCell{};
        g.QuickSetBackColor(-1, row, kGridHeadingColor);
        for (int c = 0; c < 3; ++c) {
            g.Cell(c, row) = zorvui::GridCell{};
            g.QuickSetBackColor(c, row, descriptors_.GetDataColour());
        }
        g.QuickSetText(0, row, d.GetName());
        g.QuickSetAlignment(0, row, kAlignLeft);
        g.QuickSetParam(0, row, 0);
        switch (d.GetKind()) {
        case kDescrInt: g.QuickSetText(1, row, formatC("%d", d.GetIntValue())); break;
        case kDescrFloat: g.QuickSetText(1, row, FloatCellText(d.GetFloatValue())); break;
        case kDescrText: g.QuickSetText(1, row, d.GetTextValue()); break;
        // `continue` goes on with the loop over the rows, not just out of the switch: a descriptor
        // of another kind shows its name, while its value and type cells stay blank and untagged.
        default: continue;
        }
        g.QuickSetAlignment(1, row, kAlignLeft);
        // The tag tells the keystroke filter which characters this cell accepts, so it has to
        // follow the descriptor's kind; the name cell above gets 0.
        g.QuickSetParam(1, row, ValueTagOf(d));
        g.QuickSetText(2, row, d.GetKind() == kDescrText ? "Text" : "Numeric");
        g.QuickSetAlignment(2, row, kAlignLeft);
    }
    g.SetRedraw(true);
    g.RedrawAll();
}

// Resets the list's current experiment, session and overlay to -1 along with the display. Code
// that still needs the current index, such as the erase in OnDeleteExperiment, has to run before
// this.
void ExperView::ClearSelection()
{
    HZN_ExperimentList& list = host_.List();
    list.ClearOpenedMarks();
    list.SetCurrentExperiment(-1);
    list.SetCurrentSession(-1);
    list.SetCurrentOverlay(-1);
    list.SetCameraCount(host_.SourceCount());
    descriptors_.Model().SetNumberRows(0);
    experiments_.ClearRowMarks();
}

// ---- Renames and values --------------------------------------------------------------

bool ExperView::RenameExperiment(int row, const std::string& name)
{
    // Tested first because back() below is undefined on an empty string.
    if (name.empty()) {
        host_.ShowMessage("Experiment name cannot be blank");
        return false;
    }
    if (name.back() == '.') {
        host_.ShowMessage("Experiment name cannot end with dot symbol");
        return false;
    }
    HZN_Experiment* e = host_.List().Experiment(row);
    if (!e) return false;
    // An unchanged name closes the edit without touching the disk, and before the path check, so
    // leaving a name alone is never refused.
    if (name == e->name) return true;
    // A pasted name passes no keystroke filter: the whole text is checked.
    if (!IsSafePathComponent(name, kNameChars)) {
        host_.ShowMessage("Experiment name cannot contain \"/\", \"\\\", \"..\" or control characters");
        return false;
    }
    std::string message;
    // The message is filled by the store and shown as it stands; returning false then keeps the
    // editor open for another try.
    if (!RenameStoredExperiment(host_.List().Root(), *e, name, host_.SourceCount(), &message)) {
        host_.ShowMessage(message);
        return false;
    }
    config_.Model().QuickSetText(1, UGExperConfigGrid::kSessionsIn, e->name);
    config_.SetValueAlert(UGExperConfigGrid::kSessionsIn);
    return true;
}

bool ExperView::RenameDescriptor(int row, const std::string& text)
{
    if (text.empty()) {
        host_.ShowMessage("Descriptor name cannot be blank");
        return false;
    }
    HZN_Experiment* e = Current();
    // True here means there is nothing to rename, so the edit closes with no change made.
    if (!e || row < 0 || row >= static_cast<int>(e->descriptors.values.size())) return true;
    HZN_BasicDescr& d = *e->descriptors.values[static_cast<std::size_t>(row)];
    if (text == d.GetName()) return true;
    // The row's own name is skipped and the comparison is exact, so "Dose" and "dose" count as
    // different names.
    for (std::size_t i = 0; i < e->descriptors.values.size(); ++i) {
        if (static_cast<int>(i) != row && e->descriptors.values[i]->GetName() == text) {
            host_.ShowMessage(
                "Descriptor with such name already exists for this experiment. Please pick up a different descriptor "
                "name");
            return false;
        }
    }
    const std::string old = d.GetName();
    // The writer receives the experiment and the row but not the text, so the new name must
    // already be in memory when it is called. The old one is kept to put back if the write fails.
    d.SetName(text);
    std::string error;
    if (!WriteDescriptorNameInPlace(host_.List().Root(), *e, row, &error)) {
        d.SetName(old);
        host_.ShowMessage("The descriptor name could not be saved: " + error);
        return false;
    }
    return true;
}

bool ExperView::SetDescriptorValue(int row, const std::string& text)
{
    HZN_Experiment* e = Current();
    if (!e || row < 0 || row >= static_cast<int>(e->descriptors.values.size())) return true;
    HZN_BasicDescr& d = *e->descriptors.values[static_cast<std::size_t>(row)];
    // A full copy is taken before the change because the old value may be text, an integer or a
    // float; the failure path reads back the one that matches the type.
    const std::unique_ptr<HZN_BasicDescr> before = d.Clone();
    switch (d.GetType()) {
    case kDescrText: static_cast<HZN_StringDescr&>(d).SetValue(text); break;
    case kDescrInt: {
        int v = 0;
        // Text that does not start with a number is stored as 0 rather than refused. The float
        // case does the same.
        if (platform::sscanfC(text.c_str(), "%d", &v) != 1) v = 0;
        static_cast<HZN_IntDescr&>(d).SetValue(v);
        break;
    }
    case kDescrFloat: {
        float v = 0.0f;
        if (platform::sscanfC(text.c_str(), "%f", &v) != 1) v = 0.0f;
        static_cast<HZN_FloatDescr&>(d).SetValue(v);
        break;
    }
    default: return true;
    }
    std::string error;
    if (!WriteDescriptorValueInPlace(host_.List().Root(), *e, row, &error)) {
        // The value in memory stays what the file holds.
        if (d.GetType() == kDescrText) static_cast<HZN_StringDescr&>(d).SetValue(before->GetTextValue());
        if (d.GetType() == kDescrInt) static_cast<HZN_IntDescr&>(d).SetValue(before->GetIntValue());
        if (d.GetType() == kDescrFloat) static_cast<HZN_FloatDescr&>(d).SetValue(before->GetFloatValue());
        host_.ShowMessage("The descriptor value could not be saved: " + error);
        return false;
    }
    // Refilling shows the value as stored, not as typed: "abc" entered in an integer cell comes
    // back as "0".
    FillDescriptorGrid();
    return true;
}

// ---- Commands ----------------------------------------------------------------------

bool ExperView::HandleCommand(int id)
{
    switch (id) {
    case kCmdRecordingFolder: OnRecordingFolder(); return true;
    case kCmdAddExperiment: OnAddExperiment(); return true;
    case kCmdDeleteExperiment: OnDeleteExperiment(); return true;
    case kCmdOverlays: OnOverlays(); return true;
    case kCmdRestoreOriginalOverlay: OnRestoreOriginalOverlay(); return true;
    case kCmdExperimentOptions: host_.EditOptions(); return true;
    case kCmdExperimentComment: OnEditExperimentComment(); return true;
    case kCmdConvertExperiment: OnConvertExperiment(); return true;
    default: return false;
    }
}

// Where the sources are not ready, `s` is left as the caller passed it while the command still
// counts as handled.
bool ExperView::UpdateCommand(int id, CommandUiState& s) const
{
    const HZN_Experiment* e = Current();
    const bool busy = host_.IsBusy();
    const bool free = !host_.IsArmed() && !host_.AllSourcesRecording();
    switch (id) {
    case kCmdAddExperiment:
    case kCmdRecordingFolder:
    case kCmdExperimentOptions:
        if (!host_.SourcesReady()) return true;
        s.enabled = free && !busy;
        return true;
    case kCmdDeleteExperiment:
        if (!e) {
            s.enabled = false;
            return true;
        }
        // With cameras, deletion also needs the system not armed and not all sources recording; in
        // the other configuration only a running analysis or export blocks it.
        if (host_.VideoConfiguration() == 1) {
            if (!host_.SourcesReady()) return true;
            s.enabled = free && !busy;
        } else {
            s.enabled = !busy;
        }
        return true;
    // The null test on `e` comes first and short-circuits, so no descriptors are read without an
    // experiment.
    case kCmdExperimentComment: s.enabled = e && !e->descriptors.comments.empty() && !busy; return true;
    case kCmdConvertExperiment: s.visible = e && !e->IsVersionAtLeast4_1_3(); return true;
    case kCmdOverlays:
        s.visible = host_.VideoConfiguration() == 2;
        // Starts from `visible`, so a hidden button is also disabled.
        s.enabled = s.visible && e && e->IsVersionAtLeast4_1_3() && !busy;
        return true;
    case kCmdRestoreOriginalOverlay: s.visible = false; return true;
    default: return false;
    }
}

void ExperView::OnAddExperiment()
{
    if (!host_.NewExperiment()) return;
    host_.CloseVideoFiles();
    // The new experiment is taken to be the last in the list: with four before it, index 4 is
    // added as row 4, and that row is then posted for selection. The row is not marked here; that
    // waits for the frame to act on the message.
    AddExperimentRow(host_.List().ExperimentCount() - 1);
    ShowCurrentExperimentName();
    host_.PostSelectExperiment(experiments_.Model().GetNumberRows() - 1);
}

void ExperView::OnDeleteExperiment()
{
    HZN_ExperimentList& list = host_.List();
    HZN_Experiment* e = Current();
    if (!e) return;
    if (!host_.AskYesNo("Selected experiment with all files and subfolders will be deleted. Proceed?")) return;
    // The video files are closed first, since Windows generally refuses to delete a file that is
    // still open.
    host_.CloseVideoFiles();
    std::string error;
    if (!DeleteExperimentFolder(list.Root(), e->name, &error)) host_.ShowMessage(error);
    // Uses the current index, so it has to come before ClearSelection sets that to -1. `e` is not
    // used after this point, its name having been read for the folder above.
    list.experiments.erase(list.experiments.begin() + list.GetCurrentExperiment());
    ClearSelection();
    ShowCurrentExperimentName();
    // The rows are rebuilt after the erase so that row numbers match the shortened list again.
    RefillExperimentGrid();
    list.ResetAnalysisInterval();
    host_.RestoreFactorySettings();
    host_.ExperimentDeleted();
}

void ExperView::OnConvertExperiment()
{
    if (!Current()) return;
    if (IsFileConfiguration()) host_.CloseVideoFiles();
    std::string error;
    // A failure with no reason given passes without a message box.
    if (!host_.ConvertCurrentExperiment(&error) && !error.empty()) host_.ShowMessage(error);
    // Its settings now lie in the master overlay, which is the one in use.
    const HZN_Experiment* e = Current();
    // Only a missing choice (an index below 0) is replaced; an overlay already selected stays
    // selected.
    if (e && e->IsVersionAtLeast4_1_2() && !e->overlays.empty() && host_.List().GetCurrentOverlay() < 0)
        host_.List().SetCurrentOverlay(0);
    ShowCurrentOverlay();
    // Posted whether or not the conversion succeeded, because the files were closed above in
    // either case and the experiment has to be selected again.
    if (IsFileConfiguration()) host_.PostSelectExperiment(host_.List().GetCurrentExperiment());
}

void ExperView::OnOverlays()
{
    if (!host_.List().IsAnalyzeSessionDataMode()) {
        host_.ShowMessage(
            "Selecting and editing overlays is available in \"Analyze Session Data\" mode only. Please switch from "
            "\"Add New Sessions\" mode to \"Analyze Session Data\" mode");
        return;
    }
    host_.ShowOverlayManager();
    ShowCurrentOverlay();
}

void ExperView::OnRecordingFolder()
{
    host_.ChangeRecordingFolder();
    ShowRecordingFolder(host_.RecordingFolder());
    // The list may have been loaded anew from another folder, so rows, selection and descriptors
    // are all taken from it again.
    Refresh();
}

void ExperView::OnRestoreOriginalOverlay()
{
    // Its button is never shown; a current overlay of 0 is what the frame's
    // selection of the experiment gives anyway.
    if (!Current()) return;
    host_.PostSelectExperiment(host_.List().GetCurrentExperiment());
}

void ExperView::OnEditExperimentComment()
{
    HZN_Experiment* e = Current();
    // The emptiness test guards front(), which is undefined on an empty list.
    if (!e || e->descriptors.comments.empty()) return;
    HZN_BasicDescr& c = *e->descriptors.comments.front();
    const std::string before = c.GetType() == kDescrComment ? c.GetTextValue() : std::string();
    const std::optional<std::string> text = host_.EditComment(before);
    // Cancel and unchanged text both end here without a write. An emptied comment differs from a
    // non-empty one, so it is saved like any other change.
    if (!text || *text == before || c.GetType() != kDescrComment) return;
    static_cast<HZN_CommentDescr&>(c).SetValue(*text);
    std::string error;
    if (!WriteExperimentCommentInPlace(host_.List().Root(), *e, &error)) {
        static_cast<HZN_CommentDescr&>(c).SetValue(before);
        host_.ShowMessage("The experiment comment could not be saved: " + error);
    }
}

}  // namespace brennot::experviews
