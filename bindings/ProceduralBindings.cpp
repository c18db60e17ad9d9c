// Bodies of VeltoEngine.ProceduralMaterial and VeltoEngine.ProceduralTexture: inputs by name, the
// cache and rebuild controls and the generated textures. Unknown input names change nothing and
// read as neutral values. A body raises before it creates anything with a destructor.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ObjectQueries.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/procedural/ProceduralCache.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// 268,435,456 pixels, which still fits a 32-bit int. Raising it to 65536 squared would overflow
// this constant and the element count in GetPixels32.
const int kMaxPixelBlock = 16384 * 16384;

// Bodies call this first, before any string or vector exists. A managed exception leaves native
// code without running C++ destructors, so raising later would leak whatever had been built.
ProceduralMaterial& MaterialOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<ProceduralMaterial>(self);
}

ProceduralTexture& TextureOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<ProceduralTexture>(self);
}

std::string InputName(MonoString* name)
{
    return ScriptingStringToStdString(name);
}

// Keeps the order of the texts; an empty vector gives an array of length 0, not null.
MonoArray* NewStringArray(const std::vector<std::string>& texts)
{
    MonoArray* array = NewScriptingArray(mono_get_string_class(), int(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        SetScriptingArrayStringElement(array, int(i), ScriptingStringNewFromStdString(texts[i]));
    return array;
}

// A field of the description class by name; null when the module lacks it.
void SetField(MonoObject* object, MonoClass* klass, const char* name, void* value)
{
    // mono_field_set_value takes its argument in two ways: a reference field gets the object
    // pointer itself, a value field gets the address of the value. Strings and arrays are
    // therefore passed directly below, numbers and flags by address.
    if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
        mono_field_set_value(object, field, value);
}

// ---- ProceduralMaterial

MonoArray* ProceduralMaterial_GetProceduralPropertyDescriptions(MonoObject* self)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    MonoClass* klass = GetScriptingEngineClass("ProceduralPropertyDescription");
    // Null tells that the description class is missing; a material without inputs gives an empty
    // array instead.
    if (klass == nullptr)
        return nullptr;
    const std::vector<SubstanceInput>& inputs = material.GetInputs();
    MonoArray* result = NewScriptingArray(klass, int(inputs.size()));
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const SubstanceInput& input = inputs[i];
        MonoObject* description = ScriptingObjectNew(klass);
        // Stored in the array while still blank. The strings and arrays made next can trigger a
        // collection, and from here on the description is reachable through the result.
        SetScriptingArrayObjectElement(result, int(i), description);
        SetField(description, klass, "name", ScriptingStringNewFromStdString(input.name));
        SetField(description, klass, "label", ScriptingStringNewFromStdString(input.label));
        SetField(description, klass, "group", ScriptingStringNewFromStdString(input.group));
        // Copied to a local because SetField needs an address, and because the managed field is
        // written with the width of its own type. The same goes for the flag and the three floats.
        int type = input.type;
        SetField(description, klass, "type", &type);
        // Says only whether the input is clamped. Minimum, maximum and step are filled in either
        // way, so script code should look at this flag before relying on them.
        MonoBoolean hasRange = (input.flags & kSubstanceInputClamped) != 0 ? 1 : 0;
        SetField(description, klass, "hasRange", &hasRange);
        float minimum = input.minimum, maximum = input.maximum, step = input.step;
        SetField(description, klass, "minimum", &minimum);
        SetField(description, klass, "maximum", &maximum);
        SetField(description, klass, "step", &step);
        // Only the texts of the enum items are passed on, in their stored order; for an input
        // without items the array is empty.
        std::vector<std::string> options;
        for (const SubstanceEnumItem& item : input.enumValues)
            options.push_back(item.text);
        SetField(description, klass, "enumOptions", NewStringArray(options));
        SetField(description, klass, "componentLabels", NewStringArray(input.componentLabels));
    }
    return result;
}

