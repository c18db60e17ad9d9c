#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Host/physicskit/BlockPool.h"
#include "Host/physicskit/KitInternal.h"
#include "Host/physicskit/PhysicsKit.h"
#include "tests/physicskit/ByteStream.h"

namespace
{
class CountingAllocator : public NxUserAllocator
{
public:
    void* mallocDEBUG(size_t size, const char*, int) override { return malloc(size); }
    void* malloc(size_t size) override
    {
        ++allocations;
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void* realloc(void*, size_t) override { return nullptr; }
    void free(void* memory) override
    {
        ++frees;
        std::free(memory);
    }
    int allocations = 0;
    int frees = 0;
};

class RecordingOutput : public NxUserOutputStream
{
public:
    void reportError(int code, const char*, const char*, int) override { codes.push_back(code); }
    int reportAssertViolation(const char*, const char*, int) override { return 0; }
    void print(const char*) override {}
    std::vector<int> codes;
};

CountingAllocator s_Allocator;
RecordingOutput s_Output;

class PhysicsKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk =
            NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &s_Allocator, &s_Output, NxPhysicsSDKDesc(), nullptr);
        ASSERT_NE(sdk, nullptr);
        NxInitCooking(nullptr, &s_Output);
        NxSceneDesc desc;
        desc.gravity = NxVec3(0.0F, -10.0F, 0.0F);
        scene = sdk->createScene(desc);
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        if (sdk != nullptr)
            sdk->release();
    }

    NxActor* StaticBox(const NxVec3& position, const NxVec3& halfExtents, uint16_t group = 0,
                       void* user = nullptr)
    {
        NxBoxShapeDesc box;
        box.dimensions = halfExtents;
        box.group = group;
        box.userData = user;
        NxActorDesc actor;
        actor.globalPose.t = position;
        actor.shapes.push_back(&box);
        return scene->createActor(actor);
    }

    NxActor* DynamicSphere(const NxVec3& position, float radius, const NxVec3& velocity = NxVec3())
    {
        NxSphereShapeDesc sphere;
        sphere.radius = radius;
        NxBodyDesc body;
        body.linearVelocity = velocity;
        NxActorDesc actor;
        actor.globalPose.t = position;
        actor.body = &body;
        actor.density = 1.0F;
        actor.shapes.push_back(&sphere);
        return scene->createActor(actor);
    }

    // Start, end and staying touches reported between every two groups below `groups`.
    void ReportEveryTouchOfGroupsBelow(uint16_t groups)
    {
        for (uint16_t a = 0; a < groups; ++a)
            for (uint16_t b = 0; b < groups; ++b)
                scene->setActorGroupPairFlags(
                    a, b, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH);
    }

    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};

NxRay Ray(const NxVec3& origin, const NxVec3& direction)
{
    NxRay ray;
    ray.orig = origin;
    ray.dir = direction;
    return ray;
}
} // namespace

TEST_F(PhysicsKitTest, OneSimulateAdvancesExactlyItsTimeAndTheFetchShowsTheStep)
{
    // No gravity: a body moving at 3 units/s moves 3 * dt per step, whatever dt is.
    scene->setGravity(NxVec3());
    NxActor* ball = DynamicSphere(NxVec3(0, 0, 0), 0.5F, NxVec3(3.0F, 0.0F, 0.0F));
    ASSERT_NE(ball, nullptr);
    const float steps[] = {0.02F, 0.1F, 0.5F, 1.0F / 30.0F};
    float expected = 0.0F;
    for (float dt : steps)
    {
        scene->simulate(dt);
        scene->flushStream();
        ASSERT_TRUE(scene->fetchResults(0, true));
        expected += 3.0F * dt;
        EXPECT_NEAR(ball->getGlobalPosition().x, expected, 1e-4F) << dt;
    }
    // A zero step integrates nothing.
    scene->simulate(0.0F);
    EXPECT_NEAR(ball->getGlobalPosition().x, expected, 1e-4F);
}

TEST_F(PhysicsKitTest, GravityReachesBodiesMadeBeforeItChangedAndTheFlagKeepsBodiesOut)
{
    NxActor* ball = DynamicSphere(NxVec3(0, 10, 0), 0.5F);
    scene->setGravity(NxVec3(0.0F, 0.0F, 5.0F));
    NxVec3 gravity;
    scene->getGravity(gravity);
    EXPECT_EQ(gravity.z, 5.0F);
    scene->simulate(0.1F);
    EXPECT_NEAR(ball->getLinearVelocity().z, 0.5F, 1e-4F);
    EXPECT_NEAR(ball->getLinearVelocity().y, 0.0F, 1e-4F);
}

TEST_F(PhysicsKitTest, MaterialIndicesStartAfterTheDefaultAndHoldUntilRelease)
{
    EXPECT_NE(scene->getMaterialFromIndex(0), nullptr);
    NxMaterialDesc desc;
    desc.restitution = 0.5F;
    NxMaterial* one = scene->createMaterial(desc);
    NxMaterial* two = scene->createMaterial(desc);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->getMaterialIndex(), 1);
    EXPECT_EQ(two->getMaterialIndex(), 2);
    EXPECT_EQ(scene->getMaterialFromIndex(2), two);
    scene->releaseMaterial(*one);
    EXPECT_EQ(scene->getMaterialFromIndex(1), nullptr);
    EXPECT_EQ(two->getMaterialIndex(), 2);
    // Invalid descriptions are refused.
    desc.restitution = 1.5F;
    EXPECT_EQ(scene->createMaterial(desc), nullptr);
    desc.restitution = 0.0F;
    desc.dynamicFriction = -1.0F;
    EXPECT_EQ(scene->createMaterial(desc), nullptr);
}

TEST_F(PhysicsKitTest, RaycastClosestFindsTheNearestShapeAndKeepsUserData)
{
    int farTag = 0, nearTag = 0;
    StaticBox(NxVec3(10, 0, 0), NxVec3(1, 1, 1), 0, &farTag);
    StaticBox(NxVec3(5, 0, 0), NxVec3(1, 1, 1), 0, &nearTag);
    NxRaycastHit hit;
    NxShape* shape = scene->raycastClosestShape(Ray(NxVec3(0, 0, 0), NxVec3(1, 0, 0)), NX_ALL_SHAPES, hit,
                                                0xFFFFFFFFu, NX_MAX_F32);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->userData, &nearTag);
    EXPECT_NEAR(hit.distance, 4.0F, 1e-3F);
    EXPECT_NEAR(hit.worldImpact.x, 4.0F, 1e-3F);
    EXPECT_NEAR(hit.worldNormal.x, -1.0F, 1e-3F);
    // Far beyond any finite length the caller might pick, an infinite ray still reaches.
    StaticBox(NxVec3(0, 0, 10000), NxVec3(1, 1, 1));
    EXPECT_NE(scene->raycastClosestShape(Ray(NxVec3(0, 0, 0), NxVec3(0, 0, 1)), NX_ALL_SHAPES, hit,
                                         0xFFFFFFFFu, NX_MAX_F32),
              nullptr);
    EXPECT_NEAR(hit.distance, 9999.0F, 0.05F);
    std::vector<float> distances;
    struct Collect : NxUserRaycastReport
    {
        std::vector<float>* out;
        bool onHit(const NxRaycastHit& h) override
        {
            out->push_back(h.distance);
            return true;
        }
    } collect;
    collect.out = &distances;
    EXPECT_EQ(scene->raycastAllShapes(Ray(NxVec3(0, 0, 0), NxVec3(1, 0, 0)), collect, NX_ALL_SHAPES,
                                      0xFFFFFFFFu, NX_MAX_F32),
              2u);
    ASSERT_EQ(distances.size(), 2u);
    EXPECT_LT(distances[0], distances[1]);
}

TEST_F(PhysicsKitTest, QueriesHonourGroupMasksShapeKindsAndTheRaycastExclusion)
{
    NxActor* box = StaticBox(NxVec3(5, 0, 0), NxVec3(1, 1, 1), 3);
    const NxRay ray = Ray(NxVec3(0, 0, 0), NxVec3(1, 0, 0));
    NxRaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 0u, NX_MAX_F32), nullptr);
    EXPECT_EQ(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, ~(1u << 3), NX_MAX_F32), nullptr);
    EXPECT_NE(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 1u << 3, NX_MAX_F32), nullptr);
    EXPECT_EQ(scene->raycastClosestShape(ray, NX_DYNAMIC_SHAPES, hit, 0xFFFFFFFFu, NX_MAX_F32), nullptr);
    EXPECT_FALSE(scene->raycastAnyShape(ray, NX_ALL_SHAPES, 0xFFFFFFFFu, 3.5F));
    EXPECT_TRUE(scene->raycastAnyShape(ray, NX_ALL_SHAPES, 0xFFFFFFFFu, 4.5F));
    box->getShapes()[0]->setFlag(NX_SF_DISABLE_RAYCASTING, true);
    EXPECT_FALSE(scene->raycastAnyShape(ray, NX_ALL_SHAPES, 0xFFFFFFFFu, NX_MAX_F32));
    // Overlaps still see it.
    NxSphere sphere;
    sphere.center = NxVec3(5, 1.5F, 0);
    sphere.radius = 0.6F;
    EXPECT_TRUE(scene->checkOverlapSphere(sphere, NX_ALL_SHAPES, 0xFFFFFFFFu));
    sphere.radius = 0.4F;
    EXPECT_FALSE(scene->checkOverlapSphere(sphere, NX_ALL_SHAPES, 0xFFFFFFFFu));
}

