#pragma once
// The per-frame tracking data to outside real-time equipment: the
// synchronised-data thread waits until every camera in use has a result for
// the same frame, builds one packet from copies of them and queues it; the
// sender thread sends the queued packets over UDP to port 22022 of the
// equipment's host.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <netinet/in.h>

#include "platform/Event.h"
#include "platform/PostedMessages.h"
#include "platform/RecursiveLock.h"
#include "platform/Thread.h"
#include "recording/udp/FramePacket.h"

namespace brennot {
class EngineContext;
class FrameResultRing;
struct FrameResult;
}  // namespace brennot

namespace brennot::recording {

/// Posted to the main frame when a layout is refused (TakeRefusal says why).
inline constexpr std::uint32_t kLayoutRefusedMessage = platform::kUserMessage + 70;

/// The live 3D reconstruction as the synchronised-data thread drives it.
/// SolveFrame runs on that thread under the UDP lock, once per
/// synchronised frame of the cameras in use; the reconstruction takes its
/// own lock (a leaf) inside.
class LiveReconstruction {
public:
    virtual ~LiveReconstruction() = default;
    /// Whether frames are to be solved even with no destination (a 3D data
    /// file is being recorded).
    virtual bool WantsFrames() const = 0;
    /// Solves the frame of `sources`' results (in order) and gives x, y, z
    /// of each point of the packet's 3D block (empty: no block).
    virtual std::vector<float> SolveFrame(const std::vector<int>& sources, const std::vector<FrameResult>& results) = 0;
};

/// Connection results of Open, as the Global Config window reports them.
enum class SenderOpen : int { kConnected = 0, kSocketFailed = 1, kNoHost = 3 };

/// Threading: Open, Close, SetCameras, Start and Stop on the user-interface
/// thread. One lock (the UDP lock) guards the packet ring, the socket and
/// the layout; under it only the result rings' own locks are taken. The
/// rings are read while their engines live: Stop comes before the engines go.
class RealTimeSender {
public:
    static constexpr std::uint16_t kPort = 22022;
    static constexpr int kRingSize = 100;

    /// `frame` is told of a refused layout (may be null).
    RealTimeSender(EngineContext& engines, platform::MessagePoster* frame);
    ~RealTimeSender();
    RealTimeSender(const RealTimeSender&) = delete;
    RealTimeSender& operator=(const RealTimeSender&) = delete;

    /// Resolves `host` (IPv4), opens the socket and sends the hello. Any
    /// host that resolves is used, loopback included.
    SenderOpen Open(const std::string& host, std::string* error = nullptr, std::uint16_t port = kPort);
    /// Sends the bye and closes the socket.
    void Close();
    bool IsOpen() const { return open_.load(); }
    /// The address the host resolved to ("0.0.0.0" while none).
    std::string Address() const;

    /// The cameras in use, in order (empty outside the camera configuration:
    /// nothing is combined). Re-arms the synchronised-data events, as Open
    /// and Close do: the synchronised-data thread waits for results only
    /// while there are cameras in use and a destination.
    void SetCameras(const std::vector<int>& sources);
    /// The live reconstruction each synchronised frame goes through (null:
    /// none); set before Start, cleared after Stop.
    void SetLiveReconstruction(LiveReconstruction* reconstruction);
    /// Starts and stops both threads.
    bool Start();
    void Stop();

    /// Combines what the rings hold into packets now (the thread's step).
    /// Returns the packets queued.
    int CombineResults();
    /// Sends the queued packets now (the sender thread's step).
    int SendQueued();

    /// The layout of the last combined frame.
    PacketLayout Layout() const;
    /// Why the layout is refused (empty when it is not); told once per layout.
    std::string TakeRefusal();
    std::uint64_t PacketsQueued() const { return queued_.load(); }
    std::uint64_t PacketsSent() const { return sent_.load(); }
    std::uint64_t PacketsDropped() const { return dropped_.load(); }
    /// How often each thread has woken (a signal or a time-out): with no
    /// destination or no camera in use, only the time-outs wake them.
    std::uint64_t SynDataWakeups() const { return synDataWakeups_.load(); }
    std::uint64_t SenderWakeups() const { return senderWakeups_.load(); }

private:
    void SynDataLoop();
    void SenderLoop();
    void RearmLocked(bool resetCameras);
    /// The cameras' results are combined: a destination, or a
    /// reconstruction that wants frames (UDP lock held).
    bool Combining() const;
    int CombineLocked();
    bool SendBytes(const std::uint8_t* data, std::size_t size);

    EngineContext& engines_;
    platform::MessagePoster* frame_;
    // Ranked: the engine registry, the engines' result rings and the program
    // events are taken under it.
    mutable platform::RecursiveLock udpMutex_{platform::LockRank::kRealTimeSender, "real-time sender"};
    int socket_ = -1;
    sockaddr_in destination_{};
    std::string address_ = "0.0.0.0";
    std::atomic<bool> open_{false};
    std::vector<int> cameras_;
    std::vector<FrameResultRing*> rings_;
    LiveReconstruction* reconstruction_ = nullptr;
    PacketLayout layout_;
    std::string refusal_;
    bool refusalTold_ = false;
    std::array<std::vector<std::uint8_t>, kRingSize> packets_;
    int writeIndex_ = 0;
    int unsent_ = 0;

    std::atomic<bool> stopping_{false};
    std::atomic<bool> running_{false};
    platform::Event sendEvent_{platform::EventReset::kAuto};
    platform::Thread synThread_;
    platform::Thread sendThread_;
    std::atomic<std::uint64_t> queued_{0};
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> synDataWakeups_{0};
    std::atomic<std::uint64_t> senderWakeups_{0};
};

}  // namespace brennot::recording
