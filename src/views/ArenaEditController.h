#pragma once
// The mouse editor of a source's arena, zones and photometry fibres in its
// video view. The controller takes one mouse event with its frame position,
// the view's editing state and the source's arena, changes the arena and the
// state, and returns what follows from the event: the cursor, warning boxes,
// log lines, the settings records to save, the change the other behaviour
// sources receive, the experiment list's scene job and whether the view
// redraws. The Qt view only translates its mouse events and applies the
// cursor; the main frame carries out the rest.
//
// Threading: user-interface thread; the caller holds the source's engine
// lock around every call that takes the arena.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "views/VideoLayout.h"

namespace brennot {
class HZN_Arena;
class HZN_BasicZOI;
class HZN_Shape;
}  // namespace brennot

namespace brennot::views {

/// Creation modes, as the arena editor sets them.
enum CreationMode : int {
    kCreateNone = 0,
    kCreateCircle = 1,
    kCreateRectangle = 2,
    kCreateEllipse = 3,
    kCreatePolygon = 4,
    kCreateRotate = 5,
};

/// The most shapes an arena or a zone holds.
inline constexpr int kMaxShapesPerOwner = 100;
/// The smallest half size a resize leaves.
inline constexpr float kMinHalfSize = 4.0f;
/// The width of the left and right bands a fibre keeps out of.
inline constexpr int kFibreSideBand = 60;

enum class EditCursor { kUnchanged, kArrow, kCross, kForbidden, kSizeAll, kSizeNWSE, kSizeNS, kSizeNESW, kSizeWE };
/// The cursor of resize handle 0-7 (0 top-left, clockwise to 7 left).
EditCursor HandleCursor(int handle);

/// The editing state of one video view (frame pixels).
struct ArenaEditState {
    bool arenaTarget = false;
    bool zoneTarget = false;
    int zone = -1;        // the selected zone
    int arenaShape = -1;  // the selected arena shape
    int zoneShape = -1;   // the selected shape of the selected zone
    int mode = kCreateNone;
    int combineOperation = 3;  // given to new shapes: 0 difference, 1 intersection, 2 xor, 3 union
    bool drawingPolygon = false;
    bool drag = false;
    bool moving = false;
    bool movingWhole = false;  // the whole arena or zone moves (nothing selected in it)
    bool resizing = false;
    bool rotating = false;
    int handle = -1;
    bool vertexEdit = false;
    int vertex = -1;
    FramePoint last{-1, -1};
    FramePoint press{-1, -1};
    FramePoint clamp{-1, -1};
    bool arenaChanged = false;
    bool zoneChanged = false;
    bool suppressMenu = false;
    bool menuShown = false;
};

/// What the view knows of its source and the program when an event comes.
struct EditContext {
    int source = 0;
    int frameWidth = 640;
    int frameHeight = 480;
    /// The experiment list's scene job runs, recording is armed, a camera
    /// is started or a source records: the buttons are ignored.
    bool blocked = false;
    /// A session analysis runs (presses are ignored).
    bool analysisRunning = false;
    /// A file source that does not track its video again (not Retrack AVI).
    bool fileWithoutRetrack = false;
    /// Zones cannot be edited (photometry under Analyze Session Data, any
    /// source under View Sessions As Recorded, in file configuration).
    bool zonesLocked = false;
    /// A photometry source: its zones are fibres (circles kept out of the
    /// corner bands, moves mirrored between the 465 and 410 nm sources).
    bool photometry = false;
    bool photometryMode = false;
    int bandHeight = 0;  // top and bottom band height of a photometry frame
};

/// One settings record of a shape: 10025 circle, 10026 ellipse, 10027
/// rectangle, 10028 polygon, with the source, the zone (-1 the arena) and
/// the shape index.
struct ShapeRecord {
    std::uint16_t type = 0;
    int source = 0;
    int zone = -1;
    int shape = -1;
    friend bool operator==(const ShapeRecord&, const ShapeRecord&) = default;
};

/// A numbered log line (the program log and the capture log).
struct EditLogLine {
    std::string code;
    std::string text;
    friend bool operator==(const EditLogLine&, const EditLogLine&) = default;
};

/// A new shape the other behaviour sources receive (zone -1: the arena).
struct NewShapeChange {
    int zone = -1;
    int shape = -1;
    friend bool operator==(const NewShapeChange&, const NewShapeChange&) = default;
};

/// A fibre's moved centre, applied to the same fibre of the partner source
/// at every step of the move; at its end (with `fibreChanged`) the partner's
/// fibre also restarts its signal chain and is saved.
struct FibreMirror {
    int source = -1;
    int zone = -1;
    int shape = -1;
    float centerX = 0.0f;
    float centerY = 0.0f;
};

struct EditEffects {
    bool ignored = false;  // a guard refused the event
    EditCursor cursor = EditCursor::kUnchanged;
    std::vector<std::string> messages;  // warning boxes
    std::vector<EditLogLine> logs;
    std::vector<ShapeRecord> records;
    std::optional<NewShapeChange> propagate;
    int sceneJob = 0;  // the experiment list's job (1 new arena shape, 3 new zone shape), 0 none
    int jobZone = -1;
    int jobShape = -1;
    bool redraw = false;
    /// The arena's regions, bounds and masks are rebuilt (engine ArenaChanged).
    bool arenaChanged = false;
    /// A move or resize ended: the trackers take the new tracking area.
    bool applyToTrackers = false;
    /// A fibre changed: the zone layer is redrawn, the fibre's signal chain
    /// reset and the photometry graphs refreshed.
    int fibreChanged = -1;
    std::optional<FibreMirror> mirror;
    /// The size read-out of the shape being edited changed: the shape of the
    /// arena (zone -1) or of a zone.
    bool readout = false;
    int readoutZone = -1;
    int readoutShape = -1;
    /// Arena-editor notices.
    int selectedZone = -2;  // -2 none, -1 the arena, else the zone
    int selectedShape = -1;
};

/// The arena editor of the source (its tree of arena, zones and shapes).
/// Every call is a notice; the editor may ignore it.
class ArenaEditorLink {
public:
    virtual ~ArenaEditorLink() = default;
    /// A shape was added to the arena (zone -1) or to zone `zone`.
    virtual void ShapeAdded(int source, int zone, int shape) = 0;
    /// The arena (zone -1) or a zone, or one of its shapes (shape >= 0), is selected.
    virtual void ItemSelected(int source, int zone, int shape) = 0;
    virtual void ShapeRemoved(int source, int zone, int shape) = 0;
    virtual void ZoneAdded(int source, int zone) = 0;
    /// The source's tree is built again from its arena.
    virtual void Rebuild(int source) = 0;
    /// The size read-out of the shape being edited.
    virtual void Readout(int source, const std::string& text) = 0;
};

/// The editor used while no arena editor window exists: it hears nothing.
class NoArenaEditor : public ArenaEditorLink {
public:
    void ShapeAdded(int, int, int) override {}
    void ItemSelected(int, int, int) override {}
    void ShapeRemoved(int, int, int) override {}
    void ZoneAdded(int, int) override {}
    void Rebuild(int) override {}
    void Readout(int, const std::string&) override {}
};

class ArenaEditController {
public:
    explicit ArenaEditController(ArenaEditorLink* editor = nullptr);

