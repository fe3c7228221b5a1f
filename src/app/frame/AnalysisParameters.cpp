/*
 * Turns the analysis's element list into a property grid, carries the user's edits back into it,
 * and runs the analysis commands under their enable rules. RebuildGrid fills the grid;
 * OnGridNotify takes an item id apart, writes the switch or the measured object, saves, and keeps
 * the selection in step. The selection is held as a list position plus kind and zone or sequence
 * index, so that a changed list can be noticed. Changes of object, interval or grouping end in
 * StartAnalysis. While code itself changes the grid, updating_ is raised so that OnGridNotify
 * ignores the resulting notifications.
 */
#include "app/frame/AnalysisParameters.h"

#include <cctype>

#include "app/frame/FrameAnalysis.h"
#include "experiments/HZN_Experiment.h"
#include "experiments/HZN_ExperimentList.h"
#include "platform/CLocale.h"
#include "zorvui/PropItemId.h"

namespace brennot::frame {

using platform::formatC;
using properties::PropItem;
using zorvui::GroupCodeIndex;
using zorvui::PropItemId;

namespace {

// Besides forming item ids, these numbers convert to element kinds: Select subtracts one and
// RestoreSelection adds it back, so zone group 2 stands for kind 1. Renumbering the groups or the
// element types alone would break the selection.
constexpr unsigned kGroupObject = 0, kGroupGlobal = 1, kGroupZone = 2, kGroupSequence = 3;

// Parameter 2 of zone 4 gets group 2, code 104, index 4. The category headings use codes 0 to 3,
// below kCodeFirstParameter, and OnGridNotify relies on that gap to tell headings from parameters.
constexpr PropItemId ParameterId(unsigned group, int parameter, int index)
{
    return GroupCodeIndex(group, static_cast<unsigned>(kCodeFirstParameter + parameter), static_cast<unsigned>(index));
}

}  // namespace

// ---- Enable rules ----------------------------------------------------------------------------

AnalysisCommandState AnalysisCommandRule(int command, const AnalysisCommandInputs& in)
{
    // A command starts out visible and disabled, so a case that leaves visible alone keeps its
    // button shown but greyed.
    AnalysisCommandState s;
    const bool cameras = !in.files;
    // What the cameras and the files need before a command that reads the sessions.
    const bool ready = cameras ? !in.armed && in.camerasReady : in.filesReady;
    switch (command) {
    case kCmdStartAnalysis:
        // Start and Stop trade places: Start is hidden while an analysis runs, and Stop is visible
        // only then. With files, Start is also hidden outside analysing mode.
        s.visible = !in.running && (cameras || in.analysingMode);
        s.enabled = in.experiment && !in.running && !in.job && in.elements &&
                    (cameras ? !in.armed && in.camerasReady : in.filesReady && !in.busy && in.analysingMode);
        break;
    case kCmdStopAnalysis: s.visible = s.enabled = in.running; break;
    case kCmdAnalysisInterval:
        s.enabled = in.experiment && !in.running && ready && (cameras || (in.analysingMode && !in.busy));
        break;
    case kCmdGroupBy:
        // With files this rule asks for analysing mode but does not consult ready; with cameras it
        // is the other way round.
        s.enabled = cameras ? in.experiment && !in.running && ready && in.descriptors
                            : in.experiment && !in.running && in.descriptors && in.analysingMode;
        break;
    // Tests sessions rather than experiment, and consults ready for cameras only.
    case kCmdViewGroups: s.enabled = in.sessions && !in.running && (!cameras || ready); break;
    case kCmdAnalysisChart:
    case kCmdAnalysisTable:
        s.enabled = in.experiment && !in.running && in.results && !in.job && ready && (cameras || in.analysingMode);
        break;
    case kCmdExportResults:
        s.enabled = in.experiment && !in.running && in.results && in.groups && !in.job && ready;
        break;
    case kCmdExportStatistics:
        // The same conditions as the results export, plus a grouping, and analysing mode when the
        // sources are files.
        s.enabled = in.experiment && !in.running && in.results && in.groups && !in.job && ready && in.grouped &&
                    (cameras || in.analysingMode);
        break;
    case kCmdExportSpeedTable:
        // Its button is hidden; the command works when invoked.
        s.visible = false;
        s.enabled = in.experiment && !in.running && !in.job;
        break;
    // An unknown command stays disabled as well as hidden, so RunCommand returns at once for it.
    default: s.visible = false; break;
    }
    return s;
}

// ---- The interval dialog's values ------------------------------------------------------------

std::string AnalysisIntervalForm::Check() const
{
    // Equal times are refused too, since the interval would be empty. The form's default end of
    // one minute compares as 0 against 60 seconds and passes. Whole-session mode skips the test,
    // whatever the fields hold.
    if (!wholeSession && StartTotal() >= EndTotal())
        return "Interval start time exxceeds its end time. Please set valid values for the interval begin and end";
    return {};
}

// Reads digits from the left and stops as soon as the limit is passed, so a long number cannot
// overflow. With limit 59, "75" goes 7, then 75, and returns 59; "5a" returns 0, and so does an
// empty text. Characters after the point where the limit is passed are not looked at.
int AnalysisIntervalForm::FieldValue(const std::string& text, int limit)
{
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        value = value * 10 + (c - '0');
        if (value > limit) return limit;
    }
    return value;
}

