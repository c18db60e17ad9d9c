using VeltoEngine;

public enum UISpriteDrawMode
{
    Plain = 0,
    NineSlice = 1,
    Repeat = 2,
    Meter = 3,
    NineSliceCustom = 4,
}

public enum UIMeterShape
{
    Horizontal = 0,
    Vertical = 1,
    QuarterArc = 2,
    HalfArc = 3,
    FullArc = 4,
}

public enum UISlicePartMode
{
    Hidden = 0,
    Stretch = 1,
    Repeat = 2,
}

public enum UISpriteMirror
{
    None = 0,
    MirrorX = 1,
    MirrorY = 2,
    MirrorXY = 3,
}

// The shared base of the image widgets: draw modes, mirroring, the meter, vertex colour and the fills
// that turn one image into quads. A subclass supplies the image rectangles and the queries about it.
public class UISpriteBase : UIWidget
{
    [SerializeField] protected UISpriteDrawMode spriteDrawMode = UISpriteDrawMode.Plain;
    [SerializeField] protected UIMeterShape spriteMeterShape = UIMeterShape.FullArc;
    [SerializeField] protected float spriteMeterAmount = 1F;
    [SerializeField] protected bool spriteMeterReversed;
    [SerializeField] protected UISpriteMirror spriteMirror = UISpriteMirror.None;
    [System.NonSerialized] public Rect innerUV;
    [System.NonSerialized] public Rect outerUV;
    public UISlicePartMode centrePartMode = UISlicePartMode.Stretch;
    public UISlicePartMode leftPartMode = UISlicePartMode.Stretch;
    public UISlicePartMode rightPartMode = UISlicePartMode.Stretch;
    public UISlicePartMode bottomPartMode = UISlicePartMode.Stretch;
    public UISlicePartMode topPartMode = UISlicePartMode.Stretch;

    // Whether the look's shader marks premultiplied alpha: read once, again after LookChanged.
    [System.NonSerialized] private int premultipliedMark = -1;

    // Fills run on the main thread and never nest, so every sprite shares these.
    protected static Vector2[] scratchPositions;
    protected static Vector2[] scratchUVs;

    // A sprite's shader: its material's, else the one set, else the kit's image shader (found once).
    protected static Shader ShaderOf(Material material, ref Shader shader)
    {
        if (material)
            return material.shader;
        if (!shader)
            shader = Shader.Find(UIKitConstants.ImageShaderName);
        return shader;
    }

    protected bool IsMarkedPremultiplied(Shader lookShader)
    {
        if (premultipliedMark == -1)
            premultipliedMark = UIKitShaderMarks.NameHas(lookShader, UIKitConstants.PremultipliedShaderMarker) ? 1 : 0;
        return premultipliedMark == 1;
    }

    // After the texture, material or shader changed: the premultiplied mark is read again and the
    // sprite drawn again.
    protected void LookChanged()
    {
        premultipliedMark = -1;
        MarkDirty();
    }

    // Letterboxes an image of the given aspect (width over height) inside the widget, centred,
    // through the draw region.
    protected void LetterboxDrawRegion(float imageAspect)
    {
        float w = widgetWidth;
        float h = widgetHeight;
        float widgetAspect = w / h;
        if (widgetAspect <= imageAspect)
        {
            float f = (h - w / imageAspect) / h * 0.5F;
            drawRegion = new Vector4(0F, f, 1F, 1F - f);
        }
        else
        {
            float f = (w - h * imageAspect) / w * 0.5F;
            drawRegion = new Vector4(f, 0F, 1F - f, 1F);
        }
    }

    static UISpriteBase()
    {
        scratchPositions = new Vector2[4];
        scratchUVs = new Vector2[4];
    }

    public virtual UISpriteDrawMode drawMode
    {
        get { return spriteDrawMode; }
        set
        {
            if (spriteDrawMode == value)
                return;
            spriteDrawMode = value;
            MarkDirty();
        }
    }

