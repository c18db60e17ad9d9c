/*
 * Turns a camera's settings into matrices, pixel rectangles and device state, and runs a render
 * from culling results to the finished picture. Projection setters store values and raise dirty
 * flags; the const getters rebuild the matrices and inverses when asked, and the point conversions
 * rest on those getters. Render binds the target through SetupRender, runs the render loop, then
 * the hook tables and image filters. Scripts called on the way may destroy the camera, so Render
 * checks for that after each callback. RenderManually wraps culling and Render and can restore the
 * earlier state.
 */
#include "Runtime/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/Culling.h"
#include "Runtime/camera/effects/ImageFilters.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/camera/Skybox.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"

namespace
{
// Function-local: tables may be added from other files' static initialisers.
std::vector<const CameraRenderHooks*>& RenderHookTables()
{
    static std::vector<const CameraRenderHooks*> s_Tables;
    return s_Tables;
}
// The fallback for flares: Render calls it only when no registered hook table has a renderFlares
// entry.
void (*s_RenderFlares)(Camera& camera) = nullptr;

// The frame delta in the built-in values: at least 0.005 and at most 0.2 seconds.
float ClampFrameDelta(float delta)
{
    // The floor also keeps the reciprocals in SetCameraShaderProps finite: a delta of 0 becomes
    // 0.005 with reciprocal 200, and one of 0.5 becomes 0.2 with reciprocal 5.
    return delta < 0.005F ? 0.005F : std::min(delta, 0.2F);
}

// Clear masks by clear flags: skybox and solid colour clear everything, depth only keeps the colour.
uint32_t ClearMaskForFlags(uint32_t flags)
{
    // Used by Clear only. DoClear picks its own mask, because there a skybox that has a material
    // supplies the colour itself.
    switch (flags)
    {
    case kCameraClearDepth:
        return kGfxClearDepth | kGfxClearStencil;
    case kCameraClearDontClear:
        return 0;
    default:
        return kGfxClearAll;
    }
}

// clip = m × (p, 1).
void MultiplyPoint4(const Matrix4x4f& m, const Vector3f& p, float out[4])
{
    for (int row = 0; row < 4; ++row)
        out[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
}

bool IsBackBufferSurface(RenderSurfaceHandle surface)
{
    return surface == nullptr || surface->backBuffer;
}

RenderSurfaceHandle OrBackBuffer(RenderSurfaceHandle surface, bool color)
{
    // Null stands for the screen and is swapped for the device's own surface, so that callers can
    // compare sizes; it stays null when there is no device.
    if (surface != nullptr)
        return surface;
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return nullptr;
    return color ? device->GetBackBufferColorSurface() : device->GetBackBufferDepthSurface();
}

void TransformChangedHandler(Object* receiver, int, MessageData*)
{
    static_cast<Camera*>(receiver)->TransformChanged();
}
} // namespace

// The pointer itself is stored, so a table must stay alive until it is removed. Null and a table
// already present are ignored, which keeps a hook from running twice per render; tables run in the
// order they were added.
void AddCameraRenderHooks(const CameraRenderHooks* hooks)
{
    std::vector<const CameraRenderHooks*>& tables = RenderHookTables();
    if (hooks != nullptr && std::find(tables.begin(), tables.end(), hooks) == tables.end())
        tables.push_back(hooks);
}

// Removing a table that was never added changes nothing. A render in progress works on its own
// copy of the list, so a removal takes effect from the next render and the table has to outlive
// the current one.
void RemoveCameraRenderHooks(const CameraRenderHooks* hooks)
{
    std::vector<const CameraRenderHooks*>& tables = RenderHookTables();
    tables.erase(std::remove(tables.begin(), tables.end(), hooks), tables.end());
}

void SetCameraRenderFlaresFunction(void (*function)(Camera& camera))
{
    s_RenderFlares = function;
}

const std::vector<const CameraRenderHooks*>& GetCameraRenderHooks()
{
    return RenderHookTables();
}

// AddToManager compares the target display with this count, so a camera aimed at display 1 or
// higher is disabled when it is added.
int GetDisplayCount()
{
    return 1;
}

// The dirty flags start true and the matrices implicit, so the getters never hand out the identity
// matrices set below: the first call computes the real ones. Null colour and depth surfaces stand
// for the back buffer.
Camera::Camera(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_ClearFlags(kCameraClearSkybox),
      m_BackGroundColor(49.0F / 255.0F, 77.0F / 255.0F, 121.0F / 255.0F, 5.0F / 255.0F),
      m_NormalizedViewPortRect(0.0F, 0.0F, 1.0F, 1.0F), m_NearClip(0.3F), m_FarClip(1000.0F),
      m_FieldOfView(60.0F), m_Orthographic(false), m_OrthographicSize(5.0F), m_Depth(0.0F),
      m_RenderingPath(-1), m_TargetDisplay(0), m_HDR(false), m_OcclusionCulling(true),
      m_StereoConvergence(10.0F), m_StereoSeparation(0.022F), m_EventMask(0xFFFFFFFFu), m_Aspect(1.0F),
      m_TransparencySortMode(0), m_DepthTextureMode(0), m_ClearStencilAfterLightingPass(false),
      m_LayerCullSpherical(false), m_ImplicitWorldToCameraMatrix(true), m_ImplicitProjectionMatrix(true),
      m_ImplicitSkewFreeProjection(true), m_ImplicitAspect(true), m_DirtyWorldToCameraMatrix(true),
      m_DirtyProjectionMatrix(true), m_DirtyWorldToClipMatrix(true), m_Velocity(0.0F, 0.0F, 0.0F),
      m_LastPosition(0.0F, 0.0F, 0.0F), m_ColorBufferCount(1), m_DepthSurface(nullptr)
{
    // A new camera is enabled; a loaded one takes its file's flag.
    m_Enabled = 1;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    std::fill(m_LayerCullDistances, m_LayerCullDistances + kCameraLayerCount, 0.0F);
    std::fill(m_ColorSurfaces, m_ColorSurfaces + kCameraMaxColorBuffers, nullptr);
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    m_SkewFreeProjection.SetIdentity();
    m_CameraToWorldMatrix.SetIdentity();
    m_ClipToWorldMatrix.SetIdentity();
    m_CameraPosition = m_CameraForward = Vector3f(0.0F, 0.0F, 0.0F);
    m_DirtyCameraToWorldMatrix = m_DirtyClipToWorldMatrix = true;
}

Camera::~Camera()
{
    ReleaseDepthTextures();
    // Destroyed by a script of its own render: that render deletes the loop when it unwinds.
    ReleaseRenderLoopFromCamera(m_RenderLoop);
}

IMPLEMENT_OBJECT_SERIALIZE(Camera)

void Camera::InitializeClass()
{
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    Velto::GameObject::RegisterMessageCallback(GetClassIDStatic(), kOnTransformChanged,
                                               &TransformChangedHandler, 0);
}

void Camera::CleanupClass() {}

void Camera::Reset()
{
    Super::Reset();
    // These repeat the constructor's defaults, so a changed default has to be changed in both
    // places.
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0F / 255.0F, 77.0F / 255.0F, 121.0F / 255.0F, 5.0F / 255.0F);
    m_NormalizedViewPortRect = Rectf(0.0F, 0.0F, 1.0F, 1.0F);
    m_NearClip = 0.3F;
    m_FarClip = 1000.0F;
    m_FieldOfView = 60.0F;
    m_Orthographic = false;
    m_OrthographicSize = 5.0F;
    m_Depth = 0.0F;
    m_RenderingPath = -1;
    m_Aspect = 1.0F;
    m_TransparencySortMode = 0;
    m_HDR = false;
    m_TargetDisplay = 0;
    // The fields above were written directly, without the setters that raise the flags, so cached
    // matrices would otherwise keep the old values.
    MarkMatricesDirty();
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 2);
    // The near plane is settled first because the far limit is taken from it: a perspective near
    // of 0 becomes 0.01, and a far of 0 then becomes 0.02. Orthographic cameras may keep a zero or
    // negative near plane.
    if (!m_Orthographic && m_NearClip < 0.01F)
        m_NearClip = 0.01F;
    if (m_FarClip < m_NearClip + 0.01F)
        m_FarClip = m_NearClip + 0.01F;
}

