#include "experiments/ui/OverlayChooserDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "experiments/HZN_ExperimentList.h"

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
    model_ = new QStandardItemModel(0, 2, this);
    model_->setHorizontalHeaderLabels({tr("Name"), tr("Comment")});
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("overlays"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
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
    connect(table_, &QTableView::doubleClicked, this, [this] { UseSelected(); });
    Fill();
}

void OverlayChooserDialog::Fill()
{
    folderText_->setText(Text(browser_.FolderText()));
    model_->removeRows(0, model_->rowCount());
    for (const OverlayBrowserRow& r : browser_.Rows()) {
        auto* name = new QStandardItem(Text(r.name));
        auto* comment = new QStandardItem(Text(r.comment));
        if (r.group == 0) {
            QFont f = name->font();
            f.setBold(true);
            name->setFont(f);
        }
        model_->appendRow({name, comment});
    }
}

void OverlayChooserDialog::UseSelected()
{
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) return;
    std::optional<ChosenOverlay> chosen = browser_.Pick(current.row(), compatible_);
    if (!chosen) return;  // a heading, an older experiment or a refused file: the dialog stays
    picked_ = std::move(chosen);
    accept();
}

void OverlayChooserDialog::ChangeFolder()
{
    const QString folder = chooseFolder ? chooseFolder()
                                        : QFileDialog::getExistingDirectory(this, tr("Select folder with experiments:"),
                                                                            Text(browser_.Folder().string()));
    if (folder.isEmpty()) return;
    browser_.Browse(folder.toStdString());
    Fill();
}

std::optional<ChosenOverlay> ChooseOverlay(HZN_ExperimentList& browsing, const std::filesystem::path& root,
                                           OverlayChooserDialog::Compatible compatible, QWidget* parent)
{
    OverlayBrowser browser(browsing);
    browser.Browse(root);
    OverlayChooserDialog dialog(browser, std::move(compatible), parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Picked();
}

}  // namespace brennot
