// A 1025 x 1025 terrain's patch selection per frame (levels, neighbour levels and edge masks for
// a moving camera) against a bare distance-only walk over the same patch boxes; and downward ray
// casts against the kit's height-field shape in a scene against Bullet's own height-field shape in
// a bare collision world, both over the same 513 x 513 heights.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <vector>

#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/terrain/TerrainData.h"
#include "Runtime/terrain/TerrainPatchRenderer.h"
#include "bench/support/BenchClassTable.h"
#include "bench/support/SideBySide.h"

namespace
{
// Builds a terrain of `resolution` samples a side, which the caller must free with DeleteObject.
// Width and depth are one unit per sample step, so 1025 samples span 1024 units.
TerrainData* NewRollingTerrain(int resolution)
{
    // The initialiser of a local static runs once per process, so the classes are registered on
    // the first call and later calls skip straight to creating the terrain.
    static const bool s_Ready = []
    {
        RegisterPlayerClasses();
        StartBenchClassTable(BenchManagerTable::kInitialize);
        return true;
    }();
    (void)s_Ready;
    TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
    data->Reset();
    Heightmap& map = data->GetHeightmap();
    map.SetResolution(resolution);
    // The side is read back from the map rather than taken from `resolution`, so the size, the
    // value array and SetHeights all agree with what the map really holds.
    const int side = map.GetHeightmapWidth();
    map.SetSize(Vector3f(float(side - 1), 200.0F, float(side - 1)));
    // Row by row with x fastest. The two wave terms add at most 0.25 and 0.05 to 0.5, so each
    // value stays between 0.2 and 0.8.
    std::vector<float> values(size_t(side) * size_t(side));
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            values[size_t(z) * size_t(side) + size_t(x)] =
                0.5F + 0.25F * std::sin(float(x) * 0.05F) * std::cos(float(z) * 0.037F) +
                0.05F * std::sin(float(x * z) * 0.001F);
    map.SetHeights(0, 0, side, side, values.data(), false);
    return data;
}

// The plain walk: split while the camera is closer than the patch's error allows.
int DistanceWalk(const std::vector<QuadTreeNode>& nodes, int levels, const Vector3f& camera, float scale)
{
    int drawn = 0;
    // Each pending patch is three ints pushed as level, x, y and therefore popped as y, x, level.
    // Changing one order without the other would mix up the fields. The walk starts from the
    // single patch of the coarsest level.
    std::vector<int> stack{levels, 0, 0};
    while (!stack.empty())
    {
        const int y = stack.back();
        stack.pop_back();
        const int x = stack.back();
        stack.pop_back();
        const int level = stack.back();
        stack.pop_back();
        // The node array holds the finest level first, and level l has 4^(levels - l) patches.
        // With levels = 2 the counts are 16, 4 and 1, so level 1 starts at 16 and the root sits at
        // 20; level 1 patch (1, 0) is node 17.
        int offset = 0;
        for (int l = 0; l < level; ++l)
            offset += 1 << (2 * (levels - l));
        const QuadTreeNode& node = nodes[size_t(offset + x + y * (1 << (levels - level)))];
        // Squared distance from the camera to the patch's box. An axis on which the camera lies
        // within the box adds nothing: centre 8, extent 8 and camera 20 give 4, hence 16, while
        // camera 10 gives a negative overhang and 0.
        float d2 = 0.0F;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float o =
                std::fabs(camera[axis] - node.worldBounds.m_Center[axis]) - node.worldBounds.m_Extent[axis];
            d2 += o > 0.0F ? o * o : 0.0F;
        }
        // Comparing squares avoids a square root per patch. Level 0 has no children and must end
        // the descent here; a camera inside a box has distance 0, so the walk goes on splitting
        // there down to level 0.
        const float reach = node.error * scale;
        if (level == 0 || d2 > reach * reach)
        {
            ++drawn;
            continue;
        }
        // Bit 0 of i picks the child's column and bit 1 its row, so patch (1, 0) with i = 3 yields
        // child (3, 1) one level finer.
        for (int i = 0; i < 4; ++i)
            stack.insert(stack.end(), {level - 1, 2 * x + (i & 1), 2 * y + (i >> 1)});
    }
    return drawn;
}

