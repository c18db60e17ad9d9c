#pragma once
// A crowd of strangers on loopback for the network benchmarks: each speaks the handshake (a hello, an
// answer, and on acceptance a connect with its ticket that never finishes), from a socket an address
// or a pool taking a new port every turn, within a rate of answers in all, on a thread of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <enet/enet.h>
#include <openssl/sha.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Host/peerkit/Peer.h"
#include "tests/network/ChallengeAnswer.h"
#include "tests/network/LoopbackSockets.h"
#include "tests/network/StrangerCrowd.h"

namespace bench_crowd
{
typedef std::chrono::steady_clock Clock;
using net_test::BoundSocket;

inline std::string CrowdAddress(int i)
{
    return "127." + std::to_string(1 + (i >> 16)) + "." + std::to_string((i >> 8) & 255) + "." +
           std::to_string(i & 255);
}

inline std::vector<uint8_t> KeyOf(const std::string& password)
{
    std::vector<uint8_t> key(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key.data());
    return password.empty() ? std::vector<uint8_t>() : key;
}

using net_test::SendConnect;

// The crowd: a socket per address (one entry each) or a pool of sockets taking a new port every
// turn (many each), within a rate of answers in all, each reply answered after delayMs.
class Crowd
{
public:
    // With `each` sockets an address (each keeping its port), the addresses are one per /24
    // (127.A.B.1). With connectDelayMs, each connect leaves that long after its ticket came (its round
    // trip, as the server reads it, that much longer than it is).
    Crowd(uint16_t port, int addresses, bool many, double answersPerSecond, int delayMs,
          const std::string& password, int each = 0, int connectDelayMs = 0)
        : m_Server(net_test::To("127.0.0.1", port)), m_Addresses(addresses), m_Many(many),
          m_Rate(answersPerSecond), m_DelayMs(delayMs), m_ConnectDelayMs(connectDelayMs),
          m_Key(KeyOf(password))
    {
        const int sockets = each > 0 ? addresses * each : many ? std::min(2000, addresses * 16) : addresses;
        for (int i = 0; i < sockets; ++i)
        {
            Stranger s;
            s.address = i % addresses;
            s.fd = BoundSocket(each > 0 ? net_test::NetworkAddress(s.address) : CrowdAddress(s.address));
            m_Strangers.push_back(s);
        }
        m_Thread = std::thread([this] { Run(); });
    }
    ~Crowd()
    {
        m_Stop = true;
        m_Thread.join();
        for (Stranger& s : m_Strangers)
            if (s.fd >= 0)
                close(s.fd);
    }
    long Answers() const { return m_Answers; }
    long Connects() const { return m_Connects; }

private:
    struct Stranger
    {
        int fd = -1;
        int address = 0;
        bool challenged = false;
        uint8_t nonce[16] = {};
        Clock::time_point due = Clock::now(); // its next send
        bool connecting = false;              // a connect waits for `due`
        uint32_t ticket = 0;
    };
    void Run()
    {
        std::mt19937 random(7);
        double credit = 0;
        Clock::time_point refilled = Clock::now();
        size_t next = 0;
        while (!m_Stop)
        {
            const Clock::time_point now = Clock::now();
            credit = std::min(m_Rate / 50 + 1,
                              credit + m_Rate * std::chrono::duration<double>(now - refilled).count());
            refilled = now;
            // Replies, each acted on after the delay.
            for (Stranger& s : m_Strangers)
            {
                uint8_t in[64];
                ssize_t got;
                while (s.fd >= 0 && (got = recv(s.fd, in, sizeof in, 0)) > 0)
                {
                    if (got == 29 && in[4] == 4)
                    {
                        std::memcpy(s.nonce, in + 5, 16);
                        s.challenged = true;
                        s.due = now + std::chrono::milliseconds(m_DelayMs);
                    }
                    else if (got == 26 && in[4] == 6)
                    {
                        if (in[21] == kIDConnectionRequestAccepted && m_ConnectDelayMs > 0)
                        {
                            s.ticket = uint32_t(in[22]) << 24 | uint32_t(in[23]) << 16 |
                                       uint32_t(in[24]) << 8 | in[25];
                            s.connecting = true;
                            s.challenged = false;
                            s.due = now + std::chrono::milliseconds(m_ConnectDelayMs);
                            continue;
                        }
                        if (in[21] == kIDConnectionRequestAccepted)
                        {
                            const uint32_t ticket = uint32_t(in[22]) << 24 | uint32_t(in[23]) << 16 |
                                                    uint32_t(in[24]) << 8 | in[25];
                            SendConnect(s.fd, m_Server, ticket, static_cast<uint32_t>(random()));
                            ++m_Connects;
                        }
                        // The turn ends: with many entries each, the address takes a new port.
                        s.challenged = false;
                        s.due = now + std::chrono::milliseconds(m_DelayMs);
                        if (m_Many)
                        {
                            close(s.fd);
                            s.address = (s.address + 1) % m_Addresses;
                            s.fd = BoundSocket(CrowdAddress(s.address));
                        }
                    }
                }
            }
            // Sends, within the rate in all, in turn from where the last pass stopped.
            for (size_t n = 0; n < m_Strangers.size() && credit >= 1; ++n)
            {
                Stranger& s = m_Strangers[(next + n) % m_Strangers.size()];
                if (s.fd < 0 || now < s.due)
                    continue;
                if (s.connecting)
                {
                    SendConnect(s.fd, m_Server, s.ticket, static_cast<uint32_t>(random()));
                    ++m_Connects;
                    s.connecting = false;
                    s.due = now + std::chrono::milliseconds(m_DelayMs);
                    continue;
                }
                if (s.challenged)
                {
                    uint8_t answer[net_test::kChallengeAnswerSize];
                    net_test::WriteChallengeAnswer(answer, s.nonce, 1 + static_cast<uint64_t>(random()),
                                                   m_Key);
                    sendto(s.fd, answer, sizeof answer, 0, reinterpret_cast<const sockaddr*>(&m_Server),
                           sizeof m_Server);
                    ++m_Answers;
                    credit -= 1;
                }
                else
                {
                    const uint8_t hello[29] = {'V', 'P', 'K', 'P', 3};
                    sendto(s.fd, hello, sizeof hello, 0, reinterpret_cast<const sockaddr*>(&m_Server),
                           sizeof m_Server);
                }
                // Unanswered, it asks again in a second.
                s.due = now + std::chrono::milliseconds(1000);
                next = (next + n + 1) % m_Strangers.size();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    sockaddr_in m_Server;
    int m_Addresses;
    bool m_Many;
    double m_Rate;
    int m_DelayMs;
    int m_ConnectDelayMs;
    std::vector<uint8_t> m_Key;
    std::vector<Stranger> m_Strangers;
    std::atomic<bool> m_Stop{false};
    std::atomic<long> m_Answers{0}, m_Connects{0};
    std::thread m_Thread;
};

} // namespace bench_crowd
