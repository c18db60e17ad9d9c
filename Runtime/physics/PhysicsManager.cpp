/*
 * Starts and stops the physics kit, holds its SDK and scenes in one static state and applies the
 * project's physics settings to them. InitializeClass makes the SDK, the cloth scene pool and the
 * main scene, and CleanupClass takes them down after detaching the objects that use them. Settings
 * go from serialized fields through OnLoaded to the kit, and some are read back from the kit when
 * the manager is written. Once a level is gone, RecreateScene swaps an empty main scene for a new
 * one and puts the materials back.
 */
#include "Runtime/physics/PhysicsManager.h"

#include <cmath>
#include <string>
#include <thread>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/registries/CallbackSlots.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/ObjectIdMap.h"
#include "Runtime/objects/PrimitivesPlaceholders.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/CapsuleCollider.h"
#include "Runtime/physics/CharacterController.h"
#include "Runtime/physics/CharacterJoint.h"
#include "Runtime/physics/ConfigurableJoint.h"
#include "Runtime/physics/Cloth.h"
#include "Runtime/physics/ClothRenderer.h"
#include "Runtime/physics/ConstantForce.h"
#include "Runtime/physics/InteractiveCloth.h"
#include "Runtime/physics/SkinnedCloth.h"
#include "Runtime/physics/FixedJoint.h"
#include "Runtime/physics/HingeJoint.h"
#include "Runtime/physics/MeshCollider.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicMaterial.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/physics/PhysicsQueries.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/RaycastCollider.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/SphereCollider.h"
#include "Runtime/physics/SpringJoint.h"
#include "Runtime/physics/WheelCollider.h"
#include "Runtime/serialize/FieldRenameRegistry.h"

namespace
{
const Vector3f kDefaultGravity(0.0F, -9.81F, 0.0F);
const float kWakeCounter = 0.4F;

// Shared by the free functions and the manager. CleanupClass resets it as a whole, so a null sdk
// or scene is the sign that physics is off.
struct PhysicsState
{
    NxPhysicsSDK* sdk;
    NxScene* scene;
    NxScene* inactiveScene;
    DynamicArray<NxScene*>* clothScenes;
    PhysicsModule* module;
    PhysXRaycast* raycast;
};
PhysicsState s_Physics = {};
NovodexAllocator s_Allocator;
ErrorStream s_ErrorStream;

const PhysicsHost kNoHost = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
const PhysicsHost* s_Host = &kNoHost;

bool IsLayer(int layer)
{
    return layer >= 0 && layer < PhysicsManager::kLayerCount;
}

int ClampSolverIterations(int count)
{
    if (count < 1)
        return 1;
    return count > PhysicsManager::kMaxSolverIterations ? int(PhysicsManager::kMaxSolverIterations) : count;
}

NxVec3 ToNx(const Vector3f& v)
{
    return NxVec3(v.x, v.y, v.z);
}

int ClothPoolSize()
{
    return ComputeClothPoolSize(std::thread::hardware_concurrency());
}

// Makes the main scene and, on the first call only, the inactive scene, which therefore survives
// scene recreations. The cloth scene array must exist already, because its size is set here.
// Returns null when the kit refuses the main scene.
NxScene* CreateScene(NxPhysicsSDK& sdk)
{
    NxSceneDesc desc;
    desc.gravity = NxVec3(0.0F, 0.0F, 0.0F);
    desc.maxTimestep = 1.0F / 60.0F;
    desc.maxIter = 8;
    desc.timeStepMethod = 0;
    desc.flags = 64;
    desc.subdivisionLevel = 5;
    desc.staticStructure = 4;
    desc.dynamicStructure = 0;
    desc.dynamicTreeRebuildRateHint = 100;
    desc.solverBatchSize = 32;
    if (s_Physics.inactiveScene == nullptr)
        s_Physics.inactiveScene = sdk.createScene(desc);
    NxScene* scene = sdk.createScene(desc);
    if (scene == nullptr)
        return nullptr;
    // The description has zero gravity, which is what the inactive scene is made with. The main
    // scene gets this default until OnLoaded applies the manager's own gravity.
    scene->setGravity(NxVec3(0.0F, -9.81F, 0.0F));
    scene->setTiming(1.0F, 8, 1);
    s_Physics.clothScenes->ResizeFill(uint32_t(ClothPoolSize()), nullptr);
    // Actor groups 0..2 report nothing, start and end, or start, end and touch.
    const uint32_t groupFlags[3] = {0, 6, 14};
    // The flags of both groups are combined, so the more demanding group decides: 0 with 1 gives
    // 6, and 1 with 2 gives 6 | 14 = 14.
    for (uint16_t i = 0; i < 3; ++i)
        for (uint16_t j = 0; j < 3; ++j)
            scene->setActorGroupPairFlags(i, j, groupFlags[i] | groupFlags[j]);
    scene->setGroupCollisionFlag(3, 3, false);
    // These two are made before a PhysicMaterial gets its kit material in this scene, so they come
    // first in each new main scene.
    NxMaterialDesc zero;
    zero.dirOfAnisotropy = NxVec3(1.0F, 0.0F, 0.0F);
    scene->createMaterial(zero);
    zero.flags = NX_MF_DISABLE_FRICTION;
    scene->createMaterial(zero);
    InstallPhysicsReports(*scene);
    return scene;
}

// keepUsed: scenes that still hold a cloth stay (a cloth that outlives a level keeps its scene).
void ReleaseClothScenes(bool keepUsed)
{
    if (s_Physics.clothScenes == nullptr)
        return;
    // Iterates by reference so that a released slot becomes null in the pool itself, where
    // PickClothScene can fill it again.
    for (NxScene*& scene : *s_Physics.clothScenes)
    {
        if (scene != nullptr && keepUsed && scene->getNbCloths() != 0)
            continue;
        if (scene != nullptr && s_Physics.sdk != nullptr)
            s_Physics.sdk->releaseScene(*scene);
        scene = nullptr;
    }
}

// Saves every material's kit description and takes its kit material away.
void SaveAndReleaseMaterials(DynamicArray<PhysicMaterial*>& materials, DynamicArray<NxMaterialDesc>& descs)
{
    for (const auto& entry : GetObjectIdMap())
    {
        PhysicMaterial* material = DynamicObjectCast<PhysicMaterial>(entry.second);
        if (material == nullptr)
            continue;
        NxMaterial* kit = material->GetKitMaterial();
        if (kit == nullptr)
            continue;
        NxMaterialDesc desc;
        // Must be saved before the release, since the values come from the kit material.
        // materials[i] and descs[i] belong together, and a material without a kit material is in
        // neither array.
        kit->saveToDesc(desc);
        materials.PushBack(material);
        descs.PushBack(desc);
        material->ReleaseKitMaterial();
    }
}

void SetStandInOrRealCapsuleHeight(Object& capsule, float height)
{
    if (CapsuleCollider* collider = DynamicObjectCast<CapsuleCollider>(&capsule))
        collider->SetHeight(height);
}
} // namespace

