// Terrain surface materials: passes of four splat layers with their control textures, tiling and
// render queues, the template material's shaders, the base map material, and missing shaders.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/terrain/SplatMaterials.h"
#include "Runtime/terrain/TerrainData.h"
#include "tests/core/log/LogListenerCapture.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace
{
const char* const kSplatProperties =
    "Properties { _MainTex (\"Base\", 2D) = \"white\" {} _Control (\"Control\", 2D) = \"red\" {} "
    "_Splat0 (\"S0\", 2D) = \"white\" {} _Splat1 (\"S1\", 2D) = \"white\" {} _Splat2 (\"S2\", 2D) = "
    "\"white\" {} "
    "_Splat3 (\"S3\", 2D) = \"white\" {} _Normal0 (\"N0\", 2D) = \"bump\" {} }";

// Supplies the shaders and terrain data for the tests and records the objects it makes in
// m_Objects for deletion. Tests add the materials they create themselves.
class SplatMaterialsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        terrain_test::EnsureTerrainClasses();
        // The mapper is made only when none is set and is not deleted afterwards, so it outlives
        // the suite. Shaders listed in it must therefore be removed by each test.
        if (GetScriptMapperPtr() == nullptr)
        {
            Object* mapper = Object::CreateByClassID(kClassIDScriptMapper);
            Object::AssignNewInstanceID(mapper);
            mapper->Reset();
            SetGameManagerByIndex(kScriptMapperSlot, mapper);
        }
    }
    void TearDown() override
    {
        // Objects go in list order. Each SplatMaterials is a local of a test body, so it is
        // already gone when the terrain data it was given is deleted here.
        for (Object* object : m_Objects)
            DeleteObject(object);
    }
    // A shader from text, listed under its name when `listed`.
    Shader* NewShader(const std::string& name, const std::string& body, bool listed = true)
    {
        const std::string text = "Shader \"" + name + "\" { " + body + " }";
        Velto::Material* holder =
            Velto::Material::CreateMaterialWithShaderText(core::string(text.c_str()), 0);
        EXPECT_NE(nullptr, holder);
        Shader* shader = holder->GetShader();
        // Both go with the test, so that no earlier shader of the name outlives it in the mapper.
        m_Objects.push_back(holder);
        m_Objects.push_back(shader);
        // An unlisted shader cannot be found by name, so a test that uses one must hand it over
        // through a template material.
        if (listed)
            GetScriptMapperPtr()->AddShader(PPtr<Shader>(shader), core::string(name.c_str()));
        return shader;
    }
    void AddTerrainShaders()
    {
        // Both splat passes share this text and differ by name alone, so the tests can tell them
        // apart by shader pointer. The names are lookup keys and must match the ones
        // SplatMaterials asks for.
        const std::string pass =
            std::string(kSplatProperties) +
            " SubShader { Tags { \"SplatCount\" = \"4\" \"Queue\" = \"Geometry-100\" } Pass { } }";
        m_AddPass = NewShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", pass);
        m_Diffuse = NewShader("Diffuse",
                              "Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { } }");
        m_FirstPass = NewShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", pass);
    }
    TerrainData* NewTerrain(int splatCount)
    {
        TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
        Object::AssignNewInstanceID(data);
        data->Reset();
        m_Objects.push_back(data);
        data->GetHeightmap().SetResolution(33);
        data->GetHeightmap().SetSize(Vector3f(100.0F, 10.0F, 100.0F));
        SplatDatabase& splats = data->GetSplatDatabase();
        // The resolutions are set before the prototypes, and the alpha textures are collected for
        // deletion only after SetSplatPrototypes has run.
        splats.alphamapResolution = 16;
        splats.baseMapResolution = 16;
        SplatPrototype splat;
        splat.tileSize = Vector2f(15.0F, 15.0F);
        splat.tileOffset = Vector2f(3.0F, 0.0F);
        // All layers share one tiling, so any of them can be read back to check scale and offset.
        splats.SetSplatPrototypes(std::vector<SplatPrototype>(size_t(splatCount), splat));
        for (const PPtr<Texture2D>& texture : splats.alphaTextures)
            m_Objects.push_back(texture);
        return data;
    }
    std::vector<Object*> m_Objects;
    Shader* m_FirstPass = nullptr;
    Shader* m_AddPass = nullptr;
    Shader* m_Diffuse = nullptr;
};

Texture* TextureOf(Velto::Material& material, const char* name)
{
    return material.GetTexture(ShaderLab::FastPropertyName(name));
}
} // namespace

