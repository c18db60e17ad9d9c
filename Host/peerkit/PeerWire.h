#pragma once
// What the peer's files share: the layout of its internal packets and of the datagrams beside ENet,
// and the byte and address helpers they are written with.
#include <cstddef>
#include <cstdint>
#include <enet/enet.h>

#include "Host/peerkit/Peer.h"

namespace peerkit
{
// Internal packets start with this byte; the engine's identifiers never use it.
const uint8_t kInternal = 0xF0;
// The verdict on a link that opened after its answer was accepted: u8 kInternal, u8 kVerdict, u8 id.
const uint8_t kVerdict = 3;
// The client names itself on its new link: u8 kInternal, u8 kIdentify, u64 guid.
const uint8_t kIdentify = 4;
const size_t kIdentifySize = 10;
// A sliced message (see kSlicedFrom): u8 kInternal, u8 kSliced, u32 length, then its bytes in
// packets of kSliceBytes, none else between them on the link.
const uint8_t kSliced = 5;
const size_t kSlicedSize = 6;
// After an accepted verdict, the index of the server's peer the link moved to (see MoveToLowPeer):
// u8 kInternal, u8 kMoved, u16 index. A message of its own, which a client that does not know it
// passes by (what it sends to its first index still reaches its link).
const uint8_t kMoved = 6;
const size_t kMovedSize = 4;
const size_t kNonceSize = 16;
const size_t kMacSize = 32;
const enet_uint32 kGoodbye = 1;
const uint8_t kUnconnectedMagic[4] = {'V', 'P', 'K', 'P'};
// Datagrams beside ENet: the magic, a type, then per type
//   ping, pong: u64 time;  hello: zeros;  challenge: nonce, u64 server guid;
//   answer: nonce, u64 client guid, mac;  verdict: nonce, u8 id, u32 ticket (0 unless accepted);
//   turned away: u32 ticket, u32 connect id (as the connect carried them), u8 id: a connect with a live
//   ticket the links under way had no room for.
enum
{
    kUnconnectedPing = 1,
    kUnconnectedPong = 2,
    kHello = 3,
    kChallenge = 4,
    kAnswer = 5,
    kAnswerVerdict = 6,
    kTurnedAway = 7,
};
const size_t kDatagramHeader = 5;
const size_t kPingSize = kDatagramHeader + 8;
const size_t kChallengeSize = kDatagramHeader + kNonceSize + 8;
// A hello is as long as the challenge it gets, so the server sends no more than it receives.
const size_t kHelloSize = kChallengeSize;
const size_t kAnswerSize = kDatagramHeader + kNonceSize + 8 + kMacSize;
const size_t kAnswerVerdictSize = kDatagramHeader + kNonceSize + 1 + 4;
const size_t kTurnedAwaySize = kDatagramHeader + 4 + 4 + 1;
// Tickets are nonces of their own kind: the step with this bit set.
const uint64_t kTicketKind = 1ull << 63;
const size_t kChannels = 2;

inline void PutU64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

inline void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

inline uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

inline uint64_t GetU64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline SystemAddress FromEnet(const ENetAddress& a)
{
    SystemAddress s;
    s.binaryAddress = a.host;
    s.port = a.port;
    return s;
}

inline ENetAddress ToEnet(const SystemAddress& s)
{
    ENetAddress a;
    a.host = s.binaryAddress;
    a.port = s.port;
    return a;
}
} // namespace peerkit
