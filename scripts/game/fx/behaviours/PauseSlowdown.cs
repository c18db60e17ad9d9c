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

    private IEnumerator FadeInAfterDelay()
    {
        yield return new WaitForSeconds(0.2F);
        if (hudObject != null)
            UIAlphaTween.Begin(hudObject, 1F, 1F);
    }
}
