#pragma once
// Texts whose characters, as a reader sees them (Unicode's extended grapheme clusters), span
// several code points: one table for the tests of every text field and input path. Their
// boundaries come from ICU's character break iterator itself, not from the engine's use of it.
// Link ICU::uc.
#include <unicode/ubrk.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_support
{
struct GraphemeCase
{
    const char* name;
    const char* utf8;
};

// Each starts and ends with a one-unit letter, so that a cut inside a long character shows whether
// a short one after it was let in past it.
inline const std::vector<GraphemeCase>& GraphemeCases()
{
    static const std::vector<GraphemeCase> cases = {
        {"ZWJ family", "a\U0001F469\u200D\U0001F469\u200D\U0001F467b"},
        {"flags", "a\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EAb"},
        {"skin tone", "a\U0001F44D\U0001F3FDb"},
        {"Hangul L V T and L V jamo", "a\u1100\u1161\u11A8\u1112\u1161b"},
        {"Devanagari conjunct", "a\u0915\u094D\u0937\u093Fb"},
        {"Thai", "a\u0E19\u0E49\u0E33\u0E01\u0E35b"},
        {"combining marks", "ae\u0301\u0323o\u0308b"},
        {"ten people joined",
         "a\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466\u200D\U0001F468"
         "\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466\u200D\U0001F468\u200D\U0001F469b"},
        {"keycap", "a1\uFE0F\u20E3#\uFE0F\u20E3b"},
        {"tag sequence flag", "a\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007Fb"},
        {"eight marks on one letter", "ae\u0301\u0300\u0302\u0303\u0304\u0306\u0307\u0308b"},
        {"Devanagari with two viramas", "a\u0938\u094D\u0924\u094D\u0930\u0940b"},
    };
    return cases;
}

inline std::u16string Utf16(const std::string& utf8)
{
    std::u16string out(utf8.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(&out[0]), int32_t(out.size()), &length, utf8.data(),
                  int32_t(utf8.size()), &status);
    out.resize(U_SUCCESS(status) ? size_t(length) : 0);
    return out;
}

inline std::string Utf8(const std::u16string& utf16)
{
    std::string out(utf16.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(&out[0], int32_t(out.size()), &length, reinterpret_cast<const UChar*>(utf16.data()),
                int32_t(utf16.size()), &status);
    out.resize(U_SUCCESS(status) ? size_t(length) : 0);
    return out;
}

// ICU's boundaries of the text in UTF-16 units: 0, each cluster's end, the length last. Empty when
// ICU cannot segment it.
inline std::vector<size_t> IcuBoundaries(const std::u16string& text)
{
    std::vector<size_t> boundaries;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* iterator = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.data()),
                                         int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return boundaries;
    for (int32_t at = ubrk_first(iterator); at != UBRK_DONE; at = ubrk_next(iterator))
        boundaries.push_back(size_t(at));
    ubrk_close(iterator);
    return boundaries;
}

// The longest start of the text that ends on a boundary and has at most limit units.
inline size_t IcuCut(const std::vector<size_t>& boundaries, size_t limit)
{
    size_t cut = 0;
    for (size_t b : boundaries)
        if (b <= limit)
            cut = b;
    return cut;
}
} // namespace test_support
