// Image filters and blits on both API levels: the ping-pong of a filter chain and what it leaves in
// the pool, component order, an HDR chain that turns LDR, the blit's errors, flips and target
// flags; the camera's depth textures in the deferred path, cube-map renders, stereo and HDR checks.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/camera/Culling.h"
#include "Runtime/camera/effects/DepthTextures.h"
#include "Runtime/camera/effects/ImageFilters.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "tests/camera/RenderPathTestSupport.h"

using namespace rendertest;

namespace
{
// One filter call as the chain made it.
struct FilterCall
{
    // The behaviour's component index on its game object, not the position in the chain.
    int filter;
    // Both pointers are kept only for comparing: the texture may be back in the pool when a test
    // looks at the record.
    RenderTexture* source;
    RenderTexture* destination;
    // A null source or destination is recorded with format -1, as when the last filter writes the
    // back buffer.
    int sourceFormat;
    int destinationFormat;
    // Counted before the filter's own copy, so it shows what the chain holds on entry.
    int pooledInUse;
    int defaultFormat; // the device's LDR format as the filter runs (ES 2 follows the bound target)
};

// The filters are plain function pointers and get no test object, so they leave their records in
// this shared list, which SetUp empties.
std::vector<FilterCall>& Calls()
{
    static std::vector<FilterCall> s_Calls;
    return s_Calls;
}

// The filters are told apart by the behaviour's component index; each copies its input on.
void CopyFilter(Velto::Component* behaviour, RenderTexture* source, RenderTexture* destination)
{
    const int index = behaviour->GetGameObject()->GetComponentIndex(behaviour);
    // The record is made before the blit, so that the counts and the default format are those the
    // chain called the filter with.
    Calls().push_back({index, source, destination, source != nullptr ? source->GetColorFormat() : -1,
                       destination != nullptr ? destination->GetColorFormat() : -1,
                       GetTempBufferPool().GetInUseCount(), GetGfxDevice().GetDefaultRenderTextureFormat()});
    BlitWithCopyShader(source, destination);
}

// Does the same as CopyFilter but has another address, so two filters on one component can be told
// apart by callback.
void OtherFilter(Velto::Component* behaviour, RenderTexture* source, RenderTexture* destination)
{
    CopyFilter(behaviour, source, destination);
}

// Filled by the observer for each target it is told of. A test clears it right before the blit it
// examines.
std::vector<uint32_t> s_BlitFlags;
void RecordBlitFlags(RenderTexture*, uint32_t flags)
{
    s_BlitFlags.push_back(flags);
}

// Reaches the texel size a test needs negative (a device that never flips leaves it positive).
struct TexelSizeAccess : Texture
{
    static void Set(Texture& texture, float x, float y)
    {
        static_cast<TexelSizeAccess&>(texture).SetTexelSize(x, y);
    }
};

// TestQuality hands this out whenever the host is asked, so a test changes the quality by writing
// here. SetUp puts the defaults back.
RenderQualityValues s_Quality;
void TestQuality(RenderQualityValues& out)
{
    out = s_Quality;
}
double ZeroTime()
{
    return 0.0;
}
float StepTime()
{
    return 1.0F / 30.0F;
}
// The clock values are constants, so only the quality can differ from test to test.
const RenderingHost kQualityHost = {&ZeroTime, &StepTime, &StepTime, &TestQuality};

// Gives each test an empty call list, default quality values and the test host. All of these are
// globals, so state left by one test would otherwise reach the next.
class ImageFilterGLTest : public RenderPathGLTest
{
protected:
    void SetUp() override
    {
        RenderPathGLTest::SetUp();
        Calls().clear();
        s_Quality = RenderQualityValues();
        SetRenderingHost(&kQualityHost);
    }
    // The observer is removed here and not in the test that sets it, so it also comes off when an
    // assertion ends that test early. The base class is torn down last, the reverse of SetUp.
    void TearDown() override
    {
        SetRenderingHost(nullptr);
        SetBlitTargetObserver(nullptr);
        RenderPathGLTest::TearDown();
    }
    // A camera game object with count extra components standing in for filter behaviours.
    Camera* CameraWithFilterSlots(int count, std::vector<Velto::Component*>& slots)
    {
        // The background is the colour the chain tests look for: 0.2, 0.4 and 0.6 times 255 are
        // 51, 102 and 153.
        Camera* camera = NewCamera(Vector3f(0, 0, -5), ColorRGBAf(0.2F, 0.4F, 0.6F, 1.0F));
        // Three classes are listed, so count must not exceed 3. The game object already holds the
        // transform and the camera, which gives the slots the component indices 2, 3 and 4.
        const int classes[] = {kClassIDFlareLayer, kClassIDHaloLayer, kClassIDHalo};
        for (int i = 0; i < count; ++i)
        {
            // A failed add is reported with EXPECT, because ASSERT cannot be used in a function
            // that returns a value. The null slot is still in the list then.
            core::string error;
            slots.push_back(AddComponent(*camera->GetGameObject(), classes[i], nullptr, &error));
            EXPECT_NE(nullptr, slots.back()) << error.c_str();
        }
        return camera;
    }
};

// Follows the textures through a chain A, B, C: A reads the camera's target and writes a spare, B
// reads that spare and writes a different texture, and C reads B's output and writes to null, the
// back buffer.
TEST_P(ImageFilterGLTest, ThreeFinalFiltersPingPongIntoTheBackBufferAndHoldNothing)
{
    std::vector<Velto::Component*> slots;
    Camera* camera = CameraWithFilterSlots(3, slots);
    for (Velto::Component* slot : slots)
        camera->AddImageFilter(ImageFilter{slot, &CopyFilter, false, false});
    // Taken before the render as the baseline: the pool may already have textures in use, so the
    // test compares counts and does not expect zero.
    const int inUse = GetTempBufferPool().GetInUseCount();
    RenderTexture* first = nullptr;
    // The chain's target is noted from the post-render hook, while the render still holds it.
    // After CullAndRender it is back in the pool.
    CameraPostRenderHook() = [&] { first = camera->GetRenderLoop()->imageFilters.GetTargetTexture(); };
    CullAndRender(*camera);

    ASSERT_EQ(3u, Calls().size());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, Calls()[0].source) << "A reads what the camera drew";
    ASSERT_NE(nullptr, Calls()[0].destination);
    EXPECT_NE(first, Calls()[0].destination);
    EXPECT_EQ(Calls()[0].destination, Calls()[1].source) << "B reads A's spare";
    EXPECT_EQ(Calls()[1].destination, Calls()[2].source);
    EXPECT_NE(Calls()[1].source, Calls()[1].destination);
    EXPECT_EQ(nullptr, Calls()[2].destination) << "C writes the back buffer";
    EXPECT_EQ(inUse, GetTempBufferPool().GetInUseCount()) << "no pooled texture is held afterwards";
    // The back buffer has to be active, and that change committed, before PixelAt reads it. The
    // tolerance of 4 leaves room for rounding over the copies.
    RenderTexture::SetActive(nullptr);
    CommitPendingTargets();
    const std::vector<int> pixel = PixelAt(32, 32);
    EXPECT_TRUE(Near(pixel, 51, 102, 153, 4))
        << "the background went through the chain: " << pixel[0] << " " << pixel[1] << " " << pixel[2];
}

