// Procedural materials and their outputs as engine objects: made through the class table, their
// stored forms written and read back, and the checks a read applies to what a file holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"
#include "tests/core/log/LogCapture.h"
#include "tests/textures/TextureTestSupport.h"

namespace
{
// Puts procedural materials and their output textures through the engine's object system: creation
// by class number, writing to bytes, reading back and the listing of stored fields. Write and Read
// run an object's own TransferEntry with different transfer objects, so both directions and the
// field listing follow one description of the stored form. The fixture keeps a substance system
// and one package alive, and Make adds materials built from that package to a list that is emptied
// before the package goes. The texture test edits written bytes by hand to see which stored pixels
// a read accepts. The last tests cover name-based access to inputs and the linked data held by a
// package.
const char kPackage[] = "VPKG 1\n"
                        "graph Bricks\n"
                        "input 1 color 3 0 1 0 0 1 1\n"
                        "input 2 $randomseed 4 0 1000 3\n"
                        "output 10 diffuse 0 0 4 4 solid 1\n"
                        "output 11 height 0 0 8 8 noise 2\n"
                        "end\n";

// Serializes the object into a fresh byte array. The writer has to be attached before
// TransferEntry runs and completed before the bytes are used, since the writes go through a cache.
DynamicArray<uint8_t> Write(Object& object)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    object.TransferEntry(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Fills an existing object from bytes made by Write. It runs the transfer alone; a test that wants
// the steps after a load calls OnLoaded itself.
void Read(Object& object, DynamicArray<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    object.TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
}

// Lists the direct children in stored order. Fields nested inside a child are left out, so the
// lists compared below stay at one level.
std::vector<std::string> ChildNames(const TypeTreeNode& node)
{
    std::vector<std::string> names;
    for (const TypeTreeNode& child : node.m_Children)
        names.push_back(child.m_Name.c_str());
    return names;
}

class ProceduralObjectTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        CreateSubstanceSystem();
        // The length leaves out the literal's closing zero byte, which is not part of the package
        // text.
        m_Archive = CreateSubstanceArchive("bricks", kPackage, sizeof(kPackage) - 1);
        ASSERT_NE(nullptr, m_Archive);
    }
    void TearDown() override
    {
        // Materials refer to the package and work through the system, so they go first, then the
        // package, then the system. The base class is torn down last because it was set up first.
        m_Materials.clear();
        DestroySubstanceArchive(m_Archive);
        DestroySubstanceSystem();
        TextureTest::TearDown();
    }
    // The fixture owns the result and destroys it in TearDown, so a test must not destroy it as
    // well. Creation can fail, so callers check for null before use.
    ProceduralMaterial* Make()
    {
        ProceduralMaterial* material = ProceduralMaterial::CreateFromPackage(m_Archive, "Bricks", "bricks");
        m_Materials.emplace_back(material);
        return material;
    }

    SubstanceArchive* m_Archive = nullptr;
    std::vector<ProceduralMaterialPtr> m_Materials;
};

TEST_F(ProceduralObjectTest, BothClassesAreMadeThroughTheClassTable)
{
    Object* material = Object::CreateByClassID(185);
    Object* texture = Object::CreateByClassID(186);
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, texture);
    // Each object is checked twice, by the C++ cast and by the engine's own cast to its base
    // class. The second relies on the registered class hierarchy, which could be wrong while the
    // C++ types are right.
    EXPECT_NE(nullptr, dynamic_cast<ProceduralMaterial*>(material));
    EXPECT_NE(nullptr, DynamicObjectCast<Velto::Material>(material));
    EXPECT_NE(nullptr, dynamic_cast<ProceduralTexture*>(texture));
    EXPECT_NE(nullptr, DynamicObjectCast<Texture>(texture));
    EXPECT_EQ(2, static_cast<Texture*>(texture)->GetDimension());
    DeleteObject(texture);
    DestroyProceduralMaterial(static_cast<ProceduralMaterial*>(material));

    // A material's outputs are objects of their own and go with the material that made them.
    ProceduralMaterial* made = ProceduralMaterial::CreateFromPackage(m_Archive, "Bricks", "bricks");
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(2u, made->GetTextures().size());
    // The number is kept because the texture pointer is dangling once the material is destroyed.
    // Looking the number up afterwards must give null, which shows that the output was
    // unregistered too.
    const int outputID = made->GetTextures()[0]->GetInstanceID();
    EXPECT_EQ(made->GetTextures()[0], Object::IDToPointer(outputID));
    EXPECT_EQ(made->GetInstanceID(), made->GetTextures()[0]->GetOwnerInstanceID());
    DestroyProceduralMaterial(made);
    EXPECT_EQ(nullptr, Object::IDToPointer(outputID));
}

