using VeltoEngine;

// A progress indicator that takes input: pressing or dragging the track sets the value under the
// pointer, dragging the knob keeps the offset between pointer and knob, and arrow keys step it.
public class UIThumbSlider : UIProgressIndicator
{
    public Transform legacyFill;
    public float legacyValue = 1F;
    public int legacyDirection = 2;
    public bool legacyInverted;

    public float sliderValue
    {
        get { return value; }
        set { this.value = value; }
    }

    public bool isInverted
    {
        get { return fillsBackward; }
        set { }
    }

    protected override void MigrateLegacySettings()
    {
        if (legacyDirection == 2)
            return;
        rawValue = legacyValue;
        if (legacyFill)
            fillWidget = legacyFill.GetComponent<UIWidget>();
        if (legacyDirection == 0)
            fillAxis = legacyInverted ? FillAxis.Leftward : FillAxis.Rightward;
        else
            fillAxis = legacyInverted ? FillAxis.Downward : FillAxis.Upward;
        legacyDirection = 2;
    }

    protected static bool HasCollider(GameObject go)
    {
        return go.GetComponent<Collider>() || go.GetComponent<Collider2D>();
    }

    protected override void OnAfterStart()
    {
        GameObject track = trackWidget && HasCollider(trackWidget.gameObject) ? trackWidget.gameObject : gameObject;
        UIDelegateListener trackListener = UIDelegateListener.Attach(track);
        trackListener.onPress += OnTrackPress;
        trackListener.onDrag += OnTrackDrag;
        if (knob && HasCollider(knob.gameObject) && (!fillWidget || fillWidget.cachedTransform != knob))
        {
            UIDelegateListener knobListener = UIDelegateListener.Attach(knob.gameObject);
            knobListener.onPress += OnKnobPress;
            knobListener.onDrag += OnKnobDrag;
        }
    }

    // Pointer handlers; a controller drives the slider by keys only.
    private bool TakesPointer()
    {
        if (UICamera.inputScheme == UIInputScheme.Controller)
            return false;
        cachedCamera = UICamera.eventCamera;
        return true;
    }

    public void OnTrackPress(GameObject go, bool pressed)
    {
        if (!TakesPointer())
            return;
        value = ScreenPointToValue(UICamera.lastPointerPosition);
        if (!pressed && dragReleased != null)
            dragReleased();
    }

    public void OnTrackDrag(GameObject go, Vector2 delta)
    {
        if (TakesPointer())
            value = ScreenPointToValue(UICamera.lastPointerPosition);
    }

    public void OnKnobPress(GameObject go, bool pressed)
    {
        if (!TakesPointer())
            return;
        if (pressed)
            dragOffset = fillWidget ? value - ScreenPointToValue(UICamera.lastPointerPosition) : 0F;
        else if (dragReleased != null)
            dragReleased();
    }

    public void OnKnobDrag(GameObject go, Vector2 delta)
    {
        if (TakesPointer())
            value = dragOffset + ScreenPointToValue(UICamera.lastPointerPosition);
    }

    public void OnKeyInput(KeyCode key)
    {
        if (!enabled)
            return;
        float step = stepCount > 1 ? 1F / (float)(stepCount - 1) : 0.125F;
        float signed = 0F;
        switch (fillAxis)
        {
            case FillAxis.Rightward:
                signed = key == KeyCode.LeftArrow ? -step : key == KeyCode.RightArrow ? step : 0F;
                break;
            case FillAxis.Leftward:
                signed = key == KeyCode.LeftArrow ? step : key == KeyCode.RightArrow ? -step : 0F;
                break;
            case FillAxis.Upward:
                signed = key == KeyCode.DownArrow ? -step : key == KeyCode.UpArrow ? step : 0F;
                break;
            case FillAxis.Downward:
                signed = key == KeyCode.DownArrow ? step : key == KeyCode.UpArrow ? -step : 0F;
                break;
        }
        if (signed != 0F)
            value = rawValue + signed;
    }
}

// Binds the slider on its object to the interface sound volume.
public class UIVolumeSlider : MonoBehaviour
{
    public UIProgressIndicator slider;

    public void Start()
    {
        slider = GetComponent<UIProgressIndicator>();
        if (!slider)
            return;
        slider.value = UIKitTools.effectsVolume;
        UICallbackBinding.Append(slider.valueChangedCallbacks, OnVolumeChanged);
    }

    public void OnVolumeChanged()
    {
        if (UIProgressIndicator.activeSender)
            UIKitTools.effectsVolume = UIProgressIndicator.activeSender.value;
    }
}
