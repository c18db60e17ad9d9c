// Texture environments: binding textures, placement, the device binding record, and the textures'
// lists of the environments that show them.
#include <cmath>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"

namespace ShaderLab
{
namespace
{
const PropertySheetTextureHooks kNoTextureHooks = {nullptr, nullptr, nullptr, nullptr};
// Never null: without installed hooks it points to the empty set, so callers test the single
// entries and not the pointer.
const PropertySheetTextureHooks* s_TextureHooks = &kNoTextureHooks;

TextureShaderInfo ReadTextureInfo(const Texture& texture)
{
    // Filled before the hook runs, so without a hook, or for fields the hook leaves alone, these
    // are the values the caller sees.
    TextureShaderInfo info = {0, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1, 1};
    if (s_TextureHooks->getInfo)
        s_TextureHooks->getInfo(texture, info);
    return info;
}

TexEnvUsers* UsersOf(Texture* texture)
{
    return texture && s_TextureHooks->getUsers ? s_TextureHooks->getUsers(*texture) : nullptr;
}

// The fields are set again after the list has finished with them, so both end up cleared whether
// or not the texture keeps a list.
void Unregister(TexEnv& texEnv)
{
    if (TexEnvUsers* users = UsersOf(texEnv.texture))
        users->Unregister(texEnv);
    texEnv.texture = nullptr;
    texEnv.registration = -1;
}

void Register(TexEnv& texEnv, Texture* texture)
{
    // Without a list the texture is still remembered, but registration -1 tells that no list has a
    // slot for this environment.
    if (TexEnvUsers* users = UsersOf(texture))
    {
        users->Register(texEnv, texture);
        return;
    }
    texEnv.texture = texture;
    texEnv.registration = -1;
}

// The device's built-in environment of a built-in texture id, or null.
TexEnv* BuiltinTexEnv(FastPropertyName id)
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (!device || !id.IsBuiltinTexEnv() || id.BuiltinIndex() >= kShaderTexEnvCount)
        return nullptr;
    return &device->GetBuiltinParamValues().GetWritableTexEnvParam(id.BuiltinIndex());
}

bool NearlyOne(float v)
{
    return std::fabs(v - 1.0f) <= 1e-6f;
}

// Writes only the two scale and two translation elements; the rest of the matrix stays as it was.
void RefreshMatrixFromPlacement(TexEnv& texEnv)
{
    texEnv.matrix.m_Data[0] = texEnv.placement[0];
    texEnv.matrix.m_Data[5] = texEnv.placement[1];
    texEnv.matrix.m_Data[12] = texEnv.placement[2];
    texEnv.matrix.m_Data[13] = texEnv.placement[3];
}
} // namespace

void SetPropertySheetTextureHooks(const PropertySheetTextureHooks* hooks)
{
    // Keeps the pointer and copies nothing, so the caller's struct has to live until other hooks,
    // or null, are set.
    s_TextureHooks = hooks ? hooks : &kNoTextureHooks;
}

const PropertySheetTextureHooks& GetPropertySheetTextureHooks()
{
    return *s_TextureHooks;
}

const char* GetTextureDimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= 5 ? kNames[dimension] : "unknown";
}

// ---------------------------------------------------------------------------------------------
// TexEnvUsers

TexEnvUsers::TexEnvUsers() : m_Users(kMemShader) {}

TexEnvUsers::~TexEnvUsers()
{
    DetachAll();
}

void TexEnvUsers::Register(TexEnv& texEnv, Texture* texture)
{
    texEnv.texture = texture;
    // The size before the push is the slot the environment is about to get. If the push fails, the
    // texture stays set but the environment counts as unregistered.
    texEnv.registration = int32_t(m_Users.Size());
    if (!m_Users.PushBack(&texEnv))
        texEnv.registration = -1;
}

void TexEnvUsers::Unregister(TexEnv& texEnv)
{
    const int32_t index = texEnv.registration;
    texEnv.texture = nullptr;
    texEnv.registration = -1;
    // A stale or foreign index is ignored, so the list never drops an environment other than the
    // one passed.
    if (index < 0 || size_t(index) >= m_Users.Size() || m_Users[index] != &texEnv)
        return;
    // Fills the hole with the last user instead of shifting the rest, which is why the moved one
    // needs its new index. Removing A from [A, B, C] gives [C, B], with C now registered at 0. The
    // order of users is therefore not stable.
    TexEnv* last = m_Users.Back();
    m_Users[index] = last;
    last->registration = index;
    m_Users.PopBack();
}

void TexEnvUsers::SetMipBias(float bias)
{
    for (TexEnv* texEnv : m_Users)
        texEnv->SetMipBias(bias);
}

void TexEnvUsers::SetUVScale(float x, float y)
{
    for (TexEnv* texEnv : m_Users)
        texEnv->SetUVScale(x, y);
}

void TexEnvUsers::DetachAll()
{
    // Clears the fields directly: calling Unregister here would move and pop entries of the list
    // being walked.
    for (TexEnv* texEnv : m_Users)
    {
        texEnv->texture = nullptr;
        texEnv->registration = -1;
    }
    m_Users.Clear();
}

