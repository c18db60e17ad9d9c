// Lights: the component's stored and derived values, the light manager's active-light set, the
// per-object light selection, light probes, the vertex-lit pass rules and sort, halos and flares.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/lighting/Halo.h"
#include "Runtime/camera/lighting/LensFlare.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/lighting/LightManager.h"
#include "Runtime/camera/lighting/LightProbes.h"
#include "Runtime/camera/lighting/LightSelection.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "tests/camera/CameraTestSupport.h"

namespace
{
// Installed as the provider for SetColorSpaceForDeviceProvider; TearDown puts the provider back to
// null, so the linear setting lasts for one test only.
int LinearSpace()
{
    return kLinearColorSpace;
}

// The step length behind the flare numbers: with a rate of 3.0, one visibility update moves a
// flare by 0.1 * 3.0 = 0.3.
float TenthOfASecond()
{
    return 0.1F;
}

double NoTime()
{
    return 0.0;
}

void NoQuality(RenderQualityValues&) {}

// The second and third slots share one function, so code that reads either of them sees the same
// 0.1 step. The struct is filled by position, so entries must keep the order of the RenderingHost
// fields.
const RenderingHost kTenthSecondHost = {&NoTime, &TenthOfASecond, &TenthOfASecond, &NoQuality};

// Shared fixture for the light, probe, halo and flare tests. Objects created outside a game object
// go into m_Objects for checked destruction, while lights are tracked through the game objects
// that carry them.
class LightTest : public CameraTest
{
protected:
    // Loose objects are destroyed before the base class tears down. The global hooks are reset
    // last and unconditionally, so a test that stops at a failed ASSERT still leaves no colour
    // space, host or raycast function behind for the next one.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectChecked(object);
        m_Objects.clear();
        CameraTest::TearDown();
        SetColorSpaceForDeviceProvider(nullptr);
        SetRenderingHost(nullptr);
        SetFlareRaycastFunction(nullptr);
    }

    // Builds the light as a component of a new game object and returns a pointer that the object
    // owns. The object goes into m_GameObjects, not m_Objects, so callers must not add the light
    // to m_Objects as well. Layer and position are set before the type.
    Light* NewLight(int type, const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F), int layer = 0)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Light", "Light", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->SetLayer(layer);
        gameObject->GetTransform()->SetPosition(position);
        Light* light = static_cast<Light*>(gameObject->FindComponentOfExactClass(kClassIDLight));
        light->SetType(type);
        return light;
    }

    // Makes both flat textures and cubemaps: a cubemap is handled through the same Texture2D
    // pointer and differs by its class ID and by having 6 images instead of 1. The texture is
    // registered in m_Objects, so callers never destroy it.
    Texture2D* NewTexture(int classID, int width, int height)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(classID));
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, classID == kClassIDCubemap ? 6 : 1, 0);
        m_Objects.push_back(texture);
        return texture;
    }

    // Objects that this fixture destroys itself. A test that destroys one of them early would have
    // it destroyed a second time in TearDown.
    std::vector<Object*> m_Objects;
};

// ---- The component.

TEST_F(LightTest, IntensityRangeAndSpotAngleAreKeptInRange)
{
    Light* light = NewLight(kLightSpot);
    // Intensity is held in 0 to 8: 12 becomes 8 and -1 becomes 0. NaN needs its own row because
    // each ordered comparison with it is false, so a clamp can let it through; it must be stored
    // as 0.
    const struct
    {
        float set, stored;
    } intensities[] = {{12.0F, 8.0F}, {-1.0F, 0.0F}, {3.5F, 3.5F}, {NAN, 0.0F}};
    for (const auto& c : intensities)
    {
        light->SetIntensity(c.set);
        EXPECT_EQ(c.stored, light->GetIntensity()) << c.set;
    }
    // The angle is held in 1 to 179 degrees. Both ends matter to the derived values below: the
    // cotangent of the half angle has no finite value at 0, and the inverse cosine of the half
    // angle has none at 180.
    light->SetSpotAngle(0.0F);
    EXPECT_EQ(1.0F, light->GetSpotAngle());
    light->SetSpotAngle(200.0F);
    EXPECT_EQ(179.0F, light->GetSpotAngle());
    light->SetRange(-3.0F);
    EXPECT_EQ(0.0F, light->GetRange());

    light->SetSpotAngle(30.0F);
    // A range above zero can still be too small to count: 0.0005 at 30 degrees has no visible
    // extent, while a range of 1 at the same angle has one.
    light->SetRange(0.0005F);
    EXPECT_FALSE(light->HasVisibleExtent());
    light->SetRange(1.0F);
    EXPECT_TRUE(light->HasVisibleExtent());
    // Both values use half the 30 degree angle: cot(15) is 3.7320509 and 1 / cos(15) is 1.0352762.
    // Using the full angle would give about 1.732 and 1.155.
    EXPECT_NEAR(3.7320509F, light->GetCotanHalfSpotAngle(), 1e-5F);
    EXPECT_NEAR(1.0352762F, light->GetInvCosHalfSpotAngle(), 1e-6F);
}

