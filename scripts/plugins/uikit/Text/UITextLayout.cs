using System.Collections.Generic;
using VeltoEngine;

public enum LineAlignment
{
    FromPivot = 0,
    Left = 1,
    Centre = 2,
    Right = 3,
    Spread = 4,
}

public enum IconTint
{
    Off = 0,
    Plain = 1,
    Tinted = 2,
}

// One glyph ready to be placed; BuildGlyph reuses a single instance.
public class GlyphQuad
{
    public Vector2 posMin;
    public Vector2 posMax;
    public Vector2 uvMin;
    public Vector2 uvMax;
    public float advance;
    public int channelMask;
    public bool uvRotated;
}

// The toolkit's text engine. Callers copy their settings into the statics, call Refresh, then one
// layout operation; calls come from the main thread only and must not overlap.
public static partial class UITextLayout
{
    public static UIKitFont kitFont;
    public static Font engineFont;
    public static GlyphQuad glyph = new GlyphQuad();
    public static int textSize = 16;
    public static float scaleFactor = 1F;
    public static float pixelRatio = 1F;
    public static FontStyle requestStyle = FontStyle.Normal;
    public static LineAlignment lineAlign = LineAlignment.Left;
    public static Color baseTint = Color.white;
    public static int boxWidth = 1000000;
    public static int boxHeight = 1000000;
    public static int wrapWidth = 1000000;
    public static int wrapHeight = 1000000;
    public static int lineLimit;
    public static bool useGradient;
    public static Color lowColor = Color.white;
    public static Color highColor = Color.white;
    public static bool markupEnabled;
    public static float extraAdvance;
    public static float extraLineGap;
    public static bool alphaPremultiplied;
    public static IconTint iconTint = IconTint.Off;

    public static int requestSize;
    public static float scaledAdvanceGap;
    public static float lineAdvance;
    public static float ascentShift;
    public static bool iconsActive;

    static readonly Color clearColor = new Color(0F, 0F, 0F, 0F);
    static GrowList<Color> colorStack = new GrowList<Color>();
    public static float codeAlpha = 1F;
    static CharacterInfo charInfo;
    static GrowList<float> advanceList = new GrowList<float>();
    static Color32 gradientColorA;
    static Color32 gradientColorB;
    static readonly float[] emboldenOffsets = { -0.25F, 0F, 0.25F, 0F, 0F, -0.25F, 0F, 0.25F };

    const char ThinSpace = '\u2009';

    // Settings back to their defaults (tests and callers that start afresh).
    public static void ResetSettings()
    {
        kitFont = null;
        engineFont = null;
        textSize = 16;
        scaleFactor = 1F;
        pixelRatio = 1F;
        requestStyle = FontStyle.Normal;
        lineAlign = LineAlignment.Left;
        baseTint = Color.white;
        boxWidth = 1000000;
        boxHeight = 1000000;
        wrapWidth = 1000000;
        wrapHeight = 1000000;
        lineLimit = 0;
        useGradient = false;
        lowColor = Color.white;
        highColor = Color.white;
        markupEnabled = false;
        extraAdvance = 0F;
        extraLineGap = 0F;
        alphaPremultiplied = false;
        iconTint = IconTint.Off;
        ascentShift = 0F;
    }

    public static void Refresh()
    {
        Refresh(true);
    }

    public static void Refresh(bool requestGlyphs)
    {
        float pixels = (float)textSize / pixelRatio;
        requestSize = Mathf.RoundToInt(pixels);
        scaledAdvanceGap = extraAdvance * scaleFactor;
        lineAdvance = ((float)textSize + extraLineGap) * scaleFactor;
        iconsActive = kitFont != null && kitFont.hasSymbols && markupEnabled && iconTint != IconTint.Off;
        if (engineFont != null && requestGlyphs)
            ascentShift = MeasureAscentShift();
    }

    static float MeasureAscentShift()
    {
        engineFont.RequestCharactersInTexture(UIKitConstants.AscentProbeText, QuerySize, QueryStyle);
        bool found = engineFont.GetCharacterInfo(')', out charInfo, QuerySize, QueryStyle);
        if (!found || charInfo.vert.height == 0F)
        {
            engineFont.RequestCharactersInTexture("A", QuerySize, QueryStyle);
            if (!engineFont.GetCharacterInfo('A', out charInfo, QuerySize, QueryStyle))
                return 0F;
        }
        float bottom = charInfo.vert.y + charInfo.vert.height;
        float top = charInfo.vert.y;
        return Mathf.RoundToInt(bottom + ((float)requestSize - bottom + top) * 0.5F);
    }

    // A font of fixed glyphs is asked at its own size: the engine refuses size and style for it.
    static int QuerySize
    {
        get { return engineFont.dynamic ? requestSize : 0; }
    }

    static FontStyle QueryStyle
    {
        get { return engineFont.dynamic ? requestStyle : FontStyle.Normal; }
    }

