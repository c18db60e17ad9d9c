// Reply credit: what an address may be answered (challenges, verdicts, pongs) a second.
#include "Host/peerkit/Peer.h"

#include <algorithm>
#include <string>

namespace
{
// Replies (challenges, verdicts, pongs) one address gets a second, with as many at once: 200 players
// behind one address joining together send about 400 datagrams (the addresses whose credit is kept
// at most: kReplyAddresses).
const int kRepliesPerAddress = 1000;
} // namespace

bool Peer::SpendReply(const SystemAddress& from)
{
    const uint64_t now = PeerTimeMs();
    auto found = m_ReplyCredit.find(from.binaryAddress);
    if (found == m_ReplyCredit.end())
    {
        // Past the addresses kept, the one refilled longest ago is forgotten: one look-up, however
        // many addresses a flood comes from.
        if (m_ReplyCredit.size() >= kReplyAddresses && !m_CreditAge.empty())
        {
            m_ReplyCredit.erase(m_CreditAge.begin()->second);
            m_CreditAge.erase(m_CreditAge.begin());
        }
        found =
            m_ReplyCredit
                .emplace(from.binaryAddress, ReplyCredit{static_cast<double>(kRepliesPerAddress), now, false})
                .first;
        m_CreditAge.emplace(now, from.binaryAddress);
    }
    ReplyCredit& c = found->second;
    c.credit = std::min(static_cast<double>(kRepliesPerAddress),
                        c.credit + static_cast<double>(now - c.refilled) * kRepliesPerAddress / 1000.0);
    if (c.refilled != now)
    {
        m_CreditAge.erase(std::make_pair(c.refilled, from.binaryAddress));
        m_CreditAge.emplace(now, from.binaryAddress);
    }
    c.refilled = now;
    if (c.credit < 1)
    {
        // Once a run of refusals: the line costs more than the datagram it is about.
        if (c.refusing)
            return false;
        c.refusing = true;
        SystemAddress address;
        address.binaryAddress = from.binaryAddress;
        Note(address, "datagrams left unanswered (replies per address)",
             "Left datagrams of " + from.ToString(false) + " unanswered: its address asks more than " +
                 std::to_string(kRepliesPerAddress) + " replies a second");
        return false;
    }
    c.credit -= 1;
    c.refusing = false;
    return true;
}

size_t Peer::ReplyCreditBytesPerEntry()
{
    // The credit and its place in the index by refill time, each a tree node with the allocator's.
    return sizeof(std::pair<const uint32_t, ReplyCredit>) + sizeof(std::pair<uint64_t, uint32_t>) +
           2 * (32 + 16);
}
