/*
 * Turns the pixels at which several cameras see the same point into one 3D point. FromRigModel
 * copies the rig's results, and a setup method turns them into a board pose and a transform to the
 * common frame for each camera; this must come before any reconstruction. Each usable pixel then
 * becomes a ray, each pair of rays a midpoint and a distance, and the midpoints of the accepted
 * pairs are averaged. ReconstructFrame does this for the current inputs under lock_, while
 * ReconstructOffline works through whole recordings, also drops an outlying pair and keeps the
 * frames in memory. The in3D_ flags decide which points get a group in the data file.
 */
#include "threed/Reconstruction.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <opencv2/calib3d.hpp>

namespace brennot::threed {

// Pairs are numbered with the lower camera first: 0 is {0, 1}, 1 is {0, 2}, and the pairs of
// camera 1 follow all those of camera 0. Fundamental matrices and pairCalibrated are indexed by
// this number, so a change of order here would match matrices with the wrong cameras.
const std::array<CameraPair, kCameraPairs>& PairTable()
{
    static const std::array<CameraPair, kCameraPairs> table = [] {
        std::array<CameraPair, kCameraPairs> t{};
        std::size_t k = 0;
        for (int a = 0; a < kMaxCameras; ++a)
            for (int b = a + 1; b < kMaxCameras; ++b) t[k++] = {a, b};
        return t;
    }();
    return table;
}

RigCalibration FromRigModel(const RigModel& rig)
{
    RigCalibration out;
    for (std::size_t c = 0; c < kMaxCameras; ++c) {
        const RigCameraResult& r = rig.cameras[c];
        CameraCalibration& cam = out.cameras[c];
        // The nine values are stored row by row: i = 5 goes to row 1, column 2.
        for (int i = 0; i < 9; ++i) cam.cameraMatrix(i / 3, i % 3) = r.cameraMatrix[static_cast<std::size_t>(i)];
        cam.distortion.assign(r.distortion.begin(), r.distortion.end());
        // The order of the views is kept because the setup methods read pose 0 and pose 1 as the
        // reference views. Each row holds three rotation values, then three translation values.
        for (const auto& row : r.viewPoses) cam.poses.emplace_back(row[0], row[1], row[2], row[3], row[4], row[5]);
        cam.sideB = rig.sideB[c];
    }
    for (std::size_t i = 0; i < kMaxCameras; ++i) out.cameraAtOrder[i] = rig.chain.cameraAtOrder[i];
    out.multiReference = rig.options.type == CalibrationType::kMultiReference;
    out.gridVertical = rig.options.gridVertical;
    out.gridRows = rig.options.gridRows;
    out.squareSize = rig.options.squareSize;
    for (std::size_t k = 0; k < kCameraPairs; ++k) {
        out.pairCalibrated[k] = rig.pairs[k].computed;
        for (int i = 0; i < 9; ++i)
            out.fundamental[k](i / 3, i % 3) = rig.pairs[k].fundamental[static_cast<std::size_t>(i)];
    }
    return out;
}

// Builds the 4 x 4 matrix that takes board coordinates to camera coordinates: the rotation vector
// expanded by Rodrigues, with the translation in the last column.
cv::Matx44d PoseMatrix(const cv::Vec6d& pose)
{
    cv::Matx33d r;
    cv::Rodrigues(cv::Vec3d(pose[0], pose[1], pose[2]), r);
    cv::Matx44d m = cv::Matx44d::eye();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m(i, j) = r(i, j);
        m(i, 3) = pose[3 + i];
    }
    return m;
}

// Half turn about the board's y axis, which carries the board frame seen from behind to the one
// seen from the front. With 6 rows and 30 mm squares, x becomes 150 - x, y stays and z changes
// sign; applying it twice gives the identity.
cv::Matx44d SideBFlip(int gridRows, double squareSize)
{
    cv::Matx44d s = cv::Matx44d::eye();
    s(0, 0) = -1.0;
    s(0, 3) = (gridRows - 1) * squareSize;
    s(2, 2) = -1.0;
    return s;
}

