using VeltoEngine;

// Resizes a widget by dragging one of its corners or sides, within size limits.
public class UIDragResizer : MonoBehaviour
{
    public UIWidget resizeTarget;
    public int handle = 8;
    public int minWidth = 100;
    public int minHeight = 100;
    public int maxWidth = 100000;
    public int maxHeight = 100000;

    private Plane dragPlane;
    private Vector3 startPoint;
    private Vector3 startLocal;
    private int startWidth;
    private int startHeight;
    private bool isDragging;

    private bool HitPlane(out Vector3 hit)
    {
        hit = Vector3.zero;
        Ray ray = UICamera.pointerRay;
        float distance;
        if (!dragPlane.IntersectRay(ray, out distance))
            return false;
        hit = ray.PointAt(distance);
        return true;
    }

    public void OnDragBegin()
    {
        if (!resizeTarget)
            return;
        Vector3[] corners = resizeTarget.cornersWorld;
        dragPlane = new Plane(corners[0], corners[1], corners[3]);
        Vector3 hit;
        if (!HitPlane(out hit))
            return;
        startPoint = hit;
        startLocal = resizeTarget.cachedTransform.localPosition;
        startWidth = resizeTarget.width;
        startHeight = resizeTarget.height;
        isDragging = true;
    }

    public void OnDragMove(Vector2 delta)
    {
        if (!isDragging || !resizeTarget)
            return;
        Vector3 hit;
        if (!HitPlane(out hit))
            return;
        Transform t = resizeTarget.cachedTransform;
        t.localPosition = startLocal;
        resizeTarget.width = startWidth;
        resizeTarget.height = startHeight;
        t.position = t.position + (hit - startPoint);
        Vector3 offset = Quaternion.Inverse(t.localRotation) * (t.localPosition - startLocal);
        t.localPosition = startLocal;
        UIGeometryMath.ResizeFromPivot(resizeTarget, handle, offset.x, offset.y, minWidth, minHeight, maxWidth, maxHeight);
    }

    public void OnDragFinish()
    {
        isDragging = false;
    }
}