// Filters are added for slots 1, 0 and 1 again, and must be listed as slot 0, slot 1 with
// CopyFilter, slot 1 with OtherFilter: sorted by component index, with ties in the order they were
// added.
TEST_P(ImageFilterGLTest, FiltersKeepComponentOrderAndEqualOrderGoesAfter)
{
    std::vector<Velto::Component*> slots;
    Camera* camera = CameraWithFilterSlots(2, slots);
    camera->AddImageFilter(ImageFilter{slots[1], &CopyFilter, false, false});
    camera->AddImageFilter(ImageFilter{slots[0], &CopyFilter, false, false});
    camera->AddImageFilter(ImageFilter{slots[1], &OtherFilter, false, false});
    // A reference to the live list, so the checks after the removal see the change without
    // fetching it again.
    const DynamicArray<ImageFilter>& list = camera->GetRenderLoop()->imageFilters.GetFinalFilters();
    ASSERT_EQ(3u, list.Size());
    EXPECT_EQ(slots[0], list[0].behaviour);
    EXPECT_EQ(&CopyFilter, list[1].callback);
    EXPECT_EQ(&OtherFilter, list[2].callback) << "after the filter of the same component";

    // Removal has to match behaviour and callback together: slot 0 has the same callback and
    // OtherFilter the same behaviour, and both must stay.
    camera->RemoveImageFilter(ImageFilter{slots[1], &CopyFilter, false, false});
    ASSERT_EQ(2u, list.Size());
    EXPECT_EQ(&OtherFilter, list[1].callback);
    // The last field sends a filter to the separate list that runs after the opaque geometry.
    camera->AddImageFilter(ImageFilter{slots[0], &CopyFilter, false, true});
    EXPECT_EQ(1u, camera->GetRenderLoop()->imageFilters.GetAfterOpaqueFilters().Size());
}

