using VeltoEngine;

// Glyph quads of a text and the alignment of its lines.
public static partial class UITextLayout
{
    // Where a text's quads have got to: the pen, the first vertex of its line, the style its codes
    // set, the colours they give and the font texture's rectangle.
    struct QuadPen
    {
        public float x;
        public float y;
        public int lineStart;
        public int prev;
        public int baseline;
        public bool bold, italic, underline, strike, ignoreColor;
        public Color32 textColor;
        public Color gradLow;
        public Color gradHigh;
        public float emSize;
        public bool bitmap;
        public Rect uvRect;
        public float uvScaleX;
        public float uvScaleY;
    }

    public static void EmitQuads(string text, GrowList<Vector3> positions, GrowList<Vector2> uvs,
                                 GrowList<Color32> colors)
    {
        if (string.IsNullOrEmpty(text))
            return;
        int lineStart = positions.count;
        RequestGlyphs(text);
        colorStack.Add(Color.white);
        codeAlpha = 1F;
        QuadPen pen = StartPen(lineStart);
        for (int i = 0; i < text.Length; i++)
        {
            char ch = text[i];
            float lineX = pen.x;
            if (ch == '\n')
            {
                if (lineAlign != LineAlignment.Left)
                {
                    AlignLine(positions, pen.lineStart, pen.x - scaledAdvanceGap);
                    pen.lineStart = positions.count;
                }
                pen.x = 0F;
                pen.y += lineAdvance;
                pen.prev = 0;
                continue;
            }
            if (ch < ' ')
            {
                pen.prev = ch;
                continue;
            }
            if (markupEnabled)
            {
                int after = i;
                if (ConsumeCode(text, ref after, colorStack, alphaPremultiplied, ref pen.baseline, ref pen.bold,
                                ref pen.italic, ref pen.underline, ref pen.strike, ref pen.ignoreColor))
                {
                    ApplyCodeColors(ref pen);
                    i = after - 1;
                    continue;
                }
            }
            UITextSymbol icon = iconsActive ? FindIcon(text, i, text.Length) : null;
            if (icon != null)
            {
                if (!EmitIcon(ref pen, icon, positions, uvs, colors))
                    break;
                i += icon.SequenceLength - 1;
                continue;
            }
            int before = pen.prev;
            GlyphQuad g = BuildGlyph(ch, pen.prev);
            if (g == null)
                continue;
            pen.prev = ch;
            if (pen.baseline != 0)
                ShiftToBaseline(g, pen.baseline);
            float x0 = g.posMin.x + pen.x;
            float y0 = g.posMin.y - pen.y;
            float x1 = g.posMax.x + pen.x;
            float y1 = g.posMax.y - pen.y;
            float w = scaledAdvanceGap < 0F ? g.advance + scaledAdvanceGap : g.advance;
            float dx, dy;
            bool wrapped;
            if (!WrapBefore(ref pen, w, positions, out dx, out dy, out wrapped))
                break;
            x0 -= dx;
            x1 -= dx;
            y0 -= dy;
            y1 -= dy;
            if (wrapped)
                lineX = 0F;
            if (IsBlank(ch))
            {
                if (pen.underline)
                    ch = '_';
                else if (pen.strike)
                    ch = '-';
            }
            float step = scaledAdvanceGap + g.advance;
            pen.x += pen.baseline != 0 ? step * 0.75F : step;
            if (IsBlank(ch))
                continue;
            int copies = pen.bold ? 4 : 1;
            if (uvs != null)
                AddGlyphUvs(ref pen, g, uvs, copies);
            if (colors != null)
                AddGlyphColors(ref pen, g, colors, copies);
            float slant = pen.italic ? 0.1F * (y1 - y0) : 0F;
            for (int k = 0; k < copies; k++)
            {
                float ox = pen.bold ? emboldenOffsets[2 * k] : 0F;
                float oy = pen.bold ? emboldenOffsets[2 * k + 1] : 0F;
                AddQuad(positions, x0 - slant + ox, y0 + oy, x0 + slant + ox, y1 + oy, x1 + slant + ox, y1 + oy,
                        x1 - slant + ox, y0 + oy);
            }
            if (pen.underline || pen.strike)
                EmitStroke(ref pen, before, lineX, positions, uvs, colors, copies);
        }
        if (lineAlign != LineAlignment.Left && pen.lineStart < positions.count)
            AlignLine(positions, pen.lineStart, pen.x - scaledAdvanceGap);
        colorStack.ResetCount();
    }

