#if VELTO_DEV_MENU
using VeltoEngine;

// The developer menu. Skeleton: the switch that keeps a run from ending while a tool drives the game.
public class DeveloperMenu : SceneSingleton<DeveloperMenu>
{
    public bool levelDebugSwitch;
}
#endif
