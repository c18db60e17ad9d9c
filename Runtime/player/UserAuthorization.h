#pragma once
// Permission requests from scripts (camera, microphone): the granted bit set, the mode being asked
// for and the one operation waiting for the reply. The shell shows the question and answers with
// ReplyToUserAuthorizationRequest. Main thread only.
#include <cstdint>

class AsyncOperation;

class UserAuthorizationManager
{
public:
    UserAuthorizationManager() = default;
    ~UserAuthorizationManager();
    UserAuthorizationManager(const UserAuthorizationManager&) = delete;
    UserAuthorizationManager& operator=(const UserAuthorizationManager&) = delete;

    // An operation with one reference for the caller. A second request while one is pending, or
    // a mode that is granted already, gives an operation that is complete at once.
    AsyncOperation* RequestUserAuthorization(uint32_t mode);
    // A true reply grants the pending mode; the pending operation completes either way.
    void ReplyToUserAuthorizationRequest(bool reply, bool remember);
    // Every bit of mode granted; a mode of 0 always is.
    bool HasUserAuthorization(uint32_t mode) const { return (m_GrantedMode & mode) == mode; }
    uint32_t GetPendingMode() const { return m_PendingMode; }
    uint32_t GetGrantedMode() const { return m_GrantedMode; }

    // Forgets grants and drops a pending operation (tests).
    void Reset();

private:
    uint32_t m_GrantedMode = 0;
    uint32_t m_PendingMode = 0;
    class UserAuthorizationManagerOperation* m_PendingOperation = nullptr;
};

UserAuthorizationManager& GetUserAuthorizationManager();