MonoBoolean ProceduralMaterial_HasProceduralProperty(MonoObject* self, MonoString* name)
{
    // Resolved in a statement of its own and not inside the call below, so that the temporary
    // string from InputName cannot already exist if this raises. The other bodies that take a name
    // keep the same order.
    ProceduralMaterial& material = MaterialOrThrow(self);
    return material.HasProceduralProperty(InputName(name)) ? 1 : 0;
}

Vector4f ProceduralVector(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    // Starts at zero because an unknown name leaves it as it is. Such an input then reads as
    // false, 0, a zero vector or transparent black, depending on the getter.
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    material.GetProceduralVector(InputName(name), value);
    return Vector4f(value[0], value[1], value[2], value[3]);
}

void SetProceduralValue(MonoObject* self, MonoString* name, float x, float y, float z, float w)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    // Boolean, float, vector and color setters all end here with four components, unused ones
    // being 0. Setting a float to 0.3 sends (0.3, 0, 0, 0).
    const float value[4] = {x, y, z, w};
    material.SetProceduralVector(InputName(name), value);
}

MonoBoolean ProceduralMaterial_GetProceduralBoolean(MonoObject* self, MonoString* name)
{
    // Booleans are stored as the x component. The test is strict: 0.5 reads as false and 0.6 as
    // true, while the 1 and 0 written by the setter come back unchanged.
    return ProceduralVector(self, name).x > 0.5f ? 1 : 0;
}
void ProceduralMaterial_SetProceduralBoolean(MonoObject* self, MonoString* name, MonoBoolean value)
{
    SetProceduralValue(self, name, value != 0 ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f);
}

float ProceduralMaterial_GetProceduralFloat(MonoObject* self, MonoString* name)
{
    return ProceduralVector(self, name).x;
}
void ProceduralMaterial_SetProceduralFloat(MonoObject* self, MonoString* name, float value)
{
    SetProceduralValue(self, name, value, 0.0f, 0.0f, 0.0f);
}

Vector4f ProceduralMaterial_GetProceduralVector(MonoObject* self, MonoString* name)
{
    return ProceduralVector(self, name);
}
void ProceduralMaterial_INTERNAL_CALL_SetProceduralVector(MonoObject* self, MonoString* name,
                                                          const Vector4f* value)
{
    SetProceduralValue(self, name, value->x, value->y, value->z, value->w);
}

ColorRGBAf ProceduralMaterial_GetProceduralColor(MonoObject* self, MonoString* name)
{
    const Vector4f value = ProceduralVector(self, name);
    // Red, green, blue and alpha are x, y, z and w in that order, without any conversion of color
    // space or range. The setter below uses the same mapping.
    return ColorRGBAf(value.x, value.y, value.z, value.w);
}
void ProceduralMaterial_INTERNAL_CALL_SetProceduralColor(MonoObject* self, MonoString* name,
                                                         const ColorRGBAf* color)
{
    SetProceduralValue(self, name, color->r, color->g, color->b, color->a);
}

int ProceduralMaterial_GetProceduralEnum(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    // Enum inputs use their own pair of calls and do not go through the four-float path.
    return material.GetProceduralEnum(InputName(name));
}
void ProceduralMaterial_SetProceduralEnum(MonoObject* self, MonoString* name, int index)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    material.SetProceduralEnum(InputName(name), index);
}

MonoObject* ProceduralMaterial_GetProceduralTexture(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    const int id = material.GetProceduralTextureID(InputName(name));
    // Textures are held by instance id, with 0 for none. The id is looked up on each call, so the
    // result reflects what it refers to now, and the cast admits only a Texture2D.
    return id != 0 ? GetOrCreateScriptingWrapper(DynamicObjectCast<Texture2D>(Object::IDToPointer(id)))
                   : nullptr;
}
void ProceduralMaterial_SetProceduralTexture(MonoObject* self, MonoString* name, MonoObject* texture)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    Texture2D* value = ScriptingObjectToObjectOf<Texture2D>(texture);
    // A null texture is stored as id 0, the value the getter reports as null. The material keeps
    // just the number, not a pointer to the texture.
    material.SetProceduralTexture(InputName(name), value != nullptr ? value->GetInstanceID() : 0);
}

