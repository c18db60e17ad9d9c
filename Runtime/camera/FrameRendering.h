#pragma once
// The per-frame work that the player loop asks of the rendering subsystems (renderer scene,
// render manager and cameras, temporary render textures, procedural textures, particles, skinned
// meshes, shaders). Every operation of the base class but the pool's tick does nothing, so the loop
// runs before those subsystems exist; they install an implementation with SetFrameRendering. Main thread
// only.
#include <cstdint>

class IFrameRendering
{
public:
    virtual ~IFrameRendering();

    // SubstanceSystem::UpdateMainThread without forcing, when the procedural-texture system exists.
    virtual void SubstanceUpdateMainThread() {}
    // RendererScene::BeginFrame: the scene nodes marked dirty.
    virtual void RendererSceneBeginFrame() {}
    // TempBufferPool::Update: temporary render textures unused for more than maxAge frames go.
    // The base class runs the pool's own update.
    virtual void TempBufferPoolFrameTick(int maxAge);
    // ParticleSystem::UpdateAll: starts the update jobs; nothing while the delta time is below 0.0001.
    // The base class runs the installed particle hooks.
    virtual void ParticleSystemUpdateAll();
    // LegacyParticles::UpdateAll; nothing while the delta time is below 0.0001.
    // The base class runs the installed particle hook.
    virtual void LegacyParticlesUpdateAll();
    // ParticleSystem::EndUpdateAll: waits for the update jobs and finishes the systems.
    // The base class runs the installed particle hooks.
    virtual void ParticleSystemEndUpdateAll();
    // RenderManager::PreRender: waits for the particle jobs, then the renderers' per-frame list.
    virtual void RenderManagerPreRender() {}
    // SkinnedMeshRenderer::SkinAll with no output list.
    virtual void SkinnedMeshSkinAll(int /*pass*/) {}
    // Whether SkinnedMeshSkinAll has any renderer to skin; the frame times the pass only then.
    virtual bool HasSkinnedMeshes() { return false; }
    virtual void RenderOffscreenCameras() {}
    virtual void RenderCameras() {}
    // RendererScene::EndFrame: removes the nodes added for this frame only.
    virtual void RendererSceneEndFrame() {}
    // Shader::ProcessPendingResets.
    virtual void ShaderProcessPendingResets() {}
};

// The particle module sits above the camera layer: it installs its two frame hooks here. Null
// entries (or no record) do nothing.
struct ParticleFrameHooks
{
    void (*beginUpdateAll)();
    void (*endUpdateAll)();
    void (*legacyUpdateAll)();
};
void SetParticleFrameHooks(const ParticleFrameHooks* hooks);

// The installed implementation, or the built-in one that does nothing.
IFrameRendering& GetFrameRendering();
// Null restores the built-in one. The caller keeps ownership.
void SetFrameRendering(IFrameRendering* rendering);

// The dynamic-font glyph cache's current frame: the player loop advances it once per frame and
// the cache stamps every glyph use with it.
extern uint32_t globalFrameCounter;
