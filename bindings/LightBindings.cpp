// Bodies of VeltoEngine.Light over the light record: colour, intensity, range and shadow values,
// cookie and flare references, render mode and culling mask, the quality level's pixel light
// count, and the lights of a type that light a layer. A body raises before it creates anything
// with a destructor, or as its last statement.
#include <mono/metadata/object.h>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/lighting/LightManager.h"
#include "Runtime/player/QualitySettings.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
Light& LightOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Light>(self);
}

float Clamped(float value, float low, float high)
{
    // NaN takes the low end.
    return value > low ? (value < high ? value : high) : low;
}

// The check the spot angle, cookie size and cookie setters run: the shadow setters store their
// values as given, and this brings them into range too.
void ClampLightValues(Light& light)
{
    light.SetRange(light.GetRange());
    light.SetSpotAngle(Clamped(light.GetSpotAngle(), 1.0F, 179.0F));
    light.SetCookieSize(light.GetCookieSize() > 0.0F ? light.GetCookieSize() : 0.0F);
    light.SetShadowBias(Clamped(light.GetShadowBias(), 0.0F, 10.0F));
    light.SetShadowSoftness(Clamped(light.GetShadowSoftness(), 1.0F, 8.0F));
    light.SetShadowSoftnessFade(Clamped(light.GetShadowSoftnessFade(), 0.1F, 5.0F));
}

int Light_get_type(MonoObject* self)
{
    return LightOrThrow(self).GetType();
}
void Light_set_type(MonoObject* self, int type)
{
    LightOrThrow(self).SetType(type);
}
void Light_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = LightOrThrow(self).GetColor();
}
void Light_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    LightOrThrow(self).SetColor(*value);
}
float Light_get_intensity(MonoObject* self)
{
    return LightOrThrow(self).GetIntensity();
}
// Below 0 (and NaN) stores 0, above 8 stores 8.
void Light_set_intensity(MonoObject* self, float value)
{
    LightOrThrow(self).SetIntensity(value > 0.0F ? (value < 8.0F ? value : 8.0F) : 0.0F);
}
int Light_get_shadows(MonoObject* self)
{
    return LightOrThrow(self).GetShadows();
}
void Light_set_shadows(MonoObject* self, int value)
{
    LightOrThrow(self).SetShadows(value);
}
float Light_get_shadowStrength(MonoObject* self)
{
    return LightOrThrow(self).GetShadowStrength();
}
void Light_set_shadowStrength(MonoObject* self, float value)
{
    LightOrThrow(self).SetShadowStrength(value);
}
float Light_get_shadowBias(MonoObject* self)
{
    return LightOrThrow(self).GetShadowBias();
}
void Light_set_shadowBias(MonoObject* self, float value)
{
    LightOrThrow(self).SetShadowBias(value);
}
float Light_get_shadowSoftness(MonoObject* self)
{
    return LightOrThrow(self).GetShadowSoftness();
}
void Light_set_shadowSoftness(MonoObject* self, float value)
{
    LightOrThrow(self).SetShadowSoftness(value);
}
float Light_get_shadowSoftnessFade(MonoObject* self)
{
    return LightOrThrow(self).GetShadowSoftnessFade();
}
void Light_set_shadowSoftnessFade(MonoObject* self, float value)
{
    LightOrThrow(self).SetShadowSoftnessFade(value);
}
float Light_get_range(MonoObject* self)
{
    return LightOrThrow(self).GetRange();
}
void Light_set_range(MonoObject* self, float value)
{
    LightOrThrow(self).SetRange(value);
}
float Light_get_spotAngle(MonoObject* self)
{
    return LightOrThrow(self).GetSpotAngle();
}
void Light_set_spotAngle(MonoObject* self, float value)
{
    Light& light = LightOrThrow(self);
    light.SetSpotAngle(value);
    ClampLightValues(light);
}
float Light_get_cookieSize(MonoObject* self)
{
    return LightOrThrow(self).GetCookieSize();
}
void Light_set_cookieSize(MonoObject* self, float value)
{
    Light& light = LightOrThrow(self);
    light.SetCookieSize(value);
    ClampLightValues(light);
}
MonoObject* Light_get_cookie(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(Object::IDToPointer(LightOrThrow(self).GetCookieInstanceID()));
}
// A null or destroyed texture clears the cookie.
void Light_set_cookie(MonoObject* self, MonoObject* texture)
{
    Light& light = LightOrThrow(self);
    Object* cookie = ScriptingObjectToObject(texture);
    light.SetCookieInstanceID(cookie != nullptr ? cookie->GetInstanceID() : 0);
    ClampLightValues(light);
}
MonoObject* Light_get_flare(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(Object::IDToPointer(LightOrThrow(self).GetFlareInstanceID()));
}
void Light_set_flare(MonoObject* self, MonoObject* flare)
{
    Light& light = LightOrThrow(self);
    Object* asset = ScriptingObjectToObject(flare);
    light.SetFlareInstanceID(asset != nullptr ? asset->GetInstanceID() : 0);
}
int Light_get_renderMode(MonoObject* self)
{
    return LightOrThrow(self).GetRenderMode();
}
void Light_set_renderMode(MonoObject* self, int mode)
{
    if (!LightOrThrow(self).SetRenderMode(mode))
        RaiseArgumentException("Invalid value for renderMode");
}
MonoBoolean Light_get_alreadyLightmapped(MonoObject* self)
{
    return LightOrThrow(self).GetAlreadyLightmapped() ? 1 : 0;
}
void Light_set_alreadyLightmapped(MonoObject* self, MonoBoolean value)
{
    LightOrThrow(self).SetAlreadyLightmapped(value != 0);
}
int Light_get_cullingMask(MonoObject* self)
{
    return int(LightOrThrow(self).GetCullingMask());
}
void Light_set_cullingMask(MonoObject* self, int mask)
{
    LightOrThrow(self).SetCullingMask(uint32_t(mask));
}

int Light_get_pixelLightCount()
{
    const QualitySettings* settings = GetQualitySettingsOrNull();
    return settings != nullptr ? settings->GetCurrent().pixelLightCount : 0;
}
void Light_set_pixelLightCount(int count)
{
    if (QualitySettings* settings = GetQualitySettingsOrNull())
        settings->SetPixelLightCount(count);
}

// The enabled lights of the type whose culling mask has the layer's bit, in list order; a layer
// outside 0..31 matches none.
MonoArray* Light_GetLights(int type, int layer)
{
    const std::vector<Light*> lights = GetLightManager().GetLights(type, layer);
    MonoClass* lightClass = GetScriptingEngineClass("Light");
    MonoArray* result = NewScriptingArray(
        lightClass != nullptr ? lightClass : GetCommonScriptingHandles().engineObject, int(lights.size()));
    for (size_t i = 0; i < lights.size(); ++i)
        SetScriptingArrayObjectElement(result, int(i), GetOrCreateScriptingWrapper(lights[i]));
    return result;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Light)
