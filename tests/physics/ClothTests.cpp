// The cloth components on the real kit: the shared random state, the cloth scene pool, the
// interactive cloth's parameters, tearing and drape, and the skinned cloth's coefficients, fade,
// accelerations and hand-over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/physics/ClothRenderer.h"
#include "Runtime/physics/InteractiveCloth.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/SkinnedCloth.h"
#include "Runtime/physics/SphereCollider.h"
#include "tests/core/log/LogCapture.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace
{
float s_Delta = 0.02F;
float FixedDelta()
{
    return 0.02F;
}
float Delta()
{
    return s_Delta;
}
// The host is passed by address, so it sits at namespace scope and stays valid until TearDown
// clears it. Just the two time callbacks are supplied.
const PhysicsHost kTestHost = {nullptr, nullptr, &FixedDelta, nullptr, nullptr, nullptr, &Delta};

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". Tests use it to check that a message was logged exactly once.
int Count(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

class ClothTest : public physics_test::PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // The skip leaves SetUp here and the test body is not run, but TearDown still is, without
        // the test host having been set.
        if (GetPhysicsSDK() == nullptr)
            GTEST_SKIP() << "no kit";
        SetPhysicsHost(&kTestHost);
        // Tests change the frame delta and feed the smoothed frame time, so both start afresh;
        // otherwise results would depend on which test ran before.
        s_Delta = 0.02F;
        ResetClothSmoothedFrameTime();
    }
    void TearDown() override
    {
        // The order matters: the cloth step can release only scenes that are already empty, and it
        // still runs with the test host in place, which is therefore cleared last.
        PhysicsTest::TearDown();
        // Empty cloth scenes go at the next cloth step.
        PhysicsStepClothScenes();
        SetPhysicsHost(nullptr);
    }
    // An n x n grid of the given size in the xz plane, with normals up and texture coordinates.
    Mesh* Grid(int n, float size, bool uv = true)
    {
        Mesh* mesh = NewMesh();
        std::vector<Vector3f> points, normals;
        std::vector<Vector2f> uvs;
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
            {
                // Vertex (x, z) gets index z * n + x. With n = 5 and size 1, x runs through -0.5,
                // -0.25, 0, 0.25 and 0.5. n must be at least 2, because n - 1 is the divisor.
                points.push_back(Vector3f(-size / 2 + size * x / (n - 1), 0, -size / 2 + size * z / (n - 1)));
                normals.push_back(Vector3f(0, 1, 0));
                uvs.push_back(Vector2f(float(x) / (n - 1), float(z) / (n - 1)));
            }
        std::vector<uint32_t> triangles;
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x)
            {
                // The corners of one cell: for n = 3 and x = z = 0 they are a = 0, b = 1, c = 3, d
                // = 4, giving triangles 0 3 1 and 1 3 4. The edge order makes both face +y, in
                // line with the normals.
                const uint32_t a = uint32_t(z * n + x), b = a + 1, c = a + uint32_t(n), d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        // Without this call the mesh has no texture coordinates at all, which the renderer test
        // needs to see a missing channel.
        if (uv)
            mesh->SetUV(0, uvs.data(), uint32_t(uvs.size()));
        mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles, 0);
        return mesh;
    }
    // Needs no Create call: with the cloth enabled and its mesh assigned, tests expect the kit
    // cloth to exist on return.
    InteractiveCloth* Interactive(Mesh* mesh, const Vector3f& position)
    {
        Velto::GameObject* gameObject = MakeObject("cloth", position);
        InteractiveCloth* cloth = Add<InteractiveCloth>(gameObject);
        cloth->SetEnabled(true);
        cloth->SetSharedMesh(mesh);
        return cloth;
    }
    // The renderer gets its mesh before the cloth is added, and so also stands ahead of it in the
    // component list, which the destruction test relies on.
    SkinnedCloth* Skinned(Mesh* mesh)
    {
        Velto::GameObject* gameObject = MakeObject("flag");
        SkinnedMeshRenderer* renderer = Add<SkinnedMeshRenderer>(gameObject);
        renderer->SetMesh(mesh);
        SkinnedCloth* cloth = Add<SkinnedCloth>(gameObject);
        cloth->SetEnabled(true);
        // Create is called only if enabling has not already built the kit cloth, so a finished one
        // is not built twice.
        if (cloth->GetKitCloth() == nullptr)
            cloth->Create();
        return cloth;
    }
    // Looks the renderer up through the cloth's game object, so it works only while the cloth is
    // alive; a test that needs the renderer afterwards has to fetch it first.
    SkinnedMeshRenderer* RendererOf(SkinnedCloth* cloth)
    {
        return static_cast<SkinnedMeshRenderer*>(
            cloth->GetGameObject()->FindComponentOfClass(kClassIDSkinnedMeshRenderer));
    }
};

