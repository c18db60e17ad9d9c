// The detail renderer: the patch range around the camera, cached patch meshes per render mode,
// the culling of far patches, the waving-grass values of each mode's block and the terrain runtime
// that keeps one renderer per camera and drops its meshes when the layers or the density change;
// the detail shaders draw nothing past the detail distance.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/Culling.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/core/math/Rotation.h"
#include "Runtime/camera/TerrainManagerInterface.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/terrain/DetailRenderer.h"
#include "Runtime/terrain/TerrainData.h"
#include "Runtime/terrain/TerrainManager.h"
#include "Runtime/textures/BuiltinTextures.h"
#include "Runtime/textures/Texture2D.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/terrain/TerrainShaderSupport.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace
{
const char* const kDetailShaders[] = {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                      "Hidden/TerrainEngine/Details/Vertexlit",
                                      "Hidden/TerrainEngine/Details/WavingDoublePass"};

TEST(DetailPatchRange, TheCameraPatchAndTheRadiiFollowTheDistance)
{
    struct Case
    {
        Vector3f c;
        float distance, size;
        int n, centerX, centerZ, radius;
    };
    const Case cases[] = {
        {Vector3f(500.0F, 0.0F, 500.0F), 80.0F, 1000.0F, 64, 32, 32, 7},
        {Vector3f(0.0F, 0.0F, 0.0F), 80.0F, 1000.0F, 64, 0, 0, 7},
        // Left of the terrain: v = -0.78 rounds down to -1 before the range is clamped.
        {Vector3f(-20.0F, 0.0F, 7.0F), 80.0F, 1000.0F, 64, -1, 0, 7},
        {Vector3f(-200.0F, 0.0F, 0.0F), 10.0F, 100.0F, 4, -8, 0, 2},
    };
    for (const Case& c : cases)
    {
        const DetailPatchRange range = ComputeDetailPatchRange(c.c, c.distance, c.size, c.size, c.n);
        EXPECT_EQ(c.centerX, range.centerX) << c.c.x;
        EXPECT_EQ(c.centerZ, range.centerZ) << c.c.x;
        EXPECT_EQ(c.radius, range.radiusX) << c.c.x;
        EXPECT_EQ(c.radius, range.radiusZ) << c.c.x;
    }
}

Texture2D* NewGrassTexture()
{
    Texture2D* texture = CreateTexture2DObject(kLoadModeCreatedFromCode, kMemBaseObject);
    texture->Resize(4, 4, 4, false);
    std::vector<ColorRGBAByte> texels(16, ColorRGBAByte(40, 200, 40, 255));
    texture->SetPixels32(0, texels.data(), int(texels.size()));
    return texture;
}

// A flat 256 x 10 x 256 terrain with 8 x 8 patches of 8 x 8 cells; one texture prototype per
// render mode, every cell of every patch holding 2 of each. A camera looks down the +z axis. The
// device makes the detail shaders supported (the billboard mode needs its own).
class DetailRendererTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        terrain_test::EnsureTerrainClasses();
        m_Shaders.reset(new terrain_test::TerrainShaders(
            {"Diffuse", kDetailShaders[0], kDetailShaders[1], kDetailShaders[2]}));
        m_Data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
        Object::AssignNewInstanceID(m_Data);
        m_Data->Reset();
        m_Data->GetHeightmap().SetResolution(65);
        m_Data->GetHeightmap().SetSize(Vector3f(256.0F, 10.0F, 256.0F));
        m_Grass = NewGrassTexture();
        DetailDatabase& details = m_Data->GetDetailDatabase();
        details.SetDetailResolution(64, 8);
        std::vector<DetailPrototype> prototypes(3);
        for (int mode = 0; mode < 3; ++mode)
        {
            prototypes[size_t(mode)].prototypeTexture = m_Grass;
            prototypes[size_t(mode)].renderMode = mode;
        }
        details.SetDetailPrototypes(prototypes);
        std::vector<int> counts(64 * 64, 2);
        for (int layer = 0; layer < 3; ++layer)
            details.SetLayer(0, 0, 64, 64, layer, counts.data(), counts.size());
        m_CameraObject = CreateGameObjectWithComponents("Camera", "Camera", nullptr);
        m_Camera =
            static_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
        Place(Vector3f(128.0F, 2.0F, 8.0F));
    }
    void TearDown() override
    {
        m_Camera->GetIntermediateRenderers().Clear();
        DestroyGameObjectHierarchy(*m_CameraObject);
        DeleteObject(m_Data);
        DeleteObject(m_Grass);
        m_Shaders.reset();
        GLESDeviceTest::TearDown();
    }
    void Place(const Vector3f& position)
    {
        m_CameraObject->GetTransform()->SetPosition(position);
        m_Camera->TransformChanged();
    }
    static int CachedMeshes(const DetailRenderer& renderer, int mode)
    {
        int count = 0;
        for (const auto& pair : renderer.GetCache(mode))
            count += pair.second.mesh != nullptr ? 1 : 0;
        return count;
    }
    std::unique_ptr<terrain_test::TerrainShaders> m_Shaders;
    TerrainData* m_Data = nullptr;
    Texture2D* m_Grass = nullptr;
    Velto::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_P(DetailRendererTest, OnlyNearPatchesInViewAreQueuedAndCollectDropsTheRest)
{
    DetailRenderer renderer(*m_Data, Vector3f(0.0F, 0.0F, 0.0F), -1);
    // 32 units = one patch: the range is 3 patches around the camera's, within 40 units drawn.
    renderer.Render(m_Camera, 40.0F, 0, 1.0F, true);
    const int queued = m_Camera->GetIntermediateRenderers().GetCount();
    EXPECT_GT(queued, 0);
    for (int mode = 0; mode < 3; ++mode)
    {
        // Columns 1..7 (clamped) of rows 0..3 are looked up.
        EXPECT_EQ(7 * 4, int(renderer.GetCache(mode).size())) << mode;
        for (const auto& pair : renderer.GetCache(mode))
        {
            const DetailPatchRender& entry = pair.second;
            // Just ahead is drawn; two patches ahead or to the side is beyond 40 units.
            if (entry.y == 0 && (entry.x == 3 || entry.x == 4))
            {
                EXPECT_TRUE(entry.visible) << mode << ": " << entry.x;
            }
            if (entry.y >= 2 || entry.x <= 1 || entry.x >= 6)
            {
                EXPECT_FALSE(entry.visible) << mode << ": " << entry.x << ", " << entry.y;
            }
        }
    }
    // Moved to the far corner, the first patches are no longer looked up and go.
    m_Camera->GetIntermediateRenderers().Clear();
    Place(Vector3f(250.0F, 2.0F, 250.0F));
    renderer.Render(m_Camera, 40.0F, 0, 1.0F, true);
    for (int mode = 0; mode < 3; ++mode)
        for (const auto& pair : renderer.GetCache(mode))
            EXPECT_GE(pair.second.y, 4) << mode;
    EXPECT_EQ(2, renderer.GetFrameCount());
}

