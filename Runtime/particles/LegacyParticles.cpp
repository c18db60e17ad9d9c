/*
 * Simulates the legacy particles: emitters create them, the animator ages and moves them, and the
 * collider bounces them off the scene. UpdateAllEmitters walks a linked list of active emitters,
 * and Simulate passes the particle array and a ParticleEmitterInfo to the companions on the same
 * GameObject, in the order emit, animate, collide, request a redraw. New particles go through
 * Emit, which grows the array and lets the subclass's SetupParticles fill the new tail. Four
 * fixed-seed generators supply the random values, so changing the number or order of draws changes
 * every later particle.
 */
#include "Runtime/particles/LegacyParticles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/core/geometry/Ray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/registries/CallbackSlots.h"
#include "Runtime/Mono/ObjectQueries.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/particles/ParticleSystem.h"

namespace
{
const float kTwoPi = 6.2831855f;
const float kPi = 3.1415927f;
// Cuts off infinite lifetimes. Infinity divided by infinity would turn the life ratio used for
// colours and tiles into NaN.
const float kMaxEnergy = 1e20f;
const int kLevelLoadedCallbackGroup = 0;

// Ends of the intrusive list of active emitters, in the order they were linked. Both are null when
// the list is empty.
ParticleEmitter* s_ListHead = nullptr;
ParticleEmitter* s_ListTail = nullptr;

Particle ZeroParticle()
{
    Particle p;
    std::memset(static_cast<void*>(&p), 0, sizeof(p));
    return p;
}

// Growing keeps the existing particles and fills the new ones with zero bytes, which is what a
// particle holds if a SetupParticles never reaches it.
void ResizeParticles(ParticleArray& particles, uint32_t n)
{
    particles.ResizeFill(n, ZeroParticle());
}

// For x >= 0 only; pow of a negative base with a fractional exponent gives NaN.
float CubeRoot(float x)
{
    return std::pow(x, 0.33333334f);
}

template <class T> T* FindCompanion(Velto::Component& component, int classID)
{
    Velto::GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? static_cast<T*>(gameObject->FindComponentOfClass(classID)) : nullptr;
}

Vector3f Mul(const Matrix3x3f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

// The unit-ball point of three draws, stretched per axis.
Vector3f RandomBallPoint(Rand& random, const Vector3f& scale)
{
    // A uniform cosine spreads directions evenly over the sphere, and the cube root spreads the
    // radius evenly over the volume: a draw of 0.125 gives radius 0.5, which encloses one eighth
    // of the ball.
    const float c = 1.0f - 2.0f * random.GetFloat();
    const float theta = kTwoPi * (1.0f - random.GetFloat());
    const float rho = CubeRoot(random.GetFloat());
    // The max keeps a rounding error from handing sqrt a negative number.
    const float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
    return Vector3f(scale.x * rho * s * std::cos(theta), scale.y * rho * s * std::sin(theta),
                    scale.z * rho * c);
}

// Random velocity, rotation, angular velocity, colour and size of a new particle.
void FinishParticle(const ParticleEmitter& e, Rand& random, Particle& p, const Matrix3x3f& R)
{
    p.velocity += Mul(R, RandomBallPoint(random, e.rndVelocity));
    // A value is drawn only when rndRotation is set, so toggling the flag shifts all later draws
    // of this generator.
    p.rotation = e.rndRotation ? kTwoPi * (1.0f - random.GetFloat()) : 0.0f;
    const float r = random.GetFloat();
    // Degrees become radians, with a random part of either sign: 90 with a spread of 30 and r =
    // 0.25 gives 105 degrees, about 1.833 radians.
    p.angularVelocity = (e.angularVelocity + e.rndAngularVelocity * (1.0f - 2.0f * r)) / 360.0f * 2.0f * kPi;
}

void FinishColorAndSize(const ParticleEmitter& e, Rand& random, Particle& p)
{
    p.color = ColorRGBAByte(255, 255, 255, 255);
    const float r = random.GetFloat();
    // r = 0 gives the maximum and r = 1 the minimum: sizes 1 to 3 with r = 0.25 give 2.5.
    p.size = e.minSize * r + e.maxSize * (1.0f - r);
}

// The caller passes the length of v. Very short vectors return zero, so no division by nearly zero
// can blow up a velocity.
Vector3f SafeNormalize(const Vector3f& v, float length)
{
    return length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

// ---- Shared pieces ------------------------------------------------------------------------

void ParticleEmitterInfo::ResetBounds()
{
    // The box starts inside out, so the first Encapsulate collapses it onto that point. Until then
    // its limits are infinite, which is why readers check for an empty particle array first.
    const float inf = std::numeric_limits<float>::infinity();
    boundsMin = Vector3f(inf, inf, inf);
    boundsMax = Vector3f(-inf, -inf, -inf);
}

void ParticleEmitterInfo::Encapsulate(const Vector3f& p)
{
    for (int a = 0; a < 3; ++a)
    {
        boundsMin[a] = std::min(boundsMin[a], p[a]);
        boundsMax[a] = std::max(boundsMax[a], p[a]);
    }
}

// Each kind of component has its own generator, so draws by one do not shift the sequence of
// another.
Rand& GetEmitterRandom()
{
    static Rand s_Rand(5);
    return s_Rand;
}
Rand& GetEllipsoidEmitterRandom()
{
    static Rand s_Rand(3);
    return s_Rand;
}
Rand& GetMeshEmitterRandom()
{
    static Rand s_Rand(4);
    return s_Rand;
}
Rand& GetAnimatorRandom()
{
    static Rand s_Rand(2);
    return s_Rand;
}

// The seeds must match those in the static initialisers above, so that a reset equals a fresh
// start.
void ResetLegacyParticleRandoms()
{
    GetEmitterRandom().SetSeed(5);
    GetEllipsoidEmitterRandom().SetSeed(3);
    GetMeshEmitterRandom().SetSeed(4);
    GetAnimatorRandom().SetSeed(2);
}

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 128. NaN fails the first comparison and
// becomes 0.
uint8_t LegacyColorChannelToByte(float value)
{
    const float v = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return uint8_t(v * 255.0f + 0.5f);
}

// ---- ParticleEmitter ----------------------------------------------------------------------

ParticleEmitter::ParticleEmitter(int memLabel, int creationMode)
    : Super(memLabel, creationMode), minSize(0.1f), maxSize(0.1f), minEnergy(3.0f), maxEnergy(3.0f),
      minEmission(50.0f), maxEmission(50.0f), emitterVelocityScale(0.05f), worldVelocity(0.0f, 0.0f, 0.0f),
      localVelocity(0.0f, 0.0f, 0.0f), tangentVelocity(0.0f, 0.0f, 0.0f), rndVelocity(0.0f, 0.0f, 0.0f),
      useWorldSpace(true), rndRotation(false), rndAngularVelocity(0.0f), angularVelocity(0.0f),
      m_OneShot(false), m_EmitterPosition(0.0f, 0.0f, 0.0f), m_PreviousEmitterPosition(0.0f, 0.0f, 0.0f),
      m_Particles(kMemParticles), m_EmissionRemainder(0.0f), m_Enabled(true), m_Emit(true), m_FirstEmit(true),
      m_Linked(false), m_Previous(nullptr), m_Next(nullptr)
{
}

// A destroyed emitter left in the list would leave its neighbours pointing at freed memory.
ParticleEmitter::~ParticleEmitter()
{
    Unlink();
}

void ParticleEmitter::InitializeClass()
{
    ResetLegacyParticleRandoms();
    // Identical scenes emit identically: every load starts the class generators again.
    GetCallbackTable().Add(kLevelLoadedCallbackGroup, &ResetLegacyParticleRandoms);
}

void ParticleEmitter::CleanupClass()
{
    // Takes out the same group and function pair that InitializeClass added, so the two calls must
    // stay matched.
    GetCallbackTable().Remove(kLevelLoadedCallbackGroup, &ResetLegacyParticleRandoms);
}

template <class TransferFunction> void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The strings are the stored names and need not match the field names, as with useWorldSpace
    // below. Changing a name or the order changes how existing data is read.
    transfer.Transfer(m_Enabled, "m_Enabled", 0x1);
    transfer.Transfer(m_Emit, "m_Emit", 0x800);
    // The two bools before this leave the stream off a four-byte boundary.
    transfer.Align();
    transfer.Transfer(minSize, "minSize", 0x800);
    transfer.Transfer(maxSize, "maxSize", 0x800);
    transfer.Transfer(minEnergy, "minEnergy", 0x800);
    transfer.Transfer(maxEnergy, "maxEnergy", 0x800);
    transfer.Transfer(minEmission, "minEmission", 0x800);
    transfer.Transfer(maxEmission, "maxEmission", 0x800);
    transfer.Transfer(worldVelocity, "worldVelocity", 0x800);
    transfer.Transfer(localVelocity, "localVelocity", 0x800);
    transfer.Transfer(rndVelocity, "rndVelocity", 0x800);
    transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(tangentVelocity, "tangentVelocity");
    transfer.Transfer(angularVelocity, "angularVelocity", 0x800);
    transfer.Transfer(rndAngularVelocity, "rndAngularVelocity", 0x800);
    transfer.Transfer(rndRotation, "rndRotation", 0x800);
    transfer.Transfer(useWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}
IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

float ParticleEmitter::FrameDeltaTime()
{
    // Without a host the step is 0, and UpdateAllEmitters then does nothing.
    const ParticleSystemHost* host = GetParticleSystemHost();
    return host != nullptr && host->deltaTime != nullptr ? host->deltaTime() : 0.0f;
}

// Appends at the tail. Unlinking first means that an emitter can never be in the list twice;
// linking it again moves it to the end.
void ParticleEmitter::Link()
{
    Unlink();
    m_Previous = s_ListTail;
    m_Next = nullptr;
    if (s_ListTail != nullptr)
        s_ListTail->m_Next = this;
    else
        s_ListHead = this;
    s_ListTail = this;
    m_Linked = true;
}

void ParticleEmitter::Unlink()
{
    // Calling this on an unlisted emitter does nothing, so Deactivate and the destructor may both
    // call it.
    if (!m_Linked)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_ListHead = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    else
        s_ListTail = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
}

void ParticleEmitter::UpdateAllEmitters()
{
    const float dt = FrameDeltaTime();
    // Steps this short, including a zero step, are skipped entirely: nothing is emitted, aged or
    // moved.
    if (dt < 0.0001f)
        return;
    // The walk works on a copy: a step's handlers may deactivate or destroy any emitter. Those
    // still listed when their turn comes are stepped; destruction waits until the walk is over.
    std::vector<int> ids;
    // Instance IDs are stored, not pointers, because an ID can be looked up again after a handler
    // ran while a pointer might dangle. Emitters linked during the walk wait for the next call.
    for (ParticleEmitter* e = s_ListHead; e != nullptr; e = e->m_Next)
        ids.push_back(e->GetInstanceID());
    const int forbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(1);
    for (int id : ids)
    {
        ParticleEmitter* e = DynamicObjectCast<ParticleEmitter>(Object::IDToPointer(id));
        if (e != nullptr && e->IsListed())
            e->Simulate(dt);
    }
    // Puts back the value found on entry, not 0, in case a caller had already forbidden immediate
    // destruction.
    SetImmediateDestroyForbidden(forbidden);
}

// Changes the list only when the state differs, so an emitter that is already listed keeps its
// place.
void ParticleEmitter::UpdateManagerState(bool active)
{
    if (active && !IsListed())
        Link();
    else if (!active && IsListed())
        Unlink();
}

// Makes both positions equal. New particles are spread along the line between them and inherit
// velocity from its length, so after this call they start at the emitter, without a streak from an
// older place.
void ParticleEmitter::ResetEmitterPosition()
{
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (useWorldSpace && transform != nullptr)
        m_EmitterPosition = m_PreviousEmitterPosition = transform->GetPosition();
    else
        m_EmitterPosition = m_PreviousEmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
}

void ParticleEmitter::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    Velto::GameObject* gameObject = GetGameObject();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    if (active)
        ResetEmitterPosition();
    // TimedEmit fires a one-shot burst only into an empty array, so loaded particles would hold
    // the burst back.
    if (m_OneShot)
        ClearParticles();
    UpdateManagerState(active);
}

// The particles stay in the array. hadEverEmitted is cleared because CheckAutodestruct reads it as
// proof that emission has begun.
void ParticleEmitter::Deactivate(int operation)
{
    Super::Deactivate(operation);
    m_Info.hadEverEmitted = false;
    Unlink();
}

void ParticleEmitter::InitParticleEnergy(Rand& random, Particle& particle, float deltaTime) const
{
    const float r = random.GetFloat();
    float e = minEnergy * r + maxEnergy * (1.0f - r);
    e = e < 0.0f ? 0.0f : std::min(e, kMaxEnergy);
    particle.startEnergy = e;
    // The animator subtracts deltaTime later in the same step, so that much is added in advance,
    // plus a little so that even a lifetime of 0 survives it. With e = 3 and a step of 0.02,
    // energy starts at 3.021 and is 3.001 after the first update, while startEnergy stays 3.
    particle.energy = e + deltaTime + 0.001f;
}

// Gives the velocity common to all particles of one emission and the rotation from emitter to
// simulation space. invDeltaTime turns the emitter's movement into a velocity; passing 0 leaves
// that movement out.
void ParticleEmitter::CalcBaseVelocityAndRotation(Vector3f& baseVelocity, Matrix3x3f& rotation,
                                                  float invDeltaTime)
{
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    const Quaternionf q =
        transform != nullptr ? transform->GetRotation() : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    if (useWorldSpace)
    {
        if (transform != nullptr)
            m_EmitterPosition = transform->GetPosition();
        QuaternionToMatrix3x3(q, rotation);
        // Local velocity is rotated into the world and a share of the emitter's own speed is
        // added. A move of 0.5 in 0.1 seconds at scale 0.05 adds 0.5 * 10 * 0.05 = 0.25.
        baseVelocity = Mul(rotation, localVelocity) + worldVelocity +
                       (m_EmitterPosition - m_PreviousEmitterPosition) * invDeltaTime * emitterVelocityScale;
    }
    else
    {
        rotation.SetIdentity();
        Matrix3x3f inverse;
        // Particles live in the emitter's space here, so the world velocity is turned back into
        // it. The conjugate of a unit quaternion is its inverse.
        QuaternionToMatrix3x3(Quaternionf(-q.x, -q.y, -q.z, q.w), inverse);
        baseVelocity = localVelocity + Mul(inverse, worldVelocity);
    }
}

// Runs one step for this emitter and its companions. The order matters: the animator moves the
// particles first, because the collider tests the path they have just travelled and extends the
// bounds the animator rebuilt.
void ParticleEmitter::Simulate(float deltaTime)
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !m_Enabled)
        return;
    // The companions read these values, so they are refreshed before any of them runs. The
    // animator may then raise maxParticleSize to allow for growth.
    m_Info.maxEmitterParticleSize = m_Info.maxParticleSize = maxSize;
    m_Info.maxEnergy = maxEnergy < 0.0f ? 0.0f : std::min(maxEnergy, kMaxEnergy);
    m_Info.useWorldSpace = useWorldSpace;
    if (m_Emit)
        m_Info.hadEverEmitted = true;
    m_Info.isEmitting = m_Emit;
    ParticleAnimator* animator = FindCompanion<ParticleAnimator>(*this, kClassIDParticleAnimator);
    if (m_Emit)
    {
        // A one-shot emitter that has run empty and is due for destruction must not fire again. A
        // new burst would fill the array, and the animator destroys the object only when it finds
        // the array empty.
        if (!(animator != nullptr && m_OneShot && m_Particles.Size() == 0 &&
              animator->CheckAutodestruct(m_Info)))
            TimedEmit(deltaTime);
    }
    if (animator != nullptr)
        animator->Update(m_Particles, m_Info, deltaTime);
    if (WorldParticleCollider* collider =
            FindCompanion<WorldParticleCollider>(*this, kClassIDWorldParticleCollider))
        collider->CollideParticles(m_Particles, m_Info, deltaTime);
    // Requested even with no particles left, so that the renderer can notice the empty array and
    // switch itself off.
    if (ParticleRenderer* renderer = FindCompanion<ParticleRenderer>(*this, kClassIDParticleRenderer))
        renderer->RequestUpdate();
}

