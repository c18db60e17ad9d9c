// The camera's extra renders around its main one: image filters and the intermediate texture
// choice, the depth and depth-normals textures, rendering into the six faces of a cube map,
// rendering both stereo eyes, and the HDR warnings of a loaded camera.
#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/effects/DepthTextures.h"
#include "Runtime/camera/effects/ImageFilters.h"
#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Runtime/textures/images/TextureFormat.h"

namespace
{
// Returns null in three cases: no script mapper yet, no shader of that name, or a shader the
// device does not support. Callers therefore need a single null test.
Shader* FindSupportedShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    if (shader == nullptr)
        return nullptr;
    // Parsing comes first so that the support test below is asked of a parsed shader.
    shader->ParseIfNeeded();
    return shader->IsSupported() ? shader : nullptr;
}

int SoftParticlesKeyword()
{
    // The name is looked up on the first call and the index kept, so the per-camera toggling in
    // RenderDepthTextures costs no string search.
    static const int s_Keyword = GetShaderKeywordIndex("SOFTPARTICLES_ON");
    return s_Keyword;
}

// The rows of each face's view rotation; the camera looks along its -z.
const float kCubeFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Device state a cube-map render leaves as it found: viewport, active texture, current camera and
// the three matrices.
struct SavedRenderState
{
    // Filled by the constructor, so an instance has to be created before the first device or
    // camera change it is meant to undo.
    int viewport[4];
    RenderTexture* active;
    // Held as an instance ID, 0 for no camera, and resolved again in Restore. A camera destroyed
    // by a script during the faces is then not reached through a stale pointer.
    int camera;
    Matrix4x4f world, view, projection;

    SavedRenderState()
    {
        GfxDevice& device = GetGfxDevice();
        device.GetViewport(viewport);
        active = RenderTexture::GetActive();
        Camera* current = GetRenderManager() != nullptr ? GetRenderManager()->GetCurrentCamera() : nullptr;
        camera = current != nullptr ? current->GetInstanceID() : 0;
        world = Matrix4x4f(device.GetWorldMatrix());
        view = Matrix4x4f(device.GetViewMatrix());
        projection = Matrix4x4f(device.GetProjectionMatrix());
    }
    void Restore() const
    {
        GfxDevice& device = GetGfxDevice();
        if (RenderManager* manager = GetRenderManager())
            manager->SetCurrentCamera(PPtr<Camera>::FromInstanceID(camera));
        // The target is bound before the viewport is set, the same order the face loop uses, so
        // that binding cannot override the restored viewport.
        RenderTexture::SetActive(active);
        device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        device.SetProjectionMatrix(projection.GetPtr());
        device.SetViewMatrix(view.GetPtr());
        device.SetWorldMatrix(world.GetPtr());
    }
};
} // namespace

Shader* GetDepthTextureShader()
{
    return FindSupportedShader("Hidden/Camera-DepthTexture");
}

Shader* GetDepthNormalsTextureShader()
{
    return FindSupportedShader("Hidden/Camera-DepthNormalTexture");
}

bool CanSamplePrePassDepth()
{
    // Depth render textures that are real depth textures: the pre-pass reads the target's own.
    return gGraphicsCaps.hasRenderTargetDepthTexture;
}

// ---- Image filters and the intermediate texture.

RenderLoop& Camera::GetOrCreateRenderLoop()
{
    // Created on first use. A camera that never had a filter may have no loop at all, which is why
    // RemoveImageFilter and CalculateNeedsIntermediate test the pointer instead of calling this.
    if (m_RenderLoop == nullptr)
        m_RenderLoop = CreateRenderLoop(*this);
    return *m_RenderLoop;
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    GetOrCreateRenderLoop().imageFilters.AddFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    // Removal matches on behaviour and callback only; the other fields of the passed filter play
    // no part.
    if (m_RenderLoop != nullptr)
        m_RenderLoop->imageFilters.RemoveFilter(filter.behaviour, filter.callback);
}

// Reduces the requested path to one the device can run. The pre-pass without deferred lighting
// support becomes forward, vertex lit stays as it is, and every other value also becomes forward.
int Camera::GetRenderingPathForDevice() const
{
    if (m_RenderingPath == kRenderPathPrePass && gGraphicsCaps.supportsDeferredLighting)
        return kRenderPathPrePass;
    return m_RenderingPath == kRenderPathVertexLit ? kRenderPathVertexLit : kRenderPathForward;
}