TEST_P(DetailRendererTest, WithoutCollectEveryPatchIsBuiltAndKept)
{
    DetailRenderer renderer(*m_Data, Vector3f(0.0F, 0.0F, 0.0F), -1);
    renderer.Render(m_Camera, 40.0F, 0, 1.0F, false);
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(64, CachedMeshes(renderer, mode)) << mode;
    Place(Vector3f(250.0F, 2.0F, 250.0F));
    renderer.Render(m_Camera, 40.0F, 0, 1.0F, false);
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(64, CachedMeshes(renderer, mode)) << mode;
}

TEST_P(DetailRendererTest, DensityAboveOneActsAsOneAndZeroBuildsEmptyEntries)
{
    DetailRenderer full(*m_Data, Vector3f(0.0F, 0.0F, 0.0F), -1);
    DetailRenderer over(*m_Data, Vector3f(0.0F, 0.0F, 0.0F), -1);
    DetailRenderer none(*m_Data, Vector3f(0.0F, 0.0F, 0.0F), -1);
    full.Render(m_Camera, 40.0F, 0, 1.0F, true);
    over.Render(m_Camera, 40.0F, 0, 2.0F, true);
    none.Render(m_Camera, 40.0F, 0, 0.0F, true);
    for (int mode = 0; mode < 3; ++mode)
    {
        const DetailPatchRender& a = full.GetCache(mode).begin()->second;
        const DetailPatchRender& b = over.GetCache(mode).begin()->second;
        ASSERT_NE(nullptr, a.mesh);
        ASSERT_NE(nullptr, b.mesh);
        EXPECT_EQ(a.mesh->GetVertexCount(), b.mesh->GetVertexCount()) << mode;
        EXPECT_FALSE(none.GetCache(mode).empty());
        for (const auto& pair : none.GetCache(mode))
        {
            EXPECT_TRUE(pair.second.empty);
            EXPECT_FALSE(pair.second.visible);
        }
    }
}

