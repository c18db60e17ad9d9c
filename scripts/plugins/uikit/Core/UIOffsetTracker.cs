using System.Collections;
using VeltoEngine;

// Keeps the offset of a follower from a widget up to date, frame by frame, while the widget is
// enabled; the flag stops a second run from starting meanwhile.
public class UIOffsetTracker : MonoBehaviour
{
    public GameObject anchor;
    public GameObject follower;
    public Vector3 offset;
    public bool tracking;

    private void OnEnable()
    {
        StartTracking();
    }

    public void StartTracking()
    {
        if (tracking)
            return;
        tracking = true;
        StartCoroutine(TrackWhileEnabled());
    }

    public Vector3 ComputeOffset(UIWidget widget)
    {
        return follower.transform.position - widget.transform.position;
    }

    // A follower destroyed meanwhile ends the run too, so the flag is always cleared.
    public IEnumerator TrackWhileEnabled()
    {
        if (anchor != null && follower != null)
        {
            UIWidget widget = anchor.GetComponent<UIWidget>();
            while (widget != null && widget.enabled && follower != null)
            {
                offset = ComputeOffset(widget);
                yield return null;
            }
        }
        tracking = false;
    }
}