bool Camera::GetUsingHDR() const
{
    // The unchecked getter lets this be asked before a device exists; the answer is then false.
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (!m_HDR || device == nullptr)
        return false;
    const int format = device->GetDefaultHDRRenderTextureFormat();
    // The range test has to precede the table lookup, since the device's format value is used
    // directly as the index.
    if (format < 0 || format >= kGraphicsCapsRenderTextureFormatCount ||
        !gGraphicsCaps.supportsRenderTextureFormat[format])
        return false;
    // Antialiasing rules HDR out except in the pre-pass path. The device's path is tested, not the
    // requested one, so a pre-pass camera that falls back to forward loses HDR as well.
    return GetRenderQuality().antiAliasing == 0 || GetRenderingPathForDevice() == kRenderPathPrePass;
}

// The order of the tests decides. The pre-pass needs the texture whatever else is set; after that,
// multisampling of 2 or more rules it out even when filters exist; only then do filters ask for
// it.
bool Camera::CalculateNeedsIntermediate() const
{
    if (GetRenderingPathForDevice() == kRenderPathPrePass)
        return true;
    if (gGraphicsCaps.hasMultiSample && GetRenderQuality().antiAliasing > 1)
        return false;
    return m_RenderLoop != nullptr && m_RenderLoop->imageFilters.HasFilters();
}

bool Camera::RendersStraightToBackBuffer(bool needsIntermediate) const
{
    if (needsIntermediate || GetTargetTexture() != nullptr)
        return false;
    // A missing first color surface counts as the back buffer; only a surface that is set and is
    // not the back buffer rules direct rendering out.
    if (m_ColorSurfaces[0] != nullptr && !m_ColorSurfaces[0]->backBuffer)
        return false;
    const bool multisampled = GetRenderQuality().antiAliasing >= 2 && gGraphicsCaps.hasMultiSample;
    // Without multisampling, a camera that clears to skybox or solid color answers false here,
    // while one with any other clear mode answers true because it draws over what the back buffer
    // already holds.
    return multisampled || (m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor);
}

// ---- Depth textures.

void Camera::ReleaseDepthTextures()
{
    if (GetGfxDeviceUnchecked() == nullptr)
        return;
    if (m_DepthTexture != nullptr)
        GetTempBufferPool().ReleaseTempBuffer(m_DepthTexture);
    if (m_DepthNormalsTexture != nullptr)
        GetTempBufferPool().ReleaseTempBuffer(m_DepthNormalsTexture);
    // Nulling both makes a second call harmless: nothing is handed to the pool twice.
    m_DepthTexture = m_DepthNormalsTexture = nullptr;
}

