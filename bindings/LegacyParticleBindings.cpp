// Bodies of the legacy particle classes: VeltoEngine.ParticleEmitter, ParticleAnimator and
// ParticleRenderer. A body raises before it creates anything with a destructor, or as its last
// statement.
#include <mono/metadata/object.h>

#include <algorithm>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/particles/LegacyParticles.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// The script side's argument record of Emit3.
struct InternalEmitParticleArguments
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float energy;
    float color[4];
    float rotation;
    float angularVelocity;
};
static_assert(sizeof(InternalEmitParticleArguments) == 56, "emit arguments layout");

ParticleEmitter& Emitter(MonoObject* self)
{
    return *ToNativeOrThrow<ParticleEmitter>(self);
}
ParticleAnimator& Animator(MonoObject* self)
{
    return *ToNativeOrThrow<ParticleAnimator>(self);
}
ParticleRenderer& LegacyRenderer(MonoObject* self)
{
    return *ToNativeOrThrow<ParticleRenderer>(self);
}

MonoBoolean ParticleEmitter_get_emit(MonoObject* self)
{
    return Emitter(self).GetEmit();
}
void ParticleEmitter_set_emit(MonoObject* self, MonoBoolean value)
{
    Emitter(self).SetEmit(value != 0);
}
MonoBoolean ParticleEmitter_get_enabled(MonoObject* self)
{
    return Emitter(self).GetEnabled();
}
void ParticleEmitter_set_enabled(MonoObject* self, MonoBoolean value)
{
    Emitter(self).SetEnabled(value != 0);
}
float ParticleEmitter_get_minSize(MonoObject* self)
{
    return Emitter(self).minSize;
}
void ParticleEmitter_set_minSize(MonoObject* self, float value)
{
    Emitter(self).minSize = std::max(0.0f, value);
}
float ParticleEmitter_get_maxSize(MonoObject* self)
{
    return Emitter(self).maxSize;
}
void ParticleEmitter_set_maxSize(MonoObject* self, float value)
{
    Emitter(self).maxSize = std::max(0.0f, value);
}
float ParticleEmitter_get_minEnergy(MonoObject* self)
{
    return Emitter(self).minEnergy;
}
void ParticleEmitter_set_minEnergy(MonoObject* self, float value)
{
    Emitter(self).minEnergy = std::max(0.0f, value);
}
float ParticleEmitter_get_maxEnergy(MonoObject* self)
{
    return Emitter(self).maxEnergy;
}
void ParticleEmitter_set_maxEnergy(MonoObject* self, float value)
{
    Emitter(self).maxEnergy = std::max(0.0f, value);
}
float ParticleEmitter_get_minEmission(MonoObject* self)
{
    return Emitter(self).minEmission;
}
void ParticleEmitter_set_minEmission(MonoObject* self, float value)
{
    Emitter(self).minEmission = std::max(0.0f, value);
}
float ParticleEmitter_get_maxEmission(MonoObject* self)
{
    return Emitter(self).maxEmission;
}
void ParticleEmitter_set_maxEmission(MonoObject* self, float value)
{
    Emitter(self).maxEmission = std::max(0.0f, value);
}
float ParticleEmitter_get_emitterVelocityScale(MonoObject* self)
{
    return Emitter(self).emitterVelocityScale;
}
void ParticleEmitter_set_emitterVelocityScale(MonoObject* self, float value)
{
    Emitter(self).emitterVelocityScale = value;
}
float ParticleEmitter_get_angularVelocity(MonoObject* self)
{
    return Emitter(self).angularVelocity;
}
void ParticleEmitter_set_angularVelocity(MonoObject* self, float value)
{
    Emitter(self).angularVelocity = value;
}
float ParticleEmitter_get_rndAngularVelocity(MonoObject* self)
{
    return Emitter(self).rndAngularVelocity;
}
void ParticleEmitter_set_rndAngularVelocity(MonoObject* self, float value)
{
    Emitter(self).rndAngularVelocity = std::max(0.0f, value);
}
void ParticleEmitter_INTERNAL_get_worldVelocity(MonoObject* self, Vector3f* value)
{
    *value = Emitter(self).worldVelocity;
}
void ParticleEmitter_INTERNAL_set_worldVelocity(MonoObject* self, const Vector3f* value)
{
    Emitter(self).worldVelocity = *value;
}
void ParticleEmitter_INTERNAL_get_localVelocity(MonoObject* self, Vector3f* value)
{
    *value = Emitter(self).localVelocity;
}
void ParticleEmitter_INTERNAL_set_localVelocity(MonoObject* self, const Vector3f* value)
{
    Emitter(self).localVelocity = *value;
}
void ParticleEmitter_INTERNAL_get_rndVelocity(MonoObject* self, Vector3f* value)
{
    *value = Emitter(self).rndVelocity;
}
void ParticleEmitter_INTERNAL_set_rndVelocity(MonoObject* self, const Vector3f* value)
{
    Emitter(self).rndVelocity = *value;
}
MonoBoolean ParticleEmitter_get_useWorldSpace(MonoObject* self)
{
    return Emitter(self).useWorldSpace;
}
void ParticleEmitter_set_useWorldSpace(MonoObject* self, MonoBoolean value)
{
    Emitter(self).useWorldSpace = value != 0;
}
MonoBoolean ParticleEmitter_get_rndRotation(MonoObject* self)
{
    return Emitter(self).rndRotation;
}
void ParticleEmitter_set_rndRotation(MonoObject* self, MonoBoolean value)
{
    Emitter(self).rndRotation = value != 0;
}
int ParticleEmitter_get_particleCount(MonoObject* self)
{
    return Emitter(self).GetParticleCount();
}
MonoBoolean ParticleAnimator_get_doesAnimateColor(MonoObject* self)
{
    return Animator(self).doesAnimateColor;
}
void ParticleAnimator_set_doesAnimateColor(MonoObject* self, MonoBoolean value)
{
    Animator(self).doesAnimateColor = value != 0;
}
void ParticleAnimator_INTERNAL_get_worldRotationAxis(MonoObject* self, Vector3f* value)
{
    *value = Animator(self).worldRotationAxis;
}
void ParticleAnimator_INTERNAL_set_worldRotationAxis(MonoObject* self, const Vector3f* value)
{
    Animator(self).worldRotationAxis = *value;
}
void ParticleAnimator_INTERNAL_get_localRotationAxis(MonoObject* self, Vector3f* value)
{
    *value = Animator(self).localRotationAxis;
}
void ParticleAnimator_INTERNAL_set_localRotationAxis(MonoObject* self, const Vector3f* value)
{
    Animator(self).localRotationAxis = *value;
}
void ParticleAnimator_INTERNAL_get_rndForce(MonoObject* self, Vector3f* value)
{
    *value = Animator(self).rndForce;
}
void ParticleAnimator_INTERNAL_set_rndForce(MonoObject* self, const Vector3f* value)
{
    Animator(self).rndForce = *value;
}
void ParticleAnimator_INTERNAL_get_force(MonoObject* self, Vector3f* value)
{
    *value = Animator(self).force;
}
void ParticleAnimator_INTERNAL_set_force(MonoObject* self, const Vector3f* value)
{
    Animator(self).force = *value;
}
float ParticleAnimator_get_sizeGrow(MonoObject* self)
{
    return Animator(self).sizeGrow;
}
void ParticleAnimator_set_sizeGrow(MonoObject* self, float value)
{
    Animator(self).sizeGrow = value;
}
float ParticleAnimator_get_damping(MonoObject* self)
{
    return Animator(self).damping;
}
void ParticleAnimator_set_damping(MonoObject* self, float value)
{
    Animator(self).damping = value;
}
MonoBoolean ParticleAnimator_get_autodestruct(MonoObject* self)
{
    return Animator(self).GetAutodestruct();
}
void ParticleAnimator_set_autodestruct(MonoObject* self, MonoBoolean value)
{
    Animator(self).SetAutodestruct(value != 0);
}
int ParticleRenderer_get_particleRenderMode(MonoObject* self)
{
    return LegacyRenderer(self).m_StretchParticles;
}
void ParticleRenderer_set_particleRenderMode(MonoObject* self, int value)
{
    LegacyRenderer(self).m_StretchParticles = value;
}
float ParticleRenderer_get_lengthScale(MonoObject* self)
{
    return LegacyRenderer(self).m_LengthScale;
}
void ParticleRenderer_set_lengthScale(MonoObject* self, float value)
{
    LegacyRenderer(self).m_LengthScale = value;
}
float ParticleRenderer_get_velocityScale(MonoObject* self)
{
    return LegacyRenderer(self).m_VelocityScale;
}
void ParticleRenderer_set_velocityScale(MonoObject* self, float value)
{
    LegacyRenderer(self).m_VelocityScale = value;
}
float ParticleRenderer_get_cameraVelocityScale(MonoObject* self)
{
    return LegacyRenderer(self).m_CameraVelocityScale;
}
void ParticleRenderer_set_cameraVelocityScale(MonoObject* self, float value)
{
    LegacyRenderer(self).m_CameraVelocityScale = value;
}
float ParticleRenderer_get_maxParticleSize(MonoObject* self)
{
    return LegacyRenderer(self).m_MaxParticleSize;
}
void ParticleRenderer_set_maxParticleSize(MonoObject* self, float value)
{
    LegacyRenderer(self).m_MaxParticleSize = value;
}
int ParticleRenderer_get_uvAnimationXTile(MonoObject* self)
{
    return LegacyRenderer(self).GetUVAnimation().xTile;
}
void ParticleRenderer_set_uvAnimationXTile(MonoObject* self, int value)
{
    LegacyRenderer(self).SetUVAnimationXTile(value);
}
int ParticleRenderer_get_uvAnimationYTile(MonoObject* self)
{
    return LegacyRenderer(self).GetUVAnimation().yTile;
}
void ParticleRenderer_set_uvAnimationYTile(MonoObject* self, int value)
{
    LegacyRenderer(self).SetUVAnimationYTile(value);
}
float ParticleRenderer_get_uvAnimationCycles(MonoObject* self)
{
    return LegacyRenderer(self).GetUVAnimation().cycles;
}
void ParticleRenderer_set_uvAnimationCycles(MonoObject* self, float value)
{
    LegacyRenderer(self).SetUVAnimationCycles(value);
}

