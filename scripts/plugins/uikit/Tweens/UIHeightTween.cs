using VeltoEngine;

// Resizes the object's widget; the height is whole units, halves going to the even neighbour.
public class UIHeightTween : UIWidgetSizeTween
{
    protected override int ReadSize(UIWidget w)
    {
        return w.height;
    }

    protected override void WriteSize(UIWidget w, int size)
    {
        w.height = size;
    }

    public static UIHeightTween Begin(UIWidget widget, float duration, int height)
    {
        return BeginSize<UIHeightTween>(widget, duration, height);
    }
}
