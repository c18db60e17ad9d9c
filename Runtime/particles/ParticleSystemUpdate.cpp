// One frame of one ParticleSystem: PrepareForUpdate (main thread), Update (a job worker or the
// main thread) and FinishUpdate (main thread); the sub-emitter hand-over; fast-forwarding.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/core/math/Rotation.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/ParticleSystemInternal.h"

namespace
{
const float kLargestFloat = std::numeric_limits<float>::max();

} // namespace

// Picks the length of one simulation step. Without a fixed step, a frame of up to 0.03 s is one
// step and a longer one is cut into equal parts: 0.1 s gives ceil(3.33) = 4 steps of 0.025 s, so
// no remainder is left over.
float ParticleSystem::GetStepLength(bool fixedStep, float dt)
{
    if (fixedStep)
        return GetHostFixedDeltaTime();
    if (dt <= 0.03f)
        return dt;
    return dt / std::ceil(dt / 0.03f);
}

// --- Main-thread preparation ---------------------------------------------------------------

int ParticleSystem::GetRecordChildren(int kind, ParticleSystem** out) const
{
    // The position in this filtered list is the recordIndex kept in requests. Building the records
    // and flushing the requests both come through here, so an index names the same child in both
    // as long as the sub-emitter setup does not change in between.
    ParticleSystem* found[2];
    const int present = m_SubModule->GetSubEmittersOfKind(kind, found);
    // A system that names itself would emit into the store it is walking.
    int n = 0;
    for (int k = 0; k < present; ++k)
        if (found[k] != this)
            out[n++] = found[k];
    return n;
}

int ParticleSystem::BuildSubEmitterRecords()
{
    // Releases what an earlier preparation may have left, so the pointers below are not
    // overwritten while they still own memory. The return value is the number of records over all
    // kinds.
    FreeSubEmitterRecords();
    if (!m_SubModule->GetEnabled())
        return 0;
    int total = 0;
    for (int kind = 0; kind < SubModule::kKindCount; ++kind)
    {
        ParticleSystem* children[2];
        const int n = GetRecordChildren(kind, children);
        if (n == 0)
            continue;
        SubEmitterRecord* records = new SubEmitterRecord[size_t(n)];
        for (int k = 0; k < n; ++k)
        {
            ParticleSystem& child = *children[k];
            // The emission settings are copied, so the parent evaluates the record, and zeroing
            // the rate below leaves the child's own settings untouched.
            records[k].emission = child.m_EmissionModule.data;
            if (!child.m_EmissionModule.GetEnabled())
            {
                // A child without emission emits nothing from its parent either.
                records[k].emission.rate.SetScalar(0.0f);
                records[k].emission.m_BurstCount = 0;
            }
            records[k].startLifetime = child.m_InitialModule.startLifetime.GetScalar();
            records[k].startDelay = child.m_Settings.startDelay;
            // A looping child has no end to its cycle, so the parent can trigger it at any age. A
            // non-looping one emits only while the time since its start delay is below its
            // duration.
            records[k].cycleLength = child.m_Settings.looping ? kLargestFloat : child.m_Settings.lengthInSec;
            records[k].child = &child;
            // From here on the child emits only on behalf of its parent: RunSteps and the distance
            // emission skip a system with stopEmitting set. It also loses procedural generation,
            // because its particles no longer follow from its own emission batches.
            child.m_State.stopEmitting = true;
            child.m_State.proceduralInvalidated = true;
            child.m_State.isSubEmitter = true;
        }
        m_State.subEmitterRecords[kind] = records;
        m_State.subEmitterRecordCount[kind] = n;
        total += n;
    }
    return total;
}

// Frees the records and also the pending requests, so requests must be flushed before this call or
// they are lost. Pointers and counts are reset, which makes a repeated call harmless.
void ParticleSystem::FreeSubEmitterRecords()
{
    for (int kind = 0; kind < SubModule::kKindCount; ++kind)
    {
        delete[] m_State.subEmitterRecords[kind];
        m_State.subEmitterRecords[kind] = nullptr;
        m_State.subEmitterRecordCount[kind] = 0;
    }
    delete[] m_State.pendingRequests;
    m_State.pendingRequests = nullptr;
    m_State.pendingCount = m_State.pendingCapacity = 0;
}

// Estimates how many sub-emission requests one record can cause this frame, by counting the living
// particles at each step without simulating them. Deaths are not subtracted. Example: 10
// particles, dt 0.5, step 0.25 and 2 emitted per step give 12 + 14 = 26, plus the final 14 and 5
// spare, so 45.
int ParticleSystem::EstimateEmission(float dt, bool fixedStep)
{
    const float saved[2] = {m_State.emissionAccumulator[0], m_State.emissionAccumulator[1]};
    float scratch[2] = {0.0f, 0.0f};
    const float step = GetStepLength(fixedStep, dt);
    int64_t c = int64_t(m_Particles.GetCount());
    int64_t total = 0;
    // Either the frame is shorter than one step or the step is zero or NaN. The loop below would
    // count too much or not end, so the present particles plus the spare are returned.
    if (step > dt || !(step > 0.0f))
        return int(std::min<int64_t>(c + 5, INT32_MAX));
    float remaining = dt, tPrev = m_State.time;
    const float len = m_Settings.lengthInSec;
    do
    {
        remaining -= step;
        float tNew = tPrev + step, interval = step;
        if (m_Settings.looping)
            tNew = std::fmod(tNew, len);
        else
        {
            tNew = std::min(tNew, len);
            // At the end of a non-looping cycle only the part before the end counts: from 4.9 to
            // 5.0 the interval is 0.1, even if the step is longer.
            interval = tNew - tPrev;
        }
        if (m_EmissionModule.GetEnabled())
        {
            int n, timed;
            m_EmissionModule.data.ComputeEmitCount(scratch, m_State.emitterVelocity, tPrev, tNew, interval,
                                                   len, n, timed);
            c += n;
        }
        total += c;
        // The total is 64-bit and ends the loop once it reaches the int limit, so a huge frame
        // cannot overflow it.
        tPrev = tNew;
    } while (remaining >= step && total < INT32_MAX);
    m_State.emissionAccumulator[0] = saved[0];
    m_State.emissionAccumulator[1] = saved[1];
    return int(std::min<int64_t>(total + c + 5, INT32_MAX));
}

