/*
 * Supplies the default display settings, converts between slider levels and logarithmic sizes, and
 * hands out the settings records by channel. The free functions at the end go through
 * CurrentVisualizRecords, which picks the installed set or, without one, a built-in set. Callers
 * get references into that set, so a change made through them is seen by the other users of the
 * same channel.
 */
#include "engine/tracking/HZN_VisualizStruct.h"

#include <atomic>
#include <cmath>
#include <numbers>

namespace brennot {

namespace {

// Not owned: nothing here deletes the set, so it must outlive its use or be replaced first. The
// atomic covers the pointer, not the fields of the records behind it.
std::atomic<VisualizRecords*> g_installed{nullptr};

VisualizRecords& BuiltInRecords()
{
    static VisualizRecords records;
    return records;
}

}  // namespace

void HZN_VisualizStruct::ResetVisualization()
{
    trackingWindowShown = true;
    connectTrackPoints = false;
    showTrackPoints = false;
    wholeTrackShown = true;
    trailLength = 60;
    pointsToShow = 60;
    colorTrackByZone = false;
    showCentre = true;
    showContour = false;
    fillContour = false;
    fillAllContours = false;
    fillAllReported = false;
    furtherFlag = true;
    windowSuppressed = false;
    centreMarkSize = 10;
    centreMarkShape = 0;
    noseTailSize = 2;
    showNose = true;
    showTail = true;
    lineWidths = {1, 1, 1, 1};
    trackingWindowColor.SetRaw(255, 255, 0);
    fillAllColor.SetRaw(1, 255, 255);
    transparency = 0.5f;
    further1 = further2 = 0.0f;
    // Sixteen points on the unit circle, 22.5 degrees apart: i = 4 gives an angle of pi / 2 and so
    // about (0, 1).
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i * std::numbers::pi / 8.0);
        circleTemplate[static_cast<std::size_t>(i)] = {std::cos(a), std::sin(a), 1.0f};
    }
    squareTemplate = {TemplatePoint{1, -1, 1}, TemplatePoint{1, 1, 1}, TemplatePoint{-1, 1, 1},
                      TemplatePoint{-1, -1, 1}};
    trailBackground.SetRaw(0, 0, 0);
    handleColor.b = 0;
    handleColor.g = 90;
    handleColor.r = 0;
    handleColor.a = 255;
    handleColor.Refresh();
    handleColor2.SetRaw(255, 255, 255);
    mask32Outside = 0;
    mask32Inside = -1;
    mask8Outside = 0;
    mask8Inside = 255;
    maskActive = false;
    connectionLineWidth = 2;
    connectionFlag = false;
}

void HZN_VisualizStruct::SetTrackingWindowColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    trackingWindowColor.SetRaw(r, g, b);
}

void HZN_VisualizStruct::GetTrackingWindowColor(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    r = trackingWindowColor.r;
    g = trackingWindowColor.g;
    b = trackingWindowColor.b;
}

void HZN_VisualizStruct::SetFillAllContoursColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    fillAllColor.SetNoZero(r, g, b);
}

void HZN_VisualizStruct::GetFillAllContoursColor(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    r = fillAllColor.r;
    g = fillAllColor.g;
    b = fillAllColor.b;
}

void HZN_VisualizStruct::SetPointsToShow(int n) { pointsToShow = ClampPoints(n); }

// Starts with the normalised display, kind 1 in DrawFibres. The fixed limits take effect there
// only once the matching automatic flag is off.
void HZN_VisualizPhotoStruct::ResetPhotoVisualization()
{
    flag1 = true;
    displayKind = 1;
    flag2 = true;
    value1 = value2 = 1.0f;
    autoNormalisedRange = true;
    normalisedLow = -0.01f;
    normalisedHigh = 0.01f;
    autoRawRange = true;
    rawLow = 0.0f;
    rawHigh = 1.0f;
}

// Levels 1 to 20 span 0.001 to 0.1 in equal ratios of about 1.27, and sizes outside get the end
// levels. A size of 0.005 gives about 7.64, rounded to level 8. Rounding to the nearest level also
// absorbs float error, so a level set by SetPointSizeLevel reads back unchanged.
int HZN_VisualizStruct3D::GetPointSizeLevel() const
{
    if (pointSize < 0.001f) return 1;
    if (pointSize > 0.1f) return 20;
    const float level = std::log(pointSize / 0.001f) / (std::log(100.0f) / 19.0f) + 1.0f;
    return static_cast<int>(std::floor(level + 0.5f));
}

// The level is not clamped: 0 gives a size below 0.001, which reads back as level 1.
void HZN_VisualizStruct3D::SetPointSizeLevel(int level)
{
    pointSize = static_cast<float>(std::exp(std::log(100.0) / 19.0 * (level - 1) + std::log(0.001)));
}

double LogScaleValue(double low, double high, int steps, int level)
{
    // One step would divide by zero and the logarithms need positive ends. Otherwise level 1 gives
    // low and level `steps` gives high: 1 to 100 in 3 steps has 10 at level 2.
    if (steps < 2 || low <= 0.0 || high <= 0.0) return low;
    return std::exp(std::log(high / low) / (steps - 1) * (level - 1) + std::log(low));
}

HZN_VisualizStruct& VisualizRecords::Visualiz(int channel)
{
    // A channel out of range gets this thread's spare record, so a stray write reaches no real
    // channel. The spare keeps what was written to it earlier.
    static thread_local HZN_VisualizStruct spare;
    if (channel < 0 || channel >= kVisualizChannels) return spare;
    return visualiz_[static_cast<std::size_t>(channel)];
}

HZN_VisualizPhotoStruct& VisualizRecords::Photo(int channel)
{
    static thread_local HZN_VisualizPhotoStruct spare;
    if (channel < 0 || channel >= kVisualizChannels) return spare;
    return photo_[static_cast<std::size_t>(channel)];
}

// Held to 1..16: 0 becomes 1 and 40 becomes 16.
void VisualizRecords::SetReductionFactor(int factor) { reduction_.store(factor < 1 ? 1 : (factor > 16 ? 16 : factor)); }

void InstallVisualizRecords(VisualizRecords* records) { g_installed.store(records); }

VisualizRecords& CurrentVisualizRecords()
{
    // Loaded once, so the null test and the dereference use the same pointer even if another set
    // is installed in between.
    VisualizRecords* installed = g_installed.load();
    return installed ? *installed : BuiltInRecords();
}

HZN_VisualizStruct& VisualizSettings(int channel) { return CurrentVisualizRecords().Visualiz(channel); }

HZN_VisualizPhotoStruct& VisualizPhotoSettings(int channel) { return CurrentVisualizRecords().Photo(channel); }

HZN_VisualizStruct3D& VisualizSettings3D() { return CurrentVisualizRecords().Visualiz3D(); }

int DisplayReductionFactor() { return CurrentVisualizRecords().ReductionFactor(); }

// The factor belongs to the current set; installing another set brings that set's own factor.
void SetDisplayReductionFactor(int factor) { CurrentVisualizRecords().SetReductionFactor(factor); }

}  // namespace brennot
