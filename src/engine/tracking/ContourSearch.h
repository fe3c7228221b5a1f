#pragma once
// The contour search of the trackers: the contours of a binary image's
// nonzero pixels, every contour with all its points, in a tree's order
// (the same contours, order and points as cv::findContours with
// cv::RETR_TREE and cv::CHAIN_APPROX_NONE).
//
// cv::findContours allocates a bordered copy of the image and a block of
// working memory on every call; a search here keeps both between calls, and
// the contour vectors it fills keep their capacity, so that a tracker
// searching its window every frame allocates nothing once warm.
//
// Threading: one per tracker, used by one thread at a time.

#include <vector>

#include <opencv2/core.hpp>

struct CvMemStorage;

namespace brennot {

class ContourSearch {
public:
    ContourSearch();
    ~ContourSearch();
    // A copy starts with working memory of its own.
    ContourSearch(const ContourSearch&);
    ContourSearch& operator=(const ContourSearch&);

    /// The contours of `binary` (8-bit, one channel, any step; nonzero is
    /// object), with points relative to its top-left pixel.
    void Find(const cv::Mat& binary, std::vector<std::vector<cv::Point>>& contours);

private:
    cv::Mat bordered_;  // the image with a ring of zeros, grown as needed
    CvMemStorage* storage_ = nullptr;
};

}  // namespace brennot
