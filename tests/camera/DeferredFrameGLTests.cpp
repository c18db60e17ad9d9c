// A deferred (pre-pass) frame on both API levels with the shipped hidden shaders: a box on a floor
// under a directional light with soft shadows and a point light with hard shadows, checked against
// a golden frame and by what must hold in it (lit floor brighter than each light's shadow).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/renderloops/PrePassRenderLoop.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Tools/drawdemo/DrawDemoScene.h"
#include "tests/camera/RenderPathTestSupport.h"
#include "tests/camera/QualityHost.h"
#include "tests/camera/GoldenImage.h"

using namespace rendertest;

namespace
{
RenderQualityValues& s_Quality = rendertest::TestQualityValues();
const RenderingHost& kFrameHost = rendertest::StoppedClockQualityHost();

const char* const kWorldVertex = "attribute highp vec4 _glesVertex;\n"
                                 "attribute highp vec3 _glesNormal;\n"
                                 "uniform highp mat4 glstate_matrix_mvp;\n"
                                 "uniform highp mat4 _Object2World;\n"
                                 "varying highp vec3 normal;\n"
                                 "varying highp vec3 world;\n"
                                 "varying highp vec4 screen;\n"
                                 "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                                 "    screen = gl_Position;\n"
                                 "    world = (_Object2World * _glesVertex).xyz;\n"
                                 "    normal = mat3(_Object2World) * _glesNormal; }\n";

// One pass with keyword variants: each entry is (keywords, fragment).
std::string VariantPass(const std::string& state,
                        const std::vector<std::pair<std::string, std::string>>& variants)
{
    std::string text = "    Pass {\n" + state + "        Program \"vp\" {\n";
    for (bool es3 : {false, true})
        for (const auto& variant : variants)
            text += std::string("            SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " +
                    variant.first + Program(kWorldVertex, variant.second, es3) + "            }\n";
    return text + "        }\n        Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } "
                  "SubProgram \"gles3 \" { \"!!GLES3\" } }\n    }\n";
}

// World normals into the normals buffer, the light buffer times the colour in the final pass,
// and casters that write depth, or for a point light the distance over its range packed in RGBA.
std::string DeferredLitText()
{
    const std::string normals = "varying highp vec3 normal;\n"
                                "void main() { gl_FragColor = vec4(normalize(normal) * 0.5 + 0.5, 0.0); }\n";
    const std::string final = "uniform sampler2D _LightBuffer;\nuniform lowp vec4 _Color;\n"
                              "varying highp vec4 screen;\n"
                              "void main() { highp vec3 light = -log2(texture2D(_LightBuffer, "
                              "screen.xy / screen.w * 0.5 + 0.5).rgb);\n"
                              "    gl_FragColor = vec4(_Color.rgb * (light + 0.15), 1.0); }\n";
    const std::string depth = "void main() { gl_FragColor = vec4(0.0); }\n";
    const std::string distance =
        "uniform highp vec4 _LightPositionRange;\nvarying highp vec3 world;\n"
        "void main() { highp float d = min(length(world - _LightPositionRange.xyz) * _LightPositionRange.w, "
        "0.999);\n"
        "    highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);\n"
        "    gl_FragColor = e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0); }\n";
    return "Shader \"Test/DeferredLit\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
           "SubShader {\n    Tags { \"RenderType\"=\"Opaque\" }\n" +
           VariantPass("        Tags { \"LightMode\"=\"PrePassBase\" }\n", {{"", normals}}) +
           VariantPass("        Tags { \"LightMode\"=\"PrePassFinal\" }\n", {{"", final}}) +
           VariantPass("        Tags { \"LightMode\"=\"ShadowCaster\" }\n        Cull Off\n",
                       {{"", depth}, {"Keywords { \"SHADOWS_CUBE\" } ", distance}}) +
           "}\nFallback Off\n}\n";
}

// Front faces turn clockwise seen from outside.
void AddTriangle(std::vector<uint32_t>& triangles, const std::vector<Vector3f>& vertices, uint32_t a,
                 uint32_t b, uint32_t c, const Vector3f& outward)
{
    const Vector3f n = Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    if (Dot(n, outward) < 0.0F)
        std::swap(b, c);
    triangles.insert(triangles.end(), {a, b, c});
}

class DeferredFrameGLTest : public RenderPathGLTest
{
protected:
    void SetUp() override
    {
        RenderPathGLTest::SetUp();
        // Both levels of the host device draw the pre-pass loop.
        gGraphicsCaps.supportsDeferredLighting = true;
        s_Quality = RenderQualityValues();
        s_Quality.pixelLightCount = 4;
        s_Quality.shadows = 2;
        s_Quality.shadowResolution = 3;
        s_Quality.shadowProjection = 1;
        s_Quality.shadowCascades = 1;
        s_Quality.shadowDistance = 20.0F;
        SetRenderingHost(&kFrameHost);
        for (const char* name : {"Hidden/Internal-PrePassLighting", "Hidden/Internal-PrePassCollectShadows",
                                 "Hidden/Shadow-ScreenBlur", "Hidden/Shadow-ScreenBlurRotated"})
        {
            const std::string file = std::string(name).substr(7) + ".shader";
            AddHiddenShader(name, BuiltinShaderText(file));
        }
        Mesh* sphere = NewSphereMesh();
        SetPrePassLightMeshes(sphere, sphere, nullptr);
    }
    void TearDown() override
    {
        SetPrePassLightMeshes(nullptr, nullptr, nullptr);
        SetRenderingHost(nullptr);
        RenderPathGLTest::TearDown();
    }

    Mesh* NewMesh(const std::vector<Vector3f>& vertices, const std::vector<Vector3f>& normals,
                  const std::vector<uint32_t>& triangles)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
        mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
        m_Objects.push_back(mesh);
        return mesh;
    }
    // A unit box with a normal per face.
    Mesh* NewBoxMesh()
    {
        std::vector<Vector3f> vertices, normals;
        std::vector<uint32_t> triangles;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.0F, 1.0F})
            {
                Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
                n[axis] = side;
                u[(axis + 1) % 3] = 0.5F;
                v[(axis + 2) % 3] = 0.5F;
                const uint32_t first = uint32_t(vertices.size());
                for (const Vector3f& corner :
                     {n * 0.5F - u - v, n * 0.5F + u - v, n * 0.5F + u + v, n * 0.5F - u + v})
                {
                    vertices.push_back(corner);
                    normals.push_back(n);
                }
                AddTriangle(triangles, vertices, first, first + 1, first + 2, n);
                AddTriangle(triangles, vertices, first, first + 2, first + 3, n);
            }
        return NewMesh(vertices, normals, triangles);
    }
    Mesh* NewFloorMesh()
    {
        const std::vector<Vector3f> vertices = {Vector3f(-0.5F, 0, -0.5F), Vector3f(0.5F, 0, -0.5F),
                                                Vector3f(0.5F, 0, 0.5F), Vector3f(-0.5F, 0, 0.5F)};
        const std::vector<Vector3f> normals(4, Vector3f(0, 1, 0));
        std::vector<uint32_t> triangles;
        AddTriangle(triangles, vertices, 0, 1, 2, Vector3f(0, 1, 0));
        AddTriangle(triangles, vertices, 0, 2, 3, Vector3f(0, 1, 0));
        return NewMesh(vertices, normals, triangles);
    }
    // A light volume: a sphere that holds the unit sphere.
    Mesh* NewSphereMesh()
    {
        const int stacks = 8, slices = 12;
        const float radius = 1.1F;
        std::vector<Vector3f> vertices;
        for (int i = 0; i <= stacks; ++i)
            for (int j = 0; j < slices; ++j)
            {
                const float theta = 3.14159265F * float(i) / float(stacks);
                const float phi = 6.2831853F * float(j) / float(slices);
                vertices.push_back(Vector3f(std::sin(theta) * std::cos(phi), std::cos(theta),
                                            std::sin(theta) * std::sin(phi)) *
                                   radius);
            }
        std::vector<uint32_t> triangles;
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j)
            {
                const uint32_t a = uint32_t(i * slices + j), b = uint32_t(i * slices + (j + 1) % slices);
                const uint32_t c = a + uint32_t(slices), d = b + uint32_t(slices);
                const Vector3f centre = (vertices[a] + vertices[b] + vertices[c] + vertices[d]) * 0.25F;
                if (i > 0)
                    AddTriangle(triangles, vertices, a, b, d, centre);
                if (i < stacks - 1)
                    AddTriangle(triangles, vertices, a, d, c, centre);
            }
        return NewMesh(vertices, std::vector<Vector3f>(vertices.size(), Vector3f(0, 1, 0)), triangles);
    }
    MeshRenderer* NewObject(Mesh* mesh, Velto::Material* material, const Vector3f& position,
                            const Vector3f& scale)
    {
        MeshRenderer* renderer = NewQuad(material, position);
        Velto::GameObject* gameObject = renderer->GetGameObject();
        gameObject->GetTransform()->SetLocalScale(scale);
        static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(kClassIDMeshFilter))
            ->SetSharedMesh(mesh);
        renderer->SetCastShadows(true);
        renderer->SetReceiveShadows(true);
        return renderer;
    }
    Light* NewLight(int type, const Vector3f& position, const Vector3f& euler, const ColorRGBAf& color,
                    int shadows)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Light", "Light", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        gameObject->GetTransform()->SetLocalEulerAngles(euler);
        Light* light = static_cast<Light*>(gameObject->FindComponentOfExactClass(kClassIDLight));
        light->SetType(type);
        light->SetColor(color);
        light->SetIntensity(0.5F);
        light->SetShadows(shadows);
        light->SetShadowStrength(1.0F);
        light->SetRenderMode(kLightRenderModeImportant);
        light->OnTransformChanged();
        return light;
    }
    void BuildScene()
    {
        Shader* shader = NewShader(DeferredLitText());
        NewObject(NewFloorMesh(), NewMaterial(shader, ColorRGBAf(0.8F, 0.8F, 0.8F, 1)), Vector3f(0, 0, 0),
                  Vector3f(10, 1, 10));
        NewObject(NewBoxMesh(), NewMaterial(shader, ColorRGBAf(0.9F, 0.3F, 0.2F, 1)), Vector3f(0, 0.75F, 0),
                  Vector3f(1.5F, 1.5F, 1.5F));
        m_Sun =
            NewLight(kLightDirectional, Vector3f(0, 5, 0), Vector3f(50, -70, 0), ColorRGBAf(1, 1, 1, 1), 2);
        m_Lamp = NewLight(kLightPoint, Vector3f(-2.5F, 2.0F, 1.5F), Vector3f(0, 0, 0),
                          ColorRGBAf(1, 0.7F, 0.3F, 1), 1);
        m_Lamp->SetRange(8.0F);
        m_Camera = NewCamera(Vector3f(0, 5, -7), ColorRGBAf(0.1F, 0.1F, 0.3F, 1));
        m_Camera->GetGameObject()->GetTransform()->SetLocalEulerAngles(Vector3f(35, 0, 0));
        m_Camera->SetFar(40.0F);
        m_Camera->SetRenderingPath(kRenderPathPrePass);
    }
    std::vector<uint8_t> RenderImage()
    {
        CullAndRender(*m_Camera);
        RenderTexture::SetActive(nullptr);
        std::vector<uint8_t> image(size_t(kTestBackBufferSize) * kTestBackBufferSize * 4);
        GetGLDispatch().ReadPixels(0, 0, kTestBackBufferSize, kTestBackBufferSize, GL_RGBA, GL_UNSIGNED_BYTE,
                                   image.data());
        return image;
    }
    // The red channel where a floor point lands on the screen.
    int FloorRed(const std::vector<uint8_t>& image, const Vector3f& point)
    {
        const Vector3f screen = m_Camera->WorldToScreenPoint(point);
        const int x = int(screen.x), y = int(screen.y);
        if (x < 0 || y < 0 || x >= kTestBackBufferSize || y >= kTestBackBufferSize)
            return -1;
        return image[(size_t(y) * kTestBackBufferSize + size_t(x)) * 4];
    }
    // Where the ray from a point along a direction meets the floor.
    static Vector3f OnFloor(const Vector3f& from, const Vector3f& direction)
    {
        return from + direction * (-from.y / direction.y);
    }

    Camera* m_Camera = nullptr;
    Light* m_Sun = nullptr;
    Light* m_Lamp = nullptr;
};

