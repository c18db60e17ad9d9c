#pragma once
// Shader assets on the OpenGL ES device of each level: the shader classes registered as the
// player registers them, the shader runtime started, and the project's own error shader (read
// from the built-in resources' content) as the error shader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/shaders/Shader.h"
#include "Runtime/gfx/ShaderErrors.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"

namespace shader_test
{
// The m_Script of the error shader's record in content/.
std::string ErrorShaderText();
void EnsureShaderClassesRegistered();

struct Message
{
    std::string text;
    int line;
    bool warning;
    bool operator==(const Message& other) const
    {
        return text == other.text && line == other.line && warning == other.warning;
    }
};
std::vector<Message> MessagesOf(const ShaderErrors& errors);
void PrintTo(const Message& message, std::ostream* out);

class ShaderTest : public GLESDeviceTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new shader given the text; destroyed at the end of the test.
    Shader* Make(const std::string& text);
    // A text with one pass of "!!GLES" or "!!GLES3" programs with an empty body for this level.
    std::string EmptyProgramText() const { return IsES3() ? "!!GLES3" : "!!GLES"; }

    Shader* m_ErrorShader = nullptr;
    std::vector<Shader*> m_Shaders;
};
} // namespace shader_test
