#pragma once
// A stand-in master for the client's side of a refusal: it tells a link why it is refused (after a
// message of its own, when one is given) and closes the link without a goodbye, as a master past the
// refusals it holds does.
#include <cstdint>
#include <string>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/Peer.h"
#include "Host/peerkit/StringCompressor.h"
#include "Runtime/network/MasterServerClient.h"

namespace net_test
{
// Starts the stand-in on 127.0.0.1 at a port of its own; false when it cannot.
inline bool StartStandInMaster(Peer& master, SystemAddress& at)
{
    if (!master.Startup(4, 0, "127.0.0.1"))
        return false;
    master.SetMaximumIncomingConnections(4);
    return SystemAddress::FromText("127.0.0.1", master.GetBoundPort(), at);
}

inline void RefuseLink(Peer& master, const SystemAddress& link, const std::string& reason,
                       const std::string& message = "")
{
    if (!message.empty())
    {
        BitStream news;
        news.WriteU8(kIDMasterServerMessage);
        news.WriteU32(static_cast<uint32_t>(message.size()));
        news.WriteBytes(message.data(), message.size());
        master.Send(news, kReliableOrdered, link, false);
    }
    BitStream why;
    why.WriteU8(kIDNoFreeIncomingConnections);
    EncodeString(reason, 512, why);
    master.Send(why, kReliableOrdered, link, false);
    master.Flush();
    master.CloseConnection(link, false);
}
} // namespace net_test
