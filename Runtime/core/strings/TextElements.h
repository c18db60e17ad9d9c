#pragma once
// Boundaries of what a reader sees as one character in UTF-16 text: Unicode's extended grapheme
// clusters (a letter with its marks, an emoji with its modifiers and joined parts, a flag's pair).
#include <cstddef>
#include <cstdint>

namespace core
{
// The first boundary after index; length when index is at or past the last one.
size_t NextTextElement(const uint16_t* text, size_t length, size_t index);
// The last boundary before index; 0 when index is at or before the first one.
size_t PreviousTextElement(const uint16_t* text, size_t length, size_t index);
} // namespace core
