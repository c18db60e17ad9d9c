using System;
using System.Collections.Generic;
using VeltoEngine;

// The toolkit's font: a bitmap font in its own texture or in an atlas sprite, or a front for an
// engine dynamic font. A font with a replacement forwards every query to it.
public class UIKitFont : MonoBehaviour
{
    const int MaxReplacementSteps = 64;

    [SerializeField] private Material fontMaterial;
    [SerializeField] private UIGlyphTable fontData = new UIGlyphTable();
    [SerializeField] private UISpriteAtlas fontAtlas;
    [SerializeField] private UIKitFont replacementFont;
    [SerializeField] private List<UITextSymbol> symbolList = new List<UITextSymbol>();
    [SerializeField] private Font engineFont;
    [SerializeField] private Rect storedUvRect = new Rect(0F, 0F, 1F, 1F);
    [SerializeField] private int dynamicSize = 16;
    [SerializeField] private FontStyle engineFontStyle = FontStyle.Normal;
    [NonSerialized] private UISpriteData spriteCache;
    [NonSerialized] private int premultipliedCache = -1;
    [NonSerialized] private int packedCache = -1;

    // The far end of the replacement chain; a stored chain that loops ends at the last font before
    // the loop closes.
    UIKitFont target
    {
        get
        {
            UIKitFont f = this;
            for (int i = 0; i < MaxReplacementSteps && f.replacementFont; i++)
            {
                if (f.replacementFont == this)
                {
                    Debug.LogError(UIKitConstants.FontReplacementLoopError + name, this);
                    return f;
                }
                f = f.replacementFont;
            }
            return f;
        }
    }

    public UIGlyphTable bitmapData
    {
        get { return target.fontData; }
        set { target.fontData = value; }
    }

    public int textureWidth
    {
        get { UIGlyphTable d = bitmapData; return d != null ? d.TextureWidth : 1; }
        set { UIGlyphTable d = bitmapData; if (d != null) d.TextureWidth = value; }
    }

    public int textureHeight
    {
        get { UIGlyphTable d = bitmapData; return d != null ? d.TextureHeight : 1; }
        set { UIGlyphTable d = bitmapData; if (d != null) d.TextureHeight = value; }
    }

    public List<UITextSymbol> symbols
    {
        get { return target.symbolList; }
    }

    public bool hasSymbols
    {
        get { List<UITextSymbol> s = symbols; return s != null && s.Count > 0; }
    }

    public UISpriteAtlas atlas
    {
        get { return target.fontAtlas; }
        set
        {
            UIKitFont t = target;
            if (t.fontAtlas == value)
                return;
            if (!value && t.fontAtlas)
            {
                t.fontMaterial = t.fontAtlas.material;
                if (t.sprite != null)
                    t.storedUvRect = t.uvRect;
            }
            t.premultipliedCache = -1;
            t.packedCache = -1;
            t.fontAtlas = value;
            t.MarkChanged();
        }
    }

    public Material material
    {
        get
        {
            UIKitFont t = target;
            if (t.fontAtlas)
                return t.fontAtlas.material;
            if (t.fontMaterial)
            {
                if (t.engineFont && t.engineFont.material && t.engineFont.material != t.fontMaterial)
                    t.fontMaterial.mainTexture = t.engineFont.material.mainTexture;
                return t.fontMaterial;
            }
            return t.engineFont ? t.engineFont.material : null;
        }
        set
        {
            UIKitFont t = target;
            if (t.fontMaterial == value)
                return;
            t.premultipliedCache = -1;
            t.packedCache = -1;
            t.fontMaterial = value;
            t.MarkChanged();
        }
    }

    public bool usesPremultipliedAlpha
    {
        get
        {
            UIKitFont t = target;
            if (t.fontAtlas)
                return t.fontAtlas.usesPremultipliedAlpha;
            if (t.premultipliedCache == -1)
                t.premultipliedCache = UIKitShaderMarks.NameHas(t.material, UIKitConstants.PremultipliedShaderMarker) ? 1 : 0;
            return t.premultipliedCache == 1;
        }
    }

    public bool usesPackedGlyphs
    {
        get
        {
            UIKitFont t = target;
            if (t.fontAtlas)
                return false;
            if (t.packedCache == -1)
                t.packedCache = UIKitShaderMarks.NameHas(t.material, UIKitConstants.PackedGlyphShaderMarker) ? 1 : 0;
            return t.packedCache == 1;
        }
    }

