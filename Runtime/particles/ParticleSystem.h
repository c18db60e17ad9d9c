#pragma once
// ParticleSystem: the component of the module-based particle system. It owns two particle stores
// (the main one and the incoming one that sub-emitters fill between steps), the settings, the
// runtime state and the sixteen modules; it keeps the process-wide list of systems that need
// updating and drives them from two player-loop hooks: BeginUpdateAll prepares every listed system
// on the main thread and hands each to the job scheduler as one job, EndUpdateAll waits for the
// jobs, finishes each system on the main thread and sends "OnParticleCollision".
#include <cstdint>

#include "Runtime/objects/Component.h"
#include "Runtime/particles/ParticleSystemModules.h"
#include "Runtime/particles/ParticleSystemParticles.h"
#include "Runtime/physics/IPhysics.h"

// What the particle system needs from the player: its clock and its quality settings. The player
// installs it when it registers its classes; without one the system runs on the values below
// (frame time 0, so the loop hooks do nothing; fixed step 0.02; budget 4).
struct ParticleSystemHost
{
    float (*deltaTime)();      // the frame's delta time, scaled, as scripts read it
    float (*fixedDeltaTime)(); // "Fixed Timestep"
    double (*time)();          // the time manager's current time
    double (*timeSinceLevelLoad)();
    int (*particleRaycastBudget)(); // of the current quality level
    IPhysics* (*physics)();         // the registered 3D physics module, or null
    IRaycast* (*raycast)();         // its ray-cast service, or null; called from job workers
};
void SetParticleSystemHost(const ParticleSystemHost* host);
const ParticleSystemHost* GetParticleSystemHost();

// The ParticleSystemRenderer is built elsewhere; it tells the system what it needs to know through
// these. Without them the system has no renderer: no stretched mode, no bounds hand-over, no culling.
struct ParticleSystemRendererHooks
{
    // The render mode of the game object's ParticleSystemRenderer (1 stretched, 4 mesh), -1 without one.
    int (*renderMode)(ParticleSystem& system);
    // Whether that renderer is registered in the renderer scene.
    bool (*inRendererScene)(ParticleSystem& system);
    // Stores the system's bounds in the renderer (local space, centre and extents).
    void (*setLocalAABB)(ParticleSystem& system, const Vector3f& center, const Vector3f& extents);
};
void SetParticleSystemRendererHooks(const ParticleSystemRendererHooks* hooks);

// One sub-emitter child as its parent sees it during one frame.
struct SubEmitterRecord
{
    EmissionData emission;
    float startLifetime;
    float startDelay;
    float cycleLength; // largest float for a looping child
    ParticleSystem* child;
};

struct SubEmitterRequest
{
    float spacing;
    float carriedFraction;
    Vector3f position;
    Vector3f velocity;
    int32_t kind;
    int32_t recordIndex;
    int32_t count;
    int32_t timedCount;
    float dt;
    float cycleTime;
    float age;
};

class ParticleSystem : public Velto::Component
{
    DECLARE_OBJECT_CLASS(ParticleSystem, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kMaxPendingRequests = 1024
    };

    ParticleSystem(int memLabel, int creationMode);
    ~ParticleSystem() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    // After a read: every non-finite value and every curve out of time order is repaired, with
    // one error naming the system.
    void RepairLoadedValues();
    // The settings and every module, in their serialized order: one list for every transfer kind.
    template <class TransferFunction> void TransferSettingsAndModules(TransferFunction& transfer);
    void ResetFromContext() override;
    void Deactivate(int operation) override;

    // --- Playback (scripts wait for the update jobs before each of these)
    void Play(bool allowPrewarm = true);
    void Stop();
    void Pause();
    void Clear(bool finish = true);
    void Simulate(float time, bool restart);
    void Emit(int count);
    void EmitParticle(ScriptParticle record);
    int GetParticles(ScriptParticle* out, int capacity);
    void SetParticles(ScriptParticle* records, int count);
    int GetCollisionEvents(ScriptCollisionEvent* out, int capacity);
    int GetSafeCollisionEventSize() const { return m_Particles.collisionEvents.GetSafeCount(); }

    bool IsPlaying() const { return m_State.IsPlaying(); }
    bool IsStopped() const { return m_State.IsStopped(); }
    bool IsPaused() const { return m_State.IsPaused(); }
    bool IsAlive() const { return m_State.playing || !m_State.stopped || m_Particles.GetCount() > 0; }
    int GetParticleCount() const { return int(m_Particles.GetCount()); }
    float GetTime() const { return m_State.time; }
    void SetTime(float time) { m_State.time = time; }

    // Script property setters that a closed form cannot follow mark the system.
    void SetEnableEmission(bool enable);
    void SetEmissionRate(float rate);
    void SetStartSpeed(float speed);
    void SetStartLifetime(float lifetime);
    void SetGravityModifier(float modifier);

    ParticleSystemSettings& GetSettings() { return m_Settings; }
    ParticleSystemState& GetState() { return m_State; }
    const ParticleSystemState& GetState() const { return m_State; }
    ParticleSystemParticles& GetMainStore() { return m_Particles; }
    ParticleSystemParticles& GetIncomingStore() { return m_Incoming; }

