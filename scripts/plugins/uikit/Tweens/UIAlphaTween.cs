using VeltoEngine;

// Fades an element, a sprite renderer or a renderer's material, the first that the object has.
public class UIAlphaTween : UIPropertyTween
{
    public float from = 1F;
    public float to = 1F;
    protected bool lookedUp;
    protected UIElementBase element;
    protected SpriteRenderer spriteRenderer;
    protected Material material;

    // The lookup runs once: a target added later is not seen.
    private void LookUp()
    {
        lookedUp = true;
        element = GetComponent<UIElementBase>();
        spriteRenderer = GetComponent<SpriteRenderer>();
        if (!element && !spriteRenderer)
        {
            Renderer r = GetComponent<Renderer>();
            if (r)
                material = r.material;
            if (!material)
                element = GetComponentInChildren<UIElementBase>();
        }
    }

    public float value
    {
        get
        {
            if (!lookedUp)
                LookUp();
            if (element)
                return element.opacity;
            if (spriteRenderer)
                return spriteRenderer.color.a;
            if (material)
                return material.color.a;
            return 1F;
        }
        set
        {
            if (!lookedUp)
                LookUp();
            if (element)
            {
                element.opacity = value;
            }
            else if (spriteRenderer)
            {
                Color c = spriteRenderer.color;
                spriteRenderer.color = new Color(c.r, c.g, c.b, value);
            }
            else if (material)
            {
                Color c = material.color;
                material.color = new Color(c.r, c.g, c.b, value);
            }
        }
    }

    protected override void ApplySample(float eased, bool finished)
    {
        value = Mathf.Lerp(from, to, eased);
    }

    public override void CaptureStart()
    {
        from = value;
    }

    public override void CaptureEnd()
    {
        to = value;
    }

    public static UIAlphaTween Begin(GameObject go, float duration, float alpha)
    {
        UIAlphaTween t = Begin<UIAlphaTween>(go, duration);
        if (!t)
            return null;
        t.from = t.value;
        t.to = alpha;
        if (duration <= 0F)
        {
            t.Sample(1F, true);
            t.enabled = false;
        }
        return t;
    }
}
