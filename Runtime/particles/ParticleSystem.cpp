/*
 * Drives particle systems from loading and playback through the update of each frame. Playing,
 * emitting or loading can put a system on one global list; BeginUpdateAll prepares the listed
 * systems, shares out the collision raycasts and starts one job per system. WaitForUpdateJobs
 * joins those jobs and finishes the systems on the calling thread, and EndUpdateAll then sends
 * collision messages and retires systems that have run dry. Time, physics and raycasts come from a
 * replaceable host table, and renderer access goes through a table of hooks. Code that changes
 * data a job may read has to call WaitForUpdateJobs first.
 */
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/LegacyParticles.h"
#include "Runtime/particles/ParticleSystemRenderer.h"
#include "Runtime/particles/ParticleSystemInternal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "Runtime/camera/FrameRendering.h"
#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/FiniteValueTransfer.h"

namespace
{
// A delta of zero is below the 0.0001 limit in BeginUpdateAll, so under the default host no frame
// update runs.
float DefaultDeltaTime()
{
    return 0.0f;
}
float DefaultFixedDeltaTime()
{
    return 0.02f;
}
double DefaultTime()
{
    return 0.0;
}
int DefaultRaycastBudget()
{
    return 4;
}
IPhysics* NoPhysics()
{
    return nullptr;
}
IRaycast* NoRaycast()
{
    return nullptr;
}
// Filled by position, so the entries must follow the member order of ParticleSystemHost.
// DefaultTime serves both clocks.
const ParticleSystemHost s_DefaultHost = {&DefaultDeltaTime, &DefaultFixedDeltaTime, &DefaultTime,
                                          &DefaultTime,      &DefaultRaycastBudget,  &NoPhysics,
                                          &NoRaycast};
// Never null. The time functions and the raycast budget are called without a test, so a host must
// supply them; only physics and raycast may be null.
const ParticleSystemHost* s_Host = &s_DefaultHost;

// Stays null until hooks are set, and single entries may be null too, which is why the helpers
// below test both.
const ParticleSystemRendererHooks* s_RendererHooks = nullptr;

// The listed systems, and the two job groups of the frame in flight.
struct ActiveParticleSystems
{
    // Holds plain pointers in no lasting order: Unlist moves the last entry into the gap. A system
    // must leave the list before it is freed.
    std::vector<ParticleSystem*> systems;
    int collisionGroup = -1;
    int otherGroup = -1;
    // True from BeginUpdateAll until WaitForUpdateJobs, even if every update ran inline, because
    // FinishUpdate is still owed to the listed systems.
    bool jobsPending = false;
    float frameDeltaTime = 0.0f;
};
ActiveParticleSystems& GetActiveList()
{
    static ActiveParticleSystems* s_List = []
    {
        // Never deleted, so a system destroyed during program exit can still unlist itself.
        ActiveParticleSystems* list = new ActiveParticleSystems;
        list->systems.reserve(32);
        return list;
    }();
    return *s_List;
}

int RenderMode(ParticleSystem& system)
{
    // Without a hook the answer is -1, which SetRendererBounds treats as having no renderer to
    // inform.
    return s_RendererHooks != nullptr && s_RendererHooks->renderMode != nullptr
               ? s_RendererHooks->renderMode(system)
               : -1;
}

bool IsActiveInHierarchy(const ParticleSystem& system)
{
    Velto::GameObject* gameObject = system.GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

const float kLargestFloat = std::numeric_limits<float>::max();
} // namespace

void SetParticleSystemHost(const ParticleSystemHost* host)
{
    // Keeps the pointer and doesn't copy the table, so the host must outlive its use here. Null
    // brings the defaults back, which keeps s_Host usable.
    s_Host = host != nullptr ? host : &s_DefaultHost;
}

const ParticleSystemHost* GetParticleSystemHost()
{
    return s_Host;
}

void SetParticleSystemRendererHooks(const ParticleSystemRendererHooks* hooks)
{
    s_RendererHooks = hooks;
}

namespace particle_detail
{
int RenderMode(ParticleSystem& system)
{
    // The leading colons matter: an unqualified call would find this same function and recurse
    // without end.
    return ::RenderMode(system);
}
bool InRendererScene(ParticleSystem& system)
{
    return s_RendererHooks != nullptr && s_RendererHooks->inRendererScene != nullptr &&
           s_RendererHooks->inRendererScene(system);
}
bool HasRendererBoundsHook()
{
    return s_RendererHooks != nullptr && s_RendererHooks->setLocalAABB != nullptr;
}
void SetRendererBounds(ParticleSystem& system, const Vector3f& center, const Vector3f& extents)
{
    if (HasRendererBoundsHook() && ::RenderMode(system) >= 0)
        s_RendererHooks->setLocalAABB(system, center, extents);
}
double TimeSinceLevelLoad()
{
    return s_Host->timeSinceLevelLoad();
}
IPhysics* Physics()
{
    return s_Host->physics != nullptr ? s_Host->physics() : nullptr;
}
IRaycast* Raycast()
{
    return s_Host->raycast != nullptr ? s_Host->raycast() : nullptr;
}
} // namespace particle_detail

double ParticleSystem::GetHostTime()
{
    return s_Host->time();
}

float ParticleSystem::GetHostFixedDeltaTime()
{
    return s_Host->fixedDeltaTime();
}

void ParticleSystemState::UpdateTime(const ParticleSystemSettings& settings, float step)
{
    time += step;
    // Pending requests age by the same step as the system clock, so the two stay in line.
    for (int i = 0; i < pendingCount; ++i)
        pendingRequests[i].age += step;
    if (settings.looping)
    {
        // With a length of 5, a time of 4.9 and a step of 0.2 the clock reaches 5.1, wraps to 0.1
        // and counts one loop. A time exactly equal to the length does not wrap yet. Without
        // looping the clock stops at the length.
        if (time > settings.lengthInSec)
        {
            time -= settings.lengthInSec;
            ++numLoops;
        }
    }
    else
        time = std::min(time, settings.lengthInSec);
}

// --- Construction and serialization --------------------------------------------------------

ParticleSystem::ParticleSystem(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_SizeModule(new SizeModule), m_RotationModule(new RotationModule),
      m_ColorModule(new ColorModule), m_UVModule(new UVModule), m_VelocityModule(new VelocityModule),
      m_ForceModule(new ForceModule), m_ExternalForcesModule(new ExternalForcesModule),
      m_ClampVelocityModule(new ClampVelocityModule), m_SizeBySpeedModule(new SizeBySpeedModule),
      m_RotationBySpeedModule(new RotationBySpeedModule), m_ColorBySpeedModule(new ColorBySpeedModule),
      m_CollisionModule(new CollisionModule), m_SubModule(new SubModule), m_FrameDeltaTime(1.0f),
      m_CollisionQuality(0), m_RaycastInterval(0), m_RaycastCountdown(0), m_FrameRaycastBudget(0),
      m_ActiveIndex(-1)
{
}

ParticleSystem::~ParticleSystem()
{
    // A job of this frame may still be updating this system.
    if (m_ActiveIndex >= 0)
        WaitForUpdateJobs();
    // The list holds a plain pointer to this system; if it stayed there, the next frame would walk
    // freed memory.
    Unlist();
    FreeSubEmitterRecords();
    CollisionModule::ReleaseFramePlanes(m_State);
    ExternalForcesModule::ReleaseWindZones(m_State);
    delete m_SizeModule;
    delete m_RotationModule;
    delete m_ColorModule;
    delete m_UVModule;
    delete m_VelocityModule;
    delete m_ForceModule;
    delete m_ExternalForcesModule;
    delete m_ClampVelocityModule;
    delete m_SizeBySpeedModule;
    delete m_RotationBySpeedModule;
    delete m_ColorBySpeedModule;
    delete m_CollisionModule;
    delete m_SubModule;
}

// Shared by the serializer and by RepairLoadedValues, so a module added here is covered by both.
// Super::Transfer stays outside, which leaves the base class data out of the repair pass.
template <class TransferFunction> void ParticleSystem::TransferSettingsAndModules(TransferFunction& transfer)
{
    m_Settings.Transfer(transfer);
    transfer.Transfer(m_InitialModule, "InitialModule");
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    transfer.Transfer(*m_SizeModule, "SizeModule");
    transfer.Transfer(*m_RotationModule, "RotationModule");
    transfer.Transfer(*m_ColorModule, "ColorModule");
    transfer.Transfer(*m_UVModule, "UVModule");
    transfer.Transfer(*m_VelocityModule, "VelocityModule");
    transfer.Transfer(*m_ForceModule, "ForceModule");
    transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    transfer.Transfer(*m_CollisionModule, "CollisionModule");
    transfer.Transfer(*m_SubModule, "SubModule");
}

template <class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferSettingsAndModules(transfer);
    // Only the binary reader gets the repair pass, and it must run before CheckConsistency, which
    // would otherwise work on NaNs or unordered curves.
    if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value)
        RepairLoadedValues();
    CheckConsistency();
    if (transfer.IsReading())
    {
        // Derived from the loaded settings and modules, so it is computed again after a read; a
        // write leaves the state alone.
        m_State.supportsProcedural = ComputeSupportsProcedural();
        m_State.proceduralInvalidated = true;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

void ParticleSystem::RepairLoadedValues()
{
    // Damaged files hold NaNs, infinities and curves out of time order: each becomes usable here,
    // before any module derives state from it.
    FiniteValueTransfer repair;
    // Runs the same field walk a second time with a transfer that corrects values in place and
    // counts what it changed. A count of zero ends the method without a message.
    TransferSettingsAndModules(repair);
    if (repair.GetRepairCount() == 0)
        return;
    const std::string message =
        FormatString("Particle system '%s' was loaded with invalid values (%s; %d repair%s in all). They are "
                     "replaced with usable ones.",
                     GetName(), repair.GetFirstRepair().c_str(), repair.GetRepairCount(),
                     repair.GetRepairCount() == 1 ? "" : "s");
    LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
}

void ParticleSystem::CheckConsistency()
{
    m_Settings.CheckConsistency();
    m_InitialModule.CheckConsistency();
    m_ShapeModule.CheckConsistency();
    m_EmissionModule.CheckConsistency();
    m_UVModule->CheckConsistency();
    m_ClampVelocityModule->CheckConsistency();
    m_SizeBySpeedModule->CheckConsistency();
    m_RotationBySpeedModule->CheckConsistency();
    m_ColorBySpeedModule->CheckConsistency();
    m_CollisionModule->CheckConsistency();
}

namespace
{
void HandleMeshDelete(Object* receiver, int, MessageData*)
{
    if (ParticleSystem* system = DynamicObjectCast<ParticleSystem>(receiver))
    {
        // A job may still be sampling this mesh through the shape module, so the jobs must end
        // before the reference is dropped.
        ParticleSystem::WaitForUpdateJobs();
        system->GetShapeModule().ClearMesh();
    }
}

void HandleMeshModified(Object* receiver, int, MessageData*)
{
    if (ParticleSystem* system = DynamicObjectCast<ParticleSystem>(receiver))
    {
        // A job may be reading the cache: every change waits for the jobs first.
        ParticleSystem::WaitForUpdateJobs();
        system->GetShapeModule().BuildMeshCache();
    }
}
} // namespace

void ParticleSystem::InitializeClass()
{
    // Registered per class, not per object: the callback gets the receiving component and casts it
    // back to a ParticleSystem.
    Velto::GameObject::RegisterMessageCallback(kClassIDParticleSystem, kOnDidModifyMeshDelete,
                                               &HandleMeshDelete, 0);
    Velto::GameObject::RegisterMessageCallback(kClassIDParticleSystem, kOnDidModifyMesh, &HandleMeshModified,
                                               0);
}

void RegisterParticleSystemClasses(const ParticleSystemHost* host)
{
    SetParticleSystemHost(host);
    // Static storage, so the address passed on stays valid after this function returns.
    static const ParticleFrameHooks s_FrameHooks = {
        &ParticleSystem::BeginUpdateAll, &ParticleSystem::EndUpdateAll, &ParticleEmitter::UpdateAllEmitters};
    SetParticleFrameHooks(&s_FrameHooks);
    AttachBuiltClass(kClassIDParticleSystem, &DescribeBuiltClass<ParticleSystem>);
    RegisterParticleSystemRendererClass();
    RegisterLegacyParticleClasses();
}

void ParticleSystem::SetEmitterFromTransform()
{
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    // Without a transform the emitter keeps the matrices and scale it had.
    if (transform == nullptr)
        return;
    // The matrix leaves scale out and the scale is kept apart in emitterScale, so code that needs
    // the scaled shape must apply both.
    m_State.emitterMatrix = transform->GetLocalToWorldMatrixNoScale();
    InvertMatrix3x4(m_State.emitterMatrix, m_State.inverseEmitterMatrix);
    m_State.emitterScale = transform->GetLossyScale();
}

void ParticleSystem::OnLoaded(int loadMode)
{
    // The mesh cache and the seeds change below: no job of this frame may be reading them.
    WaitForUpdateJobs();
    Super::OnLoaded(loadMode);
    m_InitialModule.ResetSeed(m_Settings);
    m_ShapeModule.OnLoaded(*this, m_Settings);
    // Seeds and shape are set up for every load, but the emitter placement, autoplay and listing
    // below are for active objects only.
    if (loadMode == 0 || !IsActiveInHierarchy(*this))
        return;
    SetEmitterFromTransform();
    m_State.maxSize = 0.0f;
    m_State.proceduralInvalidated = false;
    if (IsApplicationPlaying() && m_Settings.playOnAwake && loadMode != 16)
        Play(true);
    // Covers systems that aren't started by Play here but already hold particles or are marked as
    // playing; without a place on the list they would not be updated.
    if (m_Particles.GetCount() > 0 || m_State.playing)
        List();
}

void ParticleSystem::ResetFromContext()
{
    Super::ResetFromContext();
    Velto::GameObject* gameObject = GetGameObject();
    // A renderer that is already there is kept; a second one is never added.
    if (gameObject == nullptr || gameObject->FindComponentOfClass(kClassIDParticleSystemRenderer) != nullptr)
        return;
    core::string error;
    AddComponent(*gameObject, kClassIDParticleSystemRenderer, nullptr, &error);
    if (!error.empty())
        LogMessage(error.c_str(), 0, "", __LINE__, 4, 0);
}

void ParticleSystem::Deactivate(int operation)
{
    Super::Deactivate(operation);
    WaitForUpdateJobs();
    // Both flags are set before Clear, because Clear marks the system as not playing and unlists
    // it only when stopEmitting is true. The wait comes earlier still, since a running job may be
    // writing the particle arrays that Clear empties.
    m_State.stopped = true;
    m_State.stopEmitting = true;
    Clear(false);
    Unlist();
}

// --- Active list ---------------------------------------------------------------------------

void ParticleSystem::List()
{
    // Listing twice does nothing, so callers needn't check. The stored index doubles as the listed
    // flag, with -1 for not listed.
    if (m_ActiveIndex >= 0)
        return;
    ActiveParticleSystems& list = GetActiveList();
    m_ActiveIndex = int32_t(list.systems.size());
    list.systems.push_back(this);
}

void ParticleSystem::Unlist()
{
    if (m_ActiveIndex < 0)
        return;
    ActiveParticleSystems& list = GetActiveList();
    const size_t index = size_t(m_ActiveIndex);
    if (index < list.systems.size() && list.systems[index] == this)
    {
        // Fills the gap with the last entry, so removal takes constant time: taking A out of A, B,
        // C leaves C, B, and C now has index 0. If this system is itself the last entry, it is
        // assigned to itself and popped. Loops that unlist must therefore look at the same index
        // again.
        list.systems[index] = list.systems.back();
        list.systems[index]->m_ActiveIndex = int32_t(index);
        list.systems.pop_back();
    }
    // Has to come last: when this system is the last entry, the block above writes its index once
    // more.
    m_ActiveIndex = -1;
}

int ParticleSystem::GetActiveCount()
{
    return int(GetActiveList().systems.size());
}

ParticleSystem* ParticleSystem::GetActive(int index)
{
    ActiveParticleSystems& list = GetActiveList();
    return index >= 0 && size_t(index) < list.systems.size() ? list.systems[size_t(index)] : nullptr;
}

// --- Playback ------------------------------------------------------------------------------

void ParticleSystem::Play(bool allowPrewarm)
{
    if (!IsActiveInHierarchy(*this))
        return;
    if (m_State.isSubEmitter)
    {
        // A sub-emitter only joins the list here. It skips the clock reset, prewarm and start
        // delay, and a second call while it is playing changes nothing.
        if (m_State.playing)
            return;
        m_State.playing = true;
        m_State.stopped = true;
        List();
        return;
    }
    m_State.stopEmitting = false;
    m_State.playing = true;
    // Pause clears stopped and Stop sets it, so Play after Pause carries on from the current time,
    // while Play after Stop starts over with clock, loop count and emission remainders at zero.
    if (m_State.stopped)
    {
        if (m_Settings.prewarm)
        {
            // With prewarm set but not allowed by the caller, the system starts without prewarming
            // and without touching the start delay.
            if (allowPrewarm)
                PrewarmOnPlay();
        }
        else
            m_State.delayRemaining = m_Settings.startDelay;
        m_State.playing = true;
        m_State.time = 0.0f;
        m_State.numLoops = 0;
        m_State.proceduralInvalidated = false;
        m_State.accumulatedTime = 0.0f;
        m_State.emissionAccumulator[0] = m_State.emissionAccumulator[1] = 0.0f;
        m_State.emissionBatches.Clear();
    }
    // A culled system that can be computed procedurally goes to Cull and is not listed here, so
    // this call gives it no frame updates.
    if (m_State.culled && CanBeProcedural())
    {
        Cull();
        return;
    }
    List();
}

void ParticleSystem::Stop()
{
    // Only sets flags: living particles go on until they die, and EndUpdateAll retires the system
    // when none are left.
    m_State.stopped = true;
    m_State.stopEmitting = true;
}

void ParticleSystem::Pause()
{
    // Leaves the list but keeps particles and clock, and clearing stopped lets the next Play
    // resume.
    m_State.playing = false;
    m_State.stopped = false;
    Unlist();
}

void ParticleSystem::Clear(bool finish)
{
    m_Particles.Resize(0);
    m_Incoming.Resize(0);
    m_State.emissionBatches.Clear();
    // With emission stopped and no particles left there is nothing to update, so the system
    // retires now. One that still emits stays listed and can fill up again.
    if (m_State.stopEmitting)
    {
        m_State.playing = false;
        Unlist();
    }
    if (finish)
    {
        // Brings the bounds in line with the now empty set at once. Deactivate passes false and
        // skips this.
        UpdateBounds(m_Particles);
        FinishUpdate();
    }
}

void ParticleSystem::EnsureSimulating()
{
    // On an inactive object nothing is listed or marked as playing, though the callers may still
    // add their particles.
    if (!IsActiveInHierarchy(*this))
        return;
    m_State.playing = true;
    // Together with playing, this keeps the system on the list until its particles are gone;
    // EndUpdateAll then unlists it.
    m_State.stopEmitting = true;
    List();
}

void ParticleSystem::Emit(int count)
{
    if (count <= 0)
        return;
    EnsureSimulating();
    // SetEmitterFromTransform overwrites the emitter placement in m_State. The new particles need
    // the current transform, but the old values are put back afterwards so that this call doesn't
    // disturb what the regular update works from.
    const Matrix4x4f savedMatrix = m_State.emitterMatrix, savedInverse = m_State.inverseEmitterMatrix;
    const Vector3f savedScale = m_State.emitterScale;
    SetEmitterFromTransform();
    EmitOverTime(m_Particles, m_State.time, 0.0f, 0, count, 0.0f);
    m_State.emitterMatrix = savedMatrix;
    m_State.inverseEmitterMatrix = savedInverse;
    m_State.emitterScale = savedScale;
}

void ParticleSystem::EmitParticle(ScriptParticle record)
{
    m_State.proceduralInvalidated = true;
    // Remaining life may not exceed the full life: a lifetime of 8 with a startLifetime of 5 is
    // stored as 5.
    record.lifetime = std::min(record.lifetime, record.startLifetime);
    m_State.maxSize = std::max(m_State.maxSize, record.size);
    // Written as a negated comparison so that a NaN lifetime is turned away along with zero and
    // negative ones.
    if (!(record.lifetime > 0.0f))
        return;
    EnsureSimulating();
    m_Particles.AddParticle(record);
    // Reached only if EnsureSimulating found the object inactive: no update will refresh the
    // bounds then, so it is done here.
    if (!m_State.playing)
        UpdateBounds(m_Particles);
}

void ParticleSystem::PrepareForScriptParticles()
{
    // Script records are exchanged in full, so the optional rotation axis storage and two emit
    // accumulators must exist before ExportParticles or ImportParticles runs. Because of this even
    // GetParticles can change the particle storage.
    if (!m_Particles.UsesAxisOfRotation())
        m_Particles.EnsureAxisOfRotation();
    m_Particles.SetEmitAccumulatorCount(2);
}

int ParticleSystem::GetParticles(ScriptParticle* out, int capacity)
{
    // A negative capacity counts as zero, and the result never exceeds the particles present:
    // capacity 100 with 30 alive returns 30.
    const int count = std::min(std::max(capacity, 0), GetParticleCount());
    PrepareForScriptParticles();
    m_Particles.ExportParticles(out, uint32_t(count));
    return count;
}

void ParticleSystem::SetParticles(ScriptParticle* records, int count)
{
    count = std::max(count, 0);
    m_State.proceduralInvalidated = true;
    for (int i = 0; i < count; ++i)
    {
        // Clamps in the caller's own array, so the records may come back changed.
        records[i].lifetime = std::min(records[i].lifetime, records[i].startLifetime);
        m_State.maxSize = std::max(m_State.maxSize, records[i].size);
    }
    PrepareForScriptParticles();
    // If the storage can't be resized the import is skipped, since the arrays would be too small
    // for the records.
    if (!m_Particles.Resize(uint32_t(count)))
        return;
    m_Particles.ImportParticles(records, uint32_t(count));
    // No update runs here, so no death sub-emitter fires.
    uint32_t n = m_Particles.GetCount();
    for (uint32_t i = 0; i < n;)
    {
        // A dead particle is overwritten by the last live slot and n shrinks. The index stays put,
        // because the particle moved in hasn't been tested yet. The order of particles can change,
        // and a lifetime of exactly 0 is kept.
        if (m_Particles.lifetime[i] < 0.0f)
        {
            m_Particles.CopyParticle(i, n - 1);
            --n;
        }
        else
            ++i;
    }
    m_Particles.Resize(n);
    if (!m_State.playing)
        UpdateBounds(m_Particles);
}

int ParticleSystem::GetCollisionEvents(ScriptCollisionEvent* out, int capacity)
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || capacity <= 0)
        return 0;
    // Events are looked up by the game object's instance id, and at most capacity of them are
    // written.
    return m_Particles.collisionEvents.CopyForGameObject(gameObject->GetInstanceID(), out, capacity);
}

