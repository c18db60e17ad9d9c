/*
 * Keeps shader property values by property id: floats, vectors, float arrays, compute buffer
 * handles and texture environments. A texture entry also caches pointers to two derived vectors,
 * suffixed "_ST" and "_TexelSize", which lie either in the sheet's own vectors or among the
 * device's built-in ones. Texture setters get or create the entry, update its record and write
 * through those pointers. Around a device change, DetachAllFromDeviceVectors has to run while the
 * old device is still current and AttachAllToDeviceVectors once the new one is, or the cached
 * pointers would refer to the wrong device's memory.
 */
#include "Runtime/shaders/shaderlab/PropertySheet.h"

#include <cstring>
#include <functional>
#include <new>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GfxDevice.h"

namespace ShaderLab
{
namespace
{
// Copies the record into labelled memory and returns null when the allocation fails, so callers
// have to test the result. The record must be released with DeleteTexEnv, which matches the
// placement new and the label.
TexEnv* NewTexEnv(const TexEnv& from)
{
    void* memory = MallocWithLabel(sizeof(TexEnv), alignof(TexEnv), kMemShader, 0, __FILE__, __LINE__);
    return memory ? new (memory) TexEnv(from) : nullptr;
}

void DeleteTexEnv(TexEnv* texEnv)
{
    if (!texEnv)
        return;
    texEnv->~TexEnv();
    FreeWithLabel(texEnv, kMemShader);
}

// Gives up the environment's place among its texture's users.
void UnregisterTexEnv(TexEnv& texEnv)
{
    if (!texEnv.texture)
        return;
    const PropertySheetTextureHooks& hooks = GetPropertySheetTextureHooks();
    if (TexEnvUsers* users = hooks.getUsers ? hooks.getUsers(*texEnv.texture) : nullptr)
        users->Unregister(texEnv);
    // Clearing both fields makes a second call return at the first test.
    texEnv.texture = nullptr;
    texEnv.registration = -1;
}

void RegisterTexEnv(TexEnv& texEnv, Texture* texture)
{
    // A record copied from another sheet still carries that sheet's texture and registration. They
    // are reset first so that this record is never taken for the source's entry in the users list.
    texEnv.texture = nullptr;
    texEnv.registration = -1;
    if (!texture)
        return;
    const PropertySheetTextureHooks& hooks = GetPropertySheetTextureHooks();
    if (TexEnvUsers* users = hooks.getUsers ? hooks.getUsers(*texture) : nullptr)
        users->Register(texEnv, texture);
    else
        texEnv.texture = texture;
}

TextureShaderInfo InfoOf(Texture& texture)
{
    // These values are the answer when no getInfo hook is installed.
    TextureShaderInfo info = {0, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1, 1};
    const PropertySheetTextureHooks& hooks = GetPropertySheetTextureHooks();
    if (hooks.getInfo)
        hooks.getInfo(texture, info);
    return info;
}

void Write4(float* destination, float x, float y, float z, float w)
{
    destination[0] = x;
    destination[1] = y;
    destination[2] = z;
    destination[3] = w;
}

// Layout of a "_TexelSize" vector: texel width and height in x and y, texture width and height in
// z and w.
void WriteTexelSize(float* destination, const TextureShaderInfo& info)
{
    Write4(destination, info.texelWidth, info.texelHeight, float(info.glWidth), float(info.glHeight));
}

const uint32_t kZeroHandle = 0;

// The sheets that took a derived vector from the device's built-in vectors: a device change must
// move them.
std::set<PropertySheet*>& SheetsOnDeviceVectors()
{
    // A sheet is added by DerivedVector and removed only by its destructor. It stays listed while
    // its vectors are detached, since the later attach walks this same set.
    static std::set<PropertySheet*> s_Sheets;
    return s_Sheets;
}

bool IsDeviceVector(const GfxDevice& device, const float* value)
{
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const char* begin = reinterpret_cast<const char*>(&values);
    const char* at = reinterpret_cast<const char*>(value);
    // The pointer may belong to an unrelated object, where a plain < gives no dependable order;
    // std::less does. The range is half-open, so an address just past the block does not count.
    return std::less_equal<const char*>()(begin, at) && std::less<const char*>()(at, begin + sizeof(values));
}
} // namespace

PropertySheet::PropertySheet() : m_ArrayStorage(kMemShader), m_Owner(nullptr) {}

// Plain values are copied as they are, but each texture environment is cloned, because a record is
// registered with its texture and owned by one sheet. The copy starts without an owner.
PropertySheet::PropertySheet(const PropertySheet& other)
    : ThreadSharedObject(), m_Floats(other.m_Floats), m_Vectors(other.m_Vectors), m_Arrays(other.m_Arrays),
      m_ArrayStorage(other.m_ArrayStorage), m_ColorProperties(other.m_ColorProperties),
      m_ComputeBuffers(other.m_ComputeBuffers), m_Owner(nullptr)
{
    for (const TexEnvs::value_type& source : other.m_TexEnvs)
    {
        const TexEnvEntry& from = source.second;
        TexEnv* texEnv = NewTexEnv(*from.texEnv);
        // When memory runs out, this texture property is left out of the copy and the others are
        // still copied.
        if (!texEnv)
            continue;
        RegisterTexEnv(*texEnv, from.texEnv->texture);
        texEnv->ownerSheet = this;
        TexEnvEntry entry = {texEnv, nullptr, nullptr};
        // m_Vectors has already been copied, so a derived vector stored there is found by name and
        // the entry points into this sheet, not the source.
        AttachTexEnvVectors(source.first, entry);
        // Built-in derived vectors are the same device vector in both sheets.
        if (entry.stValue && from.stValue && entry.stValue != from.stValue)
            std::memcpy(entry.stValue, from.stValue, sizeof(float) * 4);
        if (entry.texelSizeValue && from.texelSizeValue && entry.texelSizeValue != from.texelSizeValue)
            std::memcpy(entry.texelSizeValue, from.texelSizeValue, sizeof(float) * 4);
        // The copied record still points at the source's "_ST" vector; UV-scale changes of the
        // texture must reach this sheet's own.
        if (texEnv->stValue)
            texEnv->stValue = entry.stValue;
        m_TexEnvs[source.first] = entry;
    }
}

PropertySheet::~PropertySheet()
{
    // Leaves the set first, since a later device change would otherwise walk a destroyed sheet.
    SheetsOnDeviceVectors().erase(this);
    for (TexEnvs::value_type& item : m_TexEnvs)
    {
        // Unregistering has to come before deletion, or the texture's users list would keep a
        // pointer to freed memory.
        UnregisterTexEnv(*item.second.texEnv);
        DeleteTexEnv(item.second.texEnv);
    }
}

// ---------------------------------------------------------------------------------------------
// Plain values

void PropertySheet::SetFloat(FastPropertyName id, float value)
{
    if (id.IsValid())
        m_Floats[id] = value;
}

void PropertySheet::SetVector(FastPropertyName id, const Vector4f& value)
{
    if (id.IsValid())
        m_Vectors[id] = value;
}

void PropertySheet::SetVectorValues(FastPropertyName id, float x, float y, float z, float w)
{
    SetVector(id, Vector4f(x, y, z, w));
}

void PropertySheet::SetVectorComponent(FastPropertyName id, int component, float value)
{
    if (!id.IsValid() || component < 0 || component > 3)
        return;
    // A missing vector is created here, then only the one component is written.
    m_Vectors[id][component] = value;
}

// Stores the values in shared storage and records offset and count. Say the storage holds 10
// floats and an array of 4 sits at offset 2: setting 3 values overwrites in place and lowers the
// count to 3, while setting 6 puts the array at offset 10 and grows the storage to 16.
void PropertySheet::SetArray(FastPropertyName id, int count, const float* values)
{
    if (!id.IsValid() || count < 0 || (count > 0 && !values))
        return;
    Arrays::iterator it = m_Arrays.find(id);
    if (it != m_Arrays.end() && it->second.count >= count)
    {
        std::memcpy(m_ArrayStorage.Data() + it->second.offset, values, sizeof(float) * size_t(count));
        it->second.count = count;
        return;
    }
    // New, or grown: new space at the end; the old space is not reused, so offsets stay put.
    const uint32_t offset = m_ArrayStorage.Size();
    const uint32_t newSize = offset + uint32_t(count);
    // m_Arrays is written last, so when the storage cannot grow the old entry keeps its offset and
    // count.
    if (!m_ArrayStorage.Reserve(newSize) || !m_ArrayStorage.ResizeFill(newSize, 0.0f))
        return;
    if (count > 0)
        std::memcpy(m_ArrayStorage.Data() + offset, values, sizeof(float) * size_t(count));
    ArrayEntry entry = {int32_t(offset), count};
    m_Arrays[id] = entry;
}

void PropertySheet::AddColorProperty(FastPropertyName id)
{
    if (id.IsValid())
        m_ColorProperties.insert(id);
}

void PropertySheet::SetComputeBuffer(FastPropertyName id, uint32_t handle)
{
    if (id.IsValid())
        m_ComputeBuffers[id] = handle;
}

// ---------------------------------------------------------------------------------------------
// Textures

float* PropertySheet::DerivedVector(FastPropertyName id, const char* suffix, const Vector4f& initial)
{
    // For id "_MainTex" and suffix "_ST" the name is "_MainTex_ST". If that is a built-in vector,
    // the pointer goes to the device's copy, which all sheets share, and initial is not used.
    const core::string derived = core::string(id.GetName()) + suffix;
    int builtin = -1;
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device && GetBuiltinVectorParamIndex(derived.c_str(), builtin))
    {
        SheetsOnDeviceVectors().insert(this);
        return &device->GetBuiltinParamValues().GetWritableVectorParam(builtin).x;
    }
    const FastPropertyName name(derived.c_str());
    Vectors::iterator it = m_Vectors.find(name);
    // An existing vector keeps its value; initial applies only to a new one. Entries cache the
    // returned address, so elements of m_Vectors must not move or be erased while an entry refers
    // to them.
    if (it == m_Vectors.end())
        it = m_Vectors.insert(Vectors::value_type(name, initial)).first;
    return &it->second.x;
}

