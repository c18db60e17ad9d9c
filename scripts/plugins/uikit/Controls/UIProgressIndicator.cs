using System.Collections.Generic;
using VeltoEngine;

// A value between 0 and 1 shown by a fill widget cut to the value (or a meter sprite) and a knob
// placed along the track; optionally stepped. The base of the toolkit's value controls.
public class UIProgressIndicator : UIComponentBase
{
    public enum FillAxis
    {
        Rightward = 0,
        Leftward = 1,
        Upward = 2,
        Downward = 3,
    }

    public const int MaxSteps = 20;

    public UICallbackHandler dragReleased;
    public Transform knob;
    [SerializeField] protected UIWidget trackTarget;
    [SerializeField] protected UIWidget fillTarget;
    protected Transform ownTransform;
    protected Camera ownCamera;
    public List<UICallbackBinding> valueChangedCallbacks = new List<UICallbackBinding>();
    public float rawValue = 1F;
    [SerializeField] protected FillAxis axis = FillAxis.Rightward;
    protected bool isDirty;
    protected float dragOffset;
    public int stepCount;

    // The indicator whose change callbacks are running.
    public static UIProgressIndicator activeSender;

    public float value
    {
        get
        {
            if (stepCount > 1)
            {
                float steps = (float)(stepCount - 1);
                return Mathf.Round(rawValue * steps) / steps;
            }
            return rawValue;
        }
        set
        {
            float v = Mathf.Clamp01(value);
            if (rawValue == v)
                return;
            float before = this.value;
            rawValue = v;
            if (before == this.value)
                return;
            RefreshVisuals();
            if (!activeSender && UIKitTools.IsLive(this) && UICallbackBinding.AnyBound(valueChangedCallbacks))
                FireChanged();
        }
    }

    protected void FireChanged()
    {
        activeSender = this;
        try
        {
            UICallbackBinding.ExecuteAll(valueChangedCallbacks);
        }
        finally
        {
            activeSender = null;
        }
    }

    public UIWidget fillWidget
    {
        get { return fillTarget; }
        set
        {
            if (fillTarget == value)
                return;
            fillTarget = value;
            isDirty = true;
        }
    }

    public UIWidget trackWidget
    {
        get { return trackTarget; }
        set
        {
            if (trackTarget == value)
                return;
            trackTarget = value;
            isDirty = true;
        }
    }

    public FillAxis fillAxis
    {
        get { return axis; }
        set
        {
            if (axis == value)
                return;
            axis = value;
            RefreshVisuals();
        }
    }

    public bool fillsHorizontally
    {
        get { return axis == FillAxis.Rightward || axis == FillAxis.Leftward; }
    }

    public bool fillsBackward
    {
        get { return axis == FillAxis.Leftward || axis == FillAxis.Downward; }
    }

    public float alpha
    {
        get
        {
            if (fillTarget)
                return fillTarget.opacity;
            if (trackTarget)
                return trackTarget.opacity;
            return 1F;
        }
        set
        {
            SetAlpha(fillTarget, value);
            SetAlpha(trackTarget, value);
            if (knob)
                SetAlpha(knob.GetComponent<UIWidget>(), value);
        }
    }

    // Invisible parts stop taking touches.
    private static void SetAlpha(UIWidget w, float a)
    {
        if (!w)
            return;
        w.opacity = a;
        Collider c = w.GetComponent<Collider>();
        if (c)
        {
            c.enabled = a > 0.001F;
            return;
        }
        Collider2D c2 = w.GetComponent<Collider2D>();
        if (c2)
            c2.enabled = a > 0.001F;
    }

    public Transform cachedTransform
    {
        get
        {
            if (!ownTransform)
                ownTransform = transform;
            return ownTransform;
        }
    }

    public Camera cachedCamera
    {
        get
        {
            if (!ownCamera)
                ownCamera = UIKitTools.CameraSeeingLayer(gameObject.layer);
            return ownCamera;
        }
        set { ownCamera = value; }
    }

    public void Start()
    {
        MigrateLegacySettings();
        if (Application.isPlaying)
        {
            if (trackTarget)
                trackTarget.autoFitCollider = true;
            OnAfterStart();
            if (!activeSender && valueChangedCallbacks != null)
                FireChanged();
        }
        RefreshVisuals();
    }

    public void Update()
    {
        if (isDirty)
            RefreshVisuals();
    }

