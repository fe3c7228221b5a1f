#include "app/frame/ui/Program.h"

#include <cstdlib>

#include "BrennotVersion.h"
#include "app/frame/StartupChecks.h"
#include "app/frame/TriggerBoxCheck.h"
#include "app/frame/ui/FirmwareDialog.h"
#include "app/frame/ui/FrameRigHost.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/ScreenMap.h"
#include "platform/ui/DBusSleepInhibitor.h"
#include "recording/trigbox/SimulatedFpgaBoard.h"

namespace brennot::frame {

Program::Program(std::unique_ptr<AppContext> app, std::unique_ptr<MainWindow> window)
    : app_(std::move(app)), window_(std::move(window))
{
}

Program::~Program()
{
    window_.reset();
    app_.reset();
}

std::unique_ptr<Program> AssembleProgram(ProgramSetup setup)
{
    auto app = std::make_unique<AppContext>(std::move(setup.options));
    if (setup.plugDevices) setup.plugDevices(*app);
    // The calibration's good and bad frames are heard (a test may have
    // given sounds of its own).
    if (!app->calibrationSounds) app->calibrationSounds = std::make_shared<CalibrationSoundPlayer>();
    app->sleepInhibitor = setup.sleepInhibitor ? std::move(setup.sleepInhibitor)
                                               : std::make_unique<platform::DBusSleepInhibitor>();
    // The trigger box's firmware, before any window.
    QtTriggerBoxCheckUi programUi(kProgramTitle);
    TriggerBoxCheckUi& ui = setup.boxCheckUi ? *setup.boxCheckUi : programUi;
    if (!CheckTriggerBox(app->triggerBox, app->options.photometryMode, recording::TriggerBoxFirmwareImage(), ui,
                         {kProgramTitle, version::kSupportAddress}))
        return nullptr;
    auto window = std::make_unique<MainWindow>(*app);
    window->SetMessageBoxesShown(setup.messageBoxesShown);
    window->Start();
    window->ShowFrame();
    // A tool driving the program from outside asks where things are.
    if (const char* map = std::getenv("BRENNOT_SCREEN_MAP"); map && *map) InstallScreenMap(*window, map);
    return std::make_unique<Program>(std::move(app), std::move(window));
}

}  // namespace brennot::frame