void ParticleSystem::PrepareForUpdate(float dt, bool fixedStep)
{
    // The old position has to be read before SetEmitterFromTransform replaces the matrix; the
    // difference between the two gives the emitter velocity.
    const Vector3f previous = m_State.emitterMatrix.GetPosition();
    SetEmitterFromTransform();
    // A system that moves with its transform gets velocity 0, since its particles are stored
    // relative to the emitter. A tiny dt keeps the previous velocity instead of dividing by almost
    // nothing.
    if (m_State.playing && dt > 0.0001f)
        m_State.emitterVelocity = m_Settings.moveWithTransform
                                      ? Vector3f(0.0f, 0.0f, 0.0f)
                                      : (m_State.emitterMatrix.GetPosition() - previous) / dt;
    MergeIncoming();
    // Mesh particles (mode 4) need an axis of rotation. Here and below both stores get the same
    // optional arrays, because MergeIncoming copies particles from one to the other.
    if (particle_detail::RenderMode(*this) == 4 && !m_Particles.UsesAxisOfRotation())
    {
        m_Particles.EnsureAxisOfRotation();
        m_Incoming.EnsureAxisOfRotation();
    }
    if (m_RotationModule->GetEnabled() || m_RotationBySpeedModule->GetEnabled())
    {
        m_Particles.EnsureRotationalSpeed();
        m_Incoming.EnsureRotationalSpeed();
    }
    if (m_SubModule->GetEnabled())
    {
        const int births = m_SubModule->GetSubEmitterCount(SubModule::kBirth);
        if (births > 0)
        {
            // Each particle keeps one carried fraction per birth sub-emitter, so every parent
            // particle emits at its own even rate across steps.
            m_Particles.SetEmitAccumulatorCount(births);
            m_Incoming.SetEmitAccumulatorCount(births);
        }
    }
    const int records = BuildSubEmitterRecords();
    // With deferral, the children are not touched during the update: SubEmit writes requests into
    // this array, and FinishUpdate hands them out. The size is fixed here, as records times
    // estimate: 2 records and an estimate of 45 give room for 90, up to the limit.
    if (m_State.deferSubEmission && records > 0)
    {
        const int64_t wanted = int64_t(records) * int64_t(EstimateEmission(dt, fixedStep));
        m_State.pendingCapacity = int(std::min<int64_t>(wanted, kMaxPendingRequests));
        m_State.pendingRequests = new SubEmitterRequest[size_t(m_State.pendingCapacity)];
        m_State.pendingCount = 0;
    }
    // Planes and wind zones are gathered now and released in FinishUpdate, so the steps in between
    // can read them from the state.
    if (m_CollisionModule->GetEnabled())
        m_CollisionModule->PrepareFrame(m_State, m_Settings);
    if (m_ExternalForcesModule->GetEnabled())
        m_ExternalForcesModule->PrepareWindZones(m_State, particle_detail::TimeSinceLevelLoad());
}

// --- The update ----------------------------------------------------------------------------

void ParticleSystem::Update(ParticleSystemParticles& store, float dt, bool fixedStep, bool procedural,
                            int raycastBudget)
{
    m_State.raycastBudget = raycastBudget;
    // A negative speed counts as 0, so time stands still and does not run backwards.
    const float scaledDt = std::max(0.0f, m_Settings.speed) * dt;
    const float step = GetStepLength(fixedStep, scaledDt);
    // Written in the negative so that NaN returns as well. Nothing is accumulated then, and the
    // bounds stay as they were.
    if (!(step >= 0.00001f))
        return;
    if (m_State.playing)
    {
        // Time that does not fill a step stays in accumulatedTime for the next call, so a fixed
        // step neither loses nor gains time over several frames.
        m_State.accumulatedTime += scaledDt;
        // Distance emission ends with emission itself: a stopped or sub-emitter system emits
        // nothing by distance either.
        if (m_EmissionModule.data.m_Type == 1 && m_EmissionModule.GetEnabled() && !m_State.stopEmitting)
        {
            float newTime = m_State.time + scaledDt;
            newTime = m_Settings.looping ? std::fmod(newTime, m_Settings.lengthInSec)
                                         : std::min(newTime, m_Settings.lengthInSec);
            int n, timed;
            // Type 1 is evaluated once over the whole scaled frame, and RunSteps leaves this type
            // out, so nothing is emitted twice. Since the emission covers the whole frame, no
            // further steps remain and stepsLeft is 0.
            m_EmissionModule.data.ComputeEmitCount(m_State.emissionAccumulator, m_State.emitterVelocity,
                                                   m_State.time, newTime, scaledDt, m_Settings.lengthInSec, n,
                                                   timed);
            EmitOverTime(store, newTime, scaledDt, timed, n, 0.0f);
        }
        RunSteps(store, 0, step, procedural);
        if (procedural)
            GenerateProcedural(store);
    }
    UpdateBounds(store);
}

