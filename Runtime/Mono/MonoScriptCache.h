#pragma once
// The per-class method cache of a script class: the class's methods resolved once by name, the
// engine callbacks in fixed slots and the registered messages' handlers after them, so that
// behaviours dispatch by slot index. One cache per class, shared by every MonoScript and
// MonoBehaviour of that class and kept in the process-wide table of script caches. Scripts are
// also bound on the loading thread: the table, building and the reference changes take the
// scripting registry mutex (ScriptingTypeRegistry.h).
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"

class Object;
class EngineMessageId;

// Script kinds; only the first two are usable.
enum ScriptKind
{
    kScriptKindMonoBehaviour = 0,
    kScriptKindScriptableObject = 1,
    kScriptKindNotInitialized = -1,
    kScriptKindNotDerived = -2,
    kScriptKindClassNotFound = -3,
    kScriptKindAbstract = -4,
    kScriptKindInterface = -5,
    kScriptKindGeneric = -6,
    kScriptKindMissing = -7,
};

// The fixed method slots; slot kScriptSlotFirstMessage + id holds registered message id's handler.
enum ScriptMethodSlot
{
    kScriptSlotUpdate = 0,
    kScriptSlotLateUpdate = 1,
    kScriptSlotFixedUpdate = 2,
    kScriptSlotAwake = 3,
    kScriptSlotStart = 4, // left empty when Start is a coroutine
    kScriptSlotMain = 5,  // left empty when Main is a coroutine
    kScriptSlotRenderObject = 6,
    kScriptSlotOnEnable = 7,
    kScriptSlotOnDisable = 8,
    kScriptSlotOnDisableInternal = 9,
    kScriptSlotCoroutineStart = 10, // the form the engine calls
    kScriptSlotCoroutineMain = 11,
    kScriptSlotRenderImage = 12,
    kScriptSlotDrawGizmos = 13,
    kScriptSlotGUI = 14,
    kScriptSlotValidate = 15,
    kScriptSlotSerializeNetView = 16,
    kScriptSlotNetworkInstantiate = 17,
    kScriptSlotOnDestroy = 18,
    kScriptSlotAudioFilterRead = 19,
    kScriptSlotAnimatorProperties = 20,
    kScriptSlotFirstMessage = 21,
};

// Built on demand by script field serialization; the cache destroys it with the function given.
typedef void (*ScriptSerializationInfoDestroy)(void* info);

class MonoScriptCache
{
public:
    // Ordered by strcmp, one entry per name; the names are copies in one block the cache owns.
    typedef std::vector<std::pair<const char*, ScriptingMethodPtr>> MethodsByName;
    typedef DynamicArray<ScriptingMethodPtr> Methods;

    // Count 1 (the table's reference), kind -1, empty tables.
    MonoScriptCache(ScriptingClassPtr klass, const core::string& key, uint32_t keyHash);
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    // Count up; the table entry is added when missing.
    void AddRef();
    // Count down; the last reference (or only the table's left) destroys the cache.
    void Release();
    int GetRefCount() const { return m_RefCount.load(); }

    ScriptingClassPtr GetClass() const { return m_Class; }
    int GetScriptKind() const { return m_ScriptKind; }
    uint32_t GetKeyHash() const { return m_KeyHash; }
    const core::string& GetKey() const { return m_Key; }
    bool IsValid() const { return IsValidScriptKind(m_ScriptKind); }

    // 21 fixed slots, then one per registered message; empty for an invalid kind.
    const Methods& GetMethods() const { return m_Methods; }
    ScriptingMethodPtr GetMethod(int slot) const
    {
        return uint32_t(slot) < m_Methods.Size() ? m_Methods[slot] : nullptr;
    }
    // The class's own first ".ctor" without parameters, found when the cache is built so that
    // every new instance runs it without a walk over the class's methods; null when it has none.
    ScriptingRuntimeMethodPtr GetParameterlessConstructor() const { return m_Constructor; }
    // A direct native entry of that constructor: calling it skips the runtime's invoke path (a
    // wrapper look-up per call), which is most of making an instance. Making the entry compiles a
    // wrapper of its own, which costs more than many invokes: a scene load binds a hundred classes
    // with a few instances each. So the first kInvokesBeforeThunk asks of a class answer null and
    // the caller invokes through the runtime; later ones make the entry once and keep it. Null
    // also when there is no constructor or the runtime gives no entry.
    typedef void (*ConstructorThunk)(ScriptingObjectPtr instance, ScriptingObjectPtr* exception);
    static const int kInvokesBeforeThunk = 16;
    ConstructorThunk GetConstructorThunk() const;
    // The class's vtable in the current domain, looked up at the first instance: a new instance is
    // then made from it without the runtime's look-up by class. Null when the class cannot load.
    ScriptingVTablePtr GetVTable() const;
    // The method stored under exactly that name, or null.
    ScriptingMethodPtr FindMethod(const char* name) const;