void Camera::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & 1) == 0 && IsAddedToManager())
        ReRegister();
    MarkMatricesDirty();
    if (m_ImplicitAspect)
        ResetAspect();
    CheckHDRSupport();
}

void Camera::ReRegister()
{
    // Talks to the manager directly and so skips what AddToManager does besides: the velocity, the
    // last position and an implicit aspect are not reset here.
    if (RenderManager* manager = GetRenderManager())
    {
        manager->RemoveCamera(this);
        manager->AddCamera(this);
    }
}

void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManager())
        manager->AddCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Velocity restarts from the present position, so a move made while the camera was off does
    // not count as speed in the first frame.
    m_Velocity = Vector3f(0.0F, 0.0F, 0.0F);
    m_LastPosition = GetPosition();
    if (int(m_TargetDisplay) >= GetDisplayCount())
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManager())
        manager->RemoveCamera(this);
}

bool Camera::IsActiveAndEnabled() const
{
    Velto::GameObject* gameObject = GetGameObject();
    return GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

bool Camera::IsValidForRendering() const
{
    const Rectf& r = m_NormalizedViewPortRect;
    // A viewport with no area, or one wholly outside the 0 to 1 range, shows nothing. With x -0.5
    // and width 0.5 the right edge lands on 0, so it is refused.
    if (r.width <= 0.00001F || r.height <= 0.00001F)
        return false;
    if (r.x >= 1.0F || r.x + r.width <= 0.0F || r.y >= 1.0F || r.y + r.height <= 0.0F)
        return false;
    if (m_NearClip >= m_FarClip)
        return false;
    // A negative orthographic size passes, and so does a near plane at or behind the camera; a
    // perspective projection has no usable depth range unless near is above 0.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 0.000001F;
    return m_NearClip > 0.0F && std::fabs(m_FieldOfView) >= 0.000001F;
}

// Matrices.

void Camera::MarkMatricesDirty()
{
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::MarkProjectionDirty()
{
    // The product has its own flag because a later GetProjectionMatrix clears the projection's
    // flag, and the product would then still hold the old projection.
    m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_ImplicitWorldToCameraMatrix && m_DirtyWorldToCameraMatrix)
    {
        // Transforms look along +z while view space here looks along -z, so z is negated after the
        // move into local space. For an unrotated camera at the origin a point at (0, 0, 5)
        // becomes (0, 0, -5). Without a transform the flip alone is the matrix.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
        Velto::GameObject* gameObject = GetGameObject();
        Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
        if (transform != nullptr)
            flip *= transform->GetWorldToLocalMatrixNoScale();
        m_WorldToCameraMatrix = flip;
        m_DirtyWorldToCameraMatrix = false;
        m_DirtyCameraToWorldMatrix = true;
    }
    return m_WorldToCameraMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    m_DirtyCameraToWorldMatrix = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    m_DirtyWorldToCameraMatrix = m_DirtyWorldToClipMatrix = true;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_ImplicitProjectionMatrix && m_DirtyProjectionMatrix)
    {
        m_ProjectionMatrix = CalculateProjectionMatrixWithNearFar(m_NearClip, m_FarClip);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    // Zeros in the first two cells of the third row mean the clip planes are not tilted, so the
    // matrix is also remembered as the skew-free one. A tilted matrix leaves the earlier skew-free
    // choice in force for CalculateProjectionMatrixWithNear.
    if (matrix.Get(2, 0) == 0.0F && matrix.Get(2, 1) == 0.0F)
    {
        m_SkewFreeProjection = matrix;
        m_ImplicitSkewFreeProjection = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = m_ImplicitSkewFreeProjection = true;
    MarkProjectionDirty();
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_DirtyWorldToClipMatrix || m_DirtyProjectionMatrix || m_DirtyWorldToCameraMatrix)
    {
        Matrix4x4f product = GetProjectionMatrix();
        product *= GetWorldToCameraMatrix();
        m_WorldToClipMatrix = product;
        m_DirtyWorldToClipMatrix = false;
        m_DirtyClipToWorldMatrix = true;
    }
    return m_WorldToClipMatrix;
}

// Each inverse is taken again only after its matrix was recomputed or set, so the conversions cost
// matrix products, not a 4×4 inverse per call.
const Matrix4x4f& Camera::GetCameraToWorldMatrix() const
{
    // The getter has to run before the flag is tested, since rebuilding the view matrix is what
    // raises it.
    const Matrix4x4f& worldToCamera = GetWorldToCameraMatrix();
    if (m_DirtyCameraToWorldMatrix)
    {
        InvertMatrix4x4Full(worldToCamera, m_CameraToWorldMatrix);
        m_CameraPosition = m_CameraToWorldMatrix.GetPosition();
        // Cached with the inverse for GetForward. The z axis is negated because view space looks
        // along -z, and normalised because an explicit matrix may carry scale.
        m_CameraForward = Normalize(-m_CameraToWorldMatrix.GetAxisZ());
        m_DirtyCameraToWorldMatrix = false;
    }
    return m_CameraToWorldMatrix;
}

const Matrix4x4f& Camera::GetClipToWorldMatrix() const
{
    const Matrix4x4f& worldToClip = GetWorldToClipMatrix();
    if (m_DirtyClipToWorldMatrix)
    {
        InvertMatrix4x4Full(worldToClip, m_ClipToWorldMatrix);
        m_DirtyClipToWorldMatrix = false;
    }
    return m_ClipToWorldMatrix;
}

Matrix4x4f Camera::CalculateProjectionMatrixWithNearFar(float nearPlane, float farPlane) const
{
    Matrix4x4f m;
    // The orthographic size is half the height: size 5 with aspect 2 gives a box from -10 to 10
    // across and -5 to 5 up.
    if (m_Orthographic)
        m.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                   m_OrthographicSize, nearPlane, farPlane);
    else
        m.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
    return m;
}

