/*
 * Puts a rigid-body interface on top of Bullet: an SDK object owns scenes and meshes, a scene owns
 * actors, an actor owns a btRigidBody and a compound, and a shape owns the Bullet shape that is
 * its child in that compound. Creating the SDK installs process-wide hooks through which Bullet
 * allocates memory, filters child pairs and combines materials. simulate() then drives a step, and
 * Bullet calls back here for pairs, solving and damping, finding its way to actors and shapes
 * through user pointers. A change to an actor's shapes has to end in ShapesChanged(), which brings
 * the body, its bounds and its cached pairs up to date.
 */
#include "Host/physicskit/PhysicsKit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btAlignedAllocator.h>

#include "Host/physicskit/BlockPool.h"
#include "Host/physicskit/KitInternal.h"

namespace
{
std::atomic<bool> s_PhysicsDisabled{false};
// Set by NxCreatePhysicsSDK() and cleared by release(). It is a plain pointer, so creating,
// releasing and looking up the SDK need an order kept by the caller.
NxPhysicsSDK* s_Sdk = nullptr;
// Read on whichever thread allocates. Null stands for the C library's heap, and blocks made then
// carry a null header word.
std::atomic<NxUserAllocator*> s_Allocator{nullptr};
// Stays true once set: the hooks outlive the SDK object, and a later SDK only swaps the allocator.
bool s_HooksInstalled = false;

// Every Bullet block carries the allocator that made it in a 16-byte header (the word just before
// the block), so a block outlives a change of allocator (a later SDK) and is always freed where it
// came from.
const size_t kHeaderSize = 16;

// Blocks up to a contact manifold's size that Bullet makes while a scope asks for it (a body
// joining a world: its broadphase proxy and tree nodes; a step: its pairs' algorithms and
// manifolds) come from pools by size, so that they lie side by side in the order they were made.
// Their header names the pool instead of an allocator.
thread_local int t_SmallBlockScopes = 0;
// Sizes with the 16-byte header included, so they take requests of up to 64, 144 and 896 bytes.
// Keep them ascending, as KitAlignedAlloc() takes the first that fits, and multiples of 16, so
// that blocks laid end to end stay 16-byte aligned.
const size_t kSmallBlockSizes[] = {80, 160, 912};
const size_t kSmallBlockClasses = sizeof(kSmallBlockSizes) / sizeof(kSmallBlockSizes[0]);
// Even addresses, as an allocator's are: an odd header word marks a tree node's line.
uint64_t s_SmallBlockTags[kSmallBlockClasses];

// The pools are made on the first call and never deleted, so a block freed very late, even while
// statics are being destroyed, still finds the pool it came from.
physicskit::BlockPool& SmallBlockPool(size_t index)
{
    static physicskit::BlockPool* pools[kSmallBlockClasses] = {
        new physicskit::BlockPool(kSmallBlockSizes[0], 256),
        new physicskit::BlockPool(kSmallBlockSizes[1], 256),
        new physicskit::BlockPool(kSmallBlockSizes[2], 64)};
    return *pools[index];
}

// The broadphase tree's nodes, a cache line each: a tree of 100 000 bodies far outgrows the
// caches, and its walks (every insert, update and upkeep pass) then read one line a node instead
// of the two a node across a line boundary takes. No type of that size asks for more than 8-byte
// alignment, as its size is no multiple of 16.
static_assert(sizeof(btDbvtNode) + sizeof(uintptr_t) <= 64 && sizeof(btDbvtNode) % 16 != 0 &&
                  alignof(btDbvtNode) <= sizeof(uintptr_t),
              "a tree node fits a line after its header word");
// Its blocks have no 16-byte header of the usual kind. KitAlignedFree() tells them apart with
// IsLineBlock(), so a node has to go back through here and not through the header path.
physicskit::BlockPool& TreeNodePool()
{
    static physicskit::BlockPool* pool =
        new physicskit::BlockPool(sizeof(btDbvtNode), 1024, physicskit::BlockPool::Layout::kCacheLines);
    return *pool;
}

// Tries the node pool, then the size classes, then the allocator. The alignment argument is
// ignored: a block with a header is moved on by 16 bytes and so keeps the alignment of the block
// under it, up to 16.
void* KitAlignedAlloc(size_t size, int)
{
    // Has to come before the size classes: a node with its header also fits the 80-byte class and
    // would land there. The match is by size alone, so another type of exactly this size gets a
    // node block too.
    if (t_SmallBlockScopes > 0 && size == sizeof(btDbvtNode))
        return TreeNodePool().Allocate();
    // Outside a scope the loop does not run at all. Inside one, a request of 100 bytes needs 116
    // and takes the 160 class, while one of 1000 needs 1016, fits no class and falls through to
    // the allocator.
    for (size_t index = 0; t_SmallBlockScopes > 0 && index < kSmallBlockClasses; ++index)
    {
        if (size + kHeaderSize > kSmallBlockSizes[index])
            continue;
        void* block = SmallBlockPool(index).Allocate();
        if (block == nullptr)
            return nullptr;
        // Only the address of the tag counts; the array's contents are never read. It goes into
        // the same word an allocator pointer would, the last of the header, directly before the
        // memory handed out.
        void* tag = &s_SmallBlockTags[index];
        std::memcpy(static_cast<char*>(block) + kHeaderSize - sizeof(tag), &tag, sizeof(tag));
        return static_cast<char*>(block) + kHeaderSize;
    }
    // Loaded once, so that the allocator that makes the block is also the one written into its
    // header, even if another is stored meanwhile.
    NxUserAllocator* allocator = s_Allocator.load(std::memory_order_acquire);
    void* block = allocator != nullptr ? allocator->malloc(size + kHeaderSize)
                                       : std::aligned_alloc(16, (size + kHeaderSize + 15) & ~size_t(15));
    if (block == nullptr)
        return nullptr;
    // Written for null as well: that is how KitAlignedFree() knows to use std::free. The heap
    // branch above rounds up because aligned_alloc wants a multiple of the alignment: 20 bytes
    // plus the header is 36, rounded to 48.
    std::memcpy(static_cast<char*>(block) + kHeaderSize - sizeof(allocator), &allocator, sizeof(allocator));
    return static_cast<char*>(block) + kHeaderSize;
}

// Where a block goes is read from the block itself and not from the current scope or allocator, so
// a block made inside a scope may be freed outside it, and one from an earlier SDK goes back to
// that SDK's allocator.
void KitAlignedFree(void* memory)
{
    if (memory == nullptr)
        return;
    // Must be asked before the header is read as a pointer: a node block has no 16 bytes in front
    // that belong to it in the way the code below assumes.
    if (physicskit::BlockPool::IsLineBlock(memory))
    {
        TreeNodePool().Free(memory);
        return;
    }
    void* block = static_cast<char*>(memory) - kHeaderSize;
    NxUserAllocator* allocator = nullptr;
    std::memcpy(&allocator, static_cast<char*>(memory) - sizeof(allocator), sizeof(allocator));
    const uintptr_t tag = reinterpret_cast<uintptr_t>(allocator);
    const uintptr_t firstTag = reinterpret_cast<uintptr_t>(&s_SmallBlockTags[0]);
    // The word is compared as a number before it is used as an allocator. A tag 16 bytes past the
    // first one gives index 2, as the tags are 8 bytes each, and the block returns to the 912
    // pool.
    if (tag >= firstTag && tag < firstTag + sizeof(s_SmallBlockTags))
        SmallBlockPool(size_t(tag - firstTag) / sizeof(s_SmallBlockTags[0])).Free(block);
    else if (allocator != nullptr)
        allocator->free(block);
    else
        std::free(block);
}

bool IsFinite(const NxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const NxMat34& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m.m[r][c]))
                return false;
    return IsFinite(m.t);
}

float CombineValues(int mode, float a, float b)
{
    switch (mode)
    {
    case NX_CM_MIN:
        return a < b ? a : b;
    case NX_CM_MULTIPLY:
        return a * b;
    case NX_CM_MAX:
        return a > b ? a : b;
    default:
        return 0.5F * (a + b);
    }
}

// The kit shape whose child produced a contact: the first wrapper up the chain that is ours.
const NxShape* ShapeOfWrapper(const btCollisionObjectWrapper* wrapper)
{
    // A contact on a mesh arrives with a wrapper for one triangle, whose shape is Bullet's own.
    // Its parent wraps the mesh shape, which leads to the kit shape.
    for (; wrapper != nullptr; wrapper = wrapper->m_parent)
        if (const NxShape* shape = physicskit::ShapeOf(wrapper->getCollisionShape()))
            return shape;
    return nullptr;
}

// Friction and restitution per contact from the two shapes' materials. Two different combine
// modes: the larger mode number wins (max over multiply over min over average).
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                      const btCollisionObjectWrapper* wrap1, int, int)
{
    // Bullet calls this for new contact points of bodies with CF_CUSTOM_MATERIAL_CALLBACK, which
    // createActor() sets on its bodies. On an early return the point keeps the friction and
    // restitution Bullet had already worked out from the bodies.
    const NxShape* a = ShapeOfWrapper(wrap0);
    const NxShape* b = ShapeOfWrapper(wrap1);
    if (a == nullptr || b == nullptr)
        return false;
    // The reports name the shapes of a point by their child indices.
    point.m_index0 = a->getChildIndex();
    point.m_index1 = b->getChildIndex();
    NxScene& scene = a->getActor().getScene();
    // Shapes hold a material's index, not a pointer. A released material leaves a null slot, so a
    // shape that still names it falls back to material 0 below.
    const NxMaterial* ma = scene.getMaterialFromIndex(a->getMaterial());
    const NxMaterial* mb = scene.getMaterialFromIndex(b->getMaterial());
    if (ma == nullptr)
        ma = scene.getMaterialFromIndex(0);
    if (mb == nullptr)
        mb = scene.getMaterialFromIndex(0);
    if (ma == nullptr || mb == nullptr)
        return false;
    // Bullet has one friction coefficient: the dynamic one is used.
    const float fa = (ma->getFlags() & NX_MF_DISABLE_FRICTION) ? 0.0F : ma->getDynamicFriction();
    const float fb = (mb->getFlags() & NX_MF_DISABLE_FRICTION) ? 0.0F : mb->getDynamicFriction();
    // Friction and restitution choose their modes separately, so a pair can multiply the one and
    // average the other. A disabled friction enters as 0 and is still combined: against 0.6 the
    // average gives 0.3, while min and multiply give 0.
    point.m_combinedFriction =
        CombineValues(std::max(ma->getFrictionCombineMode(), mb->getFrictionCombineMode()), fa, fb);
    point.m_combinedRestitution =
        CombineValues(std::max(ma->getRestitutionCombineMode(), mb->getRestitutionCombineMode()),
                      ma->getRestitution(), mb->getRestitution());
    return true;
}

// Bullet's compound algorithms ask this for pairs of children, and CollideOneChildCompound() asks
// it through the same global. A shape that is not the kit's leaves the pair to Bullet.
bool ChildPairMayCollide(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    const NxShape* a = physicskit::ShapeOf(shape0);
    const NxShape* b = physicskit::ShapeOf(shape1);
    if (a == nullptr || b == nullptr)
        return true;
    return physicskit::ShapesMayCollide(*a, *b);
}

void InstallBulletHooks()
{
    if (s_HooksInstalled)
        return;
    // Has to be in place before Bullet makes a block that is freed later: KitAlignedFree() reads a
    // header in front of what it is given, and a block from Bullet's default allocator has none.
    btAlignedAllocSetCustomAligned(&KitAlignedAlloc, &KitAlignedFree);
    // A body sleeps after 0.4 s below its thresholds, the kit's wake counter.
    gDeactivationTime = 0.4F;
    gCompoundChildShapePairCallback = &ChildPairMayCollide;
    gCompoundCompoundChildShapePairCallback = &ChildPairMayCollide;
    gContactAddedCallback = &CombineMaterials;
    s_HooksInstalled = true;
}