    // Read without a lock: the info is published once built, and a reader sees it whole.
    void* GetSerializationInfo() const { return m_SerializationInfo.load(std::memory_order_acquire); }
    // Takes ownership; an earlier info is destroyed.
    void SetSerializationInfo(void* info, ScriptSerializationInfoDestroy destroy);

    static bool IsValidScriptKind(int kind) { return kind == 0 || kind == 1; }
    // The kind table's text ("Unknown" for an empty class name); empty for the valid kinds.
    static core::string GetScriptKindMessage(int kind, const char* className);
    // "ClassNotFound" for null, else "image:namespace:name".
    static core::string MakeKey(ScriptingClassPtr klass);
    static uint32_t HashKey(const core::string& key);
    // The method's parameter count is n and each parameter accepts the expected class; the
    // failures are logged as script errors against the owner.
    static bool CheckMethodSignature(ScriptingMethodPtr method, const char* className,
                                     ScriptingClassPtr* expected, int count, const Object* owner);
    // A one-parameter handler fits the message; the expected type name is filled for the error.
    static bool MessageParameterMatches(const EngineMessageId& message, ScriptingMethodPtr method,
                                        core::string& expectedTypeName);

    // Classification and the method tables; GetOrCreateScriptCache runs it once.
    void Build(const Object* owner);

private:
    friend void RegisterScriptCache(MonoScriptCache* cache);
    friend void UnregisterScriptCache(MonoScriptCache* cache);
    ~MonoScriptCache();
    void Destroy();

    std::atomic<int> m_RefCount;
    // This cache is the table's entry for its key (under the registry lock): every behaviour
    // made takes a reference, which then needs no table search.
    std::atomic<bool> m_Listed{false};
    ScriptingClassPtr m_Class;
    Methods m_Methods;
    MethodsByName m_MethodsByName;
    std::vector<char> m_MethodNames;
    ScriptingRuntimeMethodPtr m_Constructor;
    mutable std::atomic<ConstructorThunk> m_ConstructorThunk{nullptr};
    mutable std::atomic<int> m_ConstructorAsks{0};
    mutable std::atomic<ScriptingVTablePtr> m_VTable{nullptr};
    int m_ScriptKind;
    uint32_t m_KeyHash;
    // Kept so that two classes whose keys hash alike never share a cache.
    core::string m_Key;
    std::atomic<void*> m_SerializationInfo;
    ScriptSerializationInfoDestroy m_DestroySerializationInfo;
};

// The shared cache of the class (created and built on first use); the owner is only the context
// of the error messages. The caller then takes its own reference (AddRef); a caller on another
// thread than the one that may release the cache uses AcquireScriptCache instead.
MonoScriptCache* GetOrCreateScriptCache(ScriptingClassPtr klass, const Object* owner);
// GetOrCreateScriptCache and the caller's reference in one step under the lock, so that no release
// on another thread destroys the cache in between.
MonoScriptCache* AcquireScriptCache(ScriptingClassPtr klass, const Object* owner);

// The table of live caches, by key hash with the key text compared on a hit.
MonoScriptCache* FindScriptCache(uint32_t keyHash, const core::string& key);
// Inserts unless a cache of that key is present (the present one stays).
void RegisterScriptCache(MonoScriptCache* cache);
// Erases and releases the table's reference when only that reference is left.
void UnregisterScriptCache(MonoScriptCache* cache);
int GetScriptCacheCount();

// The one process-wide hook told the name of every method carrying the "RPC" attribute.
typedef void (*RPCRegistrationHook)(const char* methodName);
void SetRPCRegistrationHook(RPCRegistrationHook hook);
