// Bodies of VeltoEngine.Camera: projection and clipping, viewport rectangles, render targets, the
// matrices with their explicit and derived modes, the conversions between world, screen and
// viewport space, manual rendering, replacement shaders, per-layer cull distances and the camera
// lists. A body raises before it creates anything with a destructor, or as its last statement.
#include <mono/metadata/object.h>

#include <list>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/PlayerStartupServices.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/DisplayBindings.h"

namespace
{
// Camera::Render flags of the manual renders.
const int kRenderFlagsManual = 2;
// Contains the bit of kRenderFlagsManual: 10 is 2 plus 8.
const int kRenderFlagsManualDontRestore = 10;
const int kRenderingPathUsePlayerSettings = -1;

// A null, destroyed or foreign handle raises here, so the bodies below use the reference
// unchecked. Calling it first also keeps the raise ahead of any local with a destructor.
Camera& CameraOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Camera>(self);
}

RenderBufferRef BufferOf(const ScriptingRenderBuffer& buffer)
{
    RenderBufferRef result;
    // The script record names its texture by instance ID. An ID that finds nothing, or an object
    // that is not a RenderTexture, gives a null texture through dynamic_cast.
    result.texture = dynamic_cast<RenderTexture*>(Object::IDToPointer(buffer.m_RenderTextureInstanceID));
    // The surface handle is copied as it stands, whether or not the texture was found.
    result.surface = static_cast<RenderSurfaceHandle>(buffer.m_BufferPtr);
    return result;
}

// Plain fields.

