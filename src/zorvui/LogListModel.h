#pragma once
// The logic of the messages list, apart from its window: which records the
// list shows, the export text of the log and the pause states.

#include <string>

#include "engine/log/ZorvLog.h"

namespace brennot::zorvui {

/// The list holds (newest mod 1000) + 1 items, 0 when nothing is stored;
/// item i shows ring slot i.
int LogItemCount(int newest);

/// The text of item `item`, column `column`: with the code column 0 time,
/// 1 code, 2 message; without it 0 time, 1 message. A debug record's message
/// reads "*DEBUG* <text>".
std::string LogItemText(const ZorvLog& log, int item, int column, bool showCode);

/// Every stored record, oldest first, one line each ("\n" ends every line).
std::string BuildLogText(const ZorvLog& log, bool showCode);

/// The pause states of the list: running, pause pending (the next notice is
/// still shown), paused, paused with resume pending.
class LogPauseState {
public:
    /// A new record's notice: true when the list is to show it.
    bool OnNotice();
    /// The pause request (space bar or the Pause command): logs the notice of
    /// the change through `log` from `file`/`line`.
    void Toggle(ZorvLog& log, const char* file, int line);
    bool IsPaused() const { return paused_; }
    bool IsPausePending() const { return pausePending_; }

private:
    bool paused_ = false;
    bool pausePending_ = false;
    bool resumePending_ = false;
};

/// Writes `text` to `path` with every "\n" as CR LF. False when the file
/// cannot be written (nothing then replaces an existing file).
bool SaveLogText(const std::string& path, const std::string& text);

}  // namespace brennot::zorvui
