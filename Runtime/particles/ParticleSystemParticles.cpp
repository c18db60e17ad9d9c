/*
 * Stores particles as parallel arrays, one per attribute, so index i across all of them describes
 * one particle. Resize changes the arrays together and undoes a partial failure, while the add,
 * copy, swap, import and export methods work on slots that already exist. Axis, rotational speed
 * and emit accumulators are optional streams, touched only while their flag or count says they are
 * in use. Collision events go through two buffers: the write buffer is sorted, then flipped, and
 * scripts read the completed one. The rest clamps loaded settings, sets initial state and builds
 * matrices between emitter space and world space.
 */
#include "Runtime/particles/ParticleSystemParticles.h"

#include <algorithm>
#include <atomic>

#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"

namespace
{
// Reserving first lets an allocation failure come back as false before the size changes. A smaller
// n shrinks the array, since the capacity test then passes without a reserve.
template <class T> bool Grow(DynamicArray<T>& array, uint32_t n)
{
    if (array.Capacity() < n && !array.Reserve(n))
        return false;
    return array.ResizeFill(n, T());
}

std::atomic<uint32_t> s_FreshSeed{4919};
} // namespace

// The atomic increment gives concurrent callers different seeds until the 32-bit counter wraps.
// The first call returns 4920, because the increment happens before the read.
uint32_t NextFreshParticleSeed()
{
    return ++s_FreshSeed;
}

// --- CollisionEventBuffers ----------------------------------------------------------------

void CollisionEventBuffers::SortWriteBuffer()
{
    DynamicArray<CollisionEventRecord>& buffer = m_Buffers[m_WriteIndex];
    std::sort(buffer.begin(), buffer.end(),
              [](const CollisionEventRecord& a, const CollisionEventRecord& b)
              { return a.receiverInstanceID < b.receiverInstanceID; });
}

// The index moves before the reset, so the buffer just filled survives and the older one is
// emptied for new writes. With index 0, the index becomes 1 and buffer 1 is cleared while buffer 0
// keeps its records.
void CollisionEventBuffers::Flip()
{
    m_WriteIndex = (m_WriteIndex + 1) % 2;
    m_Buffers[m_WriteIndex].FreeAndReset();
}

void CollisionEventBuffers::Clear()
{
    m_Buffers[0].FreeAndReset();
    m_Buffers[1].FreeAndReset();
}

namespace
{
// Records hold instance IDs instead of pointers, so the receiver is looked up again at read time.
// The result is 0 when the ID does not lead to a component or the component has no game object.
int ReceiverGameObjectID(int receiverInstanceID)
{
    Object* object = Object::IDToPointer(receiverInstanceID);
    Velto::Component* component = DynamicObjectCast<Velto::Component>(object);
    if (component == nullptr)
        return 0;
    Velto::GameObject* gameObject = component->GetGameObject();
    return gameObject != nullptr ? gameObject->GetInstanceID() : 0;
}
} // namespace

// Skips to the first record whose receiver belongs to the game object, then copies until the run
// ends or out is full. Returns the number written, which is 0 when nothing matches or capacity is
// not positive; events beyond capacity are left out.
int CollisionEventBuffers::CopyForGameObject(int gameObjectInstanceID, ScriptCollisionEvent* out,
                                             int capacity) const
{
    const DynamicArray<CollisionEventRecord>& completed = GetCompleted();
    uint32_t i = 0;
    while (i < completed.Size() &&
           ReceiverGameObjectID(completed[i].receiverInstanceID) != gameObjectInstanceID)
        ++i;
    int copied = 0;
    for (; i < completed.Size() && copied < capacity; ++i)
    {
        const CollisionEventRecord& record = completed[i];
        // Records are grouped by receiver, so the first one of another game object ends the run.
        if (ReceiverGameObjectID(record.receiverInstanceID) != gameObjectInstanceID)
            break;
        out[copied++] = {record.intersection, record.normal, record.velocity, record.colliderInstanceID};
    }
    return copied;
}

// --- ParticleSystemParticles --------------------------------------------------------------

