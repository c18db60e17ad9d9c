using VeltoEngine;

// Moves a transform with the pointer on a plane facing the camera, with coasting, an optional limit to
// its panel's clip area and a scroll-wheel push.
public class UIDragMover : MonoBehaviour
{
    public enum Mode
    {
        Rigid = 0,
        Coast = 1,
        CoastAndSnapBack = 2,
    }

    public Transform moveTarget;
    public UIPanel boundsPanel;
    public UIWidget contentWidget;
    public Vector3 wheelStep = Vector3.zero;
    public bool keepInsidePanel;
    public Mode mode = Mode.CoastAndSnapBack;
    public float coastStrength = 35F;
    [SerializeField] protected Vector3 axes = new Vector3(1F, 1F, 0F);
    public float legacyWheelFactor;

    private Plane dragPlane;
    private Vector3 glideTarget;
    private Vector3 lastHitPoint;
    private Vector3 coastVelocity = Vector3.zero;
    private Vector3 wheelPush = Vector3.zero;
    private Bounds targetBounds;
    private int touchId;
    private bool hasMoved;
    private bool isPressed;

    public Vector3 dragAxes
    {
        get { return axes; }
        set { axes = value; }
    }

    public void OnEnable()
    {
        if (legacyWheelFactor != 0F)
        {
            wheelStep = axes * legacyWheelFactor;
            legacyWheelFactor = 0F;
        }
        if (Application.isPlaying && !contentWidget && moveTarget)
            contentWidget = moveTarget.GetComponent<UIWidget>();
    }

    public void OnDisable()
    {
        hasMoved = false;
    }

    private void FindPanel()
    {
        Transform parent = moveTarget ? moveTarget.parent : null;
        boundsPanel = parent ? UIPanel.FindForTransform(parent, false) : null;
        if (!boundsPanel)
            keepInsidePanel = false;
    }

    private void Measure()
    {
        if (!boundsPanel)
            return;
        Transform pt = boundsPanel.cachedTransform;
        if (contentWidget)
        {
            Vector3[] corners = contentWidget.cornersWorld;
            Matrix4x4 toLocal = pt.worldToLocalMatrix;
            Bounds b = new Bounds(toLocal.TransformPointAffine(corners[0]), Vector3.zero);
            for (int i = 1; i < 4; i++)
                b.Enclose(toLocal.TransformPointAffine(corners[i]));
            targetBounds = b;
        }
        else
        {
            targetBounds = UIGeometryMath.RelativeWidgetBounds(pt, moveTarget);
        }
    }

    private bool Usable()
    {
        return UIKitTools.IsLive(this) && moveTarget;
    }

    public void OnPressChange(bool down)
    {
        if (!Usable())
            return;
        if (down)
        {
            if (isPressed)
                return;
            touchId = UICamera.pointerId;
            isPressed = true;
            hasMoved = false;
            CancelMovement();
            if (keepInsidePanel)
            {
                if (!boundsPanel)
                    FindPanel();
                Measure();
            }
            CancelSpring();
            Camera cam = UICamera.eventCamera;
            Quaternion facing = boundsPanel ? boundsPanel.cachedTransform.rotation
                                            : (cam ? cam.transform.rotation : Quaternion.identity);
            dragPlane = new Plane(facing * new Vector3(0F, 0F, -1F), UICamera.lastHitPoint);
            return;
        }
        if (!isPressed || touchId != UICamera.pointerId)
            return;
        isPressed = false;
        if (keepInsidePanel && mode == Mode.CoastAndSnapBack && boundsPanel
            && boundsPanel.KeepInsideClip(moveTarget, ref targetBounds, false))
            CancelMovement();
    }

