/*
 * Checks what cloning copies, where references in the copies point, how clones are named and when
 * they are woken. The hierarchy tests share one small scene, and several compare object counts
 * before and after to find extra or left-over objects. CloneObject and InstantiateObject return
 * clones that are already awake, while InstantiateObjectAt only fills a remap table, which the
 * caller then passes to AwakeClonedObjects. Results go to the fixture through Own, which destroys
 * them at teardown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/CloneObject.h"
#include "tests/serialize/clone/ConsoleCapture.h"
#include "tests/serialize/clone/CloneTestSupport.h"

using namespace clone_test;
using Velto::GameObject;

namespace
{
std::vector<int> ComponentClasses(GameObject* gameObject)
{
    // The ids are kept in component order, so comparing two lists checks the order as well as the
    // classes.
    std::vector<int> classes;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        classes.push_back(gameObject->GetComponentClassIDAtIndex(i));
    return classes;
}

GameObject* ChildObject(GameObject* gameObject, int index)
{
    // The index is passed on unchecked, so callers assert the child count first.
    return gameObject->GetTransform()->GetChild(index)->GetGameObject();
}

// Root with children A and B, and C under A; the original root sits under Outside.
struct Scene
{
    GameObject* outside;
    GameObject* root;
    GameObject* a;
    GameObject* b;
    GameObject* c;
    CloneAsset* material;
};
} // namespace

class CloneObjectTest : public CloneTest
{
protected:
    Scene Build()
    {
        // The probe values 1 to 4 differ, so a value copied from the wrong object would show.
        // Outside keeps the default 0.
        Scene scene;
        scene.outside = Node(nullptr, "Outside");
        scene.root = Node(scene.outside->GetTransform(), "Root", 1);
        scene.a = Node(scene.root->GetTransform(), "A", 2);
        scene.b = Node(scene.root->GetTransform(), "B", 3);
        scene.c = Node(scene.a->GetTransform(), "C", 4);
        scene.material = NewAsset("Material");
        // Inside the subtree: a sibling component, a grandchild, the root's game object.
        ProbeOf(scene.root)->reference = scene.root->GetTransform();
        ProbeOf(scene.a)->reference = ProbeOf(scene.c);
        ProbeOf(scene.c)->reference = scene.root;
        // Outside: an asset and the original's parent.
        ProbeOf(scene.b)->reference = scene.material;
        scene.root->GetTransform()->SetLocalPosition(Vector3f(1.0F, 2.0F, 3.0F));
        scene.a->GetTransform()->SetLocalPosition(Vector3f(4.0F, 0.0F, 0.0F));
        return scene;
    }
};

TEST_F(CloneObjectTest, GameObjectWithTwoChildrenAndAGrandchildClonesFourGameObjects)
{
    Scene scene = Build();
    // Set on the original alone: the clone's probe must see 0 when it wakes, while the original
    // still has 1 afterwards.
    ProbeOf(scene.a)->SetHideFlags(1);
    const int gameObjectsBefore = CountObjects(kClassIDGameObject);

    Object* result = CloneObject(*scene.root);
    ASSERT_NE(nullptr, result);
    // Handed over before the next assertion that can end the test, so the clone is freed even
    // then.
    Own(result);
    // The four are Root, A, B and C. Outside lies above the cloned object and is not copied.
    EXPECT_EQ(gameObjectsBefore + 4, CountObjects(kClassIDGameObject));

    GameObject* root = DynamicObjectCast<GameObject>(result);
    ASSERT_NE(nullptr, root);
    EXPECT_NE(scene.root, root);
    EXPECT_STREQ("Root(Clone)", root->GetName());
    EXPECT_EQ(nullptr, root->GetTransform()->GetParent());
    ASSERT_EQ(2, root->GetTransform()->GetChildCount());
    // Children keep their order, so index 0 is the clone of A.
    GameObject* a = ChildObject(root, 0);
    GameObject* b = ChildObject(root, 1);
    ASSERT_EQ(1, a->GetTransform()->GetChildCount());
    EXPECT_EQ(0, b->GetTransform()->GetChildCount());
    GameObject* c = ChildObject(a, 0);
    EXPECT_STREQ("A", a->GetName());
    EXPECT_STREQ("B", b->GetName());
    EXPECT_STREQ("C", c->GetName());
    EXPECT_EQ(root->GetTransform(), a->GetTransform()->GetParent());
    EXPECT_EQ(a->GetTransform(), c->GetTransform()->GetParent());

    const GameObject* originals[] = {scene.root, scene.a, scene.b, scene.c};
    GameObject* clones[] = {root, a, b, c};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(clones[i]->GetName());
        EXPECT_NE(originals[i], clones[i]);
        EXPECT_EQ(ComponentClasses(const_cast<GameObject*>(originals[i])), ComponentClasses(clones[i]));
        // Every component must belong to the clone that holds it, not to the original game object.
        for (int k = 0; k < clones[i]->GetComponentCount(); ++k)
            EXPECT_EQ(clones[i], clones[i]->GetComponentAtIndex(k)->GetGameObject());
        EXPECT_EQ(ProbeOf(const_cast<GameObject*>(originals[i]))->value, ProbeOf(clones[i])->value);
        // A list with exactly one entry shows that the probe was woken once, not twice, and in
        // which mode.
        EXPECT_EQ(std::vector<int>{kLoadModeCreatedFromCode}, ProbeOf(clones[i])->loadModes);
        EXPECT_EQ(0, ProbeOf(clones[i])->hideFlagsAtAwake);
        EXPECT_TRUE(clones[i]->IsActiveInHierarchy());
    }
    EXPECT_EQ(1, ProbeOf(scene.a)->GetHideFlags());

    // References inside the subtree point at the clones, outside ones stay.
    EXPECT_EQ(root->GetTransform(), static_cast<Object*>(ProbeOf(root)->reference));
    EXPECT_EQ(ProbeOf(c), static_cast<Object*>(ProbeOf(a)->reference));
    EXPECT_EQ(root, static_cast<Object*>(ProbeOf(c)->reference));
    EXPECT_EQ(scene.material, static_cast<Object*>(ProbeOf(b)->reference));
    // Local values copied; the originals are untouched.
    EXPECT_EQ(Vector3f(1.0F, 2.0F, 3.0F), root->GetTransform()->GetLocalPosition());
    EXPECT_EQ(Vector3f(4.0F, 0.0F, 0.0F), a->GetTransform()->GetLocalPosition());
    EXPECT_EQ(scene.outside->GetTransform(), scene.root->GetTransform()->GetParent());
    EXPECT_EQ(2, scene.root->GetTransform()->GetChildCount());
    // The original A still refers to the original C, so remapping touched only the copies.
    EXPECT_EQ(ProbeOf(scene.c), static_cast<Object*>(ProbeOf(scene.a)->reference));
}

TEST_F(CloneObjectTest, CloningAComponentReturnsItsCloneAndNamesItsGameObject)
{
    Scene scene = Build();
    const int gameObjectsBefore = CountObjects(kClassIDGameObject);

    // Cloning a component takes its whole game object and everything below it, here A and C, which
    // is why the count rises by two. The returned object is the probe on the new A.
    Object* result = CloneObject(*ProbeOf(scene.a));
    ASSERT_NE(nullptr, result);
    CloneProbe* probe = DynamicObjectCast<CloneProbe>(result);
    ASSERT_NE(nullptr, probe);
    GameObject* a = probe->GetGameObject();
    ASSERT_NE(nullptr, a);
    Own(a);
    EXPECT_NE(scene.a, a);
    EXPECT_STREQ("A(Clone)", a->GetName());
    // A component answers with the name of its game object, so the suffix shows here too.
    EXPECT_STREQ("A(Clone)", probe->GetName());
    EXPECT_EQ(gameObjectsBefore + 2, CountObjects(kClassIDGameObject));
    EXPECT_EQ(nullptr, a->GetTransform()->GetParent());
    ASSERT_EQ(1, a->GetTransform()->GetChildCount());
    GameObject* c = ChildObject(a, 0);
    EXPECT_STREQ("C", c->GetName());
    EXPECT_EQ(ProbeOf(c), static_cast<Object*>(probe->reference));
    // The grandchild's reference to the original root is outside the cloned subtree.
    EXPECT_EQ(scene.root, static_cast<Object*>(ProbeOf(c)->reference));
}

TEST_F(CloneObjectTest, AnAssetClonesAloneAndEachCloneAddsTheSuffix)
{
    CloneAsset* original = NewAsset("Material");
    // 200 values of 4 bytes make 800 bytes, so the payload alone crosses several 256-byte blocks.
    for (int i = 0; i < 200; ++i)
        original->payload.push_back(i * 7);
    // A reference to itself counts as inside the clone, so it must end up on the clone and not on
    // the original.
    original->reference = original;
    CloneAsset* other = NewAsset("Other");
    // Taken after both assets exist, so the rise by one can only come from the clone.
    const int objectsBefore = CountObjects(kClassIDEditorExtension);

    CloneAsset* clone = DynamicObjectCast<CloneAsset>(CloneObject(*original));
    ASSERT_NE(nullptr, clone);
    Own(clone);
    EXPECT_EQ(objectsBefore + 1, CountObjects(kClassIDEditorExtension));
    EXPECT_STREQ("Material(Clone)", clone->GetName());
    EXPECT_EQ(original->payload, clone->payload);
    EXPECT_EQ(clone, static_cast<Object*>(clone->reference));

    // Now the reference leads outside the cloned asset, so the second clone must keep it as it is.
    // The suffix is added to the current name, whether or not that already ends in one.
    clone->reference = other;
    CloneAsset* again = DynamicObjectCast<CloneAsset>(CloneObject(*clone));
    ASSERT_NE(nullptr, again);
    Own(again);
    EXPECT_STREQ("Material(Clone)(Clone)", again->GetName());
    EXPECT_EQ(other, static_cast<Object*>(again->reference));
    EXPECT_EQ(original->payload, again->payload);
}

TEST_F(CloneObjectTest, InstantiatePlacesInWorldSpaceWhateverTheOriginalsParent)
{
    Scene scene = Build();
    // With this offset and the scale of 2 below, the original root stands at (102, 4, 6) in the
    // world. The clone has no parent, so neither may affect the requested position.
    scene.outside->GetTransform()->SetLocalPosition(Vector3f(100.0F, 0.0F, 0.0F));
    scene.outside->GetTransform()->SetLocalScale(Vector3f(2.0F, 2.0F, 2.0F));
    const Vector3f position(5.0F, -1.0F, 2.0F);
    // A quarter turn about y.
    const Quaternionf rotation(0.0F, std::sqrt(0.5F), 0.0F, std::sqrt(0.5F));

    GameObject* clone = DynamicObjectCast<GameObject>(InstantiateObject(*scene.root, position, rotation));
    ASSERT_NE(nullptr, clone);
    Own(clone);
    EXPECT_STREQ("Root(Clone)", clone->GetName());
    const Vector3f placed = clone->GetTransform()->GetPosition();
    EXPECT_NEAR(position.x, placed.x, 1e-4F);
    EXPECT_NEAR(position.y, placed.y, 1e-4F);
    EXPECT_NEAR(position.z, placed.z, 1e-4F);
    const Quaternionf turned = clone->GetTransform()->GetRotation();
    // A quaternion and its negation are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(1.0F, std::fabs(Dot(rotation, turned)), 1e-4F);
    EXPECT_EQ(std::vector<int>{kLoadModeCreatedFromCode}, ProbeOf(clone)->loadModes);
}

TEST_F(CloneObjectTest, InstantiateObjectAtLeavesTheWakingToItsCaller)
{
    Scene scene = Build();
    // Receives one entry for each object cloned, and is later the only thing that tells
    // AwakeClonedObjects what to wake.
    TempRemapTable table;
    GameObject* clone = DynamicObjectCast<GameObject>(
        InstantiateObjectAt(*scene.b, Vector3f(0.0F, 0.0F, 0.0F), Quaternionf::identity(), table));
    ASSERT_NE(nullptr, clone);
    Own(clone);
    // Game object, transform and probe.
    EXPECT_EQ(3U, table.Size());
    // An empty list shows that the probe has not been woken yet.
    EXPECT_TRUE(ProbeOf(clone)->loadModes.empty());
    AwakeClonedObjects(table);
    EXPECT_EQ(std::vector<int>{kLoadModeCreatedFromCode}, ProbeOf(clone)->loadModes);
}

// A shell that cannot be made abandons the whole clone: nothing half-built stays behind.
TEST_F(CloneObjectTest, AShellThatCannotBeMadeAbandonsTheClone)
{
    Scene scene = Build();
    // Made outside the registry, added like any other component.
    CloneUnproducible* unproducible = static_cast<CloneUnproducible*>(
        ProduceObject<CloneUnproducible>(kMemBaseObject, kCreateObjectDefault));
    // The object was not made by class id, because the registered factory for its class returns
    // null. It is therefore given its instance id by hand before it joins the game object.
    Object::AssignNewInstanceID(unproducible);
    unproducible->Reset();
    scene.b->AddComponentInternal(unproducible);
    // Counted after the extra component is in place, so an equal count later means that the failed
    // clone left no object of this class behind.
    const int objectsBefore = CountObjects(kClassIDEditorExtension);

    clone_test::ConsoleCapture log;
    EXPECT_EQ(nullptr, CloneObject(*scene.root));
    // The message names B, which holds the component, although the clone was started at Root.
    EXPECT_TRUE(log.Contains("Cloning B failed: no object of class CloneUnproducible could be created"));
    EXPECT_EQ(objectsBefore, CountObjects(kClassIDEditorExtension));

    TempRemapTable table;
    EXPECT_EQ(nullptr,
              InstantiateObjectAt(*scene.root, Vector3f(0.0F, 0.0F, 0.0F), Quaternionf::identity(), table));
    // The failed call must leave the table empty, as entries for abandoned shells would lead the
    // waking step to objects that are gone.
    EXPECT_EQ(0U, table.Size());
    AwakeClonedObjects(table);
    EXPECT_EQ(objectsBefore, CountObjects(kClassIDEditorExtension));

    // A subtree without the component still clones.
    Object* clone = CloneObject(*scene.a);
    ASSERT_NE(nullptr, clone);
    Own(clone);
}

namespace
{
// What the copier saw at the moment of its call. shellValueThen is the evidence for the order: 0
// means that the serialized value had not arrived yet, 17 would mean that it had.
struct BindingCopy
{
    int shellID;
    int originalID;
    int shellValueThen;
};
// Kept at file level because the copier is a plain function and carries no context of its own. The
// test clears it before use.
std::vector<BindingCopy> s_BindingCopies;

void CopyBinding(Object& shell, Object& original)
{
    CloneScript& script = static_cast<CloneScript&>(shell);
    s_BindingCopies.push_back({shell.GetInstanceID(), original.GetInstanceID(), script.value});
    script.script = static_cast<CloneScript&>(original).script;
}
} // namespace

// A script behaviour's shell has its original's script before any data reaches it.
TEST_F(CloneObjectTest, ScriptBehavioursGetTheirScriptBeforeTheirData)
{
    GameObject* root = Node(nullptr, "Root");
    CloneScript* script = static_cast<CloneScript*>(Object::CreateByClassID(kClassIDCloneScript));
    ASSERT_NE(nullptr, script);
    script->Reset();
    // The two fields travel by different routes: value is serialized and arrives with the data,
    // while script is not, so 42 can reach the clone only through CopyBinding.
    script->value = 17;
    script->script = 42;
    root->AddComponentInternal(script);

    s_BindingCopies.clear();
    SetCloneScriptBindingCopier(&CopyBinding);
    GameObject* clone = DynamicObjectCast<GameObject>(CloneObject(*root));
    // The copier is shared state, so it is reset before the first assertion that could leave the
    // test.
    SetCloneScriptBindingCopier(nullptr);
    ASSERT_NE(nullptr, clone);
    Own(clone);

    CloneScript* scriptClone =
        static_cast<CloneScript*>(clone->FindComponentOfExactClass(kClassIDCloneScript));
    ASSERT_NE(nullptr, scriptClone);
    // Root also carries a plain probe, which must not cause a call.
    ASSERT_EQ(1U, s_BindingCopies.size());
    EXPECT_EQ(scriptClone->GetInstanceID(), s_BindingCopies[0].shellID);
    EXPECT_EQ(script->GetInstanceID(), s_BindingCopies[0].originalID);
    EXPECT_EQ(0, s_BindingCopies[0].shellValueThen);
    EXPECT_EQ(17, scriptClone->value);
    EXPECT_EQ(42, scriptClone->script);
}

TEST(TempRemapTableTest, KeepsOriginalsSortedAndUnique)
{
    TempRemapTable table;
    // Room for two but seven inserts, so the table also has to grow past its reservation.
    table.Reserve(2);
    // Unsorted and of mixed sign, so the order checked below has to come from the table itself.
    const int originals[] = {40, -12, 8, 1000, -400, 12, 10};
    for (int original : originals)
        EXPECT_TRUE(table.Insert(original, original - 1));
    // A duplicate is refused and the first mapping stays: Find(8) below still gives 7, not 99.
    EXPECT_FALSE(table.Insert(8, 99));
    ASSERT_EQ(7U, table.Size());
    for (uint32_t i = 1; i < table.Size(); ++i)
        EXPECT_LT(table[i - 1].originalID, table[i].originalID);
    EXPECT_EQ(7, table.Find(8));
    EXPECT_EQ(-401, table.Find(-400));
    // Zero stands for "not found". The key 9 falls between the stored 8 and 10, so a search must
    // not settle for a neighbour.
    EXPECT_EQ(0, table.Find(9));

    RemapFunctorTempRemapTable functor(table);
    // A stored id is replaced, 40 by 39. An id without an entry, such as 42, passes through
    // unchanged, which is how references to outside objects survive, and 0 stays 0.
    EXPECT_EQ(39, functor.GenerateInstanceID(40, 0));
    EXPECT_EQ(42, functor.GenerateInstanceID(42, 0x40));
    EXPECT_EQ(0, functor.GenerateInstanceID(0, 0));
}
