/*
 * Finds components on a game object by managed type and hands them to script code as wrappers. A
 * type object is resolved to a class handle, and MakeMatcher turns that into a matcher that
 * compares either engine class ids or script classes. Single look-ups stop at the first entry that
 * yields a wrapper. Array and list look-ups gather native pointers first, convert them with
 * CollectWrappers, and only then create or fill the managed container. Argument checks come before
 * any temporary array exists, so a raised managed exception leaves no destructor pending.
 */
#include "Runtime/Mono/ComponentQueries.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"

using Velto::Component;
using Velto::GameObject;

namespace
{
// What a managed type stands for: an engine class id, or (-1) a script class compared by class.
struct ComponentMatcher
{
    // Zero or more selects the engine comparison in Matches; a negative id selects the script
    // class comparison.
    int classID;
    ScriptingClassPtr scriptClass;

    // Decides from the entry's stored class id where it can, so the component pointer is fetched
    // only for script searches. The index has to be below GetComponentCount().
    bool Matches(GameObject& gameObject, int index) const
    {
        const int entryClassID = gameObject.GetComponentClassIDAtIndex(index);
        if (classID >= 0)
        {
            if (entryClassID == classID)
                return true;
            // Searches for these two want the exact class only.
            if (classID == kClassIDCamera || classID == kClassIDAnimation)
                return false;
            // A search for a base class also finds derived ones: with kClassIDComponent, an entry
            // of a class derived from Component matches.
            return Object::IsDerivedFromClassID(entryClassID, classID);
        }
        // The cast below is valid only because this test has let nothing but MonoBehaviour entries
        // through.
        if (entryClassID != kClassIDMonoBehaviour)
            return false;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(index));
        // A missing component or a behaviour without a class counts as no match.
        ScriptingClassPtr behaviourClass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        return behaviourClass != nullptr && ScriptingClassIsSubclassOf(behaviourClass, scriptClass);
    }
};

// Without a scripting manager the id becomes -1, so the matcher falls back to comparing script
// classes.
ComponentMatcher MakeMatcher(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ComponentMatcher matcher;
    matcher.classID = manager != nullptr ? manager->ScriptingClassToClassID(klass) : -1;
    matcher.scriptClass = klass;
    return matcher;
}

// Null without a scripting manager; the look-ups treat a null class as a search that finds
// nothing.
ScriptingClassPtr ClassOfSystemType(ScriptingObjectPtr systemType)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? manager->GetTypeRegistry().ClassFromSystemType(systemType) : nullptr;
}

// Appends in component index order and leaves what the list already holds, which lets the subtree
// and parent walks share one list.
void CollectOn(GameObject& gameObject, const ComponentMatcher& matcher, bool includeInactive,
               ComponentResultList& result)
{
    if (!includeInactive && !gameObject.IsActiveInHierarchy())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!matcher.Matches(gameObject, i))
            continue;
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr)
            continue;
        // Reserving at the first match means a search without matches reserves nothing here. Later
        // objects of the same walk find the list filled and skip this.
        if (result.Empty())
            result.Reserve(10);
        result.PushBack(component);
    }
}

// Depth first, pre-order; an inactive object is walked through, it just adds nothing.
void CollectInSubtree(GameObject& gameObject, const ComponentMatcher& matcher, bool includeInactive,
                      ComponentResultList& result)
{
    // Own components go before those of the children. For A with children B and C, and D under B,
    // the order is A, B, D, C.
    CollectOn(gameObject, matcher, includeInactive, result);
    Transform* transform = gameObject.GetTransform();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        if (childObject != nullptr)
            CollectInSubtree(*childObject, matcher, includeInactive, result);
    }
}

// Starts with the object itself, so its matches come before those of its parents. An inactive
// object adds nothing when inactive ones are excluded, but the walk still goes on to its parent.
void CollectInParents(GameObject& gameObject, const ComponentMatcher& matcher, bool includeInactive,
                      ComponentResultList& result)
{
    // The body advances the loop; it ends at the root or where a transform or game object is
    // missing.
    for (GameObject* current = &gameObject; current != nullptr;)
    {
        CollectOn(*current, matcher, includeInactive, result);
        Transform* transform = current->GetTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObject() : nullptr;
    }
}

