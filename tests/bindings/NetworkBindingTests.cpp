// The network identifiers seen from scripts without a session: players, view ids and pings.
#include <gtest/gtest.h>

#include "Runtime/core/log/Log.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;

std::string CallNetwork(const char* method)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("NetworkProbes"), nullptr, method, nullptr, 0);
}

TEST_F(BindingSceneTest, NetworkPlayersAndViewIDs)
{
    mono_test::MonoLogCapture log;
    // A made player is player 0 whatever it was given; an unknown index has no address or guid.
    EXPECT_EQ(CallNetwork("Players"), "0|0|False|True|False|False|-1|0|0|0");
    EXPECT_EQ(log.CountLog(kLogTypeError, ""), 1);
    // (1, 2, 3) hashes to 1 ^ 2 ^ 3; equality is on all three words; no session owns anything.
    EXPECT_EQ(CallNetwork("ViewIDs"),
              "0|0|SceneID: 7 Level Prefix: 3|AllocatedID: 12|True|True|True|False|True|False|-1");
}

TEST_F(BindingSceneTest, PingReadAfterDestroyAnswersAsUnmeasured)
{
    EXPECT_EQ(CallNetwork("PingAfterDestroy"), "127.0.0.1|False|-1|[]|System.NullReferenceException:Object reference not set to an instance of an object");
}
} // namespace
