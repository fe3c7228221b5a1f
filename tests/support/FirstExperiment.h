#pragma once
// The experiment a new user makes first, for the program-level tests: an
// experiment folder under `root`, the experiment picked with its master
// overlay, whose settings file holds the program's settings (read-only, as
// a new experiment's master has them). The tracker's settings and the
// tracking modes are locked until an experiment is picked.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/frame/AppContext.h"
#include "app/frame/ui/MainWindow.h"
#include "experiments/ExperimentFiles.h"
#include "platform/FileOps.h"
#include "settings/BinarySettingsWriter.h"

namespace brennot::test {

inline void MakeFirstExperiment(frame::AppContext& app, frame::MainWindow& window, const std::filesystem::path& root,
                                const std::string& name = "Maze")
{
    auto e = std::make_unique<HZN_Experiment>();
    e->name = name;
    e->number = 0;
    ASSERT_TRUE(CreateExperimentFolder(root, *e, nullptr));
    app.experiments.SetRoot(root);
    app.experiments.AddExperiment(std::move(e));
    int index = 0;
    while (index < app.experiments.ExperimentCount() && app.experiments.Experiment(index)->name != name) ++index;
    ASSERT_TRUE(app.experiments.SelectExperiment(index));
    app.experiments.SetCurrentOverlay(0);
    const std::filesystem::path file = window.Core().SettingsFiles().ExperimentSettingsFile();
    ASSERT_TRUE(settings::WriteBinarySettingsFile(file, window.Core().Settings(), app.settingsIndex));
    ASSERT_TRUE(platform::markReadOnly(file));
    ASSERT_TRUE(window.Core().Experiments().SelectExperiment(index));
    window.UpdateCommands();
}

}  // namespace brennot::test
