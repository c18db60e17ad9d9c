#pragma once
// The master server fuzz input: packets one after another, each a header byte, a length byte and
// that many bytes (fewer at the end). Header bits 0-1 pick one of four links, bit 2 marks an event
// of the server's own peer (a connection made or lost) rather than bytes the link sent, bit 3 sends
// the packet to the connection tester, and bits 4-7 are the seconds that pass before it.
#include <cstddef>
#include <cstdint>
#include <vector>

enum MasterServerFuzzHeader
{
    kFuzzLinkMask = 3,
    kFuzzLocal = 4,
    kFuzzTester = 8,
    kFuzzSecondsShift = 4,
};

// Links: two on the server's own machine, one on a private network, one public.
inline const char* const kFuzzLinkAddresses[4] = {"127.0.0.1", "127.0.0.1", "192.168.1.7", "203.0.113.5"};
inline const uint16_t kFuzzLinkPorts[4] = {40001, 40002, 40003, 40004};

inline void AppendFuzzPacket(std::vector<uint8_t>& out, int link, int flags, int seconds,
                             const uint8_t* bytes, size_t size)
{
    out.push_back(uint8_t((link & kFuzzLinkMask) | flags | (seconds << kFuzzSecondsShift)));
    out.push_back(uint8_t(size));
    out.insert(out.end(), bytes, bytes + size);
}
