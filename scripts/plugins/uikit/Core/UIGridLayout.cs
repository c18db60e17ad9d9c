using System;
using System.Collections.Generic;
using VeltoEngine;

// Rows and columns sized by their widest and tallest member; arranges at start and on request only.
public class UIGridLayout : UIComponentBase
{
    public enum Growth
    {
        GrowDown = 0,
        GrowUp = 1,
    }

    public enum ChildOrder
    {
        Unsorted = 0,
        ByName = 1,
        LeftToRight = 2,
        TopToBottom = 3,
        ByComparer = 4,
    }

    public UICallbackHandler afterArrange;
    public Comparison<Transform> childComparer;
    protected UIPanel ownerPanel;
    public int columnLimit;
    public Growth growth = Growth.GrowDown;
    public ChildOrder childOrder = ChildOrder.Unsorted;
    public int blockPivot;
    public int cellPivot;
    public bool skipInactive = true;
    public bool stayInsidePanel;
    public Vector2 cellMargin = Vector2.zero;
    protected bool isInitialised;
    public bool arrangePending;

    // True asks for an arrangement at the next update; false changes nothing.
    public void RequestArrange(bool request)
    {
        if (!request)
            return;
        arrangePending = true;
        enabled = true;
    }

    // The layout that arranges the object (itself or the nearest above it); without one the caller's
    // request flag is switched off.
    public static UIGridLayout RequestArrangeFor(GameObject go, UIGridLayout known, ref bool requesting)
    {
        UIGridLayout layout = known ? known : UIKitTools.FindComponentUpwards<UIGridLayout>(go);
        if (!layout)
        {
            requesting = false;
            return null;
        }
        layout.RequestArrange(true);
        return layout;
    }

    public static int CompareByName(Transform a, Transform b)
    {
        return string.Compare(a.gameObject.name, b.gameObject.name, StringComparison.CurrentCulture);
    }

    public static int CompareLeftToRight(Transform a, Transform b)
    {
        return a.localPosition.x.CompareTo(b.localPosition.x);
    }

    public static int CompareTopToBottom(Transform a, Transform b)
    {
        return b.localPosition.y.CompareTo(a.localPosition.y);
    }

    public virtual void Arrange()
    {
        if (Application.isPlaying && !isInitialised && UIKitTools.IsLive(this))
            Initialise();
        arrangePending = false;
        List<Transform> list = GetChildList();
        if (list.Count > 0)
            PlaceChildren(list);
        if (stayInsidePanel && ownerPanel)
        {
            ownerPanel.KeepInsideClip(transform, true);
            UIDragScroller scroller = ownerPanel.GetComponent<UIDragScroller>();
            if (scroller)
                scroller.RefreshScrollBars(true);
        }
        if (afterArrange != null)
            afterArrange();
    }

    public void Update()
    {
        if (arrangePending)
            Arrange();
        enabled = false;
    }

    protected virtual void Initialise()
    {
        isInitialised = true;
        ownerPanel = UIKitTools.FindComponentUpwards<UIPanel>(gameObject);
    }

    public void Start()
    {
        Initialise();
        Arrange();
        enabled = false;
    }

    public void OnValidate()
    {
        if (!Application.isPlaying && UIKitTools.IsLive(this))
            Arrange();
    }

    protected virtual void OrderByName(List<Transform> list)
    {
        list.Sort(CompareByName);
    }

    public List<Transform> GetChildList()
    {
        Transform t = transform;
        List<Transform> list = new List<Transform>();
        for (int i = 0; i < t.childCount; i++)
        {
            Transform child = t.GetChild(i);
            if (!skipInactive || (child && child.gameObject.activeInHierarchy))
                list.Add(child);
        }
        switch (childOrder)
        {
            case ChildOrder.ByName: list.Sort(CompareByName); break;
            case ChildOrder.LeftToRight: list.Sort(CompareLeftToRight); break;
            case ChildOrder.TopToBottom: list.Sort(CompareTopToBottom); break;
            case ChildOrder.ByComparer:
                if (childComparer != null)
                    list.Sort(childComparer);
                else
                    OrderByName(list);
                break;
        }
        return list;
    }

