#pragma once
// Network view ids and their compact wire form. Only ids the compact form can hold are written:
// a larger one would reach the peer truncated and name another view.
#include <cstdint>
#include <string>

class BitStream;

struct NetworkViewID
{
    enum
    {
        kAllocated = 0,
        kSceneID = 1,
    };
    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    uint32_t type = kAllocated;

    static NetworkViewID Unassigned() { return NetworkViewID(); }
    static NetworkViewID Allocated(uint32_t id);
    static NetworkViewID Scene(uint32_t levelPrefix, uint32_t id);

    bool operator==(const NetworkViewID& o) const
    {
        return levelPrefix == o.levelPrefix && id == o.id && type == o.type;
    }
    bool operator!=(const NetworkViewID& o) const { return !(*this == o); }
};

const uint32_t kMaxAllocatedViewID = 536870911;
const uint32_t kMaxSceneViewID = 16383;
const uint32_t kMaxSceneViewPrefix = 32767;

// False for an id the compact form cannot hold.
bool IsEncodableViewID(const NetworkViewID& viewID);
// Writes nothing and returns false for an id that is not encodable.
bool WriteViewID(BitStream& stream, const NetworkViewID& viewID);
// On failure the id is the unassigned one.
bool ReadViewID(BitStream& stream, NetworkViewID& viewID);

// "SceneID: %u Level Prefix: %u" or "AllocatedID: %u".
std::string ViewIDToString(const NetworkViewID& viewID);