void SetPhysicsHost(const PhysicsHost* host)
{
    // Keeps the pointer and not a copy, so the host must live as long as it is in use. Null
    // selects kNoHost, which lets GetPhysicsHost dereference s_Host without a test.
    s_Host = host != nullptr ? host : &kNoHost;
}

const PhysicsHost& GetPhysicsHost()
{
    return *s_Host;
}

// ---- allocator and output stream --------------------------------------------------------------

void* NovodexAllocator::mallocDEBUG(size_t size, const char* fileName, int line)
{
    return MallocWithLabel(size, 16, kMemPhysics, 0, fileName, line);
}

void* NovodexAllocator::malloc(size_t size)
{
    return MallocWithLabel(size, 16, kMemPhysics, 0, __FILE__, __LINE__);
}

void* NovodexAllocator::realloc(void* memory, size_t size)
{
    return ReallocWithLabel(memory, size, 16, kMemPhysics, 0, __FILE__, __LINE__);
}

void NovodexAllocator::free(void* memory)
{
    // Has to name the same label as the allocating functions above.
    FreeWithLabel(memory, kMemPhysics);
}

// Warnings are dropped; other codes are logged under the file and line the kit reports.
void ErrorStream::reportError(int code, const char* message, const char* file, int line)
{
    if (code == NXE_DB_WARNING)
        return;
    LogMessage(message, 0, file, line, 1);
}

int ErrorStream::reportAssertViolation(const char* message, const char* file, int line)
{
    LogMessage(message, 0, file, line, 2);
    return 0;
}

void ErrorStream::print(const char* message)
{
    LogMessage(message, 0, "", 0, 4);
}

// ---- accessors --------------------------------------------------------------------------------