// ---- shared state -----------------------------------------------------------------------------

TEST(ClothRandomTest, TheSeededStateGivesTheKnownFirstThreeUnits)
{
    ClothRandom random;
    random.Seed();
    // State words are compared exactly, the units within 1e-7. The three draws depend on their
    // order, since each one moves the state on.
    EXPECT_EQ(random.s[1], 0x6c078966u);
    EXPECT_EQ(random.s[2], 0x714acb3fu);
    EXPECT_EQ(random.s[3], 0xdbffe6dcu);
    EXPECT_NEAR(random.NextUnit(), 0.99968457F, 1e-7F);
    EXPECT_NEAR(random.NextUnit(), 0.77426267F, 1e-7F);
    EXPECT_NEAR(random.NextUnit(), 0.68098378F, 1e-7F);
}

TEST(ClothPoolTest, OneSlotBelowTwoCoresElseFourPerCoreUpToThirtyTwo)
{
    // The counts sit on both sides of each limit: 1 core gives 1 slot but 2 give 8, and 8 cores
    // reach 32 exactly while 9 would give 36 and are capped.
    const unsigned cores[] = {0, 1, 2, 3, 4, 8, 9, 64};
    const int slots[] = {1, 1, 8, 12, 16, 32, 32, 32};
    for (size_t i = 0; i < sizeof(cores) / sizeof(cores[0]); ++i)
        EXPECT_EQ(ComputeClothPoolSize(cores[i]), slots[i]) << cores[i];
}

TEST_F(ClothTest, NewSkinnedClothsGoToTheLeastLoadedSceneAndEmptyScenesAreReleased)
{
    DynamicArray<NxScene*>& pool = *GetClothScenePool();
    // Two slots are the least that can show a second cloth going to a different scene.
    ASSERT_GE(pool.Size(), 2u);
    SkinnedCloth* big = Skinned(Grid(6, 1.0F));
    ASSERT_NE(nullptr, big->GetKitCloth());
    NxScene* first = &big->GetKitCloth()->getScene();
    EXPECT_EQ(first, pool[0]);
    // The next goes to an empty scene, then the lighter of the two.
    SkinnedCloth* small = Skinned(Grid(3, 1.0F));
    EXPECT_EQ(&small->GetKitCloth()->getScene(), pool[1]);
    // With just two slots both hold a cloth by now, so an empty one can be expected only from
    // three slots up.
    if (pool.Size() > 2)
    {
        EXPECT_EQ(PickClothScene(), pool[2]);
    }
    // Every slot loaded: the lightest wins, the earlier one on ties.
    std::vector<SkinnedCloth*> rest;
    // After this loop slot 0 holds 36 vertices and the others 9 each, so slots 1 and up tie for
    // the lightest and slot 1, the earliest, must win.
    for (uint32_t i = 2; i < pool.Size(); ++i)
        rest.push_back(Skinned(Grid(3, 1.0F)));
    for (uint32_t i = 0; i < pool.Size(); ++i)
        ASSERT_NE(pool[i], nullptr) << i;
    EXPECT_EQ(PickClothScene(), pool[1]);
    // A scene loses its last cloth: released at the next cloth step.
    DestroyGameObjectHierarchy(*small->GetGameObject());
    PhysicsStepClothScenes();
    // The slot goes back to null but stays in the pool, so the indices of the other scenes do not
    // shift.
    EXPECT_EQ(pool[1], nullptr);
    EXPECT_EQ(pool[0], first);
}

TEST_F(ClothTest, RecreatingTheMainSceneKeepsTheClothScenesThatStillHoldACloth)
{
    SkinnedCloth* cloth = Skinned(Grid(3, 1.0F));
    NxScene* scene = &cloth->GetKitCloth()->getScene();
    // A kit cloth lives inside its scene, so releasing that scene here would leave the component
    // holding a dead cloth.
    Manager().RecreateScene();
    EXPECT_EQ((*GetClothScenePool())[0], scene);
    EXPECT_EQ(&cloth->GetKitCloth()->getScene(), scene);
    PhysicsStepClothScenes();
    // An interactive cloth in the main scene keeps the main scene.
    InteractiveCloth* sheet = Interactive(Grid(3, 1.0F), Vector3f(0, 2, 0));
    NxScene* main = GetPhysicsScene();
    ASSERT_NE(nullptr, sheet->GetKitCloth());
    Manager().RecreateScene();
    EXPECT_EQ(GetPhysicsScene(), main);
}

