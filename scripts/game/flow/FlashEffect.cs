using VeltoEngine;

// A particle-and-tween flash. Skeleton: counts the scaled plays and keeps the last one's values.
public class FlashEffect : MonoBehaviour
{
    public int scaledPlays;
    public Vector4 lastScales;
    public float lastDuration;

    public void PlayScaled(float startScale, float endScale, float startAlpha, float endAlpha, float duration)
    {
        scaledPlays++;
        lastScales = new Vector4(startScale, endScale, startAlpha, endAlpha);
        lastDuration = duration;
    }
}
