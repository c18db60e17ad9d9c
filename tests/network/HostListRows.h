#pragma once
// What a host list from the master lists, read as the game's client reads it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Runtime/network/MasterServerClient.h"

namespace net_test
{
// The address each row's link came from (the first field of its address cell), in the list's order;
// false when the bytes are not a whole host list.
inline bool ListedLinkAddresses(const std::vector<uint8_t>& reply, std::vector<std::string>* listed)
{
    BitStream in(reply.data(), reply.size());
    uint8_t id = 0;
    uint32_t rows = 0;
    if (!in.ReadU8(id) || id != kIDDatabaseQueryReply || !in.ReadU32(rows))
        return false;
    for (uint32_t r = 0; r < rows; ++r)
    {
        uint32_t cells = 0;
        if (!in.ReadU32(cells))
            return false;
        for (uint32_t c = 0; c < cells; ++c)
        {
            DatabaseCell cell;
            if (!ReadDatabaseCell(in, cell))
                return false;
            if (c == 9 && cell.binary.size() >= 16)
                listed->emplace_back(reinterpret_cast<const char*>(cell.binary.data()),
                                     strnlen(reinterpret_cast<const char*>(cell.binary.data()), 16));
        }
    }
    return true;
}

// Whether a host list lists a row whose link comes from the address.
inline bool ListsRowFrom(const std::vector<uint8_t>& reply, const std::string& address)
{
    std::vector<std::string> listed;
    if (!ListedLinkAddresses(reply, &listed))
        return false;
    for (const std::string& a : listed)
        if (a == address)
            return true;
    return false;
}
} // namespace net_test
