// Every generated text compiles and every vertex/fragment pair links on the device's GL, at both
// API levels, through the device's dispatch table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Runtime/gfx/gles/FixedFunctionGLSL.h"
#include "tests/gfx/fixedfunction/FixedFunctionTestKeys.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"

namespace
{
// Carries the shader name out of Compile together with the status and the driver's log. It has no
// destructor, so whoever receives it must delete the shader.
struct CompileResult
{
    GLuint shader = 0;
    bool ok = false;
    std::string log;
};

// The shader object comes back even when compilation failed, because the caller prints the log and
// then deletes the shader in both cases.
CompileResult Compile(GLenum kind, const core::string& text)
{
    GLDispatch& gl = GetGLDispatch();
    CompileResult result;
    result.shader = gl.CreateShader(kind);
    const char* source = text.c_str();
    // A null length array makes GL read the source up to its terminating zero. GL copies the text
    // during the call, so the pointer need not outlive it.
    gl.ShaderSource(result.shader, 1, &source, nullptr);
    gl.CompileShader(result.shader);
    GLint status = 0;
    gl.GetShaderiv(result.shader, GL_COMPILE_STATUS, &status);
    result.ok = status != 0;
    // Zero filling leaves an empty string if the driver writes nothing. A longer log is cut at
    // 4095 characters plus the terminator.
    char log[4096] = {};
    gl.GetShaderInfoLog(result.shader, sizeof(log), nullptr, log);
    result.log = log;
    return result;
}

// Links a throwaway program and keeps just the verdict and the log, which is overwritten on
// success as well.
bool Link(GLuint vertex, GLuint fragment, std::string& log)
{
    GLDispatch& gl = GetGLDispatch();
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    gl.LinkProgram(program);
    GLint status = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &status);
    char text[4096] = {};
    gl.GetProgramInfoLog(program, sizeof(text), nullptr, text);
    log = text;
    // Status and log have to be read before this. Deleting the program also detaches both shaders,
    // so the caller's DeleteShader calls can free them.
    gl.DeleteProgram(program);
    return status != 0;
}