void ParticleSystem::SetEnableEmission(bool enable)
{
    m_EmissionModule.SetEnabled(enable);
    // Procedural evaluation relies on unchanged settings, so this setter and the ones below flag
    // each change. A new setter for a value that affects emission or motion must do the same.
    m_State.proceduralInvalidated = true;
}

void ParticleSystem::SetEmissionRate(float rate)
{
    m_EmissionModule.data.rate.SetScalar(rate);
    m_State.proceduralInvalidated = true;
}

void ParticleSystem::SetStartSpeed(float speed)
{
    m_InitialModule.startSpeed.SetScalar(speed);
    m_State.proceduralInvalidated = true;
}

void ParticleSystem::SetStartLifetime(float lifetime)
{
    m_InitialModule.startLifetime.SetScalar(lifetime);
    m_State.proceduralInvalidated = true;
}

void ParticleSystem::SetGravityModifier(float modifier)
{
    m_InitialModule.gravityModifier = modifier;
    m_State.proceduralInvalidated = true;
}

// --- Frame driver --------------------------------------------------------------------------

int ParticleSystem::UpdateJob(void* userData)
{
    // Runs on a worker or inline on the caller. The frame delta and raycast budget are read from
    // the system, so both must be stored before the job is submitted.
    ParticleSystem& system = *static_cast<ParticleSystem*>(userData);
    system.Update(system.m_Particles, system.m_FrameDeltaTime, false, false, system.m_FrameRaycastBudget);
    return 0;
}

