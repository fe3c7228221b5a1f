// The engine's display side: the text-label settings and the visualisation
// record behind its accessors, the labels burnt into the display and the
// recording frame, and the per-frame copy of the layers into the window.
// Everything here runs with the engine lock held.

#include <algorithm>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/ViewCompositor.h"
#include "engine/tracking/HZN_VisualizStruct.h"

namespace brennot {

// ---- Text labels ------------------------------------------------------------------

bool ChannelEngine::IsShowTimecode() const { return display_.IsShowTimecode(); }
void ChannelEngine::SetShowTimecode(bool shown) { display_.SetShowTimecode(shown); }
int ChannelEngine::GetTimecodeLocation() const { return display_.GetTimecodeLocation(); }
void ChannelEngine::SetTimecodeLocation(int corner) { display_.SetTimecodeLocation(corner); }
int ChannelEngine::GetTimecodeFormat() const { return display_.GetTimecodeFormat(); }
void ChannelEngine::SetTimecodeFormat(int format) { display_.SetTimecodeFormat(format); }

void ChannelEngine::GetTimecodeColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const
{
    const RgbBytes c = display_.GetTimecodeColor();
    red = c.red;
    green = c.green;
    blue = c.blue;
}

void ChannelEngine::SetTimecodeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    display_.SetTimecodeColor(red, green, blue);
}

bool ChannelEngine::IsShowFrameNumber() const { return display_.IsShowFrameNumber(); }
void ChannelEngine::SetShowFrameNumber(bool shown) { display_.SetShowFrameNumber(shown); }
bool ChannelEngine::IsFileNameVisible() const { return display_.IsFileNameVisible(); }
void ChannelEngine::SetShowFileName(bool shown) { display_.SetShowFileName(shown); }
int ChannelEngine::GetFileNameLocation() const { return display_.GetFileNameLocation(); }
void ChannelEngine::SetFileNameLocation(int corner) { display_.SetFileNameLocation(corner); }

void ChannelEngine::GetFileNameColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const
{
    const RgbBytes c = display_.GetFileNameColor();
    red = c.red;
    green = c.green;
    blue = c.blue;
}

void ChannelEngine::SetFileNameColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    display_.SetFileNameColor(red, green, blue);
}

bool ChannelEngine::IsShowNthFrameTag() const { return display_.IsShowNthFrameTag(); }
void ChannelEngine::SetShowNthFrameTag(bool shown) { display_.SetShowNthFrameTag(shown); }
int ChannelEngine::GetNthFrameTagLocation() const { return display_.GetNthFrameTagLocation(); }
void ChannelEngine::SetNthFrameTagLocation(int corner) { display_.SetNthFrameTagLocation(corner); }

void ChannelEngine::GetNthFrameTagColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const
{
    const RgbBytes c = display_.GetNthFrameTagColor();
    red = c.red;
    green = c.green;
    blue = c.blue;
}

void ChannelEngine::SetNthFrameTagColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    display_.SetNthFrameTagColor(red, green, blue);
}

void ChannelEngine::SetCountdownActive(bool active) { display_.SetCountdownActive(active); }
void ChannelEngine::SetCountdownSeconds(int seconds) { display_.SetCountdownSeconds(seconds); }

// Resets the per-channel visualisation records as well as the label settings. The file name image
// is rendered last because it is drawn from display_, which must hold the defaults by then.
void ChannelEngine::ResetDisplayDefaults()
{
    std::lock_guard<ChannelEngine> guard(*this);
    VisualizSettings(channelIndex_).ResetVisualization();
    VisualizPhotoSettings(channelIndex_).ResetPhotoVisualization();
    display_.ResetDefaults();
    overlay_.ClearLabelState();
    overlay_.RenderFileNameImage(display_);
}

namespace {

// Collects the values that the label images depend on. The same function serves the build and the
// later comparison, so both judge the source by the same rules.
LabelGeometry CurrentLabelGeometry(int width, int height, int sourceKind, int cameraModel,
                                   ProcessingMode processingMode)
{
    LabelGeometry geometry;
    geometry.frameWidth = width;
    geometry.frameHeight = height;
    // Files use the limits of the plain camera kinds.
    geometry.cameraKind = sourceKind == kInputCamera ? cameraModel : kCameraNone;
    geometry.processingMode = processingMode;
    return geometry;
}

// Compares field by field. A field added to LabelGeometry has to be added here too, or a change in
// it will not cause a rebuild.
bool SameGeometry(const LabelGeometry& a, const LabelGeometry& b)
{
    return a.frameWidth == b.frameWidth && a.frameHeight == b.frameHeight && a.cameraKind == b.cameraKind &&
           a.processingMode == b.processingMode;
}

}  // namespace