// ---- The grid --------------------------------------------------------------------------------

AnalysisParametersWindow::AnalysisParametersWindow(FrameAnalysis& analysis, HZN_ExperimentList& list,
                                                   AnalysisParametersHost& host)
    : analysis_(analysis), list_(list), host_(host)
{
    // The callback holds this window's address, which is one reason the window must not be copied.
    grid_.SetNotify([this](int code, PropItemId id) { OnGridNotify(code, id); });
}

// Builds the grid anew from the element list, so item pointers obtained earlier must not be kept
// across a call. The selection fields are left as they are; RestoreSelection can mark the row
// again afterwards.
void AnalysisParametersWindow::RebuildGrid()
{
    updating_ = true;
    grid_.BeginUpdate();
    grid_.Clear();
    const int mode = host_.TrackingMode();
    const AnalysisElements& list = analysis_.Elements();
    // When one of these conditions fails the grid stays empty, which is a normal state: later Find
    // calls then have to cope with missing items.
    if (!host_.ViewingRecordedSessions() && mode != 0 && list_.CurrentExperiment() && !list.elements.empty()) {
        const AnalysisElement& global = list.elements.front();
        // Body tracking (mode 1) has no separate objects to choose from, so the object group
        // appears from mode 2 up.
        if (mode >= 2) {
            PropItem& cat = grid_.AddCategory(GroupCodeIndex(kGroupObject, 0, 0), "Object for Computations");
            cat.SetDescription("Tracking object to use for computations.");
            // The values 1 for averaged and 2 for a single object are the option values added
            // below, and OnGridNotify reads 1 back as averaged.
            PropItem& object = grid_.AddEnum(&cat, GroupCodeIndex(kGroupObject, kCodeObject, 0), "     Object",
                                             global.averaged ? 1 : 2);
            object.AddOption("Averaged Cent.Grav.", 1);
            object.AddOption("Position of Object", 2);
            object.SetDescription(global.averaged
                                      ? "The computations are made using center of gravity of all active objects"
                                      : "The computations are made using center of gravity of a selected object");
            // Created without options; RefreshAvailableObjects fills the list once the grid is
            // complete.
            PropItem& available = grid_.AddEnum(&cat, GroupCodeIndex(kGroupObject, kCodeAvailableObjects, 0),
                                                "     Available Objects", 1);
            available.SetDescription("Select one of the available objects to use its position for computations");
            available.SetReadOnly(global.averaged);
        }
        PropItem& g = grid_.AddCategory(GroupCodeIndex(kGroupGlobal, 1, 0), "Global Parameters");
        g.SetDescription("Global parameters to compute");
        const char* globalTexts[3][2] = {{"     Session Duration", "Total duration of the session."},
                                         {"     Total Track Length", "Total trajectory length for the session."},
                                         {"     Average Speed", "Average speed for the session."}};
        // The position p is both the switch index and the parameter number in the item id, so the
        // order of these texts must match the order of the element's switches. The zone and
        // sequence texts below follow the same rule.
        for (int p = 0; p < 3; ++p) {
            PropItem& c = grid_.AddCheckBox(&g, ParameterId(kGroupGlobal, p, 0), globalTexts[p][0]);
            c.SetDescription(globalTexts[p][1]);
            c.SetCheck(global.switches[static_cast<std::size_t>(p)]);
        }
        // Element 0 is the global one handled above, so zones and sequences start at position 1.
        for (std::size_t k = 1; k < list.elements.size(); ++k) {
            const AnalysisElement& el = list.elements[k];
            if (el.type == kElementZone) {
                const std::string name = analysis_.ZoneName(el.index);
                // The id carries the zone's own index, not its position k in the list;
                // FindZoneElementPos turns it back into a position when a notification arrives.
                PropItem& cat = grid_.AddCategory(GroupCodeIndex(kGroupZone, 2, static_cast<unsigned>(el.index)),
                                                  formatC("%s Parameters", name.c_str()));
                cat.SetDescription(formatC("Parameters for %s to compute.", name.c_str()));
                const char* texts[5][2] = {{"     Time in Zone", "Total time inside %s."},
                                           {"     Track Length in Zone", "Track length inside %s."},
                                           {"     Average Speed in Zone", "Average speed inside %s."},
                                           {"     Entries to Zone", "Number of entries to the zone %s."},
                                           {"     Latency to First Entry", "Latency to forst entry to the zone %s."}};
                for (int p = 0; p < 5; ++p) {
                    PropItem& c = grid_.AddCheckBox(&cat, ParameterId(kGroupZone, p, el.index), texts[p][0]);
                    c.SetDescription(formatC(texts[p][1], name.c_str()));
                    c.SetCheck(el.switches[static_cast<std::size_t>(p)]);
                }
            } else if (el.type == kElementSequence) {
                // Sequences are shown counting from 1 while their ids keep the index from 0, so
                // index 0 appears as "Sequence #1".
                const int n = el.index + 1;
                PropItem& cat = grid_.AddCategory(GroupCodeIndex(kGroupSequence, 3, static_cast<unsigned>(el.index)),
                                                  formatC("Sequence #%d Parameters", n));
                cat.SetDescription(formatC("Parameters for Sequence #%d to compute.", n));
                const char* texts[5][2] = {{"     Time in Sequence", "Total time for Sequence %d."},
                                           {"     Track Length in Sequence", "Track length for Sequence %d."},
                                           {"     Average Speed", "Average speed for Sequence %d."},
                                           {"     Number of Ocurrences", "Number of ocurrences for Sequence %d."},
                                           {"     Latency to First Entry", "Latency to ocurrence of Sequence %d."}};
                for (int p = 0; p < 5; ++p) {
                    PropItem& c = grid_.AddCheckBox(&cat, ParameterId(kGroupSequence, p, el.index), texts[p][0]);
                    c.SetDescription(formatC(texts[p][1], n));
                    c.SetCheck(el.switches[static_cast<std::size_t>(p)]);
                }
            }
        }
    }
    grid_.EndUpdate();
    updating_ = false;
    // Called after updating_ is lowered because it raises and clears the same flag itself; the
    // flag is not a counter, so a call further up would end the protection early.
    RefreshAvailableObjects();
}

