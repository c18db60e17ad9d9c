/*
 * Connects the engine's class libraries to the player. RegisterPlayerClasses is the one entry
 * point: it attaches the classes and hands the libraries the addresses of small functions defined
 * above it. Through those functions they read the player's clock, quality level and settings, and
 * put their interfaces and per-frame functions into the registry and loop slots. The functions
 * keep no state of their own; they look up the manager or interface when called and return a
 * neutral value when there is none, so they may be installed before the managers exist.
 */
#include "Runtime/player/PlayerClasses.h"

#include "Runtime/animation/Animation.h"
#include "Runtime/animator/AnimationModule.h"
#include "Runtime/animator/Animator.h"
#include "Runtime/animator/AnimatorController.h"
#include "Runtime/audio/AudioModule.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/camera/CameraClasses.h"
#include "Runtime/camera/lighting/LensFlare.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/gui/GUIClasses.h"
#include "Runtime/gui/canvas/Canvas.h"
#include "Runtime/IMGUI/MonoGUIBehaviour.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/meshes/renderers/RendererClock.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/navigation/NavigationClasses.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/UserAuthorization.h"
#include "Runtime/serialize/AssetBundleLoading.h"
#include "Runtime/serialize/SerializeClasses.h"
#include "Runtime/terrain/TerrainData.h"
#include "Runtime/text/TextClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/sprites/Sprite.h"
#include "Runtime/video/VideoTexture.h"

namespace
{
// Serves two clients: the delayed-call clock and the time source of the procedural materials. A
// change here moves both.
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
    // The three names together form the key, so equal class names in different namespaces or
    // assemblies stay apart.
    const MonoScript* script =
        FindScriptByFullName(className.c_str(), nameSpace.c_str(), assemblyName.c_str());
    // A miss leaves hash as the caller passed it; only a true result gives it a meaning.
    if (script == nullptr)
        return false;
    hash = script->GetPropertiesHash();
    return true;
}

// The 2D physics module steps on the time manager's fixed clock, from the player loop's slots.
float Physics2DFixedDeltaTime()
{
    // Also handed to the 3D physics host, so both physics modules step by the same amount. The
    // fallback is a usable step and not zero: 0.02 s is 50 steps per second.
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

// Also the audio engine's inverse delta time, so it is not a 2D-only function. Without a time
// manager the rate is 0.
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
    // The current level is fetched on each call, so a switch of quality level is seen at the next
    // query. Without quality settings the budget is 4.
    const QualitySettings* quality = GetQualitySettingsOrNull();
    return quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 4;
}

// The loop runs the fixed step after the 3D simulation of the same step, and the interpolation
// once per frame after the last fixed step, while playing.
void InstallPhysics2DLoopHooks(void (*fixedStep)(), void (*interpolate)())
{
    GetPlayerLoopCallbacks().physics2DFixedStep = fixedStep;
    GetPlayerLoopCallbacks().physics2DInterpolate = interpolate;
}

// The legacy animation clock and its player-loop slot.
double AnimationTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// The loop calls the one animation slot both inside a fixed step and after Update. This answer
// lets the callback tell the two calls apart; without a time manager it counts as the frame call.
bool AnimationInsideFixedStep()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr && time->IsUsingFixedTimeStep();
}

// The navigation step runs with the frame's delta time (0 while the game is paused).
void NavigationLoopStep()
{
    // The loop calls this slot whether or not the application is playing, so a step with a zero
    // delta is a normal case here.
    const TimeManager* time = GetTimeManagerOrNull();
    NavigationFrameUpdate(time != nullptr ? time->GetDeltaTime() : 0.0F);
}

void InstallAnimationLoopHook(void (*update)())
{
    GetPlayerLoopCallbacks().animationUpdate = update;
}

// The animator passes on the time manager's clocks.
AnimatorLoopTimes AnimatorTimes()
{
    // Both initialisers fill the struct by position: delta, unscaled delta, time scale, fixed
    // delta. A new or moved field must be changed in both. The fallback has time scale 1 with all
    // deltas 0, which means normal speed with no time passed.
    const TimeManager* time = GetTimeManagerOrNull();
    if (time == nullptr)
        return AnimatorLoopTimes{0.0F, 0.0F, 1.0F, 0.0F};
    return AnimatorLoopTimes{time->GetDeltaTime(), float(time->GetUnscaledDeltaTime()), time->GetTimeScale(),
                             time->GetFixedDeltaTime()};
}

