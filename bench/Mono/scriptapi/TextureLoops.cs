using VeltoEngine;

namespace ScriptApiBench
{
    // A 256 × 256 texture filled with SetPixels32 and uploaded with Apply from script, matched by
    // the same native calls on the same pixels.
    public static class TextureLoops
    {
        public static Texture2D MakeTexture()
        {
            return new Texture2D(256, 256, TextureFormat.ARGB32, false);
        }

        public static Color32[] MakePixels()
        {
            Color32[] pixels = new Color32[256 * 256];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = new Color32((byte)i, (byte)(i >> 8), (byte)(i * 7), 255);
            return pixels;
        }

        public static int Fill(Texture2D texture, Color32[] pixels)
        {
            texture.SetPixels32(pixels);
            texture.Apply(false);
            return pixels.Length;
        }
    }
}
