#pragma once
// The display settings of a channel engine: the text labels burnt into its
// frames, the track and object marks of its visualisation record, and the
// colours of the tracked objects.

#include <cstdint>

#include "engine/channel/DisplayParams.h"
#include "engine/channel/EngineConcern.h"

namespace brennot {

class HZN_OneRat;
struct ObjectColor;

/// The display concern of a ChannelEngine (`engine.Display()`).
///
/// Threading: the operations take the engine lock themselves; the steps
/// (marked so) assert that the caller holds it.
class EngineDisplay : public EngineConcern {
public:
    EngineDisplay(ChannelEngine& engine, platform::RecursiveLock& lock) : EngineConcern(engine, lock) {}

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

    // Steps: the caller holds the engine lock.
    /// The label settings the frame paths burn into the frames.
    const DisplayParams& GetDisplayParams() const;
    DisplayParams& Params();

private:
    /// True while no object is tracked: no tracking type, LED tracking with
    /// no LED selected, or marker tracking with no marker selected.
    bool NothingTracked() const;
    /// The tracked animal (null before Init and after Shutdown).
    HZN_OneRat* Rat() const;
    void RecolorDrawnTrack(const ObjectColor& from, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

    DisplayParams params_;
};

}  // namespace brennot
