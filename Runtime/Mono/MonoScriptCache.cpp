/*
 * Keeps one shared, reference-counted record per script class, holding the class's methods by name
 * and by engine slot. A script that binds calls AcquireScriptCache, which makes a key from the
 * class, looks it up in one process-wide table and, on a miss, creates, lists and builds the
 * record. Build classifies the class, collects its methods and fits them to the fixed slots and
 * the engine messages. The table owns one reference itself, so a record goes when its last outside
 * holder lets go. The registry mutex guards the table and is locked again by nested calls, so it
 * must allow re-entry by its own thread.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingTypeRegistry.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"

namespace
{
const uint32_t kScriptKeySeed = 0xd00dd00d;
const int kScriptErrorMode = 2052;
const char* const kScriptCacheLogFile = "Runtime/Mono/MonoScriptCache";
const int kAbstractClassFlag = 0x80;

// Indexed by slot number, so the order has to match the slot constants. "Start" and "Main" stand
// twice, once for the plain slot and once for the coroutine slot; Build tells the two apart by the
// method's return type.
const char* const kFixedSlotNames[kScriptSlotFirstMessage] = {
    "Update",
    "LateUpdate",
    "FixedUpdate",
    "Awake",
    "Start",
    "Main",
    "OnRenderObject",
    "OnEnable",
    "OnDisable",
    "OnDisableINTERNAL",
    "Start",
    "Main",
    "OnRenderImage",
    "OnDrawGizmos",
    "OnGUI",
    "OnValidate",
    "OnSerializeNetworkView",
    "OnNetworkInstantiate",
    "OnDestroy",
    "OnAudioFilterRead",
    "OnDidApplyAnimationProperties",
};

// The live caches by key hash; several entries of one hash are told apart by their key text.
// The loading thread binds scripts too (MonoScript::OnLoadedOnLoaderThread): the table, and every
// count change that may add or drop an entry, is guarded by the scripting registry mutex.
typedef std::multimap<uint32_t, MonoScriptCache*> ScriptCacheTable;
// Callers hold the registry mutex while they use the table.
ScriptCacheTable& GetScriptCacheTable()
{
    // Allocated once and not deleted, so a script destroyed during static destruction at exit
    // still finds a table to release its cache from.
    static ScriptCacheTable* table = new ScriptCacheTable();
    return *table;
}

RPCRegistrationHook s_RPCRegistrationHook = nullptr;

// Declared apart from the definition to carry the format attribute, which GCC does not accept
// after the declarator of a definition. With it the compiler checks the arguments against the
// format.
core::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string Fmt(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char buffer[1024];
    const int length = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length < 0)
        return core::string();
    // vsnprintf returns the full length without the terminator: 1023 characters still fit the
    // 1024-byte buffer, 1024 do not and take the second pass below.
    if (size_t(length) < sizeof(buffer))
        return core::string(buffer, size_t(length));
    core::string text(size_t(length), '\0');
    // The first pass used up the argument list, so it has to be started again.
    va_start(args, format);
    // The size counts the terminator, which lands on the string's own; with the bare length the
    // last character would be cut off.
    vsnprintf(&text[0], size_t(length) + 1, format, args);
    va_end(args);
    return text;
}

// Owner and manager are both optional here; a missing one is logged as instance id 0.
void LogScriptError(const core::string& text, const Object* owner)
{
    MonoManager* manager = GetMonoManagerIfExists();
    LogMessage(text.c_str(), 0, kScriptCacheLogFile, 0, kScriptErrorMode,
               owner != nullptr ? owner->GetInstanceID() : 0,
               manager != nullptr ? manager->GetInstanceID() : 0);
}

MonoMethodSignature* SignatureOf(ScriptingMethodPtr method)
{
    return (method != nullptr && method->method != nullptr) ? mono_method_signature(method->method) : nullptr;
}

// The declared parameters in order, without the implicit "this". An empty result means either a
// parameterless method or one with no signature to read.
std::vector<MonoType*> ParameterTypes(ScriptingMethodPtr method)
{
    std::vector<MonoType*> types;
    MonoMethodSignature* signature = SignatureOf(method);
    if (signature == nullptr)
        return types;
    // The runtime's cursor: it must start as null, and a null type ends the walk.
    void* iterator = nullptr;
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
        types.push_back(type);
    return types;
}

// Lets lower_bound compare an entry with a bare name. It has to order exactly as the sort in Build
// does, or the binary search would miss names that are present.
bool NameBefore(const MonoScriptCache::MethodsByName::value_type& entry, const char* name)
{
    return std::strcmp(entry.first, name) < 0;
}

const char* NameOf(MonoClass* klass)
{
    return klass != nullptr ? mono_class_get_name(klass) : "";
}

bool IsGenericClass(MonoClass* klass)
{
    // An instance of a generic type has its own type code; a definition keeps the arity in its name.
    if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST)
        return true;
    // In metadata a class written Pool<T> is named "Pool`1", the digit being the number of type
    // parameters.
    const char* name = mono_class_get_name(klass);
    return name != nullptr && std::strchr(name, '`') != nullptr;
}

// The engine class a script class stands for: the class itself or its nearest base that is mapped.
int NativeClassIDOfScriptingClass(ScriptingManager& manager, MonoClass* klass)
{
    // For a script class two levels below MonoBehaviour, the first two rounds normally find no
    // mapping and the third answers kClassIDMonoBehaviour.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        // Tested before the class map, so that both script base classes give the one id, whatever
        // the map says about them.
        if (current == manager.commonHandles.monoBehaviour ||
            current == manager.commonHandles.scriptableObject)
            return kClassIDMonoBehaviour;
        const int classID = manager.ScriptingClassToClassID(current);
        if (classID >= 0)
            return classID;
    }
    return -1;
}
} // namespace

// The initial count of 1 is the reference of the table entry, not of the caller. The hash must be
// HashKey of the same key, because Release and UnregisterScriptCache search the table by the
// stored hash.
MonoScriptCache::MonoScriptCache(ScriptingClassPtr klass, const core::string& key, uint32_t keyHash)
    : m_RefCount(1), m_Class(klass), m_Methods(kMemDynamicArray), m_Constructor(nullptr),
      m_ScriptKind(kScriptKindNotInitialized), m_KeyHash(keyHash), m_Key(key), m_SerializationInfo(nullptr),
      m_DestroySerializationInfo(nullptr)
{
}

MonoScriptCache::~MonoScriptCache()
{
    Destroy();
}

void MonoScriptCache::Destroy()
{
    // The entries point into the buffer of copied names, so both go together.
    m_MethodsByName.clear();
    m_MethodNames.clear();
    // Swapping in null first means that a second call finds nothing left to destroy.
    void* info = m_SerializationInfo.exchange(nullptr);
    if (info != nullptr && m_DestroySerializationInfo != nullptr)
        m_DestroySerializationInfo(info);
    m_Methods.Clear();
}

void MonoScriptCache::AddRef()
{
    // The caller holds a reference, so a listed cache's count cannot reach zero meanwhile: only
    // the first listing needs the lock.
    int count = m_RefCount.load(std::memory_order_relaxed);
    // A failed exchange reloads the count, and both conditions are then tested again before the
    // next try.
    while (count > 0 && m_Listed.load(std::memory_order_acquire))
    {
        if (m_RefCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
            return;
    }
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    m_RefCount.fetch_add(1);
    // Listing adds no count of its own; the increment above is the caller's.
    if (!m_Listed)
        RegisterScriptCache(this);
}

// Traced for a class bound by one script: creation gives 1 for the table and acquiring gives 2.
// Releasing brings it to 1, so UnregisterScriptCache removes the entry and calls Release again,
// which reaches 0 and deletes the cache. The caller must not touch the cache afterwards.
void MonoScriptCache::Release()
{
    // Under the lock: another thread must not find the cache between the last release and its
    // removal from the table.
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    const int count = m_RefCount.fetch_sub(1) - 1;
    if (count <= 0)
    {
        // A cache still listed must not be left in the table.
        ScriptCacheTable& table = GetScriptCacheTable();
        auto range = table.equal_range(m_KeyHash);
        for (auto it = range.first; it != range.second; ++it)
        {
            // Matched by address, since other caches may share the hash.
            if (it->second == this)
            {
                table.erase(it);
                break;
            }
        }
        // The lock outlives the object here, which works because the mutex belongs to the registry
        // and not to the cache.
        delete this;
        return;
    }
    // Only the table's own last reference takes the entry out.
    if (count > 1)
        return;
    UnregisterScriptCache(this);
}

// Null while the class has no parameterless constructor and also for the first kInvokesBeforeThunk
// asks, so a caller needs another way to run the constructor. The counter yields its value before
// the increment: with a threshold of 2, asks one and two get null and the third makes the thunk.
// This spares rarely created classes the cost of a thunk.
MonoScriptCache::ConstructorThunk MonoScriptCache::GetConstructorThunk() const
{
    ConstructorThunk thunk = m_ConstructorThunk.load(std::memory_order_acquire);
    if (thunk == nullptr && m_Constructor != nullptr &&
        m_ConstructorAsks.fetch_add(1, std::memory_order_relaxed) >= kInvokesBeforeThunk)
    {
        // Two threads may both make one: the runtime hands out the same kind of entry.
        thunk = reinterpret_cast<ConstructorThunk>(mono_method_get_unmanaged_thunk(m_Constructor));
        m_ConstructorThunk.store(thunk, std::memory_order_release);
    }
    return thunk;
}

// Looked up on first use. Threads that race here store the same pointer, as the runtime keeps one
// vtable for a class in a domain.
ScriptingVTablePtr MonoScriptCache::GetVTable() const
{
    ScriptingVTablePtr vtable = m_VTable.load(std::memory_order_acquire);
    if (vtable == nullptr && m_Class != nullptr)
    {
        // On a thread with no current domain the result stays null, and the next call tries again.
        if (MonoDomain* domain = mono_domain_get())
            vtable = mono_class_vtable(domain, m_Class);
        m_VTable.store(vtable, std::memory_order_release);
    }
    return vtable;
}

// Finds by name alone, whatever the parameters, since Build keeps one method for a name. Null for
// a null or unknown name, and for a class that Build refused, whose list is empty.
ScriptingMethodPtr MonoScriptCache::FindMethod(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    auto it = std::lower_bound(m_MethodsByName.begin(), m_MethodsByName.end(), name, NameBefore);
    return it != m_MethodsByName.end() && std::strcmp(it->first, name) == 0 ? it->second : nullptr;
}

// Hands the info over to the cache, which destroys it on replacement or in Destroy. One thread at
// a time may call this, because the old value is read, destroyed and replaced in separate steps.
void MonoScriptCache::SetSerializationInfo(void* info, ScriptSerializationInfoDestroy destroy)
{
    void* old = m_SerializationInfo.load(std::memory_order_relaxed);
    // Setting the same pointer again must not destroy it, as it stays in use.
    if (old != nullptr && m_DestroySerializationInfo != nullptr && old != info)
        m_DestroySerializationInfo(old);
    // Replaced only after the old info went through its own destroy function, and before the new
    // info is published with release order.
    m_DestroySerializationInfo = destroy;
    m_SerializationInfo.store(info, std::memory_order_release);
}

// The text for a kind that stops a script from being used; other kinds give an empty string. A
// null or empty class name is shown as "Unknown".
core::string MonoScriptCache::GetScriptKindMessage(int kind, const char* className)
{
    const char* name = (className != nullptr && className[0] != '\0') ? className : "Unknown";
    switch (kind)
    {
    case kScriptKindNotInitialized:
        return Fmt("The class named '%s' is not yet initialized!", name);
    case kScriptKindNotDerived:
        return Fmt("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
    case kScriptKindClassNotFound:
        return Fmt("The class named '%s' does not exist!", name);
    case kScriptKindAbstract:
        return Fmt("The class named '%s' is abstract. The script class can't be abstract!", name);
    case kScriptKindInterface:
        return Fmt("The class named '%s' is an interface. The script can't be an interface!", name);
    case kScriptKindGeneric:
        return Fmt("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
    case kScriptKindMissing:
        return "The referenced script on this Behaviour is missing!";
    default:
        return core::string();
    }
}

// Scripts whose class was not found share one key and therefore one cache. An image "Game" with a
// class "Player" in no namespace gives "Game::Player": 4 + 0 + 6 characters and two colons, the 12
// bytes reserved below.
core::string MonoScriptCache::MakeKey(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return "ClassNotFound";
    // "image:namespace:name", put together without a format pass: a class bound without its
    // script makes its key at every binding.
    const char* parts[3] = {mono_image_get_name(mono_class_get_image(klass)), mono_class_get_namespace(klass),
                            mono_class_get_name(klass)};
    size_t lengths[3];
    for (int i = 0; i < 3; ++i)
    {
        if (parts[i] == nullptr)
            parts[i] = "";
        lengths[i] = std::strlen(parts[i]);
    }
    core::string key;
    key.reserve(lengths[0] + lengths[1] + lengths[2] + 2);
    key.append(parts[0], lengths[0]).append(1, ':').append(parts[1], lengths[1]).append(1, ':');
    key.append(parts[2], lengths[2]);
    return key;
}

// Only narrows the search: FindScriptCache still compares the key text, so two keys with equal
// hashes stay apart.
uint32_t MonoScriptCache::HashKey(const core::string& key)
{
    return MurmurHash2A(key.c_str(), key.size(), kScriptKeySeed);
}

// Checks a fixed slot's method against the arguments the engine passes. The method must not be
// null, and expected needs at least count entries. The first mismatch is logged against the owner,
// and the caller then leaves the slot empty.
bool MonoScriptCache::CheckMethodSignature(ScriptingMethodPtr method, const char* className,
                                           ScriptingClassPtr* expected, int count, const Object* owner)
{
    const char* methodName = mono_method_get_name(method->method);
    const std::vector<MonoType*> parameters = ParameterTypes(method);
    if (int(parameters.size()) != count)
    {
        const core::string header = Fmt("Script error (%s): %s.\n", className, methodName);
        LogScriptError(Fmt("%sThe function must have exactly %i parameters.\n%s", header.c_str(), count,
                           "The function will be ignored."),
                       owner);
        return false;
    }
    MonoClass* objectClass = mono_get_object_class();
    for (int i = 0; i < count; ++i)
    {
        MonoClass* parameterClass = mono_class_from_mono_type(parameters[i]);
        // The argument must fit the parameter, so the parameter may be wider: object is accepted,
        // and so is a base class of the expected one. A class derived from the expected one is
        // refused.
        if (parameterClass == objectClass || ScriptingClassIsSubclassOf(expected[i], parameterClass))
            continue;
        core::string text = Fmt("Script error(%s): %s.\n", className, methodName);
        text += "The function parameters have to be of type: ";
        for (int j = 0; j < count; ++j)
        {
            if (j > 0)
                text += " and ";
            text += NameOf(expected[j]);
        }
        text += ".\nThe function will be ignored.";
        LogScriptError(text, owner);
        return false;
    }
    return true;
}

// Decides whether a one-parameter method can receive the message's argument. Only the first
// parameter is looked at, as Build has checked the count already. On refusal expectedTypeName may
// hold the type to name in the log; later checks overwrite what earlier ones wrote.
bool MonoScriptCache::MessageParameterMatches(const EngineMessageId& message, ScriptingMethodPtr method,
                                              core::string& expectedTypeName)
{
    ScriptingManager& manager = GetScriptingManager();
    const std::vector<MonoType*> parameters = ParameterTypes(method);
    if (parameters.empty())
        return false;
    MonoClass* parameterClass = mono_class_from_mono_type(parameters[0]);
    const int typeCode = mono_type_get_type(parameters[0]);
    const int kind = message.parameterClassID;

    if (message.scriptParameterTypeName != nullptr)
    {
        MonoManager* monoManager = GetMonoManagerIfExists();
        // Asked for as optional, so an engine module without this class adds no log line here.
        MonoClass* named = monoManager != nullptr
                               ? monoManager->GetEngineClass(message.scriptParameterTypeName, true)
                               : nullptr;
        if (named != nullptr && parameterClass == named)
            return true;
        expectedTypeName = message.scriptParameterTypeName;
    }
    if (parameterClass == mono_get_object_class())
        return true;

    // The two collision kinds are settled by their own managed class alone, and this flag turns
    // off the tests that do not apply to them.
    bool checkNative = true;
    if (kind == kMessageParameterCollision2D)
    {
        expectedTypeName = "Collision2D";
        // The handle is null when the class was not found, and null must not count as a match.
        if (parameterClass == manager.commonHandles.collision2D && parameterClass != nullptr)
            return true;
        checkNative = false;
    }
    else if (kind == kMessageParameterCollision)
    {
        expectedTypeName = "Collision";
        if (parameterClass == manager.commonHandles.collision && parameterClass != nullptr)
            return true;
        checkNative = false;
    }
    // A kind may be a class id or one of the special parameter codes; only a kind with a row in
    // the class table is treated as an engine class.
    if (checkNative && kind >= 0 && kind < kClassIDRangeCount && Object::FindClassInfo(kind) != nullptr)
    {
        // The parameter's nearest engine class is tested against the message's class, so the same
        // class or one derived from it passes. This is the opposite direction to
        // CheckMethodSignature.
        const int nativeID = NativeClassIDOfScriptingClass(manager, parameterClass);
        if (nativeID >= 0 && Object::IsDerivedFromClassID(nativeID, kind))
            return true;
        expectedTypeName = Object::GetClassNameByID(kind);
    }
    if (checkNative)
    {
        // A message that carries a script object puts no condition on the parameter's type.
        if (kind == kMessageParameterScriptObject)
            return true;
        if (kind == kMessageParameterBool && typeCode == MONO_TYPE_BOOLEAN)
            return true;
    }
    // Exact type codes, with no numeric conversion: a float message accepts a 32-bit float
    // parameter and refuses a double.
    return (kind == kMessageParameterFloat && typeCode == MONO_TYPE_R4) ||
           (kind == kMessageParameterInt && typeCode == MONO_TYPE_I4);
}

// Called by GetOrCreateScriptCache when it makes a cache, under the registry mutex. The common
// handles and the message table have to be filled before that, since a later binding reuses the
// result. For the same reason signature errors are logged against the script that bound the class
// first.
void MonoScriptCache::Build(const Object* owner)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (m_Class == nullptr)
    {
        m_ScriptKind = kScriptKindMissing;
        return;
    }
    if (manager == nullptr)
        return;
    const CommonScriptingHandles& handles = manager->commonHandles;
    // Tested first, so an abstract class deriving from MonoBehaviour is still refused. Interfaces
    // and static classes carry this metadata flag too and are reported as abstract.
    if ((mono_class_get_flags(m_Class) & kAbstractClassFlag) != 0)
        m_ScriptKind = kScriptKindAbstract;
    else if (IsGenericClass(m_Class))
        m_ScriptKind = kScriptKindGeneric;
    else if (ScriptingClassIsSubclassOf(m_Class, handles.monoBehaviour))
        m_ScriptKind = kScriptKindMonoBehaviour;
    else if (ScriptingClassIsSubclassOf(m_Class, handles.scriptableObject))
        m_ScriptKind = kScriptKindScriptableObject;
    else
        m_ScriptKind = kScriptKindNotDerived;
    // A negative kind ends the build, leaving the constructor null and both method lists empty.
    if (m_ScriptKind < 0)
        return;
    m_Constructor = FindParameterlessConstructor(m_Class);

    // Derived methods come first, so they hide base methods of the same name: the stable sort
    // keeps the first of each name first. One sorted array rather than a node per method: a
    // script class sees a few hundred methods with its engine base classes.
    std::vector<ScriptingMethodPtr> methods;
    manager->GetMethodRegistry().GetMethods(m_Class, kScriptingMethodInstanceOnly, methods);
    m_MethodsByName.clear();
    m_MethodsByName.reserve(methods.size());
    size_t namesSize = 0;
    for (ScriptingMethodPtr method : methods)
    {
        if (method == nullptr || method->method == nullptr)
            continue;
        const char* name = mono_method_get_name(method->method);
        m_MethodsByName.emplace_back(name, method);
        // Counted before duplicates are dropped, so the buffer can be larger than needed but not
        // too small. "Update" in a class and in its base counts 14 bytes, of which 7 are used.
        namesSize += std::strlen(name) + 1;
    }
    std::stable_sort(m_MethodsByName.begin(), m_MethodsByName.end(),
                     [](const MethodsByName::value_type& a, const MethodsByName::value_type& b)
                     { return std::strcmp(a.first, b.first) < 0; });
    // Keeps the first of each run of equal names. A derived Update(int) thus hides a base
    // Update(), and as it takes a parameter the Update slot stays empty.
    m_MethodsByName.erase(
        std::unique(m_MethodsByName.begin(), m_MethodsByName.end(),
                    [](const MethodsByName::value_type& a, const MethodsByName::value_type& b)
                    { return std::strcmp(a.first, b.first) == 0; }),
        m_MethodsByName.end());
    // The cache keeps its own copies of the names.
    m_MethodNames.resize(namesSize);
    char* copy = m_MethodNames.data();
    for (MethodsByName::value_type& entry : m_MethodsByName)
    {
        const size_t length = std::strlen(entry.first) + 1;
        std::memcpy(copy, entry.first, length);
        // Only the address changes, not the text, so the array stays sorted.
        entry.first = copy;
        copy += length;
    }

    const MessageDispatchTable* messages = GetMessageDispatchTablePtr();
    const int messageCount = messages != nullptr ? messages->GetMessageCount() : 0;
    // Fixed slots come first, then one slot for each message id: message 3 sits at
    // kScriptSlotFirstMessage + 3. A slot left null means the class does not handle that call.
    m_Methods.ResizeFill(kScriptSlotFirstMessage + messageCount, nullptr);

    const char* className = mono_class_get_name(m_Class);
    for (int slot = 0; slot < kScriptSlotFirstMessage; ++slot)
    {
        const char* slotName = kFixedSlotNames[slot];
        ScriptingMethodPtr method = FindMethod(slotName);
        if (method == nullptr)
            continue;
        if (slot == kScriptSlotRenderImage)
        {
            ScriptingClassPtr expected[2] = {handles.renderTexture, handles.renderTexture};
            m_Methods[slot] = CheckMethodSignature(method, className, expected, 2, owner) ? method : nullptr;
            continue;
        }
        if (slot == kScriptSlotSerializeNetView)
        {
            ScriptingClassPtr expected[2] = {handles.bitStream, handles.networkMessageInfo};
            // Both a one-parameter and a two-parameter form are allowed. With 0 or 3 parameters
            // the count becomes 2, so the method is refused and the log asks for two.
            const int count = ScriptingMethodGetParameterCount(method) == 1 ? 1 : 2;
            m_Methods[slot] =
                CheckMethodSignature(method, className, expected, count, owner) ? method : nullptr;
            continue;
        }
        if (slot == kScriptSlotNetworkInstantiate)
        {
            ScriptingClassPtr expected[1] = {handles.networkMessageInfo};
            m_Methods[slot] = CheckMethodSignature(method, className, expected, 1, owner) ? method : nullptr;
            continue;
        }
        if (slot == kScriptSlotAudioFilterRead)
        {
            ScriptingClassPtr expected[2] = {handles.floatArray, handles.int32};
            m_Methods[slot] = CheckMethodSignature(method, className, expected, 2, owner) ? method : nullptr;
            continue;
        }
        if (ScriptingMethodGetParameterCount(method) != 0)
        {
            LogScriptError(core::string("Script error (") + className + "): " + slotName +
                               "() can not take parameters.",
                           owner);
            continue;
        }
        MonoClass* returnClass = ScriptingMethodGetReturnClass(method);
        // The null test keeps an unknown return class from matching a handle that was not found.
        if (returnClass != nullptr && returnClass == handles.iEnumerator)
        {
            // An IEnumerator Start() fills only the coroutine slot, and this skip is not logged
            // because the other slot takes the method. A Start() returning void passes this whole
            // block and fills both slots.
            if (slot == kScriptSlotStart || slot == kScriptSlotMain)
                continue;
            if (slot != kScriptSlotCoroutineStart && slot != kScriptSlotCoroutineMain)
            {
                LogScriptError(core::string("Script error (") + className + "): " + slotName +
                                   "() can not be a coroutine.",
                               owner);
                continue;
            }
        }
        m_Methods[slot] = method;
    }

    for (int id = 0; id < messageCount; ++id)
    {
        const EngineMessageId message = messages->GetMessage(id);
        // Messages not meant for scripts keep a null slot, even if the class has a method of that
        // name.
        if (message.name == nullptr || !message.HasOption(EngineMessageId::kSendToScripts))
            continue;
        ScriptingMethodPtr method = FindMethod(message.name);
        if (method == nullptr)
            continue;
        const int count = ScriptingMethodGetParameterCount(method);
        core::string reason;
        bool accepted = false;
        // A method may leave out the message's argument. The slot does not record which form it
        // holds.
        if (count == 0)
            accepted = true;
        else if (count >= 2)
            reason = "The message must have 0 or 1 parameters.\n";
        else if (message.parameterClassID == kMessageParameterNone &&
                 message.scriptParameterTypeName == nullptr)
            reason = "The message may not have any parameters.\n";
        else
        {
            core::string expected;
            accepted = MessageParameterMatches(message, method, expected);
            if (!accepted)
                reason = "This message parameter has to be of type: " + expected + "\n";
        }
        if (accepted)
            m_Methods[kScriptSlotFirstMessage + id] = method;
        else
            LogScriptError(core::string("Script error: ") + message.name + "\n" + reason +
                               "The message will be ignored.",
                           owner);
    }

    // Runs over the names left after hiding, so a method hidden by a derived one is not reported.
    if (s_RPCRegistrationHook != nullptr && handles.rpcAttribute != nullptr)
    {
        for (const auto& entry : m_MethodsByName)
        {
            if (MethodHasAttribute(entry.second->method, handles.rpcAttribute))
                s_RPCRegistrationHook(entry.first);
        }
    }
}

// The result carries no reference for the caller: a new cache has a count of 1, which is the
// table's. Use it only under the registry mutex, or take a reference first as AcquireScriptCache
// does.
MonoScriptCache* GetOrCreateScriptCache(ScriptingClassPtr klass, const Object* owner)
{
    const core::string key = MonoScriptCache::MakeKey(klass);
    const uint32_t hash = MonoScriptCache::HashKey(key);
    // Built under the lock, so that no other thread finds a cache that is not built yet.
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    if (MonoScriptCache* existing = FindScriptCache(hash, key))
        return existing;
    MonoScriptCache* cache = new MonoScriptCache(klass, key, hash);
    RegisterScriptCache(cache);
    cache->Build(owner);
    return cache;
}

// Holds the lock over both calls; otherwise another thread could release the last outside
// reference in between and delete the cache. MonoScript::Rebuild acquires before it releases the
// old cache, so rebinding to the same class goes from 2 to 3 and back without a rebuild.
MonoScriptCache* AcquireScriptCache(ScriptingClassPtr klass, const Object* owner)
{
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    MonoScriptCache* cache = GetOrCreateScriptCache(klass, owner);
    cache->AddRef();
    return cache;
}

// Returns a plain pointer without adding a reference, so it stays valid only while the caller
// holds the lock or a reference of its own.
MonoScriptCache* FindScriptCache(uint32_t keyHash, const core::string& key)
{
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    ScriptCacheTable& table = GetScriptCacheTable();
    auto range = table.equal_range(keyHash);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second->GetKey() == key)
            return it->second;
    }
    return nullptr;
}

// Adds no reference. When the key is already listed nothing happens, and the given cache stays
// unlisted.
void RegisterScriptCache(MonoScriptCache* cache)
{
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    if (cache == nullptr || FindScriptCache(cache->GetKeyHash(), cache->GetKey()) != nullptr)
        return;
    GetScriptCacheTable().insert(std::make_pair(cache->GetKeyHash(), cache));
    cache->m_Listed = true;
}

// Gives up the table's entry, but only when no one else holds the cache; a count above 1 leaves it
// listed.
void UnregisterScriptCache(MonoScriptCache* cache)
{
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    ScriptCacheTable& table = GetScriptCacheTable();
    auto range = table.equal_range(cache->GetKeyHash());
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second != cache)
            continue;
        if (cache->GetRefCount() > 1)
            return;
        table.erase(it);
        // Cleared before Release, which may delete the cache; after that call neither the cache
        // nor the iterator may be used.
        cache->m_Listed = false;
        cache->Release();
        return;
    }
}

// Counts distinct keys, including the shared entry for classes that were not found.
int GetScriptCacheCount()
{
    Mutex::AutoLock lock(GetScriptingRegistryMutex());
    return int(GetScriptCacheTable().size());
}

// Affects classes built from now on; caches that exist already are not reported again. Null turns
// the reporting off.
void SetRPCRegistrationHook(RPCRegistrationHook hook)
{
    s_RPCRegistrationHook = hook;
}
