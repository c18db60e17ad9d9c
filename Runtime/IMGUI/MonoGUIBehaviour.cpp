#include "Runtime/IMGUI/MonoGUIBehaviour.h"

#include <mono/jit/jit.h>
#include <mono/metadata/object.h>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/core/utility/Clock.h"

namespace
{
MonoMethod* EngineMethod(const char* className, const char* methodName)
{
    return GetMonoManagerIfExists() != nullptr ? FindMethodInEngineNamespaces(className, methodName)
                                               : nullptr;
}

// A static call; the exception, if any, comes back in `exception`.
MonoObject* CallStatic(MonoMethod* method, void** arguments, MonoObject*& exception)
{
    exception = nullptr;
    if (method == nullptr)
        return nullptr;
    return mono_runtime_invoke(method, nullptr, arguments, &exception);
}

class MonoGUIBehaviour : public GUIBehaviour
{
public:
    explicit MonoGUIBehaviour(MonoBehaviour& behaviour) : m_Behaviour(behaviour) {}

    bool CanRunOnGUI() override
    {
        ScriptingObjectPtr instance = m_Behaviour.GetInstance();
        if (instance == nullptr || m_Behaviour.GetMethod(kScriptSlotGUI) == nullptr)
            return false;
        m_Behaviour.EnsureStarted();
        // Start may have destroyed the behaviour, and this participant with it: the wrapper
        // alone can tell.
        return ScriptingObjectCachedPtrOrNull(instance) != nullptr;
    }
    bool UsesGUILayout() override { return m_Behaviour.GetUseGUILayout(); }
    OwnerGUIState& GetOwnerGUIState() override { return m_Owner; }

    bool InvokeOnGUI(int layoutFlag, bool& handled) override
    {
        static MonoMethod* s_BeginGUI = nullptr;
        static MonoMethod* s_EndGUI = nullptr;
        static MonoMethod* s_EndGUIFromException = nullptr;
        if (s_BeginGUI == nullptr)
        {
            s_BeginGUI = EngineMethod("GUIUtility", "BeginGUI");
            s_EndGUI = EngineMethod("GUIUtility", "EndGUI");
            s_EndGUIFromException = EngineMethod("GUIUtility", "EndGUIFromException");
        }
        const int instanceID = m_Behaviour.GetInstanceID();
        ScriptingObjectPtr instance = m_Behaviour.GetInstance();
        ScriptingMethodPtr onGUI = m_Behaviour.GetMethod(kScriptSlotGUI);
        int skinMode = 0, id = instanceID, layout = layoutFlag;
        void* beginArguments[3] = {&skinMode, &id, &layout};
        MonoObject* exception = nullptr;
        CallStatic(s_BeginGUI, beginArguments, exception);
        if (exception == nullptr && onGUI != nullptr)
            mono_runtime_invoke(onGUI->method, instance, nullptr, &exception);
        if (exception == nullptr)
        {
            void* endArguments[1] = {&layout};
            CallStatic(s_EndGUI, endArguments, exception);
            if (exception == nullptr)
                return true;
        }
        void* handlerArguments[1] = {exception};
        MonoObject* handlerException = nullptr;
        MonoObject* result = CallStatic(s_EndGUIFromException, handlerArguments, handlerException);
        handled = handlerException == nullptr && result != nullptr &&
                  *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
        if (!handled)
            LogScriptingException(exception, instanceID);
        return false;
    }

private:
    MonoBehaviour& m_Behaviour;
    OwnerGUIState m_Owner;
};

MonoGUIBehaviour* ParticipantOf(MonoBehaviour& behaviour)
{
    MonoGUIBehaviour* participant = static_cast<MonoGUIBehaviour*>(behaviour.GetGUIParticipant());
    if (participant == nullptr)
    {
        participant = new MonoGUIBehaviour(behaviour);
        behaviour.SetGUIParticipant(participant);
    }
    return participant;
}

void AddBehaviour(MonoBehaviour& behaviour)
{
    GetGUIManager().AddBehaviour(*ParticipantOf(behaviour));
}

void RemoveBehaviour(void* participant)
{
    static_cast<MonoGUIBehaviour*>(participant)->Unlink();
}

void DestroyBehaviour(void* participant)
{
    delete static_cast<MonoGUIBehaviour*>(participant);
}

void MakeMasterEventCurrent()
{
    static MonoMethod* s_Method = nullptr;
    if (s_Method == nullptr)
        s_Method = EngineMethod("Event", "Internal_MakeMasterEventCurrent");
    MonoObject* exception = nullptr;
    CallStatic(s_Method, nullptr, exception);
    if (exception != nullptr)
        LogScriptingException(exception);
}

double RealtimeSinceStartup()
{
    return GetTimeSinceStartup();
}
} // namespace

GUIBehaviour* GetOrMakeGUIParticipant(MonoBehaviour& behaviour)
{
    return ParticipantOf(behaviour);
}

void RegisterIMGUI()
{
    GUIManager::Create();
    MonoBehaviourGUIHooks behaviourHooks;
    behaviourHooks.addBehaviour = &AddBehaviour;
    behaviourHooks.removeBehaviour = &RemoveBehaviour;
    behaviourHooks.destroyBehaviour = &DestroyBehaviour;
    SetMonoBehaviourGUIHooks(behaviourHooks);
    GUIManagerHooks managerHooks = GetGUIManagerHooks();
    managerHooks.makeMasterEventCurrent = &MakeMasterEventCurrent;
    managerHooks.realtimeSinceStartup = &RealtimeSinceStartup;
    SetGUIManagerHooks(managerHooks);
    InstallFrameGUI();
}

void CleanupIMGUI()
{
    UninstallFrameGUI();
    SetGUIManagerHooks(GUIManagerHooks());
    GUIManager::Destroy();
}
