#pragma once
// The one table of all registered classes (id, registry name, base, abstract flag). Rows of
// classes whose code exists name a registration function that supplies factory, size and the
// class's static hooks; the other rows are placeholders until their subsystem lands.
#include <type_traits>

#include "Runtime/objects/Object.h"

struct RegisteredClassRow;

// What a built row adds to the table's own data.
struct BuiltClassInfo
{
    ObjectFactoryFunction factory;
    int nativeSize;
    ClassCallbackFunction initialize;
    ClassCallbackFunction postInitialize;
    ClassCallbackFunction cleanup;
    int classID;          // the type's own id, checked against the row
    const char* typeName; // the type's own registry name, checked against the row
    bool typeIsAbstract;
};

typedef void (*BuiltClassInfoFunction)(BuiltClassInfo& info);

enum RegisteredClassCallbackFlags
{
    kRowHasInitialize = 1,
    kRowHasPostInitialize = 2,
    kRowHasCleanup = 4,
};

struct RegisteredClassRow
{
    int classID;
    const char* name;
    int baseClassID; // -1 for Object
    bool isAbstract;
    // The callbacks the class is expected to have once built (kRowHas...).
    int callbackFlags;
    // Null for a placeholder.
    BuiltClassInfoFunction built;
    // A placeholder's stand-in: it serves until a library attaches the real class.
    BuiltClassInfoFunction standIn;
};

// Every row in ascending class id (Object first).
const RegisteredClassRow* GetRegisteredClassRows(int& count);
const RegisteredClassRow* FindRegisteredClassRow(int classID);

// The class list: RegisterClassCallbacks once for every row except Object's. Run it once, before
// Object::RegisterAllClasses.
void RegisterAllClassCallbacks();

// Classes of libraries above the object model keep their row in this table as a placeholder and
// attach their describer at start-up, before RegisterAllClassCallbacks (each such library has one
// Register...Classes call that does this for its classes). A later attach replaces an earlier one.
void AttachBuiltClass(int classID, BuiltClassInfoFunction describe);

// Registers one row's class (its base first when needed); what a row's register callback runs.
void RegisterClassFromTable(int classID);

namespace registered_classes_detail
{
// A hook counts only when the class declares it itself, not when it inherits its base's.
#define VELTO_OWN_CLASS_HOOK(Hook)                                                                           \
    template <class T, class = void> struct Has##Hook : std::false_type                                      \
    {                                                                                                        \
    };                                                                                                       \
    template <class T> struct Has##Hook<T, std::void_t<decltype(&T::Hook)>> : std::true_type                 \
    {                                                                                                        \
    };                                                                                                       \
    template <class T> ClassCallbackFunction Own##Hook()                                                     \
    {                                                                                                        \
        if constexpr (!Has##Hook<T>::value)                                                                  \
            return nullptr;                                                                                  \
        else if constexpr (Has##Hook<typename T::Super>::value)                                              \
            return (&T::Hook == &T::Super::Hook) ? nullptr : &T::Hook;                                       \
        else                                                                                                 \
            return &T::Hook;                                                                                 \
    }
VELTO_OWN_CLASS_HOOK(InitializeClass)
VELTO_OWN_CLASS_HOOK(PostInitializeClass)
VELTO_OWN_CLASS_HOOK(CleanupClass)
#undef VELTO_OWN_CLASS_HOOK
} // namespace registered_classes_detail

// The built-row function of a class declared with DECLARE_OBJECT_CLASS.
template <class T> void DescribeBuiltClass(BuiltClassInfo& info)
{
    using namespace registered_classes_detail;
    if constexpr (T::kIsAbstractClass)
        info.factory = nullptr;
    else
        info.factory = &ProduceObject<T>;
    info.nativeSize = static_cast<int>(sizeof(T));
    info.initialize = OwnInitializeClass<T>();
    info.postInitialize = OwnPostInitializeClass<T>();
    info.cleanup = OwnCleanupClass<T>();
    info.classID = T::GetClassIDStatic();
    info.typeName = T::GetClassStringStatic();
    info.typeIsAbstract = T::kIsAbstractClass;
}