    public UISpriteMirror mirror
    {
        get { return spriteMirror; }
        set
        {
            if (spriteMirror == value)
                return;
            spriteMirror = value;
            MarkDirty();
        }
    }

    public UIMeterShape meterShape
    {
        get { return spriteMeterShape; }
        set
        {
            if (spriteMeterShape == value)
                return;
            spriteMeterShape = value;
            changedFlag = true;
        }
    }

    public float meterAmount
    {
        get { return spriteMeterAmount; }
        set
        {
            float v = Mathf.Clamp01(value);
            if (spriteMeterAmount == v)
                return;
            spriteMeterAmount = v;
            changedFlag = true;
        }
    }

    public bool meterReversed
    {
        get { return spriteMeterReversed; }
        set
        {
            if (spriteMeterReversed == value)
                return;
            spriteMeterReversed = value;
            changedFlag = true;
        }
    }

    public bool hasInsets
    {
        get
        {
            Vector4 b = insets;
            return b.x != 0F || b.y != 0F || b.z != 0F || b.w != 0F;
        }
    }

    public virtual float pixelScale
    {
        get { return 1F; }
    }

    public virtual bool usesPremultipliedAlpha
    {
        get { return false; }
    }

    protected bool mirroredX
    {
        get { return spriteMirror == UISpriteMirror.MirrorX || spriteMirror == UISpriteMirror.MirrorXY; }
    }

    protected bool mirroredY
    {
        get { return spriteMirror == UISpriteMirror.MirrorY || spriteMirror == UISpriteMirror.MirrorXY; }
    }

    protected bool isSliced
    {
        get { return drawMode == UISpriteDrawMode.NineSlice || drawMode == UISpriteDrawMode.NineSliceCustom; }
    }

    public override int minimumWidth
    {
        get
        {
            if (!isSliced)
                return 2;
            Vector4 b = insets * pixelScale;
            int w = Mathf.RoundToInt(b.x + b.z);
            return Mathf.Max(2, w + (w & 1));
        }
    }

    public override int minimumHeight
    {
        get
        {
            if (!isSliced)
                return 2;
            Vector4 b = insets * pixelScale;
            int h = Mathf.RoundToInt(b.y + b.w);
            return Mathf.Max(2, h + (h & 1));
        }
    }

    public Color32 VertexColor()
    {
        Color c = widgetColor;
        c.a = cumulativeAlpha;
        if (usesPremultipliedAlpha)
            c = UIKitTools.PremultiplyAlpha(c);
        if (QualitySettings.activeColorSpace == ColorSpace.Linear)
        {
            c.r = Mathf.Pow(c.r, 2.2F);
            c.g = Mathf.Pow(c.g, 2.2F);
            c.b = Mathf.Pow(c.b, 2.2F);
        }
        return c;
    }

    public Vector4 MirroredOuterUV()
    {
        Rect o = outerUV;
        switch (spriteMirror)
        {
            case UISpriteMirror.MirrorX: return new Vector4(o.xMax, o.y, o.x, o.yMax);
            case UISpriteMirror.MirrorY: return new Vector4(o.x, o.yMax, o.xMax, o.y);
            case UISpriteMirror.MirrorXY: return new Vector4(o.xMax, o.yMax, o.x, o.y);
            default: return new Vector4(o.x, o.y, o.xMax, o.yMax);
        }
    }

    public void FillSpriteGeometry(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors,
                                   Rect outer, Rect inner)
    {
        outerUV = outer;
        innerUV = inner;
        switch (drawMode)
        {
            case UISpriteDrawMode.Plain: FillPlain(positions, uvs, colors); break;
            case UISpriteDrawMode.NineSlice: FillNineSlice(positions, uvs, colors); break;
            case UISpriteDrawMode.Repeat: FillRepeat(positions, uvs, colors); break;
            case UISpriteDrawMode.Meter: FillMeter(positions, uvs, colors); break;
            case UISpriteDrawMode.NineSliceCustom: FillNineSliceCustom(positions, uvs, colors); break;
        }
    }