// Takes the lock itself, so a caller that already holds it, such as the per-frame label steps,
// relies on the lock being re-entrant.
void ChannelEngine::BuildLabelImages()
{
    std::lock_guard<ChannelEngine> guard(*this);
    overlay_.SetupLabels(CurrentLabelGeometry(width_, height_, sourceKind_, cameraModel_, processingMode_), display_);
    // This layer stands in for an empty track and for the picture of a closed file, so it needs
    // the size of the working frame. A negative byte count is raised to 0, since the cast would
    // turn it into a huge size.
    blankLayer_.Allocate(static_cast<std::size_t>(std::max(frame_.workingFrameBytes, 0)));
}

void ChannelEngine::EnsureLabelImages()
{
    // The source slot sets the mode and the camera after the buffers were
    // built; the label sizes and the countdown follow them.
    const LabelGeometry now = CurrentLabelGeometry(width_, height_, sourceKind_, cameraModel_, processingMode_);
    // Called before labels are drawn, and costs four comparisons when nothing changed. Switching
    // from a file to a camera of the same size still rebuilds if the kind goes from kCameraNone to
    // a camera model; a new camera model under a file source does not.
    if (!SameGeometry(now, overlay_.Labels().Geometry())) BuildLabelImages();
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

// These settings live in the record that VisualizSettings returns for this channel index, not in
// the engine. The plain getters and setters work straight on that record and take no lock of their
// own.
bool ChannelEngine::IsShowTrackingWindow() const { return VisualizSettings(channelIndex_).trackingWindowShown; }
void ChannelEngine::SetShowTrackingWindow(bool shown) { VisualizSettings(channelIndex_).trackingWindowShown = shown; }
bool ChannelEngine::IsConnectPoints() const { return VisualizSettings(channelIndex_).connectTrackPoints; }
void ChannelEngine::SetConnectPoints(bool on) { VisualizSettings(channelIndex_).connectTrackPoints = on; }
bool ChannelEngine::IsShowTrackPoints() const { return VisualizSettings(channelIndex_).showTrackPoints; }
void ChannelEngine::SetShowTrackPoints(bool on) { VisualizSettings(channelIndex_).showTrackPoints = on; }

// A track counts as shown if its points, its connecting lines or both are on. PresentFrame passes
// this on with the frame.
bool ChannelEngine::IsShowTrack() const
{
    const HZN_VisualizStruct& v = VisualizSettings(channelIndex_);
    return v.connectTrackPoints || v.showTrackPoints;
}

bool ChannelEngine::IsShowWholeTrack() const { return VisualizSettings(channelIndex_).wholeTrackShown; }
void ChannelEngine::SetShowWholeTrack(bool whole) { VisualizSettings(channelIndex_).wholeTrackShown = whole; }
int ChannelEngine::GetTrackPointsToShow() const { return VisualizSettings(channelIndex_).PointsToShow(); }

void ChannelEngine::SetTrackPointsToShow(int points)
{
    HZN_VisualizStruct& v = VisualizSettings(channelIndex_);
    v.SetPointsToShow(points);
    // While something is tracked the trail keeps its length until the
    // tracker restarts it.
    if (NothingTracked()) v.trailLength = v.PointsToShow();
}

// Tells whether the trail length may change at once. For LEDs and markers the answer depends on
// selection: one selected LED out of three gives false, and an empty list gives true. Any other
// tracking type counts as tracking as soon as rat_ exists.
bool ChannelEngine::NothingTracked() const
{
    if (trackingType_ == kTrackingNone) return true;
    // Has to come before the LED and marker tests, which read through rat_.
    if (!rat_) return true;
    if (trackingType_ == kTrackingLed)
        return std::none_of(rat_->leds.begin(), rat_->leds.end(), [](const HZN_LED& l) { return l.selected; });
    if (trackingType_ == kTrackingMarkers || trackingType_ == kTrackingExtendedMarkers)
        return std::none_of(rat_->markers.begin(), rat_->markers.end(), [](const HZN_Marker& m) { return m.selected; });
    return false;
}

int ChannelEngine::GetTrailLengthInUse() const { return VisualizSettings(channelIndex_).trailLength; }
bool ChannelEngine::IsStaticZoneColor() const { return VisualizSettings(channelIndex_).colorTrackByZone; }
void ChannelEngine::SetStaticZoneColor(bool on) { VisualizSettings(channelIndex_).colorTrackByZone = on; }
bool ChannelEngine::IsShowCentGrav() const { return VisualizSettings(channelIndex_).showCentre; }
void ChannelEngine::SetShowCentGrav(bool shown) { VisualizSettings(channelIndex_).showCentre = shown; }
int ChannelEngine::GetCentGravShape() const { return VisualizSettings(channelIndex_).centreMarkShape; }

void ChannelEngine::SetCentGravShape(int shape)
{
    // 0 cross-hair, 1 circle, 2 filled circle, 3 square, 4 filled square.
    VisualizSettings(channelIndex_).centreMarkShape = std::clamp(shape, 0, 4);
}

int ChannelEngine::GetCentGravSize() const { return VisualizSettings(channelIndex_).centreMarkSize; }
void ChannelEngine::SetCentGravSize(int pixels)
{
    // A mark is at least one pixel in size, so 0 and negative sizes become 1.
    VisualizSettings(channelIndex_).centreMarkSize = std::max(pixels, 1);
}
bool ChannelEngine::IsShowContour() const { return VisualizSettings(channelIndex_).showContour; }
void ChannelEngine::SetShowContour(bool shown) { VisualizSettings(channelIndex_).showContour = shown; }
bool ChannelEngine::IsFillContour() const { return VisualizSettings(channelIndex_).fillContour; }
void ChannelEngine::SetFillContour(bool fill) { VisualizSettings(channelIndex_).fillContour = fill; }
bool ChannelEngine::IsFillAllContours() const { return VisualizSettings(channelIndex_).fillAllContours; }
void ChannelEngine::SetFillAllObjects(bool fill) { VisualizSettings(channelIndex_).fillAllContours = fill; }
// Reads a separate field from IsFillAllContours. SetFillAllObjects does not change this value, and
// SetRecordedFillAll does not change whether the contours are filled.
bool ChannelEngine::GetFillAllObjectsSetting() const { return VisualizSettings(channelIndex_).fillAllReported; }
void ChannelEngine::SetRecordedFillAll(bool fill) { VisualizSettings(channelIndex_).fillAllReported = fill; }

void ChannelEngine::GetFillAllContoursColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const
{
    ToRgb(VisualizSettings(channelIndex_).fillAllColor, red, green, blue);
}

void ChannelEngine::SetFillAllContoursColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    VisualizSettings(channelIndex_).SetFillAllContoursColor(red, green, blue);
}

