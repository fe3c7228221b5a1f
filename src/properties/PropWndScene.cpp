/*
 * Fills a property grid with one source's arena, zones or photometry fibers and carries edits made
 * there back into the engine, the video view and the saved records. RebuildGrid recreates the
 * items from the engine's arena. Grid notifications enter through OnGridNotify, which routes them
 * by item id, and toolbar commands enter through RunCommand once StateOf has enabled them. The
 * methods take the engine's lock around arena access, one source at a time, and repeat many
 * changes on the partner sources so that a zone index means the same zone everywhere. After adding
 * or deleting, records are saved when the sources are found to be in step.
 */
#include "properties/PropWndScene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/events/HZN_TrackEvent.h"
#include "platform/CLocale.h"
#include "properties/OwnedCategories.h"
#include "properties/PropWndZoneSeq.h"
#include "properties/SceneZones.h"
#include "views/ArenaEditController.h"

namespace brennot::properties {

using platform::formatC;
using zorvui::PropItemId;
using zorvui::SceneItemIdField;
using zorvui::SceneItemIdIndex;
using zorvui::SceneItemIdKind;
using zorvui::SceneItemIdSub;

namespace {

// The sessions' scene jobs a change here starts.
constexpr int kSaveAllScenes = 0;
constexpr int kAddZone = 2;
// Started together with the index of the deleted zone; the other two jobs are started without an
// argument.
constexpr int kRemoveZone = 6;

Rgb RgbOf(const ZoneColor& c) { return {c.red, c.green, c.blue}; }
ZoneColor ZoneColorOf(Rgb c) { return ToZoneColor(c); }

// The colour is set even when the box is unchecked, so the item still shows the colour that
// checking it would bring back.
void SetColorItem(PropItem& item, const ZoneColor& c, bool checked)
{
    item.SetColor(c.red, c.green, c.blue);
    item.SetCheck(checked);
}

/// The ids of the expanded items, to keep them across a rebuild.
void CollectExpanded(const std::vector<std::unique_ptr<PropItem>>& items, std::map<PropItemId, bool>& out)
{
    for (const auto& item : items) {
        // Leaf items have nothing to expand and are left out of the map. The key is the id, not
        // the pointer, because the items themselves are destroyed in between. Ids contain the
        // zone's index, so after a deletion a zone takes over the state that was stored for its
        // new index.
        if (!item->Children().empty()) out[item->Id()] = item->IsExpanded();
        CollectExpanded(item->Children(), out);
    }
}

void RestoreExpanded(const std::vector<std::unique_ptr<PropItem>>& items, const std::map<PropItemId, bool>& in)
{
    for (const auto& item : items) {
        // An item with no entry, such as one for a zone just added, keeps the state it was created
        // with.
        if (const auto it = in.find(item->Id()); it != in.end()) item->SetExpanded(it->second);
        RestoreExpanded(item->Children(), in);
    }
}

// A polygon is measured by its bounding box, the other kinds by their doubled half extents: a half
// width of 40 gives a width of 80. The static_cast is valid only as long as kShapePolygon is used
// for HZN_FreehandShape objects alone.
std::string ShapeText(const HZN_Shape& s, const SceneCalibration& cal)
{
    if (s.kind == kShapePolygon) {
        const auto& p = static_cast<const HZN_FreehandShape&>(s);
        return ShapeSizeText(kShapePolygon, p.maxX - p.minX, p.maxY - p.minY, cal);
    }
    return ShapeSizeText(s.kind, 2.0 * s.halfWidth, 2.0 * s.halfHeight, cal);
}

bool IsDynamic(const HZN_BasicZOI& z) { return z.kind == kZoneDynamic; }

/// The text of a choice entry after a prefix ("LED 2" -> 2), -1 when none.
int NumberAfter(const std::string& text, const char* prefix)
{
    const std::string p(prefix);
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // plain prefix test.
    if (text.rfind(p, 0) != 0) return -1;
    try {
        // std::stoi throws when no number follows or when it does not fit an int; both end as -1
        // in the handler below. Characters after the number are ignored.
        return std::stoi(text.substr(p.size()));
    } catch (...) {
        return -1;
    }
}

}  // namespace

PropWndScene::PropWndScene(int source, SceneHost& host) : source_(source), host_(host)
{
    // The callback keeps a pointer to this window, so the window must stay at the same address for
    // as long as the grid can notify.
    grid_.SetNotify([this](int code, PropItemId id) { OnGridNotify(code, id); });
}

// Returns a copy, so callers can go on using it after the lock is gone. It takes the engine's lock
// itself, which is why RebuildGrid and ChangeRadius call it before they lock. Without an engine
// the default SceneCalibration comes back.
SceneCalibration PropWndScene::Calibration() const
{
    SceneCalibration c;
    ChannelEngine* e = Engine();
    if (!e) return c;
    std::lock_guard<ChannelEngine> guard(*e);
    const EngineCalibration& cal = e->Calibration();
    c.on = cal.IsUseCalibration();
    c.inches = cal.GetCalibUnits() != 0;
    c.x = cal.GetCalibUnitsPerPixelX();
    c.y = cal.GetCalibUnitsPerPixelY();
    return c;
}

// ---- Building ------------------------------------------------------------------------------

void PropWndScene::RebuildGrid()
{
    SaveHold hold(host_);
    // OnGridNotify drops notifications while quiet_ is above zero. The guard keeps the changes
    // made here from being handled as if the user had made them.
    Quiet quiet(*this);
    // The selected id and the expansion states must be read before Clear, since they come from the
    // items that Clear removes.
    const PropItemId selected = grid_.SelectedId();
    std::map<PropItemId, bool> expanded;
    CollectExpanded(grid_.TopItems(), expanded);
    const SceneCalibration cal = Calibration();
    grid_.BeginUpdate();
    grid_.Clear();
    // Without an engine or an arena the grid simply stays empty. The lock covers the whole
    // building step because the helpers below read the arena directly and take no lock of their
    // own.
    if (ChannelEngine* e = Engine()) {
        std::lock_guard<ChannelEngine> guard(*e);
        if (auto arena = e->Arena().Access()) {
            if (Photometry()) {
                PropItem* cat = nullptr;
                const std::string caption = FiberCategoryCaption(source_);
                // With an empty caption cat stays null, and BuildZoneItems then makes a top-level
                // category of each fiber.
                if (!caption.empty()) {
                    cat = &grid_.AddCategory(ArenaItem(kSfSceneCategory), caption);
                    cat->SetDescription(caption);
                }
                for (int i = 0; i < arena->ZoneCount(); ++i) BuildZoneItems(*arena, i, cat, cal);
            } else {
                // Must come before the loop below, since FillObjectChoices looks up the items that
                // this call creates.
                BuildArenaItems(*arena, cal);
                // A dynamic zone's objects by the tracking mode (none without LEDs or markers).
                for (int i = 0; i < arena->ZoneCount(); ++i) FillObjectChoices(*arena, i, false);
            }
        }
    }
    RestoreExpanded(grid_.TopItems(), expanded);
    // The selected item may be gone, for example after its zone was deleted; then nothing is
    // selected again.
    if (selected != 0 && grid_.Find(selected)) grid_.Select(selected);
    grid_.EndUpdate();
    // The items are new, so the edit lock has to be applied to them again after every rebuild.
    EnableItems(!host_.EditInputs(source_).sourceEditLocked);
}

// The caller holds the engine's lock for as long as the reference to the arena is in use.
void PropWndScene::BuildArenaItems(const HZN_Arena& a, const SceneCalibration& cal)
{
    PropItem& cat = grid_.AddCategory(ArenaItem(kSfSceneCategory), "Arena");
    cat.SetDescription("Arena");
    grid_.AddEditText(&cat, ArenaItem(kSfName), "Name", kMaxNameLength, a.name).SetDescription("Arena Name");
    PropItem& outline = grid_.AddColorCheckBox(&cat, ArenaItem(kSfOutline), "Outline");
    outline.SetDescription("Arena Outline");
    SetColorItem(outline, a.outlineColor, a.outline);
    PropItem& fill = grid_.AddColorCheckBox(&cat, ArenaItem(kSfFill), "Fill");
    fill.SetDescription("Arena Fill");
    SetColorItem(fill, a.fillColor, a.fill);
    PropItem& group = grid_.AddCheckBox(&cat, ArenaItem(kSfGroup), "Group");
    group.SetDescription("Group/ungroup arena shapes");
    group.SetCheck(a.grouped);
    PropItem& shapes = grid_.AddPlain(&cat, ArenaItem(kSfArenaShapes), "Shapes", formatC("%d", a.ShapeCount()));
    shapes.SetDescription("Shapes included to the arena");
    // Zone -1 tells BuildShapeItems that the shapes belong to the arena itself.
    BuildShapeItems(a, -1, shapes, cal);
    grid_.AddPlain(&cat, ArenaItem(kSfArenaZoneCount), "Number of Zones", formatC("%d", a.ZoneCount()))
        .SetDescription("Number of zones of interest for the arena");
    // The zones hang below the arena's category, so deleting or collapsing that one item concerns
    // the whole scene.
    for (int i = 0; i < a.ZoneCount(); ++i) BuildZoneItems(a, i, &cat, cal);
}

// Adds one row per shape of an arena (zone below 0) or of a zone. The shape's position goes into
// the id, which lets OnSelectionChanged and OnDeleteKey find the shape again without keeping a
// pointer to it.
void PropWndScene::BuildShapeItems(const HZN_BasicZOI& owner, int zone, PropItem& shapes, const SceneCalibration& cal)
{
    for (int k = 0; k < owner.ShapeCount(); ++k) {
        const HZN_Shape& s = *owner.Shape(k);
        // Sub-number 0 belongs to the "Shapes" row itself, so shapes count from 1: shape 0 gets
        // sub 1, and the readers of the id subtract 1 again.
        const unsigned sub = static_cast<unsigned>(k + 1);
        const PropItemId id = zone < 0 ? ArenaItem(kSfArenaShapes, sub) : ZoneItem(zone, kSfZoneShapes, sub);
        PropItem& item = grid_.AddPlain(&shapes, id, formatC("%d: %s", k + 1, ShapeKindName(s.kind)),
                                        ShapeText(s, cal));
        if (zone < 0)
            item.SetDescription(formatC("Shape %d of Arena", k + 1));
        else
            item.SetDescription(
                formatC(Photometry() ? "Shape %d of Fiber %s" : "Shape %d of Zone %s", k + 1, owner.shortName.c_str()));
    }
}

// Builds the rows of zone i, as a child of parent or, with a null parent, as a category of its
// own. Fibers branch off to BuildFiberItems, and dynamic zones leave before the shapes list, since
// they have a followed object and a radius in its place.
void PropWndScene::BuildZoneItems(const HZN_Arena& arena, int i, PropItem* parent, const SceneCalibration& cal)
{
    const HZN_BasicZOI& z = *arena.Zone(i);
    const char* sn = z.shortName.c_str();
    const std::string caption = formatC(Photometry() ? "Fiber %s" : "Zone %s", sn);
    PropItem& cat = parent ? grid_.AddPlain(parent, ZoneItem(i, kSfCategory), caption)
                           : grid_.AddCategory(ZoneItem(i, kSfCategory), caption);
    if (Photometry()) {
        cat.SetDescription(caption);
        BuildFiberItems(z, i, &cat);
        return;
    }
    const bool dynamic = IsDynamic(z);
    cat.SetDescription(dynamic ? formatC("Dynamic Zone %s", sn) : caption);
    grid_.AddEditText(&cat, ZoneItem(i, kSfName), "Name", kMaxNameLength, z.name)
        .SetDescription(formatC(dynamic ? "Name of dynamic Zone %s" : "Name of Zone %s", sn));
    PropItem& outline = grid_.AddColorCheckBox(&cat, ZoneItem(i, kSfOutline), "Outline");
    outline.SetDescription(formatC(dynamic ? "Dynamic Zone %s outline" : "Zone %s outline", sn));
    SetColorItem(outline, z.outlineColor, z.outline);
    // A dynamic zone gets no fill and no grouping row; its only shape setting in the grid is the
    // radius.
    if (!dynamic) {
        PropItem& fill = grid_.AddColorCheckBox(&cat, ZoneItem(i, kSfFill), "Fill");
        fill.SetDescription(formatC("Zone %s fill", sn));
        SetColorItem(fill, z.fillColor, z.fill);
        PropItem& hidden = grid_.AddCheckBox(&cat, ZoneItem(i, kSfHidden), "Hidden");
        hidden.SetDescription(formatC("Define if Zone %s is hidden", sn));
        hidden.SetCheck(z.hidden);
        hidden.SetHidden(true);
        PropItem& group = grid_.AddCheckBox(&cat, ZoneItem(i, kSfGroup), "Group");
        group.SetDescription(formatC("Group/ungroup Zone %s shapes", sn));
        group.SetCheck(z.grouped);
    }
    // Three characters of digits limit the value to 0 through 999, so the atoi in
    // OnZoneValueChanged cannot overflow.
    PropItem& threshold = grid_.AddEditText(&cat, ZoneItem(i, kSfThreshold), "Time Threshold (frames)", 3,
                                            formatC("%d", z.threshold));
    threshold.SetDescription(formatC("Time threshold (in frames) to determine enter/exit event for Zone %s", sn));
    // Refuses an empty text, signs and blanks as well as letters. Comparing with '0' and '9'
    // directly keeps the test independent of the locale.
    threshold.SetValidator([](std::string& text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    });
    if (dynamic) {
        // Created without options and with value 1, "Please Select". FillObjectChoices adds the
        // options once the zone rows exist, because they depend on the tracking mode.
        PropItem& objects = grid_.AddEnum(&cat, ZoneItem(i, kSfObjects), "Available Objects", 1);
        objects.SetDescription(formatC(
            "Select one of the available objects to use its position as center of circular dynamic Zone %s", sn));
        // A dynamic zone that has no circle yet gets a slider for a radius of 100 pixels.
        // RadiusSliderOf turns pixels into the shown unit, and ChangeRadius converts back with
        // RadiusPixelsOf.
        const RadiusSlider r = RadiusSliderOf(z.ShapeCount() > 0 ? z.Shape(0)->halfWidth : 100.0, cal);
        PropItem& radius = grid_.AddSlider(&cat, ZoneItem(i, kSfRadius), r.caption, r.valueMin, r.valueMax, false);
        radius.SetDescription(formatC("Radius for dynamic Zone %s", sn));
        radius.SetSliderRange(r.positionMin, r.positionMax);
        radius.SetPageSize(10);
        radius.SetIntegerDisplay(r.integer);
        radius.SetFloatValue(r.value);
        return;
    }
    PropItem& shapes = grid_.AddPlain(&cat, ZoneItem(i, kSfZoneShapes), "Shapes", formatC("%d", z.ShapeCount()));
    shapes.SetDescription(formatC("Shapes included to Zone %s", sn));
    BuildShapeItems(z, i, shapes, cal);
}

// Needs the engine's lock held and an existing engine, both of which RebuildGrid provides through
// BuildZoneItems; Engine() is therefore used below without a null test.
void PropWndScene::BuildFiberItems(const HZN_BasicZOI& z, int i, PropItem* cat)
{
    const char* sn = z.shortName.c_str();
    grid_.AddEditText(cat, ZoneItem(i, kSfName), "Name", kMaxNameLength, z.name)
        .SetDescription(formatC("Name of Fiber %s", sn));
    PropItem& outline = grid_.AddColorCheckBox(cat, ZoneItem(i, kSfOutline), "Outline and Graphs");
    outline.SetDescription(
        formatC("When checked, Fiber %s outline, heatmaps and data (raw, baseline and computed) "
                "will be shown in video graphs for %s",
                sn, FiberCategoryCaption(source_).c_str()));
    SetColorItem(outline, z.outlineColor, z.outline);
    PropItem& shapes = grid_.AddPlain(cat, ZoneItem(i, kSfZoneShapes), "Shapes", formatC("%d", z.ShapeCount()));
    shapes.SetDescription(formatC("Shapes included to Zone %s", sn));
    // An empty calibration is passed, so the shapes of a fiber are listed without the arena's
    // calibration.
    BuildShapeItems(z, i, shapes, {});
    PropItem& times = grid_.AddPlain(cat, ZoneItem(i, kSfTimeVariables), "Time Variables");
    times.SetDescription(formatC("Time variables to compute base line F0 and (F - F0)/F for Fiber %s", sn));
    const EnginePhotometry& p = Engine()->Photometry();
    // One row per time window. The field number is what ChangeFiberWindow later uses to pick the
    // matching setter, so a new window needs an entry here and a branch there.
    struct Window {
        unsigned field;
        const char* caption;
        double max;
        int length;
        double value;
        const char* description;
    };
    const Window windows[] = {
        {kSfAveraging, "Averaging, s", 5.0, 4, p.GetFiberTau0(i),
         "Sliding time window (s) to average raw F for baseline F0 computations"},
        {kSfMinimization, "Minimization, s", 15.0, 5, p.GetFiberTau1(i),
         "Sliding time window to get minimum values of averaged F (s) - to compute final values of baseline F0"},
        {kSfDenoising, "De-Noising, s", 1.0, 4, p.GetFiberTau2(i),
         "Slifing time window for denoising (F - F0)/F values"},
    };
    for (const Window& w : windows) {
        // The rows share a lower limit of 0.1 s and two decimals; the upper limit and the text
        // length come from the table.
        PropItem& item = grid_.AddEditFloat(&times, ZoneItem(i, w.field), w.caption, 0.1, w.max, w.length, 2);
        item.SetDescription(w.description);
        item.SetDouble(w.value);
        // The text is written separately to get two decimals from the start: 1.5 is shown as
        // "1.50".
        item.SetValueText(formatC("%.2f", w.value));
    }
}

// Refills the choices of a dynamic zone with the objects tracked at present. The caller holds the
// engine's lock. With repair set, a followed index that is no longer tracked is reset to -1 in the
// zone; without it the index is kept and the row just shows "Please Select".
void PropWndScene::FillObjectChoices(HZN_Arena& arena, int zone, bool repair)
{
    // The cast gives null for a static zone, so the callers can run this over all zones without
    // testing their kind.
    auto* z = dynamic_cast<HZN_DynamicZOI*>(arena.Zone(zone));
    PropItem* item = grid_.Find(ZoneItem(zone, kSfObjects));
    if (!z || !item) return;
    const int mode = host_.TrackingMode();
    // Below mode 2 there are no objects to follow. The row is hidden and its old options are left
    // untouched.
    item->SetHidden(mode < 2);
    if (mode < 2) return;
    const bool leds = mode == 2;
    const EngineTracking& t = Engine()->Tracking();
    item->ClearOptions();
    item->AddOption("Please Select", 1);
    // Values run on from 2 over the tracked objects only, so they are not object numbers. With
    // LEDs 1 and 3 selected, LED 1 gets value 2 and LED 3 gets value 3; a zone with ledIndex 2
    // then ends with chosen at 3. AssociateDynamicZone therefore reads the number from the
    // option's text.
    int value = 2, chosen = 1;
    const int followed = leds ? z->ledIndex : z->markerIndex;
    // LEDs are looked up at indexes 0 to 2 and markers at 0 to 11; AddZoneRefusal uses the same
    // limits.
    for (int k = 0; k < (leds ? 3 : 12); ++k) {
        if (!(leds ? t.LedSettings().IsLedSelected(k) : t.MarkerSettings().IsMarkerSelected(k))) continue;
        item->AddOption(formatC(leds ? "LED %d" : "Marker %d", k + 1), value);
        if (k == followed) chosen = value;
        ++value;
    }
    // A negative index means that the zone followed nothing before, which is no loss and needs no
    // repair.
    if (chosen == 1 && followed >= 0 && repair) {
        // The object the zone followed is no longer tracked.
        (leds ? z->ledIndex : z->markerIndex) = -1;
    }
    item->SetEnum(chosen);
    // The extra colour marks a zone without an object; with a real choice no colour is passed,
    // which takes an earlier mark away again.
    item->SetColors(std::nullopt, std::nullopt,
                    chosen == 1 ? std::optional<std::uint32_t>(0xFF0000) : std::optional<std::uint32_t>());
}

// Runs FillObjectChoices with repair over this source's dynamic zones. The indexes of repaired
// zones are collected under the lock; logging and saving follow once it is released.
void PropWndScene::RefreshObjectChoices()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    Quiet quiet(*this);
    std::vector<int> repaired;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        auto arena = e->Arena().Access();
        if (!arena) return;
        for (int i = 0; i < arena->ZoneCount(); ++i) {
            auto* z = dynamic_cast<HZN_DynamicZOI*>(arena->Zone(i));
            if (!z) continue;
            // Comparing the index before and after shows whether a repair took place. Below mode 2
            // FillObjectChoices returns early, so the two are equal and nothing is reported.
            const int before = host_.TrackingMode() == 2 ? z->ledIndex : z->markerIndex;
            FillObjectChoices(*arena, i, true);
            if (before != (host_.TrackingMode() == 2 ? z->ledIndex : z->markerIndex)) repaired.push_back(i);
        }
    }
    for (int i : repaired) {
        // The repair reaches the experiment's file, and the log says so.
        host_.Log("C973", formatC("Dynamic zone #%d of View #%d follows no object any more, since its object is "
                                  "not tracked",
                                  i + 1, source_ + 1));
        host_.SaveRecord(kRecordDynamicZone, source_, i);
    }
    grid_.RedrawGrid();
}

