// The legacy particle set: emission counts and reserves, script particle access, the class
// generators, the animator's colour, damping, growth and autodestruct, the mesh emitter's spawn
// modes, the world collider and the legacy renderer's tiles and size clamp.
#include <cmath>
#include <vector>

#include "Runtime/core/geometry/Ray.h"
#include "Runtime/core/registries/CallbackSlots.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/particles/LegacyParticles.h"
#include "Runtime/particles/ParticleSystemGeometry.h"
#include "Runtime/camera/FrameRendering.h"
#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

namespace
{
// Horizontal floors for single ray casts; layer mask 0 hits nothing.
struct FloorRaycast : IRaycast
{
    // Floor level on the y axis.
    float height = 0.0f;
    // Reported as both the collider and the body of a hit.
    int32_t colliderID = 0;
    // Solves origin.y + t * direction.y = height for t. A ray from y = 0.05 straight down to a
    // floor at 0 gives t = 0.05. Since t is compared with distance as it stands, the direction
    // must have length 1.
    bool Raycast(const Ray& ray, float distance, int mask, Hit& hit) override
    {
        // A level ray is turned away here because the division below would be by zero.
        if (mask == 0 || ray.m_Direction.y == 0.0f)
            return false;
        const float t = (height - ray.m_Origin.y) / ray.m_Direction.y;
        // A negative t means that the floor lies behind the start of the ray.
        if (t < 0.0f || t > distance)
            return false;
        hit.point = ray.GetPoint(t);
        // The normal points up whichever side the ray comes from.
        hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
        hit.colliderInstanceID = colliderID;
        hit.bodyInstanceID = colliderID;
        return true;
    }
};

// Fixture for the legacy components. It adds builders for emitters and meshes to the base fixture
// and starts each test from freshly seeded generators. These are shared by the emitters, so draws
// made by one test would otherwise shift the random positions in the next.
class LegacyTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        ResetLegacyParticleRandoms();
    }

    // The class ID must belong to T: the component is made from the ID alone, and static_cast does
    // not check the type.
    template <class T> T& Add(Velto::GameObject& gameObject, int classID)
    {
        core::string error;
        T* component = static_cast<T*>(AddComponent(gameObject, classID, nullptr, &error));
        EXPECT_NE(component, nullptr) << error.c_str();
        return *component;
    }

    EllipsoidParticleEmitter& MakeEmitter(const char* name = "Legacy")
    {
        Velto::GameObject& gameObject = MakeObject(name);
        EllipsoidParticleEmitter& emitter =
            Add<EllipsoidParticleEmitter>(gameObject, kClassIDEllipsoidParticleEmitter);
        // Without random velocity the particles carry no sideways noise, which keeps the expected
        // values exact.
        emitter.rndVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        return emitter;
    }

    // Builds a mesh from points and one index list. The topology decides whether the indices are
    // read as separate triangles or as a strip, where each index after the second closes another
    // triangle.
    Mesh* MakeMesh(const std::vector<Vector3f>& points, const std::vector<uint32_t>& indices, int topology)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        m_Objects.push_back(mesh->GetInstanceID());
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, kIndicesUpdateCollision);
        return mesh;
    }
};

// Energy is the remaining life, and startEnergy is set equal to it, so a record begins with a life
// ratio of 1. Tests that need another ratio overwrite startEnergy afterwards. The empty braces
// zero the other fields, velocity among them.
ScriptLegacyParticle LegacyRecord(float energy, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
{
    ScriptLegacyParticle p{};
    p.position = position;
    p.size = 1.0f;
    p.energy = p.startEnergy = energy;
    p.color[0] = p.color[1] = p.color[2] = p.color[3] = 1.0f;
    return p;
}
} // namespace