MonoBoolean ProceduralMaterial_IsProceduralPropertyCached(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    return material.IsProceduralPropertyCached(InputName(name)) ? 1 : 0;
}
void ProceduralMaterial_CacheProceduralProperty(MonoObject* self, MonoString* name, MonoBoolean cached)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    material.CacheProceduralProperty(InputName(name), cached != 0);
}

void ProceduralMaterial_ClearCache(MonoObject* self)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    // Removes the cached bit from every input and leaves the other flags alone; the cast makes the
    // mask as wide as the flags. This comes before the queueing, so the material is handed over
    // with the bits already gone. Without a system the bits are still cleared, but no work is
    // queued.
    for (SubstanceInput& input : material.GetInputs())
        input.flags &= ~uint32_t(kSubstanceInputCached);
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueProcessingAndRelease(&material);
}

int ProceduralMaterial_get_cacheSize(MonoObject* self)
{
    return MaterialOrThrow(self).GetCacheSize();
}
void ProceduralMaterial_set_cacheSize(MonoObject* self, int size)
{
    MaterialOrThrow(self).SetCacheSize(size);
}

int ProceduralMaterial_get_animationUpdateRate(MonoObject* self)
{
    return MaterialOrThrow(self).GetAnimationUpdateRate();
}
void ProceduralMaterial_set_animationUpdateRate(MonoObject* self, int rate)
{
    MaterialOrThrow(self).SetAnimationUpdateRate(rate);
}

void ProceduralMaterial_RebuildTextures(MonoObject* self)
{
    MaterialOrThrow(self).RebuildTextures();
}
void ProceduralMaterial_RebuildTexturesImmediately(MonoObject* self)
{
    MaterialOrThrow(self).RebuildTexturesImmediately();
}

MonoBoolean ProceduralMaterial_get_isProcessing(MonoObject* self)
{
    // Comes before the system is looked up, so a bad object raises even when there is no system to
    // ask.
    ProceduralMaterial& material = MaterialOrThrow(self);
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr && system->IsProcessing(&material) ? 1 : 0;
}

void ProceduralMaterial_StopRebuilds()
{
    // Takes no material: the queue is shared, so a call from one script also drops the rebuilds
    // that others have requested.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->ClearProcessingQueue();
}

MonoBoolean ProceduralMaterial_get_isCachedDataAvailable(MonoObject* self)
{
    return IsCachedDataAvailable(MaterialOrThrow(self)) ? 1 : 0;
}

MonoBoolean ProceduralMaterial_get_isLoadTimeGenerated(MonoObject* self)
{
    return MaterialOrThrow(self).IsLoadTimeGenerated() ? 1 : 0;
}
void ProceduralMaterial_set_isLoadTimeGenerated(MonoObject* self, MonoBoolean on)
{
    MaterialOrThrow(self).SetLoadTimeGenerated(on != 0);
}

int ProceduralMaterial_get_loadingBehavior(MonoObject* self)
{
    return MaterialOrThrow(self).GetLoadingBehavior();
}

MonoBoolean ProceduralMaterial_get_isSupported()
{
    // A constant, independent of the device and of whether the substance system exists.
    return 1;
}

// Without the system (a start-up that never made it) the usage reads as 0 and setting it is lost.
int ProceduralMaterial_get_substanceProcessorUsage()
{
    SubstanceSystem* system = GetSubstanceSystem();
    return system != nullptr ? system->GetProcessorUsage() : 0;
}
void ProceduralMaterial_set_substanceProcessorUsage(int usage)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetProcessorUsage(usage);
}