MonoArray* ParticleEmitter_get_particles(MonoObject* self)
{
    ParticleEmitter& emitter = Emitter(self);
    MonoClass* klass = GetScriptingEngineClass("Particle");
    if (klass == nullptr)
        return nullptr;
    const int count = emitter.GetParticleCount();
    MonoArray* result = NewScriptingArray(klass, count);
    if (count > 0)
        emitter.ReadParticles(static_cast<ScriptLegacyParticle*>(
                                  ScriptingArrayElementAddress(result, 0, sizeof(ScriptLegacyParticle))),
                              0, count);
    return result;
}

void ParticleEmitter_set_particles(MonoObject* self, MonoArray* particles)
{
    ParticleEmitter& emitter = Emitter(self);
    const int count = particles != nullptr ? ScriptingArrayLength(particles) : 0;
    const ScriptLegacyParticle* records =
        count > 0 ? static_cast<const ScriptLegacyParticle*>(
                        ScriptingArrayElementAddress(particles, 0, sizeof(ScriptLegacyParticle)))
                  : nullptr;
    emitter.AssignParticles(records, count);
}

void ParticleEmitter_INTERNAL_CALL_ClearParticles(MonoObject* self)
{
    Emitter(self).ClearParticles();
}

void ParticleEmitter_Emit2(MonoObject* self, int count)
{
    Emitter(self).EmitFromScript(count);
}

