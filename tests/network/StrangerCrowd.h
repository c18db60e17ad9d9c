#pragma once
// Pieces of a crowd of strangers on loopback: addresses one per /24 network, and an ENet connect
// carrying a ticket sent from a plain socket that will never acknowledge the reply.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <enet/enet.h>
#include <string>

namespace net_test
{
// 127.A.B.1 for i = (A - 1) × 256 + B: each address a network of its own.
inline std::string NetworkAddress(int i)
{
    return "127." + std::to_string(1 + i / 256) + "." + std::to_string(i % 256) + ".1";
}

inline void SendConnect(int fd, const sockaddr_in& to, uint32_t ticket, uint32_t connectID)
{
    uint8_t bytes[sizeof(ENetProtocolHeader) + sizeof(ENetProtocolConnect)] = {};
    ENetProtocolHeader header;
    header.peerID = ENET_HOST_TO_NET_16(ENET_PROTOCOL_MAXIMUM_PEER_ID | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME);
    header.sentTime = 0;
    std::memcpy(bytes, &header, sizeof header);
    ENetProtocolConnect c = {};
    c.header.command = ENET_PROTOCOL_COMMAND_CONNECT | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
    c.header.channelID = 0xFF;
    c.header.reliableSequenceNumber = ENET_HOST_TO_NET_16(1);
    c.outgoingPeerID = 0;
    c.incomingSessionID = 0xFF;
    c.outgoingSessionID = 0xFF;
    c.mtu = ENET_HOST_TO_NET_32(1392);
    c.windowSize = ENET_HOST_TO_NET_32(32768);
    c.channelCount = ENET_HOST_TO_NET_32(2);
    c.packetThrottleInterval = ENET_HOST_TO_NET_32(5000);
    c.packetThrottleAcceleration = ENET_HOST_TO_NET_32(2);
    c.packetThrottleDeceleration = ENET_HOST_TO_NET_32(2);
    c.connectID = connectID;
    c.data = ENET_HOST_TO_NET_32(ticket);
    std::memcpy(bytes + sizeof header, &c, sizeof c);
    sendto(fd, bytes, sizeof bytes, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}
} // namespace net_test