    static QuadPen StartPen(int lineStart)
    {
        QuadPen pen = new QuadPen();
        pen.lineStart = lineStart;
        pen.gradLow = baseTint * lowColor;
        pen.gradHigh = baseTint * highColor;
        pen.textColor = ToColor32(baseTint);
        pen.emSize = (float)requestSize * pixelRatio;
        pen.uvRect = new Rect(0F, 0F, 0F, 0F);
        pen.bitmap = kitFont != null;
        if (pen.bitmap)
        {
            pen.uvRect = kitFont.uvRect;
            pen.uvScaleX = pen.uvRect.width / (float)kitFont.textureWidth;
            pen.uvScaleY = pen.uvRect.height / (float)kitFont.textureHeight;
        }
        return pen;
    }

    // The colours after a code: the text's from the top of the colour stack, the gradient's from it
    // with the alpha of the colours below.
    static void ApplyCodeColors(ref QuadPen pen)
    {
        Color c = colorStack[colorStack.count - 1];
        if (pen.ignoreColor)
        {
            c.a = c.a * codeAlpha * baseTint.a;
        }
        else
        {
            c = baseTint * c;
            c.a = c.a * codeAlpha;
        }
        pen.textColor = ToColor32(c);
        for (int s = 0; s < colorStack.count - 2; s++)
            c.a = c.a * colorStack[s].a;
        if (useGradient)
        {
            pen.gradLow = lowColor * c;
            pen.gradHigh = highColor * c;
        }
    }

    // Moves the pen to the next line when a quad of that advance would pass the wrap width; dx and
    // dy are how far the quad moves with it. False when even an empty line has no room: the text
    // stops there.
    static bool WrapBefore(ref QuadPen pen, float advance, GrowList<Vector3> positions, out float dx, out float dy,
                           out bool wrapped)
    {
        dx = 0F;
        dy = 0F;
        wrapped = false;
        if (Mathf.RoundToInt(pen.x + advance) <= wrapWidth)
            return true;
        if (pen.x == 0F)
            return false;
        if (lineAlign != LineAlignment.Left && pen.lineStart < positions.count)
            AlignLine(positions, pen.lineStart, pen.x - scaledAdvanceGap);
        pen.lineStart = positions.count;
        dx = pen.x;
        dy = lineAdvance;
        pen.x = 0F;
        pen.y += lineAdvance;
        wrapped = true;
        return true;
    }

    // An icon's quad in place of its character sequence; false when the text stops before it.
    static bool EmitIcon(ref QuadPen pen, UITextSymbol icon, GrowList<Vector3> positions, GrowList<Vector2> uvs,
                         GrowList<Color32> colors)
    {
        float iconAdvance = (float)icon.AdvanceX * scaleFactor;
        float ix0 = pen.x + (float)icon.DrawOffsetX * scaleFactor;
        float ix1 = ix0 + (float)icon.SymbolWidth * scaleFactor;
        float iy1 = -(pen.y + (float)icon.DrawOffsetY * scaleFactor);
        float iy0 = iy1 - (float)icon.SymbolHeight * scaleFactor;
        float dx, dy;
        bool wrapped;
        if (!WrapBefore(ref pen, iconAdvance, positions, out dx, out dy, out wrapped))
            return false;
        ix0 -= dx;
        ix1 -= dx;
        iy0 -= dy;
        iy1 -= dy;
        AddQuad(positions, ix0, iy0, ix0, iy1, ix1, iy1, ix1, iy0);
        pen.x += scaledAdvanceGap + iconAdvance;
        pen.prev = 0;
        if (uvs != null)
        {
            Rect t = icon.TexCoords;
            uvs.Add(new Vector2(t.xMin, t.yMin));
            uvs.Add(new Vector2(t.xMin, t.yMax));
            uvs.Add(new Vector2(t.xMax, t.yMax));
            uvs.Add(new Vector2(t.xMax, t.yMin));
        }
        if (colors != null)
        {
            Color32 ic = iconTint == IconTint.Tinted ? pen.textColor : new Color32(255, 255, 255, pen.textColor.a);
            for (int k = 0; k < 4; k++)
                colors.Add(ic);
        }
        return true;
    }

