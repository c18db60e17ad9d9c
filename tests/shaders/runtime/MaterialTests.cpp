// Materials on both API levels: colour-space rules of the setters and getters, the serialized
// form, keywords, render queue, instances and creation, and the pass state after a shader reload.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "tests/shaders/runtime/ShaderTestSupport.h"

using namespace ShaderLab;
using namespace shader_test;
using Velto::Material;

namespace
{
// Runs materials made from one small shader and compares the places where a value can sit: the
// saved properties, the property sheet and the result of the getters. The fixture builds the
// shader before a test and destroys the materials before the base class cleans up. The
// serialization tests send a material through the type tree, write and read transfers, and call
// OnLoaded on what was read before asking for its shader or queue. The remaining tests cover
// keywords, instances, default materials and the pass state hash.
const char kColorShader[] = "Shader \"Test/Colored\" {\n"
                            "Properties {\n"
                            "    _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                            "    _Vec (\"A vector\", Vector) = (0.5, 0.5, 0.5, 0.5)\n"
                            "    _Shininess (\"Shininess\", Float) = 0.25\n"
                            "    _MainTex (\"Base\", 2D) = \"white\" { }\n"
                            "    _ZW (\"Z write\", Float) = 1\n"
                            "}\n"
                            "SubShader { Pass { ZWrite [_ZW] } }\n"
                            "}";

const TypeTreeNode& Child(const TypeTreeNode& node, int index)
{
    // There is no bounds check: index must be below the number of children, or the reference is
    // invalid.
    return *std::next(node.m_Children.begin(), index);
}

int LinearProvider()
{
    return int(kLinearColorSpace);
}

class MaterialTest : public ShaderTest
{
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        m_Shader = Make(kColorShader);
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // a shader that fell back.
        ASSERT_TRUE(m_Shader->IsSupported());
    }
    void TearDown() override
    {
        // Materials point at the shader, so they are destroyed while it still exists; the base
        // TearDown therefore comes last.
        for (Material* material : m_Materials)
            DeleteObject(material);
        m_Materials.clear();
        // GetDefaultMaterial hands out the same object on repeated calls, and a test may have
        // passed that object to Keep, so it must not be remembered past the loop above.
        ForgetDefaultMaterials();
        SetColorSpaceForDeviceProvider(nullptr);
        ShaderTest::TearDown();
    }
    // Registers a material for destruction in TearDown and returns it, so that a creation call can
    // be wrapped in place. Null passes through unrecorded. Keep a given material only once: the
    // list is deleted entry by entry, and a duplicate would be deleted twice.
    Material* Keep(Material* material)
    {
        if (material != nullptr)
            m_Materials.push_back(material);
        return material;
    }
    Material* NewMaterial() { return Keep(Material::CreateMaterial(*m_Shader, 0)); }

    // Lets body write through a binary transfer that ends up in bytes. Since body is any callable,
    // a test can write a whole material or lay out the fields by hand. CompleteWriting has to
    // follow body while the cacher is still alive.
    template <class Transfer> void WriteInto(DynamicArray<uint8_t>& bytes, Transfer body)
    {
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.SetFlagsAndTargetPlatform(0, BinaryWriteTransfer::kNativeTargetPlatform);
        transfer.GetCachedWriter().Init(&cacher);
        body(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    // Reads the whole array from offset 0 into a material that already exists. It only fills the
    // fields; calling OnLoaded is left to the test.
    void ReadInto(Material& material, DynamicArray<uint8_t>& bytes)
    {
        MemoryCacheReader cacher(bytes);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
        material.TransferEntry(transfer);
        transfer.GetCachedReader().EndReading();
    }

    Shader* m_Shader = nullptr;
    std::vector<Material*> m_Materials;
};

typedef MaterialTest MaterialColorTest;

TEST_P(MaterialColorTest, LinearSpaceColorsGoIntoTheSheetConvertedAndComeBackAsGiven)
{
    // Installed before the material is made, so its first sheet is built under linear space too.
    SetColorSpaceForDeviceProvider(&LinearProvider);
    Material* material = NewMaterial();
    const FastPropertyName color("_Color"), vec("_Vec");
    material->SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const Vector4f& saved = material->GetSavedProperties().m_Colors[color];
    // The saved copy keeps the colour as given, so what gets serialized does not depend on the
    // colour space.
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), saved);
    const float* inSheet = material->GetPropertySheet()->FindVector(color);
    ASSERT_NE(nullptr, inSheet);
    // For red and blue, ((0.5 + 0.055) / 1.055) to the power 2.4 is about 0.214; alpha stays 0.5.
    EXPECT_NEAR(0.214f, inSheet[0], 0.001f);
    EXPECT_NEAR(0.214f, inSheet[2], 0.001f);
    EXPECT_FLOAT_EQ(0.5f, inSheet[3]);
    const ColorRGBAf back = material->GetColor(color);
    EXPECT_NEAR(0.5f, back.r, 1e-5f);
    EXPECT_NEAR(0.5f, back.b, 1e-5f);
    EXPECT_FLOAT_EQ(0.5f, back.a);

    // Above 1 the bare power, no offset.
    material->SetColor(color, ColorRGBAf(1.5f, 0.0f, 0.0f, 1.0f));
    // 1.5 to the power 2.4 is about 2.646. The formula with the offset would give about 2.537, far
    // outside the tolerance.
    EXPECT_NEAR(std::pow(1.5f, 2.4f), material->GetPropertySheet()->FindVector(color)[0], 1e-4f);

    // The indexed setter converts alpha as well.
    material->SetColorIndexed(color, 3, 0.5f);
    EXPECT_NEAR(0.214f, material->GetPropertySheet()->FindVector(color)[3], 0.001f);
    EXPECT_FLOAT_EQ(0.5f, material->GetSavedProperties().m_Colors[color].w);

    // A vector that is not a colour is never converted.
    material->SetColor(vec, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    // _Vec is declared as Vector, so the declared type decides about conversion, not the setter
    // that was called.
    EXPECT_FLOAT_EQ(0.5f, material->GetPropertySheet()->FindVector(vec)[0]);
    EXPECT_FLOAT_EQ(0.5f, material->GetColor(vec).r);
}

TEST_P(MaterialColorTest, GammaSpaceAndPlainGetters)
{
    Material* material = NewMaterial();
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f));
    // No provider is installed in this test, so the sheet holds the number exactly as it was set.
    EXPECT_FLOAT_EQ(0.25f, material->GetPropertySheet()->FindVector(FastPropertyName("_Color"))[1]);
    EXPECT_FLOAT_EQ(0.25f, material->GetFloat(FastPropertyName("_Shininess")));
    // A name without a value gives a neutral result and not a failure: a zero colour, the identity
    // matrix, scale 1 and offset 0.
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), material->GetColor(FastPropertyName("_Nothing")));
    EXPECT_TRUE(material->GetMatrix(FastPropertyName("_Nothing")).IsIdentity());
    EXPECT_EQ(Vector2f(1.0f, 1.0f), material->GetTextureScale(FastPropertyName("_NoTex")));
    EXPECT_EQ(Vector2f(0.0f, 0.0f), material->GetTextureOffset(FastPropertyName("_NoTex")));

    // An undeclared float lives in the sheet until the next rebuild, and is never saved.
    const FastPropertyName extra("_Extra");
    material->SetFloat(extra, 3.0f);
    EXPECT_FLOAT_EQ(3.0f, material->GetFloat(extra));
    // Asked with count, because an operator[] look-up would insert the missing name.
    EXPECT_EQ(0u, material->GetSavedProperties().m_Floats.count(extra));
    // The rebuild drops _Extra, which is neither declared nor saved, while the declared _Shininess
    // is filled in again.
    material->BuildPropertySheet();
    EXPECT_FALSE(material->HasProperty(extra));
    EXPECT_TRUE(material->HasProperty(FastPropertyName("_Shininess")));

    Matrix4x4f matrix;
    matrix.SetIdentity();
    // One element off the identity tells the stored matrix from the identity returned for an
    // unknown name.
    matrix[12] = 7.0f;
    material->SetMatrix(FastPropertyName("_M"), matrix);
    EXPECT_FLOAT_EQ(7.0f, material->GetMatrix(FastPropertyName("_M"))[12]);

    material->SetTextureScale(FastPropertyName("_MainTex"), Vector2f(2.0f, 3.0f));
    EXPECT_EQ(Vector2f(2.0f, 3.0f), material->GetTextureScale(FastPropertyName("_MainTex")));
    EXPECT_EQ(Vector2f(2.0f, 3.0f),
              material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].scale);
}

