/*
 * Shows an experiment's sessions as rows and lets the user edit their variables and choose which
 * ones are analysed. FillSessions rebuilds the table and AddSessionRow adds or refills one row;
 * both write the cells through FillRow, which stores the session's index as a tag in column -2.
 * Later actions read that tag back through SessionOfRow to reach the session. The tags of the
 * other cells steer key filtering and colours. The inclusion lives in the session itself and the
 * check box mirrors it, so code that changes one has to change the other.
 */
#include "experviews/SessionGrids.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "experiments/ExperimentEdits.h"
#include "experiments/HZN_ExperimentList.h"
#include "experviews/ExperGrids.h"
#include "platform/CLocale.h"

namespace brennot::experviews {

using platform::formatC;
using zorvui::GridCell;
using zorvui::kAlignCenter;
using zorvui::kAlignLeft;
using zorvui::kAlignRight;
using zorvui::kGridHeadingColor;

namespace {

constexpr int kBackspace = 8;
constexpr int kDelete = 127;
constexpr int kKeyUp = 38, kKeyDown = 40;
/// The same keys as the window reports them.
constexpr int kQtKeyUp = 0x01000013, kQtKeyDown = 0x01000015;

// An empty file name joined to a folder gives a path with an empty filename(), which is refused
// before the disk is asked. Folders and paths that cannot be queried fail the regular-file test
// without an exception.
bool Readable(const std::filesystem::path& path)
{
    std::error_code ec;
    if (path.filename().empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    // Opened to see that it can be read, and closed again at once.
    std::ifstream f(path, std::ios::binary);
    return static_cast<bool>(f);
}

}  // namespace

// The cap keeps variable columns below kColDate, so an experiment with many templates never
// overwrites the Date column. Templates beyond the cap have no column.
int VariableColumns(const HZN_Experiment& e) { return std::min(e.templates.Count(), static_cast<int>(kColDate)); }

// Whole hours and minutes are taken off in turn, and a fraction of a second is dropped, not
// rounded. 3725.9 seconds leave 125.9 after 1 hour and 5.9 after 2 minutes, giving "01:02:05".
// Hours are not wrapped at 24.
std::string DurationText(double seconds)
{
    // The negated comparison also catches NaN, for which every ordered comparison is false.
    if (!(seconds >= 0.0)) return "N/A";
    const double hours = std::floor(seconds / 3600.0);
    double rest = seconds - hours * 3600.0;
    const double minutes = std::floor(rest / 60.0);
    rest -= minutes * 60.0;
    const double secs = std::floor(rest);
    const auto part = [](double v) {
        const long long n = static_cast<long long>(v);
        return n > 9 ? formatC("%lld", n) : formatC("0%lld", n);
    };
    return part(hours) + ":" + part(minutes) + ":" + part(secs);
}

// Decides on one key from the text before that key is applied. Tag 1 takes up to 10 digits. Tag 2
// takes up to 6 characters with at most one point, so "12.5" accepts 7 but not another point. Tags
// 3 and 4 check only the length, and any other tag lets every key through.
bool SessionValueKeyAllowed(std::uint32_t tag, const std::string& text, int ch, std::size_t commentLimit)
{
    const bool erase = ch == kBackspace || ch == kDelete;
    const bool digit = ch >= '0' && ch <= '9';
    switch (tag) {
    case 1: return erase || (text.size() < 10 && digit);
    case 2:
        // Erasing is tested before the length; otherwise a full cell of 6 characters could not be
        // shortened.
        if (erase) return true;
        if (text.size() >= 6) return false;
        return digit || (ch == '.' && text.find('.') == std::string::npos);
    case 3: return zorvui::GridCtrl::LengthFilter(text, ch, 30);
    case 4: return zorvui::GridCtrl::LengthFilter(text, ch, commentLimit);
    default: return true;
    }
}

void UGTrialsGrid::OnSetup()
{
    model_.SetNumberCols(kSessionCols);
    model_.SetNumberRows(0);
    model_.popupMenu = true;
    model_.trimBlanks = true;
    model_.SetTopHeadingRows(1);
    model_.SetTopHeadingHeight(20);
    model_.SetSideHeadingCols(3);
    model_.SetColWidth(-3, 10);
    model_.SetColWidth(-2, 50);
    model_.SetColWidth(-1, 50);
    model_.multipleSelection = false;
    for (int c = -3; c < kSessionCols; ++c) {
        GridCell& h = model_.Cell(c, -1);
        h.alignment = kAlignCenter;
        h.style = zorvui::kStyleWrap;
        h.font = zorvui::kGridHeadingFont;
        if (c >= -2) {
            h.back = kGridHeadingColor;
            model_.ColumnDefault(c).font = zorvui::kGridColumnFont;
        }
        model_.SetColWidth(c, 0);
    }
    model_.QuickSetText(-1, -1, "Session/Cam #");
}

// Rebuilds headings and rows from the experiment. `folder` is passed on to ReadSessionDuration for
// each session, and the result decides both the Duration text and what the Analyze cell holds.
void UGTrialsGrid::FillSessions(const HZN_Experiment& e, const std::string& folder)
{
    model_.SetRedraw(false);
    model_.SetNumberRows(0);
    const int n = VariableColumns(e);
    for (int c = 0; c < n; ++c) {
        const HZN_BasicDescr* t = SessionTemplate(e, c);
        model_.QuickSetText(c, -1, t ? t->GetName() : std::string());
    }
    model_.QuickSetText(kColDate, -1, "Date");
    model_.QuickSetText(kColTime, -1, "Time");
    model_.QuickSetText(-1, -1, "Session/Src");
    model_.QuickSetText(kColDuration, -1, "Duration");
    model_.QuickSetText(kColAnalyze, -1, "Analyze");
    for (int c = -3; c < kSessionCols; ++c) model_.QuickSetBackColor(c, -1, kGridHeadingColor);
    for (std::size_t k = 0; k < e.sessions.size(); ++k) {
        const int row = model_.AppendRow();
        // FillRow comes first because it blanks the Duration and Analyze texts that the next calls
        // write.
        FillRow(e, row, static_cast<int>(k), false);
        const double seconds = e.ReadSessionDuration(static_cast<int>(k), folder);
        SetDuration(row, seconds);
        // A check box needs a positive duration and source tracks. Otherwise the cell gives the
        // reason: "No track" when only the tracks are missing, "N/A" when there is no positive
        // duration.
        if (seconds > 0 && host_.SourceTracks())
            SetAnalyzeCell(row, true, e.sessions[k]->included, nullptr);
        else
            SetAnalyzeCell(row, false, false, seconds > 0 ? "No track" : "N/A");
    }
    model_.SetRedraw(true);
    if (model_.GetNumberRows() > 0) model_.SetCurrentCell(0, 0);
}

// Writes the row of one session without rebuilding the others; a row that already exists is
// refilled in place. An index outside the experiment is ignored. The duration stays blank until
// UpdateDuration supplies it.
void UGTrialsGrid::AddSessionRow(const HZN_Experiment& e, int session)
{
    if (session < 0 || session >= static_cast<int>(e.sessions.size())) return;
    // Rows are the sessions in the experiment's order: the row of a session
    // is its index.
    model_.SetRedraw(false);
    while (model_.GetNumberRows() <= session) model_.AppendRow();
    // The last argument asks for full values: floats with two decimals, and comment texts, which a
    // refill leaves out.
    FillRow(e, session, session, true);
    const bool tracks = host_.SourceTracks();
    SetAnalyzeCell(session, tracks, tracks && e.sessions[static_cast<std::size_t>(session)]->included,
                   tracks ? nullptr : "No track");
    model_.SetRedraw(true);
}

// Column -2 shows the session's number but is tagged with its index, and SessionOfRow depends on
// the tag, not on the text. `session` has to be a valid index, because it is not checked here.
void UGTrialsGrid::FillRow(const HZN_Experiment& e, int row, int session, bool appended)
{
    const HZN_Trial& s = *e.sessions[static_cast<std::size_t>(session)];
    const auto fixed = [&](int col, const std::string& text, std::uint32_t tag, int align) {
        GridCell& c = model_.Cell(col, row);
        c.text = text;
        c.param = tag;
        c.alignment = align;
        c.back = kGridHeadingColor;
    };
    // The number that names the session's files (this store counts from 1).
    fixed(-2, formatC("%d", s.sessionNumber), static_cast<std::uint32_t>(session), kAlignRight);
    // Only sources above 0 are counted, so {1, 0, 3} gives "2Ph/1Beh".
    int photometry = 0;
    for (std::int32_t p : s.photometrySources) photometry += p > 0 ? 1 : 0;
    fixed(-1, formatC("%dPh/%dBeh", photometry, 1), kTagFiles, kAlignCenter);
    const int n = VariableColumns(e);
    for (int c = 0; c < n; ++c) {
        GridCell& cell = model_.Cell(c, row);
        // The cell is reset before the variable is looked up, so a session without this variable
        // ends with an empty, untagged cell and not with old content.
        cell = GridCell{};
        cell.alignment = kAlignLeft;
        cell.back = kSessionDataColor;
        const HZN_BasicDescr* d = SessionVariable(e, s, c);
        if (!d) continue;
        switch (d->GetType()) {
        case kDescrInt: cell.text = formatC("%d", d->GetIntValue()); break;
        case kDescrFloat:
            // A refill keeps the column narrow; the row of a new recording
            // shows the value whole.
            cell.text = appended ? formatC("%.2f", static_cast<double>(d->GetFloatValue()))
                                 : FloatCellText(d->GetFloatValue());
            break;
        case kDescrText: cell.text = d->GetTextValue(); break;
        default:
            // This continue belongs to the column loop, not to the switch, so the tag assignment
            // below is skipped too. OnEditKeystroke makes up for the absent tag.
            if (!appended) continue;  // comments stay out of a refill
            cell.text = d->GetTextValue();
            break;
        }
        cell.param = ValueTagOf(*d);
    }
    const SessionTime& t = s.recordingTime;
    // The month comes first: month 3 and day 7 begin the text with "03.07.".
    fixed(kColDate, formatC("%02d.%02d.%04d", t.month, t.day, t.year), kTagDate, kAlignLeft);
    fixed(kColTime, formatC("%02d:%02d:%02d", t.hour, t.minute, t.second), kTagTime, kAlignLeft);
    fixed(kColDuration, std::string(), kTagDuration, kAlignLeft);
    fixed(kColAnalyze, std::string(), kTagAnalyze, kAlignCenter);
}

// The box's state is kept as the text "1" or "0", which ToggleAnalyze and MarkAll read or write.
// `text` is used only without a box, and null then means an empty cell.
void UGTrialsGrid::SetAnalyzeCell(int row, bool checkBox, bool checked, const char* text)
{
    GridCell& c = model_.Cell(kColAnalyze, row);
    c.param = kTagAnalyze;
    c.back = kGridHeadingColor;
    if (checkBox) {
        c.type = zorvui::kCellCheckBox;
        c.text = checked ? "1" : "0";
        c.alignment = kAlignLeft;
    } else {
        c.type = zorvui::kCellNormal;
        c.text = text ? text : "";
        c.alignment = kAlignCenter;
    }
}

// Negative seconds stand for an unknown duration: DurationText returns "N/A" for them and the cell
// is centred.
void UGTrialsGrid::SetDuration(int row, double seconds)
{
    GridCell& c = model_.Cell(kColDuration, row);
    c.param = kTagDuration;
    c.text = DurationText(seconds);
    c.alignment = seconds < 0 ? kAlignCenter : kAlignLeft;
    model_.RedrawAll();
}

void UGTrialsGrid::UpdateDuration(int row, double seconds)
{
    model_.SetRedraw(false);
    SetDuration(row, seconds);
    model_.SetRedraw(true);
}

// A scene mismatch takes precedence over a missing scene when both are set. Columns -3 and -2 keep
// their colours, as the loop starts at -1.
void UGTrialsGrid::ColourSessionRow(const HZN_Experiment& e, int row)
{
    const int session = SessionOfRow(row);
    if (session < 0 || session >= static_cast<int>(e.sessions.size())) return;
    const HZN_Trial& s = *e.sessions[static_cast<std::size_t>(session)];
    for (int c = -1; c < kSessionCols; ++c) {
        GridCell& cell = model_.Cell(c, row);
        if (s.sceneMismatch) {
            cell.back = kSessionFirstMarkColor;
        } else if (s.sceneMissing) {
            cell.back = kSessionSecondMarkColor;
        } else {
            const std::uint32_t tag = cell.Param();
            // With no mark to show, the normal colour is worked out from the tag: tags from
            // kTagFiles to kTagAnalyze belong to the fixed cells, which have the heading colour.
            // FillRow therefore has to have tagged the row first.
            cell.back = c < 0 || (tag >= kTagFiles && tag <= kTagAnalyze) ? kGridHeadingColor : kSessionDataColor;
        }
    }
    model_.RedrawAll();
}

void UGTrialsGrid::ColourAllSessionRows(const HZN_Experiment& e)
{
    // ColourSessionRow asks for a redraw on each row, so the loop runs with redrawing switched
    // off.
    model_.SetRedraw(false);
    for (int r = 0; r < model_.GetNumberRows(); ++r) ColourSessionRow(e, r);
    model_.SetRedraw(true);
}

// Removes the rows and sets the column widths to 0. A later FillSessions brings rows back but sets
// no width.
void UGTrialsGrid::ClearSessions()
{
    for (int c = -3; c < model_.GetNumberCols(); ++c) model_.SetColWidth(c, 0);
    model_.SetNumberRows(0);
}

// The lock is read in three places: OnCellFetch greys the boxes, ToggleAnalyze refuses the click
// and MenuItemEnabled disables both menu items. Setting the same state again costs no redraw.
void UGTrialsGrid::SetAnalyzeLocked(bool locked)
{
    if (locked == analyzeLocked_) return;
    analyzeLocked_ = locked;
    model_.RedrawAll();
}

// Gives -1 for a row without a cell or tag. The index is not compared with the current experiment,
// so callers check its upper bound before using it.
int UGTrialsGrid::SessionOfRow(int row) const
{
    const GridCell* c = model_.FindCell(-2, row);
    if (!c || !c->param.has_value()) return -1;
    return static_cast<int>(*c->param);
}

// Switches one session in or out of the analysis. Switching on may be refused when files cannot be
// read; switching off needs no files. The session and its box are set to the same state before the
// host is told.
void UGTrialsGrid::ToggleAnalyze(int row)
{
    HZN_ExperimentList& list = host_.List();
    HZN_Experiment* e = list.CurrentExperiment();
    const int session = SessionOfRow(row);
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size())) return;
    GridCell& box = model_.Cell(kColAnalyze, row);
    if (box.Type() != zorvui::kCellCheckBox) return;
    // An analysis reads the inclusion as it groups the sessions: no change
    // while it runs, nor while recording, playing or exporting.
    if (analyzeLocked_ || host_.AnalysisRunning()) return;
    HZN_Trial& s = *e->sessions[static_cast<std::size_t>(session)];
    // This is the state the click asks for, the opposite of what the box shows now.
    const bool checked = box.Text() != "1";
    const auto show = [&](bool on) {
        box.text = on ? "1" : "0";
        model_.RedrawAll();
    };
    bool changed = false;
    // A session whose source index is not below the list's source count cannot be included,
    // whatever the click asked for.
    if (s.sourceIndex >= list.SourceCount()) {
        show(false);
        s.included = false;
    } else if (checked) {
        // The scene and calibration the analysis reads: those of the
        // overlay in use (the experiment folder for 4.1.1).
        const std::filesystem::path folder = list.SessionFileFolder();
        // Null means nothing stands against inclusion. From 4.1.2 on, both scene and calibration
        // have to be readable, and the scene is tried first, so it is the one named when both
        // fail. For 4.1.1 the scene alone decides.
        const char* refusal = nullptr;
        if (e->IsVersionAtLeast4_1_2()) {
            if (!Readable(folder / s.sceneFile))
                refusal = kSceneMissingText;
            else if (!Readable(folder / s.calibrationFile))
                refusal = kCalibrationMissingText;
        } else if (e->IsVersion4_1_1()) {
            if (!Readable(folder / s.sceneFile)) refusal = kSceneMissingText;
        } else {
            show(s.included);  // nothing to check, nothing changes
            host_.OnSessionChosen(row);
            return;
        }
        s.included = refusal == nullptr;
        // The box is set from the session and not from the click, so after a refusal it already
        // shows unchecked when the warning comes up.
        show(s.included);
        if (refusal) host_.Warn(refusal);
        changed = true;
    } else {
        s.included = false;
        show(false);
        changed = true;
    }
    if (changed) host_.OnAnalyzeChanged();
    host_.OnSessionChosen(row);
}

