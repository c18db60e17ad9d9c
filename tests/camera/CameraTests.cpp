// The render manager's camera order, the camera's pixel rectangle, its load repairs, its target
// buffers and its conversions between world, screen and viewport space.
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "Runtime/core/strings/String.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "tests/camera/CameraTestSupport.h"

namespace
{
// Drives cameras through the shared render manager and compares the results with numbers worked
// out by hand or by a second calculation. The early tests cover which list a camera is in and its
// order there; the later ones cover rectangles, load repairs, target buffers and space
// conversions. Cameras made through the fixture are destroyed by its teardown, while render
// textures and detached cameras belong to the test that made them. A texture has to be taken off
// its camera before it is destroyed.
std::vector<int> IDs(const RenderManager::CameraList& list)
{
    return std::vector<int>(list.begin(), list.end());
}

// The size is set after Reset, which restores defaults, and before OnLoaded. The caller owns the
// texture and has to destroy it.
RenderTexture* NewRenderTexture(int width, int height)
{
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::CreateByClassID(RenderTexture::GetClassIDStatic()));
    texture->Reset();
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->OnLoaded(kLoadModeCreatedFromCode);
    return texture;
}

// Compares each component by itself, so the tolerance bounds the error per axis, not the distance
// between the points.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 0.001F)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST_F(CameraTest, CamerasRenderInAscendingDepthAndEqualDepthsKeepTheirAddOrder)
{
    RenderManager& manager = *GetRenderManager();
    Camera* one = NewCamera(1.0F);
    Camera* minusOne = NewCamera(-1.0F);
    Camera* zero = NewCamera(0.0F);
    Camera* secondZero = NewCamera(0.0F);
    // Added as 1, -1, 0, 0 and listed as -1, 0, 0, 1, with the two zeros in the order they were
    // added.
    EXPECT_EQ((std::vector<int>{minusOne->GetInstanceID(), zero->GetInstanceID(), secondZero->GetInstanceID(),
                                one->GetInstanceID()}),
              IDs(manager.GetOnscreenCameras()));

    // A new depth re-sorts an enabled camera at once; a disabled one is not in the lists at all.
    minusOne->SetDepth(5.0F);
    // Moved from -1 to 5, it passes the camera at depth 1 and becomes the last.
    EXPECT_EQ(minusOne->GetInstanceID(), manager.GetOnscreenCameras().back());
    zero->SetEnabled(false);
    zero->SetDepth(-10.0F);
    // Three of the four remain. The depth set while disabled isn't lost: on enabling, -10 puts the
    // camera first.
    EXPECT_EQ(3u, manager.GetOnscreenCameras().size());
    zero->SetEnabled(true);
    EXPECT_EQ(zero->GetInstanceID(), manager.GetOnscreenCameras().front());
}

TEST_F(CameraTest, ATargetTextureMovesACameraToTheOffscreenPassAndBack)
{
    RenderManager& manager = *GetRenderManager();
    Camera* screen = NewCamera(-5.0F);
    Camera* camera = NewCamera(3.0F);
    RenderTexture* texture = NewRenderTexture(64, 64);
    camera->SetTargetTexture(texture);
    // Setting the target is enough to move the camera between the lists; it isn't disabled or
    // added again by hand.
    EXPECT_EQ(std::vector<int>{screen->GetInstanceID()}, IDs(manager.GetOnscreenCameras()));
    EXPECT_EQ(std::vector<int>{camera->GetInstanceID()}, IDs(manager.GetOffscreenCameras()));
    // The off-screen target decides the pixel rectangle.
    EXPECT_EQ(Rectf(0.0F, 0.0F, 64.0F, 64.0F), camera->GetPixelRect());
    std::list<Camera*> all;
    manager.GetAllCameras(all);
    EXPECT_EQ((std::list<Camera*>{screen, camera}), all);

    camera->SetTargetTexture(nullptr);
    // Back on screen, the camera is sorted by its depth again: -5 comes before 3.
    EXPECT_EQ((std::vector<int>{screen->GetInstanceID(), camera->GetInstanceID()}),
              IDs(manager.GetOnscreenCameras()));
    EXPECT_TRUE(manager.GetOffscreenCameras().empty());
    DestroyObjectChecked(texture);
}

