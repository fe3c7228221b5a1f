#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameReconstruction.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

struct Ports : FramePorts {
    std::vector<std::string> messages;
    int chooses = 0;
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    std::string ChooseFile(bool, const std::string&, const std::string&) override
    {
        ++chooses;
        return {};
    }
};

TEST(FrameReconstruction, OfflineStartTellsTheFirstMissingThingAndWritesNothing)
{
    test::TempDir dir("brennot-3d");
    AppOptions options;
    options.configFolder = dir.path();
    AppContext app(options);
    Ports ports;
    FrameCore core(app, ports);
    FrameReconstruction& rec = core.Reconstruction3D();
    // No file is open: the first check refuses, calibrated or not, and no
    // file is asked for.
    for (bool calibrated : {false, true}) {
        rec.SetCalibrated(calibrated);
        EXPECT_EQ(rec.StartOffline(ports),
                  "Not all active video sources have files opened. Cannot start reconstruction.");
    }
    EXPECT_FALSE(rec.CanReconstructOffline());
    EXPECT_EQ(ports.messages.size(), 2u);
    EXPECT_EQ(ports.chooses, 0);
    EXPECT_FALSE(rec.Metr().HasData());
}

}  // namespace
}  // namespace brennot::frame
