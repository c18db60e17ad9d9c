using VeltoEngine;

// Scrolls the content of the clipping panel on its object by drags, the wheel and scroll bars. The
// panel's transform moves by the scroll offset and its clip offset by the opposite, so the window
// stays on screen. A released drag coasts; content dragged past its edge glides back or is clamped.
public class UIDragScroller : MonoBehaviour
{
    public enum ScrollAxes
    {
        AlongX = 0,
        AlongY = 1,
        AnyDirection = 2,
        Weighted = 3,
    }

    public enum DragFeel
    {
        Rigid = 0,
        Coast = 1,
        CoastAndBounce = 2,
    }

    public enum BarVisibility
    {
        Always = 0,
        WhenScrollable = 1,
        WhileMoving = 2,
    }

    public const int NoDragTouch = -10;

    public UIProgressIndicator horizontalBar;
    public UIProgressIndicator verticalBar;
    public UICallbackHandler dragBegan;
    public UICallbackHandler dragEnded;
    public UICallbackHandler coasting;
    public UICallbackHandler cameToRest;
    protected Transform ownTransform;
    protected UIPanel ownPanel;
    public UIScrollSnapToChild snapper;
    public ScrollAxes axes = ScrollAxes.AlongX;
    public DragFeel dragFeel = DragFeel.CoastAndBounce;
    public bool keepInsideView = true;
    public bool lockWhenFitting;
    public bool softStart = true;
    public bool rubberBand = true;
    public float wheelFactor = 0.25F;
    public float coastStrength = 35F;
    public BarVisibility barVisibility = BarVisibility.WhenScrollable;
    public Vector2 axisWeights = new Vector2(1F, 0F);
    public int restPivot;
    public Vector3 legacyScale = new Vector3(1F, 0F, 0F);
    public Vector2 legacyResetPosition = Vector2.zero;

    protected Plane dragPlane;
    protected Vector3 lastDragPoint;
    protected bool pressed;
    public Vector3 momentum = Vector3.zero;
    protected float wheelScroll;
    protected Bounds cachedBounds;
    protected bool boundsValid;
    public bool moving;
    protected bool ignoreBarEvents;
    protected int dragTouchId = NoDragTouch;
    protected Vector2 dragStartOffset = Vector2.zero;
    protected bool dragStarted;

    public static GrowList<UIDragScroller> all = new GrowList<UIDragScroller>();

    public UIPanel panel
    {
        get
        {
            if (!ownPanel)
                ownPanel = GetComponent<UIPanel>();
            return ownPanel;
        }
    }

    private Transform cachedTransform
    {
        get
        {
            if (!ownTransform)
                ownTransform = transform;
            return ownTransform;
        }
    }

    public bool isDragging
    {
        get { return pressed && dragStarted; }
    }

    public virtual Bounds contentBounds
    {
        get
        {
            if (!boundsValid)
            {
                boundsValid = true;
                cachedBounds = UIGeometryMath.RelativeWidgetBounds(cachedTransform, cachedTransform);
            }
            return cachedBounds;
        }
    }

    public void ForgetBounds()
    {
        boundsValid = false;
    }

    public bool canMoveHorizontally
    {
        get
        {
            return axes == ScrollAxes.AlongX || axes == ScrollAxes.AnyDirection ||
                   (axes == ScrollAxes.Weighted && axisWeights.x != 0F);
        }
    }

    public bool canMoveVertically
    {
        get
        {
            return axes == ScrollAxes.AlongY || axes == ScrollAxes.AnyDirection ||
                   (axes == ScrollAxes.Weighted && axisWeights.y != 0F);
        }
    }

    private bool softClipped
    {
        get { return panel.clipping == UIClipKind.SoftEdge; }
    }

    public virtual bool overflowsHorizontally
    {
        get
        {
            float size = contentBounds.size.x + (softClipped ? panel.edgeSoftness.x * 2F : 0F);
            return Mathf.RoundToInt(size - panel.viewWidth) > 0;
        }
    }

    public virtual bool overflowsVertically
    {
        get
        {
            float size = contentBounds.size.y + (softClipped ? panel.edgeSoftness.y * 2F : 0F);
            return Mathf.RoundToInt(size - panel.viewHeight) > 0;
        }
    }

