using System;
using VeltoEngine;

// Draws a texture, or a rectangle of it, as a kit widget. Alone in its draw batch and without a
// material it swaps its texture or shader on the batch instead of rebuilding the panel.
public class UITextureWidget : UISpriteBase
{
    [SerializeField] private Texture textureValue;
    [SerializeField] private Material materialValue;
    [SerializeField] private Shader shaderValue;
    [SerializeField] private Rect uvRectValue = new Rect(0F, 0F, 1F, 1F);
    [SerializeField] private Vector4 insetsValue = Vector4.zero;
    [SerializeField] private bool fixedAspectValue;

    private bool ownsBatch
    {
        get { return drawBatch && drawBatch.widgetCount == 1 && !materialValue; }
    }

    public override Texture mainTexture
    {
        get
        {
            if (textureValue)
                return textureValue;
            return materialValue ? materialValue.mainTexture : null;
        }
        set
        {
            if (textureValue == value)
                return;
            if (ownsBatch)
            {
                textureValue = value;
                drawBatch.texture = value;
                return;
            }
            RemoveFromPanel();
            textureValue = value;
            LookChanged();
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
            shaderValue = null;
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
            if (ownsBatch)
            {
                shaderValue = value;
                drawBatch.shader = value;
                return;
            }
            RemoveFromPanel();
            shaderValue = value;
            materialValue = null;
            LookChanged();
        }
    }

    public override bool usesPremultipliedAlpha
    {
        get { return IsMarkedPremultiplied(materialValue ? materialValue.shader : null); }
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

    public Rect uvRect
    {
        get { return uvRectValue; }
        set
        {
            if (uvRectValue == value)
                return;
            uvRectValue = value;
            MarkDirty();
        }
    }

    public bool fixedAspect
    {
        get { return fixedAspectValue; }
        set
        {
            if (fixedAspectValue == value)
                return;
            fixedAspectValue = value;
            widgetDrawRegion = new Vector4(0F, 0F, 1F, 1F);
            MarkDirty();
        }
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
            if (textureValue && mode != UISpriteDrawMode.Repeat)
            {
                int tw = textureValue.width;
                int th = textureValue.height;
                int cx = 0;
                int cy = 0;
                float fx = 1F;
                float fy = 1F;
                if (tw > 0 && th > 0 && (mode == UISpriteDrawMode.Plain || mode == UISpriteDrawMode.Meter))
                {
                    cx = tw & 1;
                    cy = th & 1;
                    fx = 1F / tw * w;
                    fy = 1F / th * h;
                }
                if (mirroredX)
                    x0 += cx * fx;
                else
                    x1 -= cx * fx;
                if (mirroredY)
                    y0 += cy * fy;
                else
                    y1 -= cy * fy;
            }
            float bw = 0F;
            float bh = 0F;
            if (!fixedAspectValue)
            {
                bw = insetsValue.x + insetsValue.z;
                bh = insetsValue.y + insetsValue.w;
            }
            Vector4 d = drawRegion;
            return new Vector4(Mathf.Lerp(x0, x1 - bw, d.x), Mathf.Lerp(y0, y1 - bh, d.y), Mathf.Lerp(x0 + bw, x1, d.z),
                               Mathf.Lerp(y0 + bh, y1, d.w));
        }
    }

    protected override void OnFrame()
    {
        base.OnFrame();
        Texture tex = mainTexture;
        if (!fixedAspectValue || !tex)
            return;
        int tw = tex.width;
        int th = tex.height;
        tw += tw & 1;
        th += th & 1;
        float textureAspect = (float)tw / (float)th;
        LetterboxDrawRegion(textureAspect);
    }

    public override void SnapToPixels()
    {
        base.SnapToPixels();
        UISpriteDrawMode mode = drawMode;
        Texture tex = mainTexture;
        if (mode == UISpriteDrawMode.Repeat || !tex)
            return;
        if (mode == UISpriteDrawMode.Plain || mode == UISpriteDrawMode.Meter || !hasInsets)
        {
            int w = tex.width;
            int h = tex.height;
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
        Rect outer = new Rect(uvRectValue.x * tw, uvRectValue.y * th, tw * uvRectValue.width, th * uvRectValue.height);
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