// Walks the whole item tree and enables or disables the editable rows. It changes no values, so it
// can be called again whenever the edit lock changes.
void PropWndScene::EnableItems(bool enabled)
{
    // In photometry the time windows have a second lock: while files are in review mode they stay
    // disabled even if the other rows are enabled.
    const bool timesLocked = Photometry() && host_.EditInputs(source_).filesInReviewMode;
    // A std::function is used because the lambda has to call itself for the children.
    const std::function<void(const std::vector<std::unique_ptr<PropItem>>&)> walk =
        [&](const std::vector<std::unique_ptr<PropItem>>& items) {
            for (const auto& item : items) {
                const unsigned field = SceneItemIdField(item->Id());
                const unsigned kind = SceneItemIdKind(item->Id());
                const bool category = field == kSfCategory || field == kSfSceneCategory;
                // Outlines and thresholds stay as they are; the arena's fill too.
                const bool kept = field == kSfOutline || (kind == kSceneZone && field == kSfThreshold) ||
                                  (kind == kSceneArena && field == kSfFill);
                if (!category && !kept) {
                    // The range test relies on the field numbers: kSfAveraging must stay the
                    // lowest and kSfDenoising the highest of the three time windows, with no other
                    // zone field between them.
                    const bool time = kind == kSceneZone && field >= kSfAveraging && field <= kSfDenoising;
                    item->SetEnabled(enabled && !(time && timesLocked));
                }
                walk(item->Children());
            }
        };
    Quiet quiet(*this);
    walk(grid_.TopItems());
    // Shape sizes and counts are never typed over.
    grid_.RedrawGrid();
}

