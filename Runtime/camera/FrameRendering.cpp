#include "Runtime/camera/FrameRendering.h"

uint32_t globalFrameCounter = 0;

namespace
{
IFrameRendering s_NoRendering;
IFrameRendering* s_Rendering = &s_NoRendering;
} // namespace

IFrameRendering::~IFrameRendering() {}

IFrameRendering& GetFrameRendering()
{
    return *s_Rendering;
}

void SetFrameRendering(IFrameRendering* rendering)
{
    s_Rendering = rendering != nullptr ? rendering : &s_NoRendering;
}
