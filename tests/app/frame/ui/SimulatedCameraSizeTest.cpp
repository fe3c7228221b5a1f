// The simulated camera's picture size, chosen at start-up: the frame, the
// source's engine and the camera's image all take it, and its frames reach
// the engine through the camera layer and the hand-off.

#include <gtest/gtest.h>

#include <string>

#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "support/AssembledProgram.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

TEST(SimulatedCameraSize, TheChosenPictureIsTheFrameOfTheLiveSource)
{
    struct Case {
        int width, height;  // a Firefly MV's whole sensor, a GenICam camera's pictures
    };
    for (const Case c : {Case{752, 480}, Case{1280, 1024}, Case{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        test::TempDir dir{"brennot-simulated-size"};
        AppOptions options = test::UserOptions(dir.path());
        options.simulatedWidth = c.width;
        options.simulatedHeight = c.height;
        test::AssembledProgram program{options};
        ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
        AppContext& app = program.App();
        EXPECT_EQ(program.Window().Core().Views().FrameWidth(), c.width);
        EXPECT_EQ(program.Window().Core().Views().FrameHeight(), c.height);
        ASSERT_TRUE(test::WaitUntil([&] { return app.handOff.FramesHandedOver(0) >= 5; }, 60000))
            << "the camera brings no frame\n"
            << program.Log();
        EXPECT_EQ(app.simulatedCameras.Camera(0).Width(), c.width);
        EXPECT_EQ(app.simulatedCameras.Camera(0).Height(), c.height);
        ChannelEngine* engine = app.channels.Slot(0)->Engine();
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->GetFrameWidth(), c.width);
        EXPECT_EQ(engine->GetFrameHeight(), c.height);
    }
}

}  // namespace
}  // namespace brennot::frame
