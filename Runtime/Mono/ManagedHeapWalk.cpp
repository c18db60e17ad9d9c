/*
 * Walks the managed object graph from given roots and hands the objects it reaches to a callback
 * in batches. LivenessCalculationBegin makes a state, the walks from a root object, a GC handle or
 * static fields share it, and LivenessCalculationEnd frees it. Because the visited set lives as
 * long as the state, an object found by one walk is not reported again by a later one. A walk
 * first drains a work stack, following references in fields and array elements, and only then
 * flushes what it found. The last part plugs this into the unused-asset collection, turning
 * reported objects into instance ids to mark.
 */
#include "Runtime/Mono/ManagedHeapWalk.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/tokentype.h>

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/serialize/UnusedAssets.h"

namespace
{
// Size of the stack buffer in Flush, so the callback gets at most this many entries in one call.
const size_t kReportBatch = 64;
const size_t kArrayDrainInterval = 64;
const uint32_t kFieldStatic = 0x0010;  // FIELD_ATTRIBUTE_STATIC
const uint32_t kFieldLiteral = 0x0040; // FIELD_ATTRIBUTE_LITERAL

// What the walk needs to know of a class, computed once per class.
struct ClassInfo
{
    // False lets Add keep an object off the work stack, and lets the field scans skip a struct
    // without looking inside it.
    bool holdsReferences = false;
    int filter = 0;       // 0 not reported, 1 reported, 2 reported as native-reference holder
    int inlineHeader = 0; // value types: the header that field offsets count
    bool isArray = false;
    MonoClass* elementClass = nullptr;
    bool elementIsValueType = false;
    int elementSize = 0;
};

// Guards the class table below; code that calls NativeReferenceClasses() holds it for as long as
// it uses the table.
Mutex s_NativeClassesMutex;
std::unordered_map<MonoClass*, NativeRecordMarker>& NativeReferenceClasses()
{
    static std::unordered_map<MonoClass*, NativeRecordMarker> s_Classes;
    return s_Classes;
}

// True only for a struct stored in place. A generic instance can be a class or a struct, so the
// class itself is asked. Enums are refused because they hold just a number, and primitives such as
// int have type kinds of their own and fail the first test. fieldClass may be set even when the
// answer is false.
bool IsValueTypeField(MonoType* type, MonoClass*& fieldClass)
{
    const int kind = mono_type_get_type(type);
    if (kind != MONO_TYPE_VALUETYPE && kind != MONO_TYPE_GENERICINST)
        return false;
    fieldClass = mono_class_from_mono_type(type);
    return fieldClass != nullptr && mono_class_is_valuetype(fieldClass) && !mono_class_is_enum(fieldClass);
}

bool IsReferenceField(MonoType* type)
{
    return mono_type_is_reference(type) != 0;
}
} // namespace

// The state of one calculation, from Begin to End. It has no lock of its own, so one thread at a
// time may use it.
struct LivenessState
{
    // Null reports objects of whatever class.
    MonoClass* filterClass;
    LivenessCallback callback;
    void* userData;
    // Raw addresses, which keep nothing alive: they identify objects only while those objects
    // exist and stay where they are.
    std::unordered_set<MonoObject*> visited;
    // The same objects as in visited, in the order found, so that Flush can report just the tail a
    // walk has added.
    std::vector<MonoObject*> visitedOrder;
    size_t firstUnreported = 0;
    // Objects whose references are still to be read. An explicit stack keeps a long chain, such as
    // a linked list, from becoming deep native recursion.
    std::vector<MonoObject*> workStack;
    std::unordered_map<MonoClass*, ClassInfo> classes;
    std::unordered_set<MonoClass*> computing; // value types whose reference answer is being worked out

    const ClassInfo& Info(MonoClass* klass);
    bool ValueTypeHoldsReferences(MonoClass* klass);
    bool InstanceFieldsHoldReferences(MonoClass* klass);
    int Filter(MonoClass* klass);
    void Add(MonoObject* object);
    void ScanFields(char* address, MonoClass* klass, bool isInline);
    void ScanArray(MonoObject* array, const ClassInfo& info);
    void Drain();
    void Flush();
};

