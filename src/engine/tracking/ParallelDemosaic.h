#pragma once
// Converts raw Bayer-pattern camera frames to colour in parallel row strips.
// Each strip reads two extra raw rows above and below (clamped to the frame)
// so that its border rows interpolate from real neighbours.
//
// Threading: one instance per channel engine, used from that engine's thread
// under its lock. Run forks its own worker team.

#include <cstdint>
#include <vector>

namespace brennot {

/// Bayer grid codes, by the colour of the top-left 2 x 2 cell.
enum BayerGrid : int { kBayerBGGR = 0, kBayerRGGB = 1, kBayerGBRG = 2, kBayerGRBG = 3 };

class ParallelDemosaic {
public:
    ParallelDemosaic() = default;

    /// Stores the geometry and prepares one strip buffer per thread. Returns
    /// false (and stays unusable) for a non-positive size or an unknown grid.
    bool Setup(int width, int height, int threads, int grid);
    void Release();
    bool IsSetUp() const { return width_ > 0; }

    /// Converts `raw` (width x height bytes) into `colour3` (blue, green, red)
    /// and `colour4` (blue, green, red, 0); either output may be null.
    /// Returns 0 on success, -2 when not set up or a strip fails.
    int Run(const std::uint8_t* raw, std::uint8_t* colour4, std::uint8_t* colour3);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Threads() const { return threads_; }

private:
    int grid_ = 0;
    int threads_ = 1;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::vector<std::uint8_t>> strips_;
};

}  // namespace brennot
