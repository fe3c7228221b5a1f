// Which camera bus the program looks on, by its arguments. Nothing here
// lists devices: the GenICam bus is only built, never asked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/AppContext.h"
#include "app/frame/CommandLine.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

// Each row gives the arguments after the program name and the three switches they must set.
// GenICam is on without any argument, and "--simulated-camera" leaves it on, so both flags can be
// true at once.
TEST(CameraBusOptions, ArgumentsChooseTheBusAndItsInterfaces)
{
    struct Case {
        std::vector<std::string> args;
        bool simulated, genicam, gigE;
    };
    const Case cases[] = {
        {{}, false, true, false},
        {{"--gige-cameras"}, false, true, true},
        {{"--no-genicam-cameras"}, false, false, false},
        {{"--simulated-camera"}, true, true, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"brennot"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        // argv holds pointers into the strings of words, so words must be complete before this
        // loop and stay unchanged until Parse returns.
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        const CommandLine line = CommandLine::Parse(static_cast<int>(argv.size()), argv.data());
        const AppOptions& o = line.options;
        // words[0] is the program name, so a row without arguments has size 1 and needs the
        // fallback text.
        SCOPED_TRACE(words.size() > 1 ? words[1] : "no arguments");
        EXPECT_EQ(line.action, CommandLine::Action::kRun) << line.error;
        EXPECT_EQ(o.simulatedCamera, c.simulated);
        EXPECT_EQ(o.genicamCameras, c.genicam);
        EXPECT_EQ(o.gigEVisionCameras, c.gigE);
    }
    // Options made in code (tests) look for no real camera.
    EXPECT_FALSE(AppOptions{}.genicamCameras);
}

TEST(CameraBusOptions, TheSimulatedCamerasWinOverTheGenICamBus)
{
    test::TempDir dir{"brennot-camera-bus"};
    auto options = [&](bool simulated, bool genicam) {
        AppOptions o;
        o.configFolder = dir.path();
        o.simulatedCamera = simulated;
        o.genicamCameras = genicam;
        return o;
    };
    {
        // The inner scope ends this context before the next one is built on the same folder.
        AppContext app(options(false, true));
        ASSERT_NE(app.genicamCameras, nullptr);
        EXPECT_EQ(&app.CameraBus(), app.genicamCameras.get());
    }
    // With simulated cameras on, the GenICam flag must make no difference: the bus is not even
    // built.
    for (bool genicam : {false, true}) {
        AppContext app(options(true, genicam));
        EXPECT_EQ(app.genicamCameras, nullptr);
        EXPECT_EQ(&app.CameraBus(), &app.simulatedCameras);
    }
    // With neither flag set, CameraBus() still returns a bus, the simulated one.
    AppContext none(options(false, false));
    EXPECT_EQ(&none.CameraBus(), &none.simulatedCameras);
}

}  // namespace
}  // namespace brennot::frame