// ---- interactive cloth ------------------------------------------------------------------------

TEST_F(ClothTest, ParametersAreCorrectedWithTheirMessagesAndSwitchTheKitFlags)
{
    InteractiveCloth* cloth = Interactive(Grid(5, 1.0F), Vector3f(0, 2, 0));
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    struct Case
    {
        // A pointer to a member of the base class, so one loop can drive different float setters
        // on the same cloth.
        void (Cloth::*set)(float);
        float value, stored;
        const char* message;
    };
    const Case cases[] = {
        {&Cloth::SetBendingStiffness, 1.5F, 1.0F, "value must be smaller than or equal to 1"},
        {&Cloth::SetBendingStiffness, -1.0F, 0.0F, "value must be greater than or equal to 0"},
        {&Cloth::SetStretchingStiffness, 2.0F, 1.0F, "value must be smaller than or equal to 1"},
        {&Cloth::SetDamping, -0.5F, 0.0F, "value must be greater than or equal to 0"},
        {&Cloth::SetThickness, -1.0F, 0.0F, "value must be greater than 0"},
    };
    for (const Case& c : cases)
    {
        // The capture is renewed for each row because rows share message texts; one capture for
        // the whole loop would count a text twice.
        LogCapture log;
        (cloth->*c.set)(c.value);
        EXPECT_EQ(Count(log.Text(), c.message), 1) << c.message << log.Text();
    }
    // Bending was set by two rows in turn: 1.5 was cut to 1, then -1 was raised to 0, and the
    // later one stands.
    EXPECT_EQ(cloth->GetBendingStiffness(), 0.0F);
    EXPECT_EQ(cloth->GetStretchingStiffness(), 1.0F);
    // The kit's bending flag follows the value on the live cloth: above 0 it is set, at 0 it is
    // cleared again.
    cloth->SetBendingStiffness(0.5F);
    EXPECT_NE(cloth->GetKitCloth()->getFlags() & NX_CLF_BENDING, 0u);
    cloth->SetBendingStiffness(0.0F);
    EXPECT_EQ(cloth->GetKitCloth()->getFlags() & NX_CLF_BENDING, 0u);
    LogCapture log;
    cloth->SetFriction(3.0F);
    EXPECT_EQ(cloth->GetFriction(), 1.0F);
    EXPECT_EQ(Count(log.Text(), "value must be smaller than or equal to 1"), 1);
}

TEST_F(ClothTest, SwitchingTearingOnRebuildsWithDoubleCapacityAndAChangeOnlyRetunesTheKit)
{
    InteractiveCloth* cloth = Interactive(Grid(5, 1.0F), Vector3f(0, 2, 0));
    EXPECT_EQ(cloth->GetKitCloth()->getFlags() & NX_CLF_TEARABLE, 0u);
    cloth->SetTearFactor(0.5F);
    // Fetched after the setter, because switching tearing on replaces the kit cloth and a pointer
    // taken before would be stale.
    NxCloth* torn = cloth->GetKitCloth();
    ASSERT_NE(nullptr, torn);
    EXPECT_NE(torn->getFlags() & NX_CLF_TEARABLE, 0u);
    // The kit gets the component's factor plus one: 0.5 becomes 1.5, and 0.7 below becomes 1.7.
    EXPECT_FLOAT_EQ(torn->getTearFactor(), 1.5F);
    // Room for twice the vertices and indices.
    std::vector<Vector3f> positions(50);
    // The 5 x 5 grid has 25 vertices, so the array holds 50. The call is given no length, so the
    // array itself must be large enough for what the kit writes.
    torn->getPositions(positions.data());
    cloth->SetTearFactor(0.7F);
    // The same pointer shows that a new factor on a cloth that is already tearable does not
    // rebuild it, so its simulated state is kept.
    EXPECT_EQ(cloth->GetKitCloth(), torn);
    EXPECT_FLOAT_EQ(torn->getTearFactor(), 1.7F);
}

