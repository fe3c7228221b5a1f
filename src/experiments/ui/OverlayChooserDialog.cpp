/*
 * Lets the user take one overlay row from an OverlayBrowser. Fill is the one path from browser to
 * grid, run at construction and after a folder change; UseSelected goes the other way, handing the
 * grid's current row number to the browser, so grid and browser have to number their rows alike.
 * Only a pick that the browser grants reaches accept, and ChooseOverlay returns nothing for any
 * other way out.
 */
#include "experiments/ui/OverlayChooserDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "experiments/HZN_ExperimentList.h"
#include "experiments/ui/OverlayBrowserTable.h"
#include "zorvui/ui/GridView.h"

namespace brennot {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

OverlayChooserDialog::OverlayChooserDialog(OverlayBrowser& browser, Compatible compatible, QWidget* parent)
    : QDialog(parent), browser_(browser), compatible_(std::move(compatible))
{
    setWindowTitle(tr("Select Overlay"));
    setSizeGripEnabled(true);
    resize(520, 420);
    table_ = new zorvui::GridView(grid_, this);
    table_->setObjectName(QStringLiteral("overlays"));
    folderText_ = new QLabel(this);
    folderText_->setObjectName(QStringLiteral("folder"));
    folder_ = new QPushButton(tr("Change Folder ..."), this);
    use_ = new QPushButton(tr("Use Selected Overlay"), this);
    use_->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(folderText_, 0, 0);
    layout->addWidget(folder_, 0, 1);
    layout->addWidget(table_, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(use_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(0, 1);

    connect(use_, &QPushButton::clicked, this, &OverlayChooserDialog::UseSelected);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(folder_, &QPushButton::clicked, this, &OverlayChooserDialog::ChangeFolder);
    Fill();
}

// The view is a child of the dialog and would otherwise be deleted by the QWidget destructor,
// which runs after grid_ is already gone. Deleting it here also takes it off the child list, so it
// is not deleted twice.
OverlayChooserDialog::~OverlayChooserDialog()
{
    delete table_;  // before the grid it shows
}

void OverlayChooserDialog::Fill()
{
    folderText_->setText(Text(browser_.FolderText()));
    grid_.FillAllOverlays(browser_.Rows());
    marked_.reset();
    // The browsing list's choice (the last pick) is marked and selected, and
    // stands as the pick while its settings file is there.
    const int row = browser_.ChosenRow();
    // No earlier choice: the rows stay unmarked and marked_ stays empty, so UseSelected has
    // nothing to unmark.
    if (row < 0) return;
    marked_ = browser_.Rows()[static_cast<std::size_t>(row)];
    grid_.MarkOverlayRow(marked_->experiment, marked_->overlay);
    grid_.GoTo(0, grid_.RowOf(marked_->experiment, marked_->overlay));
    picked_ = browser_.CurrentChoice();
}

void OverlayChooserDialog::UseSelected()
{
    const int row = grid_.Model().GetCurrentRow();
    if (row < 0) return;
    std::optional<ChosenOverlay> chosen = browser_.Pick(row, compatible_);
    if (!chosen) return;  // a heading, an older experiment or a refused file: the dialog stays
    // The chosen overlay is marked (the earlier choice no longer).
    if (marked_) grid_.UnmarkOverlayRow(marked_->experiment, marked_->overlay);
    // The old mark is taken off before this one is set, so picking the same overlay again leaves
    // it marked. The copy keeps the names that Fill and UseSelected mark by.
    marked_ = browser_.Rows()[static_cast<std::size_t>(row)];
    grid_.MarkOverlayRow(marked_->experiment, marked_->overlay);
    picked_ = std::move(chosen);
    accept();
}

void OverlayChooserDialog::ChangeFolder()
{
    const QString folder = AskExperimentFolder(this, chooseFolder, browser_);
    if (folder.isEmpty()) return;
    browser_.Browse(folder.toStdString());
    Fill();
}

std::optional<ChosenOverlay> ChooseOverlay(HZN_ExperimentList& browsing, const std::filesystem::path& root,
                                           OverlayChooserDialog::Compatible compatible, QWidget* parent)
{
    OverlayBrowser browser(browsing);
    browser.BrowseKeepingChoice(root);
    OverlayChooserDialog dialog(browser, std::move(compatible), parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Copies the pick out before the local dialog, which owns it, is destroyed.
    return dialog.Picked();
}

}  // namespace brennot