int ComputeClothPoolSize(unsigned cores)
{
    // hardware_concurrency may return 0 when the count is unknown, which is handled like a single
    // core. 2 cores give 8 scenes, 4 give 16, and from 8 cores on the cap of 32 applies.
    if (cores < 2)
        return 1;
    return cores * 4 < 32 ? int(cores * 4) : 32;
}

DynamicArray<NxScene*>* GetClothScenePool()
{
    return s_Physics.clothScenes;
}

// A plain scene for cloth: unlike CreateScene, it sets up no group flags, extra materials or
// reports.
static NxScene* CreateClothScene()
{
    if (s_Physics.sdk == nullptr)
        return nullptr;
    NxSceneDesc desc;
    desc.gravity = NxVec3(0.0F, 0.0F, 0.0F);
    desc.maxTimestep = 1.0F / 60.0F;
    desc.maxIter = 8;
    desc.flags = 64;
    NxScene* scene = s_Physics.sdk->createScene(desc);
    if (scene == nullptr)
        return nullptr;
    scene->setGravity(NxVec3(0.0F, -9.81F, 0.0F));
    scene->setTiming(1.0F, 8, 1);
    return scene;
}

// Counts particles and not cloths, so one dense cloth can weigh as much as several coarse ones.
uint32_t ClothSceneLoad(NxScene& scene)
{
    uint32_t load = 0;
    NxCloth** cloths = scene.getCloths();
    for (uint32_t i = 0; i < scene.getNbCloths(); ++i)
        load += cloths[i]->getNumberOfParticles();
    return load;
}

// Fills the pool on demand: the first scene that is new or carries no load is returned at once, so
// the comparison decides only when each usable scene is busy. Loads of 300, 120 and 120 give the
// second slot. Null means that there is no SDK or pool, or that no scene could be made.
NxScene* PickClothScene()
{
    DynamicArray<NxScene*>* pool = s_Physics.clothScenes;
    if (pool == nullptr || s_Physics.sdk == nullptr)
        return nullptr;
    NxScene* best = nullptr;
    uint32_t bestLoad = 0;
    for (NxScene*& slot : *pool)
    {
        // slot refers into the pool, so the new scene stays there. A failed creation leaves null,
        // and a later call tries again.
        if (slot == nullptr)
            slot = CreateClothScene();
        if (slot == nullptr)
            continue;
        const uint32_t load = ClothSceneLoad(*slot);
        if (slot->getNbCloths() == 0 || load == 0)
            return slot;
        // Earlier slots win ties.
        if (best == nullptr || load < bestLoad)
        {
            best = slot;
            bestLoad = load;
        }
    }
    return best;
}

NxPhysicsSDK* GetPhysicsSDK()
{
    return s_Physics.sdk;
}

NxScene* GetPhysicsScene()
{
    return s_Physics.scene;
}

NxScene* GetInactivePhysicsScene()
{
    return s_Physics.inactiveScene;
}

PhysicsManager* GetPhysicsManager()
{
    // Null when the slot is empty or holds an object of another type, so callers have to test the
    // result.
    return DynamicObjectCast<PhysicsManager>(GetGameManagerIfExists(kPhysicsManagerSlot));
}

// ---- class life -------------------------------------------------------------------------------

namespace
{
// Called by the level loader once the previous level's objects are gone.
const int kLevelCleanupCallbackGroup = 2;

void RecreateSceneAfterLevelCleanup()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->RecreateScene();
}
} // namespace

void PhysicsManager::InitializeClass()
{
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    // Made before the SDK and kept if its creation fails, so a host that takes interfaces gets
    // them either way.
    s_Physics.raycast = new PhysXRaycast();
    s_Physics.module = new PhysicsModule();
    if (s_Host->setInterfaces != nullptr)
        s_Host->setInterfaces(s_Physics.module, s_Physics.raycast);
    NxPhysicsSDKDesc desc;
    s_Physics.sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &s_Allocator, &s_ErrorStream, desc, nullptr);
    if (s_Physics.sdk == nullptr)
    {
        VELTO_LOG_ERROR("Couldn't load physics");
        return;
    }
    // A cooking failure is logged but does not stop the start: the scene and shapes that need no
    // cooked mesh do not depend on it.
    if (!NxInitCooking(nullptr, &s_ErrorStream))
        VELTO_LOG_ERROR("Couldn't load physics ");
    s_Physics.sdk->setParameter(NX_PARAM_98, 0.0F);
    // Must come before CreateScene, which sets the size of this array.
    s_Physics.clothScenes = new DynamicArray<NxScene*>(kMemPhysics);
    s_Physics.scene = CreateScene(*s_Physics.sdk);
    ConsolePrintf("Physics: kit started, %u cloth scene slots\n", s_Physics.clothScenes->Size());
    if (s_Host->installLoopHooks != nullptr)
        s_Host->installLoopHooks(&PhysicsFixedStep, &PhysicsInterpolateRigidbodies, &PhysicsSimulateZeroTime,
                                 &PhysicsStepClothScenes, &PhysicsSyncTransformsBeforeFixedStep);
    GetCallbackTable().Add(kLevelCleanupCallbackGroup, &RecreateSceneAfterLevelCleanup);
}

