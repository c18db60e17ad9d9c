using System.Text;
using VeltoEngine;

namespace UIKitTextBench
{
    // The glyph quads of a 1 000-character marked-up text in a generated bitmap font, against a plain
    // loop that writes the same number of quads into the same lists.
    public static class TextLoops
    {
        static string s_Text;
        static int s_Quads;
        static readonly GrowList<Vector3> s_Positions = new GrowList<Vector3>();
        static readonly GrowList<Vector2> s_Uvs = new GrowList<Vector2>();
        static readonly GrowList<Color32> s_Colors = new GrowList<Color32>();
        static UIKitFont s_Font;

        public static int Prepare(int length)
        {
            s_Font = new GameObject("bench font").AddComponentOfType<UIKitFont>();
            UIGlyphTable data = new UIGlyphTable();
            data.TextureWidth = 256;
            data.TextureHeight = 256;
            for (int code = 32; code < 127; code++)
            {
                UIGlyph g = new UIGlyph();
                g.code = code;
                g.cellX = (code - 32) % 16 * 16;
                g.cellY = (code - 32) / 16 * 16;
                g.cellWidth = 8;
                g.cellHeight = 16;
                g.advanceX = 10;
                data.GlyphList.Add(g);
            }
            data.FindGlyph('o').SetKerningAfter('W', -2);
            s_Font.bitmapData = data;
            StringBuilder b = new StringBuilder();
            string[] pieces = {"Hello ", "[FF8000]World[-] ", "[b]bold[/b] ", "[i]slanted[/i] ", "[80]faint "};
            for (int i = 0; b.Length < length; i++)
                b.Append(pieces[i % pieces.Length]);
            s_Text = b.ToString(0, length);
            Setup();
            s_Positions.ResetCount();
            UITextLayout.EmitQuads(s_Text, s_Positions, s_Uvs, s_Colors);
            s_Quads = s_Positions.count / 4;
            return s_Text.Length;
        }

        static void Setup()
        {
            UITextLayout.ResetSettings();
            UITextLayout.kitFont = s_Font;
            UITextLayout.markupEnabled = true;
            UITextLayout.Refresh();
        }

        static void Clear()
        {
            s_Positions.ResetCount();
            s_Uvs.ResetCount();
            s_Colors.ResetCount();
        }

        public static int EmitText(int times)
        {
            Setup();
            int n = 0;
            for (int t = 0; t < times; t++)
            {
                Clear();
                UITextLayout.EmitQuads(s_Text, s_Positions, s_Uvs, s_Colors);
                n += s_Positions.count;
            }
            return n;
        }

        public static int WritePlain(int times)
        {
            int n = 0;
            Color32 white = new Color32(255, 255, 255, 255);
            for (int t = 0; t < times; t++)
            {
                Clear();
                for (int q = 0; q < s_Quads; q++)
                {
                    float x = (float)(q * 10);
                    s_Positions.Add(new Vector3(x, -16F, 0F));
                    s_Positions.Add(new Vector3(x, 0F, 0F));
                    s_Positions.Add(new Vector3(x + 8F, 0F, 0F));
                    s_Positions.Add(new Vector3(x + 8F, -16F, 0F));
                    s_Uvs.Add(new Vector2(0F, 0.9375F));
                    s_Uvs.Add(new Vector2(0F, 1F));
                    s_Uvs.Add(new Vector2(0.03125F, 1F));
                    s_Uvs.Add(new Vector2(0.03125F, 0.9375F));
                    for (int k = 0; k < 4; k++)
                        s_Colors.Add(white);
                }
                n += s_Positions.count;
            }
            return n;
        }
    }
}