void ParticleSystem::RunSteps(ParticleSystemParticles& store, uint32_t from, float step, bool procedural)
{
    ParticleSystemState& s = m_State;
    // The start delay is paid from the accumulated time before any step runs. With 0.5 left and
    // 0.2 accumulated, 0.3 remains and no time is left over; with 0.1 left and 0.2 accumulated,
    // the delay ends and 0.1 goes into the steps.
    if (s.delayRemaining > 0.0f)
    {
        if (s.delayRemaining > s.accumulatedTime)
        {
            s.delayRemaining -= s.accumulatedTime;
            s.accumulatedTime = 0.0f;
        }
        else
        {
            s.accumulatedTime -= s.delayRemaining;
            s.delayRemaining = 0.0f;
        }
    }
    if (s.accumulatedTime < step)
        return;
    // The number of steps after the first: 0.5 accumulated with a step of 0.125 gives 4 - 1 = 3,
    // so stepsLeft runs 3, 2, 1, 0. StartParticles uses it to place particles where the emitter
    // was at that step.
    const int n = SaturateToInt32(s.accumulatedTime / step) - 1;
    for (int i = 0;; ++i)
    {
        const float tPrev = s.time;
        s.UpdateTime(m_Settings, step);
        const float tNew = s.time;
        const float stepsLeft = float(n - i);
        // Set before the emission below, so the step that reaches the end emits nothing. The
        // playing flag is left alone, which lets living particles go on until they die.
        if (!m_Settings.looping && tNew >= m_Settings.lengthInSec)
        {
            s.stopped = true;
            s.stopEmitting = true;
        }
        // Existing particles or batches age before new ones are added. A new batch therefore
        // starts at age 0, and a new particle is not moved by a whole step it did not live
        // through.
        if (procedural)
            for (EmissionBatch& batch : s.emissionBatches)
                batch.age += step;
        else
            UpdateParticles(store, from, step);
        if (m_EmissionModule.data.m_Type != 1 && !s.stopEmitting && m_EmissionModule.GetEnabled())
        {
            int c, timed;
            m_EmissionModule.data.ComputeEmitCount(s.emissionAccumulator, s.emitterVelocity, tPrev, tNew,
                                                   step, m_Settings.lengthInSec, c, timed);
            if (procedural)
                AddEmissionBatch(tNew, step, timed, c);
            else
                EmitOverTime(store, tNew, step, timed, c, stepsLeft);
        }
        s.accumulatedTime -= step;
        // Brings in what parent systems have put into the incoming store, so those particles take
        // part from the next step on.
        MergeIncoming();
        // The negated test also leaves the loop when the time has become NaN.
        if (!(s.accumulatedTime >= step))
            break;
        // Between steps the bounds are refreshed only when external forces are on; otherwise the
        // one call at the end of Update is enough. Procedural runs have no up-to-date particles to
        // measure here.
        if (!procedural && m_ExternalForcesModule->GetEnabled())
            UpdateBounds(store);
    }
}

void ParticleSystem::UpdateParticles(ParticleSystemParticles& store, uint32_t from, float dt)
{
    // Velocities are settled first, then particles age and move, and only then do sub-emission and
    // collision look at them, so those two work with the new positions.
    UpdateModulesPreSimulation(store, from, store.GetCount(), dt);
    Integrate(store, from, dt);
    UpdateModulesPostSimulation(store, from, dt);
}

void ParticleSystem::UpdateModulesPreSimulation(ParticleSystemParticles& store, uint32_t from, uint32_t to,
                                                float dt)
{
    // Works on the range from..to only, so StartParticles can run it for a single new particle.
    // The order matters: the clamp comes after the velocity and force modules so that it sees
    // their result, and rotation by speed comes after the clamp.
    const ParticleModuleContext c{m_Settings, m_State, store};
    m_InitialModule.Update(c, from, to, dt);
    if (m_RotationModule->GetEnabled())
        m_RotationModule->Update(c, from, to);
    if (m_VelocityModule->GetEnabled())
        m_VelocityModule->Update(c, from, to);
    if (m_ForceModule->GetEnabled())
        m_ForceModule->Update(c, from, to, dt);
    if (m_ExternalForcesModule->GetEnabled())
        m_ExternalForcesModule->Update(c, from, to, dt);
    if (m_ClampVelocityModule->GetEnabled())
        m_ClampVelocityModule->Update(c, from, to);
    if (m_RotationBySpeedModule->GetEnabled())
        m_RotationBySpeedModule->Update(c, from, to);
}

void ParticleSystem::Integrate(ParticleSystemParticles& store, uint32_t from, float dt)
{
    uint32_t count = store.GetCount();
    // A kill moves the last particle into slot i, so i stays where it is and the moved particle is
    // aged in its turn. A lifetime of exactly 0 survives this step; only a negative one kills.
    for (uint32_t i = from; i < count;)
    {
        store.lifetime[i] -= dt;
        if (store.lifetime[i] < 0.0f)
            KillParticle(store, i, count);
        else
            ++i;
    }
    // KillParticle lowers only the local count, so the store is cut to the survivors here, before
    // positions are advanced.
    store.Resize(count);
    for (uint32_t i = from; i < count; ++i)
        store.position[i] += (store.velocity[i] + store.animatedVelocity[i]) * dt;
    if (store.UsesRotationalSpeed())
        for (uint32_t i = from; i < count; ++i)
            store.rotation[i] += store.rotationalSpeed[i] * dt;
}

namespace
{
// Lets each particle in the range trigger the birth sub-emitters for the step it has just lived
// through. A particle of age 1.0 with dt 0.25 and a start delay of 0.5 has a cycle time of 0.25;
// while this is negative or past the cycle length, nothing is emitted.
void BirthSubEmission(ParticleSystem& system, ParticleSystemParticles& store, uint32_t from, uint32_t to,
                      float dt)
{
    ParticleSystemState& state = system.GetState();
    const int records = state.subEmitterRecordCount[SubModule::kBirth];
    for (int j = 0; j < records; ++j)
    {
        const SubEmitterRecord& record = state.subEmitterRecords[SubModule::kBirth][j];
        for (uint32_t k = from; k < to && k < store.GetCount(); ++k)
        {
            const float age = store.startLifetime[k] - store.lifetime[k];
            const float a = std::max(age - dt, 0.0f) - record.startDelay;
            if (!(a >= 0.0f && a < record.cycleLength))
                continue;
            // Slot 0 receives the spacing and slot 1 the carried fraction. Only the fraction is
            // kept per particle and written back after the call; a record without an accumulator
            // array starts from 0 each time.
            float accumulator[2] = {0.0f,
                                    j < store.GetEmitAccumulatorCount() ? store.emitAccumulator[j][k] : 0.0f};
            system.SubEmit(accumulator, record, store, SubModule::kBirth, j, k, a, dt, record.cycleLength);
            if (j < store.GetEmitAccumulatorCount())
                store.emitAccumulator[j][k] = accumulator[1];
        }
    }
}
} // namespace

void ParticleSystem::UpdateModulesPostSimulation(ParticleSystemParticles& store, uint32_t from, float dt)
{
    if (m_SubModule->GetEnabled())
        BirthSubEmission(*this, store, from, store.GetCount(), dt);
    if (m_CollisionModule->GetEnabled())
        m_CollisionModule->Update(*this, store, from, dt);
}

