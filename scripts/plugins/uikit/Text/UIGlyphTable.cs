using System;
using System.Collections.Generic;

// A bitmap font's metrics and glyphs, looked up by character code.
[Serializable]
public class UIGlyphTable
{
    [VeltoEngine.SerializeField] private string atlasSpriteName;
    [VeltoEngine.SerializeField] private List<UIGlyph> glyphList = new List<UIGlyph>();
    [NonSerialized] private Dictionary<int, UIGlyph> glyphByCode = new Dictionary<int, UIGlyph>();
    [VeltoEngine.SerializeField] private int lineHeight = 16;
    [VeltoEngine.SerializeField] private int baseline;
    [VeltoEngine.SerializeField] private int textureWidth;
    [VeltoEngine.SerializeField] private int textureHeight;

    public bool HasGlyphs { get { return glyphList != null && glyphList.Count > 0; } }
    public int GlyphCount { get { return glyphList != null ? glyphList.Count : 0; } }
    public List<UIGlyph> GlyphList { get { return glyphList; } }

    public int LineHeight { get { return lineHeight; } set { lineHeight = value; } }
    public int Baseline { get { return baseline; } set { baseline = value; } }
    public int TextureWidth { get { return textureWidth; } set { textureWidth = value; } }
    public int TextureHeight { get { return textureHeight; } set { textureHeight = value; } }
    public string AtlasSpriteName { get { return atlasSpriteName; } set { atlasSpriteName = value; } }

    public UIGlyph FindGlyph(int code)
    {
        return FindGlyph(code, false);
    }

    public UIGlyph FindGlyph(int code, bool create)
    {
        if (glyphByCode == null)
            glyphByCode = new Dictionary<int, UIGlyph>();
        if (glyphList == null)
            glyphList = new List<UIGlyph>();
        if (glyphByCode.Count == 0)
        {
            for (int i = 0; i < glyphList.Count; i++)
            {
                UIGlyph stored = glyphList[i];
                if (stored != null)
                    glyphByCode[stored.code] = stored;
            }
        }
        UIGlyph glyph;
        if (glyphByCode.TryGetValue(code, out glyph))
            return glyph;
        if (!create)
            return null;
        glyph = new UIGlyph();
        glyph.code = code;
        glyphList.Add(glyph);
        glyphByCode[code] = glyph;
        return glyph;
    }

    public void RemoveAllGlyphs()
    {
        if (glyphByCode != null)
            glyphByCode.Clear();
        if (glyphList != null)
            glyphList.Clear();
    }

    // For a font texture cut down to a sub-rectangle of its atlas.
    public void ClipGlyphs(int xMin, int yMin, int xMax, int yMax)
    {
        if (!HasGlyphs)
            return;
        for (int i = 0; i < glyphList.Count; i++)
        {
            if (glyphList[i] != null)
                glyphList[i].ClipTo(xMin, yMin, xMax, yMax);
        }
    }
}
