/*
 * Runs whole calibrations on virtual cameras that look at a board in known positions, then
 * compares the results with that known truth. Each test sets the options, may install a visible
 * callback that hides the board from a camera during certain captures, calls StartCalibration and
 * then lets the fixture's Run drive the procedure to its end. Run gives 1 for a finished
 * calibration and 2 for a failed one, after which the model, the sounds and the saved file are
 * examined. Options and visibility have to be set before the start. The last test calls the grid
 * detector directly.
 */
#include "threed/CameraRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <opencv2/calib3d.hpp>

#include "support/TempDir.h"
#include "threed/RigFixture.h"

namespace brennot::threed {
namespace {

using test::RigFixture;

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExpectLensRecovered(const RigModel& rig, int c)
{
    SCOPED_TRACE(c);
    const VirtualCameraLens truth = test::Lens(c);
    // The matrix is stored row by row: entries 0 and 4 are the focal lengths, 2 and 5 the image
    // centre.
    const auto& k = rig.cameras[static_cast<std::size_t>(c)].cameraMatrix;
    // Within 2 % for the focal lengths, 10 pixels for the centre.
    EXPECT_NEAR(k[0], truth.cameraMatrix[0], 0.02 * truth.cameraMatrix[0]);
    EXPECT_NEAR(k[4], truth.cameraMatrix[4], 0.02 * truth.cameraMatrix[4]);
    EXPECT_NEAR(k[2], truth.cameraMatrix[2], 10.0);
    EXPECT_NEAR(k[5], truth.cameraMatrix[5], 10.0);
    EXPECT_LT(rig.cameras[static_cast<std::size_t>(c)].calibrationError, 0.5);
}

/// Pose row `row` of camera c is the board's pose at scene position `position`.
void ExpectPose(const RigFixture& f, int c, std::size_t row, std::size_t position)
{
    SCOPED_TRACE(testing::Message() << "camera " << c << " row " << row);
    const RigidPose truth = f.TruePose(c, position);
    // The checked at() turns a missing row into a reported exception instead of a read past the
    // end.
    const auto& pose = f.rig.Model().cameras[static_cast<std::size_t>(c)].viewPoses.at(row);
    // A pose row holds three rotation values and then three translation values, which need
    // separate tolerances because their scales differ.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(pose[i], truth.rotation[i], 0.02);
        EXPECT_NEAR(pose[i + 3], truth.translation[i], 8.0);
    }
}

/// The largest distance (pixels) of a held-out board's corners, seen by
/// cameras a and b and undistorted with the rig's results, from their
/// epipolar lines through the pair's matrix.
double HeldOutEpipolarError(const RigFixture& f, int a, int b)
{
    const RigidPose held{{0.15, -0.2, 0.2}, {-40.0, -30.0, 630.0}};
    const auto scene = std::make_shared<BoardScene>(std::vector<RigidPose>{held});
    const auto undistorted = [&](int c) {
        // The camera gets the true lens and the fixture's pose but looks at the new scene, so only
        // the matrices under test carry any calibration error.
        const VirtualBoardCamera cam(scene, test::Lens(c), f.cameras[static_cast<std::size_t>(c)]->Pose());
        std::vector<cv::Point2d> seen;
        // Both cameras list the 28 corners in the same order, so entry i of one list and entry i
        // of the other are the same corner.
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 7; ++col) {
                const auto p = cam.Project(r * 24.88, col * 24.88);
                seen.emplace_back(p[0], p[1]);
            }
        const RigCameraResult& res = f.rig.Model().cameras[static_cast<std::size_t>(c)];
        // These headers wrap the model's arrays without copying. The cast is needed because the
        // constructor takes a non-const pointer, and the data is only read.
        const cv::Mat k(3, 3, CV_64F, const_cast<double*>(res.cameraMatrix.data()));
        const cv::Mat d(1, 4, CV_64F, const_cast<double*>(res.distortion.data()));
        std::vector<cv::Point2d> out;
        // Passing k again as the last argument brings the points back to pixels. Without it they
        // would be normalised coordinates, which do not fit the pair's matrix.
        cv::undistortPoints(seen, out, k, d, cv::noArray(), k);
        return out;
    };
    const auto pa = undistorted(a), pb = undistorted(b);
    const cv::Matx33d fm(f.rig.Model().pairs[static_cast<std::size_t>(PairIndex(a, b))].fundamental.data());
    double worst = 0.0;
    for (std::size_t i = 0; i < pa.size(); ++i) {
        const cv::Vec3d line = fm * cv::Vec3d(pa[i].x, pa[i].y, 1.0);
        // Dividing by the length of the line's normal gives a distance in pixels. For the line (3,
        // 4, -10) and the point (2, 3) it is |6 + 12 - 10| / 5 = 1.6.
        worst = std::max(worst, std::fabs(line.dot(cv::Vec3d(pb[i].x, pb[i].y, 1.0))) / std::hypot(line[0], line[1]));
    }
    return worst;
}

