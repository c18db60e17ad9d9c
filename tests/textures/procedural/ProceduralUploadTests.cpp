// Procedural outputs on the graphics device: the placeholder, generated pixels updated in place
// or created anew, the readable copy, stored pixels put up on load, copies that take their
// source's place in a material, destroyed outputs leaving the system's jobs, and the same seen
// through the real OpenGL ES devices of both levels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "Runtime/textures/procedural/ProceduralCache.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/textures/TextureTestSupport.h"

namespace
{
// Drives procedural textures against two kinds of device: a recording one, whose upload and
// deletion lists are compared with expected sizes, formats and flags, and real OpenGL ES ones,
// whose texels are read back. Both fixtures open the package below, a graph with one colour input,
// a 4 × 4 output and a 2 × 2 output. Pixels reach a texture as the placeholder, as a generated
// output or as stored pixels, and the texture's state tells which of these it shows. A rebuild
// asked of a material is followed by the system's Update before its result is checked. The
// recorded lists keep growing from set-up on, so a test clears them before the step it measures.
const char kPackage[] = "VPKG 1\n"
                        "graph Tile\n"
                        "input 1 color 3 0 1 0.2 0.4 0.6 1\n"
                        "output 10 diffuse 0 0 4 4 solid 1\n"
                        "output 11 mask 0 0 2 2 solid 1\n"
                        "end\n";

// A kit output record over pixels the test owns.
struct Output
{
    // Declared before the record because the record points into this buffer. An Output has to
    // outlive the upload call that reads it, and a copied one would still point at the pixels of
    // the first.
    std::vector<uint8_t> pixels;
    SubstanceOutputRecord record = {};
    Output(int width, int height, uint8_t value) : pixels(size_t(width) * size_t(height) * 4u, value)
    {
        record.pixels = pixels.data();
        record.width = uint16_t(width);
        record.height = uint16_t(height);
        // One image without smaller levels; the readable test below, whose buffer holds a chain,
        // stores 3 here.
        record.format[2] = 1;
    }
};

// Adds to the package fixture a material that is already open and a view of the recorded uploads
// by texture. The placeholder uploads happen during set-up, so they are in the list before a test
// body starts.
class ProceduralUploadTest : public ProceduralPackageTest
{
protected:
    void SetUp() override
    {
        ProceduralPackageTest::SetUp();
        SetProceduralCacheRoot("");
        // The size leaves out the terminating zero that the string literal adds to the array.
        OpenPackage("tile", kPackage, sizeof(kPackage) - 1, "Tile", "tile");
    }
    // Output 10 comes first in the package and so has index 0; the mask, output 11, has index 1.
    // The list is read again on every call, so the result stays right after the mask has been
    // destroyed.
    ProceduralTexture* Diffuse() { return m_Material->GetTextures()[0]; }
    // Picks the records by device texture ID, since both outputs of the material upload to the
    // same list. The records are returned as copies and stay valid when a test clears the device's
    // list.
    std::vector<UploadRecord> UploadsOf(const Texture& texture) const
    {
        std::vector<UploadRecord> found;
        for (const UploadRecord& upload : m_Device.uploads)
            if (upload.textureID == int(texture.GetTextureID()))
                found.push_back(upload);
        return found;
    }
};

TEST_F(ProceduralUploadTest, AFreshOutputShowsTheBluePlaceholderOnTheDevice)
{
    ProceduralTexture* texture = Diffuse();
    const std::vector<UploadRecord> uploads = UploadsOf(*texture);
    ASSERT_EQ(1u, uploads.size());
    EXPECT_EQ(1, uploads[0].width);
    EXPECT_EQ(1, uploads[0].height);
    EXPECT_EQ(kTexFormatARGB32, uploads[0].format);
    // Flag value 1 marks an upload that creates the device texture; an update in place carries 0.
    EXPECT_EQ(1u, uploads[0].flags);
    // In ARGB byte order this is alpha 255, red 0, green 0, blue 255: opaque blue.
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}), uploads[0].data);
    EXPECT_EQ(kProceduralTexturePlaceholder, texture->GetState());
    EXPECT_EQ(kProceduralTextureOnDevice, texture->GetDeviceFlags());
    EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
    // The device has the pixel: nothing stays on the CPU.
    EXPECT_TRUE(texture->GetPixelData().empty());
}

