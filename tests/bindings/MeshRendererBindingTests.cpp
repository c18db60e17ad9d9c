// Meshes, renderers, queued and screen-space drawing, gradients, levels of detail, static batching
// and frustum planes from script code (the MeshRendererProbes of the BindingProbes assembly), on
// both API levels: what scripts read back, the exact refusal messages and what reached the engine.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/meshes/renderers/LineRenderer.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/textures/Texture2D.h"

#include "bindings/GraphicsDrawBindings.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/RenderingBindingSupport.h"

namespace
{
class MeshRendererGLTest : public bindings_test::RenderingBindingGLTest
{
};

std::string CallProbe(const char* method, void** arguments = nullptr, int count = 0)
{
    return bindings_test::Invoke(bindings_test::ProbeClass("MeshRendererProbes"), nullptr, method, arguments,
                                 count);
}

std::string CallProbe(const char* method, const char* text)
{
    void* arguments[] = {mono_string_new(mono_domain_get(), text)};
    return CallProbe(method, arguments, 1);
}

MonoObject* ProbeStatic(const char* field)
{
    MonoClass* klass = bindings_test::ProbeClass("MeshRendererProbes");
    MonoClassField* slot = mono_class_get_field_from_name(klass, field);
    MonoObject* value = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), slot, &value);
    return value;
}

TEST_P(MeshRendererGLTest, MeshSettersRefuseWhatTheNativeEditsRefuse)
{
    mono_test::MonoLogCapture log;
    // 65536 positions, an index equal to the vertex count, 7 indices, a negative index (an
    // unsigned compare), short normals and a negative sub-mesh count all leave the quad as built.
    EXPECT_EQ(CallProbe("MeshRefusals"), "4,1|4|1|0,1,2,0,2,3|0|4|1") << log.console();
    const int kError = kLogTypeError;
    EXPECT_EQ(
        log.CountLog(kError, "Mesh.vertices is too large. A mesh may not have more than 65000 vertices."), 1);
    EXPECT_EQ(log.CountLog(kError,
                           "Failed setting triangles. Some indices are referencing out of bounds vertices."),
              2);
    EXPECT_EQ(log.CountLog(kError,
                           "Failed setting triangles. The number of supplied triangle indices must be a "
                           "multiple of 3."),
              1);
    EXPECT_EQ(log.CountLog(kError,
                           "Mesh.normals is out of bounds. The supplied array needs to be the same size as "
                           "the Mesh.vertices array."),
              1);
    EXPECT_EQ(log.CountLog(kError, "subMeshCount can't be set to negative value"), 1);
}

TEST_P(MeshRendererGLTest, MeshCopiesCombinesBoneWeightsAndUploads)
{
    mono_test::MonoLogCapture log;
    // One filter copy named after the shared mesh; the id-0 element is skipped with a warning and
    // the other two combine into 8 vertices; a destroyed mesh reads back null; the all-zero weight
    // hashes to 0 and weights 1e-6 apart are == but not Equals; an upload that drops the script
    // copy leaves nothing to read.
    EXPECT_EQ(CallProbe("MeshCopiesCombinesAndWeights"),
              "True,Shared Instance,True|8,1|True|0,True,False,False|0,False")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeWarning, "Combine mesh instance 1 is null."), 1) << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Not allowed to access vertices on mesh 'Up'"), 1);
}

TEST_P(MeshRendererGLTest, SkinnedMeshRendererFromScriptsBakesTheBonesPose)
{
    // Vertices 1 and 2 follow the right bone up by 3; 0 and 3 stay with the left one.
    EXPECT_EQ(CallProbe("SkinnedFromScripts"), "2,True,True,1,True,1|0,0;1,3;1,4;0,1|NullReferenceException");
}

TEST_P(MeshRendererGLTest, RendererMaterialSortingLightmapLineAndTrailRules)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallProbe("RendererRules", bindings_test::kProbeShader),
              "True,1,True,S (Instance),True|-25536|-1,-1|NullReferenceException:material array is "
              "null|1|5,1,False|True,0,0,True,3,60")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Lightmap index must be less than 256"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Render requires material.SetPass before!"), 1);
    // Slot -1 would grow the list to nothing and write before it.
    EXPECT_EQ(log.CountLog(kLogTypeError, "SetSubsetIndex: the material index must not be negative"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError,
                           "LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"),
              1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "LineRenderer.SetPosition index out of bounds!"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Array index (0) is out of bounds (size=0)"), 1);
    LineRenderer* fresh = ScriptingObjectToObjectOf<LineRenderer>(ProbeStatic("FreshLine"));
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->GetVertexCount(), 2);
    EXPECT_EQ(fresh->GetPosition(0), Vector3f(0.0F, 0.0F, 0.0F));
    EXPECT_EQ(fresh->GetPosition(1), Vector3f(0.0F, 0.0F, 1.0F));
}

