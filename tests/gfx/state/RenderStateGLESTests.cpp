// Blend, depth, stencil and raster state objects on both API levels: the caches, the GL calls each
// setter makes from a known mirror, the skip rules and the enum tables.
#include <gtest/gtest.h>

#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/RenderStateGLES.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "tests/gfx/state/StateTestSupport.h"

namespace
{
// The preprocessor does not treat braces as grouping, so comparisons below wrap Calls{...} in
// parentheses of their own; without them the commas of the list would split it into extra
// EXPECT_EQ arguments.
typedef std::vector<std::string> Calls;

// The empty braces zero the fields that are not set here, alphaToMask among them, so equal
// arguments give descriptions the caches can match. Mask 15 writes all four channels and operation
// 0 is add.
GfxBlendState Blend(int src, int dst, int srcAlpha, int dstAlpha, int mask = 15, int op = 0, int opAlpha = 0,
                    int alphaTest = 0)
{
    GfxBlendState desc = {};
    desc.srcBlend = src;
    desc.dstBlend = dst;
    desc.srcBlendAlpha = srcAlpha;
    desc.dstBlendAlpha = dstAlpha;
    desc.blendOp = op;
    desc.blendOpAlpha = opAlpha;
    desc.renderTargetWriteMask = mask;
    desc.alphaTest = alphaTest;
    return desc;
}

// func takes the engine's compare values: 4 becomes GL_LEQUAL and 2 GL_LESS. Depth(false, 0)
// describes the state that switches the depth test off.
GfxDepthState Depth(bool write, int func)
{
    GfxDepthState desc = {};
    desc.depthWrite = write ? 1 : 0;
    desc.depthFunc = func;
    return desc;
}

// The slope ends up as the factor of glPolygonOffset and the bias as its units, the reverse of the
// order here: Raster(0, -2, 1.5f) gives glPolygonOffset(1.5, -2).
GfxRasterState Raster(int cull, int bias, float slope)
{
    GfxRasterState desc = {};
    desc.cullMode = cull;
    desc.depthBias = bias;
    desc.slopeScaledDepthBias = slope;
    return desc;
}

// Enabled, masks 0xF0 / 0x0F, front Less with (Replace, Incr, DecrWrap) for (pass, fail, depth-fail),
// back Always with (Keep, Invert, Zero).
GfxStencilState Stencil(int frontFunc = 2)
{
    GfxStencilState desc = {};
    desc.stencilEnable = 1;
    // The masks share no bit and read as 240 and 15 in the call log, so swapping read and write
    // mask would change the logged text.
    desc.readMask = 0xF0;
    desc.writeMask = 0x0F;
    desc.stencilFuncFront = frontFunc;
    // The six operations of the two faces are all different, so an argument in the wrong position
    // or taken from the wrong face cannot go unnoticed.
    desc.stencilPassOpFront = 2;
    desc.stencilFailOpFront = 3;
    desc.stencilZFailOpFront = 7;
    desc.stencilFuncBack = 8;
    desc.stencilPassOpBack = 0;
    desc.stencilFailOpBack = 5;
    desc.stencilZFailOpBack = 1;
    return desc;
}

const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const GfxBlendState kAlphaBlend = Blend(5, 10, 1, 10); // SrcAlpha OneMinusSrcAlpha, One OneMinusSrcAlpha

// Surfaces made by SetTargetWithoutColour stay in m_Color and m_Depth until RestoreBackBuffer
// destroys them, so a test pairs the two calls.
class RenderStateTest : public GLESStateTest
{
protected:
    void TearDown() override
    {
        // gGraphicsCaps is global, so the flag that one test switches on is dropped here, even
        // when that test ends early.
        gGraphicsCaps.hasAlphaTestQCOM = false;
        GLESStateTest::TearDown();
    }

