using VeltoEngine;

// Fades the object's audio source; a silent source is switched off.
public class UIVolumeTween : UIPropertyTween
{
    public float from = 1F;
    public float to = 1F;
    protected AudioSource source;

    private AudioSource FindSource()
    {
        if (source)
            return source;
        source = GetComponent<AudioSource>();
        if (!source)
            source = GetComponentInChildren<AudioSource>();
        if (!source)
        {
            Debug.LogError(UIKitConstants.VolumeTweenNoSourceError + UIKitTools.HierarchyPath(gameObject), this);
            enabled = false;
        }
        return source;
    }

    public float value
    {
        get
        {
            AudioSource s = FindSource();
            return s ? s.volume : 0F;
        }
        set
        {
            AudioSource s = FindSource();
            if (!s)
                return;
            s.volume = value;
            s.enabled = s.volume > 0.01F;
        }
    }

    protected override void ApplySample(float eased, bool finished)
    {
        value = from * (1F - eased) + to * eased;
    }

    public override void CaptureStart()
    {
        from = value;
    }

    public override void CaptureEnd()
    {
        to = value;
    }

    // A zero duration still waits for the first update to write the target.
    public static UIVolumeTween Begin(GameObject go, float duration, float volume)
    {
        UIVolumeTween t = Begin<UIVolumeTween>(go, duration);
        if (!t)
            return null;
        t.from = t.value;
        t.to = volume;
        return t;
    }
}
