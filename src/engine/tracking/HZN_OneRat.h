#pragma once
// The tracked animal of one video source: three head LEDs, twelve colour
// markers, the whole body and the averaged centre of gravity.
//
// Threading: owned by the channel engine and used under the engine lock only.

#include <array>

#include "engine/tracking/HZN_AvCG.h"
#include "engine/tracking/HZN_LED.h"
#include "engine/tracking/HZN_Marker.h"
#include "engine/tracking/HZN_WholeBody.h"

namespace brennot {

class HZN_Arena;

class HZN_OneRat {
public:
    static constexpr int kLedCount = 3;
    static constexpr int kMarkerCount = 12;
    static constexpr int kObjectCount = kLedCount + kMarkerCount + 2;

    /// Resets every object to its defaults (LEDs, markers, body, averaged
    /// centre) and sets the default LED and marker colours.
    HZN_OneRat();
    virtual ~HZN_OneRat() = default;

    void SetTrackingAreaLeds(const AreaRect& rect);
    void SetTrackingAreaMarkers(const AreaRect& rect);
    void SetTrackingAreaBody(const AreaRect& rect);
    void MoveTrackingAreaLeds(const AreaRect& rect);
    void MoveTrackingAreaMarkers(const AreaRect& rect);
    void MoveTrackingAreaBody(const AreaRect& rect);

    void SetFramePeriod(double seconds);
    void SetSpeedWindow(int n);
    bool AnyLedInAverage() const;
    bool AnyMarkerInAverage() const;
    void ResetLedColors();
    void ResetMarkerColors();

    /// Object i in stored order: LEDs 0-2, markers 3-14, body 15, averaged centre 16.
    HZN_TrackObject& Object(int i);
    const HZN_TrackObject& Object(int i) const;

    int reserved = 0;
    bool sendMotionMeasure = false;  ///< send the body tracker's motion measure to the recording system
    std::array<HZN_LED, kLedCount> leds;
    std::array<HZN_Marker, kMarkerCount> markers;
    HZN_WholeBody body;
    HZN_AvCG averagedCentre;
    HZN_Arena* arena = nullptr;  ///< the channel's arena, not owned; set by the engine
};

}  // namespace brennot