// Drives the chain by hand instead of through CullAndRender, so the test sets the current camera,
// opens and closes the frame and binds the chain's target itself.
TEST_P(ImageFilterGLTest, AnHDRChainTurningLDRReleasesItsHDRSourceAtOnce)
{
    std::vector<Velto::Component*> slots;
    Camera* camera = CameraWithFilterSlots(3, slots);
    ImageFilters& filters = camera->GetOrCreateRenderLoop().imageFilters;
    filters.AddFilter(ImageFilter{slots[0], &CopyFilter, false, false});
    // The third field marks the filter that turns the chain from HDR to LDR. Only the middle one
    // has it, so the formats on both sides of the change can be checked.
    filters.AddFilter(ImageFilter{slots[1], &CopyFilter, true, false});
    filters.AddFilter(ImageFilter{slots[2], &CopyFilter, false, false});
    GetRenderManager()->SetCurrentCamera(camera);
    const int inUse = GetTempBufferPool().GetInUseCount();
    GetGfxDevice().BeginFrame();
    // Prepare must come before GetTargetTexture, whose texture is then made active as if the
    // camera had drawn into it.
    filters.Prepare(true, true, 1);
    RenderTexture::SetActive(filters.GetTargetTexture());
    filters.DoRender(nullptr, true, false, false, true);
    GetGfxDevice().EndFrame();

    const int hdr = GetGfxDevice().GetDefaultHDRRenderTextureFormat();
    ASSERT_EQ(3u, Calls().size());
    EXPECT_EQ(hdr, Calls()[0].destinationFormat) << "the first filter writes HDR";
    EXPECT_EQ(hdr, Calls()[1].sourceFormat);
    // Compared with the format recorded inside the call, because on ES 2 the device's default
    // follows the bound target and may be another one by now.
    EXPECT_EQ(Calls()[1].defaultFormat, Calls()[1].destinationFormat) << "the second writes LDR";
    // Only on ES 3 must the two formats differ. On ES 2 the default may be the HDR format itself.
    if (IsES3())
    {
        EXPECT_NE(hdr, Calls()[1].destinationFormat);
    }
    // Both counts were taken on entry to a filter. If the second ran with three pooled textures in
    // use, the third must run with two; an HDR source held until the end of the chain would break
    // this.
    EXPECT_EQ(Calls()[1].pooledInUse - 1, Calls()[2].pooledInUse) << "its HDR source went back at once";
    EXPECT_EQ(inUse, GetTempBufferPool().GetInUseCount());
}

