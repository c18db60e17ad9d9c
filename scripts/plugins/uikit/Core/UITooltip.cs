using VeltoEngine;

// What the tooltip needs of its label: the text to show and the size it prints at.
public interface IUITooltipText
{
    string text { get; set; }
    Vector2 printedSize { get; }
}

// The one tooltip of a UI: a label, optionally framed, placed at the pointer, fading in while the
// pointer stays over the object it was asked for and fading out once it leaves.
public class UITooltip : MonoBehaviour
{
    public static UITooltip activeTooltip;

    public Camera tooltipCamera;
    // A widget that also shows text (IUITooltipText); another widget only hides the tooltip.
    public UIWidget tooltipLabel;
    public UIWidget tooltipBackground;
    public GameObject hoverObject;
    public float appearSpeed = 10F;
    public bool scaleEffect = true;
    public float targetAlpha;
    public float currentAlpha;
    public Vector3 anchorPosition;
    public Vector3 tooltipSize;
    protected Transform cachedTransform;
    protected UIWidget[] fadeWidgets;

    public static bool isShowing
    {
        get { return activeTooltip && activeTooltip.targetAlpha == 1F; }
    }

    public static void ShowText(string text)
    {
        if (activeTooltip)
            activeTooltip.SetText(text);
    }

    public static void Show(string text)
    {
        ShowText(text);
    }

    public static void HideTooltip()
    {
        if (!activeTooltip)
            return;
        activeTooltip.hoverObject = null;
        activeTooltip.targetAlpha = 0F;
    }

    public virtual void Awake()
    {
        activeTooltip = this;
    }

    public virtual void OnDestroy()
    {
        if (activeTooltip == this)
            activeTooltip = null;
    }

    public virtual void SetText(string text)
    {
        IUITooltipText label = tooltipLabel as IUITooltipText;
        if (!tooltipLabel || label == null || string.IsNullOrEmpty(text))
        {
            hoverObject = null;
            targetAlpha = 0F;
            return;
        }
        if (!cachedTransform)
            cachedTransform = transform;
        targetAlpha = 1F;
        hoverObject = UICamera.rayHitObject;
        label.text = text;
        anchorPosition = Input.mousePosition;

        Vector2 printed = label.printedSize;
        Vector3 labelScale = tooltipLabel.transform.localScale;
        tooltipSize = new Vector3(printed.x * labelScale.x, printed.y * labelScale.y, 0F);
        if (tooltipBackground)
        {
            Vector4 border = tooltipBackground.insets;
            Vector3 o = tooltipLabel.transform.localPosition;
            float grownX = tooltipSize.x + border.x + border.z + (o.x - border.x) * 2F;
            float grownY = tooltipSize.y + border.y + border.w + (-o.y - border.y) * 2F;
            tooltipSize.x = grownX;
            tooltipSize.y = grownY;
            tooltipBackground.width = Mathf.RoundToInt(tooltipSize.x);
            tooltipBackground.height = Mathf.RoundToInt(tooltipSize.y);
        }

        float screenW = (float)Screen.width;
        float screenH = (float)Screen.height;
        if (tooltipCamera)
        {
            float x = Mathf.Clamp01(anchorPosition.x / screenW);
            float y = Mathf.Clamp01(anchorPosition.y / screenH);
            // Without a parent the tooltip is in world units.
            Transform parent = cachedTransform.parent;
            float parentScale = parent ? parent.lossyScale.y : 1F;
            float halfHeight = tooltipCamera.orthographicSize / parentScale;
            float perUnit = screenH * 0.5F / halfHeight;
            float extentX = perUnit * tooltipSize.x / screenW;
            float extentY = perUnit * tooltipSize.y / screenH;
            x = Mathf.Min(x, 1F - extentX);
            y = Mathf.Max(y, extentY);
            cachedTransform.position = tooltipCamera.ViewportToWorldPoint(new Vector3(x, y, anchorPosition.z));
            Vector3 local = cachedTransform.localPosition;
            local.x = Mathf.Floor(local.x + 0.5F);
            local.y = Mathf.Floor(local.y + 0.5F);
            cachedTransform.localPosition = local;
            anchorPosition = local;
        }
        else
        {
            if (anchorPosition.x + tooltipSize.x > screenW)
                anchorPosition.x = screenW - tooltipSize.x;
            if (anchorPosition.y - tooltipSize.y < 0F)
                anchorPosition.y = tooltipSize.y;
            anchorPosition.x -= screenW * 0.5F;
            anchorPosition.y -= screenH * 0.5F;
        }
    }

    public virtual void SetAlpha(float value)
    {
        if (fadeWidgets == null)
            return;
        for (int i = 0; i < fadeWidgets.Length; i++)
        {
            UIWidget w = fadeWidgets[i];
            if (!w)
                continue;
            Color c = w.color;
            c.a = value;
            w.color = c;
        }
    }

    public virtual void Update()
    {
        Advance(UIUnscaledClock.frameDelta);
    }

    // One frame of the fade over dt seconds of real time.
    public void Advance(float dt)
    {
        if (hoverObject != UICamera.rayHitObject)
        {
            hoverObject = null;
            targetAlpha = 0F;
        }
        if (currentAlpha == targetAlpha)
            return;
        currentAlpha = Mathf.Lerp(currentAlpha, targetAlpha, dt * appearSpeed);
        if (Mathf.Abs(currentAlpha - targetAlpha) < 0.001F)
            currentAlpha = targetAlpha;
        SetAlpha(currentAlpha * currentAlpha);
        if (scaleEffect && cachedTransform)
        {
            Vector3 offset = new Vector3(tooltipSize.x * 0.25F, -tooltipSize.y * 0.25F, 0F);
            float s = 1.5F - currentAlpha * 0.5F;
            cachedTransform.localPosition = Vector3.Lerp(anchorPosition - offset, anchorPosition, currentAlpha);
            cachedTransform.localScale = new Vector3(s, s, s);
        }
    }

    public virtual void Start()
    {
        cachedTransform = transform;
        fadeWidgets = GetComponentsInChildren<UIWidget>();
        anchorPosition = cachedTransform.localPosition;
        if (!tooltipCamera)
            tooltipCamera = UIKitTools.CameraSeeingLayer(gameObject.layer);
        SetAlpha(0F);
    }
}