void ParticleSystem::DistributeRaycastBudget()
{
    std::vector<ParticleSystem*>& systems = GetActiveList().systems;
    std::vector<ParticleSystem*> shared;
    for (ParticleSystem* system : systems)
    {
        const int q = system->m_CollisionModule->quality;
        if (q != system->m_CollisionQuality)
        {
            // Quality 2 casts rays on every fifth frame: the countdown runs 4, 3, 2, 1, 0, casts
            // at 0 and starts again at 4. Other qualities have interval 0 and may cast each frame.
            // This runs only when the quality changes, or the countdown would never reach 0.
            system->m_RaycastInterval = system->m_RaycastCountdown = (q == 2 ? 4 : 0);
            system->m_CollisionQuality = q;
        }
        system->m_FrameRaycastBudget = 0;
        const bool needsRaycasts = IsActiveInHierarchy(*system) && system->m_CollisionModule->GetEnabled() &&
                                   system->m_CollisionModule->type == CollisionModule::kWorld &&
                                   system->m_RaycastCountdown == 0;
        if (needsRaycasts)
        {
            // Quality 1 and above compete for the host's budget; lower values get one ray per
            // particle outside it.
            if (q >= 1)
                shared.push_back(system);
            else
                system->m_FrameRaycastBudget = int32_t(system->GetParticleCount());
        }
    }
    if (!shared.empty())
    {
        int total = s_Host->particleRaycastBudget();
        // First pass: an equal share, cut to the particle count. With a budget of 1000 and systems
        // of 100, 500 and 900 particles the share is 333, so they get 100, 333 and 333, and 234
        // remain.
        const int share = std::max(0, total / int(shared.size()));
        for (ParticleSystem* system : shared)
        {
            system->m_FrameRaycastBudget = std::min(share, system->GetParticleCount());
            total = std::max(0, total - system->m_FrameRaycastBudget);
        }
        for (ParticleSystem* system : shared)
        {
            // Second pass: the remainder goes out in list order to systems still short of rays. In
            // the example the second takes 167 and reaches 500, and the third gets the last 67 and
            // ends at 400. If there are more systems than rays the share is 0, and the earliest
            // ones take everything.
            const int extra =
                std::max(0, std::min(system->GetParticleCount() - system->m_FrameRaycastBudget, total));
            system->m_FrameRaycastBudget += extra;
            total -= extra;
        }
    }
    // Must follow the budget decision, which tests the countdown for 0. It ticks for every listed
    // system, including those that cast nothing this frame.
    for (ParticleSystem* system : systems)
        system->m_RaycastCountdown =
            system->m_RaycastCountdown == 0 ? system->m_RaycastInterval : system->m_RaycastCountdown - 1;
}

