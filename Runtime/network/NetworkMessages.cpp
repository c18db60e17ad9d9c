/*
 * Builds and parses the engine's network messages on a BitStream, holding no state and sending
 * nothing itself. Writers of whole messages put the one-byte identifier first, except
 * WriteInstantiate, whose bytes travel inside a remote procedure call. Readers start after the
 * identifier, which PacketIdentifier and RelayedIdentifier pick out of raw bytes. Fields carry no
 * tags, so a writer and its reader must keep the same order. Counts from a peer pass
 * CountFitsStream before a vector is resized, and messages with view ids are built in a separate
 * stream that is appended once the ids are written.
 */
#include "Runtime/network/NetworkMessages.h"

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/Peer.h"
#include "Runtime/network/NetworkViewID.h"

int PacketIdentifier(const uint8_t* bytes, size_t length)
{
    if (length == 0)
        return -1;
    // The timestamp identifier takes one byte and its time eight, so the real identifier sits at
    // index 1 + 8 = 9. A shorter packet reports the timestamp identifier itself.
    if (bytes[0] == kNetIDTimestamp && length > 9)
        return bytes[9];
    return bytes[0];
}

uint32_t ClientInitBatchCount(int minimumViewIDs, uint32_t batchSize)
{
    if (batchSize == 0)
        return 0;
    const uint32_t minimum = minimumViewIDs < 1 ? 1u : static_cast<uint32_t>(minimumViewIDs);
    // Rounds up without adding batchSize to the minimum, a sum that could wrap. With batches of
    // 50, a minimum of 100 gives 99 / 50 + 1 = 2 and 101 gives 100 / 50 + 1 = 3.
    return (minimum - 1) / batchSize + 1;
}

void WriteClientInit(BitStream& stream, const ClientInitMessage& message)
{
    stream.WriteU8(kNetMsgClientInit);
    stream.WriteI32(message.protocolVersion);
    stream.WriteI32(message.serverPlayer);
    stream.WriteI32(message.clientPlayer);
    stream.WriteU32(message.batchSize);
    stream.WriteU32(static_cast<uint32_t>(message.batches.size()));
    for (uint32_t batch : message.batches)
        stream.WriteU32(batch);
}

bool CountFitsStream(const BitStream& stream, uint64_t count, size_t bitsEach)
{
    // Dividing the bits left, rather than multiplying the count, keeps a huge count from
    // overflowing. With 100 bits left and 32 for each element, 100 / 32 = 3 fit.
    return bitsEach == 0 || count <= stream.GetNumberOfUnreadBits() / bitsEach;
}

bool ReadClientInit(BitStream& stream, ClientInitMessage& message)
{
    uint32_t count = 0;
    if (!stream.ReadI32(message.protocolVersion) || !stream.ReadI32(message.serverPlayer) ||
        !stream.ReadI32(message.clientPlayer) || !stream.ReadU32(message.batchSize) || !stream.ReadU32(count))
        return false;
    // A batch takes 32 bits, so after this check the reads in the loop below have enough bits and
    // their results are not tested. On failure the fields read so far stay overwritten in message.
    if (message.batchSize == 0 || !CountFitsStream(stream, count, 32))
        return false;
    message.batches.resize(count);
    for (uint32_t& batch : message.batches)
        stream.ReadU32(batch);
    return true;
}

void WriteAddress(BitStream& stream, const SystemAddress& address)
{
    stream.WriteRaw(~address.binaryAddress, 32);
    stream.WriteU16(address.port);
}

bool ReadAddress(BitStream& stream, SystemAddress& address)
{
    uint32_t inverted = 0;
    uint16_t port = 0;
    // Asks for all 32 + 16 bits up front; address is assigned after both reads succeed, so a
    // failure leaves it as it was.
    if (stream.GetNumberOfUnreadBits() < 48 || !stream.ReadRaw(inverted, 32) || !stream.ReadU16(port))
        return false;
    address.binaryAddress = ~inverted;
    address.port = port;
    return true;
}

void WriteRequestClientInit(BitStream& stream)
{
    stream.WriteU8(kNetMsgRequestClientInit);
    stream.WriteI32(kNetworkProtocolVersion);
}

