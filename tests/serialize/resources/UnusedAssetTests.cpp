// Unused-asset collection over objects read from files and made in code: what the scene, the
// managers and hide flag 4 keep, what leaf classes do not keep, the reload of what was unloaded,
// the console report, and the same answers when file ids pass the dense array's range.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <regex>
#include <string>

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/ObjectIdMap.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/ResourceManager.h"
#include "Runtime/serialize/UnusedAssets.h"
#include "tests/serialize/clone/ConsoleCapture.h"
#include "tests/serialize/persistent/PersistentTestSupport.h"
#include "tests/serialize/resources/RendererStandIns.h"

namespace unused_assets_test
{
using pm_test::NewProbe;
using pm_test::PersistentProbe;

const int kHideDontSave = 4;

bool IsLoaded(int instanceID)
{
    return GetObjectIdMap().Contains(instanceID);
}

// "assets": probes A to E (locals 1 to 5) and a mesh (local 6). A refers to B, B back to A; C to
// D; E to nothing. The parameter pushes file ids past 64000 first.
class UnusedAssetTest : public pm_test::PersistentManagerTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        if (GetParam())
        {
            for (int32_t local = 1; local <= 27000; ++local)
                IDOf("padding", local);
        }
        PersistentProbe* a = NewProbe("A", 1);
        PersistentProbe* b = NewProbe("B", 2);
        PersistentProbe* c = NewProbe("C", 3);
        PersistentProbe* d = NewProbe("D", 4);
        PersistentProbe* e = NewProbe("E", 5);
        Object* mesh = Object::CreateByClassID(kClassIDMesh);
        a->first = b;
        b->first = a;
        c->first = d;
        WriteFile("assets", {{a, 1}, {b, 2}, {c, 3}, {d, 4}, {e, 5}, {mesh, 6}});
        DeleteSources({a, b, c, d, e, mesh});
        // What earlier tests of the binary left behind goes first, so counts are this test's.
        clone_test::ConsoleCapture quiet;
        UnloadUnusedAssets(true);
    }
    void TearDown() override
    {
        for (int instanceID : m_Made)
            DeleteObject(Object::IDToPointer(instanceID));
        m_Made.clear();
        SetGameManagerByIndex(kResourceManagerSlot, nullptr);
        PersistentManagerTest::TearDown();
    }

    int ID(int32_t localID) { return IDOf("assets", localID); }
    Object* LoadAsset(int32_t localID) { return Manager().LoadObject(ID(localID)); }

    // A scene game object with a transform, a mesh filter and a mesh renderer, made in code.
    Velto::GameObject& MakeSceneObject(MeshFilterStandIn*& filter, MeshRendererStandIn*& renderer)
    {
        Velto::GameObject* gameObject =
            static_cast<Velto::GameObject*>(Object::CreateByClassID(kClassIDGameObject));
        gameObject->Reset();
        Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
        transform->Reset();
        gameObject->AddComponentQuiet(transform);
        filter = static_cast<MeshFilterStandIn*>(Object::CreateByClassID(kClassIDMeshFilter));
        gameObject->AddComponentQuiet(filter);
        renderer = static_cast<MeshRendererStandIn*>(Object::CreateByClassID(kClassIDMeshRenderer));
        gameObject->AddComponentQuiet(renderer);
        m_Made = {renderer->GetInstanceID(), filter->GetInstanceID(), transform->GetInstanceID(),
                  gameObject->GetInstanceID()};
        return *gameObject;
    }

    std::vector<int> m_Made;
};