void ParticleSystem::BeginUpdateAll()
{
    ActiveParticleSystems& list = GetActiveList();
    const float dt = s_Host->deltaTime();
    // A paused or nearly zero step starts no jobs, and it also keeps later divisions by the step
    // away from zero.
    if (dt < 0.0001f)
        return;
    // A job from last frame would otherwise still be writing.
    WaitForUpdateJobs();
    // The index moves on only if the system stays, since Unlist puts another system into the same
    // slot. PrepareForUpdate runs here on the calling thread, before any job of this frame exists.
    for (size_t i = 0; i < list.systems.size();)
    {
        ParticleSystem* system = list.systems[i];
        if (IsActiveInHierarchy(*system))
        {
            system->m_State.deferSubEmission = true;
            system->PrepareForUpdate(dt, false);
            ++i;
        }
        else
            system->Unlist();
    }
    // Set without regard to how the jobs will run, so that WaitForUpdateJobs finishes the systems
    // even when there is no scheduler.
    list.jobsPending = true;
    list.frameDeltaTime = dt;
    DistributeRaycastBudget();
    int raycasting = 0;
    // The count must agree with the group choice below, since it sets the size of both groups: of
    // 10 systems with 3 casting rays, 3 jobs go to one group and 7 to the other.
    for (ParticleSystem* system : list.systems)
        raycasting += system->m_FrameRaycastBudget > 0 ? 1 : 0;
    JobScheduler* scheduler = GetJobScheduler();
    list.collisionGroup = scheduler != nullptr ? scheduler->CreateJobGroup(raycasting) : -1;
    list.otherGroup =
        scheduler != nullptr ? scheduler->CreateJobGroup(int(list.systems.size()) - raycasting) : -1;
    for (ParticleSystem* system : list.systems)
    {
        system->m_FrameDeltaTime = dt;
        const int group = system->m_FrameRaycastBudget >= 1 ? list.collisionGroup : list.otherGroup;
        // Without a scheduler or a group, or if submission fails, the update runs right here, so a
        // system doesn't miss its step.
        if (scheduler == nullptr || group < 0 || !scheduler->SubmitJob(group, &UpdateJob, system, nullptr))
            UpdateJob(system);
    }
    // Only the raycasting jobs are joined before returning. The others may run on until
    // WaitForUpdateJobs, so particle data must not be touched in between without that call.
    if (scheduler != nullptr && list.collisionGroup >= 0)
        scheduler->WaitForGroup(list.collisionGroup);
    list.collisionGroup = -1;
}

