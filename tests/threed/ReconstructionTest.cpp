// The reconstruction over synthetic cameras: K = [[800,0,320],[0,800,240],
// [0,0,1]], no distortion unless a case adds it, looking at the grid from
// about a metre away; known points are projected with OpenCV and solved back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <opencv2/calib3d.hpp>
#include <sstream>

#include "threed/Reconstruction.h"

namespace brennot::threed {
namespace {

const cv::Matx33d kK(800, 0, 320, 0, 800, 240, 0, 0, 1);

// A pose row is the rotation vector followed by the translation, the layout that PoseMatrix takes
// back.
cv::Vec6d Row(const cv::Vec3d& rvec, const cv::Vec3d& tvec)
{
    return {rvec[0], rvec[1], rvec[2], tvec[0], tvec[1], tvec[2]};
}

// The pose row of a 4x4 grid-to-camera transform.
cv::Vec6d Row(const cv::Matx44d& m)
{
    // Only the upper left 3x3 block is rotation. Rodrigues turns it into the three-number vector,
    // and the last column supplies the translation.
    cv::Matx33d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r(i, j) = m(i, j);
    cv::Vec3d rvec;
    cv::Rodrigues(r, rvec);
    return Row(rvec, cv::Vec3d(m(0, 3), m(1, 3), m(2, 3)));
}

cv::Point2d Project(const cv::Matx44d& gridToCamera, const cv::Vec3d& p, const std::vector<double>& d = {})
{
    // projectPoints wants a rotation vector and a translation, so the matrix is first turned into
    // a pose row. With d left empty, no distortion is applied.
    const cv::Vec6d row = Row(gridToCamera);
    std::vector<cv::Point3d> in{{p[0], p[1], p[2]}};
    std::vector<cv::Point2d> out;
    cv::projectPoints(in, cv::Vec3d(row[0], row[1], row[2]), cv::Vec3d(row[3], row[4], row[5]), kK, d, out);
    return out.front();
}

// Three views of the grid from about a metre.
const cv::Matx44d kView[3] = {PoseMatrix(Row({0, 0, 0}, {0, 0, 1000})), PoseMatrix(Row({0, 0.5, 0}, {-50, 0, 1100})),
                              PoseMatrix(Row({0.4, -0.3, 0.1}, {30, -40, 950}))};

// Keeps the calibration beside the reconstruction so that a test can change it and run the setup
// again. There are three entries in kView, so a rig can have at most three cameras.
struct Rig {
    RigCalibration calibration;
    CMetr3D metr;