// Works out how many particles this step owes and emits them. The reserved capacity acts as the
// ceiling: a whole burst for one-shot emitters, otherwise emission rate times lifetime.
void ParticleEmitter::TimedEmit(float deltaTime)
{
    uint32_t reserve;
    if (m_OneShot)
        reserve = uint32_t(std::min(maxEmission, float(kMaxLegacyParticles)) + 0.5f);
    else
    {
        // The float sum rounds an exact integer n up to n + 1: 50 x 3 reserves 151.
        const volatile float product = std::min(maxEmission * maxEnergy, float(kMaxLegacyParticles));
        // volatile forces each step to round to float. In wider precision the sum for 150 would
        // stay just below 151, and 150 would be reserved.
        const volatile float sum = product + 0.99999994f;
        reserve = uint32_t(std::max(0.0f, float(sum)));
    }
    if (m_Particles.Capacity() < reserve)
        m_Particles.Reserve(reserve);
    // Drawn at every call, even when a one-shot emitter then emits nothing, so the generator
    // advances once per timed emission.
    const float r = GetEmitterRandom().GetFloat();
    float emission = minEmission * r + maxEmission * (1.0f - r);
    emission = std::min(emission, float(reserve));
    int count;
    if (m_OneShot)
        count = m_Particles.Size() == 0 ? int(emission + 0.5f) : 0;
    else
    {
        // The fraction is carried over to the next step. At 50 per second and steps of 0.05, the
        // first step has 2.5, emits 2 and keeps 0.5; the next has 3.0 and emits 3.
        const float x = emission * deltaTime + m_EmissionRemainder;
        count = x > 0.0f ? int(x) : 0;
        m_EmissionRemainder = x - float(count);
    }
    // Stays within the capacity, so timed emission does not make the array grow its storage.
    count = std::min(count, int(m_Particles.Capacity()) - int(m_Particles.Size()));
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (useWorldSpace && transform != nullptr)
    {
        // The previous position advances even when nothing is emitted. Otherwise the next
        // particles would be spread over several steps of movement.
        m_PreviousEmitterPosition = m_EmitterPosition;
        m_EmitterPosition = transform->GetPosition();
    }
    else
        m_EmitterPosition = m_PreviousEmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    if (count >= 1)
        Emit(count, deltaTime > 0.00001f ? 1.0f / deltaTime : 1.0f);
}