    public static void AppendQuad(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors,
                                  float x0, float x1, float y0, float y1, float u0, float u1, float v0, float v1,
                                  Color colour)
    {
        positions.Add(new Vector3(x0, y0, 0F));
        positions.Add(new Vector3(x0, y1, 0F));
        positions.Add(new Vector3(x1, y1, 0F));
        positions.Add(new Vector3(x1, y0, 0F));
        uvs.Add(new Vector2(u0, v0));
        uvs.Add(new Vector2(u0, v1));
        uvs.Add(new Vector2(u1, v1));
        uvs.Add(new Vector2(u1, v0));
        Color32 c = colour;
        colors.Add(c);
        colors.Add(c);
        colors.Add(c);
        colors.Add(c);
    }

    private static void AppendCorners(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors,
                                      Vector2[] p, Vector2[] t, Color32 c)
    {
        for (int i = 0; i < 4; i++)
        {
            positions.Add(new Vector3(p[i].x, p[i].y, 0F));
            uvs.Add(t[i]);
            colors.Add(c);
        }
    }

    private void FillPlain(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors)
    {
        Vector4 e = drawExtents;
        Vector4 u = MirroredOuterUV();
        Color32 c = VertexColor();
        positions.Add(new Vector3(e.x, e.y, 0F));
        positions.Add(new Vector3(e.x, e.w, 0F));
        positions.Add(new Vector3(e.z, e.w, 0F));
        positions.Add(new Vector3(e.z, e.y, 0F));
        uvs.Add(new Vector2(u.x, u.y));
        uvs.Add(new Vector2(u.x, u.w));
        uvs.Add(new Vector2(u.z, u.w));
        uvs.Add(new Vector2(u.z, u.y));
        colors.Add(c);
        colors.Add(c);
        colors.Add(c);
        colors.Add(c);
    }

    // The corner grid of a nine-slice into the scratch arrays.
    private void SliceGrid(Vector4 e, Vector4 b)
    {
        Vector2[] p = scratchPositions;
        Vector2[] t = scratchUVs;
        p[0] = new Vector2(e.x, e.y);
        p[3] = new Vector2(e.z, e.w);
        if (mirroredX)
        {
            p[1].x = p[0].x + b.z;
            p[2].x = p[3].x - b.x;
            t[0].x = outerUV.xMax;
            t[1].x = innerUV.xMax;
            t[2].x = innerUV.x;
            t[3].x = outerUV.x;
        }
        else
        {
            p[1].x = p[0].x + b.x;
            p[2].x = p[3].x - b.z;
            t[0].x = outerUV.x;
            t[1].x = innerUV.x;
            t[2].x = innerUV.xMax;
            t[3].x = outerUV.xMax;
        }
        if (mirroredY)
        {
            p[1].y = p[0].y + b.w;
            p[2].y = p[3].y - b.y;
            t[0].y = outerUV.yMax;
            t[1].y = innerUV.yMax;
            t[2].y = innerUV.y;
            t[3].y = outerUV.y;
        }
        else
        {
            p[1].y = p[0].y + b.y;
            p[2].y = p[3].y - b.w;
            t[0].y = outerUV.y;
            t[1].y = innerUV.y;
            t[2].y = innerUV.yMax;
            t[3].y = outerUV.yMax;
        }
    }

    private void FillNineSlice(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors)
    {
        Vector4 b = insets * pixelScale;
        if (b.x == 0F && b.y == 0F && b.z == 0F && b.w == 0F)
        {
            FillPlain(positions, uvs, colors);
            return;
        }
        Color32 c = VertexColor();
        SliceGrid(drawExtents, b);
        Vector2[] p = scratchPositions;
        Vector2[] t = scratchUVs;
        for (int x = 0; x < 3; x++)
        {
            int x2 = x + 1;
            for (int y = 0; y < 3; y++)
            {
                if (centrePartMode == UISlicePartMode.Hidden && x == 1 && y == 1)
                    continue;
                int y2 = y + 1;
                AppendQuad(positions, uvs, colors, p[x].x, p[x2].x, p[y].y, p[y2].y, t[x].x, t[x2].x, t[y].y, t[y2].y, c);
            }
        }
    }

