using VeltoEngine;

// Glyph quads of a text and the alignment of its lines.
public static partial class UITextLayout
{
    public static void EmitQuads(string text, GrowList<Vector3> positions, GrowList<Vector2> uvs,
                                 GrowList<Color32> colors)
    {
        if (string.IsNullOrEmpty(text))
            return;
        int lineStart = positions.count;
        RequestGlyphs(text);
        colorStack.Add(Color.white);
        codeAlpha = 1F;
        Color gradLow = baseTint * lowColor;
        Color gradHigh = baseTint * highColor;
        Color32 textColor = ToColor32(baseTint);
        float emSize = (float)requestSize * pixelRatio;
        Rect uvRect = new Rect(0F, 0F, 0F, 0F);
        float uvScaleX = 0F;
        float uvScaleY = 0F;
        bool bitmap = kitFont != null;
        if (bitmap)
        {
            uvRect = kitFont.uvRect;
            uvScaleX = uvRect.width / (float)kitFont.textureWidth;
            uvScaleY = uvRect.height / (float)kitFont.textureHeight;
        }
        float x = 0F;
        float y = 0F;
        int prev = 0;
        int baseline = 0;
        bool bold = false, italic = false, underline = false, strike = false, ignoreColor = false;
        int copies;
        for (int i = 0; i < text.Length; i++)
        {
            char ch = text[i];
            float lineX = x;
            if (ch == '\n')
            {
                if (lineAlign != LineAlignment.Left)
                {
                    AlignLine(positions, lineStart, x - scaledAdvanceGap);
                    lineStart = positions.count;
                }
                x = 0F;
                y += lineAdvance;
                prev = 0;
                continue;
            }
            if (ch < ' ')
            {
                prev = ch;
                continue;
            }
            if (markupEnabled)
            {
                int after = i;
                if (ConsumeCode(text, ref after, colorStack, alphaPremultiplied, ref baseline, ref bold, ref italic,
                                ref underline, ref strike, ref ignoreColor))
                {
                    Color c = colorStack[colorStack.count - 1];
                    if (ignoreColor)
                    {
                        c.a = c.a * codeAlpha * baseTint.a;
                    }
                    else
                    {
                        c = baseTint * c;
                        c.a = c.a * codeAlpha;
                    }
                    textColor = ToColor32(c);
                    for (int s = 0; s < colorStack.count - 2; s++)
                        c.a = c.a * colorStack[s].a;
                    if (useGradient)
                    {
                        gradLow = lowColor * c;
                        gradHigh = highColor * c;
                    }
                    i = after - 1;
                    continue;
                }
            }
            UITextSymbol icon = iconsActive ? FindIcon(text, i, text.Length) : null;
            if (icon != null)
            {
                float iconAdvance = (float)icon.AdvanceX * scaleFactor;
                float ix0 = x + (float)icon.DrawOffsetX * scaleFactor;
                float ix1 = ix0 + (float)icon.SymbolWidth * scaleFactor;
                float iy1 = -(y + (float)icon.DrawOffsetY * scaleFactor);
                float iy0 = iy1 - (float)icon.SymbolHeight * scaleFactor;
                if (Mathf.RoundToInt(x + iconAdvance) > wrapWidth)
                {
                    if (x == 0F)
                        break;
                    if (lineAlign != LineAlignment.Left && lineStart < positions.count)
                        AlignLine(positions, lineStart, x - scaledAdvanceGap);
                    lineStart = positions.count;
                    ix0 -= x;
                    ix1 -= x;
                    iy0 -= lineAdvance;
                    iy1 -= lineAdvance;
                    x = 0F;
                    y += lineAdvance;
                }
                AddQuad(positions, ix0, iy0, ix0, iy1, ix1, iy1, ix1, iy0);
                x += scaledAdvanceGap + iconAdvance;
                i += icon.SequenceLength - 1;
                prev = 0;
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
                    Color32 ic = iconTint == IconTint.Tinted ? textColor : new Color32(255, 255, 255, textColor.a);
                    for (int k = 0; k < 4; k++)
                        colors.Add(ic);
                }
                continue;
            }
            int before = prev;
            GlyphQuad g = BuildGlyph(ch, prev);
            if (g == null)
                continue;
            prev = ch;
            if (baseline != 0)
            {
                g.posMin = g.posMin * 0.75F;
                g.posMax = g.posMax * 0.75F;
                float shift = baseline == 1 ? -(scaleFactor * (float)textSize * 0.4F) : scaleFactor * (float)textSize * 0.05F;
                g.posMin.y = g.posMin.y + shift;
                g.posMax.y = g.posMax.y + shift;
            }
            float x0 = g.posMin.x + x;
            float y0 = g.posMin.y - y;
            float x1 = g.posMax.x + x;
            float y1 = g.posMax.y - y;
            float w = scaledAdvanceGap < 0F ? g.advance + scaledAdvanceGap : g.advance;
            if (Mathf.RoundToInt(x + w) > wrapWidth)
            {
                if (x == 0F)
                    break;
                if (lineAlign != LineAlignment.Left && lineStart < positions.count)
                    AlignLine(positions, lineStart, x - scaledAdvanceGap);
                lineStart = positions.count;
                x0 -= x;
                x1 -= x;
                y0 -= lineAdvance;
                y1 -= lineAdvance;
                x = 0F;
                y += lineAdvance;
                lineX = 0F;
            }
            if (IsBlank(ch))
            {
                if (underline)
                    ch = '_';
                else if (strike)
                    ch = '-';
            }
            float step = scaledAdvanceGap + g.advance;
            x += baseline != 0 ? step * 0.75F : step;
            if (IsBlank(ch))
                continue;
            copies = bold ? 4 : 1;
            if (uvs != null)
            {
                Vector2 uvMin = g.uvMin;
                Vector2 uvMax = g.uvMax;
                if (bitmap)
                {
                    uvMin = BitmapUv(uvMin, uvRect, uvScaleX, uvScaleY);
                    uvMax = BitmapUv(uvMax, uvRect, uvScaleX, uvScaleY);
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
            if (colors != null)
            {
                if (g.channelMask == 0 || g.channelMask == 15)
                {
                    if (useGradient)
                    {
                        SetGradient(gradLow, gradHigh, emSize, g.posMin.y, g.posMax.y);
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
                }
                else
                {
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
            }
            float slant = italic ? 0.1F * (y1 - y0) : 0F;
            for (int k = 0; k < copies; k++)
            {
                float dx = bold ? emboldenOffsets[2 * k] : 0F;
                float dy = bold ? emboldenOffsets[2 * k + 1] : 0F;
                AddQuad(positions, x0 - slant + dx, y0 + dy, x0 + slant + dx, y1 + dy, x1 + slant + dx, y1 + dy,
                        x1 - slant + dx, y0 + dy);
            }
            if (underline || strike)
            {
                GlyphQuad d = BuildGlyph(strike ? '-' : '_', before);
                if (d == null)
                    continue;
                if (uvs != null)
                {
                    float cx = (d.uvMin.x + d.uvMax.x) * 0.5F;
                    Vector2 low = new Vector2(cx, d.uvMin.y);
                    Vector2 high = new Vector2(cx, d.uvMax.y);
                    if (bitmap)
                    {
                        low = BitmapUv(low, uvRect, uvScaleX, uvScaleY);
                        high = BitmapUv(high, uvRect, uvScaleX, uvScaleY);
                    }
                    for (int k = 0; k < copies; k++)
                    {
                        uvs.Add(low);
                        uvs.Add(high);
                        uvs.Add(high);
                        uvs.Add(low);
                    }
                }
                float ly0 = -y + d.posMin.y;
                float ly1 = -y + d.posMax.y;
                if (colors != null)
                {
                    if (useGradient)
                        SetGradient(gradLow, gradHigh, emSize, d.posMin.y, d.posMax.y);
                    for (int k = 0; k < copies; k++)
                    {
                        colors.Add(useGradient ? gradientColorA : textColor);
                        colors.Add(useGradient ? gradientColorB : textColor);
                        colors.Add(useGradient ? gradientColorB : textColor);
                        colors.Add(useGradient ? gradientColorA : textColor);
                    }
                }
                for (int k = 0; k < copies; k++)
                {
                    float dx = bold ? emboldenOffsets[2 * k] : 0F;
                    float dy = bold ? emboldenOffsets[2 * k + 1] : 0F;
                    AddQuad(positions, lineX + dx, ly0 + dy, lineX + dx, ly1 + dy, x + dx, ly1 + dy, x + dx, ly0 + dy);
                }
            }
        }
        if (lineAlign != LineAlignment.Left && lineStart < positions.count)
            AlignLine(positions, lineStart, x - scaledAdvanceGap);
        colorStack.ResetCount();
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
