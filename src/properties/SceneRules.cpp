/*
 * Stateless lookups and conversions turn pane ids, command ids, shape kinds and pixel sizes into
 * the sources, codes, texts and slider ranges that the scene windows show. An input outside a
 * table or switch yields an explicit neutral result (no value, an empty text, 0, -1 or "N/A").
 * Lengths stay in pixels until the calibration is usable and are scaled by units per pixel after
 * that. RadiusSliderOf and RadiusPixelsOf must keep using the same mean scale, since one undoes
 * the other.
 */
#include "properties/SceneRules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/CLocale.h"

namespace brennot::properties {

namespace {

// The position in the table is the source, so the order matters: 928 stands third and gives source
// 2. The ids have gaps, which rules out plain subtraction.
constexpr std::array<int, 8> kScenePaneIds{905, 906, 928, 929, 930, 931, 932, 933};
constexpr std::array<int, 8> kSequencePaneIds{911, 912, 1003, 1004, 1005, 1006, 1007, 1008};

std::optional<int> IndexIn(const std::array<int, 8>& ids, int paneId)
{
    const auto it = std::find(ids.begin(), ids.end(), paneId);
    if (it == ids.end()) return std::nullopt;
    return static_cast<int>(it - ids.begin());
}

}  // namespace

std::string CommandText(int command)
{
    switch (command) {
    case kCmdAddArena: return "\nAdd arena\nAdd arena";
    case kCmdAddStaticZone: return "\nAdd static zone to current arena\nAdd static zone";
    case kCmdAddDynamicZone: return "\nAdd dynamic zone to current arena\nAdd dynamic zone";
    case kCmdDeleteScene: return "\nDelete arena or zone\nDelete";
    case kCmdDrawCircle: return "\nDraw Circle\nCircle";
    case kCmdDrawEllipse: return "\nDraw Ellipse\nEllipse";
    case kCmdDrawRectangle: return "\nDraw Rectangle\nRectangle";
    case kCmdDrawPolygon: return "\nDraw Polygon\nPolygon";
    case kCmdUnion: return "\nUnion shapes\nUnion";
    case kCmdIntersect: return "\nIntersect shapes\nIntersect";
    case kCmdSubtract: return "\nSubtract shapes\nSubtract";
    case kCmdXor: return "\nXOR shapes\nXOR";
    case kCmdAddSequence: return "\nAdd new sequence\nAdd Seq";
    case kCmdDeleteSequence: return "\nDelete sequence\nDelete Seq";
    case kCmdAddSequenceStep: return "\nAdd zone to selected sequence\nAdd Zone";
    case kCmdDeleteSequenceStep: return "\nDelete zone from selected sequence\nDelete Zone";
    case kCmdAddEvent: return "\nAdd new tracking event\nAdd Event";
    case kCmdDeleteEvent: return "\nDelete selected tracking event\nDelete Event";
    default: return {};
    }
}

// These numbers differ from the kinds of ShapeKindName: an ellipse is 3 here but 1 there, a
// rectangle 2 in both.
int DrawingModeOf(int command)
{
    switch (command) {
    case kCmdDrawCircle: return 1;
    case kCmdDrawRectangle: return 2;
    case kCmdDrawEllipse: return 3;
    case kCmdDrawPolygon: return 4;
    default: return 0;
    }
}

int CombineOperationOf(int command)
{
    switch (command) {
    case kCmdSubtract: return 0;
    case kCmdIntersect: return 1;
    case kCmdXor: return 2;
    case kCmdUnion: return 3;
    // 0 already means subtract, so "no operation" has to be negative.
    default: return -1;
    }
}

std::optional<int> ScenePaneSource(int paneId) { return IndexIn(kScenePaneIds, paneId); }
std::optional<int> SequencePaneSource(int paneId) { return IndexIn(kSequencePaneIds, paneId); }

std::string ScenePaneTitle(int source, bool photometryMode, bool photometrySource)
{
    // Tested first, so photometryMode has no effect on a photometry source's title.
    if (photometrySource) {
        switch (source) {
        case 1: return "Fibers 465nm";
        case 2: return "Fibers 560nm";
        case 3: return "Fibers 410nm";
        default: return {};
        }
    }
    if (photometryMode && source == 0) return "Scenes";
    return platform::formatC("Scenes %d", source + 1);
}

std::string SequencePaneTitle(int source, bool photometryMode)
{
    return photometryMode ? std::string("Sequences") : platform::formatC("Sequences %d", source + 1);
}

std::string FiberCategoryCaption(int source)
{
    switch (source) {
    case 1: return "Fibers for 465nm Source";
    case 2: return "Fibers for 560nm Source";
    case 3: return "Fibers for 410nm Source";
    default: return {};
    }
}

std::string ShapeSizeText(int kind, double w, double h, const SceneCalibration& c)
{
    // Extents may arrive negative; only their magnitude is shown.
    w = std::abs(w);
    h = std::abs(h);
    if (!c.Usable()) {
        if (kind == 0) return platform::formatC("D = %.0f pixel", w);
        return platform::formatC("%.0f x %.0f pixel", w, h);
    }
    // A circle shows one number, so it takes the mean of both scales: with x = 0.1, y = 0.2 and w
    // = 100 the text is "D = 15.0 cm". Other shapes scale each axis by its own factor.
    if (kind == 0) return platform::formatC(c.inches ? "D = %.1f in." : "D = %.1f cm", w * c.Mean());
    return platform::formatC(c.inches ? "%.1f x %.1f in." : "%.1f x %.1f cm", w * c.x, h * c.y);
}

const char* ShapeKindName(int kind)
{
    switch (kind) {
    case 0: return "Circle";
    case 1: return "Ellipse";
    case 2: return "Rectangle";
    case 3: return "Polygon";
    default: return "N/A";
    }
}

RadiusSlider RadiusSliderOf(double r, const SceneCalibration& c)
{
    RadiusSlider s;
    // Without calibration the struct's default range of 10 to 200 stays, and position and value
    // are the same whole number.
    if (!c.Usable()) {
        s.caption = "Radius (pixel)";
        s.value = std::round(r);
        s.position = static_cast<int>(s.value);
        return s;
    }
    const double u = c.Mean();
    s.caption = c.inches ? "Radius (in.)" : "Radius (cm)";
    s.integer = false;
    // Positions count tenths of a unit, because the slider moves in integers. With u = 0.05 they
    // run from 5 to 100 for values 0.5 to 10.0, and r = 50 gives position 25, value 2.5.
    s.positionMin = static_cast<int>(std::lround(100.0 * u));
    s.positionMax = static_cast<int>(std::lround(2000.0 * u));
    s.valueMin = 10.0 * u;
    s.valueMax = 200.0 * u;
    s.position = static_cast<int>(std::lround(r * 10.0 * u));
    s.value = r * u;
    return s;
}

// Usable() requires both scales above 0, so the divisor cannot be 0.
double RadiusPixelsOf(double value, const SceneCalibration& c) { return c.Usable() ? value / c.Mean() : value; }

Rgb DrawableColor(Rgb c)
{
    if (c.r == 0 && c.g == 0 && c.b == 0) c.r = 1;
    return c;
}

}  // namespace brennot::properties
