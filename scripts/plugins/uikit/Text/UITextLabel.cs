using System.Collections.Generic;
using VeltoEngine;

public enum UILabelFit
{
    ShrinkToFit = 0,
    ClipToBox = 1,
    GrowBoth = 2,
    GrowHeight = 3,
}

public enum UILabelEffect
{
    None = 0,
    Shadow = 1,
    Outline = 2,
}

public enum UILabelCrisp
{
    Off = 0,
    Default = 1,
    Always = 2,
}

// The kit's text widget: lays a string out with a kit font or an engine dynamic font inside its
// rectangle, shrinking, clipping or growing the box to fit.
public class UITextLabel : UIWidget, IUITooltipText
{
    const int KeyUp = 273;
    const int KeyDown = 274;
    const int KeyHome = 278;
    const int KeyEnd = 279;

    [SerializeField] private Font labelEngineFont;
    [SerializeField] private UIKitFont labelKitFont;
    [SerializeField] private string labelText = "";
    [SerializeField] private Material materialOverride;
    [System.NonSerialized] private Font registeredFont;
    [System.NonSerialized] private string wrapped;
    // The same text with a line feed wherever the printer breaks inside a word, too.
    [System.NonSerialized] private string wrappedShown;
    [SerializeField] private UILabelCrisp crisp = UILabelCrisp.Default;
    [SerializeField] private int labelFontSize = 16;
    [SerializeField] private FontStyle labelStyle = FontStyle.Normal;
    [SerializeField] private int labelAlignment;
    [SerializeField] private bool labelMarkup = true;
    [SerializeField] private int labelLineLimit;
    [SerializeField] private UILabelEffect labelEffect = UILabelEffect.None;
    [SerializeField] private Color labelEffectTint = Color.black;
    [SerializeField] private int labelSymbolMode = 1;
    [SerializeField] private Vector2 labelEffectOffset = Vector2.one;
    [SerializeField] private UILabelFit labelFit = UILabelFit.ShrinkToFit;
    [SerializeField] private bool labelGradient;
    [SerializeField] private Color gradientTop = Color.white;
    [SerializeField] private Color gradientBottom = new Color(0.7F, 0.7F, 0.7F, 1F);
    [SerializeField] private int labelLetterSpacing;
    [SerializeField] private int labelLineSpacing;
    [SerializeField] private bool legacyShrink;
    [SerializeField] private int legacyWidth;
    [SerializeField] private int legacyHeight;
    [SerializeField] private float legacyLineWidth;
    [SerializeField] private bool legacyMultiline = true;
    [System.NonSerialized] private float pixelDensity = 1F;
    [System.NonSerialized] private bool pending = true;
    [System.NonSerialized] private bool premultipliedShader;
    [System.NonSerialized] private Vector2 printed = Vector2.zero;
    [System.NonSerialized] private float fitScale = 1F;
    [System.NonSerialized] private int effectiveFontSize;
    [System.NonSerialized] private int lastLayoutWidth;
    [System.NonSerialized] private int lastLayoutHeight;

    static List<UITextLabel> liveLabels = new List<UITextLabel>();
    static Dictionary<Font, int> fontUseCounts = new Dictionary<Font, int>();
    static GrowList<Vector3> scratchPositions = new GrowList<Vector3>();
    static GrowList<int> scratchIndices = new GrowList<int>();

    // The engine font in use: the label's own, or the dynamic font behind its kit font.
    Font fontInUse
    {
        get
        {
            if (labelKitFont)
                return labelKitFont.dynamicFont;
            return labelEngineFont;
        }
    }

    public bool hasFont
    {
        get { return labelKitFont || labelEngineFont; }
    }

    public int baseFontSize
    {
        get
        {
            if (fontInUse)
                return labelFontSize;
            if (labelKitFont)
                return labelKitFont.nativeSize;
            return 16;
        }
    }

    public bool rendersCrisp
    {
        get { return fontInUse && crisp != UILabelCrisp.Off && crisp == UILabelCrisp.Always; }
    }

    public UILabelCrisp crispMode
    {
        get { return crisp; }
        set { crisp = value; RelayoutSoon(); }
    }

    public string text
    {
        get { return labelText; }
        set
        {
            if (labelText == value)
                return;
            if (string.IsNullOrEmpty(value))
            {
                if (string.IsNullOrEmpty(labelText))
                    return;
                labelText = "";
            }
            else
            {
                labelText = value;
            }
            MarkDirty();
            if (hasFont)
                Relayout();
            if (autoFitCollider)
                FitCollider();
        }
    }