// After each internal step: angular velocities above the body's limit (or the SDK's parameter 7)
// are scaled back, as the kit clamps them.
void ClampAngularVelocities(btDynamicsWorld* world, btScalar timeStep)
{
    // createScene() passes the scene as the world's user info along with this callback, so a world
    // set up in another way has none and is left alone.
    NxScene* scene = static_cast<NxScene*>(world->getWorldUserInfo());
    if (scene == nullptr)
        return;
    // The loop dereferences each slot, so the actor list must have no gaps; simulate() closes them
    // before it steps the world.
    NxActor** actors = scene->getActors();
    for (uint32_t i = 0; i < scene->getNbActors(); ++i)
    {
        NxActor& actor = *actors[i];
        if (!actor.isDynamic())
            continue;
        // Bullet has stopped a sleeping body by now: nothing to damp or clamp.
        btRigidBody* body = actor.getBulletBody();
        if (body->getActivationState() == ISLAND_SLEEPING)
            continue;
        // Damping comes first, so the limit is held against the speed the body really keeps. With
        // a limit of 7 and a damped speed of 14 the velocity is halved in place, its axis
        // unchanged. A negative limit means none, and a limit of 0 stops the spin.
        actor.ApplyDamping(float(timeStep));
        const float limit = actor.getMaxAngularVelocity();
        const btVector3 w = body->getAngularVelocity();
        const float speed = w.length();
        if (limit >= 0.0F && speed > limit && speed > 0.0F)
            body->setAngularVelocity(w * (limit / speed));
    }
}

// Turns a failed allocation into an exception. The callers construct objects in the block or
// return it from operator new, and neither may be handed null.
void* PoolBlock(physicskit::BlockPool& pool)
{
    void* block = pool.Allocate();
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

// Boxes, spheres and capsules come from the primitive pool, so that a scene's bodies read their
// shapes side by side; other shapes from Bullet's allocator.
bool IsPrimitiveShape(const btCollisionShape& shape)
{
    // These must be exactly the types that Rebuild() constructs in PrimitiveShapePool().
    // DestroyBulletShape() goes by this answer, and a mismatch would hand a block to the wrong
    // allocator.
    const int type = shape.getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

void DestroyBulletShape(btCollisionShape* shape)
{
    if (shape == nullptr)
        return;
    if (!IsPrimitiveShape(*shape))
    {
        // Bullet's shape classes have their own operator delete, which leads through Bullet's
        // allocator to KitAlignedFree().
        delete shape;
        return;
    }
    // The object was built in place in a pool block, so its destructor is run by hand and the raw
    // block then goes back to the pool.
    shape->~btCollisionShape();
    physicskit::PrimitiveShapePool().Free(shape);
}

btCollisionShape* MakeBoxShape(const NxVec3& halfExtents, float margin)
{
    btBoxShape* box = new (PoolBlock(physicskit::PrimitiveShapePool()))
        btBoxShape(btVector3(halfExtents.x, halfExtents.y, halfExtents.z));
    // Bullet stores a box as its half extents less the margin, so the margin may not exceed the
    // thinnest one. Half extents of 0.01, 1 and 1 with a skin of 0.025 get a margin of 0.01, which
    // leaves an inner size of 0 where the full skin would make it -0.015.
    box->setMargin(std::min(margin, std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z))));
    return box;
}
} // namespace

// Acts on creation: an SDK that already exists is not released or stopped by it.
void NxSetPhysicsDisabled(bool disabled)
{
    s_PhysicsDisabled.store(disabled);
}

bool NxIsPhysicsDisabled()
{
    return s_PhysicsDisabled.load();
}

// One SDK can exist at a time: a second call fails with NXE_INVALID_OPERATION until the first is
// released. The error code is written on success too, whenever the caller passes a place for it.
// The tests run in order, so a disabled kit reports that before it looks at the version or the
// descriptor.
NxPhysicsSDK* NxCreatePhysicsSDK(uint32_t version, NxUserAllocator* allocator, NxUserOutputStream* output,
                                 const NxPhysicsSDKDesc& desc, int* errorCode)
{
    int error = NXE_NO_ERROR;
    if (NxIsPhysicsDisabled())
        error = NXE_INTERNAL_ERROR;
    else if (version != NX_PHYSICS_SDK_VERSION || !desc.isValid())
        error = NXE_INVALID_PARAMETER;
    else if (s_Sdk != nullptr)
        error = NXE_INVALID_OPERATION;
    if (errorCode != nullptr)
        *errorCode = error;
    if (error != NXE_NO_ERROR)
        return nullptr;
    // Stored before anything is built, so that the blocks made from here on carry it. Since each
    // block keeps a pointer to its allocator, the allocator has to outlive its last block and not
    // just the SDK.
    s_Allocator.store(allocator, std::memory_order_release);
    InstallBulletHooks();
    NxPhysicsSDK* sdk = new NxPhysicsSDK();
    sdk->initialize(output);
    s_Sdk = sdk;
    return sdk;
}

NxPhysicsSDK* NxGetPhysicsSDK()
{
    return s_Sdk;
}

namespace physicskit
{
SmallBlockScope::SmallBlockScope()
{
    // A per-thread counter, not a flag: scopes can nest, and pooling ends when the outermost one
    // is left. Allocations on other threads are not affected.
    ++t_SmallBlockScopes;
}

SmallBlockScope::~SmallBlockScope()
{
    --t_SmallBlockScopes;
}

// Says nothing when there is no SDK or it has no output stream. The file and line passed on are
// those of this function, so the message has to tell where the error arose.
void ReportKitError(int code, const char* message)
{
    if (s_Sdk != nullptr && s_Sdk->getOutputStream() != nullptr)
        s_Sdk->getOutputStream()->reportError(code, message, __FILE__, __LINE__);
}

// ---- SDK --------------------------------------------------------------------------------------

void NxPhysicsSDK::initialize(NxUserOutputStream* output)
{
    m_Output = output;
    m_Parameters[NX_SKIN_WIDTH] = 0.025F;
    // The sleep limits are kept squared. ApplySdkDefaults() takes the root before it hands them to
    // Bullet, so 0.0225 becomes 0.15 again.
    m_Parameters[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15F * 0.15F;
    m_Parameters[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14F * 0.14F;
    // Kept negative, as a velocity of approach. createScene() and setParameter() negate it for
    // Bullet, which wants a positive threshold, here 2.
    m_Parameters[NX_BOUNCE_THRESHOLD] = -2.0F;
    m_Parameters[NX_MAX_ANGULAR_VELOCITY] = 7.0F;
    m_Parameters[NX_CONTINUOUS_CD] = 0.0F;
}

NxPhysicsSDK::~NxPhysicsSDK()
{
    // The scenes first: their shapes and cloths use the meshes.
    while (!m_Scenes.empty())
        releaseScene(*m_Scenes.back());
    for (NxTriangleMesh* mesh : m_TriangleMeshes)
        delete mesh;
    for (NxConvexMesh* mesh : m_ConvexMeshes)
        delete mesh;
    for (NxClothMesh* mesh : m_ClothMeshes)
        delete mesh;
    for (NxHeightField* field : m_HeightFields)
        delete field;
    for (NxCCDSkeleton* skeleton : m_Skeletons)
        delete skeleton;
}

// The global is cleared before the teardown, so an error reported while scenes and meshes are
// destroyed finds no SDK and is dropped.
void NxPhysicsSDK::release()
{
    if (s_Sdk == this)
        s_Sdk = nullptr;
    delete this;
}

void NxPhysicsSDK::setParameter(int parameter, float value)
{
    // Valid numbers run from 1 to NX_PARAMS_NUM_VALUES - 1; 0 is refused like an unknown one.
    if (parameter <= 0 || parameter >= NX_PARAMS_NUM_VALUES)
    {
        ReportKitError(NXE_INVALID_PARAMETER, "setParameter: unknown parameter");
        return;
    }
    m_Parameters[parameter] = value;
    // Only values that Bullet holds a copy of are pushed into the scenes. The angular velocity
    // limit is read again after each internal step, and the skin width when a shape is rebuilt, so
    // existing shapes keep their old margin until then.
    for (NxScene* scene : m_Scenes)
    {
        btDiscreteDynamicsWorld& world = scene->getData().world;
        if (parameter == NX_BOUNCE_THRESHOLD)
            world.getSolverInfo().m_restitutionVelocityThreshold = -value;
        // Bodies that follow the defaults take the new ones.
        if (parameter == NX_DEFAULT_SLEEP_LIN_VEL_SQUARED || parameter == NX_DEFAULT_SLEEP_ANG_VEL_SQUARED ||
            parameter == NX_CONTINUOUS_CD)
        {
            NxActor** actors = scene->getActors();
            for (uint32_t i = 0; i < scene->getNbActors(); ++i)
                actors[i]->ApplySdkDefaults();
        }
    }
}

float NxPhysicsSDK::getParameter(int parameter) const
{
    if (parameter <= 0 || parameter >= NX_PARAMS_NUM_VALUES)
        return 0.0F;
    return m_Parameters[parameter];
}

NxScene* NxPhysicsSDK::createScene(const NxSceneDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    NxScene* scene = new NxScene();
    scene->m_Sdk = this;
    scene->m_Data = new SceneData();
    // One word per group and one bit per partner group: at the start all 32 groups collide with
    // one another and with themselves.
    for (uint32_t& word : scene->m_GroupCollision)
        word = 0xFFFFFFFFu;
    scene->m_Data->world.getSolverInfo().m_restitutionVelocityThreshold = -m_Parameters[NX_BOUNCE_THRESHOLD];
    // The scene travels as the world's user info, which ClampAngularVelocities() reads back. The
    // false asks for the call after a tick, not before it.
    scene->m_Data->world.setInternalTickCallback(&ClampAngularVelocities, scene, false);
    // Needs m_Data, as it writes through to the Bullet world.
    scene->setGravity(desc.gravity);
    // Material 0, the default, exists from the start.
    NxMaterialDesc defaults;
    defaults.dynamicFriction = 0.5F;
    defaults.staticFriction = 0.5F;
    // The material list is still empty, so this one gets index 0, the index that
    // CombineMaterials() falls back to and that releaseMaterial() refuses to free.
    scene->createMaterial(defaults);
    m_Scenes.push_back(scene);
    return scene;
}

void NxPhysicsSDK::releaseScene(NxScene& scene)
{
    // Taken off the list first, so that nothing that walks m_Scenes meets a scene that is being
    // destroyed. This is also what ends the loop in the SDK's destructor.
    m_Scenes.erase(std::remove(m_Scenes.begin(), m_Scenes.end(), &scene), m_Scenes.end());
    delete &scene;
}

// Copies the points and keeps the distance of the farthest one from the local origin as the radius
// of the swept sphere. Points (1, 0, 0) and (0, 3, 4) give a radius of 5. The triangles are not
// read, so a mesh of points alone will do.
NxCCDSkeleton* NxPhysicsSDK::createCCDSkeleton(const NxSimpleTriangleMesh& mesh)
{
    if (!mesh.isValid())
        return nullptr;
    NxCCDSkeleton* skeleton = new NxCCDSkeleton();
    const char* points = static_cast<const char*>(mesh.points);
    float radius = 0.0F;
    for (uint32_t i = 0; i < mesh.numVertices; ++i)
    {
        float p[3];
        // Copied bytewise, as a caller's stride need not leave the floats aligned; a stride above
        // 12 skips what lies between the points.
        std::memcpy(p, points + size_t(i) * mesh.pointStrideBytes, sizeof(p));
        skeleton->m_Points.insert(skeleton->m_Points.end(), p, p + 3);
        radius = std::max(radius, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    }
    skeleton->m_Radius = radius;
    m_Skeletons.insert(skeleton);
    return skeleton;
}

void NxPhysicsSDK::releaseCCDSkeleton(NxCCDSkeleton& skeleton)
{
    // A skeleton that this SDK does not list is left alone.
    if (m_Skeletons.erase(&skeleton) != 0)
        delete &skeleton;
}

// ---- descriptors ------------------------------------------------------------------------------
} // namespace physicskit

bool NxMaterialDesc::isValid() const
{
    // The comparisons are written as negations so that NaN fails them too: NaN >= 0 is false, and
    // its negation rejects the value.
    if (!(dynamicFriction >= 0.0F) || !(staticFriction >= 0.0F) || !(restitution >= 0.0F) ||
        restitution > 1.0F)
        return false;
    if (!(dynamicFrictionV >= 0.0F) || !(staticFrictionV >= 0.0F))
        return false;
    if (frictionCombineMode < 0 || frictionCombineMode > 3 || restitutionCombineMode < 0 ||
        restitutionCombineMode > 3)
        return false;
    // The direction is looked at only for anisotropic materials, where its length has to be within
    // 0.001 of 1.
    if ((flags & NX_MF_ANISOTROPIC) != 0)
    {
        const float length =
            std::sqrt(dirOfAnisotropy.x * dirOfAnisotropy.x + dirOfAnisotropy.y * dirOfAnisotropy.y +
                      dirOfAnisotropy.z * dirOfAnisotropy.z);
        if (std::fabs(length - 1.0F) > 1e-3F)
            return false;
    }
    return true;
}

bool NxShapeDesc::isValid() const
{
    // The group serves as a bit number in the 32-bit words of the scene's collision matrix, so 31
    // is the highest.
    if (!IsFinite(localPose) || group >= 32)
        return false;
    return !(density <= 0.0F) && std::isfinite(density) && std::isfinite(mass);
}

bool NxBoxShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && IsFinite(dimensions) && dimensions.x >= 0.0F && dimensions.y >= 0.0F &&
           dimensions.z >= 0.0F;
}

bool NxSphereShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && std::isfinite(radius) && radius > 0.0F;
}

// A height of 0 is allowed. The height is the straight part between the two caps, so the capsule
// is then a sphere.
bool NxCapsuleShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && std::isfinite(radius) && std::isfinite(height) && radius > 0.0F &&
           height >= 0.0F;
}

