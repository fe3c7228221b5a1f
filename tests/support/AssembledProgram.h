#pragma once
// The program as main() assembles it, for the program-level tests: the same
// assembly function on the offscreen platform, in a configuration folder of
// its own, with message boxes turned off and the trigger box's firmware
// questions answered by a script. What a test does to it, it does to what a
// user runs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSize>

#include <functional>
#include <memory>
#include <string>

#include "app/frame/TriggerBoxCheck.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/Program.h"
#include "support/TempDir.h"

namespace brennot::test {

/// Answers the firmware check: loads nothing, says nothing (a box with
/// current firmware asks nothing anyway).
class ScriptedBoxCheckUi : public frame::TriggerBoxCheckUi {
public:
    bool AskYesNo(const std::string&) override { return true; }
    void ShowMessage(Icon, const std::string& text) override { messages += text + "\n"; }
    bool RunLoading(const std::function<bool()>& load) override { return load(); }
    std::string messages;
};

/// The options a lab user's start gives, in `folder`: the simulated camera
/// and trigger box (no hardware here), the configuration and data folders
/// inside it.
inline frame::AppOptions UserOptions(const std::filesystem::path& folder)
{
    frame::AppOptions o;
    o.configFolder = folder;
    o.simulatedCamera = true;
    o.simulatedTriggerBox = true;
    return o;
}

class AssembledProgram {
public:
    /// `plugDevices`: the simulated cameras the test records with, plugged
    /// in before the program looks for cameras.
    explicit AssembledProgram(frame::AppOptions options, std::function<void(frame::AppContext&)> plugDevices = {},
                              QSize size = {1400, 900})
    {
        frame::ProgramSetup setup;
        setup.options = std::move(options);
        setup.plugDevices = std::move(plugDevices);
        setup.boxCheckUi = &boxUi_;
        setup.messageBoxesShown = false;
        program_ = frame::AssembleProgram(std::move(setup));
        if (!program_) return;
        if (size.isValid()) Window().resize(size);
        // The first activation, which the first show queues on the loop.
        Window().Activate();
    }
    ~AssembledProgram()
    {
        if (program_) Window().close();
    }
    AssembledProgram(const AssembledProgram&) = delete;
    AssembledProgram& operator=(const AssembledProgram&) = delete;

    bool Assembled() const { return program_ != nullptr; }
    frame::AppContext& App() { return program_->App(); }
    frame::MainWindow& Window() { return program_->Window(); }
    const std::string& BoxMessages() const { return boxUi_.messages; }

private:
    ScriptedBoxCheckUi boxUi_;
    std::unique_ptr<frame::Program> program_;
};

}  // namespace brennot::test
