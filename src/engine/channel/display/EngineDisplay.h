#pragma once
// The display of a channel engine: the text labels burnt into its frames and
// their images, the track and object marks of its visualisation record, the
// colours of the tracked objects, the copy of the layers into the window,
// and the display's controls (clearing layers, freeze and magnifier, the
// checkerboard feedback of a rig calibration).

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/channel/display/DisplayParams.h"
#include "engine/channel/Engine3DServices.h"
#include "engine/channel/EngineConcern.h"
#include "engine/frames/AlignedBuffer.h"
#include "platform/ScopedAccess.h"

namespace brennot {

class FrameOverlay;
class HZN_OneRat;
struct ObjectColor;
struct OverlayFrameInfo;
struct PresentImages;

/// The display concern of a ChannelEngine (`engine.Display()`).
///
/// Threading: the operations and the frame path's steps take the engine lock
/// themselves; state is handed out as scoped accesses that hold it.
///
/// Files: EngineDisplay.cpp (label settings, marks, object colours),
/// EngineDisplayLabels.cpp (label images, labels into the frames, layers
/// into the window), EngineDisplayControl.cpp (the controls).
class EngineDisplay : public EngineConcern {
public:
    EngineDisplay(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);
    ~EngineDisplay();

    // Text labels. Corners (1 upper left, 2 upper right, 3 lower right,
    // 4 lower left) and the time-code format (1 seconds, 2 hours-minutes-
    // seconds) are exchanged 1-based and stored 0-based.
    bool IsShowTimecode() const;
    void SetShowTimecode(bool shown);
    int GetTimecodeLocation() const;
    void SetTimecodeLocation(int corner);
    int GetTimecodeFormat() const;
    void SetTimecodeFormat(int format);
    void GetTimecodeColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetTimecodeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    bool IsShowFrameNumber() const;
    void SetShowFrameNumber(bool shown);
    bool IsFileNameVisible() const;
    void SetShowFileName(bool shown);
    int GetFileNameLocation() const;
    void SetFileNameLocation(int corner);
    void GetFileNameColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetFileNameColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    bool IsShowNthFrameTag() const;
    void SetShowNthFrameTag(bool shown);
    int GetNthFrameTagLocation() const;
    void SetNthFrameTagLocation(int corner);
    void GetNthFrameTagColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetNthFrameTagColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    /// The sync pulse: every n-th frame is tagged (0: none).
    void SetSyncPulseEveryNthFrame(int n);
    int GetSyncPulseInterval() const;
    /// The start countdown (the main frame's countdown timer, once a second).
    void SetCountdownActive(bool active);
    void SetCountdownSeconds(int seconds);
    /// Visualisation record to its defaults, labels hidden in corner 1 with
    /// format 1 and the default colours, label state cleared, no sync pulses.
    void ResetDisplayDefaults();

    // Track and object marks (the channel's visualisation record).
    bool IsShowTrackingWindow() const;
    void SetShowTrackingWindow(bool shown);
    bool IsConnectPoints() const;
    void SetConnectPoints(bool on);
    bool IsShowTrackPoints() const;
    void SetShowTrackPoints(bool on);
    /// The LED and marker connections drawn.
    bool IsShowConnections() const;
    void SetShowConnections(bool shown);
    /// True when track points are connected or shown.
    bool IsShowTrack() const;
    bool IsShowWholeTrack() const;
    void SetShowWholeTrack(bool whole);
    int GetTrackPointsToShow() const;
    /// Also the trail length in use while nothing is tracked.
    void SetTrackPointsToShow(int points);
    int GetTrailLengthInUse() const;
    bool IsStaticZoneColor() const;
    void SetStaticZoneColor(bool on);
    bool IsShowCentGrav() const;
    void SetShowCentGrav(bool shown);
    int GetCentGravShape() const;
    void SetCentGravShape(int shape);
    int GetCentGravSize() const;
    void SetCentGravSize(int pixels);
    bool IsShowContour() const;
    void SetShowContour(bool shown);
    bool IsFillContour() const;
    void SetFillContour(bool fill);
    bool IsFillAllContours() const;
    void SetFillAllObjects(bool fill);
    bool GetFillAllObjectsSetting() const;
    void SetRecordedFillAll(bool fill);
    void GetFillAllContoursColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetFillAllContoursColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetTrackingWindowColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetTrackingWindowColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    bool IsShowNose() const;
    void SetShowNose(bool shown);
    bool IsShowTail() const;
    void SetShowTail(bool shown);
    int GetNoseTailPointSize() const;
    void SetNoseTailPointSize(int pixels);
    bool IsShowAvgCentGrav() const;
    void SetShowAvgCentGrav(bool shown);
    /// Scene-layer transparency, 0-1 (clamped); also the fill transparency of
    /// the arena and of every zone of the arena.
    void SetSceneTransparency(float transparency);
    float GetSceneTransparency() const;

