using VeltoEngine;

// Zooms the object's perspective camera.
public class UIFieldOfViewTween : UIPropertyTween
{
    public float from = 45F;
    public float to = 45F;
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
            return c ? c.fieldOfView : 0F;
        }
        set
        {
            Camera c = cachedCamera;
            if (c)
                c.fieldOfView = value;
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

    public void ApplyFrom()
    {
        value = from;
    }

    public void ApplyTo()
    {
        value = to;
    }

    public static UIFieldOfViewTween Begin(GameObject go, float duration, float fieldOfView)
    {
        UIFieldOfViewTween t = Begin<UIFieldOfViewTween>(go, duration);
        if (!t)
            return null;
        t.from = t.value;
        t.to = fieldOfView;
        if (duration <= 0F)
        {
            t.Sample(1F, true);
            t.enabled = false;
        }
        return t;
    }
}
