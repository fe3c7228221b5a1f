#include "engine/log/ZorvLog.h"

#include <gtest/gtest.h>

using brennot::zorvui::ZorvLog;

namespace {

// Objects with static storage are destroyed after the main thread's
// thread-local objects, and their destructors may still log. A fault here
// shows as a sanitizer report when this program exits.
struct LogsWhenDestroyed {
    ZorvLog log;
    ~LogsWhenDestroyed() { log.Log(__FILE__, __LINE__, 0, "C999", "closing %d", 1); }
};
LogsWhenDestroyed loggedAtExit;

TEST(ZorvLogExit, LoggingStillWorksAfterThreadLocalsAreGone)
{
    // A location call and its write on this thread: the thread's location record exists now.
    loggedAtExit.log.SetLocation(__FILE__, __LINE__, 0);
    loggedAtExit.log.Write("started");
    EXPECT_EQ(loggedAtExit.log.GetRecordMessage(loggedAtExit.log.Newest()), "started");
}

}  // namespace
