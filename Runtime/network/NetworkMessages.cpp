#include "Runtime/network/NetworkMessages.h"

#include "Host/peerkit/BitStream.h"

int PacketIdentifier(const uint8_t* bytes, size_t length)
{
    if (length == 0)
        return -1;
    if (bytes[0] == kNetIDTimestamp && length > 9)
        return bytes[9];
    return bytes[0];
}

uint32_t ClientInitBatchCount(int minimumViewIDs, uint32_t batchSize)
{
    if (batchSize == 0)
        return 0;
    const uint32_t minimum = minimumViewIDs < 1 ? 1u : static_cast<uint32_t>(minimumViewIDs);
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
    return bitsEach == 0 || count <= stream.GetNumberOfUnreadBits() / bitsEach;
}

bool ReadClientInit(BitStream& stream, ClientInitMessage& message)
{
    uint32_t count = 0;
    if (!stream.ReadI32(message.protocolVersion) || !stream.ReadI32(message.serverPlayer) ||
        !stream.ReadI32(message.clientPlayer) || !stream.ReadU32(message.batchSize) || !stream.ReadU32(count))
        return false;
    if (message.batchSize == 0 || !CountFitsStream(stream, count, 32))
        return false;
    message.batches.resize(count);
    for (uint32_t& batch : message.batches)
        stream.ReadU32(batch);
    return true;
}