void Camera::RenderDepthTextures(const CullResults& results)
{
    // The keyword is global, so it is switched off first to keep one camera's setting from
    // reaching the next. The early returns below then leave it off unless this camera turned it
    // on.
    GlobalShaderKeywords.Disable(SoftParticlesKeyword());
    // A bit mask: 1 asks for the depth texture, 2 for depth with normals. The loop below walks the
    // same bits as kind 0 and kind 1.
    int mode = m_DepthTextureMode;
    const bool deferred = GetRenderingPathForDevice() == kRenderPathPrePass;
    const RenderQualityValues quality = GetRenderQuality();
    // Example: a requested mode of 3 becomes 2 and then 0 where pre-pass depth can be sampled, so
    // nothing is drawn here. Where it cannot, 3 stays 3 and then becomes 1, so depth alone is
    // rendered.
    if (deferred)
    {
        // The pre-pass gives normals, and depth wherever the device can sample it.
        mode = CanSamplePrePassDepth() ? mode & ~1 : mode | 1;
        mode &= ~2;
        // Enabled before the test for mode 0, because the deferred path has depth for soft
        // particles even when no texture is rendered below.
        if (quality.softParticles)
            GlobalShaderKeywords.Enable(SoftParticlesKeyword());
    }
    if (mode == 0 || !RenderTexture::IsEnabled() || gGraphicsCaps.shaderLevel < 20 ||
        !gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth])
        return;
    if (quality.softParticles && (mode & 1) != 0)
        GlobalShaderKeywords.Enable(SoftParticlesKeyword());
    if (!IsValidForRendering())
        return;

    GfxDevice& device = GetGfxDevice();
    bool renderedDepth = false;
    for (int kind = 0; kind < 2; ++kind)
    {
        if ((mode & (1 << kind)) == 0)
            continue;
        // A reference to the member pointer, so the release, the null and the final assignment
        // below all act on the camera's own field.
        RenderTexture*& held = kind == 0 ? m_DepthTexture : m_DepthNormalsTexture;
        if (held != nullptr)
            GetTempBufferPool().ReleaseTempBuffer(held);
        // Cleared before anything can fail, so that the two skips below leave null and not a
        // texture already returned to the pool.
        held = nullptr;
        Shader* shader = kind == 0 ? GetDepthTextureShader() : GetDepthNormalsTextureShader();
        if (shader == nullptr)
            continue;
        RenderTexture* texture = GetTempBufferPool().GetTempBuffer(
            -1, -1, kDepthFormat24, kind == 0 ? kRTFormatDepth : kRTFormatRGBA32, 0, kRTReadWriteLinear, 1);
        if (texture == nullptr)
            continue;
        texture->SetFilterMode(0);
        RenderTexture::SetActive(texture);
        // The size was requested as -1 by -1, so the viewport is taken from the texture that was
        // actually handed out.
        device.SetViewport(0, 0, texture->GetWidth(), texture->GetHeight());
        const float depthClear[4] = {1.0F, 1.0F, 1.0F, 1.0F};
        const float normalsClear[4] = {0.5F, 0.5F, 1.0F, 1.0F};
        GraphicsHelper::Clear(kGfxClearAll, kind == 0 ? depthClear : normalsClear, 1.0F, 0);
        SetupRender(0);
        RenderSceneShaderReplacement(results.visibleNodes, shader, core::string("RenderType"));
        device.SetUserBackfaceMode(false);
        texture->SetGlobalShaderProperty(kind == 0 ? "_CameraDepthTexture" : "_CameraDepthNormalsTexture");
        // From here the camera holds the pool's texture, until ReleaseDepthTextures or the next
        // pass through this loop for the same kind gives it back.
        held = texture;
        renderedDepth = renderedDepth || kind == 0;
    }
    // The ES devices lose the camera's target while the depth texture is bound.
    if (renderedDepth)
        RenderTexture::SetActive(GetCurrentRenderTarget());
}

// ---- Cube maps.

