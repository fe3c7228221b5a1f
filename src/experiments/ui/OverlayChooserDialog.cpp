#include "experiments/ui/OverlayChooserDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "experiments/HZN_ExperimentList.h"

namespace brennot {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

OverlayChooserDialog::OverlayChooserDialog(OverlayChoice& choice, QWidget* parent) : QDialog(parent), choice_(choice)
{
    setWindowTitle(tr("Select Overlay"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Experiments"), this), 0, 0);
    layout->addWidget(new QLabel(tr("Overlays"), this), 0, 1);
    experiments_ = new QListWidget(this);
    experiments_->setObjectName(QStringLiteral("experiments"));
    overlays_ = new QListWidget(this);
    overlays_->setObjectName(QStringLiteral("overlays"));
    layout->addWidget(experiments_, 1, 0);
    layout->addWidget(overlays_, 1, 1);
    for (int i = 0; i < choice_.ExperimentCount(); ++i) experiments_->addItem(Text(choice_.Experiment(i)->name));
    connect(experiments_, &QListWidget::currentRowChanged, this, &OverlayChooserDialog::ExperimentChanged);
    connect(overlays_, &QListWidget::currentRowChanged, this, [this](int row) { choice_.SelectOverlay(row); });
    connect(overlays_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 2, 0, 1, 2);
    FillOverlays();
}

void OverlayChooserDialog::ExperimentChanged(int row)
{
    choice_.SelectExperiment(row);
    FillOverlays();
}

void OverlayChooserDialog::FillOverlays()
{
    const QSignalBlocker block(overlays_);
    overlays_->clear();
    for (int j = 0; j < choice_.OverlayCount(); ++j) {
        const HZN_Overlay& o = *choice_.Overlay(j);
        auto* item = new QListWidgetItem(Text(o.GetName()), overlays_);
        item->setToolTip(Text(o.GetDescription()));
    }
}

std::optional<ChosenOverlay> ChooseOverlay(HZN_ExperimentList& browsing, const std::filesystem::path& root,
                                           QWidget* parent)
{
    OverlayChoice choice(browsing);
    choice.Load(root);
    OverlayChooserDialog dialog(choice, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return choice.Chosen();
}

}  // namespace brennot
