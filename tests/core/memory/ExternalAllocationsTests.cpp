/*
 * Checks the registry of externally allocated memory through its running total. That total is
 * shared by the whole process, so each test reads it first and compares against the start value.
 * This matters because the second test ends with 32 bytes still counted. The keys are made-up
 * pointers used only as identities.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/core/memory/ExternalAllocations.h"
#include "tests/core/log/LogCapture.h"

namespace
{
// Graphics code tags buffer names this way.
const void* BufferKey(uintptr_t name)
{
    // The tag is OR-ed over the name, so small names give distinct keys: 1 becomes 0xb0000001.
    return reinterpret_cast<const void*>(uintptr_t(0xb0000000u) | name);
}
} // namespace

TEST(ExternalAllocationsTest, RegisteredSizesAreTotalledUntilUnregistered)
{
    const size_t before = GetRegisteredExternalMemory();
    RegisterExternalAllocation(BufferKey(1), 1000, nullptr, "", 10);
    RegisterExternalAllocation(BufferKey(2), 500, BufferKey(1), "", 11);
    EXPECT_EQ(GetRegisteredExternalMemory(), before + 1500);
    // Key 2 was registered with key 1 as its third argument, yet removing key 1 takes off only its
    // own 1000 bytes.
    UnregisterExternalAllocation(BufferKey(1));
    EXPECT_EQ(GetRegisteredExternalMemory(), before + 500);
    // Unknown keys, keys already gone and key 0 change nothing.
    UnregisterExternalAllocation(BufferKey(1));
    UnregisterExternalAllocation(BufferKey(99));
    UnregisterExternalAllocation(nullptr);
    EXPECT_EQ(GetRegisteredExternalMemory(), before + 500);
    UnregisterExternalAllocation(BufferKey(2));
    EXPECT_EQ(GetRegisteredExternalMemory(), before);
}

TEST(ExternalAllocationsTest, SecondRegistrationOfAKeyIsAnErrorButCounted)
{
    const size_t before = GetRegisteredExternalMemory();
    LogCapture capture;
    RegisterExternalAllocation(BufferKey(7), 64, nullptr, "first.cpp", 5);
    RegisterExternalAllocation(BufferKey(7), 32, nullptr, "second.cpp", 6);
    const std::vector<ConsoleLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    char expected[256];
    snprintf(
        expected, sizeof(expected),
        "allocation 0x%p already registered @ first.cpp:l5 size 64; now calling from second.cpp:l6 size 32?",
        BufferKey(7));
    // Position 0 means nothing may stand before the message; the line number may follow anywhere.
    EXPECT_EQ(lines[0].text.find(expected), 0u) << lines[0].text;
    EXPECT_NE(lines[0].text.find("Line: 1148"), std::string::npos);
    // Both sizes count: 64 + 32 = 96.
    EXPECT_EQ(GetRegisteredExternalMemory(), before + 96);

    // The first record stays: unregistering takes its size off.
    UnregisterExternalAllocation(BufferKey(7));
    EXPECT_EQ(GetRegisteredExternalMemory(), before + 32);
}
