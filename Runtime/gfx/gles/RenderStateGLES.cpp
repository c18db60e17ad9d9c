/*
 * Turns engine render state descriptions into cached device state objects and applies those
 * objects to OpenGL ES. The Create methods go through the device's caches, so equal descriptions
 * give the same pointer. The Set methods compare the incoming state with the mirror in m_State,
 * send what the comparison finds changed and then update the mirror. The mirror therefore has to
 * match the GL context: GL calls that bypass it make the later comparisons wrong. Engine enum
 * values outside the tables become fixed fallbacks and are never used as an index.
 */
#include "Runtime/gfx/gles/RenderStateGLES.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/gles/FramebufferGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"

namespace
{
// Indexed by the engine's compare value. The two tables differ only at index 0; from 1 to 8 they
// agree, for example 4 gives GL_LEQUAL in both.
const GLenum kCompareFuncES20[kCompareFuncCount] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kCompareFuncES30[kCompareFuncCount] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// The position is the engine's factor value, so the order must not change. Source 5 with
// destination 10, for example, gives GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA, ordinary alpha
// blending.
const GLenum kBlendFactor[kBlendFactorCount] = {GL_ZERO,
                                                GL_ONE,
                                                GL_DST_COLOR,
                                                GL_SRC_COLOR,
                                                GL_ONE_MINUS_DST_COLOR,
                                                GL_SRC_ALPHA,
                                                GL_ONE_MINUS_SRC_COLOR,
                                                GL_DST_ALPHA,
                                                GL_ONE_MINUS_DST_ALPHA,
                                                GL_SRC_ALPHA_SATURATE,
                                                GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendOp[kBlendOpCountGLES] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,
                                            GL_MAX};
const GLenum kStencilOp[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                            GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

// Alpha test of the QCOM extension (GL_ALPHA_TEST of desktop GL).
const GLenum kAlphaTestQCOM = 0x0BC0;

// Shared lookup of the four GetGL functions. The caller passes its own reported flag, so one kind
// of bad value does not silence the message for another. Blend operation 7, for example, is
// outside 0..4: it logs once with 0x8006 and returns GL_FUNC_ADD, and later bad operations return
// the same without a message.
GLenum LookUp(const GLenum* table, int count, int value, GLenum fallback, const char* what, bool& reported)
{
    if (value >= 0 && value < count)
        return table[value];
    // A pass that asks for more than OpenGL ES has gets the nearest safe value; saying so once is
    // enough, the same pass repeats the request every draw.
    if (!reported)
    {
        reported = true;
        LogMessage(
            FormatString("%s %d has no OpenGL ES value; using 0x%04X instead", what, value, fallback).c_str(),
            0, __FILE__, __LINE__, 0x200);
    }
    return fallback;
}

// One flag per kind of value, shared by the whole process and never reset, so a second device does
// not repeat the messages.
bool gCompareReported = false;
bool gFactorReported = false;
bool gBlendOpReported = false;
bool gStencilOpReported = false;
} // namespace

GLenum GetGLCompareFunc(int apiLevel, int func)
{
    // Both tables share one flag, and depth, stencil and alpha test all come through here, so the
    // first bad compare value from any of them uses up the message.
    return LookUp(apiLevel >= 3 ? kCompareFuncES30 : kCompareFuncES20, kCompareFuncCount, func, GL_ALWAYS,
                  "Compare function", gCompareReported);
}

GLenum GetGLBlendFactor(int factor)
{
    return LookUp(kBlendFactor, kBlendFactorCount, factor, GL_ONE, "Blend factor", gFactorReported);
}

GLenum GetGLBlendOp(int op)
{
    return LookUp(kBlendOp, kBlendOpCountGLES, op, GL_FUNC_ADD, "Blend operation", gBlendOpReported);
}

GLenum GetGLStencilOp(int op)
{
    return LookUp(kStencilOp, kStencilOpCount, op, GL_KEEP, "Stencil operation", gStencilOpReported);
}

namespace
{
// The cached object of a description, made by make(description) the first time it is asked for.
template <class Map, class Make>
const typename Map::mapped_type* FindOrAddState(Map& cache, const typename Map::key_type& desc, Make make)
{
    // The search comes first so that make, with its table lookups, runs only on a miss. Keys are
    // compared byte by byte, so descriptions that differ in any byte get separate objects.
    auto it = cache.find(desc);
    if (it == cache.end())
        it = cache.emplace(desc, make(desc)).first;
    // The address stays valid as more states are added, because std::map does not move its nodes.
    // The setters rely on this when they keep the pointer in m_State.
    return &it->second;
}
} // namespace

const DeviceBlendState* RenderStateCachesGLES::GetBlendState(const GfxBlendState& desc)
{
    // Only the description is stored. SetBlendState looks up the GL factors and operations itself
    // whenever it gets past its early return.
    return FindOrAddState(m_Blend, desc, [](const GfxBlendState& d) { return DeviceBlendState{d}; });
}

const DeviceDepthState* RenderStateCachesGLES::GetDepthState(const GfxDepthState& desc, int apiLevel)
{
    // The key does not contain apiLevel, so an entry keeps the GL function of the level that first
    // asked for it. One cache object must therefore be used with a single level.
    return FindOrAddState(
        m_Depth, desc,
        [apiLevel](const GfxDepthState& d) {
            return DeviceDepthState{d.depthWrite, d.depthFunc, GetGLCompareFunc(apiLevel, d.depthFunc)};
        });
}

const DeviceStencilState* RenderStateCachesGLES::GetStencilState(const GfxStencilState& desc, int apiLevel)
{
    // The GL values of both faces are worked out on the first request, so SetStencilState can send
    // them without any lookup. As with depth states, the level is not part of the key.
    return FindOrAddState(m_Stencil, desc,
                          [apiLevel](const GfxStencilState& d)
                          {
                              DeviceStencilState state;
                              state.sourceState = d;
                              state.glFuncFront = GetGLCompareFunc(apiLevel, d.stencilFuncFront);
                              state.glFailFront = GetGLStencilOp(d.stencilFailOpFront);
                              state.glZFailFront = GetGLStencilOp(d.stencilZFailOpFront);
                              state.glPassFront = GetGLStencilOp(d.stencilPassOpFront);
                              state.glFuncBack = GetGLCompareFunc(apiLevel, d.stencilFuncBack);
                              state.glFailBack = GetGLStencilOp(d.stencilFailOpBack);
                              state.glZFailBack = GetGLStencilOp(d.stencilZFailOpBack);
                              state.glPassBack = GetGLStencilOp(d.stencilPassOpBack);
                              return state;
                          });
}

const DeviceRasterState* RenderStateCachesGLES::GetRasterState(const GfxRasterState& desc)
{
    return FindOrAddState(m_Raster, desc, [](const GfxRasterState& d) { return DeviceRasterState{d}; });
}

const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    return m_StateCaches.GetBlendState(state);
}

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    return m_StateCaches.GetDepthState(state, GetAPILevelGLES());
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    return m_StateCaches.GetStencilState(state, GetAPILevelGLES());
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    return m_StateCaches.GetRasterState(state);
}