    // A current target that takes no colour: a depth-format colour surface on ES 2.0, a set with
    // only a placeholder colour on ES 3.0. False when the driver cannot make one.
    bool SetTargetWithoutColour()
    {
        if (IsES3())
        {
            // Texture id 0 together with kSurfaceNoColorStorage makes the colour a placeholder;
            // the depth surface is what gives this target storage.
            m_Color = m_Device->CreateRenderColorSurface(0, 16, 16, 1, 0, kTexDim2D, kRTFormatRGBA32,
                                                         kSurfaceNoColorStorage);
            m_Depth = m_Device->CreateRenderDepthSurface(0, 16, 16, 1, kTexDim2D, kDepthFormat24, 0);
        }
        else
        {
            // Checked before a surface is created, so on false both handles are still null and the
            // target has not been changed.
            if (!gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth])
                return false;
            // A surface is bound in the colour slot, but its format is depth, so there is no
            // colour to write. m_Depth stays null on this path.
            m_Color = m_Device->CreateRenderColorSurface(m_Device->AllocateTextureId(), 16, 16, 1, 0,
                                                         kTexDim2D, kRTFormatDepth, 0);
        }
        m_Device->SetRenderTargets(1, &m_Color, m_Depth, 0, -1);
        // SetRenderTargets leaves the switch pending. Committing it makes the new target current
        // before the caller sets a blend state, whose colour mask depends on the target.
        CommitPendingTargets();
        return true;
    }

    // The back buffer is selected first, so the surfaces are not the chosen target when they are
    // destroyed. Each handle is tested because the ES 2.0 path makes no depth surface.
    void RestoreBackBuffer()
    {
        RenderSurfaceHandle back = m_Device->GetBackBufferColorSurface();
        m_Device->SetRenderTargets(1, &back, m_Device->GetBackBufferDepthSurface(), 0, -1);
        if (m_Color)
            m_Device->DestroyRenderSurface(m_Color);
        if (m_Depth)
            m_Device->DestroyRenderSurface(m_Depth);
    }

    RenderSurfaceHandle m_Color = nullptr;
    RenderSurfaceHandle m_Depth = nullptr;
};

TEST_P(RenderStateTest, SameDescriptionGivesOneObjectAndOneCacheEntry)
{
    const RenderStateCachesGLES& caches = m_Device->GetRenderStateCaches();
    // The device may already hold states of its own, so the checks compare growth from these
    // counts, not absolute numbers.
    const size_t blends = caches.BlendStateCount(), depths = caches.DepthStateCount();
    const size_t stencils = caches.StencilStateCount(), rasters = caches.RasterStateCount();

    const DeviceBlendState* blend = m_Device->CreateBlendState(kAlphaBlend);
    EXPECT_EQ(blend, m_Device->CreateBlendState(kAlphaBlend));
    EXPECT_NE(blend, m_Device->CreateBlendState(Blend(1, 1, 1, 1)));
    // Three calls with two distinct descriptions: the count grows by 2.
    EXPECT_EQ(blends + 2, caches.BlendStateCount());

    const DeviceDepthState* depth = m_Device->CreateDepthState(Depth(true, 4));
    EXPECT_EQ(depth, m_Device->CreateDepthState(Depth(true, 4)));
    EXPECT_EQ(depths + 1, caches.DepthStateCount());
    EXPECT_EQ(static_cast<GLenum>(GL_LEQUAL), depth->glDepthFunc);

    const DeviceStencilState* stencil = m_Device->CreateStencilState(Stencil());
    EXPECT_EQ(stencil, m_Device->CreateStencilState(Stencil()));
    EXPECT_EQ(stencils + 1, caches.StencilStateCount());

    const DeviceRasterState* raster = m_Device->CreateRasterState(Raster(2, 1, 0.5f));
    EXPECT_EQ(raster, m_Device->CreateRasterState(Raster(2, 1, 0.5f)));
    EXPECT_EQ(rasters + 1, caches.RasterStateCount());

    // The key is every byte of the description, the alpha-to-mask flag included.
    GfxBlendState toMask = kAlphaBlend;
    toMask.alphaToMask = 1;
    EXPECT_NE(blend, m_Device->CreateBlendState(toMask));
}

TEST_P(RenderStateTest, IdentityBlendSwitchesBlendingOffWithoutABlendFunction)
{
    // Switches blending on before the log exists, so the glDisable expected next is a real change.
    // The mask is already 15 by then and is not sent again.
    m_Device->SetBlendState(m_Device->CreateBlendState(kAlphaBlend), 0.0f);
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    m_Device->SetBlendState(m_Device->CreateBlendState(Blend(1, 0, 1, 0)), 0.0f);
    EXPECT_EQ((Calls{"glDisable(" + Hex(GL_BLEND) + ")"}), log.Calls());
    EXPECT_EQ(0, State().blendEnabled);
    EXPECT_EQ(15, State().colorMask);

    // From a forgotten mirror the identity still issues no blend function.
    m_Device->InvalidateState();
    // The targets are bound before the log is cleared, so state calls made on the way do not end
    // up in the expected list.
    CommitPendingTargets();
    log.Clear();
    m_Device->SetBlendState(m_Device->CreateBlendState(Blend(1, 0, 1, 0)), 0.0f);
    // Mask and enable are unknown after the invalidation and are sent even though GL already holds
    // these values. The factors have no effect while blending is off, so they can stay unknown.
    EXPECT_EQ((Calls{"glColorMask(1, 1, 1, 1)", "glDisable(" + Hex(GL_BLEND) + ")"}), log.Calls());
}

