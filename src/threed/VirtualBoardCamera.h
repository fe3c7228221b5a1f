#pragma once
// A virtual camera that sees the calibration board: the picture a camera of
// known matrix, distortion and place would take of the 8 x 5 chessboard
// (7 x 4 inner corners) where the board scene holds it. Simulated cameras
// show it (PictureSource), so that a rig can be calibrated with no camera
// and its results checked against what made the pictures.
//
// Coordinates: a board point (x, y, 0) in mm, inner corner (row r, column
// c) at (r x square, c x square, 0), as the calibration uses them; the
// scene places the board in the world; a camera's pose maps the world to
// its own coordinates.
//
// Threading: Draw runs on a camera's thread; the scene's position is an
// atomic any thread may advance.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/sources/PictureSource.h"

namespace brennot::threed {

/// A rigid transform: rotation vector (Rodrigues) then translation (mm).
struct RigidPose {
    std::array<double, 3> rotation{};
    std::array<double, 3> translation{};
};

/// Where the board is: one of a list of poses, the current one advanced
/// (as a user moves the board between snapshots).
class BoardScene {
public:
    BoardScene(std::vector<RigidPose> poses, int columns = 7, int rows = 4, double square = 24.88);
    /// Poses around 600 mm in front of the world's origin, tilted every way.
    static std::vector<RigidPose> VariedPoses(int columns = 7, int rows = 4, double square = 24.88);

    RigidPose Current() const;
    std::size_t Position() const { return index_.load(); }
    void Advance() { index_.fetch_add(1); }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    double Square() const { return square_; }

private:
    const std::vector<RigidPose> poses_;
    const int columns_;
    const int rows_;
    const double square_;
    std::atomic<std::size_t> index_{0};
};

struct VirtualCameraLens {
    std::array<double, 9> cameraMatrix{800, 0, 320, 0, 800, 240, 0, 0, 1};
    std::array<double, 4> distortion{};  ///< k1, k2, p1, p2
};

class VirtualBoardCamera : public PictureSource {
public:
    /// `pose`: world to camera coordinates.
    VirtualBoardCamera(std::shared_ptr<const BoardScene> scene, VirtualCameraLens lens, RigidPose pose);
    ~VirtualBoardCamera() override;

    void Draw(std::uint8_t* grey, int width, int height, std::size_t rowBytes, std::uint64_t n) override;

    /// Where the camera sees board point (x, y, 0) of the scene's current
    /// pose (pixels, distortion included).
    std::array<double, 2> Project(double x, double y) const;
    const VirtualCameraLens& Lens() const { return lens_; }
    const RigidPose& Pose() const { return pose_; }

private:
    struct Maps;
    std::shared_ptr<const BoardScene> scene_;
    const VirtualCameraLens lens_;
    const RigidPose pose_;
    std::mutex mapsMutex_;  // leaf
    std::unique_ptr<Maps> maps_;
};

}  // namespace brennot::threed