// Gives the color mask that may really be sent for the current render target. A target without
// color gives 0, so nothing is written to color. The result depends on the bound target as well as
// on the blend state.
int GfxDeviceGLES::GetBlendColorMaskGLES(int mask, bool identity) const
{
    if (GetAPILevelGLES() >= 3)
    {
        // The cast is unchecked: it relies on a device of level 3 or more being a GfxDeviceGLES30
        // and any lower one a GfxDeviceGLES20.
        const GfxDeviceGLES30& device = static_cast<const GfxDeviceGLES30&>(*this);
        // With no active render targets recorded, the requested mask passes through; 0 is returned
        // only when targets are active and none has color.
        if (device.HasActiveRenderTargetsGLES30() && !device.ActiveRenderTargetsHaveColorGLES30())
            return 0;
        return mask;
    }
    const GfxDeviceGLES20& device = static_cast<const GfxDeviceGLES20&>(*this);
    if (!device.CurrentTargetHasColorGLES20())
        return 0;
    // The iPad 2 driver mis-blends a partial mask into a multisampled target.
    if (mask != 0 && mask != 15 && !identity && gGraphicsCaps.needsBlendWorkaroundIPad2 &&
        device.CurrentTargetIsMultisampledGLES20())
        return 15;
    return mask;
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // Both values must match, since the alpha reference is not part of the state object. A new
    // reference with the same state runs the whole method, but the comparisons below then hold
    // back unchanged GL calls.
    if (state == m_State.blendState && alphaRef == m_State.alphaTestRef)
        return;
    // A null state is remembered but sends nothing, so GL keeps its earlier values. The next real
    // state differs from null and is compared in full.
    m_State.blendState = state;
    if (!state)
        return;

    const GfxBlendState& desc = state->sourceState;
    const bool es3 = GetAPILevelGLES() >= 3;
    GLDispatch& gl = GetGLDispatch();
    const GLenum srcColor = GetGLBlendFactor(desc.srcBlend);
    const GLenum dstColor = GetGLBlendFactor(desc.dstBlend);
    const GLenum srcAlpha = GetGLBlendFactor(desc.srcBlendAlpha);
    const GLenum dstAlpha = GetGLBlendFactor(desc.dstBlendAlpha);
    const GLenum opColor = GetGLBlendOp(desc.blendOp);
    const GLenum opAlpha = GetGLBlendOp(desc.blendOpAlpha);
    // (One, Zero) passes the source through only for add and subtract; reverse subtract, min and
    // max still combine with the destination, so those keep blending on.
    const bool passThroughOps = (opColor == GL_FUNC_ADD || opColor == GL_FUNC_SUBTRACT) &&
                                (opAlpha == GL_FUNC_ADD || opAlpha == GL_FUNC_SUBTRACT);
    // Identity means the source replaces the destination unchanged, in color and in alpha. The
    // test uses the looked-up GL values, so a source factor outside the table counts as GL_ONE
    // here.
    const bool identity = srcColor == GL_ONE && dstColor == GL_ZERO && srcAlpha == GL_ONE &&
                          dstAlpha == GL_ZERO && passThroughOps;

    // This has to follow the identity test, because the mask workaround depends on it.
    const int mask = GetBlendColorMaskGLES(desc.renderTargetWriteMask, identity);
    if (mask != m_State.colorMask)
    {
        // Bit 8 is red, 4 green, 2 blue and 1 alpha. A mask of 9 writes red and alpha only.
        gl.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        m_State.colorMask = mask;
    }

    if (identity)
    {
        // Only GL_BLEND is switched off. Factors and equations stay in GL and in the mirror, so a
        // later blending state with the same ones needs just the enable.
        if (m_State.blendEnabled != 0)
        {
            gl.Disable(GL_BLEND);
            m_State.blendEnabled = 0;
        }
    }
    else
    {
        if ((int32_t)srcColor != m_State.srcBlend || (int32_t)dstColor != m_State.dstBlend ||
            (int32_t)srcAlpha != m_State.srcBlendAlpha || (int32_t)dstAlpha != m_State.dstBlendAlpha)
        {
            gl.BlendFuncSeparate(srcColor, dstColor, srcAlpha, dstAlpha);
            m_State.srcBlend = (int32_t)srcColor;
            m_State.dstBlend = (int32_t)dstColor;
            m_State.srcBlendAlpha = (int32_t)srcAlpha;
            m_State.dstBlendAlpha = (int32_t)dstAlpha;
        }
        if ((int32_t)opColor != m_State.blendOp || (int32_t)opAlpha != m_State.blendOpAlpha)
        {
            const bool minMax =
                opColor == GL_MIN || opColor == GL_MAX || opAlpha == GL_MIN || opAlpha == GL_MAX;
            // On ES 2 without min/max support the equation is not sent, and the mirror is left
            // alone too so that it still describes GL. After an Add state, a Min state therefore
            // goes on blending with GL_FUNC_ADD.
            if (es3 || !minMax || gGraphicsCaps.hasBlendMinMax)
            {
                gl.BlendEquationSeparate(opColor, opAlpha);
                m_State.blendOp = (int32_t)opColor;
                m_State.blendOpAlpha = (int32_t)opAlpha;
            }
        }
        if (m_State.blendEnabled != 1)
        {
            gl.Enable(GL_BLEND);
            m_State.blendEnabled = 1;
        }
    }

    int alphaFunc = desc.alphaTest;
    // These drivers drop fragments of a Greater test against a reference near zero.
    if (!es3 && gGraphicsCaps.disableAlphaTestNearZero && alphaFunc == 5 && (double)alphaRef <= 0.01)
        alphaFunc = 0;
    // Function and reference travel in one GL call, so a change in either sends both.
    if (gGraphicsCaps.hasAlphaTestQCOM &&
        (alphaFunc != m_State.alphaFunc || alphaRef != m_State.alphaTestRef))
    {
        if (alphaFunc != 0)
        {
            gl.AlphaFuncQCOM(GetGLCompareFunc(GetAPILevelGLES(), alphaFunc), alphaRef);
            gl.Enable(kAlphaTestQCOM);
        }
        else
        {
            gl.Disable(kAlphaTestQCOM);
        }
    }
    // Without the extension the generated fragment shader tests alpha against these values.
    m_State.alphaFunc = alphaFunc;
    m_State.alphaTestRef = alphaRef;
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    // There is no early return on an equal pointer here; the cull mode and the bias values are
    // each compared with the mirror instead.
    m_State.rasterState = state;
    if (!state)
        return;
    const GfxRasterState& desc = state->sourceState;
    GLDispatch& gl = GetGLDispatch();
    if (desc.cullMode != m_State.cullMode)
    {
        // The face and the enable always go together, so a mode change never depends on what an
        // earlier disable left in GL.
        if (desc.cullMode == 2)
        {
            gl.CullFace(GL_BACK);
            gl.Enable(GL_CULL_FACE);
        }
        else if (desc.cullMode == 1)
        {
            gl.CullFace(GL_FRONT);
            gl.Enable(GL_CULL_FACE);
        }
        else if (desc.cullMode == 0)
        {
            gl.Disable(GL_CULL_FACE);
        }
        m_State.cullMode = desc.cullMode;
    }

    const float factor = desc.slopeScaledDepthBias;
    const float units = static_cast<float>(desc.depthBias);
    // The pair is sent together and the enable follows from it: factor 0 with units 0 turns the
    // offset off, while factor 1 with units 0 turns it on.
    if (factor != m_State.polygonOffsetFactor || units != m_State.polygonOffsetUnits)
    {
        gl.PolygonOffset(factor, units);
        if (factor == 0.0f && units == 0.0f)
            gl.Disable(GL_POLYGON_OFFSET_FILL);
        else
            gl.Enable(GL_POLYGON_OFFSET_FILL);
        m_State.polygonOffsetFactor = factor;
        m_State.polygonOffsetUnits = units;
    }
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    if (!state)
    {
        LogMessage("SetDepthState needs a depth state; the current one stays", 0, __FILE__, __LINE__, 1);
        return;
    }
    // Kept before m_State is overwritten, because the differences are taken between the two state
    // objects. The old object is still alive, as the caches do not remove entries.
    const DeviceDepthState* previous = m_State.depthState;
    if (state == previous)
        return;
    m_State.depthState = state;
    GLDispatch& gl = GetGLDispatch();
    // InvalidateState and Clear always install a previous state; without one every value is sent.
    if (!previous || state->depthFunc != previous->depthFunc)
    {
        if (state->depthFunc != 0)
        {
            // The enable is sent only when the test was off. Going from Less (2) to LEqual (4)
            // sends just the new function; going from 0 to 4 sends both.
            if (!previous || previous->depthFunc == 0)
                gl.Enable(GL_DEPTH_TEST);
            gl.DepthFunc(state->glDepthFunc);
        }
        else
        {
            gl.Disable(GL_DEPTH_TEST);
        }
    }
    // Compared separately from the function, so two states that differ only in depth writing cost
    // one GL call.
    if (!previous || state->depthWrite != previous->depthWrite)
        gl.DepthMask(state->depthWrite ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The state and the reference are the only things compared. When either differs, all the
    // stencil values are sent again, since this method compares no single values.
    if (state == m_State.stencilState && stencilRef == m_State.stencilRef)
        return;
    m_State.stencilState = state;
    if (!state)
        return;
    const GfxStencilState& desc = state->sourceState;
    GLDispatch& gl = GetGLDispatch();
    if (desc.stencilEnable)
        gl.Enable(GL_STENCIL_TEST);
    else
        gl.Disable(GL_STENCIL_TEST);
    if (gGraphicsCaps.hasPackedDepthStencil)
    {
        gl.StencilFuncSeparate(GL_FRONT, state->glFuncFront, stencilRef, desc.readMask);
        gl.StencilOpSeparate(GL_FRONT, state->glFailFront, state->glZFailFront, state->glPassFront);
        gl.StencilFuncSeparate(GL_BACK, state->glFuncBack, stencilRef, desc.readMask);
        gl.StencilOpSeparate(GL_BACK, state->glFailBack, state->glZFailBack, state->glPassBack);
    }
    else
    {
        // These calls set both faces at once, so in this branch the front values also apply to
        // back faces and the back values of the state are not used.
        gl.StencilFunc(state->glFuncFront, stencilRef, desc.readMask);
        gl.StencilOp(state->glFailFront, state->glZFailFront, state->glPassFront);
    }
    gl.StencilMask(desc.writeMask);
    m_State.stencilRef = stencilRef;
}