TEST_F(LegacyTest, ContinuousEmissionCarriesItsRemainderAndReserves)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter();
    Clock().deltaTime = 0.016f;
    // The counts fit 50 particles a second: one step yields 0.8, too little for a particle, and
    // the second brings the sum to 1.6, which emits one and carries 0.6 over.
    emitter.Simulate(0.016f);
    EXPECT_EQ(0, emitter.GetParticleCount());
    emitter.Simulate(0.016f);
    EXPECT_EQ(1, emitter.GetParticleCount());
    EXPECT_NEAR(0.6f, emitter.GetEmissionRemainder(), 1e-4f);
    EXPECT_EQ(151u, emitter.GetParticles().Capacity());

    EllipsoidParticleEmitter& dense = MakeEmitter("Dense");
    // Equal bounds leave the random choice of the rate no room.
    dense.minEmission = dense.maxEmission = 100000.0f;
    for (int i = 0; i < 5; ++i)
        dense.Simulate(1.0f);
    // The reserve is one larger than the cap of 16250, and the count stops at the cap however
    // often the emitter is stepped.
    EXPECT_EQ(16251u, dense.GetParticles().Capacity());
    EXPECT_EQ(16250, dense.GetParticleCount());
}

TEST_F(LegacyTest, ScriptParticlesAreCappedFilteredAndReadInBounds)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter();
    // 20000 is above the cap, so the surplus is dropped with a message rather than the whole call
    // being refused.
    std::vector<ScriptLegacyParticle> many(20000, LegacyRecord(1.0f));
    emitter.AssignParticles(many.data(), int(many.size()));
    EXPECT_TRUE(Logged("You are assigning more than 16250 particles"));
    EXPECT_EQ(16250, emitter.GetParticleCount());

    const ScriptLegacyParticle three[] = {LegacyRecord(1.0f, Vector3f(1, 0, 0)), LegacyRecord(0.0f),
                                          LegacyRecord(2.0f, Vector3f(3, 0, 0))};
    // The record with energy 0 counts as dead and is skipped. The survivors close up, so the third
    // record lands at index 1.
    emitter.AssignParticles(three, 3);
    ASSERT_EQ(2, emitter.GetParticleCount());
    EXPECT_EQ(3.0f, emitter.GetParticles()[1].position.x);

    std::vector<ScriptLegacyParticle> eight(8, LegacyRecord(1.0f));
    emitter.AssignParticles(eight.data(), 8);
    LogText().clear();
    ScriptLegacyParticle out[5];
    // A marker value: if it is still there after the refused read, nothing was written to the
    // caller's buffer.
    out[0].size = -7.0f;
    // 5 + 5 = 10 reaches past the 8 particles, so the whole read is refused instead of being
    // shortened.
    EXPECT_FALSE(emitter.ReadParticles(out, 5, 5));
    EXPECT_TRUE(Logged("Reading out of bounds particles"));
    EXPECT_EQ(-7.0f, out[0].size);
    // 3 + 5 = 8 ends exactly at the last particle and is allowed.
    EXPECT_TRUE(emitter.ReadParticles(out, 3, 5));
    EXPECT_EQ(1.0f, out[0].size);
}

