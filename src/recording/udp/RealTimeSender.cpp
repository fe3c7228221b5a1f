#include "recording/udp/RealTimeSender.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/FrameResultRing.h"

namespace brennot::recording {

using namespace std::chrono_literals;

RealTimeSender::RealTimeSender(EngineContext& engines, platform::MessagePoster* frame)
    : engines_(engines), frame_(frame)
{
}

RealTimeSender::~RealTimeSender()
{
    Stop();
    Close();
}

SenderOpen RealTimeSender::Open(const std::string& host, std::string* error, std::uint16_t port)
{
    Close();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int rc = host.empty() ? EAI_NONAME : getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        if (error) *error = "The host \"" + host + "\" of the real-time output cannot be found: " + gai_strerror(rc);
        if (found) freeaddrinfo(found);
        return SenderOpen::kNoHost;
    }
    sockaddr_in dest{};
    std::memcpy(&dest, found->ai_addr, std::min<std::size_t>(sizeof dest, found->ai_addrlen));
    freeaddrinfo(found);
    dest.sin_port = htons(port);
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::string("socket failed with error: ") + std::strerror(errno);
        return SenderOpen::kSocketFailed;
    }
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    inet_ntop(AF_INET, &dest.sin_addr, text, sizeof text);
    std::lock_guard guard(udpMutex_);
    socket_ = fd;
    destination_ = dest;
    address_ = text;
    SendBytes(kHello, sizeof kHello);
    writeIndex_ = unsent_ = 0;
    open_ = true;
    RearmLocked(true);
    return SenderOpen::kConnected;
}

void RealTimeSender::Close()
{
    std::lock_guard guard(udpMutex_);
    if (socket_ < 0) return;
    open_ = false;
    SendBytes(kBye, sizeof kBye);
    ::close(socket_);
    socket_ = -1;
    address_ = "0.0.0.0";
    unsent_ = 0;
    RearmLocked(true);
}

std::string RealTimeSender::Address() const
{
    std::lock_guard guard(udpMutex_);
    return address_;
}

bool RealTimeSender::SendBytes(const std::uint8_t* data, std::size_t size)
{
    return socket_ >= 0 &&
           ::sendto(socket_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&destination_),
                    sizeof destination_) == static_cast<ssize_t>(size);
}

void RealTimeSender::SetCameras(const std::vector<int>& sources)
{
    std::lock_guard guard(udpMutex_);
    cameras_.clear();
    rings_.clear();
    for (const int s : sources) {
        if (s < 0 || s >= kMaxSources) continue;
        FrameResultRing* ring = nullptr;
        engines_.WithEngine(s, [&](ChannelEngine* e) {
            if (e) ring = &e->Outputs().ResultRing();
        });
        if (!ring) continue;
        cameras_.push_back(s);
        rings_.push_back(ring);
    }
    RearmLocked(true);
}

void RealTimeSender::RearmLocked(bool resetCameras)
{
    // With an open destination, the events of the cameras in use wait for
    // their next result and the others stand set, so that the wait for all
    // of them ends. After a combination a camera whose ring still holds a
    // result (one the others have not caught up with) stands set too: the
    // wait took its event already, and the next combination waits only for
    // the cameras behind. With no camera in use or nowhere to send, every
    // event is reset: the wait for all of them then ends only on its
    // time-out.
    const bool combining = Combining();
    for (int i = 0; i < kMaxSources; ++i) {
        const auto used = std::find(cameras_.begin(), cameras_.end(), i);
        platform::Event& event = engines_.SynDataEvent(i);
        // NOLINTBEGIN(bugprone-branch-clone): the first condition that holds decides
        if (!combining)
            event.Reset();
        else if (used == cameras_.end())
            event.Set();
        else if (resetCameras)
            event.Reset();
        else if (rings_[static_cast<std::size_t>(used - cameras_.begin())]->HasUnread())
            event.Set();
        // NOLINTEND(bugprone-branch-clone)
    }
}

bool RealTimeSender::Start()
{
    if (running_) return true;
    stopping_ = false;
    if (!synThread_.Start("brennot-syndata", [this] { SynDataLoop(); })) return false;
    if (!sendThread_.Start("brennot-udp", [this] { SenderLoop(); })) {
        stopping_ = true;
        for (int i = 0; i < kMaxSources; ++i) engines_.SynDataEvent(i).Set();
        synThread_.Join();
        return false;
    }
    running_ = true;
    return true;
}

void RealTimeSender::Stop()
{
    if (!running_.exchange(false)) return;
    stopping_ = true;
    for (int i = 0; i < kMaxSources; ++i) engines_.SynDataEvent(i).Set();
    sendEvent_.Set();
    synThread_.Join();
    sendThread_.Join();
}

