/*
 * Passes the scripts' screen queries and requests on to the process-wide screen manager when
 * scripting is compiled in; without scripting, installing does nothing. Each override fetches the
 * manager pointer afresh, so around the manager's lifetime, before creation or after release,
 * queries fall back to a default and requests are dropped. Installing hands the bindings the
 * address of one stateless object at namespace scope, which therefore outlives the call.
 */
#include "Classes/ScreenBindingServices.h"

#if VELTO_HAVE_SCRIPTING_RUNTIME
#include "Classes/ScreenManager.h"
#include "bindings/ScreenBindings.h"

namespace
{
ScriptingResolution ToScripting(const Resolution& mode)
{
    // The fields are matched by position, not by name, so reordering ScriptingResolution could
    // swap values here without a compile error.
    return ScriptingResolution{mode.width, mode.height, mode.refreshRate};
}

// Before the screen manager exists every answer is the service base's.
class ShellScreenBindingServices : public IScreenBindingServices
{
public:
    // The device manager lists no modes, so in this build scripts get an empty vector with or
    // without a manager.
    std::vector<ScriptingResolution> GetResolutions() override
    {
        std::vector<ScriptingResolution> modes;
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            for (const Resolution& mode : screen->GetResolutions())
                modes.push_back(ToScripting(mode));
        }
        return modes;
    }

    ScriptingResolution GetCurrentResolution() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        // The qualified name calls the base's version directly; an unqualified call would come
        // straight back to this override and recurse.
        return screen != nullptr ? ToScripting(screen->GetCurrentResolution())
                                 : IScreenBindingServices::GetCurrentResolution();
    }

    void RequestResolution(int width, int height, bool fullscreen, int refreshRate) override
    {
        // With no manager the request is lost, not queued: nothing here replays it once one
        // exists.
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestResolution(width, height, fullscreen, refreshRate);
    }

    bool GetShowCursor() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr ? screen->GetShowCursor() : IScreenBindingServices::GetShowCursor();
    }

    void SetShowCursor(bool show) override
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetShowCursor(show);
    }

    bool GetLockCursor() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr && screen->GetLockCursor();
    }

    void SetLockCursor(bool lock) override
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetLockCursor(lock);
    }

    int GetWidth() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr ? screen->GetWidth() : 0;
    }

    int GetHeight() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr ? screen->GetHeight() : 0;
    }

    float GetDPI() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr ? screen->GetDPI() : 0.0f;
    }

    bool IsFullscreen() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr && screen->IsFullscreen();
    }

    void RequestFullscreen(bool fullscreen) override
    {
        // This only records the wish; the mode changes when the manager's ApplyRequestedResolution
        // next runs.
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestFullscreen(fullscreen);
    }

    bool IsOrientationEnabled(int mask) override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        // A mask of several bits is true when any one is enabled: mask 3 passes with portrait
        // alone.
        return screen != nullptr && screen->IsOrientationEnabled(mask);
    }

    void SetIsOrientationEnabled(int mask, bool enabled) override
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetIsOrientationEnabled(mask, enabled);
    }

    int GetOrientation() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        // The 0 equals kScreenOrientationUnknown, so without a manager scripts see no orientation
        // rather than a false Portrait.
        return screen != nullptr ? screen->GetScreenOrientation() : 0;
    }

    void RequestOrientation(int orientation) override
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestOrientation(orientation);
    }

    int GetSleepTimeout() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr ? screen->GetSleepTimeout() : IScreenBindingServices::GetSleepTimeout();
    }

    void SetSleepTimeout(int timeout) override
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetSleepTimeout(timeout);
    }
};

ShellScreenBindingServices s_ScreenBindingServices;
} // namespace

void InstallScreenBindingServices()
{
    SetScreenBindingServices(&s_ScreenBindingServices);
}
#else
void InstallScreenBindingServices() {}
#endif
