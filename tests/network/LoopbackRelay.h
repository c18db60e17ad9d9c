#pragma once
// A user-space UDP relay on loopback: what a client sends to its front port goes to the server from
// a back socket of its own, and back, each datagram after a delay (a 2 × delayMs round trip) on its
// clock (the steady clock unless given one); filters may drop the client's and the server's. It counts
// the round trips of the link as it carries them, whatever the clock: a datagram from the server is of
// one round more than the last one the server was given, and one from the client of the round of the
// last one the client was given. Pumped, it has no thread: the test carries its datagrams at each
// Pump(), so nothing it holds is late on a held clock however busy the machine is. Made without a
// clock of its own while a test holds a link clock (net_test::HeldLinkClock), it counts on that clock
// and is pumped at each of its passes.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/network/LoopbackSockets.h"
#include "tests/network/PeerTestTiming.h"

namespace net_test
{
class Relay
{
public:
    typedef std::function<bool(const uint8_t* bytes, size_t length)> Filter;
    // Milliseconds on the clock the delays are counted on.
    typedef std::function<uint64_t()> Clock;
    // Milliseconds a datagram from the server is held past the delay: those after it pass it.
    typedef std::function<uint64_t(const uint8_t* bytes, size_t length)> Hold;
    // The front socket binds frontHost, the back one backHost, each on a port the system picks.
    Relay(uint16_t serverPort, int delayMs, Filter drop = nullptr, const std::string& frontHost = "127.0.0.1",
          const std::string& backHost = "127.0.0.1", Clock now = nullptr, Filter dropFromServer = nullptr,
          Hold holdFromServer = nullptr, bool pumped = false)
        : m_Server(To("127.0.0.1", serverPort)), m_DelayMs(uint64_t(delayMs)), m_Drop(std::move(drop)),
          m_DropFromServer(std::move(dropFromServer)), m_HoldFromServer(std::move(holdFromServer)),
          m_Now(now ? std::move(now) : SteadyMs)
    {
        m_Front = BoundSocket(frontHost);
        m_Back = BoundSocket(backHost);
        if (!now && !pumped && (m_Carrier = HeldLinkClock::Held()) != nullptr)
        {
            m_Now = [] { return PeerTimeMs(); };
            m_Carrier->Carry(this, [this] { Pass(); });
        }
        else if (!pumped)
            m_Thread = std::thread([this] { Run(); });
    }
    ~Relay()
    {
        if (m_Carrier && HeldLinkClock::Held() == m_Carrier)
            m_Carrier->Drop(this);
        m_Stop = true;
        if (m_Thread.joinable())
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
    // The round of the last datagram from the server the client was given (0 before any): what the
    // client has of the server is at most so many round trips of the link old.
    uint64_t Round() const { return m_ClientHas.load(); }
    // The delay each way from now on (what the relay holds goes when it was due, so nothing passes
    // what came before it).
    void SetDelay(int delayMs) { m_DelayMs = uint64_t(delayMs); }
    // Datagrams from the server given to the client, and those a filter dropped.
    uint64_t ToClient() const { return m_ToClient.load(); }
    uint64_t Dropped() const { return m_Dropped.load(); }
    // One pass of a pumped relay: what has come is read and what is due is sent on.
    void Pump() { Pass(); }
    // Two whole passes of the relay: what came before the call was read and, when due, sent on.
    void Settle() const
    {
        const uint64_t from = m_Passes.load();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_Passes.load() < from + 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
    }

private:
    static uint64_t SteadyMs()
    {
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    }
    struct Held
    {
        uint64_t due;
        bool toServer;
        uint64_t round;
        std::vector<uint8_t> bytes;
    };
    void Run()
    {
        while (!m_Stop)
        {
            pollfd fds[2] = {{m_Front, POLLIN, 0}, {m_Back, POLLIN, 0}};
            poll(fds, 2, 1);
            Pass();
        }
    }
    void Pass()
    {
        std::deque<Held>& held = m_Held;
        uint8_t in[2048];
        sockaddr_in from = {};
        socklen_t length = sizeof from;
        ssize_t got;
        while ((got = recvfrom(m_Front, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &length)) > 0)
        {
            m_Client = from;
            m_HaveClient = true;
            if (!m_Drop || !m_Drop(in, static_cast<size_t>(got)))
                held.push_back(
                    {m_Now() + m_DelayMs, true, m_ClientHas.load(), std::vector<uint8_t>(in, in + got)});
            length = sizeof from;
        }
        while ((got = recv(m_Back, in, sizeof in, 0)) > 0)
            if (!m_DropFromServer || !m_DropFromServer(in, static_cast<size_t>(got)))
            {
                const uint64_t more = m_HoldFromServer ? m_HoldFromServer(in, static_cast<size_t>(got)) : 0;
                Held h = {m_Now() + m_DelayMs + more, false, m_ServerHas + 1,
                          std::vector<uint8_t>(in, in + got)};
                auto at = held.end();
                while (more > 0 && at != held.begin() && std::prev(at)->due > h.due)
                    --at;
                held.insert(at, std::move(h));
            }
            else
                ++m_Dropped;
        // In the order they came, but those held longer: a delay made shorter holds what came after
        // until what came before goes.
        while (!held.empty() && held.front().due <= m_Now())
        {
            const Held& h = held.front();
            if (h.toServer)
            {
                sendto(m_Back, h.bytes.data(), h.bytes.size(), 0,
                       reinterpret_cast<const sockaddr*>(&m_Server), sizeof m_Server);
                m_ServerHas = std::max(m_ServerHas, h.round);
            }
            else if (m_HaveClient)
            {
                sendto(m_Front, h.bytes.data(), h.bytes.size(), 0,
                       reinterpret_cast<const sockaddr*>(&m_Client), sizeof m_Client);
                m_ClientHas = std::max(m_ClientHas.load(), h.round);
                ++m_ToClient;
            }
            held.pop_front();
        }
        ++m_Passes;
    }
    sockaddr_in m_Server;
    std::atomic<uint64_t> m_DelayMs;
    Filter m_Drop, m_DropFromServer;
    Hold m_HoldFromServer;
    Clock m_Now;
    int m_Front = -1, m_Back = -1;
    std::atomic<bool> m_Stop{false};
    std::atomic<uint64_t> m_Passes{0};
    std::atomic<uint64_t> m_ClientHas{0}, m_ToClient{0}, m_Dropped{0};
    // Read and written only by the passes (the thread's, or the test's when pumped).
    std::deque<Held> m_Held;
    sockaddr_in m_Client = {};
    bool m_HaveClient = false;
    uint64_t m_ServerHas = 0;
    std::thread m_Thread;
    HeldLinkClock* m_Carrier = nullptr;
};
} // namespace net_test
