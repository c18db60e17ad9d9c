// Bodies of VeltoEngine.Shader and VeltoEngine.Material: shader look-up, the global keywords and
// properties, the material's properties, keywords, passes and creation. A body raises before it
// creates anything with a destructor, or as its last statement.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <vector>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/shaders/ComputeShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "Runtime/textures/Texture.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/ComputeBindings.h"
#include "bindings/PrimitiveBindings.h"
#include "bindings/SetPassState.h"

using Velto::Material;

namespace
{
// Runs before a body does anything else with the material. Mono's raise leaves the frame without
// running C++ destructors, so no string or vector may be alive in the caller at that point.
Material& MaterialOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Material>(self);
}

Shader& ShaderOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Shader>(self);
}

// The id is taken as the name's index as it stands, with no look-up or range check, so it has to
// come from the same name table that PropertyNameFromScriptString uses.
ShaderLab::FastPropertyName PropertyName(int id)
{
    ShaderLab::FastPropertyName name;
    name.index = id;
    return name;
}

// Resolves the text to an index first and then goes through the overload above, so a property
// reached by name and one reached by id end up as the same key.
ShaderLab::FastPropertyName PropertyName(MonoString* name)
{
    return PropertyName(PropertyNameFromScriptString(name));
}

// ---- Shader

MonoObject* Shader_Find(MonoString* name)
{
    const core::string text = ScriptingStringToEngineString(name);
    // With a mapper its answer is final: a name it does not find is not tried again among the
    // built-in shaders. Those are searched here only when there is no mapper.
    ScriptMapper* mapper = GetScriptMapperPtr();
    return GetOrCreateScriptingWrapper(mapper != nullptr ? mapper->FindShader(text)
                                                         : FindBuiltinShader(text));
}

MonoObject* Shader_FindBuiltin(MonoString* name)
{
    const core::string text = ScriptingStringToEngineString(name);
    // Goes straight to the built-in table and skips the script mapper, so a project shader of the
    // same name can't be returned in its place.
    return GetOrCreateScriptingWrapper(GetBuiltinResourceTable().GetResource(kClassIDShader, text));
}

MonoBoolean Shader_get_isSupported(MonoObject* self)
{
    return ShaderOrThrow(self).IsSupported() ? 1 : 0;
}

// A name past the 64 keyword bits selects none.
void ChangeGlobalKeyword(MonoString* name, bool enable)
{
    // The index is used as a bit number in the global keyword set, so both ends are checked before
    // either branch touches it. A rejected name changes nothing and raises nothing.
    const int index = GetShaderKeywordIndex(ScriptingStringToEngineString(name));
    if (index < 0 || index >= kMaxShaderKeywords)
        return;
    if (enable)
        GlobalShaderKeywords.Enable(index);
    else
        GlobalShaderKeywords.Disable(index);
}
void Shader_EnableKeyword(MonoString* name)
{
    ChangeGlobalKeyword(name, true);
}
void Shader_DisableKeyword(MonoString* name)
{
    ChangeGlobalKeyword(name, false);
}

int Shader_get_maximumLOD(MonoObject* self)
{
    return ShaderOrThrow(self).GetMaximumLOD();
}
void Shader_set_maximumLOD(MonoObject* self, int lod)
{
    ShaderOrThrow(self).SetMaximumLOD(lod);
}
int Shader_get_globalMaximumLOD()
{
    return GetGlobalMaximumLOD();
}
void Shader_set_globalMaximumLOD(int lod)
{
    SetGlobalMaximumLOD(lod);
}
int Shader_get_renderQueue(MonoObject* self)
{
    Shader& shader = ShaderOrThrow(self);
    // Parsing comes first because the runtime shader read on the next line may not exist until
    // then. If there is still none afterwards, the default queue is the answer.
    shader.ParseIfNeeded();
    ShaderLab::IntShader* runtime = shader.GetShaderLabShader();
    return runtime != nullptr ? runtime->GetQueue() : int(ShaderLab::kDefaultRenderQueue);
}