TEST_P(RenderStateTest, BlendAppliesFactorsEquationsAndEnableOnceAndSkipsTheSameObject)
{
    // Mask 14 is binary 1110 with alpha in the lowest bit, hence glColorMask(1, 1, 1, 0).
    // Operations 2 and 1 differ so that the colour and alpha equations cannot be confused.
    const DeviceBlendState* state = m_Device->CreateBlendState(Blend(5, 10, 1, 10, 14, 2, 1));
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    m_Device->SetBlendState(state, 0.0f);
    EXPECT_EQ((Calls{"glColorMask(1, 1, 1, 0)",
                     "glBlendFuncSeparate(" + Hex(GL_SRC_ALPHA) + ", " + Hex(GL_ONE_MINUS_SRC_ALPHA) + ", " +
                         Hex(GL_ONE) + ", " + Hex(GL_ONE_MINUS_SRC_ALPHA) + ")",
                     "glBlendEquationSeparate(" + Hex(GL_FUNC_REVERSE_SUBTRACT) + ", " +
                         Hex(GL_FUNC_SUBTRACT) + ")",
                     "glEnable(" + Hex(GL_BLEND) + ")"}),
              log.Calls());

    log.Clear();
    // The early exit needs the same object and the same alpha reference, here 0 both times.
    m_Device->SetBlendState(state, 0.0f);
    EXPECT_TRUE(log.Calls().empty());

    // Another object with the same factors reaches GL only where it differs.
    m_Device->SetBlendState(m_Device->CreateBlendState(Blend(5, 10, 1, 10, 14)), 0.0f);
    EXPECT_EQ((Calls{"glBlendEquationSeparate(" + Hex(GL_FUNC_ADD) + ", " + Hex(GL_FUNC_ADD) + ")"}),
              log.Calls());

    // A colour clear forgets the object: the same one is applied again.
    m_Device->Clear(kGfxClearColor, kBlack, 1.0f, 0);
    // Drops the calls of the clear itself. Afterwards the mask alone is sent: it no longer matches
    // the mirror, while factors, equations and enable still do.
    log.Clear();
    m_Device->SetBlendState(m_Device->CreateBlendState(Blend(5, 10, 1, 10, 14)), 0.0f);
    EXPECT_EQ((Calls{"glColorMask(1, 1, 1, 0)"}), log.Calls());
}

TEST_P(RenderStateTest, SameObjectWithAnotherAlphaReferenceRunsTheWholeSequence)
{
    gGraphicsCaps.hasAlphaTestQCOM = true;
    const DeviceBlendState* state = m_Device->CreateBlendState(Blend(1, 0, 1, 0, 15, 0, 0, 5));
    m_Device->SetBlendState(state, 0.5f);
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    // The object is already current, but the reference changes from 0.5 to 0.25, so the setter may
    // not return early. The blend values match the mirror and stay silent; the alpha function and
    // its enable go out as a pair, although the test was already on.
    m_Device->SetBlendState(state, 0.25f);
    EXPECT_EQ((Calls{"glAlphaFuncQCOM(" + Hex(GL_GREATER) + ", 0.25)", "glEnable(0x0BC0)"}), log.Calls());
    EXPECT_EQ(0.25f, State().alphaTestRef);
    EXPECT_EQ(5, State().alphaFunc);

    log.Clear();
    // An alphaTest of 0 means no alpha test: the enable goes off and no function is sent.
    m_Device->SetBlendState(m_Device->CreateBlendState(Blend(1, 0, 1, 0)), 0.25f);
    EXPECT_EQ((Calls{"glDisable(0x0BC0)"}), log.Calls());
    EXPECT_EQ(0, State().alphaFunc);

    // Without the extension the values are only recorded for the generated fragment shader.
    gGraphicsCaps.hasAlphaTestQCOM = false;
    log.Clear();
    m_Device->SetBlendState(state, 0.75f);
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_EQ(5, State().alphaFunc);
    EXPECT_EQ(0.75f, State().alphaTestRef);
}

