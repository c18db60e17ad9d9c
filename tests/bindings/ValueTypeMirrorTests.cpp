// The managed value types and handle fields that bodies read in place agree with the native
// records, as the start-up check finds them.
#include <gtest/gtest.h>

#include <string>

#include "bindings/ValueTypeMirrors.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

TEST(ValueTypeMirrorTest, ManagedLayoutsMatchTheNativeRecords)
{
    mono_test::GetLoadedMonoManager();
    std::string report;
    EXPECT_TRUE(CheckValueTypeMirrors(report)) << report;
    EXPECT_TRUE(report.empty());
}