// ---- Notifications ------------------------------------------------------------------------------

void PropWndScene::OnGridNotify(int code, PropItemId id)
{
    // Every notification passes here first, so the handlers below may use Engine() without testing
    // it. quiet_ is compared as a count, which lets Quiet guards nest, as when RebuildGrid calls
    // EnableItems.
    if (quiet_ > 0 || Engine() == nullptr) return;
    // Arrives while a name is being typed; nothing is stored yet, so the handler returns without
    // the redraw at the end.
    if (code == kNotifyTextEdited) {
        OnTextEdited(id);
        return;
    }
    if (code == kNotifySelectionChanged) {
        // While everything is recording, a click in the grid must not change what the view edits.
        if (!host_.EditInputs(source_).allRecording) OnSelectionChanged(id);
    } else if (code == kNotifyValueChanged) {
        if (SceneItemIdKind(id) == kSceneZone)
            OnZoneValueChanged(id);
        else
            OnArenaValueChanged(id);
    }
    grid_.RedrawGrid();
}

// Shortens an overlong name in the row and beeps when something was cut. The name reaches the
// arena or zone later, through the value-changed notification.
void PropWndScene::OnTextEdited(PropItemId id)
{
    if (SceneItemIdField(id) == kSfName && CutLongName(grid_.Find(id))) host_.Beep();
}

// Passes the selected row on to the view's edit controller: which arena, zone or shape is the
// target for drawing, and which shape is marked. OnItemSelected works in the other direction.
void PropWndScene::OnSelectionChanged(PropItemId id)
{
    views::ArenaEditController* view = host_.ViewEditor(source_);
    ChannelEngine* e = Engine();
    if (!view) return;
    const int sub = static_cast<int>(SceneItemIdSub(id));
    {
        std::lock_guard<ChannelEngine> guard(*e);
        auto arena = e->Arena().Access();
        if (!arena) return;
        // A drawing mode left over from the earlier target would otherwise go on for the new one.
        view->SetCreationMode(views::kCreateNone);
        if (SceneItemIdKind(id) == kSceneZone) {
            const int zone = static_cast<int>(SceneItemIdIndex(id));
            HZN_BasicZOI* z = arena->Zone(zone);
            if (!z) return;
            if (IsDynamic(*z)) {
                // A dynamic zone is no target for drawing, hence -1. The state still gets its
                // index, set after the call, so that other code can tell which zone is current.
                // AddZoneOfKind leaves the view in the same state.
                view->SetZoneTarget(-1);
                view->State().zone = zone;
            } else {
                arena->ClearSelection();
                view->SetZoneTarget(zone);
                // The zone's own rows have sub 0 and give -1, meaning no shape; the row "2: ..."
                // has sub 2 and gives shape 1.
                int shape = sub - 1;
                // Selecting any row of a fiber other than a shape row picks its first shape.
                if (Photometry() && shape < 0) shape = 0;
                // The shape is looked up first, so an index without a shape reaches the view as
                // -1.
                view->SetSelectedZoneShape(z->Shape(shape) ? shape : -1);
                // In a grouped zone the shapes act as one, so no single shape is marked; the
                // handles further down stand for the whole group. Taking over the shape's combine
                // operation makes the toolbar show it, since StateOf reads it from the same state.
                if (HZN_Shape* s = z->Shape(shape); s && !z->grouped) {
                    s->selected = true;
                    view->State().combineOperation = s->combineOperation;
                }
                if (z->grouped && !Photometry()) z->handlesShown = true;
            }
        } else {
            arena->ClearSelection();
            view->SetArenaTarget();
            view->SetSelectedZoneShape(-1);
            view->State().zone = -1;
            // Only a shape row selects a shape. The "Shapes" row has sub 0 and, like the other
            // arena rows, makes the arena itself the target.
            const bool shapeItem = SceneItemIdField(id) == kSfArenaShapes && sub >= 1;
            view->SetSelectedArenaShape(shapeItem ? sub - 1 : -1);
            if (HZN_Shape* s = shapeItem ? arena->Shape(sub - 1) : nullptr) {
                if (!arena->grouped) s->selected = true;
                view->State().combineOperation = s->combineOperation;
            }
            if (arena->grouped) arena->handlesShown = true;
        }
    }
    // The redraw waits until the engine's lock is released by the block above.
    host_.RedrawView(source_);
}