cv::Point2d UndistortPixel(const CameraCalibration& cam, double u, double v)
{
    bool anyDistortion = false;
    for (double d : cam.distortion) anyDistortion = anyDistortion || d != 0.0;
    // An empty or all-zero distortion leaves the pixel exactly as it is and avoids the iterative
    // solver.
    if (!anyDistortion) return {u, v};
    std::vector<cv::Point2d> src{{u, v}}, dst;
    // Passing the camera matrix again as the new projection brings the result back to pixels;
    // without it undistortPoints returns normalised coordinates, which neither ComputeRay nor
    // PairResidual expects.
    cv::undistortPoints(src, dst, cam.cameraMatrix, cam.distortion, cv::noArray(), cam.cameraMatrix);
    return dst.front();
}

Ray ComputeRay(const CameraCalibration& cam, const cv::Matx44d& toGlobal, const cv::Matx44d& firstPose, double u,
               double v)
{
    const cv::Point2d p = UndistortPixel(cam, u, v);
    // The inverse camera matrix turns the pixel into a point at depth 1 in front of the camera, in
    // camera coordinates.
    const cv::Vec3d n = cam.cameraMatrix.inv(cv::DECOMP_LU) * cv::Vec3d(p.x, p.y, 1.0);
    // Read from right to left: camera coordinates to the camera's own board through the inverse
    // pose, then from that board to the common frame.
    const cv::Matx44d m = toGlobal * firstPose.inv(cv::DECOMP_LU);
    Ray ray;
    // The camera's centre is the origin of its own coordinates, so the ray starts there and runs
    // through the point at depth 1.
    ray.origin = m * cv::Vec4d(0, 0, 0, 1);
    const cv::Vec4d far = m * cv::Vec4d(n[0], n[1], n[2], 1);
    cv::Vec3d d(far[0] - ray.origin[0], far[1] - ray.origin[1], far[2] - ray.origin[2]);
    const double len = cv::norm(d);
    // IntersectRays assumes unit directions, since its denominator 1 - c² holds only for them.
    if (len > 0.0) d /= len;
    ray.direction = {d[0], d[1], d[2], 1.0};
    return ray;
}

// Finds the closest points of two lines and returns their midpoint and gap. Lines from (0,0,0)
// along x and from (5,2,3) along y give c = 0, t2 = -2 and t1 = 5, so the closest points are
// (5,0,0) and (5,0,3), the midpoint (5,0,1.5) and the distance 3. Either parameter may be
// negative, which means a point behind the ray's origin.
Approach IntersectRays(const Ray& r1, const Ray& r2)
{
    const cv::Vec3d p1(r1.origin[0], r1.origin[1], r1.origin[2]), p2(r2.origin[0], r2.origin[1], r2.origin[2]);
    const cv::Vec3d d1(r1.direction[0], r1.direction[1], r1.direction[2]);
    const cv::Vec3d d2(r2.direction[0], r2.direction[1], r2.direction[2]);
    const double c = d1.dot(d2);
    const cv::Vec3d w = p2 - p1;
    Approach out;
    const double denominator = 1.0 - c * c;
    // Parallel rays have no single closest point. The infinite distance fails a test against a
    // finite tolerance, and the midpoint keeps its default.
    if (denominator == 0.0) {
        out.distance = std::numeric_limits<float>::infinity();
        return out;
    }
    const double t2 = (c * w.dot(d1) - w.dot(d2)) / denominator;
    const double t1 = c * t2 + w.dot(d1);
    const cv::Vec3d q1 = p1 + t1 * d1, q2 = p2 + t2 * d2;
    const cv::Vec3d mid = (q1 + q2) * 0.5;
    out.midpoint = {mid[0], mid[1], mid[2], 1.0};
    const cv::Vec3f gap(static_cast<float>(q1[0] - q2[0]), static_cast<float>(q1[1] - q2[1]),
                        static_cast<float>(q1[2] - q2[2]));
    out.distance = std::sqrt(gap.dot(gap));
    if (!std::isfinite(out.distance)) out.distance = std::numeric_limits<float>::infinity();
    return out;
}

