#pragma once
// The rules of the scene windows that need no grid: the panes' sources and
// titles, the item identifiers' fields, the commands of both toolbars, the
// size texts of shapes and the radius of a dynamic zone in pixels or
// calibrated units. Pure functions.

#include <optional>
#include <string>

#include "zorvui/PropItemId.h"
#include "properties/TrackerRules.h"

namespace brennot::properties {

/// Fields of the arena-and-zones window's items (kind 0 the arena, kind 1 a
/// zone, dynamic zone or fibre at index = its position; sub-index n >= 1
/// is shape n).
enum SceneField : unsigned {
    kSfCategory = 0,
    kSfName = 1,
    kSfOutline = 2,
    kSfFill = 3,
    kSfHidden = 4,
    kSfGroup = 5,
    kSfArenaShapes = 6,
    kSfThreshold = 6,
    kSfArenaZoneCount = 7,
    kSfZoneShapes = 7,
    kSfRadius = 8,
    kSfObjects = 9,
    kSfTimeVariables = 10,
    kSfAveraging = 11,
    kSfMinimization = 12,
    kSfDenoising = 13,
    /// The arena's (a photometry source's fibre) category: not field 0, so
    /// that its identifier is not 0, which stands for no item.
    kSfSceneCategory = 15,
};
inline constexpr unsigned kSceneArena = 0;
inline constexpr unsigned kSceneZone = 1;

constexpr zorvui::PropItemId ArenaItem(unsigned field, unsigned sub = 0)
{
    return zorvui::SceneItemId(kSceneArena, 0, sub, field);
}
constexpr zorvui::PropItemId ZoneItem(int zone, unsigned field, unsigned sub = 0)
{
    return zorvui::SceneItemId(kSceneZone, static_cast<unsigned>(zone), sub, field);
}

/// Settings records the scene windows save, by the settings file's types.
enum SceneRecord : int {
    kRecordArena = 10022,
    kRecordCircle = 10025,
    kRecordStaticZone = 10076,
    kRecordDynamicZone = 10077,
    kRecordFiberWindows = 10098,
    kRecordSequence = 10030,
    kRecordSequenceCount = 10103,  ///< the source's view record, which counts its sequences
    kRecordSequenceStep = 10090,
};

/// Limits of a scene.
inline constexpr int kMaxZones = 100;
inline constexpr int kMaxFibers = 4;
inline constexpr int kMaxSequences = 100;
inline constexpr int kMaxSequenceSteps = 100;
inline constexpr int kMaxNameLength = 50;

/// The commands of the arena-and-zones toolbar, in toolbar order.
enum SceneCommand : int {
    kCmdAddArena = 32996,
    kCmdAddStaticZone = 32920,
    kCmdAddDynamicZone = 32921,
    kCmdDeleteScene = 32927,
    kCmdDrawCircle = 32844,
    kCmdDrawEllipse = 32845,
    kCmdDrawRectangle = 32846,
    kCmdDrawPolygon = 32848,
    kCmdUnion = 32922,
    kCmdIntersect = 32923,
    kCmdSubtract = 32924,
    kCmdXor = 32933,
};
inline constexpr int kSceneCommands[] = {kCmdAddArena,   kCmdAddStaticZone, kCmdAddDynamicZone, kCmdDeleteScene,
                                         kCmdDrawCircle, kCmdDrawEllipse,   kCmdDrawRectangle,  kCmdDrawPolygon,
                                         kCmdUnion,      kCmdIntersect,     kCmdSubtract,       kCmdXor};
/// The commands of the sequence toolbar.
enum SequenceCommand : int {
    kCmdAddSequence = 32929,
    kCmdDeleteSequence = 32930,
    kCmdAddSequenceStep = 32931,
    kCmdDeleteSequenceStep = 32932,
};
inline constexpr int kSequenceCommands[] = {kCmdAddSequence, kCmdDeleteSequence, kCmdAddSequenceStep,
                                            kCmdDeleteSequenceStep};

/// The tracking-events window's commands.
inline constexpr int kCmdAddEvent = 32916;
inline constexpr int kCmdDeleteEvent = 32917;
inline constexpr int kEventCommands[] = {kCmdAddEvent, kCmdDeleteEvent};

/// How a toolbar shows a command now.
struct CommandState {
    bool shown = true;
    bool enabled = false;
    bool checked = false;
    std::string tooltip;  ///< "\nTooltip\nCaption"
};
/// The command's text ("\nTooltip\nCaption"), as a behaviour source shows it.
std::string CommandText(int command);
/// The drawing mode of a shape command (views::CreationMode), 0 for others.
int DrawingModeOf(int command);
/// The combine operation of a combine command (0 difference, 1
/// intersection, 2 xor, 3 union), -1 for others.
int CombineOperationOf(int command);

/// The source of a scene pane id (905, 906, 928-933) or a sequence pane id
/// (911, 912, 1003-1008); none for another id.
std::optional<int> ScenePaneSource(int paneId);
std::optional<int> SequencePaneSource(int paneId);
/// "Scenes %d" ("Scenes" for source 0 in photometry mode), a photometry
/// source's "Fibers 465nm", "Fibers 560nm", "Fibers 410nm".
std::string ScenePaneTitle(int source, bool photometryMode, bool photometrySource);
/// "Sequences %d", "Sequences" in photometry mode.
std::string SequencePaneTitle(int source, bool photometryMode);
/// The fibre category of a photometry source: "Fibers for 465nm Source"
/// (1), "Fibers for 560nm Source" (2), "Fibers for 410nm Source" (3);
/// empty for another source.
std::string FiberCategoryCaption(int source);

/// A source's calibration as the size texts use it; a scale of 0 or less
/// counts as uncalibrated.
struct SceneCalibration {
    bool on = false;
    bool inches = false;
    double x = 1.0;  ///< units per pixel, horizontally
    double y = 1.0;
    bool Usable() const { return on && x > 0.0 && y > 0.0; }
    double Mean() const { return (x + y) / 2.0; }
};
/// The size text of a shape: kind 0 circle (w the diameter), 1 ellipse, 2
/// rectangle, 3 polygon (w and h its bounding box), in pixels or units.
std::string ShapeSizeText(int kind, double w, double h, const SceneCalibration& calibration);
/// "Circle", "Ellipse", "Rectangle", "Polygon", "N/A".
const char* ShapeKindName(int kind);

/// The radius item of a dynamic zone of radius r pixels.
struct RadiusSlider {
    std::string caption;
    bool integer = true;
    int positionMin = 10, positionMax = 200;
    double valueMin = 10.0, valueMax = 200.0;
    int position = 0;
    double value = 0.0;
};
RadiusSlider RadiusSliderOf(double radiusPixels, const SceneCalibration& calibration);
/// The radius in pixels of a value the slider shows.
double RadiusPixelsOf(double value, const SceneCalibration& calibration);

/// Black cannot be drawn: a colour whose three channels are 0 is stored as
/// red 1, the rule of every colour the scene windows store.
Rgb DrawableColor(Rgb c);

}  // namespace brennot::properties