TEST_F(LightTest, CookiesTheTypeCannotUseAreDropped)
{
    Texture2D* flat = NewTexture(kClassIDTexture2D, 16, 16);
    Texture2D* cube = NewTexture(kClassIDCubemap, 16, 16);
    Texture2D* wide = NewTexture(kClassIDTexture2D, 32, 16);

    Light* point = NewLight(kLightPoint);
    // A point light takes only a cubemap. The refused flat texture leaves the ID at 0, and the
    // keyword changes to the cookie variant once the cubemap is accepted.
    point->SetCookieInstanceID(flat->GetInstanceID());
    EXPECT_EQ(0, point->GetCookieInstanceID());
    point->SetCookieInstanceID(cube->GetInstanceID());
    EXPECT_EQ(cube->GetInstanceID(), point->GetCookieInstanceID());
    EXPECT_EQ(kLightKeywordPointCookie, point->GetLightKeyword());

    Light* directional = NewLight(kLightDirectional);
    // The opposite rule holds for a directional light: the cubemap is refused, so it keeps the
    // plain keyword and needs no light matrix until the flat texture is set.
    directional->SetCookieInstanceID(cube->GetInstanceID());
    EXPECT_EQ(0, directional->GetCookieInstanceID());
    EXPECT_EQ(kLightKeywordDirectional, directional->GetLightKeyword());
    EXPECT_EQ(kLightMatrixNone, directional->GetLightMatrixKind());
    directional->SetCookieInstanceID(flat->GetInstanceID());
    EXPECT_EQ(kLightKeywordDirectionalCookie, directional->GetLightKeyword());

    // The capture must exist before the 32 by 16 texture is set, because the message is logged
    // during that call.
    LogCapture log;
    Light* spot = NewLight(kLightSpot);
    spot->SetCookieInstanceID(wide->GetInstanceID());
    EXPECT_EQ(0, spot->GetCookieInstanceID());
    EXPECT_TRUE(log.Contains("Spotlight cookies must be square (width and height must be equal)"));
    spot->SetCookieInstanceID(flat->GetInstanceID());
    // For a spot light the accepted cookie is also its light texture, and the keyword stays
    // kLightKeywordSpot, with no separate cookie variant as for the other two types.
    EXPECT_EQ(flat->GetInstanceID(), spot->GetLightTextureID());
    EXPECT_EQ(kLightKeywordSpot, spot->GetLightKeyword());
}

TEST_F(LightTest, FinalColourIsLinearisedThenScaledByIntensity)
{
    // Must be in place before the final colour is read, as the expected 0.214 is the sRGB value
    // 0.5 converted to linear. Alpha is not converted and stays 0.5.
    SetColorSpaceForDeviceProvider(&LinearSpace);
    Light* light = NewLight(kLightPoint);
    light->SetColor(ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F));
    EXPECT_NEAR(0.214F, light->GetFinalColor().r, 0.001F);
    EXPECT_NEAR(0.214F, light->GetFinalColor().b, 0.001F);
    EXPECT_FLOAT_EQ(0.5F, light->GetFinalColor().a);
    // Shows the order of the two steps: 0.214 * 2 = 0.428, whereas scaling first would give 0.5 *
    // 2 = 1, which linearises to 1. Alpha skips the conversion but is scaled, so 0.5 becomes 1.
    light->SetIntensity(2.0F);
    EXPECT_NEAR(0.428F, light->GetFinalColor().g, 0.002F);
    EXPECT_FLOAT_EQ(1.0F, light->GetFinalColor().a);
}

TEST_F(LightTest, AttenuationModel)
{
    // The factor is 25 divided by the squared range, so a range of 10 gives 25 / 100 = 0.25.
    EXPECT_FLOAT_EQ(0.25F, ComputeQuadraticAttenuation(10.0F));
    // Follows 1 / (1 + 25x), here 1 / 13.5 or about 0.074. At x = 1 that formula alone would leave
    // 1 / 26, about 0.038, yet the value must reach zero there so that a light does not end in a
    // visible edge. Past 1 it is exactly zero.
    EXPECT_FLOAT_EQ(1.0F / (1.0F + 25.0F * 0.5F), AttenuationTextureValue(0.5F));
    EXPECT_EQ(0.0F, AttenuationTextureValue(1.5F));
    EXPECT_NEAR(0.0F, AttenuationTextureValue(1.0F), 1e-6F);
}

TEST_F(LightTest, DisablingRemovesTheLightFromTheManager)
{
    LightManager& manager = GetLightManager();
    // The manager is global, so the test compares against the count it found and does not assume
    // an empty list.
    const int before = manager.GetLightCount();
    Light* light = NewLight(kLightPoint);
    EXPECT_EQ(before + 1, manager.GetLightCount());
    light->SetEnabled(false);
    EXPECT_EQ(before, manager.GetLightCount());
    light->SetEnabled(true);
    EXPECT_EQ(before + 1, manager.GetLightCount());
}