TEST_F(ProceduralUploadTest, GeneratedOutputsUpdateInPlaceUntilTheirLayoutChanges)
{
    // The same texture goes through the steps in order, so each expectation depends on the layout
    // left by the step before it.
    ProceduralTexture* texture = Diffuse();
    struct Step
    {
        // The flags and the deletion belong together: an upload that creates the texture anew also
        // deletes the old device texture, while one in place deletes nothing.
        int width, height;
        uint32_t flags;
        bool deleted;
    };
    // The placeholder is 1 × 1 ARGB32: the first output creates the texture anew.
    const Step steps[] = {{4, 4, 1u, true}, {4, 4, 0u, false}, {8, 2, 1u, true}, {8, 2, 0u, false}};
    for (const Step& step : steps)
    {
        // Emptied at each step so that the counts below cover one upload and not the sum of the
        // earlier ones.
        m_Device.uploads.clear();
        m_Device.deleted.clear();
        Output output(step.width, step.height, 0x40);
        texture->UploadGeneratedOutput(output.record);
        ASSERT_EQ(1u, m_Device.uploads.size());
        EXPECT_EQ(step.flags, m_Device.uploads[0].flags) << step.width << "x" << step.height;
        EXPECT_EQ(step.deleted, m_Device.deleted.size() == 1u) << step.width << "x" << step.height;
        // 4 × 4 and 8 × 2 both come to 64 bytes, yet the third step must create the texture anew.
        // The width and height decide, not the amount of data.
        EXPECT_EQ(size_t(step.width * step.height * 4), m_Device.uploads[0].data.size());
        EXPECT_EQ(kTexFormatRGBA32, m_Device.uploads[0].format);
    }
    EXPECT_EQ(kProceduralTextureGenerated, texture->GetState());
    // The data size follows the last generated output, 8 × 2, and no longer the 1 × 1 placeholder.
    EXPECT_EQ(8, texture->GetDataWidth());
    EXPECT_EQ(2, texture->GetDataHeight());
    // Not readable: no copy is kept.
    EXPECT_TRUE(texture->GetBakedData().empty());
    EXPECT_TRUE(texture->GetPixelData().empty());
}

TEST_F(ProceduralUploadTest, ReadableOutputsKeepTheTopLevelAndReloadFromIt)
{
    // Has to come before the upload, because the copy is taken from the record's pixels while they
    // are being uploaded.
    m_Material->SetReadable(true);
    ProceduralTexture* texture = Diffuse();
    // A two-level chain: only the 4 × 4 top level is kept.
    std::vector<uint8_t> chain(4 * 4 * 4 + 2 * 2 * 4 + 4, 0x10);
    // Numbers the 64 bytes of the top level 0 to 63 and leaves the rest at 0x10, so that kept
    // bytes can be told from those of the smaller levels.
    for (size_t i = 0; i < 64; ++i)
        chain[i] = uint8_t(i);
    SubstanceOutputRecord record = {};
    record.pixels = chain.data();
    record.width = 4;
    record.height = 4;
    record.format[2] = 3;
    texture->UploadGeneratedOutput(record);
    // 4 × 4 pixels of 4 bytes make 64, out of the 84 bytes in the buffer. The last kept byte being
    // 63 shows that the copy ends exactly where the top level does.
    ASSERT_EQ(64u, texture->GetBakedData().size());
    EXPECT_EQ(63, texture->GetBakedData()[63]);
    uint8_t pixel[4] = {};
    // Reads through the kept copy: the pixel at 0, 0 is its first four bytes, in the order they
    // were delivered.
    ASSERT_TRUE(texture->GetPixels32(0, 0, 1, 1, pixel));
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 2, 3}), std::vector<uint8_t>(pixel, pixel + 4));

    // Unloading drops the device texture; uploading again uses the kept level as stored pixels.
    m_Device.deleted.clear();
    texture->UnloadFromGfxDevice(false);
    EXPECT_EQ(1u, m_Device.deleted.size());
    // Unloading forgets what the device showed but leaves the kept level alone, which is what
    // makes the next upload possible without generating again.
    EXPECT_EQ(kProceduralTextureNone, texture->GetState());
    m_Device.uploads.clear();
    texture->UploadToGfxDevice();
    ASSERT_EQ(1u, m_Device.uploads.size());
    // One level goes up although the generated output had a chain, because the smaller levels were
    // not kept.
    EXPECT_EQ(1, m_Device.uploads[0].mipCount);
    EXPECT_EQ(64u, m_Device.uploads[0].data.size());
    // The state becomes baked, not generated, since the pixels came from storage. That upload also
    // uses up the kept copy, even on a readable texture.
    EXPECT_EQ(kProceduralTextureBaked, texture->GetState());
    EXPECT_TRUE(texture->GetBakedData().empty());
}

