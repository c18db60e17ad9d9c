using VeltoEngine;

// Moves a camera (a map or large picture behind the interface) by drags and the wheel, with coasting
// and a spring back inside the widgets under a root object.
public class UICameraDragger : MonoBehaviour
{
    public Transform boundsRoot;
    private Camera ownCamera;
    private Transform cachedTransform;
    private UIScaleRoot screenRoot;
    public Vector2 dragScale = Vector2.one;
    public float wheelFactor;
    public UIDragMover.Mode mode = UIDragMover.Mode.CoastAndSnapBack;
    public bool softStart = true;
    public float coastStrength = 35F;
    private bool isPressed;
    private Vector2 coastVelocity = Vector2.zero;
    private Bounds rootBounds;
    private float wheelAmount;
    private bool dragArmed;

    public Vector2 currentMomentum
    {
        get { return coastVelocity; }
        set { coastVelocity = value; }
    }

    public void Start()
    {
        ownCamera = GetComponent<Camera>();
        cachedTransform = transform;
        screenRoot = UIKitTools.FindComponentUpwards<UIScaleRoot>(gameObject);
        if (!boundsRoot)
        {
            Debug.LogError(UIKitTools.HierarchyPath(gameObject) + UIKitConstants.CameraDraggerNeedsRootError, this);
            enabled = false;
        }
    }

    public Vector3 ConstrainOffset()
    {
        if (!boundsRoot || boundsRoot.childCount == 0 || !ownCamera)
            return Vector3.zero;
        Rect r = ownCamera.rect;
        float sw = (float)Screen.width;
        float sh = (float)Screen.height;
        Vector3 bottomLeft = ownCamera.ScreenToWorldPoint(new Vector3(r.xMin * sw, r.yMin * sh, 0F));
        Vector3 topRight = ownCamera.ScreenToWorldPoint(new Vector3(r.xMax * sw, r.yMax * sh, 0F));
        Vector3 min = rootBounds.min;
        Vector3 max = rootBounds.max;
        Vector2 shift = UIGeometryMath.KeepInside(new Vector2(min.x, min.y), new Vector2(max.x, max.y),
                                                  new Vector2(bottomLeft.x, bottomLeft.y), new Vector2(topRight.x, topRight.y));
        return new Vector3(shift.x, shift.y, 0F);
    }

    public bool ConstrainToBounds(bool immediate)
    {
        if (!cachedTransform || !boundsRoot)
            return false;
        Vector3 offset = ConstrainOffset();
        if (offset.lengthSquared <= 0F)
            return false;
        if (immediate)
        {
            cachedTransform.position = cachedTransform.position - offset;
            return true;
        }
        UISpringMover mover = UISpringMover.Begin(gameObject, cachedTransform.position - offset, 13F);
        if (mover)
        {
            mover.worldSpace = true;
            mover.useUnscaledTime = true;
        }
        return true;
    }

    private void StopSpring()
    {
        UISpringMover mover = GetComponent<UISpringMover>();
        if (mover)
            mover.enabled = false;
    }

    public void Press(bool down)
    {
        if (down)
            dragArmed = false;
        if (!boundsRoot)
            return;
        isPressed = down;
        if (down)
        {
            rootBounds = UIGeometryMath.WorldWidgetBounds(boundsRoot);
            coastVelocity = Vector2.zero;
            wheelAmount = 0F;
            StopSpring();
        }
        else if (mode == UIDragMover.Mode.CoastAndSnapBack)
        {
            ConstrainToBounds(false);
        }
    }

    public void Drag(Vector2 delta)
    {
        if (softStart && !dragArmed)
        {
            dragArmed = true;
            return;
        }
        if (!cachedTransform)
            return;
        if (UICamera.currentPointer != null)
            UICamera.currentPointer.clickMode = UIClickMode.NoClick;
        if (screenRoot)
            delta = delta * screenRoot.pixelSizeAdjustment;
        Vector2 offset = Vector2.Scale(delta, -dragScale);
        cachedTransform.localPosition = cachedTransform.localPosition + new Vector3(offset.x, offset.y, 0F);
        float gain = 0.01F * coastStrength;
        coastVelocity = Vector2.Lerp(coastVelocity, coastVelocity + offset * gain, 0.67F);
        if (mode != UIDragMover.Mode.CoastAndSnapBack && ConstrainToBounds(true))
        {
            coastVelocity = Vector2.zero;
            wheelAmount = 0F;
        }
    }

    public void Scroll(float delta)
    {
        if (!UIKitTools.IsLive(this))
            return;
        if ((wheelAmount > 0F && delta < 0F) || (wheelAmount < 0F && delta > 0F))
            wheelAmount = 0F;
        wheelAmount = wheelAmount + delta * wheelFactor;
    }

    public void Update()
    {
        if (!cachedTransform)
            return;
        float dt = UIUnscaledClock.frameDelta;
        if (isPressed)
        {
            StopSpring();
            wheelAmount = 0F;
        }
        else
        {
            coastVelocity = coastVelocity + dragScale * (wheelAmount * 20F);
            wheelAmount = UIGeometryMath.SpringStep(wheelAmount, 0F, 20F, dt);
            if (coastVelocity.length > 0.01F)
            {
                Vector2 step = UIGeometryMath.DampVelocity(ref coastVelocity, 9F, dt);
                cachedTransform.localPosition = cachedTransform.localPosition + new Vector3(step.x, step.y, 0F);
                if (boundsRoot)
                    rootBounds = UIGeometryMath.WorldWidgetBounds(boundsRoot);
                if (!ConstrainToBounds(mode == UIDragMover.Mode.Rigid))
                    StopSpring();
                return;
            }
            wheelAmount = 0F;
        }
        UIGeometryMath.DampVelocity(ref coastVelocity, 9F, dt);
    }
}