bool LivenessState::ValueTypeHoldsReferences(MonoClass* klass)
{
    // A class that is already being worked out answers false here, which ends the recursion; the
    // outer call still finds any reference among the other fields.
    if (!computing.insert(klass).second)
        return false; // a struct cannot hold itself in place
    const bool holds = InstanceFieldsHoldReferences(klass);
    // Taken out again so that the same struct met later in another field is worked out afresh and
    // not mistaken for a cycle.
    computing.erase(klass);
    return holds;
}

// An instance field of the class or its parents is a reference or a struct that holds one.
bool LivenessState::InstanceFieldsHoldReferences(MonoClass* klass)
{
    // mono_class_get_fields lists only the fields a class declares itself, so inherited ones need
    // the climb through the parents.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(current, &iterator))
        {
            if ((mono_field_get_flags(field) & kFieldStatic) != 0)
                continue;
            MonoType* type = mono_field_get_type(field);
            MonoClass* fieldClass = nullptr;
            if (IsReferenceField(type) || (IsValueTypeField(type, fieldClass) && fieldClass != klass &&
                                           ValueTypeHoldsReferences(fieldClass)))
                return true;
        }
    }
    return false;
}

// Native-reference classes are tested first, so 2 wins even for a class that also matches the
// filter class. The table is searched for the exact class: a subclass of a registered class does
// not count as registered.
int LivenessState::Filter(MonoClass* klass)
{
    {
        // The inner block releases the lock before the subclass test calls into the runtime.
        Mutex::AutoLock lock(s_NativeClassesMutex);
        if (NativeReferenceClasses().count(klass) != 0)
            return 2;
    }
    if (filterClass == nullptr || klass == filterClass ||
        mono_class_is_subclass_of(klass, filterClass, false))
        return 1;
    return 0;
}

// The returned reference stays valid while more classes are added, since unordered_map does not
// move its elements when it grows. The filter answer is cached too, so a native-reference class
// registered after its first lookup here goes unnoticed by this state.
const ClassInfo& LivenessState::Info(MonoClass* klass)
{
    std::unordered_map<MonoClass*, ClassInfo>::iterator found = classes.find(klass);
    if (found != classes.end())
        return found->second;
    ClassInfo info;
    info.filter = Filter(klass);
    if (mono_class_get_rank(klass) > 0)
    {
        info.isArray = true;
        info.elementClass = mono_class_get_element_class(klass);
        // For int[][] the element class is int[], a reference, so the array is walked. For int[]
        // it is int, a value type without references, so the elements are not read.
        info.elementIsValueType = mono_class_is_valuetype(info.elementClass) != 0;
        if (info.elementIsValueType)
        {
            info.holdsReferences =
                !mono_class_is_enum(info.elementClass) && ValueTypeHoldsReferences(info.elementClass);
            // Stays 0 for arrays of references, where ScanArray steps by the size of a pointer
            // instead.
            info.elementSize = mono_class_array_element_size(info.elementClass);
        }
        else
            info.holdsReferences = true;
    }
    else if (mono_class_is_valuetype(klass))
        info.holdsReferences = !mono_class_is_enum(klass) && ValueTypeHoldsReferences(klass);
    else
        info.holdsReferences = InstanceFieldsHoldReferences(klass);
    if (mono_class_is_valuetype(klass))
    {
        uint32_t alignment = 0;
        // The instance size counts the object header and the value size does not. With a 16-byte
        // header and 8 bytes of data this is 24 - 8 = 16, so a first field at offset 16 is found
        // at 0 in the bare value.
        info.inlineHeader = mono_class_instance_size(klass) - mono_class_value_size(klass, &alignment);
    }
    return classes.emplace(klass, info).first->second;
}

// Objects are marked visited when pushed, not when popped, so one that is referred to from many
// places, or from a cycle, is pushed here only once.
void LivenessState::Add(MonoObject* object)
{
    if (object == nullptr || visited.count(object) != 0)
        return;
    const ClassInfo& info = Info(mono_object_get_class(object));
    // Leaves of no interest cost nothing.
    if (!info.holdsReferences && info.filter == 0)
        return;
    visited.insert(object);
    // Objects that merely lead to others are recorded too, whatever their filter; Flush leaves
    // them out of the report.
    visitedOrder.push_back(object);
    if (info.holdsReferences)
        workStack.push_back(object);
}

