#pragma once
// The program as main() assembles it, for the program-level tests: the same
// assembly function on the offscreen platform, in a configuration folder of
// its own, with message boxes turned off and the trigger box's firmware
// questions answered by a script. What a test does to it, it does to what a
// user runs.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSize>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include "app/frame/TriggerBoxCheck.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/Program.h"
#include "engine/log/ZorvLog.h"
#include "platform/SleepInhibitor.h"
#include "support/QtWait.h"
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

/// Stands in for the desktop's screen-saver and sleep inhibition (no test
/// talks to a real bus): answers as scripted and records the calls in a
/// record that outlives the program.
class ScriptedSleepInhibitor : public platform::SleepInhibitor {
public:
    struct Record {
        platform::Inhibition answer;
        std::vector<std::string> calls;  // "inhibit <application>", "release"
    };
    explicit ScriptedSleepInhibitor(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    platform::Inhibition Inhibit(const std::string& application, const std::string&) override
    {
        record_->calls.push_back("inhibit " + application);
        return record_->answer;
    }
    void Release() override { record_->calls.push_back("release"); }

private:
    std::shared_ptr<Record> record_;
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
    /// in before the program looks for cameras. `sleepAnswer`: what the
    /// scripted screen-saver and sleep inhibition grants.
    explicit AssembledProgram(frame::AppOptions options, std::function<void(frame::AppContext&)> plugDevices = {},
                              QSize size = {1400, 900},
                              platform::Inhibition sleepAnswer = platform::Inhibition{true, true, {}, {}})
    {
        sleep_->answer = std::move(sleepAnswer);
        frame::ProgramSetup setup;
        setup.options = std::move(options);
        setup.plugDevices = std::move(plugDevices);
        setup.boxCheckUi = &boxUi_;
        setup.messageBoxesShown = false;
        setup.sleepInhibitor = std::make_unique<ScriptedSleepInhibitor>(sleep_);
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
    /// The inhibition's calls, kept after the program is gone.
    std::shared_ptr<const ScriptedSleepInhibitor::Record> SleepCalls() const { return sleep_; }

    /// The user's click on command `id` (a menu item or toolbar button),
    /// once the window shows it (the window takes the commands' states at
    /// most every 50 ms); fails the test when it stays hidden or disabled.
    void Press(int id)
    {
        QAction* a = nullptr;
        const bool shown = WaitUntil([&] {
            Window().UpdateCommands();
            a = Window().FindCommand(id);
            return a && a->isVisible() && a->isEnabled();
        });
        ASSERT_NE(a, nullptr) << id;
        ASSERT_TRUE(shown) << id << "\n" << Log();
        a->trigger();
    }
    /// The log's lines with `code` since the program started.
    int Logged(const std::string& code) const
    {
        int n = 0;
        for (int i = firstLog_ + 1; i <= log_->Newest(); ++i) n += log_->GetRecordCode(i) == code;
        return n;
    }
    /// The log since the program started, a line a record ("code text").
    std::string Log() const
    {
        std::string all;
        for (int i = firstLog_ + 1; i <= log_->Newest(); ++i)
            all += log_->GetRecordCode(i) + " " + log_->GetRecordMessage(i) + "\n";
        return all;
    }

private:
    zorvui::ZorvLog* const log_ = zorvui::ZorvLog::Instance();
    const int firstLog_ = log_->Newest();
    ScriptedBoxCheckUi boxUi_;
    std::shared_ptr<ScriptedSleepInhibitor::Record> sleep_ = std::make_shared<ScriptedSleepInhibitor::Record>();
    std::unique_ptr<frame::Program> program_;
};

}  // namespace brennot::test
