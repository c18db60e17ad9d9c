#pragma once
// Strict UTF-8: a sequence is well-formed only in its shortest form, with no surrogate code point
// and nothing above U+10FFFF. Header-only, in the host layer below the engine, so that both the
// host's property lists and the engine's text use this one walker.
#include <cstddef>
#include <cstdint>

namespace host
{
// Length of the well-formed UTF-8 sequence at bytes[i] of a text of size bytes; 0 when there is none.
inline size_t Utf8SequenceLength(const char* bytes, size_t size, size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    else
        return 0;
    if (length > size - i)
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// The code point of a well-formed sequence of length bytes (from Utf8SequenceLength).
inline uint32_t DecodeUtf8Sequence(const char* bytes, size_t length)
{
    static const unsigned char kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t code = static_cast<unsigned char>(bytes[0]) & kLeadMask[length];
    for (size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(bytes[k]) & 0x3F);
    return code;
}

// Appends UTF-8 text of size bytes as UTF-16 to out (a container of uint16_t with push_back); a
// byte that starts no well-formed sequence becomes U+FFFD.
template <typename Container> void AppendUtf8AsUtf16(const char* bytes, size_t size, Container& out)
{
    for (size_t i = 0; i < size;)
    {
        const size_t length = Utf8SequenceLength(bytes, size, i);
        if (length == 0)
        {
            out.push_back(uint16_t(0xFFFD));
            ++i;
            continue;
        }
        uint32_t code = DecodeUtf8Sequence(bytes + i, length);
        i += length;
        if (code >= 0x10000)
        {
            code -= 0x10000;
            out.push_back(uint16_t(0xD800 + (code >> 10)));
            out.push_back(uint16_t(0xDC00 + (code & 0x3FF)));
        }
        else
            out.push_back(uint16_t(code));
    }
}
} // namespace host
