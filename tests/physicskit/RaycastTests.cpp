// Scene rays against many rotated boxes, spheres and capsules: the kit's closest hit, any-hit
// answer and hit lists equal an exact brute-force reference, and a plain Bullet collision world
// holding the same shapes answers the same wherever its own hit lies on the shape it names.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Host/physicskit/PhysicsKit.h"

namespace
{
// Swallows everything the SDK reports, so a problem shows up only through the checks in the tests
// themselves.
class QuietOutput : public NxUserOutputStream
{
public:
    void reportError(int, const char*, const char*, int) override {}
    int reportAssertViolation(const char*, const char*, int) override { return 0; }
    void print(const char*) override {}
};
// Every SetUp passes its address to the SDK. Static storage keeps it alive for as long as any SDK
// made here.
QuietOutput s_Output;

// One shape of the shared scene, kept for the surface check.
struct Placed
{
    // Selects which fields below describe the shape: half for a box, radius for a sphere, radius
    // and height for a capsule. Fill sets all of them whatever the kind, so read the kind first.
    int kind; // 0 box, 1 sphere, 2 capsule
    btTransform pose;
    btVector3 half;
    float radius;
    // Distance between the centres of the two end caps, along the local Y axis. The full capsule
    // is height + 2 * radius long.
    float height;
};

// The same shapes in the kit's scene and in a plain Bullet collision world.
class RayScene
{
public:
    // The world is built from pointers to the configuration, dispatcher and broadphase. Members
    // are initialised in declaration order, so those three have to stay declared before it.
    explicit RayScene() : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration) {}
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Index i here is the shape whose id is i + 1 in both scenes and in ExactHits.
    std::vector<Placed> placed;
};

class KitRaycastTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &s_Output, NxPhysicsSDKDesc(), nullptr);
        ASSERT_NE(sdk, nullptr);
        scene = sdk->createScene(NxSceneDesc());
        ASSERT_NE(scene, nullptr);
        raw.reset(new RayScene());
    }
    void TearDown() override
    {
        raw.reset();
        // The framework runs this even when an ASSERT in SetUp failed, so sdk may still be null.
        if (sdk != nullptr)
            sdk->release();
    }

    // count shapes of every kind in a cube of the given size, with random poses and sizes.
    void Fill(int count, float size, unsigned seed, bool boxesOnly)
    {
        // The seed alone drives the sequence, so a failing case can be run again with the same
        // build.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0F, 1.0F);
        for (int i = 0; i < count; ++i)
        {
            Placed p;
            // With boxesOnly the generator isn't asked for a kind, so the same seed gives
            // different poses and sizes in the two modes.
            p.kind = boxesOnly ? 0 : int(random() % 3);
            const btVector3 at((unit(random) - 0.5F) * size, (unit(random) - 0.5F) * size,
                               (unit(random) - 0.5F) * size);
            btQuaternion rotation(unit(random) - 0.5F, unit(random) - 0.5F, unit(random) - 0.5F,
                                  unit(random) - 0.5F);
            rotation.normalize();
            p.pose = btTransform(rotation, at);
            p.half =
                btVector3(0.2F + unit(random) * 1.5F, 0.2F + unit(random) * 1.5F, 0.2F + unit(random) * 1.5F);
            p.radius = 0.2F + unit(random);
            p.height = 0.2F + unit(random) * 2.0F;
            NxMat34 pose;
            const btMatrix3x3& basis = p.pose.getBasis();
            // Copies the rotation element by element, row r and column c alike, so both scenes
            // turn the shape the same way.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    pose.m[r][c] = basis[r][c];
            pose.t = NxVec3(at.x(), at.y(), at.z());
            // The actor descriptor holds pointers to these, so they are declared at loop scope and
            // outlive the createActor call below.
            NxBoxShapeDesc box;
            NxSphereShapeDesc sphere;
            NxCapsuleShapeDesc capsule;
            NxActorDesc actor;
            actor.globalPose = pose;
            btCollisionShape* shape = nullptr;
            if (p.kind == 0)
            {
                box.dimensions = NxVec3(p.half.x(), p.half.y(), p.half.z());
                // The id starts at 1 because the tests use 0 for "nothing hit". Bullet's user
                // index below gets the same number, which is what makes answers from the two
                // scenes comparable.
                box.userData = reinterpret_cast<void*>(intptr_t(i + 1));
                actor.shapes.push_back(&box);
                shape = new btBoxShape(p.half);
            }
            else if (p.kind == 1)
            {
                sphere.radius = p.radius;
                sphere.userData = reinterpret_cast<void*>(intptr_t(i + 1));
                actor.shapes.push_back(&sphere);
                shape = new btSphereShape(p.radius);
            }
            else
            {
                capsule.radius = p.radius;
                capsule.height = p.height;
                capsule.userData = reinterpret_cast<void*>(intptr_t(i + 1));
                actor.shapes.push_back(&capsule);
                shape = new btCapsuleShape(p.radius, p.height);
            }
            ASSERT_NE(scene->createActor(actor), nullptr);
            btCollisionObject* object = new btCollisionObject();
            // Shape and transform go in before addCollisionObject, which computes the object's
            // bounds from them for the broadphase.
            object->setCollisionShape(shape);
            object->setWorldTransform(p.pose);
            object->setUserIndex(i + 1);
            raw->world.addCollisionObject(object);
            raw->shapes.emplace_back(shape);
            raw->objects.emplace_back(object);
            raw->placed.push_back(p);
        }
        raw->world.updateAabbs();
    }

    // How far a world point lies from the surface of shape i.
    float SurfaceDistance(int i, const btVector3& point) const
    {
        const Placed& p = raw->placed[size_t(i)];
        const btVector3 local = p.pose.invXform(point);
        if (p.kind == 1)
            return std::fabs(local.length() - p.radius);
        if (p.kind == 2)
        {
            const float y = std::max(-p.height * 0.5F, std::min(p.height * 0.5F, local.y()));
            return std::fabs((local - btVector3(0, y, 0)).length() - p.radius);
        }
        // On a box: inside or on it, and on one of its faces.
        float outside = 0.0F, nearest = 1e30F;
        for (int a = 0; a < 3; ++a)
        {
            outside = std::max(outside, std::fabs(local[a]) - p.half[a]);
            nearest = std::min(nearest, std::fabs(std::fabs(local[a]) - p.half[a]));
        }
        return std::max(outside, nearest);
    }

    // Every shape the ray enters within length (0: unbounded), nearest first, by brute force in
    // double precision: the reference the kit is held to.
    std::vector<std::pair<int, double>> ExactHits(const btVector3& origin, const btVector3& direction,
                                                  float length) const
    {
        // The direction must have unit length: t is then a distance, and can be compared with the
        // limit and with the kit's hit distance.
        std::vector<std::pair<int, double>> hits;
        const double limit = length > 0.0F ? double(length) : 1e30;
        for (size_t i = 0; i < raw->placed.size(); ++i)
        {
            const Placed& p = raw->placed[i];
            const btVector3 lo = p.pose.invXform(origin);
            // The transpose of a rotation is its inverse. The direction is only turned, not moved,
            // so it keeps its length and t means the same in local and world space.
            const btVector3 ld = p.pose.getBasis().transpose() * direction;
            const double o[3] = {lo.x(), lo.y(), lo.z()}, d[3] = {ld.x(), ld.y(), ld.z()};
            double t = -1.0;
            if (p.kind == 0)
            {
                // Slab test: the ray is in the box while it is between both faces on all three
                // axes. Starting at 0 and limit rejects boxes behind the origin or beyond the
                // reach. With half size 1, origin (-3, 0, 0) and direction (1, 0, 0), the x axis
                // gives t0 = 2 and t1 = 4, the other axes pass as parallel, and the hit is at 2.
                double enter = 0.0, exit = limit;
                bool inside = true, crosses = true;
                for (int a = 0; a < 3 && crosses; ++a)
                {
                    const double h = p.half[a];
                    inside = inside && std::fabs(o[a]) <= h;
                    // A ray parallel to these two faces never crosses them, and dividing by d
                    // would blow up. Only the start position decides: o = 2 with h = 1 misses.
                    if (std::fabs(d[a]) < 1e-12)
                    {
                        crosses = std::fabs(o[a]) <= h;
                        continue;
                    }
                    double t0 = (-h - o[a]) / d[a], t1 = (h - o[a]) / d[a];
                    // A negative direction component reaches the positive face first, so the two
                    // are put in order.
                    if (t0 > t1)
                        std::swap(t0, t1);
                    enter = std::max(enter, t0);
                    exit = std::min(exit, t1);
                    crosses = enter <= exit;
                }
                // An origin inside the box is no hit. The loop may stop before checking every axis
                // for inside, but only when crosses is false, and then inside isn't used.
                if (crosses && !inside)
                    t = enter;
            }
            else
            {
                // A sphere is handled as a capsule of zero height: both cap centres fall on its
                // own centre, and the second pass over them changes nothing.
                const double half = p.kind == 2 ? double(p.height) * 0.5 : 0.0;
                const double r = p.radius;
                auto sphere = [&](double cy)
                {
                    const double oy = o[1] - cy;
                    const double a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                    const double b = o[0] * d[0] + oy * d[1] + o[2] * d[2];
                    const double cc = o[0] * o[0] + oy * oy + o[2] * o[2] - r * r;
                    const double disc = b * b - a * cc;
                    // Rejects an origin in or on the sphere, a ray not heading towards the centre,
                    // and one passing wide of it. For radius 1, origin (-3, 0, 0) and direction
                    // (1, 0, 0): a = 1, b = -3, cc = 8, disc = 1, and the near root is 3 - 1 = 2.
                    if (cc <= 0.0 || b >= 0.0 || disc < 0.0)
                        return -1.0;
                    return (-b - std::sqrt(disc)) / a;
                };
                const double axial = o[0] * o[0] + o[2] * o[2];
                auto inSphere = [&](double cy)
                { return o[0] * o[0] + (o[1] - cy) * (o[1] - cy) + o[2] * o[2] <= r * r; };
                // Tested for the capsule as a whole, since a part can be entered from within
                // another. From the centre of a capsule with radius 0.5 and height 2, a ray along
                // Y meets the upper cap's sphere at 0.5, which is no outer surface.
                const bool inside =
                    (axial <= r * r && std::fabs(o[1]) <= half) || inSphere(-half) || inSphere(half);
                if (!inside)
                {
                    for (double cy : {-half, half})
                    {
                        const double ts = sphere(cy);
                        if (ts >= 0.0 && (t < 0.0 || ts < t))
                            t = ts;
                    }
                    const double a = d[0] * d[0] + d[2] * d[2];
                    const double b = o[0] * d[0] + o[2] * d[2];
                    const double disc = b * b - a * (axial - r * r);
                    // The side can be entered only from outside the infinite cylinder and moving
                    // towards its axis. A ray along the axis, or one starting beyond an end but
                    // within the radius, can come in only through a cap.
                    if (p.kind == 2 && a > 1e-12 && axial > r * r && b < 0.0 && disc >= 0.0)
                    {
                        const double ts = (-b - std::sqrt(disc)) / a;
                        // The side ends at the cap centres; a crossing further along belongs to no
                        // part of the capsule. From outside, the smallest entry among the parts is
                        // the entry into the whole.
                        if (std::fabs(o[1] + d[1] * ts) <= half && (t < 0.0 || ts < t))
                            t = ts;
                    }
                }
            }
            // Drops the -1 that marks a miss. Only the box branch has applied the limit by now, so
            // spheres and capsules depend on this check.
            if (t >= 0.0 && t <= limit)
                hits.emplace_back(int(i) + 1, t);
        }
        // Orders by distance alone, so shapes at equal distance may come in either order.
        std::sort(hits.begin(), hits.end(),
                  [](const std::pair<int, double>& a, const std::pair<int, double>& b)
                  { return a.second < b.second; });
        return hits;
    }

    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    std::unique_ptr<RayScene> raw;
};

