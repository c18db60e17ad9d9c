/*
 * Holds a material's values twice: the saved properties, which are serialized, and a runtime
 * property sheet built from the shader, which passes read when drawing. Setters write a saved
 * value only where that name already has an entry, then write the sheet, and most of them then
 * refresh the pass state hashes that depend on the property. Loading or changing the shader
 * rebuilds the sheet from the saved properties, so a value that lives only in the sheet does not
 * survive a rebuild. Drawing merges the material's keywords into the global ones just while a pass
 * is applied, and hands the pass the sheet and the state hash. Shared default materials and
 * per-owner instances are created here too.
 */
#include "Runtime/shaders/Material.h"

#include <algorithm>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"

using namespace ShaderLab;

namespace
{
const int kDefaultMaterialHideFlags = 13;

// Kept as an ID and looked up on each use, so a destroyed default material is noticed. The empty
// material below is a raw pointer, which the destructor has to clear.
int s_DefaultMaterialID = 0;
Velto::Material* s_EmptyMaterial = nullptr;

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

bool ListHolds(const DynamicArray<int32_t>& ids, int id)
{
    for (int32_t value : ids)
        if (value == id)
            return true;
    return false;
}

// ---- The saved properties as the file holds them: each map an array of pairs in id order.

struct SavedTexEnvRecord
{
    // Held as a reference to a plain Object, while the transfer names the type PPtr<Texture> for
    // the file.
    PPtr<Object> texture;
    Vector2f scale{1.0f, 1.0f};
    Vector2f offset{0.0f, 0.0f};

    static const char* GetTypeString() { return "VeltoTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(texture, "m_Texture", "PPtr<Texture>");
        transfer.Transfer(scale, "m_Scale", Vector2f::kTransferMetaFlags);
        transfer.Transfer(offset, "m_Offset", Vector2f::kTransferMetaFlags);
    }
};

// One map entry, with the type and field names under which a standard pair is serialized.
template <class Value> struct SavedPair
{
    FastPropertyName first;
    Value second{};

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// A vector that reports itself as a map. Unlike a real map it can hold the same name twice after
// reading; To() settles which entry wins.
template <class Value> struct SavedMap : std::vector<SavedPair<Value>>
{
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(static_cast<std::vector<SavedPair<Value>>&>(*this));
    }
};

// Stands between the runtime maps and the serialized layout. Transfer() fills one with From()
// before writing and empties it into the material with To() after reading.
struct SavedPropertiesRecord
{
    SavedMap<SavedTexEnvRecord> texEnvs;
    SavedMap<float> floats;
    SavedMap<ColorRGBAf> colors;

    static const char* GetTypeString() { return "VeltoPropertySheet"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(texEnvs, "m_TexEnvs");
        transfer.Transfer(floats, "m_Floats");
        transfer.Transfer(colors, "m_Colors");
    }

    // Appends without clearing, so it expects a fresh record, as Transfer() gives it.
    void From(const VeltoPropertySheet& saved)
    {
        for (const VeltoPropertySheet::TexEnvMap::value_type& item : saved.m_TexEnvs)
        {
            SavedPair<SavedTexEnvRecord> pair;
            pair.first = item.first;
            pair.second.texture = PPtr<Object>::FromInstanceID(item.second.textureInstanceID);
            pair.second.scale = item.second.scale;
            pair.second.offset = item.second.offset;
            texEnvs.push_back(pair);
        }
        for (const VeltoPropertySheet::FloatMap::value_type& item : saved.m_Floats)
            floats.push_back(SavedPair<float>{item.first, item.second});
        for (const VeltoPropertySheet::ColorMap::value_type& item : saved.m_Colors)
        {
            const Vector4f& c = item.second;
            colors.push_back(SavedPair<ColorRGBAf>{item.first, ColorRGBAf(c.x, c.y, c.z, c.w)});
        }
    }

