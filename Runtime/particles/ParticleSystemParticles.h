#pragma once
// The particle store (one array per property, element i of each belongs to particle i), the
// main settings and the runtime state of a ParticleSystem, the collision-event buffers and the
// script value records.
#include <climits>
#include <cmath>
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rand.h"
#include "Runtime/core/math/Vector3.h"

// Float-to-int conversions saturate: an out-of-range cast is undefined in C++.
inline int32_t SaturateToInt32(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

inline uint32_t SaturateToUInt32(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967295.0f)
        return UINT32_MAX;
    return uint32_t(value);
}

// 0 at birth, 1 at death. A particle born with no lifetime counts as at its end, not 0/0.
inline float NormalizedAge(float lifetime, float startLifetime)
{
    if (!(startLifetime > 0.0f))
        return 1.0f;
    return (startLifetime - lifetime) / startLifetime;
}

struct CollisionEventRecord
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    int32_t receiverInstanceID; // the sort key
};

// The script record of one collision: the first four fields of a CollisionEventRecord.
struct ScriptCollisionEvent // 40 bytes
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
};

// The script record of one particle.
struct ScriptParticle // 84 bytes
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f axisOfRotation;
    float rotation;
    float angularVelocity;
    float size;
    ColorRGBAByte color;
    uint32_t randomSeed;
    float lifetime;
    float startLifetime;
    float emitAccumulator0;
    float emitAccumulator1;
};
static_assert(sizeof(ScriptParticle) == 84, "script particle layout");
static_assert(sizeof(ScriptCollisionEvent) == 40, "script collision event layout");

// Two buffers: the job writes one while scripts and the message dispatch read the other.
class CollisionEventBuffers
{
public:
    void Push(const CollisionEventRecord& record) { m_Buffers[m_WriteIndex].PushBack(record); }
    void SortWriteBuffer();
    void Flip();
    const DynamicArray<CollisionEventRecord>& GetCompleted() const
    {
        return m_Buffers[(m_WriteIndex + 1) % 2];
    }
    int GetSafeCount() const { return int(GetCompleted().Size()); }
    // Copies the first run of completed records whose receiver belongs to the game object.
    int CopyForGameObject(int gameObjectInstanceID, ScriptCollisionEvent* out, int capacity) const;
    void Clear();

private:
    DynamicArray<CollisionEventRecord> m_Buffers[2];
    int m_WriteIndex = 0;
};

class ParticleSystemParticles
{
public:
    enum
    {
        kMaxEmitAccumulators = 2
    };

    uint32_t GetCount() const { return position.Size(); }
    // Every present array to n elements; storage grows to exactly n and is never released on
    // shrinking. New elements are not meaningful until the caller fills them. When memory runs
    // out the store keeps its old count, so the arrays always agree.
    bool Resize(uint32_t n);
    void AddParticle(const ScriptParticle& particle);
    void CopyParticle(uint32_t dst, uint32_t src);
    void SwapParticles(uint32_t i, uint32_t j);
    // Copies all of other into this store from index at, which is already sized.
    void CopyRangeFrom(const ParticleSystemParticles& other, uint32_t at, bool withAxis,
                       bool withAccumulators);
    void ExportParticles(ScriptParticle* out, uint32_t n) const;
    void ImportParticles(const ScriptParticle* in, uint32_t n);

    void EnsureAxisOfRotation();
    void EnsureRotationalSpeed();
    void SetEmitAccumulatorCount(int count);
    int GetEmitAccumulatorCount() const { return numEmitAccumulators; }
    void SetUsesCollisionEvents(bool uses);
    bool UsesCollisionEvents() const { return usesCollisionEvents; }
    bool UsesAxisOfRotation() const { return usesAxisOfRotation; }
    bool UsesRotationalSpeed() const { return usesRotationalSpeed; }

    DynamicArray<Vector3f> position;
    DynamicArray<Vector3f> velocity;
    DynamicArray<Vector3f> animatedVelocity;
    DynamicArray<Vector3f> axisOfRotation;
    DynamicArray<float> rotation;
    DynamicArray<float> rotationalSpeed;
    DynamicArray<float> size;
    DynamicArray<ColorRGBAByte> color;
    DynamicArray<uint32_t> randomSeed;
    DynamicArray<float> lifetime;
    DynamicArray<float> startLifetime;
    DynamicArray<float> emitAccumulator[kMaxEmitAccumulators];

    CollisionEventBuffers collisionEvents;

private:
    bool usesAxisOfRotation = false;
    bool usesRotationalSpeed = false;
    bool usesCollisionEvents = false;
    int numEmitAccumulators = 0;
};

// The largest simulation speed a loaded system keeps.
const float kMaximumLoadedSpeed = 1000.0f;

struct ParticleSystemSettings
{
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    uint32_t randomSeed = 0;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true;

    void CheckConsistency();

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    }
};

class ParticleSystem;
struct SubEmitterRecord;
struct SubEmitterRequest;
struct WindZoneRecord;
struct CollisionPlane;

// One step of procedural simulation that emitted particles.
struct EmissionBatch
{
    float cycleTime;
    float age;
    float carriedFraction;
    float spacingTime;
    int32_t count;
    int32_t timedCount;
};

struct ParticleSystemState
{
    ParticleSystemState();

    bool IsPlaying() const { return playing; }
    bool IsStopped() const { return !playing && stopped; }
    bool IsPaused() const { return !playing && !stopped; }

    // Advances the cycle time (and the age of pending sub-emitter requests) by one step.
    void UpdateTime(const ParticleSystemSettings& settings, float step);

    float accumulatedTime;
    float delayRemaining;
    bool playing, stopped, stopEmitting;
    int32_t raycastBudget;
    int32_t raycastCursor;
    bool isSubEmitter, deferSubEmission, supportsProcedural, proceduralInvalidated, culled;
    double cullTime;
    int32_t numLoops;
    Matrix4x4f emitterMatrix, inverseEmitterMatrix;
    Vector3f emitterVelocity;
    Vector3f emitterScale;
    Vector3f boundsMin, boundsMax;
    float maxSize;
    float time;

    SubEmitterRecord* subEmitterRecords[3]; // birth, collision, death
    int subEmitterRecordCount[3];
    WindZoneRecord* windZones;
    int windZoneCount;
    CollisionPlane* collisionPlanes;
    int collisionPlaneCount;
    SubEmitterRequest* pendingRequests;
    int pendingCount;
    int pendingCapacity;
    DynamicArray<EmissionBatch> emissionBatches;
    float emissionAccumulator[2]; // spacing of the last step, carried fraction
};

// Both from the state's emitter matrix: true when exactly one of the two spaces is world space.
bool GetSpaceConversionMatrix(Matrix4x4f& out, bool simulationInWorld, bool curveInWorld,
                              const Matrix4x4f& emitterMatrix);
bool GetSpaceConversionMatrices(Matrix4x4f& forward, Matrix4x4f& back, bool simulationInWorld,
                                bool curveInWorld, const Matrix4x4f& emitterMatrix);

// The process-wide counter behind a zero randomSeed: 4920 first, a new value at every call.
uint32_t NextFreshParticleSeed();
inline uint32_t ResolveParticleSeed(uint32_t randomSeed)
{
    return randomSeed != 0 ? randomSeed : NextFreshParticleSeed();
}