TEST_P(ImageFilterGLTest, BlitRefusesABadPassFlipsNegativeTexelSourcesAndBindsMultisampledTargetsWithFlag2)
{
    Shader* copy = NewShader(TextureFilterText("Test/Copy", "c"));
    Velto::Material* material = NewMaterial(copy);
    // Bottom row red, top row green.
    Texture2D* source = static_cast<Texture2D*>(Object::CreateByClassID(kClassIDTexture2D));
    m_Objects.push_back(source);
    source->Reset();
    source->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0);
    source->SetFilterMode(0);
    const ColorRGBAByte pixels[] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}};
    source->SetPixels32(0, pixels, 4);
    source->Apply(false, false);
    RenderTexture::SetActive(nullptr);
    GetGfxDevice().SetViewport(0, 0, kTestBackBufferSize, kTestBackBufferSize);

    // A copy of the matrix, to be compared with the device's own after the refused blit.
    const Matrix4x4f view(GetGfxDevice().GetViewMatrix());
    {
        LogCapture log;
        // The counters start from zero here, so the draw call check covers this one blit.
        GetGfxDevice().ResetFrameStats();
        // Pass 3 is the bad pass number: the blit has to log the error, draw nothing and leave the
        // view matrix as it was.
        BlitWithMaterial(source, nullptr, material, 3, true);
        EXPECT_TRUE(log.Contains("Invalid pass number for Graphics.Blit"));
        EXPECT_EQ(0, GetGfxDevice().GetFrameStats().counters.drawCalls);
        EXPECT_EQ(0, std::memcmp(view.GetPtr(), GetGfxDevice().GetViewMatrix(), sizeof(float) * 16));
    }
    struct
    {
        // The texture has two rows, so a texel is 0.5 high. A negative height marks the image as
        // upside down: with 0.5 the red row lands at the bottom, with -0.5 the green one does.
        float texelHeight;
        std::vector<int> bottom;
    } const cases[] = {{0.5F, {255, 0, 0}}, {-0.5F, {0, 255, 0}}};
    for (const auto& c : cases)
    {
        TexelSizeAccess::Set(*source, 0.5F, c.texelHeight);
        BlitWithMaterial(source, nullptr, material, 0, true);
        CommitPendingTargets();
        EXPECT_TRUE(Near(PixelAt(32, 4), c.bottom[0], c.bottom[1], c.bottom[2])) << c.texelHeight;
    }

    RenderTexture* multisampled = static_cast<RenderTexture*>(Object::CreateByClassID(kClassIDRenderTexture));
    m_Objects.push_back(multisampled);
    multisampled->Reset();
    multisampled->SetWidth(16);
    multisampled->SetHeight(16);
    // Without multisample support 2 is requested all the same, and the check after activation
    // decides whether the level can do it.
    multisampled->SetAntiAliasing(gGraphicsCaps.hasMultiSample ? 4 : 2);
    RenderTexture::SetActive(multisampled);
    // Judged by the outcome: the texture must have become active and kept more than one sample.
    // The skip drops only the flag check, as the checks above have already run.
    if (RenderTexture::GetActive() != multisampled || multisampled->GetAntiAliasing() <= 1)
        GTEST_SKIP() << "no multisampled render texture on this level";
    s_BlitFlags.clear();
    SetBlitTargetObserver(&RecordBlitFlags);
    BlitWithMaterial(source, multisampled, material, 0, false);
    // The whole list is compared, so a second target bound during the blit would fail as well as a
    // wrong flag.
    EXPECT_EQ(std::vector<uint32_t>{2u}, s_BlitFlags);
    RenderTexture::SetActive(nullptr);
}