TEST_F(ClothTest, AClothDrapesOverASphereColliderInTheFixedStep)
{
    Velto::GameObject* ball = MakeObject("ball");
    Add<SphereCollider>(ball)->SetRadius(0.5F);
    InteractiveCloth* cloth = Interactive(Grid(10, 2.0F), Vector3f(0, 1, 0));
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    EXPECT_EQ(cloth->GetVertexCount(), 100);
    // 150 steps of 0.02 s are 3 s of simulated time, enough for the sheet to drop from y = 1 onto
    // the ball and settle around it.
    for (int i = 0; i < 150; ++i)
    {
        cloth->FixedUpdate();
        PhysicsFixedStep();
    }
    float highest = -10.0F, lowest = 10.0F;
    for (int i = 0; i < cloth->GetVertexCount(); ++i)
    {
        const Vector3f& p = cloth->GetVertices()[i];
        // The ball is centred on the origin and the vertices are in world space, so the length is
        // the distance from its centre. 0.48 allows a vertex to sink 0.02 into the radius of 0.5.
        EXPECT_GT(Magnitude(p), 0.48F) << i;
        highest = std::max(highest, p.y);
        lowest = std::min(lowest, p.y);
    }
    // The top must still rest near the ball's highest point at 0.5 while the edges hang below its
    // centre; a cloth that slid off fails the first check, one that stayed flat the second.
    EXPECT_GT(highest, 0.45F);
    EXPECT_LT(lowest, 0.0F);
    EXPECT_GT(cloth->GetPendingDataCount(), 0);
}

TEST_F(ClothTest, AttachingToAColliderOnAnInactiveObjectFailsAndDisablingMakesTheClothStatic)
{
    // The post stands exactly on the sheet's first corner. Grid vertices are 0.25 apart and the
    // sphere's radius is 0.1, so a single vertex is in reach, hence the count of 1 below.
    Velto::GameObject* post = MakeObject("post", Vector3f(-0.5F, 2, -0.5F));
    SphereCollider* sphere = Add<SphereCollider>(post);
    sphere->SetRadius(0.1F);
    InteractiveCloth* cloth = Interactive(Grid(5, 1.0F), Vector3f(0, 2, 0));
    cloth->SetThickness(0.05F);
    cloth->Create();
    post->Deactivate();
    EXPECT_FALSE(cloth->AttachToCollider(sphere, false, false));
    post->Activate();
    EXPECT_TRUE(cloth->AttachToCollider(sphere, false, false));
    EXPECT_EQ(cloth->GetKitCloth()->getNbAttachedVertices(), 1u);
    cloth->SetEnabled(false);
    // Comparing the masked value with both flags, not just with nonzero, fails if either of the
    // two is left out.
    EXPECT_EQ(cloth->GetKitCloth()->getFlags() & (NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION),
              uint32_t(NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION));
    cloth->SetEnabled(true);
    EXPECT_EQ(cloth->GetKitCloth()->getFlags() & (NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION), 0u);
    // Its collider going away lets the cloth go.
    DestroyObjectChecked(sphere);
    EXPECT_EQ(cloth->GetKitCloth()->getNbAttachedVertices(), 0u);
    // One more update and step after the collider is gone exercise the simulation without it.
    cloth->FixedUpdate();
    PhysicsFixedStep();
    // Invisibility and disabling each hold the simulation until both are undone.
    cloth->SetEnabled(false);
    cloth->SetSuspended(true);
    cloth->SetEnabled(true);
    EXPECT_TRUE(cloth->IsPaused());
    cloth->SetSuspended(false);
    EXPECT_FALSE(cloth->IsPaused());
}

TEST_F(ClothTest, RandomAccelerationSpreadsOnlyTheAxesItNames)
{
    InteractiveCloth* cloth = Interactive(Grid(3, 1.0F), Vector3f(0, 2, 0));
    cloth->SetRandomAcceleration(Vector3f(1, 0, 0));
    float smallest = 1.0F, largest = -1.0F;
    for (int i = 0; i < 200; ++i)
    {
        cloth->FixedUpdate();
        const NxVec3 a = cloth->GetKitCloth()->getExternalAcceleration();
        EXPECT_EQ(a.y, 0.0F);
        EXPECT_EQ(a.z, 0.0F);
        EXPECT_GE(a.x, -1.0F);
        // The small margin leaves room for float rounding at the upper end.
        EXPECT_LT(a.x, 1.0F + 1e-6F);
        smallest = std::min(smallest, a.x);
        largest = std::max(largest, a.x);
    }
    // If the draws are evenly spread, one in ten falls below -0.8, so 200 misses in a row have a
    // chance of 0.9 to the power of 200, under one in a billion.
    EXPECT_LT(smallest, -0.8F);
    EXPECT_GT(largest, 0.8F);
}

// ---- skinned cloth ----------------------------------------------------------------------------