    public Vector2 printedSize
    {
        get { return measuredSize; }
    }

    public int fontSize
    {
        get { return labelFontSize; }
        set
        {
            int v = value < 0 ? 0 : (value > 256 ? 256 : value);
            if (v == labelFontSize)
                return;
            labelFontSize = v;
            RelayoutNow();
        }
    }

    public FontStyle textStyle
    {
        get { return labelStyle; }
        set { if (labelStyle != value) { labelStyle = value; RelayoutNow(); } }
    }

    public int alignment
    {
        get { return labelAlignment; }
        set { if (labelAlignment != value) { labelAlignment = value; RelayoutNow(); } }
    }

    public UIKitFont kitFont
    {
        get { return labelKitFont; }
        set
        {
            if (labelKitFont == value)
                return;
            RemoveFromPanel();
            labelKitFont = value;
            labelEngineFont = null;
            MarkDirty();
        }
    }

    public UIKitFont glyphFont
    {
        get { return kitFont; }
        set { kitFont = value; }
    }

    public Font engineFont
    {
        get { return labelEngineFont; }
        set
        {
            if (labelEngineFont == value)
                return;
            TrackEngineFont(null);
            RemoveFromPanel();
            labelEngineFont = value;
            RelayoutSoon();
            labelKitFont = null;
            TrackEngineFont(value);
            if (hasFont)
                Relayout();
            if (registeredFont)
                base.MarkDirty();
        }
    }

    public Object anyFont
    {
        get { return labelKitFont ? (Object)labelKitFont : labelEngineFont; }
        set
        {
            UIKitFont k = value as UIKitFont;
            Font f = value as Font;
            if (k)
                kitFont = k;
            else if (f)
                engineFont = f;
        }
    }

    public override Material material
    {
        get
        {
            if (materialOverride)
                return materialOverride;
            if (labelKitFont)
                return labelKitFont.material;
            if (labelEngineFont)
                return labelEngineFont.material;
            return null;
        }
        set
        {
            if (materialOverride == value)
                return;
            RemoveFromPanel();
            materialOverride = value;
            MarkDirty();
        }
    }

    public override Texture mainTexture
    {
        get { Material m = material; return m ? m.mainTexture : null; }
        set { }
    }

    public bool useGradient
    {
        get { return labelGradient; }
        set { if (labelGradient != value) { labelGradient = value; MarkDirty(); } }
    }

    public Color gradientTopColor
    {
        get { return gradientTop; }
        set
        {
            if (gradientTop == value)
                return;
            gradientTop = value;
            if (labelGradient)
                MarkDirty();
        }
    }

    public Color gradientBottomColor
    {
        get { return gradientBottom; }
        set
        {
            if (gradientBottom == value)
                return;
            gradientBottom = value;
            if (labelGradient)
                MarkDirty();
        }
    }

    public int letterSpacing
    {
        get { return labelLetterSpacing; }
        set { if (labelLetterSpacing != value) { labelLetterSpacing = value; MarkDirty(); } }
    }

    public int lineSpacing
    {
        get { return labelLineSpacing; }
        set { if (labelLineSpacing != value) { labelLineSpacing = value; MarkDirty(); } }
    }

    public bool parseMarkup
    {
        get { return labelMarkup; }
        set { if (labelMarkup != value) { labelMarkup = value; RelayoutSoon(); } }
    }

    public int symbolMode
    {
        get { return labelSymbolMode; }
        set { if (labelSymbolMode != value) { labelSymbolMode = value; RelayoutSoon(); } }
    }

    public UILabelFit fitMode
    {
        get { return labelFit; }
        set { if (labelFit != value) { labelFit = value; RelayoutSoon(); } }
    }

    public Vector2 effectOffset
    {
        get { return labelEffectOffset; }
        set { if (labelEffectOffset != value) { labelEffectOffset = value; RelayoutSoon(); } }
    }

    public UILabelEffect effectKind
    {
        get { return labelEffect; }
        set { if (labelEffect != value) { labelEffect = value; RelayoutSoon(); } }
    }

    public Color effectTint
    {
        get { return labelEffectTint; }
        set
        {
            if (labelEffectTint == value)
                return;
            labelEffectTint = value;
            if (labelEffect != UILabelEffect.None)
                RelayoutSoon();
        }
    }

    public int lineLimit
    {
        get { return labelLineLimit; }
        set
        {
            int v = value < 0 ? 0 : value;
            if (labelLineLimit == v)
                return;
            labelLineLimit = v;
            RelayoutSoon();
            if (labelFit == UILabelFit.ShrinkToFit)
                SnapToPixels();
        }
    }