TEST_F(LegacyTest, SceneLoadReseedsTheClassGenerators)
{
    // Draws once from two generators, so that the state checked below can only come from the
    // reseeding.
    GetEmitterRandom().Get();
    GetAnimatorRandom().Get();
    GetCallbackTable().Invoke(0);
    // The words are read from the state directly, because drawing a number would move the
    // generator on.
    const Rand& e = GetEmitterRandom();
    EXPECT_EQ(5u, e.x);
    EXPECT_EQ(0x1c25aefau, e.y);
    EXPECT_EQ(0x8657d2a3u, e.z);
    EXPECT_EQ(0x86d45550u, e.w);
    // The generators start from different first words (5, 3, 4 and 2), so the classes do not share
    // one sequence.
    EXPECT_EQ(3u, GetEllipsoidEmitterRandom().x);
    EXPECT_EQ(0x44169c30u, GetEllipsoidEmitterRandom().y);
    EXPECT_EQ(4u, GetMeshEmitterRandom().x);
    EXPECT_EQ(0xb01e2595u, GetMeshEmitterRandom().y);
    EXPECT_EQ(2u, GetAnimatorRandom().x);
    EXPECT_EQ(0xd80f12cbu, GetAnimatorRandom().y);

    // Identical input, identical emission.
    EllipsoidParticleEmitter& a = MakeEmitter("A");
    a.Simulate(0.1f);
    const Vector3f first = a.GetParticles()[0].position;
    // Without this reset B would go on from the point in the sequence where A stopped, and the
    // positions would differ.
    ResetLegacyParticleRandoms();
    EllipsoidParticleEmitter& b = MakeEmitter("B");
    b.Simulate(0.1f);
    EXPECT_EQ(a.GetParticleCount(), b.GetParticleCount());
    EXPECT_EQ(first.x, b.GetParticles()[0].position.x);
}

TEST_F(LegacyTest, AnimatorColourDampingAndGrowth)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter();
    ParticleAnimator& animator = Add<ParticleAnimator>(*emitter.GetGameObject(), kClassIDParticleAnimator);
    // These references stay bound to the emitter's own array and info, so they show the effect of
    // each later AssignParticles and Simulate.
    ParticleArray& particles = emitter.GetParticles();
    ParticleEmitterInfo& info = emitter.GetInfo();
    // Alpha over life: ratios 1, 0.75, 0.5, 0.25, ~0 give 10, 180, 255, 180, 10.
    const float ratios[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.000001f};
    const int alphas[] = {10, 180, 255, 180, 10};
    for (int k = 0; k < 5; ++k)
    {
        const ScriptLegacyParticle one = LegacyRecord(1.0f);
        emitter.AssignParticles(&one, 1);
        // Set after the assignment, because the record came with equal energies. A start of 100
        // makes the ratio simply energy / 100.
        particles[0].startEnergy = 100.0f;
        // The extra 1e-6 pays for the time step below, so the ratio seen by the colour code is the
        // intended one. It also keeps the last particle, with 0.0001 left, alive.
        particles[0].energy = 100.0f * ratios[k] + 1e-6f;
        animator.AnimateParticles(particles, info, 1e-6f);
        EXPECT_NEAR(alphas[k], particles[0].color.a, 1) << "key " << k;
    }
    // A newborn particle (energy = start + dt + 0.001) has alpha 10.
    emitter.minEmission = emitter.maxEmission = 10.0f;
    // Clears the hand-made particle, so that index 0 is a newly emitted one. At a rate of 10 a
    // step of 0.1 emits one.
    emitter.ClearParticles();
    Clock().deltaTime = 0.1f;
    emitter.Simulate(0.1f);
    ASSERT_GT(emitter.GetParticleCount(), 0);
    EXPECT_EQ(10, particles[0].color.a);

    // damping 0.5 halves the velocity per second, in steps of any length.
    animator.damping = 0.5f;
    const ScriptLegacyParticle moving = []
    {
        ScriptLegacyParticle p = LegacyRecord(10.0f);
        p.velocity = Vector3f(4.0f, 0.0f, 0.0f);
        return p;
    }();
    emitter.AssignParticles(&moving, 1);
    // Each step multiplies by 0.5 to the power 0.1, and ten of them multiply by 0.5, so 4 becomes
    // 2. A plain factor of 0.5 per step would leave almost nothing.
    for (int i = 0; i < 10; ++i)
        animator.AnimateParticles(particles, info, 0.1f);
    EXPECT_NEAR(2.0f, particles[0].velocity.x, 1e-4f);

    // sizeGrow 1 with maxEnergy 3: the size bound is 8 x the emitter's largest size.
    animator.damping = 1.0f;
    animator.sizeGrow = 1.0f;
    info.maxEmitterParticleSize = 0.5f;
    // Growth of 1 per second doubles the size each second, so three seconds give 2 * 2 * 2 = 8,
    // and 8 * 0.5 = 4.
    info.maxEnergy = 3.0f;
    animator.Update(particles, info, 0.01f);
    EXPECT_NEAR(4.0f, info.maxParticleSize, 1e-4f);
}

