#pragma once
// The experiment store's dialogs wired into the program: the renamed-folder
// question runs in every scan of the experiment list (while the option to
// offer renaming is on), and the new-experiment dialog creates the
// experiment's folder and adds it to the list.
//
// Threading: user-interface thread.

#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "app/frame/AppContext.h"

class QWidget;

namespace brennot {
struct ChosenOverlay;
class NewExperimentDialog;
}  // namespace brennot

namespace brennot::frame {

class ExperimentDialogs {
public:
    /// Installs the renamed-folder check on the experiment list; `parent`
    /// owns the dialogs' windows.
    ExperimentDialogs(AppContext& app, QWidget* parent);
    ~ExperimentDialogs();
    ExperimentDialogs(const ExperimentDialogs&) = delete;
    ExperimentDialogs& operator=(const ExperimentDialogs&) = delete;

    /// The main window's option to offer renaming experiments renamed
    /// outside the program (for the program's run).
    bool offerRenaming = true;
    /// The default number of sources of a new experiment in file mode.
    int defaultFileSources = 1;
    /// Whether another experiment's overlay settings fit the set-up, as the
    /// overlay picker asks before it takes one (nothing is applied).
    std::function<bool(const std::filesystem::path& settings)> overlayFits;

    /// The settings file a new experiment is based on (empty: cancelled).
    std::function<std::string()> chooseSettingsFile;
    /// Runs the new-experiment dialog; true when it ended with OK (tests
    /// answer it; unset: modally).
    std::function<bool(NewExperimentDialog&)> runDialog;

    /// Shows the new-experiment dialog; on OK makes the folder and adds the
    /// experiment to the list. Null when cancelled or the folder could not be
    /// made (the message in `error`).
    HZN_Experiment* NewExperiment(std::string* error = nullptr);

private:
    AppContext& app_;
    QWidget* parent_;
};

}  // namespace brennot::frame
