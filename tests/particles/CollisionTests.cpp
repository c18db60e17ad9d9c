/*
 * Checks how particles collide with planes and with a world answered by a fake raycaster, and how
 * the collision settings are stored. Most tests switch off emission and shape, emit a known number
 * of particles, overwrite their position and velocity in the main store and then step a frame with
 * Frame. The outcome is read from the same store, from the recorded collision events or from the
 * list of messages. Raycaster and ray budget are set through Clock(), before the frame that uses
 * them.
 */
#include <cmath>
#include <cstring>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

namespace
{
// One particle falling head-on onto the floor plane y = 0 from y = 0.05 at 5 units per second.
ParticleSystem& FloorScene(ParticleTest& test, ParticleSystem& system, Transform& floor, float bounce,
                           float dampen)
{
    (void)test;
    // With emission and shape off, the one particle emitted below is the only one, and nothing but
    // the lines below places it.
    system.GetEmissionModule().SetEnabled(false);
    system.GetShapeModule().SetEnabled(false);
    system.GetInitialModule().startLifetime.SetScalar(4.0f);
    CollisionModule& collision = system.GetCollisionModule();
    collision.SetEnabled(true);
    collision.type = CollisionModule::kPlanes;
    collision.planes[0] = &floor;
    collision.bounce = bounce;
    collision.dampen = dampen;
    system.Play();
    // The particle has to exist before its position and velocity can be overwritten in the store.
    system.Emit(1);
    system.GetMainStore().position[0] = Vector3f(0.0f, 0.05f, 0.0f);
    // A frame of 0.02 seconds moves it 5 * 0.02 = 0.1 down, twice its distance to the floor, so it
    // crosses the plane halfway through the frame.
    system.GetMainStore().velocity[0] = Vector3f(0.0f, -5.0f, 0.0f);
    return system;
}
} // namespace

TEST_F(ParticleTest, PlaneCollisionBounceAndDampen)
{
    struct Case
    {
        float bounce, dampen;
        Vector3f velocity;
    };
    // A bounce of 1 turns -5 into 5, and a bounce of 0 takes away the whole motion towards the
    // floor. A dampen of 1 leaves no speed even with a full bounce.
    const Case cases[] = {
        {1.0f, 0.0f, {0.0f, 5.0f, 0.0f}}, {0.0f, 0.0f, {0.0f, 0.0f, 0.0f}}, {1.0f, 1.0f, {0.0f, 0.0f, 0.0f}}};
    for (const Case& c : cases)
    {
        Transform& floor = *MakeObject("Floor").GetTransform();
        ParticleSystem& system = FloorScene(*this, MakeSystem(), floor, c.bounce, c.dampen);
        Frame(0.02f);
        ASSERT_EQ(1, system.GetParticleCount());
        const Vector3f v = system.GetMainStore().velocity[0];
        EXPECT_NEAR(c.velocity.y, v.y, 1e-4f) << c.bounce << " " << c.dampen;
        EXPECT_GE(system.GetMainStore().position[0].y, 0.0f);
        // The next round makes another system while this one still exists, so its particle is
        // removed first.
        system.Clear();
    }
}

TEST_F(ParticleTest, SlidingKeepsTheTangentialMotion)
{
    Transform& floor = *MakeObject("Floor").GetTransform();
    ParticleSystem& system = FloorScene(*this, MakeSystem(), floor, 0.0f, 0.0f);
    // Replaces the straight fall with a slanted one. With bounce and dampen at 0 only the part
    // across the plane is lost, and the 3 along it stays.
    system.GetMainStore().velocity[0] = Vector3f(3.0f, -5.0f, 0.0f);
    Frame(0.02f);
    EXPECT_NEAR(3.0f, system.GetMainStore().velocity[0].x, 1e-4f);
    EXPECT_NEAR(0.0f, system.GetMainStore().velocity[0].y, 1e-4f);
}

TEST_F(ParticleTest, EnergyLossAndKillSpeedFireDeathSubEmitters)
{
    Transform& floor = *MakeObject("Floor").GetTransform();
    ParticleSystem& child = MakeSystem("Child");
    // One burst of four particles, so the count at the end shows that the child was triggered
    // exactly once.
    child.GetEmissionModule().data.m_BurstCount = 1;
    child.GetEmissionModule().data.burstCount[0] = 4;
    // Long enough that none of the child's particles can run out before they are counted.
    child.GetInitialModule().startLifetime.SetScalar(10.0f);

    ParticleSystem& system = FloorScene(*this, MakeSystem(), floor, 1.0f, 0.0f);
    system.GetCollisionModule().energyLossOnCollision = 0.25f;
    Frame(0.02f);
    ASSERT_EQ(1, system.GetParticleCount());
    // The collision costs a quarter of the 4 second lifetime, which is 1, and the frame itself
    // takes another 0.02. That leaves 2.98.
    EXPECT_NEAR(4.0f - 1.0f - 0.02f, system.GetMainStore().lifetime[0], 1e-4f);

    system.GetSubModule().SetEnabled(true);
    system.GetSubModule().subEmitterDeath = &child;
    system.GetCollisionModule().energyLossOnCollision = 0.0f;
    // The second bounce leaves a speed of 5 * (1 - 0.9) = 0.5, which is below this limit, so the
    // particle dies on the floor and not of age.
    system.GetCollisionModule().minKillSpeed = 1.0f;
    system.GetCollisionModule().dampen = 0.9f; // leaves at 0.5
    // The first frame sent the particle upwards, so it has to be put back above the floor and
    // falling for a second hit.
    system.GetMainStore().position[0] = Vector3f(0.0f, 0.05f, 0.0f);
    system.GetMainStore().velocity[0] = Vector3f(0.0f, -5.0f, 0.0f);
    Frame(0.02f);
    EXPECT_EQ(0, system.GetParticleCount());
    EXPECT_EQ(4, child.GetParticleCount());
}