void ParticleEmitter::Emit(int count, float invDeltaTime)
{
    if (count <= 0)
        return;
    // The stored positions mean nothing before the first emission, so they are set to the present
    // place; otherwise the first particles would stretch from the old values.
    if (m_FirstEmit)
    {
        ResetEmitterPosition();
        m_FirstEmit = false;
    }
    const uint32_t oldSize = m_Particles.Size();
    // The sum is done in 64 bits so that a huge count cannot overflow. Anything above the limit is
    // dropped silently.
    const uint32_t newSize = uint32_t(std::min<int64_t>(int64_t(oldSize) + count, kMaxLegacyParticles));
    if (newSize <= oldSize)
        return;
    ResizeParticles(m_Particles, newSize);
    Vector3f baseVelocity;
    Matrix3x3f rotation;
    CalcBaseVelocityAndRotation(baseVelocity, rotation, invDeltaTime);
    // The array must already have its final size here: SetupParticles fills from oldSize to the
    // end and leaves older particles alone.
    SetupParticles(m_Particles, baseVelocity, rotation, int(oldSize));
}

// Script emission takes place at the present position. Equal positions and an inverse step of 0
// both keep the emitter's movement out of the velocity.
void ParticleEmitter::EmitFromScript(int count)
{
    ResetEmitterPosition();
    Emit(count, 0.0f);
}

