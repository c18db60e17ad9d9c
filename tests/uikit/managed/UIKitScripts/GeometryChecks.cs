using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // Index, angle, hex, colour and rectangle helpers; inputs from fields so nothing folds at compile time.
    public static class GeometryChecks
    {
        private static float s_Quarter = -0.25F;

        public static void Run(CheckTable table)
        {
            int[,] wraps = {{-1, 4, 3}, {9, 4, 1}, {5, 0, 0}, {-9, 4, 3}, {3, 4, 3}};
            for (int i = 0; i < wraps.GetLength(0); i++)
                table.Int("WrapToCount(" + wraps[i, 0] + ", " + wraps[i, 1] + ")",
                          UIGeometryMath.WrapToCount(wraps[i, 0], wraps[i, 1]), wraps[i, 2]);
            int[,] clamps = {{7, 5, 4}, {-3, 5, 0}, {2, 5, 2}};
            for (int i = 0; i < clamps.GetLength(0); i++)
                table.Int("ClampToCount(" + clamps[i, 0] + ", " + clamps[i, 1] + ")",
                          UIGeometryMath.ClampToCount(clamps[i, 0], clamps[i, 1]), clamps[i, 2]);
            float[,] angles = {{540F, 180F}, {-190F, 170F}, {-180F, -180F}, {181F, -179F}};
            for (int i = 0; i < angles.GetLength(0); i++)
                table.Same("NormalizeDegrees(" + angles[i, 0] + ")", UIGeometryMath.NormalizeDegrees(angles[i, 0]),
                           angles[i, 1]);
            table.Same("FractionalPart(-0.25)", UIGeometryMath.FractionalPart(s_Quarter), 0.75F);
            string digits = "09AFafg ";
            int[] values = {0, 9, 10, 15, 10, 15, 15, 15};
            for (int i = 0; i < digits.Length; i++)
                table.Int("HexDigitValue('" + digits[i] + "')", UIGeometryMath.HexDigitValue(digits[i]), values[i]);
            table.Equal("HexDigitChar(11, 16, 3)", "" + UIGeometryMath.HexDigitChar(11) + UIGeometryMath.HexDigitChar(16) +
                        UIGeometryMath.HexDigitChar(3), "BF3");

            int white = UIGeometryMath.PackColor(Color.white);
            table.Int("PackColor(white)", white, -1);
            table.Equal("FormatHexRgb(white >> 8)", UIGeometryMath.FormatHexRgb(white >> 8), "FFFFFF");
            table.Equal("FormatHexWord", UIGeometryMath.FormatHexWord(UIGeometryMath.PackColor(new Color(1F, 0.5F, 0F, 1F))),
                        "FF8000FF");
            table.Equal("FormatHexByte", UIGeometryMath.FormatHexByte(0x1A5), "A5");
            table.Same("UnpackColor", UIGeometryMath.UnpackColor(unchecked((int)0xFF0080FF)),
                       new Color(1F, 0F, 0.50196081F, 1F));
            table.Equal("FormatBits(5, 10)", UIGeometryMath.FormatBits(5, 10), "00" + UIKitConstants.BitsSeparator + "00000101");
            string sep = UIKitConstants.BitsSeparator;
            table.Equal("FormatBits(-1, 32)", UIGeometryMath.FormatBits(-1, 32),
                        "11111111" + sep + "11111111" + sep + "11111111" + sep + "11111111");

            Rect pixels = new Rect(16F, 8F, 32F, 24F);
            Rect uv = UIGeometryMath.PixelsToUvRect(pixels, 64, 32);
            table.Equal("PixelsToUvRect", uv, new Rect(0.25F, 0F, 0.5F, 0.75F));
            table.Equal("PixelsToUvRect of zero width", UIGeometryMath.PixelsToUvRect(pixels, 0, 32), pixels);
            table.Equal("UvToPixelRect", UIGeometryMath.UvToPixelRect(uv, 64, 32, false), pixels);
            table.Equal("SnapRect", UIGeometryMath.SnapRect(new Rect(0.5F, 1.4F, 2F, 2.2F)), new Rect(0F, 1F, 2F, 3F));
            table.Equal("SnapUvRect", UIGeometryMath.SnapUvRect(new Rect(0.254F, 0.01F, 0.5F, 0.74F), 64, 32),
                        new Rect(0.25F, 0F, 0.5F, 0.75F));

            table.Same("KeepInside exactly inside", UIGeometryMath.KeepInside(new Vector2(0F, 0F), new Vector2(10F, 10F),
                                                                        new Vector2(0F, 0F), new Vector2(10F, 10F)),
                       Vector2.zero);
            table.Same("KeepInside moves in", UIGeometryMath.KeepInside(new Vector2(-5F, 2F), new Vector2(5F, 12F),
                                                                  new Vector2(0F, 0F), new Vector2(20F, 10F)),
                       new Vector2(5F, -2F));
            table.Same("KeepInside larger content", UIGeometryMath.KeepInside(new Vector2(0F, 0F), new Vector2(30F, 5F),
                                                                        new Vector2(0F, 0F), new Vector2(20F, 10F)),
                       new Vector2(0F, 0F));
        }
    }
}
