#pragma once
// The window of the renamed-experiment question: three choices and the
// check box that stops the question for later folders. What it shows and
// what each click means is RenameExperimentChoice's; the window only draws
// it. Controls carry their dialog ids as object names ("c1169", ...).

#include <QDialog>
#include <functional>

#include "experiments/RenamedFolders.h"

class QCheckBox;
class QRadioButton;

namespace brennot {

class RenameExperimentDialog : public QDialog {
    Q_OBJECT
public:
    /// `choice` is filled by the caller and outlives the dialog; `title` is
    /// the program's title.
    RenameExperimentDialog(RenameExperimentChoice& choice, const QString& title, QWidget* parent = nullptr);

    QRadioButton* Option(int control) const;
    QCheckBox* DoNotOfferBox() const { return doNotOffer_; }

private:
    void Sync();

    RenameExperimentChoice& choice_;
    QRadioButton* files_ = nullptr;
    QRadioButton* folder_ = nullptr;
    QRadioButton* leave_ = nullptr;
    QCheckBox* doNotOffer_ = nullptr;
};

/// The renamed-folder check of the experiment list's scan, asking with the
/// dialog and showing a failed repair's message in a message box. `offer`
/// is the main window's option; it must outlive the list's scans.
std::function<void(const std::filesystem::path& root)> MakeRenamedFolderCheck(QWidget* parent, QString title,
                                                                              std::function<int()> sourceCount,
                                                                              bool* offer);

}  // namespace brennot