TEST_P(MaterialColorTest, KeywordsAndRenderQueue)
{
    Material* material = NewMaterial();
    material->EnableKeyword("FOO_ON");
    const int index = GetShaderKeywordIndex("FOO_ON");
    EXPECT_TRUE(material->GetShaderKeywordSet().IsEnabled(index));
    // Enabling a keyword that is already on adds no second entry.
    material->EnableKeyword("FOO_ON");
    EXPECT_EQ(1u, material->GetShaderKeywords().size());
    // The list is taken as given, duplicates included, and replaces FOO_ON. DisableKeyword then
    // removes only the first match, so A, B, A becomes B, A.
    material->SetShaderKeywords({"A_ON", "B_ON", "A_ON"});
    material->DisableKeyword("A_ON");
    ASSERT_EQ(2u, material->GetShaderKeywords().size());
    EXPECT_EQ("B_ON", material->GetShaderKeywords()[0]);
    EXPECT_EQ("A_ON", material->GetShaderKeywords()[1]);
    EXPECT_FALSE(material->GetShaderKeywordSet().IsEnabled(index));

    // The shader has no Queue tag, so 2000 applies until a custom queue is set.
    EXPECT_EQ(2000, material->GetRenderQueue());
    material->SetCustomRenderQueue(2500);
    EXPECT_EQ(2500, material->GetRenderQueue());

    // Drawing switches the material's keywords on for the call only.
    const ShaderKeywordSet before = GlobalShaderKeywords;
    material->SetPass(0, 0);
    EXPECT_EQ(before, GlobalShaderKeywords);
    EXPECT_EQ(1, material->GetPassCount());
}

