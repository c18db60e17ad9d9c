using System.Text;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // The text engine with a generated bitmap font: 10 units a character, 'W' 51 and 'M' 50 wide, the
    // space 10, and one kerning pair (V after A: -2).
    public static class TextLayoutChecks
    {
        public static UIKitFont BitmapFont(string name)
        {
            UIKitFont font = UIScene.Object(name, null).AddComponentOfType<UIKitFont>();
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
                g.advanceX = code == 'W' ? 51 : (code == 'M' ? 50 : 10);
                data.GlyphList.Add(g);
            }
            data.FindGlyph('V').SetKerningAfter('A', -2);
            data.FindGlyph('g').channelIndex = 2;
            font.bitmapData = data;
            return font;
        }

        static void Fresh(UIKitFont font)
        {
            UITextLayout.ResetSettings();
            UITextLayout.kitFont = font;
            UITextLayout.Refresh();
        }

        static string Quads(GrowList<Vector3> p)
        {
            StringBuilder s = new StringBuilder();
            for (int i = 0; i < p.count; i++)
                s.Append(i > 0 ? " " : "").Append(p.items[i].x).Append(",").Append(p.items[i].y);
            return s.ToString();
        }

        public static void Markup(CheckTable table)
        {
            object[,] removed = {
                {"a[-][-]b", "ab"},
                {"[ff8000]x", "x"},
                {"[FF8000]x", "x"},
                {"[ff80zz]x", "[ff80zz]x"},
                {"x[FF00", "x[FF00"},
                {"x[url=http://a.example/", "x"},
                {"[url=a]link[/url] [b]bold[/b][80]", "link bold"},
                {"[[-]b]", "[b]"},
                {"[12345678]y[1234567]", "y[1234567]"},
            };
            for (int i = 0; i < removed.GetLength(0); i++)
                table.Equal("RemoveCodes(" + removed[i, 0] + ")", UITextLayout.RemoveCodes((string)removed[i, 0]),
                            removed[i, 1]);
            table.Bool("RemoveCodes(null)", UITextLayout.RemoveCodes(null) == null, true);

            GrowList<Color> stack = new GrowList<Color>();
            stack.Add(new Color(1F, 1F, 1F, 0.5F));
            int baseline = 0;
            bool bold = false, italic = false, underline = false, strike = false, ignore = false;
            int index = 0;
            table.Bool("[80] is a code", UITextLayout.ConsumeCode("[80]", ref index, stack, false, ref baseline,
                                                                  ref bold, ref italic, ref underline, ref strike,
                                                                  ref ignore), true);
            table.Near("and sets codeAlpha", UITextLayout.codeAlpha, 128F / 255F, 1e-6F);
            index = 0;
            UITextLayout.ConsumeCode("[FF0000]", ref index, stack, false, ref baseline, ref bold, ref italic,
                                     ref underline, ref strike, ref ignore);
            table.Near("a six-digit colour takes the top's alpha", stack[stack.count - 1].a, 0.5F, 1e-6F);
            index = 0;
            UITextLayout.ConsumeCode("[FF804080]", ref index, stack, true, ref baseline, ref bold, ref italic,
                                     ref underline, ref strike, ref ignore);
            Color pre = stack[stack.count - 1];
            float k = 128F / 255F;
            table.Equal("premultiplied eight digits scale every channel",
                        pre.r.ToString("F4") + " " + pre.g.ToString("F4") + " " + pre.b.ToString("F4") + " " +
                        pre.a.ToString("F4"),
                        k.ToString("F4") + " " + (k * 128F / 255F).ToString("F4") + " " + (k * 64F / 255F).ToString("F4") +
                        " " + (k * k).ToString("F4"));
            int before = stack.count;
            index = 0;
            UITextLayout.ConsumeCode("[-]", ref index, stack, false, ref baseline, ref bold, ref italic, ref underline,
                                     ref strike, ref ignore);
            table.Int("[-] pops", stack.count, before - 1);
            stack.ResetCount();
            stack.Add(Color.white);
            index = 0;
            table.Bool("[-] on one entry is still a code",
                       UITextLayout.ConsumeCode("[-]", ref index, stack, false, ref baseline, ref bold, ref italic,
                                                ref underline, ref strike, ref ignore) && stack.count == 1, true);

            string[] styled = {"[b]", "[i]", "[u]", "[s]", "[c]", "[sub]", "[/b]", "[/sub]"};
            StringBuilder flags = new StringBuilder();
            for (int i = 0; i < styled.Length; i++)
            {
                index = 0;
                UITextLayout.ConsumeCode(styled[i], ref index, null, false, ref baseline, ref bold, ref italic,
                                         ref underline, ref strike, ref ignore);
                flags.Append(bold ? 'B' : '-').Append(italic ? 'I' : '-').Append(underline ? 'U' : '-')
                     .Append(strike ? 'S' : '-').Append(ignore ? 'C' : '-').Append(baseline).Append(' ');
            }
            table.Equal("style codes switch flags and baseline", flags.ToString().Trim(),
                        "B----0 BI---0 BIU--0 BIUS-0 BIUSC0 BIUSC1 -IUSC1 -IUSC0");

            table.Int("ColorToHex24", UIKitTools.ColorToHex24(new Color(1F, 0.5F, 0F, 1F)), 0xFF8000);
            table.Equal("HexToColor24 round trip", UITextLayout.WriteRgb(UIKitTools.HexToColor24("x=ff8000", 2)), "FF8000");
            table.Equal("WriteAlpha", UITextLayout.WriteAlpha(0.5F) + UITextLayout.WriteAlpha(2F) + UITextLayout.WriteAlpha(-1F),
                        "80FF00");
            table.Equal("StripMarkup forwards", UIKitTools.StripMarkup("[b]x[/b]"), "x");
        }

        public static void Measure(CheckTable table)
        {
            UIKitFont font = BitmapFont("measure font");
            Fresh(font);
            table.Near("thin space is half a space", UITextLayout.MeasureGlyph('\u2009', 0), 5F, 0F);
            table.Near("kerning after halving", UITextLayout.MeasureGlyph('V', 'A'), 8F, 0F);
            UIGlyphTable data = font.bitmapData;
            data.FindGlyph(' ').SetKerningAfter('A', 1);
            table.Near("thin space after a kerned pair", UITextLayout.MeasureGlyph('\u2009', 'A'), 6F, 0F);
            UITextLayout.scaleFactor = 2F;
            UITextLayout.Refresh();
            GlyphQuad g = UITextLayout.BuildGlyph('a', 0);
            table.Equal("scale 2 scales corners and advance, not uvs",
                        g.posMin + " " + g.posMax + " " + g.advance + " " + g.uvMin + " " + g.uvMax,
                        new Vector2(0F, -32F) + " " + new Vector2(16F, 0F) + " 20 " + new Vector2(16F, 80F) + " " +
                        new Vector2(24F, 64F));
            Fresh(font);

            table.Equal("MeasureText of empty", UITextLayout.MeasureText(""), Vector2.zero);
            table.Equal("one line is one lineAdvance high", UITextLayout.MeasureText("abc"), new Vector2(30F, 16F));
            table.Equal("lines", UITextLayout.MeasureText("abcd\nab"), new Vector2(40F, 32F));
            UITextLayout.markupEnabled = true;
            table.Equal("codes take no width", UITextLayout.MeasureText("[FF0000]ab[-]"), new Vector2(20F, 16F));

            // wrapWidth, lineLimit, text, keepLength; result, fits.
            object[,] breaks = {
                {1000, 2, "a\nb\nc", false, "a\nb", true},
                {30, 2, "abcdefg", false, "abc\ndef", false},
                {40, 0, "aa bb cc", false, "aa\nbb\ncc", true},
                {55, 0, "aa bb cc", true, "aa bb\ncc", true},
                {40, 0, "aaaaaa", false, "aaaa\naa", false},
                {40, 0, "aa bbbbbb", false, "aa\nbbbb\nbb", false},
            };
            for (int i = 0; i < breaks.GetLength(0); i++)
            {
                UITextLayout.wrapWidth = (int)breaks[i, 0];
                UITextLayout.lineLimit = (int)breaks[i, 1];
                string result;
                bool fits = UITextLayout.BreakIntoLines((string)breaks[i, 2], out result, (bool)breaks[i, 3]);
                string name = "BreakIntoLines(" + breaks[i, 2].ToString().Replace("\n", "|") + ", " + breaks[i, 0] + ")";
                table.Equal(name, result.Replace("\n", "|"), breaks[i, 4].ToString().Replace("\n", "|"));
                table.Bool(name + " fits", fits, (bool)breaks[i, 5]);
            }
            UITextLayout.wrapWidth = 1000;
            UITextLayout.lineLimit = 0;
            UITextLayout.wrapHeight = 40;
            string cut;
            table.Bool("taller than wrapHeight is cut and false", UITextLayout.BreakIntoLines("a\nb\nc", out cut), false);
            table.Equal("keeping two lines", cut.Replace("\n", "|"), "a|b");
            UITextLayout.textSize = 0;
            UITextLayout.Refresh();
            string none;
            table.Bool("lineAdvance below 1", UITextLayout.BreakIntoLines("abc", out none) || none != "", false);
            Fresh(font);
            UITextLayout.wrapWidth = 35;
            table.Int("TailStartThatFits of a narrow text", UITextLayout.TailStartThatFits("abc"), 0);
            table.Int("TailStartThatFits of a wide text", UITextLayout.TailStartThatFits("abcdef"), 3);
            table.Equal("TailThatFits", UITextLayout.TailThatFits("abcdef"), "def");
        }

        public static void Print(CheckTable table)
        {
            UIKitFont font = BitmapFont("print font");
            Fresh(font);
            GrowList<Vector3> p = new GrowList<Vector3>();
            GrowList<Vector2> uv = new GrowList<Vector2>();
            GrowList<Color32> c = new GrowList<Color32>();
            UITextLayout.markupEnabled = true;
            UITextLayout.EmitQuads("Hi [FF0000]there[-]", p, uv, c);
            table.Int("one quad a visible glyph", p.count, 4 * 7);
            table.Equal("positions of H and i", Quads(p).Substring(0, Quads(p).IndexOf(" 30,")),
                        "0,-16 0,0 8,0 8,-16 10,-16 10,0 18,0 18,-16");
            table.Equal("uv of H", uv[0] + " " + uv[2], new Vector2(128F / 256F, 1F - 48F / 256F) + " " +
                                                        new Vector2(136F / 256F, 1F - 32F / 256F));
            table.Equal("H white, t red", c[0] + " " + c[8], new Color32(255, 255, 255, 255) + " " + new Color32(255, 0, 0, 255));

            GrowList<Vector3> plain = new GrowList<Vector3>();
            GrowList<Vector3> bold = new GrowList<Vector3>();
            GrowList<Vector2> boldUv = new GrowList<Vector2>();
            GrowList<Color32> boldColor = new GrowList<Color32>();
            UITextLayout.EmitQuads("ab cd", plain, null, null);
            UITextLayout.EmitQuads("[b]ab cd", bold, boldUv, boldColor);
            table.Bool("bold gives four times the entries",
                       bold.count == 4 * plain.count && boldUv.count == bold.count && boldColor.count == bold.count, true);

            GrowList<Vector3> green = new GrowList<Vector3>();
            GrowList<Color32> greenColor = new GrowList<Color32>();
            UITextLayout.EmitQuads("g", green, null, greenColor);
            table.Equal("channel mask 2 on white", greenColor[0], new Color32(124, 255, 124, 124));

            GrowList<Vector3> under = new GrowList<Vector3>();
            UITextLayout.EmitQuads("[u] ", under, null, null);
            table.Int("a space under underline: its quad and the line", under.count, 8);
            GrowList<Vector3> space = new GrowList<Vector3>();
            UITextLayout.EmitQuads(" ", space, null, null);
            table.Int("a plain space emits nothing", space.count, 0);

            // The first character that does not fit stops printing and leaves the colour stack empty:
            // a pop in the next text then finds only its own white.
            UITextLayout.wrapWidth = 5;
            GrowList<Vector3> stopped = new GrowList<Vector3>();
            UITextLayout.EmitQuads("[FF0000]abc", stopped, null, null);
            table.Int("stops at a first character that does not fit", stopped.count, 0);
            UITextLayout.wrapWidth = 1000000;
            GrowList<Color32> after = new GrowList<Color32>();
            UITextLayout.EmitQuads("[-]a", new GrowList<Vector3>(), null, after);
            table.Equal("and leaves no colours behind", after[0], new Color32(255, 255, 255, 255));

            // Line width, scale factor; pad of the first vertex.
            object[,] centre = {{51F, 1F, 25F}, {50F, 1F, 25F}, {51F, 2F, 25.5F}, {50F, 2F, 25F}};
            UITextLayout.lineAlign = LineAlignment.Centre;
            UITextLayout.boxWidth = 100;
            for (int i = 0; i < centre.GetLength(0); i++)
            {
                UITextLayout.scaleFactor = (float)centre[i, 1];
                GrowList<Vector3> line = new GrowList<Vector3>();
                line.Add(Vector3.zero);
                UITextLayout.AlignLine(line, 0, (float)centre[i, 0]);
                table.Near("Centre pads a " + centre[i, 0] + "-wide line at scale " + centre[i, 1], line[0].x,
                           (float)centre[i, 2], 0F);
            }
            UITextLayout.scaleFactor = 1F;
            UITextLayout.Refresh();
            UITextLayout.lineAlign = LineAlignment.Spread;
            GrowList<Vector3> one = new GrowList<Vector3>();
            UITextLayout.EmitQuads("W", one, null, null);
            table.Equal("Spread leaves a short line", Quads(one), "0,-16 0,0 8,0 8,-16");
            GrowList<Vector3> spread = new GrowList<Vector3>();
            UITextLayout.EmitQuads("aaaaaaa", spread, null, null);
            table.Equal("Spread spreads a long line", spread[4].x + " " + spread[spread.count - 1].x, "15 97");
        }

        public static void Caret(CheckTable table)
        {
            Fresh(BitmapFont("caret font"));
            GrowList<Vector3> stops = new GrowList<Vector3>();
            GrowList<int> indices = new GrowList<int>();
            UITextLayout.EmitCaretStops("ab", stops, indices);
            table.Equal("caret stops of ab", Quads(stops) + " / " + string.Join(",", indices.ToTrimmedArray()),
                        "0,-8 10,-8 10,-8 20,-8 / 0,1,1,2");
            table.Int("NearestCharacter picks the line, then the stop", UITextLayout.NearestCharacter(stops, indices,
                                                                                                    new Vector2(16F, -3F)), 2);

            GrowList<Vector3> boxes = new GrowList<Vector3>();
            GrowList<int> boxIndices = new GrowList<int>();
            UITextLayout.EmitCharacterBoxes("ab\ncd", boxes, boxIndices);
            table.Equal("boxes", string.Join(",", boxIndices.ToTrimmedArray()), "0,1,3,4");
            table.Int("HitCharacter on a shared edge", UITextLayout.HitCharacter(boxes, boxIndices, new Vector2(10F, -20F)), 3);
            table.Int("HitCharacter inside a box", UITextLayout.HitCharacter(boxes, boxIndices, new Vector2(15F, -20F)), 4);
            table.Int("HitCharacter outside", UITextLayout.HitCharacter(boxes, boxIndices, new Vector2(50F, 5F)), 0);

            GrowList<Vector3> caret = new GrowList<Vector3>();
            GrowList<Vector3> highlight = new GrowList<Vector3>();
            UITextLayout.EmitCaretAndHighlight("abc", 1, 1, caret, highlight);
            table.Equal("start = end: caret before the character and no highlight", Quads(caret) + " / " + highlight.count,
                        "9,-16 9,0 11,0 11,-16 / 0");
            caret.ResetCount();
            UITextLayout.EmitCaretAndHighlight("ab\n\ncd", 1, 5, caret, highlight);
            table.Equal("a selection over an empty line", Quads(highlight),
                        "10,-16 10,0 20,0 20,-16 0,-32 0,-16 2,-16 2,-32 0,-48 0,-32 10,-32 10,-48");
            table.Equal("the caret after the selection", Quads(caret), "9,-48 9,-32 11,-32 11,-48");
        }
    
        public static void Font(CheckTable table)
        {
            UIKitFont a = BitmapFont("font a");
            UIKitFont b = BitmapFont("font b");
            UIKitFont c = BitmapFont("font c");
            a.replacement = a;
            table.Bool("itself as replacement stores none", a.replacement == null, true);
            b.replacement = a;
            a.replacement = b;
            table.Bool("A -> B while B -> A cuts B's link", a.replacement == b && b.replacement == null, true);
            table.Bool("a font with a replacement is not valid itself", a.isValid, false);
            table.Bool("B dropped its own glyphs when it took A", b.isValid || b.bitmapData != null, false);
            b.nativeSize = 24;
            table.Int("but answers with the replacement", a.nativeSize, 24);
            b.replacement = c;
            c.replacement = a;
            table.Bool("a longer cycle is refused", c.replacement == null, true);
            table.Bool("and the chain still ends", a.Links(c) && !c.Links(a), true);
            a.MarkChanged();
            table.Equal("uvRect without an atlas", c.uvRect, new Rect(0F, 0F, 1F, 1F));
            c.uvRect = new Rect(0.5F, 0.5F, 0.5F, 0.5F);
            table.Equal("whatever was stored", a.uvRect, new Rect(0F, 0F, 1F, 1F));

            UIKitFont icons = BitmapFont("icon font");
            icons.atlas = ImageChecks.MakeAtlas("icon atlas", 64, ImageChecks.Record("one", 8, 8),
                                                ImageChecks.Record("two", 8, 8));
            icons.AddSymbol(":", "one");
            icons.AddSymbol(":)", "two");
            table.Equal("the earlier, shorter symbol wins", icons.MatchSymbol("x:)", 1, 3).symbolSpriteName, "one");
            icons.RemoveSymbol(":");
            icons.AddSymbol(":", "one");
            table.Equal("listed first, the longer one wins", icons.MatchSymbol("x:)", 1, 3).symbolSpriteName, "two");
            table.Bool("a symbol that does not fit the text", icons.MatchSymbol("x:", 1, 2).symbolSpriteName == "one", true);
            table.Bool("UsesSprite", icons.UsesSprite("two") && !icons.UsesSprite("three") && !icons.UsesSprite(""), true);

        }

        // A font of stored glyph records stands in for the engine's font queries.
        static Font StoredFont(string name, params CharacterInfo[] glyphs)
        {
            Font font = new Font(name);
            font.characterInfo = glyphs;
            return font;
        }

        static CharacterInfo Info(char ch, float x, float y, float width, float height, float advance)
        {
            CharacterInfo info = new CharacterInfo();
            info.index = ch;
            info.vert = new Rect(x, y, width, height);
            info.uv = new Rect(0F, 0F, 0.25F, 0.25F);
            info.width = advance;
            return info;
        }

        public static void EngineGlyphs(CheckTable table)
        {
            UITextLayout.ResetSettings();
            UITextLayout.engineFont = StoredFont("stored", Info(')', 0F, 0F, 4F, 0F, 5F), Info('A', 1F, -2F, 6F, -10F, 7F),
                                                 Info('x', 2.5F, 3.5F, 4F, -6F, 5F));
            UITextLayout.Refresh();
            table.Near("a flat ) falls back to A for ascentShift", UITextLayout.ascentShift, 1F, 0F);
            UITextLayout.ascentShift = 0F;
            GlyphQuad g = UITextLayout.BuildGlyph('x', 0);
            table.Equal("dynamic corners round halves to even", g.posMin + " " + g.posMax,
                        new Vector2(2F, -2F) + " " + new Vector2(6F, 4F));
            UITextLayout.ascentShift = 5F;
            UITextLayout.Refresh(false);
            table.Near("Refresh(false) leaves ascentShift", UITextLayout.ascentShift, 5F, 0F);
            UITextLayout.engineFont = StoredFont("none");
            UITextLayout.Refresh();
            table.Near("neither ) nor A: ascentShift 0", UITextLayout.ascentShift, 0F, 0F);
            UITextLayout.kitFont = BitmapFont("wins over the engine font");
            UITextLayout.Refresh();
            table.Near("a kit font wins", UITextLayout.MeasureGlyph('a', 0), 10F, 0F);
            UITextLayout.ResetSettings();
        }

        public static void DynamicFont(CheckTable table)
        {
            Font dejaVu = null;
            Object[] fonts = Resources.FindObjectsOfTypeAll(typeof(Font));
            for (int i = 0; i < fonts.Length; i++)
            {
                if (fonts[i] != null && fonts[i].name == "uikit dejavu")
                    dejaVu = (Font)fonts[i];
            }
            table.Bool("the test's DejaVu Sans font", dejaVu != null && dejaVu.dynamic, true);
            if (dejaVu == null)
                return;
            UITextLayout.ResetSettings();
            UITextLayout.engineFont = dejaVu;
            UITextLayout.markupEnabled = true;
            UITextLayout.Refresh();
            GrowList<Vector3> p = new GrowList<Vector3>();
            GrowList<Vector2> uv = new GrowList<Vector2>();
            GrowList<Color32> c = new GrowList<Color32>();
            string text = "Hi [FF0000]there[-]";
            UITextLayout.EmitQuads(text, p, uv, c);
            table.Int("one quad a visible glyph", p.count, 4 * 7);
            bool whole = true;
            bool inTexture = true;
            for (int i = 0; i < p.count; i++)
            {
                whole = whole && p[i].x == Mathf.Round(p[i].x) && p[i].y == Mathf.Round(p[i].y);
                inTexture = inTexture && uv[i].x >= 0F && uv[i].x <= 1F && uv[i].y >= 0F && uv[i].y <= 1F;
            }
            table.Bool("corners on whole units", whole, true);
            table.Bool("uvs inside the font texture", inTexture, true);
            table.Equal("H white, t red", c[0] + " " + c[8], new Color32(255, 255, 255, 255) + " " + new Color32(255, 0, 0, 255));
            table.Bool("glyphs stand above the baseline line", p[1].y > p[0].y && p[1].y <= 0F, true);
            Vector2 size = UITextLayout.MeasureText(text);
            table.Bool("measured width between 40 and 120", size.x > 40F && size.x < 120F && size.y == 16F, true);
            UITextLayout.wrapWidth = 40;
            string broken;
            UITextLayout.BreakIntoLines(text, out broken);
            table.Equal("broken at 40 units: the word wider than the line is split", broken.Replace("\n", "|"), "Hi|[FF0000]ther|e[-]");
            UITextLayout.ResetSettings();
        }
}
}
