/*
 * Serves the link from one thread that polls a wake descriptor, the listening socket and the
 * connected peer. Commands go straight from that thread to the handler, while blocks and notes are
 * queued and a posted message tells the frame to take them. Event words go the other way, written
 * directly on the caller's thread. While the thread runs, it alone closes a connected peer's
 * descriptor; other threads only shut the connection down, and Stop closes what is left after the
 * join.
 */
#include "recording/remote/RecordingServerChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "recording/remote/RecordingLink.h"

namespace brennot::recording {

namespace {

// The user the kernel recorded for the peer, not one the peer states in a message. Accept treats
// nullopt as a refusal.
std::optional<uid_t> KernelPeerUid(int fd)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred)) return std::nullopt;
    return cred.uid;
}

// A folder of this user only: made with mode 0700, or an existing one that
// belongs to the user and that nobody else may write.
bool PrivateFolder(const std::filesystem::path& folder)
{
    errno = 0;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Cleared so that Open can tell a wrong owner or mode, where no system call failed, from a
    // system error. Mode 0755 passes; 0775 does not, as 0775 & 0022 is 0020.
    errno = 0;
    return st.st_uid == geteuid() && (st.st_mode & 0022) == 0;
}

}  // namespace

RecordingServerChannel::RecordingServerChannel(platform::MessagePoster* frame) : frame_(frame) {}

RecordingServerChannel::~RecordingServerChannel() { Stop(); }

std::filesystem::path RecordingServerChannel::DefaultSocketPath(const std::string& programName)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime != nullptr && runtime[0] == '/' && std::filesystem::is_directory(runtime, ec))
        return std::filesystem::path(runtime) / (programName + "-recording.sock");
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec) /
                                         (programName + "-" + std::to_string(geteuid()));
    // The result is not used here because Open checks the socket's parent folder again. For user
    // 1000 and a temporary folder of /tmp, a program named brennot gets
    // /tmp/brennot-1000/recording.sock.
    PrivateFolder(folder);
    return folder / "recording.sock";
}

bool RecordingServerChannel::Open(const std::filesystem::path& socketPath, std::string* error)
{
    // Reads errno into the text before the closes can change it, then resets both descriptors so
    // that a later Open starts afresh.
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        if (listenFd_ >= 0) ::close(listenFd_);
        if (wakeFd_ >= 0) ::close(wakeFd_);
        listenFd_ = wakeFd_ = -1;
        return false;
    };
    if (listening_) return true;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = socketPath.string();
    // The size must stay below that of sun_path to leave room for the terminating zero copied
    // further down.
    if (p.empty() || p.size() >= sizeof(addr.sun_path)) {
        errno = ENAMETOOLONG;
        return fail("socket path " + p);
    }
    // Nobody else may place or replace a socket beside ours.
    if (!PrivateFolder(socketPath.parent_path())) {
        if (errno == 0) errno = EPERM;
        return fail("socket folder " + socketPath.parent_path().string() + " is not this user's alone");
    }
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    // A socket file left by an earlier run goes; anything else stays.
    struct stat st {};
    // bind fails on a path that exists, so the old socket file has to go first. lstat does not
    // follow a symbolic link, so a link is refused like any other file that is not a socket.
    if (lstat(p.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
            errno = EEXIST;
            return fail("socket path " + p);
        }
        ::unlink(p.c_str());
    }
    // SOCK_SEQPACKET keeps message boundaries: one send arrives as one recv, which is why ReadPeer
    // needs no reassembly.
    listenFd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return fail("socket");
    // The mask applies when bind creates the file, so other users have no access even before the
    // chmod. It belongs to the whole process and is put back at once.
    const mode_t old = umask(0077);
    const int bound = bind(listenFd_, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    umask(old);
    if (bound != 0) return fail("bind " + p);
    ::chmod(p.c_str(), 0600);
    if (listen(listenFd_, 4) != 0) return fail("listen " + p);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return fail("eventfd");
    path_ = socketPath;
    // Reset before the thread starts; a true left by an earlier Stop would end Run at once.
    stopping_ = false;
    if (!thread_.Start("brennot-reclink", [this] { Run(); })) {
        ::unlink(p.c_str());
        return fail("thread");
    }
    listening_ = true;
    return true;
}