    // A name read twice keeps its first entry.
    void To(VeltoPropertySheet& saved) const
    {
        // Cleared first so that values the material held before the read do not survive next to
        // the ones read.
        saved.m_TexEnvs.clear();
        saved.m_Floats.clear();
        saved.m_Colors.clear();
        for (const SavedPair<SavedTexEnvRecord>& pair : texEnvs)
        {
            VeltoTexEnv texEnv;
            texEnv.textureInstanceID = pair.second.texture.GetInstanceID();
            texEnv.scale = pair.second.scale;
            texEnv.offset = pair.second.offset;
            saved.m_TexEnvs.insert(VeltoPropertySheet::TexEnvMap::value_type(pair.first, texEnv));
        }
        // insert() leaves an existing key alone: 0.5 followed by 0.8 under one name stores 0.5.
        for (const SavedPair<float>& pair : floats)
            saved.m_Floats.insert(VeltoPropertySheet::FloatMap::value_type(pair.first, pair.second));
        for (const SavedPair<ColorRGBAf>& pair : colors)
        {
            const ColorRGBAf& c = pair.second;
            saved.m_Colors.insert(
                VeltoPropertySheet::ColorMap::value_type(pair.first, Vector4f(c.r, c.g, c.b, c.a)));
        }
    }
};

// Textures are found through an installed hook. An ID of 0 means no texture, and without a hook
// every ID resolves to null.
Texture* ResolveTextureObject(int instanceID)
{
    const PropertySheetTextureHooks& hooks = GetPropertySheetTextureHooks();
    return instanceID != 0 && hooks.resolveTexture != nullptr ? hooks.resolveTexture(instanceID) : nullptr;
}

// Alpha is not a light intensity, so w passes through unconverted.
Vector4f ToLinearColor(const Vector4f& color)
{
    return Vector4f(GammaToLinearSpace(color.x), GammaToLinearSpace(color.y), GammaToLinearSpace(color.z),
                    color.w);
}
} // namespace