void Shader_INTERNAL_CALL_SetGlobalColor(int id, const ColorRGBAf* color)
{
    // Colours share the vector storage, with r, g, b and a as the four components in that order;
    // the values are passed on without clamping or conversion here.
    ShaderLab::GetGlobalProperties()->SetVectorValues(PropertyName(id), color->r, color->g, color->b,
                                                      color->a);
}
void Shader_SetGlobalFloat(int id, float value)
{
    ShaderLab::GetGlobalProperties()->SetFloat(PropertyName(id), value);
}
void Shader_SetGlobalTexture(int id, MonoObject* texture)
{
    ShaderLab::GetGlobalProperties()->SetTexture(PropertyName(id),
                                                 ScriptingObjectToObjectOf<Texture>(texture));
}
void Shader_INTERNAL_CALL_SetGlobalMatrix(int id, const Matrix4x4f* matrix)
{
    // A matrix is stored as an array property of 16 floats, in the order m_Data already holds
    // them.
    ShaderLab::GetGlobalProperties()->SetArray(PropertyName(id), 16, matrix->m_Data);
}

// Both change the global texture of that name; one that was never set is left alone.
void Shader_SetGlobalTexGenMode(MonoString* name, int mode)
{
    if (ShaderLab::TexEnv* environment = ShaderLab::GetGlobalProperties()->FindTexEnv(PropertyName(name)))
        environment->SetTexGenMode(mode);
}
void Shader_SetGlobalTextureMatrixName(MonoString* propertyName, MonoString* matrixName)
{
    // Both names are checked before the look-up, so a bad call logs an error and leaves the
    // texture's state alone. Null and zero-length strings are treated alike, and neither raises an
    // exception.
    if (propertyName == nullptr || ScriptingStringLength(propertyName) == 0)
    {
        VELTO_LOG_ERROR("SetGlobalTextureMatrixName: Invalid empty propertyName");
        return;
    }
    if (matrixName == nullptr || ScriptingStringLength(matrixName) == 0)
    {
        VELTO_LOG_ERROR("SetGlobalTextureMatrixName: Invalid empty matrixName");
        return;
    }
    if (ShaderLab::TexEnv* environment =
            ShaderLab::GetGlobalProperties()->FindTexEnv(PropertyName(propertyName)))
    {
        // The texture keeps the name of the matrix and not its values, so the matrix itself has to
        // be set as a property separately.
        environment->SetMatrixProperty(PropertyNameFromScriptString(matrixName));
    }
}
void Shader_SetGlobalBuffer(MonoString* name, MonoObject* buffer)
{
    ShaderLab::GetGlobalProperties()->SetComputeBuffer(PropertyName(name), ComputeBufferDeviceHandle(buffer));
}

// ---- Material

MonoObject* Material_get_shader(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(MaterialOrThrow(self).GetShader());
}
void Material_set_shader(MonoObject* self, MonoObject* shader)
{
    MaterialOrThrow(self).SetShader(ScriptingObjectToObjectOf<Shader>(shader));
}
void Material_INTERNAL_CALL_SetColor(MonoObject* self, int id, const ColorRGBAf* color)
{
    MaterialOrThrow(self).SetColor(PropertyName(id), *color);
}
ColorRGBAf Material_GetColor(MonoObject* self, int id)
{
    return MaterialOrThrow(self).GetColor(PropertyName(id));
}
void Material_SetTexture(MonoObject* self, int id, MonoObject* texture)
{
    MaterialOrThrow(self).SetTexture(PropertyName(id), ScriptingObjectToObjectOf<Texture>(texture));
}
MonoObject* Material_GetTexture(MonoObject* self, int id)
{
    return GetOrCreateScriptingWrapper(
        static_cast<Object*>(MaterialOrThrow(self).GetTexture(PropertyName(id))));
}
void Material_Internal_GetTextureOffset(MonoObject* self, MonoString* name, Vector2f* output)
{
    // The material is resolved in a statement of its own, so a dead self raises before the script
    // string is turned into a property name. The other bodies that take a name follow the same
    // order.
    Material& material = MaterialOrThrow(self);
    *output = material.GetTextureOffset(PropertyName(name));
}
void Material_Internal_GetTextureScale(MonoObject* self, MonoString* name, Vector2f* output)
{
    Material& material = MaterialOrThrow(self);
    *output = material.GetTextureScale(PropertyName(name));
}
void Material_INTERNAL_CALL_SetTextureOffset(MonoObject* self, MonoString* name, const Vector2f* offset)
{
    Material& material = MaterialOrThrow(self);
    material.SetTextureOffset(PropertyName(name), *offset);
}
void Material_INTERNAL_CALL_SetTextureScale(MonoObject* self, MonoString* name, const Vector2f* scale)
{
    Material& material = MaterialOrThrow(self);
    material.SetTextureScale(PropertyName(name), *scale);
}
void Material_INTERNAL_CALL_SetMatrix(MonoObject* self, int id, const Matrix4x4f* matrix)
{
    MaterialOrThrow(self).SetMatrix(PropertyName(id), *matrix);
}
Matrix4x4f Material_GetMatrix(MonoObject* self, int id)
{
    return MaterialOrThrow(self).GetMatrix(PropertyName(id));
}
void Material_SetFloat(MonoObject* self, int id, float value)
{
    MaterialOrThrow(self).SetFloat(PropertyName(id), value);
}
float Material_GetFloat(MonoObject* self, int id)
{
    return MaterialOrThrow(self).GetFloat(PropertyName(id));
}
void Material_SetBuffer(MonoObject* self, MonoString* name, MonoObject* buffer)
{
    Material& material = MaterialOrThrow(self);
    material.SetComputeBuffer(PropertyName(name), ComputeBufferDeviceHandle(buffer));
}
MonoBoolean Material_HasProperty(MonoObject* self, int id)
{
    return MaterialOrThrow(self).HasProperty(PropertyName(id)) ? 1 : 0;
}
MonoString* Material_GetTag(MonoObject* self, MonoString* tag, MonoBoolean searchFallbacks,
                            MonoString* defaultValue)
{
    Material& material = MaterialOrThrow(self);
    // The native flag has the opposite sense of the script's: searchFallbacks 1 passes false and 0
    // passes true. The default text is converted on each call, whether or not it ends up being
    // used.
    const core::string value = material.GetTag(ScriptingStringToEngineString(tag), searchFallbacks == 0,
                                               ScriptingStringToEngineString(defaultValue));
    return ScriptingStringNewFromEngineString(value);
}