std::vector<ScriptDrawTextureCall>& RecordedTextures()
{
    static std::vector<ScriptDrawTextureCall> s_Calls;
    return s_Calls;
}

void RecordTexture(const ScriptDrawTextureCall& call)
{
    RecordedTextures().push_back(call);
}

TEST_P(MeshRendererGLTest, QueuedMeshesScreenTexturesAndBlits)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassIDTexture2D));
    ASSERT_NE(texture, nullptr);
    texture->Reset();
    texture->OnLoaded(kLoadModeCreatedFromCode);
    RecordedTextures().clear();
    SetDrawTextureRecorder(&RecordTexture);
    mono_test::MonoLogCapture log;
    RendererScene* scene = GetRendererScene();
    const int sceneBefore = scene != nullptr ? scene->GetIntermediateRenderers().GetCount() : 0;
    void* arguments[] = {GetOrCreateScriptingWrapper(texture),
                         mono_string_new(mono_domain_get(), bindings_test::kProbeShader)};
    EXPECT_EQ(CallProbe("QueuedAndScreenDraws", arguments, 2), "True|1|True") << log.console();
    SetDrawTextureRecorder(nullptr);

    // The defaults of the short forms reached the engine.
    ASSERT_EQ(RecordedTextures().size(), 1U);
    const ScriptDrawTextureCall& call = RecordedTextures()[0];
    EXPECT_EQ(call.screenRect, Rectf(1.0F, 2.0F, 3.0F, 4.0F));
    EXPECT_EQ(call.sourceRect, Rectf(0.0F, 0.0F, 1.0F, 1.0F));
    EXPECT_EQ(std::vector<int>(call.borders, call.borders + 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>{call.color.r, call.color.g, call.color.b, call.color.a}),
              (std::vector<int>{128, 128, 128, 128}));
    EXPECT_EQ(call.material, nullptr);
    EXPECT_EQ(call.texture, static_cast<Texture*>(texture));

    EXPECT_EQ(log.CountLog(kLogTypeError, "Graphics.Blit: material is null"), 2);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Graphics.BlitMultiTap: material is null"), 1);
    // Neither OpenGL ES level here draws instanced or indirect procedural geometry.
    EXPECT_EQ(log.CountLog(kLogTypeError, "Can't do instanced Graphics.DrawProcedural"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Can't do indirect Graphics.DrawProcedural"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Invalid color buffer count for SetRenderTarget"), 1);

    // Two draws queued on the camera, one for every camera.
    Camera* camera = ScriptingObjectToObjectOf<Camera>(ProbeStatic("QueueCamera"));
    ASSERT_NE(camera, nullptr);
    IntermediateRenderers& queued = camera->GetIntermediateRenderers();
    ASSERT_EQ(queued.GetCount(), 2);
    const BaseRenderer& first = *queued.GetNodes()[0].renderer;
    EXPECT_EQ(first.GetWorldMatrix().GetPosition(), Vector3f(1.0F, 2.0F, 3.0F));
    EXPECT_EQ(first.GetLayer(), 5);
    EXPECT_EQ(first.GetSubsetIndex(0), 0);
    EXPECT_TRUE(first.GetCastShadows());
    EXPECT_TRUE(first.GetReceiveShadows());
    EXPECT_EQ(first.GetCustomProperties(), nullptr);
    const BaseRenderer& second = *queued.GetNodes()[1].renderer;
    EXPECT_FALSE(second.GetCastShadows());
    EXPECT_TRUE(second.GetReceiveShadows());
    // A sub-mesh the quad does not have draws its first; layer 40 is layer 0.
    EXPECT_EQ(second.GetSubsetIndex(0), 0);
    EXPECT_EQ(second.GetLayer(), 0);
    ASSERT_NE(second.GetCustomProperties(), nullptr);
    const float* shininess =
        second.GetCustomProperties()->GetFloat(ShaderLab::FastPropertyName("_Shininess"));
    ASSERT_NE(shininess, nullptr);
    EXPECT_EQ(*shininess, 3.0F);
    if (scene != nullptr)
    {
        EXPECT_EQ(scene->GetIntermediateRenderers().GetCount(), sceneBefore + 1);
        scene->ClearIntermediateRenderers();
    }
    queued.Clear();
    DestroyObjectByInstanceID(texture->GetInstanceID());
}

// The blit quad carries white vertex colours, which replace a pass's `Color`: the material's colour
// reaches the target through a constant combiner.
const char kBlitColorShader[] =
    "Shader \"Test/BlitColor\" {\n"
    "Properties {\n"
    "    _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
    "    _MainTex (\"Base\", 2D) = \"white\" { }\n"
    "}\n"
    "SubShader { Pass { ZWrite Off Cull Off\n"
    "    SetTexture [_MainTex] { constantColor [_Color] combine constant * primary }\n"
    "} }\n"
    "}";

// The copy through a material fills the active target; a pass the material does not have draws
// nothing. Inside a frame, as a script's blit in a render callback: a blit outside one ends the
// frame it begins, which may discard the back buffer.
TEST_P(MeshRendererGLTest, ABlitThroughAMaterialFillsTheActiveTarget)
{
    CommitPendingTargets();
    GetGfxDevice().BeginFrame();
    const float black[4] = {0.0F, 0.0F, 0.0F, 1.0F};
    GetGfxDevice().Clear(kGfxClearAll, black, 1.0F, 0);
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallProbe("BlitThroughMaterial", kBlitColorShader), "1") << log.console();
    GetGfxDevice().FinishRendering();
    for (const int x : {1, 32, 62})
    {
        uint8_t pixel[4] = {};
        GetGLDispatch().ReadPixels(x, x, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), (std::vector<int>{0, 255, 0})) << x;
    }
    EXPECT_EQ(log.CountLog(kLogTypeError, "Invalid pass number for Graphics.Blit"), 1);
    GetGfxDevice().EndFrame();
}