void ParticleSystem::WaitForUpdateJobs()
{
    ActiveParticleSystems& list = GetActiveList();
    if (!list.jobsPending)
        return;
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr && list.otherGroup >= 0)
        scheduler->WaitForGroup(list.otherGroup);
    // Group and flag are cleared before the systems are finished, so a nested call to this method
    // from FinishUpdate returns at once and doesn't start the loop again.
    list.otherGroup = -1;
    list.jobsPending = false;
    if (list.frameDeltaTime < 0.0001f)
        return;
    // Finishing hands sub-emitter output to children, which may list them: index and re-read.
    for (size_t i = 0; i < list.systems.size(); ++i)
        list.systems[i]->FinishUpdate();
}

void ParticleSystem::DispatchCollisionMessages(ParticleSystem& system)
{
    int last = -1;
    // Handlers run script code: indices and a re-read size survive what they do to the buffer.
    for (size_t i = 0; i < system.m_Particles.collisionEvents.GetCompleted().Size(); ++i)
    {
        const int receiverID = system.m_Particles.collisionEvents.GetCompleted()[i].receiverInstanceID;
        // Only neighbouring events with the same receiver are merged: receivers 7, 7, 9, 7 give
        // three rounds of messages, for 7, 9 and 7.
        if (receiverID == last)
            continue;
        // Events hold ids, not pointers, so a receiver destroyed since the collision resolves to
        // null and is skipped.
        Velto::Component* receiver = DynamicObjectCast<Velto::Component>(Object::IDToPointer(receiverID));
        Velto::GameObject* receiverObject = receiver != nullptr ? receiver->GetGameObject() : nullptr;
        if (receiverObject == nullptr)
            continue;
        last = receiverID;
        // Taken before the first message, because receiverObject can't be trusted once script code
        // has run; the id is looked up again afterwards.
        const int receiverObjectID = receiverObject->GetInstanceID();
        Velto::GameObject* own = system.GetGameObject();
        if (own == nullptr)
            return;
        // Both sides are told, each with the other's game object: first the system's own object,
        // then the one that was hit.
        MessageData toOwn = MessageData::FromPointer(receiverObject, kClassIDGameObject);
        own->DispatchMessage(kOnParticleCollision, toOwn);
        // The first handler may have destroyed the receiver (delayed destruction only).
        receiverObject = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(receiverObjectID));
        own = system.GetGameObject();
        if (receiverObject == nullptr || own == nullptr)
            continue;
        MessageData toReceiver = MessageData::FromPointer(own, kClassIDGameObject);
        receiverObject->DispatchMessage(kOnParticleCollision, toReceiver);
    }
}