// The wrappers of the found components; a behaviour without a script instance has none and is
// left out, so no null element reaches script code.
void CollectWrappers(const ComponentResultList& components, DynamicArray<ScriptingObjectPtr>& wrappers)
{
    // An upper bound: wrappers can end up shorter than components.
    wrappers.Reserve(components.Size());
    for (Component* component : components)
    {
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(component);
        if (wrapper != nullptr)
            wrappers.PushBack(wrapper);
    }
}

ScriptingClassPtr ManagedComponentClass()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? manager->ClassIDToScriptingClass(kClassIDComponent) : nullptr;
}

// The fields of List<T> that the fill writes; null when the class is no List<T>.
struct ListFields
{
    MonoClassField* items = nullptr;
    MonoClassField* size = nullptr;
    MonoClassField* version = nullptr;
};

// All three fields must be found, since a partial update would leave the list inconsistent. After
// false the struct may be partly filled.
bool GetListFields(MonoClass* listClass, ListFields& fields)
{
    if (!IsGenericListClass(listClass))
        return false;
    fields.items = mono_class_get_field_from_name(listClass, "_items");
    fields.size = mono_class_get_field_from_name(listClass, "_size");
    fields.version = mono_class_get_field_from_name(listClass, "_version");
    return fields.items != nullptr && fields.size != nullptr && fields.version != nullptr;
}

// Ignores whether the object is active. A match without a wrapper does not end the search; the
// next entry is tried.
ScriptingObjectPtr FirstMatchingWrapper(GameObject& gameObject, const ComponentMatcher& matcher)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!matcher.Matches(gameObject, i))
            continue;
        if (ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(gameObject.GetComponentAtIndex(i)))
            return wrapper;
    }
    return nullptr;
}
} // namespace

ScriptingObjectPtr GetComponentOfSystemType(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    if (systemType == nullptr)
        RaiseArgumentException("Type cannot be null.");
    return GetComponentOfClass(gameObject, ClassOfSystemType(systemType));
}

// A null class gives a null result rather than an exception, which covers types that resolve to no
// class.
ScriptingObjectPtr GetComponentOfClass(GameObject& gameObject, ScriptingClassPtr klass)
{
    return klass != nullptr ? FirstMatchingWrapper(gameObject, MakeMatcher(klass)) : nullptr;
}

int EngineClassIDOfSystemType(ScriptingObjectPtr systemType)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr klass = systemType != nullptr ? ClassOfSystemType(systemType) : nullptr;
    return manager != nullptr && klass != nullptr ? manager->ScriptingClassToClassID(klass) : -1;
}

// Needs a class id of zero or more and builds no matcher. Its exact-only rule repeats the one in
// ComponentMatcher::Matches, so both must change together.
ScriptingObjectPtr GetComponentOfEngineClassID(GameObject& gameObject, int classID)
{
    // The matcher's class-id test on the entries themselves: GetComponent<T>'s common case.
    const bool exactOnly = classID == kClassIDCamera || classID == kClassIDAnimation;
    GameObject::Container& entries = gameObject.GetComponentContainerInternal();
    for (uint32_t i = 0; i < entries.Size(); ++i)
    {
        const int entryClassID = entries[i].classID;
        // Equal ids pass without a hierarchy test. For kClassIDCamera a derived entry is skipped;
        // for other ids it is accepted.
        if (entryClassID != classID && (exactOnly || !Object::IsDerivedFromClassID(entryClassID, classID)))
            continue;
        if (ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(entries[i].component.Get()))
            return wrapper;
    }
    return nullptr;
}

void CollectComponentsOfClass(GameObject& gameObject, ScriptingClassPtr klass, const ComponentSearch& search,
                              ComponentResultList& result)
{
    if (klass == nullptr)
        return;
    const ComponentMatcher matcher = MakeMatcher(klass);
    // searchParents counts only when recursive is set; otherwise just this object is searched.
    if (!search.recursive)
        CollectOn(gameObject, matcher, search.includeInactive, result);
    else if (search.searchParents)
        CollectInParents(gameObject, matcher, search.includeInactive, result);
    else
        CollectInSubtree(gameObject, matcher, search.includeInactive, result);
}