    public void OnDragMove(Vector2 delta)
    {
        if (!isPressed || touchId != UICamera.pointerId || !Usable())
            return;
        UICamera.MouseOrTouch touch = UICamera.currentPointer;
        Camera cam = UICamera.eventCamera;
        if (touch == null || !cam)
            return;
        touch.clickMode = UIClickMode.NoClick;
        Ray ray = cam.ScreenPointToRay(new Vector3(touch.position.x, touch.position.y, 0F));
        float distance;
        if (!dragPlane.IntersectRay(ray, out distance))
            return;
        Vector3 hit = ray.PointAt(distance);
        Vector3 offset = hit - lastHitPoint;
        lastHitPoint = hit;
        if (!hasMoved)
        {
            hasMoved = true;
            offset = Vector3.zero;
        }
        if (offset.x == 0F && offset.y == 0F)
            return;
        Vector3 local = moveTarget.InverseTransformDirection(offset);
        local.Scale(axes);
        offset = moveTarget.TransformDirection(local);
        if (mode != Mode.Rigid)
        {
            float gain = 0.01F * coastStrength;
            coastVelocity = Vector3.Lerp(coastVelocity, coastVelocity + offset * gain, 0.67F);
        }
        Vector3 before = moveTarget.localPosition;
        MoveBy(offset);
        if (keepInsidePanel && boundsPanel)
        {
            targetBounds.center = targetBounds.center + (moveTarget.localPosition - before);
            if (mode != Mode.CoastAndSnapBack && boundsPanel.KeepInsideClip(moveTarget, ref targetBounds, true))
                CancelMovement();
        }
    }

    private void MoveBy(Vector3 worldOffset)
    {
        if (!boundsPanel)
        {
            moveTarget.position = moveTarget.position + worldOffset;
            return;
        }
        glideTarget = glideTarget + worldOffset;
        moveTarget.position = glideTarget;
        Vector3 p = moveTarget.localPosition;
        p.x = Mathf.Round(p.x);
        p.y = Mathf.Round(p.y);
        moveTarget.localPosition = p;
        UIDragScroller scroller = boundsPanel.GetComponent<UIDragScroller>();
        if (scroller)
            scroller.RefreshScrollBars(true);
    }

    public void Update()
    {
        if (!moveTarget)
            return;
        float dt = UIUnscaledClock.frameDelta;
        coastVelocity = coastVelocity - wheelPush;
        wheelPush = UIGeometryMath.SpringStep(wheelPush, Vector3.zero, 20F, dt);
        if (coastVelocity.length < 0.0001F)
            return;
        if (isPressed)
        {
            UIGeometryMath.DampVelocity(ref coastVelocity, 9F, dt);
            return;
        }
        if (!boundsPanel)
            FindPanel();
        MoveBy(UIGeometryMath.DampVelocity(ref coastVelocity, 9F, dt));
        if (keepInsidePanel && boundsPanel)
        {
            Measure();
            if (boundsPanel.KeepInsideClip(moveTarget, ref targetBounds, mode == Mode.Rigid))
                CancelMovement();
            else
                CancelSpring();
        }
        UIGeometryMath.DampVelocity(ref coastVelocity, 9F, dt);
        if (coastVelocity.length < 0.0001F)
            CancelMovement();
    }

    public void OnScrollWheel(float delta)
    {
        if (!UIKitTools.IsLive(this))
            return;
        float amount = delta * 0.05F;
        wheelPush = wheelPush - wheelStep * amount;
    }

    public void CancelMovement()
    {
        if (moveTarget)
        {
            Vector3 p = moveTarget.localPosition;
            p.x = Mathf.Round(p.x);
            p.y = Mathf.Round(p.y);
            p.z = Mathf.Round(p.z);
            moveTarget.localPosition = p;
            glideTarget = moveTarget.position;
        }
        else
        {
            glideTarget = Vector3.zero;
        }
        coastVelocity = Vector3.zero;
        wheelPush = Vector3.zero;
    }

    public void CancelSpring()
    {
        UISpringMover mover = moveTarget ? moveTarget.GetComponent<UISpringMover>() : null;
        if (mover)
            mover.enabled = false;
    }
}
