// The display settings of a channel engine: the text-label settings, the
// visualisation record behind the track and object marks, and the colours
// of the tracked objects.

#include "engine/channel/display/EngineDisplay.h"

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/display/FrameOverlay.h"
#include "engine/design/HZN_Arena.h"
#include "engine/tracking/HZN_LED.h"
#include "engine/tracking/HZN_Marker.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_VisualizStruct.h"

namespace brennot {

// overlay_ is created here and not on first use, because ResetDisplayDefaults and OverlayAccess
// use it without testing for null.
EngineDisplay::EngineDisplay(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock), overlay_(std::make_unique<FrameOverlay>())
{
}

// Defined here and not in the header: the header only forward-declares FrameOverlay, and the
// unique_ptr needs the complete type to delete it.
EngineDisplay::~EngineDisplay() = default;

// ---- Text labels ------------------------------------------------------------------

bool EngineDisplay::IsShowTimecode() const
{
    // The engine lock is held until the function returns. It is recursive, so a caller that
    // already holds it, for example through ParamsAccess, can still call these operations. The
    // result is a copy and may be out of date once the lock is released.
    auto guard = Guard();
    return params_.IsShowTimecode();
}
void EngineDisplay::SetShowTimecode(bool shown)
{
    auto guard = Guard();
    params_.SetShowTimecode(shown);
}
int EngineDisplay::GetTimecodeLocation() const
{
    auto guard = Guard();
    return params_.GetTimecodeLocation();
}
void EngineDisplay::SetTimecodeLocation(int corner)
{
    // The corner is passed on in its 1-based form. Neither the conversion to the stored 0-based
    // value nor a range check happens at this level.
    auto guard = Guard();
    params_.SetTimecodeLocation(corner);
}
int EngineDisplay::GetTimecodeFormat() const
{
    auto guard = Guard();
    return params_.GetTimecodeFormat();
}
void EngineDisplay::SetTimecodeFormat(int format)
{
    auto guard = Guard();
    params_.SetTimecodeFormat(format);
}

void EngineDisplay::GetTimecodeColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const
{
    auto guard = Guard();
    // The colour is copied as a whole under one lock, so the three components handed out belong to
    // the same colour even if another thread sets a new one meanwhile.
    const RgbBytes c = params_.GetTimecodeColor();
    red = c.red;
    green = c.green;
    blue = c.blue;
}

void EngineDisplay::SetTimecodeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    auto guard = Guard();
    params_.SetTimecodeColor(red, green, blue);
}

bool EngineDisplay::IsShowFrameNumber() const
{
    auto guard = Guard();
    return params_.IsShowFrameNumber();
}
void EngineDisplay::SetShowFrameNumber(bool shown)
{
    auto guard = Guard();
    params_.SetShowFrameNumber(shown);
}
bool EngineDisplay::IsFileNameVisible() const
{
    auto guard = Guard();
    return params_.IsFileNameVisible();
}
void EngineDisplay::SetShowFileName(bool shown)
{
    auto guard = Guard();
    params_.SetShowFileName(shown);
}
int EngineDisplay::GetFileNameLocation() const
{
    auto guard = Guard();
    return params_.GetFileNameLocation();
}
void EngineDisplay::SetFileNameLocation(int corner)
{
    auto guard = Guard();
    params_.SetFileNameLocation(corner);
}

void EngineDisplay::GetFileNameColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const
{
    auto guard = Guard();
    const RgbBytes c = params_.GetFileNameColor();
    red = c.red;
    green = c.green;
    blue = c.blue;
}

void EngineDisplay::SetFileNameColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // Only the setting changes here. The overlay's file name image is not rendered by this call,
    // unlike in ResetDisplayDefaults.
    auto guard = Guard();
    params_.SetFileNameColor(red, green, blue);
}

