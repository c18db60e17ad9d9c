#pragma once
// Texture3D (117): a volume of width × height × depth texels with an optional mip chain, uploaded
// as one device volume texture. SparseTexture (171): a texture whose storage the device manages
// in tiles; it keeps no CPU data and scripts upload or unload single tiles. The OpenGL ES devices
// support neither, so there both stay without a device copy.
#include <cstdint>

#include "Runtime/core/math/Color.h"
#include "Runtime/textures/Texture.h"

class BinaryReadTransfer;

class Texture3D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture3D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    Texture3D(int memLabel, int creationMode);
    ~Texture3D() override;

    bool ReleaseMainThreadResources() override;
    void OnLoaded(int loadMode) override;
    void Reset() override;
    int GetRuntimeMemorySize() const override { return m_DataSize; }

    int GetDimension() const override { return kTextureDimension3D; }
    // The first slice of level 0, rescaled to the destination.
    bool ExtractImage(ImageRef& destination, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override { UploadTexture(true); }

    bool InitTexture(int width, int height, int depth, int format, bool mipMaps);
    // False when the device takes no volume textures; the data stays either way.
    bool UploadTexture(bool force);
    void Apply(bool updateMipMaps);
    void RebuildMipMap();
    // A whole mip level, slices one after the other.
    void SetPixels(int colorCount, const ColorRGBAf* colors, int mipLevel);
    bool GetPixels(ColorRGBAf* colors, int mipLevel) const;

    int GetDepth() const { return m_Depth; }
    int GetFormat() const { return m_Format; }
    int GetDataSize() const { return m_DataSize; }
    uint8_t* GetImageData() { return m_Data; }
    const uint8_t* GetImageData() const { return m_Data; }
    bool IsUploaded() const { return m_Uploaded; }

    // Bytes of the whole chain, in 64 bits: the product of three sizes does not fit 32.
    static int64_t ComputeChainByteSize(int width, int height, int depth, int format, bool mipMaps);

private:
    void TransferImageData(BinaryReadTransfer& transfer);
    template <class TransferFunction> void TransferImageData(TransferFunction& transfer)
    {
        unsigned byteSize = m_Data ? unsigned(m_DataSize) : 0u;
        transfer.TransferTypeless(&byteSize, "image data", 0);
        transfer.TransferTypelessData(byteSize, m_Data);
    }
    void FreeData();
    void DeleteGfxTexture();
    int LevelOffset(int level) const;

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Depth;
    int32_t m_Format;
    uint8_t* m_Data;
    int32_t m_DataSize;
    bool m_MipMap;
    bool m_Uploaded;
};

class SparseTexture : public Texture
{
    DECLARE_OBJECT_CLASS(SparseTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    SparseTexture(int memLabel, int creationMode);
    ~SparseTexture() override;

    bool ReleaseMainThreadResources() override;

    int GetDimension() const override { return kTextureDimension2D; }
    bool ExtractImage(ImageRef&, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipCount > 1; }
    int CountMipmaps() const override { return m_MipCount; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override {}

    // mipCount -1 asks for the full chain.
    bool Create(int width, int height, int format, int mipCount, bool linear);
    // colors null unloads the tile.
    void UpdateTile(int tileX, int tileY, int mipLevel, const ColorRGBAByte* colors, int colorCount);
    void UpdateTileRaw(int tileX, int tileY, int mipLevel, const uint8_t* data, int byteCount);

    bool IsCreated() const { return m_Created; }
    int GetTileWidth() const { return m_TileWidth; }
    int GetTileHeight() const { return m_TileHeight; }
    int GetFormat() const { return m_Format; }

private:
    bool CheckTileArgs(int tileX, int tileY, int mipLevel) const;
    void DestroyDeviceTexture();

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_MipCount;
    int32_t m_TileWidth;
    int32_t m_TileHeight;
    int32_t m_Format;
    bool m_Created;
};

template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_Depth, "m_Depth", 16);
    uint32_t format = uint32_t(m_Format);
    transfer.Transfer(format, "m_Format", 16);
    m_Format = int32_t(format);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Align();
    uint32_t dataSize = uint32_t(m_DataSize);
    transfer.Transfer(dataSize, "m_DataSize", 16);
    m_DataSize = int32_t(dataSize);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings", 0);
    TransferImageData(transfer);
}

template <class TransferFunction> void SparseTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MipCount, "m_MipCount");
    uint32_t format = uint32_t(m_Format);
    transfer.Transfer(format, "m_Format");
    m_Format = int32_t(format);
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