TEST_F(CameraTest, ChangesDuringAPassWaitForItsEndAndRemovingTheCurrentCameraFallsBack)
{
    RenderManager& manager = *GetRenderManager();
    Camera* first = NewCamera(0.0F);
    Camera* second = NewCamera(1.0F);
    manager.SetCurrentCamera(second);
    manager.RemoveCamera(second);
    // With the current camera removed, the manager falls back to one it still holds, and to null
    // once none is left.
    EXPECT_EQ(first, manager.GetCurrentCamera());
    manager.RemoveCamera(first);
    EXPECT_EQ(nullptr, manager.GetCurrentCamera());

    // Without a device the passes render nothing, but a camera added meanwhile waits for the end.
    manager.AddCamera(first);
    manager.RenderCameras();
    EXPECT_FALSE(manager.IsInCameraPass());
    // Only the first camera was added again, so the second stays out of the list although its
    // object still exists.
    EXPECT_EQ(std::vector<int>{first->GetInstanceID()}, IDs(manager.GetOnscreenCameras()));
}

// The camera trace sees each pass's cameras in depth order, numbered within their pass.
TEST_F(CameraTest, CameraTraceSeesEachPassInDepthOrder)
{
    RenderManager& manager = *GetRenderManager();
    NewCamera(2.0F);
    NewCamera(-1.0F);
    Camera* offscreen = NewCamera(0.0F);
    RenderTexture* texture = NewRenderTexture(64, 64);
    offscreen->SetTargetTexture(texture);
    // Static because the trace callback captures nothing and so can't reach a local. It outlives
    // the test, hence the clear.
    static std::vector<std::string> s_Seen;
    s_Seen.clear();
    SetCameraTraceFunction(
        [](const Camera& camera, bool isOffscreen, int order)
        {
            s_Seen.push_back(
                FormatString("%s %d %g", isOffscreen ? "off" : "on", order, double(camera.GetDepth())));
        });
    manager.RenderOffscreenCameras();
    manager.RenderCameras();
    SetCameraTraceFunction(nullptr);
    // With the trace function removed, this pass must add nothing to the list checked below.
    manager.RenderCameras();
    // Numbering starts again at 0 in each pass, and on screen depth -1 comes before 2 although it
    // was added later.
    EXPECT_EQ((std::vector<std::string>{"off 0 0", "on 0 -1", "on 1 2"}), s_Seen);
    // Detached first, so that the camera doesn't keep a target that has been destroyed.
    offscreen->SetTargetTexture(nullptr);
    DestroyObjectChecked(texture);
}