Matrix4x4f Camera::CalculateProjectionMatrixWithNear(float nearPlane) const
{
    if (m_ImplicitSkewFreeProjection)
        return CalculateProjectionMatrixWithNearFar(nearPlane, m_FarClip);
    const Matrix4x4f& s = m_SkewFreeProjection;
    const float n = m_NearClip;
    const float scale = nearPlane / n;
    // The frustum edges are read back from the stored matrix: 2n / s[0] is the width at the near
    // plane, s[8] the sideways shift, and scale moves the edges to the new plane. With n 0.3,
    // nearPlane 0.6, s[0] 1 and s[8] 0, right is 0.6 and left -0.6.
    const float right = scale * (2.0F * n / s[0]) * ((s[8] + 1.0F) * 0.5F);
    const float left = scale * (2.0F * n / s[0]) * ((s[8] + 1.0F) * 0.5F - 1.0F);
    const float top = scale * (2.0F * n / s[5]) * ((s[9] + 1.0F) * 0.5F);
    const float bottom = scale * (2.0F * n / s[5]) * ((s[9] + 1.0F) * 0.5F - 1.0F);
    Matrix4x4f m;
    m.SetFrustum(left, right, top, bottom, nearPlane, m_FarClip);
    return m;
}

float Camera::GetProjectionNear() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    // An explicit matrix with an off-centre, sheared or tilted part falls back to the field,
    // because the short formula below is meant for a centred one.
    if (m_ImplicitProjectionMatrix || m[1] != 0.0F || m[2] != 0.0F || m[4] != 0.0F || m[6] != 0.0F ||
        m[8] != 0.0F || m[9] != 0.0F)
        return m_NearClip;
    // The near plane is the sum of the fourth and third matrix rows; its offset over its normal's
    // length is the distance. For near 1 and far 3, m[10] is -2, m[11] is -1 and m[14] is -3, so 3
    // / 3 gives 1.
    return -(m[14] + m[15]) / Magnitude(Vector3f(m[2] + m[3], m[6] + m[7], m[10] + m[11]));
}

float Camera::GetProjectionFar() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjectionMatrix || m[1] != 0.0F || m[2] != 0.0F || m[4] != 0.0F || m[6] != 0.0F ||
        m[8] != 0.0F || m[9] != 0.0F)
        return m_FarClip;
    // The far plane is the fourth row minus the third: with the numbers of GetProjectionNear, 3 /
    // 1 gives 3.
    return (m[15] - m[14]) / Magnitude(Vector3f(m[3] - m[2], m[7] - m[6], m[11] - m[10]));
}

// Parameters.

void Camera::SetNear(float value)
{
    m_NearClip = value;
    MarkProjectionDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    MarkProjectionDirty();
}

