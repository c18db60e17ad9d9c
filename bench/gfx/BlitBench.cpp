// Graphics.Blit of a 750 x 1334 render texture into another through the copy material, against a
// bare full-screen quad drawn with GL directly (its own program, buffer, point-sampled texture and
// framebuffer of the same size), alternating in one run. Each side waits for the GPU (glFinish), so
// "ratio" is the blit's whole cost over the bare draw's. On Mesa's software rasterizer the blit
// measured 0.1 to 0.6 of the bare draw: the bare side is no lower bound there.
// The GL header comes in first with its prototypes, so that this file may call GL directly.
#include <GLES3/gl3.h>

#include <benchmark/benchmark.h>

#include <string>

#include "Runtime/camera/CameraClasses.h"
#include "Runtime/camera/effects/ImageFilters.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/gfx/BenchGLESDevice.h"
#include "bench/support/BenchClassTable.h"
#include "bench/support/SideBySide.h"

namespace
{
// Both sides render at this size, source and target alike, so the pixel counts match. BlitCopies
// also halves it to find its test pixel, (375, 667).
const int kWidth = 750;
const int kHeight = 1334;

// The text must begin with exactly "#version 300 es\n", because CopyShaderText skips that many
// characters to get the body. The attribute and matrix names are looked up by string in
// BareQuad::Create, so renaming one here means renaming it there.
const char kVertex[] =
    "#version 300 es\n"
    "in highp vec4 _glesVertex;\n"
    "in mediump vec4 _glesMultiTexCoord0;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "out mediump vec2 uv;\n"
    "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n";
const char kFragment[] = "#version 300 es\n"
                         "uniform sampler2D _MainTex;\n"
                         "in mediump vec2 uv;\n"
                         "out lowp vec4 color;\n"
                         "void main() { color = texture(_MainTex, uv); }\n";

// Wraps the same two GLSL bodies in a shader description, so the blit and the bare quad run the
// same vertex and fragment code. GLSL wants the version line first and once, so it is written
// ahead of the #ifdef blocks and cut from each body. Both stages sit in the "vp" text; the "fp"
// entry holds only its tag.
std::string CopyShaderText()
{
    // The first piece must be a std::string: the bodies are const char pointers advanced past the
    // version line, and a literal plus a pointer does not compile.
    return std::string(
               "Shader \"Hidden/BlitCopy\" {\nProperties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
               "SubShader { Pass { ZTest Always Cull Off ZWrite Off\n"
               "Program \"vp\" { SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\n") +
           (kVertex + std::string("#version 300 es\n").size()) + "#endif\n#ifdef FRAGMENT\n" +
           (kFragment + std::string("#version 300 es\n").size()) +
           "#endif\n\" } }\nProgram \"fp\" { SubProgram \"gles3 \" { \"!!GLES3\" } }\n} }\nFallback Off\n}\n";
}

// The compile status is not read here. A shader that failed to compile makes the link fail, which
// Create reports. The caller deletes the returned shader.
GLuint CompileBare(GLenum kind, const char* text)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// The bare side: a program, a quad and a source and target of the blit's size.
struct BareQuad
{
    // Zero is the name GL's delete calls ignore, so Destroy may run on a quad whose Create was
    // never reached.
    GLuint program = 0, buffer = 0, source = 0, target = 0, framebuffer = 0;
    GLint mvp = -1;

    // Needs a current GL context. It runs through to the end even after a failed step and reports
    // the outcome once, leaving whatever was made to Destroy.
    bool Create()
    {
        program = glCreateProgram();
        const GLuint vertex = CompileBare(GL_VERTEX_SHADER, kVertex);
        const GLuint fragment = CompileBare(GL_FRAGMENT_SHADER, kFragment);
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Attribute locations take effect at link time, so they are bound before glLinkProgram.
        // Draw relies on position being 0 and texture coordinate 1.
        glBindAttribLocation(program, 0, "_glesVertex");
        glBindAttribLocation(program, 1, "_glesMultiTexCoord0");
        glLinkProgram(program);
        // An attached shader is only marked for deletion and goes away with the program.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        mvp = glGetUniformLocation(program, "glstate_matrix_mvp");
        // Two triangles of three vertices, each x, y, u, v: 16 bytes per vertex. Corner (-1, -1)
        // takes texture coordinate (0, 0) and (1, 1) takes (1, 1), so the quad covers the whole
        // target.
        const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, -1, 0, 0, 1, 1, 1, 1, -1, 1, 0, 1};
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        for (GLuint* texture : {&source, &target})
        {
            glGenTextures(1, texture);
            glBindTexture(GL_TEXTURE_2D, *texture);
            // Null data allocates storage without defined contents. That is enough here, since the
            // bare side is timed and its pixels are never checked.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // The default minifying filter expects mipmaps. With only level 0 present, the texture
            // would be incomplete and could not be sampled properly.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return linked != 0 && complete;
    }
    // Binds its framebuffer, viewport, program, texture and attributes on each call, because a
    // blit on the same context runs between two draws and may leave others bound.
    void Draw() const
    {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(program);
        // With the identity matrix the quad's corners are already clip coordinates.
        glUniformMatrix4fv(mvp, 1, GL_FALSE, kIdentity);
        // The sampler uniform is never assigned, so it keeps its initial value 0 and reads from
        // unit 0.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // The buffer must be bound by now, as each pointer call records the current one. The
        // shader's vec4 inputs get only two floats; GL fills in z = 0 and w = 1. The texture
        // coordinate starts at byte 8, after those two floats.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glUseProgram(0);
    }
    // Must run while the context is still current, so the benchmark calls it explicitly before its
    // device goes out of scope.
    void Destroy()
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &source);
        glDeleteTextures(1, &target);
        glDeleteBuffers(1, &buffer);
        glDeleteProgram(program);
    }
};