float HalfSecond()
{
    return 0.5F;
}

// A frame of half a second on the rendering clock.
struct HalfSecondFrames
{
    HalfSecondFrames()
    {
        static const RenderingHost s_Host = {nullptr, &HalfSecond, nullptr, nullptr};
        SetRenderingHost(&s_Host);
    }
    ~HalfSecondFrames() { SetRenderingHost(nullptr); }
};

TEST_P(DetailRendererTest, EachModeGetsTheWavingValuesAndTheCameraAxes)
{
    HalfSecondFrames frames;
    DetailDatabase& details = m_Data->GetDetailDatabase();
    details.wavingGrassAmount = 0.5F;
    details.wavingGrassSpeed = 0.25F;
    details.wavingGrassStrength = 2.0F;
    DetailRenderer renderer(*m_Data, Vector3f(0.0F, 0.0F, 0.0F), -1);
    renderer.Render(m_Camera, 40.0F, 0, 1.0F, true);
    const float phase = renderer.GetWavePhase();
    EXPECT_FLOAT_EQ(0.05F, phase);
    const ShaderLab::FastPropertyName wave("_WaveAndDistance");
    const ShaderLab::FastPropertyName position("_CameraPosition");
    const ShaderLab::FastPropertyName right("_CameraRight");
    const ShaderLab::FastPropertyName up("_CameraUp");
    const ShaderLab::FastPropertyName maxDistance("_maxDistanceSqr");
    for (int mode = 0; mode < 3; ++mode)
    {
        const MaterialPropertyBlock* block = renderer.GetLastBlock(mode);
        ASSERT_NE(nullptr, block);
        const float* w = block->GetVector(wave);
        ASSERT_NE(nullptr, w);
        EXPECT_FLOAT_EQ(phase, w[0]);
        EXPECT_FLOAT_EQ(0.1F, w[1]);
        EXPECT_FLOAT_EQ(mode == kDetailMeshLit ? 0.0F : 3.0F, w[2]) << mode;
        EXPECT_FLOAT_EQ(1600.0F, w[3]);
        EXPECT_FLOAT_EQ(1600.0F, *block->GetFloat(maxDistance));
        const float* c = block->GetVector(position);
        EXPECT_FLOAT_EQ(128.0F, c[0]);
        EXPECT_FLOAT_EQ(1.0F / 1600.0F, c[3]);
        // A camera looking down +z: up is the world up, right is +x.
        EXPECT_NEAR(1.0F, block->GetVector(up)[1], 1e-6F);
        EXPECT_NEAR(1.0F, block->GetVector(right)[0], 1e-6F);
    }
    // Every queued renderer carries its mode's block.
    const IntermediateRenderers& list = m_Camera->GetIntermediateRenderers();
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const BaseRenderer* queued = list.GetNodes()[i].renderer;
        ASSERT_NE(nullptr, queued->GetCustomProperties());
        EXPECT_NE(0U, const_cast<BaseRenderer*>(queued)->GetPropertyBlockHash());
        EXPECT_FALSE(queued->GetCastShadows());
        EXPECT_TRUE(queued->GetReceiveShadows());
    }

    // Straight down, the view axis is the world up: both axes are zero.
    m_Camera->GetIntermediateRenderers().Clear();
    Place(Vector3f(128.0F, 30.0F, 128.0F));
    m_CameraObject->GetTransform()->SetRotation(EulerToQuaternion(Vector3f(1.5707964F, 0.0F, 0.0F)));
    m_Camera->TransformChanged();
    renderer.Render(m_Camera, 40.0F, 0, 1.0F, true);
    for (int mode = 0; mode < 3; ++mode)
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(0.0F, renderer.GetLastBlock(mode)->GetVector(up)[k]);
            EXPECT_FLOAT_EQ(0.0F, renderer.GetLastBlock(mode)->GetVector(right)[k]);
        }
}