// Removes a particle by copying the last one over it, so the order is not kept. The store keeps
// its size and only count goes down, which means the caller has to resize at the end and must
// visit the same index again.
void ParticleSystem::KillParticle(ParticleSystemParticles& store, uint32_t index, uint32_t& count)
{
    const int deaths = m_State.subEmitterRecordCount[SubModule::kDeath];
    // Runs before the slot is overwritten, because SubEmit reads position and velocity from it.
    // The window from 0 to 0.0001 stands for the instant of death, and the zeroed accumulator
    // means nothing is carried from one death to the next.
    for (int k = 0; k < deaths; ++k)
    {
        float accumulator[2] = {0.0f, 0.0f};
        SubEmit(accumulator, m_State.subEmitterRecords[SubModule::kDeath][k], store, SubModule::kDeath, k,
                index, 0.0f, 0.0001f, 1.0f);
    }
    // Guards the unsigned subtraction: count - 1 at zero would wrap to a huge index.
    if (count == 0)
        return;
    store.CopyParticle(index, count - 1);
    --count;
}

void ParticleSystem::EmitOverTime(ParticleSystemParticles& store, float time, float dt, int timedCount,
                                  int count, float stepsLeft)
{
    if (count <= 0)
        return;
    const uint32_t old = store.GetCount();
    const uint32_t cap = uint32_t(std::max(0, m_InitialModule.maxNumParticles));
    // Added in 64 bits, then held to the maximum: 990 living and 50 new with a maximum of 1000
    // give 1000, so 10 are started. If the maximum has dropped below the living count, the store
    // is cut and first equals its size, so none are started.
    const uint32_t wanted = uint32_t(std::min<uint64_t>(uint64_t(old) + uint64_t(count), cap));
    if (!store.Resize(wanted))
        return;
    const uint32_t first = std::min(wanted, old);
    Matrix4x4f matrix;
    // Particles that move with the transform are stored in emitter space and need no matrix; the
    // others are placed directly in the world.
    if (m_Settings.moveWithTransform)
        matrix.SetIdentity();
    else
        matrix = m_State.emitterMatrix;
    StartParticles(m_State.emissionAccumulator, m_State.emitterVelocity, matrix, store, first, dt, time,
                   timedCount, stepsLeft);
}

void ParticleSystem::StartParticles(const float accumulator[2], const Vector3f& emitterVelocity,
                                    const Matrix4x4f& matrix, ParticleSystemParticles& store, uint32_t first,
                                    float dt, float time, int timedCount, float stepsLeft)
{
    const ParticleModuleContext c{m_Settings, m_State, store};
    // Fills the new slots first, then lets the shape place them. The velocity that results acts as
    // a direction for the next loop, which scales it by the start speed and adds the inherited
    // emitter velocity; adding that first would scale it too.
    m_InitialModule.Start(c, matrix, first, time);
    if (m_ShapeModule.GetEnabled())
        m_ShapeModule.Start(c, matrix, first);
    uint32_t count = store.GetCount();
    const float t = time / m_Settings.lengthInSec;
    for (uint32_t i = first; i < count; ++i)
    {
        // The random value comes from the particle's own seed and a fixed constant.
        // GenerateProcedural uses the same constant, so both ways give a particle the same start
        // speed.
        const float r = RandomFromSeed(store.randomSeed[i], 0u - 1767223837u);
        store.velocity[i] *= m_InitialModule.startSpeed.Evaluate(t, r);
        store.velocity[i] += emitterVelocity * m_InitialModule.inheritVelocity;
    }
    // Gives each new particle the part of the step it has already lived through, so emission looks
    // even and not bunched at step ends.
    for (uint32_t i = first; i < count;)
    {
        const uint32_t k = i - first;
        float frac = 0.0f;
        if (int64_t(k) < int64_t(timedCount))
        {
            // accumulator[0] is the spacing as a fraction of the step and accumulator[1] the
            // carried fraction. With 0.25 and 0.5, particles 0, 1 and 2 get 0.125, 0.375 and 0.625
            // of dt as their age. Those from timedCount on keep age 0.
            const float product = (float(k) + accumulator[1]) * accumulator[0];
            frac = product > 0.0f ? std::min(product, 1.0f) : 0.0f;
        }
        const float age = frac * dt;
        UpdateModulesPreSimulation(store, i, i + 1, age);
        // The matrix holds the emitter position at the end of the frame, so the particle is moved
        // back to where the emitter was at its birth. With frac 0.5 and 3 steps left, that is 3.5
        // steps of emitter motion.
        store.position[i] -= emitterVelocity * ((frac + stepsLeft) * dt);
        store.lifetime[i] -= age;
        if (store.lifetime[i] < 0.0f)
        {
            // The particle moved into slot i is started in its turn with the same k.
            KillParticle(store, i, count);
            continue;
        }
        store.position[i] += (store.velocity[i] + store.animatedVelocity[i]) * age;
        if (store.UsesRotationalSpeed())
            store.rotation[i] += store.rotationalSpeed[i] * age;
        // Only the partial step counts for the birth sub-emitters, as the particle has not existed
        // for longer.
        if (m_SubModule->GetEnabled())
            BirthSubEmission(*this, store, i, i + 1, age);
        ++i;
    }
    // Drops the slots freed by particles that died within their first partial step.
    store.Resize(count);
}

void ParticleSystem::MergeIncoming()
{
    const uint32_t incoming = m_Incoming.GetCount();
    if (incoming == 0)
        return;
    const uint32_t old = m_Particles.GetCount();
    // If memory runs out, the main store stays as it was and the incoming particles are dropped,
    // since the incoming store is emptied either way.
    if (m_Particles.Resize(old + incoming))
        m_Particles.CopyRangeFrom(m_Incoming, old, m_Particles.UsesAxisOfRotation(),
                                  m_Particles.GetEmitAccumulatorCount() > 0);
    m_Incoming.Resize(0);
}