bool EngineDisplay::IsShowNthFrameTag() const
{
    auto guard = Guard();
    return params_.IsShowNthFrameTag();
}
void EngineDisplay::SetShowNthFrameTag(bool shown)
{
    auto guard = Guard();
    params_.SetShowNthFrameTag(shown);
}
int EngineDisplay::GetNthFrameTagLocation() const
{
    auto guard = Guard();
    return params_.GetNthFrameTagLocation();
}
void EngineDisplay::SetNthFrameTagLocation(int corner)
{
    auto guard = Guard();
    params_.SetNthFrameTagLocation(corner);
}

void EngineDisplay::GetNthFrameTagColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const
{
    auto guard = Guard();
    const RgbBytes c = params_.GetNthFrameTagColor();
    red = c.red;
    green = c.green;
    blue = c.blue;
}

void EngineDisplay::SetNthFrameTagColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    auto guard = Guard();
    params_.SetNthFrameTagColor(red, green, blue);
}

void EngineDisplay::SetCountdownActive(bool active)
{
    // The active flag and the seconds are set under separate locks, so a frame composed between
    // the two calls sees one new and one old value. A caller that needs both to change together
    // can hold ParamsAccess around them.
    auto guard = Guard();
    params_.SetCountdownActive(active);
}
void EngineDisplay::SetCountdownSeconds(int seconds)
{
    auto guard = Guard();
    params_.SetCountdownSeconds(seconds);
}

void EngineDisplay::ResetDisplayDefaults()
{
    auto guard = Guard();
    // The visualisation records are looked up by channel index and do not belong to this object,
    // so the normal and the photo record each need their own reset besides params_.
    VisualizSettings(engine_.GetChannelIndex()).ResetVisualization();
    VisualizPhotoSettings(engine_.GetChannelIndex()).ResetPhotoVisualization();
    params_.ResetDefaults();
    overlay_->ClearLabelState();
    // Must follow ResetDefaults: the image is rendered from params_, so an earlier call would draw
    // it with the settings that are being discarded.
    overlay_->RenderFileNameImage(params_);
}

// ---- Track and object marks ------------------------------------------------------------

namespace {

void ToRgb(const ObjectColor& c, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue)
{
    red = c.r;
    green = c.g;
    blue = c.b;
}

}  // namespace

bool EngineDisplay::IsShowTrackingWindow() const
{
    auto guard = Guard();
    // The record is fetched by channel index on each call and no copy is kept in this class. The
    // lookup gives a reference, which is why the setters below can assign straight into the
    // record.
    return VisualizSettings(engine_.GetChannelIndex()).trackingWindowShown;
}
void EngineDisplay::SetShowTrackingWindow(bool shown)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).trackingWindowShown = shown;
}
bool EngineDisplay::IsConnectPoints() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).connectTrackPoints;
}
void EngineDisplay::SetConnectPoints(bool on)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).connectTrackPoints = on;
}
bool EngineDisplay::IsShowTrackPoints() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).showTrackPoints;
}
void EngineDisplay::SetShowTrackPoints(bool on)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).showTrackPoints = on;
}
bool EngineDisplay::IsShowConnections() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).connectionFlag;
}
void EngineDisplay::SetShowConnections(bool shown)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).connectionFlag = shown;
}

// Derived from two independent flags, so it has no setter of its own. With the points hidden but
// their connection on it is true; it turns false only when both flags are off.
bool EngineDisplay::IsShowTrack() const
{
    auto guard = Guard();
    const HZN_VisualizStruct& v = VisualizSettings(engine_.GetChannelIndex());
    return v.connectTrackPoints || v.showTrackPoints;
}

bool EngineDisplay::IsShowWholeTrack() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).wholeTrackShown;
}
void EngineDisplay::SetShowWholeTrack(bool whole)
{
    auto guard = Guard();
    // Only the flag changes. The number of points to show keeps its value and applies again when
    // the whole track is switched off; RedrawTrack is the step that brings the other image into
    // the window.
    VisualizSettings(engine_.GetChannelIndex()).wholeTrackShown = whole;
}
int EngineDisplay::GetTrackPointsToShow() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).PointsToShow();
}