// Handles name, outline, fill and grouping of the arena; other rows are not editable and leave
// through the last branch without saving.
void PropWndScene::OnArenaValueChanged(PropItemId id)
{
    ChannelEngine* e = Engine();
    PropItem* item = grid_.Find(id);
    if (!item) return;
    const unsigned field = SceneItemIdField(id);
    if (field == kSfName) {
        const std::string name = item->ValueText();
        std::string old;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            auto arena = e->Arena().Access();
            if (!arena) return;
            // The old name is kept so that a blank entry can be undone in the grid; the arena
            // itself is not touched by a blank name.
            old = arena->name;
            if (!name.empty()) arena->name = name;
        }
        if (name.empty()) {
            host_.Warn("Arena name can not be blank.");
            Quiet quiet(*this);
            // The row is looked up afresh, since the grid may have been rebuilt while the warning
            // was shown.
            if (PropItem* again = grid_.Find(id)) again->SetValueText(old);
            return;
        }
    } else if (field == kSfOutline || field == kSfFill) {
        // False means that nothing changed, for instance when the colour dialog was cancelled;
        // then there is nothing to redraw or save.
        if (!ColorChanged(-1, field)) return;
        host_.RedrawView(source_);
        host_.RepaintTrackViews();
    } else if (field == kSfGroup) {
        std::lock_guard<ChannelEngine> guard(*e);
        auto arena = e->Arena().Access();
        if (!arena) return;
        arena->grouped = item->GetCheck();
        // The handles of the whole arena go with grouping, so both flags change together.
        arena->handlesShown = arena->grouped;
    } else {
        return;
    }
    host_.RepaintTrackViews();
    host_.SaveRecord(kRecordArena, source_);
}

// Serves the outline and fill rows of the arena (zone below 0) and of zones. Such a row reports
// both a click on its colour and a change of its check box as a value change; IsColorClicked tells
// them apart. Returns true only if the model was written, which is the callers' signal to redraw
// and save.
bool PropWndScene::ColorChanged(int zone, unsigned field)
{
    ChannelEngine* e = Engine();
    const PropItemId id = zone < 0 ? ArenaItem(field) : ZoneItem(zone, field);
    PropItem* item = grid_.Find(id);
    if (!item) return false;
    const bool outline = field == kSfOutline;
    // Looks the object up anew on each call and must be called with the lock held. The pointer
    // must not be kept beyond that lock, since the zone may be deleted afterwards.
    const auto owner = [&]() -> HZN_BasicZOI* {
        auto arena = e->Arena().Access();
        return !arena ? nullptr : zone < 0 ? arena.Get() : arena->Zone(zone);
    };
    if (item->IsColorClicked()) {
        // Cleared before the dialog opens, so that after a cancel the next change of the check box
        // is not mistaken for a click on the colour.
        item->SetColorClicked(false);
        Rgb initial;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            HZN_BasicZOI* z = owner();
            if (!z) return false;
            initial = RgbOf(outline ? z->outlineColor : z->fillColor);
        }
        // The dialog runs between two lock scopes, so the engine is not held up while the user
        // chooses.
        const std::optional<Rgb> chosen = host_.ChooseColor(initial);
        if (!chosen) return false;
        const ZoneColor c = ZoneColorOf(*chosen);
        {
            std::lock_guard<ChannelEngine> guard(*e);
            // The zone may have disappeared while the dialog was open, so it is looked up and
            // tested a second time.
            HZN_BasicZOI* z = owner();
            if (!z) return false;
            (outline ? z->outlineColor : z->fillColor) = c;
            e->Arena().RedrawZoneLayer();
        }
        Quiet quiet(*this);
        item->SetColor(c.red, c.green, c.blue);
        return true;
    }
    std::lock_guard<ChannelEngine> guard(*e);
    HZN_BasicZOI* z = owner();
    if (!z) return false;
    const bool on = item->GetCheck();
    (outline ? z->outline : z->fill) = on;
    // The item's colour is taken over only when the box is switched on. Switching it off leaves
    // the stored colour in place for the next time.
    if (on)
        (outline ? z->outlineColor : z->fillColor) = ZoneColorOf({item->GetRed(), item->GetGreen(), item->GetBlue()});
    e->Arena().RedrawZoneLayer();
    return true;
}

// Cases that break out of the switch share the redraw and the single record saved at the end.
// Cases that return either changed nothing or have done their own saving, often for several
// sources.
void PropWndScene::OnZoneValueChanged(PropItemId id)
{
    ChannelEngine* e = Engine();
    PropItem* item = grid_.Find(id);
    if (!item) return;
    const int zone = static_cast<int>(SceneItemIdIndex(id));
    const unsigned field = SceneItemIdField(id);
    bool dynamic = false;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        auto arena = e->Arena().Access();
        if (!arena || !arena->Zone(zone)) return;
        // Decided once before the switch, because static and dynamic zones are saved as different
        // kinds of record.
        dynamic = IsDynamic(*arena->Zone(zone));
    }
    const int record = dynamic ? kRecordDynamicZone : kRecordStaticZone;
    switch (field) {
    case kSfName:
        if (!RenameZone(zone, item->ValueText())) return;
        break;
    case kSfOutline:
    case kSfFill:
        // ColorChanged has already written the zone; what follows only spreads and shows the
        // result.
        if (!ColorChanged(zone, field)) return;
        host_.RedrawView(source_);
        if (Photometry()) {
            PropItem* again = grid_.Find(id);
            if (!again) return;
            const Rgb colour{again->GetRed(), again->GetGreen(), again->GetBlue()};
            host_.FiberLook(source_, zone, colour, again->GetCheck());
            // The same fibre of every other photometry source with as many
            // fibres takes the colour, its window and graphs too.
            std::vector<int> sources{source_};
            const int count = ZoneCountOf(source_);
            for (int t : Partners()) {
                // Fibers are matched by index, which only means the same fiber when both sources
                // have equally many: with 3 here, a source with 2 is passed over.
                if (ZoneCountOf(t) != count) continue;
                ChannelEngine* te = host_.Engine(t);
                bool shown = true;
                {
                    std::lock_guard<ChannelEngine> guard(*te);
                    HZN_BasicZOI* z = te->Arena().Access()->Zone(zone);
                    z->outlineColor = ToZoneColor(colour);
                    // Only the colour is copied. The partner keeps its own choice of whether the
                    // outline and graphs are shown, which is read here for FiberLook.
                    shown = z->outline;
                    te->Arena().RedrawZoneLayer();
                }
                // Comes after the lock scope, since RebuildGrid takes the partner's lock itself.
                if (PropWndScene* w = host_.SceneWindow(t)) w->RebuildGrid();
                host_.FiberLook(t, zone, colour, shown);
                host_.RedrawView(t);
                sources.push_back(t);
            }
            // Saving starts only after the partners have been changed too, and covers just the
            // sources that really took the colour.
            for (int t : sources) host_.SaveRecord(kRecordStaticZone, t, zone);
            return;
        }
        host_.RepaintTrackViews();
        break;
    case kSfHidden:
    case kSfGroup: {
        std::lock_guard<ChannelEngine> guard(*e);
        HZN_BasicZOI* z = e->Arena().Access()->Zone(zone);
        (field == kSfHidden ? z->hidden : z->grouped) = item->GetCheck();
        if (field == kSfGroup) {
            views::ArenaEditController* view = host_.ViewEditor(source_);
            // Handles belong to the zone being edited in the view; grouping another zone must not
            // make handles appear on it.
            if (view && view->State().zone == zone) z->handlesShown = z->grouped;
        }
        break;
    }
    // The row's validator lets only digits through, so atoi needs no error handling here.
    case kSfThreshold: ChangeThreshold(zone, std::atoi(item->ValueText().c_str())); return;
    case kSfRadius: ChangeRadius(zone, item->GetFloatValue()); return;
    case kSfObjects: AssociateDynamicZone(zone, item->GetEnum()); return;
    case kSfAveraging:
    case kSfMinimization:
    case kSfDenoising: ChangeFiberWindow(zone, field, item->GetDouble()); return;
    default: return;
    }
    host_.RedrawView(source_);
    host_.SaveRecord(record, source_, zone);
}

// Stores a new zone name after checking it. Returns false if it was refused, in which case the row
// shows the old name again and the caller saves nothing.
bool PropWndScene::RenameZone(int zone, const std::string& name)
{
    ChannelEngine* e = Engine();
    std::string old;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        old = e->Arena().Access()->Zone(zone)->name;
    }
    // Shared exit for refusals. Its false is passed straight on as the method's result.
    const auto refuse = [&](const char* text) {
        host_.Warn(text);
        Quiet quiet(*this);
        if (PropItem* item = grid_.Find(ZoneItem(zone, kSfName))) item->SetValueText(old);
        return false;
    };
    if (name.empty()) return refuse("Zone name can not be blank.");
    // Fiber names are not compared with others; names of tracking zones must be unique across the
    // sources 0 to 7, photometry sources excepted.
    if (!Photometry()) {
        for (int s = 0; s < 8; ++s) {
            ChannelEngine* other = host_.Engine(s);
            if (!other || host_.IsPhotometrySource(s)) continue;
            std::lock_guard<ChannelEngine> guard(*other);
            const auto arena = other->Arena().Access();
            for (int i = 0; arena && i < arena->ZoneCount(); ++i)
                if ((s != source_ || i != zone) && arena->Zone(i)->name == name)
                    return refuse("Zone name must be unique.");
        }
    }
    {
        std::lock_guard<ChannelEngine> guard(*e);
        e->Arena().Access()->Zone(zone)->name = name;
    }
    // Event choices, the sequence window and other users of the name are refreshed only now, when
    // the engine already holds the new name.
    host_.RefreshEventChoices(source_);
    if (PropWndZoneSeq* seq = host_.SequenceWindow(source_)) seq->RefreshZoneChoices();
    host_.NamesChanged(source_);
    return true;
}

