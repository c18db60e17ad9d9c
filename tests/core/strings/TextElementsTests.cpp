// Grapheme cluster boundaries: emoji sequences, flags, marks, Hangul syllables and CR LF are one
// character each; lone surrogates are characters of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/strings/TextElements.h"

namespace
{
// Views the char16_t text as the uint16_t units the functions take. The pointer belongs to text,
// so it holds only while that string lives unchanged.
const uint16_t* Units(const std::u16string& text)
{
    return reinterpret_cast<const uint16_t*>(text.data());
}

// Positions count UTF-16 units, not characters, so an emoji outside the basic plane takes two.
struct ClusterCase
{
    const char* name;
    std::u16string text;
    std::vector<size_t> boundaries; // after 0, up to the length
};
} // namespace

TEST(TextElements, ForwardAndBackwardStepsStopAtEachClusterBoundary)
{
    // In the family case "a" is 1 unit, the four emoji 8 and the three joiners 3, which puts the
    // cluster's end at 12.
    const ClusterCase cases[] = {
        {"emoji family", u"a\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466b", {1, 12, 13}},
        {"skin tone", u"\U0001F44D\U0001F3FDx", {4, 5}},
        {"two flags", u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", {4, 8}},
        {"odd regional indicator", u"\U0001F1EB\U0001F1F7\U0001F1E9", {4, 6}},
        {"combining marks", u"e\u0301\u0323o\u0308", {3, 5}},
        {"Hangul syllable from jamo", u"\u1100\u1161\u11A8\uAC00", {3, 4}},
        {"CR LF", u"a\r\nb", {1, 3, 4}},
        {"lone surrogates", u"\xD83Dx\xDE00", {1, 2, 3}},
        {"plain", u"abc", {1, 2, 3}},
    };
    for (const ClusterCase& c : cases)
    {
        const size_t length = c.text.size();
        std::vector<size_t> forward;
        // Each result is the next start index, so the loop ends only because every step moves
        // forward.
        for (size_t at = 0; at < length;)
            forward.push_back(at = core::NextTextElement(Units(c.text), length, at));
        EXPECT_EQ(c.boundaries, forward) << c.name;

        std::vector<size_t> backward;
        for (size_t at = length; at > 0;)
            backward.insert(backward.begin(), at = core::PreviousTextElement(Units(c.text), length, at));
        // Backward steps yield cluster starts, not ends. For "abc" they give {0, 1, 2}; dropping 0
        // and adding the length 3 makes the list comparable with boundaries.
        backward.erase(backward.begin());
        backward.push_back(length);
        EXPECT_EQ(c.boundaries, backward) << c.name;
    }
}

TEST(TextElements, IndicesInsideAClusterOrOutsideTheTextGoToTheNearestBoundaries)
{
    const std::u16string text = u"a\U0001F44D\U0001F3FDb"; // boundaries 0 1 5 6
    const size_t length = text.size();
    // Index 2 is the low half of the first pair. The skin tone at 3 and 4 joins the same cluster,
    // so the next boundary is 5.
    EXPECT_EQ(5u, core::NextTextElement(Units(text), length, 2));
    EXPECT_EQ(1u, core::PreviousTextElement(Units(text), length, 3));
    EXPECT_EQ(1u, core::PreviousTextElement(Units(text), length, 2)); // inside the first surrogate pair
    EXPECT_EQ(length, core::NextTextElement(Units(text), length, length));
    EXPECT_EQ(length, core::NextTextElement(Units(text), length, length + 9));
    // An index past the end acts as the length 6, so the step back lands on the start of "b".
    EXPECT_EQ(5u, core::PreviousTextElement(Units(text), length, length + 9));
    EXPECT_EQ(0u, core::PreviousTextElement(Units(text), length, 0));
    EXPECT_EQ(0u, core::NextTextElement(nullptr, 0, 0));
    EXPECT_EQ(0u, core::PreviousTextElement(Units(text), 0, 3));
}
