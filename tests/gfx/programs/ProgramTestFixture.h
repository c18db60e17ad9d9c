#pragma once
// The OpenGL ES device of each level (tests/gfx/gles/GLESDeviceFixture.h) with a caches folder of
// its own, so that program binaries of one test never reach another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/gfx/GpuProgram.h"
#include "Runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/ProgramBinaryCache.h"
#include "Runtime/gfx/ShaderErrors.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/support/TempRoot.h"

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        test_support::TempName pattern("velto-glsl-XXXXXX");
        const char* made = mkdtemp(pattern);
        m_Path = made != nullptr ? made : "";
    }
    ~TemporaryFolder()
    {
        if (!m_Path.empty())
            RemovePath(m_Path.c_str());
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

class GlslProgramTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Caches.Path().empty());
        SetApplicationFolders("", "", (m_Caches.Path() + "/Library/Caches").c_str());
        GLESDeviceTest::SetUp();
        CurrentShaderName = "Test/Program";
    }

    void TearDown() override
    {
        GLESDeviceTest::TearDown();
        SetApplicationFolders("", "", "");
        CurrentShaderName.clear();
    }

    void SetFog(int mode, float start = 0.0f, float end = 0.0f, float density = 0.0f)
    {
        GfxFogParams fog = {};
        fog.mode = mode;
        fog.color[0] = 0.5f;
        fog.color[1] = 0.25f;
        fog.color[2] = 0.125f;
        fog.color[3] = 1.0f;
        fog.start = start;
        fog.end = end;
        fog.density = density;
        m_Device->SetFog(fog);
    }

    // The GLSL program of a text's body for this level ("!!GLES3" or "!!GLES" is put in front).
    GlslGpuProgramGLES* Create(const std::string& body, CreateGpuProgramOutput& output)
    {
        const std::string text = (IsES3() ? "!!GLES3" : "!!GLES") + body;
        GpuProgram* program = m_Device->CreateGpuProgram(text.c_str(), output);
        GlslGpuProgramGLES* glsl = dynamic_cast<GlslGpuProgramGLES*>(program);
        EXPECT_NE(nullptr, glsl);
        if (glsl == nullptr)
            delete program;
        return glsl;
    }

    // One vertex and one fragment stage in the level's own GLSL; the declarations go before main.
    std::string Body(const std::string& vertexDecl, const std::string& vertexMain,
                     const std::string& fragmentDecl, const std::string& fragmentMain) const
    {
        if (IsES3())
            return "#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\n" + vertexDecl +
                   "void main() {\n  gl_Position = _glesVertex;\n" + vertexMain +
                   "}\n#endif\n#ifdef FRAGMENT\nout lowp vec4 _glesFragColor;\n" + fragmentDecl +
                   "void main() {\n  _glesFragColor = vec4(1.0);\n" + fragmentMain + "}\n#endif\n";
        return "#ifdef VERTEX\nattribute highp vec4 _glesVertex;\n" + vertexDecl +
               "void main() {\n  gl_Position = _glesVertex;\n" + vertexMain + "}\n#endif\n#ifdef FRAGMENT\n" +
               fragmentDecl + "void main() {\n  gl_FragColor = vec4(1.0);\n" + fragmentMain + "}\n#endif\n";
    }

    // Declarations of a varying between the stages in the level's form.
    std::string VaryingOut(const std::string& decl) const { return (IsES3() ? "out " : "varying ") + decl; }
    std::string VaryingIn(const std::string& decl) const { return (IsES3() ? "in " : "varying ") + decl; }
    const char* Attribute() const { return IsES3() ? "in " : "attribute "; }
    const char* Texture2D() const { return IsES3() ? "texture" : "texture2D"; }
    const char* FragColor() const { return IsES3() ? "_glesFragColor" : "gl_FragColor"; }

    std::string CacheFolder() const { return GetShaderCacheFolder().c_str(); }

    TemporaryFolder m_Caches;
};
