#pragma once
// The 3D reconstruction: LEDs or colour markers seen by up to eight
// calibrated cameras become 3D points in millimetres, as the mean midpoint
// of the closest approaches of the cameras' rays, pair by pair.
//
// Live, the synchronised-data thread copies each camera's newest 2D
// positions in (SetCameraPoints), solves the frame (ReconstructFrame) and
// builds the UDP packet, all under Lock(); the solve may write a line to
// the recording's 3D data file. Offline, the user-interface thread solves
// recorded 2D frames (ReconstructOffline) into a file and the stored frame
// list the 3D view shows; LoadDv3File fills that list from a file.
//
// Threading: the live inputs, the solve, the results and the data file are
// guarded by Lock() (recursive; a leaf: nothing else is taken under it).
// The options, the colours, the connections and the stored frames belong
// to the user-interface thread, which writes them without the lock (the
// live solve only reads the options).

#include <array>
#include <cstdio>
#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/tracking/CMrkConnect.h"
#include "platform/RecursiveLock.h"
#include "threed/RigModel.h"
#include "threed/ThreeDDataFiles.h"

namespace brennot::threed {

inline constexpr int kMaxCameras = kRigCameras;
inline constexpr int kCameraPairs = kRigPairs;

/// Cameras (a, b), a < b, of pair k in the order (0,1) ... (0,7), (1,2) ... (6,7).
struct CameraPair {
    int a = 0;
    int b = 0;
};
/// Built once; pair k's cameras are PairCameras(k) (threed/RigModel.h).
const std::array<CameraPair, kCameraPairs>& PairTable();

/// What the reconstruction reads of a calibrated camera.
struct CameraCalibration {
    cv::Matx33d cameraMatrix = cv::Matx33d::eye();
    std::vector<double> distortion;  ///< k1, k2, p1, p2 (and k3), or empty
    /// The grid's pose in the camera's coordinates for each reference view:
    /// rotation vector x, y, z, then translation x, y, z in millimetres.
    std::vector<cv::Vec6d> poses;
    /// The camera faces side B of the calibration grid.
    bool sideB = false;
};

/// What it reads of the rig (copied in after every calibration or load).
struct RigCalibration {
    std::array<CameraCalibration, kMaxCameras> cameras;
    /// The cameras of a multi-reference chain in order; -1 past its end.
    std::array<int, kMaxCameras> cameraAtOrder{-1, -1, -1, -1, -1, -1, -1, -1};
    bool multiReference = false;
    bool gridVertical = false;
    int gridRows = 0;
    double squareSize = 0.0;
    std::array<bool, kCameraPairs> pairCalibrated{};
    /// The pair's fundamental matrix on undistorted pixels (x_b^T F x_a = 0).
    std::array<cv::Matx33d, kCameraPairs> fundamental{};
};

/// What the reconstruction takes of the rig's model.
RigCalibration FromRigModel(const RigModel& rig);

/// T(t) R(rvec) of a pose row.
cv::Matx44d PoseMatrix(const cv::Vec6d& pose);
/// x -> W - x, y kept, z -> -z, with W = (grid rows - 1) x square size.
cv::Matx44d SideBFlip(int gridRows, double squareSize);

struct Ray {
    cv::Vec4d origin{0, 0, 0, 1};
    cv::Vec4d direction{0, 0, 0, 1};
};

/// The pixel undistorted with K and D and re-projected with K.
cv::Point2d UndistortPixel(const CameraCalibration& cam, double u, double v);
/// The camera's ray through pixel (u, v) in global coordinates.
Ray ComputeRay(const CameraCalibration& cam, const cv::Matx44d& toGlobal, const cv::Matx44d& firstPose, double u,
               double v);

struct Approach {
    float distance = 0.0f;  ///< |q1 - q2|; infinite for parallel rays
    cv::Vec4d midpoint{0, 0, 0, 1};
};
Approach IntersectRays(const Ray& r1, const Ray& r2);

/// One camera's input of one point: its newest 2D position in pixels and
/// whether the camera's tracker tracks it.
struct PointInput {
    float x = 0.0f;
    float y = 0.0f;
    bool inUse = false;
};

struct Colour3 {
    float r = 0, g = 0, b = 0;
};

/// One usable file source of an offline reconstruction.
struct OfflineCamera {
    int camera = 0;
    std::vector<Frame2D> frames;
};

class CMetr3D {
public:
    CMetr3D();
    CMetr3D(const CMetr3D&) = delete;
    CMetr3D& operator=(const CMetr3D&) = delete;
    ~CMetr3D();

    /// The reconstruction lock (see the header's comment).
    platform::RecursiveLock& Lock() const { return lock_; }

    // ---- calibration --------------------------------------------------
    /// Takes the rig's calibration and sets the camera transforms: single
    /// reference for the cameras `taking part`, or along the chain.
    void SetupSingleReference(const RigCalibration& rig, const std::array<bool, kMaxCameras>& takingPart);
    void SetupMultiReference(const RigCalibration& rig);
    const cv::Matx44d& FirstPose(int camera) const { return first_[Index(camera)]; }
    const cv::Matx44d& ToGlobal(int camera) const { return toGlobal_[Index(camera)]; }
    static int OrderedCameraCount(const RigCalibration& rig);