// Keys covering every generator path that yields valid GLSL.
std::vector<FixedFunctionStateGLES> MakeKeySweep()
{
    std::vector<FixedFunctionStateGLES> keys;
    keys.push_back(MakeFixedFunctionKey());

    // Positions matter: words[0], the modulate word, and words[5], the lerp word, are picked by
    // index below. An insertion in front of them changes what the later groups test.
    const uint32_t words[] = {
        ModulateTextureByVertexColor(),
        CombinerWord(kCombinerReplace, kCombinerSourceTexture, kCombinerModifierOneMinusAlpha, 0, 0),
        CombinerWord(kCombinerAdd, kCombinerSourceConstant, 0, kCombinerSourcePrevious,
                     kCombinerModifierAlpha, 2),
        CombinerWord(kCombinerAddSigned, kCombinerSourceTexture, 0, kCombinerSourcePrimaryColor, 0, 4),
        CombinerWord(kCombinerSubtract, kCombinerSourcePrevious, kCombinerModifierOneMinus,
                     kCombinerSourceTexture, 0),
        CombinerWord(kCombinerLerp, kCombinerSourceTexture, 0, kCombinerSourcePrevious, 0),
        CombinerWord(kCombinerDot3, kCombinerSourceTexture, 0, kCombinerSourcePrimaryColor, 0),
        CombinerWord(kCombinerDot3RGBA, kCombinerSourceTexture, 0, kCombinerSourcePrevious, 0, 2),
        CombinerWord3(0, kCombinerSourceTexture, 0, kCombinerSourcePrevious, 0, kCombinerSourceConstant, 2),
        CombinerWord3(1, kCombinerSourceTexture, 0, kCombinerSourcePrevious, 0, kCombinerSourcePrimaryColor,
                      0),
        CombinerWord3(3, kCombinerSourceTexture, kCombinerModifierAlpha, kCombinerSourcePrevious, 0,
                      kCombinerSourceTexture, 0),
    };
    const int wordCount = int(sizeof(words) / sizeof(words[0]));

    // Combiners: equal words, and every colour word against a different alpha word.
    for (int i = 0; i < wordCount; ++i)
    {
        FixedFunctionStateGLES key = MakeFixedFunctionKey();
        AddTextureUnit(key, words[i], words[i]);
        keys.push_back(key);
        // An offset of 3 among 11 words cannot pair an entry with itself. It wraps at the end, so
        // word 9 gets word 1 as its alpha word: (9 + 3) % 11 = 1.
        FixedFunctionStateGLES split = MakeFixedFunctionKey();
        AddTextureUnit(split, words[i], words[(i + 3) % wordCount]);
        keys.push_back(split);
    }

    // Texture coordinate generation, cube units, matrices and projection, one unit each and all
    // eight units together.
    struct UnitSetup
    {
        int texGen;
        bool cube;
        bool matrix;
        bool projected;
    };
    const UnitSetup units[] = {
        {kTexGenNone, false, false, false},      {kTexGenNone, false, true, false},
        {kTexGenNone, false, true, true},        {kTexGenSphereMap, false, true, false},
        {kTexGenObject, false, true, false},     {kTexGenEyeLinear, false, true, true},
        {kTexGenCubeReflect, true, true, false}, {kTexGenCubeNormal, true, true, false},
        {kTexGenNone, true, false, false},       {kTexGenObject, true, true, false},
        {kTexGenSphereMap, false, false, false}, {kTexGenObject, false, false, false},
    };
    FixedFunctionStateGLES all = MakeFixedFunctionKey();
    for (const UnitSetup& unit : units)
    {
        FixedFunctionStateGLES key = MakeFixedFunctionKey();
        AddTextureUnit(key, words[0], words[5], unit.texGen, unit.cube, unit.matrix, unit.projected);
        keys.push_back(key);
        // There are 12 setups for eight units, so the last four, from the cube unit without a
        // matrix onwards, are tested alone but not in the combined key. The current unit count
        // also picks the colour word, which gives each combined unit a different one.
        if (all.texUnitCount < kFixedFunctionMaxTexUnits)
            AddTextureUnit(all, words[all.texUnitCount % wordCount], words[0], unit.texGen, unit.cube,
                           unit.matrix, unit.projected);
    }
    keys.push_back(all);

    // Lighting: light mixes, specular, colour material, no lights, more lights than are evaluated.
    const std::vector<std::vector<int>> lightSets = {
        {}, {1}, {1, 1}, {0}, {2}, {0, 1, 2, 2}, {2, 0, 1, 0, 2, 1}};
    // Kind 0 is a spot light, 1 directional and 2 a point light. Seven light sets times four flag
    // mixes give 28 keys.
    for (const std::vector<int>& lights : lightSets)
    {
        for (uint8_t extra :
             {uint8_t(0), uint8_t(kFFSeparateSpecular), uint8_t(kFFColorMaterialAmbientDiffuse),
              uint8_t(kFFSeparateSpecular | kFFColorMaterialEmission | kFFNoVertexColors)})
        {
            FixedFunctionStateGLES key = MakeFixedFunctionKey();
            key.flags |= kFFLighting;
            key.lightCount = uint8_t(lights.size());
            bool allDirectional = true;
            for (size_t i = 0; i < lights.size(); ++i)
            {
                // Each light owns four bits, cleared first so that the new kind is not mixed with
                // old bits. The set {0, 1, 2, 2} is stored as 0x2210 in the low 16 bits.
                key.lightKinds &= ~(0xFu << (4 * i));
                key.lightKinds |= uint32_t(lights[i]) << (4 * i);
                allDirectional = allDirectional && lights[i] == 1;
            }
            // The flag has to agree with the kinds, so it waits until all of them were seen. The
            // empty set gets it too.
            if (allDirectional)
                key.flags |= kFFAllLightsDirectional;
            key.flags |= extra;
            // Odd-sized sets get sphere mapping. With the set {1} the eye position is then needed
            // by the texture coordinates alone, since directional lights do not use it.
            AddTextureUnit(key, words[0], words[0], lights.size() % 2 ? kTexGenSphereMap : kTexGenNone);
            keys.push_back(key);
        }
    }

    // Fog, alpha test, points and missing vertex colours.
    for (int fog = 0; fog <= 3; ++fog)
    {
        for (int alpha = 0; alpha <= 8; ++alpha)
        {
            FixedFunctionStateGLES key = MakeFixedFunctionKey();
            key.fogMode = int8_t(fog);
            key.alphaFunc = int8_t(alpha);
            // Assignment replaces the key's flags: odd alpha functions test points, even ones test
            // missing vertex colours. Functions 0, 3 and 6 also get a texture unit.
            key.flags = uint8_t((alpha & 1) ? kFFPoints : kFFNoVertexColors);
            if (alpha % 3 == 0)
                AddTextureUnit(key, words[alpha % wordCount], words[alpha % wordCount], kTexGenObject);
            keys.push_back(key);
        }
    }
    return keys;
}