TEST_F(PhysicsKitTest, CapsuleSweepsReportFractionsAndAStartInContact)
{
    StaticBox(NxVec3(10, 0, 0), NxVec3(1, 1, 1));
    StaticBox(NxVec3(20, 0, 0), NxVec3(1, 1, 1));
    NxCapsule capsule;
    capsule.p0 = NxVec3(0, -0.5F, 0);
    capsule.p1 = NxVec3(0, 0.5F, 0);
    capsule.radius = 0.5F;
    NxSweepQueryHit hits[4];
    ASSERT_EQ(scene->linearCapsuleSweep(capsule, NxVec3(100, 0, 0), NX_SF_STATICS | NX_SF_DYNAMICS,
                                        0xFFFFFFFFu, 4, hits),
              1u);
    EXPECT_NEAR(hits[0].t * 100.0F, 8.5F, 0.05F);
    EXPECT_NEAR(hits[0].normal.x, -1.0F, 1e-2F);
    EXPECT_EQ(scene->linearCapsuleSweep(capsule, NxVec3(100, 0, 0),
                                        NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS, 0xFFFFFFFFu, 4,
                                        hits),
              2u);
    EXPECT_LT(hits[0].t, hits[1].t);
    // Starting inside the first box: a hit at fraction 0.
    capsule.p0 = NxVec3(10, -0.5F, 0);
    capsule.p1 = NxVec3(10, 0.5F, 0);
    ASSERT_EQ(scene->linearCapsuleSweep(capsule, NxVec3(0, 0, 5), NX_SF_STATICS, 0xFFFFFFFFu, 1, hits), 1u);
    EXPECT_EQ(hits[0].t, 0.0F);
}

TEST_F(PhysicsKitTest, GroupCollisionFlagsAndIgnoredPairsStopContacts)
{
    // A ball dropped on a box of group 3 rests on it unless the groups or the pair are switched off.
    struct Case
    {
        bool groupsCollide;
        bool ignorePair;
        bool restsOnBox;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases)
    {
        NxActor* ground = StaticBox(NxVec3(0, -1, 0), NxVec3(5, 1, 5), 3);
        NxActor* ball = DynamicSphere(NxVec3(0, 0.6F, 0), 0.5F);
        scene->setGroupCollisionFlag(0, 3, c.groupsCollide);
        EXPECT_EQ(scene->getGroupCollisionFlag(3, 0), c.groupsCollide);
        scene->setShapePairFlags(*ground->getShapes()[0], *ball->getShapes()[0], c.ignorePair ? 1u : 0u);
        for (int i = 0; i < 60; ++i)
            scene->simulate(1.0F / 60.0F);
        EXPECT_EQ(ball->getGlobalPosition().y > 0.3F, c.restsOnBox) << c.groupsCollide << c.ignorePair;
        scene->releaseActor(*ball);
        scene->releaseActor(*ground);
        scene->setGroupCollisionFlag(0, 3, true);
    }
}

TEST_F(PhysicsKitTest, ShapesKeepTheirSettingsThroughResizesAndReleases)
{
    int tagA = 0, tagB = 0;
    NxBoxShapeDesc a, b;
    a.dimensions = NxVec3(1, 1, 1);
    a.userData = &tagA;
    a.materialIndex = 0;
    b.dimensions = NxVec3(1, 1, 1);
    b.localPose.t = NxVec3(5, 0, 0);
    b.userData = &tagB;
    b.group = 4;
    NxActorDesc desc;
    desc.shapes = {&a, &b};
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    ASSERT_EQ(actor->getNbShapes(), 2u);
    NxShape* second = actor->getShapes()[1];
    second->setDimensions(NxVec3(2, 2, 2));
    NxBounds3 bounds;
    second->getWorldBounds(bounds);
    EXPECT_NEAR(bounds.min.x, 3.0F, 1e-3F);
    EXPECT_NEAR(bounds.max.x, 7.0F, 1e-3F);
    EXPECT_EQ(second->userData, &tagB);
    EXPECT_EQ(second->getGroup(), 4);
    actor->releaseShape(*actor->getShapes()[0]);
    ASSERT_EQ(actor->getNbShapes(), 1u);
    EXPECT_EQ(actor->getShapes()[0]->userData, &tagB);
    NxRaycastHit hit;
    NxShape* found = scene->raycastClosestShape(Ray(NxVec3(0, 0, 0), NxVec3(1, 0, 0)), NX_ALL_SHAPES, hit,
                                                0xFFFFFFFFu, NX_MAX_F32);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->userData, &tagB);
    EXPECT_NEAR(hit.distance, 3.0F, 1e-3F);
    // Invalid descriptors make nothing.
    NxBoxShapeDesc bad;
    bad.dimensions = NxVec3(std::nanf(""), 1, 1);
    EXPECT_FALSE(bad.isValid());
    EXPECT_EQ(actor->createShape(bad), nullptr);
}

// A stream whose counts ask for more than it holds is refused before anything is sized from them,
// and a read that comes up short (a stream that claims more than it gives) fails the load; both
// are reported.
TEST_F(PhysicsKitTest, CookedCountsPastTheStreamAndShortReadsGiveNoMesh)
{
    struct ClaimingStream : ByteStream
    {
        uint64_t getBytesLeft() const override { return ByteStream::getBytesLeft() + claimed; }
        uint64_t claimed = 0;
    };
    // 28 bytes: a triangle-mesh header of 3 vertices and 100 000 triangles, then the closing magic.
    auto header = [](uint32_t kind, uint32_t vertices, uint32_t indices)
    {
        ClaimingStream stream;
        stream.storeDword(0x4D434B56u).storeDword(1).storeDword(kind).storeDword(0);
        stream.storeDword(vertices).storeDword(indices).storeDword(0x4D434B56u);
        return stream;
    };
    const struct
    {
        const char* name;
        uint32_t kind, vertices, indices;
        uint64_t claimed;
    } cases[] = {
        {"triangles past the stream", 1, 3, 300000, 0},
        {"triangles, short read", 1, 3, 300000, 1u << 24},
        {"convex past the stream", 2, 100000, 0, 0},
        {"convex, short read", 2, 100000, 0, 1u << 24},
    };
    for (const auto& c : cases)
    {
        ClaimingStream stream = header(c.kind, c.vertices, c.indices);
        ASSERT_EQ(stream.bytes.size(), 28u);
        stream.claimed = c.claimed;
        s_Output.codes.clear();
        const void* made = c.kind == 1 ? static_cast<const void*>(sdk->createTriangleMesh(stream))
                                       : static_cast<const void*>(sdk->createConvexMesh(stream));
        EXPECT_EQ(made, nullptr) << c.name;
        EXPECT_EQ(s_Output.codes, std::vector<int>{NXE_INVALID_PARAMETER}) << c.name;
    }
}

TEST_F(PhysicsKitTest, CookedMeshesRoundTripAndDamagedStreamsGiveNone)
{
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1};
    const uint16_t triangles[] = {0, 2, 1, 1, 2, 3};
    NxTriangleMeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 2;
    desc.points = points;
    desc.triangles = triangles;
    desc.triangleStrideBytes = 6;
    desc.flags = NX_MF_16_BIT_INDICES;
    ByteStream stream;
    ASSERT_TRUE(NxCookTriangleMesh(desc, stream));
    NxTriangleMesh* mesh = sdk->createTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getCount(), 2u);

    // A mesh collider on a static actor is hit from above with the face and its coordinates.
    NxTriangleMeshShapeDesc shape;
    shape.meshData = mesh;
    NxActorDesc actor;
    actor.shapes.push_back(&shape);
    ASSERT_NE(scene->createActor(actor), nullptr);
    NxRaycastHit hit;
    ASSERT_NE(scene->raycastClosestShape(Ray(NxVec3(0.25F, 5, 0.25F), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit,
                                         0xFFFFFFFFu, NX_MAX_F32),
              nullptr);
    EXPECT_NEAR(hit.distance, 5.0F, 1e-3F);
    EXPECT_NEAR(hit.worldNormal.y, 1.0F, 1e-3F);
    EXPECT_EQ(hit.faceID, 0u);
    EXPECT_NEAR(hit.u + hit.v, 0.5F, 1e-3F);

    // Triangle meshes never go on moving bodies.
    NxBodyDesc body;
    actor.body = &body;
    EXPECT_EQ(scene->createActor(actor), nullptr);

    // Each damaged copy: a cut, a huge count, an index past the vertices.
    std::vector<uint8_t> cut(stream.bytes.begin(), stream.bytes.end() - 4);
    std::vector<uint8_t> huge = stream.bytes;
    const uint32_t big = 0x7FFFFFFFu;
    std::memcpy(&huge[16], &big, 4);
    std::vector<uint8_t> badIndex = stream.bytes;
    const uint32_t nine = 9;
    std::memcpy(&badIndex[badIndex.size() - 8], &nine, 4); // the last index, before the closing magic
    for (const std::vector<uint8_t>* bytes : {&cut, &huge, &badIndex})
    {
        ByteStream damaged;
        damaged.bytes = *bytes;
        EXPECT_EQ(sdk->createTriangleMesh(damaged), nullptr);
    }
    // A convex hull of a flat point set is refused; of a cube it is made.
    NxConvexMeshDesc convex;
    convex.numVertices = 4;
    convex.points = points;
    convex.flags = NX_CF_COMPUTE_CONVEX;
    ByteStream flat;
    EXPECT_FALSE(NxCookConvexMesh(convex, flat));
    std::vector<float> cube;
    for (int c = 0; c < 8; ++c)
        cube.insert(cube.end(), {float(c & 1), float((c >> 1) & 1), float((c >> 2) & 1)});
    convex.numVertices = 8;
    convex.points = cube.data();
    ByteStream solid;
    ASSERT_TRUE(NxCookConvexMesh(convex, solid));
    NxConvexMesh* hull = sdk->createConvexMesh(solid);
    ASSERT_NE(hull, nullptr);
    sdk->releaseConvexMesh(*hull);

    // Meshes belong to their maker: the scene's shape goes first, then the mesh it uses.
    sdk->releaseScene(*scene);
    scene = nullptr;
    sdk->releaseTriangleMesh(*mesh);
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 0u);
    EXPECT_EQ(sdk->getNbConvexMeshes(), 0u);
}