    // ---- live inputs (under the lock) ---------------------------------
    void SetCameraPoints(int camera, const std::vector<PointInput>& points);
    void SetCameraPointEnabled(int camera, int point, bool inUse);
    bool CameraPointEnabled(int camera, int point) const
    {
        return point >= 0 && point < kMaxPoints3D && inputs_[Index(camera)][static_cast<std::size_t>(point)].inUse;
    }
    void SetEnabledCameras(const std::array<bool, kMaxCameras>& enabled) { enabled_ = enabled; }
    const std::array<bool, kMaxCameras>& EnabledCameras() const { return enabled_; }
    void TakeFrameStamp(int frame, double time);
    /// "in 3D" of each point := more than one enabled camera uses it.
    void UpdatePointsInUse();

    /// The live solve of `pointCount` points (3 for LEDs, 12 for markers).
    void ReconstructFrame(int pointCount);
    const std::array<Point3D, kMaxPoints3D>& Results() const { return results_; }
    /// Rays of the last solve (for tests and the view's guides).
    const Ray& CameraRay(int camera) const { return rays_[Index(camera)]; }
    void ResetRays();

    // ---- offline --------------------------------------------------------
    /// Solves the usable cameras' frames 0 to frameCount - 1 into the
    /// stored frames and the text file at `path`; frames whose frame
    /// numbers differ between the cameras are skipped. False with
    /// `error` set when the file cannot be written.
    bool ReconstructOffline(const std::vector<OfflineCamera>& cameras, int frameCount, int pointCount,
                            const std::string& path, std::string* error);
    /// The pair left out of an offline point: -1 for none.
    int FindOutlierPair(const std::array<bool, kCameraPairs>& accepted,
                        const std::array<cv::Vec4d, kCameraPairs>& midpoints) const;

    /// Reads a 3D data file into the stored frames. A damaged file is
    /// refused with its message and the frames already stored stay.
    bool LoadDv3File(const std::string& path, std::string* error);
    void Reset();
    void ResetSettings();

    // ---- the recording's 3D data file ----------------------------------
    void SetDataFileName(std::string name) { dataFileName_ = std::move(name); }
    const std::string& DataFileName() const { return dataFileName_; }
    void SetServerFileName(std::string name) { serverFileName_ = std::move(name); }
    const std::string& ServerFileName() const { return serverFileName_; }
    bool OpenDataFile();
    void CloseDataFile();
    void DeleteDataFile();
    bool DataFileOpen() const { return dataFile_ != nullptr; }
    void SetWriting(bool on) { writing_ = on; }

    /// Called after each live frame (the frame asks the window to redraw).
    void SetFrameSolved(std::function<void()> f) { frameSolved_ = std::move(f); }

    // ---- options (user-interface thread) -------------------------------
    bool pairwise = false;
    double tolerance = 5.0;
    double pairwiseTolerance = 0.05;
    bool fromDvt = false;
    bool reconstruct = true;
    bool record = true;

    bool HasData() const { return hasData_; }
    int FrameCount() const { return frameCount_; }
    const std::vector<Frame3D>& Frames() const { return frames_; }
    const Bounds3D& Bounds() const { return bounds_; }
    const std::array<bool, kMaxPoints3D>& In3D() const { return in3D_; }
    const std::array<Colour3, kMaxPoints3D>& PointColours() const { return pointColour_; }
    const std::array<Colour3, kMaxPoints3D>& MarkerColours() const { return markerColour_; }
    void SetPointColor(int point, int r, int g, int b);
    void SetMarkerColor(int point, int r, int g, int b);
    CMrkConnect& Connections() { return connections_; }
    const CMrkConnect& Connections() const { return connections_; }
    bool GridVertical() const { return rig_.gridVertical; }

private:
    static std::size_t Index(int camera) { return static_cast<std::size_t>(camera < 0 ? 0 : camera % kMaxCameras); }
    void ResetTransforms();
    void SetSingle(const RigCalibration& rig, int camera);
    Point3D Oriented(const cv::Vec4d& xyz) const;
    /// The epipolar residual of the pair on undistorted pixels.
    double PairResidual(int k, const PointInput& a, const PointInput& b) const;
    void WriteData(const std::string& text);

    mutable platform::RecursiveLock lock_{platform::LockRank::kLeaf, "reconstruction"};
    RigCalibration rig_;
    std::array<cv::Matx44d, kMaxCameras> first_{};
    std::array<cv::Matx44d, kMaxCameras> second_{};
    std::array<cv::Matx44d, kMaxCameras> toGlobal_{};
    std::array<cv::Matx44d, kMaxCameras> inverseFirst_{};
    std::array<std::array<PointInput, kMaxPoints3D>, kMaxCameras> inputs_{};
    std::array<Ray, kMaxCameras> rays_{};
    std::array<bool, kMaxCameras> enabled_{};
    std::array<Point3D, kMaxPoints3D> results_{};
    std::array<bool, kMaxPoints3D> in3D_{};
    std::array<Colour3, kMaxPoints3D> pointColour_{};
    std::array<Colour3, kMaxPoints3D> markerColour_{};
    int stampFrame_ = 0;
    double stampTime_ = 0.0;

    bool hasData_ = false;
    int frameCount_ = 0;
    std::vector<Frame3D> frames_;
    Bounds3D bounds_;
    CMrkConnect connections_;

    std::string dataFileName_;
    std::string serverFileName_;
    std::FILE* dataFile_ = nullptr;
    bool writing_ = false;
    std::function<void()> frameSolved_;
};

}  // namespace brennot::threed
