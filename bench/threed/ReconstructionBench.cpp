// The live solve of one synchronised frame (8 cameras, 12 markers; target
// under 1 ms a frame in a release build) and the offline reconstruction's
// rate (target: 10 x real time at 30 frames a second, that is 300 frames a
// second or more).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <opencv2/calib3d.hpp>

#include "threed/Reconstruction.h"

namespace brennot::threed {
namespace {

// Synthetic points are projected through known camera poses to make pixel inputs, which CMetr3D
// then turns back into 3D in two timed runs. Scene does the projection and sets up the rig once,
// outside the timed loops. The live run hands over each camera's points and then solves one frame,
// while the offline run passes whole frame lists and an output path.
const cv::Matx33d kK(800, 0, 320, 0, 800, 240, 0, 0, 1);
const std::vector<double> kD{-0.2, 0.05, 0.001, -0.001};

// Rotation vector first, then translation, the order in which Scene splits it for projectPoints;
// camera 2 gets (0.2, 0.2, 0.1) and (-20, 10, 1040).
cv::Vec6d View(int c) { return {0.1 * c, 0.4 - 0.1 * c, 0.05 * c, -40.0 + 10 * c, 20.0 - 5 * c, 1000.0 + 20 * c}; }

struct Scene {
    RigCalibration rig;
    std::array<std::vector<PointInput>, kMaxCameras> inputs;
    CMetr3D metr;

    explicit Scene(int cameras)
    {
        std::array<bool, kMaxCameras> part{};
        for (int c = 0; c < cameras; ++c) {
            auto& cam = rig.cameras[static_cast<std::size_t>(c)];
            cam.cameraMatrix = kK;
            cam.distortion = kD;
            cam.poses = {View(c)};
            part[static_cast<std::size_t>(c)] = true;
            std::vector<cv::Point3d> points;
            // The points lie on one line: p = 0 at (-60, -30, 0), p = 6 at (0, 0, 18).
            for (int p = 0; p < kMaxPoints3D; ++p) points.emplace_back(10.0 * p - 60, 5.0 * p - 30, 3.0 * p);
            std::vector<cv::Point2d> px;
            const cv::Vec6d v = View(c);
            cv::projectPoints(points, cv::Vec3d(v[0], v[1], v[2]), cv::Vec3d(v[3], v[4], v[5]), kK, kD, px);
            auto& in = inputs[static_cast<std::size_t>(c)];
            // Projected with the same kK, kD and pose that the rig holds, so the inputs agree with
            // the calibration up to float rounding.
            for (const auto& q : px) in.push_back({static_cast<float>(q.x), static_cast<float>(q.y), true});
        }
        metr.SetupSingleReference(rig, part);
        metr.SetEnabledCameras(part);
        for (int c = 0; c < cameras; ++c)
            for (int p = 0; p < kMaxPoints3D; ++p) metr.SetCameraPointEnabled(c, p, true);
    }
};

void BM_LiveFrameEightCamerasTwelveMarkers(benchmark::State& state)
{
    Scene scene(8);
    for (auto _ : state) {
        // Handing over the points is inside the loop, so its cost counts towards the frame time.
        for (int c = 0; c < 8; ++c) scene.metr.SetCameraPoints(c, scene.inputs[static_cast<std::size_t>(c)]);
        scene.metr.ReconstructFrame(12);
        benchmark::DoNotOptimize(scene.metr.Results());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveFrameEightCamerasTwelveMarkers)->Unit(benchmark::kMicrosecond);

void BM_OfflineFramesPerSecond(benchmark::State& state)
{
    const int cameras = static_cast<int>(state.range(0));
    constexpr int kFrames = 300;
    Scene scene(cameras);
    std::vector<OfflineCamera> offline(static_cast<std::size_t>(cameras));
    for (int c = 0; c < cameras; ++c) {
        offline[static_cast<std::size_t>(c)].camera = c;
        for (int f = 0; f < kFrames; ++f) {
            // Frame f is stamped f / 30 seconds, so frame 30 falls at 1.0; every frame repeats the
            // same points.
            Frame2D frame{f, f / 30.0, {}};
            for (const PointInput& p : scene.inputs[static_cast<std::size_t>(c)]) frame.points.push_back({p.x, p.y});
            offline[static_cast<std::size_t>(c)].frames.push_back(std::move(frame));
        }
    }
    const std::string path = (std::filesystem::temp_directory_path() / "brennot_bench_offline.dv3").string();
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(scene.metr.ReconstructOffline(offline, kFrames, 12, path, &error));
    }
    // Counting frames, not runs, makes the reported items per second directly comparable with the
    // 300 a second target.
    state.SetItemsProcessed(state.iterations() * kFrames);
    std::filesystem::remove(path);
}
BENCHMARK(BM_OfflineFramesPerSecond)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brennot::threed
