// Bodies of VeltoEngine.Display: the sizes and buffers of a screen's rendering surface and its
// rendering resolution, answered by the shell's display services.
#include "bindings/DisplayBindings.h"

#include "bindings/BindingRegistration.h"

namespace
{
IDisplayBindingServices s_BuiltinServices;
IDisplayBindingServices* s_Services = &s_BuiltinServices;

// On this platform the system extent is the rendering extent.
void Display_GetSystemExtImpl(void* display, int* width, int* height)
{
    GetDisplayBindingServices().GetRenderingExtent(display, width, height);
}

void Display_GetRenderingExtImpl(void* display, int* width, int* height)
{
    GetDisplayBindingServices().GetRenderingExtent(display, width, height);
}

// Only the handle field is written: the instance id stays as the script passed it.
void Display_GetRenderingBuffersImpl(void* display, ScriptingRenderBuffer* color,
                                     ScriptingRenderBuffer* depth)
{
    void* colorBuffer = color != nullptr ? color->m_BufferPtr : nullptr;
    void* depthBuffer = depth != nullptr ? depth->m_BufferPtr : nullptr;
    GetDisplayBindingServices().GetRenderingBuffers(display, &colorBuffer, &depthBuffer);
    if (color != nullptr)
        color->m_BufferPtr = colorBuffer;
    if (depth != nullptr)
        depth->m_BufferPtr = depthBuffer;
}

void Display_SetRenderingResolutionImpl(void* display, int width, int height)
{
    GetDisplayBindingServices().SetRenderingResolution(display, width, height);
}

// Every display is always active here.
void Display_ActivateDisplayImpl(void*) {}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Display)

IDisplayBindingServices::~IDisplayBindingServices() {}

IDisplayBindingServices& GetDisplayBindingServices()
{
    return *s_Services;
}

void SetDisplayBindingServices(IDisplayBindingServices* services)
{
    s_Services = services != nullptr ? services : &s_BuiltinServices;
}