TEST_P(DeferredFrameGLTest, GoldenFrameOfABoxUnderAShadowedSunAndAShadowedPointLight)
{
    BuildScene();
    LogCapture log;
    const std::vector<uint8_t> image = RenderImage();
    EXPECT_EQ(std::string::npos, log.Text().find("rror")) << log.Text();

    // Floor points: in the sun's shadow left of the box, in the lamp's shadow in front of it to
    // the right, and lit by both in front of it to the left.
    const Vector3f sunShadow = OnFloor(Vector3f(0, 1.4F, 0), m_Sun->GetWorldForward());
    const Vector3f lamp = m_Lamp->GetWorldPosition();
    const Vector3f lampShadow = OnFloor(lamp, Vector3f(0.5F, 0.3F, -0.5F) - lamp);
    const Vector3f lit(-1.5F, 0.0F, -2.5F);
    const int litRed = FloorRed(image, lit), sunShadowRed = FloorRed(image, sunShadow),
              lampShadowRed = FloorRed(image, lampShadow);
    ASSERT_GT(litRed, 0);
    EXPECT_GT(litRed, sunShadowRed + 40) << "the sun's shadow " << sunShadowRed << " against " << litRed;
    EXPECT_GT(litRed, lampShadowRed + 15) << "the lamp's shadow " << lampShadowRed << " against " << litRed;
    EXPECT_GT(FloorRed(image, Vector3f(-2.5F, 0, -1.0F)), FloorRed(image, Vector3f(4.0F, 0, 3.5F)) + 20)
        << "the floor near the lamp is brighter";

    // Without shadows in the quality level both shadows go.
    s_Quality.shadows = 0;
    const std::vector<uint8_t> unshadowed = RenderImage();
    EXPECT_GT(FloorRed(unshadowed, sunShadow), sunShadowRed + 40);
    EXPECT_GT(FloorRed(unshadowed, lampShadow), lampShadowRed + 15);
    // A light whose shadow type is none casts no shadow whatever the quality level.
    s_Quality.shadows = 2;
    m_Lamp->SetShadows(0);
    const std::vector<uint8_t> lampUnshadowed = RenderImage();
    EXPECT_NEAR(FloorRed(unshadowed, lampShadow), FloorRed(lampUnshadowed, lampShadow), 3);
    EXPECT_GT(litRed, FloorRed(lampUnshadowed, sunShadow) + 40) << "the sun keeps its shadow";

    const std::string path =
        std::string(VELTO_CAMERA_GOLDEN_DIR) + "/deferred_shadows_es" + std::to_string(GetParam()) + ".png";
    ExpectMatchesGolden(path, image, kTestBackBufferSize, kTestBackBufferSize);
}

// A point light's shadows are a cube map: the light pass binds it without a dimension error.
TEST_P(DeferredFrameGLTest, APointLightsCubeShadowMapIsBoundWithoutError)
{
    BuildScene();
    m_Sun->SetShadows(0);
    LogCapture log;
    RenderImage();
    EXPECT_EQ(std::string::npos, log.Text().find("Error assigning cubemap texture")) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Levels, DeferredFrameGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