// Adds one particle with the caller's values and draws nothing at random. Angles come in degrees
// and are stored in radians, and color must hold four floats. When the array is full the call is
// ignored.
void ParticleEmitter::EmitParticle(const Vector3f& position, const Vector3f& velocity, float size,
                                   float energy, const float color[4], float rotationDegrees,
                                   float angularVelocityDegrees)
{
    if (m_Particles.Size() >= kMaxLegacyParticles)
        return;
    Particle p;
    p.position = position;
    p.velocity = velocity;
    p.size = size;
    p.rotation = rotationDegrees / 360.0f * 2.0f * kPi;
    p.angularVelocity = angularVelocityDegrees / 360.0f * 2.0f * kPi;
    p.energy = p.startEnergy = energy;
    p.color = ColorRGBAByte(LegacyColorChannelToByte(color[0]), LegacyColorChannelToByte(color[1]),
                            LegacyColorChannelToByte(color[2]), LegacyColorChannelToByte(color[3]));
    m_Particles.PushBack(p);
    // Widens the present bounds, since the animator rebuilds them only at its next update.
    m_Info.Encapsulate(position);
    Velto::GameObject* gameObject = GetGameObject();
    UpdateManagerState(gameObject != nullptr && gameObject->IsActiveInHierarchy());
}

void ParticleEmitter::ClearParticles()
{
    ResizeParticles(m_Particles, 0);
    Velto::GameObject* gameObject = GetGameObject();
    UpdateManagerState(gameObject != nullptr && gameObject->IsActiveInHierarchy());
}

// Copies a range out in script units: degrees, and colours as 0..1. out must have room for count
// entries. A range that does not fit copies nothing, while a count of 0 at the very end is valid.
bool ParticleEmitter::ReadParticles(ScriptLegacyParticle* out, int first, int count) const
{
    // Adding in 64 bits keeps a large first plus count from wrapping around and passing the test.
    if (first < 0 || count < 0 || int64_t(first) + count > int64_t(m_Particles.Size()))
    {
        VELTO_LOG_ERROR("Reading out of bounds particles");
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        const Particle& p = m_Particles[uint32_t(first + i)];
        ScriptLegacyParticle& s = out[i];
        s.position = p.position;
        s.velocity = p.velocity;
        s.size = p.size;
        // Pi radians become pi * 0.5 / pi * 360 = 180 degrees.
        s.rotation = p.rotation * 0.5f / kPi * 360.0f;
        s.angularVelocity = p.angularVelocity * 0.5f / kPi * 360.0f;
        s.energy = p.energy;
        s.startEnergy = p.startEnergy;
        for (int c = 0; c < 4; ++c)
            s.color[c] = float(p.color[c]) / 255.0f;
    }
    return true;
}

