#pragma once
// The program's end of the link to the recording system: a Unix-domain
// socket in the user's runtime folder. The recording system sends the final
// file name and the time zero (handed to the main frame) and its start,
// pause and stop commands (handed to the engines); the program sends it the
// engines' event words.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/channel/recording/RecordingClient.h"
#include "platform/PostedMessages.h"
#include "platform/Thread.h"

namespace brennot::recording {

/// A block or notice of the recording system, as the main frame takes it.
struct ServerBlock {
    enum class Kind { kFileName, kTimeZero, kFileNameNotice, kTimeZeroNotice };
    Kind kind = Kind::kFileName;
    std::string name;
    std::uint64_t timeZero = 0;
    /// The block as it came (its payload, without the kind byte).
    std::vector<std::uint8_t> bytes;
};

enum class RemoteCommand { kStart, kPause, kStop };

/// A numbered line for the main frame's log.
struct LinkNote {
    std::string code;
    std::string text;
};

/// The main frame's messages that say something waits in the channel.
namespace link_message {
/// '<' and '=' blocks and the link's notes (the copied-data message).
inline constexpr std::uint32_t kBlocks = 0x004A;
inline constexpr std::uint32_t kFileNameNotice = platform::kUserMessage + 14;
inline constexpr std::uint32_t kTimeZeroNotice = platform::kUserMessage + 15;
}  // namespace link_message

/// Listens on one socket, accepts one recording system at a time and only a
/// peer that runs as the same user as the program (SO_PEERCRED); another
/// user's peer is refused and noted. The blocks wait in the channel until the
/// main frame takes them (it is woken by a posted message); commands go to
/// the command handler on the channel's thread.
///
/// As the engines' RecordingClient it sends each word at once without
/// waiting: a word the socket cannot take now, or sent while no recording
/// system is connected, is counted as dropped.
///
/// Threading: Open and Stop on one thread (the main thread); TakeBlocks and
/// TakeNotes on the user-interface thread; the client calls from any thread.
/// The command handler runs on the channel's thread and must not block.
class RecordingServerChannel final : public RecordingClient {
public:
    /// The uid of the peer on `fd`, nullopt when unknown (tests fake it).
    using PeerUidSource = std::function<std::optional<uid_t>(int fd)>;

    explicit RecordingServerChannel(platform::MessagePoster* frame);
    ~RecordingServerChannel() override;
    RecordingServerChannel(const RecordingServerChannel&) = delete;
    RecordingServerChannel& operator=(const RecordingServerChannel&) = delete;

    /// $XDG_RUNTIME_DIR/<program>-recording.sock, or without a runtime
    /// folder a private folder of this user under the temporary folder.
    static std::filesystem::path DefaultSocketPath(const std::string& programName);

    /// Listens on `socketPath` (a stale socket file there is replaced; the
    /// socket file is readable and writable by the user only).
    bool Open(const std::filesystem::path& socketPath, std::string* error);
    /// Ends the connection and the listening, removes the socket file.
    void Stop();
    bool IsListening() const { return listening_.load(); }
    bool IsPeerConnected() const;
    const std::filesystem::path& SocketPath() const { return path_; }

    void SetCommandHandler(std::function<void(RemoteCommand)> handler);
    void SetPeerUidSourceForTesting(PeerUidSource source);

    std::vector<ServerBlock> TakeBlocks();
    std::vector<LinkNote> TakeNotes();

    // RecordingClient.
    bool SendTimestampedUserEventWord(std::uint16_t word, std::uint32_t timestampLow,
                                      std::uint8_t timestampHigh) override;
    /// Drops the connected recording system; words are no longer sent.
    void Close() override;

    std::uint64_t WordsSent() const { return wordsSent_.load(); }
    std::uint64_t WordsDropped() const { return wordsDropped_.load(); }
    std::uint64_t PeersRefused() const { return peersRefused_.load(); }

private:
    void Run();
    void Accept();
    void ReadPeer();
    void DropPeer(const char* code, const std::string& text);
    void Note(const char* code, std::string text);
    void Post(std::uint32_t message);

    platform::MessagePoster* frame_;
    std::filesystem::path path_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> listening_{false};
    std::atomic<bool> stopping_{false};
    platform::Thread thread_;

    mutable std::mutex peerMutex_;  // a leaf lock: notes and posts go out after it is released
    int peerFd_ = -1;
    bool closed_ = false;

    std::mutex inboxMutex_;  // a leaf lock: nothing else is taken under it
    std::vector<ServerBlock> blocks_;
    std::vector<LinkNote> notes_;

    std::mutex handlerMutex_;  // a leaf lock: the handlers are copied under it and run outside it
    std::function<void(RemoteCommand)> commandHandler_;
    PeerUidSource peerUid_;

    std::atomic<std::uint64_t> wordsSent_{0};
    std::atomic<std::uint64_t> wordsDropped_{0};
    std::atomic<std::uint64_t> peersRefused_{0};
};

}  // namespace brennot::recording