void Material_Lerp(MonoObject* self, MonoObject* start, MonoObject* end, float t)
{
    // All three materials are resolved before anything is written, so a dead start, end or self
    // raises with the target unchanged. The same holds for a missing property sheet, which returns
    // without an error.
    Material& startMaterial = *ToNativeOrThrow<Material>(start);
    Material& endMaterial = *ToNativeOrThrow<Material>(end);
    Material& material = MaterialOrThrow(self);
    ShaderLab::PropertySheet* from = startMaterial.GetWritableProperties();
    ShaderLab::PropertySheet* to = endMaterial.GetWritableProperties();
    ShaderLab::PropertySheet* into = material.GetWritableProperties();
    if (from == nullptr || to == nullptr || into == nullptr)
        return;
    // NaN is taken as 0.
    const float clamped = t > 1.0F ? 1.0F : (t > 0.0F ? t : 0.0F);
    // The blend is written into self's sheet, and the two inputs are only read from. The factor is
    // within 0..1 here: 1.5 became 1, -0.5 became 0 and 0.25 passed through.
    ShaderLab::PropertySheet::LerpProperties(*into, *from, *to, clamped);
    // The blend wrote to the sheet directly and not through the material's own setters, so the
    // pass state has to be brought up to date by hand.
    material.UpdatePassState();
}

int Material_get_passCount(MonoObject* self)
{
    return MaterialOrThrow(self).GetPassCount();
}

MonoBoolean Material_SetPass(MonoObject* self, int pass)
{
    Material& material = MaterialOrThrow(self);
    // Valid passes run from 0 to passCount - 1: with 2 passes, 0 and 1 go on, while 2 and -1 are
    // logged and answer false without raising.
    const int passCount = material.GetPassCount();
    if (pass < 0 || pass >= passCount)
    {
        char message[512];
        // snprintf cuts the text at the buffer size and always ends it, so a very long material
        // name shortens the message but can't overrun it.
        snprintf(message, sizeof(message),
                 "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass,
                 material.GetName(), passCount);
        VELTO_LOG_ERROR(message);
        return 0;
    }
    // A pass switched off at the current quality level is no error, so it answers false without a
    // log. Like the range check, it returns before the shared state is touched, which keeps the
    // record of the last pass that was set.
    if (!PassEnabledAtQualityLevel(pass, material))
        return 0;
    ScriptSetPassState& state = GetScriptSetPassState();
    // The shader and its channels are recorded together, so code that reads the shared state sees
    // which shader the channels belong to. When SetPass gives no channels, the null is stored as
    // well and the script gets false.
    state.shaderInstanceID = material.GetShaderInstanceID();
    state.channels = material.SetPass(pass, 0);
    return state.channels != nullptr ? 1 : 0;
}

