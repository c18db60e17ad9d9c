#pragma once
// Camera (20): the component through which the scene is seen. Its data, its serialized form, its
// registration with the render manager, its matrices (derived from the transform and parameters
// until a script sets one, each cached behind a dirty flag), its pixel rectangle, its target
// buffers and the conversions between world, screen and viewport space.
#include <cstdint>
#include <vector>

#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/renderloops/IntermediateRenderer.h"
#include "Runtime/core/geometry/Ray.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/textures/RenderTexture.h"

// A 32-bit layer mask, serialized as "BitField" with its one field "m_Bits".
struct BitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits");
    }
};

// One render target buffer: the render texture that owns it (null for the screen) and its surface
// (null for the back buffer's).
struct RenderBufferRef
{
    RenderTexture* texture = nullptr;
    RenderSurfaceHandle surface = nullptr;
};

enum CameraClearFlags
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepth = 3,
    kCameraClearDontClear = 4,
};

enum
{
    kCameraMaxColorBuffers = 4,
    kCameraLayerCount = 32,
};

struct CullResults;
struct ImageFilter;
class Cubemap;

class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Camera(int memLabel, int creationMode);
    ~Camera() override;

    // Records the old name of "orthographic" and the transform-changed handler.
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Skipped silently by culling and rendering when false.
    bool IsValidForRendering() const;

    // Matrices.
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    // "OnTransformChanged": the view follows the transform again on next use.
    void TransformChanged() { m_DirtyWorldToCameraMatrix = m_DirtyWorldToClipMatrix = true; }
    const Matrix4x4f& GetProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    const Matrix4x4f& GetWorldToClipMatrix() const;
    // Inverses, kept until the matrix they invert is recomputed or set.
    const Matrix4x4f& GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetClipToWorldMatrix() const;
    Matrix4x4f CalculateProjectionMatrixWithNear(float nearPlane) const;
    Matrix4x4f CalculateProjectionMatrixWithNearFar(float nearPlane, float farPlane) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;

    // Parameters.
    float GetNear() const { return m_NearClip; }
    void SetNear(float value);
    float GetFar() const { return m_FarClip; }
    void SetFar(float value);
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    int GetClearFlags() const { return int(m_ClearFlags); }
    void SetClearFlags(int flags) { m_ClearFlags = uint32_t(flags); }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool value) { m_OcclusionCulling = value; }
    void SetTargetDisplay(uint32_t display) { m_TargetDisplay = display; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    void SetStereoConvergence(float value) { m_StereoConvergence = value; }
    void SetStereoSeparation(float value) { m_StereoSeparation = value; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool value) { m_ClearStencilAfterLightingPass = value; }
    // Exactly 32 floats each way.
    void GetLayerCullDistances(float out[kCameraLayerCount]) const;
    void SetLayerCullDistances(const float distances[kCameraLayerCount]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool value) { m_LayerCullSpherical = value; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    // Replacement shader and tag.
    void SetReplacementShader(Shader* shader, const char* tag);
    void ResetReplacementShader();
    int GetReplacementShaderInstanceID() const { return m_ReplacementShader.GetInstanceID(); }
    const core::string& GetReplacementTag() const { return m_ReplacementTag; }

    // Viewport and pixel rectangles.
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    Rectf GetCameraTargetRect(bool zeroOrigin) const;
    Rectf GetPixelRect() const; // with the target origin at zero
    Rectf GetPixelRect(bool zeroOrigin) const;
    void SetPixelRect(const Rectf& rect);

    // Target buffers.
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    // Logs and leaves the camera unchanged when the buffers mix textures and screen or differ in size.
    void SetTargetBuffers(int colorCount, const RenderBufferRef* colorBuffers,
                          const RenderBufferRef& depthBuffer);
    int GetColorBufferCount() const { return m_ColorBufferCount; }
    RenderSurfaceHandle GetColorSurface(int index) const { return m_ColorSurfaces[index]; }
    RenderSurfaceHandle GetDepthSurface() const { return m_DepthSurface; }
    RenderTexture* GetTargetBufferTexture() const;
    RenderTexture* GetCurrentRenderTarget() const;
    bool GetStereoEnabled() const;

    // Conversions between world, screen and viewport space.
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToScreenPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector2f& point) const;
    Ray ViewportPointToRay(const Vector2f& point) const;
    float GetFarPlaneWorldWidth() const;

    // Renders the cull results (flags of CameraRenderFlags): velocity, target and viewport,
    // matrices and built-in values, OnPreRender, the render loop, OnPostRender, flares, image
    // effects and the GUI layer.
    // Scripts of the render may destroy the camera: nothing of it is read after they did.
    void Render(CullResults& results, int renderFlags);
    // Target, viewport, matrices and built-in shader values.
    void SetupRender(int renderFlags);
    void SetCameraShaderProps();
    // Clears the render target's area by the clear flags; colour only masks the rest away.
    void Clear(bool colorOnly = false);
    // The skybox when the clear flags ask for one and a skybox material exists.
    void RenderSkybox();
    // The script's clear: the background colour unconverted, then the skybox.
    void DoClear();
    // Update, cull and render from a script; the render state is saved and restored unless flag 8.
    void RenderManually(int renderFlags, Shader* replacementShader, const core::string& replacementTag);
    // Makes the camera current and sets it up with flags 3; null resets to the back buffer.
    static void PrepareManualRender(Camera* camera);
    bool IsRendering() const { return m_IsRendering; }
    // The render target the last setup chose (null: the back buffer).
    void SetCurrentRenderTarget(RenderTexture* texture)
    {
        m_CurrentTargetTexture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
    }
    struct RenderLoop* GetRenderLoop() const { return m_RenderLoop; }

    void CopyFrom(const Camera& other);

    // The image filters of behaviours on the camera's game object (script OnRenderImage).
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    struct RenderLoop& GetOrCreateRenderLoop();
    // HDR when asked for, supported by the device and not with forward multisampling.
    bool GetUsingHDR() const;
    // The render goes through an intermediate texture: deferred, or image filters without
    // multisampling.
    bool CalculateNeedsIntermediate() const;
    bool RendersStraightToBackBuffer(bool needsIntermediate) const;
    // The rendering path as the render loops take it (forward for -1 and for a deferred path the
    // device cannot run).
    int GetRenderingPathForDevice() const;

    // The depth and depth-normals textures the depth texture mode asks for, rendered before the
    // main render and given back to the pool at its end.
    void RenderDepthTextures(const CullResults& results);
    void ReleaseDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    // The faces of faceMask (bit i: face i, +X -X +Y -Y +Z -Z) rendered from the camera's position.
    bool RenderToCubemap(RenderTexture* cubemap, int faceMask);
    bool RenderToCubemap(Cubemap* cubemap, int faceMask);
    int GetCubemapFace() const { return m_CubemapFace; }
    // Both eyes with matrices offset by the stereo separation; the camera's own matrices and
    // implicit flags are back afterwards on every path.
    void RenderStereo(int renderFlags);
    // The HDR warnings of a loaded camera.
    void CheckHDRSupport();

    // Culling: flags 4 (plus 2 with occlusion culling); the custom form adds 1 and a replacement
    // shader. Set while the camera culls, so a cull from its own callbacks is refused.
    void Cull(CullResults& results);
    void CustomCull(int replacementShader, int replacementTag, CullResults& results);
    bool IsCulling() const { return m_IsCulling; }
    void SetCulling(bool culling) { m_IsCulling = culling; }
    bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }
    // The camera's own draw requests; emptied after each render unless the render keeps them.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // The camera's position and forward axis in the world.
    Vector3f GetPosition() const;
    Vector3f GetForward() const;

