#pragma once
// The tracking-events window of one source without its widget: one grid
// category per tracking event of the source with every item any target of
// the event may need, the handlers of its items, the toolbar's add and
// delete commands with their enable rules and the Delete key. The Qt pane
// shows its grid and toolbar.
//
// Events are kept in step on every source that tracks: an event added or
// deleted here is added or deleted on every other such source whose count
// lags behind (the new event gets the same colour there), and an accepted
// value is repeated on the other sources' event at the same index. Names
// and output lines stay each source's own (they must stay unique). The
// change is saved once all of them agree.
//
// Item ids: the event's index plus one in the high 16 bits (no item's id is
// 0, which the grid takes as no item), the field code in the low 16 bits.
//
// Threading: user-interface thread only; engine accessors under the
// source's engine lock, left before any message box, dialog, other window
// or save. A rebuild, a refill or a change the program makes writes nothing
// and touches no other source.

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
class EngineEvents;
}

namespace brennot::properties {

/// Field codes of an event's items.
enum EventFieldCode : unsigned {
    kEvCategory = 0,
    kEvName = 1,
    kEvColor = 2,
    kEvTarget = 3,
    kEvZone = 4,
    kEvZoneCondition = 5,
    kEvSequence = 6,
    kEvSpeedValue = 7,
    kEvValueCondition = 8,
    kEvTimeThreshold = 9,
    kEvHeadValue = 10,
    kEvTolerance = 11,
    kEvAngleValue = 12,
    kEvStart = 13,
    kEvEnd = 14,
    kEvLedOnHead = 15,
    kEvHeadZone = 16,
    kEvCorrection = 17,
    kEvLedLeft = 18,
    kEvLedRight = 19,
    kEvLedNeck = 20,
    kEvLedNose = 21,
    kEvMarkerLeft = 22,
    kEvMarkerRight = 23,
    kEvMarkerNeck = 24,
    kEvMarkerNose = 25,
    kEvConnection1 = 26,
    kEvConnection2 = 27,
    kEvObject = 28,
    kEvAvailableObjects = 29,
    kEvOutputLine = 31,
    kEvSignalType = 32,
    kEvPulseDuration = 33,
    kEvRawThreshold = 35,
    kEvDffThreshold = 36,
    kEvDataSource = 37,
};

constexpr zorvui::PropItemId EventItem(int event, unsigned code) { return OwnedItem(event, code); }
/// The event of an item id, -1 for id 0.
constexpr int EventOfItem(zorvui::PropItemId id) { return OwnerOfItem(id); }
constexpr unsigned CodeOfItem(zorvui::PropItemId id) { return CodeOfOwnedItem(id); }

inline constexpr int kMaxEvents = 100;
inline constexpr int kRecordSourceSummary = 10103;
inline constexpr int kRecordTrackEvent = 10107;

/// The source of an events pane id (909, 910, 940-945); none for another id.
std::optional<int> EventsPaneSource(int paneId);
/// "Events %d"; in photometry mode "Behav Events" (source 0) and "Events
/// 465nm", "Events 560nm", "Events 410nm" (photometry sources 1-3), empty
/// for another source.
std::string EventsPaneTitle(int source, bool photometryMode, bool photometrySource);
/// The target choice (its data) of a stored target, with the three-entry
/// list outside the LED and marker modes (-1: a target that list lacks).
int TargetChoiceOf(int target, bool objectModes);
/// The stored target of a target choice.
int TargetOfChoice(int choice, bool objectModes);

class PropWndEvents {
public:
    PropWndEvents(int source, SceneHost& host);
    PropWndEvents(const PropWndEvents&) = delete;
    PropWndEvents& operator=(const PropWndEvents&) = delete;

    int Source() const { return source_; }
    PropGridModel& Grid() { return grid_; }
    /// The event of the selected item, -1 none.
    int SelectedEvent() const { return event_; }