    // Tiles of the given size over (x0, y0)..(x1, y1), texture (uA, vA)..(uB, vB); the last column and the
    // top row are clipped and show the matching part of the tile.
    private static void Tile(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors,
                             float x0, float y0, float x1, float y1, float tileW, float tileH,
                             float uA, float vA, float uB, float vB, Color c)
    {
        Tile(positions, uvs, colors, x0, y0, x1, y1, tileW, tileH, uA, vA, uB, vB, c, true, true);
    }

    // A direction that is not tiled is covered by one stretched piece.
    private static void Tile(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors,
                             float x0, float y0, float x1, float y1, float tileW, float tileH,
                             float uA, float vA, float uB, float vB, Color c, bool acrossX, bool acrossY)
    {
        for (float y = y0; y < y1; y += tileH)
        {
            float y2 = y + tileH;
            float vTop = vB;
            if (!acrossY)
            {
                y2 = y1;
            }
            else if (y2 > y1)
            {
                vTop = Mathf.Lerp(vA, vB, (y1 - y) / tileH);
                y2 = y1;
            }
            for (float x = x0; x < x1; x += tileW)
            {
                float x2 = x + tileW;
                float uRight = uB;
                if (!acrossX)
                {
                    x2 = x1;
                }
                else if (x2 > x1)
                {
                    uRight = Mathf.Lerp(uA, uB, (x1 - x) / tileW);
                    x2 = x1;
                }
                AppendQuad(positions, uvs, colors, x, x2, y, y2, uA, uRight, vA, vTop, c);
                if (!acrossX)
                    break;
            }
            if (!acrossY)
                break;
        }
    }

    private Vector2 TileSize(Texture tex)
    {
        float scale = pixelScale;
        return new Vector2(innerUV.width * tex.width * scale, innerUV.height * tex.height * scale);
    }

    private void FillRepeat(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors)
    {
        Texture tex = mainTexture;
        if (!tex)
            return;
        Vector2 size = TileSize(tex);
        if (size.x < 2F || size.y < 2F)
            return;
        Color c = VertexColor();
        Vector4 e = drawExtents;
        float uA = innerUV.x, uB = innerUV.xMax, vA = innerUV.y, vB = innerUV.yMax;
        if (mirroredX)
        {
            uA = innerUV.xMax;
            uB = innerUV.x;
        }
        if (mirroredY)
        {
            vA = innerUV.yMax;
            vB = innerUV.y;
        }
        Tile(positions, uvs, colors, e.x, e.y, e.z, e.w, size.x, size.y, uA, vA, uB, vB, c);
    }

