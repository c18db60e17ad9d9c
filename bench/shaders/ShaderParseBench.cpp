// Shader text throughput: a 200 KB text of sub-shaders with state commands, texture stages and
// program blocks, scanned alone and parsed into a tree.
#include <benchmark/benchmark.h>

#include <string>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/gfx/ShaderErrors.h"
#include "Runtime/shaders/shaderlab/ShaderGrammar.h"
#include "Runtime/shaders/shaderlab/ShaderParser.h"
#include "Runtime/shaders/shaderlab/ShaderScanner.h"

namespace
{
// A lower bound of 204800 bytes, not the exact length: MakeShaderText stops at the first whole
// sub-shader that reaches it.
const size_t kTextSize = 200 * 1024;

// Appended as it stands, with no formatting step, so per cent signs need no care here. The leading
// comment gives the scanner something to skip, and the first program is a quoted string over many
// lines whose braces and # lines must be read as text. A double quote inside that program would
// end the string early.
const char* const kSubShader = R"(
// Forward base pass with a fixed-function fallback stage.
SubShader {
    Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
    LOD 200
    Pass {
        Name "FORWARD"
        Tags { "LightMode" = "ForwardBase" }
        Blend SrcAlpha OneMinusSrcAlpha
        ZWrite Off
        ColorMask RGB
        Cull Back
        Fog { Mode Linear Color (0.5, 0.5, 0.5, 1) }
        Stencil { Ref 1 Comp Always Pass Replace }
        Program "vp" {
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" "LIGHTMAP_OFF" "DIRLIGHTMAP_OFF" "SHADOWS_OFF" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_WorldSpaceLightPos0]
                Vector 5 [_MainTex_ST]
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
varying highp vec2 xlv_TEXCOORD0;
void main ()
{
  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);
  gl_Position = (glstate_matrix_mvp * _glesVertex);
}
#endif"
            }
        }
        Program "fp" {
            SubProgram "gles " {
                Vector 0 [_Color]
                SetTexture 0 [_MainTex] 2D 0
                "!!GLES"
            }
        }
        SetTexture [_MainTex] { ConstantColor [_Color] combine texture * constant double, texture alpha * primary }
        SetTexture [_Detail] { combine previous * texture + primary }
    }
}
)";

std::string MakeShaderText()
{
    std::string text = "Shader \"Bench/Transparent\" {\nProperties {\n"
                       "    _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                       "    _MainTex (\"Base (RGB) Trans (A)\", 2D) = \"white\" { }\n"
                       "    _Detail (\"Detail\", 2D) = \"gray\" { }\n}\n";
    // Only whole copies are added, so the braces stay balanced however large kTextSize is.
    while (text.size() < kTextSize)
        text += kSubShader;
    // The last brace closes the Shader block opened in the head.
    text += "Fallback \"Transparent/VertexLit\"\n}\n";
    return text;
}

// Both benchmarks call this first, since a filter may run either one alone; the flag turns the
// second call into nothing.
void InitializeMemory()
{
    static bool initialized = false;
    if (!initialized)
    {
        RecordMainThreadID();
        GetMemoryManager().ThreadInitialize(0);
        initialized = true;
    }
}

// Times the scanner and grammar together, along with the release of the tree. Set beside
// BM_ScanShaderTokens on the same text, it shows what the grammar and tree add.
void BM_ParseShaderText(benchmark::State& state)
{
    InitializeMemory();
    const std::string text = MakeShaderText();
    for (auto _ : state)
    {
        ShaderErrors errors;
        ShaderLab::ParserShader* shader = ParseShaderText(text.data(), int(text.size()), 8, errors);
        // A tree alone is not enough: an error recorded along the way also fails the run, so that
        // time spent on a faulty text is not reported as throughput.
        if (shader == nullptr || !errors.empty())
            state.SkipWithError("the benchmark text did not parse cleanly");
        ShaderLab::DeleteParserRecord(shader);
    }
    // Uses the real length, not kTextSize, as the text overshoots it: 10 iterations over 205000
    // bytes count as 2050000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseShaderText)->Unit(benchmark::kMillisecond);

// The scanner takes no handle, and its current token's value sits in the global ShaderTokenValue,
// so only one scan can be open at a time, between Begin and End.
void BM_ScanShaderTokens(benchmark::State& state)
{
    InitializeMemory();
    const std::string text = MakeShaderText();
    int64_t tokens = 0;
    for (auto _ : state)
    {
        ShaderScannerBegin(text.data(), int(text.size()));
        // A token of zero or below ends the scan.
        for (int token = ScanShaderToken(); token > 0; token = ScanShaderToken())
        {
            ++tokens;
            // These three kinds hand over a text that the caller must free, and it has to happen
            // before the next token replaces ShaderTokenValue. Without it, each iteration would
            // leak the text of every name and string.
            if (token == TOK_ID || token == TOK_STRING || token == TOK_BRACKET)
                FreeShaderTokenText(ShaderTokenValue.text);
        }
        ShaderScannerEnd();
    }
    // Gives the count a use, so the compiler cannot drop it.
    benchmark::DoNotOptimize(tokens);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ScanShaderTokens)->Unit(benchmark::kMillisecond);
} // namespace