// The faces in the mask rendered from the camera's position with a 90 degree square frustum: into
// the cube render texture's faces, or (readBack given) each into the 2D target and read back into
// that face of the cube map. False when the device cannot draw.
bool Camera::RenderCubeFaces(RenderTexture* target, int faceMask, Cubemap* readBack)
{
    RenderManager* manager = GetRenderManager();
    GfxDevice* device = GetGfxDeviceUnchecked();
    // Taken before SetCurrentCamera below; any later and it would record this camera as the one to
    // restore. Manager and device are used without a null test, so callers check both first.
    const SavedRenderState state;
    manager->SetCurrentCamera(this);
    // The camera's own fields are overwritten for the faces and put back by hand after the loop.
    // SavedRenderState covers only the device and the current camera.
    const PPtr<RenderTexture> savedTarget = m_TargetTexture;
    const float savedFov = m_FieldOfView, savedAspect = m_Aspect;
    const bool savedImplicitAspect = m_ImplicitAspect;
    const int savedPath = m_RenderingPath;
    m_TargetTexture = target;
    m_FieldOfView = 90.0F;
    m_Aspect = 1.0F;
    m_ImplicitAspect = false;
    MarkProjectionDirty();
    if (m_RenderingPath == kRenderPathPrePass)
        m_RenderingPath = kRenderPathForward;

    bool began = false, valid = true;
    // A frame is begun only when none is open, and began makes sure that just such a frame is
    // ended. If the device is invalid after BeginFrame, no face is drawn, but the restore and
    // EndFrame still run.
    if (!device->IsInsideFrame())
    {
        device->BeginFrame();
        began = true;
        valid = device->IsValidState();
    }
    if (valid)
    {
        // Read up front, since after a face's render this object may no longer exist to be asked.
        const int selfID = GetInstanceID();
        const Vector3f position = GetPosition();
        for (int face = 0; face < 6; ++face)
        {
            // Bit n selects face n: a mask of 5 draws faces 0 and 2, and 63 draws all six. A mask
            // of 0 draws none and still returns true on a valid device.
            if ((faceMask & (1 << face)) == 0)
                continue;
            m_CubemapFace = face;
            if (readBack == nullptr)
                RenderTexture::SetActive(target, 0, face);
            else
                RenderTexture::SetActive(target);
            device->SetViewport(0, 0, target->GetWidth(), target->GetHeight());
            // Set again for each face because RenderDepthTextures switches this mode off after its
            // draws.
            device->SetUserBackfaceMode(true);
            Matrix4x4f view;
            view.SetIdentity();
            for (int row = 0; row < 3; ++row)
            {
                const float* r = kCubeFaceRows[face][row];
                for (int column = 0; column < 3; ++column)
                    view.Get(row, column) = r[column];
                // Moves the camera position to the origin. With the position at (2, 3, 4), face 0
                // gets the translation (4, 3, 2); the point (5, 3, 4), three units along +x, then
                // lands at (0, 0, -3), straight ahead.
                view.Get(row, 3) = -(r[0] * position.x + r[1] * position.y + r[2] * position.z);
            }
            SetWorldToCameraMatrix(view);
            CullResults results;
            CustomCull(0, 0, results);
            Render(results, kRenderFlagExplicitShaderReplace);
            // This branch may touch only locals and the device. The saved camera fields are
            // deliberately not written back, as their owner is gone.
            if (Object::IDToPointer(selfID) != this)
            {
                // A script of the face's render destroyed the camera.
                state.Restore();
                device->SetUserBackfaceMode(false);
                if (began)
                    device->EndFrame();
                return false;
            }
            if (readBack != nullptr)
            {
                // Bound again because the render may have left another target active, and the
                // pixels are to come from this one.
                RenderTexture::SetActive(target);
                readBack->ReadPixels(face, 0, 0, target->GetWidth(), target->GetHeight(), 0, 0,
                                     device->GetInvertProjection(), false);
            }
        }
    }

    ResetWorldToCameraMatrix();
    m_RenderingPath = savedPath;
    m_FieldOfView = savedFov;
    m_Aspect = savedAspect;
    m_ImplicitAspect = savedImplicitAspect;
    m_TargetTexture = savedTarget;
    m_CubemapFace = 0;
    // Comes after the field of view and aspect are back, so that matrices cached for the 90 degree
    // faces are computed anew from the restored values.
    MarkMatricesDirty();
    state.Restore();
    device->SetUserBackfaceMode(false);
    if (began)
        device->EndFrame();
    return valid;
}

bool Camera::RenderToCubemap(RenderTexture* cubemap, int faceMask)
{
    if (cubemap == nullptr || cubemap->GetDimension() != kTextureDimensionCube)
    {
        LogMessage("Render texture must be a cubemap", 0, "", __LINE__, 1, GetInstanceID());
        return false;
    }
    // Missing device features return false without a message; only a wrong argument is logged.
    if (!gGraphicsCaps.hasRenderToTexture || !gGraphicsCaps.hasRenderToCubemap)
        return false;
    if (GetRenderManager() == nullptr || GetGfxDeviceUnchecked() == nullptr)
        return false;
    return RenderCubeFaces(cubemap, faceMask, nullptr);
}

bool Camera::RenderToCubemap(Cubemap* cubemap, int faceMask)
{
    if (cubemap == nullptr)
    {
        LogMessage("Cubemap is null", 0, "", __LINE__, 1, GetInstanceID());
        return false;
    }
    const int format = cubemap->GetTextureFormat();
    if (format != kTexFormatRGB24 && format != kTexFormatARGB32)
    {
        LogMessage("Unsupported cubemap format - needs to be ARGB32 or RGB24", 0, "", __LINE__, 1,
                   GetInstanceID());
        return false;
    }
    if (!gGraphicsCaps.hasRenderToTexture)
        return false;
    if (GetRenderManager() == nullptr || GetGfxDeviceUnchecked() == nullptr)
        return false;
    UpdateAllRenderers();
    // One square texture of the cube map's face size serves every face in turn, as each is read
    // back before the next is drawn.
    const int size = cubemap->GetDataWidth();
    RenderTexture* temporary = GetTempBufferPool().GetTempBuffer(size, size, kDepthFormat24, kRTFormatRGBA32,
                                                                 0, kRTReadWriteDefault, 1);
    if (temporary == nullptr)
    {
        LogMessage("Error while rendering to cubemap - failed to get temporary render texture", 0, "",
                   __LINE__, 1, GetInstanceID());
        return false;
    }

    const bool valid = RenderCubeFaces(temporary, faceMask, cubemap);
    // Runs on failure too. If the camera was destroyed during the faces, valid is false and
    // nothing from here on uses a member.
    GetTempBufferPool().ReleaseTempBuffer(temporary);
    if (valid)
    {
        cubemap->SetColorSpaceNoApply(1);
        // Uploaded once, after all requested faces have been read back, and skipped when the
        // render failed.
        cubemap->UploadTexture(true);
    }
    return valid;
}

