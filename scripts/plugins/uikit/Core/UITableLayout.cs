using System;
using System.Collections.Generic;
using VeltoEngine;

// Fixed-size cells filled line by line, optionally sorted and sprung into place; arranges at start and
// on request only.
public class UITableLayout : UIComponentBase
{
    public enum Flow
    {
        RowsFirst = 0,
        ColumnsFirst = 1,
        SnapToCells = 2,
    }

    public enum SortOrder
    {
        Unsorted = 0,
        ByName = 1,
        ByX = 2,
        ByY = 3,
        ByCallback = 4,
    }

    public UICallbackHandler arrangedHandler;
    public Comparison<Transform> customCompare;
    private UIPanel ownerPanel;
    public Flow flow = Flow.RowsFirst;
    public SortOrder sortOrder = SortOrder.Unsorted;
    public int alignPivot;
    public int perLine;
    public float cellSizeX = 200F;
    public float cellSizeY = 200F;
    public bool animated;
    public bool skipInactive;
    public bool stayInsidePanel;
    public bool legacySorted;
    public bool arrangePending;
    private bool isSetUp;

    // True asks for a re-arrangement at the next update; false changes nothing.
    public bool arrangeRequest
    {
        set
        {
            if (!value)
                return;
            arrangePending = true;
            enabled = true;
        }
    }

    public static int CompareByName(Transform a, Transform b)
    {
        return string.Compare(a.gameObject.name, b.gameObject.name, StringComparison.CurrentCulture);
    }

    public static int CompareByX(Transform a, Transform b)
    {
        return a.localPosition.x.CompareTo(b.localPosition.x);
    }

    public static int CompareByY(Transform a, Transform b)
    {
        return b.localPosition.y.CompareTo(a.localPosition.y);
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
        if (sortOrder == SortOrder.Unsorted || flow == Flow.SnapToCells)
            return list;
        switch (sortOrder)
        {
            case SortOrder.ByName: list.Sort(CompareByName); break;
            case SortOrder.ByX: list.Sort(CompareByX); break;
            case SortOrder.ByY: list.Sort(CompareByY); break;
            case SortOrder.ByCallback:
                if (customCompare != null)
                    list.Sort(customCompare);
                else
                    SortCustom(list);
                break;
        }
        return list;
    }

    public Transform GetChild(int index)
    {
        List<Transform> list = GetChildList();
        return index >= 0 && index < list.Count ? list[index] : null;
    }

    public int GetIndex(Transform item)
    {
        return GetChildList().IndexOf(item);
    }

    public void AddChild(Transform item)
    {
        AddChild(item, true);
    }

    public void AddChild(Transform item, bool sort)
    {
        if (!item)
            return;
        item.parent = transform;
        LayOut(GetChildList());
    }

    public bool RemoveChild(Transform item)
    {
        List<Transform> list = GetChildList();
        if (!item || !list.Remove(item))
            return false;
        LayOut(list);
        return true;
    }

    public virtual void ArrangeChildren()
    {
        if (Application.isPlaying && !isSetUp && gameObject.activeInHierarchy)
            Setup();
        if (legacySorted)
        {
            legacySorted = false;
            if (sortOrder == SortOrder.Unsorted)
                sortOrder = SortOrder.ByName;
        }
        LayOut(GetChildList());
        if (stayInsidePanel && ownerPanel)
        {
            ownerPanel.KeepInsideClip(transform, true);
            UIDragScroller scroller = ownerPanel.GetComponent<UIDragScroller>();
            if (scroller)
                scroller.RefreshScrollBars(true);
        }
        if (arrangedHandler != null)
            arrangedHandler();
    }

    protected virtual void SortCustom(List<Transform> list)
    {
    }

    public void Update()
    {
        ArrangeChildren();
        enabled = false;
    }

    public void Start()
    {
        if (!isSetUp)
            Setup();
        bool wasAnimated = animated;
        animated = false;
        try
        {
            ArrangeChildren();
        }
        finally
        {
            animated = wasAnimated;
        }
        enabled = false;
    }

    protected virtual void Setup()
    {
        isSetUp = true;
        ownerPanel = UIKitTools.FindComponentUpwards<UIPanel>(gameObject);
    }

    public void OnValidate()
    {
        if (!Application.isPlaying && UIKitTools.IsLive(this))
            ArrangeChildren();
    }

    private static float Snap(float value, float cell)
    {
        float cells = Mathf.Round(value / cell);
        return cell * cells;
    }

    private void LayOut(List<Transform> list)
    {
        arrangePending = false;
        int x = 0;
        int y = 0;
        int maxX = 0;
        int maxY = 0;
        bool playing = Application.isPlaying;
        for (int i = 0; i < list.Count; i++)
        {
            Transform item = list[i];
            Vector3 current = item.localPosition;
            Vector3 pos = current;
            if (flow == Flow.SnapToCells)
            {
                if (cellSizeX > 0F)
                    pos.x = Snap(pos.x, cellSizeX);
                if (cellSizeY > 0F)
                    pos.y = Snap(pos.y, cellSizeY);
            }
            else if (flow == Flow.RowsFirst)
            {
                pos.x = cellSizeX * x;
                pos.y = -cellSizeY * y;
            }
            else
            {
                pos.x = cellSizeX * y;
                pos.y = -cellSizeY * x;
            }
            if (animated && playing && (pos - current).lengthSquared >= 0.0001F)
            {
                UISpringMover mover = UISpringMover.Begin(item.gameObject, pos, 15F);
                if (mover)
                {
                    mover.useUnscaledTime = true;
                    mover.refreshScrollBars = true;
                }
            }
            else
            {
                item.localPosition = pos;
            }
            maxX = Math.Max(x, maxX);
            maxY = Math.Max(y, maxY);
            x++;
            if (perLine > 0 && x >= perLine)
            {
                x = 0;
                y++;
            }
        }

        if (alignPivot == 0)
            return;
        Vector2 offset = UIGeometryMath.PivotToOffset(alignPivot);
        int across = flow == Flow.RowsFirst ? maxX : maxY;
        int down = flow == Flow.RowsFirst ? maxY : maxX;
        float fx = Mathf.Lerp(0F, across * cellSizeX, offset.x);
        float fy = Mathf.Lerp(-down * cellSizeY, 0F, offset.y);
        Transform t = transform;
        for (int i = 0; i < t.childCount; i++)
        {
            Transform child = t.GetChild(i);
            UISpringMover mover = child.GetComponent<UISpringMover>();
            if (mover && mover.enabled)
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