// Reads the references among the instance fields at address. isInline tells whether address is a
// bare struct (array element, struct field, copied static) or the start of an object with its
// header; the wrong choice shifts the reads by the size of the header.
void LivenessState::ScanFields(char* address, MonoClass* klass, bool isInline)
{
    // Field offsets count the object header; data stored in place has none.
    const int header = isInline ? Info(klass).inlineHeader : 0;
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(current, &iterator))
        {
            if ((mono_field_get_flags(field) & kFieldStatic) != 0)
                continue;
            MonoType* type = mono_field_get_type(field);
            const int offset = int(mono_field_get_offset(field)) - header;
            if (offset < 0)
                continue;
            MonoClass* fieldClass = nullptr;
            if (IsReferenceField(type))
            {
                MonoObject* value = nullptr;
                // Copied bytewise, so the address needs neither a particular alignment nor a
                // MonoObject* type.
                std::memcpy(&value, address + offset, sizeof(value));
                Add(value);
            }
            else if (IsValueTypeField(type, fieldClass) && Info(fieldClass).holdsReferences)
                ScanFields(address + offset, fieldClass, true);
        }
    }
}

void LivenessState::ScanArray(MonoObject* object, const ClassInfo& info)
{
    MonoArray* array = reinterpret_cast<MonoArray*>(object);
    // The total over all dimensions: a 3 by 4 array gives 12 and is walked as one flat run.
    const uintptr_t length = mono_array_length(array);
    const ClassInfo elementInfo = info; // the class table may grow while this runs
    for (uintptr_t i = 0; i < length; ++i)
    {
        if (elementInfo.elementIsValueType)
        {
            char* element = mono_array_addr_with_size(array, elementInfo.elementSize, i);
            ScanFields(element, elementInfo.elementClass, true);
        }
        else
        {
            MonoObject* value = nullptr;
            std::memcpy(&value, mono_array_addr_with_size(array, int(sizeof(MonoObject*)), i), sizeof(value));
            Add(value);
        }
        // Keeps the stack small under large arrays.
        if ((i + 1) % kArrayDrainInterval == 0)
            Drain();
    }
}

// Runs until the stack is empty. ScanArray calls it again from inside this loop, so object and
// klass are taken off the stack before scanning and nothing here relies on the stack's size
// afterwards.
void LivenessState::Drain()
{
    while (!workStack.empty())
    {
        MonoObject* object = workStack.back();
        workStack.pop_back();
        MonoClass* klass = mono_object_get_class(object);
        const ClassInfo& info = Info(klass);
        if (info.isArray)
        {
            if (info.holdsReferences)
                ScanArray(object, info);
        }
        else
            ScanFields(reinterpret_cast<char*>(object), klass, false);
    }
}

// Reports the objects from firstUnreported on, in the order found. With 150 reportable objects the
// callback gets 64, 64 and then 22 entries; with none it is not called.
void LivenessState::Flush()
{
    uintptr_t buffer[kReportBatch];
    size_t used = 0;
    for (size_t i = firstUnreported; i < visitedOrder.size(); ++i)
    {
        MonoObject* object = visitedOrder[i];
        const int filter = Info(mono_object_get_class(object)).filter;
        if (filter == 0)
            continue;
        // Objects are aligned, so the lowest bit of an address is free to carry the kind: 0x1000
        // is reported as 0x1000 for filter 1 and as 0x1001 for filter 2. A callback must clear the
        // bit before using the address.
        buffer[used++] = reinterpret_cast<uintptr_t>(object) | (filter == 2 ? 1u : 0u);
        if (used == kReportBatch)
        {
            callback(buffer, used, userData);
            used = 0;
        }
    }
    if (used != 0)
        callback(buffer, used, userData);
    firstUnreported = visitedOrder.size();
}