bool ParticleSystemParticles::Resize(uint32_t n)
{
    const uint32_t old = GetCount();
    bool ok = Grow(position, n) && Grow(velocity, n) && Grow(animatedVelocity, n) && Grow(rotation, n) &&
              Grow(size, n) && Grow(color, n) && Grow(randomSeed, n) && Grow(lifetime, n) &&
              Grow(startLifetime, n);
    if (ok && usesAxisOfRotation)
        ok = Grow(axisOfRotation, n);
    if (ok && usesRotationalSpeed)
        ok = Grow(rotationalSpeed, n);
    for (int k = 0; ok && k < numEmitAccumulators; ++k)
        ok = Grow(emitAccumulator[k], n);
    if (ok)
        return true;
    // Out of memory: every array back to the old count (shrinking never allocates).
    position.ResizeFill(old, Vector3f());
    velocity.ResizeFill(old, Vector3f());
    animatedVelocity.ResizeFill(old, Vector3f());
    rotation.ResizeFill(old, 0.0f);
    size.ResizeFill(old, 0.0f);
    color.ResizeFill(old, ColorRGBAByte());
    randomSeed.ResizeFill(old, 0u);
    lifetime.ResizeFill(old, 0.0f);
    startLifetime.ResizeFill(old, 0.0f);
    // An optional array may be shorter than the old count if its own growth is what failed, so the
    // min keeps the rollback from growing it.
    if (usesAxisOfRotation)
        axisOfRotation.ResizeFill(std::min(old, axisOfRotation.Size()), Vector3f());
    if (usesRotationalSpeed)
        rotationalSpeed.ResizeFill(std::min(old, rotationalSpeed.Size()), 0.0f);
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k].ResizeFill(std::min(old, emitAccumulator[k].Size()), 0.0f);
    return false;
}

// Appends one particle, or silently drops it when Resize fails. Animated velocity and emit
// accumulators start at zero whatever p holds, unlike in ImportParticles. Rotational speed and
// axis are ignored when their streams are off.
void ParticleSystemParticles::AddParticle(const ScriptParticle& p)
{
    const uint32_t i = GetCount();
    if (!Resize(i + 1))
        return;
    position[i] = p.position;
    velocity[i] = p.velocity;
    animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    lifetime[i] = p.lifetime;
    startLifetime[i] = p.startLifetime;
    size[i] = p.size;
    rotation[i] = p.rotation;
    if (usesRotationalSpeed)
        rotationalSpeed[i] = p.angularVelocity;
    color[i] = p.color;
    randomSeed[i] = p.randomSeed;
    if (usesAxisOfRotation)
        axisOfRotation[i] = p.axisOfRotation;
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k][i] = 0.0f;
}

// Overwrites dst and leaves src unchanged. Both indices must be below the count, as nothing checks
// them here. A new per-particle array has to be added here, in SwapParticles, in Resize and in the
// range and script copies, or its values drift away from their particles.
void ParticleSystemParticles::CopyParticle(uint32_t dst, uint32_t src)
{
    position[dst] = position[src];
    velocity[dst] = velocity[src];
    animatedVelocity[dst] = animatedVelocity[src];
    rotation[dst] = rotation[src];
    size[dst] = size[src];
    color[dst] = color[src];
    randomSeed[dst] = randomSeed[src];
    lifetime[dst] = lifetime[src];
    startLifetime[dst] = startLifetime[src];
    if (usesAxisOfRotation)
        axisOfRotation[dst] = axisOfRotation[src];
    if (usesRotationalSpeed)
        rotationalSpeed[dst] = rotationalSpeed[src];
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k][dst] = emitAccumulator[k][src];
}

void ParticleSystemParticles::SwapParticles(uint32_t i, uint32_t j)
{
    std::swap(position[i], position[j]);
    std::swap(velocity[i], velocity[j]);
    std::swap(animatedVelocity[i], animatedVelocity[j]);
    std::swap(rotation[i], rotation[j]);
    std::swap(size[i], size[j]);
    std::swap(color[i], color[j]);
    std::swap(randomSeed[i], randomSeed[j]);
    std::swap(lifetime[i], lifetime[j]);
    std::swap(startLifetime[i], startLifetime[j]);
    if (usesAxisOfRotation)
        std::swap(axisOfRotation[i], axisOfRotation[j]);
    if (usesRotationalSpeed)
        std::swap(rotationalSpeed[i], rotationalSpeed[j]);
    for (int k = 0; k < numEmitAccumulators; ++k)
        std::swap(emitAccumulator[k][i], emitAccumulator[k][j]);
}

namespace
{
// Bounded by the source size only; the caller must make sure that at + n fits in dst.
template <class T> void CopyInto(DynamicArray<T>& dst, const DynamicArray<T>& src, uint32_t at, uint32_t n)
{
    for (uint32_t i = 0; i < n && i < src.Size(); ++i)
        dst[at + i] = src[i];
}
} // namespace

