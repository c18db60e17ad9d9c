using VeltoEngine;

// Tints its widget by whether the sky shows its stars.
public class DayNightTint : MonoBehaviour
{
    public UIWidget widget;
    public SkyCycle sky;
    public Color dayColour = new Color(0F, 0F, 0F, 0.8F);
    public Color nightColour = new Color(1F, 1F, 1F, 0.6F);

    private void Start()
    {
        widget = GetComponent<UIWidget>();
        sky = SkyCycle.Instance;
    }

    // The colour setter marks the widget changed only when the colour differs.
    private void Update()
    {
        if (widget == null)
            return;
        widget.color = sky != null && sky.starsShown ? nightColour : dayColour;
    }
}
