using VeltoEngine;

// A chain of cubic Bezier segments, each given as four points: start, the control point next to
// the end, the control point next to the start, end.
public class TweenBezierPath
{
    public Vector3[] points;
    public TweenBezierSegment[] segments;
    public float[] lengthRatios;
    public float length;
    public bool alignToPath;

    public TweenBezierPath()
    {
    }

    public TweenBezierPath(Vector3[] pts)
    {
        SetPoints(pts);
    }

    // Only complete groups of four become segments; a short or ragged list is reported.
    public void SetPoints(Vector3[] pts)
    {
        if (pts == null)
            pts = new Vector3[0];
        if (pts.Length < 4)
            TweenEngine.ReportError(TweenConstants.PathTooShort);
        if (pts.Length % 4 != 0)
            TweenEngine.ReportError(TweenConstants.PathNotGroupsOfFour);
        points = pts;
        int count = pts.Length / 4;
        segments = new TweenBezierSegment[count];
        lengthRatios = new float[count];
        length = 0F;
        for (int k = 0; k < count; k++)
        {
            segments[k] = new TweenBezierSegment(pts[4 * k], pts[4 * k + 2], pts[4 * k + 1], pts[4 * k + 3], 0.05F);
            length = length + segments[k].length;
        }
        for (int k = 0; k < count; k++)
            lengthRatios[k] = segments[k].length / length;
    }

    // A path without segments stays at its first point (the origin when it has none).
    public Vector3 PointAt(float ratio)
    {
        if (segments == null || segments.Length == 0)
            return points != null && points.Length > 0 ? points[0] : Vector3.zero;
        float sum = 0F;
        for (int k = 0; k < segments.Length; k++)
        {
            sum = sum + lengthRatios[k];
            if (sum >= ratio)
                return segments[k].PointAtDistanceRatio((ratio - (sum - lengthRatios[k])) / lengthRatios[k]);
        }
        return segments[segments.Length - 1].PointAtDistanceRatio(1F);
    }

    public void Place(Transform transform, float ratio)
    {
        Place(transform, ratio, Vector3.up);
    }

    // Near the end of the path the transform keeps its last orientation.
    public void Place(Transform transform, float ratio, Vector3 worldUp)
    {
        transform.position = PointAt(ratio);
        ratio = ratio + 0.001F;
        if (ratio <= 1F)
            transform.LookAt(PointAt(ratio), worldUp);
    }

    public void PlaceLocal(Transform transform, float ratio)
    {
        PlaceLocal(transform, ratio, Vector3.up);
    }

    public void PlaceLocal(Transform transform, float ratio, Vector3 worldUp)
    {
        transform.localPosition = PointAt(ratio);
        ratio = ratio + 0.001F;
        if (ratio <= 1F)
            transform.LookAt(TweenSplinePath.ParentPoint(transform, PointAt(ratio)), worldUp);
    }
}
