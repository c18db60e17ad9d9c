using System.Text;
using VeltoEngine;

// Printed size, line breaking and the tail of a text that fits one line.
public static partial class UITextLayout
{
    public static bool IsBlank(char ch)
    {
        return ch == ' ' || ch == '\u2009' || ch == '\u200A' || ch == '\u200B';
    }

    public static Vector2 MeasureText(string text)
    {
        if (string.IsNullOrEmpty(text))
            return Vector2.zero;
        if (markupEnabled)
            text = RemoveCodes(text);
        RequestGlyphs(text);
        float x = 0F;
        float y = 0F;
        float widest = 0F;
        int prev = 0;
        for (int i = 0; i < text.Length; i++)
        {
            char ch = text[i];
            if (ch == '\n')
            {
                if (x > widest)
                    widest = x;
                x = 0F;
                y += lineAdvance;
                continue;
            }
            if (ch < ' ')
                continue;
            int iconLength;
            float w = CharacterWidth(text, i, prev, out iconLength);
            if (w == 0F && iconLength == 0)
                continue;
            if (Mathf.RoundToInt(x + w) > wrapWidth)
            {
                if (x > widest)
                    widest = x - scaledAdvanceGap;
                x = w;
                y += lineAdvance;
            }
            else
            {
                x += w;
            }
            if (iconLength > 0)
            {
                prev = 0;
                i += iconLength - 1;
            }
            else
            {
                prev = ch;
            }
        }
        float width = x > widest ? x - scaledAdvanceGap : widest;
        return new Vector2(width, y + lineAdvance);
    }

    static StringBuilder s_LineBuilder;

    public static bool BreakIntoLines(string text, out string result)
    {
        return BreakIntoLines(text, out result, false);
    }

    public static bool BreakIntoLines(string text, out string result, bool keepLength)
    {
        if (wrapWidth < 1 || wrapHeight < 1 || lineAdvance < 1F)
        {
            result = "";
            return false;
        }
        float limitHeight = lineAdvance * (float)lineLimit;
        float height = lineLimit < 1 ? (float)wrapHeight : ((float)wrapHeight < limitHeight ? (float)wrapHeight : limitHeight);
        int maxLines = lineLimit > 0 ? lineLimit : 1000000;
        float byHeight = height / lineAdvance;
        float lines = (float)maxLines < byHeight ? (float)maxLines : byHeight;
        maxLines = Mathf.FloorToInt(lines + 0.01F);
        if (maxLines <= 0)
        {
            result = "";
            return false;
        }
        // An empty text prints nothing: the placeholder would be printed as a dash.
        if (string.IsNullOrEmpty(text))
        {
            result = "";
            return true;
        }
        RequestGlyphs(text);
        // The builder of the last call, taken out while in use (a nested call makes its own).
        StringBuilder b = s_LineBuilder ?? new StringBuilder();
        s_LineBuilder = null;
        b.Length = 0;
        int length = text.Length;
        float remaining = (float)wrapWidth;
        int start = 0;
        int offset = 0;
        int lineCount = 1;
        int prev = 0;
        bool lineIsEmpty = true;
        bool fits = true;
        bool wide = false;
        for (; offset < length; offset++)
        {
            char ch = text[offset];
            if (ch > '\u2FFF')
                wide = true;
            if (ch == '\n')
            {
                if (lineCount == maxLines)
                    break;
                remaining = (float)wrapWidth;
                if (start < offset)
                    b.Append(text, start, offset - start + 1);
                else
                    b.Append(ch);
                lineIsEmpty = true;
                lineCount++;
                start = offset + 1;
                prev = 0;
                continue;
            }
            if (markupEnabled)
            {
                int after = offset;
                if (SkipCode(text, ref after))
                {
                    offset = after - 1;
                    continue;
                }
            }
            int iconLength;
            float w = CharacterWidth(text, offset, prev, out iconLength);
            if (w == 0F && iconLength == 0)
                continue;
            remaining -= w;
            bool blank = IsBlank(ch);
            if (blank && !wide && start < offset)
            {
                int count = offset - start + 1;
                if (lineCount == maxLines && remaining <= 0F)
                    count--;
                b.Append(text, start, count);
                lineIsEmpty = false;
                start = offset + 1;
                prev = ch;
            }
            if (Mathf.RoundToInt(remaining) < 0)
            {
                if (lineIsEmpty || lineCount == maxLines)
                {
                    if (start < offset)
                        b.Append(text, start, offset - start);
                    if (!blank && !wide)
                        fits = false;
                    if (lineCount == maxLines)
                    {
                        lineCount++;
                        start = offset;
                        break;
                    }
                    lineCount++;
                    EndLine(b, keepLength);
                    lineIsEmpty = true;
                    if (blank)
                    {
                        start = offset + 1;
                        remaining = (float)wrapWidth;
                    }
                    else
                    {
                        start = offset;
                        remaining = (float)wrapWidth - w;
                    }
                    prev = 0;
                }
                else
                {
                    lineIsEmpty = true;
                    remaining = (float)wrapWidth;
                    offset = start - 1;
                    prev = 0;
                    if (lineCount == maxLines)
                    {
                        lineCount++;
                        break;
                    }
                    lineCount++;
                    EndLine(b, keepLength);
                    continue;
                }
            }
            else
            {
                prev = ch;
            }
            if (iconLength > 0)
            {
                offset += iconLength - 1;
                prev = 0;
            }
        }
        if (start < offset)
            b.Append(text, start, (offset < length ? offset : length) - start);
        result = b.ToString();
        s_LineBuilder = b;
        int limit = lineLimit < maxLines ? lineLimit : maxLines;
        return fits && (offset == length || lineCount <= limit);
    }

    static void EndLine(StringBuilder b, bool keepLength)
    {
        if (keepLength)
            TurnSpaceIntoBreak(ref b);
        else
            BreakLine(ref b);
    }

    public static void BreakLine(ref StringBuilder b)
    {
        int n = b.Length;
        if (n >= 2 && IsBlank(b[n - 1]))
            b[n - 1] = '\n';
        else
            b.Append('\n');
    }

    public static void TurnSpaceIntoBreak(ref StringBuilder b)
    {
        int n = b.Length;
        if (n >= 2 && IsBlank(b[n - 1]))
            b[n - 1] = '\n';
    }

    public static int TailStartThatFits(string text)
    {
        if (string.IsNullOrEmpty(text) || wrapWidth < 1)
            return 0;
        RequestGlyphs(text);
        int prev = 0;
        for (int i = 0; i < text.Length; i++)
        {
            int iconLength = 0;
            UITextSymbol icon = iconsActive ? FindIcon(text, i, text.Length) : null;
            if (icon != null)
            {
                iconLength = icon.SequenceLength;
                advanceList.Add(scaledAdvanceGap + (float)icon.AdvanceX * scaleFactor);
                for (int k = 1; k < iconLength; k++)
                    advanceList.Add(0F);
                i += iconLength - 1;
                prev = 0;
                continue;
            }
            float w = MeasureGlyph(text[i], prev);
            if (w != 0F)
            {
                advanceList.Add(scaledAdvanceGap + w);
                prev = text[i];
            }
        }
        float remaining = (float)wrapWidth;
        int n = advanceList.count;
        while (n > 0 && remaining > 0F)
        {
            n--;
            remaining -= advanceList[n];
        }
        advanceList.ResetCount();
        if (remaining < 0F)
            n++;
        return n;
    }

    public static string TailThatFits(string text)
    {
        if (text == null)
            return null;
        return text.Substring(TailStartThatFits(text));
    }
}