// Sets the threshold here and, for tracking sources, on the partners with the same number of
// zones, so that the views judge entering and leaving alike.
void PropWndScene::ChangeThreshold(int zone, int frames)
{
    const int count = ZoneCountOf(source_);
    bool dynamic = false;
    // Locks one source, writes the value and notes the zone's kind for the records saved at the
    // end. It assumes that the engine and the zone exist; Partners and the comparison of counts
    // see to that for the other sources.
    const auto apply = [&](int s) {
        ChannelEngine* e = host_.Engine(s);
        std::lock_guard<ChannelEngine> guard(*e);
        HZN_BasicZOI* z = e->Arena().Access()->Zone(zone);
        z->threshold = frames;
        dynamic = IsDynamic(*z);
    };
    apply(source_);
    std::vector<int> sources{source_};
    if (host_.SourceSupportsTracking(source_)) {
        for (int t : Partners()) {
            if (ZoneCountOf(t) != count) continue;
            apply(t);
            sources.push_back(t);
            if (PropWndScene* w = host_.SceneWindow(t)) {
                // The other window is silenced, not this one. Its grid would otherwise report the
                // new text as an edit and start the same change from there.
                Quiet quiet(*w);
                if (PropItem* item = w->grid_.Find(ZoneItem(zone, kSfThreshold)))
                    item->SetValueText(formatC("%d", frames));
            }
        }
    }
    for (int s : sources) host_.SaveRecord(dynamic ? kRecordDynamicZone : kRecordStaticZone, s, zone);
}

void PropWndScene::ChangeRadius(int zone, double value)
{
    // The slider's value is in the shown unit, so it is converted to pixels with the same
    // calibration that built the slider.
    const SceneCalibration cal = Calibration();
    const float r = static_cast<float>(RadiusPixelsOf(value, cal));
    ChannelEngine* e = Engine();
    {
        std::lock_guard<ChannelEngine> guard(*e);
        HZN_BasicZOI* z = e->Arena().Access()->Zone(zone);
        HZN_Shape* s = z ? z->Shape(0) : nullptr;
        if (!s) return;
        // Both half extents get the same value, which keeps the shape a circle. Rebuild must
        // follow them, since it works from the new size.
        s->halfWidth = s->halfHeight = r;
        s->Rebuild();
        e->Arena().ArenaChanged();
        e->Files().SetRefreshRequest();
    }
    host_.RedrawView(source_);
    // Two records are saved: the zone and its circle, which is shape 0.
    host_.SaveRecord(kRecordDynamicZone, source_, zone);
    host_.SaveRecord(kRecordCircle, source_, zone, 0);
    host_.SaveReviewedSessionScene();
}

// Makes a dynamic zone follow the chosen LED or marker, or nothing for "Please Select". The change
// is refused if an event on this zone is triggered by that same object. Once accepted, it also
// goes to the partners with the same number of zones.
void PropWndScene::AssociateDynamicZone(int zone, int choice)
{
    const int mode = host_.TrackingMode();
    if (mode < 2) return;
    const bool leds = mode == 2;
    PropItem* item = grid_.Find(ZoneItem(zone, kSfObjects));
    if (!item) return;
    std::string text;
    // The option's value depends on which objects are tracked, so the text is fetched to get the
    // real number. With LEDs 1 and 3 tracked, choice 3 is "LED 3", k becomes 3 and the stored
    // index 2.
    for (const auto& [t, v] : item->Options())
        if (v == choice) text = t;
    const int k = NumberAfter(text, leds ? "LED " : "Marker ");  // -1 for "Please Select"
    ChannelEngine* e = Engine();
    bool refused = false;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        auto* z = dynamic_cast<HZN_DynamicZOI*>(e->Arena().Access()->Zone(zone));
        if (!z) return;
        int& followed = leds ? z->ledIndex : z->markerIndex;
        // Picking the object that is already followed must end here, because going on would reset
        // the zone's events for no change.
        if (k > 0 && k == followed + 1) return;
        EngineEvents& ev = e->Events();
        // k > 0 in the loop condition skips the search for "Please Select", so giving up the
        // object is not refused.
        for (int i = 0; i < ev.GetEventCount() && k > 0; ++i)
            if (ev.Params().GetEventTarget(i) == kTargetZone && ev.Params().GetEventZone(i) == zone &&
                (leds ? ev.Params().GetEventActiveLed(i) : ev.Params().GetEventActiveMarker(i)) == k - 1)
                refused = true;
        if (!refused) {
            // The zone's events are reset before the new object is stored; the refusal above has
            // already ruled out those that use the chosen object.
            for (int i = 0; i < ev.GetEventCount(); ++i)
                if (ev.Params().GetEventTarget(i) == kTargetZone && ev.Params().GetEventZone(i) == zone)
                    ev.ResetEvent(i, true);
            followed = k > 0 ? k - 1 : -1;
            e->Files().SetRefreshRequest();
        }
        Quiet quiet(*this);
        // Also runs after a refusal: the row is set from the zone's unchanged index, so the
        // refused choice jumps back. The lock is still held, as FillObjectChoices requires.
        FillObjectChoices(*e->Arena().Access().Get(), zone, false);
    }
    if (refused) {
        host_.Warn(leds ? "C971 Can't associate dynamic zone with selected LED since this LED is used for generation "
                          "of event associated with this zone. Select another LED."
                        : "C972 Can't associate dynamic zone with selected Marker since this Marker is used for "
                          "generation of event associated with this zone. Select another Marker.");
        return;
    }
    std::vector<int> sources{source_};
    const int count = ZoneCountOf(source_);
    for (int t : Partners()) {
        if (ZoneCountOf(t) != count) continue;
        ChannelEngine* te = host_.Engine(t);
        {
            std::lock_guard<ChannelEngine> guard(*te);
            auto* z = dynamic_cast<HZN_DynamicZOI*>(te->Arena().Access()->Zone(zone));
            if (!z) continue;
            (leds ? z->ledIndex : z->markerIndex) = k > 0 ? k - 1 : -1;
        }
        sources.push_back(t);
        // Called outside the block above because it takes the partner's lock itself.
        if (PropWndScene* w = host_.SceneWindow(t)) w->RefreshObjectChoices();
    }
    for (int s : sources) host_.SaveRecord(kRecordDynamicZone, s, zone);
}

// Stores one of the three time windows of a fiber. Other than colours, these values stay with this
// source and are not passed on to partners.
void PropWndScene::ChangeFiberWindow(int zone, unsigned field, double seconds)
{
    ChannelEngine* e = Engine();
    {
        std::lock_guard<ChannelEngine> guard(*e);
        EnginePhotometry& p = e->Photometry();
        const float v = static_cast<float>(seconds);
        if (field == kSfAveraging) p.SetFiberF0AveragingWindow(v, zone);
        if (field == kSfMinimization) p.SetFiberF0MinimumWindow(v, zone);
        if (field == kSfDenoising) p.SetFiberDenoisingWindow(v, zone);
    }
    host_.SaveRecord(kRecordFiberWindows, source_, zone);
}

// ---- Sources in step --------------------------------------------------------------------------

std::vector<int> PropWndScene::Partners() const
{
    // Collects the other sources that this one is kept in step with: those that share tracking or
    // photometry with it. Sources without an engine are left out, so callers may use
    // host_.Engine(t) for a partner without testing it.
    std::vector<int> out;
    const bool tracking = host_.SourceSupportsTracking(source_);
    const bool photometry = Photometry();
    for (int t = 0; t < 8; ++t) {
        if (t == source_ || !host_.Engine(t)) continue;
        if ((tracking && host_.SourceSupportsTracking(t)) || (photometry && host_.IsPhotometrySource(t)))
            out.push_back(t);
    }
    return out;
}

// Returns -1 when there is no engine or no arena, and 0 for an arena without zones; callers test
// for below 0 to find a missing arena. It takes the engine's lock itself and is called here with
// no lock held.
int PropWndScene::ZoneCountOf(int source) const
{
    ChannelEngine* e = host_.Engine(source);
    if (!e) return -1;
    std::lock_guard<ChannelEngine> guard(*e);
    const auto a = e->Arena().Access();
    return a ? a->ZoneCount() : -1;
}

bool PropWndScene::ZoneCountsAgree() const
{
    // Sources without an arena take no zones: they agree with any count.
    const int count = ZoneCountOf(source_);
    for (int t : Partners())
        if (const int theirs = ZoneCountOf(t); theirs >= 0 && theirs != count) return false;
    return true;
}

// ---- Commands --------------------------------------------------------------------------------

