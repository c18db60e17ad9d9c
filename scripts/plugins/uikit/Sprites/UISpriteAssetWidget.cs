using System;
using VeltoEngine;

// Draws an engine sprite as a kit widget; the part its packing trimmed away is drawn as empty space.
// Without a sprite it draws a material's whole main texture.
public class UISpriteAssetWidget : UISpriteBase
{
    [SerializeField] private Sprite spriteValue;
    [SerializeField] private Material materialValue;
    [SerializeField] private Shader shaderValue;
    public Sprite pendingSprite;
    [SerializeField] private Vector4 insetsValue = Vector4.zero;
    public bool fixedAspect;
    [SerializeField] private float scaleValue = 1F;

    public Sprite spriteAsset
    {
        get { return spriteValue; }
        set
        {
            if (spriteValue == value)
                return;
            RemoveFromPanel();
            spriteValue = value;
            pendingSprite = null;
            CreatePanel();
        }
    }

    public override Material material
    {
        get { return materialValue; }
        set
        {
            if (materialValue == value)
                return;
            RemoveFromPanel();
            materialValue = value;
            LookChanged();
        }
    }

    public override Shader shader
    {
        get { return ShaderOf(materialValue, ref shaderValue); }
        set
        {
            if (shaderValue == value)
                return;
            RemoveFromPanel();
            shaderValue = value;
            if (!materialValue)
                LookChanged();
        }
    }

    public override Texture mainTexture
    {
        get
        {
            if (spriteValue)
                return spriteValue.texture;
            return materialValue ? materialValue.mainTexture : null;
        }
    }

    public override bool usesPremultipliedAlpha
    {
        get { return IsMarkedPremultiplied(shader); }
    }

    public override float pixelScale
    {
        get { return scaleValue; }
    }

    public override Vector4 insets
    {
        get { return insetsValue; }
        set
        {
            if (value == insetsValue)
                return;
            insetsValue = value;
            MarkDirty();
        }
    }

    // The sprite's full rectangle, its packed rectangle and the offset of the one in the other.
    protected virtual void GetSpriteRects(out Rect full, out Rect packed, out Vector2 offset)
    {
        full = spriteValue.rect;
        packed = spriteValue.textureRect;
        offset = spriteValue.textureRectOffset;
    }

    // The trim of the sprite's packing: full size and the four paddings, in pixels.
    private void TrimPadding(out int fullW, out int fullH, out int pl, out int pb, out int pr, out int pt)
    {
        Rect r, packed;
        Vector2 offset;
        GetSpriteRects(out r, out packed, out offset);
        fullW = Mathf.RoundToInt(r.width);
        fullH = Mathf.RoundToInt(r.height);
        pl = Mathf.RoundToInt(offset.x);
        pb = Mathf.RoundToInt(offset.y);
        pr = Mathf.RoundToInt(r.width - packed.width - offset.x);
        pt = Mathf.RoundToInt(r.height - packed.height - offset.y);
    }

    public override Vector4 drawExtents
    {
        get
        {
            Vector2 offset = pivotOffset;
            float w = widgetWidth;
            float h = widgetHeight;
            float x0 = -offset.x * w;
            float y0 = -offset.y * h;
            float x1 = x0 + w;
            float y1 = y0 + h;
            UISpriteDrawMode mode = drawMode;
            if (spriteValue && mode != UISpriteDrawMode.Repeat)
            {
                int fullW, fullH, pl, pb, pr, pt;
                TrimPadding(out fullW, out fullH, out pl, out pb, out pr, out pt);
                float fx = 1F;
                float fy = 1F;
                if (fullW > 0 && fullH > 0 && (mode == UISpriteDrawMode.Plain || mode == UISpriteDrawMode.Meter))
                {
                    if ((fullW & 1) != 0)
                        pr++;
                    if ((fullH & 1) != 0)
                        pt++;
                    fx = 1F / fullW * w;
                    fy = 1F / fullH * h;
                }
                if (mirroredX)
                {
                    x0 += pr * fx;
                    x1 -= pl * fx;
                }
                else
                {
                    x0 += pl * fx;
                    x1 -= pr * fx;
                }
                if (mirroredY)
                {
                    y0 += pt * fy;
                    y1 -= pb * fy;
                }
                else
                {
                    y0 += pb * fy;
                    y1 -= pt * fy;
                }
            }
            float bw = 0F;
            float bh = 0F;
            if (!fixedAspect)
            {
                Vector4 b = insets * pixelScale;
                bw = b.x + b.z;
                bh = b.y + b.w;
            }
            Vector4 d = drawRegion;
            return new Vector4(Mathf.Lerp(x0, x1 - bw, d.x), Mathf.Lerp(y0, y1 - bh, d.y), Mathf.Lerp(x0 + bw, x1, d.z),
                               Mathf.Lerp(y0 + bh, y1, d.w));
        }
    }

    protected override void OnFrame()
    {
        if (pendingSprite)
        {
            if (pendingSprite != spriteValue)
                spriteAsset = pendingSprite;
            pendingSprite = null;
        }
        base.OnFrame();
        if (fixedAspect && spriteValue && mainTexture)
            FitAspect();
    }

    // Letterboxes the image inside the widget, centred.
    public void FitAspect()
    {
        int fullW, fullH, pl, pb, pr, pt;
        TrimPadding(out fullW, out fullH, out pl, out pb, out pr, out pt);
        float imageAspect = (float)(fullW + pl + pr) / (float)(fullH + pt + pb);
        LetterboxDrawRegion(imageAspect);
    }

    public override void SnapToPixels()
    {
        base.SnapToPixels();
        UISpriteDrawMode mode = drawMode;
        if (mode == UISpriteDrawMode.Repeat || !spriteValue || !mainTexture)
            return;
        if (mode == UISpriteDrawMode.Plain || mode == UISpriteDrawMode.Meter || !hasInsets)
        {
            Rect r, packed;
            Vector2 offset;
            GetSpriteRects(out r, out packed, out offset);
            int w = Mathf.RoundToInt(r.width);
            int h = Mathf.RoundToInt(r.height);
            width = w + (w & 1);
            height = h + (h & 1);
        }
    }

    public override void FillGeometry(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors)
    {
        Texture tex = mainTexture;
        if (!tex)
            return;
        float tw = tex.width;
        float th = tex.height;
        Rect outer = new Rect(0F, 0F, tw, th);
        if (spriteValue)
        {
            Rect full;
            Vector2 offset;
            GetSpriteRects(out full, out outer, out offset);
        }
        Vector4 b = insetsValue;
        Rect inner = new Rect(outer.x + b.x, outer.y + b.y, outer.width - b.x - b.z, outer.height - b.y - b.w);
        outer = new Rect(outer.x / tw, outer.y / th, outer.width / tw, outer.height / th);
        inner = new Rect(inner.x / tw, inner.y / th, inner.width / tw, inner.height / th);
        int first = positions.count;
        FillSpriteGeometry(positions, uvs, colors, outer, inner);
        if (afterFillCallback != null)
            afterFillCallback(this, first, positions, uvs, colors);
    }
}