// Writes into existing slots and never resizes, so the caller makes room first and source
// particles that do not fit are dropped.
void ParticleSystemParticles::CopyRangeFrom(const ParticleSystemParticles& other, uint32_t at, bool withAxis,
                                            bool withAccumulators)
{
    // The inner min keeps the unsigned subtraction from wrapping when at lies past the end. With
    // 10 slots and at = 8, a source of 5 gives n = 2; with at = 12 the room is 10 - 10 = 0 and
    // nothing is copied.
    const uint32_t n = std::min(other.GetCount(), GetCount() - std::min(at, GetCount()));
    CopyInto(position, other.position, at, n);
    CopyInto(velocity, other.velocity, at, n);
    CopyInto(animatedVelocity, other.animatedVelocity, at, n);
    CopyInto(rotation, other.rotation, at, n);
    CopyInto(size, other.size, at, n);
    CopyInto(color, other.color, at, n);
    CopyInto(randomSeed, other.randomSeed, at, n);
    CopyInto(lifetime, other.lifetime, at, n);
    CopyInto(startLifetime, other.startLifetime, at, n);
    if (usesRotationalSpeed)
    {
        // A source without this stream has no values to give, so the target slots are zeroed
        // instead of keeping what they held.
        if (other.usesRotationalSpeed)
            CopyInto(rotationalSpeed, other.rotationalSpeed, at, n);
        else
            for (uint32_t i = 0; i < n; ++i)
                rotationalSpeed[at + i] = 0.0f;
    }
    // Without withAxis the target slots keep their present axes. With it, a source lacking the
    // stream supplies the Y axis.
    if (withAxis && usesAxisOfRotation)
    {
        for (uint32_t i = 0; i < n; ++i)
            axisOfRotation[at + i] =
                other.usesAxisOfRotation ? other.axisOfRotation[i] : Vector3f(0.0f, 1.0f, 0.0f);
    }
    // Testing k against the source's count first avoids indexing an accumulator the source does
    // not use. With two here and one in the source, the first is copied and the second is zeroed.
    for (int k = 0; k < numEmitAccumulators; ++k)
        for (uint32_t i = 0; i < n; ++i)
            emitAccumulator[k][at + i] =
                withAccumulators && k < other.numEmitAccumulators ? other.emitAccumulator[k][i] : 0.0f;
}

// Streams that are off are exported as fixed defaults, the Y axis or zero, so every field of each
// written entry is set. Entries of out beyond the particle count stay untouched.
void ParticleSystemParticles::ExportParticles(ScriptParticle* out, uint32_t n) const
{
    n = std::min(n, GetCount());
    for (uint32_t i = 0; i < n; ++i)
    {
        ScriptParticle& p = out[i];
        p.position = position[i];
        p.velocity = velocity[i];
        p.animatedVelocity = animatedVelocity[i];
        p.axisOfRotation = usesAxisOfRotation ? axisOfRotation[i] : Vector3f(0.0f, 1.0f, 0.0f);
        p.rotation = rotation[i];
        p.angularVelocity = usesRotationalSpeed ? rotationalSpeed[i] : 0.0f;
        p.size = size[i];
        p.color = color[i];
        p.randomSeed = randomSeed[i];
        p.lifetime = lifetime[i];
        p.startLifetime = startLifetime[i];
        p.emitAccumulator0 = numEmitAccumulators > 0 ? emitAccumulator[0][i] : 0.0f;
        p.emitAccumulator1 = numEmitAccumulators > 1 ? emitAccumulator[1][i] : 0.0f;
    }
}

// Overwrites the first n particles without changing the count, so surplus input is ignored. Values
// for streams that are off are discarded; importing does not switch a stream on.
void ParticleSystemParticles::ImportParticles(const ScriptParticle* in, uint32_t n)
{
    n = std::min(n, GetCount());
    for (uint32_t i = 0; i < n; ++i)
    {
        const ScriptParticle& p = in[i];
        position[i] = p.position;
        velocity[i] = p.velocity;
        animatedVelocity[i] = p.animatedVelocity;
        if (usesAxisOfRotation)
            axisOfRotation[i] = p.axisOfRotation;
        rotation[i] = p.rotation;
        if (usesRotationalSpeed)
            rotationalSpeed[i] = p.angularVelocity;
        size[i] = p.size;
        color[i] = p.color;
        randomSeed[i] = p.randomSeed;
        lifetime[i] = p.lifetime;
        startLifetime[i] = p.startLifetime;
        if (numEmitAccumulators > 0)
            emitAccumulator[0][i] = p.emitAccumulator0;
        if (numEmitAccumulators > 1)
            emitAccumulator[1][i] = p.emitAccumulator1;
    }
}

