// Scenes whose load-time repairs change objects other than the one being repaired: a child
// transform that names its grandparent as parent (the grandparent's child list grows), and a
// component that names an ancestor's game object (that game object's component list grows, and
// the hierarchy loops back to it). The lists must grow only while no one resolves into them.
#include <gtest/gtest.h>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "tests/serialize/TransferTestUtility.h"
#include "tests/serialize/persistent/PersistentTestSupport.h"

using Velto::GameObject;

namespace
{
// Root (1, 2) > Mid (3, 4) > Leaf (5, 6): game object and transform local ids.
class SceneRepairLoadTest : public pm_test::PersistentManagerTest
{
protected:
    struct Level
    {
        GameObject* gameObject;
        Transform* transform;
    };

    Level NewLevel(const char* name, Transform* parent)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::CreateByClassID(kClassIDGameObject));
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->SetSelfActiveInternal(true);
        Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
        transform->Reset();
        gameObject->AddComponentQuiet(transform);
        if (parent != nullptr)
        {
            transform->SetFatherInternal(parent);
            parent->GetChildrenInternal().PushBack(Transform::TransformRef(transform));
        }
        made.push_back(transform);
        made.push_back(gameObject);
        return Level{gameObject, transform};
    }

    void WriteScene()
    {
        WriteFile("scene.assets", {{root.gameObject, 1},
                                   {root.transform, 2},
                                   {mid.gameObject, 3},
                                   {mid.transform, 4},
                                   {leaf.gameObject, 5},
                                   {leaf.transform, 6}});
        DeleteSources(made);
        made.clear();
    }

    void SetUp() override
    {
        pm_test::PersistentManagerTest::SetUp();
        root = NewLevel("Root", nullptr);
        mid = NewLevel("Mid", root.transform);
        leaf = NewLevel("Leaf", mid.transform);
    }

    Level root = {};
    Level mid = {};
    Level leaf = {};
    std::vector<Object*> made;
};

TEST_F(SceneRepairLoadTest, AChildNamingItsGrandparentJoinsTheGrandparentsChildren)
{
    leaf.transform->SetFatherInternal(root.transform);
    WriteScene();

    GameObject* loadedRoot = Load<GameObject>("scene.assets", 1);
    ASSERT_NE(nullptr, loadedRoot);
    Transform* rootTransform = loadedRoot->GetTransform();
    ASSERT_NE(nullptr, rootTransform);
    Transform::TransformList& children = rootTransform->GetChildrenInternal();
    ASSERT_EQ(2u, children.Size());
    // Each entry was resolved in the list as it is now, not in a block the list left behind.
    EXPECT_FALSE(children[0].IsUnresolved());
    EXPECT_FALSE(children[1].IsUnresolved());
    Transform* midTransform = children[0].GetResolvedPointer();
    Transform* leafTransform = children[1].GetResolvedPointer();
    ASSERT_NE(nullptr, midTransform);
    ASSERT_NE(nullptr, leafTransform);
    EXPECT_STREQ("Mid", midTransform->GetName());
    EXPECT_STREQ("Leaf", leafTransform->GetName());
    EXPECT_EQ(rootTransform, leafTransform->GetParent());
    EXPECT_EQ(0, midTransform->GetChildCount());

    DestroyObjectChecked(loadedRoot, false);
    EXPECT_EQ(nullptr, Object::IDToPointer(IDOf("scene.assets", 6)));
}

