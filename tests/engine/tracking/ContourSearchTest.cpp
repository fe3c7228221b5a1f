#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
}  // namespace brennot