namespace Velto
{
// No sheet exists yet; OnLoaded(), Reset() or the first use that needs one builds it. A custom
// queue of -1 means the shader's own queue is used.
Material::Material(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Properties(nullptr), m_CustomRenderQueue(-1), m_OwnerInstanceID(0),
      m_ShadowCollectorHash(0), m_ShadowCasterHash(0), m_StatePropertiesHash(0)
{
}

Material::~Material()
{
    ReleasePropertySheet();
    // The shared empty material is cached by pointer, so the cache must be dropped along with the
    // object or GetEmptyMaterial() would return freed memory.
    if (s_EmptyMaterial == this)
        s_EmptyMaterial = nullptr;
}

// Gives up this material's reference to the sheet. Clearing the pointer lets it be called
// repeatedly and makes EnsurePropertySheet() build again.
void Material::ReleasePropertySheet()
{
    if (m_Properties != nullptr)
        m_Properties->Release();
    m_Properties = nullptr;
}

void Material::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Only the keyword names are serialized, so the set is derived from them here. It has to come
    // before the build, which ends by hashing the shadow passes with these keywords.
    UpdateKeywordSet();
    ReleasePropertySheet();
    BuildPropertySheet();
}

// Drops the values and the custom queue but leaves the shader and the keyword names as they are.
// The saved maps are emptied before the build, so the build fills them from the shader's defaults
// again.
void Material::Reset()
{
    Super::Reset();
    m_CustomRenderQueue = -1;
    ReleasePropertySheet();
    m_SavedProperties.m_TexEnvs.clear();
    m_SavedProperties.m_Floats.clear();
    m_SavedProperties.m_Colors.clear();
    if (GetShader() != nullptr)
    {
        UpdateKeywordSet();
        BuildPropertySheet();
    }
}

int Material::GetRuntimeMemorySize() const
{
    return Super::GetRuntimeMemorySize() + (m_Properties != nullptr ? m_Properties->GetMemoryUsage() : 0);
}

// Null when no shader is assigned. Callers that must tell this from the error shader use it
// instead of GetShader().
Shader* Material::GetOwnShader() const
{
    return m_Shader;
}

// Falls back to the error shader, so it returns null only when that is missing as well.
Shader* Material::GetShader() const
{
    Shader* shader = m_Shader;
    return shader != nullptr ? shader : Shader::GetErrorShader();
}

// Parsing comes first because the runtime shader is what the caller wants. There is no fallback to
// the error shader here.
IntShader* Material::GetOwnRuntimeShader() const
{
    Shader* shader = GetOwnShader();
    if (shader == nullptr)
        return nullptr;
    shader->ParseIfNeeded();
    return shader->GetShaderLabShader();
}

void Material::SetShader(Shader* shader)
{
    m_Shader = shader;
    if (shader != nullptr)
        BuildPropertySheet();
}

// Replaces the sheet with a new one for the current shader, or for the error shader if none is
// assigned. The old sheet is released first, so when no shader or no sheet can be had the material
// is left without one, and users of m_Properties have to allow for null.
void Material::BuildPropertySheet()
{
    ReleasePropertySheet();
    Shader* shader = GetShader();
    if (shader == nullptr)
        return;
    PropertySheet* sheet = shader->CreatePropertySheet();
    if (sheet == nullptr)
        return;
    // A sheet attached to a material has that material as its owner; the two copying methods below
    // set it again on their copies.
    sheet->SetOwner(this);
    m_Properties = sheet;
    // The shader's defaults go into the saved properties before those are assigned to the sheet,
    // so both sides start with them. This also creates the entries the setters look for, without
    // which a value set later would not be serialized.
    if (const PropertySheet* defaults = shader->GetShaderLabShader()->GetDefaultSheet())
        m_SavedProperties.AddNewProperties(*defaults);
    m_SavedProperties.AssignDefinedProperties(*sheet);
    // Last, because the hashes are computed from the values now in the sheet.
    UpdatePassState();
}

// Builds on demand. The sheet can still be null afterwards if no shader could supply one.
void Material::EnsurePropertySheet()
{
    if (m_Properties == nullptr)
        BuildPropertySheet();
}

PropertySheet* Material::GetWritableProperties()
{
    EnsurePropertySheet();
    return m_Properties;
}

// Recomputes all three hashes. They are zeroed first, so a material without its own shader,
// without a sheet or without one of the shadow passes keeps 0 there instead of a hash from an
// earlier shader.
void Material::UpdatePassState()
{
    m_ShadowCollectorHash = 0;
    m_ShadowCasterHash = 0;
    m_StatePropertiesHash = 0;
    Shader* shader = GetOwnShader();
    if (shader == nullptr || m_Properties == nullptr)
        return;
    // Keyword words 0 and 1 go into both shadow hashes, so a keyword change has to be followed by
    // this method even when no value changed.
    const uint32_t low = m_ShaderKeywordSet.GetWord(0), high = m_ShaderKeywordSet.GetWord(1);
    if (Pass* caster = shader->GetCachedShadowCasterPass())
        m_ShadowCasterHash = caster->ComputeStateHash(low, high, m_Properties);
    if (Pass* collector = shader->GetCachedShadowCollectorPass())
        m_ShadowCollectorHash = collector->ComputeStateHash(low, high, m_Properties);
    IntShader* runtime = shader->GetShaderLabShader();
    if (runtime == nullptr)
        return;
    m_StatePropertiesHash = Pass::ComputeFloatsHash(runtime->GetStatePropertyIDs(), m_Properties);
    // Drawing later passes this same hash to ApplyPass() and Pass::Apply(), so the state applied
    // here and the stored hash must come from the same sheet values.
    runtime->ApplyStateProperties(int(m_StatePropertiesHash), m_Properties);
}

// The cheaper form of UpdatePassState() for one changed property: a hash is recomputed only if its
// pass or shader lists the property. Setting a float that none of the three lists names leaves all
// hashes as they were. Setters call it after writing the sheet, since the hashes read the new
// value from there.
void Material::UpdatePassStateForProperty(PropertyName id)
{
    Shader* shader = GetOwnShader();
    if (shader == nullptr || m_Properties == nullptr)
        return;
    const uint32_t low = m_ShaderKeywordSet.GetWord(0), high = m_ShaderKeywordSet.GetWord(1);
    Pass* caster = shader->GetCachedShadowCasterPass();
    if (caster != nullptr && caster->GetStatePropertySet().names.count(id.index) != 0)
        m_ShadowCasterHash = caster->ComputeStateHash(low, high, m_Properties);
    Pass* collector = shader->GetCachedShadowCollectorPass();
    if (collector != nullptr && collector->GetStatePropertySet().names.count(id.index) != 0)
        m_ShadowCollectorHash = collector->ComputeStateHash(low, high, m_Properties);
    IntShader* runtime = shader->GetShaderLabShader();
    if (runtime != nullptr && ListHolds(runtime->GetStatePropertyIDs(), id.index))
    {
        m_StatePropertiesHash = Pass::ComputeFloatsHash(runtime->GetStatePropertyIDs(), m_Properties);
        runtime->ApplyStateProperties(int(m_StatePropertiesHash), m_Properties);
    }
}

int Material::GetRenderQueue() const
{
    // Zero counts as a custom queue: 0 returns 0, 3000 returns 3000, and -1 goes on to ask the
    // shader.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    if (shader == nullptr)
        return kDefaultRenderQueue;
    // The queue is known only once the shader is parsed. A shader that still has no runtime form
    // gets the default queue.
    shader->ParseIfNeeded();
    return shader->GetShaderLabShader() != nullptr ? shader->GetShaderLabShader()->GetQueue()
                                                   : kDefaultRenderQueue;
}

int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    if (shader == nullptr)
        return 0;
    shader->ParseIfNeeded();
    IntShader* runtime = shader->GetShaderLabShader();
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return 0;
    const SubShader& active = runtime->GetActiveSubShader();
    // The usable count is capped by the passes that exist: 2 usable of 3 gives 2, and a usable
    // count of 5 with 3 passes gives 3.
    return std::min(active.GetUsablePassCount(), active.GetPassCount());
}

