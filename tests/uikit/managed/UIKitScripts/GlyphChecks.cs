using ScriptChecks;

namespace UIKitScripts
{
    // Glyph cells, kerning pairs and the table's lookup by code.
    public static class GlyphChecks
    {
        private static string Cell(UIGlyph g)
        {
            return g.cellX + "," + g.cellY + "," + g.cellWidth + "," + g.cellHeight + " offset " + g.drawOffsetX + "," +
                   g.drawOffsetY;
        }

        private static UIGlyph Glyph(int x, int y, int width, int height)
        {
            UIGlyph glyph = new UIGlyph();
            glyph.cellX = x;
            glyph.cellY = y;
            glyph.cellWidth = width;
            glyph.cellHeight = height;
            glyph.drawOffsetX = 1;
            glyph.drawOffsetY = 1;
            return glyph;
        }

        public static void Run(CheckTable table)
        {
            // Cell, clip rectangle, cell and offsets afterwards.
            object[,] clips = {
                {Glyph(10, 10, 8, 12), new[] {12, 0, 100, 100}, "12,10,6,12 offset 3,1"},
                {Glyph(10, 10, 8, 12), new[] {0, 14, 100, 100}, "10,14,8,8 offset 1,5"},
                {Glyph(10, 10, 8, 12), new[] {0, 0, 15, 20}, "10,10,5,10 offset 1,1"},
                {Glyph(10, 10, 8, 12), new[] {0, 0, 100, 100}, "10,10,8,12 offset 1,1"},
            };
            for (int i = 0; i < clips.GetLength(0); i++)
            {
                UIGlyph glyph = (UIGlyph)clips[i, 0];
                int[] r = (int[])clips[i, 1];
                glyph.ClipTo(r[0], r[1], r[2], r[3]);
                table.Equal("ClipTo(" + string.Join(",", r) + ")", Cell(glyph), clips[i, 2]);
            }

            UIGlyph kerned = new UIGlyph();
            table.Int("KerningAfter without pairs", kerned.KerningAfter(65), 0);
            kerned.SetKerningAfter(0, 7);
            kerned.SetKerningAfter(65, -1);
            kerned.SetKerningAfter(65, -2);
            table.Int("KerningAfter(0) with a pair for 0", kerned.KerningAfter(0), 0);
            table.Int("SetKerningAfter twice keeps the second", kerned.KerningAfter(65), -2);
            table.Int("and one pair", kerned.kerningPairs.Count, 4);
            table.Int("KerningAfter of another code", kerned.KerningAfter(66), 0);

            UIGlyphTable font = new UIGlyphTable();
            table.Int("new table line height", font.LineHeight, 16);
            table.Bool("FindGlyph of an empty table", font.FindGlyph(65) == null, true);
            UIGlyph a = font.FindGlyph(65, true);
            table.Int("FindGlyph(create) adds", font.GlyphCount, 1);
            table.Bool("FindGlyph(create) of an existing code returns it", (object)font.FindGlyph(65, true) == a, true);
            table.Int("and does not grow the list", font.GlyphCount, 1);
            font.GlyphList.Add(Glyph(0, 0, 4, 4));
            font.GlyphList[1].code = 66;
            font.RemoveAllGlyphs();
            table.Bool("RemoveAllGlyphs", font.HasGlyphs, false);
            font.GlyphList.Add(Glyph(0, 0, 4, 4));
            font.GlyphList[0].code = 67;
            table.Bool("the index is refilled from the list", font.FindGlyph(67) != null, true);
            font.ClipGlyphs(2, 0, 100, 100);
            table.Equal("ClipGlyphs", Cell(font.FindGlyph(67)), "2,0,2,4 offset 3,1");
        }
    }
}
