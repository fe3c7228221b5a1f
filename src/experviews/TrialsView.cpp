/*
 * Keeps the sessions grid, the list's current session and the stored session values in step. The
 * refresh methods read the current experiment from the host's list and rebuild or recolour the
 * rows, while grid events come back through the TrialsGridHost overrides, which check the session
 * index before using it. An edited value changes in memory first, is then written to the
 * experiment file, and goes back to its old value if the write fails. Commands enter at
 * HandleCommand, which asks UpdateCommand first, and the exports add their own checks before
 * handing the work to the host.
 */
#include "experviews/TrialsView.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "experiments/ExperimentEdits.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/SessionDataFiles.h"
#include "experiments/StoreNames.h"
#include "platform/CLocale.h"

namespace brennot::experviews {

namespace {

/// The side heading's width the share of the variables leaves out.
constexpr int kSideHeadingWidth = 110;
// Widths of the date, time, duration and Analyze columns, in that order, because FitColumns
// indexes them as kColDate + k. They add up to 240.
constexpr int kFixedWidths[] = {65, 55, 60, 60};

/// A variable's value from its typed text, by its kind.
void SetValueFromText(HZN_BasicDescr& d, const std::string& text)
{
    // The casts rely on GetType() naming the object's real class, so a new kind needs its own case
    // here and in CopyValue.
    switch (d.GetType()) {
    case kDescrText: static_cast<HZN_StringDescr&>(d).SetValue(text); break;
    case kDescrComment: static_cast<HZN_CommentDescr&>(d).SetValue(text); break;
    case kDescrInt: {
        int v = 0;
        // Text that does not start with a number, the empty text included, stores 0. Scanning
        // stops at the first character that does not fit, so "12abc" gives 12 and "3.7" gives 3.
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
    default: break;
    }
}

// Puts a saved value back after a failed write. The kind is taken from the target alone, so both
// descriptors must be of the same kind; the callers ensure this by passing a Clone() of the
// target.
void CopyValue(HZN_BasicDescr& to, const HZN_BasicDescr& from)
{
    switch (to.GetType()) {
    case kDescrText: static_cast<HZN_StringDescr&>(to).SetValue(from.GetTextValue()); break;
    case kDescrComment: static_cast<HZN_CommentDescr&>(to).SetValue(from.GetTextValue()); break;
    case kDescrInt: static_cast<HZN_IntDescr&>(to).SetValue(from.GetIntValue()); break;
    case kDescrFloat: static_cast<HZN_FloatDescr&>(to).SetValue(from.GetFloatValue()); break;
    default: break;
    }
}

}  // namespace

// Empty without a current experiment, so callers check for one before using the result as a path.
std::string TrialsView::Folder() const
{
    const HZN_ExperimentList& list = host_.List();
    const HZN_Experiment* e = list.CurrentExperiment();
    return e ? ExperimentPaths(list.Root(), e->name).folder.string() : std::string();
}

void TrialsView::InitialUpdate(int clientWidth)
{
    clientWidth_ = clientWidth;
    grid_.Create();
    RefreshSessionList();
}

// Rebuilds the rows, settles which session is current and then colours the rows. The columns are
// fitted with the last stored client width, so a refresh needs no size from the caller.
void TrialsView::RefreshSessionList()
{
    HZN_ExperimentList& list = host_.List();
    const HZN_ExperimentList::PropertiesUpdate updating(list);
    const HZN_Experiment* e = list.CurrentExperiment();
    zorvui::GridModel& m = grid_.Model();
    if (!e) {
        grid_.ClearSessions();
        m.RedrawAll();
        list.SetCurrentSession(-1);
    } else {
        FitColumns(clientWidth_);
        grid_.FillSessions(*e, Folder());
        const int count = static_cast<int>(e->sessions.size());
        const int current = list.GetCurrentSession();
        // With no sessions the current one becomes -1; an index still in range is kept; anything
        // else falls back to 0. For example, with 3 sessions left, 2 stays 2 but 4 becomes 0.
        list.SetCurrentSession(count == 0 ? -1 : current >= 0 && current < count ? current : 0);
        if (list.GetCurrentSession() >= 0) m.SetCurrentCell(0, list.GetCurrentSession());
        grid_.ColourAllSessionRows(*e);
    }
}

void TrialsView::RefreshDescriptorColumn(int column)
{
    const HZN_Experiment* e = host_.List().CurrentExperiment();
    if (!e || column < 0 || column >= e->templates.Count()) return;
    // The whole rows again: a column's cells follow its kind's rules.
    RefreshSessionList();
}

void TrialsView::RefreshSessionMarks()
{
    if (const HZN_Experiment* e = host_.List().CurrentExperiment()) grid_.ColourAllSessionRows(*e);
}

// The session index is passed on as the row index, so this relies on rows standing in session
// order. An index outside the experiment is ignored.
void TrialsView::RefreshSessionRowMarks(int session)
{
    const HZN_Experiment* e = host_.List().CurrentExperiment();
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size())) return;
    grid_.ColourSessionRow(*e, session);
}