core::string Material::GetTag(const core::string& tag, bool activeSubShaderOnly,
                              const core::string& defaultValue) const
{
    // Asks only the assigned shader, so a material without one gets the caller's default and not a
    // tag of the error shader.
    IntShader* runtime = GetOwnRuntimeShader();
    if (runtime == nullptr)
        return defaultValue;
    // Tag values are IDs like the tag names and are turned back into text; a negative one means
    // the tag was not found.
    const int value = runtime->GetTag(GetShaderTagID(tag), activeSubShaderOnly);
    return value >= 0 ? GetShaderTagName(value) : defaultValue;
}

// ---- Drawing.

template <class Apply> const VertexChannelBindings* Material::WithKeywords(Apply apply)
{
    // The global keywords are widened just for the call and then put back, so this material's
    // keywords do not leak into the next draw. With global mask 1 and material mask 4, apply()
    // runs under 5 and the mask is 1 again afterwards. A return inside the callable comes back
    // here, so the restore still runs.
    const ShaderKeywordSet saved = GlobalShaderKeywords;
    GlobalShaderKeywords.SetMask(saved.GetMask() | m_ShaderKeywordSet.GetMask());
    // Must precede apply(): the callables read m_Properties and m_StatePropertiesHash when they
    // run, and building the sheet updates both.
    EnsurePropertySheet();
    const VertexChannelBindings* result = apply();
    GlobalShaderKeywords = saved;
    return result;
}

// Applies a pass of the material's shader, or of the error shader when none is assigned. Null
// means nothing was applied or the shader returned no bindings.
const VertexChannelBindings* Material::SetPass(int passIndex, int subShaderIndex)
{
    return WithKeywords(
        [&]() -> const VertexChannelBindings*
        {
            Shader* shader = GetShader();
            if (shader == nullptr)
                return nullptr;
            return shader->ApplyPass(subShaderIndex, passIndex, int(m_StatePropertiesHash), m_Properties);
        });
}

// Draws with another shader but with this material's values, keywords and state hash. A null
// shader yields null here, with no fallback to the error shader; the material's own shader takes
// the normal SetPass() path.
const VertexChannelBindings* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
{
    if (shader == nullptr)
        return nullptr;
    if (shader == GetOwnShader())
        return SetPass(passIndex, subShaderIndex);
    return WithKeywords(
        [&]()
        { return shader->ApplyPass(subShaderIndex, passIndex, int(m_StatePropertiesHash), m_Properties); });
}

const VertexChannelBindings* Material::SetShadowCasterPass(int subShaderIndex)
{
    return WithKeywords(
        [&]() -> const VertexChannelBindings*
        {
            Shader* shader = GetShader();
            Pass* pass = shader != nullptr ? shader->GetShadowCasterPass(subShaderIndex) : nullptr;
            // A shader without the pass draws nothing here.
            return pass != nullptr ? pass->Apply(int(m_StatePropertiesHash), m_Properties, shader) : nullptr;
        });
}

// The replacement shader supplies the pass, while the sheet and the state hash stay this
// material's.
const VertexChannelBindings* Material::SetShadowCasterPassWithShader(Shader* shader, int subShaderIndex)
{
    if (shader == nullptr)
        return nullptr;
    if (shader == GetOwnShader())
        return SetShadowCasterPass(subShaderIndex);
    return WithKeywords(
        [&]() -> const VertexChannelBindings*
        {
            Pass* pass = shader->GetShadowCasterPass(subShaderIndex);
            return pass != nullptr ? pass->Apply(int(m_StatePropertiesHash), m_Properties, shader) : nullptr;
        });
}