private:
    bool RenderCubeFaces(RenderTexture* target, int faceMask, Cubemap* readBack);
    // After a render: the camera's draw requests go (unless flag 0x40) and deferred removals apply.
    void FinishRender(int renderFlags);
    void SetTargetBuffersInternal(RenderTexture* texture, int count, const RenderSurfaceHandle* colorSurfaces,
                                  RenderSurfaceHandle depthSurface, RenderTexture* targetBufferTexture);
    void MarkMatricesDirty();
    void MarkProjectionDirty();
    void ReRegister();
    bool IsActiveAndEnabled() const;
    bool UnprojectScreenPoint(const RectInt& rect, const Vector3f& screen, Vector3f& out) const;
    Rectf GetRenderTargetRect() const;

    // Serialized.
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    BitField m_CullingMask;
    int32_t m_RenderingPath;
    PPtr<RenderTexture> m_TargetTexture;
    uint32_t m_TargetDisplay;
    bool m_HDR;
    bool m_OcclusionCulling;
    float m_StereoConvergence;
    float m_StereoSeparation;

    // Run-time state.
    uint32_t m_EventMask;
    float m_Aspect;
    int m_TransparencySortMode;
    int m_DepthTextureMode;
    bool m_ClearStencilAfterLightingPass;
    float m_LayerCullDistances[kCameraLayerCount];
    bool m_LayerCullSpherical;
    PPtr<Shader> m_ReplacementShader;
    core::string m_ReplacementTag;

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    Matrix4x4f m_SkewFreeProjection;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitSkewFreeProjection;
    bool m_ImplicitAspect;
    mutable bool m_DirtyWorldToCameraMatrix;
    mutable bool m_DirtyProjectionMatrix;
    mutable bool m_DirtyWorldToClipMatrix;
    // The conversions' inverses, with the position and forward axis taken from camera-to-world.
    mutable Matrix4x4f m_CameraToWorldMatrix;
    mutable Matrix4x4f m_ClipToWorldMatrix;
    mutable Vector3f m_CameraPosition;
    mutable Vector3f m_CameraForward;
    mutable bool m_DirtyCameraToWorldMatrix;
    mutable bool m_DirtyClipToWorldMatrix;

    Vector3f m_Velocity;
    Vector3f m_LastPosition;

    RenderSurfaceHandle m_ColorSurfaces[kCameraMaxColorBuffers];
    int m_ColorBufferCount;
    RenderSurfaceHandle m_DepthSurface;
    PPtr<RenderTexture> m_TargetBufferTexture;
    PPtr<RenderTexture> m_CurrentTargetTexture;
    bool m_IsCulling = false;
    bool m_IsRendering = false;
    struct RenderLoop* m_RenderLoop = nullptr;
    IntermediateRenderers m_IntermediateRenderers;
    RenderTexture* m_DepthTexture = nullptr;        // pooled, from the depth step to the render's end
    RenderTexture* m_DepthNormalsTexture = nullptr; // the same
    int m_CubemapFace = 0;
};