TEST_F(ClothTest, CoefficientsDefaultForNewVerticesAndTheFadeScalesOnlyWhatTheKitGets)
{
    SkinnedCloth* cloth = Skinned(Grid(4, 1.0F));
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    // Held by reference, so the check after LateUpdate reads the component's current values and
    // would notice if the fade were written into them.
    const DynamicArray<ClothConstrainCoefficients>& coefficients = cloth->GetCoefficients();
    // Fatal on purpose: the lines below index element 3, which must exist.
    ASSERT_EQ(coefficients.Size(), 16u);
    EXPECT_EQ(coefficients[3].maxDistance, 0.05F);
    EXPECT_EQ(coefficients[3].maxDistanceBias, 0.0F);
    EXPECT_EQ(coefficients[3].collisionSphereRadius, 0.5F);
    EXPECT_EQ(coefficients[3].collisionSphereDistance, 0.0F);
    // A plain enable fades in over 0.1 s: at half way the kit gets half of each max distance.
    cloth->SetEnabled(false);
    cloth->SetEnabled(true);
    s_Delta = 0.05F;
    cloth->LateUpdate();
    // 0.05 s of a 0.1 s fade gives 0.5, so the kit receives 0.05 * 0.5 = 0.025 while the stored
    // distance stays at 0.05.
    EXPECT_FLOAT_EQ(cloth->GetFadeCurrent(), 0.5F);
    EXPECT_FLOAT_EQ(cloth->GetKitCloth()->getConstrainMaxDistance(3), 0.025F);
    EXPECT_EQ(coefficients[3].maxDistance, 0.05F);
    cloth->LateUpdate();
    EXPECT_EQ(cloth->GetFadeCurrent(), 1.0F);
    EXPECT_FLOAT_EQ(cloth->GetKitCloth()->getConstrainMaxDistance(3), 0.05F);
    // A wrong length is refused with its message.
    std::vector<ClothConstrainCoefficients> wrong(15);
    LogCapture log;
    EXPECT_FALSE(cloth->SetCoefficients(wrong.data(), uint32_t(wrong.size())));
    EXPECT_EQ(Count(log.Text(), "Number of coefficients must match number of vertices!"), 1);
    std::vector<ClothConstrainCoefficients> right(16);
    right[3].maxDistance = 0.2F;
    EXPECT_TRUE(cloth->SetCoefficients(right.data(), 16));
    // The fade has reached 1, so 0.2 arrives unscaled, and it does so without another LateUpdate.
    EXPECT_FLOAT_EQ(cloth->GetKitCloth()->getConstrainMaxDistance(3), 0.2F);
}

TEST_F(ClothTest, FadingOutAtOnceDisablesAtTheNextLateUpdate)
{
    SkinnedCloth* cloth = Skinned(Grid(3, 1.0F));
    // A single frame of 0.1 s completes the default fade, so the fade-out starts from a fully
    // visible cloth.
    s_Delta = 0.1F;
    cloth->LateUpdate(); // faded in
    EXPECT_EQ(cloth->GetFadeCurrent(), 1.0F);
    cloth->SetEnabledFading(false, 0.0F);
    // Even with a fade time of 0 the cloth stays enabled until LateUpdate, which is also where the
    // renderer loses its link.
    EXPECT_TRUE(cloth->GetEnabled());
    cloth->LateUpdate();
    EXPECT_FALSE(cloth->GetEnabled());
    EXPECT_EQ(RendererOf(cloth)->GetClothLink(), nullptr);
}

TEST_F(ClothTest, AStillRootWithoutRandomAccelerationPassesExactlyTheExternalAcceleration)
{
    SkinnedCloth* cloth = Skinned(Grid(3, 1.0F));
    cloth->SetExternalAcceleration(Vector3f(0.25F, -3.5F, 7.0F));
    // Several frames at rest make sure that no inertia builds up. The three values have exact
    // binary forms, so they can be compared without a tolerance.
    for (int i = 0; i < 3; ++i)
        cloth->LateUpdate();
    const NxVec3 a = cloth->GetKitCloth()->getExternalAcceleration();
    EXPECT_EQ(a.x, 0.25F);
    EXPECT_EQ(a.y, -3.5F);
    EXPECT_EQ(a.z, 7.0F);
    // A moving root adds its inertia.
    cloth->GetGameObject()->GetTransform()->SetPosition(Vector3f(1, 0, 0));
    cloth->LateUpdate();
    EXPECT_NE(cloth->GetKitCloth()->getExternalAcceleration().x, 0.25F);
}