TEST_F(ProceduralUploadTest, StoredPixelsGoUpOnLoadAndAreThenDropped)
{
    ProceduralTexture* texture =
        static_cast<ProceduralTexture*>(Object::CreateByClassID(ProceduralTexture::GetClassIDStatic()));
    texture->Reset();
    m_Objects.push_back(texture->GetInstanceID());
    // The whole chain of a 4 × 2 RGBA32 image: 32 + 8 + 4 bytes.
    texture->SetBakedData(std::vector<uint8_t>(44, 0x7F), 4, 2, 3, kTexFormatRGBA32);
    texture->OnLoaded(0);
    // The texture belongs to no material here, so its pixels can come from nowhere but the stored
    // data.
    const std::vector<UploadRecord> uploads = UploadsOf(*texture);
    ASSERT_EQ(1u, uploads.size());
    EXPECT_EQ(4, uploads[0].width);
    EXPECT_EQ(2, uploads[0].height);
    EXPECT_EQ(3, uploads[0].mipCount);
    EXPECT_EQ(44u, uploads[0].data.size());
    EXPECT_EQ(kProceduralTextureBaked, texture->GetState());
    EXPECT_TRUE(texture->GetBakedData().empty());
    // The level count outlives the pixels: it is still 3 after the stored bytes have been dropped.
    EXPECT_EQ(3, texture->CountMipmaps());

    // Without stored pixels a load shows the placeholder.
    ProceduralTexture* plain =
        static_cast<ProceduralTexture*>(Object::CreateByClassID(ProceduralTexture::GetClassIDStatic()));
    plain->Reset();
    m_Objects.push_back(plain->GetInstanceID());
    plain->OnLoaded(0);
    ASSERT_EQ(1u, UploadsOf(*plain).size());
    EXPECT_EQ(1, UploadsOf(*plain)[0].width);
    EXPECT_EQ(kProceduralTexturePlaceholder, plain->GetState());
}

TEST_F(ProceduralUploadTest, TheStoredFormatAndUsageModeChooseTheTextureFormat)
{
    struct Case
    {
        int format, usageMode, textureFormat, usageAfter;
    };
    // Formats 0 and 7 both end as PVRTC with alpha, 2 as PVRTC without alpha, and 1 as plain
    // RGBA32. The row with format 3 and usage mode 3 gives RGBA32 and also moves the usage mode on
    // to 4.
    const Case cases[] = {{0, 0, kTexFormatPVRTC_RGBA_4BPP, 0},
                          {1, 0, kTexFormatRGBA32, 0},
                          {2, 0, kTexFormatPVRTC_RGB_4BPP, 0},
                          {3, 3, kTexFormatRGBA32, 4},
                          {7, 0, kTexFormatPVRTC_RGBA_4BPP, 0}};
    ProceduralTexture* texture = Diffuse();
    for (const Case& c : cases)
    {
        texture->SetStoredFormat(c.format);
        // The value set here is the one GetUsageMode returns. Both setters run for every row
        // because the texture is reused and UpdateTextureFormat may have changed the usage mode:
        // after the fourth row it is 4, and the last row needs 0.
        texture->SetLightmapFormat(c.usageMode);
        texture->UpdateTextureFormat();
        EXPECT_EQ(c.textureFormat, texture->GetTextureFormat()) << c.format;
        EXPECT_EQ(c.usageAfter, texture->GetUsageMode()) << c.format;
        // The kit delivers colour bytes whatever the texture format.
        EXPECT_EQ(kTexFormatRGBA32, texture->GetGeneratedDataFormat()) << c.format;
    }
}

