// Bodies of VeltoEngine.Screen: each forwards to the screen service at the moment of the call, so
// nothing is cached between calls.
#include "bindings/ScreenBindings.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Routes script screen calls to whichever IScreenBindingServices is installed. s_Services starts
// at the built-in object and falls back to it on null, so the bodies can use
// GetScreenBindingServices without a null check. Because they ask for it on each call, a service
// installed later takes effect from the next script call. The bodies mostly just convert between
// MonoBoolean and bool; only the resolution list and the fullscreen setter do more.
IScreenBindingServices s_BuiltinServices;
IScreenBindingServices* s_Services = &s_BuiltinServices;

const int kAutorotatePortrait = 1;
const int kAutorotatePortraitUpsideDown = 2;
const int kAutorotateLandscapeLeft = 4;
const int kAutorotateLandscapeRight = 8;

// Returns null if the engine class cannot be found, and an empty array if the service reports no
// modes.
MonoArray* Screen_get_resolutions()
{
    MonoClass* resolution = GetMonoManager().GetEngineClass("Resolution", true);
    if (resolution == nullptr)
        return nullptr;
    // The list is held by value, so the array length and the copy loop work from the same
    // snapshot.
    const std::vector<ScriptingResolution> modes = GetScreenBindingServices().GetResolutions();
    MonoArray* array = mono_array_new(mono_domain_get(), resolution, modes.size());
    // The element size comes from the runtime; the start-up check keeps it equal to the native one.
    for (size_t i = 0; i < modes.size(); ++i)
        mono_array_set(array, ScriptingResolution, i, modes[i]);
    return array;
}

ScriptingResolution Screen_get_currentResolution()
{
    return GetScreenBindingServices().GetCurrentResolution();
}

void Screen_SetResolution(int width, int height, MonoBoolean fullscreen, int preferredRefreshRate)
{
    GetScreenBindingServices().RequestResolution(width, height, fullscreen != 0, preferredRefreshRate);
}

MonoBoolean Screen_get_showCursor()
{
    return GetScreenBindingServices().GetShowCursor() ? 1 : 0;
}

void Screen_set_showCursor(MonoBoolean value)
{
    GetScreenBindingServices().SetShowCursor(value != 0);
}

MonoBoolean Screen_get_lockCursor()
{
    return GetScreenBindingServices().GetLockCursor() ? 1 : 0;
}

void Screen_set_lockCursor(MonoBoolean value)
{
    GetScreenBindingServices().SetLockCursor(value != 0);
}

int Screen_get_width()
{
    return GetScreenBindingServices().GetWidth();
}

int Screen_get_height()
{
    return GetScreenBindingServices().GetHeight();
}

float Screen_get_dpi()
{
    return GetScreenBindingServices().GetDPI();
}

MonoBoolean Screen_get_fullScreen()
{
    return GetScreenBindingServices().IsFullscreen() ? 1 : 0;
}

// Asking for the state the screen already has does nothing.
void Screen_set_fullScreen(MonoBoolean value)
{
    // The service is fetched once so that the check and the request go to the same object.
    IScreenBindingServices& services = GetScreenBindingServices();
    // Comparing against value != 0 turns the byte into a bool first; a raw 2 would otherwise
    // differ from true and cause a needless request.
    if (services.IsFullscreen() != (value != 0))
        services.RequestFullscreen(value != 0);
}

// Mask is fixed at compile time, giving one parameterless body per orientation:
// Screen_get_autorotate<4> asks about landscape left alone.
template <int Mask> MonoBoolean Screen_get_autorotate()
{
    return GetScreenBindingServices().IsOrientationEnabled(Mask) ? 1 : 0;
}

template <int Mask> void Screen_set_autorotate(MonoBoolean value)
{
    GetScreenBindingServices().SetIsOrientationEnabled(Mask, value != 0);
}

int Screen_get_orientation()
{
    return GetScreenBindingServices().GetOrientation();
}

void Screen_set_orientation(int orientation)
{
    GetScreenBindingServices().RequestOrientation(orientation);
}

int Screen_get_sleepTimeout()
{
    return GetScreenBindingServices().GetSleepTimeout();
}

void Screen_set_sleepTimeout(int timeout)
{
    GetScreenBindingServices().SetSleepTimeout(timeout);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Screen)

IScreenBindingServices::~IScreenBindingServices() {}

IScreenBindingServices& GetScreenBindingServices()
{
    return *s_Services;
}

// The pointer is stored as it is, so an installed service must stay alive until another one, or
// null, replaces it.
void SetScreenBindingServices(IScreenBindingServices* services)
{
    s_Services = services != nullptr ? services : &s_BuiltinServices;
}