    public Texture2D texture
    {
        get { Material m = material; return m ? m.mainTexture as Texture2D : null; }
    }

    public Rect uvRect
    {
        get
        {
            UIKitFont t = target;
            return t.fontAtlas && t.sprite != null ? t.storedUvRect : new Rect(0F, 0F, 1F, 1F);
        }
        set
        {
            UIKitFont t = target;
            if (t.sprite != null || t.storedUvRect == value)
                return;
            t.storedUvRect = value;
            t.MarkChanged();
        }
    }

    public string spriteName
    {
        get { UIGlyphTable d = bitmapData; return d != null ? d.AtlasSpriteName : null; }
        set
        {
            UIGlyphTable d = bitmapData;
            if (d == null || d.AtlasSpriteName == value)
                return;
            d.AtlasSpriteName = value;
            target.MarkChanged();
        }
    }

    // Answers for this font only, never for its replacement.
    public bool isValid
    {
        get { return engineFont || (fontData != null && fontData.HasGlyphs); }
    }

    public int nativeSize
    {
        get
        {
            UIKitFont t = target;
            return t.engineFont || t.fontData == null ? t.dynamicSize : t.fontData.LineHeight;
        }
        set { target.dynamicSize = value; }
    }

    public UISpriteData sprite
    {
        get
        {
            UIKitFont t = target;
            if (t.spriteCache == null && t.fontAtlas && !string.IsNullOrEmpty(t.spriteName))
            {
                t.spriteCache = t.fontAtlas.FindSprite(t.spriteName);
                if (t.spriteCache == null)
                    t.spriteCache = t.fontAtlas.FindSprite(t.name);
                if (t.spriteCache == null)
                    t.fontData.AtlasSpriteName = null;
                else
                    t.RefreshUVRect();
                t.InvalidateSymbols();
            }
            return t.spriteCache;
        }
    }

    public UIKitFont replacement
    {
        get { return replacementFont; }
        set
        {
            UIKitFont v = value == this ? null : value;
            if (replacementFont == v)
                return;
            if (v && v.replacementFont == this)
                v.replacement = null;
            if (v && v.Links(this))
            {
                Debug.LogError(UIKitConstants.FontReplacementCycleError + name + " (" + v.name + ")", this);
                return;
            }
            if (replacementFont)
                MarkChanged();
            replacementFont = v;
            if (v)
            {
                premultipliedCache = -1;
                packedCache = -1;
                fontMaterial = null;
                fontData = null;
                engineFont = null;
            }
            MarkChanged();
        }
    }

    public bool isDynamic
    {
        get { return target.engineFont; }
    }

    public Font dynamicFont
    {
        get { return target.engineFont; }
        set
        {
            UIKitFont t = target;
            if (t.engineFont == value)
                return;
            if (t.engineFont)
                t.material = null;
            t.engineFont = value;
            t.MarkChanged();
        }
    }

    public FontStyle dynamicFontStyle
    {
        get { return target.engineFontStyle; }
        set
        {
            UIKitFont t = target;
            if (t.engineFontStyle == value)
                return;
            t.engineFontStyle = value;
            t.MarkChanged();
        }
    }

    public Texture dynamicTexture
    {
        get
        {
            UIKitFont t = target;
            return t.engineFont && t.engineFont.material ? t.engineFont.material.mainTexture : null;
        }
    }

    // The far end of the chain first, then this font: caches are dropped and every label drawn with a
    // related font lays out again.
    public void MarkChanged()
    {
        UIKitFont f = this;
        List<UIKitFont> chain = new List<UIKitFont>();
        while (f && chain.Count < MaxReplacementSteps && !chain.Contains(f))
        {
            chain.Add(f);
            f = f.replacementFont;
        }
        for (int c = chain.Count - 1; c >= 0; c--)
            chain[c].MarkOwnChange();
    }

    void MarkOwnChange()
    {
        spriteCache = null;
        UITextLabel[] labels = UIKitTools.FindAllOfType<UITextLabel>();
        for (int i = 0; i < labels.Length; i++)
        {
            UITextLabel label = labels[i];
            if (!label || !label.enabled || !label.gameObject.activeInHierarchy)
                continue;
            UIKitFont used = label.kitFont;
            if (AreRelated(used, this))
            {
                label.kitFont = null;
                label.kitFont = used;
            }
        }
        InvalidateSymbols();
    }

