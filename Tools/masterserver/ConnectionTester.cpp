// The connection tester: the NAT test and the connect-back test.
#include "Tools/masterserver/MasterServerService.h"

#include <cstdint>

#include "Runtime/network/ConnectionTest.h"
#include "Runtime/network/NetworkMessages.h"
#include "Tools/masterserver/MasterServerConstants.h"

namespace masterserver
{
ConnectionTester::ConnectionTester(const std::string& bindAddress, uint16_t port,
                                   const LinkLimits& startLimits)
    : Service(bindAddress, port, startLimits.links), limits(startLimits)
{
}

void ConnectionTester::DialEnded(const SystemAddress& target)
{
    auto dial = m_Dials.find(target.binaryAddress);
    if (dial != m_Dials.end() && dial->second.port == target.port)
        EndDial(dial);
}

std::map<uint32_t, ConnectionTester::Dial>::iterator
ConnectionTester::EndDial(std::map<uint32_t, Dial>::iterator dial)
{
    auto network = m_NetworkDials.find(NetworkOf(dial->first));
    if (network != m_NetworkDials.end() && --network->second == 0)
        m_NetworkDials.erase(network);
    m_DialEnds.erase({dial->second.until, dial->first});
    return m_Dials.erase(dial);
}

void ConnectionTester::Request(const PeerPacket& p, uint64_t now)
{
    const uint8_t id = p.data.empty() ? 0 : p.data[0];
    while (!m_DialEnds.empty() && now >= m_DialEnds.begin()->first)
        EndDial(m_Dials.find(m_DialEnds.begin()->second));
    if (p.local)
    {
        // A connect-back ends when its link opens (the server was reached: the link is closed at
        // once, and holds none of the server's slots) or fails.
        if (!p.outgoing)
            return;
        DialEnded(p.sender);
        if (id == kIDConnectionRequestAccepted)
            peer.CloseLink(p.sender, true, true);
        return;
    }
    if (!Spend(p.sender, 1, now))
        return;
    BitStream in(p.data.data(), p.data.size());
    in.IgnoreBits(8);
    BitStream out;
    if (id == kIDNatTypeDetectionRequest)
    {
        Note(p.sender, "NAT tests",
             "NAT test for " + p.sender.ToString() + ": type " + std::to_string(natType));
        out.WriteU8(kIDNatTypeDetectionResult);
        out.WriteU8(static_cast<uint8_t>(natType));
        Send(out, p.sender);
    }
    else if (id == kNetMsgTesterRequest)
    {
        int32_t port = 0;
        if (!in.ReadI32(port) || port < 1 || port > 65535)
        {
            Note(p.sender, "malformed connection test requests",
                 "malformed connection test request from " + p.sender.ToString());
            return;
        }
        if (portBlocked)
        {
            Note(p.sender, "connection tests answered blocked",
                 "connection test for " + p.sender.ToString() + ": port reported blocked");
            WriteTesterPortBlocked(out);
            Send(out, p.sender);
            return;
        }
        // Only back to the address that asked, one at a time, a few per network, and no more under
        // way than links.
        auto networkDials = m_NetworkDials.find(NetworkOf(p.sender.binaryAddress));
        if (m_Dials.count(p.sender.binaryAddress) || m_Dials.size() >= limits.links ||
            (networkDials != m_NetworkDials.end() && networkDials->second >= kDialsPerNetwork))
        {
            Note(p.sender, "connection tests refused (one under way)",
                 "refused a connection test for " + p.sender.ToString() +
                     ": one is under way for its address, or as many as its network may have");
            return;
        }
        Note(p.sender, "connection tests",
             "connection test for " + p.sender.ToString() + ": connecting back to port " +
                 std::to_string(port));
        if (peer.Connect(p.sender.ToString(false), static_cast<uint16_t>(port), "", kDialAttempts,
                         kDialIntervalMs))
        {
            const uint64_t until = now + kDialAttempts * kDialIntervalMs + 1000;
            m_Dials[p.sender.binaryAddress] = Dial{static_cast<uint16_t>(port), until};
            m_DialEnds.emplace(until, p.sender.binaryAddress);
            ++m_NetworkDials[NetworkOf(p.sender.binaryAddress)];
        }
    }
    else
        Note(p.sender, "unknown requests",
             "unknown request " + std::to_string(id) + " from " + p.sender.ToString());
}
} // namespace masterserver
