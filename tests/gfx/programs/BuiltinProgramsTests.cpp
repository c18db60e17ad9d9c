// Every GLSL program of every shader in the shipped records files (the built-in resources, the
// levels, the demo scenes and the test content) compiles and links on the device of its API level
// ("!!GLES" texts on 2.0, "!!GLES3" texts on 3.0) (programs for native shadow maps only where the
// device has them). Whatever the driver, a vertex stage never asks for the shadow-sampler
// extension, which exists for fragment shaders alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/gfx/gles/GlslPatch.h"
#include "tests/gfx/programs/ProgramTestFixture.h"

namespace
{
struct BuiltinProgram
{
    std::string shader; // the record's m_Name
    std::string text;
    bool nativeShadows; // a variant of the SHADOWS_NATIVE keyword
};

// The string literal pieces of a record value from "pos" on, joined and unescaped, up to the first
// line that does not start with a literal.
std::string ReadRecordString(const std::string& records, size_t pos)
{
    std::string out;
    while (true)
    {
        while (pos < records.size() && (records[pos] == ' ' || records[pos] == '\n'))
            ++pos;
        if (pos >= records.size() || records[pos] != '"')
            return out;
        for (++pos; pos < records.size() && records[pos] != '"'; ++pos)
        {
            if (records[pos] != '\\')
            {
                out += records[pos];
                continue;
            }
            const char c = records[++pos];
            if (c == 'n')
                out += '\n';
            else if (c == 't')
                out += '\t';
            else if (c == 'r')
                out += '\r';
            else if (c == 'x')
            {
                out += static_cast<char>(std::strtol(records.substr(pos + 1, 2).c_str(), nullptr, 16));
                pos += 2;
            }
            else
                out += c;
        }
        ++pos;
    }
}

void ReadPrograms(const std::string& path, std::vector<BuiltinProgram>& programs)
{
    std::ifstream file(path);
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string records = buffer.str();
    for (size_t at = records.find("\nShader "); at != std::string::npos;
         at = records.find("\nShader ", at + 1))
    {
        const size_t nameAt = records.find("m_Name = \"", at);
        const size_t scriptAt = records.find("m_Script =", at);
        if (nameAt == std::string::npos || scriptAt == std::string::npos)
            break;
        const std::string name = records.substr(nameAt + 10, records.find('"', nameAt + 10) - nameAt - 10);
        const std::string script = ReadRecordString(records, scriptAt + 10);
        // Program texts are the quoted strings of the shader text that open with "!!GLES".
        for (size_t open = script.find("\"!!GLES"); open != std::string::npos;
             open = script.find("\"!!GLES", open + 1))
        {
            const size_t close = script.find('"', open + 1);
            if (close == std::string::npos)
                break;
            const size_t header = script.rfind("SubProgram", open);
            const bool nativeShadows =
                header != std::string::npos &&
                script.substr(header, open - header).find("SHADOWS_NATIVE") != std::string::npos;
            programs.push_back(
                {path + ": " + name, script.substr(open + 1, close - open - 1), nativeShadows});
            open = close;
        }
    }
}

std::vector<BuiltinProgram> BuiltinPrograms()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VELTO_CONTENT_DIR))
        if (entry.is_regular_file() && entry.path().extension() == ".records")
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    std::vector<BuiltinProgram> programs;
    for (const std::string& path : paths)
        ReadPrograms(path, programs);
    return programs;
}
} // namespace

using BuiltinProgramsTest = GlslProgramTest;

TEST_P(BuiltinProgramsTest, EveryProgramOfEveryShippedShaderCompilesAndLinks)
{
    const std::vector<BuiltinProgram> programs = BuiltinPrograms();
    ASSERT_GT(programs.size(), 40u);
    int compiled = 0;
    for (const BuiltinProgram& program : programs)
    {
        core::string vertex, fragment;
        SplitGLSLText(program.text.substr(program.text.find('\n') + 1).c_str(), vertex, fragment);
        EXPECT_EQ(std::string::npos, std::string(vertex.c_str()).find("GL_EXT_shadow_samplers"))
            << program.shader << "\n"
            << vertex.c_str();
        if (IsES3() != (program.text.compare(0, 7, "!!GLES3") == 0))
            continue;
        if (program.nativeShadows && !gGraphicsCaps.hasNativeShadowMap)
            continue;
        CurrentShaderName = program.shader.c_str();
        LogCapture log;
        CreateGpuProgramOutput output;
        std::unique_ptr<GpuProgram> made(m_Device->CreateGpuProgram(program.text.c_str(), output));
        ASSERT_NE(nullptr, made) << program.shader;
        EXPECT_TRUE(made->IsSupported()) << program.shader << "\n" << log.Text() << program.text;
        EXPECT_FALSE(log.Contains("failed")) << program.shader << "\n" << log.Text();
        ++compiled;
    }
    EXPECT_GT(compiled, 20);
}

INSTANTIATE_TEST_SUITE_P(Levels, BuiltinProgramsTest, ::testing::Values(2, 3), APILevelName());
