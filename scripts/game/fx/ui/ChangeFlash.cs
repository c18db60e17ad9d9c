using VeltoEngine;

// Fades a group of interface objects in when a statistic changes, holds them, then fades them out.
public class ChangeFlash : MonoBehaviour
{
    public StatRef stat;
    public GameObject[] elements;
    public float fadeInTime = 0.1F;
    public float fadeOutTime = 1F;
    public float holdTime = 1F;
    public float shownAlpha = 1F;
    public float checkInterval;
    public bool shown;
    public float holdLeft;
    public float checkLeft;

    // The fade follows game time.
    public static void FadeTo(GameObject target, float duration, float alpha)
    {
        if (target == null)
            return;
        UIAlphaTween tween = UIAlphaTween.Begin(target, duration, alpha);
        if (tween != null)
            tween.useRealTime = false;
    }

    private void Start()
    {
        FadeAll(0F, 0F);
        shown = false;
        if (stat != null)
            stat.TakeSnapshot();
    }

    private void Update()
    {
        checkLeft -= Time.deltaTime;
        if (checkLeft <= 0F)
        {
            if (stat != null && stat.HasChanged())
                Flash();
            checkLeft = checkInterval;
        }
        if (holdLeft > 0F)
            holdLeft -= Time.deltaTime;
        else if (shown)
            FadeOut();
    }

    private void FadeAll(float duration, float alpha)
    {
        if (elements == null)
            return;
        for (int i = 0; i < elements.Length; i++)
            FadeTo(elements[i], duration, alpha);
    }

    public void Flash()
    {
        shown = true;
        FadeAll(fadeInTime, shownAlpha);
        holdLeft = holdTime;
    }

    public void FlashTo(float alpha)
    {
        shown = true;
        FadeAll(fadeOutTime, alpha);
        holdLeft = holdTime;
    }

    public void FadeOut()
    {
        shown = false;
        FadeAll(fadeOutTime, 0F);
    }
}