// Acts on the press and ignores the release. A click in the Analyze column returns early because
// ToggleAnalyze reports the chosen session itself; going on would report it twice.
void UGTrialsGrid::OnClick(int col, int row, bool pressed)
{
    if (!pressed || row < 0 || row >= model_.GetNumberRows()) return;
    if (col == kColAnalyze) {
        if (host_.List().CurrentExperiment() && model_.Resolved(col, row).Type() == zorvui::kCellCheckBox)
            ToggleAnalyze(row);
        return;
    }
    host_.OnSessionChosen(row);
}

// Unlike OnClick, this acts on the release. It also moves the current cell itself before telling
// the host.
void UGTrialsGrid::OnSideHeadingClick(int, int row, bool pressed)
{
    if (pressed || row < 0 || row >= model_.GetNumberRows()) return;
    model_.SetCurrentCell(0, row);
    host_.OnSessionChosen(row);
}

void UGTrialsGrid::OnDoubleClick(int col, int row)
{
    HZN_Experiment* e = host_.List().CurrentExperiment();
    if (!e || row < 0 || row >= model_.GetNumberRows()) return;
    // The host hears of the row before editing starts because OnEditStart looks at the list's
    // current session, not at the row it is given.
    host_.OnSessionChosen(row);
    if (col >= 0 && col < VariableColumns(*e)) model_.StartEdit();
}