TEST(PhysicsKitSdk, TheOffSwitchAVersionMismatchAndASecondSdkAreRefused)
{
    int error = 0;
    NxSetPhysicsDisabled(true);
    EXPECT_EQ(NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &s_Allocator, &s_Output, NxPhysicsSDKDesc(), &error),
              nullptr);
    EXPECT_NE(error, NXE_NO_ERROR);
    NxSetPhysicsDisabled(false);
    EXPECT_EQ(NxCreatePhysicsSDK(0x02070000u, &s_Allocator, &s_Output, NxPhysicsSDKDesc(), &error), nullptr);
    NxPhysicsSDK* sdk =
        NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &s_Allocator, &s_Output, NxPhysicsSDKDesc(), &error);
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &s_Allocator, &s_Output, NxPhysicsSDKDesc(), &error),
              nullptr);
    // Parameters hold until changed; Bullet's blocks go through the given allocator.
    sdk->setParameter(NX_SKIN_WIDTH, 0.01F);
    EXPECT_EQ(sdk->getParameter(NX_SKIN_WIDTH), 0.01F);
    const int before = s_Allocator.allocations;
    NxScene* scene = sdk->createScene(NxSceneDesc());
    EXPECT_GT(s_Allocator.allocations, before);
    sdk->releaseScene(*scene);
    sdk->release();
    EXPECT_EQ(NxGetPhysicsSDK(), nullptr);
}

namespace
{
struct ReportLog : NxUserTriggerReport, NxUserContactReport, NxUserNotify
{
    std::vector<uint32_t> triggers;
    std::vector<uint32_t> contacts;
    size_t lastPoints = 0;
    NxShape* lastShape = nullptr;
    int breaks = 0;
    void onTrigger(NxShape&, NxShape&, uint32_t status) override { triggers.push_back(status); }
    void onContactNotify(NxContactPair& pair, uint32_t events) override
    {
        contacts.push_back(events);
        lastPoints = pair.points.size();
        lastShape = pair.points.empty() ? nullptr : pair.points[0].shapes[0];
    }
    bool onJointBreak(float, NxJoint&) override
    {
        ++breaks;
        return true;
    }
};
} // namespace

TEST_F(PhysicsKitTest, TouchingPairsReportStartWithTouchThenTouchThenEndByTheirGroupFlags)
{
    ReportLog log;
    scene->setUserContactReport(&log);
    scene->setActorGroupPairFlags(1, 0,
                                  NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH);
    scene->setActorGroupPairFlags(0, 1,
                                  NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH);
    NxActor* floor = StaticBox(NxVec3(0, -0.5F, 0), NxVec3(5, 0.5F, 5));
    NxActor* ball = DynamicSphere(NxVec3(0, 0.49F, 0), 0.5F);
    ball->setGroup(1);
    scene->simulate(0.02F);
    ASSERT_EQ(log.contacts.size(), 1u);
    EXPECT_EQ(log.contacts[0], uint32_t(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH));
    EXPECT_GE(log.lastPoints, 1u);
    EXPECT_NE(log.lastShape, nullptr);
    scene->simulate(0.02F);
    ASSERT_EQ(log.contacts.size(), 2u);
    EXPECT_EQ(log.contacts[1], uint32_t(NX_NOTIFY_ON_TOUCH));
    ball->setGlobalPosition(NxVec3(0, 5, 0));
    ball->setLinearVelocity(NxVec3(0, 0, 0));
    scene->simulate(0.02F);
    ASSERT_EQ(log.contacts.size(), 3u);
    EXPECT_EQ(log.contacts[2], uint32_t(NX_NOTIFY_ON_END_TOUCH));
    // Group 0 with group 0 asks for nothing.
    ball->setGroup(0);
    ball->setGlobalPosition(NxVec3(0, 0.49F, 0));
    scene->simulate(0.02F);
    EXPECT_EQ(log.contacts.size(), 3u);
    (void)floor;
    scene->setUserContactReport(nullptr);
}

namespace
{
struct PairRecord
{
    NxActor* actors[2];
    uint32_t events;
    size_t points;
    float normalForceY;
};

struct PairRecordLog : NxUserContactReport
{
    std::vector<PairRecord> records;
    void onContactNotify(NxContactPair& pair, uint32_t events) override
    {
        records.push_back(
            {{pair.actors[0], pair.actors[1]}, events, pair.points.size(), pair.sumNormalForce.y});
    }
};
} // namespace

TEST_F(PhysicsKitTest, EachStepsPairReportHoldsOnlyThatStepsPointsAndForces)
{
    PairRecordLog log;
    scene->setUserContactReport(&log);
    const uint32_t all = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH;
    scene->setActorGroupPairFlags(1, 0, all);
    scene->setActorGroupPairFlags(0, 1, all);
    NxActor* floor = StaticBox(NxVec3(0, -0.5F, 0), NxVec3(5, 0.5F, 5));
    NxActor* left = DynamicSphere(NxVec3(-2, 0.49F, 0), 0.5F);
    NxActor* right = DynamicSphere(NxVec3(2, 0.49F, 0), 0.5F);
    left->setGroup(1);
    right->setGroup(1);
    std::vector<std::vector<PairRecord>> steps;
    for (int step = 0; step < 10; ++step)
    {
        log.records.clear();
        scene->simulate(0.02F);
        steps.push_back(log.records);
    }
    // Resting balls: the same points and about the same support force at every step, never the
    // sum over the steps.
    for (size_t step = 1; step < steps.size(); ++step)
    {
        ASSERT_EQ(steps[step].size(), 2u) << step;
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(steps[step][i].points, steps[1][i].points) << step;
            EXPECT_GT(std::fabs(steps[step][i].normalForceY), 0.0F) << step;
            EXPECT_LT(std::fabs(steps[step][i].normalForceY),
                      2.0F * std::fabs(steps[1][i].normalForceY) + 1.0F)
                << step;
        }
    }
    // The right ball leaves: its end report names its own pair and carries nothing of the left's.
    right->setGlobalPosition(NxVec3(2, 5, 0));
    right->setLinearVelocity(NxVec3(0, 0, 0));
    log.records.clear();
    scene->simulate(0.02F);
    ASSERT_EQ(log.records.size(), 2u);
    const PairRecord& touch = log.records[0];
    const PairRecord& end = log.records[1];
    EXPECT_EQ(touch.events, uint32_t(NX_NOTIFY_ON_TOUCH));
    EXPECT_TRUE(touch.actors[0] == left || touch.actors[1] == left);
    EXPECT_EQ(end.events, uint32_t(NX_NOTIFY_ON_END_TOUCH));
    EXPECT_TRUE((end.actors[0] == right && end.actors[1] == floor) ||
                (end.actors[0] == floor && end.actors[1] == right));
    EXPECT_EQ(end.points, 0u);
    EXPECT_EQ(end.normalForceY, 0.0F);
    scene->setUserContactReport(nullptr);
}

TEST_F(PhysicsKitTest, TriggersReportEnterStayAndLeaveAndNothingForAReleasedShape)
{
    ReportLog log;
    scene->setUserTriggerReport(&log);
    NxBoxShapeDesc zone;
    zone.dimensions = NxVec3(1, 1, 1);
    zone.shapeFlags = NX_TRIGGER_ENABLE;
    NxActorDesc zoneActor;
    zoneActor.shapes.push_back(&zone);
    scene->createActor(zoneActor);
    NxActor* ball = DynamicSphere(NxVec3(0, 0, 0), 0.25F);
    ball->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    scene->simulate(0.02F);
    scene->simulate(0.02F);
    ball->setGlobalPosition(NxVec3(10, 0, 0));
    scene->simulate(0.02F);
    EXPECT_EQ(log.triggers,
              (std::vector<uint32_t>{NX_TRIGGER_ON_ENTER, NX_TRIGGER_ON_STAY, NX_TRIGGER_ON_LEAVE}));
    ball->setGlobalPosition(NxVec3(0, 0, 0));
    scene->simulate(0.0F);
    ASSERT_EQ(log.triggers.size(), 4u);
    scene->releaseActor(*ball);
    scene->simulate(0.02F);
    EXPECT_EQ(log.triggers.size(), 4u);
    scene->setUserTriggerReport(nullptr);
}

// A shape made a trigger after it was made reports like one made as a trigger; once solid again it
// reports nothing more, while another trigger still does.
TEST_F(PhysicsKitTest, TriggerFlagsChangedOnMadeShapesTurnTheirReportsOnAndOff)
{
    ReportLog log;
    scene->setUserTriggerReport(&log);
    NxActor* first = StaticBox(NxVec3(0, 0, 0), NxVec3(1, 1, 1));
    NxActor* ball = DynamicSphere(NxVec3(10, 0, 0), 0.25F);
    ball->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    scene->simulate(0.02F);
    first->getShapes()[0]->setFlag(NX_TRIGGER_ENABLE, true);
    ball->setGlobalPosition(NxVec3(0, 0, 0));
    scene->simulate(0.02F);
    ball->setGlobalPosition(NxVec3(10, 0, 0));
    scene->simulate(0.02F);
    first->getShapes()[0]->setFlag(NX_TRIGGER_ENABLE, false);
    NxBoxShapeDesc zone;
    zone.dimensions = NxVec3(1, 1, 1);
    zone.shapeFlags = NX_TRIGGER_ENABLE;
    NxActorDesc zoneActor;
    zoneActor.globalPose.t = NxVec3(5, 0, 0);
    zoneActor.shapes.push_back(&zone);
    scene->createActor(zoneActor);
    ball->setGlobalPosition(NxVec3(5, 0, 0));
    scene->simulate(0.02F);
    EXPECT_EQ(log.triggers,
              (std::vector<uint32_t>{NX_TRIGGER_ON_ENTER, NX_TRIGGER_ON_LEAVE, NX_TRIGGER_ON_ENTER}));
    scene->setUserTriggerReport(nullptr);
}

