// Bodies of VeltoEngine.ParticleSystem and VeltoEngine.ParticleSystemRenderer. Every body on a
// system unwraps it (a dead object raises before anything waits), waits for the particle update
// jobs, then unwraps again: a job may not run while a script reads or writes a store. Array bodies
// check their array before any state changes. A body raises before it creates anything with a
// destructor, or as its last statement.
#include <mono/metadata/object.h>

#include <algorithm>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/ParticleSystemRenderer.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// The first unwrap is made only for its check and its pointer is dropped; the reference handed
// back comes from the second, made after the wait. Callers use it at once within one body and
// don't keep it, since it says nothing about later frames or later jobs. Getters come through here
// as well as setters, so even reading one float can block until the jobs are done.
ParticleSystem& System(MonoObject* self)
{
    ToNativeOrThrow<ParticleSystem>(self);
    ParticleSystem::WaitForUpdateJobs();
    return *ToNativeOrThrow<ParticleSystem>(self);
}

// One unwrap is enough for the renderer bodies: they wait for nothing, so no step lies between the
// check and the use.
ParticleSystemRenderer& RendererOf(MonoObject* self)
{
    return *ToNativeOrThrow<ParticleSystemRenderer>(self);
}

// Maps 0..1 onto 0..255 and rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives
// 255.5, which the cast cuts to 255.
uint8_t UnitToByte(float value)
{
    // The clamp has to come before the cast, because a float outside the byte's range has no
    // defined conversion: 1.5 would reach 383. NaN fails the first comparison and so becomes 0.
    const float v = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return uint8_t(v * 255.0f + 0.5f);
}