bool NxConvexShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && meshData != nullptr;
}

bool NxTriangleMeshShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && meshData != nullptr;
}

bool NxBodyDesc::isValid() const
{
    // A mass of 0 is valid and means that none was given: createActor() then works from the
    // density, or takes 1.
    if (!std::isfinite(mass) || mass < 0.0F || !IsFinite(massSpaceInertia) || !IsFinite(massLocalPose))
        return false;
    if (!IsFinite(linearVelocity) || !IsFinite(angularVelocity))
        return false;
    if (linearDamping < 0.0F || angularDamping < 0.0F || wakeUpCounter < 0.0F)
        return false;
    return solverIterationCount >= 1 && solverIterationCount <= 255;
}

bool NxActorDesc::isValid() const
{
    if (!IsFinite(globalPose) || density < 0.0F)
        return false;
    if (body != nullptr && !body->isValid())
        return false;
    // A body needs a mass from somewhere: its own, a density or its shapes.
    for (const NxShapeDesc* shape : shapes)
    {
        if (shape == nullptr || !shape->isValid())
            return false;
        // Triangle meshes and height fields only on static or kinematic actors.
        if ((shape->type == NX_SHAPE_MESH || shape->type == NX_SHAPE_HEIGHTFIELD) && body != nullptr &&
            (body->flags & NX_BF_KINEMATIC) == 0)
            return false;
    }
    return true;
}

bool NxSimpleTriangleMesh::isValid() const
{
    if (numVertices == 0 || points == nullptr || pointStrideBytes < 12)
        return false;
    if (numTriangles != 0 && triangles == nullptr)
        return false;
    // A triangle is three indices, so the stride has to be at least 6 bytes with 16-bit indices
    // and 12 with 32-bit ones. Without triangles neither the pointer nor the stride matters.
    const uint32_t indexSize = (flags & NX_MF_16_BIT_INDICES) ? 2 : 4;
    return numTriangles == 0 || triangleStrideBytes >= 3 * indexSize;
}

bool NxConvexMeshDesc::isValid() const
{
    return numVertices >= 3 && points != nullptr && pointStrideBytes >= 12;
}

namespace physicskit
{
// ---- scene ------------------------------------------------------------------------------------

namespace
{
// Bullet links every element of its manifold and algorithm pools when it makes them (4096 each
// by default: megabytes of pages touched by every scene at start-up). Past a pool's size the
// dispatcher takes contacts from the heap (the kit's block pools while a step runs), so a smaller
// pool changes where they live, not what happens.
// Bullet's own batch size: islands are gathered until their manifolds and constraints pass it.
const int kSolverBatchSize = 128;

btDefaultCollisionConstructionInfo SceneCollisionConstructionInfo()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}
} // namespace

namespace
{
// The pair's touching manifolds moved to where their bodies are now, before the pair collides.
void RefreshTouchingManifolds(btBroadphasePair& pair, btCollisionDispatcher& dispatcher)
{
    // A contact stores its points in the frames of the two bodies. Refreshing works out their
    // world positions and depth again and drops those that have come apart, so that the collision
    // which follows starts from contacts that still hold.
    if (pair.m_algorithm == nullptr)
        return;
    // The cast relies on the dispatcher being the KitDispatcher of a SceneData, which is where
    // KitNearCallback() is installed. The array is shared by all pairs of the scene and resize(0)
    // keeps its storage, so pairs must be handled one at a time.
    btManifoldArray& manifolds = static_cast<KitDispatcher&>(dispatcher).scratchManifolds;
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
        if (manifolds[i]->getNumContacts() > 0)
            manifolds[i]->refreshContactPoints(manifolds[i]->getBody0()->getWorldTransform(),
                                               manifolds[i]->getBody1()->getWorldTransform());
}

// A compound of one child (a collider away from its actor's origin, as a static collider is)
// against a body that collides through its only shape goes as Bullet's compound algorithm would
// take that child, without the compound algorithm between: the child's contacts refreshed, the
// child culled by its bounds in the compound's frame, then by the child filter and the bounds in
// the world, collided, and its algorithm let go once the bounds part. The pair's algorithm is the
// child's own. Which pairs go this way changes only with the shapes, whose pairs are then cleaned.
bool CollideOneChildCompound(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info, const btCollisionObject* body0,
                             const btCollisionObject* body1)
{
    // Returning false means that nothing was touched and Bullet's default callback should take the
    // pair; true means that the pair is dealt with, even if no contact came of it. Swept queries
    // go to Bullet.
    if (info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE)
        return false;
    const bool compoundFirst = body0->getCollisionShape()->isCompound();
    const btCollisionObject* compoundBody = compoundFirst ? body0 : body1;
    const btCollisionObject* otherBody = compoundFirst ? body1 : body0;
    // Exactly one of the two bodies may be a compound. With two compounds or none the pair is not
    // of this kind.
    if (!compoundBody->getCollisionShape()->isCompound() || otherBody->getCollisionShape()->isCompound())
        return false;
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(compoundBody->getCollisionShape());
    // With one child the root of the compound's tree is that child's leaf, so its volume is the
    // child's bounds in the compound's frame. The cull below reads it directly, hence the tests
    // for a tree and a leaf root.
    const btDbvt* tree = compound->getDynamicAabbTree();
    if (compound->getNumChildShapes() != 1 || tree == nullptr || tree->m_root == nullptr ||
        !tree->m_root->isleaf())
        return false;
    const btCollisionShape* child = compound->getChildShape(0);
    if (ShapeOf(child) == nullptr || ShapeOf(otherBody->getCollisionShape()) == nullptr)
        return false;
    btCollisionObjectWrapper wrap0(nullptr, body0->getCollisionShape(), body0, body0->getWorldTransform(), -1,
                                   -1);
    btCollisionObjectWrapper wrap1(nullptr, body1->getCollisionShape(), body1, body1->getWorldTransform(), -1,
                                   -1);
    const btCollisionObjectWrapper& compoundWrap = compoundFirst ? wrap0 : wrap1;
    const btCollisionObjectWrapper& otherWrap = compoundFirst ? wrap1 : wrap0;
    btManifoldResult result(&wrap0, &wrap1);
    // Comes before the culling, so that contacts of a pair whose algorithm exists follow the
    // bodies even when the tests below turn the child away this time.
    RefreshTouchingManifolds(pair, dispatcher);
    const btVector3 extra(result.m_closestPointDistanceThreshold, result.m_closestPointDistanceThreshold,
                          result.m_closestPointDistanceThreshold);
    // The first cull is made in the compound's frame, where the child's bounds are already known:
    // only the other shape's bounds have to be computed.
    const btTransform otherInCompound =
        compoundWrap.getWorldTransform().inverse() * otherWrap.getWorldTransform();
    btVector3 localMin, localMax;
    otherWrap.getCollisionShape()->getAabb(otherInCompound, localMin, localMax);
    localMin -= extra;
    localMax += extra;
    const btDbvtVolume bounds = btDbvtVolume::FromMM(localMin, localMax);
    if (Intersect(tree->m_root->volume, bounds) &&
        (gCompoundChildShapePairCallback == nullptr ||
         gCompoundChildShapePairCallback(otherWrap.getCollisionShape(), child)))
    {
        const btTransform& childTransform = compound->getChildTransform(0);
        const btTransform childWorld = compoundWrap.getWorldTransform() * childTransform;
        btVector3 min0, max0, min1, max1;
        child->getAabb(childWorld, min0, max0);
        min0 -= extra;
        max0 += extra;
        otherWrap.getCollisionShape()->getAabb(otherWrap.getWorldTransform(), min1, max1);
        if (TestAabbAgainstAabb2(min0, max0, min1, max1))
        {
            const btTransform preTransform = childTransform;
            btCollisionObjectWrapper childWrap(&compoundWrap, child, compoundBody, childWorld, preTransform,
                                               -1, 0);
            // Made the first time the bounds meet and then kept in the pair, so that its manifold
            // and the contacts in it last from step to step.
            if (pair.m_algorithm == nullptr)
                pair.m_algorithm =
                    dispatcher.findAlgorithm(&childWrap, &otherWrap, nullptr, BT_CONTACT_POINT_ALGORITHMS);
            if (pair.m_algorithm != nullptr)
            {
                // The result has to name the child's wrapper on the compound's side, with child
                // index 0. CombineMaterials() starts its search from the result's wrappers, and
                // from the compound's own it would climb away from the child and find no kit
                // shape.
                if (result.getBody0Internal() == compoundBody)
                {
                    result.setBody0Wrap(&childWrap);
                    result.setShapeIdentifiersA(-1, 0);
                }
                else
                {
                    result.setBody1Wrap(&childWrap);
                    result.setShapeIdentifiersB(-1, 0);
                }
                // The result is local to this call, so the wrapper put into it above need not be
                // taken out again.
                pair.m_algorithm->processCollision(&childWrap, &otherWrap, info, &result);
            }
        }
    }
    // A pass of its own, since an algorithm from an earlier step may be left over although the
    // child was culled above. The bounds are taken without the extra distance here.
    if (pair.m_algorithm != nullptr)
    {
        const btTransform childWorld = compoundWrap.getWorldTransform() * compound->getChildTransform(0);
        btVector3 min0, max0, min1, max1;
        child->getAabb(childWorld, min0, max0);
        otherWrap.getCollisionShape()->getAabb(otherWrap.getWorldTransform(), min1, max1);
        if (!TestAabbAgainstAabb2(min0, max0, min1, max1))
        {
            // The destructor gives back the manifold and freeCollisionAlgorithm() only the memory,
            // so both are needed, in this order. The null lets a later meeting make a new
            // algorithm.
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
    }
    return true;
}
} // namespace

// A pair of actors that both collide through their only shape goes the way a pair of one-child
// compounds would: the child filter, contacts kept only while the shapes' bounds overlap, and the
// existing contacts refreshed first.
void KitNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    // Replaces Bullet's default callback for pairs of overlapping broadphase proxies. A pair is
    // handled directly when both bodies collide through one kit shape, by
    // CollideOneChildCompound() when one of them is a compound of one child, and by Bullet
    // otherwise.
    btCollisionObject* body0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    btCollisionObject* body1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Either way nothing happens to a pair that needs no collision; the filter is asked before
    // the shapes are read.
    if (!dispatcher.needsCollision(body0, body1))
        return;
    // Null means that the body's current shape is not a kit shape, as with an actor that still
    // goes through its compound. ChooseBodyShape() decides which of the two an actor uses.
    const NxShape* shape0 = ShapeOf(body0->getCollisionShape());
    const NxShape* shape1 = ShapeOf(body1->getCollisionShape());
    if (shape0 == nullptr || shape1 == nullptr)
    {
        if (!CollideOneChildCompound(pair, dispatcher, info, body0, body1))
            btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    RefreshTouchingManifolds(pair, dispatcher);
    btVector3 min0, max0, min1, max1;
    body0->getCollisionShape()->getAabb(body0->getWorldTransform(), min0, max0);
    body1->getCollisionShape()->getAabb(body1->getWorldTransform(), min1, max1);
    // The broadphase works with enlarged bounds, so a pair can be listed while the shapes' own
    // bounds are apart. The algorithm and its contacts go then and are made anew when the bounds
    // meet.
    if (!TestAabbAgainstAabb2(min0, max0, min1, max1))
    {
        if (pair.m_algorithm != nullptr)
        {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        return;
    }
    if (!ShapesMayCollide(*shape0, *shape1))
        return;
    btCollisionObjectWrapper wrap0(nullptr, body0->getCollisionShape(), body0, body0->getWorldTransform(), -1,
                                   -1);
    btCollisionObjectWrapper wrap1(nullptr, body1->getCollisionShape(), body1, body1->getWorldTransform(), -1,
                                   -1);
    if (pair.m_algorithm == nullptr)
        pair.m_algorithm = dispatcher.findAlgorithm(&wrap0, &wrap1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (pair.m_algorithm == nullptr)
        return;
    btManifoldResult result(&wrap0, &wrap1);
    if (info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE)
    {
        pair.m_algorithm->processCollision(&wrap0, &wrap1, info, &result);
    }
    else
    {
        // Swept query: the dispatcher's info collects the earliest impact over all pairs, which is
        // why it is written through a const reference. Results of 0.4 and then 0.7 against a start
        // of 1 leave 0.4.
        const btScalar toi = pair.m_algorithm->calculateTimeOfImpact(body0, body1, info, &result);
        if (info.m_timeOfImpact > toi)
            const_cast<btDispatcherInfo&>(info).m_timeOfImpact = toi;
    }
}

btBroadphasePair* PairPartners::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1)
{
    // Each pair is listed under both proxies, so whatever one body overlaps can be found without a
    // walk over all pairs of the scene. This is a record beside the pair cache and owns no pair,
    // hence the null returned.
    m_Partners[proxy0].push_back(proxy1);
    m_Partners[proxy1].push_back(proxy0);
    return nullptr;
}

void* PairPartners::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher*)
{
    const auto drop = [this](btBroadphaseProxy* from, btBroadphaseProxy* partner)
    {
        const auto found = m_Partners.find(from);
        if (found == m_Partners.end())
            return;
        // From the newest: a pair that goes soon after it came (a body moved off where it was made)
        // is found at once.
        std::vector<btBroadphaseProxy*>& partners = found->second;
        // The last partner is moved into the gap, so the order is not kept: dropping B from A, B,
        // C, D leaves A, D, C.
        const auto at = std::find(partners.rbegin(), partners.rend(), partner);
        if (at != partners.rend())
        {
            *at = partners.back();
            partners.pop_back();
        }
        // Empty lists are erased, so Of() gives null for a proxy without pairs, and no entry
        // remains for an address that a later proxy may be given.
        if (partners.empty())
            m_Partners.erase(found);
    };
    drop(proxy0, proxy1);
    drop(proxy1, proxy0);
    return nullptr;
}

const std::vector<btBroadphaseProxy*>* PairPartners::Of(const btBroadphaseProxy* proxy) const
{
    // The list belongs to the map and changes with the next pair added or removed, so a caller
    // that causes either while it walks needs a copy.
    const auto found = m_Partners.find(proxy);
    return found != m_Partners.end() ? &found->second : nullptr;
}

void KitPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher)
{
    // Cleaning lets go of a pair's algorithm but keeps the pair itself, so the partner list does
    // not change under this loop. Removal, below, is different.
    if (const std::vector<btBroadphaseProxy*>* partners = m_Partners.Of(proxy))
        for (btBroadphaseProxy* partner : *partners)
            if (btBroadphasePair* pair = findPair(proxy, partner))
                cleanOverlappingPair(*pair, dispatcher);
}

void KitPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher)
{
    const std::vector<btBroadphaseProxy*>* partners = m_Partners.Of(proxy);
    if (partners == nullptr)
        return;
    // Each removal changes the list.
    const std::vector<btBroadphaseProxy*> copy = *partners;
    for (btBroadphaseProxy* partner : copy)
        removeOverlappingPair(proxy, partner, dispatcher);
}

size_t KitPairCache::CountPairsOf(const btBroadphaseProxy* proxy) const
{
    const std::vector<btBroadphaseProxy*>* partners = m_Partners.Of(proxy);
    return partners != nullptr ? partners->size() : 0;
}

void KitWorld::Placed(btRigidBody* body, int before)
{
    // The list of non-static bodies grows only if Bullet put this body on it. If it held 5 and now
    // holds 6 with this body in slot 5, the body remembers 5 in its third user index; for a static
    // body the size is unchanged and nothing is written.
    if (m_nonStaticRigidBodies.size() == before + 1 && m_nonStaticRigidBodies[before] == body)
        body->setUserIndex3(before);
}

void KitWorld::addRigidBody(btRigidBody* body)
{
    // Has to be read before Bullet's own call, as Placed() compares the sizes before and after.
    const int before = m_nonStaticRigidBodies.size();
    btDiscreteDynamicsWorld::addRigidBody(body);
    Placed(body, before);
}

void KitWorld::addRigidBody(btRigidBody* body, int group, int mask)
{
    const int before = m_nonStaticRigidBodies.size();
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    Placed(body, before);
}

void KitWorld::removeRigidBody(btRigidBody* body)
{
    // The remembered slot is believed only if it is in range and holds this very body. Otherwise
    // Bullet's removal, which searches the list, does the work.
    const int at = body->getUserIndex3();
    if (at < 0 || at >= m_nonStaticRigidBodies.size() || m_nonStaticRigidBodies[at] != body)
    {
        btDiscreteDynamicsWorld::removeRigidBody(body);
        return;
    }
    // As Bullet's own removal does it, without its search.
    const int last = m_nonStaticRigidBodies.size() - 1;
    // The last body takes the freed slot and has to learn its new place. Removing slot 1 of 5
    // moves the body of slot 4 to slot 1 and sets its index to 1; removing slot 4 itself moves
    // nothing.
    m_nonStaticRigidBodies.swap(at, last);
    m_nonStaticRigidBodies.pop_back();
    if (at < last)
        m_nonStaticRigidBodies[at]->setUserIndex3(at);
    body->setUserIndex3(-1);
    // The base class is named on purpose: the dynamics world's own removeCollisionObject() hands a
    // rigid body back to removeRigidBody(), which would call this method again without end.
    btCollisionWorld::removeCollisionObject(body);
}

SceneData::SceneData()
    : configuration(SceneCollisionConstructionInfo()), dispatcher(&configuration),
      world(&dispatcher, &broadphase, &solver, &configuration)
{
    dispatcher.setNearCallback(&KitNearCallback);
    // Islands are solved one by one, each with its own iteration count, until a step finds
    // that all moving bodies ask for the same.
    world.getSolverInfo().m_minimumSolverBatchSize = 1;
}

btScalar KitSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                               int numManifolds, btTypedConstraint** constraints, int numConstraints,
                               const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                               btDispatcher* dispatcher)
{
    // When the step found one count for all, the bodies need not be read.
    uint32_t iterations = uniformIterations;
    // Runs only when uniformIterations is 0, which means that simulate() found different counts.
    // The island then takes the highest count of its moving bodies: 4, 10 and 6 give 10.
    for (int i = 0; i < numBodies && uniformIterations == 0; ++i)
    {
        if (bodies[i]->isStaticOrKinematicObject())
            continue;
        if (const NxActor* actor = static_cast<const NxActor*>(bodies[i]->getUserPointer()))
            iterations = std::max(iterations, actor->getSolverIterationCount());
    }
    // The info is shared by all islands of the step, so the count goes into a copy. If no body
    // named a count, the world's own stays.
    btContactSolverInfo island = info;
    if (iterations > 0)
        island.m_numIterations = int(iterations);
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds,
                                                           constraints, numConstraints, island, debugDrawer,
                                                           dispatcher);
}

bool KitDispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1)
{
    // Bullet's test first: it reads only the bodies, and turns away the sleeping pairs, which are
    // most pairs of a settled scene.
    if (!btCollisionDispatcher::needsCollision(body0, body1))
        return false;
    // A body without an actor is left to Bullet's verdict. Between two actors at least one has to
    // be dynamic.
    const NxActor* a = static_cast<const NxActor*>(body0->getUserPointer());
    const NxActor* b = static_cast<const NxActor*>(body1->getUserPointer());
    return a == nullptr || b == nullptr || a->isDynamic() || b->isDynamic();
}

bool ShapesMayCollide(const NxShape& a, const NxShape& b)
{
    // The tests run from what the shapes hold themselves to the scene's matrix and last to the
    // look-up in the set of ignored pairs. Both KitNearCallback() and the child filter come here,
    // so a rule added here holds for compounds and for single shapes.
    if (&a.getActor() == &b.getActor())
        return false;
    // Triggers never make contacts; their reports come from the overlap pass. Wheels cast rays.
    if ((a.getFlags() & NX_TRIGGER_ENABLE) != 0 || (b.getFlags() & NX_TRIGGER_ENABLE) != 0)
        return false;
    if (a.getType() == NX_SHAPE_WHEEL || b.getType() == NX_SHAPE_WHEEL)
        return false;
    const NxScene& scene = a.getActor().getScene();
    if (!scene.getGroupCollisionFlag(a.getGroup(), b.getGroup()))
        return false;
    return scene.getData().ignoredPairs.count(ShapePair(&a, &b)) == 0;
}

btTransform ChildWorldTransform(const NxShape& shape)
{
    const NxActor& actor = shape.getActor();
    // Read from the right: Bullet's own offset first, which is the identity except for height
    // fields, then the pose in the actor, then the body's pose.
    return actor.getBulletBody()->getWorldTransform() * ToBt(shape.getLocalPose()) * shape.getBulletOffset();
}

NxScene::~NxScene()
{
    // The order matters. The release calls take each object off its list, which ends the loops,
    // and work on the Bullet world, so m_Data goes last. Joints go before the actors whose bodies
    // their constraints hold.
    while (!m_Controllers.empty())
        releaseController(*m_Controllers.back());
    while (!m_Joints.empty())
        releaseJoint(*m_Joints.back());
    while (!m_Cloths.empty())
        releaseCloth(*m_Cloths.back());
    CloseActorGaps();
    // releaseActor() also takes empty slots off the end of the list, so back() is not null here.
    while (!m_Actors.empty())
        releaseActor(*m_Actors.back());
    for (NxMaterial* material : m_Materials)
        delete material;
    delete m_Data;
}

btDiscreteDynamicsWorld* NxScene::getBulletWorld() const
{
    return &m_Data->world;
}

float NxScene::getSkinWidth() const
{
    return m_Sdk != nullptr ? m_Sdk->getParameter(NX_SKIN_WIDTH) : 0.025F;
}

void NxScene::setGravity(const NxVec3& gravity)
{
    m_Gravity = gravity;
    // Reaches the bodies added after this call; the loop below sees to those already there.
    m_Data->world.setGravity(ToBt(gravity));
    // Bullet hands world gravity only to bodies added later: give it to every body now.
    CloseActorGaps();
    for (NxActor* actor : m_Actors)
    {
        // A body with gravity switched off keeps the zero vector that createActor() or
        // raiseBodyFlag() gave it.
        if (!actor->isDynamic() || actor->readBodyFlag(NX_BF_DISABLE_GRAVITY))
            continue;
        actor->getBulletBody()->setGravity(ToBt(gravity));
    }
}

// The arguments are ignored, as simulate() makes a single step of the dt it is given.
void NxScene::setTiming(float, uint32_t, int) {}

void NxScene::setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool collide)
{
    if (group1 >= 32 || group2 >= 32)
        return;
    if (collide)
    {
        // The matrix is kept symmetric: groups 2 and 5 set bit 5 of word 2 and bit 2 of word 5, so
        // getGroupCollisionFlag() can read one side only.
        m_GroupCollision[group1] |= 1u << group2;
        m_GroupCollision[group2] |= 1u << group1;
    }
    else
    {
        m_GroupCollision[group1] &= ~(1u << group2);
        m_GroupCollision[group2] &= ~(1u << group1);
    }
    // Pairs that already touch are dropped at the next step by the child filter.
}

bool NxScene::getGroupCollisionFlag(uint16_t group1, uint16_t group2) const
{
    if (group1 >= 32 || group2 >= 32)
        return false;
    return (m_GroupCollision[group1] & (1u << group2)) != 0;
}

void NxScene::setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags)
{
    // These are actor groups, 0 to 2, a set apart from the 32 shape groups. The flags replace the
    // earlier ones, and both halves of the table are written so that the order of the groups makes
    // no difference.
    if (group1 >= 3 || group2 >= 3)
        return;
    m_ActorGroupPairFlags[group1][group2] = flags;
    m_ActorGroupPairFlags[group2][group1] = flags;
}