    /// Every event's items again; expanded categories and the selected item
    /// come back by id.
    void RebuildGrid();
    void OnGridNotify(int code, zorvui::PropItemId id);
    void EnableItems(bool enabled);
    /// After the tracking mode of all sources changed: outside the LED and
    /// marker modes a head-direction-to-object or connection-angle event
    /// becomes a zone event without a zone; then every event's items again.
    void UpdateForTrackingMode();
    /// The statistics table's pick: the event's category selected and
    /// expanded, every other collapsed.
    void SelectEvent(int event);

    /// The LED or marker lists of every event again (the tracker's selection
    /// changed), and the connection lists (its connections changed).
    void RefreshObjectLists();
    void RefreshConnectionLists();
    /// The speed items follow the source's calibration: caption, range and
    /// the shown value in calibrated units per second or in pixels.
    void RefreshSpeedUnits();
    /// A zone's shape was edited in the video view: the events watching it,
    /// directly or through a sequence, start over.
    void ResetEventsOfZone(int zone);

    CommandState StateOf(int command) const;
    void RunCommand(int command);
    void OnDeleteKey();

    // Checked operations; false when refused or nothing done.
    bool AddEvent();
    bool DeleteSelectedEvent();

private:
    friend class QuietScope;
    using Quiet = QuietScope;
    ChannelEngine* Engine() const { return host_.Engine(source_); }
    bool Tracks() const { return host_.SourceSupportsTracking(source_); }
    void AddTrackingEventItems(int i);
    /// A photometry source's event: name, colour, fibre, data source, both
    /// thresholds (the one of the data source editable), condition, time
    /// threshold and output items.
    void AddPhotometryEventItems(int i);
    void FillObjectLists(int i);
    void FillConnectionLists(int i);
    void ApplySpeedUnits(int i);
    /// Event i's choices, visibility, lists and units from the engine.
    void RefreshEventItems(int i);
    void OnTargetChanged(int i, int choice);
    /// Codes 28 and 29: the averaged centre of gravity or a chosen object.
    void OnObjectItemChanged(int i, unsigned code, PropItem& item);
    bool ShowsPhotometryEvents() const { return host_.PhotometryMode() && host_.IsPhotometrySource(source_); }
    /// The output line, signal type and pulse duration items of event i
    /// (engine lock held by the caller).
    /// An event's Name and Color items, the first of every kind of event.
    void AddNameAndColorItems(PropItem& cat, int i, EngineEvents& ev, const std::string& shortName);
    void AddOutputItems(PropItem& cat, int i, EngineEvents& ev, const std::string& shortName);
    /// Only the threshold of the event's data source can be edited.
    void ApplyDataSource(int i, int dataSource);
    void OnPhotometryValueChanged(int i, unsigned code, PropItem& item);
    /// Codes 10-27: the head-direction and connection-angle items.
    void OnHeadItemChanged(int i, unsigned code, PropItem& item);
    void ApplyTargetVisibility(int i, int target);
    std::vector<int> Partners() const;
    std::vector<int> SavedSources() const;
    int EventCountOf(int source) const;
    bool CountsAgree() const;
    /// Refusal text when the event is an operand of a combination, else empty.
    std::string CombinationRefusal(int event) const;

    void OnValueChanged(zorvui::PropItemId id);
    void DispatchValueChange(zorvui::PropItemId id);
    void OnNameChanged(int i, zorvui::PropItemId id);
    void OnColorChanged(int i, zorvui::PropItemId id);
    /// Stores `value` with `set` on every partner whose `get` differs,
    /// rebuilds their open windows, then saves the event's record on every
    /// tracking source when all agree (a photometry source saves its own).
    void Propagate(int i, const std::function<double(EngineEvents&)>& get,
                   const std::function<void(EngineEvents&)>& set);

    const int source_;
    SceneHost& host_;
    PropGridModel grid_;
    int quiet_ = 0;
    int event_ = -1;
};

}  // namespace brennot::properties
