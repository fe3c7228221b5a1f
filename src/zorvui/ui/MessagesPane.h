#pragma once
// The Messages pane: a table over the log store, live as records arrive,
// with the log's commands (erase, pause, debug messages, copy, save, mail).

#include <QAbstractTableModel>
#include <QTableView>

#include <atomic>
#include <functional>

#include "zorvui/LogListModel.h"
#include "engine/log/ZorvLog.h"
#include "engine/log/ZorvLogSubscriber.h"
#include "zorvui/ui/ZorvPane.h"

namespace brennot::zorvui {

enum LogCommand : int {
    kCmdLogSave = 46001,
    kCmdLogCopyAll = 46002,
    kCmdLogErase = 46023,
    kCmdLogMail = 46024,
    kCmdLogShowDebug = 46025,
    kCmdLogPause = 46061,
    kPaneMessages = 46063,
};

/// The table model: (newest mod 1000) + 1 rows, row i is ring slot i.
class LogTableModel : public QAbstractTableModel, public ZorvLogSubscriber {
    Q_OBJECT
public:
    LogTableModel(ZorvLog& log, bool showCode, QObject* parent = nullptr);
    ~LogTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void OnLogRecord(int level, const char* file, int line, const ZorvLocalTime& time, const char* message, int slot,
                     int newest) override;

    /// A new record shown on the window's thread (the posted notice).
    void NewRecord(int slot);
    void Erase();
    void TogglePause();
    bool IsPaused() const { return pause_.IsPaused(); }
    bool ShowCode() const { return showCode_; }
    ZorvLog& Log() { return log_; }

signals:
    void RecordShown(int row);

private:
    ZorvLog& log_;
    const bool showCode_;
    int items_ = 0;
    LogPauseState pause_;
    std::atomic<bool> ready_{false};
};

class LogMessagesCtl : public QTableView {
    Q_OBJECT
public:
    LogMessagesCtl(ZorvLog& log, bool showCode, QWidget* parent = nullptr);
    LogTableModel* Model() const { return model_; }
    bool HandleCommand(int id);
    bool UpdateCommand(int id, ZorvPane::CommandState& state) const;
    /// Save and message ports: the save dialog, and the box that tells what
    /// failed (a warning box when none is set; the frame sets its own).
    std::function<QString()> chooseSavePath;
    std::function<void(const QString&)> showMessage;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    /// A list shown (made anew, or its pane opened again) opens on the
    /// newest lines, as it does when a record arrives.
    void showEvent(QShowEvent* event) override;

private:
    LogTableModel* model_;
};

class MessagesPane : public ZorvPane {
    Q_OBJECT
public:
    explicit MessagesPane(bool showCode = false, ZorvLog* log = nullptr);
    QString GetPaneTitle() const override { return tr("Messages"); }
    QSize GetDefaultSize() const override { return {500, 200}; }
    QWidget* CreateClientWindow(QWidget* parent) override;
    bool HandleCommand(int id) override;
    bool UpdateCommand(int id, CommandState& state) override;
    LogMessagesCtl* Control() const { return control_; }
    /// Where the log's commands tell what failed; the control gets it when
    /// it is made.
    void SetMessagePort(std::function<void(const QString&)> port);

private:
    bool showCode_;
    ZorvLog* log_;
    std::function<void(const QString&)> messagePort_;
    LogMessagesCtl* control_ = nullptr;
};

/// The pane's saved option: "ShowDebugLevel" (threshold 1 when true).
class MessagesPaneOptions : public PaneOptions {
public:
    explicit MessagesPaneOptions(ZorvLog& log) : log_(log) {}
    void Exchange(LayoutExchange& ex) override;

private:
    ZorvLog& log_;
};

}  // namespace brennot::zorvui