void ChannelEngine::GetTrackingWindowColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const
{
    ToRgb(VisualizSettings(channelIndex_).trackingWindowColor, red, green, blue);
}

// The colour is kept twice, in the channel's record and in the tracked body. The getter reads the
// record, so the setting also holds while there is no rat_.
void ChannelEngine::SetTrackingWindowColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    VisualizSettings(channelIndex_).SetTrackingWindowColor(red, green, blue);
    if (rat_) rat_->body.SetWindowColor(red, green, blue);
}

bool ChannelEngine::IsShowNose() const { return VisualizSettings(channelIndex_).showNose; }
void ChannelEngine::SetShowNose(bool shown) { VisualizSettings(channelIndex_).showNose = shown; }
bool ChannelEngine::IsShowTail() const { return VisualizSettings(channelIndex_).showTail; }
void ChannelEngine::SetShowTail(bool shown) { VisualizSettings(channelIndex_).showTail = shown; }
int ChannelEngine::GetNoseTailPointSize() const { return VisualizSettings(channelIndex_).noseTailSize; }
void ChannelEngine::SetNoseTailPointSize(int pixels)
{
    VisualizSettings(channelIndex_).noseTailSize = std::max(pixels, 1);
}

bool ChannelEngine::IsShowAvgCentGrav() const { return rat_ && rat_->averagedCentre.show; }

// Without rat_ there is nowhere to keep the setting: the call does nothing and the getter answers
// false.
void ChannelEngine::SetShowAvgCentGrav(bool shown)
{
    if (rat_) rat_->averagedCentre.show = shown;
}

void ChannelEngine::SetSceneTransparency(float transparency)
{
    // The test is negated because every comparison with NaN is false: a plain test for less than 0
    // would let NaN through, and std::min would then pass it on. So NaN and -0.5 both give 0, and
    // 1.5 gives 1 in the next step.
    if (!(transparency >= 0.0f)) transparency = 0.0f;  // also NaN
    transparency = std::min(transparency, 1.0f);
    VisualizSettings(channelIndex_).transparency = transparency;
    // The arena and its zones are filled with the same transparency.
    if (arena_) {
        arena_->fillOpacity = transparency;
        for (const auto& zone : arena_->zones) zone->fillOpacity = transparency;
    }
}