void PropertySheet::MoveDerivedVectorOffDevice(FastPropertyName id, const char* suffix, float*& value)
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    // Pointers outside the current device's block, such as those into m_Vectors, are left alone.
    if (value == nullptr || device == nullptr || !IsDeviceVector(*device, value))
        return;
    const FastPropertyName name((core::string(id.GetName()) + suffix).c_str());
    // The value is saved under its derived name, and the caller's pointer is redirected to the
    // saved copy, so setters keep working while no device vector is attached.
    Vector4f& kept = m_DeviceVectorsKept[name];
    kept = Vector4f(value[0], value[1], value[2], value[3]);
    value = &kept.x;
}

void PropertySheet::MoveDerivedVectorOntoDevice(FastPropertyName id, const char* suffix, float*& value)
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (value == nullptr || device == nullptr || IsDeviceVector(*device, value))
        return;
    const core::string derived = core::string(id.GetName()) + suffix;
    int builtin = -1;
    if (!GetBuiltinVectorParamIndex(derived.c_str(), builtin))
        return;
    Vectors::iterator kept = m_DeviceVectorsKept.find(FastPropertyName(derived.c_str()));
    // Only a pointer that refers to the saved copy is moved back. A vector living in m_Vectors
    // stays there even if its name is a built-in one.
    if (kept == m_DeviceVectorsKept.end() || value != &kept->second.x)
        return;
    Vector4f& onDevice = device->GetBuiltinParamValues().GetWritableVectorParam(builtin);
    // Copy, redirect, then erase: the old pointer refers to the element being erased, so it must
    // be replaced first.
    onDevice = kept->second;
    value = &onDevice.x;
    m_DeviceVectorsKept.erase(kept);
}