CommandState PropWndScene::StateOf(int command) const
{
    // Works out whether a command is shown, enabled and checked. The counts are copied out under
    // the lock first, the switch then decides per command, and the lines after it override the
    // result for all of them.
    CommandState st;
    st.tooltip = CommandText(command);
    const SceneEditInputs in = host_.EditInputs(source_);
    const bool photometry = Photometry();
    const bool busy = in.armed || in.allRecording;
    views::ArenaEditController* view = host_.ViewEditor(source_);
    // -1 stands for no arena and for no target. The two must differ from 0, which is an arena
    // without zones or a target without shapes.
    int zones = -1, arenaShapes = 0, targetShapes = -1;
    if (ChannelEngine* e = host_.Engine(source_)) {
        std::lock_guard<ChannelEngine> guard(*e);
        if (const auto a = e->Arena().Access()) {
            zones = a->ZoneCount();
            arenaShapes = a->ShapeCount();
            if (view && view->State().arenaTarget)
                targetShapes = arenaShapes;
            else if (view && view->State().zoneTarget && a->Zone(view->State().zone))
                targetShapes = a->Zone(view->State().zone)->ShapeCount();
        }
    }
    const bool hasArena = zones >= 0;
    const bool reviewLocked = photometry && in.filesInReviewMode;
    switch (command) {
    case kCmdAddArena:
        st.shown = !photometry;
        st.enabled = !hasArena && !busy;
        break;
    case kCmdAddStaticZone:
        if (photometry) st.tooltip = "\nAdd Fiber\nAdd Fiber";
        // Below kMaxZones a new zone may still be refused, by AddZoneRefusal or AddFiber, which
        // then tell the user why.
        st.enabled = hasArena && zones < kMaxZones && !busy && !reviewLocked;
        break;
    case kCmdAddDynamicZone:
        st.shown = !photometry;
        st.enabled = hasArena && zones < kMaxZones && !busy;
        break;
    case kCmdDeleteScene: {
        if (photometry) st.tooltip = "\nDelete Fiber\nDelete Fiber";
        const PropItemId id = grid_.SelectedId();
        const unsigned field = SceneItemIdField(id);
        // Only a category row can be deleted by this command; shape rows are left to the Delete
        // key.
        st.enabled = id != 0 && (field == kSfCategory || field == kSfSceneCategory) && !busy && !reviewLocked;
        break;
    }
    case kCmdDrawCircle:
    case kCmdDrawEllipse:
    case kCmdDrawRectangle:
    case kCmdDrawPolygon:
        // Without a view the circle button disappears, while the other drawing buttons stay
        // visible but disabled.
        st.shown = !photometry && (view != nullptr || command != kCmdDrawCircle);
        st.enabled = view && hasArena && (view->State().arenaTarget || view->State().zoneTarget);
        st.checked = view && view->State().mode == DrawingModeOf(command);
        break;
    default:
        // A command that is neither listed above nor a combine operation is reported as hidden and
        // disabled, so RunCommand ignores it.
        if (CombineOperationOf(command) < 0) return {false, false, false, {}};
        st.shown = !photometry;
        st.enabled = view && hasArena && targetShapes > 0;
        // enabled includes the test for a view, so view can be used on the right-hand side.
        st.checked = st.enabled && view->State().combineOperation == CombineOperationOf(command);
        break;
    }
    // Applied last so that it overrides every case above. A drawing mode that is on stays checked
    // while disabled, but a hidden command loses both.
    if (!in.sceneEditAllowed) st.enabled = false;
    if (!st.shown) st.enabled = st.checked = false;
    return st;
}

void PropWndScene::RunCommand(int command)
{
    // The state is asked again at the moment of running, so a command that arrives by another way
    // than an enabled button has no effect.
    if (!StateOf(command).enabled) return;
    switch (command) {
    case kCmdAddArena: AddArena(); break;
    case kCmdAddStaticZone:
        if (Photometry())
            AddFiber();
        else
            AddStaticZone();
        break;
    case kCmdAddDynamicZone: AddDynamicZone(); break;
    case kCmdDeleteScene: DeleteSelected(); break;
    default:
        // 0 is a valid combine operation but no drawing mode, hence the two different comparisons.
        if (DrawingModeOf(command) > 0) SetDrawingMode(command);
        if (CombineOperationOf(command) >= 0) SetCombineOperation(command);
        break;
    }
}

// Switches drawing of one shape kind on, or off again when the same command is given twice. It has
// an effect only with the arena or a zone as target.
void PropWndScene::SetDrawingMode(int command)
{
    views::ArenaEditController* view = host_.ViewEditor(source_);
    if (!view) return;
    views::ArenaEditState& s = view->State();
    const int mode = DrawingModeOf(command);
    if ((s.arenaTarget || s.zoneTarget) && s.mode == mode) {
        view->SetCreationMode(views::kCreateNone);
        return;
    }
    // Stays -1 if the target is missing, which ends the method below. The count is taken in its
    // own block so that the warning comes after the lock is released.
    int shapes = -1;
    {
        ChannelEngine* e = Engine();
        std::lock_guard<ChannelEngine> guard(*e);
        auto a = e->Arena().Access();
        if (!a) return;
        if (s.arenaTarget)
            shapes = a->ShapeCount();
        else if (s.zoneTarget && a->Zone(s.zone))
            shapes = a->Zone(s.zone)->ShapeCount();
    }
    if (shapes < 0) return;
    // A full owner also ends a drawing mode still on from before, so no further shape can be
    // started with it.
    if (shapes >= views::kMaxShapesPerOwner) {
        view->SetCreationMode(views::kCreateNone);
        if (s.arenaTarget)
            host_.Warn("C918 The number of shapes in arena can not exceed 100.");
        else
            host_.Warn(command == kCmdDrawCircle ? "C919 The number of shapes in zone can not exceed 100."
                                                 : "C919 The number of shapes zone can not exceed 100.");
        return;
    }
    view->SetCreationMode(mode);
}

// Changes only the view's state; shapes that exist already are not altered here. StateOf reads the
// same value to show the command as checked.
void PropWndScene::SetCombineOperation(int command)
{
    if (views::ArenaEditController* view = host_.ViewEditor(source_))
        view->State().combineOperation = CombineOperationOf(command);
}

// ---- Adding ----------------------------------------------------------------------------------

bool PropWndScene::AddArena()
{
    // Creates the arena here and, for a tracking source, on the partners that have none. The
    // result true means that the arena was created, not that it was saved.
    ChannelEngine* e = Engine();
    if (!e || Photometry()) return false;
    SaveHold hold(host_);
    {
        std::lock_guard<ChannelEngine> guard(*e);
        e->Arena().CreateArena();
    }
    if (views::ArenaEditController* view = host_.ViewEditor(source_)) {
        // The old edit state goes first, since resetting after SetArenaTarget could undo the new
        // target.
        view->ResetEditState();
        view->SetArenaTarget();
    }
    RebuildGrid();
    {
        // The view's target is set already, so the selection need not go through
        // OnSelectionChanged.
        Quiet quiet(*this);
        grid_.Select(ArenaItem(kSfSceneCategory));
    }
    if (!host_.SourceSupportsTracking(source_)) return true;
    for (int t : Partners()) {
        // A partner that already has an arena, even an empty one, keeps it.
        if (ZoneCountOf(t) >= 0) continue;
        ChannelEngine* te = host_.Engine(t);
        {
            std::lock_guard<ChannelEngine> guard(*te);
            te->Arena().CreateArena();
        }
        if (views::ArenaEditController* view = host_.ViewEditor(t)) {
            view->ResetEditState();
            view->SetArenaTarget();
        }
        if (PropWndScene* w = host_.SceneWindow(t)) w->RebuildGrid();
        host_.RedrawView(t);
    }
    // The hold ends before the save calls that follow, not at the end of the method.
    hold.Release();
    for (int t : Partners())
        if (ZoneCountOf(t) < 0) {
            host_.Log("C974", formatC("View #%d has no arena: the new arena is not saved yet", t + 1));
            return true;
        }
    host_.SaveArenaRecords();
    host_.StartSceneJob(kSaveAllScenes);
    return true;
}

// Returns an empty text if a zone may be added, "-" if there is no arena and the command should
// end silently, or else the message for the user.
std::string PropWndScene::AddZoneRefusal(bool dynamic) const
{
    ChannelEngine* e = Engine();
    {
        std::lock_guard<ChannelEngine> guard(*e);
        const auto a = e->Arena().Access();
        if (!a) return "-";
        const int n = a->ZoneCount();
        if (n >= kMaxZones)
            return dynamic ? "C916 Can not add new zone: number of zones of interest can not exceed 100."
                           : formatC("C916 Can not add new zone: number of zones of interest can not exceed %d.",
                                     kMaxZones);
        // Only the last zone can lack a boundary as long as this rule is kept, so testing it is
        // enough.
        if (n > 0 && a->Zone(n - 1)->ShapeCount() == 0)
            return dynamic ? "C917 Can not add new zone: the boundary of the last existing zone is not defined."
                           : "C917 Can not add new zone: the boundary of the last added zone is not defined.";
    }
    if (dynamic) {
        const int mode = host_.TrackingMode();
        if (mode < 2)
            return "C926 Can not add dynamic zone in Whole Body tracking mode. Dynamic zone can be added only if LED "
                   "or Marker tracking mode is selected.";
        std::lock_guard<ChannelEngine> guard(*e);
        bool any = false;
        for (int k = 0; k < (mode == 2 ? 3 : 12); ++k)
            any = any || (mode == 2 ? e->Tracking().LedSettings().IsLedSelected(k)
                                    : e->Tracking().MarkerSettings().IsMarkerSelected(k));
        if (!any)
            return mode == 2 ? "C927 Can not add event since no LEDs selected."
                             : "C928 Can not add event since no markers selected.";
        // Dynamic zones leave here; the check of the partners below applies to static zones.
        return {};
    }
    if (!host_.SourceSupportsTracking(source_)) return {};
    const int count = ZoneCountOf(source_);
    for (int t : Partners()) {
        ChannelEngine* te = host_.Engine(t);
        std::lock_guard<ChannelEngine> guard(*te);
        const auto a = te->Arena().Access();
        // Concerns partners that are behind in number. With 3 zones here, a partner with 2 whose
        // last one has no shape blocks the new zone, while a partner that also has 3 does not.
        if (a && a->ZoneCount() > 0 && a->ZoneCount() < count && a->Zone(a->ZoneCount() - 1)->ShapeCount() == 0)
            return "Can not add a new zone: the boundary of the last existing zone for the View is not defined.";
    }
    return {};
}

