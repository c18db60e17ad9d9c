/*
 * Keeps the state that textures share with the graphics device: a device texture id taken at
 * construction, sampler settings pushed again when one of them changes, and the texture
 * environments told of UV scale and mip bias changes. Static functions hold the process-wide mip
 * limit and anisotropy mode, and walk the texture objects to upload or re-apply them when those
 * change. A map leads from a device texture id back to its object; releasing an id removes its
 * entry.
 */
#include "Runtime/textures/Texture.h"

#include <map>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"

namespace
{
const int kProceduralTextureClassID = 186;
const int kDefaultForcedMinAniso = 9;
const int kDefaultForcedMaxAniso = 16;

int s_MasterTextureLimit = 0;
int s_AnisoMode = kAnisotropicEnable;
// The forced limits are independent of the mode: they keep their values while filtering is
// disabled and serve again once a later mode uses them.
int s_ForcedMinAniso = kDefaultForcedMinAniso;
int s_ForcedMaxAniso = kDefaultForcedMaxAniso;

// Main thread only, like every user of it.
std::map<TextureID, Texture*>& TextureIDMap()
{
    // Built on the first call, so registration does not depend on the order in which static
    // objects are constructed.
    static std::map<TextureID, Texture*> s_Map;
    return s_Map;
}

void CollectTextures(DynamicArray<Object*>& textures)
{
    Object::FindAllDerivedObjectPointers(Texture::GetClassIDStatic(), textures, false);
}
} // namespace

void ReportTextureError(const char* message, const Object* context)
{
    LogMessage(message, 0, "", __LINE__, 1, context ? context->GetInstanceID() : 0);
}

Texture::Texture(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_TexID(0), m_UsageMode(0), m_ColorSpace(0), m_UVScaleX(1.0f),
      m_UVScaleY(1.0f), m_TexelSizeX(1.0f), m_TexelSizeY(1.0f)
{
    // Without a device the id stays 0, which the release and registration code treats as no id.
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        m_TexID = TextureID(device->AllocateTextureId());
}

Texture::~Texture()
{
    // Qualified because the derived part of the object is already gone here. If a subclass
    // destructor has released the id before, m_TexID is 0 and the id block is skipped.
    Texture::ReleaseMainThreadResources();
}

bool Texture::ReleaseMainThreadResources()
{
    if (m_TexID != 0)
    {
        // The map entry goes before the id returns to the device, so a lookup cannot reach this
        // object once the id may be handed out again.
        UnregisterTextureID(m_TexID);
        if (GfxDevice* device = GetGfxDeviceUnchecked())
            device->ReleaseTextureId(int(m_TexID));
        m_TexID = 0;
    }
    ClearTexEnvUsers();
    return true;
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

int Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

// Pushes the sampler state to the device and the mip bias to the texture environments. The setters
// below call it virtually, so a subclass with a second device texture updates that one too.
void Texture::ApplySettings()
{
    m_TextureSettings.Apply(int(m_TexID), GetDimension(), HasMipMap(), GetActiveTextureColorSpace());
    m_TexEnvUsers.SetMipBias(m_TextureSettings.m_MipBias);
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetUsageMode(int mode)
{
    if (m_UsageMode == mode)
        return;
    // No pixels are sent here; Texture2D chooses between padding and rescaling at its next upload.
    m_UsageMode = mode;
    ApplySettings();
}

void Texture::SetColorSpace(int space)
{
    if (m_ColorSpace == space)
        return;
    m_ColorSpace = space;
    ApplySettings();
}

void Texture::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
}

void Texture::NotifyUVScaleChanged()
{
    m_TexEnvUsers.SetUVScale(m_UVScaleX, m_UVScaleY);
}

void Texture::AddTexEnvUser(ShaderLab::TexEnv* texEnv)
{
    m_TexEnvUsers.Register(*texEnv, this);
}

void Texture::RemoveTexEnvUser(ShaderLab::TexEnv* texEnv, int index)
{
    texEnv->registration = index;
    m_TexEnvUsers.Unregister(*texEnv);
}

void Texture::ClearTexEnvUsers()
{
    m_TexEnvUsers.DetachAll();
}

intptr_t Texture::GetNativeTexturePtr() const
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    return device ? intptr_t(device->GetNativeTexturePointer(int(m_TexID))) : 0;
}

int Texture::GetNativeTextureID() const
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    return device ? device->GetNativeTextureID(int(m_TexID)) : 0;
}

