using System.Collections.Generic;
using VeltoEngine;

// The root of the in-game interface. Skeleton: holds the busy-object list, the default page time and
// the UI screen size that screens read; the relayout and touch handling are not built yet.
public class HudController : SceneSingleton<HudController>
{
    public List<GameObject> blockers = new List<GameObject>();
    public float defaultFadeTime = 0.5F;
    public Vector2 scaledSize;

    public bool HasBlockers()
    {
        return blockers.Count > 0;
    }
}
