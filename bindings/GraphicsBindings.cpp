// Bodies of VeltoEngine.Graphics (immediate mesh draws with the pass a script set, render targets
// from buffers, blits without a material) and VeltoEngine.GL (immediate-mode drawing, the device
// matrices and their stacks, viewport, clear and device switches). A body raises before it
// creates anything with a destructor, or as its last statement.
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/textures/MatrixStack.h"
#include "Runtime/textures/RenderTexture.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/DisplayBindings.h"
#include "bindings/GraphicsBindings.h"
#include "bindings/SetPassState.h"

namespace
{
// Carries immediate script drawing to the graphics device: a mesh drawn on the spot, a change of
// render target, or single vertices, matrices and switches. A mesh draw looks up the pass a script
// set earlier, loads the world matrix and then draws submeshes with that pass's channels. Render
// targets travel as pairs of texture id and surface pointer; the getters fill such pairs, and the
// buffer setters check them against the live texture first. The immediate-mode bodies keep nothing
// here, so they depend on the device's state and on call order: begin, vertices, end, and push
// before pop.
const int kMaxColorBuffers = 4;

// ---- Graphics

// The channels of the pass a script set last, or null (logged) when none is set or its shader
// is gone.
const VertexChannelBindings* ChannelsOfSetPass()
{
    // The pass is remembered by its shader's instance id beside a raw channel pointer. Looking the
    // id up again at each draw keeps that pointer from being used once the shader no longer
    // resolves.
    const ScriptSetPassState& pass = GetScriptSetPassState();
    Shader* shader = PPtr<Shader>::FromInstanceID(pass.shaderInstanceID);
    if (shader == nullptr || pass.channels == nullptr)
    {
        VELTO_LOG_ERROR("DrawMesh requires material.SetPass before!");
        return nullptr;
    }
    return pass.channels;
}

// Every submesh for -1; a submesh past the mesh's draws nothing.
void DrawMeshNow(Mesh& mesh, const VertexChannelBindings& channels, const Matrix4x4f& matrix, int subMesh)
{
    // The world matrix is loaded before the submesh range is looked at, so a call that ends up
    // drawing nothing has still changed it.
    GetGfxDevice().SetWorldMatrixAndType(matrix.m_Data, 0);
    const int count = int(mesh.GetSubMeshCount());
    // Any negative number takes this branch, not just -1. With 3 submeshes, -1 draws 0, 1 and 2, 2
    // draws the last one, and 3 falls through both tests.
    if (subMesh < 0)
    {
        for (int i = 0; i < count; ++i)
            DrawMeshSubset(channels, mesh, i);
    }
    else if (subMesh < count)
        DrawMeshSubset(channels, mesh, subMesh);
}

void DrawMeshNowWithMatrix(MonoObject* mesh, const Matrix4x4f& matrix, int subMesh)
{
    // The pass is checked before the mesh object is resolved: without a pass the call logs and
    // returns, and a bad mesh goes unreported.
    const VertexChannelBindings* channels = ChannelsOfSetPass();
    if (channels == nullptr)
        return;
    DrawMeshNow(*ToNativeOrThrow<Mesh>(mesh), *channels, matrix, subMesh);
}

void Graphics_INTERNAL_CALL_Internal_DrawMeshNow1(MonoObject* mesh, const Vector3f* position,
                                                  const Quaternionf* rotation, int subMesh)
{
    // Position and rotation alone make this matrix; a script that needs scale has to use the
    // matrix variant below.
    Matrix4x4f matrix;
    matrix.SetTR(*position, *rotation);
    DrawMeshNowWithMatrix(mesh, matrix, subMesh);
}

void Graphics_INTERNAL_CALL_Internal_DrawMeshNow2(MonoObject* mesh, const Matrix4x4f* matrix, int subMesh)
{
    DrawMeshNowWithMatrix(mesh, *matrix, subMesh);
}

RenderTexture* TextureOfBuffer(const ScriptingRenderBuffer& buffer)
{
    return PPtr<RenderTexture>::FromInstanceID(buffer.m_RenderTextureInstanceID);
}

// The first colour buffer decides whether the colour side is a render texture; depth must agree.
void SetRenderTargetBuffers(const ScriptingRenderBuffer* colors, int count,
                            const ScriptingRenderBuffer& depth)
{
    // The array must hold at least one entry, since the first is read before any check on count;
    // both callers see to that.
    RenderTexture* colorTexture = TextureOfBuffer(colors[0]);
    RenderTexture* depthTexture = TextureOfBuffer(depth);
    if (colorTexture != nullptr && depthTexture == nullptr)
    {
        VELTO_LOG_ERROR(
            "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying "
            "to set depth buffer from the screen.");
        return;
    }
    if (colorTexture == nullptr && depthTexture != nullptr)
    {
        VELTO_LOG_ERROR(
            "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying "
            "to set color buffer from the screen.");
        return;
    }
    // Both textures are null here, because the two mixed cases have already returned. The pair
    // therefore means the screen, and later colour entries are not looked at.
    if (colorTexture == nullptr)
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return;
    }
    // A buffer is a script-held pair: the surface must still be the one its texture owns, so that a
    // forged or released pointer never reaches the device.
    RenderSurfaceHandle surfaces[kMaxColorBuffers] = {};
    // All colour entries are checked before the device is touched, so one bad entry leaves the
    // current target as it was.
    for (int i = 0; i < count; ++i)
    {
        RenderTexture* owner = TextureOfBuffer(colors[i]);
        surfaces[i] = owner != nullptr ? owner->GetColorSurfaceHandle() : nullptr;
        // The null test comes first because a buffer with a null pointer would otherwise match a
        // texture that has no colour surface yet.
        if (surfaces[i] == nullptr || surfaces[i] != static_cast<RenderSurfaceHandle>(colors[i].m_BufferPtr))
        {
            VELTO_LOG_ERROR("SetRenderTarget: the color buffer does not belong to a created RenderTexture");
            return;
        }
    }
    // depthTexture cannot be null at this point: colorTexture is set, and a set colour with a
    // missing depth returned above.
    RenderSurfaceHandle depthSurface = depthTexture->GetDepthSurfaceHandle();
    // Unlike the colour side, null on both sides passes, so a texture without a depth surface is
    // accepted with a null depth pointer.
    if (depthSurface != static_cast<RenderSurfaceHandle>(depth.m_BufferPtr))
    {
        VELTO_LOG_ERROR("SetRenderTarget: the depth buffer does not belong to a created RenderTexture");
        return;
    }
    RenderTexture::SetActiveSurfaces(count, surfaces, depthSurface, colorTexture, 0, -1, 0);
}

