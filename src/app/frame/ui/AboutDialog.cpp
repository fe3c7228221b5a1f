#include "app/frame/ui/AboutDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "BrennotVersion.h"
#include "app/frame/StartupChecks.h"
#include "zorvui/ui/CustomizeSheet.h"

namespace brennot::frame {

AboutDialog::AboutDialog(const QString& buildDate, const QString& programFolder, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About %1 ...").arg(QString::fromLatin1(kProgramTitle)));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("<b>%1</b>").arg(QString::fromLatin1(kProgramTitle)), this);
    name->setStyleSheet(QStringLiteral("font-size: 16pt; color: rgb(54, 95, 145);"));
    layout->addWidget(name);
    layout->addWidget(new QLabel(tr("Version %1").arg(QString::fromLatin1(version::kProductVersion)), this));
    layout->addWidget(new QLabel(tr("Built %1").arg(buildDate), this));
    layout->addWidget(new QLabel(tr("Program folder: %1").arg(programFolder), this));
    layout->addWidget(new QLabel(tr("Vantor, Inc."), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* report = buttons->addButton(tr("System Report ..."), QDialogButtonBox::ActionRole);
    report->setObjectName(QStringLiteral("SystemReport1460"));
    connect(report, &QPushButton::clicked, this, [this] {
        zorvui::SystemReportDialog dialog(this);
        dialog.exec();
    });
    layout->addWidget(buttons);
}

}  // namespace brennot::frame
