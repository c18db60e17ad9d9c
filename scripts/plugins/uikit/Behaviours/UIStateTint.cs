using VeltoEngine;

// Keeps an interaction state for its object and shows it by tweening the colour of a target: a
// widget, a renderer's material or a light.
public class UIStateTint : UIComponentBase
{
    public enum InteractionState
    {
        Idle = 0,
        Highlighted = 1,
        Held = 2,
        Inactive = 3,
    }

    public GameObject tintTarget;
    public Color highlightedColor = FromBytes(225F, 200F, 150F);
    public Color heldColor = FromBytes(183F, 163F, 123F);
    public Color inactiveColor = new Color(0.5F, 0.5F, 0.5F, 1F);
    public float fadeTime = 0.2F;

    protected UIWidget tintedWidget;
    protected Color initialColor;
    protected Color baseColor;
    protected bool isSetUp;
    protected InteractionState currentState = InteractionState.Idle;

    // Divided at run time: the compiler would fold constant quotients in single precision.
    private static Color FromBytes(float r, float g, float b)
    {
        return new Color(r / 255F, g / 255F, b / 255F, 1F);
    }

    public Color defaultColor
    {
        get
        {
            if (!isSetUp)
                Setup();
            return baseColor;
        }
        set
        {
            if (!isSetUp)
                Setup();
            baseColor = value;
            InteractionState shown = currentState;
            currentState = InteractionState.Inactive;
            ApplyState(shown, false);
        }
    }

    public InteractionState state
    {
        get { return currentState; }
        set { ApplyState(value, false); }
    }

    public virtual bool isInteractive
    {
        get { return enabled; }
        set { enabled = value; }
    }

    public void ResetDefaultColor()
    {
        defaultColor = initialColor;
    }

    protected virtual void Setup()
    {
        isSetUp = true;
        if (!tintTarget)
            tintTarget = gameObject;
        tintedWidget = tintTarget.GetComponent<UIWidget>();
        if (tintedWidget)
        {
            baseColor = tintedWidget.color;
        }
        else
        {
            Renderer r = tintTarget.GetComponent<Renderer>();
            Light l = tintTarget.GetComponent<Light>();
            if (r)
            {
                baseColor = Application.isPlaying ? r.material.color : r.sharedMaterial.color;
            }
            else if (l)
            {
                baseColor = l.color;
            }
            else
            {
                tintTarget = null;
                isSetUp = false;
                return;
            }
        }
        initialColor = baseColor;
    }

    public virtual void ApplyState(InteractionState next, bool immediate)
    {
        if (!isSetUp)
        {
            isSetUp = true;
            Setup();
        }
        if (currentState == next)
            return;
        currentState = next;
        if (!tintTarget)
            return;
        Color c = next == InteractionState.Highlighted ? highlightedColor
                  : next == InteractionState.Held      ? heldColor
                  : next == InteractionState.Inactive  ? inactiveColor
                                                       : baseColor;
        UIColorTween tw = UIColorTween.Begin(tintTarget, fadeTime, c);
        if (immediate && tw)
        {
            tw.value = tw.to;
            tw.enabled = false;
        }
    }

    // The handlers that tint need a target; the setup is retried until one is found.
    private bool HasTarget()
    {
        if (!isSetUp)
            Setup();
        return tintTarget;
    }

    public virtual void OnHoverChange(bool over)
    {
        if (!isInteractive || !HasTarget())
            return;
        ApplyState(over ? InteractionState.Highlighted : InteractionState.Idle, false);
    }

    public virtual void OnPressChange(bool down)
    {
        if (!isInteractive || UICamera.currentPointer == null || !HasTarget())
            return;
        if (down)
        {
            ApplyState(InteractionState.Held, false);
            return;
        }
        bool highlight = false;
        if (UICamera.currentPointer.target == gameObject)
        {
            highlight = UICamera.inputScheme == UIInputScheme.Controller ||
                        (UICamera.inputScheme == UIInputScheme.Mouse && UICamera.hoverTarget == gameObject);
        }
        ApplyState(highlight ? InteractionState.Highlighted : InteractionState.Idle, false);
    }

    public virtual void OnDragEnter()
    {
        if (isInteractive && HasTarget())
            ApplyState(InteractionState.Held, false);
    }

    public virtual void OnDragLeave()
    {
        if (isInteractive && HasTarget())
            ApplyState(InteractionState.Idle, false);
    }

    public virtual void OnSelectChange(bool selected)
    {
        if (!isInteractive || !HasTarget())
            return;
        if (UICamera.inputScheme == UIInputScheme.Controller)
            OnHoverChange(selected);
        else if (!selected && UICamera.pressedPointerCount < 2)
            OnHoverChange(false);
    }

    public void Awake()
    {
        if (!isSetUp)
            Setup();
    }

    public void Start()
    {
        if (!isInteractive)
            ApplyState(InteractionState.Inactive, true);
    }

    public virtual void OnEnable()
    {
        if (isSetUp)
            OnHoverChange(UICamera.IsHighlightedObject(gameObject));
        UICamera.MouseOrTouch touch = UICamera.currentPointer;
        if (touch != null)
        {
            if (touch.pressedTarget == gameObject)
                OnPressChange(true);
            else if (touch.target == gameObject)
                OnHoverChange(true);
        }
    }

    public virtual void OnDisable()
    {
        if (!isSetUp || !tintTarget)
            return;
        ApplyState(InteractionState.Idle, true);
        UIColorTween tw = tintTarget.GetComponent<UIColorTween>();
        if (tw)
        {
            tw.value = baseColor;
            tw.enabled = false;
        }
    }
}
