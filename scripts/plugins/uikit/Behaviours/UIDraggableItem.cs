using System.Collections;
using VeltoEngine;

// An item the player picks up (or copies) and drops into a container; the layouts at both ends
// re-arrange themselves.
public class UIDraggableItem : MonoBehaviour
{
    public enum Axis
    {
        Free = 0,
        HorizontalOnly = 1,
        VerticalOnly = 2,
        HoldToDrag = 3,
    }

    public const int NotCarried = int.MinValue;

    protected Transform cachedTransform;
    protected Transform homeParent;
    protected Collider collider3D;
    protected Collider2D collider2DRef;
    protected UIPushButton pushButton;
    protected UIScaleRoot screenRoot;
    protected UITableLayout parentTable;
    protected UIGridLayout parentGrid;
    protected UIScrollDragRelay scrollRelay;
    public Axis restriction = Axis.Free;
    public bool dragCopy;
    public float holdDelay = 1F;
    public int touchId = NotCarried;
    protected float holdUntil;
    protected bool isPressed;
    protected bool isDragging;

    public bool carried
    {
        get { return isDragging; }
    }

    public virtual void Start()
    {
        cachedTransform = transform;
        collider3D = GetComponent<Collider>();
        collider2DRef = GetComponent<Collider2D>();
        pushButton = GetComponent<UIPushButton>();
        scrollRelay = GetComponent<UIScrollDragRelay>();
    }

    public void OnPressChange(bool down)
    {
        if (down)
        {
            float now = UIUnscaledClock.now;
            holdUntil = now + holdDelay;
            isPressed = true;
        }
        else
        {
            isPressed = false;
        }
    }

    public virtual void Update()
    {
        if (restriction == Axis.HoldToDrag && isPressed && !isDragging && holdUntil < UIUnscaledClock.now)
            PickUp();
    }

    public void OnDragBegin()
    {
        if (!enabled || touchId != NotCarried)
            return;
        UICamera.MouseOrTouch touch = UICamera.currentPointer;
        Vector2 travel = touch != null ? touch.totalDelta : Vector2.zero;
        float ax = Mathf.Abs(travel.x);
        float ay = Mathf.Abs(travel.y);
        switch (restriction)
        {
            case Axis.Free: PickUp(); break;
            case Axis.HorizontalOnly: if (ax >= ay) PickUp(); break;
            case Axis.VerticalOnly: if (ay >= ax) PickUp(); break;
        }
    }

    protected virtual void PickUp()
    {
        if (isDragging)
            return;
        if (!cachedTransform)
            Start();
        if (!dragCopy)
        {
            isDragging = true;
            BeginCarry();
            return;
        }
        Transform parent = cachedTransform.parent;
        GameObject copy = UIKitTools.InstantiateChild(parent ? parent.gameObject : null, gameObject);
        if (!copy)
            return;
        Transform ct = copy.transform;
        ct.localPosition = cachedTransform.localPosition;
        ct.localRotation = cachedTransform.localRotation;
        ct.localScale = cachedTransform.localScale;
        UIStateTint tint = copy.GetComponent<UIStateTint>();
        UIStateTint ownTint = GetComponent<UIStateTint>();
        if (tint && ownTint)
            tint.defaultColor = ownTint.defaultColor;
        if (UICamera.currentPointer != null)
            UICamera.currentPointer.dragTarget = copy;
        UIDraggableItem item = copy.GetComponent<UIDraggableItem>();
        if (!item)
            return;
        item.isDragging = true;
        item.Start();
        item.BeginCarry();
    }

    private void SetInteractive(bool on)
    {
        if (pushButton)
            pushButton.isInteractive = on;
        else if (collider3D)
            collider3D.enabled = on;
        else if (collider2DRef)
            collider2DRef.enabled = on;
    }

    private void FindLayouts(Transform parent)
    {
        parentTable = parent ? UIKitTools.FindComponentUpwards<UITableLayout>(parent) : null;
        parentGrid = parent ? UIKitTools.FindComponentUpwards<UIGridLayout>(parent) : null;
    }

    private void RequestLayouts()
    {
        if (parentGrid)
            parentGrid.RequestArrange(true);
        if (parentTable)
            parentTable.arrangeRequest = true;
    }

