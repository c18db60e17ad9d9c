// Grapheme clusters from ICU's character break iterator, one per thread, opened on first use.
#include "Runtime/core/strings/TextElements.h"

#include <unicode/ubrk.h>

namespace core
{
namespace
{
struct ThreadBreakIterator
{
    ~ThreadBreakIterator()
    {
        if (iterator != nullptr)
            ubrk_close(iterator);
    }
    UBreakIterator* iterator = nullptr;
    bool failed = false;
};

// The thread's iterator over text, or null when ICU cannot make one.
UBreakIterator* IteratorOver(const uint16_t* text, size_t length)
{
    thread_local ThreadBreakIterator s_Break;
    UErrorCode status = U_ZERO_ERROR;
    if (s_Break.iterator == nullptr && !s_Break.failed)
    {
        s_Break.iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        s_Break.failed = U_FAILURE(status);
        if (s_Break.failed)
            s_Break.iterator = nullptr;
    }
    if (s_Break.iterator == nullptr || length > size_t(INT32_MAX))
        return nullptr;
    status = U_ZERO_ERROR;
    ubrk_setText(s_Break.iterator, reinterpret_cast<const UChar*>(text), int32_t(length), &status);
    return U_SUCCESS(status) ? s_Break.iterator : nullptr;
}

bool PairAt(const uint16_t* text, size_t length, size_t i)
{
    return i + 1 < length && text[i] >= 0xD800 && text[i] < 0xDC00 && text[i + 1] >= 0xDC00 &&
           text[i + 1] < 0xE000;
}
} // namespace

size_t NextTextElement(const uint16_t* text, size_t length, size_t index)
{
    if (text == nullptr || index >= length)
        return length;
    if (UBreakIterator* iterator = IteratorOver(text, length))
    {
        const int32_t next = ubrk_following(iterator, int32_t(index));
        return next == UBRK_DONE ? length : size_t(next);
    }
    // Without ICU: code points.
    return index + (PairAt(text, length, index) ? 2 : 1);
}

size_t PreviousTextElement(const uint16_t* text, size_t length, size_t index)
{
    if (text == nullptr || index == 0)
        return 0;
    if (index > length)
        index = length;
    if (UBreakIterator* iterator = IteratorOver(text, length))
    {
        // ICU takes an index inside a surrogate pair back to the pair's start first, which can skip
        // the boundary right before the pair: step forward to the last one before index.
        int32_t previous = ubrk_preceding(iterator, int32_t(index));
        if (previous == UBRK_DONE)
            previous = 0;
        for (int32_t next = ubrk_following(iterator, previous); next != UBRK_DONE && size_t(next) < index;
             next = ubrk_next(iterator))
            previous = next;
        return size_t(previous);
    }
    return index - (index >= 2 && PairAt(text, length, index - 2) ? 2 : 1);
}
} // namespace core
