/*
 * Binds an engine behaviour to a managed script object and drives that object's life. SetScript
 * and SetClass lead through SetClassAndInstance to RebuildMonoInstance, which takes a reference on
 * the class's shared cache, points m_Methods at its method table and creates or adopts the
 * wrapper. AddToManager then links the behaviour into the update, render and GUI lists according
 * to which method slots are filled, and runs Awake before OnEnable; Start waits for EnsureStarted.
 * RemoveFromManager undoes the links and ReleaseMonoInstance the binding. Since script code may
 * destroy the behaviour in the middle of a call, methods hold the wrapper on the stack and ask it,
 * not the behaviour, whether to go on.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
const int kWarningMode = 512;
const int kErrorMode = 1;
// Script Start runs in any of the passes before the fixed steps, in them, or after Update.
const int kDelayedStartMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;
const float kDelayedStartDelay = -10.0f;

// Static storage starts as zeros, so a hook is null until its setter runs, and callers test for
// null before using one.
MonoBehaviourHooks s_Hooks;

// An empty list is a head linked to itself, which lets PushBack work without null cases.
void InitListHead(ScriptListNode& head)
{
    head.previous = &head;
    head.next = &head;
}

// Appends at the tail. With head and A linked, adding B sets B.previous to A, B.next to head,
// A.next to B and head.previous to B.
void PushBack(ScriptListNode& head, ScriptListNode& node)
{
    // The node leaves its present list first, so adding it twice moves it to the end instead of
    // leaving neighbours that still point at it.
    node.Unlink();
    node.previous = head.previous;
    node.next = &head;
    // Must come before head.previous is overwritten, because the old tail is reached only through
    // it.
    head.previous->next = &node;
    head.previous = &node;
}

ScriptListNode& StaticListHead(ScriptListNode& head)
{
    // A null link marks a head not yet set up; a head in use links at least to itself, so this
    // runs once per head.
    if (head.previous == nullptr)
        InitListHead(head);
    return head;
}

DelayedCallManager* GetDelayedCallManagerIfExists()
{
    return static_cast<DelayedCallManager*>(GetGameManagerIfExists(kDelayedCallManagerSlot));
}

void LogWarning(const core::string& text, const Object* context)
{
    LogMessage(text.c_str(), 0, "", 0, kWarningMode, context != nullptr ? context->GetInstanceID() : 0);
}

void LogError(const core::string& text, const Object* context)
{
    LogMessage(text.c_str(), 0, "", 0, kErrorMode, context != nullptr ? context->GetInstanceID() : 0);
}

core::string ToEngineString(const std::string& text)
{
    return core::string(text.c_str(), text.size());
}

// A script call may destroy its own behaviour. The wrapper outlives it (the caller's stack holds
// it) and loses its native pointer with the behaviour, so it answers without touching the
// behaviour itself.
bool IsWrapperAlive(ScriptingObjectPtr instance)
{
    // ReleaseMonoInstance clears the cached native pointer, which is what turns this answer to
    // false.
    return instance != nullptr && ScriptingObjectCachedPtrOrNull(instance) != nullptr;
}

bool IsActive(Velto::GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void HandleScriptMessage(Object* receiver, int messageID, MessageData* data)
{
    // The cast holds because InitializeClass registers this handler under this class's own ID. A
    // message without data is dropped.
    if (s_Hooks.handleNotifyMessage != nullptr && data != nullptr)
        s_Hooks.handleNotifyMessage(*static_cast<MonoBehaviour*>(receiver), messageID, *data);
}

bool QueryScriptMessage(Object* receiver, int messageID, MessageData*)
{
    return static_cast<MonoBehaviour*>(receiver)->WillHandleMessage(messageID);
}

int FindMessage(const MessageDispatchTable& table, const char* name)
{
    return table.FindMessageID(name);
}
} // namespace

void SetMonoBehaviourHooks(const MonoBehaviourHooks& hooks)
{
    // The whole table is replaced, so a hook left null in the new one is switched off even if it
    // was set before.
    s_Hooks = hooks;
}

MonoBehaviour::MonoBehaviour(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_DidAwake(0), m_DidStart(0), m_UseGUILayout(1), m_IsDestroying(0),
      m_Methods(nullptr), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this),
      m_ScriptCache(nullptr), m_GUINode(this), m_RenderNode(this), m_AudioCustomFilter(nullptr),
      m_GUIParticipant(nullptr)
{
    m_Enabled = 1;
    // The coroutine list's head lives in the object itself and must be linked to itself before
    // anything is added or walked.
    InitListHead(m_CoroutineList);
}

namespace
{
MonoBehaviourAudioHooks s_AudioHooks;
MonoBehaviourGUIHooks s_GUIHooks;
MonoBehaviourImageFilterHooks s_ImageFilterHooks;
} // namespace

void SetMonoBehaviourGUIHooks(const MonoBehaviourGUIHooks& hooks)
{
    s_GUIHooks = hooks;
}

void SetMonoBehaviourAudioHooks(const MonoBehaviourAudioHooks& hooks)
{
    s_AudioHooks = hooks;
}

void SetMonoBehaviourImageFilterHooks(const MonoBehaviourImageFilterHooks& hooks)
{
    s_ImageFilterHooks = hooks;
}

MonoBehaviour::~MonoBehaviour()
{
    // The audio filter goes first: its callback reads this behaviour from the mixing thread.
    if (m_AudioCustomFilter != nullptr && s_AudioHooks.destroyFilter != nullptr)
        s_AudioHooks.destroyFilter(m_AudioCustomFilter);
    m_AudioCustomFilter = nullptr;
    if (m_GUIParticipant != nullptr && s_GUIHooks.destroyBehaviour != nullptr)
        s_GUIHooks.destroyBehaviour(m_GUIParticipant);
    m_GUIParticipant = nullptr;
    // Other threads resolving instance ids must see the binding whole or gone.
    LockObjectTable();
    // From here the wrapper has no native pointer, so a caller further up the stack that tests
    // IsWrapperAlive learns that the behaviour is gone.
    ReleaseMonoInstance();
    StopAllCoroutinesHook();
    UnlockObjectTable();
    // Unlinked here whether or not RemoveFromManager ran, since a node left in a list would point
    // into freed memory.
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_GUINode.Unlink();
    m_RenderNode.Unlink();
}

void MonoBehaviour::InitializeClass()
{
    Velto::GameObject::RegisterAllMessagesHandler(GetClassIDStatic(), &HandleScriptMessage,
                                                  &QueryScriptMessage);
    RegisterFieldRename("GUISkin", "customStyles", "m_CustomStyles");
    RegisterFieldRename("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    InitializeMonoBehaviourPropertyBinding();
}

void MonoBehaviour::CleanupClass()
{
    CleanupMonoBehaviourPropertyBinding();
}

ScriptListNode& MonoBehaviour::GetRenderObjectList()
{
    // Built on the first call, so the list does not depend on the order in which static objects
    // are constructed.
    static ScriptListNode head;
    return StaticListHead(head);
}

ScriptListNode& MonoBehaviour::GetGUIList()
{
    static ScriptListNode head;
    return StaticListHead(head);
}

void MonoBehaviour::StopAllCoroutinesHook()
{
    if (s_Hooks.stopAllCoroutines != nullptr)
        s_Hooks.stopAllCoroutines(*this);
}

const char* MonoBehaviour::GetName() const
{
    // The game object's name wins; m_Name counts only for an object without one, and SetName
    // splits the same way.
    if (Velto::GameObject* gameObject = GetGameObject())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (Velto::GameObject* gameObject = GetGameObject())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

MonoScript* MonoBehaviour::GetScript() const
{
    // Resolved from the stored ID on each call, so the result can be null even when an ID is set;
    // callers have to test it.
    return DereferenceMonoScriptPPtr(m_Script.GetInstanceID());
}

int MonoBehaviour::GetExecutionOrder() const
{
    MonoScript* script = GetScript();
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

core::string MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptClassName();
    if (ScriptingClassPtr klass = GetClass())
        return mono_class_get_name(klass);
    return core::string();
}

core::string MonoBehaviour::GetScriptFullClassName() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptFullClassName();
    if (ScriptingClassPtr klass = GetClass())
    {
        const char* nameSpace = mono_class_get_namespace(klass);
        // A class outside any namespace gets its bare name. Namespace "Game.UI" with class "Menu"
        // gives "Game.UI.Menu".
        if (nameSpace == nullptr || nameSpace[0] == '\0')
            return mono_class_get_name(klass);
        return core::string(nameSpace) + "." + mono_class_get_name(klass);
    }
    return core::string();
}

ScriptingMethodPtr MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
        return nullptr;
    return m_ScriptCache->FindMethod(name);
}

bool MonoBehaviour::WillHandleMessage(int messageID) const
{
    // Message IDs count from the first message slot, so message 3 is looked up in slot
    // kScriptSlotFirstMessage + 3.
    return GetInstance() != nullptr && GetMethod(kScriptSlotFirstMessage + messageID) != nullptr;
}

// ---- Binding ----

void MonoBehaviour::SetScript(MonoScript* script, ScriptingObjectPtr instance)
{
    SetScript(script != nullptr ? script->GetInstanceID() : 0, instance);
}

void MonoBehaviour::SetScript(int scriptInstanceID, ScriptingObjectPtr instance)
{
    // The same script is not bound again: the present instance stays, and one passed in is not
    // adopted.
    if (scriptInstanceID == m_Script.GetInstanceID())
    {
        CheckMissingScript();
        return;
    }
    // Stored before the look-up because GetScript, here and again in RebuildMonoInstance, resolves
    // this ID.
    m_Script.SetInstanceID(scriptInstanceID);
    MonoScript* script = GetScript();
    SetClassAndInstance(script != nullptr ? script->GetClass() : nullptr, instance);
}

void MonoBehaviour::SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    // A null class leaves an existing binding as it is.
    if (klass == nullptr)
    {
        CheckMissingScript();
        return;
    }
    MonoScript* script = FindScriptForClass(klass);
    // A class with no script asset is bound by the class alone.
    if (script == nullptr)
    {
        SetClassAndInstance(klass, instance);
        return;
    }
    const int kind = script->GetScriptKind();
    // Both error cases below only report; the binding is still attempted and the cache decides
    // whether the class is usable.
    if (kind != kScriptKindMonoBehaviour && kind != kScriptKindScriptableObject)
    {
        LogError(ToEngineString(
                     FormatString("Instance of %s couldn't be created. The the script class needs to derive "
                                  "from ScriptableObject.",
                                  mono_class_get_name(klass))),
                 this);
        SetClassAndInstance(klass, instance);
        return;
    }
    if (script->GetClass() == nullptr)
    {
        LogError(ToEngineString(FormatString(
                     "Instance of %s couldn't be created. All script needs to successfully compile first!",
                     mono_class_get_name(klass))),
                 this);
        SetClassAndInstance(klass, instance);
        return;
    }
    SetScript(script, instance);
}

bool MonoBehaviour::IsBoundToItsScriptClass() const
{
    const MonoScript* script = GetScript();
    // Compares the class the script has now with the one bound here, so the answer turns false
    // when the script's class changes after binding.
    return script != nullptr && m_ScriptCache != nullptr && script->GetClass() == GetClass();
}

void MonoBehaviour::SetClassAndInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    // Removal has to run against the old method table and adding against the new one, because both
    // read the slots to decide what to unlink, cancel, queue or call.
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    RebuildMonoInstance(klass, instance);
    if (wasAdded)
        AddToManager();
}

void MonoBehaviour::CopyScriptBindingFrom(MonoBehaviour& other)
{
    // The script is preferred because it also carries the execution order; the bare class serves
    // when there is none.
    if (MonoScript* script = other.GetScript())
        SetScript(script);
    else
        SetClass(other.GetClass());
}

ScriptingClassPtr MonoBehaviour::CheckMissingScript()
{
    ScriptingClassPtr klass = GetClass();
    if (klass == nullptr && IsApplicationPlaying())
        LogWarning("The referenced script on this Behaviour is missing!", this);
    return klass;
}

void MonoBehaviour::RebuildMonoInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    // The old wrapper is detached and the old cache reference given back first, so a failure
    // further down leaves no trace of the former binding.
    ReleaseMonoInstance();
    // A script holds the shared cache of its class already: that is the cache the look-up by
    // class key would find, without making and hashing the key for every behaviour.
    MonoScriptCache* cache = nullptr;
    // When a script is set, its class replaces the one passed in.
    if (MonoScript* script = GetScript())
    {
        klass = script->GetClass();
        cache = script->GetScriptCache();
    }
    // Either branch leaves this behaviour holding one reference, which ReleaseMonoInstance gives
    // back.
    if (cache != nullptr)
        cache->AddRef();
    else
        cache = AcquireScriptCache(klass, this);
    m_ScriptCache = cache;

    // An invalid class keeps its cache, so its kind can still be asked for, but gets neither a
    // method table nor an instance.
    if (!cache->IsValid())
    {
        if (IsApplicationPlaying())
        {
            const core::string name = GetScriptFullClassName();
            LogWarning(MonoScriptCache::GetScriptKindMessage(cache->GetScriptKind(), name.c_str()), this);
        }
        return;
    }
    // This points into the shared cache, so it is valid only while the reference in m_ScriptCache
    // is held.
    m_Methods = &cache->GetMethods();

    // An instance that is handed in exists already: it is only bound, and no constructor runs for
    // it here.
    if (instance != nullptr)
    {
        BindScriptingWrapper(instance, this);
        return;
    }
    // The instance, its handle and its constructor are runtime calls of one GC-unsafe stretch, not
    // a state change each.
    MonoObject* created = nullptr;
    MonoObject* exception = nullptr;
    RunInGCUnsafeState(
        [&]
        {
            MonoVTable* vtable = cache->GetVTable();
            created = vtable != nullptr ? mono_object_new_specific(vtable) : nullptr;
            if (created == nullptr)
                return;
            // Binding comes before the constructor, so script code in the constructor can already
            // reach the native object through its wrapper.
            BindScriptingWrapper(created, this);
            if (MonoMethod* constructor = cache->GetParameterlessConstructor())
            {
                // The thunk is the direct way into the constructor. Without one the general invoke
                // is used, and both report a throw through the same variable.
                if (MonoScriptCache::ConstructorThunk thunk = cache->GetConstructorThunk())
                    thunk(created, &exception);
                else
                    mono_runtime_invoke(constructor, created, nullptr, &exception);
            }
        });
    // The cache and the method table stay set on this path, so a filled slot does not prove that
    // an instance exists; callers test both.
    if (created == nullptr)
    {
        if (IsApplicationPlaying())
        {
            const core::string name = GetScriptFullClassName();
            LogWarning(ToEngineString(FormatString("The script behaviour '%s' could not be instantiated!",
                                                   name.c_str())),
                       this);
        }
        return;
    }
    // A throwing constructor is only logged; the instance stays bound.
    if (exception != nullptr)
        LogScriptingException(exception, ScriptingObjectInstanceID(created));
}

void MonoBehaviour::ReleaseMonoInstance()
{
    if (ScriptingObjectPtr instance = GetInstance())
    {
        // The wrapper may outlive this object in script memory, so its ID and native pointer are
        // cleared before the link to it is dropped.
        SetScriptingObjectInstanceID(instance, 0);
        SetScriptingObjectCachedPtr(instance, nullptr);
        SetCachedScriptingObject(nullptr);
    }
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
    {
        // The member is cleared before the release, so nothing that runs during it can find a
        // pointer to a cache that may be going away.
        MonoScriptCache* cache = m_ScriptCache;
        m_ScriptCache = nullptr;
        cache->Release();
    }
}

ScriptingArrayPtr MonoBehaviour::GetRequiredComponents() const
{
    ScriptingClassPtr klass = GetClass();
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (klass == nullptr || manager == nullptr || manager->commonHandles.getRequiredComponents == nullptr)
        return nullptr;
    MonoDomain* domain = mono_domain_get();
    // The managed helper is called without an instance and takes the reflection type object of the
    // class, not the class pointer.
    void* arguments[1] = {mono_type_get_object(domain, mono_class_get_type(klass))};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(manager->commonHandles.getRequiredComponents->method, nullptr,
                                             arguments, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, GetInstanceID());
        return nullptr;
    }
    return reinterpret_cast<MonoArray*>(result);
}

// ---- Calls ----

bool MonoBehaviour::CallMethodInactive(ScriptingMethodPtr method)
{
    ScriptingObjectPtr instance = GetInstance();
    // Nothing to call counts as success. CallAwake relies on this: a script without Awake must not
    // be disabled as if Awake had thrown.
    if (method == nullptr || instance == nullptr)
        return true;
    // Copied before the call because the script may destroy this behaviour, and the exception
    // still has to be logged against its ID.
    const int instanceID = GetInstanceID();
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method->method, instance, nullptr, &exception);
    if (exception == nullptr)
        return true;
    LogScriptingException(exception, instanceID);
    return false;
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    ScriptingClassPtr klass = GetClass();
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (klass == nullptr || manager == nullptr || name == nullptr)
        return false;
    ScriptingMethodPtr method =
        manager->GetMethodRegistry().GetMethod(klass, name, kScriptingMethodNoParameters);
    if (method == nullptr)
        return false;
    MonoObject* exception = nullptr;
    // A static method takes no instance. The result says that a method was found and invoked, not
    // that it ended without an exception.
    mono_runtime_invoke(method->method, method->isInstance ? GetInstance() : nullptr, nullptr, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, GetInstanceID());
    return true;
}

void MonoBehaviour::CallUpdateMethod(int slot)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    // A bound instance is alive (its native pointer goes only with the binding), so only a Start
    // that runs here can have destroyed it; then this behaviour may be gone too and only the
    // wrapper can tell. Skipping the check otherwise keeps the managed object out of the cache.
    if (m_DidStart == 0)
    {
        EnsureStarted();
        if (!IsWrapperAlive(instance))
            return;
    }
    ScriptingMethodPtr method = GetMethod(slot);
    // Tested after Start, which may have deactivated the game object; the update is then skipped.
    if (method == nullptr || !IsActive(GetGameObject()))
        return;
    const int instanceID = GetInstanceID();
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method->method, instance, nullptr, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, instanceID);
}

void MonoBehaviour::CallOnRenderObject()
{
    CallUpdateMethod(kScriptSlotRenderObject);
}

void MonoBehaviour::CallAwake()
{
    // Set before the call, so an activation started from inside Awake does not run Awake a second
    // time.
    m_DidAwake = 1;
    ScriptingObjectPtr instance = GetInstance();
    // A throw in Awake disables the behaviour, unless it was destroyed in the same call. The
    // wrapper test must come before SetEnabled touches the object.
    if (!CallMethodInactive(kScriptSlotAwake) && IsWrapperAlive(instance))
        SetEnabled(false);
}

void MonoBehaviour::CallResetIfEditing()
{
    if (GetInstance() != nullptr && !IsApplicationPlaying())
        CallMethodByName("Reset");
}

void MonoBehaviour::EnsureStarted()
{
    if (m_DidStart != 0)
        return;
    // Set before any script code runs: a nested call returns at once, and a Start that throws is
    // not tried again.
    m_DidStart = 1;
    // Main may destroy this behaviour: both methods and the wrapper are taken first, and the
    // wrapper alone tells whether the behaviour still exists.
    ScriptingObjectPtr instance = GetInstance();
    const ScriptingMethodPtr methods[2] = {GetMethod(kScriptSlotCoroutineMain),
                                           GetMethod(kScriptSlotCoroutineStart)};
    // Main goes before Start. The wrapper is tested before each, so a Main that destroys the
    // behaviour stops Start from running.
    for (ScriptingMethodPtr method : methods)
    {
        if (method == nullptr)
            continue;
        if (!IsWrapperAlive(instance))
            return;
        if (s_Hooks.invokeMethodOrCoroutineChecked != nullptr)
            s_Hooks.invokeMethodOrCoroutineChecked(*this, method, nullptr);
        else
            CallMethodInactive(method);
    }
}

void MonoBehaviour::DelayedStartCall(Object* behaviour, void*)
{
    // The behaviour may have started already through its first update, GUI or image call;
    // EnsureStarted then does nothing.
    static_cast<MonoBehaviour*>(behaviour)->EnsureStarted();
}

bool MonoBehaviour::RunOnGUI(int, int)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || GetMethod(kScriptSlotGUI) == nullptr)
        return false;
    EnsureStarted();
    // Start may have destroyed this behaviour.
    if (!IsWrapperAlive(instance))
        return false;
    // No immediate-mode GUI state exists yet: the call runs without one and no event is used.
    CallMethodInactive(kScriptSlotGUI);
    return false;
}

bool MonoBehaviour::DisableScriptableObjectForUnload()
{
    ScriptingObjectPtr instance = GetInstance();
    // True means the object still exists, which includes having nothing to call. False means its
    // own OnDisable code destroyed it, so the caller must not touch it again.
    if (instance == nullptr || GetScript() == nullptr)
        return true;
    if (GetScriptKind() == kScriptKindScriptableObject)
    {
        CallMethodInactive(kScriptSlotOnDisable);
        if (IsWrapperAlive(instance))
            CallMethodInactive(kScriptSlotOnDisableInternal);
    }
    return IsWrapperAlive(instance);
}

// ---- Lifecycle ----

void MonoBehaviour::OnLoaded(int loadMode)
{
    Velto::GameObject* gameObject = GetGameObject();
    // The mask depends on which message methods the bound script has, so it is refreshed once
    // loading has settled the binding.
    if (gameObject != nullptr)
        gameObject->UpdateMessageMask();
    if (ScriptingObjectPtr instance = GetInstance())
    {
        if ((loadMode & 16) != 0 && IsActive(gameObject) &&
            GetMethod(kScriptSlotAnimatorProperties) != nullptr)
        {
            CallMethodInactive(kScriptSlotAnimatorProperties);
            if (!IsWrapperAlive(instance))
                return;
        }
        // Read again here, because the callback above may have changed the active state.
        const bool active = IsActive(gameObject);
        // An enabled behaviour on an active object skips this block, since AddToManager makes the
        // Awake and OnEnable calls for it.
        if (!(m_Enabled != 0 && active))
        {
            const bool scriptable = GetScriptKind() == kScriptKindScriptableObject;
            // A disabled behaviour on an active object gets Awake but no OnEnable. On an inactive
            // object it gets neither. A scriptable object without a game object counts as
            // inactive, yet gets both.
            if (m_DidAwake == 0 && (active || scriptable))
            {
                CallAwake();
                if (!IsWrapperAlive(instance))
                    return;
            }
            if (scriptable)
            {
                CallMethodInactive(kScriptSlotOnEnable);
                if (!IsWrapperAlive(instance))
                    return;
            }
        }
    }
    Super::OnLoaded(loadMode);
}

void MonoBehaviour::AddToManager()
{
    if (m_AudioCustomFilter != nullptr && s_AudioHooks.setFilterBypass != nullptr)
        s_AudioHooks.setFilterBypass(m_AudioCustomFilter, false);
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if (GetMethod(kScriptSlotCoroutineStart) != nullptr || GetMethod(kScriptSlotCoroutineMain) != nullptr)
    {
        // Without the manager nothing is scheduled, and Start runs just ahead of the first update,
        // GUI or image call instead.
        if (GetDelayedCallManagerIfExists() != nullptr)
            ScheduleDelayedCall(&MonoBehaviour::DelayedStartCall, PPtr<Object>(this), kDelayedStartDelay,
                                nullptr, 0.0f, nullptr, kDelayedStartMode);
    }
    const int order = GetExecutionOrder();
    // Only filled slots are queued, so a script without Update costs nothing in the update pass.
    // The same order value serves all three managers.
    if (GetMethod(kScriptSlotUpdate) != nullptr)
        GetBehaviourManager().QueueBehaviour(m_UpdateNode, order);
    if (GetMethod(kScriptSlotFixedUpdate) != nullptr)
        GetFixedBehaviourManager().QueueBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kScriptSlotLateUpdate) != nullptr)
        GetLateBehaviourManager().QueueBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kScriptSlotRenderObject) != nullptr)
        PushBack(GetRenderObjectList(), m_RenderNode);
    if (GetMethod(kScriptSlotGUI) != nullptr)
    {
        PushBack(GetGUIList(), m_GUINode);
        if (s_GUIHooks.addBehaviour != nullptr)
            s_GUIHooks.addBehaviour(*this);
    }

    // The list links are made before any script code runs, so after Awake or OnEnable there is no
    // queueing left to do for a behaviour that may be gone.
    if (m_DidAwake == 0)
    {
        CallAwake();
        // The order of the tests matters: m_Enabled may be read only once the wrapper has shown
        // that the behaviour still exists.
        if (!IsWrapperAlive(instance) || m_Enabled == 0)
            return;
    }
    if (GetMethod(kScriptSlotOnEnable) != nullptr && IsActive(GetGameObject()))
    {
        CallMethodInactive(kScriptSlotOnEnable);
        if (!IsWrapperAlive(instance) || m_Enabled == 0)
            return;
    }
    // Comes last, so a behaviour that Awake or OnEnable disabled or destroyed is not registered as
    // an image filter.
    if (GetMethod(kScriptSlotRenderImage) != nullptr && s_ImageFilterHooks.addImageFilter != nullptr)
    {
        const CommonScriptingHandles& handles = GetCommonScriptingHandles();
        MonoMethod* method = GetMethod(kScriptSlotRenderImage)->method;
        s_ImageFilterHooks.addImageFilter(
            *this, MethodHasAttribute(method, handles.imageEffectTransformsToLDRAttribute),
            MethodHasAttribute(method, handles.imageEffectOpaqueAttribute));
    }
}

void MonoBehaviour::RenderImageFilter(Object* source, Object* destination)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if (m_DidStart == 0)
    {
        EnsureStarted();
        if (!IsWrapperAlive(instance))
            return;
    }
    ScriptingMethodPtr method = GetMethod(kScriptSlotRenderImage);
    if (method == nullptr)
        return;
    // A missing source or destination reaches the script as a managed null.
    void* arguments[2] = {source != nullptr ? GetScriptingWrapper(source) : nullptr,
                          destination != nullptr ? GetScriptingWrapper(destination) : nullptr};
    const int instanceID = GetInstanceID();
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method->method, instance, arguments, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, instanceID);
}

void MonoBehaviour::RemoveFromManager()
{
    if (m_AudioCustomFilter != nullptr && s_AudioHooks.setFilterBypass != nullptr)
        s_AudioHooks.setFilterBypass(m_AudioCustomFilter, true);
    // Unlinked before OnDisable runs, because that call may destroy the behaviour and its nodes
    // with it.
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_GUINode.Unlink();
    if (m_GUIParticipant != nullptr && s_GUIHooks.removeBehaviour != nullptr)
        s_GUIHooks.removeBehaviour(m_GUIParticipant);
    m_RenderNode.Unlink();
    // Reads the method table, so the binding that was in force when the filter was added must
    // still be in place.
    if (GetMethod(kScriptSlotRenderImage) != nullptr && s_ImageFilterHooks.removeImageFilter != nullptr)
        s_ImageFilterHooks.removeImageFilter(*this);
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    // OnDisable is owed only to a script that has had its Awake.
    if (m_DidAwake != 0 && IsWrapperAlive(instance))
    {
        CallMethodInactive(kScriptSlotOnDisable);
        if (IsWrapperAlive(instance))
            CallMethodInactive(kScriptSlotOnDisableInternal);
    }
    // The wrapper test stands first so that GetMethod is not called on a behaviour that OnDisable
    // destroyed.
    if (IsWrapperAlive(instance) &&
        (GetMethod(kScriptSlotCoroutineStart) != nullptr || GetMethod(kScriptSlotCoroutineMain) != nullptr))
    {
        // A pending Start must not fire while the behaviour is out of the managers. AddToManager
        // schedules it again, and m_DidStart keeps it from running twice.
        if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
            manager->CancelDelayedCalls(PPtr<Object>(this), &MonoBehaviour::DelayedStartCall);
    }
}

void MonoBehaviour::Deactivate(int operation)
{
    // Operation 1 leaves coroutines running; other values stop them.
    if (operation != 1)
        StopAllCoroutinesHook();
    Super::Deactivate(operation);
}

void MonoBehaviour::BeforeComponentDestroy()
{
    // Reached when script code run by the calls below, such as OnDestroy, destroys the same object
    // again. The second entry is reported and makes no callbacks.
    if (m_IsDestroying != 0)
    {
        LogMessage(
            "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
            0, "", 0, kErrorMode);
        return;
    }
    m_IsDestroying = 1;
    ScriptingObjectPtr instance = GetInstance();
    // A script that never had Awake gets neither OnDisable nor OnDestroy.
    if (instance == nullptr || m_DidAwake == 0)
        return;
    // Other kinds get their OnDisable from RemoveFromManager, so only scriptable objects are given
    // it here.
    if (GetScriptKind() == kScriptKindScriptableObject)
    {
        CallMethodInactive(kScriptSlotOnDisable);
        if (IsWrapperAlive(instance))
            CallMethodInactive(kScriptSlotOnDisableInternal);
    }
    if (IsWrapperAlive(instance))
        CallMethodInactive(kScriptSlotOnDestroy);
}

uint32_t MonoBehaviour::ComputeMessageMask()
{
    const MessageDispatchTable* table = GetMessageDispatchTablePtr();
    if (GetInstance() == nullptr || table == nullptr)
        return 0;
    auto has = [&](const char* name)
    {
        const int id = FindMessage(*table, name);
        // An unknown name gives a negative ID; the test keeps it from indexing a slot ahead of the
        // message range.
        return id >= 0 && GetMethod(kScriptSlotFirstMessage + id) != nullptr;
    };
    // A script with OnCollisionEnter and OnAnimatorMove gets 2 | 64 = 66.
    uint32_t mask = 0;
    if (has("OnCollisionStay"))
        mask |= 1;
    if (has("OnCollisionEnter") || has("OnCollisionExit"))
        mask |= 2;
    if (has("OnWillRenderObject"))
        mask |= 16;
    if (has("OnAnimatorMove"))
        mask |= 64;
    if (has("OnAnimatorIK"))
        mask |= 128;
    // The three 2D collision messages share one bit, while OnCollisionStay has its own: a script
    // with only OnCollisionStay gives 1, one with only OnCollisionStay2D gives 256.
    if (has("OnCollisionEnter2D") || has("OnCollisionExit2D") || has("OnCollisionStay2D"))
        mask |= 256;
    return mask;
}

IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

void RegisterMonoBehaviourClass()
{
    AttachBuiltClass(MonoBehaviour::GetClassIDStatic(), &DescribeBuiltClass<MonoBehaviour>);
}