void UGTrialsGrid::OnKeyDown(int& key)
{
    const bool up = key == kKeyUp || key == kQtKeyUp;
    const bool down = key == kKeyDown || key == kQtKeyDown;
    const int current = model_.GetCurrentRow();
    if ((!up && !down) || current < 0) return;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With 5 rows, Down on row 4 gives 5 and is held at 4.
    const int next = std::clamp(current + (down ? 1 : -1), 0, std::max(0, model_.GetNumberRows() - 1));
    GoTo(std::max(0, model_.GetCurrentCol()), next);
    host_.OnSessionChosen(next);
}

void UGTrialsGrid::OnCellFetch(int col, int row, GridCell& cell)
{
    // Locked Analyze boxes are drawn greyed.
    if (col == kColAnalyze && row >= 0 && analyzeLocked_ && cell.Type() == zorvui::kCellCheckBox)
        cell.style = cell.style.value_or(0) | zorvui::kStyleCheckDisabled;
    if (col != -3) return;
    // Column -3 serves as the pointer to the current row: the arrow is worked out at each fetch,
    // so it is not stored in any row.
    cell.type = row >= 0 && row == model_.GetCurrentRow() ? zorvui::kCellArrow : zorvui::kCellNormal;
}

bool UGTrialsGrid::OnEditStart(int col, int row)
{
    const HZN_ExperimentList& list = host_.List();
    const HZN_Experiment* e = list.CurrentExperiment();
    const int session = list.GetCurrentSession();
    if (!e || session < 0 || session >= static_cast<int>(e->sessions.size()) || row < 0) return false;
    return col >= 0 && col < VariableColumns(*e) &&
           SessionVariable(*e, *e->sessions[static_cast<std::size_t>(session)], col) != nullptr;
}

