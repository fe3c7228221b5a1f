#include <gtest/gtest.h>

#include "threed/View3DModel.h"

namespace brennot::threed {
namespace {

TEST(View3DModel, ZoomFromAxisLengthAndTheBoundedWheel)
{
    const std::pair<float, float> cases[] = {{0.03f, 30.0f}, {2.5f, 0.6f}};
    for (auto [length, zoom] : cases) EXPECT_NEAR(ZoomFromAxisLength(length), zoom, 1e-4f * zoom) << length;
    // A power law between them.
    EXPECT_GT(ZoomFromAxisLength(0.1f), ZoomFromAxisLength(1.0f));
    // Many steps back never reach 0 nor mirror the scene; a step up and a
    // step down come back.
    float z = 0.6f;
    for (int i = 0; i < 1000; ++i) z = WheelZoom(z, -120);
    EXPECT_GT(z, 0.0f);
    const float back = WheelZoom(WheelZoom(2.0f, 120), -120);
    EXPECT_NEAR(back, 2.0f, 1e-5f);
    EXPECT_GT(WheelZoom(2.0f, 120), 2.0f);
}

CMetr3D& WithFrames(CMetr3D& metr, const std::string& path, const std::string& text)
{
    {
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    std::string error;
    EXPECT_TRUE(metr.LoadDv3File(path, &error)) << error;
    return metr;
}

TEST(View3DModel, FilesOfHundredMillimetresGiveSmallAxesAndTheLoadedFramesAreBrowsed)
{
    CMetr3D metr;
    WithFrames(metr, std::string(BRENNOT_TEST_OUTPUT_DIR) + "/small.dv3",
               "1,0.0,100.0,-20.0,5.0,1\n2,0.1,0,0,0,0\n3,0.2,10,10,10,1\n");
    HZN_VisualizStruct3D drawing;
    View3DModel view(drawing);
    // Before stored frames, files give no axis length.
    EXPECT_FALSE(view.AxisLength());
    ASSERT_TRUE(view.UpdateAxisLength(View3DModel::Mode::kFiles, &metr));
    EXPECT_NEAR(*view.AxisLength(), 0.15f, 1e-6f);
    EXPECT_FLOAT_EQ(view.PointRadius(), 0.002f);
    EXPECT_FLOAT_EQ(view.ConnectionWidth(), 0.5f);
    EXPECT_NEAR(view.Zoom(), ZoomFromAxisLength(0.15f), 1e-6f);
    const auto labels = AxisLabels(*view.AxisLength());
    EXPECT_EQ(labels[1].text, "0.15");
    EXPECT_EQ(labels[2].text, "-0.15");
    EXPECT_EQ(labels[0].text, "0");
    // Ticks every 0.02 m strictly inside the axis: 7 each side, 3 axes.
    const auto segments = AxisSegments(*view.AxisLength());
    EXPECT_EQ(segments.size(), 3u + 3u * 14u + 9u + 8u);
    // Cameras: a metre.
    view.UpdateAxisLength(View3DModel::Mode::kCameras, &metr);
    EXPECT_FLOAT_EQ(*view.AxisLength(), 1.0f);

    // No file source is open, yet every frame of the loaded file is shown.
    EXPECT_TRUE(view.ShowFrame(&metr, 2));
    EXPECT_EQ(view.CurrentFrame(), 2);
    EXPECT_FALSE(view.ShowFrame(&metr, 3));
    EXPECT_EQ(view.CurrentFrame(), 2);
    view.SetTrajectoryListsShown(true);
    const auto spheres = view.Spheres(metr);
    ASSERT_EQ(spheres.size(), 1u);
    EXPECT_FLOAT_EQ(spheres[0].at.x, 0.01f);
    EXPECT_FLOAT_EQ(spheres[0].colour.r, 1.0f);  // point 0 is red
    metr.Reset();
    EXPECT_FALSE(view.ShowFrame(&metr, 0));
}

TEST(View3DModel, TrajectoriesAreOpenRunsOfValidFrames)
{
    CMetr3D metr;
    WithFrames(metr, std::string(BRENNOT_TEST_OUTPUT_DIR) + "/runs.dv3",
               "1,0,1,1,1,1,5,5,5,0\n2,0,2,2,2,1,5,5,5,0\n3,0,0,0,0,0,5,5,5,0\n4,0,4,4,4,1,5,5,5,0\n"
               "5,0,5,5,5,1,5,5,5,0\n");
    const auto t = BuildTrajectories(metr);
    ASSERT_EQ(t.size(), 2u);
    ASSERT_EQ(t[0].runs.size(), 2u);
    // Each run holds its own frames only: no segment back to its start.
    EXPECT_EQ(t[0].runs[0].size(), 2u);
    EXPECT_EQ(t[0].runs[1].size(), 2u);
    EXPECT_FLOAT_EQ(t[0].runs[1][0].x, 0.004f);
    EXPECT_TRUE(t[1].runs.empty());
    EXPECT_FLOAT_EQ(t[1].colour.g, 1.0f);  // point 1's marker colour: green
}

TEST(View3DModel, ConnectionsNeedBothMarkersSetInThreeDAndValid)
{
    CMetr3D metr;
    WithFrames(metr, std::string(BRENNOT_TEST_OUTPUT_DIR) + "/links.dv3", "1,0,1,1,1,1,2,2,2,1,3,3,3,0\n");
    HZN_VisualizStruct3D drawing;
    View3DModel view(drawing);
    view.SetTrajectoryListsShown(true);
    CMrkConnect& c = metr.Connections();
    for (int i = 0; i < 4; ++i) c.AddConnection();
    c.SetFirstMarker(0, 0);
    c.SetSecondMarker(0, 1);  // drawn
    c.SetFirstMarker(1, 1);
    c.SetSecondMarker(1, 2);  // point 2 invalid
    c.SetFirstMarker(2, 0);   // second marker unset
    c.SetFirstMarker(3, 0);
    c.SetSecondMarker(3, 5);                      // point 5 not in 3D
    EXPECT_TRUE(view.Connections(metr).empty());  // the connect flag is off
    drawing.connectMarkers = true;
    const auto links = view.Connections(metr);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_FLOAT_EQ(links[0].to.x, 0.002f);
    EXPECT_FLOAT_EQ(links[0].colour.g, 1.0f);  // a new connection is green
}

}  // namespace
}  // namespace brennot::threed