    public virtual bool needsScrolling
    {
        get
        {
            if (!lockWhenFitting)
                return true;
            UIPanel p = panel;
            if (!p)
                return false;
            Vector4 clip = p.effectiveClipRect;
            float hx = clip.z == 0F ? (float)Screen.width : clip.z * 0.5F;
            float hy = clip.w == 0F ? (float)Screen.height : clip.w * 0.5F;
            Bounds b = contentBounds;
            Vector3 min = b.min;
            Vector3 max = b.max;
            if (canMoveHorizontally && (min.x < clip.x - hx || max.x > clip.x + hx))
                return true;
            return canMoveVertically && (min.y < clip.y - hy || max.y > clip.y + hy);
        }
    }

    public Vector3 currentMomentum
    {
        get { return momentum; }
        set
        {
            momentum = value;
            moving = true;
        }
    }

    public void Awake()
    {
        ownTransform = transform;
        ownPanel = GetComponent<UIPanel>();
        if (ownPanel && ownPanel.clipping == UIClipKind.None)
            ownPanel.clipping = UIClipKind.ConstrainOnly;
        if (axes != ScrollAxes.Weighted && legacyScale.lengthSquared > 0.001F)
        {
            if (legacyScale.x == 1F && legacyScale.y == 0F)
            {
                axes = ScrollAxes.AlongX;
            }
            else if (legacyScale.x == 0F && legacyScale.y == 1F)
            {
                axes = ScrollAxes.AlongY;
            }
            else if (legacyScale.x == 1F && legacyScale.y == 1F)
            {
                axes = ScrollAxes.AnyDirection;
            }
            else
            {
                axes = ScrollAxes.Weighted;
                axisWeights = new Vector2(legacyScale.x, legacyScale.y);
            }
            legacyScale = Vector3.zero;
        }
        if (restPivot == 0 && legacyResetPosition != Vector2.zero)
        {
            restPivot = UIGeometryMath.OffsetToPivot(new Vector2(legacyResetPosition.x, 1F - legacyResetPosition.y));
            legacyResetPosition = Vector2.zero;
        }
    }

    public void OnEnable()
    {
        all.Add(this);
        if (!Application.isPlaying)
            return;
        HookBar(horizontalBar, true);
        HookBar(verticalBar, false);
    }

    private void HookBar(UIProgressIndicator bar, bool horizontal)
    {
        if (!bar)
            return;
        UICallbackBinding.Append(bar.valueChangedCallbacks, OnScrollBarMoved);
        bool overflow = horizontal ? overflowsHorizontally : overflowsVertically;
        bar.alpha = barVisibility == BarVisibility.Always || overflow ? 1F : 0F;
    }

    public void OnDisable()
    {
        all.RemoveFirst(this);
    }

    public virtual void MoveContentBy(Vector3 localDelta)
    {
        Transform t = cachedTransform;
        t.localPosition = t.localPosition + localDelta;
        UIPanel p = panel;
        Vector2 offset = p.clipOffset;
        p.clipOffset = new Vector2(offset.x - localDelta.x, offset.y - localDelta.y);
        RefreshScrollBars(false);
    }

    public void MoveContentTo(Vector3 worldDelta)
    {
        Transform t = cachedTransform;
        Vector3 d = t.InverseTransformPoint(worldDelta) - t.InverseTransformPoint(Vector3.zero);
        MoveContentBy(d);
    }

    public bool ClampContent(bool instant)
    {
        return ClampContent(instant, true, true);
    }

    public bool ClampContent(bool instant, bool horizontal, bool vertical)
    {
        Bounds b = contentBounds;
        Vector3 c = panel.ComputeConstrainShift(new Vector2(b.min.x, b.min.y), new Vector2(b.max.x, b.max.y));
        if (!horizontal)
            c.x = 0F;
        if (!vertical)
            c.y = 0F;
        if (c.lengthSquared <= 0.1F)
            return false;
        if (!instant && dragFeel == DragFeel.CoastAndBounce)
        {
            Vector3 target = cachedTransform.localPosition + c;
            target.x = Mathf.Round(target.x);
            target.y = Mathf.Round(target.y);
            UIPanelSpring glide = UIPanelSpring.Begin(panel.gameObject, target, 13F);
            if (glide)
                glide.strength = 8F;
        }
        else
        {
            MoveContentBy(c);
            if (Mathf.Abs(c.x) > 0.01F)
                momentum.x = 0F;
            if (Mathf.Abs(c.y) > 0.01F)
                momentum.y = 0F;
            if (Mathf.Abs(c.z) > 0.01F)
                momentum.z = 0F;
            wheelScroll = 0F;
        }
        return true;
    }