class FixedFunctionCompileTest : public GLESDeviceTest
{
};
} // namespace

TEST_P(FixedFunctionCompileTest, VertexTextStartsWithVersionAndTransformBlockOnES3)
{
    // Expecting offset 0 means that nothing may precede the piece. GLSL ES 3.00 requires the
    // version directive at the very start, while the older text has none and opens with the matrix
    // uniform.
    const core::string vertex =
        GenerateFixedFunctionVertexShader(MakeFixedFunctionKey(), IsES3() ? 300 : 200);
    if (IsES3())
        EXPECT_EQ(0u, vertex.find("#version 300 es\nuniform _ffTransform {\n")) << vertex.c_str();
    else
        EXPECT_EQ(0u, vertex.find("    uniform highp mat4 glstate_matrix_mvp;\n")) << vertex.c_str();
}

TEST_P(FixedFunctionCompileTest, EveryGeneratedTextCompilesAndLinks)
{
    const int version = IsES3() ? 300 : 200;
    GLDispatch& gl = GetGLDispatch();
    const std::vector<FixedFunctionStateGLES> keys = MakeKeySweep();
    int index = 0;
    // The printed index is the position in the sweep: 0 is the plain key, 1 to 22 combiners, 23 to
    // 34 single units, 35 the combined units, 36 to 63 lighting, 64 to 99 fog and alpha.
    for (const FixedFunctionStateGLES& key : keys)
    {
        const core::string vertexText = GenerateFixedFunctionVertexShader(key, version);
        const core::string fragmentText = GenerateFixedFunctionFragmentShader(key, version);
        const CompileResult vertex = Compile(GL_VERTEX_SHADER, vertexText);
        const CompileResult fragment = Compile(GL_FRAGMENT_SHADER, fragmentText);
        EXPECT_TRUE(vertex.ok) << "key " << index << ": " << vertex.log << "\n" << vertexText.c_str();
        EXPECT_TRUE(fragment.ok) << "key " << index << ": " << fragment.log << "\n" << fragmentText.c_str();
        // Linking is tried only after both compiles succeeded, so one bad text is not reported
        // twice. The checks do not abort, so the deletions below still run.
        if (vertex.ok && fragment.ok)
        {
            std::string log;
            EXPECT_TRUE(Link(vertex.shader, fragment.shader, log)) << "key " << index << ": " << log << "\n"
                                                                   << vertexText.c_str() << "\n"
                                                                   << fragmentText.c_str();
        }
        gl.DeleteShader(vertex.shader);
        gl.DeleteShader(fragment.shader);
        ++index;
    }
    // The sweep yields exactly 1 + 22 + 12 + 1 + 28 + 36 = 100 keys, so dropping a single one
    // fails here.
    EXPECT_GE(index, 100);
}

INSTANTIATE_TEST_SUITE_P(Levels, FixedFunctionCompileTest, ::testing::Values(2, 3), APILevelName());