// Passes the direction on as given; the callers supply unit vectors.
NxRay Ray(const btVector3& origin, const btVector3& direction)
{
    NxRay ray;
    ray.orig = NxVec3(origin.x(), origin.y(), origin.z());
    ray.dir = NxVec3(direction.x(), direction.y(), direction.z());
    return ray;
}

struct Collect : NxUserRaycastReport
{
    // Id and distance in the order the kit reports them. Nothing sorts them, so the list
    // comparison checks the reporting order too.
    std::vector<std::pair<int, float>> hits;
    bool onHit(const NxRaycastHit& hit) override
    {
        hits.emplace_back(int(reinterpret_cast<intptr_t>(hit.shape->userData)), hit.distance);
        // True asks the kit to go on to further hits.
        return true;
    }
};

} // namespace

TEST_F(KitRaycastTest, ClosestAnyAndAllHitsAreExactAndEqualPlainBulletsWhereItsHitIsReal)
{
    struct Case
    {
        bool boxesOnly;
        unsigned seed;
        float length; // 0: unbounded
    };
    for (const Case& c : {Case{true, 7u, 0.0F}, Case{false, 11u, 0.0F}, Case{false, 13u, 35.0F}})
    {
        // The framework has already run SetUp once. Releasing first keeps that SDK, and later the
        // previous case's, from being lost when SetUp overwrites the pointer; the framework's own
        // TearDown releases the last one.
        TearDown();
        SetUp();
        Fill(1000, 60.0F, c.seed, c.boxesOnly);
        std::mt19937 random(c.seed + 1000u);
        std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
        int hits = 0, wrong = 0, wrongLists = 0, rawAgrees = 0, rawPhantoms = 0, rawMisses = 0,
            rawImprecise = 0, differFromRaw = 0;
        const int rays = 10000;
        const float maxDist = c.length > 0.0F ? c.length : NX_MAX_F32;
        for (int r = 0; r < rays; ++r)
        {
            // Origins span 40 each way while shape centres span 30, so rays start both among the
            // shapes and outside them.
            const btVector3 origin(unit(random) * 40.0F, unit(random) * 40.0F, unit(random) * 40.0F);
            btVector3 direction(unit(random), unit(random), unit(random));
            // A vector this short has no dependable direction to normalise.
            if (direction.length2() < 1e-4F)
                direction = btVector3(1, 0, 0);
            direction.normalize();
            const std::vector<std::pair<int, double>> exact = ExactHits(origin, direction, c.length);

            NxRaycastHit hit;
            NxShape* shape =
                scene->raycastClosestShape(Ray(origin, direction), NX_ALL_SHAPES, hit, 0xFFFFFFFFu, maxDist);
            EXPECT_EQ(scene->raycastAnyShape(Ray(origin, direction), NX_ALL_SHAPES, 0xFFFFFFFFu, maxDist),
                      shape != nullptr)
                << r;
            const int id = shape != nullptr ? int(reinterpret_cast<intptr_t>(shape->userData)) : 0;
            if (shape != nullptr)
                ++hits;
            // A hair's difference in distance may order two shapes either way.
            const bool right = exact.empty()
                                   ? shape == nullptr
                                   : shape != nullptr && std::fabs(hit.distance - exact[0].second) < 1e-3 &&
                                         (id == exact[0].first ||
                                          (exact.size() > 1 && exact[1].second - exact[0].second < 1e-3));
            if (!right)
                ++wrong;

            // Plain Bullet: the same answer wherever its own answer is a real hit of the nearest
            // shape. Its default ray test also names shapes the ray never touches, and misses some
            // it does.
            const float reach = c.length > 0.0F ? c.length : 200.0F;
            // Bullet takes a segment, so an unbounded ray needs a finite end. 200 is enough:
            // origin and shape centre differ by at most 70 per axis, about 121 in all, and no
            // shape extends more than 3 from its centre.
            btCollisionWorld::ClosestRayResultCallback closest(origin, origin + direction * reach);
            raw->world.rayTest(origin, origin + direction * reach, closest);
            const int rawId = closest.hasHit() ? closest.m_collisionObject->getUserIndex() : 0;
            const double rawDistance = double(closest.m_closestHitFraction) * reach;
            const bool rawTouches =
                std::any_of(exact.begin(), exact.end(),
                            [&](const std::pair<int, double>& e) { return e.first == rawId; });
            // The order of these branches matters. A shape the ray never enters counts as a
            // phantom first; then no hit, or one over 0.1 behind the nearest, is a miss: nearest
            // at 5, Bullet at 7. Only then are ids compared. Different ids with distances under
            // 0.01 apart are a near tie and go uncounted.
            if (rawId != 0 && !rawTouches)
                ++rawPhantoms;
            else if (!exact.empty() && (rawId == 0 || rawDistance > exact[0].second + 0.1))
                ++rawMisses;
            else if (rawId == id)
            {
                // Includes rays where both find nothing, as both ids are then 0.
                ++rawAgrees;
                if (id != 0 && std::fabs(rawDistance - hit.distance) > 0.01)
                    ++rawImprecise;
            }
            else if (!(id != 0 && std::fabs(rawDistance - hit.distance) < 0.01))
                ++differFromRaw;

            // Every shape the ray passes, nearest first.
            if (r % 10 == 0)
            {
                Collect all;
                scene->raycastAllShapes(Ray(origin, direction), all, NX_ALL_SHAPES, 0xFFFFFFFFu, maxDist);
                // Equal sizes come first, which keeps the index below in range for both lists.
                // Only distances are compared, because near ties may swap ids.
                bool same = all.hits.size() == exact.size();
                for (size_t k = 0; same && k < exact.size(); ++k)
                    same = std::fabs(all.hits[k].second - exact[k].second) < 1e-3;
                if (!same)
                    ++wrongLists;
            }
        }
        SCOPED_TRACE(c.seed);
        // Keeps the zero counts below from passing on rays that hit nothing: more than 1250 of the
        // 10000 must hit.
        EXPECT_GT(hits, rays / 8);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(wrongLists, 0);
        // More than 9800 rays must agree, so phantoms and misses can't hide a general mismatch.
        EXPECT_GT(rawAgrees, rays - rays / 50) << rawPhantoms << " " << rawMisses;
        EXPECT_EQ(differFromRaw, 0);
        printf("seed %u: %d hits; plain Bullet agrees on %d rays (%d of them more than 0.01 away), names %d "
               "shapes the ray never touches, misses %d\n",
               c.seed, hits, rawAgrees, rawImprecise, rawPhantoms, rawMisses);
    }
}