    public void StopGlide()
    {
        UIPanelSpring glide = GetComponent<UIPanelSpring>();
        if (glide)
            glide.enabled = false;
    }

    public void RefreshScrollBars()
    {
        RefreshScrollBars(true);
    }

    // The clip window changed size or place: the bars must be measured again.
    public virtual void OnClipRectChanged()
    {
        RefreshScrollBars(true);
    }

    // x 0 shows the left end, y 0 the top.
    public virtual void SetScrollFraction(float x, float y, bool syncBars)
    {
        UIPanel p = panel;
        if (!p)
            return;
        StopGlide();
        Bounds b = contentBounds;
        if (b.size.x == 0F || b.size.y == 0F)
            return;
        Vector4 clip = p.effectiveClipRect;
        float hw = clip.z * 0.5F;
        float hh = clip.w * 0.5F;
        float left = b.min.x + hw;
        float right = b.max.x - hw;
        float bottom = b.min.y + hh;
        float top = b.max.y - hh;
        if (softClipped)
        {
            Vector2 soft = p.edgeSoftness;
            left -= soft.x;
            right += soft.x;
            bottom -= soft.y;
            top += soft.y;
        }
        float ox = Mathf.Lerp(left, right, x);
        float oy = Mathf.Lerp(top, bottom, y);
        if (!syncBars)
        {
            Vector3 pos = cachedTransform.localPosition;
            if (canMoveHorizontally)
                pos.x += clip.x - ox;
            if (canMoveVertically)
                pos.y += clip.y - oy;
            cachedTransform.localPosition = pos;
        }
        float cx = clip.x;
        float cy = clip.y;
        if (canMoveHorizontally)
            cx = ox;
        if (canMoveVertically)
            cy = oy;
        Vector4 baseClip = p.baseClipRegion;
        p.clipOffset = new Vector2(cx - baseClip.x, cy - baseClip.y);
        if (syncBars)
            RefreshScrollBars(dragTouchId == NoDragTouch);
    }

    public void ResetToPivot()
    {
        if (!UIKitTools.IsLive(this))
            return;
        ForgetBounds();
        Vector2 p = UIGeometryMath.PivotToOffset(restPivot);
        SetScrollFraction(p.x, 1F - p.y, false);
        SetScrollFraction(p.x, 1F - p.y, true);
    }

    public void ApplyScrollBars()
    {
        if (ignoreBarEvents || (!horizontalBar && !verticalBar))
            return;
        ignoreBarEvents = true;
        try
        {
            ForgetBounds();
            Vector2 p = UIGeometryMath.PivotToOffset(restPivot);
            SetScrollFraction(horizontalBar ? horizontalBar.value : p.x, verticalBar ? verticalBar.value : 1F - p.y,
                              false);
            RefreshScrollBars(true);
        }
        finally
        {
            ignoreBarEvents = false;
        }
    }

    public void OnScrollBarMoved()
    {
        if (ignoreBarEvents)
            return;
        ignoreBarEvents = true;
        try
        {
            SetScrollFraction(horizontalBar ? horizontalBar.value : 0F, verticalBar ? verticalBar.value : 0F, false);
        }
        finally
        {
            ignoreBarEvents = false;
        }
    }

    public virtual void RefreshScrollBars(bool remeasure)
    {
        UIPanel p = panel;
        if (!p || (!horizontalBar && !verticalBar))
            return;
        if (remeasure)
        {
            ForgetBounds();
            moving = needsScrolling;
        }
        Bounds b = contentBounds;
        Vector2 min = new Vector2(b.min.x, b.min.y);
        Vector2 max = new Vector2(b.max.x, b.max.y);
        Vector4 clip = p.effectiveClipRect;
        if (horizontalBar && max.x > min.x)
        {
            float ex = HalfView(clip.z, softClipped ? p.edgeSoftness.x : 0F);
            SyncBar(horizontalBar, clip.x - ex - min.x, max.x - (clip.x + ex), max.x - min.x, ex * 2F, false);
        }
        if (verticalBar && max.y > min.y)
        {
            float ey = HalfView(clip.w, softClipped ? p.edgeSoftness.y : 0F);
            SyncBar(verticalBar, clip.y - ey - min.y, max.y - (clip.y + ey), max.y - min.y, ey * 2F, true);
        }
    }