// The expected count only sizes the tables and does not limit the walk. A count of 250 is raised
// to 1000, which reserves 4000 visited entries and 1000 stack entries.
LivenessState* LivenessCalculationBegin(MonoClass* filterClass, size_t expectedCount,
                                        LivenessCallback callback, void* userData)
{
    LivenessState* state = new LivenessState();
    state->filterClass = filterClass;
    state->callback = callback;
    state->userData = userData;
    const size_t expected = expectedCount > 1000 ? expectedCount : 1000;
    state->visited.reserve(4 * expected);
    state->visitedOrder.reserve(4 * expected);
    state->workStack.reserve(expected);
    return state;
}

// Reports what the root leads to, not the root itself, unless something reached refers back to it.
// Null arguments do nothing.
void LivenessCalculationFromRoot(MonoObject* root, LivenessState* state)
{
    if (state == nullptr || root == nullptr)
        return;
    state->firstUnreported = state->visitedOrder.size();
    state->workStack.clear();
    // Pushed directly and not through Add, so the root is scanned even if an earlier walk visited
    // it. If a cycle leads back to it, Add records it then and it is scanned once more, with its
    // targets already visited.
    state->workStack.push_back(root);
    // The walk loads classes and their vtables, which takes the runtime's own locks: from the
    // GC-safe state a contended lock aborts the process.
    RunInGCUnsafeState(
        [](void* walked)
        {
            static_cast<LivenessState*>(walked)->Drain();
            static_cast<LivenessState*>(walked)->Flush();
        },
        state);
}

// A zero handle, or a weak handle whose target has been collected, walks nothing.
void LivenessCalculationFromGCHandle(uint32_t gcHandle, LivenessState* state)
{
    if (gcHandle != 0)
        LivenessCalculationFromRoot(mono_gchandle_get_target(gcHandle), state);
}

namespace
{
// Carries the arguments through the single user pointer of mono_assembly_foreach.
struct StaticsWalk
{
    LivenessState* state;
    MonoDomain* domain;
    MonoImage* corlib;
};

// The compiler names generic definitions with a "`" and an arity; nested classes share their
// outer class's parameters.
bool IsGenericDefinition(MonoClass* klass)
{
    // A class Entry nested in Cache`1 has no mark in its own name, but is just as open, so the
    // outer classes are looked at too.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_nesting_type(current))
    {
        if (std::strchr(mono_class_get_name(current), '`') != nullptr)
            return true;
    }
    return false;
}

void ScanStaticsOfClass(LivenessState& state, MonoDomain* domain, MonoClass* klass)
{
    // Open generic definitions have no static storage of their own.
    if (IsGenericDefinition(klass))
        return;
    // A first pass over the metadata alone, so that a vtable is asked for only when the class has
    // a static worth reading.
    bool hasReferenceStatics = false;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        const uint32_t flags = mono_field_get_flags(field);
        // Literals are compile-time constants kept in metadata, with no static storage to read.
        if ((flags & kFieldStatic) == 0 || (flags & kFieldLiteral) != 0)
            continue;
        MonoType* type = mono_field_get_type(field);
        MonoClass* fieldClass = nullptr;
        if (IsReferenceField(type) ||
            (IsValueTypeField(type, fieldClass) && state.Info(fieldClass).holdsReferences))
        {
            hasReferenceStatics = true;
            break;
        }
    }
    if (!hasReferenceStatics)
        return;
    MonoVTable* vtable = mono_class_vtable(domain, klass);
    if (vtable == nullptr)
        return;
    // Shared by the struct statics of this class; assign resizes and zeroes it for each one.
    std::vector<char> valueCopy;
    iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        const uint32_t flags = mono_field_get_flags(field);
        if ((flags & kFieldStatic) == 0 || (flags & kFieldLiteral) != 0)
            continue;
        // Thread and context statics live elsewhere.
        if (int(mono_field_get_offset(field)) < 0)
            continue;
        MonoType* type = mono_field_get_type(field);
        MonoClass* fieldClass = nullptr;
        if (IsReferenceField(type))
        {
            MonoObject* value = nullptr;
            mono_field_static_get_value(vtable, field, &value);
            state.Add(value);
        }
        else if (IsValueTypeField(type, fieldClass) && state.Info(fieldClass).holdsReferences)
        {
            // A copy of the value: only its references are read, and their targets stay where
            // they are.
            uint32_t alignment = 0;
            valueCopy.assign(size_t(mono_class_value_size(fieldClass, &alignment)), 0);
            mono_field_static_get_value(vtable, field, valueCopy.data());
            state.ScanFields(valueCopy.data(), fieldClass, true);
        }
        // Draining after each field keeps the work stack short; the report waits until the
        // assemblies are done.
        state.Drain();
    }
}

