using VeltoEngine;

// Zooms the object's perspective camera.
public class UIFieldOfViewTween : UICameraTween
{
    public UIFieldOfViewTween() : base(45F)
    {
    }

    protected override float ReadCamera(Camera c)
    {
        return c.fieldOfView;
    }

    protected override void WriteCamera(Camera c, float v)
    {
        c.fieldOfView = v;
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
        return BeginValue<UIFieldOfViewTween>(go, duration, fieldOfView, true);
    }
}
