/*
 * Keeps one pointer to the installed services and falls back to a built-in object while it is
 * null, so callers get a usable reference without checking.
 */
#include "Runtime/player/PlayerStartupServices.h"

#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/serialize/UnusedAssets.h"

namespace
{
IPlayerStartupServices s_DefaultStartupServices;
IPlayerStartupServices* s_StartupServices = nullptr;
} // namespace

IPlayerStartupServices::~IPlayerStartupServices() {}

core::string IPlayerStartupServices::GetGpuUnsupportedReason()
{
    // The :: selects the free function; without it this method would call itself.
    return ::GetGpuUnsupportedReason();
}

void IPlayerStartupServices::CollectUnusedAssets()
{
    UnloadUnusedAssets(true);
}

IPlayerStartupServices& GetPlayerStartupServices()
{
    return s_StartupServices != nullptr ? *s_StartupServices : s_DefaultStartupServices;
}

void SetPlayerStartupServices(IPlayerStartupServices* services)
{
    s_StartupServices = services;
}