// ---------------------------------------------------------------------------------------------
// Process-wide settings

namespace
{
TexturesReuploadedCallback s_TexturesReuploaded = nullptr;
} // namespace

void SetTexturesReuploadedCallback(TexturesReuploadedCallback callback)
{
    s_TexturesReuploaded = callback;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadAll)
{
    if (limit == s_MasterTextureLimit)
        return;
    s_MasterTextureLimit = limit;
    // Without reloadAll the new limit waits: Texture2D picks it up as the base level of its next
    // upload.
    if (!reloadAll)
        return;
    DynamicArray<Object*> textures;
    CollectTextures(textures);
    for (Object* object : textures)
    {
        if (object->GetClassID() == kProceduralTextureClassID)
            continue;
        Texture* texture = static_cast<Texture*>(object);
        // The old device copy goes before the upload that reads the new limit. Passing false
        // spares textures that could not be brought back.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    if (s_TexturesReuploaded)
        s_TexturesReuploaded();
}

int Texture::GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}

void Texture::SetAnisotropicFilteringMode(int mode, bool force)
{
    if (mode == s_AnisoMode && !force)
        return;
    s_AnisoMode = mode;
    // With the default limits the ranges are 1 to 1 when disabled, 9 to 16 when forced and 1 to 16
    // when enabled. They are set before the loop so that re-applying the settings can use them.
    if (mode == kAnisotropicDisable)
        SetUserAnisoLimits(1, 1);
    else if (mode == kAnisotropicForceEnable)
        SetUserAnisoLimits(s_ForcedMinAniso, s_ForcedMaxAniso);
    else
        SetUserAnisoLimits(1, s_ForcedMaxAniso);
    DynamicArray<Object*> textures;
    CollectTextures(textures);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int Texture::GetAnisotropicFiltering()
{
    return s_AnisoMode;
}

void Texture::SetGlobalAnisotropicFilteringLimits(int minAniso, int maxAniso)
{
    // -1 is resolved before the comparison, so passing -1 twice while 9 and 16 are in force
    // returns without touching a texture.
    if (minAniso == -1)
        minAniso = kDefaultForcedMinAniso;
    if (maxAniso == -1)
        maxAniso = kDefaultForcedMaxAniso;
    if (minAniso == s_ForcedMinAniso && maxAniso == s_ForcedMaxAniso)
        return;
    s_ForcedMinAniso = minAniso;
    s_ForcedMaxAniso = maxAniso;
    // The mode itself has not changed, so without force the early return would leave the new
    // limits unused.
    SetAnisotropicFilteringMode(s_AnisoMode, true);
}

void Texture::GetGlobalAnisotropicFilteringLimits(int& minAniso, int& maxAniso)
{
    minAniso = s_ForcedMinAniso;
    maxAniso = s_ForcedMaxAniso;
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    DynamicArray<Object*> textures;
    CollectTextures(textures);
    for (Object* object : textures)
    {
        if (object->GetClassID() == kProceduralTextureClassID)
            continue;
        Texture* texture = static_cast<Texture*>(object);
        if (unload)
        {
            texture->UnloadFromGfxDevice(forceUnloadAll);
            texture->ClearTexEnvUsers();
        }
        if (load)
            texture->UploadToGfxDevice();
    }
    // Procedural outputs are reloaded by their materials.
    ProceduralMaterial::ReloadAll(unload, load);
}

bool Texture::IsNonPowerOfTwoAllowed(bool hasMipMap)
{
    // Mip-mapped textures need full support; without mip maps the restricted level is enough.
    const int level = gGraphicsCaps.npotSupport;
    return hasMipMap ? level == kNPOTFull : level >= kNPOTRestricted;
}

Texture* Texture::FindTextureByID(TextureID textureID)
{
    std::map<TextureID, Texture*>& map = TextureIDMap();
    std::map<TextureID, Texture*>::const_iterator found = map.find(textureID);
    return found != map.end() ? found->second : nullptr;
}

void Texture::RegisterTextureID(TextureID textureID, Texture* texture)
{
    // Registering a known id again replaces its texture; id 0 is not entered.
    if (textureID != 0)
        TextureIDMap()[textureID] = texture;
}

void Texture::UnregisterTextureID(TextureID textureID)
{
    TextureIDMap().erase(textureID);
}