void ScanStaticsOfAssembly(void* assemblyPointer, void* userData)
{
    StaticsWalk& walk = *static_cast<StaticsWalk*>(userData);
    MonoImage* image = mono_assembly_get_image(static_cast<MonoAssembly*>(assemblyPointer));
    // Statics of the core library are not used as roots.
    if (image == nullptr || image == walk.corlib)
        return;
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    // Metadata rows count from 1, and a token is the table's tag combined with the row, so the
    // loop includes rows itself. A class that cannot be loaded is skipped.
    for (int row = 1; row <= rows; ++row)
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | uint32_t(row));
        if (klass != nullptr)
            ScanStaticsOfClass(*walk.state, walk.domain, klass);
    }
}
} // namespace

// Walks from the static fields of the assemblies loaded in the current domain. Without a domain
// nothing is scanned and nothing is reported.
void LivenessCalculationFromStatics(LivenessState* state)
{
    if (state == nullptr)
        return;
    state->firstUnreported = state->visitedOrder.size();
    state->workStack.clear();
    StaticsWalk walk = {state, mono_domain_get(), mono_get_corlib()};
    // In the GC-unsafe state for the reason of LivenessCalculationFromRoot.
    RunInGCUnsafeState(
        [](void* walkPointer)
        {
            StaticsWalk& statics = *static_cast<StaticsWalk*>(walkPointer);
            if (statics.domain != nullptr)
                mono_assembly_foreach(reinterpret_cast<MonoFunc>(&ScanStaticsOfAssembly), &statics);
            statics.state->Drain();
            // One report after the assembly loop, so the callback does not run while assemblies
            // are being enumerated.
            statics.state->Flush();
        },
        &walk);
}

// Null is allowed. The pointer must not be used afterwards.
void LivenessCalculationEnd(LivenessState* state)
{
    delete state;
}

// Counts recorded objects, including those the filter keeps out of the report; leaves of no
// interest and roots that nothing refers back to are missing from it.
size_t LivenessVisitedCount(const LivenessState* state)
{
    return state != nullptr ? state->visitedOrder.size() : 0;
}

// Registering a class again replaces its marker. With a null marker its objects are still reported
// as native-reference holders, but ReportToCollector then skips them.
void LivenessRegisterNativeReferenceClass(MonoClass* klass, NativeRecordMarker marker)
{
    if (klass == nullptr)
        return;
    Mutex::AutoLock lock(s_NativeClassesMutex);
    NativeReferenceClasses()[klass] = marker;
}

NativeRecordMarker LivenessFindNativeReferenceMarker(MonoClass* klass)
{
    Mutex::AutoLock lock(s_NativeClassesMutex);
    std::unordered_map<MonoClass*, NativeRecordMarker>::const_iterator found =
        NativeReferenceClasses().find(klass);
    return found != NativeReferenceClasses().end() ? found->second : nullptr;
}

// Registers the object's class, not the object: other instances of exactly that class are covered
// as well, and the object itself is not remembered.
void RegisterObjectForAssetCollection(MonoObject* scriptObject, NativeRecordMarker marker)
{
    if (scriptObject != nullptr)
        LivenessRegisterNativeReferenceClass(mono_object_get_class(scriptObject), marker);
}

// The unused-asset collection's side.

