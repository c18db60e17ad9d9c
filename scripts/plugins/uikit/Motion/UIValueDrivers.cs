using VeltoEngine;

// Components that hold one widget property in plain fields (for scene data and field animation) and
// push it into the widget on their object every frame; unchanged values cost only a comparison.
public class UIOpacityDriver : MonoBehaviour
{
    protected UIWidget widget;
    protected UIPanel panel;
    public float opacityValue = 1F;

    public void Awake()
    {
        widget = GetComponent<UIWidget>();
        panel = GetComponent<UIPanel>();
        Apply();
    }

    // Late, so values written by scripts and animation earlier in the frame are seen.
    public void LateUpdate()
    {
        Apply();
    }

    public void Apply()
    {
        if (widget)
            widget.opacity = opacityValue;
        if (panel)
            panel.opacity = opacityValue;
    }
}

public class UIColorDriver : MonoBehaviour
{
    protected UIWidget widget;
    public Color colorValue = new Color(1F, 1F, 1F, 1F);

    public void Awake()
    {
        widget = GetComponent<UIWidget>();
        Apply();
    }

    public void LateUpdate()
    {
        Apply();
    }

    public void Apply()
    {
        if (widget)
            widget.color = colorValue;
    }
}

public class UISizeDriver : MonoBehaviour
{
    protected UIWidget widget;
    public float widthValue = 1F;
    public float heightValue = 1F;

    public void Awake()
    {
        widget = GetComponent<UIWidget>();
        Apply();
    }

    public void LateUpdate()
    {
        Apply();
    }

    public void Apply()
    {
        if (!widget)
            return;
        widget.width = Mathf.RoundToInt(widthValue);
        widget.height = Mathf.RoundToInt(heightValue);
    }
}

// Keeps its object's tag fixed; its settings are data that nothing reads.
public class UITaggedMarker : MonoBehaviour
{
    public bool settingFlag = true;
    public float rangeLow = -100F;
    public float rangeHigh = 100F;
    public int countSetting = 35;
    public float valueSetting = 30F;

    public void Awake()
    {
        if (gameObject.tag != UIKitConstants.MarkerTag)
            gameObject.tag = UIKitConstants.MarkerTag;
    }
}