void RealTimeSender::SynDataLoop()
{
    std::array<platform::Event*, kMaxSources> events{};
    for (int i = 0; i < kMaxSources; ++i) events[static_cast<std::size_t>(i)] = &engines_.SynDataEvent(i);
    while (!stopping_) {
        // On a time-out the rings are looked at all the same: what they hold
        // is what counts, the events only wake the thread.
        platform::waitAll(events, 5000ms);
        synDataWakeups_.fetch_add(1);
        if (stopping_) break;
        int queued = 0;
        {
            std::lock_guard guard(udpMutex_);
            if (Combining()) queued = CombineLocked();
            RearmLocked(false);
        }
        // The sender is woken only for packets to send.
        if (queued > 0) sendEvent_.Set();
    }
}

void RealTimeSender::SenderLoop()
{
    while (!stopping_) {
        const bool signalled = sendEvent_.Wait(1000ms);
        senderWakeups_.fetch_add(1);
        if (signalled && !stopping_) SendQueued();
    }
}

void RealTimeSender::SetLiveReconstruction(LiveReconstruction* reconstruction)
{
    std::lock_guard guard(udpMutex_);
    reconstruction_ = reconstruction;
    RearmLocked(true);
}

bool RealTimeSender::Combining() const
{
    return !cameras_.empty() && (open_ || (reconstruction_ && reconstruction_->WantsFrames()));
}

int RealTimeSender::CombineResults()
{
    std::lock_guard guard(udpMutex_);
    return CombineLocked();
}

int RealTimeSender::CombineLocked()
{
    int built = 0;
    std::vector<FrameResult> results(rings_.size());
    for (;;) {
        // The oldest unread result of every camera, copied.
        std::int32_t newest = 0;
        for (std::size_t i = 0; i < rings_.size(); ++i) {
            if (!rings_[i]->PeekUnread(&results[i])) return built;
            newest = i == 0 ? results[i].frameNumber : std::max(newest, results[i].frameNumber);
        }
        // A camera behind the others drops its older results (a frame another
        // camera missed would otherwise hold the stream up for good).
        bool behind = false;
        for (std::size_t i = 0; i < rings_.size(); ++i) {
            if (results[i].frameNumber < newest) {
                rings_[i]->Advance();
                behind = true;
            }
        }
        if (behind) continue;
        std::vector<bool> combinations;
        {
            std::lock_guard<platform::RecursiveLock> events(engines_.events.Lock());
            for (const auto& c : engines_.events.globalCombinations)
                combinations.push_back(c && c->computeBasic.active.Load());
        }
        PacketLayout layout = PacketLayout::FromResults(cameras_, results, static_cast<int>(combinations.size()));
        std::vector<float> points3D;
        if (reconstruction_) points3D = reconstruction_->SolveFrame(cameras_, results);
        layout.points3D = static_cast<int>(points3D.size() / 3);
        std::string reason;
        if (!layout.Fits(&reason)) {
            if (!refusalTold_) {
                refusal_ = reason;
                refusalTold_ = true;
                if (frame_) frame_->Post(kLayoutRefusedMessage, 0, 0);
            }
            ++dropped_;
        } else {
            refusalTold_ = false;
            std::vector<std::uint8_t> packet = BuildFramePacket(layout, newest, results, combinations, points3D);
            if (!open_) {
                // Solved for the 3D data file only: nowhere to send.
            } else if (unsent_ < kRingSize) {
                packets_[static_cast<std::size_t>(writeIndex_)] = std::move(packet);
                writeIndex_ = (writeIndex_ + 1) % kRingSize;
                ++unsent_;
                ++queued_;
                ++built;
            } else {
                ++dropped_;
            }
        }
        layout_ = std::move(layout);
        for (FrameResultRing* ring : rings_) {
            ring->SetLastSentFrame(newest);
            ring->Advance();
        }
    }
}

int RealTimeSender::SendQueued()
{
    std::lock_guard guard(udpMutex_);
    int count = 0;
    while (unsent_ > 0) {
        const int index = (writeIndex_ - unsent_ + kRingSize) % kRingSize;
        const std::vector<std::uint8_t>& p = packets_[static_cast<std::size_t>(index)];
        if (SendBytes(p.data(), p.size())) {
            ++sent_;
            ++count;
        } else {
            ++dropped_;
        }
        --unsent_;
    }
    return count;
}

PacketLayout RealTimeSender::Layout() const
{
    std::lock_guard guard(udpMutex_);
    return layout_;
}

std::string RealTimeSender::TakeRefusal()
{
    std::lock_guard guard(udpMutex_);
    std::string r;
    r.swap(refusal_);
    return r;
}

}  // namespace brennot::recording