TEST_P(MaterialColorTest, TheMaterialFileWritesAndReadsItsFields)
{
    Material* material = NewMaterial();
    material->SetName("Saved");
    material->SetShaderKeywords({"LIGHTMAP_ON"});
    material->SetCustomRenderQueue(2500);
    material->SetFloat(FastPropertyName("_Shininess"), 0.75f);

    TypeTreeNode root;
    TypeTreeTransfer tree(root, 0, material, sizeof(Material));
    material->TransferEntry(tree);
    EXPECT_EQ("Material", std::string(root.m_Type.c_str()));
    EXPECT_EQ(3, root.m_Version);
    std::vector<std::string> names;
    for (const TypeTreeNode& child : root.m_Children)
        names.push_back(child.m_Name.c_str());
    // The order counts as much as the names: the binary form is read field by field in this
    // sequence, and the file written by hand in the next test relies on it.
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_Shader", "m_ShaderKeywords", "m_CustomRenderQueue",
                                        "m_SavedProperties"}),
              names);
    const TypeTreeNode& saved = Child(root, 4);
    EXPECT_EQ("VeltoPropertySheet", std::string(saved.m_Type.c_str()));
    EXPECT_EQ(2, saved.m_Version);
    ASSERT_EQ(3u, saved.m_Children.size());
    EXPECT_EQ("m_TexEnvs", std::string(Child(saved, 0).m_Name.c_str()));
    EXPECT_EQ("m_Colors", std::string(Child(saved, 2).m_Name.c_str()));
    // m_TexEnvs > Array > data (pair) > second (VeltoTexEnv) > m_Scale.
    const TypeTreeNode& texEnv = Child(Child(Child(Child(saved, 0), 0), 1), 1);
    EXPECT_EQ("VeltoTexEnv", std::string(texEnv.m_Type.c_str()));
    EXPECT_EQ("PPtr<Texture>", std::string(Child(texEnv, 0).m_Type.c_str()));
    EXPECT_EQ("Vector2f", std::string(Child(texEnv, 1).m_Type.c_str()));
    // Masked so that only this bit is checked and the other flags may differ.
    EXPECT_EQ(0x200000, Child(texEnv, 1).m_MetaFlag & 0x200000);
    EXPECT_EQ("ColorRGBA", std::string(Child(Child(Child(Child(saved, 2), 0), 1), 1).m_Type.c_str()));

    DynamicArray<uint8_t> bytes;
    WriteInto(bytes, [&](BinaryWriteTransfer& transfer) { material->TransferEntry(transfer); });
    // Starts without any of the values set above, so whatever matches below has come through
    // bytes.
    Material* copy = Keep(static_cast<Material*>(Object::CreateByClassID(kClassIDMaterial)));
    ReadInto(*copy, bytes);
    copy->OnLoaded(0);
    EXPECT_STREQ("Saved", copy->GetName());
    // The pointers can be compared because the stored reference resolves to the shader that is
    // still alive in this process.
    EXPECT_EQ(m_Shader, copy->GetShader());
    EXPECT_EQ(2500, copy->GetRenderQueue());
    EXPECT_EQ(std::vector<core::string>{"LIGHTMAP_ON"}, copy->GetShaderKeywords());
    EXPECT_FLOAT_EQ(0.75f, copy->GetFloat(FastPropertyName("_Shininess")));
    EXPECT_EQ(material->GetSavedProperties().m_Colors.size(), copy->GetSavedProperties().m_Colors.size());
}