    static UIGlyphTable GlyphTable
    {
        get { return kitFont != null ? kitFont.bitmapData : null; }
    }

    public static void RequestGlyphs(string text)
    {
        if (kitFont == null && engineFont != null && text != null)
            engineFont.RequestCharactersInTexture(text, QuerySize, QueryStyle);
    }

    public static UITextSymbol FindIcon(string text, int index, int textLength)
    {
        if (kitFont == null)
            return null;
        return kitFont.MatchSymbol(text, index, textLength);
    }

    public static float MeasureGlyph(int ch, int prev)
    {
        if (kitFont != null)
        {
            bool thin = ch == ThinSpace;
            UIGlyphTable table = GlyphTable;
            UIGlyph g = table != null ? table.FindGlyph(thin ? ' ' : ch) : null;
            if (g == null)
                return 0F;
            int a = thin ? g.advanceX >> 1 : g.advanceX;
            if (prev != 0)
                a += g.KerningAfter(prev);
            return scaleFactor * (float)a;
        }
        if (engineFont != null)
        {
            if (!engineFont.GetCharacterInfo((char)ch, out charInfo, QuerySize, QueryStyle))
                return 0F;
            return charInfo.width * scaleFactor * pixelRatio;
        }
        return 0F;
    }

    public static GlyphQuad BuildGlyph(int ch, int prev)
    {
        if (kitFont != null)
            return BuildBitmapGlyph(ch, prev);
        if (engineFont != null)
            return BuildDynamicGlyph(ch);
        return null;
    }

    static GlyphQuad BuildBitmapGlyph(int ch, int prev)
    {
        bool thin = ch == ThinSpace;
        UIGlyphTable table = GlyphTable;
        UIGlyph g = table != null ? table.FindGlyph(thin ? ' ' : ch) : null;
        if (g == null)
            return null;
        int k = prev != 0 ? g.KerningAfter(prev) : 0;
        float left = (float)(g.drawOffsetX + k);
        float top = (float)(-g.drawOffsetY);
        glyph.posMin = new Vector2(left, top - (float)g.cellHeight);
        glyph.posMax = new Vector2(left + (float)g.cellWidth, top);
        glyph.uvMin = new Vector2((float)g.cellX, (float)(g.cellY + g.cellHeight));
        glyph.uvMax = new Vector2((float)(g.cellX + g.cellWidth), (float)g.cellY);
        glyph.advance = (float)(k + (thin ? g.advanceX >> 1 : g.advanceX));
        glyph.channelMask = g.channelIndex;
        glyph.uvRotated = false;
        if (scaleFactor != 1F)
            ScaleGlyph(scaleFactor);
        return glyph;
    }

    static GlyphQuad BuildDynamicGlyph(int ch)
    {
        if (!engineFont.GetCharacterInfo((char)ch, out charInfo, QuerySize, QueryStyle))
            return null;
        Rect v = charInfo.vert;
        float minX = v.x;
        float maxX = minX + v.width;
        float minY = v.y + v.height - ascentShift;
        float maxY = minY - v.height;
        glyph.posMin = new Vector2(Mathf.Round(minX), Mathf.Round(minY));
        glyph.posMax = new Vector2(Mathf.Round(maxX), Mathf.Round(maxY));
        Rect uv = charInfo.uv;
        glyph.uvMin = new Vector2(uv.x, uv.y);
        glyph.uvMax = new Vector2(uv.x + uv.width, uv.y + uv.height);
        glyph.advance = charInfo.width;
        glyph.channelMask = 0;
        glyph.uvRotated = charInfo.flipped;
        float s = scaleFactor * pixelRatio;
        if (s != 1F)
            ScaleGlyph(s);
        return glyph;
    }

    static void ScaleGlyph(float s)
    {
        glyph.posMin = new Vector2(glyph.posMin.x * s, glyph.posMin.y * s);
        glyph.posMax = new Vector2(glyph.posMax.x * s, glyph.posMax.y * s);
        glyph.advance = glyph.advance * s;
    }

    // Width of the character at index (icon or glyph, gap included); 0 when the font has none.
    // iconLength is the icon's sequence length, 0 for a glyph.
    static float CharacterWidth(string text, int index, int prev, out int iconLength)
    {
        iconLength = 0;
        if (iconsActive)
        {
            UITextSymbol icon = FindIcon(text, index, text.Length);
            if (icon != null)
            {
                iconLength = icon.SequenceLength;
                return scaledAdvanceGap + (float)icon.AdvanceX * scaleFactor;
            }
        }
        float w = MeasureGlyph(text[index], prev);
        if (w == 0F)
            return 0F;
        return scaledAdvanceGap + w;
    }

    static Color32 ToColor32(Color c)
    {
        return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    }

    static byte ToByte(float v)
    {
        float clamped = v < 0F ? 0F : (v > 1F ? 1F : v);
        return (byte)(int)(clamped * 255F);
    }
}