// ---------------------------------------------------------------------------------------------
// TexEnv

void TexEnv::SetTexture(int newTextureID, int newDimension, Texture* newTexture, float* st)
{
    // The pointer is kept for later writes by SetUVScale, so the four floats must outlive the
    // environment's use of them. Null means there is no vector to update.
    stValue = st;
    textureID = newTextureID;
    if (newTextureID != 0)
    {
        effectiveTextureID = newTextureID;
    }
    else
    {
        // Id 0 falls back to the default texture: a built-in name is looked up in the device,
        // another valid name in the global sheet. The id found is copied now, so a later change
        // there is not followed. If nothing is found, 0 remains and PrepareBinding picks a
        // default.
        FastPropertyName fallback;
        fallback.index = defaultTexture;
        effectiveTextureID = 0;
        if (fallback.IsBuiltin())
        {
            if (const TexEnv* builtin = BuiltinTexEnv(fallback))
                effectiveTextureID = builtin->effectiveTextureID;
        }
        else if (fallback.IsValid())
        {
            if (const PropertySheet* global = GetGlobalProperties())
                if (const TexEnv* globalTexEnv = global->FindTexEnv(fallback))
                    effectiveTextureID = globalTexEnv->effectiveTextureID;
        }
    }

    dimension = newDimension;
    // Reset ahead of the early return, so that an environment losing its texture does not keep
    // that texture's scale and bias.
    uvScale[0] = 1.0f;
    uvScale[1] = 1.0f;
    mipBias = 0.0f;

    if (!newTexture)
    {
        // An environment without a texture must not stay among an old texture's users.
        if (texture)
            Unregister(*this);
        return;
    }
    const TextureShaderInfo info = ReadTextureInfo(*newTexture);
    uvScale[0] = info.uvScaleX;
    uvScale[1] = info.uvScaleY;
    mipBias = info.mipBias;
    // Setting the same texture again keeps its slot in the user list; only the values read from
    // the texture are refreshed.
    if (newTexture != texture)
    {
        if (texture)
            Unregister(*this);
        Register(*this, newTexture);
    }
    // A mismatch is only reported; the texture stays assigned.
    if (declaredDimension != kTexDimAny && info.dimension != declaredDimension)
    {
        const std::string message =
            FormatString("Error assigning %s texture to %s texture property: Dimensions must match",
                         GetTextureDimensionName(info.dimension), GetTextureDimensionName(declaredDimension));
        VELTO_LOG_ERROR(message.c_str());
    }
}

void TexEnv::SetTextureObject(Texture* newTexture, float* outTexelSize, int builtinTexelSizeIndex)
{
    // Clearing the texture leaves the texel size outputs untouched, both the caller's array and
    // the device's vector.
    if (!newTexture)
    {
        SetTexture(0, 0, nullptr, nullptr);
        return;
    }
    const TextureShaderInfo info = ReadTextureInfo(*newTexture);
    SetTexture(info.textureID, info.dimension, newTexture, nullptr);
    const Vector4f texel(info.texelWidth, info.texelHeight, float(info.glWidth), float(info.glHeight));
    if (outTexelSize)
        std::memcpy(outTexelSize, &texel.x, sizeof(float) * 4);
    GfxDevice* device = GetGfxDeviceUnchecked();
    // Index -1 asks for no built-in vector; the range test keeps other indices inside the device's
    // table.
    if (builtinTexelSizeIndex != -1 && device && builtinTexelSizeIndex >= 0 &&
        builtinTexelSizeIndex < kShaderVecCount)
        device->GetBuiltinParamValues().SetVectorParam(builtinTexelSizeIndex, texel);
}

void TexEnv::SetTextureIdAndScale(int newTextureID, float uvScaleX, float uvScaleY)
{
    effectiveTextureID = newTextureID;
    mipBias = 0.0f;
    // Leaves the old texture's list, since that texture's later bias or scale changes would
    // otherwise overwrite the values set here.
    if (texture)
        Unregister(*this);
    uvScale[0] = uvScaleX;
    uvScale[1] = uvScaleY;
    stValue = nullptr;
}

void TexEnv::SetScale(float x, float y)
{
    // Values within a millionth of 1 are stored as exactly 1. This branch does not raise
    // identityMatrix again: once another setter has cleared the flag, it stays cleared.
    if (NearlyOne(x) && NearlyOne(y))
    {
        placement[0] = 1.0f;
        placement[1] = 1.0f;
        matrix.m_Data[0] = 1.0f;
        matrix.m_Data[5] = 1.0f;
        return;
    }
    placement[0] = x;
    placement[1] = y;
    matrix.m_Data[0] = x;
    matrix.m_Data[5] = y;
    identityMatrix = 0;
}