    // Half the view in whole units of an even size, less the soft edge.
    private static float HalfView(float size, float softness)
    {
        int e = Mathf.RoundToInt(size);
        if ((e & 1) == 1)
            e--;
        return Mathf.Round((float)e * 0.5F) - softness;
    }

    protected void SyncBar(UIProgressIndicator bar, float before, float after, float contentSize, float viewSize,
                           bool inverted)
    {
        if (!bar)
            return;
        ignoreBarEvents = true;
        try
        {
            float pad;
            bool fits = viewSize >= contentSize;
            if (!fits)
            {
                before = Mathf.Clamp01(before / contentSize);
                after = Mathf.Clamp01(after / contentSize);
            }
            else
            {
                before = Mathf.Clamp01(-before / contentSize);
                after = Mathf.Clamp01(-after / contentSize);
            }
            pad = before + after;
            if (inverted)
                bar.value = pad > 0.001F ? 1F - before / pad : 0F;
            else
                bar.value = pad > 0.001F ? before / pad : 1F;
            if (fits && contentSize > 0F)
            {
                before = Mathf.Clamp01(before / contentSize);
                after = Mathf.Clamp01(after / contentSize);
                pad = before + after;
            }
            UIScrollTrack track = bar as UIScrollTrack;
            if (track)
                track.thumbFraction = 1F - pad;
        }
        finally
        {
            ignoreBarEvents = false;
        }
    }

    private bool TakesPointer()
    {
        return UICamera.inputScheme != UIInputScheme.Controller;
    }

    public void PressContent(bool down)
    {
        if (!TakesPointer())
            return;
        if (softStart && down)
        {
            dragStarted = false;
            dragStartOffset = Vector2.zero;
        }
        if (!UIKitTools.IsLive(this))
            return;
        if (!down && dragTouchId == UICamera.pointerId)
            dragTouchId = NoDragTouch;
        ForgetBounds();
        moving = needsScrolling;
        if (!moving)
            return;
        pressed = down;
        if (down)
        {
            momentum = Vector3.zero;
            wheelScroll = 0F;
            StopGlide();
            lastDragPoint = UICamera.lastHitPoint;
            dragPlane = new Plane(cachedTransform.rotation * new Vector3(0F, 0F, -1F), lastDragPoint);
            UIPanel p = panel;
            Vector2 co = p.clipOffset;
            p.clipOffset = new Vector2(Mathf.Round(co.x), Mathf.Round(co.y));
            Vector3 pos = cachedTransform.localPosition;
            pos.x = Mathf.Round(pos.x);
            pos.y = Mathf.Round(pos.y);
            cachedTransform.localPosition = pos;
            if (!softStart)
            {
                dragStarted = true;
                dragStartOffset = Vector2.zero;
                if (dragBegan != null)
                    dragBegan();
            }
            return;
        }
        if (keepInsideView && panel.clipping != UIClipKind.None)
            ClampContent(dragFeel == DragFeel.Rigid, canMoveHorizontally, canMoveVertically);
        if (dragStarted && dragEnded != null)
            dragEnded();
    }

    public void DragContent()
    {
        if (!TakesPointer() || !UIKitTools.IsLive(this) || !moving)
            return;
        UICamera.MouseOrTouch touch = UICamera.currentPointer;
        if (touch == null)
            return;
        if (dragTouchId == NoDragTouch)
            dragTouchId = UICamera.pointerId;
        touch.clickMode = UIClickMode.NoClick;
        if (softStart && !dragStarted)
        {
            dragStarted = true;
            dragStartOffset = touch.totalDelta;
            if (dragBegan != null)
                dragBegan();
        }
        Camera cam = UICamera.eventCamera;
        if (!cam)
            return;
        Vector2 at = softStart ? touch.position - dragStartOffset : touch.position;
        Ray ray = cam.ScreenPointToRay(new Vector3(at.x, at.y, 0F));
        float distance;
        if (!dragPlane.IntersectRay(ray, out distance))
            return;
        Vector3 hit = ray.PointAt(distance);
        Vector3 offset = hit - lastDragPoint;
        lastDragPoint = hit;
        if (offset.x != 0F || offset.y != 0F || offset.z != 0F)
        {
            Vector3 local = cachedTransform.InverseTransformDirection(offset);
            switch (axes)
            {
                case ScrollAxes.AlongX: local.y = 0F; local.z = 0F; break;
                case ScrollAxes.AlongY: local.x = 0F; local.z = 0F; break;
                case ScrollAxes.AnyDirection: local.z = 0F; break;
                case ScrollAxes.Weighted:
                    local = new Vector3(local.x * axisWeights.x, local.y * axisWeights.y, 0F);
                    break;
            }
            offset = cachedTransform.TransformDirection(local);
        }
        if (dragFeel == DragFeel.Rigid)
            momentum = Vector3.zero;
        else
            momentum = Vector3.Lerp(momentum, momentum + offset * (0.01F * coastStrength), 0.67F);
        if (rubberBand && dragFeel == DragFeel.CoastAndBounce)
        {
            Bounds b = contentBounds;
            Vector3 c = panel.ComputeConstrainShift(new Vector2(b.min.x, b.min.y), new Vector2(b.max.x, b.max.y));
            if (c.length > 1F)
            {
                MoveContentTo(offset * 0.5F);
                momentum = momentum * 0.5F;
            }
            else
            {
                MoveContentTo(offset);
            }
        }
        else
        {
            MoveContentTo(offset);
        }
        if (keepInsideView && panel.clipping != UIClipKind.None && dragFeel != DragFeel.CoastAndBounce)
            ClampContent(true, canMoveHorizontally, canMoveVertically);
    }

