/*
 * Replaces the graphics device with one that keeps lists, so a texture test can check what reached
 * the device without a GPU. A fixture fills the class table, saves the global graphics caps, sets
 * known ones and installs its recording device; the textures a test makes then call into that
 * device, and the test reads its lists. Tear-down runs the other way: objects go while the device
 * is still installed, then the device is detached and the caps are put back. A second fixture
 * stacks a procedural package on top and takes it down before the base fixture cleans up.
 */
#pragma once
// Shared by the texture tests: the class table with the texture classes attached, a device that
// records the texture calls it gets, and helpers that make and destroy textures.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/TestGfxDevice.h"

// The static's initialiser runs on the first call only, so each fixture can call this in its
// set-up without registering the classes twice in one process.
inline void EnsureTextureClassesRegistered()
{
    static const bool s_Registered = []
    {
        RegisterShaderClasses();
        RegisterTextureClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}

// Holds a copy of the uploaded bytes, so a test can still compare them after the texture has
// changed or freed its own buffer. `size` is the value passed in; `data` stays empty when the
// pointer was null, so the two can differ.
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
        // Aggregate initialisation goes by position: the values must keep the order in which
        // UploadRecord declares its fields.
        UploadRecord record = {textureID, width, height, format, mipCount, size, baseLevel, flags, {}};
        if (data && size > 0)
            record.data.assign(data, data + size);
        uploads.push_back(record);
    }
    void SetTextureParams(int textureID, int, int filter, int wrap, int aniso, bool hasMipMap) override
    {
        params.push_back({textureID, filter, wrap, aniso, hasMipMap});
    }
    // Ids are appended without a check, so a texture deleted twice shows up as two entries.
    void DeleteTexture(int textureID) override { deleted.push_back(textureID); }

    // Cube and volume uploads: (texture id, size in bytes).
    std::vector<std::pair<int, int>> cubeUploads, volumeUploads;
    void UploadTextureCube(int textureID, const uint8_t*, int faceDataSize, int, int, int, uint32_t,
                           int) override
    {
        // The size kept here is that of one face as passed in, not the sum of the six.
        cubeUploads.push_back({textureID, faceDataSize});
    }
    void UploadTexture3D(int textureID, const uint8_t*, int size, int, int, int, int, int, uint32_t) override
    {
        volumeUploads.push_back({textureID, size});
    }

    // Render surfaces are plain records; the back buffer is 640 × 480.
    struct SurfaceRecord
    {
        int textureID, width, height, samples, dimension, format;
        uint32_t flags;
        bool color;
    };
    // One entry for each attempt, including those that surfaceFailures makes fail.
    std::vector<SurfaceRecord> createdSurfaces;
    // Surfaces made by NewSurface and not yet destroyed; the two back buffer surfaces are not
    // counted.
    int liveSurfaces = 0;
    int surfaceFailures = 0; // the next creations that fail
    std::vector<std::vector<int>> viewports;
    int renderTargetSets = 0;
    // Members of the device, not heap objects, which is why DestroyRenderSurface must never delete
    // them.
    RenderSurfaceBase backColor, backDepth;
    RenderSurfaceHandle activeColor = nullptr, activeDepth = nullptr;

    RecordingTextureDevice()
    {
        InitRenderSurfaceBase(backColor);
        InitRenderSurfaceBase(backDepth);
        backColor.width = backDepth.width = 640;
        backColor.height = backDepth.height = 480;
        backColor.backBuffer = backDepth.backBuffer = true;
        backColor.colorSurface = true;
        // The addresses of members are handed out here, so the device must not be copied or moved
        // while they are in use.
        SetBackBufferColorSurface(&backColor);
        SetBackBufferDepthSurface(&backDepth);
        activeColor = &backColor;
        activeDepth = &backDepth;
    }
    // Shared by the colour and depth overrides. With surfaceFailures at 1, the first call records
    // its request and returns null and the second returns a surface: two records, one live
    // surface. Dimension, format and flags are kept in the record alone, not in the surface.
    RenderSurfaceHandle NewSurface(int textureID, int width, int height, int samples, int dimension,
                                   int format, uint32_t flags, bool color)
    {
        createdSurfaces.push_back({textureID, width, height, samples, dimension, format, flags, color});
        if (surfaceFailures > 0)
        {
            --surfaceFailures;
            return nullptr;
        }
        RenderSurfaceBase* surface = new RenderSurfaceBase;
        InitRenderSurfaceBase(*surface);
        surface->textureID = textureID;
        surface->width = width;
        surface->height = height;
        surface->samples = samples;
        surface->colorSurface = color;
        ++liveSurfaces;
        return surface;
    }
    RenderSurfaceHandle CreateRenderColorSurface(int textureID, int width, int height, int samples, int,
                                                 int dimension, int format, uint32_t flags) override
    {
        return NewSurface(textureID, width, height, samples, dimension, format, flags, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(int textureID, int width, int height, int samples,
                                                 int dimension, int format, uint32_t flags) override
    {
        return NewSurface(textureID, width, height, samples, dimension, format, flags, false);
    }
    // Takes the handle by reference and nulls it after the delete. A back buffer handle is left as
    // it is.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override
    {
        if (!surface || surface->backBuffer)
            return;
        // Clearing the active pointers before the delete keeps the two getters from returning a
        // freed surface.
        if (activeColor == surface)
            activeColor = nullptr;
        if (activeDepth == surface)
            activeDepth = nullptr;
        delete surface;
        --liveSurfaces;
        surface = nullptr;
    }
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int,
                          int) override
    {
        ++renderTargetSets;
        // Only the first colour target is tracked. A count of 0 leaves no active colour surface;
        // it does not bring back the back buffer.
        activeColor = count > 0 ? colors[0] : nullptr;
        activeDepth = depth;
    }
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return activeColor; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return activeDepth; }
    void SetViewport(int x, int y, int width, int height) override
    {
        viewports.push_back({x, y, width, height});
    }
};

class TextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureClassesRegistered();
        // The caps are global, so they are saved before the first change and restored in TearDown;
        // otherwise one test's limits would carry over into the next.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.npotSupport = kNPOTFull;
        gGraphicsCaps.maxTextureSize = 4096;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.npotRenderTextureSupport = kNPOTFull;
        // Only format 0 is switched on; the other entries keep the value they had.
        gGraphicsCaps.supportsRenderTextureFormat[0] = true;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Objects are deleted while m_Device is still installed, so the device calls they make on
        // the way out are recorded rather than sent to a missing device.
        for (Texture2D* texture : m_Textures)
            DeleteObject(texture);
        m_Textures.clear();
        for (int instanceID : m_Objects)
            DeleteObject(Object::IDToPointer(instanceID));
        m_Objects.clear();
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }

    // The fixture keeps ownership. The texture is reset but has no size or format until
    // InitTexture is called.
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
        // EXPECT does not stop the test, so the texture is returned even when InitTexture fails.
        EXPECT_TRUE(texture->InitTexture(width, height, format, mipMaps ? kTextureCreateMipMap : 0, 1, 0));
        return texture;
    }
    // Needed when a test deletes a texture itself, as TearDown would delete it a second time. Only
    // the list entry goes; the texture is not touched.
    void Forget(Texture2D* texture)
    {
        for (size_t i = 0; i < m_Textures.size(); ++i)
            if (m_Textures[i] == texture)
                m_Textures.erase(m_Textures.begin() + long(i));
    }

    // Any class, reset; destroyed at tear-down unless it is gone by then.
    template <class T> T* NewObject()
    {
        T* object = static_cast<T*>(Object::CreateByClassID(T::GetClassIDStatic()));
        if (object)
        {
            object->Reset();
            // Kept by instance id, not by pointer, so TearDown looks the object up again and holds
            // no stale address.
            m_Objects.push_back(object->GetInstanceID());
        }
        return object;
    }

    RecordingTextureDevice m_Device;
    GraphicsCaps m_SavedCaps;
    std::vector<Texture2D*> m_Textures;
    std::vector<int> m_Objects;
};

struct SubstanceArchiveDeleter
{
    // unique_ptr calls its deleter only for a non-null pointer, so this never receives null.
    void operator()(SubstanceArchive* archive) const { DestroySubstanceArchive(archive); }
};
typedef std::unique_ptr<SubstanceArchive, SubstanceArchiveDeleter> SubstanceArchivePtr;

// One package over a fresh substance system, with a material of one of its graphs.
class ProceduralPackageTest : public TextureTest
{
protected:
    // A failed ASSERT returns from this helper only, not from the test that called it, so a test
    // should check for a fatal failure before it uses m_Material.
    void OpenPackage(const char* archiveName, const char* package, size_t size, const char* graph,
                     const char* materialName)
    {
        CreateSubstanceSystem();
        m_Archive.reset(CreateSubstanceArchive(archiveName, package, size));
        ASSERT_NE(nullptr, m_Archive);
        // The material is given a plain pointer; m_Archive remains the owner and has to outlive
        // it.
        m_Material.reset(ProceduralMaterial::CreateFromPackage(m_Archive.get(), graph, materialName));
        ASSERT_NE(nullptr, m_Material);
    }
    // Releases in the reverse of the order in OpenPackage: material, archive, system. The base
    // tear-down comes last because it detaches the device.
    void TearDown() override
    {
        m_Material.reset();
        m_Archive.reset();
        DestroySubstanceSystem();
        TextureTest::TearDown();
    }

    SubstanceArchivePtr m_Archive;
    ProceduralMaterialPtr m_Material;
};