namespace {

constexpr std::array<Colour3, kMaxPoints3D> kDefaultColours{{{1, 0, 0},
                                                             {0, 1, 0},
                                                             {0, 0, 1},
                                                             {1, 0, 1},
                                                             {1, 1, 0},
                                                             {0, 1, 1},
                                                             {0.502f, 0, 0.502f},
                                                             {0, 0.502f, 0.502f},
                                                             {0.502f, 1, 0.502f},
                                                             {1, 0.502f, 0.502f},
                                                             {0.502f, 0.502f, 0},
                                                             {0.502f, 0.502f, 1}}};

// Both coordinates must be above 0, because {0, 0} marks a point that was not found; the small
// threshold absorbs rounding.
bool Usable(const PointInput& p) { return p.inUse && p.x > 1e-5 && p.y > 1e-5; }

}  // namespace

CMetr3D::CMetr3D() : pointColour_(kDefaultColours), markerColour_(kDefaultColours)
{
    ResetTransforms();
    ResetRays();
}

CMetr3D::~CMetr3D()
{
    // The recording control closes its file; a file left open at shutdown
    // is closed here rather than leaked.
    if (dataFile_) std::fclose(dataFile_);
}

// Zero matrices mark cameras without a pose, while toGlobal_ starts as the identity, the right
// value for cameras that share the first board. It takes no lock itself: the setup methods already
// hold lock_.
void CMetr3D::ResetTransforms()
{
    for (std::size_t c = 0; c < kMaxCameras; ++c) {
        first_[c] = cv::Matx44d::zeros();
        second_[c] = cv::Matx44d::zeros();
        toGlobal_[c] = cv::Matx44d::eye();
        inverseFirst_[c] = cv::Matx44d::zeros();
    }
}

void CMetr3D::ResetRays()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    for (Ray& r : rays_) r = Ray{};
}

void CMetr3D::SetSingle(const RigCalibration& rig, int camera)
{
    const std::size_t c = Index(camera);
    const CameraCalibration& cam = rig.cameras[c];
    // A camera without views keeps the cleared matrices from ResetTransforms.
    if (cam.poses.empty()) return;
    first_[c] = PoseMatrix(cam.poses[0]);
    // The flip stands on the right so that it acts on the board point before the pose does. The
    // rays of a side B camera thus come out in the same board frame as those of the front cameras.
    if (cam.sideB) first_[c] = first_[c] * SideBFlip(rig.gridRows, rig.squareSize);
    second_[c] = cv::Matx44d::zeros();
    toGlobal_[c] = cv::Matx44d::eye();
}

// All cameras saw the same board position, so that board is the common frame and toGlobal_ stays
// the identity. Cameras not taking part stay cleared.
void CMetr3D::SetupSingleReference(const RigCalibration& rig, const std::array<bool, kMaxCameras>& takingPart)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    rig_ = rig;
    ResetTransforms();
    for (int c = 0; c < kMaxCameras; ++c)
        if (takingPart[static_cast<std::size_t>(c)]) SetSingle(rig, c);
    for (std::size_t c = 0; c < kMaxCameras; ++c) inverseFirst_[c] = first_[c].inv(cv::DECOMP_LU);
}

// Entries outside the camera range are empty chain places: {2, 0, -1, -1, ...} counts 2.
int CMetr3D::OrderedCameraCount(const RigCalibration& rig)
{
    int n = 0;
    for (int c : rig.cameraAtOrder) n += c >= 0 && c < kMaxCameras ? 1 : 0;
    return n;
}

