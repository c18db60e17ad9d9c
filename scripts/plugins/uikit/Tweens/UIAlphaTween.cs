using VeltoEngine;

// Fades an element, a sprite renderer or a renderer's material, the first that the object has.
public class UIAlphaTween : UIFloatTween
{
    protected bool lookedUp;
    protected UIElementBase element;
    protected SpriteRenderer spriteRenderer;
    protected Material material;

    public UIAlphaTween() : base(1F)
    {
    }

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

    protected override float ReadValue()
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

    protected override void WriteValue(float v)
    {
        if (!lookedUp)
            LookUp();
        if (element)
        {
            element.opacity = v;
        }
        else if (spriteRenderer)
        {
            Color c = spriteRenderer.color;
            spriteRenderer.color = new Color(c.r, c.g, c.b, v);
        }
        else if (material)
        {
            Color c = material.color;
            material.color = new Color(c.r, c.g, c.b, v);
        }
    }

    // Clamped: an alpha never passes its end values.
    protected override void ApplySample(float eased, bool finished)
    {
        value = Mathf.Lerp(from, to, eased);
    }

    public static UIAlphaTween Begin(GameObject go, float duration, float alpha)
    {
        return BeginValue<UIAlphaTween>(go, duration, alpha, true);
    }
}
