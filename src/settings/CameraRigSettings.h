#pragma once
// What the settings keep of the camera rig (the multi-camera 3D
// calibration): its calibration settings, display flags, which camera each
// source is, and once calibrated each camera's matrices. A recording carries
// them in its record set; the rig takes them over from here.
//
// Threading: user-interface thread only, like the other settings records.

#include <array>
#include <cstdint>
#include <vector>

namespace brennot::settings {

/// One calibrated camera of the rig.
struct CameraRigCamera {
    int camera = 0;  ///< index of the camera (its source)
    int width = 0;
    int height = 0;
    double reprojectionError = 0.0;
    std::array<double, 9> intrinsic{};   ///< 3 x 3, row by row
    std::array<double, 12> extrinsic{};  ///< 3 x 4 (rotation, translation), row by row
    bool operator==(const CameraRigCamera&) const = default;
};

struct CameraRigRecord {
    static constexpr int kSources = 8;

    // Calibration settings.
    int boardWidth = 9;
    int boardHeight = 6;
    float squareSize = 1.0f;
    int calibFrameCount = 20;
    int cameraSnapshotDelay = 2;     ///< seconds between grid positions
    int referenceSnapshotDelay = 5;  ///< seconds before the reference frame
    bool measureSnapshotQuality = false;
    bool verticalReference = false;
    bool pairwiseCalibration = false;
    bool useAllTrialsForPairwise = false;
    int pairwiseTrialCount = 0;
    /// The 3D view value and the program-wide 3D flag older recordings kept
    /// with the calibration settings.
    bool view3DValue = false;
    bool programFlag3D = false;

    // Display flags and values.
    bool showCameras = false;
    bool showGrid = false;
    bool showFloor = false;
    int referenceCamera = 0;
    int viewDistance = 0;

    /// Per source: its camera in the rig (-1 none) and that camera's state.
    std::array<std::int32_t, kSources> sourceCamera{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<std::int32_t, kSources> sourceState{};
    /// Per source: the rig's own value for it.
    std::array<std::int32_t, kSources> sourceValue{};

    // Results.
    bool calibrated = false;
    std::int64_t calibrationTime = 0;  ///< when the calibration was made (seconds since 1970)
    std::vector<CameraRigCamera> cameras;
    bool pairwiseCalibrated = false;
    int pairwiseTrialsUsed = 0;
    double pairwiseError = 0.0;

    bool operator==(const CameraRigRecord&) const = default;
};

}  // namespace brennot::settings