// Each iteration is one frame with a new camera position. The same frame is selected first by the
// renderer and then by DistanceWalk over the renderer's own nodes.
void BM_PatchSelectionOf1025TerrainAgainstDistanceWalk(benchmark::State& state)
{
    TerrainData* data = NewRollingTerrain(1025);
    TerrainPatchRenderer renderer(*data, Vector3f(0.0F, 0.0F, 0.0F), -1);
    SideBySideTimer timer;
    int frame = 0;
    size_t drawn = 0, walked = 0;
    for (auto _ : state)
    {
        // The camera circles the terrain's centre at radius 400, so x and z stay between 112 and
        // 912, inside the 1024-unit square. A step of 0.01 radians makes a full turn in about 628
        // frames. The position is computed before either timer starts.
        const float t = float(frame++) * 0.01F;
        const Vector3f camera(512.0F + 400.0F * std::cos(t), 150.0F, 512.0F + 400.0F * std::sin(t));
        timer.Measured(
            [&]
            {
                // The steps build on each other: levels are chosen, neighbours are adjusted to
                // them, and only then are the drawn nodes and their edge masks read.
                renderer.ComputeLOD(TerrainLODCamera{camera, 0.3F, 60.0F, 768.0F}, 0, 5.0F, 1000.0F);
                renderer.EnforceNeighbourLevels();
                std::vector<const QuadTreeNode*> nodes;
                renderer.CollectDrawnNodes(nodes);
                int masks = 0;
                for (const QuadTreeNode* node : nodes)
                    masks += renderer.GetEdgeMask(*node);
                // Folding one bit of the mask sum into the count keeps the GetEdgeMask results in
                // use, so the compiler cannot drop those calls.
                drawn += nodes.size() + size_t(masks & 1);
            });
        walked += size_t(timer.Baseline(
            [&] {
                // The distance scale comes from the renderer after it has handled this frame, so
                // the baseline has to run second.
                return DistanceWalk(renderer.GetNodes(), renderer.GetLevels(), camera,
                                    renderer.GetDistanceScale());
            }));
    }
    benchmark::DoNotOptimize(drawn);
    benchmark::DoNotOptimize(walked);
    timer.Report(state, {"selection_us", "walk_us", SideUnit::kMicroseconds, 1.0});
    DeleteObject(data);
}
// The benchmark's own time column covers both sides together; the two counters tell them apart.
BENCHMARK(BM_PatchSelectionOf1025TerrainAgainstDistanceWalk)->Unit(benchmark::kMicrosecond);