void PhysicsManager::CleanupClass()
{
    GetCallbackTable().Remove(kLevelCleanupCallbackGroup, &RecreateSceneAfterLevelCleanup);
    // The host lets go of the interfaces before the objects behind them are deleted.
    if (s_Host->setInterfaces != nullptr)
        s_Host->setInterfaces(nullptr, nullptr);
    delete s_Physics.raycast;
    delete s_Physics.module;
    s_Physics.raycast = nullptr;
    s_Physics.module = nullptr;
    if (s_Physics.sdk == nullptr)
        return;
    // Colliders and bodies that outlive the kit must not keep shapes or actors of released scenes.
    for (const auto& entry : GetObjectIdMap())
        if (Collider* collider = DynamicObjectCast<Collider>(entry.second))
            collider->Cleanup();
    for (const auto& entry : GetObjectIdMap())
        if (Rigidbody* body = DynamicObjectCast<Rigidbody>(entry.second))
            body->ReleaseActor(false);
    // The kit frees the meshes cooked for Meshes when it goes: the Meshes forget them.
    for (const auto& entry : GetObjectIdMap())
        if (Mesh* mesh = DynamicObjectCast<Mesh>(entry.second))
            mesh->GetCollisionData().ForgetKitMeshes();
    DynamicArray<PhysicMaterial*> materials(kMemTempAlloc);
    DynamicArray<NxMaterialDesc> descs(kMemTempAlloc);
    // Needs the main scene still in place, because ReleaseKitMaterial gives the kit material back
    // through GetPhysicsScene.
    SaveAndReleaseMaterials(materials, descs);
    if (s_Physics.scene != nullptr)
    {
        DetachPhysicsReports(*s_Physics.scene);
        s_Physics.sdk->releaseScene(*s_Physics.scene);
    }
    if (s_Physics.inactiveScene != nullptr)
        s_Physics.sdk->releaseScene(*s_Physics.inactiveScene);
    ReleaseClothScenes(false);
    delete s_Physics.clothScenes;
    NxCloseCooking();
    s_Physics.sdk->release();
    // From here GetPhysicsSDK and GetPhysicsScene return null, so materials and mesh colliders
    // that outlive the kit skip their release calls.
    s_Physics = PhysicsState();
}

// ---- the manager ------------------------------------------------------------------------------

