using VeltoEngine;

// Tweens a float of the object's camera; without a camera reads give 0 and writes do nothing.
public abstract class UICameraTween : UIFloatTween
{
    protected Camera cam;

    protected UICameraTween(float start) : base(start)
    {
    }

    protected abstract float ReadCamera(Camera c);

    protected abstract void WriteCamera(Camera c, float v);

    public Camera cachedCamera
    {
        get
        {
            if (!cam)
                cam = GetComponent<Camera>();
            return cam;
        }
    }

    protected override float ReadValue()
    {
        Camera c = cachedCamera;
        return c ? ReadCamera(c) : 0F;
    }

    protected override void WriteValue(float v)
    {
        Camera c = cachedCamera;
        if (c)
            WriteCamera(c, v);
    }
}
