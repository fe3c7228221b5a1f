/*
 * Renders a grey picture of a flat checker pattern as a camera of given matrix, distortion and
 * pose would see it. Draw warps twice: a homography lays the board picture into an undistorted
 * view, then a per-pixel table bends that view into the distorted one. The table and the board
 * picture stay in Maps until the picture size changes, while the board's pose is read from the
 * shared scene at every call. Project takes the same pose chain for a single point and has OpenCV
 * apply the distortion directly, so its results can be compared with the drawn picture.
 */
#include "threed/VirtualBoardCamera.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace brennot::threed {

namespace {

/// Board pixels a square in the board's picture.
constexpr int kSquarePixels = 40;

cv::Matx33d Rotation(const std::array<double, 3>& r)
{
    cv::Matx33d m;
    cv::Rodrigues(cv::Vec3d(r[0], r[1], r[2]), m);
    return m;
}

/// The board's pose in the camera's coordinates.
void BoardInCamera(const RigidPose& board, const RigidPose& camera, cv::Vec3d& rvec, cv::Vec3d& tvec)
{
    // A board point p lies at Rb p + tb in the world and at Rc (Rb p + tb) + tc for the camera.
    // That gives the rotation Rc Rb and the translation Rc tb + tc; swapping the factors would
    // apply the camera's turn first.
    const cv::Matx33d rb = Rotation(board.rotation), rc = Rotation(camera.rotation);
    const cv::Vec3d tb(board.translation[0], board.translation[1], board.translation[2]);
    const cv::Vec3d tc(camera.translation[0], camera.translation[1], camera.translation[2]);
    cv::Rodrigues(rc * rb, rvec);
    tvec = rc * tb + tc;
}

// Squares with an even i + j are dark, so the top left one is. With 7 columns and 4 rows the
// picture is (7 + 3) x 40 = 400 pixels wide and (4 + 3) x 40 = 280 high.
cv::Mat BoardPicture(int columns, int rows)
{
    // One white square of margin around (columns + 1) x (rows + 1) squares.
    cv::Mat t((rows + 3) * kSquarePixels, (columns + 3) * kSquarePixels, CV_8UC1, cv::Scalar(235));
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j)
            if ((i + j) % 2 == 0)
                t(cv::Rect((j + 1) * kSquarePixels, (i + 1) * kSquarePixels, kSquarePixels, kSquarePixels))
                    .setTo(cv::Scalar(20));
    return t;
}

}  // namespace

// An empty list becomes one default pose, so poses_ has at least one entry and the modulo in
// Current never divides by zero.
BoardScene::BoardScene(std::vector<RigidPose> poses, int columns, int rows, double square)
    : poses_(poses.empty() ? std::vector<RigidPose>(1) : std::move(poses)),
      columns_(columns),
      rows_(rows),
      square_(square)
{
}

std::vector<RigidPose> BoardScene::VariedPoses(int columns, int rows, double square)
{
    // x runs along the rows and y along the columns, hence rows come first. The defaults give
    // (37.32, 74.64, 0), the middle of the inner corners.
    const cv::Vec3d centre((rows - 1) * square / 2.0, (columns - 1) * square / 2.0, 0.0);
    const double tilts[][3] = {{0.0, 0.0, 0.0},    {0.35, 0.0, 0.05}, {-0.35, 0.1, 0.0},  {0.0, 0.4, -0.05},
                               {0.1, -0.4, 0.1},   {0.3, 0.3, 0.0},   {-0.3, -0.3, 0.1},  {0.25, -0.25, -0.1},
                               {-0.25, 0.3, 0.05}, {0.4, 0.15, 0.0},  {-0.15, -0.4, 0.0}, {0.2, 0.05, 0.3}};
    const double shifts[][3] = {{0, 0, 0},     {-20, 10, 30}, {20, -15, -30}, {10, 20, 40},
                                {-15, -10, 0}, {25, 5, -20},  {-25, 15, 20},  {5, -20, 50},
                                {15, 15, -40}, {-10, -5, 10}, {0, 20, -10},   {-20, 0, 30}};
    std::vector<RigidPose> poses;
    // One index reads both tables, so a row added to tilts needs its partner in shifts.
    for (std::size_t i = 0; i < std::size(tilts); ++i) {
        const cv::Matx33d r = Rotation({tilts[i][0], tilts[i][1], tilts[i][2]});
        // Subtracting r * centre makes the board turn about its middle: r * centre + t is then the
        // shifted target whatever the tilt. The second pose puts the middle at (-20, 10, 630).
        const cv::Vec3d t = cv::Vec3d(shifts[i][0], shifts[i][1], 600.0 + shifts[i][2]) - r * centre;
        poses.push_back({{tilts[i][0], tilts[i][1], tilts[i][2]}, {t[0], t[1], t[2]}});
    }
    return poses;
}

// The position only counts up and is wrapped here: with 12 poses, position 13 gives pose 1.
RigidPose BoardScene::Current() const { return poses_[index_.load() % poses_.size()]; }