    public void OnValidate()
    {
        bool live = UIKitTools.IsLive(this);
        if (live)
        {
            MigrateLegacySettings();
            isDirty = true;
        }
        float clamped = Mathf.Clamp01(rawValue);
        if (clamped != rawValue)
            rawValue = clamped;
        stepCount = Mathf.Clamp(stepCount, 0, MaxSteps);
        if (live)
            RefreshVisuals();
    }

    public virtual void RefreshVisuals()
    {
        isDirty = false;
        float v = value;
        if (fillTarget)
        {
            UISpriteBase sprite = fillTarget as UISpriteBase;
            if (sprite && sprite.drawMode == UISpriteDrawMode.Meter)
            {
                if (sprite.meterShape == UIMeterShape.Horizontal || sprite.meterShape == UIMeterShape.Vertical)
                {
                    sprite.meterShape = fillsHorizontally ? UIMeterShape.Horizontal : UIMeterShape.Vertical;
                    sprite.meterReversed = fillsBackward;
                }
                sprite.meterAmount = v;
            }
            else
            {
                if (fillsHorizontally)
                    fillTarget.drawRegion = fillsBackward ? new Vector4(1F - v, 0F, 1F, 1F) : new Vector4(0F, 0F, v, 1F);
                else
                    fillTarget.drawRegion = fillsBackward ? new Vector4(0F, 1F - v, 1F, 1F) : new Vector4(0F, 0F, 1F, v);
                fillTarget.enabled = v > 0.001F;
            }
        }
        if (knob && (fillTarget || trackTarget))
        {
            UIWidget w = fillTarget ? fillTarget : trackTarget;
            Vector3[] local = w.cornersLocal;
            Vector3 c0 = local[0];
            Vector3 c1 = local[1];
            Vector3 c2 = local[2];
            Vector3 c3 = local[3];
            Vector4 border = w.insets;
            c0.x += border.x;
            c1.x += border.x;
            c2.x -= border.z;
            c3.x -= border.z;
            c0.y += border.y;
            c3.y += border.y;
            c1.y -= border.w;
            c2.y -= border.w;
            Transform wt = w.cachedTransform;
            c0 = wt.TransformPoint(c0);
            c1 = wt.TransformPoint(c1);
            c2 = wt.TransformPoint(c2);
            c3 = wt.TransformPoint(c3);
            Vector3 a;
            Vector3 b;
            if (fillsHorizontally)
            {
                a = Vector3.Lerp(c0, c1, 0.5F);
                b = Vector3.Lerp(c2, c3, 0.5F);
            }
            else
            {
                a = Vector3.Lerp(c0, c3, 0.5F);
                b = Vector3.Lerp(c1, c2, 0.5F);
            }
            PlaceKnob(Vector3.Lerp(a, b, fillsBackward ? 1F - v : v));
        }
    }

    public void PlaceKnob(Vector3 worldPoint)
    {
        Transform parent = knob.parent;
        if (parent)
        {
            Vector3 q = parent.InverseTransformPoint(worldPoint);
            q.x = Mathf.Round(q.x);
            q.y = Mathf.Round(q.y);
            q.z = 0F;
            if (Vector3.Distance(knob.localPosition, q) > 0.001F)
                knob.localPosition = q;
        }
        else if (Vector3.Distance(knob.position, worldPoint) > 0.00001F)
        {
            knob.position = worldPoint;
        }
    }

    public float ScreenPointToValue(Vector2 screenPoint)
    {
        Transform t = cachedTransform;
        Plane plane = new Plane(t.rotation * new Vector3(0F, 0F, -1F), t.position);
        Camera cam = cachedCamera;
        if (!cam)
            return value;
        Ray ray = cam.ScreenPointToRay(new Vector3(screenPoint.x, screenPoint.y, 0F));
        float distance;
        if (!plane.IntersectRay(ray, out distance))
            return value;
        Vector3 local = t.InverseTransformPoint(ray.PointAt(distance));
        return LocalPointToValue(new Vector2(local.x, local.y));
    }

    public virtual float LocalPointToValue(Vector2 localPoint)
    {
        if (!fillTarget)
            return value;
        Vector3[] c = fillTarget.cornersLocal;
        Vector3 c0 = c[0];
        Vector3 d = c[2] - c0;
        float size = fillsHorizontally ? d.x : d.y;
        // A fill of no size maps no point: 0 / 0 would store a value that is not a number.
        if (size == 0F)
            return value;
        float t = fillsHorizontally ? (localPoint.x - c0.x) / size : (localPoint.y - c0.y) / size;
        return fillsBackward ? 1F - t : t;
    }

    protected virtual void OnAfterStart()
    {
    }

    protected virtual void MigrateLegacySettings()
    {
    }
}