TEST_F(LegacyTest, AutodestructWaitsForEmissionAndForThePlayingApplication)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter();
    ParticleAnimator& animator = Add<ParticleAnimator>(*emitter.GetGameObject(), kClassIDParticleAnimator);
    animator.SetAutodestruct(true);
    ParticleEmitterInfo& info = emitter.GetInfo();
    // Never emitted: nothing to destroy.
    info.hadEverEmitted = false;
    info.isEmitting = false;
    EXPECT_FALSE(animator.CheckAutodestruct(info));
    // Particles seen: the state moves to 2 and an empty array then asks for destruction while
    // playing (outside play mode never).
    const ScriptLegacyParticle one = LegacyRecord(1.0f);
    emitter.AssignParticles(&one, 1);
    // Update is the call that notices the particle and advances the state; assigning it is not
    // enough.
    animator.Update(emitter.GetParticles(), info, 0.01f);
    EXPECT_EQ(2, animator.GetAutodestructState());
    // Compared with the play state itself, so the test holds whether or not the application counts
    // as playing.
    EXPECT_EQ(IsApplicationPlaying(), animator.CheckAutodestruct(info));
    // The script setter with true arms it again.
    animator.SetAutodestruct(true);
    EXPECT_EQ(1, animator.GetAutodestructState());
}

TEST_F(LegacyTest, MeshEmitterSpawnModes)
{
    Velto::GameObject& gameObject = MakeObject("Mesh");
    MeshParticleEmitter& emitter = Add<MeshParticleEmitter>(gameObject, kClassIDMeshParticleEmitter);
    // In local space the spawn positions can be compared with the mesh points without a transform.
    emitter.useWorldSpace = false;
    emitter.rndVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    const std::vector<Vector3f> points = {Vector3f(1, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 3)};
    emitter.SetMesh(PPtr<Mesh>(MakeMesh(points, {0, 1, 2}, kPrimitiveTriangles)));
    // Systematic mode walks the vertices in order and wraps, so 7 spawns on 3 vertices run twice
    // round and end on vertex 0.
    emitter.m_Systematic = true;
    emitter.EmitFromScript(7);
    const int expected[] = {0, 1, 2, 0, 1, 2, 0};
    ASSERT_EQ(7, emitter.GetParticleCount());
    for (int i = 0; i < 7; ++i)
    {
        // x and y are enough to tell the vertices apart: (1, 0), (0, 2) and (0, 0).
        const Vector3f& p = emitter.GetParticles()[uint32_t(i)].position;
        EXPECT_NEAR(points[size_t(expected[i])].x, p.x, 1e-5f) << i;
        EXPECT_NEAR(points[size_t(expected[i])].y, p.y, 1e-5f) << i;
    }
    // The cursor stays on the next vertex to use, 7 mod 3 = 1, so a later call would carry on from
    // there.
    EXPECT_EQ(1, emitter.GetVertexCursor());

    // A strip whose drawn triangle is degenerate spawns on the whole triangle after it.
    const std::vector<Vector3f> strip = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    // The strip holds the triangles (0, 0, 0), (0, 0, 1) and (0, 1, 2). Only the last has an area,
    // so a draw of either of the others has to move on to it.
    emitter.SetMesh(PPtr<Mesh>(MakeMesh(strip, {0, 0, 0, 1, 2}, kPrimitiveTriangleStrip)));
    emitter.m_Systematic = false;
    emitter.m_InterpolateTriangles = true;
    emitter.ClearParticles();
    emitter.EmitFromScript(50);
    ASSERT_EQ(50, emitter.GetParticleCount());
    for (const Particle& p : emitter.GetParticles())
    {
        EXPECT_GE(p.position.x, -1e-5f);
        EXPECT_GE(p.position.y, -1e-5f);
        // The points of that triangle satisfy x >= 0, y >= 0 and x + y <= 1. The small margin
        // allows for rounding.
        EXPECT_LE(p.position.x + p.position.y, 1.0f + 1e-5f);
        EXPECT_GT(p.energy, 0.0f);
    }

    // Too few indices for a triangle, or indices past the vertices: vertex spawns, within the mesh.
    for (const std::vector<uint32_t>& indices : {std::vector<uint32_t>{0, 1}, std::vector<uint32_t>{0, 1, 9}})
    {
        Mesh* mesh = MakeMesh(strip, {0, 1, 2}, kPrimitiveTriangles);
        // The index 9 is written straight into the 16-bit index data of a mesh that was built with
        // valid indices. With three vertices it points past their end.
        uint16_t* data = mesh->GetSubMeshIndexData(0);
        ASSERT_NE(data, nullptr);
        if (indices.size() == 3)
            data[2] = 9;
        else
            mesh->SetIndices(indices.data(), 2, 0, kPrimitiveTriangles, 0);
        emitter.SetMesh(PPtr<Mesh>(mesh));
        emitter.ClearParticles();
        emitter.EmitFromScript(20);
        // A vertex spawn gives (0, 0), (1, 0) or (0, 1), so the sum of x and y stays within 1.
        for (const Particle& p : emitter.GetParticles())
            EXPECT_LE(p.position.x + p.position.y, 1.0f + 1e-5f);
    }
}

