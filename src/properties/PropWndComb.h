#pragma once
// The combination-events windows without their widgets: one grid category
// per combination with its name, colour, operation, two operands, formula
// and output line, the handlers of its items, the toolbar's add and delete
// commands with their enable rules and the Delete key.
//
// One class serves both windows: a source's window (source 0-7) shows that
// source's combinations, whose operands are the source's tracking events
// and its other combinations; the program's window (source -1) shows the
// global combinations, whose operands come from every source with an
// engine and from the other global combinations.
//
// A source's combinations are kept in step on every source that tracks: a
// combination added or deleted here is added or deleted there too, and a
// change of its operation or operands is repeated on the combination at the
// same index (names, colours and output lines stay each source's own). The
// change is saved once all of them agree.
//
// An operand entry of a choice list is known by its value through a side
// table built with the list, never by its text (names are typed by users).
// An operand that leads back to its own combination is refused.
//
// Item ids: the combination's index plus one in the high 16 bits (no
// item's id is 0), the item code in the low 16 bits.
//
// Threading: user-interface thread only; a source's lists under its engine
// lock, the program's under the program events lock (after the engine lock
// of an operand's source), left before any message box, dialog, other
// window or save; the global operations of GlobalEventOps with no lock held.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "properties/OwnedCategories.h"
#include "properties/PropGridModel.h"
#include "properties/QuietScope.h"
#include "properties/SceneHost.h"
#include "properties/SceneRules.h"

namespace brennot {
class HZN_EventComb;
class HZN_TrackEventBasic;
}  // namespace brennot

namespace brennot::properties {

class PropWndComb;

/// Item codes of a combination's items.
enum CombItemCode : unsigned {
    kCombCategory = 0,
    kCombName = 1,
    kCombColor = 2,
    kCombOperation = 3,
    kCombEvent1 = 4,
    kCombEvent2 = 5,
    kCombFormula = 6,
    kCombOutput = 7,
    kCombSignalType = 8,
    kCombPulseDuration = 9,
};

constexpr zorvui::PropItemId CombItem(int comb, unsigned code) { return OwnedItem(comb, code); }
constexpr int CombOfItem(zorvui::PropItemId id) { return OwnerOfItem(id); }
constexpr unsigned CombCodeOfItem(zorvui::PropItemId id) { return CodeOfOwnedItem(id); }

inline constexpr int kCmdAddComb = 33350;
inline constexpr int kCmdDeleteComb = 33351;
inline constexpr int kCmdAddGlobalComb = 33001;
inline constexpr int kCmdDeleteGlobalComb = 33002;
inline constexpr int kMaxCombinations = 100;
inline constexpr int kRecordSourceComb = 10100;
inline constexpr int kRecordGlobalComb = 10101;
inline constexpr int kGlobalCombPaneId = 915;

/// The source of a combination pane id: 1020-1027 give 0-7, 915 gives -1;
/// none for another id.
std::optional<int> CombPaneSource(int paneId);
/// "Combo %d"; in photometry mode "Behav Combo" (source 0) and "Combo
/// 465nm", "Combo 560nm", "Combo 410nm" (photometry sources 1-3), empty
/// for another source; "Global Combo" for source -1.
std::string CombPaneTitle(int source, bool photometryMode, bool photometrySource);
/// The toolbar text of a combination command ("\nTooltip\nCaption"), empty
/// for another command.
std::string CombCommandText(int command);

/// What an operand names: kind 0 a tracking event, 3 a source's
/// combination (both with their source), 1 a global combination (source -1).
struct CombOperand {
    int kind = -1;
    int source = -1;
    int index = -1;
    bool operator==(const CombOperand&) const = default;
};

/// The formula of a combination from its operation and its operands' short
/// names (an empty name: the operand is unset): "A & B", "A | B", "A ^ B",
/// "!A", or "Not Defined".
std::string CombFormula(int operation, const std::string& first, const std::string& second);
/// Why a combination may not be an operand now (empty: it may), the text of
/// the "Event 1" item (`second` false) or of "Event 2"; `global` picks the
/// global window's texts.
std::string IncompleteOperandText(const HZN_EventComb& comb, const std::string& shortName, bool global, bool second);

/// What the combination windows reach besides the scene host: the other
/// combination windows and the statistics table. The frame implements it.
class CombHost {
public:
    virtual ~CombHost() = default;
    /// The open window of a source (-1: the global window), null when not open.
    virtual PropWndComb* CombWindow(int source) = 0;
    /// The statistics table's row of a combination just added (kind 3 with
    /// its source, 1 with source -1), or of one about to be deleted.
    virtual void StatisticsRowAdded(int /*source*/, int /*index*/, int /*kind*/) {}
    virtual void StatisticsRowRemoved(int /*source*/, int /*index*/, int /*kind*/) {}
    /// The row of one combination (kind 3 with its source, 1 with source -1)
    /// shows its definition again; with `reset` its counts start again.
    virtual void StatisticsRowChanged(int /*source*/, int /*index*/, int /*kind*/, bool /*reset*/) {}
};

/// The open combination windows: one slot per source and one for the
/// global window (source -1). A window fills its slot when it is made and
/// clears it when it goes.
class CombWindowTable {
public:
    PropWndComb* At(int source) const
    {
        const int slot = source + 1;
        return slot >= 0 && slot < 9 ? slots_[static_cast<std::size_t>(slot)] : nullptr;
    }
    void Set(int source, PropWndComb* window)
    {
        const int slot = source + 1;
        if (slot >= 0 && slot < 9) slots_[static_cast<std::size_t>(slot)] = window;
    }
    /// Clears the slot only while it still holds `window`.
    void Clear(int source, const PropWndComb* window)
    {
        if (At(source) == window) Set(source, nullptr);
    }

private:
    std::array<PropWndComb*, 9> slots_{};
};

class PropWndComb {
public:
    PropWndComb(int source, SceneHost& scene, CombHost& host);
    PropWndComb(const PropWndComb&) = delete;
    PropWndComb& operator=(const PropWndComb&) = delete;

