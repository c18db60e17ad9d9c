using VeltoEngine;

// The in-play heads-up display. Skeleton: holds the pursuit marker that the pursuit director fades.
public class PlayHud : PersistentSingleton<PlayHud>
{
    public GameObject extraIndicator;
}