TEST_P(RenderStateTest, GreaterAgainstNearZeroIsDroppedOnlyOnES2WithTheQuirk)
{
    const bool saved = gGraphicsCaps.disableAlphaTestNearZero;
    gGraphicsCaps.disableAlphaTestNearZero = true;
    const DeviceBlendState* state = m_Device->CreateBlendState(Blend(1, 0, 1, 0, 15, 0, 0, 5));
    // The quirk's limit lies between the two references. On ES 2.0 function 5 (greater) is
    // recorded as 0 for 0.01 and as 5 for 0.02. The second call can reuse the object because the
    // new reference makes the setter run again.
    m_Device->SetBlendState(state, 0.01f);
    EXPECT_EQ(IsES3() ? 5 : 0, State().alphaFunc);
    m_Device->SetBlendState(state, 0.02f);
    EXPECT_EQ(5, State().alphaFunc);
    // A failed EXPECT does not leave the function, so the saved flag is put back after a failure
    // too.
    gGraphicsCaps.disableAlphaTestNearZero = saved;
}

TEST_P(RenderStateTest, MinAndMaxWithoutTheExtensionAreLeftOutOnES2)
{
    const bool saved = gGraphicsCaps.hasBlendMinMax;
    gGraphicsCaps.hasBlendMinMax = false;
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    // Operation 3 is min for colour and 0 is add for alpha. On ES 2.0 the whole
    // glBlendEquationSeparate call is left out, alpha included, and the mirror keeps -1, its value
    // for unknown. ES 3.0 has min and max in core, so the flag does not matter there.
    m_Device->SetBlendState(m_Device->CreateBlendState(Blend(1, 1, 1, 1, 15, 3, 0)), 0.0f);
    EXPECT_EQ(IsES3() ? 1u : 0u, log.Matching("glBlendEquationSeparate(").size());
    EXPECT_EQ(IsES3() ? static_cast<int32_t>(GL_MIN) : -1, State().blendOp);
    gGraphicsCaps.hasBlendMinMax = saved;
}

TEST_P(RenderStateTest, OneZeroKeepsBlendingForOperationsThatReadTheDestination)
{
    // Reverse subtract, min and max combine with the destination even with (One, Zero).
    for (int op : {2, 3, 4})
    {
        SCOPED_TRACE(op);
        // Brings blendEnabled back to 0 before each operation; otherwise the 1 left by the
        // previous round would satisfy the check.
        m_Device->SetBlendState(m_Device->CreateBlendState(Blend(1, 0, 1, 0)), 0.0f);
        m_Device->SetBlendState(m_Device->CreateBlendState(Blend(1, 0, 1, 0, 15, op, op)), 0.0f);
        EXPECT_EQ(1, State().blendEnabled);
    }
    // Subtract gives source * 1 - destination * 0, which is the source itself, so blending can
    // stay off. Reverse subtract would give 0 - source.
    m_Device->SetBlendState(m_Device->CreateBlendState(Blend(1, 0, 1, 0, 15, 1, 0)), 0.0f);
    EXPECT_EQ(0, State().blendEnabled);
}

TEST_P(RenderStateTest, BlendOperationsBeyondTheTableBecomeAddAndAreReportedOnce)
{
    for (int op : {5, 12, 20, 21, -1})
        EXPECT_EQ(static_cast<GLenum>(GL_FUNC_ADD), GetGLBlendOp(op)) << op;

    LogCapture capture;
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    for (int op = 5; op <= 20; ++op)
    {
        // The identity in between switches blending off, so each round has to enable it again with
        // its own operation.
        m_Device->SetBlendState(m_Device->CreateBlendState(Blend(1, 0, 1, 0)), 0.0f);
        m_Device->SetBlendState(m_Device->CreateBlendState(Blend(1, 1, 1, 1, 15, op, op)), 0.0f);
    }
    EXPECT_EQ(GL_FUNC_ADD, State().blendOp);
    EXPECT_EQ(GL_FUNC_ADD, State().blendOpAlpha);
    // Reported the first time in the process; the table test above may have been first.
    int reports = 0;
    for (const ConsoleLine& line : capture.Lines())
        reports += line.text.find("Blend operation") != std::string::npos ? 1 : 0;
    EXPECT_LE(reports, 1) << capture.Text();
}