uint32_t NxScene::getActorGroupPairFlags(uint16_t group1, uint16_t group2) const
{
    if (group1 >= 3 || group2 >= 3)
        return 0;
    return m_ActorGroupPairFlags[group1][group2];
}

NxMaterial* NxScene::createMaterial(const NxMaterialDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    // The first free slot is used again: with slots 0, 1 and 3 taken, the new material gets 2.
    // Shapes that still name index 2 from a released material then take on the new one.
    size_t index = 0;
    while (index < m_Materials.size() && m_Materials[index] != nullptr)
        ++index;
    // The index has to fit the 16 bits in which materials and shapes keep it.
    if (index > 0xFFFF)
        return nullptr;
    NxMaterial* material = new NxMaterial();
    material->m_Index = uint16_t(index);
    material->m_Desc = desc;
    if (index == m_Materials.size())
        m_Materials.push_back(material);
    else
        m_Materials[index] = material;
    return material;
}

void NxScene::releaseMaterial(NxMaterial& material)
{
    // The default material stays.
    if (material.m_Index == 0)
        return;
    // The slot is emptied, not erased: erasing would shift the later materials and break the
    // indices that shapes hold.
    if (material.m_Index < m_Materials.size() && m_Materials[material.m_Index] == &material)
        m_Materials[material.m_Index] = nullptr;
    delete &material;
}

NxMaterial* NxScene::getMaterialFromIndex(uint16_t index) const
{
    return index < m_Materials.size() ? m_Materials[index] : nullptr;
}

uint32_t NxScene::getNbStaticShapes() const
{
    uint32_t count = 0;
    // The loop dereferences each slot, so the gaps have to go first, even in a const method.
    CloseActorGaps();
    for (const NxActor* actor : m_Actors)
        if (!actor->isDynamic())
            count += actor->getNbShapes();
    return count;
}

