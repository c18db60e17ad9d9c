using VeltoEngine;

// Tints a widget, a renderer's material, a sprite renderer or a light, the first that the object has.
public class UIColorTween : UIPropertyTween
{
    public Color from = new Color(1F, 1F, 1F, 1F);
    public Color to = new Color(1F, 1F, 1F, 1F);
    protected bool lookedUp;
    protected UIWidget widget;
    protected Material material;
    protected SpriteRenderer spriteRenderer;
    protected Light lightSource;

    // The lookup runs once: a target added later is not seen.
    private void LookUp()
    {
        lookedUp = true;
        widget = GetComponent<UIWidget>();
        if (widget)
            return;
        spriteRenderer = GetComponent<SpriteRenderer>();
        if (spriteRenderer)
            return;
        Renderer r = GetComponent<Renderer>();
        if (r)
        {
            material = r.material;
            return;
        }
        lightSource = GetComponent<Light>();
        if (!lightSource)
            widget = GetComponentInChildren<UIWidget>();
    }

    public Color value
    {
        get
        {
            if (!lookedUp)
                LookUp();
            if (widget)
                return widget.color;
            if (material)
                return material.color;
            if (spriteRenderer)
                return spriteRenderer.color;
            if (lightSource)
                return lightSource.color;
            return new Color(0F, 0F, 0F, 1F);
        }
        set
        {
            if (!lookedUp)
                LookUp();
            if (widget)
            {
                widget.color = value;
            }
            else if (material)
            {
                material.color = value;
            }
            else if (spriteRenderer)
            {
                spriteRenderer.color = value;
            }
            else if (lightSource)
            {
                lightSource.color = value;
                float sum = value.r + value.g + value.b;
                lightSource.enabled = sum > 0.01F;
            }
        }
    }

    protected override void ApplySample(float eased, bool finished)
    {
        value = Color.Lerp(from, to, eased);
    }

    public override void CaptureStart()
    {
        from = value;
    }

    public override void CaptureEnd()
    {
        to = value;
    }

    public void ApplyFrom()
    {
        value = from;
    }

    public void ApplyTo()
    {
        value = to;
    }

    public static UIColorTween Begin(GameObject go, float duration, Color color)
    {
        UIColorTween t = Begin<UIColorTween>(go, duration);
        if (!t)
            return null;
        t.from = t.value;
        t.to = color;
        return FinishIfInstant(t, duration);
    }
}
