using System.Collections.Generic;
using VeltoEngine;

// Shows a long or endless list in a scroll view with a few item objects: the children sit in one row
// or column at a fixed spacing, and an item that leaves the view on one side moves to the other end,
// takes its new list index as its name and is refilled through itemRefresh.
public class UIRecycledList : MonoBehaviour
{
    public delegate void ItemRefresher(GameObject item, int slot, int listIndex);

    public ItemRefresher itemRefresh;
    protected Transform ownTransform;
    protected UIPanel ownerPanel;
    protected UIDragScroller scroller;
    protected List<Transform> items = new List<Transform>();
    public int itemSpacing = 100;
    public bool hideOutside = true;
    public int minListIndex;
    public int maxListIndex;
    protected bool isHorizontal;
    protected bool firstPass = true;

    public List<Transform> managedItems
    {
        get { return items; }
    }

    public virtual void Start()
    {
        SortByPosition();
        Wrap();
        if (scroller)
        {
            UIPanel p = scroller.GetComponent<UIPanel>();
            if (p)
                p.clipMovedCallback = OnPanelMoved;
        }
        firstPass = false;
    }

    public virtual void OnPanelMoved(UIPanel panel)
    {
        Wrap();
    }

    public void OnValidate()
    {
        if (maxListIndex < minListIndex)
            maxListIndex = minListIndex;
    }

    private int CompareByX(Transform a, Transform b)
    {
        return a.localPosition.x.CompareTo(b.localPosition.x);
    }

    private int CompareByYDown(Transform a, Transform b)
    {
        return b.localPosition.y.CompareTo(a.localPosition.y);
    }

    private static int CompareByName(Transform a, Transform b)
    {
        return string.Compare(a.name, b.name, System.StringComparison.CurrentCulture);
    }

    private void CollectChildren()
    {
        items.Clear();
        for (int i = 0; i < ownTransform.childCount; i++)
            items.Add(ownTransform.GetChild(i));
    }

    public void SortByPosition()
    {
        if (!FindScroller())
            return;
        CollectChildren();
        if (isHorizontal)
            items.Sort(CompareByX);
        else
            items.Sort(CompareByYDown);
        ResetPositions();
    }

    public void SortByName()
    {
        if (!FindScroller())
            return;
        CollectChildren();
        items.Sort(CompareByName);
        ResetPositions();
    }

    protected bool FindScroller()
    {
        ownTransform = transform;
        ownerPanel = UIKitTools.FindComponentUpwards<UIPanel>(gameObject);
        scroller = ownerPanel ? ownerPanel.GetComponent<UIDragScroller>() : null;
        if (!scroller)
            return false;
        if (scroller.axes == UIDragScroller.ScrollAxes.AlongX)
            isHorizontal = true;
        else if (scroller.axes == UIDragScroller.ScrollAxes.AlongY)
            isHorizontal = false;
        else
            return false;
        return true;
    }

    protected void ResetPositions()
    {
        for (int i = 0; i < items.Count; i++)
        {
            float at = (float)(i * itemSpacing);
            items[i].localPosition = isHorizontal ? new Vector3(at, 0F, 0F) : new Vector3(0F, -at, 0F);
        }
    }

    private int ListIndexAt(float coordinate)
    {
        return Mathf.RoundToInt(coordinate / (float)itemSpacing);
    }

    public virtual void RefreshItem(Transform item, int slot)
    {
        // Without a spacing there is no index to compute.
        if (itemRefresh == null || itemSpacing <= 0)
            return;
        bool alongY = scroller && scroller.axes == UIDragScroller.ScrollAxes.AlongY;
        itemRefresh(item.gameObject, slot, ListIndexAt(alongY ? item.localPosition.y : item.localPosition.x));
    }

    private bool InRange(int index)
    {
        return minListIndex == maxListIndex || (index >= minListIndex && index <= maxListIndex);
    }

    public void Wrap()
    {
        // A spacing of 0 or less has no row to wrap along.
        if (!ownerPanel || itemSpacing <= 0)
            return;
        float extents = (float)(itemSpacing * items.Count) * 0.5F;
        float span = extents * 2F;
        Vector3[] world = ownerPanel.cornersWorld;
        Vector3 c0 = ownTransform.InverseTransformPoint(world[0]);
        Vector3 c2 = ownTransform.InverseTransformPoint(world[2]);
        Vector3 centre = Vector3.Lerp(c0, c2, 0.5F);
        bool allInRange = true;
        float spacing = (float)itemSpacing;
        float lower = (isHorizontal ? c0.x : c0.y) - spacing;
        float upper = (isHorizontal ? c2.x : c2.y) + spacing;
        Vector2 clipOffset = ownerPanel.clipOffset;
        Vector3 contentPos = ownTransform.localPosition;
        for (int i = 0; i < items.Count; i++)
        {
            Transform t = items[i];
            Vector3 pos = t.localPosition;
            float along = isHorizontal ? pos.x : pos.y;
            float d = along - (isHorizontal ? centre.x : centre.y);
            if (d < -extents || d > extents)
            {
                float moved = along + (d < -extents ? span : -span);
                d = moved - (isHorizontal ? centre.x : centre.y);
                int index = ListIndexAt(moved);
                if (InRange(index))
                {
                    t.localPosition = isHorizontal ? new Vector3(moved, pos.y, pos.z) : new Vector3(pos.x, moved, pos.z);
                    RefreshItem(t, i);
                    t.name = index.ToString(System.Globalization.CultureInfo.InvariantCulture);
                }
                else
                {
                    allInRange = false;
                }
            }
            else if (firstPass)
            {
                RefreshItem(t, i);
            }
            if (hideOutside)
            {
                d += isHorizontal ? clipOffset.x - contentPos.x : clipOffset.y - contentPos.y;
                if (!UICamera.IsPressedObject(t.gameObject))
                    UIKitTools.SetTreeActive(t.gameObject, d > lower && d < upper, false);
            }
        }
        if (scroller)
            scroller.keepInsideView = !allInRange;
    }
}
