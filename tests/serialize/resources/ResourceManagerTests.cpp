// The resource manager read from a file (container order, case-blind lookups, the dependency
// table and its closures, the asynchronous preload) and the built-in resource table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/ObjectIdMap.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "Runtime/serialize/ResourceManager.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/core/log/LogListenerCapture.h"
#include "tests/serialize/persistent/PersistentTestSupport.h"

namespace resources_test
{
using pm_test::FileObject;
using pm_test::NewProbe;
using pm_test::PersistentProbe;

// Asks the id map instead of dereferencing a reference, because a dereference would load the
// object and spoil the check.
bool IsLoaded(int instanceID)
{
    return GetObjectIdMap().Contains(instanceID);
}

// "resources.assets": the manager (local 1) and probes A, B, C (locals 2, 3, 4). "sounds/a" names
// A and C in that order, "sounds/b" names B; A depends on B and C, C on A.
class ResourceManagerTest : public pm_test::PersistentManagerTest
{
protected:
    // Builds the file out of order on purpose: "sounds/b" is added before "sounds/a", and C's
    // dependency row comes before A's. The tests then see sorted results that the insertion order
    // alone could not give.
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        ResourceManager* manager =
            static_cast<ResourceManager*>(Object::CreateByClassID(kClassIDResourceManager));
        ASSERT_NE(manager, nullptr);
        PersistentProbe* a = NewProbe("A", 1);
        PersistentProbe* b = NewProbe("B", 2);
        PersistentProbe* c = NewProbe("C", 3);
        manager->AddResource("sounds/b", b->GetInstanceID());
        manager->AddResource("sounds/a", a->GetInstanceID());
        manager->AddResource("sounds/a", c->GetInstanceID());
        ResourceManager::DependencyContainer dependencies(2);
        dependencies[0].m_Object = c;
        dependencies[0].m_Dependencies = {a};
        dependencies[1].m_Object = a;
        dependencies[1].m_Dependencies = {b, c};
        manager->SetDependentAssets(dependencies);
        WriteFile("resources.assets", {{manager, 1}, {a, 2}, {b, 3}, {c, 4}});
        // With the sources gone, an object found loaded later must have come from the file, and
        // the ids to compare with are those of ID(), not those of the probes made here.
        DeleteSources({manager, a, b, c});
    }
    void TearDown() override
    {
        // The asynchronous test puts its manager in this slot. Emptying it keeps a later test from
        // reaching that manager through GetResourceManagerPtr().
        SetGameManagerByIndex(kResourceManagerSlot, nullptr);
        PersistentManagerTest::TearDown();
    }

    ResourceManager* LoadManager() { return Load<ResourceManager>("resources.assets", 1); }
    // Turns a local id of the file into an instance id without loading the object, so it can be
    // used inside checks that something is not loaded.
    int ID(int32_t localID) { return IDOf("resources.assets", localID); }
};

TEST_F(ResourceManagerTest, ReadKeepsEqualKeysInFileOrderAndLooksUpIgnoringCase)
{
    ResourceManager* manager = LoadManager();
    ASSERT_NE(manager, nullptr);
    std::vector<std::pair<std::string, int>> all;
    for (auto it = manager->AllResources().first; it != manager->AllResources().second; ++it)
        all.emplace_back(it->first.c_str(), it->second.GetInstanceID());
    // The vectors are compared element by element, so this also fixes the order: A (local 2)
    // before C (local 4) under the shared key, as they were added, and "sounds/b" last although it
    // was added first.
    const std::vector<std::pair<std::string, int>> expected = {
        {"sounds/a", ID(2)}, {"sounds/a", ID(4)}, {"sounds/b", ID(3)}};
    EXPECT_EQ(all, expected);

    ResourceManager::Range found = manager->FindResources("SOUNDS/A");
    ASSERT_EQ(std::distance(found.first, found.second), 2);
    EXPECT_EQ(found.first->second.GetInstanceID(), ID(2));
    // Only a whole key matches. A leading part such as "sounds" or a key with an extra slash gives
    // an empty range, whose two iterators are equal.
    for (const char* unknown : {"sounds", "sounds/a/", "sounds/c", ""})
    {
        found = manager->FindResources(unknown);
        EXPECT_EQ(found.first, found.second) << unknown;
    }
    // Lookups hand out references: nothing loads until one is dereferenced.
    EXPECT_FALSE(IsLoaded(ID(2)));
}

