/*
 * Gets a folder from the injected function or Qt's folder dialog; callers take an empty answer as
 * cancelled and leave the browser as it was.
 */
#include "experiments/ui/OverlayBrowserTable.h"

#include <QFileDialog>

#include "experiments/OverlayBrowser.h"

namespace brennot {

QString AskExperimentFolder(QWidget* parent, const std::function<QString()>& chooseFolder,
                            const OverlayBrowser& browser)
{
    if (chooseFolder) return chooseFolder();
    return QFileDialog::getExistingDirectory(parent, QFileDialog::tr("Select folder with experiments:"),
                                             QString::fromStdString(browser.Folder().string()));
}

}  // namespace brennot
