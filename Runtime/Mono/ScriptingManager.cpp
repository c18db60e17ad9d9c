/*
 * Builds and owns the type and method registries, and links engine class ids to managed classes in
 * both directions. The constructor creates the registries and then publishes the manager in its
 * slot, where the accessors at the end find it. RebuildClassIDToScriptingClass fills a table
 * indexed by class id and a list sorted by class pointer; ScriptingClassToClassID searches that
 * list by bisection and so depends on its order.
 */
#include "Runtime/Mono/ScriptingManager.h"

#include <algorithm>
#include <new>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"

namespace
{
// The registries live under the "Manager" label.
template <class T, class... Arguments> T* NewManagerObject(Arguments... arguments)
{
    void* storage = NewWithLabel(sizeof(T), kMemManager, 0, alignof(T), __FILE__, __LINE__);
    return storage != nullptr ? new (storage) T(arguments...) : nullptr;
}

// Counterpart of NewManagerObject: the storage came from a labelled allocation, so the destructor
// is run by hand and the memory goes back under the same label.
template <class T> void DeleteManagerObject(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(object, kMemManager);
}
} // namespace

ScriptingManager::ScriptingManager(int memLabel, int creationMode, IScriptingTypeProvider* provider,
                                   IScriptingMethodFactory* factory)
    : GlobalGameManager(memLabel, creationMode), methodRegistry(nullptr), typeRegistry(nullptr),
      typeProvider(provider), methodFactory(factory)
{
    commonHandles.Clear();
    // The type registry comes first because the method registry is given its pointer. The slot is
    // set last, when both exist.
    typeRegistry = NewManagerObject<ScriptingTypeRegistry>(typeProvider);
    methodRegistry = NewManagerObject<ScriptingMethodRegistry>(methodFactory, typeRegistry);
    SetGameManagerByIndex(kMonoManagerSlot, this);
}

ScriptingManager::~ScriptingManager()
{
    DeleteManagerObject(typeRegistry);
    typeRegistry = nullptr;
    DeleteManagerObject(methodRegistry);
    methodRegistry = nullptr;
    // The factory must go after the method registry, whose destructor releases its handles through
    // it.
    DeleteManagerObject(methodFactory);
    methodFactory = nullptr;
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    DynamicArray<int> classIDs;
    Object::CollectDerivedClassIDs(kClassIDObject, classIDs, false);
    std::sort(classIDs.begin(), classIDs.end());

    const int largest = classIDs.Size() != 0 ? classIDs[classIDs.Size() - 1] : 0;
    // The table is indexed directly by id, so it needs one entry more than the largest. Ids 1, 4
    // and 8 give nine entries, with null in the gaps.
    classIDToClass.assign(size_t(largest) + 1, nullptr);
    classToClassID.clear();

    ScriptingClassPtr engineObject = typeRegistry->GetType("VeltoEngine.dll", "VeltoEngine", "Object");
    if (engineObject == nullptr)
        return;

    for (int classID : classIDs)
    {
        ScriptingClassPtr exact = nullptr;
        // Walks up the engine hierarchy to the nearest class with a managed counterpart. If class
        // 8 has none but its base 4 does, entry 8 gets the class of 4. Id 0 is turned into -1 to
        // end the walk.
        for (int id = classID; id >= 0; id = id == 0 ? -1 : Object::GetSuperClassID(id))
        {
            ScriptingClassPtr klass =
                typeRegistry->GetType("VeltoEngine.dll", "VeltoEngine", Object::GetClassNameByID(id));
            // A managed class of the right name counts only if it derives from the engine's
            // Object.
            if (klass != nullptr && mono_class_is_subclass_of(klass, engineObject, 1))
            {
                classIDToClass[size_t(classID)] = klass;
                if (id == classID)
                    exact = klass;
                break;
            }
        }
        // Only a class found under its own id enters the reverse list; a borrowed base class would
        // otherwise lead back to a derived id.
        if (exact != nullptr)
        {
            std::pair<ScriptingClassPtr, int> entry(exact, classID);
            auto at = std::lower_bound(
                classToClassID.begin(), classToClassID.end(), entry,
                [](const std::pair<ScriptingClassPtr, int>& a, const std::pair<ScriptingClassPtr, int>& b)
                { return a.first < b.first; });
            // Inserting at the lower bound keeps the list sorted by pointer.
            classToClassID.insert(at, entry);
        }
    }
}

int ScriptingManager::ScriptingClassToClassID(ScriptingClassPtr klass) const
{
    auto at = std::lower_bound(classToClassID.begin(), classToClassID.end(), klass,
                               [](const std::pair<ScriptingClassPtr, int>& entry, ScriptingClassPtr value)
                               { return entry.first < value; });
    // The bound is merely the first entry not below klass, so equality must be tested. Null is
    // never in the list and gives -1.
    return (at != classToClassID.end() && at->first == klass) ? at->second : -1;
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    // The object is created in the calling thread's current domain; without one the result is
    // null.
    MonoDomain* domain = mono_domain_get();
    return domain != nullptr ? mono_object_new(domain, klass) : nullptr;
}

void ScriptingManager::RegisterScript(const Object* script)
{
    m_Scripts.insert(script != nullptr ? script->GetInstanceID() : 0);
}

ScriptingManager& GetScriptingManager()
{
    // The cast is unchecked and relies on the constructor having put a ScriptingManager in this
    // slot.
    return static_cast<ScriptingManager&>(GetGameManagerByIndex(kMonoManagerSlot));
}

ScriptingManager* GetScriptingManagerIfExists()
{
    return static_cast<ScriptingManager*>(GetGameManagerIfExists(kMonoManagerSlot));
}
