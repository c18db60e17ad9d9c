using VeltoEngine;

// Resizes the object's widget; the width is whole units, halves going to the even neighbour.
public class UIWidthTween : UIWidgetSizeTween
{
    protected override int ReadSize(UIWidget w)
    {
        return w.width;
    }

    protected override void WriteSize(UIWidget w, int size)
    {
        w.width = size;
    }

    public static UIWidthTween Begin(UIWidget widget, float duration, int width)
    {
        return BeginSize<UIWidthTween>(widget, duration, width);
    }
}
