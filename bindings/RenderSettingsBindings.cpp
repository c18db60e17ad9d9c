// Bodies of VeltoEngine.RenderSettings over the current scene's render settings (slot 18), and
// VeltoEngine.Shader.WarmupAllShaders. Without that manager (a tool or test without a scene) the
// getters answer zeros and the setters do nothing.
#include <mono/metadata/object.h>

#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/gfx/GfxDevice.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Each body fetches the settings afresh and tests them before use, so nothing here holds a pointer
// across calls or scene changes. Getters and setters come in pairs that pass the value straight to
// the settings object, and any limit on a value has to be kept there. Flags are converted between
// MonoBoolean and bool, and colours travel through pointers supplied by the caller.
// WarmupAllShaders stands apart: it depends on the graphics device and not on the settings.
MonoBoolean RenderSettings_get_fog()
{
    const RenderSettings* settings = GetRenderSettings();
    // The && binds tighter than the ?:, so missing settings and fog turned off both answer 0.
    return settings != nullptr && settings->GetUseFog() ? 1 : 0;
}

void RenderSettings_set_fog(MonoBoolean fog)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetFog(fog != 0);
}

int RenderSettings_get_fogMode()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetFogMode() : 0;
}

void RenderSettings_set_fogMode(int mode)
{
    // The mode is handed on as a plain int with no check of its range.
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetFogMode(mode);
}

// The result is written on both paths, so the caller's colour is set even without settings.
void RenderSettings_INTERNAL_get_fogColor(ColorRGBAf* color)
{
    const RenderSettings* settings = GetRenderSettings();
    *color = settings != nullptr ? settings->GetFogColor() : ColorRGBAf();
}

void RenderSettings_INTERNAL_set_fogColor(const ColorRGBAf* color)
{
    // The colour is read only when there are settings to receive it, and color must then point to
    // a value.
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetFogColor(*color);
}

float RenderSettings_get_fogDensity()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetFogDensity() : 0.0F;
}

void RenderSettings_set_fogDensity(float density)
{
    // Passed on as given: a negative or very large density is not limited here.
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetFogDensity(density);
}

float RenderSettings_get_fogStartDistance()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetLinearFogStart() : 0.0F;
}

void RenderSettings_set_fogStartDistance(float start)
{
    // Start and end are set one at a time and neither setter compares them, so a script may move
    // the two in any order.
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetLinearFogStart(start);
}

float RenderSettings_get_fogEndDistance()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetLinearFogEnd() : 0.0F;
}

void RenderSettings_set_fogEndDistance(float end)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetLinearFogEnd(end);
}

// Follows the same contract as the fog colour: color must be writable and is filled on both paths.
void RenderSettings_INTERNAL_get_ambientLight(ColorRGBAf* color)
{
    const RenderSettings* settings = GetRenderSettings();
    *color = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf();
}

void RenderSettings_INTERNAL_set_ambientLight(const ColorRGBAf* color)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetAmbientLight(*color);
}

float RenderSettings_get_haloStrength()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetHaloStrength() : 0.0F;
}

void RenderSettings_set_haloStrength(float strength)
{
    // Like the flare values below, the strength goes through unclamped, and without settings it is
    // dropped, so a later read gives 0 and not the value set.
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetHaloStrength(strength);
}

float RenderSettings_get_flareStrength()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetFlareStrength() : 0.0F;
}

void RenderSettings_set_flareStrength(float strength)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetFlareStrength(strength);
}

float RenderSettings_get_flareFadeSpeed()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetFlareFadeSpeed() : 0.0F;
}

void RenderSettings_set_flareFadeSpeed(float speed)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetFlareFadeSpeed(speed);
}

// Needs the device: a call without graphics does nothing.
void Shader_WarmupAllShaders()
{
    if (GfxDeviceExists())
        WarmupAllShaders();
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(RenderSettings)