TEST_F(ClothTest, AMeshSwapRebuildsTheClothAndTeleportsItToTheSkinnedPose)
{
    SkinnedCloth* cloth = Skinned(Grid(3, 1.0F));
    // Sized for the second mesh, 4 x 4 vertices; the first mesh has 9, so the same array covers
    // both hand-overs.
    std::vector<Vector3f> skinned(16);
    for (size_t i = 0; i < skinned.size(); ++i)
        skinned[i] = Vector3f(float(i), 5.0F, 0.0F);
    cloth->SetUpSkinnedBuffers(skinned.data(), nullptr, nullptr, 12); // the first frame teleports
    RendererOf(cloth)->SetMesh(Grid(4, 2.0F));
    // This hand-over is where the change of mesh must take effect, so the kit cloth is fetched
    // again after it.
    cloth->SetUpSkinnedBuffers(skinned.data(), nullptr, nullptr, 12);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    EXPECT_EQ(cloth->GetKitCloth()->getNumberOfParticles(), 16u);
    std::vector<Vector3f> kit(16);
    cloth->GetKitCloth()->getPositions(kit.data());
    // Exact equality holds because a teleport copies the positions and nothing has been simulated
    // yet.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(kit[i], skinned[i]) << i;
    // Faded in, after the cloth step the simulated vertices land in the handed-over buffer.
    s_Delta = 0.1F;
    // One frame of 0.1 s finishes the fade; the delta then goes back to 0.02 before the simulation
    // step.
    cloth->LateUpdate();
    s_Delta = 0.02F;
    PhysicsStepClothScenes();
    // Gravity must have pulled the vertex down, but by no more than the default max distance of
    // 0.05 from its skinned position, plus a little for rounding.
    EXPECT_LT(skinned[0].y, 5.0F);
    EXPECT_GE(skinned[0].y, 5.0F - 0.05F - 1e-5F);
}

TEST_F(ClothTest, ARefusedSkinnedClothLeavesNoRendererLinkAndIgnoresTheHandOver)
{
    Velto::GameObject* gameObject = MakeObject("flag");
    SkinnedMeshRenderer* renderer = Add<SkinnedMeshRenderer>(gameObject);
    renderer->SetMesh(Grid(3, 1.0F));
    SkinnedCloth* cloth = Add<SkinnedCloth>(gameObject);
    // A stretching stiffness of 0 makes the kit refuse the cloth.
    LogCapture log;
    cloth->SetStretchingStiffness(0.0F);
    cloth->Create();
    EXPECT_EQ(nullptr, cloth->GetKitCloth());
    EXPECT_EQ(renderer->GetClothLink(), nullptr);
    std::vector<Vector3f> skinned(9, Vector3f(1, 2, 3));
    // With no kit cloth the hand-over must neither build one nor write to the buffer, so the
    // skinned vertices stay as they were.
    cloth->SetUpSkinnedBuffers(skinned.data(), skinned.data(), nullptr, 12);
    EXPECT_EQ(nullptr, cloth->GetKitCloth());
    EXPECT_EQ(skinned[0], Vector3f(1, 2, 3));
}
// The renderer is listed before the cloth, so a whole game object frees it first: the cloth must
// not look it up from its destructor then (the address-sanitizer build reports the use after free).
TEST_F(ClothTest, DestroyingTheClothOrItsGameObjectLeavesNoRendererLink)
{
    for (const bool wholeObject : {false, true})
    {
        SCOPED_TRACE(wholeObject ? "game object" : "cloth alone");
        SkinnedCloth* cloth = Skinned(Grid(3, 1.0F));
        ASSERT_NE(nullptr, cloth->GetKitCloth());
        SkinnedMeshRenderer* renderer = RendererOf(cloth);
        ASSERT_EQ(renderer->GetClothLink(), cloth);
        Velto::GameObject* gameObject = cloth->GetGameObject();
        // The ID is taken up front because in the whole-object case the renderer pointer is dead
        // afterwards; looking the ID up tells that it is gone without touching its memory. Only
        // the cloth-alone case may still read the renderer.
        const int rendererID = renderer->GetInstanceID();
        DestroyObjectChecked(wholeObject ? static_cast<Object*>(gameObject) : cloth);
        if (wholeObject)
            EXPECT_EQ(nullptr, Object::IDToPointer(rendererID));
        else
            EXPECT_EQ(nullptr, renderer->GetClothLink());
    }
}
// ---- cloth renderer ---------------------------------------------------------------------------