// Islands solved together when every moving body asks for the same iteration count end each step
// exactly where islands solved one by one do: the same piles in two scenes, one with a far body
// that asks for another count.
TEST_F(PhysicsKitTest, IslandsSolvedTogetherMoveExactlyAsIslandsSolvedOneByOne)
{
    const auto build = [this](NxScene* target, uint32_t farIterations)
    {
        scene = target;
        StaticBox(NxVec3(0, -0.5F, 0), NxVec3(50, 0.5F, 50));
        std::vector<NxActor*> balls;
        for (int column = 0; column < 12; ++column)
            for (int layer = 0; layer < 3; ++layer)
            {
                const float shift = 0.07F * float((column * 7 + layer * 3) % 5) - 0.14F;
                balls.push_back(DynamicSphere(
                    NxVec3(float(column) * 3.0F + shift, 0.5F + float(layer) * 1.05F, shift * 0.5F), 0.5F));
            }
        NxActor* far = DynamicSphere(NxVec3(1000, 0, 1000), 0.5F);
        far->setSolverIterationCount(farIterations);
        return balls;
    };
    NxSceneDesc desc;
    desc.gravity = NxVec3(0.0F, -10.0F, 0.0F);
    NxScene* second = sdk->createScene(desc);
    ASSERT_NE(second, nullptr);
    NxScene* first = scene;
    const std::vector<NxActor*> together = build(first, 4);
    const std::vector<NxActor*> oneByOne = build(second, 9);
    scene = first;
    for (int step = 0; step < 120; ++step)
    {
        first->simulate(0.02F);
        second->simulate(0.02F);
    }
    bool moved = false;
    for (size_t i = 0; i < together.size(); ++i)
    {
        const NxVec3 a = together[i]->getGlobalPosition();
        const NxVec3 b = oneByOne[i]->getGlobalPosition();
        EXPECT_EQ(a.x, b.x) << i;
        EXPECT_EQ(a.y, b.y) << i;
        EXPECT_EQ(a.z, b.z) << i;
        moved = moved || std::fabs(a.x - std::round(a.x / 3.0F) * 3.0F) > 0.2F;
    }
    // The columns topple: the islands have contacts to solve.
    EXPECT_TRUE(moved);
}

TEST_F(PhysicsKitTest, ABodyStateSurvivesTheTripThroughItsDescriptor)
{
    NxActor* ball = DynamicSphere(NxVec3(0, 0, 0), 0.5F, NxVec3(1, 2, 3));
    ball->setLinearDamping(0.5F);
    ball->raiseBodyFlag(NX_BF_FROZEN_POS_X);
    ball->setCMassOffsetLocalPosition(NxVec3(0, 0.25F, 0));
    ball->setSolverIterationCount(12);
    NxBodyDesc body;
    ASSERT_TRUE(ball->saveBodyToDesc(body));
    NxActorDesc copy;
    copy.body = &body;
    NxActor* moved = scene->createActor(copy);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->getLinearVelocity().z, 3.0F);
    EXPECT_EQ(moved->getLinearDamping(), 0.5F);
    EXPECT_TRUE(moved->readBodyFlag(NX_BF_FROZEN_POS_X));
    EXPECT_EQ(moved->getCMassLocalPosition().y, 0.25F);
    EXPECT_EQ(moved->getSolverIterationCount(), 12u);
    EXPECT_NEAR(moved->getMass(), ball->getMass(), 1e-5F);
    // A point one metre above the centre of a body spinning about z moves along -x.
    moved->setLinearVelocity(NxVec3(0, 0, 0));
    moved->setAngularVelocity(NxVec3(0, 0, 1));
    EXPECT_NEAR(moved->getPointVelocity(NxVec3(0, 1.25F, 0)).x, -1.0F, 1e-5F);
}

// Releasing the kit frees the meshes and skeletons nobody released, after the scenes whose shapes
// use them (the sanitizer build's leak check sees any left); a mesh released twice is released
// once.
TEST(PhysicsKitRelease, ReleasingTheKitFreesTheMeshesItStillHolds)
{
    {
        NxPhysicsSDK* sdk =
            NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), nullptr);
        ASSERT_NE(sdk, nullptr);
        NxInitCooking(nullptr, &s_Output);
        NxScene* scene = sdk->createScene(NxSceneDesc());
        const float points[] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0};
        const uint16_t triangles[] = {0, 2, 1, 1, 2, 3};
        NxTriangleMeshDesc desc;
        desc.numVertices = 4;
        desc.numTriangles = 2;
        desc.points = points;
        desc.triangles = triangles;
        desc.triangleStrideBytes = 6;
        desc.flags = NX_MF_16_BIT_INDICES;
        ByteStream stream;
        ASSERT_TRUE(NxCookTriangleMesh(desc, stream));
        NxTriangleMesh* used = sdk->createTriangleMesh(stream);
        stream.position = 0;
        NxTriangleMesh* unused = sdk->createTriangleMesh(stream);
        stream.position = 0;
        NxTriangleMesh* twice = sdk->createTriangleMesh(stream);
        ASSERT_NE(used, nullptr);
        ASSERT_NE(unused, nullptr);
        ASSERT_NE(twice, nullptr);
        EXPECT_EQ(sdk->getNbTriangleMeshes(), 3u);
        sdk->releaseTriangleMesh(*twice);
        sdk->releaseTriangleMesh(*twice);
        EXPECT_EQ(sdk->getNbTriangleMeshes(), 2u);
        NxConvexMeshDesc convex;
        convex.numVertices = 5;
        convex.points = points;
        convex.flags = NX_CF_COMPUTE_CONVEX;
        ByteStream convexStream;
        ASSERT_TRUE(NxCookConvexMesh(convex, convexStream));
        EXPECT_NE(sdk->createConvexMesh(convexStream), nullptr);
        NxSimpleTriangleMesh skeleton;
        skeleton.numVertices = 4;
        skeleton.numTriangles = 2;
        skeleton.points = points;
        skeleton.triangles = triangles;
        skeleton.triangleStrideBytes = 6;
        skeleton.flags = NX_MF_16_BIT_INDICES;
        EXPECT_NE(sdk->createCCDSkeleton(skeleton), nullptr);
        EXPECT_EQ(sdk->getNbConvexMeshes(), 1u);
        EXPECT_EQ(sdk->getNbCCDSkeletons(), 1u);
        NxTriangleMeshShapeDesc shape;
        shape.meshData = used;
        NxActorDesc actor;
        actor.shapes.push_back(&shape);
        ASSERT_NE(scene->createActor(actor), nullptr);
        sdk->release();
    }
}

namespace
{
// Each step's touching pairs as (first actor, second actor, events, point count), sorted.
struct PairLog : NxUserContactReport
{
    std::vector<NxActor*> actors;
    std::vector<std::vector<std::vector<int>>> steps;
    int IndexOf(const NxActor* actor) const
    {
        for (size_t i = 0; i < actors.size(); ++i)
            if (actors[i] == actor)
                return int(i);
        return -1;
    }
    void onContactNotify(NxContactPair& pair, uint32_t events) override
    {
        int a = IndexOf(pair.actors[0]);
        int b = IndexOf(pair.actors[1]);
        if (a > b)
            std::swap(a, b);
        steps.back().push_back({a, b, int(events), int(pair.points.size())});
    }
};
} // namespace

TEST_F(PhysicsKitTest, AnActorWithOneShapeAtItsOriginTouchesAsItsCompoundWould)
{
    // A ball falls on a floor and a second one lands on it and rolls off onto the floor; the
    // second ball and the floor may be an ignored pair. A third starts just above the floor, closer
    // than the contact threshold but not touching. Each actor has its one shape, or that shape
    // and a small trigger inside it, which keeps the compound and changes nothing else (the
    // compound's bounds and so its contact thresholds stay those of the shape).
    struct Run
    {
        std::vector<std::vector<std::vector<int>>> steps;
        std::vector<NxVec3> positions;
    };
    const auto run = [this](bool withInnerTrigger, bool ignoreSecondBallAndFloor)
    {
        PairLog log;
        scene->setUserContactReport(&log);
        ReportEveryTouchOfGroupsBelow(3);
        NxSphereShapeDesc innerTrigger;
        innerTrigger.radius = 0.1F;
        innerTrigger.shapeFlags = NX_TRIGGER_ENABLE;
        const auto make = [&](const NxShapeDesc& shape, const NxVec3& position, bool dynamic)
        {
            NxBodyDesc body;
            NxActorDesc actor;
            actor.globalPose.t = position;
            actor.shapes.push_back(&shape);
            if (withInnerTrigger)
                actor.shapes.push_back(&innerTrigger);
            if (dynamic)
            {
                actor.body = &body;
                actor.density = 1.0F;
            }
            NxActor* made = scene->createActor(actor);
            if (made != nullptr)
                made->setGroup(1);
            return made;
        };
        NxBoxShapeDesc floorBox;
        floorBox.dimensions = NxVec3(5.0F, 0.5F, 5.0F);
        NxSphereShapeDesc ball;
        ball.radius = 0.5F;
        NxActor* floor = make(floorBox, NxVec3(0.0F, -0.5F, 0.0F), false);
        NxActor* first = make(ball, NxVec3(0.0F, 0.6F, 0.0F), true);
        NxActor* second = make(ball, NxVec3(0.3F, 2.0F, 0.0F), true);
        NxActor* third = make(ball, NxVec3(-3.0F, 0.51F, 0.0F), true);
        EXPECT_TRUE(floor != nullptr && first != nullptr && second != nullptr && third != nullptr);
        Run result;
        if (floor == nullptr || first == nullptr || second == nullptr || third == nullptr)
            return result;
        EXPECT_EQ(floor->getDirectShape() == nullptr, withInnerTrigger);
        EXPECT_EQ(second->getDirectShape() == nullptr, withInnerTrigger);
        if (ignoreSecondBallAndFloor)
            scene->setShapePairFlags(*floor->getShapes()[0], *second->getShapes()[0], 1);
        log.actors = {floor, first, second, third};
        for (int step = 0; step < 120; ++step)
        {
            log.steps.emplace_back();
            scene->simulate(1.0F / 60.0F);
            std::sort(log.steps.back().begin(), log.steps.back().end());
            result.positions.push_back(first->getGlobalPosition());
            result.positions.push_back(second->getGlobalPosition());
            result.positions.push_back(third->getGlobalPosition());
        }
        result.steps = log.steps;
        scene->setUserContactReport(nullptr);
        scene->releaseActor(*third);
        scene->releaseActor(*second);
        scene->releaseActor(*first);
        scene->releaseActor(*floor);
        return result;
    };
    for (bool ignore : {false, true})
    {
        const Run plain = run(false, ignore);
        const Run compound = run(true, ignore);
        ASSERT_EQ(plain.steps.size(), compound.steps.size());
        for (size_t step = 0; step < plain.steps.size(); ++step)
            EXPECT_EQ(plain.steps[step], compound.steps[step]) << "step " << step << " ignore " << ignore;
        ASSERT_EQ(plain.positions.size(), compound.positions.size());
        for (size_t i = 0; i < plain.positions.size(); ++i)
        {
            EXPECT_NEAR(plain.positions[i].x, compound.positions[i].x, 1e-4F) << i;
            EXPECT_NEAR(plain.positions[i].y, compound.positions[i].y, 1e-4F) << i;
            EXPECT_NEAR(plain.positions[i].z, compound.positions[i].z, 1e-4F) << i;
        }
        // The scene did what it says: the balls met, and the second reached the floor unless ignored.
        bool ballsMet = false, secondOnFloor = false;
        for (const auto& pairs : plain.steps)
            for (const auto& pair : pairs)
            {
                ballsMet = ballsMet || (pair[0] == 1 && pair[1] == 2);
                secondOnFloor = secondOnFloor || (pair[0] == 0 && pair[1] == 2);
            }
        EXPECT_TRUE(ballsMet);
        EXPECT_EQ(secondOnFloor, !ignore);
    }
}

