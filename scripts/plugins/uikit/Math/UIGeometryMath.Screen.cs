using VeltoEngine;

// Widget tree bounds in world space, hit distances to screen quads, pivot codes from offsets,
// screen and world points in UI space, momentum damping, angle steps and pivot-aware resizing.
public static partial class UIGeometryMath
{
    public static Bounds WorldWidgetBounds(Transform t)
    {
        if (!t)
            return new Bounds(Vector3.zero, Vector3.zero);
        UIWidget[] widgets = t.GetComponentsInChildren<UIWidget>();
        if (widgets.Length == 0)
            return new Bounds(t.position, Vector3.zero);
        Vector3 min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
        Vector3 max = new Vector3(float.MinValue, float.MinValue, float.MinValue);
        for (int i = 0; i < widgets.Length; i++)
        {
            if (!widgets[i].enabled)
                continue;
            Vector3[] corners = widgets[i].cornersWorld;
            for (int k = 0; k < 4; k++)
            {
                min = Vector3.Min(min, corners[k]);
                max = Vector3.Max(max, corners[k]);
            }
        }
        Bounds b = new Bounds(Vector3.zero, Vector3.zero);
        b.SetMinMax(min, max);
        return b;
    }

    public static float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b)
    {
        Vector2 d = b - a;
        float len2 = d.x * d.x + d.y * d.y;
        if (len2 == 0F)
            return Vector2.Distance(p, a);
        Vector2 pa = p - a;
        float t = (pa.x * d.x + pa.y * d.y) / len2;
        if (t < 0F)
            return Vector2.Distance(p, a);
        if (t > 1F)
            return Vector2.Distance(p, b);
        return Vector2.Distance(p, a + d * t);
    }

    public static float DistanceToQuad(Vector2[] corners, Vector2 p)
    {
        bool inside = false;
        for (int i = 0, j = 4; i < 5; j = i++)
        {
            Vector2 ci = corners[i % 4];
            Vector2 cj = corners[j % 4];
            if ((ci.y > p.y) != (cj.y > p.y) && p.x < (cj.x - ci.x) * (p.y - ci.y) / (cj.y - ci.y) + ci.x)
                inside = !inside;
        }
        if (inside)
            return 0F;
        float best = float.MaxValue;
        for (int i = 0; i < 4; i++)
        {
            float d = DistanceToSegment(p, corners[i], corners[(i + 1) % 4]);
            if (d < best)
                best = d;
        }
        return best;
    }

    public static float DistanceToQuad(Vector3[] worldCorners, Vector2 p, Camera cam)
    {
        Vector2[] screen = new Vector2[4];
        for (int i = 0; i < 4; i++)
        {
            Vector3 s = cam.WorldToScreenPoint(worldCorners[i]);
            screen[i] = new Vector2(s.x, s.y);
        }
        return DistanceToQuad(screen, p);
    }

    public static int OffsetToPivot(Vector2 offset)
    {
        int column = offset.x == 0F ? 0 : offset.x == 1F ? 2 : 1;
        int row = offset.y == 0F ? 2 : offset.y == 1F ? 0 : 1;
        return row * 3 + column;
    }

    public static Vector2 ScreenToLocal(Vector2 pos, Transform t)
    {
        Vector3 w;
        if (!ScreenToWorld(pos, t, out w))
            return pos;
        Vector3 local = t.InverseTransformPoint(w);
        return new Vector2(local.x, local.y);
    }

    public static Vector2 ScreenToParentLocal(Vector2 pos, Transform t)
    {
        Vector3 w;
        if (!ScreenToWorld(pos, t, out w))
            return pos;
        Transform space = t.parent ? t.parent : t;
        Vector3 local = space.InverseTransformPoint(w);
        return new Vector2(local.x, local.y);
    }

    private static bool ScreenToWorld(Vector2 pos, Transform t, out Vector3 world)
    {
        world = Vector3.zero;
        Camera cam = UIKitTools.CameraSeeingLayer(t.gameObject.layer);
        if (!cam)
        {
            Debug.LogWarning(UIKitConstants.NoCameraForLayerWarning + t.gameObject.layer);
            return false;
        }
        world = cam.ScreenToWorldPoint(new Vector3(pos.x, pos.y, 0F));
        return true;
    }

    public static Vector3 WorldToUiLocal(Vector3 world, Camera worldCamera, Camera uiCamera, Transform relativeTo)
    {
        Vector3 v = worldCamera.WorldToViewportPoint(world);
        Vector3 w = uiCamera.ViewportToWorldPoint(v);
        if (!relativeTo || !relativeTo.parent)
            return w;
        return relativeTo.parent.InverseTransformPoint(w);
    }

    public static void PlaceOver(Transform t, Vector3 world, Camera worldCamera, Camera uiCamera)
    {
        Vector3 v = worldCamera.WorldToViewportPoint(world);
        Vector3 w = uiCamera.ViewportToWorldPoint(v);
        t.localPosition = t.parent ? t.parent.InverseTransformPoint(w) : w;
    }

    public static void PlaceOver(Transform t, Vector3 world, Camera worldCamera)
    {
        Camera ui = UIKitTools.CameraSeeingLayer(t.gameObject.layer);
        if (ui && worldCamera)
            PlaceOver(t, world, worldCamera, ui);
    }

    public static void PlaceOver(Transform t, Transform target)
    {
        Camera worldCamera = UIKitTools.CameraSeeingLayer(target.gameObject.layer);
        Camera ui = UIKitTools.CameraSeeingLayer(t.gameObject.layer);
        if (worldCamera && ui)
            PlaceOver(t, target.position, worldCamera, ui);
    }

    // The distance to move this frame; the velocity loses what it moved.
    public static Vector3 DampVelocity(ref Vector3 velocity, float strength, float dt)
    {
        float total;
        float scale = DampScale(strength, dt, out total);
        Vector3 result = velocity * scale;
        velocity = velocity * total;
        return result;
    }

    public static Vector2 DampVelocity(ref Vector2 velocity, float strength, float dt)
    {
        float total;
        float scale = DampScale(strength, dt, out total);
        Vector2 result = velocity * scale;
        velocity = velocity * total;
        return result;
    }

    // The share of the velocity moved over dt and the share it keeps. Without damping (strength 0)
    // it keeps all of it and moves at it undamped, the limit of the damped sum.
    private static float DampScale(float strength, float dt, out float total)
    {
        int ms = SpringSteps(dt);
        float f = 1F - strength * 0.001F;
        total = Mathf.Pow(f, (float)ms);
        float log = Mathf.Log(f);
        return (log == 0F ? (float)ms : (total - 1F) / log) * 0.06F;
    }

    public static Quaternion SpringStep(Quaternion from, Quaternion to, float strength, float dt)
    {
        return Quaternion.Slerp(from, to, SpringFactor(strength, dt));
    }

    public static float TurnToward(float from, float to, float maxStep)
    {
        float d = NormalizeDegrees(to - from);
        if (Mathf.Abs(d) <= maxStep)
            return from + d;
        return from + maxStep * (d >= 0F ? 1F : -1F);
    }

    public static void ResizeFromPivot(UIWidget w, int pivot, float x, float y, int minWidth, int minHeight)
    {
        ResizeFromPivot(w, pivot, x, y, minWidth, minHeight, 100000, 100000);
    }

    // Drags the edge or corner that the pivot code names by (x, y); for the centre, x and y are the
    // wanted size and both edges move by half the change.
    public static void ResizeFromPivot(UIWidget w, int pivot, float x, float y, int minWidth, int minHeight,
                                       int maxWidth, int maxHeight)
    {
        if (pivot == 4)
        {
            int dx = Mathf.RoundToInt(x - (float)w.width);
            int dy = Mathf.RoundToInt(y - (float)w.height);
            dx -= dx & 1;
            dy -= dy & 1;
            if ((dx | dy) != 0)
                AdjustEdges(w, (float)(-dx >> 1), (float)(-dy >> 1), (float)(dx >> 1), (float)(dy >> 1), minWidth,
                            minHeight);
            return;
        }
        Vector3 d = Quaternion.Inverse(w.cachedTransform.localRotation) * new Vector3(x, y, 0F);
        float l = 0F, b = 0F, r = 0F, t = 0F;
        switch (pivot)
        {
            case 0: l = d.x; t = d.y; break;
            case 1: t = d.y; break;
            case 2: r = d.x; t = d.y; break;
            case 3: l = d.x; break;
            case 5: r = d.x; break;
            case 6: l = d.x; b = d.y; break;
            case 7: b = d.y; break;
            case 8: r = d.x; b = d.y; break;
        }
        AdjustEdges(w, l, b, r, t, minWidth, minHeight, maxWidth, maxHeight);
    }
}