// ---- Stereo.

void Camera::RenderStereo(int renderFlags)
{
    // Both flags are read before the setters below run, since setting an explicit matrix is what
    // ends the implicit state.
    const bool implicitView = m_ImplicitWorldToCameraMatrix;
    const bool implicitProjection = m_ImplicitProjectionMatrix;
    const Matrix4x4f savedView = GetWorldToCameraMatrix();
    const Matrix4x4f savedProjection = GetProjectionMatrix();
    Matrix4x4f views[2], projections[2];
    CullResults eyes[2];
    const float halfFov = m_FieldOfView * 0.5F * 3.14159265358979F / 180.0F;
    for (int eye = 0; eye < 2; ++eye)
    {
        // -1 for eye 0 and +1 for eye 1, so the two eyes get offsets of equal size and opposite
        // sign.
        const float s = float(2 * eye - 1);
        views[eye] = savedView;
        views[eye].Get(0, 3) += m_StereoSeparation * s * 0.5F;
        projections[eye] = savedProjection;
        projections[eye].Get(0, 2) +=
            -(m_StereoSeparation * 0.5F) / (m_StereoConvergence * m_Aspect * std::tan(halfFov)) * s;
        SetWorldToCameraMatrix(views[eye]);
        SetProjectionMatrix(projections[eye]);
        Cull(eyes[eye]);
    }
    // Tested after the culling, so a disabled camera skips the rendering but still reaches the
    // matrix restore at the end.
    if (GetEnabled())
    {
        GfxDevice& device = GetGfxDevice();
        const int selfID = GetInstanceID();
        for (int eye = 0; eye < 2; ++eye)
        {
            device.SetStereoEye(eye);
            SetWorldToCameraMatrix(views[eye]);
            SetProjectionMatrix(projections[eye]);
            // Both eyes were culled before the first render, so eye 0 asks to keep the
            // intermediate renderers that eye 1 still has to draw. Eye 1 uses the caller's flags
            // unchanged.
            Render(eyes[eye], eye == 0 ? renderFlags | kRenderFlagKeepIntermediateRenderers : renderFlags);
            if (Object::IDToPointer(selfID) != this)
            {
                device.SetStereoEye(0);
                return; // destroyed by a script of the eye's render
            }
        }
        device.SetStereoEye(0);
    }
    // Every path, the disabled one too: a camera left with explicit eye matrices would stop
    // following its transform.
    if (implicitView)
        ResetWorldToCameraMatrix();
    else
        SetWorldToCameraMatrix(savedView);
    if (implicitProjection)
        ResetProjectionMatrix();
    else
        SetProjectionMatrix(savedProjection);
}

// ---- HDR.

void Camera::CheckHDRSupport()
{
    // Only logs. The HDR setting stays as it is, and GetUsingHDR makes the actual decision for
    // each render. Both warnings can appear for one camera.
    if (!m_HDR)
        return;
    if (GetRenderQuality().antiAliasing > 0 && GetRenderingPathForDevice() == kRenderPathForward)
        LogMessage(
            "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
            "will render without HDR buffers. Disable Antialiasing in the Quality settings if you want "
            "to use HDR.",
            0, "", __LINE__, 2, GetInstanceID());
    GfxDevice* device = GetGfxDeviceUnchecked();
    // Without a device the format is -1, but the test below also requires a device, so that case
    // logs nothing.
    const int format = device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : -1;
    if (device != nullptr && (format < 0 || format >= kGraphicsCapsRenderTextureFormatCount ||
                              !gGraphicsCaps.supportsRenderTextureFormat[format]))
        LogMessage("HDR RenderTexture format is not supported on this platform. This camera will render "
                   "without HDR buffers.",
                   0, "", __LINE__, 2, GetInstanceID());
}