// Uses the cycle between A and C to show that both the collecting and the loading walk come to an
// end.
TEST_F(ResourceManagerTest, DependencyTableIsSortedAndItsClosuresTerminateOnCycles)
{
    ResourceManager* manager = LoadManager();
    ASSERT_NE(manager, nullptr);
    const ResourceManager::DependencyContainer& table = manager->GetDependentAssets();
    ASSERT_EQ(table.size(), 2u);
    // A's row now comes first, although SetUp handed over C's row first.
    EXPECT_EQ(table[0].m_Object.GetInstanceID(), ID(2));
    EXPECT_EQ(table[1].m_Object.GetInstanceID(), ID(4));
    // B is only ever a dependency and has no row of its own, so the lookup gives null.
    EXPECT_EQ(manager->FindDependency(ID(3)), nullptr);

    std::set<int> collected;
    manager->CollectDependencies(ID(4), collected);
    // From C the walk reaches A, then B and C again. C is already in the set, so it stops there;
    // the starting id is part of the result. Collecting works on ids alone, which is why A is
    // still not loaded afterwards.
    EXPECT_EQ(collected, (std::set<int>{ID(2), ID(3), ID(4)}));
    EXPECT_FALSE(IsLoaded(ID(2)));

    // C -> A -> (B, C): each id expanded once, and every dependency loaded.
    manager->PreloadDependencies(ID(4));
    EXPECT_TRUE(IsLoaded(ID(2)));
    EXPECT_TRUE(IsLoaded(ID(3)));
    EXPECT_TRUE(IsLoaded(ID(4)));
}

TEST_F(ResourceManagerTest, AsyncLoadPreloadsTheMatchesWithTheirDependencies)
{
    ResourceManager* manager = LoadManager();
    ASSERT_NE(manager, nullptr);
    // LoadResourcesAsync takes no manager argument and finds it through this slot, so the slot
    // must be filled before the first call.
    SetGameManagerByIndex(kResourceManagerSlot, manager);
    ASSERT_EQ(GetResourceManagerPtr(), manager);

    // With no match the operation comes back already finished, at full progress, and needs no
    // wait. It is still a real object that the caller has to release.
    PreloadLevelOperation* none = LoadResourcesAsync("no/such/path");
    EXPECT_TRUE(none->IsDone());
    EXPECT_FLOAT_EQ(none->GetProgress(), 1.0F);
    none->Release();

    // The path differs from the key in case and still matches. B depends on nothing, so its id is
    // the whole preload list.
    PreloadLevelOperation* sounds = LoadResourcesAsync("Sounds/B");
    EXPECT_EQ(sounds->GetMode(), int(kPreloadResources));
    EXPECT_EQ(std::vector<int>(sounds->GetPreloadIDs().begin(), sounds->GetPreloadIDs().end()),
              std::vector<int>{ID(3)});
    PreloadLevelOperation* everything = LoadResourcesAsync("");
    // Every resource with its dependencies, in ascending id order.
    std::vector<int> expected = {ID(2), ID(3), ID(4)};
    // The list is compared in exact order, so the expected ids are sorted here instead of relying
    // on local ids 2, 3 and 4 getting ascending instance ids.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::vector<int>(everything->GetPreloadIDs().begin(), everything->GetPreloadIDs().end()),
              expected);
    // Completes both queued operations. The releases come after the last checks because IsDone()
    // is still read from the operation.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(everything->IsDone());
    EXPECT_TRUE(IsLoaded(ID(2)) && IsLoaded(ID(3)) && IsLoaded(ID(4)));
    sounds->Release();
    everything->Release();
}

TEST(ResourceManagerTypeTree, FieldsCarryTheirFileTypes)
{
    // This test has no fixture to register the classes, and CreateByClassID needs them registered.
    pm_test::EnsurePersistentTestClassesRegistered();
    Object* manager = Object::CreateByClassID(kClassIDResourceManager);
    ASSERT_NE(manager, nullptr);
    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    // The tree is independent of the object it was generated from, so the manager can go before
    // the checks.
    DeleteObject(manager);
    EXPECT_EQ(tree.m_Type, "ResourceManager");
    std::vector<std::string> fields;
    const TypeTreeNode* container = nullptr;
    const TypeTreeNode* dependencies = nullptr;
    // The pointers kept here point into tree.m_Children, so the tree must not be changed while
    // they are in use.
    for (const TypeTreeNode& child : tree.m_Children)
    {
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
        if (child.m_Name == "m_Container")
            container = &child;
        if (child.m_Name == "m_DependentAssets")
            dependencies = &child;
    }
    ASSERT_NE(container, nullptr);
    ASSERT_NE(dependencies, nullptr);
    EXPECT_EQ(fields.back(), "m_DependentAssets:vector");
    EXPECT_EQ(container->m_Type, "map");
    // The map's first child is its array node, and that node's last child describes one element,
    // here the key and value pair. The dependency vector below is walked the same way.
    const TypeTreeNode& pair = container->m_Children.front().m_Children.back();
    EXPECT_EQ(pair.m_Type, "pair");
    EXPECT_EQ(pair.m_Children.front().m_Type, "string");
    EXPECT_EQ(pair.m_Children.back().m_Type, "PPtr<Object>");
    const TypeTreeNode& dependency = dependencies->m_Children.front().m_Children.back();
    EXPECT_EQ(dependency.m_Type, "ResourceManager_Dependency");
    EXPECT_EQ(dependency.m_Children.front().m_Name, "m_Object");
    EXPECT_EQ(dependency.m_Children.back().m_Name, "m_Dependencies");
}

