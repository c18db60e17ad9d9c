using VeltoEngine;

public static partial class UIGeometryMath
{
    public static Bounds RelativeWidgetBounds(Transform t)
    {
        return RelativeWidgetBounds(t, t, false);
    }

    public static Bounds RelativeWidgetBounds(Transform t, bool includeInactive)
    {
        return RelativeWidgetBounds(t, t, includeInactive);
    }
}
