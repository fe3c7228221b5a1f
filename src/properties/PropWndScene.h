#pragma once
// The arena-and-zones window of one source without its widget: the
// property grid of the source's arena with its static and dynamic zones (a
// photometry source: its fibres), its shapes with their sizes, the handlers
// of every item, the toolbar's twelve commands with their enable rules and
// the Delete key, and the notices of the source's video view while shapes
// are drawn. The Qt pane shows its grid (PropGridWidget) and toolbar.
//
// Zones are kept in step on every source that tracks: a zone added or
// deleted here is added to or deleted from every other such source whose
// arena lags behind, and the change is saved once all agree (else logged).
// A refill or a program-made change reaches no handler and saves nothing.
//
// Threading: user-interface thread only. Engine accessors are called under
// the source's engine lock, which is left before any dialog, message box,
// other window or save.

#include <string>

#include "properties/PropGridModel.h"
#include "properties/QuietScope.h"
#include "properties/SceneHost.h"
#include "properties/SceneRules.h"

namespace brennot {
class HZN_Arena;
class HZN_BasicZOI;
}  // namespace brennot

namespace brennot::properties {

class PropWndScene {
public:
    PropWndScene(int source, SceneHost& host);
    PropWndScene(const PropWndScene&) = delete;
    PropWndScene& operator=(const PropWndScene&) = delete;

    int Source() const { return source_; }
    PropGridModel& Grid() { return grid_; }
    const PropGridModel& Grid() const { return grid_; }

    /// The whole grid again from the engine (expansion and selection kept).
    void RebuildGrid();
    /// The grid's notification (2 selection, 3 value changed, 4 typed text).
    void OnGridNotify(int code, zorvui::PropItemId id);

    // ---- Commands (the toolbar) and the Delete key
    CommandState StateOf(int command) const;
    void RunCommand(int command);
    /// The Delete key released over the grid (not while typing in an item).
    void OnDeleteKey();

    // ---- Checked operations; false when refused or nothing done
    bool AddArena();
    bool AddStaticZone();
    bool AddDynamicZone();
    bool AddFiber();
    bool DeleteSelected();

    // ---- Refreshes the program calls
    /// "Available Objects" of every dynamic zone for the tracking mode.
    void RefreshObjectChoices();
    /// Editable items made editable or read-only.
    void EnableItems(bool enabled);

    // ---- Notices of the source's video view
    void OnShapeAdded(int zone, int shape);
    void OnShapeRemoved(int zone, int shape);
    void OnItemSelected(int zone, int shape);

private:
    friend class QuietScope;
    using Quiet = QuietScope;
    ChannelEngine* Engine() const { return host_.Engine(source_); }
    bool Photometry() const { return host_.IsPhotometrySource(source_); }
    SceneCalibration Calibration() const;

    // Building (the caller holds the engine lock).
    void BuildArenaItems(const HZN_Arena& arena, const SceneCalibration& cal);
    void BuildZoneItems(const HZN_Arena& arena, int zone, PropItem* parent, const SceneCalibration& cal);
    void BuildFiberItems(const HZN_BasicZOI& zone, int index, PropItem* parent);
    void BuildShapeItems(const HZN_BasicZOI& owner, int zone, PropItem& shapes, const SceneCalibration& cal);
    void FillObjectChoices(HZN_Arena& arena, int zone, bool repair);
    void AddZoneCategory(int zone);
    PropItem* SceneParent();

    // Handlers.
    void OnArenaValueChanged(zorvui::PropItemId id);
    void OnZoneValueChanged(zorvui::PropItemId id);
    void OnSelectionChanged(zorvui::PropItemId id);
    void OnTextEdited(zorvui::PropItemId id);
    bool RenameZone(int zone, const std::string& name);
    void ChangeThreshold(int zone, int frames);
    void ChangeRadius(int zone, double value);
    void AssociateDynamicZone(int zone, int choice);
    void ChangeFiberWindow(int zone, unsigned field, double seconds);
    /// A colour check box of the arena (zone -1) or a zone: the dialog on
    /// the swatch, the flag on the check. False when nothing changed.
    bool ColorChanged(int zone, unsigned field);

    // Commands.
    void SetDrawingMode(int command);
    void SetCombineOperation(int command);
    bool DeleteZone(int zone);
    bool DeleteArena();
    bool DeleteAllFibers();
    /// The zone leaves this source (no checks); its items go, later ones renumber.
    void RemoveZone(int zone);
    bool AddZoneOfKind(bool dynamic);
    std::string AddZoneRefusal(bool dynamic) const;

    /// The other sources a change here is repeated on: the tracking ones
    /// for a behaviour source, the photometry ones for a fibre source.
    std::vector<int> Partners() const;
    int ZoneCountOf(int source) const;  ///< -1 without an arena
    /// Every partner with an arena has this source's number of zones.
    bool ZoneCountsAgree() const;

    const int source_;
    SceneHost& host_;
    PropGridModel grid_;
    int quiet_ = 0;
};

}  // namespace brennot::properties