// Chains the boards into the frame of the first one. With the chain 4, 1, 6, cameras 4 and 1 share
// the first board and camera 6 sees only the second, which camera 1 saw as well; camera 1's two
// poses therefore link camera 6 to the first board.
void CMetr3D::SetupMultiReference(const RigCalibration& rig)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    rig_ = rig;
    ResetTransforms();
    std::vector<int> chain;
    for (int c : rig.cameraAtOrder)
        if (c >= 0 && c < kMaxCameras) chain.push_back(c);
    // The count uses the same range test as the loop above, so it equals the length of chain and
    // the indexing below stays within it.
    const auto n = static_cast<std::size_t>(OrderedCameraCount(rig));
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t c = Index(chain[i]);
        const CameraCalibration& cam = rig.cameras[c];
        if (cam.poses.empty()) continue;
        // The two ends of the chain belong to one linked pair and need only their first pose. The
        // cameras between them belong to two pairs: pose 0 is the board shared with the previous
        // camera, pose 1 the one shared with the next.
        if (i == 0 || i + 1 == n) {
            SetSingle(rig, chain[i]);
        } else {
            first_[c] = PoseMatrix(cam.poses[0]);
            second_[c] = cam.poses.size() > 1 ? PoseMatrix(cam.poses[1]) : cv::Matx44d::zeros();
            toGlobal_[c] = cv::Matx44d::eye();
        }
        if (i >= 2) {
            const std::size_t p = Index(chain[i - 1]);
            // From right to left: this camera's board to the previous camera through its second
            // pose, back to that camera's first board, then on to the common frame. The previous
            // camera's transform must already be set, so the loop has to follow the chain's order,
            // not the camera numbers.
            toGlobal_[c] = toGlobal_[p] * first_[p].inv(cv::DECOMP_LU) * second_[p];
        }
    }
    for (std::size_t c = 0; c < kMaxCameras; ++c) inverseFirst_[c] = first_[c].inv(cv::DECOMP_LU);
}

// A short list resets the remaining points to their defaults, so no pixel of an earlier frame
// survives; entries past the maximum are ignored. The in3D_ flags are not refreshed here, unlike
// in SetCameraPointEnabled.
void CMetr3D::SetCameraPoints(int camera, const std::vector<PointInput>& points)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    auto& in = inputs_[Index(camera)];
    for (std::size_t p = 0; p < kMaxPoints3D; ++p) in[p] = p < points.size() ? points[p] : PointInput{};
}

void CMetr3D::SetCameraPointEnabled(int camera, int point, bool inUse)
{
    if (point < 0 || point >= kMaxPoints3D) return;
    std::lock_guard<platform::RecursiveLock> l(lock_);
    inputs_[Index(camera)][static_cast<std::size_t>(point)].inUse = inUse;
    UpdatePointsInUse();
}

// A point takes part in 3D only when at least two enabled cameras use it, since one ray gives no
// position. The lock is recursive, so SetCameraPointEnabled can call this while holding it.
void CMetr3D::UpdatePointsInUse()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    for (std::size_t p = 0; p < kMaxPoints3D; ++p) {
        int n = 0;
        for (std::size_t c = 0; c < kMaxCameras; ++c) n += enabled_[c] && inputs_[c][p].inUse ? 1 : 0;
        in3D_[p] = n > 1;
    }
}

// The stamp goes into the head of the line that ReconstructFrame writes, so it must be set before
// that call.
void CMetr3D::TakeFrameStamp(int frame, double time)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    stampFrame_ = frame;
    stampTime_ = time;
}

// Reorders the axes for output: the point (10, 20, 30) becomes a, b, c = 20, 30, 10 with a
// vertical grid and 20, 10, 30 otherwise. The fourth component is not read, so callers may divide
// a whole sum vector by the count.
Point3D CMetr3D::Oriented(const cv::Vec4d& xyz) const
{
    Point3D p;
    p.a = static_cast<float>(xyz[1]);
    p.b = static_cast<float>(rig_.gridVertical ? xyz[2] : xyz[0]);
    p.c = static_cast<float>(rig_.gridVertical ? xyz[0] : xyz[2]);
    p.valid = true;
    return p;
}

