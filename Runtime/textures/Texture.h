#pragma once
// Texture (27): the abstract base of every texture asset. It owns the sampler settings, the id
// under which the graphics device knows the texture, the texel size and UV scale shaders see, and
// the texture environments that show it. Also the process-wide texture settings: the master
// texture limit, the anisotropic filtering mode and limits, and the reload of all textures.
#include <cstdint>

#include "Runtime/objects/NamedObject.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/textures/TextureSettings.h"

class ImageRef;
typedef uint32_t TextureID;

enum TextureDimensionCode
{
    kTextureDimension2D = 2,
    kTextureDimension3D = 3,
    kTextureDimensionCube = 4,
};

enum AnisotropicFiltering
{
    kAnisotropicDisable = 0,
    kAnisotropicEnable = 1,
    kAnisotropicForceEnable = 2,
};

class Texture : public NamedObject
{
    DECLARE_ABSTRACT_OBJECT_CLASS(Texture, NamedObject)
public:
    Texture(int memLabel, int creationMode);
    ~Texture() override;

    bool ReleaseMainThreadResources() override;
    void CheckConsistency() override;
    void Reset() override;
    bool IgnoredByGarbageWalk() const override { return true; }

    virtual int GetDimension() const = 0;
    // Copies image imageIndex, rescaled to the destination's size; true on success.
    virtual bool ExtractImage(ImageRef& destination, int imageIndex = 0) const = 0;
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool CanUseNonPowerOfTwoSize() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    virtual void ApplySettings();
    // force also drops textures that cannot be reloaded.
    virtual void UnloadFromGfxDevice(bool force) = 0;
    virtual void UploadToGfxDevice() = 0;

    TextureID GetTextureID() const { return m_TexID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    int GetUsageMode() const { return m_UsageMode; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The colour space the device gets: the stored one only while rendering is linear.
    int GetActiveTextureColorSpace() const;

    // Each stores and re-applies only when the value differs; none clamps.
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetUsageMode(int mode);
    void SetColorSpace(int space);
    void SetColorSpaceNoApply(int space) { m_ColorSpace = space; }

    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    void SetUVScale(float x, float y);
    void NotifyUVScaleChanged();

    void AddTexEnvUser(ShaderLab::TexEnv* texEnv);
    void RemoveTexEnvUser(ShaderLab::TexEnv* texEnv, int index);
    void ClearTexEnvUsers();
    ShaderLab::TexEnvUsers& GetTexEnvUsers() { return m_TexEnvUsers; }

    intptr_t GetNativeTexturePtr() const;
    int GetNativeTextureID() const;

    // Process-wide settings (main thread).
    static void SetMasterTextureLimit(int limit, bool reloadAll);
    static int GetMasterTextureLimit();
    static void SetAnisotropicFiltering(int mode) { SetAnisotropicFilteringMode(mode, false); }
    static void SetAnisotropicFilteringMode(int mode, bool force);
    static int GetAnisotropicFiltering();
    // -1 stands for the built-in default (9 and 16).
    static void SetGlobalAnisotropicFilteringLimits(int minAniso, int maxAniso);
    static void GetGlobalAnisotropicFilteringLimits(int& minAniso, int& maxAniso);
    static void ReloadAll(bool unload, bool load, bool forceUnloadAll);
    static bool IsNonPowerOfTwoAllowed(bool hasMipMap);

    // The texture-id map: the texture object behind a device texture id.
    static Texture* FindTextureByID(TextureID textureID);
    static void RegisterTextureID(TextureID textureID, Texture* texture);
    static void UnregisterTextureID(TextureID textureID);

protected:
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }
    void ResetTextureID(TextureID textureID) { m_TexID = textureID; }

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID;
    int32_t m_UsageMode;  // serialized by Texture2D as m_LightmapFormat; 6 pads instead of rescaling
    int32_t m_ColorSpace; // 1: the texels are sRGB encoded

private:
    float m_UVScaleX, m_UVScaleY;
    float m_TexelSizeX, m_TexelSizeY;
    ShaderLab::TexEnvUsers m_TexEnvUsers;
};

// Logs an error with the texture as context.
void ReportTextureError(const char* message, const Object* context);

// Run after a master texture limit change has uploaded every texture again: sprites recompute
// their UVs against the new sizes. The sprite library installs it; null runs nothing.
typedef void (*TexturesReuploadedCallback)();
void SetTexturesReuploadedCallback(TexturesReuploadedCallback callback);
