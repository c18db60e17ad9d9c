#if VELTO_DEV_MENU
using VeltoEngine;

// The developer menu of development builds. Skeleton: the state it returns to and the level's debug
// switch.
public class DeveloperMenu : SceneSingleton<DeveloperMenu>
{
    public int returnState;
    public bool levelDebugSwitch;
}
#endif
