/*
 * Connects two grids to an OverlayManager, which holds the selection and carries out changes, and
 * an OverlayBrowser, which supplies the rows that can be added. Buttons and grid reports call the
 * manager; a refusal goes to Refuse, and a change is followed by refilling the lists it touches.
 * The long actions run between Busy and Idle on the calling thread. Grid rows and overlay numbers
 * are different things, so RowOfOverlay and OverlayOfRow translate between them.
 */
#include "experiments/ui/OverlayManagerDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>

#include "experiments/HZN_Descriptors.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/ui/OverlayBrowserTable.h"
#include "zorvui/ui/GridView.h"

namespace brennot {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

OverlayManagerDialog::OverlayManagerDialog(OverlayManager& manager, OverlayBrowser& browser,
                                           const std::string& experiment, QWidget* parent)
    : QDialog(parent), manager_(manager), browser_(browser)
{
    setWindowTitle(tr("Overlays for Experiment \"%1\"").arg(Text(experiment)));
    setSizeGripEnabled(true);
    resize(640, 560);
    existing_ = new zorvui::GridView(existingGrid_, this);
    existing_->setObjectName(QStringLiteral("existingOverlays"));
    browsing_ = new zorvui::GridView(browsingGrid_, this);
    browsing_->setObjectName(QStringLiteral("browsingOverlays"));

    delete_ = new QPushButton(tr("Delete Overlay"), this);
    current_ = new QPushButton(tr("Set Overlay as Current"), this);
    add_ = new QPushButton(tr("Add Selected Overlay"), this);
    folder_ = new QPushButton(tr("Change Folder ..."), this);
    const QString name = Text(experiment);
    add_->setToolTip(tr("Add new overlay to the experiment \"%1\" based on the selected overlay below").arg(name));
    delete_->setToolTip(tr("Delete overlay from the experiment \"%1\"").arg(name));
    current_->setToolTip(tr("Make selected overlay as current for the experiment \"%1\"").arg(name));
    folderValue_ = new QLabel(Text(browser_.Folder().string()), this);
    folderValue_->setObjectName(QStringLiteral("folder"));
    progress_ = new QLabel(this);
    QFont bold = progress_->font();
    bold.setBold(true);
    progress_->setFont(bold);
    progress_->setStyleSheet(QStringLiteral("color: red"));
    progress_->hide();

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Existing Overlays for Current Experiment"), this), 0, 0, 1, 2);
    layout->addWidget(existing_, 1, 0, 3, 1);
    layout->addWidget(current_, 1, 1);
    layout->addWidget(delete_, 2, 1);
    layout->addWidget(new QLabel(tr("Select Overlay to Add to Current Experiment"), this), 4, 0, 1, 2);
    layout->addWidget(browsing_, 5, 0, 3, 1);
    layout->addWidget(add_, 5, 1);
    layout->addWidget(folder_, 6, 1);
    auto* folderRow = new QGridLayout;
    folderRow->addWidget(new QLabel(tr("Current Folder:"), this), 0, 0);
    folderRow->addWidget(folderValue_, 0, 1);
    folderRow->setColumnStretch(1, 1);
    layout->addLayout(folderRow, 8, 0, 1, 2);
    layout->addWidget(progress_, 9, 0, 1, 2, Qt::AlignHCenter);
    layout->setRowStretch(3, 1);
    layout->setRowStretch(7, 1);

    connect(current_, &QPushButton::clicked, this, &OverlayManagerDialog::SetSelectedCurrent);
    connect(delete_, &QPushButton::clicked, this, &OverlayManagerDialog::DeleteSelected);
    connect(add_, &QPushButton::clicked, this, &OverlayManagerDialog::AddSelected);
    connect(folder_, &QPushButton::clicked, this, &OverlayManagerDialog::ChangeFolder);

    FillExisting();
    FillBrowsing();
    add_->setEnabled(false);
    SelectExisting(existingGrid_.RowOfOverlay(manager_.Selected()));
}

// Both views are children of the dialog, and the QWidget destructor would delete them only after
// the grid members are gone.
OverlayManagerDialog::~OverlayManagerDialog()
{
    // The grids' windows go before the grids they show.
    delete existing_;
    delete browsing_;
}

void OverlayManagerDialog::FillExisting()
{
    // Filling may make the grid report selections; OnOverlaySelected ignores them while this is
    // set, so the manager's selection is not overwritten halfway.
    filling_ = true;
    const int keep = manager_.Selected();
    const std::vector<OverlayRow> rows = manager_.Rows();
    // Stays -1 when no row is flagged as current.
    int current = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].current) current = static_cast<int>(i);
    existingGrid_.FillOverlays(manager_.CurrentExperiment(), manager_.Root(), current);
    filling_ = false;
    // A selection past the end is dropped: if 2 is still selected when two overlays are left, 2 <
    // 2 fails and -1 is set. This comes after filling_ is cleared, so selections reported from
    // here on count again.
    manager_.SelectRow(keep < manager_.RowCount() ? keep : -1);
    if (manager_.Selected() >= 0) existingGrid_.SelectOverlayRow(existingGrid_.RowOfOverlay(manager_.Selected()));
    UpdateButtons();
}

