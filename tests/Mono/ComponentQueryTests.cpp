// Component look-ups by managed type: engine classes and script classes, the three walks, arrays
// and the caller's list.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "tests/Mono/ObjectQueryTestSupport.h"

using namespace query_test;
using Velto::Component;
using Velto::GameObject;

namespace
{
// Collect runs one search and NativesOf turns its wrapper array back into native pointers, so each
// comparison in the tests checks both which components were found and their order.
class ComponentQueryTest : public QueryTest
{
protected:
    // The native objects of an array of wrappers, in order.
    static std::vector<Object*> NativesOf(MonoArray* array)
    {
        std::vector<Object*> natives;
        // The null check comes before the length is read, so a null array gives an empty vector. A
        // test that expects empty therefore cannot tell a null result from an array of length
        // zero.
        for (int i = 0; array != nullptr && i < ScriptingArrayLength(array); ++i)
            natives.push_back(ScriptingObjectToObject(GetScriptingArrayObjectElement(array, i)));
        return natives;
    }

    // The three flags stand in the order recursive, includeInactive, searchParents. For example
    // true, false, true walks up through the parents and leaves out components on inactive
    // objects.
    static MonoArray* Collect(GameObject& gameObject, MonoClass* klass, bool recursive, bool includeInactive,
                              bool searchParents, bool typed = false)
    {
        ComponentSearch search;
        search.recursive = recursive;
        search.includeInactive = includeInactive;
        search.searchParents = searchParents;
        return GetComponentsAsArray(gameObject, TypeOf(klass), typed, search);
    }
};

TEST_F(ComponentQueryTest, EngineClassesMatchDerivedClassesExceptForCamera)
{
    GameObject* gameObject = NewGameObject();
    // Only the variant sits on this object, so the null result for Camera below shows that a
    // derived engine class does not satisfy that look-up.
    Component* variant = AddEngine(*gameObject, kClassIDCameraVariant);
    MonoBehaviour* script = AddScript(*gameObject, "QueryBase");

    // Camera wants the exact class; Behaviour takes every behaviour kind, scripts included.
    EXPECT_EQ(nullptr, GetComponentOfClass(*gameObject, EngineClass("Camera")));
    EXPECT_EQ(std::vector<Object*>({variant, script}),
              NativesOf(Collect(*gameObject, EngineClass("Behaviour"), false, true, false)));

    // Derived classes count for the one-per-object rule, so the exact class sits elsewhere.
    GameObject* other = NewGameObject();
    // The same look-up succeeds here, which proves that the null above came from the class rule
    // and not from a search that finds no camera at all.
    Component* camera = AddEngine(*other, kClassIDCamera);
    EXPECT_EQ(camera, ScriptingObjectToObject(GetComponentOfClass(*other, EngineClass("Camera"))));
}

TEST_F(ComponentQueryTest, ScriptClassesMatchDerivedScriptsAndInterfaces)
{
    GameObject* gameObject = NewGameObject();
    // The derived script is added before the base one. The expected order {derived, base} then
    // follows the order of adding and not the class hierarchy.
    MonoBehaviour* derived = AddScript(*gameObject, "QueryDerived");
    MonoBehaviour* base = AddScript(*gameObject, "QueryBase");
    MonoBehaviour* withInterface = AddScript(*gameObject, "QueryWithInterface");

    EXPECT_EQ(std::vector<Object*>({derived, base}),
              NativesOf(Collect(*gameObject, ScriptClass("QueryBase"), false, true, false)));
    EXPECT_EQ(std::vector<Object*>({derived}),
              NativesOf(Collect(*gameObject, ScriptClass("QueryDerived"), false, true, false)));
    EXPECT_EQ(std::vector<Object*>({withInterface}),
              NativesOf(Collect(*gameObject, ScriptClass("IQueryTarget"), false, true, false)));
    // A script class named like an engine class is searched as a script class.
    EXPECT_EQ(nullptr, GetComponentOfClass(*gameObject, ScriptClass("Camera")));

    // The typed array has the searched class as its element class; the untyped one Component's.
    MonoArray* typed = Collect(*gameObject, ScriptClass("QueryBase"), false, true, false, true);
    // A MonoArray begins with the MonoObject header, so the cast is enough to ask for the array's
    // class and from there its element class.
    EXPECT_EQ(ScriptClass("QueryBase"),
              mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(typed))));
    MonoArray* untyped = Collect(*gameObject, ScriptClass("QueryBase"), false, true, false, false);
    EXPECT_EQ(EngineClass("Component"),
              mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(untyped))));
}

