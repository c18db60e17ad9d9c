// The real start-up: the Player installs the physics module and its service, and with
// --no-physics runs with physics inert.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "Host/physicskit/PhysicsKit.h"
#include "tests/support/ChildRun.h"

namespace
{
std::string PlayerPath()
{
    return std::string(VELTO_APP_BUNDLE) + "/Player";
}
} // namespace

TEST(PhysicsStartupTest, ThePlayerStartsThePhysicsModuleOrRunsInertWithoutIt)
{
    if (access(PlayerPath().c_str(), X_OK) != 0)
        GTEST_SKIP() << "no Player at " << PlayerPath();
    char home[] = "/tmp/velto-physics-home-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    const test_support::ChildRun with =
        test_support::RunChild({PlayerPath(), "--frames", "3", "--home", home});
    EXPECT_EQ(with.status, 0) << with.output;
    EXPECT_EQ(with.output.find("Couldn't load physics"), std::string::npos) << with.output;
    EXPECT_NE(with.output.find("Physics: kit started"), std::string::npos) << with.output;

    const test_support::ChildRun without =
        test_support::RunChild({PlayerPath(), "--frames", "3", "--home", home, "--no-physics"});
    EXPECT_EQ(without.status, 0) << without.output;
    EXPECT_NE(without.output.find("Couldn't load physics"), std::string::npos) << without.output;
}
