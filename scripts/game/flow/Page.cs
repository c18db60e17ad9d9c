using System;
using VeltoEngine;

// A menu screen: an effect step whose progress 0..1 means hidden..shown.
[Serializable]
public class Page : EffectStep
{
    [NonSerialized] public BlurRequest weightEntry;
    public bool useDefaultDuration = true;
    public bool deactivateWhenHidden = true;
    public bool driveCameraMenu;
    public bool useSideOffset;
    public Vector3 sideOffset;
    public bool useBackgroundWeight;
    public bool backgroundWasFull;
    [NonSerialized] private int tweenId = -1;

    // 0 shows at once, -1 takes PageDuration(), anything else is seconds.
    public void Show(float d)
    {
        if (target != null)
            target.SetActive(true);
        BackgroundBlur blur = CurrentBlur();
        backgroundWasFull = blur != null && blur.Strength == 1F;
        PlayStepSound();
        if (d == 0F)
        {
            StopTween();
            Apply(1F);
            return;
        }
        Apply(0.001F);
        SetBusy(true);
        TweenTo(1F, d == -1F ? PageDuration() : d);
    }

    public void Hide(float d)
    {
        backgroundWasFull = false;
        if (d == 0F)
        {
            StopTween();
            Apply(0F);
            return;
        }
        SetBusy(true);
        TweenTo(0F, d == -1F ? PageDuration() : d);
    }

    // An instant show or hide ends a running tween, which would otherwise go on moving the page.
    private void StopTween()
    {
        if (tweenId < 0)
            return;
        TweenEngine.Cancel(tweenId);
        tweenId = -1;
        SetBusy(false);
    }

    // A show and a hide interrupt each other: the earlier tween stops, so its end cannot release the
    // busy entry or jump the progress while the later one runs.
    private void TweenTo(float end, float d)
    {
        if (tweenId >= 0)
            TweenEngine.Cancel(tweenId);
        tweenId = -1;
        TweenDescriptor tween = TweenEngine.TweenValue(target, Apply, progress, end, d);
        if (tween == null)
            return;
        tweenId = tween.UniqueId();
        tween.SetEase(1);
        tween.SetRealTimeClock(true);
        tween.SetOnDone(() => SetBusy(false));
    }

    public float PageDuration()
    {
        if (!useDefaultDuration)
            return duration;
        HudController hud = HudController.Instance;
        return hud != null ? hud.defaultFadeTime : duration;
    }

    public override void Apply(float p)
    {
        base.Apply(p);
        if (useBackgroundWeight)
            SetBackgroundWeight(backgroundWasFull ? 1F : p);
        if (driveCameraMenu)
        {
            GameCamera camera = GameCamera.Instance;
            if (camera != null)
            {
                camera.useSideMenuOffset = useSideOffset;
                if (useSideOffset)
                    camera.sideMenuOffset = sideOffset;
                camera.menuAmount = p;
            }
        }
        if (p == 0F && Application.isPlaying && deactivateWhenHidden && target != null)
            target.SetActive(false);
    }

    private static BackgroundBlur CurrentBlur()
    {
        GameCamera camera = GameCamera.Instance;
        return camera != null ? camera.backgroundBlur : null;
    }

    public void SetBackgroundWeight(float w)
    {
        GameCamera camera = GameCamera.Instance;
        if (camera == null)
            return;
        BackgroundBlur blur = camera.backgroundBlur;
        if (blur == null)
            return;
        if (weightEntry == null)
        {
            for (int i = 0; i < blur.requests.Count; i++)
            {
                if (blur.requests[i] != null && blur.requests[i].owner == target)
                    weightEntry = blur.requests[i];
            }
        }
        if (w <= 0F)
        {
            if (weightEntry != null && blur.requests.Contains(weightEntry))
            {
                blur.requests.Remove(weightEntry);
                weightEntry = null;
            }
            return;
        }
        blur.enabled = true;
        if (weightEntry == null)
        {
            weightEntry = new BlurRequest(target, w);
            blur.requests.Add(weightEntry);
        }
        else if (!blur.requests.Contains(weightEntry))
        {
            weightEntry.owner = target;
            blur.requests.Add(weightEntry);
        }
        weightEntry.weight = w;
    }

    public void ClearBackgroundWeight()
    {
        SetBackgroundWeight(0F);
    }
}
