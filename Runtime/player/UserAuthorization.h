#pragma once
// Requests for permission to use capture devices. The modes start as the device settings grant
// them (bits 1 and 2 by default), so a request normally completes at once; a mode not yet granted
// keeps the request pending, and the immediate-mode GUI then shows the dialog object (a hidden
// game object with a "UserAuthorizationDialog" script) until a reply arrives. Main thread only.
#include "Runtime/serialize/AsyncOperation.h"

class MonoBehaviour;
class Object;

class UserAuthorizationManager
{
public:
    UserAuthorizationManager();

    // A new reference for the caller. A second request while one is pending is refused with a
    // logged error and an operation that is done at once; the first stays pending.
    AsyncOperation* RequestUserAuthorization(int mode);
    // The second flag is not used. Only the first reply to a pending request counts: without one
    // pending the reply is ignored with a warning.
    void ReplyToUserAuthorizationRequest(bool granted, bool remember = false);
    bool HasUserAuthorization(int mode) const { return (m_GrantedModes & mode) == mode; }
    int GetUserAuthorizationRequestMode() const { return m_RequestedModes; }
    // Asked by the GUI on every event pass: creates the dialog object for a pending request,
    // destroys it once none is pending; the dialog's script behaviour or null.
    Object* GetAuthorizationDialog();

    int GetGrantedModes() const { return m_GrantedModes; }
    bool HasPendingRequest() const { return m_PendingOperation != nullptr; }
    int GetDialogInstanceID() const { return m_DialogObject; }
    // Back to the start state (tests).
    void Reset();

private:
    class Operation;
    class ErrorOperation;

    int m_GrantedModes;
    int m_RequestedModes;
    AsyncOperation* m_PendingOperation;
    int m_DialogObject;
};

UserAuthorizationManager& GetUserAuthorizationManager();

// Has the GUI manager send its events to the dialog alone while a request is pending.
void InstallUserAuthorizationDialog();