    void InvalidateSymbols()
    {
        for (int i = 0; i < symbolList.Count; i++)
            symbolList[i].Invalidate();
    }

    public void RefreshUVRect()
    {
        if (!fontAtlas)
            return;
        Texture tex = fontAtlas.texture;
        if (!tex || spriteCache == null)
            return;
        UISpriteData s = spriteCache;
        Rect pixels = new Rect((float)(s.x - s.padLeft), (float)(s.y - s.padTop),
                               (float)(s.width + s.padLeft + s.padRight), (float)(s.height + s.padTop + s.padBottom));
        storedUvRect = UIGeometryMath.PixelsToUvRect(pixels, tex.width, tex.height);
        if (s.hasPadding)
            TrimToSprite();
    }

    public void TrimToSprite()
    {
        Texture tex = fontAtlas ? fontAtlas.texture : null;
        if (!tex || spriteCache == null || fontData == null)
            return;
        Rect full = UIGeometryMath.UvToPixelRect(storedUvRect, tex.width, tex.height, true);
        UISpriteData s = spriteCache;
        float xMax = (float)(s.x + s.width);
        float yMax = (float)(s.y + s.height);
        fontData.ClipGlyphs(Mathf.RoundToInt((float)s.x - full.xMin), Mathf.RoundToInt((float)s.y - full.yMin),
                            Mathf.RoundToInt(xMax - full.xMin), Mathf.RoundToInt(yMax - full.yMin));
    }

    public bool Links(UIKitFont font)
    {
        if (!font)
            return false;
        UIKitFont f = this;
        for (int i = 0; i <= MaxReplacementSteps && f; i++)
        {
            if (f == font)
                return true;
            f = f.replacementFont;
        }
        return false;
    }

    public static bool AreRelated(UIKitFont a, UIKitFont b)
    {
        if (!a || !b)
            return false;
        if (a.isDynamic && b.isDynamic)
        {
            string[] na = a.dynamicFont.fontNames;
            string[] nb = b.dynamicFont.fontNames;
            if (na != null && nb != null && na.Length > 0 && nb.Length > 0 && na[0] != null && na[0] == nb[0])
                return true;
        }
        return a == b || a.Links(b) || b.Links(a);
    }

    public UITextSymbol FindSymbol(string sequence, bool create)
    {
        for (int i = 0; i < symbolList.Count; i++)
        {
            if (string.Equals(symbolList[i].sequenceText, sequence, StringComparison.Ordinal))
                return symbolList[i];
        }
        if (!create)
            return null;
        UITextSymbol added = new UITextSymbol();
        added.sequenceText = sequence;
        symbolList.Add(added);
        return added;
    }

    public UITextSymbol MatchSymbol(string text, int offset, int length)
    {
        int count = symbolList.Count;
        if (count == 0)
            return null;
        int remaining = length - offset;
        for (int i = 0; i < count; i++)
        {
            UITextSymbol s = symbolList[i];
            int n = s.SequenceLength;
            if (n == 0 || n > remaining)
                continue;
            bool same = true;
            for (int c = 0; c < n && same; c++)
                same = s.sequenceText[c] == text[offset + c];
            if (same && s.Refresh(fontAtlas))
                return s;
        }
        return null;
    }

    public void AddSymbol(string sequence, string spriteName)
    {
        FindSymbol(sequence, true).symbolSpriteName = spriteName;
        MarkChanged();
    }

    public void RemoveSymbol(string sequence)
    {
        UITextSymbol s = FindSymbol(sequence, false);
        if (s != null)
            symbolList.Remove(s);
        MarkChanged();
    }

    public void RenameSymbol(string sequence, string newSequence)
    {
        UITextSymbol s = FindSymbol(sequence, false);
        if (s != null)
            s.sequenceText = newSequence;
        MarkChanged();
    }

    public bool UsesSprite(string spriteName)
    {
        if (string.IsNullOrEmpty(spriteName))
            return false;
        if (spriteName == this.spriteName)
            return true;
        List<UITextSymbol> list = symbols;
        for (int i = 0; i < list.Count; i++)
        {
            if (list[i].symbolSpriteName == spriteName)
                return true;
        }
        return false;
    }
}
