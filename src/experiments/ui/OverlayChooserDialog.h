#pragma once
// The overlay picker of the new-experiment dialog's "Browse ...": the
// overlays of the experiments of a folder (the recording folder at first,
// "Change Folder ..." for another), of which one overlay row is taken once
// the settings loader found its settings file compatible. What was picked
// is left current in the browsing list.

#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>

#include "experiments/OverlayBrowser.h"
#include "experviews/OverlayGrids.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace brennot {

class OverlayChooserDialog : public QDialog {
    Q_OBJECT
public:
    using Compatible = std::function<bool(const std::filesystem::path& settings)>;
    /// `browser` is filled by the caller and outlives the dialog; `compatible`
    /// checks a settings file without applying it (none: every file fits).
    OverlayChooserDialog(OverlayBrowser& browser, Compatible compatible, QWidget* parent = nullptr);
    ~OverlayChooserDialog() override;

    QTableView* Overlays() const { return table_; }
    experviews::UGOverlaysForSettingsGrid& Grid() { return grid_; }
    QPushButton* UseButton() const { return use_; }
    QPushButton* FolderButton() const { return folder_; }
    QLabel* FolderLabel() const { return folderText_; }
    /// The folder browser of "Change Folder ..." (tests answer it); empty: cancelled.
    std::function<QString()> chooseFolder;
    /// The settings path, analysis parameters and folder of the pick.
    const std::optional<ChosenOverlay>& Picked() const { return picked_; }

    /// "Use Selected Overlay": closes with OK when the selected row is an
    /// overlay whose settings fit; otherwise the dialog stays open.
    void UseSelected();
    void ChangeFolder();

private:
    void Fill();

    OverlayBrowser& browser_;
    Compatible compatible_;
    experviews::UGOverlaysForSettingsGrid grid_;
    QTableView* table_ = nullptr;
    QPushButton* use_ = nullptr;
    QPushButton* folder_ = nullptr;
    QLabel* folderText_ = nullptr;
    std::optional<ChosenOverlay> picked_;
    std::optional<OverlayBrowserRow> marked_;
};

/// Loads the experiments of `root` into `browsing` and shows the picker;
/// nothing when it is cancelled, else the pick.
std::optional<ChosenOverlay> ChooseOverlay(HZN_ExperimentList& browsing, const std::filesystem::path& root,
                                           OverlayChooserDialog::Compatible compatible, QWidget* parent);

}  // namespace brennot