TEST_P(ImageFilterGLTest, DeferredDepthMode3RendersOnlyTheDepthTextureWhenThePrePassDepthCannotBeSampled)
{
    // Plain colour shaders under the hidden names are enough, since the test asks which depth
    // textures exist and not what they contain.
    AddHiddenShader("Hidden/Camera-DepthTexture",
                    ColorText("Hidden/Camera-DepthTexture", "\"RenderType\"=\"Opaque\""));
    AddHiddenShader("Hidden/Camera-DepthNormalTexture",
                    ColorText("Hidden/Camera-DepthNormalTexture", "\"RenderType\"=\"Opaque\""));
    // The capability flags are set by hand, so that both cases run whatever the device reports.
    gGraphicsCaps.supportsDeferredLighting = true;
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    camera->SetRenderingPath(kRenderPathPrePass);
    camera->SetDepthTextureMode(3);
    GetRenderManager()->SetCurrentCamera(camera);
    // Mode 3 asks for both textures. When the pre-pass depth cannot be sampled, the depth texture
    // alone is rendered separately; when it can, neither is.
    struct
    {
        bool canSample;
        bool depth;
        bool normals;
    } const cases[] = {{false, true, false}, {true, false, false}};
    for (const auto& c : cases)
    {
        gGraphicsCaps.hasRenderTargetDepthTexture = c.canSample;
        CullResults results;
        camera->Cull(results);
        camera->RenderDepthTextures(results);
        EXPECT_EQ(c.depth, camera->GetDepthTexture() != nullptr) << c.canSample;
        EXPECT_EQ(c.normals, camera->GetDepthNormalsTexture() != nullptr) << c.canSample;
        // Released after each case, since a texture left from the first would make the second
        // case's null check fail.
        camera->ReleaseDepthTextures();
    }
    camera->SetRenderingPath(kRenderPathForward);
    CullResults results;
    camera->Cull(results);
    camera->RenderDepthTextures(results);
    EXPECT_NE(nullptr, camera->GetDepthTexture());
    EXPECT_NE(nullptr, camera->GetDepthNormalsTexture()) << "forward keeps both bits";
    camera->ReleaseDepthTextures();
}