bool UGTrialsGrid::OnEditKeystroke(int col, int row, const std::string& text, int ch)
{
    const HZN_Experiment* e = host_.List().CurrentExperiment();
    std::uint32_t tag = model_.Resolved(col, row).Param();
    // A comment cell of a refill carries no tag: its kind comes from the experiment.
    if (tag == 0 && e && col >= 0 && col < e->templates.Count() &&
        e->templates.types[static_cast<std::size_t>(col)] == kDescrComment)
        tag = 4;
    return SessionValueKeyAllowed(tag, text, ch, kCommentChars);
}

// Cancelled edits and columns outside the variables return true without reaching the host. For the
// rest the host's answer is the result, and it gets `text` itself.
bool UGTrialsGrid::OnEditFinish(int col, int row, std::string& text, bool cancelled)
{
    const HZN_ExperimentList& list = host_.List();
    const HZN_Experiment* e = list.CurrentExperiment();
    if (cancelled || !e || list.GetCurrentSession() < 0 || col < 0 || col >= VariableColumns(*e)) return true;
    return host_.OnDescriptorValueEdited(row, col, text);
}

// Including needs a current experiment and source tracks. An unknown item number is never enabled.
bool UGTrialsGrid::MenuItemEnabled(int item) const
{
    const bool current = host_.List().CurrentExperiment() != nullptr;
    // Neither item while an analysis reads the inclusion.
    if (host_.AnalysisRunning() || analyzeLocked_) return false;
    if (item == kMenuIncludeAll) return current && host_.SourceTracks();
    return item == kMenuExcludeAll;
}

