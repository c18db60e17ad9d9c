using VeltoEngine;

// Frame-rate independent springs (1000 steps a second, at most one second a frame), whole-unit
// widget moves and widget bounds.
public static partial class UIGeometryMath
{
    private static int SpringSteps(float dt)
    {
        float capped = dt > 1F ? 1F : dt;
        return Mathf.RoundToInt(capped * 1000F);
    }

    public static float SpringFactor(float strength, float dt)
    {
        int ms = SpringSteps(dt);
        float s = 0.001F * strength;
        float c = 0F;
        for (int i = 0; i < ms; i++)
            c = Mathf.Lerp(c, 1F, s);
        return c;
    }

    public static float SpringStep(float from, float to, float strength, float dt)
    {
        int ms = SpringSteps(dt);
        float s = 0.001F * strength;
        for (int i = 0; i < ms; i++)
            from = Mathf.Lerp(from, to, s);
        return from;
    }

    public static Vector3 SpringStep(Vector3 from, Vector3 to, float strength, float dt)
    {
        return Vector3.Lerp(from, to, SpringFactor(strength, dt));
    }

    public static Vector2 SpringStep(Vector2 from, Vector2 to, float strength, float dt)
    {
        return Vector2.Lerp(from, to, SpringFactor(strength, dt));
    }

    public static void MoveWidget(UIElementBase element, float x, float y)
    {
        if (!element)
            return;
        int ix = Mathf.FloorToInt(x + 0.5F);
        int iy = Mathf.FloorToInt(y + 0.5F);
        Transform t = element.cachedTransform;
        t.localPosition = t.localPosition + new Vector3((float)ix, (float)iy, 0F);
        int moved = 0;
        if (element.anchorLeft.target)
        {
            element.anchorLeft.offset += ix;
            moved++;
        }
        if (element.anchorRight.target)
        {
            element.anchorRight.offset += ix;
            moved++;
        }
        if (element.anchorBottom.target)
        {
            element.anchorBottom.offset += iy;
            moved++;
        }
        if (element.anchorTop.target)
        {
            element.anchorTop.offset += iy;
            moved++;
        }
        if (moved != 0)
            element.RunAnchorPassNow();
    }

    public static Bounds RelativeWidgetBounds(Transform relativeTo, Transform content)
    {
        return RelativeWidgetBounds(relativeTo, content, false);
    }

    // The box of the widgets under content in relativeTo's space; a clipping panel below content counts
    // as its clip corners.
    public static Bounds RelativeWidgetBounds(Transform relativeTo, Transform content, bool includeInactive)
    {
        if (!relativeTo || !content)
            return new Bounds(Vector3.zero, Vector3.zero);
        Matrix4x4 toLocal = relativeTo.worldToLocalMatrix;
        Vector3 min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
        Vector3 max = new Vector3(float.MinValue, float.MinValue, float.MinValue);
        bool found = false;
        AccumulateWidgetBounds(content, includeInactive, true, toLocal, ref min, ref max, ref found);
        if (!found)
            return new Bounds(Vector3.zero, Vector3.zero);
        Bounds b = new Bounds(Vector3.zero, Vector3.zero);
        b.SetMinMax(min, max);
        return b;
    }

    private static void AccumulateWidgetBounds(Transform node, bool includeInactive, bool isRoot, Matrix4x4 toLocal,
                                               ref Vector3 min, ref Vector3 max, ref bool found)
    {
        if (!node)
            return;
        if (!includeInactive && !node.gameObject.activeInHierarchy)
            return;
        UIPanel panel = isRoot ? null : node.GetComponent<UIPanel>();
        if (panel && !panel.enabled)
            return;
        if (panel && panel.clipping != UIClipKind.None)
        {
            AddCorners(panel.cornersWorld, toLocal, ref min, ref max);
            found = true;
            return;
        }
        UIWidget w = node.GetComponent<UIWidget>();
        if (w && w.enabled)
        {
            AddCorners(w.cornersWorld, toLocal, ref min, ref max);
            found = true;
        }
        for (int i = 0; i < node.childCount; i++)
            AccumulateWidgetBounds(node.GetChild(i), includeInactive, false, toLocal, ref min, ref max, ref found);
    }

    private static void AddCorners(Vector3[] corners, Matrix4x4 toLocal, ref Vector3 min, ref Vector3 max)
    {
        for (int i = 0; i < 4; i++)
        {
            Vector3 p = toLocal.TransformPointAffine(corners[i]);
            min = Vector3.Min(min, p);
            max = Vector3.Max(max, p);
        }
    }
}