void Camera::SetFov(float value)
{
    m_FieldOfView = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    // An aspect set here survives viewport changes until ResetAspect, since they recompute it only
    // while m_ImplicitAspect is set.
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

void Camera::ResetAspect()
{
    const Rectf rect = GetPixelRect();
    // A 1920 by 1080 rectangle gives about 1.78; one of zero height gives 1 instead of a division
    // by zero.
    m_Aspect = rect.height != 0.0F ? rect.width / rect.height : 1.0F;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // Taken out and added again so that the manager sees the new depth. AddToManager also clears
    // the velocity and takes an implicit aspect again.
    if (IsActiveAndEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::GetLayerCullDistances(float out[kCameraLayerCount]) const
{
    std::copy(m_LayerCullDistances, m_LayerCullDistances + kCameraLayerCount, out);
}

void Camera::SetLayerCullDistances(const float distances[kCameraLayerCount])
{
    // The parameter is a plain pointer despite its array form, so the caller must supply
    // kCameraLayerCount floats.
    std::copy(distances, distances + kCameraLayerCount, m_LayerCullDistances);
}

void Camera::SetReplacementShader(Shader* shader, const char* tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag != nullptr ? tag : "";
}

void Camera::ResetReplacementShader()
{
    m_ReplacementShader.SetInstanceID(0);
    m_ReplacementTag.clear();
}

// Viewport and pixel rectangles.

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

Rectf Camera::GetCameraTargetRect(bool zeroOrigin) const
{
    // The order matters: a target texture wins, then the first colour surface if it is off-screen,
    // and only then the window. Only the window can have an offset, which zeroOrigin drops.
    if (RenderTexture* texture = GetTargetTexture())
        return Rectf(0.0F, 0.0F, float(texture->GetWidth()), float(texture->GetHeight()));
    if (!IsBackBufferSurface(m_ColorSurfaces[0]))
        return Rectf(0.0F, 0.0F, float(m_ColorSurfaces[0]->width), float(m_ColorSurfaces[0]->height));
    const RenderManager* manager = GetRenderManager();
    Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    if (zeroOrigin)
        window.x = window.y = 0.0F;
    return window;
}

Rectf Camera::GetPixelRect() const
{
    return GetPixelRect(true);
}

// Scales the normalised viewport to the target and cuts it off at the edges. On an 800 by 600
// target, (0.5, 0, 1, 1) runs from 400 to 1200 and is cut at 800, leaving a width of 400. A
// viewport wholly outside ends with size 0, never a negative one.
Rectf Camera::GetPixelRect(bool zeroOrigin) const
{
    const Rectf target = GetCameraTargetRect(zeroOrigin);
    const Rectf& r = m_NormalizedViewPortRect;
    float left = target.x + r.x * target.width;
    float bottom = target.y + r.y * target.height;
    float right = left + r.width * target.width;
    float top = bottom + r.height * target.height;
    left = std::max(left, target.x);
    bottom = std::max(bottom, target.y);
    right = std::min(right, target.x + target.width);
    top = std::min(top, target.y + target.height);
    return Rectf(left, bottom, std::max(0.0F, right - left), std::max(0.0F, top - bottom));
}

// The inverse of GetPixelRect: (400, 0, 400, 600) on an 800 by 600 target is stored as (0.5, 0,
// 0.5, 1). A target with no area stores an empty viewport, which IsValidForRendering refuses.
void Camera::SetPixelRect(const Rectf& rect)
{
    const Rectf target = GetCameraTargetRect(true);
    if (target.width > 0.0F && target.height > 0.0F)
        m_NormalizedViewPortRect =
            Rectf((rect.x - target.x) / target.width, (rect.y - target.y) / target.height,
                  rect.width / target.width, rect.height / target.height);
    else
        m_NormalizedViewPortRect = Rectf(0.0F, 0.0F, 0.0F, 0.0F);
    if (m_ImplicitAspect)
        ResetAspect();
}

Rectf GetCameraRectOrWindow(const Camera* camera)
{
    if (camera != nullptr)
        return camera->GetPixelRect(true);
    const RenderManager* manager = GetRenderManager();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    return Rectf(0.0F, 0.0F, window.width, window.height);
}

// Target buffers.

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

RenderTexture* Camera::GetTargetBufferTexture() const
{
    return m_TargetBufferTexture;
}

RenderTexture* Camera::GetCurrentRenderTarget() const
{
    return m_CurrentTargetTexture;
}

bool Camera::GetStereoEnabled() const
{
    // No stereo output on this platform.
    return false;
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceHandle color = texture != nullptr ? texture->GetColorSurfaceHandle() : nullptr;
    RenderSurfaceHandle depth = texture != nullptr ? texture->GetDepthSurfaceHandle() : nullptr;
    SetTargetBuffersInternal(texture, 1, &color, depth, nullptr);
}

// Points the camera at separate colour and depth surfaces. Each refusal logs and returns before
// anything is stored, so the old target stays. The count is raised to at least 1, so
// colorBuffers[0] must exist.
void Camera::SetTargetBuffers(int colorCount, const RenderBufferRef* colorBuffers,
                              const RenderBufferRef& depthBuffer)
{
    colorCount = std::clamp(colorCount, 1, int(kCameraMaxColorBuffers));
    const bool firstFromTexture = colorBuffers[0].texture != nullptr;
    for (int i = 1; i < colorCount; ++i)
    {
        if ((colorBuffers[i].texture != nullptr) != firstFromTexture)
        {
            LogMessage("You're trying to mix color buffers from RenderTexture and from screen.", 0, "", 0, 1,
                       GetInstanceID());
            return;
        }
    }
    if ((depthBuffer.texture != nullptr) != firstFromTexture)
    {
        LogMessage("You're trying to mix color and depth buffers from RenderTexture and from screen.", 0, "",
                   0, 1, GetInstanceID());
        return;
    }
    // Null surfaces are replaced with the back buffer's before the comparison, so that their real
    // sizes are checked too.
    RenderSurfaceHandle colors[kCameraMaxColorBuffers] = {};
    for (int i = 0; i < colorCount; ++i)
        colors[i] = OrBackBuffer(colorBuffers[i].surface, true);
    const RenderSurfaceHandle depth = OrBackBuffer(depthBuffer.surface, false);
    bool sameSize = true;
    for (int i = 1; i < colorCount; ++i)
        if (colors[i] != nullptr && colors[0] != nullptr &&
            (colors[i]->width != colors[0]->width || colors[i]->height != colors[0]->height))
            sameSize = false;
    if (depth != nullptr && colors[0] != nullptr &&
        (depth->width != colors[0]->width || depth->height != colors[0]->height))
        sameSize = false;
    if (!sameSize)
    {
        LogMessage("Camera.SetTargetBuffers can only accept RenderBuffers with same size.", 0, "", 0, 1,
                   GetInstanceID());
        return;
    }
    // No target texture is passed: the surfaces themselves are the target, and the first buffer's
    // texture is only kept beside them. GetCameraTargetRect then takes its size from the first
    // surface when that is off-screen.
    SetTargetBuffersInternal(nullptr, colorCount, colors, depth, colorBuffers[0].texture);
}

void Camera::SetTargetBuffersInternal(RenderTexture* texture, int count,
                                      const RenderSurfaceHandle* colorSurfaces,
                                      RenderSurfaceHandle depthSurface, RenderTexture* targetBufferTexture)
{
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    // The same texture again is no change. With no texture on either side the count and the
    // surfaces decide, since two different sets of buffers both have texture ID 0.
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        bool unchanged = count == m_ColorBufferCount && depthSurface == m_DepthSurface;
        for (int i = 0; unchanged && i < count; ++i)
            unchanged = colorSurfaces[i] == m_ColorSurfaces[i];
        if (texture != nullptr || unchanged)
            return;
    }
    RenderManager* manager = GetRenderManager();
    const bool wasCurrentIntoTexture =
        manager != nullptr && manager->GetCurrentCamera() == this && GetTargetTexture() != nullptr;

    m_TargetTexture.SetInstanceID(textureID);
    m_ColorBufferCount = count;
    for (int i = 0; i < kCameraMaxColorBuffers; ++i)
        m_ColorSurfaces[i] = i < count ? colorSurfaces[i] : nullptr;
    m_DepthSurface = depthSurface;
    m_TargetBufferTexture = targetBufferTexture;

    if (IsAddedToManager())
        ReRegister();
    if (wasCurrentIntoTexture && texture != nullptr && manager != nullptr)
        manager->SetCurrentCamera(this);
}

// Conversions.

Vector3f Camera::GetPosition() const
{
    // Called for its side effect: it refreshes the cached position when the view matrix changed.
    GetCameraToWorldMatrix();
    return m_CameraPosition;
}

Vector3f Camera::GetForward() const
{
    GetCameraToWorldMatrix();
    return m_CameraForward;
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok) const
{
    float clip[4];
    MultiplyPoint4(GetWorldToClipMatrix(), point, clip);
    // w is near 0 for a point in the plane through a perspective camera, where the division has no
    // useful result.
    if (std::fabs(clip[3]) <= 0.0000001F)
    {
        if (ok != nullptr)
            *ok = false;
        return Vector3f(0.0F, 0.0F, 0.0F);
    }
    // Points behind a perspective camera pass as well; they show up as a negative z.
    if (ok != nullptr)
        *ok = true;
    const RectInt r = RoundRectToPixels(GetPixelRect());
    // Device x from -1 to 1 maps onto the rectangle: 0.5 on an 800 wide rectangle at 0 gives 800 *
    // 1.5 * 0.5 = 600.
    const float x = float(r.x) + float(r.width) * (clip[0] / clip[3] + 1.0F) * 0.5F;
    const float y = float(r.y) + float(r.height) * (clip[1] / clip[3] + 1.0F) * 0.5F;
    // z is the distance along the view direction in world units, the value ScreenToWorldPoint
    // expects back.
    const float z = Dot(point - GetPosition(), GetForward());
    return Vector3f(x, y, z);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    const Vector3f screen = WorldToScreenPoint(point);
    return ScreenToViewportPoint(screen);
}

// `r` is the rounded pixel rect; the point at device depth 0.95 fixes the pixel's ray.
bool Camera::UnprojectScreenPoint(const RectInt& r, const Vector3f& screen, Vector3f& out) const
{
    // The inverse of the mapping in WorldToScreenPoint: pixel 600 of 800 gives 0.5.
    const float nx = (screen.x - float(r.x)) * 2.0F / float(r.width) - 1.0F;
    const float ny = (screen.y - float(r.y)) * 2.0F / float(r.height) - 1.0F;
    const Matrix4x4f& clipToWorld = GetClipToWorldMatrix();
    float world[4];
    MultiplyPoint4(clipToWorld, Vector3f(nx, ny, 0.95F), world);
    if (std::fabs(world[3]) <= 0.0000001F)
        return false;
    const Vector3f onRay(world[0] / world[3], world[1] / world[3], world[2] / world[3]);
    const Vector3f position = GetPosition();
    const Vector3f forward = GetForward();
    const Matrix4x4f& projection = GetProjectionMatrix();
    // A bottom row without x, y and z terms makes w the same everywhere, which marks an
    // orthographic matrix. The matrix is asked and not m_Orthographic, so one set through
    // SetProjectionMatrix is handled as well.
    if (projection.Get(3, 0) == 0.0F && projection.Get(3, 1) == 0.0F && projection.Get(3, 2) == 0.0F)
    {
        // An orthographic projection: the pixel's rays are parallel and do not pass through the
        // camera, so the ray is fixed by a second point of the pixel and walked to distance z.
        float nearer[4];
        MultiplyPoint4(clipToWorld, Vector3f(nx, ny, -0.95F), nearer);
        if (std::fabs(nearer[3]) <= 0.0000001F)
            return false;
        const Vector3f start(nearer[0] / nearer[3], nearer[1] / nearer[3], nearer[2] / nearer[3]);
        const Vector3f along = onRay - start;
        const float step = Dot(along, forward);
        if (std::fabs(step) < 0.000001F)
            return false;
        // step is the forward distance between the two points. If start lies 1 ahead, step is 9
        // and z is 4, the result is (4 - 1) / 9, a third of the way along.
        out = start + along * ((screen.z - Dot(start - position, forward)) / step);
        return true;
    }
    const Vector3f d = onRay - position;
    const float t = Dot(d, forward);
    if (std::fabs(t) < 0.000001F)
        return false;
    // d is scaled until its forward part equals z: with t 20 and z 5 the point lies a quarter of
    // the way along d.
    out = position + d * (screen.z / t);
    return true;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point) const
{
    Vector3f out(0.0F, 0.0F, 0.0F);
    if (!UnprojectScreenPoint(RoundRectToPixels(GetPixelRect()), point, out))
        return Vector3f(0.0F, 0.0F, 0.0F);
    return out;
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(point));
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect();
    return Vector3f((point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height, point.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect();
    return Vector3f(rect.width * point.x + rect.x, rect.height * point.y + rect.y, point.z);
}

Ray Camera::ScreenPointToRay(const Vector2f& point) const
{
    Ray ray;
    ray.m_Origin = GetPosition();
    // This default is returned when the pixel cannot be unprojected: from the camera along world
    // +z.
    ray.m_Direction = Vector3f(0.0F, 0.0F, 1.0F);
    const RectInt rect = RoundRectToPixels(GetPixelRect());
    Vector3f origin;
    if (!UnprojectScreenPoint(rect, Vector3f(point.x, point.y, m_NearClip), origin))
        return ray;
    if (m_Orthographic)
    {
        ray.m_Origin = origin;
        ray.m_Direction = GetForward();
        return ray;
    }
    Vector3f farPoint;
    if (!UnprojectScreenPoint(rect, Vector3f(point.x, point.y, m_NearClip + 1000.0F), farPoint))
        return ray;
    ray.m_Origin = origin;
    ray.m_Direction = Normalize(farPoint - origin);
    return ray;
}

Ray Camera::ViewportPointToRay(const Vector2f& point) const
{
    const Vector3f screen = ViewportToScreenPoint(Vector3f(point.x, point.y, 0.0F));
    return ScreenPointToRay(Vector2f(screen.x, screen.y));
}

float Camera::GetFarPlaneWorldWidth() const
{
    const Rectf rect = GetPixelRect();
    // Two lower corners of the viewport are placed on the far plane and measured. An orthographic
    // size of 5 with an implicit matrix and aspect 2 gives 20.
    const Vector3f a = ScreenToWorldPoint(Vector3f(rect.x, rect.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, m_FarClip));
    return Magnitude(b - a);
}

// Rendering.

Rectf Camera::GetRenderTargetRect() const
{
    RenderTexture* current = m_CurrentTargetTexture;
    // Drawing straight to the target uses only the camera's viewport in it, while an intermediate
    // texture is used whole.
    if (current == nullptr || current == GetTargetTexture())
        return GetPixelRect();
    return Rectf(0.0F, 0.0F, float(current->GetWidth()), float(current->GetHeight()));
}

// Chooses the surface this render draws to and loads matrices and shader values into the device.
// The target is bound and the device viewport set only under kRenderFlagSetRenderTarget;
// RenderManually leaves that flag out when it restores the previous camera.
void Camera::SetupRender(int renderFlags)
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    RenderManager* manager = GetRenderManager();
    if (device == nullptr || manager == nullptr)
        return;
    RenderTexture* target = GetTargetTexture();
    const bool needsIntermediate = CalculateNeedsIntermediate();
    ImageFilters* filters = m_RenderLoop != nullptr ? &m_RenderLoop->imageFilters : nullptr;
    // Without the prepare flag an existing filter chain is used as it is; with it, a loop is
    // created if an intermediate texture is needed.
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0 && (needsIntermediate || filters != nullptr))
    {
        int samples = 1;
        if (target != nullptr && gGraphicsCaps.hasMultiSample && GetRenderingPathForDevice() != 2)
            samples = target->GetAntiAliasing();
        GetOrCreateRenderLoop().imageFilters.Prepare(needsIntermediate, GetUsingHDR(), samples);
        // Read again, since the call above may have just created the loop.
        filters = &m_RenderLoop->imageFilters;
    }
    RenderTexture* current = nullptr;
    if (!RendersStraightToBackBuffer(needsIntermediate))
    {
        if (filters != nullptr)
            current = (renderFlags & kRenderFlagSecondImageFilterTarget) != 0 ? filters->GetSecondTexture()
                                                                              : filters->GetTargetTexture();
        // Clears that keep the old contents start from the target's picture.
        if (current != nullptr && target != nullptr &&
            (renderFlags & kRenderFlagSecondImageFilterTarget) == 0 &&
            (m_ClearFlags == kCameraClearDepth || m_ClearFlags == kCameraClearDontClear))
            BlitWithCopyShader(target, current);
        if (current == nullptr)
            current = target;
    }
    SetCurrentRenderTarget(current);
    manager->SetCurrentViewport(RoundRectToPixels(GetPixelRect()));
    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        if (current != nullptr)
        {
            const int face = current->GetDimension() == kTextureDimensionCube ? m_CubemapFace : -1;
            RenderTexture::SetActive(current, 0, face);
            // The texture could not be made active, so it is forgotten and GetRenderTargetRect
            // falls back to the pixel rectangle.
            if (RenderTexture::GetActive() != current)
                m_CurrentTargetTexture.SetInstanceID(0);
        }
        else
        {
            RenderSurfaceHandle colors[kCameraMaxColorBuffers];
            for (int i = 0; i < m_ColorBufferCount; ++i)
                colors[i] = OrBackBuffer(m_ColorSurfaces[i], true);
            RenderTexture::SetActiveSurfaces(m_ColorBufferCount, colors, OrBackBuffer(m_DepthSurface, false),
                                             GetTargetBufferTexture(), 0, -1, 0);
        }
        if (m_TargetDisplay == 0)
        {
            RectInt viewport = IsBackBufferSurface(m_ColorSurfaces[0]) && current == nullptr
                                   ? manager->GetCurrentViewport()
                                   : RoundRectToPixels(GetRenderTargetRect());
            FlipScreenRectForDevice(*device, int(GetScreenHeightForDevice()), viewport);
            device->SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
        }
    }
    float projection[16];
    ToDeviceProjectionMatrix(projection, GetProjectionMatrix().GetPtr(), device->GetInvertProjection());
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(GetWorldToCameraMatrix().GetPtr());
    // Comes last because it builds the clip planes from the matrices just set on the device.
    SetCameraShaderProps();
}