// Works like SetShadowCasterPass() for the collector pass: a shader without one returns null.
const VertexChannelBindings* Material::SetShadowCollectorPass(int subShaderIndex)
{
    return WithKeywords(
        [&]() -> const VertexChannelBindings*
        {
            Shader* shader = GetShader();
            Pass* pass = shader != nullptr ? shader->GetShadowCollectorPass(subShaderIndex) : nullptr;
            return pass != nullptr ? pass->Apply(int(m_StatePropertiesHash), m_Properties, shader) : nullptr;
        });
}

const VertexChannelBindings* Material::SetShadowCollectorPassWithShader(Shader* shader, int subShaderIndex)
{
    if (shader == nullptr)
        return nullptr;
    if (shader == GetOwnShader())
        return SetShadowCollectorPass(subShaderIndex);
    return WithKeywords(
        [&]() -> const VertexChannelBindings*
        {
            Pass* pass = shader->GetShadowCollectorPass(subShaderIndex);
            return pass != nullptr ? pass->Apply(int(m_StatePropertiesHash), m_Properties, shader) : nullptr;
        });
}

// ---- Properties.

void Material::SetFloat(PropertyName id, float value)
{
    // The saved entry is changed before the sheet is requested, so a sheet built by that request
    // already starts from the new value. A name without a saved entry reaches the sheet only, and
    // is neither serialized nor kept across a rebuild.
    VeltoPropertySheet::FloatMap::iterator saved = m_SavedProperties.m_Floats.find(id);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    if (PropertySheet* sheet = GetWritableProperties())
        sheet->SetFloat(id, value);
    UpdatePassStateForProperty(id);
}

// Reads the sheet, not the saved map, so it also sees floats that were set without a saved entry.
// Unknown names give 0.
float Material::GetFloat(PropertyName id)
{
    EnsurePropertySheet();
    if (m_Properties == nullptr)
        return 0.0f;
    const PropertySheet::Floats& floats = m_Properties->GetFloats();
    PropertySheet::Floats::const_iterator it = floats.find(id);
    return it != floats.end() ? it->second : 0.0f;
}

// The saved color stays as given, in gamma space. The sheet gets the linear value when the project
// uses linear color and the shader declares the property a color: a red of 0.5 is saved as 0.5 and
// reaches the sheet as about 0.21. Plain vectors are not converted.
void Material::SetColor(PropertyName id, const ColorRGBAf& color)
{
    const Vector4f value(color.r, color.g, color.b, color.a);
    VeltoPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(id);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = value;
    if (PropertySheet* sheet = GetWritableProperties())
        sheet->SetVector(id,
                         IsLinearColorSpace() && sheet->IsColorProperty(id) ? ToLinearColor(value) : value);
    UpdatePassStateForProperty(id);
}

ColorRGBAf Material::GetColor(PropertyName id)
{
    EnsurePropertySheet();
    const float* value = m_Properties != nullptr ? m_Properties->FindVector(id) : nullptr;
    if (value == nullptr)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBAf color(value[0], value[1], value[2], value[3]);
    // Undoes the conversion SetColor() made, under the same two conditions; if the tests differed,
    // setting and reading back a color would change it.
    if (IsLinearColorSpace() && m_Properties->IsColorProperty(id))
        color = LinearToGammaSpace(color);
    return color;
}

void Material::SetColorIndexed(PropertyName id, int component, float value)
{
    // Components 0 to 3 are r, g, b and a; other indices are ignored.
    if (component < 0 || component > 3)
        return;
    VeltoPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(id);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second[component] = value;
    if (PropertySheet* sheet = GetWritableProperties())
    {
        // Alpha converts here too, unlike SetColor.
        const bool convert = IsLinearColorSpace() && sheet->IsColorProperty(id);
        sheet->SetVectorComponent(id, component, convert ? GammaToLinearSpace(value) : value);
    }
    UpdatePassStateForProperty(id);
}

// Matrices have no saved map. The 16 floats exist only in the sheet, so they are not serialized
// and a rebuild loses them.
void Material::SetMatrix(PropertyName id, const Matrix4x4f& matrix)
{
    if (PropertySheet* sheet = GetWritableProperties())
        sheet->SetArray(id, 16, matrix.GetPtr());
    UpdatePassStateForProperty(id);
}

