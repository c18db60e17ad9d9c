// The real start-up: the Player installs the physics module and its service, and with
// --no-physics runs with physics inert.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/core/geometry/Ray.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/PhysicMaterial.h"
#include "tests/physics/PhysicsTestSupport.h"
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
    // Skips rather than fails where the Player has not been built or is not executable.
    if (access(PlayerPath().c_str(), X_OK) != 0)
        GTEST_SKIP() << "no Player at " << PlayerPath();
    const test_support::TemporaryFolder folder("physics-home");
    ASSERT_FALSE(folder.path().empty());
    const std::string& home = folder.path();
    const test_support::ChildRun with =
        test_support::RunChild({PlayerPath(), "--frames", "3", "--home", home});
    // A clean exit alone would not show that physics ran, so the output must also hold the start
    // line and lack the load error.
    EXPECT_EQ(with.status, 0) << with.output;
    EXPECT_EQ(with.output.find("Couldn't load physics"), std::string::npos) << with.output;
    EXPECT_NE(with.output.find("Physics: kit started"), std::string::npos) << with.output;

    const test_support::ChildRun without =
        test_support::RunChild({PlayerPath(), "--frames", "3", "--home", home, "--no-physics"});
    // Physics being absent must not be fatal: the error is logged and the run still exits with 0.
    EXPECT_EQ(without.status, 0) << without.output;
    EXPECT_NE(without.output.find("Couldn't load physics"), std::string::npos) << without.output;
}

namespace
{
// The separate type gives the test a suite name of its own, which the child's filter selects.
class InertPhysicsTest : public physics_test::PhysicsTest
{
};
} // namespace

// Runs only inside the inert child below: the kit never started.
TEST_F(InertPhysicsTest, WithoutTheKitEveryOperationIsInertAndGettersFallBack)
{
    if (getenv("VELTO_TEST_NO_PHYSICS") == nullptr)
        GTEST_SKIP() << "runs in the child started with the kit off";
    // Fatal on purpose: the fallback values below mean nothing if a kit is running.
    ASSERT_EQ(GetPhysicsSDK(), nullptr);
    ASSERT_EQ(GetPhysicsScene(), nullptr);
    PhysicsManager& manager = Manager();
    EXPECT_EQ(manager.GetMinPenetrationForPenalty(), 1.0F);
    manager.SetSolverIterationCount(50);
    // The setter is ignored without a kit: 50 was written, yet the getter still answers 6.
    EXPECT_EQ(manager.GetSolverIterationCount(), 6);
    manager.SetGravity(Vector3f(0.0F, -1.0F, 0.0F));
    manager.IgnoreLayerCollision(1, 2, true);
    EXPECT_FALSE(manager.GetIgnoreLayerCollision(1, 2));
    RaycastHit hit;
    // The mask -1 has every bit set, so no layer is filtered out and the miss comes from the
    // absent scene.
    EXPECT_FALSE(manager.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 10.0F, -1, &hit));
    EXPECT_EQ(manager.RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 10.0F, -1).Size(), 0u);
    EXPECT_FALSE(manager.CheckSphere(Vector3f(0, 0, 0), 1.0F, -1));
    EXPECT_EQ(manager.OverlapSphere(Vector3f(0, 0, 0), 1.0F, -1).Size(), 0u);
    // Colliders make no shape; materials keep their values without a kit material.
    BoxCollider* box = Add<BoxCollider>(MakeObject("box"));
    EXPECT_EQ(box->GetKitShape(), nullptr);
    PhysicMaterial* material = NewMaterial("Off");
    EXPECT_EQ(material->GetKitMaterial(), nullptr);
    // Unlike the manager's, these values live in the material itself, so they read back as set.
    material->SetBounciness(0.5F);
    material->SetFrictionCombine(1);
    material->SetFrictionDirection2(Vector3f(1, 0, 0));
    EXPECT_EQ(material->GetBounciness(), 0.5F);
    EXPECT_EQ(material->GetFrictionCombine(), 1);
}

TEST(PhysicsStartupTest, TheTestsOwnStartUpWithTheKitOffRunsInert)
{
    // The child inherits this variable; this process may already have started its own kit, so the
    // switch needs a fresh process.
    setenv("VELTO_TEST_NO_PHYSICS", "1", 1);
    const test_support::ChildRun run =
        test_support::RunChild({"/proc/self/exe", "--gtest_filter=InertPhysicsTest.*"});
    // Removed at once, or later children would inherit it and the inert test could run in this
    // process.
    unsetenv("VELTO_TEST_NO_PHYSICS");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Couldn't load physics"), std::string::npos) << run.output;
    // A skipped test or a filter that matches nothing also exits with 0, so the count proves that
    // the inert test really ran.
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}
