#pragma once
// The camera rig: its model (RigModel.h), the 3D calibration procedure that
// fills it from chessboard views of the cameras in use, and the four
// calibration threads that run the procedure's steps.
//
// The procedure. The frame's calibration timer looks at the stage flags
// (State()), re-arms the event set of the step (Rearm) and asks the
// engines concerned for a frame; each engine delivers it here
// (DeliverRigFrame, a RigFrameSink) and signals its source's event; the
// step's thread wakes once every camera of the step has delivered and runs
// the step, which judges the views, plays a sound, updates the views and
// counters and raises the request for the next snapshot.
//   Single-reference: every camera sees the board in one place; then each
//   camera's snapshots. Multi-reference: cameras are linked pair by pair
//   into a chain (first pair "Main reference"; the chain grows from the
//   last linked camera, and may be reversed once while one pair is
//   linked); then each camera's snapshots. Camera stage: S good snapshots
//   of each camera in use in slot order, then cv::calibrateCamera over its
//   reference view(s) followed by the snapshots (1 x 4 distortion, object
//   points in mm with z = 0), giving its matrix, distortion, one pose and
//   error a view (reference views first) and the overall error. Pairwise
//   stage (with pairwise calibration on): every pair of cameras in use in
//   pair order, S common views each, its fundamental matrix from the
//   undistorted corners (RANSAC, 3 px, 0.99); a pair whose views do not
//   complete by the trial rule is skipped.
//   The end: success writes the whole calibration file (CalibrationFile.h)
//   through a temporary file that replaces the chosen one, and reports 1; a
//   camera that cannot be linked ends the procedure with 2, the chosen
//   file untouched; the frame's Stop ends it with nothing written.
//
// Threading. The steps run on the calibration threads: the reference
// thread (reference and camera steps) and the two multi-reference threads
// under the first rig lock (LockRank::kRigFirst), the fundamental thread
// under the second (kRigSecond); a thread that holds both takes the first
// first. No engine lock is taken under a rig lock (the engines rank
// lower): what a step draws on the sources, its sounds, the file it writes
// and its end report happen after the lock is released. The stage flags
// and counters are atomics the user-interface thread reads and clears
// without the locks; the model is the user-interface thread's while no
// calibration runs (IsCalibrating false), the threads' while one runs.
// The destructor stops and joins the threads before the locks and the
// model go.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/channel/Engine3DServices.h"
#include "platform/Event.h"
#include "platform/RecursiveLock.h"
#include "platform/Thread.h"
#include "threed/CalibrationFile.h"
#include "threed/CircleFit.h"
#include "threed/RigModel.h"

namespace cv {
class Mat;
}

namespace brennot::threed {

enum class CalibrationSound {
    kGoodReferenceFrame,  ///< good frame of the reference step
    kGoodFrame,           ///< good frame of the multi-reference, camera and pairwise steps
    kBadFrame,
    kStageEnd,  ///< end of a stage, a pair with a computed matrix
    kPairWithoutMatrix,
    kProcedureEnd,
    kProcedureFailed,
};

/// Where the rig's sounds go (the program plays them; tests record them).
/// Called on the calibration threads, no rig lock held.
class CalibrationSounds {
public:
    virtual ~CalibrationSounds() = default;
    virtual void Play(CalibrationSound sound) = 0;
};

/// How a sound is heard: its wave file in the program's sounds folder, or
/// when that is not there, `repeats` beeps of `frequency` Hz lasting
/// `milliseconds` each, 200 ms apart.
struct CalibrationSoundForm {
    const char* file = "";
    int frequency = 0;
    int milliseconds = 0;
    int repeats = 1;
};
CalibrationSoundForm FormOf(CalibrationSound sound);
inline constexpr int kBeepGapMilliseconds = 200;

/// The result of the grid search in one view.
struct GridDetection {
    bool found = false;  ///< every corner found
    bool good = false;   ///< straight enough (before or after refinement)
    double straightnessBefore = 0.0;
    double straightnessAfter = 0.0;
    std::vector<Corner> corners;  ///< the kept corners (refined when those are straight), or those found
    std::string error;            ///< an OpenCV error that rejected the view
};

/// Finds the grid of columns x rows inner corners in a grey picture and
/// judges it: the sub-pixel window is 0.8 x the smallest corner distance,
/// at least 1; an OpenCV error rejects the view. The corners come in the
/// board's order (corner 0 beside its black outer corner square), seen
/// from the board's front, or from behind when `mirrored` (a side B camera).
GridDetection DetectGrid(const cv::Mat& grey, int columns, int rows, bool mirrored = false);

/// The event sets the steps wait on, one event per camera slot.
enum class RigEventSet { kReference, kFirstPair, kPair, kPairwise };

/// The stage flags and counters the timer and the steps hand over.
struct RigState {
    std::atomic<bool> calibrating{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> referenceStage{false};
    std::atomic<bool> referenceSnapshotRequested{false};
    std::atomic<bool> multiRefStage{false};
    std::atomic<bool> firstPairRequested{false};
    std::atomic<bool> pairSnapshotRequested{false};
    std::atomic<bool> chainReversible{false};
    std::atomic<bool> multiRefNextPairRequested{false};
    std::atomic<bool> cameraStage{false};
    std::atomic<bool> cameraSnapshotRequested{false};
    std::atomic<bool> pairwiseStage{false};
    std::atomic<bool> pairwiseSnapshotRequested{false};
    std::atomic<bool> pairwiseNextPairRequested{false};
    std::atomic<bool> newStep{false};
    std::atomic<int> trialCount{0};  ///< snapshots tried (camera stage: taken) for the current step
    std::atomic<int> currentCamera{-1};
    std::atomic<int> pairIndex{0};
    std::atomic<int> pairwiseSnapshotCount{0};
    std::atomic<int> pairFirst{0};
    std::atomic<int> pairSecond{0};
    /// Every stage and request flag and calibrating cleared.
    void ClearStages();
};

class CameraRig : public RigFrameSink {
public:
    struct Services {
        /// Calls the function with the drawing services of a source's engine
        /// (not at all when the source has none).
        std::function<void(int source, const std::function<void(Engine3DServices&)>&)> withEngine;
        /// The end of a procedure: 1 succeeded, 2 failed.
        std::function<void(int result)> done;
        CalibrationSounds* sounds = nullptr;
    };