void EngineDisplay::SetTrackPointsToShow(int points)
{
    auto guard = Guard();
    HZN_VisualizStruct& v = VisualizSettings(engine_.GetChannelIndex());
    // The value is stored first and then read back through PointsToShow, so the trail length takes
    // what the record reports and not the raw argument.
    v.SetPointsToShow(points);
    // While something is tracked the trail keeps its length until the
    // tracker restarts it.
    if (NothingTracked()) v.trailLength = v.PointsToShow();
}

// Call with the engine lock held, since Rat() asserts it before any of the tests runs. For LEDs
// and markers one selected entry is enough to make this false, and an empty list counts as nothing
// tracked. Example: three LEDs with only the second selected give false, and with none selected
// true.
bool EngineDisplay::NothingTracked() const
{
    const TrackingType type = engine_.Source().Values().trackingType;
    const HZN_OneRat* rat = Rat();
    if (type == TrackingType::kNone) return true;
    // Has to come before the list tests, which dereference the animal. A tracking type may be set
    // while no animal exists.
    if (!rat) return true;
    if (type == TrackingType::kLed)
        return std::none_of(rat->leds.begin(), rat->leds.end(), [](const HZN_LED& l) { return l.selected; });
    if (IsMarkerTracking(type))
        return std::none_of(rat->markers.begin(), rat->markers.end(), [](const HZN_Marker& m) { return m.selected; });
    // The remaining tracking types have no selection to look at here, so they count as tracking as
    // soon as the animal exists.
    return false;
}

// The caller must hold the engine lock and must not keep the pointer after releasing it. Callers
// test for null on each use; calling this twice in one expression is fine because the same guard
// covers both calls.
HZN_OneRat* EngineDisplay::Rat() const
{
    BRENNOT_ASSERT_HELD(lock_);
    return engine_.GetAnimal().Get();
}

// Can differ from GetTrackPointsToShow. If the trail is 100 points long and an LED is being
// tracked, a request for 50 changes the setting but leaves this value at 100.
int EngineDisplay::GetTrailLengthInUse() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).trailLength;
}
bool EngineDisplay::IsStaticZoneColor() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).colorTrackByZone;
}
void EngineDisplay::SetStaticZoneColor(bool on)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).colorTrackByZone = on;
}
bool EngineDisplay::IsShowCentGrav() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).showCentre;
}
void EngineDisplay::SetShowCentGrav(bool shown)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).showCentre = shown;
}
int EngineDisplay::GetCentGravShape() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).centreMarkShape;
}

// Values out of range go to the nearest valid shape and are not rejected: -3 becomes 0 and 9
// becomes 4.
void EngineDisplay::SetCentGravShape(int shape)
{
    auto guard = Guard();
    // 0 cross-hair, 1 circle, 2 filled circle, 3 square, 4 filled square.
    VisualizSettings(engine_.GetChannelIndex()).centreMarkShape = std::clamp(shape, 0, 4);
}

int EngineDisplay::GetCentGravSize() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).centreMarkSize;
}
void EngineDisplay::SetCentGravSize(int pixels)
{
    auto guard = Guard();
    // Zero and negative sizes become 1, so the stored size is at least one pixel. There is no
    // upper limit here.
    VisualizSettings(engine_.GetChannelIndex()).centreMarkSize = std::max(pixels, 1);
}
bool EngineDisplay::IsShowContour() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).showContour;
}
void EngineDisplay::SetShowContour(bool shown)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).showContour = shown;
}
bool EngineDisplay::IsFillContour() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).fillContour;
}
void EngineDisplay::SetFillContour(bool fill)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).fillContour = fill;
}
bool EngineDisplay::IsFillAllContours() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).fillAllContours;
}
// Writes the flag that IsFillAllContours reads. GetFillAllObjectsSetting reads a different one,
// fillAllReported, which is set through SetRecordedFillAll, so neither setter shows up in the
// other's getter.
void EngineDisplay::SetFillAllObjects(bool fill)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).fillAllContours = fill;
}
bool EngineDisplay::GetFillAllObjectsSetting() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).fillAllReported;
}
void EngineDisplay::SetRecordedFillAll(bool fill)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).fillAllReported = fill;
}