float Camera_get_fieldOfView(MonoObject* self)
{
    return CameraOrThrow(self).GetFov();
}
void Camera_set_fieldOfView(MonoObject* self, float value)
{
    // The numeric setters in this group pass the script's value on unchanged; any limits on it are
    // up to Camera.
    CameraOrThrow(self).SetFov(value);
}
float Camera_get_nearClipPlane(MonoObject* self)
{
    return CameraOrThrow(self).GetNear();
}
void Camera_set_nearClipPlane(MonoObject* self, float value)
{
    CameraOrThrow(self).SetNear(value);
}
float Camera_get_farClipPlane(MonoObject* self)
{
    return CameraOrThrow(self).GetFar();
}
void Camera_set_farClipPlane(MonoObject* self, float value)
{
    CameraOrThrow(self).SetFar(value);
}
// Gives the stored setting, which may be -1 for "use player settings"; actualRenderingPath gives
// the resolved one.
int Camera_get_renderingPath(MonoObject* self)
{
    return CameraOrThrow(self).GetRenderingPath();
}
void Camera_set_renderingPath(MonoObject* self, int path)
{
    CameraOrThrow(self).SetRenderingPath(path);
}
// "Use player settings" resolves to the player's mobile rendering path.
int Camera_get_actualRenderingPath(MonoObject* self)
{
    const int path = CameraOrThrow(self).GetRenderingPath();
    // An explicit choice is returned as it is. Only -1 goes on to the player settings.
    if (path != kRenderingPathUsePlayerSettings)
        return path;
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    // Without player settings the answer is 1, so the caller never sees -1 merely because the
    // settings are absent.
    return settings != nullptr ? settings->GetMobileRenderingPath() : 1;
}
// HDR needs render textures.
MonoBoolean Camera_get_hdr(MonoObject* self)
{
    // The && binds tighter than the ?:, so both conditions must hold for 1. The setter stores the
    // flag without this test, so a script can set true and still read false while render textures
    // are disabled.
    return CameraOrThrow(self).GetHDR() && RenderTexture::IsEnabled() ? 1 : 0;
}
void Camera_set_hdr(MonoObject* self, MonoBoolean value)
{
    CameraOrThrow(self).SetHDR(value != 0);
}
float Camera_get_orthographicSize(MonoObject* self)
{
    return CameraOrThrow(self).GetOrthographicSize();
}
void Camera_set_orthographicSize(MonoObject* self, float value)
{
    CameraOrThrow(self).SetOrthographicSize(value);
}
MonoBoolean Camera_get_orthographic(MonoObject* self)
{
    return CameraOrThrow(self).GetOrthographic() ? 1 : 0;
}
void Camera_set_orthographic(MonoObject* self, MonoBoolean value)
{
    CameraOrThrow(self).SetOrthographic(value != 0);
}
int Camera_get_transparencySortMode(MonoObject* self)
{
    return CameraOrThrow(self).GetTransparencySortMode();
}
void Camera_set_transparencySortMode(MonoObject* self, int mode)
{
    CameraOrThrow(self).SetTransparencySortMode(mode);
}
float Camera_get_depth(MonoObject* self)
{
    return CameraOrThrow(self).GetDepth();
}
void Camera_set_depth(MonoObject* self, float depth)
{
    CameraOrThrow(self).SetDepth(depth);
}
float Camera_get_aspect(MonoObject* self)
{
    return CameraOrThrow(self).GetAspect();
}
void Camera_set_aspect(MonoObject* self, float aspect)
{
    CameraOrThrow(self).SetAspect(aspect);
}
int Camera_get_cullingMask(MonoObject* self)
{
    // The mask is unsigned in the engine and signed in scripts. The casts keep all 32 bits: -1
    // from a script is stored as 0xFFFFFFFF and reads back as -1. eventMask works the same way.
    return int(CameraOrThrow(self).GetCullingMask());
}
void Camera_set_cullingMask(MonoObject* self, int mask)
{
    CameraOrThrow(self).SetCullingMask(uint32_t(mask));
}
int Camera_get_eventMask(MonoObject* self)
{
    return int(CameraOrThrow(self).GetEventMask());
}
void Camera_set_eventMask(MonoObject* self, int mask)
{
    CameraOrThrow(self).SetEventMask(uint32_t(mask));
}
// Struct values travel by address. A bad handle raises before the store, so the caller's variable
// is left as it was.
void Camera_INTERNAL_get_backgroundColor(MonoObject* self, ColorRGBAf* value)
{
    *value = CameraOrThrow(self).GetBackgroundColor();
}
void Camera_INTERNAL_set_backgroundColor(MonoObject* self, const ColorRGBAf* value)
{
    CameraOrThrow(self).SetBackgroundColor(*value);
}
void Camera_INTERNAL_get_rect(MonoObject* self, Rectf* value)
{
    *value = CameraOrThrow(self).GetNormalizedViewportRect();
}
void Camera_INTERNAL_set_rect(MonoObject* self, const Rectf* value)
{
    CameraOrThrow(self).SetNormalizedViewportRect(*value);
}
void Camera_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
{
    *value = CameraOrThrow(self).GetPixelRect();
}
void Camera_INTERNAL_set_pixelRect(MonoObject* self, const Rectf* value)
{
    CameraOrThrow(self).SetPixelRect(*value);
}
MonoObject* Camera_get_targetTexture(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(CameraOrThrow(self).GetTargetTexture());
}
void Camera_set_targetTexture(MonoObject* self, MonoObject* texture)
{
    Camera& camera = CameraOrThrow(self);
    // Only the camera handle can raise. A null, destroyed or foreign texture reaches
    // SetTargetTexture as null.
    camera.SetTargetTexture(ScriptingObjectToObjectOf<RenderTexture>(texture));
}
float Camera_get_pixelWidth(MonoObject* self)
{
    // Taken from the pixel rectangle on each call and not stored separately, so width and height
    // always agree with what pixelRect reports.
    return CameraOrThrow(self).GetPixelRect().width;
}
float Camera_get_pixelHeight(MonoObject* self)
{
    return CameraOrThrow(self).GetPixelRect().height;
}
int Camera_get_clearFlags(MonoObject* self)
{
    return CameraOrThrow(self).GetClearFlags();
}
void Camera_set_clearFlags(MonoObject* self, int flags)
{
    CameraOrThrow(self).SetClearFlags(flags);
}
MonoBoolean Camera_get_stereoEnabled(MonoObject* self)
{
    return CameraOrThrow(self).GetStereoEnabled() ? 1 : 0;
}
float Camera_get_stereoSeparation(MonoObject* self)
{
    return CameraOrThrow(self).GetStereoSeparation();
}
void Camera_set_stereoSeparation(MonoObject* self, float value)
{
    CameraOrThrow(self).SetStereoSeparation(value);
}
float Camera_get_stereoConvergence(MonoObject* self)
{
    return CameraOrThrow(self).GetStereoConvergence();
}
void Camera_set_stereoConvergence(MonoObject* self, float value)
{
    CameraOrThrow(self).SetStereoConvergence(value);
}
MonoBoolean Camera_get_useOcclusionCulling(MonoObject* self)
{
    return CameraOrThrow(self).GetOcclusionCulling() ? 1 : 0;
}
void Camera_set_useOcclusionCulling(MonoObject* self, MonoBoolean value)
{
    CameraOrThrow(self).SetOcclusionCulling(value != 0);
}
MonoBoolean Camera_get_layerCullSpherical(MonoObject* self)
{
    return CameraOrThrow(self).GetLayerCullSpherical() ? 1 : 0;
}
void Camera_set_layerCullSpherical(MonoObject* self, MonoBoolean value)
{
    CameraOrThrow(self).SetLayerCullSpherical(value != 0);
}
int Camera_get_depthTextureMode(MonoObject* self)
{
    return CameraOrThrow(self).GetDepthTextureMode();
}
void Camera_set_depthTextureMode(MonoObject* self, int mode)
{
    CameraOrThrow(self).SetDepthTextureMode(mode);
}
MonoBoolean Camera_get_clearStencilAfterLightingPass(MonoObject* self)
{
    return CameraOrThrow(self).GetClearStencilAfterLightingPass() ? 1 : 0;
}
void Camera_set_clearStencilAfterLightingPass(MonoObject* self, MonoBoolean value)
{
    CameraOrThrow(self).SetClearStencilAfterLightingPass(value != 0);
}