TEST_F(LegacyTest, ColliderBouncesKillsAndHonoursTheLayerMask)
{
    FloorRaycast floor;
    Clock().raycast = nullptr;
    // The host is a table of plain function pointers, and a lambda that captures cannot become
    // one. The static pointer is how the lambda reaches this test's floor.
    static FloorRaycast* s_Floor = nullptr;
    s_Floor = &floor;
    static const ParticleSystemHost s_Host = {
        [] { return Clock().deltaTime; },
        [] { return Clock().fixedDeltaTime; },
        [] { return Clock().time; },
        [] { return Clock().time; },
        [] { return Clock().raycastBudget; },
        []() -> IPhysics* { return nullptr; },
        []() -> IRaycast* { return s_Floor; },
    };
    SetParticleSystemHost(&s_Host);
    EllipsoidParticleEmitter& emitter = MakeEmitter();
    WorldParticleCollider& collider =
        Add<WorldParticleCollider>(*emitter.GetGameObject(), kClassIDWorldParticleCollider);
    ParticleEmitterInfo& info = emitter.GetInfo();
    // World space lets positions meet the floor height directly, without the emitter's transform.
    info.useWorldSpace = true;
    auto falling = []
    {
        // At -10 a step of 0.01 covers 0.1, so the particle has just come from 0.05 to -0.05 and
        // passed the floor at 0 on the way.
        ScriptLegacyParticle p = LegacyRecord(5.0f, Vector3f(0.0f, -0.05f, 0.0f));
        p.velocity = Vector3f(0.0f, -10.0f, 0.0f);
        p.size = 0.2f;
        return p;
    }();
    emitter.AssignParticles(&falling, 1);
    collider.CollideParticles(emitter.GetParticles(), info, 0.01f);
    ASSERT_EQ(1, emitter.GetParticleCount());
    // The bounce turns the speed round and keeps half of it: -10 becomes 5.
    EXPECT_NEAR(5.0f, emitter.GetParticles()[0].velocity.y, 1e-4f);
    // The particle is put back just over half its size above the floor: 0.51 * 0.2 = 0.102.
    EXPECT_NEAR(0.51f * 0.2f, emitter.GetParticles()[0].position.y, 1e-5f);

    // With no layer selected the cast hits nothing, and the velocity stays as it was.
    collider.m_CollidesWith.m_Bits = 0;
    emitter.AssignParticles(&falling, 1);
    collider.CollideParticles(emitter.GetParticles(), info, 0.01f);
    EXPECT_EQ(-10.0f, emitter.GetParticles()[0].velocity.y);

    collider.m_CollidesWith.m_Bits = 0xFFFFFFFFu;
    // A hit now costs 5 energy, all that the particle has, so it is removed.
    collider.m_CollisionEnergyLoss = 5.0f;
    emitter.AssignParticles(&falling, 1);
    collider.CollideParticles(emitter.GetParticles(), info, 0.01f);
    EXPECT_EQ(0, emitter.GetParticleCount());
    // Puts the shared test host back, since s_Floor points at a local that ends with this test.
    SetParticleSystemHost(&TestHost());
}