    public bool multiLine
    {
        get { return labelLineLimit != 1; }
        set
        {
            if ((labelLineLimit != 1) == value)
                return;
            labelLineLimit = value ? 0 : 1;
            RelayoutSoon();
        }
    }

    public bool shrinkToFit
    {
        get { return labelFit == UILabelFit.ShrinkToFit; }
        set { if (value) fitMode = UILabelFit.ShrinkToFit; }
    }

    public int wrapWidth
    {
        get { return width; }
        set { width = value; }
    }

    public int wrapHeight
    {
        get { return height; }
        set { height = value; }
    }

    public string wrappedText
    {
        get
        {
            LayOutWhenStale();
            return wrappedShown;
        }
    }

    // What is printed: breaks inside words leave no mark, so character indices are the text's own.
    string laidOutText
    {
        get
        {
            LayOutWhenStale();
            return wrapped;
        }
    }

    void LayOutWhenStale()
    {
        if (widgetWidth != lastLayoutWidth || widgetHeight != lastLayoutHeight || pending)
        {
            lastLayoutWidth = widgetWidth;
            lastLayoutHeight = widgetHeight;
            Relayout();
        }
    }

    public Vector2 measuredSize
    {
        get
        {
            if (pending)
                Relayout();
            return printed;
        }
    }

    public bool layoutPending
    {
        get { return pending; }
    }

    public int printedFontSize
    {
        get { return effectiveFontSize; }
    }

    // The glyph scale that shrinking settled on (1 when the text fits at its size).
    public float shrinkScale
    {
        get { return fitScale; }
    }

    void RelayoutSoon()
    {
        pending = true;
        changedFlag = true;
    }

    void RelayoutNow()
    {
        RelayoutSoon();
        if (hasFont)
            Relayout();
    }

    protected override void OnStarted()
    {
        base.OnStarted();
        if (legacyLineWidth > 0F)
        {
            legacyWidth = Mathf.RoundToInt(legacyLineWidth);
            legacyLineWidth = 0F;
        }
        if (!legacyMultiline)
        {
            labelLineLimit = 1;
            legacyMultiline = true;
        }
        premultipliedShader = UIKitShaderMarks.NameHas(material, UIKitConstants.PremultipliedShaderMarker);
        if (hasFont)
            Relayout();
    }

    protected override void ApplyAnchors()
    {
        if (labelFit == UILabelFit.GrowBoth && isFullyAnchored)
            labelFit = UILabelFit.ShrinkToFit;
        else if (labelFit == UILabelFit.GrowHeight && anchorTop.target && anchorBottom.target)
            labelFit = UILabelFit.ShrinkToFit;
        base.ApplyAnchors();
    }

    public override void OnDisable()
    {
        TrackEngineFont(null);
        liveLabels.Remove(this);
        base.OnDisable();
    }

    protected override void Relink()
    {
        base.Relink();
        if (!liveLabels.Contains(this))
            liveLabels.Add(this);
        TrackEngineFont(fontInUse);
    }

    public override Vector3[] GetEdgePoints(Transform relativeTo)
    {
        if (pending)
            Relayout();
        return base.GetEdgePoints(relativeTo);
    }

    public override Vector3[] cornersWorld
    {
        get
        {
            if (pending)
                Relayout();
            return base.cornersWorld;
        }
    }

    public override Vector3[] cornersLocal
    {
        get
        {
            if (pending)
                Relayout();
            return base.cornersLocal;
        }
    }

    public override Vector4 drawExtents
    {
        get
        {
            if (pending)
                Relayout();
            return base.drawExtents;
        }
    }

    public override Vector2 extentSize
    {
        get
        {
            if (pending)
                Relayout();
            return base.extentSize;
        }
    }

    public override bool hasVerticalAnchor
    {
        get { return base.hasVerticalAnchor || labelFit == UILabelFit.GrowBoth || labelFit == UILabelFit.GrowHeight; }
    }

    public override bool hasHorizontalAnchor
    {
        get { return base.hasHorizontalAnchor || labelFit == UILabelFit.GrowBoth; }
    }

    public override void MarkDirty()
    {
        RelayoutSoon();
        base.MarkDirty();
    }

    public void Relayout()
    {
        Relayout(false, true);
    }