    protected virtual void BeginCarry()
    {
        if (scrollRelay)
            scrollRelay.enabled = false;
        SetInteractive(false);
        touchId = UICamera.pointerId;
        homeParent = cachedTransform.parent;
        screenRoot = homeParent ? UIKitTools.FindComponentUpwards<UIScaleRoot>(homeParent) : null;
        FindLayouts(homeParent);
        Transform layer = UIDragDropLayer.current;
        if (layer)
        {
            Vector3 p = cachedTransform.localPosition;
            Quaternion r = cachedTransform.localRotation;
            Vector3 s = cachedTransform.localScale;
            cachedTransform.parent = layer;
            cachedTransform.localPosition = p;
            cachedTransform.localRotation = r;
            cachedTransform.localScale = s;
        }
        Vector3 pos = cachedTransform.localPosition;
        pos.z = 0F;
        cachedTransform.localPosition = pos;
        UIPositionTween tween = GetComponent<UIPositionTween>();
        if (tween)
            tween.enabled = false;
        UISpringMover mover = GetComponent<UISpringMover>();
        if (mover)
            mover.enabled = false;
        UIKitTools.NotifyParentChanged(gameObject);
        RequestLayouts();
    }

    public void OnDragMove(Vector2 delta)
    {
        if (!isDragging || !enabled || touchId != UICamera.pointerId)
            return;
        // An item outside any scale root moves by screen units.
        float scale = screenRoot ? screenRoot.pixelSizeAdjustment : 1F;
        MoveBy(delta * scale);
    }

    protected virtual void MoveBy(Vector2 delta)
    {
        Vector3 p = cachedTransform.localPosition;
        p.x = p.x + delta.x;
        p.y = p.y + delta.y;
        cachedTransform.localPosition = p;
    }

    public void OnDragFinish()
    {
        if (!enabled || touchId != UICamera.pointerId)
            return;
        // Touches keep no hover target, so the drop goes onto what lies under the carrying pointer.
        UICamera.MouseOrTouch touch = UICamera.currentPointer;
        StopCarry(touch != null && touch.target ? touch.target : UICamera.hoverTarget);
    }

    public void StopCarry(GameObject surface)
    {
        if (!isDragging)
            return;
        isDragging = false;
        ReleaseOnto(surface);
    }

    protected virtual void ReleaseOnto(GameObject surface)
    {
        if (dragCopy)
        {
            UIKitTools.DestroySafe(gameObject);
            return;
        }
        touchId = NotCarried;
        SetInteractive(true);
        UIDropContainer container = surface ? UIKitTools.FindComponentUpwards<UIDropContainer>(surface) : null;
        if (container)
        {
            cachedTransform.parent = container.reparentTarget ? container.reparentTarget : container.transform;
            Vector3 p = cachedTransform.localPosition;
            p.z = 0F;
            cachedTransform.localPosition = p;
        }
        else
        {
            cachedTransform.parent = homeParent;
        }
        // The layouts it left close the gap now: while carried without a layer it was still their child.
        UIGridLayout oldGrid = parentGrid;
        UITableLayout oldTable = parentTable;
        homeParent = cachedTransform.parent;
        FindLayouts(homeParent);
        if (oldGrid && oldGrid != parentGrid)
            oldGrid.RequestArrange(true);
        if (oldTable && oldTable != parentTable)
            oldTable.arrangeRequest = true;
        if (scrollRelay)
            StartCoroutine(EnableRelayNextFrame());
        UIKitTools.NotifyParentChanged(gameObject);
        RequestLayouts();
        OnDropFinished();
    }

    protected virtual void OnDropFinished()
    {
    }

    protected IEnumerator EnableRelayNextFrame()
    {
        yield return new WaitForEndOfFrame();
        if (scrollRelay)
            scrollRelay.enabled = true;
    }
}

// Accepts dropped items; they are re-parented under reparentTarget (this object when empty).
public class UIDropContainer : MonoBehaviour
{
    public Transform reparentTarget;

    public virtual void Start()
    {
        if (!reparentTarget)
            reparentTarget = transform;
    }
}

// Carries dragged items so they draw above the rest; the latest enabled layer wins.
public class UIDragDropLayer : MonoBehaviour
{
    public static Transform current;

    public void OnEnable()
    {
        current = transform;
    }

    public void OnDisable()
    {
        if (current == transform)
            current = null;
    }
}
