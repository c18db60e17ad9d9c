#include "Runtime/player/UserAuthorization.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"

namespace
{
const int kInitialGrantedModes = 3;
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
    : m_GrantedModes(kInitialGrantedModes), m_RequestedModes(0), m_PendingOperation(nullptr),
      m_DialogObject(0)
{
}

void UserAuthorizationManager::Reset()
{
    if (m_PendingOperation != nullptr)
        m_PendingOperation->Release();
    if (Object* dialog = Object::IDToPointer(m_DialogObject))
        DestroyObjectChecked(dialog);
    m_GrantedModes = kInitialGrantedModes;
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
    if (granted)
        m_GrantedModes |= m_RequestedModes;
    m_RequestedModes = 0;
    if (m_PendingOperation == nullptr)
        return;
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
        Velto::GameObject* dialog = CreateGameObjectWithComponents("", "Transform", "UserAuthorizationDialog",
                                                                   static_cast<const char*>(nullptr));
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

UserAuthorizationManager& GetUserAuthorizationManager()
{
    static UserAuthorizationManager s_Manager;
    return s_Manager;
}
