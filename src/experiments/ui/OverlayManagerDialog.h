#pragma once
// The overlay manager: the current experiment's overlays (rename, comment,
// set current, delete) above, the overlays of the experiments of a chosen
// folder below (add the selected one). The work is OverlayManager's; the
// browsing rows are OverlayBrowser's.

#include <QDialog>

#include <functional>

#include <memory>

#include "experiments/OverlayBrowser.h"
#include "experiments/OverlayListFile.h"
#include "experviews/OverlayGrids.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace brennot {

class OverlayManagerDialog : public QDialog,
                             public experviews::OverlaysGridHost,
                             public experviews::ExperOverlaysGridHost {
    Q_OBJECT
public:
    /// `browser` has been filled from the recording folder by the caller.
    OverlayManagerDialog(OverlayManager& manager, OverlayBrowser& browser, const std::string& experiment,
                         QWidget* parent = nullptr);
    ~OverlayManagerDialog() override;

    /// The folder browser of "Change Folder ..." (tests answer it); empty: cancelled.
    std::function<QString()> chooseFolder;
    /// Refusals of a rename or an add (a warning box unless replaced).
    std::function<void(const QString&)> showMessage;

    QTableView* Existing() const { return existing_; }
    QTableView* Browsing() const { return browsing_; }
    experviews::UGOverlaysGrid& ExistingGrid() { return existingGrid_; }
    experviews::UGExperOverlaysGrid& BrowsingGrid() { return browsingGrid_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* CurrentButton() const { return current_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* FolderButton() const { return folder_; }
    QLabel* FolderLabel() const { return folderValue_; }

    /// A row of the existing overlays (by the overlay its row shows) or of
    /// the browsed ones.
    void SelectExisting(int row);
    void SelectBrowsing(int row);

    // The grids' reports.
    void OnOverlaySelected(int overlay) override;
    bool RenameOverlay(int overlay, const std::string& name) override;
    bool SetOverlayComment(int overlay, const std::string& comment) override;
    void OnExperimentOverlayClicked(int row) override { SelectBrowsing(row); }
    void AddSelected();
    void DeleteSelected();
    void SetSelectedCurrent();
    void ChangeFolder();

private:
    void FillExisting();
    void FillBrowsing();
    void UpdateButtons();
    void Busy(const QString& text);
    void Idle();
    void Refuse(const std::string& message);

    OverlayManager& manager_;
    OverlayBrowser& browser_;
    experviews::UGOverlaysGrid existingGrid_{*this};
    experviews::UGExperOverlaysGrid browsingGrid_{*this};
    QTableView* existing_ = nullptr;
    QTableView* browsing_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* current_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* folder_ = nullptr;
    QLabel* folderValue_ = nullptr;
    QLabel* progress_ = nullptr;
    int browsingRow_ = -1;
    bool filling_ = false;
};

}  // namespace brennot
