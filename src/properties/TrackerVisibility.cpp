/*
 * Works out which categories and items of the tracker window are shown for a tracking mode, as an
 * ordered list of id and visibility pairs. The list starts with a reset that hides all categories
 * but one, continues with the rows of a table indexed by mode, and ends with rows that depend on
 * the source's state. An id may occur several times and the last entry counts, so the order of
 * these stages must be kept. The lookup at the end reads a finished plan by the same rule.
 */
#include "properties/TrackerVisibility.h"

#include <array>

#include "settings/SettingRecord.h"

namespace brennot::properties {

namespace {

namespace setting = settings::setting;

// kKeep adds no entry at all. A category then stays as the reset left it, hidden, and an item
// without any other entry is not touched by the plan.
enum Vis : char { kKeep = 0, kShow = 1, kHide = 2 };

/// A row of the table: a category, a single item, or an item of every LED
/// or marker.
enum class Target { kCategory, kItem, kPerLed, kPerMarker };
// Category rows leave `property` at 0 because TrackerCategoryId builds the id from the kind alone.
// A kPerMarker row with kind 0 lets MarkerItemId choose the colour category: marker 4 goes to
// kTrkMarkerColors, marker 5 to kTrkMoreMarkerColors. A nonzero kind puts all twelve markers in
// that one category.
struct Row {
    Target target;
    std::uint32_t kind;
    std::uint32_t property;
    // Indexed by mode - 1, so the columns are contour, LEDs and the two colour marker modes. A new
    // row needs a value for each: an omitted one would be zero, which is kKeep.
    std::array<Vis, 4> byMode;  // modes 1..4
};

// The declared settings' numbers are their records' (constant-initialised,
// so before this table).
// clang-format off
const Row kTable[] = {
    {Target::kCategory, kTrkNoMode, 0, {kHide, kHide, kHide, kHide}},
    {Target::kCategory, kTrkContour, 0, {kShow, kKeep, kKeep, kKeep}},
    {Target::kCategory, kTrkLedProperties, 0, {kKeep, kShow, kKeep, kKeep}},
    {Target::kCategory, kTrkLedColors, 0, {kKeep, kShow, kKeep, kKeep}},
    {Target::kCategory, kTrkLedConnections, 0, {kHide, kShow, kHide, kHide}},
    {Target::kCategory, kTrkMarkerProperties, 0, {kKeep, kKeep, kShow, kShow}},
    {Target::kCategory, kTrkMarkerColors, 0, {kKeep, kKeep, kShow, kShow}},
    {Target::kCategory, kTrkMoreMarkerColors, 0, {kKeep, kKeep, kShow, kShow}},
    {Target::kCategory, kTrkMarkerConnections, 0, {kHide, kHide, kShow, kShow}},
    {Target::kCategory, kTrkVisualizations, 0, {kShow, kShow, kShow, kShow}},
    {Target::kItem, kTrkMarkerProperties, setting::kMarkerDefaultColours.item, {kKeep, kKeep, kShow, kHide}},
    {Target::kPerMarker, 0, setting::kMarkerThreshold.item, {kKeep, kKeep, kShow, kHide}},
    {Target::kPerMarker, 0, kTrackerMarkerAdjustHsv, {kKeep, kKeep, kHide, kShow}},  // hidden in mode 4 too with common settings
    {Target::kPerMarker, 0, setting::kMarkerHueTolerance.item, {kKeep, kKeep, kHide, kShow}},
    {Target::kPerMarker, 0, setting::kMarkerSaturationTolerance.item, {kKeep, kKeep, kHide, kShow}},
    {Target::kPerMarker, 0, setting::kMarkerValueTolerance.item, {kKeep, kKeep, kHide, kShow}},
    {Target::kPerMarker, 0, kTrackerMarkerHsvIntersects, {kKeep, kKeep, kHide, kShow}},
    {Target::kItem, kTrkVisualizations, setting::kBodyTrackColour.item, {kShow, kHide, kHide, kHide}},
    {Target::kItem, kTrkVisualizations, kTrackerObjectColors, {kHide, kShow, kShow, kShow}},
    {Target::kItem, kTrkVisualizations, setting::kShowConnections.item, {kHide, kShow, kShow, kShow}},
    {Target::kItem, kTrkVisualizations, setting::kShowTrackingWindow.item, {kShow, kShow, kShow, kShow}},
    {Target::kItem, kTrkVisualizations, setting::kShowCentGrav.item, {kShow, kHide, kHide, kHide}},
    {Target::kItem, kTrkVisualizations, setting::kShowCentGrav.plainCheck.item, {kHide, kShow, kShow, kShow}},
    {Target::kItem, kTrkVisualizations, setting::kShowAveragedCentGrav.item, {kHide, kShow, kShow, kShow}},
    {Target::kPerLed, kTrkVisualizations, setting::kLedInAverage.item, {kHide, kShow, kHide, kHide}},
    {Target::kPerMarker, kTrkVisualizations, setting::kMarkerInAverage.item, {kHide, kHide, kShow, kShow}},
    {Target::kItem, kTrkVisualizations, setting::kCentGravShape.item, {kShow, kShow, kShow, kShow}},
    {Target::kItem, kTrkVisualizations, setting::kCentGravSize.item, {kShow, kShow, kShow, kShow}},
    {Target::kItem, kTrkVisualizations, setting::kShowContour.item, {kShow, kHide, kHide, kHide}},
    {Target::kItem, kTrkVisualizations, setting::kFillContour.item, {kShow, kHide, kHide, kHide}},
    {Target::kItem, kTrkVisualizations, setting::kShowContour.plainCheck.item, {kHide, kShow, kShow, kShow}},
    {Target::kItem, kTrkVisualizations, setting::kFillContour.plainCheck.item, {kHide, kShow, kShow, kShow}},
    {Target::kItem, kTrkVisualizations, setting::kFillAllObjects.item, {kShow, kShow, kShow, kShow}},
};
// clang-format on

constexpr const char* kVisualizationCaptions[] = {"Whole Body Visualizations", "LED Visualizations",
                                                  "Marker Visualizations", "Marker Visualizations"};

}  // namespace

TrackerVisibilityPlan PlanTrackerVisibility(const TrackerVisibilityInputs& in)
{
    TrackerVisibilityPlan plan;
    // Appends without looking for an earlier entry of the same id, which is what lets later stages
    // override the reset.
    auto put = [&plan](zorvui::PropItemId id, bool shown) { plan.items.emplace_back(id, shown); };
    // The reset: only "No tracking mode has been selected".
    put(TrackerCategoryId(kTrkNoMode), true);
    // Must come before the table. In mode 2, for example, the contour category has kKeep in its
    // row and is hidden only because of this entry, while the LED categories are hidden here and
    // shown again by their rows.
    for (std::uint32_t k : {kTrkContour, kTrkLedProperties, kTrkLedColors, kTrkMarkerProperties, kTrkMarkerColors,
                            kTrkMoreMarkerColors, kTrkLedConnections, kTrkMarkerConnections, kTrkVisualizations})
        put(TrackerCategoryId(k), false);
    // Any mode outside 1-4 ends with the reset alone, so the no-mode category is the only one
    // shown and the captions keep their defaults. The check also protects the array index taken
    // from the mode below.
    if (in.mode < 1 || in.mode > 4) return plan;
    const auto m = static_cast<std::size_t>(in.mode - 1);

    for (const Row& row : kTable) {
        Vis v = row.byMode[m];
        // Common settings turn the kShow of mode 4 into kHide for this one property. The kKeep of
        // modes 1 and 2 is preserved, so no entries for marker items are added there.
        if (row.target == Target::kPerMarker && row.property == kTrackerMarkerAdjustHsv && in.commonSettings)
            v = v == kKeep ? kKeep : kHide;
        if (v == kKeep) continue;
        const bool shown = v == kShow;
        switch (row.target) {
        case Target::kCategory: put(TrackerCategoryId(row.kind), shown); break;
        case Target::kItem: put(TrackerId(row.kind, 0, row.property), shown); break;
        case Target::kPerLed:
            for (int i = 0; i < kTrackerLeds; ++i) put(TrackerId(row.kind, i, row.property), shown);
            break;
        case Target::kPerMarker:
            // One row becomes twelve entries, with the marker number in the object field of each
            // id.
            for (int i = 0; i < kTrackerMarkers; ++i)
                put(row.kind ? TrackerId(row.kind, i, row.property) : MarkerItemId(i, row.property), shown);
            break;
        }
    }
    // Rows that depend on the source.
    put(TrackerId(kTrkVisualizations, 0, setting::kStaticZoneColor.item), in.arenaHasZones);
    // The number of track points needs an engine and matters only while part of the track is
    // drawn, so showing the whole track hides it.
    put(TrackerId(kTrkVisualizations, 0, setting::kTrackPointsToShow.item), in.hasEngine && !in.wholeTrackShown);
    // The other modes get no entries for these items; their contour category stays hidden from the
    // reset.
    if (in.mode == 1) {
        for (std::uint32_t p :
             {static_cast<std::uint32_t>(kTrackerBackgroundImage), setting::kUseBackground.item,
              setting::kBodyThreshold.item, setting::kContourTreatment.item, setting::kBodyMinArea.item})
            put(TrackerId(kTrkContour, 0, p), true);
        // The only contour item here that depends on common settings: it is hidden while they are
        // on.
        put(TrackerId(kTrkContour, 0, setting::kMotionMeasure.item), !in.commonSettings);
    }
    plan.visualizationsCaption = kVisualizationCaptions[m];
    plan.trackingWindowCheckShown = in.mode == 1 ? 1 : 0;
    // Mode 1 leaves the description unset; its table column hides the averaged centre item anyway.
    if (in.mode == 2)
        plan.averagedCentreDescription =
            "When checked, the averaged center of gravity for selected LEDs will be shown.";
    else if (in.mode >= 3)
        plan.averagedCentreDescription =
            "When checked, the averaged center of gravity for selected markers will be shown.";
    return plan;
}

// Returns 1 for shown, 0 for hidden and -1 when the plan has no entry for the id, which differs
// from hidden.
int PlannedVisibility(const TrackerVisibilityPlan& plan, zorvui::PropItemId id)
{
    int result = -1;
    // Runs to the end instead of stopping at the first match, because the last entry decides. In
    // mode 1 the contour category is found first as false from the reset, then as true from the
    // table, and the result is 1.
    for (const auto& [item, shown] : plan.items)
        if (item == id) result = shown ? 1 : 0;
    return result;
}

}  // namespace brennot::properties