// Refills the object choice alone, without rebuilding the grid. The item exists only if
// RebuildGrid made the object group, so a missing item simply ends the call.
void AnalysisParametersWindow::RefreshAvailableObjects()
{
    PropItem* item = grid_.Find(GroupCodeIndex(kGroupObject, kCodeAvailableObjects, 0));
    if (!item) return;
    const AnalysisElements& list = analysis_.Elements();
    if (list.elements.empty()) return;
    const AnalysisElement& global = list.elements.front();
    const int mode = host_.TrackingMode();
    updating_ = true;
    item->ClearOptions();
    item->AddOption("N/A", 1);
    // "N/A" stays chosen when the stored LED or marker is not among the tracked objects.
    int chosen = 1;
    availableObjects_.clear();
    // The objects source 0 tracks, numbered on from 2 in index order.
    if (mode >= 2)
        for (int i : host_.TrackedObjects()) {
            // Option values follow the position in availableObjects_, not the object index.
            // Tracked objects 0 and 2 get values 2 and 3 and, as LEDs, the labels "LED 1" and "LED
            // 3"; OnGridNotify maps value 3 back through position 1 to object 2. The push below
            // must therefore stay in step with the added options.
            const int value = static_cast<int>(availableObjects_.size()) + 2;
            item->AddOption(formatC(mode == 2 ? "LED %d" : "Marker %d", i + 1), value);
            availableObjects_.push_back(i);
            if ((mode == 2 ? global.led : global.marker) == i) chosen = value;
        }
    item->SetEnum(chosen);
    updating_ = false;
}

