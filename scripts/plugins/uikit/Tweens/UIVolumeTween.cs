using VeltoEngine;

// Fades the object's audio source; a silent source is switched off.
public class UIVolumeTween : UIFloatTween
{
    protected AudioSource source;

    public UIVolumeTween() : base(1F)
    {
    }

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

    protected override float ReadValue()
    {
        AudioSource s = FindSource();
        return s ? s.volume : 0F;
    }

    protected override void WriteValue(float v)
    {
        AudioSource s = FindSource();
        if (!s)
            return;
        s.volume = v;
        s.enabled = s.volume > 0.01F;
    }

    // A zero duration still waits for the first update to write the target.
    public static UIVolumeTween Begin(GameObject go, float duration, float volume)
    {
        return BeginValue<UIVolumeTween>(go, duration, volume, false);
    }
}
