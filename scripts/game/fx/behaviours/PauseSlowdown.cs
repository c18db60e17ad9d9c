using System.Collections;
using VeltoEngine;

// Around an application pause: fades the HUD out and slows the game, then brings both back so the
// game resumes nearly stopped and speeds up to normal.
public class PauseSlowdown : MonoBehaviour
{
    public const string FadeInMethod = "FadeInAfterDelay";

    public GameObject hudObject;
    public TimeScaleSlot slot;
    public float slowTimeScale = 0.05F;
    public float recoveryRate = 3F;

    private void OnApplicationPause(bool paused)
    {
        if (slot == null)
        {
            SlotRegistry registry = SlotRegistry.Instance;
            if (registry != null)
                slot = registry.AcquireFor(gameObject);
        }
        StopCoroutine(FadeInMethod);
        if (paused)
        {
            if (hudObject != null)
                UIAlphaTween.Begin(hudObject, 0.5F, 0.01F);
            if (slot != null)
                slot.StartTransition(1F, slowTimeScale, recoveryRate);
            return;
        }
        StartCoroutine(FadeInMethod);
        if (slot != null)
            slot.StartTransition(slowTimeScale, 1F, recoveryRate);
    }

    // On the real clock: a game that comes back paused stands at time scale 0, where a wait on game
    // time would never end and leave the HUD's texts faded away.
    private IEnumerator FadeInAfterDelay()
    {
        float end = ScreenClock.RealTime + 0.2F;
        while (ScreenClock.RealTime < end)
            yield return null;
        if (hudObject != null)
            UIAlphaTween.Begin(hudObject, 1F, 1F);
    }
}