// The kind is left alone, since a negative element or parameter already makes the selection
// invalid.
void AnalysisParametersWindow::ResetSelection()
{
    selectedElement_ = selectedParameter_ = selectedZone_ = selectedSequence_ = -1;
}

// Confirms that the remembered position still holds the same element. If a zone is removed from
// the list, another may move into its position, so kind and zone or sequence index are compared as
// well. An unchecked parameter also counts as invalid, because it is not shown.
bool AnalysisParametersWindow::IsSelectionValid() const
{
    const AnalysisElements& list = analysis_.Elements();
    if (selectedElement_ < 0 || selectedParameter_ < 0 || selectedElement_ >= static_cast<int>(list.elements.size()))
        return false;
    const AnalysisElement& el = list.elements[static_cast<std::size_t>(selectedElement_)];
    if (el.type != selectedKind_ || selectedParameter_ >= el.ParameterCount()) return false;
    if (el.type == kElementZone && el.index != selectedZone_) return false;
    if (el.type == kElementSequence && el.index != selectedSequence_) return false;
    return el.switches[static_cast<std::size_t>(selectedParameter_)];
}

// Marks the remembered parameter's row in the grid again and reports whether there was a valid
// one; an invalid selection is left untouched.
bool AnalysisParametersWindow::RestoreSelection()
{
    if (!IsSelectionValid()) return false;
    const int index = selectedKind_ == kElementZone       ? selectedZone_
                      : selectedKind_ == kElementSequence ? selectedSequence_
                                                          : 0;
    // Without the flag, a notification from this call would run through OnGridNotify as if the
    // user had clicked the row.
    updating_ = true;
    grid_.Select(ParameterId(static_cast<unsigned>(selectedKind_ + 1), selectedParameter_, index));
    updating_ = false;
    return true;
}

void AnalysisParametersWindow::Select(PropItemId id, bool checked)
{
    if (!checked) {
        ResetSelection();
        return;
    }
    const unsigned group = zorvui::ItemIdGroup(id);
    const int index = static_cast<int>(zorvui::ItemIdIndex(id));
    const AnalysisElements& list = analysis_.Elements();
    // Group 1, 2 or 3 becomes kind 0, 1 or 2, the form in which IsSelectionValid compares it with
    // the element's type.
    selectedKind_ = static_cast<int>(group) - 1;
    selectedParameter_ = static_cast<int>(zorvui::ItemIdCode(id)) - kCodeFirstParameter;
    selectedZone_ = group == kGroupZone ? index : -1;
    selectedSequence_ = group == kGroupSequence ? index : -1;
    // The id holds a zone or sequence index, so the list position has to be looked up; the global
    // element is fixed at position 0.
    selectedElement_ = group == kGroupGlobal ? 0
                       : group == kGroupZone ? list.FindZoneElementPos(index)
                                             : list.FindSequenceElementPos(index);
}

