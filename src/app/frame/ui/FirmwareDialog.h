#pragma once
// The modal dialog shown while the trigger box's firmware loads, its worker
// thread, and the message boxes of the start-up firmware check.

#include <QDialog>
#include <QThread>
#include <atomic>
#include <functional>
#include <string>

#include "app/frame/TriggerBoxCheck.h"

namespace brennot::frame {

/// Green, with "Firmware loading will take several seconds. Please wait...".
/// Exec() starts the worker once the dialog shows, ends when the worker has
/// ended, and Result() is what the worker returned. The dialog cannot be
/// closed by the user while the worker runs: the box must not be left half
/// written.
class FirmwareDialog : public QDialog {
public:
    FirmwareDialog(const QString& title, std::function<bool()> work, QWidget* parent = nullptr);
    ~FirmwareDialog() override;

    bool Result() const { return result_.load(); }
    /// Starts the worker without the modal loop (tests drive the loop).
    void StartWorker();
    bool WorkerRunning() const;
    int exec() override;
    /// Refused while the worker runs.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<bool()> work_;
    QThread* worker_ = nullptr;
    std::atomic<bool> result_{false};
};

/// The check's message boxes (captioned with the title, no owner window)
/// and the loading dialog.
class QtTriggerBoxCheckUi : public TriggerBoxCheckUi {
public:
    explicit QtTriggerBoxCheckUi(std::string title) : title_(std::move(title)) {}
    bool AskYesNo(const std::string& text) override;
    void ShowMessage(Icon icon, const std::string& text) override;
    bool RunLoading(const std::function<bool()>& load) override;

private:
    std::string title_;
};

}  // namespace brennot::frame