TEST_F(ProceduralUploadTest, ADestroyedOutputLeavesItsMaterialAndTheFinishedJob)
{
    // The first generation is delivered in full, so both outputs already have generated pixels
    // when the second one starts.
    m_Material->RebuildTexturesImmediately();
    GetSubstanceSystem()->Update(0);
    // A second generation finishes on the worker; its outputs wait for the next Update.
    float red[4] = {1, 0, 0, 1};
    // Differs from the package's default of 0.2, 0.4, 0.6, so the input really changes before the
    // next rebuild.
    ASSERT_TRUE(m_Material->SetProceduralVector("color", red));
    m_Material->RebuildTextures();
    GetSubstanceSystem()->Update(0);
    // Waits for the worker without delivering anything. The mask is destroyed in exactly this gap,
    // while the finished job still refers to it; an Update in between would remove the case under
    // test.
    GetSubstanceSystem()->WaitForWorkerToSleep();
    ProceduralTexture* mask = m_Material->GetTextures()[1];
    const int maskID = mask->GetInstanceID();
    DestroyObjectByInstanceID(maskID);
    // Destroying the texture takes it out of its material's list at once, without waiting for an
    // Update.
    ASSERT_EQ(1u, m_Material->GetTextures().size());
    m_Device.uploads.clear();
    m_Material->RebuildTexturesImmediately();
    // Delivers results after the mask has gone; an upload for any texture other than the remaining
    // one fails the loop below.
    GetSubstanceSystem()->Update(0);
    // Only the remaining output went up.
    for (const UploadRecord& upload : m_Device.uploads)
        EXPECT_EQ(int(Diffuse()->GetTextureID()), upload.textureID);
    EXPECT_EQ(kProceduralTextureGenerated, Diffuse()->GetState());
}

TEST_F(ProceduralUploadTest, TheTextureReloadGeneratesOutputsAgainAndReuploadsBakingOnes)
{
    m_Material->RebuildTexturesImmediately();
    GetSubstanceSystem()->Update(0);
    ASSERT_EQ(kProceduralTextureGenerated, Diffuse()->GetState());
    // A device reset: every texture goes off the device and back.
    m_Device.uploads.clear();
    Texture::ReloadAll(true, true, false);
    // No Update comes between the reload and this check: the outputs are generated again by the
    // time ReloadAll returns.
    EXPECT_EQ(kProceduralTextureGenerated, Diffuse()->GetState());
    const std::vector<UploadRecord> uploads = UploadsOf(*Diffuse());
    // A single upload means that the placeholder was not put up on the way back.
    ASSERT_EQ(1u, uploads.size());
    EXPECT_EQ(4, uploads[0].width);
    // The size is still 4 × 4, which would otherwise be updated in place as in the layout test.
    // Going off the device clears the remembered layout, so a new texture is needed.
    EXPECT_EQ(1u, uploads[0].flags) << "the forgotten layout creates the texture anew";

    // A material that bakes (behaviour 3) keeps its stored pixels: they go off and back up.
    ProceduralTexture* mask = m_Material->GetTextures()[1];
    // One 2 × 2 level of 16 bytes, given to a texture that has so far shown generated pixels.
    mask->SetBakedData(std::vector<uint8_t>(2 * 2 * 4, 0x33), 2, 2, 1, kTexFormatRGBA32);
    m_Material->SetLoadingBehavior(3);
    m_Device.uploads.clear();
    m_Device.deleted.clear();
    ProceduralMaterial::ReloadAll(true, true);
    // Baked rather than generated is the proof that the stored pixels went back up and the graph
    // was not run for this output.
    EXPECT_EQ(kProceduralTextureBaked, mask->GetState());
    ASSERT_EQ(1u, UploadsOf(*mask).size());
    EXPECT_EQ(0x33, UploadsOf(*mask)[0].data[0]);
}

