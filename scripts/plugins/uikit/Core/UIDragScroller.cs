using VeltoEngine;

// The drag-scrolled panel's face that the panel calls; dragging, momentum and the scroll bars
// themselves come with the scroll behaviours.
public class UIDragScroller : MonoBehaviour
{
    public virtual void RefreshScrollBars(bool remeasure)
    {
    }

    public void RefreshScrollBars()
    {
        RefreshScrollBars(true);
    }

    // The clip window changed size or place: the bars must be measured again.
    public virtual void OnClipRectChanged()
    {
        RefreshScrollBars(true);
    }
}