// Replaces all particles with the script's. Counts above the limit are cut with an error logged,
// and negative ones count as 0, which empties the array.
void ParticleEmitter::AssignParticles(const ScriptLegacyParticle* in, int count)
{
    if (count > kMaxLegacyParticles)
    {
        char message[64];
        snprintf(message, sizeof(message), "You are assigning more than %d particles",
                 int(kMaxLegacyParticles));
        VELTO_LOG_ERROR(message);
        count = kMaxLegacyParticles;
    }
    count = std::max(count, 0);
    m_Info.ResetBounds();
    ResizeParticles(m_Particles, uint32_t(count));
    uint32_t write = 0;
    for (int i = 0; i < count; ++i)
    {
        const ScriptLegacyParticle& s = in[i];
        Particle& p = m_Particles[write];
        p.position = s.position;
        m_Info.Encapsulate(s.position);
        p.velocity = s.velocity;
        p.size = s.size;
        p.rotation = s.rotation / 360.0f * 2.0f * kPi;
        p.angularVelocity = s.angularVelocity / 360.0f * 2.0f * kPi;
        p.energy = s.energy;
        // Keeps energy / startEnergy at or below 1 even if the script gave a smaller start value.
        p.startEnergy = std::max(s.startEnergy, s.energy);
        p.color = ColorRGBAByte(LegacyColorChannelToByte(s.color[0]), LegacyColorChannelToByte(s.color[1]),
                                LegacyColorChannelToByte(s.color[2]), LegacyColorChannelToByte(s.color[3]));
        // A dead entry does not advance write, so the next one overwrites it. Energies 1, 0, 2
        // leave two particles, the first and the third, and the resize below cuts off the rest.
        if (s.energy > 0.0f)
            ++write;
    }
    ResizeParticles(m_Particles, write);
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (emit == m_Emit)
        return;
    m_Emit = emit;
    Velto::GameObject* gameObject = GetGameObject();
    UpdateManagerState(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    // Movement made while emission was off must not spread or speed up the first new particles.
    if (emit)
        ResetEmitterPosition();
}

// ---- EllipsoidParticleEmitter -------------------------------------------------------------

EllipsoidParticleEmitter::EllipsoidParticleEmitter(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Ellipsoid(1.0f, 1.0f, 1.0f), m_MinEmitterRange(0.0f)
{
}

template <class TransferFunction> void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The base class data ends with bools, so the stream is aligned again before the vector.
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", 0x800);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}
IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

void EllipsoidParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& v,
                                              const Matrix3x3f& R, int firstIndex)
{
    const float dt = FrameDeltaTime();
    // Only the tail added by Emit is set up. Each new position widens the bounds, so they also
    // cover particles the animator has not yet seen.
    for (uint32_t i = uint32_t(firstIndex); i < particles.Size(); ++i)
    {
        SetupParticle(particles[i], v, R, dt);
        m_Info.Encapsulate(particles[i].position);
    }
}

// Places one particle in the ellipsoid and gives it all its starting values. The energy draw, the
// five position draws and the shared tail must keep this order for the random sequence to stay the
// same.
void EllipsoidParticleEmitter::SetupParticle(Particle& p, const Vector3f& v, const Matrix3x3f& R, float dt)
{
    Rand& random = GetEllipsoidEmitterRandom();
    InitParticleEnergy(random, p, dt);
    // Separate declarators run in order, so r1 to r5 are drawn in sequence. As arguments of one
    // call, their order would be unspecified.
    const float r1 = random.GetFloat(), r2 = random.GetFloat(), r3 = random.GetFloat(),
                r4 = random.GetFloat(), r5 = random.GetFloat();
    // r1 gives the particle a random age within the step and moves it that far along v; r2 picks a
    // point on the emitter's path. Together they stop the particles of one step from clumping.
    p.position = m_PreviousEmitterPosition + v * (dt * (1.0f - r1)) +
                 (m_EmitterPosition - m_PreviousEmitterPosition) * r2;
    const float c = 1.0f - 2.0f * r3;
    const float theta = kTwoPi * (1.0f - r4);
    const float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
    // Blends between 1 and m_MinEmitterRange before the cube root. A range of 0 fills the
    // ellipsoid, 1 leaves only its surface, and 0.125 keeps the inner half of the radius empty.
    const float rho = CubeRoot((1.0f - r5) + r5 * m_MinEmitterRange);
    const Vector3f L(m_Ellipsoid.x * rho * s * std::cos(theta), m_Ellipsoid.y * rho * s * std::sin(theta),
                     m_Ellipsoid.z * rho * c);
    p.position += Mul(R, L);
    p.velocity = v;
    FinishParticle(*this, random, p, R);
    // A is horizontal and at right angles to L.
    const Vector3f A = SafeNormalize(Vector3f(L.z, 0.0f, -L.x), std::sqrt(L.x * L.x + L.z * L.z));
    const Vector3f B = SafeNormalize(Vector3f(L.x, 0.0f, -L.y), std::sqrt(L.x * L.x + L.y * L.y));
    // C points from the centre through the spawn point, so tangentVelocity.z pushes outwards. At
    // the centre itself it is zero.
    const Vector3f C = SafeNormalize(L, Magnitude(L));
    p.velocity += Mul(R, A * tangentVelocity.x);
    p.velocity += Mul(R, B * tangentVelocity.y);
    p.velocity += Mul(R, C * tangentVelocity.z);
    FinishColorAndSize(*this, random, p);
}

// ---- MeshParticleEmitter ------------------------------------------------------------------

MeshParticleEmitter::MeshParticleEmitter(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_InterpolateTriangles(false), m_Systematic(false),
      m_MinNormalVelocity(0.0f), m_MaxNormalVelocity(0.0f), m_VertexCursor(0)
{
}

void MeshParticleEmitter::Reset()
{
    Super::Reset();
    m_InterpolateTriangles = m_Systematic = false;
    m_MinNormalVelocity = m_MaxNormalVelocity = 0.0f;
}

template <class TransferFunction> void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)

namespace
{
// S applies the transform's scale to mesh points, which R then rotates. N already contains both
// scale and rotation, so normals need no further turn.
struct MeshSource
{
    const Vector3f* positions = nullptr;
    const Vector3f* normals = nullptr;
    Matrix4x4f S;
    Matrix3x3f N;
};

// Energy, then the spawn point and normal already chosen, then the shared tail.
void SetupFromPoint(MeshParticleEmitter& e, Particle& p, const Vector3f& point, const Vector3f* normal,
                    const Vector3f& v, const Matrix3x3f& R, const MeshSource& source, float dt,
                    const Vector3f& previous, const Vector3f& current)
{
    // The caller has drawn the energy and chosen the point by now. The draws here follow from the
    // same generator.
    Rand& random = GetMeshEmitterRandom();
    const Vector3f local = source.S.MultiplyPoint3(point);
    Vector3f n(0.0f, 0.0f, 0.0f);
    // Without a normal n stays zero, so the particle gets no normal velocity; r3 is still drawn
    // and the sequence does not change.
    if (normal != nullptr)
    {
        n = source.N.MultiplyVector3(*normal);
        n = SafeNormalize(n, Magnitude(n));
    }
    const float r1 = random.GetFloat(), r2 = random.GetFloat(), r3 = random.GetFloat();
    p.position = previous + v * (dt * (1.0f - r1)) + (current - previous) * r2 + Mul(R, local);
    // Adds a speed between the two normal velocities along the surface normal: r3 = 0 gives the
    // maximum, 1 the minimum.
    const float speed = e.m_MinNormalVelocity * r3 + e.m_MaxNormalVelocity * (1.0f - r3);
    p.velocity = v + n * speed;
    FinishParticle(e, random, p, R);
    FinishColorAndSize(e, random, p);
}

// k is the last corner of the strip triangle, so it must be at least 2.
bool Degenerate(const uint16_t* idx, uint32_t k)
{
    return idx[k - 2] == idx[k - 1] || idx[k - 1] == idx[k] || idx[k - 2] == idx[k];
}
} // namespace

// Chooses a spawn point on the first sub-mesh for each new particle: vertices in turn when
// systematic, random points on triangles when interpolating, otherwise random vertices. With no
// usable mesh, everything spawns at the emitter's origin.
void MeshParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& v, const Matrix3x3f& R,
                                         int firstIndex)
{
    const float dt = FrameDeltaTime();
    Mesh* mesh = m_Mesh;
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    MeshSource source;
    source.S.SetIdentity();
    if (transform != nullptr)
        transform->GetWorldScaleMatrix(source.S);
    Matrix3x3f RS;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += R.Get(r, k) * source.S.Get(k, c);
            RS.Get(r, c) = sum;
        }
    source.N = RS;
    // The inverse transpose keeps normals at right angles to the surface under uneven scale.
    // Scaling x by 2 turns the surface direction (1, -1, 0) into (2, -1, 0) and the normal (1, 1,
    // 0) into (0.5, 1, 0); their dot product is still 0.
    source.N.InvertTranspose();
    Rand& random = GetMeshEmitterRandom();
    const Vector3f previous = m_PreviousEmitterPosition, current = m_EmitterPosition;
    const uint32_t end = particles.Size();

    std::vector<Vector3f> positions, normals;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0, vertexCount = 0;
    int topology = 0;
    // The tests run left to right, so the sub-mesh is touched only once the mesh is known to exist
    // and to have one.
    const bool usable = mesh != nullptr && mesh->GetSubMeshCount() >= 1 &&
                        mesh->GetSubMeshFast(0).indexCount > 0 && mesh->GetVertexCount() > 0 &&
                        mesh->GetSubMeshIndexData(0) != nullptr;
    if (usable)
    {
        vertexCount = mesh->GetVertexCount();
        positions.resize(vertexCount);
        mesh->GetVertices(positions.data());
        // When the mesh has no normals the vector stays empty, and the lambdas below then pass
        // null.
        if (mesh->GetChannelMask() & 0x2)
        {
            normals.resize(vertexCount);
            mesh->GetNormals(normals.data());
        }
        indices = mesh->GetSubMeshIndexData(0);
        indexCount = mesh->GetSubMeshFast(0).indexCount;
        topology = mesh->GetSubMeshFast(0).topology;
    }
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    auto fromVertex = [&](Particle& p, uint32_t vertex)
    {
        InitParticleEnergy(random, p, dt);
        SetupFromPoint(*this, p, positions[vertex], normals.empty() ? nullptr : &normals[vertex], v, R,
                       source, dt, previous, current);
        m_Info.Encapsulate(p.position);
    };
    auto onTriangle = [&](Particle& p, uint32_t i0, uint32_t i1, uint32_t i2)
    {
        float u = random.GetFloat(), w = random.GetFloat();
        // Two draws cover a square; folding the far half back gives an even spread over the
        // triangle. 0.7 and 0.6 become 0.3 and 0.4, leaving a third weight of 0.3.
        if (u + w > 1.0f)
            u = 1.0f - u, w = 1.0f - w;
        const float x = 1.0f - u - w;
        const Vector3f point = positions[i0] * u + positions[i1] * w + positions[i2] * x;
        Vector3f normal;
        if (!normals.empty())
            normal = normals[i0] * u + normals[i1] * w + normals[i2] * x;
        SetupFromPoint(*this, p, point, normals.empty() ? nullptr : &normal, v, R, source, dt, previous,
                       current);
        m_Info.Encapsulate(p.position);
    };

    // One point at the origin stands in for the mesh. Returning here also keeps the zero
    // vertexCount away from the modulo further down.
    if (!usable)
    {
        positions.assign(1, zero);
        normals.clear();
        for (uint32_t i = uint32_t(firstIndex); i < end; ++i)
            fromVertex(particles[i], 0);
        return;
    }
    // Indices past the vertex data would read outside the channels: such a mesh spawns on vertices.
    bool indicesValid = true;
    for (uint32_t k = 0; k < indexCount; ++k)
        if (indices[k] >= vertexCount)
        {
            indicesValid = false;
            break;
        }
    if (m_Systematic)
    {
        // The cursor persists between calls so that emission goes on where it stopped. It is
        // checked because the mesh may now have fewer vertices.
        if (m_VertexCursor >= int(vertexCount) || m_VertexCursor < 0)
            m_VertexCursor = 0;
        for (uint32_t i = uint32_t(firstIndex); i < end; ++i)
        {
            fromVertex(particles[i], uint32_t(m_VertexCursor));
            // With 4 vertices and the cursor at 3, two particles use vertices 3 and 0.
            m_VertexCursor = m_VertexCursor + 1 >= int(vertexCount) ? 0 : m_VertexCursor + 1;
        }
        return;
    }
    if (m_InterpolateTriangles && indicesValid &&
        (topology == kPrimitiveTriangles || topology == kPrimitiveTriangleStrip))
    {
        if (topology == kPrimitiveTriangles)
        {
            const uint32_t T = indexCount / 3;
            // Guards the modulo below against zero. Indices left over after the last full triple
            // are never used.
            if (T >= 1)
            {
                for (uint32_t i = uint32_t(firstIndex); i < end; ++i)
                {
                    Particle& p = particles[i];
                    InitParticleEnergy(random, p, dt);
                    const uint32_t k = random.Get() % T;
                    onTriangle(p, indices[3 * k], indices[3 * k + 1], indices[3 * k + 2]);
                }
                return;
            }
        }
        else
        {
            // Only whole, non-degenerate triangles are drawn from; without any the strip spawns on vertices.
            uint32_t good = 0;
            for (uint32_t k = 2; k < indexCount; ++k)
                good += Degenerate(indices, k) ? 0 : 1;
            // good > 0 also guarantees that the redraw loop below has a triangle to find; with
            // joints only it would never end.
            if (indexCount >= 3 && good > 0)
            {
                const uint32_t n = indexCount;
                for (uint32_t i = uint32_t(firstIndex); i < end; ++i)
                {
                    Particle& p = particles[i];
                    InitParticleEnergy(random, p, dt);
                    // Gives the last corner of a triangle, from 2 to n - 1, so k - 2 stays inside
                    // the strip.
                    uint32_t k = random.Get() % (n - 2) + 2;
                    while (Degenerate(indices, k))
                    {
                        // Draw again and walk up to the next whole triangle; past the end, draw again.
                        do
                        {
                            k = random.Get() % (n - 2) + 2;
                            while (k < n && Degenerate(indices, k))
                                ++k;
                        } while (k >= n);
                    }
                    onTriangle(p, indices[k - 2], indices[k - 1], indices[k]);
                }
                return;
            }
        }
        // No whole triangle: fall through to a vertex spawn.
    }
    else if (m_InterpolateTriangles && indicesValid)
        return; // other topologies leave the new particles zero-filled
    // Reached without interpolation, with indices out of range, or when no whole triangle exists.
    // usable guarantees a vertexCount above 0 for the modulo.
    for (uint32_t i = uint32_t(firstIndex); i < end; ++i)
    {
        Particle& p = particles[i];
        InitParticleEnergy(random, p, dt);
        const uint32_t vertex = random.Get() % vertexCount;
        SetupFromPoint(*this, p, positions[vertex], normals.empty() ? nullptr : &normals[vertex], v, R,
                       source, dt, previous, current);
        m_Info.Encapsulate(p.position);
    }
}

