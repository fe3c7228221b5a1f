#pragma once
// The overlay chooser of the new-experiment dialog's "Browse ...": the
// experiments of the database root (loaded into the browsing list) and the
// overlays of the one selected. What is selected is OverlayChoice's, left
// current in the browsing list.

#include <QDialog>
#include <optional>

#include "experiments/NewExperimentForm.h"

class QListWidget;

namespace brennot {

class OverlayChooserDialog : public QDialog {
    Q_OBJECT
public:
    /// `choice` is loaded by the caller and outlives the dialog.
    explicit OverlayChooserDialog(OverlayChoice& choice, QWidget* parent = nullptr);

    QListWidget* Experiments() const { return experiments_; }
    QListWidget* Overlays() const { return overlays_; }

private:
    void ExperimentChanged(int row);
    void FillOverlays();

    OverlayChoice& choice_;
    QListWidget* experiments_ = nullptr;
    QListWidget* overlays_ = nullptr;
};

/// Loads the experiments of `root` into `browsing` and shows the chooser;
/// nothing when it is cancelled, else what it left current (the experiment
/// name empty when no experiment or no overlay was chosen).
std::optional<ChosenOverlay> ChooseOverlay(HZN_ExperimentList& browsing, const std::filesystem::path& root,
                                           QWidget* parent);

}  // namespace brennot