PhysicsManager::PhysicsManager(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Gravity(kDefaultGravity), m_BounceThreshold(2.0F),
      m_SleepVelocity(0.15F), m_SleepAngularVelocity(0.14F), m_MaxAngularVelocity(7.0F),
      m_MinPenetrationForPenalty(0.01F), m_SolverIterationCount(6), m_RaycastsHitTriggers(true),
      m_LayerCollisionMatrix(kMemPhysics), m_CachedDefaultMaterial(nullptr), m_TransformMessagesEnabled(true),
      m_ColliderClassIDs(kMemPhysics), m_OverlapColliders(kMemPhysics)
{
    // All bits set means that layers collide with one another and with themselves until stored
    // data says otherwise.
    m_LayerCollisionMatrix.ResizeFill(kLayerCount, 0xFFFFFFFFu);
    // Each list is a ring around its head node. An empty list points to itself, which is what the
    // loop in the destructor tests for.
    for (PhysicsListNode& list : m_DepthLists)
        list.MakeHead();
    Object::CollectDerivedClassIDs(kClassIDCollider, m_ColliderClassIDs, true);
    if (NxPhysicsSDK* sdk = GetPhysicsSDK())
    {
        sdk->setParameter(NX_SKIN_WIDTH, 0.01F);
        sdk->setParameter(NX_CONTINUOUS_CD, 1.0F);
        sdk->setParameter(NX_PARAM_73, 0.01F);
        // The fields take over the kit's own values, so their defaults in the initializer list
        // count only when there is no kit. The skin width was set just above and reads back as
        // 0.01.
        m_BounceThreshold = GetBounceThreshold();
        m_SleepVelocity = GetSleepVelocity();
        m_SleepAngularVelocity = GetSleepAngularVelocity();
        m_MaxAngularVelocity = GetMaxAngularVelocity();
        m_MinPenetrationForPenalty = GetMinPenetrationForPenalty();
        ApplyDefaultMaterial();
    }
}

PhysicsManager::~PhysicsManager()
{
    // Bodies outlive the manager only at shut-down; they unlink themselves later.
    for (PhysicsListNode& list : m_DepthLists)
        while (list.next != &list)
            list.next->Unlink();
}

void PhysicsManager::InsertRigidbodyByDepth(int depth, PhysicsListNode& node)
{
    // From the last list on, bodies of different depths share one list and can no longer be
    // ordered among themselves, hence the message. A negative depth goes to list 0.
    if (depth >= kDepthListCount - 1)
    {
        LogMessage("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange",
                   0, "", __LINE__, 0x200);
        depth = kDepthListCount - 1;
    }
    if (depth < 0)
        depth = 0;
    node.LinkAtFront(m_DepthLists[depth]);
}

// Without a kit only the base class part runs and the fields keep their values. Gravity and the
// layer matrix change only as fields here and reach the scene through OnLoaded.
void PhysicsManager::Reset()
{
    Super::Reset();
    if (GetPhysicsSDK() == nullptr)
        return;
    m_Gravity = kDefaultGravity;
    m_LayerCollisionMatrix.ResizeFill(kLayerCount, 0xFFFFFFFFu);
    // Resets the words that were there before the resize as well.
    for (uint32_t& word : m_LayerCollisionMatrix)
        word = 0xFFFFFFFFu;
    m_SolverIterationCount = 6;
    GetPhysicsSDK()->setParameter(NX_SKIN_WIDTH, 0.01F);
    m_MinPenetrationForPenalty = 0.01F;
}

void PhysicsManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Zero and negative counts become 1, and counts above the limit become kMaxSolverIterations.
    m_SolverIterationCount = ClampSolverIterations(m_SolverIterationCount);
    // A stored matrix of fewer words: the missing layers collide with everything.
    if (m_LayerCollisionMatrix.Size() < uint32_t(kLayerCount))
        m_LayerCollisionMatrix.ResizeFill(kLayerCount, 0xFFFFFFFFu);
    // One bad component replaces the whole vector, because NaN or infinity in gravity would spread
    // into the motion of the bodies.
    if (!std::isfinite(m_Gravity.x) || !std::isfinite(m_Gravity.y) || !std::isfinite(m_Gravity.z))
        m_Gravity = kDefaultGravity;
}

// Pushes the stored settings into the kit. RecreateScene calls it too, because a new scene knows
// nothing of the manager's gravity or layer flags.
void PhysicsManager::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if (GetPhysicsSDK() == nullptr || GetPhysicsScene() == nullptr)
        return;
    ApplyKitParameters();
    GetPhysicsScene()->setGravity(ToNx(m_Gravity));
    ApplyLayerCollisionMatrix();
    // Material 0 is shared by the whole scene, so a manager object that is not the registered one
    // leaves it alone when it loads.
    if (GetPhysicsManager() == this)
        ApplyDefaultMaterial();
}

// These setters write to the kit and not to the fields. After a later call to one of them the
// field is out of date until Transfer reads the kit back for writing.
void PhysicsManager::ApplyKitParameters()
{
    SetBounceThreshold(m_BounceThreshold);
    SetSleepVelocity(m_SleepVelocity);
    SetSleepAngularVelocity(m_SleepAngularVelocity);
    SetMaxAngularVelocity(m_MaxAngularVelocity);
    SetMinPenetrationForPenalty(m_MinPenetrationForPenalty);
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // Assigning the same gravity again returns early, so it does not wake sleeping bodies.
    if (gravity.x == m_Gravity.x && gravity.y == m_Gravity.y && gravity.z == m_Gravity.z)
        return;
    m_Gravity = gravity;
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return;
    scene->setGravity(ToNx(gravity));
    // Bodies asleep under the old gravity respond to the new one.
    NxActor** actors = scene->getActors();
    // Static actors do not sleep, so only the dynamic ones are woken.
    for (uint32_t i = 0; i < scene->getNbActors(); ++i)
        if (actors[i]->isDynamic())
            actors[i]->wakeUp(kWakeCounter);
}

