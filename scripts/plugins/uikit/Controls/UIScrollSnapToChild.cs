using VeltoEngine;

// Centres the child of a drag-scrolled list nearest to the middle of the view when a drag ends,
// taking the coasting momentum into account.
public class UIScrollSnapToChild : MonoBehaviour
{
    public delegate void CentredHandler(GameObject centred);

    public UICallbackHandler glideFinished;
    public CentredHandler centred;
    protected UIDragScroller scroller;
    protected GameObject centredChild;
    public float glideStrength = 8F;
    public float pageThreshold;

    public GameObject centredObject
    {
        get { return centredChild; }
    }

    public void Start()
    {
        Recenter();
    }

    public void OnEnable()
    {
        if (scroller)
        {
            scroller.snapper = this;
            Recenter();
        }
    }

    public void OnDisable()
    {
        if (scroller)
            scroller.snapper = null;
    }

    public void OnValidate()
    {
        pageThreshold = Mathf.Abs(pageThreshold);
    }

    public void OnScrollDragEnded()
    {
        if (enabled)
            Recenter();
    }

    private bool FindScroller()
    {
        if (scroller)
            return true;
        scroller = UIKitTools.FindComponentUpwards<UIDragScroller>(gameObject);
        if (!scroller)
        {
            Debug.LogWarning(UIKitConstants.SnapNeedsScrollerWarning, this);
            enabled = false;
            return false;
        }
        scroller.snapper = this;
        scroller.dragEnded = OnScrollDragEnded;
        if (scroller.horizontalBar)
            scroller.horizontalBar.dragReleased = OnScrollDragEnded;
        if (scroller.verticalBar)
            scroller.verticalBar.dragReleased = OnScrollDragEnded;
        return true;
    }

    private static Vector3 ViewCentre(UIPanel p)
    {
        Vector3[] corners = p.cornersWorld;
        return (corners[0] + corners[2]) * 0.5F;
    }

    public void Recenter()
    {
        if (!FindScroller())
            return;
        UIPanel p = scroller.panel;
        Transform t = transform;
        if (!p || t.childCount == 0)
            return;
        Vector3 centre = ViewCentre(p);
        Vector3 coast = scroller.momentum * scroller.coastStrength;
        Vector3 travel = UIGeometryMath.DampVelocity(ref coast, 9F, 2F);
        Vector3 pick = centre - travel * 0.01F;
        float best = float.MaxValue;
        Transform chosen = null;
        for (int i = 0; i < t.childCount; i++)
        {
            Transform child = t.GetChild(i);
            if (!child.gameObject.activeInHierarchy)
                continue;
            float d = (child.position - pick).lengthSquared;
            if (d < best)
            {
                best = d;
                chosen = child;
            }
        }
        if (!chosen)
            return;
        UICamera.MouseOrTouch touch = UICamera.currentPointer;
        if (pageThreshold > 0F && touch != null && centredChild && centredChild == chosen.gameObject)
        {
            Vector2 drag = touch.totalDelta;
            float along = scroller.axes == UIDragScroller.ScrollAxes.AlongX ? drag.x
                          : scroller.axes == UIDragScroller.ScrollAxes.AlongY ? drag.y : drag.length;
            if (Mathf.Abs(along) > pageThreshold)
                chosen = PageFrom(chosen, along);
        }
        CenterOn(chosen, centre);
    }

    // Paging walks the sorted children of a table layout: a travel forward goes to the previous item,
    // backward to the next, stopping at the ends.
    private Transform PageFrom(Transform chosen, float along)
    {
        UITableLayout table = GetComponent<UITableLayout>();
        if (!table || table.sortOrder == UITableLayout.SortOrder.Unsorted)
        {
            Debug.LogWarning(UIKitConstants.SnapPagingNeedsTableWarning, this);
            return chosen;
        }
        System.Collections.Generic.List<Transform> items = table.GetChildList();
        int index = items.IndexOf(chosen);
        if (index < 0 || items.Count == 0)
            return chosen;
        if (along > pageThreshold)
            index = index > 0 ? index - 1 : 0;
        else if (along < -pageThreshold)
            index = index + 1 < items.Count ? index + 1 : items.Count - 1;
        return items[index];
    }

    private void CenterOn(Transform item, Vector3 viewCentre)
    {
        UIPanel p = scroller ? scroller.panel : null;
        if (!item || !p)
        {
            centredChild = null;
        }
        else
        {
            centredChild = item.gameObject;
            Transform pt = p.cachedTransform;
            Vector3 offset = pt.InverseTransformPoint(item.position) - pt.InverseTransformPoint(viewCentre);
            if (!scroller.canMoveHorizontally)
                offset.x = 0F;
            if (!scroller.canMoveVertically)
                offset.y = 0F;
            offset.z = 0F;
            UIPanelSpring glide = UIPanelSpring.Begin(p.gameObject, pt.localPosition - offset, glideStrength);
            if (glide)
                glide.onFinished = glideFinished;
        }
        if (centred != null)
            centred(centredChild);
    }

    public void CenterOn(Transform item)
    {
        if (scroller && scroller.panel)
            CenterOn(item, ViewCentre(scroller.panel));
    }
}

// A tap on an item centres it, through the list's snapping behaviour when there is one.
public class UISnapOnTap : MonoBehaviour
{
    public void OnTap()
    {
        UIScrollSnapToChild snap = UIKitTools.FindComponentUpwards<UIScrollSnapToChild>(gameObject);
        UIPanel p = UIKitTools.FindComponentUpwards<UIPanel>(gameObject);
        if (snap)
        {
            if (snap.enabled)
                snap.CenterOn(transform);
            return;
        }
        if (!p || p.clipping == UIClipKind.None)
            return;
        UIDragScroller scroller = p.GetComponent<UIDragScroller>();
        Transform pt = p.cachedTransform;
        Vector3 offset = -pt.InverseTransformPoint(transform.position);
        if (scroller)
        {
            if (!scroller.canMoveHorizontally)
                offset.x = pt.localPosition.x;
            if (!scroller.canMoveVertically)
                offset.y = pt.localPosition.y;
        }
        UIPanelSpring.Begin(p.gameObject, offset, 6F);
    }
}
