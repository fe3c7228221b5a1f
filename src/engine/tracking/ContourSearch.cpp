#include "engine/tracking/ContourSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <opencv2/imgproc.hpp>
#include <opencv2/imgproc/imgproc_c.h>

namespace brennot {

ContourSearch::ContourSearch() : storage_(cvCreateMemStorage(0)) {}

ContourSearch::~ContourSearch() { cvReleaseMemStorage(&storage_); }

ContourSearch::ContourSearch(const ContourSearch&) : storage_(cvCreateMemStorage(0)) {}

ContourSearch& ContourSearch::operator=(const ContourSearch&) { return *this; }

void ContourSearch::Find(const cv::Mat& binary, std::vector<std::vector<cv::Point>>& contours)
{
    CV_Assert(binary.type() == CV_8UC1);
    if (binary.empty()) {
        contours.clear();
        return;
    }
    // The search marks the image it walks and reads a one-pixel ring around
    // it as background: it walks a copy with that ring, and the points come
    // back one pixel up and left.
    const int rows = binary.rows + 2;
    const int cols = binary.cols + 2;
    if (bordered_.rows < rows || bordered_.cols < cols)
        bordered_.create(std::max(rows, bordered_.rows), std::max(cols, bordered_.cols), CV_8UC1);
    cv::Mat image = bordered_(cv::Rect(0, 0, cols, rows));
    std::memset(image.ptr(0), 0, static_cast<std::size_t>(cols));
    for (int y = 0; y < binary.rows; ++y) {
        std::uint8_t* row = image.ptr(y + 1);
        row[0] = 0;
        std::memcpy(row + 1, binary.ptr(y), static_cast<std::size_t>(binary.cols));
        row[cols - 1] = 0;
    }
    std::memset(image.ptr(rows - 1), 0, static_cast<std::size_t>(cols));

    cvClearMemStorage(storage_);
    CvMat header = cvMat(image);
    CvSeq* first = nullptr;
    cvFindContours(&header, storage_, &first, sizeof(CvContour), CV_RETR_TREE, CV_CHAIN_APPROX_NONE, cvPoint(-1, -1));
    if (first == nullptr) {
        contours.clear();
        return;
    }
    CvSeq* all = cvTreeToNodeSeq(first, sizeof(CvSeq), storage_);
    contours.resize(static_cast<std::size_t>(all->total));
    for (int i = 0; i < all->total; ++i) {
        const CvSeq* c = *reinterpret_cast<CvSeq**>(cvGetSeqElem(all, i));
        std::vector<cv::Point>& out = contours[static_cast<std::size_t>(i)];
        out.resize(static_cast<std::size_t>(c->total));
        if (c->total > 0) cvCvtSeqToArray(c, out.data(), CV_WHOLE_SEQ);
    }
}

}  // namespace brennot
