using VeltoEngine;

// The flip detector's windows on the body angle: past 180..200, then 160..180 counts a flip, and
// 70..90 arms the next. A frame's turn is swept along its shorter arc in steps finer than a window,
// so a long frame that turns past a whole window counts as the short frames over the same turn.
public static class FlipWindows
{
    private const float SampleStep = 5F;

    // Steps `phase` from `previous` (NaN: no earlier angle) to `angle`; returns the flips passed.
    public static int Sweep(ref int phase, float previous, float angle)
    {
        float turn = float.IsNaN(previous) ? 0F : Mathf.AngleDifference(previous, angle);
        int samples = Mathf.Max(1, Mathf.CeilToInt(Mathf.Abs(turn) / SampleStep));
        int flips = 0;
        for (int i = 1; i <= samples; i++)
        {
            float a = i == samples ? angle : Mathf.Wrap(previous + turn * i / samples, 360F);
            if (180F < a && a < 200F && phase == 0)
            {
                phase = 1;
            }
            else if (160F < a && a < 180F && phase == 1)
            {
                phase = 2;
                flips++;
            }
            else if (70F < a && a < 90F && phase == 2)
            {
                phase = 0;
            }
        }
        return flips;
    }
}
