#pragma once
// A synthetic animal for tracker tests and benchmarks: a filled ellipse drawn
// with sub-pixel accuracy on a plain or a graded background, moving along a
// known path. Header-only, so that benchmarks can use it without the test
// support library.

#include <cmath>
#include <cstdint>

#include <opencv2/imgproc.hpp>

namespace brennot::testsupport {

struct SyntheticAnimal {
    int width = 640;
    int height = 480;
    double semiMajor = 30.0;
    double semiMinor = 15.0;
    cv::Scalar animalColour{40, 40, 40, 0};
    cv::Scalar backgroundColour{200, 200, 200, 0};
    bool gradedBackground = false;  ///< uneven lighting: left to right gradient

    /// The true centre at frame k: a smooth loop well inside the frame.
    cv::Point2d Centre(int k) const
    {
        const double t = k * 2.0 * 3.14159265358979323846 / 300.0;
        return {width * 0.5 + width * 0.28 * std::cos(t), height * 0.5 + height * 0.25 * std::sin(2.0 * t)};
    }
    /// Heading at frame k in degrees (the ellipse follows its path).
    double Heading(int k) const
    {
        const cv::Point2d a = Centre(k), b = Centre(k + 1);
        return std::atan2(b.y - a.y, b.x - a.x) * 180.0 / 3.14159265358979323846;
    }

    /// The background alone (4 bytes per pixel).
    cv::Mat Background() const
    {
        cv::Mat bg(height, width, CV_8UC4, backgroundColour);
        if (gradedBackground)
            for (int x = 0; x < width; ++x) {
                const double f = 0.75 + 0.25 * x / (width - 1);
                bg.col(x).setTo(backgroundColour * f);
            }
        return bg;
    }

    /// Draws the animal at `centre` with sub-pixel precision into `frame`.
    void Draw(cv::Mat& frame, cv::Point2d centre, double angleDeg) const
    {
        constexpr int shift = 8;
        const double s = 1 << shift;
        cv::ellipse(
            frame, cv::Point(static_cast<int>(std::lround(centre.x * s)), static_cast<int>(std::lround(centre.y * s))),
            cv::Size(static_cast<int>(std::lround(semiMajor * s)), static_cast<int>(std::lround(semiMinor * s))),
            angleDeg, 0, 360, animalColour, cv::FILLED, cv::LINE_8, shift);
    }

    cv::Mat Frame(int k) const
    {
        cv::Mat f = Background();
        Draw(f, Centre(k), Heading(k));
        return f;
    }
};

/// Every second pixel of every second row, as the engine builds the half-size frame.
inline void HalfSize(const cv::Mat& full, cv::Mat& half)
{
    half.create(full.rows / 2, full.cols / 2, full.type());
    for (int y = 0; y < half.rows; ++y)
        for (int x = 0; x < half.cols; ++x) half.at<cv::Vec4b>(y, x) = full.at<cv::Vec4b>(2 * y, 2 * x);
}

}  // namespace brennot::testsupport
