// Bodies of VeltoEngine.LensFlare over the component: its flare asset, brightness, fade speed and
// colour; each setter pushes the flare's new state to the flare manager. A body raises before it
// creates anything with a destructor, or as its last statement.
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/camera/lighting/LensFlare.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
LensFlare& LensFlareOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<LensFlare>(self);
}

MonoObject* LensFlare_get_flare(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(Object::IDToPointer(LensFlareOrThrow(self).GetFlareInstanceID()));
}
// A null or destroyed flare clears it.
void LensFlare_set_flare(MonoObject* self, MonoObject* flare)
{
    LensFlare& lens = LensFlareOrThrow(self);
    Object* asset = ScriptingObjectToObject(flare);
    lens.SetFlareInstanceID(asset != nullptr ? asset->GetInstanceID() : 0);
}
float LensFlare_get_brightness(MonoObject* self)
{
    return LensFlareOrThrow(self).GetBrightness();
}
void LensFlare_set_brightness(MonoObject* self, float value)
{
    LensFlareOrThrow(self).SetBrightness(value);
}
float LensFlare_get_fadeSpeed(MonoObject* self)
{
    return LensFlareOrThrow(self).GetFadeSpeed();
}
void LensFlare_set_fadeSpeed(MonoObject* self, float value)
{
    LensFlareOrThrow(self).SetFadeSpeed(value);
}
void LensFlare_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = LensFlareOrThrow(self).GetColor();
}
void LensFlare_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    LensFlareOrThrow(self).SetColor(*value);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(LensFlare)