    // A sub- or superscript glyph: three quarters the size, moved down or up.
    static void ShiftToBaseline(GlyphQuad g, int baseline)
    {
        g.posMin = g.posMin * 0.75F;
        g.posMax = g.posMax * 0.75F;
        float shift = baseline == 1 ? -(scaleFactor * (float)textSize * 0.4F) : scaleFactor * (float)textSize * 0.05F;
        g.posMin.y = g.posMin.y + shift;
        g.posMax.y = g.posMax.y + shift;
    }

    static void AddGlyphUvs(ref QuadPen pen, GlyphQuad g, GrowList<Vector2> uvs, int copies)
    {
        Vector2 uvMin = g.uvMin;
        Vector2 uvMax = g.uvMax;
        if (pen.bitmap)
        {
            uvMin = BitmapUv(uvMin, pen.uvRect, pen.uvScaleX, pen.uvScaleY);
            uvMax = BitmapUv(uvMax, pen.uvRect, pen.uvScaleX, pen.uvScaleY);
        }
        for (int k = 0; k < copies; k++)
        {
            if (g.uvRotated)
            {
                uvs.Add(uvMin);
                uvs.Add(new Vector2(uvMax.x, uvMin.y));
                uvs.Add(uvMax);
                uvs.Add(new Vector2(uvMin.x, uvMax.y));
            }
            else
            {
                uvs.Add(uvMin);
                uvs.Add(new Vector2(uvMin.x, uvMax.y));
                uvs.Add(uvMax);
                uvs.Add(new Vector2(uvMax.x, uvMin.y));
            }
        }
    }

    // The text's colour or gradient; a glyph of one channel of a packed font gets its channel's mark.
    static void AddGlyphColors(ref QuadPen pen, GlyphQuad g, GrowList<Color32> colors, int copies)
    {
        Color32 textColor = pen.textColor;
        if (g.channelMask == 0 || g.channelMask == 15)
        {
            if (useGradient)
            {
                SetGradient(pen.gradLow, pen.gradHigh, pen.emSize, g.posMin.y, g.posMax.y);
                for (int k = 0; k < copies; k++)
                {
                    colors.Add(gradientColorA);
                    colors.Add(gradientColorB);
                    colors.Add(gradientColorB);
                    colors.Add(gradientColorA);
                }
            }
            else
            {
                for (int k = 0; k < copies * 4; k++)
                    colors.Add(textColor);
            }
            return;
        }
        Color c = new Color((float)textColor.r / 255F * 0.49F, (float)textColor.g / 255F * 0.49F,
                            (float)textColor.b / 255F * 0.49F, (float)textColor.a / 255F * 0.49F);
        if (g.channelMask == 1)
            c.b = c.b + 0.51F;
        else if (g.channelMask == 2)
            c.g = c.g + 0.51F;
        else if (g.channelMask == 4)
            c.r = c.r + 0.51F;
        else if (g.channelMask == 8)
            c.a = c.a + 0.51F;
        Color32 packed = ToColor32(c);
        for (int k = 0; k < copies * 4; k++)
            colors.Add(packed);
    }

    // The underline or strike-through under a glyph, from where the glyph began to the pen.
    static void EmitStroke(ref QuadPen pen, int before, float lineX, GrowList<Vector3> positions,
                           GrowList<Vector2> uvs, GrowList<Color32> colors, int copies)
    {
        GlyphQuad d = BuildGlyph(pen.strike ? '-' : '_', before);
        if (d == null)
            return;
        if (uvs != null)
        {
            float cx = (d.uvMin.x + d.uvMax.x) * 0.5F;
            Vector2 low = new Vector2(cx, d.uvMin.y);
            Vector2 high = new Vector2(cx, d.uvMax.y);
            if (pen.bitmap)
            {
                low = BitmapUv(low, pen.uvRect, pen.uvScaleX, pen.uvScaleY);
                high = BitmapUv(high, pen.uvRect, pen.uvScaleX, pen.uvScaleY);
            }
            for (int k = 0; k < copies; k++)
            {
                uvs.Add(low);
                uvs.Add(high);
                uvs.Add(high);
                uvs.Add(low);
            }
        }
        float ly0 = -pen.y + d.posMin.y;
        float ly1 = -pen.y + d.posMax.y;
        if (colors != null)
        {
            if (useGradient)
                SetGradient(pen.gradLow, pen.gradHigh, pen.emSize, d.posMin.y, d.posMax.y);
            Color32 textColor = pen.textColor;
            for (int k = 0; k < copies; k++)
            {
                colors.Add(useGradient ? gradientColorA : textColor);
                colors.Add(useGradient ? gradientColorB : textColor);
                colors.Add(useGradient ? gradientColorB : textColor);
                colors.Add(useGradient ? gradientColorA : textColor);
            }
        }
        float x = pen.x;
        for (int k = 0; k < copies; k++)
        {
            float dx = pen.bold ? emboldenOffsets[2 * k] : 0F;
            float dy = pen.bold ? emboldenOffsets[2 * k + 1] : 0F;
            AddQuad(positions, lineX + dx, ly0 + dy, lineX + dx, ly1 + dy, x + dx, ly1 + dy, x + dx, ly0 + dy);
        }
    }

