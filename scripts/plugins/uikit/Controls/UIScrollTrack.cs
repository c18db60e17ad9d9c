using VeltoEngine;

// A scroll bar: the fill widget is a bar covering thumbFraction of the track, sliding along it as the
// value goes from 0 to 1.
public class UIScrollTrack : UIThumbSlider
{
    [SerializeField] protected float barFraction = 1F;
    public float legacyScrollPosition;
    public int legacyOrientation = 2;

    public float scrollPosition
    {
        get { return value; }
        set { this.value = value; }
    }

    public float thumbFraction
    {
        get { return barFraction; }
        set
        {
            float s = Mathf.Clamp01(value);
            if (barFraction != s)
            {
                barFraction = s;
                isDirty = true;
                if (UIKitTools.IsLive(this))
                {
                    if (!activeSender && valueChangedCallbacks != null)
                        FireChanged();
                    RefreshVisuals();
                }
            }
        }
    }

    private float halfBar
    {
        get { return Mathf.Clamp01(barFraction) * 0.5F; }
    }

    public override void RefreshVisuals()
    {
        if (!fillWidget)
        {
            base.RefreshVisuals();
            return;
        }
        isDirty = false;
        float h = halfBar;
        float c = Mathf.Lerp(h, 1F - h, value);
        float lo = c - h;
        float hi = c + h;
        if (fillsHorizontally)
            fillWidget.drawRegion = fillsBackward ? new Vector4(1F - hi, 0F, 1F - lo, 1F) : new Vector4(lo, 0F, hi, 1F);
        else
            fillWidget.drawRegion = fillsBackward ? new Vector4(0F, 1F - hi, 1F, 1F - lo) : new Vector4(0F, lo, 1F, hi);
        if (knob)
        {
            Vector4 r = fillWidget.drawExtents;
            PlaceKnob(fillWidget.cachedTransform.TransformPoint(new Vector3((r.x + r.z) * 0.5F, (r.y + r.w) * 0.5F,
                                                                            0F)));
        }
    }

    public override float LocalPointToValue(Vector2 localPoint)
    {
        if (!fillWidget)
            return base.LocalPointToValue(localPoint);
        float h = halfBar;
        Vector3[] c = fillWidget.cornersLocal;
        float lo;
        float hi;
        if (fillsHorizontally)
        {
            lo = Mathf.Lerp(c[0].x, c[2].x, h);
            hi = Mathf.Lerp(c[0].x, c[2].x, 1F - h);
        }
        else
        {
            lo = Mathf.Lerp(c[0].y, c[1].y, h);
            hi = Mathf.Lerp(c[3].y, c[2].y, 1F - h);
        }
        float size = hi - lo;
        if (size == 0F)
            return value;
        float p = fillsHorizontally ? localPoint.x : localPoint.y;
        return fillsBackward ? (hi - p) / size : (p - lo) / size;
    }

    // The bar itself can be dragged when it is a separate object with a collider.
    protected override void OnAfterStart()
    {
        base.OnAfterStart();
        if (!fillWidget || fillWidget.gameObject == gameObject || !HasCollider(fillWidget.gameObject))
            return;
        UIDelegateListener l = UIDelegateListener.Attach(fillWidget.gameObject);
        l.onPress += OnKnobPress;
        l.onDrag += OnKnobDrag;
        fillWidget.autoFitCollider = true;
    }

    protected override void MigrateLegacySettings()
    {
        if (legacyOrientation == 2)
            return;
        rawValue = legacyScrollPosition;
        if (legacyOrientation == 0)
            fillAxis = legacyInverted ? FillAxis.Leftward : FillAxis.Rightward;
        else
            fillAxis = legacyInverted ? FillAxis.Upward : FillAxis.Downward;
        legacyOrientation = 2;
    }
}