TEST_F(CameraTest, PixelRectsOfViewportsOnA1024By768Window)
{
    Camera* camera = NewCamera();
    struct Case
    {
        Rectf viewport, pixels;
    };
    // The viewport is cut to the window before it is scaled. From 0.8 with width 0.5 only 0.2 is
    // left, so 0.2 * 1024 = 204.8 pixels. From -0.5 with size 1 the part from 0 to 0.5 is left,
    // 512 x 384. A start at 1.5 keeps its x of 1536, but its width stops at 0 and doesn't turn
    // negative.
    const Case cases[] = {
        {Rectf(0.5F, 0.0F, 0.5F, 1.0F), Rectf(512.0F, 0.0F, 512.0F, 768.0F)},
        {Rectf(0.8F, 0.0F, 0.5F, 1.0F), Rectf(819.2F, 0.0F, 204.8F, 768.0F)},
        {Rectf(-0.5F, -0.5F, 1.0F, 1.0F), Rectf(0.0F, 0.0F, 512.0F, 384.0F)},
        {Rectf(1.5F, 0.0F, 0.5F, 1.0F), Rectf(1536.0F, 0.0F, 0.0F, 768.0F)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.viewport.x);
        camera->SetNormalizedViewportRect(c.viewport);
        const Rectf pixels = camera->GetPixelRect();
        EXPECT_NEAR(c.pixels.x, pixels.x, 0.001F);
        EXPECT_NEAR(c.pixels.y, pixels.y, 0.001F);
        EXPECT_NEAR(c.pixels.width, pixels.width, 0.001F);
        EXPECT_NEAR(c.pixels.height, pixels.height, 0.001F);
    }
    camera->SetPixelRect(Rectf(256.0F, 192.0F, 512.0F, 384.0F));
    // The inverse direction divides by the window: 256 / 1024 and 192 / 768 are both 0.25. The
    // aspect then follows the new rectangle, 512 / 384.
    EXPECT_EQ(Rectf(0.25F, 0.25F, 0.5F, 0.5F), camera->GetNormalizedViewportRect());
    EXPECT_FLOAT_EQ(512.0F / 384.0F, camera->GetAspect());

    // A window without width leaves nothing to divide by. The viewport becomes all zero, the
    // camera isn't valid for rendering, and the aspect falls back to 1.
    GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 0.0F, 768.0F));
    camera->SetPixelRect(Rectf(10.0F, 10.0F, 10.0F, 10.0F));
    EXPECT_EQ(Rectf(0.0F, 0.0F, 0.0F, 0.0F), camera->GetNormalizedViewportRect());
    EXPECT_FALSE(camera->IsValidForRendering());
    EXPECT_FLOAT_EQ(1.0F, camera->GetAspect());
}

// The engine's binary write of one camera read back into another, then the loader's repair.
Camera* ReloadThroughBinaryTransfer(Camera& source, Camera& target)
{
    DynamicArray<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cacher(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().Init(&cacher);
        source.TransferEntry(transfer);
        // Finishes the cached write before the block ends, so that the bytes are complete when the
        // reader below takes their size.
        transfer.GetCachedWriter().CompleteWriting();
    }
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    target.TransferEntry(transfer);
    transfer.GetCachedReader().EndReading();
    // The transfer is followed by the repair, so the values the caller reads are those after a
    // load, not the raw ones.
    target.CheckConsistency();
    return &target;
}

TEST_F(CameraTest, LoadRepairsNearFarAndRenderingPath)
{
    struct Case
    {
        bool orthographic;
        float nearPlane, farPlane;
        int renderingPath;
        float expectedNear, expectedFar;
        int expectedPath;
    };
    // Without orthographic, a near of 0 becomes 0.01, and far is kept at least 0.01 beyond near:
    // 0.005 becomes 0.02, and 0.2 with near 0.3 becomes 0.31. Orthographic allows near 0, so far
    // becomes 0.01. The rendering path is brought into -1 to 2: 7 gives 2 and -4 gives -1. The
    // last row is valid and has to come through unchanged.
    const Case cases[] = {
        {false, 0.0F, 0.005F, 7, 0.01F, 0.02F, 2},
        {false, 0.3F, 0.2F, -4, 0.3F, 0.31F, -1},
        {true, 0.0F, 0.005F, 1, 0.0F, 0.01F, 1},
        {false, 0.3F, 1000.0F, 0, 0.3F, 1000.0F, 0},
    };
    // Detached cameras: the base's game object reference travels with the bytes.
    Camera* source = static_cast<Camera*>(Object::CreateByClassID(Camera::GetClassIDStatic()));
    Camera* target = static_cast<Camera*>(Object::CreateByClassID(Camera::GetClassIDStatic()));
    source->Reset();
    target->Reset();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderingPath);
        source->SetOrthographic(c.orthographic);
        source->SetNear(c.nearPlane);
        source->SetFar(c.farPlane);
        source->SetRenderingPath(c.renderingPath);
        // One target serves all rows, so each load also has to overwrite what the row before left
        // in it.
        ReloadThroughBinaryTransfer(*source, *target);
        EXPECT_FLOAT_EQ(c.expectedNear, target->GetNear());
        EXPECT_FLOAT_EQ(c.expectedFar, target->GetFar());
        EXPECT_EQ(c.expectedPath, target->GetRenderingPath());
    }
    // Neither camera was made through the fixture, so its teardown doesn't know them.
    DestroyObjectChecked(source);
    DestroyObjectChecked(target);
    // Files written before the field had its present name still fill it.
    const FieldOldNames* renames = FindFieldRenames("Camera", "orthographic");
    ASSERT_NE(nullptr, renames);
    EXPECT_EQ(1u, renames->count("is ortho graphic"));
}