    public void Relayout(bool legacyMode, bool fullSettings)
    {
        if (!hasFont)
            return;
        changedFlag = true;
        pending = false;
        Vector4 region = drawRegion;
        float fx = region.z - region.x;
        float fy = region.w - region.y;
        int boxW = legacyMode ? (legacyWidth != 0 ? legacyWidth : 1000000) : widgetWidth;
        int boxH = legacyMode ? (legacyHeight != 0 ? legacyHeight : 1000000) : widgetHeight;
        UITextLayout.boxWidth = boxW;
        UITextLayout.boxHeight = boxH;
        UITextLayout.wrapWidth = fx == 1F ? boxW : Mathf.RoundToInt((float)boxW * fx);
        UITextLayout.wrapHeight = fy == 1F ? boxH : Mathf.RoundToInt((float)boxH * fy);
        int size = legacyMode ? Mathf.RoundToInt(cachedTransform.localScale.x) : baseFontSize;
        effectiveFontSize = size < 0 ? -size : size;
        fitScale = 1F;
        if (UITextLayout.wrapWidth < 1 || UITextLayout.wrapHeight < 0)
        {
            wrapped = "";
            wrappedShown = "";
            return;
        }
        if (fontInUse && rendersCrisp)
        {
            UIScaleRoot root = rootComponent;
            if (root)
                pixelDensity = root.pixelSizeAdjustment;
        }
        else
        {
            pixelDensity = 1F;
        }
        if (fullSettings)
            PushLayoutSettings();
        if (labelFit == UILabelFit.GrowBoth)
        {
            UITextLayout.boxWidth = 1000000;
            UITextLayout.wrapWidth = 1000000;
        }
        if (labelFit == UILabelFit.GrowBoth || labelFit == UILabelFit.GrowHeight)
        {
            UITextLayout.boxHeight = 1000000;
            UITextLayout.wrapHeight = 1000000;
        }
        if (effectiveFontSize > 0)
        {
            bool crispNow = rendersCrisp;
            int full = effectiveFontSize;
            for (int ps = full; ; ps--)
            {
                if (crispNow)
                {
                    effectiveFontSize = ps;
                    UITextLayout.textSize = ps;
                }
                else
                {
                    fitScale = (float)ps / (float)full;
                    UITextLayout.scaleFactor = GlyphScale();
                }
                UITextLayout.Refresh(false);
                bool fits = UITextLayout.BreakIntoLines(labelText, out wrapped, true);
                if (labelFit == UILabelFit.ShrinkToFit && !fits)
                {
                    ps--;
                    if (ps <= 1)
                        break;
                    continue;
                }
                if (labelFit == UILabelFit.GrowBoth)
                {
                    printed = UITextLayout.MeasureText(wrapped);
                    int w = Mathf.Max(minimumWidth, Mathf.RoundToInt(printed.x));
                    if (fx != 1F)
                        w = Mathf.RoundToInt((float)w / fx);
                    int h = Mathf.Max(minimumHeight, Mathf.RoundToInt(printed.y));
                    if (fy != 1F)
                        h = Mathf.RoundToInt((float)h / fy);
                    widgetWidth = (w & 1) == 1 ? w + 1 : w;
                    widgetHeight = (h & 1) == 1 ? h + 1 : h;
                }
                else if (labelFit == UILabelFit.GrowHeight)
                {
                    printed = UITextLayout.MeasureText(wrapped);
                    int h = Mathf.Max(minimumHeight, Mathf.RoundToInt(printed.y));
                    if (fy != 1F)
                        h = Mathf.RoundToInt((float)h / fy);
                    widgetHeight = (h & 1) == 1 ? h + 1 : h;
                }
                else
                {
                    printed = UITextLayout.MeasureText(wrapped);
                }
                if (legacyMode)
                {
                    width = Mathf.RoundToInt(printed.x);
                    height = Mathf.RoundToInt(printed.y);
                    cachedTransform.localScale = Vector3.one;
                }
                break;
            }
            UITextLayout.BreakIntoLines(labelText, out wrappedShown, false);
        }
        else
        {
            cachedTransform.localScale = Vector3.one;
            wrapped = "";
            wrappedShown = "";
            fitScale = 1F;
        }
        if (fullSettings)
            ClearLayoutFonts();
    }

    float GlyphScale()
    {
        if (fontInUse || !labelKitFont)
            return fitScale;
        return (float)labelFontSize / (float)labelKitFont.nativeSize * fitScale;
    }

    static void ClearLayoutFonts()
    {
        UITextLayout.kitFont = null;
        UITextLayout.engineFont = null;
    }