float PhysicsManager::GetBounceThreshold() const
{
    return GetPhysicsSDK() != nullptr ? -GetPhysicsSDK()->getParameter(NX_BOUNCE_THRESHOLD)
                                      : m_BounceThreshold;
}

void PhysicsManager::SetBounceThreshold(float value)
{
    // The kit takes the threshold as a negative speed: 2 goes in as -2, and the getter turns the
    // sign back.
    if (NxPhysicsSDK* sdk = GetPhysicsSDK())
        sdk->setParameter(NX_BOUNCE_THRESHOLD, -value);
}

float PhysicsManager::GetSleepVelocity() const
{
    return GetPhysicsSDK() != nullptr
               ? std::sqrt(GetPhysicsSDK()->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED))
               : m_SleepVelocity;
}

void PhysicsManager::SetSleepVelocity(float value)
{
    // The kit parameter is a square, so 0.15 goes in as 0.0225 and GetSleepVelocity takes the
    // root. The angular pair works the same way.
    if (NxPhysicsSDK* sdk = GetPhysicsSDK())
        sdk->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, value * value);
}

float PhysicsManager::GetSleepAngularVelocity() const
{
    return GetPhysicsSDK() != nullptr
               ? std::sqrt(GetPhysicsSDK()->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED))
               : m_SleepAngularVelocity;
}

void PhysicsManager::SetSleepAngularVelocity(float value)
{
    if (NxPhysicsSDK* sdk = GetPhysicsSDK())
        sdk->setParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, value * value);
}

float PhysicsManager::GetMaxAngularVelocity() const
{
    return GetPhysicsSDK() != nullptr ? GetPhysicsSDK()->getParameter(NX_MAX_ANGULAR_VELOCITY)
                                      : m_MaxAngularVelocity;
}

void PhysicsManager::SetMaxAngularVelocity(float value)
{
    if (NxPhysicsSDK* sdk = GetPhysicsSDK())
        sdk->setParameter(NX_MAX_ANGULAR_VELOCITY, value);
}

float PhysicsManager::GetMinPenetrationForPenalty() const
{
    // Without a kit this returns 1.0 and not the field, in step with what Transfer writes in that
    // case.
    return GetPhysicsSDK() != nullptr ? GetPhysicsSDK()->getParameter(NX_SKIN_WIDTH) : 1.0F;
}

void PhysicsManager::SetMinPenetrationForPenalty(float value)
{
    if (NxPhysicsSDK* sdk = GetPhysicsSDK())
        sdk->setParameter(NX_SKIN_WIDTH, value);
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    // Without a kit the call changes nothing, whereas SetGravity stores its value either way.
    if (GetPhysicsSDK() == nullptr)
        return;
    m_SolverIterationCount = ClampSolverIterations(count);
}

PhysicMaterial* PhysicsManager::GetDefaultMaterial()
{
    return m_DefaultMaterial;
}

void PhysicsManager::SetDefaultMaterial(PhysicMaterial* material)
{
    m_DefaultMaterial = material;
    ApplyDefaultMaterial();
}

// Copies the default material's kit values into scene material 0, so shapes that use index 0
// follow a change without being made again. A null default material, or one without a kit
// material, gives friction 0.6 and no bounce.
void PhysicsManager::ApplyDefaultMaterial()
{
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return;
    m_CachedDefaultMaterial = m_DefaultMaterial;
    NxMaterial* defaultMaterial = scene->getMaterialFromIndex(0);
    if (defaultMaterial == nullptr)
        return;
    NxMaterial* source =
        m_CachedDefaultMaterial != nullptr ? m_CachedDefaultMaterial->GetKitMaterial() : nullptr;
    NxMaterialDesc desc;
    if (source != nullptr)
    {
        source->saveToDesc(desc);
    }
    else
    {
        desc.dynamicFriction = 0.6F;
        desc.staticFriction = 0.6F;
        desc.restitution = 0.0F;
        desc.dirOfAnisotropy = NxVec3(1.0F, 0.0F, 0.0F);
    }
    defaultMaterial->loadFromDesc(desc);
}

