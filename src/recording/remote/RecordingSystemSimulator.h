#pragma once
// A simulated recording system: connects to the program's link socket,
// sends file names, time zero, start, pause and stop, and keeps the event
// words the program sends it. Used by the tests and by the ZorvControl
// tool that runs it as a process of its own.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Thread.h"

namespace brennot::recording {

/// One event word as the recording system got it: the word and its 40-bit
/// time stamp (bits 32-39 from the high byte).
struct ReceivedWord {
    std::uint16_t word = 0;
    std::uint64_t timestamp = 0;
    bool operator==(const ReceivedWord&) const = default;
};

/// Threading: the send calls from one thread; the words are received on the
/// simulator's own thread and read from any.
class RecordingSystemSimulator {
public:
    RecordingSystemSimulator() = default;
    ~RecordingSystemSimulator();
    RecordingSystemSimulator(const RecordingSystemSimulator&) = delete;
    RecordingSystemSimulator& operator=(const RecordingSystemSimulator&) = delete;

    bool Connect(const std::filesystem::path& socketPath, std::string* error = nullptr);
    void Disconnect();
    /// The link is still open (false once the program dropped it).
    bool IsConnected() const;

    bool SendFileName(const std::string& name);
    bool SendTimeZero(std::uint64_t timeZero);
    bool SendFileNameNotice(const std::string& name);
    bool SendTimeZeroNotice(std::uint64_t timeZero);
    bool Start();
    bool Pause();
    bool Stop();
    /// Any bytes as one message (tests of refused messages).
    bool SendRaw(const std::vector<std::uint8_t>& bytes);

    std::vector<ReceivedWord> Words() const;
    /// Waits (at most `bound`) until `count` words arrived in all.
    bool WaitForWords(std::size_t count, std::chrono::milliseconds bound) const;
    /// Waits (at most `bound`) until the program dropped the link.
    bool WaitForDisconnect(std::chrono::milliseconds bound) const;

private:
    void Receive();
    bool SendKind(std::uint8_t kind, const std::uint8_t* payload, std::size_t size);

    int fd_ = -1;
    platform::Thread thread_;
    mutable std::mutex mutex_;  // a leaf lock: nothing else is taken under it
    mutable std::condition_variable changed_;
    std::vector<ReceivedWord> words_;
    bool connected_ = false;
};

}  // namespace brennot::recording