    int Source() const { return source_; }
    bool IsGlobal() const { return source_ < 0; }
    PropGridModel& Grid() { return grid_; }
    /// The combination of the selected item, -1 none.
    int SelectedCombination() const { return selected_; }

    /// Every combination's items again; expanded categories and the
    /// selected item come back by id; read-only while editing is locked.
    void RebuildGrid();
    /// The "Event 1" and "Event 2" lists of every combination again.
    void RefreshOperandLists();
    void EnableItems(bool enabled);
    /// The statistics table's pick: the combination's category selected and
    /// expanded, every other collapsed (all collapsed for an index beyond
    /// the list).
    void SelectCombination(int comb);
    void OnGridNotify(int code, zorvui::PropItemId id);

    CommandState StateOf(int command) const;
    void RunCommand(int command);
    /// The Delete key on the grid: deletes the selected combination when
    /// the delete command may run and no source prepares or writes a
    /// recording.
    void OnDeleteKey();

    // Checked operations; false when refused or nothing done.
    bool AddCombination();
    bool DeleteSelectedCombination();

    /// The operand behind entry `value` of a combination's operand list;
    /// none for "Please Select" or a value the list does not hold.
    std::optional<CombOperand> OperandOfEntry(int comb, int value) const;

private:
    friend class QuietScope;
    using Quiet = QuietScope;
    struct Snapshot;
    int Count() const;
    int CountOf(int source) const;
    bool CountsAgree() const;
    std::vector<int> Partners() const;
    Snapshot Read(int comb) const;
    /// Runs `set` on combination `comb`, the global one or this source's,
    /// under the lock of the list holding it (nothing when it is gone);
    /// false when there is no such list.
    bool Change(int comb, const std::function<void(HZN_EventComb&)>& set);
    std::string OperandShortName(const CombOperand& op) const;
    void AddCombinationItems(int comb);
    void FillOperandList(int comb, unsigned code);
    void RefreshFormula(int comb);
    void ApplyOutputVisibility(int comb, int line, int signal);
    void Save(int comb);

    void OnValueChanged(zorvui::PropItemId id);
    void OnNameChanged(int comb, zorvui::PropItemId id);
    void OnColorChanged(int comb, zorvui::PropItemId id);
    void OnOperationChanged(int comb, int choice);
    void OnOperandChosen(int comb, bool second, int value);
    void OnOutputChosen(int comb, int choice);
    /// Operation and operands of a source's combination repeated on the
    /// other tracking sources; false when they do not all agree now.
    bool MirrorEvaluation(int comb);
    /// Refusal text when the source's combination `comb` is an operand of
    /// another combination of `source` or of a global combination.
    std::string DeleteRefusal(int source, int comb) const;
    /// The run state of the combination reset and its statistics row too.
    void ResetRun(int comb);

    const int source_;
    SceneHost& scene_;
    CombHost& host_;
    PropGridModel grid_;
    int quiet_ = 0;
    int selected_ = -1;
    /// Per combination: the operand behind each list value (value - 2).
    std::vector<std::vector<CombOperand>> entries_;
};

}  // namespace brennot::properties