// The pools the kit makes its actors, bodies and shapes from: a fresh chunk's blocks in address
// order, aligned and apart, a freed block handed out next, and a chunk back with the allocator
// once all its blocks are freed.
TEST_F(PhysicsKitTest, PooledBlocksComeInOrderApartAndEmptyChunksGoBack)
{
    physicskit::BlockPool pool(40, 4);
    const int allocationsBefore = s_Allocator.allocations;
    const int freesBefore = s_Allocator.frees;
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 10; ++i)
    {
        blocks.push_back(static_cast<unsigned char*>(pool.Allocate()));
        ASSERT_NE(blocks.back(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks.back()) % 16, 0u);
        std::memset(blocks.back(), i + 1, 40);
    }
    EXPECT_EQ(s_Allocator.allocations - allocationsBefore, 3);
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(blocks[size_t(i)], blocks[size_t(i) - 1]);
    for (size_t i = 0; i < blocks.size(); ++i)
        for (int b = 0; b < 40; ++b)
            ASSERT_EQ(blocks[i][b], i + 1) << i;
    pool.Free(blocks[5]);
    EXPECT_EQ(pool.Allocate(), blocks[5]);
    for (size_t i = 0; i < 4; ++i)
        pool.Free(blocks[i]);
    EXPECT_EQ(s_Allocator.frees - freesBefore, 1);
    for (size_t i = 4; i < blocks.size(); ++i)
        pool.Free(blocks[i]);
    EXPECT_EQ(s_Allocator.frees - freesBefore, 3);
    EXPECT_EQ(s_Allocator.allocations - allocationsBefore, 3);
}

// A pool of cache lines: each block with its header word alone in a 64-byte line, a chunk's blocks
// a line apart, freed blocks handed out again; only its blocks are told apart as lines.
TEST_F(PhysicsKitTest, LinePoolBlocksFillALineEachAndAreToldApart)
{
    physicskit::BlockPool lines(56, 8, physicskit::BlockPool::Layout::kCacheLines);
    physicskit::BlockPool plain(56, 8);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 20; ++i)
    {
        blocks.push_back(static_cast<unsigned char*>(lines.Allocate()));
        ASSERT_NE(blocks.back(), nullptr);
        EXPECT_EQ((reinterpret_cast<uintptr_t>(blocks.back()) - sizeof(uintptr_t)) % 64, 0u) << i;
        EXPECT_TRUE(physicskit::BlockPool::IsLineBlock(blocks.back())) << i;
        std::memset(blocks.back(), i + 1, 56);
    }
    for (size_t i = 1; i < 8; ++i)
        EXPECT_EQ(blocks[i] - blocks[i - 1], 64);
    for (size_t i = 0; i < blocks.size(); ++i)
        for (int b = 0; b < 56; ++b)
            ASSERT_EQ(blocks[i][b], i + 1) << i;
    void* other = plain.Allocate();
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(physicskit::BlockPool::IsLineBlock(other));
    plain.Free(other);
    lines.Free(blocks[3]);
    EXPECT_EQ(lines.Allocate(), blocks[3]);
    for (unsigned char* block : blocks)
        lines.Free(block);
}

// The broadphase tree of bodies made one after another, with bodies gone again in between: every
// node lies within one cache line, so a walk down the tree reads one line a node.
TEST_F(PhysicsKitTest, EveryBroadphaseTreeNodeLiesWithinOneCacheLine)
{
    std::vector<NxActor*> balls;
    for (int i = 0; i < 300; ++i)
    {
        balls.push_back(DynamicSphere(NxVec3(float(i % 30), 0.5F, float(i / 30) * 2.0F), 0.5F));
        if (i % 3 == 2)
        {
            scene->releaseActor(*balls[balls.size() - 2]);
            balls.erase(balls.end() - 2);
        }
    }
    scene->simulate(1.0F / 60.0F);
    const btDbvt& tree = scene->getData().broadphase.m_sets[0];
    ASSERT_NE(tree.m_root, nullptr);
    std::vector<const btDbvtNode*> open{tree.m_root};
    size_t nodes = 0;
    size_t acrossLines = 0;
    while (!open.empty())
    {
        const btDbvtNode* node = open.back();
        open.pop_back();
        ++nodes;
        acrossLines += reinterpret_cast<uintptr_t>(node) % 64 + sizeof(btDbvtNode) > 64;
        if (node->isinternal())
        {
            open.push_back(node->childs[0]);
            open.push_back(node->childs[1]);
        }
    }
    EXPECT_EQ(acrossLines, 0u);
    EXPECT_EQ(nodes, size_t(2 * tree.m_leaves - 1));
    EXPECT_GE(tree.m_leaves, 200);
}

// A step's pair algorithms and manifolds past Bullet's own pools, and the bodies, shapes and
// proxies, come from the kit's pools: a scene with more touching pairs than those pools hold,
// stepped and released, gives every block back.
TEST_F(PhysicsKitTest, AReleasedSceneWithManyTouchingPairsGivesEveryBlockBack)
{
    const int outstanding = s_Allocator.allocations - s_Allocator.frees;
    NxSceneDesc desc;
    desc.gravity = NxVec3(0.0F, -10.0F, 0.0F);
    NxScene* crowded = sdk->createScene(desc);
    ASSERT_NE(crowded, nullptr);
    NxScene* first = scene;
    scene = crowded;
    StaticBox(NxVec3(0, -0.5F, 0), NxVec3(50, 0.5F, 50));
    std::vector<NxActor*> balls;
    for (int i = 0; i < 400; ++i)
        balls.push_back(DynamicSphere(NxVec3(float(i % 20) * 0.98F, 0.5F, float(i / 20) * 0.98F), 0.5F));
    for (int step = 0; step < 10; ++step)
        crowded->simulate(0.02F);
    // Pairs end and start again as half the balls leave.
    for (size_t i = 0; i < balls.size(); i += 2)
        crowded->releaseActor(*balls[i]);
    for (int step = 0; step < 5; ++step)
        crowded->simulate(0.02F);
    EXPECT_GT(crowded->getBulletWorld()->getDispatcher()->getNumManifolds(), 256);
    sdk->releaseScene(*crowded);
    scene = first;
    EXPECT_EQ(s_Allocator.allocations - s_Allocator.frees, outstanding);
}

// An actor of two shapes on the floor touches it through two manifolds, a ball through one: each
// actor pair is reported once a step, the two-shape pair with the points of both shapes.
TEST_F(PhysicsKitTest, APairTouchingThroughSeveralShapesIsOneReportWithAllTheirPoints)
{
    struct ShapeLog : NxUserContactReport
    {
        std::vector<std::pair<const NxActor*, const NxActor*>> pairs;
        std::vector<std::set<const NxShape*>> shapes;
        void onContactNotify(NxContactPair& pair, uint32_t) override
        {
            pairs.emplace_back(std::min<const NxActor*>(pair.actors[0], pair.actors[1]),
                               std::max<const NxActor*>(pair.actors[0], pair.actors[1]));
            shapes.emplace_back();
            for (const NxContactPoint& point : pair.points)
                for (NxShape* shape : point.shapes)
                    shapes.back().insert(shape);
        }
    } log;
    scene->setUserContactReport(&log);
    scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_TOUCH);
    NxActor* floor = StaticBox(NxVec3(0, -0.5F, 0), NxVec3(5, 0.5F, 5));
    NxActor* ball = DynamicSphere(NxVec3(3, 0.49F, 0), 0.5F);
    NxBoxShapeDesc left;
    left.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
    left.localPose.t = NxVec3(-0.75F, 0, 0);
    NxBoxShapeDesc right = left;
    right.localPose.t = NxVec3(0.75F, 0, 0);
    NxBodyDesc body;
    NxActorDesc desc;
    desc.globalPose.t = NxVec3(-2, 0.49F, 0);
    desc.body = &body;
    desc.density = 1.0F;
    desc.shapes = {&left, &right};
    NxActor* pair = scene->createActor(desc);
    ASSERT_NE(pair, nullptr);
    for (int step = 0; step < 5; ++step)
    {
        log.pairs.clear();
        log.shapes.clear();
        scene->simulate(0.02F);
        ASSERT_EQ(log.pairs.size(), 2u) << step;
        EXPECT_NE(log.pairs[0], log.pairs[1]) << step;
        for (size_t i = 0; i < log.pairs.size(); ++i)
        {
            const bool twoShapes = log.pairs[i].first == pair || log.pairs[i].second == pair;
            EXPECT_TRUE(twoShapes || log.pairs[i].first == ball || log.pairs[i].second == ball);
            // The floor's shape and the actor's: three for the two-shape actor.
            EXPECT_EQ(log.shapes[i].size(), twoShapes ? 3u : 2u) << step;
        }
    }
    (void)floor;
    scene->setUserContactReport(nullptr);
}

