/*
 * Backs the labelled string allocator and provides the text helpers: formatting, number parsing,
 * comparison, joining, hex conversion, version packing and the copy buffer. The printf-style
 * functions share one bounded stack buffer routine and differ in the string type they return. The
 * parsers and converters report no errors: odd input yields a defined value instead. The copy
 * buffer is the only state kept between calls, and it has no lock.
 */
#include "Runtime/core/strings/String.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/core/memory/MemoryManager.h"

namespace core
{
void* AllocateStringStorage(size_t bytes, int label)
{
    void* ptr = MallocWithLabel(bytes, 16, label, 0, "", __LINE__);
    // The standard string writes through whatever it gets; null would be a crash, not a report.
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

// StringAllocator passes its Label constant to both calls, so a block is freed under the label it
// was allocated with.
void FreeStringStorage(void* ptr, int label)
{
    FreeWithLabel(ptr, label);
}
} // namespace core

namespace
{
// Formatted text is cut at 10239 characters, leaving room for the terminator; truncation is not
// reported. The buffer sits on the caller's stack.
const size_t kFormatBufferSize = 10240;

// Formats into buf; on an encoding error the text is empty rather than undefined.
void FormatInto(char (&buf)[kFormatBufferSize], const char* format, va_list args)
{
    buf[0] = '\0';
    if (vsnprintf(buf, kFormatBufferSize, format, args) < 0)
        buf[0] = '\0';
}
} // namespace

// Uses up args: afterwards the caller may only call va_end on it, so formatting twice needs a
// va_copy.
std::string FormatStringV(const char* format, va_list args)
{
    char buf[kFormatBufferSize];
    FormatInto(buf, format, args);
    return std::string(buf);
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

// Formats directly rather than through FormatStringV, so no intermediate std::string is allocated
// on the global heap.
core::temp_string FormatTempString(const char* format, ...)
{
    char buf[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    FormatInto(buf, format, args);
    va_end(args);
    return core::temp_string(buf);
}

std::string IntToString(int32_t value)
{
    // The longest value, -2147483648, needs 11 characters and the terminator.
    char buf[16];
    snprintf(buf, sizeof(buf), "%i", value);
    return std::string(buf);
}

// Skips leading white space and stops at the first non-digit, as strtol does; text without a
// number gives 0.
int32_t StringToInt(const char* text)
{
    // The C library saturates at the range of long; keep that at 32 bits rather than wrapping.
    const long value = strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// Independent of the C locale, so the decimal separator is always a point. For "-12.5x" the value
// is -12.5 and count is 5; for "5." count is 1, as the point counts only with a digit after it.
// Leading white space is not skipped, and without digits the result is zero with count 0.
float StringToFloat(const char* text, int* count)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    const char* lastDigitEnd = text;
    double value = 0.0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10.0 + (*p - '0');
        lastDigitEnd = ++p;
    }
    if (*p == '.')
    {
        ++p;
        double scale = 0.1;
        while (*p >= '0' && *p <= '9')
        {
            value += (*p - '0') * scale;
            scale *= 0.1;
            lastDigitEnd = ++p;
        }
    }
    if (count != nullptr)
        *count = int(lastDigitEnd - text);
    // Digits accumulate in double and are rounded to float once, which keeps the error small.
    const float result = float(value);
    return negative ? -result : result;
}

// A text shorter than the prefix differs at its terminator and gives false; an empty prefix
// matches any text.
bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

int32_t CompareStringNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char ca = *a;
        char cb = *b;
        if (ca >= 'A' && ca <= 'Z')
            ca = char(ca + ('a' - 'A'));
        if (cb >= 'A' && cb <= 'Z')
            cb = char(cb + ('a' - 'A'));
        if (ca != cb)
            return int32_t(static_cast<signed char>(ca)) - int32_t(static_cast<signed char>(cb));
        if (ca == '\0')
            return 0;
    }
}

// Signed comparison puts bytes from 0x80 up before ASCII, unlike strcmp: 0xC3 against 'a' gives
// -61 - 97 = -158.
int32_t CompareString(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        if (*a != *b)
            return int32_t(static_cast<signed char>(*a)) - int32_t(static_cast<signed char>(*b));
        if (*a == '\0')
            return 0;
    }
}

