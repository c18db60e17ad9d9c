#pragma once
// Component look-ups by a managed type: an engine component class (a class that maps to a class
// id) or a script class. Searches the game object alone, its subtree (depth first, pre-order) or
// its parents up to the root; results are managed wrappers, in an array or a caller's List<T>.
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/core/containers/DynamicArray.h"

namespace Velto
{
class GameObject;
class Component;
} // namespace Velto

typedef DynamicArray<Velto::Component*> ComponentResultList;

struct ComponentSearch
{
    bool recursive = false;
    bool includeInactive = true;
    bool searchParents = false;
};

// The first match on the game object itself, active or not. A null type raises
// ArgumentException "Type cannot be null."; the caller holds nothing with a destructor.
ScriptingObjectPtr GetComponentOfSystemType(Velto::GameObject& gameObject, ScriptingObjectPtr systemType);
ScriptingObjectPtr GetComponentOfClass(Velto::GameObject& gameObject, ScriptingClassPtr klass);
// The engine class id a managed type stands for, or -1 for a script class (or no type).
int EngineClassIDOfSystemType(ScriptingObjectPtr systemType);
// GetComponentOfSystemType for a type whose EngineClassIDOfSystemType is classID (>= 0).
ScriptingObjectPtr GetComponentOfEngineClassID(Velto::GameObject& gameObject, int classID);
// Appends the matches of a class handle; what the other entry points share.
void CollectComponentsOfClass(Velto::GameObject& gameObject, ScriptingClassPtr klass,
                              const ComponentSearch& search, ComponentResultList& result);
// Appends the matches; returns the element class of a result array: the type's class when
// useTypeForArray is set, else the managed Component class. Null for a type without a class.
ScriptingClassPtr CollectComponents(Velto::GameObject& gameObject, ScriptingObjectPtr systemType,
                                    bool useTypeForArray, const ComponentSearch& search,
                                    ComponentResultList& result);
// Exactly as long as the number found. A null type raises ArgumentException.
ScriptingArrayPtr GetComponentsAsArray(Velto::GameObject& gameObject, ScriptingObjectPtr systemType,
                                       bool useTypeForArray, const ComponentSearch& search);
// Fills a List<T>: its item array is replaced only when too short, stale slots are cleared, the
// size becomes the count and the version moves on. A null list raises ArgumentException.
void GetComponentsIntoList(Velto::GameObject& gameObject, ScriptingObjectPtr systemType,
                           ScriptingObjectPtr listElementType, const ComponentSearch& search,
                           ScriptingObjectPtr list);
