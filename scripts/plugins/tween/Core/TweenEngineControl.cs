using VeltoEngine;

// Acting on running tweens by object, GUI rectangle or unique id (slot | generation << 16).
// Everything here fails silently: no match means no effect, false or null.
public partial class TweenEngine
{
    public static void ReleaseSlot(int i)
    {
        if (pool == null || i < 0 || i >= poolSize)
            return;
        TweenDescriptor d = pool[i];
        if (!d.inUse)
            return;
        d.inUse = false;
        if (d.destroyRectOnDone && d.guiRect != null)
            TweenGuiLayers.RemoveElement(d.guiRect.UniqueId());
        searchStart = i;
        if (i + 1 >= usedBound)
        {
            searchStart = 0;
            usedBound = usedBound - 1;
        }
    }

    public static int SlotOfId(int id)
    {
        return id & 0xFFFF;
    }

    // The descriptor an id names when its generation still matches; null otherwise.
    private static TweenDescriptor Matching(int id)
    {
        if (pool == null || id < 0)
            return null;
        int slot = id & 0xFFFF;
        if (slot >= poolSize)
            return null;
        TweenDescriptor d = pool[slot];
        return (long)d.generation == (long)(id >> 16) ? d : null;
    }

    private static bool Targets(TweenDescriptor d, Transform transform)
    {
        return d.target == transform;
    }

    public static void Cancel(GameObject gameObject)
    {
        Init();
        if (gameObject == null)
            return;
        Transform transform = gameObject.transform;
        for (int i = 0; i < usedBound && i < poolSize; i++)
        {
            if (Targets(pool[i], transform))
                ReleaseSlot(i);
        }
    }

    public static void Cancel(GameObject gameObject, int id)
    {
        Init();
        if (id < 0)
            return;
        int slot = id & 0xFFFF;
        if (slot >= poolSize)
            return;
        TweenDescriptor d = pool[slot];
        if (d.target == null)
        {
            ReleaseSlot(slot);
            return;
        }
        if (gameObject != null && d.target.gameObject == gameObject && Matching(id) == d)
            ReleaseSlot(slot);
    }

    public static void Cancel(TweenGuiRect rect, int id)
    {
        Init();
        TweenDescriptor d = Matching(id);
        if (d != null && d.guiRect == rect)
            ReleaseSlot(d.slot);
    }

    // Only a tween that has begun: a delayed one is cancelled through its object.
    public static void Cancel(int id)
    {
        Init();
        TweenDescriptor d = Matching(id);
        if (d != null && d.started)
            ReleaseSlot(id & 0xFFFF);
    }

    public static void Freeze(int id)
    {
        TweenDescriptor d = Matching(id);
        if (d != null)
            d.Pause();
    }

    public static void Freeze(GameObject gameObject, int id)
    {
        Freeze(id);
    }

    public static void Freeze(GameObject gameObject)
    {
        if (pool == null || gameObject == null)
            return;
        Transform transform = gameObject.transform;
        for (int i = 0; i < usedBound && i < poolSize; i++)
        {
            if (Targets(pool[i], transform))
                pool[i].Pause();
        }
    }

    public static void Thaw(int id)
    {
        TweenDescriptor d = Matching(id);
        if (d != null)
            d.direction = d.pausedDirection;
    }

    public static void Thaw(GameObject gameObject, int id)
    {
        Thaw(id);
    }

    public static void Thaw(GameObject gameObject)
    {
        if (pool == null || gameObject == null)
            return;
        Transform transform = gameObject.transform;
        for (int i = 0; i < usedBound && i < poolSize; i++)
        {
            if (Targets(pool[i], transform))
                pool[i].direction = pool[i].pausedDirection;
        }
    }

    public static bool HasActiveTween(GameObject gameObject)
    {
        if (pool == null || gameObject == null)
            return false;
        Transform transform = gameObject.transform;
        for (int i = 0; i < usedBound && i < poolSize; i++)
        {
            if (pool[i].inUse && Targets(pool[i], transform))
                return true;
        }
        return false;
    }

    public static bool HasActiveTween(int id)
    {
        TweenDescriptor d = Matching(id);
        return d != null && d.inUse;
    }

    public static bool HasActiveTween(TweenGuiRect rect)
    {
        if (pool == null)
            return false;
        for (int i = 0; i < usedBound && i < poolSize; i++)
        {
            if (pool[i].inUse && pool[i].guiRect == rect)
                return true;
        }
        return false;
    }

    // Also a finished tween's descriptor, until its slot is handed out again.
    public static TweenDescriptor FindById(int id)
    {
        return Matching(id);
    }

    public static Vector3[] OffsetPoints(Vector3[] points, Vector3 offset)
    {
        if (points == null)
            return new Vector3[0];
        Vector3[] moved = new Vector3[points.Length];
        for (int i = 0; i < points.Length; i++)
            moved[i] = points[i] + offset;
        return moved;
    }

    public static void DrawBezierSegmentGizmo(Vector3 a, Vector3 b, Vector3 c, Vector3 d)
    {
        Vector3 cubic = -a + 3F * (b - c) + d;
        Vector3 quad = 3F * (a + c) - 6F * b;
        Vector3 linear = 3F * (b - a);
        Vector3 previous = a;
        for (int i = 1; i <= 30; i++)
        {
            float t = (float)i / 30F;
            Vector3 p = ((cubic * t + quad) * t + linear) * t + a;
            Gizmos.DrawLine(previous, p);
            previous = p;
        }
    }
}