void PropertySheet::MoveAllDerivedVectors(void (PropertySheet::*move)(FastPropertyName, const char*, float*&))
{
    for (PropertySheet* sheet : SheetsOnDeviceVectors())
        for (TexEnvs::value_type& item : sheet->m_TexEnvs)
        {
            TexEnvEntry& entry = item.second;
            // The record may hold its own copy of the "_ST" pointer. The old address is remembered
            // so that this second copy follows the move only if it referred to the same vector.
            const float* oldST = entry.stValue;
            (sheet->*move)(item.first, "_ST", entry.stValue);
            (sheet->*move)(item.first, "_TexelSize", entry.texelSizeValue);
            if (entry.texEnv->stValue == oldST)
                entry.texEnv->stValue = entry.stValue;
        }
}

void PropertySheet::DetachAllFromDeviceVectors()
{
    MoveAllDerivedVectors(&PropertySheet::MoveDerivedVectorOffDevice);
}

void PropertySheet::AttachAllToDeviceVectors()
{
    MoveAllDerivedVectors(&PropertySheet::MoveDerivedVectorOntoDevice);
}

void PropertySheet::AttachTexEnvVectors(FastPropertyName id, TexEnvEntry& entry)
{
    // Only null pointers are filled, so repeating the call on a complete entry changes nothing.
    if (!entry.stValue)
        entry.stValue = DerivedVector(id, "_ST", Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    if (!entry.texelSizeValue)
        entry.texelSizeValue = DerivedVector(id, "_TexelSize", Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
}

// Returns null for an invalid id or when the record cannot be allocated, and the setters then
// leave the sheet unchanged. A new entry gets its owner and derived vectors before it is stored,
// and the result points at the stored entry, not the local one.
PropertySheet::TexEnvEntry* PropertySheet::GetOrCreateTexEnv(FastPropertyName id)
{
    if (!id.IsValid())
        return nullptr;
    TexEnvs::iterator it = m_TexEnvs.find(id);
    if (it != m_TexEnvs.end())
        return &it->second;
    TexEnv* texEnv = NewTexEnv(TexEnv());
    if (!texEnv)
        return nullptr;
    texEnv->ownerSheet = this;
    TexEnvEntry entry = {texEnv, nullptr, nullptr};
    AttachTexEnvVectors(id, entry);
    return &(m_TexEnvs[id] = entry);
}

// Scale is multiplied by the texture's UV scale and offset is passed through. A scale of 2 with a
// UV scale of 0.5 gives 1, while an offset of 0.25 stays 0.25.
void PropertySheet::UpdateST(TexEnvEntry& entry)
{
    const TexEnv& t = *entry.texEnv;
    Write4(entry.stValue, t.uvScale[0] * t.placement[0], t.uvScale[1] * t.placement[1], t.placement[2],
           t.placement[3]);
}

void PropertySheet::CheckDimension(FastPropertyName id, const TexEnv& texEnv, int textureDimension) const
{
    // A property declared as "any" accepts every texture. A mismatch is only logged, so the
    // caller's binding stands.
    if (texEnv.declaredDimension == kTexDimAny || texEnv.declaredDimension == textureDimension)
        return;
    const std::string message =
        FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                     GetTextureDimensionName(textureDimension),
                     GetTextureDimensionName(texEnv.declaredDimension), id.GetName());
    VELTO_LOG_ERROR(message.c_str());
}

void PropertySheet::SetTexture(FastPropertyName id, Texture* texture)
{
    TexEnvEntry* entry = GetOrCreateTexEnv(id);
    if (!entry)
        return;
    AttachTexEnvVectors(id, *entry);
    TexEnv& texEnv = *entry->texEnv;
    if (texture)
    {
        const TextureShaderInfo info = InfoOf(*texture);
        // The "_ST" pointer is handed over with the texture so that later UV-scale changes of the
        // texture can reach this sheet's vector.
        texEnv.SetTexture(info.textureID, info.dimension, texture, entry->stValue);
        WriteTexelSize(entry->texelSizeValue, info);
        // The texture stays bound whatever the outcome of the check.
        CheckDimension(id, texEnv, info.dimension);
    }
    else
    {
        texEnv.SetTexture(0, 0, nullptr, entry->stValue);
        Write4(entry->texelSizeValue, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Runs after the record has its new texture, so the vector is computed from the record's
    // current UV scale and placement.
    UpdateST(*entry);
}

void PropertySheet::SetTextureWithPlacement(FastPropertyName id, Texture* texture, float scaleX, float scaleY,
                                            float offsetX, float offsetY)
{
    TexEnvEntry* entry = GetOrCreateTexEnv(id);
    if (!entry)
        return;
    AttachTexEnvVectors(id, *entry);
    TexEnv& texEnv = *entry->texEnv;
    TextureShaderInfo info = {0, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1, 1};
    if (texture)
    {
        info = InfoOf(*texture);
        texEnv.SetTexture(info.textureID, info.dimension, texture, entry->stValue);
    }
    else
    {
        texEnv.SetTexture(0, 0, nullptr, entry->stValue);
    }
    // Placement goes into the record before UpdateST, which then writes scale and offset together.
    texEnv.SetOffset(offsetX, offsetY);
    texEnv.SetScale(scaleX, scaleY);
    UpdateST(*entry);
    if (texture)
    {
        WriteTexelSize(entry->texelSizeValue, info);
        CheckDimension(id, texEnv, info.dimension);
    }
    else
    {
        Write4(entry->texelSizeValue, 1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void PropertySheet::SetTextureId(FastPropertyName id, int textureID, int width, int height, float texelWidth,
                                 float texelHeight, float uvScaleX, float uvScaleY)
{
    TexEnvEntry* entry = GetOrCreateTexEnv(id);
    if (!entry)
        return;
    AttachTexEnvVectors(id, *entry);
    TexEnv& texEnv = *entry->texEnv;
    if (textureID != 0)
    {
        // There is no Texture object behind a bare id, so null is passed and the caller supplies
        // the UV scale and sizes. The dimension is fixed to 2D and no dimension check is made.
        texEnv.SetTexture(textureID, kTexDim2D, nullptr, entry->stValue);
        texEnv.SetUVScale(uvScaleX, uvScaleY);
        Write4(entry->texelSizeValue, texelWidth, texelHeight, float(width), float(height));
    }
    else
    {
        texEnv.SetTexture(0, 0, nullptr, entry->stValue);
        Write4(entry->texelSizeValue, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    UpdateST(*entry);
}

void PropertySheet::SetTextureScale(FastPropertyName id, float x, float y)
{
    // Creates the entry if needed, so a placement can be set on a property that has no texture
    // yet.
    TexEnvEntry* entry = GetOrCreateTexEnv(id);
    if (!entry)
        return;
    entry->texEnv->SetScale(x, y);
    // Writes just the scale half of what UpdateST computes: x = 3 with a UV scale of 0.5 stores
    // 1.5.
    entry->stValue[0] = x * entry->texEnv->uvScale[0];
    entry->stValue[1] = y * entry->texEnv->uvScale[1];
}

void PropertySheet::SetTextureOffset(FastPropertyName id, float x, float y)
{
    TexEnvEntry* entry = GetOrCreateTexEnv(id);
    if (!entry)
        return;
    entry->texEnv->SetOffset(x, y);
    entry->stValue[2] = x;
    entry->stValue[3] = y;
}

void PropertySheet::SetTexturePlacementComponent(FastPropertyName id, int component, float value)
{
    // Tested before the lookup, so a bad component creates no entry.
    if (component < 0 || component > 3)
        return;
    TexEnvEntry* entry = GetOrCreateTexEnv(id);
    if (!entry)
        return;
    entry->texEnv->SetPlacementComponent(component, value);
    // Components 0 and 1 are scale and take the UV scale; 2 and 3 are offset and do not.
    entry->stValue[component] = component < 2 ? value * entry->texEnv->uvScale[component] : value;
}

// ---------------------------------------------------------------------------------------------
// Queries

TexEnv* PropertySheet::FindTexEnv(FastPropertyName id) const
{
    TexEnvs::const_iterator it = m_TexEnvs.find(id);
    return it == m_TexEnvs.end() ? nullptr : it->second.texEnv;
}

const PropertySheet::TexEnvEntry* PropertySheet::FindTexEnvEntry(FastPropertyName id) const
{
    TexEnvs::const_iterator it = m_TexEnvs.find(id);
    return it == m_TexEnvs.end() ? nullptr : &it->second;
}

bool PropertySheet::IsColorProperty(FastPropertyName id) const
{
    return m_ColorProperties.count(id) != 0;
}

bool PropertySheet::HasProperty(FastPropertyName id) const
{
    // A colour mark alone does not count, as it holds no value. Derived vectors kept in m_Vectors
    // do count under their own names.
    return m_Floats.count(id) || m_Vectors.count(id) || m_Arrays.count(id) || m_TexEnvs.count(id) ||
           m_ComputeBuffers.count(id);
}

const float* PropertySheet::GetArray(FastPropertyName id, int* count) const
{
    Arrays::const_iterator it = m_Arrays.find(id);
    // For an unknown id count is left untouched.
    if (it == m_Arrays.end())
        return nullptr;
    if (count)
        *count = it->second.count;
    // The pointer leads into the shared storage, which may move when a later SetArray adds space,
    // so it should not be kept across one.
    return m_ArrayStorage.Data() + it->second.offset;
}

const float* PropertySheet::FindVector(FastPropertyName id) const
{
    // Searches m_Vectors alone: a derived vector that lives on the device is not found here.
    Vectors::const_iterator it = m_Vectors.find(id);
    return it == m_Vectors.end() ? nullptr : &it->second.x;
}

const uint32_t* PropertySheet::GetComputeBuffer(FastPropertyName id) const
{
    ComputeBuffers::const_iterator it = m_ComputeBuffers.find(id);
    // An unknown id yields the address of a constant zero, so the result is never null.
    return it == m_ComputeBuffers.end() ? &kZeroHandle : &it->second;
}

int PropertySheet::GetMemoryUsage() const
{
    // An estimate from fixed weights per entry, not a measurement of allocated memory.
    return int(sizeof(*this)) +
           8 * int(m_Floats.size() + m_ColorProperties.size() + m_ComputeBuffers.size()) +
           20 * int(m_Vectors.size()) + 12 * int(m_Arrays.size()) + 16 * int(m_TexEnvs.size()) +
           int(m_ArrayStorage.Size());
}

// Blends floats and vectors into destination; arrays, textures and buffers are not touched. The
// loops follow the entries of a, so a property found only in b is not written.
void PropertySheet::LerpProperties(PropertySheet& destination, const PropertySheet& a, const PropertySheet& b,
                                   float t)
{
    for (const Floats::value_type& item : a.m_Floats)
    {
        Floats::const_iterator other = b.m_Floats.find(item.first);
        // A float missing from b counts as 0: with 4 in a and t = 0.25 the result is 3.
        const float bValue = other == b.m_Floats.end() ? 0.0f : other->second;
        destination.SetFloat(item.first, (1.0f - t) * item.second + t * bValue);
    }
    for (const Vectors::value_type& item : a.m_Vectors)
    {
        Vectors::const_iterator other = b.m_Vectors.find(item.first);
        const Vector4f bValue = other == b.m_Vectors.end() ? Vector4f() : other->second;
        const Vector4f& aValue = item.second;
        destination.SetVector(
            item.first, Vector4f((1.0f - t) * aValue.x + t * bValue.x, (1.0f - t) * aValue.y + t * bValue.y,
                                 (1.0f - t) * aValue.z + t * bValue.z, (1.0f - t) * aValue.w + t * bValue.w));
    }
}
} // namespace ShaderLab
