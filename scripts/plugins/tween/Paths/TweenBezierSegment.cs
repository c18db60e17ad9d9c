using VeltoEngine;

// One cubic Bezier segment in polynomial form, with an arc-length table for even speed along it.
public class TweenBezierSegment
{
    public float[] arcLengths;
    public float length;
    public Vector3 start;
    public Vector3 cubicCoeff;
    public Vector3 quadCoeff;
    public Vector3 linearCoeff;
    public float sampleSteps;

    public TweenBezierSegment(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float precision)
    {
        start = p0;
        cubicCoeff = -p0 + 3F * (p1 - p2) + p3;
        quadCoeff = 3F * (p0 + p2) - 6F * p1;
        linearCoeff = 3F * (p1 - p0);
        sampleSteps = 1F / precision;
        int steps = (int)sampleSteps;
        arcLengths = new float[steps + 1];
        Vector3 previous = p0;
        float total = 0F;
        for (int i = 1; (float)i <= sampleSteps; i++)
        {
            Vector3 point = PointAt((float)i * precision);
            total = total + (point - previous).length;
            arcLengths[i] = total;
            previous = point;
        }
        length = total;
    }

    public Vector3 PointAt(float t)
    {
        return ((cubicCoeff * t + quadCoeff) * t + linearCoeff) * t + start;
    }

    // The curve parameter at the fraction u of the arc length.
    public float MapDistanceRatio(float u)
    {
        int last = (int)sampleSteps;
        float wanted = u * arcLengths[last];
        int low = 0;
        int high = last;
        int i = 0;
        while (low < high)
        {
            i = low + (int)((float)(high - low) / 2F);
            if (arcLengths[i] < wanted)
                low = i + 1;
            else
                high = i;
        }
        if (arcLengths[i] > wanted)
            i--;
        if (i < 0)
            i = 0;
        return ((float)i + (wanted - arcLengths[i]) / (arcLengths[i + 1] - arcLengths[i])) / sampleSteps;
    }

    public Vector3 PointAtDistanceRatio(float u)
    {
        return PointAt(MapDistanceRatio(u));
    }
}
