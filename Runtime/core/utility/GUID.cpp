/*
 * Fills 16 bytes from the kernel's random source, stamps the UUID version and variant bits on
 * them, and packs them into the four words that GUIDToString prints. getrandom is tried first and
 * /dev/urandom is the fallback; the GUID is zeroed when both fail. Both readers loop, because a
 * call may deliver fewer bytes than asked or be interrupted by a signal.
 */
#include "Runtime/core/utility/GUID.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "Runtime/core/log/Log.h"

namespace
{
bool ReadFromURandom(unsigned char* bytes, size_t count)
{
    int file;
    do
        file = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    while (file < 0 && errno == EINTR);
    if (file < 0)
        return false;
    size_t done = 0;
    while (done < count)
    {
        ssize_t got = read(file, bytes + done, count - done);
        if (got > 0)
            done += size_t(got);
        else if (got < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    close(file);
    return done == count;
}

// Falling back refills the whole buffer from its start, so a partial getrandom result is
// overwritten.
bool ReadRandomBytes(unsigned char* bytes, size_t count)
{
    size_t done = 0;
    while (done < count)
    {
        ssize_t got = getrandom(bytes + done, count - done, 0);
        if (got > 0)
            done += size_t(got);
        else if (got < 0 && errno == EINTR)
            continue;
        else
            return ReadFromURandom(bytes, count); // a kernel or sandbox without getrandom
    }
    return true;
}
} // namespace

void CreateGUID(GUID& guid)
{
    unsigned char bytes[16];
    if (!ReadRandomBytes(bytes, sizeof(bytes)))
    {
        LogMessage("Could not read random bytes for a GUID", 0, "", __LINE__, 1);
        std::memset(&guid, 0, sizeof(guid));
        return;
    }
    // Version 4 (random) in the high nibble of byte 6, the RFC 4122 variant in byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // Six random bits survive: 0xFF becomes 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    for (int word = 0; word < 4; ++word)
    {
        // Bytes 01 02 03 04 become the word 0x04030201 whatever the host's byte order.
        const unsigned char* b = bytes + word * 4;
        guid.data[word] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
}

core::string GUIDToString(const GUID& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    char text[32];
    for (int word = 0; word < 4; ++word)
    {
        // The word 0x04030201 comes out as "10203040".
        uint32_t value = guid.data[word];
        for (int nibble = 0; nibble < 8; ++nibble, value >>= 4)
            text[word * 8 + nibble] = kDigits[value & 0xF];
    }
    return core::string(text, sizeof(text));
}