TEST_F(ProceduralObjectTest, TheMaterialReadsBackWhatItWrote)
{
    ProceduralMaterial* source = Make();
    ASSERT_NE(nullptr, source);
    SubstanceInput& color = source->GetInputs()[0];
    // The package starts this component at 0, so 0.25 in the copy can have come from nowhere but
    // the written bytes. The labels and the enumeration entry are added by hand for the same
    // reason.
    color.value.scalar[1] = 0.25f;
    color.flags |= kSubstanceInputCached;
    color.componentLabels = {"R", "G", "B", "A"};
    color.enumValues = {SubstanceEnumItem{3, "three"}};
    uint8_t hash[16];
    for (int i = 0; i < 16; ++i)
        hash[i] = uint8_t(i * 17);
    source->SetHash(hash);
    // Three flags go in: bit 0, the readable bit and the input-changed bit. Just the readable bit
    // is expected in the copy, which separates lasting settings from state that belongs to one
    // run.
    source->SetFlag(1u | kProceduralFlagReadable | kProceduralFlagInputChangedSinceCache, true);
    source->SetLoadingBehavior(4);
    source->SetAnimationUpdateRate(7);
    DynamicArray<uint8_t> bytes = Write(*source);
    // Writing clears the input-changed bit in memory as well.
    EXPECT_FALSE(source->HasFlag(kProceduralFlagInputChangedSinceCache));

    // The receiving material has no name, package, graph or inputs, so whatever it holds after the
    // read came from the bytes.
    ProceduralMaterial* copy = ProceduralMaterial::Create("", nullptr, "");
    m_Materials.emplace_back(copy);
    Read(*copy, bytes);
    copy->OnLoaded(0);

    EXPECT_STREQ("bricks", copy->GetName());
    EXPECT_EQ("Bricks", copy->GetPrototypeName());
    EXPECT_EQ(m_Archive, copy->GetPackage());
    EXPECT_EQ(4, copy->GetLoadingBehavior());
    EXPECT_EQ(7, copy->GetAnimationUpdateRate());
    EXPECT_EQ(uint32_t(kProceduralFlagReadable), copy->GetFlags()) << "bits 0 and 16 are cleared on read";
    EXPECT_EQ(0, memcmp(hash, copy->GetHash(), 16));
    ASSERT_EQ(2u, copy->GetInputs().size());
    const SubstanceInput& read = copy->GetInputs()[0];
    EXPECT_EQ("color", read.name);
    EXPECT_EQ(3, read.internalType);
    EXPECT_EQ(1u, read.internalIdentifier);
    EXPECT_FLOAT_EQ(0.25f, read.value.scalar[1]);
    EXPECT_EQ((std::vector<std::string>{"R", "G", "B", "A"}), read.componentLabels);
    ASSERT_EQ(1u, read.enumValues.size());
    EXPECT_EQ(3, read.enumValues[0].value);
    EXPECT_EQ("three", read.enumValues[0].text);
    // Output 10 is computed from input 1 and output 11 from input 2, so the colour must list
    // texture 10 alone. This set decides which outputs a changed value recomputes.
    EXPECT_EQ((std::set<uint32_t>{10}), read.alteredTexturesUID);
    EXPECT_EQ(0u, read.flags & kSubstanceInputCached) << "the cached mark is run-time state";
    // A freshly read input is marked for pushing, since the kit has not yet received its value.
    EXPECT_NE(0u, read.flags & kSubstanceInputMustPush);
    // The outputs are referenced, not copied: the read material resolves the same objects.
    ASSERT_EQ(2u, copy->GetTextures().size());
    EXPECT_EQ(source->GetTextures()[0], copy->GetTextures()[0]);
    EXPECT_EQ(source->GetTextures()[1], copy->GetTextures()[1]);
}