Matrix4x4f Material::GetMatrix(PropertyName id)
{
    EnsurePropertySheet();
    Matrix4x4f matrix;
    int count = 0;
    const float* values = m_Properties != nullptr ? m_Properties->GetArray(id, &count) : nullptr;
    // An array of any other length under this name, say 4 floats, is not read as a matrix; the
    // caller gets identity.
    if (values == nullptr || count != 16)
        return matrix.SetIdentity();
    std::copy(values, values + 16, matrix.GetPtr());
    return matrix;
}

void Material::SetTexture(PropertyName id, Object* texture)
{
    // The saved side keeps the instance ID, with 0 for no texture, while the sheet gets the
    // resolved texture.
    const int instanceID = texture != nullptr ? texture->GetInstanceID() : 0;
    VeltoPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.textureInstanceID = instanceID;
    // Only a material with its own runtime shader writes the sheet, so textures are not set on a
    // sheet made for the error shader.
    PropertySheet* sheet = GetOwnRuntimeShader() != nullptr ? GetWritableProperties() : nullptr;
    if (sheet != nullptr)
        sheet->SetTexture(id, ResolveTextureObject(instanceID));
    UpdatePassStateForProperty(id);
}

// Looks in the saved properties only, since the ID is kept there; a name without a saved entry
// gives 0.
int Material::GetTextureInstanceID(PropertyName id) const
{
    VeltoPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(id);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.textureInstanceID : 0;
}

Texture* Material::GetTexture(PropertyName id)
{
    // Building the sheet can add the shader's default texture entries to the saved properties,
    // which the lookup below reads, so it has to happen first.
    EnsurePropertySheet();
    return ResolveTextureObject(GetTextureInstanceID(id));
}

void Material::SetTextureOffset(PropertyName id, const Vector2f& offset)
{
    VeltoPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.offset = offset;
    if (PropertySheet* sheet = GetWritableProperties())
        sheet->SetTextureOffset(id, offset.x, offset.y);
    UpdatePassStateForProperty(id);
}

Vector2f Material::GetTextureOffset(PropertyName id)
{
    EnsurePropertySheet();
    // The placement holds scale x, scale y, offset x, offset y. Scale (2, 2) with offset (0.5, 0)
    // is stored as 2, 2, 0.5, 0, so the offset starts at index 2. Without such a sheet entry the
    // saved offset is used, then zero.
    if (const TexEnv* texEnv = m_Properties != nullptr ? m_Properties->FindTexEnv(id) : nullptr)
        return Vector2f(texEnv->placement[2], texEnv->placement[3]);
    VeltoPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(id);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.offset : Vector2f(0.0f, 0.0f);
}

void Material::SetTextureScale(PropertyName id, const Vector2f& scale)
{
    VeltoPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.scale = scale;
    if (PropertySheet* sheet = GetWritableProperties())
        sheet->SetTextureScale(id, scale.x, scale.y);
    UpdatePassStateForProperty(id);
}

Vector2f Material::GetTextureScale(PropertyName id)
{
    EnsurePropertySheet();
    if (const TexEnv* texEnv = m_Properties != nullptr ? m_Properties->FindTexEnv(id) : nullptr)
        return Vector2f(texEnv->placement[0], texEnv->placement[1]);
    VeltoPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(id);
    // The last resort is scale 1, which leaves texture coordinates unchanged, where the offset
    // falls back to 0.
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.scale : Vector2f(1.0f, 1.0f);
}

// Uses the sheet's placement order: components 0 and 1 are the scale and 2 and 3 the offset, so
// component 3 writes offset[1] on the saved side. Indices outside 0 to 3 are ignored.
void Material::SetTexturePlacementComponent(PropertyName id, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    VeltoPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        if (component < 2)
            saved->second.scale[component] = value;
        else
            saved->second.offset[component - 2] = value;
    }
    if (PropertySheet* sheet = GetWritableProperties())
        sheet->SetTexturePlacementComponent(id, component, value);
    UpdatePassStateForProperty(id);
}

// The handle goes to the sheet only, so it is not serialized and has to be set again after a
// rebuild.
void Material::SetComputeBuffer(PropertyName id, uint32_t bufferHandle)
{
    if (PropertySheet* sheet = GetWritableProperties())
        sheet->SetComputeBuffer(id, bufferHandle);
}