TEST_P(RenderStateTest, TargetWithoutColourTakesMaskZero)
{
    // A skip can happen on ES 2.0 alone, where the depth colour format is optional; the ES 3.0
    // path returns true.
    if (!SetTargetWithoutColour())
        GTEST_SKIP() << "no depth-format colour surface";
    // The description asks for mask 15, yet the mirror must show 0 because the target has no
    // colour.
    m_Device->SetBlendState(m_Device->CreateBlendState(kAlphaBlend), 0.0f);
    EXPECT_EQ(0, State().colorMask);
    // Back on a colour target the same object writes colour again.
    RestoreBackBuffer();
    // The cache returns the object that was set before, so the same-object rule must not suppress
    // this call: after a change of target the mask has to be worked out again.
    m_Device->SetBlendState(m_Device->CreateBlendState(kAlphaBlend), 0.0f);
    EXPECT_EQ(15, State().colorMask);
}

// A plain TEST, since the lookups are called directly without a device; the compare lookup takes
// the API level as its first argument.
TEST(RenderStateTables, EngineValuesMapToGLValues)
{
    // Compare functions 1 to 8 are GL's eight, in GL's order; 0 is "disabled", whose GL value
    // differs between the levels.
    for (int i = 1; i <= 8; ++i)
    {
        // For i = 4 this is GL_NEVER + 3, which is GL_LEQUAL.
        EXPECT_EQ(static_cast<GLenum>(GL_NEVER + i - 1), GetGLCompareFunc(2, i)) << i;
        EXPECT_EQ(static_cast<GLenum>(GL_NEVER + i - 1), GetGLCompareFunc(3, i)) << i;
    }
    EXPECT_EQ(static_cast<GLenum>(GL_ALWAYS), GetGLCompareFunc(2, 0));
    EXPECT_EQ(static_cast<GLenum>(GL_NEVER), GetGLCompareFunc(3, 0));

    // The other tables follow the engine's own order, not GL's.
    const struct
    {
        // The three lookups checked here share one signature, so a single loop covers them.
        GLenum (*lookUp)(int);
        int value;
        GLenum expected;
    } cases[] = {
        {GetGLBlendFactor, 0, GL_ZERO},
        {GetGLBlendFactor, 1, GL_ONE},
        {GetGLBlendFactor, 2, GL_DST_COLOR},
        {GetGLBlendFactor, 3, GL_SRC_COLOR},
        {GetGLBlendFactor, 4, GL_ONE_MINUS_DST_COLOR},
        {GetGLBlendFactor, 5, GL_SRC_ALPHA},
        {GetGLBlendFactor, 6, GL_ONE_MINUS_SRC_COLOR},
        {GetGLBlendFactor, 7, GL_DST_ALPHA},
        {GetGLBlendFactor, 8, GL_ONE_MINUS_DST_ALPHA},
        {GetGLBlendFactor, 9, GL_SRC_ALPHA_SATURATE},
        {GetGLBlendFactor, 10, GL_ONE_MINUS_SRC_ALPHA},
        {GetGLBlendOp, 0, GL_FUNC_ADD},
        {GetGLBlendOp, 1, GL_FUNC_SUBTRACT},
        {GetGLBlendOp, 2, GL_FUNC_REVERSE_SUBTRACT},
        {GetGLBlendOp, 3, GL_MIN},
        {GetGLBlendOp, 4, GL_MAX},
        {GetGLStencilOp, 0, GL_KEEP},
        {GetGLStencilOp, 1, GL_ZERO},
        {GetGLStencilOp, 2, GL_REPLACE},
        {GetGLStencilOp, 3, GL_INCR},
        {GetGLStencilOp, 4, GL_DECR},
        {GetGLStencilOp, 5, GL_INVERT},
        {GetGLStencilOp, 6, GL_INCR_WRAP},
        {GetGLStencilOp, 7, GL_DECR_WRAP},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.lookUp(c.value)) << c.value;

    // Outside the tables: safe values, never a read past the end.
    LogCapture quiet;
    // 9 and 11 are one past the last valid value of their tables and -3 is below the first. Each
    // lookup has its own fallback.
    EXPECT_EQ(static_cast<GLenum>(GL_ALWAYS), GetGLCompareFunc(2, 9));
    EXPECT_EQ(static_cast<GLenum>(GL_ONE), GetGLBlendFactor(11));
    EXPECT_EQ(static_cast<GLenum>(GL_KEEP), GetGLStencilOp(-3));
}

