#include "properties/TrackerVisibility.h"

#include <array>

namespace brennot::properties {

namespace {

enum Vis : char { K = 0, S = 1, H = 2 };  // keep, show, hide

/// A row of the table: a category, a single item, or an item of every LED
/// or marker.
enum class Target { Category, Item, PerLed, PerMarker };
struct Row {
    Target target;
    std::uint32_t kind;
    std::uint32_t property;
    std::array<Vis, 4> byMode;  // modes 1..4
};

// clang-format off
constexpr Row kTable[] = {
    {Target::Category, kTrkNoMode, 0, {H, H, H, H}},
    {Target::Category, kTrkContour, 0, {S, K, K, K}},
    {Target::Category, kTrkLedProperties, 0, {K, S, K, K}},
    {Target::Category, kTrkLedColors, 0, {K, S, K, K}},
    {Target::Category, kTrkLedConnections, 0, {H, S, H, H}},
    {Target::Category, kTrkMarkerProperties, 0, {K, K, S, S}},
    {Target::Category, kTrkMarkerColors, 0, {K, K, S, S}},
    {Target::Category, kTrkMoreMarkerColors, 0, {K, K, S, S}},
    {Target::Category, kTrkMarkerConnections, 0, {H, H, S, S}},
    {Target::Category, kTrkVisualizations, 0, {S, S, S, S}},
    {Target::Item, kTrkMarkerProperties, 901, {K, K, S, H}},
    {Target::PerMarker, 0, 912, {K, K, S, H}},
    {Target::PerMarker, 0, 914, {K, K, H, S}},  // hidden in mode 4 too with common settings
    {Target::PerMarker, 0, 918, {K, K, H, S}},
    {Target::PerMarker, 0, 919, {K, K, H, S}},
    {Target::PerMarker, 0, 920, {K, K, H, S}},
    {Target::PerMarker, 0, 921, {K, K, H, S}},
    {Target::Item, kTrkVisualizations, 1002, {S, H, H, H}},
    {Target::Item, kTrkVisualizations, 1003, {H, S, S, S}},
    {Target::Item, kTrkVisualizations, 1010, {H, S, S, S}},
    {Target::Item, kTrkVisualizations, 1011, {S, S, S, S}},
    {Target::Item, kTrkVisualizations, 1012, {S, H, H, H}},
    {Target::Item, kTrkVisualizations, 1013, {H, S, S, S}},
    {Target::Item, kTrkVisualizations, 1014, {H, S, S, S}},
    {Target::PerLed, kTrkVisualizations, 1015, {H, S, H, H}},
    {Target::PerMarker, kTrkVisualizations, 1016, {H, H, S, S}},
    {Target::Item, kTrkVisualizations, 1017, {S, S, S, S}},
    {Target::Item, kTrkVisualizations, 1018, {S, S, S, S}},
    {Target::Item, kTrkVisualizations, 1020, {S, H, H, H}},
    {Target::Item, kTrkVisualizations, 1022, {S, H, H, H}},
    {Target::Item, kTrkVisualizations, 1021, {H, S, S, S}},
    {Target::Item, kTrkVisualizations, 1023, {H, S, S, S}},
    {Target::Item, kTrkVisualizations, 1024, {S, S, S, S}},
};
// clang-format on

constexpr const char* kVisualizationCaptions[] = {"Whole Body Visualizations", "LED Visualizations",
                                                  "Marker Visualizations", "Marker Visualizations"};

}  // namespace

TrackerVisibilityPlan PlanTrackerVisibility(const TrackerVisibilityInputs& in)
{
    TrackerVisibilityPlan plan;
    auto put = [&plan](common::PropItemId id, bool shown) { plan.items.emplace_back(id, shown); };
    // The reset: only "No tracking mode has been selected".
    put(TrackerCategoryId(kTrkNoMode), true);
    for (std::uint32_t k : {kTrkContour, kTrkLedProperties, kTrkLedColors, kTrkMarkerProperties, kTrkMarkerColors,
                            kTrkMoreMarkerColors, kTrkLedConnections, kTrkMarkerConnections, kTrkVisualizations})
        put(TrackerCategoryId(k), false);
    if (in.mode < 1 || in.mode > 4) return plan;
    const auto m = static_cast<std::size_t>(in.mode - 1);

    for (const Row& row : kTable) {
        Vis v = row.byMode[m];
        if (row.target == Target::PerMarker && row.property == 914 && in.commonSettings) v = v == K ? K : H;
        if (v == K) continue;
        const bool shown = v == S;
        switch (row.target) {
        case Target::Category: put(TrackerCategoryId(row.kind), shown); break;
        case Target::Item: put(TrackerId(row.kind, 0, row.property), shown); break;
        case Target::PerLed:
            for (int i = 0; i < kTrackerLeds; ++i) put(TrackerId(row.kind, i, row.property), shown);
            break;
        case Target::PerMarker:
            for (int i = 0; i < kTrackerMarkers; ++i)
                put(row.kind ? TrackerId(row.kind, i, row.property) : MarkerItemId(i, row.property), shown);
            break;
        }
    }
    // Rows that depend on the source.
    put(TrackerId(kTrkVisualizations, 0, 1007), in.arenaHasZones);
    put(TrackerId(kTrkVisualizations, 0, 1006), in.hasEngine && !in.wholeTrackShown);
    if (in.mode == 1) {
        for (std::uint32_t p : {801u, 803u, 804u, 805u, 808u}) put(TrackerId(kTrkContour, 0, p), true);
        put(TrackerId(kTrkContour, 0, 810), !in.commonSettings);
    }
    plan.visualizationsCaption = kVisualizationCaptions[m];
    plan.trackingWindowCheckShown = in.mode == 1 ? 1 : 0;
    if (in.mode == 2)
        plan.averagedCentreDescription =
            "When checked, the averaged center of gravity for selected LEDs will be shown.";
    else if (in.mode >= 3)
        plan.averagedCentreDescription =
            "When checked, the averaged center of gravity for selected markers will be shown.";
    return plan;
}

int PlannedVisibility(const TrackerVisibilityPlan& plan, common::PropItemId id)
{
    int result = -1;
    for (const auto& [item, shown] : plan.items)
        if (item == id) result = shown ? 1 : 0;
    return result;
}

}  // namespace brennot::properties
