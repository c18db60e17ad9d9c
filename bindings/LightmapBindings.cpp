// Bodies of VeltoEngine.LightmapSettings over the current scene's lightmap settings (slot 20).
// Without that manager (a tool or test without a scene) the getters answer empty values and the
// setters do nothing. The script LightmapData is a class of two Texture2D fields that are read
// and written through the runtime (its layout is never assumed); the native third lightmap is
// not seen by scripts and a scripted set clears it. A body raises before it creates anything
// with a destructor, or as its last statement.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <vector>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/textures/LightmapSettings.h"
#include "bindings/BindingRegistration.h"

namespace
{
struct LightmapDataFields
{
    MonoClass* klass;
    MonoClassField* lightmap;
    MonoClassField* indirect;
};

// Null fields when the engine module lacks the class.
LightmapDataFields GetLightmapDataFields()
{
    LightmapDataFields fields = {GetScriptingEngineClass("LightmapData"), nullptr, nullptr};
    if (fields.klass != nullptr)
    {
        fields.lightmap = mono_class_get_field_from_name(fields.klass, "m_Lightmap");
        fields.indirect = mono_class_get_field_from_name(fields.klass, "m_IndirectLightmap");
    }
    return fields;
}

// The texture's wrapper, stored only when it fits the field's class.
void SetTextureField(MonoObject* data, MonoClassField* field, Texture2D* texture)
{
    MonoObject* wrapper = GetScriptingWrapper(texture);
    if (wrapper == nullptr ||
        !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), ScriptingFieldGetTypeClass(field)))
        return;
    // A reference field takes the object itself; the runtime applies the write barrier.
    mono_field_set_value(data, field, wrapper);
}

Texture2D* GetTextureField(MonoObject* data, MonoClassField* field)
{
    MonoObject* wrapper = nullptr;
    if (data != nullptr && field != nullptr)
        mono_field_get_value(data, field, &wrapper);
    return ScriptingObjectToObjectOf<Texture2D>(wrapper);
}

MonoObject* LightmapDataToScript(const LightmapDataFields& fields, const LightmapData& data)
{
    MonoObject* result = ScriptingObjectNew(fields.klass);
    if (result == nullptr)
        return nullptr;
    if (fields.lightmap != nullptr)
        SetTextureField(result, fields.lightmap, data.m_Lightmap);
    if (fields.indirect != nullptr)
        SetTextureField(result, fields.indirect, data.m_IndirectLightmap);
    return result;
}

// A null element is an entry without lightmaps, as a new LightmapData is.
LightmapData LightmapDataFromScript(const LightmapDataFields& fields, MonoObject* data)
{
    LightmapData result;
    result.m_Lightmap = GetTextureField(data, fields.lightmap);
    result.m_IndirectLightmap = GetTextureField(data, fields.indirect);
    return result;
}

MonoArray* LightmapSettings_get_lightmaps()
{
    const LightmapDataFields fields = GetLightmapDataFields();
    if (fields.klass == nullptr)
        return nullptr;
    const LightmapSettings* settings = GetLightmapSettings();
    const int count = settings != nullptr ? int(settings->GetLightmaps().size()) : 0;
    MonoArray* result = NewScriptingArray(fields.klass, count);
    // Wrapping may load a texture, but never changes the list.
    for (int i = 0; result != nullptr && i < count; ++i)
        SetScriptingArrayObjectElement(result, i,
                                       LightmapDataToScript(fields, settings->GetLightmaps()[size_t(i)]));
    return result;
}

// A null array sets no lightmaps.
void LightmapSettings_set_lightmaps(MonoArray* lightmaps)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return;
    const LightmapDataFields fields = GetLightmapDataFields();
    const int count = lightmaps != nullptr ? ScriptingArrayLength(lightmaps) : 0;
    std::vector<LightmapData> converted;
    converted.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        converted.push_back(LightmapDataFromScript(fields, GetScriptingArrayObjectElement(lightmaps, i)));
    settings->SetLightmaps(converted.data(), count);
}

int LightmapSettings_get_lightmapsMode()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}

// Only the four modes are stored; anything else, negative values too, raises and keeps the mode.
void LightmapSettings_set_lightmapsMode(int mode)
{
    if (mode < 0 || mode >= kLightmapsModeCount)
        RaiseArgumentException("Invalid value for lightmapsmode");
    if (LightmapSettings* settings = GetLightmapSettings())
        settings->SetLightmapsMode(mode);
}

int LightmapSettings_get_bakedColorSpace()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetBakedColorSpace() : 0;
}

// The baked colour space belongs to the bake: the value is accepted and ignored.
void LightmapSettings_set_bakedColorSpace(int /*colorSpace*/) {}

// The light-probe set resolves only to an object of its own class; until that class is
// registered no wrapper exists for it and this answers null.
MonoObject* LightmapSettings_get_lightProbes()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? GetOrCreateScriptingWrapper(settings->GetLightProbes()) : nullptr;
}

void LightmapSettings_set_lightProbes(MonoObject* lightProbes)
{
    if (LightmapSettings* settings = GetLightmapSettings())
        settings->SetLightProbes(ScriptingObjectToObject(lightProbes));
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Lightmap)
