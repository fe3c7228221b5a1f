/*
 * Ties the experiment list to the dialogs that need a parent window. While it lives, the object
 * keeps a renamed-folder check installed on the list. On request it fills a form, lets a dialog
 * edit it and has the experiment created from the result.
 */
#include "app/frame/ui/ExperimentDialogs.h"

#include <QMessageBox>

#include "app/frame/SettingsConversionHooks.h"
#include "app/frame/StartupChecks.h"
#include "experiments/NewExperimentForm.h"
#include "experiments/ui/NewExperimentDialog.h"
#include "experiments/ui/OverlayChooserDialog.h"
#include "experiments/ui/RenameExperimentDialog.h"

namespace brennot::frame {

ExperimentDialogs::ExperimentDialogs(AppContext& app, QWidget* parent) : app_(app), parent_(parent)
{
    app_.experiments.SetRenamedFolderCheck(MakeRenamedFolderCheck(
        parent_, QString::fromLatin1(kProgramTitle), [this] { return app_.experiments.SourceCount(); },
        &offerRenaming));
}

// The check was built from this object and the address of offerRenaming, so it is taken off the
// list before they go.
ExperimentDialogs::~ExperimentDialogs() { app_.experiments.SetRenamedFolderCheck({}); }

HZN_Experiment* ExperimentDialogs::NewExperiment(std::string* error)
{
    HZN_ExperimentList& list = app_.experiments;
    NewExperimentForm form(list.Root(), &list, list.SourceCount(),
                           app_.channels.VideoConfiguration() == kVideoConfigFiles, defaultFileSources);
    form.SetBrowsingList(&app_.browsingExperiments);
    NewExperimentDialog dialog(form, parent_);
    dialog.SetOverlayChooser(
        [this] { return ChooseOverlay(app_.browsingExperiments, app_.experiments.Root(), overlayFits, parent_); });
    dialog.SetSettingsFileChooser([this]() -> std::optional<std::filesystem::path> {
        const std::string file = chooseSettingsFile ? chooseSettingsFile() : std::string();
        if (file.empty()) return std::nullopt;
        return std::filesystem::path(file);
    });
    if (!(runDialog ? runDialog(dialog) : dialog.exec() == QDialog::Accepted)) return nullptr;
    // Kept as soon as the dialog ends with OK, even if the creation then fails, so the next form
    // starts with this choice.
    defaultFileSources = form.defaultSources;
    const NewExperimentResult made = CreateNewExperiment(list, form,
                                                         [this] { return BuildFactorySettings(app_.settingsContext); });
    const QString title = QString::fromLatin1(kProgramTitle);
    if (!made.notice.empty()) QMessageBox::information(parent_, title, QString::fromStdString(made.notice));
    if (!made.error.empty()) {
        // An error can come together with an experiment, and only then is it shown here. Without
        // one the text just goes to the caller; Host::NewExperiment shows it in that case.
        if (made.experiment) QMessageBox::warning(parent_, title, QString::fromStdString(made.error));
        if (error) *error = made.error;
    }
    return made.experiment;
}

}  // namespace brennot::frame