void TrialsView::UpdateSessionDuration(int session)
{
    const HZN_Experiment* e = host_.List().CurrentExperiment();
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size())) return;
    // A session just recorded may have no row yet: with rows 0 to 2 shown, session 3 gets its row
    // here. This must come before UpdateDuration, which addresses that row.
    if (grid_.Model().GetNumberRows() <= session) grid_.AddSessionRow(*e, session);
    grid_.UpdateDuration(session, e->ReadSessionDuration(session, Folder()));
}

// Gives each variable column an equal share of the free width, or the width of its own name if
// that is larger. At width 800 with a scroll bar of 16, 800 - 240 - 110 - 16 leaves 434, so three
// variables get 144 each. The width is stored even without an experiment, for the next refresh.
void TrialsView::FitColumns(int width, int scrollBar)
{
    clientWidth_ = width;
    zorvui::GridModel& m = grid_.Model();
    // Every column starts at zero, side headings included, so variable columns the experiment does
    // not use stay hidden.
    for (int c = -m.SideHeadingCols(); c < m.GetNumberCols(); ++c) m.SetColWidth(c, 0);
    const HZN_Experiment* e = host_.List().CurrentExperiment();
    if (!e) return;
    m.SetColWidth(-1, 50);
    m.SetColWidth(-2, 50);
    m.SetColWidth(-3, 10);
    int fixed = 0;
    for (int k = 0; k < 4; ++k) {
        m.SetColWidth(kColDate + k, kFixedWidths[k]);
        fixed += kFixedWidths[k];
    }
    // Variables beyond the first 20 get no column, since column 20 is already the date. The check
    // for zero also guards the division below.
    const int n = std::min(e->templates.Count(), static_cast<int>(kColDate));
    if (n == 0) return;
    const int share = (width - fixed - kSideHeadingWidth - scrollBar) / n;
    for (int c = 0; c < n; ++c) {
        const HZN_BasicDescr* t = SessionTemplate(*e, c);
        const int own = host_.TextWidth(t ? t->GetName() : std::string()) + 10;
        // In a narrow window the share can be small or even negative; the column then takes its
        // name's width plus 10, and the columns together may exceed the client width.
        m.SetColWidth(c, share > 9 && share > own ? share : own);
    }
}

// The row is translated through the grid's own session tag. The session is made current before the
// host loads it, so code run by the load already sees the new choice.
void TrialsView::OnSessionChosen(int row)
{
    HZN_ExperimentList& list = host_.List();
    const HZN_Experiment* e = list.CurrentExperiment();
    const int session = grid_.SessionOfRow(row);
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size())) return;
    list.SetCurrentSession(session);
    host_.LoadSession(session);
}

void TrialsView::OnAnalyzeChanged()
{
    host_.RegroupSessions();
    host_.SaveInclusion();
}

// Returns false only when the file write fails. A row or column with no stored value behind it
// returns true without writing anything.
bool TrialsView::OnDescriptorValueEdited(int row, int col, const std::string& text)
{
    HZN_ExperimentList& list = host_.List();
    HZN_Experiment* e = list.CurrentExperiment();
    const int session = grid_.SessionOfRow(row);
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size()) || col < 0 || col >= e->templates.Count())
        return true;
    HZN_BasicDescr* d = SessionVariable(*e, *e->sessions[static_cast<std::size_t>(session)], col);
    if (!d) return true;
    // The copy is taken before the change because the write call receives the experiment and
    // indexes, not the text, so the new value must already be in memory when it runs.
    const std::unique_ptr<HZN_BasicDescr> before = d->Clone();
    SetValueFromText(*d, text);
    std::string error;
    if (WriteSessionVariableInPlace(list.Root(), *e, session, col, &error)) return true;
    // The value in memory stays what the file holds.
    CopyValue(*d, *before);
    host_.ShowMessage("The session's value could not be saved: " + error);
    return false;
}