TEST_F(ComponentQueryTest, WalksVisitChildrenPreOrderOrParentsUpToTheRoot)
{
    GameObject* root = NewGameObject("Root");
    GameObject* child = NewChild(*root, "Child");
    GameObject* grandChild = NewChild(*child, "GrandChild");
    GameObject* sibling = NewChild(*root, "Sibling");
    // The scripts are added in the order root, grandchild, sibling, child, which matches neither
    // walk. The expected orders below can then come only from the hierarchy.
    MonoBehaviour* onRoot = AddScript(*root, "QueryBase");
    MonoBehaviour* onGrandChild = AddScript(*grandChild, "QueryBase");
    MonoBehaviour* onSibling = AddScript(*sibling, "QueryDerived");
    MonoBehaviour* onChild = AddScript(*child, "QueryBase");
    MonoClass* klass = ScriptClass("QueryBase");

    EXPECT_EQ(std::vector<Object*>({onRoot, onChild, onGrandChild, onSibling}),
              NativesOf(Collect(*root, klass, true, false, false)));
    // The upward walk starts with the object it is called on and follows parents only, so the
    // component on Sibling is not found.
    EXPECT_EQ(std::vector<Object*>({onGrandChild, onChild, onRoot}),
              NativesOf(Collect(*grandChild, klass, true, false, true)));

    // An inactive object adds nothing but is walked through; below it everything is inactive.
    child->SetActive(false);
    // GrandChild's own active flag was never changed, yet its component drops out together with
    // Child's, because the search goes by the state inherited from the parents. Sibling, visited
    // after that branch, is still found.
    EXPECT_EQ(std::vector<Object*>({onRoot, onSibling}),
              NativesOf(Collect(*root, klass, true, false, false)));
    EXPECT_EQ(std::vector<Object*>({onRoot, onChild, onGrandChild, onSibling}),
              NativesOf(Collect(*root, klass, true, true, false)));
    root->SetActive(false);
    EXPECT_TRUE(NativesOf(Collect(*root, EngineClass("Behaviour"), true, false, false)).empty());
    // The single look-up sees inactive objects.
    EXPECT_EQ(onRoot, ScriptingObjectToObject(GetComponentOfClass(*root, klass)));
}

// A List<QueryBase> with the capacity, made by script code.
MonoObject* NewList(int capacity)
{
    // The capacity decides the length of the list's _items array, on which the list test rests: 10
    // leaves room for two results, 1 does not.
    ScriptingInvocation invocation(ScriptClass("QueryDriver"), "NewList");
    invocation.arguments.AddInt(capacity);
    return invocation.Invoke();
}

// Reads a private field of the list by its name in the class library. The field must be a 32-bit
// integer, since the runtime writes its bytes straight into value.
int IntField(MonoObject* list, const char* name)
{
    int value = 0;
    mono_field_get_value(list, mono_class_get_field_from_name(mono_object_get_class(list), name), &value);
    return value;
}

// Returns the list's own backing array and not a copy, so comparing the pointer before and after a
// call tells whether the array was kept or replaced.
MonoArray* Items(MonoObject* list)
{
    MonoArray* items = nullptr;
    mono_field_get_value(list, mono_class_get_field_from_name(mono_object_get_class(list), "_items"), &items);
    return items;
}

TEST_F(ComponentQueryTest, ListKeepsALongEnoughItemArrayAndClearsItsTail)
{
    GameObject* gameObject = NewGameObject();
    MonoBehaviour* first = AddScript(*gameObject, "QueryBase");
    MonoBehaviour* second = AddScript(*gameObject, "QueryDerived");
    MonoObject* type = TypeOf(ScriptClass("QueryBase"));

    // Stale entries from an earlier, longer fill.
    MonoObject* list = NewList(10);
    MonoArray* items = Items(list);
    // Writing into the array directly bypasses the list's methods, so neither _size nor _version
    // changes here.
    for (int i = 0; i < 10; ++i)
        SetScriptingArrayObjectElement(items, i, first->GetInstance());
    // Read just before the call, because the check below wants exactly one step up: script code
    // that is enumerating the list detects a change by this number.
    const int version = IntField(list, "_version");
    GetComponentsIntoList(*gameObject, type, type, ComponentSearch(), list);
    EXPECT_EQ(items, Items(list));
    EXPECT_EQ(2, IntField(list, "_size"));
    EXPECT_EQ(version + 1, IntField(list, "_version"));
    EXPECT_EQ(first->GetInstance(), GetScriptingArrayObjectElement(items, 0));
    EXPECT_EQ(second->GetInstance(), GetScriptingArrayObjectElement(items, 1));
    // Two results fill slots 0 and 1. Slots 2 to 9 would otherwise still hold the first script's
    // instance and keep it reachable for the garbage collector.
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(nullptr, GetScriptingArrayObjectElement(items, i)) << i;

    // A short one is replaced by an array of exactly the count.
    MonoObject* shortList = NewList(1);
    MonoArray* shortItems = Items(shortList);
    GetComponentsIntoList(*gameObject, type, type, ComponentSearch(), shortList);
    EXPECT_NE(shortItems, Items(shortList));
    // Two results do not fit into one slot, and the new array has length 2 exactly, with no spare
    // room as the list's own growth would leave.
    EXPECT_EQ(2, ScriptingArrayLength(Items(shortList)));
    EXPECT_EQ(2, IntField(shortList, "_size"));
}

TEST_F(ComponentQueryTest, ScriptCallsRaiseForANullTypeOrList)
{
    // Both messages are compared whole, so any change of wording fails here, even to the full stop
    // that only the first one has.
    EXPECT_EQ("Type cannot be null.", CallDriver("NullTypeRaises"));
    EXPECT_EQ("The results list cannot be null", CallDriver("NullListRaises"));
}
} // namespace