TEST_P(DetailRendererTest, ATerrainWithoutPatchesCountsTheFrameAndDrawsNothing)
{
    HalfSecondFrames frames;
    m_Data->GetDetailDatabase().SetDetailResolution(0, 8);
    DetailRenderer renderer(*m_Data, Vector3f(0.0F, 0.0F, 0.0F), -1);
    renderer.Render(m_Camera, 40.0F, 0, 1.0F, true);
    EXPECT_EQ(1, renderer.GetFrameCount());
    EXPECT_GT(renderer.GetWavePhase(), 0.0F);
    EXPECT_EQ(0, m_Camera->GetIntermediateRenderers().GetCount());
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_TRUE(renderer.GetCache(mode).empty());
}

TEST_P(DetailRendererTest, TheTerrainKeepsOneRendererPerCameraAndDropsStaleMeshes)
{
    ASSERT_EQ(static_cast<ITerrainManager*>(&GetTerrainManager()), GetITerrainManager());
    Velto::GameObject* terrainObject = CreateGameObjectWithComponents("Terrain", "Transform", nullptr);
    {
        auto terrain = std::make_unique<NativeTerrain>(GetTerrainManager(), terrainObject);
        terrain->SetTerrainData(m_Data);
        terrain->OnEnable();
        terrain->detailObjectDistance = 40.0F;
        CullResults results;
        CullCamera(*m_Camera, 0, results);
        ASSERT_EQ(1U, terrain->GetCameraRenderers().size());
        DetailRenderer& details = *terrain->GetCameraRenderers()[0].detailRenderer;
        EXPECT_EQ(1, details.GetFrameCount());
        const int grassMaterial = details.GetMaterial(kDetailMeshGrass)->GetInstanceID();
        int grassQueued = 0;
        const IntermediateRenderers& list = m_Camera->GetIntermediateRenderers();
        for (int i = 0; i < list.GetCount(); ++i)
            grassQueued +=
                list.GetNodes()[i].renderer->GetMaterial(0).GetInstanceID() == grassMaterial ? 1 : 0;
        int grassVisible = 0;
        for (const auto& pair : details.GetCache(kDetailMeshGrass))
            grassVisible += pair.second.visible ? 1 : 0;
        EXPECT_GT(grassQueued, 0);
        EXPECT_EQ(grassVisible, grassQueued);
        m_Camera->GetIntermediateRenderers().Clear();

        // A changed layer drops that patch's meshes of every mode at once; the others stay.
        const size_t cached = details.GetCache(kDetailMeshGrass).size();
        ASSERT_EQ(1U, details.GetCache(kDetailMeshLit).count(3));
        // (The script component forwards the data's notification; this object has none.)
        m_Data->GetDetailDatabase().patches[3].dirty = true;
        terrain->OnTerrainChanged(kTerrainDetailLayersChanged);
        m_Data->GetDetailDatabase().ResetDirtyDetails();
        for (int mode = 0; mode < 3; ++mode)
        {
            EXPECT_EQ(cached - 1, details.GetCache(mode).size()) << mode;
            EXPECT_EQ(0U, details.GetCache(mode).count(3)) << mode;
        }

        // Another density drops them all; the same one keeps them.
        CullCamera(*m_Camera, 0, results);
        m_Camera->GetIntermediateRenderers().Clear();
        terrain->SetDetailObjectDensity(1.0F);
        EXPECT_FALSE(details.GetCache(kDetailMeshLit).empty());
        terrain->SetDetailObjectDensity(0.5F);
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_TRUE(details.GetCache(mode).empty()) << mode;

        // Without foliage nothing of the details is drawn.
        terrain->drawTreesAndFoliage = false;
        CullCamera(*m_Camera, 0, results);
        EXPECT_EQ(2, details.GetFrameCount());
        m_Camera->GetIntermediateRenderers().Clear();
        terrain->OnDisable();
    }
    DestroyGameObjectHierarchy(*terrainObject);
}
INSTANTIATE_TEST_SUITE_P(ApiLevels, DetailRendererTest, ::testing::Values(2, 3));
} // namespace

