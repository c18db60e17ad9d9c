using VeltoEngine;

// A path tween's spline: its own copy of the control points, sampled by fraction.
public class CatmullRomPath
{
    public Vector3[] controlPoints;

    public CatmullRomPath(Vector3[] points)
    {
        controlPoints = (Vector3[])points.Clone();
    }

    public Vector3 Sample(float fraction)
    {
        return HashTweenComponent.SamplePath(controlPoints, fraction);
    }
}