    // Object colours (red, green, blue). Centre-of-gravity, contour, fill,
    // nose and tail colours store black as red 1; track colours store every
    // zero component as 1, and a new track colour re-colours the trail
    // already drawn. LED indices 0-2 and marker indices 0-11; an index out
    // of range changes nothing and reads black.
    void GetBodyCentGravColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetBodyCentGravColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetBodyContourColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetBodyContourColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetBodyFillContourColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetBodyFillContourColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetBodyTrackColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetTrackColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetLedCentGravColor(int led, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetLedCentGravColor(int led, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetLedContourColor(int led, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetLedContourColor(int led, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetLedFillColor(int led, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetLedFillColor(int led, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetLedTrackColor(int led, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetLedTrackColor(int led, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetMarkerCentGravColor(int marker, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetMarkerCentGravColor(int marker, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetMarkerContourColor(int marker, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetMarkerContourColor(int marker, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetMarkerFillColor(int marker, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetMarkerFillColor(int marker, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetMarkerTrackColor(int marker, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetMarkerTrackColor(int marker, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetAveragedCentGravColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetAveragedCentGravColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetNosePointColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetNosePointColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void GetTailPointColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    void SetTailPointColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

    // ---- Label images and layers (EngineDisplayLabels.cpp) --------------------
    /// Rebuilds the label images for the current frame geometry.
    void BuildLabelImages();
    /// Copies the contour layer into the window again (after a view drew
    /// into it).
    void PresentOverlay();
    /// Copies the track image of the "Track Portion" (whole or part) into the
    /// window's trajectory layer (after the track settings changed).
    void RedrawTrack();

    // ---- Controls (EngineDisplayControl.cpp) ---------------------------------
    /// The whole track, the trail and the contour layer cleared; with the
    /// flag the overlay is presented (an open video view only).
    void ClearOverlay(bool present);
    void ClearTrailLayer(bool redraw);
    void ClearTrackLayer(bool redraw);
    /// A frozen display keeps showing the frame it froze on.
    void SetFreezeDisplay(bool freeze);
    /// The freeze magnifier: on while the display is frozen, around the
    /// picked point (frame pixels, row 0 first in memory).
    void SetMagnifier(bool on);
    void SetMagnifierPoint(int x, int y);
    bool IsMagnifierOn() const;
    struct DarkSaturatedMeasure {
        double darkFraction = 0.0;       ///< pixels of colour 0
        double saturatedFraction = 0.0;  ///< pixels of colour 0xFFFFFF
        bool dark = false;               ///< the dark limit is below the fraction
        bool saturated = false;
    };
    /// Over a frame of the working layout; the result is also kept.
    DarkSaturatedMeasure MeasureDarkAndSaturated(const std::uint8_t* frame, double darkLimit, double saturatedLimit);
    DarkSaturatedMeasure GetDarkSaturated() const;
    /// Checkerboard feedback of a rig calibration, into the contour layer,
    /// which is then presented. Corners have y upward.
    void DrawCheckerboardCorners(std::span<const CheckerCorner> corners);
    /// The layer cleared and the corners drawn; without a board the reason
    /// ("Too bright", "Too dark", "Wrong or part board", "Cannot find all
    /// corners") is written at the top and returned.
    std::string DrawCheckerboardVerdict(std::span<const CheckerCorner> corners, bool found);
    void DrawLowAccuracyNotice();

    /// A copy of the label settings the frame paths burn into the frames.
    DisplayParams GetDisplayParams() const;
    /// The label settings with the engine lock held while the access lives.
    platform::ScopedAccess<DisplayParams> ParamsAccess()
    {
        return platform::ScopedAccess<DisplayParams>(lock_, [this] { return &params_; });
    }
    /// Rebuilds the label images when the frame size, camera or processing
    /// mode changed since they were built (the frame paths call it).
    void EnsureLabelImages();
    /// The label images and the state of the labels last drawn, with the
    /// engine lock held while the access lives.
    platform::ScopedAccess<const FrameOverlay> OverlayAccess() const
    {
        return platform::ScopedAccess<const FrameOverlay>(lock_, [this] { return overlay_.get(); });
    }
    /// The path without tracking: labels into the display and the recording
    /// frame, then the countdown.
    void ComposeFrameLabels();
    /// The tracking paths: labels into the recording frame before the
    /// recorder takes it, and into the display frame on refreshed frames.
    void ComposeRecordingLabels();
    void ComposeDisplayLabels();
    void ComposeCountdownLabel();
    /// The frame and its layers into the window.
    void PresentFrame();
    /// PresentFrame and the render wake-up, with an open video view.
    void PresentOverlayNow();
    /// The 13 x 13 pixels of the freeze copy around the picked point, each as
    /// an 11 x 11 block of the working frame centred on it (colour bytes only).
    void DrawMagnifier();
    /// The label state and the freeze forgotten (the engine's defaults).
    void ResetFrameState();
    /// The frozen display (SetFreezeDisplay): while frozen, the first frame
    /// is kept once (TakeFreezeCapture says when, KeepFrozenFrame keeps the
    /// working frame) and later frames show the kept frame with the
    /// magnifier (ShowFrozenFrame).
    bool IsFrozen() const;
    bool TakeFreezeCapture();
    void KeepFrozenFrame();
    void ShowFrozenFrame();
    /// The kept frame's buffer for a working frame of `bytes` (0: released).
    void SizeFreezeCopy(std::size_t bytes);
    /// Frames handed to the window (readable without the lock).
    std::uint64_t PresentedFrames() const { return presented_.load(); }

private:
    OverlayFrameInfo OverlayInfo() const;
    PresentImages CurrentPresentImages();
    void DrawCornerMarks(std::span<const CheckerCorner> corners);
    void DrawLayerNotice(const std::string& text);
    /// True while no object is tracked: no tracking type, LED tracking with
    /// no LED selected, or marker tracking with no marker selected.
    bool NothingTracked() const;
    /// The tracked animal (null before Init and after Shutdown).
    HZN_OneRat* Rat() const;
    void RecolorDrawnTrack(const ObjectColor& from, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

    DisplayParams params_;
    // Text labels and their images.
    std::unique_ptr<FrameOverlay> overlay_;
    AlignedBuffer blankLayer_;  // all zero, clears the trajectory layer
    // The frozen display: the first frozen frame is kept once.
    AlignedBuffer freezeCopy_;
    bool freezeDisplay_ = false;
    bool freezeCaptureOneShot_ = false;
    bool magnifier_ = false;
    int magnifierX_ = 0;
    int magnifierY_ = 0;
    DarkSaturatedMeasure lastDarkSaturated_;
    std::atomic<std::uint64_t> presented_{0};
};

}  // namespace brennot