void ParticleSystem::FinishUpdate()
{
    // The order matters: flushing reads the pending array, which FreeSubEmitterRecords deletes.
    // The merge comes after both.
    if (m_State.pendingCount >= 1)
        FlushSubEmitterRequests();
    FreeSubEmitterRecords();
    CollisionModule::ReleaseFramePlanes(m_State);
    ExternalForcesModule::ReleaseWindZones(m_State);
    MergeIncoming();
    if (particle_detail::HasRendererBoundsHook())
    {
        const Vector3f center = (m_State.boundsMin + m_State.boundsMax) * 0.5f;
        const Vector3f extents = (m_State.boundsMax - m_State.boundsMin) * 0.5f;
        particle_detail::SetRendererBounds(*this, center, extents);
    }
}

void ParticleSystem::SimulateStep(float dt, bool fixedStep, bool procedural, int raycastBudget)
{
    // Runs a whole frame at once, so children can be fed directly and no pending array is needed.
    m_State.deferSubEmission = false;
    PrepareForUpdate(dt, fixedStep);
    Update(m_Particles, dt, fixedStep, procedural, raycastBudget);
    FinishUpdate();
}

void ParticleSystem::UpdateBounds(ParticleSystemParticles& store)
{
    ParticleSystemState& s = m_State;
    const uint32_t count = store.GetCount();
    // An empty system gets a zero box; otherwise the infinities set below would end up in the
    // bounds.
    if (count == 0)
    {
        s.boundsMin = s.boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    Vector3f lo = Vector3f::infinityVec, hi = -Vector3f::infinityVec;
    // Procedural systems are bounded by what their settings allow over the longest lifetime, not
    // by the particles of the moment. Such a system can be culled and cleared while hidden, and
    // its box should not depend on what is alive.
    if (CanBeProcedural())
    {
        const float L = m_InitialModule.startLifetime.GetRange().second;
        const std::pair<float, float> speed = m_InitialModule.startSpeed.GetRange();
        lo = hi = Vector3f(0.0f, 0.0f, 0.0f);
        // The box always includes the origin, where particles start. With a lifetime of 2 and
        // speeds from 1 to 5, z runs from 0 to 10; negative speeds extend it the other way.
        const float nearZ = L * speed.first, farZ = L * speed.second;
        lo.z = std::min(lo.z, std::min(nearZ, farZ));
        hi.z = std::max(hi.z, std::max(nearZ, farZ));
        if (m_ShapeModule.GetEnabled())
            m_ShapeModule.ComputeBounds(lo, hi, s.emitterScale, L * speed.first, L * speed.second);
        const Vector3f g = m_InitialModule.GetGravity(m_Settings, s);
        for (int a = 0; a < 3; ++a)
        {
            // The distance fallen is half g times L squared: with L = 2 and g = -10 on an axis it
            // is -20. This widens only the lower side, as the upper side must still hold young
            // particles.
            const float half = L * (L * g[a]) * 0.5f;
            hi[a] += std::max(half, 0.0f);
            lo[a] += std::min(half, 0.0f);
        }
        if (m_VelocityModule->GetEnabled())
        {
            Vector3f dmin, dmax;
            m_VelocityModule->CalculateProceduralBounds(dmin, dmax, s.emitterMatrix, L);
            lo += dmin, hi += dmax;
        }
        if (m_ForceModule->GetEnabled())
        {
            Vector3f dmin, dmax;
            m_ForceModule->GetDisplacementBounds(dmin, dmax, s.emitterMatrix, L);
            lo += dmin, hi += dmax;
        }
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const Vector3f& p = store.position[i];
            for (int a = 0; a < 3; ++a)
                lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
        }
    }
    // Positions are centres, so the box grows by a margin for the particle size. It uses the
    // largest size the settings allow, times the largest curve values, and is at least maxSize.
    float margin = 0.71f * m_InitialModule.startSize.GetRange().second;
    if (m_SizeModule->GetEnabled())
        margin *= m_SizeModule->curve.GetRange().second;
    if (m_SizeBySpeedModule->GetEnabled())
        margin *= m_SizeBySpeedModule->curve.GetRange().second;
    margin = std::max(margin, s.maxSize);
    s.boundsMin = lo - Vector3f(margin, margin, margin);
    s.boundsMax = hi + Vector3f(margin, margin, margin);
}

void ParticleSystem::PrepareRenderData(const ParticleSystemParticles& store, RenderDataBuffers& buffers,
                                       uint32_t from, uint32_t to) const
{
    // Clamped so that a range computed for a larger store does not read past the end. The buffers
    // are indexed like the store, so they need room for to elements.
    to = std::min(to, store.GetCount());
    for (uint32_t i = from; i < to; ++i)
    {
        buffers.colors[i] = store.color[i];
        buffers.sizes[i] = store.size[i];
    }
    // The modules work on the copied values in the buffers, so the store keeps the plain colour
    // and size and repeated rendering does not add up.
    if (m_ColorModule->GetEnabled())
        m_ColorModule->Apply(store, buffers.colors, from, to);
    if (m_ColorBySpeedModule->GetEnabled())
        m_ColorBySpeedModule->Apply(store, buffers.colors, from, to);
    if (m_SizeModule->GetEnabled())
        m_SizeModule->Update(store, buffers.sizes, from, to);
    if (m_SizeBySpeedModule->GetEnabled())
        m_SizeBySpeedModule->Update(store, buffers.sizes, from, to);
    // The sheet buffer is optional. When it is present but the module is off, it is set to 0, so
    // no old contents remain.
    if (buffers.sheetPositions != nullptr)
    {
        if (m_UVModule->GetEnabled())
            m_UVModule->Update(store, buffers.sheetPositions, from, to);
        else
            for (uint32_t i = from; i < to; ++i)
                buffers.sheetPositions[i] = 0.0f;
    }
}

// --- Sub-emitters --------------------------------------------------------------------------