void RecordingServerChannel::Stop()
{
    // The exchange lets one call do the work, so the destructor may follow an explicit Stop. It
    // also returns here when Open never succeeded.
    if (!listening_.exchange(false)) return;
    stopping_ = true;
    const std::uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof(one)) < 0) { /* the thread also wakes on its poll time-out */
    }
    // The join comes before the closes, as Run still polls these descriptors until it ends.
    thread_.Join();
    {
        std::lock_guard guard(peerMutex_);
        if (peerFd_ >= 0) ::close(peerFd_);
        peerFd_ = -1;
    }
    ::close(listenFd_);
    ::close(wakeFd_);
    listenFd_ = wakeFd_ = -1;
    ::unlink(path_.c_str());
}

bool RecordingServerChannel::IsPeerConnected() const
{
    std::lock_guard guard(peerMutex_);
    return peerFd_ >= 0;
}

void RecordingServerChannel::SetCommandHandler(std::function<void(RemoteCommand)> handler)
{
    std::lock_guard guard(handlerMutex_);
    commandHandler_ = std::move(handler);
}

void RecordingServerChannel::SetPeerUidSourceForTesting(PeerUidSource source)
{
    std::lock_guard guard(handlerMutex_);
    peerUid_ = std::move(source);
}

// Hands over everything queued so far in order of arrival. One call may empty the queue for
// several posted messages, so a later one can find nothing.
std::vector<ServerBlock> RecordingServerChannel::TakeBlocks()
{
    std::lock_guard guard(inboxMutex_);
    std::vector<ServerBlock> out;
    out.swap(blocks_);
    return out;
}

std::vector<LinkNote> RecordingServerChannel::TakeNotes()
{
    std::lock_guard guard(inboxMutex_);
    std::vector<LinkNote> out;
    out.swap(notes_);
    return out;
}

bool RecordingServerChannel::SendTimestampedUserEventWord(std::uint16_t word, std::uint32_t timestampLow,
                                                          std::uint8_t timestampHigh)
{
    const auto msg = link::EventWordMessage(word, timestampLow, timestampHigh);
    std::lock_guard guard(peerMutex_);
    // The 8-byte message goes out whole or not at all. MSG_NOSIGNAL turns a vanished peer into a
    // failed send instead of a SIGPIPE that would end the process.
    if (peerFd_ < 0 || closed_ ||
        ::send(peerFd_, msg.data(), msg.size(), MSG_DONTWAIT | MSG_NOSIGNAL) != static_cast<ssize_t>(msg.size())) {
        wordsDropped_.fetch_add(1);
        return false;
    }
    wordsSent_.fetch_add(1);
    return true;
}

// Only shuts the connection down. The channel's thread then reads the end of the connection and
// closes the descriptor in DropPeer, so its number cannot be reused while that thread still polls
// it. closed_ stops the words at once and is cleared when the next peer is accepted.
void RecordingServerChannel::Close()
{
    std::lock_guard guard(peerMutex_);
    closed_ = true;
    if (peerFd_ >= 0) ::shutdown(peerFd_, SHUT_RDWR);
}

void RecordingServerChannel::Run()
{
    while (!stopping_) {
        int peer;
        {
            std::lock_guard guard(peerMutex_);
            peer = peerFd_;
        }
        pollfd fds[3] = {{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}, {peer, POLLIN, 0}};
        // Without a peer only the first two entries are polled. The wake descriptor is never read,
        // because stopping_ is set before it is written and the loop then ends.
        const int n = ::poll(fds, peer >= 0 ? 3 : 2, 1000);
        if (n <= 0 || stopping_) continue;
        if (fds[1].revents & POLLIN) Accept();
        if (peer >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) ReadPeer();
    }
}

void RecordingServerChannel::Accept()
{
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    PeerUidSource source;
    {
        std::lock_guard guard(handlerMutex_);
        source = peerUid_;
    }
    // The source is called on the copy, outside handlerMutex_. A peer whose user is unknown is
    // refused like one of another user.
    const std::optional<uid_t> uid = source ? source(fd) : KernelPeerUid(fd);
    if (!uid || *uid != geteuid()) {
        // Counted before the peer can see the close.
        peersRefused_.fetch_add(1);
        ::close(fd);
        Note(linklog::kPeerRefused, uid ? "Recording system connection of user " + std::to_string(*uid) +
                                              " refused: only this user's programs may connect"
                                        : "Recording system connection refused: its user cannot be told");
        return;
    }
    bool connected = false;
    {
        std::lock_guard guard(peerMutex_);
        if (peerFd_ >= 0) {
            peersRefused_.fetch_add(1);
            ::close(fd);
        } else {
            peerFd_ = fd;
            closed_ = false;
            connected = true;
        }
    }
    // Noted outside the lock.
    if (connected)
        Note(linklog::kConnected, "Recording system connected");
    else
        Note(linklog::kPeerRefused, "Second recording system connection refused: one is connected");
}