    private static float ClampedLerp(float a, float b, float t)
    {
        float k = Mathf.Clamp01(t);
        return a + (b - a) * k;
    }

    private void PlaceChildren(List<Transform> list)
    {
        int n = list.Count;
        int limit = columnLimit;
        int rows = limit > 0 ? n / limit + 1 : 1;
        int columns = limit > 0 ? limit : n;
        Bounds[,] cells = new Bounds[rows, columns];
        Bounds[] columnBounds = new Bounds[columns];
        Bounds[] rowBounds = new Bounds[rows];

        int x = 0;
        int y = 0;
        for (int i = 0; i < n; i++)
        {
            Transform child = list[i];
            Bounds b = UIGeometryMath.RelativeWidgetBounds(child, !skipInactive);
            Vector3 scale = child.localScale;
            b.SetMinMax(Vector3.Scale(b.min, scale), Vector3.Scale(b.max, scale));
            cells[y, x] = b;
            columnBounds[x].Enclose(b);
            rowBounds[y].Enclose(b);
            x++;
            if (limit > 0 && x >= limit)
            {
                x = 0;
                y++;
            }
        }

        x = 0;
        y = 0;
        float ox = 0F;
        float oy = 0F;
        Vector2 p = UIGeometryMath.PivotToOffset(cellPivot);
        Vector2 m = cellMargin;
        for (int i = 0; i < n; i++)
        {
            Transform child = list[i];
            Bounds b = cells[y, x];
            Bounds col = columnBounds[x];
            Bounds row = rowBounds[y];
            Vector3 bSize = b.size;
            Vector3 colSize = col.size;
            Vector3 rowSize = row.size;
            Vector3 ext = b.extents;
            Vector3 ctr = b.center;
            Vector3 pos = child.localPosition;
            pos.x = ox + ext.x - ctr.x - (ClampedLerp(0F, bSize.x - colSize.x, p.x) - m.x);
            if (growth == Growth.GrowDown)
                pos.y = -oy - ext.y - ctr.y + (ClampedLerp(bSize.y - rowSize.y, 0F, p.y) - m.y);
            else
                pos.y = oy + ext.y - ctr.y - (ClampedLerp(0F, bSize.y - rowSize.y, p.y) - m.y);
            child.localPosition = pos;

            ox = ox + colSize.x + 2F * m.x;
            x++;
            if (limit > 0 && x >= limit)
            {
                x = 0;
                y++;
                ox = 0F;
                oy = oy + rowSize.y + 2F * m.y;
            }
        }

        if (blockPivot != 0)
        {
            Vector2 q = UIGeometryMath.PivotToOffset(blockPivot);
            Vector3 size = UIGeometryMath.RelativeWidgetBounds(transform).size;
            ShiftChildren(transform, ClampedLerp(0F, size.x, q.x), ClampedLerp(-size.y, 0F, q.y));
        }
    }

    // Moves every child (also those left out of the arrangement) so the pivot of the whole block sits
    // at the origin; running springs have their targets moved instead.
    internal static void ShiftChildren(Transform t, float fx, float fy)
    {
        for (int i = 0; i < t.childCount; i++)
        {
            Transform child = t.GetChild(i);
            UISpringMover mover = child.GetComponent<UISpringMover>();
            if (mover)
            {
                Vector3 target = mover.targetPosition;
                target.x = target.x - fx;
                target.y = target.y - fy;
                mover.targetPosition = target;
            }
            else
            {
                Vector3 pos = child.localPosition;
                pos.x = pos.x - fx;
                pos.y = pos.y - fy;
                child.localPosition = pos;
            }
        }
    }
}
