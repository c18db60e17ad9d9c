using VeltoEngine;

// A uniform Catmull-Rom spline (tension 0.5) through its points; the first and last only guide
// the ends. Positions along it are evened out by the lengths of 20 samples.
public class TweenSplinePath
{
    public Vector3[] points;
    public float[] lengthRatios;
    public float[] sampleLengths;
    public bool alignToPath;
    public int sectionCount;
    public int currentSection;
    public float totalLength;

    private const int SampleCount = 20;

    // Fewer than four points give no section: the spline is reported and stays at its first point.
    public TweenSplinePath(Vector3[] pts)
    {
        points = pts != null ? (Vector3[])pts.Clone() : new Vector3[0];
        sectionCount = points.Length - 3;
        lengthRatios = new float[SampleCount];
        sampleLengths = new float[SampleCount];
        totalLength = 0F;
        if (sectionCount < 1)
        {
            TweenEngine.ReportError(TweenConstants.SplineTooShort);
            return;
        }
        Vector3 previous = new Vector3(float.PositiveInfinity, 0F, 0F);
        for (int i = 0; i < SampleCount; i++)
        {
            Vector3 point = Interpolate((float)i / (float)SampleCount);
            if (i >= 1)
                sampleLengths[i] = (point - previous).length;
            totalLength = totalLength + sampleLengths[i];
            previous = point;
        }
        float sum = 0F;
        for (int i = 0; i < SampleCount; i++)
        {
            sum = sum + sampleLengths[i] / totalLength;
            lengthRatios[i] = sum;
        }
    }

    public float MapRatio(float u)
    {
        for (int i = 0; i < lengthRatios.Length; i++)
        {
            if (lengthRatios[i] >= u)
                return lengthRatios[i] + (u - lengthRatios[i]);
        }
        return 1F;
    }

    // Progress below 0 extrapolates the first section instead of indexing before it.
    public Vector3 Interpolate(float t)
    {
        if (sectionCount < 1)
            return points.Length > 0 ? points[0] : Vector3.zero;
        currentSection = Mathf.Min(Mathf.FloorToInt(t * (float)sectionCount), sectionCount - 1);
        if (currentSection < 0)
            currentSection = 0;
        float u = t * (float)sectionCount - (float)currentSection;
        Vector3 a = points[currentSection];
        Vector3 b = points[currentSection + 1];
        Vector3 c = points[currentSection + 2];
        Vector3 d = points[currentSection + 3];
        return 0.5F * ((-a + 3F * b - 3F * c + d) * (u * u * u) + (2F * a - 5F * b + 4F * c - d) * (u * u) +
                       (-a + c) * u + 2F * b);
    }

    public Vector3 PointAt(float ratio)
    {
        return Interpolate(MapRatio(ratio));
    }

    public void Place(Transform transform, float ratio)
    {
        Place(transform, ratio, Vector3.up);
    }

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
            transform.LookAt(ParentPoint(transform, PointAt(ratio)), worldUp);
    }

    public Vector3 Velocity(float ratio)
    {
        if (sectionCount < 1)
            return Vector3.zero;
        float t = MapRatio(ratio);
        int section = Mathf.Min(Mathf.FloorToInt(t * (float)sectionCount), sectionCount - 1);
        if (section < 0)
            section = 0;
        float u = t * (float)sectionCount - (float)section;
        Vector3 a = points[section];
        Vector3 b = points[section + 1];
        Vector3 c = points[section + 2];
        Vector3 d = points[section + 3];
        return 1.5F * (-a + 3F * b - 3F * c + d) * (u * u) + (2F * a - 5F * b + 4F * c - d) * u + 0.5F * c -
               0.5F * a;
    }

    public void DrawGizmo(float unused)
    {
        if (lengthRatios == null || lengthRatios.Length == 0)
            return;
        Vector3 previous = PointAt(0F);
        for (int i = 1; i <= 120; i++)
        {
            Vector3 point = PointAt((float)i / 120F);
            Gizmos.DrawLine(point, previous);
            previous = point;
        }
    }

    // A local point as a world point; taken as world when the transform has no parent.
    internal static Vector3 ParentPoint(Transform transform, Vector3 localPoint)
    {
        Transform parent = transform.parent;
        return parent != null ? parent.TransformPoint(localPoint) : localPoint;
    }
}
