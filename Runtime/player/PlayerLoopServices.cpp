/*
 * Keeps one pointer to the loop's services that starts at a built-in instance and is never null,
 * so the getter dereferences it unchecked.
 */
#include "Runtime/player/PlayerLoopServices.h"

#include "Runtime/core/utility/FrameCode.h"

namespace
{
IPlayerLoopServices s_DefaultServices;
IPlayerLoopServices* s_Services = &s_DefaultServices;
} // namespace

IPlayerLoopServices::~IPlayerLoopServices() {}

VELTO_FRAME_CODE IPlayerLoopServices& GetPlayerLoopServices()
{
    return *s_Services;
}

void SetPlayerLoopServices(IPlayerLoopServices* services)
{
    s_Services = services != nullptr ? services : &s_DefaultServices;
}