TEST_F(ProceduralUploadTest, AnInstanceSharesItsSourcesOutputsUntilItsFirstRebuild)
{
    // Set on the source so that the check on the clone shows the flag being cleared and not merely
    // missing.
    m_Material->SetFlag(kProceduralFlagConstInputs, true);
    Velto::Material* instance = Velto::Material::GetInstantiatedMaterial(m_Material.get(), Diffuse(), true);
    ASSERT_NE(nullptr, instance);
    // The smart pointer takes over the clone, and the cast gives null if the instance were a plain
    // material.
    ProceduralMaterialPtr clone(dynamic_cast<ProceduralMaterial*>(instance));
    ASSERT_NE(nullptr, clone);
    EXPECT_FALSE(clone->HasFlag(kProceduralFlagConstInputs));
    EXPECT_TRUE(clone->HasFlag(kProceduralFlagOwnOutputsPending));
    EXPECT_TRUE(clone->HasFlag(kProceduralFlagLinkedDataKeptByPackage));
    EXPECT_EQ("Tile", clone->GetPrototypeName());
    // The lists hold the same texture pointers, not equal copies, and the shared textures still
    // name the source as their owner.
    ASSERT_EQ(m_Material->GetTextures(), clone->GetTextures());
    EXPECT_EQ(m_Material.get(), clone->GetTextures()[0]->GetOwner());

    // The first rebuild gives it outputs of its own, linked and generated for it.
    clone->RebuildTexturesImmediately();
    GetSubstanceSystem()->Update(0);
    EXPECT_FALSE(clone->HasFlag(kProceduralFlagOwnOutputsPending));
    EXPECT_FALSE(clone->IsBroken());
    ASSERT_EQ(2u, clone->GetTextures().size());
    for (size_t i = 0; i < 2; ++i)
    {
        ProceduralTexture* own = clone->GetTextures()[i];
        EXPECT_NE(m_Material->GetTextures()[i], own);
        EXPECT_EQ(clone.get(), own->GetOwner());
        // The clone's outputs are new objects but keep the stable UID of their counterparts, so
        // the two lists can be matched index by index.
        EXPECT_EQ(m_Material->GetTextures()[i]->GetStableUID(), own->GetStableUID());
        EXPECT_EQ(kProceduralTextureGenerated, own->GetState());
    }
    EXPECT_NE(nullptr, clone->GetSubstanceHandle());
    // The source was never generated by the clone's rebuild.
    EXPECT_EQ(kProceduralTexturePlaceholder, Diffuse()->GetState());
}