// Runs first: no terrain shader is listed yet.
TEST_F(SplatMaterialsTest, AMissingShaderIsReportedOnce)
{
    TerrainData* data = NewTerrain(0);
    LogListenerCapture log;
    {
        // The first SplatMaterials is destroyed before the second is made. A single report across
        // both means that the memory of having reported does not live in the object.
        SplatMaterials materials(data);
        int passes = 0;
        materials.GetMaterials(nullptr, passes);
    }
    SplatMaterials again(data);
    int passes = 0;
    again.GetMaterials(nullptr, passes);
    // Matches are counted because a plain search of the log could not tell one report from two.
    int reports = 0;
    for (const std::string& message : log.messages())
        reports += message.find("Unable to find shaders used for the terrain engine. Please include "
                                "Nature/Terrain/Diffuse shader in Graphics settings.") != std::string::npos
                       ? 1
                       : 0;
    EXPECT_EQ(1, reports);
}

TEST_F(SplatMaterialsTest, PassesOfFourLayers)
{
    AddTerrainShaders();
    {
        // No splats: one pass, no control texture, no splat texture.
        TerrainData* data = NewTerrain(0);
        SplatMaterials materials(data);
        int passes = 0;
        Velto::Material** slots = materials.GetMaterials(nullptr, passes);
        // Even without layers the ground needs one pass to be drawn.
        ASSERT_EQ(1, passes);
        ASSERT_NE(nullptr, slots[0]);
        EXPECT_EQ(nullptr, TextureOf(*slots[0], "_Control"));
        EXPECT_EQ(nullptr, TextureOf(*slots[0], "_Splat0"));
        // The slot after the last pass is null, so the array can also be read up to its first
        // empty entry.
        EXPECT_EQ(nullptr, slots[1]);
        EXPECT_EQ(13, slots[0]->GetHideFlags());
    }
    TerrainData* data = NewTerrain(5);
    SplatMaterials materials(data);
    int passes = 0;
    Velto::Material** slots = materials.GetMaterials(nullptr, passes);
    // Five layers at four to a pass round up to two passes, the second holding only the fifth
    // layer.
    ASSERT_EQ(2, passes);
    EXPECT_EQ(m_FirstPass, slots[0]->GetShader());
    EXPECT_EQ(m_AddPass, slots[1]->GetShader());
    // The add pass gets the next render queue, so it is drawn after the first pass it builds on.
    EXPECT_EQ(slots[0]->GetRenderQueue() + 1, slots[1]->GetRenderQueue());
    // Control textures go with passes, not layers: pass 1 takes alphamap 1, which holds the
    // weights of layers 4 to 7.
    EXPECT_EQ(static_cast<Texture*>(data->GetSplatDatabase().GetAlphamapTexture(1)),
              TextureOf(*slots[1], "_Control"));
    EXPECT_EQ(static_cast<Texture*>(data->GetSplatDatabase().GetBasemap()), TextureOf(*slots[0], "_MainTex"));
    // 100 x 100 with tiles of 15 and an offset of 3.
    const Vector2f scale = slots[0]->GetTextureScale(ShaderLab::FastPropertyName("_Splat2"));
    const Vector2f offset = slots[0]->GetTextureOffset(ShaderLab::FastPropertyName("_Splat2"));
    // The scale is how often a tile repeats over the terrain, 100 / 15 = 6.6667. The offset is a
    // fraction of a tile, 3 / 15 = 0.2.
    EXPECT_NEAR(6.6667F, scale.x, 1e-4F);
    EXPECT_NEAR(6.6667F, scale.y, 1e-4F);
    EXPECT_NEAR(0.2F, offset.x, 1e-6F);
    EXPECT_NEAR(0.0F, offset.y, 1e-6F);
    // Asking again reuses the materials.
    Velto::Material* first = slots[0];
    Velto::Material* second = slots[1];
    // Both pointers were saved beforehand because this call overwrites the slots variable.
    slots = materials.GetMaterials(nullptr, passes);
    EXPECT_EQ(first, slots[0]);
    EXPECT_EQ(second, slots[1]);

    Velto::Material* baseMaterial = materials.GetSplatBaseMaterial(nullptr);
    ASSERT_NE(nullptr, baseMaterial);
    EXPECT_EQ(m_Diffuse, baseMaterial->GetShader());
    EXPECT_EQ(static_cast<Texture*>(data->GetSplatDatabase().GetBasemap()),
              TextureOf(*baseMaterial, "_MainTex"));
}