TEST_F(ParticleTest, CollisionNodeClampsAndPacksItsLastByte)
{
    ParticleSystem& source = MakeSystem();
    CollisionModule& collision = source.GetCollisionModule();
    // These four values lie outside the accepted ranges, so the round trip has to bring them back
    // in.
    collision.bounce = 3.0f;
    collision.dampen = -1.0f;
    collision.particleRadius = 0.0f;
    collision.voxelSize = 0.0f;
    collision.collisionMessages = true;
    // Gives the "enabled" byte the value 1, so that the checks at the end can tell it from the
    // zero padding after it.
    source.GetSubModule().SetEnabled(true);
    DynamicArray<uint8_t> data;
    MemoryCacheWriter out(data);
    BinaryWriteTransfer write;
    write.GetCachedWriter().Init(&out);
    source.TransferEntry(write);
    // The writer works through a cache, so writing has to be completed before data is read or its
    // size is used.
    write.GetCachedWriter().CompleteWriting();

    // Read back into the same component: its game object reference stays its own.
    ParticleSystem& target = source;
    MemoryCacheReader in(data);
    BinaryReadTransfer read;
    read.GetCachedReader().Init(&in, 0, data.Size());
    target.TransferEntry(read);
    // 3 comes down to 2, -1 goes up to 0, and a radius of 0 becomes the smallest one, 0.01.
    EXPECT_EQ(2.0f, target.GetCollisionModule().bounce);
    EXPECT_EQ(0.0f, target.GetCollisionModule().dampen);
    EXPECT_EQ(0.01f, target.GetCollisionModule().particleRadius);
    // A zero voxel size would divide the cells by zero.
    EXPECT_GT(target.GetCollisionModule().voxelSize, 0.0f);

    // The sub-module node is the last: six references of eight bytes after its "enabled" byte
    // and two padding bytes; collisionMessages comes directly before "enabled".
    const size_t messages = data.Size() - 6 * 8 - 4;
    EXPECT_EQ(1, data[messages]);     // collisionMessages
    // Follows collisionMessages directly: the two flags share one group of four bytes with the
    // padding, and nothing is aligned between the modules.
    EXPECT_EQ(1, data[messages + 1]); // SubModule "enabled"
    EXPECT_EQ(0, data[messages + 2]);
    EXPECT_EQ(0, data[messages + 3]);
}

TEST_F(ParticleTest, MediumQualityRaycastsRoundRobin)
{
    FakeRaycast raycast;
    Clock().raycast = &raycast;
    // At most ten rays per frame, which is fewer than the 25 particles, so they have to take
    // turns.
    Clock().raycastBudget = 10;
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().SetEnabled(false);
    system.GetShapeModule().SetEnabled(false);
    // No particle may die during the four frames, or the indices of the others could shift.
    system.GetInitialModule().startLifetime.SetScalar(100.0f);
    system.GetCollisionModule().SetEnabled(true);
    system.GetCollisionModule().type = CollisionModule::kWorld;
    system.GetCollisionModule().quality = 1;
    system.Play();
    system.Emit(25);
    // Each frame goes on where the last one stopped. The third window ends at 25 with only five
    // rays and does not wrap round to use up the budget; the fourth starts again at 0.
    const int expected[4][2] = {{0, 10}, {10, 20}, {20, 25}, {0, 10}};
    for (const auto& window : expected)
    {
        raycast.castIndices.clear();
        Frame(0.02f);
        std::vector<int32_t> want;
        for (int i = window[0]; i < window[1]; ++i)
            want.push_back(i);
        EXPECT_EQ(want, raycast.castIndices);
    }
}

