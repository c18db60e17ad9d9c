// The fade factor of one source of an audio object: a linear fade-in and fade-out, each with its own
// start, against a clock that the owner sets every frame.
public class VolumeFader
{
    public float fadeOutLength = -1F;
    public double fadeOutStart = -1.0;
    public float fadeInLength = -1F;
    public double fadeInStart = -1.0;
    private double m_Now;

    public double now
    {
        get { return m_Now; }
        set { m_Now = value; }
    }

    public void Reset()
    {
        m_Now = 0.0;
        fadeOutLength = -1F;
        fadeOutStart = -1.0;
        fadeInLength = -1F;
        fadeInStart = -1.0;
    }

    public void FadeIn(float length)
    {
        FadeIn(length, m_Now);
    }

    public void FadeIn(float length, double start)
    {
        fadeInLength = length;
        fadeInStart = start;
    }

    // A running fade-out is re-timed only toward an earlier end, continuing from the factor reached.
    public void FadeOut(float length, float startDelay)
    {
        if (!IsFadingOut())
        {
            fadeOutLength = length;
            fadeOutStart = m_Now + startDelay;
            return;
        }
        double requestedEnd = m_Now + startDelay + length;
        double currentEnd = fadeOutStart + fadeOutLength;
        if (currentEnd < requestedEnd)
            return;
        double done = m_Now - fadeOutStart;
        double newLength = startDelay + length;
        double remaining = currentEnd - m_Now;
        if (remaining == 0.0)
            return;
        double x = done * newLength / remaining;
        fadeOutStart = m_Now - x;
        fadeOutLength = (float)(newLength + x);
    }

    public bool IsFadingOut()
    {
        return fadeOutLength >= 0F && fadeOutStart < m_Now;
    }

    public bool IsFadingIn()
    {
        return fadeInLength > 0F;
    }

    public float Get(out bool finishedOut)
    {
        finishedOut = false;
        float factor = 1F;
        if (IsFadingOut())
        {
            factor = 1F - Ratio(m_Now - fadeOutStart, fadeOutLength);
            if (factor == 0F)
            {
                finishedOut = true;
                return 0F;
            }
        }
        if (fadeInLength > 0F)
            factor *= Ratio(m_Now - fadeInStart, fadeInLength);
        return factor;
    }

    private static float Ratio(double elapsed, float length)
    {
        if (length <= 0F)
            return elapsed > 0.0 ? 1F : 0F;
        double ratio = elapsed / length;
        return ratio < 0.0 ? 0F : ratio > 1.0 ? 1F : (float)ratio;
    }
}
