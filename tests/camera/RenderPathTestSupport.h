/*
 * Builds ShaderLab source as strings, turns it into shaders through a test fixture and renders
 * small scenes whose pixels a test reads back. ShaderText gives each PassText an ES 2 and an ES 3
 * program, both made by Program from one GLSL source. The fixture owns what its New functions
 * create: game objects in m_GameObjects, and shaders, materials and the quad mesh in m_Objects.
 * Its own script mapper fills the global slot from SetUp to TearDown, so a hidden shader must be
 * added before the render that looks it up. Tests call RenderFrame or CullAndRender, then PixelAt
 * and Near.
 */
#pragma once
// Shared by the tests of the image filters, depth textures, cube maps, projectors and the pre-pass
// loop: a device of one API level with the camera classes, a script mapper for the hidden
// shaders, shader texts built from ES 2 GLSL (the ES 3 program is derived), and quads.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/camera/CullResults.h"
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Runtime/textures/RenderTexture.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"

namespace rendertest
{
// Each search resumes after the text just put in, so a replacement that contains the pattern is
// not matched again. The pattern must not be empty: an empty one matches at every position and the
// loop would not end.
inline void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// One program of a pass: the ES 2 text, or the ES 3 one derived from it.
inline std::string Program(const std::string& vertex, const std::string& fragment, bool es3)
{
    std::string v = vertex, f = fragment;
    if (es3)
    {
        // These are plain text replacements, not parsing: the trailing space or open bracket keeps
        // a match to a declaration or a call. The vertex stage writes a varying and the fragment
        // stage reads it, hence "out" in one and "in" in the other. Only fragment text has its
        // texture2D calls rewritten, so vertex text given here must not sample.
        ReplaceAll(v, "attribute ", "in ");
        ReplaceAll(v, "varying ", "out ");
        ReplaceAll(f, "varying ", "in ");
        ReplaceAll(f, "texture2D(", "texture(");
        ReplaceAll(f, "gl_FragColor", "_glesFragColor");
        // GLSL ES 3.00 has no gl_FragColor, so an output has to be declared, ahead of its first
        // use.
        f = "out lowp vec4 _glesFragColor;\n" + f;
    }
    // The version line has to open an ES 3 shader, so it stands before both stage blocks. The
    // result is a quoted ShaderLab string, so the GLSL must hold no double quote, and each stage
    // must end in a newline or #endif would join its last line.
    return std::string(es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n") + "#ifdef VERTEX\n" + v +
           "#endif\n#ifdef FRAGMENT\n" + f + "#endif\n\"\n";
}

struct PassText
{
    // Render state lines, pasted unchanged ahead of the programs; may be empty.
    std::string state;
    std::string vertex;
    std::string fragment;
};

inline std::string ShaderText(const std::string& name, const std::string& properties, const std::string& tags,
                              const std::vector<PassText>& passes)
{
    std::string text = "Shader \"" + name + "\" {\n";
    if (!properties.empty())
        text += "Properties {\n" + properties + "}\n";
    text += "SubShader {\n";
    if (!tags.empty())
        text += "    Tags { " + tags + " }\n";
    for (const PassText& pass : passes)
    {
        // The "vp" text carries both stages, split by VERTEX and FRAGMENT, so "fp" needs no more
        // than an empty body for each API level.
        text += "    Pass {\n" + pass.state +
                "        Program \"vp\" {\n            SubProgram \"gles \" {\n" +
                Program(pass.vertex, pass.fragment, false) +
                "            }\n            SubProgram \"gles3 \" {\n" +
                Program(pass.vertex, pass.fragment, true) +
                "            }\n        }\n        Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } "
                "SubProgram \"gles3 \" { \"!!GLES3\" } }\n    }\n";
    }
    // With the fallback off, a shader has just the passes listed here and borrows none from
    // another shader.
    return text + "}\nFallback Off\n}\n";
}

const char* const kPositionVertex = "attribute highp vec4 _glesVertex;\n"
                                    "uniform highp mat4 glstate_matrix_mvp;\n"
                                    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n";

// The texture coordinates pass through with no tiling or offset, so a filter samples exactly where
// the mesh says.
const char* const kTexturedVertex = "attribute highp vec4 _glesVertex;\n"
                                    "attribute mediump vec4 _glesMultiTexCoord0;\n"
                                    "uniform highp mat4 glstate_matrix_mvp;\n"
                                    "varying mediump vec2 uv;\n"
                                    "void main() { uv = _glesMultiTexCoord0.xy;\n"
                                    "    gl_Position = glstate_matrix_mvp * _glesVertex; }\n";

// _Color, unlit.
inline std::string ColorText(const std::string& name, const std::string& tags, const std::string& state = "")
{
    return ShaderText(
        name, "    _Color (\"Color\", Color) = (1,1,1,1)\n", tags,
        {{state, kPositionVertex, "uniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n"}});
}

// _MainTex through f(c), where c is the sampled colour: "c" copies.
inline std::string TextureFilterText(const std::string& name, const std::string& expression)
{
    // A filter must write each pixel it covers whatever the depth buffer holds, so the depth test
    // always passes, neither side is culled and depth stays untouched. The expression may also use
    // _Color: "c * _Color" tints the copy.
    return ShaderText(
        name, "    _MainTex (\"Texture\", 2D) = \"white\" {}\n    _Color (\"Color\", Color) = (1,1,1,1)\n",
        "",
        {{"        ZTest Always\n        Cull Off\n        ZWrite Off\n", kTexturedVertex,
          "uniform sampler2D _MainTex;\nuniform lowp vec4 _Color;\nvarying mediump vec2 uv;\n"
          "void main() { lowp vec4 c = texture2D(_MainTex, uv);\n    gl_FragColor = " +
              expression + "; }\n"}});
}

// The ShaderLab text of the record of that shader file: its quoted lines joined, escapes undone.
inline std::string ShaderScriptOf(const std::string& records, const std::string& fileName)
{
    // An unknown file name gives an empty string, which a caller can test for.
    const size_t name = records.find("m_Name = \"" + fileName + "\"");
    if (name == std::string::npos)
        return std::string();
    // The scan stops at the path field, so quoted values of later fields stay out. Whatever lies
    // between a closing quote and the next opening one, such as line breaks and indentation, is
    // dropped.
    const size_t begin = records.find("m_Script =", name);
    const size_t end = records.find("m_PathName", begin);
    std::string text;
    bool inside = false;
    for (size_t i = begin; i < end; ++i)
    {
        const char c = records[i];
        if (!inside)
        {
            inside = c == '"';
            continue;
        }
        if (c == '"')
            inside = false;
        else if (c == '\\' && i + 1 < end)
        {
            // Stepping over the escaped character here keeps an escaped quote from ending the
            // quoted run. An escaped n becomes a newline; any other escape yields the character
            // after the backslash.
            const char e = records[++i];
            text += e == 'n' ? '\n' : e;
        }
        else
            text += c;
    }
    return text;
}

// The text of a shipped built-in shader, from the built-in resources content.
inline std::string BuiltinShaderText(const std::string& fileName)
{
    // The whole file is read again on each call. One that cannot be opened leaves the content
    // empty, so the result is empty too.
    std::ifstream file(VELTO_CAMERA_DEFAULT_RESOURCES);
    std::stringstream content;
    content << file.rdbuf();
    return ShaderScriptOf(content.str(), fileName);
}

class RenderPathGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureCameraClassesInitialized();
        GLESDeviceTest::SetUp();
        InitializeShaderRuntime();
        GetRenderManager()->SetWindowRect(
            Rectf(0.0F, 0.0F, float(kTestBackBufferSize), float(kTestBackBufferSize)));
        m_Mapper = static_cast<ScriptMapper*>(CreateGameManagerFromCode(kClassIDScriptMapper));
        // Kept so that TearDown can put it back; other tests in the process may rely on that slot.
        m_PreviousMapper = GetGameManagerIfExists(kScriptMapperSlot);
        SetGameManagerByIndex(kScriptMapperSlot, m_Mapper);
        m_Quad = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        const Vector3f corners[] = {Vector3f(-0.5F, -0.5F, 0), Vector3f(0.5F, -0.5F, 0),
                                    Vector3f(0.5F, 0.5F, 0), Vector3f(-0.5F, 0.5F, 0)};
        m_Quad->SetVertices(corners, 4);
        // Both triangles run clockwise when x points right and y points up. Swapping two indices
        // would turn that half of the quad to face the other way.
        const uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
        m_Quad->SetTriangles(triangles, 6, 0);
        // Being first in the list, the mesh is destroyed last, since TearDown walks the list
        // backwards.
        m_Objects.push_back(m_Quad);
        AddHiddenShader("Hidden/BlitCopy", TextureFilterText("Hidden/BlitCopy", "c"));
    }
    // Undoes SetUp roughly in reverse. Game objects go before the meshes and materials their
    // renderers use, and materials go before the shaders they were made from. The device goes
    // last, as the steps before it still release its resources.
    void TearDown() override
    {
        CameraPreCullHook() = nullptr;
        CameraPostRenderHook() = nullptr;
        RenderTexture::SetActive(nullptr);
        for (Velto::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectChecked(*it);
        m_GameObjects.clear();
        m_Objects.clear();
        GetTempBufferPool().ReleaseAll();
        // The slot is switched back before the mapper is destroyed, so it never points at a dead
        // object.
        SetGameManagerByIndex(kScriptMapperSlot, m_PreviousMapper);
        DestroyObjectChecked(m_Mapper);
        m_EngineMaterials.Destroy();
        Shader::UnloadDefaultShader();
        ProcessQueuedErrorShaders();
        CleanupShaderRuntime();
        GLESDeviceTest::TearDown();
    }

    Shader* NewShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
        shader->SetScriptText(text.c_str());
        m_Objects.push_back(shader);
        return shader;
    }
    Shader* AddHiddenShader(const char* name, const std::string& text)
    {
        // The fixture owns the shader and the mapper gets a PPtr to it. The lookup name is the
        // argument, whatever name the shader text declares.
        Shader* shader = NewShader(text);
        m_Mapper->AddShader(PPtr<Shader>(shader), name);
        return shader;
    }
    Velto::Material* NewMaterial(Shader* shader, const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1))
    {
        Velto::Material* material = Velto::Material::CreateMaterial(*shader, 0);
        // A shader without _Color is accepted, and the colour is then ignored.
        if (material->HasProperty(ShaderLab::FastPropertyName("_Color")))
            material->SetColor(ShaderLab::FastPropertyName("_Color"), color);
        m_Objects.push_back(material);
        return material;
    }
    Camera* NewCamera(const Vector3f& position, const ColorRGBAf& background = ColorRGBAf(0, 0, 0, 1))
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Camera", "Camera", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        Camera* camera =
            static_cast<Camera*>(gameObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(background);
        return camera;
    }
    // All quads share one mesh with edges of length 1, so the scale is the edge length: 2 spans -1
    // to 1 around the position.
    MeshRenderer* NewQuad(Velto::Material* material, const Vector3f& position, float scale = 1.0F,
                          int layer = 0)
    {
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponents("Quad", "MeshFilter", "MeshRenderer", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->SetLayer(layer);
        gameObject->GetTransform()->SetPosition(position);
        gameObject->GetTransform()->SetLocalScale(Vector3f(scale, scale, scale));
        static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(kClassIDMeshFilter))
            ->SetSharedMesh(m_Quad);
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(kClassIDMeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(material, 0);
        return renderer;
    }
    void RenderFrame()
    {
        IFrameRendering& rendering = GetCameraFrameRendering();
        rendering.RenderManagerPreRender();
        rendering.RenderOffscreenCameras();
        rendering.RenderCameras();
        CommitPendingTargets();
    }
    // Inside a device frame, as the player renders (a frame begun on a texture target clears it).
    void CullAndRender(Camera& camera)
    {
        UpdateAllRenderers();
        GfxDevice& device = GetGfxDevice();
        // Only the call that opened the frame closes it, so this also works inside a frame begun
        // by the test.
        const bool began = !device.IsInsideFrame();
        if (began)
            device.BeginFrame();
        CullResults results;
        camera.Cull(results);
        camera.Render(results, kRenderFlagSetRenderTarget);
        if (began)
            device.EndFrame();
        CommitPendingTargets();
    }
    // Reads the framebuffer bound at the time, with y counted from the bottom as OpenGL does. The
    // result is red, green, blue and alpha from 0 to 255.
    std::vector<int> PixelAt(int x, int y)
    {
        uint8_t pixel[4] = {};
        GetGLDispatch().ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    ScriptMapper* m_Mapper = nullptr;
    Object* m_PreviousMapper = nullptr;
    Mesh* m_Quad = nullptr;
    std::vector<Velto::GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
    EngineMaterialsMadeDuringTest m_EngineMaterials;
};

// Alpha is not compared. The tolerance is inclusive: with 3, a channel of 128 matches 125 and 129
// does not.
inline bool Near(const std::vector<int>& pixel, int r, int g, int b, int tolerance = 3)
{
    return std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance &&
           std::abs(pixel[2] - b) <= tolerance;
}
} // namespace rendertest
