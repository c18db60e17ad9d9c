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
const int32_t kProxyProtocolVersion = 1;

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

struct SystemAddress;
struct NetworkViewID;

// The relay proxy's framing: an address is the bitwise inverted 32-bit address written raw, then
// the port.
void WriteAddress(BitStream& stream, const SystemAddress& address);
bool ReadAddress(BitStream& stream, SystemAddress& address);

void WriteRequestClientInit(BitStream& stream);
// The proxy never receives the server's password: the present bit is always 0.
void WriteProxyClientInit(BitStream& stream, const SystemAddress& server, bool useNat);
void WriteProxyServerInit(BitStream& stream);
// The proxy's reply after its identifier.
bool ReadProxyServerReply(BitStream& stream, int32_t& proxyVersion, uint16_t& relayPort);
// u8 134, the target's address, then the bytes of a message already built.
void WriteToClientViaProxy(BitStream& stream, const SystemAddress& target, const BitStream& message);
// The inner identifier of a 135 packet: byte 7, or byte 16 after a timestamp; -1 when too short.
int RelayedIdentifier(const uint8_t* bytes, size_t length);

bool WriteRemoveRPCs(BitStream& stream, int32_t player, const NetworkViewID& viewID, uint32_t groupMask);
// Reads after the identifier.
bool ReadRemoveRPCs(BitStream& stream, int32_t& player, NetworkViewID& viewID, uint32_t& groupMask);

void WriteTesterRequest(BitStream& stream, int32_t port);
void WriteTesterPortBlocked(BitStream& stream);

// The internal remote procedure calls.
extern const char* const kRPCNetworkInstantiate;
extern const char* const kRPCRequestViewIDBatch;
extern const char* const kRPCReceiveViewIDBatch;
extern const char* const kRPCNetworkDestroy;

const uint8_t kInstantiateGameObject = 255;

struct InstantiateMessage
{
    int32_t group = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
    uint8_t componentIndex = kInstantiateGameObject;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    std::vector<NetworkViewID> viewIDs;
};
// False when a view id has no compact form; nothing is written then.
bool WriteInstantiate(BitStream& stream, const InstantiateMessage& message);
// False for a view-id count that cannot be in the stream, before anything is allocated.
bool ReadInstantiate(BitStream& stream, InstantiateMessage& message);