    private void FillMeter(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors)
    {
        float a = spriteMeterAmount;
        if (a < 0.001F)
            return;
        Vector4 e = drawExtents;
        float x0 = e.x, y0 = e.y, x1 = e.z, y1 = e.w;
        Vector4 u = MirroredOuterUV();
        float u0 = u.x, v0 = u.y, u1 = u.z, v1 = u.w;
        Color32 c = VertexColor();
        bool reversed = spriteMeterReversed;
        if (spriteMeterShape == UIMeterShape.Horizontal)
        {
            float du = (u1 - u0) * a;
            if (reversed)
            {
                x0 = x1 - (x1 - x0) * a;
                u0 = u1 - du;
            }
            else
            {
                x1 = x0 + (x1 - x0) * a;
                u1 = u0 + du;
            }
        }
        else if (spriteMeterShape == UIMeterShape.Vertical)
        {
            float dv = (v1 - v0) * a;
            if (reversed)
            {
                y0 = y1 - (y1 - y0) * a;
                v0 = v1 - dv;
            }
            else
            {
                y1 = y0 + (y1 - y0) * a;
                v1 = v0 + dv;
            }
        }
        Vector2[] p = scratchPositions;
        Vector2[] t = scratchUVs;
        if (a < 1F && spriteMeterShape == UIMeterShape.QuarterArc)
        {
            SetCorners(x0, y0, x1, y1, u0, v0, u1, v1);
            if (CutArcQuad(p, t, a, reversed, 0))
                AppendCorners(positions, uvs, colors, p, t, c);
            return;
        }
        if (a < 1F && spriteMeterShape == UIMeterShape.HalfArc)
        {
            for (int s = 0; s < 2; s++)
            {
                float fx0 = s == 0 ? 0F : 0.5F;
                float fx1 = s == 0 ? 0.5F : 1F;
                SetPart(x0, y0, x1, y1, u0, v0, u1, v1, fx0, fx1, 0F, 1F);
                float amount = reversed ? a * 2F - (1 - s) : a * 2F - s;
                if (CutArcQuad(p, t, Mathf.Clamp01(amount), !reversed, UIGeometryMath.WrapToCount(s + 3, 4)))
                    AppendCorners(positions, uvs, colors, p, t, c);
            }
            return;
        }
        if (a < 1F && spriteMeterShape == UIMeterShape.FullArc)
        {
            for (int q = 0; q < 4; q++)
            {
                float fx0 = q < 2 ? 0F : 0.5F;
                float fx1 = q < 2 ? 0.5F : 1F;
                float fy0 = q == 0 || q == 3 ? 0F : 0.5F;
                float fy1 = q == 0 || q == 3 ? 0.5F : 1F;
                SetPart(x0, y0, x1, y1, u0, v0, u1, v1, fx0, fx1, fy0, fy1);
                int k = UIGeometryMath.WrapToCount(q + 2, 4);
                float amount = reversed ? a * 4F - k : a * 4F - (3 - k);
                if (CutArcQuad(p, t, Mathf.Clamp01(amount), reversed, k))
                    AppendCorners(positions, uvs, colors, p, t, c);
            }
            return;
        }
        SetCorners(x0, y0, x1, y1, u0, v0, u1, v1);
        AppendCorners(positions, uvs, colors, p, t, c);
    }

