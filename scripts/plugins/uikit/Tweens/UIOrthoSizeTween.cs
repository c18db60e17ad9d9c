using VeltoEngine;

// Zooms the object's orthographic camera.
public class UIOrthoSizeTween : UIPropertyTween
{
    public float from = 1F;
    public float to = 1F;
    protected Camera cam;

    public Camera cachedCamera
    {
        get
        {
            if (!cam)
                cam = GetComponent<Camera>();
            return cam;
        }
    }

    public float value
    {
        get
        {
            Camera c = cachedCamera;
            return c ? c.orthographicSize : 0F;
        }
        set
        {
            Camera c = cachedCamera;
            if (c)
                c.orthographicSize = value;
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

    public static UIOrthoSizeTween Begin(GameObject go, float duration, float size)
    {
        UIOrthoSizeTween t = Begin<UIOrthoSizeTween>(go, duration);
        if (!t)
            return null;
        t.from = t.value;
        t.to = size;
        if (duration <= 0F)
        {
            t.Sample(1F, true);
            t.enabled = false;
        }
        return t;
    }
}