void ParticleEmitter_Emit3(MonoObject* self, const InternalEmitParticleArguments* args)
{
    Emitter(self).EmitParticle(args->position, args->velocity, args->size, args->energy, args->color,
                               args->rotation, args->angularVelocity);
}

void ParticleEmitter_Simulate(MonoObject* self, float deltaTime)
{
    Emitter(self).Simulate(deltaTime);
}

MonoArray* ParticleAnimator_get_colorAnimation(MonoObject* self)
{
    ParticleAnimator& animator = Animator(self);
    MonoClass* klass = GetScriptingEngineClass("Color");
    if (klass == nullptr)
        return nullptr;
    float colors[5][4];
    animator.GetColorAnimation(colors);
    MonoArray* result = NewScriptingArray(klass, 5);
    for (int i = 0; i < 5; ++i)
        GetScriptingArrayElement<ColorRGBAf>(result, i) =
            ColorRGBAf(colors[i][0], colors[i][1], colors[i][2], colors[i][3]);
    return result;
}

void ParticleAnimator_set_colorAnimation(MonoObject* self, MonoArray* colors)
{
    ParticleAnimator& animator = Animator(self);
    if (colors == nullptr)
        RaiseNullReferenceExceptionNoMessage();
    if (ScriptingArrayLength(colors) != 5)
        RaiseVeltoException(" Array needs to contain exactly 5 Colors for colorAnimation.");
    float values[5][4];
    for (int i = 0; i < 5; ++i)
    {
        const ColorRGBAf& c = GetScriptingArrayElement<ColorRGBAf>(colors, i);
        values[i][0] = c.r, values[i][1] = c.g, values[i][2] = c.b, values[i][3] = c.a;
    }
    animator.SetColorAnimation(values);
}
// A copy of the tile list (x, y, width, height each); empty without one.
MonoArray* ParticleRenderer_get_uvTiles(MonoObject* self)
{
    ParticleRenderer& renderer = LegacyRenderer(self);
    MonoClass* klass = GetScriptingEngineClass("Rect");
    if (klass == nullptr)
        return nullptr;
    const int count = renderer.GetTileCount();
    MonoArray* result = NewScriptingArray(klass, count);
    for (int i = 0; i < count; ++i)
    {
        const float* tile = renderer.GetTile(i);
        GetScriptingArrayElement<Rectf>(result, i) = Rectf(tile[0], tile[1], tile[2], tile[3]);
    }
    return result;
}

void ParticleRenderer_set_uvTiles(MonoObject* self, MonoArray* tiles)
{
    ParticleRenderer& renderer = LegacyRenderer(self);
    if (tiles == nullptr)
        RaiseNullReferenceException("(null)");
    const int count = ScriptingArrayLength(tiles);
    static_assert(sizeof(Rectf) == 4 * sizeof(float), "a managed Rect is four floats");
    renderer.SetUVTiles(count > 0
                            ? static_cast<const float*>(ScriptingArrayElementAddress(tiles, 0, sizeof(Rectf)))
                            : nullptr,
                        count);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(LegacyParticles)
