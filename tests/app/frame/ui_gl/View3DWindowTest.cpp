// The 3D View in the program as it is assembled, on a real (virtual) X
// display: OpenGL draws there only.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <fstream>

#include "app/frame/FrameCore.h"
#include "app/frame/FrameMessages.h"
#include "app/frame/FrameReconstruction.h"
#include "app/frame/PaneIds.h"
#include "support/AssembledProgram.h"
#include "support/TempDir.h"
#include "threed/ui/GLView.h"

namespace brennot::frame {
namespace {

TEST(View3DWindow, TheViewOpensDrawsALoadedFileAndRedrawsOnTheLiveMessage)
{
    test::TempDir dir("view3d");
    test::AssembledProgram program(test::UserOptions(dir.path()));
    ASSERT_TRUE(program.Assembled());
    program.Window().show();
    program.Press(kPane3DView);
    threed::GLView* view = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] {
        view = program.Window().View3D();
        return view && view->isVisible() && view->width() > 50 && view->height() > 50;
    })) << (program.Window().FindPane(kPane3DView) ? "pane" : "no pane")
        << " view " << (view ? "yes" : "no") << " " << (view ? view->width() : -1) << "x"
        << (view ? view->height() : -1) << " " << (view && view->isVisible());
    EXPECT_EQ(program.Logged("C201"), 1);
    // Room for a picture worth keeping.
    zorvui::ZorvPane* pane = program.Window().FindPane(kPane3DView);
    pane->setFloating(true);
    pane->resize(500, 420);
    ASSERT_TRUE(test::WaitUntil([&] { return view->height() > 300; }));

    // Two frames; points 0 (red) and 1 (green) well off the axes of the
    // camera configuration's metre-long axes.
    const auto file = dir.path() / "walk.dv3";
    std::ofstream(file) << "1,0.000000,400.0,300.0,350.0,1,-350.0,-250.0,300.0,1\r\n"
                           "2,0.033000,420.0,310.0,350.0,1,-340.0,-260.0,320.0,1\r\n";
    std::string error;
    FrameReconstruction& rec = program.Window().Core().Reconstruction3D();
    ASSERT_TRUE(rec.LoadDv3File(file.string(), program.Window(), &error)) << error;
    ASSERT_TRUE(rec.Metr().HasData());
    EXPECT_TRUE(view->Model().TrajectoryListsShown());
    view->SetPointRadius(0.05f);
    view->ShowFrame(1);
    const QImage frame = view->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    frame.save(QString::fromStdString(std::string(BRENNOT_TEST_OUTPUT_DIR) + "/view3d.png"));
    ASSERT_EQ(view->DrawnSpheres().size(), 2u);
    for (const auto& s : view->DrawnSpheres()) {
        const QRgb px = frame.pixel(static_cast<int>(s.x), static_cast<int>(s.y));
        SCOPED_TRACE(s.point);
        if (s.point == 0) {
            EXPECT_GT(qRed(px), 200);
            EXPECT_LT(qGreen(px), 60);
        } else {
            EXPECT_GT(qGreen(px), 200);
            EXPECT_LT(qRed(px), 60);
        }
        EXPECT_LT(qBlue(px), 60);
    }
    // A damaged file is refused with its line, and the frames stay.
    const auto damaged = dir.path() / "damaged.dv3";
    std::ofstream(damaged) << "1,0.0,1,2,3,1\n2,0.1,1,2\n";
    EXPECT_FALSE(rec.LoadDv3File(damaged.string(), program.Window(), &error));
    EXPECT_EQ(error.rfind("Line 2 ", 0), 0u) << error;
    EXPECT_EQ(rec.Metr().Frames().size(), 2u);

    // The live solve's message rebuilds the open view.
    const int before = view->Rebuilds();
    program.App().messages.Post(kMsgRedraw3D, 0, 0);
    EXPECT_TRUE(test::WaitUntil([&] { return view->Rebuilds() > before; }));
    EXPECT_TRUE(view->Model().LivePointsShown());
}

}  // namespace
}  // namespace brennot::frame
