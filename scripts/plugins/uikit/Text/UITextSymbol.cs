using System;
using VeltoEngine;

// A character sequence of a text (an emoticon code, say) drawn as an atlas sprite instead of glyphs.
[Serializable]
public class UITextSymbol
{
    public string sequenceText;
    public string symbolSpriteName;
    [NonSerialized] private UISpriteData sprite;
    [NonSerialized] private bool isUpToDate;
    [NonSerialized] private int sequenceLength;
    [NonSerialized] private int drawOffsetX;
    [NonSerialized] private int drawOffsetY;
    [NonSerialized] private int symbolWidth;
    [NonSerialized] private int symbolHeight;
    [NonSerialized] private int advanceX;
    [NonSerialized] private Rect texCoords;

    public int SequenceLength
    {
        get
        {
            if (sequenceLength == 0)
                sequenceLength = sequenceText != null ? sequenceText.Length : 0;
            return sequenceLength;
        }
    }

    public int DrawOffsetX { get { return drawOffsetX; } }
    public int DrawOffsetY { get { return drawOffsetY; } }
    public int SymbolWidth { get { return symbolWidth; } }
    public int SymbolHeight { get { return symbolHeight; } }
    public int AdvanceX { get { return advanceX; } }
    public Rect TexCoords { get { return texCoords; } }
    public bool IsUpToDate { get { return isUpToDate; } }

    public void Invalidate()
    {
        isUpToDate = false;
    }

    // True when the symbol has a sprite in the atlas.
    public bool Refresh(UISpriteAtlas atlas)
    {
        if (!atlas)
            return false;
        if (!isUpToDate)
        {
            if (string.IsNullOrEmpty(symbolSpriteName))
                return false;
            sprite = atlas.FindSprite(symbolSpriteName);
            if (sprite != null)
            {
                Texture tex = atlas.texture;
                if (!tex)
                {
                    sprite = null;
                }
                else
                {
                    texCoords = UIGeometryMath.PixelsToUvRect(new Rect(sprite.x, sprite.y, sprite.width, sprite.height),
                                                              tex.width, tex.height);
                    drawOffsetX = sprite.padLeft;
                    drawOffsetY = sprite.padTop;
                    symbolWidth = sprite.width;
                    symbolHeight = sprite.height;
                    advanceX = sprite.width + sprite.padLeft + sprite.padRight;
                    isUpToDate = true;
                }
            }
        }
        return sprite != null;
    }
}
