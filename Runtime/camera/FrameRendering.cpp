/*
 * Routes the player loop's per-frame calls to one installed implementation. The static pointer
 * starts at a built-in base object and never becomes null, so callers need no check. The base
 * class's particle operations go through a second pointer, to a hook record, which may be null and
 * is tested on each call.
 */
#include "Runtime/camera/FrameRendering.h"

#include "Runtime/core/utility/FrameCode.h"
#include "Runtime/textures/TempBufferPool.h"

uint32_t globalFrameCounter = 0;

namespace
{
IFrameRendering s_NoRendering;
IFrameRendering* s_Rendering = &s_NoRendering;
const ParticleFrameHooks* s_ParticleHooks = nullptr;
} // namespace

// Keeps the pointer, not a copy, so the record must stay alive while installed.
void SetParticleFrameHooks(const ParticleFrameHooks* hooks)
{
    s_ParticleHooks = hooks;
}

VELTO_FRAME_CODE void IFrameRendering::ParticleSystemUpdateAll()
{
    if (s_ParticleHooks != nullptr && s_ParticleHooks->beginUpdateAll != nullptr)
        s_ParticleHooks->beginUpdateAll();
}

VELTO_FRAME_CODE void IFrameRendering::ParticleSystemEndUpdateAll()
{
    if (s_ParticleHooks != nullptr && s_ParticleHooks->endUpdateAll != nullptr)
        s_ParticleHooks->endUpdateAll();
}

VELTO_FRAME_CODE void IFrameRendering::LegacyParticlesUpdateAll()
{
    if (s_ParticleHooks != nullptr && s_ParticleHooks->legacyUpdateAll != nullptr)
        s_ParticleHooks->legacyUpdateAll();
}

IFrameRendering::~IFrameRendering() {}

VELTO_FRAME_CODE void IFrameRendering::TempBufferPoolFrameTick(int maxAge)
{
    GetTempBufferPool().Update(maxAge);
}

VELTO_FRAME_CODE IFrameRendering& GetFrameRendering()
{
    return *s_Rendering;
}

void SetFrameRendering(IFrameRendering* rendering)
{
    s_Rendering = rendering != nullptr ? rendering : &s_NoRendering;
}