TEST_F(LegacyTest, RendererTilesClampAndRepairs)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter();
    ParticleRenderer& renderer = Add<ParticleRenderer>(*emitter.GetGameObject(), kClassIDParticleRenderer);
    renderer.Reset();
    EXPECT_EQ(0, renderer.GetTileCount());
    renderer.SetUVAnimationXTile(-3);
    // A tile count below 1 is raised to 1.
    EXPECT_EQ(1, renderer.GetUVAnimation().xTile);
    renderer.SetUVAnimationXTile(2);
    renderer.SetUVAnimationYTile(2);
    ASSERT_EQ(4, renderer.GetTileCount());
    // Each tile is x, y, width and height. Tiles are numbered from the top row while v grows
    // upwards, so tile 0 starts at v = 0.5 and tile 2, the first of the lower row, at 0.
    const float tile0[] = {0.0f, 0.5f, 0.5f, 0.5f}, tile2[] = {0.0f, 0.0f, 0.5f, 0.5f};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(tile0[k], renderer.GetTile(0)[k]);
        EXPECT_EQ(tile2[k], renderer.GetTile(2)[k]);
    }

    // Energy ratio 1 shows tile 0, 0.3 tile 2; an orthographic view 10 wide caps sizes at 2.5.
    ScriptLegacyParticle two[2] = {LegacyRecord(1.0f, Vector3f(0, 0, -5)),
                                   LegacyRecord(3.0f, Vector3f(0, 0, -5))};
    // 3 of 10 left means that 0.7 of the life is over, and 0.7 * 4 tiles = 2.8 selects tile 2.
    two[1].startEnergy = 10.0f;
    two[0].size = two[1].size = 100.0f;
    emitter.AssignParticles(two, 2);
    emitter.GetInfo().useWorldSpace = true;
    // Four vertices per particle, so the second quad starts at out[4].
    LegacyParticleVertex out[8];
    Matrix4x4f view;
    view.SetIdentity();
    renderer.m_MaxParticleSize = 0.25f;
    renderer.WriteQuads(emitter, view, Vector3f(0, 0, 0), Vector3f(0, 0, -1), 10.0f, 1000.0f, true, out);
    EXPECT_EQ(0.0f, out[0].uv[0]);
    // The first vertex takes the upper left corner of its tile: 0.5 + 0.5 = 1 for tile 0, and 0 +
    // 0.5 = 0.5 for tile 2 below.
    EXPECT_EQ(1.0f, out[0].uv[1]);
    EXPECT_EQ(0.0f, out[4].uv[0]);
    EXPECT_EQ(0.5f, out[4].uv[1]);
    // The requested size of 100 is cut to 2.5, which puts the corners 1.25 to either side of the
    // centre.
    EXPECT_NEAR(-1.25f, out[0].position.x, 1e-5f);
    EXPECT_NEAR(1.25f, out[1].position.x, 1e-5f);
    EXPECT_EQ(0.0f, out[0].normal.x);
    // The normal faces the viewer, opposite to the view direction (0, 0, -1).
    EXPECT_EQ(1.0f, out[0].normal.z);
}