// ---- ParticleAnimator ---------------------------------------------------------------------

ParticleAnimator::ParticleAnimator(int memLabel, int creationMode)
    : Super(memLabel, creationMode), worldRotationAxis(0.0f, 0.0f, 0.0f), localRotationAxis(0.0f, 0.0f, 0.0f),
      rndForce(0.0f, 0.0f, 0.0f), force(0.0f, 0.0f, 0.0f), damping(1.0f),
      sizeGrow(0.0f), colorAnimation{ColorRGBAByte(255, 255, 255, 10), ColorRGBAByte(255, 255, 255, 180),
                                     ColorRGBAByte(255, 255, 255, 255), ColorRGBAByte(255, 255, 255, 180),
                                     ColorRGBAByte(255, 255, 255, 10)},
      doesAnimateColor(true), stopSimulation(false), m_AutodestructState(0)
{
}

template <class TransferFunction> void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(doesAnimateColor, "Does Animate Color?");
    transfer.Align();
    static const char* const kNames[5] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                          "colorAnimation[3]", "colorAnimation[4]"};
    for (int i = 0; i < 5; ++i)
        transfer.Transfer(colorAnimation[i], kNames[i], 0x800);
    transfer.Transfer(worldRotationAxis, "worldRotationAxis");
    transfer.Transfer(localRotationAxis, "localRotationAxis");
    transfer.Transfer(sizeGrow, "sizeGrow", 0x800);
    transfer.Transfer(rndForce, "rndForce", 0x800);
    transfer.Transfer(force, "force", 0x800);
    transfer.Transfer(damping, "damping", 0x800);
    // Clamped after reading, so the damping factor in AnimateParticles can never speed particles
    // up.
    damping = std::max(0.0f, std::min(damping, 1.0f));
    transfer.Transfer(stopSimulation, "stopSimulation", 1);
    // The state has three values: 0 is off, 1 waits for the first particles, 2 has seen some. Only
    // on or off is stored, and reading "on" leaves a state of 2 as it is.
    bool autodestruct = m_AutodestructState != 0;
    transfer.Transfer(autodestruct, "autodestruct");
    if (!autodestruct)
        m_AutodestructState = 0;
    else if (m_AutodestructState == 0)
        m_AutodestructState = 1;
}
IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)