// Asks the sheet, so a name found only in the saved properties does not count.
bool Material::HasProperty(PropertyName id)
{
    EnsurePropertySheet();
    return m_Properties != nullptr && m_Properties->HasProperty(id);
}

// ---- Keywords.

void Material::UpdateKeywordSet()
{
    // The set is rebuilt from the names each time, and the reset is what turns off a keyword whose
    // name was removed. Callers follow it with UpdatePassState(), directly or through a build,
    // because the shadow hashes include the keywords.
    m_ShaderKeywordSet.Reset();
    for (const core::string& name : m_ShaderKeywords)
        m_ShaderKeywordSet.Enable(GetShaderKeywordIndex(name));
}

void Material::SetShaderKeywords(const std::vector<core::string>& keywords)
{
    m_ShaderKeywords = keywords;
    UpdateKeywordSet();
    UpdatePassState();
}

void Material::EnableKeyword(const core::string& keyword)
{
    // Keeps the list free of repeats and skips the rehash when nothing changes.
    if (std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), keyword) != m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.push_back(keyword);
    UpdateKeywordSet();
    UpdatePassState();
}

void Material::DisableKeyword(const core::string& keyword)
{
    std::vector<core::string>::iterator it =
        std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), keyword);
    if (it == m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.erase(it);
    UpdateKeywordSet();
    UpdatePassState();
}

// ---- Creation and instances.

Material* Material::CreateEmpty(int memLabel, int loadMode)
{
    // The new material has no shader of its own yet, so its first sheet and saved defaults come
    // from the error shader, if there is one. Callers that assign a shader afterwards must build
    // the sheet again.
    Material* material = static_cast<Material*>(Object::CreateByClassID(kClassIDMaterial, 0, memLabel));
    if (material == nullptr)
        return nullptr;
    material->Reset();
    material->OnLoaded(loadMode);
    return material;
}

Material* Material::CreateMaterial(Shader& shader, int hideFlags)
{
    Material* material = CreateEmpty(kMemBaseObject, kLoadModeCreatedFromCode);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(shader.GetName());
    // Set directly and followed by the build, which replaces the error shader's sheet from
    // CreateEmpty() and adds this shader's defaults to the saved properties.
    material->m_Shader = &shader;
    material->BuildPropertySheet();
    return material;
}

Material* Material::CreateMaterialFromMaterial(const Material& source, int hideFlags)
{
    Material* material = CreateEmpty(kMemBaseObject, kLoadModeCreatedFromCode);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    // Only what the new material lacks: properties the error shader declared keep its defaults.
    material->m_SavedProperties.MergeMissing(source.m_SavedProperties);
    // After the shader and the merged values are in place, since the sheet is filled from both.
    material->BuildPropertySheet();
    return material;
}

Material* Material::CreateMaterialWithShaderText(const core::string& text, int hideFlags)
{
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader, 0, kMemBaseObject));
    if (shader == nullptr)
        return nullptr;
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    // The text must be in place before OnLoaded() runs, so that loading works on it.
    shader->SetScriptText(text);
    shader->OnLoaded(kLoadModeCreatedFromCode);
    return CreateMaterial(*shader, hideFlags);
}

