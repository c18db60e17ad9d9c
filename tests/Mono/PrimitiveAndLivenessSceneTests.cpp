// The player's start-up on a Data folder the content builder made, in a child process (its
// clean-up destroys every object, the test runtime's manager among them): the unused-asset
// collection that a script asks for keeps the text asset a script field holds, unloads the one
// nothing holds and loads it again on demand; a style that a static field keeps keeps the
// backgrounds and the font of its native record; and primitives made from the built-in resources.
#include <gtest/gtest.h>

#include <mono/metadata/object.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Mono/Primitives.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/ObjectIdMap.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/PrimitivesPlaceholders.h"
#include "Runtime/objects/TriangleStrips.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/CapsuleCollider.h"
#include "Runtime/physics/MeshCollider.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/serialize/AsyncOperation.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/UnusedAssets.h"
#include "tests/Mono/support/ChildPlayerRun.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
const char kBundleVariable[] = "VELTO_MONO_LIVENESS_SCENE_BUNDLE";
const char kTestName[] =
    "PrimitiveAndLivenessScene.ScriptFieldKeepsItsAssetAndPrimitivesComeFromBuiltinMeshes";

// The scene's records, the game's built-in resources, the engine module and the test assembly.
void BuildBundle(const core::string& bundle)
{
    mono_test::BuildPlayerBundle(bundle,
                                 {VELTO_MONO_TEST_CONTENT_DIR "/LivenessScene/mainData.records",
                                  VELTO_MONO_TEST_CONTENT_DIR "/LivenessScene/resources.assets.records",
                                  VELTO_MONO_TEST_CONTENT_DIR
                                  "/../../../content/velto default resources.records"},
                                 "LivenessScripts.dll");
}

// The player's own manager loaded the assembly.
MonoClass* HolderClass()
{
    return GetMonoManager().FindClassInImages("LivenessScripts", "Holder");
}

std::string CallHolder(const char* method, const char* path = nullptr)
{
    void* arguments[] = {path != nullptr ? ScriptingStringNew(path) : nullptr};
    MonoObject* result = CallStaticMethod(HolderClass(), method, path != nullptr ? arguments : nullptr);
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "(null)";
}

std::string ComponentClasses(Velto::GameObject& gameObject)
{
    std::string names;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        names += std::string(i > 0 ? " " : "") + gameObject.GetComponentAtIndex(i)->GetClassName();
    return names;
}

void CheckPrimitives()
{
    const size_t before = GetObjectIdMap().Size();
    EXPECT_EQ(CreatePrimitive(6), nullptr);
    EXPECT_EQ(CreatePrimitive(-1), nullptr);
    EXPECT_EQ(GetObjectIdMap().Size(), before);

    Velto::GameObject* cube = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Cube");
    EXPECT_TRUE(cube->IsActiveInHierarchy());
    EXPECT_EQ(ComponentClasses(*cube), "Transform MeshFilter BoxCollider MeshRenderer");
    MeshFilter* filter = static_cast<MeshFilter*>(cube->FindComponentOfClass(kClassIDMeshFilter));
    Mesh* cubeMesh = filter->GetSharedMesh();
    ASSERT_NE(cubeMesh, nullptr);
    EXPECT_STREQ(cubeMesh->GetName(), "Cube.fbx");
    // The built-in primitives are real meshes, and the start-up installed the mesh stripifier.
    EXPECT_EQ(cubeMesh->GetVertexCount(), 24u);
    EXPECT_EQ(cubeMesh->GetPrimitiveCount(), 12);
    EXPECT_EQ(cubeMesh->GetLocalAABB().m_Extent.y, 0.5F);
    const uint32_t pair[6] = {0, 1, 2, 2, 1, 3};
    DynamicArray<uint32_t> strip;
    EXPECT_TRUE(StripifyTriangleList(pair, 6, strip));
    BoxCollider* box = static_cast<BoxCollider*>(cube->FindComponentOfClass(kClassIDBoxCollider));
    EXPECT_EQ(box->GetSize().x, 1.0F);
    MeshRenderer* renderer = static_cast<MeshRenderer*>(cube->FindComponentOfClass(kClassIDMeshRenderer));
    EXPECT_EQ(renderer->GetMaterialCount(), 1);

    for (int type : {kPrimitiveCapsule, kPrimitiveCylinder})
    {
        Velto::GameObject* capsule = CreatePrimitive(type);
        ASSERT_NE(capsule, nullptr);
        CapsuleCollider* collider =
            static_cast<CapsuleCollider*>(capsule->FindComponentOfClass(kClassIDCapsuleCollider));
        ASSERT_NE(collider, nullptr) << type;
        EXPECT_EQ(collider->GetHeight(), 2.0F);
    }
    Velto::GameObject* quad = CreatePrimitive(kPrimitiveQuad);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(ComponentClasses(*quad), "Transform MeshFilter MeshCollider MeshRenderer");
    MeshCollider* meshCollider = static_cast<MeshCollider*>(quad->FindComponentOfClass(kClassIDMeshCollider));
    Mesh* quadMesh = meshCollider->GetSharedMesh();
    ASSERT_NE(quadMesh, nullptr);
    EXPECT_STREQ(quadMesh->GetName(), "Quad.fbx");
    EXPECT_EQ(quadMesh->GetVertexCount(), 4u);
    EXPECT_EQ(CallHolder("CubeFromScript"), "Cube,null");
}