void OverlayManagerDialog::FillBrowsing()
{
    browser_.Refresh();
    browsingGrid_.FillAllOverlays(browser_.Rows());
    // The old number was an index into the rows before the refresh and could now name another
    // overlay. Add stays disabled until a row is chosen again.
    browsingRow_ = -1;
    add_->setEnabled(false);
}

void OverlayManagerDialog::OnOverlaySelected(int overlay)
{
    if (filling_) return;
    manager_.SelectRow(overlay);
    UpdateButtons();
}

// The result tells the grid whether the new name was taken. A successful rename reloads the lower
// list too, which also drops the row chosen there.
bool OverlayManagerDialog::RenameOverlay(int overlay, const std::string& name)
{
    std::string message;
    if (!manager_.Rename(overlay, name, &message)) {
        Refuse(message);
        return false;
    }
    FillBrowsing();
    return true;
}

// Works as RenameOverlay does: a refusal changes neither list, a success reloads the browsed rows.
bool OverlayManagerDialog::SetOverlayComment(int overlay, const std::string& comment)
{
    std::string message;
    if (!manager_.SetComment(overlay, comment, &message)) {
        Refuse(message);
        return false;
    }
    FillBrowsing();
    return true;
}

void OverlayManagerDialog::UpdateButtons()
{
    delete_->setEnabled(manager_.CanDelete());
    current_->setEnabled(manager_.CanSetCurrent());
}

// Takes a grid row and gives the manager the overlay number behind it; the buttons are updated
// last because they depend on the manager's selection.
void OverlayManagerDialog::SelectExisting(int row)
{
    existingGrid_.GoTo(0, row);
    manager_.SelectRow(existingGrid_.OverlayOfRow(row));
    UpdateButtons();
}

void OverlayManagerDialog::SelectBrowsing(int row)
{
    // A row the browser refuses clears the earlier choice as well, so Add cannot act on a row that
    // is no longer the selected one.
    browsingRow_ = browser_.ChooseRow(row) ? row : -1;
    add_->setEnabled(browsingRow_ >= 0);
}

void OverlayManagerDialog::Busy(const QString& text)
{
    for (QPushButton* b : {delete_, current_, add_}) b->hide();
    progress_->setText(text);
    progress_->show();
    // Paints at once: the work that follows blocks the event loop, and a merely scheduled update
    // would show only after it had ended. Each Busy needs an Idle on every path, or the buttons
    // stay hidden.
    repaint();
}

void OverlayManagerDialog::Idle()
{
    for (QPushButton* b : {delete_, current_, add_}) b->show();
    progress_->hide();
}

void OverlayManagerDialog::Refuse(const std::string& message)
{
    // An empty message means there is nothing to tell, so no empty box opens.
    if (message.empty()) return;
    if (showMessage)
        showMessage(Text(message));
    else
        QMessageBox::warning(this, windowTitle(), Text(message));
}

void OverlayManagerDialog::AddSelected()
{
    if (browsingRow_ < 0) return;
    // A copy, so the call below does not depend on the browser's rows staying as they are.
    const OverlayBrowserRow r = browser_.Rows()[static_cast<std::size_t>(browsingRow_)];
    Busy(tr("Creating new overlay. Please wait ..."));
    std::string message;
    // The lists are refilled only on success; after a refusal the chosen row stands and Add can be
    // tried again.
    if (manager_.Add(r.experiment, r.overlay, browser_.Folder(), &message)) {
        FillExisting();
        FillBrowsing();
    } else {
        Refuse(message);
    }
    Idle();
}

void OverlayManagerDialog::DeleteSelected()
{
    if (!manager_.CanDelete()) return;
    Busy(tr("Deleting overlay. Please wait ..."));
    std::string message;
    if (!manager_.Delete(&message)) Refuse(message);
    // Refills after a refusal too, so the lists show what the manager holds whatever the outcome.
    FillExisting();
    FillBrowsing();
    Idle();
    delete_->setEnabled(manager_.CanDelete());
}

void OverlayManagerDialog::SetSelectedCurrent()
{
    if (!manager_.CanSetCurrent()) return;
    Busy(tr("Applying selected overlay as current. Please wait ..."));
    // The current overlay has to be looked up before SetCurrent, since afterwards the rows flag
    // the new one and the old mark could not be found. No refill is needed here: only the two
    // marks change.
    int before = -1;
    const std::vector<OverlayRow> rows = manager_.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].current) before = static_cast<int>(i);
    std::string message;
    if (manager_.SetCurrent(&message)) {
        // The red mark moves to the overlay now current.
        if (const int row = existingGrid_.RowOfOverlay(before); row >= 0) existingGrid_.UnmarkOverlayRow(row);
        if (const int row = existingGrid_.RowOfOverlay(manager_.Selected()); row >= 0)
            existingGrid_.MarkOverlayRow(row);
    } else {
        Refuse(message);
    }
    UpdateButtons();
    Idle();
}

void OverlayManagerDialog::ChangeFolder()
{
    const QString folder = AskExperimentFolder(this, chooseFolder, browser_);
    if (folder.isEmpty()) return;
    browser_.Browse(folder.toStdString());
    // The label shows the browser's own folder rather than the text of the answer. The upper list
    // does not depend on this folder and is left alone.
    folderValue_->setText(Text(browser_.Folder().string()));
    FillBrowsing();
}

}  // namespace brennot