void EngineDisplay::GetFillAllContoursColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const
{
    auto guard = Guard();
    ToRgb(VisualizSettings(engine_.GetChannelIndex()).fillAllColor, red, green, blue);
}

void EngineDisplay::SetFillAllContoursColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).SetFillAllContoursColor(red, green, blue);
}

void EngineDisplay::GetTrackingWindowColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const
{
    auto guard = Guard();
    ToRgb(VisualizSettings(engine_.GetChannelIndex()).trackingWindowColor, red, green, blue);
}

// The colour is kept in two places: the channel's record, which the getter reads, and the body of
// the tracked animal. Without an animal only the record is updated.
void EngineDisplay::SetTrackingWindowColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).SetTrackingWindowColor(red, green, blue);
    if (Rat()) Rat()->body.SetWindowColor(red, green, blue);
}

bool EngineDisplay::IsShowNose() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).showNose;
}
void EngineDisplay::SetShowNose(bool shown)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).showNose = shown;
}
bool EngineDisplay::IsShowTail() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).showTail;
}
void EngineDisplay::SetShowTail(bool shown)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).showTail = shown;
}
int EngineDisplay::GetNoseTailPointSize() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).noseTailSize;
}
void EngineDisplay::SetNoseTailPointSize(int pixels)
{
    auto guard = Guard();
    VisualizSettings(engine_.GetChannelIndex()).noseTailSize = std::max(pixels, 1);
}

bool EngineDisplay::IsShowAvgCentGrav() const
{
    auto guard = Guard();
    // This flag lives in the animal and not in the visualisation record, so it reads false while
    // there is no animal.
    return Rat() && Rat()->averagedCentre.show;
}

void EngineDisplay::SetShowAvgCentGrav(bool shown)
{
    auto guard = Guard();
    // Without an animal the request is dropped. It is not remembered for an animal created later.
    if (Rat()) Rat()->averagedCentre.show = shown;
}

void EngineDisplay::SetSceneTransparency(float transparency)
{
    auto guard = Guard();
    // Every comparison with NaN is false, so the negated test catches it, whereas a plain "less
    // than zero" test would let it through. -0.5 and NaN both become 0.
    if (!(transparency >= 0.0f)) transparency = 0.0f;  // also NaN
    // Caps the upper end: 1.7 and positive infinity become 1. NaN is already gone at this point.
    transparency = std::min(transparency, 1.0f);
    VisualizSettings(engine_.GetChannelIndex()).transparency = transparency;
    // The arena and its zones are filled with the same transparency.
    if (auto arena = engine_.Arena().Access()) {
        // The value is copied as it is and not inverted: 0.3 gives a fillOpacity of 0.3 in the
        // arena and in its zones. Without an arena only the record holds the value, and this
        // function does not pass it to an arena that appears later.
        arena->fillOpacity = transparency;
        for (const auto& zone : arena->zones) zone->fillOpacity = transparency;
    }
}

float EngineDisplay::GetSceneTransparency() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).transparency;
}

// ---- Object colours ------------------------------------------------------------------