TEST_F(SceneRepairLoadTest, AComponentNamingAnAncestorsGameObjectIsListedThereAndTheLoopIsDestroyed)
{
    mid.transform->SetGameObjectInternal(root.gameObject);
    WriteScene();

    GameObject* loadedRoot = Load<GameObject>("scene.assets", 1);
    ASSERT_NE(nullptr, loadedRoot);
    GameObject::Container& components = loadedRoot->GetComponentContainerInternal();
    ASSERT_EQ(2u, components.Size());
    EXPECT_FALSE(components[0].component.IsUnresolved());
    EXPECT_FALSE(components[1].component.IsUnresolved());
    Transform* midTransform = DynamicObjectCast<Transform>(components[1].component.GetResolvedPointer());
    ASSERT_NE(nullptr, midTransform);
    EXPECT_EQ(loadedRoot, midTransform->GetGameObject());
    EXPECT_EQ(loadedRoot->GetTransform(), midTransform->GetParent());

    // The walks down from Root meet Root again below it.
    DynamicArray<Velto::Component*> transforms;
    CollectComponentsInChildren(*loadedRoot, true, kClassIDTransform, transforms);
    EXPECT_EQ(3u, transforms.Size());
    loadedRoot->SetActiveRecursively(true);

    const int leafID = IDOf("scene.assets", 5);
    ASSERT_NE(nullptr, Object::IDToPointer(leafID));
    DestroyObjectChecked(loadedRoot, false);
    EXPECT_EQ(nullptr, Object::IDToPointer(IDOf("scene.assets", 1)));
    EXPECT_EQ(nullptr, Object::IDToPointer(IDOf("scene.assets", 4)));
    EXPECT_EQ(nullptr, Object::IDToPointer(leafID));
}
// The repair loads each listed component as it checks that a file holds it, and drops, with one
// line, the entries whose component the file lacks.
TEST_F(SceneRepairLoadTest, ComponentsTheFileLacksAreDroppedAndTheHeldOnesLoaded)
{
    Transform* unwritten = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
    unwritten->Reset();
    root.gameObject->AddComponentQuiet(unwritten);
    made.push_back(unwritten);
    WriteScene();

    TransferLogCapture log;
    GameObject* loadedRoot = Load<GameObject>("scene.assets", 1);
    ASSERT_NE(nullptr, loadedRoot);
    ASSERT_EQ(1, loadedRoot->GetComponentCount());
    EXPECT_EQ(Object::IDToPointer(IDOf("scene.assets", 2)), loadedRoot->GetComponentAtIndex(0));
    ASSERT_EQ(1u, log.messages().size());
    EXPECT_NE(std::string::npos,
              log.messages()[0].find("Component Transform could not be loaded when loading game object. "
                                     "Cleaning up!"));
    DestroyObjectChecked(loadedRoot, false);
}

// Game objects read one after another under one name share one copy of it, each rename gives
// that object a copy of its own, and a reread that finds the name unchanged keeps what it holds.
TEST_F(SceneRepairLoadTest, GameObjectsReadUnderOneNameShareItUntilRenamed)
{
    root.gameObject->SetName("Tile");
    mid.gameObject->SetName("Tile");
    leaf.gameObject->SetName("Tile");
    WriteScene();

    GameObject* loadedRoot = Load<GameObject>("scene.assets", 1);
    GameObject* loadedMid = Load<GameObject>("scene.assets", 3);
    GameObject* loadedLeaf = Load<GameObject>("scene.assets", 5);
    ASSERT_NE(nullptr, loadedRoot);
    ASSERT_NE(nullptr, loadedMid);
    ASSERT_NE(nullptr, loadedLeaf);
    EXPECT_STREQ("Tile", loadedRoot->GetName());
    EXPECT_EQ(loadedRoot->GetName(), loadedMid->GetName());
    EXPECT_EQ(loadedRoot->GetName(), loadedLeaf->GetName());

    loadedMid->SetName("Other");
    EXPECT_STREQ("Other", loadedMid->GetName());
    EXPECT_STREQ("Tile", loadedRoot->GetName());
    EXPECT_EQ(loadedRoot->GetName(), loadedLeaf->GetName());

    const char* held = loadedRoot->GetName();
    ASSERT_TRUE(Manager().ReloadFromDisk(loadedRoot));
    EXPECT_EQ(held, loadedRoot->GetName());
    ASSERT_TRUE(Manager().ReloadFromDisk(loadedMid));
    EXPECT_STREQ("Tile", loadedMid->GetName());

    DestroyObjectChecked(loadedRoot, false);
}
} // namespace