TEST_F(SplatMaterialsTest, ATemplateChoosesTheShaders)
{
    AddTerrainShaders();
    // Six layers would need two passes, so the single pass below can only come from the template's
    // shader, which has no SplatCount tag.
    TerrainData* data = NewTerrain(6);
    // A template that does not splat draws the base map in one pass.
    Shader* plain =
        NewShader("Custom/Plain",
                  "Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { } }", false);
    Velto::Material* plainTemplate = Velto::Material::CreateMaterial(*plain, 0);
    m_Objects.push_back(plainTemplate);
    SplatMaterials materials(data);
    int passes = 0;
    Velto::Material** slots = materials.GetMaterials(plainTemplate, passes);
    ASSERT_EQ(1, passes);
    EXPECT_EQ(plain, slots[0]->GetShader());
    EXPECT_EQ(static_cast<Texture*>(data->GetSplatDatabase().GetBasemap()), TextureOf(*slots[0], "_MainTex"));

    // A splatting template without an add-pass dependency: later passes take the named shader.
    Shader* splatting = NewShader(
        "Custom/Splat",
        std::string(kSplatProperties) + " SubShader { Tags { \"SplatCount\" = \"4\" } Pass { } }", false);
    Velto::Material* splatTemplate = Velto::Material::CreateMaterial(*splatting, 0);
    m_Objects.push_back(splatTemplate);
    // The same SplatMaterials is now given another template, so passes kept from the plain one
    // must be replaced: the count goes from one to two.
    slots = materials.GetMaterials(splatTemplate, passes);
    ASSERT_EQ(2, passes);
    EXPECT_EQ(splatting, slots[0]->GetShader());
    // The template decides only the first pass here. The second comes from the add-pass shader
    // that AddTerrainShaders listed by name.
    EXPECT_EQ(m_AddPass, slots[1]->GetShader());
}

TEST_F(SplatMaterialsTest, LayersPastThe32PassesAreNotDrawn)
{
    AddTerrainShaders();
    // 130 layers would take 33 passes. The limit of 32 passes covers 32 * 4 = 128 layers, so the
    // last two are left out.
    TerrainData* data = NewTerrain(130);
    SplatMaterials materials(data);
    LogListenerCapture log;
    int passes = 0;
    Velto::Material** slots = materials.GetMaterials(nullptr, passes);
    EXPECT_EQ(32, passes);
    EXPECT_NE(nullptr, slots[31]);
    // The second call goes over the limit again, and the count below shows that the warning is not
    // repeated.
    materials.GetMaterials(nullptr, passes);
    int reports = 0;
    for (const std::string& message : log.messages())
        reports +=
            message.find("130 splat layers; only the first 128 are drawn") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, reports);
}

TEST_F(SplatMaterialsTest, DetailMaterialsByRenderMode)
{
    AddTerrainShaders();
    // The shader's own cutoff default is 0.5, so the 0.375 read back later must have been set on
    // the material.
    const std::string cutout =
        "Properties { _MainTex (\"Base\", 2D) = \"white\" {} _Cutoff (\"Cut\", Float) = 0.5 } "
        "SubShader { Pass { } }";
    // The vertex-lit detail shader is deliberately not added, which leaves slot 1 to the fallback.
    Shader* billboard = NewShader("Hidden/TerrainEngine/Details/BillboardWavingDoublePass", cutout);
    Shader* grass = NewShader("Hidden/TerrainEngine/Details/WavingDoublePass", cutout);
    LogListenerCapture log;
    Velto::Material* materials[3] = {};
    CreateDetailMaterials(materials);
    for (Velto::Material* material : materials)
    {
        ASSERT_NE(nullptr, material);
        // Inserting at the front makes TearDown delete these materials before the shaders they
        // use, which were recorded earlier.
        m_Objects.insert(m_Objects.begin(), material);
        EXPECT_EQ(13, material->GetHideFlags());
    }
    EXPECT_EQ(billboard, materials[0]->GetShader());
    EXPECT_EQ(grass, materials[2]->GetShader());
    EXPECT_FLOAT_EQ(0.375F, materials[2]->GetFloat(ShaderLab::FastPropertyName("_Cutoff")));
    // No vertex-lit detail shader is listed: the diffuse one stands in, and that is reported.
    EXPECT_EQ(m_Diffuse, materials[1]->GetShader());
    EXPECT_TRUE(log.Contains("Unable to find shaders used for the terrain engine."));
}
