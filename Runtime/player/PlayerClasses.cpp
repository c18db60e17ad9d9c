#include "Runtime/player/PlayerClasses.h"

#include "Runtime/audio/AudioModule.h"
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/gui/GUIClasses.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/meshes/renderers/RendererClock.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/AssetBundleLoading.h"
#include "Runtime/serialize/SerializeClasses.h"
#include "Runtime/text/TextClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/sprites/Sprite.h"

namespace
{
double DelayedCallTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

int DelayedCallFrameCount()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// What asset bundles are checked against: the game's scripts and the build's class hashes.
bool FindBundleScriptHash(const core::string& className, const core::string& nameSpace,
                          const core::string& assemblyName, uint32_t& hash)
{
    const MonoScript* script =
        FindScriptByFullName(className.c_str(), nameSpace.c_str(), assemblyName.c_str());
    if (script == nullptr)
        return false;
    hash = script->GetPropertiesHash();
    return true;
}

// The 2D physics module steps on the time manager's fixed clock, from the player loop's slots.
float Physics2DFixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02F;
}

double Physics2DFrameTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

double Physics2DFixedTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetFixedTime() : 0.0;
}

float Physics2DInverseDeltaTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetInvDeltaTime() : 0.0F;
}

// The particle system's clock, quality budget and physics seams.
float ParticleDeltaTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetDeltaTime() : 0.0F;
}

float ParticleFixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02F;
}

double ParticleTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

double ParticleTimeSinceLevelLoad()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetTimeSinceLevelLoad() : 0.0;
}

int ParticleRaycastBudget()
{
    const QualitySettings* quality = GetQualitySettingsOrNull();
    return quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 4;
}

void InstallPhysics2DLoopHooks(void (*fixedStep)(), void (*interpolate)())
{
    GetPlayerLoopCallbacks().physics2DFixedStep = fixedStep;
    GetPlayerLoopCallbacks().physics2DInterpolate = interpolate;
}

double RenderingTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

float RenderingDeltaTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetDeltaTime() : 0.0F;
}

float RenderingSmoothDeltaTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetSmoothDeltaTime() : 0.0F;
}

void RenderingQuality(RenderQualityValues& out)
{
    const QualitySettings* settings = GetQualitySettingsOrNull();
    if (settings == nullptr)
        return;
    const QualitySetting& current = settings->GetCurrent();
    out.antiAliasing = current.antiAliasing;
    out.shadows = current.shadows;
    out.pixelLightCount = current.pixelLightCount;
    out.shadowDistance = current.shadowDistance;
    out.softVegetation = current.softVegetation ? 1 : 0;
}

// Mesh batching follows the build setting; without build settings it stays on.
bool BuildAllowsDynamicBatching()
{
    const BuildSettings* settings = GetBuildSettingsOrNull();
    return settings == nullptr || settings->enableDynamicBatching;
}

float RendererGameTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? float(time->GetCurTime()) : 0.0F;
}

float RendererTimeSinceLevelLoad()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0F;
}

// The 3D physics module: its interfaces in the registry, its hooks in the loop's slots.
void SetPhysicsInterfaces(IPhysics* physics, IRaycast* raycast)
{
    SetIPhysics(physics);
    SetIRaycast(raycast);
}

void InstallPhysicsLoopHooks(void (*fixedStep)(), void (*interpolate)(), void (*stoppedStep)(),
                             void (*clothStep)(), void (*syncTransforms)())
{
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    callbacks.physicsFixedSimulate = fixedStep;
    callbacks.physicsInterpolate = interpolate;
    callbacks.physicsStoppedStep = stoppedStep;
    callbacks.physicsClothUpdate = clothStep;
    callbacks.physicsSyncTransforms = syncTransforms;
}

uint32_t BundleRuntimeClassHash(int classID)
{
    const BuildSettings* settings = GetBuildSettingsOrNull();
    return settings != nullptr ? settings->GetRuntimeClassHash(classID) : 0;
}
} // namespace

void RegisterPlayerClasses()
{
    // The libraries the player links attach their classes too.
    RegisterSerializeClasses();
    RegisterScriptingClasses();
    RegisterTextureClasses();
    RegisterMeshClasses();
    SetDynamicBatchingQuery(&BuildAllowsDynamicBatching);
    static const RendererClock s_RendererClock = {&RendererGameTime, &RendererTimeSinceLevelLoad};
    SetRendererClock(&s_RendererClock);
    RegisterSpriteClasses();
    RegisterShaderClasses();
    RegisterCameraClasses();
    RegisterTextClasses();
    RegisterGUIClasses();
    RegisterInputClasses();
    RegisterPhysicsClasses();
    static const PhysicsHost s_PhysicsHost = {&SetPhysicsInterfaces, &InstallPhysicsLoopHooks,
                                              &Physics2DFixedDeltaTime};
    SetPhysicsHost(&s_PhysicsHost);
    RegisterPhysics2DClasses();
    // No authorization dialog exists on this host: its user has granted the microphone.
    AudioEngineHooks audioEngine;
    audioEngine.inverseDeltaTime = &Physics2DInverseDeltaTime;
    audioEngine.grantedAuthorizations = []() { return 2; };
    static const AudioHost s_AudioHost = {&SetIAudio, &GetIAudio, audioEngine};
    RegisterAudioModule(s_AudioHost);
    static const Physics2DHost s_Physics2DHost = {&Physics2DFixedDeltaTime,   &Physics2DFrameTime,
                                                  &Physics2DFixedTime,        &Physics2DInverseDeltaTime,
                                                  &InstallPhysics2DLoopHooks, &SetIPhysics2D};
    SetPhysics2DHost(&s_Physics2DHost);
    static const ParticleSystemHost s_ParticleHost = {&ParticleDeltaTime,          &ParticleFixedDeltaTime,
                                                      &ParticleTime,               &ParticleTimeSinceLevelLoad,
                                                      &ParticleRaycastBudget,      &GetIPhysics,
                                                      &GetIRaycast};
    RegisterParticleSystemClasses(&s_ParticleHost);
    AttachBuiltClass(TimeManager::GetClassIDStatic(), &DescribeBuiltClass<TimeManager>);
    AttachBuiltClass(BuildSettings::GetClassIDStatic(), &DescribeBuiltClass<BuildSettings>);
    AttachBuiltClass(PlayerSettings::GetClassIDStatic(), &DescribeBuiltClass<PlayerSettings>);
    AttachBuiltClass(QualitySettings::GetClassIDStatic(), &DescribeBuiltClass<QualitySettings>);
    // Delayed calls run on the time manager's clock.
    static const DelayedCallClock s_Clock = {&DelayedCallTime, &DelayedCallFrameCount};
    SetDelayedCallClock(&s_Clock);
    static const AssetBundleCompatibilityHooks s_BundleHooks = {&FindBundleScriptHash,
                                                                &BundleRuntimeClassHash};
    SetAssetBundleCompatibilityHooks(&s_BundleHooks);
    // Cameras read the frame's clock and the quality level.
    static const RenderingHost s_RenderingHost = {&RenderingTime, &RenderingDeltaTime, &RenderingSmoothDeltaTime,
                                                  &RenderingQuality};
    SetRenderingHost(&s_RenderingHost);
}
