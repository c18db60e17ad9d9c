#include "Runtime/player/UserAuthorization.h"

#include "Host/app/Device.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/MonoGUIBehaviour.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/BuiltinResources.h"

namespace
{
// What the device's user has allowed before the player starts (both modes unless the host says
// otherwise).
int InitialGrantedModes()
{
    return GetDeviceSettings().grantedCaptureModes;
}

const char kDialogScript[] = "UserAuthorizationDialog";

// The dialog's script lives in the built-in resources, not in the scene's script list: it joins the
// list before the dialog object is made, so that the component is found by its class name.
void RegisterDialogScript()
{
    ScriptingManager* scripting = GetScriptingManagerIfExists();
    if (scripting == nullptr)
        return;
    if (Object* script = GetBuiltinResourceTable().GetResource(kClassIDMonoScript, kDialogScript))
        scripting->RegisterScript(script);
}

GUIBehaviour* AuthorizationDialogParticipant()
{
    MonoBehaviour* behaviour =
        dynamic_cast<MonoBehaviour*>(GetUserAuthorizationManager().GetAuthorizationDialog());
    return behaviour != nullptr ? GetOrMakeGUIParticipant(*behaviour) : nullptr;
}
} // namespace

// The pending request: done once the manager has no requested modes left.
class UserAuthorizationManager::Operation : public AsyncOperation
{
public:
    explicit Operation(const UserAuthorizationManager& manager) : m_Manager(manager) {}
    bool IsDone() const override { return m_Manager.m_RequestedModes == 0; }
    float GetProgress() const override { return 0.0F; }

private:
    const UserAuthorizationManager& m_Manager;
};

// Answers refused or granted requests: done at once.
class UserAuthorizationManager::ErrorOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 0.0F; }
};

UserAuthorizationManager::UserAuthorizationManager()
    : m_GrantedModes(InitialGrantedModes()), m_RequestedModes(0), m_PendingOperation(nullptr),
      m_DialogObject(0)
{
}

void UserAuthorizationManager::Reset()
{
    if (m_PendingOperation != nullptr)
        m_PendingOperation->Release();
    if (Object* dialog = Object::IDToPointer(m_DialogObject))
        DestroyObjectChecked(dialog);
    m_GrantedModes = InitialGrantedModes();
    m_RequestedModes = 0;
    m_PendingOperation = nullptr;
    m_DialogObject = 0;
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int mode)
{
    if (m_PendingOperation != nullptr)
    {
        VELTO_LOG_ERROR("A RequestUserAuthorization is already pending.");
        return new ErrorOperation();
    }
    if (!HasUserAuthorization(mode))
    {
        m_RequestedModes = mode;
        m_PendingOperation = new Operation(*this);
        // One reference for the manager, one for the caller.
        m_PendingOperation->Retain();
        return m_PendingOperation;
    }
    return new ErrorOperation();
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted, bool /*remember*/)
{
    // One answer per request: a late tap on a dialog that has answered already (or on one left
    // from an earlier request) must not grant anything.
    if (m_PendingOperation == nullptr)
    {
        LogMessage("ReplyToUserAuthorizationRequest: no request is pending, the reply is ignored.", 0, "",
                   __LINE__, 0x200);
        return;
    }
    if (granted)
        m_GrantedModes |= m_RequestedModes;
    m_RequestedModes = 0;
    AsyncOperation* operation = m_PendingOperation;
    m_PendingOperation = nullptr;
    operation->InvokeCoroutine();
    operation->Release();
}

Object* UserAuthorizationManager::GetAuthorizationDialog()
{
    if (m_PendingOperation == nullptr)
    {
        if (Object* dialog = Object::IDToPointer(m_DialogObject))
            DestroyObjectChecked(dialog);
        m_DialogObject = 0;
        return nullptr;
    }
    if (Object::IDToPointer(m_DialogObject) == nullptr)
    {
        RegisterDialogScript();
        Velto::GameObject* dialog =
            CreateGameObjectWithComponents("", "Transform", kDialogScript, static_cast<const char*>(nullptr));
        if (dialog == nullptr)
            return nullptr;
        m_DialogObject = dialog->GetInstanceID();
        dialog->SetHideFlags(1);
    }
    Velto::GameObject* dialog = dynamic_cast<Velto::GameObject*>(Object::IDToPointer(m_DialogObject));
    Velto::Component* behaviour =
        dialog != nullptr ? dialog->FindComponentOfExactClass(kClassIDMonoBehaviour) : nullptr;
    return behaviour;
}

void InstallUserAuthorizationDialog()
{
    GUIManagerHooks hooks = GetGUIManagerHooks();
    hooks.authorizationDialog = &AuthorizationDialogParticipant;
    SetGUIManagerHooks(hooks);
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    static UserAuthorizationManager s_Manager;
    return s_Manager;
}