// Works from an ID alone, so there is no system to unwrap and no job to wait for. ID 0 and an ID
// with no object behind it both answer null instead of raising.
MonoObject* ParticleSystem_InstanceIDToCollider(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

float ParticleSystem_get_startDelay(MonoObject* self)
{
    return System(self).GetSettings().startDelay;
}
void ParticleSystem_set_startDelay(MonoObject* self, float value)
{
    System(self).GetSettings().startDelay = value;
}
MonoBoolean ParticleSystem_get_isPlaying(MonoObject* self)
{
    return System(self).IsPlaying();
}
MonoBoolean ParticleSystem_get_isStopped(MonoObject* self)
{
    return System(self).IsStopped();
}
MonoBoolean ParticleSystem_get_isPaused(MonoObject* self)
{
    return System(self).IsPaused();
}
MonoBoolean ParticleSystem_get_loop(MonoObject* self)
{
    return System(self).GetSettings().looping;
}
// MonoBoolean arrives as a byte; a non-zero value of any size counts as true.
void ParticleSystem_set_loop(MonoObject* self, MonoBoolean value)
{
    System(self).GetSettings().looping = value != 0;
}
MonoBoolean ParticleSystem_get_playOnAwake(MonoObject* self)
{
    return System(self).GetSettings().playOnAwake;
}
void ParticleSystem_set_playOnAwake(MonoObject* self, MonoBoolean value)
{
    System(self).GetSettings().playOnAwake = value != 0;
}
float ParticleSystem_get_time(MonoObject* self)
{
    return System(self).GetTime();
}
void ParticleSystem_set_time(MonoObject* self, float value)
{
    System(self).SetTime(value);
}
float ParticleSystem_get_duration(MonoObject* self)
{
    return System(self).GetSettings().lengthInSec;
}
float ParticleSystem_get_playbackSpeed(MonoObject* self)
{
    return System(self).GetSettings().speed;
}
void ParticleSystem_set_playbackSpeed(MonoObject* self, float value)
{
    System(self).GetSettings().speed = value;
}
int ParticleSystem_get_particleCount(MonoObject* self)
{
    return System(self).GetParticleCount();
}
int ParticleSystem_get_safeCollisionEventSize(MonoObject* self)
{
    return ToNativeOrThrow<ParticleSystem>(self)->GetSafeCollisionEventSize();
}
MonoBoolean ParticleSystem_get_enableEmission(MonoObject* self)
{
    return System(self).GetEmissionModule().GetEnabled();
}
// Reading and writing take different routes here: the getter asks the emission module, the setter
// goes through the system. emissionRate, startSpeed, startLifetime and gravityModifier are split
// the same way, while startSize, startRotation, startColor and maxParticles are written straight
// into the initial module.
void ParticleSystem_set_enableEmission(MonoObject* self, MonoBoolean value)
{
    System(self).SetEnableEmission(value != 0);
}
float ParticleSystem_get_emissionRate(MonoObject* self)
{
    return System(self).GetEmissionModule().data.rate.GetScalar();
}
void ParticleSystem_set_emissionRate(MonoObject* self, float value)
{
    System(self).SetEmissionRate(value);
}
float ParticleSystem_get_startSpeed(MonoObject* self)
{
    return System(self).GetInitialModule().startSpeed.GetScalar();
}
void ParticleSystem_set_startSpeed(MonoObject* self, float value)
{
    System(self).SetStartSpeed(value);
}
float ParticleSystem_get_startSize(MonoObject* self)
{
    return System(self).GetInitialModule().startSize.GetScalar();
}
void ParticleSystem_set_startSize(MonoObject* self, float value)
{
    System(self).GetInitialModule().startSize.SetScalar(value);
}
// Only maxColor is read, and the setter writes only maxColor. Channels are stored as bytes, so a
// value comes back as the nearest of 256 steps: 0.5 is stored as 128 and read as 128 / 255, about
// 0.502.
void ParticleSystem_INTERNAL_get_startColor(MonoObject* self, ColorRGBAf* value)
{
    const ColorRGBAByte c = System(self).GetInitialModule().startColor.maxColor;
    *value = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}
// Each channel is clamped on its own, so a component of 2.0 is stored as 255 and reads back as
// 1.0.
void ParticleSystem_INTERNAL_set_startColor(MonoObject* self, const ColorRGBAf* value)
{
    System(self).GetInitialModule().startColor.maxColor =
        ColorRGBAByte(UnitToByte(value->r), UnitToByte(value->g), UnitToByte(value->b), UnitToByte(value->a));
}
float ParticleSystem_get_startRotation(MonoObject* self)
{
    return System(self).GetInitialModule().startRotation.GetScalar();
}
void ParticleSystem_set_startRotation(MonoObject* self, float value)
{
    System(self).GetInitialModule().startRotation.SetScalar(value);
}
float ParticleSystem_get_startLifetime(MonoObject* self)
{
    return System(self).GetInitialModule().startLifetime.GetScalar();
}
void ParticleSystem_set_startLifetime(MonoObject* self, float value)
{
    System(self).SetStartLifetime(value);
}
float ParticleSystem_get_gravityModifier(MonoObject* self)
{
    return System(self).GetInitialModule().gravityModifier;
}
void ParticleSystem_set_gravityModifier(MonoObject* self, float value)
{
    System(self).SetGravityModifier(value);
}
int ParticleSystem_get_maxParticles(MonoObject* self)
{
    return System(self).GetInitialModule().maxNumParticles;
}
void ParticleSystem_set_maxParticles(MonoObject* self, int value)
{
    System(self).GetInitialModule().maxNumParticles = value;
}
// The stored switch is a bool, so the answer is 0 when particles move with the transform and 1
// otherwise.
int ParticleSystem_get_simulationSpace(MonoObject* self)
{
    return System(self).GetSettings().moveWithTransform ? 0 : 1;
}
// Only 0 turns the switch on. Any other number turns it off and reads back as 1, so setting 2
// doesn't return 2.
void ParticleSystem_set_simulationSpace(MonoObject* self, int value)
{
    System(self).GetSettings().moveWithTransform = value == 0;
}
uint32_t ParticleSystem_get_randomSeed(MonoObject* self)
{
    return System(self).GetSettings().randomSeed;
}
void ParticleSystem_set_randomSeed(MonoObject* self, uint32_t value)
{
    System(self).GetSettings().randomSeed = value;
}

// The records hold no references: after the start-up layout check they copy as blocks.
void ParticleSystem_SetParticles(MonoObject* self, MonoArray* particles, int size)
{
    // The system is resolved ahead of the array test, so a dead system raises even when the array
    // is null too.
    ParticleSystem& system = System(self);
    if (particles == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    const int length = ScriptingArrayLength(particles);
    // A size outside the array means the whole array. With 10 elements, size 4 gives 4, size -1 or
    // 25 gives 10, and size 0 gives 0.
    const int count = size >= 0 && size <= length ? size : length;
    // Element 0 has an address only if there is an element, so a zero count passes a null pointer
    // along with it. The stride is the native record size, which relies on the managed layout
    // being identical.
    ScriptParticle* records =
        count > 0
            ? static_cast<ScriptParticle*>(ScriptingArrayElementAddress(particles, 0, sizeof(ScriptParticle)))
            : nullptr;
    system.SetParticles(records, count);
}

int ParticleSystem_GetParticles(MonoObject* self, MonoArray* particles)
{
    ParticleSystem& system = System(self);
    if (particles == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    const int length = ScriptingArrayLength(particles);
    // Leaves before the address of element 0 is taken. A dead system or a null array has already
    // raised by now, so 0 here means just an empty array.
    if (length == 0)
        return 0;
    // The array length is passed as the capacity, and the native count is returned unchanged.
    return system.GetParticles(
        static_cast<ScriptParticle*>(ScriptingArrayElementAddress(particles, 0, sizeof(ScriptParticle))),
        length);
}

int ParticleSystem_GetCollisionEvents(MonoObject* self, MonoObject* gameObject, MonoArray* events)
{
    ParticleSystem* system = ToNativeOrThrow<ParticleSystem>(self);
    // A dead game object raises just as a dead system does, and both come before the null test on
    // the array.
    Velto::GameObject* target = ToNativeOrThrow<Velto::GameObject>(gameObject);
    if (events == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    const int length = ScriptingArrayLength(events);
    if (length == 0)
        return 0;
    // Events are picked by the game object's instance ID, not by its pointer, and length limits
    // how many are copied.
    return system->GetMainStore().collisionEvents.CopyForGameObject(
        target->GetInstanceID(),
        static_cast<ScriptCollisionEvent*>(
            ScriptingArrayElementAddress(events, 0, sizeof(ScriptCollisionEvent))),
        length);
}

void ParticleSystem_Internal_Simulate(MonoObject* self, float t, MonoBoolean restart)
{
    System(self).Simulate(t, restart != 0);
}
void ParticleSystem_Internal_Play(MonoObject* self)
{
    System(self).Play(true);
}
void ParticleSystem_Internal_Stop(MonoObject* self)
{
    System(self).Stop();
}
void ParticleSystem_Internal_Pause(MonoObject* self)
{
    System(self).Pause();
}
void ParticleSystem_Internal_Clear(MonoObject* self)
{
    System(self).Clear(true);
}
MonoBoolean ParticleSystem_Internal_IsAlive(MonoObject* self)
{
    return System(self).IsAlive();
}
void ParticleSystem_INTERNAL_CALL_Emit(MonoObject* self, int count)
{
    System(self).Emit(count);
}
// Emits one particle from the caller's record, where the body above emits by count. The pointer is
// dereferenced with no null test, so the managed side has to pass the record by reference.
void ParticleSystem_Internal_Emit(MonoObject* self, ScriptParticle* particle)
{
    System(self).EmitParticle(*particle);
}

int ParticleSystemRenderer_get_renderMode(MonoObject* self)
{
    return RendererOf(self).GetRenderMode();
}
void ParticleSystemRenderer_set_renderMode(MonoObject* self, int value)
{
    RendererOf(self).SetRenderMode(value);
}
float ParticleSystemRenderer_get_lengthScale(MonoObject* self)
{
    return RendererOf(self).GetLengthScale();
}
void ParticleSystemRenderer_set_lengthScale(MonoObject* self, float value)
{
    RendererOf(self).SetLengthScale(value);
}
float ParticleSystemRenderer_get_velocityScale(MonoObject* self)
{
    return RendererOf(self).GetVelocityScale();
}
void ParticleSystemRenderer_set_velocityScale(MonoObject* self, float value)
{
    RendererOf(self).SetVelocityScale(value);
}
float ParticleSystemRenderer_get_cameraVelocityScale(MonoObject* self)
{
    return RendererOf(self).GetCameraVelocityScale();
}
void ParticleSystemRenderer_set_cameraVelocityScale(MonoObject* self, float value)
{
    RendererOf(self).SetCameraVelocityScale(value);
}
float ParticleSystemRenderer_get_maxParticleSize(MonoObject* self)
{
    return RendererOf(self).GetMaxParticleSize();
}
void ParticleSystemRenderer_set_maxParticleSize(MonoObject* self, float value)
{
    RendererOf(self).SetMaxParticleSize(value);
}
// GetMesh takes an index, but the property has none, so slot 0 is the one it shows.
MonoObject* ParticleSystemRenderer_get_mesh(MonoObject* self)
{
    Mesh* mesh = RendererOf(self).GetMesh(0);
    return GetOrCreateScriptingWrapper(mesh);
}
// Null or a destroyed mesh clears the reference.
void ParticleSystemRenderer_set_mesh(MonoObject* self, MonoObject* mesh)
{
    // This conversion yields null where ToNativeOrThrow would raise, so a bad mesh argument
    // doesn't throw; only the renderer itself is checked that way.
    RendererOf(self).SetMesh(PPtr<Mesh>(ScriptingObjectToObjectOf<Mesh>(mesh)));
}
} // namespace

// The bodies above have internal linkage, so they can be named only from this file, and the group
// has to be defined here, after them.
VELTO_DEFINE_ICALL_GROUP(ParticleSystem)
