using VeltoEngine;

// Character positions, character boxes, the caret and the selection highlight, laid out like the glyphs.
public static partial class UITextLayout
{
    enum Walk
    {
        Stops,
        Boxes,
    }

    public static void EmitCaretStops(string text, GrowList<Vector3> positions, GrowList<int> indices)
    {
        WalkCharacters(text, Walk.Stops, positions, indices);
    }

    public static void EmitCharacterBoxes(string text, GrowList<Vector3> positions, GrowList<int> indices)
    {
        WalkCharacters(text, Walk.Boxes, positions, indices);
    }

    static void WalkCharacters(string text, Walk kind, GrowList<Vector3> positions, GrowList<int> indices)
    {
        if (string.IsNullOrEmpty(text))
            text = UIKitConstants.EmptyTextPlaceholder;
        RequestGlyphs(text);
        float fullHeight = (float)textSize * scaleFactor;
        float halfHeight = fullHeight * 0.5F;
        float x = 0F;
        float y = 0F;
        int prev = 0;
        int lineStart = positions.count;
        for (int i = 0; i < text.Length; i++)
        {
            char ch = text[i];
            if (kind == Walk.Stops)
            {
                positions.Add(new Vector3(x, -y - halfHeight, 0F));
                indices.Add(i);
            }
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
                prev = 0;
                continue;
            }
            if (markupEnabled)
            {
                int after = i;
                if (SkipCode(text, ref after))
                {
                    i = after - 1;
                    continue;
                }
            }
            int iconLength = 0;
            float width;
            UITextSymbol icon = iconsActive ? FindIcon(text, i, text.Length) : null;
            if (icon != null)
            {
                width = (float)icon.AdvanceX * scaleFactor;
                iconLength = icon.SequenceLength;
            }
            else
            {
                width = MeasureGlyph(ch, prev);
                if (width == 0F)
                    continue;
            }
            float w = width + scaledAdvanceGap;
            if (Mathf.RoundToInt(x + w) > wrapWidth)
            {
                if (x == 0F)
                    return;
                if (lineAlign != LineAlignment.Left && lineStart < positions.count)
                    AlignLine(positions, lineStart, x - scaledAdvanceGap);
                lineStart = positions.count;
                x = 0F;
                y += lineAdvance;
                if (kind == Walk.Boxes && Mathf.RoundToInt(w) > wrapWidth)
                    return;
            }
            if (kind == Walk.Stops)
            {
                x += w;
                positions.Add(new Vector3(x, -y - halfHeight, 0F));
                indices.Add(i + 1);
            }
            else
            {
                indices.Add(i);
                positions.Add(new Vector3(x, -y - fullHeight, 0F));
                positions.Add(new Vector3(x + w, -y, 0F));
                x += w;
            }
            if (iconLength > 0)
            {
                i += iconLength - 1;
                prev = 0;
            }
            else
            {
                prev = ch;
            }
        }
        if (lineAlign != LineAlignment.Left && lineStart < positions.count)
            AlignLine(positions, lineStart, x - scaledAdvanceGap);
    }

    public static void EmitCaretAndHighlight(string text, int start, int end, GrowList<Vector3> caret,
                                             GrowList<Vector3> highlight)
    {
        if (string.IsNullOrEmpty(text))
            text = UIKitConstants.EmptyTextPlaceholder;
        RequestGlyphs(text);
        int caretAt = end;
        if (end < start)
        {
            int swap = start;
            start = end;
            end = swap;
        }
        float fullHeight = (float)textSize * scaleFactor;
        float x = 0F;
        float y = 0F;
        int prev = 0;
        bool caretOpen = caret != null;
        bool caretPlaced = false;
        int caretStart = caret != null ? caret.count : 0;
        int highlightLine = highlight != null ? highlight.count : 0;
        bool runOpen = false;
        float lastX1 = 0F, lastY0 = 0F, lastY1 = 0F;
        int i = 0;
        for (; i < text.Length; i++)
        {
            char ch = text[i];
            if (caretOpen && !caretPlaced && i >= caretAt)
            {
                AddQuad(caret, x - 1F, -y - fullHeight, x - 1F, -y, x + 1F, -y, x + 1F, -y - fullHeight);
                caretPlaced = true;
            }
            if (ch == '\n')
            {
                CloseLine(ref caretOpen, caretPlaced, caret, caretStart, highlight, ref highlightLine, ref runOpen,
                          lastX1, lastY0, lastY1, i >= start && i < end, x, y, fullHeight);
                x = 0F;
                y += lineAdvance;
                prev = 0;
                continue;
            }
            if (ch < ' ')
            {
                prev = 0;
                continue;
            }
            if (markupEnabled)
            {
                int after = i;
                if (SkipCode(text, ref after))
                {
                    i = after - 1;
                    continue;
                }
            }
            int iconLength = 0;
            float width;
            UITextSymbol icon = iconsActive ? FindIcon(text, i, text.Length) : null;
            if (icon != null)
            {
                width = (float)icon.AdvanceX * scaleFactor;
                iconLength = icon.SequenceLength;
            }
            else
            {
                width = MeasureGlyph(ch, prev);
                if (width == 0F)
                    continue;
            }
            float x0 = x;
            float x1 = x + width;
            if (Mathf.RoundToInt(x1 + scaledAdvanceGap) > wrapWidth)
            {
                if (x == 0F)
                    break;
                CloseLine(ref caretOpen, caretPlaced, caret, caretStart, highlight, ref highlightLine, ref runOpen,
                          lastX1, lastY0, lastY1, i >= start && i < end, x, y, fullHeight);
                x = 0F;
                y += lineAdvance;
                x0 = 0F;
                x1 = width;
            }
            float y0 = -y - fullHeight;
            float y1 = -y;
            if (highlight != null)
            {
                bool inside = i >= start && i < end;
                if (inside)
                {
                    if (!runOpen)
                    {
                        highlight.Add(new Vector3(x0, y0, 0F));
                        highlight.Add(new Vector3(x0, y1, 0F));
                        runOpen = true;
                    }
                    lastX1 = x1;
                    lastY0 = y0;
                    lastY1 = y1;
                }
                else if (runOpen)
                {
                    CloseRun(highlight, lastX1, lastY0, lastY1);
                    runOpen = false;
                }
            }
            x = x1 + scaledAdvanceGap;
            if (iconLength > 0)
            {
                i += iconLength - 1;
                prev = 0;
            }
            else
            {
                prev = ch;
            }
        }
        if (caretOpen)
        {
            if (!caretPlaced)
                AddQuad(caret, x - 1F, -y - fullHeight, x - 1F, -y, x + 1F, -y, x + 1F, -y - fullHeight);
            if (lineAlign != LineAlignment.Left)
                AlignLine(caret, caretStart, x - scaledAdvanceGap);
        }
        if (highlight != null)
        {
            if (runOpen)
                CloseRun(highlight, lastX1, lastY0, lastY1);
            else if (i == end && start < end)
                AddQuad(highlight, x, -y - fullHeight, x, -y, x + 2F, -y, x + 2F, -y - fullHeight);
            if (lineAlign != LineAlignment.Left && highlightLine < highlight.count)
                AlignLine(highlight, highlightLine, x - scaledAdvanceGap);
        }
    }

    static void CloseRun(GrowList<Vector3> highlight, float x1, float y0, float y1)
    {
        highlight.Add(new Vector3(x1, y1, 0F));
        highlight.Add(new Vector3(x1, y0, 0F));
    }

    static void CloseLine(ref bool caretOpen, bool caretPlaced, GrowList<Vector3> caret, int caretStart,
                          GrowList<Vector3> highlight, ref int highlightLine, ref bool runOpen, float lastX1,
                          float lastY0, float lastY1, bool inside, float x, float y, float fullHeight)
    {
        float lineWidth = x - scaledAdvanceGap;
        if (caretOpen && caretPlaced)
        {
            if (lineAlign != LineAlignment.Left)
                AlignLine(caret, caretStart, lineWidth);
            caretOpen = false;
        }
        if (highlight == null)
            return;
        if (runOpen)
        {
            CloseRun(highlight, lastX1, lastY0, lastY1);
            runOpen = false;
        }
        else if (inside)
        {
            AddQuad(highlight, x, -y - fullHeight, x, -y, x + 2F, -y, x + 2F, -y - fullHeight);
        }
        if (lineAlign != LineAlignment.Left)
            AlignLine(highlight, highlightLine, lineWidth);
        highlightLine = highlight.count;
    }

    public static int HitCharacter(GrowList<Vector3> boxes, GrowList<int> indices, Vector2 point)
    {
        for (int k = 0; k < indices.count; k++)
        {
            Vector3 a = boxes.items[2 * k];
            Vector3 b = boxes.items[2 * k + 1];
            if (a.x <= point.x && point.x <= b.x && a.y <= point.y && point.y <= b.y)
                return indices.items[k];
        }
        return 0;
    }

    public static int NearestCharacter(GrowList<Vector3> stops, GrowList<int> indices, Vector2 point)
    {
        float bestY = float.MaxValue;
        float bestX = float.MaxValue;
        int best = 0;
        for (int k = 0; k < stops.count; k++)
        {
            Vector3 stop = stops.items[k];
            float dy = point.y - stop.y;
            if (dy < 0F)
                dy = -dy;
            if (dy > bestY)
                continue;
            float dx = point.x - stop.x;
            if (dx < 0F)
                dx = -dx;
            if (dy < bestY)
            {
                bestY = dy;
                bestX = dx;
                best = k;
            }
            else if (dx < bestX)
            {
                bestX = dx;
                best = k;
            }
        }
        return indices.count > 0 ? indices.items[best] : 0;
    }
}
