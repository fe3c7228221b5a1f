#pragma once
// Per-channel drawing settings of the overlay: eight records indexed by the
// channel index, in the program's one set (VisualizRecords).
//
// Threading: a channel's records are read and written under that channel's
// engine lock only.

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/tracking/ObjectColor.h"

namespace brennot {

struct TemplatePoint {
    float x, y, w;
};

class HZN_VisualizStruct {
public:
    static constexpr int kMinPointsToShow = 2;
    static constexpr int kMaxPointsToShow = 300;

    HZN_VisualizStruct() { ResetVisualization(); }
    virtual ~HZN_VisualizStruct() = default;

    /// Every field to its default.
    void ResetVisualization();
    void SetTrackingWindowColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void GetTrackingWindowColor(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;
    /// Each zero component is stored as 1.
    void SetFillAllContoursColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void GetFillAllContoursColor(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;
    /// "Points to Show", limited to 2..300 (a trail needs two points).
    void SetPointsToShow(int n);
    /// The stored request limited to 2..300, whatever a settings file put there.
    int PointsToShow() const { return ClampPoints(pointsToShow); }
    static int ClampPoints(int n)
    {
        return n < kMinPointsToShow ? kMinPointsToShow : (n > kMaxPointsToShow ? kMaxPointsToShow : n);
    }

    bool trackingWindowShown = true;
    bool connectTrackPoints = false;
    bool showTrackPoints = false;
    bool wholeTrackShown = true;  ///< "Track Portion": whole track (1) or the last points (0)
    int trailLength = 60;         ///< ring length in use
    int pointsToShow = 60;        ///< requested number of points
    bool colorTrackByZone = false;
    bool showCentre = true;
    bool showContour = false;
    bool fillContour = false;
    bool fillAllContours = false;
    bool fillAllReported = false;
    bool furtherFlag = true;
    bool windowSuppressed = false;  ///< the tracking-window suppression flag
    int centreMarkSize = 10;
    int centreMarkShape = 0;  ///< 0 cross-hair, 1 circle, 2 filled circle, 3 square, 4 filled square
    int noseTailSize = 2;
    bool showNose = true;
    bool showTail = true;
    /// Line widths: track segments, tracking window, centre marks, spare.
    std::array<int, 4> lineWidths{1, 1, 1, 1};
    ObjectColor trackingWindowColor;
    ObjectColor fillAllColor;
    float transparency = 0.5f;
    float further1 = 0.0f;
    float further2 = 0.0f;
    std::array<TemplatePoint, 16> circleTemplate{};
    std::array<TemplatePoint, 4> squareTemplate{};
    ObjectColor trailBackground;
    ObjectColor handleColor;
    ObjectColor handleColor2;
    std::int32_t mask32Outside = 0;
    std::int32_t mask32Inside = -1;
    std::uint8_t mask8Outside = 0;
    std::uint8_t mask8Inside = 255;
    bool maskActive = false;  ///< AND the arena mask into the trackers' binary images
    int connectionLineWidth = 2;
    bool connectionFlag = false;

    int TrackLineWidth() const { return lineWidths[0]; }
    int WindowLineWidth() const { return lineWidths[1]; }
    int CentreLineWidth() const { return lineWidths[2]; }
};

class HZN_VisualizPhotoStruct {
public:
    HZN_VisualizPhotoStruct() { ResetPhotoVisualization(); }
    virtual ~HZN_VisualizPhotoStruct() = default;
    void ResetPhotoVisualization();

    bool flag1 = true;
    int displayKind = 1;  ///< 1 normalised trace (F - F0) / F0, 0 raw trace
    bool flag2 = true;
    float value1 = 1.0f;  ///< brightness of the photometry image in the view
    float value2 = 1.0f;  ///< contrast of the photometry image in the view
    bool autoNormalisedRange = true;
    float normalisedLow = -0.01f;
    float normalisedHigh = 0.01f;
    bool autoRawRange = true;
    float rawLow = 0.0f;
    float rawHigh = 1.0f;
};

/// The 3D view's drawing settings: one for the program. The 3D property
/// window writes them, the 3D view reads them (user-interface thread).
class HZN_VisualizStruct3D {
public:
    virtual ~HZN_VisualizStruct3D() = default;
    /// Level 1..20 on a logarithmic scale between 0.001 and 0.1, in single
    /// precision (the initial 0.02 is level 13).
    int GetPointSizeLevel() const;
    void SetPointSizeLevel(int level);

    bool connectMarkers = false;
    bool trajectory = true;
    float pointSize = 0.02f;
    float connectionWidth = 5.0f;
};

/// exp(ln(high / low) / (steps - 1) x (level - 1) + ln(low)): the value of a
/// logarithmic slider position; low for fewer than two steps.
double LogScaleValue(double low, double high, int steps, int level);

inline constexpr int kVisualizChannels = 8;

/// The visualisation records of the eight channels and the display
/// reduction factor: one set for the program, owned by its application
/// context, which installs it (InstallVisualizRecords) before any engine
/// starts. The engines, the settings files and the views reach the installed
/// set through the functions below; without one they use a set of their own
/// (headless tools and tests).
class VisualizRecords {
public:
    /// The channel's records (channel 0..7; anything else gives a spare record).
    HZN_VisualizStruct& Visualiz(int channel);
    HZN_VisualizPhotoStruct& Photo(int channel);
    HZN_VisualizStruct3D& Visualiz3D() { return visualiz3D_; }
    int ReductionFactor() const { return reduction_.load(); }
    /// Clamped to 1..16.
    void SetReductionFactor(int factor);

private:
    std::array<HZN_VisualizStruct, kVisualizChannels> visualiz_{};
    std::array<HZN_VisualizPhotoStruct, kVisualizChannels> photo_{};
    HZN_VisualizStruct3D visualiz3D_{};
    std::atomic<int> reduction_{1};
};

/// Makes `records` the set the functions below reach; null goes back to the
/// built-in set. Install before the engines start; remove after they stopped.
void InstallVisualizRecords(VisualizRecords* records);
/// The set the functions below reach.
VisualizRecords& CurrentVisualizRecords();

/// The channel's records in the current set (channel 0..7; anything else
/// gives a spare record).
HZN_VisualizStruct& VisualizSettings(int channel);
HZN_VisualizPhotoStruct& VisualizPhotoSettings(int channel);
/// The program's one 3D drawing record in the current set.
HZN_VisualizStruct3D& VisualizSettings3D();

/// Power-of-two factor by which the views reduce the frames (1..16); line
/// widths are scaled by it so that lines survive the reduction.
int DisplayReductionFactor();
void SetDisplayReductionFactor(int factor);

}  // namespace brennot
