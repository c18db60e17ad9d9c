#pragma once
// What the player's start-up, level loading, state changes and clean-up ask of the shell and of
// subsystems that sit above or beside the player library: the graphics device's set-up, the
// screen manager, platform input, the on-screen keyboard, the hardware survey, the GUI font and
// the rendering services around a level load. Every default answers as a player without that
// service would (nothing to do, nothing unsupported), so start-up runs headless; the shell and
// the subsystems install the real ones with SetPlayerStartupServices. Main thread only.
#include "Runtime/core/strings/String.h"

class Object;
class ObjectAwakeQueue;

class IPlayerStartupServices
{
public:
    virtual ~IPlayerStartupServices();

    // The shell's graphics half: brings the graphics device up before the engine's graphics
    // start-up. False fails that start-up.
    virtual bool InitializeGfxDevice() { return true; }
    // Why the GPU cannot run the content; empty when it can. The default asks the graphics
    // capabilities (always empty on OpenGL ES).
    virtual core::string GetGpuUnsupportedReason();

    // The temporary render-texture pool, the screen manager and the immediate-mode GUI state.
    virtual void CreateEngineServices() {}
    virtual void DestroyEngineServices() {}
    // The shader system's defaults, the built-in resource table and the error shader
    // ("Internal-ErrorShader.shader").
    virtual void InitializeGraphicsServices() {}
    // Shader and material state, the cursor state and the log's message hooks.
    virtual void ReleaseGraphicsServices() {}
    // Textures of the temporary render-texture pool that no one uses.
    virtual void ReleaseUnusedRenderTextures() {}
    virtual void FlushTextMeshes() {}
    // Whether the engine's clean-up first waits for the GL work submitted so far. GL frees what it
    // still draws with only once it is drawn, so the wait is never needed for the clean-up itself;
    // a host whose process ends after the clean-up answers false, so that a quit never waits on
    // frames or uploads still queued in the driver.
    virtual bool FinishRenderingAtCleanup() { return true; }
    // After a level's objects arrived: unused assets, the graphics device's cached state, the
    // scripting runtime's garbage, then particles, legacy particles and the render manager once.
    // The default runs the unused-asset collection with the managed-heap walk.
    virtual void CollectUnusedAssets();
    virtual void CollectScriptGarbage() {}
    virtual void UpdateRenderersAfterLoad() {}
    // Property sheets of all materials and the shared rendering state, at shut-down.
    virtual void ReleaseMaterialState() {}
    // Appends the lightmaps of an additive level's lightmap settings to the current ones and
    // moves the loaded renderers' lightmap indices past them. True when the loaded settings were
    // kept as the scene's own (there were none), so they must not be destroyed.
    virtual bool MergeLightmapSettings(Object& /*loadedSettings*/, const ObjectAwakeQueue& /*loadedObjects*/)
    {
        return false;
    }

    // Screen manager.
    // The screen size in pixels; 0 x 0 without a screen manager.
    virtual void GetScreenSize(int& width, int& height)
    {
        width = 0;
        height = 0;
    }
    // Applies a pending resolution request; true when there was one.
    virtual bool ApplyRequestedResolution() { return false; }
    virtual void SetMouseOnScreen(bool /*onScreen*/) {}
    virtual void SetCursorLockAllowed(bool /*allowed*/) {}
    virtual void SetShowCursor(bool /*show*/) {}
    virtual void SetLockCursor(bool /*lock*/) {}

    // Platform input: the resume hook, the focus-loss reset and the touch reset at quit.
    virtual void PausePlatformInput() {}
    virtual void ResetPlatformInput() {}
    virtual void ResetTouches() {}
    // The input manager's quit-requested flag; kept here until an input manager holds it.
    virtual bool GetQuitRequested() { return m_QuitRequested; }
    virtual void SetQuitRequested(bool requested) { m_QuitRequested = requested; }
    virtual void HideKeyboardIfShown() {}

    // The shell.
    virtual void OnTargetFrameRateChanged(int /*rate*/) {}
    virtual void StartHardwareSurvey() {}
    virtual void ReleaseHardwareSurvey() {}
    // The built-in "Arial.ttf" font as the GUI's default.
    virtual void SetDefaultGUIFont() {}
    // At quit: the script finalizers already queued run while the engine exists, and no more run.
    virtual void RunPendingScriptFinalizers() {}
    virtual void ShutdownScriptingRuntime() {}
    // The device's first preferred language as a language number (10 English, 40 unknown).
    virtual int GetSystemLanguage() { return 10; }
    // 0 not reachable, 1 through the carrier, 2 through the local network.
    virtual int GetInternetReachability() { return 2; }
    // Hands the URL to the system; this host has nothing that opens URLs by default.
    virtual void OpenURL(const char* /*url*/) {}

private:
    bool m_QuitRequested = false;
};

// The installed implementation, or the built-in one.
IPlayerStartupServices& GetPlayerStartupServices();
// Null restores the built-in one. The caller keeps ownership.
void SetPlayerStartupServices(IPlayerStartupServices* services);
