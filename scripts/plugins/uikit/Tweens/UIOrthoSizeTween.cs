using VeltoEngine;

// Zooms the object's orthographic camera.
public class UIOrthoSizeTween : UICameraTween
{
    public UIOrthoSizeTween() : base(1F)
    {
    }

    protected override float ReadCamera(Camera c)
    {
        return c.orthographicSize;
    }

    protected override void WriteCamera(Camera c, float v)
    {
        c.orthographicSize = v;
    }

    public static UIOrthoSizeTween Begin(GameObject go, float duration, float size)
    {
        return BeginValue<UIOrthoSizeTween>(go, duration, size, true);
    }
}
