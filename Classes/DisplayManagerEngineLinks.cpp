// The engine-side operations the display code reaches through the entry points that have no engine
// subsystem behind them yet: the reduced-resolution blit, camera detachment, screenshots, touches.
#include <cstdint>
#include <cstdio>

#include "Classes/GLESHelper.h"
#include "Classes/Screenshot.h"
#include "Classes/ShellEntryPoints.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/player/ScreenshotRequest.h"

struct RenderSurfaceBase;

namespace
{
const char kBlitVertexShader[] = "attribute vec2 a_position;\n"
                                 "varying vec2 v_uv;\n"
                                 "void main() {\n"
                                 "    v_uv = a_position * 0.5 + 0.5;\n"
                                 "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
                                 "}\n";
const char kBlitFragmentShader[] = "precision mediump float;\n"
                                   "uniform sampler2D u_texture;\n"
                                   "varying vec2 v_uv;\n"
                                   "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";

GLuint CompileShader(GLDispatch& gl, GLenum type, const char* source)
{
    const GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint compiled = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
    {
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// One copy program per share group is enough; it is made on the first blit of the process and
// kept with the context that made it.
GLuint gBlitProgram = 0;
uint32_t gBlitProgramGroup = 0; // share groups are never reused

GLuint BlitProgram(GLDispatch& gl)
{
    GLESContext* current = GLESContext::GetCurrent();
    const uint32_t group = current ? current->GetShareGroup() : 0;
    if (gBlitProgram && group != 0 && group == gBlitProgramGroup && gl.IsProgram(gBlitProgram))
        return gBlitProgram;
    const GLuint vs = CompileShader(gl, GL_VERTEX_SHADER, kBlitVertexShader);
    const GLuint fs = CompileShader(gl, GL_FRAGMENT_SHADER, kBlitFragmentShader);
    GLuint program = 0;
    if (vs && fs)
    {
        program = gl.CreateProgram();
        gl.AttachShader(program, vs);
        gl.AttachShader(program, fs);
        gl.BindAttribLocation(program, 0, "a_position");
        gl.LinkProgram(program);
        GLint linked = 0;
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            gl.DeleteProgram(program);
            program = 0;
        }
    }
    if (vs)
        gl.DeleteShader(vs);
    if (fs)
        gl.DeleteShader(fs);
    gBlitProgram = program;
    gBlitProgramGroup = group;
    return program;
}

// Draws the texture over the bound framebuffer with a full-screen quad, putting back every piece
// of GL state it touches, so that the graphics device's view of the state stays right.
void DrawTextureQuad(GLDispatch& gl, GLuint texture, GLsizei width, GLsizei height)
{
    const GLuint program = BlitProgram(gl);
    if (!program)
        return;
    GLint previousProgram = 0, previousBuffer = 0, previousActive = 0, previousTexture = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &previousActive);
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    const GLboolean depthTest = gl.IsEnabled(GL_DEPTH_TEST);
    const GLboolean blend = gl.IsEnabled(GL_BLEND);
    const GLboolean cull = gl.IsEnabled(GL_CULL_FACE);
    const GLboolean scissor = gl.IsEnabled(GL_SCISSOR_TEST);
    const GLboolean stencil = gl.IsEnabled(GL_STENCIL_TEST);
    GLint attribEnabled = 0, attribSize = 4, attribType = GL_FLOAT, attribNormalized = 0, attribStride = 0;
    GLint attribBuffer = 0;
    void* attribPointer = nullptr;
    gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribEnabled);
    gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribSize);
    gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &attribType);
    gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &attribNormalized);
    gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribStride);
    gl.GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribBuffer);
    gl.GetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &attribPointer);
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    gl.GetBooleanv(GL_COLOR_WRITEMASK, colorMask);

    static const float kQuad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.Viewport(0, 0, width, height);
    gl.UseProgram(program);
    gl.Uniform1i(gl.GetUniformLocation(program, "u_texture"), 0);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    gl.BindBuffer(GL_ARRAY_BUFFER, GLuint(attribBuffer));
    gl.VertexAttribPointer(0, attribSize, GLenum(attribType), GLboolean(attribNormalized), attribStride,
                           attribPointer);
    if (!attribEnabled)
        gl.DisableVertexAttribArray(0);
    gl.BindBuffer(GL_ARRAY_BUFFER, GLuint(previousBuffer));
    gl.BindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    gl.ActiveTexture(GLenum(previousActive));
    gl.UseProgram(GLuint(previousProgram));
    gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl.ColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    if (depthTest)
        gl.Enable(GL_DEPTH_TEST);
    if (blend)
        gl.Enable(GL_BLEND);
    if (cull)
        gl.Enable(GL_CULL_FACE);
    if (scissor)
        gl.Enable(GL_SCISSOR_TEST);
    if (stencil)
        gl.Enable(GL_STENCIL_TEST);
}
} // namespace

// The reduced-resolution target drawn over the whole bound system framebuffer, cleared first.
void BlitLowerResolutionTarget(unsigned targetColorTexture, unsigned targetWidth, unsigned targetHeight,
                               unsigned screenWidth, unsigned screenHeight)
{
    (void)targetWidth;
    (void)targetHeight;
    if (!targetColorTexture)
        return;
    GLDispatch& gl = GetGLDispatch();
    GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    GLESCHK(gl.Clear(GL_COLOR_BUFFER_BIT));
    gl.ClearColor(clear[0], clear[1], clear[2], clear[3]);
    DrawTextureQuad(gl, targetColorTexture, GLsizei(screenWidth), GLsizei(screenHeight));
    ReportGLError(__FILE__, __LINE__);
}

// All GL work finishes; no camera of this build renders into a display's own surfaces.
void DetachCamerasFromSurfaces(RenderSurfaceBase*, RenderSurfaceBase*)
{
    GLESCHK(GetGLDispatch().Finish());
}

extern "C"
{

    // A script's screenshot request, taken from the frame being presented.
    bool ShellIsScreenshotPending()
    {
        return IsScreenshotPending();
    }
    // The frame is captured as the render manager's window says; the surface size is not needed.
    void ShellSavePendingScreenshot(unsigned, unsigned)
    {
        CapturePendingScreenshot();
    }

} // extern "C"