double CMetr3D::PairResidual(int k, const PointInput& a, const PointInput& b) const
{
    const CameraPair pair = PairTable()[static_cast<std::size_t>(k)];
    // The pair's matrix was estimated on undistorted points: both pixels
    // are undistorted the same way before the test.
    const cv::Point2d ua = UndistortPixel(rig_.cameras[static_cast<std::size_t>(pair.a)], a.x, a.y);
    const cv::Point2d ub = UndistortPixel(rig_.cameras[static_cast<std::size_t>(pair.b)], b.x, b.y);
    const cv::Vec3d xa(ua.x, ua.y, 1.0), xb(ub.x, ub.y, 1.0);
    // This is the epipolar product xbᵀ F xa, 0 for a perfect match. It is signed, so callers
    // compare its absolute value, and it is not a distance in pixels. The pixel of the pair's
    // lower-numbered camera must be passed as a, or the matrix is applied the wrong way round.
    return xb.dot(rig_.fundamental[static_cast<std::size_t>(k)] * xa);
}

void CMetr3D::WriteData(const std::string& text)
{
    if (dataFile_) std::fwrite(text.data(), 1, text.size(), dataFile_);
}

// Solves the first pointCount points from the latest inputs and, while recording, writes one line
// for the frame. The lock is held throughout, so inputs, transforms and the data file cannot
// change halfway through a frame.
void CMetr3D::ReconstructFrame(int pointCount)
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    int highest = -1;
    for (int c = 0; c < kMaxCameras; ++c)
        if (enabled_[static_cast<std::size_t>(c)]) highest = c;
    // Decided once for the frame, so that a line is either written whole or not at all.
    const bool writingLine = record && writing_ && dataFile_;
    std::string line;
    if (writingLine) line = Dv3LineHead(stampFrame_, stampTime_);
    pointCount = std::clamp(pointCount, 0, kMaxPoints3D);
    for (std::size_t p = 0; p < static_cast<std::size_t>(pointCount); ++p) {
        int count = 0, seen = 0;
        cv::Vec4d sum(0, 0, 0, 1);
        for (std::size_t c = 0; c < kMaxCameras; ++c) {
            const PointInput& in = inputs_[c][p];
            // A camera that doesn't see the point keeps the ray of an earlier point or frame; the
            // pair loop tests the same conditions again before it uses a ray.
            if (enabled_[c] && Usable(in)) rays_[c] = ComputeRay(rig_.cameras[c], toGlobal_[c], first_[c], in.x, in.y);
        }
        for (int k = 0; k < kCameraPairs; ++k) {
            const CameraPair pair = PairTable()[static_cast<std::size_t>(k)];
            // Shortcut past the pairs above the highest enabled camera; with no camera enabled,
            // highest is -1 and every pair is skipped.
            if (pair.b > highest) continue;
            const auto a = static_cast<std::size_t>(pair.a), b = static_cast<std::size_t>(pair.b);
            if (!enabled_[a] || !enabled_[b] || !Usable(inputs_[a][p]) || !Usable(inputs_[b][p])) continue;
            // Counts two cameras for each pair that sees the point, so a value below 2 means that
            // no pair saw it. This separates kNotSeen from kNoPairPassed below.
            seen += 2;
            bool accept = false;
            Approach approach;
            // A pair with its own fundamental matrix is judged by the epipolar residual instead of
            // the ray distance; the others are judged by how closely their rays pass.
            if (pairwise && rig_.pairCalibrated[static_cast<std::size_t>(k)]) {
                accept = std::fabs(PairResidual(k, inputs_[a][p], inputs_[b][p])) < pairwiseTolerance;
                if (accept) approach = IntersectRays(rays_[a], rays_[b]);
            } else {
                approach = IntersectRays(rays_[a], rays_[b]);
                accept = approach.distance < tolerance;
            }
            if (accept) {
                ++count;
                for (int i = 0; i < 3; ++i) sum[i] += approach.midpoint[i];
            }
        }
        if (count >= 1) {
            // Plain mean of the accepted midpoints: three pairs with x at 10, 11 and 12 give 11.
            results_[p] = Oriented(sum / static_cast<double>(count));
        } else {
            const float v = seen < 2 ? kNotSeen : kNoPairPassed;
            results_[p] = {v, v, v, false};
        }
        // Skipping by in3D_ rather than by success keeps the columns aligned: an unsolved point
        // still writes its group, with the marker value.
        if (writingLine && in3D_[p]) line += Dv3Group(results_[p]);
    }
    if (writingLine) {
        line += '\n';
        WriteData(line);
    }
    // Called after the results and the line are complete, but with lock_ still held. A callback
    // may call back into this object on the same thread, but must not wait for another thread that
    // needs the lock.
    if (frameSolved_) frameSolved_();
}

