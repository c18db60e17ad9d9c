using VeltoEngine;

// Keeps a row of copies of one background piece under the camera at the piece's depth: one copy is
// carried from one end to the other when the view reaches an end, and the row is laid out afresh
// when the camera has left it entirely.
public class BackgroundStrip : MonoBehaviour
{
    public ObjectGrid grid;
    public Transform cachedTransform;
    public Transform cameraTransform;
    public Bounds viewBounds;
    public float halfSpan;

    // The piece's bounds: every renderer of the prefab and its children, all zero with none.
    public static Bounds MeasurePiece(GameObject piece)
    {
        Renderer[] renderers = piece != null ? piece.GetComponentsInChildren<Renderer>() : new Renderer[0];
        Bounds b = new Bounds(Vector3.zero, Vector3.zero);
        for (int i = 0; i < renderers.Length; i++)
        {
            if (i == 0)
                b = renderers[i].bounds;
            else
                b.Enclose(renderers[i].bounds);
        }
        return b;
    }

    private void Start()
    {
        cachedTransform = transform;
        if (grid == null || grid.prefab == null)
        {
            Debug.LogError("BackgroundStrip " + name + ": no background piece to repeat, the strip is off");
            enabled = false;
            return;
        }
        Bounds b = MeasurePiece(grid.prefab);
        if (!(b.size.x > 0F))
        {
            Debug.LogError("BackgroundStrip " + name + ": the piece " + grid.prefab.name +
                           " has no renderer wider than 0, the strip is off");
            enabled = false;
            return;
        }
        Camera main = Camera.main;
        cameraTransform = main != null ? main.transform : null;
        GameCamera view = GameCamera.Instance;
        if (view == null || cameraTransform == null)
        {
            Debug.LogError("BackgroundStrip " + name + ": needs the main camera and the game camera, the strip is off");
            enabled = false;
            return;
        }
        // Measured from the camera pulled back as far as it goes, so no end of the row ever shows.
        float distance = b.max.z - cameraTransform.position.z + view.pullbackDistance;
        Layout(b, view.WidestViewBoundsAt(distance));
        grid.Build(grid.prefab.transform.position + Vector3.right * halfSpan, cachedTransform, true);
    }

    // Sizes the row for a piece of bounds b under the widest view.
    public void Layout(Bounds b, Bounds widest)
    {
        Vector3 cell = b.size;
        cell.y = 10000F;
        grid.cellSize = cell;
        viewBounds = widest;
        viewBounds.center = new Vector3(widest.center.x, widest.center.y, b.center.z);
        viewBounds.extents = new Vector3(widest.extents.x, 20000F, b.extents.z);
        grid.columnCount = (int)Mathf.Ceil(viewBounds.size.x / b.size.x) + 1;
        grid.rowCount = 1;
        halfSpan = b.size.x / 2F * (grid.columnCount - 1);
    }

    private static bool Overlap(Bounds a, Bounds b)
    {
        Vector3 amin = a.min;
        Vector3 amax = a.max;
        Vector3 bmin = b.min;
        Vector3 bmax = b.max;
        return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y &&
               amin.z <= bmax.z && bmin.z <= amax.z;
    }

    // One scroll or one re-layout at most; the right end is tested first.
    public void Step(Vector3 cameraPosition)
    {
        viewBounds.center = new Vector3(cameraPosition.x, cameraPosition.y, grid.bounds.center.z);
        if (!Overlap(viewBounds, grid.bounds))
        {
            Vector3 own = cachedTransform.position;
            grid.Relayout(new Vector3(cameraPosition.x, own.y, own.z) + Vector3.right * halfSpan);
            return;
        }
        if (viewBounds.max.x >= grid.bounds.max.x)
            grid.ScrollRight();
        else if (viewBounds.min.x <= grid.bounds.min.x)
            grid.ScrollLeft();
    }

    private void Update()
    {
        Step(cameraTransform.position);
    }
}