bool UGTrialsGrid::OnMenuStart(int, int, int) { return model_.popupMenu; }

void UGTrialsGrid::OnMenuCommand(int, int, int, int item)
{
    if (item == kMenuIncludeAll || item == kMenuExcludeAll) MarkAll(item == kMenuIncludeAll);
}

// Applies one inclusion state to the sessions shown. The menu condition is tested again here, so a
// running analysis or a lock stops the change even when the call does not come from an enabled
// item.
void UGTrialsGrid::MarkAll(bool included)
{
    HZN_Experiment* e = host_.List().CurrentExperiment();
    if (!e || !host_.SourceTracks() || !MenuItemEnabled(included ? kMenuIncludeAll : kMenuExcludeAll)) return;
    model_.SetRedraw(false);
    for (int r = 0; r < model_.GetNumberRows(); ++r) {
        const int session = SessionOfRow(r);
        if (session < 0 || session >= static_cast<int>(e->sessions.size())) continue;
        e->sessions[static_cast<std::size_t>(session)]->included = included;
        GridCell& box = model_.Cell(kColAnalyze, r);
        // Only real check boxes change their text, so "No track" and "N/A" remain readable.
        if (box.Type() == zorvui::kCellCheckBox) box.text = included ? "1" : "0";
    }
    model_.SetRedraw(true);
    // The host is told once, after the last row, and not once per session.
    host_.OnAnalyzeChanged();
}

}  // namespace brennot::experviews