namespace {

// Selects the field in SlotOf and the rule for zero components in Store, and tells the setters
// whether the drawn trail must be re-coloured.
enum class ColorSlot { kCentre, kContour, kFill, kTrack };

// Returns a reference into the object, so the same lookup serves getters and setters. It is valid
// only as long as the object, hence only under the lock.
ObjectColor& SlotOf(HZN_TrackObject& object, ColorSlot slot)
{
    switch (slot) {
    case ColorSlot::kCentre: return object.cogColor;
    case ColorSlot::kContour: return object.contourColor;
    case ColorSlot::kFill: return object.fillColor;
    // Leaves the switch for the return at the end, which gives the function a result on every
    // path. With no default label, a compiler can warn when a new slot has no case.
    case ColorSlot::kTrack: break;
    }
    return object.trackColor;
}

// The two rules differ for partly zero colours. Black becomes 1, 0, 0 in the ordinary slots and 1,
// 1, 1 for a track; 0, 200, 0 stays as it is in the ordinary slots but becomes 1, 200, 1 for a
// track.
void Store(ObjectColor& colour, ColorSlot slot, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (slot == ColorSlot::kTrack)
        colour.SetNoZero(red, green, blue);
    else
        colour.SetNonBlack(red, green, blue);
}

// Gives the getters defined output when there is no object to read. As it returns void, a getter
// can leave with "return Black(...)" in one statement.
void Black(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) { red = green = blue = 0; }

// A template because the LED and marker lists have different types; both yield a pointer to the
// common HZN_TrackObject, or null when the index does not exist.
template <typename Objects>
HZN_TrackObject* At(Objects& objects, int index)
{
    // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
    // The upper limit is the actual length of the list: with three LEDs, 2 is the last valid index
    // and 3 gives null.
    if (index < 0 || index >= static_cast<int>(objects.size())) return nullptr;
    // The list is indexed with its own element type and only then converted to the base pointer.
    // Stepping through a base pointer instead would use the wrong element size wherever the
    // derived type is larger.
    return &objects[static_cast<std::size_t>(index)];
}

}  // namespace

// Call it before the new colour is stored. The setters pass the stored member itself by reference,
// so after Store the old colour would be lost and nothing drawn in it could be found.
void EngineDisplay::RecolorDrawnTrack(const ObjectColor& from, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    ObjectColor to;
    // Applies the same zero rule as Store does for a track, so the trail and the stored colour
    // agree: 255, 0, 0 becomes 255, 1, 1 in both. Otherwise the next change would look for a
    // colour that was never drawn.
    to.SetNoZero(red, green, blue);
    engine_.GetTrackOverlay()->RecolorTrack(from.r, from.g, from.b, to.r, to.g, to.b);
}

