/*
 * Checks that ShaderErrors acts as an ordered set: equal entries collapse into one, and iteration
 * follows a fixed order. Both come from operator< of ShaderError, where two entries count as equal
 * if neither ranks below the other. Most tests fill a list through AddShaderError, and the last
 * one compares two entries directly.
 */
#include "Runtime/gfx/ShaderErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Turns an entry into a text such as "E 30 a", so one comparison checks kind, line, message and
// order together.
std::vector<std::string> Listed(const ShaderErrors& errors)
{
    std::vector<std::string> out;
    for (const ShaderError& e : errors)
        out.push_back(std::string(e.warning ? "W " : "E ") + std::to_string(e.line) + " " +
                      e.message.c_str());
    return out;
}

TEST(ShaderErrorsTest, SameMessageLineAndKindIsListedOnce)
{
    ShaderErrors errors;
    errors.AddShaderError("Parse error: syntax error", 3, false);
    errors.AddShaderError("Parse error: syntax error", 3, false);
    EXPECT_EQ(1u, errors.size());
    // A different line or kind is another entry.
    errors.AddShaderError("Parse error: syntax error", 4, false);
    errors.AddShaderError("Parse error: syntax error", 3, true);
    EXPECT_EQ(3u, errors.size());

    // The short form of AddShaderError leaves the remaining fields at these defaults, with -1 as
    // the platform.
    const ShaderError& first = *errors.begin();
    EXPECT_EQ(-1, first.platform);
    EXPECT_TRUE(first.file.empty());
    EXPECT_TRUE(first.messageDetails.empty());
    EXPECT_FALSE(first.persistent);
}

TEST(ShaderErrorsTest, ErrorsComeFirstThenLineThenMessage)
{
    ShaderErrors errors;
    errors.AddShaderError("late warning", 2, true);
    errors.AddShaderError("b", 30, false);
    errors.AddShaderError("a", 30, false);
    errors.AddShaderError("No subshaders can run on this graphics card", -1, true);
    errors.AddShaderError("z", 5, false);
    errors.AddShaderError("Invalid channel binding (0 to 4)", 0, false);

    const std::vector<std::string> expected = {
        "E 0 Invalid channel binding (0 to 4)",
        "E 5 z",
        "E 30 a",
        "E 30 b",
        "W -1 No subshaders can run on this graphics card",
        "W 2 late warning",
    };
    EXPECT_EQ(expected, Listed(errors));
}

TEST(ShaderErrorsTest, HasErrorsIgnoresWarningsAndClearEmptiesTheList)
{
    ShaderErrors errors;
    EXPECT_FALSE(errors.HasErrors());
    // The list is not empty here, so HasErrors has to look at the kind of the entries and not at
    // their count.
    errors.AddShaderError("only a warning", 1, true);
    errors.AddShaderError("another warning", 7, true);
    EXPECT_FALSE(errors.HasErrors());
    errors.AddShaderError("an error", 9, false);
    EXPECT_TRUE(errors.HasErrors());

    errors.Clear();
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(errors.HasErrors());

    // An entry marked to stay survives a clear.
    errors.AddShaderError("kept", 1, false, true);
    errors.AddShaderError("dropped", 1, false);
    errors.Clear();
    // Stops the test if the list is empty, as begin() could not be dereferenced then.
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ("kept", errors.begin()->message);
}

TEST(ShaderErrorsTest, OrderingKeysIncludeFileAndPlatform)
{
    ShaderError a("m", 10, false, false);
    ShaderError b = a;
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    b.file = "x";
    b.line = 1;
    EXPECT_TRUE(a < b); // the file text ranks above the line
    b.file.clear();
    b.line = 10;
    // Only the platform differs now, and -1 ranks below 0.
    b.platform = 0;
    EXPECT_TRUE(a < b);
    // The details text does not take part in the order: two entries that differ only there are one.
    b.platform = -1;
    b.messageDetails = "details";
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
}
} // namespace