void ParticleSystem::SubEmit(float accumulator[2], const SubEmitterRecord& record,
                             ParticleSystemParticles& store, int kind, int recordIndex, uint32_t k,
                             float cycleTime, float dt, float length)
{
    // Requests travel in world space, because parent and child may use different spaces;
    // EmitFromRequest converts them back for the child.
    Vector3f position = store.position[k];
    Vector3f velocity = store.velocity[k] + store.animatedVelocity[k];
    if (m_Settings.moveWithTransform)
    {
        position = m_State.emitterMatrix.MultiplyPoint3(position);
        velocity = m_State.emitterMatrix.MultiplyVector3(velocity);
    }
    // The window stops at the end of the cycle: from 4.9 with dt 0.25 and length 5 it ends at 5.0,
    // not 5.15.
    const float end = std::min(cycleTime + dt, length);
    int count, timed;
    record.emission.ComputeEmitCount(accumulator, velocity, cycleTime, end, dt, length, count, timed);
    if (count <= 0)
        return;
    SubEmitterRequest request{accumulator[0], accumulator[1], position, velocity,  kind, recordIndex,
                              count,          timed,          dt,       cycleTime, 0.0f};
    if (m_State.deferSubEmission)
    {
        // The pending array never grows inside the job; what does not fit is dropped.
        if (m_State.pendingCount < m_State.pendingCapacity)
            m_State.pendingRequests[m_State.pendingCount++] = request;
        return;
    }
    // Without deferral the child receives the particles at once, in its incoming store, and takes
    // them over at its next merge.
    if (record.child != nullptr)
        record.child->EmitFromRequest(request, true);
}

void ParticleSystem::EmitFromRequest(const SubEmitterRequest& request, bool toIncoming)
{
    if (request.count < 1)
        return;
    // Builds the emission frame: the origin is the parent particle and forward is its direction of
    // travel. A parent that hardly moves gives a zero forward, and if no rotation can be built
    // from it, the identity is used.
    const float speed = Magnitude(request.velocity);
    const Vector3f forward = speed > 0.00001f ? request.velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
    const float d = std::fabs(forward.z);
    Matrix3x3f rotation;
    // The up vector depends on the direction so that it does not coincide with it: forward along z
    // gives up (0, 1, 0), and forward along y gives up (0, 0, 1).
    if (!LookRotationToMatrix(forward, Vector3f(0.0f, d, 1.0f - d), rotation))
        rotation.SetIdentity();
    Matrix4x4f matrix(rotation);
    matrix[12] = request.position.x, matrix[13] = request.position.y, matrix[14] = request.position.z;
    Vector3f velocity = request.velocity;
    if (m_Settings.moveWithTransform)
    {
        Matrix4x4f local;
        MultiplyMatrices3x4(m_State.inverseEmitterMatrix, matrix, local);
        matrix = local;
        velocity = m_State.inverseEmitterMatrix.MultiplyVector3(velocity);
    }
    float cycleTime = request.cycleTime;
    // The parent's cycle time for a looping child is not limited to one duration, so it is
    // wrapped: 7 with a length of 5 becomes 2.
    if (m_Settings.looping)
        cycleTime = std::fmod(cycleTime, m_Settings.lengthInSec);
    const float fixed = GetHostFixedDeltaTime();
    ParticleSystemParticles& store = toIncoming ? m_Incoming : m_Particles;
    const uint32_t old = store.GetCount();
    const uint32_t cap = uint32_t(std::max(0, m_InitialModule.maxNumParticles));
    const uint32_t wanted = uint32_t(std::min<uint64_t>(uint64_t(old) + uint64_t(request.count), cap));
    // A merge copies the carried fractions along when the main store has them, so the incoming
    // store must have the same number of arrays.
    if (wanted > old)
        m_Incoming.SetEmitAccumulatorCount(m_Particles.GetEmitAccumulatorCount());
    if (!store.Resize(wanted))
        return;
    const uint32_t first = std::min(wanted, old);
    const float accumulator[2] = {request.spacing, request.carriedFraction};
    StartParticles(accumulator, velocity, matrix, store, first, request.dt, cycleTime, request.timedCount,
                   0.0f);
    // The store was empty before, so the system may not be taking part in updates at the moment.
    if (first == 0)
        EnsureSimulating();
    // Runs only the new particles forward by the age of the request, in fixed steps. The test on
    // the step length keeps the loop from running without end, and a rest shorter than one step is
    // dropped.
    if (fixed > 0.0001f)
    {
        float age = request.age;
        while (age >= fixed && first < store.GetCount())
        {
            UpdateParticles(store, first, fixed);
            age -= fixed;
        }
    }
}

void ParticleSystem::FlushSubEmitterRequests()
{
    ParticleSystem* children[SubModule::kKindCount][2];
    int counts[SubModule::kKindCount];
    // Children are looked up again here instead of being taken from the records. A request whose
    // index is no longer covered is skipped.
    for (int kind = 0; kind < SubModule::kKindCount; ++kind)
        counts[kind] = GetRecordChildren(kind, children[kind]);
    // A child's emission may run script-free code only; the array is this system's own.
    const int pending = m_State.pendingCount;
    for (int i = 0; i < pending && m_State.pendingRequests != nullptr; ++i)
    {
        // Copied by value, since emitting into a child runs other code while the array is being
        // walked; the loop condition checks the pointer again for the same reason.
        const SubEmitterRequest request = m_State.pendingRequests[i];
        if (request.kind < 0 || request.kind >= SubModule::kKindCount)
            continue;
        if (request.recordIndex >= 0 && request.recordIndex < counts[request.kind])
            children[request.kind][request.recordIndex]->EmitFromRequest(request, false);
    }
    // Marks the requests as used, so a second flush would not emit them again.
    m_State.pendingCount = 0;
}

float ParticleSystem::GetSubEmitterLookback(float time)
{
    ParticleSystem* visited[64] = {this};
    // The array holds the path from the starting system, beginning with the system itself, so a
    // chain that leads back to it is cut.
    return GetSubEmitterLookbackVisited(time, visited, 1);
}

float ParticleSystem::GetSubEmitterLookbackVisited(float time, ParticleSystem** visited, int visitedCount)
{
    ParticleSystem* children[6];
    const int n = m_SubModule->GetSubEmitters(children);
    float result = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        ParticleSystem* child = children[i];
        // A chain that comes back to a system on the path would never end.
        if (std::find(visited, visited + visitedCount, child) != visited + visitedCount)
            continue;
        // Finds how far back emission can still matter, by adding longest lifetimes along each
        // chain and keeping the largest sum. A parent time of 2, a child of 3 and a grandchild of
        // 1 give 6.
        const float b = time + child->m_InitialModule.startLifetime.GetRange().second;
        float c = 0.0f;
        // The path has 64 places. At that depth the child's own lifetime still counts, but its
        // sub-emitters are not followed.
        if (visitedCount < 64)
        {
            // The next sibling overwrites this slot, so the array describes the current path and
            // not every system seen. A child reached through two branches is counted in both.
            visited[visitedCount] = child;
            c = child->GetSubEmitterLookbackVisited(b, visited, visitedCount + 1);
        }
        result = std::max(result, std::max(b, c));
    }
    return result;
}