// Returns the accepted pair whose midpoint lies far from the mean of the others, or -1. With a
// tolerance of 5 and pairs 1, 2 and 3 at x = 0, 1 and 20, the distances are 10.5, 9 and 19.5; pair
// 3 leads both others by more than 5 and is returned.
int CMetr3D::FindOutlierPair(const std::array<bool, kCameraPairs>& accepted,
                             const std::array<cv::Vec4d, kCameraPairs>& midpoints) const
{
    int n = 0;
    for (bool a : accepted) n += a ? 1 : 0;
    // With two midpoints each is equally far from the other, so neither can be called the outlier.
    if (n <= 2) return -1;
    std::array<float, kCameraPairs> distance{};
    for (std::size_t k = 0; k < kCameraPairs; ++k) {
        // -1 marks a pair that was not accepted; real distances are never negative.
        distance[k] = -1.0f;
        if (!accepted[k]) continue;
        cv::Vec3d mean(0, 0, 0);
        // The pair's own midpoint is left out of the mean, otherwise an outlier would pull the
        // mean towards itself and look closer than it is.
        for (std::size_t o = 0; o < kCameraPairs; ++o)
            if (o != k && accepted[o]) mean += cv::Vec3d(midpoints[o][0], midpoints[o][1], midpoints[o][2]);
        mean /= static_cast<double>(n - 1);
        const cv::Vec3f gap(static_cast<float>(midpoints[k][0] - mean[0]),
                            static_cast<float>(midpoints[k][1] - mean[1]),
                            static_cast<float>(midpoints[k][2] - mean[2]));
        distance[k] = std::sqrt(gap.dot(gap));
    }
    int candidate = -1;
    for (std::size_t k = 1; k < kCameraPairs; ++k)
        if (distance[k] >= 0.0f && (candidate < 0 || distance[k] > distance[static_cast<std::size_t>(candidate)]))
            candidate = static_cast<int>(k);
    if (candidate < 0) return -1;
    // The candidate stands out when its distance exceeds that of every other
    // accepted pair (1 to 27) by more than the tolerance; pairs that were not
    // accepted have no distance and do not take part.
    const float d = distance[static_cast<std::size_t>(candidate)];
    for (std::size_t k = 1; k < kCameraPairs; ++k) {
        if (static_cast<int>(k) == candidate || distance[k] < 0.0f) continue;
        if (!(d - distance[k] > tolerance)) return -1;
    }
    return candidate;
}