TEST(CameraRigTest, SingleReferenceWithTwoCamerasRecoversTheLensesPosesAndPairAndWritesTheFile)
{
    brennot::test::TempDir dir;
    RigFixture f{0, 1};
    ASSERT_TRUE(f.rig.ThreadError().empty());
    ASSERT_TRUE(f.rig.StartCalibration(f.InUse(), dir / "rig.qcf"));
    ASSERT_EQ(f.Run(), 1);
    const RigModel& rig = f.rig.Model();
    EXPECT_TRUE(rig.calibrated);
    EXPECT_TRUE(rig.pairwiseCalibrated);
    for (int c : {0, 1}) {
        ExpectLensRecovered(rig, c);
        // Five views are the reference view plus this camera's four snapshots.
        EXPECT_EQ(rig.cameras[static_cast<std::size_t>(c)].viewPoses.size(), 5u);
        EXPECT_EQ(rig.cameras[static_cast<std::size_t>(c)].viewErrors.size(), 5u);
    }
    // The reference view first (scene position 0), then the snapshots: camera
    // A's at positions 1-4, camera B's at 5-8.
    ExpectPose(f, 0, 0, 0);
    ExpectPose(f, 1, 0, 0);
    ExpectPose(f, 0, 1, 1);
    ExpectPose(f, 0, 4, 4);
    ExpectPose(f, 1, 1, 5);
    ASSERT_TRUE(rig.pairs[0].computed);
    EXPECT_LT(HeldOutEpipolarError(f, 0, 1), 3.0);  // the estimate's own threshold
    // The chosen file holds the whole calibration.
    RigModel loaded;
    // Loading into a fresh rig means the comparison below rests on the file alone.
    const CalibrationLoad load = LoadCalibrationFile(dir / "rig.qcf", loaded, f.InUse());
    ASSERT_EQ(load.outcome, LoadOutcome::kLoaded) << load.message;
    EXPECT_TRUE(loaded == rig);
    // The finished procedure has to raise the stop flag as well as leave the calibrating state.
    EXPECT_TRUE(f.rig.State().stopRequested.load());
    EXPECT_FALSE(f.rig.IsCalibrating());
}

