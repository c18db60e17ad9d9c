using VeltoEngine;

public static partial class UIGeometryMath
{
    // The corners of every widget on t and below it, in t's space; zero bounds at the origin when there
    // is none.
    public static Bounds RelativeWidgetBounds(Transform t, bool considerInactive)
    {
        if (!t)
            return new Bounds(Vector3.zero, Vector3.zero);
        UIWidget[] widgets = t.GetComponentsInChildren<UIWidget>(considerInactive);
        if (widgets.Length == 0)
            return new Bounds(Vector3.zero, Vector3.zero);
        Matrix4x4 toLocal = t.worldToLocalMatrix;
        bool any = false;
        Bounds b = new Bounds(Vector3.zero, Vector3.zero);
        for (int i = 0; i < widgets.Length; i++)
        {
            UIWidget w = widgets[i];
            if (!considerInactive && !w.enabled)
                continue;
            Vector3[] c = w.cornersWorld;
            for (int j = 0; j < 4; j++)
            {
                Vector3 p = toLocal.TransformPointAffine(c[j]);
                if (any)
                {
                    b.Enclose(p);
                }
                else
                {
                    b = new Bounds(p, Vector3.zero);
                    any = true;
                }
            }
        }
        return b;
    }
}