int Material_get_renderQueue(MonoObject* self)
{
    return MaterialOrThrow(self).GetRenderQueue();
}
void Material_set_renderQueue(MonoObject* self, int queue)
{
    MaterialOrThrow(self).SetCustomRenderQueue(queue);
}

void Material_Internal_CreateWithString(MonoObject* self, MonoString* contents)
{
    Material* material = Material::CreateMaterialWithShaderText(ScriptingStringToEngineString(contents), 0);
    // Ties the script object being constructed to its new native material. If creation failed,
    // self stays without a native object, and MaterialOrThrow is what a later call on it meets
    // first.
    if (material != nullptr)
        BindScriptingWrapper(self, material);
}
void Material_Internal_CreateWithShader(MonoObject* self, MonoObject* shader)
{
    Shader* source = ScriptingObjectToObjectOf<Shader>(shader);
    // A null or destroyed shader does not raise: the material is then made through the shader-text
    // route, so self can still end up bound.
    Material* material = source != nullptr ? Material::CreateMaterial(*source, 0)
                                           : Material::CreateMaterialWithShaderText(core::string(), 0);
    if (material != nullptr)
        BindScriptingWrapper(self, material);
}
void Material_Internal_CreateWithMaterial(MonoObject* self, MonoObject* source)
{
    // A copy has no fallback, unlike creation from a shader: a null or destroyed source raises
    // here, before any material is created.
    Material& original = *ToNativeOrThrow<Material>(source);
    Material* material = Material::CreateMaterialFromMaterial(original, 0);
    if (material != nullptr)
        BindScriptingWrapper(self, material);
}

void Material_CopyPropertiesFromMaterial(MonoObject* self, MonoObject* other)
{
    // The two arguments fail differently: a dead self raises, while a missing source is only
    // logged and leaves the material as it was.
    Material& material = MaterialOrThrow(self);
    Material* source = ScriptingObjectToObjectOf<Material>(other);
    if (source == nullptr)
    {
        VELTO_LOG_ERROR("Trying to copy properties from null material.");
        return;
    }
    material.CopyPropertiesFromMaterial(*source);
}

void Material_EnableKeyword(MonoObject* self, MonoString* keyword)
{
    // Resolving self first matters here, because the engine string made for the call has a
    // destructor that a raise would skip.
    Material& material = MaterialOrThrow(self);
    material.EnableKeyword(ScriptingStringToEngineString(keyword));
}
void Material_DisableKeyword(MonoObject* self, MonoString* keyword)
{
    Material& material = MaterialOrThrow(self);
    material.DisableKeyword(ScriptingStringToEngineString(keyword));
}
MonoArray* Material_get_shaderKeywords(MonoObject* self)
{
    // The reference is to the material's own list, but the script gets a new array of new strings.
    // Changing an element of that array therefore has no effect until the array is assigned back.
    const std::vector<core::string>& keywords = MaterialOrThrow(self).GetShaderKeywords();
    MonoArray* result = NewScriptingArray(mono_get_string_class(), int(keywords.size()));
    for (size_t i = 0; i < keywords.size(); ++i)
        SetScriptingArrayStringElement(result, int(i), ScriptingStringNewFromEngineString(keywords[i]));
    return result;
}
void Material_set_shaderKeywords(MonoObject* self, MonoArray* keywords)
{
    // Has to stay above the vector: if self raised after names was built, its memory would never
    // be released.
    Material& material = MaterialOrThrow(self);
    std::vector<core::string> names;
    // A null array counts as an empty one, so assigning null hands the material an empty keyword
    // list.
    const int count = keywords != nullptr ? ScriptingArrayLength(keywords) : 0;
    for (int i = 0; i < count; ++i)
        names.push_back(ScriptingStringToEngineString(
            reinterpret_cast<MonoString*>(GetScriptingArrayObjectElement(keywords, i))));
    // The list is passed on whole once every element is converted, so the material never sees a
    // half-built set.
    material.SetShaderKeywords(names);
}
} // namespace

// The bodies above have internal linkage, so their group has to be defined in this file, after
// them.
VELTO_DEFINE_ICALL_GROUP(Material)

ScriptSetPassState& GetScriptSetPassState()
{
    // A single instance, created on the first call and returned by reference, so what
    // Material_SetPass writes stays there for later readers until the next pass or a reset.
    static ScriptSetPassState s_State;
    return s_State;
}

void ResetScriptSetPassState()
{
    // Assigns a default state over the existing object instead of replacing it, so references
    // already handed out stay valid and see the reset values.
    GetScriptSetPassState() = ScriptSetPassState();
}
