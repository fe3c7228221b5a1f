/*
 * Shows the log store's records in a table and runs the log's commands. A record is announced to
 * the model on the logging thread, queued to the model's own thread and shown there by a recount,
 * after which the control scrolls to the newest row. The pane passes commands to its control,
 * which leaves erase and pause to the model. The debug setting has no copy here: menu, command
 * state and saved option all read the store's threshold.
 */
#include "zorvui/ui/MessagesPane.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QShowEvent>
#include <QTimer>

#include "zorvui/ui/QueuedCall.h"

namespace brennot::zorvui {

namespace {
constexpr const char* kSupportAddress = "support@vantor.example";
}

// ---- Model ---------------------------------------------------------------------------

LogTableModel::LogTableModel(ZorvLog& log, bool showCode, QObject* parent)
    : QAbstractTableModel(parent), log_(log), showCode_(showCode)
{
    items_ = LogItemCount(log_.Newest());
    log_.AddSubscriber(this);
    // Set last, so a notice that comes in during construction is dropped; its record is counted
    // with the next notice taken.
    ready_.store(true);
}

LogTableModel::~LogTableModel()
{
    // Cleared before unsubscribing, so a notice that still comes in on another thread queues
    // nothing more.
    ready_.store(false);
    log_.RemoveSubscriber(this);
}

int LogTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : items_; }
int LogTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : (showCode_ ? 3 : 2); }

QVariant LogTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // The text is read from the store at each call; the model keeps only the row count.
    return QString::fromStdString(LogItemText(log_, index.row(), index.column(), showCode_));
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (section == 0) return tr("Time");
    if (showCode_ && section == 1) return tr("Code");
    return tr("Message");
}

void LogTableModel::OnLogRecord(int level, const char*, int, const ZorvLocalTime&, const char*, int slot, int)
{
    // Any thread, with the store's lock held: only hand the notice over.
    if (!ready_.load() || level > log_.Threshold() || slot < 0) return;
    // The model is the receiver, so the reset runs on its thread, and the call is dropped if the
    // model is destroyed first. Only the slot number is carried over, none of the record's
    // pointers. With threshold 0, a level 1 record has already been turned away above.
    QueueCall(this, [this, slot] { NewRecord(slot); });
}

void LogTableModel::NewRecord(int slot)
{
    // A notice refused here changes neither rows nor scroll position.
    if (!pause_.OnNotice()) return;
    // The store may have moved on since the notice: the newest record decides.
    const int count = std::max(LogItemCount(log_.Newest()), 0);
    (void)slot;
    // A reset rather than an inserted row, because the count can also fall when the ring wraps: by
    // the class's row rule, newest 999 gives 1000 rows and newest 1000 gives one.
    beginResetModel();
    items_ = count;
    endResetModel();
    if (items_ > 0) emit RecordShown(items_ - 1);
}

// Empties the store itself, not just this table, and does so while paused too.
void LogTableModel::Erase()
{
    log_.Clear();
    beginResetModel();
    items_ = 0;
    endResetModel();
}

void LogTableModel::TogglePause() { pause_.Toggle(log_, "logmessagesctl", __LINE__); }

// ---- Control -------------------------------------------------------------------------

LogMessagesCtl::LogMessagesCtl(ZorvLog& log, bool showCode, QWidget* parent)
    : QTableView(parent), model_(new LogTableModel(log, showCode, this))
{
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(0, 80);
    if (showCode) setColumnWidth(1, 48);
    setWordWrap(false);
    // The signal comes after the reset has ended, so the row's index is valid by the time the view
    // scrolls to it.
    connect(model_, &LogTableModel::RecordShown, this,
            [this](int row) { scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtBottom); });
}

void LogMessagesCtl::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // The rows get their heights once the view is laid out: scroll after.
    QTimer::singleShot(0, this, [this] {
        if (model_->rowCount() > 0) scrollToBottom();
    });
}