// The built-in table over a file written at its path: rows by (name, class), the allow list
// before filling, and the error for a row whose object has another class.
class BuiltinResourceTest : public pm_test::PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        // The table is shared by the whole binary, and the test expects lookups to fail until it
        // registers the rows itself, so rows left by an earlier test must go first.
        CleanupBuiltinResources();
        // A probe stands in at the font's local (font classes do not exist yet); the cube is a mesh.
        PersistentProbe* font = NewProbe("font", 1);
        Object* cube = Object::CreateByClassID(kClassIDMesh);
        ASSERT_NE(cube, nullptr);
        cube->SetName("Cube.fbx");
        // The local ids have to match the table's rows: 10102 is the row of "Arial.ttf" for the
        // font class, and 10202 is where the lookup of "Cube.fbx" finds the mesh. No other row has
        // an object in this file.
        WriteFile("velto default resources", {{font, 10102}, {cube, 10202}});
        DeleteSources({font, cube});
        // Sends reads of the built-in path to the file just written in the test's data folder. The
        // remap key is given in lower case.
        Manager().SetPathRemap(ToLowerCopy(kBuiltinResourcesPath), DataPath("velto default resources"));
    }
    void TearDown() override
    {
        CleanupBuiltinResources();
        PersistentManagerTest::TearDown();
    }
};

TEST_F(BuiltinResourceTest, LookupsNeedTheFilledTableAndTheRowsOwnClass)
{
    BuiltinResourceTable& table = GetBuiltinResourceTable();
    const int fontClass = Object::FindClassIDByName("Font");
    const int materialClass = Object::FindClassIDByName("Material");
    const int texture2DClass = Object::FindClassIDByName("Texture2D");
    const int shaderClass = Object::FindClassIDByName("Shader");
    ASSERT_GT(fontClass, 0);
    // Before registration even a name that has a row later gives null.
    EXPECT_EQ(table.GetResource(fontClass, "Arial.ttf"), nullptr);
    EXPECT_EQ(table.GetResource(shaderClass, "Internal-Halo.shader"), nullptr);

    RegisterBuiltinResources();
    EXPECT_TRUE(AreBuiltinResourcesRegistered());
    EXPECT_EQ(table.GetRows().size(), 90u);
    // Rows must rise strictly by name and then by class id, so two rows with the same name and
    // class fail too. The names are compared byte by byte, which makes case count.
    for (size_t i = 1; i < table.GetRows().size(); ++i)
    {
        const int order = std::strcmp(table.GetRows()[i - 1].name, table.GetRows()[i].name);
        EXPECT_TRUE(order < 0 || (order == 0 && table.GetRows()[i - 1].classID < table.GetRows()[i].classID));
    }
    // "Arial.ttf" three times, once per class; another class finds no row.
    const BuiltinResourceTable::Row* fontRow = table.FindRow(fontClass, "Arial.ttf");
    ASSERT_NE(fontRow, nullptr);
    EXPECT_EQ(fontRow->localID, 10102);
    EXPECT_EQ(fontRow->flags, 1);
    // The path is spelled in another case on purpose: it must lead to the same instance id as the
    // table's own path.
    EXPECT_EQ(fontRow->instanceID, IDOf("library/VELTO DEFAULT RESOURCES", 10102));
    EXPECT_EQ(table.FindRow(materialClass, "Arial.ttf")->localID, 10100);
    EXPECT_EQ(table.FindRow(texture2DClass, "Arial.ttf")->localID, 10103);
    EXPECT_EQ(table.FindRow(shaderClass, "Arial.ttf"), nullptr);
    EXPECT_EQ(
        table.FindRow(Object::FindClassIDByName("Texture2D"), "GameSkin/slidert humb hover.png")->localID,
        11012);
    // Registration loads nothing.
    EXPECT_FALSE(GetObjectIdMap().Contains(fontRow->instanceID));

    // The first lookup loads the object from the file.
    Object* cube = table.GetResource(kClassIDMesh, "Cube.fbx");
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Cube.fbx");
    // A second lookup, through a core::string, returns the object already loaded, not another
    // copy.
    EXPECT_EQ(table.GetResource(kClassIDMesh, core::string("Cube.fbx")), cube);
    // Unlike the resource manager's keys, these names are matched with their case.
    EXPECT_EQ(table.GetResource(kClassIDMesh, "cube.fbx"), nullptr);

    {
        LogListenerCapture log;
        EXPECT_EQ(table.GetResource(shaderClass, "Missing.shader"), nullptr);
        // A name without a row fails silently. This is checked before the lookups below, because
        // they do log and the capture keeps counting.
        EXPECT_EQ(log.Count(), 0u);
        // The object at the font's local is of another class.
        EXPECT_EQ(table.GetResource(fontClass, "Arial.ttf"), nullptr);
        EXPECT_TRUE(log.Contains("The resource Arial.ttf could not be loaded from the resource file!"));
        // A row whose object is missing from the file says the same.
        EXPECT_EQ(table.GetResource(kClassIDMesh, "Quad.fbx"), nullptr);
        EXPECT_TRUE(log.Contains("The resource Quad.fbx could not be loaded from the resource file!"));
    }
}
} // namespace resources_test