TEST_F(ParticleTest, WorldHitsBounceAndRecordEvents)
{
    FakeRaycast raycast;
    Clock().raycast = &raycast;
    Velto::GameObject& wall = MakeObject("Wall");
    // The raycaster reports the wall's transform, while the events are looked up below by the
    // wall's game object. The collision code has to get from one to the other.
    const int receiver = wall.GetTransform()->GetInstanceID();
    raycast.floors.push_back({0.0f, 77, receiver});
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().SetEnabled(false);
    system.GetShapeModule().SetEnabled(false);
    system.GetInitialModule().startLifetime.SetScalar(4.0f);
    system.GetCollisionModule().SetEnabled(true);
    system.GetCollisionModule().type = CollisionModule::kWorld;
    system.GetCollisionModule().collisionMessages = true;
    system.Play();
    system.Emit(2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        system.GetMainStore().position[i] = Vector3f(float(i), 0.05f, 0.0f);
        system.GetMainStore().velocity[i] = Vector3f(0.0f, -5.0f, 0.0f);
    }
    Frame(0.02f);
    EXPECT_NEAR(5.0f, system.GetMainStore().velocity[0].y, 1e-4f);
    EXPECT_EQ(2, system.GetSafeCollisionEventSize());
    // Room for four although two are expected, so that surplus events would show in the count.
    ScriptCollisionEvent events[4];
    // The events belong to the wall's game object, not to the system's.
    EXPECT_EQ(0, system.GetCollisionEvents(events, 4));
    EXPECT_EQ(2, system.GetMainStore().collisionEvents.CopyForGameObject(wall.GetInstanceID(), events, 4));
    EXPECT_EQ(77, events[0].colliderInstanceID);
}

// A fresh hit whose plane runs along the movement has no crossing: no collision, no NaN.
TEST_F(ParticleTest, FreshHitParallelToTheMovementIsIgnored)
{
    struct SideHit : FakeRaycast
    {
        int BatchIntersect(const BatchSegment* rays, int rayCount, BatchResult* hits, int, bool) override
        {
            // Reports a hit for each ray, at the ray's end. The normal points along y and the
            // particle moves along x, so their dot product is 0, and dividing by it to find the
            // crossing would give no usable number.
            for (int r = 0; r < rayCount; ++r)
                hits[r] = {r, {rays[r].end, Vector3f(0.0f, 1.0f, 0.0f), 5, 5}};
            return rayCount;
        }
    } raycast;
    Clock().raycast = &raycast;
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().SetEnabled(false);
    system.GetShapeModule().SetEnabled(false);
    system.GetCollisionModule().SetEnabled(true);
    system.GetCollisionModule().type = CollisionModule::kWorld;
    system.Play();
    system.Emit(1);
    system.GetMainStore().velocity[0] = Vector3f(2.0f, 0.0f, 0.0f);
    Frame(0.02f);
    const Vector3f p = system.GetMainStore().position[0];
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
    // The full step of 2 * 0.02 = 0.04 is made, so the hit neither stops nor shortens the
    // movement.
    EXPECT_NEAR(0.04f, p.x, 1e-5f);
}

TEST(ParticleVoxels, KeysSaturateAndSeparateDirections)
{
    // A cell number for 1e30 fits no 64-bit integer, and converting such a float is undefined in
    // C++, so the key has to limit the value first.
    const Vector3f far(1e30f, -1e30f, 0.0f);
    const uint64_t key = CollisionModule::VoxelKey(far, Vector3f(1, 0, 0), 0.5f);
    // The length of the direction vector does not matter, so 1 and 2 along x share a key, while
    // the opposite sign gives another.
    EXPECT_EQ(key, CollisionModule::VoxelKey(far, Vector3f(2, 0, 0), 0.5f));
    EXPECT_NE(key, CollisionModule::VoxelKey(far, Vector3f(-1, 0, 0), 0.5f));
    // A zero vector falls in the class of -x (x wins the tie and is not positive).
    EXPECT_EQ(CollisionModule::VoxelKey(Vector3f(), Vector3f(-1, 0, 0), 0.5f),
              CollisionModule::VoxelKey(Vector3f(), Vector3f(0, 0, 0), 0.5f));
}

TEST_F(ParticleTest, OneMessagePairPerReceiverAndFrame)
{
    FakeRaycast raycast;
    Clock().raycast = &raycast;
    Velto::GameObject& wall = MakeObject("Wall");
    raycast.floors.push_back({0.0f, 77, wall.GetTransform()->GetInstanceID()});
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().SetEnabled(false);
    system.GetShapeModule().SetEnabled(false);
    system.GetCollisionModule().SetEnabled(true);
    system.GetCollisionModule().type = CollisionModule::kWorld;
    system.GetCollisionModule().collisionMessages = true;
    system.Play();
    // Two particles hit the same wall in one frame, which without merging would give two pairs of
    // messages.
    system.Emit(2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        system.GetMainStore().position[i] = Vector3f(float(i), 0.05f, 0.0f);
        system.GetMainStore().velocity[i] = Vector3f(0.0f, -5.0f, 0.0f);
    }
    // Drops whatever was recorded so far, so that the list holds this one frame only.
    ParticleMessages().clear();
    Frame(0.02f);
    const int own = system.GetGameObject()->GetInstanceID();
    // One entry for each side, the system's object first and the wall second. The comparison
    // depends on that order.
    const std::vector<std::pair<int, int>> expected = {{own, wall.GetInstanceID()},
                                                       {wall.GetInstanceID(), own}};
    EXPECT_EQ(expected, ParticleMessages());
    // Handlers run while the buffers and the list are walked: no immediate destruction then.
    EXPECT_TRUE(ImmediateDestroyForbiddenInHandler());
    // The ban must be lifted again once the frame is over.
    EXPECT_FALSE(IsImmediateDestroyForbidden());
}