void Graphics_Internal_SetRTBuffer(const ScriptingRenderBuffer* color, const ScriptingRenderBuffer* depth)
{
    SetRenderTargetBuffers(color, 1, *depth);
}

void Graphics_Internal_SetRTBuffers(MonoArray* colors, const ScriptingRenderBuffer* depth)
{
    // A null array counts as length 0 and so ends in the same logged refusal as an empty one.
    const int count = colors != nullptr ? ScriptingArrayLength(colors) : 0;
    // This bound protects the two fixed arrays of kMaxColorBuffers entries, here and in
    // SetRenderTargetBuffers. Four colours pass; five are logged and the target stays unchanged.
    if (count < 1 || count > kMaxColorBuffers)
    {
        VELTO_LOG_ERROR("Invalid color buffer count for SetRenderTarget");
        return;
    }
    ScriptingRenderBuffer buffers[kMaxColorBuffers];
    for (int i = 0; i < count; ++i)
        buffers[i] = GetScriptingArrayElement<ScriptingRenderBuffer>(colors, i);
    SetRenderTargetBuffers(buffers, count, *depth);
}

void Graphics_Internal_SetRT(MonoObject* texture, int mipLevel, int face)
{
    RenderTexture::SetActive(ScriptingObjectToObjectOf<RenderTexture>(texture), mipLevel, face, 0);
}

void ActiveBuffer(ScriptingRenderBuffer* out, bool color)
{
    RenderTexture* active = RenderTexture::GetActive();
    // With no active render texture the pair is id 0 and a null pointer. Otherwise it holds the id
    // and the surface handle that SetRenderTargetBuffers compares, so a script can save the pair
    // and set it back while the texture keeps that surface.
    out->m_RenderTextureInstanceID = active != nullptr ? active->GetInstanceID() : 0;
    out->m_BufferPtr = active == nullptr ? nullptr
                       : color           ? static_cast<void*>(active->GetColorSurfaceHandle())
                                         : static_cast<void*>(active->GetDepthSurfaceHandle());
}
void Graphics_GetActiveColorBuffer(ScriptingRenderBuffer* out)
{
    ActiveBuffer(out, true);
}
void Graphics_GetActiveDepthBuffer(ScriptingRenderBuffer* out)
{
    ActiveBuffer(out, false);
}

