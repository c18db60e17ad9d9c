#pragma once
// A crowd of strangers whose links under way never finish, for the peer's tests on the held clock.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Host/peerkit/Peer.h"
#include "tests/network/ChallengeAnswer.h"
#include "tests/network/LoopbackSockets.h"
#include "tests/network/PeerTestTiming.h"
#include "tests/network/StrangerCrowd.h"

namespace net_test
{
// Serves the server on the held clock, a millisecond a pass, until a wait of 20 ms finds no traffic.
inline void ServeHeldBatch(Peer& server)
{
    do
    {
        HeldLinkClock::Pass(1);
        while (server.Receive())
        {
        }
    } while (server.WaitForTraffic(20));
}

// Strangers, one address a /24, that prove their address and port and keep their tickets; Connect()
// later sends each one's connect with its ticket from that address and port again: links under way
// that never finish, whose round trip (and so grace) is the time the crowd waited. Each keeps its
// socket meanwhile: a closed one's port may be taken by another process on these same addresses
// before the connect, however long the machine takes.
struct SlowCrowd
{
    struct Proven
    {
        std::string address;
        uint16_t port;
        uint32_t ticket;
        int fd; // -1 once its connect has left
    };
    static constexpr rlim_t kFiles = 8192;
    sockaddr_in server;
    std::vector<Proven> proven;
    // The crowd's sockets are open at once: the soft limit on open files is raised to make room.
    explicit SlowCrowd(uint16_t port) : server(To("127.0.0.1", port))
    {
        rlimit files = {};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kFiles)
        {
            files.rlim_cur = std::min<rlim_t>(kFiles, files.rlim_max);
            setrlimit(RLIMIT_NOFILE, &files);
        }
    }
    ~SlowCrowd()
    {
        for (const Proven& p : proven)
            if (p.fd >= 0)
                close(p.fd);
    }
    static int Bind(const std::string& address, uint16_t port)
    {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in a = To(address, port);
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        {
            close(fd);
            return -1;
        }
        return fd;
    }
    void Prove(int count, const std::function<void()>& serve)
    {
        for (int first = 0; first < count; first += 256)
        {
            std::vector<std::pair<int, std::string>> fds;
            for (int i = first; i < std::min(count, first + 256); ++i)
            {
                const std::string address = net_test::NetworkAddress(i);
                const int fd = Bind(address, 0);
                if (fd < 0)
                    continue;
                const uint8_t hello[5 + 16 + 8] = {'V', 'P', 'K', 'P', 3};
                sendto(fd, hello, sizeof hello, 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
                fds.emplace_back(fd, address);
            }
            serve();
            uint8_t in[64];
            for (const auto& f : fds)
                if (Take(f.first, 4, 5 + 16 + 8, in))
                {
                    uint8_t answer[net_test::kChallengeAnswerSize];
                    net_test::WriteChallengeAnswer(answer, in + 5, 5000 + proven.size(), {});
                    sendto(f.first, answer, sizeof answer, 0, reinterpret_cast<const sockaddr*>(&server),
                           sizeof server);
                }
            serve();
            for (const auto& f : fds)
            {
                if (Take(f.first, 6, 5 + 16 + 1 + 4, in) && in[5 + 16] == kIDConnectionRequestAccepted)
                {
                    const uint8_t* t = in + 5 + 16 + 1;
                    sockaddr_in bound = {};
                    socklen_t length = sizeof bound;
                    getsockname(f.first, reinterpret_cast<sockaddr*>(&bound), &length);
                    proven.push_back(
                        {f.second, ntohs(bound.sin_port),
                         uint32_t(t[0]) << 24 | uint32_t(t[1]) << 16 | uint32_t(t[2]) << 8 | t[3], f.first});
                    continue;
                }
                close(f.first);
            }
        }
    }
    // In batches, each read by the server before the next, so that no connect is lost to a full
    // socket buffer on a slow machine.
    void Connect(const std::function<void()>& serve)
    {
        uint32_t id = 1;
        for (size_t first = 0; first < proven.size(); first += 256)
        {
            for (size_t i = first; i < std::min(proven.size(), first + 256); ++i)
            {
                const int fd = proven[i].fd >= 0 ? proven[i].fd : Bind(proven[i].address, proven[i].port);
                proven[i].fd = -1;
                if (fd < 0)
                    continue;
                net_test::SendConnect(fd, server, proven[i].ticket, id++ * 2654435761u);
                close(fd);
            }
            serve();
        }
    }
    // Proves `count` strangers and sends their connects, serving `peer` on the held clock, until it
    // holds that many links under way.
    void HoldUnderWay(Peer& peer, int count)
    {
        const auto serveBatch = [&] { ServeHeldBatch(peer); };
        Prove(count, serveBatch);
        ASSERT_EQ(static_cast<int>(proven.size()), count);
        Connect(serveBatch);
        ASSERT_TRUE(PumpUntil(serveBatch, [&] { return peer.GetLinksUnderWay() == count; }));
    }

private:
    // Waits at most 2 s for a datagram of `size` bytes of the handshake's kind at byte 4.
    static bool Take(int fd, uint8_t kind, ssize_t size, uint8_t* in)
    {
        for (int waited = 0; waited < 2000; ++waited)
        {
            const ssize_t got = recv(fd, in, 64, 0);
            if (got == size && std::memcmp(in, "VPKP", 4) == 0 && in[4] == kind)
                return true;
            if (got < 0)
            {
                pollfd p = {fd, POLLIN, 0};
                poll(&p, 1, 1);
            }
        }
        return false;
    }
};
} // namespace net_test