void WriteProxyClientInit(BitStream& stream, const SystemAddress& server, bool useNat)
{
    stream.WriteU8(kNetMsgProxyClientInit);
    stream.WriteI32(kProxyProtocolVersion);
    WriteAddress(stream, server);
    stream.WriteBit(false);
    stream.WriteBit(useNat);
    stream.WriteI32(kNetworkProtocolVersion);
}

void WriteProxyServerInit(BitStream& stream)
{
    stream.WriteU8(kNetMsgProxyServerInit);
    stream.WriteI32(kProxyProtocolVersion);
}

bool ReadProxyServerReply(BitStream& stream, int32_t& proxyVersion, uint16_t& relayPort)
{
    return stream.ReadI32(proxyVersion) && stream.ReadU16(relayPort);
}

void WriteToClientViaProxy(BitStream& stream, const SystemAddress& target, const BitStream& message)
{
    stream.WriteU8(kNetMsgToClientViaProxy);
    WriteAddress(stream, target);
    stream.WriteBytes(message.GetData(), message.GetNumberOfBytesUsed());
}

int RelayedIdentifier(const uint8_t* bytes, size_t length)
{
    if (length <= 7)
        return -1;
    // The framing is 1 identifier byte, 4 address bytes and 2 port bytes, so the inner message
    // begins at byte 7. An inner timestamp moves the real identifier on by 9, to byte 16.
    if (bytes[7] == kNetIDTimestamp)
        return length > 16 ? bytes[16] : -1;
    return bytes[7];
}

bool WriteRemoveRPCs(BitStream& stream, int32_t player, const NetworkViewID& viewID, uint32_t groupMask)
{
    // Built apart so that a view id without a wire form leaves stream untouched, without even the
    // identifier.
    BitStream body;
    body.WriteU8(kNetMsgRemoveRPCs);
    body.WriteI32(player);
    if (!WriteViewID(body, viewID))
        return false;
    body.WriteU32(groupMask);
    stream.WriteStream(body);
    return true;
}

bool ReadRemoveRPCs(BitStream& stream, int32_t& player, NetworkViewID& viewID, uint32_t& groupMask)
{
    return stream.ReadI32(player) && ReadViewID(stream, viewID) && stream.ReadU32(groupMask);
}

void WriteTesterRequest(BitStream& stream, int32_t port)
{
    stream.WriteU8(kNetMsgTesterRequest);
    stream.WriteI32(port);
}

void WriteTesterPortBlocked(BitStream& stream)
{
    stream.WriteU8(kNetMsgTesterPortBlocked);
}

const char* const kRPCNetworkInstantiate = "__RPCNetworkInstantiate";
const char* const kRPCRequestViewIDBatch = "__RPCRequestViewIDBatch";
const char* const kRPCReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
const char* const kRPCNetworkDestroy = "__RPCNetworkDestroy";

bool WriteInstantiate(BitStream& stream, const InstantiateMessage& message)
{
    BitStream body;
    body.WriteI32(message.group);
    for (uint32_t word : message.guid)
        body.WriteI32(static_cast<int32_t>(word));
    body.WriteU8(message.componentIndex);
    for (float f : message.position)
        body.WriteF32(f);
    for (float f : message.rotation)
        body.WriteF32(f);
    body.WriteI32(static_cast<int32_t>(message.viewIDs.size()));
    for (const NetworkViewID& id : message.viewIDs)
        if (!WriteViewID(body, id))
            return false;
    stream.WriteStream(body);
    return true;
}

bool ReadInstantiate(BitStream& stream, InstantiateMessage& message)
{
    int32_t count = 0;
    // Once a read fails, ok short-circuits the later ones, so a single test after the loops covers
    // all these fields.
    bool ok = stream.ReadI32(message.group);
    for (uint32_t& word : message.guid)
        ok = ok && stream.ReadU32(word);
    ok = ok && stream.ReadU8(message.componentIndex);
    for (float& f : message.position)
        ok = ok && stream.ReadF32(f);
    for (float& f : message.rotation)
        ok = ok && stream.ReadF32(f);
    // A compact view id takes at least 16 bits.
    if (!ok || !stream.ReadI32(count) || count < 0 ||
        !CountFitsStream(stream, static_cast<uint64_t>(count), 16))
        return false;
    message.viewIDs.resize(static_cast<size_t>(count));
    for (NetworkViewID& id : message.viewIDs)
        if (!ReadViewID(stream, id))
            return false;
    return true;
}
