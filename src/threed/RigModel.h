#pragma once
// The camera rig's one model: the options of its 3D calibration and, once
// calibrated, each camera's results, the 28 camera pairs with their
// fundamental matrices, the chain of a multi-reference calibration and the
// side of the board each camera faces. The calibration procedure
// (CameraRig) fills it, the calibration file (CalibrationFile.h) stores it,
// the settings carry it and the 3D reconstruction reads it.
//
// Cameras are the source slots 0 to 7 (shown as the letters 'A' + slot).
// Pairs are numbered 0 to 27 in the order (0,1), (0,2) ... (0,7), (1,2) ...
// (6,7): PairIndex and PairCameras convert.
//
// What the reconstruction reads of a calibrated rig, per camera in use:
// cameras[c].cameraMatrix (fx 0 cx / 0 fy cy / 0 0 1, row by row),
// .distortion (k1, k2, p1, p2), .viewPoses (a rotation vector then a
// translation, in mm, of the grid in the camera's coordinates: first the
// camera's reference views - one row in single-reference calibration and at
// either end of a multi-reference chain, two rows inside a chain, first the
// view shared with the camera before it, then the view shared with the
// camera after it - then one row per snapshot), sideB[c]; options.type,
// chain.cameraAtOrder and chain.Length(), the grid (options.gridColumns,
// gridRows, squareSize, gridVertical), pairs[k] for pairwise
// reconstruction, and calibrated / pairwiseCalibrated.
// Object points of the grid are (row x square, column x square, 0) in mm,
// the corners of a view row by row (gridColumns corners a row).
//
// Stored twice over: the calibration file (CalibrationFile.h) holds the
// whole model in its own tagged records; a recording's settings record set
// keeps the record layout every recording has (settings/StructSetRigRecords.h,
// its sizes fixed by the record-size table recordings are read with).
//
// Threading: plain data; CameraRig guards the copy its threads write.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brennot::threed {

inline constexpr int kRigCameras = 8;
inline constexpr int kRigPairs = 28;

/// Pair number of cameras a and b (in either order), -1 when not a pair.
int PairIndex(int a, int b);
/// The two cameras (first < second) of pair k; {-1, -1} out of range.
std::pair<int, int> PairCameras(int k);
/// "A" for camera 0, "B" for camera 1, ...
std::string CameraLetter(int camera);

enum class CalibrationType : std::int32_t { kSingleReference = 0, kMultiReference = 1 };

/// The grids of the property window's "Grid in Use" list, all 7 x 4 inner
/// corners (8 x 5 squares), and the entry a square size shows as.
inline constexpr int kGridTypes = 7;
/// Square size in mm of grid type `index` (0-6); 0 for any other index.
double GridTypeSquareSize(int index);
/// The list entry a square size (mm) shows as: below 7 the first, below 11
/// the second, ... below 100 the sixth, else the seventh.
int GridTypeForSquareSize(double squareSize);
/// The list's text of grid type `index` ("8 x 5 (24.88 mm)").
const char* GridTypeText(int index);

/// The options of the calibration, as the property window edits them.
struct RigOptions {
    int gridColumns = 7;        ///< inner corners per row
    int gridRows = 4;           ///< inner corners per column
    float squareSize = 24.88f;  ///< mm
    int snapshotsRequired = 10;
    int cameraSnapshotDelay = 3;     ///< s between grid positions of a camera
    int referenceSnapshotDelay = 3;  ///< s before and after the reference frame
    bool gridVertical = false;
    bool pairwiseCalibration = true;
    bool qualityPrompts = true;
    bool showPairCorners = true;
    bool pairwiseSwitchByTrials = false;  ///< false: "By User"
    int pairwiseMaxTrials = 10;
    bool multiRefSwitchByTrials = false;  ///< false: "By User"
    int multiRefMaxTrials = 10;
    CalibrationType type = CalibrationType::kSingleReference;

    bool operator==(const RigOptions&) const = default;
};

/// One camera's calibration results.
struct RigCameraResult {
    std::array<double, 9> cameraMatrix{};
    std::array<double, 4> distortion{};
    std::vector<std::array<double, 6>> viewPoses;
    std::vector<double> viewErrors;
    double calibrationError = 0.0;

    bool HasPoses() const { return !viewPoses.empty(); }
    bool operator==(const RigCameraResult&) const = default;
};

/// One camera pair: its fundamental matrix (row by row) once computed.
struct RigPair {
    bool computed = false;
    std::array<double, 9> fundamental{};
    bool operator==(const RigPair&) const = default;
};

/// The chain positions of two linked cameras.
struct CamPair {
    std::int32_t first = 0;
    std::int32_t second = 0;
    bool operator==(const CamPair&) const = default;
};

/// The chain of a multi-reference calibration.
struct RigChain {
    std::array<std::int32_t, kRigCameras> order{-1, -1, -1, -1, -1, -1, -1, -1};          ///< per camera, -1 none
    std::array<std::int32_t, kRigCameras> cameraAtOrder{-1, -1, -1, -1, -1, -1, -1, -1};  ///< per position
    std::array<std::int32_t, kRigCameras> links{};  ///< per camera: linked pairs it is in
    std::vector<CamPair> linked;

    /// Positions held by a camera.
    int Length() const;
    void Clear() { *this = RigChain{}; }
    bool operator==(const RigChain&) const = default;
};

struct RigModel {
    RigOptions options;
    std::array<RigCameraResult, kRigCameras> cameras;
    std::array<RigPair, kRigPairs> pairs;
    RigChain chain;
    std::array<bool, kRigCameras> sideB{};
    bool calibrated = false;
    bool pairwiseCalibrated = false;

    /// The view rows a camera's results hold: snapshots required + 1, or + 2
    /// for a camera inside a multi-reference chain (neither its first nor its
    /// last position).
    int ViewCount(int camera) const;
    bool HasAnyFundamentalMatrix() const;
    /// Every camera's poses and errors and every pair matrix dropped, the
    /// calibrated flags cleared; camera matrices and distortions stay.
    void ClearCalibration();
    /// Every pair matrix zero with its flag clear.
    void ResetFundamentalMatrices();
    /// The grid of list entry `index` (0-6): 7 x 4 corners and its square
    /// size. Any other index changes nothing and gives false.
    bool SetGridType(int index);
    /// Any camera of `inUse` marked side B.
    bool AnyOnSideB(const std::array<bool, kRigCameras>& inUse) const;

    bool operator==(const RigModel&) const = default;
};

}  // namespace brennot::threed
