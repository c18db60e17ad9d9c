#pragma once
// What the display bodies (VeltoEngine.Display) ask of the screens. The display list and its
// surfaces belong to the application shell, which installs its implementation at start-up with
// SetDisplayBindingServices. A display handle is the platform screen that a script Display stands
// for (zero for the start-up display); the base answers as a player without screens.
#include <cstdint>

class IDisplayBindingServices
{
public:
    virtual ~IDisplayBindingServices();

    // Width and height of the display's rendering surface; unchanged for an unknown display.
    virtual void GetRenderingExtent(void* /*display*/, int* /*width*/, int* /*height*/) {}
    // The surface's colour and depth buffer handles; unchanged for an unknown display.
    virtual void GetRenderingBuffers(void* /*display*/, void** /*color*/, void** /*depth*/) {}
    // The main screen asks the screen manager for that resolution, another screen its display.
    virtual void SetRenderingResolution(void* /*display*/, int /*width*/, int /*height*/) {}
};

// The installed implementation, or the built-in one.
IDisplayBindingServices& GetDisplayBindingServices();
// Null restores the built-in one. The caller keeps ownership.
void SetDisplayBindingServices(IDisplayBindingServices* services);

// The native twin of VeltoEngine.RenderBuffer: the owning render texture's instance id (0 for the
// screen) and the device surface handle. Checked against the module's layout at start-up.
struct ScriptingRenderBuffer
{
    int32_t m_RenderTextureInstanceID;
    void* m_BufferPtr;
};