void TexEnv::SetOffset(float x, float y)
{
    if (std::fabs(x) < 1e-6f && std::fabs(y) < 1e-6f)
    {
        placement[2] = 0.0f;
        placement[3] = 0.0f;
        matrix.m_Data[12] = 0.0f;
        matrix.m_Data[13] = 0.0f;
        return;
    }
    placement[2] = x;
    placement[3] = y;
    matrix.m_Data[12] = x;
    matrix.m_Data[13] = y;
    identityMatrix = 0;
}

void TexEnv::SetPlacementComponent(int component, float value)
{
    // Components 0 and 1 are the scale, 2 and 3 the offset; other indices are ignored.
    if (component < 0 || component > 3)
        return;
    identityMatrix = 0;
    placement[component] = value;
    // Writes all four placement values, so after SetMatrix a change to one component also replaces
    // the other three matrix elements.
    RefreshMatrixFromPlacement(*this);
}

void TexEnv::SetMatrix(const Matrix4x4f& textureMatrix)
{
    // Drops the matrix property, as PrepareBinding would otherwise read that property instead of
    // this matrix. The placement values are not updated from the matrix.
    matrixProperty = -1;
    matrix = textureMatrix;
    identityMatrix = 0;
}

void TexEnv::SetUVScale(float x, float y)
{
    uvScale[0] = x;
    uvScale[1] = y;
    if (!stValue)
        return;
    // Only the scale is multiplied. Placement (2, 3, 0.1, 0) with a UV scale of (0.5, 1) gives (1,
    // 3, 0.1, 0).
    stValue[0] = x * placement[0];
    stValue[1] = y * placement[1];
    stValue[2] = placement[2];
    stValue[3] = placement[3];
}

void TexEnv::PrepareBinding(int unitValue, int matrixPropertyOverride, const PropertySheet* sheet,
                            TextureBinding& out)
{
    std::memset(&out, 0, sizeof(out));
    // The default is stored in the environment, so the hook is not asked again on the next binding
    // unless the id is back at 0.
    if (effectiveTextureID == 0)
    {
        const int wanted = (declaredDimension == kTexDimNone || declaredDimension == kTexDimAny)
                               ? int(kTexDim2D)
                               : declaredDimension;
        if (s_TextureHooks->getDefaultTextureID)
            effectiveTextureID = s_TextureHooks->getDefaultTextureID(wanted);
    }
    // An undecided dimension binds as 2D, in line with the default texture chosen above.
    int bindDimension = dimension;
    if (bindDimension == kTexDimNone || bindDimension == kTexDimAny)
        bindDimension = kTexDim2D;

    out.textureID = effectiveTextureID;
    out.unitValue = unitValue;
    out.flags = uint16_t((bindDimension & TextureBinding::kDimensionMask) |
                         ((texGenMode << TextureBinding::kTexGenShift) & TextureBinding::kTexGenMask));
    out.mipBias = mipBias;

    const float* source = matrix.m_Data;
    bool identity = false;
    int matrixCount = 16;
    // The override wins over the environment's own matrix property, and both win over the stored
    // matrix. Only the stored matrix can be flagged as identity, because the contents of a
    // property are not examined.
    if (matrixPropertyOverride == -1 && matrixProperty == -1)
    {
        identity = identityMatrix != 0;
    }
    else
    {
        FastPropertyName name;
        name.index = matrixPropertyOverride == -1 ? matrixProperty : matrixPropertyOverride;
        source = GetArrayValue(sheet, name, 16, matrixCount);
    }
    // A shorter array leaves the rest of the identity matrix in place.
    for (int i = 0; i < 16; ++i)
        out.matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    // Copies at most 16 floats. With a count of 4, only the first column is replaced.
    std::memcpy(out.matrix, source, sizeof(float) * size_t(matrixCount < 16 ? matrixCount : 16));
    if (identity)
        out.flags |= TextureBinding::kIdentityMatrixBit;

    if (uvScale[0] != 1.0f || uvScale[1] != 1.0f)
    {
        // Scales the x and y rows in all four columns, translation included: with a UV scale of
        // 0.5 in x, elements 0 and 12 go from 2 and 0.5 to 1 and 0.25. The identity flag has to
        // go, since the matrix no longer is one.
        for (int i = 0; i < 4; ++i)
        {
            out.matrix[i * 4 + 0] *= uvScale[0];
            out.matrix[i * 4 + 1] *= uvScale[1];
        }
        out.flags &= ~uint16_t(TextureBinding::kIdentityMatrixBit);
    }
}

// Starts from a fresh environment, overwriting texture and registration without telling a user
// list. Call it on an environment that is not registered with a texture.
void TexEnv::InitFromProperty(const ParserProperty& property)
{
    *this = TexEnv();
    // An empty default text names no texture.
    if (!property.defaultTextureName.empty())
        defaultTexture = FastPropertyName(property.defaultTextureName.c_str()).index;
    if (!property.textureMatrixName.empty())
    {
        matrixProperty = FastPropertyName(property.textureMatrixName.c_str()).index;
        // The matrix will come from the property, so the stored identity says nothing about it.
        identityMatrix = 0;
    }
    declaredDimension = property.textureDimension;
    dimension = property.textureDimension;
    texGenMode = property.texGenMode;
}
} // namespace ShaderLab