    public void PushLayoutSettings()
    {
        Vector4 region = drawRegion;
        float fx = region.z - region.x;
        float fy = region.w - region.y;
        UITextLayout.textSize = effectiveFontSize;
        UITextLayout.requestStyle = labelStyle;
        UITextLayout.boxWidth = widgetWidth;
        UITextLayout.boxHeight = widgetHeight;
        UITextLayout.wrapWidth = Mathf.RoundToInt((float)widgetWidth * fx);
        UITextLayout.wrapHeight = Mathf.RoundToInt((float)widgetHeight * fy);
        UITextLayout.useGradient = labelGradient && (!labelKitFont || !labelKitFont.usesPackedGlyphs);
        UITextLayout.highColor = gradientTop;
        UITextLayout.lowColor = gradientBottom;
        UITextLayout.markupEnabled = labelMarkup;
        UITextLayout.alphaPremultiplied = premultipliedShader;
        UITextLayout.iconTint = (IconTint)labelSymbolMode;
        UITextLayout.lineLimit = labelLineLimit;
        UITextLayout.extraAdvance = (float)labelLetterSpacing;
        UITextLayout.extraLineGap = (float)labelLineSpacing;
        UITextLayout.scaleFactor = GlyphScale();
        if (labelKitFont)
        {
            UIKitFont last = labelKitFont;
            for (int i = 0; i < 64 && last.replacement; i++)
                last = last.replacement;
            if (last.isDynamic)
            {
                UITextLayout.engineFont = last.dynamicFont;
                UITextLayout.kitFont = null;
            }
            else
            {
                UITextLayout.kitFont = last;
                UITextLayout.engineFont = null;
            }
        }
        else
        {
            UITextLayout.engineFont = labelEngineFont;
            UITextLayout.kitFont = null;
        }
        float density = 1F;
        if (fontInUse && rendersCrisp)
        {
            UIScaleRoot root = rootComponent;
            density = root ? root.pixelSizeAdjustment : UITextLayout.pixelRatio;
        }
        UITextLayout.pixelRatio = density;
        if (pixelDensity != density)
        {
            Relayout(false, false);
            UITextLayout.boxWidth = widgetWidth;
            UITextLayout.boxHeight = widgetHeight;
            UITextLayout.wrapWidth = Mathf.RoundToInt((float)widgetWidth * fx);
            UITextLayout.wrapHeight = Mathf.RoundToInt((float)widgetHeight * fy);
        }
        if (labelAlignment != 0)
        {
            UITextLayout.lineAlign = (LineAlignment)labelAlignment;
        }
        else
        {
            int p = (int)pivot;
            if (p == 0 || p == 3 || p == 6)
                UITextLayout.lineAlign = LineAlignment.Left;
            else if (p == 2 || p == 5 || p == 8)
                UITextLayout.lineAlign = LineAlignment.Right;
            else
                UITextLayout.lineAlign = LineAlignment.Centre;
        }
        UITextLayout.Refresh(true);
    }

    public override void FillGeometry(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors)
    {
        if (!hasFont)
            return;
        int offset = positions.count;
        Color tint = color;
        tint.a = cumulativeAlpha;
        if (labelKitFont && labelKitFont.usesPremultipliedAlpha)
            tint = UIKitTools.PremultiplyAlpha(tint);
        if (QualitySettings.activeColorSpace == ColorSpace.Linear)
        {
            tint.r = Mathf.Pow(tint.r, 2.2F);
            tint.g = Mathf.Pow(tint.g, 2.2F);
            tint.b = Mathf.Pow(tint.b, 2.2F);
        }
        string shown = laidOutText;
        int start = positions.count;
        PushLayoutSettings();
        UITextLayout.baseTint = tint;
        UITextLayout.EmitQuads(shown, positions, uvs, colors);
        ClearLayoutFonts();
        AlignToPivot(positions, start);
        if (labelKitFont && labelKitFont.usesPackedGlyphs)
            return;
        if (labelEffect != UILabelEffect.None)
        {
            int end = positions.count;
            Vector2 d = labelEffectOffset;
            AppendEffectCopy(positions, uvs, colors, offset, end, d.x, -d.y);
            if (labelEffect == UILabelEffect.Outline)
            {
                int from = end;
                end = positions.count;
                AppendEffectCopy(positions, uvs, colors, from, end, -d.x, d.y);
                from = end;
                end = positions.count;
                AppendEffectCopy(positions, uvs, colors, from, end, d.x, d.y);
                from = end;
                end = positions.count;
                AppendEffectCopy(positions, uvs, colors, from, end, -d.x, -d.y);
            }
        }
        if (afterFillCallback != null)
            afterFillCallback(this, offset, positions, uvs, colors);
    }