namespace
{
struct CollectionWalk
{
    LivenessState* state;
    MarkInstanceIDFunction mark;
    void* userData;
};

// Engine objects by the id their wrapper caches; native records through their class's marker.
void ReportToCollector(const uintptr_t* entries, size_t count, void* userData)
{
    CollectionWalk& walk = *static_cast<CollectionWalk*>(userData);
    for (size_t i = 0; i < count; ++i)
    {
        if ((entries[i] & 1u) == 0)
        {
            walk.mark(ScriptingObjectInstanceID(reinterpret_cast<MonoObject*>(entries[i])), walk.userData);
            continue;
        }
        // Removes the kind bit that Flush added; the address is not usable before that.
        MonoObject* object = reinterpret_cast<MonoObject*>(entries[i] & ~uintptr_t(1));
        MonoClass* klass = mono_object_get_class(object);
        NativeRecordMarker marker = LivenessFindNativeReferenceMarker(klass);
        void* iterator = nullptr;
        MonoClassField* first = mono_class_get_fields(klass, &iterator);
        if (marker == nullptr || first == nullptr)
            continue;
        // The native record is taken from the first field the runtime lists for the class, so a
        // registered class must declare its native pointer first. The offset counts the object
        // header and is therefore added to the object's own address. A null record has nothing to
        // mark.
        void* record = nullptr;
        std::memcpy(&record, reinterpret_cast<char*>(object) + mono_field_get_offset(first), sizeof(record));
        if (record != nullptr)
            marker(record, walk.mark, walk.userData);
    }
}

// Null when there is no scripting manager, engine object class or domain. Filtering by the engine
// object class makes untagged entries engine objects, whose instance id ReportToCollector can ask
// for.
void* BeginCollectionWalk(int expectedCount, MarkInstanceIDFunction mark, void* userData)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    MonoClass* engineObject = manager != nullptr ? manager->ClassIDToScriptingClass(kClassIDObject) : nullptr;
    if (engineObject == nullptr || mono_domain_get() == nullptr)
        return nullptr;
    CollectionWalk* walk = new CollectionWalk();
    walk->mark = mark;
    walk->userData = userData;
    // The walk is allocated first because the state keeps its address as the callback's user data.
    walk->state = LivenessCalculationBegin(engineObject, size_t(expectedCount > 0 ? expectedCount : 0),
                                           &ReportToCollector, walk);
    return walk;
}

void WalkFromStatics(void* walk)
{
    LivenessCalculationFromStatics(static_cast<CollectionWalk*>(walk)->state);
}

// Marks the behaviour's script asset, then whatever its managed instance and its coroutines refer
// to. The object must be a MonoBehaviour, as the cast is unchecked. A null walk marks nothing.
void FollowScriptBehaviour(void* walkPointer, Object& object)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
    if (walkPointer == nullptr)
    {
        return;
    }
    CollectionWalk& walk = *static_cast<CollectionWalk*>(walkPointer);
    walk.mark(behaviour.GetScriptInstanceID(), walk.userData);
    if (MonoObject* instance = behaviour.GetInstance())
        LivenessCalculationFromRoot(instance, walk.state);
    CoroutineListNode& head = behaviour.GetCoroutineList();
    // A coroutine's local variables live on as fields of its enumerator, so an asset held only by
    // a waiting coroutine is found here. The ring ends at the head node again; the null test
    // covers a head that is not linked.
    for (CoroutineListNode* node = head.next; node != nullptr && node != &head; node = node->next)
        LivenessCalculationFromRoot(Coroutine::FromListNode(node)->m_CoroutineEnumerator, walk.state);
}

// The state goes first, as its user data points to the walk.
void EndCollectionWalk(void* walkPointer)
{
    CollectionWalk* walk = static_cast<CollectionWalk*>(walkPointer);
    LivenessCalculationEnd(walk->state);
    delete walk;
}

void DisableBehaviourForUnload(Object& object)
{
    static_cast<MonoBehaviour&>(object).DisableScriptableObjectForUnload();
}
} // namespace

// The pointer that beginWalk returns is what the other walk hooks cast back to CollectionWalk, so
// these functions must be installed as one set.
void InstallManagedHeapWalkHooks()
{
    UnusedAssetScriptHooks hooks;
    hooks.beginWalk = &BeginCollectionWalk;
    hooks.walkFromStatics = &WalkFromStatics;
    hooks.followScriptBehaviour = &FollowScriptBehaviour;
    hooks.endWalk = &EndCollectionWalk;
    hooks.disableScriptableObjectForUnload = &DisableBehaviourForUnload;
    SetUnusedAssetScriptHooks(&hooks);
}
