/*
 * Implements the part of the OpenGL ES device that keeps its cached state in step with GL. The
 * constructor makes the device's own state record the current one, and the destructor withdraws
 * it. Functions that change GL directly, such as the clears and the depth reset, also update or
 * drop the matching cache entry, so that later state changes start from a true picture. The
 * remaining methods are small answers or forwards for features of the device interface.
 */
#include "Runtime/gfx/gles/GfxDeviceGLES.h"

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/gfx/gles/TextureUnitsGLES.h"

// Being noexcept, a null return makes the new expression skip the constructor and yield null, so
// creators have to check the result.
void* GfxDeviceGLES::operator new(size_t size) noexcept
{
    // A failure is reported by the memory manager and yields no device.
    return MallocWithLabel(size, 16, kMemGfxDevice, 0, __FILE__, __LINE__);
}

void GfxDeviceGLES::operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemGfxDevice);
}

GfxDeviceGLES::GfxDeviceGLES(int renderer) : m_DynamicVBO(nullptr)
{
    SetCurrentDeviceStateGLES(&m_State);
    m_Renderer = renderer;
    m_IsThreadable = true;
    m_UsesOpenGLTextureCoords = true;
    m_AuxFramebuffers[0] = 0;
    m_AuxFramebuffers[1] = 0;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    ForgetTextureFormatNotice(-1);
    // Another device may have become current since, and its state must stay in place.
    if (GetCurrentDeviceStateGLES() == &m_State)
        SetCurrentDeviceStateGLES(nullptr);
}

void GfxDeviceGLES::InvalidateCachedState()
{
    // Negative values serve as "unknown" marks in the fog cache.
    m_FogParams.mode = -1;
    for (float& c : m_FogParams.color)
        c = -1.0f;
    m_FogParams.start = -1.0f;
    m_FogParams.end = -1.0f;
    m_FogParams.density = -1.0f;

    m_State.Invalidate();
    GLDispatch& gl = GetGLDispatch();
    // Sent again after the cache is dropped. Equal flags select clockwise fronts and differing
    // flags counter-clockwise, so a mirrored transform flips the winding once.
    gl.FrontFace(m_State.userBackface == m_State.oddNegativeScale ? GL_CW : GL_CCW);
    ResetImmediateMode();
    DisableAllVertexAttribArraysGLES(m_State);

    MarkTransformsChanged();
}

// Sets the cached depth state and GL to the same thing, test and writes off, then gives the
// fixed-function parameters their defaults: one for material and colour, zero for fog, alpha
// reference and the eight texture environment colours.
void GfxDeviceGLES::ResetDepthStateAndBuiltins()
{
    GfxDepthState depth = {};
    depth.depthWrite = 0;
    depth.depthFunc = 0;
    m_State.depthState = CreateDepthState(depth);
    GLDispatch& gl = GetGLDispatch();
    gl.DepthFunc(GL_NEVER);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);

    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    const Vector4f one(1.0f, 1.0f, 1.0f, 1.0f);
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    values.SetVectorParam(ShaderLab::kShaderVecFFMatEmission, one);
    values.SetVectorParam(ShaderLab::kShaderVecFFMatAmbient, one);
    values.SetVectorParam(ShaderLab::kShaderVecFFMatDiffuse, one);
    values.SetVectorParam(ShaderLab::kShaderVecFFMatSpecular, one);
    values.SetVectorParam(ShaderLab::kShaderVecFFMatShininess, one);
    values.SetVectorParam(ShaderLab::kShaderVecFFAlphaTestRef, zero);
    values.SetVectorParam(ShaderLab::kShaderVecFFFogColor, zero);
    values.SetVectorParam(ShaderLab::kShaderVecFFFogParams, zero);
    values.SetVectorParam(ShaderLab::kShaderVecFFColor, one);
    for (int i = 0; i < 8; ++i)
        values.SetVectorParam(ShaderLab::kShaderVecFFTextureEnvColor0 + i, zero);
}

void GfxDeviceGLES::ClearBuffers(uint32_t flags, const float color[4], float depth, int stencil)
{
    GLDispatch& gl = GetGLDispatch();
    GLbitfield bits = 0;
    if (flags & kGfxClearColor)
    {
        // glClear obeys the colour mask, so all four channel bits (15) must be on first.
        if (m_State.colorMask != 15)
        {
            gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_State.colorMask = 15;
            // The blend state's colour mask is no longer in GL.
            m_State.blendState = nullptr;
        }
        gl.ClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kGfxClearDepth)
    {
        GfxDepthState writeOn = {};
        writeOn.depthWrite = 1;
        writeOn.depthFunc = 0;
        m_State.depthState = CreateDepthState(writeOn);
        gl.DepthFunc(GL_NEVER);
        gl.Disable(GL_DEPTH_TEST);
        // A depth clear has no effect while depth writes are masked off.
        gl.DepthMask(GL_TRUE);
        gl.ClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kGfxClearStencil)
    {
        // Forgets the cached stencil state because the test and write mask are changed directly
        // below.
        m_State.stencilState = nullptr;
        m_State.stencilRef = -1;
        gl.Disable(GL_STENCIL_TEST);
        gl.StencilMask(0xFF);
        gl.ClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    gl.Clear(bits);
}

// Plugin code can change GL without the cache noticing.
void GfxDeviceGLES::AfterPluginEvent()
{
    InvalidateState();
}

void GfxDeviceGLES::SetInvertProjection(bool) {}

// sRGB writes and wireframe are ignored here, and their getters report false whatever was set.
void GfxDeviceGLES::SetSRGBWrite(bool) {}

bool GfxDeviceGLES::GetSRGBWrite()
{
    return false;
}

void GfxDeviceGLES::SetWireframe(bool) {}

bool GfxDeviceGLES::GetWireframe() const
{
    return false;
}

void GfxDeviceGLES::ReservedJ(int) {}

bool GfxDeviceGLES::UsesEndOfFramePresent() const
{
    return true;
}

void GfxDeviceGLES::PresentFrame()
{
    PresentFrameThroughShell();
}

bool GfxDeviceGLES::IsValidState()
{
    // An OpenGL ES device is never lost.
    return true;
}

bool GfxDeviceGLES::HandleInvalidState()
{
    return true;
}

// Blocks until GL has completed all earlier commands.
void GfxDeviceGLES::FinishRendering()
{
    GetGLDispatch().Finish();
}

void GfxDeviceGLES::ReservedG() {}

bool GfxDeviceGLES::ReservedH()
{
    return true;
}

bool GfxDeviceGLES::ReservedI()
{
    return false;
}