TEST_F(KitRaycastTest, ARayStartingInsideAShapeDoesNotHitItButReachesTheNext)
{
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(1, 1, 1);
    NxSphereShapeDesc sphere;
    sphere.radius = 1.0F;
    NxCapsuleShapeDesc capsule;
    capsule.radius = 0.5F;
    capsule.height = 2.0F;
    NxBoxShapeDesc beyond;
    beyond.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
    NxShapeDesc* descs[] = {&box, &sphere, &capsule};
    for (int i = 0; i < 3; ++i)
    {
        // Pairs stand 10 apart along x and the rays run along y, so each ray meets only its own
        // pair.
        const float x = float(i) * 10.0F;
        NxActorDesc actor;
        actor.globalPose.t = NxVec3(x, 0, 0);
        actor.shapes.push_back(descs[i]);
        ASSERT_NE(scene->createActor(actor), nullptr);
        NxActorDesc next;
        next.globalPose.t = NxVec3(x, 4, 0);
        next.shapes.push_back(&beyond);
        ASSERT_NE(scene->createActor(next), nullptr);
        NxRaycastHit hit;
        // The start, 0.2 up and 0.1 to the side, lies inside each of the three first shapes.
        ASSERT_NE(scene->raycastClosestShape(Ray(btVector3(x + 0.1F, 0.2F, 0), btVector3(0, 1, 0)),
                                             NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 10.0F),
                  nullptr)
            << i;
        // The next box is centred at y = 4 with half size 0.5, so its near face is at 3.5, and 3.5
        // - 0.2 = 3.3. A hit on the enclosing shape would give a shorter distance.
        EXPECT_NEAR(hit.distance, 3.3F, 1e-4F) << i;
        // The normal faces back against the ray, out of the lower face of the next box.
        EXPECT_NEAR(hit.worldNormal.y, -1.0F, 1e-5F) << i;
    }
}
