using System.Collections.Generic;
using VeltoEngine;

// Inline codes in square brackets: colours, alpha, styles, baseline and links.
public static partial class UITextLayout
{
    static Dictionary<string, int> codes3;
    static Dictionary<string, int> codes4;
    static Dictionary<string, int> codes5;
    static Dictionary<string, int> codes6;

    static Dictionary<string, int> CodeTable(string[] spellings)
    {
        Dictionary<string, int> table = new Dictionary<string, int>();
        for (int i = 0; i < spellings.Length; i++)
            table[spellings[i]] = i;
        return table;
    }

    static int LookUpCode(string text, int index, int length)
    {
        Dictionary<string, int> table;
        if (length == 3)
            table = codes3 ?? (codes3 = CodeTable(UIKitConstants.MarkupStyleOnCodes));
        else if (length == 4)
            table = codes4 ?? (codes4 = CodeTable(UIKitConstants.MarkupStyleOffCodes));
        else if (length == 5)
            table = codes5 ?? (codes5 = CodeTable(UIKitConstants.MarkupBaselineOnCodes));
        else
            table = codes6 ?? (codes6 = CodeTable(UIKitConstants.MarkupBaselineOffCodes));
        int found;
        return table.TryGetValue(text.Substring(index, length), out found) ? found : -1;
    }

    static void SetStyle(int which, bool on, ref bool bold, ref bool italic, ref bool underline, ref bool strike,
                         ref bool ignoreColor)
    {
        if (which == 0)
            bold = on;
        else if (which == 1)
            italic = on;
        else if (which == 2)
            underline = on;
        else if (which == 3)
            strike = on;
        else
            ignoreColor = on;
    }

    public static bool ConsumeCode(string text, ref int index, GrowList<Color> colors, bool premultiplied,
                                   ref int baseline, ref bool bold, ref bool italic, ref bool underline,
                                   ref bool strike, ref bool ignoreColor)
    {
        int i = index;
        int length = text.Length;
        if (i + 3 > length || text[i] != '[')
            return false;
        if (text[i + 2] == ']')
        {
            if (text[i + 1] == '-')
            {
                if (colors != null && colors.count > 1)
                    colors.TakeLast();
                index += 3;
                return true;
            }
            int on = LookUpCode(text, i, 3);
            if (on >= 0)
            {
                SetStyle(on, true, ref bold, ref italic, ref underline, ref strike, ref ignoreColor);
                index += 3;
                return true;
            }
        }
        if (i + 4 > length)
            return false;
        if (text[i + 3] == ']')
        {
            int off = LookUpCode(text, i, 4);
            if (off >= 0)
            {
                SetStyle(off, false, ref bold, ref italic, ref underline, ref strike, ref ignoreColor);
                index += 4;
                return true;
            }
            if (IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]))
            {
                int value = 16 * UIGeometryMath.HexDigitValue(text[i + 1]) + UIGeometryMath.HexDigitValue(text[i + 2]);
                codeAlpha = (float)value / 255F;
                index += 4;
                return true;
            }
        }
        if (i + 5 > length)
            return false;
        if (text[i + 4] == ']')
        {
            int mode = LookUpCode(text, i, 5);
            if (mode >= 0)
            {
                baseline = mode + 1;
                index += 5;
                return true;
            }
        }
        if (i + 6 > length)
            return false;
        if (text[i + 5] == ']')
        {
            int end = LookUpCode(text, i, 6);
            if (end >= 0)
            {
                if (end < 2)
                    baseline = 0;
                index += 6;
                return true;
            }
        }
        if (string.CompareOrdinal(text, i, UIKitConstants.MarkupLinkStart, 0, 5) == 0)
        {
            int close = text.IndexOf(']', i + 4);
            index = close >= 0 ? close + 1 : length;
            return true;
        }
        if (i + 8 > length)
            return false;
        if (text[i + 7] == ']')
        {
            Color c = ReadRgb(text, i + 1);
            if (WriteRgb(c) != text.Substring(i + 1, 6).ToUpperInvariant())
                return false;
            if (colors != null)
            {
                c.a = colors[colors.count - 1].a;
                if (premultiplied && c.a != 1F)
                    c = Premultiply(c);
                colors.Add(c);
            }
            index += 8;
            return true;
        }
        if (i + 10 > length)
            return false;
        if (text[i + 9] == ']')
        {
            Color c = ReadRgba(text, i + 1);
            if (WriteRgba(c) != text.Substring(i + 1, 8).ToUpperInvariant())
                return false;
            if (colors != null)
            {
                if (premultiplied && c.a != 1F)
                    c = Premultiply(c);
                colors.Add(c);
            }
            index += 10;
            return true;
        }
        return false;
    }

    static Color Premultiply(Color c)
    {
        return Color.Lerp(clearColor, c, c.a);
    }

    public static bool SkipCode(string text, ref int index)
    {
        int baseline = 0;
        bool bold = false, italic = false, underline = false, strike = false, ignoreColor = false;
        return ConsumeCode(text, ref index, null, false, ref baseline, ref bold, ref italic, ref underline, ref strike,
                           ref ignoreColor);
    }

    public static string RemoveCodes(string text)
    {
        if (text == null)
            return null;
        int i = 0;
        while (i < text.Length)
        {
            int next = i;
            if (text[i] == '[' && SkipCode(text, ref next))
            {
                text = text.Remove(i, next - i);
                continue;
            }
            i++;
        }
        return text;
    }

    public static bool IsHexDigit(char ch)
    {
        return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    }

    public static float ReadAlphaCode(string text, int index)
    {
        int value = 16 * UIGeometryMath.HexDigitValue(text[index + 1]) + UIGeometryMath.HexDigitValue(text[index + 2]);
        float alpha = (float)value / 255F;
        return alpha < 0F ? 0F : (alpha > 1F ? 1F : alpha);
    }

    public static Color ReadColor(string text, int offset)
    {
        return ReadRgb(text, offset);
    }

    static float HexPair(string text, int offset)
    {
        int value = 16 * UIGeometryMath.HexDigitValue(text[offset]) + UIGeometryMath.HexDigitValue(text[offset + 1]);
        return (float)value * 0.003921569F;
    }

    public static Color ReadRgb(string text, int offset)
    {
        return new Color(HexPair(text, offset), HexPair(text, offset + 2), HexPair(text, offset + 4), 1F);
    }

    public static Color ReadRgba(string text, int offset)
    {
        return new Color(HexPair(text, offset), HexPair(text, offset + 2), HexPair(text, offset + 4),
                         HexPair(text, offset + 6));
    }

    public static string WriteColor(Color c)
    {
        return WriteRgb(c);
    }

    public static string WriteRgb(Color c)
    {
        return UIGeometryMath.FormatHexRgb(UIGeometryMath.PackColor(c) >> 8);
    }

    public static string WriteRgba(Color c)
    {
        return UIGeometryMath.FormatHexWord(UIGeometryMath.PackColor(c));
    }

    public static string WriteAlpha(float alpha)
    {
        int value = Mathf.RoundToInt(alpha * 255F);
        return UIGeometryMath.FormatHexByte(value < 0 ? 0 : (value > 255 ? 255 : value));
    }

    public static int ColorToHex24(Color c)
    {
        return (UIGeometryMath.PackColor(c) >> 8) & 0xFFFFFF;
    }

    public static Color HexToColor24(string text, int offset)
    {
        return ReadRgb(text, offset);
    }

    public static string StripMarkup(string text)
    {
        return RemoveCodes(text);
    }
}
