#include "experviews/ExperDialogs.h"

#include "experiments/HZN_Experiment.h"
#include "platform/CLocale.h"

namespace brennot::experviews {

CommentDialogTexts CommentTexts(bool forSession)
{
    if (forSession) return {"Session Comment", "Session Comment (optional)", zorvui::Rgb(238, 255, 238)};
    return {"Experiment Comment", "Experiment Comment (optional)", zorvui::Rgb(255, 255, 240)};
}

ExperOptionsForm::ExperOptionsForm(const HZN_Experiment* current, bool alwaysAsk, int defaultSessionMode)
    : alwaysAskComment(alwaysAsk)
{
    if (current)
        versionText_ = platform::formatC("Experiment Database Version: %d.%d.%d", current->version.major,
                                         current->version.minor, current->version.patch);
    else
        versionText_ = "Experiment Database Version: N/A, since experiment is not selected";
    if (defaultSessionMode >= 0 && defaultSessionMode <= 2) ChooseMode(defaultSessionMode);
}

void ExperOptionsForm::ChooseMode(int mode)
{
    for (int m = 0; m < 3; ++m) modeChecked[static_cast<std::size_t>(m)] = m == mode;
}

std::optional<int> ExperOptionsForm::ModeAtOk() const
{
    int checked = -1, count = 0;
    for (int m = 0; m < 3; ++m)
        if (modeChecked[static_cast<std::size_t>(m)]) checked = m, ++count;
    if (count != 1) return std::nullopt;
    return checked;
}

}  // namespace brennot::experviews