TEST_F(LightTest, LayersOutsideTheMaskRangeMatchNothing)
{
    // Shifting a 32-bit value by a negative count or by 32 is undefined in C++, so layers outside
    // 0 to 31 have to be caught before the shift. Layer 31 is the last valid one.
    EXPECT_EQ(0u, LayerToMask(-1));
    EXPECT_EQ(0u, LayerToMask(32));
    EXPECT_EQ(1u << 31, LayerToMask(31));
    Light* light = NewLight(kLightSpot);
    // With each mask bit set, a wrapped shift would give a false match: -1 taken modulo 32 is 31,
    // and 40 is 8. The lookup on layer 4 first proves that the light can be found, so the empty
    // results that follow mean something.
    light->SetCullingMask(0xffffffffu);
    const std::vector<Light*> lit = GetLightManager().GetLights(kLightSpot, 4);
    EXPECT_NE(lit.end(), std::find(lit.begin(), lit.end(), light));
    for (int layer : {-1, -33, 32, 40})
        EXPECT_TRUE(GetLightManager().GetLights(kLightSpot, layer).empty()) << layer;
}

TEST_F(LightTest, RenderSettingsRefreshTheHalosOfLightsThroughTheInstalledHook)
{
    HaloManager* halos = static_cast<HaloManager*>(CreateGameManagerFromCode(kClassIDHaloManager));
    RenderSettings* settings =
        static_cast<RenderSettings*>(CreateGameManagerFromCode(kClassIDRenderSettings));
    // The manager slots are global. The test swaps in its own halo manager and settings and keeps
    // the old pointers to put back at the end.
    Object* previousHalos = GetGameManagerIfExists(kHaloManagerSlot);
    Object* previousSettings = GetGameManagerIfExists(kRenderSettingsSlot);
    SetGameManagerByIndex(kHaloManagerSlot, halos);
    SetGameManagerByIndex(kRenderSettingsSlot, settings);
    settings->SetHaloStrength(0.5F);

    Light* light = NewLight(kLightPoint, Vector3f(1, 2, 3));
    light->SetRange(4.0F);
    light->SetDrawHalo(true);
    ASSERT_NE(0, light->GetHaloHandle());
    ASSERT_EQ(1u, halos->GetRecords().Size());
    // Halo size is range times strength, 4 * 0.5 = 2. After the strength drops to 0.25 the same
    // record must read 4 * 0.25 = 1, without any call on the light itself.
    EXPECT_FLOAT_EQ(2.0F, halos->GetRecords()[0].size);
    EXPECT_EQ(Vector3f(1, 2, 3), halos->GetRecords()[0].position);
    // The halo strength change reaches the light through the refresh function its class installed.
    settings->SetHaloStrength(0.25F);
    EXPECT_FLOAT_EQ(1.0F, halos->GetRecords()[0].size);

    // Disabling the light removes its record and clears its handle while the test's halo manager
    // is still installed, so the light holds no handle into a manager that is about to be
    // destroyed.
    light->SetEnabled(false);
    EXPECT_EQ(0, light->GetHaloHandle());
    EXPECT_EQ(0u, halos->GetRecords().Size());

    // The slots are restored before the two managers are destroyed, so that neither slot ever
    // points at a destroyed object.
    SetGameManagerByIndex(kHaloManagerSlot, previousHalos);
    SetGameManagerByIndex(kRenderSettingsSlot, previousSettings);
    DestroyObjectChecked(halos);
    DestroyObjectChecked(settings);
}

// ---- Active lights.

ActiveLightsCullInput LookDownZ(Plane planes[6])
{
    // A frustum of camera at origin looking down +z: the near plane, and a plane x <= 10.
    for (int i = 0; i < 6; ++i)
        planes[i] = Plane();
    // Plane normals point into the view: a point is inside when its dot product with the normal
    // plus the distance is not negative. For the second plane, x = 13 gives -13 + 10 = -3, which
    // is 3 units outside.
    planes[0] = Plane(Vector3f(0.0F, 0.0F, 1.0F), 0.0F);   // z >= 0
    planes[1] = Plane(Vector3f(-1.0F, 0.0F, 0.0F), 10.0F); // x <= 10
    ActiveLightsCullInput input;
    // Stores the caller's pointer, so the array passed in must outlive the returned input. That is
    // why each test declares its planes next to it.
    input.planes = planes;
    // Only the first two entries are real planes; the count keeps the four default ones out of the
    // culling.
    input.planeCount = 2;
    input.eyePosition = Vector3f(0.0F, 0.0F, 0.0F);
    input.viewDirection = Vector3f(0.0F, 0.0F, 1.0F);
    Matrix4x4f projection;
    projection.SetPerspective(60.0F, 1.0F, 0.3F, 1000.0F);
    // Negates z ahead of the projection, so that points with positive z, which the near plane
    // accepts, also land in front of the camera in clip space.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
    projection *= flip;
    input.worldToClip = projection;
    return input;
}

