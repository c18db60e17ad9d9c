using System;
using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using static ProbeAnswers;

// Textures, render textures, fonts and text generation from script code; each probe answers what
// it saw joined with "|".
public static class TextureProbes
{
    static bool Same(byte[] a, byte[] b)
    {
        if (a == null || b == null || a.Length != b.Length)
            return false;
        for (int i = 0; i < a.Length; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    public static Color32[] Pattern(int count)
    {
        Color32[] colors = new Color32[count];
        for (int i = 0; i < count; ++i)
            colors[i] = new Color32((byte)(i * 16), (byte)(255 - i), (byte)(i * 3), (byte)(128 + i));
        return colors;
    }

    // A script texture as the cursor: its instance id and hotspot; null goes back to the default.
    public static Texture2D CursorTexture;

    public static string ScriptCursor()
    {
        CursorTexture = new Texture2D(8, 8);
        Cursor.SetCursor(CursorTexture, new Vector2(2F, 3F), CursorMode.Auto);
        return CursorTexture.GetInstanceID().ToString();
    }

    public static string DefaultCursor()
    {
        Cursor.SetCursor(null, CursorMode.ForceSoftware);
        return "default";
    }

    public static string Texture2DDefaults()
    {
        Texture2D small = new Texture2D(4, 4);
        string widthSet = Catch(() => small.width = 8);
        Texture2D mipped = new Texture2D(16, 4);
        Color32[] missing = mipped.GetPixels32(mipped.mipmapCount);
        Texture2D single = new Texture2D(4, 4, TextureFormat.ARGB32, false);
        Color32[] singleMissing = single.GetPixels32(3);
        return (int)small.format + "|" + (small.mipmapCount > 1) + "|" + widthSet + "|" + mipped.mipmapCount + "|" +
               (missing == null) + "|" + mipped.GetPixels32(3).Length + "|" + (singleMissing == null) + "|" +
               single.width + "x" + single.height;
    }

    public static string RawDataAndEncoders()
    {
        Texture2D texture = new Texture2D(16, 4, TextureFormat.ARGB32, false);
        string shortData = Catch(() => texture.LoadRawTextureData(new byte[16 * 4 * 4 - 1]));
        string exactData = Catch(() => texture.LoadRawTextureData(new byte[16 * 4 * 4]));
        Color32[] pattern = Pattern(64);
        texture.SetPixels32(pattern);
        texture.Apply();
        byte[] png = texture.EncodeToPNG();
        bool signature = png.Length > 8 && png[0] == 137 && png[1] == 80 && png[2] == 78 && png[3] == 71 &&
                         png[4] == 13 && png[5] == 10 && png[6] == 26 && png[7] == 10;
        Texture2D decoded = new Texture2D(2, 2);
        bool loaded = decoded.LoadImage(png);
        Color32[] back = decoded.GetPixels32();
        bool samePixels = back.Length == pattern.Length;
        for (int i = 0; samePixels && i < back.Length; ++i)
            samePixels = Text(back[i]) == Text(pattern[i]);
        bool lowClamped = Same(texture.EncodeToJPG(-5), texture.EncodeToJPG(0));
        bool highClamped = Same(texture.EncodeToJPG(150), texture.EncodeToJPG(100));
        bool defaultQuality = Same(texture.EncodeToJPG(), texture.EncodeToJPG(75));
        bool differs = !Same(texture.EncodeToJPG(0), texture.EncodeToJPG(100));
        Texture2D garbage = new Texture2D(2, 2);
        bool garbageLoaded = garbage.LoadImage(new byte[] { 1, 2, 3, 4, 5 });
        return shortData + "|" + exactData + "|" + signature + "|" + loaded + "|" + decoded.width + "x" +
               decoded.height + "|" + samePixels + "|" + lowClamped + "|" + highClamped + "|" + defaultQuality + "|" +
               differs + "|" + garbageLoaded + "|" + garbage.width + "x" + garbage.height;
    }

    // Whole-level overloads size the block from the texture and the level.
    public static string MipLevelBlocks()
    {
        Texture2D texture = new Texture2D(256, 64);
        Color red = new Color(1F, 0F, 0F, 1F);
        texture.SetPixels(new Color[] { red, red }, 7);
        Color[] level7 = texture.GetPixels(7);
        Color[] level2 = texture.GetPixels(2);
        // Single pixels outside the texture wrap or clamp by its wrap mode.
        Texture2D small = new Texture2D(4, 4, TextureFormat.ARGB32, false);
        small.SetPixel(5, 0, red);
        string wrapped = Text(small.GetPixel(1, 0));
        small.wrapMode = TextureWrapMode.Clamp;
        small.SetPixel(-3, 9, red);
        string clamped = Text(small.GetPixel(0, 3)) + "," + Text(small.GetPixel(-1, 100));
        return texture.mipmapCount + "|" + level7.Length + "|" + Text(level7[1]) + "|" + level2.Length + "|" + wrapped +
               "|" + clamped;
    }

    public static string UnreadableTexture()
    {
        Texture2D texture = new Texture2D(4, 4);
        texture.name = "T";
        texture.Apply(false, true);
        string pixel = Catch(() => texture.GetPixel(0, 0));
        bool resized = texture.Resize(8, 8, TextureFormat.ARGB32, false);
        string resizeWH = Catch(() => texture.Resize(8, 8));
        string raw = Catch(() => texture.LoadRawTextureData(new byte[64]));
        string png = Catch(() => texture.EncodeToPNG());
        return pixel + "|" + resized + "|" + resizeWH + "|" + raw + "|" + png;
    }

    // Blocks and levels that do not fit the texture are refused before an array is made.
    public static string PixelBlockRefusals()
    {
        Texture2D texture = new Texture2D(8, 8);
        int negative = texture.GetPixels(0, 0, -1, 4).Length;
        int huge = texture.GetPixels(0, 0, 100000, 100000).Length;
        int below = texture.GetPixels(0, 0, 1, 1, -1).Length;
        int above = texture.GetPixels(0, 0, 1, 1, 40).Length;
        texture.SetPixels(0, 0, 4, 4, new Color[3]);
        Cubemap cubemap = new Cubemap(8, TextureFormat.ARGB32, false);
        int faceLevel = cubemap.GetPixels(CubemapFace.PositiveX, 99).Length;
        int face = cubemap.GetPixels(CubemapFace.NegativeZ).Length;
        return negative + "|" + huge + "|" + below + "|" + above + "|" + faceLevel + "|" + face;
    }

    // Before graphics start: each texture constructor raises, nothing is left behind.
    public static string TexturesBeforeTheDevice()
    {
        int before = Object.FindObjectsOfType(typeof(Texture)).Length;
        string made = Catch(() => new Texture2D(4, 4)) + "|" +
                      Catch(() => new Cubemap(8, TextureFormat.ARGB32, false)) + "|" +
                      Catch(() => new Texture3D(4, 4, 4, TextureFormat.ARGB32, false));
        return made + "|" + (Object.FindObjectsOfType(typeof(Texture)).Length - before);
    }

    public static string VolumeAndSparse()
    {
        string volume = Catch(() => new Texture3D(100, 64, 64, TextureFormat.ARGB32, false));
        string sparse = Catch(() => new SparseTexture(256, 256, TextureFormat.ARGB32, 1));
        Texture3D small = new Texture3D(4, 4, 4, TextureFormat.ARGB32, false);
        return volume + "|" + sparse + "|" + small.depth + "|" + small.GetPixels().Length + "|" + (int)small.format;
    }

    public static string RenderTextureChecks()
    {
        RenderTexture rt = new RenderTexture(64, 64, 0);
        string depths = "";
        foreach (int bits in new int[] { 20, -3, 8, 32, -1, 16, 1, 17 })
        {
            rt.depth = bits;
            depths += rt.depth + ",";
        }
        RenderTexture noSamples = RenderTexture.GetTemporary(64, 64, 0, RenderTextureFormat.Default,
                                                             RenderTextureReadWrite.Default, 3);
        RenderTexture empty = new RenderTexture(0, 0, 0);
        RenderTexture wide = new RenderTexture(256, 128, 0);
        RenderTexture odd = new RenderTexture(100, 128, 0);
        odd.isPowerOfTwo = true;
        rt.antiAliasing = 3;
        int samples = rt.antiAliasing;
        bool created = rt.Create();
        rt.width = 32;
        RenderTexture lazy = new RenderTexture(8, 8, 0);
        bool before = lazy.IsCreated();
        RenderBuffer color = lazy.colorBuffer;
        RenderTexture temp = RenderTexture.GetTemporary(32, 32);
        bool tempOk = temp != null && temp.width == 32 && temp.depth == 0 && temp.format == RenderTextureFormat.ARGB32;
        RenderTexture.ReleaseTemporary(temp);
        return depths + "|" + (noSamples == null) + "|" + empty.isPowerOfTwo + "|" + wide.isPowerOfTwo + "|" +
               odd.isPowerOfTwo + "|" + samples + "|" + created + "|" + rt.width + "|" + before + "|" + lazy.IsCreated() + "|" + !color.Equals(new RenderBuffer()) + "|" + tempOk;
    }

    // The read/write mode each constructor turns into the sRGB request.
    public static string SRGBModes()
    {
        string result = "";
        foreach (RenderTextureReadWrite mode in new RenderTextureReadWrite[] {
                     RenderTextureReadWrite.sRGB, RenderTextureReadWrite.Linear, RenderTextureReadWrite.Default })
            result += new RenderTexture(8, 8, 0, RenderTextureFormat.Default, mode).sRGB + ",";
        return result + new RenderTexture(8, 8, 0, RenderTextureFormat.Default).sRGB + "," +
               new RenderTexture(8, 8, 0).sRGB;
    }

    static void Quad(float x0, float x1, float y0, float y1)
    {
        GL.Begin(GL.QUADS);
        GL.Vertex3(x0, y0, 0F);
        GL.Vertex3(x1, y0, 0F);
        GL.Vertex3(x1, y1, 0F);
        GL.Vertex3(x0, y1, 0F);
        GL.End();
    }

    // Column 10 green, the columns right of it red; the rectangle's floats truncate toward zero.
    public static string ReadPixelsRect(string shaderText)
    {
        RenderTexture target = RenderTexture.GetTemporary(64, 64, 0, RenderTextureFormat.ARGB32);
        RenderTexture.active = target;
        GL.Clear(false, true, new Color(0F, 0F, 0F, 1F));
        Material green = new Material(shaderText);
        green.color = new Color(0F, 1F, 0F, 1F);
        Material red = new Material(shaderText);
        red.color = new Color(1F, 0F, 0F, 1F);
        GL.PushMatrix();
        GL.LoadPixelMatrix(0F, 64F, 0F, 64F);
        green.SetPass(0);
        Quad(10F, 11F, 0F, 64F);
        red.SetPass(0);
        Quad(11F, 64F, 0F, 64F);
        GL.PopMatrix();
        Texture2D texture = new Texture2D(8, 8, TextureFormat.ARGB32, false);
        texture.SetPixels32(new Color32[64]);
        texture.ReadPixels(new Rect(10.9F, 0F, 4.5F, 4.5F), 0, 0);
        RenderTexture.active = null;
        RenderTexture.ReleaseTemporary(target);
        return Text(texture.GetPixels32()[0]) + "|" + Text(texture.GetPixels32()[3]) + "|" +
               Text(texture.GetPixels32()[4]) + "|" + Text(texture.GetPixels32()[4 * 8]);
    }

    public static Font LastFont;
    public static string RebuildLog = "";

    static void First()
    {
        RebuildLog += "first,";
    }

    static void Second()
    {
        RebuildLog += "second,";
    }

    // A script font with three glyphs of 10 × 10 units.
    static Font GlyphFont()
    {
        Font font = new Font("Glyphs");
        CharacterInfo[] glyphs = new CharacterInfo[3];
        for (int i = 0; i < 3; ++i)
        {
            glyphs[i].index = 'a' + i;
            glyphs[i].uv = new Rect(0.1F * i, 0F, 0.1F, 0.1F);
            glyphs[i].vert = new Rect(0F, 0F, 10F, -10F);
            glyphs[i].width = 10F;
        }
        font.characterInfo = glyphs;
        return font;
    }

    public static string FontChecks()
    {
        Font font = GlyphFont();
        LastFont = font;
        CharacterInfo info;
        bool sized = font.GetCharacterInfo('a', out info, 12);
        bool plain = font.GetCharacterInfo('b', out info);
        CharacterInfo untouched = new CharacterInfo();
        untouched.index = 77;
        bool missing = font.GetCharacterInfo('z', out untouched);
        font.fontNames = new string[] { "Arial" };
        font.textureRebuildEvent += First;
        font.textureRebuildEvent += Second;
        font.textureRebuildEvent -= First;
        font.textureRebuildEvent += First;
        RebuildLog = "";
        return Font.MaxVertexCountForString("") + "|" + Font.MaxVertexCountForString("0123456789") + "|" +
               font.dynamic + "|" + sized + "|" + plain + "|" + info.index + "," + info.width + "|" + missing + "|" +
               untouched.index + "|" + font.characterInfo.Length + "|" + font.fontNames.Length;
    }

    public static string ClearRebuildHandlers()
    {
        string log = RebuildLog;
        LastFont.textureRebuildHandler = null;
        RebuildLog = "";
        return log;
    }

    public static string ReadRebuildLog()
    {
        return RebuildLog;
    }

    static TextGenerationSettings Settings(Font font)
    {
        TextGenerationSettings settings = new TextGenerationSettings();
        settings.font = font;
        settings.color = new Color(1F, 1F, 1F, 1F);
        settings.lineSpacing = 1F;
        settings.richText = true;
        settings.generationExtents = new Vector2(200F, 50F);
        settings.pivot = new Vector2(0.5F, 0.5F);
        settings.textAnchor = TextAnchor.UpperLeft;
        return settings;
    }

    // Each line: the layouts run so far, then what the generator reports.
    public static string TextGeneratorChecks()
    {
        Font font = GlyphFont();
        TextGenerator generator = new TextGenerator();
        string fresh = generator.vertexCount + "," + generator.GetVerticesArray().Length + "," + generator.rectExtents.width;
        TextGenerationSettings settings = Settings(font);
        bool first = generator.Populate("abc", settings);
        bool second = generator.Populate("abc", settings);
        settings.generateOutOfBounds = true;
        bool third = generator.Populate("abc", settings);
        int vertices = generator.vertexCount;
        int visible = generator.visibleCharacterCount;
        IList<UIVertex> list = generator.vertices;
        bool sameList = generator.vertices == list && list.Count == vertices;
        TextGenerationSettings sized = Settings(font);
        sized.fontSize = 14;
        generator.Populate("abc", sized);
        int usedSize = generator.fontSizeUsedForBestFit;
        generator.Invalidate();
        generator.Populate("abc", sized);
        List<UILineInfo> lines = new List<UILineInfo>(100);
        for (int i = 0; i < 100; ++i)
            lines.Add(new UILineInfo());
        lines.Clear();
        generator.GetLines(lines);
        bool keptCapacity = lines.Capacity == 100 && lines.Count == generator.lineCount;
        string nullList = Catch(() => generator.GetLines(null));
        TextGenerator empty = new TextGenerator();
        bool nullFont = empty.Populate("abc", Settings(null));
        string emptyCounts = empty.vertexCount + "," + empty.characterCount + "," + empty.lineCount;
        empty.Dispose();
        string disposed = Catch(() => { int c = empty.vertexCount; });
        generator.Dispose();
        return fresh + "|" + first + "," + second + "," + third + "|" + vertices + "|" + visible + "|" + sameList +
               "|" + usedSize + "|" + keptCapacity + "|" + nullList + "|" + nullFont + "|" + emptyCounts + "|" + disposed;
    }

    public static string GLClears()
    {
        Color red = new Color(1F, 0F, 0F, 1F);
        GL.Clear(false, true, red);
        GL.Clear(true, false, red, 0.5F);
        GL.Clear(true, false, red);
        return Catch(() => GL.Begin(2));
    }

    static RenderBuffer Forged(RenderBuffer buffer, IntPtr pointer)
    {
        object boxed = buffer;
        typeof(RenderBuffer).GetField("m_BufferPtr", System.Reflection.BindingFlags.NonPublic |
                                                         System.Reflection.BindingFlags.Instance).SetValue(boxed, pointer);
        return (RenderBuffer)boxed;
    }

    // Buffers set as the target must still be their texture's surfaces.
    public static string RenderTargetBuffers()
    {
        RenderTexture rt = new RenderTexture(16, 16, 16);
        rt.Create();
        RenderBuffer color = rt.colorBuffer;
        RenderBuffer depth = rt.depthBuffer;
        Graphics.SetRenderTarget(color, depth);
        bool set = RenderTexture.active == rt;
        RenderTexture.active = null;
        Graphics.SetRenderTarget(Forged(color, new IntPtr(0x1234)), depth);
        bool forged = RenderTexture.active == null;
        rt.Release();
        Graphics.SetRenderTarget(color, depth);
        bool released = RenderTexture.active == null;
        return set + "|" + forged + "|" + released;
    }

    public static string SpriteValues(Texture2D texture)
    {
        Sprite sprite = Sprite.Create(texture, new Rect(0F, 0F, 64F, 32F), new Vector2(0F, 0F), 100F, 0,
                                      SpriteMeshType.FullRect, new Vector4(4F, 2F, 6F, 8F));
        Vector2 minSize = VeltoEngine.Sprites.DataUtility.GetMinSize(sprite);
        return sprite.name + "|" + minSize.x + "," + minSize.y;
    }

    public static string ComputeChecks(ComputeShader shader)
    {
        shader.Dispatch(0, 1, 1, 1);
        ComputeBuffer buffer = new ComputeBuffer(4, 16);
        buffer.SetData(new Vector4[8]);
        buffer.GetData(new Vector4[8]);
        buffer.Dispose();
        string disposed = Catch(() => { int c = buffer.count; });
        return shader.FindKernel("missing") + "|" + disposed;
    }

    public static string GUIElementChecks()
    {
        GameObject go = new GameObject("G");
        GUIText text = go.AddComponentOfType<GUIText>();
        text.color = new Color(1F, 0.5F, 0F, 2F);
        text.anchor = (TextAnchor)65537;
        text.text = "hi";
        text.pixelOffset = new Vector2(3F, 4F);
        GameObject other = new GameObject("T");
        GUITexture image = other.AddComponentOfType<GUITexture>();
        image.color = new Color(0.3F, 2F, -1F, 0.5F);
        RectOffset border = image.border;
        border.left = 7;
        int before = image.border.left;
        image.border = border;
        bool fresh = image.border != image.border;
        image.pixelInset = new Rect(1F, 2F, 30F, 40F);
        Rect screen = image.GetScreenRect();
        string nullBorder = Catch(() => image.border = null);
        Color c = text.color;
        return c.r + "," + (c.g * 255F) + "," + c.b + "," + c.a + "|" + (int)text.anchor + "|" + text.text + "|" +
               text.pixelOffset.x + "," + text.pixelOffset.y + "|" + image.color.g + "," + image.color.b + "|" + before +
               "," + image.border.left + "|" + fresh + "|" + screen.width + "x" + screen.height + "|" + nullBorder;
    }

    static uint Crc(byte[] data, int start, int count)
    {
        uint crc = 0xFFFFFFFFu;
        for (int i = start; i < start + count; ++i)
        {
            crc ^= data[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return crc ^ 0xFFFFFFFFu;
    }

    static void BigEndian(byte[] data, int at, uint value)
    {
        data[at] = (byte)(value >> 24);
        data[at + 1] = (byte)(value >> 16);
        data[at + 2] = (byte)(value >> 8);
        data[at + 3] = (byte)value;
    }

    // A PNG whose header claims side × side pixels, followed by an empty image-data chunk.
    static byte[] PngHeader(uint side)
    {
        byte[] png = new byte[8 + 25 + 12];
        byte[] signature = { 137, 80, 78, 71, 13, 10, 26, 10 };
        Array.Copy(signature, png, 8);
        BigEndian(png, 8, 13);
        png[12] = (byte)'I'; png[13] = (byte)'H'; png[14] = (byte)'D'; png[15] = (byte)'R';
        BigEndian(png, 16, side);
        BigEndian(png, 20, side);
        png[24] = 8;
        png[25] = 6;
        BigEndian(png, 29, Crc(png, 12, 17));
        BigEndian(png, 33, 0);
        png[37] = (byte)'I'; png[38] = (byte)'D'; png[39] = (byte)'A'; png[40] = (byte)'T';
        BigEndian(png, 41, Crc(png, 37, 4));
        return png;
    }

    public static string OversizedImage()
    {
        Texture2D texture = new Texture2D(2, 2);
        bool huge = texture.LoadImage(PngHeader(20000));
        string hugeSize = texture.width + "x" + texture.height;
        bool empty = texture.LoadImage(new byte[0]);
        return huge + "|" + hugeSize + "|" + empty;
    }

    static void MakeGenerator()
    {
        new TextGenerator(4);
    }

    // Generators nobody disposes: their finalizers run on the runtime's finalizer thread. The
    // collector is conservative, so several are made for one at least to be collected.
    public static string AbandonTextGenerators()
    {
        for (int i = 0; i < 64; ++i)
            MakeGenerator();
        GC.Collect();
        GC.WaitForPendingFinalizers();
        return "done";
    }

    // Colours compare as bytes, floats within a millionth of their size.
    public static string SettingsEquality()
    {
        TextGenerationSettings a = Settings(null);
        a.color = new Color(1F, 0.5F, 1F, 1F);
        TextGenerationSettings b = a;
        b.color = new Color(1F, 0.501F, 1F, 1F);
        b.lineSpacing = 1.0000005F;
        bool close = a.Equals(b);
        b.lineSpacing = 1.000002F;
        bool far = a.Equals(b);
        TextGenerationSettings c = a;
        c.generateOutOfBounds = true;
        return close + "|" + far + "|" + a.Equals(c);
    }
}
