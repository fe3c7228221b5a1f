/*
 * Runs a blocking load on a worker thread while a modal box keeps the user waiting, and puts the
 * start-up check's questions in message boxes. RunLoading builds the dialog around the load; exec
 * starts the worker from its event loop, the worker's end accepts the dialog, and the stored
 * result is read afterwards. The result is atomic because the worker writes it and the dialog's
 * thread reads it.
 */
#include "app/frame/ui/FirmwareDialog.h"

#include <QFont>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>

namespace brennot::frame {

FirmwareDialog::FirmwareDialog(const QString& title, std::function<bool()> work, QWidget* parent)
    : QDialog(parent), work_(std::move(work))
{
    setWindowTitle(title);
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    QFont f = font();
    f.setFamily(QStringLiteral("Segoe UI"));
    f.setPixelSize(20);
    setFont(f);
    resize(460, 160);
}

FirmwareDialog::~FirmwareDialog()
{
    // A QThread must not be destroyed while it runs, and the worker uses this object's members, so
    // the wait comes before the delete.
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

void FirmwareDialog::StartWorker()
{
    // One dialog runs its work at most once; further calls do nothing. Missing work counts as a
    // failed load.
    if (worker_) return;
    worker_ = QThread::create([this] { result_ = work_ ? work_() : false; });
    // The worker's end closes the dialog (on the dialog's thread).
    connect(worker_, &QThread::finished, this, [this] { accept(); });
    worker_->start();
}

bool FirmwareDialog::WorkerRunning() const { return worker_ && !worker_->isFinished(); }

int FirmwareDialog::exec()
{
    // The zero timer fires only when the event loop runs, so the worker starts from inside the
    // modal loop that its end will close.
    QTimer::singleShot(0, this, [this] { StartWorker(); });
    const int rc = QDialog::exec();
    if (worker_) worker_->wait();  // never go on while the worker uses the box
    return rc;
}

void FirmwareDialog::reject()
{
    if (WorkerRunning()) return;  // Escape or the window manager: not while loading
    QDialog::reject();
}

void FirmwareDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 255, 0));
    const QRect text = rect().adjusted(8, 0, -8, 0);
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QString::fromLatin1(kFirmwareLoadingText));
}

bool QtTriggerBoxCheckUi::AskYesNo(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title_), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtTriggerBoxCheckUi::ShowMessage(Icon icon, const std::string& text)
{
    const QMessageBox::Icon qicon = icon == Icon::kError         ? QMessageBox::Critical
                                    : icon == Icon::kWarning     ? QMessageBox::Warning
                                    : icon == Icon::kInformation ? QMessageBox::Information
                                                                 : QMessageBox::Question;
    QMessageBox box(qicon, QString::fromStdString(title_), QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

bool QtTriggerBoxCheckUi::RunLoading(const std::function<bool()>& load)
{
    // Without a parent the dialog has no owner window. The call blocks until the load has ended.
    FirmwareDialog dialog(QString::fromStdString(title_), load);
    dialog.exec();
    return dialog.Result();
}

}  // namespace brennot::frame