// Matrices.

void Camera_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    *value = CameraOrThrow(self).GetVelocity();
}
void Camera_INTERNAL_get_cameraToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = CameraOrThrow(self).GetCameraToWorldMatrix();
}
void Camera_INTERNAL_get_worldToCameraMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = CameraOrThrow(self).GetWorldToCameraMatrix();
}
void Camera_INTERNAL_set_worldToCameraMatrix(MonoObject* self, const Matrix4x4f* value)
{
    CameraOrThrow(self).SetWorldToCameraMatrix(*value);
}
// Counterpart of the worldToCameraMatrix setter. The projection matrix has the same pair of calls,
// and the aspect has its own reset.
void Camera_INTERNAL_CALL_ResetWorldToCameraMatrix(MonoObject* self)
{
    CameraOrThrow(self).ResetWorldToCameraMatrix();
}
void Camera_INTERNAL_get_projectionMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = CameraOrThrow(self).GetProjectionMatrix();
}
void Camera_INTERNAL_set_projectionMatrix(MonoObject* self, const Matrix4x4f* value)
{
    CameraOrThrow(self).SetProjectionMatrix(*value);
}
void Camera_INTERNAL_CALL_ResetProjectionMatrix(MonoObject* self)
{
    CameraOrThrow(self).ResetProjectionMatrix();
}
void Camera_INTERNAL_CALL_ResetAspect(MonoObject* self)
{
    CameraOrThrow(self).ResetAspect();
}

// Zero stays zero, unlike a two-way sign: 0.2 gives 1, -3 gives -1 and 0 gives 0.
// CalculateObliqueMatrix relies on this for a plane that does not lean in x or y.
float Sign(float value)
{
    return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f;
}

