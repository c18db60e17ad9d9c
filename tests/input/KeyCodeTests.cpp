/*
 * Checks the two-way mapping between key names and key codes, first with chosen pairs and then
 * over the whole code range.
 */
#include <gtest/gtest.h>

#include "Runtime/input/KeyCodes.h"
#include "tests/input/InputTestSupport.h"

TEST(KeyCodes, NamesAndCodesBothWays)
{
    // Builds the name maps that both lookups read, so it must come first.
    input_test::EnsureInputClassesRegistered();
    const struct
    {
        const char* name;
        // Joysticks have 20 codes each: joystick 11 button 19 is 350 + 10 * 20 + 19 = 569. Code 0
        // means no key.
        int code;
    } kCases[] = {
        {"space", 32},
        {"left ctrl", 306},
        {"mouse 0", 323},
        {"joystick button 0", 330},
        {"joystick 1 button 0", 350},
        {"joystick 11 button 19", 569},
        {"world 95", 255},
        {"[9]", 265},
        {"f15", 296},
        {"\"", 34},
        // Case-sensitive, in range only, and nothing past f15.
        {"Space", 0},
        {"joystick 0 button 0", 0},
        {"joystick 12 button 0", 0},
        {"f16", 0},
        {"", 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.code, KeyCodeFromName(c.name)) << c.name;

    // Codes without a key give an empty name.
    EXPECT_EQ("", KeyCodeToName(37));
    EXPECT_EQ("", KeyCodeToName(65));
    EXPECT_EQ("", KeyCodeToName(0));
    EXPECT_EQ("down", KeyCodeToName(274));
    EXPECT_EQ("joystick 11 button 19", KeyCodeToName(569));
    // Every name leads back to its own code.
    for (int code = 1; code < kKeyCodeCount; ++code)
    {
        // Not every code has a name, so empty ones are skipped.
        const core::string& name = KeyCodeToName(code);
        if (!name.empty())
        {
            EXPECT_EQ(code, KeyCodeFromName(name)) << name;
        }
    }
}