void InstallAnimatorLoopHooks()
{
    // The clock and the access to the animation interface are set before the passes that the loop
    // will run.
    SetAnimatorLoopTimeSource(&AnimatorTimes);
    SetAnimationModuleHost(&SetIAnimation, &GetIAnimation);
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    // Evaluation and writing are split so that other work runs between them. In a fixed step the
    // order is evaluate, legacy animation, 3D and 2D physics, write; in a frame it is evaluate,
    // legacy animation, write. Exchanging two functions would write before the evaluation.
    callbacks.animatorFixedFirstPass = &AnimatorLoopPhysicsEvaluate;
    callbacks.animatorFixedSecondPass = &AnimatorLoopPhysicsWrite;
    callbacks.animatorFrameFirstPass = &AnimatorLoopNormalEvaluate;
    callbacks.animatorFrameSecondPass = &AnimatorLoopNormalWrite;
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
    // Without quality settings nothing is written, so the caller must have filled out with usable
    // defaults beforehand.
    const QualitySettings* settings = GetQualitySettingsOrNull();
    if (settings == nullptr)
        return;
    const QualitySetting& current = settings->GetCurrent();
    out.antiAliasing = current.antiAliasing;
    out.shadows = current.shadows;
    out.pixelLightCount = current.pixelLightCount;
    out.shadowDistance = current.shadowDistance;
    // The flag is turned into exactly 1 or 0 here; the fields around it are passed on as they are.
    out.softVegetation = current.softVegetation ? 1 : 0;
    out.shadowResolution = current.shadowResolution;
    out.shadowProjection = current.shadowProjection;
    out.shadowCascades = current.shadowCascades;
    out.softParticles = current.softParticles;
}

// Mesh batching follows the build setting; without build settings it stays on.
bool BuildAllowsDynamicBatching()
{
    const BuildSettings* settings = GetBuildSettingsOrNull();
    return settings == nullptr || settings->enableDynamicBatching;
}

float RendererGameTime()
{
    // The double clock is narrowed to float, whose spacing grows with the value: from 131072 s on,
    // neighbouring floats are 1/64 s apart. Code that needs finer steps in long sessions has to
    // stay with the double.
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? float(time->GetCurTime()) : 0.0F;
}

float RendererTimeSinceLevelLoad()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0F;
}

// Skinning follows the quality level's bones per vertex and the player's GPU skinning setting.
int SkinBlendWeights()
{
    // Falls back to 4 weights per vertex when there are no quality settings.
    const QualitySettings* quality = GetQualitySettingsOrNull();
    return quality != nullptr ? quality->GetCurrent().blendWeights : 4;
}

bool SkinOnGPUAllowed()
{
    // Missing player settings count as permission; only an existing object with the setting off
    // forbids GPU skinning.
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    return settings == nullptr || settings->gpuSkinning;
}

// Mesh collision cooking through the registered 3D physics module.
void* CookMeshToStream(Mesh& mesh, bool convex)
{
    // The interface is fetched on each call and not kept, because the module can clear its entry
    // at shut-down. Null tells the caller that nothing was cooked.
    IPhysics* physics = GetIPhysics();
    return physics != nullptr ? physics->CookMeshIntoNewStream(mesh, convex) : nullptr;
}

void* CreateMeshFromStream(bool convex, void* stream)
{
    // Accepts the null that a failed CookMeshToStream returns and passes it on as a null mesh. A
    // non-null stream must really be a MemoryStream, since the cast from void cannot check it. The
    // stream is not deleted here; that is a separate call to DeleteCookedStream.
    IPhysics* physics = GetIPhysics();
    return physics != nullptr && stream != nullptr
               ? physics->CreateNxMeshFromStream(convex, *static_cast<MemoryStream*>(stream))
               : nullptr;
}

void DeleteCookedStream(void* stream)
{
    if (IPhysics* physics = GetIPhysics())
        physics->DeleteMemoryStream(static_cast<MemoryStream*>(stream));
}

void* CookSharedMesh(Mesh& mesh, bool convex)
{
    IPhysics* physics = GetIPhysics();
    // The identity matrix applies no transform, so the collision mesh is built in the mesh's own
    // coordinates.
    Matrix4x4f identity;
    identity.SetIdentity();
    return physics != nullptr ? physics->CreateNxMeshFromMesh(mesh, convex, identity, 0) : nullptr;
}