// Mask 5 is binary 101, so bits 0 and 2 select faces 0 (+X) and 2 (+Y). The other four must not be
// rendered.
TEST_P(ImageFilterGLTest, RenderToCubemapFaceMask5RendersPlusXAndPlusYAndRestoresTheCamera)
{
    Camera* camera = NewCamera(Vector3f(1, 2, 3));
    // Neither value is what a cube face needs, so a camera that was not restored shows up in the
    // checks below.
    camera->SetFov(45.0F);
    camera->SetAspect(1.5F);
    RenderTexture* cube = static_cast<RenderTexture*>(Object::CreateByClassID(kClassIDRenderTexture));
    m_Objects.push_back(cube);
    cube->Reset();
    cube->SetWidth(16);
    cube->SetHeight(16);
    cube->SetDimension(kTextureDimensionCube);
    std::vector<int> faces;
    std::vector<float> fovs;
    // Face and field of view are noted during each render, because the camera has its own values
    // back when RenderToCubemap returns. A face covers 90 degrees, so that six of them close the
    // cube.
    CameraPostRenderHook() = [&]
    {
        faces.push_back(camera->GetCubemapFace());
        fovs.push_back(camera->GetFov());
    };
    EXPECT_TRUE(camera->RenderToCubemap(cube, 5));
    EXPECT_EQ((std::vector<int>{0, 2}), faces);
    EXPECT_EQ((std::vector<float>{90.0F, 90.0F}), fovs);
    EXPECT_FLOAT_EQ(45.0F, camera->GetFov());
    EXPECT_FLOAT_EQ(1.5F, camera->GetAspect());
    // The aspect was set explicitly, so it has to come back as an explicit one and not merely with
    // the right value.
    EXPECT_FALSE(camera->IsImplicitAspect());
    EXPECT_EQ(nullptr, camera->GetTargetTexture());
    EXPECT_TRUE(camera->IsImplicitWorldToCameraMatrix());

    RenderTexture* flat = static_cast<RenderTexture*>(Object::CreateByClassID(kClassIDRenderTexture));
    m_Objects.push_back(flat);
    flat->Reset();
    Cubemap* alpha = static_cast<Cubemap*>(Object::CreateByClassID(kClassIDCubemap));
    m_Objects.push_back(alpha);
    alpha->Reset();
    alpha->InitTexture(8, 8, kTexFormatAlpha8, 0, 6, 0);
    struct
    {
        // The calls go to different overloads, for a render texture and for a cubemap, so each is
        // wrapped in a function. The null has to be cast, or it would fit both. Mask 63 selects
        // all six faces.
        std::function<bool()> render;
        const char* error;
    } const errors[] = {
        {[&] { return camera->RenderToCubemap(flat, 63); }, "Render texture must be a cubemap"},
        {[&] { return camera->RenderToCubemap(static_cast<Cubemap*>(nullptr), 63); }, "Cubemap is null"},
        {[&] { return camera->RenderToCubemap(alpha, 63); },
         "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
    };
    for (const auto& e : errors)
    {
        LogCapture log;
        EXPECT_FALSE(e.render()) << e.error;
        EXPECT_TRUE(log.Contains(e.error)) << log.Text();
    }
}

TEST_P(ImageFilterGLTest, ACubemapTextureGetsItsFacesRead)
{
    Camera* camera = NewCamera(Vector3f(0, 0, 0), ColorRGBAf(1, 0, 0, 1));
    Cubemap* cube = static_cast<Cubemap*>(Object::CreateByClassID(kClassIDCubemap));
    m_Objects.push_back(cube);
    cube->Reset();
    cube->InitTexture(8, 8, kTexFormatARGB32, 0, 6, 0);
    // Each face is 8 * 8 texels of 4 bytes. Starting from zero, a byte that is not zero later can
    // only come from the render.
    for (int face = 0; face < 6; ++face)
        std::memset(cube->GetRawImageData(face), 0, 8 * 8 * 4);
    // 1 << 4 selects face 4 alone, so face 0 serves as the untouched one.
    EXPECT_TRUE(camera->RenderToCubemap(cube, 1 << 4));
    ColorRGBAByte texels[64];
    const uint8_t* face = cube->GetRawImageData(4);
    ASSERT_NE(nullptr, face);
    // ARGB32: alpha first.
    EXPECT_EQ(255, face[1]) << "the +Z face holds the red background";
    // Byte 1 is the red channel here too. It would be 255 if the render had also written this
    // face.
    EXPECT_EQ(0, cube->GetRawImageData(0)[1]) << "an unmasked face stays untouched";
    (void)texels;
}

// The camera is disabled from its own pre-cull hook, in the middle of the stereo render. The
// matrices replaced for the eyes must still be put back on that early way out.
TEST_P(ImageFilterGLTest, AStereoRenderWhoseCullDisablesTheCameraRestoresItsMatrices)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    CameraPreCullHook() = [camera] { camera->SetEnabled(false); };
    camera->RenderStereo(kRenderFlagSetRenderTarget);
    CameraPreCullHook() = nullptr;
    EXPECT_TRUE(camera->IsImplicitWorldToCameraMatrix());
    // Moving the transform shows that the view is computed again: with the camera at x = 3, the
    // view matrix translates by -3.
    camera->GetGameObject()->GetTransform()->SetPosition(Vector3f(3, 0, -5));
    EXPECT_FLOAT_EQ(-3.0F, camera->GetWorldToCameraMatrix().Get(0, 3)) << "it follows its transform again";

    camera->SetEnabled(true);
    // The second half covers a view set by the caller. It must come back as that explicit matrix,
    // with the 1 in its x translation, and not as one derived from the transform.
    Matrix4x4f explicitView;
    explicitView.SetTranslate(Vector3f(1, 2, 3));
    camera->SetWorldToCameraMatrix(explicitView);
    camera->RenderStereo(kRenderFlagSetRenderTarget);
    EXPECT_FALSE(camera->IsImplicitWorldToCameraMatrix());
    EXPECT_FLOAT_EQ(1.0F, camera->GetWorldToCameraMatrix().Get(0, 3)) << "an explicit view comes back as set";
}

TEST_P(ImageFilterGLTest, HDRWithForwardMultisamplingWarnsAndRendersWithoutHDR)
{
    // Reaches the camera through the test host, which returns these values when asked for the
    // quality.
    s_Quality.antiAliasing = 4;
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    camera->SetHDR(true);
    LogCapture log;
    camera->CheckHDRSupport();
    EXPECT_NE(
        std::string::npos,
        log.Text().find("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This "
                        "camera will render without HDR buffers. Disable Antialiasing in the Quality "
                        "settings if you want to use HDR."));
    EXPECT_FALSE(camera->GetUsingHDR());
}