    public Vector2 AlignToPivot(GrowList<Vector3> positions, int start)
    {
        Vector2 p = pivotOffset;
        float dx = Mathf.Lerp(0F, (float)(-widgetWidth), p.x);
        float dy = Mathf.Lerp((float)widgetHeight, 0F, p.y) + Mathf.Lerp(printed.y - (float)widgetHeight, 0F, p.y);
        dx = Mathf.Round(dx);
        dy = Mathf.Round(dy);
        for (int i = start; i < positions.count; i++)
        {
            Vector3 v = positions.items[i];
            v.x = v.x + dx;
            v.y = v.y + dy;
            positions.items[i] = v;
        }
        return new Vector2(dx, dy);
    }

    public void AppendEffectCopy(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors, int start,
                                 int end, float x, float y)
    {
        Color c = labelEffectTint;
        c.a = c.a * cumulativeAlpha;
        bool pre = labelKitFont && labelKitFont.usesPremultipliedAlpha;
        Color32 full = pre ? (Color32)UIKitTools.PremultiplyAlpha(c) : (Color32)c;
        for (int i = start; i < end; i++)
        {
            positions.Add(positions.items[i]);
            uvs.Add(uvs.items[i]);
            colors.Add(colors.items[i]);
            Vector3 v = positions.items[i];
            v.x = v.x + x;
            v.y = v.y + y;
            positions.items[i] = v;
            Color32 old = colors.items[i];
            if (old.a == 255)
            {
                colors.items[i] = full;
            }
            else
            {
                Color part = c;
                part.a = (float)old.a / 255F * c.a;
                colors.items[i] = pre ? (Color32)UIKitTools.PremultiplyAlpha(part) : (Color32)part;
            }
        }
    }

    public override void SnapToPixels()
    {
        if (!hasFont)
        {
            base.SnapToPixels();
            return;
        }
        Transform t = cachedTransform;
        Vector3 pos = t.localPosition;
        t.localPosition = new Vector3(Mathf.Round(pos.x), Mathf.Round(pos.y), Mathf.Round(pos.z));
        t.localScale = Vector3.one;
        if (labelFit == UILabelFit.GrowBoth)
        {
            FitToText();
            return;
        }
        int w = widgetWidth;
        int h = widgetHeight;
        if (labelFit != UILabelFit.GrowHeight)
            widgetWidth = 100000;
        widgetHeight = 100000;
        UILabelFit kept = labelFit;
        labelFit = UILabelFit.ShrinkToFit;
        Relayout();
        labelFit = kept;
        int minX = Mathf.Max(Mathf.RoundToInt(printed.x), 2);
        int minY = Mathf.Max(Mathf.RoundToInt(printed.y), 2);
        widgetWidth = Mathf.Max(w, minX);
        widgetHeight = Mathf.Max(h, minY);
        MarkDirty();
    }

    public void FitToText()
    {
        if (!hasFont)
            return;
        widgetWidth = 100000;
        widgetHeight = 100000;
        Relayout();
        int w = Mathf.RoundToInt(printed.x);
        int h = Mathf.RoundToInt(printed.y);
        widgetWidth = (w & 1) == 1 ? w + 1 : w;
        widgetHeight = (h & 1) == 1 ? h + 1 : h;
        MarkDirty();
    }

    public override void ConvertLegacyScale()
    {
        Relayout(true, true);
        if (legacyShrink)
        {
            labelFit = UILabelFit.ShrinkToFit;
            labelLineLimit = 0;
        }
        if (legacyWidth != 0)
        {
            width = legacyWidth;
            labelFit = labelLineLimit > 0 ? UILabelFit.GrowHeight : UILabelFit.ShrinkToFit;
        }
        else
        {
            labelFit = UILabelFit.GrowBoth;
        }
        if (legacyHeight != 0)
            height = legacyHeight;
        if (labelKitFont)
        {
            int s = labelKitFont.nativeSize;
            if (height < s)
                height = s;
            labelFontSize = s;
        }
        legacyWidth = 0;
        legacyHeight = 0;
        legacyShrink = false;
        UIKitTools.FitWidgetCollider(gameObject);
    }