void ReleaseTriangleMesh(void* mesh)
{
    // The cast is unchecked: the pointer must refer to a triangle mesh. A convex one belongs to
    // ReleaseConvexMesh.
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseNxTriangleMesh(*static_cast<physicskit::NxTriangleMesh*>(mesh));
}

void ReleaseConvexMesh(void* mesh)
{
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseNxConvexMesh(*static_cast<physicskit::NxConvexMesh*>(mesh));
}

// Filled by position, so the order must match the struct's members. It has static storage because
// SetMeshCollisionCooking receives its address.
const MeshCollisionCooking kMeshCollisionCooking = {&CookMeshToStream,    &CreateMeshFromStream,
                                                    &DeleteCookedStream,  &CookSharedMesh,
                                                    &ReleaseTriangleMesh, &ReleaseConvexMesh};

// The 3D physics step's clock.
double PhysicsFrameTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

double PhysicsFixedTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetFixedTime() : 0.0;
}

float PhysicsTimeScale()
{
    // Time scale falls back to 1, normal speed, because 0 would mean that time stands still.
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetTimeScale() : 1.0F;
}

float PhysicsDeltaTime()
{
    const TimeManager* time = GetTimeManagerOrNull();
    return time != nullptr ? time->GetDeltaTime() : 0.0F;
}

// The 3D physics module: its interfaces in the registry, its hooks in the loop's slots; meshes
// cook collision data only while it is registered.
// Lens flares are hidden by whatever the installed physics ray cast hits.
bool FlareRaycastThroughPhysics(const Ray& ray, float length, uint32_t layerMask)
{
    // Only whether something was hit matters, so the hit record is dropped. Converting the mask to
    // int keeps its bits: 0xFFFFFFFF becomes -1, which still selects all 32 layers. Without a ray
    // cast interface the answer is false and the flare is not hidden.
    IRaycast* raycast = GetIRaycast();
    IRaycast::Hit hit;
    return raycast != nullptr && raycast->Raycast(ray, length, int(layerMask), hit);
}

void SetPhysicsInterfaces(IPhysics* physics, IRaycast* raycast)
{
    // The registry is written first, since the functions installed below read it when they run.
    // Each pointer is handled on its own: a null physics removes the cooking table, a null raycast
    // the flare test.
    SetIPhysics(physics);
    SetIRaycast(raycast);
    SetMeshCollisionCooking(physics != nullptr ? &kMeshCollisionCooking : nullptr);
    SetFlareRaycastFunction(raycast != nullptr ? &FlareRaycastThroughPhysics : nullptr);
}

void InstallPhysicsLoopHooks(void (*fixedStep)(), void (*interpolate)(), void (*stoppedStep)(),
                             void (*clothStep)(), void (*syncTransforms)())
{
    // All five slots are overwritten on each call. A null argument switches its hook off, because
    // the loop skips empty slots.
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    callbacks.physicsFixedSimulate = fixedStep;
    callbacks.physicsInterpolate = interpolate;
    callbacks.physicsStoppedStep = stoppedStep;
    callbacks.physicsClothUpdate = clothStep;
    callbacks.physicsSyncTransforms = syncTransforms;
}

uint32_t BundleRuntimeClassHash(int classID)
{
    // 0 stands for "no build settings" here.
    const BuildSettings* settings = GetBuildSettingsOrNull();
    return settings != nullptr ? settings->GetRuntimeClassHash(classID) : 0;
}
} // namespace