TEST_P(RenderStateTest, CullFaceAndItsEnableAlwaysGoTogether)
{
    // Starts with culling off and before the log exists, so the calls of this step are not
    // counted.
    m_Device->SetRasterState(m_Device->CreateRasterState(Raster(0, 0, 0.0f)));
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    // Four sets give five calls: back and front send two each, the repeated front sends none
    // because the object is the same, and mode 0 sends the disable without a glCullFace. The
    // enable is repeated from back to front although culling is already on.
    m_Device->SetRasterState(m_Device->CreateRasterState(Raster(2, 0, 0.0f)));
    m_Device->SetRasterState(m_Device->CreateRasterState(Raster(1, 0, 0.0f)));
    m_Device->SetRasterState(m_Device->CreateRasterState(Raster(1, 0, 0.0f)));
    m_Device->SetRasterState(m_Device->CreateRasterState(Raster(0, 0, 0.0f)));
    const std::string enable = "glEnable(" + Hex(GL_CULL_FACE) + ")";
    EXPECT_EQ((Calls{"glCullFace(" + Hex(GL_BACK) + ")", enable, "glCullFace(" + Hex(GL_FRONT) + ")", enable,
                     "glDisable(" + Hex(GL_CULL_FACE) + ")"}),
              log.Calls());
    EXPECT_EQ(0, State().cullMode);
}

TEST_P(RenderStateTest, PolygonOffsetIsSwitchedOffWhenBothBiasesAreZero)
{
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    // This test has set no raster state yet, so even zero values and disables have to be sent
    // once.
    m_Device->SetRasterState(m_Device->CreateRasterState(Raster(0, 0, 0.0f)));
    EXPECT_EQ((Calls{"glDisable(" + Hex(GL_CULL_FACE) + ")", "glPolygonOffset(0, 0)",
                     "glDisable(" + Hex(GL_POLYGON_OFFSET_FILL) + ")"}),
              log.Calls());
    log.Clear();
    // The cull mode is still 0, so the polygon offset is the one part that reaches GL.
    m_Device->SetRasterState(m_Device->CreateRasterState(Raster(0, -2, 1.5f)));
    EXPECT_EQ((Calls{"glPolygonOffset(1.5, -2)", "glEnable(" + Hex(GL_POLYGON_OFFSET_FILL) + ")"}),
              log.Calls());

    // None only forgets the current object.
    log.Clear();
    m_Device->SetRasterState(nullptr);
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_EQ(nullptr, State().rasterState);
}

TEST_P(RenderStateTest, DepthStateSendsOnlyWhatDiffersFromThePreviousObject)
{
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    // After invalidation the current object is (write off, test off).
    m_Device->SetDepthState(m_Device->CreateDepthState(Depth(true, 4)));
    EXPECT_EQ((Calls{"glEnable(" + Hex(GL_DEPTH_TEST) + ")", "glDepthFunc(" + Hex(GL_LEQUAL) + ")",
                     "glDepthMask(1)"}),
              log.Calls());
    log.Clear();
    m_Device->SetDepthState(m_Device->CreateDepthState(Depth(true, 2)));
    EXPECT_EQ((Calls{"glDepthFunc(" + Hex(GL_LESS) + ")"}), log.Calls());
    log.Clear();
    m_Device->SetDepthState(m_Device->CreateDepthState(Depth(true, 2)));
    EXPECT_TRUE(log.Calls().empty());
    // Function 0 without writes means the test is off. No glDepthFunc follows, because the
    // function has no effect then.
    m_Device->SetDepthState(m_Device->CreateDepthState(Depth(false, 0)));
    EXPECT_EQ((Calls{"glDisable(" + Hex(GL_DEPTH_TEST) + ")", "glDepthMask(0)"}), log.Calls());

    // A depth clear installs (write on, test off): any other state reaches GL afterwards.
    m_Device->Clear(kGfxClearDepth, kBlack, 1.0f, 0);
    log.Clear();
    // The test is already off after the clear, so the write flag is the one difference. glClear
    // obeys the depth mask, which is why a depth clear needs writes on.
    m_Device->SetDepthState(m_Device->CreateDepthState(Depth(false, 0)));
    EXPECT_EQ((Calls{"glDepthMask(0)"}), log.Calls());

    // None is refused and the current object stays.
    const DeviceDepthState* current = State().depthState;
    LogCapture capture;
    log.Clear();
    // The raster and stencil setters take null as a request to forget the current object; this one
    // reports it and changes nothing.
    m_Device->SetDepthState(nullptr);
    EXPECT_EQ(current, State().depthState);
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_TRUE(capture.Contains("SetDepthState needs a depth state")) << capture.Text();
}

