#include "Runtime/player/UserAuthorization.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/serialize/AsyncOperation.h"

// Waits for the reply.
class UserAuthorizationManagerOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return m_Done; }
    float GetProgress() const override { return m_Done ? 1.0f : 0.0f; }
    void Complete() { m_Done = true; }

private:
    bool m_Done = false;
};

namespace
{
// A request that had nothing to wait for.
class UserAuthorizationManagerErrorOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }
};
} // namespace

UserAuthorizationManager::~UserAuthorizationManager()
{
    Reset();
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(uint32_t mode)
{
    if (m_PendingMode != 0 || m_PendingOperation != nullptr)
    {
        VELTO_LOG_ERROR("A RequestUserAuthorization is already pending.");
        return new UserAuthorizationManagerErrorOperation();
    }
    if (HasUserAuthorization(mode))
        return new UserAuthorizationManagerErrorOperation();
    m_PendingMode = mode;
    m_PendingOperation = new UserAuthorizationManagerOperation();
    // One reference for the caller, one kept here until the reply.
    m_PendingOperation->Retain();
    return m_PendingOperation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool reply, bool /*remember*/)
{
    if (reply)
        m_GrantedMode |= m_PendingMode;
    m_PendingMode = 0;
    if (m_PendingOperation != nullptr)
    {
        m_PendingOperation->Complete();
        m_PendingOperation->Release();
        m_PendingOperation = nullptr;
    }
}

void UserAuthorizationManager::Reset()
{
    m_GrantedMode = 0;
    m_PendingMode = 0;
    if (m_PendingOperation != nullptr)
    {
        m_PendingOperation->Release();
        m_PendingOperation = nullptr;
    }
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    // Never destroyed: a pending operation is not freed after the allocators are gone.
    static UserAuthorizationManager* s_Manager = new UserAuthorizationManager();
    return *s_Manager;
}