// The host tables below are static because the libraries are given their addresses; a table on the
// stack would dangle once this function returns. A new table must be static too.
void RegisterPlayerClasses()
{
    // The libraries the player links attach their classes too.
    RegisterSerializeClasses();
    RegisterScriptingClasses();
    RegisterTextureClasses();
    RegisterMeshClasses();
    // A function is passed and not the setting's value, since the build settings need not be
    // loaded yet at this point.
    SetDynamicBatchingQuery(&BuildAllowsDynamicBatching);
    static const RendererClock s_RendererClock = {&RendererGameTime, &RendererTimeSinceLevelLoad};
    SetRendererClock(&s_RendererClock);
    static const SkinnedMeshSettings s_SkinnedMeshSettings = {&SkinBlendWeights, &SkinOnGPUAllowed};
    SetSkinnedMeshSettings(&s_SkinnedMeshSettings);
    RegisterSpriteClasses();
    RegisterShaderClasses();
    RegisterCameraClasses();
    RegisterTextClasses();
    RegisterGUIClasses();
    RegisterIMGUI();
    InstallUserAuthorizationDialog();
    RegisterInputClasses();
    RegisterPhysicsClasses();
    RegisterTerrainClasses();
    // Passes the getter itself, so terrain sees a physics interface that is registered or cleared
    // later.
    SetTerrainPhysics(&GetIPhysics);
    RegisterNavigationClasses();
    GetPlayerLoopCallbacks().navMeshUpdate = &NavigationLoopStep;
    static const PhysicsHost s_PhysicsHost = {
        &SetPhysicsInterfaces, &InstallPhysicsLoopHooks, &Physics2DFixedDeltaTime, &PhysicsFrameTime,
        &PhysicsFixedTime,     &PhysicsTimeScale,        &PhysicsDeltaTime};
    SetPhysicsHost(&s_PhysicsHost);
    RegisterPhysics2DClasses();
    // The hooks are filled before s_AudioHost, which is initialised from them only once, when
    // control first reaches it.
    AudioEngineHooks audioEngine;
    audioEngine.inverseDeltaTime = &Physics2DInverseDeltaTime;
    // Asks for the granted modes on each call, so a permission given during play is seen.
    audioEngine.grantedAuthorizations = []() { return GetUserAuthorizationManager().GetGrantedModes(); };
    static const AudioHost s_AudioHost = {&SetIAudio, &GetIAudio, audioEngine};
    RegisterAudioModule(s_AudioHost);
    RegisterNetworkClasses();
    RegisterVideoClasses();
    static const VideoTextureWalks s_VideoWalks = {&BaseVideoTexture::UpdateVideoTextures,
                                                   &BaseVideoTexture::PauseVideoTextures,
                                                   &BaseVideoTexture::StopVideoTextures};
    SetVideoTextureWalks(&s_VideoWalks);
    static const Physics2DHost s_Physics2DHost = {&Physics2DFixedDeltaTime,   &Physics2DFrameTime,
                                                  &Physics2DFixedTime,        &Physics2DInverseDeltaTime,
                                                  &InstallPhysics2DLoopHooks, &SetIPhysics2D};
    SetPhysics2DHost(&s_Physics2DHost);
    static const ParticleSystemHost s_ParticleHost = {&ParticleDeltaTime,
                                                      &ParticleFixedDeltaTime,
                                                      &ParticleTime,
                                                      &ParticleTimeSinceLevelLoad,
                                                      &ParticleRaycastBudget,
                                                      &GetIPhysics,
                                                      &GetIRaycast};
    RegisterParticleSystemClasses(&s_ParticleHost);
    static const AnimationHost s_AnimationHost = {&AnimationTime, &AnimationInsideFixedStep,
                                                  &InstallAnimationLoopHook,
                                                  &SetIAnimationStateNetworkProvider};
    RegisterAnimationClasses(&s_AnimationHost);
    RegisterAnimatorClasses();
    InstallAnimatorLoopHooks();
    // The player library's own four classes, which none of the registration calls above covers.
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
    static const RenderingHost s_RenderingHost = {&RenderingTime, &RenderingDeltaTime,
                                                  &RenderingSmoothDeltaTime, &RenderingQuality};
    SetRenderingHost(&s_RenderingHost);
    // The canvas UI's six frame steps go into the loop's spare slots, in the loop's order.
    const CanvasLoopHooks& canvas = GetCanvasLoopHooks();
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    // Listed in running order, not by number: 20 follows the time update; 18, 19, 14 and 15 run
    // back to back just before rendering; 16 runs between the cameras and the GUI repaint, and is
    // skipped when the device stays invalid. The hooks are copied once, so a later change to the
    // canvas table does not reach the loop.
    loop.spare20 = canvas.updateScreenSpaceCanvases;
    loop.spare18 = canvas.placeCameraCanvases;
    loop.spare19 = canvas.sendWillRenderCanvases;
    loop.spare14 = canvas.emitWorldCanvases;
    loop.spare15 = canvas.emitCameraCanvases;
    loop.spare16 = canvas.renderOverlayCanvases;
    // Animated procedural materials run on the frame's clock.
    SetSubstanceTimeSource(&DelayedCallTime);
}
