#pragma once
// Shared by the texture tests: the class table with the texture classes attached, a device that
// records the texture calls it gets, and helpers that make and destroy textures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/TestGfxDevice.h"

inline void EnsureTextureClassesRegistered()
{
    static const bool s_Registered = []
    {
        RegisterTextureClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}

struct UploadRecord
{
    int textureID, width, height, format, mipCount, size, baseLevel;
    uint32_t flags;
    std::vector<uint8_t> data;
};

struct TextureParamsRecord
{
    int textureID, filter, wrap, aniso;
    bool hasMipMap;
};

// Records the uploads and sampler settings the textures hand to the device.
class RecordingTextureDevice : public TestGfxDevice
{
public:
    std::vector<UploadRecord> uploads;
    std::vector<TextureParamsRecord> params;
    std::vector<int> deleted;

    void UploadTexture2D(int textureID, int, const uint8_t* data, int size, int width, int height, int format,
                         int mipCount, uint32_t flags, int baseLevel, int, int) override
    {
        UploadRecord record = {textureID, width, height, format, mipCount, size, baseLevel, flags, {}};
        if (data && size > 0)
            record.data.assign(data, data + size);
        uploads.push_back(record);
    }
    void SetTextureParams(int textureID, int, int filter, int wrap, int aniso, bool hasMipMap) override
    {
        params.push_back({textureID, filter, wrap, aniso, hasMipMap});
    }
    void DeleteTexture(int textureID) override { deleted.push_back(textureID); }
};

class TextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureClassesRegistered();
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.npotSupport = kNPOTFull;
        gGraphicsCaps.maxTextureSize = 4096;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DeleteObject(texture);
        m_Textures.clear();
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }

    Texture2D* NewTexture()
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
        texture->Reset();
        m_Textures.push_back(texture);
        return texture;
    }
    Texture2D* NewTexture(int width, int height, int format, bool mipMaps)
    {
        Texture2D* texture = NewTexture();
        EXPECT_TRUE(texture->InitTexture(width, height, format, mipMaps ? kTextureCreateMipMap : 0, 1, 0));
        return texture;
    }
    void Forget(Texture2D* texture)
    {
        for (size_t i = 0; i < m_Textures.size(); ++i)
            if (m_Textures[i] == texture)
                m_Textures.erase(m_Textures.begin() + long(i));
    }

    RecordingTextureDevice m_Device;
    GraphicsCaps m_SavedCaps;
    std::vector<Texture2D*> m_Textures;
};