NxActor* NxScene::createActor(const NxActorDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    NxActor* actor = new NxActor();
    actor->m_Scene = this;
    actor->userData = desc.userData;
    actor->m_Group = desc.group;
    // The dynamic mark and the body flags have to be set before the shapes are made: createShape()
    // reads both to decide whether a mesh or height field is allowed.
    actor->m_Dynamic = desc.body != nullptr;
    actor->m_BodyFlags = desc.body != nullptr ? desc.body->flags : 0;
    actor->m_ActorFlags = desc.flags;
    actor->m_Compound = new btCompoundShape(true);
    btRigidBody::btRigidBodyConstructionInfo info(0.0F, nullptr, actor->m_Compound);
    info.m_startWorldTransform = ToBt(desc.globalPose);
    // Built in a pool block, so ~NxActor() runs the destructor by hand and returns the block. The
    // body starts with mass 0 and without a motion state.
    actor->m_Body = new (PoolBlock(BodyPool())) btRigidBody(info);
    actor->m_Body->setUserPointer(actor);
    // Without this flag Bullet would not call CombineMaterials() for the body's contacts.
    actor->m_Body->setCollisionFlags(actor->m_Body->getCollisionFlags() |
                                     btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (!actor->m_Dynamic)
        actor->m_Body->setCollisionFlags(actor->m_Body->getCollisionFlags() |
                                         btCollisionObject::CF_STATIC_OBJECT);
    // The body has no broadphase proxy yet, so ShapesChanged(), called for each shape, leaves out
    // its work on pairs and bounds.
    for (const NxShapeDesc* shapeDesc : desc.shapes)
        actor->createShape(*shapeDesc);
    // Bullet sorts bodies into static and moving when they are added: mass and flags first.
    if (actor->m_Dynamic)
    {
        const NxBodyDesc& body = *desc.body;
        if (body.flags & NX_BF_KINEMATIC)
            actor->m_Body->setCollisionFlags(actor->m_Body->getCollisionFlags() |
                                             btCollisionObject::CF_KINEMATIC_OBJECT);
        // A mass given in the descriptor wins, then the density, then a mass of 1. A box with half
        // extents of 1 has a volume of 8, so no mass and a density of 2 make 16.
        if (body.mass <= 0.0F && desc.density > 0.0F)
            actor->updateMassFromShapes(desc.density, 0.0F);
        else
            actor->updateMassFromShapes(0.0F, body.mass > 0.0F ? body.mass : 1.0F);
        if (body.flags & NX_BF_DISABLE_GRAVITY)
            actor->m_Body->setFlags(actor->m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        actor->m_MaxAngularVelocity = body.maxAngularVelocity;
        actor->m_SolverIterationCount = body.solverIterationCount;
        // Follows updateMassFromShapes(), which writes a centre of mass of its own; the
        // descriptor's pose is meant to replace it.
        actor->m_CMassLocalPose = body.massLocalPose;
        actor->m_SleepLinearVelocity = body.sleepLinearVelocity;
        actor->m_SleepAngularVelocity = body.sleepAngularVelocity;
        // Bullet clamps damping to [0, 1]: its own stays off and the kit's is applied by hand.
        actor->m_Body->setDamping(0.0F, 0.0F);
        actor->setLinearDamping(body.linearDamping);
        actor->setAngularDamping(body.angularDamping);
        actor->ApplyFreezeFlags();
        // Repeated after the descriptor's sleep limits are stored, as the calls made through
        // createShape() worked without them.
        actor->ApplySdkDefaults();
    }
    // The flag is already in m_ActorFlags; the call is needed to pass it on to Bullet's collision
    // flags.
    if (desc.flags & NX_AF_DISABLE_COLLISION)
        actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
    {
        SmallBlockScope pooled;
        m_Data->world.addRigidBody(actor->m_Body);
        KeepTreeShallowAt(*m_Data, actor->m_Body->getBroadphaseHandle());
    }
    if (actor->m_Dynamic)
    {
        const NxBodyDesc& body = *desc.body;
        // Set after the body has joined the world, since Bullet's addRigidBody() may give a body
        // the world's gravity.
        actor->m_Body->setGravity((body.flags & NX_BF_DISABLE_GRAVITY) ? btVector3(0, 0, 0)
                                                                       : ToBt(m_Gravity));
        actor->m_Body->setLinearVelocity(ToBt(body.linearVelocity));
        actor->m_Body->setAngularVelocity(ToBt(body.angularVelocity));
        // A kinematic body must stay awake, as it moves by its targets and not by its velocity.
        actor->m_Body->setActivationState((body.flags & NX_BF_KINEMATIC) ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        const NxVec3& inertia = body.massSpaceInertia;
        // An inertia of all zeros means that none was given, and the one worked out from the
        // shapes stays.
        if (inertia.x > 0.0F || inertia.y > 0.0F || inertia.z > 0.0F)
            actor->setMassSpaceInertiaTensor(inertia);
    }
    // The actor's slot, counted with any gaps, so that releaseActor() finds it without a search.
    actor->m_SceneIndex = m_Actors.size();
    m_Actors.push_back(actor);
    return actor;
}

// Moves the remaining actors up in their old order and renumbers them: A, gap, B, gap, C becomes A
// 0, B 1, C 2. m_ActorGaps is the number of null slots, and at 0 there is nothing to do, which
// makes the call cheap enough to put before each walk over the list.
void NxScene::CloseActorGaps() const
{
    if (m_ActorGaps == 0)
        return;
    size_t kept = 0;
    for (NxActor* actor : m_Actors)
    {
        if (actor == nullptr)
            continue;
        actor->m_SceneIndex = kept;
        m_Actors[kept++] = actor;
    }
    m_Actors.resize(kept);
    m_ActorGaps = 0;
}

void NxScene::releaseActor(NxActor& actor)
{
    // Its joints go with it: their constraints hold the body.
    ReleaseJointsOf(actor);
    ForgetActorReports(actor);
    // The slot is only emptied, so that releasing many actors does not shift the list each time.
    // Of A, B, C, releasing B leaves one gap; releasing C then empties the end, both slots are
    // popped and the count is back at 0.
    if (actor.m_SceneIndex < m_Actors.size() && m_Actors[actor.m_SceneIndex] == &actor)
    {
        m_Actors[actor.m_SceneIndex] = nullptr;
        ++m_ActorGaps;
        // Gaps at the end need no pass.
        while (!m_Actors.empty() && m_Actors.back() == nullptr)
        {
            m_Actors.pop_back();
            --m_ActorGaps;
        }
    }
    // A static actor was never among the moving bodies, which the world would search for it.
    if (actor.m_Dynamic)
        m_Data->world.removeRigidBody(actor.m_Body);
    else
        m_Data->world.btCollisionWorld::removeCollisionObject(actor.m_Body);
    // The body has left the world by now. The scene drops what it holds about the shapes while
    // they still exist, and ~NxActor() then deletes them with the body.
    for (NxShape* shape : actor.m_Shapes)
        ForgetShape(*shape);
    delete &actor;
}

void NxScene::simulate(float dt)
{
    CloseActorGaps();
    // A step of 0 puts kinematic bodies at their targets, finds contacts and reports them, but
    // moves nothing else and runs no solver.
    if (dt == 0.0F)
    {
        // Bullet skips a zero step entirely: the contacts are found by hand.
        for (NxActor* actor : m_Actors)
            actor->ApplyKinematicTarget();
        {
            SmallBlockScope pooled;
            m_Data->world.performDiscreteCollisionDetection();
        }
        GenerateReports(0.0F);
        return;
    }
    // Written as a negation so that NaN is turned away along with negative steps.
    if (!(dt > 0.0F))
        return;
    // Islands are solved one by one when moving bodies ask for different iteration counts;
    // when they all ask for the same, islands are solved in batches, which gives each island
    // the same result for far less set-up per island.
    bool firstMoving = true;
    bool uniformIterations = true;
    uint32_t iterations = 0;
    for (NxActor* actor : m_Actors)
    {
        actor->ApplyKinematicTarget();
        // Kinematic actors have no say in the count, just as KitSolver::solveGroup() passes over
        // them.
        if (!actor->isDynamic() || actor->readBodyFlag(NX_BF_KINEMATIC))
            continue;
        if (firstMoving)
            iterations = actor->getSolverIterationCount();
        // The first moving actor sets the count that the others are held against: 4, 4, 4 is
        // uniform, while 4, 4, 8 is not.
        uniformIterations = uniformIterations && actor->getSolverIterationCount() == iterations;
        firstMoving = false;
    }
    // Both settings must change together. A batch may mix islands only when one count fits them
    // all; otherwise the size of 1 keeps them apart, and the 0 tells the solver to read the counts
    // from the bodies.
    m_Data->world.getSolverInfo().m_minimumSolverBatchSize = uniformIterations ? kSolverBatchSize : 1;
    m_Data->solver.uniformIterations = uniformIterations ? iterations : 0;
    BeforeStep();
    // Wheel shapes touch nothing in Bullet, so their rays are cast here, ahead of the step.
    StepWheels(*this, dt);
    // With no substeps Bullet takes exactly one step of dt.
    {
        SmallBlockScope pooled;
        m_Data->world.stepSimulation(dt, 0, dt);
    }
    AfterStep(dt);
    StepCloths(dt);
    GenerateReports(dt);
}

// ---- actor ------------------------------------------------------------------------------------

NxActor::~NxActor()
{
    // The shapes can go first: the body and the compound only point to them and do not read them
    // as they are destroyed.
    for (NxShape* shape : m_Shapes)
        delete shape;
    if (m_Body != nullptr)
    {
        m_Body->~btRigidBody();
        BodyPool().Free(m_Body);
    }
    delete m_Compound;
}

// The size asked for is ignored, so a larger class derived from NxActor would get a block of the
// same size as NxActor itself.
void* NxActor::operator new(size_t)
{
    return PoolBlock(ActorPool());
}

void NxActor::operator delete(void* memory)
{
    ActorPool().Free(memory);
}

NxShape* NxActor::createShape(const NxShapeDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    if ((desc.type == NX_SHAPE_MESH || desc.type == NX_SHAPE_HEIGHTFIELD) && m_Dynamic &&
        !readBodyFlag(NX_BF_KINEMATIC))
        return nullptr;
    NxShape* shape = new NxShape();
    shape->m_Actor = this;
    shape->m_Type = desc.type;
    shape->m_Group = desc.group & 31;
    shape->m_Material = desc.materialIndex;
    shape->m_Flags = desc.shapeFlags;
    shape->m_LocalPose = desc.localPose;
    shape->userData = desc.userData;
    shape->m_Skeleton = desc.ccdSkeleton;
    switch (desc.type)
    {
    case NX_SHAPE_BOX:
        shape->m_Dimensions = static_cast<const NxBoxShapeDesc&>(desc).dimensions;
        break;
    case NX_SHAPE_SPHERE:
        shape->m_Radius = static_cast<const NxSphereShapeDesc&>(desc).radius;
        break;
    case NX_SHAPE_CAPSULE:
        shape->m_Radius = static_cast<const NxCapsuleShapeDesc&>(desc).radius;
        shape->m_Height = static_cast<const NxCapsuleShapeDesc&>(desc).height;
        break;
    case NX_SHAPE_CONVEX:
        shape->m_ConvexMesh = static_cast<const NxConvexShapeDesc&>(desc).meshData;
        break;
    case NX_SHAPE_MESH:
        shape->m_TriangleMesh = static_cast<const NxTriangleMeshShapeDesc&>(desc).meshData;
        break;
    case NX_SHAPE_WHEEL:
        shape->m_Radius = static_cast<const NxWheelShapeDesc&>(desc).radius;
        shape->m_Wheel = NewWheelData(static_cast<const NxWheelShapeDesc&>(desc));
        break;
    case NX_SHAPE_HEIGHTFIELD:
    {
        const NxHeightFieldShapeDesc& field = static_cast<const NxHeightFieldShapeDesc&>(desc);
        shape->m_HeightField = field.heightField;
        shape->m_HeightScale = field.heightScale;
        shape->m_RowScale = field.rowScale;
        shape->m_ColumnScale = field.columnScale;
        // The field keeps a list of the shapes that use it; ~NxShape() takes the shape off again.
        field.heightField->m_Shapes.insert(shape);
        break;
    }
    default:
        // The shape has no Bullet shape yet, a case that DestroyBulletShape() accepts.
        delete shape;
        return nullptr;
    }
    // There is no older Bullet shape, so Rebuild() only makes one and leaves the compound alone.
    // The child is added below.
    shape->Rebuild();
    if (desc.type == NX_SHAPE_WHEEL)
        m_Scene->getData().wheelShapes.push_back(shape);
    // The scene's count of trigger shapes. setFlag() keeps it right when the flag changes later.
    if ((shape->m_Flags & NX_TRIGGER_ENABLE) != 0)
        ++m_Scene->getData().triggerShapes;
    m_Compound->addChildShape(ToBt(shape->m_LocalPose) * shape->getBulletOffset(), shape->m_BulletShape);
    // The place in m_Shapes is the child's index in the compound. Contacts name shapes by this
    // index, so the two lists must stay in step.
    shape->m_ChildIndex = int(m_Shapes.size());
    m_Shapes.push_back(shape);
    ShapesChanged();
    return shape;
}

void NxActor::releaseShape(NxShape& shape)
{
    const int index = shape.getChildIndex();
    // A negative index marks a shape that its actor no longer lists.
    if (index < 0)
        return;
    // Bullet moves the last child into the freed slot: the list follows.
    m_Compound->removeChildShapeByIndex(index);
    // The body may be colliding through this very shape. It goes back to the compound before the
    // shape is deleted, and ShapesChanged() then chooses again.
    if (m_Body->getCollisionShape() == shape.m_BulletShape)
        m_Body->setCollisionShape(m_Compound);
    // Of shapes 0 to 3, releasing 1 puts shape 3 into slot 1. If the released shape is the last
    // one, it is written onto itself and given its own index again, which is why the -1 has to
    // come after these lines.
    m_Shapes[size_t(index)] = m_Shapes.back();
    m_Shapes[size_t(index)]->m_ChildIndex = index;
    m_Shapes.pop_back();
    shape.m_ChildIndex = -1;
    m_Scene->ForgetShape(shape);
    delete &shape;
    ShapesChanged();
}

// Gives the shape only while the body collides through it directly; null means that the body goes
// through the compound.
NxShape* NxActor::getDirectShape() const
{
    if (m_Shapes.size() != 1 || m_Body == nullptr)
        return nullptr;
    NxShape* shape = m_Shapes[0];
    return m_Body->getCollisionShape() == shape->m_BulletShape ? shape : nullptr;
}

// An actor with a single convex shape at its origin hands Bullet that shape and not the compound,
// which opens the direct way in KitNearCallback(). Meshes, height fields and wheels stay in the
// compound.
void NxActor::ChooseBodyShape()
{
    btCollisionShape* chosen = m_Compound;
    if (m_Shapes.size() == 1)
    {
        const NxShape& shape = *m_Shapes[0];
        const int type = shape.getType();
        const bool convex = type == NX_SHAPE_BOX || type == NX_SHAPE_SPHERE || type == NX_SHAPE_CAPSULE ||
                            type == NX_SHAPE_CONVEX;
        // An exact comparison: a pose that differs from the identity in the last bit keeps the
        // compound, as the body has nowhere else to hold the child's offset.
        if (convex && m_Compound->getChildTransform(0) == btTransform::getIdentity())
            chosen = shape.m_BulletShape;
    }
    if (m_Body->getCollisionShape() != chosen)
        m_Body->setCollisionShape(chosen);
}

// To be called after each change to a shape's size, pose or presence. The body's shape has to be
// chosen before the proxy's bounds are worked out from it. The mass is not touched: after a change
// of shapes it takes a call of updateMassFromShapes() to follow.
void NxActor::ShapesChanged()
{
    m_Compound->recalculateLocalAabb();
    ChooseBodyShape();
    if (m_Dynamic)
        ApplySdkDefaults();
    // Null until the body is in the world, as while createActor() makes the first shapes.
    if (m_Body->getBroadphaseHandle() != nullptr)
    {
        // Pairs of the old compound children must not survive in the broadphase cache.
        SceneData& data = m_Scene->getData();
        // A cached algorithm was chosen for the old shape types and may refer to old children.
        // Cleaning drops it with its contacts, and the next collision pass makes a fitting one.
        data.pairCache.cleanProxyFromPairs(m_Body->getBroadphaseHandle(), data.world.getDispatcher());
        data.world.updateSingleAabb(m_Body);
        KeepTreeShallowAt(data, m_Body->getBroadphaseHandle());
    }
}

float NxActor::getMaxAngularVelocity() const
{
    // A negative value means that the actor has no limit of its own and follows the SDK's
    // parameter. Without an SDK the result is -1, which ClampAngularVelocities() takes as no
    // limit.
    if (m_MaxAngularVelocity >= 0.0F)
        return m_MaxAngularVelocity;
    return m_Scene->m_Sdk != nullptr ? m_Scene->m_Sdk->getParameter(NX_MAX_ANGULAR_VELOCITY) : -1.0F;
}

void NxActor::setMaxAngularVelocity(float value)
{
    m_MaxAngularVelocity = value;
}

void NxActor::setSleepLinearVelocity(float value)
{
    m_SleepLinearVelocity = value;
    ApplySdkDefaults();
}

void NxActor::setSleepAngularVelocity(float value)
{
    m_SleepAngularVelocity = value;
    ApplySdkDefaults();
}

// Hands Bullet the sleep limits and the sweep settings. A negative sleep value follows the SDK,
// whose squared 0.0225 gives 0.15; a value of 0 or more is the actor's own. setParameter() calls
// this for all actors when a default changes, so it must not overwrite the actor's stored values.
void NxActor::ApplySdkDefaults()
{
    if (!m_Dynamic)
        return;
    const NxPhysicsSDK* sdk = m_Scene->m_Sdk;
    // The SDK keeps the defaults squared.
    const float linear = m_SleepLinearVelocity >= 0.0F || sdk == nullptr
                             ? std::max(m_SleepLinearVelocity, 0.0F)
                             : std::sqrt(std::max(sdk->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED), 0.0F));
    const float angular =
        m_SleepAngularVelocity >= 0.0F || sdk == nullptr
            ? std::max(m_SleepAngularVelocity, 0.0F)
            : std::sqrt(std::max(sdk->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED), 0.0F));
    m_Body->setSleepingThresholds(linear, angular);
    // Continuous collision for bodies with a skeleton: swept by the skeleton's sphere.
    float swept = 0.0F;
    for (const NxShape* shape : m_Shapes)
        if (shape->getCCDSkeleton() != nullptr)
            swept = std::max(swept, shape->getCCDSkeleton()->getSweptSphereRadius());
    // Needs the SDK parameter as well as a skeleton with some size. The largest skeleton counts:
    // 0.2 and 0.5 give a sphere of 0.5, swept once the body moves farther than that in a step. A
    // threshold of 0 switches sweeping off in Bullet.
    const bool ccd = sdk != nullptr && sdk->getParameter(NX_CONTINUOUS_CD) != 0.0F && swept > 0.0F;
    m_Body->setCcdMotionThreshold(ccd ? swept : 0.0F);
    m_Body->setCcdSweptSphereRadius(ccd ? swept : 0.0F);
}

void NxActor::setMass(float mass)
{
    // The inertia keeps its shape and grows with the mass: from 2 to 6 all its terms triple. For a
    // kinematic actor the mass is only remembered, and setKinematic(false) puts it to use.
    if (!m_Dynamic || !(mass > 0.0F) || !std::isfinite(mass))
        return;
    // The inertia scales with the mass.
    const btVector3 inertia =
        m_Mass > 0.0F ? m_Body->getLocalInertia() * (mass / m_Mass) : btVector3(mass, mass, mass);
    m_Mass = mass;
    if (!readBodyFlag(NX_BF_KINEMATIC))
        m_Body->setMassProps(mass, inertia);
    // setMassProps() changes the inertia in the body's own frame; the one in world axes, which the
    // solver uses, has to be derived again.
    m_Body->updateInertiaTensor();
}

NxVec3 NxActor::getMassSpaceInertiaTensor() const
{
    // Zeros for a kinematic actor, whose mass properties in Bullet are zero.
    return FromBt(m_Body->getLocalInertia());
}

void NxActor::setMassSpaceInertiaTensor(const NxVec3& inertia)
{
    // A term of 0 is accepted: Bullet stores its inverse as 0, so the body cannot be spun up about
    // that axis.
    if (!m_Dynamic || !IsFinite(inertia) || inertia.x < 0.0F || inertia.y < 0.0F || inertia.z < 0.0F)
        return;
    if (!readBodyFlag(NX_BF_KINEMATIC))
        m_Body->setMassProps(m_Mass, ToBt(inertia));
    m_Body->updateInertiaTensor();
}

void NxActor::moveGlobalPose(const NxMat34& pose)
{
    if (!m_Dynamic || !readBodyFlag(NX_BF_KINEMATIC) || !IsFinite(pose))
        return;
    // Only recorded here. The next simulate() applies it, and of several calls before that the
    // last one counts.
    m_KinematicTarget = pose;
    m_HasKinematicTarget = true;
}

void NxActor::moveGlobalPosition(const NxVec3& position)
{
    // Starts from a target that is already waiting, so that a move of position and one of
    // orientation before the same step add up to one pose.
    NxMat34 pose = m_HasKinematicTarget ? m_KinematicTarget : getGlobalPose();
    pose.t = position;
    moveGlobalPose(pose);
}

void NxActor::moveGlobalOrientationQuat(const NxQuat& rotation)
{
    btQuaternion q(rotation.x, rotation.y, rotation.z, rotation.w);
    // Refuses a zero quaternion, which has no direction to normalise, and NaN, for which the
    // comparison is false.
    if (!(q.length2() > 0.0F))
        return;
    btTransform transform = ToBt(m_HasKinematicTarget ? m_KinematicTarget : getGlobalPose());
    transform.setRotation(q.normalized());
    moveGlobalPose(FromBt(transform));
}

void NxActor::ApplyKinematicTarget()
{
    if (!m_HasKinematicTarget)
        return;
    // A target is used once; without a new one the body stays where it is at the next step.
    m_HasKinematicTarget = false;
    // The interpolation transform keeps the old pose, so Bullet derives the move's velocity.
    m_Body->setWorldTransform(ToBt(m_KinematicTarget));
    m_Body->activate(true);
}

void NxActor::raiseBodyFlag(uint32_t flag)
{
    if (!m_Dynamic)
        return;
    // The kinematic bit is masked out: changing it means taking the body out of the world and
    // adding it again, which setKinematic() does.
    m_BodyFlags |= flag & ~uint32_t(NX_BF_KINEMATIC);
    if (flag & NX_BF_DISABLE_GRAVITY)
    {
        // Both are needed: the flag keeps Bullet from handing the body the world's gravity, and
        // the zero vector replaces what it already has.
        m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(btVector3(0, 0, 0));
    }
    ApplyFreezeFlags();
}

void NxActor::clearBodyFlag(uint32_t flag)
{
    if (!m_Dynamic)
        return;
    // The inner mask leaves the kinematic bit set if it was, whatever the caller asks to clear.
    m_BodyFlags &= ~(flag & ~uint32_t(NX_BF_KINEMATIC));
    if (flag & NX_BF_DISABLE_GRAVITY)
    {
        m_Body->setFlags(m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(ToBt(m_Scene->m_Gravity));
        // A body that fell asleep without gravity would otherwise stay hanging until something
        // touched it.
        m_Body->activate(true);
    }
    ApplyFreezeFlags();
}

// Bullet multiplies impulses by these factors, so a 0 keeps them from moving or turning the body
// along that axis. All six are written each time, so a cleared flag frees its axis again.
void NxActor::ApplyFreezeFlags()
{
    m_Body->setLinearFactor(btVector3((m_BodyFlags & NX_BF_FROZEN_POS_X) ? 0.0F : 1.0F,
                                      (m_BodyFlags & NX_BF_FROZEN_POS_Y) ? 0.0F : 1.0F,
                                      (m_BodyFlags & NX_BF_FROZEN_POS_Z) ? 0.0F : 1.0F));
    m_Body->setAngularFactor(btVector3((m_BodyFlags & NX_BF_FROZEN_ROT_X) ? 0.0F : 1.0F,
                                       (m_BodyFlags & NX_BF_FROZEN_ROT_Y) ? 0.0F : 1.0F,
                                       (m_BodyFlags & NX_BF_FROZEN_ROT_Z) ? 0.0F : 1.0F));
}

void NxActor::raiseActorFlag(uint32_t flag)
{
    m_ActorFlags |= flag;
    // Contacts are still found and can be reported; Bullet just does not push the bodies apart.
    if (flag & NX_AF_DISABLE_COLLISION)
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

void NxActor::clearActorFlag(uint32_t flag)
{
    m_ActorFlags &= ~flag;
    if (flag & NX_AF_DISABLE_COLLISION)
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

void NxActor::setLinearDamping(float damping)
{
    // Kept by the kit, as createActor() leaves Bullet's own damping at 0. Values above 1 are
    // allowed; negative, infinite and NaN ones are ignored.
    if (damping >= 0.0F && std::isfinite(damping))
        m_LinearDamping = damping;
}

void NxActor::setAngularDamping(float damping)
{
    if (damping >= 0.0F && std::isfinite(damping))
        m_AngularDamping = damping;
}

// Called after each internal step by ClampAngularVelocities(). Dividing by 1 + damping * dt slows
// a body but cannot turn it round, however large the damping: with 2 and a step of 0.5 a speed of
// 10 becomes 5.
void NxActor::ApplyDamping(float dt)
{
    if (!m_Dynamic || readBodyFlag(NX_BF_KINEMATIC) || !(dt > 0.0F))
        return;
    if (m_LinearDamping > 0.0F)
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() / (1.0F + m_LinearDamping * dt));
    if (m_AngularDamping > 0.0F)
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() / (1.0F + m_AngularDamping * dt));
}

void NxActor::setKinematic(bool kinematic)
{
    if (!m_Dynamic || kinematic == readBodyFlag(NX_BF_KINEMATIC))
        return;
    // The flags and the mass are changed while the body is out of the world, because Bullet
    // chooses its lists and collision filter from them when it is added.
    btDiscreteDynamicsWorld& world = m_Scene->getData().world;
    // Bullet sorts bodies when they are added: take it out and put it back.
    world.removeRigidBody(m_Body);
    if (kinematic)
    {
        m_BodyFlags |= NX_BF_KINEMATIC;
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // The world inertia the solver turns contacts into spin with follows the local one.
        m_Body->setMassProps(0.0F, btVector3(0, 0, 0));
        m_Body->updateInertiaTensor();
        m_Body->setLinearVelocity(btVector3(0, 0, 0));
        m_Body->setAngularVelocity(btVector3(0, 0, 0));
    }
    else
    {
        // Cleared before the mass is worked out, as updateMassFromShapes() gives a body with this
        // flag a mass of 0.
        m_BodyFlags &= ~uint32_t(NX_BF_KINEMATIC);
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Uses the remembered mass, but the inertia and the centre of mass are taken from the
        // shapes again, so values set by hand are replaced.
        updateMassFromShapes(0.0F, m_Mass > 0.0F ? m_Mass : 1.0F);
    }
    {
        SmallBlockScope pooled;
        world.addRigidBody(m_Body);
    }
    if (!readBodyFlag(NX_BF_DISABLE_GRAVITY))
        m_Body->setGravity(ToBt(m_Scene->m_Gravity));
    // Forced, because setActivationState() does not leave DISABLE_DEACTIVATION, and an actor that
    // is no longer kinematic could then never sleep.
    m_Body->forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    m_HasKinematicTarget = false;
}

void NxActor::setGlobalPose(const NxMat34& pose)
{
    if (!IsFinite(pose))
        return;
    // A move still waiting would otherwise undo this pose at the next step.
    m_HasKinematicTarget = false;
    const btTransform transform = ToBt(pose);
    m_Body->setWorldTransform(transform);
    // The interpolation pose goes along, so Bullet sees no movement to derive a velocity from.
    // This is the difference from ApplyKinematicTarget(), which leaves it behind. The body's
    // velocities stay as they were.
    m_Body->setInterpolationWorldTransform(transform);
    if (m_Body->getMotionState() != nullptr)
        m_Body->getMotionState()->setWorldTransform(transform);
    // Brings the bounds in the broadphase up to date at once, without waiting for the next step.
    if (m_Body->getBroadphaseHandle() != nullptr)
        m_Scene->getData().world.updateSingleAabb(m_Body);
}

NxMat34 NxActor::getGlobalPose() const
{
    return FromBt(m_Body->getWorldTransform());
}

void NxActor::setGlobalPosition(const NxVec3& position)
{
    NxMat34 pose = getGlobalPose();
    pose.t = position;
    setGlobalPose(pose);
}

NxVec3 NxActor::getGlobalPosition() const
{
    return FromBt(m_Body->getWorldTransform().getOrigin());
}

void NxActor::setGlobalOrientationQuat(const NxQuat& rotation)
{
    btTransform transform = m_Body->getWorldTransform();
    btQuaternion q(rotation.x, rotation.y, rotation.z, rotation.w);
    if (!(q.length2() > 0.0F))
        return;
    transform.setRotation(q.normalized());
    setGlobalPose(FromBt(transform));
}

NxQuat NxActor::getGlobalOrientationQuat() const
{
    const btQuaternion q = m_Body->getWorldTransform().getRotation();
    return NxQuat(q.x(), q.y(), q.z(), q.w());
}

// Derives mass, inertia and centre of mass from the shapes. A positive totalMass wins and is
// shared out by volume; otherwise the mass is density times volume.
bool NxActor::updateMassFromShapes(float density, float totalMass)
{
    if (!m_Dynamic)
        return false;
    // Volumes and inertias of the solid analytic children; meshes and triggers do not count.
    float volume = 0.0F;
    std::vector<float> volumes(m_Shapes.size(), 0.0F);
    for (size_t i = 0; i < m_Shapes.size(); ++i)
    {
        const NxShape& shape = *m_Shapes[i];
        if ((shape.getFlags() & NX_TRIGGER_ENABLE) != 0)
            continue;
        float v = 0.0F;
        switch (shape.getType())
        {
        case NX_SHAPE_BOX:
            // The dimensions are half extents, so the three doublings make the factor 8.
            v = 8.0F * shape.m_Dimensions.x * shape.m_Dimensions.y * shape.m_Dimensions.z;
            break;
        case NX_SHAPE_SPHERE:
            v = 4.0F / 3.0F * float(M_PI) * shape.m_Radius * shape.m_Radius * shape.m_Radius;
            break;
        case NX_SHAPE_CAPSULE:
            // A cylinder plus the two caps, which make a whole sphere: radius 1 and height 2 give
            // pi * (2 + 4/3), about 10.47.
            v = float(M_PI) * shape.m_Radius * shape.m_Radius *
                (shape.m_Height + 4.0F / 3.0F * shape.m_Radius);
            break;
        case NX_SHAPE_CONVEX:
        {
            btVector3 lo, hi;
            // The volume of a hull is taken as that of its bounding box in its own frame.
            shape.m_BulletShape->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 d = hi - lo;
            v = d.x() * d.y() * d.z();
            break;
        }
        // Meshes, height fields and wheels count as volume 0, so they add neither mass nor
        // inertia.
        default:
            break;
        }
        volumes[i] = v;
        volume += v;
    }
    float mass = totalMass > 0.0F ? totalMass : density * volume;
    // Without any volume, or with a density of 0, the body still gets a mass: in Bullet a mass of
    // 0 would make it immovable.
    if (!(mass > 0.0F))
        mass = 1.0F;
    btVector3 inertia(0, 0, 0);
    for (size_t i = 0; i < m_Shapes.size(); ++i)
    {
        if (volumes[i] <= 0.0F)
            continue;
        // Volumes of 8 and 4 with a density of 2 make a mass of 24, of which the shapes get 16 and
        // 8.
        const float share = volume > 0.0F ? mass * volumes[i] / volume : 0.0F;
        btVector3 childInertia;
        m_Shapes[i]->m_BulletShape->calculateLocalInertia(share, childInertia);
        // Parallel axis about the actor origin, diagonal terms.
        const btVector3 offset = ToBt(m_Shapes[i]->m_LocalPose.t);
        // A share of 2 at offset (3, 0, 0) adds 2 * 9 = 18 about y and z and nothing about x, the
        // axis it lies on.
        childInertia += share * btVector3(offset.y() * offset.y() + offset.z() * offset.z(),
                                          offset.x() * offset.x() + offset.z() * offset.z(),
                                          offset.x() * offset.x() + offset.y() * offset.y());
        inertia += childInertia;
    }
    // With no shape to go by, the body gets the inertia of a solid sphere of radius 1, which is
    // 0.4 times its mass.
    if (inertia.isZero())
        inertia = btVector3(mass, mass, mass) * 0.4F;
    if (volume > 0.0F)
    {
        btVector3 centre(0, 0, 0);
        // The mean of the positions weighted by volume: 8 at x = 0 and 4 at x = 3 put the centre
        // at x = 1. Without volume the stored pose is left as it was.
        for (size_t i = 0; i < m_Shapes.size(); ++i)
            centre += ToBt(m_Shapes[i]->m_LocalPose.t) * (volumes[i] / volume);
        m_CMassLocalPose.setIdentity();
        m_CMassLocalPose.t = FromBt(centre);
    }
    // Remembered for kinematic actors too, although Bullet is given 0 for them.
    m_Mass = mass;
    if (readBodyFlag(NX_BF_KINEMATIC))
        m_Body->setMassProps(0.0F, btVector3(0, 0, 0));
    else
        m_Body->setMassProps(mass, inertia);
    m_Body->updateInertiaTensor();
    return true;
}

void NxActor::setLinearVelocity(const NxVec3& velocity)
{
    if (m_Dynamic && IsFinite(velocity))
        m_Body->setLinearVelocity(ToBt(velocity));
}

NxVec3 NxActor::getLinearVelocity() const
{
    return FromBt(m_Body->getLinearVelocity());
}

void NxActor::setAngularVelocity(const NxVec3& velocity)
{
    if (m_Dynamic && IsFinite(velocity))
        m_Body->setAngularVelocity(ToBt(velocity));
}

NxVec3 NxActor::getAngularVelocity() const
{
    return FromBt(m_Body->getAngularVelocity());
}

void NxActor::wakeUp(float wakeCounter)
{
    if (!m_Dynamic)
        return;
    // Comes before the timer is set, as activate() puts it back to 0.
    m_Body->activate(true);
    // Bullet counts the time at rest upwards to 0.4, while the wake counter is the time left. A
    // counter of 0.1 sets the timer to 0.3, and one of 0.4 or more to 0.
    m_Body->setDeactivationTime(0.4F - std::min(wakeCounter, 0.4F));
}

void NxActor::putToSleep()
{
    if (m_Dynamic && !readBodyFlag(NX_BF_KINEMATIC))
        m_Body->setActivationState(ISLAND_SLEEPING);
}

bool NxActor::isSleeping() const
{
    return m_Dynamic && m_Body->getActivationState() == ISLAND_SLEEPING;
}

// Fills the fields that createActor() reads, so that a body can be made again from them.
bool NxActor::saveBodyToDesc(NxBodyDesc& desc) const
{
    if (!m_Dynamic)
        return false;
    desc.massLocalPose = m_CMassLocalPose;
    desc.massSpaceInertia = getMassSpaceInertiaTensor();
    desc.mass = m_Mass;
    desc.linearVelocity = getLinearVelocity();
    desc.angularVelocity = getAngularVelocity();
    // Not the time really left: a sleeping body gives 0 and one awake the full 0.4.
    desc.wakeUpCounter = isSleeping() ? 0.0F : 0.4F;
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    // The stored values go out as they are, negative ones included, so an actor made from them
    // still follows the SDK's defaults.
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.sleepLinearVelocity = m_SleepLinearVelocity;
    desc.sleepAngularVelocity = m_SleepAngularVelocity;
    desc.solverIterationCount = m_SolverIterationCount;
    desc.flags = m_BodyFlags;
    return true;
}

void NxActor::setCMassOffsetLocalPosition(const NxVec3& position)
{
    if (m_Dynamic && IsFinite(position))
        m_CMassLocalPose.t = position;
}

void NxActor::setCMassOffsetLocalOrientation(const NxMat34& orientation)
{
    if (!m_Dynamic || !IsFinite(orientation))
        return;
    // The argument supplies the rotation only; its translation is replaced by the present one.
    const NxVec3 t = m_CMassLocalPose.t;
    m_CMassLocalPose = orientation;
    m_CMassLocalPose.t = t;
}

NxVec3 NxActor::getCMassGlobalPosition() const
{
    return FromBt(m_Body->getWorldTransform() * ToBt(m_CMassLocalPose.t));
}

void NxActor::setSolverIterationCount(uint32_t count)
{
    if (m_Dynamic && count >= 1 && count <= 255)
        m_SolverIterationCount = count;
}

float NxActor::getSleepLinearVelocity() const
{
    // With an SDK a negative setting is resolved to the default in force; without one the raw
    // negative value is returned.
    if (m_SleepLinearVelocity >= 0.0F || m_Scene->m_Sdk == nullptr)
        return m_SleepLinearVelocity;
    return std::sqrt(std::max(m_Scene->m_Sdk->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED), 0.0F));
}

float NxActor::getSleepAngularVelocity() const
{
    if (m_SleepAngularVelocity >= 0.0F || m_Scene->m_Sdk == nullptr)
        return m_SleepAngularVelocity;
    return std::sqrt(std::max(m_Scene->m_Sdk->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED), 0.0F));
}