struct VirtualBoardCamera::Maps {
    int width = 0;
    int height = 0;
    cv::Mat mapX, mapY;  ///< per picture pixel, where it lies in the undistorted picture
    cv::Mat board;
};

VirtualBoardCamera::VirtualBoardCamera(std::shared_ptr<const BoardScene> scene, VirtualCameraLens lens, RigidPose pose)
    : scene_(std::move(scene)), lens_(lens), pose_(pose)
{
}

// Defined here because Maps is complete only in this file, and unique_ptr needs the complete type
// to delete it.
VirtualBoardCamera::~VirtualBoardCamera() = default;

// Takes no lock, as it leaves maps_ alone and reads only the fixed lens and pose and the scene's
// atomic position.
std::array<double, 2> VirtualBoardCamera::Project(double x, double y) const
{
    cv::Vec3d rvec, tvec;
    BoardInCamera(scene_->Current(), pose_, rvec, tvec);
    const cv::Matx33d k(lens_.cameraMatrix.data());
    const cv::Vec4d d(lens_.distortion[0], lens_.distortion[1], lens_.distortion[2], lens_.distortion[3]);
    std::vector<cv::Point2d> out;
    cv::projectPoints(std::vector<cv::Point3d>{{x, y, 0.0}}, rvec, tvec, k, d, out);
    return {out[0].x, out[0].y};
}

void VirtualBoardCamera::Draw(std::uint8_t* grey, int width, int height, std::size_t rowBytes, std::uint64_t)
{
    std::lock_guard<std::mutex> guard(mapsMutex_);
    const cv::Matx33d k(lens_.cameraMatrix.data());
    const cv::Vec4d d(lens_.distortion[0], lens_.distortion[1], lens_.distortion[2], lens_.distortion[3]);
    // The size is the whole key: the lens, columns, rows and square are const, so nothing else the
    // maps depend on can change.
    if (!maps_ || maps_->width != width || maps_->height != height) {
        maps_ = std::make_unique<Maps>();
        maps_->width = width;
        maps_->height = height;
        maps_->board = BoardPicture(scene_->Columns(), scene_->Rows());
        std::vector<cv::Point2f> pixels;
        pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.emplace_back(static_cast<float>(x), static_cast<float>(y));
        std::vector<cv::Point2f> ideal;
        // remap asks, for each output pixel, where to read its source, so the distorted pixel grid
        // is undistorted here and not the reverse. Passing k again as the last argument gives the
        // result in pixels instead of normalised coordinates.
        cv::undistortPoints(pixels, ideal, k, d, cv::noArray(), k);
        maps_->mapX.create(height, width, CV_32FC1);
        maps_->mapY.create(height, width, CV_32FC1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const cv::Point2f& p =
                    ideal[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
                maps_->mapX.at<float>(y, x) = p.x;
                maps_->mapY.at<float>(y, x) = p.y;
            }
    }
    // The board picture's corners where an undistorted camera sees them.
    const double s = scene_->Square();
    const double px = kSquarePixels;
    // Turns a board picture pixel (u right, v down) into board millimetres. The first inner corner
    // lies two squares in, past the margin and the outer square, so (80, 80) gives (0, 0, 0) and
    // (120, 80) gives (0, 24.88, 0) with the default square.
    const auto boardPoint = [&](double u, double v) {
        return cv::Point3d((v / px - 2.0) * s, (u / px - 2.0) * s, 0.0);
    };
    const double bw = maps_->board.cols, bh = maps_->board.rows;
    const std::vector<cv::Point2f> from{{0, 0},
                                        {static_cast<float>(bw), 0},
                                        {static_cast<float>(bw), static_cast<float>(bh)},
                                        {0, static_cast<float>(bh)}};
    // Same corner order as in `from`, since getPerspectiveTransform pairs the points by index.
    std::vector<cv::Point3d> corners{boardPoint(0, 0), boardPoint(bw, 0), boardPoint(bw, bh), boardPoint(0, bh)};
    cv::Vec3d rvec, tvec;
    BoardInCamera(scene_->Current(), pose_, rvec, tvec);
    std::vector<cv::Point2d> projected;
    // No distortion here: the remap below adds it, and passing it in both places would apply it
    // twice.
    cv::projectPoints(corners, rvec, tvec, k, cv::noArray(), projected);
    std::vector<cv::Point2f> to(projected.begin(), projected.end());
    const cv::Mat h = cv::getPerspectiveTransform(from, to);
    cv::Mat ideal;
    cv::warpPerspective(maps_->board, ideal, h, cv::Size(width, height), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar(110));
    // Wraps the caller's buffer without copying. Its size and type already match what remap
    // produces, so remap writes straight into it; rowBytes lets rows carry padding.
    cv::Mat out(height, width, CV_8UC1, grey, rowBytes);
    cv::remap(ideal, out, maps_->mapX, maps_->mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(110));
}

}  // namespace brennot::threed
