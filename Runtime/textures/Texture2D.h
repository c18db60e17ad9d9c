#pragma once
// Texture2D (28): CPU pixel data in one texture format, optionally with a mip chain and several
// images of equal size, uploaded to the device under the texture id. When the device cannot use
// the data size, a rescaled copy goes up under the main id and a padded copy under a second,
// unscaled id. Unreadable textures drop their pixels after the upload.
#include <cstdint>
#include <string>

#include "Runtime/core/math/Color.h"
#include "Runtime/textures/Texture.h"

enum TextureCreationFlags
{
    kTextureCreateMipMap = 1 << 0,
    // The previous pixels and device textures stay until ReleasePreviousImageData.
    kTextureCreateKeepPrevious = 1 << 2,
    kTextureCreateUploadFlag2 = 1 << 3,
};

enum
{
    kTextureMaxDataSize = 10000,
    // Usage mode that pads to the device size instead of rescaling.
    kTextureUsagePadded = 6,
};

class Texture2D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    Texture2D(int memLabel, int creationMode);
    ~Texture2D() override;

    bool ReleaseMainThreadResources() override;
    void OnLoaded(int loadMode) override;
    void OnLoadedOnLoaderThread() override;
    void Reset() override;
    int GetRuntimeMemorySize() const override { return 140; }

    int GetDimension() const override { return m_TextureDimension; }
    bool ExtractImage(ImageRef& destination, int imageIndex = 0) const override;
    TextureID GetUnscaledTextureID() const override { return m_UnscaledUploaded ? m_UnscaledTexID : m_TexID; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool CanUseNonPowerOfTwoSize() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;

    virtual void UploadTexture(bool force);
    // flags: TextureCreationFlags; nativeTexture: a device texture to register instead of data.
    virtual bool InitTexture(int width, int height, int format, int flags = kTextureCreateMipMap,
                             int imageCount = 1, intptr_t nativeTexture = 0);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    // The pixels InitTexture kept alive under kTextureCreateKeepPrevious.
    void ReleasePreviousImageData();

    // Describes one mip level of one image; false without data or for a block format.
    bool GetImageRef(ImageRef& image, int imageIndex = 0, int mipLevel = 0) const;
    // rescale: bilinear resampling; otherwise copy and repeat the last column and row.
    bool ExtractImageMode(ImageRef& destination, bool rescale, int imageIndex) const;
    int GetMipmapCount() const;
    bool CheckReadable() const;

    ColorRGBAf GetPixel(int image, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    void SetPixel(int image, int x, int y, const ColorRGBAf& color);
    bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors,
                   int image = 0) const;
    void SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors,
                   int mipLevel, int image = 0);
    // destination holds the level's own size; false, with opaque white there, when the level
    // cannot be read.
    bool GetPixels32(int mipLevel, ColorRGBAByte* destination) const;
    void SetPixels32(int mipLevel, const ColorRGBAByte* colors, int colorCount);
    void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flip,
                    bool rebuildMipMaps);
    void Apply(bool updateMipMaps, bool makeNoLongerReadable);
    bool Resize(int width, int height, int format, bool mipMaps);
    void Compress(bool highQuality);
    // Image 0, mip level 0; true on success (ImageCodecs.cpp).
    bool EncodeToPNG(DynamicArray<uint8_t>& output);
    bool EncodeToJPG(DynamicArray<uint8_t>& output, int quality);

    int GetTextureFormat() const { return m_TextureFormat; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    uint8_t* GetRawImageData(int imageIndex = 0);
    const uint8_t* GetRawImageData(int imageIndex = 0) const;
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // Cleared for a download without cross-domain permission.
    bool IsReadAllowed() const { return m_ReadAllowed; }
    void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    // The device copy is the only one: marked so, or its pixels went and no file can give them back
    // (a scene's texture, one whose bundle let it go).
    bool HoldsOnlyDeviceCopy() const { return m_IsUnreloadable || (!m_TexData && !IsPersistent()); }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }
    TextureID GetUnscaledIDForUpload() const { return m_UnscaledTexID; }

    // One dimension of the device size of a texture of this format.
    static int ComputeTextureGLSize(int size, bool mipMaps, int format);

    // The generated built-in textures (BuiltinTextures.cpp); null before they are made.
    static Texture2D* GetWhiteTexture();
    static Texture2D* GetBlackTexture();
    static Texture2D* GetLightFalloffTexture();
    static Texture2D* GetHaloFalloffTexture();
    static TextureID GetBlackTextureId();

protected:
    friend struct Texture2DUploadImages;
    // Reading checks the stored sizes against the bytes; the other kinds pass the block through.
    void TransferImageData(BinaryReadTransfer& transfer);
    template <class TransferFunction> void TransferImageData(TransferFunction& transfer)
    {
        unsigned byteSize = m_TexData ? unsigned(m_CompleteImageSize) * unsigned(m_ImageCount) : 0u;
        transfer.TransferTypeless(&byteSize, "image data", 0);
        transfer.TransferTypelessData(byteSize, m_TexData);
    }
    void FreeImageData();
    void DeleteGfxTextures();
    void ApplyPowerOfTwoAndWrapRule();
    // Why the stored layout cannot describe byteSize bytes of pixels (its size, its format, or a
    // byte count that does not match them), or empty when it does.
    std::string SerializedLayoutFault(int64_t byteSize) const;

    uint8_t* m_TexData;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_TextureFormat;
    int32_t m_CompleteImageSize;
    TextureID m_UnscaledTexID;
    int32_t m_ImageCount;
    int32_t m_TextureDimension;
    int32_t m_GLWidth;
    int32_t m_GLHeight;
    int32_t m_CreationFlags;
    int32_t m_DataLabel;
    uint8_t* m_PreviousData; // kept by kTextureCreateKeepPrevious
    int32_t m_PreviousDataLabel;
    bool m_MipMap;
    bool m_PowerOfTwo;
    bool m_TextureUploaded;
    bool m_UnscaledUploaded;
    bool m_IsReadable;
    bool m_ReadAllowed;
    bool m_IsUnreloadable;
};

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", 1);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 0);
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings", 0);
    transfer.Transfer(m_UsageMode, "m_LightmapFormat", 0);
    transfer.Transfer(m_ColorSpace, "m_ColorSpace", 0);
    TransferImageData(transfer);
}

// Textures loaded on the loading thread go up here (main thread). Over 512 KiB in one batch the
// list stays locked during the uploads, so that the loading thread waits.
void UploadPendingTextures();
// Whether the last UploadPendingTextures held the list's lock during its uploads.
bool DidLastPendingUploadHoldLock();
// Textures queued by the loading thread and not yet uploaded.
int GetPendingUploadCount();
// Test seam: called on the loading thread right after it queued a texture (the list unlocked),
// where the main thread may take the queue up; null for none.
void SetTextureQueuedHookForTests(void (*hook)(Texture2D& texture));

// Attaches Texture and Texture2D to their class rows and installs the property sheets' texture
// hooks and the device-reset reloader.
void RegisterTextureClasses();