// The ways a material clone leaves other than DestroyProceduralMaterial: the engine's deletion of
// clones and a script's or a renderer's destruction. The outputs the clone made go with it at the
// system's next update; the source's stay.
TEST_F(ProceduralUploadTest, AnInstanceDestroyedAsAnObjectTakesItsOwnOutputsWithIt)
{
    // Both ways sit behind one function pointer type, which lambdas without captures convert to,
    // so the same checks run for each.
    const struct
    {
        const char* name;
        void (*destroy)(Object* object);
    } ways[] = {
        {"DeleteObject", [](Object* object) { DeleteObject(object); }},
        {"DestroyObjectChecked", [](Object* object) { DestroyObjectChecked(object); }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        // Held as a raw pointer on purpose: the call under test ends the clone's life, and a
        // ProceduralMaterialPtr would destroy it a second time.
        ProceduralMaterial* clone = dynamic_cast<ProceduralMaterial*>(
            Velto::Material::GetInstantiatedMaterial(m_Material.get(), Diffuse(), true));
        ASSERT_NE(nullptr, clone);
        clone->RebuildTexturesImmediately();
        GetSubstanceSystem()->Update(0);
        // Instance IDs are collected before the destruction because the texture pointers cannot be
        // used afterwards, whereas an ID can still be looked up and then gives null.
        std::vector<int> own;
        for (ProceduralTexture* texture : clone->GetTextures())
            own.push_back(texture->GetInstanceID());
        ASSERT_EQ(2u, own.size());
        // Makes sure the clone has outputs of its own by now; with shared ones the checks below
        // would be about the source's textures.
        EXPECT_NE(Diffuse()->GetInstanceID(), own[0]);

        way.destroy(clone);
        // The outputs go during this update, not inside the destroying call, so the lookups must
        // come after it.
        GetSubstanceSystem()->Update(0);
        for (int instanceID : own)
            EXPECT_EQ(nullptr, Object::IDToPointer(instanceID)) << instanceID;
        ASSERT_EQ(2u, m_Material->GetTextures().size());
        for (ProceduralTexture* source : m_Material->GetTextures())
            EXPECT_EQ(m_Material.get(), source->GetOwner());
        // The source has to come through unharmed, also because the next pass of the loop clones
        // it again.
        EXPECT_FALSE(m_Material->IsBroken());
    }
}

// ---- Through the real devices

class ProceduralUploadGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        EnsureTextureClassesRegistered();
        SetProceduralCacheRoot("");
        CreateSubstanceSystem();
        m_Archive.reset(CreateSubstanceArchive("tile", kPackage, sizeof(kPackage) - 1));
        ASSERT_NE(nullptr, m_Archive);
    }
    // Takes things down against the order of set-up: materials before the archive they were
    // created from, then the system, then loose objects, and the device last because textures
    // still hold device resources until they are destroyed.
    void TearDown() override
    {
        m_Materials.clear();
        m_Archive.reset();
        DestroySubstanceSystem();
        for (int instanceID : m_Objects)
            DestroyObjectByInstanceID(instanceID);
        GLESDeviceTest::TearDown();
    }

    static std::vector<uint8_t> ReadBack(const Texture& texture, int width, int height)
    {
        return ReadTextureTexels(int(texture.GetTextureID()), 0, 0, width, height);
    }
    // Compares each byte with the channel at the same place in a repeating RGBA colour and allows
    // a difference of 1 for rounding: for 51 expected, 52 passes and 53 fails. An empty read-back
    // counts as a failure, since the loop alone would accept it.
    static bool Near(const std::vector<uint8_t>& pixels, const uint8_t rgba[4])
    {
        if (pixels.empty())
            return false;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (std::abs(int(pixels[i]) - int(rgba[i % 4])) > 1)
                return false;
        return true;
    }

    SubstanceArchivePtr m_Archive;
    std::vector<ProceduralMaterialPtr> m_Materials;
    // Kept as instance IDs, not pointers, for objects that a test creates outside the package;
    // TearDown destroys them.
    std::vector<int> m_Objects;
};