// Handles both value and selection changes. An object change is saved and starts a run; a check
// box change is only saved, since it does not affect what is computed. Merely selecting a
// parameter row skips the writing and moves on to the selection.
void AnalysisParametersWindow::OnGridNotify(int code, PropItemId id)
{
    if (updating_ || (code != properties::kNotifyValueChanged && code != properties::kNotifySelectionChanged)) return;
    PropItem* item = grid_.Find(id);
    if (!item) return;
    const unsigned group = zorvui::ItemIdGroup(id);
    const unsigned itemCode = zorvui::ItemIdCode(id);
    AnalysisElements& list = analysis_.Elements();
    if (list.elements.empty()) return;
    if (group == kGroupObject) {
        if (code != properties::kNotifyValueChanged) return;
        AnalysisElement& global = list.elements.front();
        if (itemCode == kCodeObject) {
            const bool averaged = item->GetEnum() == 1;
            // Passes the stored LED and marker along unchanged, so switching to the average and
            // back does not lose the chosen object.
            list.SetObject(averaged, global.led, global.marker);
            item->SetDescription(averaged ? "The computations are made using center of gravity of all active objects"
                                          : "The computations are made using center of gravity of a selected object");
            if (PropItem* available = grid_.Find(GroupCodeIndex(kGroupObject, kCodeAvailableObjects, 0)))
                available->SetReadOnly(averaged);
        } else if (itemCode == kCodeAvailableObjects) {
            const int at = item->GetEnum() - 2;  // -1 for "N/A"
            // The bounds test turns "N/A" and a value beyond the list into -1, which
            // RefreshAvailableObjects later shows as "N/A" again.
            const int object = at >= 0 && at < static_cast<int>(availableObjects_.size())
                                   ? availableObjects_[static_cast<std::size_t>(at)]
                                   : -1;
            // LED and marker are stored separately, so a choice made in one tracking mode leaves
            // the other mode's choice in place.
            const int mode = host_.TrackingMode();
            if (mode == 2)
                list.SetObject(global.averaged, object, global.marker);
            else if (mode >= 3)
                list.SetObject(global.averaged, global.led, object);
        }
        host_.SaveAnalysisParameters();
        StartAnalysis();
        return;
    }
    // Category headings fall out here, their codes being below the first parameter code.
    if (group < kGroupGlobal || group > kGroupSequence || itemCode < kCodeFirstParameter) return;
    if (item->Kind() != properties::PropKind::kCheckBox) return;
    if (code == properties::kNotifyValueChanged) {
        const int parameter = static_cast<int>(itemCode) - kCodeFirstParameter;
        const int index = static_cast<int>(zorvui::ItemIdIndex(id));
        const int at = group == kGroupGlobal ? 0
                       : group == kGroupZone ? list.FindZoneElementPos(index)
                                             : list.FindSequenceElementPos(index);
        // The lookup gives a negative position for an element no longer in the list; nothing is
        // written then.
        if (at >= 0 && parameter < list.elements[static_cast<std::size_t>(at)].ParameterCount())
            list.elements[static_cast<std::size_t>(at)].switches[static_cast<std::size_t>(parameter)] =
                item->GetCheck();
        host_.SaveAnalysisParameters();
    }
    // Selecting the row of an unchecked parameter clears the selection too. The chart may then be
    // told -1 for both numbers, for which MakeChartContent gives "No data".
    Select(id, item->GetCheck());
    if (analysis_.HasResults() && host_.IsChartOpen()) host_.ChartSelection(selectedElement_, selectedParameter_);
}

// ---- Commands --------------------------------------------------------------------------------

void AnalysisParametersWindow::StartAnalysis()
{
    const HZN_Experiment* e = list_.CurrentExperiment();
    if (!e || e->sessions.empty()) return;
    if (host_.IsChartOpen() && IsSelectionValid()) host_.ChartSelection(selectedElement_, selectedParameter_);
    analysis_.Start();
}

void AnalysisParametersWindow::OnRunFinished()
{
    const AnalysisElements& list = analysis_.Elements();
    if (!analysis_.HasResults() || list.elements.empty()) return;
    // Switch 0 of the global element is the session duration. If it is unchecked, the selection
    // stays invalid and RestoreSelection below changes nothing.
    if (!IsSelectionValid() && list.elements.front().switches[0]) {
        selectedElement_ = 0;
        selectedParameter_ = 0;
        selectedKind_ = 0;
        selectedZone_ = selectedSequence_ = -1;
    }
    RestoreSelection();
}

