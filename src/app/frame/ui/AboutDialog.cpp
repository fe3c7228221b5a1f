#include "app/frame/ui/AboutDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "BrennotVersion.h"
#include "app/frame/AboutText.h"
#include "app/frame/StartupChecks.h"
#include "zorvui/ui/CustomizeSheet.h"

namespace brennot::frame {

namespace {

QLabel* Named(QLabel* label, int control)
{
    label->setObjectName(QStringLiteral("control%1").arg(control));
    return label;
}

QPixmap Banner(int width)
{
    QPixmap pm(width, 56);
    QPainter p(&pm);
    QLinearGradient shade(0, 0, width, 0);
    shade.setColorAt(0, QColor(34, 66, 110));
    shade.setColorAt(1, QColor(98, 140, 190));
    p.fillRect(pm.rect(), shade);
    QFont f = p.font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(kProgramTitle));
    return pm;
}

}  // namespace

QLabel* AboutDialog::Link(int control, const QString& text, const QString& target)
{
    auto* label = Named(
        new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()), this),
        control);
    label->setProperty("target", target);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);  // the desktop's opener
    return label;
}

QString AboutDialog::LinkTarget(int control) const
{
    const auto* label = findChild<QLabel*>(QStringLiteral("control%1").arg(control));
    return label ? label->property("target").toString() : QString();
}

AboutDialog::AboutDialog(const QString& buildDate, const QString& programFolder, QWidget* parent) : QDialog(parent)
{
    const QString title = QString::fromLatin1(kProgramTitle);
    setWindowTitle(tr("About %1").arg(title));
    auto* layout = new QVBoxLayout(this);
    auto* banner = Named(new QLabel(this), 1097);
    banner->setPixmap(Banner(420));
    layout->addWidget(banner);

    layout->addWidget(Named(
        new QLabel(tr("%1 Version %2").arg(title, QString::fromStdString(VersionText(ProgramVersionRecord()))), this),
        1462));
    layout->addWidget(Named(new QLabel(tr("Built on %1").arg(buildDate), this), 1463));
    layout->addWidget(Named(new QLabel(QString::fromLatin1(version::kLegalCopyright), this), 1464));
    layout->addWidget(Named(new QLabel(tr("Video encoder included in this program is based on FFmpeg"), this), 1465));
    layout->addWidget(Named(
        new QLabel(tr("FFmpeg is a project of the FFmpeg developers, licensed under the GNU LGPL version 2.1"), this),
        1466));
    layout->addWidget(
        Named(new QLabel(tr("For LGPL license, please refer to LICENSE.TXT in the program directory."), this), 1467));

    auto* group = new QGroupBox(this);
    auto* links = new QGridLayout(group);
    const QString web = QString::fromLatin1(version::kWebAddress);
    const QString support = QString::fromLatin1(version::kSupportAddress);
    links->addWidget(new QLabel(tr("Visit our web site :"), group), 0, 0);
    links->addWidget(Link(1457, web, web), 0, 1);
    links->addWidget(new QLabel(tr("Support e-mail :"), group), 1, 0);
    links->addWidget(Link(1458, support, QStringLiteral("mailto:") + support), 1, 1);
    const QString eula = QString::fromStdString(EulaPath(programFolder.toStdString()));
    links->addWidget(Link(1096, tr("End User License Agreement"), QUrl::fromLocalFile(eula).toString()), 2, 0, 1, 2);
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* report = buttons->addButton(tr("System Report ..."), QDialogButtonBox::ActionRole);
    report->setObjectName(QStringLiteral("control1460"));
    connect(report, &QPushButton::clicked, this, [this] {
        zorvui::SystemReportDialog dialog(this);
        dialog.exec();
    });
    layout->addWidget(buttons);
}

}  // namespace brennot::frame
