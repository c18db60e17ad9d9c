using VeltoEngine;

public static partial class UIKitTools
{
    // The raycast depth of the object's own widget; else the smallest among the enabled widgets on
    // and below it, 0 without any and int.MaxValue when all of them are disabled.
    public static int HitTestDepth(GameObject go)
    {
        if (!go)
            return 0;
        UIWidget own = go.GetComponent<UIWidget>();
        if (own)
            return own.raycastDepth;
        UIWidget[] widgets = go.GetComponentsInChildren<UIWidget>();
        if (widgets.Length == 0)
            return 0;
        int depth = int.MaxValue;
        for (int i = 0; i < widgets.Length; i++)
        {
            if (widgets[i].enabled && widgets[i].raycastDepth < depth)
                depth = widgets[i].raycastDepth;
        }
        return depth;
    }
}