void PhysicsManager::ApplyLayerCollisionMatrix()
{
    NxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr ||
        m_LayerCollisionMatrix.Size() < uint32_t(kLayerCount))
        return;
    // Collision between layers is symmetric, so only pairs with j >= i are sent. Layers 2 and 5
    // are decided by bit 5 of word 2; bit 2 of word 5 is not read here, though
    // IgnoreLayerCollision keeps both in step.
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            scene->setGroupCollisionFlag(uint16_t(i), uint16_t(j),
                                         (m_LayerCollisionMatrix[i] & (1u << j)) != 0);
}

void PhysicsManager::IgnoreCollision(Collider* a, Collider* b, bool ignore)
{
    if (GetPhysicsSDK() == nullptr)
        return;
    // The pair flag is set on kit shapes, so a null collider and one without a shape are turned
    // down alike.
    NxShape* shapeA = a != nullptr ? a->GetKitShape() : nullptr;
    NxShape* shapeB = b != nullptr ? b->GetKitShape() : nullptr;
    if (shapeA == nullptr || shapeB == nullptr)
    {
        VELTO_LOG_ERROR(
            "Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision");
        return;
    }
    shapeA->getActor().getScene().setShapePairFlags(*shapeA, *shapeB, ignore ? 1u : 0u);
}

void PhysicsManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (GetPhysicsSDK() == nullptr)
        return;
    // Checked before the numbers serve as array index and shift count, where a value out of range
    // would be undefined behavior.
    if (!IsLayer(layer1) || !IsLayer(layer2))
    {
        const std::string message = FormatString("layer numbers must be between 0 and %d", kLayerCount - 1);
        VELTO_LOG_ERROR(message.c_str());
        return;
    }
    // The scene flag takes effect now; the matrix below lets the setting outlast RecreateScene and
    // be saved with the manager.
    if (NxScene* scene = GetPhysicsScene())
        scene->setGroupCollisionFlag(uint16_t(layer1), uint16_t(layer2), !ignore);
    if (ignore)
    {
        // Ignoring layers 2 and 5 clears bit 5 of word 2 and bit 2 of word 5. With equal layers
        // both lines clear the same bit.
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
}

bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (GetPhysicsSDK() == nullptr)
        return false;
    if (!IsLayer(layer1) || !IsLayer(layer2))
    {
        const std::string message = FormatString("layer numbers must be between 0 and %d", kLayerCount - 1);
        VELTO_LOG_ERROR(message.c_str());
        return false;
    }
    // The kit is asked, not the matrix.
    NxScene* scene = GetPhysicsScene();
    // The kit's flag means that the layers collide, so it is inverted. Without a scene the answer
    // is false, as it is without an SDK.
    return scene != nullptr && !scene->getGroupCollisionFlag(uint16_t(layer1), uint16_t(layer2));
}

// Replaces the main scene only when it is empty, because releasing it would destroy actors,
// shapes, joints or cloths that components still point to. The order matters: materials are saved
// and released while the old scene exists, unused cloth scenes go before CreateScene sets the pool
// size, and the manager's settings are applied last.
void PhysicsManager::RecreateScene()
{
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    NxScene* scene = GetPhysicsScene();
    if (sdk == nullptr || scene == nullptr)
        return;
    // A cloth still in the main scene (an interactive cloth that outlives the level) keeps it too.
    if (scene->getNbActors() != 0 || scene->getNbStaticShapes() != 0 || scene->getNbJoints() != 0 ||
        scene->getNbCloths() != 0)
        return;
    DynamicArray<PhysicMaterial*> materials(kMemTempAlloc);
    DynamicArray<NxMaterialDesc> descs(kMemTempAlloc);
    SaveAndReleaseMaterials(materials, descs);
    ReleaseClothScenes(true);
    DetachPhysicsReports(*scene);
    sdk->releaseScene(*scene);
    s_Physics.scene = CreateScene(*sdk);
    for (uint32_t i = 0; i < materials.Size(); ++i)
    {
        PhysicMaterial* material = materials[i];
        NxMaterial* kit = s_Physics.scene != nullptr ? s_Physics.scene->createMaterial(descs[i]) : nullptr;
        if (kit == nullptr)
        {
            const std::string message = std::string("Invalid physics material ") + material->GetName();
            VELTO_LOG_ERROR(message.c_str());
        }
        // A null kit is adopted as well: it sets the material index to 0 instead of leaving one
        // from the released scene.
        material->AdoptKitMaterial(kit);
        // Loads the clamped field values into the adopted kit material. If the kit refused the
        // saved description and a scene exists, this tries to create one from the fields.
        material->OnLoaded(kLoadModeDefault);
    }
    // Comes after the loop because ApplyDefaultMaterial copies from the default material's new kit
    // material.
    OnLoaded(kLoadModeDefault);
}

