using VeltoEngine;

// Pivots, density-corrected sizes and edge moves of widgets.
public static partial class UIGeometryMath
{
    public static Vector2 PivotToOffset(int pivot)
    {
        float x = 0F;
        float y = 0F;
        if (pivot == 1 || pivot == 4 || pivot == 7)
            x = 0.5F;
        else if (pivot == 2 || pivot == 5 || pivot == 8)
            x = 1F;
        if (pivot == 3 || pivot == 4 || pivot == 5)
            y = 0.5F;
        else if (pivot == 0 || pivot == 1 || pivot == 2)
            y = 1F;
        return new Vector2(x, y);
    }

    // A dpi of 0 or below means the device did not report one.
    public static int ScaleForDensity(float height)
    {
        float dpi = Screen.dpi;
        if (dpi <= 0F)
        {
            int platform = (int)Application.platform;
            dpi = platform == 8 || platform == 11 ? 160F : 96F;
        }
        int result = Mathf.RoundToInt(height * 96F / dpi);
        if ((result & 1) == 1)
            result++;
        return result;
    }

    public static void AdjustEdges(UIWidget w, float left, float bottom, float right, float top)
    {
        AdjustEdges(w, left, bottom, right, top, 2, 2, 100000, 100000);
    }

    public static void AdjustEdges(UIWidget w, float left, float bottom, float right, float top, int minWidth,
                                   int minHeight)
    {
        AdjustEdges(w, left, bottom, right, top, minWidth, minHeight, 100000, 100000);
    }

    // Moves the edges by whole units, keeping the pivot, the size limits and the anchors consistent.
    public static void AdjustEdges(UIWidget w, float left, float bottom, float right, float top, int minWidth,
                                   int minHeight, int maxWidth, int maxHeight)
    {
        Vector2 piv = w.pivotOffset;
        Transform t = w.cachedTransform;
        Quaternion rot = t.localRotation;
        int l = Mathf.FloorToInt(left + 0.5F);
        int b = Mathf.FloorToInt(bottom + 0.5F);
        int r = Mathf.FloorToInt(right + 0.5F);
        int tp = Mathf.FloorToInt(top + 0.5F);
        if (piv.x == 0.5F && (l == 0 || r == 0))
        {
            l = (l >> 1) << 1;
            r = (r >> 1) << 1;
        }
        if (piv.y == 0.5F && (b == 0 || tp == 0))
        {
            b = (b >> 1) << 1;
            tp = (tp >> 1) << 1;
        }
        Vector3 tl = rot * new Vector3((float)l, (float)tp, 0F);
        Vector3 tr = rot * new Vector3((float)r, (float)tp, 0F);
        Vector3 bl = rot * new Vector3((float)l, (float)b, 0F);
        Vector3 br = rot * new Vector3((float)r, (float)b, 0F);
        Vector3 lv = rot * new Vector3((float)l, 0F, 0F);
        Vector3 rv = rot * new Vector3((float)r, 0F, 0F);
        Vector3 tv = rot * new Vector3(0F, (float)tp, 0F);
        Vector3 bv = rot * new Vector3(0F, (float)b, 0F);
        Vector3 offset = Vector3.zero;
        if (piv.x == 0F && piv.y == 1F)
            offset = tl;
        else if (piv.x == 1F && piv.y == 0F)
            offset = br;
        else if (piv.x == 0F && piv.y == 0F)
            offset = bl;
        else if (piv.x == 1F && piv.y == 1F)
            offset = tr;
        else if (piv.x == 0F && piv.y == 0.5F)
            offset = lv + (tv + bv) * 0.5F;
        else if (piv.x == 1F && piv.y == 0.5F)
            offset = rv + (tv + bv) * 0.5F;
        else if (piv.x == 0.5F && piv.y == 1F)
            offset = tv + (lv + rv) * 0.5F;
        else if (piv.x == 0.5F && piv.y == 0F)
            offset = bv + (lv + rv) * 0.5F;
        else if (piv.x == 0.5F && piv.y == 0.5F)
            offset = (lv + rv + tv + bv) * 0.5F;
        minWidth = Mathf.Max(minWidth, w.minimumWidth);
        minHeight = Mathf.Max(minHeight, w.minimumHeight);
        int fw = w.width + r - l;
        int fh = w.height + tp - b;
        Vector3 constraint = Vector3.zero;
        int lw = fw < minWidth ? minWidth : (fw > maxWidth ? maxWidth : fw);
        if (lw != fw)
        {
            if (l != 0)
                constraint.x -= Mathf.Lerp((float)(lw - fw), 0F, piv.x);
            else
                constraint.x += Mathf.Lerp(0F, (float)(lw - fw), piv.x);
            fw = lw;
        }
        int lh = fh < minHeight ? minHeight : (fh > maxHeight ? maxHeight : fh);
        if (lh != fh)
        {
            if (b != 0)
                constraint.y -= Mathf.Lerp((float)(lh - fh), 0F, piv.y);
            else
                constraint.y += Mathf.Lerp(0F, (float)(lh - fh), piv.y);
            fh = lh;
        }
        if (piv.x == 0.5F)
            fw = (fw >> 1) << 1;
        if (piv.y == 0.5F)
            fh = (fh >> 1) << 1;
        Vector3 pos = t.localPosition + offset + rot * constraint;
        t.localPosition = pos;
        w.SetSize(fw, fh);
        w.MoveAnchorsTo(pos.x - piv.x * (float)fw, pos.y - piv.y * (float)fh, (float)fw, (float)fh);
    }
}