TEST_F(LightTest, TheMainLightIsTheBrightestEarlierDirectionalLight)
{
    Plane planes[6];
    const ActiveLightsCullInput input = LookDownZ(planes);
    // With no lights the search must still give a valid, empty set with no main light.
    ActiveLights none;
    FindActiveLights(input, none);
    EXPECT_EQ(0u, none.lights.Size());
    EXPECT_FALSE(none.hasMainLight);

    // The brightest of the three, but marked not important, which bars it from being the main
    // light. It is created first, so neither brightness nor order alone can explain the expected
    // result.
    Light* notImportant = NewLight(kLightDirectional);
    notImportant->SetIntensity(4.0F);
    notImportant->SetRenderMode(kLightRenderModeNotImportant);
    Light* first = NewLight(kLightDirectional);
    Light* second = NewLight(kLightDirectional);
    ActiveLights set;
    FindActiveLights(input, set);
    ASSERT_EQ(3u, set.lights.Size());
    EXPECT_TRUE(set.hasMainLight);
    // The main light moves to the front and the others keep their creation order behind it. The
    // two candidates are equally bright, so the tie goes to the earlier one.
    EXPECT_EQ(first, set.lights[0].light);
    EXPECT_EQ(notImportant, set.lights[1].light);
    EXPECT_EQ(second, set.lights[2].light);
    // The count includes the main light. A directional light has no bounds to project, so its
    // screen rectangle spans the full width.
    EXPECT_EQ(3, set.directionalCount);
    EXPECT_EQ(1.0F, set.lights[2].screenRect.width);
}

TEST_F(LightTest, LightsOutsideTheViewFadeAndWeakOrMaskedLightsAreInactive)
{
    Plane planes[6];
    const ActiveLightsCullInput input = LookDownZ(planes);
    // 1.5 radii beyond the x <= 10 plane.
    Light* outside = NewLight(kLightPoint, Vector3f(13.0F, 0.0F, 20.0F));
    // The centre lies 3 units past the plane and the range is 2, so the sphere clears the plane by
    // 1 unit, half its range. The fade falls over one range of clearance: 1 - 1 / 2 = 0.5.
    outside->SetRange(2.0F);
    Light* visible = NewLight(kLightPoint, Vector3f(0.0F, 0.0F, 20.0F));
    visible->SetRange(2.0F);
    Light* weak = NewLight(kLightPoint, Vector3f(0.0F, 0.0F, 20.0F));
    // Both of these sit where the visible light is, so only the tiny intensity and the empty
    // culling mask can keep them out of the set.
    weak->SetIntensity(0.005F);
    Light* masked = NewLight(kLightPoint, Vector3f(0.0F, 0.0F, 20.0F));
    masked->SetCullingMask(0);
    ActiveLights set;
    FindActiveLights(input, set);
    // Visible lights come before off-screen ones, even though the off-screen light was created
    // first.
    ASSERT_EQ(2u, set.lights.Size());
    EXPECT_EQ(visible, set.lights[0].light);
    EXPECT_TRUE(set.lights[0].onScreen);
    EXPECT_EQ(1, set.visiblePointCount);
    EXPECT_EQ(outside, set.lights[1].light);
    EXPECT_TRUE(set.lights[1].offScreen);
    EXPECT_FLOAT_EQ(0.5F, set.lights[1].fade);
    EXPECT_EQ(1, set.offScreenPointCount);
}

TEST_F(LightTest, AnObjectOutsideTheLightsMaskGetsNoLight)
{
    ActiveLights set;
    Light* light = NewLight(kLightPoint);
    ActiveLight& active = set.lights.EmplaceBack();
    // The entry is filled in by hand, without FindActiveLights, so the test controls exactly what
    // the per-object cull sees. Starting from a default value keeps the fields not set here
    // defined.
    active = ActiveLight();
    active.light = light;
    active.lightType = kLightPoint;
    active.cullingMask = 1u << 3;
    active.bounds = AABB(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    TransformInfo info;
    info.worldMatrix.SetIdentity();
    // The object lies well within the light's bounds, so the layer mask is all that differs
    // between the two calls below.
    info.worldAABB = info.localAABB = AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1));
    DynamicArray<int> out(kMemTempAlloc);
    CullLightsForObject(set, info, kRendererMesh, 1u << 4, false, false, out);
    EXPECT_EQ(0u, out.Size());
    CullLightsForObject(set, info, kRendererMesh, 1u << 3, false, false, out);
    EXPECT_EQ(1u, out.Size());
}

// ---- Per-object selection.

class LightSelectionTest : public LightTest
{
protected:
    // Point lights at the object's centre, so importance = colour luminance.
    void MakeLights(std::initializer_list<float> importances, int renderMode = 0)
    {
        // Sets up the lights and their active entries directly. Grey colours make luminance equal
        // the given number, and that number can later be read back from any one channel. The
        // reference to the new entry is used only before the next EmplaceBack, which may move the
        // array.
        for (float importance : importances)
        {
            Light* light = NewLight(kLightPoint);
            light->SetColor(ColorRGBAf(importance, importance, importance, 1.0F));
            light->SetRenderMode(renderMode);
            ActiveLight& active = set.lights.EmplaceBack();
            active = ActiveLight();
            active.light = light;
            active.lightType = kLightPoint;
            active.renderMode = renderMode;
            active.onScreen = true;
            // These are positions in set.lights, so the two containers must be cleared together;
            // an index left over from an earlier set would point past the end or at another light.
            indices.push_back(int(set.lights.Size()) - 1);
        }
    }