template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", 2048 | 0x200000);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 2048);
    // The kit holds these; writing serializes its live values (1.0 for the penetration without it).
    if (transfer.IsWriting() && GetPhysicsSDK() != nullptr)
    {
        m_BounceThreshold = GetBounceThreshold();
        m_SleepVelocity = GetSleepVelocity();
        m_SleepAngularVelocity = GetSleepAngularVelocity();
        m_MaxAngularVelocity = GetMaxAngularVelocity();
        m_MinPenetrationForPenalty = GetMinPenetrationForPenalty();
    }
    else if (transfer.IsWriting())
    {
        m_MinPenetrationForPenalty = 1.0F;
    }
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    transfer.Transfer(m_SleepVelocity, "m_SleepVelocity");
    transfer.Transfer(m_SleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(m_MaxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    // Applied while reading, so the getters that ask the kit return the loaded values even before
    // OnLoaded runs.
    if (transfer.IsReading())
        ApplyKitParameters();
    transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
    // The loaded count does not pass through SetSolverIterationCount, so it is clamped here too.
    if (transfer.IsReading())
        m_SolverIterationCount = ClampSolverIterations(m_SolverIterationCount);
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    // Transferred as it is stored; CheckConsistency fills up a matrix that has too few words.
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
}
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

void RegisterPhysicsClasses()
{
    // Each call ties a class ID to the description of a C++ type. The ID is a plain argument, so
    // ID and type have to be kept matching by hand when a class is added.
    AttachBuiltClass(kClassIDPhysicsManager, &DescribeBuiltClass<PhysicsManager>);
    AttachBuiltClass(kClassIDCollider, &DescribeBuiltClass<Collider>);
    AttachBuiltClass(kClassIDMeshCollider, &DescribeBuiltClass<MeshCollider>);
    AttachBuiltClass(kClassIDBoxCollider, &DescribeBuiltClass<BoxCollider>);
    AttachBuiltClass(kClassIDPhysicMaterial, &DescribeBuiltClass<PhysicMaterial>);
    AttachBuiltClass(kClassIDSphereCollider, &DescribeBuiltClass<SphereCollider>);
    AttachBuiltClass(kClassIDCapsuleCollider, &DescribeBuiltClass<CapsuleCollider>);
    AttachBuiltClass(kClassIDRigidbody, &DescribeBuiltClass<Rigidbody>);
    AttachBuiltClass(kClassIDCharacterController, &DescribeBuiltClass<CharacterController>);
    AttachBuiltClass(kClassIDRaycastCollider, &DescribeBuiltClass<RaycastCollider>);
    AttachBuiltClass(kClassIDConstantForce, &DescribeBuiltClass<ConstantForce>);
    AttachBuiltClass(kClassIDJoint, &DescribeBuiltClass<Joint>);
    AttachBuiltClass(kClassIDHingeJoint, &DescribeBuiltClass<HingeJoint>);
    AttachBuiltClass(kClassIDFixedJoint, &DescribeBuiltClass<FixedJoint>);
    AttachBuiltClass(kClassIDCharacterJoint, &DescribeBuiltClass<CharacterJoint>);
    AttachBuiltClass(kClassIDSpringJoint, &DescribeBuiltClass<SpringJoint>);
    AttachBuiltClass(kClassIDConfigurableJoint, &DescribeBuiltClass<ConfigurableJoint>);
    AttachBuiltClass(kClassIDWheelCollider, &DescribeBuiltClass<WheelCollider>);
    AttachBuiltClass(kClassIDCloth, &DescribeBuiltClass<Cloth>);
    AttachBuiltClass(kClassIDInteractiveCloth, &DescribeBuiltClass<InteractiveCloth>);
    AttachBuiltClass(kClassIDSkinnedCloth, &DescribeBuiltClass<SkinnedCloth>);
    AttachBuiltClass(kClassIDClothRenderer, &DescribeBuiltClass<ClothRenderer>);
    // Lets the code that calls the hook set a capsule's height without knowing CapsuleCollider;
    // the cast in the function leaves objects of other types alone.
    SetPrimitiveCapsuleHeightHook(&SetStandInOrRealCapsuleHeight);
}