// --- Fast-forward --------------------------------------------------------------------------

bool ParticleSystem::ComputeSupportsProcedural() const
{
    // Procedural generation computes a particle from its age alone, without running the steps
    // between. Anything that depends on earlier steps, on the emitter's path or on other objects
    // therefore rules it out, and curves must offer the segmented form.
    if (!m_Settings.moveWithTransform)
        return false;
    const int lifetimeState = m_InitialModule.startLifetime.GetState();
    if (lifetimeState != kMMCScalar && lifetimeState != kMMCCurve)
        return false;
    if (m_EmissionModule.data.m_Type == 1)
        return false;
    if (m_ExternalForcesModule->GetEnabled() || m_ClampVelocityModule->GetEnabled() ||
        m_RotationBySpeedModule->GetEnabled() || m_CollisionModule->GetEnabled() || m_SubModule->GetEnabled())
        return false;
    if (m_RotationModule->GetEnabled() && !m_RotationModule->curve.SupportsSegmentedForm())
        return false;
    if (m_VelocityModule->GetEnabled() &&
        !(m_VelocityModule->x.SupportsSegmentedForm() && m_VelocityModule->y.SupportsSegmentedForm() &&
          m_VelocityModule->z.SupportsSegmentedForm()))
        return false;
    if (m_ForceModule->GetEnabled() &&
        !(m_ForceModule->x.SupportsSegmentedForm() && m_ForceModule->y.SupportsSegmentedForm() &&
          m_ForceModule->z.SupportsSegmentedForm() && !m_ForceModule->randomizePerFrame))
        return false;
    return true;
}

bool ParticleSystem::CanBeProcedural()
{
    // Stretched billboards (mode 1) are always simulated step by step, even if the settings would
    // allow the short way.
    if (particle_detail::RenderMode(*this) == 1)
        return false;
    return m_State.supportsProcedural && !m_State.proceduralInvalidated;
}

void ParticleSystem::AddEmissionBatch(float time, float dt, int timedCount, int count)
{
    // The maximum applies to the sum of the listed batches: 90 listed and 20 new with a maximum of
    // 100 add a batch of 10. Once the sum has reached the maximum, nothing is added until
    // GenerateProcedural removes a batch.
    int64_t total = 0;
    for (const EmissionBatch& batch : m_State.emissionBatches)
        total += batch.count;
    const int64_t wanted = std::min<int64_t>(total + count, std::max(0, m_InitialModule.maxNumParticles));
    if (wanted <= total)
        return;
    // The spacing is stored in seconds, not as a fraction of the step: 0.25 of a 0.02 s step is
    // 0.005 s. GenerateProcedural can then work out ages without knowing the step length.
    m_State.emissionBatches.PushBack({time, 0.0f, m_State.emissionAccumulator[1],
                                      m_State.emissionAccumulator[0] * dt, int32_t(wanted - total),
                                      timedCount});
}

void ParticleSystem::GenerateProcedural(ParticleSystemParticles& store)
{
    // The store is rebuilt from the batches each time, so nothing written into it by hand
    // survives.
    store.Resize(0);
    Matrix4x4f matrix;
    if (m_Settings.moveWithTransform)
        matrix.SetIdentity();
    else
        matrix = m_State.emitterMatrix;
    const ParticleModuleContext c{m_Settings, m_State, store};
    DynamicArray<EmissionBatch>& batches = m_State.emissionBatches;
    for (uint32_t b = 0; b < batches.Size();)
    {
        const EmissionBatch batch = batches[b];
        const uint32_t first = store.GetCount();
        m_InitialModule.StartBatch(c, batch);
        if (m_ShapeModule.GetEnabled())
            m_ShapeModule.Start(c, matrix, first);
        const Vector3f g = m_InitialModule.GetGravity(m_Settings, m_State);
        const float t = batch.cycleTime / m_Settings.lengthInSec;
        for (uint32_t k = first; k < store.GetCount(); ++k)
        {
            const uint32_t j = k - first;
            const float r = RandomFromSeed(store.randomSeed[k], 0u - 1767223837u);
            store.velocity[k] *= m_InitialModule.startSpeed.Evaluate(t, r);
            // Particles in a batch are spread by their spacing: with a batch age of 1.0, a carried
            // fraction of 0.5 and a spacing of 0.005, the first two are 1.0025 and 1.0075 old.
            // Those from timedCount on share the batch age.
            const float age = batch.age + (int64_t(j) < batch.timedCount
                                               ? (float(j) + batch.carriedFraction) * batch.spacingTime
                                               : 0.0f);
            // Position comes before velocity, because the formula needs the start velocity: v *
            // age plus half g * age squared.
            store.position[k] += store.velocity[k] * age + g * (0.5f * age * age);
            store.velocity[k] += g * age;
        }
        // The batch added no particles, so it is dropped. The last batch takes its place and b
        // stays, so that one is handled next.
        if (store.GetCount() == first)
        {
            batches[b] = batches.Back();
            batches.PopBack();
        }
        else
            ++b;
    }
    // These run once over all particles after the batches are done, each adding its effect from
    // birth up to the current age.
    if (m_RotationModule->GetEnabled())
        m_RotationModule->IntegrateFromBirth(c);
    if (m_VelocityModule->GetEnabled())
        m_VelocityModule->UpdateProcedural(c);
    if (m_ForceModule->GetEnabled())
        m_ForceModule->IntegrateFromBirth(c);
}