// ---- GL

void GL_Vertex3(float x, float y, float z)
{
    GetGfxDevice().ImmediateVertex(x, y, z);
}
void GL_INTERNAL_CALL_Vertex(const Vector3f* v)
{
    GetGfxDevice().ImmediateVertex(v->x, v->y, v->z);
}
void GL_INTERNAL_CALL_Color(const ColorRGBAf* c)
{
    GetGfxDevice().ImmediateColor(c->r, c->g, c->b, c->a);
}
void GL_INTERNAL_CALL_TexCoord(const Vector3f* v)
{
    // The All variant takes no unit number, whereas the MultiTexCoord bodies below address one
    // unit; the two-component forms fill the third coordinate with 0.
    GetGfxDevice().ImmediateTexCoordAll(v->x, v->y, v->z);
}
void GL_TexCoord2(float x, float y)
{
    GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0F);
}
void GL_TexCoord3(float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoordAll(x, y, z);
}
void GL_MultiTexCoord2(int unit, float x, float y)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, 0.0F);
}
void GL_MultiTexCoord3(int unit, float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, z);
}
void GL_INTERNAL_CALL_MultiTexCoord(int unit, const Vector3f* v)
{
    GetGfxDevice().ImmediateTexCoord(unit, v->x, v->y, v->z);
}

// The script's constants: LINES 1, TRIANGLES 4, TRIANGLE_STRIP 5, QUADS 7.
void GL_Begin(int mode)
{
    int primitive;
    switch (mode)
    {
    case 1:
        primitive = kPrimitiveLines;
        break;
    case 4:
        primitive = kPrimitiveTriangles;
        break;
    case 5:
        primitive = kPrimitiveTriangleStripDeprecated;
        break;
    case 7:
        primitive = kPrimitiveQuads;
        break;
    default:
        // The raise must not return, since primitive has no value on this path. Mode 2, for
        // instance, ends here and the device never sees a begin.
        RaiseVeltoException("Invalid mode for GL.Begin");
    }
    GetGfxDevice().ImmediateBegin(primitive);
}
void GL_End()
{
    GetGfxDevice().ImmediateEnd();
}