// Rebuilds the grid and opens and selects the new zone's row. The selection is made quietly, so
// the callers set the view's target themselves.
void PropWndScene::AddZoneCategory(int zone)
{
    RebuildGrid();
    Quiet quiet(*this);
    if (PropItem* cat = grid_.Find(ZoneItem(zone, kSfCategory))) {
        cat->SetExpanded(true);
        grid_.Select(cat->Id());
    }
}

bool PropWndScene::AddStaticZone() { return AddZoneOfKind(false); }
bool PropWndScene::AddDynamicZone() { return AddZoneOfKind(true); }

// Adds a zone here, then copies it to the partners that lack it, and saves only if the counts
// agree at the end. Returns true once the zone exists here, even if it could not be saved yet.
bool PropWndScene::AddZoneOfKind(bool dynamic)
{
    ChannelEngine* e = Engine();
    if (!e || Photometry()) return false;
    SaveHold hold(host_);
    const std::string refusal = AddZoneRefusal(dynamic);
    // Must be tested before the message is shown, as "-" is a sign between the two methods and no
    // text for the user.
    if (refusal == "-") return false;
    if (!refusal.empty()) {
        hold.Release();
        host_.Warn(refusal);
        return false;
    }
    const int zone = dynamic ? AddDynamicZoneTo(*e, source_) : AddStaticZoneTo(*e, source_);
    if (zone < 0) return false;
    AddZoneCategory(zone);
    if (views::ArenaEditController* view = host_.ViewEditor(source_)) {
        view->SetZoneTarget(dynamic ? -1 : zone);
        view->State().zone = zone;
    }
    if (host_.SourceSupportsTracking(source_)) {
        host_.ShowStaticZoneColor(source_, true);
        for (int t : Partners()) {
            const int theirs = ZoneCountOf(t);
            // Skips partners without an arena and those that already have a zone at this index. If
            // the new zone has index 2, a partner with 2 zones gets the copy and one with 3 does
            // not.
            if (theirs < 0 || theirs > zone) continue;
            if (!host_.CopyZone(t, source_, zone)) continue;
            // The partner's own count before copying is the index of its new zone, so the analysis
            // event is created for that one.
            AddZoneAnalysisEvent(*host_.Engine(t), theirs);
            host_.ShowStaticZoneColor(t, true);
            if (PropWndScene* w = host_.SceneWindow(t)) w->RebuildGrid();
            host_.RefreshEventChoices(t);
            if (PropWndZoneSeq* seq = host_.SequenceWindow(t)) seq->RefreshZoneChoices();
        }
    }
    host_.RefreshEventChoices(source_);
    if (PropWndZoneSeq* seq = host_.SequenceWindow(source_)) seq->RefreshZoneChoices();
    host_.RedrawView(source_);
    hold.Release();
    // A partner that was two zones behind is still one behind after the copy. The records would
    // then not match, so the change stays unsaved.
    if (!ZoneCountsAgree()) {
        host_.Log("C975",
                  formatC("The zones of View #%d differ from the other views' in number: not saved", source_ + 1));
        return true;
    }
    host_.AnalysisElementAdded(1, zone);
    host_.SaveZoneAdded(dynamic, true);
    host_.StartSceneJob(kAddZone);
    return true;
}

bool PropWndScene::AddFiber()
{
    ChannelEngine* e = Engine();
    if (!e || !Photometry()) return false;
    std::string refusal;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        const auto a = e->Arena().Access();
        // A missing arena counts as no fibers and is no reason to refuse.
        const int n = a ? a->ZoneCount() : 0;
        if (n >= kMaxFibers)
            refusal = formatC("C916 Can not add new fiber: number of fibers can not exceed %d.", kMaxFibers);
        else if (n > 0 && a->Zone(n - 1)->ShapeCount() == 0)
            refusal = "C917 Can not add new photometry fiber: the boundary of the last added fiber is not defined.";
    }
    if (!refusal.empty()) {
        host_.Warn(refusal);
        return false;
    }
    SaveHold hold(host_);
    const int fiber = AddFiberTo(*e, source_, nullptr);
    // The circle gives the fiber a boundary at once; without it the next call would be refused
    // with the message above.
    AddFiberDefaultCircle(*e, fiber);
    AddZoneCategory(fiber);
    if (views::ArenaEditController* view = host_.ViewEditor(source_)) {
        view->SetZoneTarget(fiber);
        view->SetSelectedZoneShape(0);
    }
    // Read back after creation, since the first fiber was added without given colours. The
    // partners then get the same ones.
    Rgb outline, fill;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        const HZN_BasicZOI* z = e->Arena().Access()->Zone(fiber);
        outline = RgbOf(z->outlineColor);
        fill = RgbOf(z->fillColor);
    }
    host_.FiberAdded(source_, fiber);
    host_.RedrawView(source_);
    for (int t : Partners()) {
        ChannelEngine* te = host_.Engine(t);
        // Partners with fewer fibers get one. With 3 here after adding, a partner with 2 catches
        // up, but one with 1 reaches only 2 and the counts check below prevents saving.
        if (ZoneCountOf(t) >= ZoneCountOf(source_)) continue;
        const FiberColors colors{outline, fill};
        const int k = AddFiberTo(*te, t, &colors);
        AddFiberDefaultCircle(*te, k);
        if (PropWndScene* w = host_.SceneWindow(t)) w->RebuildGrid();
        host_.FiberAdded(t, k);
        host_.RedrawView(t);
    }
    hold.Release();
    if (!ZoneCountsAgree()) {
        host_.Log("C975",
                  formatC("The fibers of View #%d differ from the other views' in number: not saved", source_ + 1));
        return true;
    }
    host_.SaveExperimentSettings();
    return true;
}

// ---- Deleting --------------------------------------------------------------------------------

bool PropWndScene::DeleteSelected()
{
    // Deletes what the selected category row stands for: one zone or fiber, all fibers, or the
    // arena. Other rows are refused, and only the deletion of all fibers asks first.
    const PropItemId id = grid_.SelectedId();
    if (id == 0) return false;
    const unsigned field = SceneItemIdField(id);
    if (SceneItemIdKind(id) == kSceneZone) {
        if (field != kSfCategory) return false;
        return DeleteZone(static_cast<int>(SceneItemIdIndex(id)));
    }
    if (field != kSfSceneCategory) return false;
    if (Photometry()) {
        if (!host_.AskYesNo("OK to delete all fibers?")) return false;
        return DeleteAllFibers();
    }
    return DeleteArena();
}

// Removes a zone from this source alone, with its analysis events, grid rows and choices. It
// neither tests whether the zone is in use nor saves; the callers do both, and also call it on the
// windows of partner sources.
void PropWndScene::RemoveZone(int zone)
{
    ChannelEngine* e = Engine();
    // The view's state may hold the index of this zone, so it is reset before the zone goes.
    if (views::ArenaEditController* view = host_.ViewEditor(source_)) view->ResetEditState();
    {
        std::lock_guard<ChannelEngine> guard(*e);
        EngineEvents& ev = e->Events();
        // If the zone cannot be deleted, the events and photometry chain that belong to it stay as
        // they are.
        if (!ev.Zones().DeleteArenaZone(zone)) return;
        ev.Zones().DeleteAnalysisEventsOfZone(zone, 0);
        ev.Zones().ResizeEventZoneRecords();
        if (Photometry()) {
            e->Photometry().RemovePhotometryChain(zone);
            e->Arena().RedrawZoneLayer();
        }
        e->Arena().ArenaChanged();
    }
    // Waits for the lock scope to end, as RebuildGrid locks the engine itself.
    RebuildGrid();
    if (Photometry()) host_.FiberRemoved(source_, zone);
    if (ZoneCountOf(source_) == 0 && host_.SourceSupportsTracking(source_)) host_.ShowStaticZoneColor(source_, false);
    host_.RefreshEventChoices(source_);
    if (PropWndZoneSeq* seq = host_.SequenceWindow(source_)) seq->RefreshZoneChoices();
    host_.RedrawView(source_);
}

// Deletes a zone or fiber here and on the partners, unless an event, or for zones a sequence,
// still uses it. False means that nothing was deleted.
bool PropWndScene::DeleteZone(int zone)
{
    ChannelEngine* e = Engine();
    bool usedInEvents = false, usedInSequences = false;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        const auto a = e->Arena().Access();
        if (!a || !a->Zone(zone)) return false;
        usedInEvents = e->Events().Zones().IsZoneUsedInEvents(zone);
        usedInSequences = e->Events().Zones().IsZoneUsedInSequences(zone);
    }
    if (usedInEvents) {
        host_.Warn(Photometry() ? "C921 Can't delete selected fiber since it is used for generation of photometry "
                                  "event(s). Modify the event(s) first."
                                : "C921 Can't delete selected zone since it is used for generation of tracking "
                                  "event(s). Modify the event(s) first.");
        return false;
    }
    if (usedInSequences && !Photometry()) {
        host_.Warn("C922 Can't delete selected zone since it is used in sequence(s). Modify sequence(s) first.");
        return false;
    }
    SaveHold hold(host_);
    // Must be taken before RemoveZone. With 3 zones here, partners with 3 or more lose the zone
    // too, while one with 2 is passed over and then agrees with the 2 left here.
    const int count = ZoneCountOf(source_);
    RemoveZone(zone);
    for (int t : Partners()) {
        if (ZoneCountOf(t) < count) continue;
        PropWndScene* w = host_.SceneWindow(t);
        // A partner with an open window removes the zone through it, which also refreshes its
        // grid. Without a window the same engine steps are done directly below and must be kept in
        // line with RemoveZone.
        if (w) {
            w->RemoveZone(zone);
            continue;
        }
        ChannelEngine* te = host_.Engine(t);
        {
            std::lock_guard<ChannelEngine> guard(*te);
            te->Events().Zones().DeleteArenaZone(zone);
            te->Events().Zones().DeleteAnalysisEventsOfZone(zone, 0);
            te->Events().Zones().ResizeEventZoneRecords();
            if (Photometry()) te->Photometry().RemovePhotometryChain(zone);
            te->Arena().ArenaChanged();
        }
        if (Photometry()) host_.FiberRemoved(t, zone);
        if (ZoneCountOf(t) == 0) host_.ShowStaticZoneColor(t, false);
        host_.RedrawView(t);
    }
    hold.Release();
    if (!ZoneCountsAgree()) {
        host_.Log("C975",
                  formatC("The zones of View #%d differ from the other views' in number: not saved", source_ + 1));
        return true;
    }
    if (!Photometry()) host_.AnalysisElementRemoved(1, zone);
    host_.SaveExperimentSettings();
    if (!Photometry()) host_.StartSceneJob(kRemoveZone, zone);
    return true;
}