    public void ScrollContent(float delta)
    {
        if (!UIKitTools.IsLive(this) || wheelFactor == 0F)
            return;
        StopGlide();
        moving = moving || needsScrolling;
        if ((delta >= 0F) != (wheelScroll >= 0F))
            wheelScroll = 0F;
        wheelScroll += delta * wheelFactor;
    }

    public void LateUpdate()
    {
        if (Application.isPlaying)
            Step(UIUnscaledClock.frameDelta);
    }

    // One frame of bar fading, coasting and settling.
    public void Step(float dt)
    {
        if (barVisibility != BarVisibility.Always && (horizontalBar || verticalBar))
        {
            bool showVertical = false;
            bool showHorizontal = false;
            if (barVisibility != BarVisibility.WhileMoving || dragTouchId != NoDragTouch || momentum.length > 0.01F)
            {
                showVertical = overflowsVertically;
                showHorizontal = overflowsHorizontally;
            }
            FadeBar(verticalBar, showVertical, dt);
            FadeBar(horizontalBar, showHorizontal, dt);
        }
        if (!moving)
            return;
        if (pressed)
        {
            wheelScroll = 0F;
            UIGeometryMath.DampVelocity(ref momentum, 9F, dt);
            return;
        }
        if (momentum.length > 0.0001F || wheelScroll != 0F)
        {
            float s = wheelScroll * 0.05F;
            Vector3 push;
            switch (axes)
            {
                case ScrollAxes.AlongX: push = new Vector3(s, 0F, 0F); break;
                case ScrollAxes.AlongY: push = new Vector3(0F, s, 0F); break;
                case ScrollAxes.AnyDirection: push = new Vector3(s, s, 0F); break;
                default: push = new Vector3(s * axisWeights.x, s * axisWeights.y, 0F); break;
            }
            momentum -= cachedTransform.TransformDirection(push);
            wheelScroll = UIGeometryMath.SpringStep(wheelScroll, 0F, 20F, dt);
            Vector3 offset = UIGeometryMath.DampVelocity(ref momentum, 9F, dt);
            MoveContentTo(offset);
            if (keepInsideView && panel.clipping != UIClipKind.None)
            {
                if (snapper && UIKitTools.IsLive(snapper))
                {
                    if (snapper.pageThreshold != 0F)
                    {
                        momentum = Vector3.zero;
                        wheelScroll = 0F;
                    }
                    else
                    {
                        snapper.Recenter();
                    }
                }
                else
                {
                    ClampContent(false, canMoveHorizontally, canMoveVertically);
                }
            }
            if (coasting != null)
                coasting();
            return;
        }
        wheelScroll = 0F;
        momentum = Vector3.zero;
        UIPanelSpring glide = GetComponent<UIPanelSpring>();
        if (glide && glide.enabled)
            return;
        moving = false;
        if (cameToRest != null)
            cameToRest();
    }

    private static void FadeBar(UIProgressIndicator bar, bool shown, float dt)
    {
        if (!bar)
            return;
        float a = bar.alpha;
        float next = Mathf.Clamp01(a + (shown ? dt * 6F : dt * -3F));
        if (next != a)
            bar.alpha = next;
    }
}
