#pragma once
// A user-space UDP relay on loopback: what a client sends to its front port goes to the server from
// a back socket of its own, and back, each datagram after a delay (a 2 × delayMs round trip); a
// filter may drop the client's.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/network/LoopbackSockets.h"

namespace net_test
{
class Relay
{
public:
    typedef std::function<bool(const uint8_t* bytes, size_t length)> Filter;
    // The front socket binds frontHost, the back one backHost, each on a port the system picks.
    Relay(uint16_t serverPort, int delayMs, Filter drop = nullptr, const std::string& frontHost = "127.0.0.1",
          const std::string& backHost = "127.0.0.1")
        : m_Server(To("127.0.0.1", serverPort)), m_DelayMs(delayMs), m_Drop(std::move(drop))
    {
        m_Front = BoundSocket(frontHost);
        m_Back = BoundSocket(backHost);
        m_Thread = std::thread([this] { Run(); });
    }
    ~Relay()
    {
        m_Stop = true;
        m_Thread.join();
        close(m_Front);
        close(m_Back);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;
    uint16_t Port() const
    {
        sockaddr_in a = {};
        socklen_t length = sizeof a;
        getsockname(m_Front, reinterpret_cast<sockaddr*>(&a), &length);
        return ntohs(a.sin_port);
    }

private:
    struct Held
    {
        std::chrono::steady_clock::time_point due;
        bool toServer;
        std::vector<uint8_t> bytes;
    };
    void Run()
    {
        std::deque<Held> held;
        sockaddr_in client = {};
        bool haveClient = false;
        while (!m_Stop)
        {
            pollfd fds[2] = {{m_Front, POLLIN, 0}, {m_Back, POLLIN, 0}};
            poll(fds, 2, 1);
            uint8_t in[2048];
            sockaddr_in from = {};
            socklen_t length = sizeof from;
            ssize_t got;
            while ((got = recvfrom(m_Front, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &length)) >
                   0)
            {
                client = from;
                haveClient = true;
                if (!m_Drop || !m_Drop(in, static_cast<size_t>(got)))
                    held.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(m_DelayMs),
                                    true, std::vector<uint8_t>(in, in + got)});
                length = sizeof from;
            }
            while ((got = recv(m_Back, in, sizeof in, 0)) > 0)
                held.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(m_DelayMs),
                                false, std::vector<uint8_t>(in, in + got)});
            // Delays are equal, so the queue is in the order of the times due.
            while (!held.empty() && held.front().due <= std::chrono::steady_clock::now())
            {
                const Held& h = held.front();
                if (h.toServer)
                    sendto(m_Back, h.bytes.data(), h.bytes.size(), 0,
                           reinterpret_cast<const sockaddr*>(&m_Server), sizeof m_Server);
                else if (haveClient)
                    sendto(m_Front, h.bytes.data(), h.bytes.size(), 0,
                           reinterpret_cast<const sockaddr*>(&client), sizeof client);
                held.pop_front();
            }
        }
    }
    sockaddr_in m_Server;
    int m_DelayMs;
    Filter m_Drop;
    int m_Front = -1, m_Back = -1;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};
} // namespace net_test