    private static void SetCorners(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
    {
        Vector2[] p = scratchPositions;
        Vector2[] t = scratchUVs;
        p[0] = new Vector2(x0, y0);
        p[1] = new Vector2(x0, y1);
        p[2] = new Vector2(x1, y1);
        p[3] = new Vector2(x1, y0);
        t[0] = new Vector2(u0, v0);
        t[1] = new Vector2(u0, v1);
        t[2] = new Vector2(u1, v1);
        t[3] = new Vector2(u1, v0);
    }

    private static void SetPart(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                                float fx0, float fx1, float fy0, float fy1)
    {
        Vector2[] p = scratchPositions;
        Vector2[] t = scratchUVs;
        p[0].x = p[1].x = Mathf.Lerp(x0, x1, fx0);
        p[2].x = p[3].x = Mathf.Lerp(x0, x1, fx1);
        p[0].y = p[3].y = Mathf.Lerp(y0, y1, fy0);
        p[1].y = p[2].y = Mathf.Lerp(y0, y1, fy1);
        t[0].x = t[1].x = Mathf.Lerp(u0, u1, fx0);
        t[2].x = t[3].x = Mathf.Lerp(u0, u1, fx1);
        t[0].y = t[3].y = Mathf.Lerp(v0, v1, fy0);
        t[1].y = t[2].y = Mathf.Lerp(v0, v1, fy1);
    }

    public static bool CutArcQuad(Vector2[] positions, Vector2[] uvs, float amount, bool reversed, int corner)
    {
        if (amount < 0.001F)
            return false;
        if ((corner & 1) == 1)
            reversed = !reversed;
        if (!reversed && amount > 0.999F)
            return true;
        float t = Mathf.Clamp01(amount);
        if (reversed)
            t = 1F - t;
        float angle = t * 1.5707964F;
        float c = Mathf.Cos(angle);
        float s = Mathf.Sin(angle);
        CutArcCorners(positions, c, s, reversed, corner);
        CutArcCorners(uvs, c, s, reversed, corner);
        return true;
    }

    public static void CutArcCorners(Vector2[] v, float c, float s, bool reversed, int corner)
    {
        int i0 = corner;
        int i1 = UIGeometryMath.WrapToCount(corner + 1, 4);
        int i2 = UIGeometryMath.WrapToCount(corner + 2, 4);
        int i3 = UIGeometryMath.WrapToCount(corner + 3, 4);
        float fx = 1F;
        float fy = 1F;
        if ((corner & 1) == 1)
        {
            if (c < s)
            {
                fx = c / s;
                if (reversed)
                {
                    v[i1].x = Mathf.Lerp(v[i0].x, v[i2].x, fx);
                    v[i2].x = v[i1].x;
                }
            }
            else if (s < c)
            {
                fy = s / c;
                if (!reversed)
                {
                    v[i2].y = Mathf.Lerp(v[i0].y, v[i2].y, fy);
                    v[i3].y = v[i2].y;
                }
            }
            if (!reversed)
                v[i3].x = Mathf.Lerp(v[i0].x, v[i2].x, fx);
            else
                v[i1].y = Mathf.Lerp(v[i0].y, v[i2].y, fy);
        }
        else
        {
            if (s < c)
            {
                fy = s / c;
                if (!reversed)
                {
                    v[i1].y = Mathf.Lerp(v[i0].y, v[i2].y, fy);
                    v[i2].y = v[i1].y;
                }
            }
            else if (c < s)
            {
                fx = c / s;
                if (reversed)
                {
                    v[i2].x = Mathf.Lerp(v[i0].x, v[i2].x, fx);
                    v[i3].x = v[i2].x;
                }
            }
            if (!reversed)
                v[i1].x = Mathf.Lerp(v[i0].x, v[i2].x, fx);
            else
                v[i3].y = Mathf.Lerp(v[i0].y, v[i2].y, fy);
        }
    }

    private void FillNineSliceCustom(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors)
    {
        Texture tex = mainTexture;
        if (!tex)
            return;
        Vector4 b = insets * pixelScale;
        if (b.x == 0F && b.y == 0F && b.z == 0F && b.w == 0F)
        {
            FillPlain(positions, uvs, colors);
            return;
        }
        Color c = VertexColor();
        Vector2 size = TileSize(tex);
        float tileW = Mathf.Max(1F, size.x);
        float tileH = Mathf.Max(1F, size.y);
        SliceGrid(drawExtents, b);
        Vector2[] p = scratchPositions;
        Vector2[] t = scratchUVs;
        for (int x = 0; x < 3; x++)
        {
            int x2 = x + 1;
            for (int y = 0; y < 3; y++)
            {
                int y2 = y + 1;
                UISlicePartMode mode;
                bool alongX = false;
                bool alongY = false;
                if (x == 1 && y == 1)
                {
                    mode = centrePartMode;
                    alongX = alongY = true;
                }
                else if (x == 1)
                {
                    mode = y == 0 ? bottomPartMode : topPartMode;
                    alongX = true;
                }
                else if (y == 1)
                {
                    mode = x == 0 ? leftPartMode : rightPartMode;
                    alongY = true;
                }
                else
                {
                    mode = UISlicePartMode.Stretch;
                }
                if (mode == UISlicePartMode.Hidden)
                    continue;
                if (mode == UISlicePartMode.Stretch)
                {
                    AppendQuad(positions, uvs, colors, p[x].x, p[x2].x, p[y].y, p[y2].y, t[x].x, t[x2].x, t[y].y,
                               t[y2].y, c);
                    continue;
                }
                // Tiles run only along the part's own direction; across it they stretch.
                Tile(positions, uvs, colors, p[x].x, p[y].y, p[x2].x, p[y2].y, tileW, tileH, t[x].x, t[y].y, t[x2].x,
                     t[y2].y, c, alongX, alongY);
            }
        }
    }
}
