#pragma once
// MonoBehaviour (114): the component that carries one script instance and calls its lifecycle
// methods (constructor, Awake, OnEnable, Start, FixedUpdate/Update/LateUpdate, OnDisable,
// OnDestroy) through the class's method cache, by slot. Without a game object it is the native
// half of a ScriptableObject (kind 1). Main thread only.
#include <cstdint>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Mono/Serialization/ScriptFieldSerialization.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/PPtr.h"

class MonoScript;
class MonoBehaviour;

// A behaviour's membership in one of the script lists below or a coroutine's in its owner's list:
// previous/next null while in no list; a head links to itself when empty.
typedef BehaviourListNode ScriptListNode;

// The entry points of coroutines and script message delivery, which live in their own files.
// Their code installs them at start-up (before the classes initialise); each may stay null: then
// nothing is stopped, a Start that returns an enumerator starts nothing, and registered engine
// messages reach no script.
struct MonoBehaviourHooks
{
    // MonoBehaviour::StopAllCoroutines.
    void (*stopAllCoroutines)(MonoBehaviour& behaviour) = nullptr;
    // MonoBehaviour::InvokeMethodOrCoroutineChecked: invoke with an optional argument, log an
    // exception (null then), start a coroutine from an enumerator result.
    ScriptingObjectPtr (*invokeMethodOrCoroutineChecked)(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                                         ScriptingObjectPtr argument) = nullptr;
    // MonoBehaviour::HandleNotifyMessage: the script handler of the message registry.
    void (*handleNotifyMessage)(MonoBehaviour& behaviour, int messageID, MessageData& data) = nullptr;
};
// The structure is copied; a null pointer inside keeps that entry null.
void SetMonoBehaviourHooks(const MonoBehaviourHooks& hooks);

// The audio module's custom filter of a behaviour whose class has "OnAudioFilterRead" (made by
// the audio module at its first request and kept here, opaque). The audio module installs these;
// without them no behaviour ever has a filter.
struct MonoBehaviourAudioHooks
{
    // Deletes the filter: stops the source that plays through it and releases its unit, which
    // waits for a filter callback in flight. Runs first in the behaviour's destructor.
    void (*destroyFilter)(void* filter) = nullptr;
    // Enable and disable: the unit's bypass follows the behaviour.
    void (*setFilterBypass)(void* filter, bool bypass) = nullptr;
};
void SetMonoBehaviourAudioHooks(const MonoBehaviourAudioHooks& hooks);

// The immediate-mode GUI's participant of a behaviour whose class has OnGUI (made by the GUI at
// the behaviour's first addition and kept here, opaque). The GUI installs these; without them
// the behaviour only joins the GUI list below.
struct MonoBehaviourGUIHooks
{
    // Links the behaviour into the GUI manager, making its participant when there is none.
    void (*addBehaviour)(MonoBehaviour& behaviour) = nullptr;
    // Unlinks it; the participant stays for the next addition.
    void (*removeBehaviour)(void* participant) = nullptr;
    // Deletes the participant with its control-id state. Runs in the behaviour's destructor.
    void (*destroyBehaviour)(void* participant) = nullptr;
};
void SetMonoBehaviourGUIHooks(const MonoBehaviourGUIHooks& hooks);
// The cameras' image filters, which sit above this library: the camera module installs these;
// without them a behaviour with OnRenderImage filters nothing.
struct MonoBehaviourImageFilterHooks
{
    // Adds the behaviour's OnRenderImage to the camera of its game object (none: nothing).
    void (*addImageFilter)(MonoBehaviour& behaviour, bool transformsToLDR, bool afterOpaque) = nullptr;
    void (*removeImageFilter)(MonoBehaviour& behaviour) = nullptr;
};
void SetMonoBehaviourImageFilterHooks(const MonoBehaviourImageFilterHooks& hooks);

class MonoBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    MonoBehaviour(int memLabel, int creationMode);
    // Unbinds the instance under the object-table lock and stops the coroutines.
    ~MonoBehaviour() override;

    // Registers the script message handler and the enabled-flag animation binding.
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void ResetFromContext() override { CallResetIfEditing(); }
    // The game object's name when attached, else m_Name.
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool HasPerObjectLayout() const override { return true; }

    uint32_t ComputeMessageMask() override;
    void BeforeComponentDestroy() override;
    void Deactivate(int operation) override;

    void Update() override { CallUpdateMethod(kScriptSlotUpdate); }
    // The camera's filter callback: Start first, then OnRenderImage (source, destination).
    void RenderImageFilter(Object* source, Object* destination);
    void LateUpdate() override { CallUpdateMethod(kScriptSlotLateUpdate); }
    void FixedUpdate() override { CallUpdateMethod(kScriptSlotFixedUpdate); }
    void AddToManager() override;
    void RemoveFromManager() override;
    // Returns whether the current event was used (no GUI state exists here: false).
    virtual bool RunOnGUI(int first, int second);

    // Binding.
    // Same reference: only the missing-script check. Otherwise binds the script's class.
    void SetScript(int scriptInstanceID, ScriptingObjectPtr instance = nullptr);
    void SetScript(MonoScript* script, ScriptingObjectPtr instance = nullptr);
    // For a class given without a script asset; the registered script of the class wins.
    void SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance = nullptr);
    void SetClassAndInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void CopyScriptBindingFrom(MonoBehaviour& other);
    // The cache's class; logs the missing-script warning when there is none.
    ScriptingClassPtr CheckMissingScript();
    void RebuildMonoInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void ReleaseMonoInstance();

    // Queries.
    int GetScriptInstanceID() const { return m_Script.GetInstanceID(); }
    // Null when unset or gone.
    MonoScript* GetScript() const;
    ScriptingClassPtr GetClass() const
    {
        return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr;
    }
    int GetScriptKind() const { return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptKind() : -1; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    core::string GetScriptClassName() const;
    core::string GetScriptFullClassName() const;
    // The bound script instance (the cached managed object), or null.
    ScriptingObjectPtr GetInstance() const { return GetCachedScriptingObject(); }
    // True when the instance's class is the one the script gives today.
    bool IsBoundToItsScriptClass() const;
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    bool IsDestroying() const { return m_IsDestroying != 0; }
    int GetExecutionOrder() const;
    // The cache's method of a slot; null without an instance binding.
    ScriptingMethodPtr GetMethod(int slot) const
    {
        return (m_Methods != nullptr && uint32_t(slot) < m_Methods->Size()) ? (*m_Methods)[slot] : nullptr;
    }
    // The cache's method of exactly that name; null without an instance.
    ScriptingMethodPtr FindMethod(const char* name) const;
    // AttributeHelperEngine.GetRequiredComponents of the class; null when nothing is required.
    ScriptingArrayPtr GetRequiredComponents() const;

    // Calls.
    // The method with no arguments on the instance, whatever the game object's state; an
    // exception is logged with this behaviour as context. False only when it threw.
    bool CallMethodInactive(ScriptingMethodPtr method);
    bool CallMethodInactive(int slot) { return CallMethodInactive(GetMethod(slot)); }
    // A parameterless method of that name (static or instance, base classes included).
    bool CallMethodByName(const char* name);
    void CallUpdateMethod(int slot);
    void CallOnRenderObject();
    void CallAwake();
    void CallResetIfEditing();
    // Main, then Start, once; runs before the first Update, OnGUI or OnRenderObject.
    void EnsureStarted();
    static void DelayedStartCall(Object* behaviour, void* userData);
    // Unused-asset collection: OnDisable for a scriptable object; whether the instance lives on.
    bool DisableScriptableObjectForUnload();
    // True with an instance and a handler in slot 21 + id (the script query of the registry).
    bool WillHandleMessage(int messageID) const;

    // Coroutine list of the coroutine code (Coroutine.cpp).
    ScriptListNode& GetCoroutineList() { return m_CoroutineList; }

    // The audio module's custom filter, or null.
    void* GetAudioCustomFilter() const { return m_AudioCustomFilter; }
    void SetAudioCustomFilter(void* filter) { m_AudioCustomFilter = filter; }

    // The GUI's participant, or null.
    void* GetGUIParticipant() const { return m_GUIParticipant; }
    void SetGUIParticipant(void* participant) { m_GUIParticipant = participant; }

    // Lists of the script-rendered and the OnGUI behaviours, for the render and GUI passes.
    static ScriptListNode& GetRenderObjectList();
    static ScriptListNode& GetGUIList();

private:
    void StopAllCoroutinesHook();

    // What an update pass reads sits right after the base class's fields, so that a call touches
    // the fewest cache lines of the behaviour: the flags, the method table and the three nodes.
    uint8_t m_DidAwake;
    uint8_t m_DidStart;
    uint8_t m_UseGUILayout;
    uint8_t m_IsDestroying;
    const MonoScriptCache::Methods* m_Methods;
    BehaviourManagerNode m_UpdateNode;
    BehaviourManagerNode m_FixedUpdateNode;
    BehaviourManagerNode m_LateUpdateNode;
    PPtr<MonoScript> m_Script;
    MonoScriptCache* m_ScriptCache; // one reference held
    ScriptListNode m_CoroutineList;
    ScriptListNode m_GUINode;
    ScriptListNode m_RenderNode;
    core::string m_Name;
    void* m_AudioCustomFilter;
    void* m_GUIParticipant;
};

template <class TransferFunction> void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const int previousScript = m_Script.GetInstanceID();
    transfer.Transfer(m_Script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", 1);
    transfer.Align();
    // A script reference read or remapped rebinds the instance. Data read again for the script
    // that is bound keeps the instance and its handle: only its fields are read.
    const bool keepInstance = transfer.IsReading() && m_Script.GetInstanceID() == previousScript &&
                              GetInstance() != nullptr && IsBoundToItsScriptClass();
    if ((transfer.IsReading() && !keepInstance) ||
        (transfer.IsRemapPPtrTransfer() && m_Script.GetInstanceID() != previousScript))
    {
        const int script = m_Script.GetInstanceID();
        m_Script = PPtr<MonoScript>();
        SetScript(script);
    }
    // The managed instance's fields follow the native part.
    TransferScriptInstanceFields(*this, transfer);
}

// Attaches MonoBehaviour's describer to its row of the class table.
void RegisterMonoBehaviourClass();