// Counts what the renderer hands to its buffer and keeps the last vertex data.
class CountingVBO : public VBO
{
public:
    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        ++vertexUploads;
        layout = buffer;
        // The vertex bytes are copied so that tests can read them after the call; the saved layout
        // is used for its offsets and counts. Stream 0 alone is kept, so all channels under test
        // must be interleaved there.
        bytes.assign(buffer.buffer,
                     buffer.buffer + size_t(buffer.streams[0].stride) * size_t(buffer.vertexCount));
    }
    void UpdateIndexData(const IndexBufferData& buffer) override
    {
        ++indexUploads;
        indexCount = buffer.count;
    }
    void DrawVBO(const VertexChannelBindings&, uint32_t, uint32_t, int, uint32_t, uint32_t) override
    {
        ++draws;
    }
    void DrawCustomIndexed(const VertexChannelBindings&, const uint16_t*, uint32_t, int, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    // Mapping is refused, so vertex data can reach this buffer only through UpdateVertexData,
    // where it is counted.
    bool MapVertexStream(VertexStreamData&, uint32_t) override { return false; }
    void UnmapVertexStream(uint32_t) override {}
    // Reports whatever the test has set and is not cleared by an upload.
    bool VertexBufferWasLost() const override { return lost; }
    int GetBufferMemorySize() const override { return 0; }

    int vertexUploads = 0, indexUploads = 0, draws = 0, indexCount = 0;
    bool lost = false;
    VertexBufferData layout;
    std::vector<uint8_t> bytes;
};

TEST_F(ClothTest, TheRendererWritesOnlyWhatTheClothHasAndRefillsOnlyOnNewDataOrChannels)
{
    InteractiveCloth* cloth = Interactive(Grid(4, 1.0F, false), Vector3f(0, 2, 0));
    ClothRenderer* renderer = Add<ClothRenderer>(cloth->GetGameObject());
    CountingVBO vbo;
    renderer->SetVertexBuffer(&vbo);
    const uint32_t asked = ClothRenderer::kChannelPosition | ClothRenderer::kChannelNormal |
                           ClothRenderer::kChannelColor | ClothRenderer::kChannelUV0;
    // A short colour array: the rest draws white.
    cloth->GetColors().ResizeFill(2, 0xFF0000FFu);
    renderer->RenderChannels(asked);
    EXPECT_EQ(renderer->GetChannelsMissing(), uint32_t(ClothRenderer::kChannelUV0));
    EXPECT_EQ(renderer->GetChannelsInBuffer(),
              uint32_t(ClothRenderer::kChannelPosition | ClothRenderer::kChannelNormal |
                       ClothRenderer::kChannelColor));
    ASSERT_EQ(vbo.vertexUploads, 1);
    EXPECT_EQ(vbo.indexUploads, 1);
    EXPECT_EQ(vbo.layout.vertexCount, 16);
    const uint32_t stride = vbo.layout.streams[0].stride;
    // 12 bytes of position, 12 of normal and 4 of colour make 28; the missing texture coordinates
    // take up no room.
    EXPECT_EQ(stride, 28u);
    const uint32_t colourOffset = vbo.layout.channels[kShaderChannelColor].offset;
    uint32_t first = 0, later = 0;
    std::memcpy(&first, vbo.bytes.data() + colourOffset, 4);
    // Vertex 9 lies past the two colours supplied, so it must have been filled with white. It
    // starts at byte 28 * 9 = 252.
    std::memcpy(&later, vbo.bytes.data() + stride * 9 + colourOffset, 4);
    EXPECT_EQ(first, 0xFF0000FFu);
    EXPECT_EQ(later, 0xFFFFFFFFu);
    EXPECT_EQ(vbo.indexCount, cloth->GetRenderIndexCount());
    // Nothing new and the same channels: the buffer is not touched.
    renderer->RenderChannels(asked);
    EXPECT_EQ(vbo.vertexUploads, 1);
    EXPECT_EQ(vbo.indexUploads, 1);
    // A step brings new data; a lost buffer is refilled too.
    cloth->FixedUpdate();
    renderer->RenderChannels(asked);
    EXPECT_EQ(vbo.vertexUploads, 2);
    vbo.lost = true;
    renderer->RenderChannels(asked);
    EXPECT_EQ(vbo.vertexUploads, 3);
    // The bounds are the cloth's world vertices, drawn with an identity matrix.
    renderer->UpdateTransformInfo();
    // The cloth was placed at y = 2 and is 1 wide, hence a half extent of 0.5; the tolerance
    // covers the one fixed update made above.
    EXPECT_NEAR(renderer->GetClothBounds().m_Center.y, 2.0F, 0.05F);
    EXPECT_NEAR(renderer->GetClothBounds().m_Extent.x, 0.5F, 0.05F);
    // The vertices already include the object's position; with its own matrix the height of 2
    // would be applied twice and the cloth drawn at 4.
    EXPECT_TRUE(renderer->GetWorldMatrix().IsIdentity());
    // The buffer is a local while the renderer outlives this function, so it is detached before it
    // goes out of scope.
    renderer->SetVertexBuffer(nullptr);
}