    void TrackEngineFont(Font font)
    {
        if (font == registeredFont)
            return;
        Font old = registeredFont;
        if (old)
        {
            int count;
            if (fontUseCounts.TryGetValue(old, out count))
            {
                count = count - 1 < 0 ? 0 : count - 1;
                if (count == 0)
                {
                    old.textureRebuildHandler = null;
                    fontUseCounts.Remove(old);
                }
                else
                {
                    fontUseCounts[old] = count;
                }
            }
            else
            {
                old.textureRebuildHandler = null;
            }
        }
        registeredFont = font;
        if (font)
        {
            int count;
            if (!fontUseCounts.TryGetValue(font, out count))
            {
                count = 0;
                font.textureRebuildHandler = OnEngineFontRebuilt;
            }
            fontUseCounts[font] = count + 1;
        }
    }

    public static void OnEngineFontRebuilt()
    {
        for (int i = 0; i < liveLabels.Count; i++)
        {
            UITextLabel label = liveLabels[i];
            Font f = label ? label.fontInUse : null;
            if (f)
                f.RequestCharactersInTexture(label.labelText, label.effectiveFontSize, label.labelStyle);
        }
        for (int i = 0; i < liveLabels.Count; i++)
        {
            UITextLabel label = liveLabels[i];
            if (label && label.fontInUse)
            {
                label.RemoveFromPanel();
                label.CreatePanel();
            }
        }
    }

    public int CharacterIndexAt(Vector3 worldPoint)
    {
        return CharacterIndexAt(worldPoint, false);
    }

    public int CharacterIndexAt(Vector3 worldPoint, bool precise)
    {
        Vector3 local = cachedTransform.InverseTransformPoint(worldPoint);
        return CharacterIndexAt(new Vector2(local.x, local.y), precise);
    }

    public int CharacterIndexAt(Vector2 localPoint)
    {
        return CharacterIndexAt(localPoint, false);
    }

    public int CharacterIndexAt(Vector2 localPoint, bool precise)
    {
        string shown = laidOutText;
        if (!hasFont || string.IsNullOrEmpty(shown))
            return 0;
        PushLayoutSettings();
        int found = 0;
        if (precise)
            UITextLayout.EmitCharacterBoxes(shown, scratchPositions, scratchIndices);
        else
            UITextLayout.EmitCaretStops(shown, scratchPositions, scratchIndices);
        if (scratchPositions.count > 0)
        {
            AlignToPivot(scratchPositions, 0);
            found = precise ? UITextLayout.HitCharacter(scratchPositions, scratchIndices, localPoint)
                            : UITextLayout.NearestCharacter(scratchPositions, scratchIndices, localPoint);
        }
        scratchPositions.ResetCount();
        scratchIndices.ResetCount();
        ClearLayoutFonts();
        return found;
    }

    public string WordAt(Vector3 worldPoint)
    {
        return WordAtCharacter(CharacterIndexAt(worldPoint, true));
    }

    public string WordAt(Vector2 localPoint)
    {
        return WordAtCharacter(CharacterIndexAt(localPoint, true));
    }

    public string WordAtCharacter(int index)
    {
        string s = labelText;
        if (index == -1 || index >= s.Length || index < 0)
            return null;
        int start = s.LastIndexOfAny(UIKitConstants.WordStartSeparators, index) + 1;
        int end = s.IndexOfAny(UIKitConstants.WordEndSeparators, index);
        if (end < 0)
            end = s.Length;
        if (end - start <= 0)
            return null;
        return UITextLayout.StripMarkup(s.Substring(start, end - start));
    }

    // A link address for the caller to check; opening it is left to the URL opener's safe form.
    public string LinkAt(Vector3 worldPoint)
    {
        return LinkAtCharacter(CharacterIndexAt(worldPoint, true));
    }

    public string LinkAt(Vector2 localPoint)
    {
        return LinkAtCharacter(CharacterIndexAt(localPoint, true));
    }

    public string LinkAtCharacter(int index)
    {
        string s = labelText;
        if (index < 0 || index >= s.Length - 6)
            return null;
        string opener = UIKitConstants.MarkupLinkStart;
        int start = string.CompareOrdinal(s, index, opener, 0, opener.Length) == 0
                        ? index
                        : s.LastIndexOf(opener, index, System.StringComparison.Ordinal);
        if (start < 0)
            return null;
        int from = start + opener.Length;
        int close = s.IndexOf(UIKitConstants.MarkupCodeClose, from, System.StringComparison.Ordinal);
        if (close < 0)
            return null;
        int endTag = s.IndexOf(UIKitConstants.MarkupLinkEnd, close, System.StringComparison.Ordinal);
        if (endTag < 0 || endTag >= index)
            return s.Substring(from, close - from);
        return null;
    }