TEST(CameraRigTest, MultiReferenceChainReversesForACameraSeenOnlyWithTheFirst)
{
    brennot::test::TempDir dir;
    RigFixture f{0, 1, 2};
    RigOptions& o = f.rig.Model().options;
    o.type = CalibrationType::kMultiReference;
    o.multiRefSwitchByTrials = true;
    // Trials are kept to two so that the pairing of B with C, which cannot succeed, is given up
    // quickly.
    o.multiRefMaxTrials = 2;
    o.pairwiseCalibration = false;
    // A and B see the board first; C sees it with A but never with B.
    f.visible = [&](int c, test::Capture kind) {
        if (c != 2) return true;
        if (kind == test::Capture::kMainReference) return false;
        // The answer depends on which camera currently leads the pair, so the state is read anew
        // at each call. C is hidden while B (1) leads and seen once A does.
        return !(kind == test::Capture::kReferencePair && f.rig.State().pairFirst.load() == 1);
    };
    ASSERT_TRUE(f.rig.StartCalibration(f.InUse(), dir / "chain.qcf"));
    ASSERT_EQ(f.Run(), 1);
    const RigModel& rig = f.rig.Model();
    // C cannot be joined behind B, so the chain is turned round: B comes first, A second, and C
    // joins after A. Camera 0 thus has position 1 and camera 1 has position 0.
    EXPECT_EQ(rig.chain.order[0], 1);
    EXPECT_EQ(rig.chain.order[1], 0);
    EXPECT_EQ(rig.chain.order[2], 2);
    EXPECT_EQ((std::array<int, 3>{rig.chain.cameraAtOrder[0], rig.chain.cameraAtOrder[1], rig.chain.cameraAtOrder[2]}),
              (std::array<int, 3>{1, 0, 2}));
    // A sits inside the chain: its view shared with B, then the one with C.
    EXPECT_EQ(rig.cameras[0].viewPoses.size(), 6u);
    // B and C are the ends, with one reference view and four snapshots each. A has two reference
    // views and so six in all.
    EXPECT_EQ(rig.cameras[1].viewPoses.size(), 5u);
    EXPECT_EQ(rig.cameras[2].viewPoses.size(), 5u);
    for (int c : {0, 1, 2}) ExpectLensRecovered(rig, c);
    ExpectPose(f, 0, 0, 0);
    ExpectPose(f, 1, 0, 0);
    ExpectPose(f, 0, 1, 1);
    // The second shared board position, scene position 1, is row 1 for A but row 0 for C, whose
    // first reference view it is.
    ExpectPose(f, 2, 0, 1);
    RigModel loaded;
    ASSERT_EQ(LoadCalibrationFile(dir / "chain.qcf", loaded, f.InUse()).outcome, LoadOutcome::kLoaded);
    // The file keeps the chain's positions, not how it was linked.
    loaded.chain.linked = rig.chain.linked;
    loaded.chain.links = rig.chain.links;
    EXPECT_TRUE(loaded == rig);
}

TEST(CameraRigTest, UnclosedChainFailsAndKeepsTheRigAndThePreviousFile)
{
    brennot::test::TempDir dir;
    RigFixture f{0, 1, 2, 3};
    RigModel& model = f.rig.Model();
    model.options.type = CalibrationType::kMultiReference;
    model.options.multiRefSwitchByTrials = true;
    model.options.multiRefMaxTrials = 2;
    // Recognisable numbers in a camera that can never be linked show whether a failed run gives
    // back the old results.
    model.cameras[3].cameraMatrix = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    model.calibrated = true;
    // The copy is taken after the options are set, because they are part of the model being
    // compared.
    const RigModel before = model;
    {
        std::ofstream(dir / "previous.qcf") << "the previous calibration";
    }
    const std::vector<std::uint8_t> previous = ReadAll(dir / "previous.qcf");
    // D is never seen together with another camera.
    f.visible = [](int c, test::Capture kind) {
        // D still sees the board in other captures. Only the two kinds that link cameras are
        // hidden, so the chain is what fails.
        return c != 3 || (kind != test::Capture::kMainReference && kind != test::Capture::kReferencePair);
    };
    ASSERT_TRUE(f.rig.StartCalibration(f.InUse(), dir / "previous.qcf"));
    EXPECT_EQ(f.Run(), 2);
    EXPECT_EQ(f.sounds.Played().back(), CalibrationSound::kProcedureFailed);
    // A failed run must leave the whole model as it was, including the calibrated flag set above.
    EXPECT_TRUE(f.rig.Model() == before);
    EXPECT_EQ(ReadAll(dir / "previous.qcf"), previous);
    EXPECT_FALSE(f.rig.IsCalibrating());
}

