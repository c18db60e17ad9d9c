#pragma once
// PhysicsManager: the global manager of 3D physics (manager slot 9). It owns the kit's SDK, the
// main scene, the scene of inactive bodies and the cloth scene pool; it keeps the project's
// physics settings and the 32 x 32 layer matrix and applies them to the kit; it answers the
// scene queries (PhysicsQueries.cpp). Every operation first tests that the kit started: without
// it nothing happens and getters return their fallbacks, so a device without physics runs on.
#include <cstdint>

#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/containers/ListLink.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/physics/IPhysics.h"

class Collider;
class PhysicMaterial;
class Mesh;
struct Ray;

// The engine's raycast hit; its layout is the script API's hit structure.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID;
    float distance;
    float barycentricU;
    float barycentricV;
    Collider* collider;
};

// A link of the manager's intrusive lists (the rigid bodies' depth lists).
using PhysicsListNode = ListLink<Object>;

// What the physics module needs from the player: the interface registry, the loop's slots and
// the fixed step. The player installs it when it registers its classes; without one the module
// registers nothing and reaches no loop (tests drive it directly).
struct PhysicsHost
{
    void (*setInterfaces)(IPhysics* physics, IRaycast* raycast);
    // fixed step, interpolation, zero-time step, cloth step, pre-step transform sync
    void (*installLoopHooks)(void (*fixedStep)(), void (*interpolate)(), void (*stoppedStep)(),
                             void (*clothStep)(), void (*syncTransforms)());
    float (*fixedDeltaTime)();
    // The time manager's clock: the frame time and the latest fixed step's time (seconds, double),
    // the time scale and the frame's delta time. Null entries read 0 (the scale reads 1).
    double (*frameTime)();
    double (*fixedTime)();
    float (*timeScale)();
    float (*deltaTime)();
};
const PhysicsHost& GetPhysicsHost();
void SetPhysicsHost(const PhysicsHost* host);

// The kit's user allocator: engine memory, label "Physics", alignment 16. Thread-safe.
class NovodexAllocator : public NxUserAllocator
{
public:
    void* mallocDEBUG(size_t size, const char* fileName, int line) override;
    void* malloc(size_t size) override;
    void* realloc(void* memory, size_t size) override;
    void free(void* memory) override;
};

// Kit messages as engine log entries; code 206 (the kit's debug warning) is dropped.
class ErrorStream : public NxUserOutputStream
{
public:
    void reportError(int code, const char* message, const char* file, int line) override;
    int reportAssertViolation(const char* message, const char* file, int line) override;
    void print(const char* message) override;
};

class PhysicsManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kLayerCount = 32,
        kMaxSolverIterations = 100,
        kDepthListCount = 64,
    };

    PhysicsManager(int memLabel, int creationMode);
    ~PhysicsManager() override;

    // Kit start-up and shut-down for the process.
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);

    // Kit parameters; the setters do nothing without the SDK.
    float GetBounceThreshold() const;
    void SetBounceThreshold(float value);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float value);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float value);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float value);
    // 1.0 without the SDK.
    float GetMinPenetrationForPenalty() const;
    void SetMinPenetrationForPenalty(float value);
    // The script API's penalty force has no effect.
    float GetPenetrationPenaltyForce() const { return 0.0F; }
    void SetPenetrationPenaltyForce(float) {}

    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }

    PhysicMaterial* GetDefaultMaterial();
    void SetDefaultMaterial(PhysicMaterial* material);

    void IgnoreCollision(Collider* a, Collider* b, bool ignore);
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    const DynamicArray<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    void ApplyDefaultMaterial();
    void ApplyLayerCollisionMatrix();
    // After a level's objects are gone: a fresh main scene, keeping materials and settings.
    void RecreateScene();

    // Puts a rigid body's node at the front of depth list min(depth, 63), with a warning past 62.
    void InsertRigidbodyByDepth(int depth, PhysicsListNode& node);
    const PhysicsListNode& GetDepthList(int depth) const { return m_DepthLists[depth]; }

    void SetTransformMessagesEnabled(bool enabled) { m_TransformMessagesEnabled = enabled; }
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }
    const DynamicArray<int>& GetColliderClassIDs() const { return m_ColliderClassIDs; }

    // Scene queries (PhysicsQueries.cpp). The mask is a layer mask; an infinite distance reaches
    // everything. The "All" forms return a process-wide list that the next call of the same query
    // overwrites.
    bool Raycast(const Ray& ray, float distance, int mask, RaycastHit* hit);
    bool RaycastTest(const Ray& ray, float distance, int mask);
    const DynamicArray<RaycastHit>& RaycastAll(const Ray& ray, float distance, int mask);
    bool CapsuleCast(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction,
                     float distance, int mask, RaycastHit* hit);
    const DynamicArray<RaycastHit>& CapsuleCastAll(const Vector3f& p1, const Vector3f& p2, float radius,
                                                   const Vector3f& direction, float distance, int mask);
    const DynamicArray<Collider*>& OverlapSphere(const Vector3f& center, float radius, int mask);
    bool CheckSphere(const Vector3f& center, float radius, int mask);
    bool CheckCapsule(const Vector3f& p1, const Vector3f& p2, float radius, int mask);

private:
    void ApplyKitParameters();

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    // The kit parameters as read, pushed on load (no storage when the SDK runs).
    float m_BounceThreshold;
    float m_SleepVelocity;
    float m_SleepAngularVelocity;
    float m_MaxAngularVelocity;
    float m_MinPenetrationForPenalty;
    int m_SolverIterationCount;
    bool m_RaycastsHitTriggers;
    DynamicArray<uint32_t> m_LayerCollisionMatrix;

    PhysicMaterial* m_CachedDefaultMaterial;
    bool m_TransformMessagesEnabled;
    DynamicArray<int> m_ColliderClassIDs;
    DynamicArray<Collider*> m_OverlapColliders;
    PhysicsListNode m_DepthLists[kDepthListCount];
};

// Null until the kit started (or when it could not).
NxPhysicsSDK* GetPhysicsSDK();
NxScene* GetPhysicsScene();
NxScene* GetInactivePhysicsScene();
PhysicsManager* GetPhysicsManager();

// The cloth scene pool: 1 slot below 2 cores, else min(4 x cores, 32); slots are null until a
// cloth needs them. A new cloth joins a scene without cloths, else the least loaded (its cloths'
// vertex counts), the earlier slot on ties.
int ComputeClothPoolSize(unsigned cores);
DynamicArray<NxScene*>* GetClothScenePool();
NxScene* PickClothScene();
uint32_t ClothSceneLoad(NxScene& scene);

// Attaches every 3D physics class to its row of the class table (start-up, before the class
// callbacks are registered), in the module's order, and the primitive capsule hook.
void RegisterPhysicsClasses();

// Angles and infinities as the kit takes them.
const float kPhysicsInfinity = 3.40282347e38F;
