/*
 * Turns one-byte mosaic frames into three- and four-byte colour by giving row strips to OpenCV's
 * demosaicing on several threads. Setup must succeed before Run: it fixes the geometry and sizes
 * one scratch buffer for each thread. In Run each strip converts into its own buffer, then copies
 * just the rows it owns to the outputs. Owned rows do not overlap, so the workers write the shared
 * outputs without locking.
 */
#include "engine/tracking/ParallelDemosaic.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/ParallelImageOps.h"
#include "platform/ParallelRegionOrder.h"

namespace brennot {

namespace {

int OpenCvCode(int grid)
{
    // OpenCV names a pattern by its second row and column: RGGB at the top-left
    // is its "BG" pattern.
    switch (grid) {
    case kBayerBGGR: return cv::COLOR_BayerRG2BGR;
    case kBayerRGGB: return cv::COLOR_BayerBG2BGR;
    case kBayerGBRG: return cv::COLOR_BayerGR2BGR;
    case kBayerGRBG: return cv::COLOR_BayerGB2BGR;
    default: return -1;
    }
}

constexpr int kOverlap = 2;

}  // namespace

// The old state goes first, so a rejected call leaves the object not set up instead of keeping the
// earlier geometry.
bool ParallelDemosaic::Setup(int width, int height, int threads, int grid)
{
    Release();
    if (width < 2 || height < 2 || OpenCvCode(grid) < 0) return false;
    width_ = width;
    height_ = height;
    grid_ = grid;
    threads_ = std::clamp(threads, 1, ParallelImageOps::kMaxThreads);
    strips_.resize(threads_);
    for (int i = 0; i < threads_; ++i) {
        int first = 0, rows = 0;
        ParallelImageOps::StripRows(height_, threads_, i, first, rows);
        int top = std::max(0, first - kOverlap);
        // Rounding down can only widen the window: with 10 rows on 3 threads the last strip owns
        // rows 7 to 9, and top goes from 5 to 4.
        top -= top & 1;
        const int bottom = std::min(height_, first + rows + kOverlap);
        strips_[i].assign(static_cast<std::size_t>(bottom - top) * width_ * 3, 0);
    }
    return true;
}

void ParallelDemosaic::Release()
{
    // The zero width below is what IsSetUp tests, so Run refuses until the next successful Setup.
    strips_.clear();
    width_ = height_ = 0;
}

BRENNOT_PARALLEL_REGION int ParallelDemosaic::Run(const std::uint8_t* raw, std::uint8_t* colour4, std::uint8_t* colour3)
{
    if (!IsSetUp() || raw == nullptr) return -2;
    const int code = OpenCvCode(grid_);
    int status[ParallelImageOps::kMaxThreads] = {};
    // With fewer rows than threads, both this split and the one in Setup give one row to each
    // working strip, so the buffers still fit.
    const int threads = std::min(threads_, height_);
    auto strip = [&](int i) -> int {
        int first = 0, rows = 0;
        ParallelImageOps::StripRows(height_, threads, i, first, rows);
        if (rows == 0) return 0;
        // Clamped read window: the strips never read outside the raw frame.
        // It starts on an even row so that its pattern phase is the frame's.
        int top = std::max(0, first - kOverlap);
        top -= top & 1;
        const int bottom = std::min(height_, first + rows + kOverlap);
        const int readRows = bottom - top;
        if (readRows < 2) return -2;
        std::vector<std::uint8_t>& buf = strips_[i];
        if (buf.size() < static_cast<std::size_t>(readRows) * width_ * 3)
            buf.resize(static_cast<std::size_t>(readRows) * width_ * 3);
        try {
            cv::Mat src(readRows, width_, CV_8UC1,
                        const_cast<std::uint8_t*>(raw + static_cast<std::size_t>(top) * width_));
            cv::Mat dst(readRows, width_, CV_8UC3, buf.data());
            cv::demosaicing(src, dst, code);
            // The rows above `first` were converted only as neighbours; in the 10-row example the
            // last strip skips 3.
            const int skip = first - top;
            for (int y = 0; y < rows; ++y) {
                const std::uint8_t* s = buf.data() + static_cast<std::size_t>(skip + y) * width_ * 3;
                const std::size_t row = static_cast<std::size_t>(first + y) * width_;
                if (colour3) std::copy_n(s, static_cast<std::size_t>(width_) * 3, colour3 + row * 3);
                if (colour4) {
                    std::uint8_t* d = colour4 + row * 4;
                    for (int x = 0; x < width_; ++x) {
                        d[4 * x] = s[3 * x];
                        d[4 * x + 1] = s[3 * x + 1];
                        d[4 * x + 2] = s[3 * x + 2];
                        d[4 * x + 3] = 0;
                    }
                }
            }
        } catch (const cv::Exception&) {
            return -2;
        }
        return 0;
    };
    platform::ParallelRegionOrder order;
#pragma omp parallel for num_threads(threads) schedule(static, 1)
    for (int i = 0; i < threads; ++i) {
        const platform::ParallelRegionOrder::Iteration iteration(order);
        status[i] = strip(i);
    }
    order.Joined();
    // A failing strip does not stop the others, so after -2 the outputs can hold a mix of new and
    // old rows.
    int result = 0;
    for (int i = 0; i < threads; ++i)
        if (status[i] != 0) result = status[i];
    return result;
}

}  // namespace brennot
