using VeltoEngine;

// Uniform Catmull-Rom paths through a list of points: control points with mirrored (or, for a
// closed path, wrapped) ends, sampling by fraction, placing, measuring and drawing. A path needs
// at least two points and a fraction of at least 0.
public partial class HashTweenComponent
{
    public const int PathSamplesPerPoint = 20;

    public static Vector3[] BuildPathControlPoints(Vector3[] path)
    {
        int n = path.Length;
        if (n == 0)
            return new Vector3[0];
        Vector3[] c = new Vector3[n + 2];
        System.Array.Copy(path, 0, c, 1, n);
        c[0] = c[1] + (c[1] - c[2]);
        c[n + 1] = c[n] + (c[n] - c[n - 1]);
        if (c[1] == c[n])
        {
            c[0] = c[n - 1];
            c[n + 1] = c[2];
        }
        return c;
    }

    public static Vector3 SamplePath(Vector3[] c, float t)
    {
        int sections = c.Length - 3;
        // One point has no section: it stays where it is.
        if (sections < 1)
            return c.Length > 1 ? c[1] : Vector3.zero;
        float scaled = t * (float)sections;
        int i = Mathf.Min(Mathf.FloorToInt(scaled), sections - 1);
        float u = scaled - (float)i;
        Vector3 a = c[i];
        Vector3 b = c[i + 1];
        Vector3 e = c[i + 2];
        Vector3 d = c[i + 3];
        return new Vector3(SampleAxis(a.x, b.x, e.x, d.x, u), SampleAxis(a.y, b.y, e.y, d.y, u),
                           SampleAxis(a.z, b.z, e.z, d.z, u));
    }

    static float SampleAxis(float a, float b, float c, float d, float u)
    {
        return 0.5F * ((-a + 3F * b - 3F * c + d) * (u * u * u) + (2F * a - 5F * b + 4F * c - d) * (u * u) +
                       (-a + c) * u + 2F * b);
    }

    public static Vector3[] PathPositions(Transform[] path)
    {
        Vector3[] points = new Vector3[path.Length];
        for (int i = 0; i < path.Length; i++)
            points[i] = path[i].position;
        return points;
    }

    public static Vector3 PathPointAt(Vector3[] path, float fraction)
    {
        return SamplePath(BuildPathControlPoints(path), fraction);
    }

    public static Vector3 PathPointAt(Transform[] path, float fraction)
    {
        return PathPointAt(PathPositions(path), fraction);
    }

    public static void PlaceOnPath(GameObject target, Vector3[] path, float fraction)
    {
        target.transform.position = PathPointAt(path, fraction);
    }

    public static void PlaceOnPath(GameObject target, Transform[] path, float fraction)
    {
        target.transform.position = PathPointAt(path, fraction);
    }

    public static void PlaceOnPath(Transform target, Vector3[] path, float fraction)
    {
        target.position = PathPointAt(path, fraction);
    }

    public static void PlaceOnPath(Transform target, Transform[] path, float fraction)
    {
        target.position = PathPointAt(path, fraction);
    }

    public static float MeasurePath(Vector3[] path)
    {
        Vector3[] c = BuildPathControlPoints(path);
        Vector3 previous = SamplePath(c, 0F);
        int steps = PathSamplesPerPoint * path.Length;
        float length = 0F;
        for (int i = 1; i <= steps; i++)
        {
            Vector3 current = SamplePath(c, (float)i / (float)steps);
            length += Vector3.Distance(previous, current);
            previous = current;
        }
        return length;
    }

    public static float MeasurePath(Transform[] path)
    {
        return MeasurePath(PathPositions(path));
    }