void TrialsView::OnEditSessionComment()
{
    HZN_ExperimentList& list = host_.List();
    HZN_Experiment* e = list.CurrentExperiment();
    const int session = list.GetCurrentSession();
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size())) return;
    const int t = SessionCommentTemplate(*e);
    HZN_BasicDescr* comment = t < 0 ? nullptr : SessionVariable(*e, *e->sessions[static_cast<std::size_t>(session)], t);
    const std::string current = comment ? comment->GetTextValue() : std::string();
    const std::optional<std::string> text = host_.EditComment(current);
    // Cancel gives no text and ends here, while an empty text from OK is a real edit that clears
    // the comment. The comparison uses the limited text, so typing only beyond kCommentChars does
    // not cause a write.
    if (!text || !comment || LimitText(*text, kCommentChars) == current) return;
    const std::unique_ptr<HZN_BasicDescr> before = comment->Clone();
    static_cast<HZN_CommentDescr&>(*comment).SetValue(*text);
    std::string error;
    if (WriteSessionVariableInPlace(list.Root(), *e, session, t, &error)) return;
    CopyValue(*comment, *before);
    host_.ShowMessage("The session's comment could not be saved: " + error);
}

namespace {

/// The current session, when there is one.
const HZN_Trial* CurrentSession(const HZN_ExperimentList& list)
{
    const HZN_Experiment* e = list.CurrentExperiment();
    const int s = list.GetCurrentSession();
    if (!e || s < 0 || s >= static_cast<int>(e->sessions.size())) return nullptr;
    return e->sessions[static_cast<std::size_t>(s)].get();
}

/// The session's track file holds tracked points (LEDs, markers or the body).
bool HasTrack(const HZN_ExperimentList& list, const HZN_Trial& s)
{
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e) return false;
    const auto path = StorePath(ExperimentPaths(list.Root(), e->name).folder, s.trackFile, kNameChars);
    DataFileReader track;
    // The order matters: the path is tested before it is dereferenced, and the layout and objects
    // are read only once the file has opened.
    return path && path->extension() == ".bntk" && OpenSessionDataFile(*path, track) && track.LayoutKind() == 0 &&
           track.Objects().kind != RecordedObjects::kNone && track.Objects().activeCount > 0;
}

}  // namespace

std::string TrialsView::ResultsFolder() const
{
    const HZN_ExperimentList& list = host_.List();
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e) return {};
    const std::filesystem::path folder = ExperimentPaths(list.Root(), e->name).Results();
    std::error_code ec;
    // The error_code overload keeps a failed creation from throwing; the path is returned either
    // way.
    std::filesystem::create_directories(folder, ec);
    return folder.string();
}

void TrialsView::OnExportCoordinates()
{
    const HZN_Trial* s = CurrentSession(host_.List());
    if (!s) return;
    if (host_.List().GetSessionMode() != 0) {
        host_.ShowMessage(
            "To export coordinates for the selected session please switch to \"View Sessions As Recorded\" mode.");
        return;
    }
    if (!HasTrack(host_.List(), *s)) {
        host_.ShowMessage("This session doesn't have any tracking data, so tracking coordinates cannot be exported.");
        return;
    }
    if (host_.FilesPlaying()) {
        host_.ShowMessage("Please stop file playing first to be able to export coordinates.");
        return;
    }
    // The session's number as the grid shows it (the first recorded is 1).
    const std::string folder = ResultsFolder();
    // The source index counts from 0 and is shown from 1, so session 3 of source 0 proposes
    // "Session3_1_Coords". An empty answer means the dialog was cancelled and nothing starts.
    const std::string path = host_.ChooseResultFile(
        folder, platform::formatC("Session%d_%d_Coords", s->sessionNumber, s->sourceIndex + 1));
    if (!path.empty()) host_.StartSessionExport(SessionExportKind::kCoordinates, path);
}

void TrialsView::OnExportEvents()
{
    const HZN_Trial* s = CurrentSession(host_.List());
    if (!s) return;
    if (host_.List().GetSessionMode() != 0) {
        host_.ShowMessage(
            "To export events for the selected session please switch to \"View Sessions As Recorded\" mode.");
        return;
    }
    if (host_.FilesPlaying()) {
        host_.ShowMessage("Please stop file playing first to be able to export coordinates.");
        return;
    }
    host_.StopPlayback();
    const std::string folder = ResultsFolder();
    if (!host_.BehaviourVideoOpen()) {
        host_.ShowMessage(
            "Problem loading video file the selected trial. Video file is required for the event data "
            "export in \"View Sessions As Recorded\" mode");
        return;
    }
    // The 465, 560 and 410 nm sources, in the dialog's slot order.
    const auto& p = s->photometrySources;
    host_.OpenEventExport({p[k465nm], p[k560nm], p[k410nm]}, folder,
                          platform::formatC("Session%d_%d", s->sessionNumber, s->sourceIndex + 1));
}