namespace
{
// Renders the camera's view once, as a frame of the player does, and reads one pixel.
struct DetailPixels
{
    Camera& camera;
    void Render()
    {
        UpdateAllRenderers();
        GfxDevice& device = GetGfxDevice();
        const bool began = !device.IsInsideFrame();
        if (began)
            device.BeginFrame();
        CullResults results;
        CullCamera(camera, 0, results);
        camera.Render(results, kRenderFlagSetRenderTarget);
        if (began)
            device.EndFrame();
    }
    static std::vector<int> At(int x, int y)
    {
        uint8_t pixel[4] = {};
        GetGLDispatch().ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
};
} // namespace

// Two upright cards drawn with each detail shader and the block the detail renderer gives them
// for a detail distance of 30: one 10 ahead, one 45 ahead. The near card is drawn; the far one,
// past the distance, is not, on either API level. Drawn with the splat first pass, they are opaque.
TEST_P(DetailRendererTest, DetailShadersDrawNothingPastTheDetailDistanceAndSplatsAreOpaque)
{
    GetRenderManager()->SetWindowRect(
        Rectf(0.0F, 0.0F, float(kTestBackBufferSize), float(kTestBackBufferSize)));
    Place(Vector3f(0.0F, 0.0F, 0.0F));
    m_Camera->SetClearFlags(kCameraClearSolidColor);
    m_Camera->SetBackgroundColor(ColorRGBAf(0.0F, 0.0F, 1.0F, 1.0F));
    Mesh* cards = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    const Vector3f corners[] = {Vector3f(-3, -1, 10), Vector3f(-1, -1, 10), Vector3f(-1, 1, 10),
                                Vector3f(-3, 1, 10),  Vector3f(4, -5, 45),  Vector3f(18, -5, 45),
                                Vector3f(18, 5, 45),  Vector3f(4, 5, 45)};
    cards->SetVertices(corners, 8);
    const std::vector<ColorRGBAf> white(8, ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F));
    cards->SetColors(white.data(), 8);
    const uint32_t triangles[] = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
    cards->SetTriangles(triangles, 12, 0);
    Velto::GameObject* holder =
        CreateGameObjectWithComponents("Cards", "MeshFilter", "MeshRenderer", nullptr);
    static_cast<MeshFilter*>(holder->FindComponentOfExactClass(kClassIDMeshFilter))->SetSharedMesh(cards);
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(holder->FindComponentOfExactClass(kClassIDMeshRenderer));
    MaterialPropertyBlock* block = new MaterialPropertyBlock();
    const float distanceSqr = 30.0F * 30.0F;
    block->AddVector(ShaderLab::FastPropertyName("_CameraPosition"),
                     Vector4f(0.0F, 0.0F, 0.0F, 1.0F / distanceSqr));
    block->AddVector(ShaderLab::FastPropertyName("_WaveAndDistance"),
                     Vector4f(0.0F, 0.0F, 0.0F, distanceSqr));
    block->AddFloat(ShaderLab::FastPropertyName("_maxDistanceSqr"), distanceSqr);
    renderer->SetPropertyBlock(*block);
    block->Release();
    const std::vector<int> blue = {0, 0, 255, 255};
    for (const char* name : kDetailShaders)
    {
        SCOPED_TRACE(name);
        Shader* shader = GetScriptMapperPtr()->FindShader(name);
        ASSERT_NE(nullptr, shader);
        Velto::Material* material = Velto::Material::CreateMaterial(*shader, 0);
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(material, 0);
        DetailPixels{*m_Camera}.Render();
        // The near card covers columns 16 to 26 of the middle rows, the far one 37 to 54.
        EXPECT_NE(blue, DetailPixels::At(21, 32));
        EXPECT_EQ(blue, DetailPixels::At(46, 32));
        renderer->SetMaterialCount(0);
        DeleteObject(material);
    }

    // The terrain's first splat pass writes an opaque frame over a clear of alpha 0, so that a
    // screenshot of the terrain is not blank.
    terrain_test::TerrainShaders splat;
    m_Camera->SetBackgroundColor(ColorRGBAf(0.0F, 0.0F, 1.0F, 0.0F));
    Velto::Material* firstPass = Velto::Material::CreateMaterial(
        *GetScriptMapperPtr()->FindShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"), 0);
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(firstPass, 0);
    DetailPixels{*m_Camera}.Render();
    EXPECT_EQ(0, DetailPixels::At(2, 2)[3]);
    EXPECT_EQ(255, DetailPixels::At(21, 32)[3]);
    renderer->SetMaterialCount(0);
    DeleteObject(firstPass);
    DestroyGameObjectHierarchy(*holder);
    DeleteObject(cards);
}