    public static void DrawPolyline(Vector3[] path) { DrawPolylineWith(path, TweenDefaults.drawColor, false); }
    public static void DrawPolyline(Vector3[] path, Color color) { DrawPolylineWith(path, color, false); }
    public static void DrawPolyline(Transform[] path) { DrawPolylineWith(PathPositions(path), TweenDefaults.drawColor, false); }
    public static void DrawPolyline(Transform[] path, Color color) { DrawPolylineWith(PathPositions(path), color, false); }
    public static void DrawPolylineAsGizmo(Vector3[] path) { DrawPolyline(path); }
    public static void DrawPolylineAsGizmo(Vector3[] path, Color color) { DrawPolyline(path, color); }
    public static void DrawPolylineAsGizmo(Transform[] path) { DrawPolyline(path); }
    public static void DrawPolylineAsGizmo(Transform[] path, Color color) { DrawPolyline(path, color); }
    public static void DrawPolylineAsHandles(Vector3[] path) { DrawPolylineWith(path, TweenDefaults.drawColor, true); }
    public static void DrawPolylineAsHandles(Vector3[] path, Color color) { DrawPolylineWith(path, color, true); }
    public static void DrawPolylineAsHandles(Transform[] path) { DrawPolylineWith(PathPositions(path), TweenDefaults.drawColor, true); }
    public static void DrawPolylineAsHandles(Transform[] path, Color color) { DrawPolylineWith(PathPositions(path), color, true); }

    public static void DrawSplinePath(Vector3[] path) { DrawSplinePathWith(path, TweenDefaults.drawColor, false); }
    public static void DrawSplinePath(Vector3[] path, Color color) { DrawSplinePathWith(path, color, false); }
    public static void DrawSplinePath(Transform[] path) { DrawSplinePathWith(PathPositions(path), TweenDefaults.drawColor, false); }
    public static void DrawSplinePath(Transform[] path, Color color) { DrawSplinePathWith(PathPositions(path), color, false); }
    public static void DrawSplinePathAsGizmo(Vector3[] path) { DrawSplinePath(path); }
    public static void DrawSplinePathAsGizmo(Vector3[] path, Color color) { DrawSplinePath(path, color); }
    public static void DrawSplinePathAsGizmo(Transform[] path) { DrawSplinePath(path); }
    public static void DrawSplinePathAsGizmo(Transform[] path, Color color) { DrawSplinePath(path, color); }
    public static void DrawSplinePathAsHandles(Vector3[] path) { DrawSplinePathWith(path, TweenDefaults.drawColor, true); }
    public static void DrawSplinePathAsHandles(Vector3[] path, Color color) { DrawSplinePathWith(path, color, true); }
    public static void DrawSplinePathAsHandles(Transform[] path) { DrawSplinePathWith(PathPositions(path), TweenDefaults.drawColor, true); }
    public static void DrawSplinePathAsHandles(Transform[] path, Color color) { DrawSplinePathWith(PathPositions(path), color, true); }

    // Editor handles do not exist in the player: each line that would be drawn is reported.
    public static void DrawPolylineWith(Vector3[] points, Color color, bool asHandles)
    {
        if (points == null || points.Length == 0)
            return;
        Gizmos.color = color;
        for (int i = 0; i < points.Length - 1; i++)
        {
            if (asHandles)
                Debug.LogError(HashTweenTexts.NoEditorHandles);
            else
                Gizmos.DrawLine(points[i], points[i + 1]);
        }
    }

    public static void DrawSplinePathWith(Vector3[] points, Color color, bool asHandles)
    {
        if (points == null || points.Length == 0)
            return;
        Vector3[] c = BuildPathControlPoints(points);
        Vector3 previous = SamplePath(c, 0F);
        Gizmos.color = color;
        int steps = PathSamplesPerPoint * points.Length;
        for (int i = 1; i <= steps; i++)
        {
            Vector3 current = SamplePath(c, (float)i / (float)steps);
            if (asHandles)
                Debug.LogError(HashTweenTexts.NoEditorHandles);
            else
                Gizmos.DrawLine(current, previous);
            previous = current;
        }
    }
}