TEST_P(MaterialColorTest, AFileNamingAFloatTwiceKeepsTheFirst)
{
    DynamicArray<uint8_t> bytes;
    // Lays the fields out in the order the material reads them: the name, the two parts of the
    // shader reference, the keywords, the queue and then the three maps. Every map starts with its
    // count, here 0 textures, 2 floats and 0 colours.
    WriteInto(bytes,
              [](BinaryWriteTransfer& transfer)
              {
                  core::string name("Twice");
                  int32_t fileID = 0, pathID = 0, zero = 0, two = 2, queue = -1;
                  std::vector<core::string> keywords;
                  core::string first("_Shininess"), second("_Shininess");
                  float a = 0.5f, b = 0.9f;
                  transfer.Transfer(name, "m_Name");
                  transfer.Transfer(fileID, "m_FileID");
                  transfer.Transfer(pathID, "m_PathID");
                  transfer.Transfer(keywords, "m_ShaderKeywords");
                  transfer.Transfer(queue, "m_CustomRenderQueue");
                  transfer.Transfer(zero, "m_TexEnvs");
                  transfer.Transfer(two, "m_Floats");
                  transfer.Transfer(first, "first");
                  transfer.Transfer(a, "second");
                  transfer.Transfer(second, "first");
                  // The repeated name is dropped and 0.5 stays, yet its value must still be read,
                  // or the colour count after it would be taken from the wrong place.
                  transfer.Transfer(b, "second");
                  transfer.Transfer(zero, "m_Colors");
              });
    Material* material = Keep(static_cast<Material*>(Object::CreateByClassID(kClassIDMaterial)));
    ReadInto(*material, bytes);
    ASSERT_EQ(1u, material->GetSavedProperties().m_Floats.size());
    EXPECT_FLOAT_EQ(0.5f, material->GetSavedProperties().m_Floats.begin()->second);
    EXPECT_STREQ("Twice", material->GetName());
    // No shader: the error shader draws it and its queue applies.
    material->OnLoaded(0);
    EXPECT_EQ(m_ErrorShader, material->GetShader());
    // The queue of -1 in the file counts as no custom queue, so the shader's own value is
    // returned.
    EXPECT_EQ(2000, material->GetRenderQueue());
}

