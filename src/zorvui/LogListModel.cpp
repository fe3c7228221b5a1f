#include "zorvui/LogListModel.h"

#include "platform/FileOps.h"

namespace brennot::zorvui {

int LogItemCount(int newest) { return newest < 0 ? 0 : newest % ZorvLog::kCapacity + 1; }

std::string LogItemText(const ZorvLog& log, int item, int column, bool showCode)
{
    // Item i is ring slot i; the running index of the slot is the one in the
    // newest run of 1000.
    const int newest = log.Newest();
    if (newest < 0 || item < 0 || item > newest % ZorvLog::kCapacity) return {};
    const int index = newest - newest % ZorvLog::kCapacity + item;
    const ZorvLogRecord r = log.GetRecord(index);
    const int messageColumn = showCode ? 2 : 1;
    if (column == 0) return r.time;
    if (showCode && column == 1) return r.code;
    if (column == messageColumn) return r.level == ZorvLog::kLevelDebug ? "*DEBUG* " + r.message : r.message;
    return {};
}

std::string BuildLogText(const ZorvLog& log, bool showCode)
{
    std::string text;
    const int newest = log.Newest();
    for (int i = newest - (ZorvLog::kCapacity - 1) < 0 ? 0 : newest - (ZorvLog::kCapacity - 1); i <= newest; ++i) {
        const ZorvLogRecord r = log.GetRecord(i);
        text += r.time;
        text += ' ';
        if (showCode) {
            text += r.code;
            text += ' ';
        }
        if (r.level == ZorvLog::kLevelDebug) text += "*DEBUG* ";
        text += r.message;
        text += '\n';
    }
    return text;
}

bool LogPauseState::OnNotice()
{
    if (resumePending_) {
        paused_ = false;
        resumePending_ = false;
    } else if (paused_) {
        return false;
    }
    if (pausePending_) {
        paused_ = true;
        pausePending_ = false;
    }
    return true;
}

void LogPauseState::Toggle(ZorvLog& log, const char* file, int line)
{
    // The state changes before the notice is logged, so the pause notice is
    // the last record shown and the resume notice the first.
    if (paused_) {
        resumePending_ = true;
        log.SetLocation(file, line, 0);
        log.Write("****** Log Resuming");
    } else {
        pausePending_ = true;
        log.SetLocation(file, line, 0);
        log.Write("****** Log is Paused, press space bar to resume");
    }
}

bool SaveLogText(const std::string& path, const std::string& text)
{
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return platform::replaceFileContents(path, crlf);
}

}  // namespace brennot::zorvui