// Maps the rect's own units onto the whole viewport: x runs from rect.x to rect.x + width, y
// upward from rect.y, with a depth range of -1 to 100. The view becomes the identity, so vertices
// are read directly in those units. Both matrices are replaced, and a caller that needs the old
// ones has to push them first.
void LoadPixelRect(const Rectf& rect)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    projection.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0F, 100.0F);
    device.SetProjectionMatrix(projection.m_Data);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity.m_Data);
}
void GL_LoadOrtho()
{
    // The unit rect makes (0, 0) one corner and (1, 1) the opposite one, whatever the viewport's
    // size in pixels.
    LoadPixelRect(Rectf(0.0F, 0.0F, 1.0F, 1.0F));
}
void GL_LoadPixelMatrix()
{
    RenderManager* manager = GetRenderManager();
    // Without a render manager or a current camera there is no pixel rect to use, and both
    // matrices stay as they were.
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera != nullptr)
        LoadPixelRect(camera->GetPixelRect());
}
void GL_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    // Edges become origin and size, which LoadPixelRect adds up again: left 10, right 110, bottom
    // 20, top 70 gives the rect (10, 20, 100, 50) and the ranges 10..110 and 20..70.
    LoadPixelRect(Rectf(left, bottom, right - left, top - bottom));
}
void GL_INTERNAL_CALL_Viewport(const Rectf* rect)
{
    SetDeviceViewport(*rect);
}
void GL_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f* matrix)
{
    GetGfxDevice().SetProjectionMatrix(matrix->m_Data);
}
void GL_LoadIdentity()
{
    // Replaces the view matrix alone; a projection loaded earlier stays in force.
    Matrix4x4f identity;
    identity.SetIdentity();
    GetGfxDevice().SetViewMatrix(identity.m_Data);
}
void GL_INTERNAL_get_modelview(Matrix4x4f* out)
{
    // Reads world and view combined, while the setter below hands the device a view matrix only.
    GetGfxDevice().GetWorldViewMatrix(out->m_Data);
}
void GL_INTERNAL_set_modelview(const Matrix4x4f* matrix)
{
    GetGfxDevice().SetViewMatrix(matrix->m_Data);
}
void GL_INTERNAL_CALL_MultMatrix(const Matrix4x4f* matrix)
{
    GetGfxDevice().SetWorldMatrix(matrix->m_Data);
}
void GL_PushMatrix()
{
    PushDeviceMatrices();
}
void GL_PopMatrix()
{
    PopDeviceMatrices();
}
Matrix4x4f GL_INTERNAL_CALL_GetGPUProjectionMatrix(const Matrix4x4f* projection,
                                                   MonoBoolean renderIntoTexture)
{
    return GPUProjectionMatrix(GetGfxDevice(), *projection, renderIntoTexture != 0);
}
MonoBoolean GL_get_wireframe()
{
    return GetGfxDevice().GetWireframe() ? 1 : 0;
}
void GL_set_wireframe(MonoBoolean value)
{
    GetGfxDevice().SetWireframe(value != 0);
}
MonoBoolean GL_get_sRGBWrite()
{
    return GetGfxDevice().GetSRGBWrite() ? 1 : 0;
}
void GL_set_sRGBWrite(MonoBoolean value)
{
    GetGfxDevice().SetSRGBWrite(value != 0);
}
void GL_SetRevertBackfacing(MonoBoolean value)
{
    GetGfxDevice().SetUserBackfaceMode(value != 0);
}
void GL_INTERNAL_CALL_Internal_Clear(MonoBoolean clearDepth, MonoBoolean clearColor, const ColorRGBAf* color,
                                     float depth)
{
    // Stencil has no switch of its own and goes with depth. Clearing depth but not colour gives
    // the depth and stencil bits; with both switches off, flags is 0.
    const uint32_t flags = (clearColor != 0 ? uint32_t(kGfxClearColor) : 0U) |
                           (clearDepth != 0 ? uint32_t(kGfxClearDepth | kGfxClearStencil) : 0U);
    // The colour is read even when it is not to be cleared, so the pointer must be valid in either
    // case.
    const float rgba[4] = {color->r, color->g, color->b, color->a};
    GraphicsHelper::Clear(flags, rgba, depth, 0);
}
// Depth (and stencil) first when asked, then the camera's skybox where it clears with one.
void GL_ClearWithSkybox(MonoBoolean clearDepth, MonoObject* camera)
{
    // Resolved before the clear, so that a bad camera raises while depth and stencil are still
    // untouched.
    Camera& native = *ToNativeOrThrow<Camera>(camera);
    if (clearDepth != 0)
    {
        // Filler for the parameter: the colour bit is not among the flags, so these values are not
        // written. Depth is cleared to 1, the far end.
        const float black[4] = {0.0F, 0.0F, 0.0F, 0.0F};
        GraphicsHelper::Clear(kGfxClearDepth | kGfxClearStencil, black, 1.0F, 0);
    }
    native.RenderSkybox();
}
void GL_InvalidateState()
{
    // The device matrices are saved around the invalidation and put back afterwards, so a script
    // keeps its transforms across the call.
    PushDeviceMatrices();
    GetGfxDevice().InvalidateState();
    PopDeviceMatrices();
}
void GL_IssuePluginEvent(int eventID)
{
    GetGfxDevice().IssuePluginEvent(eventID);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Graphics)

Matrix4x4f GPUProjectionMatrix(const GfxDevice& device, const Matrix4x4f& projection, bool renderIntoTexture)
{
    // Works on a copy, so the caller's matrix is not altered and the OpenGL ES case can return it
    // as it came.
    Matrix4x4f result = projection;
    const int renderer = device.GetRenderer();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Desktop ||
        renderer == kGfxRendererOpenGLES30)
        return result;
    // Row 1 yields clip-space y, so negating its four entries turns the image upside down without
    // touching x, z or w.
    if (renderIntoTexture)
        for (int column = 0; column < 4; ++column)
            result.Get(1, column) = -result.Get(1, column);
    // The new z row is half the sum of the z and w rows, which takes -w..w to 0..w: z = -w gives
    // 0, z = 0 gives w/2 and z = w stays w. Row 3 is read but not changed, so the perspective
    // divide is the same as before.
    for (int column = 0; column < 4; ++column)
        result.Get(2, column) = result.Get(2, column) * 0.5F + result.Get(3, column) * 0.5F;
    return result;
}