NxVec3 NxActor::getPointVelocity(const NxVec3& worldPoint) const
{
    if (!m_Dynamic)
        return NxVec3();
    // The spin adds its cross product with the arm from the centre of mass: a spin of 2 about z at
    // an arm of 1 along x adds 2 along y.
    const btVector3 arm = ToBt(worldPoint) - ToBt(getCMassGlobalPosition());
    return FromBt(m_Body->getLinearVelocity() + m_Body->getAngularVelocity().cross(arm));
}

NxVec3 NxActor::getLocalPointVelocity(const NxVec3& localPoint) const
{
    return getPointVelocity(FromBt(m_Body->getWorldTransform() * ToBt(localPoint)));
}

// ---- shape ------------------------------------------------------------------------------------

NxShape::~NxShape()
{
    // Takes the shape off the field's list, so that the field keeps no pointer to a shape that is
    // gone.
    if (m_HeightField != nullptr)
        m_HeightField->m_Shapes.erase(this);
    DeleteWheelData(m_Wheel);
    DestroyBulletShape(m_BulletShape);
}

void* NxShape::operator new(size_t)
{
    return PoolBlock(ShapePool());
}

void NxShape::operator delete(void* memory)
{
    ShapePool().Free(memory);
}

int NxShape::getChildIndex() const
{
    return m_ChildIndex;
}

