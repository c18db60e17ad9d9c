// Bodies of VeltoEngine.Application's user authorization calls over UserAuthorizationManager.
#include <mono/metadata/object.h>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/player/UserAuthorization.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
MonoObject* Application_RequestUserAuthorization(int mode)
{
    return WrapOperation(GetCommonScriptingHandles().asyncOperation,
                         GetUserAuthorizationManager().RequestUserAuthorization(mode));
}

MonoBoolean Application_HasUserAuthorization(int mode)
{
    return GetUserAuthorizationManager().HasUserAuthorization(mode) ? 1 : 0;
}

void Application_ReplyToUserAuthorizationRequest(MonoBoolean reply, MonoBoolean remember)
{
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply != 0, remember != 0);
}

int Application_GetUserAuthorizationRequestMode_Internal()
{
    return GetUserAuthorizationManager().GetUserAuthorizationRequestMode();
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(UserAuthorization)
