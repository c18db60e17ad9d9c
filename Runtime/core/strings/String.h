#pragma once
// Engine strings: std::basic_string whose storage comes from the memory manager under a label.
// Kept light on purpose: almost every file includes it.
#include <cstddef>
#include <cstdarg>
#include <cstdint>
#include <string>

#include "Runtime/core/memory/MemoryLabels.h"

namespace core
{
// Memory labels of the three string kinds ("String", "StaticString", "TempAlloc").
enum StringLabel
{
    kStringLabelString = kMemString,
    kStringLabelStaticString = kMemStaticString,
    kStringLabelTempAlloc = kMemTempAlloc,
};

// Out of line so that this header does not pull in the memory manager.
// Never returns null: throws std::bad_alloc, as every standard allocator must.
void* AllocateStringStorage(size_t bytes, int label);
void FreeStringStorage(void* ptr, int label);

template <typename T, int Label> class StringAllocator
{
public:
    typedef T value_type;
    typedef std::true_type is_always_equal;
    template <typename U> struct rebind
    {
        typedef StringAllocator<U, Label> other;
    };

    StringAllocator() noexcept {}
    template <typename U> StringAllocator(const StringAllocator<U, Label>&) noexcept {}

    T* allocate(size_t count) { return static_cast<T*>(AllocateStringStorage(count * sizeof(T), Label)); }
    void deallocate(T* ptr, size_t) noexcept { FreeStringStorage(ptr, Label); }

    template <typename U> bool operator==(const StringAllocator<U, Label>&) const noexcept { return true; }
    template <typename U> bool operator!=(const StringAllocator<U, Label>&) const noexcept { return false; }
};

template <int Label>
using basic_labelled_string = std::basic_string<char, std::char_traits<char>, StringAllocator<char, Label>>;

typedef basic_labelled_string<kStringLabelString> string;
// Process-wide strings that live until exit.
typedef basic_labelled_string<kStringLabelStaticString> static_string;
// Text built and dropped within one operation, on the calling thread's stack allocator.
typedef basic_labelled_string<kStringLabelTempAlloc> temp_string;
} // namespace core

// Text helpers. "std::string" results use the global operators (label "NewDelete").
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args);
core::temp_string FormatTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string IntToString(int32_t value);
int32_t StringToInt(const char* text);
// Sign, digits and an optional fraction; no exponent. count receives the characters consumed.
float StringToFloat(const char* text, int* count = nullptr);

bool StartsWith(const char* text, const char* prefix);
// Folds only 'A' to 'Z'; returns the difference of the first unequal characters as signed chars.
int32_t CompareStringNoCase(const char* a, const char* b);
int32_t CompareString(const char* a, const char* b);

std::string ConcatCStrings(const char* a, const char* b);
std::string AppendCString(const std::string& text, const char* suffix);

// Two characters per byte; characters are not validated.
void HexStringToBytes(const char* hex, size_t byteCount, void* bytes);
std::string BytesToHexString(const void* bytes, size_t count);

// Engine version text ("4.6.1f1") as one comparable BCD word (0x04618001).
uint32_t PackVersionString(const char* version);

uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed);
uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed);

// The text behind the script API's system copy buffer; meant for the main thread.
core::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const core::string& text);