bool ParticleAnimator::CheckAutodestruct(const ParticleEmitterInfo& info) const
{
    if (m_AutodestructState == 0 || !IsApplicationPlaying())
        return false;
    // State 1 needs emission to have started and stopped. State 2 is enough by itself, because
    // callers ask only when the array is empty.
    return m_AutodestructState == 2 || (info.hadEverEmitted && !info.isEmitting);
}

void ParticleAnimator::Update(ParticleArray& particles, ParticleEmitterInfo& info, float deltaTime)
{
    if (particles.Size() == 0)
    {
        // The only place where the GameObject is destroyed: the array is empty and the state
        // allows it.
        if (CheckAutodestruct(info))
            if (Velto::GameObject* gameObject = GetGameObject())
                DestroyObjectDelayed(gameObject, -100.0f);
        return;
    }
    // Moves on before the stopSimulation test, so a frozen system also remembers that it has had
    // particles.
    if (m_AutodestructState == 1)
        m_AutodestructState = 2;
    if (stopSimulation)
        return;
    // AnimateParticles adds each surviving position again, so the box shrinks as well as grows. A
    // stopped simulation returned earlier and keeps its old box.
    info.ResetBounds();
    AnimateParticles(particles, info, deltaTime);
    // Upper bound for a particle that grows all its life: size 0.1, growth 1 and energy 3 give 0.1
    // * 2^3 = 0.8. With negative growth the starting size is the largest.
    info.maxParticleSize = sizeGrow >= 0.0f
                               ? info.maxEmitterParticleSize * std::pow(1.0f + sizeGrow, info.maxEnergy)
                               : info.maxEmitterParticleSize;
}

void ParticleAnimator::AnimateParticles(ParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    const Vector3f forceStep = force * dt, rndStep = rndForce * dt;
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    Vector3f axis;
    // The axis has to be in simulation space, so only the part given in the other space is
    // transformed.
    if (info.useWorldSpace)
        axis = worldRotationAxis +
               (transform != nullptr ? transform->TransformDirection(localRotationAxis) : localRotationAxis);
    else
        axis = localRotationAxis + (transform != nullptr
                                        ? transform->InverseTransformDirection(worldRotationAxis)
                                        : worldRotationAxis);
    const Vector3f a = axis * dt;
    // Powers of dt make the result independent of the step length: damping 0.25 gives a factor of
    // 0.5 for half a second, and two such steps give 0.25 again.
    const float dampFactor = std::pow(damping, dt), growFactor = std::pow(1.0f + sizeGrow, dt);
    // Reversed, because the index comes from the remaining energy: a new particle reads the K[4]
    // end, which is colorAnimation[0].
    const ColorRGBAByte K[5] = {colorAnimation[4], colorAnimation[3], colorAnimation[2], colorAnimation[1],
                                colorAnimation[0]};
    // Just below 4, so that k is at most 3 and K[k + 1] stays inside the table.
    const float limit = 4.0f - 0.00001f;
    Rand& random = GetAnimatorRandom();
    for (uint32_t i = 0; i < particles.Size();)
    {
        Particle& p = particles[i];
        p.energy -= dt;
        // The last particle takes the dead one's place and i does not advance, so the moved
        // particle is still aged in this step. Order is not kept. The negated test also removes
        // NaN energies.
        if (!(p.energy > 0.0f))
        {
            p = particles[particles.Size() - 1];
            particles.PopBack();
            continue;
        }
        if (doesAnimateColor)
        {
            // Energy 2.5 of 4 gives x = 2.5, k = 2 and w = 128, halfway from colorAnimation[2] to
            // colorAnimation[1].
            const float ratio = p.startEnergy > 0.0f ? 4.0f * p.energy / p.startEnergy : limit;
            const float x = std::min(ratio, limit);
            const int k = std::max(0, int(x));
            const int w = int((x - float(k)) * 255.0f + 0.5f);
            for (int c = 0; c < 4; ++c)
            {
                const int A = K[k][c], B = K[k + 1][c];
                const int delta = (B - A) * w;
                // Rounds down for both signs. From 255 to 180 with w = 128, delta is -9600, which
                // gives -38 and the result 217; plain integer division would give -37.
                p.color[c] = uint8_t(A + (delta >= 0 ? delta / 256 : -((-delta + 255) / 256)));
            }
        }
        // Three draws for each live particle, even with a zero rndForce, so that setting does not
        // change the sequence.
        const float r1 = random.GetFloat(), r2 = random.GetFloat(), r3 = random.GetFloat();
        const Vector3f u = p.velocity * dampFactor + forceStep +
                           Vector3f(rndStep.x * (1.0f - 2.0f * r1), rndStep.y * (1.0f - 2.0f * r2),
                                    rndStep.z * (1.0f - 2.0f * r3));
        // Adds the cross product of a and u, which turns the velocity about the axis to first
        // order.
        p.velocity = u + Vector3f(a.y * u.z - a.z * u.y, a.z * u.x - a.x * u.z, a.x * u.y - a.y * u.x);
        // Uses the new velocity. The collider relies on that when it steps back by velocity *
        // deltaTime.
        p.position += p.velocity * dt;
        p.size *= growFactor;
        info.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
}

void ParticleAnimator::GetColorAnimation(float out[5][4]) const
{
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 4; ++c)
            out[i][c] = float(colorAnimation[i][c]) / 255.0f;
}

