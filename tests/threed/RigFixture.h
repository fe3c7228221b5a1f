#pragma once
// Virtual board cameras around a calibration board, and a stand-in for the
// frame's calibration timer that hands the rig what it asks for: the
// cameras' pictures, or a blank one where a test hides the board.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <thread>
#include <vector>

#include "threed/CameraRig.h"
#include "threed/VirtualBoardCamera.h"
#include "support/WaitUntil.h"

namespace brennot::threed::test {

/// A camera `x` mm beside the world's origin, turned toward the board.
inline RigidPose CameraBeside(double x, double turn)
{
    cv::Matx33d r;
    cv::Rodrigues(cv::Vec3d(0.0, turn, 0.0), r);
    const cv::Vec3d t = -(r * cv::Vec3d(x, 0.0, 0.0));
    return {{0.0, turn, 0.0}, {t[0], t[1], t[2]}};
}

inline VirtualCameraLens Lens(int camera)
{
    VirtualCameraLens l;
    l.cameraMatrix = {780.0 + 15 * camera, 0, 325.0 - 4 * camera, 0, 790.0 + 10 * camera, 236.0 + 3 * camera, 0, 0, 1};
    l.distortion = {-0.12, 0.05, 0.001, -0.0008};
    return l;
}

class RecordedSounds : public CalibrationSounds {
public:
    explicit RecordedSounds(std::shared_ptr<BoardScene> scene) : scene_(std::move(scene)) {}
    void Play(CalibrationSound s) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        played_.push_back(s);
        // The board moves after each good frame, as a user moves it.
        if (s == CalibrationSound::kGoodFrame || s == CalibrationSound::kGoodReferenceFrame) scene_->Advance();
    }
    std::vector<CalibrationSound> Played() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return played_;
    }
    int Count(CalibrationSound s) const
    {
        const auto p = Played();
        return static_cast<int>(std::count(p.begin(), p.end(), s));
    }

private:
    std::shared_ptr<BoardScene> scene_;
    mutable std::mutex mutex_;
    std::vector<CalibrationSound> played_;
};

using Capture = EngineCalibration::RigCapture;

struct RigFixture {
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    std::shared_ptr<BoardScene> scene = std::make_shared<BoardScene>(BoardScene::VariedPoses());
    std::array<std::unique_ptr<VirtualBoardCamera>, kRigCameras> cameras;
    RecordedSounds sounds{scene};
    std::atomic<int> result{0};
    /// Whether camera c shows the board for a capture (default: always).
    std::function<bool(int camera, Capture kind)> visible = [](int, Capture) { return true; };
    CameraRig rig{CameraRig::Services{{}, [this](int r) { result.store(r); }, &sounds}};

    explicit RigFixture(std::initializer_list<int> inUse = {})
    {
        const double xs[] = {0.0, 120.0, -120.0, 60.0, -60.0, 180.0, -180.0, 30.0};
        for (int c : inUse)
            cameras[static_cast<std::size_t>(c)] = std::make_unique<VirtualBoardCamera>(
                scene, Lens(c), CameraBeside(xs[c], xs[c] / 600.0));
        rig.Model().options.snapshotsRequired = 4;
    }

    RigCamerasInUse InUse() const
    {
        RigCamerasInUse u;
        for (int c = 0; c < kRigCameras; ++c)
            u.inUse[static_cast<std::size_t>(c)] = cameras[static_cast<std::size_t>(c)] != nullptr;
        return u;
    }

    void Deliver(int c, Capture kind)
    {
        std::vector<std::uint8_t> picture(kWidth * kHeight, 110);
        if (visible(c, kind)) cameras[static_cast<std::size_t>(c)]->Draw(picture.data(), kWidth, kHeight, kWidth, 0);
        rig.DeliverRigFrame(c, kind, picture.data(), kWidth, kHeight, kWidth, 1);
    }

    /// One tick of the calibration timer: false when it asked for nothing.
    bool Tick()
    {
        RigState& s = rig.State();
        const RigCamerasInUse u = InUse();
        if (s.referenceStage.load()) {
            if (!s.referenceSnapshotRequested.exchange(false)) return false;
            rig.Rearm(RigEventSet::kReference);
            for (int c = 0; c < kRigCameras; ++c)
                if (u.inUse[static_cast<std::size_t>(c)]) Deliver(c, Capture::kReferenceRestart);
        } else if (s.multiRefStage.load() && s.firstPairRequested.exchange(false)) {
            rig.Rearm(RigEventSet::kFirstPair);
            for (int c = 0; c < kRigCameras; ++c)
                if (u.inUse[static_cast<std::size_t>(c)]) Deliver(c, Capture::kMainReference);
        } else if (s.multiRefStage.load() && s.pairSnapshotRequested.exchange(false)) {
            rig.Rearm(RigEventSet::kPair);
            Deliver(s.pairFirst.load(), Capture::kReferencePair);
            Deliver(s.pairSecond.load(), Capture::kReferencePair);
        } else if (s.cameraStage.load() && s.cameraSnapshotRequested.exchange(false)) {
            rig.Rearm(RigEventSet::kReference);
            Deliver(s.currentCamera.load(), Capture::kCameraPosition);
        } else if (s.pairwiseStage.load() && s.pairwiseSnapshotRequested.exchange(false)) {
            rig.Rearm(RigEventSet::kPairwise);
            Deliver(s.pairFirst.load(), Capture::kPairPosition);
            Deliver(s.pairSecond.load(), Capture::kPairPosition);
        } else {
            return false;
        }
        return true;
    }

    /// Ticks until the procedure ends (or `ticks` ticks); each tick waits for
    /// the step it asked for. The result (1, 2), or 0 when it did not end.
    int Run(int ticks = 400, const std::function<void()>& afterTick = {})
    {
        for (int i = 0; i < ticks && result.load() == 0; ++i) {
            const std::size_t heard = sounds.Played().size();
            if (!Tick()) {
                // An idle tick: the timer's next comes a period later.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if (afterTick) afterTick();
            // The step asks for its next frame before its sounds are played,
            // and the board moves on the good frame's sound: the next frame
            // is drawn once the step's sounds have been heard.
            brennot::test::WaitUntil(
                [&] { return result.load() != 0 || (Requested() && sounds.Played().size() > heard); },
                std::chrono::seconds(60));
        }
        return result.load();
    }

    bool Requested() const
    {
        const RigState& s = rig.State();
        return s.referenceSnapshotRequested.load() || s.firstPairRequested.load() || s.pairSnapshotRequested.load() ||
               s.cameraSnapshotRequested.load() || s.pairwiseSnapshotRequested.load();
    }

    /// The board's pose in camera c's coordinates while the scene is at `position`.
    RigidPose TruePose(int c, std::size_t position) const
    {
        const auto poses = BoardScene::VariedPoses();
        const RigidPose board = poses[position % poses.size()];
        const RigidPose cam = cameras[static_cast<std::size_t>(c)]->Pose();
        cv::Matx33d rb, rc;
        cv::Rodrigues(cv::Vec3d(board.rotation[0], board.rotation[1], board.rotation[2]), rb);
        cv::Rodrigues(cv::Vec3d(cam.rotation[0], cam.rotation[1], cam.rotation[2]), rc);
        cv::Vec3d r;
        cv::Rodrigues(rc * rb, r);
        const cv::Vec3d t = rc * cv::Vec3d(board.translation[0], board.translation[1], board.translation[2]) +
                            cv::Vec3d(cam.translation[0], cam.translation[1], cam.translation[2]);
        return {{r[0], r[1], r[2]}, {t[0], t[1], t[2]}};
    }
};

}  // namespace brennot::threed::test