// A filter's script destroys its own camera (after the opaque geometry or at the end) or the next
// filter: the run calls nothing of what is gone, a removed filter passes its input on, and the
// pool gets every texture back.
std::function<void(Velto::Component*)> s_FilterAction;
// The copy comes first, because the action may destroy the behaviour or the whole camera, and the
// copy needs the behaviour for its component index.
void ActingFilter(Velto::Component* behaviour, RenderTexture* source, RenderTexture* destination)
{
    CopyFilter(behaviour, source, destination);
    if (s_FilterAction)
        s_FilterAction(behaviour);
}

TEST_P(ImageFilterGLTest, AFilterDestroyingItsCameraOrTheNextFilterEndsCleanly)
{
    struct
    {
        const char* name;
        bool afterOpaque;
        bool destroysCamera;
        // With the camera destroyed, only the first filter (index 2) may run. With the next filter
        // gone, the third is still called; it was at index 4 and reports 3.
        std::vector<int> called; // component indices: the filters follow the transform and camera
    } const cases[] = {
        {"the camera at the end", false, true, {2}},
        {"the camera after the opaque geometry", true, true, {2}},
        {"the next filter", false, false, {2, 3}}, // the third moved up to index 3
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Calls().clear();
        std::vector<Velto::Component*> slots;
        Camera* camera = CameraWithFilterSlots(3, slots);
        NewQuad(NewMaterial(NewShader(ColorText("Test/Color", "\"Queue\"=\"Transparent\"")),
                            ColorRGBAf(1, 1, 1, 1)),
                Vector3f(0, 0, 0));
        for (Velto::Component* slot : slots)
            camera->AddImageFilter(ImageFilter{slot, &ActingFilter, false, c.afterOpaque});
        Velto::GameObject* cameraObject = camera->GetGameObject();
        const int inUse = GetTempBufferPool().GetInUseCount();
        // The action captures this iteration's variables by reference, so it is cleared again
        // right after the render.
        s_FilterAction = [&](Velto::Component* behaviour)
        {
            // Only the first filter acts, so the destruction happens once in each render.
            if (behaviour != slots[0])
                return;
            if (c.destroysCamera)
            {
                // Taken out of the list before it is destroyed, or the loop at the end of the case
                // would destroy it a second time.
                m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), cameraObject));
                DestroyObjectChecked(cameraObject);
            }
            else
            {
                // As a script behaviour leaves: its filter goes with it.
                camera->RemoveImageFilter(ImageFilter{slots[1], &ActingFilter, false, c.afterOpaque});
                DestroyObjectChecked(slots[1]);
            }
        };
        CullAndRender(*camera);
        s_FilterAction = nullptr;
        std::vector<int> called;
        for (const FilterCall& call : Calls())
            called.push_back(call.filter);
        EXPECT_EQ(c.called, called);
        EXPECT_EQ(inUse, GetTempBufferPool().GetInUseCount()) << "no pooled texture is held afterwards";
        RenderTexture::SetActive(nullptr);
        CommitPendingTargets();
        // Only a camera that survives finishes its chain, so the picture is checked in that case
        // alone. The background colour shows that the removed filter's input was passed on to the
        // end.
        if (!c.destroysCamera)
        {
            const std::vector<int> pixel = PixelAt(2, 2);
            EXPECT_TRUE(Near(pixel, 51, 102, 153, 4)) << pixel[0] << " " << pixel[1] << " " << pixel[2];
        }
        // Each case removes its objects, so that the next camera does not draw the quad of an
        // earlier one.
        for (Velto::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        m_GameObjects.clear();
    }
}

// Each test runs once for API level 2 and once for level 3.
INSTANTIATE_TEST_SUITE_P(Levels, ImageFilterGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
