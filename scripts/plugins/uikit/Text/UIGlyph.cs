using System;
using System.Collections.Generic;

// One character of a bitmap font: its cell in the texture, where it is drawn and its kerning.
[Serializable]
public class UIGlyph
{
    // Flattened pairs: previous character code, adjustment in pixels.
    public List<int> kerningPairs;
    public int code;
    public int cellX;
    public int cellY;
    public int cellWidth;
    public int cellHeight;
    public int drawOffsetX;
    public int drawOffsetY;
    public int advanceX;
    public int channelIndex;

    public int KerningAfter(int previousCode)
    {
        if (kerningPairs == null || previousCode == 0)
            return 0;
        for (int i = 0; i + 1 < kerningPairs.Count; i += 2)
        {
            if (kerningPairs[i] == previousCode)
                return kerningPairs[i + 1];
        }
        return 0;
    }

    public void SetKerningAfter(int previousCode, int adjustment)
    {
        if (kerningPairs == null)
            kerningPairs = new List<int>();
        for (int i = 0; i + 1 < kerningPairs.Count; i += 2)
        {
            if (kerningPairs[i] == previousCode)
            {
                kerningPairs[i + 1] = adjustment;
                return;
            }
        }
        kerningPairs.Add(previousCode);
        kerningPairs.Add(adjustment);
    }

    // Cuts away what lies outside the rectangle; the drawn pixels stay where they were.
    public void ClipTo(int xMin, int yMin, int xMax, int yMax)
    {
        int right = cellX + cellWidth;
        int bottom = cellY + cellHeight;
        if (cellX < xMin)
        {
            int d = xMin - cellX;
            cellX += d;
            cellWidth -= d;
            drawOffsetX += d;
        }
        if (cellY < yMin)
        {
            int d = yMin - cellY;
            cellY += d;
            cellHeight -= d;
            drawOffsetY += d;
        }
        if (right > xMax)
            cellWidth -= right - xMax;
        if (bottom > yMax)
            cellHeight -= bottom - yMax;
    }
}