// Builds a new Bullet shape from the stored sizes, puts it in the place of the old one and
// destroys the old one last. During createShape() there is no old one, and only the first part
// applies.
void NxShape::Rebuild()
{
    // Kept above zero, so that a skin width of 0 still leaves Bullet a small margin.
    const float margin = std::max(0.0001F, m_Actor->m_Scene->getSkinWidth());
    btCollisionShape* shape = nullptr;
    switch (m_Type)
    {
    case NX_SHAPE_BOX:
        shape = MakeBoxShape(m_Dimensions, margin);
        break;
    case NX_SHAPE_SPHERE:
        // Spheres and capsules are given no margin, as Bullet takes their radius for it.
        shape = new (PoolBlock(PrimitiveShapePool())) btSphereShape(m_Radius);
        break;
    case NX_SHAPE_CAPSULE:
        // Bullet's height is the straight part as well: radius 0.5 and height 1 make a capsule 2
        // long.
        shape = new (PoolBlock(PrimitiveShapePool())) btCapsuleShape(m_Radius, m_Height);
        break;
    case NX_SHAPE_CONVEX:
    {
        const std::vector<float>& points = m_ConvexMesh->getPoints();
        // Three floats to a point, so a stride of 12 bytes and a third of the vector's size as the
        // count. The hull copies the points.
        btConvexHullShape* hull = new btConvexHullShape(points.data(), int(points.size() / 3), 12);
        hull->setMargin(margin);
        shape = hull;
        break;
    }
    case NX_SHAPE_MESH:
        // Each use gets its own wrapper, so that the child pointer names this shape.
        shape = new btScaledBvhTriangleMeshShape(m_TriangleMesh->getBulletShape(), btVector3(1, 1, 1));
        break;
    case NX_SHAPE_WHEEL:
        // A wheel touches nothing itself: its ray is cast before each step.
        shape = new btEmptyShape();
        break;
    case NX_SHAPE_HEIGHTFIELD:
    {
        // Each shape scales the field's heights its own way; Bullet takes the bounds scaled.
        const float low = float(m_HeightField->getMinHeight()) * m_HeightScale;
        // A negative height scale turns the range over: heights from -100 to 300 with a scale of
        // -0.1 give 10 and -30, hence the min and max in the call below.
        const float high = float(m_HeightField->getMaxHeight()) * m_HeightScale;
        btHeightfieldTerrainShape* field = new btHeightfieldTerrainShape(
            int(m_HeightField->getNbRows()), int(m_HeightField->getNbColumns()),
            m_HeightField->getBulletHeights(), m_HeightScale, std::min(low, high), std::max(low, high), 1,
            m_HeightField->getSplitsAlongSampleDiagonal());
        // The middle term is 1 because the height scale has already gone into the constructor;
        // here it would be applied twice.
        field->setLocalScaling(btVector3(m_RowScale, 1.0F, m_ColumnScale));
        shape = field;
        break;
    }
    default:
        break;
    }
    // Set for the new shape each time, as contacts and filters find their way back to the kit
    // shape through Bullet's shape. The type is one of those above, since createShape() turns
    // others away.
    shape->setUserPointer(this);
    btCollisionShape* old = m_BulletShape;
    m_BulletShape = shape;
    const int index = getChildIndex();
    if (old != nullptr && index >= 0)
    {
        // Swap the child's shape in place, so that the compound keeps its order.
        btCompoundShapeChild& child = m_Actor->m_Compound->getChildList()[index];
        // The compound keeps its own copy of the child's type and margin beside the pointer, so
        // the three have to change together.
        child.m_childShape = shape;
        child.m_childShapeType = shape->getShapeType();
        child.m_childMargin = shape->getMargin();
        m_Actor->m_Compound->updateChildTransform(index, ToBt(m_LocalPose) * getBulletOffset(), true);
        // Also moves the body off the old shape if it was colliding through it directly, and drops
        // algorithms made for it.
        m_Actor->ShapesChanged();
    }
    // Must stay last: up to ShapesChanged() the body, the compound and cached pairs may still
    // point to the old shape.
    DestroyBulletShape(old);
}

void NxShape::setFlag(uint32_t flag, bool value)
{
    const bool wasTrigger = (m_Flags & NX_TRIGGER_ENABLE) != 0;
    if (value)
        m_Flags |= flag;
    else
        m_Flags &= ~flag;
    const bool isTrigger = (m_Flags & NX_TRIGGER_ENABLE) != 0;
    // The count moves only when the state really changes, so raising the flag twice counts once.
    if (isTrigger != wasTrigger)
        m_Actor->getScene().getData().triggerShapes += isTrigger ? 1 : -1;
}

void NxShape::setLocalPose(const NxMat34& pose)
{
    if (!IsFinite(pose))
        return;
    m_LocalPose = pose;
    const int index = getChildIndex();
    if (index >= 0)
    {
        m_Actor->m_Compound->updateChildTransform(index, ToBt(pose) * getBulletOffset(), true);
        // The new pose may have become the identity or ceased to be it, which decides whether the
        // body uses the shape directly.
        m_Actor->ShapesChanged();
    }
}

void NxShape::setGlobalPose(const NxMat34& pose)
{
    if (!IsFinite(pose))
        return;
    // The wanted world pose seen from the body: with an unrotated body at x = 5 and a target of x
    // = 7, the local pose is x = 2.
    const btTransform local = m_Actor->m_Body->getWorldTransform().inverse() * ToBt(pose);
    setLocalPose(FromBt(local));
}

NxMat34 NxShape::getGlobalPose() const
{
    return FromBt(m_Actor->getBulletBody()->getWorldTransform() * ToBt(m_LocalPose));
}

btTransform NxShape::getBulletOffset() const
{
    if (m_Type != NX_SHAPE_HEIGHTFIELD || m_HeightField == nullptr)
        return btTransform::getIdentity();
    const NxVec3 offset = m_HeightField->getBulletOffset();
    // The field's offset is in unscaled units, so it takes the same scales as the field: (10, 2,
    // 20) with a row scale of 2, a height scale of 0.5 and a column scale of 1 gives (20, 1, 20).
    // Code that places the child in the compound has to multiply by this, as the local pose does
    // not contain it.
    return btTransform(btMatrix3x3::getIdentity(),
                       btVector3(offset.x * m_RowScale, offset.y * m_HeightScale, offset.z * m_ColumnScale));
}

void NxShape::getWorldBounds(NxBounds3& bounds) const
{
    btVector3 lo, hi;
    // Uses the full child transform, so the bounds of a height field include its offset.
    m_BulletShape->getAabb(ChildWorldTransform(*this), lo, hi);
    bounds.min = FromBt(lo);
    bounds.max = FromBt(hi);
}

void NxShape::setDimensions(const NxVec3& halfExtents)
{
    if (m_Type != NX_SHAPE_BOX || !IsFinite(halfExtents) || halfExtents.x < 0.0F || halfExtents.y < 0.0F ||
        halfExtents.z < 0.0F)
        return;
    // Stored first, because Rebuild() reads the sizes from the shape.
    m_Dimensions = halfExtents;
    Rebuild();
}

void NxShape::setRadius(float radius)
{
    if ((m_Type != NX_SHAPE_SPHERE && m_Type != NX_SHAPE_CAPSULE && m_Type != NX_SHAPE_WHEEL) ||
        !std::isfinite(radius) || radius <= 0.0F)
        return;
    m_Radius = radius;
    // A wheel's Bullet shape is empty, so there is nothing to resize; the stored radius is enough.
    if (m_Type == NX_SHAPE_WHEEL)
        return;
    if (m_Type == NX_SHAPE_SPHERE)
    {
        // A sphere is resized in place. Its bounds have changed all the same, so the body has to
        // be brought up to date, which Rebuild() does for the capsule.
        static_cast<btSphereShape*>(m_BulletShape)->setUnscaledRadius(radius);
        m_Actor->ShapesChanged();
    }
    else
    {
        Rebuild();
    }
}

void NxShape::setHeight(float height)
{
    if (m_Type != NX_SHAPE_CAPSULE || !std::isfinite(height) || height < 0.0F)
        return;
    m_Height = height;
    Rebuild();
}
} // namespace physicskit
