// Photometry level display: each fibre's spot takes the colour of its value
// and a meter in a corner box shows the value as a stack of coloured lines.

#include "engine/tracking/TrackOverlay.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace brennot {

namespace {

const cv::Scalar kWhite(255, 255, 255, 0);
const cv::Scalar kFrameGrey(128, 128, 128, 0);
// Lines of a full meter. The literals 100 and 101 in the box geometry below follow from this count
// and must change with it.
constexpr int kMeterSteps = 100;
constexpr int kStripWidth = 60;

// Blends one colour channel and drops the fraction: halfway from 128 to 255 is 191.5 and gives
// 191. d has to lie in 0..1, or the cast could leave the range of a byte.
std::uint8_t Mix(std::uint8_t from, std::uint8_t to, float d)
{
    return static_cast<std::uint8_t>(std::trunc((1.0f - d) * static_cast<float>(from) + d * static_cast<float>(to)));
}

// Rejects NaN, infinite and equal limits, so that ScaleColor never divides by a zero or negative
// range.
bool OrderedRange(float minimum, float maximum)
{
    return std::isfinite(minimum) && std::isfinite(maximum) && minimum < maximum;
}

cv::Size TextSize(const std::string& text, int face, double scale)
{
    int baseline = 0;
    return cv::getTextSize(text, face, scale, 1, &baseline);
}

}  // namespace

bool TrackOverlay::ScaleColor(float value, float minimum, float maximum, std::uint8_t& r, std::uint8_t& g,
                              std::uint8_t& b)
{
    if (!OrderedRange(minimum, maximum) || std::isnan(value)) return false;
    const float a = (std::clamp(value, minimum, maximum) - minimum) / (maximum - minimum);
    struct Segment {
        std::uint8_t from[3], to[3];
    };
    static constexpr Segment kSegments[3] = {
        {{0, 0, 255}, {128, 255, 0}}, {{128, 255, 0}, {255, 255, 0}}, {{255, 255, 0}, {255, 0, 0}}};
    int s = 2;
    float d = (a - 0.66f) / 0.34f;
    if (a < 0.33f) {
        s = 0;
        d = a / 0.33f;
    } else if (a < 0.66f) {
        s = 1;
        d = (a - 0.33f) / 0.33f;
    }
    const Segment& seg = kSegments[s];
    r = Mix(seg.from[0], seg.to[0], d);
    g = Mix(seg.from[1], seg.to[1], d);
    b = Mix(seg.from[2], seg.to[2], d);
    return true;
}

void TrackOverlay::DrawPhotometryScale(int fibre, const FibreSpot& spot, float value, float minimum, float maximum,
                                       cv::Mat& frame)
{
    if (!drawingEnabled || frame.empty() || !VisualizPhotoSettings(channel).flag1) return;
    std::uint8_t r = 0, g = 0, b = 0;
    if (!ScaleColor(value, minimum, maximum, r, g, b)) return;

    const int cx = static_cast<int>(spot.x);
    const int cy = static_cast<int>(spot.y);
    cv::circle(frame, cv::Point(cx, cy), std::max(0, static_cast<int>(spot.radius)), cv::Scalar(b, g, r, 0), cv::FILLED,
               cv::LINE_8);
    const cv::Size name = TextSize(spot.name, fontFace, 1.0);
    const int th = name.height;
    cv::putText(frame, spot.name, cv::Point(cx - name.width / 2, cy + th / 2), fontFace, 1.0, kWhite, 1, cv::LINE_8);

    // The two meter boxes in the strip at the left edge.
    const int h = frame.rows;
    const int topBottom = 2 * th + 100;
    for (int y : {0, 2 * th, topBottom}) cv::line(frame, {0, y}, {kStripWidth, y}, kFrameGrey, 1, cv::LINE_8);
    cv::line(frame, {kStripWidth, 0}, {kStripWidth, topBottom}, kFrameGrey, 1, cv::LINE_8);
    const int bottomTop = h - 2 * th - 101;
    for (int y : {bottomTop, h - 101, h - 2}) cv::line(frame, {0, y}, {kStripWidth, y}, kFrameGrey, 1, cv::LINE_8);
    cv::line(frame, {kStripWidth, bottomTop}, {kStripWidth, h - 1}, kFrameGrey, 1, cv::LINE_8);

    // The spot and the boxes are drawn for every fibre number; only 0 to 3 have a meter: 0 and 1
    // in the upper box, 2 and 3 in the lower.
    if (fibre < 0 || fibre > 3) return;
    const float step = (maximum - minimum) / static_cast<float>(kMeterSteps);
    // For 20 in 0..50 a step is 0.5 and the meter gets 40 lines.
    const float level = (std::clamp(value, minimum, maximum) - minimum) / step;
    const int n = std::clamp(static_cast<int>(std::trunc(level)), 0, kMeterSteps);
    const int x0 = (fibre % 2) * 30;
    // Each line takes the colour of its own level, so the stack runs through the scale up to the
    // value. At most 100 lines fit: the last one, i = 99, lies one row below the upper frame line.
    for (int i = 0; i < n; ++i) {
        std::uint8_t lr = 0, lg = 0, lb = 0;
        ScaleColor(minimum + static_cast<float>(i) * step, minimum, maximum, lr, lg, lb);
        const int y = fibre < 2 ? topBottom - i : h - i - 1;
        cv::line(frame, {x0, y}, {x0 + 30, y}, cv::Scalar(lb, lg, lr, 0), 1, cv::LINE_8);
    }
    if (n > 0) {
        // The name above the meter, once: every line would write it at the same place.
        const cv::Size small = TextSize(spot.name, fontFace, 0.7);
        const int y = fibre < 2 ? small.height / 2 + th : h - th - 101 + small.height / 2;
        cv::putText(frame, spot.name, cv::Point(x0 + 15 - small.width / 2, y), fontFace, 0.7, kWhite, 1, cv::LINE_8);
    }
}

}  // namespace brennot
