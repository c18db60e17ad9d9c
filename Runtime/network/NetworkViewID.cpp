/*
 * Builds view ids and converts them to and from a bit form of 16 or 32 bits. The leading bits
 * select the form: 01 allocated and 00 scene in 16 bits, 101 allocated and 100 scene in 32 bits.
 * WriteViewID picks the shortest form that fits, and ReadViewID must mirror its field order and
 * widths exactly.
 */
#include "Runtime/network/NetworkViewID.h"

#include <cstdio>

#include "Host/peerkit/BitStream.h"

NetworkViewID NetworkViewID::Allocated(uint32_t id)
{
    NetworkViewID v;
    v.id = id;
    return v;
}

NetworkViewID NetworkViewID::Scene(uint32_t levelPrefix, uint32_t id)
{
    NetworkViewID v;
    v.levelPrefix = levelPrefix;
    v.id = id;
    v.type = kSceneID;
    return v;
}

bool IsEncodableViewID(const NetworkViewID& v)
{
    // The limits equal the widest fields below: 29 bits for an allocated id, 14 for a scene id and
    // 15 for its prefix. Any other type has no wire form.
    if (v.type == NetworkViewID::kAllocated)
        return v.id <= kMaxAllocatedViewID;
    if (v.type == NetworkViewID::kSceneID)
        return v.id <= kMaxSceneViewID && v.levelPrefix <= kMaxSceneViewPrefix;
    return false;
}

bool WriteViewID(BitStream& stream, const NetworkViewID& v)
{
    if (!IsEncodableViewID(v))
        return false;
    if (v.type == NetworkViewID::kAllocated)
    {
        // 16383 is the largest value of 14 bits, so id 16383 takes 16 bits in all and id 16384
        // takes 32.
        if (v.id <= 16383)
        {
            stream.WriteBits(0b01, 2);
            stream.WriteRaw(v.id, 14);
        }
        else
        {
            stream.WriteBits(0b101, 3);
            stream.WriteRaw(v.id, 29);
        }
    }
    else if (v.id < 1024 && v.levelPrefix <= 15)
    {
        // Both parts must fit: prefix 3 with id 1023 goes here, while prefix 16 with id 5 needs
        // the wide form.
        stream.WriteBits(0b00, 2);
        stream.WriteRaw(v.levelPrefix, 4);
        stream.WriteRaw(v.id, 10);
    }
    else
    {
        stream.WriteBits(0b100, 3);
        stream.WriteRaw(v.levelPrefix, 15);
        stream.WriteRaw(v.id, 14);
    }
    return true;
}

bool ReadViewID(BitStream& stream, NetworkViewID& v)
{
    v = NetworkViewID::Unassigned();
    // The shortest form has 16 bits, so anything less cannot hold an id.
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool wide = false, second = false;
    stream.ReadBit(wide);
    stream.ReadBit(second);
    if (!wide)
    {
        // second bit: 1 allocated, 0 scene
        if (second)
            return stream.ReadRaw(v.id, 14);
        v.type = NetworkViewID::kSceneID;
        return stream.ReadRaw(v.levelPrefix, 4) && stream.ReadRaw(v.id, 10);
    }
    const bool longForm = second;
    // Two bits are already consumed, so these are the remainders of a 64-bit and a 32-bit form.
    if (stream.GetNumberOfUnreadBits() < (longForm ? 62u : 30u))
        return false;
    bool allocated = false;
    stream.ReadBit(allocated);
    // Read into a temporary, so that a failed read leaves v unassigned.
    NetworkViewID read;
    read.type = allocated ? NetworkViewID::kAllocated : NetworkViewID::kSceneID;
    if (longForm)
    {
        // Never written; its bits are passed over and the id reads as 0.
        stream.IgnoreBits(61);
        v = read;
        return true;
    }
    bool ok = allocated ? stream.ReadRaw(read.id, 29)
                        : stream.ReadRaw(read.levelPrefix, 15) && stream.ReadRaw(read.id, 14);
    if (ok)
        v = read;
    return ok;
}

std::string ViewIDToString(const NetworkViewID& v)
{
    char text[64];
    if (v.type == NetworkViewID::kSceneID)
        snprintf(text, sizeof text, "SceneID: %u Level Prefix: %u", v.id, v.levelPrefix);
    else
        snprintf(text, sizeof text, "AllocatedID: %u", v.id);
    return text;
}