// ---- Object colours ------------------------------------------------------------------

namespace {

// Names one colour of a tracked object, so that the LED and marker accessors can share their code.
// Track is the special one: it has its own storing rule and also recolours what is already drawn.
enum class ColorSlot { Centre, Contour, Fill, Track };

// Returns a reference into the object, so the setters write through it and it must not outlive the
// object.
ObjectColor& SlotOf(HZN_TrackObject& object, ColorSlot slot)
{
    switch (slot) {
    case ColorSlot::Centre: return object.cogColor;
    case ColorSlot::Contour: return object.contourColor;
    case ColorSlot::Fill: return object.fillColor;
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the enum.
    case ColorSlot::Track: break;
    }
    return object.trackColor;
}

// Track colours go through SetNoZero and the others through SetNonBlack. RecolorDrawnTrack applies
// SetNoZero as well; the two must stay alike, or the drawn track and the stored colour will
// differ.
void Store(ObjectColor& colour, ColorSlot slot, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (slot == ColorSlot::Track)
        colour.SetNoZero(red, green, blue);
    else
        colour.SetNonBlack(red, green, blue);
}

// The answer of the colour getters when there is no such object, so the caller's three bytes are
// set in either case.
void Black(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) { red = green = blue = 0; }

// Looks up an LED or a marker by index; a template because the two lists hold different types.
// With three objects, indexes 0 to 2 give a pointer, while -1 and 3 give null. The pointer lasts
// only as long as the list is not resized.
template <typename Objects>
HZN_TrackObject* At(Objects& objects, int index)
{
    if (index < 0 || index >= static_cast<int>(objects.size())) return nullptr;
    return &objects[static_cast<std::size_t>(index)];
}

}  // namespace

// Changes the pixels of the track drawn so far from the old colour to the new one. The new colour
// first passes through SetNoZero, so the pixels get the value that Store will keep and the next
// recolouring can find them.
void ChannelEngine::RecolorDrawnTrack(const ObjectColor& from, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    ObjectColor to;
    to.SetNoZero(red, green, blue);
    trackOverlay_.RecolorTrack(from.r, from.g, from.b, to.r, to.g, to.b);
}