TEST_P(RenderStateTest, StencilUsesSeparateFacesWithPackedDepthStencil)
{
    const bool saved = gGraphicsCaps.hasPackedDepthStencil;
    // One object serves both halves of the test, so the choice between separate and shared faces
    // is made when the state is set, not when it is created.
    const DeviceStencilState* state = m_Device->CreateStencilState(Stencil());
    const std::string front = Hex(GL_FRONT), back = Hex(GL_BACK);

    gGraphicsCaps.hasPackedDepthStencil = true;
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    m_Device->SetStencilState(state, 3);
    // GL takes the operations as fail, depth-fail, pass, while Stencil() sets pass first. Front 3,
    // 7, 2 becomes INCR, DECR_WRAP, REPLACE and back 5, 1, 0 becomes INVERT, ZERO, KEEP.
    EXPECT_EQ((Calls{"glEnable(" + Hex(GL_STENCIL_TEST) + ")",
                     "glStencilFuncSeparate(" + front + ", " + Hex(GL_LESS) + ", 3, 240)",
                     "glStencilOpSeparate(" + front + ", " + Hex(GL_INCR) + ", " + Hex(GL_DECR_WRAP) + ", " +
                         Hex(GL_REPLACE) + ")",
                     "glStencilFuncSeparate(" + back + ", " + Hex(GL_ALWAYS) + ", 3, 240)",
                     "glStencilOpSeparate(" + back + ", " + Hex(GL_INVERT) + ", " + Hex(GL_ZERO) + ", " +
                         Hex(GL_KEEP) + ")",
                     "glStencilMask(15)"}),
              log.Calls());
    EXPECT_EQ(3, State().stencilRef);

    log.Clear();
    m_Device->SetStencilState(state, 3);
    EXPECT_TRUE(log.Calls().empty());

    // None makes no call and forgets the object, so the same object is applied again.
    m_Device->SetStencilState(nullptr, 3);
    EXPECT_TRUE(log.Calls().empty());
    gGraphicsCaps.hasPackedDepthStencil = false;
    m_Device->SetStencilState(state, 4);
    // Without packed depth-stencil the front values go to both faces through the calls that take
    // no face, and the back values are not used.
    EXPECT_EQ((Calls{"glEnable(" + Hex(GL_STENCIL_TEST) + ")", "glStencilFunc(" + Hex(GL_LESS) + ", 4, 240)",
                     "glStencilOp(" + Hex(GL_INCR) + ", " + Hex(GL_DECR_WRAP) + ", " + Hex(GL_REPLACE) + ")",
                     "glStencilMask(15)"}),
              log.Calls());
    gGraphicsCaps.hasPackedDepthStencil = saved;
}

TEST_P(RenderStateTest, StencilFunctionZeroFollowsTheLevelsTable)
{
    const DeviceStencilState* state = m_Device->CreateStencilState(Stencil(0));
    // The object already holds the translated GL function, so the level's table is applied at
    // creation.
    EXPECT_EQ(IsES3() ? static_cast<GLenum>(GL_NEVER) : static_cast<GLenum>(GL_ALWAYS), state->glFuncFront);
    GfxStencilState off = Stencil();
    off.stencilEnable = 0;
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    m_Device->SetStencilState(m_Device->CreateStencilState(off), 0);
    // at(0) throws on an empty log, which fails the test instead of reading past the end. Calls
    // after the disable are left open.
    EXPECT_EQ("glDisable(" + Hex(GL_STENCIL_TEST) + ")", log.Calls().at(0));
}

// Runs each TEST_P above once per API level; IsES3() tells the bodies which expectation applies.
INSTANTIATE_TEST_SUITE_P(Levels, RenderStateTest, ::testing::Values(2, 3), APILevelName());
} // namespace