TEST_P(UnusedAssetTest, NothingToUnloadStillPrintsBothLines)
{
    clone_test::ConsoleCapture console;
    const UnusedAssetReport report = UnloadUnusedAssets(true);
    EXPECT_EQ(report.unloadedCount, 0);
    EXPECT_EQ(report.loadedCountNow, int(GetObjectIdMap().Size()));
    const std::string expectedFirst =
        "\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: " +
        std::to_string(report.loadedCountNow) + ".\n";
    EXPECT_TRUE(console.Contains(expectedFirst)) << console.text();
    const std::regex second(
        "Total: [0-9.]+ ms \\(FindLiveObjects: [0-9.]+ ms CreateObjectMapping: [0-9.]+ ms "
        "MarkObjects: [0-9.]+ ms  DeleteObjects: [0-9.]+ ms\\)\n\n$");
    EXPECT_TRUE(std::regex_search(console.text(), second)) << console.text();
}

TEST_P(UnusedAssetTest, SceneReferencesKeepAssetsAndTheRestUnloadsAndReloads)
{
    MeshFilterStandIn* filter = nullptr;
    MeshRendererStandIn* renderer = nullptr;
    MakeSceneObject(filter, renderer);
    filter->SetSharedMesh(PPtr<Mesh>::FromInstanceID(ID(6)));
    renderer->SetMaterialSlot(PPtr<Object>::FromInstanceID(ID(1)), 1);
    for (int32_t local = 1; local <= 6; ++local)
        ASSERT_NE(LoadAsset(local), nullptr) << local;

    clone_test::ConsoleCapture console;
    const UnusedAssetReport report = UnloadUnusedAssets(true);
    // A through the renderer, B through A, the mesh through the filter; C, D and E go.
    EXPECT_EQ(report.unloadedCount, 3);
    EXPECT_TRUE(console.Contains("\nUnloading 3 unused Assets to reduce memory usage."));
    for (int32_t local : {1, 2, 6})
        EXPECT_TRUE(IsLoaded(ID(local))) << local;
    for (int32_t local : {3, 4, 5})
        EXPECT_FALSE(IsLoaded(ID(local))) << local;
    for (int instanceID : m_Made)
        EXPECT_TRUE(IsLoaded(instanceID));

    // An unloaded asset comes back from its file under its id when it is next reached.
    PersistentProbe* c = DynamicObjectCast<PersistentProbe>(PPtr<Object>::FromInstanceID(ID(3)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "C");
    EXPECT_EQ(c->first.GetInstanceID(), ID(4));
}

TEST_P(UnusedAssetTest, HideFlagFourAndManagersAreRootsButLeafClassesKeepNothing)
{
    // A run-time object with hide flag 4 stays; one without goes.
    PersistentProbe* kept = NewProbe("kept");
    kept->SetHideFlags(kHideDontSave);
    kept->first = PPtr<Object>::FromInstanceID(ID(3));
    const int keptID = kept->GetInstanceID();
    const int droppedID = NewProbe("dropped")->GetInstanceID();

    // The resource manager is a manager, so it stays, but it keeps none of what it lists.
    ResourceManager* manager =
        static_cast<ResourceManager*>(Object::CreateByClassID(kClassIDResourceManager));
    manager->AddResource("e", ID(5));
    SetGameManagerByIndex(kResourceManagerSlot, manager);
    m_Made = {manager->GetInstanceID(), keptID};
    ASSERT_NE(LoadAsset(3), nullptr);
    ASSERT_NE(LoadAsset(4), nullptr);
    ASSERT_NE(LoadAsset(5), nullptr);

    clone_test::ConsoleCapture console;
    UnloadUnusedAssets(false);
    EXPECT_TRUE(IsLoaded(keptID));
    EXPECT_FALSE(IsLoaded(droppedID));
    EXPECT_TRUE(IsLoaded(manager->GetInstanceID()));
    EXPECT_TRUE(IsLoaded(ID(3)));
    EXPECT_TRUE(IsLoaded(ID(4)));
    EXPECT_FALSE(IsLoaded(ID(5)));
    // Asked again, the manager's entry loads it.
    EXPECT_NE(static_cast<Object*>(manager->FindResources("E").first->second), nullptr);
}

INSTANTIATE_TEST_SUITE_P(DenseAndHashedIds, UnusedAssetTest, ::testing::Bool());
} // namespace unused_assets_test