// The result of Create is not looked at here; the caller asks IsCreated. The caller also destroys
// the texture.
RenderTexture* NewTarget()
{
    RenderTexture* texture = static_cast<RenderTexture*>(Object::CreateByClassID(kClassIDRenderTexture));
    texture->SetWidth(kWidth);
    texture->SetHeight(kHeight);
    texture->Create();
    return texture;
}

// Red in the source must be red in the middle of the destination.
bool BlitCopies(RenderTexture* source, RenderTexture* destination)
{
    RenderTexture::SetActive(source);
    const float red[4] = {1, 0, 0, 1};
    GetGfxDevice().Clear(kGfxClearAll, red, 1.0F, 0);
    BlitWithCopyShader(source, destination);
    // glReadPixels reads the bound framebuffer, so the destination is made active before the
    // direct GL call.
    RenderTexture::SetActive(destination);
    GetGfxDevice().FinishRendering();
    uint8_t pixel[4] = {};
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    RenderTexture::SetActive(nullptr);
    // Testing green as well as red tells red from white, and the zeroed pixel makes a read that
    // wrote nothing count as failure.
    return pixel[0] == 255 && pixel[1] == 0;
}

void BM_BlitAgainstBareFullScreenQuad(benchmark::State& state)
{
    // The shaders are GLSL ES 3.00, hence API level 3. The 64 x 64 context size does not affect
    // the result, as both sides draw into their own targets. Declared first, the device outlives
    // everything released at the end of the function.
    BenchGLESDevice device(state, 3, 64, 64);
    if (device.Get() == nullptr)
        return;
    // The benchmark library may call this function more than once, while class registration must
    // happen once per process; the static initializer ensures that.
    static const bool s_Started = []
    {
        RegisterTextureClasses();
        RegisterShaderClasses();
        RegisterCameraClasses();
        StartBenchClassTable();
        return true;
    }();
    (void)s_Started;
    InitializeShaderRuntime();
    ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateGameManagerFromCode(kClassIDScriptMapper));
    // Remembered so that the slot can be handed back at the end.
    Object* previousMapper = GetGameManagerIfExists(kScriptMapperSlot);
    SetGameManagerByIndex(kScriptMapperSlot, mapper);
    Shader* copy = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
    copy->SetScriptText(CopyShaderText().c_str());
    mapper->AddShader(PPtr<Shader>(copy), "Hidden/BlitCopy");
    RenderTexture* source = NewTarget();
    RenderTexture* destination = NewTarget();
    BareQuad bare;
    // The quad is created only if the checks before it pass. Failures fall through to the common
    // cleanup instead of returning, so the objects made above are still released.
    if (!copy->IsSupported() || !source->IsCreated() || !destination->IsCreated() || !bare.Create())
        state.SkipWithError("the copy shader, the render textures or the bare quad could not be made");
    else if (!BlitCopies(source, destination))
        state.SkipWithError("the blit did not copy the source");
    else
    {
        // Each iteration times one bare draw and then one blit. glFinish sits inside each timed
        // call, so queued GPU work is charged to the side that issued it and does not spill into
        // the other.
        SideBySideTimer timer;
        for (auto _ : state)
        {
            timer.Baseline(
                [&]
                {
                    bare.Draw();
                    glFinish();
                });
            timer.Measured(
                [&]
                {
                    BlitWithCopyShader(source, destination);
                    glFinish();
                });
        }
        timer.Report(state, {"blit_us", "bare_quad_us", SideUnit::kMicroseconds, 1.0});
    }
    // The active target is dropped before the textures are destroyed, and the mapper's slot is
    // restored before the mapper is, so neither is left referring to a destroyed object.
    RenderTexture::SetActive(nullptr);
    bare.Destroy();
    DestroyObjectChecked(destination);
    DestroyObjectChecked(source);
    SetGameManagerByIndex(kScriptMapperSlot, previousMapper);
    DestroyObjectChecked(mapper);
    DestroyObjectChecked(copy);
    GetTempBufferPool().ReleaseAll();
    CleanupShaderRuntime();
}
// A fixed count of 60 pairs replaces the library's own search for an iteration count.
BENCHMARK(BM_BlitAgainstBareFullScreenQuad)->Unit(benchmark::kMicrosecond)->Iterations(60);
} // namespace