TEST_F(CameraTest, ACameraForADisplayThatIsNotConnectedDisablesItselfWhenAdded)
{
    Camera* camera = NewCamera();
    // Disabled first, so that the display changes while the camera is out of the manager and the
    // check runs on enabling.
    camera->SetEnabled(false);
    camera->SetTargetDisplay(1);
    camera->SetEnabled(true);
    // Enabling undoes itself: the camera ends up disabled and in no list, rather than enabled but
    // never drawn.
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_FALSE(camera->IsAddedToManager());
    EXPECT_TRUE(GetRenderManager()->GetOnscreenCameras().empty());
    camera->SetTargetDisplay(0);
    // Choosing a display that exists doesn't enable the camera again; that takes a call of its
    // own.
    camera->SetEnabled(true);
    EXPECT_TRUE(camera->IsAddedToManager());
}

TEST_F(CameraTest, TargetBuffersThatMixTextureAndScreenOrDifferInSizeAreRefused)
{
    RenderTexture* texture = NewRenderTexture(64, 64);
    // The camera keeps pointers to these locals, as the address checks below show, so it has to
    // let go of them before the test returns.
    RenderSurfaceBase big, small, bigDepth;
    for (RenderSurfaceBase* surface : {&big, &small, &bigDepth})
        InitRenderSurfaceBase(*surface);
    big.width = big.height = bigDepth.width = bigDepth.height = 64;
    small.width = small.height = 32;
    big.colorSurface = small.colorSurface = true;
    const RenderBufferRef fromTexture{texture, &big};
    const RenderBufferRef smallFromTexture{texture, &small};
    const RenderBufferRef depthFromTexture{texture, &bigDepth};
    // A reference with neither texture nor surface stands for the screen.
    const RenderBufferRef screen{};
    struct Case
    {
        RenderBufferRef colors[2];
        int count;
        RenderBufferRef depth;
        const char* message;
    };
    // The count says how many of the two colours are used, so the screen entry in the second and
    // fourth rows is ignored. The second row fails on its depth buffer alone. The last two rows
    // differ only in where the 32 x 32 surface meets a 64 x 64 one: at another colour, or at the
    // depth.
    const Case cases[] = {
        {{fromTexture, screen},
         2,
         depthFromTexture,
         "You're trying to mix color buffers from RenderTexture and from screen."},
        {{fromTexture, screen},
         1,
         screen,
         "You're trying to mix color and depth buffers from RenderTexture and from screen."},
        {{fromTexture, smallFromTexture},
         2,
         depthFromTexture,
         "Camera.SetTargetBuffers can only accept RenderBuffers with same size."},
        {{smallFromTexture, screen},
         1,
         depthFromTexture,
         "Camera.SetTargetBuffers can only accept RenderBuffers with same size."},
    };
    Camera* camera = NewCamera();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        camera->SetTargetBuffers(c.count, c.colors, c.depth);
        // One message per refused call, and the camera keeps its earlier state: one colour buffer,
        // with no surface or texture.
        EXPECT_EQ(1u, log.Lines().size());
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ(1, camera->GetColorBufferCount());
        EXPECT_EQ(nullptr, camera->GetColorSurface(0));
        EXPECT_EQ(nullptr, camera->GetTargetBufferTexture());
    }
    // Matching buffers are taken, with the first colour buffer's texture as owner.
    LogCapture log;
    const RenderBufferRef colors[1] = {fromTexture};
    camera->SetTargetBuffers(1, colors, depthFromTexture);
    EXPECT_EQ("", log.Text());
    EXPECT_EQ(&big, camera->GetColorSurface(0));
    EXPECT_EQ(&bigDepth, camera->GetDepthSurface());
    EXPECT_EQ(texture, camera->GetTargetBufferTexture());
    // The rectangle now comes from the 64 x 64 buffers, not from the window.
    EXPECT_EQ(Rectf(0.0F, 0.0F, 64.0F, 64.0F), camera->GetPixelRect());
    const RenderBufferRef back[1] = {screen};
    // Puts the camera back on the screen before the texture and the local surfaces go away.
    camera->SetTargetBuffers(1, back, screen);
    DestroyObjectChecked(texture);
}

