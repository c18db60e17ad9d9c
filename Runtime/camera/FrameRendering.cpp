#include "Runtime/camera/FrameRendering.h"

#include "Runtime/textures/TempBufferPool.h"

uint32_t globalFrameCounter = 0;

namespace
{
IFrameRendering s_NoRendering;
IFrameRendering* s_Rendering = &s_NoRendering;
} // namespace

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
