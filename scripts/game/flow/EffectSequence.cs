using System;
using VeltoEngine;

// A named list of steps played one after another.
[Serializable]
public class EffectSequence
{
    public string name;
    public EffectStep[] steps;
    public float scrub;
    public float appliedScrub;

    public float TotalDuration()
    {
        float total = 0F;
        if (steps == null)
            return total;
        for (int i = 0; i < steps.Length; i++)
        {
            if (steps[i] != null)
                total += steps[i].delay + steps[i].duration;
        }
        return total;
    }

    // Previews the sequence at `scrub` of its length; the game itself never calls it.
    public void UpdateScrub()
    {
        if (scrub == appliedScrub || steps == null)
            return;
        float t = scrub * TotalDuration();
        for (int i = 0; i < steps.Length; i++)
        {
            EffectStep step = steps[i];
            if (step == null)
                continue;
            t -= step.delay;
            step.progress = step.duration > 0F ? Mathf.Clamp(t / step.duration, 0F, 1F) : (t >= 0F ? 1F : 0F);
            step.ApplyIfChanged();
            t -= step.duration;
        }
        appliedScrub = scrub;
    }

    public void Play()
    {
        if (steps == null || steps.Length == 0)
            return;
        for (int i = 0; i + 1 < steps.Length; i++)
        {
            if (steps[i] != null)
                steps[i].next = steps[i + 1];
        }
        if (steps[0] != null)
            steps[0].Trigger();
    }
}