TEST_P(MaterialColorTest, InstancesAndCreation)
{
    // Sets the object name apart from the name in the text, to show that a new material takes the
    // latter.
    m_Shader->SetName("Object name");
    Material* shared = NewMaterial();
    EXPECT_STREQ("Test/Colored", shared->GetName());
    shared->SetShaderKeywords({"LIGHTMAP_ON"});
    shared->SetFloat(FastPropertyName("_Shininess"), 0.5f);

    Material* owner = NewMaterial();
    Material* instance;
    {
        LogCapture log;
        instance = Keep(Material::GetInstantiatedMaterial(shared, owner, false));
        // The player is always playing: no edit-mode complaint.
        EXPECT_FALSE(log.Contains("Instantiating material")) << log.Text();
    }
    ASSERT_NE(shared, instance);
    EXPECT_STREQ("Test/Colored (Instance)", instance->GetName());
    EXPECT_EQ(owner->GetInstanceID(), instance->GetOwnerInstanceID());
    EXPECT_EQ(shared->GetStatePropertiesHash(), instance->GetStatePropertiesHash());
    EXPECT_FLOAT_EQ(0.5f, instance->GetFloat(FastPropertyName("_Shininess")));
    // An instance that already belongs to this owner comes back unchanged. It must not go through
    // Keep again, which would delete it twice.
    EXPECT_EQ(instance, Material::GetInstantiatedMaterial(instance, owner, true));
    // The shared material is not owned by owner, so asking again makes a further instance.
    Material* another = Keep(Material::GetInstantiatedMaterial(shared, owner, true));
    EXPECT_NE(instance, another);

    Material* copy = Keep(Material::CreateMaterialFromMaterial(*shared, 0));
    // The copy takes the shader and the saved properties but not the keywords: shared still has
    // LIGHTMAP_ON.
    EXPECT_TRUE(copy->GetShaderKeywords().empty());
    EXPECT_FLOAT_EQ(0.5f, copy->GetSavedProperties().m_Floats[FastPropertyName("_Shininess")]);
    EXPECT_EQ(m_Shader, copy->GetShader());

    Material* fromText = Keep(Material::CreateMaterialWithShaderText(
        "Shader \"Text/Made\" { Properties { _Q (\"q\", Float) = 2 } SubShader { Pass { } } }", 0));
    EXPECT_STREQ("Text/Made", fromText->GetName());
    EXPECT_FLOAT_EQ(2.0f, fromText->GetFloat(FastPropertyName("_Q")));
    // This shader was not made through Make, so it is added to the cleanup list by hand.
    m_Shaders.push_back(fromText->GetShader());

    // The default material falls back to the error shader without a "Diffuse"; it is made again
    // once destroyed.
    Material* defaults = Material::GetDefaultMaterial();
    ASSERT_NE(nullptr, defaults);
    EXPECT_EQ(defaults, Material::GetDefaultMaterial());
    // The id is read before the object is destroyed. Ids are compared, not addresses, because a
    // new object may land at the old address.
    const int firstID = defaults->GetInstanceID();
    // Deleted directly, which is why defaults never went through Keep; only its successor does.
    DeleteObject(defaults);
    Material* again = Keep(Material::GetDefaultMaterial());
    EXPECT_NE(firstID, again->GetInstanceID());
    EXPECT_EQ(13, again->GetHideFlags());
}

TEST_P(MaterialColorTest, AShaderReloadRecomputesEveryMaterialsPassState)
{
    Material* material = NewMaterial();
    const uint32_t before = material->GetStatePropertiesHash();
    ASSERT_NE(0u, before);
    // Changed behind the material's back: only a recomputation notices.
    material->GetPropertySheet()->SetFloat(FastPropertyName("_ZW"), 0.0f);
    EXPECT_EQ(before, material->GetStatePropertiesHash());
    Shader::ReloadAllShaders();
    EXPECT_NE(before, material->GetStatePropertiesHash());
    // The reload recomputed the hash but kept the sheet: a rebuild from the declared default would
    // have brought back 1.
    EXPECT_FLOAT_EQ(0.0f, material->GetFloat(FastPropertyName("_ZW")));
}
} // namespace

// Without this, gtest would run none of the TEST_P cases above; with it, each runs once for 2 and
// once for 3.
INSTANTIATE_TEST_SUITE_P(GLES, MaterialColorTest, ::testing::Values(2, 3));
