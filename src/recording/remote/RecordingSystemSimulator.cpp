/*
 * Plays the recording system's side of the link: it connects to the program's socket, sends
 * blocks, notices and commands, and collects the event words that come back. Sends run on the
 * caller's thread, while a receiving thread fills the word list. The mutex and condition variable
 * guard that list and the connected flag, and the wait methods sleep on them. The descriptor is
 * outside the mutex, so connecting, sending and disconnecting belong on one thread.
 */
#include "recording/remote/RecordingSystemSimulator.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recording/remote/RecordingLink.h"

namespace brennot::recording {

RecordingSystemSimulator::~RecordingSystemSimulator() { Disconnect(); }

bool RecordingSystemSimulator::Connect(const std::filesystem::path& socketPath, std::string* error)
{
    // An earlier connection ends first, so its thread is joined before a new one starts. Words
    // already collected are kept.
    Disconnect();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = socketPath.string();
    if (p.size() >= sizeof(addr.sun_path)) {
        if (error) *error = "socket path too long";
        return false;
    }
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        if (error) *error = std::string("connect ") + p + ": " + std::strerror(errno);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return false;
    }
    {
        std::lock_guard guard(mutex_);
        // Set before the thread starts: if the program hangs up at once, Receive clears the flag,
        // and setting it later would undo that.
        connected_ = true;
    }
    if (!thread_.Start("brennot-recsim", [this] { Receive(); })) {
        Disconnect();
        return false;
    }
    return true;
}

void RecordingSystemSimulator::Disconnect()
{
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_RDWR);
    // The shutdown wakes the thread from its blocking recv; without it the join could wait
    // forever. The close follows the join so that the thread never reads from a reused descriptor.
    thread_.Join();
    ::close(fd_);
    fd_ = -1;
}

bool RecordingSystemSimulator::IsConnected() const
{
    std::lock_guard guard(mutex_);
    return connected_;
}

bool RecordingSystemSimulator::SendKind(std::uint8_t kind, const std::uint8_t* payload, std::size_t size)
{
    // Kind and payload go out in one send, as the channel takes each send for a complete message.
    // Commands pass a null payload with size 0, which skips the copy.
    std::vector<std::uint8_t> msg(1 + size);
    msg[0] = kind;
    if (size) std::memcpy(msg.data() + 1, payload, size);
    return SendRaw(msg);
}

// Sends the bytes as they are, without checking kind or length, so malformed messages can be sent
// too; the channel answers those by closing the connection.
bool RecordingSystemSimulator::SendRaw(const std::vector<std::uint8_t>& bytes)
{
    if (fd_ < 0) return false;
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool RecordingSystemSimulator::SendFileName(const std::string& name)
{
    const auto b = link::NameBlock(name);
    return SendKind(link::kFileNameBlock, b.data(), b.size());
}

bool RecordingSystemSimulator::SendTimeZero(std::uint64_t timeZero)
{
    const auto b = link::TimeZeroBlock(timeZero);
    return SendKind(link::kTimeZeroBlock, b.data(), b.size());
}

bool RecordingSystemSimulator::SendFileNameNotice(const std::string& name)
{
    const auto b = link::NameBlock(name);
    return SendKind(link::kFileNameNotice, b.data(), b.size());
}

bool RecordingSystemSimulator::SendTimeZeroNotice(std::uint64_t timeZero)
{
    const auto b = link::TimeZeroBlock(timeZero);
    return SendKind(link::kTimeZeroNotice, b.data(), b.size());
}

bool RecordingSystemSimulator::Start() { return SendKind(link::kStart, nullptr, 0); }
bool RecordingSystemSimulator::Pause() { return SendKind(link::kPause, nullptr, 0); }
bool RecordingSystemSimulator::Stop() { return SendKind(link::kStop, nullptr, 0); }

std::vector<ReceivedWord> RecordingSystemSimulator::Words() const
{
    std::lock_guard guard(mutex_);
    return words_;
}

// Counts all words collected so far, not just those after the call, so it returns at once when
// enough are there. False means the bound ran out.
bool RecordingSystemSimulator::WaitForWords(std::size_t count, std::chrono::milliseconds bound) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return words_.size() >= count; });
}

bool RecordingSystemSimulator::WaitForDisconnect(std::chrono::milliseconds bound) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return !connected_; });
}

void RecordingSystemSimulator::Receive()
{
    std::uint8_t buf[64];
    for (;;) {
        const ssize_t got = ::recv(fd_, buf, sizeof(buf), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Messages other than an 8-byte event word are skipped, and the connection stays open.
        if (got != static_cast<ssize_t>(1 + link::kEventWordSize) || buf[0] != link::kEventWord) continue;
        ReceivedWord w;
        w.word = static_cast<std::uint16_t>(buf[1] | (buf[2] << 8));
        const std::uint32_t low = static_cast<std::uint32_t>(buf[3]) | (static_cast<std::uint32_t>(buf[4]) << 8) |
                                  (static_cast<std::uint32_t>(buf[5]) << 16) |
                                  (static_cast<std::uint32_t>(buf[6]) << 24);
        // The high byte is widened before the shift: low 5 and high 1 give 4294967301.
        w.timestamp = low | (static_cast<std::uint64_t>(buf[7]) << 32);
        std::lock_guard guard(mutex_);
        words_.push_back(w);
        changed_.notify_all();
    }
    // Reached when the program hangs up, on a receive error and after Disconnect's own shutdown,
    // so WaitForDisconnect wakes in each case.
    std::lock_guard guard(mutex_);
    connected_ = false;
    changed_.notify_all();
}

}  // namespace brennot::recording