    explicit Rig(int cameras, std::vector<double> distortion = {})
    {
        // Cameras that are not listed stay false. The same array tells the setup who takes part
        // and then which cameras are enabled.
        std::array<bool, kMaxCameras> part{};
        for (int c = 0; c < cameras; ++c) {
            auto& cam = calibration.cameras[static_cast<std::size_t>(c)];
            cam.cameraMatrix = kK;
            cam.distortion = distortion;
            cam.poses = {Row(kView[c])};
            part[static_cast<std::size_t>(c)] = true;
        }
        calibration.gridRows = 9;
        calibration.squareSize = 20.0;
        metr.SetupSingleReference(calibration, part);
        metr.SetEnabledCameras(part);
    }
    void See(int camera, int point, cv::Point2d px)
    {
        // Every call starts from a fresh list, so a camera set this way reports just the one
        // point. Pixels are narrowed to float, which is one reason results are compared with a
        // tolerance.
        std::vector<PointInput> in(kMaxPoints3D);
        in[static_cast<std::size_t>(point)] = {static_cast<float>(px.x), static_cast<float>(px.y), true};
        metr.SetCameraPoints(camera, in);
    }
};

void ExpectPoint(const Point3D& p, float a, float b, float c, float tol = 1e-3f)
{
    EXPECT_TRUE(p.valid);
    EXPECT_NEAR(p.a, a, tol);
    EXPECT_NEAR(p.b, b, tol);
    EXPECT_NEAR(p.c, c, tol);
}

TEST(PairTable, OrderAndIndex)
{
    const auto& t = PairTable();
    // Camera 0 forms pairs 0 to 6 with cameras 1 to 7, so (1,2) comes at 7 and the last pair,
    // (6,7), at 27.
    EXPECT_EQ(t[0].a, 0);
    EXPECT_EQ(t[0].b, 1);
    EXPECT_EQ(t[7].a, 1);
    EXPECT_EQ(t[7].b, 2);
    EXPECT_EQ(t[27].a, 6);
    EXPECT_EQ(t[27].b, 7);
    for (int k = 0; k < kCameraPairs; ++k)
        EXPECT_EQ(PairIndex(t[static_cast<std::size_t>(k)].a, t[static_cast<std::size_t>(k)].b), k);
}

TEST(Reconstruction, PointsComeBackInAxisOrderWithTheVerticalSwap)
{
    // Three different coordinates make any swap of axes visible.
    const cv::Vec3d p(10, 20, 30);
    for (bool vertical : {false, true}) {
        Rig rig(3);
        rig.calibration.gridVertical = vertical;
        std::array<bool, kMaxCameras> part{true, true, true};
        // The constructor has already run the setup, so it is repeated to hand over the changed
        // orientation.
        rig.metr.SetupSingleReference(rig.calibration, part);
        for (int c = 0; c < 3; ++c) rig.See(c, 0, Project(kView[c], p));
        rig.metr.ReconstructFrame(3);
        SCOPED_TRACE(vertical);
        // a is the grid's second axis; b and c the first and third, swapped
        // for a vertical grid.
        if (vertical)
            ExpectPoint(rig.metr.Results()[0], 20, 30, 10);
        else
            ExpectPoint(rig.metr.Results()[0], 20, 10, 30);
        // The points nobody saw.
        EXPECT_EQ(rig.metr.Results()[1].a, kNotSeen);
        EXPECT_FALSE(rig.metr.Results()[1].valid);
    }
}

TEST(Reconstruction, OneCameraIsNotSeenAndRaysAFewMillimetresApartFailTheTolerance)
{
    const cv::Vec3d p(-40, 15, 5);
    Rig rig(2);
    // A single camera gives one ray and therefore no crossing point. The result is marked as not
    // seen, which differs from the code used when pairs exist but fail.
    rig.See(0, 0, Project(kView[0], p));
    rig.metr.ReconstructFrame(3);
    EXPECT_EQ(rig.metr.Results()[0].a, kNotSeen);
    EXPECT_EQ(rig.metr.Results()[0].c, kNotSeen);

    // Camera 1 sees a point 6 mm off camera 0's ray, across both rays.
    rig.See(1, 0, Project(kView[1], p));
    // Both cameras are solved on the same point first, so that the two rays read next belong to
    // it.
    rig.metr.ReconstructFrame(3);
    const Ray r0 = rig.metr.CameraRay(0), r1 = rig.metr.CameraRay(1);
    // The cross product is perpendicular to both rays. Moving camera 1's point along it separates
    // the rays by the full shift, whereas a shift along a ray would change nothing.
    cv::Vec3d across = cv::Vec3d(r0.direction[0], r0.direction[1], r0.direction[2])
                           .cross(cv::Vec3d(r1.direction[0], r1.direction[1], r1.direction[2]));
    // Scaling to unit length makes the factor 6.0 below a distance of 6 mm.
    across /= cv::norm(across);
    rig.See(1, 0, Project(kView[1], p + 6.0 * across));
    rig.metr.ReconstructFrame(3);
    EXPECT_FALSE(rig.metr.Results()[0].valid);
    // Both cameras saw the point, so the failure carries its own code instead of the not-seen one.
    EXPECT_EQ(rig.metr.Results()[0].b, kNoPairPassed);
    // With the tolerance raised to 7, the same 6 mm gap is accepted, which shows that the distance
    // alone caused the rejection.
    rig.metr.tolerance = 7.0;
    rig.metr.ReconstructFrame(3);
    EXPECT_TRUE(rig.metr.Results()[0].valid);
}

TEST(Reconstruction, SideBCameraIsFlippedOntoTheGrid)
{
    // Camera 1 calibrated against side B: its stored pose is of the flipped
    // grid (x -> W - x, z -> -z), which the reconstruction undoes.
    Rig rig(2);
    rig.calibration.cameras[1].sideB = true;
    // The flip uses the rig's own 9 rows and 20 mm squares. It is its own inverse, since W - (W -
    // x) = x, so applying it once more restores the common grid.
    rig.calibration.cameras[1].poses = {Row(kView[1] * SideBFlip(9, 20.0))};
    rig.metr.SetupSingleReference(rig.calibration, {true, true});
    const cv::Vec3d p(60, -25, 12);
    // Both pixels are projected with the true views, not the stored pose, so the point agrees only
    // if the flip has been undone.
    rig.See(0, 0, Project(kView[0], p));
    rig.See(1, 0, Project(kView[1], p));
    rig.metr.ReconstructFrame(3);
    ExpectPoint(rig.metr.Results()[0], -25, 60, 12);
}

TEST(Reconstruction, MiddleChainCameraCarriesTheSecondReferenceToTheFirst)
{
    // Reference 0 is the global frame; reference 1 lies 300 mm along x,
    // turned. Camera 0 saw reference 0, camera 2 only reference 1, camera 1
    // both: cameras 0 and 2 alone meet in the global frame.
    const cv::Matx44d ref1 = PoseMatrix(Row({0, 0, 0.3}, {300, 20, 0}));  // ref 1 -> global
    // These transforms go from the global frame to each camera and serve as the truth for
    // projecting the point.
    const cv::Matx44d world[3] = {PoseMatrix(Row({0, 0.2, 0}, {-100, 0, 1000})),
                                  PoseMatrix(Row({0, -0.1, 0}, {-150, 0, 1000})),
                                  PoseMatrix(Row({0, -0.4, 0}, {-300, 0, 1000}))};
    RigCalibration cal;
    for (int c = 0; c < 3; ++c) cal.cameras[static_cast<std::size_t>(c)].cameraMatrix = kK;
    cal.cameras[0].poses = {Row(world[0])};
    // Camera 1's rows are its views of reference 0 and reference 1, in chain order. Multiplying by
    // ref1 first takes reference 1 coordinates into the global frame.
    cal.cameras[1].poses = {Row(world[1]), Row(world[1] * ref1)};
    // Camera 2's stored pose P is world[2] * ref1. With camera 1's rows A and B, P * inverse(B) *
    // A reduces to world[2], because ref1 and world[1] cancel out. This is how the middle camera
    // links the two references.
    cal.cameras[2].poses = {Row(world[2] * ref1)};
    // Position i holds the camera at that place in the chain, and the count of ordered cameras
    // leaves out the -1 entries.
    cal.cameraAtOrder = {0, 1, 2, -1, -1, -1, -1, -1};
    cal.multiReference = true;
    EXPECT_EQ(CMetr3D::OrderedCameraCount(cal), 3);
    CMetr3D metr;
    metr.SetupMultiReference(cal);
    metr.SetEnabledCameras({true, true, true});
    const cv::Vec3d p(120, 35, -20);
    std::vector<PointInput> in(kMaxPoints3D);
    // Camera 1 is enabled but gets no points, so the result rests on cameras 0 and 2 and fails if
    // the references are joined wrongly.
    for (int c : {0, 2}) {
        const cv::Point2d px = Project(world[c], p);
        in[0] = {static_cast<float>(px.x), static_cast<float>(px.y), true};
        metr.SetCameraPoints(c, in);
    }
    metr.ReconstructFrame(3);
    ExpectPoint(metr.Results()[0], 35, 120, -20);
}

TEST(Reconstruction, PairwiseTestUndistortsBothPixelsAsItsMatrixWas)
{
    // Strong barrel distortion; the pair's matrix is built from the true
    // geometry on undistorted pixels and scaled so that its residual is
    // about a pixel distance.
    const std::vector<double> d{-0.35, 0.12, 0, 0};
    Rig rig(2, d);
    // This takes coordinates of camera 0 to camera 1: back to the grid with the inverse of view 0,
    // then forward with view 1.
    const cv::Matx44d rel = kView[1] * kView[0].inv();
    const cv::Matx33d r(rel(0, 0), rel(0, 1), rel(0, 2), rel(1, 0), rel(1, 1), rel(1, 2), rel(2, 0), rel(2, 1),
                        rel(2, 2));
    const cv::Vec3d t(rel(0, 3), rel(1, 3), rel(2, 3));
    // Multiplying by this matrix is the same as taking the cross product with t.
    const cv::Matx33d tx(0, -t[2], t[1], t[2], 0, -t[0], -t[1], t[0], 0);
    // The usual form K^-T [t]x R K^-1 makes the product of pixel b, F and pixel a zero for a
    // matching undistorted pair, with a from camera 0 and b from camera 1.
    cv::Matx33d f = kK.inv().t() * tx * r * kK.inv();
    const cv::Vec3d p(150, -120, 40);
    const cv::Point2d a = Project(kView[0], p, d), b = Project(kView[1], p, d);
    const cv::Point2d ua = UndistortPixel(rig.calibration.cameras[0], a.x, a.y);
    const cv::Vec3d line = f * cv::Vec3d(ua.x, ua.y, 1);
    // F is fixed only up to a factor. Giving this line a normal of length 1 turns the residual
    // into pixels, the unit in which the tolerance of 0.05 is then meant.
    f *= 1.0 / std::hypot(line[0], line[1]);
    // Pair 0 is cameras 0 and 1. Flag and matrix are set before the setup is called again, which
    // hands them over.
    rig.calibration.pairCalibrated[0] = true;
    rig.calibration.fundamental[0] = f;
    rig.metr.SetupSingleReference(rig.calibration, {true, true});
    rig.metr.pairwise = true;
    rig.metr.pairwiseTolerance = 0.05;
    // The raw pixels are off their epipolar line by several tolerances.
    ASSERT_GT(std::fabs(cv::Vec3d(b.x, b.y, 1).dot(f * cv::Vec3d(a.x, a.y, 1))), 0.2);
    // The cameras are given the raw, distorted pixels, so the pair test passes only if it
    // undistorts both of them.
    rig.See(0, 0, a);
    rig.See(1, 0, b);
    rig.metr.ReconstructFrame(3);
    ExpectPoint(rig.metr.Results()[0], -120, 150, 40, 5e-3f);
}

TEST(Reconstruction, OutlierPairRule)
{
    CMetr3D metr;
    metr.tolerance = 5.0;
    struct Case {
        const char* name;
        std::vector<std::pair<int, cv::Vec3d>> pairs;
        int dropped;
    };
    // In the second case pair 5 lies about 60 from the rest, far beyond the tolerance of 5. In the
    // last, the points are at most about 4.24 apart. The expected value is a pair number, not a
    // place in the list, and -1 means that nothing is dropped.
    const Case cases[] = {
        {"two accepted pairs drop none", {{0, {0, 0, 0}}, {1, {100, 0, 0}}}, -1},
        {"a pair far from the others", {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {2, {0, 1, 0}}, {5, {60, 0, 0}}}, 5},
        {"pair 0 is never a candidate", {{0, {60, 0, 0}}, {1, {0, 0, 0}}, {2, {1, 0, 0}}, {3, {0, 1, 0}}}, -1},
        {"no pair stands out by the tolerance", {{0, {0, 0, 0}}, {1, {3, 0, 0}}, {2, {0, 3, 0}}, {3, {0, 0, 3}}}, -1},
    };
    for (const Case& c : cases) {
        std::array<bool, kCameraPairs> accepted{};
        std::array<cv::Vec4d, kCameraPairs> mid{};
        for (const auto& [k, m] : c.pairs) {
            accepted[static_cast<std::size_t>(k)] = true;
            // Midpoints are homogeneous, with a fourth component of 1.
            mid[static_cast<std::size_t>(k)] = {m[0], m[1], m[2], 1};
        }
        EXPECT_EQ(metr.FindOutlierPair(accepted, mid), c.dropped) << c.name;
    }
}

std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Reconstruction, OfflineSkipsFramesWhoseNumbersDifferAndWritesTheRest)
{
    Rig rig(3);
    const cv::Vec3d p(10, 20, 30);
    std::vector<OfflineCamera> cams(3);
    for (int c = 0; c < 3; ++c) {
        cams[static_cast<std::size_t>(c)].camera = c;
        // Point 0 has to be switched on for each camera that takes part.
        rig.metr.SetCameraPointEnabled(c, 0, true);
        // Frames are matched by place in the list. The numbers there are 0, 0, 0, then 1, 1, 2,
        // then 2, 2, 3, so only the first place agrees and a single frame survives.
        for (int f = 0; f < 3; ++f) {
            const cv::Point2d px = Project(kView[c], p + cv::Vec3d(f, 0, 0));
            // Camera 2 dropped its frame 1: its frame numbers run 0, 2, 3.
            const int number = c == 2 && f >= 1 ? f + 1 : f;
            cams[static_cast<std::size_t>(c)].frames.push_back(
                {number, 0.5 * f, {{static_cast<float>(px.x), static_cast<float>(px.y)}}});
        }
    }
    const auto path = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / "offline.dv3";
    std::string error;
    ASSERT_TRUE(rig.metr.ReconstructOffline(cams, 3, 3, path.string(), &error)) << error;
    ASSERT_EQ(rig.metr.Frames().size(), 1u);
    EXPECT_TRUE(rig.metr.HasData());
    ExpectPoint(rig.metr.Frames()[0].points[0], 20, 10, 30);
    float a = 0, b = 0, c = 0;
    const std::string text = ReadAll(path);
    // Three conversions are expected, because the leading 1 and time are literal text in the
    // pattern. The frame column reads 1 although the camera frame is number 0.
    ASSERT_EQ(std::sscanf(text.c_str(), "1,0.000000,%f,%f,%f,1\n", &a, &b, &c), 3) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_NEAR(b, 10.0f, 1e-3f);
    // With one frame kept, the upper bound of the second axis is that point's b. A frame wrongly
    // kept would raise it to 11 or 12.
    EXPECT_NEAR(rig.metr.Bounds().max[1], 10.0f, 1e-3f);
    // A file that cannot be written is reported.
    EXPECT_FALSE(rig.metr.ReconstructOffline(cams, 3, 3, "/nonexistent-folder/x.dv3", &error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos);
}

TEST(Reconstruction, LiveLineGoesToTheDataFile)
{
    Rig rig(2);
    const auto path = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / "live.DV3";
    rig.metr.SetDataFileName(path.string());
    ASSERT_TRUE(rig.metr.OpenDataFile());
    for (int c = 0; c < 2; ++c) {
        // Both points are enabled so that each gets its own group of columns in the line, whether
        // or not it can be solved.
        rig.metr.SetCameraPointEnabled(c, 0, true);
        rig.metr.SetCameraPointEnabled(c, 1, true);
    }
    rig.See(0, 0, Project(kView[0], {10, 20, 30}));
    rig.See(1, 0, Project(kView[1], {10, 20, 30}));
    // Point 1 only camera 0 sees.
    std::vector<PointInput> in(kMaxPoints3D);
    const cv::Point2d a = Project(kView[0], {10, 20, 30}), b = Project(kView[0], {0, 0, 0});
    // Both points go into one list per camera, replacing the single-point input given above.
    in[0] = {static_cast<float>(a.x), static_cast<float>(a.y), true};
    in[1] = {static_cast<float>(b.x), static_cast<float>(b.y), true};
    rig.metr.SetCameraPoints(0, in);
    const cv::Point2d c = Project(kView[1], {10, 20, 30});
    in[0] = {static_cast<float>(c.x), static_cast<float>(c.y), true};
    // The entry is flagged as present but sits at pixel (0, 0). Point 1 must still come out
    // unsolved, which the expected line shows as three -10000 values and a 0.
    in[1] = {0, 0, true};
    rig.metr.SetCameraPoints(1, in);
    // The stamp supplies the first two columns, frame 120 and time 4.0, and has to be taken before
    // the frame is reconstructed.
    rig.metr.TakeFrameStamp(120, 4.0);
    rig.metr.ReconstructFrame(3);  // writing is off: no line
    rig.metr.SetWriting(true);
    rig.metr.ReconstructFrame(3);
    // Closing the file before reading makes sure the buffered line has reached the disk.
    rig.metr.CloseDataFile();
    // a = 20, b = 10, c = 30 within the solve's rounding: compare fields.
    std::string line = ReadAll(path);
    ASSERT_EQ(line.substr(0, 10), "120,4.0000");
    float a3, b3, c3;
    int v0, v1;
    // Five conversions are three coordinates and two valid flags. The -10000 fields are literal
    // text, so a different value there would stop the scan before the last flag and give 4.
    ASSERT_EQ(std::sscanf(line.c_str(), "120,4.000000,%f,%f,%f,%d,-10000.000000,-10000.000000,-10000.000000,%d", &a3,
                          &b3, &c3, &v0, &v1),
              5);
    EXPECT_NEAR(a3, 20, 1e-3);
    EXPECT_EQ(v0, 1);
    EXPECT_EQ(v1, 0);
}

}  // namespace
}  // namespace brennot::threed
