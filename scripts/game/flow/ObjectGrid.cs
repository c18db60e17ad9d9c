using VeltoEngine;

// A field of prefab copies in rows and columns over a rectangle in the XY plane. Scrolling moves the
// row or column that falls off one side to the other side; nothing is created or destroyed.
[System.Serializable]
public class ObjectGrid
{
    internal const string CellNameFormat = "{0} {1}";

    public GameObject prefab;
    public int rowCount;
    public int columnCount;
    public Vector3 cellSize;
    public Bounds bounds;
    public GridRow[] rows;
    public GridRow scratchRow;
    public GridCell scratchCell;

    public void Build(Vector3 centre, Transform parent, bool reusePrefab)
    {
        SetArea(centre);
        rows = new GridRow[rowCount];
        for (int r = 0; r < rowCount; r++)
        {
            rows[r] = new GridRow();
            rows[r].cells = new GridCell[columnCount];
            for (int c = 0; c < columnCount; c++)
            {
                GridCell cell = new GridCell();
                rows[r].cells[c] = cell;
                Vector3 p = CellPosition(r, c);
                if (reusePrefab && r == 0 && c == 0)
                {
                    cell.instance = prefab;
                    prefab.transform.position = p;
                }
                else
                {
                    cell.instance = Object.Instantiate(prefab, p, Quaternion.identity) as GameObject;
                }
                if (cell.instance == null)
                    continue;
                cell.instance.name = string.Format(CellNameFormat, prefab.name, r * c);
                cell.transform = cell.instance.transform;
                cell.transform.parent = parent;
                cell.bounds = new Bounds(cell.transform.position, cellSize);
            }
        }
    }

    public void Relayout(Vector3 centre)
    {
        SetArea(centre);
        for (int r = 0; r < rows.Length; r++)
        {
            for (int c = 0; c < rows[r].cells.Length; c++)
            {
                GridCell cell = rows[r].cells[c];
                Vector3 p = CellPosition(r, c);
                if (cell.transform != null)
                    cell.transform.position = p;
                cell.bounds.center = p;
            }
        }
    }

    public void ScrollRight()
    {
        Vector3 shift = Vector3.right * (columnCount * cellSize.x);
        for (int r = 0; r < rows.Length; r++)
        {
            GridCell[] cells = rows[r].cells;
            scratchCell = cells[0];
            Move(scratchCell, shift);
            for (int c = 1; c < cells.Length; c++)
                cells[c - 1] = cells[c];
            cells[cells.Length - 1] = scratchCell;
        }
        bounds.center = bounds.center + Vector3.right * cellSize.x;
    }

    public void ScrollLeft()
    {
        Vector3 shift = Vector3.left * (columnCount * cellSize.x);
        for (int r = 0; r < rows.Length; r++)
        {
            GridCell[] cells = rows[r].cells;
            scratchCell = cells[cells.Length - 1];
            Move(scratchCell, shift);
            for (int c = cells.Length - 1; c > 0; c--)
                cells[c] = cells[c - 1];
            cells[0] = scratchCell;
        }
        bounds.center = bounds.center + Vector3.left * cellSize.x;
    }

    public void ScrollDown()
    {
        Vector3 shift = Vector3.down * (rowCount * cellSize.y);
        scratchRow = rows[0];
        for (int c = 0; c < scratchRow.cells.Length; c++)
            Move(scratchRow.cells[c], shift);
        for (int r = 1; r < rows.Length; r++)
            rows[r - 1] = rows[r];
        rows[rows.Length - 1] = scratchRow;
        bounds.center = bounds.center + Vector3.down * cellSize.y;
    }

    public void ScrollUp()
    {
        Vector3 shift = Vector3.up * (rowCount * cellSize.y);
        scratchRow = rows[rows.Length - 1];
        for (int c = 0; c < scratchRow.cells.Length; c++)
            Move(scratchRow.cells[c], shift);
        for (int r = rows.Length - 1; r > 0; r--)
            rows[r] = rows[r - 1];
        rows[0] = scratchRow;
        bounds.center = bounds.center + Vector3.up * cellSize.y;
    }

    // A grid read from a scene has its counts but an empty row list until it is built.
    public int CellCount()
    {
        return rows != null && rows.Length == rowCount ? rowCount * columnCount : 0;
    }

    public GridCell GetCell(int index)
    {
        if (rows == null)
            return null;
        return rows[index / columnCount].cells[index % columnCount];
    }

    private void SetArea(Vector3 centre)
    {
        bounds.center = centre;
        bounds.extents = new Vector3(columnCount * cellSize.x / 2F, rowCount * cellSize.y / 2F, 0F);
    }

    // Row 0 at the top, column 0 at the left.
    private Vector3 CellPosition(int r, int c)
    {
        Vector3 topLeft = new Vector3(bounds.min.x + cellSize.x / 2F, bounds.max.y - cellSize.y / 2F, bounds.max.z);
        return topLeft - Vector3.up * (cellSize.y * r) + Vector3.right * (cellSize.x * c);
    }

    private static void Move(GridCell cell, Vector3 shift)
    {
        if (cell.transform != null)
            cell.transform.position = cell.transform.position + shift;
        cell.bounds.center = cell.bounds.center + shift;
    }
}

[System.Serializable]
public class GridRow
{
    public GridCell[] cells;
}

[System.Serializable]
public class GridCell
{
    public GameObject instance;
    public Transform transform;
    public ParticleSystem particles;
    public Bounds bounds;
}
