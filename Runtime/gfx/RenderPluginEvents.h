#pragma once
// Render events of native plug-ins. The shell registers each plug-in's render-event callback;
// the device runs them, in registration order, between BeforePluginEvent and AfterPluginEvent.
typedef void (*RenderPluginEventCallback)(int eventID);

// A callback is entered once; null is ignored.
void RegisterRenderPluginEventCallback(RenderPluginEventCallback callback);
void ClearRenderPluginEventCallbacks();

// Runs every registered callback on the real device; nothing happens when no device exists.
void RunPluginRenderEvents(int eventID);