    explicit CameraRig(Services services);
    /// Stops and joins the calibration threads, then frees the rig.
    ~CameraRig() override;
    CameraRig(const CameraRig&) = delete;
    CameraRig& operator=(const CameraRig&) = delete;

    /// Empty when all four threads run; else which could not start (the
    /// rig then calibrates nothing; the frame reports it).
    const std::string& ThreadError() const { return threadError_; }

    /// The model: the user-interface thread's while no calibration runs.
    RigModel& Model() { return model_; }
    const RigModel& Model() const { return model_; }
    RigState& State() { return state_; }
    const RigState& State() const { return state_; }
    bool IsCalibrating() const { return state_.calibrating.load(); }
    /// Cameras in use when the running (or last) calibration started.
    const std::array<bool, kRigCameras>& CamerasAtStart() const { return camerasAtStart_; }

    /// The options back to their defaults and no calibration in force.
    void SetRigDefaults();
    /// Starts the procedure for the cameras in use; its file will be
    /// `target` (written only when the calibration succeeds). False when
    /// the threads do not run or no camera is in use.
    bool StartCalibration(const RigCamerasInUse& cameras, std::filesystem::path target);
    /// Ends a running procedure without a result (the frame's Stop).
    void StopCalibration();
    /// The event set `set` armed for the cameras of its step: their events
    /// reset, the other slots' set.
    void Rearm(RigEventSet set);
    /// The file error of the last successful calibration (empty: written).
    std::string LastFileError() const;
    /// The calibration file in force, as the property window shows it
    /// (user-interface thread).
    const std::string& CalibrationFileName() const { return fileName_; }
    void SetCalibrationFileName(std::string name) { fileName_ = std::move(name); }
    /// The file the running (or last) calibration writes.
    const std::filesystem::path& Target() const { return target_; }

    void DeliverRigFrame(int source, EngineCalibration::RigCapture kind, const std::uint8_t* pixels, int width,
                         int height, std::size_t rowBytes, int bytesPerPixel) override;

private:
    struct Feedback;
    struct Views;

    void RunThread(RigEventSet set);
    /// The step of `set` under its lock; what it draws, plays, writes and
    /// reports goes into `out`.
    void Step(RigEventSet set, Feedback& out);
    void Carry(Feedback& out);
    bool TakeFrames(std::initializer_list<int> cameras, std::array<cv::Mat, kRigCameras>& frames);
    GridDetection Detect(const cv::Mat& frame, int camera) const;

    void ReferenceStep(Feedback& out);
    void CameraStep(Feedback& out);
    void FirstPairStep(Feedback& out);
    void PairStep(Feedback& out);
    void PairwiseStep(Feedback& out);
    void LinkPair();
    void SelectNextPair(Feedback& out);
    void EnterCameraStage(Feedback& out);
    bool CalibrateCamera(int camera);
    void NextCameraOrStage(Feedback& out);
    void EnterPairwiseStage(Feedback& out);
    void PairwiseTrialRule();
    void FinishPair(bool complete, Feedback& out);
    void ComputeFundamental(int pair, int a, int b);
    void EndProcedure(bool success, Feedback& out);
    bool InUseAtStart(int camera) const;
    int FirstInUseFrom(int camera) const;

    Services services_;
    // The locks first and the threads last: the threads go before anything
    // they touch.
    platform::RecursiveLock firstLock_{platform::LockRank::kRigFirst, "rig first"};
    platform::RecursiveLock secondLock_{platform::LockRank::kRigSecond, "rig second"};
    RigModel model_;
    RigModel saved_;  ///< the model as it was when the running calibration started
    RigState state_;
    std::array<bool, kRigCameras> camerasAtStart_{};
    int sourceSlots_ = kRigCameras;
    std::filesystem::path target_;
    std::string fileName_;
    mutable std::mutex fileErrorMutex_;  // leaf
    std::string fileError_;

    // The steps' views, under the step's lock.
    std::unique_ptr<Views> views_;
    std::array<int, 2> nextPositions_{0, 1};
    bool pairFinished_ = false;

    // The delivered frames: a leaf lock, taken by the engines (under their
    // lock) and by the steps (under a rig lock) only to copy.
    mutable std::mutex framesMutex_;  // leaf
    std::unique_ptr<std::array<cv::Mat, kRigCameras>> frames_;

    std::array<std::array<std::unique_ptr<platform::Event>, kRigCameras>, 4> events_;
    std::atomic<bool> stopping_{false};
    std::string threadError_;
    std::array<platform::Thread, 4> threads_;
};

}  // namespace brennot::threed