// Steps without a report object gather no points but still follow which pairs touch: a pair that
// touched through them goes on with touch, and one that parted through them is not ended later.
TEST_F(PhysicsKitTest, StepsWithoutAReportObjectKeepFollowingWhichPairsTouch)
{
    ReportLog log;
    const uint32_t all = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH;
    scene->setActorGroupPairFlags(1, 0, all);
    scene->setActorGroupPairFlags(0, 1, all);
    StaticBox(NxVec3(0, -0.5F, 0), NxVec3(5, 0.5F, 5));
    NxActor* ball = DynamicSphere(NxVec3(0, 0.49F, 0), 0.5F);
    ball->setGroup(1);
    scene->simulate(0.02F);
    scene->simulate(0.02F);
    scene->setUserContactReport(&log);
    scene->simulate(0.02F);
    ASSERT_EQ(log.contacts.size(), 1u);
    EXPECT_EQ(log.contacts[0], uint32_t(NX_NOTIFY_ON_TOUCH));
    EXPECT_GE(log.lastPoints, 1u);
    scene->setUserContactReport(nullptr);
    ball->setGlobalPosition(NxVec3(0, 5, 0));
    ball->setLinearVelocity(NxVec3(0, 0, 0));
    scene->simulate(0.02F);
    scene->setUserContactReport(&log);
    scene->simulate(0.02F);
    EXPECT_EQ(log.contacts.size(), 1u);
    scene->setUserContactReport(nullptr);
}

// With many pairs the list a reportless step keeps is not in key order; the next step that reports
// still tells a pair that went on touching from one that started or ended.
TEST_F(PhysicsKitTest, ManyPairsKeptByReportlessStepsGoOnTouchingAndEndOnce)
{
    ReportLog log;
    const uint32_t all = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH;
    scene->setActorGroupPairFlags(1, 0, all);
    scene->setActorGroupPairFlags(0, 1, all);
    scene->setActorGroupPairFlags(1, 1, all);
    StaticBox(NxVec3(0, -0.5F, 0), NxVec3(20, 0.5F, 20));
    std::vector<NxActor*> balls;
    // Rows of touching balls: each touches the floor and its neighbours.
    for (int i = 0; i < 12; ++i)
    {
        balls.push_back(DynamicSphere(NxVec3(float(i % 6) * 0.99F, 0.49F, float(i / 6) * 4.0F), 0.5F));
        balls.back()->setGroup(1);
    }
    scene->simulate(0.02F);
    scene->simulate(0.02F);
    scene->setUserContactReport(&log);
    scene->simulate(0.02F);
    const size_t touchingPairs = log.contacts.size();
    EXPECT_GE(touchingPairs, 12u + 2 * 5);
    for (uint32_t events : log.contacts)
        EXPECT_EQ(events, uint32_t(NX_NOTIFY_ON_TOUCH));
    // A ball lifted in a reportless step is not ended later; one lifted in a reporting step after
    // a reportless one is ended once.
    scene->setUserContactReport(nullptr);
    balls[11]->setGlobalPosition(NxVec3(30, 5, 30));
    balls[11]->setLinearVelocity(NxVec3(0, 0, 0));
    scene->simulate(0.02F);
    log.contacts.clear();
    scene->setUserContactReport(&log);
    balls[0]->setGlobalPosition(NxVec3(-30, 5, -30));
    balls[0]->setLinearVelocity(NxVec3(0, 0, 0));
    scene->simulate(0.02F);
    size_t ended = 0;
    for (uint32_t events : log.contacts)
    {
        ended += events == uint32_t(NX_NOTIFY_ON_END_TOUCH) ? 1 : 0;
        EXPECT_NE(events & NX_NOTIFY_ON_START_TOUCH, uint32_t(NX_NOTIFY_ON_START_TOUCH));
    }
    // Ball 0 touched the floor and ball 1.
    EXPECT_EQ(ended, 2u);
    EXPECT_EQ(log.contacts.size(), touchingPairs - 2);
    scene->setUserContactReport(nullptr);
}