TEST_F(CameraTest, ScreenPointsMapToTheRayThroughTheirPixel)
{
    Camera* camera = NewCamera();
    Transform* transform = camera->GetGameObject()->GetTransform();
    transform->SetPosition(Vector3f(1.0F, 2.0F, 3.0F));
    const Vector3f position = camera->GetPosition();
    const Vector3f forward = camera->GetForward();
    ExpectNear(Vector3f(1.0F, 2.0F, 3.0F), position);
    ExpectNear(Vector3f(0.0F, 0.0F, 1.0F), forward);

    const Vector3f world = camera->ScreenToWorldPoint(Vector3f(700.0F, 300.0F, 10.0F));
    // The z of a screen point is the distance along the forward axis, not along the slanted ray,
    // so it is checked by projecting onto forward.
    EXPECT_NEAR(10.0F, Dot(world - position, forward), 0.001F);
    ExpectNear(Vector3f(700.0F, 300.0F, 10.0F), camera->WorldToScreenPoint(world), 0.01F);
    // The centre pixel lies on the forward axis.
    ExpectNear(position + forward * 10.0F, camera->ScreenToWorldPoint(Vector3f(512.0F, 384.0F, 10.0F)));

    // A point behind the camera has a negative z. The step of 1 to the side leaves it at -5.
    EXPECT_NEAR(-5.0F, camera->WorldToScreenPoint(position - forward * 5.0F + Vector3f(1.0F, 0.0F, 0.0F)).z,
                0.001F);

    camera->SetNormalizedViewportRect(Rectf(0.5F, 0.0F, 0.5F, 1.0F));
    // The viewport now covers x from 512 to 1024, so the window's top right corner is (1, 1) in
    // viewport space. z passes through unchanged.
    ExpectNear(Vector3f(1.0F, 1.0F, 4.0F), camera->ScreenToViewportPoint(Vector3f(1024.0F, 768.0F, 4.0F)));
    ExpectNear(Vector3f(1024.0F, 768.0F, 4.0F), camera->ViewportToScreenPoint(Vector3f(1.0F, 1.0F, 4.0F)));
    const Vector3f viewport =
        camera->WorldToViewportPoint(camera->ViewportToWorldPoint(Vector3f(0.25F, 0.75F, 6.0F)));
    ExpectNear(Vector3f(0.25F, 0.75F, 6.0F), viewport);
}