// Rounding to the nearest byte means that colours read with GetColorAnimation and written back
// keep their values.
void ParticleAnimator::SetColorAnimation(const float colors[5][4])
{
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 4; ++c)
            colorAnimation[i][c] = LegacyColorChannelToByte(colors[i][c]);
}

// ---- WorldParticleCollider ----------------------------------------------------------------

WorldParticleCollider::WorldParticleCollider(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_MinKillVelocity(0.0f), m_BounceFactor(0.5f),
      m_CollisionEnergyLoss(0.0f), m_SendCollisionMessage(false)
{
}

void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_MinKillVelocity = 0.0f;
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    // All bits set, so no layer is filtered out of the ray test.
    m_CollidesWith.m_Bits = 0xFFFFFFFFu;
    m_SendCollisionMessage = false;
}

template <class TransferFunction> void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}
IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)

void WorldParticleCollider::CollideParticles(ParticleArray& particles, ParticleEmitterInfo& info,
                                             float deltaTime)
{
    const ParticleSystemHost* host = GetParticleSystemHost();
    IRaycast* raycast = host != nullptr && host->raycast != nullptr ? host->raycast() : nullptr;
    // Without a raycaster the particles pass through everything, and their energy and bounds are
    // left alone.
    if (raycast == nullptr)
        return;
    const float minKill2 = m_MinKillVelocity * m_MinKillVelocity;
    Velto::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    Matrix4x4f toWorld, toLocal;
    toWorld.SetIdentity();
    // World-space particles use the identity, so one path serves both modes. The matrix without
    // scale keeps lengths comparable with p.size.
    if (!info.useWorldSpace && transform != nullptr)
        toWorld = transform->GetLocalToWorldMatrixNoScale();
    InvertMatrix3x4(toWorld, toLocal);
    for (uint32_t i = 0; i < particles.Size();)
    {
        Particle& p = particles[i];
        const Vector3f position = toWorld.MultiplyPoint3(p.position);
        Vector3f velocity = toWorld.MultiplyVector3(p.velocity);
        const Vector3f d = velocity * deltaTime;
        const float length = Magnitude(d);
        IRaycast::Hit hit;
        // The particle has already moved, so the ray starts one step back and covers that path
        // plus half its size. The length test comes first because d / length would divide by zero
        // for a particle at rest.
        if (length < 0.00001f || !raycast->Raycast(Ray(position - d, d / length), length + p.size * 0.5f,
                                                   int(m_CollidesWith.m_Bits), hit))
        {
            ++i;
            continue;
        }
        // Scales the velocity, then mirrors it at the surface. (1, -2, 0) with factor 0.5 and
        // normal (0, 1, 0) becomes (0.5, -1, 0) and then (0.5, 1, 0).
        const Vector3f b = velocity * m_BounceFactor;
        velocity = b - hit.normal * (2.0f * Dot(b, hit.normal));
        p.velocity = toLocal.MultiplyVector3(velocity);
        // Places the centre slightly more than half a size off the surface, so the particle does
        // not stay in contact with it.
        p.position = toLocal.MultiplyPoint3(hit.point + hit.normal * (0.51f * p.size));
        if (m_SendCollisionMessage && gameObject != nullptr)
        {
            Object* other = Object::IDToPointer(hit.colliderInstanceID);
            Velto::Component* collider = DynamicObjectCast<Velto::Component>(other);
            Velto::GameObject* otherObject = collider != nullptr ? collider->GetGameObject() : nullptr;
            if (otherObject != nullptr)
            {
                // The ID is saved before the first message, as its handler may destroy either
                // object. Both are looked up again before the second message is sent.
                const int otherID = otherObject->GetInstanceID();
                MessageData toSelf = MessageData::FromPointer(otherObject, kClassIDGameObject);
                gameObject->DispatchMessage(kOnParticleCollision, toSelf);
                otherObject = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(otherID));
                gameObject = GetGameObject();
                if (otherObject != nullptr && gameObject != nullptr)
                {
                    MessageData toOther = MessageData::FromPointer(gameObject, kClassIDGameObject);
                    otherObject->DispatchMessage(kOnParticleCollision, toOther);
                }
            }
            // A handler may have changed the array: stop at its end.
            if (i >= particles.Size())
                break;
        }
        // Fetched again by index: a handler may have made the array move its storage, which would
        // leave p dangling.
        Particle& q = particles[i];
        q.energy -= m_CollisionEnergyLoss;
        // Dies from lost energy or from being slower than m_MinKillVelocity, compared as squares
        // to avoid a root. As in the animator, the last particle fills the gap and i stays.
        if (!(q.energy > 0.0f) || SqrMagnitude(q.velocity) < minKill2)
        {
            q = particles[particles.Size() - 1];
            particles.PopBack();
            continue;
        }
        // The bounce moved the particle after the animator built the box, so the new position is
        // added.
        info.Encapsulate(q.position);
        ++i;
    }
}

// Connects each class ID with the function that describes its class; ParticleRenderer is included
// with the simulation classes.
void RegisterLegacyParticleClasses()
{
    AttachBuiltClass(kClassIDParticleEmitter, &DescribeBuiltClass<ParticleEmitter>);
    AttachBuiltClass(kClassIDEllipsoidParticleEmitter, &DescribeBuiltClass<EllipsoidParticleEmitter>);
    AttachBuiltClass(kClassIDMeshParticleEmitter, &DescribeBuiltClass<MeshParticleEmitter>);
    AttachBuiltClass(kClassIDParticleAnimator, &DescribeBuiltClass<ParticleAnimator>);
    AttachBuiltClass(kClassIDWorldParticleCollider, &DescribeBuiltClass<WorldParticleCollider>);
    AttachBuiltClass(kClassIDParticleRenderer, &DescribeBuiltClass<ParticleRenderer>);
}
