using System;
using VeltoEngine;

// Draws one named image of an atlas; the record's trimmed padding is drawn as empty space.
public class UIAtlasSprite : UISpriteBase
{
    [SerializeField] private UISpriteAtlas spriteAtlas;
    [SerializeField] private string recordName = "";
    [NonSerialized] private UISpriteData spriteRecord;
    [SerializeField] private bool legacyFillCentre = true;
    [NonSerialized] private bool recordResolved;

    public UISpriteAtlas atlas
    {
        get { return spriteAtlas; }
        set
        {
            if (spriteAtlas == value)
                return;
            RemoveFromPanel();
            spriteAtlas = value;
            recordResolved = false;
            spriteRecord = null;
            if (string.IsNullOrEmpty(recordName) && spriteAtlas && spriteAtlas.sprites.Count > 0)
            {
                SetRecord(spriteAtlas.sprites[0]);
                recordName = spriteRecord != null ? spriteRecord.name : "";
            }
            if (!string.IsNullOrEmpty(recordName))
            {
                string keep = recordName;
                recordName = "";
                spriteName = keep;
                MarkDirty();
            }
        }
    }

    public string spriteName
    {
        get { return recordName; }
        set
        {
            if (string.IsNullOrEmpty(value))
            {
                if (string.IsNullOrEmpty(recordName))
                    return;
                recordName = "";
                spriteRecord = null;
                recordResolved = false;
                changedFlag = true;
                return;
            }
            if (string.Equals(recordName, value, StringComparison.Ordinal))
                return;
            recordName = value;
            spriteRecord = null;
            changedFlag = true;
            recordResolved = false;
        }
    }

    public bool isValid
    {
        get { return GetRecord() != null; }
    }

    public bool fillCentre
    {
        get { return centrePartMode != UISlicePartMode.Hidden; }
        set
        {
            if (fillCentre == value)
                return;
            centrePartMode = value ? UISlicePartMode.Stretch : UISlicePartMode.Hidden;
            MarkDirty();
        }
    }

    public UISpriteData GetRecord()
    {
        if (!recordResolved)
            spriteRecord = null;
        if (spriteRecord == null && spriteAtlas)
        {
            if (!string.IsNullOrEmpty(recordName))
            {
                UISpriteData found = spriteAtlas.FindSprite(recordName);
                if (found == null)
                    return null;
                SetRecord(found);
            }
            if (spriteRecord == null && spriteAtlas.sprites.Count > 0)
            {
                SetRecord(spriteAtlas.sprites[0]);
                recordName = spriteRecord != null ? spriteRecord.name : "";
            }
        }
        return spriteRecord;
    }

    public void SetRecord(UISpriteData record)
    {
        changedFlag = true;
        recordResolved = true;
        if (record != null)
        {
            spriteRecord = record;
            recordName = record.name;
        }
        else
        {
            recordName = spriteRecord != null ? spriteRecord.name : "";
            spriteRecord = null;
        }
    }

    public override Material material
    {
        get { return spriteAtlas ? spriteAtlas.material : null; }
    }

    public override Vector4 insets
    {
        get
        {
            UISpriteData r = GetRecord();
            if (r == null)
                return Vector4.zero;
            return new Vector4(r.insetLeft, r.insetBottom, r.insetRight, r.insetTop);
        }
    }

    public override float pixelScale
    {
        get { return spriteAtlas ? spriteAtlas.pixelScale : 1F; }
    }

    public override bool usesPremultipliedAlpha
    {
        get { return spriteAtlas && spriteAtlas.usesPremultipliedAlpha; }
    }

    public override int minimumWidth
    {
        get
        {
            if (!isSliced)
                return base.minimumWidth;
            Vector4 b = insets * pixelScale;
            UISpriteData r = GetRecord();
            int w = Mathf.RoundToInt(b.x + b.z) + (r != null ? r.padLeft + r.padRight : 0);
            return Mathf.Max(base.minimumWidth, w + (w & 1));
        }
    }

    public override int minimumHeight
    {
        get
        {
            if (!isSliced)
                return base.minimumHeight;
            Vector4 b = insets * pixelScale;
            UISpriteData r = GetRecord();
            int h = Mathf.RoundToInt(b.y + b.w) + (r != null ? r.padBottom + r.padTop : 0);
            return Mathf.Max(base.minimumHeight, h + (h & 1));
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
            UISpriteData r = GetRecord();
            UISpriteDrawMode mode = drawMode;
            if (r != null && mode != UISpriteDrawMode.Repeat)
            {
                int pl = r.padLeft, pb = r.padBottom, pr = r.padRight, pt = r.padTop;
                int fullW = r.width + pl + pr;
                int fullH = r.height + pb + pt;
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
            Vector4 b = spriteAtlas ? insets * pixelScale : Vector4.zero;
            float bw = b.x + b.z;
            float bh = b.y + b.w;
            Vector4 d = drawRegion;
            return new Vector4(Mathf.Lerp(x0, x1 - bw, d.x), Mathf.Lerp(y0, y1 - bh, d.y), Mathf.Lerp(x0 + bw, x1, d.z),
                               Mathf.Lerp(y0 + bh, y1, d.w));
        }
    }

    public override void SnapToPixels()
    {
        if (!isValid)
            return;
        base.SnapToPixels();
        UISpriteDrawMode mode = drawMode;
        if (mode == UISpriteDrawMode.Repeat)
            return;
        UISpriteData r = GetRecord();
        if (r == null || !mainTexture)
            return;
        if (mode == UISpriteDrawMode.Plain || mode == UISpriteDrawMode.Meter || !r.hasInsets)
        {
            float scale = pixelScale;
            int w = Mathf.RoundToInt(scale * (r.width + r.padLeft + r.padRight));
            int h = Mathf.RoundToInt(scale * (r.height + r.padTop + r.padBottom));
            width = w + (w & 1);
            height = h + (h & 1);
        }
    }

    protected override void OnFrame()
    {
        base.OnFrame();
        if (changedFlag || !recordResolved)
        {
            spriteRecord = null;
            recordResolved = true;
            changedFlag = true;
        }
    }

    protected override void Relink()
    {
        if (!legacyFillCentre)
        {
            legacyFillCentre = true;
            centrePartMode = UISlicePartMode.Hidden;
        }
        base.Relink();
    }

    public override void FillGeometry(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors)
    {
        Texture tex = mainTexture;
        if (!tex)
            return;
        if (spriteRecord == null)
            spriteRecord = spriteAtlas.FindSprite(recordName);
        UISpriteData r = spriteRecord;
        if (r == null)
            return;
        Rect outer = new Rect(r.x, r.y, r.width, r.height);
        Rect inner = new Rect(r.x + r.insetLeft, r.y + r.insetTop, r.width - r.insetLeft - r.insetRight,
                              r.height - r.insetBottom - r.insetTop);
        outer = UIGeometryMath.PixelsToUvRect(outer, tex.width, tex.height);
        inner = UIGeometryMath.PixelsToUvRect(inner, tex.width, tex.height);
        int first = positions.count;
        FillSpriteGeometry(positions, uvs, colors, outer, inner);
        if (afterFillCallback != null)
            afterFillCallback(this, first, positions, uvs, colors);
    }
}