void RecordingServerChannel::ReadPeer()
{
    int fd;
    {
        std::lock_guard guard(peerMutex_);
        fd = peerFd_;
    }
    if (fd < 0) return;
    // The longest valid message has 257 bytes. The 16 spare bytes expose a longer one: 300 bytes
    // are cut to 273, which matches no valid size.
    std::uint8_t buf[1 + link::kNameBlockSize + 16];
    const ssize_t got = ::recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
        DropPeer(linklog::kDisconnected, "Recording system disconnected");
        return;
    }
    const std::uint8_t kind = buf[0];
    const std::optional<std::size_t> size = link::PayloadSize(kind);
    // An event word has a known size but travels only from the program, so it is refused here. The
    // length must match exactly: a time-zero block is 1 + 32 = 33 bytes.
    if (!size || kind == link::kEventWord || static_cast<std::size_t>(got) != 1 + *size) {
        DropPeer(linklog::kBadMessage, "Recording system message of kind " + std::to_string(kind) + " and " +
                                           std::to_string(got) + " bytes refused; connection closed");
        return;
    }
    const std::uint8_t* payload = buf + 1;
    std::uint32_t message = 0;
    ServerBlock block;
    block.bytes.assign(payload, payload + *size);
    switch (kind) {
    case link::kStart:
    case link::kPause:
    case link::kStop: {
        // Commands skip the inbox, so the handler can run before the frame has taken a name or
        // time zero that arrived earlier.
        std::function<void(RemoteCommand)> handler;
        {
            std::lock_guard guard(handlerMutex_);
            handler = commandHandler_;
        }
        if (handler)
            handler(kind == link::kStart   ? RemoteCommand::kStart
                    : kind == link::kPause ? RemoteCommand::kPause
                                           : RemoteCommand::kStop);
        return;
    }
    case link::kFileNameBlock:
    case link::kFileNameNotice:
        block.kind = kind == link::kFileNameBlock ? ServerBlock::Kind::kFileName : ServerBlock::Kind::kFileNameNotice;
        block.name = link::NameFromBlock(payload, *size);
        message = kind == link::kFileNameBlock ? link_message::kBlocks : link_message::kFileNameNotice;
        break;
    // Only the two time-zero kinds get here. Their 32-byte payload exceeds the 5 bytes the decoder
    // needs, so the fallback of 0 is not reached.
    default:
        block.kind = kind == link::kTimeZeroBlock ? ServerBlock::Kind::kTimeZero : ServerBlock::Kind::kTimeZeroNotice;
        block.timeZero = link::TimeZeroFromBlock(payload, *size).value_or(0);
        message = kind == link::kTimeZeroBlock ? link_message::kBlocks : link_message::kTimeZeroNotice;
        break;
    }
    {
        std::lock_guard guard(inboxMutex_);
        blocks_.push_back(std::move(block));
    }
    // Posted after the block is queued, so the frame finds it when it handles the message.
    Post(message);
}

void RecordingServerChannel::DropPeer(const char* code, const std::string& text)
{
    {
        std::lock_guard guard(peerMutex_);
        if (peerFd_ >= 0) ::close(peerFd_);
        peerFd_ = -1;
    }
    Note(code, text);
}

void RecordingServerChannel::Note(const char* code, std::string text)
{
    {
        std::lock_guard guard(inboxMutex_);
        notes_.push_back({code, std::move(text)});
    }
    // Notes share the message of the blocks, so its receiver has to look in both queues.
    Post(link_message::kBlocks);
}

void RecordingServerChannel::Post(std::uint32_t message)
{
    // Without a frame nothing is posted, but blocks and notes still wait to be taken.
    if (frame_) frame_->Post(message, 0, 0);
}

}  // namespace brennot::recording
