using VeltoEngine;

// Small pure helpers shared by the toolkit's widgets, layouts and text engine.
public static partial class UIGeometryMath
{
    public static float BlendUnclamped(float a, float b, float t)
    {
        return a * (1F - t) + b * t;
    }

    public static int ClampToCount(int value, int count)
    {
        if (value < 0)
            return 0;
        if (value < count)
            return value;
        return count - 1;
    }

    public static int WrapToCount(int value, int count)
    {
        if (count <= 0)
            return 0;
        while (value < 0)
            value += count;
        while (value >= count)
            value -= count;
        return value;
    }

    public static float NormalizeDegrees(float angle)
    {
        while (angle > 180F)
            angle -= 360F;
        while (angle < -180F)
            angle += 360F;
        return angle;
    }

    public static float FractionalPart(float v)
    {
        return v - Mathf.Floor(v);
    }

    public static int HexDigitValue(char ch)
    {
        if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (ch >= 'A' && ch <= 'F')
            return ch - 'A' + 10;
        if (ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        return 15;
    }

    public static char HexDigitChar(int n)
    {
        if (n > 15)
            return 'F';
        if (n > 9)
            return (char)('A' + (n - 10));
        return (char)('0' + n);
    }

    public static string FormatHexByte(int n)
    {
        return (n & 0xFF).ToString("X2");
    }

    public static string FormatHexRgb(int n)
    {
        return (n & 0xFFFFFF).ToString("X6");
    }

    public static string FormatHexWord(int n)
    {
        return n.ToString("X8");
    }

    // Red in the top byte; channels are not clamped.
    public static int PackColor(Color c)
    {
        int r = Mathf.RoundToInt(c.r * 255F);
        int g = Mathf.RoundToInt(c.g * 255F);
        int b = Mathf.RoundToInt(c.b * 255F);
        int a = Mathf.RoundToInt(c.a * 255F);
        return (r << 24) | (g << 16) | (b << 8) | a;
    }

    public static Color UnpackColor(int v)
    {
        return new Color((float)((v >> 24) & 0xFF) * 0.003921569F, (float)((v >> 16) & 0xFF) * 0.003921569F,
                         (float)((v >> 8) & 0xFF) * 0.003921569F, (float)(v & 0xFF) * 0.003921569F);
    }

    public static Color ColorFromPacked(int v)
    {
        return UnpackColor(v);
    }

    public static string FormatBits(int value, int bits)
    {
        System.Text.StringBuilder text = new System.Text.StringBuilder(bits + 3);
        for (int i = bits; i > 0; i--)
        {
            if (i == 24 || i == 16 || i == 8)
                text.Append(UIKitConstants.BitsSeparator);
            text.Append((value & (1 << (i - 1))) != 0 ? '1' : '0');
        }
        return text.ToString();
    }

    // Pixels (y down) to texture coordinates (v up); a zero-sized texture leaves the rectangle as it is.
    public static Rect PixelsToUvRect(Rect r, int width, int height)
    {
        if (width != 0 && height != 0)
        {
            float xMin = r.x / width;
            float xMax = (r.x + r.width) / width;
            float yMin = 1F - (r.y + r.height) / height;
            float yMax = 1F - r.y / height;
            r.xMin = xMin;
            r.xMax = xMax;
            r.yMin = yMin;
            r.yMax = yMax;
        }
        return r;
    }

    public static Rect UvToPixelRect(Rect r, int width, int height, bool round)
    {
        float xMin = r.xMin * width;
        float xMax = r.xMax * width;
        float yMin = (1F - r.yMax) * height;
        float yMax = (1F - r.yMin) * height;
        if (round)
        {
            xMin = Mathf.Round(xMin);
            xMax = Mathf.Round(xMax);
            yMin = Mathf.Round(yMin);
            yMax = Mathf.Round(yMax);
        }
        r.xMin = xMin;
        r.xMax = xMax;
        r.yMin = yMin;
        r.yMax = yMax;
        return r;
    }

    public static Rect SnapRect(Rect r)
    {
        float xMin = Mathf.Round(r.xMin);
        float yMin = Mathf.Round(r.yMin);
        float xMax = Mathf.Round(r.xMax);
        float yMax = Mathf.Round(r.yMax);
        r.xMin = xMin;
        r.yMin = yMin;
        r.xMax = xMax;
        r.yMax = yMax;
        return r;
    }

    public static Rect SnapUvRect(Rect r, int width, int height)
    {
        return PixelsToUvRect(SnapRect(UvToPixelRect(r, width, height, true)), width, height);
    }

    // The offset that brings the content rectangle inside the area; content larger than the area
    // widens the area on both sides first.
    public static Vector2 KeepInside(Vector2 minRect, Vector2 maxRect, Vector2 minArea, Vector2 maxArea)
    {
        float contentX = maxRect.x - minRect.x;
        float contentY = maxRect.y - minRect.y;
        float areaX = maxArea.x - minArea.x;
        float areaY = maxArea.y - minArea.y;
        if (contentX > areaX)
        {
            float d = contentX - areaX;
            minArea.x -= d;
            maxArea.x += d;
        }
        if (contentY > areaY)
        {
            float d = contentY - areaY;
            minArea.y -= d;
            maxArea.y += d;
        }
        Vector2 offset = Vector2.zero;
        if (minRect.x < minArea.x)
            offset.x += minArea.x - minRect.x;
        if (maxRect.x > maxArea.x)
            offset.x -= maxRect.x - maxArea.x;
        if (minRect.y < minArea.y)
            offset.y += minArea.y - minRect.y;
        if (maxRect.y > maxArea.y)
            offset.y -= maxRect.y - maxArea.y;
        return offset;
    }
}