// The projection with its near plane replaced by the camera-space clip plane; the camera keeps
// its own projection.
Matrix4x4f Camera_INTERNAL_CALL_CalculateObliqueMatrix(MonoObject* self, const Vector4f* clipPlane)
{
    const Matrix4x4f projection = CameraOrThrow(self).GetProjectionMatrix();
    // Starts as a full copy because only row 2, the depth row, is replaced; x, y and w of a
    // projected point stay the same.
    Matrix4x4f result = projection;
    Matrix4x4f inverse;
    InvertMatrix4x4Full(projection, inverse);
    // A clip-space point on the far plane (z = w = 1), on the side the plane's normal leans to. A
    // plane with x = -0.5 and y = 0 gives (-1, 0, 1, 1).
    const float corner[4] = {Sign(clipPlane->x), Sign(clipPlane->y), 1.0f, 1.0f};
    float q[4];
    // Carries the corner back to camera space: q is the inverse projection times the corner, so
    // projecting q gives the corner again.
    for (int row = 0; row < 4; ++row)
    {
        q[row] = 0.0f;
        for (int column = 0; column < 4; ++column)
            q[row] += inverse.Get(row, column) * corner[column];
    }
    const float plane[4] = {clipPlane->x, clipPlane->y, clipPlane->z, clipPlane->w};
    // The plane must not pass through q, because this value is the divisor in the next step.
    const float dot = plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3] * q[3];
    // Scaled so that q keeps its depth: the new row 2 times q is a * dot minus row 3 times q,
    // which is 2 - 1 = 1, the corner's z. Points on the clip plane itself get z = -w, which is the
    // near plane.
    const float a = 2.0f / dot;
    // With near 1, far 3 and a bottom row of (0, 0, -1, 0), the plane (0, 0, -1, -1) gives q = (0,
    // 0, -1, 1/3), dot = 2/3 and a = 3. Row 2 becomes (0, 0, -2, -3), the row the projection
    // already had, as this plane is its own near plane.
    for (int column = 0; column < 4; ++column)
        result.Get(2, column) = a * plane[column] - projection.Get(3, column);
    return result;
}

// Render targets and rendering.

void Camera_SetTargetBuffersImpl(MonoObject* self, const ScriptingRenderBuffer* color,
                                 const ScriptingRenderBuffer* depth)
{
    Camera& camera = CameraOrThrow(self);
    // Kept in a named local because SetTargetBuffers takes the color buffers by pointer; this is
    // the one-element case of the MRT call below.
    const RenderBufferRef colorBuffer = BufferOf(*color);
    camera.SetTargetBuffers(1, &colorBuffer, BufferOf(*depth));
}

void Camera_SetTargetBuffersMRTImpl(MonoObject* self, MonoArray* colors, const ScriptingRenderBuffer* depth)
{
    Camera& camera = CameraOrThrow(self);
    // A null array counts as zero buffers and so ends in the same logged error as an empty one.
    const int count = colors != nullptr ? ScriptingArrayLength(colors) : 0;
    // Must come before the copy: the local array has kCameraMaxColorBuffers slots, and a larger
    // count would write past its end. On failure the camera keeps its current targets.
    if (count < 1 || count > kCameraMaxColorBuffers)
    {
        VELTO_LOG_ERROR("Invalid color buffer count for SetTargetBuffers");
        return;
    }
    RenderBufferRef colorBuffers[kCameraMaxColorBuffers];
    for (int i = 0; i < count; ++i)
        colorBuffers[i] = BufferOf(GetScriptingArrayElement<ScriptingRenderBuffer>(colors, i));
    camera.SetTargetBuffers(count, colorBuffers, BufferOf(*depth));
}

void Camera_DoClear(MonoObject* self)
{
    CameraOrThrow(self).DoClear();
}

// Shared end of the three manual renders, which differ only in flags, shader and tag.
void RenderManually(Camera& camera, int flags, Shader* shader, const char* tag)
{
    camera.RenderManually(flags, shader, core::string(tag));
}

void Camera_Render(MonoObject* self)
{
    // No shader and an empty tag: the camera draws without a replacement.
    RenderManually(CameraOrThrow(self), kRenderFlagsManual, nullptr, "");
}

void Camera_RenderWithShader(MonoObject* self, MonoObject* shader, MonoString* tag)
{
    // Resolved before the tag is converted, because a raise never returns and would skip the
    // destructor of the std::string.
    Camera& camera = CameraOrThrow(self);
    const std::string text = ScriptingStringToStdString(tag);
    // A null or destroyed shader does not raise; it is passed on as null, as in Camera_Render. The
    // tag pointer stays good for the whole call because text outlives it.
    RenderManually(camera, kRenderFlagsManual, ScriptingObjectToObjectOf<Shader>(shader), text.c_str());
}

void Camera_RenderDontRestore(MonoObject* self)
{
    // Same as Camera_Render except for the additional flag bit.
    RenderManually(CameraOrThrow(self), kRenderFlagsManualDontRestore, nullptr, "");
}