// Solves a whole recording and writes it to path, replacing any earlier file there. Needs the
// transforms of a setup method and current in3D_ flags. A failed write doesn't stop the loop: the
// frames in memory are completed and only the return value and error report it.
bool CMetr3D::ReconstructOffline(const std::vector<OfflineCamera>& cameras, int frameCount, int pointCount,
                                 const std::string& path, std::string* error)
{
    ResetRays();
    frames_.clear();
    hasData_ = false;
    pointCount = std::clamp(pointCount, 0, kMaxPoints3D);
    // These point into the caller's cameras, which must outlive the call; if a camera appears
    // twice, the later entry counts.
    std::array<const std::vector<Frame2D>*, kMaxCameras> byCamera{};
    for (const OfflineCamera& c : cameras)
        if (c.camera >= 0 && c.camera < kMaxCameras) byCamera[static_cast<std::size_t>(c.camera)] = &c.frames;
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        if (error) *error = "The 3D data file \"" + path + "\" cannot be written.";
        return false;
    }
    bounds_ = Bounds3D{};
    frameCount_ = frameCount;
    const std::vector<Frame2D>* firstSource = nullptr;
    // The lowest-numbered camera with data sets the pace: its list ends the loop and supplies the
    // frame times.
    for (const auto* f : byCamera)
        if (f && !firstSource) firstSource = f;
    auto at = [](const std::vector<Frame2D>* frames, int f) -> const Frame2D* {
        return frames && f >= 0 && static_cast<std::size_t>(f) < frames->size()
                   ? &(*frames)[static_cast<std::size_t>(f)]
                   : nullptr;
    };
    auto pointOf = [](const Frame2D* f, std::size_t p) -> std::array<float, 2> {
        return f && p < f->points.size() ? f->points[p] : std::array<float, 2>{0, 0};
    };
    bool failed = false;
    for (int f = 0; f < frameCount && firstSource; ++f) {
        const Frame2D* head = at(firstSource, f);
        if (!head) break;
        bool same = true;
        for (const auto* frames : byCamera) {
            const Frame2D* other = at(frames, f);
            // An index is used only when every supplied camera holds the same frame number there.
            // If camera 0 has frame 12 at index 5 and camera 3 has frame 13, index 5 is dropped
            // and the line numbers in the file jump over it.
            if (frames && (!other || other->frame != head->frame)) same = false;
        }
        if (!same) continue;
        Frame3D frame;
        // The stored frame is the zero-based index into the recordings, while the file shows it
        // counted from 1.
        frame.frame = f;
        frame.time = head->time;
        frame.points.resize(static_cast<std::size_t>(pointCount));
        std::string line = std::to_string(f + 1) + ",";
        char time[64];
        std::snprintf(time, sizeof time, "%f", head->time);
        line += time;
        for (std::size_t p = 0; p < static_cast<std::size_t>(pointCount); ++p) {
            // The point keeps its place in frame.points with default values, so indices stay equal
            // to point numbers although the file has no group for it.
            if (!in3D_[p]) continue;
            std::array<bool, kMaxCameras> usable{};
            for (std::size_t c = 0; c < kMaxCameras; ++c) {
                const auto xy = pointOf(at(byCamera[c], f), p);
                usable[c] = byCamera[c] && xy[0] > 1e-5 && xy[1] > 1e-5;
                if (usable[c]) rays_[c] = ComputeRay(rig_.cameras[c], toGlobal_[c], first_[c], xy[0], xy[1]);
            }
            std::array<bool, kCameraPairs> accepted{};
            std::array<cv::Vec4d, kCameraPairs> midpoint{};
            int count = 0, seen = 0;
            for (int k = 0; k < kCameraPairs; ++k) {
                const CameraPair pair = PairTable()[static_cast<std::size_t>(k)];
                const auto a = static_cast<std::size_t>(pair.a), b = static_cast<std::size_t>(pair.b);
                if (!usable[a] || !usable[b]) continue;
                seen += 2;
                // Computed before the test, unlike in ReconstructFrame; the midpoint is needed
                // whichever test accepts the pair.
                const Approach approach = IntersectRays(rays_[a], rays_[b]);
                bool accept = false;
                if (pairwise && rig_.pairCalibrated[static_cast<std::size_t>(k)]) {
                    const auto xa = pointOf(at(byCamera[a], f), p), xb = pointOf(at(byCamera[b], f), p);
                    accept = std::fabs(PairResidual(k, {xa[0], xa[1], true}, {xb[0], xb[1], true})) < pairwiseTolerance;
                } else {
                    accept = approach.distance < tolerance;
                }
                if (accept) {
                    accepted[static_cast<std::size_t>(k)] = true;
                    midpoint[static_cast<std::size_t>(k)] = approach.midpoint;
                    ++count;
                }
            }
            Point3D result;
            if (count >= 1) {
                const int outlier = FindOutlierPair(accepted, midpoint);
                if (outlier >= 0) {
                    accepted[static_cast<std::size_t>(outlier)] = false;
                    // An outlier is reported only among three or more accepted pairs, so at least
                    // two remain and the division below never meets 0.
                    --count;
                }
                cv::Vec4d sum(0, 0, 0, 1);
                for (std::size_t k = 0; k < kCameraPairs; ++k)
                    if (accepted[k])
                        for (int i = 0; i < 3; ++i) sum[i] += midpoint[k][i];
                result = Oriented(sum / static_cast<double>(count));
                bounds_.Extend(result);
            } else {
                const float v = seen < 2 ? kNotSeen : kNoPairPassed;
                result = {v, v, v, false};
            }
            frame.points[p] = result;
            line += Dv3Group(result);
        }
        line += '\n';
        // Flushing each line brings a write error to light at once; failed stays set from then on.
        failed = failed || std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fflush(out) != 0;
        frames_.push_back(std::move(frame));
    }
    // fclose comes first in the expression so that it runs even after an earlier failure, and its
    // own result counts because buffered data may fail only then.
    failed = std::fclose(out) != 0 || failed;
    hasData_ = true;
    if (failed && error) *error = "The 3D data file \"" + path + "\" could not be written whole.";
    return !failed;
}

