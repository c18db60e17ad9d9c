using System;
using VeltoEngine;

// One named animation step: a 0..1 progress tweened over `duration` that drives its tracks.
[Serializable]
public class EffectStep
{
    public string name;
    public GameObject target;
    public EffectTrack[] tracks;
    public EffectStep next;
    public UICallbackBinding onStart;
    public string sound;
    public float progress;
    public float appliedProgress;
    public float duration;
    public float delay;
    public bool registerBusy;
    public float soundDelay;

    public void Trigger()
    {
        if (onStart != null)
            onStart.Execute();
        PlayStepSound();
        SetBusy(true);
        Apply(0F);
        TweenDescriptor tween = TweenEngine.TweenValue(target, Apply, 0F, 1F, duration);
        if (tween == null)
        {
            // Without a tween the step would never end: report it and leave the busy list.
            Debug.LogError("EffectStep " + name + ": no target to run its tween on");
            SetBusy(false);
            return;
        }
        // The delay is set before the clock: the tween library scales it by the time scale of now.
        tween.SetDelay(delay);
        tween.SetEase(1);
        tween.SetRealTimeClock(true);
        tween.SetOnDone(() =>
        {
            if (next == null)
                SetBusy(false);
            else
                next.Trigger();
        });
    }

    protected void PlayStepSound()
    {
        if (string.IsNullOrEmpty(sound))
            return;
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(sound, 1F, null, delay + soundDelay);
    }

    public virtual void Apply(float value)
    {
        progress = value;
        appliedProgress = value;
        if (tracks == null)
            return;
        for (int i = 0; i < tracks.Length; i++)
        {
            if (tracks[i] != null)
                tracks[i].Apply(value);
        }
    }

    public void ApplyIfChanged()
    {
        if (progress != appliedProgress)
            Apply(progress);
    }

    public void SetBusy(bool on)
    {
        if (!registerBusy)
            return;
        HudController hud = HudController.Instance;
        if (hud == null || target == null)
            return;
        if (on)
        {
            if (!hud.blockers.Contains(target))
                hud.blockers.Add(target);
        }
        else
        {
            hud.blockers.Remove(target);
        }
    }
}