// Both sides cast the same 1000 vertical rays per iteration at surfaces that match in heights,
// spacing and position, so the ratio compares the two ray casts alone.
void BM_HeightFieldRaycastsKitAgainstBullet(benchmark::State& state)
{
    const int side = 513;
    std::vector<uint32_t> samples(size_t(side) * size_t(side));
    // The same heights in two layouts: the kit's samples are indexed by row first, while Bullet's
    // array is the transpose, because Bullet steps x fastest and the rows run along x here.
    std::vector<int16_t> heights(samples.size());
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
        {
            // Values run from 8000 to 24000, which fits int16_t.
            const int16_t h =
                int16_t(16000.0F + 8000.0F * std::sin(float(r) * 0.05F) * std::cos(float(c) * 0.04F));
            // Going through uint16_t keeps a height's sign bits from spreading into the upper half
            // of the sample.
            samples[size_t(r) * size_t(side) + size_t(c)] = uint32_t(uint16_t(h)) | (1u << 23);
            heights[size_t(c) * size_t(side) + size_t(r)] = h;
        }
    // An SDK that already exists is reused and left alive at the end; only one created here is
    // released.
    NxPhysicsSDK* sdk = NxGetPhysicsSDK();
    const bool ownSdk = sdk == nullptr;
    if (ownSdk)
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), nullptr);
    NxHeightFieldDesc desc;
    desc.nbRows = desc.nbColumns = uint32_t(side);
    desc.samples = samples.data();
    NxHeightField* field = sdk->createHeightField(desc);
    NxScene* scene = sdk->createScene(NxSceneDesc());
    NxHeightFieldShapeDesc shapeDesc;
    shapeDesc.heightField = field;
    // A stored 16000 becomes about 97.7 units high and 24000 about 146.5, well below the rays'
    // start at 500. With 2 units between samples the field spans 1024 units.
    shapeDesc.heightScale = 200.0F / 32766.0F;
    shapeDesc.rowScale = shapeDesc.columnScale = 2.0F;
    NxActorDesc actorDesc;
    // The actor description holds a pointer to shapeDesc, which therefore has to stay alive until
    // createActor returns.
    actorDesc.shapes.push_back(&shapeDesc);
    scene->createActor(actorDesc);

    // Bullet alone: the same heights, scale and placement in a bare collision world.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    // Starting from the opposite ends of the int16_t range lets the first height replace both.
    int16_t low = 32767, high = -32768;
    for (int16_t h : heights)
    {
        low = std::min(low, h);
        high = std::max(high, h);
    }
    // Bullet keeps the pointer to the heights instead of copying them, so the vector must outlive
    // the shape and must not be resized.
    btHeightfieldTerrainShape shape(side, side, heights.data(), shapeDesc.heightScale,
                                    low * shapeDesc.heightScale, high * shapeDesc.heightScale, 1, false);
    // Only x and z are scaled, since heightScale has already turned the stored heights into world
    // units.
    shape.setLocalScaling(btVector3(2.0F, 1.0F, 2.0F));
    btCollisionObject object;
    object.setCollisionShape(&shape);
    // Bullet centres a height field on its origin, vertically on the middle of its lowest and
    // highest height. Moving it by half its width, 512 * 2 / 2 = 512, and up by the middle height
    // puts its corner at the origin, matching the kit's actor.
    object.setWorldTransform(btTransform(
        btQuaternion::getIdentity(),
        btVector3(float(side - 1), 0.5F * (low + high) * shapeDesc.heightScale, float(side - 1))));
    world.addCollisionObject(&object);

    const int rays = 1000;
    SideBySideTimer timer;
    int kitHits = 0, bulletHits = 0;
    for (auto _ : state)
    {
        kitHits += timer.Measured(
            [&]
            {
                int hits = 0;
                for (int i = 0; i < rays; ++i)
                {
                    NxRay ray;
                    // Starting points stay between 1.5 and 1020.5, inside the 1024-unit field; i =
                    // 28 gives 1036 % 1020 + 1.5 = 17.5 for x. As 37 and 91 share no factor with
                    // 1020, no x or z repeats within the 1000 rays. The Bullet loop must use the
                    // same formula.
                    ray.orig = NxVec3(float((i * 37) % 1020) + 1.5F, 500.0F, float((i * 91) % 1020) + 1.5F);
                    ray.dir = NxVec3(0.0F, -1.0F, 0.0F);
                    NxRaycastHit hit;
                    hits +=
                        scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 1000.0F) != nullptr
                            ? 1
                            : 0;
                }
                return hits;
            });
        bulletHits += timer.Baseline(
            [&]
            {
                int hits = 0;
                for (int i = 0; i < rays; ++i)
                {
                    const btVector3 from(float((i * 37) % 1020) + 1.5F, 500.0F,
                                         float((i * 91) % 1020) + 1.5F);
                    // A segment of 1000 units, the same length as the distance limit given to the
                    // kit.
                    const btVector3 to = from - btVector3(0.0F, 1000.0F, 0.0F);
                    btCollisionWorld::ClosestRayResultCallback result(from, to);
                    world.rayTest(from, to, result);
                    hits += result.hasHit() ? 1 : 0;
                }
                return hits;
            });
    }
    benchmark::DoNotOptimize(kitHits);
    benchmark::DoNotOptimize(bulletHits);
    timer.Report(state, {"kit_ns_per_ray", "bullet_ns_per_ray", SideUnit::kNanoseconds, double(rays)});
    // The object is destroyed before the world, being declared later, so the world must let go of
    // it first.
    world.removeCollisionObject(&object);
    // The scene goes before the height field its shape uses, and the SDK that made both goes last.
    sdk->releaseScene(*scene);
    sdk->releaseHeightField(*field);
    if (ownSdk)
        sdk->release();
}
BENCHMARK(BM_HeightFieldRaycastsKitAgainstBullet)->Unit(benchmark::kMillisecond);
} // namespace