void ParticleSystemParticles::EnsureAxisOfRotation()
{
    usesAxisOfRotation = true;
    const uint32_t n = GetCount();
    // On failure the flag is dropped again, so the other methods do not index an axis array
    // shorter than the count.
    if (!Grow(axisOfRotation, n))
    {
        usesAxisOfRotation = false;
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        axisOfRotation[i] = Vector3f(0.0f, 1.0f, 0.0f);
}

void ParticleSystemParticles::EnsureRotationalSpeed()
{
    // Returning early preserves the speeds of a stream already in use.
    if (usesRotationalSpeed)
        return;
    const uint32_t n = GetCount();
    if (!Grow(rotationalSpeed, n))
        return;
    // Set only once the array has its full length; after a failed growth the particles carry on
    // without this stream.
    usesRotationalSpeed = true;
    for (uint32_t i = 0; i < n; ++i)
        rotationalSpeed[i] = 0.0f;
}

void ParticleSystemParticles::SetEmitAccumulatorCount(int count)
{
    count = std::max(0, std::min(count, int(kMaxEmitAccumulators)));
    const uint32_t n = GetCount();
    // Only newly enabled accumulators are visited. Lowering the count leaves the dropped arrays as
    // they are, and Resize then skips them.
    for (int k = numEmitAccumulators; k < count; ++k)
    {
        // Emptying first discards leftovers from an earlier use, so going from 2 to 1 and back to
        // 2 restarts the second accumulator at zero for each particle.
        emitAccumulator[k].ResizeFill(0, 0.0f);
        if (!Grow(emitAccumulator[k], n))
        {
            // Keeps just the accumulators that were grown: going from 0 to 2 with the second one
            // failing ends at 1.
            count = k;
            break;
        }
    }
    numEmitAccumulators = count;
}

void ParticleSystemParticles::SetUsesCollisionEvents(bool uses)
{
    if (uses == usesCollisionEvents)
        return;
    usesCollisionEvents = uses;
    // Both buffers are released, so no old events show up when collecting is switched on again.
    if (!uses)
        collisionEvents.Clear();
}

// --- Settings and state -------------------------------------------------------------------

void ParticleSystemSettings::CheckConsistency()
{
    lengthInSec = std::min(std::max(lengthInSec, 0.1f), 100000.0f);
    // NaN fails both comparisons of the clamp and comes through unchanged. It is the only value
    // unequal to itself, which this test uses to replace it.
    if (!(lengthInSec == lengthInSec))
        lengthInSec = 0.1f;
    // The constant goes first because std::max returns its first argument when the comparison is
    // false, so NaN becomes 0 here and in the speed clamp below.
    startDelay = std::max(0.0f, startDelay);
    // Each frame runs speed x dt / 0.03 steps: a damaged file's huge speed would never finish one.
    speed = std::min(std::max(0.0f, speed), kMaximumLoadedSpeed);
}

// Starts stopped, with each borrowed array pointer null and its count zero, so loops over them
// have nothing to visit.
ParticleSystemState::ParticleSystemState()
    : accumulatedTime(0), delayRemaining(0), playing(false), stopped(true), stopEmitting(false),
      raycastBudget(0), raycastCursor(0), isSubEmitter(false), deferSubEmission(false),
      supportsProcedural(true), proceduralInvalidated(false), culled(false), cullTime(0), numLoops(0),
      emitterVelocity(0, 0, 0), emitterScale(1, 1, 1), boundsMin(0, 0, 0), boundsMax(0, 0, 0), maxSize(0),
      time(0), subEmitterRecords{}, subEmitterRecordCount{}, windZones(nullptr), windZoneCount(0),
      collisionPlanes(nullptr), collisionPlaneCount(0), pendingRequests(nullptr), pendingCount(0),
      pendingCapacity(0)
{
    emitterMatrix.SetIdentity();
    inverseEmitterMatrix.SetIdentity();
    emissionAccumulator[0] = emissionAccumulator[1] = 0.0f;
}

// Builds the matrix taking curve values into simulation space. Equal spaces give identity and
// false, so a caller can skip the transform. A local curve in a world simulation uses the emitter
// matrix; a world curve in a local simulation uses its inverse.
bool GetSpaceConversionMatrix(Matrix4x4f& out, bool simulationInWorld, bool curveInWorld,
                              const Matrix4x4f& emitterMatrix)
{
    if (simulationInWorld == curveInWorld)
    {
        out.SetIdentity();
        return false;
    }
    if (simulationInWorld)
        out = emitterMatrix;
    else
        InvertMatrix3x4(emitterMatrix, out);
    return true;
}

// Adds the way back by inverting forward, whichever direction that has. Both outputs are set even
// when the result is false.
bool GetSpaceConversionMatrices(Matrix4x4f& forward, Matrix4x4f& back, bool simulationInWorld,
                                bool curveInWorld, const Matrix4x4f& emitterMatrix)
{
    const bool convert = GetSpaceConversionMatrix(forward, simulationInWorld, curveInWorld, emitterMatrix);
    if (convert)
        InvertMatrix3x4(forward, back);
    else
        back.SetIdentity();
    return convert;
}
