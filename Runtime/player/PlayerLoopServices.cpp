#include "Runtime/player/PlayerLoopServices.h"

namespace
{
IPlayerLoopServices s_DefaultServices;
IPlayerLoopServices* s_Services = &s_DefaultServices;
} // namespace

IPlayerLoopServices::~IPlayerLoopServices() {}

IPlayerLoopServices& GetPlayerLoopServices()
{
    return *s_Services;
}

void SetPlayerLoopServices(IPlayerLoopServices* services)
{
    s_Services = services != nullptr ? services : &s_DefaultServices;
}
