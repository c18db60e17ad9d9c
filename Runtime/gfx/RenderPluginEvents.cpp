/*
 * Keeps one process-wide list of plug-in callbacks and runs it for each render event.
 */
#include "Runtime/gfx/RenderPluginEvents.h"

#include <vector>

#include "Runtime/gfx/GfxDevice.h"

namespace
{
std::vector<RenderPluginEventCallback>& GetCallbacks()
{
    // Built on first use, so registering during static initialization works too.
    static std::vector<RenderPluginEventCallback> s_Callbacks;
    return s_Callbacks;
}
} // namespace

void RegisterRenderPluginEventCallback(RenderPluginEventCallback callback)
{
    if (callback == nullptr)
        return;
    std::vector<RenderPluginEventCallback>& callbacks = GetCallbacks();
    // A linear search keeps the registration order, which a sorted set would lose.
    for (RenderPluginEventCallback existing : callbacks)
        if (existing == callback)
            return;
    callbacks.push_back(callback);
}

void ClearRenderPluginEventCallbacks()
{
    GetCallbacks().clear();
}

void RunPluginRenderEvents(int eventID)
{
    if (!GfxDeviceExists())
        return;
    // Copy: a callback may register further plug-ins while it runs.
    const std::vector<RenderPluginEventCallback> callbacks = GetCallbacks();
    // A callback added during this loop first runs at the next event; one cleared meanwhile still
    // runs in this one.
    for (RenderPluginEventCallback callback : callbacks)
    {
        GfxDevice& device = GetRealGfxDevice();
        device.BeforePluginEvent();
        callback(eventID);
        device.AfterPluginEvent();
    }
}
