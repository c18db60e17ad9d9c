// Shader loading and pass state per draw: a 200-line text of four subshaders parsed and converted
// into a runtime shader, and a pass's render state resolved from its properties for a draw, set
// against a plain copy of the same resolved state measured in the same run (the ratio counter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/ParseTree.h"
#include "Runtime/shaders/shaderlab/ShaderConversion.h"
#include "Runtime/gfx/ShaderErrors.h"

using namespace ShaderLab;

namespace
{
// A printf format: the first %d is the queue offset and the second the LOD, so any other per cent
// sign added here must be doubled. The names in square brackets must match the Properties block in
// MakeShaderText. The first pass takes much of its state from properties, which is what
// BM_PassStateResolvePerDraw measures; the second uses constants.
const char* const kSubShader = R"(
SubShader {
    Tags { "Queue" = "Transparent+%d" "RenderType" = "Transparent" }
    LOD %d
    Pass {
        Name "BASE"
        Tags { "LightMode" = "ForwardBase" }
        Blend [_SrcBlend] [_DstBlend]
        BlendOp Add, [_AlphaOp]
        ZWrite Off
        ZTest [_ZTest]
        ColorMask RGB
        Cull [_Cull]
        Offset -1, -1
        Fog { Mode Linear Color (0.5, 0.5, 0.5, 1) }
        Stencil {
            Ref [_Ref]
            ReadMask 255
            Comp Equal
            Pass Replace
            Fail Keep
            ZFail Keep
        }
        Material {
            Diffuse [_Color]
            Ambient [_Color]
            Shininess [_Shininess]
        }
        Lighting On
        SeparateSpecular On
        SetTexture [_MainTex] {
            ConstantColor [_Color]
            combine texture * constant double, texture alpha * primary
        }
        SetTexture [_Detail] { combine previous * texture + primary }
    }
    Pass {
        Name "ADD"
        Tags { "LightMode" = "ForwardAdd" }
        Blend One One
        ZWrite Off
        Fog { Color (0, 0, 0, 0) }
        Lighting On
        SetTexture [_MainTex] { combine texture * primary double }
    }
}
)";