// Fills the built-in shader values that depend on the camera, the clock and the screen. It reads
// projection and view back from the device, so both must be set first.
void Camera::SetCameraShaderProps()
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    const Vector3f position = GetPosition();
    values.SetVectorParam(ShaderLab::kShaderVecWorldSpaceCameraPos,
                          Vector4f(position.x, position.y, position.z, 0.0F));

    // Built from the transform, not from the view matrix: no z flip, no scale, and a view matrix
    // set explicitly does not show here. Without a transform both stay identity.
    Matrix4x4f worldToLocal;
    Matrix4x4f localToWorld;
    worldToLocal.SetIdentity();
    localToWorld.SetIdentity();
    if (Velto::GameObject* gameObject = GetGameObject())
        if (Transform* transform = gameObject->GetTransform())
        {
            localToWorld.SetTR(transform->GetPosition(), transform->GetRotation());
            worldToLocal.SetTRInverse(transform->GetPosition(), transform->GetRotation());
        }
    values.SetMatrixParam(ShaderLab::kShaderMatWorldToCamera, worldToLocal);
    values.SetMatrixParam(ShaderLab::kShaderMatCameraToWorld, localToWorld);
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0F, -1.0F, 1.0F));
    Matrix4x4f reflection = localToWorld;
    reflection *= flipY;
    if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
    {
        static const ShaderLab::FastPropertyName s_Reflection("_Reflection");
        global->SetArray(s_Reflection, 16, reflection.GetPtr());
    }

    Matrix4x4f viewProjection(device->GetProjectionMatrix());
    viewProjection *= Matrix4x4f(device->GetViewMatrix());
    Plane planes[6];
    ExtractFrustumPlanes(viewProjection, planes);
    for (int i = 0; i < 6; ++i)
        values.SetVectorParam(
            ShaderLab::kShaderVecCameraWorldClipPlanes0 + i,
            Vector4f(planes[i].m_Normal.x, planes[i].m_Normal.y, planes[i].m_Normal.z, planes[i].m_Distance));

    const float t = float(GetRenderTime());
    values.SetVectorParam(ShaderLab::kShaderVecTime, Vector4f(t / 20.0F, t, t * 2.0F, t * 3.0F));
    values.SetVectorParam(ShaderLab::kShaderVecSinTime,
                          Vector4f(std::sin(t / 8.0F), std::sin(t / 4.0F), std::sin(t / 2.0F), std::sin(t)));
    values.SetVectorParam(ShaderLab::kShaderVecCosTime,
                          Vector4f(std::cos(t / 8.0F), std::cos(t / 4.0F), std::cos(t / 2.0F), std::cos(t)));
    const float pi = 3.14159265358979F;
    // Each multiple of the time is wrapped at pi, so the values stay small however long the
    // program runs.
    values.SetVectorParam(ShaderLab::kShaderVecPiTime,
                          Vector4f(std::fmod(t, pi), std::fmod(2.0F * t, pi), std::fmod(3.0F * t, pi),
                                   std::fmod(4.0F * t, pi)));
    const float dt = ClampFrameDelta(GetRenderDeltaTime());
    const float sdt = ClampFrameDelta(GetRenderSmoothDeltaTime());
    values.SetVectorParam(ShaderLab::kShaderVecDeltaTime, Vector4f(dt, 1.0F / dt, sdt, 1.0F / sdt));

    // Read from the matrix in use, so a centred projection set explicitly reports its own planes
    // and not the camera's fields.
    const float n = GetProjectionNear();
    const float f = GetProjectionFar();
    values.SetVectorParam(ShaderLab::kShaderVecProjectionParams,
                          Vector4f(device->GetInvertProjection() ? -1.0F : 1.0F, n, f, 1.0F / f));
    const Rectf rect = GetPixelRect();
    const float w = rect.width;
    const float h = rect.height;
    // z and w carry the pixel size plus 1: a width of 800 gives 1.00125.
    values.SetVectorParam(ShaderLab::kShaderVecScreenParams,
                          Vector4f(w, h, 1.0F + 1.0F / w, 1.0F + 1.0F / h));
    // These let a shader turn depth d into a share of the far distance as 1 / (x * d + y). With
    // near 1 and far 100, x is -99 and y is 100, so d 0 gives 0.01 and d 1 gives 1.
    const float ratio = f / n;
    values.SetVectorParam(ShaderLab::kShaderVecZBufferParams,
                          Vector4f(1.0F - ratio, ratio, (1.0F - ratio) / f, ratio / f));
    // Mid grey is 0.5 in gamma space and about 0.214 in linear space.
    const float grey = GetActiveColorSpace() == kLinearColorSpace ? std::pow(0.5260649F, 2.4F) : 0.5F;
    values.SetVectorParam(ShaderLab::kShaderVecColorSpaceGrey, Vector4f(grey, grey, grey, 0.5F));
}