    static Vector2 BitmapUv(Vector2 pixels, Rect uvRect, float uvScaleX, float uvScaleY)
    {
        return new Vector2(uvRect.x + uvScaleX * pixels.x, uvRect.y + uvRect.height - uvScaleY * pixels.y);
    }

    static void SetGradient(Color gradLow, Color gradHigh, float emSize, float minY, float maxY)
    {
        float lo = (emSize + minY / scaleFactor) / emSize;
        float hi = (emSize + maxY / scaleFactor) / emSize;
        gradientColorA = ToColor32(Color.Lerp(gradLow, gradHigh, lo));
        gradientColorB = ToColor32(Color.Lerp(gradLow, gradHigh, hi));
    }

    static void AddQuad(GrowList<Vector3> positions, float ax, float ay, float bx, float by, float cx, float cy,
                        float dx, float dy)
    {
        positions.Add(new Vector3(ax, ay, 0F));
        positions.Add(new Vector3(bx, by, 0F));
        positions.Add(new Vector3(cx, cy, 0F));
        positions.Add(new Vector3(dx, dy, 0F));
    }

    public static void AlignLine(GrowList<Vector3> positions, int start, float lineWidth)
    {
        if (lineAlign == LineAlignment.Right)
        {
            float pad = (float)boxWidth - lineWidth;
            if (pad < 0F)
                return;
            Shift(positions, start, pad);
        }
        else if (lineAlign == LineAlignment.Centre)
        {
            float pad = ((float)boxWidth - lineWidth) * 0.5F;
            if (pad < 0F)
                return;
            int free = Mathf.RoundToInt((float)boxWidth - lineWidth);
            int whole = Mathf.RoundToInt((float)boxWidth);
            if ((free & 1) != (whole & 1))
                pad = pad + 0.5F * scaleFactor;
            Shift(positions, start, pad);
        }
        else if (lineAlign == LineAlignment.Spread)
        {
            Spread(positions, start, lineWidth);
        }
    }

    static void Shift(GrowList<Vector3> positions, int start, float pad)
    {
        for (int i = start; i < positions.count; i++)
        {
            Vector3 v = positions.items[i];
            v.x = v.x + pad;
            positions.items[i] = v;
        }
    }

    static void Spread(GrowList<Vector3> positions, int start, float lineWidth)
    {
        if (lineWidth < (float)boxWidth * 0.65F)
            return;
        float pad = ((float)boxWidth - lineWidth) * 0.5F;
        if (pad < 1F)
            return;
        int n = (positions.count - start) / 4;
        if (n < 1)
            return;
        float step = 1F / (float)(n - 1);
        float k = (float)boxWidth / lineWidth;
        for (int j = 1; j < n; j++)
        {
            int q = start + 4 * j;
            float a = positions.items[q].x;
            float b = positions.items[q + 2].x;
            float w = b - a;
            float t = (float)j * step;
            float left = Mathf.Round(Mathf.Lerp(a * k, b * k - w, t));
            float right = Mathf.Round(Mathf.Lerp(a * k + w, b * k, t));
            positions.items[q].x = left;
            positions.items[q + 1].x = left;
            positions.items[q + 2].x = right;
            positions.items[q + 3].x = right;
        }
    }
}
