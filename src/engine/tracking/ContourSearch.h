#pragma once
// The contour search of the trackers: the contours of a binary image's
// nonzero pixels, every contour with all its points, in a tree's order
// (the same contours, order and points as cv::findContours with
// cv::RETR_TREE and cv::CHAIN_APPROX_NONE).
//
// It is Suzuki and Abe's border following as OpenCV runs it: a raster scan
// over a copy of the image with a ring of background around it, each new
// border followed and marked with its own number (2 to 127, then again from
// 3), the parent of a border found from the last border the scan crossed.
// Each border's children are listed newest first, and the result is the
// tree read depth first, the top-level borders newest first too.
//
// cv::findContours allocates its bordered copy, its working memory and the
// contours' sequences on every call; a search here keeps all of them
// between calls, and the contour vectors it fills keep their capacity, so a
// tracker searching its window every frame allocates nothing once warm. The
// scan passes over runs of equal pixels 16 at a time.
//
// Threading: one per tracker, used by one thread at a time.

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace brennot {

class ContourSearch {
public:
    /// The contours of `binary` (8-bit, one channel, any step; nonzero is
    /// object), with points relative to its top-left pixel.
    void Find(const cv::Mat& binary, std::vector<std::vector<cv::Point>>& contours);

private:
    struct Border {
        int firstPoint = 0;
        int points = 0;
        int parent = -1;  // -1: the image's frame
        int firstChild = -1;
        int nextSibling = -1;
        int sameMark = -1;  // the border found before it with the same number
        bool hole = false;
        cv::Point origin;  // in the bordered copy
        cv::Rect rect;     // in the bordered copy
    };

    void Follow(std::int8_t* start, const cv::Point& origin, bool hole, int mark, Border& border);
    bool TraceMeets(const std::int8_t* start, bool hole, const std::int8_t* stop) const;
    int ParentOf(int scanX, int scanY, bool hole) const;

    int step_ = 0;
    int deltas_[16] = {};
    std::vector<std::int8_t> image_;  // the bordered copy, 0 and 1 before marking
    std::vector<cv::Point> points_;
    std::vector<Border> borders_;
    int lastOfMark_[128] = {};
};

}  // namespace brennot
