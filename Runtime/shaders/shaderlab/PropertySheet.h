#pragma once
// Property sheets: shader property values keyed by property id (floats, vectors and colours, float
// arrays and matrices, textures with their placement, compute-buffer handles). Each runtime shader
// keeps one with its defaults, each material one with its own values, and one global sheet holds
// what scripts and the render loops set globally. Lookups for drawing fall back from a sheet to the
// global sheet and then to the device's built-in values. Main thread only.
#include <cstdint>
#include <map>
#include <set>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/gfx/GpuProgramParameters.h"
#include "Runtime/gfx/TexEnv.h"
#include "Runtime/gfx/ThreadSharedObject.h"
#include "Runtime/gfx/FastPropertyName.h"

namespace Velto
{
class Material;
}

namespace ShaderLab
{
class PropertySheet : public ThreadSharedObject
{
public:
    // A texture property: its environment (owned) and its two derived vectors, which point into
    // this sheet's vectors or into the device's built-in vectors.
    struct TexEnvEntry
    {
        TexEnv* texEnv;
        float* stValue;        // "<name>_ST": tiling x, y scaled by the UV scale, offset x, y
        float* texelSizeValue; // "<name>_TexelSize": 1/width, 1/height, width, height
    };
    struct ArrayEntry
    {
        int32_t offset; // in floats into the array storage
        int32_t count;
    };

    // Ordered by the id as a signed integer. Map nodes stay where they are until erased, so the
    // texture entries may point at vectors.
    typedef std::map<FastPropertyName, float> Floats;
    typedef std::map<FastPropertyName, Vector4f> Vectors;
    typedef std::map<FastPropertyName, ArrayEntry> Arrays;
    typedef std::map<FastPropertyName, TexEnvEntry> TexEnvs;
    typedef std::set<FastPropertyName> ColorProperties;
    typedef std::map<FastPropertyName, uint32_t> ComputeBuffers;

    PropertySheet();
    // Values and textures are copied; each copied environment is registered with its texture and
    // its derived vectors point into the new sheet. The owner becomes null.
    explicit PropertySheet(const PropertySheet& other);
    // Environments unregister from their textures.
    ~PropertySheet() override;
    PropertySheet& operator=(const PropertySheet&) = delete;

    // Setters insert the entry when it is absent; an id of -1 is ignored.
    void SetFloat(FastPropertyName id, float value);
    void SetVector(FastPropertyName id, const Vector4f& value);
    void SetVectorValues(FastPropertyName id, float x, float y, float z, float w);
    // A new vector starts as (0, 0, 0, 0).
    void SetVectorComponent(FastPropertyName id, int component, float value);
    // count floats; a matrix is 16.
    void SetArray(FastPropertyName id, int count, const float* values);
    // Null unbinds (the default texture stands in).
    void SetTexture(FastPropertyName id, Texture* texture);
    // A device texture without a texture object (render targets of the render loops).
    void SetTextureId(FastPropertyName id, int textureID, int width, int height, float texelWidth,
                      float texelHeight, float uvScaleX, float uvScaleY);
    void SetTextureWithPlacement(FastPropertyName id, Texture* texture, float scaleX, float scaleY,
                                 float offsetX, float offsetY);
    void SetTextureScale(FastPropertyName id, float x, float y);
    void SetTextureOffset(FastPropertyName id, float x, float y);
    // component: 0 tiling x, 1 tiling y, 2 offset x, 3 offset y.
    void SetTexturePlacementComponent(FastPropertyName id, int component, float value);
    void AddColorProperty(FastPropertyName id);
    void SetComputeBuffer(FastPropertyName id, uint32_t handle);

    // The entry of the id, made with the defaults (any dimension, identity placement, no default
    // texture) and its derived vectors when absent. Null only for the id -1.
    TexEnvEntry* GetOrCreateTexEnv(FastPropertyName id);
    TexEnv* FindTexEnv(FastPropertyName id) const;
    const TexEnvEntry* FindTexEnvEntry(FastPropertyName id) const;
    bool IsColorProperty(FastPropertyName id) const;
    // In the floats, vectors, arrays, textures or buffers (colour marks do not count).
    bool HasProperty(FastPropertyName id) const;
    // Null when absent; count receives the stored count.
    const float* GetArray(FastPropertyName id, int* count = nullptr) const;
    // The handle of the id, or a shared zero handle.
    const uint32_t* GetComputeBuffer(FastPropertyName id) const;
    int GetMemoryUsage() const;

    // destination = (1 - t) a + t b for the floats and vectors of a; b's missing values count as
    // 0. Textures, arrays and buffers are left alone.
    static void LerpProperties(PropertySheet& destination, const PropertySheet& a, const PropertySheet& b,
                               float t);

    const Floats& GetFloats() const { return m_Floats; }
    const Vectors& GetVectors() const { return m_Vectors; }
    const TexEnvs& GetTexEnvs() const { return m_TexEnvs; }
    const DynamicArray<float>& GetArrayStorage() const { return m_ArrayStorage; }
    const float* FindVector(FastPropertyName id) const;

    Velto::Material* GetOwner() const { return m_Owner; }
    void SetOwner(Velto::Material* owner) { m_Owner = owner; }

