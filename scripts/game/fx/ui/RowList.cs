using System;
using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;

// Reusable text rows under a container: refilled with Begin, AddRow per row, then Finish.
[Serializable]
public class RowList
{
    private const string AlternateSprite = "RowAlternate";

    public string namePrefix;
    public Transform container;
    public GameObject rowPrefab;
    public UITableLayout table;
    public UIGridLayout grid;
    public GameObject widthSource;
    public GameObject emptyNotice;
    public List<ListRow> rows = new List<ListRow>();
    public int widthMargin = 160;
    public int used;

    private int AvailableWidth()
    {
        if (widthSource == null)
            return 0;
        UIWidget widget = widthSource.GetComponent<UIWidget>();
        return widget != null ? widget.width - widthMargin : 0;
    }

    public void Begin()
    {
        used = 0;
    }

    public ListRow AddRow(string name, bool done)
    {
        return AddRow(name, string.Empty, done, null, false);
    }

    public ListRow AddRow(string name, string value, bool done, string url, bool openAsAppLink)
    {
        int w = AvailableWidth();
        ListRow row = used < rows.Count ? rows[used].Set(name, value, done, w, url, openAsAppLink)
                                        : CreateRow(name, value, done, w, url, openAsAppLink);
        used++;
        return row;
    }

    private ListRow CreateRow(string name, string value, bool done, int w, string url, bool openAsAppLink)
    {
        GameObject clone = rowPrefab != null ? Object.Instantiate(rowPrefab, Vector3.zero, Quaternion.identity) as GameObject
                                             : null;
        ListRow row = clone != null ? clone.GetComponent<ListRow>() : null;
        if (row == null)
        {
            Debug.LogError("RowList " + namePrefix + ": the row prefab is missing or carries no ListRow");
            if (clone != null)
                Object.Destroy(clone);
            return null;
        }
        if (row.rowTransform == null)
            row.rowTransform = clone.transform;
        if (row.rowObject == null)
            row.rowObject = clone;
        int before = rows.Count;
        if (container != null)
        {
            row.rowTransform.parent = container;
            UIKitTools.SetLayerRecursive(clone, container.gameObject.layer);
        }
        row.rowTransform.localRotation = Quaternion.identity;
        row.rowTransform.localScale = Vector3.one;
        row.rowTransform.localPosition = Vector3.zero;
        row.rowObject.name = namePrefix + " " + before + ": " + name;
        row.Set(name, value, done, w, url, openAsAppLink);
        if (row.background != null && widthSource != null)
        {
            row.background.anchorLeft.target = widthSource.transform;
            row.background.anchorRight.target = widthSource.transform;
            row.background.anchorUpdateMode = (UIAnchorUpdateMode)2;
            if (before % 2 == 1)
                row.background.spriteName = AlternateSprite;
        }
        rows.Add(row);
        return row;
    }

    public void Finish()
    {
        for (int i = used; i < rows.Count; i++)
        {
            if (rows[i] != null && rows[i].rowObject != null)
                rows[i].rowObject.SetActive(false);
        }
        if (table != null)
            table.ArrangeChildren();
        ArrangeGrid();
    }

    private void ArrangeGrid()
    {
        if (grid == null)
            return;
        grid.Arrange();
        foreach (Transform child in grid.GetChildList())
            child.localPosition = UIKitTools.RoundVector3(child.localPosition);
    }

    public void FitWidths()
    {
        int w = AvailableWidth();
        foreach (ListRow row in rows)
        {
            if (row != null)
                row.FitWidth(w);
        }
        ArrangeGrid();
    }

    public void SetAllVisible(bool visible)
    {
        foreach (ListRow row in rows)
        {
            if (row != null && row.rowObject != null)
                row.rowObject.SetActive(visible);
        }
    }

    public void Clear()
    {
        List<GameObject> children = new List<GameObject>();
        if (container != null)
        {
            for (int i = 0; i < container.childCount; i++)
                children.Add(container.GetChild(i).gameObject);
        }
        foreach (GameObject child in children)
            Object.DestroyImmediate(child);
        rows.Clear();
        used = 0;
    }
}