MonoString* ProceduralMaterial_get_preset(MonoObject* self)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    return ScriptingStringNewFromStdString(material.GetPreset());
}
void ProceduralMaterial_set_preset(MonoObject* self, MonoString* text)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    // The converted text is a temporary that is built only once the material is known to be valid.
    material.SetPreset(ScriptingStringToStdString(text));
}

MonoArray* ProceduralMaterial_GetGeneratedTextures(MonoObject* self)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    const std::vector<ProceduralTexture*>& textures = material.GetTextures();
    // The element type is the base Texture class, although each element wraps a ProceduralTexture.
    // Script code has to cast an element to reach the procedural members.
    MonoArray* result = NewScriptingArray(GetScriptingClassForClassID(kClassIDTexture), int(textures.size()));
    for (size_t i = 0; i < textures.size(); ++i)
        SetScriptingArrayObjectElement(result, int(i), GetOrCreateScriptingWrapper(textures[i]));
    return result;
}

MonoObject* ProceduralMaterial_GetGeneratedTexture(MonoObject* self, MonoString* name)
{
    ProceduralMaterial& material = MaterialOrThrow(self);
    return GetOrCreateScriptingWrapper(material.GetGeneratedTexture(InputName(name)));
}

MonoBoolean ProceduralMaterial_get_isReadable(MonoObject* self)
{
    return MaterialOrThrow(self).IsReadable() ? 1 : 0;
}
void ProceduralMaterial_set_isReadable(MonoObject* self, MonoBoolean on)
{
    MaterialOrThrow(self).SetReadable(on != 0);
}

// ---- ProceduralTexture

int ProceduralTexture_GetProceduralOutputType(MonoObject* self)
{
    return TextureOrThrow(self).GetOutputType();
}

MonoObject* ProceduralTexture_GetProceduralMaterial(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(TextureOrThrow(self).GetOwner());
}

MonoBoolean ProceduralTexture_get_hasAlpha(MonoObject* self)
{
    return TextureOrThrow(self).HasAlpha() ? 1 : 0;
}

MonoBoolean ProceduralTexture_HasBeenGenerated(MonoObject* self)
{
    // Only the finished state counts; every other state reads as false.
    return TextureOrThrow(self).GetState() == kProceduralTextureGenerated ? 1 : 0;
}

int ProceduralTexture_get_format(MonoObject* self)
{
    return TextureOrThrow(self).GetScriptFormat();
}

MonoArray* ProceduralTexture_GetPixels32(MonoObject* self, int x, int y, int blockWidth, int blockHeight)
{
    ProceduralTexture& texture = TextureOrThrow(self);
    // Sizes of 0 or less become 1, so a block of 0 by 4 is read as 1 by 4 and gives four colors.
    // The array below therefore always has a first element whose address can be taken.
    const int width = std::max(1, blockWidth), height = std::max(1, blockHeight);
    // No output is larger than the biggest texture: a bigger block is a script error, not an
    // array to allocate (the product would not even fit the element count).
    if (int64_t(width) * int64_t(height) > int64_t(kMaxPixelBlock))
    {
        VELTO_LOG_ERROR(
            FormatString("GetPixels32: the block %dx%d is larger than any texture", width, height).c_str());
        return NewScriptingArray(GetCommonScriptingHandles().color32, 0);
    }
    // The plain int product cannot overflow here, since the test above limits it to 268,435,456.
    MonoArray* colors = NewScriptingArray(GetCommonScriptingHandles().color32, width * height);
    // The texture writes straight into the managed array, four bytes per color, with no copy in
    // between. This depends on the managed color struct having the same size and channel order as
    // ColorRGBAByte; it holds no references, so no barrier is needed.
    uint8_t* pixels = static_cast<uint8_t*>(ScriptingArrayElementAddress(colors, 0, sizeof(ColorRGBAByte)));
    texture.GetPixels32(x, y, width, height, pixels);
    return colors;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(ProceduralMaterial)
VELTO_DEFINE_ICALL_GROUP(ProceduralTexture)