// Defines one getter and setter pair. Member is pasted in as an expression that itself calls
// Rat(), so it may only appear after the null test and under the guard. Without an animal the
// getter reads black and the setter does nothing. The trail is re-coloured before Store overwrites
// the old colour.
#define BRENNOT_BODY_COLOR(Getter, Setter, Member, Slot)                                         \
    void EngineDisplay::Getter(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const \
    {                                                                                            \
        auto guard = Guard();                                                                    \
        if (!Rat()) return Black(red, green, blue);                                              \
        ToRgb(Member, red, green, blue);                                                         \
    }                                                                                            \
    void EngineDisplay::Setter(std::uint8_t red, std::uint8_t green, std::uint8_t blue)          \
    {                                                                                            \
        auto guard = Guard();                                                                    \
        if (!Rat()) return;                                                                      \
        if ((Slot) == ColorSlot::kTrack) RecolorDrawnTrack(Member, red, green, blue);            \
        Store(Member, Slot, red, green, blue);                                                   \
    }

// Member names the field directly, so SlotOf is not involved here and Slot only chooses the
// storing rule and the trail update. That is why the averaged centre, nose and tail colours can
// all pass kCentre.
BRENNOT_BODY_COLOR(GetBodyCentGravColor, SetBodyCentGravColor, Rat()->body.cogColor, ColorSlot::kCentre)
BRENNOT_BODY_COLOR(GetBodyContourColor, SetBodyContourColor, Rat()->body.contourColor, ColorSlot::kContour)
BRENNOT_BODY_COLOR(GetBodyFillContourColor, SetBodyFillContourColor, Rat()->body.fillColor, ColorSlot::kFill)
BRENNOT_BODY_COLOR(GetBodyTrackColor, SetTrackColor, Rat()->body.trackColor, ColorSlot::kTrack)
BRENNOT_BODY_COLOR(GetAveragedCentGravColor, SetAveragedCentGravColor, Rat()->averagedCentre.cogColor,
                   ColorSlot::kCentre)
BRENNOT_BODY_COLOR(GetNosePointColor, SetNosePointColor, Rat()->body.noseColor, ColorSlot::kCentre)
BRENNOT_BODY_COLOR(GetTailPointColor, SetTailPointColor, Rat()->body.tailColor, ColorSlot::kCentre)
#undef BRENNOT_BODY_COLOR

#define BRENNOT_INDEXED_COLOR(Getter, Setter, List, Slot)                                               \
    void EngineDisplay::Getter(int i, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const \
    {                                                                                                   \
        auto guard = Guard();                                                                           \
        HZN_TrackObject* o = Rat() ? At(Rat()->List, i) : nullptr;                                      \
        if (o == nullptr) return Black(red, green, blue);                                               \
        ToRgb(SlotOf(*o, Slot), red, green, blue);                                                      \
    }                                                                                                   \
    void EngineDisplay::Setter(int i, std::uint8_t red, std::uint8_t green, std::uint8_t blue)          \
    {                                                                                                   \
        auto guard = Guard();                                                                           \
        HZN_TrackObject* o = Rat() ? At(Rat()->List, i) : nullptr;                                      \
        if (o == nullptr) return;                                                                       \
        if ((Slot) == ColorSlot::kTrack) RecolorDrawnTrack(o->trackColor, red, green, blue);            \
        Store(SlotOf(*o, Slot), Slot, red, green, blue);                                                \
    }

BRENNOT_INDEXED_COLOR(GetLedCentGravColor, SetLedCentGravColor, leds, ColorSlot::kCentre)
BRENNOT_INDEXED_COLOR(GetLedContourColor, SetLedContourColor, leds, ColorSlot::kContour)
BRENNOT_INDEXED_COLOR(GetLedFillColor, SetLedFillColor, leds, ColorSlot::kFill)
BRENNOT_INDEXED_COLOR(GetLedTrackColor, SetLedTrackColor, leds, ColorSlot::kTrack)
BRENNOT_INDEXED_COLOR(GetMarkerCentGravColor, SetMarkerCentGravColor, markers, ColorSlot::kCentre)
BRENNOT_INDEXED_COLOR(GetMarkerContourColor, SetMarkerContourColor, markers, ColorSlot::kContour)
BRENNOT_INDEXED_COLOR(GetMarkerFillColor, SetMarkerFillColor, markers, ColorSlot::kFill)
BRENNOT_INDEXED_COLOR(GetMarkerTrackColor, SetMarkerTrackColor, markers, ColorSlot::kTrack)
#undef BRENNOT_INDEXED_COLOR

// ---- Sync pulses and steps ----------------------------------------------------------

void EngineDisplay::SetSyncPulseEveryNthFrame(int n)
{
    auto guard = Guard();
    // The interval is handed on without a check at this level; 0 switches the pulses off.
    params_.SetSyncPulseEveryNthFrame(n);
}

int EngineDisplay::GetSyncPulseInterval() const
{
    auto guard = Guard();
    return params_.GetSyncPulseInterval();
}

DisplayParams EngineDisplay::GetDisplayParams() const
{
    auto guard = Guard();
    // The copy is made before the guard is released, so its settings belong together. The caller
    // can then use it without the lock, and later setter calls do not change it; ParamsAccess is
    // the way to the live settings.
    return params_;
}

}  // namespace brennot