    ArenaEditState& State() { return state_; }
    const ArenaEditState& State() const { return state_; }
    void SetEditor(ArenaEditorLink* editor);

    // The mouse; `arena` may be null (then only the cursor follows).
    EditEffects Press(FramePoint p, HZN_Arena* arena, const EditContext& context);
    EditEffects Move(FramePoint p, HZN_Arena* arena, const EditContext& context);
    EditEffects Release(FramePoint p, HZN_Arena* arena, const EditContext& context);
    EditEffects RightRelease(FramePoint p, HZN_Arena* arena, const EditContext& context);

    // What the arena editor and the view's commands set.
    void SetCreationMode(int mode) { state_.mode = mode; }
    void SetArenaTarget();
    void SetZoneTarget(int zone);
    void DeselectArenaShape();
    void DeselectZoneShape();
    void SetSelectedArenaShape(int n) { state_.arenaShape = n; }
    void SetSelectedZoneShape(int n) { state_.zoneShape = n; }
    /// No target, no selection, no creation, no drag; union for new shapes.
    void ResetEditState();
    /// A shape was deleted from the arena (zone -1) or a zone: the selection
    /// goes, a polygon in progress is abandoned, and with no shape left the
    /// combine operation is union again.
    void ShapeDeleted(int zone, int remaining);

private:
    HZN_BasicZOI* Target(HZN_Arena& arena) const;
    int& SelectedShape();
    void Select(HZN_Arena& arena, int zone, int shape, EditEffects& fx);
    bool PickOn(HZN_Arena& arena, int zone, FramePoint p, EditEffects& fx);
    void Pick(HZN_Arena& arena, FramePoint p, const EditContext& context, EditEffects& fx);
    void Create(HZN_Arena& arena, FramePoint p, const EditContext& context, EditEffects& fx);
    void AddPolygonPoint(HZN_Arena& arena, FramePoint p, EditEffects& fx);
    void Finish(HZN_Arena& arena, FramePoint p, const EditContext& context, EditEffects& fx);
    void Resize(HZN_Shape& shape, FramePoint p, int dx, int dy, const EditContext& context, EditEffects& fx);
    void MoveSelection(HZN_Arena& arena, int dx, int dy, const EditContext& context, EditEffects& fx);
    void MoveVertex(HZN_Arena& arena, FramePoint p, EditEffects& fx);
    void Rotate(HZN_Shape& shape, FramePoint p, EditEffects& fx);
    void Readout(EditEffects& fx);

    ArenaEditState state_;
    int source_ = 0;
    ArenaEditorLink* editor_;
    NoArenaEditor none_;
};

/// Whether a circle of a photometry frame keeps out of the four corner
/// bands (the corners where the left and right bands of kFibreSideBand
/// pixels meet the top and bottom bands of `bandHeight`).
bool FibreClearOfBands(float centerX, float centerY, float halfWidth, float halfHeight, int frameWidth, int frameHeight,
                       int bandHeight);

/// The rotation step of a shape turned about `c` from p0 to p1: the signed
/// angle between them (radians, in (-pi, pi]); 0 when either lies on `c`.
float RotationStep(float cx, float cy, float x0, float y0, float x1, float y1);

/// Where a new fibre goes in a sorted list of fibre numbers: the number it
/// takes (an empty list starts at 0, a list not starting at 0 gets 0 in
/// front, else the first gap, else last + 1) and its position in the list.
struct FibreSlot {
    int number = 0;
    int position = 0;
};
FibreSlot LowestFreeFibre(const std::vector<int>& sortedNumbers);
/// The centre of a copied fibre circle at list position k (0-3).
void CopiedFibreCentre(int k, float halfWidth, float halfHeight, int frameWidth, int frameHeight, int bandHeight,
                       float& x, float& y);

/// Whether two shapes have the same geometry (kind, centre, half sizes,
/// angle, combine operation and a polygon's points), within 1e-3.
bool SameShape(const HZN_Shape& a, const HZN_Shape& b);
/// Whether two owners hold the same shapes in the same order.
bool SameShapes(const HZN_BasicZOI& a, const HZN_BasicZOI& b);

}  // namespace brennot::views