// The exits differ: a render refused as invalid still goes through FinishRender, while one nested
// in itself does not, because the outer render still needs the intermediate renderers. Exits after
// a script destroyed the camera touch no member and leave the cleaning up to RenderScope.
void Camera::Render(CullResults& results, int renderFlags)
{
    RenderManager* manager = GetRenderManager();
    if (!IsValidForRendering() || !results.valid || manager == nullptr || GetGfxDeviceUnchecked() == nullptr)
    {
        FinishRender(renderFlags);
        return;
    }
    if (m_IsRendering)
    {
        LogMessage(
            "Attempting to render from a camera that is currently rendering. Create a copy of the camera "
            "(Camear.CopyFrom) if you wish to do this.",
            0, "", __LINE__, 2, GetInstanceID());
        return;
    }
    m_IsRendering = true;
    const Vector3f position = GetPosition();
    m_Velocity = (position - m_LastPosition) * GetRenderInverseFrameTime();
    m_LastPosition = position;
    manager->SetCurrentCamera(this);
    if (m_RenderLoop == nullptr)
        m_RenderLoop = CreateRenderLoop(*this);
    // The local copy outlives the camera: m_RenderLoop cannot be read once a script has destroyed
    // it.
    RenderLoop* loop = m_RenderLoop;
    loop->rendering = true;
    // Scripts run from here on (pre- and post-render, render-object, image filters): the scene
    // keeps the nodes they remove until the render ends, and after each of them the camera checks
    // that it still exists before it reads itself again.
    RendererScene* scene = GetRendererScene();
    if (scene != nullptr)
        scene->BeginCallbacks();
    // The destructor runs on every way out below and uses only the loop and the scene, never the
    // camera. A null loop->camera means the camera died during this render, so the loop is cleaned
    // up and deleted here and the scene's render ended, as no FinishRender will follow.
    struct RenderScope
    {
        RenderLoop* loop;
        RendererScene* scene;
        ~RenderScope()
        {
            loop->rendering = false;
            if (scene != nullptr)
                scene->EndCallbacks();
            if (loop->camera == nullptr)
            {
                CleanUpAfterRenderLoop(*loop);
                DeleteRenderLoop(loop);
                if (scene != nullptr)
                    scene->EndCameraRender();
            }
        }
    } scope{loop, scene};
    // Asked after every callback. If the camera lives, culling entries the callback destroyed are
    // dropped before the next step reads them; if it is gone, the caller returns at once.
    auto destroyed = [&]()
    {
        if (loop->camera != nullptr)
            DropDestroyedCullEntries(results);
        return loop->camera == nullptr;
    };

    // Depth textures come first, so that SetupRender afterwards puts the camera's own matrices on
    // the device for the main pass.
    RenderDepthTextures(results);
    SetupRender(renderFlags | kRenderFlagPrepareImageFilters);
    // A replacement-shader render sends no pre- or post-render messages and skips flares,
    // render-object hooks and the GUI layer; the image filters still run.
    const bool replacement = (renderFlags & kRenderFlagReplacementShader) != 0;
    if (!replacement)
        if (Velto::GameObject* gameObject = GetGameObject())
        {
            gameObject->DispatchMessage(kOnPreRender);
            if (destroyed())
                return;
        }
    DoRenderLoop(*loop, GetRenderingPathForDevice(), results);
    if (destroyed())
        return;
    if (!replacement)
        if (Velto::GameObject* gameObject = GetGameObject())
        {
            gameObject->DispatchMessage(kOnPostRender);
            if (destroyed())
                return;
        }
    GfxDevice& device = GetGfxDevice();
    device.SetUserBackfaceMode(false);
    ProcessQueuedErrorShaders();

    // A copy: a step may add or remove tables.
    const std::vector<const CameraRenderHooks*> hookTables = RenderHookTables();
    const bool manual = (renderFlags & kRenderFlagExplicitShaderReplace) != 0;
    // A script may have switched the camera off during the render; the remaining drawing steps
    // then run only for a manual render.
    if (manual || GetEnabled())
    {
        if (!replacement)
        {
            bool flaresDrawn = false;
            for (const CameraRenderHooks* hooks : hookTables)
                if (hooks->renderFlares != nullptr)
                {
                    flaresDrawn = true;
                    hooks->renderFlares(*this);
                    if (destroyed())
                        return;
                }
            if (!flaresDrawn && s_RenderFlares != nullptr)
            {
                s_RenderFlares(*this);
                if (destroyed())
                    return;
            }
            for (const CameraRenderHooks* hooks : hookTables)
                if (hooks->invokeOnRenderObject != nullptr)
                {
                    hooks->invokeOnRenderObject();
                    if (destroyed())
                        return;
                }
        }
        RenderLoopImageFilters(*loop, GetTargetTexture(), false);
        if (destroyed())
            return;
        for (const CameraRenderHooks* hooks : hookTables)
            if (hooks->renderImageFilters != nullptr)
            {
                hooks->renderImageFilters(*this);
                if (destroyed())
                    return;
            }
    }
    // The intermediate texture is finished with, so from here GetRenderTargetRect gives the
    // camera's viewport again for the GUI layer.
    m_CurrentTargetTexture = m_TargetTexture;
    m_IsRendering = false;
    if (!replacement && (manual || GetEnabled()))
        for (const CameraRenderHooks* hooks : hookTables)
            if (hooks->renderGUILayer != nullptr)
            {
                hooks->renderGUILayer(*this);
                if (destroyed())
                    return;
            }
    CleanUpAfterRenderLoop(*loop);
    ReleaseDepthTextures();
    loop->rendering = false;
    if (scene != nullptr)
    {
        // Ended by hand because FinishRender applies the deferred removals next, once the
        // callbacks are over. The null below keeps RenderScope from ending them a second time.
        scene->EndCallbacks();
        scope.scene = nullptr;
    }
    FinishRender(renderFlags);
}