// Joins the property block, four numbered copies of kSubShader and the closing lines.
// BM_LoadShaderText checks for exactly four subshaders, so the loop's bound and that check go
// together.
std::string MakeShaderText()
{
    std::string text = "Shader \"Bench/Load\" {\n"
                       "Properties {\n"
                       "    _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                       "    _Shininess (\"Shininess\", Range (0.01, 1)) = 0.5\n"
                       "    _MainTex (\"Base\", 2D) = \"white\" { }\n"
                       "    _Detail (\"Detail\", 2D) = \"gray\" { }\n"
                       "    _SrcBlend (\"Src\", Float) = 5\n"
                       "    _DstBlend (\"Dst\", Float) = 10\n"
                       "    _AlphaOp (\"Alpha op\", Float) = 0\n"
                       "    _ZTest (\"ZTest\", Float) = 4\n"
                       "    _Cull (\"Cull\", Float) = 2\n"
                       "    _Ref (\"Ref\", Float) = 1\n"
                       "}\n";
    // snprintf cuts off what does not fit, so a subshader grown past 4095 characters would lose
    // its closing braces and no longer parse.
    char block[4096];
    for (int i = 0; i < 4; ++i)
    {
        // The copies run from Transparent+0 with LOD 400 (i = 0) down to Transparent+3 with LOD
        // 100 (i = 3), so the most demanding comes first.
        std::snprintf(block, sizeof(block), kSubShader, i, 400 - 100 * i);
        text += block;
    }
    text += "Fallback Off\n}\n";
    return text;
}

// Each iteration covers a shader's whole life: text to tree, tree to IntShader, the choice of a
// subshader, and the release of both. Building the text and starting the runtime stay outside the
// timing.
void BM_LoadShaderText(benchmark::State& state)
{
    InitializeShaderRuntime();
    const std::string text = MakeShaderText();
    int lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    for (auto _ : state)
    {
        // Fresh lists for each pass, so nothing gathered from one load carries over into the next.
        ShaderDependencyList dependencies;
        ShaderErrors errors;
        ParserShader* tree = nullptr;
        IntShader* shader = CreateShaderFromText(text.c_str(), int(text.size()), dependencies, false, tree,
                                                 errors, 11, nullptr);
        // The tree comes back through the call's argument and is the caller's to free. The shader
        // is used after this, so it must not point into the tree.
        DeleteParserRecord(tree);
        if (shader == nullptr || shader->GetSubShaderCount() != 4)
        {
            state.SkipWithError("the bench shader did not convert into four subshaders");
            // The shader may be null or have the wrong number of subshaders here; delete accepts
            // both. The break is needed because SkipWithError does not leave the loop by itself.
            delete shader;
            break;
        }
        shader->SelectSubShader();
        benchmark::DoNotOptimize(shader);
        delete shader;
    }
    state.counters["lines"] = lines;
    state.counters["shaders/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadShaderText)->Unit(benchmark::kMicrosecond);

// Nanoseconds per call of body, timed over count calls.
template <class Body> double NanosecondsPerCall(int count, Body body)
{
    // The steady clock does not jump when the system time is set, so a batch cannot come out
    // negative.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        body();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / count;
}

// Loads the shader once, untimed, then times two ways of filling the same ShaderStateDescriptions:
// resolving it from properties, and copying a result already resolved. The copy is the floor, so
// the ratio tells what the property lookups add.
void BM_PassStateResolvePerDraw(benchmark::State& state)
{
    InitializeShaderRuntime();
    const std::string text = MakeShaderText();
    ShaderDependencyList dependencies;
    ShaderErrors errors;
    ParserShader* tree = nullptr;
    IntShader* shader =
        CreateShaderFromText(text.c_str(), int(text.size()), dependencies, false, tree, errors, 11, nullptr);
    DeleteParserRecord(tree);
    if (shader == nullptr)
    {
        state.SkipWithError("the bench shader did not convert");
        return;
    }
    // The state of the "BASE" pass, whose blend, depth test, cull and stencil reference are read
    // from properties. It and the sheet are used throughout the loop, so the shader is deleted
    // only after it.
    const ShaderState& passState = shader->GetSubShader(0).GetPass(0)->GetState();
    // The values come from the shader's own default sheet; no material takes part.
    const PropertySheet* sheet = shader->GetDefaultSheet();
    ShaderStateDescriptions resolved;
    // Resolved once before the timing, as the source for the copies.
    passState.ResolveDescriptions(sheet, resolved);
    ShaderStateDescriptions copy;

    const int kBatch = 256;
    double resolveTotal = 0.0, copyTotal = 0.0;
    for (auto _ : state)
    {
        resolveTotal += NanosecondsPerCall(kBatch,
                                           [&]
                                           {
                                               passState.ResolveDescriptions(sheet, copy);
                                               benchmark::DoNotOptimize(copy);
                                           });
        copyTotal += NanosecondsPerCall(kBatch,
                                        [&]
                                        {
                                            // A byte copy is valid only while
                                            // ShaderStateDescriptions stays trivially copyable; a
                                            // member that owns memory would break it.
                                            std::memcpy(&copy, &resolved, sizeof(copy));
                                            benchmark::DoNotOptimize(copy);
                                            // Makes the compiler assume that memory has changed,
                                            // so that it cannot fold the batch's 256 identical
                                            // copies into one.
                                            benchmark::ClobberMemory();
                                        });
    }
    // Totals of 12000 and 3000 over 100 iterations give 120 ns a resolve, 30 ns a copy and a ratio
    // of 4.
    state.counters["resolve_ns"] = resolveTotal / double(state.iterations());
    state.counters["copy_ns"] = copyTotal / double(state.iterations());
    state.counters["resolve/copy"] = copyTotal > 0.0 ? resolveTotal / copyTotal : 0.0;
    delete shader;
}
BENCHMARK(BM_PassStateResolvePerDraw);
} // namespace