bool ParticleSystem::Seek(float& simulateTime, float time)
{
    const float fixed = GetHostFixedDeltaTime();
    const float L = m_InitialModule.startLifetime.GetRange().second;
    const float len = m_Settings.lengthInSec;
    // The last particle a non-looping system can emit is gone by then, so there is nothing to
    // show, and Simulate clears the system.
    if (!m_Settings.looping && L + len < time)
        return false;
    float look = L;
    if (m_SubModule->GetEnabled())
        look = std::max(L, GetSubEmitterLookback(L));
    // Only the last part of the timeline is simulated, as older particles are dead by then. The
    // remainder f puts the start on a multiple of the fixed step: time 10.1, lifetime 2 and step
    // 0.25 give f = 0.1, a start at 8.0 and 2.1 s to simulate.
    const float f = fixed > 0.0f ? std::fmod(time, fixed) : 0.0f;
    simulateTime = look + f;
    const float tStart0 = time - look - f;
    float sign, mag, tStart;
    if (m_Settings.prewarm)
    {
        sign = tStart0 < 0.0f ? -1.0f : 1.0f;
        mag = std::fabs(tStart0);
        tStart = tStart0;
        // A prewarmed system may start before time zero, and the start is then moved into the
        // cycle: -2 with a length of 5 becomes 3, so two seconds of simulation end exactly at the
        // start of a cycle.
        if (tStart < 0.0f)
            tStart += std::ceil(-tStart / len) * len;
        while (tStart < 0.0f)
            tStart += len;
    }
    else
    {
        sign = 1.0f;
        // Without prewarming nothing exists before time zero. Time 1 with a lifetime of 2 starts
        // at 0 and simulates 1 s, not 2.
        tStart = mag = std::max(0.0f, tStart0);
        simulateTime = std::min(simulateTime, time);
    }
    m_State.time = std::fmod(tStart, len);
    const float X = mag + tStart;
    // If a value is so large that adding a step does not change it, the loop below would never
    // end. A zero step fails in the same way.
    if (fixed + tStart <= tStart || fixed + X <= X || !(fixed > 0.0f))
    {
        LogMessage("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is "
                   "likely a too "
                   "large value.",
                   0, "", __LINE__, 1, GetInstanceID());
        return false;
    }
    float scratch[2] = {0.0f, 0.0f};
    // Runs emission alone, without creating particles, to find the carried fraction at the start
    // point. This keeps the spacing of particles the same whether the time was simulated or
    // skipped.
    if (m_EmissionModule.GetEnabled())
        for (float t = tStart; t + 0.0001f < X; t += fixed)
        {
            int n, timed;
            m_EmissionModule.data.ComputeEmitCount(scratch, Vector3f(0.0f, 0.0f, 0.0f), std::fmod(t, len),
                                                   std::fmod(t + fixed, len), fixed, len, n, timed);
        }
    // For a start before time zero the fraction is turned around, so 0.3 becomes 0.7.
    m_State.emissionAccumulator[1] = (sign > 0.0f ? scratch[1] : 1.0f - scratch[1]) + 0.0001f;
    return true;
}

void ParticleSystem::Simulate(float time, bool restart)
{
    // Without a restart the given time is added to the present state in fixed steps. The system is
    // set to playing only for that call, as Update does nothing otherwise, and is left paused
    // afterwards.
    if (!restart)
    {
        m_State.playing = true;
        SimulateStep(time, true, false, 0);
        m_State.playing = false;
        m_State.stopped = false;
        Unlist();
        return;
    }
    // A restart sets the random seeds again first, so a system with a non-zero seed gives the same
    // picture for the same time.
    m_InitialModule.ResetSeed(m_Settings);
    m_ShapeModule.ResetSeed(m_Settings);
    m_State.stopped = true;
    m_State.stopEmitting = true;
    Clear(true);
    Play(false);
    // The start delay comes off the requested time: 3 s with a delay of 1 leaves 2 s to simulate,
    // while a delay of 5 leaves 2 s of delay and nothing to simulate.
    if (m_State.delayRemaining > 0.0f)
    {
        if (m_State.delayRemaining > time)
        {
            m_State.delayRemaining -= time;
            time = 0.0f;
        }
        else
        {
            time -= m_State.delayRemaining;
            m_State.delayRemaining = 0.0f;
        }
    }
    float simulateTime = 0.0f;
    if (Seek(simulateTime, time))
    {
        SimulateStep(simulateTime, true, CanBeProcedural(), 0);
        m_State.playing = false;
        m_State.stopped = false;
        Unlist();
        return;
    }
    // Seek found nothing to show or could not work with the values, so the system ends up stopped
    // and empty, not paused.
    m_State.stopped = true;
    m_State.stopEmitting = true;
    Clear(true);
}

void ParticleSystem::PrewarmOnPlay()
{
    // Asks for time 0, which Seek turns into a start in the past when prewarm is set. A
    // non-looping system has no earlier cycle to fill from.
    if (m_Settings.looping)
        Simulate(0.0f, true);
}

void ParticleSystem::Cull()
{
    if (!IsApplicationPlaying())
        return;
    // Particles are thrown away and only the time of hiding is kept. That is enough, because a
    // procedural system can be brought to any later time by Simulate.
    m_State.culled = true;
    Clear(false);
    m_State.cullTime = GetHostTime();
    Unlist();
}

void ParticleSystem::OnBecameInvisible()
{
    // A negative mode means there is no renderer, so a change in visibility says nothing about
    // this system.
    if (particle_detail::RenderMode(*this) < 0 || !particle_detail::InRendererScene(*this))
        return;
    // Other systems go on simulating while hidden, since their state could not be rebuilt from the
    // time alone.
    if (!m_State.culled && CanBeProcedural())
        Cull();
}

void ParticleSystem::OnBecameVisible()
{
    if (!m_State.culled)
        return;
    // Cleared even if the system is not caught up below, so that it no longer counts as hidden.
    m_State.culled = false;
    if (!m_State.stopEmitting && m_State.playing && IsApplicationPlaying() && CanBeProcedural())
    {
        // Total playing time is the time hidden plus the time played before: hidden for 3 s at
        // cycle time 1 after 2 loops of 5 s gives 14. The sum is made in double, so long running
        // times do not lose the small part early.
        const double elapsed =
            (GetHostTime() - m_State.cullTime) +
            (double(m_State.time) + double(m_State.numLoops) * double(m_Settings.lengthInSec));
        Simulate(float(elapsed), true);
        // Simulate leaves the system paused, so it has to be started again.
        Play(true);
    }
}