    public int CharacterIndexAfterKey(int current, KeyCode key)
    {
        string shown = laidOutText;
        if (!hasFont || string.IsNullOrEmpty(shown))
            return current;
        int k = (int)key;
        PushLayoutSettings();
        UITextLayout.EmitCaretStops(shown, scratchPositions, scratchIndices);
        AlignToPivot(scratchPositions, 0);
        int result = -1;
        for (int i = 0; i < scratchIndices.count; i++)
        {
            if (scratchIndices.items[i] != current)
                continue;
            Vector3 pos = scratchPositions.items[i];
            float step = (float)(baseFontSize + labelLineSpacing);
            if (k == KeyUp)
                pos.y = pos.y + step;
            else if (k == KeyDown)
                pos.y = pos.y - step;
            else if (k == KeyHome)
                pos.x = pos.x - 1000F;
            else if (k == KeyEnd)
                pos.x = pos.x + 1000F;
            int found = UITextLayout.NearestCharacter(scratchPositions, scratchIndices, new Vector2(pos.x, pos.y));
            if (found != current)
                result = found;
            break;
        }
        scratchPositions.ResetCount();
        scratchIndices.ResetCount();
        ClearLayoutFonts();
        if (result >= 0)
            return result;
        if (k == KeyUp || k == KeyHome)
            return 0;
        if (k == KeyDown || k == KeyEnd)
            return shown.Length;
        return current;
    }

    public void BuildCaretAndSelection(int start, int end, UIWidgetMeshData caret, UIWidgetMeshData selection,
                                       Color caretColor, Color selectionColor)
    {
        if (caret != null)
            caret.Reset();
        if (selection != null)
            selection.Reset();
        if (!hasFont)
            return;
        string shown = laidOutText;
        PushLayoutSettings();
        GrowList<Vector3> caretList = caret != null ? caret.positions : null;
        int c0 = caretList != null ? caretList.count : 0;
        if (selection != null && start != end)
        {
            int s0 = selection.positions.count;
            UITextLayout.EmitCaretAndHighlight(shown, start, end, caretList, selection.positions);
            AlignToPivot(selection.positions, s0);
            Color32 sc = WithAlpha(selectionColor);
            for (int i = s0; i < selection.positions.count; i++)
            {
                selection.uvs.Add(new Vector2(0.5F, 0.5F));
                selection.colors.Add(sc);
            }
        }
        else
        {
            UITextLayout.EmitCaretAndHighlight(shown, start, end, caretList, null);
        }
        if (caretList != null)
        {
            AlignToPivot(caretList, c0);
            Color32 cc = WithAlpha(caretColor);
            for (int i = c0; i < caretList.count; i++)
            {
                caret.uvs.Add(new Vector2(0.5F, 0.5F));
                caret.colors.Add(cc);
            }
        }
        ClearLayoutFonts();
    }

    Color32 WithAlpha(Color c)
    {
        c.a = c.a * cumulativeAlpha;
        return c;
    }

    public int FitOffset(string value)
    {
        PushLayoutSettings();
        UITextLayout.markupEnabled = false;
        UITextLayout.iconTint = IconTint.Off;
        UITextLayout.Refresh(false);
        int offset = UITextLayout.TailStartThatFits(value);
        ClearLayoutFonts();
        return offset;
    }

    public bool WrapToFit(string value, out string result)
    {
        return WrapToFit(value, out result, 1000000);
    }

    public bool WrapToFit(string value, out string result, int height)
    {
        PushLayoutSettings();
        UITextLayout.boxHeight = height;
        UITextLayout.wrapHeight = height;
        bool fits = UITextLayout.BreakIntoLines(value, out result);
        ClearLayoutFonts();
        return fits;
    }

    // Callback targets for value controls: the text shows the value of the control that is firing.
    public void ShowCurrentProgress()
    {
        if (UIProgressIndicator.activeSender)
            text = UIProgressIndicator.activeSender.value.ToString(UIKitConstants.ProgressNumberFormat,
                                                                   System.Globalization.CultureInfo.InvariantCulture);
    }

    public void ShowCurrentPercent()
    {
        if (UIProgressIndicator.activeSender)
            text = Mathf.RoundToInt(UIProgressIndicator.activeSender.value * 100F) + UIKitConstants.PercentSuffix;
    }

    public void ShowCurrentChoice()
    {
        UIOptionPicker picker = UIOptionPicker.activeSender;
        if (picker)
            text = picker.localizeOptions ? LocalizationTable.Get(picker.value) : picker.value;
    }
}