void Camera_SetReplacementShader(MonoObject* self, MonoObject* shader, MonoString* tag)
{
    // Same order as in RenderWithShader: the camera first, then the string. This body hands the
    // shader and tag to the camera and starts no render itself.
    Camera& camera = CameraOrThrow(self);
    const std::string text = ScriptingStringToStdString(tag);
    camera.SetReplacementShader(ScriptingObjectToObjectOf<Shader>(shader), text.c_str());
}

void Camera_INTERNAL_CALL_ResetReplacementShader(MonoObject* self)
{
    CameraOrThrow(self).ResetReplacementShader();
}

MonoArray* Camera_get_layerCullDistances(MonoObject* self)
{
    // Filled on the stack and then copied to a new managed array. Scripts thus hold a copy:
    // changing an element has no effect on the camera until the whole array is assigned back.
    float distances[kCameraLayerCount];
    CameraOrThrow(self).GetLayerCullDistances(distances);
    MonoArray* result = NewScriptingArray(GetCommonScriptingHandles().single, kCameraLayerCount);
    for (int i = 0; i < kCameraLayerCount; ++i)
        GetScriptingArrayElement<float>(result, i) = distances[i];
    return result;
}

void Camera_set_layerCullDistances(MonoObject* self, MonoArray* distances)
{
    // Null is tested first because the length check below reads the array.
    if (distances == nullptr)
        RaiseNullReferenceException("(null)");
    // The length must match exactly, since the loop below reads kCameraLayerCount elements
    // whatever the array holds. An array of 31 or 33 raises, and the camera keeps its old
    // distances.
    if (ScriptingArrayLength(distances) != kCameraLayerCount)
        RaiseVeltoException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    // Resolved after the array checks, so when both the array and the camera are bad, the script
    // sees the array's error.
    Camera& camera = CameraOrThrow(self);
    float values[kCameraLayerCount];
    for (int i = 0; i < kCameraLayerCount; ++i)
        values[i] = GetScriptingArrayElement<float>(distances, i);
    camera.SetLayerCullDistances(values);
}

void Camera_CopyFrom(MonoObject* self, MonoObject* other)
{
    Camera& camera = CameraOrThrow(self);
    // The two handles are treated differently: a bad target raises, while a bad source only logs
    // an error and leaves the target camera unchanged.
    Camera* source = ScriptingObjectToObjectOf<Camera>(other);
    if (source == nullptr)
    {
        VELTO_LOG_ERROR("Camera to copy from must not be null");
        return;
    }
    camera.CopyFrom(*source);
}

MonoBoolean Camera_IsFiltered(MonoObject*, MonoObject*)
{
    return 1;
}

// Conversions.

Vector3f Camera_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f* point)
{
    return CameraOrThrow(self).WorldToScreenPoint(*point);
}
Vector3f Camera_INTERNAL_CALL_WorldToViewportPoint(MonoObject* self, const Vector3f* point)
{
    return CameraOrThrow(self).WorldToViewportPoint(*point);
}
Vector3f Camera_INTERNAL_CALL_ViewportToWorldPoint(MonoObject* self, const Vector3f* point)
{
    return CameraOrThrow(self).ViewportToWorldPoint(*point);
}
Vector3f Camera_INTERNAL_CALL_ScreenToWorldPoint(MonoObject* self, const Vector3f* point)
{
    return CameraOrThrow(self).ScreenToWorldPoint(*point);
}
Vector3f Camera_INTERNAL_CALL_ScreenToViewportPoint(MonoObject* self, const Vector3f* point)
{
    return CameraOrThrow(self).ScreenToViewportPoint(*point);
}
Vector3f Camera_INTERNAL_CALL_ViewportToScreenPoint(MonoObject* self, const Vector3f* point)
{
    return CameraOrThrow(self).ViewportToScreenPoint(*point);
}
Ray Camera_INTERNAL_CALL_ViewportPointToRay(MonoObject* self, const Vector3f* point)
{
    // Only x and y choose the ray; z is dropped, so (0.5, 0.5, 7) and (0.5, 0.5, 0) give the same
    // one. ScreenPointToRay does the same with pixel positions.
    return CameraOrThrow(self).ViewportPointToRay(Vector2f(point->x, point->y));
}
Ray Camera_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* point)
{
    return CameraOrThrow(self).ScreenPointToRay(Vector2f(point->x, point->y));
}