void TrialsView::OnExportPhotometry(bool perWavelength)
{
    const HZN_Trial* s = CurrentSession(host_.List());
    if (!s) return;
    if (host_.List().GetSessionMode() != 0) {
        host_.ShowMessage(
            "To export photometry data for the selected session please switch to \"View Sessions As "
            "Recorded\" mode.");
        return;
    }
    // One negative source index is enough to refuse, because both forms of this export need every
    // wavelength.
    if (std::any_of(s->photometrySources.begin(), s->photometrySources.end(), [](std::int32_t i) { return i < 0; })) {
        host_.ShowMessage("This session doesn't have all photometry data to export.");
        return;
    }
    if (host_.FilesPlaying()) {
        host_.ShowMessage("Please stop file playing first to be able to export photometry data.");
        return;
    }
    const std::string folder = ResultsFolder();
    if (!perWavelength) {
        const std::string path = host_.ChooseResultFile(folder,
                                                        platform::formatC("Session%d_PhotoData", s->sessionNumber));
        if (!path.empty()) host_.StartSessionExport(SessionExportKind::kPhotometry, path);
        return;
    }
    // This form opens no save dialog: the host receives a base path without suffix or extension,
    // and the question lists the file names built from it, such as "Session3_465nm.csv".
    const std::string base =
        (std::filesystem::path(folder) / platform::formatC("Session%d", s->sessionNumber)).string();
    if (!host_.AskYesNo("Export photometry data per wavelength to files " + base + "_465nm.csv, " + base +
                        "_410nm.csv and " + base + "_560nm.csv."))
        return;
    host_.StartSessionExport(SessionExportKind::kPhotometryPerWavelength, base);
}

bool TrialsView::SessionCommandsAllowed() const
{
    const HZN_ExperimentList& list = host_.List();
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e || list.GetCurrentSession() < 0 || host_.JobRunning()) return false;
    const int config = host_.VideoConfiguration();
    // Armed or fully started cameras block the commands only in camera mode (1); the recording
    // check below applies in every mode.
    if (config == 1 && (host_.IsArmed() || host_.AllCamerasStarted())) return false;
    return !host_.AllSourcesRecording();
}

// Cases that do not set visible leave the caller's value as it was.
bool TrialsView::UpdateCommand(int id, CommandUiState& state) const
{
    switch (id) {
    case kCmdSessionComment:
    case kCmdSingleTrackView: state.enabled = SessionCommandsAllowed(); return true;
    case kCmdExportCoordinates:
    case kCmdExportEvents:
        state.visible = host_.VideoConfiguration() != 1;
        state.enabled = SessionCommandsAllowed();
        return true;
    case kCmdExportPhotometry:
    case kCmdExportPhotometryPerWavelength: {
        // The photometry exports exist for experiments that store the
        // photometry sources of their sessions.
        const HZN_Experiment* e = host_.List().CurrentExperiment();
        // The null test on the experiment must stand before the version call.
        state.visible = host_.VideoConfiguration() != 1 && host_.PhotometryMode() && e && e->IsVersionAtLeast4_1_4();
        state.enabled = SessionCommandsAllowed();
        return true;
    }
    case kCmdOpenSessionVideo: state.enabled = true; return true;
    default: return false;
    }
}

bool TrialsView::HandleCommand(int id)
{
    CommandUiState state;
    if (!UpdateCommand(id, state)) return false;
    // The update rule is applied again at execution, so a command sent while disabled or hidden
    // does nothing. It still returns true, because the command belongs to this view; false is kept
    // for unknown ids.
    if (!state.enabled || !state.visible) return true;
    switch (id) {
    case kCmdSessionComment: OnEditSessionComment(); break;
    case kCmdSingleTrackView: host_.ShowSingleTrackView(); break;
    case kCmdOpenSessionVideo: host_.LoadSessionVideos(); break;
    case kCmdExportCoordinates: OnExportCoordinates(); break;
    case kCmdExportEvents: OnExportEvents(); break;
    case kCmdExportPhotometry: OnExportPhotometry(false); break;
    case kCmdExportPhotometryPerWavelength: OnExportPhotometry(true); break;
    default: break;
    }
    return true;
}

}  // namespace brennot::experviews