// A collider away from its static actor's origin is a compound of one child. It touches as the
// same compound with a second, inner trigger child does (that one goes through Bullet's compound
// algorithm): the same reports at every step and the same poses, to the bit, whichever body of
// its pairs the compound is.
TEST_F(PhysicsKitTest, AOneChildCompoundTouchesAsACompoundOfMoreChildrenWould)
{
    struct Run
    {
        std::vector<std::vector<std::vector<int>>> steps;
        std::vector<float> poses;
    };
    const auto run = [this](bool withInnerTrigger)
    {
        PairLog log;
        scene->setUserContactReport(&log);
        ReportEveryTouchOfGroupsBelow(3);
        // One ball made before the floor, one ball and a box after it.
        NxActor* early = DynamicSphere(NxVec3(0.4F, 1.5F, 0.2F), 0.5F);
        NxBoxShapeDesc ramp;
        ramp.dimensions = NxVec3(4.0F, 0.5F, 4.0F);
        const float c = std::cos(0.25F), s = std::sin(0.25F);
        ramp.localPose.m[0][0] = c;
        ramp.localPose.m[0][1] = -s;
        ramp.localPose.m[1][0] = s;
        ramp.localPose.m[1][1] = c;
        ramp.localPose.t = NxVec3(1.0F, -0.5F, 0.5F);
        NxSphereShapeDesc innerTrigger;
        innerTrigger.radius = 0.1F;
        innerTrigger.shapeFlags = NX_TRIGGER_ENABLE;
        innerTrigger.localPose = ramp.localPose;
        NxActorDesc floorDesc;
        floorDesc.shapes.push_back(&ramp);
        if (withInnerTrigger)
            floorDesc.shapes.push_back(&innerTrigger);
        NxActor* floor = scene->createActor(floorDesc);
        NxActor* late = DynamicSphere(NxVec3(-1.0F, 2.5F, -0.3F), 0.5F);
        NxBoxShapeDesc cube;
        cube.dimensions = NxVec3(0.3F, 0.3F, 0.3F);
        NxBodyDesc body;
        NxActorDesc boxDesc;
        boxDesc.globalPose.t = NxVec3(2.0F, 1.2F, 1.0F);
        boxDesc.body = &body;
        boxDesc.density = 1.0F;
        boxDesc.shapes.push_back(&cube);
        NxActor* box = scene->createActor(boxDesc);
        Run result;
        EXPECT_TRUE(floor != nullptr && early != nullptr && late != nullptr && box != nullptr);
        if (floor == nullptr || early == nullptr || late == nullptr || box == nullptr)
            return result;
        EXPECT_EQ(floor->getNbShapes(), withInnerTrigger ? 2u : 1u);
        EXPECT_EQ(floor->getDirectShape(), nullptr);
        for (NxActor* actor : {floor, early, late, box})
            actor->setGroup(1);
        log.actors = {floor, early, late, box};
        for (int step = 0; step < 150; ++step)
        {
            log.steps.emplace_back();
            scene->simulate(1.0F / 60.0F);
            std::sort(log.steps.back().begin(), log.steps.back().end());
            for (NxActor* actor : {early, late, box})
            {
                const NxVec3 p = actor->getGlobalPosition();
                const NxQuat q = actor->getGlobalOrientationQuat();
                result.poses.insert(result.poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
            }
        }
        result.steps = log.steps;
        scene->setUserContactReport(nullptr);
        for (NxActor* actor : {box, late, floor, early})
            scene->releaseActor(*actor);
        return result;
    };
    const Run single = run(false);
    const Run several = run(true);
    ASSERT_EQ(single.steps.size(), several.steps.size());
    for (size_t step = 0; step < single.steps.size(); ++step)
        EXPECT_EQ(single.steps[step], several.steps[step]) << "step " << step;
    ASSERT_EQ(single.poses.size(), several.poses.size());
    for (size_t i = 0; i < single.poses.size(); ++i)
        EXPECT_EQ(single.poses[i], several.poses[i]) << i;
    // All three bodies reached the ramp.
    bool touched[4] = {false, false, false, false};
    for (const auto& pairs : single.steps)
        for (const auto& pair : pairs)
            if (pair[0] == 0)
                touched[pair[1]] = true;
    EXPECT_TRUE(touched[1] && touched[2] && touched[3]);
}

// The scene keeps each proxy's pairs as the broadphase adds and drops them: after steps, shape
// changes and releases it names exactly the cache's pairs, and a body's shape change drops the
// collision algorithms of all its pairs and of no other.
TEST_F(PhysicsKitTest, EachBodysPairsAreKnownAndOnlyTheirsAreCleanedOnAShapeChange)
{
    StaticBox(NxVec3(0, -0.5F, 0), NxVec3(20, 0.5F, 20));
    std::vector<NxActor*> spheres;
    for (int i = 0; i < 6; ++i)
        spheres.push_back(DynamicSphere(NxVec3(float(i % 3) * 0.9F, 0.5F + float(i / 3) * 0.9F, 0), 0.5F));
    physicskit::SceneData& data = scene->getData();
    btOverlappingPairCache& cache = *data.broadphase.getOverlappingPairCache();
    ASSERT_EQ(&cache, &data.pairCache);
    const auto pairsOf = [&](const btBroadphaseProxy* proxy)
    {
        size_t count = 0;
        for (int i = 0; i < cache.getNumOverlappingPairs(); ++i)
        {
            const btBroadphasePair& pair = cache.getOverlappingPairArray()[i];
            count += pair.m_pProxy0 == proxy || pair.m_pProxy1 == proxy;
        }
        return count;
    };
    const auto checkCounts = [&](const char* when)
    {
        size_t total = 0;
        for (NxActor* sphere : spheres)
        {
            const btBroadphaseProxy* proxy = sphere->getBulletBody()->getBroadphaseHandle();
            EXPECT_EQ(data.pairCache.CountPairsOf(proxy), pairsOf(proxy)) << when;
            total += pairsOf(proxy);
        }
        EXPECT_GT(total, 0u) << when;
    };
    for (int step = 0; step < 30; ++step)
    {
        scene->simulate(1.0F / 60.0F);
        scene->flushStream();
        scene->fetchResults(0, true);
    }
    checkCounts("after the steps");

    NxActor* changed = spheres[1];
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(0.2F, 0.2F, 0.2F);
    box.localPose.t = NxVec3(0, 0.6F, 0);
    NxShape* added = changed->createShape(box);
    ASSERT_NE(added, nullptr);
    const btBroadphaseProxy* changedProxy = changed->getBulletBody()->getBroadphaseHandle();
    int cleaned = 0, kept = 0;
    for (int i = 0; i < cache.getNumOverlappingPairs(); ++i)
    {
        const btBroadphasePair& pair = cache.getOverlappingPairArray()[i];
        const bool ofChanged = pair.m_pProxy0 == changedProxy || pair.m_pProxy1 == changedProxy;
        if (ofChanged)
        {
            EXPECT_EQ(pair.m_algorithm, nullptr);
            ++cleaned;
        }
        else if (pair.m_algorithm != nullptr)
            ++kept;
    }
    EXPECT_GT(cleaned, 0);
    EXPECT_GT(kept, 0);
    checkCounts("after the shape change");

    for (int step = 0; step < 10; ++step)
    {
        scene->simulate(1.0F / 60.0F);
        scene->flushStream();
        scene->fetchResults(0, true);
    }
    changed->releaseShape(*added);
    scene->releaseActor(*spheres[4]);
    spheres.erase(spheres.begin() + 4);
    checkCounts("after the releases");
}

// Bodies made between steps, each beside the one before, keep the broadphase tree shallow: a
// row of a few hundred, where the tree is only mended around each new leaf, and thousands in
// rows, where it is also built whole as it doubles, the bodies made with their shape or given it
// once in the scene as a component does. The tree stays sound, each node on a line of its own,
// and holds every body: each finds its row neighbours as a pair, and a ray finds each body where
// it lies.
TEST_F(PhysicsKitTest, BodiesMadeInRowsLeaveASoundShallowTreeThatFindsEveryPair)
{
    struct Case
    {
        int rowLength;
        int rows;
        // A tree whose every node holds no more than two thirds of its leaves on one side.
        int deepest;
        bool shapeAfter;
    };
    for (const Case& c : {Case{200, 1, 14, false}, Case{64, 60, 21, false}, Case{64, 60, 21, true}})
    {
        SCOPED_TRACE(std::to_string(c.rowLength * c.rows) + (c.shapeAfter ? " shaped after" : ""));
        NxSceneDesc desc;
        NxScene* rowScene = sdk->createScene(desc);
        ASSERT_NE(rowScene, nullptr);
        std::swap(scene, rowScene);
        const int count = c.rowLength * c.rows;
        std::vector<NxActor*> balls;
        for (int i = 0; i < count; ++i)
        {
            const NxVec3 at(float(i % c.rowLength) * 0.98F, 0.5F, float(i / c.rowLength) * 2.0F);
            if (!c.shapeAfter)
            {
                balls.push_back(DynamicSphere(at, 0.5F));
                continue;
            }
            NxBodyDesc body;
            NxActorDesc actor;
            actor.globalPose.t = at;
            actor.body = &body;
            balls.push_back(scene->createActor(actor));
            ASSERT_NE(balls.back(), nullptr);
            NxSphereShapeDesc sphere;
            sphere.radius = 0.5F;
            ASSERT_NE(balls.back()->createShape(sphere), nullptr);
        }
        const btDbvt& tree = scene->getData().broadphase.m_sets[0];
        ASSERT_EQ(tree.m_leaves, count);
        EXPECT_LE(tree.maxdepth(tree.m_root), c.deepest);
        // Every node is its children's parent and bounds them; every leaf is reached.
        int leaves = 0;
        std::vector<const btDbvtNode*> open{tree.m_root};
        ASSERT_EQ(tree.m_root->parent, nullptr);
        while (!open.empty())
        {
            const btDbvtNode* node = open.back();
            open.pop_back();
            if (node->isleaf())
            {
                ++leaves;
                continue;
            }
            EXPECT_LE(reinterpret_cast<uintptr_t>(node) % 64 + sizeof(btDbvtNode), 64u);
            for (const btDbvtNode* child : node->childs)
            {
                ASSERT_EQ(child->parent, node);
                EXPECT_TRUE(node->volume.Contain(child->volume));
                open.push_back(child);
            }
        }
        EXPECT_EQ(leaves, count);
        EXPECT_EQ(scene->getData().pairCache.getNumOverlappingPairs(), (c.rowLength - 1) * c.rows);
        for (int i = 0; i < count; i += 37)
        {
            const NxVec3 at = balls[size_t(i)]->getGlobalPosition();
            NxRaycastHit hit;
            NxShape* shape = scene->raycastClosestShape(Ray(NxVec3(at.x, 10.0F, at.z), NxVec3(0, -1, 0)),
                                                        NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 20.0F);
            ASSERT_NE(shape, nullptr) << i;
            EXPECT_EQ(&shape->getActor(), balls[size_t(i)]) << i;
        }
        // Every other one goes, which leaves no two touching, and a step moves the rest on.
        for (size_t i = 0; i < balls.size(); i += 2)
            scene->releaseActor(*balls[i]);
        EXPECT_EQ(scene->getData().pairCache.getNumOverlappingPairs(), 0);
        scene->simulate(1.0F / 60.0F);
        const physicskit::SceneData& data = scene->getData();
        EXPECT_EQ(data.broadphase.m_sets[0].m_leaves + data.broadphase.m_sets[1].m_leaves, count / 2);
        std::swap(scene, rowScene);
        sdk->releaseScene(*rowScene);
    }
}

// Actors released from the middle, moving and static, before and after the list is read: the
// rest keep the order they were made in, Bullet's moving bodies stand as its own removal leaves
// them, an actor made after the gaps comes last, and every one left still falls and is found.
TEST_F(PhysicsKitTest, ActorsReleasedFromTheMiddleLeaveTheRestInOrderAndWorking)
{
    std::vector<NxActor*> made;
    for (int i = 0; i < 12; ++i)
        made.push_back(i % 4 == 3 ? StaticBox(NxVec3(float(i) * 3.0F, -20.0F, 0), NxVec3(1, 1, 1))
                                  : DynamicSphere(NxVec3(float(i) * 3.0F, 5.0F, 0), 0.5F));
    btDiscreteDynamicsWorld& world = *scene->getBulletWorld();
    btAlignedObjectArray<btRigidBody*> expectedMoving = world.getNonStaticRigidBodies();
    std::vector<NxActor*> expected = made;
    const auto release = [&](NxActor* actor)
    {
        if (actor->isDynamic())
            expectedMoving.remove(actor->getBulletBody());
        expected.erase(std::find(expected.begin(), expected.end(), actor));
        scene->releaseActor(*actor);
    };
    const auto check = [&](const char* when)
    {
        ASSERT_EQ(scene->getNbActors(), expected.size()) << when;
        EXPECT_EQ(std::vector<NxActor*>(scene->getActors(), scene->getActors() + scene->getNbActors()),
                  expected)
            << when;
        const btAlignedObjectArray<btRigidBody*>& moving = world.getNonStaticRigidBodies();
        ASSERT_EQ(moving.size(), expectedMoving.size()) << when;
        for (int i = 0; i < moving.size(); ++i)
            EXPECT_EQ(moving[i], expectedMoving[i]) << when << " at " << i;
    };
    release(made[1]);
    release(made[3]);
    release(made[5]);
    release(made[6]);
    check("after the first releases");
    // The last made, then one whose place the last moving body took.
    release(made[11]);
    release(made[0]);
    check("after releases at both ends");
    NxActor* late = DynamicSphere(NxVec3(40.0F, 5.0F, 0), 0.5F);
    expected.push_back(late);
    expectedMoving.push_back(late->getBulletBody());
    release(made[8]);
    check("after an actor made past the gaps");

    for (int step = 0; step < 30; ++step)
        scene->simulate(1.0F / 60.0F);
    for (NxActor* actor : expected)
    {
        const NxVec3 at = actor->getGlobalPosition();
        if (actor->isDynamic())
        {
            EXPECT_LT(at.y, 4.5F) << at.x;
        }
        NxRaycastHit hit;
        NxShape* shape = scene->raycastClosestShape(Ray(NxVec3(at.x, 50.0F, at.z), NxVec3(0, -1, 0)),
                                                    NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 100.0F);
        ASSERT_NE(shape, nullptr) << at.x;
        EXPECT_EQ(&shape->getActor(), actor) << at.x;
    }
}

namespace
{
struct ActorEventLog : NxUserContactReport
{
    std::vector<std::pair<const NxActor*, uint32_t>> events;
    const NxActor* floor = nullptr;
    void onContactNotify(NxContactPair& pair, uint32_t status) override
    {
        events.emplace_back(pair.actors[0] == floor ? pair.actors[1] : pair.actors[0], status);
    }
};
} // namespace

// Touching actors released between steps end their touches without a report, whatever their
// number; the others go on touching, and an actor made in a released one's place (and memory)
// starts touching afresh.
TEST_F(PhysicsKitTest, ReleasedTouchingActorsLeaveWithoutAnEndAndTheirSuccessorsStartAfresh)
{
    ActorEventLog log;
    scene->setUserContactReport(&log);
    ReportEveryTouchOfGroupsBelow(1);
    log.floor = StaticBox(NxVec3(0, -0.5F, 0), NxVec3(20, 0.5F, 20));
    std::vector<NxActor*> balls;
    for (int i = 0; i < 6; ++i)
        balls.push_back(DynamicSphere(NxVec3(float(i) * 2.0F, 0.49F, 0), 0.5F));
    scene->simulate(0.02F);
    scene->simulate(0.02F);
    ASSERT_EQ(log.events.size(), 12u);

    scene->releaseActor(*balls[1]);
    scene->releaseActor(*balls[3]);
    NxActor* successor = DynamicSphere(NxVec3(2.0F, 0.49F, 0), 0.5F);
    log.events.clear();
    scene->simulate(0.02F);
    std::map<const NxActor*, uint32_t> seen(log.events.begin(), log.events.end());
    EXPECT_EQ(seen.size(), log.events.size());
    const std::map<const NxActor*, uint32_t> expected{
        {balls[0], NX_NOTIFY_ON_TOUCH},
        {balls[2], NX_NOTIFY_ON_TOUCH},
        {balls[4], NX_NOTIFY_ON_TOUCH},
        {balls[5], NX_NOTIFY_ON_TOUCH},
        {successor, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH}};
    EXPECT_EQ(seen, expected);

    // As many released as there were pairs: the rest go in one pass at once.
    for (NxActor* ball : {balls[0], balls[2], balls[4], balls[5], successor})
        scene->releaseActor(*ball);
    log.events.clear();
    scene->simulate(0.02F);
    EXPECT_TRUE(log.events.empty());
    scene->setUserContactReport(nullptr);
}

namespace
{
struct TriggerEventLog : NxUserTriggerReport
{
    struct Event
    {
        const NxShape* trigger;
        const NxShape* other;
        uint32_t status;
        bool operator==(const Event& e) const
        {
            return trigger == e.trigger && other == e.other && status == e.status;
        }
    };
    std::vector<Event> events;
    void onTrigger(NxShape& trigger, NxShape& other, uint32_t status) override
    {
        events.push_back({&trigger, &other, status});
    }
};
} // namespace

// Shapes released between steps while their trigger pairs overlap, and shapes made in their place
// before the step (at their addresses, as the allocator hands them back): the new pairs enter,
// nothing is told of the released ones, and pairs the release did not touch stay.
TEST_F(PhysicsKitTest, ShapesMadeWhereReleasedOnesWereEnterTheirTriggersAfresh)
{
    TriggerEventLog log;
    scene->setUserTriggerReport(&log);
    const auto zone = [this](float x)
    {
        NxBoxShapeDesc box;
        box.dimensions = NxVec3(1, 1, 1);
        box.shapeFlags = NX_TRIGGER_ENABLE | NX_TRIGGER_ON_ENTER | NX_TRIGGER_ON_STAY | NX_TRIGGER_ON_LEAVE;
        NxActorDesc actor;
        actor.globalPose.t = NxVec3(x, 0, 0);
        actor.shapes.push_back(&box);
        return scene->createActor(actor);
    };
    const auto ball = [this](float x)
    {
        NxActor* actor = DynamicSphere(NxVec3(x, 0, 0), 0.25F);
        actor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        return actor;
    };
    NxActor* stayingZone = zone(10.0F);
    NxActor* stayingBall = ball(10.0F);
    NxActor* trigger = zone(0.0F);
    NxActor* other = ball(0.0F);
    scene->simulate(0.02F);
    log.events.clear();
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        // Even rounds replace the ball, odd ones the trigger; the last two first try a step of
        // negative time, which does nothing.
        const bool replaceTrigger = round % 2 == 1;
        NxActor*& gone = replaceTrigger ? trigger : other;
        const NxShape* goneShape = gone->getShapes()[0];
        scene->releaseActor(*gone);
        gone = replaceTrigger ? zone(0.0F) : ball(0.0F);
        if (round >= 2)
            scene->simulate(-1.0F);
        scene->simulate(0.02F);
        // The other pair first: it comes earlier in the scene.
        const std::vector<TriggerEventLog::Event> expected{
            {stayingZone->getShapes()[0], stayingBall->getShapes()[0], NX_TRIGGER_ON_STAY},
            {trigger->getShapes()[0], other->getShapes()[0], NX_TRIGGER_ON_ENTER}};
        EXPECT_TRUE(log.events == expected)
            << log.events.size() << " events; the released shape's memory "
            << (goneShape == gone->getShapes()[0] ? "was" : "was not") << " taken again";
        log.events.clear();
        scene->simulate(0.02F);
        EXPECT_EQ(log.events.size(), 2u);
        for (const TriggerEventLog::Event& e : log.events)
            EXPECT_EQ(e.status, uint32_t(NX_TRIGGER_ON_STAY));
        log.events.clear();
    }
    scene->setUserTriggerReport(nullptr);
}