    InitialModule& GetInitialModule() { return m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return *m_SizeModule; }
    RotationModule& GetRotationModule() { return *m_RotationModule; }
    UVModule& GetUVModule() { return *m_UVModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
    SubModule& GetSubModule() { return *m_SubModule; }

    // --- Frame driver (main thread)
    static void BeginUpdateAll();
    static void EndUpdateAll();
    static void WaitForUpdateJobs();
    // The listed systems (those with something to simulate).
    static int GetActiveCount();
    static ParticleSystem* GetActive(int index);
    bool IsListed() const { return m_ActiveIndex >= 0; }
    int GetFrameRaycastBudget() const { return m_FrameRaycastBudget; }

    // --- Fast-forward and culling
    void OnBecameVisible();
    void OnBecameInvisible();
    void Cull();
    bool CanBeProcedural();
    bool ComputeSupportsProcedural() const;
    float GetSubEmitterLookback(float time);

    // --- One frame of one system (ParticleSystemUpdate.cpp)
    static float GetStepLength(bool fixedStep, float dt);
    void PrepareForUpdate(float dt, bool fixedStep);
    void Update(ParticleSystemParticles& store, float dt, bool fixedStep, bool procedural, int raycastBudget);
    void FinishUpdate();
    void SimulateStep(float dt, bool fixedStep, bool procedural, int raycastBudget);
    void UpdateBounds(ParticleSystemParticles& store);
    void MergeIncoming();
    void EmitOverTime(ParticleSystemParticles& store, float time, float dt, int timedCount, int count,
                      float stepsLeft);
    void StartParticles(const float accumulator[2], const Vector3f& emitterVelocity, const Matrix4x4f& matrix,
                        ParticleSystemParticles& store, uint32_t first, float dt, float time, int timedCount,
                        float stepsLeft);
    void UpdateParticles(ParticleSystemParticles& store, uint32_t from, float dt);
    // Swap-remove with the death sub-emitters; count is the caller's running count.
    void KillParticle(ParticleSystemParticles& store, uint32_t index, uint32_t& count);
    void SubEmit(float accumulator[2], const SubEmitterRecord& record, ParticleSystemParticles& store,
                 int kind, int recordIndex, uint32_t particle, float cycleTime, float dt, float length);
    void EmitFromRequest(const SubEmitterRequest& request, bool toIncoming);
    int EstimateEmission(float dt, bool fixedStep);

    // Sizes, colours and sheet positions for drawing; colours and sizes are the start values here.
    struct RenderDataBuffers
    {
        ColorRGBAByte* colors;
        float* sizes;
        float* sheetPositions; // may be null without a UVModule
    };
    void PrepareRenderData(const ParticleSystemParticles& store, RenderDataBuffers& buffers, uint32_t from,
                           uint32_t to) const;

    // Test access to the seams.
    static double GetHostTime();
    static float GetHostFixedDeltaTime();

private:
    void List();
    void Unlist();
    void EnsureSimulating();
    void RunSteps(ParticleSystemParticles& store, uint32_t from, float step, bool procedural);
    void UpdateModulesPreSimulation(ParticleSystemParticles& store, uint32_t from, uint32_t to, float dt);
    void UpdateModulesPostSimulation(ParticleSystemParticles& store, uint32_t from, float dt);
    void Integrate(ParticleSystemParticles& store, uint32_t from, float dt);
    int GetRecordChildren(int kind, ParticleSystem** out) const;
    int BuildSubEmitterRecords();
    void FreeSubEmitterRecords();
    void FlushSubEmitterRequests();
    void AddEmissionBatch(float time, float dt, int timedCount, int count);
    void GenerateProcedural(ParticleSystemParticles& store);
    bool Seek(float& simulateTime, float time);
    void PrewarmOnPlay();
    void SetEmitterFromTransform();
    void PrepareForScriptParticles();
    static void DistributeRaycastBudget();
    float GetSubEmitterLookbackVisited(float time, ParticleSystem** visited, int visitedCount);
    static int UpdateJob(void* userData);
    static void DispatchCollisionMessages(ParticleSystem& system);

    ParticleSystemParticles m_Particles;
    ParticleSystemParticles m_Incoming;
    ParticleSystemSettings m_Settings;
    ParticleSystemState m_State;
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule* m_SizeModule;
    RotationModule* m_RotationModule;
    ColorModule* m_ColorModule;
    UVModule* m_UVModule;
    VelocityModule* m_VelocityModule;
    ForceModule* m_ForceModule;
    ExternalForcesModule* m_ExternalForcesModule;
    ClampVelocityModule* m_ClampVelocityModule;
    SizeBySpeedModule* m_SizeBySpeedModule;
    RotationBySpeedModule* m_RotationBySpeedModule;
    ColorBySpeedModule* m_ColorBySpeedModule;
    CollisionModule* m_CollisionModule;
    SubModule* m_SubModule;

    float m_FrameDeltaTime;
    int32_t m_CollisionQuality;
    int32_t m_RaycastInterval, m_RaycastCountdown;
    int32_t m_FrameRaycastBudget;
    int32_t m_ActiveIndex;
};

// Registers ParticleSystem with the object model; the player calls it with its clock.
void RegisterParticleSystemClasses(const ParticleSystemHost* host);
