#pragma once
// Synthetic colour frames for the LED and marker trackers: filled discs of
// given colours, drawn at sub-pixel centres into a blue-green-red-x frame
// (the byte order of the engine's working frame).

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace brennot::testsupport {

struct Blob {
    float x = 0.0f, y = 0.0f;
    float radius = 5.0f;
    std::uint8_t r = 0, g = 0, b = 0;
};

/// A black frame with the blobs, in order (later blobs cover earlier ones).
inline void DrawBlobs(cv::Mat& frame, const std::vector<Blob>& blobs)
{
    frame.setTo(cv::Scalar(0, 0, 0, 0));
    constexpr int kShift = 4;
    constexpr float kScale = 1 << kShift;
    for (const Blob& b : blobs)
        cv::circle(frame, cv::Point(cvRound(b.x * kScale), cvRound(b.y * kScale)), cvRound(b.radius * kScale),
                   cv::Scalar(b.b, b.g, b.r, 0), cv::FILLED, cv::LINE_8, kShift);
}

/// A fully saturated colour of hue `degrees` (value 255).
inline Blob HueBlob(float x, float y, int degrees, float radius = 6.0f)
{
    cv::Mat hsv(1, 1, CV_8UC3, cv::Scalar(degrees / 2, 255, 255));
    cv::Mat bgr;
    cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
    const cv::Vec3b c = bgr.at<cv::Vec3b>(0, 0);
    return Blob{x, y, radius, c[2], c[1], c[0]};
}

}  // namespace brennot::testsupport