// Reuses the cached material while its ID still resolves to one, and otherwise makes a new one
// from the Diffuse shader, or from the error shader if that is not found.
Material* Material::GetDefaultMaterial()
{
    if (Material* material = DynamicObjectCast<Material>(Object::IDToPointer(s_DefaultMaterialID)))
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    if (shader == nullptr)
        return nullptr;
    Material* material = CreateMaterial(*shader, kDefaultMaterialHideFlags);
    // A failed creation stores 0, so the next call tries again.
    s_DefaultMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// Created on first use and shared by all callers. A failed creation leaves the pointer null, and
// the next call retries.
Material* Material::GetEmptyMaterial()
{
    if (s_EmptyMaterial == nullptr)
    {
        s_EmptyMaterial = CreateEmpty(kMemBaseObject, kLoadModeCreatedFromCode);
        if (s_EmptyMaterial != nullptr)
            s_EmptyMaterial->SetHideFlags(kDefaultMaterialHideFlags);
    }
    return s_EmptyMaterial;
}

namespace
{
Material::InstanceFactory s_InstanceFactory = nullptr;
} // namespace

// Lets other code supply the object that becomes an instance. With no factory, or when it returns
// null, an empty material is used.
void Material::SetInstanceFactory(InstanceFactory factory)
{
    s_InstanceFactory = factory;
}

// Gives an owner its private copy of a material. The owner's ID is stored in the copy, so passing
// that copy in again returns it unchanged: a shared material with owner 0 asked for by owner 42 is
// copied once, and the copy is then recognized by its 42. A null material stands for the default
// one, and a null owner counts as ID 0.
Material* Material::GetInstantiatedMaterial(Material* material, const Object* owner, bool allowInEditMode)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (material->m_OwnerInstanceID == ownerID)
        return material;
    // This only reports; the copy is still made.
    if (!allowInEditMode && !IsApplicationPlaying())
    {
        LogMessage("Instantiating material due to calling renderer.material during edit mode. This will leak "
                   "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                   0, __FILE__, __LINE__, 1, ownerID);
    }

    Material* copy = s_InstanceFactory != nullptr ? s_InstanceFactory(*material) : nullptr;
    if (copy == nullptr)
        copy = CreateEmpty(kMemBaseObject, kLoadModeCreatedFromCode);
    if (copy == nullptr)
        return nullptr;
    // Each copy adds a suffix: Stone becomes Stone (Instance), and an instance copied for another
    // owner becomes Stone (Instance) (Instance).
    copy->SetName((core::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_OwnerInstanceID = ownerID;
    if (material->m_Properties != nullptr)
    {
        // The new object usually has a sheet from its creation already. It must be released before
        // the pointer is overwritten, or its reference would be lost.
        copy->ReleasePropertySheet();
        copy->m_Properties = new PropertySheet(*material->m_Properties);
        copy->m_Properties->SetOwner(copy);
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
    // The hashes can be copied without recomputing because the shader, the keywords and the values
    // they are made from were copied too.
    copy->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_StatePropertiesHash = material->m_StatePropertiesHash;
    return copy;
}

// Takes over the values only; the shader, the keywords and the custom queue stay this material's
// own.
void Material::CopyPropertiesFromMaterial(Material& source)
{
    // Copying onto itself would release the very sheet that is about to be copied.
    if (&source == this)
        return;
    m_SavedProperties = source.m_SavedProperties;
    source.EnsurePropertySheet();
    ReleasePropertySheet();
    if (source.m_Properties != nullptr)
    {
        m_Properties = new PropertySheet(*source.m_Properties);
        m_Properties->SetOwner(this);
    }
    // The new values are hashed against this material's own shader and keywords, so the source's
    // hashes could not be reused.
    UpdatePassState();
}

// The sheet, the keyword set and the hashes are not transferred; OnLoaded() derives them again
// from what is read here.
template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    SavedPropertiesRecord saved;
    if (!transfer.IsReading())
        saved.From(m_SavedProperties);
    transfer.Transfer(saved, "m_SavedProperties");
    // A remap transfer is written back as well, because it can change the texture references in
    // the temporary record, and without this the material would keep its old IDs.
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        saved.To(m_SavedProperties);
}

IMPLEMENT_OBJECT_SERIALIZE(Material)
// Subclasses in other files transfer the material part first.
template void Material::Transfer(BinaryWriteTransfer&);
// The template's body is in this source file, so these explicit instantiations are what other
// files link against.
template void Material::Transfer(BinaryReadTransfer&);
template void Material::Transfer(ReferenceRemapTransfer&);
template void Material::Transfer(TypeTreeTransfer&);
} // namespace Velto

// Refreshes the hashes of every live material found, for changes that are not made through one
// material's setters.
void UpdateAllMaterialsPassState()
{
    DynamicArray<int> live(kMemTempAlloc);
    Object::FindAllDerivedObjects(kClassIDMaterial, &live, false);
    for (int id : live)
    {
        // IDs are turned back into objects one at a time, and any that no longer resolves to a
        // material is skipped.
        if (Velto::Material* material = DynamicObjectCast<Velto::Material>(Object::IDToPointer(id)))
            material->UpdatePassState();
    }
}

// Only forgets the cached materials and destroys nothing; the next request for either creates a
// new one.
void ForgetDefaultMaterials()
{
    s_DefaultMaterialID = 0;
    s_EmptyMaterial = nullptr;
}