void ParticleSystem::EndUpdateAll()
{
    WaitForUpdateJobs();
    ActiveParticleSystems& list = GetActiveList();
    // Script handlers run inside the dispatch: an immediate destroy there would free what the
    // loops below walk.
    const int wasForbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(1);
    for (size_t i = 0; i < list.systems.size(); ++i)
    {
        ParticleSystem* system = list.systems[i];
        if (!IsActiveInHierarchy(*system) || !system->m_CollisionModule->collisionMessages)
            continue;
        // Comes before the dispatch, which reads the completed events; without it the handlers
        // would not see those gathered in this frame.
        system->m_Particles.collisionEvents.Flip();
        const int id = system->GetInstanceID();
        DispatchCollisionMessages(*system);
        // The handlers may have unlisted or re-listed systems.
        if (i < list.systems.size() && list.systems[i]->GetInstanceID() != id)
            --i;
    }
    // Restores the earlier value and not simply 0, in case a caller had already forbidden
    // immediate destruction.
    SetImmediateDestroyForbidden(wasForbidden);
    for (size_t i = 0; i < list.systems.size();)
    {
        ParticleSystem* system = list.systems[i];
        // Retires a system once it is empty and no longer emitting. One that is empty but still
        // allowed to emit stays, for example while it waits out its start delay.
        if (system->m_Particles.GetCount() == 0 && system->m_State.playing && system->m_State.stopEmitting)
        {
            system->m_State.playing = false;
            system->Unlist();
        }
        else
            ++i;
    }
}
