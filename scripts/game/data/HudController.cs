using System.Collections.Generic;
using VeltoEngine;

// The root of the in-game interface. Skeleton: holds the busy-object list, the default page time and
// the UI screen size and scale that screens read, and records page requests; the relayout, touch
// handling and page showing are not built yet.
public class HudController : SceneSingleton<HudController>
{
    public List<GameObject> blockers = new List<GameObject>();
    public float defaultFadeTime = 0.5F;
    public Vector2 scaledSize;
    public float uiScale = 1F;
    public UIScaleRoot uiRoot;
    public bool touchHeld;

    public List<string> fadeRequests = new List<string>();

    public void FadeScreen(PageHolder holder, bool show, float duration, float delay)
    {
        fadeRequests.Add((holder != null ? holder.name : "none") + " " + show + " " + duration + " " + delay);
    }

    public bool HasBlockers()
    {
        return blockers.Count > 0;
    }
}