ScriptingClassPtr CollectComponents(GameObject& gameObject, ScriptingObjectPtr systemType,
                                    bool useTypeForArray, const ComponentSearch& search,
                                    ComponentResultList& result)
{
    // A null return means the type has no class, and result is then left as it was.
    ScriptingClassPtr klass = ClassOfSystemType(systemType);
    if (klass == nullptr)
        return nullptr;
    CollectComponentsOfClass(gameObject, klass, search, result);
    return useTypeForArray ? klass : ManagedComponentClass();
}

ScriptingArrayPtr GetComponentsAsArray(GameObject& gameObject, ScriptingObjectPtr systemType,
                                       bool useTypeForArray, const ComponentSearch& search)
{
    if (systemType == nullptr)
        RaiseArgumentException("Type cannot be null.");
    DynamicArray<ScriptingObjectPtr> wrappers(kMemTempAlloc);
    ScriptingClassPtr elementClass;
    {
        // The inner scope frees the native list once the wrappers exist, before the managed array
        // is created.
        ComponentResultList components(kMemTempAlloc);
        elementClass = CollectComponents(gameObject, systemType, useTypeForArray, search, components);
        CollectWrappers(components, wrappers);
    }
    // A type without a class has collected nothing, so script code receives an empty Component
    // array instead of null.
    if (elementClass == nullptr)
        elementClass = ManagedComponentClass();
    // The length comes from the wrappers, not the components: three matches of which one has no
    // wrapper give a length of two.
    ScriptingArrayPtr array = NewScriptingArray(elementClass, int(wrappers.Size()));
    for (uint32_t i = 0; i < wrappers.Size(); ++i)
        SetScriptingArrayObjectElement(array, int(i), wrappers[i]);
    return array;
}

void GetComponentsIntoList(GameObject& gameObject, ScriptingObjectPtr systemType,
                           ScriptingObjectPtr listElementType, const ComponentSearch& search,
                           ScriptingObjectPtr list)
{
    if (systemType == nullptr)
        RaiseArgumentException("Type cannot be null.");
    if (list == nullptr)
        RaiseArgumentException("The results list cannot be null");
    ListFields fields;
    ScriptingClassPtr elementClass = ClassOfSystemType(listElementType);
    // Checked before anything is written, because the code below sets the list's fields directly.
    if (!GetListFields(ScriptingObjectGetClass(list), fields) || elementClass == nullptr)
        RaiseArgumentException("The results list has to be a List<T> of components");

    ScriptingArrayPtr items = nullptr;
    int count = 0;
    {
        DynamicArray<ScriptingObjectPtr> wrappers(kMemTempAlloc);
        {
            ComponentResultList components(kMemTempAlloc);
            // The returned class is not needed: systemType selects the components, while
            // listElementType decides the class of a new item array.
            CollectComponents(gameObject, systemType, true, search, components);
            CollectWrappers(components, wrappers);
        }
        count = int(wrappers.Size());
        mono_field_get_value(list, fields.items, &items);
        const int capacity = items != nullptr ? ScriptingArrayLength(items) : 0;
        // With capacity 4 and 6 matches a new array of exactly 6 is made; with capacity 8 and 3
        // matches the old one stays and slots 3 to 7 are cleared below.
        if (items == nullptr || capacity < count)
        {
            items = NewScriptingArray(elementClass, count);
            // For a reference field Mono takes the object pointer itself; the int fields further
            // down are passed by address.
            mono_field_set_value(list, fields.items, items);
        }
        for (int i = 0; i < count; ++i)
            SetScriptingArrayObjectElement(items, i, wrappers[uint32_t(i)]);
        // Cleared slots stop the list from keeping earlier results alive. A new array has no slots
        // past count, so the loop does nothing then.
        for (int i = count; i < ScriptingArrayLength(items); ++i)
            SetScriptingArrayObjectElement(items, i, nullptr);
    }
    int version = 0;
    mono_field_get_value(list, fields.version, &version);
    // List<T> enumerators compare this number, so a loop running over the list notices that its
    // content changed.
    ++version;
    mono_field_set_value(list, fields.size, &count);
    mono_field_set_value(list, fields.version, &version);
}