// True means the id is one of the log's commands, not that it succeeded: a cancelled or failed
// save also returns true.
bool LogMessagesCtl::HandleCommand(int id)
{
    ZorvLog& log = model_->Log();
    switch (id) {
    case kCmdLogErase: model_->Erase(); return true;
    case kCmdLogPause: model_->TogglePause(); return true;
    // Any threshold other than 1 becomes 1, so 2 goes to 1 and the next call goes to 0.
    case kCmdLogShowDebug: log.SetThreshold(log.Threshold() == 1 ? 0 : 1); return true;
    case kCmdLogCopyAll:
        QApplication::clipboard()->setText(QString::fromStdString(BuildLogText(log, model_->ShowCode())));
        return true;
    case kCmdLogSave: {
        const QString path = chooseSavePath ? chooseSavePath()
                                            : QFileDialog::getSaveFileName(this, tr("Save Log To File"),
                                                                           QStringLiteral("Vantor.log"),
                                                                           tr("Vantor log (*.log);;All Files (*)"));
        // An empty path means the choice was cancelled; nothing is written and no message appears.
        if (path.isEmpty()) return true;
        if (!SaveLogText(path.toStdString(), BuildLogText(log, model_->ShowCode()))) {
            const QString text = tr("Cannot open output file!");
            if (showMessage)
                showMessage(text);
            else
                QMessageBox::warning(this, tr("Messages"), text);
        }
        return true;
    }
    // The arguments go to the program as a list, without a shell, so quotes and line breaks in the
    // log text need no escaping.
    case kCmdLogMail:
        // The user's mail program composes the message; a failure is silent.
        QProcess::startDetached(
            QStringLiteral("xdg-email"),
            {QStringLiteral("--subject"), QStringLiteral("Log Output"), QStringLiteral("--body"),
             QString::fromStdString(BuildLogText(log, model_->ShowCode())), QString::fromLatin1(kSupportAddress)});
        return true;
    default: return false;
    }
}

// Sets only the field that matters for the command; the others keep the caller's values. The debug
// check uses the same test as the toggle, so a threshold of 2 shows unchecked.
bool LogMessagesCtl::UpdateCommand(int id, ZorvPane::CommandState& state) const
{
    switch (id) {
    case kCmdLogShowDebug: state.checked = model_->Log().Threshold() == 1; return true;
    case kCmdLogPause: state.checked = model_->IsPaused(); return true;
    case kCmdLogErase:
    case kCmdLogCopyAll:
    case kCmdLogSave:
    case kCmdLogMail: state.enabled = true; return true;
    default: return false;
    }
}

void LogMessagesCtl::keyPressEvent(QKeyEvent* event)
{
    // The key still goes on to the table, which handles Space in its usual way as well.
    if (event->key() == Qt::Key_Space) model_->TogglePause();
    QTableView::keyPressEvent(event);
}

void LogMessagesCtl::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const std::pair<int, const char*> items[] = {{kCmdLogErase, "Erase"},
                                                 {kCmdLogPause, "Pause"},
                                                 {kCmdLogShowDebug, "Show Debug Messages"},
                                                 {0, nullptr},
                                                 {kCmdLogCopyAll, "Select and Copy All"},
                                                 {kCmdLogSave, "Save Log To File..."},
                                                 {kCmdLogMail, "Mail Log to Vantor..."}};
    for (auto [id, text] : items) {
        // The null text marks the separator, so its id 0 never reaches UpdateCommand.
        if (!text) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(tr(text));
        ZorvPane::CommandState state;
        UpdateCommand(id, state);
        a->setCheckable(id == kCmdLogPause || id == kCmdLogShowDebug);
        a->setChecked(state.checked);
        // The id is copied under a new name because a structured binding cannot be captured
        // directly before C++20.
        connect(a, &QAction::triggered, this, [this, command = id] { HandleCommand(command); });
    }
    menu.exec(event->globalPos());
}

// ---- Pane ----------------------------------------------------------------------------

MessagesPane::MessagesPane(bool showCode, ZorvLog* log)
    : ZorvPane(kPaneMessages), showCode_(showCode), log_(log ? log : ZorvLog::Instance())
{
    // The options refer to the store, not the control, so the debug setting can be loaded before
    // any window exists.
    SetOptions(std::make_unique<MessagesPaneOptions>(*log_));
}

QWidget* MessagesPane::CreateClientWindow(QWidget* parent)
{
    control_ = new LogMessagesCtl(*log_, showCode_, parent);
    // Hands over a port that was set before the control existed; SetMessagePort covers the
    // opposite order.
    control_->showMessage = messagePort_;
    return control_;
}

void MessagesPane::SetMessagePort(std::function<void(const QString&)> port)
{
    messagePort_ = std::move(port);
    if (control_) control_->showMessage = messagePort_;
}

// Until CreateClientWindow has made the control, each id is reported as not handled.
bool MessagesPane::HandleCommand(int id) { return control_ && control_->HandleCommand(id); }

bool MessagesPane::UpdateCommand(int id, CommandState& state) { return control_ && control_->UpdateCommand(id, state); }

void MessagesPaneOptions::Exchange(LayoutExchange& ex)
{
    bool showDebug = log_.Threshold() == 1;
    ex.ExchangeBool("ShowDebugLevel", showDebug, true);
    // The store is written only on loading. Saving with threshold 2 passes false to the exchange
    // but leaves the store at 2.
    if (ex.IsLoading()) log_.SetThreshold(showDebug ? 1 : 0);
}

}  // namespace brennot::zorvui
