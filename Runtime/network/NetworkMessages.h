#pragma once
// Identifiers and layouts of the engine's network messages. Readers take bytes from a peer:
// every count is checked against the bits left before anything is allocated.
#include <cstddef>
#include <cstdint>
#include <vector>

class BitStream;

enum NetworkMessageID
{
    kNetIDTimestamp = 27,
    kNetMsgStateUpdate = 127,
    kNetMsgStateInitial = 128,
    kNetMsgClientInit = 129,
    kNetMsgRemoveRPCs = 130,
    kNetMsgRequestClientInit = 131,
    kNetMsgProxyClientInit = 132,
    kNetMsgToServerViaProxy = 133,
    kNetMsgToClientViaProxy = 134,
    kNetMsgFromClientViaProxy = 135,
    kNetMsgProxyServerInit = 136,
    kNetMsgTesterRequest = 253,
    kNetMsgTesterPortBlocked = 254,
};

const int32_t kNetworkProtocolVersion = 1;

// The first byte, or byte 9 after a timestamp when the packet is longer than 9 bytes; -1 when empty.
int PacketIdentifier(const uint8_t* bytes, size_t length);

struct ClientInitMessage
{
    int32_t protocolVersion = kNetworkProtocolVersion;
    int32_t serverPlayer = 0;
    int32_t clientPlayer = 0;
    uint32_t batchSize = 0;
    std::vector<uint32_t> batches;
};

// Batches needed for the minimum of allocatable view ids (at least 1).
uint32_t ClientInitBatchCount(int minimumViewIDs, uint32_t batchSize);
void WriteClientInit(BitStream& stream, const ClientInitMessage& message);
// Reads after the identifier. False for a batch size 0 or a count whose batches are not in the stream.
bool ReadClientInit(BitStream& stream, ClientInitMessage& message);

// True when count elements of at least bitsEach bits can still be read.
bool CountFitsStream(const BitStream& stream, uint64_t count, size_t bitsEach);
