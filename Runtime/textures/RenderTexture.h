#pragma once
// RenderTexture (84): a texture the device renders into: a colour surface, a resolve surface for
// multisampled rendering and a depth surface, made on the device when the texture is first made
// active or created, checked against what the device can do. Also the engine's notion of the
// active render target (a render texture or the back buffer), the switch that turns render
// textures on or off and the list of every render texture, so that all surfaces can be released
// at once.
#include <cstdint>

#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/textures/Texture.h"

class RenderTexture : public Texture
{
    DECLARE_OBJECT_CLASS(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    RenderTexture(int memLabel, int creationMode);
    ~RenderTexture() override;

    void OnLoaded(int loadMode) override;
    int GetRuntimeMemorySize() const override;

    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageRef&, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    bool Create();
    void Release();
    bool IsCreated() const { return m_ColorHandle != nullptr || m_DepthHandle != nullptr; }
    // Setters of what the device objects fix: once created, the message is reported and true returned.
    bool RefusedOnceCreated(const char* message) const;
    void DiscardContents(bool color, bool depth);
    void MarkRestoreExpected();
    void GrabPixels(int x, int y, int width, int height);
    // True when the sign asked for is already there (see the .cpp for the rule).
    bool FixTexelSizeSign(bool positive);
    void SetGlobalShaderProperty(const char* propertyName);

    // Each is refused with its message once the texture is created.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthFormat(int format);
    void SetColorFormat(int format);
    void SetDimension(int dimension);
    void SetVolumeDepth(int depth);
    void SetAntiAliasing(int samples);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    void SetEnableRandomWrite(bool enable);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetEnableRandomWrite() const { return m_EnableRandomWrite; }
    bool GetCreatedFromScript() const { return m_CreatedFromScript; }
    void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }
    bool GetDepthOption() const { return m_DepthOption; }
    void SetDepthOption(bool option) { m_DepthOption = option; }
    TextureID GetDepthTextureID() const { return m_DepthTexID; }
    bool IsDepthTextureUsed() const { return m_DepthTextureUsed; }

    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetResolvedColorSurfaceHandle() const { return m_ResolvedColorHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }

    // The active render target: null is the back buffer. flags: bit 0 only sets the projection
    // inversion; bit 1 resolves the previous target and asks the device to keep nothing; bits 2
    // and 3 go to the device's flag bits 0 and 1. False when the target did not change.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int face = -1, uint32_t flags = 0);
    static bool SetActiveSurfaces(int count, RenderSurfaceHandle* colorSurfaces,
                                  RenderSurfaceHandle depthSurface, RenderTexture* texture, int mipLevel,
                                  int face, uint32_t flags);
    static RenderTexture* GetActive();
    static bool IsEnabled();
    static void SetEnabled(bool enabled);
    static void ReleaseAll();
    static bool SupportsStencil(const RenderTexture* texture);

    // Bytes of colour, depth and mips of a texture of these settings.
    static int64_t ComputeMemorySize(int width, int height, int colorFormat, int depthFormat, int dimension,
                                     int volumeDepth, bool mipMap, int antiAliasing);
    // The render-texture memory of every created surface set and the number of screen grabs.
    static int64_t GetTotalAccountedMemory();
    static int GetGrabCount();

    // Class hooks: the temporary pool lives from start-up to shut-down.
    static void InitializeClass();
    static void CleanupClass();

private:
    void RepairLoadedSurfaceValues();
    void DestroySurfaces();
    void ResetTexelSize();
    bool IsMipMapInEffect() const;

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_AntiAliasing;
    int32_t m_VolumeDepth;
    int32_t m_ColorFormat;
    int32_t m_DepthFormat;
    int32_t m_Dimension;
    bool m_MipMap;
    bool m_GenerateMips;
    bool m_SRGB;
    bool m_EnableRandomWrite;
    bool m_CreatedFromScript;
    bool m_DepthOption;
    bool m_FlipWhenActive;
    bool m_DepthTextureUsed;
    TextureID m_DepthTexID;
    RenderSurfaceHandle m_ColorHandle;
    RenderSurfaceHandle m_ResolvedColorHandle;
    RenderSurfaceHandle m_DepthHandle;
    int32_t m_AccountedMemory;
    bool m_InList; // in the list of every render texture
};

// Bytes per pixel of a render-texture colour format (0 for codes outside the table).
int GetRenderTextureFormatBytes(int format);
bool IsDepthRenderTextureFormat(int format);
bool IsHalfOrDepthRenderTextureFormat(int format);

// sRGB writes when the colour space is linear and the target is the back buffer or an sRGB
// render texture.
void ApplySRGBWriteForTarget(RenderTexture* texture);

// What render targets need of the cameras and the render manager, which sit above this library.
// Until the cameras install theirs, the window is the back buffer's size at (0, 0) and no camera
// is rendering.
struct RenderTargetContextHooks
{
    // The render manager's window rectangle in back-buffer pixels: x, y, width, height.
    void (*getWindowRect)(int outRect[4]);
    // The current camera's pixel rectangle rounded to whole pixels; false when none renders.
    bool (*getCurrentCameraPixelRect)(int outRect[4]);
};
// Null restores the defaults. The hooks must outlive their use.
void SetRenderTargetContextHooks(const RenderTargetContextHooks* hooks);
const RenderTargetContextHooks& GetRenderTargetContextHooks();

template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