// The camera lists.

MonoObject* Camera_get_main()
{
    return GetOrCreateScriptingWrapper(FindMainCamera());
}

MonoObject* Camera_get_current()
{
    RenderManager* manager = GetRenderManager();
    // Without a render manager there is no current camera, and the lookup goes on with null
    // instead of failing.
    return GetOrCreateScriptingWrapper(manager != nullptr ? manager->GetCurrentCamera() : nullptr);
}

int Camera_get_allCamerasCount()
{
    RenderManager* manager = GetRenderManager();
    // The same absence counts as zero cameras, so allCameras then asks for an array of length
    // zero.
    return manager != nullptr ? manager->GetAllCamerasCount() : 0;
}

// On-screen cameras, then off-screen ones, each list in depth order; the slots after them null.
void FillCameras(MonoArray* cameras)
{
    RenderManager* manager = GetRenderManager();
    const int length = ScriptingArrayLength(cameras);
    // Shared by both lists and the closing loop, so the off-screen cameras follow the on-screen
    // ones without a gap.
    int index = 0;
    if (manager != nullptr)
    {
        // Pointers to the two lists, so one loop covers both in a fixed order without copying
        // either.
        for (const RenderManager::CameraList* list :
             {&manager->GetOnscreenCameras(), &manager->GetOffscreenCameras()})
        {
            for (int instanceID : *list)
            {
                // Keeps the writes inside the array when the lists hold more cameras than it has
                // slots; the extra ones are skipped.
                if (index < length)
                    SetScriptingArrayObjectElement(
                        cameras, index, GetOrCreateScriptingWrapper(Object::IDToPointer(instanceID)));
                // Counts skipped cameras too. With three cameras and two slots, index ends at 3
                // and the closing loop does nothing.
                ++index;
            }
        }
    }
    // Clears what is left. Two on-screen cameras and one off-screen camera in an array of five
    // fill slots 0 to 2, and slots 3 and 4 become null, so no entries from an earlier call remain.
    for (; index < length; ++index)
        SetScriptingArrayObjectElement(cameras, index, nullptr);
}

MonoArray* Camera_get_allCameras()
{
    // Sized from the camera count, with the Camera class as element type; FillCameras then does
    // the same work as for an array supplied by the script.
    MonoArray* cameras = NewScriptingArray(GetCommonScriptingHandles().camera, Camera_get_allCamerasCount());
    FillCameras(cameras);
    return cameras;
}

int Camera_GetAllCameras(MonoArray* cameras)
{
    if (cameras == nullptr)
        RaiseNullReferenceException("(null)");
    const int count = Camera_get_allCamerasCount();
    // A longer array is accepted and its tail set to null; a shorter one raises before anything is
    // written. With three cameras, length 2 raises and length 5 returns 3.
    if (ScriptingArrayLength(cameras) < count)
        RaiseArgumentException(
            "Passed in array to fill with cameras is to small to hold the number of cameras. "
            "Use Camera.allCamerasCount to get the needed size.");
    FillCameras(cameras);
    // The number of cameras, not the array length, so the script knows where the valid entries
    // end.
    return count;
}

float Camera_GetScreenWidth()
{
    // GetScreenSize fills both values at once, so the height is fetched too and dropped. This is
    // the player's screen size and does not depend on a camera, unlike pixelWidth.
    int width = 0;
    int height = 0;
    GetPlayerStartupServices().GetScreenSize(width, height);
    return float(width);
}

float Camera_GetScreenHeight()
{
    int width = 0;
    int height = 0;
    GetPlayerStartupServices().GetScreenSize(width, height);
    return float(height);
}

// A camera becomes the current one for immediate drawing; null goes back to none.
void Camera_SetupCurrent(MonoObject* camera)
{
    // Does not go through CameraOrThrow, because null is a valid argument here. A destroyed or
    // foreign handle also turns into null and so counts as no camera.
    Camera::PrepareManualRender(ScriptingObjectToObjectOf<Camera>(camera));
}

} // namespace

// Expands the Camera group's manifest entries into a table of the bodies above, so a name in the
// manifest and its body here must be changed together.
VELTO_DEFINE_ICALL_GROUP(Camera)