    // Runs the selection and returns a view into the shared buffer. The next call clears and
    // rewrites that buffer, so a returned block must be read before Build is called again.
    const ForwardLightsBlock& Build(int budget)
    {
        ForwardLightsSettings settings;
        settings.pixelLightBudget = budget;
        // Bit 0, the layer on which NewLight places lights by default.
        settings.layerMask = 1;
        buffer.Clear();
        // A tiny box at the lights' own position keeps distance from changing the ranking, so
        // colour alone decides it.
        node.transformInfo.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.01F, 0.01F, 0.01F));
        node.transformInfo.localAABB = node.transformInfo.worldAABB;
        BuildForwardLightsBlock(buffer, indices.data(), int(indices.size()), set, node, settings);
        return *reinterpret_cast<const ForwardLightsBlock*>(buffer.Data());
    }

    // The index runs through the pixel lights first and then on into the vertex lights, as both
    // share one list. Red stands for the importance because MakeLights uses greys.
    float ColourOf(const ForwardLightsBlock& block, int i) const
    {
        return block.GetLights()[i]->light->GetColor().r;
    }

    ActiveLights set;
    std::vector<int> indices;
    DynamicArray<uint8_t> buffer{kMemTempAlloc};
    VisibleNode node;
};

TEST_F(LightSelectionTest, TheBoundaryLightIsBlendedAcrossPixelAndVertexLights)
{
    // Given out of order to prove the sort. The ranking is 50, 40, 30, 20, 10, and a budget of 2
    // makes 40 the last pixel light. It is listed again as the first vertex light, so five lights
    // fill six entries.
    MakeLights({30.0F, 50.0F, 10.0F, 40.0F, 20.0F});
    const ForwardLightsBlock& block = Build(2);
    EXPECT_EQ(nullptr, block.mainLight);
    ASSERT_EQ(2, block.pixelLightCount);
    ASSERT_EQ(4, block.vertexLightCount);
    const float expected[] = {50, 40, 40, 30, 20, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(expected[i], ColourOf(block, i), 1e-4F) << i;
    // The boundary light fades by its place between its neighbours: 40 is halfway from 30 to 50,
    // which gives about one half. All the vertex lights fit, so their last one is not faded.
    EXPECT_NEAR(0.499975F, block.lastPixelLightFade, 1e-5F);
    EXPECT_EQ(1.0F, block.lastVertexLightFade);
}

TEST_F(LightSelectionTest, ABoundaryWithoutPredecessorKeepsBothFades)
{
    // With a budget of 1 the strongest light is itself the boundary, and no brighter neighbour
    // exists to measure a fade against. It stays a full pixel light and is not repeated, leaving
    // 20 and 10 as vertex lights.
    MakeLights({30.0F, 20.0F, 10.0F});
    const ForwardLightsBlock& block = Build(1);
    EXPECT_EQ(1, block.pixelLightCount);
    EXPECT_EQ(2, block.vertexLightCount);
    EXPECT_EQ(1.0F, block.lastPixelLightFade);
    EXPECT_EQ(1.0F, block.lastVertexLightFade);
}

TEST_F(LightSelectionTest, ImportantLightsExceedTheBudgetAndAFifthVertexLightGoesIntoTheHarmonics)
{
    // Lights marked important become pixel lights even past the budget, here 2 against 1, and are
    // not blended at the boundary.
    MakeLights({3.0F, 2.0F}, kLightRenderModeImportant);
    const ForwardLightsBlock& important = Build(1);
    EXPECT_EQ(2, important.pixelLightCount);
    EXPECT_EQ(1.0F, important.lastPixelLightFade);

    set.Clear();
    indices.clear();
    // With no pixel budget all five lights compete for the 4 vertex places. The weakest, 1.0, is
    // left over and is folded into the harmonics instead of being lost.
    MakeLights({5.0F, 4.0F, 3.0F, 2.0F, 1.0F});
    const ForwardLightsBlock& block = Build(0);
    EXPECT_EQ(0, block.pixelLightCount);
    EXPECT_EQ(4, block.vertexLightCount);
    EXPECT_GT(block.sh[0], 0.0F); // no ambient: only the fifth light put it there
}

// ---- Light probes.

LightProbes* NewProbes(std::vector<Object*>& objects)
{
    // Builds a probe set with one real cell and one open cell beyond its outer face. The caller's
    // list takes ownership, so the fixture destroys the probes.
    LightProbes* probes = static_cast<LightProbes*>(Object::CreateByClassID(kClassIDLightProbes));
    objects.push_back(probes);
    probes->bakedPositions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    probes->hullRays.assign(4, Vector3f(0, 0, 0));
    // Probe p holds p * 100 + j, so a blended result shows which probes went into it: coefficient
    // 5 of probe 2 is 205. Probe 0 holds 1000 throughout, which would stand out if it were blended
    // in by mistake.
    probes->bakedCoefficients.resize(4);
    for (int p = 0; p < 4; ++p)
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            probes->bakedCoefficients[size_t(p)].sh[j] = float(p == 0 ? 1000 : p * 100 + j);
    Tetrahedron inner;
    // Probe 0, at the origin, comes last, so with the identity matrix the weights of probes 1, 2
    // and 3 are simply x, y and z, and probe 0 gets 1 - x - y - z.
    inner.indices[0] = 1, inner.indices[1] = 2, inner.indices[2] = 3, inner.indices[3] = 0;
    // Each neighbour lies across the face opposite the vertex in the same slot; -1 means there is
    // none. Leaving through the face opposite probe 0 leads to cell 1.
    inner.neighbors[0] = inner.neighbors[1] = inner.neighbors[2] = -1;
    inner.neighbors[3] = 1;
    for (int i = 0; i < 3; ++i)
        inner.matrix.Get(i, i) = 1.0F;
    Tetrahedron outer;
    // The -2 takes the place of a fourth probe and marks the cell as open, outside the hull. Its
    // neighbour 3 leads back to cell 0, so a search can cross the face both ways.
    outer.indices[0] = 1, outer.indices[1] = 2, outer.indices[2] = 3, outer.indices[3] = -2;
    outer.neighbors[0] = outer.neighbors[1] = outer.neighbors[2] = -1;
    outer.neighbors[3] = 0;
    probes->tetrahedra = {inner, outer};
    return probes;
}

TEST_F(LightTest, ProbeQueriesBlendTheCellHoldingThePosition)
{
    LightProbes* probes = NewProbes(m_Objects);
    float sh[kLightProbeCoefficientCount], weights[4], t = 0.0F;
    int cell = -1;
    // The position is exactly probe 1, so its weight is 1 and the result is its own 100 + j. The
    // cell argument is both a starting guess and a result: -1 goes in and 0 comes out.
    probes->GetInterpolatedLightProbe(Vector3f(1, 0, 0), nullptr, sh, cell, weights, t);
    EXPECT_EQ(0, cell);
    for (int j = 0; j < kLightProbeCoefficientCount; ++j)
        EXPECT_FLOAT_EQ(float(100 + j), sh[j]) << j;

    // Outside the hull only the hull triangle's three probes blend; probe 0's 1000 never enters.
    cell = 1000;
    // The starting guess of 1000 is far outside the two-entry table and must not be used as an
    // index. The coordinates sum to 1.5, past the face where they sum to 1, so the search ends in
    // the open cell with no weight in the fourth slot.
    probes->GetInterpolatedLightProbe(Vector3f(0.5F, 0.5F, 0.5F), nullptr, sh, cell, weights, t);
    EXPECT_EQ(1, cell);
    EXPECT_EQ(0.0F, weights[3]);
    // Comes to 200 + j, which is also what equal thirds of probes 1, 2 and 3 give.
    for (int j = 0; j < kLightProbeCoefficientCount; ++j)
        EXPECT_NEAR(0.5F * (100 + j) + 0.5F * (300 + j), sh[j], 1e-3F) << j;
}

TEST_F(LightTest, WronglySizedCoefficientsAndCorruptCellTablesAreRefused)
{
    LightProbes* probes = static_cast<LightProbes*>(Object::CreateByClassID(kClassIDLightProbes));
    m_Objects.push_back(probes);
    probes->bakedPositions = {Vector3f(0, 0, 0)};
    probes->bakedCoefficients.resize(1);
    probes->bakedCoefficients[0].sh[0] = 7.0F;
    // One float short of a full set, so the whole-number count of sets is 0 and does not match the
    // single probe. The call must refuse the data, and the 7 stored above shows that nothing was
    // overwritten.
    std::vector<float> values(26, 1.0F);
    LogCapture log;
    probes->SetCoefficients(values.data(), 26);
    EXPECT_TRUE(
        log.Contains("Number of coefficient sets (0) has to be equal to current light probe count (1)."));
    EXPECT_EQ(7.0F, probes->bakedCoefficients[0].sh[0]);

    LightProbes* corrupt = NewProbes(m_Objects);
    // Index 5 does not exist in a table of two cells, and following it would read out of bounds.
    // The check drops the entire table and does not try to repair it.
    corrupt->tetrahedra[0].neighbors[3] = 5;
    corrupt->CheckConsistency();
    EXPECT_TRUE(corrupt->tetrahedra.empty());
    EXPECT_TRUE(log.Contains("Light probes asset is corrupt"));
    // The coefficients start uninitialised, so the zero expected below has to be written by the
    // query, which also reports cell -1 when there is no table to search.
    float sh[kLightProbeCoefficientCount], weights[4], t = 0.0F;
    int cell = 0;
    corrupt->GetInterpolatedLightProbe(Vector3f(0, 0, 0), nullptr, sh, cell, weights, t);
    EXPECT_EQ(-1, cell);
    EXPECT_EQ(0.0F, sh[0]);
}

// ---- The vertex-lit loop's rules.

TEST(VertexLitRules, PassesFollowLightmapsAndRGBM)
{
    using namespace ShaderLab;
    // Each lightmap state admits its own mode: none, plain lightmap or RGBM lightmap. The always
    // mode is accepted even with both flags set, while a forward mode is refused.
    const struct
    {
        int mode;
        bool lightmapped, rgbm, usable;
    } cases[] = {
        {kLightModeVertex, false, false, true},     {kLightModeVertex, true, false, false},
        {kLightModeVertexLM, true, false, true},    {kLightModeVertexLM, true, true, false},
        {kLightModeVertexLMRGBM, true, true, true}, {kLightModeVertexLMRGBM, true, false, false},
        {kLightModeAlways, true, true, true},       {kLightModeForwardBase, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.usable, VertexLitPassUsable(0, 0, c.mode, c.lightmapped, c.rgbm)) << c.mode;
    // The table rows pass equal first and second arguments. Here they differ, and that alone rules
    // out a pass that the first row accepts.
    EXPECT_FALSE(VertexLitPassUsable(0, 1, kLightModeVertex, false, false));
}

TEST(VertexLitRules, StaticBatchesSortAscendingWhereTheForwardLoopSortsDescending)
{
    VisibleNode node;
    RenderObjectData objects[2];
    // Zeroed so that all other sort criteria tie, which leaves the batch index to decide. The node
    // pointers must be set after this, or they would be wiped.
    std::memset(objects, 0, sizeof(objects));
    objects[0].staticBatchIndex = 5;
    objects[1].staticBatchIndex = 3;
    objects[0].node = objects[1].node = &node;
    RenderPassRecord passes[2] = {{0, 1u << 16}, {1, 1u << 16}};
    // Both records carry equal keys, so the comparison falls through to the batch index: 3 sorts
    // before 5 and object 1 comes first.
    IntroSortPasses(passes, 2, GetVertexLitPassLess(true), objects);
    EXPECT_EQ(1, passes[0].objectIndex);
    // The same objects under the forward comparison go the other way, 5 before 3, so the two loops
    // cannot share one comparison function.
    RenderPassRecord forward[2] = {{0, 1u << 24}, {1, 1u << 24}};
    IntroSortPasses(forward, 2, &OpaquePassLess, objects);
    EXPECT_EQ(0, forward[0].objectIndex);
}

TEST_F(LightTest, ALightmapIndexPastTheListIsUnlightmapped)
{
    // A scene without lightmap settings counts as unlightmapped, so callers need no null check of
    // their own.
    EXPECT_FALSE(VertexLitObjectIsLightmapped(nullptr, 0));
    LightmapSettings* settings =
        static_cast<LightmapSettings*>(Object::CreateByClassID(kClassIDLightmapSettings));
    m_Objects.push_back(settings);
    Texture2D* map = NewTexture(kClassIDTexture2D, 4, 4);
    std::vector<LightmapData> maps(1);
    maps[0].m_Lightmap = map;
    settings->SetLightmaps(maps.data(), 1);
    EXPECT_TRUE(VertexLitObjectIsLightmapped(settings, 0));
    // The list has one entry, so index 3 is past its end and -1 is below its start. Both must be
    // rejected before the list is read.
    EXPECT_FALSE(VertexLitObjectIsLightmapped(settings, 3));
    EXPECT_FALSE(VertexLitObjectIsLightmapped(settings, -1));
}

// ---- Halos.

TEST(HaloRules, ColourFadesWhenTheCameraIsInsideTwoSizes)
{
    // The camera looks down negative z, so -z is the distance, here with a halo size of 1. Closer
    // than one size nothing is drawn; from one to two sizes the colour ramps up; from two sizes on
    // it is unchanged. At 1.5 red is 200 * 129 = 25800, shifted right by 8 to 100.
    const struct
    {
        float z;
        bool drawn;
        int red;
    } cases[] = {{-1.5F, true, (200 * 129) >> 8}, {-0.9F, false, 0}, {-2.0F, true, 200}, {-5.0F, true, 200}};
    for (const auto& c : cases)
    {
        ColorRGBAByte color(200, 100, 50, 255);
        EXPECT_EQ(c.drawn, HaloManager::ComputeHaloColor(c.z, 1.0F, color)) << c.z;
        if (c.drawn)
        {
            EXPECT_EQ(c.red, color.r) << c.z;
        }
    }
}

TEST_F(LightTest, RemovingAHaloKeepsTheOrderAndHandlesGrow)
{
    HaloManager* manager = static_cast<HaloManager*>(Object::CreateByClassID(kClassIDHaloManager));
    m_Objects.push_back(manager);
    // Initialisers in one declaration run from left to right, so the handles are given out in the
    // order a, b, c, starting at 1. That leaves 0 free to mean no halo.
    const int a = manager->AddHalo(), b = manager->AddHalo(), c = manager->AddHalo();
    EXPECT_EQ(1, a);
    manager->RemoveHalo(b);
    ASSERT_EQ(2u, manager->GetRecords().Size());
    EXPECT_EQ(a, manager->GetRecords()[0].handle);
    EXPECT_EQ(c, manager->GetRecords()[1].handle);
    // The handle freed by b is not issued again, so a stale copy of it can never refer to a newer
    // halo.
    EXPECT_EQ(c + 1, manager->AddHalo());
    manager->RemoveHalo(999); // unknown handles change nothing
    EXPECT_EQ(3u, manager->GetRecords().Size());
}

// ---- Flares.

TEST_F(LightTest, FlaresFadeInAndOutWithOcclusion)
{
    SetRenderingHost(&kTenthSecondHost);
    Camera* camera = NewCamera();
    FlareManager& manager = GetFlareManager();
    // Gives the camera its own visibility array. It has to be there before UpdateVisibility, since
    // the results are stored per camera.
    manager.AddCamera(*camera);
    const int index = manager.AddFlare();
    manager.UpdateFlare(index, nullptr, Vector3f(0, 0, 5), false, 1.0F, ColorRGBAf(1, 1, 1, 1), 3.0F, 1u, 6u);
    // Each update adds 0.3 while nothing blocks the flare. The fourth step would reach 1.2 and is
    // capped at 1.
    const float in[] = {0.3F, 0.6F, 0.9F, 1.0F};
    for (float expected : in)
    {
        manager.UpdateVisibility(*camera);
        EXPECT_NEAR(expected, (*manager.GetVisibility(camera->GetInstanceID()))[size_t(index)], 1e-5F);
    }
    // A raycast that always hits makes the flare occluded. Fading out runs at half the fade-in
    // rate, 0.15 a step, so 1 falls to 0.85 and then 0.7.
    SetFlareRaycastFunction([](const Ray&, float, uint32_t) { return true; });
    for (float expected : {0.85F, 0.7F})
    {
        manager.UpdateVisibility(*camera);
        EXPECT_NEAR(expected, (*manager.GetVisibility(camera->GetInstanceID()))[size_t(index)], 1e-5F);
    }
    // On layer 2 with the ignore mask 6 the flare never changes.
    manager.RemoveFlare(index);
    // The freed slot is reused, so its visibility must restart at 0. Otherwise the new flare would
    // appear at the 0.7 left by the old one.
    const int again = manager.AddFlare();
    EXPECT_EQ(index, again);
    EXPECT_EQ(0.0F, (*manager.GetVisibility(camera->GetInstanceID()))[size_t(again)]);
    SetFlareRaycastFunction(nullptr);
    // The flare's layer bit is 4, which is contained in the ignore mask 6. The raycast function is
    // removed first, so occlusion cannot be the reason that it stays at 0.
    manager.UpdateFlare(again, nullptr, Vector3f(0, 0, 5), false, 1.0F, ColorRGBAf(1, 1, 1, 1), 3.0F, 1u << 2,
                        6u);
    manager.UpdateVisibility(*camera);
    EXPECT_EQ(0.0F, (*manager.GetVisibility(camera->GetInstanceID()))[size_t(again)]);
    // The flare manager is global and outlives the test, so the flare and the camera are taken out
    // by hand.
    manager.RemoveFlare(again);
    manager.RemoveCamera(camera->GetInstanceID());
}

TEST_F(LightTest, FlareArraysAreKeptByCameraAndDroppedWithIt)
{
    FlareManager& manager = GetFlareManager();
    const int before = manager.GetCameraArrayCount();
    Camera* camera = NewCamera();
    Velto::GameObject* gameObject = camera->GetGameObject();
    Behaviour* layer =
        static_cast<Behaviour*>(AddComponent(*gameObject, kClassIDFlareLayer, nullptr, nullptr));
    ASSERT_NE(nullptr, layer);
    // Kept because the array is looked up by this ID after the camera has been destroyed.
    const int id = camera->GetInstanceID();
    EXPECT_NE(nullptr, manager.GetVisibility(id));
    EXPECT_EQ(before + 1, manager.GetCameraArrayCount());

    // The camera goes first: its array goes with it, and nothing is kept under its old id.
    DestroyObjectChecked(camera, true);
    // Adding and removing a flare makes the manager work on its per-camera arrays once more, after
    // the camera is gone, to show that this does not bring the old array back.
    manager.RemoveFlare(manager.AddFlare());
    EXPECT_EQ(nullptr, manager.GetVisibility(id));
    EXPECT_EQ(before, manager.GetCameraArrayCount());
    // A flare layer without a camera registers nothing.
    layer->SetEnabled(false);
    // Enabling the layer again repeats its registration, this time on a game object that has no
    // camera left.
    layer->SetEnabled(true);
    EXPECT_EQ(before, manager.GetCameraArrayCount());
}
} // namespace