// Applies the enable rule again before acting, so a command invoked by another way than its button
// obeys the same conditions.
void AnalysisParametersWindow::RunCommand(int command, const AnalysisCommandInputs& in)
{
    if (!AnalysisCommandRule(command, in).enabled) return;
    HZN_Experiment* e = list_.CurrentExperiment();
    switch (command) {
    case kCmdStartAnalysis:
        if (const std::string refusal = analysis_.StartRefusal(); !refusal.empty()) {
            host_.Warn(refusal);
            return;
        }
        StartAnalysis();
        break;
    case kCmdStopAnalysis: analysis_.Stop(); break;
    case kCmdAnalysisInterval: {
        AnalysisIntervalForm form;
        form.wholeSession = list_.IsWholeSession();
        const AnalysisTime& a = list_.AnalysisStart();
        const AnalysisTime& b = list_.AnalysisEnd();
        form.startHours = a.hours;
        form.startMinutes = a.minutes;
        form.startSeconds = a.seconds;
        form.endHours = b.hours;
        form.endMinutes = b.minutes;
        form.endSeconds = b.seconds;
        // The dialog edits a copy, so Cancel leaves the list's interval unchanged and starts no
        // run.
        if (!host_.EditInterval(form)) return;
        list_.SetWholeSession(form.wholeSession);
        list_.SetAnalysisInterval(form.StartTotal(), form.EndTotal());
        StartAnalysis();
        break;
    }
    case kCmdGroupBy: {
        if (!e) return;
        std::vector<std::string> names;
        // The names go out in file order, and the answer is stored as groupingVariable, so this
        // order gives the stored number its meaning.
        for (const HZN_BasicDescr* d : e->templates.InFileOrder()) names.push_back(d->GetName());
        if (names.empty()) {
            host_.Warn("Sessions in the current experiment don't have user-defined descriptors.");
            return;
        }
        const std::optional<int> chosen = host_.ChooseGrouping(names, e->groupingVariable);
        if (!chosen) return;
        e->groupingVariable = *chosen;
        // The group view is refreshed after the new grouping is stored and before the run starts.
        host_.RefreshGroupTrackView();
        StartAnalysis();
        break;
    }
    case kCmdViewGroups:
        if (!e) return;
        // Tells an open chart the selection before the group view is shown.
        if (host_.IsChartOpen() && analysis_.HasResults() && IsSelectionValid())
            host_.ChartSelection(selectedElement_, selectedParameter_);
        host_.ShowGroupTrackView();
        break;
    case kCmdAnalysisChart: host_.ShowChart(); break;
    case kCmdAnalysisTable: host_.ShowTable(); break;
    case kCmdExportResults:
    case kCmdExportStatistics:
    case kCmdExportSpeedTable: Export(command); break;
    default: break;
    }
}

// Writes one of three files. The speed table is handed to the host and needs no analysis results;
// the other two are written here from the finished run.
void AnalysisParametersWindow::Export(int command)
{
    const HZN_Experiment* e = list_.CurrentExperiment();
    if (!e) return;
    if (command == kCmdExportSpeedTable) {
        if (const auto path = host_.AskSaveFile(list_.Root(), "", "csv")) host_.StartSpeedTableExport(*path);
        return;
    }
    const SessionResults* results = analysis_.Results();
    const int overlay = list_.GetCurrentOverlay();
    // The overlay's name becomes part of the file name, so a missing or out-of-range overlay ends
    // the export before any folder is made.
    if (!results || e->overlays.empty() || overlay < 0 || overlay >= static_cast<int>(e->overlays.size())) return;
    const std::filesystem::path folder = list_.ExperimentFolder(list_.GetCurrentExperiment()) / "Results";
    // The error code form does not throw. If the folder cannot be made, the export goes on and the
    // user can still pick another place.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string& overlayName = e->overlays[static_cast<std::size_t>(overlay)]->GetName();
    // For an experiment "Maze" with overlay "Ring" this proposes "Maze_Ring.csv", or
    // "Maze_Ring_Stat.csv" for the statistics, so the two exports do not overwrite each other by
    // default.
    const std::string proposed = command == kCmdExportResults
                                     ? formatC("%s_%s.csv", e->name.c_str(), overlayName.c_str())
                                     : formatC("%s_%s_Stat.csv", e->name.c_str(), overlayName.c_str());
    const auto path = host_.AskSaveFile(folder, proposed, "csv");
    if (!path) return;
    const bool saved = command == kCmdExportResults ? results->WriteResultsTable(*path)
                                                    : results->WriteGroupStatisticsFile(*path);
    if (!saved) host_.Warn("Cannot open the file for writing. The file may be opened already.");
}

}  // namespace brennot::frame
