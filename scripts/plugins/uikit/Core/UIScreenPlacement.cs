using VeltoEngine;

// The rectangles the screen anchor and the screen stretch follow.
public static class UIScreenPlacement
{
    // The virtual screen of a panel without clipping, centred on the origin.
    public static Rect VirtualScreen(UIScaleRoot root)
    {
        float screenW = (float)Screen.width;
        float screenH = (float)Screen.height;
        float s = root ? (float)root.activeHeight / screenH * 0.5F : 0.5F;
        return new Rect(-screenW * s, -screenH * s, screenW * s * 2F, screenH * s * 2F);
    }

    public static Rect ClipArea(UIPanel panel)
    {
        Vector4 c = panel.effectiveClipRect;
        return new Rect(c.x - c.z * 0.5F, c.y - c.w * 0.5F, c.z, c.w);
    }

    public static Rect FromBounds(Bounds b)
    {
        Vector3 min = b.min;
        Vector3 size = b.size;
        return new Rect(min.x, min.y, size.x, size.y);
    }

    // The bounds of the active widgets under t, in relativeTo's space; empty at its origin without any.
    public static Bounds WidgetBounds(Transform relativeTo, Transform t)
    {
        UIWidget[] widgets = t.GetComponentsInChildren<UIWidget>();
        if (widgets.Length == 0)
            return new Bounds(Vector3.zero, Vector3.zero);
        Matrix4x4 m = relativeTo.worldToLocalMatrix;
        bool first = true;
        Bounds b = new Bounds(Vector3.zero, Vector3.zero);
        for (int i = 0; i < widgets.Length; i++)
        {
            Vector3[] c = widgets[i].cornersWorld;
            for (int k = 0; k < 4; k++)
            {
                Vector3 p = m.TransformPointAffine(c[k]);
                if (first)
                {
                    b = new Bounds(p, Vector3.zero);
                    first = false;
                }
                else
                {
                    b.Enclose(p);
                }
            }
        }
        return b;
    }

    public static bool AnimationPlaying(Animation anim, bool askEnabled)
    {
        if (!anim)
            return false;
        if (askEnabled && !anim.enabled)
            return false;
        return anim.isPlaying;
    }
}
