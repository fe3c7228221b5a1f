#include "app/frame/ui/ExperimentDialogs.h"

#include "app/frame/StartupChecks.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/ui/NewExperimentDialog.h"
#include "experiments/ui/RenameExperimentDialog.h"

namespace brennot::frame {

ExperimentDialogs::ExperimentDialogs(AppContext& app, QWidget* parent) : app_(app), parent_(parent)
{
    app_.experiments.SetRenamedFolderCheck(MakeRenamedFolderCheck(
        parent_, QString::fromLatin1(kProgramTitle), [this] { return app_.experiments.SourceCount(); },
        &offerRenaming));
}

ExperimentDialogs::~ExperimentDialogs() { app_.experiments.SetRenamedFolderCheck({}); }

HZN_Experiment* ExperimentDialogs::NewExperiment(std::string* error)
{
    HZN_ExperimentList& list = app_.experiments;
    NewExperimentForm form(list.Root(), &list, list.SourceCount(),
                           app_.channels.VideoConfiguration() == kVideoConfigFiles, defaultFileSources);
    NewExperimentDialog dialog(form, parent_);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    defaultFileSources = form.defaultSources;
    std::unique_ptr<HZN_Experiment> e = form.MakeExperiment(list.NextExperimentNumber());
    if (!CreateExperimentFolder(list.Root(), *e, error)) return nullptr;
    return list.AddExperiment(std::move(e));
}

}  // namespace brennot::frame
