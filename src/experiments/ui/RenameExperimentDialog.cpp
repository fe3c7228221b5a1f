#include "experiments/ui/RenameExperimentDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brennot {

namespace {
QString Text(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

RenameExperimentDialog::RenameExperimentDialog(RenameExperimentChoice& choice, const QString& title, QWidget* parent)
    : QDialog(parent), choice_(choice)
{
    choice_.Init();
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(Text(choice_.IntroText()), this);
    intro->setObjectName(QStringLiteral("c1167"));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addWidget(new QLabel(tr("Please choose one of the following options:"), this));

    auto radio = [&](int control, const std::string& text) {
        auto* b = new QRadioButton(Text(text), this);
        b->setObjectName(QStringLiteral("c%1").arg(control));
        connect(b, &QRadioButton::clicked, this, [this, control] {
            choice_.Choose(control);
            Sync();
        });
        layout->addWidget(b);
        return b;
    };
    files_ = radio(RenameExperimentChoice::kFilesOption, choice_.FilesOptionText());
    folder_ = radio(RenameExperimentChoice::kFolderOption, choice_.FolderOptionText());
    folder_->setEnabled(choice_.FolderOptionEnabled());
    leave_ = radio(RenameExperimentChoice::kLeaveOption, "No renaming (leave unusable)");

    doNotOffer_ = new QCheckBox(tr("Don't offer experiments renaming for unusable experiments anymore"), this);
    doNotOffer_->setObjectName(QStringLiteral("c1172"));
    doNotOffer_->setChecked(choice_.doNotOfferAgain);
    connect(doNotOffer_, &QCheckBox::toggled, this, [this](bool on) { choice_.doNotOfferAgain = on; });
    layout->addWidget(doNotOffer_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    Sync();
}

QRadioButton* RenameExperimentDialog::Option(int control) const
{
    switch (control) {
    case RenameExperimentChoice::kFilesOption: return files_;
    case RenameExperimentChoice::kFolderOption: return folder_;
    case RenameExperimentChoice::kLeaveOption: return leave_;
    default: return nullptr;
    }
}

void RenameExperimentDialog::Sync()
{
    files_->setChecked(choice_.choice == RenameExperimentChoice::kRenameFiles);
    folder_->setChecked(choice_.choice == RenameExperimentChoice::kRenameFolder);
    leave_->setChecked(choice_.choice == RenameExperimentChoice::kLeave);
}

std::function<void(const std::filesystem::path& root)> MakeRenamedFolderCheck(QWidget* parent, QString title,
                                                                              std::function<int()> sourceCount,
                                                                              bool* offer)
{
    return [parent, title = std::move(title), sourceCount = std::move(sourceCount),
            offer](const std::filesystem::path& root) {
        if (!offer) return;
        CheckRenamedExperimentFolders(
            root, sourceCount ? sourceCount() : 8, *offer,
            [&](RenameExperimentChoice& choice) {
                RenameExperimentDialog dialog(choice, title, parent);
                return dialog.exec() == QDialog::Accepted;
            },
            [&](const std::string& message) { QMessageBox::information(parent, title, Text(message)); });
    };
}

}  // namespace brennot
