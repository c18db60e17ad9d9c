#pragma once
// Creating the OpenGL ES device and presenting through the application shell. The device asks the
// shell only for the main display's context (API level, size, back-buffer framebuffer) and for a
// present; until the shell installs its own GfxDisplayShell, a headless one answers from the
// current Host/gl context and presents by finishing the frame.
#include "Runtime/gfx/GfxDevice.h"

struct GfxMainDisplayInfo
{
    int apiLevel; // 2 or 3; anything else gives no device
    int width;
    int height;
    unsigned int framebuffer; // the GL framebuffer of the back buffer
    unsigned int colorRenderbuffer;
    unsigned int depthRenderbuffer; // 24-bit depth with 8-bit stencil
};

class GfxDisplayShell
{
public:
    virtual ~GfxDisplayShell() {}
    // False when the main display has no rendering context.
    virtual bool GetMainDisplay(GfxMainDisplayInfo& info) = 0;
    // Presents the main display's back buffer; the frame's statistics come along.
    virtual void Present(const GfxDeviceStats& stats) = 0;
    virtual void BeginShellEvent(int) {}
    virtual void EndShellEvent(int) {}
};

// Null puts the headless shell back.
void SetGfxDisplayShell(GfxDisplayShell* shell);
GfxDisplayShell& GetGfxDisplayShell();

// Fill gGraphicsCaps for their API level, then build the device in a "GfxDevice" block; null when
// the block cannot be had.
GfxDevice* CreateGfxDeviceGLES20();
GfxDevice* CreateGfxDeviceGLES30();

// The device of the main display's API level (3 gives GfxDeviceGLES30, 2 GfxDeviceGLES20), or null
// when there is no context or the level is any other.
GfxDevice* CreatePlatformGfxDevice();
// Makes InitializeGfxDevice use CreatePlatformGfxDevice.
void InstallGLESPlatformDeviceFactory();

// The shell's part once the device is published: the main display's colour and depth buffers
// become the device's back-buffer surfaces and its framebuffer the back buffer's. False when there
// is no device or no display. Detaching frees the surfaces; the display's buffers go with them, so
// it belongs to tearing the display down.
bool AttachMainDisplayToGfxDevice();
void DetachMainDisplayFromGfxDevice();

// Called by PresentFrame of both devices: hands this frame's statistics to the shell's present.
void PresentFrameThroughShell();
// The ES 3.0 device forwards its shell events here.
void BeginShellEventHook(int value);
void EndShellEventHook(int value);