TEST_F(LegacyTest, TheFrameHookStepsListedEmittersOnly)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter();
    ASSERT_TRUE(emitter.IsListed());
    // So short a step is not enough to emit anything.
    Clock().deltaTime = 0.00005f;
    ParticleEmitter::UpdateAllEmitters();
    EXPECT_EQ(0, emitter.GetParticleCount());
    Clock().deltaTime = 0.1f;
    GetFrameRendering().LegacyParticlesUpdateAll();
    // The frame hook reaches the same emitter, and 0.1 s at 50 a second gives 5.
    EXPECT_EQ(5, emitter.GetParticleCount());
    emitter.GetGameObject()->Deactivate(0);
    EXPECT_FALSE(emitter.IsListed());
    ParticleEmitter::UpdateAllEmitters();
    // Deactivating takes the emitter off the list but keeps its particles. The clock still offers
    // 0.1 s, so another step would have shown as a changed count.
    EXPECT_EQ(5, emitter.GetParticleCount());
}

// Collision messages go to the emitter's object, then to the hit one, from inside the hook's walk,
// where immediate destruction is forbidden so that no emitter of the walk can vanish under it.
TEST_F(LegacyTest, CollisionMessagesRunInsideAGuardedWalk)
{
    FloorRaycast floor;
    static FloorRaycast* s_Floor = nullptr;
    s_Floor = &floor;
    static const ParticleSystemHost s_Host = {
        [] { return Clock().deltaTime; },
        [] { return Clock().fixedDeltaTime; },
        [] { return Clock().time; },
        [] { return Clock().time; },
        [] { return Clock().raycastBudget; },
        []() -> IPhysics* { return nullptr; },
        []() -> IRaycast* { return s_Floor; },
    };
    SetParticleSystemHost(&s_Host);
    Velto::GameObject& wall = MakeObject("Wall");
    // The hit reports the wall's transform, a component, while the messages checked below carry
    // the ID of the wall's game object.
    floor.colliderID = wall.GetTransform()->GetInstanceID();
    EllipsoidParticleEmitter& emitter = MakeEmitter();
    // No new particles may appear, so the one falling particle accounts for both messages.
    emitter.SetEmit(false);
    WorldParticleCollider& collider =
        Add<WorldParticleCollider>(*emitter.GetGameObject(), kClassIDWorldParticleCollider);
    collider.m_SendCollisionMessage = true;
    ScriptLegacyParticle falling = LegacyRecord(5.0f, Vector3f(0.0f, -0.05f, 0.0f));
    falling.velocity = Vector3f(0.0f, -10.0f, 0.0f);
    emitter.AssignParticles(&falling, 1);
    ParticleMessages().clear();
    // Reset before the walk, so that a true value afterwards must have been recorded by the
    // message handler during it.
    ImmediateDestroyForbiddenInHandler() = false;
    Clock().deltaTime = 0.01f;
    // Runs the whole walk instead of calling the collider directly, because the guard against
    // destruction belongs to the walk.
    ParticleEmitter::UpdateAllEmitters();
    const int self = emitter.GetGameObject()->GetInstanceID(), other = wall.GetInstanceID();
    ASSERT_EQ(2u, ParticleMessages().size());
    // Each pair holds the receiver first and the other object second.
    EXPECT_EQ(std::make_pair(self, other), ParticleMessages()[0]);
    EXPECT_EQ(std::make_pair(other, self), ParticleMessages()[1]);
    EXPECT_TRUE(ImmediateDestroyForbiddenInHandler());
    // The ban is lifted again once the walk is over.
    EXPECT_EQ(0, IsImmediateDestroyForbidden());
    SetParticleSystemHost(&TestHost());
}