void Camera::FinishRender(int renderFlags)
{
    // A caller that renders the same intermediate renderers again passes the flag to keep them;
    // otherwise they last for one render.
    if ((renderFlags & kRenderFlagKeepIntermediateRenderers) == 0)
        m_IntermediateRenderers.Clear();
    // Every render, on-screen, off-screen or manual, applies the removals its callbacks deferred.
    if (RendererScene* scene = GetRendererScene())
        scene->EndCameraRender();
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    // The leading colons reach the free function, which this method's name hides.
    if (Velto::Material* material = GetSkyboxMaterial(*this))
        ::RenderSkybox(material, *this);
}

void Camera::DoClear()
{
    uint32_t mask = kGfxClearAll;
    // With a skybox material the colour is left alone, because the sky drawn just below supplies
    // it; without one the background colour is used after all.
    if (m_ClearFlags == kCameraClearSkybox)
        mask = GetSkyboxMaterial(*this) != nullptr ? kGfxClearDepth | kGfxClearStencil : kGfxClearAll;
    else if (m_ClearFlags == kCameraClearDepth)
        mask = kGfxClearDepth | kGfxClearStencil;
    else if (m_ClearFlags == kCameraClearDontClear)
        mask = 0;
    if (mask != 0)
        GraphicsHelper::Clear(mask, m_BackGroundColor.GetPtr(), 1.0F, 0);
    RenderSkybox();
}

void Camera::PrepareManualRender(Camera* camera)
{
    RenderManager* manager = GetRenderManager();
    if (manager == nullptr)
        return;
    // With a camera, its state is set up without the prepare flag, so no image filters are
    // prepared. With null, no camera is current and the null texture becomes the active target.
    manager->SetCurrentCamera(camera);
    if (camera != nullptr)
        camera->SetupRender(kRenderFlagExplicitShaderReplace | kRenderFlagSetRenderTarget);
    else
        RenderTexture::SetActive(nullptr);
}

