using VeltoEngine;

public enum UIAnchorSide
{
    BottomLeft = 0,
    Left = 1,
    TopLeft = 2,
    Top = 3,
    TopRight = 4,
    Right = 5,
    BottomRight = 6,
    Bottom = 7,
    Center = 8,
}

// Keeps its object at one of nine points of a container's rectangle or of a camera's pixels. By
// default it places once, disables itself and places again on every screen-size change.
public class UIScreenAnchor : UIScreenFollower
{
    public UIAnchorSide side = UIAnchorSide.Center;
    public Vector2 relativeOffset = Vector2.zero;
    public Vector2 pixelOffset = Vector2.zero;

    public override void Update()
    {
        if (!cachedTransform)
            cachedTransform = transform;
        if (UIScreenPlacement.AnimationPlaying(cachedAnimation, true))
            return;
        bool useCamera = false;
        UIPanel panel;
        if (!MeasureContainer(container ? container.transform.parent : null, out panel))
        {
            if (!uiCamera)
                return;
            useCamera = true;
            workRect = uiCamera.pixelRect;
        }

        Rect r = workRect;
        float cx = (r.x + (r.x + r.width)) * 0.5F;
        float cy = (r.y + (r.y + r.height)) * 0.5F;
        Vector3 v = new Vector3(cx, cy, 0F);
        if (side != UIAnchorSide.Center)
        {
            if (side == UIAnchorSide.TopRight || side == UIAnchorSide.Right || side == UIAnchorSide.BottomRight)
                v.x = r.x + r.width;
            else if (side == UIAnchorSide.Top || side == UIAnchorSide.Bottom)
                v.x = cx;
            else
                v.x = r.x;
            if (side == UIAnchorSide.TopLeft || side == UIAnchorSide.Top || side == UIAnchorSide.TopRight)
                v.y = r.y + r.height;
            else if (side == UIAnchorSide.Left || side == UIAnchorSide.Right)
                v.y = cy;
            else
                v.y = r.y;
        }
        v.x += pixelOffset.x + relativeOffset.x * r.width;
        v.y += pixelOffset.y + relativeOffset.y * r.height;

        if (useCamera)
        {
            if (uiCamera.orthographic)
            {
                v.x = Mathf.Round(v.x);
                v.y = Mathf.Round(v.y);
            }
            v.z = uiCamera.WorldToScreenPoint(cachedTransform.position).z;
            v = uiCamera.ScreenToWorldPoint(v);
        }
        else
        {
            v.x = Mathf.Round(v.x);
            v.y = Mathf.Round(v.y);
            if (panel)
                v = panel.cachedTransform.TransformPoint(v);
            else if (container.transform.parent)
                v = container.transform.parent.TransformPoint(v);
            v.z = cachedTransform.position.z;
        }
        if (cachedTransform.position != v)
            cachedTransform.position = v;
        if (runOnlyOnce && Application.isPlaying)
            enabled = false;
    }
}