enum CameraRenderFlags
{
    kRenderFlagExplicitShaderReplace = 1, // manual: post-render steps even when disabled
    kRenderFlagSetRenderTarget = 2,
    kRenderFlagPrepareImageFilters = 4,
    kRenderFlagDontRestoreRenderState = 8,
    kRenderFlagSecondImageFilterTarget = 0x10,
    kRenderFlagReplacementShader = 0x20,
    kRenderFlagKeepIntermediateRenderers = 0x40,
};

// The post-render steps of systems above the cameras: lens flares of an enabled flare layer, the
// script OnRenderObject calls, the image effects and the GUI layer. Each system adds its own table
// with the steps it provides (the others null); a camera runs each step of every table in the
// order the tables were added.
struct CameraRenderHooks
{
    void (*renderFlares)(Camera& camera);
    void (*invokeOnRenderObject)();
    void (*renderImageFilters)(Camera& camera);
    // Draws the camera's GUI layer when it has an enabled one.
    void (*renderGUILayer)(Camera& camera);
};
// Adding a table twice keeps one entry; removing one that is not there does nothing.
void AddCameraRenderHooks(const CameraRenderHooks* hooks);
void RemoveCameraRenderHooks(const CameraRenderHooks* hooks);
// The lens flares' drawing, used when no added table has one (the flare manager installs it).
void SetCameraRenderFlaresFunction(void (*function)(Camera& camera));
// The added tables in order.
const std::vector<const CameraRenderHooks*>& GetCameraRenderHooks();

// The number of connected displays (at least 1); a camera whose target display is not below it
// disables itself when added. The player drives one display.
int GetDisplayCount();

// The camera's pixel rectangle with the origin at zero; without a camera the render manager's
// window at (0, 0).
Rectf GetCameraRectOrWindow(const Camera* camera);

template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", 2048);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", 2048);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 2048);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}