// Renders this camera on request: saves the device state, culls, opens a frame if none is open,
// renders, and puts the state back unless kRenderFlagDontRestoreRenderState is given.
void Camera::RenderManually(int renderFlags, Shader* replacementShader, const core::string& replacementTag)
{
    RenderManager* manager = GetRenderManager();
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (manager == nullptr || device == nullptr)
        return;
    if (m_IsRendering)
    {
        LogMessage(
            "Attempting to render from a camera that is currently rendering. Create a copy of the camera "
            "(Camear.CopyFrom) if you wish to do this.",
            0, "", __LINE__, 2, GetInstanceID());
        return;
    }
    // Renderers are brought up to date first, so that culling sees objects moved since the last
    // update.
    UpdateAllRenderers();
    const bool restore = (renderFlags & kRenderFlagDontRestoreRenderState) == 0;
    // Kept as an instance ID, not a pointer: scripts in Render may destroy that camera, so it is
    // looked up again and checked for null afterwards.
    const int savedCamera =
        manager->GetCurrentCamera() != nullptr ? manager->GetCurrentCamera()->GetInstanceID() : 0;
    RenderTexture* savedTexture = RenderTexture::GetActive();
    int savedViewport[4];
    device->GetViewport(savedViewport);
    const Matrix4x4f savedWorld(device->GetWorldMatrix());
    const Matrix4x4f savedView(device->GetViewMatrix());
    const Matrix4x4f savedProjection(device->GetProjectionMatrix());

    manager->SetCurrentCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    CullResults results;
    const int tagID = replacementTag.empty() ? 0 : GetShaderTagID(replacementTag);
    if (replacementShader != nullptr)
        CullCamera(*this,
                   kCullLightsAndShadows | kCullEvenWhenDisabled |
                       (m_OcclusionCulling ? kCullUseOcclusion : 0),
                   results, replacementShader->GetInstanceID(), tagID, !replacementTag.empty());
    else
        CustomCull(0, 0, results);

    // A frame already open belongs to the caller; only one opened here is closed here.
    const bool beganFrame = !device->IsInsideFrame();
    bool valid = true;
    if (beganFrame)
    {
        device->BeginFrame();
        // With the device in no valid state the frame is closed at once, and both the render and
        // the restore are skipped.
        if (!device->IsValidState())
        {
            device->EndFrame();
            valid = false;
        }
    }
    if (valid)
    {
        int flags = renderFlags | kRenderFlagExplicitShaderReplace;
        if (replacementShader != nullptr)
            flags |= kRenderFlagExplicitShaderReplace | kRenderFlagReplacementShader;
        Render(results, flags);
    }
    else if (RendererScene* scene = GetRendererScene())
    {
        // Render did not run, so neither did FinishRender; the scene's part of it is done here.
        scene->EndCameraRender();
    }

    // Only locals are used from here on, since a script in Render may have destroyed this camera.
    if (restore && valid)
    {
        Camera* previous = PPtr<Camera>::FromInstanceID(savedCamera);
        manager->SetCurrentCamera(previous);
        // Refreshes the previous camera's shader values and current target without binding it. The
        // saved matrices go on afterwards because this call overwrites the view and projection.
        if (previous != nullptr)
            previous->SetupRender(0);
        RenderTexture::SetActive(savedTexture);
        device->SetViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
        device->SetProjectionMatrix(savedProjection.GetPtr());
        device->SetViewMatrix(savedView.GetPtr());
        device->SetWorldMatrix(savedWorld.GetPtr());
    }
    if (beganFrame && valid)
        device->EndFrame();
}

void Camera::Cull(CullResults& results)
{
    // A disabled camera gets no exemption here, unlike in CustomCull and RenderManually, which
    // pass kCullEvenWhenDisabled.
    CullCamera(*this, kCullLightsAndShadows | (m_OcclusionCulling ? kCullUseOcclusion : 0), results);
}

void Camera::CustomCull(int replacementShader, int replacementTag, CullResults& results)
{
    CullCamera(*this,
               kCullLightsAndShadows | kCullEvenWhenDisabled | (m_OcclusionCulling ? kCullUseOcclusion : 0),
               results, replacementShader, replacementTag, replacementTag != 0);
}

void Camera::Clear(bool colorOnly)
{
    uint32_t mask = ClearMaskForFlags(m_ClearFlags);
    if (colorOnly)
        mask &= kGfxClearColor;
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (mask == 0 || device == nullptr)
        return;
    ColorRGBAf color = m_BackGroundColor;
    if (GetActiveColorSpace() == 1)
        color = GammaToLinearSpace(color);
    RectInt rect = RoundRectToPixels(GetRenderTargetRect());
    FlipScreenRectForDevice(*device, int(GetScreenHeightForDevice()), rect);
    // A clear ignores the viewport but obeys the scissor, so the scissor is what keeps it inside
    // the camera's rectangle. It is switched off again for the draws that follow.
    device->SetScissorRect(rect.x, rect.y, rect.width, rect.height);
    GraphicsHelper::Clear(mask, color.GetPtr(), 1.0F, 0);
    device->DisableScissor();
}

void Camera::CopyFrom(const Camera& other)
{
    Velto::GameObject* mine = GetGameObject();
    Velto::GameObject* theirs = other.GetGameObject();
    if (mine != nullptr && theirs != nullptr)
    {
        Transform* to = mine->GetTransform();
        Transform* from = theirs->GetTransform();
        if (to != nullptr && from != nullptr)
        {
            // Scale is copied as the local value, position and rotation in world space, so the two
            // cameras coincide in place and direction even under different parents.
            to->SetLocalScale(from->GetLocalScale());
            to->SetPosition(from->GetPosition());
            to->SetRotation(Normalize(from->GetRotation()));
        }
        mine->SetLayer(theirs->GetLayer());
    }
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // Matrices, dirty flags and implicit flags travel together: a clean flag beside a matrix that
    // was not copied would make the getters return stale values.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    // The inverses are not copied, so they are marked and taken again on the next request.
    m_DirtyCameraToWorldMatrix = m_DirtyClipToWorldMatrix = true;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTexture = other.m_CurrentTargetTexture;
    std::copy(other.m_ColorSurfaces, other.m_ColorSurfaces + kCameraMaxColorBuffers, m_ColorSurfaces);
    m_ColorBufferCount = other.m_ColorBufferCount;
    m_DepthSurface = other.m_DepthSurface;
    m_TargetBufferTexture = other.m_TargetBufferTexture;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_ClearStencilAfterLightingPass = other.m_ClearStencilAfterLightingPass;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoConvergence = other.m_StereoConvergence;
    m_TargetDisplay = other.m_TargetDisplay;
    m_RenderingPath = other.m_RenderingPath;
    std::copy(other.m_LayerCullDistances, other.m_LayerCullDistances + kCameraLayerCount,
              m_LayerCullDistances);
    m_TransparencySortMode = other.m_TransparencySortMode;
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
    m_ImplicitProjectionMatrix = other.m_ImplicitProjectionMatrix;
}
