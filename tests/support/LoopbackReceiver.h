#pragma once
// A UDP receiver on 127.0.0.1, on a port of its own, for the real-time
// output's tests (nothing leaves the machine). Header-only.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace brennot::test {

using Datagram = std::vector<std::uint8_t>;

/// A UDP receiver on 127.0.0.1 (a port of its own).
class LoopbackReceiver {
public:
    LoopbackReceiver()
    {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~LoopbackReceiver() { ::close(fd_); }
    std::uint16_t Port() const { return port_; }
    /// The datagrams that came until `count` did (at most 60 s).
    std::vector<Datagram> Receive(std::size_t count)
    {
        std::vector<Datagram> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            Datagram b(2048);
            const ssize_t n = recv(fd_, b.data(), b.size(), 0);
            if (n < 0) continue;
            b.resize(static_cast<std::size_t>(n));
            got.push_back(std::move(b));
        }
        return got;
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace brennot::test