TEST_F(ClothTest, AnInvisibleRendererSuspendsTheClothUntilItIsSeenAgain)
{
    InteractiveCloth* cloth = Interactive(Grid(3, 1.0F), Vector3f(0, 2, 0));
    ClothRenderer* renderer = Add<ClothRenderer>(cloth->GetGameObject());
    renderer->BecameInvisible();
    EXPECT_TRUE(renderer->IsPausedByVisibility());
    EXPECT_EQ(cloth->GetSuspendCount(), 1);
    // Switching the option off meanwhile still lets the next sighting resume it.
    renderer->SetPauseWhenNotVisible(false);
    // The resume must follow the hold that was taken, not the current option, or the count would
    // stay at 1 and the cloth would never move again.
    renderer->BecameVisible();
    EXPECT_EQ(cloth->GetSuspendCount(), 0);
    EXPECT_FALSE(cloth->IsPaused());
    renderer->BecameInvisible();
    EXPECT_EQ(cloth->GetSuspendCount(), 0);
}
// ---- the cloth step's jobs ----------------------------------------------------------------------

TEST_F(ClothTest, ClothScenesSteppedAsParallelJobsEndWhereOneJobAtATimeEnds)
{
    // Remembered so that a scheduler created here is also destroyed here, and one that was already
    // running is left alone.
    const bool hadScheduler = GetJobScheduler() != nullptr;
    if (!hadScheduler)
        CreateJobScheduler();
    // Four cloths in four scenes, stepped once in parallel jobs and once serially.
    std::vector<std::vector<float>> results[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        SetClothJobsSerialized(pass == 1);
        // The smoothed frame time carries over from earlier steps, so both passes must begin with
        // the same empty history to be comparable.
        ResetClothSmoothedFrameTime();
        std::vector<SkinnedCloth*> cloths;
        std::vector<std::vector<Vector3f>> skinned(4, std::vector<Vector3f>(36));
        for (int i = 0; i < 4; ++i)
        {
            cloths.push_back(Skinned(Grid(6, 1.0F)));
            // A flat 6 x 6 pose at height 1, spaced 0.2 apart: vertex 8 is at (0.4, 1, 0.2).
            for (int v = 0; v < 36; ++v)
                skinned[size_t(i)][size_t(v)] = Vector3f(float(v % 6) * 0.2F, 1.0F, float(v / 6) * 0.2F);
        }
        std::vector<NxScene*> scenes;
        for (SkinnedCloth* cloth : cloths)
            scenes.push_back(&cloth->GetKitCloth()->getScene());
        // A set drops duplicates, so a size of 4 proves that no two cloths share a scene; shared
        // scenes would leave fewer to step in parallel.
        EXPECT_EQ(std::set<NxScene*>(scenes.begin(), scenes.end()).size(), 4u);
        s_Delta = 0.1F;
        for (SkinnedCloth* cloth : cloths)
            cloth->LateUpdate();
        s_Delta = 0.02F;
        for (int step = 0; step < 20; ++step)
        {
            // The step writes its result into these same buffers, so from the second round on each
            // cloth is handed the previous output as its pose, not the flat one.
            for (size_t i = 0; i < cloths.size(); ++i)
                cloths[i]->SetUpSkinnedBuffers(skinned[i].data(), nullptr, nullptr, 12);
            PhysicsStepClothScenes();
        }
        results[pass].resize(4);
        for (size_t i = 0; i < 4; ++i)
            for (const Vector3f& p : skinned[i])
                results[pass][i].push_back(p.y);
        for (SkinnedCloth* cloth : cloths)
            DestroyGameObjectHierarchy(*cloth->GetGameObject());
        // Releases the emptied scenes, so the second pass fills the pool from the start just as
        // the first did.
        PhysicsStepClothScenes();
    }
    // The switch is shared state, so it is put back for later tests.
    SetClothJobsSerialized(false);
    for (size_t i = 0; i < 4; ++i)
    {
        // Compared without a tolerance: each cloth has a scene to itself, so the order in which
        // jobs run must not change a single bit.
        EXPECT_EQ(results[0][i], results[1][i]) << i;
        // Vertex 30 is the corner at (0, 1, 1). That it has dropped shows the equality above is
        // not between two cloths that never moved.
        EXPECT_LT(results[0][i][30], 1.0F);
    }
    if (!hadScheduler)
        DestroyJobScheduler();
}
} // namespace
