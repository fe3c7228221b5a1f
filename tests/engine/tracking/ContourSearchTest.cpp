#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/ContourSearch.h"

namespace brennot {
namespace {

using Contours = std::vector<std::vector<cv::Point>>;

Contours OpenCvContours(const cv::Mat& binary)
{
    Contours c;
    cv::findContours(binary, c, cv::RETR_TREE, cv::CHAIN_APPROX_NONE);
    return c;
}

// Scenes of blobs, rings with holes and islands in the holes, lines one
// pixel thick and shapes cut by the image's edge, at sizes down to one
// pixel, against cv::findContours. One search serves every case, larger
// and smaller than the one before, so nothing of an earlier image may show
// in a later result; the images are views into a wider one with other
// pixels around them, so the search must read only the view.
TEST(ContourSearch, GivesTheContoursOfOpenCvsSearchInItsOrder)
{
    std::uint32_t seed = 99;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    ContourSearch search;
    Contours found;
    const cv::Size sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {87, 87}, {5, 7}, {333, 211}, {64, 3}, {41, 40}, {3, 64}};
    int cases = 0;
    for (int round = 0; round < 6; ++round) {
        for (const cv::Size size : sizes) {
            cv::Mat wide(size.height + 6, size.width + 6, CV_8UC1, cv::Scalar(255));
            cv::Mat image = wide(cv::Rect(3, 3, size.width, size.height));
            image.setTo(0);
            const int shapes = 1 + next(8);
            for (int s = 0; s < shapes; ++s) {
                const cv::Point c(next(size.width + 4) - 2, next(size.height + 4) - 2);
                const int r = 1 + next(std::max(2, std::min(size.width, size.height) / 3 + 1));
                // Object values other than 255 count as object too.
                const int value = round % 2 ? 255 : 1 + next(255);
                switch (next(4)) {
                case 0: cv::circle(image, c, r, cv::Scalar(value), cv::FILLED); break;
                case 1:  // a ring, an island in its hole
                    cv::circle(image, c, r + 3, cv::Scalar(value), 2);
                    cv::circle(image, c, std::max(r - 2, 0), cv::Scalar(value), cv::FILLED);
                    break;
                case 2: cv::line(image, c, {next(size.width), next(size.height)}, cv::Scalar(value), 1); break;
                default:
                    for (int i = 0; i < r * r; ++i)
                        image.at<std::uint8_t>(next(size.height), next(size.width)) = static_cast<std::uint8_t>(value);
                }
            }
            const cv::Mat before = image.clone();
            search.Find(image, found);
            const Contours expected = OpenCvContours(image);
            EXPECT_EQ(found, expected) << size << " round " << round;
            EXPECT_EQ(cv::norm(image, before, cv::NORM_INF), 0.0) << "the image is left as it was";
            cases += expected.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(cases, 40);

    // Nothing to find, after a search that found much.
    cv::Mat empty(20, 30, CV_8UC1, cv::Scalar(0));
    search.Find(empty, found);
    EXPECT_TRUE(found.empty());
    // A full image is one contour along its edge.
    cv::Mat full(4, 6, CV_8UC1, cv::Scalar(255));
    search.Find(full, found);
    EXPECT_EQ(found, OpenCvContours(full));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].front(), cv::Point(0, 0));
    // A copied search works on its own memory.
    ContourSearch copy = search;
    Contours copied;
    copy.Find(full, copied);
    search.Find(empty, found);
    EXPECT_EQ(copied, OpenCvContours(full));
}

// Scenes with far more borders than the 126 numbers the search marks them
// with, so that borders share numbers and a parent is told apart by
// following the candidates: random speckle from sparse to dense (dense
// speckle is one object full of holes with islands in them), a
// checkerboard (touching only at corners, one object with a hole in every
// background square), and rings nested fifty deep.
TEST(ContourSearch, GivesOpenCvsTreeWhenBordersShareTheirNumbers)
{
    std::uint32_t seed = 5;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    std::vector<std::pair<std::string, cv::Mat>> scenes;
    for (const int percent : {10, 30, 50, 70, 90})
        for (const cv::Size size : {cv::Size(120, 90), cv::Size(333, 211)}) {
            cv::Mat m(size, CV_8UC1);
            for (int y = 0; y < m.rows; ++y)
                for (int x = 0; x < m.cols; ++x) m.at<std::uint8_t>(y, x) = next(100) < percent ? 255 : 0;
            scenes.emplace_back("speckle " + std::to_string(percent) + "% " + std::to_string(size.width), m);
        }
    cv::Mat board(61, 77, CV_8UC1);
    for (int y = 0; y < board.rows; ++y)
        for (int x = 0; x < board.cols; ++x) board.at<std::uint8_t>(y, x) = (x + y) % 2 ? 255 : 0;
    scenes.emplace_back("checkerboard", board);
    cv::Mat rings(203, 203, CV_8UC1, cv::Scalar(0));
    for (int r = 1; r < 101; r += 2) cv::rectangle(rings, {101 - r, 101 - r}, {101 + r, 101 + r}, cv::Scalar(255), 1);
    scenes.emplace_back("nested rings", rings);

    ContourSearch search;
    Contours found;
    for (const auto& [name, image] : scenes) {
        search.Find(image, found);
        const Contours expected = OpenCvContours(image);
        EXPECT_GT(expected.size(), 40u) << name;
        EXPECT_EQ(found, expected) << name;
    }
}

}  // namespace
}  // namespace brennot
