#include "Classes/DisplayBindingServices.h"

#if VELTO_HAVE_SCRIPTING_RUNTIME
#include "Classes/DisplayManager.h"
#include "bindings/DisplayBindings.h"

namespace
{
const Screen* ScreenOf(void* display)
{
    return static_cast<const Screen*>(display);
}

// The handles come from the display list the shell handed over; a handle without a connection
// (zero, or a screen that has gone) is looked up and answers nothing.
class ShellDisplayBindingServices : public IDisplayBindingServices
{
public:
    void GetRenderingExtent(void* display, int* width, int* height) override
    {
        DisplaySystemExtent(ScreenOf(display), width, height);
    }

    void GetRenderingBuffers(void* display, void** color, void** depth) override
    {
        RenderSurfaceBase* colorSurface = nullptr;
        RenderSurfaceBase* depthSurface = nullptr;
        if (!DisplayAvailable(ScreenOf(display)))
            return;
        DisplayRenderingBuffers(ScreenOf(display), &colorSurface, &depthSurface);
        *color = colorSurface;
        *depth = depthSurface;
    }

    void SetRenderingResolution(void* display, int width, int height) override
    {
        SetDisplayRenderingResolution(ScreenOf(display), width, height);
    }
};

ShellDisplayBindingServices s_DisplayBindingServices;
} // namespace

void InstallDisplayBindingServices()
{
    SetDisplayBindingServices(&s_DisplayBindingServices);
}
#else
void InstallDisplayBindingServices() {}
#endif