std::string ConcatCStrings(const char* a, const char* b)
{
    const size_t lengthA = strlen(a);
    const size_t lengthB = strlen(b);
    std::string result;
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

// Builds a separate result with one reservation, so suffix may point into text.
std::string AppendCString(const std::string& text, const char* suffix)
{
    std::string result;
    const size_t length = strlen(suffix);
    result.reserve(text.size() + length);
    result.append(text);
    result.append(suffix, length);
    return result;
}

namespace
{
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Other characters count as 0, so "g5" reads as the byte 5.
    return 0;
}
} // namespace

// Reads exactly 2 * byteCount characters without looking for a terminator, so the caller must
// guarantee that length. "7f" becomes 7 * 16 + 15 = 127.
void HexStringToBytes(const char* hex, size_t byteCount, void* bytes)
{
    unsigned char* out = static_cast<unsigned char*>(bytes);
    for (size_t i = 0; i < byteCount; ++i)
        out[i] = static_cast<unsigned char>(HexDigitValue(hex[2 * i]) * 16 + HexDigitValue(hex[2 * i + 1]));
}

std::string BytesToHexString(const void* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    std::string result(count * 2, '\0');
    for (size_t i = 0; i < count; ++i)
    {
        result[2 * i] = kDigits[in[i] >> 4];
        result[2 * i + 1] = kDigits[in[i] & 15];
    }
    return result;
}

namespace
{
// Codes rise from d through a, b and f to p, so packed words of the same version number compare in
// that order. Unknown letters give 0 and sort first.
uint32_t ReleaseTypeCode(char c)
{
    switch (c)
    {
    case 'd':
    case 'D':
        return 2;
    case 'a':
    case 'A':
        return 4;
    case 'b':
    case 'B':
        return 6;
    case 'f':
    case 'F':
    case 'r':
    case 'R':
        return 8;
    case 'p':
    case 'P':
        return 10;
    default:
        return 0;
    }
}

// One BCD digit; characters are not validated, so keep whatever comes within 0 to 9.
uint32_t Digit(int value)
{
    // The second modulo handles negative values: -3 becomes 7, which still fits its four bits.
    return uint32_t(((value % 10) + 10) % 10);
}
} // namespace

uint32_t PackVersionString(const char* version)
{
    if (version == nullptr || version[0] == '\0')
        return 0;

    const char* p = version;
    int major = *p++ - '0';
    if (*p >= '0' && *p <= '8')
        major = major * 10 + (*p++ - '0');

    int minor = 0;
    int fix = 0;
    if (p[0] == '.' && p[1] != '\0')
    {
        minor = p[1] - '0';
        p += 2;
        if (p[0] == '.' && p[1] != '\0')
        {
            fix = p[1] - '0';
            p += 2;
        }
    }

    // Without a suffix the type is that of 'r' with build 0, so "4.6" packs to 0x04608000.
    uint32_t type = ReleaseTypeCode('r');
    int build = 0;
    // A text that ends on a "." ends there.
    if (*p != '\0' && !(p[0] == '.' && p[1] == '\0'))
    {
        type = ReleaseTypeCode(*p++);
        for (int i = 0; i < 3 && *p != '\0'; ++i)
            build = build * 10 + (*p++ - '0');
    }

    // Higher fields sit in higher bits, so comparing words compares major, minor, fix, type, then
    // build. "5.3.0b12" gives 0x05306012.
    return (Digit(major / 10) << 28) | (Digit(major) << 24) | (Digit(minor) << 20) | (Digit(fix) << 16) |
           (type << 12) | (Digit(build / 100) << 8) | (Digit(build / 10) << 4) | Digit(build);
}

namespace
{
core::string& SystemCopyBuffer()
{
    // Constructed on first use, so it does not depend on static initialisation order across files.
    static core::string s_Buffer;
    return s_Buffer;
}
} // namespace

core::string GetSystemCopyBuffer()
{
    return SystemCopyBuffer();
}

void SetSystemCopyBuffer(const core::string& text)
{
    SystemCopyBuffer() = text;
}