TEST_P(MeshRendererGLTest, GradientKeysAndLevelsOfDetail)
{
    mono_test::MonoLogCapture log;
    // Times below 0 and above 1 clamp; 9 colour keys and a null array change nothing; time 0.5 is
    // kept as 32768/65535; halfway between red and blue at 0.25 is a byte mix.
    EXPECT_EQ(CallProbe("GradientRules"),
              "True,True|2 1@0 0@0.5000076|2 1@0 0@0.5000076|True|0.4980392,0.4980392|"
              "2 0.5019608")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Max number of color keys is 8 (given 9)"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "SetKeys: Invalid input ColorKey array"), 1);

    EXPECT_EQ(CallProbe("LODRules"), "3|3|8") << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError,
                           "SetLODs: Attempting to set LOD where the screen relative size is greater "
                           "then or equal to a higher detail LOD level."),
              1);
    EXPECT_EQ(log.CountLog(kLogTypeWarning,
                           "SetLODs: Attempting to set more then the maximum number of LODS (8) clamping"),
              1);
}

TEST_P(MeshRendererGLTest, StaticBatchingCombinesBatchesOfTwoOrMoreOnce)
{
    mono_test::MonoLogCapture log;
    // Two 40000-vertex meshes go to two single-mesh batches, which are dropped; under the root the
    // three materials of a two-sub-mesh mesh are cut to two and both objects share one mesh, which
    // a second combine leaves alone.
    EXPECT_EQ(CallProbe("StaticBatching", bindings_test::kProbeShader),
              "False,False|2,True,True,Combined Mesh (root: Root),8,True|True")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeWarning, "Mesh has more materials (3) than subsets (2)"), 1);
}

TEST_P(MeshRendererGLTest, FrustumPlanesOfTheIdentityAndBoxTests)
{
    EXPECT_EQ(CallProbe("FrustumPlanes"),
              "6 1,0,0,1 -1,0,0,1 0,1,0,1 0,-1,0,1 0,0,1,1 0,0,-1,1|False,True,True|"
              "ArgumentException:Invalid value for lightmapsmode");
}

INSTANTIATE_TEST_SUITE_P(GLES, MeshRendererGLTest, ::testing::Values(2, 3));
} // namespace