TEST_F(CameraTest, OrthographicRaysAreParallelAndPerspectiveRaysPassThroughTheCamera)
{
    Camera* camera = NewCamera();
    camera->GetGameObject()->GetTransform()->SetPosition(Vector3f(0.0F, 0.0F, -10.0F));
    const Vector2f pixels[] = {Vector2f(0.0F, 0.0F), Vector2f(900.0F, 100.0F), Vector2f(300.0F, 700.0F)};

    camera->SetOrthographic(true);
    for (const Vector2f& pixel : pixels)
    {
        const Ray ray = camera->ScreenPointToRay(pixel);
        // Every pixel gives the same direction; only the origins differ.
        ExpectNear(camera->GetForward(), ray.m_Direction);
        // It starts under its pixel, as do the points further along it.
        ExpectNear(Vector3f(pixel.x, pixel.y, camera->GetNear()), camera->WorldToScreenPoint(ray.m_Origin),
                   0.01F);
        ExpectNear(Vector3f(pixel.x, pixel.y, 12.0F),
                   camera->WorldToScreenPoint(camera->ScreenToWorldPoint(Vector3f(pixel.x, pixel.y, 12.0F))),
                   0.01F);
        // It starts on the near plane.
        EXPECT_NEAR(camera->GetNear(), Dot(ray.m_Origin - camera->GetPosition(), camera->GetForward()),
                    0.001F);
    }

    camera->SetOrthographic(false);
    for (const Vector2f& pixel : pixels)
    {
        const Ray ray = camera->ScreenPointToRay(pixel);
        EXPECT_NEAR(1.0F, Magnitude(ray.m_Direction), 0.0001F);
        const Vector3f toCamera = camera->GetPosition() - ray.m_Origin;
        // The cross product of parallel vectors is zero, so the camera lies on the line of the
        // ray.
        ExpectNear(Vector3f(0.0F, 0.0F, 0.0F), Cross(Normalize(toCamera), ray.m_Direction));
        // A cross product can't tell forward from backward. The negative dot shows that the ray
        // starts in front of the camera and leads away from it.
        EXPECT_LT(Dot(toCamera, ray.m_Direction), 0.0F);
    }
}
// What each conversion must give, worked out from the camera's forward matrices with inverses of
// its own, so that a stale cached inverse in the camera shows.
struct ConversionOracle
{
    // Copies the camera's state when it is made and doesn't follow later changes, so it has to be
    // built after the change under test. The rectangle is rounded to whole pixels, and the
    // conversions are expected to use the same rounding.
    explicit ConversionOracle(const Camera& camera)
        : worldToClip(camera.GetWorldToClipMatrix()), rect(RoundRectToPixels(camera.GetPixelRect()))
    {
        InvertMatrix4x4Full(worldToClip, clipToWorld);
        InvertMatrix4x4Full(camera.GetWorldToCameraMatrix(), cameraToWorld);
        eye = cameraToWorld.GetPosition();
        // Camera space looks along negative z, so forward is the negated z axis. Normalizing
        // removes any scale in a matrix set by hand.
        forward = Normalize(-cameraToWorld.GetAxisZ());
    }
    // Dividing by w gives -1 to 1 across the view, and (v + 1) * 0.5 turns that into 0 to 1 of the
    // rectangle: 0 on a width of 1024 lands on 512. The depth is measured from the eye along
    // forward, not taken from clip space. The point must not have a w of 0.
    Vector3f WorldToScreen(const Vector3f& p) const
    {
        float clip[4];
        for (int row = 0; row < 4; ++row)
            clip[row] = worldToClip.Get(row, 0) * p.x + worldToClip.Get(row, 1) * p.y +
                        worldToClip.Get(row, 2) * p.z + worldToClip.Get(row, 3);
        return Vector3f(float(rect.x) + float(rect.width) * (clip[0] / clip[3] + 1.0F) * 0.5F,
                        float(rect.y) + float(rect.height) * (clip[1] / clip[3] + 1.0F) * 0.5F,
                        Dot(p - eye, forward));
    }

    Matrix4x4f worldToClip, clipToWorld, cameraToWorld;
    RectInt rect;
    Vector3f eye, forward;
};

void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    // The tolerance grows with the element but never falls below that for 1: an expected 1000 may
    // be off by 0.1, an expected 0 by 0.0001.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], 0.0001F * std::max(1.0F, std::fabs(expected[i])))
            << "element " << i;
}

// Uses the tolerance of ExpectMatrixNear, so a change counts only if a stale matrix would fail
// that check.
bool MatricesDiffer(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > 0.0001F * std::max(1.0F, std::fabs(a[i])))
            return true;
    return false;
}