bool PropWndScene::DeleteAllFibers()
{
    SaveHold hold(host_);
    bool kept = false;
    // This source comes first in the list, followed by its partners.
    for (int s : [&] {
             std::vector<int> all{source_};
             for (int t : Partners()) all.push_back(t);
             return all;
         }()) {
        ChannelEngine* e = host_.Engine(s);
        PropWndScene* w = s == source_ ? this : host_.SceneWindow(s);
        // Runs from the last fiber to the first, because deleting one moves the later indexes
        // down. Going forward would skip the fiber after each deleted one.
        for (int z = ZoneCountOf(s) - 1; z >= 0; --z) {
            bool used = false;
            {
                std::lock_guard<ChannelEngine> guard(*e);
                used = e->Events().Zones().IsZoneUsedInEvents(z);
            }
            if (used) {
                // Only fibers kept in this source lead to the warning; those kept elsewhere show
                // up as a difference in counts.
                kept = kept || s == source_;
                continue;
            }
            if (w) {
                w->RemoveZone(z);
            } else {
                {
                    std::lock_guard<ChannelEngine> guard(*e);
                    e->Events().Zones().DeleteArenaZone(z);
                    e->Photometry().RemovePhotometryChain(z);
                    e->Arena().ArenaChanged();
                }
                host_.FiberRemoved(s, z);
            }
        }
        host_.RedrawView(s);
    }
    hold.Release();
    if (kept)
        host_.Warn(
            "Can't delete some fibers, since they are used for generation of photometry event(s). Modify the "
            "event(s) first.");
    if (!ZoneCountsAgree()) {
        host_.Log("C975",
                  formatC("The fibers of View #%d differ from the other views' in number: not saved", source_ + 1));
        return true;
    }
    host_.SaveExperimentSettings();
    return true;
}

bool PropWndScene::DeleteArena()
{
    SaveHold hold(host_);
    // Deletes the arena here and, for tracking sources, on the partners as well. Zones still in
    // use are kept, and an arena that keeps a zone is kept with it.
    std::vector<int> all{source_};
    if (host_.SourceSupportsTracking(source_))
        for (int t : Partners()) all.push_back(t);
    std::string message;
    for (int s : all) {
        ChannelEngine* e = host_.Engine(s);
        // After this test the arena is known to exist, so it is used further down without another
        // one.
        if (ZoneCountOf(s) < 0) continue;
        PropWndScene* w = s == source_ ? this : host_.SceneWindow(s);
        bool byEvent = false, bySequence = false;
        // Backwards again, so the indexes still to be visited do not shift.
        for (int z = ZoneCountOf(s) - 1; z >= 0; --z) {
            bool events = false, sequences = false;
            {
                std::lock_guard<ChannelEngine> guard(*e);
                events = e->Events().Zones().IsZoneUsedInEvents(z);
                sequences = e->Events().Zones().IsZoneUsedInSequences(z);
            }
            byEvent = byEvent || events;
            bySequence = bySequence || sequences;
            if (events || sequences) continue;
            if (w) {
                w->RemoveZone(z);
            } else {
                std::lock_guard<ChannelEngine> guard(*e);
                e->Events().Zones().DeleteArenaZone(z);
                e->Events().Zones().DeleteAnalysisEventsOfZone(z, 0);
                e->Arena().ArenaChanged();
            }
            // Reported once, for this source, although the same zone is removed from the partners
            // too.
            if (s == source_ && host_.SourceSupportsTracking(s)) host_.AnalysisElementRemoved(1, z);
        }
        {
            std::lock_guard<ChannelEngine> guard(*e);
            auto a = e->Arena().Access();
            // The arena's own shapes go in either case, even when the arena has to stay because of
            // its zones.
            a->RemoveAllShapes();
            if (a->ZoneCount() == 0)
                e->Arena().DeleteArena();
            else
                e->Arena().ArenaChanged();
        }
        if (views::ArenaEditController* view = host_.ViewEditor(s)) view->ResetEditState();
        if (ZoneCountOf(s) < 0) host_.ShowStaticZoneColor(s, false);
        if (w) w->RebuildGrid();
        host_.RedrawView(s);
        // Only this source's zones produce the message. If both reasons apply, events are named,
        // not sequences.
        if (s == source_ && (byEvent || bySequence))
            message = byEvent ? "Can't delete some zones, since they are used for generation of tracking event(s). "
                                "Modify the event(s) first."
                              : "Can't delete some zones, since they are used in sequence(s). Modify sequence(s) "
                                "first.";
    }
    hold.Release();
    if (!message.empty()) host_.Warn(message);
    for (int s : all)
        if (ZoneCountOf(s) >= 0) {
            host_.Log("C976", formatC("View #%d keeps its arena: the deletion is not saved yet", s + 1));
            // An arena left in any of the sources prevents saving. The result is still true when
            // no zone of this source was the cause.
            return message.empty();
        }
    host_.SaveExperimentSettings();
    host_.StartSceneJob(kSaveAllScenes);
    return true;
}

// ---- The Delete key --------------------------------------------------------------------------

void PropWndScene::OnDeleteKey()
{
    const PropItemId id = grid_.SelectedId();
    ChannelEngine* e = Engine();
    if (id == 0 || !e) return;
    const SceneEditInputs in = host_.EditInputs(source_);
    // The key does not come through RunCommand, so the conditions that StateOf sets for deleting
    // are tested here again.
    if (!in.sceneEditAllowed || in.armed || in.allRecording || (Photometry() && in.filesInReviewMode)) return;
    const unsigned field = SceneItemIdField(id);
    const int sub = static_cast<int>(SceneItemIdSub(id));
    if (SceneItemIdKind(id) == kSceneZone) {
        const int zone = static_cast<int>(SceneItemIdIndex(id));
        if (field == kSfZoneShapes) {
            // A shape's row deletes that shape, and the "Shapes" row with sub 0 deletes all shapes
            // of the zone.
            if (sub > 0)
                host_.DeleteZoneShape(source_, zone, sub - 1);
            else
                host_.DeleteAllZoneShapes(source_, zone);
        } else if (field == kSfCategory) {
            DeleteZone(zone);
        }
        return;
    }
    // For the arena the key removes shapes only; its category row does nothing here and needs the
    // delete command.
    if (field == kSfArenaShapes) {
        if (sub > 0)
            host_.DeleteArenaShape(source_, sub - 1);
        else
            host_.DeleteAllArenaShapes(source_);
    }
}

// ---- Notices of the video view -----------------------------------------------------------------

void PropWndScene::OnShapeAdded(int zone, int shape)
{
    // The new shape has no row until the grid is rebuilt, so this must come before the lookups
    // below. The parent is then opened so that the selected row can be seen.
    RebuildGrid();
    Quiet quiet(*this);
    const PropItemId shapes = zone < 0 ? ArenaItem(kSfArenaShapes) : ZoneItem(zone, kSfZoneShapes);
    if (PropItem* item = grid_.Find(shapes)) item->SetExpanded(true);
    const unsigned sub = static_cast<unsigned>(shape + 1);
    const PropItemId id = zone < 0 ? ArenaItem(kSfArenaShapes, sub) : ZoneItem(zone, kSfZoneShapes, sub);
    if (grid_.Find(id)) grid_.Select(id);
}

// The rebuild reads the shapes anew from the engine, so it does not matter which one was removed.
void PropWndScene::OnShapeRemoved(int /*zone*/, int /*shape*/) { RebuildGrid(); }

// Follows a selection made in the view. A shape below 0 selects the category of the zone or, with
// zone below 0 too, that of the arena.
void PropWndScene::OnItemSelected(int zone, int shape)
{
    const unsigned sub = static_cast<unsigned>(shape + 1);
    PropItemId id = 0;
    if (zone < 0)
        id = shape >= 0 ? ArenaItem(kSfArenaShapes, sub) : ArenaItem(kSfSceneCategory);
    else
        id = shape >= 0 ? ZoneItem(zone, kSfZoneShapes, sub) : ZoneItem(zone, kSfCategory);
    // Without this guard the selection would come back through OnSelectionChanged and change the
    // view that has just reported it.
    Quiet quiet(*this);
    if (grid_.Find(id)) grid_.Select(id);
}

}  // namespace brennot::properties