int CountAlive(const int (&ids)[3])
{
    int alive = 0;
    for (int id : ids)
        alive += Object::IDToPointer(id) != nullptr ? 1 : 0;
    return alive;
}

// Two backgrounds and a font made natively, that only native records held by script refer to:
// a style's own, or a stand-alone state's and a style kept through a view into it.
void CheckRecordsKeepTheirAssets()
{
    for (const char* keeperName : {"StyleKeeper", "StateKeeper"})
    {
        SCOPED_TRACE(keeperName);
        Object* assets[] = {Object::CreateByClassID(kClassIDTexture2D),
                            Object::CreateByClassID(kClassIDTexture2D),
                            Object::CreateByClassID(kClassIDFont)};
        int ids[3] = {};
        void* arguments[3] = {};
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_NE(assets[i], nullptr);
            ids[i] = assets[i]->GetInstanceID();
            arguments[i] = GetOrCreateScriptingWrapper(assets[i]);
        }
        MonoClass* keeper = GetMonoManager().FindClassInImages("LivenessScripts", keeperName);
        ASSERT_NE(keeper, nullptr);
        CallStaticMethod(keeper, "Keep", arguments);
        UnloadUnusedAssets(true);
        EXPECT_EQ(CountAlive(ids), 3) << "a live record lost what it refers to";
        CallStaticMethod(keeper, "Drop", nullptr);
        UnloadUnusedAssets(true);
        EXPECT_EQ(CountAlive(ids), 0);
    }
}

// The child's part.
void RunPlayer(const core::string& bundle)
{
    BuildBundle(bundle);
    if (::testing::Test::HasFatalFailure())
        return;
    mono_test::StartPlayerOnBundle(bundle);
    if (::testing::Test::HasFatalFailure())
        return;

    PersistentManager& persistent = GetPersistentManager();
    const int heldID = persistent.GetInstanceIDFromPathAndLocalID("resources.assets", 1);
    const int looseID = persistent.GetInstanceIDFromPathAndLocalID("resources.assets", 2);
    // The behaviour's Awake loaded both.
    EXPECT_NE(Object::IDToPointer(heldID), nullptr);
    EXPECT_NE(Object::IDToPointer(looseID), nullptr);

    int keptScriptable = 0;
    int looseScriptable = 0;
    ASSERT_EQ(std::sscanf(CallHolder("MakeScriptables").c_str(), "%d %d", &keptScriptable, &looseScriptable),
              2);
    ASSERT_NE(Object::IDToPointer(looseScriptable), nullptr);

    MonoObject* operation = CallStaticMethod(HolderClass(), "Unload", nullptr);
    ASSERT_NE(operation, nullptr);
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoop();
    std::fflush(stdout);
    EXPECT_NE(Object::IDToPointer(heldID), nullptr);
    EXPECT_EQ(Object::IDToPointer(looseID), nullptr);
    // A scriptable object is a candidate like any asset: a static field keeps one.
    EXPECT_NE(Object::IDToPointer(keptScriptable), nullptr);
    EXPECT_EQ(Object::IDToPointer(looseScriptable), nullptr);
    // Asked for again, it loads from its file under the same id.
    EXPECT_EQ(CallHolder("Describe", "texts/loose"), "loose:" + std::to_string(looseID));
    EXPECT_EQ(CallHolder("Describe", "TEXTS/HELD"), "held:" + std::to_string(heldID));
    EXPECT_EQ(CallHolder("Describe", "texts/none"), "null");
    EXPECT_EQ(CallHolder("CountAll", "Texts"), "2");
    EXPECT_EQ(CallHolder("CountAll", "texts/held"), "1");
    EXPECT_EQ(CallHolder("CountAll", "tex"), "0");
    EXPECT_EQ(CallHolder("BuiltinWithoutName"), "Invalid path");
    // Without the managed walk only the script field held it.
    UnloadUnusedAssets(false);
    EXPECT_EQ(Object::IDToPointer(heldID), nullptr);

    CheckRecordsKeepTheirAssets();
    CheckPrimitives();
    EXPECT_TRUE(PlayerCleanup(true, true));
    std::fflush(stdout);
}

} // namespace

TEST(PrimitiveAndLivenessScene, ScriptFieldKeepsItsAssetAndPrimitivesComeFromBuiltinMeshes)
{
    if (const char* bundle = std::getenv(kBundleVariable))
    {
        RunPlayer(bundle);
        return;
    }
    const mono_test::ChildRun run =
        mono_test::RunTestInChildWithFolder(kBundleVariable, "velto-liveness-scene", kTestName);
    ASSERT_TRUE(run.Passed()) << run.output;
    // The script's collection printed both lines.
    EXPECT_NE(run.output.find("Unloading "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" unused Assets to reduce memory usage. Loaded Objects now: "),
              std::string::npos);
    EXPECT_NE(run.output.find("Total: "), std::string::npos);
    EXPECT_NE(run.output.find(" ms (FindLiveObjects: "), std::string::npos);
}