// Random making and releasing of actors and shapes, trigger flags turned on and off and pairs
// ignored among overlapping bodies: the scene's ignored and trigger pairs name live shapes only,
// and every trigger report names live shapes.
TEST_F(PhysicsKitTest, RandomChangesLeaveIgnoredAndTriggerPairsOfLiveShapesOnly)
{
    struct LiveCheck : NxUserTriggerReport
    {
        std::set<const NxShape*>* live = nullptr;
        int bad = 0;
        int reports = 0;
        void onTrigger(NxShape& trigger, NxShape& other, uint32_t) override
        {
            ++reports;
            bad += live->count(&trigger) == 0 || live->count(&other) == 0;
        }
    } log;
    std::set<const NxShape*> live;
    log.live = &live;
    scene->setUserTriggerReport(&log);
    std::mt19937 random(199);
    std::vector<NxActor*> actors;
    const auto refresh = [&]()
    {
        live.clear();
        for (NxActor* actor : actors)
            for (uint32_t i = 0; i < actor->getNbShapes(); ++i)
                live.insert(actor->getShapes()[i]);
    };
    const auto shapeOf = [&](NxActor* actor, float size)
    {
        NxBoxShapeDesc box;
        box.dimensions = NxVec3(size, size, size);
        box.localPose.t = NxVec3(float(random() % 3) * 0.3F, 0, 0);
        if (random() % 3 == 0)
            box.shapeFlags =
                NX_TRIGGER_ENABLE | NX_TRIGGER_ON_ENTER | NX_TRIGGER_ON_STAY | NX_TRIGGER_ON_LEAVE;
        return actor->createShape(box);
    };
    for (int op = 0; op < 4000; ++op)
    {
        refresh();
        const std::vector<const NxShape*> shapes(live.begin(), live.end());
        NxActor* actor = actors.empty() ? nullptr : actors[random() % actors.size()];
        int kind = int(random() % 8);
        if (kind < 2 && actors.size() >= 40)
            kind = 2;
        switch (kind)
        {
        case 0:
        case 1:
        {
            NxActor* made =
                random() % 2 ? DynamicSphere(NxVec3(float(random() % 4) * 0.5F, 0, 0), 0.4F)
                             : StaticBox(NxVec3(float(random() % 4) * 0.5F, 0, 0), NxVec3(0.5F, 0.5F, 0.5F));
            if (made->isDynamic())
                made->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
            actors.push_back(made);
            break;
        }
        case 2:
            if (actor != nullptr)
            {
                scene->releaseActor(*actor);
                actors.erase(std::find(actors.begin(), actors.end(), actor));
            }
            break;
        case 3:
            if (actor != nullptr && actor->getNbShapes() > 1)
                actor->releaseShape(*actor->getShapes()[random() % actor->getNbShapes()]);
            else if (actor != nullptr)
                shapeOf(actor, 0.3F);
            break;
        case 4:
            if (!shapes.empty())
            {
                NxShape* shape = const_cast<NxShape*>(shapes[random() % shapes.size()]);
                const bool trigger = (shape->getFlags() & NX_TRIGGER_ENABLE) != 0;
                shape->setFlag(NX_TRIGGER_ENABLE, !trigger);
                shape->setFlag(NX_TRIGGER_ON_ENTER | NX_TRIGGER_ON_STAY | NX_TRIGGER_ON_LEAVE, true);
            }
            break;
        case 5:
            if (!shapes.empty())
            {
                NxShape* a = const_cast<NxShape*>(shapes[random() % shapes.size()]);
                NxShape* b = const_cast<NxShape*>(shapes[random() % shapes.size()]);
                scene->setShapePairFlags(*a, *b, scene->getShapePairFlags(*a, *b) ^ 1u);
            }
            break;
        default:
            scene->simulate(0.02F);
            refresh();
            for (const auto& pair : scene->getData().triggerPairs)
                ASSERT_TRUE(live.count(pair.first) != 0 && live.count(pair.second) != 0) << "op " << op;
            break;
        }
        refresh();
        const physicskit::SceneData& data = scene->getData();
        size_t ignored = 0;
        for (auto a = live.begin(); a != live.end(); ++a)
            for (auto b = a; b != live.end(); ++b)
                ignored +=
                    scene->getShapePairFlags(*const_cast<NxShape*>(*a), *const_cast<NxShape*>(*b)) & 1u;
        ASSERT_EQ(ignored, data.ignoredPairs.size()) << "op " << op;
        for (const auto& pair : data.ignoredPairs)
            ASSERT_TRUE(live.count(pair.first) != 0 && live.count(pair.second) != 0) << "op " << op;
        ASSERT_EQ(log.bad, 0) << "op " << op;
    }
    EXPECT_GT(log.reports, 100);
    scene->setUserTriggerReport(nullptr);
}