TEST(CameraRigTest, PairwiseTrialRuleAndPairsOfCamerasInUse)
{
    struct Case {
        const char* what;
        std::vector<int> cameras;
        bool byTrials;
        int maxTrials;
        int nextAfterBadFrames;  ///< the user's "Next" after this many bad pairwise frames (0 never)
        int hiddenCamera;        ///< hidden in every pairwise frame (-1 none)
        int expectedBadFrames;
        std::vector<int> expectedPairs;
        std::vector<int> computed;
    };
    // In the second case the limit of 3 does not apply: Next is requested once five bad frames are
    // counted, and the sixth ends the pair. In the third, pairs (0,1), (0,3) and (1,3) have the
    // numbers 0, 2 and 8, since those starting with camera 0 fill 0 to 6.
    const Case cases[] = {
        {"by trials: the third bad frame ends the pair", {0, 1}, true, 3, 0, 1, 3, {0}, {}},
        {"by user: the frame after Next ends the pair", {0, 1}, false, 3, 5, 1, 6, {0}, {}},
        {"cameras 0, 1 and 3: their three pairs", {0, 1, 3}, true, 3, 0, -1, 0, {0, 2, 8}, {0, 2, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigFixture f{};
        // The fixture starts without cameras, so slots can be left free. Camera 3 is placed with
        // 120 and 0.2.
        for (int cam : c.cameras)
            f.cameras[static_cast<std::size_t>(cam)] = std::make_unique<VirtualBoardCamera>(
                f.scene, test::Lens(cam), test::CameraBeside(cam * 40.0, cam * 40.0 / 600.0));
        RigOptions& o = f.rig.Model().options;
        o.snapshotsRequired = 3;
        o.pairwiseSwitchByTrials = c.byTrials;
        o.pairwiseMaxTrials = c.maxTrials;
        f.visible = [&](int cam, test::Capture kind) {
            // Hiding applies to pairwise frames only, so the cameras themselves still calibrate
            // and Run returns 1 even when no pair is computed.
            return !(kind == test::Capture::kPairPosition && cam == c.hiddenCamera);
        };
        std::vector<int> pairs;
        ASSERT_TRUE(f.rig.StartCalibration(f.InUse(), {}));
        EXPECT_EQ(f.Run(400,
                        [&] {
                            // The callback notes a pair number only when it changes, so a pair
                            // that lasts many frames is listed once.
                            const RigState& s = f.rig.State();
                            if (s.pairwiseStage.load() && (pairs.empty() || pairs.back() != s.pairIndex.load()))
                                pairs.push_back(s.pairIndex.load());
                            if (c.nextAfterBadFrames > 0 &&
                                f.sounds.Count(CalibrationSound::kBadFrame) >= c.nextAfterBadFrames)
                                f.rig.State().pairwiseNextPairRequested.store(true);
                        }),
                  1);
        EXPECT_EQ(f.sounds.Count(CalibrationSound::kBadFrame), c.expectedBadFrames);
        EXPECT_EQ(pairs, c.expectedPairs);
        std::vector<int> computed;
        for (int k = 0; k < kRigPairs; ++k)
            if (f.rig.Model().pairs[static_cast<std::size_t>(k)].computed) computed.push_back(k);
        EXPECT_EQ(computed, c.computed);
        // One computed pair is enough to set the flag, and a run that computes none must leave it
        // off.
        EXPECT_EQ(f.rig.Model().pairwiseCalibrated, !c.computed.empty());
    }
}

TEST(CameraRigTest, DetectionRejectsInaccurateViewsAndSurvivesOpenCvErrors)
{
    // A view of touching corners (no window) and a picture too small for
    // the search both come back as not found, never as a thrown error.
    const cv::Mat tiny(3, 3, CV_8UC1, cv::Scalar(0));
    const GridDetection none = DetectGrid(tiny, 7, 4);
    EXPECT_FALSE(none.found);
    EXPECT_FALSE(none.good);
    // This picture is large enough, so here the pixel type, float with three channels, is what
    // must end in a plain negative result.
    const cv::Mat wrongType(480, 640, CV_32FC3, cv::Scalar(0));
    EXPECT_FALSE(DetectGrid(wrongType, 7, 4).good);
}

}  // namespace
}  // namespace brennot::threed