TEST_F(ProceduralObjectTest, TheStoredFormsNameTheirFieldsInOrder)
{
    ProceduralMaterial* material = Make();
    ASSERT_NE(nullptr, material);
    TypeTreeNode root;
    // The same TransferEntry that writes the object fills this tree, so the names and their order
    // are those of the stored form. Moving or renaming a field in that method makes this test
    // fail.
    TypeTreeTransfer tree(root, 0, material, sizeof(ProceduralMaterial));
    material->TransferEntry(tree);
    const std::vector<std::string> names = ChildNames(root);
    const std::vector<std::string> own = {"m_Width",
                                          "m_Height",
                                          "m_GenerateMipmaps",
                                          "m_Textures",
                                          "m_Flags",
                                          "m_LoadingBehavior",
                                          "m_SubstancePackage",
                                          "m_Inputs",
                                          "m_PrototypeName",
                                          "m_AnimationUpdateRate",
                                          "m_Hash"};
    ASSERT_GE(names.size(), own.size());
    EXPECT_EQ("m_Name", names.front());
    // Just the tail is compared, because fields of the base classes come before the material's
    // own. The size check above keeps the iterator arithmetic within the vector.
    EXPECT_EQ(own, std::vector<std::string>(names.end() - long(own.size()), names.end()));

    ProceduralTexture* texture = material->GetTextures()[0];
    TypeTreeNode textureRoot;
    TypeTreeTransfer textureTree(textureRoot, 0, texture, sizeof(ProceduralTexture));
    texture->TransferEntry(textureTree);
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_SubstanceMaterial", "m_SubstanceTextureUID", "Type",
                                        "AlphaSource", "m_AlphaSourceUID", "AlphaSourceIsGrayscale",
                                        "m_Mipmaps", "Format", "m_TextureSettings", "m_BakedData",
                                        "m_BakedParameters", "m_LightmapFormat", "m_ColorSpace"}),
              ChildNames(textureRoot));
}

TEST_F(ProceduralObjectTest, ATextureReadChecksItsFormatAndItsStoredPixels)
{
    ProceduralMaterial* material = Make();
    ASSERT_NE(nullptr, material);
    ProceduralTexture* source = material->GetTextures()[0];
    // The stored format is patched into the bytes, and the read format is what the loaded texture
    // must report. The last field tells whether the baked pixels survive the read.
    struct Case
    {
        const char* name;
        int storedFormat;
        int readFormat;
        size_t bakedBytes;
        int width, height, mips, format;
        bool kept;
    };
    // Accepted pixels must match the layout to the byte. A 4×4 chain of three levels is (16 + 4 +
    // 1) × 4 = 84 bytes, while a single level takes 64, so both 10 and 65 are refused. An empty
    // payload with no size is accepted whatever its pixel format.
    const Case cases[] = {
        {"raw, top level", 1, 1, 4 * 4 * 4, 4, 4, 1, kTexFormatRGBA32, true},
        {"whole chain", 2, 2, (16 + 4 + 1) * 4, 4, 4, 3, kTexFormatRGBA32, true},
        {"unknown format loads as 0", 7, 0, 0, 0, 0, 0, 60, true},
        {"short pixels", 1, 1, 10, 4, 4, 1, kTexFormatRGBA32, false},
        {"pixels beyond the layout", 1, 1, 4 * 4 * 4 + 1, 4, 4, 1, kTexFormatRGBA32, false},
        {"negative size", 1, 1, 16, -4, 4, 1, kTexFormatRGBA32, false},
        {"unknown pixel format", 1, 1, 64, 4, 4, 1, 9999, false},
        {"too many mips", 1, 1, 64, 4, 4, 9, kTexFormatRGBA32, false},
    };
    for (const Case& c : cases)
    {
        source->SetStoredFormat(1);
        source->SetBakedData(std::vector<uint8_t>(c.bakedBytes, 0x5A), c.width, c.height, c.mips, c.format);
        DynamicArray<uint8_t> bytes = Write(*source);
        // "Format" follows the owner reference (8 bytes), the UID (8), Type, AlphaSource (4 each),
        // the alpha UID (8), the grey flag and its padding (4) and m_Mipmaps (4).
        const size_t formatOffset =
            4 + (std::string(source->GetName()).size() + 3) / 4 * 4 + 8 + 8 + 4 + 4 + 8 + 4 + 4;
        // The offset counts the name as a 4-byte length plus characters padded to a multiple of
        // four, then 40 bytes of fixed fields. Any change to the fields before Format moves it,
        // and this sum has to follow.
        ASSERT_LT(formatOffset + 4, bytes.Size());
        // The number is written over the finished bytes, so the read meets it raw and not through
        // the setter.
        memcpy(bytes.Data() + formatOffset, &c.storedFormat, 4);

        ProceduralTexture* copy = NewObject<ProceduralTexture>();
        LogCapture log;
        Read(*copy, bytes);
        EXPECT_EQ(c.readFormat, copy->GetFormat()) << c.name;
        // A mismatch empties the baked data instead of failing the read. The owner and the UID
        // checked below stay intact, so the output can still be found and generated again.
        EXPECT_EQ(c.kept ? c.bakedBytes : 0u, copy->GetBakedData().size()) << c.name;
        EXPECT_EQ(!c.kept, log.Contains("do not match their size and format")) << c.name << log.Text();
        EXPECT_EQ(material->GetInstanceID(), copy->GetOwnerInstanceID()) << c.name;
        EXPECT_EQ(source->GetStableUID(), copy->GetStableUID()) << c.name;
    }
}
TEST_F(ProceduralObjectTest, EnumerationTextureAndCachedMarksGoByName)
{
    ProceduralMaterial* material = Make();
    ASSERT_NE(nullptr, material);
    SubstanceInput& seed = material->GetInputs()[1];
    // The choices are 5 at index 0 and 9 at index 1. The enum calls work with the index while the
    // input stores the value, so the stored 9 reads back as 1.
    seed.enumValues = {SubstanceEnumItem{5, "five"}, SubstanceEnumItem{9, "nine"}};
    seed.minimum = 0.0f;
    seed.maximum = 1000.0f;
    seed.value.scalar[0] = 9.0f;
    EXPECT_TRUE(material->HasProceduralProperty("$randomseed"));
    EXPECT_FALSE(material->HasProceduralProperty("missing"));
    EXPECT_EQ(1, material->GetProceduralEnum("$randomseed"));
    EXPECT_EQ(-1, material->GetProceduralEnum("missing"));
    // Index -1 and the choice count change nothing.
    for (int index : {-1, 2})
    {
        EXPECT_FALSE(material->SetProceduralEnum("$randomseed", index)) << index;
        // Values that were set are applied by the rebuild, so reading before it could hide a
        // wrongly accepted index.
        material->RebuildTexturesImmediately();
        EXPECT_EQ(1, material->GetProceduralEnum("$randomseed")) << index;
    }
    EXPECT_TRUE(material->SetProceduralEnum("$randomseed", 0));
    material->RebuildTexturesImmediately();
    EXPECT_EQ(0, material->GetProceduralEnum("$randomseed"));
    // Written straight into the input, past the setter and its checks, to reach a state where the
    // value matches neither 5 nor 9.
    seed.value.scalar[0] = 7.0f;
    EXPECT_EQ(-1, material->GetProceduralEnum("$randomseed")) << "a value that is no choice";

    // Only image inputs take a texture; this package has none.
    EXPECT_FALSE(material->SetProceduralTexture("color", 1234));
    EXPECT_EQ(0, material->GetProceduralTextureID("color"));

    EXPECT_FALSE(material->IsProceduralPropertyCached("color"));
    material->CacheProceduralProperty("color", true);
    EXPECT_TRUE(material->IsProceduralPropertyCached("color"));
    material->CacheProceduralProperty("color", false);
    EXPECT_FALSE(material->IsProceduralPropertyCached("color"));
    material->CacheProceduralProperty("missing", true);
    EXPECT_FALSE(material->IsProceduralPropertyCached("missing"));
}
} // namespace