TEST_P(ProceduralUploadGLTest, PlaceholderGeneratedAndStoredPixelsAreWhatTheDeviceShows)
{
    m_Materials.emplace_back(ProceduralMaterial::CreateFromPackage(m_Archive.get(), "Tile", "tile"));
    ProceduralMaterial* material = m_Materials.back().get();
    ASSERT_NE(nullptr, material);
    ProceduralTexture* diffuse = material->GetTextures()[0];
    // The same blue as the recorded ARGB placeholder, now in the RGBA order of the read-back.
    const uint8_t blue[4] = {0, 0, 255, 255};
    EXPECT_TRUE(Near(ReadBack(*diffuse, 1, 1), blue));

    material->RebuildTexturesImmediately();
    GetSubstanceSystem()->Update(0);
    ASSERT_EQ(kProceduralTextureGenerated, diffuse->GetState());
    // The package's default colour in bytes: 0.2 × 255 = 51, 0.4 × 255 = 102, 0.6 × 255 = 153 and
    // 1 × 255 = 255.
    const uint8_t colour[4] = {51, 102, 153, 255};
    EXPECT_TRUE(Near(ReadBack(*diffuse, 4, 4), colour));
    EXPECT_TRUE(diffuse->GetPixelData().empty());

    ProceduralTexture* stored =
        static_cast<ProceduralTexture*>(Object::CreateByClassID(ProceduralTexture::GetClassIDStatic()));
    stored->Reset();
    m_Objects.push_back(stored->GetInstanceID());
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 2 * 2; ++i)
        pixels.insert(pixels.end(), {200, 10, 30, 255});
    stored->SetBakedData(pixels, 2, 2, 1, kTexFormatRGBA32);
    stored->OnLoaded(0);
    const uint8_t storedColour[4] = {200, 10, 30, 255};
    EXPECT_TRUE(Near(ReadBack(*stored, 2, 2), storedColour));
    EXPECT_EQ(kProceduralTextureBaked, stored->GetState());
}

TEST_P(ProceduralUploadGLTest, ACopyTakesItsSourcesPlaceOnlyWhereTheMaterialShowedTheSource)
{
    InitializeShaderRuntime();
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
    ASSERT_NE(nullptr, shader);
    m_Objects.push_back(shader->GetInstanceID());
    shader->Reset();
    // Two texture properties, so that one slot can show the source and the other a different
    // output.
    shader->SetScriptText(
        "Shader \"Test/Two\" {\n"
        "Properties { _MainTex (\"Base\", 2D) = \"white\" { } _MaskTex (\"Mask\", 2D) = \"white\" { } }\n"
        "SubShader { Pass { Cull Off } }\n"
        "}");
    shader->OnLoaded(kLoadModeCreatedFromCode);
    m_Materials.emplace_back(ProceduralMaterial::CreateFromPackage(m_Archive.get(), "Tile", "tile"));
    ProceduralMaterial* material = m_Materials.back().get();
    ASSERT_NE(nullptr, material);
    material->SetShader(shader);
    ProceduralTexture* source = material->GetTextures()[0];
    ProceduralTexture* other = material->GetTextures()[1];
    const ShaderLab::FastPropertyName mainTex = ShaderLab::FastPropertyName("_MainTex");
    const ShaderLab::FastPropertyName maskTex = ShaderLab::FastPropertyName("_MaskTex");
    material->SetTexture(mainTex, source);
    material->SetTexture(maskTex, other);

    ProceduralTexture* copy = ProceduralTexture::CopyForMaterial(*source, *material);
    ASSERT_NE(nullptr, copy);
    m_Objects.push_back(copy->GetInstanceID());
    // The copy remembers the device texture it stands in for, which identifies the slots it has to
    // take over later.
    EXPECT_EQ(source->GetTextureID(), copy->GetReplacedTextureID());
    EXPECT_EQ(source->GetStableUID(), copy->GetStableUID());
    EXPECT_STREQ(source->GetName(), copy->GetName());
    EXPECT_NE(0, copy->GetDeviceFlags() & kProceduralTextureRebindPending);
    // Nothing moves before the copy has pixels of its own.
    EXPECT_EQ(source, material->GetTexture(mainTex));

    Output output(4, 4, 0x20);
    // The first pixels of its own trigger the swap: the slot that showed the source now holds the
    // copy, the mask's slot is left alone, and the pending flag is cleared.
    copy->UploadGeneratedOutput(output.record);
    EXPECT_EQ(copy, material->GetTexture(mainTex));
    EXPECT_EQ(other, material->GetTexture(maskTex));
    EXPECT_EQ(0, copy->GetDeviceFlags() & kProceduralTextureRebindPending);
}

// Runs each test of the GL fixture twice, with the values 2 and 3 for the OpenGL ES level, and
// lets APILevelName name the runs.
INSTANTIATE_TEST_SUITE_P(Levels, ProceduralUploadGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