bool CMetr3D::LoadDv3File(const std::string& path, std::string* error)
{
    // The loader works on a copy of the flags, so a file that cannot be read leaves the flags,
    // frames and bounds as they were.
    std::array<bool, kMaxPoints3D> in3D = in3D_;
    Dv3Load load = LoadDv3(path, in3D);
    if (!load.ok) {
        if (error) *error = load.error;
        return false;
    }
    in3D_ = in3D;
    frames_ = std::move(load.frames);
    bounds_ = load.bounds;
    frameCount_ = static_cast<int>(frames_.size());
    hasData_ = true;
    return true;
}

// Drops the frames in memory only; the transforms, flags and data file stay.
void CMetr3D::Reset()
{
    frames_.clear();
    hasData_ = false;
}

void CMetr3D::ResetSettings()
{
    reconstruct = record = true;
    // Recording is switched on as an option, but no line is written until writing_ is set as well.
    writing_ = false;
    ResetRays();
    Reset();
    connections_.RemoveAll();
}

// Opens the named file empty, closing the previous one first so that its handle is not lost.
// Returns false for an empty name or a failed open. writing_ is cleared, so opening alone starts
// no output.
bool CMetr3D::OpenDataFile()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    writing_ = false;
    if (dataFile_) std::fclose(dataFile_);
    dataFile_ = dataFileName_.empty() ? nullptr : std::fopen(dataFileName_.c_str(), "w");
    return dataFile_ != nullptr;
}

void CMetr3D::CloseDataFile()
{
    std::lock_guard<platform::RecursiveLock> l(lock_);
    writing_ = false;
    if (dataFile_) std::fclose(dataFile_);
    // Cleared so that neither the destructor nor a later open closes the same handle twice.
    dataFile_ = nullptr;
}

void CMetr3D::DeleteDataFile()
{
    // The file is closed first because some platforms refuse to remove an open one. A failed
    // removal, such as of a missing file, is ignored through ec.
    CloseDataFile();
    std::error_code ec;
    if (!dataFileName_.empty()) std::filesystem::remove(dataFileName_, ec);
}

void CMetr3D::SetPointColor(int point, int r, int g, int b)
{
    if (point < 0 || point >= kMaxPoints3D) return;
    // Channels of 0 to 255 are scaled to 0 to 1, so 128 gives about 0.502, the half tone of the
    // default colours; values outside the range are not clamped.
    pointColour_[static_cast<std::size_t>(point)] = {r / 255.0f, g / 255.0f, b / 255.0f};
}

void CMetr3D::SetMarkerColor(int point, int r, int g, int b)
{
    if (point < 0 || point >= kMaxPoints3D) return;
    markerColour_[static_cast<std::size_t>(point)] = {r / 255.0f, g / 255.0f, b / 255.0f};
}

}  // namespace brennot::threed