    // Around a device change: before the current device goes, the derived vectors that point into
    // its built-in vectors move into their sheets, values kept; once a new device is there they
    // move back into its built-in vectors with those values.
    static void DetachAllFromDeviceVectors();
    static void AttachAllToDeviceVectors();

private:
    // Points the entry's null derived vectors at the device's built-in vector of the derived name,
    // or at this sheet's vector of that name (made as (1, 1, 0, 0) or (1, 1, 1, 1)).
    void AttachTexEnvVectors(FastPropertyName id, TexEnvEntry& entry);
    float* DerivedVector(FastPropertyName id, const char* suffix, const Vector4f& initial);
    void MoveDerivedVectorOffDevice(FastPropertyName id, const char* suffix, float*& value);
    void MoveDerivedVectorOntoDevice(FastPropertyName id, const char* suffix, float*& value);
    static void MoveAllDerivedVectors(void (PropertySheet::*move)(FastPropertyName, const char*, float*&));
    // The "_ST" value from the environment's UV scale and placement.
    static void UpdateST(TexEnvEntry& entry);
    void CheckDimension(FastPropertyName id, const TexEnv& texEnv, int textureDimension) const;

    Floats m_Floats;
    Vectors m_Vectors;
    Arrays m_Arrays;
    DynamicArray<float> m_ArrayStorage; // only grows, so that array offsets stay put
    TexEnvs m_TexEnvs;
    ColorProperties m_ColorProperties;
    ComputeBuffers m_ComputeBuffers;
    // Derived built-in vectors while no device holds them (see DetachAllFromDeviceVectors).
    Vectors m_DeviceVectorsKept;
    Velto::Material* m_Owner;
};

// Dimension names of messages: "NONE", "1D", "2D", "3D", "cubemap", "any"; "unknown" outside 0..5.
const char* GetTextureDimensionName(int dimension);

// ---- Textures, as the sheets see them. The texture code (a later layer) installs the hooks.

// What a texture keeps of the environments that show it: registering appends the environment and
// stores its slot in it; unregistering moves the last one into the freed slot.
class TexEnvUsers
{
public:
    TexEnvUsers();
    // The environments lose their texture.
    ~TexEnvUsers();
    TexEnvUsers(const TexEnvUsers&) = delete;
    TexEnvUsers& operator=(const TexEnvUsers&) = delete;

    void Register(TexEnv& texEnv, Texture* texture);
    void Unregister(TexEnv& texEnv);
    // The texture applied its sampler settings / changed its UV scale.
    void SetMipBias(float bias);
    void SetUVScale(float x, float y);
    // The texture goes away: every environment loses it.
    void DetachAll();

    size_t GetCount() const { return m_Users.Size(); }

private:
    DynamicArray<TexEnv*> m_Users;
};

struct TextureShaderInfo
{
    int textureID;
    int dimension; // 0 none, 1 1D, 2 2D, 3 3D, 4 cube map
    float texelWidth;
    float texelHeight;
    float uvScaleX;
    float uvScaleY;
    float mipBias;
    int glWidth; // the uploaded size
    int glHeight;
};

struct PropertySheetTextureHooks
{
    void (*getInfo)(const Texture& texture, TextureShaderInfo& info);
    TexEnvUsers* (*getUsers)(Texture& texture);
    // The device texture id of the engine's default texture of that dimension.
    int (*getDefaultTextureID)(int dimension);
    // A saved texture reference (instance id) to the texture, or null.
    Texture* (*resolveTexture)(int instanceID);
};
// Null removes them: textures then read as id 0 of no dimension.
void SetPropertySheetTextureHooks(const PropertySheetTextureHooks* hooks);
const PropertySheetTextureHooks& GetPropertySheetTextureHooks();

// ---- The global sheet, the default environments and the value lookups for drawing.

// ShaderLab initialisation: the global sheet, the six empty default environments, and the value
// lookups of GPU programs (sheet, then global sheet, then the device's built-in values).
void InitializePropertySheets();
// ShaderLab clean-up: the global sheet is released and the lookups restored.
void CleanupPropertySheets();
// Null before initialisation.
PropertySheet* GetGlobalProperties();
// The empty environment of a dimension (0..5); both of its dimension fields are that dimension.
TexEnv& GetDefaultTexEnv(int dimension);

// source receives a PropertySource when not null.
float GetFloatValue(const PropertySheet* sheet, FastPropertyName id, int* source = nullptr);
const Vector4f& GetVectorValue(const PropertySheet* sheet, FastPropertyName id, int* source = nullptr);
// At most min(wanted, 16) floats unless the sheet holds more; count receives how many are valid.
const float* GetArrayValue(const PropertySheet* sheet, FastPropertyName id, int wantedCount, int& count,
                           int* source = nullptr);
const uint32_t& GetBufferValue(const PropertySheet* sheet, FastPropertyName id, int* source = nullptr);
// (-1, -1) when no environment has the id.
void GetTextureInfoValue(const PropertySheet* sheet, FastPropertyName id, int& dimension, int& texGenMode);
// wantedDimension 5 takes any. Never null: the empty default environment when nothing qualifies.
TexEnv* GetTexEnvValue(const PropertySheet* sheet, FastPropertyName id, int wantedDimension,
                       int* source = nullptr);

// ---- Saved properties: what a material stores and how it flows into a runtime sheet.

struct VeltoTexEnv
{
    Vector2f scale{1.0f, 1.0f};
    Vector2f offset{0.0f, 0.0f};
    int32_t textureInstanceID = 0; // the saved texture reference; 0 none
};

struct VeltoPropertySheet
{
    typedef std::map<FastPropertyName, VeltoTexEnv> TexEnvMap;
    typedef std::map<FastPropertyName, float> FloatMap;
    typedef std::map<FastPropertyName, Vector4f> ColorMap;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

    // Adds what the runtime sheet (normally the shader's defaults) has and this lacks; the derived
    // vectors of textures are not saved. True when anything was added.
    bool AddNewProperties(const PropertySheet& sheet);
    // The sheet takes the saved value of every property it has; colours are converted from sRGB
    // in linear colour space.
    void AssignDefinedProperties(PropertySheet& sheet) const;
    // Copies the floats, colours and textures of other that this lacks.
    void MergeMissing(const VeltoPropertySheet& other);
};
} // namespace ShaderLab