// The package keeps one copy of a graph's linked data; a second save, or a copy the memory cannot
// hold, is refused with its warning and leaves what was there.
TEST_F(ProceduralObjectTest, PackageKeepsOneLinkedDataCopyPerGraphAndRefusesOneItCannotHold)
{
    const char linked[] = "linked bytes";
    // The size includes the closing zero, 13 bytes in all, so the kept copy can be compared as a C
    // string.
    EXPECT_TRUE(m_Archive->SaveLinkedData("Bricks", linked, sizeof(linked)));
    ASSERT_TRUE(m_Archive->HasLinkedData("Bricks"));
    EXPECT_EQ(sizeof(linked), m_Archive->GetLinkedSize("Bricks"));
    EXPECT_STREQ(linked, static_cast<const char*>(m_Archive->GetLinkedData("Bricks")));
    // Capturing starts after the first save, so the two warnings found below belong to the refused
    // calls.
    LogCapture log;
    EXPECT_FALSE(m_Archive->SaveLinkedData("Bricks", "other", 6));
    EXPECT_NE(std::string::npos,
              log.Text().find("Trying to save linked substance data to a package that already has it"));
    EXPECT_STREQ(linked, static_cast<const char*>(m_Archive->GetLinkedData("Bricks")));
    // 2^60 bytes cannot be allocated, and the source holds 13, so the refusal has to come before
    // any copying. The name must not stay registered with an empty entry either.
    EXPECT_FALSE(m_Archive->SaveLinkedData("Huge", linked, size_t(1) << 60));
    EXPECT_NE(std::string::npos,
              log.Text().find("Could not allocate memory for a Substance package linked data"))
        << log.Text();
    EXPECT_FALSE(m_Archive->HasLinkedData("Huge"));
}
