#include "Runtime/camera/FrameRendering.h"

#include "Runtime/textures/TempBufferPool.h"

uint32_t globalFrameCounter = 0;

namespace
{
IFrameRendering s_NoRendering;
IFrameRendering* s_Rendering = &s_NoRendering;
const ParticleFrameHooks* s_ParticleHooks = nullptr;
} // namespace

void SetParticleFrameHooks(const ParticleFrameHooks* hooks)
{
    s_ParticleHooks = hooks;
}

void IFrameRendering::ParticleSystemUpdateAll()
{
    if (s_ParticleHooks != nullptr && s_ParticleHooks->beginUpdateAll != nullptr)
        s_ParticleHooks->beginUpdateAll();
}

void IFrameRendering::ParticleSystemEndUpdateAll()
{
    if (s_ParticleHooks != nullptr && s_ParticleHooks->endUpdateAll != nullptr)
        s_ParticleHooks->endUpdateAll();
}

void IFrameRendering::LegacyParticlesUpdateAll()
{
    if (s_ParticleHooks != nullptr && s_ParticleHooks->legacyUpdateAll != nullptr)
        s_ParticleHooks->legacyUpdateAll();
}

IFrameRendering::~IFrameRendering() {}

void IFrameRendering::TempBufferPoolFrameTick(int maxAge)
{
    GetTempBufferPool().Update(maxAge);
}

IFrameRendering& GetFrameRendering()
{
    return *s_Rendering;
}

void SetFrameRendering(IFrameRendering* rendering)
{
    s_Rendering = rendering != nullptr ? rendering : &s_NoRendering;
}
