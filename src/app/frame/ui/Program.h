#pragma once
// The program as it runs: the program-wide objects, the trigger box's
// start-up check and the main window, started and shown. main() builds it
// through AssembleProgram and runs Qt's loop; the program-level tests build
// it through the same function on the offscreen platform, so a test of the
// program sees what a user gets.
//
// Threading: built, used and destroyed on the main (user-interface) thread,
// with a QApplication alive around it.

#include <functional>
#include <memory>

#include "app/frame/AppContext.h"
#include "platform/SleepInhibitor.h"

namespace brennot::frame {

class MainWindow;
class TriggerBoxCheckUi;

/// What the caller decides about the windows of the program it assembles.
struct ProgramSetup {
    AppOptions options;
    /// The questions and the loading dialog of the trigger box's firmware
    /// check; null: the program's own message boxes and modal dialog.
    TriggerBoxCheckUi* boxCheckUi = nullptr;
    /// Message boxes are shown (tests turn them off before the window
    /// starts, so that nothing waits for a click).
    bool messageBoxesShown = true;
    /// Devices plugged in before the program looks for them: the lab's
    /// simulated cameras on the simulated bus (tests plug in the ones they
    /// record with). Empty for the program, whose options choose them.
    std::function<void(AppContext&)> plugDevices;
    /// What keeps the screen lit and the machine awake while the program
    /// runs; null: the desktop's (over D-Bus).
    std::unique_ptr<platform::SleepInhibitor> sleepInhibitor;
};

class Program {
public:
    Program(std::unique_ptr<AppContext> app, std::unique_ptr<MainWindow> window);
    /// The window goes first (it stops its timers and panes), then the
    /// program-wide objects in reverse order of their building.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    AppContext& App() { return *app_; }
    MainWindow& Window() { return *window_; }

private:
    std::unique_ptr<AppContext> app_;
    std::unique_ptr<MainWindow> window_;
};

/// Builds the program-wide objects, checks the trigger box (a refused or
/// failed firmware loading ends the program: null, after its message) and
/// makes, starts and shows the main window; its first activation follows
/// on the event loop, as when a user starts the program.
std::unique_ptr<Program> AssembleProgram(ProgramSetup setup);

}  // namespace brennot::frame