TEST_F(CameraTest, EveryInputOfTheMatricesIsSeenByTheNextConversion)
{
    const Vector3f world(0.5F, -0.3F, 5.0F);
    // Makes the camera compute, and so possibly cache, its matrices before the change. Without
    // this, the first conversion would come after the change and a stale cache could never show.
    // The results aren't needed.
    const auto warm = [&](Camera& camera)
    {
        camera.WorldToScreenPoint(world);
        camera.ScreenToWorldPoint(Vector3f(300.0F, 200.0F, 7.0F));
        camera.ScreenPointToRay(Vector2f(300.0F, 200.0F));
        camera.GetClipToWorldMatrix();
    };
    Matrix4x4f viewMatrix;
    // Flips z, because a world-to-camera matrix has to lead into a space that looks along negative
    // z.
    viewMatrix.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
    viewMatrix *= Matrix4x4f().SetTranslate(Vector3f(-3.0F, 1.0F, 2.0F));
    Matrix4x4f projection;
    projection.SetPerspective(30.0F, 2.0F, 1.0F, 100.0F);
    RenderTexture* texture = NewRenderTexture(64, 48);
    // `prepare` runs before the conversions are taken, `change` after.
    typedef std::function<void(Camera&, Transform&)> Step;
    struct Case
    {
        // The constructor gives prepare an empty default, so that a row needs to name it only when
        // its change depends on an earlier state.
        Case(const char* i, Step c, Step p = Step()) : input(i), change(std::move(c)), prepare(std::move(p))
        {
        }
        const char* input;
        Step change, prepare;
    };
    // Each row changes one input or undoes an override. A reset shows only after a set, and the
    // orthographic size only in orthographic mode, so those rows prepare that first. The rotation
    // is 0.7 radians about y, as a quaternion holds half the angle.
    const Case cases[] = {
        {"position", [](Camera&, Transform& t) { t.SetPosition(Vector3f(4.0F, -2.0F, -7.0F)); }},
        {"rotation", [](Camera&, Transform& t)
         { t.SetRotation(Quaternionf(0.0F, std::sin(0.35F), 0.0F, std::cos(0.35F))); }},
        {"world-to-camera set", [&](Camera& c, Transform&) { c.SetWorldToCameraMatrix(viewMatrix); }},
        {"world-to-camera reset", [](Camera& c, Transform&) { c.ResetWorldToCameraMatrix(); },
         [&](Camera& c, Transform&) { c.SetWorldToCameraMatrix(viewMatrix); }},
        {"position under a set world-to-camera, then its reset",
         [](Camera& c, Transform& t)
         {
             // While a matrix is set by hand, moving the transform doesn't show. The reset has to
             // pick up the new position, not the one from before the override.
             t.SetPosition(Vector3f(4.0F, -2.0F, -7.0F));
             c.ResetWorldToCameraMatrix();
         },
         [&](Camera& c, Transform&) { c.SetWorldToCameraMatrix(viewMatrix); }},
        {"projection set", [&](Camera& c, Transform&) { c.SetProjectionMatrix(projection); }},
        {"projection reset", [](Camera& c, Transform&) { c.ResetProjectionMatrix(); },
         [&](Camera& c, Transform&) { c.SetProjectionMatrix(projection); }},
        {"near", [](Camera& c, Transform&) { c.SetNear(2.0F); }},
        {"far", [](Camera& c, Transform&) { c.SetFar(50.0F); }},
        {"field of view", [](Camera& c, Transform&) { c.SetFov(35.0F); }},
        {"orthographic", [](Camera& c, Transform&) { c.SetOrthographic(true); }},
        {"orthographic size", [](Camera& c, Transform&) { c.SetOrthographicSize(2.0F); },
         [](Camera& c, Transform&) { c.SetOrthographic(true); }},
        {"aspect", [](Camera& c, Transform&) { c.SetAspect(3.0F); }},
        {"viewport",
         [](Camera& c, Transform&) { c.SetNormalizedViewportRect(Rectf(0.25F, 0.0F, 0.5F, 1.0F)); }},
        {"pixel rect", [](Camera& c, Transform&) { c.SetPixelRect(Rectf(100.0F, 50.0F, 400.0F, 300.0F)); }},
        {"window",
         [](Camera&, Transform&) { GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 640.0F, 480.0F)); }},
        {"target texture", [&](Camera& c, Transform&) { c.SetTargetTexture(texture); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        // The window belongs to the shared manager, so the size left by the "window" row has to be
        // undone for the next one.
        GetRenderManager()->SetWindowRect(Rectf(0.0F, 0.0F, 1024.0F, 768.0F));
        Camera* camera = NewCamera();
        Transform& transform = *camera->GetGameObject()->GetTransform();
        transform.SetPosition(Vector3f(1.0F, 2.0F, -10.0F));
        // Calling an empty std::function throws, so rows without a preparation are skipped here.
        if (c.prepare)
            c.prepare(*camera, transform);
        warm(*camera);
        // Taken before the change, to prove below that the row really alters something; otherwise
        // a stale camera would pass unnoticed.
        const Matrix4x4f clipToWorldBefore = camera->GetClipToWorldMatrix();
        const Matrix4x4f cameraToWorldBefore = camera->GetCameraToWorldMatrix();
        const Vector3f screenBefore = camera->WorldToScreenPoint(world);

        c.change(*camera, transform);
        const ConversionOracle oracle(*camera);
        // The change is one that the conversions have to see.
        EXPECT_TRUE(MatricesDiffer(clipToWorldBefore, oracle.clipToWorld) ||
                    MatricesDiffer(cameraToWorldBefore, oracle.cameraToWorld) ||
                    Magnitude(screenBefore - oracle.WorldToScreen(world)) > 0.01F);

        ExpectNear(oracle.WorldToScreen(world), camera->WorldToScreenPoint(world), 0.01F);
        ExpectNear(oracle.eye, camera->GetPosition());
        ExpectNear(oracle.forward, camera->GetForward());
        ExpectMatrixNear(oracle.cameraToWorld, camera->GetCameraToWorldMatrix());
        ExpectMatrixNear(oracle.clipToWorld, camera->GetClipToWorldMatrix());

        // Given as a share of the rectangle, so the pixel lies inside it for every row. With the
        // viewport row, x is 256 + 0.3 * 512 = 409.6.
        const Vector2f pixel(float(oracle.rect.x) + 0.3F * float(oracle.rect.width),
                             float(oracle.rect.y) + 0.6F * float(oracle.rect.height));
        // Converts with the camera and back with the oracle, so an error that cancels out in the
        // camera's own round trip still shows.
        ExpectNear(Vector3f(pixel.x, pixel.y, 7.0F),
                   oracle.WorldToScreen(camera->ScreenToWorldPoint(Vector3f(pixel.x, pixel.y, 7.0F))), 0.01F);
        const Ray ray = camera->ScreenPointToRay(pixel);
        // A point 20 units along the ray has to fall on the same pixel, which tests origin and
        // direction together.
        const Vector3f alongRay = oracle.WorldToScreen(ray.m_Origin + ray.m_Direction * 20.0F);
        EXPECT_NEAR(pixel.x, alongRay.x, 0.01F);
        EXPECT_NEAR(pixel.y, alongRay.y, 0.01F);
        if (camera->GetOrthographic())
            ExpectNear(oracle.forward, ray.m_Direction);
        else
            ExpectNear(Vector3f(0.0F, 0.0F, 0.0F),
                       Cross(Normalize(oracle.eye - ray.m_Origin), ray.m_Direction));

        // All rows share the one texture, and it is destroyed only after the loop, so no camera
        // may still hold it.
        camera->SetTargetTexture(nullptr);
        DestroyObjectChecked(camera->GetGameObject());
        // NewCamera put this object last in the list. Taking it out keeps teardown from destroying
        // it a second time.
        m_GameObjects.pop_back();
    }
    DestroyObjectChecked(texture);
}
} // namespace
