using VeltoEngine;

// Passes the press, drag and wheel messages of the object it sits on to a camera dragger above it.
public class UICameraDragRelay : MonoBehaviour
{
    public UICameraDragger cameraDragger;

    public void Start()
    {
        if (!cameraDragger)
            cameraDragger = UIKitTools.FindComponentUpwards<UICameraDragger>(gameObject);
    }

    private bool Usable()
    {
        return UIKitTools.IsLive(this) && cameraDragger;
    }

    public void OnPressChange(bool down)
    {
        if (Usable())
            cameraDragger.Press(down);
    }

    public void OnDragMove(Vector2 delta)
    {
        if (Usable())
            cameraDragger.Drag(delta);
    }

    public void OnScrollWheel(float delta)
    {
        if (Usable())
            cameraDragger.Scroll(delta);
    }
}

// Passes the press, drag and wheel messages of a list item to the drag-scrolled panel above it; a
// scroller found on its own is looked up again after a release, as the item may have changed lists.
public class UIScrollDragRelay : MonoBehaviour
{
    public UIDragScroller dragScroller;
    public UIDragScroller legacyScroller;
    private Transform cachedTransform;
    private UIDragScroller lastScroller;
    private bool autoFound;
    private bool hasStarted;

    private void FindScroller()
    {
        if (!cachedTransform)
            cachedTransform = transform;
        UIDragScroller above = UIKitTools.FindComponentUpwards<UIDragScroller>(cachedTransform);
        if (!dragScroller)
        {
            dragScroller = above;
            autoFound = true;
        }
        else if (dragScroller == above)
        {
            autoFound = true;
        }
        lastScroller = dragScroller;
    }

    public void Start()
    {
        hasStarted = true;
        FindScroller();
    }

    public void OnEnable()
    {
        cachedTransform = transform;
        if (!dragScroller && legacyScroller)
        {
            dragScroller = legacyScroller;
            legacyScroller = null;
        }
        if (hasStarted && (autoFound || !lastScroller))
            FindScroller();
    }

    private bool Usable()
    {
        return dragScroller && UIKitTools.IsLive(this);
    }

    public void OnPressChange(bool down)
    {
        if (autoFound && lastScroller != dragScroller)
        {
            lastScroller = dragScroller;
            autoFound = false;
        }
        if (!Usable())
            return;
        dragScroller.PressContent(down);
        if (!down && autoFound)
        {
            dragScroller = null;
            FindScroller();
        }
    }

    public void OnDragMove(Vector2 delta)
    {
        if (Usable())
            dragScroller.DragContent();
    }

    public void OnScrollWheel(float delta)
    {
        if (Usable())
            dragScroller.ScrollContent(delta);
    }
}