// Defines a getter and setter pair for one colour of the tracked body or its averaged centre.
// Member is pasted in as text, so it is evaluated only after the test of rat_. In the setter the
// recolouring must come before Store, because it needs the old colour and Member is overwritten by
// Store.
#define BRENNOT_BODY_COLOR(Getter, Setter, Member, Slot)                                         \
    void ChannelEngine::Getter(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const \
    {                                                                                            \
        if (!rat_) return Black(red, green, blue);                                               \
        ToRgb(Member, red, green, blue);                                                         \
    }                                                                                            \
    void ChannelEngine::Setter(std::uint8_t red, std::uint8_t green, std::uint8_t blue)          \
    {                                                                                            \
        if (!rat_) return;                                                                       \
        if (Slot == ColorSlot::Track) RecolorDrawnTrack(Member, red, green, blue);               \
        Store(Member, Slot, red, green, blue);                                                   \
    }

// The averaged centre, nose and tail colours use the Centre slot to get the SetNonBlack rule. In
// this group only SetTrackColor uses the Track slot and so recolours the drawn track.
BRENNOT_BODY_COLOR(GetBodyCentGravColor, SetBodyCentGravColor, rat_->body.cogColor, ColorSlot::Centre)
BRENNOT_BODY_COLOR(GetBodyContourColor, SetBodyContourColor, rat_->body.contourColor, ColorSlot::Contour)
BRENNOT_BODY_COLOR(GetBodyFillContourColor, SetBodyFillContourColor, rat_->body.fillColor, ColorSlot::Fill)
BRENNOT_BODY_COLOR(GetBodyTrackColor, SetTrackColor, rat_->body.trackColor, ColorSlot::Track)
BRENNOT_BODY_COLOR(GetAveragedCentGravColor, SetAveragedCentGravColor, rat_->averagedCentre.cogColor, ColorSlot::Centre)
BRENNOT_BODY_COLOR(GetNosePointColor, SetNosePointColor, rat_->body.noseColor, ColorSlot::Centre)
BRENNOT_BODY_COLOR(GetTailPointColor, SetTailPointColor, rat_->body.tailColor, ColorSlot::Centre)
#undef BRENNOT_BODY_COLOR

#define BRENNOT_INDEXED_COLOR(Getter, Setter, List, Slot)                                               \
    void ChannelEngine::Getter(int i, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const \
    {                                                                                                   \
        HZN_TrackObject* o = rat_ ? At(rat_->List, i) : nullptr;                                        \
        if (o == nullptr) return Black(red, green, blue);                                               \
        ToRgb(SlotOf(*o, Slot), red, green, blue);                                                      \
    }                                                                                                   \
    void ChannelEngine::Setter(int i, std::uint8_t red, std::uint8_t green, std::uint8_t blue)          \
    {                                                                                                   \
        HZN_TrackObject* o = rat_ ? At(rat_->List, i) : nullptr;                                        \
        if (o == nullptr) return;                                                                       \
        if (Slot == ColorSlot::Track) RecolorDrawnTrack(o->trackColor, red, green, blue);               \
        Store(SlotOf(*o, Slot), Slot, red, green, blue);                                                \
    }

BRENNOT_INDEXED_COLOR(GetLedCentGravColor, SetLedCentGravColor, leds, ColorSlot::Centre)
BRENNOT_INDEXED_COLOR(GetLedContourColor, SetLedContourColor, leds, ColorSlot::Contour)
BRENNOT_INDEXED_COLOR(GetLedFillColor, SetLedFillColor, leds, ColorSlot::Fill)
BRENNOT_INDEXED_COLOR(GetLedTrackColor, SetLedTrackColor, leds, ColorSlot::Track)
BRENNOT_INDEXED_COLOR(GetMarkerCentGravColor, SetMarkerCentGravColor, markers, ColorSlot::Centre)
BRENNOT_INDEXED_COLOR(GetMarkerContourColor, SetMarkerContourColor, markers, ColorSlot::Contour)
BRENNOT_INDEXED_COLOR(GetMarkerFillColor, SetMarkerFillColor, markers, ColorSlot::Fill)
BRENNOT_INDEXED_COLOR(GetMarkerTrackColor, SetMarkerTrackColor, markers, ColorSlot::Track)
#undef BRENNOT_INDEXED_COLOR

// ---- Labels in the frames ------------------------------------------------------------

OverlayFrameInfo ChannelEngine::OverlayInfo() const
{
    // Gathers the frame's values for the labels. The camera model is passed as it is, even for a
    // file, unlike in CurrentLabelGeometry; inputKind tells the two apart, with 0 for a file and 1
    // for anything else.
    OverlayFrameInfo info;
    info.processingMode = processingMode_;
    info.cameraKind = cameraModel_;
    info.inputKind = sourceKind_ == kInputFile ? 0 : 1;
    info.frameCounter = statLastCounter_.load();
    info.fileFrameNumber = labelFileFrameNumber_;
    info.pulseFrame = frameStrobeBit_;
    info.recorder = RecorderLabelState();
    return info;
}

namespace {

// Describes a buffer as an image, or returns an empty plane if the buffer is missing or too small
// for the size, as it can be when size and buffer do not match.
FramePlane PlaneOf(AlignedBuffer& buffer, int width, int height, int bytesPerPixel)
{
    // The first factor is cast so that the product is worked out in size_t, not int. A 640 x 480
    // frame needs 1,228,800 bytes at 4 bytes per pixel and 614,400 at 2.
    const std::size_t need = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * bytesPerPixel;
    if (buffer.empty() || buffer.size() < need) return {};
    return {buffer.data(), width, height, bytesPerPixel};
}

}  // namespace

void ChannelEngine::ComposeRecordingLabels()
{
    // The recording frame is filled only while a recording runs.
    if (!IsRecordingInProgress()) return;
    EnsureLabelImages();
    // The recording frame has 2 bytes per pixel, the working frame 4. Each plane must be given its
    // own value, or the size check and the row positions will be wrong.
    overlay_.DrawRecordingLabels(PlaneOf(recorderFrame_, width_, height_, 2), display_, OverlayInfo());
}

void ChannelEngine::ComposeDisplayLabels()
{
    EnsureLabelImages();
    overlay_.DrawDisplayLabels(PlaneOf(workingFrame_, width_, height_, 4), display_, OverlayInfo());
}

// Draws the countdown alone, without the other labels, into the working frame.
void ChannelEngine::ComposeCountdownLabel()
{
    EnsureLabelImages();
    overlay_.DrawCountdownIfActive(PlaneOf(workingFrame_, width_, height_, 4), display_, OverlayInfo());
}

// Labels the display and the recording frame in one step. When a frame is recorded but not shown,
// only the recording frame gets labels; when it is both, one call draws into the two.
void ChannelEngine::ComposeFrameLabels()
{
    EnsureLabelImages();
    // Taken once and used for every drawing call below, so the shown and the recorded picture
    // carry the same frame numbers.
    const OverlayFrameInfo info = OverlayInfo();
    const FramePlane display = PlaneOf(workingFrame_, width_, height_, 4);
    // The labels go only into frames that are shown or recorded.
    const bool recording = IsRecordingInProgress();
    if (drawFrame_ && recording)
        overlay_.DrawLabelsIntoBoth(display, PlaneOf(recorderFrame_, width_, height_, 2), display_, info);
    else if (drawFrame_)
        overlay_.DrawDisplayLabels(display, display_, info);
    else if (recording)
        overlay_.DrawRecordingLabels(PlaneOf(recorderFrame_, width_, height_, 2), display_, info);
    // Runs whatever the branches above did and is given the display plane only, so this call does
    // not put the countdown into the recording frame. Coming last, it lies on top of the other
    // labels.
    overlay_.DrawCountdownIfActive(display, display_, info);
}

// ---- Layers into the window ------------------------------------------------------------

void ChannelEngine::SetViewWindow(ViewCompositor* window)
{
    // The pointer is stored before the flag. ViewWindow reads them in the opposite order, so once
    // it sees the flag it also sees the window.
    viewWindow_.store(window);
    viewWindowGiven_.store(true);
}

ViewCompositor* ChannelEngine::ViewWindow() const
{
    // The flag keeps a window that was set to null apart from one that was not set. After
    // SetViewWindow(nullptr) the result is null; the context's window is used only while no call
    // was made.
    return viewWindowGiven_.load() ? viewWindow_.load() : context_.RenderWindow();
}

// Hands out pointers into the engine's buffers, not copies. They hold only until a buffer is
// allocated again, so fetch them with the lock held and use them before releasing it.
PresentImages ChannelEngine::CurrentPresentImages()
{
    PresentImages images;
    images.width = width_;
    images.height = height_;
    images.blankTrack = blankLayer_.data();
    // A file source whose file was closed keeps the file's last picture in
    // its working frame: its view shows black instead.
    const bool closedFile = sourceKind_ == kInputFile && !fileOpen_;
    images.displayFrame = closedFile ? blankLayer_.data() : workingFrame_.data();
    // The track layers are passed only if they have the frame's size, since the images carry a
    // single width and height for all layers. Otherwise these three pointers keep their initial
    // values.
    if (trackOverlay_.IsAllocated() && trackOverlay_.Width() == width_ && trackOverlay_.Height() == height_) {
        images.wholeTrack = trackOverlay_.WholeTrackBuffer();
        images.partialTrack = trackOverlay_.PartialTrackBuffer();
        images.contourLayer = trackOverlay_.ContourLayer().data;
    }
    return images;
}

void ChannelEngine::PresentFrame()
{
    // Expects the caller to hold the lock, unlike PresentOverlay and RedrawTrack, which take it
    // themselves.
    BRENNOT_ASSERT_HELD(lock_);
    PresentSettings settings;
    settings.trackingType = trackingType_;
    settings.trackShown = IsShowTrack();
    settings.showWholeTrack = IsShowWholeTrack();
    // The namespace has to be written out: inside the class the plain name finds this method, not
    // the free function. Frames that were not presented are not counted.
    if (brennot::PresentFrame(ViewWindow(), channelIndex_, CurrentPresentImages(), settings))
        statPresented_.fetch_add(1);
}

// Brings only the contour layer up to date, without presenting a whole frame.
void ChannelEngine::PresentOverlay()
{
    std::lock_guard<ChannelEngine> guard(*this);
    // Tested after the lock is taken, so a shutdown that sets the flag under the same lock cannot
    // slip in between the test and the drawing.
    if (shutDown_) return;
    PresentContourLayer(ViewWindow(), channelIndex_, CurrentPresentImages());
}

// Shows the track again outside the frame cycle, for example after a colour change, choosing the
// whole or the partial track by the current setting.
void ChannelEngine::RedrawTrack()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (shutDown_) return;
    PresentTrajectory(ViewWindow(), channelIndex_, CurrentPresentImages(), IsShowWholeTrack());
}

}  // namespace brennot
